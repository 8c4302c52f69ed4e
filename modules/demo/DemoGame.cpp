// The sample game: players take turns touching targets against a countdown.
// A hit scores for the player whose turn it is; the top-right corner offers
// the exit confirmation, whose YES ends the game with GameQuit set (the core
// has already zeroed the scores then). Whatever is in PlrScore when this
// returns is what the high-score pass sees.
//
// Linked mode (a challenge game, LinkGameActive set): every machine of the
// game draws its targets from the link's shared seed, so all players chase
// the same targets in a shorter round; at the end each machine tells the
// others its score and shows the best rival's.
//
// KORBA_DEMO_FRAMES_PER_READ (1 to 5, 1 when unset) makes the game play that
// many frames before each touch read of its own, as a game that draws more
// often than it reads touches does. KORBA_DEMO_FRAME_MS (up to 1000) makes
// each of those frames take at least that long, as on a slow cabinet.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "ModuleScreen.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "SystemClass.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "skylane.h"

namespace {

using namespace modscreen;

constexpr uint32_t kGameMs = 20000; // the whole game, shared by the players' turns
constexpr uint32_t kLinkedGameMs = 8000;
// How long the end of a linked round waits for the rivals' scores.
constexpr uint32_t kScoreWaitMs = 2000;
constexpr uint32_t kResultShowMs = 1500;
// The game's own packet on the link: the header, then the u32 score.
constexpr uint8_t kScorePacket = 20;
constexpr int kScorePacketSize = 10;
constexpr int kTargetSize = 64;
constexpr int kHitPoints = 10;
constexpr int kExitX = 560, kExitY = 0, kExitW = 80, kExitH = 60;
// Where the confirmation dialog opens; it sits on the middle of the screen.
constexpr int kDialogX = 160, kDialogY = 120;
// Targets stay clear of the top strip (time, score, exit corner).
constexpr int kFieldTop = 70;

const uint16_t kTargetColour = Rgb(255, 0, 0);

int FramesPerRead()
{
    const char* text = std::getenv("KORBA_DEMO_FRAMES_PER_READ");
    const int n = text ? std::atoi(text) : 1;
    return n < 1 ? 1 : n > 5 ? 5 : n;
}

uint32_t FrameMs()
{
    const char* text = std::getenv("KORBA_DEMO_FRAME_MS");
    const int ms = text ? std::atoi(text) : 0;
    return ms < 0 ? 0u : ms > 1000 ? 1000u : static_cast<uint32_t>(ms);
}

// One frame that lasts at least ms: the world's own frame, then the rest of
// the time spent as a slow drawing would.
void SlowFrame(uint32_t ms)
{
    const uint32_t start = SystemTimer();
    Frame();
    const uint32_t spent = SystemTimer() - start;
    if (spent < ms) usleep((ms - spent) * 1000);
}

bool Inside(int x, int y, int rx, int ry, int rw, int rh)
{
    return x >= rx && x < rx + rw && y >= ry && y < ry + rh;
}

struct Game {
    Sprite* background = nullptr;
    Sprite* target = nullptr;
    Sprite* exitButton = nullptr;
    Sprite* clock = nullptr;
    Sprite* score = nullptr;
    int targetX = 0, targetY = 0;
    int shownSeconds = -1;
    uint32_t shownScore = 0xFFFFFFFF;

    void MoveTarget()
    {
        targetX = static_cast<int>(Random(640 - kTargetSize));
        targetY = kFieldTop + static_cast<int>(Random(480 - kFieldTop - kTargetSize));
        target->SetCord(static_cast<float>(targetX), static_cast<float>(targetY), 20.0f, 0);
    }

    void ShowStatus(int player, int players, uint32_t leftMs)
    {
        const int seconds = static_cast<int>((leftMs + 999) / 1000);
        if (seconds != shownSeconds) {
            char text[32];
            snprintf(text, sizeof text, "TIME %d", seconds);
            SetText(clock, text, 0);
            shownSeconds = seconds;
        }
        if (PlrScore[player] != shownScore) {
            char text[48];
            if (players > 1)
                snprintf(text, sizeof text, "PLAYER %d  %u", player + 1, static_cast<unsigned>(PlrScore[player]));
            else
                snprintf(text, sizeof text, "SCORE %u", static_cast<unsigned>(PlrScore[player]));
            SetText(score, text, 0);
            shownScore = PlrScore[player];
        }
    }

    // The confirmation zeroes the scores itself on YES; nothing to undo here.
    bool AskExit()
    {
        PlayWave("butpush", 0x440);
        return KGlob.System.ConfirmExit(kDialogX, kDialogY);
    }

    ~Game()
    {
        DropSprite(score);
        DropSprite(clock);
        DropSprite(exitButton);
        DropSprite(target);
        DropSprite(background);
    }
};

// Tells the other machines our score and waits a little for theirs: the
// best rival score heard, -1 when none came.
long ExchangeScores(uint32_t score)
{
    uint8_t packet[kScorePacketSize]
        = {LINK_TO_ALL, GetMyId(), 0, kScorePacket, kScorePacketSize, 0, static_cast<uint8_t>(score),
            static_cast<uint8_t>(score >> 8), static_cast<uint8_t>(score >> 16), static_cast<uint8_t>(score >> 24)};
    SendPacket(packet);
    long best = -1;
    const uint32_t start = SystemTimer();
    while (SystemTimer() - start < kScoreWaitMs && !StopRequest::Pending()) {
        uint8_t in[LINK_MAX_PACKET];
        int error = 0;
        const int n = GetPackets(in, sizeof in, &error);
        if (n < 0 && error != 11) break;
        if (n == kScorePacketSize && in[3] == kScorePacket) {
            const long rival
                = static_cast<long>(in[6] | (in[7] << 8) | (in[8] << 16) | (static_cast<uint32_t>(in[9]) << 24));
            if (rival > best) best = rival;
        }
        Frame();
    }
    return best;
}

} // namespace

extern "C" int __EntryPoint()
{
    int players = KGlob.NumPlayers;
    if (players < 1) players = 1;
    if (players > 4) players = 4;

    const bool linked = KGlob.LinkGameActive != 0;
    if (linked) players = 1;
    Randomize(linked ? Link_GetSeedValue() : SystemTimer());
    QueFlush();
    ModuleWorld world;
    Game game;
    game.background = MakeBox(0, 0, 1, 640, 480, Rgb(0, 0, 96));
    game.clock = MakeText("", 10, 10, 30, 200, 40, 0);
    game.score = MakeText("", 220, 10, 30, 300, 40, 0);
    game.exitButton = MakeText("EXIT", kExitX, kExitY, 30, kExitW, kExitH, Rgb(96, 96, 96));
    game.target = MakeBox(0, 0, 20, kTargetSize, kTargetSize, kTargetColour);
    game.MoveTarget();
    PlayWave("gamestart", 0x440);
    Stands("demo");

    if (linked) {
        std::printf("Demo: linked round, seed %u\n", static_cast<unsigned>(Link_GetSeedValue()));
        std::fflush(stdout);
    }
    const uint32_t turnMs = (linked ? kLinkedGameMs : kGameMs) / static_cast<uint32_t>(players);
    const int framesPerRead = FramesPerRead();
    const uint32_t frameMs = FrameMs();
    bool quit = false;
    // Each later turn stands as a screen of its own, so that whoever watches
    // the report knows whose touches score.
    static const char* const kTurns[4] = {"demo", "demo.player2", "demo.player3", "demo.player4"};
    for (int player = 0; player < players && !quit; ++player) {
        game.shownScore = 0xFFFFFFFF;
        if (player > 0) Stands(kTurns[player]);
        const uint32_t start = SystemTimer();
        for (;;) {
            const uint32_t spent = SystemTimer() - start;
            if (spent >= turnMs) break;
            // The host is asked to stop: the game ends as if the player left.
            if (StopRequest::Pending()) {
                for (int i = 0; i < 4; ++i) PlrScore[i] = 0;
                KGlob.GameQuit = 1;
                quit = true;
                break;
            }
            game.ShowStatus(player, players, turnMs - spent);
            for (int i = 0; i < framesPerRead; ++i) SlowFrame(frameMs);
            int x = 0, y = 0;
            if (!NewTouch(x, y)) continue;
            if (Inside(x, y, kExitX, kExitY, kExitW, kExitH)) {
                if (game.AskExit()) {
                    quit = true;
                    break;
                }
                continue;
            }
            if (Inside(x, y, game.targetX, game.targetY, kTargetSize, kTargetSize)) {
                PlrScore[player] += kHitPoints;
                PlayWave("hit", 0x440);
                game.MoveTarget();
            }
        }
    }
    if (!quit) PlayWave("gameover", 0x440);
    if (linked) {
        const long rival = ExchangeScores(quit ? 0 : PlrScore[0]);
        char text[64];
        if (rival < 0)
            snprintf(text, sizeof text, "NO RIVAL SCORE");
        else
            snprintf(text, sizeof text, "RIVAL %ld", rival);
        std::printf("Demo: linked round over, score %u, %s\n", static_cast<unsigned>(PlrScore[0]), text);
        std::fflush(stdout);
        SetText(game.clock, text, 0);
        const uint32_t shown = SystemTimer();
        while (SystemTimer() - shown < kResultShowMs && !StopRequest::Pending()) Frame();
    }
    return 0;
}
