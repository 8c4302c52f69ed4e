// The credits display, the coin prompt's message, the card-payment check,
// menu prices, language names and the scrolling credits screen, run on a
// real menu world with a virtual clock and without a display.
#include <allegro.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "Categories.h"
#include "Compositor.h"
#include "CreditsDisplay.h"
#include "DbfWriter.h"
#include "Graphics.h"
#include "IdleTimer.h"
#include "MachineRoot.h"
#include "GameMenuScreen.h"
#include "MainMenuScreen.h"
#include "MainMenuButtons.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "OfflineRootEnvironment.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextDesc.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "VirtualClock.h"
#include "WaitFor.h"
#include "World.h"
#include "audiokit.h"
#include "cabkit.h"
#include "kglob.h"
#include "langtran.h"

namespace {

// One root serves every test of the program, so a file written by one test is still there for the
// next unless it is removed.
const auto* const env = ::testing::AddGlobalTestEnvironment(new testsupport::OfflineRootEnvironment("korba-credits"));

using menu_test::VirtualDelay;
using menu_test::VirtualTimer;

// Frames counted by the world's touch sample, with an optional touch put in
// the queue at one of them.
int frames = 0;
// Frames are counted from 1, so -1 never matches and no touch is sent.
int touchAtFrame = -1;
// The largest number of sprites listed at any one frame since SetUp, which shows how many credit
// lines were ever up together.
size_t mostSprites = 0;
// Installed as the world's touch sample. It counts first and compares afterwards, so touchAtFrame
// = 40 puts the touch in the queue during the 40th sample. The sprite count skips the list's last
// node, the one without a Next, because it carries no sprite.
void SampleHook()
{
    ++frames;
    if (frames == touchAtFrame) {
        MouseEventType e{100, 100, 1, 0};
        InsertQue(&e);
    }
    if (KGlob.World && KGlob.World->ScreenList) {
        size_t n = 0;
        for (ListObj* o = KGlob.World->ScreenList->First(); o && o->Next; o = o->Next) ++n;
        mostSprites = std::max(mostSprites, n);
    }
}

// A screen that only records when it was torn down and built.
class ProbeScreen : public BaseScreen {
public:
    // Stores the frame count at the call, so a test can check when the screen was torn down and
    // rebuilt. -1 means it never was.
    void ClearScreen() override { cleared = frames; }
    void BuildScreen() override { built = frames; }
    void ClearDialogs() override { }
    void LoadGraphics() override { }
    int cleared = -1;
    int built = -1;
};

// Copies the listed pointers in list order, leaving out the end node. The casts are unchecked, so
// every object on the list has to be a Sprite.
std::vector<Sprite*> ScreenSprites()
{
    std::vector<Sprite*> out;
    for (ListObj* o = KGlob.World->ScreenList->First(); o && o->Next; o = o->Next)
        out.push_back(static_cast<Sprite*>(static_cast<Group*>(o->Data)));
    return out;
}

// Looks for the pointer alone and never reads through it, so it can also be asked about a sprite
// the world has already deleted.
bool OnScreen(Sprite* s)
{
    auto all = ScreenSprites();
    return std::find(all.begin(), all.end(), s) != all.end();
}

// The flashed message: the one sprite of the pop-up's size.
Sprite* FindPopup()
{
    // The first match in list order wins. Tests that flash several messages therefore get rid of
    // one pop-up before they look for the next.
    for (Sprite* s : ScreenSprites())
        if (s->W == 314.0f && s->H == 107.0f && s->Text) return s;
    return nullptr;
}

// The display's own strip renderer, for comparing pictures.
std::vector<unsigned char> Render(const char* text, const Colour& colour)
{
    // The strip belongs to the caller. Its compressed bytes are copied out before the bitmap is
    // freed, so the result can be compared with Picture at any time.
    std::unique_ptr<Bitmap> b(RenderCreditsStrip(text, colour));
    if (!b || !b->CData) return {};
    return std::vector<unsigned char>(b->CData, b->CData + b->CDataSize);
}

// Copies the bytes, so a picture taken now stays valid after its sprite is gone. A missing sprite,
// bitmap or compressed picture gives an empty vector.
std::vector<unsigned char> Picture(Sprite* s)
{
    if (!s || !s->Bmp || !s->Bmp->CData) return {};
    return std::vector<unsigned char>(s->Bmp->CData, s->Bmp->CData + s->Bmp->CDataSize);
}

// Runs the menu singleton in a real world. The clock and delay are virtual, so waits of hundreds
// of milliseconds cost no real time, and SampleHook counts the frames that pass. The menu object
// outlives each test, so SetUp puts the fields the tests touch back to known values.
class Credits : public MenuWorld {
protected:
    void SetUp() override
    {
        NVRAMData.CurrentLanguage = LANG_ENGLISH;
        WorldSetTimer(VirtualTimer);
        WorldSetDelay(VirtualDelay);
        WorldSetTouchSample(SampleHook);
        frames = 0;
        touchAtFrame = -1;
        mostSprites = 0;
        MenuWorld::SetUp();
        PaintIntoMemory();
        glob_video_mode = GFX_XDGA2;
        QueFlush();
        menu = MenuClass::GetInstance();
        menu->ScreenType = SCREENTYPE_MAIN_MENU;
        menu->ShowCredits = 1;
        menu->CurrentScreen = nullptr;
        menu->CreditsText = nullptr;
        menu->Flags = 0;
        MakeDir("/usr/local/share/orvel/config");
        MakeDir("/usr/local/share/orvel/menugraphics");
    }

    void TearDown() override
    {
        // Sprites still listed belong to the test; the menus' world leaves them.
        CreditsSprite = nullptr;
        // InsertPicture's sprite must not stay reachable through the menu once the world is gone.
        menu->CreditsText = nullptr;
        MenuWorld::TearDown();
        // Freed only after the world is down, because the sprites from InsertPicture still point
        // at these bitmaps.
        for (Bitmap* b : bitmaps) delete b;
        glob_video_mode = 0;
        // The root is shared, and MissingFileDropsTheRequestAndLeavesTheScreen needs this file to
        // be absent whatever ran before it.
        std::remove(MachinePath("/usr/local/share/orvel/config/credits.txt").c_str());
    }

    static void MakeDir(const char* path) { MakeFolders(MachinePath(path)); }

    // Plays the frames one call at a time, so the world clears away deleted sprites and runs due
    // events between them.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) world->PlayMovie(1, 0, nullptr, 0);
    }

    // The "insert" picture of the coin prompt, owned by the test.
    Sprite* InsertPicture(int w, int h)
    {
        Bitmap* b = new Bitmap(w, h, 1, &KGlob.Video, 16);
        clear_to_color(b->AllegBmp, 0xFFFF);
        bitmaps.push_back(b);
        // No SF_OWNBMP here: the bitmap stays with the fixture, which frees it in TearDown.
        Sprite* s = new Sprite(b, SF_ONSCREEN);
        // One pixel below the game menu's place (305, 156), and disabled on the next line, so a
        // test can tell that the message moved the picture and switched it on.
        s->SetCord(305, 157, 20000, 0);
        s->Disable(0, false);
        return s;
    }

    MenuClass* menu = nullptr;
    std::vector<Bitmap*> bitmaps;
};

TEST_F(Credits, DisplayIsRedrawnOnlyWhenTheCounterChangesOrWhenAsked)
{
    NVRAMData.Credits = 3;
    menu->RefreshCredits(nullptr, true);
    Sprite* first = CreditsSprite;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->X, 534.0f);
    EXPECT_EQ(first->Y, 25.0f);
    EXPECT_EQ(first->Z, 1000.0f);
    // A blank strip compresses to a few bytes; the count has ink.
    EXPECT_GT(Picture(first).size(), 64u);

    // Neither a new count nor a forced redraw, so the very same sprite has to stay.
    menu->RefreshCredits(nullptr, false);
    EXPECT_EQ(CreditsSprite, first);
    Frames(2);
    EXPECT_EQ(CreditsSprite, first);
    EXPECT_TRUE(OnScreen(first));

    NVRAMData.Credits = 4;
    menu->RefreshCredits(nullptr, false);
    ASSERT_NE(CreditsSprite, first);
    // The replaced sprite is only marked and moved off the screen. It lives until the next frame,
    // which is why its picture can still be read below.
    EXPECT_TRUE(first->Flags & SF_DELETE);
    EXPECT_EQ(first->X, SPRITE_HIDDEN_X);
    EXPECT_NE(Picture(CreditsSprite), Picture(first));
    Frames(1);
    EXPECT_FALSE(OnScreen(first)); // the world took the old one away

    Sprite* second = CreditsSprite;
    // A forced redraw makes a new sprite even though the count, and so the picture, is the same.
    menu->RefreshCredits(nullptr, true);
    EXPECT_NE(CreditsSprite, second);
    EXPECT_EQ(Picture(CreditsSprite), Picture(second));

    Sprite* third = CreditsSprite;
    // A message redraws the display too, although the count is still 4 and nothing was forced.
    menu->RefreshCredits("INSERT COINS", false);
    EXPECT_NE(CreditsSprite, third);
}

TEST_F(Credits, HiddenDisplayStaysOffScreen)
{
    menu->ShowCredits = 0;
    menu->RefreshCredits(nullptr, true);
    // The sprite is still made when the display is hidden. It is only parked at the hidden
    // position.
    ASSERT_NE(CreditsSprite, nullptr);
    EXPECT_EQ(CreditsSprite->X, SPRITE_HIDDEN_X);
}

// A phrase table in German for the words the display uses.
class TranslatedCredits : public Credits {
protected:
    void SetUp() override
    {
        // Has to come first: the base class sets English, which would otherwise undo the language
        // chosen below.
        Credits::SetUp();
        MakeDir("/usr/local/share/orvel/gamegraphics/misc");
        PhraseTable t;
        // Each row follows these titles: the English phrase to look up, its German text, and an
        // empty note.
        t.titles = {"ENGLISH", "GERMAN", "NOTE"};
        t.rows = {{"FREEPLAY", "FREISPIEL", ""}, {"Credits", "Kredite", ""}, {"Options", "Optionen", ""},
            {"MENU", "MEN\xDC", ""}};
        ASSERT_TRUE(WritePhraseTable(MachinePath("/usr/local/share/orvel/gamegraphics/misc/korba.dbf"), t));
        saved = Trans;
        Trans = new UniversalTranslator;
        NVRAMData.CurrentLanguage = 2;
        Trans->SetupTransSys("korba", 2, 2);
    }
    void TearDown() override
    {
        // The test's translator is deleted before the saved one returns, so the global never ends
        // up on a freed object.
        delete Trans;
        Trans = saved;
        Credits::TearDown();
    }
    UniversalTranslator* saved = nullptr;
};

TEST_F(TranslatedCredits, FreePlayShowsTheTranslatedWordInsteadOfACount)
{
    NVRAMData.Credits = 7;
    NVRAMData.Options[OptFreePlay] = 1;
    menu->RefreshCredits(nullptr, true);
    const auto shown = Picture(CreditsSprite);
    // Two missing pictures would compare equal, so the strip is first shown to have one.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, Render("<b>FREISPIEL</b>", Colour::white));
    // Rules out the untranslated word, which would be shown if the lookup fell back to its key.
    EXPECT_NE(shown, Render("<b>FREEPLAY</b>", Colour::white));

    NVRAMData.Options[OptFreePlay] = 0;
    menu->RefreshCredits(nullptr, true);
    EXPECT_EQ(Picture(CreditsSprite), Render("<b>Kredite 7</b>", Colour::white));
}

TEST_F(TranslatedCredits, MessageTurnsTheCountYellowEvenInFreePlay)
{
    NVRAMData.Credits = 2;
    NVRAMData.Options[OptFreePlay] = 1;
    menu->RefreshCredits("INSERT COINS", false);
    // The message takes precedence over free play: the count is drawn in yellow where "FREISPIEL"
    // would otherwise stand.
    EXPECT_EQ(Picture(CreditsSprite), Render("<b>Kredite 2</b>", Colour(253, 253, 64)));
}

TEST_F(TranslatedCredits, LanguageChangeReloadsThePhrasesAndRelabelsTheMenu)
{
    // Start with the English phrases loaded, so that "Optionen" below can only come from the
    // reload in ChangeLanguage.
    Trans->SetupTransSys("korba", 2, LANG_ENGLISH);
    MainMenuScreen* main = MainMenuScreen::GetInstance();
    main->OptionsBtn = new OptionsButton(nullptr, nullptr);
    main->LanguageBtn = new SelLanguageButton(nullptr, nullptr);
    // Empty bitmaps without picture data. ChangeLanguage has to fill both with the "MENU" caption,
    // and the two must differ.
    MenuBmp = new Bitmap(0, 0, 0, nullptr, 16);
    MenuBmpWhite = new Bitmap(0, 0, 0, nullptr, 16);
    NVRAMData.CurrentLanguage = 2;
    NVRAMData.Credits = 5;

    menu->ChangeLanguage();

    EXPECT_EQ(Trans->Language, 2u);
    char out[256];
    Trans->Trans(out, "Options");
    EXPECT_STREQ(out, "Optionen");
    // Both buttons are cast to their common base so that one loop can check the caption's place
    // and picture.
    for (MenuButton* b : {static_cast<MenuButton*>(main->OptionsBtn), static_cast<MenuButton*>(main->LanguageBtn)}) {
        ASSERT_NE(b->TextSprite, nullptr);
        EXPECT_EQ(b->TextSprite->X, 7.0f);
        EXPECT_EQ(b->TextSprite->Y, 5.0f);
        EXPECT_EQ(b->TextSprite->Z, 500.0f);
        // The caption owns its new bitmap and frees it with itself, so LabelBmp is a second
        // pointer to it and not a second owner.
        EXPECT_TRUE(b->TextSprite->Flags & SF_OWNBMP);
        ASSERT_NE(b->TextSprite->Bmp, nullptr);
        EXPECT_GT(b->TextSprite->Bmp->CDataSize, 64u);
    }
    // The options pop-up puts this picture back on the caption when it closes.
    EXPECT_EQ(main->OptionsBtn->LabelBmp, main->OptionsBtn->TextSprite->Bmp);
    ASSERT_NE(MenuBmp->CData, nullptr);
    ASSERT_NE(MenuBmpWhite->CData, nullptr);
    EXPECT_GT(MenuBmp->CDataSize, 64u);
    EXPECT_NE(std::vector<unsigned char>(MenuBmp->CData, MenuBmp->CData + MenuBmp->CDataSize),
        std::vector<unsigned char>(MenuBmpWhite->CData, MenuBmpWhite->CData + MenuBmpWhite->CDataSize));
    ASSERT_NE(CreditsSprite, nullptr);
    EXPECT_EQ(CreditsSprite->X, 534.0f);
    EXPECT_EQ(CreditsSprite->Y, 25.0f);
    EXPECT_EQ(Picture(CreditsSprite), Render("<b>Kredite 5</b>", Colour::white));

    // The buttons belong to this test. Their pointers are cleared before the screen instances go,
    // so no screen is left pointing at a deleted button.
    delete main->OptionsBtn;
    delete main->LanguageBtn;
    main->OptionsBtn = nullptr;
    main->LanguageBtn = nullptr;
    MainMenuScreen::DeleteInstance();
    GameMenuScreen::DeleteInstance();
    delete MenuBmp;
    delete MenuBmpWhite;
    MenuBmp = MenuBmpWhite = nullptr;
}

TEST_F(Credits, MessageFlashesWhereTheScreenWantsIt)
{
    struct Case {
        unsigned char type;
        float x, y;
    };
    // The insert picture is 170 wide: centred it starts at 320 - 85.
    const Case cases[] = {
        {SCREENTYPE_GAME_MENU, 305, 156},
        {SCREENTYPE_NET_MENU, 165, 235},
        {SCREENTYPE_MAIN_MENU, 235, 285},
        {SCREENTYPE_TOURN_MENU, 146, 277},
        {SCREENTYPE_TOURN_LOGIN, 146, 277},
        {SCREENTYPE_MODULE, 235, 285},
    };
    // One picture serves all cases. Each round ends with it disabled, so the next also proves that
    // a message switches it on again.
    menu->CreditsText = InsertPicture(170, 56);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        menu->ScreenType = c.type;
        menu->RefreshCredits("INSERT COINS", false);
        Sprite* popup = FindPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(menu->CreditsText->X, c.x);
        EXPECT_EQ(menu->CreditsText->Y, c.y);
        EXPECT_EQ(menu->CreditsText->Z, 20000.0f);
        EXPECT_FALSE(menu->CreditsText->Flags & SF_DISABLED);
        EXPECT_EQ(popup->X, c.x);
        EXPECT_EQ(popup->Y, c.y);
        EXPECT_EQ(popup->Z, 30000.0f);
        EXPECT_STREQ(popup->Text->Text, "INSERT COINS");
        EXPECT_EQ(popup->Text->PointSize, 55);
        EXPECT_EQ(popup->Text->ColourB, -255);

        // Both go after 800 ms; the pop-up is deleted after its last event.
        const uint32_t start = world->Now;
        while (world->Now < start + 700) Frames(1);
        EXPECT_TRUE(OnScreen(popup));
        EXPECT_FALSE(menu->CreditsText->Flags & SF_DISABLED);
        while (world->Now < start + 1000) Frames(1);
        EXPECT_TRUE(menu->CreditsText->Flags & SF_DISABLED);
        // The pop-up has to be gone here also because the next round's FindPopup would otherwise
        // return the old one.
        EXPECT_FALSE(OnScreen(popup));
    }
}

TEST_F(Credits, ANewMessageCancelsTheHideOfTheLastOne)
{
    menu->CreditsText = InsertPicture(170, 56);
    menu->RefreshCredits("INSERT COINS", false);
    const uint32_t start = world->Now;
    while (world->Now < start + 600) Frames(1);
    // Sent at 600 ms, so its own hide is due at 1400. The first message's hide would have come at
    // 800, and the check at 1000 falls between the two.
    menu->RefreshCredits("INSERT COINS", false);
    // The first message's hide is gone: the picture stays for the second's 800 ms.
    while (world->Now < start + 1000) Frames(1);
    EXPECT_FALSE(menu->CreditsText->Flags & SF_DISABLED);
    while (world->Now < start + 1600) Frames(1);
    EXPECT_TRUE(menu->CreditsText->Flags & SF_DISABLED);
}

TEST_F(Credits, MessageIsCutAt79Bytes)
{
    struct Case {
        std::string in;
        std::string shown;
    };
    // With 78 letters the two-byte character would end at byte 80, so it is dropped whole. With 77
    // it ends exactly at 79 and stays.
    const std::string a78(78, 'a'), a79(79, 'a');
    const Case cases[] = {
        {"INSERT COINS", "INSERT COINS"},
        {a79, a79},
        {a79 + "bcdef", a79},
        {std::string(200, 'x'), std::string(79, 'x')},
        // e-acute becomes two bytes in UTF-8; the one that does not fit whole goes.
        {a78 + "\xE9", a78},
        {std::string(77, 'a') + "\xE9", std::string(77, 'a') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.size());
        menu->RefreshCredits(c.in.c_str(), false);
        Sprite* popup = FindPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(std::string(popup->Text->Text), c.shown);
        // Removes the pop-up by hand, since its own hide is 800 ms away and the next case must
        // find only its own message.
        popup->Flags |= SF_DELETE;
        Frames(1);
    }
}

TEST_F(Credits, InsertCoinsHoldsClicksForFifteenFramesAndRedraws)
{
    NVRAMData.Credits = 1;
    menu->RefreshCredits(nullptr, true);
    Sprite* before = CreditsSprite;
    const int start = frames;
    menu->InsertCoins();
    // InsertCoins plays its frames itself before it returns, so the difference is exactly the
    // hold.
    EXPECT_EQ(frames - start, 15);
    EXPECT_EQ(Sprite::ClicksEnabled, 1);
    // The count is still 1, so a new sprite shows that the redraw was forced.
    EXPECT_NE(CreditsSprite, before);
    EXPECT_EQ(Picture(CreditsSprite), Render("<b>Credits 1</b>", Colour::white));
}

TEST(CreditsLanguage, NamesOfEveryLanguageBit)
{
    struct Row {
        unsigned long bit;
        const char* folder;
        const char* native;
    };
    // Names outside ASCII are given as raw bytes, so the encoding of this source cannot change
    // what is compared. The mask is matched as a whole: bits 1 and 2 together make 6, which equals
    // no single entry and gives English.
    const Row rows[] = {
        {1ul << 1, "german", "Deutsch"},
        {1ul << 2, "italian", "Italiano"},
        {1ul << 3, "french", "\x46\x72\x61\x6E\xE7\x61\x69\x73"},
        {1ul << 4, "spanish", "\x45\x73\x70\x61\xF1\x6F\x6C"},
        {1ul << 5, "brz. port.", "\x50\x6F\x72\x74\x75\x67\x75\xEA\x73"},
        {1ul << 6, "greek", "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xE1"},
        {1ul << 7, "dutch", "Nederlands"},
        {1ul << 8, "british", "British"},
        {1ul << 9, "finnish", "Suomea"},
        {1ul << 10, "croatia", "Hrvatski"},
        {1ul << 11, "danish", "Dansk"},
        {1ul << 12, "norway", "Norsk"},
        {1ul << 13, "swedish", "Svenska"},
        {1ul << 14, "hungary", "Magyar"},
        {1ul << 15, "czech", "\xC8\x65\x73\x6B\x79"},
        {1ul << 16, "japanese", "Japanese"},
        {1ul << 17, "latinamer", "\x45\x73\x70\x61\xF1\x6F\x6C"},
        {1ul << 18, "turkish", "\x54\xFC\x72\x6B\x63\x65"},
        {1ul << 19, "russian", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"},
        {1ul << 20, "australian", "Australian"},
        {1ul << 21, "frcanada", "\x46\x72\x61\x6E\xE7\x61\x69\x73\x2D\x63\x61\x6E"},
        {1ul << 22, "portuguese", "\x50\x6F\x72\x74\x75\x67\x75\xEA\x73"},
        {1ul << 23, "irish", "Irish"},
        {1ul << 24, "chinese", "\xA4\xA4\xA4\xE5"},
        // English and everything the table does not know.
        {1, "english-usa", "English"},
        {0, "english-usa", "English"},
        {1ul << 25, "english-usa", "English"},
        {(1ul << 1) | (1ul << 2), "english-usa", "English"},
        {0xFFFFFFFFul, "english-usa", "English"},
    };
    MenuClass* menu = MenuClass::GetInstance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bit);
        char out[64];
        // The buffer holds no terminator, so a name written without one would fail the comparison.
        // Filling it again below keeps the second call from passing on the first one's text.
        std::memset(out, '#', sizeof out);
        // The last argument picks the name: 0 the folder, 1 the language's name for itself.
        menu->GetLanguageString(r.bit, out, 0);
        EXPECT_STREQ(out, r.folder);
        std::memset(out, '#', sizeof out);
        menu->GetLanguageString(r.bit, out, 1);
        EXPECT_STREQ(out, r.native);
    }
}

TEST_F(Credits, PricesWithoutRunningTournamentsAreTheSettingsPrices)
{
    struct Case {
        bool tournaments;
        bool noTournamentPrices;
    };
    const Case cases[] = {{false, false}, {true, true}, {true, false}};
    KGlob.GameCount = MAX_GAMES;
    // Neighbouring games get different prices (0, 37, 74, ..., and 259 & 0xFF = 3 for game 7), so
    // a price booked to the wrong game shows up.
    for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Price = static_cast<uint8_t>((g * 37) & 0xFF);
    ApplyPriceInfo();
    std::vector<uint8_t> expected;
    // What ApplyPriceInfo makes of the settings is the reference. ApplyPrice has to arrive at the
    // same values in every case, also with tournament prices allowed but no tournament running.
    for (int g = 0; g < MAX_GAMES; ++g) expected.push_back(KGlob.Games[g].Price);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tournaments * 2 + c.noTournamentPrices);
        NVRAMData.Options[OptTournament] = c.tournaments;
        NVRAMData.Options[OptNoTournamentPrices] = c.noTournamentPrices;
        // Overwrites the last round's prices, so ApplyPrice cannot pass by leaving them alone.
        for (int g = 0; g < MAX_GAMES; ++g) KGlob.Games[g].Price = 0xEE;
        menu->ApplyPrice();
        for (int g = 0; g < MAX_GAMES; ++g) ASSERT_EQ(KGlob.Games[g].Price, expected[g]) << "game " << g;
    }
    KGlob.GameCount = 0;
}

// The I/O board with its control FIFO and a card payment device that sells
// the first amount of the pop-up.
class CardPayment : public Credits {
protected:
    void SetUp() override
    {
        Credits::SetUp();
        MakeDir("/var/config");
        std::ofstream(MachinePath("/var/config/tenderkit.ctl")) << "answer approve\nchoose 1\nrate 4\n";
        std::snprintf(NVRAMData.CCMerchantLogin, sizeof NVRAMData.CCMerchantLogin, "%s", "arcade");
        std::snprintf(NVRAMData.CCMerchantPassword, sizeof NVRAMData.CCMerchantPassword, "%s", "test-only");
        // The board is made and hooked into KGlob before the heartbeat starts, and TearDown goes
        // the other way round, so no beat can meet a freed board.
        board = new USBIO;
        KGlob.IOBoard = board;
        io_setup_heartbeat();
    }
    void TearDown() override
    {
        io_remove_heartbeat();
        KGlob.IOBoard = nullptr;
        delete board;
        Credits::TearDown();
    }
    // Sends a swipe through the control FIFO and returns once the board reports it waiting. A
    // non-blocking open for writing fails while nobody has the FIFO open for reading, so the open
    // is repeated until the reader is there.
    void Swipe(const std::string& track)
    {
        const std::string line = "card " + track + "\n";
        int fd = -1;
        ASSERT_TRUE(testsupport::WaitFor([&] {
            fd = open(MachinePath("/var/config/cabkit.ctl").c_str(), O_WRONLY | O_NONBLOCK);
            return fd >= 0;
        }));
        ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        close(fd);
        ASSERT_TRUE(testsupport::WaitFor([&] { return board->CardSwipeWaiting != 0; }));
    }
    USBIO* board = nullptr;
};

TEST_F(CardPayment, SwipeWaitsWhileClicksAreOffAndIsTakenAfterwards)
{
    NVRAMData.Credits = 0;
    menu->RefreshCredits(nullptr, true);
    Sprite* before = CreditsSprite;
    // Player requests go with the payment; a challenge received by the
    // network poll and a module's operator request stay for their handlers.
    menu->SetFlag(MF_CREDITS_SCREEN | MF_START_GAME | MF_LINK_RECEIVED | MF_OPERATOR_MENU);
    // Not zero, so the checks can tell a payment, which resets the idle time, from a pass that
    // leaves it alone.
    IdleTime = 5;
    Swipe("%B4111111111111111^DOE/JOHN^2512?");

    Sprite::ClicksEnabled = 0;
    const int start = frames;
    // With clicks off the pass must leave everything as it was: no frame played, the swipe still
    // waiting, the flags and idle time unchanged.
    menu->CheckForCC();
    EXPECT_EQ(frames, start);
    EXPECT_NE(board->CardSwipeWaiting, 0);
    EXPECT_EQ(NVRAMData.Credits, 0);
    EXPECT_EQ(menu->Flags.load(),
        static_cast<uint32_t>(MF_CREDITS_SCREEN | MF_START_GAME | MF_LINK_RECEIVED | MF_OPERATOR_MENU));
    EXPECT_EQ(IdleTime, 5);

    Sprite::ClicksEnabled = 1;
    menu->CheckForCC();
    EXPECT_EQ(frames - start, 6);
    EXPECT_EQ(board->CardSwipeWaiting, 0);
    EXPECT_EQ(NVRAMData.Credits, 20); // 5.00 at 4 credits each
    EXPECT_EQ(menu->Flags.load(), static_cast<uint32_t>(MF_LINK_RECEIVED | MF_OPERATOR_MENU));
    // Clears what the payment rightly left, so that the last check sees MF_START_GAME alone.
    menu->ClearFlag(MF_LINK_RECEIVED | MF_OPERATOR_MENU);
    EXPECT_EQ(IdleTime, 0);
    EXPECT_NE(CreditsSprite, before);
    // The track text does not stay behind in the board object.
    const char zeros[sizeof board->CardSwipeData] = {};
    EXPECT_EQ(std::memcmp(board->CardSwipeData, zeros, sizeof zeros), 0);
    EXPECT_EQ(board->CardSwipeLength, 0);

    // Nothing waits any more: the next pass does nothing.
    menu->SetFlag(MF_START_GAME);
    // A payment would have dropped MF_START_GAME, as it did above, so the flag surviving shows
    // that the pass returned early.
    menu->CheckForCC();
    EXPECT_EQ(menu->Flags.load(), static_cast<uint32_t>(MF_START_GAME));
}

class CreditsScreenTest : public Credits {
protected:
    void WriteCredits(int lines)
    {
        // Replaces any earlier text. The stream closes when the function returns, so the file is
        // complete before CreditsScreen reads it.
        std::ofstream f(MachinePath("/usr/local/share/orvel/config/credits.txt"));
        for (int i = 0; i < lines; ++i) f << "Credit line " << i << "\n";
    }
    ProbeScreen screen;
};

TEST_F(CreditsScreenTest, MissingFileDropsTheRequestAndLeavesTheScreen)
{
    menu->CurrentScreen = &screen;
    menu->SetFlag(MF_CREDITS_SCREEN | MF_ADVERTS);
    // A marker: a run that finds its file points FileLoc at the menu graphics, so finding the
    // marker intact shows that the set-up was never reached.
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", "unchanged/");
    const uint32_t now = world->Now;
    menu->CreditsScreen();
    EXPECT_FALSE(menu->TestFlag(MF_CREDITS_SCREEN));
    EXPECT_TRUE(menu->TestFlag(MF_ADVERTS));
    EXPECT_EQ(screen.cleared, -1);
    EXPECT_EQ(screen.built, -1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(world->Now, now);
    EXPECT_STREQ(FileLoc, "unchanged/");
    EXPECT_FALSE(audiokit::IsLoaded("sjam1"));
}

TEST_F(CreditsScreenTest, ATouchEndsTheScreenWithinOneFrame)
{
    // Ten lines would run for 12 + 10 * 20 + 500 = 712 frames, so an end at frame 40 can only come
    // from the touch.
    WriteCredits(10);
    menu->CurrentScreen = &screen;
    menu->SetFlag(MF_CREDITS_SCREEN);
    IdleTime = 3;
    // Set-up takes 12 frames; the first line's gap runs to frame 32, so a
    // touch at frame 40 comes while the second line scrolls.
    touchAtFrame = 40;
    menu->CreditsScreen();
    EXPECT_EQ(screen.cleared, 3);
    EXPECT_EQ(screen.built, 40); // not one frame more after the touch
    // Nine more frames are played after the old screen is rebuilt, with or without a touch.
    EXPECT_EQ(frames, 40 + 9);
    EXPECT_EQ(mostSprites, 2u); // no further line was added
    EXPECT_FALSE(menu->TestFlag(MF_CREDITS_SCREEN));
    EXPECT_EQ(IdleTime, 0);
    EXPECT_EQ(std::string(FileLoc), MachinePath("/usr/local/share/orvel/menugraphics/"));
    EXPECT_TRUE(ScreenSprites().empty());
}

TEST_F(CreditsScreenTest, WithoutATouchEveryLineScrollsAndTheEndWaits)
{
    WriteCredits(3);
    menu->CurrentScreen = &screen;
    menu->SetFlag(MF_CREDITS_SCREEN);
    menu->CreditsScreen();
    // 12 set-up frames, 20 per line (Zolt), 500 at the end, 9 after building.
    EXPECT_EQ(screen.built, 12 + 3 * 20 + 500);
    EXPECT_EQ(frames, 12 + 3 * 20 + 500 + 9);
    // All three lines were listed at once, so no line was taken off before the last one was added.
    EXPECT_EQ(mostSprites, 3u);
    EXPECT_TRUE(ScreenSprites().empty());
    EXPECT_FALSE(menu->TestFlag(MF_CREDITS_SCREEN));
}

} // namespace
