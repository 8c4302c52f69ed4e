// When the program says a screen stands: tests across the programs wait on
// that line before they touch or read the screen, so it must never come
// before a whole frame has shown the screen in place, nor twice for one
// showing.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ProgramReport.h"
#include "ReportLog.h"
#include "WorldTestSupport.h"
#include "kglob.h"

using namespace world_test;

namespace {

constexpr float kRestX = 100, kRestY = 120;

class ScreenStandsWorld : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        path_ = MachineRootDir() + "/stands-report.log";
        std::remove(path_.c_str());
        setenv("KORBA_REPORT", path_.c_str(), 1);
        ProgramReportReopen();
    }
    void TearDown() override
    {
        unsetenv("KORBA_REPORT");
        ProgramReportReopen();
        WorldTest::TearDown();
    }
    void Frame()
    {
        KGlob.NextFrameDue = world->Now + 33;
        world->NextFrame(1);
    }
    size_t Said(const char* name) const
    {
        return testsupport::ReportLog(path_).Count(std::string("screen ") + name + " stands");
    }

private:
    std::string path_;
};

void Place(Sprite* s)
{
    s->SetCord(kRestX, kRestY, 10, 0);
}
// A showing: in place at once, and watched.
void Show(Sprite* s)
{
    Place(s);
    ReportWhenStands(s, "case");
}
void Hide(Sprite* s)
{
    s->SetCord(SPRITE_HIDDEN_X, kRestY, 10, 0);
}

struct Case {
    const char* what;
    int frames;
    // Runs before frame i (from 1) on the watched sprite.
    std::function<void(Sprite*, int)> before;
    size_t said;
};

TEST_F(ScreenStandsWorld, SaidOnceAWholeFrameShowedTheScreenAtRestAndOncePerShowing)
{
    const Case cases[] = {
        {"never shown", 8,
            [](Sprite* s, int i) {
                if (i == 1) ReportWhenStands(s, "case");
            },
            0},
        {"placed at once", 8,
            [](Sprite* s, int i) {
                if (i == 1) Show(s);
            },
            1},
        {"slid in after a delay", 30,
            [](Sprite* s, int i) {
                if (i == 1) {
                    s->Move(400.0f, kRestY, 10.0f, kRestX, kRestY, 10.0f, 300, 150, 0);
                    ReportWhenStands(s, "case");
                }
            },
            1},
        {"touches off while in place", 12,
            [](Sprite* s, int i) {
                if (i == 1) {
                    Show(s);
                    Sprite::ClicksEnabled = 0;
                }
                if (i == 6) Sprite::ClicksEnabled = 1;
            },
            1},
        {"hidden before it stood", 10,
            [](Sprite* s, int i) {
                if (i == 1) Show(s);
                if (i == 2) Hide(s);
            },
            0},
        {"hidden and shown again", 16,
            [](Sprite* s, int i) {
                if (i == 1 || i == 9) Show(s);
                if (i == 5) Hide(s);
            },
            2},
        {"hidden and back without a new showing", 16,
            [](Sprite* s, int i) {
                if (i == 1) Show(s);
                if (i == 5) Hide(s);
                if (i == 9) Place(s);
            },
            1},
        {"watched twice in one showing", 10,
            [](Sprite* s, int i) {
                if (i == 1) Place(s);
                if (i == 1 || i == 2) ReportWhenStands(s, "case");
            },
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap* face = Solid(40, 30, 0xF800);
        Sprite* s = new Sprite(face, SF_ONSCREEN);
        Hide(s);
        const size_t before = Said("case");
        // What the frame just played showed: the sprite where it rests, not
        // moved by the frame's events, with touches on. Frame 0 is none:
        // nothing was drawn yet.
        std::vector<bool> shown{false};
        for (int i = 1; i <= c.frames; ++i) {
            c.before(s, i);
            const float lastX = s->X, lastY = s->Y;
            const size_t had = Said("case");
            Frame();
            if (Said("case") > had) {
                EXPECT_TRUE(shown[i - 1]) << "said at frame " << i << " before a whole frame showed the screen";
                EXPECT_EQ(Said("case"), had + 1) << "frame " << i;
            }
            const bool still = s->X == lastX && s->Y == lastY;
            shown.push_back(still && s->X == kRestX && s->Y == kRestY && Sprite::ClicksEnabled);
        }
        EXPECT_EQ(Said("case") - before, c.said);
        Sprite::ClicksEnabled = 1;
        delete s;
    }
}

// The frame-step form the menus use: two calls in a row at rest, then never
// again until the next showing.
TEST_F(ScreenStandsWorld, TheFrameStepSaysItOnTheSecondCallAtRestWithTheWordsGiven)
{
    ScreenStands watch;
    EXPECT_FALSE(watch.Frame(true)) << "nothing is said before a showing";
    watch.Showing("menu.pop");
    const bool steps[] = {true, false, true, true, true, true};
    const bool says[] = {false, false, false, true, false, false};
    for (size_t i = 0; i < sizeof steps; ++i) EXPECT_EQ(watch.Frame(steps[i]), says[i]) << "call " << i;
    EXPECT_EQ(Said("menu.pop"), 1u);
    watch.Showing("menu.pop");
    watch.Withdraw();
    EXPECT_FALSE(watch.Frame(true));
    EXPECT_FALSE(watch.Frame(true)) << "a withdrawn showing says nothing";
    EXPECT_EQ(Said("menu.pop"), 1u);
}

} // namespace
