// Layout: the container of a screen's controls and groups.
//
// Controls are kept in creation order and addressed by layer id and control
// id. Every control a layout makes forwards its commands to the layout's
// ProcessCommand(layer, ctrlId, command), which screens override. Inserting
// an item announces CMD_CREATE with its id; a loaded file announces its
// layer with id 0 after its last item; removal announces CMD_DESTROY for
// each item (while it still exists) and then for the layer.
//
// Owns: every control and group in its lists and their records. A group
// never owns its members.
// Callers reach a control through GetItem(layer, id)->control and must not
// delete it themselves. During the layout's destructor only the base
// ProcessCommand is reached: a screen that wants to see CMD_DESTROY for its
// layer removes the layer in its own destructor.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Control.h"
#include "DisplayControls.h"
#include "InputControls.h"
#include "LayoutParser.h"
#include "MachinePaths.h"

class KorbaGlobals;
class Sprite;

struct _LayoutItem {
    int type;
    int layer;
    int ctrlId;
    Control* control;
    _LayoutItem* next;
};
typedef _LayoutItem _LayoutItemList;

struct _LayoutGroupList {
    int type;
    int layer;
    int ctrlId;
    GControl* group;
    _LayoutGroupList* next;
};

// The base folder of every layout file and of the pictures it names.
constexpr const char* LAYOUT_BASE = machine::kGameGraphicsFolder;

class Layout {
public:
    explicit Layout(KorbaGlobals* globals);
    virtual ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    virtual int SendCommand(int layer, int ctrlId, int command);
    virtual int ProcessCommand(int layer, int ctrlId, int command);

    // Reads dir + file under the layout base into layer. -1 when read; 0 when
    // missing, too large or not a layout (nothing is made then). Problems in
    // a file that was read are reported on standard error with file, line
    // and reason; the controls they concern are not made.
    int AppendLayout(int layer, char* dir, char* file);
    int CreateItem(int layer, int type, _LayoutItemParam* block);
    int CreateGroup(int layer, int type, _LayoutItemParam* block);

    int InsertItem(_LayoutItemList* record);
    int RemoveItem(_LayoutItemList* record, _LayoutItemList** out);
    void PurgeItemList(int layer, int ctrlId);
    int InsertGroup(_LayoutGroupList* record);
    int RemoveGroup(_LayoutGroupList* record, _LayoutGroupList** out);
    void PurgeGroupList(int layer, int ctrlId);
    int CountItems(int layer) const;
    int CountGroups(int layer) const;
    _LayoutItem* GetItem(int layer, int ctrlId) const;
    _LayoutGroupList* GetGroup(int layer, int ctrlId) const;
    int DestroyItem(int layer, int ctrlId);
    int DestroyGroup(int layer, int ctrlId);
    int RemoveLayout(int layer);
    // The text of a text control or a text box's caption (colour: text
    // controls only); 0 when the layer has no such control.
    int SetItemText(int layer, int ctrlId, const char* text, int format, int colour = TEXT_WHITE);
    // ShowState of one control; 0 when the layer has no such control.
    int ShowItem(int layer, int ctrlId, int state);

    KorbaGlobals* GetGlobals() const { return mGlobals; }

protected:
    KorbaGlobals* mGlobals;

private:
    _LayoutItemList* mItems = nullptr;
    _LayoutGroupList* mGroups = nullptr;
    // Invisible sprites that say "screen <layout> stands" in the program
    // report once a frame with the loaded layout has been shown.
    std::vector<std::pair<Sprite*, EventO*>> mStandMarks;
    void MarkStands(const char* file);
};

// Packs the flagged controls onto the places of the first ones, in order,
// and hides the others. items is null-terminated (at most 100 count).
void ArrangeCtrls(_LayoutItem** items, int* shown);
// Moves the flagged controls so that the mean of their distinct x and y
// values lands on (x, y).
void AlignCtrls(_LayoutItem** items, int* shown, int x, int y);

// The layout control classes: each knows its layout and layer and forwards
// its commands there.
#define KORBA_LAYOUT_CONTROL(Name, Base)                                                                               \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        template <class... Args>                                                                                       \
        Name(Layout* owner, int layer, Args... args) : Base(args...), mOwner(owner), mLayer(layer)                     \
        {                                                                                                              \
        }                                                                                                              \
        using Base::ProcessCommand;                                                                                    \
        int ProcessCommand(int ctrlId, int command) override                                                           \
        {                                                                                                              \
            return mOwner ? mOwner->ProcessCommand(mLayer, ctrlId, command) : 0;                                       \
        }                                                                                                              \
                                                                                                                       \
    private:                                                                                                           \
        Layout* mOwner;                                                                                                \
        int mLayer;                                                                                                    \
    }

KORBA_LAYOUT_CONTROL(LayoutImage, Image);
KORBA_LAYOUT_CONTROL(LayoutImageRef, ImageRef);
KORBA_LAYOUT_CONTROL(LayoutTTFText, TTFText);
KORBA_LAYOUT_CONTROL(LayoutTextBox, TextBox);
KORBA_LAYOUT_CONTROL(LayoutActiveArea, ActiveArea);
KORBA_LAYOUT_CONTROL(LayoutPopButton, PopButton);
KORBA_LAYOUT_CONTROL(LayoutToggleButton, ToggleButton);
KORBA_LAYOUT_CONTROL(LayoutSpinner, Spinner);
KORBA_LAYOUT_CONTROL(LayoutTimer, Timer);
#undef KORBA_LAYOUT_CONTROL

class LayoutCtrlGroup : public GControl { };

class LayoutToggleGroup : public ToggleGroup {
public:
    explicit LayoutToggleGroup(int mode) : ToggleGroup(mode) { }
};
