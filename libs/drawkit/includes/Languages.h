// Languages of the player screens: which are available on this machine, the
// settings image's current, default and player-selectable languages kept
// consistent with that, the on-screen keyboard alphabets and country names.
//
// Promises: after CheckLanguageData the current and default languages are
// available ones (or English as the last resort) and the player-selectable
// list holds only available languages.
// The keyboard alphabets are 8-bit texts in the code page of their fonts.
#pragma once
#include <cstdint>

uint32_t GetAvailLangBitMask();
bool CheckLanguageExistence(unsigned long lang, unsigned long mask);
// Fills table (32 entries; null only counts); returns how many are available.
int DetermineAvailableLanguages(uint32_t* table);
bool CheckLanguageData();
void DeterminePlrSelLanguages(unsigned long defaultLang);
void ConfirmPlrSelLanguages();
const char* GetKBString();
void GetCountry(unsigned char region, char* out);

// The character list the keyboard font's frames are assigned to: the
// alphabet of the current language, the digits and 31 symbols.
const char* GetKBFontCharacters();
// Loads the keyboard font "kbfont" into entry 8 of the shared font set with
// GetKBFontCharacters(). Defined with the shared font set, which owns the
// fonts.
void Load_KBFont();
