// The challenger's screen: broadcasts the challenge, takes the joiners'
// connections and answers, counts down, and starts the linked game with the
// machines that joined.
#include "TandemixScreens.h"

#include <cstdio>

#include "Bitmap.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "ProgramReport.h"
#include "ScreenRegistry.h"
#include "SpriteText.h"
#include "StopRequest.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"
#include "skylane.h"
#include "wirekit.h"

namespace {

ScreenRegistrar<TandemixMasterScreen> s_register(SCREENTYPE_LINK, 0);

// Each command is its own bit because the buttons OR their flags into Command. Idle compares the
// whole word, so withdraw and horn together give 5 and match nothing.
const unsigned long CMD_WITHDRAW = 1;
const unsigned long CMD_START_NOW = 2;
const unsigned long CMD_HORN = 4;
const uint32_t TICK_MS = 150;
// Eleven ticks of just over 150 ms make one countdown step last about 1.65 s, and the full 20
// steps at least 33 s.
const uint32_t TICKS_PER_STEP = 11;
const uint32_t REBROADCAST_MS = 500;
// Every packet taken during start-now extends its wait by this much...
const uint32_t START_NOW_GRACE_MS = 500;
// ...but never beyond this after the touch: a peer that keeps talking must
// not hold the master.
const uint32_t START_NOW_CAP_MS = 2000;

} // namespace

void TandemixMasterScreen::LoadGraphics()
{
    WithdrawBtn = MakeButton("withdraw", 220, 360, CMD_WITHDRAW);
    StartNowBtn = MakeButton("startnow", 220, 360, CMD_START_NOW);
    HornBtn = MakeButton("horn", 495, 410, CMD_HORN);
    // Without the button picture the labels still get a box of 200 by 56 to centre their text in.
    const int w = StartNowBtn->NormalBmp != nullptr ? StartNowBtn->NormalBmp->Width : 200;
    const int h = StartNowBtn->NormalBmp != nullptr ? StartNowBtn->NormalBmp->Height : 56;
    StartNowLabel = MakeText("Startnow", w, h);
    WithdrawLabel = MakeText("Withdraw", w, h);
    LoadShared();
    // The buttons were created at their visible coordinates, two of them on the same spot, so they
    // are parked here until BuildScreen or ShowStartNow brings them out.
    ClearScreen();
}

// Resets everything a previous visit left, above all Started, without which EndChallenge would
// refuse to finish this one. GameNumber must already be set, since OpenVisit picks the logo by it.
// With the network down State stays LINK_NEW, and no challenge is opened.
void TandemixMasterScreen::BuildScreen()
{
    Command = 0;
    State = LINK_NEW;
    SetMaster(GetMyId());
    ForgetPlayers();
    Declines = 0;
    Countdown = LINK_COUNTDOWN;
    Accepted = 0;
    Ticks = 0;
    Started = false;
    TickTime = Now();
    if (!KGlob.NetworkUp) {
        Controller()->ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
        return;
    }
    State = LINK_OPENING;
    OpenVisit();
    Show(WithdrawBtn, 220, 360, 4);
    Show(HornBtn, 495, 410, 4);
    Show(WithdrawLabel, 220, 360, 6);
    ShowShared();
    DrawMasterPlaces();
    RefreshCreditsIfChanged();
}

void TandemixMasterScreen::ClearScreen()
{
    // The connections outlive the screen only when a linked game is active and someone joined;
    // that game still needs them. In every other case DropConnections also clears the joiner
    // count.
    if (!KGlob.LinkGameActive || LinkedWithCnt == 0) DropConnections();
    HideShared();
}

// The challenge step runs before the touches, so start-now and withdraw are judged by the state it
// leaves. If the step has just moved on to LINK_GO, a withdraw touch no longer has an effect.
void TandemixMasterScreen::Idle()
{
    StepChallenge();
    // Two touches within one pass cancel each other: the word is taken
    // whole.
    if (Command == CMD_START_NOW && State == LINK_COUNTING) {
        StartNow();
    } else if (Command == CMD_WITHDRAW && State == LINK_COUNTING) {
        Send_Challenge_Data(0);
        State = LINK_ENDING;
    } else if (Command == CMD_HORN) {
        SendHorn();
    }
    // Cleared even when nothing matched, so a touch made in the wrong state is forgotten instead
    // of firing later.
    Command = 0;
}

// Returning false makes StepChallenge end the challenge, which is what happens to a visit still in
// LINK_NEW.
bool TandemixMasterScreen::OpeningStep()
{
    if (State != LINK_OPENING) return false;
    IssueChallenge();
    return true;
}

// Listening starts before the broadcast, so a machine that answers at once finds the port open. A
// failed Listen is only reported; the countdown runs all the same.
void TandemixMasterScreen::IssueChallenge()
{
    OpenConnections();
    const int listening = g_pCConnects_game->Listen(LINK_GAME_PORT);
    if (listening != 0) std::fprintf(stderr, "Tandemix: cannot listen for joiners (%d)\n", listening);
    Request_Link(GameNumber);
    LastBroadcast = Now();
    State = LINK_COUNTING;
}

// One pass of the countdown: take at most one connection, rebroadcast and tick when due, take at
// most one packet, then decide whether the challenge is settled. StartNow calls it in its own loop
// too, so it must not block and has to report its outcome through State.
void TandemixMasterScreen::ProcessChallenge()
{
    RefreshCreditsIfChanged();
    if (Countdown == 0) {
        State = LINK_ENDING;
        return;
    }
    CConnections* conns = g_pCConnects_game;
    if (conns == nullptr) {
        State = LINK_ENDING;
        return;
    }
    // A result of 0 means a connection was added at the back of the list. 11 lets the pass go on
    // without one, and any other value ends the challenge.
    const int accepted = conns->Accept();
    if (accepted == 0) {
        // Only a machine of our link may join; anything else is hung up on.
        const CConnections::Conn peer = conns->Connections().back();
        const LinkView view = CurrentLinkView();
        // The id passed is the peer's own last address byte, so that comparison holds by
        // construction; what counts here are the subnet, host part and not-ourselves checks.
        if (!LinkSenderOk(view, peer.peer, static_cast<uint8_t>(peer.peer & 0xFF))) {
            std::fprintf(stderr, "Tandemix: refused a connection from %s\n", WirekitAddressText(peer.peer).c_str());
            conns->Close(peer.socket);
        } else {
            // Accepted counts connections, not joiners: a machine joins only when its accept
            // packet arrives in TakeOnePacket. Until one is connected, no packets are read and no
            // periodic data is sent.
            ++Accepted;
            if (!Send_Challenge_Data(static_cast<unsigned char>(Countdown))) {
                State = LINK_ENDING;
                return;
            }
        }
    } else if (accepted != 11) {
        State = LINK_ENDING;
        return;
    }

    const uint32_t now = Now();
    // True only while the countdown stands at 20, so the broadcast repeats about every half second
    // during the first step. A horn sets the countdown back to 20 and thereby starts the repeats
    // again.
    if (Countdown > 19 && now - LastBroadcast >= REBROADCAST_MS) {
        Request_Link(GameNumber);
        LastBroadcast = now;
    }
    // A late pass counts as a single tick, because TickTime is set to now; delays stretch the
    // countdown instead of making it jump.
    if (now - TickTime > TICK_MS) {
        TickTime = now;
        if (++Ticks % TICKS_PER_STEP == 0 && Countdown > 0) --Countdown;
        DrawLights();
        DrawMasterPlaces();
        if (Accepted != 0 && !Send_Challenge_Data(static_cast<unsigned char>(Countdown))) {
            State = LINK_ENDING;
            return;
        }
    }
    if (Accepted != 0) TakeOnePacket();
    if (State != LINK_COUNTING) return;

    const int joined = LinkedWithCnt;
    // The + 1 is the master: a game for 4 is full with 3 joiners. LinkPlayers gives 0 for a game
    // outside the table, which counts as full at once and ends the challenge.
    const bool full = joined + 1 >= LinkPlayers();
    // With 3 linked units, one joiner and one decline are enough: 1 + 1 + 1 reaches 3 and there is
    // nobody left to wait for.
    const bool everyoneAnswered = joined + Declines + 1 >= KGlob.LinkedUnits;
    // After nine steps, about 15 s, the master stops waiting once the socket count equals the
    // number of joiners. With both at 0 this ends an unanswered challenge early.
    const bool lateAndSettled = Countdown <= 11 && conns->Get_Socket_Count() == joined;
    if (full || everyoneAnswered || lateAndSettled) {
        Send_Challenge_Data(0);
        State = joined != 0 ? LINK_GO : LINK_ENDING;
    }
}

void TandemixMasterScreen::TakeOnePacket()
{
    uint8_t packet[LINK_MAX_PACKET];
    int error = 0;
    const int n = TakePacket(packet, sizeof packet, &error);
    // Clearing Accepted stops the reading and the periodic sends until another connection is
    // accepted.
    if (n < 0 && error == 107) Accepted = 0;
    if (n <= 0) return;
    // Any packet counts, even one dropped below. The value matters only inside StartNow, which
    // sets it afresh before its loop.
    horrible_master_hack = Now() + START_NOW_GRACE_MS;
    const uint8_t me = GetMyId();
    const uint8_t from = packet[1];
    // A repeated accept from a listed machine fails NotInList and ends in the dropped branch, so
    // it can't take a second place.
    if (ParseShortPacket(packet, n, LINK_PKT_ACCEPT) && packet[0] == me && from != me && NotInList(from)) {
        // The first test keeps a place for the master, the second keeps the index below inside
        // WhoWeArePlaying.
        if (LinkedWithCnt + 1 >= LinkPlayers() || LinkedWithCnt >= LINK_MAX_IDS) {
            SendShort(from, LINK_PKT_DECLINE);
            return;
        }
        if (LinkedWithCnt == 0) ShowStartNow();
        // The id is entered before the data goes out, so the list sent two lines down already
        // includes the new joiner.
        WhoWeArePlaying[LinkedWithCnt++] = from;
        SendShort(from, LINK_PKT_ACCEPT);
        Send_Challenge_Data(static_cast<unsigned char>(Countdown));
    } else if (ParseShortPacket(packet, n, LINK_PKT_DECLINE) && packet[0] == me) {
        ++Declines;
    } else {
        std::fprintf(stderr, "Tandemix: dropped a packet of type %d and %d bytes from %d\n", packet[3], n, from);
    }
}

// Returns false only when the packet could not be built or SendPacket gave 107; other send results
// pass as success. A countdown of 0 is what the master sends on every way out: withdraw, start-now
// and a settled challenge.
bool TandemixMasterScreen::Send_Challenge_Data(unsigned char countdown)
{
    uint8_t packet[LINK_MAX_PACKET];
    if (BuildChallengeData(packet, sizeof packet, GetMyId(), countdown, WhoWeArePlaying, LinkedWithCnt, GetMyId()) == 0)
        return false;
    return SendPacket(packet) != 107;
}

bool TandemixMasterScreen::SendHorn()
{
    // The horn works only after three steps, from 17 down, and then restarts the countdown at 20,
    // so it cannot be sounded again until three more have passed.
    if (Countdown > 17) return false;
    Countdown = LINK_COUNTDOWN;
    DrawLights();
    PlayWave("tandemix/horn", 0x440);
    return SendShort(GetMyId(), LINK_PKT_HORN) == 1;
}

// Keeps the challenge running for a short grace period so that answers already under way still
// count. A packet 400 ms after the touch moves the deadline to 900 ms, but the wait ends at 2000
// ms at the latest.
void TandemixMasterScreen::StartNow()
{
    const uint32_t touched = Now();
    horrible_master_hack = touched + START_NOW_GRACE_MS;
    while (State == LINK_COUNTING && !StopRequest::Pending()) {
        const uint32_t now = Now();
        // The signed difference keeps the comparison right when the millisecond timer wraps
        // around.
        if (static_cast<int32_t>(now - horrible_master_hack) >= 0 || now - touched >= START_NOW_CAP_MS) break;
        ProcessChallenge();
        WorldDelay(1);
    }
    // ProcessChallenge may have ended the challenge during the wait; that outcome must not be
    // overwritten.
    if (State != LINK_COUNTING && State != LINK_GO) return;
    Send_Challenge_Data(0);
    State = LinkedWithCnt != 0 ? LINK_GO : LINK_ENDING;
}

void TandemixMasterScreen::ShowStartNow()
{
    Hide(WithdrawBtn);
    Hide(WithdrawLabel);
    Show(StartNowBtn, 220, 360, 4);
    Show(StartNowLabel, 220, 360, 6);
    ProgramReport("screen challengemaster.startnow stands");
}

// Fills the places in order: master and joiners, declines, then open ones. With 5 units, a game
// for 4, one joiner and one decline, places 0 and 1 show Joined, 2 Declined and 3 Open; the rest
// stay empty.
void TandemixMasterScreen::DrawMasterPlaces()
{
    Bitmap* pictures[8] = {};
    const int linkPlayers = LinkPlayers();
    const int open = KGlob.LinkedUnits < linkPlayers ? KGlob.LinkedUnits : linkPlayers;
    int i = 0;
    for (; i < 8 && i <= LinkedWithCnt; ++i) pictures[i] = Joined;
    for (int d = 0; i < 8 && d < Declines; ++d, ++i) pictures[i] = Declined;
    for (; i < 8 && i < open; ++i) pictures[i] = Open;
    DrawPlaces(pictures);
}

int TandemixMasterScreen::LinkPlayers() const
{
    return GameNumber < LoadedGames() ? KGlob.Games[GameNumber].LinkPlayers : 0;
}

// True once per visit. State stays at LINK_GO or LINK_ENDING, so StepChallenge may call again on
// later passes, and Started keeps the game or the menu change from being requested twice. Only the
// listening socket is closed; the joiners' connections stay.
bool TandemixMasterScreen::EndChallenge()
{
    if (Started) return false;
    Started = true;
    if (g_pCConnects_game != nullptr) g_pCConnects_game->Close(g_pCConnects_game->GetListenSocket());
    return true;
}

void TandemixMasterScreen::RunLinkGame()
{
    if (!EndChallenge()) return;
    // Must be set before the screen is cleared, or ClearScreen would drop the connections the game
    // is to use.
    KGlob.LinkGameActive = 1;
    StartLinkedGame("linked game", LinkedWithCnt + 1);
}

void TandemixMasterScreen::AbortLinkGame()
{
    if (EndChallenge()) Controller()->ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
}
