/*
 * Decides from the settings image which operator options are in use, and reads and writes their
 * bytes. IsOptionInUse combines the fixed number lists with the options and games they depend on;
 * SetOptionValue and SetupOption both rest on its answer. Nothing is cached, so a change to a
 * controlling option counts at the next call.
 */
#include "OptionModel.h"

#include <cstdint>
#include <initializer_list>

#include "Commands.h"
#include "Layout.h"
#include "NVRAMImage.h"

namespace {

constexpr int LAST_GAME = 101;
constexpr int SHOWN = 3;

bool Valid(int n)
{
    return n >= 0 && n < OPTION_COUNT;
}

int OneOf(int n, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == n) return TK_TRUE;
    return TK_FALSE;
}

bool GameShown(int game)
{
    // The range is tested before the index is used, so NO_RELATED_GAME (255) counts as not shown.
    return game >= 0 && game <= LAST_GAME && NVRAMData.Games[game].Status == SHOWN;
}

} // namespace

int IsSexBased(int n)
{
    return OneOf(n, {19, 25, 30, 39});
}

int IsNudityBased(int n)
{
    return OneOf(n, {25, 39});
}

int IsQuickopBased(int n)
{
    return OneOf(n, {26, 27, 28, 37, 50});
}

int IsShowDeckBased(int n)
{
    return OneOf(n, {34});
}

int IsGameSpecific(int n)
{
    return OneOf(n, {0, 7, 9, 10, 14, 17, 18, 25, 39, 43, 44});
}

// Every option listed in IsGameSpecific needs a case here; with the default answer it could never
// be in use.
int GetRelatedGame(int n)
{
    switch (n) {
    case 0:
        return 0;
    case 7:
    case 14:
        return 16;
    case 9:
    case 10:
        return 3;
    case 17:
        return 21;
    case 18:
        return 18;
    case 25:
    case 39:
        return 9;
    case 38:
        return 6;
    case 43:
    case 44:
        return 33;
    default:
        return NO_RELATED_GAME;
    }
}

// The conditions add up: option 25 needs OptEroticGames, OptAllowNudity and game 9 shown.
int IsOptionInUse(int n)
{
    if (!Valid(n)) return TK_FALSE;
    const uint8_t* o = NVRAMData.Options;
    if (IsSexBased(n) && !o[OptEroticGames]) return TK_FALSE;
    if (IsNudityBased(n) && !o[OptAllowNudity]) return TK_FALSE;
    if (IsQuickopBased(n) && !o[OptEnableQuickops]) return TK_FALSE;
    if (IsShowDeckBased(n) && !o[OptShowDeckCards]) return TK_FALSE;
    if (IsGameSpecific(n) && !GameShown(GetRelatedGame(n))) return TK_FALSE;
    return TK_TRUE;
}

int IsOptionOn(int n)
{
    return Valid(n) ? NVRAMData.Options[n] : 0;
}

int GetOptionValue(int n)
{
    return Valid(n) ? NVRAMData.Options[n] : 0;
}

int SetOptionValue(int n, int on)
{
    if (!Valid(n)) return TK_FALSE;
    // On is stored as 255. Switching on an option that is not in use writes 0 and still answers
    // true, which tells only that n was in range.
    NVRAMData.Options[n] = (on && IsOptionInUse(n)) ? 255 : 0;
    return TK_TRUE;
}

int SetupOption(int n, int controlling, LayoutCtrlGroup* group)
{
    const bool inUse = Valid(n) ? IsOptionInUse(n) != 0 : true;
    const bool shown = inUse && (Valid(controlling) ? IsOptionOn(controlling) != 0 : true);
    // ShowState takes 0 for shown and 1 for hidden.
    if (group) group->ShowState(shown ? 0 : 1);
    return inUse ? TK_TRUE : TK_FALSE;
}
