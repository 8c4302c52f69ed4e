/*
 * Runs the games category as nested menus: GamesMenu switches between main screen, game menu and
 * options, and GSM_GameMenu between category chooser and category editor. A screen leaves by
 * calling SetExit with the id of the next one; its parent reads that id, destroys the screen and
 * builds the next. Changes go into NVRAMData at once, so GSM_GameMenu copies the category lists
 * and game records before its loop and can put them back after it. The coin channels and options
 * are not part of those copies.
 */
#include "GamesMenu.h"

#include <cstdio>
#include <cstring>

#include "RootSubMenus.h"
#include "Categories.h"
#include "Dialogs.h"
#include "DownloadableContent.h"
#include "FactoryConfig.h"
#include "GSM_GM_Category.h"
#include "GamesControls.h"
#include "GSM_Options.h"
#include "KGSupport.h"
#include "OptionModel.h"
#include "Security.h"
#include "cabkit.h"

const char* const GAMES_DIR = "../backroom/cats/games/";

namespace {

// Constructing this object at program start enters GamesMenu under MENU_GAMES for the backroom.
RootSubMenuRegistrar<GamesMenu> s_Registered(OperatorRoot::Backroom, MENU_GAMES);

using namespace GamesGameMenuMain;
// 4209 - 4200 + 1 = 10 buttons. The table below must keep the order of the button ids, as it is
// indexed by id minus the first id.
constexpr int CATEGORY_BUTTONS = LAST_CATEGORY_BUTTON - FIRST_CATEGORY_BUTTON + 1;
// The category each button of the chooser opens, in button order.
const int BUTTON_CATEGORY[CATEGORY_BUTTONS] = {CAT_ACTION, CAT_CARDS, CAT_EROTIC, CAT_STRATEGY, CAT_LINKED,
    CAT_HEAD2HEAD, CAT_NEW, CAT_SPORTS, CAT_QUIZ, CAT_CONTENT};
constexpr int BUTTONS_CENTRE_X = 250;
constexpr int BUTTONS_CENTRE_Y = 250;

// One coin channel of a preset.
struct CoinPreset {
    const char* format;
    uint16_t valueCode;
    uint8_t coins, credits, meterPulses;
};

// 0xA2 is the cent sign of the machine's 8-bit character set; a value code
// of 34 stands for 25 whole units (code - 9).
const char CENTS[] = "%d\xA2";
const char DOLLARS[] = "$%d";
// Four coins of 25 cents make a dollar and give 3 credits; two give 1 and three give 2. The last
// three channels are cleared.
const CoinPreset THREE_GAMES[NVRAM_COIN_CHANNELS] = {{CENTS, 34, 2, 1, 2}, {CENTS, 34, 3, 2, 3}, {CENTS, 34, 4, 3, 4},
    {DOLLARS, 0, 0, 0, 0}, {DOLLARS, 0, 0, 0, 0}, {DOLLARS, 0, 0, 0, 0}};
// One coin gives one credit on each of the first four channels, so a dollar gives 4.
const CoinPreset FOUR_GAMES[NVRAM_COIN_CHANNELS] = {{CENTS, 34, 1, 1, 1}, {CENTS, 34, 1, 1, 1}, {CENTS, 34, 1, 1, 1},
    {CENTS, 34, 1, 1, 1}, {DOLLARS, 0, 0, 0, 0}, {DOLLARS, 0, 0, 0, 0}};

void StoreCoinPreset(const CoinPreset (&preset)[NVRAM_COIN_CHANNELS])
{
    for (int ch = 0; ch < NVRAM_COIN_CHANNELS; ++ch) {
        const CoinPreset& p = preset[ch];
        char* type = NVRAMData.ChannelCurrencyType[ch];
        // Clearing the whole field also supplies the terminator, which the copy below leaves out;
        // a format must therefore be shorter than the field. The size is taken from the array,
        // since sizeof type would be that of a pointer.
        std::memset(type, 0, sizeof NVRAMData.ChannelCurrencyType[ch]);
        std::memcpy(type, p.format, std::strlen(p.format));
        NVRAMData.ChannelCurrencyValue[ch] = p.valueCode;
        NVRAMData.ChannelCoins[ch] = p.coins;
        NVRAMData.ChannelCredits[ch] = p.credits;
        NVRAMData.ChannelMeterPulses[ch] = p.meterPulses;
    }
}

} // namespace

bool LoadGamesLayout(Layout& screen, int layer, const char* file)
{
    return LoadMenuLayout(screen, layer, GAMES_DIR, file);
}

// Replaces the lists of all categories, then sets price and status for the game in each slot. Slot
// values from MAX_GAMES up name no game and are skipped, which keeps them from indexing the game
// records. SetActiveFlags runs once, after all records are done.
void SetAllCategoryGames(const uint8_t (&source)[NUM_CATEGORIES][CATEGORY_SLOTS])
{
    static_assert(sizeof source == sizeof NVRAMData.Categories, "category lists of one shape");
    std::memcpy(NVRAMData.Categories, source, sizeof NVRAMData.Categories);
    for (int c = 0; c < NUM_CATEGORIES; ++c)
        for (int s = 0; s < CATEGORY_SLOTS; ++s) {
            const uint8_t game = NVRAMData.Categories[c][s];
            if (game < MAX_GAMES) SetGamePriceAndStatus(game, NVRAMData.Games);
        }
    SetActiveFlags();
}

void EnableAllGames()
{
    SetAllCategoryGames(KGlob.CategoryEligible);
}

void DefaultAllGames()
{
    SetAllCategoryGames(KGlob.CategoryDefaults);
}

// The pulse weights are set up last, once the channels and the option hold their new values.
void Set3GamesForADollar()
{
    StoreCoinPreset(THREE_GAMES);
    SetOptionValue(OptPriceInCredits, TK_TRUE);
    SetupCreditPulseWeights();
}

// Leaves OptPriceInCredits as it stands, unlike the three-game preset.
void Set4GamesForADollar()
{
    StoreCoinPreset(FOUR_GAMES);
    SetupCreditPulseWeights();
}

GamesMenu::GamesMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void GamesMenu::Open()
{
    AddCommands({OnLeaveCategory(GamesFrame::BACK)});
    MenuSystem::Open();
    if (SecurityIsLocked(SECURE_GAMES)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    LoadGamesLayout(*this, LAYER_CATEGORY, GamesFrame::LAYOUT);
}

GamesMenu::~GamesMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int GamesMenu::Run()
{
    return RunSubMenus();
}

// An unknown id sets the exit as well as returning null, so the menu ends.
MenuSystem* GamesMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<GSM_Main>(mGlobals, this);
    case GAMES_GAMEMENU:
        return OpenMenu<GSM_GameMenu>(mGlobals, this);
    case GAMES_OPTIONS:
        return OpenMenu<GSM_Options>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

GSM_Main::GSM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void GSM_Main::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, GamesMain::TO_GAME_MENU, [this] { SetExit(TK_TRUE, GAMES_GAMEMENU); }),
        OnClick(LAYER_SCREEN, GamesMain::TO_OPTIONS, [this] { SetExit(TK_TRUE, GAMES_OPTIONS); }),
    });
    MenuSystem::Open();
    LoadGamesLayout(*this, LAYER_SCREEN, GamesMain::LAYOUT);
}

GSM_Main::~GSM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

GSM_GameMenu::GSM_GameMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

// This frame lies on LAYER_SCREEN while chooser and editor load on LAYER_SUBSCREEN, so it stays up
// as they change.
void GSM_GameMenu::Open()
{
    MenuSystem::Open();
    LoadGamesLayout(*this, LAYER_SCREEN, "games.gamemenu.layout");
}

GSM_GameMenu::~GSM_GameMenu()
{
    RemoveLayout(LAYER_SCREEN);
}

void GSM_GameMenu::SaveGameData()
{
    // 360 is 12 categories of 30 one-byte slots; 4080 is 102 game records of 40 bytes. A change to
    // either size stops the build here.
    static_assert(sizeof mSavedCategories == 360 && sizeof mSavedGames == 4080, "the copies the question covers");
    std::memcpy(mSavedCategories, NVRAMData.Categories, sizeof mSavedCategories);
    std::memcpy(mSavedGames, NVRAMData.Games, sizeof mSavedGames);
}

void GSM_GameMenu::RestoreGameData()
{
    // KG_MemCmp is true for equal blocks, the reverse of memcmp.
    const bool same = KG_MemCmp(mSavedCategories, NVRAMData.Categories, sizeof mSavedCategories)
        && KG_MemCmp(mSavedGames, NVRAMData.Games, sizeof mSavedGames);
    if (same) return;
    // Only an explicit No puts the copies back; any other answer keeps the changes.
    if (MessageBox(const_cast<char*>("Save Changes?"), DIALOG_KIND_YESNO, 0) != DIALOG_NO) return;
    std::memcpy(NVRAMData.Categories, mSavedCategories, sizeof mSavedCategories);
    std::memcpy(NVRAMData.Games, mSavedGames, sizeof mSavedGames);
}

int GSM_GameMenu::Run()
{
    SaveGameData();
    // The category editor is told which category the chooser picked last.
    int id = MENU_MAIN;
    while (id != 0 && !mExit) {
        MenuSystem* sub = StartupSubMenu(id);
        SetSubMenu(sub, id, MENU_MAIN);
        // StartupSubMenu has set the exit when it returns null, so this ends the loop.
        if (!sub) continue;
        if (id == GAMEMENU_CATEGORY) static_cast<GSM_GM_Category*>(sub)->Initialize(mCategory);
        sub->Run();
        // The selection and the next id must be read before ShutdownSubMenu destroys the screen.
        // The id decides the class, which is what makes the casts valid.
        if (id == MENU_MAIN) mCategory = static_cast<GSM_GM_Main*>(sub)->GetSelectedCategory();
        id = sub->GetNextMenu();
        mSubMenu = nullptr;
        ShutdownSubMenu(sub);
    }
    // Reached however the loop ends, so the question is also asked when the whole menu is being
    // left.
    RestoreGameData();
    return mExitCode;
}

MenuSystem* GSM_GameMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<GSM_GM_Main>(mGlobals, this);
    case GAMEMENU_CATEGORY:
        return OpenMenu<GSM_GM_Category>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

GSM_GM_Main::GSM_GM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void GSM_GM_Main::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0, [this] { EnableCategoryButtons(); }),
        OnClick(LAYER_SUBSCREEN, FIRST_CATEGORY_BUTTON, LAST_CATEGORY_BUTTON,
            [this](int ctrlId) {
                // Button 4202, for example, has index 2 and opens CAT_EROTIC. The id range given
                // to OnClick keeps the index within the table.
                mCategory = BUTTON_CATEGORY[ctrlId - FIRST_CATEGORY_BUTTON];
                SetExit(TK_TRUE, GAMEMENU_CATEGORY);
            }),
        OnClick(LAYER_SUBSCREEN, ENABLE_ALL, [this] { EnableAllGames(); }),
        OnClick(LAYER_SUBSCREEN, DEFAULT_ALL, [this] { DefaultAllGames(); }),
        OnClick(LAYER_SUBSCREEN, THREE_FOR_A_DOLLAR, [this] { Set3GamesForADollar(); }),
        OnClick(LAYER_SUBSCREEN, FOUR_FOR_A_DOLLAR, [this] { Set4GamesForADollar(); }),
    });
    MenuSystem::Open();
    LoadGamesLayout(*this, LAYER_SUBSCREEN, LAYOUT);
}

GSM_GM_Main::~GSM_GM_Main()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void GSM_GM_Main::EnableCategoryButtons()
{
    const bool dunro = EditionIsDunro(*mGlobals);
    const bool content = mGlobals->DDC && mGlobals->DDC->DDCFeatureActive();
    // One entry more than there are buttons, all zero, so the list ends in a null even with ten
    // items; ArrangeCtrls and AlignCtrls are given no count.
    _LayoutItem* items[CATEGORY_BUTTONS + 1] = {};
    int shown[CATEGORY_BUTTONS + 1] = {};
    int n = 0;
    for (int i = 0; i < CATEGORY_BUTTONS; ++i) {
        _LayoutItem* item = GetItem(LAYER_SUBSCREEN, FIRST_CATEGORY_BUTTON + i);
        // A button missing from the layout is left out without a gap, so items and shown stay in
        // step through n.
        if (!item) continue;
        bool offered = true;
        switch (BUTTON_CATEGORY[i]) {
        case CAT_EROTIC:
            offered = IsOptionOn(OptEroticGames) != 0;
            break;
        case CAT_HEAD2HEAD:
            offered = dunro;
            break;
        case CAT_CONTENT:
            offered = content;
            break;
        default:
            break;
        }
        // A button that is not offered still goes into the list, marked TK_FALSE.
        items[n] = item;
        shown[n++] = offered ? TK_TRUE : TK_FALSE;
    }
    ArrangeCtrls(items, shown);
    AlignCtrls(items, shown, BUTTONS_CENTRE_X, BUTTONS_CENTRE_Y);
}
