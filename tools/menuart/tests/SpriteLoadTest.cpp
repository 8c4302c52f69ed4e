// The generated pictures through the world's own picture loader, which
// converts a source picture (and any numbered frames after it) to a
// compressed sprite file on first use: every loading frame must come back
// as one picture under its own name, and the sparkle as one animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <dirent.h>

#include "Bitmap.h"
#include "CData.h"
#include "Compositor.h"
#include "ListSampling.h"
#include "MenuArtMachine.h"
#include "Painter.h"
#include "RowLogoFit.h"
#include "SpriteFile.h"
#include "kglob.h"

namespace {

struct Chain {
    Bitmap* First = nullptr;
    ~Chain()
    {
        // As the world deletes a picture: the frames after the first, then it.
        if (!First) return;
        for (Bitmap* b = First->NextFrame; b;) {
            Bitmap* next = b->NextFrame;
            delete b;
            b = next;
        }
        delete First;
    }
    int Frames() const
    {
        int n = 0;
        for (Bitmap* b = First; b; b = b->NextFrame) ++n;
        return n;
    }
};

// Loads a name as the menus do (transparent, every frame); the frame count,
// 0 when nothing loaded. Every frame must have the given size.
int Load(const std::string& name, int w, int h)
{
    Chain c;
    c.First = new Bitmap(0, 0, 1, &KGlob.Video, 16);
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    if (LoadSpritexx(buf.data(), 1, 1.0f, c.First) != 1) return 0;
    for (Bitmap* b = c.First; b; b = b->NextFrame) {
        EXPECT_EQ(b->Width, w) << name;
        EXPECT_EQ(b->Height, h) << name;
    }
    return c.Frames();
}

class SpriteLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(MenuArtMachine().empty());
        std::string folder = MenuArtMachine() + "/usr/local/share/orvel/menugraphics/";
        ASSERT_LT(folder.size(), sizeof FileLoc);
        std::strcpy(FileLoc, folder.c_str());
    }
    void TearDown() override { FileLoc[0] = 0; }
};

TEST_F(SpriteLoad, EveryLoadingFrameLoadsAloneUnderItsOwnName)
{
    // In the order the loading animation asks for them, twice: the second
    // round reads the compressed files the first one wrote.
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n <= 26; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "load/load%04d", n);
            EXPECT_EQ(Load(name, 260, 28), 1) << name << " round " << round;
        }
}

TEST_F(SpriteLoad, PicturesAndTheSparkleAnimation)
{
    struct Case {
        const char* name;
        int frames, w, h;
    };
    const Case cases[] = {
        {"main/sparkle/sprk0000", 12, 40, 40},
        {"insert", 1, 314, 107},
        {"game/logos/demo", 1, 140, 52},
        {"main/cats/action", 1, 100, 76},
        {"hiscore/hdone.img", 1, 178, 55},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.name, c.w, c.h), c.frames) << c.name;
}

// The price list and the high-score list as the main menu draws them: each
// game logo, loaded as the menus load it, fitted into the row pictures
// loaded the same way (RowLogoFit.h) and drawn by the compositor, shows on
// each screen pixel the logo pixel ListSampling names, and nothing where it
// names none. The painter keeps its titles legible by ListSampling and the
// sizes ListShrinks gives, so both must be what the screen shows.
TEST_F(SpriteLoad, TheListsShowEachLogoPixelListSamplingNames)
{
    auto width = [](const char* name) {
        Chain c;
        c.First = new Bitmap(0, 0, 1, &KGlob.Video, 16);
        std::vector<char> buf(name, name + std::strlen(name) + 1);
        return LoadSpritexx(buf.data(), 1, 1.0f, c.First) == 1 ? c.First->Width : 0;
    };
    const struct {
        const char* list;
        RowLogoBox box;
    } lists[] = {{"the price list", PriceRowLogoBox(width("main/options/pricewin"))},
        {"the high-score list", HighScoreRowLogoBox(width("main/options/hiscrwin"))}};

    std::vector<uint8_t> pool(1 << 22);
    DGMem = pool.data();
    DGSize = static_cast<uint32_t>(pool.size());
    DGAInitGraph();
    std::vector<uint16_t> frame(size_t(COMP_SCREEN_W) * COMP_SCREEN_H, 0);
    CompositorSetBackground(nullptr, COMP_SCREEN_W);
    CompositorSetFrame(frame.data(), COMP_SCREEN_W);
    constexpr int kX = 100, kY = 100;

    const std::string folder = std::string(FileLoc) + "game/logos/";
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pcx") == 0) names.push_back(n.substr(0, n.size() - 4));
        }
        closedir(d);
    }
    int logos = 0;
    for (const std::string& n : names) {
        const std::string name = "game/logos/" + n;
        Chain c;
        c.First = new Bitmap(0, 0, 1, &KGlob.Video, 16);
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back(0);
        ASSERT_EQ(LoadSpritexx(buf.data(), 1, 1.0f, c.First), 1) << name;
        Bitmap* logo = c.First;
        if (!logo->CData) logo->Compress(true);
        ASSERT_NE(logo->CData, nullptr) << name;
        const int w = logo->Width, h = logo->Height;
        ++logos;
        // The logo's own pixels, 0 where it is clear.
        std::vector<uint16_t> source(size_t(w) * h, 0);
        DrawCompBitmap(source.data(), logo->CData, 0, 0, w, h);
        std::vector<char> drawn(source.size());
        for (size_t i = 0; i < source.size(); ++i) drawn[i] = source[i] != 0;

        const std::vector<ListShrink> painted = ListShrinks(w, h);
        ASSERT_EQ(painted.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const int32_t scale = RowLogoScale(w, h, lists[k].box);
            const int shownW = RowLogoShown(scale, w), shownH = RowLogoShown(scale, h);
            EXPECT_EQ(painted[k].shownW, shownW) << name << " on " << lists[k].list << ": the painter's width";
            EXPECT_EQ(painted[k].shownH, shownH) << name << " on " << lists[k].list << ": the painter's height";

            std::fill(frame.begin(), frame.end(), 0);
            DGAInitGraph();
            ClearSpriteScreen();
            logo->SetScale(shownW, shownH);
            ASSERT_NE(logo->DrawtoVBZ(kX, kY, 0), 0u) << name;
            DrawSpriteScreen();

            const int64_t xs = painted[k].xs, ys = painted[k].ys;
            const std::vector<int> rows = ShrunkRows(h, ys);
            int wrong = 0, atX = 0, atY = 0;
            uint16_t saw = 0, named = 0;
            for (int y = 0; y < h; ++y) {
                std::vector<int> cols;
                if (y < int(rows.size()))
                    cols = ShrunkColumns(std::vector<char>(drawn.begin() + rows[size_t(y)] * w,
                                             drawn.begin() + (rows[size_t(y)] + 1) * w),
                        xs);
                for (int x = 0; x < w; ++x) {
                    const int sx = x < int(cols.size()) ? cols[size_t(x)] : -1;
                    const uint16_t want = sx < 0 ? 0 : source[size_t(rows[size_t(y)] * w + sx)];
                    const uint16_t got = frame[size_t(kY + y) * COMP_SCREEN_W + size_t(kX + x)];
                    if (got != want && wrong++ == 0) std::tie(atX, atY, saw, named) = std::tie(x, y, got, want);
                }
            }
            EXPECT_EQ(wrong, 0) << name << " on " << lists[k].list << " (" << shownW << " x " << shownH
                                << "): " << wrong << " pixels differ from ListSampling's, the first at " << atX << ","
                                << atY << " of the list's logo: 0x" << std::hex << saw << " shown, 0x" << named
                                << " named";
        }
        logo->SetScaleOff();
    }
    ClearSpriteScreen();
    CompositorSetFrame(nullptr, COMP_SCREEN_W);
    DGMem = nullptr;
    DGSize = 0;
    EXPECT_GT(logos, 50);
}

} // namespace
