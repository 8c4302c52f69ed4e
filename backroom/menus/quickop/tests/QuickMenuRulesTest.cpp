// The options that offer the quick menu's buttons.
#include <gtest/gtest.h>

#include "CoreGlobals.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "QuickopMenu.h"

namespace {

class OperatorModel : public ::testing::Test {
protected:
    testsupport::CoreGlobalsGuard guard;
};

TEST_F(OperatorModel, QuickMenuButtonsFollowTheirOptions)
{
    uint8_t* o = NVRAMData.Options;
    o[OptQuickopHiScores] = 255;
    o[OptQuickopVolume] = 255;
    o[OptQuickopUpdate] = 255;
    // Calibration and adverts were not switched on. Update is still refused although its own
    // option is on, because OptTournament is off.
    const bool expected[] = {true, false, true, false, false};
    for (int b = 2201; b <= 2205; ++b) EXPECT_EQ(expected[b - 2201], QKM_Main::IsButtonOffered(b)) << b;
    o[OptTournament] = 255;
    EXPECT_TRUE(QKM_Main::IsButtonOffered(2205)) << "update needs options 50 and 20";
    // Now tournaments are on and the update option is off, which shows that neither is enough
    // alone.
    o[OptQuickopUpdate] = 0;
    EXPECT_FALSE(QKM_Main::IsButtonOffered(2205));
}

} // namespace
