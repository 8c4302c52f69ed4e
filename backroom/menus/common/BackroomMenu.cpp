#include "BackroomMenu.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "CommonControls.h"
#include "Dialogs.h"
#include "KGSupport.h"
#include "MachineRoot.h"
#include "OperatorLinks.h"
#include "TextFit.h"
#include "World.h"
#include "kglob.h"

const char* const BACKROOM_DIR = "../backroom/";

namespace {

constexpr const char* PART_AND_VERSION = "QK7151 V10.02";

} // namespace

BackroomMenu::BackroomMenu(KorbaGlobals* globals) : MenuSystem(globals, nullptr)
{
}

void BackroomMenu::Open()
{
    AddCommands({
        // The help requests climb up to the root, which shows or hides its
        // help button; without one the request stays unanswered.
        OnCommand(0, CMD_SHOW_HELP, 0,
            [this] {
                ShowHelpButton(0);
                return GetItem(LAYER_ROOT, RootFrame::HELP) ? TK_TRUE : TK_FALSE;
            }),
        OnCommand(0, CMD_HIDE_HELP, 0,
            [this] {
                ShowHelpButton(1);
                return GetItem(LAYER_ROOT, RootFrame::HELP) ? TK_TRUE : TK_FALSE;
            }),
        OnCommand(LAYER_ROOT, CMD_CREATE, RootFrame::DATE_TEXT, [this] { ShowDate(); }),
        OnCommand(LAYER_ROOT, CMD_CREATE, RootFrame::TIME_TEXT, [this] { ShowTime(); }),
        OnCommand(LAYER_ROOT, CMD_CREATE, RootFrame::VERSION_TEXT, [this] { ShowVersion(); }),
        OnCommand(LAYER_ROOT, CMD_TIMER_TICK, RootFrame::CLOCK_TIMER,
            [this] {
                ShowTime();
                ShowDate();
            }),
        OnClick(LAYER_ROOT, RootFrame::BACK,
            [this] {
                // On a category the back button steps back one level; only the
                // main menu asks before the operator setup closes.
                if (mCurrentSub != MENU_MAIN || AskExit()) SendCommand(this, CMD_BACK);
            }),
        OnClick(LAYER_ROOT, RootFrame::EXIT,
            [this] {
                if (AskExit()) SendCommand(this, CMD_EXIT_ALL);
            }),
        OnClick(LAYER_ROOT, RootFrame::HELP, [this] { SendCommand(this, CMD_HELP); }),
    });
    MenuSystem::Open();
    // A layout that cannot be loaded has had its line from the loader.
    mMade = AppendLayout(LAYER_ROOT, const_cast<char*>(BACKROOM_DIR), const_cast<char*>(RootFrame::LAYOUT));
}

BackroomMenu::~BackroomMenu()
{
    RemoveLayout(LAYER_ROOT);
}

int BackroomMenu::Run()
{
    return RunFrom(BACKROOM_DIR, "mainbkg");
}

int BackroomMenu::RunFrom(const char* folder, const char* background)
{
    const std::string loc = MachinePath(std::string(LAYOUT_BASE) + folder);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", loc.c_str());
    if (mGlobals && mGlobals->World) mGlobals->World->SetBack(const_cast<char*>(background), 0);
    return RunSubMenus();
}

MenuSystem* BackroomMenu::StartupSubMenu(int id)
{
    if (id == MENU_MAIN) return MakeMainMenu(mGlobals, this);
    if (RootSubMenuFactory make = FindRootSubMenu(Kind(), id)) return make(mGlobals, this);
    SetExit(0, 0);
    return nullptr;
}

bool BackroomMenu::AskExit()
{
    // The question's texts, and a page's texts it hides, are told as the
    // question's own screen, by the name its standing is told with.
    SetTextReportScreen("utility.messagebox.yesno");
    const bool yes = MessageBox(const_cast<char*>("Do you want to exit?"), DIALOG_KIND_YESNO, 0) == DIALOG_YES;
    SetTextReportScreen(nullptr);
    return yes;
}

void BackroomMenu::ShowHelpButton(int state)
{
    if (_LayoutItem* item = GetItem(LAYER_ROOT, RootFrame::HELP)) item->control->ShowState(state);
}

namespace {

void SetRootText(Layout* layout, int ctrlId, const char* text, int format)
{
    _LayoutItem* item = layout->GetItem(LAYER_ROOT, ctrlId);
    if (!item) return;
    if (auto* t = dynamic_cast<TTFText*>(item->control)) t->SetText(const_cast<char*>(text), format, TEXT_WHITE);
}

} // namespace

void BackroomMenu::ShowDate()
{
    char text[KG_TEXT_CLEAR];
    KG_FormatDate(static_cast<long>(time(nullptr)), text, 2);
    SetRootText(this, RootFrame::DATE_TEXT, text, 4);
}

void BackroomMenu::ShowTime()
{
    char text[KG_TEXT_CLEAR];
    KG_FormatTime(static_cast<long>(time(nullptr)), text, 1);
    SetRootText(this, RootFrame::TIME_TEXT, text, 8);
}

void BackroomMenu::ShowVersion()
{
    char text[128];
    std::snprintf(text, sizeof text, "VER:  %s                  BUILD:  %s  %s", PART_AND_VERSION, __DATE__, __TIME__);
    SetRootText(this, RootFrame::VERSION_TEXT, text, 2);
}
