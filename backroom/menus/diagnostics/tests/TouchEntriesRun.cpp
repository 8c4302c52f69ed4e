// The touch-screen calibration and touch test as the operator reaches them
// inside the running front end under Xvfb: from the diagnostics menu of the
// setup the cabinet's setup input opens, and from the quick menu the
// player screen's code entry opens. The calibration is answered beside its
// targets, so the stored correction shows that this run measured it; each
// routine gives the operator screen back as it found it.
#include <gtest/gtest.h>

#include <string>

#include "FrontEndScreens.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "WaitFor.h"

using testsupport::Screenshot;

namespace {

using Place = testsupport::OperatorRun::Place;
// The setup's main menu: the diagnostics category.
const Place kDiagnosticsButton = {466, 316}, kDiagnosticsEdge = {376, 317};
// The diagnostics menu's first screen: a button at (60 + 240 col, y) is
// touched in its middle and recognised 10 pixels in from its left edge.
Place ScreenButton(int col, int y)
{
    return {160 + 240 * col, y + 25};
}
Place ScreenEdge(int col, int y)
{
    return {70 + 240 * col, y + 25};
}
const Place kCalibrate = ScreenButton(0, 154), kTouchTest = ScreenButton(1, 154);
// The quick menu's calibration button keeps its place (the second row).
const Place kQuickCalibrate = {310, 169}, kQuickCalibrateEdge = {220, 169};
// Where the calibration is touched beside its targets: the stored
// correction is then 1, 12, 1, 8, and the driver takes that much off every
// later touch.
const int kDx = 12, kDy = 8;
// A place no control or text of the operator screens covers, for the
// pointer while the screen is compared: Allegro draws its pointer where the
// pointer is, before any correction, so both pictures have it here.
const Place kRest = {30, 400};

// The screens compared: all but the frame's clock, which may turn over.
bool SameScreen(const Screenshot& a, const Screenshot& b, std::string* where = nullptr)
{
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (y < 45 && x > 500) continue;
            if (a.Pixel565(x, y) != b.Pixel565(x, y)) {
                if (where) *where = std::to_string(x) + "," + std::to_string(y);
                return false;
            }
        }
    return true;
}

class TouchEntriesRun : public testsupport::OperatorRun {
protected:
    TouchEntriesRun() : OperatorRun("korba-touchentries") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        LoadFrontEndArt();
        if (HasFatalFailure()) return;
        const std::string art = root_ + "/usr/local/share/orvel/backroom/";
        button_ = testsupport::PicturePixel565(art + "catbutton.pcx", 10, 25);
        crossCentre_ = testsupport::PicturePixel565(art + "mcalib/xhair.pcx", 40, 40);
        ASSERT_NE(0, button_);
    }
    Place Beside(Place p) const { return {p.x + kDx, p.y + kDy}; }

    // The screen as it stands with the pointer at rest, once it is still.
    bool Settled(Screenshot& out, Place rest)
    {
        testsupport::MovePointer(*x_, rest.x, rest.y);
        Screenshot previous;
        bool first = true;
        return testsupport::WaitForScreen(
            *x_, out,
            [&](const Screenshot& s) {
                const bool still = !first && SameScreen(previous, s);
                previous = s;
                first = false;
                return still;
            },
            20000);
    }
    // The screen given back as `before` showed it (the pointer at the same
    // rest).
    bool GivenBack(const Screenshot& before, Place rest, std::string& where)
    {
        testsupport::MovePointer(*x_, rest.x, rest.y);
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return SameScreen(before, s, &where); }, 20000);
    }
    std::string TouchFile() const { return testsupport::ReadText(root_ + "/var/config/touch.dat"); }

    uint16_t button_ = 0, crossCentre_ = 0;
};

// The touch on the calibration's exit corner lies within reach of the
// diagnostics frame's MENU button: the diagnostics must come back all the
// same.
TEST_F(TouchEntriesRun, DiagnosticsCalibrateAndTestTheTouchScreenInsideTheFrontEnd)
{
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    ASSERT_EQ("1\n0\n1\n0\n", TouchFile()) << "the first calibration";

    ASSERT_TRUE(Cab("setup 1"));
    ASSERT_TRUE(WaitShown(kDiagnosticsEdge, button_, true, 60000)) << "no operator setup\n" << Said();
    ASSERT_TRUE(Cab("setup 0"));
    ASSERT_TRUE(TouchUntil(kDiagnosticsButton, ScreenEdge(0, 90), button_)) << Said();
    Screenshot menu;
    ASSERT_TRUE(Settled(menu, kRest));

    ASSERT_TRUE(Touch(kCalibrate));
    ASSERT_TRUE(WaitForBackdrop(calibration_)) << "no calibration\n" << Said();
    ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log", kDx, kDy)) << Said();
    ASSERT_TRUE(WaitShown(ScreenEdge(0, 90), button_)) << "the diagnostics did not come back\n" << Said();
    EXPECT_TRUE(testsupport::WaitFor([&] { return TouchFile() == "1\n12\n1\n8\n"; }, 10000))
        << "stored: " << TouchFile();
    std::string where;
    EXPECT_TRUE(GivenBack(menu, kRest, where)) << "the calibration left a mark at " << where;

    // The touch test: the cross-hair follows the pointer until the exit is
    // touched; touches now go through the new correction.
    ASSERT_TRUE(Touch(Beside(kTouchTest)));
    ASSERT_TRUE(WaitForBackdrop(calibration_)) << "no touch test\n" << Said();
    const Place follow = {300, 300};
    testsupport::MovePointer(*x_, follow.x, follow.y);
    EXPECT_TRUE(WaitShown(follow, crossCentre_)) << "the cross-hair does not follow";
    ASSERT_TRUE(testsupport::Press(*x_, 600 + kDx, 30 + kDy, 400));
    ASSERT_TRUE(WaitShown(ScreenEdge(0, 90), button_)) << "the touch test did not end\n" << Said();
    EXPECT_TRUE(GivenBack(menu, kRest, where)) << "the touch test left a mark at " << where;
    EXPECT_EQ("1\n12\n1\n8\n", TouchFile()) << "the touch test changed the calibration";

    ASSERT_TRUE(TouchUntil(Beside(kExitButton), kYesEdge, yes_)) << "no exit question\n" << Said();
    ASSERT_TRUE(TouchUntil(Beside(kYesButton), kYesEdge, yes_, false));
    EXPECT_TRUE(WaitForBackdrop(mainMenu_)) << "the player menus did not come back\n" << Said();
}

TEST_F(TouchEntriesRun, TheQuickMenuCalibratesTheTouchScreenInsideTheFrontEnd)
{
    // A first start lays the settings down; the quick menu is then offered
    // with its calibration alone.
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    program_.reset();
    for (int option : {OptQuickopHiScores, OptQuickopVBB, OptQuickopVolume, OptQuickopUpdate})
        ASSERT_TRUE(SetOption(option, 0));
    ASSERT_TRUE(SetOption(OptEnableQuickops, 255));
    ASSERT_TRUE(SetOption(OptQuickopCalibration, 255));
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));

    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitForBackdrop(mainMenu_, 60000)) << "no main menu\n" << Said();
    OpenQuickMenu(std::to_string(image.QuickopPIN));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(kQuickCalibrateEdge, button_)) << "no calibration in the quick menu";
    Screenshot menu;
    ASSERT_TRUE(Settled(menu, kRest));

    ASSERT_TRUE(TouchUntil(kQuickCalibrate, kQuickCalibrateEdge, button_, false));
    ASSERT_TRUE(WaitForBackdrop(calibration_)) << "no calibration\n" << Said();
    ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log", kDx, kDy)) << Said();
    ASSERT_TRUE(WaitShown(kQuickCalibrateEdge, button_)) << "the quick menu did not come back\n" << Said();
    EXPECT_TRUE(testsupport::WaitFor([&] { return TouchFile() == "1\n12\n1\n8\n"; }, 10000))
        << "stored: " << TouchFile();
    std::string where;
    EXPECT_TRUE(GivenBack(menu, kRest, where)) << "the calibration left a mark at " << where;

    ASSERT_TRUE(TouchUntil(Beside(kExitButton), kYesEdge, yes_)) << "no exit question\n" << Said();
    ASSERT_TRUE(TouchUntil(Beside(kYesButton), kYesEdge, yes_, false));
    EXPECT_TRUE(WaitForBackdrop(mainMenu_)) << "the player menus did not come back\n" << Said();
}

} // namespace
