// Content packs of the four content games: 69 (brainbout), 83 (cluewhirl),
// 52 (wordknot) and 53 (letterloop). A pack is present while its index file
// under /var/orvel/ddc/ exists; packs exist in English only. The class keeps
// no state: every answer is read from the content folders and the settings
// image at the time of the call. The one instance is KGlob.DDC, made at
// start-up (which tidies the packs) and deleted at shut-down.
#pragma once
#include <cstdint>

class DownloadableContent {
public:
    // Removes the index file of every pack whose content is gone.
    DownloadableContent();
    ~DownloadableContent();

    bool IsDDCGame(unsigned char game) const;
    // Present and the current language is English. `date`, when given
    // (at least 12 bytes), gets the index file's date "m/d/yyyy" for an
    // active pack and "" otherwise.
    bool DDCGameActive(unsigned char game, char* date) const;
    bool AnyDDCActive() const;
    // A pack active, or plays still counted in a current book.
    bool DDCFeatureActive() const;
    uint16_t GetCurrPlays(unsigned char game) const;
    uint16_t GetLifePlays(unsigned char game) const;
    // Zero the total and save the settings image; other games do nothing.
    void ClearCurrPlays(unsigned char game);
    void ClearLifePlays(unsigned char game);
    // Adds to the current, lifetime and since-collection totals (wrapping);
    // the caller saves the image.
    void IncrementDDCPlays(unsigned char game, unsigned char players);
    // Hundredths of the currency unit per content play; 5 when unknown.
    uint8_t GetCostPerPlay() const;
};
