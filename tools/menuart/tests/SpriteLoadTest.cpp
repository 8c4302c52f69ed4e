// The generated pictures through the world's own picture loader, which
// converts a source picture (and any numbered frames after it) to a
// compressed sprite file on first use: every loading frame must come back
// as one picture under its own name, and the sparkle as one animation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "MenuArtMachine.h"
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

} // namespace
