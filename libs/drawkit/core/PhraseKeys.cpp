// Phrase keys shown as they stand: the lookup a translation makes (the
// language, its substitute, English), asked whether it ends on a text of
// the table's language columns.
#include "PhraseKeys.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <cstring>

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

namespace {

// The text of a cell as the lookup sees it: null when blank.
const char* CellOf(const UniversalTranslator& table, uint16_t row, uint32_t language)
{
    const unsigned long i = LangToInx(language);
    if (i >= 32) return nullptr;
    const uint32_t column = table.ColumnOf[i];
    if (column >= table.Columns) return nullptr;
    // A table with no column for the language (nor its substitute) reads
    // it English: that is no entry of the language's.
    if (language != LANG_ENGLISH && column == table.ColumnOf[LangToInx(LANG_ENGLISH)]) return nullptr;
    const char* c = table.Table[static_cast<size_t>(row) * table.Columns + column];
    if (!c) return nullptr;
    for (const char* p = c; *p; ++p)
        if (*p != ' ') return c;
    return nullptr;
}

// What a player of `language` reads for a row: the language's own cell,
// else its substitute's when that is not English.
const char* EntryOf(const UniversalTranslator& table, uint16_t row, uint32_t language)
{
    if (const char* c = CellOf(table, row, language)) return c;
    const unsigned long i = LangToInx(language);
    const uint32_t substitute = i < 32 && KGlob.SubstituteLanguage[i] ? KGlob.SubstituteLanguage[i] : LANG_ENGLISH;
    return substitute == LANG_ENGLISH ? nullptr : CellOf(table, row, substitute);
}

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

// The plain text of markup: tags dropped, the named character references
// read, numeric ones (a trade mark sign after a name) dropped.
std::string PlainText(const char* markup)
{
    std::string out;
    for (const char* p = markup; *p; ++p) {
        if (*p == '<') {
            const char* end = std::strchr(p, '>');
            if (!end) break;
            p = end;
            continue;
        }
        if (*p == '&') {
            static const struct {
                const char* name;
                char c;
            } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool read = false;
            for (const auto& n : kNamed)
                if (std::strncmp(p, n.name, std::strlen(n.name)) == 0) {
                    out += n.c;
                    p += std::strlen(n.name) - 1;
                    read = true;
                    break;
                }
            if (read) continue;
            if (p[1] == '#') {
                const char* end = std::strchr(p, ';');
                if (end) {
                    p = end;
                    continue;
                }
            }
        }
        out += *p;
    }
    return out;
}

} // namespace

bool PhraseShownInEnglish(UniversalTranslator& table, const char* text, uint32_t language, const char** entry)
{
    if (entry) *entry = nullptr;
    // A letter alone is a keyboard's key in every language, not a phrase.
    if (!table.Table || !text || std::strlen(text) < 2 || language == 0 || language == LANG_ENGLISH) return false;
    bool english = false;
    for (uint16_t r = 0; r < table.Rows; ++r) {
        const char* mine = EntryOf(table, r, language);
        if (mine && std::strcmp(mine, text) == 0) return false;
        const char* en = CellOf(table, r, LANG_ENGLISH);
        if (!english && en && std::strcmp(en, text) == 0) {
            english = true;
            if (entry) *entry = mine;
        }
    }
    return english;
}

std::vector<std::string> PhraseCandidates(const char* markup)
{
    std::vector<std::string> out;
    if (!markup) return out;
    const std::string plain = PlainText(markup);
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find('\n', start);
        if (end == std::string::npos) end = plain.size();
        const std::string line = Trimmed(plain.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        out.push_back(line);
        if (line.back() == ':' || line.back() == ',') out.push_back(Trimmed(line.substr(0, line.size() - 1)));
        const size_t colon = line.find(": ");
        if (colon != std::string::npos && colon > 0) out.push_back(Trimmed(line.substr(0, colon)));
    }
    return out;
}

std::vector<UniversalTranslator*> TablesOfScreen(const char* screen)
{
    const std::string name = screen ? screen : "";
    // Not known: whichever table the text may have come through.
    if (name.empty() || name == "unknown") return {&KGlob.Phrases, &KGlob.TournamentPhrases};
    // The tournament screens and the call speak through the tournament
    // table; every other screen, the player's and the operator's, through
    // the interface table.
    if (name.rfind("tourn", 0) == 0 || name.rfind("servicecall", 0) == 0) return {&KGlob.TournamentPhrases};
    return {&KGlob.Phrases};
}

namespace {
std::deque<std::string>& TextsAsWritten()
{
    static std::deque<std::string> texts;
    return texts;
}
} // namespace

void ShownAsWritten(const char* text)
{
    std::deque<std::string>& texts = TextsAsWritten();
    if (!text || std::find(texts.begin(), texts.end(), text) != texts.end()) return;
    texts.push_back(text);
    if (texts.size() > 8) texts.pop_front();
}

void CheckPhraseKeyShown(const char* text, int x, int y, int w, int h)
{
    const std::deque<std::string>& asWritten = TextsAsWritten();
    if (std::find(asWritten.begin(), asWritten.end(), text) != asWritten.end()) return;
    const std::vector<UniversalTranslator*> tables = TablesOfScreen(TextReportScreen());
    for (UniversalTranslator* table : tables)
        if (PhraseKeyUntranslated(*table, text, table->Language)) {
            ReportPhraseKeyShown(text, x, y, w, h, table->Name, GetDBFFieldTitle(table->Language));
            return;
        }
    const std::vector<std::string> lines = PhraseCandidates(text);
    for (UniversalTranslator* table : tables)
        for (const std::string& line : lines) {
            const char* entry = nullptr;
            if (PhraseShownInEnglish(*table, line.c_str(), table->Language, &entry)) {
                ReportPhraseShownInEnglish(
                    text, line.c_str(), x, y, w, h, table->Name, GetDBFFieldTitle(table->Language), entry);
                return;
            }
        }
}
