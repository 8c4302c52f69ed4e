// The games category's screens on the sprite tests' world, built from the
// installed layout files (pictures left out): the category chooser's
// buttons, the "Save Changes?" question, the coin presets and whole-menu
// buttons, the category editor's placing, removing, prices and pages, and
// the option pages' rows, each checked in the settings image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Categories.h"
#include "Dialogs.h"
#include "FactoryConfig.h"
#include "GSM_GM_Category.h"
#include "GSM_Options.h"
#include "GamesMenu.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"
#include "ToolkitWorld.h"

using namespace toolkit_test;

namespace {

// SetUp installs every name in this list, so a layout that a games screen loads has to be added
// here before that screen can be tested. InstallLayout fails the test for a name that is not in
// the source tree.
const char* const kGamesLayouts[]
    = {"games.layout", "games.main.layout", "games.gamemenu.layout", "games.gamemenu.main.layout",
        "games.gamemenu.category.layout", "games.options.layout", "games.options.page1.layout",
        "games.options.page2.layout", "games.options.page3.layout", "games.options.page4.layout"};

// Gives false for an item that does not exist as well as for one that is shown. A true answer
// therefore proves the item is there; a false one does not.
bool Hidden(Layout& screen, int layer, int id)
{
    _LayoutItem* item = screen.GetItem(layer, id);
    return item && (item->control->GetSprite()->Flags & SF_DISABLED);
}

// Null when the layer has no such item or when its control is of another class. Most tests use the
// result unchecked, so an id passed here must name a control of exactly the asked kind.
template <class T> T* Item(Layout& screen, int layer, int id)
{
    _LayoutItem* item = screen.GetItem(layer, id);
    return item ? dynamic_cast<T*>(item->control) : nullptr;
}

// Toggle groups are looked up by GetGroup and not by GetItem, so Item cannot find them. Null
// stands for an unknown id or for a group of another class.
ToggleGroup* Group(Layout& screen, int layer, int id)
{
    _LayoutGroupList* g = screen.GetGroup(layer, id);
    return g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
}

// A touch on a toggle as the operator makes it: its state flips, then the
// screen hears the click.
void Flip(Layout& screen, int id, bool pressed)
{
    ToggleButton* t = Item<ToggleButton>(screen, LAYER_SUBSCREEN, id);
    // A fatal check in a helper only returns from the helper. The calling test records the failure
    // and goes on without the click.
    ASSERT_NE(nullptr, t) << id;
    t->SetPressed(pressed ? TK_TRUE : TK_FALSE);
    screen.ProcessCommand(LAYER_SUBSCREEN, id, CMD_CLICK_LEFT);
}

// Gets the expected price by running SetGamePriceAndStatus on a scratch table, so NVRAMData is not
// touched and no price is written into the tests. The mask drops bits 4-7, which are not part of
// the price.
uint8_t DefaultPrice(int game)
{
    static GMenu probe[NVRAM_GAME_SLOTS];
    SetGamePriceAndStatus(static_cast<unsigned char>(game), probe);
    return probe[game].Price & 0x0F;
}

// Plugged into KGlob.EditionCheck by the chooser test, where a check that says yes brings in
// button 4205 and a null pointer leaves it out.
bool DefaultEdition()
{
    return true;
}

class GamesScreens : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        // The slots are single bytes, so memset with EMPTY_SLOT empties each of them. The same
        // holds for the two KGlob tables below.
        std::memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
        // Language 1 is the one in which the option pages show their help; the help test switches
        // away from it.
        NVRAMData.CurrentLanguage = 1;
        KGlob.GameCount = MAX_GAMES;
        std::memset(KGlob.CategoryDefaults, EMPTY_SLOT, sizeof KGlob.CategoryDefaults);
        std::memset(KGlob.CategoryEligible, EMPTY_SLOT, sizeof KGlob.CategoryEligible);
        for (int g = 0; g < MAX_GAMES; ++g) std::snprintf(KGlob.Games[g].Title, sizeof KGlob.Games[g].Title, "G%d", g);
        UseScriptedTouches(true);
        ResetSecurityRun();
        for (const char* file : kGamesLayouts) InstallLayout(file);
        // The first button covers x 0 to 39 and the second x 50 to 89. AnswerAt(0) therefore
        // presses 9501, which is "yes" in the save question, and AnswerAt(50) presses 9502, which
        // is "no". Moving a button here means changing those calls as well.
        WriteLayout(UTILITY_LAYOUT_DIR, "utility.messagebox.yesno.layout",
            "TEXT: \"CTRLID=9400\" \"WIDTH=300\" \"HEIGHT=40\"\n"
            "ACTIVEAREA: \"CTRLID=9501\" \"X=0\" \"Y=0\" \"WIDTH=40\" \"HEIGHT=40\"\n"
            "ACTIVEAREA: \"CTRLID=9502\" \"X=50\" \"Y=0\" \"WIDTH=40\" \"HEIGHT=40\"\n");
        // One button at the left edge, so AnswerAt(0) closes this dialog too.
        WriteLayout(UTILITY_LAYOUT_DIR, "utility.dialogbox.ok.layout",
            "TEXT: \"CTRLID=9400\" \"WIDTH=300\" \"HEIGHT=40\"\nTEXT: \"CTRLID=9401\" \"WIDTH=300\" \"HEIGHT=40\"\n"
            "ACTIVEAREA: \"CTRLID=9500\" \"X=0\" \"Y=0\" \"WIDTH=40\" \"HEIGHT=40\"\n");
    }
    void TearDown() override
    {
        // Scripted touches are switched off again before the base class takes its world down, in
        // the reverse order of SetUp.
        UseScriptedTouches(false);
        ToolkitWorld::TearDown();
    }
    // The installed layout without its pictures: every picture holder then
    // makes an empty picture, so the controls exist without the art.
    void InstallLayout(const char* file)
    {
        // Read in binary so that the bytes reach WriteLayout unchanged. A file that cannot be
        // opened yields an empty text, which the check below reports by name.
        std::ifstream in(std::string(KORBA_SOURCE_DIR) + "/backroom/layouts/cats/games/" + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << file;
        std::string layout = text.str();
        // Cuts out one quoted FILE field per pass until none is left. In "FILE=a.bmp" the closing
        // quote stands 11 characters after the opening one, so 12 characters go, both quotes
        // included, and the other fields of the line stay.
        for (size_t at; (at = layout.find("\"FILE=")) != std::string::npos;)
            layout.erase(at, layout.find('"', at + 1) + 1 - at);
        WriteLayout(GAMES_DIR, file, layout);
    }
    // The next dialog is answered by a touch on its button at x.
    static void AnswerAt(int x)
    {
        // The touch lands 10 pixels inside a button whose left edge is x, so AnswerAt(50) touches
        // (60, 10). With gFrame back at 0, a test can tell afterwards whether a dialog ran: the
        // counter is still 0 when nothing was asked.
        gScript = {{x + 10, 10}};
        gFrame = 0;
        KGlob.Mouse.LastButtons = 0;
    }
    static void Eligible(int category, std::vector<int> games)
    {
        // The whole row is emptied first, so a shorter list leaves nothing behind from an earlier
        // one. The games are packed from slot 0, and there must be no more than CATEGORY_SLOTS of
        // them.
        std::memset(KGlob.CategoryEligible[category], EMPTY_SLOT, CATEGORY_SLOTS);
        for (size_t s = 0; s < games.size(); ++s) KGlob.CategoryEligible[category][s] = static_cast<uint8_t>(games[s]);
    }
    static void EnableGames(uint8_t status)
    {
        // The tests use three values: 0 for a game that is off, 2 for one that is enabled but
        // stands in no category that counts, and 3 for one that is enabled and placed.
        for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Status = status;
    }
};

TEST_F(GamesScreens, ChooserShowsTheOfferedCategoriesPackedInOrderAndCentred)
{
    // Button 4202 depends on the erotic option and 4205 on the edition check. 4209 is in none of
    // the lists, so the loop over all ten ids expects it to be hidden in every case.
    const struct {
        bool erotic, dunro;
        std::vector<int> shown;
    } cases[] = {
        {false, false, {4200, 4201, 4203, 4204, 4206, 4207, 4208}},
        {true, false, {4200, 4201, 4202, 4203, 4204, 4206, 4207, 4208}},
        {false, true, {4200, 4201, 4203, 4204, 4205, 4206, 4207, 4208}},
    };
    for (const auto& c : cases) {
        NVRAMData.Options[OptEroticGames] = c.erotic ? 1 : 0;
        KGlob.EditionCheck = c.dunro ? DefaultEdition : nullptr;
        OpenedMenu<GSM_GM_Main> chooser(&KGlob, nullptr);
        std::set<int> xs, ys;
        int x0 = 0, y0 = 0, z = 0;
        for (size_t n = 0; n < c.shown.size(); ++n) {
            const int id = c.shown[n];
            EXPECT_FALSE(Hidden(chooser, LAYER_SUBSCREEN, id)) << id;
            int x = 0, y = 0;
            chooser.GetItem(LAYER_SUBSCREEN, id)->control->GetLoc(&x, &y, &z);
            // The first shown button is the origin, and the others are checked relative to it. The
            // centring check further down fixes where the origin itself lies.
            if (n == 0) {
                x0 = x;
                y0 = y;
            }
            // Packed onto the places of the first buttons: two columns, rows 50 apart.
            EXPECT_EQ(150 * static_cast<int>(n % 2), x - x0) << id;
            // Worked case: with neither extra category, 4207 is the sixth button, n = 5, so it
            // stands in column 1 and row 2, at 150 to the right and 100 below the first.
            EXPECT_EQ(50 * static_cast<int>(n / 2), y - y0) << id;
            // Sets keep each column and row once, so a last row with a single button does not pull
            // the mean. With seven buttons the columns would be 175 and 325, whose mean is 250;
            // averaged over all the buttons it would come to about 239.
            xs.insert(x);
            ys.insert(y);
        }
        for (int id = 4200; id <= 4209; ++id)
            if (std::find(c.shown.begin(), c.shown.end(), id) == c.shown.end()) {
                EXPECT_TRUE(Hidden(chooser, LAYER_SUBSCREEN, id)) << id;
            }
        int sx = 0, sy = 0;
        for (int x : xs) sx += x;
        for (int y : ys) sy += y;
        // A tolerance of 1 allows for the integer divisions, here and possibly in the layout of
        // the buttons.
        EXPECT_NEAR(250, sx / static_cast<int>(xs.size()), 1);
        EXPECT_NEAR(250, sy / static_cast<int>(ys.size()), 1);
    }
}

TEST_F(GamesScreens, ChoosingACategoryNamesItAndOpensTheEditor)
{
    // The commands go straight to the screen, so a hidden button such as 4209 still names its
    // category here. The test covers the mapping from id to category, not what can be touched.
    const int chosen[][2] = {{4200, CAT_ACTION}, {4202, CAT_EROTIC}, {4204, CAT_LINKED}, {4205, CAT_HEAD2HEAD},
        {4208, CAT_QUIZ}, {4209, CAT_CONTENT}};
    for (const auto& c : chosen) {
        // A fresh chooser for each button, because a choice is kept and makes the screen exit. The
        // -1 below shows that nothing is chosen beforehand.
        OpenedMenu<GSM_GM_Main> chooser(&KGlob, nullptr);
        EXPECT_EQ(-1, chooser.GetSelectedCategory());
        chooser.ProcessCommand(LAYER_SUBSCREEN, c[0], CMD_CLICK_LEFT);
        EXPECT_EQ(c[1], chooser.GetSelectedCategory()) << c[0];
        EXPECT_TRUE(chooser.IsExiting());
        EXPECT_EQ(GAMEMENU_CATEGORY, chooser.GetNextMenu());
    }
}

TEST_F(GamesScreens, CoinPresetsOverwriteAllSixChannels)
{
    // Preset 4252 gives 1, 2 and 3 credits for 2, 3 and 4 coins on the first three channels and
    // clears the other three. Preset 4253 gives one credit for one coin on the first four channels
    // and clears the last two.
    const struct {
        int button;
        const char* formats[6];
        uint16_t values[6];
        uint8_t coins[6], credits[6], pulses[6];
        uint8_t priceInCredits;
    } presets[] = {
        {4252, {"%d\xA2", "%d\xA2", "%d\xA2", "$%d", "$%d", "$%d"}, {34, 34, 34, 0, 0, 0}, {2, 3, 4, 0, 0, 0},
            {1, 2, 3, 0, 0, 0}, {2, 3, 4, 0, 0, 0}, 255},
        {4253, {"%d\xA2", "%d\xA2", "%d\xA2", "%d\xA2", "$%d", "$%d"}, {34, 34, 34, 34, 0, 0}, {1, 1, 1, 1, 0, 0},
            {1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, 0},
    };
    for (const auto& p : presets) {
        // The channels are dirtied first, so a preset that skipped a channel or left bytes behind
        // its text would show. The copy is taken after this, as the comparison at the end starts
        // from the dirtied state.
        std::memset(NVRAMData.ChannelCurrencyType, 'x', sizeof NVRAMData.ChannelCurrencyType);
        std::memset(NVRAMData.ChannelCoins, 9, sizeof NVRAMData.ChannelCoins);
        NVRAMData.Options[OptPriceInCredits] = 0;
        NVRAMImage before = NVRAMData;
        OpenedMenu<GSM_GM_Main> chooser(&KGlob, nullptr);
        chooser.ProcessCommand(LAYER_SUBSCREEN, p.button, CMD_CLICK_LEFT);
        for (int ch = 0; ch < 6; ++ch) {
            // All eight bytes are compared, not only the text: a format of three characters must
            // be followed by five zero bytes, with none of the 'x' filling left.
            char expected[8] = {};
            std::memcpy(expected, p.formats[ch], std::strlen(p.formats[ch]));
            EXPECT_EQ(0, std::memcmp(expected, NVRAMData.ChannelCurrencyType[ch], 8)) << p.button << " " << ch;
            EXPECT_EQ(p.values[ch], NVRAMData.ChannelCurrencyValue[ch]) << ch;
            EXPECT_EQ(p.coins[ch], NVRAMData.ChannelCoins[ch]) << ch;
            EXPECT_EQ(p.credits[ch], NVRAMData.ChannelCredits[ch]) << ch;
            EXPECT_EQ(p.pulses[ch], NVRAMData.ChannelMeterPulses[ch]) << ch;
        }
        EXPECT_EQ(p.priceInCredits, NVRAMData.Options[OptPriceInCredits]) << p.button;
        EXPECT_FALSE(chooser.IsExiting()) << "the presets stay on the screen";
        // Nothing outside the coin channels and option 5 changed.
        NVRAMImage after = NVRAMData;
        // One copy covers five fields that lie one after another: six currency texts of 8 bytes
        // make 48, six 16-bit values make 12, and coins, credits and pulses with six bytes each
        // make 18. If these fields were moved apart in NVRAMImage, the copy would take in others.
        std::memcpy(after.ChannelCurrencyType, before.ChannelCurrencyType, 48 + 12 + 18);
        after.Options[OptPriceInCredits] = before.Options[OptPriceInCredits];
        EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before)) << p.button;
    }
}

TEST_F(GamesScreens, WholeMenuButtonsPlaceEveryListedGameWithItsDefaultPrice)
{
    EnableGames(0);
    // The two halves differ on purpose: the 5 in the high bits must survive, and the F in the low
    // bits must give way to the default price.
    for (int g = 0; g < MAX_GAMES; ++g) NVRAMData.Games[g].Price = 0x5F;
    KGlob.CategoryDefaults[0][0] = 4;
    // Slot 5 of an otherwise empty category shows that games keep their slot and are not packed to
    // the front.
    KGlob.CategoryDefaults[3][5] = 8;
    Eligible(0, {4, 6});
    Eligible(7, {8, 10});
    const struct {
        int button;
        const uint8_t (*source)[CATEGORY_SLOTS];
        std::vector<int> placed;
    } cases[] = {{4251, KGlob.CategoryDefaults, {4, 8}}, {4250, KGlob.CategoryEligible, {4, 6, 8, 10}}};
    // The second button works on the lists that the first one filled. Category 3 has no eligible
    // games, so game 8 must disappear from its slot 5 there, which shows that old entries are
    // overwritten and not added to.
    for (const auto& c : cases) {
        // The pass before left its games at 3. Without this reset, the check that unplaced games
        // stay at 0 would see old values.
        EnableGames(0);
        OpenedMenu<GSM_GM_Main> chooser(&KGlob, nullptr);
        chooser.ProcessCommand(LAYER_SUBSCREEN, c.button, CMD_CLICK_LEFT);
        EXPECT_EQ(0, std::memcmp(c.source, NVRAMData.Categories, sizeof NVRAMData.Categories)) << c.button;
        for (int g = 0; g < MAX_GAMES; ++g) {
            const bool placed = std::find(c.placed.begin(), c.placed.end(), g) != c.placed.end();
            EXPECT_EQ(placed ? 3 : 0, NVRAMData.Games[g].Status) << c.button << " game " << g;
            if (placed) {
                EXPECT_EQ(0x50 | DefaultPrice(g), NVRAMData.Games[g].Price) << g;
            }
        }
    }
}

class SaveChanges : public GamesScreens { };

TEST_F(SaveChanges, NoPutsBackTheListsAndRecordsButKeepsTheCoinPreset)
{
    EnableGames(2);
    NVRAMData.Categories[0][0] = 5;
    NVRAMData.Games[5].Price = 0x23;
    SetActiveFlags();
    Eligible(0, {5, 7, 9});
    const NVRAMImage before = NVRAMData;

    OpenedMenu<GSM_GameMenu> menu(&KGlob, nullptr);
    // Run is not called in this test, so the copy is taken by hand, before the first change.
    // RestoreGameData compares against exactly this state.
    menu.SaveGameData();
    {
        OpenedMenu<GSM_GM_Main> chooser(&KGlob, &menu);
        chooser.ProcessCommand(LAYER_SUBSCREEN, 4252, CMD_CLICK_LEFT);
    }
    {
        OpenedMenu<GSM_GM_Category> editor(&KGlob, &menu);
        editor.Initialize(0);
        // Slot button 4301 is slot 1 and game button 4401 is the second eligible game, which is 7.
        // Both choices only wait here; the touch on 4504 then places the game.
        Group(editor, LAYER_SUBSCREEN, 4319)->SetSelection(4301);
        Group(editor, LAYER_SUBSCREEN, 4419)->SetSelection(4401);
        editor.ProcessCommand(LAYER_SUBSCREEN, 4504, CMD_CLICK_LEFT);
        // Spinner 4352 belongs to slot 0 and so to game 5. Its price goes from 0x23 to 0x29, which
        // changes a record as well as a list before the question is asked.
        Item<Spinner>(editor, LAYER_SUBSCREEN, 4352)->SetValue(9);
        editor.ProcessCommand(LAYER_SUBSCREEN, 4352, CMD_SPINNER_CHANGE);
    }
    // These two checks make sure there is something to undo; otherwise the comparisons after "no"
    // could pass without any change having been made.
    ASSERT_EQ(7, NVRAMData.Categories[0][1]);
    ASSERT_EQ(0x29, NVRAMData.Games[5].Price);
    NVRAMImage preset = NVRAMData;

    AnswerAt(50);
    menu.RestoreGameData();
    EXPECT_GT(gFrame, 0u) << "asked";
    EXPECT_EQ(0, std::memcmp(before.Categories, NVRAMData.Categories, sizeof before.Categories));
    EXPECT_EQ(0, std::memcmp(before.Games, NVRAMData.Games, sizeof before.Games));
    // The same 78 bytes of coin channels as in the preset test. The saved copy holds only lists
    // and game records, so the answer "no" does not reach the coin preset or its option.
    EXPECT_EQ(0, std::memcmp(preset.ChannelCurrencyType, NVRAMData.ChannelCurrencyType, 48 + 12 + 18));
    EXPECT_EQ(255, NVRAMData.Options[OptPriceInCredits]);

    // The same change answered yes stays; no change asks nothing.
    menu.SaveGameData();
    NVRAMData.Categories[4][4] = 9;
    preset = NVRAMData;
    AnswerAt(0);
    menu.RestoreGameData();
    EXPECT_EQ(0, std::memcmp(&preset, &NVRAMData, sizeof preset));
    menu.SaveGameData();
    // The answer lined up is "no", but it must not be used: the copy was taken just before, so
    // lists and records are equal and no dialog runs a frame.
    AnswerAt(50);
    menu.RestoreGameData();
    EXPECT_EQ(0u, gFrame) << "nothing changed: no question";
    EXPECT_EQ(0, std::memcmp(&preset, &NVRAMData, sizeof preset));
}

class CategoryEditor : public GamesScreens {
protected:
    // Category 0 offers games 5, 7, 9 and 11, which puts them on buttons 4400 to 4403 in that
    // order, with game 5 already in slot 0. SetActiveFlags comes last because the list has to be
    // filled before the flags are set from it.
    void SetUp() override
    {
        GamesScreens::SetUp();
        EnableGames(2);
        Eligible(0, {5, 7, 9, 11});
        NVRAMData.Categories[0][0] = 5;
        SetActiveFlags();
    }
    // A button id of 0 leaves that group as it is. The selection alone changes no setting; the
    // editor acts on it with the next command it gets.
    void Select(GSM_GM_Category& editor, int slotButton, int gameButton)
    {
        if (slotButton) Group(editor, LAYER_SUBSCREEN, 4319)->SetSelection(slotButton);
        if (gameButton) Group(editor, LAYER_SUBSCREEN, 4419)->SetSelection(gameButton);
    }
};

TEST_F(CategoryEditor, ASlotAndAGameChosenPlaceTheGameOnTheNextTouchWhateverItIs)
{
    NVRAMData.Games[7].Price = 0xA9;
    OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
    editor.Initialize(0);
    EXPECT_FALSE(Item<Button>(editor, LAYER_SUBSCREEN, 4400)->IsEnabled()) << "game 5 is placed already";
    EXPECT_TRUE(Item<Button>(editor, LAYER_SUBSCREEN, 4401)->IsEnabled());
    EXPECT_TRUE(Hidden(editor, LAYER_SUBSCREEN, 4404)) << "four games: the rest of the page is hidden";

    Select(editor, 4301, 4401);
    // "Empty all slots" is the touch: it only places the game.
    EXPECT_EQ(TK_FALSE, editor.ProcessCommand(LAYER_SUBSCREEN, 4502, CMD_CLICK_LEFT));
    // Game 5 is still in slot 0, so the touch on 4502 did not empty the list as it does when no
    // pair is waiting.
    EXPECT_EQ(5, NVRAMData.Categories[0][0]);
    EXPECT_EQ(7, NVRAMData.Categories[0][1]);
    EXPECT_EQ(3, NVRAMData.Games[7].Status);
    EXPECT_EQ(0xA0 | DefaultPrice(7), NVRAMData.Games[7].Price) << "default price, bits 4-7 kept";
    // Both selections are cleared after placing. If they stayed, the next touch would again be
    // taken for a placing and not do its own work.
    EXPECT_EQ(0, Group(editor, LAYER_SUBSCREEN, 4319)->GetSelection());
    EXPECT_EQ(0, Group(editor, LAYER_SUBSCREEN, 4419)->GetSelection());
    EXPECT_FALSE(Item<Button>(editor, LAYER_SUBSCREEN, 4401)->IsEnabled()) << "a game is placed once";
    // The price spinners are three ids apart, so slot 1 has 4352 + 3 * 1 = 4355.
    EXPECT_EQ(std::to_string(DefaultPrice(7)) + " CR", Item<Spinner>(editor, LAYER_SUBSCREEN, 4355)->ValueText());

    // One choice alone places nothing.
    Select(editor, 4302, 0);
    editor.ProcessCommand(LAYER_SUBSCREEN, 4325, CMD_CLICK_LEFT);
    EXPECT_EQ(EMPTY_SLOT, NVRAMData.Categories[0][2]);
    EXPECT_EQ(1, editor.GetSlotPage()) << "the touch did its own work";
}

TEST_F(CategoryEditor, RemovingAGameLeavesItEnabledAndShownWhereElseItStands)
{
    // Game 5 also stands in category 3, in category 9 or nowhere else. Category 3 keeps it at 3,
    // but a place in category 9 does not count, so the status falls to 2 just as when the game
    // stands nowhere.
    const struct {
        int otherCategory;
        uint8_t status;
    } cases[] = {{3, 3}, {9, 2}, {-1, 2}};
    for (const auto& c : cases) {
        std::memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
        NVRAMData.Categories[0][0] = 5;
        if (c.otherCategory >= 0) NVRAMData.Categories[c.otherCategory][3] = 5;
        SetActiveFlags();
        OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
        editor.Initialize(0);
        Select(editor, 4300, 0);
        editor.ProcessCommand(LAYER_SUBSCREEN, 4501, CMD_CLICK_LEFT);
        EXPECT_EQ(EMPTY_SLOT, NVRAMData.Categories[0][0]) << c.otherCategory;
        EXPECT_EQ(c.status, NVRAMData.Games[5].Status) << c.otherCategory;
        // The button follows this category's list only: it is free again even in the first case,
        // where the game still stands in category 3.
        EXPECT_TRUE(Item<Button>(editor, LAYER_SUBSCREEN, 4400)->IsEnabled()) << "free to place again";
    }
    // An empty slot: no game record changes.
    OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
    editor.Initialize(0);
    const NVRAMImage before = NVRAMData;
    Select(editor, 4305, 0);
    editor.ProcessCommand(LAYER_SUBSCREEN, 4501, CMD_CLICK_LEFT);
    EXPECT_EQ(0, std::memcmp(before.Games, NVRAMData.Games, sizeof before.Games));
}

TEST_F(CategoryEditor, PricesAreStoredInTheLowFourBitsOfPlacedGamesOnly)
{
    NVRAMData.Games[5].Price = 0x32;
    // The slot pages hold ten slots each, so slot 11 is the second on page 1 and uses the same
    // spinner, 4355, as slot 1 does on page 0.
    NVRAMData.Categories[0][11] = 7;
    NVRAMData.Games[7].Price = 0x14;
    SetActiveFlags();
    OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
    editor.Initialize(0);
    Spinner* first = Item<Spinner>(editor, LAYER_SUBSCREEN, 4352);
    EXPECT_EQ("2 CR", first->ValueText());
    first->SetValue(9);
    editor.ProcessCommand(LAYER_SUBSCREEN, 4352, CMD_SPINNER_CHANGE);
    // Only the low half changes: 0x32 with a new price of 9 becomes 0x39.
    EXPECT_EQ(0x39, NVRAMData.Games[5].Price);

    // The second page's second slot is slot 11.
    editor.ProcessCommand(LAYER_SUBSCREEN, 4325, CMD_CLICK_LEFT);
    Spinner* second = Item<Spinner>(editor, LAYER_SUBSCREEN, 4355);
    EXPECT_EQ("4 CR", second->ValueText());
    // 15 is the largest price four bits can hold. It turns 0x14 into 0x1F without carrying into
    // the upper bits.
    second->SetValue(15);
    editor.ProcessCommand(LAYER_SUBSCREEN, 4355, CMD_SPINNER_CHANGE);
    EXPECT_EQ(0x1F, NVRAMData.Games[7].Price);

    const NVRAMImage before = NVRAMData;
    // Still on the second page, so 4358 is slot 12, which holds no game and therefore has no
    // record to store a price in.
    Spinner* empty = Item<Spinner>(editor, LAYER_SUBSCREEN, 4358);
    empty->SetValue(6);
    editor.ProcessCommand(LAYER_SUBSCREEN, 4358, CMD_SPINNER_CHANGE);
    EXPECT_EQ(0, std::memcmp(&before, &NVRAMData, sizeof before)) << "an empty slot stores nothing";
}

TEST_F(CategoryEditor, DamagedListsAreShownEmptyAndNeverIndexPastATable)
{
    // Slot values no game table holds, an eligible list with one too, and a
    // category number from nowhere.
    NVRAMData.Categories[0][1] = 120;
    NVRAMData.Categories[0][2] = 200;
    Eligible(0, {5, 150, 7});
    const NVRAMImage before = NVRAMData;
    OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
    // 40 is no category, and the editor falls back to category 0 instead of using it as an index.
    editor.Initialize(40);
    EXPECT_EQ(0, editor.GetCategory());
    EXPECT_EQ(5, editor.AvailableGames()[0]);
    EXPECT_EQ(7, editor.AvailableGames()[1]) << "150 is no game";
    EXPECT_EQ(EMPTY_SLOT, editor.AvailableGames()[2]);
    // For each bad slot the price is changed first and the slot emptied after, while it still
    // holds the bad number. Neither step may write a game record, but removing must still clear
    // the slot. The spinner ids come out as 4355 and 4358.
    for (int button : {4301, 4302}) {
        Select(editor, button, 0);
        Item<Spinner>(editor, LAYER_SUBSCREEN, 4352 + 3 * (button - 4300))->SetValue(9);
        editor.ProcessCommand(LAYER_SUBSCREEN, 4352 + 3 * (button - 4300), CMD_SPINNER_CHANGE);
        editor.ProcessCommand(LAYER_SUBSCREEN, 4501, CMD_CLICK_LEFT);
    }
    EXPECT_EQ(0, std::memcmp(before.Games, NVRAMData.Games, sizeof before.Games)) << "no record written";
    EXPECT_EQ(EMPTY_SLOT, NVRAMData.Categories[0][1]);
    EXPECT_EQ(EMPTY_SLOT, NVRAMData.Categories[0][2]);
}

TEST_F(CategoryEditor, NewGamesOfferEveryEnabledGameButTheExcludedOnes)
{
    NVRAMData.Games[1].Status = 0;
    OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
    editor.Initialize(CAT_NEW);
    const std::set<int> excluded = {9, 52, 53, 60, 69, 73, 74, 75, 76, 77, 78, 79, 80, 82, 83};
    std::vector<int> expected;
    for (int g = 0; g < MAX_GAMES; ++g)
        if (!excluded.count(g) && NVRAMData.Games[g].Status != 0) expected.push_back(g);
    // The count guards the expected list itself: 15 excluded games and two that are switched off.
    // It would be wrong if one of those two were also among the excluded ones.
    ASSERT_EQ(MAX_GAMES - 15 - 2, static_cast<int>(expected.size())) << "game 1 and the menu's own game are off";
    const uint8_t* list = editor.AvailableGames();
    // The games are packed in rising order, and the rest of the list up to MAX_GAMES has to be
    // EMPTY_SLOT.
    for (size_t i = 0; i < MAX_GAMES; ++i) EXPECT_EQ(i < expected.size() ? expected[i] : EMPTY_SLOT, list[i]) << i;
}

TEST_F(CategoryEditor, GamePagesSkipEmptyPagesAndWrap)
{
    OpenedMenu<GSM_GM_Category> one(&KGlob, nullptr);
    one.Initialize(0);
    // Next and previous both have to come back to page 0 when the four games fill only one page.
    for (int button : {4499, 4498}) {
        one.ProcessCommand(LAYER_SUBSCREEN, button, CMD_CLICK_LEFT);
        EXPECT_EQ(0, one.GetAvailablePage()) << "one page: " << button;
    }
    std::vector<int> thirty;
    // Thirty games at twelve buttons a page make pages of 12, 12 and 6. The last page therefore
    // ends at 4405, and 4406 is the first hidden button.
    for (int g = 10; g < 40; ++g) thirty.push_back(g);
    Eligible(7, thirty);
    OpenedMenu<GSM_GM_Category> three(&KGlob, nullptr);
    three.Initialize(7);
    // The steps build on each other, starting at page 0: backwards wraps from 0 to 2, and forwards
    // wraps from 2 to 0.
    const struct {
        int button, page;
    } steps[] = {{4498, 2}, {4498, 1}, {4498, 0}, {4499, 1}, {4499, 2}, {4499, 0}};
    for (const auto& s : steps) {
        three.ProcessCommand(LAYER_SUBSCREEN, s.button, CMD_CLICK_LEFT);
        EXPECT_EQ(s.page, three.GetAvailablePage()) << s.button;
    }
    three.ProcessCommand(LAYER_SUBSCREEN, 4498, CMD_CLICK_LEFT);
    EXPECT_FALSE(Hidden(three, LAYER_SUBSCREEN, 4405));
    EXPECT_TRUE(Hidden(three, LAYER_SUBSCREEN, 4406)) << "six games on the last page";
}

TEST_F(CategoryEditor, ListButtonsFillEmptyAndDefaultTheCategory)
{
    KGlob.CategoryDefaults[0][0] = 9;
    KGlob.CategoryDefaults[0][1] = 11;
    OpenedMenu<GSM_GM_Category> editor(&KGlob, nullptr);
    editor.Initialize(0);
    // The same editor goes through all four steps, so each button meets the list the one before it
    // left. Defaulting after filling must drop games 5 and 7 again, and the last step empties a
    // list that is not full.
    const struct {
        int button;
        std::vector<int> slots;
    } cases[] = {{4502, {}}, {4503, {5, 7, 9, 11}}, {4500, {9, 11}}, {4502, {}}};
    for (const auto& c : cases) {
        editor.ProcessCommand(LAYER_SUBSCREEN, c.button, CMD_CLICK_LEFT);
        for (int s = 0; s < CATEGORY_SLOTS; ++s)
            EXPECT_EQ(s < static_cast<int>(c.slots.size()) ? c.slots[s] : EMPTY_SLOT, NVRAMData.Categories[0][s])
                << c.button << " slot " << s;
        for (int g : {5, 7, 9, 11}) {
            const bool placed = std::find(c.slots.begin(), c.slots.end(), g) != c.slots.end();
            // A game that leaves the list goes back to 2, not to 0: emptying or defaulting a
            // category does not switch games off.
            EXPECT_EQ(placed ? 3 : 2, NVRAMData.Games[g].Status) << c.button << " game " << g;
        }
    }
    editor.ProcessCommand(LAYER_SUBSCREEN, 4504, CMD_CLICK_LEFT);
    EXPECT_TRUE(editor.IsExiting());
    EXPECT_EQ(MENU_MAIN, editor.GetNextMenu());
}

class OptionPages : public GamesScreens { };

TEST_F(OptionPages, AdultRowsFollowTheirControllingOptions)
{
    // Timer and nudity rows need only the erotic option. The two rows for game 9 also need nudity
    // allowed and the game placed, status 3; the second and third cases each take one of these
    // away.
    const struct {
        uint8_t erotic, nudity, game9;
        bool timer, nudityRow, moanRow;
    } cases[] = {
        {0, 255, 3, false, false, false},
        {1, 0, 3, true, true, false},
        {1, 255, 2, true, true, false},
        {2, 255, 3, true, true, true},
    };
    for (const auto& c : cases) {
        NVRAMData.Options[OptEroticGames] = c.erotic;
        NVRAMData.Options[OptAllowNudity] = c.nudity;
        NVRAMData.Games[9].Status = c.game9;
        OpenedMenu<GSM_OP_Page1> page(&KGlob, nullptr);
        // The position in the table, worked out from the element's address, only to name the
        // failing case.
        const int row = &c - cases;
        EXPECT_EQ(!c.timer, Hidden(page, LAYER_SUBSCREEN, 4203)) << row;
        EXPECT_EQ(!c.nudityRow, Hidden(page, LAYER_SUBSCREEN, 4222)) << row;
        EXPECT_EQ(!c.moanRow, Hidden(page, LAYER_SUBSCREEN, 4232)) << row;
        EXPECT_EQ(!c.moanRow, Hidden(page, LAYER_SUBSCREEN, 4242)) << row;
        // The hours show only while the timer is pressed (option 8 holds 2).
        EXPECT_EQ(c.erotic != 2, Hidden(page, LAYER_SUBSCREEN, 4210)) << row;
        EXPECT_EQ(c.erotic != 2, Hidden(page, LAYER_SUBSCREEN, 4214)) << row;
        EXPECT_EQ(c.erotic == 2, Item<ToggleButton>(page, LAYER_SUBSCREEN, 4203)->IsPressed() != 0) << row;
    }
}

TEST_F(OptionPages, TheTimerSetsTheFactoryWindowAndReleasingItClearsTheHours)
{
    NVRAMData.Options[OptEroticGames] = 1;
    NVRAMData.EroticTimes = 0xE000; // the other bits of the field are kept
    OpenedMenu<GSM_OP_Page1> page(&KGlob, nullptr);
    Flip(page, 4203, true);
    EXPECT_EQ(2, NVRAMData.Options[OptEroticGames]);
    // The window runs over midnight, from 22 to 6, so a start hour later than the end hour is a
    // normal value.
    EXPECT_EQ(22, NVRAMData.EroticStartHour);
    EXPECT_EQ(6, NVRAMData.EroticEndHour);
    EXPECT_EQ(22, Item<Spinner>(page, LAYER_SUBSCREEN, 4213)->GetValue());
    EXPECT_FALSE(Hidden(page, LAYER_SUBSCREEN, 4210));

    Item<Spinner>(page, LAYER_SUBSCREEN, 4218)->SetValue(3);
    page.ProcessCommand(LAYER_SUBSCREEN, 4218, CMD_SPINNER_CHANGE);
    EXPECT_EQ(3, NVRAMData.EroticEndHour);
    EXPECT_EQ(22, NVRAMData.EroticStartHour) << "a spinner change does not reset";

    Flip(page, 4203, false);
    EXPECT_EQ(1, NVRAMData.Options[OptEroticGames]);
    EXPECT_EQ(0, NVRAMData.EroticStartHour);
    EXPECT_EQ(0, NVRAMData.EroticEndHour);
    // The mask covers bits 10 to 15. They must come through the setting and clearing of both hours
    // with only the three bits set at the start.
    EXPECT_EQ(0xE000, NVRAMData.EroticTimes & 0xFC00);
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4210));

    // Releasing the timer alone goes back to 1, but releasing the erotic toggle goes straight from
    // 2 to 0 and takes the timer row with it.
    Flip(page, 4203, true);
    Flip(page, 4202, false);
    EXPECT_EQ(0, NVRAMData.Options[OptEroticGames]) << "erotic released while the timer is pressed";
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4203));
}

TEST_F(OptionPages, HoursBeyondTheDayAreShownAtItsEnd)
{
    NVRAMData.Options[OptEroticGames] = 2;
    NVRAMData.EroticStartHour = 31;
    NVRAMData.ContinueCost = 200;
    // Game continue is switched on so that its cost is in use; the stored 200 then has to show as
    // 10, the top of the spinner.
    NVRAMData.Options[OptGameContinue] = 255;
    OpenedMenu<GSM_OP_Page1> page(&KGlob, nullptr);
    EXPECT_EQ(23, Item<Spinner>(page, LAYER_SUBSCREEN, 4213)->GetValue());
    EXPECT_EQ(10, Item<Spinner>(page, LAYER_SUBSCREEN, 4275)->GetValue());
    EXPECT_EQ(31, NVRAMData.EroticStartHour) << "shown clamped, stored as it was";
}

TEST_F(OptionPages, GameContinueStoresItsCostOnlyWhileOn)
{
    OpenedMenu<GSM_OP_Page1> page(&KGlob, nullptr);
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4272));
    Flip(page, 4262, true);
    EXPECT_EQ(255, NVRAMData.Options[OptGameContinue]);
    Spinner* cost = Item<Spinner>(page, LAYER_SUBSCREEN, 4275);
    // Switching on stores the cost the spinner shows at once, without waiting for the spinner to
    // be changed.
    EXPECT_EQ(cost->GetValue(), NVRAMData.ContinueCost);
    EXPECT_FALSE(Hidden(page, LAYER_SUBSCREEN, 4272));
    cost->SetValue(4);
    page.ProcessCommand(LAYER_SUBSCREEN, 4275, CMD_SPINNER_CHANGE);
    EXPECT_EQ(4, NVRAMData.ContinueCost);
    Flip(page, 4262, false);
    EXPECT_EQ(0, NVRAMData.Options[OptGameContinue]);
    // Switching off clears the cost too, so the 4 set before does not stay in the image behind a
    // switched-off option.
    EXPECT_EQ(0, NVRAMData.ContinueCost);
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4263));
}

TEST_F(OptionPages, EveryRowWritesItsOwnOption)
{
    // These settings meet the conditions of the dependent rows: all games placed, erotic games and
    // nudity on, and the deck cards shown.
    EnableGames(3);
    NVRAMData.Options[OptEroticGames] = 1;
    NVRAMData.Options[OptAllowNudity] = 255;
    NVRAMData.Options[OptShowDeckCards] = 255;
    const struct {
        int page, toggle, option;
    } rows[]
        = {{1, 4222, OptAllowNudity}, {1, 4232, OptMoanSoundsG9}, {1, 4242, OptRewindsG9}, {2, 4202, OptShowDeckCards},
            {2, 4222, OptBonusReplay}, {2, 4232, OptEasyMode}, {2, 4242, OptContBonusRound}, {2, 4252, OptLinkedGames},
            {3, 4202, OptLicensedContent}, {3, 4232, OptShowCorrectAnswer}, {3, 4242, OptFreeGameG0},
            {3, 4252, OptSplitColumnG16}, {4, 4202, OptFreeGameG16}, {4, 4212, OptCategorySameG33},
            {4, 4222, OptConsolationG33}, {4, 4232, OptWomenPlayersG21}, {4, 4242, OptFaceUpCardsG6}};
    for (const auto& r : rows) {
        std::unique_ptr<OptionPage> page;
        switch (r.page) {
        case 1:
            page.reset(OpenMenu<GSM_OP_Page1>(&KGlob, nullptr));
            break;
        case 2:
            page.reset(OpenMenu<GSM_OP_Page2>(&KGlob, nullptr));
            break;
        case 3:
            page.reset(OpenMenu<GSM_OP_Page3>(&KGlob, nullptr));
            break;
        default:
            page.reset(OpenMenu<GSM_OP_Page4>(&KGlob, nullptr));
            break;
        }
        // Taken once the page is open, so the comparison below covers the click alone and not the
        // opening.
        const NVRAMImage before = NVRAMData;
        Flip(*page, r.toggle, !NVRAMData.Options[r.option]);
        // A switched-on option is stored as 255, not as 1.
        const uint8_t flipped = before.Options[r.option] ? 0 : 255;
        EXPECT_EQ(flipped, NVRAMData.Options[r.option]) << r.page << " " << r.toggle;
        // With the one option put back, the whole image must equal the copy, so a toggle wired to
        // a second field would be caught.
        NVRAMImage others = NVRAMData;
        others.Options[r.option] = before.Options[r.option];
        EXPECT_EQ(0, std::memcmp(&before, &others, sizeof before)) << "only option " << r.option;
        // The second flip returns to the start. An option that began at 0 goes to 255 and back to
        // 0; one that began at 255 goes the other way.
        Flip(*page, r.toggle, flipped == 0);
        EXPECT_EQ(before.Options[r.option] ? 255 : 0, NVRAMData.Options[r.option]) << r.page << " " << r.toggle;
        NVRAMData.Options[r.option] = 255; // on for the rows that depend on it
    }
}

TEST_F(OptionPages, PairsSelectTheirFirstButtonForOnAndHideWithTheirRow)
{
    // The last number is the option that has to be on for the pair to be shown, or -1 where there
    // is none. It is set before the page opens.
    EnableGames(3);
    const struct {
        int page, first, second, group, option, dependency;
    } pairs[] = {{2, 4212, 4213, 4218, OptFanTimeLong, OptShowDeckCards}, {3, 4212, 4213, 4218, OptHintsG18, -1},
        {3, 4222, 4223, 4228, OptQuizRoundsG3, -1}};
    for (const auto& p : pairs) {
        if (p.dependency >= 0) NVRAMData.Options[p.dependency] = 255;
        NVRAMData.Options[p.option] = 255;
        std::unique_ptr<OptionPage> page;
        if (p.page == 2)
            page.reset(OpenMenu<GSM_OP_Page2>(&KGlob, nullptr));
        else
            page.reset(OpenMenu<GSM_OP_Page3>(&KGlob, nullptr));
        ToggleGroup* group = Group(*page, LAYER_SUBSCREEN, p.group);
        ASSERT_NE(nullptr, group);
        EXPECT_EQ(p.first, group->GetSelection());
        // The group is changed before the click is sent, as with a real touch, so that the page
        // finds the new choice when it handles the command.
        group->SetSelection(p.second);
        page->ProcessCommand(LAYER_SUBSCREEN, p.second, CMD_CLICK_LEFT);
        EXPECT_EQ(0, NVRAMData.Options[p.option]) << p.option;
        EXPECT_EQ(p.second, group->GetSelection());
        group->SetSelection(p.first);
        page->ProcessCommand(LAYER_SUBSCREEN, p.first, CMD_CLICK_LEFT);
        EXPECT_EQ(255, NVRAMData.Options[p.option]) << p.option;
    }
    NVRAMData.Options[OptShowDeckCards] = 0;
    OpenedMenu<GSM_OP_Page2> page(&KGlob, nullptr);
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4212)) << "fan time needs the deck cards shown";
    EXPECT_TRUE(Hidden(page, LAYER_SUBSCREEN, 4213));
    // The pair appears on the open page as soon as the option it depends on is switched on; the
    // page need not be opened again.
    Flip(page, 4202, true);
    EXPECT_FALSE(Hidden(page, LAYER_SUBSCREEN, 4212));
}

TEST_F(OptionPages, HelpIsShownInEnglishOnly)
{
    const struct {
        uint32_t language;
        bool shown;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        NVRAMData.CurrentLanguage = c.language;
        OpenedMenu<GSM_OP_Page4> page(&KGlob, nullptr);
        EXPECT_EQ(c.shown, page.HelpEnabled() != 0);
        AnswerAt(0);
        page.ProcessCommand(LAYER_SUBSCREEN, 4304, CMD_CLICK_LEFT);
        EXPECT_EQ(c.shown, gFrame > 0) << c.language;
        AnswerAt(0);
        page.ShowOptionHelp(5);
        // Index 5 is one past the last text, so no dialog opens even in the language that has
        // help.
        EXPECT_EQ(0u, gFrame) << "page 4 has five texts";
    }
    // Pages 1 to 3 have six texts each. An entry with nothing in it still carries the tags, as the
    // last check shows, so the loop holds for it too.
    for (const char* const* texts : {GSM_OP_Page1::OptionHelp, GSM_OP_Page2::OptionHelp, GSM_OP_Page3::OptionHelp})
        for (int i = 0; i < 6; ++i) EXPECT_EQ(0, std::strncmp(texts[i], "<b>", 3)) << texts[i];
    EXPECT_STREQ("<b></b>|", GSM_OP_Page1::OptionHelp[4]);
}

TEST_F(OptionPages, PageButtonsWrapAndTheShownPageIsLeftAlone)
{
    OpenedMenu<GSM_Options> options(&KGlob, nullptr);
    ToggleGroup* buttons = Group(options, LAYER_SCREEN, 3399);
    ASSERT_NE(nullptr, buttons);
    // No page is open until a page button is pressed or Run starts.
    EXPECT_EQ(-1, options.GetPage());
    // Four pages, 0 to 3: 3201 goes forward, 3200 goes back, and 3300 and up pick a page directly.
    // The last step asks for the page already shown, which must stay where it is.
    const struct {
        int button, page;
    } steps[] = {{3302, 2}, {3201, 3}, {3201, 0}, {3200, 3}, {3200, 2}, {3300, 0}, {3300, 0}};
    for (const auto& s : steps) {
        options.ProcessCommand(LAYER_SCREEN, s.button, CMD_CLICK_LEFT);
        EXPECT_EQ(s.page, options.GetPage()) << s.button;
        // The page button has to follow the arrows as well, or the highlighted number would no
        // longer match the page shown.
        EXPECT_EQ(3300 + s.page, buttons->GetSelection()) << s.button;
    }
    options.ProcessCommand(LAYER_ROOT, 0, CMD_BACK);
    EXPECT_TRUE(options.IsExiting());
    EXPECT_EQ(MENU_MAIN, options.GetNextMenu()) << "back to the games main screen";
}

// The frame hook is a plain function that gets only the frame number, so it reaches the menu
// through this pointer. It is valid only while the test's menu lives and is null otherwise.
GSM_Options* gOptions = nullptr;

void TurnPagesThenGoBack(size_t frame)
{
    if (!gOptions) return;
    // The commands are spread out so that each page gets a few frames to run. From page 0 the
    // first turn wraps to page 3, the second returns to 0, and then the menu is left.
    if (frame == 4) gOptions->SetPrevPage();
    if (frame == 8) gOptions->SetNextPage();
    if (frame == 12) gOptions->SendCommand(gOptions, CMD_BACK);
}

TEST_F(OptionPages, TheOptionsMenuRunsOnePageAtATime)
{
    NVRAMData.Options[OptShowDeckCards] = 255;
    OpenedMenu<GSM_Options> options(&KGlob, nullptr);
    gOptions = &options;
    // The hook has to be in place before Run, which comes back only once the hook has sent the
    // back command at frame 12.
    gEachFrame = TurnPagesThenGoBack;
    options.Run();
    gOptions = nullptr;
    gEachFrame = nullptr;
    EXPECT_EQ(0, options.GetPage());
    EXPECT_EQ(MENU_MAIN, options.GetNextMenu());
    EXPECT_EQ(255, NVRAMData.Options[OptShowDeckCards]) << "showing pages writes nothing";
}

TEST_F(GamesScreens, LockedScreensLoadNothingAndGoBack)
{
    // Without the PIN dialog every lock stays shut.
    std::remove(MachinePath(std::string(LAYOUT_BASE) + SYSTEM_DIR + "system.securityenterpin.layout").c_str());
    // Two locks, as the category and its options page are opened separately here, and each must
    // refuse by itself.
    NVRAMData.SecurityLocks = SECURE_GAMES | SECURE_OPTIONS;
    const NVRAMImage before = NVRAMData;
    OpenedMenu<GamesMenu> games(&KGlob, nullptr);
    EXPECT_TRUE(games.IsExiting());
    EXPECT_EQ(MENU_MAIN, games.GetNextMenu());
    // The item is missing altogether, not just hidden: a refused screen does not load its layout.
    EXPECT_EQ(nullptr, games.GetItem(LAYER_CATEGORY, 2200));
    OpenedMenu<GSM_Options> options(&KGlob, nullptr);
    EXPECT_TRUE(options.IsExiting());
    EXPECT_EQ(nullptr, options.GetItem(LAYER_SCREEN, 3300));
    // Run must return by itself on a refused menu and still name the main menu as the next one.
    options.Run();
    EXPECT_EQ(MENU_MAIN, options.GetNextMenu());
    EXPECT_EQ(0, std::memcmp(&before, &NVRAMData, sizeof before)) << "a refused PIN leaves every field";
}

} // namespace
