// The advert editor: six advert screens composed on the sprite engine
// directly, outside the layout toolkit.
//
// VBBMenuClass owns the editor window VBBWindow, which reads the advert
// table, discovers the background and clip-art pictures, and builds the
// half-size preview (VBBArtWindow with the six VBBScreen sprites), the three
// bottom panels (clip art, keyboard, fonts) and the eight main buttons. Each
// screen's elements (VBBScreenElement) are member sprites of the screen: a
// clip-art picture or one line of TrueType text. Closing the window renders
// the screens this run owns into vbbscrnNN.img and writes the table whole.
//
// Everything here lives on the current world (KGlob.World), which the
// launcher (STM_VideoBillBoard) makes for the editor and kills after it.
// Sprites that are members are deleted with their parent; pictures loaded by
// name belong to the world; the window owns its fonts, lists and table.
#pragma once
#include <cstdint>

#include "AdvertTable.h"
#include "Events.h"
#include "Sprite.h"

class Bitmap;
class KorbaGlobals;
class VBBWindow;
class VBBScreen;
class VBBArtWindow;

enum VBBTypes : int { VBB_CLIPART = 0, VBB_TEXT = 1, VBB_NO_ELEMENT = 2 };
// Size commands; 0 in an argument means the element's own.
enum VBBScaleFlags : int { VBB_OWN_SIZE = 0, VBB_SMALL = 1, VBB_MEDIUM = 2, VBB_LARGE = 3 };
// The full-screen scale of clip art, 16.16 fixed point.
enum ElementSizes : int { SIZE_OWN = 0, SIZE_QUARTER = 0x4000, SIZE_HALF = 0x8000, SIZE_FULL = 0x10000 };
enum FontJustification : int { JUSTIFY_FREE = 1, JUSTIFY_LEFT = 2, JUSTIFY_CENTRE = 3, JUSTIFY_RIGHT = 4 };
enum VBBModes : int { VBB_SYSTEM_MODE = 0, VBB_QUICK_MODE = 1 };
enum WinTypes : int { WIN_NONE = 0, WIN_BACKGROUNDS = 1, WIN_CLIPART = 2 };
enum ClearAdModes : int { CLEARAD_NONE = 0, CLEARAD_CLEAR = 1, CLEARAD_DELETE = 2 };
enum ClipArtMovement : int { MOVE_BY = 0, MOVE_TO = 1, MOVE_SLIDER = 2, MOVE_TO_NAME = 3 };
enum KeyTypes : int { VBBKEY_CHARACTER = 0, VBBKEY_BACKSPACE = 1, VBBKEY_ENTER = 2, VBBKEY_SPACE = 3 };

// An element's view: half size in the preview, full size on the screen.
constexpr int VIEW_PREVIEW = 1;
constexpr int VIEW_FULL = 2;
constexpr int VBB_LIST_ROOM = 100;
constexpr int VBB_SLIDER_RANGE = 241;
constexpr uint16_t VBB_HILITE_COLOUR = 0xFF21;
// Room for the saved picture folder (FileLoc's size).
constexpr int FILE_LOC_SIZE_COPY = 320;

// Links `child` into `parent`'s members, at the front or at the back.
void AddMemberSprite(Sprite* parent, Sprite* child, bool front);
bool IsHidden(const Sprite* s);
void ShowSprite(Sprite* s, bool show);
// Deletes a picture the editor made itself, through the world so that no
// sprite or draw record keeps showing it.
void DeleteEditorPicture(Bitmap* b);
// A picture of the editor's folder by name; none when it is missing.
Bitmap* LoadEditorPicture(const char* name, bool trans);
// The path (without extension) a background (kind 1) or clip-art (kind 2)
// name resolves to: the installed folder when the picture is there, the
// operator's otherwise. Empty for a name that is not a plain base name.
std::string ResolveAdvertPicture(int kind, const char* name);
// The picture of a background or clip-art name, transparent colour as asked.
Bitmap* LoadAdvertPicture(int kind, const char* name, bool trans);

class VBBFont {
public:
    VBBFont(const char* name, int large, int medium, int small, VBBWindow* window);
    const char* GetName() const { return Name; }
    int GetPointSize(int command) const;

    char Name[40];
    int Large, Medium, Small;
    VBBWindow* Window;
};

class DragableSprite : public Sprite {
public:
    explicit DragableSprite(Bitmap* bmp);
    int SpriteClick() override;
    virtual int DoIt(Sprite*, int) { return 0; }
    // Where a drag in progress puts the sprite (touch less the offset);
    // false when it is not being dragged, and the drag ends once the touch
    // is let go.
    bool DragPoint(float* x, float* y);

    uint8_t Dragging = 0;
    float DragX = 0, DragY = 0;
};

class VBBScreenElement : public DragableSprite {
public:
    VBBScreenElement(
        Bitmap* picture, const char* name, int x, int y, int z, VBBTypes type, int scale, VBBWindow* window);
    ~VBBScreenElement() override;

    void AddCharacter(const char* text, int command);
    void SetFont(VBBFont* font);
    void SetFont(const char* name);
    VBBFont* GetFont() const { return Font; }
    int SetScale(int command);
    int GetScaleCmd(int size) const;
    int GetTxtSize() const { return TextSize; }
    void SetColorAdj(int r, int g, int b);
    void GetRGBAdj(int* r, int* g, int* b) const;
    void SetJustify(int value) { Justify = value; }
    int GetJustify() const { return Justify; }
    void SetCurScrnType(int view) { View = view; }
    int GetCurScrnType() const { return View; }
    void SetGraphic(Bitmap* picture, const char* name);
    int StayInside();
    void TurnOnOutline();
    void TurnOffOutline();
    int SpriteClick() override;
    // The element's record as the table keeps it.
    void ToRecord(AdvertElementRecord* out) const;
    const char* Text() const { return Name ? Name : ""; }

    int InitialDepth;
    int FullScale;
    int TextSize;
    int Justify;
    int Red = 0, Green = 0, Blue = 0;
    int View;
    Sprite* Outline = nullptr;
    VBBWindow* Window;
    Bitmap* OutlineBmp = nullptr;
    VBBFont* Font = nullptr;
    float DispW = 0, DispH = 0;
    VBBTypes Type;
    int FileX, FileY;

private:
    void MoveToFloat(float x, float y);
};

class VBBElementSpriteEvent : public EventO {
public:
    VBBElementSpriteEvent() : EventO(0, 0xFFFFFFFFu) { }
    int DoIt(Sprite* s, int) override;
};

class WindowElement : public Sprite {
public:
    explicit WindowElement(Bitmap* bmp) : Sprite(bmp, 0) { }
    int SpriteClick() override { return 1; }
    virtual void Debug();
};

class Window : public Sprite {
public:
    Window(int x, int y, int w, int h);
    virtual void Debug();
    WindowElement* AddElement(WindowElement* e, int x, int y);
};

class VBBScreen : public WindowElement {
public:
    VBBScreen(int index, VBBWindow* window);

    VBBScreenElement* AddElement(const char* name, int x, int y, int z, VBBTypes type, int scale);
    VBBScreenElement* AddElement(Bitmap* picture, const char* name, int x, int y, int z, VBBTypes type, int scale);
    void LoadElement(const AdvertElementRecord& record);
    void RemoveElement(VBBScreenElement* element);
    void SetBkg(Bitmap* picture, int index);
    void AdjustScale(int view);
    int SpriteClick() override;
    // The elements that are not removed, most recently added first.
    template <class F> void ForEachElement(F f, bool withHidden = false);
    // The screen's record: the elements not removed, in list order.
    void ToRecord(AdvertScreenRecord* out);

    int Index;
    VBBWindow* Window;
    int DisplayTime;
    int ElementCount = 0;
    int NewSize = VBB_LARGE;
    float NextDepth = 2.0f;
    int BackgroundIndex = 0;
    VBBScreenElement* Selected = nullptr;
    char StoredBackground[44];
};

class WindowSelectionClass : public Sprite {
public:
    WindowSelectionClass(const char* fileName, VBBWindow* window);
    virtual Bitmap* GetGrBmp() { return nullptr; }
    Bitmap* GetBmp() { return GetGrBmp(); }

    VBBWindow* Window;
    Bitmap* Picture = nullptr;
    bool Tried = false;
};
class BackgroundClass : public WindowSelectionClass {
public:
    using WindowSelectionClass::WindowSelectionClass;
    Bitmap* GetGrBmp() override;
};
class ClipArtClass : public WindowSelectionClass {
public:
    using WindowSelectionClass::WindowSelectionClass;
    Bitmap* GetGrBmp() override;
};

class CursorClass : public Sprite {
public:
    CursorClass();
    ~CursorClass() override;
    void MoveTo(int x, int y);
    void Flash();
    void ReSize(int w, int h);

    Bitmap* Solid = nullptr;
    Bitmap* Blank = nullptr;
    uint32_t NextBlink;
    int State = 1;
};
class CursorEvent : public EventO {
public:
    CursorEvent() : EventO(0, 0xFFFFFFFFu) { }
    int DoIt(Sprite* s, int) override;
};

class FSDoneButton : public Sprite {
public:
    explicit FSDoneButton(VBBWindow* window);
    int SpriteClick() override;
    VBBWindow* Window;
};

class VBBArtWindow : public WindowElement {
public:
    VBBArtWindow(int x, int y, int w, int h, VBBWindow* window);
    void EnterFSMode(int showDone);
    void ExitFSMode();
    void NextVBB();
    void SaveVBBsAsFiles();
    void ShowCursorFor(VBBScreen* s);

    VBBWindow* Window;
    VBBScreenElement* SavedSelection = nullptr;
    VBBScreen* Screens[kAdvertScreens] = {};
    VBBScreen* Current = nullptr;
    FSDoneButton* Done = nullptr;
    CursorClass* Cursor = nullptr;
    int Index = 0;
};

// A picture whose brightened copy is made once and kept, so that flashing
// on every touch adds no picture to the world.
struct FlashPicture {
    Bitmap* Source = nullptr;
    Bitmap* Bright = nullptr;
    Bitmap* For(Bitmap* source);
};

// A member sprite of `parent` showing `text` as a centred caption.
Sprite* MakeCaption(Sprite* parent, const char* text, const char* font, int points, int x, int y, float z, int w, int h,
    int r, int g, int b, bool translate);

// A transparent picture of w x h with a one-pixel frame; owned by the caller.
Bitmap* MakeFramePicture(int w, int h, uint16_t colour);

class VBBBottomCtrl : public WindowElement {
public:
    VBBBottomCtrl(const char* picture, VBBWindow* window);
    VBBWindow* Window;
};

class LittleKB : public Sprite {
public:
    LittleKB(int x, int y, VBBWindow* window);
    int SpriteClick() override;
    VBBWindow* Window;
};

// A touchable sprite with a frame shown while lit.
class HiliteSprite : public Sprite {
public:
    HiliteSprite(Bitmap* picture, int x, int y, int w, int h, VBBWindow* window);
    ~HiliteSprite() override;
    void Hilite(int on);
    bool IsLit() const;
    Sprite* Highlight = nullptr;
    VBBWindow* Window;
    Bitmap* HighlightBmp = nullptr;
};

class SizeButton : public HiliteSprite {
public:
    SizeButton(const char* picture, int x, int y, int command, VBBWindow* window);
    int GetSizeCmd() const { return Command; }
    int SpriteClick() override;
    int Command;
};

class BottomCA : public Sprite {
public:
    explicit BottomCA(VBBWindow* window);
    void SetWinGraphic(Bitmap* picture, const char* name, int kind, int index);
    int GetType() const { return Kind; }
    int SpriteClick() override;
    VBBWindow* Window;
    Bitmap* Picture = nullptr;
    int Kind = WIN_NONE;
    int EntryIndex = 0;
};

class CAPanelButton : public Sprite {
public:
    CAPanelButton(const char* picture, int x, int y, VBBWindow* window);
    int SpriteClick() override;
    void FlashIt(int delay);
    virtual int ProcessClick() { return 0; }
    Bitmap* Normal;
    VBBWindow* Window;
    FlashPicture Flash;
};
class CAPanelLeftButton : public CAPanelButton {
public:
    using CAPanelButton::CAPanelButton;
    int ProcessClick() override;
};
class CAPanelRightButton : public CAPanelButton {
public:
    using CAPanelButton::CAPanelButton;
    int ProcessClick() override;
};

class CAPanelSlider : public DragableSprite {
public:
    explicit CAPanelSlider(VBBWindow* window);
    VBBWindow* Window;
};
class CAPanelSliderEvent : public EventO {
public:
    CAPanelSliderEvent() : EventO(0, 0xFFFFFFFFu) { }
    int DoIt(Sprite* s, int) override;
};

class SliderArea : public Sprite {
public:
    SliderArea(const char* picture, int x, int y, VBBWindow* window);
    int SpriteClick() override;
    VBBWindow* Window;
    CAPanelSlider* Slider;
};

class ClipArtCtrl : public VBBBottomCtrl {
public:
    ClipArtCtrl(const char* picture, VBBWindow* window);
    void SetWinSelections(int how, int value, const char* name);
    void NoHilites();
    void DisableSizeButtons();
    void EnableSizeButtons();
    void HiliteSizeButtonByScale(int size);
    void HiliteSizeButtonByCmd(int command);

    int First = 0;
    SizeButton* Sizes[3] = {}; // LARGE, MEDIUM, SMALL
    Sprite* SizeCaptions[3] = {};
    CAPanelLeftButton* Left = nullptr;
    CAPanelRightButton* Right = nullptr;
    SliderArea* Slider = nullptr;
    int ItemCount = 0;
    BottomCA* Slots[4] = {};
    int SliderPos = 0;
};

class KeyBoardKey : public Sprite {
public:
    KeyBoardKey(const char* text, int x, int y, Bitmap* picture, VBBWindow* window, unsigned char translate);
    int SpriteClick() override;
    void FlashIt();
    VBBWindow* Window;
    Bitmap* Picture;
    Sprite* Caption = nullptr;
    char KeyText[20];
    FlashPicture Flash;
};
class BkSpKeyBoardKey : public KeyBoardKey {
public:
    BkSpKeyBoardKey(const char* text, int x, int y, Bitmap* picture, VBBWindow* window);
    int SpriteClick() override;
};
class EnterKeyBoardKey : public KeyBoardKey {
public:
    EnterKeyBoardKey(const char* text, int x, int y, Bitmap* picture, VBBWindow* window);
    int SpriteClick() override;
};

class KeybrdCtrl : public VBBBottomCtrl {
public:
    KeybrdCtrl(const char* picture, VBBWindow* window);
    void CreateKeyBoardLine(int row, const char* keys);
    KeyBoardKey* AddKey(const char* text, int x, int y, int kind);
    Bitmap* KeyPictures[3] = {};
};

class FontSelectButton : public HiliteSprite {
public:
    FontSelectButton(const char* caption, int x, int y, VBBFont* font, VBBWindow* window);
    VBBFont* GetFont() const { return Font; }
    bool NameMatches(const char* name) const;
    int SpriteClick() override;
    VBBFont* Font;
};
class FontSizeButton : public HiliteSprite {
public:
    FontSizeButton(const char* caption, int x, int y, int w, int h, VBBFont* font, int command, VBBWindow* window);
    int GetSizeCmd() const { return Command; }
    int SpriteClick() override;
    int Command;
};
class FontColorButton : public HiliteSprite {
public:
    FontColorButton(int x, int y, int red, int green, int blue, VBBWindow* window);
    ~FontColorButton() override;
    void HiliteByColors(int r, int g, int b) { Hilite(r == Red && g == Green && b == Blue); }
    int SpriteClick() override;
    int Red, Green, Blue;
    Bitmap* Swatch = nullptr;
};
class FontJustifyButton : public HiliteSprite {
public:
    FontJustifyButton(int x, int y, int value, VBBWindow* window);
    void HiliteByValue(int value) { Hilite(value == Value); }
    int GetJustVal() const { return Value; }
    int SpriteClick() override;
    int Value;
};
class FontTitle : public Sprite {
public:
    FontTitle(int x, int y, const char* text, int w, int h);
};

class FontCtrl : public VBBBottomCtrl {
public:
    FontCtrl(const char* picture, VBBWindow* window);
    void HiliteOneByFont(VBBFont* font, int setCurrent);
    void HiliteColorButtonByColors(int r, int g, int b);
    void HiliteJustifyButtonByValue(int value);
    void AllStylesOff();
    // The size buttons: all unlit, then the one of `command` (0: none).
    void HiliteSize(int command);

    FontSelectButton* Styles[4] = {};
    FontSizeButton* Sizes[3] = {}; // small, medium, large
    FontColorButton* Colours[8] = {};
    FontJustifyButton* Justify[3] = {};
};

class MainButton : public WindowElement {
public:
    MainButton(const char* caption, int captionWidth, Bitmap* picture, VBBWindow* window);
    int SpriteClick() override;
    void Debug() override;
    virtual int ProcessClick() { return 0; }
    void FlashIt(int delay);
    void SetCaption(const char* caption, int points);

    Sprite* Caption;
    Bitmap* Normal;
    VBBWindow* Window;
    int CaptionWidth;
    FlashPicture Flash;
};

class TimerButton : public MainButton {
public:
    TimerButton(Bitmap* picture, VBBWindow* window);
    int ProcessClick() override;
    void ShowOnTime(int seconds);
    Sprite* Number;
};
// Its caption is wider than the others' at the legible size: it gets 96
// pixels of the button's 150, where 76 held it only smaller.
class FullScreenButton : public MainButton {
public:
    FullScreenButton(Bitmap* picture, VBBWindow* window) : MainButton("FULL SCREEN", 98, picture, window) { }
    int ProcessClick() override;
};
class ClearAdButton : public MainButton {
public:
    ClearAdButton(Bitmap* picture, VBBWindow* window);
    int ProcessClick() override;
    void SetMode(int mode);
    Bitmap* ClearPicture;
    Bitmap* DeletePicture;
    int Mode = CLEARAD_NONE;
};
class OpScreenButton : public MainButton {
public:
    OpScreenButton(Bitmap* picture, VBBWindow* window);
    int ProcessClick() override;
    Sprite* Number;
    Sprite* Pictures[2] = {};
};
class FontsButton : public MainButton {
public:
    FontsButton(Bitmap* picture, VBBWindow* window);
    int ProcessClick() override;
};
class BackgroundButton : public MainButton {
public:
    BackgroundButton(Bitmap* picture, VBBWindow* window) : MainButton("BACKGROUND", 102, picture, window) { }
    int ProcessClick() override;
};
class ClipArtButton : public MainButton {
public:
    ClipArtButton(Bitmap* picture, VBBWindow* window) : MainButton("CLIP ART", 106, picture, window) { }
    int ProcessClick() override;
};
class ExitButton : public MainButton {
public:
    ExitButton(Bitmap* picture, VBBWindow* window) : MainButton("EXIT", 78, picture, window) { }
    int ProcessClick() override;
};

class VBBMenuClass;

class VBBWindow : public Window {
public:
    VBBWindow(int x, int y, int w, int h, int mode, VBBMenuClass* menu);
    ~VBBWindow() override;

    void LoadVBBData();
    void SaveVBBData();
    int SetupBckNameArray(const char* folder, int plain);
    void LoadClipArt();
    int FindBckInx(const char* name) const;
    static int GraphicExists(const char* path);
    static int CheckFileWithExt(const char* base, const char* ext);
    void ActivateKeyboard(int type);
    void ActivateFontCtrl();
    void ActivateGraphicSelectionWin(WindowSelectionClass** list, int kind, int count, const char* name);
    // With the program report on: where a text of the shown panel or of a
    // main button runs over a frame or under a picture, then that the
    // panel stands, which is said once the panel is on the screen
    // (FramePlayed), not when it is chosen.
    void ReportLayout(const char* panel);
    // After each frame of the editor's loop: the step of the panel's watch.
    void FramePlayed();
    VBBFont* FirstFont() const { return Fonts[0]; }
    VBBScreen* CurrentScreen() const;
    CursorClass* Cursor() const;

    int FontPanelShown = 0;
    int KeyboardShown = 0;
    VBBMenuClass* Menu;
    int PanelKind = WIN_NONE;
    int Mode;
    int ExitCode = 0;
    // The panel ReportLayout waits to report.
    ScreenStands PanelStands;
    VBBFont* CurrentFont = nullptr;
    VBBFont* Fonts[4] = {};
    ClipArtCtrl* ClipPanel = nullptr;
    KeybrdCtrl* KeyPanel = nullptr;
    FontCtrl* FontPanel = nullptr;
    int Red = 0, Green = 0, Blue = 0;
    int Justify = JUSTIFY_FREE;
    WindowSelectionClass* Backgrounds[VBB_LIST_ROOM] = {};
    WindowSelectionClass* ClipArt[VBB_LIST_ROOM] = {};
    int BackgroundCount = 0;
    int ClipArtCount = 0;
    VBBArtWindow* Art = nullptr;
    TimerButton* Timer = nullptr;
    FullScreenButton* FullScreen = nullptr;
    ClearAdButton* ClearAd = nullptr;
    OpScreenButton* OpScreen = nullptr;
    FontsButton* FontsBtn = nullptr;
    BackgroundButton* BackgroundBtn = nullptr;
    ClipArtButton* ClipArtBtn = nullptr;
    ExitButton* Exit = nullptr;
    uint8_t* Table = nullptr;
    // The table is there but could not be read: nothing is rendered or
    // written, so the screens on show stay.
    bool KeepFiles = false;

private:
    void AddPicturesFrom(const std::string& pattern, WindowSelectionClass** list, int* count, bool backgrounds);
};

class GameClass : public Group {
public:
    ~GameClass() override { }
};

class VBBMenuClass : public GameClass {
public:
    VBBMenuClass(KorbaGlobals* globals, int quick);
    ~VBBMenuClass() override;
    int ProcessVBB();

    char SavedFileLoc[FILE_LOC_SIZE_COPY];
    KorbaGlobals* Globals;
    VBBWindow* Window;
};

template <class F> void VBBScreen::ForEachElement(F f, bool withHidden)
{
    if (!Members) return;
    ListT<VBBScreenElement> walk(Members);
    while (walk.Current) {
        VBBScreenElement* e = walk.Current;
        walk.Advance(1);
        if (withHidden || !IsHidden(e)) f(e);
    }
}
