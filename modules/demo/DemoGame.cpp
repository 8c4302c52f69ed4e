// The sample game: players take turns touching targets against a countdown.
// A hit scores for the player whose turn it is; the top-right corner offers
// the exit confirmation, whose YES ends the game with GameQuit set (the core
// has already zeroed the scores then). Whatever is in PlrScore when this
// returns is what the high-score pass sees.
#include <cstdio>

#include "ModuleScreen.h"
#include "Sprite.h"
#include "SystemClass.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

using namespace modscreen;

constexpr uint32_t kGameMs = 20000; // the whole game, shared by the players' turns
constexpr int kTargetSize = 64;
constexpr int kHitPoints = 10;
constexpr int kExitX = 560, kExitY = 0, kExitW = 80, kExitH = 60;
// Where the confirmation dialog opens; it sits on the middle of the screen.
constexpr int kDialogX = 160, kDialogY = 120;
// Targets stay clear of the top strip (time, score, exit corner).
constexpr int kFieldTop = 70;

const uint16_t kTargetColour = Rgb(255, 0, 0);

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

} // namespace

extern "C" int __EntryPoint()
{
    int players = KGlob.NumPlayers;
    if (players < 1) players = 1;
    if (players > 4) players = 4;

    Randomize(SystemTimer());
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

    const uint32_t turnMs = kGameMs / static_cast<uint32_t>(players);
    bool quit = false;
    for (int player = 0; player < players && !quit; ++player) {
        game.shownScore = 0xFFFFFFFF;
        const uint32_t start = SystemTimer();
        for (;;) {
            const uint32_t spent = SystemTimer() - start;
            if (spent >= turnMs) break;
            game.ShowStatus(player, players, turnMs - spent);
            Frame();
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
    return 0;
}
