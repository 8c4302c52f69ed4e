// The quick operator menu inside the real front end under Xvfb, opened with
// the factory quick-menu code from the player screen's options: every one
// of its entries, switched on, opens its screen (its title, picture or the
// front end's calibration) and comes back to the quick menu; the update
// reaches the stand-in service on this test's own loopback address.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "CategoryRun.h"
#include "DialInfo.h"

namespace {

using namespace category_run;

// The quick menu: buttons 2201-2205 in a column from (210, 80), 64 apart.
Place QuickButton(int k)
{
    return {220, 80 + 64 * k + 25};
}
// The titles the quick menu writes over its borrowed screens.
const Box kHiScoresTitle = {120, 44, 520, 74}, kVolumeTitle = {100, 44, 540, 74};
// The advert editor: a key of its keyboard, and its exit.
const Place kEditorKey = {12 + 44 * 7 + 20 - 16, 293 + 10 + 44 * 2 + 20 + 14}, kEditorExit = {485 + 30, 203 + 40};
// The calibration's two targets and the exit corner of its test screen.
const Place kTargets[3] = {{80, 420}, {560, 60}, {600, 30}};

class QuickMenuRun : public CategoryRun {
protected:
    QuickMenuRun() : CategoryRun("korba-quickmenu") { }
    void SetUp() override
    {
        CategoryRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string menus = root_ + "/usr/local/share/orvel/menugraphics/";
        progress_ = testsupport::PicturePixel565(menus + "ralvo/update/ntbigback.pcx", 20, 20);
        editorKey_ = testsupport::PicturePixel565(menus + "vbb/keybutt1.pcx", 4, 34);
        ASSERT_NE(0, star_);
        ASSERT_NE(0, progress_);
    }

    // The service's address in the dial-in record, so the update calls this
    // test's stand-in.
    void WriteServerAddress(const std::string& host)
    {
        _DIALINFO d;
        std::memset(&d, 0, sizeof d);
        std::snprintf(d.ServerAddress, sizeof d.ServerAddress, "%s", host.c_str());
        d.UpdateHours[3] = 1;
        d.Scrambled = 1;
        DoDialInfoEncryption(&d, DIALINFO_LIVE_SEED);
        std::ofstream(root_ + "/var/orvel/rallyvanta/dialinfo.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(&d), sizeof d);
    }

    // All five entries of the quick menu's first screen stand on it.
    bool WaitQuickMenu(int timeoutMs)
    {
        return testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                for (int k = 0; k < 5; ++k)
                    if (!Shows(s, QuickButton(k), button_)) return false;
                return true;
            },
            timeoutMs);
    }

    uint16_t progress_ = 0, editorKey_ = 0;
};

TEST_F(QuickMenuRun, EveryEntryOpensItsScreenAndComesBack)
{
    FirstVisit(QUICKOP_STANDALONE);
    if (HasFatalFailure()) return;
    for (int option : {OptEnableQuickops, OptQuickopHiScores, OptQuickopCalibration, OptQuickopVolume, OptQuickopVBB,
             OptQuickopUpdate, OptTournament})
        ASSERT_TRUE(SetOption(option, 255));
    const std::string host = OwnAddress();
    WriteServerAddress(host);
    ScriptedService service(17751, host.c_str());
    ASSERT_TRUE(service.Listening()) << host;
    bool called = false;
    std::thread call;
    struct Joiner {
        std::thread& t;
        ~Joiner()
        {
            if (t.joinable()) t.join();
        }
    } joiner{call};

    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    // The factory code.
    OpenQuickMenu("2651");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitQuickMenu(30000)) << "an entry is hidden";

    const auto back = [&] {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!Touch(kBack)) return false;
            if (WaitQuickMenu(8000)) return true;
        }
        return false;
    };
    struct Entry {
        const char* name;
        std::function<bool()> shown;
        std::function<bool()> leave;
    };
    const Entry entries[] = {
        {"high scores", [&] { return WaitText(kHiScoresTitle); }, back},
        {"calibration", [&] { return WaitForBackdrop(calibration_, 30000); },
            [&] {
                // Each target is touched until the quick menu is back.
                for (int attempt = 0; attempt < 5; ++attempt) {
                    for (const Place& t : kTargets) testsupport::Press(*x_, t.x, t.y, 1000);
                    if (WaitQuickMenu(8000)) return true;
                }
                return false;
            }},
        {"volume", [&] { return WaitText(kVolumeTitle); }, back},
        {"advert editor",
            [&] {
                return WaitShown({kEditorKey.x, kEditorKey.y}, editorKey_);
            },
            [&] {
                for (int attempt = 0; attempt < 4; ++attempt) {
                    if (!Touch(kEditorExit)) return false;
                    if (WaitQuickMenu(15000)) return true;
                }
                return false;
            }},
        {"update from the service",
            [&] {
                return WaitShown({100, 100}, progress_, true, 30000);
            },
            [&] { return WaitQuickMenu(60000); }},
    };
    for (int k = 0; k < 5; ++k) {
        const Entry& e = entries[k];
        if (k == 4) call = std::thread([&] { called = service.Run(Goodbye(), 120000); });
        ASSERT_TRUE(TouchUntil(QuickButton(k), QuickButton(k), button_, false)) << e.name << "\n" << Said();
        if (!e.shown()) {
            ADD_FAILURE() << e.name << " not shown\n" << Said();
            SaveShot(root_ + "/entry" + std::to_string(k) + ".ppm");
        }
        if (!e.leave()) SaveShot(root_ + "/left" + std::to_string(k) + ".ppm");
        ASSERT_TRUE(WaitQuickMenu(1000)) << e.name << ": the quick menu did not come back\n" << Said();
    }
    call.join();
    EXPECT_TRUE(called) << "the update did not reach the service";

    ExitOperatorMenus(false);
    EXPECT_TRUE(WaitForBackdrop(mainMenu_, 30000)) << "the player menus did not come back\n" << Said();
}

} // namespace
