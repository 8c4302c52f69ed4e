#include "ScreenRegistry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "MenuDefs.h"
#include "ProgramReport.h"
#include "ScreenTable.h"
#include "Sprite.h"
#include "TextFit.h"
#include "World.h"
#include "kglob.h"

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

// The screen each role has handed out (ScreenOf); atomic, as the network
// poll timer looks screens up beside the main loop.
std::atomic<const BaseScreen*> g_known[kScreenKindCount];

// The screen built last and not yet reported, and the world time when it
// may stand: the edition that slides its side buttons in needs their 100 ms
// slide over first.
const BaseScreen* g_building = nullptr;
uint32_t g_standsAt = 0;

} // namespace

bool RegisterScreen(unsigned char type, ScreenInstanceFn instance, ScreenReleaseFn release, unsigned char part)
{
    if (instance == nullptr || release == nullptr) {
        std::fprintf(stderr, "RegisterScreen: screen type %d part %d has no instance or release\n", type, part);
        return false;
    }
    const bool added = Screens().emplace(std::make_pair(type, part), ScreenEntry{instance, release}).second;
    if (!added) std::fprintf(stderr, "RegisterScreen: screen type %d part %d is registered twice\n", type, part);
    return added;
}

bool ScreenClaimAllowed(unsigned char type, unsigned char part, const char* file, std::string* why)
{
    const ScreenKind* kind = FindScreenKind(type, part);
    if (kind == nullptr) {
        *why = "screen type " + std::to_string(type) + " part " + std::to_string(part)
            + " is not in the table of screens (frontend/roles/ScreenTable.h)";
        return false;
    }
    const std::string area = std::string("frontend/") + kind->Area + "/";
    if (file == nullptr || std::strstr(file, area.c_str()) == nullptr) {
        *why = "screen type " + std::to_string(type) + " part " + std::to_string(part) + " belongs to " + kind->Name
            + " in " + area + ", not to " + (file ? file : "an unnamed file");
        return false;
    }
    return true;
}

void ClaimScreenType(
    unsigned char type, unsigned char part, const char* file, ScreenInstanceFn instance, ScreenReleaseFn release)
{
    std::string why;
    if (ScreenClaimAllowed(type, part, file, &why) && RegisterScreen(type, instance, release, part)) return;
    if (why.empty()) why = "screen type " + std::to_string(type) + " part " + std::to_string(part) + " is taken";
    std::fprintf(stderr, "korba: a screen's registrar is refused: %s\n", why.c_str());
    std::abort();
}

BaseScreen* ScreenOf(unsigned char type, unsigned char part)
{
    const auto found = Screens().find(std::make_pair(type, part));
    if (found == Screens().end()) return nullptr;
    BaseScreen* screen = found->second.Instance();
    for (size_t i = 0; i < kScreenKindCount; ++i)
        if (kScreenKinds[i].Type == type && kScreenKinds[i].Part == part) g_known[i] = screen;
    return screen;
}

BaseScreen* ScreenIfMade(unsigned char type, unsigned char part)
{
    for (size_t i = 0; i < kScreenKindCount; ++i)
        if (kScreenKinds[i].Type == type && kScreenKinds[i].Part == part)
            return const_cast<BaseScreen*>(g_known[i].load());
    return nullptr;
}

void ReleaseScreens()
{
    for (auto& known : g_known) known = nullptr;
    g_building = nullptr;
    for (const auto& screen : Screens()) screen.second.Release();
}

const char* ScreenName(const BaseScreen* screen)
{
    if (screen == nullptr) return nullptr;
    for (size_t i = 0; i < kScreenKindCount; ++i)
        if (g_known[i] == screen) return kScreenKinds[i].Name;
    return nullptr;
}

void ScreenBuilt(const BaseScreen* screen)
{
    if (!ProgramReportOn()) return;
    // The texts drawn from now on belong to this screen: their report
    // lines say which (null, for a screen with no role, says unknown).
    SetTextReportScreen(ScreenName(screen));
    g_building = screen;
    const uint32_t now = KGlob.World != nullptr ? KGlob.World->Now : 0;
    g_standsAt = now + (EditionIsDunro() ? 100 : 0);
}

void ScreenStandsCheck()
{
    if (g_building == nullptr || !Sprite::ClicksEnabled) return;
    if (KGlob.World != nullptr && static_cast<int32_t>(KGlob.World->Now - g_standsAt) < 0) return;
    const BaseScreen* built = g_building;
    g_building = nullptr;
    for (size_t i = 0; i < kScreenKindCount; ++i)
        if (g_known[i] == built && !kScreenKinds[i].SaysItself) {
            ProgramReport("screen %s stands", kScreenKinds[i].Name);
            return;
        }
}
