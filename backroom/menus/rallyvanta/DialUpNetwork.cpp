/*
 * Runs the dial-up screens one after another and makes the first call to the tournament service.
 * Each screen leaves the id of its successor, which RVM_DialUpNetwork::Run() reads before closing
 * it; the main screen's button ids serve as these ids. The screens share the live record
 * KGlob.DialIn. AttemptConnection() changes it for the call, then either restores the earlier copy
 * or keeps the result with a newly chosen access number, and writes it to disk both ways.
 */
#include "DialUpNetwork.h"

#include <cstdio>
#include <cstring>

#include "Clock.h"
#include "DialInfo.h"
#include "Dialogs.h"
#include "KGSupport.h"
#include "NTRunning.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RallyvantaMenu.h"
#include "ServiceConnection.h"
#include "World.h"
#include "kglob.h"
#include "ntmessages.h"

namespace {

// The group of the initial connection's pictures.
constexpr int INITIAL_GROUP = 4999;

constexpr long INITIAL_PORT = 15000;
constexpr int OPERATOR_LEFT = 39;
constexpr uint32_t RETRY_WAIT_MS = 10000;
constexpr int BILL_QUESTION_SECONDS = 60;

// The settings of the dial-in record are about to change under a machine
// that already has tournament data: they could cut it off the service.
bool ConfirmAccountChange()
{
    // The operator is asked only when NTournSupported(14) holds; otherwise the change goes ahead
    // without a question.
    if (!NTournSupported(14)) return true;
    return MessageBox(const_cast<char*>("Modifying the following information may prevent you from connecting with the "
                                        "Rallyvanta Server.\n\nAre you sure you want to continue?"),
               DIALOG_KIND_YESNO, 0)
        == DIALOG_YES;
}

void ShowServiceMessage(const char* lead, int seconds)
{
    char text[MESSAGE_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, "%s%s", lead, ServicePhoneText);
    MessageBox(text, DIALOG_KIND_OK, seconds);
}

void PlayFrames(int frames)
{
    // Without a world this returns at once, so callers that wait must watch the clock and not
    // count frames.
    if (KGlob.World) KGlob.World->PlayMovie(frames, 0, nullptr, 0);
}

} // namespace

int RVM_DialUpNetwork::Run()
{
    int id = MENU_MAIN;
    int previous = 0;
    while (id != 0 && !mExit) {
        // For an unknown id StartupSubMenu() answers null after asking this menu to exit, and the
        // loop condition then stops the run.
        MenuSystem* sub = StartupSubMenu(id);
        SetSubMenu(sub, id, MENU_MAIN);
        if (!sub) continue;
        // The cast holds because StartupSubMenu() opens this class for this id. The provider
        // choice must be set before Run(), which may place the call.
        if (id == DIALUP_INITIAL_CONNECTION)
            static_cast<RVM_DN_InitialConnection*>(sub)->Initialize(previous == DIALUP_OWN_PROVIDER ? -1 : 0);
        sub->Run();
        const int next = sub->GetNextMenu();
        // The own-provider screen hands over to the connection when its
        // last item was entered; only then is the connection its own.
        previous = next == DIALUP_INITIAL_CONNECTION ? id : 0;
        id = next;
        // The member is cleared first, so it does not point to a screen that is being shut down.
        mSubMenu = nullptr;
        ShutdownSubMenu(sub);
    }
    return mExitCode;
}

MenuSystem* RVM_DialUpNetwork::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<RVM_DN_Main>(mGlobals, this);
    case DIALUP_INITIAL_CONNECTION:
        return OpenMenu<RVM_DN_InitialConnection>(mGlobals, this);
    case DIALUP_OWN_PROVIDER:
        return OpenMenu<RVM_DN_UseMyOwnISP>(mGlobals, this);
    case DIALUP_DIALING_OPTIONS:
        return OpenMenu<RVM_DN_DialInSetup>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

RVM_DN_Main::RVM_DN_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_DN_Main::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0, [this] { ShowSettings(); }),
        OnClick(LAYER_SUBSCREEN, DIALUP_INITIAL_CONNECTION, DIALUP_OWN_PROVIDER,
            [this](int ctrlId) {
                // Answering no leaves the main screen open. The dialing options below are opened
                // without this question.
                if (ConfirmAccountChange()) SetExit(TK_TRUE, ctrlId);
            }),
        OnClick(LAYER_SUBSCREEN, DIALUP_DIALING_OPTIONS, [this] { SetExit(TK_TRUE, DIALUP_DIALING_OPTIONS); }),
    });
    MenuSystem::Open();
    // Going to MENU_MAIN here would make the Run() loop open this same screen again.
    if (!LoadRallyvantaLayout(this, LAYER_SUBSCREEN, RallyvantaDialUpMain::LAYOUT)) SetExit(TK_TRUE, MENU_EXIT);
}

RVM_DN_Main::~RVM_DN_Main()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void RVM_DN_Main::ShowSettings()
{
    const _DIALINFO& d = KGlob.DialIn;
    char text[128];
    EscapeMarkup(d.AccessNumber, text, sizeof text);
    SetItemText(LAYER_SUBSCREEN, RallyvantaDialUpMain::SHOW_ACCESS, text, 4);
    const struct {
        int ctrl;
        const char* field;
        size_t size;
    } hidden[] = {{RallyvantaDialUpMain::SHOW_USER, d.UserName, sizeof d.UserName},
        {RallyvantaDialUpMain::SHOW_PASSWORD, d.Password, sizeof d.Password},
        {RallyvantaDialUpMain::SHOW_SERVER, d.ServerAddress, sizeof d.ServerAddress}};
    // One asterisk stands for each character, so an eight-letter password shows eight. The length
    // is capped at size - 1 in case a field has no terminator, and text must be as large as the
    // largest field.
    for (const auto& h : hidden) {
        const size_t n = strnlen(h.field, h.size - 1);
        std::memset(text, '*', n);
        text[n] = 0;
        SetItemText(LAYER_SUBSCREEN, h.ctrl, text, 4);
    }
    char dns1[KG_ADDRESS_TEXT], dns2[KG_ADDRESS_TEXT];
    KG_DNSToString(static_cast<int>(d.Dns1), dns1);
    KG_DNSToString(static_cast<int>(d.Dns2), dns2);
    std::snprintf(text, sizeof text, "%s    (%s)", dns1, dns2);
    SetItemText(LAYER_SUBSCREEN, RallyvantaDialUpMain::SHOW_DNS, text, 4);
}

RVM_DN_InitialConnection::RVM_DN_InitialConnection(KorbaGlobals* globals, MenuSystem* parent)
    : MenuSystem(globals, parent)
{
}

void RVM_DN_InitialConnection::Open()
{
    AddCommands({OnClick(
        LAYER_SUBSCREEN, RallyvantaInitialConnection::START, RallyvantaInitialConnection::CANCEL, [this](int ctrlId) {
            // The click only records the choice; Run() places the call once the screen's own loop
            // has ended.
            mStart = ctrlId == RallyvantaInitialConnection::START ? TK_TRUE : TK_FALSE;
            SetExit(TK_TRUE, MENU_MAIN);
        })});
    MenuSystem::Open();
    if (!LoadRallyvantaLayout(this, LAYER_SUBSCREEN, RallyvantaInitialConnection::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

RVM_DN_InitialConnection::~RVM_DN_InitialConnection()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

int RVM_DN_InitialConnection::Run()
{
    const int code = MenuSystem::Run();
    // The touch that ended the screen is drawn before the call takes it over.
    PlayFrames(3);
    // The exit code is already taken, so the outcome of the call does not change which screen
    // follows.
    if (mStart) {
        ShowInitialConnection(0);
        AttemptConnection();
    }
    return code;
}

void RVM_DN_InitialConnection::ShowInitialConnection(int show)
{
    // ShowState() takes 0 for shown and 1 for hidden, the reverse of show.
    if (_LayoutGroupList* g = GetGroup(LAYER_SUBSCREEN, INITIAL_GROUP)) g->group->ShowState(show ? 0 : 1);
}

int RVM_DN_InitialConnection::AttemptConnection()
{
    _DIALINFO& d = KGlob.DialIn;
    EnsureCallInHour();
    PutNVRAM();
    WriteDialInSetup();
    // The copy is taken after the call-in hour is ensured, so restoring it does not undo that
    // step.
    const _DIALINFO before = d;

    // The first call uses the regional account from DialInDefault. With the operator's own
    // provider the typed fields stay as they are.
    if (!mOwnProvider) {
        const _DIALINFO& region = KGlob.DialInDefault;
        std::memcpy(d.AccessNumber, region.AccessNumber, sizeof d.AccessNumber);
        std::memcpy(d.UserName, region.UserName, sizeof d.UserName);
        std::memcpy(d.Password, region.Password, sizeof d.Password);
        std::memcpy(d.ServerAddress, region.ServerAddress, sizeof d.ServerAddress);
        d.IncludeAreaCode = 1;
    }
    // Success is read from this flag alone, so a value left by an earlier session must not
    // survive.
    d.LastSessionOk = 0;
    d.ServiceAccount = mOwnProvider ? 0 : 1;

    {
        SavedScreen saved;
        CallTournamentService(mOwnProvider != 0, INITIAL_PORT);
        if (!d.LastSessionOk) {
            NT_SysSetup setup;
            // A failed call is repeated once after ten seconds, but not when its error was
            // OPERATOR_LEFT or when the screen is exiting by then.
            if (setup.GetLastAttemptErr() != OPERATOR_LEFT) {
                const uint32_t from = ToolkitClock();
                while (ToolkitClock() - from < RETRY_WAIT_MS && !IsExiting()) PlayFrames(1);
                if (!IsExiting()) CallTournamentService(mOwnProvider != 0, INITIAL_PORT);
            }
        }
    }

    if (!d.LastSessionOk) {
        // The attempt changed the account and the flags; a failed one must
        // leave the machine as it could call before.
        std::memcpy(&d, &before, sizeof d);
        WriteDialInSetup();
        ShowServiceMessage("INITIAL CONNECTION SETUP FAILED.\nContact Orvel Technical Service\n\n", 0);
        return TK_FALSE;
    }

    if (!mOwnProvider) {
        // The number used for the first call is dropped and the operator picks one from the list;
        // if none is confirmed it stays empty. User name, password and server keep the regional
        // values.
        std::memset(d.AccessNumber, 0, sizeof d.AccessNumber);
        d.IncludeAreaCode = before.IncludeAreaCode;
        ShowServiceMessage(
            "Contact Orvel Technical Service if you cannot find a local access # on the following pages.\n\n",
            BILL_QUESTION_SECONDS);
        char number[sizeof(PhoneListEntry::Number)];
        GetRALVOPhoneNumber(number);
        CopyText(d.AccessNumber, sizeof d.AccessNumber, number);
    }
    // The chosen number and the session's flags are what the next call
    // needs: kept on disk at once, not only until the next write.
    WriteDialInSetup();
    // Declining the bill only brings up a message; the connection still counts as made.
    if (!DisplayBillInfo()) ShowServiceMessage("Contact Orvel Technical Service\n\n", 0);
    return TK_TRUE;
}
