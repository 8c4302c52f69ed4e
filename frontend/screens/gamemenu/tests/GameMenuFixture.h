// The game menu's test fixture, shared by the game menu's tests and the
// network games menu's, which borrows the game menu's panels and buttons: a
// world without a display driven by a virtual clock, the buttons' pictures
// written into the test's machine root so that LoadGraphics builds the real
// buttons, and the game logos as the test's own bitmaps.
#pragma once
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "GameMenuScreen.h"
#include "MachineRoot.h"
#include "GameMenuButtons.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "MenuRoot.h"
#include "Sprite.h"
#include "TestFiles.h"
#include "World.h"
#include "kglob.h"

namespace {

constexpr int LOGO_W = 140, LOGO_H = 52;

uint32_t fakeClock = 0;

void WritePicture(const std::string& name, int w, int h)
{
    menu_test::WriteMenuPicture(name, w, h, 60, 120, 200);
}

class Env : public menu_test::MenuRootEnvironment {
public:
    Env() : MenuRootEnvironment("korba-gamemenu", {"/var/config"}) { }
    void Prepare() override
    {
        WritePicture("game/buttons/gamebutt", LOGO_W, LOGO_H);
        WritePicture("game/buttons/morebutt", LOGO_W, LOGO_H);
        WritePicture("game/prosports01", 40, 24);
        WritePicture("game/prosports02", 40, 24);
        // The master picture, the quiz tables' heading and the information
        // window at the machine's sizes: the layout tests weigh them
        // against each other.
        WritePicture("game/velamstr", 260, 90);
        WritePicture("game/trivhelp", 300, 18);
        WritePicture("game/gameinfo", 415, 273);
        for (const char* p : {"p1butt", "p1butta", "p2butt", "p2butta", "p3butt", "p3butta", "p4butt", "p4butta",
                 "rvbuttg", "tdbuttg", "playbutt", "stopbutt", "infobutt", "menuback"})
            WritePicture(std::string("game/buttons/") + p, 70, 46);
    }
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

class GameMenuTest : public MenuWorld {
protected:
    void SetUp() override
    {
        fakeClock = 100000;
        WorldSetTimer([]() -> uint32_t { return fakeClock; });
        RealTimeOffset = 0;
        MenuWorld::SetUp();
        world->Now = world->PrevTime = fakeClock;
        PaintIntoMemory();

        std::memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
        NVRAMData.CurrentLanguage = LANG_ENGLISH;
        KGlob.GameCount = MAX_GAMES;
        KGlob.EditionCheck = nullptr; // Zolt: everything is placed at once
        move_delay = 0;
        for (int g = 0; g < MAX_GAMES; ++g) {
            GameData& d = KGlob.Games[g];
            std::memset(&d, 0, sizeof d);
            std::snprintf(d.ArtName, sizeof d.ArtName, "game%03d", g);
            d.LanguageMask = LANG_ENGLISH;
            d.MaxPlayers = 1;
            d.Price = 1;
            // Enabled and placed, as a machine's games are.
            NVRAMData.Games[g].Status = 3;
        }

        screen = GameMenuScreen::GetInstance();
        testing::internal::CaptureStderr();
        screen->LoadGraphics();
        testing::internal::GetCapturedStderr();
        // Every game but 101 has a logo, as the machine's content gives it.
        for (int g = 0; g < GAME_LOGO_COUNT; ++g) {
            Bitmap* b = nullptr;
            if (g != GAME_IN_MENU) {
                b = new Bitmap(LOGO_W, LOGO_H, 1, &KGlob.Video, 16);
                logos.push_back(b);
            }
            GameLogos[g] = b;
        }
        MenuClass::GetInstance()->SetGameID(NO_GAME);
    }

    void TearDown() override
    {
        GameMenuScreen::DeleteInstance();
        MenuWorld::TearDown();
        for (Bitmap*& l : GameLogos) l = nullptr;
        for (Bitmap* b : logos) delete b;
        logos.clear();
        MelvexLogo = VelaMasterBmp = uparrowBmp = dnarrowBmp = nullptr;
    }

    // One world frame at the virtual clock (flagged sprites are deleted).
    void Frame()
    {
        KGlob.NextFrameDue = fakeClock;
        world->NextFrame(0);
    }
    // Frames of 10 ms until the clock reaches t.
    void FrameTo(uint32_t t)
    {
        while (fakeClock < t) {
            fakeClock = fakeClock + 10 < t ? fakeClock + 10 : t;
            Frame();
        }
    }

    // Refreshes one category with the games listed in its slots.
    void Offer(unsigned char cat, const std::vector<int>& games)
    {
        for (size_t s = 0; s < games.size(); ++s) NVRAMData.Categories[cat][s] = static_cast<uint8_t>(games[s]);
        testing::internal::CaptureStderr();
        screen->RefreshCategory(cat);
        testing::internal::GetCapturedStderr();
    }

    static std::vector<GameMenuButton*> Buttons(ButtonGroup* page)
    {
        std::vector<GameMenuButton*> out;
        if (!page || !page->Members) return out;
        ListT<Sprite> walk(page->Members);
        for (; walk.Current; walk.Advance(1)) {
            auto* b = dynamic_cast<GameMenuButton*>(walk.Current);
            if (b) out.push_back(b);
        }
        return out;
    }
    static int GamesOn(ButtonGroup* page)
    {
        int n = 0;
        for (GameMenuButton* b : Buttons(page))
            if (b->GetGameID() != 255) ++n;
        return n;
    }
    static GameMenuButton* PageTurn(ButtonGroup* page)
    {
        for (GameMenuButton* b : Buttons(page))
            if (b->GetGameID() == 255) return b;
        return nullptr;
    }
    // The pages of a category in ring order from its first page.
    std::vector<ButtonGroup*> Pages(unsigned char cat)
    {
        std::vector<ButtonGroup*> out;
        ButtonGroup* p = screen->PageGroup[cat];
        while (p && out.size() < 20) {
            out.push_back(p);
            p = p->NextPage;
            if (p == screen->PageGroup[cat]) break;
        }
        return out;
    }
    static std::vector<int> Range(int from, int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i) v.push_back(from + i);
        return v;
    }
    // Whether s is a member of some game button of the category's pages.
    bool BadgeOf(unsigned char cat, Sprite* s)
    {
        for (ButtonGroup* p : Pages(cat))
            for (GameMenuButton* b : Buttons(p))
                if (b->Members && IsInList(ListCursor::HeaderOf(b->Members->Cursor), s)) return true;
        return false;
    }

    GameMenuScreen* screen = nullptr;
    std::vector<Bitmap*> logos;
};

} // namespace
