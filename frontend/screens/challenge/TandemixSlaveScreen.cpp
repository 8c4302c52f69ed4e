// The challenged machine's screen: connects to the challenger, lets the
// player accept (when the credits cover a play) or decline, follows the
// challenger's countdown, and starts the linked game when the challenger
// counted this machine in.
#include "TandemixScreens.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Credits.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "ScreenRegistry.h"
#include "SpriteText.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"
#include "skylane.h"
#include "wirekit.h"

namespace {

ScreenRegistrar<TandemixSlaveScreen> s_register(SCREENTYPE_LINK, 1);

const unsigned long CMD_DECLINE = 1;
const unsigned long CMD_ACCEPT = 2;
// The challenger is gone when it has said nothing for this long.
const uint32_t MASTER_SILENT_MS = 5000;
// The connect to the challenger gives up after this long.
const uint32_t CONNECT_MS = 500;
// Without the challenger's confirmation by this countdown, the game goes on
// without us.
const int32_t LAST_CONFIRM_COUNTDOWN = 5;

} // namespace

void TandemixSlaveScreen::LoadGraphics()
{
    AcceptBtn = MakeButton("accept", 350, 355, CMD_ACCEPT);
    DeclineBtn = MakeButton("decline", 215, 355, CMD_DECLINE);
    Title = MakeText("You Have Been Challenged!", 512, 50);
    Question = MakeText("Do You Accept?", 200, 50);
    Waiting = MakeText("Waiting for Other Players", 200, 150);
    LoadShared();
    // Comes last, when the buttons, captions and shared sprites all exist, so that everything made
    // here starts hidden until a visit shows it.
    ClearScreen();
}

// Prepares a visit but opens no connection: State goes to LINK_NEW and the first Idle pass calls
// InitChallenge. The accept button is not shown here because it depends on the cost check made
// there. Without a network or a game, nothing is shown before the change to the main menu.
void TandemixSlaveScreen::BuildScreen()
{
    Command = 0;
    if (!KGlob.NetworkUp || GameNumber == NO_GAME) {
        Controller()->ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
        return;
    }
    State = LINK_NEW;
    Countdown = LINK_COUNTDOWN;
    Connecting = false;
    Confirmed = false;
    // These two lie outside the counts and countdowns a visit shows, so ProcessChallenge draws the
    // places and the lights in its first pass.
    ShownCount = 0xFF;
    ShownCountdown = -1;
    OpenVisit();
    Show(DeclineBtn, 215, 355, 4);
    ShowShared();
    Show(Title, 65, 140, 6);
    Show(Question, 220, 300, 6);
    RefreshCreditsIfChanged();
}

void TandemixSlaveScreen::ClearScreen()
{
    HideShared();
}

void TandemixSlaveScreen::Idle()
{
    // Two touches within one pass cancel each other: the word is taken
    // whole. While the connect is still going on there is nobody to answer
    // yet, so a touch waits for it.
    if (State == LINK_COUNTING) {
        if (Command == CMD_DECLINE)
            SendDecline();
        else if (Command == CMD_ACCEPT && MayAccept)
            SendAccept();
    }
    // A touch made during LINK_OPENING stays in Command and is acted on in the first pass after
    // PollConnect reaches LINK_COUNTING. In the other states the word is emptied each pass, or one
    // touch would be answered again and again.
    if (State != LINK_OPENING) Command = 0;
    StepChallenge();
}

bool TandemixSlaveScreen::OpeningStep()
{
    switch (State) {
    case LINK_NEW:
        InitChallenge();
        return true;
    case LINK_OPENING:
        PollConnect();
        return true;
    // Must answer true although nothing is done: false would make StepChallenge treat the state as
    // unknown and end a challenge already handed over.
    case LINK_DONE:
        return true;
    default:
        return false;
    }
}

// Starts the connect without waiting for it, clears what an earlier challenge left behind, and
// checks whether the credits cover this game, which decides between the accept button and the coin
// prompt.
void TandemixSlaveScreen::InitChallenge()
{
    OpenConnections();
    const int started = g_pCConnects_game->BeginConnect(ChallengeMasterAddress.load(), LINK_GAME_PORT);
    if (started != 0 && started != 115) {
        State = LINK_ENDING;
        return;
    }
    ForgetPlayers();
    Countdown = LINK_COUNTDOWN;
    KGlob.LinkGameActive = 0;
    LastPacket = Now();
    ConnectStart = LastPacket;
    CoinsNeeded = false;
    MayAccept = false;
    if (GameCostValidate(1, GameNumber)) {
        RefreshCreditsIfChanged();
        Show(AcceptBtn, 350, 355, 4);
        ProgramReport("screen challengeslave.accept stands");
        MayAccept = true;
    } else {
        Controller()->InsertCoins();
        CoinsNeeded = true;
    }
    ShownCredits = NVRAMData.Credits;
    PlayWave("tandemix/bugle", 0x440);
    State = started == 0 ? LINK_COUNTING : LINK_OPENING;
}

void TandemixSlaveScreen::PollConnect()
{
    const int r = g_pCConnects_game != nullptr ? g_pCConnects_game->PollConnect(0) : 107;
    if (r == 0) {
        LastPacket = Now();
        State = LINK_COUNTING;
    } else if (r != 115 || Now() - ConnectStart >= CONNECT_MS) {
        std::fprintf(stderr, "Tandemix: cannot reach the challenger (%d)\n", r);
        if (g_pCConnects_game != nullptr) g_pCConnects_game->DropPending();
        State = LINK_ENDING;
    }
}

// Swaps the question for the waiting caption and tells the challenger, but does not count this
// machine in: TakeOnePacket sets LinkGameActive when the challenger confirms. Hiding Title also
// stops its blinking in ProcessChallenge.
void TandemixSlaveScreen::SendAccept()
{
    PlayWave("cow3", 0x40);
    Hide(AcceptBtn);
    Hide(DeclineBtn);
    Hide(Title);
    Hide(Question);
    Show(Waiting, 220, 300, 6);
    if (SendShort(GetMaster(), LINK_PKT_ACCEPT) == 0) EndPart(true, "the accept could not be sent");
}

void TandemixSlaveScreen::SendDecline()
{
    PlayWave("cow3", 0x40);
    SendShort(GetMaster(), LINK_PKT_DECLINE);
    EndPart(true, "declined");
}

// Leaves the state at LINK_ENDING with no game active and no machines counted. With noGame the
// countdown and PlayGame are cleared too; the silent and unconfirmed endings pass false and keep
// both.
void TandemixSlaveScreen::EndPart(bool noGame, const char* why)
{
    ProgramReport("challenge joiner ends: %s", why);
    KGlob.LinkGameActive = 0;
    LinkedWithCnt = 0;
    if (noGame) {
        Countdown = 0;
        PlayGame = NO_GAME;
    }
    State = LINK_ENDING;
}

void TandemixSlaveScreen::ProcessChallenge()
{
    // Tested first because TakeOnePacket runs last: a countdown of 0 taken in one pass is settled
    // in the next, by whether the challenger has counted this machine in.
    if (Countdown == 0) {
        State = KGlob.LinkGameActive ? LINK_GO : LINK_ENDING;
        return;
    }
    if (LinkedWithCnt != ShownCount) {
        ShownCount = LinkedWithCnt;
        DrawSlavePlaces();
    }
    if (Countdown != ShownCountdown) {
        ShownCountdown = Countdown;
        DrawLights();
        // Blinks the title at each change of the countdown while the player may accept and has
        // not. The ShowAll before the delay puts the screen without the title on display for the
        // 50 ms; without it the title would not be seen to vanish.
        if (!KGlob.LinkGameActive && MayAccept && Title != nullptr && Title->X < 60000) {
            Hide(Title);
            if (KGlob.World != nullptr) KGlob.World->ShowAll();
            WorldDelay(50);
            Show(Title, 65, 140, 6);
            if (KGlob.World != nullptr) KGlob.World->ShowAll();
        }
    }
    if (NVRAMData.Credits != ShownCredits) {
        ShownCredits = NVRAMData.Credits;
        ControllerRole* menu = Controller();
        if (GameCostValidate(1, GameNumber)) {
            if (!MayAccept) {
                menu->RefreshCredits(nullptr, true);
                CoinsNeeded = false;
                if (Waiting == nullptr || Waiting->X >= 60000) {
                    Show(AcceptBtn, 350, 355, 4);
                    ProgramReport("screen challengeslave.accept stands");
                }
                MayAccept = true;
            }
        } else if (CoinsNeeded) {
            menu->RefreshCredits(nullptr, true);
            CoinsNeeded = false;
        } else {
            menu->InsertCoins();
            CoinsNeeded = true;
        }
    }
    const uint32_t now = Now();
    if (now - LastPacket > MASTER_SILENT_MS) {
        EndPart(false, "the challenger went silent");
        return;
    }
    // The countdown is 1 to 5 when this holds, 0 having been settled above; at 6 the wait for a
    // confirmation still goes on.
    if (Countdown <= LAST_CONFIRM_COUNTDOWN && !KGlob.LinkGameActive) {
        EndPart(false, "not confirmed in time");
        return;
    }
    TakeOnePacket();
}

void TandemixSlaveScreen::TakeOnePacket()
{
    uint8_t packet[LINK_MAX_PACKET];
    int error = 0;
    const int n = TakePacket(packet, sizeof packet, &error);
    if (n < 0 && error != 11) EndPart(true, "the connection was lost");
    if (n <= 0) return;
    LastPacket = Now();
    const uint8_t me = GetMyId();
    // Only the challenger speaks to a joiner.
    if (packet[1] != GetMaster()) {
        std::fprintf(stderr, "Tandemix: dropped a packet from %d, not the challenger\n", packet[1]);
        return;
    }
    ChallengeData data;
    if (ParseShortPacket(packet, n, LINK_PKT_ACCEPT) && packet[0] == me) {
        KGlob.LinkGameActive = 1;
        KGlob.PlayModeFlag = 0;
    } else if (ParseShortPacket(packet, n, LINK_PKT_DECLINE) && packet[0] == me) {
        EndPart(true, "the challenger turned us down");
    } else if (ParseChallengeData(packet, n, &data)) {
        Countdown = data.countdown < LINK_COUNTDOWN ? data.countdown : LINK_COUNTDOWN;
        const int count = data.machines < LINK_MAX_IDS ? data.machines : LINK_MAX_IDS;
        ForgetPlayers();
        LinkedWithCnt = static_cast<uint8_t>(count);
        std::memcpy(WhoWeArePlaying, data.ids, static_cast<size_t>(count));
        // Each list replaces the one before, so an earlier confirmation lasts only while the lists
        // carry our id; a later list without it clears LinkGameActive again.
        const bool counted = NotInList(me) == 0;
        KGlob.LinkGameActive = counted ? 1 : 0;
        if (counted) KGlob.PlayModeFlag = 0;
    } else if (ParseShortPacket(packet, n, LINK_PKT_HORN)) {
        PlayWave("tandemix/horn", 0x440);
    } else {
        std::fprintf(stderr, "Tandemix: dropped a packet of type %d and %d bytes\n", packet[3], n);
    }
}

void TandemixSlaveScreen::DrawSlavePlaces()
{
    Bitmap* pictures[8] = {};
    // Three machines fill places 0 to 2 and leave the other five null, which hides them.
    for (int i = 0; i < 8 && i < LinkedWithCnt; ++i) pictures[i] = Joined;
    DrawPlaces(pictures);
}

void TandemixSlaveScreen::RunLinkGame()
{
    FlushChallengePackets();
    StartLinkedGame("joining linked game", LinkedWithCnt);
    State = LINK_DONE;
}

// Unlike RunLinkGame, this closes the connections and clears the game id before going to the main
// menu. BuildScreen puts the state back to LINK_NEW for the next challenge.
void TandemixSlaveScreen::AbortLinkGame()
{
    FlushChallengePackets();
    DropConnections();
    ControllerRole* menu = Controller();
    menu->SetGameID(NO_GAME);
    menu->ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
    State = LINK_DONE;
}
