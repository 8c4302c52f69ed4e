#include "BackroomMenu.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "Dialogs.h"
#include "KGSupport.h"
#include "MachineRoot.h"
#include "OperatorLinks.h"
#include "World.h"
#include "kglob.h"

const char* const BACKROOM_DIR = "../backroom/";

namespace {

constexpr const char* ROOT_LAYOUT = "opmenu.layout";
constexpr int DATE_TEXT = 1100;
constexpr int TIME_TEXT = 1110;
constexpr int VERSION_TEXT = 1120;
constexpr int BACK_BUTTON = 1200;
constexpr int EXIT_BUTTON = 1210;
constexpr int HELP_BUTTON = 1301;
constexpr int CLOCK_TIMER = 1400;
constexpr const char* PART_AND_VERSION = "QK7151 V10.02";

} // namespace

BackroomMenu::BackroomMenu(KorbaGlobals* globals) : MenuSystem(globals, nullptr)
{
}

void BackroomMenu::Open()
{
    MenuSystem::Open();
    mMade = AppendLayout(LAYER_ROOT, const_cast<char*>(BACKROOM_DIR), const_cast<char*>(ROOT_LAYOUT));
    if (!mMade) std::fprintf(stderr, "operator menu: the frame %s%s cannot be loaded\n", BACKROOM_DIR, ROOT_LAYOUT);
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

int BackroomMenu::ProcessCommand(int layer, int ctrlId, int command)
{
    switch (command) {
    case CMD_SHOW_HELP:
        ShowHelpButton(0);
        return GetItem(LAYER_ROOT, HELP_BUTTON) ? TK_TRUE : TK_FALSE;
    case CMD_HIDE_HELP:
        ShowHelpButton(1);
        return GetItem(LAYER_ROOT, HELP_BUTTON) ? TK_TRUE : TK_FALSE;
    case CMD_CREATE:
        if (layer == LAYER_ROOT && CommandCreate(ctrlId)) return TK_TRUE;
        break;
    case CMD_CLICK_LEFT:
        if (layer == LAYER_ROOT && CommandClickLeft(ctrlId)) return TK_TRUE;
        break;
    case CMD_TIMER_TICK:
        if (layer == LAYER_ROOT && ctrlId == CLOCK_TIMER) {
            ShowTime();
            ShowDate();
            return TK_TRUE;
        }
        break;
    default:
        break;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

int BackroomMenu::CommandCreate(int ctrlId)
{
    switch (ctrlId) {
    case DATE_TEXT:
        ShowDate();
        return TK_TRUE;
    case TIME_TEXT:
        ShowTime();
        return TK_TRUE;
    case VERSION_TEXT:
        ShowVersion();
        return TK_TRUE;
    default:
        return TK_FALSE;
    }
}

int BackroomMenu::CommandClickLeft(int ctrlId)
{
    switch (ctrlId) {
    case BACK_BUTTON:
        // On a category the back button steps back one level; only the main
        // menu asks before the operator setup closes.
        if (mCurrentSub != MENU_MAIN || AskExit()) SendCommand(this, CMD_BACK);
        return TK_TRUE;
    case EXIT_BUTTON:
        if (AskExit()) SendCommand(this, CMD_EXIT_ALL);
        return TK_TRUE;
    case HELP_BUTTON:
        SendCommand(this, CMD_HELP);
        return TK_TRUE;
    default:
        return TK_FALSE;
    }
}

bool BackroomMenu::AskExit()
{
    return MessageBox(const_cast<char*>("Do you want to exit?"), DIALOG_KIND_YESNO, 0) == DIALOG_YES;
}

void BackroomMenu::ShowHelpButton(int state)
{
    if (_LayoutItem* item = GetItem(LAYER_ROOT, HELP_BUTTON)) item->control->ShowState(state);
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
    SetRootText(this, DATE_TEXT, text, 4);
}

void BackroomMenu::ShowTime()
{
    char text[KG_TEXT_CLEAR];
    KG_FormatTime(static_cast<long>(time(nullptr)), text, 1);
    SetRootText(this, TIME_TEXT, text, 8);
}

void BackroomMenu::ShowVersion()
{
    char text[128];
    std::snprintf(text, sizeof text, "VER:  %s                  BUILD:  %s  %s", PART_AND_VERSION, __DATE__, __TIME__);
    SetRootText(this, VERSION_TEXT, text, 2);
}
