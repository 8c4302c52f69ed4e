/*
 * Lets the operator fill the eight player slots from the installed languages. Opening the screen
 * first cleans the slots, then CMD_CREATE packs the installed languages into mAvailable and draws
 * both lists. After that each touch looks at the selections of the two toggle groups: a language
 * and a slot together fill the slot, otherwise the More and Clear buttons get their turn. The
 * slots are edited directly in the settings image.
 */
#include "STM_SelectLanguages.h"

#include <cstdio>

#include "KGSupport.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "SystemControls.h"
#include "kglob.h"

namespace {

using namespace SystemSelectLanguages;
constexpr const char* LANGUAGES_LAYOUT = LAYOUT;
constexpr int PER_PAGE = 10;
constexpr int AVAILABLE_GROUP = 3250;
constexpr int SLOTS = 8;
constexpr int SLOT_GROUP = 3350;
constexpr int AVAILABLE_MAX = 32;
// 32 entries at ten to a page need four pages; the last one holds just indexes 30 and 31.
constexpr int PAGES = 4;
constexpr int WHITE = 0xFFFFFF;
constexpr int GREY = 0x808080;

bool Installed(const uint32_t* installed, uint32_t language)
{
    // Zero marks an empty entry in the installed list as well, so without this test an empty slot
    // could pass as installed.
    if (!language) return false;
    for (int i = 0; i < AVAILABLE_MAX; ++i)
        if (installed[i] == language) return true;
    return false;
}

} // namespace

void STM_SelectLanguages::CheckPlayerSelLanguages(const uint32_t* installed)
{
    uint32_t kept = 0;
    for (uint32_t& slot : NVRAMData.PlrSelLanguages) {
        // Languages are compared as bits, so their values must not share any: after 1 was kept, 3
        // would be taken for a duplicate. With 4 and 2 installed, {4, 4, 2} becomes {4, 0, 2}.
        if (Installed(installed, slot) && !(kept & slot))
            kept |= slot;
        else
            slot = 0;
    }
}

STM_SelectLanguages::STM_SelectLanguages(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SelectLanguages::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                // Must come first, since the list and the More button are drawn from mAvailable.
                LoadAvailableLanguages();
                UpdateAvailableLanguages();
                UpdateSelectedLanguages();
                UpdateMoreLanguages();
            }),
        // Every touch first settles the choice; the two buttons act after.
        OnAnyClick(LAYER_SCREEN,
            [this](int ctrlId) {
                // Has to run before SetLanguage, which does not itself check whether the language
                // already has a slot.
                DisableDoubleLangs();
                if (SetLanguage()) return;
                EnableClearLanguage();
                if (ctrlId == MORE_LANGUAGES) NextAvailablePage();
                if (ctrlId == CLEAR_LANGUAGE) ClearLanguage();
            }),
    });
    MenuSystem::Open();
    // Cleaned before the layout is loaded, so the captions are drawn from slots that hold
    // installed languages once each.
    CheckPlayerSelLanguages(mGlobals ? mGlobals->AvailableLanguages : KGlob.AvailableLanguages);
    if (!LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, LANGUAGES_LAYOUT)) {
        SetExit(TK_TRUE, MENU_BACK);
        return;
    }
    mLoaded = true;
}

STM_SelectLanguages::~STM_SelectLanguages()
{
    if (mLoaded) RemoveLayout(LAYER_SCREEN);
}

ToggleGroup* STM_SelectLanguages::Group(int ctrlId) const
{
    _LayoutGroupList* group = GetGroup(LAYER_SCREEN, ctrlId);
    return group ? dynamic_cast<ToggleGroup*>(group->group) : nullptr;
}

uint32_t STM_SelectLanguages::SelectedAvailable() const
{
    ToggleGroup* group = Group(AVAILABLE_GROUP);
    const int member = group ? group->GetSelection() : 0;
    if (member < FIRST_AVAILABLE || member >= FIRST_AVAILABLE + PER_PAGE) return 0;
    // On page 2 the fourth member gives 2 * 10 + 3 = 23. Page 3 would reach 39, hence the bound on
    // the next line.
    const int index = mPage * PER_PAGE + member - FIRST_AVAILABLE;
    return index < AVAILABLE_MAX ? mAvailable[index] : 0;
}

int STM_SelectLanguages::SelectedSlot() const
{
    ToggleGroup* group = Group(SLOT_GROUP);
    const int member = group ? group->GetSelection() : 0;
    return member >= FIRST_SLOT && member < FIRST_SLOT + SLOTS ? member - FIRST_SLOT : -1;
}

int STM_SelectLanguages::AvailableCount() const
{
    int n = 0;
    while (n < AVAILABLE_MAX && mAvailable[n]) ++n;
    return n;
}

bool STM_SelectLanguages::IsLanguageInUse(uint32_t language) const
{
    for (uint32_t slot : NVRAMData.PlrSelLanguages)
        if (language && slot == language) return true;
    return false;
}

// Packs the languages to the front without gaps. AvailableCount and NextAvailablePage rely on it,
// as both take a zero entry for the end.
void STM_SelectLanguages::LoadAvailableLanguages()
{
    const uint32_t* installed = mGlobals ? mGlobals->AvailableLanguages : KGlob.AvailableLanguages;
    int n = 0;
    for (uint32_t& a : mAvailable) a = 0;
    for (int i = 0; i < AVAILABLE_MAX; ++i)
        if (installed[i]) mAvailable[n++] = installed[i];
}

void STM_SelectLanguages::Caption(int ctrlId, uint32_t language, int colour)
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, ctrlId);
    if (!item) return;
    if (auto* button = dynamic_cast<Button*>(item->control))
        button->SetText(const_cast<char*>(KG_GetLangDescription(static_cast<int>(language))),
            const_cast<char*>("default"), 25, colour);
}

void STM_SelectLanguages::UpdateAvailableLanguages()
{
    for (int i = 0; i < PER_PAGE; ++i) {
        const int index = mPage * PER_PAGE + i;
        const uint32_t language = index < AVAILABLE_MAX ? mAvailable[index] : 0;
        if (language) {
            // Grey marks a language that already has a slot, so this list must be redrawn after
            // every change to the slots.
            Caption(FIRST_AVAILABLE + i, language, IsLanguageInUse(language) ? GREY : WHITE);
            ShowItem(LAYER_SCREEN, FIRST_AVAILABLE + i, 0);
        } else {
            ShowItem(LAYER_SCREEN, FIRST_AVAILABLE + i, 1);
        }
    }
}

void STM_SelectLanguages::UpdateSelectedLanguages()
{
    for (int j = 0; j < SLOTS; ++j) Caption(FIRST_SLOT + j, NVRAMData.PlrSelLanguages[j], WHITE);
}

void STM_SelectLanguages::UpdateMoreLanguages()
{
    ShowItem(LAYER_SCREEN, MORE_LANGUAGES, AvailableCount() > PER_PAGE ? 0 : 1);
}

void STM_SelectLanguages::DisableDoubleLangs()
{
    const uint32_t language = SelectedAvailable();
    if (language && IsLanguageInUse(language))
        if (ToggleGroup* group = Group(AVAILABLE_GROUP)) group->SetSelection(group->GetSelection());
}

bool STM_SelectLanguages::SetLanguage()
{
    const uint32_t language = SelectedAvailable();
    const int slot = SelectedSlot();
    if (!language || slot < 0) return false;
    // A filled slot is simply overwritten; the language it held is free again and turns white in
    // the redraw below.
    NVRAMData.PlrSelLanguages[slot] = language;
    if (ToggleGroup* group = Group(AVAILABLE_GROUP)) group->SetSelection(group->GetSelection());
    if (ToggleGroup* group = Group(SLOT_GROUP)) group->SetSelection(group->GetSelection());
    UpdateAvailableLanguages();
    UpdateSelectedLanguages();
    return true;
}

void STM_SelectLanguages::EnableClearLanguage()
{
    const int slot = SelectedSlot();
    // With no slot selected the Clear button stays as it was.
    if (slot >= 0) ShowItem(LAYER_SCREEN, CLEAR_LANGUAGE, NVRAMData.PlrSelLanguages[slot] ? 0 : 1);
}

void STM_SelectLanguages::NextAvailablePage()
{
    // Skips pages whose first entry is empty and stops at page 0 at the latest. With 12 languages
    // page 1 follows page 0, and the next touch passes 2 and 3 and ends on 0.
    do {
        mPage = (mPage + 1) % PAGES;
    } while (mPage != 0 && !mAvailable[mPage * PER_PAGE]);
    UpdateAvailableLanguages();
}

void STM_SelectLanguages::ClearLanguage()
{
    const int slot = SelectedSlot();
    if (slot < 0) return;
    // The other slots do not move up, so gaps can arise; readers of the slots must skip zeros.
    NVRAMData.PlrSelLanguages[slot] = 0;
    UpdateAvailableLanguages();
    UpdateSelectedLanguages();
    // Needs the slot still selected, so it comes before the group is changed; the slot is now
    // empty and the Clear button is hidden.
    EnableClearLanguage();
    if (ToggleGroup* group = Group(SLOT_GROUP)) group->SetSelection(group->GetSelection());
}
