// korba: the machine's main program. Starts the core library, prepares the
// tournament tables, builds the menu world and the first screen, runs the
// menu loop until it is told to stop, and takes everything down again.
#include <allegro.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "Categories.h"
#include "DisplayLoss.h"
#include "Graphics.h"
#include "IdleTimer.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "ModuleWatch.h"
#include "Modules.h"
#include "NVRAMImage.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "TextBitmaps.h"
#include "TextFit.h"
#include "TextFitCache.h"
#include "TournamentLink.h"
#include "TournamentStartup.h"
#include "World.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "melvex.h"
#include "velastart.h"
#include "wirekit.h"

void AddPreSounds();
void cleanup();

namespace {

// A stop request (the cabinet's shutdown, a terminal's interrupt) ends the
// menus at the end of their pass, as ESC does, so the settings are saved and
// the world taken down in order; whatever loop holds the thread meanwhile (a
// module, an operator screen, a dialog, a call) sees the request and unwinds
// to here. Allegro's own handler would shut its drivers down inside the
// signal and aborts when the signal lands mid-frame. A second request ends
// the program at once; a module still running when the stop has had its
// two seconds did not answer it and is named for that at the next start
// (one sooner may only be caught mid-frame).
constexpr long long kStopGoalMs = 2000;
// When the first request came (monotonic ms, 0 for none seen): the handler
// may run on any thread, so it is an atomic of its own.
std::atomic<long long> s_FirstRequestMs{0};
static_assert(std::atomic<long long>::is_always_lock_free, "a signal handler may only store into a lock-free atomic");

void RequestStop(int sig)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nowMs = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
    if (StopRequest::Pending()) {
        const long long first = s_FirstRequestMs.load();
        if (first != 0 && nowMs - first >= kStopGoalMs) ModuleHeldTheStop();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    s_FirstRequestMs.store(nowMs);
    StopRequest::Make(sig);
    MenuRunning = 0;
}

void CatchStopRequests()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // Interrupted waits are resumed: the loop sees the request at its next pass.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The menus' own world, current from the moment start-up makes it until
// the end of cleanup.
WorldClass* MenuWorld = nullptr;

void StepFrames(WorldClass* world, int frames)
{
    if (world == nullptr) return;
    const unsigned long length = world->FPS != 0 ? 1000 / world->FPS : 33;
    for (int i = 0; i < frames; ++i) {
        world->NextFrame(0);
        // On a stop request the frames still take the world down in order,
        // but the cabinet's shutdown does not wait for their pace.
        if (!StopRequest::Pending()) world->WaitOnFrame(length, false);
    }
}

// Forgets the world's loaded pictures without freeing them: every screen
// has freed its own already.
void ForgetWorldBitmaps(WorldClass* world)
{
    ListObjHeader* header = world->BmpList;
    if (header == nullptr) return;
    ListObj* end = header->EndMarker();
    ListObj* node = header->First();
    while (node != nullptr && node != end) {
        ListObj* next = node->Next;
        node->UnLink();
        node = next;
    }
}

} // namespace

void AddPreSounds()
{
    static const char* const kSounds[] = {
        "category",
        "endsong1",
        "flag",
        "game",
        "hsdone",
        "hskey",
        "info",
        "nextpage",
        "players",
        "pricein",
        "menunot",
        "priceout",
        "return",
        "boxslide",
        "click",
        "click5",
        "skyl",
        "butpush",
        "solveit",
    };
    loader(0, 190, 360);
    for (const char* name : kSounds) AddPreWave(name, std::strcmp(name, "endsong1") == 0 ? 0x4002 : 2);
}

void cleanup()
{
    remove_int(Idle_Timer);
    remove_int(Poll_Timer);
    StepFrames(MenuWorld, 15);
    unload_global_bitmaps();

    ReleaseScreens();
    MenuClass::DeleteInstance();

    if (MenuWorld != nullptr) ForgetWorldBitmaps(MenuWorld);
    delete g_pSystemSocket;
    g_pSystemSocket = nullptr;
    delete g_pNetInterfaces;
    g_pNetInterfaces = nullptr;
    StepFrames(MenuWorld, 15);
    if (MenuWorld != nullptr) {
        MenuWorld->Kill();
        delete MenuWorld;
        MenuWorld = nullptr;
    }
}

int main(int argc, char** argv)
{
    char defaultMode[] = "F";
    char* mode = argc > 1 ? argv[1] : defaultMode;
    // The labels' fitted sizes come from the last start where they can.
    OpenTextFitCache();
    velastart(mode);
    CatchStopRequests();
    // A lost display's line in the error log names the game it cut short.
    SetDisplayLossNote(ModuleRunningNow);

    KGlob.TgaBrightness = 0;
    Menu_InitCatOrder();
    Menu_LoadGameList();
    ReportModuleThatStoppedTheMachine();
    CheckCreditsText();
    if (NTournSupported(0)) PrepareTournaments();

    MenuClass* menu = MenuClass::GetInstance();
    menu->ApplyPrice();

    KGlob.CurrentGame = GAME_IN_MENU;
    const std::string menuFolder = MachinePath(machine::kMenuGraphicsFolder);
    std::snprintf(FileLoc, 256, "%s", menuFolder.c_str());

    Randomize(SystemTimer());

    WS = KGlob.World;
    MenuWorld = new DOSLinuxWorld();
    KGlob.World = MenuWorld;
    Trans = KGlob.System.Phrases;
    MenuWorld->Init(0);
    MenuWorld->DefaultFlags = 0;

    if (glob_video_mode != GFX_XDGA2) {
        KGlob.MouseVisible = 1;
        ShowPointer();
    } else {
        KGlob.MouseVisible = 0;
    }

    Sprite::ClicksEnabled = 0;
    AddPreSounds();

    g_pNetInterfaces = new CNetworkInterfaces();
    g_pNetInterfaces->GetAddress("eth0");
    InitNetwork(g_pNetInterfaces);
    std::printf("Network is [%s] KGlob [%p]\n", KGlob.NetworkUp ? "Up" : "Down", static_cast<void*>(&KGlob));
    if (g_pSystemSocket != nullptr) g_pSystemSocket->Process_Now();

    const uint32_t melvexStart = SystemTimer();
    s_MelvexIface = StartMelovendra();
    std::printf("Melovendra init time = %d msec\n", static_cast<int>(SystemTimer() - melvexStart));

    // Texts made while the menus load (the shared credits display among
    // them) belong to no screen yet: their report lines say so.
    SetTextReportScreen("startup");
    menu->Initialize();
    menu->SetScreenType(SCREENTYPE_MAIN_MENU);
    BaseScreen* mainMenu = ScreenOf(SCREENTYPE_MAIN_MENU);
    menu->CurrentScreen = mainMenu;
    if (HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU)) home->SetBotScrollText(" ");
    if (mainMenu != nullptr) mainMenu->BuildScreen();
    ScreenBuilt(mainMenu);

    menu->StartMenu();

    cleanup();
    KGlob.World = WS;
    velaend();
    // Whoever asked for the stop sees it honoured as the signal it sent.
    if (StopRequest::Pending()) {
        const int sig = StopRequest::Signal();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return 1;
}
END_OF_MAIN()
