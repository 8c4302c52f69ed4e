// Leaving the tournament screens: the dialog-closing and back buttons on the
// login screen or after a tournament game restart the login time-out and
// make the tournament menu forget the event it showed; anywhere else, and on
// a machine without tournaments, they touch neither.
#include <gtest/gtest.h>

#include "BaseScreen.h"
#include "MenuButton.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "NTRunning.h"
#include "RalvoButtons.h"
#include "RalvoLoginScreen.h"
#include "RalvoMenuScreen.h"
#include "ScreenRegistry.h"

#include <ctime>
#include <memory>

namespace {

class Env : public ::testing::Environment {
public:
    void SetUp() override { offline.reset(new testsupport::OfflineRoot("korba-ralvo-leave")); }
    void TearDown() override
    {
        RalvoMenuScreen::DeleteInstance();
        MenuClass::DeleteInstance();
        offline.reset();
    }
    std::unique_ptr<testsupport::OfflineRoot> offline;
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

class LeavingTournamentScreens : public MenuWorld {
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        login_ = dynamic_cast<RalvoLoginScreen*>(ScreenOf(SCREENTYPE_TOURN_LOGIN));
        ASSERT_NE(login_, nullptr);
        NVRAMData.Options[OptTournament] = 1;
    }
    void TearDown() override
    {
        RalvoMenuScreen::GetInstance()->SetCurrentEvent(nullptr);
        MenuClass::GetInstance()->SetScreenType(SCREENTYPE_MAIN_MENU);
        MenuWorld::TearDown();
    }
    // Starts from a shown event and a login time long past.
    void Arrange(unsigned char screenType)
    {
        RalvoMenuScreen::GetInstance()->SetCurrentEvent(&NT_Info[1]);
        login_->SetLoginTime(1);
        MenuClass::GetInstance()->SetScreenType(screenType);
    }
    bool EventKept() const { return RalvoMenuScreen::GetInstance()->CurrentEvent() == &NT_Info[1]; }
    bool LoginTimeRestarted() const { return login_->GetLoginTime() >= NT_Now() - 5; }

    RalvoLoginScreen* login_ = nullptr;
};

// A close on the login or after a tournament game restarts the login's
// time-out; only a close of every pop-up forgets the event as well: a close
// of one pop-up over another (the help over the game pop-up) leaves the
// pop-up beneath standing, and its level buttons show that event.
TEST_F(LeavingTournamentScreens, ClosingADialogResetsOnlyOnTheLoginOrAfterATournamentGame)
{
    enum Close { kClearAll, kDelete, kPark };
    struct Case {
        unsigned char screenType;
        bool tournaments;
        Close close;
        bool renewed;   // the login's time-out restarted
        bool forgotten; // the menu's event cleared
    };
    const Case cases[] = {
        {SCREENTYPE_TOURN_LOGIN, true, kClearAll, true, true},
        {SCREENTYPE_MODULE, true, kClearAll, true, true},
        {SCREENTYPE_TOURN_LOGIN, true, kDelete, true, false},
        {SCREENTYPE_MODULE, true, kDelete, true, false},
        {SCREENTYPE_TOURN_LOGIN, true, kPark, true, false},
        {SCREENTYPE_MODULE, true, kPark, true, false},
        {SCREENTYPE_TOURN_MENU, true, kClearAll, false, false},
        {SCREENTYPE_TOURN_MENU, true, kPark, false, false},
        {SCREENTYPE_MAIN_MENU, true, kClearAll, false, false},
        {SCREENTYPE_MODULE, false, kClearAll, false, false},
        {SCREENTYPE_MODULE, false, kPark, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen type " << int(c.screenType) << ", tournaments " << c.tournaments
                                        << ", close " << int(c.close));
        NVRAMData.Options[OptTournament] = c.tournaments ? 1 : 0;
        Arrange(c.screenType);
        ButtonGroup* dialog = nullptr;
        CloseDialogButton close(&dialog, c.close == kDelete, c.close == kClearAll, nullptr, 50, 50, nullptr);
        EXPECT_EQ(close.SpriteClick(), 1);
        EXPECT_EQ(EventKept(), !c.forgotten);
        EXPECT_EQ(LoginTimeRestarted(), c.renewed);
    }
}

// The login screen's own back button restarts the time-out but keeps the
// event: the player goes back to the menu that shows it.
TEST_F(LeavingTournamentScreens, BackFromTheLoginKeepsTheEvent)
{
    Arrange(SCREENTYPE_TOURN_LOGIN);
    BackToRalvoMenuButton back(40, 40, nullptr, nullptr);
    EXPECT_EQ(back.SpriteClick(), 1);
    EXPECT_TRUE(EventKept());
    EXPECT_TRUE(LoginTimeRestarted());
    EXPECT_EQ(MenuClass::GetInstance()->GetScreenType(), SCREENTYPE_TOURN_MENU);
}

} // namespace
