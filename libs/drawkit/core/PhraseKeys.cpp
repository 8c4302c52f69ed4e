// Phrase keys shown as they stand: the lookup a translation makes (the
// language, its substitute, English), asked whether it ends on a text of
// the table's language columns.
#include "PhraseKeys.h"

#include "TextFit.h"
#include "kglob.h"
#include "langtran.h"

bool PhraseKeyUntranslated(UniversalTranslator& table, const char* text, uint32_t language)
{
    if (!table.Table || !text || !*text) return false;
    const uint16_t row = table.FindEPhrase(text);
    if (row == PHRASE_NOT_FOUND) return false;
    // The translator's own lookup; the key column serving as a language's
    // column gives the key back, which is no entry either.
    const char* entry = table.Translate(text, language);
    return entry == nullptr || entry == table.Table[static_cast<size_t>(row) * table.Columns];
}

void CheckPhraseKeyShown(const char* text, int x, int y, int w, int h)
{
    for (UniversalTranslator* table : {&KGlob.Phrases, &KGlob.TournamentPhrases})
        if (PhraseKeyUntranslated(*table, text, table->Language)) {
            ReportPhraseKeyShown(text, x, y, w, h, table->Name, GetDBFFieldTitle(table->Language));
            return;
        }
}
