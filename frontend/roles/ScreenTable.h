// The one table of the front end's screens: each screen's registry key (its
// screen type and part), the screen area that holds it and the name the
// program report gives it. A new screen takes a row here before it can
// register: the registrar in its source file is refused unless its type and
// part stand in this table with its own area, so a number that merely looks
// free (the theft lock's 9) cannot be taken over. Two rows with one key, or
// one report name twice, fail the build.
#pragma once
#include <cstddef>

#include "MenuDefs.h"
#include "ScreenRoles.h"

struct ScreenKind {
    unsigned char Type;
    unsigned char Part;
    // The folder under frontend/ that holds the screen ("screens/lock",
    // "tournament/screens").
    const char* Area;
    // "screen <Name> stands" in the program report.
    const char* Name;
    // The screen says "screen <Name> stands" itself (once drawn complete and
    // still, or, for the two that hold the main loop, as it shows each
    // picture); the registry says it for the others.
    bool SaysItself;
};

inline constexpr ScreenKind kScreenKinds[] = {
    {SCREENTYPE_MAIN_MENU, 0, "screens/mainmenu", "mainmenu", true},
    {SCREENTYPE_GAME_MENU, 0, "screens/gamemenu", "gamemenu", false},
    {SCREENTYPE_NET_MENU, 0, "screens/network", "netmenu", false},
    {SCREENTYPE_LINK, 0, "screens/challenge", "challengemaster", false},
    {SCREENTYPE_LINK, 1, "screens/challenge", "challengeslave", false},
    {SCREENTYPE_TOURN_MENU, 0, "tournament/screens", "tournmenu", false},
    {SCREENTYPE_TOURN_LOGIN, 0, "tournament/screens", "tournlogin", false},
    {SCREENTYPE_THEFT_LOCK, 0, "screens/lock", "theftlock", true},
    {SCREENTYPE_ADVERT_SHOW, 0, "screens/adverts", "advertshow", true},
};
inline constexpr size_t kScreenKindCount = sizeof kScreenKinds / sizeof kScreenKinds[0];

constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Whether every row has a key and a report name of its own.
template <size_t N> constexpr bool ScreenKindsDistinct(const ScreenKind (&kinds)[N])
{
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if ((kinds[i].Type == kinds[j].Type && kinds[i].Part == kinds[j].Part)
                || SameText(kinds[i].Name, kinds[j].Name))
                return false;
    return true;
}

static_assert(ScreenKindsDistinct(kScreenKinds), "two screens claim one screen type (or one report name)");

// The row of a registry key; null when the table has none.
constexpr const ScreenKind* FindScreenKind(unsigned char type, unsigned char part)
{
    for (const ScreenKind& k : kScreenKinds)
        if (k.Type == type && k.Part == part) return &k;
    return nullptr;
}
