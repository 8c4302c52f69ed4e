// The rules that gate the main menu's category buttons, as tables of inputs
// and outputs.
#include <gtest/gtest.h>

#include "CoreGlobals.h"
#include "FrontEndLinks.h"
#include "MainMenu.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "kglob.h"

namespace {

// The tests set globals directly (the link pointer, an option, the edition check), and each test
// gets its own fixture object with a fresh guard.
class OperatorModel : public ::testing::Test {
protected:
    testsupport::CoreGlobalsGuard guard;
};

TEST_F(OperatorModel, MainMenuButtonsFollowTheRuleTable)
{
    s_MelvexIface = nullptr;
    int shown = 0;
    // Of the ten ids, 2207, 2208 and 2209 stay hidden here, which leaves 2201 to 2206 and 2210.
    for (int b = 2201; b <= 2210; ++b) shown += MainMenu::IsCategoryShown(b) ? 1 : 0;
    EXPECT_EQ(7, shown) << "option 20 off and no jukebox: six categories and the card reader";
    EXPECT_FALSE(MainMenu::IsCategoryShown(2207));
    NVRAMData.Options[OptTournament] = 255;
    EXPECT_TRUE(MainMenu::IsCategoryShown(2207));
    // The jukebox needs both the link and the edition.
    alignas(8) char fake[64];
    // Only a non-null pointer is wanted: the buffer holds no constructed object, so the rule must
    // not call through it.
    s_MelvexIface = reinterpret_cast<CMelvexNetInterface*>(fake);
    KGlob.EditionCheck = [] { return false; };
    EXPECT_FALSE(MainMenu::IsCategoryShown(2208));
    KGlob.EditionCheck = [] { return true; };
    EXPECT_TRUE(MainMenu::IsCategoryShown(2208));
    s_MelvexIface = nullptr;
    EXPECT_FALSE(MainMenu::IsCategoryShown(2208));
    EXPECT_FALSE(MainMenu::IsCategoryShown(2209)) << "never shown";
    EXPECT_EQ(0, MainMenu::CategoryOf(2209));
    EXPECT_EQ(109, MainMenu::CategoryOf(2210));
    // Categories are no fixed offset from the button: 2203 gives 104, yet 2204 gives 103.
    EXPECT_EQ(104, MainMenu::CategoryOf(2203));
    EXPECT_EQ(103, MainMenu::CategoryOf(2204));
}

} // namespace
