// Factory defaults and the re-initialisation of the settings image, keeping
// what must survive it: lifetime books and statistics, content-pack counters,
// the serial number, the security PIN and the modules' blocks.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Categories.h"
#include "FactoryConfig.h"
#include "Languages.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "cabkit.h"
#include "kglob.h"

// A whole copy of the settings image, held between the saving and the restoring call of
// PreserveImportantVars. It is allocated on first need and kept for later use.
uint8_t* NVRAMPreserved;

namespace {

const char kClearedName[] = "QUORVATIX";

// Games the Zolt edition never offers.
const uint8_t kZoltDisabled[] = {34, 36, 68, 82, 84, 85, 93};

void ClearTable(HScores* table)
{
    for (int e = 0; e < HISCORE_ENTRIES; e++) {
        // Clearing the whole array first leaves no rest of a longer name behind the new one.
        memset(table[e].Name, 0, sizeof table[e].Name);
        strcpy(table[e].Name, kClearedName);
        table[e].Score = 0;
        table[e].Date = 0;
    }
}

// ClearHighScores over `count` flags, so that the factory reset can cover
// every loaded game while callers' arrays stay at MAX_GAMES entries.
void ClearTables(const unsigned char* games, int count, int category)
{
    const int loaded = LoadedGames();
    // The smaller number bounds both sides: no flag is read beyond the caller's count and no table
    // is cleared for a game that is not loaded.
    const int n = count < loaded ? count : loaded;
    for (int g = 0; g < n; g++)
        if (games[g]) ClearTable(NVRAMData.HiScores[g]);
    // Clears one category's table or all of them; a category outside the range clears nothing.
    auto clearCategories = [&](HScores(*tables)[HISCORE_ENTRIES]) {
        if (category == HISCORE_ALL_CATEGORIES) {
            for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; c++) ClearTable(tables[c]);
        } else if (category >= 0 && category < NVRAM_QUIZ_CATEGORIES) {
            ClearTable(tables[category]);
        }
    };
    // These flags are read whatever count says, so the array must have at least 34 entries.
    if (games[3]) clearCategories(NVRAMData.CatHiScores3);
    if (games[33]) clearCategories(NVRAMData.CatHiScores33);
    if (games[6] || games[28]) NVRAMData.HiScoreMark = 0;
}

} // namespace

// Bit 2 saves the image and returns; without it the call restores. In a restore, bit 8 leaves out
// every lifetime figure, and bit 4 leaves out the credit books but keeps LifeStats. The order is
// save, NVClear, restore, ReinitNVRAM, as LoadGameTableAndSettings does it: a restore before the
// clearing would be wiped out.
void PreserveImportantVars(unsigned char flags)
{
    if (flags & 2) {
        if (!NVRAMPreserved) NVRAMPreserved = static_cast<uint8_t*>(malloc(sizeof(NVRAMImage)));
        // If no memory was available nothing is saved, and the later restore reports the loss.
        if (NVRAMPreserved) memcpy(NVRAMPreserved, &NVRAMData, sizeof(NVRAMImage));
        return;
    }
    NVRead(nullptr, 0);
    if (!NVRAMPreserved) {
        fprintf(stderr, "PreserveImportantVars: nothing was preserved; the kept fields are lost\n");
        return;
    }
    const NVRAMImage& old = *reinterpret_cast<const NVRAMImage*>(NVRAMPreserved);
    NVRAMImage& nv = NVRAMData;

    // The server play counts come back whatever the flags are, like the security PIN at the end.
    memcpy(nv.DDCServerPlays83, old.DDCServerPlays83, sizeof nv.DDCServerPlays83);
    memcpy(nv.DDCServerPlays69, old.DDCServerPlays69, sizeof nv.DDCServerPlays69);
    nv.DDCServerPlays52 = old.DDCServerPlays52;
    nv.DDCServerPlays53 = old.DDCServerPlays53;

    if (!(flags & 8))
        for (int g = 0; g < MAX_GAMES; g++) nv.Games[g].LifeStats = old.Games[g].LifeStats;

    if (!(flags & 8) && !(flags & 4)) {
        nv.Extra2CreditsLifetime = old.Extra2CreditsLifetime;
        nv.ExtraCreditsLifetime = old.ExtraCreditsLifetime;
        // LifeCredits is restored for loaded games only, while LifeStats above covers all
        // MAX_GAMES entries.
        const int loaded = LoadedGames();
        for (int g = 0; g < loaded; g++) nv.Games[g].LifeCredits = old.Games[g].LifeCredits;
        nv.CoinCreditsLifetime = old.CoinCreditsLifetime;
        nv.AddedCreditsLifetime = old.AddedCreditsLifetime;
        memcpy(nv.CatCreditsLifetimeA, old.CatCreditsLifetimeA, sizeof nv.CatCreditsLifetimeA);
        memcpy(nv.CatCreditsLifetimeB, old.CatCreditsLifetimeB, sizeof nv.CatCreditsLifetimeB);
        memcpy(nv.CoinCountLifetime, old.CoinCountLifetime, sizeof nv.CoinCountLifetime);
        memcpy(nv.GameSerialNo, old.GameSerialNo, sizeof nv.GameSerialNo);
        nv.ModuleWord = old.ModuleWord;
        memcpy(nv.ModuleBlock, old.ModuleBlock, sizeof nv.ModuleBlock);
        nv.FreePlayCreditsLifetime = old.FreePlayCreditsLifetime;
        memcpy(nv.DDCLifePlays83, old.DDCLifePlays83, sizeof nv.DDCLifePlays83);
        memcpy(nv.DDCLifePlays69, old.DDCLifePlays69, sizeof nv.DDCLifePlays69);
        nv.DDCLifePlays52 = old.DDCLifePlays52;
        nv.DDCLifePlays53 = old.DDCLifePlays53;
    }

    memcpy(nv.SecurityPIN, old.SecurityPIN, sizeof nv.SecurityPIN);
}

// The options go to the caller's array, which needs NVRAM_OPTIONS entries, but ContinueCost is
// written straight into the settings image.
void SetupOptionDefaults(unsigned char* options)
{
    const FactoryConfig& f = TheFactoryConfig();
    for (int n = 0; n < NVRAM_OPTIONS; n++) options[n] = f.OptionDefaults[n] ? 1 : 0;
    // Option 49 starts switched off whatever the configuration file says.
    options[49] = 0;
    // The file admits 0 to 255, the image takes 1 to 4: a 3 stays 3, while 0 or 9 becomes 1.
    NVRAMData.ContinueCost = (f.ContinueCost == 0 || f.ContinueCost > 4) ? 1 : f.ContinueCost;
}

void SetGamePriceAndStatus(unsigned char game, GMenu* games)
{
    if (game >= NVRAM_GAME_SLOTS || !games) return;
    const FactoryConfig& f = TheFactoryConfig();
    GMenu& m = games[game];
    // Only the low four bits are the price; the high four are kept. A byte of 0x73 with default
    // price 5 becomes 0x75.
    m.Price = static_cast<uint8_t>((m.Price & 0xF0) | (f.DefaultPrice & 0x0F));
    m.Status = 3;
    // Exceptions come after the defaults and override them. A disabled game gets status 0 but
    // keeps the default price.
    for (int i = 0; i < f.ExceptionCount; i++) {
        const FactoryGameException& e = f.Exceptions[i];
        if (e.Game != game) continue;
        if (e.Disabled)
            m.Status = 0;
        else
            m.Price = static_cast<uint8_t>((m.Price & 0xF0) | (e.Price & 0x0F));
        break; // only the first entry of a game counts
    }
}

void LoadGameDefaults(GMenu* games)
{
    const int loaded = LoadedGames();
    for (int g = 0; g < loaded; g++) SetGamePriceAndStatus(static_cast<unsigned char>(g), games);
    // Runs after the configured prices and exceptions, so an exception in the file cannot bring
    // back a game of this list.
    if (!EditionIsDunro())
        for (uint8_t g : kZoltDisabled) {
            games[g].Status = 0;
            games[g].Price &= 0xF0;
        }
    // Comes last, so the entry GAME_IN_MENU ends with status 0 in either edition.
    games[GAME_IN_MENU].Status = 0;
}

// Reads the linked-games option, so in a re-initialisation SetupOptionDefaults must have run
// before.
void SetupGameDefaults()
{
    if (!NVRAMData.Options[OptLinkedGames]) {
        // Without linked games the player counts are zeroed in the loaded game table, except for
        // games that can only be played linked.
        for (int g = 0; g < MAX_GAMES; g++)
            if (!LinkOnlyGame(static_cast<unsigned char>(g))) KGlob.Games[g].LinkPlayers = 0;
    } else {
        LoadKorbaGlobals(6); // the link counts come back from the game list
    }
    LoadGameDefaults(NVRAMData.Games);
    ApplyPriceInfo();
    PlaceGamesInMenuArray();
    // This writes the image out while ReinitNVRAM still has fields to set;
    // LoadGameTableAndSettings writes it again when all is done.
    PutNVRAM();
}

void SetupCoinDefaults()
{
    const FactoryConfig& f = TheFactoryConfig();
    for (int c = 0; c < NVRAM_COIN_CHANNELS; c++) {
        NVRAMData.ChannelCoins[c] = f.Channels[c].Coins;
        NVRAMData.ChannelCredits[c] = f.Channels[c].Credits;
        NVRAMData.ChannelMeterPulses[c] = f.Channels[c].MeterPulses;
    }
}

// Divides the description into a format, with "%d" where the first digit stood, and a value code.
// "$1.00" gives "$%d" and 1 + 9 = 10; "0.50 EUR" gives "%d EUR" and 5. format needs 8 bytes.
void CoinDescriptionToValue(const char* desc, char* format, uint16_t* valueCode)
{
    // The description is a face value: "25c", "$1", "$1.00", "0.50 EUR".
    // The stored value is a value code (1..9 tenths of the unit, v >= 10 is
    // v - 9 whole units) so that every screen shows the coin as labelled.
    char fmt[64] = "";
    char number[16] = "";
    size_t fl = 0, nl = 0;
    bool seenDigit = false;
    bool inFraction = false;
    char fraction[16] = "";
    size_t frl = 0;
    for (size_t i = 0; desc[i] && i < FACTORY_COIN_DESC; i++) {
        const char ch = desc[i];
        const bool digit = isdigit(static_cast<unsigned char>(ch)) != 0;
        if (digit && !seenDigit) {
            seenDigit = true;
            if (fl + 2 < sizeof fmt) {
                fmt[fl++] = '%';
                fmt[fl++] = 'd';
            }
        }
        if (digit) {
            if (inFraction) {
                if (frl + 1 < sizeof fraction) fraction[frl++] = ch;
            } else if (nl + 1 < sizeof number) {
                number[nl++] = ch;
            }
            continue;
        }
        // A decimal point between digits belongs to the amount, not the text.
        if (ch == '.' && seenDigit && !inFraction && isdigit(static_cast<unsigned char>(desc[i + 1]))) {
            // The point is dropped from the format, and the digits after it are collected apart. A
            // later point no longer meets the condition and goes into the text.
            inFraction = true;
            continue;
        }
        if (fl + 1 < sizeof fmt) fmt[fl++] = ch;
    }
    fmt[fl] = 0;
    number[nl] = 0;
    fraction[frl] = 0;

    const long whole = seenDigit ? atol(number) : 0;
    long code = 0;
    bool zeroFraction = true;
    for (size_t i = 0; i < frl; i++) zeroFraction = zeroFraction && fraction[i] == '0';
    // True for an amount below one unit that is an exact number of tenths: "0.5" and "0.50"
    // qualify, "0.05" and "1.5" do not.
    bool singleTenth = whole == 0 && frl > 0 && fraction[0] != '0';
    for (size_t i = 1; i < frl; i++) singleTenth = singleTenth && fraction[i] == '0';
    if (!seenDigit) {
        code = 0;
    } else if (zeroFraction) {
        code = whole + 9;
    } else if (singleTenth) {
        code = fraction[0] - '0';
    } else {
        // Value codes hold tenths below one unit or whole units; anything
        // finer keeps its digits as whole units, as the operator's coin
        // screens read such a name.
        char all[32];
        snprintf(all, sizeof all, "%s%s", number, fraction);
        // Whole and fraction digits are joined: "1.25" becomes 125 units, stored as code 134.
        code = atol(all) + 9;
        fprintf(stderr, "coin description \"%s\" cannot be stored exactly; stored as %ld units\n", desc, code - 9);
    }
    // Eight digits can exceed the 16-bit code, so larger amounts stop at 65535 instead of wrapping
    // round.
    if (code > 0xFFFF) code = 0xFFFF;
    // Seven characters and the terminator fill the eight bytes that SetDefaultCoinDescValues
    // provides.
    const size_t keep = strnlen(fmt, 7);
    memcpy(format, fmt, keep);
    format[keep] = 0;
    *valueCode = static_cast<uint16_t>(code);
}

void SetDefaultCoinDescValues()
{
    const FactoryConfig& f = TheFactoryConfig();
    for (int c = 0; c < NVRAM_COIN_CHANNELS; c++) {
        char format[8];
        uint16_t code = 0;
        CoinDescriptionToValue(f.Channels[c].Description, format, &code);
        // The field is zeroed first, so no old characters remain behind a shorter format.
        memset(NVRAMData.ChannelCurrencyType[c], 0, sizeof NVRAMData.ChannelCurrencyType[c]);
        strcpy(NVRAMData.ChannelCurrencyType[c], format);
        NVRAMData.ChannelCurrencyValue[c] = code;
    }
}

void SetDefaultCurrencyValues()
{
    memset(NVRAMData.CurrencyFormat, 0, sizeof NVRAMData.CurrencyFormat);
    strcpy(NVRAMData.CurrencyFormat, "&#36;%d");
    NVRAMData.ValueOfCredit = 0.25f;
    NVRAMData.CurrencyType = 0;
}

void ClearHighScores(unsigned char* games, int category)
{
    if (!games) return;
    ClearTables(games, MAX_GAMES, category);
}

// Expects an image that was cleared and has its preserved fields restored. It changes the image in
// memory, and the caller must finish with PutNVRAM. The steps depend on each other: options come
// before the game defaults, and the available languages before the choice of one.
void ReinitNVRAM()
{
    const FactoryConfig& f = TheFactoryConfig();
    NVRAMImage& nv = NVRAMData;
    {
        NT_SysSetup setup;
        setup.ClrCurrentBook();

        nv.LayoutVersion = NVRAM_LAYOUT_VERSION;
        nv.Initialized = 1;
        // Copies the full size of the target fields, terminator included where it fits, and not
        // just the length of the text.
        memcpy(nv.SystemPartNo, f.PartNumber, sizeof nv.SystemPartNo);
        memcpy(nv.SystemPartRev, f.Revision, sizeof nv.SystemPartRev);

        SetupOptionDefaults(nv.Options);
        SetupGameDefaults();
        SetupCoinDefaults();
        SetupCreditPulseWeights();
        CheckSexDependencies();

        nv.EroticStartHour = 22;
        nv.EroticEndHour = 6;
        nv.SecurityLocks = 0;
        nv.SystemVolume = 40;
        nv.AutoClearHiScoresWeek = 2;

        DetermineAvailableLanguages(KGlob.AvailableLanguages);
        const uint32_t configured = static_cast<uint32_t>(InxToLang(f.DefaultLanguageIndex));
        // The configured language is taken only if its own index is marked available, otherwise
        // the first entry of the table. If that is empty too, the fallback language applies, and
        // English after it.
        uint32_t lang = KGlob.AvailableLanguages[f.DefaultLanguageIndex] ? configured : KGlob.AvailableLanguages[0];
        if (!lang) lang = KGlob.FallbackLanguage ? KGlob.FallbackLanguage : LANG_ENGLISH;
        nv.DefaultLanguage = nv.CurrentLanguage = lang;
        DeterminePlrSelLanguages(nv.DefaultLanguage);

        // LoadFrom has already made sure that a code from the file consists of digits 1 to 6.
        nv.QuickopPIN = f.QuickMenuCode;

        unsigned char loaded[NVRAM_GAME_SLOTS];
        // Flags are set for loaded games only; the array is longer than MAX_GAMES callers use,
        // which is why ClearTables is called directly.
        for (int g = 0; g < NVRAM_GAME_SLOTS; g++) loaded[g] = g < LoadedGames() ? 1 : 0;
        ClearTables(loaded, NVRAM_GAME_SLOTS, 255);

        nv.JukeboxCreditsCurrent = 0;
        nv.JukeboxCreditsLifetime = 0;
        nv.JukeboxSetting = 2;
        nv.AMOpPercent = 50;
        nv.RVOpPercent = 50;

        SetDefaultCoinDescValues();
        SetDefaultCurrencyValues();
    } // the tournament setup record closes here
}
