// The screen registry: the front end's screens are found by type from the
// objects alone (their registrars must survive the object-library link), the
// roles reach the right screen, and a second registration of a type neither
// replaces the first nor leaks past ReleaseScreens.
#include <gtest/gtest.h>

#include <string>

#include "AdvertShowScreen.h"
#include "BaseScreen.h"
#include "GameMenuScreen.h"
#include "MainMenuScreen.h"
#include "MenuDefs.h"
#include "OfflineRoot.h"
#include "ScreenRegistry.h"
#include "ScreenTable.h"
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

// A new screen given a number that looks free must not take another
// screen's place: two rows of the table under one key fail its check (the
// build's static_assert), and a registrar outside its row's area is refused.
TEST(ScreenRegistry, TwoScreensUnderOneTypeFailTheTableCheck)
{
    constexpr ScreenKind kClash[] = {
        {SCREENTYPE_THEFT_LOCK, 0, "screens/lock", "theftlock", true},
        {SCREENTYPE_THEFT_LOCK, 0, "screens/newscreen", "newscreen", false},
    };
    constexpr ScreenKind kSameName[] = {
        {SCREENTYPE_MAIN_MENU, 0, "screens/mainmenu", "mainmenu", true},
        {SCREENTYPE_MAIN_MENU, 1, "screens/mainmenu", "mainmenu", true},
    };
    static_assert(!ScreenKindsDistinct(kClash), "a clash must fail the check");
    static_assert(!ScreenKindsDistinct(kSameName), "one report name twice must fail the check");
    static_assert(ScreenKindsDistinct(kScreenKinds), "the front end's own table is clean");
    // Every row has its screen in the build.
    testsupport::OfflineRoot root("korba-screen-table");
    for (const ScreenKind& k : kScreenKinds) EXPECT_NE(ScreenOf(k.Type, k.Part), nullptr) << k.Name;
}

TEST(ScreenRegistry, ARegistrarOutsideItsRowsAreaOrRowIsRefused)
{
    std::string why;
    EXPECT_TRUE(ScreenClaimAllowed(SCREENTYPE_THEFT_LOCK, 0, "/src/frontend/screens/lock/TheftLockScreen.cpp", &why));
    EXPECT_FALSE(ScreenClaimAllowed(SCREENTYPE_THEFT_LOCK, 0, "/src/frontend/screens/newscreen/NewScreen.cpp", &why));
    EXPECT_NE(why.find("theftlock"), std::string::npos) << why;
    EXPECT_FALSE(ScreenClaimAllowed(kTestType, 0, "/src/frontend/screens/newscreen/NewScreen.cpp", &why));
    EXPECT_NE(why.find("ScreenTable.h"), std::string::npos) << why;
}

// A second registrar of a taken key stops the program at its start, loudly.
TEST(ScreenRegistryDeathTest, ASecondRegistrarOfOneTypeStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ClaimScreenType(
                     SCREENTYPE_THEFT_LOCK, 0, "/src/frontend/screens/lock/Another.cpp", &OtherInstance, &OtherRelease),
        "registrar is refused: screen type 9 part 0 is taken");
    EXPECT_DEATH(ClaimScreenType(SCREENTYPE_THEFT_LOCK, 0, "/src/frontend/screens/newscreen/NewScreen.cpp",
                     &OtherInstance, &OtherRelease),
        "belongs to theftlock");
}
