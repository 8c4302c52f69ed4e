// The main menu's tickers and the jukebox step of the controller, on a world
// without a display. The jukebox is the simulated one, started from a
// control file written by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "JukeboxButtons.h"
#include "JukeboxLink.h"
#include "MachineRoot.h"
#include "MainMenuScreen.h"
#include "MainMenuTickers.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "MenuRoot.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TestFiles.h"
#include "World.h"
#include "hostkit.h"
#include "kglob.h"
#include "melvex.h"

namespace {

// The three directories are the ones the tests write to: the jukebox control file, the version
// file and the ticker file.
class Env : public menu_test::MenuRootEnvironment {
public:
    Env() : MenuRootEnvironment("korba-tickers", {"/var/config", "/etc", "/var/orvel/ads"}) { }
};
// The initializer runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so it must not be deleted here.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// A failed ASSERT leaves just this helper; the calling test is marked as failed but runs on.
void WriteText(const char* machinePath, const std::string& text)
{
    ASSERT_TRUE(testsupport::WriteText(MachinePath(machinePath), text)) << machinePath;
}

// A call moves the ticker file's rotation on by one line, so the number and order of calls matter
// to a test.
std::string NextLine()
{
    char line[1024];
    NextTopTickerLine(line, sizeof line);
    return line;
}

// The position in the ticker file outlives a single test. Both files are therefore removed and the
// position rewound before and after a test, and a test writes the files it needs itself.
class TickerLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored because the file may well not exist.
        std::remove(MachinePath("/etc/version").c_str());
        std::remove(MachinePath("/var/orvel/ads/streamer.txt").c_str());
        RewindTickerText();
    }
    void TearDown() override { SetUp(); }
};

// Just the first line of the version file is used, with the video note appended. The second call
// returns the same text, so this source does not rotate.
TEST_F(TickerLines, VersionLineWinsOverTheTickerFile)
{
    WriteText("/etc/version", "korba 3.2.1 build 77\nsecond line\n");
    WriteText("/var/orvel/ads/streamer.txt", "never shown\nnor this\n");
    EXPECT_EQ(NextLine(), "korba 3.2.1 build 77 (Video: Non-XDGA2)");
    EXPECT_EQ(NextLine(), "korba 3.2.1 build 77 (Video: Non-XDGA2)");
}

// With "one\n\nthree\n" the second pass meets the empty line and starts over, so "three" is not
// reached. With "one\ntwo\nlast" the third pass finds no complete line and goes back to "one".
TEST_F(TickerLines, TickerFileRotation)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> passes;
    } cases[] = {
        {"three lines in turn", "one\ntwo\nthree\n", {"one", "two", "three", "one", "two"}},
        {"an empty line goes back to the first", "one\n\nthree\n", {"one", "one", "one"}},
        {"a last line without newline is never shown", "one\ntwo\nlast", {"one", "two", "one", "two"}},
        {"a one-letter line is still a line", "one\nb\n", {"one", "b", "one"}},
    };
    for (const Case& c : cases) {
        // Without the rewind a case would begin wherever the previous one stopped.
        RewindTickerText();
        WriteText("/var/orvel/ads/streamer.txt", c.text);
        for (size_t i = 0; i < c.passes.size(); ++i) EXPECT_EQ(NextLine(), c.passes[i]) << c.what << ", pass " << i;
    }
}

TEST_F(TickerLines, MakerLineWithoutEitherFile)
{
    EXPECT_EQ(NextLine(), kDefaultTickerLine);
}

// The top pass takes 171 ms for each pixel beyond 280, so 600 pixels give 171 x 320 = 54720, with
// 5000 as the least.
TEST(TickerPass, LengthsFollowTheTextWidth)
{
    // 40 characters with the markup are 600 pixels.
    EXPECT_EQ(TopTickerPassMs(600), 54720u);
    // The bottom pass counts the full width at 77.8 ms a pixel: 600 x 77.8 = 46680.
    EXPECT_EQ(BottomTickerPassMs(600), 46680u);
    EXPECT_EQ(TopTickerPassMs(281), 5000u) << "a short text still crosses the strip";
    // A text narrower than 280 has no pixels beyond it and must still get the least time, not a
    // negative one.
    EXPECT_EQ(TopTickerPassMs(100), 5000u);
}

// --- On the main menu ------------------------------------------------------

class MenuTickers : public MenuWorld {
protected:
    // The clock is set to a known 10000, so that the tests can work out the ends of passes from
    // it.
    void SetUp() override
    {
        MenuWorld::SetUp();
        world->Now = world->PrevTime = 10000;
        KGlob.NextFrameDue = world->Now;
        NVRAMData.CurrentLanguage = LANG_ENGLISH;
        move_delay = 0;
        // A version file would win over the ticker file written below.
        std::remove(MachinePath("/etc/version").c_str());
        RewindTickerText();
        WriteText("/var/orvel/ads/streamer.txt", "first line of the ticker\nsecond\n");
        menu = MenuClass::GetInstance();
        screen = MainMenuScreen::GetInstance();
    }
    void TearDown() override
    {
        // A test may have made the screen the current one; the menu must let go of it before the
        // instance is deleted.
        menu->CurrentScreen = nullptr;
        MainMenuScreen::DeleteInstance();
        // Deleting null is harmless, which covers the tests that start no jukebox and the one in
        // which the menu ends it.
        delete s_MelvexIface;
        s_MelvexIface = nullptr;
        MenuWorld::TearDown();
        // These globals outlive the fixture, so they are cleared lest the next test pick up
        // pointers from this world.
        MelvexLogo = ReleaseLogo = button01 = button01lit = nullptr;
        std::remove(MachinePath("/var/config/melvex.ctl").c_str());
        std::remove(MachinePath("/var/orvel/ads/streamer.txt").c_str());
    }
    // The control file has to be written before the start, which reads it. The tests that use a
    // jukebox call this before Load().
    void StartJukebox(const char* control)
    {
        WriteText("/var/config/melvex.ctl", control);
        testing::internal::CaptureStderr();
        s_MelvexIface = StartMelovendra();
        // Fetching the text ends the capture and drops the output; GoogleTest allows one capture
        // per stream at a time, so Load() could not begin its own otherwise.
        testing::internal::GetCapturedStderr();
        ASSERT_NE(s_MelvexIface, nullptr);
    }
    void Load()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        screen->LoadGraphics();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    // An empty result stands for a missing sprite, a sprite without text and an empty text alike.
    static std::string Caption(const Sprite* s)
    {
        return s != nullptr && s->Text != nullptr && s->Text->Text != nullptr ? s->Text->Text : "";
    }
    // A missing sprite counts as not shown.
    static bool Shown(const Sprite* s) { return s != nullptr && (s->Flags & SF_DISABLED) == 0; }
    int TicksShown() const
    {
        int n = 0;
        for (Sprite* t : screen->VolumeTicks) n += Shown(t) ? 1 : 0;
        return n;
    }
    // The pass's key as the loop would read it.
    void Key(char k, bool shift)
    {
        menu->PassKey = static_cast<uint8_t>(k);
        menu->PassShift = shift;
        menu->CheckMelvex();
        // The key is cleared after the pass, or a later direct call of CheckMelvex would act on it
        // again.
        menu->PassKey = 0;
        menu->PassShift = false;
    }

    MenuClass* menu = nullptr;
    MainMenuScreen* screen = nullptr;
};

TEST_F(MenuTickers, TopTickerStartsAPassOnlyWhenTheLastHasEnded)
{
    Load();
    // Loading the graphics already starts the first pass, so the rotation stands at the second
    // line from here on.
    EXPECT_EQ(Caption(screen->TopTicker), "<b>first line of the ticker</b>");
    // The move's last moment (LastEventTime answers the one after it).
    const uint32_t passEnd = screen->TopTicker->LastEventTime() - 1;
    // 31 characters with the markup: 465 pixels, 171 ms each beyond 280.
    EXPECT_EQ(passEnd - world->Now, 171u * (465 - 280));
    EXPECT_EQ(screen->TopTicker->X, 500);

    // The pass lasts 171 x 185 = 31635 ms and ends at 41635. A call at 41634 must leave the text
    // alone, and the one at 41635 starts the next line.
    world->Now = passEnd - 1;
    screen->TopScrollText();
    EXPECT_EQ(Caption(screen->TopTicker), "<b>first line of the ticker</b>") << "a pass was cut short";
    world->Now = passEnd;
    screen->TopScrollText();
    EXPECT_EQ(Caption(screen->TopTicker), "<b>second</b>");
}

// The strip shows the top ticker through its window and hides it at its
// ends, beside the top bar's buttons (MainMenuScreenTest checks the pixels).
TEST_F(MenuTickers, TopTickerRunsBehindItsStripAndTickersHaveAReadableHeight)
{
    StartJukebox("message NOW PLAYING\nvisible 0\n");
    Load();
    // The message reaches the bottom ticker in the working state, so the state is set before the
    // pass.
    s_MelvexIface->State = MX_STATE_WORKING;
    menu->CheckMelvex();
    ASSERT_EQ(Caption(screen->BottomTicker), "<b>NOW PLAYING</b>");
    ASSERT_NE(screen->AlphaBar, nullptr);
    const Sprite* top = screen->TopTicker;
    const Sprite* strip = screen->AlphaBar;
    EXPECT_LT(top->Z, strip->Z) << "the ticker runs over the strip's ends";
    // The text's box lies inside the strip (its picture is 22 pixels high)
    // and is high enough for a text of some 16 pixels.
    EXPECT_GE(top->H, 18);
    EXPECT_GE(top->Y, strip->Y);
    EXPECT_LE(top->Y + top->H, strip->Y + 22);
    const Sprite* bottom = screen->BottomTicker;
    EXPECT_GE(bottom->H, 18);
    EXPECT_LE(bottom->Y + bottom->H, 480);
}

TEST_F(MenuTickers, IdlePassShowsHiddenStripsAndLeavesShownOnesToBeDrawnAsTheyAre)
{
    Load();
    // A lambda cannot capture the member itself by name, so a local copy of the pointer is taken.
    MainMenuScreen* const menuScreen = screen;
    const struct {
        const char* pass;
        std::function<void()> step;
        std::vector<Sprite*> strips;
    } cases[] = {
        {"top", [menuScreen] { menuScreen->TopScrollText(false); }, {screen->AlphaBar, screen->TopTicker}},
        {"bottom", [menuScreen] { menuScreen->BottomScrollText(false); }, {screen->BottomTicker}},
    };
    for (const auto& c : cases) {
        // As a drawn frame leaves them: shown and clean. A strip marked
        // again on every pass is composed afresh on every frame.
        for (Sprite* s : c.strips) {
            ASSERT_NE(s, nullptr) << c.pass;
            s->Enable(0);
            // The mark is cleared after Enable, so that one found after the step can only come
            // from the step.
            s->Flags &= ~SF_DIRTY;
        }
        c.step();
        for (Sprite* s : c.strips) EXPECT_FALSE(s->Flags & SF_DIRTY) << c.pass;
        // The second half checks the opposite: a strip that was hidden has to be brought back by
        // the same idle call.
        for (Sprite* s : c.strips) s->Disable(0, false);
        c.step();
        for (Sprite* s : c.strips) EXPECT_TRUE(Shown(s)) << c.pass;
    }
}

TEST_F(MenuTickers, JukeboxMessageRunsInTheBottomTickerOnlyInTheWorkingState)
{
    StartJukebox("message Tonight: 80s hits\nvisible 0\n");
    Load();
    s_MelvexIface->State = 1;
    menu->CheckMelvex();
    EXPECT_EQ(Caption(screen->BottomTicker), "") << "a message outside the working state";
    // The message was held back, not lost, in the other state: the first working pass shows it and
    // clears its changed flag.
    s_MelvexIface->State = MX_STATE_WORKING;
    menu->CheckMelvex();
    EXPECT_EQ(Caption(screen->BottomTicker), "<b>Tonight: 80s hits</b>");
    EXPECT_EQ(s_MelvexIface->MessageChanged, 0);
    EXPECT_EQ(screen->BottomTicker->X, 640);
    // 24 characters: 360 pixels, a pass of 360 x 77.8 ms.
    EXPECT_EQ(screen->BottomTicker->LastEventTime() - 1 - world->Now, 28008u);
}

// Starting at 99, the first key reaches 100 and the second is held there. Volumes 98 to 100 all
// light 50 ticks, so the volume is checked apart from the tick count.
TEST_F(MenuTickers, VolumeKeysShowTheBarThenTheTickerComesBack)
{
    StartJukebox("volume 99\nvisible 0\n");
    Load();
    struct Case {
        char key;
        int volume, ticks;
    } cases[] = {
        {'u', 100, 50},
        {'u', 100, 50},
        {'d', 99, 50},
        {'d', 98, 50},
    };
    for (const Case& c : cases) {
        Key(c.key, true);
        EXPECT_EQ(s_MelvexIface->Volume, c.volume);
        EXPECT_EQ(TicksShown(), c.ticks) << "volume " << c.volume;
        EXPECT_TRUE(Shown(screen->VolumeBar));
        EXPECT_FALSE(Shown(screen->BottomTicker));
    }
    s_MelvexIface->Volume = 0;
    // The end of the display is measured on SystemTimer and not on the world's clock, so moving
    // world->Now would not make the bar expire.
    s_MelvexIface->VolumeDisplayEnd = SystemTimer() + 1000;
    menu->CheckMelvex();
    EXPECT_EQ(TicksShown(), 1) << "volume 0 shows tick 0 only";
    Key('u', false);
    EXPECT_EQ(s_MelvexIface->Volume, 0) << "u without shift is no volume key";

    // An end in the past makes the next pass hide the bar with its ticks and bring the ticker
    // back.
    s_MelvexIface->VolumeDisplayEnd = SystemTimer() - 1;
    menu->CheckMelvex();
    EXPECT_FALSE(Shown(screen->VolumeBar));
    EXPECT_EQ(TicksShown(), 0);
    EXPECT_TRUE(Shown(screen->BottomTicker));
}

// The menu's pass does all the work here: it reports the lost link, reconnects when the link is
// wanted again, and ends the jukebox once the errors exceed the limit.
TEST_F(MenuTickers, LostLinkIsReportedAndTooManyErrorsEndTheJukebox)
{
    StartJukebox("visible 0\nlink -1\n");
    Load();
    menu->CheckMelvex();
    EXPECT_EQ(Caption(screen->BottomTicker), "<b>Lost Connection to Jukebox</b>");
    EXPECT_EQ(s_MelvexIface->Connection->Connected, 0);
    // This has to stop the test, since back() on an empty log is undefined.
    ASSERT_FALSE(mx_error_log.empty());
    EXPECT_EQ(mx_error_log.back(), "Could Lost Connection To Jukebox");

    melvex_link = 1;
    menu->CheckMelvex();
    EXPECT_EQ(s_MelvexIface->Connection->Connected, 1) << "a wanted link is brought up again";

    // The limit itself is still allowed; one more error ends the jukebox.
    s_MelvexIface->ErrorCount = MX_ERROR_LIMIT;
    menu->CheckMelvex();
    ASSERT_NE(s_MelvexIface, nullptr) << "16 errors are still tolerated";
    s_MelvexIface->ErrorCount = MX_ERROR_LIMIT + 1;
    menu->CheckMelvex();
    // The pass clears the global pointer itself, so code running after CheckMelvex must test it
    // again before use.
    EXPECT_EQ(s_MelvexIface, nullptr);
}

TEST_F(MenuTickers, SideBarFollowsTheJukeboxWhileTheMenuIsShown)
{
    StartJukebox("visible 1\nmessage hello\npoll visible 0\n");
    Load();
    // The button is hidden first, so that finding it shown later proves the pass brought it in.
    screen->JukeboxLeftBtn->Disable(0, false);
    // The side bar is tested with the menu as the current screen; TearDown undoes this before the
    // screen is deleted.
    menu->CurrentScreen = screen;
    // The link's first request is still waiting: the side bar slides in.
    s_MelvexIface->DataWaiting = 0;
    menu->CheckMelvex();
    EXPECT_TRUE(Shown(screen->JukeboxLeftBtn));
    EXPECT_EQ(Caption(screen->BottomTicker), "<b>hello</b>");

    // The jukebox asks for the bar to go: it goes, the ticker empties.
    s_MelvexIface->DataWaiting = 1;
    menu->CheckMelvex();
    // The bar does not vanish within the pass, so ten frames, each due 33 ms after the current
    // time, are run before the check.
    for (int i = 0; i < 10; ++i) {
        KGlob.NextFrameDue = world->Now + 33;
        world->NextFrame(0);
    }
    EXPECT_FALSE(Shown(screen->JukeboxLeftBtn));
    // The emptied ticker holds a single space inside its markup, not an empty caption.
    EXPECT_EQ(Caption(screen->BottomTicker), "<b> </b>");
}

// A list that is not offered leaves its button in place but not clickable. The flags are looked at
// again on a later pass, so withdrawing the new albums takes effect without loading the screen
// again.
TEST_F(MenuTickers, ListButtonsAreBlankUnlessTheJukeboxOffersTheList)
{
    StartJukebox("visible 1\nnew_albums 1\ntop_songs 0\n");
    Load();
    menu->CheckMelvex();
    EXPECT_TRUE(screen->JukeboxLeftNewBtn->Flags & SF_CLICKABLE);
    EXPECT_FALSE(screen->JukeboxLeftTopBtn->Flags & SF_CLICKABLE);
    EXPECT_EQ(screen->JukeboxLeftTopBtn->X, 6);
    s_MelvexIface->NewAlbums = 0;
    menu->CheckMelvex();
    EXPECT_FALSE(screen->JukeboxLeftNewBtn->Flags & SF_CLICKABLE);
}

// One key moves the volume by 1 and the result is held between 0 and 100; a key other than u or d
// leaves it unchanged.
TEST(JukeboxVolume, StepsStayWithinRange)
{
    EXPECT_EQ(SteppedVolume(100, 'u'), 100);
    EXPECT_EQ(SteppedVolume(0, 'd'), 0);
    EXPECT_EQ(SteppedVolume(50, 'u'), 51);
    EXPECT_EQ(SteppedVolume(50, 'd'), 49);
    EXPECT_EQ(SteppedVolume(50, 'x'), 50);
}

} // namespace
