/*
 * Keeps one ordered map from screen type and part to a pair of functions, which registration
 * fills, lookup calls to get a screen, and release walks to the end.
 */
#include "ScreenRegistry.h"

#include <cstdio>
#include <map>
#include <utility>

namespace {

struct ScreenEntry {
    ScreenInstanceFn Instance;
    ScreenReleaseFn Release;
};

// Built on first use: registrars of other files may run before this file's
// own statics are constructed.
std::map<std::pair<unsigned char, unsigned char>, ScreenEntry>& Screens()
{
    static std::map<std::pair<unsigned char, unsigned char>, ScreenEntry> screens;
    return screens;
}

} // namespace

bool RegisterScreen(unsigned char type, ScreenInstanceFn instance, ScreenReleaseFn release, unsigned char part)
{
    if (instance == nullptr || release == nullptr) {
        std::fprintf(stderr, "RegisterScreen: screen type %d part %d has no instance or release\n", type, part);
        return false;
    }
    // emplace leaves an existing entry alone, so the first registration of a pair wins and a
    // second only gets the message and false.
    const bool added = Screens().emplace(std::make_pair(type, part), ScreenEntry{instance, release}).second;
    if (!added) std::fprintf(stderr, "RegisterScreen: screen type %d part %d is registered twice\n", type, part);
    return added;
}

BaseScreen* ScreenOf(unsigned char type, unsigned char part)
{
    const auto found = Screens().find(std::make_pair(type, part));
    // There is no fallback to part 0: with only (7, 0) registered, asking for (7, 1) gives null.
    return found != Screens().end() ? found->second.Instance() : nullptr;
}

void ReleaseScreens()
{
    // Entries stay in the map, and Release also runs for screens that were never asked for, so it
    // must cope with having nothing to delete.
    for (const auto& screen : Screens()) screen.second.Release();
}
