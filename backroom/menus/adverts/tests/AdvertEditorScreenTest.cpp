// The advert editor under Xvfb, opened from the quick menu's stand-alone
// start on a machine laid out by make-machine (no advert table yet): a text
// typed on the on-screen keyboard, coloured in the font panel, and EXIT.
// The table and the quick menu's two rendered screens are checked on disk,
// the rendered text's pixels against the element's place; then the front
// end's advert show, opened from the main menu's options, shows the screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AdvertTable.h"
#include "FrontEndScreens.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

using testsupport::Screenshot;

namespace {

using Place = testsupport::OperatorRun::Place;
const Place kExitEdge = {536, 448};
// The quick menu's fourth button opens the advert editor.
const Place kAdvertsButton = {220, 80 + 64 * 3 + 25};
// The editor: keys of the on-screen keyboard (panel at y 293), the preview
// at (159, 26), the main buttons' right column at x 485.
Place CharacterKey(int row, int index)
{
    static const int kFirstX[] = {20, 34, 12, 142};
    return {kFirstX[row] + 44 * index + 20, 293 + 10 + 44 * row + 20};
}
const Place kKeyH = CharacterKey(2, 7), kKeyI = CharacterKey(1, 8);
// The H key's face below its caption.
const Place kKeyEdge = {kKeyH.x - 16, kKeyH.y + 14};
const Place kFonts = {485 + 30, 23 + 40};
const Place kRedSwatch = {330 + 18, 293 + 85 + 14};
const Place kEditorExit = {485 + 30, 203 + 40};
// The advertisement button of the main menu's options pop-up (quick menu
// allowed).
const Place kAdvertisement = {148 + 20, 315 + 10};

class AdvertEditorScreen : public testsupport::OperatorRun {
protected:
    AdvertEditorScreen() : OperatorRun("korba-advedit") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string vbb = root_ + "/usr/local/share/orvel/menugraphics/vbb/";
        key_ = testsupport::PicturePixel565(vbb + "keybutt1.pcx", 4, 34);
        backa_ = testsupport::PicturePixel565(vbb + "backs/backa.pcx", 600, 20);
        ASSERT_NE(0, key_);
        LoadFrontEndArt();
    }
    bool WaitFor(const testsupport::PicturePoints& e, int timeoutMs)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return e.Shown(s); }, timeoutMs);
    }

    uint16_t key_ = 0, backa_ = 0;
};

TEST_F(AdvertEditorScreen, TypedAdvertIsStoredRenderedAndShownByTheAdvertShow)
{
    // A machine that never had an advert table (make-machine lays out a
    // sample one).
    const std::string table = root_ + "/var/orvel/ads/vbb/vbb.dat";
    std::remove(table.c_str());
    char path[512];
    for (int n = 0; n < 6; ++n) {
        std::snprintf(path, sizeof path, "%s/var/orvel/ads/vbb/vbbscrn%02d.img", root_.c_str(), n);
        std::remove(path);
    }
    size_t mark = report_.Mark();
    Start(QUICKOP_STANDALONE);
    ASSERT_TRUE(WaitScreen("quickop.main", mark, 60000)) << Said();
    ASSERT_TRUE(WaitShown(kAdvertsButton, categoryButton_)) << "the quick menu stands but its adverts are not drawn";
    ASSERT_TRUE(TouchTo(kAdvertsButton, "adverteditor.keyboard", "control 2204")) << "no editor\n" << Said();
    ASSERT_TRUE(WaitShown(kKeyEdge, key_)) << "the keyboard stands but is not drawn\n" << Said();

    // The cursor to preview (40, 50), then H and I, then red: each touch
    // taken by the control it is meant for before the next.
    ASSERT_TRUE(Touch({159 + 40, 26 + 50}, 400, "VBBScreen")) << Said();
    ASSERT_TRUE(Touch(kKeyH, 400, "KeyBoardKey")) << Said();
    ASSERT_TRUE(Touch(kKeyI, 400, "KeyBoardKey")) << Said();
    ASSERT_TRUE(TouchTo(kFonts, "adverteditor.fonts", "FontsButton")) << Said();
    ASSERT_TRUE(WaitShown(kKeyEdge, key_, false)) << "the font panel stands but the keyboard is still drawn";
    ASSERT_TRUE(Touch(kRedSwatch, 400, "FontColorButton")) << Said();
    mark = report_.Mark();
    ASSERT_TRUE(TouchTo(kEditorExit, "quickop.main", "ExitButton")) << "the quick menu did not come back\n" << Said();
    const size_t saved = report_.IndexOf("save adverts", mark);
    ASSERT_NE(std::string::npos, saved) << "the table was not written before the quick menu stood\n" << Said();
    ASSERT_TRUE(testsupport::Exists(table));
    ASSERT_TRUE(WaitShown(kExitEdge, frameButton_)) << "the quick menu stands but is not drawn";

    const std::string bytes = testsupport::ReadText(table);
    ASSERT_EQ(bytes.size(), kAdvertTableSize);
    AdvertScreenRecord r;
    DecodeAdvertScreen(
        reinterpret_cast<const uint8_t*>(bytes.data()) + 4 * sizeof(AdvertScreenData), sizeof(AdvertScreenData), &r);
    ASSERT_EQ(r.ElementCount, 1);
    EXPECT_EQ(r.DisplaySeconds, 5u);
    EXPECT_STREQ(r.Background, "backa");
    EXPECT_STREQ(r.Elements[0].Name, "HI");
    EXPECT_STREQ(r.Elements[0].FontName, "Bureau");
    EXPECT_EQ(r.Elements[0].Type, 1);
    EXPECT_EQ(r.Elements[0].X, 80);
    EXPECT_EQ(r.Elements[0].Y, 100);
    EXPECT_EQ(r.Elements[0].Red, 0);
    EXPECT_EQ(r.Elements[0].Green, -255);
    EXPECT_EQ(r.Elements[0].Blue, -255);
    EXPECT_EQ(r.Elements[0].Depth, 102);

    struct stat st;
    for (int n = 0; n < 6; ++n) {
        std::snprintf(path, sizeof path, "%s/var/orvel/ads/vbb/vbbscrn%02d.img", root_.c_str(), n);
        EXPECT_EQ(stat(path, &st) == 0, n >= 4) << path;
    }
    std::snprintf(path, sizeof path, "%s/var/orvel/ads/vbb/vbbscrn04.img", root_.c_str());
    const std::string img = testsupport::ReadText(path);
    ASSERT_EQ(img.size(), kAdvertScreenFileSize);
    ASSERT_TRUE(AdvertImageFits(reinterpret_cast<const uint8_t*>(img.data()), img.size()));
    auto pixel = [&](int x, int y) {
        const size_t at = 8 + 2 * (size_t(y) * 640 + x);
        return uint16_t(uint8_t(img[at]) | uint8_t(img[at + 1]) << 8);
    };
    EXPECT_TRUE(testsupport::Near565(pixel(600, 20), backa_)) << "the background at full size";
    // Red ink inside the text's box, from (80, 100), and none outside it.
    int redInside = 0, redOutside = 0;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 640; x += 2) {
            const uint16_t p = pixel(x, y);
            const bool red = (p >> 11) > 24 && ((p >> 5) & 63) < 16 && (p & 31) < 8;
            if (!red) continue;
            (x >= 80 && x < 80 + 620 && y >= 100 && y < 100 + 200 ? redInside : redOutside)++;
        }
    EXPECT_GT(redInside, 20);
    EXPECT_EQ(redOutside, 0);

    ExitOperatorMenus();
    if (HasFatalFailure()) return;
    program_.reset();

    // The front end counts the new screen and shows it first.
    testsupport::PicturePoints shown;
    // Clear of the show's EXIT and NEXT buttons at the top right.
    shown.screen = {{300, 20}, {20, 460}, {320, 400}};
    for (const auto& p : shown.screen) shown.values.push_back(pixel(p.first, p.second));
    for (int y = 100; y < 300 && shown.screen.size() < 5; y += 2)
        for (int x = 80; x < 640 && shown.screen.size() < 5; x += 2) {
            const uint16_t p = pixel(x, y);
            if ((p >> 11) > 24 && ((p >> 5) & 63) < 16 && (p & 31) < 8) {
                shown.screen.push_back({x, y});
                shown.values.push_back(p);
                x += 40;
            }
        }
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    // The options pop-up stands before its advertisement button is touched.
    OpenOptions();
    if (HasFatalFailure()) return;
    mark = report_.Mark();
    bool advert = false;
    for (int attempt = 0; attempt < 4 && !advert; ++attempt) advert = Touch(kAdvertisement, 400, "AdvertButton");
    ASSERT_TRUE(advert) << "the advertisement button took no touch\n" << Said();
    // The new screen is the fifth of the table, and the first shown.
    const std::string first = report_.WaitFor("screen advertshow.", 15000, mark);
    ASSERT_FALSE(first.empty()) << "no advert shown\n" << Said();
    EXPECT_EQ("screen advertshow.screen5 stands", first) << Said();
    const bool seen = WaitFor(shown, 15000);
    EXPECT_TRUE(seen) << "the advert show did not show the new screen\n" << shown.Differences(shot_) << Said();
}

} // namespace
