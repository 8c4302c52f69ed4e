// The rankings list across the tournament menu's screen change, painted into
// memory: the network menu's rankings door opens the list before the menu
// is built, and on a slow host its delayed placement comes before the
// world's clear. The list must still be drawn where it takes touches.
// Built with RalvoLeaveTest.cpp, whose environment gives the offline machine.
#include <gtest/gtest.h>
#include <allegro.h>

#include "Bitmap.h"
#include "MenuButton.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "RalvoMenuScreen.h"
#include "ScreenRegistry.h"

namespace {

class RankingsListOverTheScreenChange : public MenuWorld {
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        PaintIntoMemory();
        NVRAMData.Options[OptTournament] = 1;
        menu_ = RalvoMenuScreen::GetInstance();
        // A plain window in place of the list's picture, parked as the
        // menu's graphics park it.
        auto* picture = new Bitmap(200, 100, 0, &KGlob.Video, 16);
        ASSERT_NE(picture->AllegBmp, nullptr);
        clear_to_color(picture->AllegBmp, 0x07E0);
        menu_->RankListWin = new ButtonGroup(SPRITE_HIDDEN_X, 120, 1000, 200, 100, 8, 2, 22, 65);
        window_ = new Sprite(picture, SF_OWNBMP);
        menu_->RankListWin->AddClickBackground(window_, 0, 0, 9);
        MenuClass::GetInstance()->SetScreenType(SCREENTYPE_NET_MENU);
    }
    void TearDown() override
    {
        // What the build made goes with the world's screen list.
        menu_->ClearScreen();
        menu_->EventList = nullptr;
        menu_->RankListWin = nullptr;
        menu_->RankListPage = nullptr;
        MenuClass::GetInstance()->SetScreenType(SCREENTYPE_MAIN_MENU);
        MenuWorld::TearDown();
    }
    // Drawn: the window's picture holds an entry of the compositor.
    bool Drawn() const { return window_->CompEntry != 0; }

    RalvoMenuScreen* menu_ = nullptr;
    Sprite* window_ = nullptr;
};

TEST_F(RankingsListOverTheScreenChange, AListPlacedBeforeTheWorldsClearIsDrawnOnceTheMenuIsBuilt)
{
    // The list comes up on the network menu's last frames, then the screen
    // change clears the world and builds the tournament menu.
    menu_->RankingsPopUp(0);
    world->ShowAll();
    ASSERT_TRUE(Drawn()) << "the list was not drawn before the change";
    world->ClearScreen();
    menu_->BuildScreen();
    world->ShowAll();
    EXPECT_EQ(menu_->RankListWin->X, 1);
    EXPECT_TRUE(Drawn()) << "the list takes touches but is not drawn";
}

} // namespace
