// The game pop-up's window as LoadGraphics builds it: the five best scores
// stand on the top-five picture and must be drawn in front of it. The
// compositor draws the deeper in front; at equal depth which one wins is
// not the screen's to choose. Built with RalvoLeaveTest.cpp, whose
// environment gives the offline machine.
#include <gtest/gtest.h>

#include "MenuButton.h"
#include "MenuClass.h"
#include "MenuWorld.h"
#include "RalvoMenuScreen.h"

class GameWindowDepths : public MenuWorld {
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        menu_ = RalvoMenuScreen::GetInstance();
        testing::internal::CaptureStderr();
        menu_->LoadGameWindow();
        testing::internal::GetCapturedStderr();
        ASSERT_NE(menu_->GameWin, nullptr);
    }
    void TearDown() override
    {
        // What the window made goes with the world's screen list.
        menu_->GameWin = nullptr;
        menu_->TournPicture = nullptr;
        menu_->TopFiveTitle = menu_->ScoresTitle = menu_->TournScoreTitle = menu_->AverageText = nullptr;
        for (Sprite*& s : menu_->BestScores) s = nullptr;
        menu_->LevelMarker = nullptr;
        menu_->GameRankingsTitle = nullptr;
        menu_->FirstLevelButton = nullptr;
        MenuWorld::TearDown();
    }
    Sprite* TopFive() const { return menu_->TopFiveTitle; }
    Sprite* Score(int k) const { return menu_->BestScores[k]; }

    RalvoMenuScreen* menu_ = nullptr;
};

TEST_F(GameWindowDepths, TheBestScoresStandInFrontOfTheTopFivePicture)
{
    ASSERT_NE(TopFive(), nullptr);
    // Placed where the pop-up opens, so that every depth is the screen's.
    menu_->GameWin->SetCord(0, 112, 1000, 0);
    for (int k = 0; k < 5; ++k) {
        ASSERT_NE(Score(k), nullptr) << k;
        // The score's box lies on the picture (243, 118, 150 x 125).
        EXPECT_GE(Score(k)->Y + 12, TopFive()->Y) << k;
        EXPECT_GT(Score(k)->Z, TopFive()->Z) << "best score " << k << " is not in front of the top-five picture";
    }
}
