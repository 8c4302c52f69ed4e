// The quick operator menu inside the real front end under Xvfb, opened with
// the factory quick-menu code from the player screen's options: every one
// of its entries, switched on, opens the screen the program says stands
// (drawn with its title, picture or the front end's calibration) and comes
// back to the quick menu; the update reaches the stand-in service on this
// test's own loopback address.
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

    // All five entries of the quick menu's first screen are drawn on it
    // (once the program said the quick menu stands).
    bool WaitQuickMenuDrawn(int timeoutMs)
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
    ASSERT_TRUE(WaitQuickMenuDrawn(30000)) << "an entry is hidden";

    // Each entry is left the way its screen offers, after a mark taken
    // before the entry was touched; the quick menu then stands again.
    const auto back = [&](size_t) { return TouchTo(kBack, "quickop.main", "control 1200"); };
    struct Entry {
        const char* name;
        // The screen the program says the entry opens, and what shows it
        // drawn.
        const char* screen;
        std::function<bool()> drawn;
        std::function<bool(size_t)> leave;
    };
    const Entry entries[] = {
        {"high scores", "hiscores.editscores.main", [&] { return WaitText(kHiScoresTitle); }, back},
        {"calibration", "calibration.target1", [&] { return WaitForBackdrop(calibration_, 30000); },
            [&](size_t mark) { return testsupport::AnswerCalibration(*x_, report_, mark); }},
        {"volume", "system.volumecontrol", [&] { return WaitText(kVolumeTitle); }, back},
        {"advert editor", "adverteditor.keyboard",
            [&] {
                return WaitShown({kEditorKey.x, kEditorKey.y}, editorKey_);
            },
            [&](size_t) { return TouchTo(kEditorExit, "quickop.main", "ExitButton"); }},
        // The call ends by itself and gives the quick menu back.
        {"update from the service", "servicecall",
            [&] {
                return WaitShown({100, 100}, progress_, true, 30000);
            },
            [&](size_t mark) { return WaitScreen("quickop.main", mark, 60000); }},
    };
    for (int k = 0; k < 5; ++k) {
        const Entry& e = entries[k];
        if (k == 4) call = std::thread([&] { called = service.Run(Goodbye(), 120000); });
        const size_t mark = report_.Mark();
        ASSERT_TRUE(TouchTo(QuickButton(k), e.screen, "control " + std::to_string(2201 + k)))
            << e.name << " did not stand\n"
            << Said();
        if (!e.drawn()) {
            ADD_FAILURE() << e.name << " stands but is not drawn\n" << Said();
            SaveShot(root_ + "/entry" + std::to_string(k) + ".ppm");
        }
        if (!e.leave(mark)) SaveShot(root_ + "/left" + std::to_string(k) + ".ppm");
        const size_t left = report_.IndexOf("screen " + std::string(e.screen) + " stands", mark);
        ASSERT_TRUE(WaitScreen("quickop.main", left + 1)) << e.name << ": the quick menu did not come back\n" << Said();
        ASSERT_TRUE(WaitQuickMenuDrawn(8000)) << e.name << ": the quick menu stands but is not drawn whole";
    }
    call.join();
    EXPECT_TRUE(called) << "the update did not reach the service";

    ExitOperatorMenus(false);
    EXPECT_TRUE(WaitForBackdrop(mainMenu_, 30000)) << "the player menus did not come back\n" << Said();
}

} // namespace
