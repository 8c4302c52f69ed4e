// Stand-ins for the game details panels (high-score panel, information
// pop-up, preview window) until they are built: each leaves the screen as a
// missing panel or a missing animation would, and never fakes content.
#include "GameMenuScreen.h"

#include "GameMenuButtons.h"
#include "Sprite.h"
#include "World.h"

namespace {
constexpr uint8_t PREVIEW_PLAYING = 2;
}

// Will build the game's high-score table at (x, y); for now no panel exists.
void GameMenuScreen::CreateHighScores(unsigned char, int, int)
{
}

// Will build the selected game's help text as a container of text lines.
void GameMenuScreen::LoadInfo(unsigned char)
{
}
Sprite* GameMenuScreen::LoadInfo()
{
    return nullptr;
}

// Will open the information pop-up with the game's help text.
void GameMenuScreen::InfoPopUp()
{
}

// Will open and play the game's preview animation; for now it behaves as a
// missing animation does: the preview stops and its button returns to normal.
void GameMenuScreen::StartPreview(bool loop)
{
    PreviewLoop = loop ? 1 : 0;
    StopPreview(true);
}

// Will also bring back the master picture and the high-score panel; for now
// the preview is marked stopped, its window hidden and its button normal.
void GameMenuScreen::StopPreview(bool)
{
    ScoreTime = WorldClock() + 5000;
    if (PreviewBtn) PreviewBtn->ResetState(true);
    PreviewFlags &= static_cast<uint8_t>(~PREVIEW_PLAYING);
    if (PreviewFrame) PreviewFrame->SetCord(SPRITE_HIDDEN_X, PreviewFrame->Y, PreviewFrame->Z, 0);
}

// Will copy the animation's current frame into the preview picture.
void GameMenuScreen::ShowOneFrame()
{
}

// Will decode the next frame and end the preview after the last one; no
// preview ever plays yet, so there is nothing to advance.
void GameMenuScreen::AdvancePreview()
{
    StopPreview(true);
}
