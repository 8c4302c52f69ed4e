// Phrase tables: loading a dBase III phrase file and looking phrases up with
// the language, its substitute and English as the fallbacks.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "ErrorLog.h"
#include "NVRAMImage.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"

namespace {

// The phrase table being read, for the line that says what is wrong with it.
thread_local std::string t_phraseTable;

// SetupTransSys records the full path before it starts the load, so the report can name the exact
// file. A load started without that path falls back to the bare table name plus ".dbf".
void PhraseTableDamaged(const char* name, const std::string& fault)
{
    ReportDamagedFile(t_phraseTable.empty() ? std::string(name) + ".dbf" : t_phraseTable, fault,
        "the machine shows these texts in English");
}

} // namespace

namespace {

// Anything larger is not one of our phrase tables but a damaged file.
enum { MAX_PHRASE_COLUMNS = 64 };

uint32_t Fallback()
{
    return KGlob.FallbackLanguage ? KGlob.FallbackLanguage : LANG_ENGLISH;
}

// An index outside the 32 entries, or an entry left at zero, gives English, so callers can OR the
// result into a language set without checking it.
uint32_t SubstituteOf(unsigned long lang)
{
    const unsigned long i = LangToInx(lang);
    const uint32_t s = i < 32 ? KGlob.SubstituteLanguage[i] : 0;
    return s ? s : LANG_ENGLISH;
}

// Null counts as blank, which is how a column that was not loaded reads. Cell relies on this to
// let the search move on to the next language. The cast matters because isspace is undefined for
// the negative values a plain char can hold.
bool Blank(const char* s)
{
    if (!s) return true;
    for (; *s; s++)
        if (!isspace(static_cast<unsigned char>(*s))) return false;
    return true;
}

// Returns -1 when the size cannot be had; LoadInfoFromDBF then skips its size checks and relies on
// short reads to find the end.
long FileSize(FILE* f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

} // namespace

UniversalTranslator::UniversalTranslator() : Language(0), Table(nullptr), Rows(0), Kind(0), Columns(0)
{
    memset(Name, 0, sizeof Name);
    memset(ColumnOf, 0, sizeof ColumnOf);
    SetLanguage(NVRAMData.CurrentLanguage);
}

UniversalTranslator::~UniversalTranslator()
{
    ReleaseTransSys();
}

// A value with none of its low 26 bits set selects no language and gives the fallback, as 0 or
// 0x04000000 does. Otherwise the value is kept whole, high bits included.
void UniversalTranslator::SetLanguage(unsigned long lang)
{
    Language = (lang & 0x03FFFFFFul) ? static_cast<uint32_t>(lang) : Fallback();
}

// Columns must still be the count the table was allocated with, since it bounds the loop. It is
// left unchanged here because BuildTTable calls this after the new count has been set and still
// needs it.
void UniversalTranslator::ReleaseTransSys()
{
    if (Table) {
        const size_t cells = static_cast<size_t>(Rows) * Columns;
        for (size_t i = 0; i < cells; i++) free(Table[i]);
        free(Table);
    }
    Table = nullptr;
    Rows = 0;
}

void UniversalTranslator::SetupTransSys(const char* name, unsigned char kind, unsigned long lang)
{
    SetLanguage(lang);
    ReleaseTransSys();
    // The reloads in Trans and TranslateConcatenate pass Name itself, and strncpy onto its own
    // source is undefined, so that case skips the copy.
    if (name != Name) {
        strncpy(Name, name ? name : "", sizeof Name - 1);
        Name[sizeof Name - 1] = 0;
    }
    Kind = kind;

    char path[512];
    GetLocation(kind, path, 0xFFFFFFFFul);
    strncat(path, Name, sizeof path - strlen(path) - 1);
    strncat(path, ".dbf", sizeof path - strlen(path) - 1);
    FILE* f = fopen(path, "rb");
    if (!f) {
        ReportDamagedFile(path, "missing or unreadable (SetupTr: Unable to open DBF file)",
            "the machine shows these texts in English");
        // Table stays null here, so lookups find nothing and Trans hands back the English text.
        // Its reload test also needs a table, so the file is not tried again on each call.
        return;
    }
    t_phraseTable = path;
    // Only the columns Translate can ask for are loaded: the language, its substitute and English.
    // This is why a change of language needs a fresh load.
    LoadInfoFromDBF(f, Language | SubstituteOf(Language) | LANG_ENGLISH);
    t_phraseTable.clear();
    fclose(f);
}

// Column c is given as bit c - 1, and column 0 is left out because the loader adds it itself.
// Languages in columns 0 and 3 give 4, which LoadInfoFromDBF turns into (4 << 1) | 1 = 9, the bits
// for columns 0 and 3.
unsigned long UniversalTranslator::MakeMask(unsigned long languages)
{
    unsigned long mask = 0;
    for (int i = 0; i < LANGUAGE_COUNT; i++)
        if ((languages & (1ul << i)) && ColumnOf[i] > 0) mask |= 1ul << (ColumnOf[i] - 1);
    return mask;
}

void UniversalTranslator::BuildInxTable(const DBF_TITLE* titles)
{
    auto find = [&](const char* title) -> int {
        for (uint32_t c = 0; c < Columns; c++) {
            // A title that fills all 11 bytes has no terminator, so it is copied and ended before
            // the comparison.
            char name[12];
            memcpy(name, titles[c].Name, 11);
            name[11] = 0;
            if (strcmp(name, title) == 0) return static_cast<int>(c);
        }
        return -1;
    };
    for (int i = 0; i < 32; i++) {
        const unsigned long lang = InxToLang(static_cast<unsigned long>(i));
        int c = find(GetDBFFieldTitle(lang));
        if (c < 0) c = find(GetDBFFieldTitle(SubstituteOf(lang)));
        if (c < 0) c = find(GetDBFFieldTitle(Fallback()));
        // In a table with a single column this points past the end; Cell checks the column against
        // Columns and returns null.
        if (c < 0) c = 1;
        ColumnOf[i] = static_cast<uint8_t>(c);
    }
}

bool UniversalTranslator::BuildTTable(unsigned short rows)
{
    ReleaseTransSys();
    if (rows == 0 || Columns == 0) return false;
    // Zeroed cells mean "not loaded": Blank accepts them and free ignores them.
    Table = static_cast<char**>(calloc(static_cast<size_t>(rows) * Columns, sizeof(char*)));
    if (!Table) return false;
    Rows = rows;
    return true;
}

// Field text is padded with spaces, so both ends are trimmed: "  Play  " becomes "Play", and a
// field of spaces becomes an empty string, not null. The caller owns the result and releases it
// with free.
char* UniversalTranslator::NewStr(const char* text)
{
    const char* start = text;
    while (*start == ' ') start++;
    size_t len = strlen(start);
    while (len > 0 && start[len - 1] == ' ') len--;
    char* s = static_cast<char*>(malloc(len + 1));
    if (!s) return nullptr;
    memcpy(s, start, len);
    s[len] = 0;
    return s;
}

// Cells are counted row by row: with 4 columns, row 2 column 3 is cell 2 * 4 + 3 = 11. A cell
// outside the table is ignored.
void UniversalTranslator::ValueTTable(unsigned short cell, char* text)
{
    if (!Table || cell >= static_cast<size_t>(Rows) * Columns) return;
    free(Table[cell]);
    Table[cell] = NewStr(text);
}

void UniversalTranslator::LoadInfoFromDBF(FILE* file, unsigned long languages)
{
    // The cell table is sized by the column count, so a table still loaded
    // must go before the new file's count replaces it.
    ReleaseTransSys();
    DBF_HEADER header;
    if (fread(&header, sizeof header, 1, file) != 1) {
        PhraseTableDamaged(Name, "phrase table too short for its header");
        return;
    }
    const long size = FileSize(file);
    // The header is one 32-byte block, then one per field, then an end mark that the division
    // drops. With 8 fields, 289 / 32 = 9, and taking off the first block leaves 8 columns.
    const uint32_t columns = header.HeaderLength / 32u;
    if (header.HeaderLength < 64 || columns < 2 || columns - 1 > MAX_PHRASE_COLUMNS
        || (size >= 0 && header.HeaderLength > size)) {
        PhraseTableDamaged(Name, "phrase table header is damaged");
        return;
    }
    Columns = columns - 1;
    // The deletion flag plus all field widths. A record at least this long keeps the copies below
    // inside the buffer, and also rules out a zero length, by which the record count is divided.
    const size_t needed = 1 + static_cast<size_t>(PHRASE_FIELD_WIDTH) * (Columns - 1) + PHRASE_LAST_FIELD_WIDTH;
    if (header.RecordLength < needed) {
        PhraseTableDamaged(Name, "phrase table records are narrower than their fields");
        Columns = 0;
        return;
    }

    DBF_TITLE titles[MAX_PHRASE_COLUMNS];
    if (fread(titles, sizeof(DBF_TITLE), Columns, file) != Columns) {
        PhraseTableDamaged(Name, "phrase table field list is cut short");
        Columns = 0;
        return;
    }
    // This must come before MakeMask, which reads the column numbers set here.
    BuildInxTable(titles);

    // Never trust the stored count beyond what the file holds.
    uint32_t records = header.RecordCount;
    if (size >= 0) {
        const uint32_t present = static_cast<uint32_t>((size - header.HeaderLength) / header.RecordLength);
        if (present < records) {
            ReportDamagedFile(t_phraseTable.empty() ? std::string(Name) + ".dbf" : t_phraseTable,
                "claims " + std::to_string(records) + " phrases but holds " + std::to_string(present),
                "the machine reads those and shows the rest in English");
            records = present;
        }
    }
    if (records > 0xFFFE) records = 0xFFFE; // rows are 16-bit and 0xFFFF means "not found"
    if (!BuildTTable(static_cast<unsigned short>(records))) return;

    // Column 0 is loaded whatever the languages are, because FindEPhrase matches against it.
    const unsigned long mask = (MakeMask(languages) << 1) | 1;
    char* record = static_cast<char*>(malloc(header.RecordLength));
    if (!record) {
        ReleaseTransSys();
        return;
    }
    fseek(file, header.HeaderLength, SEEK_SET);
    for (uint32_t r = 0; r < records; r++) {
        if (fread(record, header.RecordLength, 1, file) != 1) {
            // Rows already read stay usable. The rows cut off hold only null cells, so the lower
            // count leaks nothing.
            Rows = static_cast<uint16_t>(r);
            break;
        }
        size_t offset = 1; // the deletion flag
        for (uint32_t c = 0; c < Columns; c++) {
            const size_t width = c + 1 == Columns ? PHRASE_LAST_FIELD_WIDTH : PHRASE_FIELD_WIDTH;
            if (c < 8 * sizeof mask && (mask & (1ul << c))) {
                char field[PHRASE_FIELD_WIDTH + 1];
                memcpy(field, record + offset, width);
                field[width] = 0;
                Table[r * Columns + c] = NewStr(field);
            }
            // Columns that are not wanted are stepped over too, or the later fields would be read
            // from the wrong place.
            offset += width;
        }
    }
    free(record);
}

// Compares without regard to case, and the first of several equal phrases wins. Cells were trimmed
// when loaded, so a key with spaces around it does not match.
uint16_t UniversalTranslator::FindEPhrase(const char* english)
{
    if (!Table || !english) return PHRASE_NOT_FOUND;
    for (uint16_t r = 0; r < Rows; r++) {
        const char* cell = Table[static_cast<size_t>(r) * Columns];
        if (cell && strcasecmp(cell, english) == 0) return r;
    }
    return PHRASE_NOT_FOUND;
}

// The caller must have checked that a table is loaded and that the row is in it. The text belongs
// to the table and is valid only until the table is released or the cell replaced.
const char* UniversalTranslator::Cell(uint16_t row, unsigned long lang) const
{
    const unsigned long i = LangToInx(lang);
    if (i >= 32) return nullptr;
    const uint32_t column = ColumnOf[i];
    if (column >= Columns) return nullptr;
    const char* c = Table[static_cast<size_t>(row) * Columns + column];
    return Blank(c) ? nullptr : c;
}

const char* UniversalTranslator::Translate(const char* english, unsigned long lang)
{
    if (!Table) return nullptr;
    const uint16_t row = FindEPhrase(english);
    if (row == PHRASE_NOT_FOUND) return nullptr;
    if (lang == 0) lang = LANG_ENGLISH;
    // The language, then its substitute, then English.
    if (const char* c = Cell(row, lang)) return c;
    if (lang == LANG_ENGLISH) return nullptr;
    const uint32_t substitute = SubstituteOf(lang);
    if (const char* c = Cell(row, substitute)) return c;
    if (substitute == LANG_ENGLISH) return nullptr;
    return Cell(row, LANG_ENGLISH);
}

// On a hit, out needs PHRASE_FIELD_WIDTH + 1 bytes; on a miss it receives the whole of english,
// trailing spaces included. Both may be the same buffer, since the lookup works on a trimmed copy.
bool UniversalTranslator::Trans(char* out, const char* english)
{
    char copy[512];
    strncpy(copy, english, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    size_t len = strlen(copy);
    while (len > 0 && copy[len - 1] == ' ') copy[--len] = 0;

    if (Language != NVRAMData.CurrentLanguage && Table) {
        ReleaseTransSys();
        SetLanguage(NVRAMData.CurrentLanguage);
        SetupTransSys(Name, Kind, Language);
    }
    const char* found = Translate(copy, Language);
    if (found) {
        strncpy(out, found, PHRASE_FIELD_WIDTH);
        out[PHRASE_FIELD_WIDTH] = 0;
        return true;
    }
    if (out != english) strcpy(out, english);
    return false;
}

// The list ends with a null pointer. Unlike Trans, a message without a translation is dropped
// rather than shown in English, as is one translated as "void". An entry of just a newline is
// copied as it is.
void UniversalTranslator::TranslateConcatenate(char* dest, int destLength, char** msgs)
{
    const char* failed = !dest ? "dest != NULL" : destLength < 1 ? "destLength > 0" : !msgs ? "msgs != NULL" : nullptr;
    if (failed) {
        fprintf(stderr, "%s: %s failed at line %d in %s\n", "PRECONDITION", failed, __LINE__, "langtran");
        return;
    }
    if (Language != NVRAMData.CurrentLanguage && Table) {
        ReleaseTransSys();
        SetLanguage(NVRAMData.CurrentLanguage);
        SetupTransSys(Name, Kind, Language);
    }
    int written = 0;
    dest[0] = 0;
    for (char** m = msgs; *m && written < destLength - 1; m++) {
        if (strcmp(*m, "\n") == 0) {
            dest[written++] = '\n';
            continue;
        }
        const char* t = Translate(*m, Language);
        if (!t || strcmp(t, "void") == 0) continue;
        // One byte is kept for the terminator: with destLength 10 and 6 written, 3 are left, so
        // "Hello" is cut to "Hel".
        const int room = destLength - 1 - written;
        const int n = static_cast<int>(strnlen(t, static_cast<size_t>(room)));
        memcpy(dest + written, t, static_cast<size_t>(n));
        written += n;
    }
    dest[written] = 0;
}
