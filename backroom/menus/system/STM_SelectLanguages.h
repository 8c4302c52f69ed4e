// The languages the players may choose (from system options page 2, layer
// 3000): the installed languages, ten to a page, and the eight player
// slots. Touch a language and a slot to fill the slot; a language goes into
// one slot at most.
#pragma once
#include <cstdint>

#include "MenuSystem.h"

class STM_SelectLanguages : public MenuSystem {
public:
    STM_SelectLanguages(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_SelectLanguages() override;

    int Page() const { return mPage; }
    // Empties the player slots whose language is not installed or was
    // already kept by an earlier slot.
    static void CheckPlayerSelLanguages(const uint32_t* installed);

protected:
    void Open() override;

private:
    void LoadAvailableLanguages();
    void UpdateAvailableLanguages();
    void UpdateSelectedLanguages();
    void UpdateMoreLanguages();
    void DisableDoubleLangs();
    bool SetLanguage();
    void EnableClearLanguage();
    void NextAvailablePage();
    void ClearLanguage();
    bool IsLanguageInUse(uint32_t language) const;
    ToggleGroup* Group(int ctrlId) const;
    // The language of the selected member of the available list; 0 for none.
    uint32_t SelectedAvailable() const;
    // The selected player slot 0..7; -1 for none.
    int SelectedSlot() const;
    int AvailableCount() const;
    void Caption(int ctrlId, uint32_t language, int colour);

    int mPage = 0;
    uint32_t mAvailable[32] = {};
    bool mLoaded = false;
};
