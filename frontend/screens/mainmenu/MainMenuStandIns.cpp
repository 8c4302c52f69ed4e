// The main menu's pop-ups, quick-menu code entry and tickers are not part of
// this build. Each body below keeps the screen working without them: nothing
// opens, nothing scrolls, nothing is charged or stored. GetGamePriceString is
// the one that gives a real answer, because every game button shows it.
#include <cstdio>
#include <cstring>

#include "MainMenuScreen.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "kglob.h"
#include "langtran.h"

// Will open or close the options pop-up (price list, high scores, credits, adverts, quick menu).
void MainMenuScreen::OptionsPopUp()
{
}

// Will fill and open the price list, a page forward or back.
void MainMenuScreen::PricePopUp(bool)
{
}

// Will fill and open the high-score list, a page forward or back.
void MainMenuScreen::HighScorePopUp(bool)
{
}

// Will build and open the language dialog from the operator's language list.
void MainMenuScreen::LanguagePopUp()
{
}

// Will open or close the maker-information pop-up.
void MainMenuScreen::OrvelInfoPopUp()
{
}

// Will open the quick-menu access code entry (or sound the lock-out alarm).
void MainMenuScreen::QuickopPopUp()
{
}

// Will close the quick-menu code entry and forget the digits typed; the entry
// is never open in this build, so there is only the typed number to clear.
void MainMenuScreen::QuickopPopDown()
{
    QuickopEntry = 0;
}

// Will add a typed digit to the quick-menu code and check it.
void MainMenuScreen::CheckQuickop(int)
{
}

// Will render the coin price lines of the price list.
void MainMenuScreen::CreatePricingStrings()
{
}

// Will reset the price list to its first page.
void MainMenuScreen::ClearCurrPriceGame()
{
}

// Will reset the high-score list to its first page.
void MainMenuScreen::ClearCurrHighGame()
{
}

// The price under a game button, in credits per player. The full version
// (money amounts in the operator's currency format) belongs with the price
// list; until then the credit count is what the player needs to know.
// `out` must hold PRICE_TEXT_SIZE bytes; the text is cut to fit.
char* MainMenuScreen::GetGamePriceString(char* out, unsigned char game, int)
{
    if (!out) return out;
    out[0] = '\0';
    if (game >= LoadedGames()) return out;

    if (NVRAMData.Options[OptFreePlay]) {
        // The translator wants at least 101 bytes of room, more than a caller owes us.
        char phrase[256] = "FREEPLAY";
        if (Trans) Trans->Trans(phrase, "FREEPLAY");
        std::snprintf(out, PRICE_TEXT_SIZE, "%s", phrase);
        return out;
    }

    const int price = KGlob.Games[game].Price;
    if (price == 1)
        std::snprintf(out, PRICE_TEXT_SIZE, "1 Credit");
    else
        std::snprintf(out, PRICE_TEXT_SIZE, "%d Credits", price);
    return out;
}
