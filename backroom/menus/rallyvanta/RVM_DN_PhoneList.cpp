/*
 * Runs two dialogs of the dial-up setup: one has the operator pick a local access number from the
 * service's list, the other shows a text and takes an accept or a decline. Each registers its
 * handlers, reads its file and only then loads its layout, so what the create command draws is
 * already in memory. The outcome travels in the menu's exit code and a member, which the two free
 * functions read once Run returns. Drawing, scrolling and confirming share the list's top,
 * selection and count, and wrap their indexes by the count, so the list runs round.
 */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Clock.h"
#include "DialUpNetwork.h"
#include "Dialogs.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "RallyvantaControls.h"
#include "RallyvantaMenu.h"
#include "kglob.h"

namespace {

constexpr const char* LIST_FILE = "phone_list.txt";
constexpr const char* BILL_FILE = "operate.txt";

constexpr unsigned long STEP_PAUSE_MS = 100;
constexpr int SPEED_STEP = 400;
constexpr int SPEED_MAX = 1000;
constexpr int SPEED_FAST = 500;

// All three texts of an entry have this width, so one size serves for copies of each of them.
constexpr size_t FIELD = sizeof(PhoneListEntry::Number);

} // namespace

// The array is allocated once at its full size and owned by the screen; LoadList refills it in
// place and the destructor frees it.
RVM_DN_PhoneList::RVM_DN_PhoneList(KorbaGlobals* globals)
    : MenuSystem(globals, nullptr), mEntries(new PhoneListEntry[ENTRIES])
{
}

void RVM_DN_PhoneList::Open()
{
    namespace List = RallyvantaPhoneList;
    AddCommands({
        // The scroll buttons repeat while held.
        OnCommand(LAYER_DIALOG, CMD_CREATE, List::SCROLL_UP, List::SCROLL_DOWN,
            [this](int ctrlId) {
                if (_LayoutItem* item = GetItem(LAYER_DIALOG, ctrlId))
                    if (auto* area = dynamic_cast<ActiveArea*>(item->control)) area->EnableHold(TK_TRUE);
            }),
        OnCommand(LAYER_DIALOG, CMD_CREATE, 0, [this] { ShowPage(); }),
        OnClick(LAYER_DIALOG, List::FIRST_ROW, List::FIRST_ROW + ROWS - 1,
            [this](int ctrlId) {
                // The row touched is an offset from the top entry and wraps at the end: with 10
                // entries and mTop 8, row 3 selects (8 + 3) % 10 = 1. An empty list is left alone,
                // as the remainder by zero is undefined.
                if (mCount) mSelected = (mTop + ctrlId - List::FIRST_ROW) % mCount;
            }),
        OnClick(LAYER_DIALOG, List::SCROLL_UP, [this] { Scroll(-1, ToolkitClock()); }),
        OnClick(LAYER_DIALOG, List::SCROLL_DOWN, [this] { Scroll(1, ToolkitClock()); }),
        OnClick(LAYER_DIALOG, List::CONFIRM, [this] { Confirm(); }),
    });
    MenuSystem::Open();
    LoadList();
    // Ends the screen with a false exit code, which GetRALVOPhoneNumber takes as no number chosen.
    if (!LoadRallyvantaLayout(this, LAYER_DIALOG, RallyvantaPhoneList::LAYOUT)) SetExit(TK_FALSE, MENU_EXIT);
}

RVM_DN_PhoneList::~RVM_DN_PhoneList()
{
    RemoveLayout(LAYER_DIALOG);
    delete[] mEntries;
}

int RVM_DN_PhoneList::LoadList()
{
    // Cleared before the file is opened, so a missing file leaves an empty list and not the
    // entries of an earlier read.
    mCount = mTop = mSelected = 0;
    const std::string path = MachinePath(std::string(machine::kRallyvantaFolder) + LIST_FILE);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    int skipped = 0;
    mCount = ReadPhoneList(f, mEntries, ENTRIES, &skipped);
    std::fclose(f);
    if (skipped) std::fprintf(stderr, "operator menu: %d lines of %s are no access numbers\n", skipped, path.c_str());
    return mCount;
}

// Null for an empty list. The pointer goes into mEntries, so it holds only until the list is read
// again or the screen is destroyed.
const PhoneListEntry* RVM_DN_PhoneList::Selected() const
{
    return mCount ? &mEntries[mSelected % mCount] : nullptr;
}

void RVM_DN_PhoneList::ShowPage()
{
    for (int r = 0; r < ROWS; ++r) {
        const int index = mTop + r;
        // An entry is drawn once at most, also when the list is shorter than the page: with 3
        // entries and mTop 2, rows 0 to 2 show entries 2, 0 and 1, and any rows after them are
        // hidden.
        const bool shown = mCount > 0 && r < mCount;
        const int state = shown ? 0 : 1;
        ShowItem(LAYER_DIALOG, RallyvantaPhoneList::FIRST_ROW + r, state);
        ShowItem(LAYER_DIALOG, RallyvantaPhoneList::FIRST_NUMBER + r, state);
        ShowItem(LAYER_DIALOG, RallyvantaPhoneList::FIRST_PLACE + r, state);
        ShowItem(LAYER_DIALOG, RallyvantaPhoneList::FIRST_REST + r, state);
        if (!shown) continue;
        const PhoneListEntry& e = mEntries[index % mCount];
        // Escaping can make a text longer, so there are six bytes for each byte of a field.
        char text[6 * FIELD];
        EscapeMarkup(e.Number, text, sizeof text);
        SetItemText(LAYER_DIALOG, RallyvantaPhoneList::FIRST_NUMBER + r, text, 2);
        EscapeMarkup(e.Place, text, sizeof text);
        SetItemText(LAYER_DIALOG, RallyvantaPhoneList::FIRST_PLACE + r, text, 2);
        EscapeMarkup(e.Rest, text, sizeof text);
        SetItemText(LAYER_DIALOG, RallyvantaPhoneList::FIRST_REST + r, text, 2);
    }
}

// Moves the top of the page, faster while steps follow each other in one direction. Speed falls by
// one for each millisecond since the last step and gains 400 for a step the same way. From speed
// 0, steps 101 ms apart give 400, then 400 - 101 + 400 = 699, which is above 500 and moves a whole
// page instead of one line. A change of direction starts again at 0.
void RVM_DN_PhoneList::Scroll(int direction, unsigned long now)
{
    if (!mCount) return;
    // A step that comes too early returns before mLastStep is set, so the pause is measured from
    // the last step that counted.
    if (mStepped && now - mLastStep <= STEP_PAUSE_MS) return;
    const unsigned long passed = mStepped ? now - mLastStep : 0;
    // The comparison comes first so that a long pause ends at zero and the speed is not taken
    // below it.
    mSpeed = passed >= static_cast<unsigned long>(mSpeed) ? 0 : mSpeed - static_cast<int>(passed);
    if (direction == mLastDirection) {
        mSpeed += SPEED_STEP;
        if (mSpeed > SPEED_MAX) mSpeed = SPEED_MAX;
    } else {
        mSpeed = 0;
    }
    mLastDirection = direction;
    mLastStep = now;
    mStepped = true;
    const int step = (mSpeed > SPEED_FAST ? ROWS : 1) % mCount;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: from mTop 0 one step up in 5 entries gives -1, then 4.
    mTop = ((mTop + direction * step) % mCount + mCount) % mCount;
    ShowPage();
}

void RVM_DN_PhoneList::Confirm()
{
    const PhoneListEntry* e = Selected();
    if (!e) return;
    char number[FIELD], place[FIELD], rest[FIELD];
    EscapeMarkup(e->Number, number, sizeof number);
    EscapeMarkup(e->Place, place, sizeof place);
    EscapeMarkup(e->Rest, rest, sizeof rest);
    // A message box holds so much; a longer question is cut at its end.
    const std::string text
        = std::string("Is the following information correct?\n\n") + number + "     " + place + "     " + rest;
    char question[MESSAGE_TEXT_MAX + 1];
    CopyText(question, sizeof question, text.c_str());
    // Any answer but yes leaves the list open with the selection as it was.
    if (MessageBox(question, DIALOG_KIND_YESNO, 0) == DIALOG_YES) SetExit(TK_TRUE, MENU_EXIT);
}

// The caller's buffer must hold at least FIELD bytes. It is emptied first, so an empty text tells
// the caller that no number was chosen.
void GetRALVOPhoneNumber(char* number)
{
    number[0] = 0;
    OpenedMenu<RVM_DN_PhoneList> list(&KGlob);
    if (!list.Count()) {
        // The list can only be left by confirming an entry: with none to
        // confirm the operator would be held there for good.
        MessageBox(const_cast<char*>("No local access numbers were received from the service.\n"), DIALOG_KIND_OK, 0);
        return;
    }
    list.Run();
    // The number is copied out here because the entries are freed with the list when this function
    // ends.
    if (list.GetExitCode() && list.Selected()) CopyText(number, FIELD, list.Selected()->Number);
}

RVM_DN_BillInfo::RVM_DN_BillInfo(KorbaGlobals* globals) : MenuSystem(globals, nullptr)
{
}

void RVM_DN_BillInfo::Open()
{
    AddCommands({
        OnCommand(LAYER_DIALOG, CMD_CREATE, 0, [this] { ShowText(); }),
        OnClick(LAYER_DIALOG, RallyvantaBillInfo::ACCEPT, RallyvantaBillInfo::DECLINE,
            [this](int ctrlId) {
                // Both buttons end the screen with a true exit code and differ only in mAccepted;
                // a false exit code is left to mean that the layout did not load.
                mAccepted = ctrlId == RallyvantaBillInfo::ACCEPT ? TK_TRUE : TK_FALSE;
                SetExit(TK_TRUE, MENU_EXIT);
            }),
    });
    MenuSystem::Open();
    const std::string path = MachinePath(std::string(machine::kTournamentDatabaseFolder) + BILL_FILE);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        const size_t n = std::fread(mText, 1, TEXT_SIZE, f);
        // A file of TEXT_SIZE bytes or more gives n equal to TEXT_SIZE, so mText needs one byte
        // beyond that for the terminator. The rest of a longer file is not read.
        mText[n] = 0;
        std::fclose(f);
    }
    if (!LoadRallyvantaLayout(this, LAYER_DIALOG, RallyvantaBillInfo::LAYOUT)) SetExit(TK_FALSE, MENU_EXIT);
}

RVM_DN_BillInfo::~RVM_DN_BillInfo()
{
    RemoveLayout(LAYER_DIALOG);
}

// Cuts the text into pieces of LINE characters without regard to words or line breaks: line i
// starts at character i * LINE, and a line break inside a piece becomes a blank. Text after the
// last line is not shown.
void RVM_DN_BillInfo::ShowText()
{
    const size_t length = strnlen(mText, TEXT_SIZE);
    for (int i = 0; i < LINES; ++i) {
        // Zeroed in full, so a short last piece is terminated and lines past the end of the text
        // are set to empty.
        char line[LINE + 1] = {};
        const size_t from = static_cast<size_t>(i) * LINE;
        if (from < length) {
            const size_t n = length - from < static_cast<size_t>(LINE) ? length - from : LINE;
            std::memcpy(line, mText + from, n);
            // The text is the service's: a control byte is drawn as a blank.
            for (size_t k = 0; k < n; ++k)
                if (static_cast<unsigned char>(line[k]) < ' ') line[k] = ' ';
        }
        char shown[6 * LINE];
        EscapeMarkup(line, shown, sizeof shown);
        SetItemText(LAYER_DIALOG, RallyvantaBillInfo::FIRST_LINE + i, shown, 2);
    }
}

// Answers true only when the text was shown and accepted; a decline and a layout that did not load
// both give 0.
int DisplayBillInfo()
{
    OpenedMenu<RVM_DN_BillInfo> bill(&KGlob);
    bill.Run();
    return bill.GetExitCode() ? bill.Accepted() : 0;
}
