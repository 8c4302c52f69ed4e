// The screen registry: the front end's screens are found by type from the
// objects alone (their registrars must survive the object-library link), the
// roles reach the right screen, and a second registration of a type neither
// replaces the first nor leaks past ReleaseScreens.
#include <gtest/gtest.h>

#include "AdvertShowScreen.h"
#include "BaseScreen.h"
#include "GameMenuScreen.h"
#include "MainMenuScreen.h"
#include "MenuDefs.h"
#include "OfflineRoot.h"
#include "ScreenRegistry.h"
#include "TheftLockScreen.h"

namespace {

constexpr unsigned char kTestType = 250;

class CountedScreen : public BaseScreen {
public:
    static CountedScreen* GetInstance()
    {
        if (Instance == nullptr) Instance = new CountedScreen();
        return Instance;
    }
    static void DeleteInstance()
    {
        delete Instance;
        Instance = nullptr;
    }
    void ClearScreen() override { }
    void BuildScreen() override { }
    void ClearDialogs() override { }
    void LoadGraphics() override { }

    static CountedScreen* Instance;
    static int Alive;

private:
    CountedScreen() { ++Alive; }
    ~CountedScreen() override { --Alive; }
};

CountedScreen* CountedScreen::Instance = nullptr;
int CountedScreen::Alive = 0;

BaseScreen* OtherInstance()
{
    static CountedScreen* never = nullptr;
    return never;
}
void OtherRelease()
{
}

} // namespace

TEST(ScreenRegistry, TheMenusAreFoundByTypeAndPlayTheirRoles)
{
    // The menus make their empty pictures as they are created.
    testsupport::OfflineRoot root("korba-screens");
    EXPECT_EQ(ScreenOf(SCREENTYPE_MAIN_MENU), static_cast<BaseScreen*>(MainMenuScreen::GetInstance()));
    EXPECT_EQ(ScreenOf(SCREENTYPE_GAME_MENU), static_cast<BaseScreen*>(GameMenuScreen::GetInstance()));
    EXPECT_EQ(
        ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU), static_cast<HomeScreenRole*>(MainMenuScreen::GetInstance()));
    EXPECT_EQ(ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU), static_cast<GameListRole*>(GameMenuScreen::GetInstance()));
    EXPECT_EQ(ScreenAs<GameListRole>(SCREENTYPE_MAIN_MENU), nullptr);
    EXPECT_EQ(ScreenOf(kTestType), nullptr);
}

// The controller holds neither: it finds them by their registry types alone.
TEST(ScreenRegistry, TheLockAndTheAdvertShowAreFoundByTypeAndPlayTheirRoles)
{
    EXPECT_EQ(
        ScreenAs<TheftLockRole>(SCREENTYPE_THEFT_LOCK), static_cast<TheftLockRole*>(TheftLockScreen::GetInstance()));
    EXPECT_EQ(ScreenAs<AdvertShowRole>(SCREENTYPE_ADVERT_SHOW),
        static_cast<AdvertShowRole*>(AdvertShowScreen::GetInstance()));
    EXPECT_EQ(ScreenAs<TheftLockRole>(SCREENTYPE_ADVERT_SHOW), nullptr);
    EXPECT_EQ(ScreenAs<AdvertShowRole>(SCREENTYPE_MAIN_MENU), nullptr);
}

TEST(ScreenRegistry, ASecondRegistrationKeepsTheFirstAndReleaseDeletesWhatExists)
{
    ASSERT_TRUE(RegisterScreen(
        kTestType, []() -> BaseScreen* { return CountedScreen::GetInstance(); }, &CountedScreen::DeleteInstance));
    EXPECT_FALSE(RegisterScreen(kTestType, &OtherInstance, &OtherRelease));
    EXPECT_FALSE(RegisterScreen(kTestType + 1, nullptr, &OtherRelease));
    EXPECT_EQ(ScreenOf(kTestType + 1), nullptr);

    BaseScreen* screen = ScreenOf(kTestType);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, ScreenOf(kTestType));
    EXPECT_EQ(CountedScreen::Alive, 1);

    ReleaseScreens();
    EXPECT_EQ(CountedScreen::Alive, 0);
    EXPECT_EQ(CountedScreen::Instance, nullptr);
}
