// A phrase key on the screen: the code looks a text up in a phrase table
// by its key, and a player should read what the table gives for the
// language, never the key itself. "CAT1" is a key, not an English word;
// the text check looks at every text on show with this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UniversalTranslator;

// True when `text` is a key of `table` (the lookup ignores case, as the
// translator's does) and the table gives it no entry in `language`: no
// text in that language's column, its substitute's or the English one, or
// only the key column itself serving as one of them. A key whose entry in
// the language is the same word ("SPORT" in German) is an entry.
bool PhraseKeyUntranslated(UniversalTranslator& table, const char* text, uint32_t language);

// True when `text` reads, exactly, a phrase of `table` as English has it
// (its English entry) while `language` is another, and the table gives it
// no entry in that language (nor in its substitute, when that is not
// English) that reads the same: the player of that language reads English
// where the table has his words ("RANKINGS" for "RANGLISTE"), or the table
// lacks them. A phrase whose entry is the same word ("SPORT" in French) is
// translated; so is a text that is the language's entry of any phrase, and
// a single letter (a keyboard's key, whatever a one-letter phrase means).
// `entry` receives the language's entry, null when there is none.
bool PhraseShownInEnglish(
    UniversalTranslator& table, const char* text, uint32_t language, const char** entry = nullptr);

// The lines of a text on show as they may read a phrase: each line of the
// markup's plain text, and a line's label (what stands before a final ':'
// or ',', or before the first ": ", as "STARTED" of "STARTED: 17 Dec").
std::vector<std::string> PhraseCandidates(const char* markup);

// The phrase tables the texts of a screen (by its report name) are
// translated through: the tournament table on the tournament screens and
// the call's, the user-interface table on every other named screen, both
// where the screen is not known.
std::vector<UniversalTranslator*> TablesOfScreen(const char* screen);

// A text the program shows in one wording whatever the language: the
// tournament help, read from the English help files on every machine, and
// the operator's question before the tournament tables are cleared, which
// names the service to call in English though its first line is also a
// phrase of the interface table. No phrase table speaks for it, so the
// check below weighs none of its lines. The last few such texts are kept.
void ShownAsWritten(const char* text);

// Looks up a text on show (box w x h at x, y) in the phrase tables its
// screen translates through, each in the language it is loaded for, and
// reports it when it is a key a table gives no entry, or when a line of it
// reads a phrase of one in English while another language is current.
void CheckPhraseKeyShown(const char* text, int x, int y, int w, int h);
