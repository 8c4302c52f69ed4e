// OptionPage: a page of option switches over the option bytes of the
// settings image, as every category's options screen shows them. The page
// is a table of rows; it shows only the rows whose option is in use on this
// machine, writes an option when its toggle is touched, and offers an
// English help text per row behind the help controls.
//
// A page extends OptionPage with its sheet, adds its own rows (controls
// beside the table's) before calling OptionPage::Open(), and then loads its
// layout with LoadPage.
#pragma once
#include "MenuSystem.h"

class Spinner;
class ToggleButton;

// One row of a page: its bit in an update mask, its control group(s), its
// toggle (or the two buttons of a pair, on and off), the option it writes,
// the option that must be on for the row to show (-1: none), and the rows
// refreshed after a touch.
struct OptionRow {
    int bit;
    int groups[2];
    int toggles[2];
    int option;
    int dependency;
    int mask;
};

// A page's table: its layer, its rows, its help texts (help control i is
// firstHelp + i), and whether help controls are hidden, not only silenced,
// where the help is English only and another language is chosen.
struct OptionSheet {
    int layer;
    const OptionRow* rows;
    int rowCount;
    const char* const* help;
    int helpCount;
    int firstHelp;
    bool hideHelp;
};

class OptionPage : public MenuSystem {
public:
    ~OptionPage() override;

    void EnableOptionHelp(int on);
    void ShowOptionHelp(int i);
    // Refreshes the rows whose bit is set in the mask.
    virtual void UpdateOptions(int mask);
    int HelpEnabled() const { return mHelpEnabled; }

protected:
    OptionPage(KorbaGlobals* globals, MenuSystem* parent, const OptionSheet& sheet);
    void Open() override;
    // Loads the page's layout into its layer; false, reported, when it
    // cannot be loaded.
    bool LoadPage(const char* dir, const char* file);
    // A touch on a row's toggle; a row that writes more than its option is
    // taken by the page's override.
    virtual void ToggleRow(const OptionRow& row);

    ToggleButton* Toggle(int ctrlId) const;
    Spinner* SpinnerAt(int ctrlId) const;
    bool IsPressed(int ctrlId) const;
    void SetPressed(int ctrlId, bool pressed);

    const OptionSheet mSheet;

private:
    void UpdateRow(const OptionRow& row);
    int TouchRow(int ctrlId);

    int mHelpEnabled = 0;
    bool mLoaded = false;
};

// The rows of a table, counted.
template <int N>
constexpr OptionSheet MakeOptionSheet(
    int layer, const OptionRow (&rows)[N], const char* const* help, int helpCount, int firstHelp, bool hideHelp = false)
{
    return {layer, rows, N, help, helpCount, firstHelp, hideHelp};
}
