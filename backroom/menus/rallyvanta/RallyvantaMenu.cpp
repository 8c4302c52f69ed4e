#include "RallyvantaMenu.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "RootSubMenus.h"
#include "CDBase.h"
#include "DialInfo.h"
#include "DialUpNetwork.h"
#include "NTRunning.h"
#include "NVRAMImage.h"
#include "RVM_Info.h"
#include "RallyvantaControls.h"
#include "STM_SetGameSerialNo.h"
#include "ServiceConnection.h"
#include "TournamentStartup.h"
#include "ntmessages.h"
#include "kglob.h"
#include "DisplayCall.h"

const char* const ServicePhoneText = "Orvel Technical Service: 1-800-555-0199 (US)   1-800-555-0198 (Canada)";

namespace {

RootSubMenuRegistrar<RallyvantaMenu> s_Registered(OperatorRoot::Backroom, MENU_TOURNAMENT);

struct ButtonScreen {
    int button, screen;
};
const ButtonScreen MAIN_BUTTONS[] = {{RallyvantaMain::DIALUP, RALLYVANTA_DIALUP},
    {RallyvantaMain::GENERAL_INFO, RALLYVANTA_GENERALINFO}, {RallyvantaMain::CONNECTION_LOG, RALLYVANTA_CONNECTIONLOG},
    {RallyvantaMain::UPDATE_TIME, RALLYVANTA_SETUPDATETIME}, {RallyvantaMain::UPDATE_NOW, RALLYVANTA_UPDATEFROMSERVER},
    {RallyvantaMain::CLEAR_TABLES, RALLYVANTA_CLEARDATABASE}};

} // namespace

void EnsureCallInHour()
{
    for (int h = 0; h < 24; ++h)
        if (KGlob.DialIn.UpdateHours[h] == 1) return;
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    KGlob.DialIn.UpdateHours[local.tm_hour] = 1;
    WriteDialInSetup();
}

void CallTournamentService(unsigned char display, long port)
{
    NT_Translate_Init();
    struct stat st;
    const std::string players = std::string(CDBase::DatabaseFolder()) + "player.dbf";
    if (stat(players.c_str(), &st) != 0) OpenPlayerTable();
    NT_Connect_To_Server(display, port);
}

SavedScreen::SavedScreen()
{
    if (!screen) return;
    BITMAP* copy = create_bitmap(SCREEN_W, SCREEN_H);
    if (!copy) return;
    const DisplayCall call;
    if (call) blit(screen, copy, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    mCopy = copy;
}

SavedScreen::~SavedScreen()
{
    BITMAP* copy = static_cast<BITMAP*>(mCopy);
    if (!copy) return;
    if (screen) {
        const DisplayCall call;
        if (call) blit(copy, screen, 0, 0, 0, 0, copy->w, copy->h);
    }
    destroy_bitmap(copy);
}

RallyvantaMenu::RallyvantaMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RallyvantaMenu::Open()
{
    AddCommands({OnLeaveCategory(RallyvantaFrame::BACK)});
    MenuSystem::Open();
    LoadRallyvantaLayout(this, LAYER_CATEGORY, RallyvantaFrame::LAYOUT);
}

RallyvantaMenu::~RallyvantaMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

bool RallyvantaMenu::RunEnterSerialNumber()
{
    // The keyboard runs as this menu's screen, so that the frames' BACK,
    // MENU and EXIT reach it down the menu chain as they reach any screen;
    // run on its own it heard none of them and kept the operator there.
    OpenedMenu<STM_SetGameSerialNo> serial(mGlobals, this);
    SetSubMenu(&serial, RALLYVANTA_SERIAL, MENU_MAIN);
    serial.Run();
    mSubMenu = nullptr;
    if (NVRAMData.GameSerialNo[0] == 0) return false;
    // The serial is the machine's name towards the service: kept in the
    // settings file at once, like its copy in the dial-in record, rather
    // than only when the operator setup closes.
    PutNVRAM();
    return true;
}

int RallyvantaMenu::Run()
{
    // The screens show, edit and call with the stored dial-in settings, also
    // when the front end started with tournaments off or there is no front
    // end: an empty record written back would lose them.
    LoadDialInRecords();
    // The service knows the machine by its serial number: without one no
    // call could be told apart from another machine's. Left without one
    // (BACK, MENU, EXIT or an empty entry), the tournament menu stays shut.
    if (NVRAMData.GameSerialNo[0] == 0 && !RunEnterSerialNumber() && !mExit) SetExit(TK_TRUE, MENU_MAIN);
    return RunSubMenus();
}

MenuSystem* RallyvantaMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<RVM_Main>(mGlobals, this);
    case RALLYVANTA_DIALUP:
        return OpenMenu<RVM_DialUpNetwork>(mGlobals, this);
    case RALLYVANTA_GENERALINFO:
        return OpenMenu<RVM_GeneralInfo>(mGlobals, this);
    case RALLYVANTA_CONNECTIONLOG:
        return OpenMenu<RVM_ConnectionLog>(mGlobals, this);
    case RALLYVANTA_SETUPDATETIME:
        return OpenMenu<RVM_SetUpdateTime>(mGlobals, this);
    case RALLYVANTA_UPDATEFROMSERVER:
        return OpenMenu<RVM_UpdateFromServer>(mGlobals, this);
    case RALLYVANTA_CLEARDATABASE:
        return OpenMenu<RVM_ClearDatabase>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

RVM_Main::RVM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_Main::Open()
{
    AddCommands({OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] {
        // Clearing the tables is offered only when there is something in them.
        if (!NTournSupported(14)) ShowItem(LAYER_SCREEN, RallyvantaMain::CLEAR_TABLES, 1);
    })});
    for (const ButtonScreen& b : MAIN_BUTTONS)
        AddCommands({OnClick(LAYER_SCREEN, b.button, [this, &b] { SetExit(TK_TRUE, b.screen); })});
    MenuSystem::Open();
    LoadRallyvantaLayout(this, LAYER_SCREEN, RallyvantaMain::LAYOUT);
}

RVM_Main::~RVM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}
