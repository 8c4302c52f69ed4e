// Controls, routing, timers and the input controls on a real world with a
// scripted touch: each test builds its controls through a Layout, so the
// commands travel the whole route to a recording screen.
#include <gtest/gtest.h>

#include "Clock.h"
#include "TestFiles.h"
#include "ToolkitWorld.h"

using namespace toolkit_test;
using testsupport::Count;

namespace {

class Controls : public ToolkitWorld {
protected:
    // The screen's controls go before the world they live in.
    void TearDown() override
    {
        screen.RemoveLayout(0);
        ToolkitWorld::TearDown();
    }
    // An ACTIVEAREA w x h at (x, y) on layer 3000.
    ActiveArea* Area(int id, int x, int y, int w = 40, int h = 40, const char* mode = "0")
    {
        auto b = Params({{LP_CTRLID, std::to_string(id).c_str()}, {LP_X, std::to_string(x).c_str()},
            {LP_Y, std::to_string(y).c_str()}, {LP_WIDTH, std::to_string(w).c_str()},
            {LP_HEIGHT, std::to_string(h).c_str()}, {LP_MODE, mode}});
        EXPECT_TRUE(screen.CreateItem(LAYER_SCREEN, LIT_ACTIVEAREA, b.get()));
        return dynamic_cast<ActiveArea*>(screen.GetItem(LAYER_SCREEN, id)->control);
    }
    // A toggle or pop button (type) at (x, y) with solid pictures.
    Button* MakeButton(int type, int id, int x, int y)
    {
        // The pictures take ids derived from the control's, so button 30 uses 10030 and 20030 and
        // neighbouring buttons do not collide. Their plain colours let a test read the state from
        // one pixel: 0x001F is released, 0xF800 is pressed.
        SolidImage(screen, LAYER_SCREEN, id + 10000, 40, 40, 0x001F);
        SolidImage(screen, LAYER_SCREEN, id + 20000, 40, 40, 0xF800);
        auto b = Params({{LP_CTRLID, std::to_string(id).c_str()}, {LP_X, std::to_string(x).c_str()},
            {LP_Y, std::to_string(y).c_str()}, {LP_REFA, std::to_string(id + 10000).c_str()},
            {LP_REFB, std::to_string(id + 20000).c_str()}});
        EXPECT_TRUE(screen.CreateItem(LAYER_SCREEN, type, b.get()));
        return dynamic_cast<Button*>(screen.GetItem(LAYER_SCREEN, id)->control);
    }
    Recorder screen;
    int Clicks(int id) const
    {
        int n = 0;
        // The comparison adds 0 or 1. The layer is not looked at, so a test that cares about it
        // compares the whole Command.
        for (const Command& c : screen.log) n += c.ctrlId == id && c.command == CMD_CLICK_LEFT;
        return n;
    }
};

TEST_F(Controls, TouchReachesTheScreenWithLayerIdAndClickSound)
{
    Area(7, 100, 100);
    Tap(110, 110);
    ASSERT_EQ(1, Clicks(7));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_TRUE((screen.log.back() == Command{LAYER_SCREEN, 7, CMD_CLICK_LEFT}));
    EXPECT_EQ(1, Count(SoundLog(), "PlayPreWave click 0x0040"));
    // The area covers 100 to 139 in both directions, so this touch misses it and the count must
    // stay at 1.
    Tap(300, 300);
    EXPECT_EQ(1, Clicks(7));
}

TEST_F(Controls, SoundOffDisabledAndIdZeroAreasStaySilent)
{
    // MODE 1 takes away the click sound but not the command, which is why area 1 is still counted
    // once below.
    Area(1, 0, 0, 40, 40, "1");
    ActiveArea* disabled = Area(2, 100, 0);
    disabled->Enable(TK_FALSE);
    Area(0, 200, 0);
    Tap(10, 10);
    Tap(110, 10);
    Tap(210, 10);
    EXPECT_EQ(1, Clicks(1));
    EXPECT_EQ(0, Clicks(2));
    EXPECT_EQ(0, Clicks(0));
    // Only the id-0 area, which is enabled and has its sound, clicks.
    EXPECT_EQ(1, Count(SoundLog(), "PlayPreWave click"));
}

TEST_F(Controls, RouterSeesCommandsOfAnIdZeroControlAndCanConsumeThem)
{
    struct Counting : Router {
        int ProcessCommand(void*, Sprite*, int command) override
        {
            seen.push_back(command);
            return consume;
        }
        std::vector<int> seen;
        int consume = 0;
    } router;
    // An id of 0 keeps a command from the screen but not from the control's router, which is asked
    // first.
    Area(0, 0, 0)->SetRouter(&router);
    ActiveArea* eaten = Area(5, 100, 0);
    eaten->SetRouter(&router);
    Tap(10, 10);
    EXPECT_EQ(std::vector<int>({CMD_CLICK_LEFT}), router.seen);
    // From here the router answers nonzero, which stops the command: it is seen a second time, yet
    // area 5 never shows up in the screen's log.
    router.consume = TK_TRUE;
    Tap(110, 10);
    EXPECT_EQ(2u, router.seen.size());
    EXPECT_EQ(0, Clicks(5));
}

TEST_F(Controls, HeldAutoRepeatAreaClicksEveryFrameUntilReleased)
{
    ActiveArea* area = Area(9, 0, 0);
    area->EnableHold(TK_TRUE);
    Press(10, 10);
    // Three frames under one press give three clicks: the touch itself and two repeats.
    Frame(); // the touch
    Frame();
    Frame();
    EXPECT_EQ(3, Clicks(9));
    Release();
    Frame();
    Frame();
    EXPECT_EQ(3, Clicks(9));
    // Only the touch itself plays the sound.
    EXPECT_EQ(1, Count(SoundLog(), "PlayPreWave click"));
    // Without hold the same long press counts once, in its first frame, taking the total from 3 to
    // 4.
    area->EnableHold(TK_FALSE);
    Press(10, 10);
    Frame();
    Frame();
    EXPECT_EQ(4, Clicks(9));
}

TEST_F(Controls, GroupsFindAndDropMembers)
{
    GControl group;
    EXPECT_EQ(nullptr, group.GetCtrl(0));
    ActiveArea* a = Area(1, 0, 0);
    ActiveArea* b = Area(2, 100, 0);
    EXPECT_FALSE(group.AddCtrl(nullptr));
    group.AddCtrl(a);
    group.AddCtrl(b);
    // Adding a member twice must not leave a second entry: the single RemoveCtrl below takes a out
    // completely and the count falls to 1.
    group.AddCtrl(a);
    // GetCtrl looks a member up by control id, with 0 standing for the first member. That is why 2
    // finds b, the second of two, and 3 finds nothing.
    EXPECT_EQ(a, group.GetCtrl(0));
    EXPECT_EQ(b, group.GetCtrl(2));
    EXPECT_EQ(nullptr, group.GetCtrl(3));
    group.RemoveCtrl(a);
    EXPECT_FALSE(group.VerifyCtrl(a));
    EXPECT_EQ(1, group.Count());
    // A plain group consumes nothing: its members still reach the screen.
    Tap(110, 10);
    EXPECT_EQ(1, Clicks(2));
    // The group is a local while the areas last until TearDown, so their routers are cleared
    // before it goes out of scope.
    a->SetRouter(nullptr);
    b->SetRouter(nullptr);
}

TEST_F(Controls, TimerTicksAfterItsIntervalAndAtOnceWhenTheClockGoesBack)
{
    auto b = Params({{LP_CTRLID, "77"}, {LP_VALUE, "100"}});
    ASSERT_TRUE(screen.CreateItem(LAYER_SCREEN, LIT_TIMER, b.get()));
    Timer* timer = dynamic_cast<Timer*>(screen.GetItem(LAYER_SCREEN, 77)->control);
    const uint32_t start = world->Now;
    // With an interval of 100 there is no tick yet at start + 100; the first one has come by start
    // + 133.
    FrameTo(start + 100);
    EXPECT_TRUE(screen.Ids(CMD_TIMER_TICK).empty());
    FrameTo(start + 133);
    EXPECT_EQ(1u, screen.Ids(CMD_TIMER_TICK).size());
    // A disabled timer stays quiet for well over two intervals, so the count is still 1 when it is
    // enabled again.
    timer->Enable(TK_FALSE);
    FrameTo(start + 400);
    EXPECT_EQ(1u, screen.Ids(CMD_TIMER_TICK).size());
    timer->Enable(TK_TRUE);
    // The clock jumps back: the next frame ticks at once.
    world->Now = start - 5000;
    Frame(1);
    EXPECT_EQ(2u, screen.Ids(CMD_TIMER_TICK).size());
}

TEST_F(Controls, TimerComparisonsSurviveTheClockWrapping)
{
    // The arguments are now, the earlier time and the interval. Here 0xF0, or 240 ms, have gone
    // by, which is less than 1000.
    EXPECT_FALSE(TimeHasPassed(0xFFFFFFF0u, 0xFFFFFF00u, 1000));
    // Across the wrap the unsigned difference is 0x400, or 1024 ms, against an interval of 488.
    // The next case has 0x200, or 512 ms, which is short of 1000.
    EXPECT_TRUE(TimeHasPassed(0x00000300u, 0xFFFFFF00u, 1000 - 0x200));
    EXPECT_FALSE(TimeHasPassed(0x00000100u, 0xFFFFFF00u, 1000));
    // As an unsigned difference 100 - 5000 is a huge number, so a clock that went back counts as
    // time passed. A timer therefore ticks at once instead of waiting for the clock to catch up.
    EXPECT_TRUE(TimeHasPassed(100, 5000, 1000)); // went back
}

TEST_F(Controls, ModalScopeSilencesEverythingMadeBeforeIt)
{
    Area(3, 0, 0);
    auto b = Params({{LP_CTRLID, "4"}, {LP_VALUE, "10"}});
    screen.CreateItem(LAYER_SCREEN, LIT_TIMER, b.get());
    {
        // The scope must exist before the dialog, because it silences what is older than itself.
        // Locals are destroyed in reverse order, so the dialog's controls are gone before the
        // scope ends and the screen wakes up.
        ModalScope modal;
        Recorder dialog;
        auto d = Params({{LP_CTRLID, "9500"}, {LP_X, "100"}, {LP_WIDTH, "40"}, {LP_HEIGHT, "40"}});
        dialog.CreateItem(LAYER_DIALOG, LIT_ACTIVEAREA, d.get());
        Tap(10, 10);
        Tap(110, 10);
        // The screen's timer has an interval of 10, so 200 ms would bring a tick if the scope did
        // not hold it back.
        FrameTo(world->Now + 200);
        EXPECT_EQ(0, Clicks(3));
        EXPECT_TRUE(screen.Ids(CMD_TIMER_TICK).empty());
        EXPECT_EQ(std::vector<int>({9500}), dialog.Ids(CMD_CLICK_LEFT));
    }
    // The same touch that was ignored inside the block counts again now that the scope has ended.
    Tap(10, 10);
    EXPECT_EQ(1, Clicks(3));
}

TEST_F(Controls, PopButtonShowsItsPressedPictureAndIgnoresTouchesWithinThePopTime)
{
    Button* pop = MakeButton(LIT_POPBUTTON, 20, 0, 0);
    Press(10, 10);
    Frame();
    EXPECT_EQ(0xF800, pop->GetSprite()->Bmp->GetPixel(0, 0));
    Release();
    Frame();
    Tap(10, 10); // 66 ms after the first touch
    EXPECT_EQ(1, Clicks(20));
    // After another 200 ms the pop time is over: the released picture is back without any touch,
    // and the next touch counts as the second click.
    FrameTo(world->Now + 200);
    EXPECT_EQ(0x001F, pop->GetSprite()->Bmp->GetPixel(0, 0));
    Tap(10, 10);
    EXPECT_EQ(2, Clicks(20));
}

struct GroupCase {
    const char* name;
    int mode;
    std::vector<int> touches; // button index 0..2, in order
    // Pressed is -1 and released is 0. The test compares these exactly, so another nonzero value
    // from IsPressed() would fail.
    std::vector<int> pressed; // expected state of each button afterwards
    int selection;            // expected selected index, -1 none
};

class ToggleModes : public Controls, public ::testing::WithParamInterface<GroupCase> { };

TEST_P(ToggleModes, GroupCouplesItsButtons)
{
    const GroupCase& c = GetParam();
    ToggleButton* buttons[3];
    for (int i = 0; i < 3; ++i)
        buttons[i] = dynamic_cast<ToggleButton*>(MakeButton(LIT_TOGGLEBUTTON, 30 + i, 100 * i, 0));
    ToggleGroup group(c.mode);
    for (ToggleButton* t : buttons) group.Add(t);
    // Button t starts at x = 100 * t and is 40 wide, so the touch for button 2 lands at 210,
    // inside 200 to 239.
    for (int t : c.touches) Tap(100 * t + 10, 10);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.pressed[i], buttons[i]->IsPressed()) << c.name << " button " << i;
    // GetSelection answers with a control id, not an index: selection 2 is id 32, and no selection
    // is 0.
    EXPECT_EQ(c.selection < 0 ? 0 : 30 + c.selection, group.GetSelection()) << c.name;
    // Every touch reaches the screen.
    EXPECT_EQ(c.touches.size(), screen.Ids(CMD_CLICK_LEFT).size()) << c.name;
    // The buttons outlive the local group, so they leave it and lose their router before it is
    // destroyed.
    for (ToggleButton* t : buttons) group.Remove(t), t->SetRouter(nullptr);
}

// In the last case the touch on button 0 presses all three; the touch on button 2 then releases
// that one and the others follow, which leaves nothing selected.
INSTANTIATE_TEST_SUITE_P(Toolkit, ToggleModes,
    ::testing::Values(
        // Radio: the first member is selected when added; a touch on the
        // selected button keeps it pressed.
        GroupCase{"radio", TOGGLE_RADIO, {}, {-1, 0, 0}, 0}, GroupCase{"radio", TOGGLE_RADIO, {2, 2}, {0, 0, -1}, 2},
        // Selection: a second touch on the selected button clears it.
        GroupCase{"select", TOGGLE_SELECT, {1}, {0, -1, 0}, 1},
        GroupCase{"select", TOGGLE_SELECT, {1, 1}, {0, 0, 0}, -1},
        GroupCase{"select", TOGGLE_SELECT, {1, 2}, {0, 0, -1}, 2},
        // Synchronised: all follow the touched one.
        GroupCase{"sync", TOGGLE_SYNC, {0}, {-1, -1, -1}, 0}, GroupCase{"sync", TOGGLE_SYNC, {0, 2}, {0, 0, 0}, -1}),
    [](const ::testing::TestParamInfo<GroupCase>& info) {
        // Test names must be unique within a suite and the mode names repeat, so the index is
        // appended: radio0, radio1, select2.
        return std::string(info.param.name) + std::to_string(info.index);
    });

TEST_F(Controls, SetSelectionChangesPicturesWithoutACommandAndDisabledButtonsStay)
{
    ToggleButton* a = dynamic_cast<ToggleButton*>(MakeButton(LIT_TOGGLEBUTTON, 40, 0, 0));
    ToggleButton* b = dynamic_cast<ToggleButton*>(MakeButton(LIT_TOGGLEBUTTON, 41, 100, 0));
    ToggleGroup group(TOGGLE_RADIO);
    group.Add(a);
    group.Add(b);
    // Clearing the log here makes the empty check below speak for SetSelection alone.
    screen.log.clear();
    EXPECT_TRUE(group.SetSelection(41));
    EXPECT_TRUE(b->IsPressed());
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(0xF800, b->GetSprite()->Bmp->GetPixel(0, 0));
    EXPECT_TRUE(screen.log.empty());
    // 99 is no member of the group, so the call reports failure.
    EXPECT_FALSE(group.SetSelection(99));

    // Disabling freezes the state: b refuses to be released by code and by a touch alike, and the
    // touch sends no command either.
    b->Enable(TK_FALSE);
    EXPECT_FALSE(b->SetPressed(TK_FALSE));
    EXPECT_TRUE(b->IsPressed());
    Tap(110, 10);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_TRUE(screen.log.empty());
    group.Remove(a), a->SetRouter(nullptr);
    group.Remove(b), b->SetRouter(nullptr);
}

class SpinnerTest : public Controls {
protected:
    // Builds a spinner from its parts: picture 50 for text box 51, area 52 to step up, area 53 to
    // step down. The parts come first because the spinner, 54, names them by id and a reference
    // can only reach an earlier control. Empty strings for the limits or the step select the
    // defaults.
    Spinner* MakeSpinner(const char* format, const char* minimum, const char* maximum, const char* step)
    {
        SolidImage(screen, LAYER_SCREEN, 50, 80, 30, 0x0010);
        auto box = Params({{LP_CTRLID, "51"}, {LP_REFA, "50"}, {LP_Y, "100"}});
        screen.CreateItem(LAYER_SCREEN, LIT_TEXTBOX, box.get());
        Area(52, 200, 100);
        Area(53, 300, 100);
        auto b = Params({{LP_CTRLID, "54"}, {LP_REFA, "51"}, {LP_REFB, "52"}, {LP_REFC, "53"}, {LP_TEXT, format},
            {LP_MIN, minimum}, {LP_MAX, maximum}, {LP_STEP, step}});
        EXPECT_TRUE(screen.CreateItem(LAYER_SCREEN, LIT_SPINNER, b.get()));
        return dynamic_cast<Spinner*>(screen.GetItem(LAYER_SCREEN, 54)->control);
    }
    void Up() { Tap(210, 110); }
    void Down() { Tap(310, 110); }
};

TEST_F(SpinnerTest, StepsWrapAndReportChangesWithItsOwnId)
{
    Spinner* s = MakeSpinner("%d", "0", "10", "4");
    Up();
    Up();
    EXPECT_EQ(8, s->GetValue());
    Up(); // 12 is past the maximum: wraps to the minimum
    EXPECT_EQ(0, s->GetValue());
    Down(); // below the minimum: wraps to the maximum
    // The wrap goes to the maximum itself, although 10 is not a multiple of the step 4 counted
    // from 0.
    EXPECT_EQ(10, s->GetValue());
    // The four changes were to 4, 8, 0 and 10; a wrap is reported like a plain step.
    EXPECT_EQ(std::vector<int>({54, 54, 54, 54}), screen.Ids(CMD_SPINNER_CHANGE));
    // The areas' touches are consumed by the spinner.
    EXPECT_EQ(0, Clicks(52));
    EXPECT_EQ(0, Clicks(53));
}

TEST_F(SpinnerTest, AStepThatLandsOnTheSameValueClicksButReportsNothing)
{
    // 0 + 5 is past the maximum 1 and wraps to 0, the value it started from, so there is a touch
    // but no change.
    Spinner* s = MakeSpinner("%d", "0", "1", "5");
    Up();
    EXPECT_EQ(0, s->GetValue());
    EXPECT_TRUE(screen.Ids(CMD_SPINNER_CHANGE).empty());
    EXPECT_GE(Count(SoundLog(), "PlayPreWave click"), 1);
}

TEST_F(SpinnerTest, RangeStepAndDisableRules)
{
    Spinner* s = MakeSpinner("%d", "", "", "");
    // Without MIN and MAX the range is 0 .. 1; without STEP the step is 1.
    Up();
    EXPECT_EQ(1, s->GetValue());
    Up();
    EXPECT_EQ(0, s->GetValue());
    // A range of equal ends is widened by one to 5 .. 6. The value 0 is pulled up to 5, and
    // SetValue(9) stops at 6: a value set by code is limited, whereas a step wraps.
    s->SetRange(5, 5);
    EXPECT_EQ(5, s->GetValue());
    s->SetValue(9);
    EXPECT_EQ(6, s->GetValue());
    s->Enable(TK_FALSE);
    screen.log.clear();
    Up();
    EXPECT_EQ(6, s->GetValue());
    EXPECT_TRUE(screen.log.empty());
}

// One int is all that is passed to the format. A second conversion, a * width, an l modifier or a
// type such as %s would read an argument that is not there or has another type; %% reads none and
// may appear freely.
TEST(SpinnerFormat, OnlyAFormatOfExactlyOneIntIsUsed)
{
    struct Case {
        const char* format;
        bool usable;
    } cases[] = {
        {"%d", true},
        {"%5.3d%%", true},
        {"Level %-3i", true},
        {"%x", true},
        {"%08X credits", true},
        {"%s", false},
        {"%d %d", false},
        {"%n", false},
        {"%*d", false},
        {"%ld", false},
        {"no number", false},
        {"", false},
        {"%", false},
        {"%5", false},
        {"%f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.usable, IsSingleIntFormat(c.format)) << c.format;
}

TEST_F(SpinnerTest, PrintsThroughTheFormatOrPlainNumbers)
{
    Spinner* s = MakeSpinner("Level %02d", "0", "50", "1");
    s->SetValue(7);
    EXPECT_EQ("Level 07", s->ValueText());
    // A text with conversions that do not fit is not used at all, and the plain number is shown.
    s->SetValueString(const_cast<char*>("%s%s%s"));
    EXPECT_EQ("7", s->ValueText());
    s->SetValueString(const_cast<char*>("N/A"));
    EXPECT_EQ("N/A", s->ValueText()) << "a text without a number stands in its place";
    // There is no number to print here, but the text still goes through the format rules, so %%
    // comes out as one percent sign.
    s->SetValueString(const_cast<char*>("50%% off"));
    EXPECT_EQ("50% off", s->ValueText());
    s->SetValueString(const_cast<char*>(""));
    EXPECT_EQ("7", s->ValueText()) << "no format at all: the number";
    // The text is far longer than the room for it; it is cut to one character less than
    // SPINNER_TEXT_ROOM, and the number at its end is lost.
    std::string huge(5000, 'x');
    huge += "%d";
    s->SetValueString(&huge[0]);
    EXPECT_EQ(SPINNER_TEXT_ROOM - 1, s->ValueText().size());
}

} // namespace
