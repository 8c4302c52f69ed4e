// The report's word on texts that their neighbours spoil, from the sprites
// a frame shows: a text stands against another, runs onto a control's face,
// lies partly under a picture in front of it, has a frame's line behind
// it run through its letters, or stands on a ground of nearly its colour.
#include <allegro.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PaintedTexts.h"
#include "ProgramReport.h"
#include "ReportLog.h"
#include "TextFit.h"
#include "WorldTestSupport.h"
#include "kglob.h"

using namespace world_test;

namespace {

constexpr uint16_t kInk = 0xFFFF, kFace = 0x07E0;

struct Piece {
    bool text;
    int x, y, w, h, z;
    bool touchable = false;
    bool moving = false;
    bool hollow = false;  // a frame: a 4-pixel rim round a clear inside
    bool flashed = false; // shown for 800 ms, then hidden
};

struct OverlapCase {
    const char* name;
    std::vector<Piece> pieces; // the first is the text looked at
    const char* with;          // what the report names beside it; null: nothing
};

class TextOverlap : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        char path[] = "/tmp/textoverlap-report-XXXXXX";
        close(mkstemp(path));
        report_ = path;
        setenv("KORBA_REPORT", path, 1);
        setenv("KORBA_TEXT_OVERLAPS", "1", 1);
        ProgramReportReopen();
    }
    void TearDown() override
    {
        unsetenv("KORBA_REPORT");
        ProgramReportReopen();
        unlink(report_.c_str());
        WorldTest::TearDown();
    }
    // Frames enough for what is shown to stand still and be looked at.
    void Stand()
    {
        for (int frame = 0; frame < 4; ++frame) {
            world->ShowAll();
            world->Now += 100;
        }
    }
    // The report's text overlap lines since `mark`.
    std::vector<std::string> OverlapLinesSince(size_t mark) const
    {
        std::vector<std::string> lines;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].rfind("text overlap ", 0) == 0) lines.push_back(all[i]);
        return lines;
    }
    // The pieces shown and left to stand, then the report's overlap lines.
    std::vector<std::string> Shown(const OverlapCase& c)
    {
        const size_t mark = testsupport::ReportLog(report_).Mark();
        std::vector<Sprite*> sprites;
        for (const Piece& p : c.pieces) {
            Bitmap* b = Solid(p.w, p.h, p.text ? kInk : kFace);
            if (p.text) b->AssignName((std::string(kTextPictureMark) + c.name).c_str());
            if (p.hollow) rectfill(b->AllegBmp, 4, 4, p.w - 5, p.h - 5, 0);
            Sprite* s = new Sprite(b, SF_ONSCREEN);
            s->SetCord(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0);
            if (p.touchable) s->Flags |= SF_CLICKABLE;
            if (p.moving) s->Move(p.x, p.y, p.z, p.x + 100, p.y, p.z, 60000, 0, 0);
            if (p.flashed) s->SetCord(SPRITE_HIDDEN_X, static_cast<float>(p.y), static_cast<float>(p.z), 800);
            sprites.push_back(s);
        }
        Stand();
        for (Sprite* s : sprites) delete s;
        world->ShowAll();
        return OverlapLinesSince(mark);
    }
    std::string report_;
};

TEST_F(TextOverlap, ATextSpoiledByItsNeighboursIsReported)
{
    const OverlapCase cases[] = {
        {"edge to edge", {{true, 100, 100, 40, 20, 5}, {true, 140, 100, 40, 20, 5}}, "a text at"},
        {"texts apart", {{true, 100, 100, 40, 20, 5}, {true, 144, 100, 40, 20, 5}}, nullptr},
        {"texts stacked", {{true, 100, 100, 40, 20, 5}, {true, 100, 124, 40, 20, 5}}, nullptr},
        {"onto a face", {{true, 100, 100, 60, 20, 5}, {false, 150, 90, 60, 40, 1, true}}, "a control at 150,90"},
        {"on its face", {{true, 100, 100, 60, 20, 5}, {false, 90, 90, 80, 40, 1, true}}, nullptr},
        {"beside a picture", {{true, 100, 100, 60, 20, 5}, {false, 150, 90, 60, 40, 1}}, nullptr},
        {"under a picture", {{true, 100, 100, 60, 20, 1}, {false, 150, 90, 60, 40, 5}}, "a picture over it at 150,90"},
        {"hidden by a pop-up", {{true, 100, 100, 60, 20, 1}, {false, 50, 50, 200, 200, 9}}, nullptr},
        {"under a pop-up on its way",
            {{true, 100, 100, 60, 20, 1}, {false, 50, 50, 200, 200, 9, false, true}, {false, 150, 90, 60, 40, 12}},
            nullptr},
        {"its shadow", {{true, 101, 101, 40, 20, 5}, {true, 100, 100, 40, 20, 6}}, nullptr},
        {"across a frame line", {{true, 100, 100, 60, 20, 5}, {false, 88, 88, 84, 34, 1, false, false, true}},
            "a frame line at 88,88"},
        {"inside a frame", {{true, 100, 100, 60, 20, 5}, {false, 80, 80, 100, 50, 1, false, false, true}}, nullptr},
        {"on a panel", {{true, 100, 100, 60, 20, 5}, {false, 88, 88, 84, 34, 1}}, nullptr},
        {"moving by", {{true, 100, 100, 40, 20, 5, false, true}, {true, 140, 100, 40, 20, 5}}, nullptr},
        // A message flashed for a player to read stands the while.
        {"flashed onto a text", {{true, 100, 100, 40, 20, 5, false, false, false, true}, {true, 140, 100, 40, 20, 5}},
            "a text at"},
        {"under a flashed plate", {{true, 100, 100, 60, 20, 1}, {false, 150, 90, 60, 40, 5, false, false, false, true}},
            "a picture over it at 150,90"},
        {"touching the line below", {{true, 100, 100, 40, 20, 5}, {true, 110, 121, 40, 20, 5}}, "a text at"},
        {"a line apart", {{true, 100, 100, 40, 20, 5}, {true, 110, 123, 40, 20, 5}}, nullptr},
        {"at the screen's edge", {{true, 600, 100, 40, 20, 5}}, "the screen's edge"},
        {"by the screen's edge", {{true, 597, 100, 40, 20, 5}}, nullptr},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = Shown(c);
        if (!c.with) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind(std::string("text overlap \"") + c.name + "\"", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(std::string(" with ") + c.with), std::string::npos) << lines[0];
    }
}

// A text shows where its letters do: a pop-up that hides all of them is
// over no text, though the faint rim at the end of the title's box (the
// antialiased residue a wide title picture keeps) lies beside it.
TEST_F(TextOverlap, ATitleWhoseLettersAPopUpHidesIsNoOnesNeighbour)
{
    const struct {
        const char* name;
        int popUpW;       // the pop-up at 50,50, 200 high, in front
        const char* with; // what the report names beside the title; null: nothing
    } cases[] = {
        {"its faint rim beside the pop-up", 145, nullptr},
        {"letters beside the pop-up", 120, "a picture over it at 50,50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        // Letters in columns 10-79, nearly clear pixels (20 of 255) in 95-99.
        std::vector<unsigned char> rgba(100 * 20 * 4, 0xFF), alpha(100 * 20, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) alpha[y * 100 + x] = x >= 10 && x < 80 ? 255 : x >= 95 ? 20 : 0;
        Bitmap* b = Solid(100, 20, kInk);
        b->TTFtoCData(rgba.data(), alpha.data(), 100, 20);
        b->AssignName((std::string(kTextPictureMark) + c.name).c_str());
        Sprite* title = new Sprite(b, SF_ONSCREEN);
        title->SetCord(100, 100, 1, 0);
        Sprite* popUp = new Sprite(Solid(c.popUpW, 200, kFace), SF_ONSCREEN | SF_CLICKABLE);
        popUp->SetCord(50, 50, 9, 0);
        Stand();
        delete popUp;
        delete title;
        world->ShowAll();
        const std::vector<std::string> lines = OverlapLinesSince(mark);
        if (!c.with) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_FALSE(lines.empty());
        bool named = false;
        for (const std::string& l : lines) named = named || l.find(std::string(" with ") + c.with) != std::string::npos;
        EXPECT_TRUE(named) << lines.front();
    }
}

// A second line laid on a title as its member (the code entry's coin line
// under its title) is as much a neighbour as one standing apart.
TEST_F(TextOverlap, ALineLaidOnATitleAsItsMemberIsItsNeighbour)
{
    const struct {
        const char* name;
        int dy;           // the line's place below the title's top
        const char* with; // what the report names beside the title; null: nothing
    } cases[] = {
        {"running into the title", 21, "a text at 110,121"},
        {"a line apart", 24, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        Bitmap* title = Solid(40, 20, kInk);
        title->AssignName((std::string(kTextPictureMark) + "title " + c.name).c_str());
        Bitmap* line = Solid(40, 20, kInk);
        line->AssignName((std::string(kTextPictureMark) + "line " + c.name).c_str());
        Sprite* t = new Sprite(title, SF_ONSCREEN);
        t->SetCord(100, 100, 5, 0);
        Sprite* l = new Sprite(line, 0);
        t->Members = new List();
        t->Members->LinkInto(l, 2);
        l->SetCord(10, static_cast<float>(c.dy), 0, 0);
        Stand();
        delete t;
        world->ShowAll();
        const std::vector<std::string> lines = OverlapLinesSince(mark);
        if (!c.with) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(std::string(" with ") + c.with), std::string::npos) << lines[0];
    }
}

// The operator toolkit lays a button's caption as a sprite of its own in
// the face's box: its letters keep their margin inside that face too.
TEST_F(TextOverlap, ACaptionLaidInItsButtonsBoxKeepsItsMargin)
{
    const struct {
        const char* name;
        int inset; // clear columns and rows round the caption's letters
        bool told;
    } cases[] = {
        {"letters to the face's edge", 1, true},
        {"letters with their margin", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        // The toolkit's face takes no touch itself.
        Sprite* face = new Sprite(Solid(100, 40, kFace), SF_ONSCREEN);
        face->SetCord(100, 100, 1, 0);
        Bitmap* letters = Solid(100, 40, kInk);
        rectfill(letters->AllegBmp, 0, 0, 99, c.inset - 1, 0);
        rectfill(letters->AllegBmp, 0, 40 - c.inset, 99, 39, 0);
        rectfill(letters->AllegBmp, 0, 0, c.inset - 1, 39, 0);
        rectfill(letters->AllegBmp, 100 - c.inset, 0, 99, 39, 0);
        letters->AssignName((std::string(kTextPictureMark) + c.name).c_str());
        Sprite* caption = new Sprite(letters, SF_ONSCREEN);
        caption->SetCord(100, 100, 2, 0);
        Stand();
        delete caption;
        delete face;
        world->ShowAll();
        bool told = false;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            told = told || all[i].find("with no margin inside its control") != std::string::npos;
        EXPECT_EQ(told, c.told);
    }
}

// A caption that belongs to its button (a member of its face) is weighed
// against that face too: letters running past its edge, a caption wider
// than its button, are told; letters inside it keep their margin, though
// the caption's picture be wider than the face.
TEST_F(TextOverlap, ACaptionRunningPastItsOwnButtonIsReported)
{
    const struct {
        const char* name;
        int x, w;         // the caption's picture in the face (80 x 40), at y 10, 20 high
        int inkX, inkW;   // its letters in its picture
        const char* with; // null: nothing
    } cases[] = {
        {"wider than its button", -10, 100, 0, 100, "letters past its control's edge at 100,100"},
        {"past the right edge", 20, 70, 0, 70, "letters past its control's edge at 100,100"},
        {"letters inside a wide picture", -20, 120, 25, 70, nullptr},
        {"letters on the rim of a wide picture", -20, 120, 21, 78, "no margin inside its control at 100,100"},
        {"inside its button", 10, 60, 0, 60, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        Sprite* face = new Sprite(Solid(80, 40, kFace), SF_ONSCREEN | SF_CLICKABLE);
        face->SetCord(100, 100, 1, 0);
        Bitmap* letters = Solid(c.w, 20, kInk);
        if (c.inkX > 0) rectfill(letters->AllegBmp, 0, 0, c.inkX - 1, 19, 0);
        if (c.inkX + c.inkW < c.w) rectfill(letters->AllegBmp, c.inkX + c.inkW, 0, c.w - 1, 19, 0);
        letters->AssignName((std::string(kTextPictureMark) + c.name).c_str());
        Sprite* caption = new Sprite(letters, SF_ONSCREEN);
        caption->SetCord(static_cast<float>(c.x), 10, 1, 0);
        face->Members = new List();
        face->Members->LinkInto(caption, 1);
        Stand();
        delete face;
        world->ShowAll();
        const std::vector<std::string> lines = OverlapLinesSince(mark);
        if (!c.with) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? std::string("nothing told") : lines.back());
        EXPECT_EQ(lines[0].rfind(std::string("text overlap \"") + c.name + "\"", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(std::string(" with ") + c.with), std::string::npos) << lines[0];
    }
}

} // namespace

namespace {

// A text whose letters (a few strokes of its colour, the ground showing
// between them) stand on a panel: told when the two are nearly one colour,
// though something of another colour (a flag's band) lies in its box under
// its last letters, or a dark shadow lies right behind them; a shadow
// filling the gaps between the letters is not taken for their ground.
TEST_F(TextOverlap, ATextOnAGroundOfNearlyItsColourIsReported)
{
    auto rgb = [](int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); };
    constexpr uint16_t kNone = 0;
    const struct {
        const char* name;
        uint16_t ink, ground;
        uint16_t band;   // a picture under the text's last letters
        uint16_t shadow; // the same text a pixel down and 1 or 2 right, behind
        int shadowDx;
        bool told;
        // Letters with an antialiased side (a stroke's first column 59%
        // drawn), and the columns from which a panel in front hides them.
        bool rim = false;
        int hiddenFrom = 0;
        // Lines of letters, 20 rows each, 4 blank rows apart, and the row
        // from which a panel in front hides them.
        int lines = 1;
        int hiddenBelow = 0;
    } cases[] = {
        {"white on navy", rgb(250, 250, 250), rgb(20, 30, 70), kNone, kNone, 0, false},
        {"dark on gold", rgb(40, 50, 90), rgb(220, 180, 60), kNone, kNone, 0, false},
        {"cream on pale yellow", rgb(255, 244, 214), rgb(250, 232, 150), kNone, kNone, 0, true},
        {"grey on teal", rgb(96, 120, 120), rgb(20, 84, 88), kNone, kNone, 0, true},
        {"cream on pale yellow by a dark band", rgb(255, 244, 214), rgb(250, 232, 150), rgb(40, 20, 20), kNone, 0,
            true},
        {"white on navy by a white band", rgb(250, 250, 250), rgb(20, 30, 70), rgb(250, 250, 250), kNone, 0, false},
        {"white with a dark shadow on pale yellow", rgb(250, 250, 250), rgb(250, 232, 150), kNone, rgb(30, 30, 30), 1,
            true},
        {"dark with a dark shadow in its gaps on pale yellow", rgb(30, 30, 60), rgb(250, 232, 150), kNone,
            rgb(40, 40, 40), 2, false},
        {"yellow on gold", rgb(255, 228, 28), rgb(170, 130, 30), kNone, kNone, 0, true},
        {"grey on pale grey", rgb(92, 92, 92), rgb(240, 240, 240), kNone, kNone, 0, false, true},
        // A ticker coming into its window: only its first stroke's side.
        {"grey on pale grey, its first column showing", rgb(92, 92, 92), rgb(240, 240, 240), kNone, kNone, 0, false,
            true, 1},
        {"cream on pale yellow, two thirds showing", rgb(255, 244, 214), rgb(250, 232, 150), kNone, kNone, 0, true,
            true, 40},
        // Two whole lines showing are letters enough, however tall the
        // whole text.
        {"cream on pale yellow, three lines, the last under a panel", rgb(255, 244, 214), rgb(250, 232, 150), kNone,
            kNone, 0, true, false, 0, 3, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        const int height = 24 * c.lines - 4;
        Sprite* panel = new Sprite(Solid(100, height + 20, c.ground), SF_ONSCREEN);
        panel->SetCord(90, 90, 1, 0);
        Sprite* band = nullptr;
        if (c.band != kNone) {
            band = new Sprite(Solid(12, 24, c.band), SF_ONSCREEN);
            band->SetCord(162, 98, 3, 0);
        }
        auto letters = [&](uint16_t ink) {
            Bitmap* b = Solid(60, height, ink);
            if (c.rim) {
                // Strokes of three columns, the first drawn 59%, a column apart.
                std::vector<unsigned char> rgba(60 * 20 * 4), alpha(60 * 20);
                for (int i = 0; i < 60 * 20; ++i) {
                    rgba[i * 4] = static_cast<unsigned char>(getr16(ink));
                    rgba[i * 4 + 1] = static_cast<unsigned char>(getg16(ink));
                    rgba[i * 4 + 2] = static_cast<unsigned char>(getb16(ink));
                    alpha[i] = (i % 60) % 4 == 0 ? 151 : (i % 60) % 4 == 3 ? 0 : 255;
                }
                b->TTFtoCData(rgba.data(), alpha.data(), 60, 20);
            } else {
                for (int x = 0; x < 60; x += 4) rectfill(b->AllegBmp, x + 2, 0, x + 3, height - 1, 0);
                for (int line = 1; line < c.lines; ++line)
                    rectfill(b->AllegBmp, 0, 24 * line - 4, 59, 24 * line - 1, 0);
            }
            b->AssignName((std::string(kTextPictureMark) + c.name).c_str());
            return b;
        };
        Sprite* shadow = nullptr;
        if (c.shadow != kNone) {
            shadow = new Sprite(letters(c.shadow), SF_ONSCREEN);
            shadow->SetCord(static_cast<float>(110 + c.shadowDx), 101, 4, 0);
        }
        Sprite* text = new Sprite(letters(c.ink), SF_ONSCREEN);
        text->SetCord(110, 100, 5, 0);
        Sprite* front = nullptr;
        if (c.hiddenFrom > 0) {
            front = new Sprite(Solid(80, 40, rgb(20, 84, 88)), SF_ONSCREEN);
            front->SetCord(static_cast<float>(110 + c.hiddenFrom), 90, 6, 0);
        }
        if (c.hiddenBelow > 0) {
            front = new Sprite(Solid(80, height - c.hiddenBelow + 10, rgb(20, 84, 88)), SF_ONSCREEN);
            front->SetCord(100, static_cast<float>(100 + c.hiddenBelow), 6, 0);
        }
        Stand();
        delete front;
        delete text;
        delete shadow;
        delete band;
        delete panel;
        world->ShowAll();
        bool told = false;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            told = told
                || all[i].rfind(std::string("text on a background of nearly its colour \"") + c.name + "\"", 0) == 0;
        EXPECT_EQ(told, c.told);
    }
}

} // namespace

namespace {

// A title painted into a logo (its box given beside the picture) is a text
// too: a picture in front over part of it is told, naming the logo; a
// picture beside it, or one over the logo's bare part, is not. The box is
// scaled with the logo as it is shown.
TEST_F(TextOverlap, ATitlePaintedIntoAPictureIsSeenUnderAPictureInFront)
{
    const struct {
        const char* name;
        int scalePct;       // the logo shown at this size
        int coverX, coverY; // the picture in front, 30 x 30
        bool told;
    } cases[] = {
        {"over the title", 100, 170, 95, true},
        {"beside the title", 100, 232, 95, false},
        {"over the bare part", 100, 100, 125, false},
        {"over the title of the logo drawn smaller", 50, 122, 95, true},
        {"where the title would be at full size", 50, 130, 109, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        Bitmap* logoBmp = Solid(140, 52, kFace);
        // The title's letters, then its box beside the picture: from
        // column 50 to 129, rows 4 to 33.
        rectfill(logoBmp->AllegBmp, 50, 4, 129, 33, kInk);
        NotePaintedTexts(logoBmp, "game/logos/test", {{50, 4, 80, 30, "Demo"}});
        Sprite* logo = new Sprite(logoBmp, SF_ONSCREEN);
        logo->SetCord(100, 90, 1, 0);
        logo->ScaleX = logo->ScaleY = c.scalePct * 0x10000 / 100;
        Sprite* arrow = new Sprite(Solid(30, 30, 0x001F), SF_ONSCREEN);
        arrow->SetCord(static_cast<float>(c.coverX), static_cast<float>(c.coverY), 5, 0);
        Stand();
        delete arrow;
        delete logo;
        world->ShowAll();
        std::string told;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].rfind("text overlap \"Demo\"", 0) == 0) told = all[i];
        EXPECT_EQ(!told.empty(), c.told) << told;
        if (c.told) {
            EXPECT_NE(told.find("a picture over it at " + std::to_string(c.coverX)), std::string::npos) << told;
            EXPECT_NE(told.find("painted into game/logos/test"), std::string::npos) << told;
        }
    }
}

// The lines of a painted title whose boxes meet run into each other; lines
// a pixel apart do not.
TEST_F(TextOverlap, PaintedTitleLinesThatMeetAreReported)
{
    const struct {
        const char* name;
        int secondTop; // the second line's top row; the first ends on row 25
        bool told;
    } cases[] = {{"lines meeting", 24, true}, {"lines apart", 27, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        Bitmap* logoBmp = Solid(140, 60, kFace);
        NotePaintedTexts(logoBmp, "game/logos/two", {{30, 4, 80, 22, "Maze"}, {30, c.secondTop, 80, 22, "Runner"}});
        Sprite* logo = new Sprite(logoBmp, SF_ONSCREEN);
        logo->SetCord(100, 90, 1, 0);
        Stand();
        delete logo;
        world->ShowAll();
        std::string told;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].find("with a painted line") != std::string::npos) told = all[i];
        EXPECT_EQ(!told.empty(), c.told) << told;
    }
}

// A control partly under another control, or under a panel that hides part
// of its caption or lays a text of its own on it, is told; a panel over
// its bare edge, what lies wholly on it and a pop-up over all of it are
// the layout's own doing. A caption on its face's rim is told too.
TEST_F(TextOverlap, AControlUnderAnotherControlOrAPanelIsReported)
{
    struct Cover {
        int x, y, w, h;
        bool touchable;
        bool text; // carries a text member 30 x 10 at (-60, 40) of it
    };
    const struct {
        const char* name;
        Cover cover;      // in front of the control: 100 x 40 at 100,100
        int captionX;     // its caption, 40 x 16 at captionX, 112
        const char* told; // the report's word, or null
    } cases[] = {
        {"under another control", {180, 100, 100, 40, true, false}, 110, "under another control"},
        {"a panel over its bare edge", {180, 90, 100, 60, false, false}, 110, nullptr},
        {"a panel over its caption", {135, 90, 100, 60, false, false}, 110, "its caption under a panel"},
        {"a panel's text on it", {180, 90, 100, 60, false, true}, 110, "a panel's text"},
        {"a control laid wholly on it", {150, 105, 20, 20, true, false}, 110, nullptr},
        {"under a pop-up", {50, 50, 300, 300, true, false}, 110, nullptr},
        {"under a pop-up but its rim", {102, 98, 96, 44, true, false}, 110, nullptr},
        {"under a pop-up but a strip of it", {106, 98, 200, 44, true, false}, 110, "under another control"},
        {"its caption on the rim", {400, 300, 10, 10, false, false}, 101, "no margin inside its control"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        Sprite* control = new Sprite(Solid(100, 40, kFace), SF_ONSCREEN | SF_CLICKABLE);
        control->SetCord(100, 100, 1, 0);
        Bitmap* captionBmp = Solid(40, 16, kInk);
        captionBmp->AssignName((std::string(kTextPictureMark) + "caption").c_str());
        Sprite* caption = new Sprite(captionBmp, SF_ONSCREEN);
        caption->SetCord(static_cast<float>(c.captionX - 100), 12, 1, 0);
        control->Members = new List();
        control->Members->LinkInto(caption, 1);
        Sprite* cover = new Sprite(Solid(c.cover.w, c.cover.h, 0x001F), SF_ONSCREEN);
        cover->SetCord(static_cast<float>(c.cover.x), static_cast<float>(c.cover.y), 5, 0);
        if (c.cover.touchable) cover->Flags |= SF_CLICKABLE;
        if (c.cover.text) {
            Bitmap* t = Solid(30, 10, kInk);
            t->AssignName((std::string(kTextPictureMark) + "panel text").c_str());
            Sprite* text = new Sprite(t, SF_ONSCREEN);
            text->SetCord(-60, 40, 1, 0);
            cover->Members = new List();
            cover->Members->LinkInto(text, 1);
        }
        Stand();
        delete cover;
        delete control;
        world->ShowAll();
        std::string told;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            if ((all[i].rfind("control covered ", 0) == 0 || all[i].find("no margin") != std::string::npos)
                && told.empty())
                told = all[i];
        if (!c.told) {
            EXPECT_EQ(told, "");
            continue;
        }
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
}

// A control's face lit for a moment (the player buttons light one after
// another, each for less than the time a screen takes to stand) changes
// without moving: its caption is weighed on that face on the frame it is
// shown, though the control itself leaves the rest as it changes.
TEST_F(TextOverlap, ACaptionIsWeighedOnAFaceLitForAMoment)
{
    auto rgb = [](int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); };
    const struct {
        const char* name;
        uint16_t lit;
        bool told;
    } cases[] = {
        {"white on pale green", rgb(170, 240, 170), true},
        {"white on dark green", rgb(20, 90, 30), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        Bitmap* normal = Solid(100, 40, rgb(20, 60, 20));
        Bitmap* lit = Solid(100, 40, c.lit);
        Sprite* control = new Sprite(normal, SF_ONSCREEN | SF_CLICKABLE);
        control->SetCord(100, 100, 1, 0);
        Bitmap* letters = Solid(60, 16, rgb(250, 250, 250));
        for (int x = 0; x < 60; x += 4) rectfill(letters->AllegBmp, x + 2, 0, x + 3, 15, 0);
        letters->AssignName((std::string(kTextPictureMark) + c.name).c_str());
        Sprite* caption = new Sprite(letters, SF_ONSCREEN);
        caption->SetCord(20, 12, 1, 0);
        control->Members = new List();
        control->Members->LinkInto(caption, 1);
        // A picture beside it, at rest the while: the screen is looked at
        // anew on the frame the control leaves the rest.
        Sprite* neighbour = new Sprite(Solid(60, 40, rgb(20, 30, 70)), SF_ONSCREEN);
        neighbour->SetCord(300, 300, 1, 0);
        Stand();
        // Its return to the normal face still to come: a part with an event
        // to run counts as moving, and its caption is out of the rest.
        control->SetBmp(lit, 0);
        control->SetBmp(normal, 60000);
        for (int frame = 0; frame < 3; ++frame) {
            world->ShowAll();
            world->Now += 50;
        }
        control->SetBmp(normal, 0);
        for (int frame = 0; frame < 8; ++frame) {
            world->ShowAll();
            world->Now += 50;
        }
        delete control;
        delete neighbour;
        world->ShowAll();
        bool told = false;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            told = told
                || all[i].rfind(std::string("text on a background of nearly its colour \"") + c.name + "\"", 0) == 0;
        EXPECT_EQ(told, c.told);
    }
}

// A caption painted into a button's picture, its box and ink given beside
// the picture, is weighed on every face the screen shows it on as a caption
// the program draws is: the picture as loaded, its lit copy (the face
// brightened, as the game menu lights its players buttons) at rest or
// lit for a moment, the line naming the picture. A dark shadow the art laid
// under the letters is no help to them; a painted title without its ink
// named is not weighed.
TEST_F(TextOverlap, ACaptionPaintedIntoAPictureIsWeighedOnEveryFace)
{
    auto rgb = [](int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); };
    enum Shown { kAsLoaded, kLitCopy, kLitForAMoment };
    const struct {
        const char* name;
        uint16_t face, ink;
        int inkRgb;  // as the side file names it; -1: not named
        bool shadow; // a dark copy of the letters a pixel down and right
        Shown shown;
        const char* told; // the picture the line names, or null
    } cases[] = {
        {"white on pale green", rgb(170, 240, 170), rgb(255, 255, 255), 0xFFFFFF, false, kAsLoaded, "game/buttons/cap"},
        {"dark on light", rgb(230, 230, 200), rgb(40, 30, 10), 0x281E0A, false, kAsLoaded, nullptr},
        {"white on dark green", rgb(20, 70, 25), rgb(255, 255, 255), 0xFFFFFF, false, kAsLoaded, nullptr},
        {"white on pale yellow over a dark shadow", rgb(250, 232, 150), rgb(255, 255, 255), 0xFFFFFF, true, kAsLoaded,
            "game/buttons/cap"},
        {"white on mid green, lit", rgb(60, 130, 60), rgb(255, 255, 255), 0xFFFFFF, true, kLitCopy,
            "game/buttons/cap recoloured"},
        {"white on dark green, lit", rgb(10, 40, 12), rgb(255, 255, 255), 0xFFFFFF, true, kLitCopy, nullptr},
        {"white on mid green, lit for a moment", rgb(60, 130, 60), rgb(255, 255, 255), 0xFFFFFF, true, kLitForAMoment,
            "game/buttons/cap recoloured"},
        {"white on dark green, lit for a moment", rgb(10, 40, 12), rgb(255, 255, 255), 0xFFFFFF, true, kLitForAMoment,
            nullptr},
        {"no ink named", rgb(170, 240, 170), rgb(255, 255, 255), -1, false, kAsLoaded, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = testsupport::ReportLog(report_).Mark();
        // Letters: strokes two pixels wide, three apart, in rows 12 to 27
        // of a face 100 x 40; the shadow under them a pixel down and right.
        Bitmap* normal = Solid(100, 40, c.face);
        for (int x = 20; x < 80; x += 5) {
            if (c.shadow) rectfill(normal->AllegBmp, x + 1, 13, x + 2, 28, rgb(20, 20, 28));
            rectfill(normal->AllegBmp, x, 12, x + 1, 27, c.ink);
        }
        PaintedText caption{20, 12, 57, 16, c.name};
        caption.ink = c.inkRgb;
        caption.shadow = c.shadow ? 1 : 0;
        NotePaintedTexts(normal, "game/buttons/cap", {caption});
        Bitmap* lit
            = c.shown == kAsLoaded ? nullptr : world->CopyCompBitmap(normal, 450, 0, 0, 0, 450, 0, 0, 0, 450, 1);
        Sprite* button = new Sprite(c.shown == kLitCopy ? lit : normal, SF_ONSCREEN | SF_CLICKABLE);
        button->SetCord(100, 100, 1, 0);
        Sprite* neighbour = new Sprite(Solid(60, 40, rgb(20, 30, 70)), SF_ONSCREEN);
        neighbour->SetCord(300, 300, 1, 0);
        Stand();
        if (c.shown == kLitForAMoment) {
            button->SetBmp(lit, 0);
            button->SetBmp(normal, 60000);
            for (int frame = 0; frame < 3; ++frame) {
                world->ShowAll();
                world->Now += 50;
            }
            button->SetBmp(normal, 0);
            Stand();
        }
        delete button;
        delete neighbour;
        world->ShowAll();
        std::string told;
        const auto all = testsupport::ReportLog(report_).Lines();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].rfind(std::string("text on a background of nearly its colour \"") + c.name + "\"", 0) == 0)
                told = all[i];
        EXPECT_EQ(!told.empty(), c.told != nullptr) << told;
        if (c.told) {
            EXPECT_NE(told.find(std::string("painted into ") + c.told + " screen"), std::string::npos) << told;
        }
    }
}

// The side file's lines, as the generator writes them and the machine reads
// them back; a line that is no box and text is left out.
TEST(PaintedTextFile, ReadsBackWhatIsWritten)
{
    std::vector<PaintedText> texts{{50, 4, 80, 14, "Demo"}, {4, 18, 130, 16, "Card Poker"}, {8, 6, 60, 12, "PLAYER"},
        {8, 20, 60, 12, "#1 PLAYER"}, {8, 20, 60, 12, "#abcdef"}};
    texts[2].ink = 0x281E0A;
    texts[3].ink = 0xFFFFFF;
    texts[3].shadow = 2;
    const std::vector<PaintedText> back = ParsePaintedTexts(FormatPaintedTexts(texts) + "junk\n1 2 0 4 empty\n");
    ASSERT_EQ(back.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back[i].x, texts[i].x);
        EXPECT_EQ(back[i].y, texts[i].y);
        EXPECT_EQ(back[i].w, texts[i].w);
        EXPECT_EQ(back[i].h, texts[i].h);
        EXPECT_EQ(back[i].text, texts[i].text);
        EXPECT_EQ(back[i].ink, texts[i].ink);
        EXPECT_EQ(back[i].shadow, texts[i].shadow);
    }
}

} // namespace
