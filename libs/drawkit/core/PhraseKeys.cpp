// Phrase keys shown as they stand: the lookup a translation makes (the
// language, its substitute, English), asked whether it ends on a text of
// the table's language columns.
#include "PhraseKeys.h"

#include <cctype>

#include "TextFit.h"
#include "kglob.h"
#include "langtran.h"

namespace {

bool Blank(const char* s)
{
    if (!s) return true;
    for (; *s; ++s)
        if (!std::isspace(static_cast<unsigned char>(*s))) return false;
    return true;
}

uint32_t SubstituteOf(uint32_t language)
{
    const unsigned long i = LangToInx(language);
    const uint32_t s = i < 32 ? KGlob.SubstituteLanguage[i] : 0;
    return s ? s : LANG_ENGLISH;
}

// The column serving a language, and whether it holds a text in `row`.
bool Holds(const UniversalTranslator& table, uint16_t row, uint32_t language, uint32_t& column)
{
    const unsigned long i = LangToInx(language);
    if (i >= 32) return false;
    column = table.ColumnOf[i];
    if (column >= table.Columns) return false;
    return !Blank(table.Table[static_cast<size_t>(row) * table.Columns + column]);
}

} // namespace

bool PhraseKeyUntranslated(UniversalTranslator& table, const char* text, uint32_t language)
{
    if (!table.Table || !text || !*text) return false;
    const uint16_t row = table.FindEPhrase(text);
    if (row == PHRASE_NOT_FOUND) return false;
    if (language == 0) language = LANG_ENGLISH;
    // The order a translation takes: the language, its substitute, English.
    uint32_t chain[3] = {language, 0, 0};
    if (language != LANG_ENGLISH) {
        chain[1] = SubstituteOf(language);
        if (chain[1] != LANG_ENGLISH) chain[2] = LANG_ENGLISH;
    }
    for (uint32_t l : chain) {
        uint32_t column = 0;
        if (l && Holds(table, row, l, column)) return column == 0;
    }
    return true;
}

void CheckPhraseKeyShown(const char* text, int x, int y, int w, int h)
{
    for (UniversalTranslator* table : {&KGlob.Phrases, &KGlob.TournamentPhrases})
        if (PhraseKeyUntranslated(*table, text, table->Language)) {
            ReportPhraseKeyShown(text, x, y, w, h, table->Name, GetDBFFieldTitle(table->Language));
            return;
        }
}
