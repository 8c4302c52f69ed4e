// A phrase key on the screen: the code looks a text up in a phrase table
// by its key, and a player should read what the table gives for the
// language, never the key itself. "CAT1" is a key, not an English word;
// the text check looks at every text on show with this.
#pragma once

#include <cstdint>

class UniversalTranslator;

// True when `text` is a key of `table` (the lookup ignores case, as the
// translator's does) and the table gives it no entry in `language`: no
// text in that language's column, its substitute's or the English one, or
// only the key column itself serving as one of them. A key whose entry in
// the language is the same word ("SPORT" in German) is an entry.
bool PhraseKeyUntranslated(UniversalTranslator& table, const char* text, uint32_t language);

// Looks up a text on show (box w x h at x, y) in the user-interface and
// tournament phrase tables, each in the language it is loaded for, and
// reports it when it is a key either gives no entry.
void CheckPhraseKeyShown(const char* text, int x, int y, int w, int h);
