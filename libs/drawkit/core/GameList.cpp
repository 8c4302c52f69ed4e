// The game list file and the line reader it is built on.
#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ErrorLog.h"
#include "GameListReader.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "cabkit.h"
#include "kglob.h"

namespace {

enum { LINE_BUFFER = 512 };

const char* const kGameListPath = machine::kGameDataFile;

bool g_noPlayableGame = false;

// A machine that has no game to give must not take money for one: the
// lockouts close, and open again only once a game list with games loads.
void RefuseCoinsWithoutGames(const char* fault)
{
    if (!fault) {
        if (g_noPlayableGame) CoinEnable = 1;
        g_noPlayableGame = false;
        return;
    }
    g_noPlayableGame = true;
    CoinEnable = 0;
    // Every reading of a list without games is said: it is what keeps the
    // machine from taking money.
    ReportDamagedFile(kGameListPath, fault,
        "no game can be played, so the machine refuses coins (coin lockouts closed) until the game list is mended",
        false);
}

// read_line's work, also telling whether the end of the file was reached
// before anything of the line was read.
int ReadLineEx(PACKFILE* f, char* buf, unsigned char tabs, bool* atEnd)
{
    const bool expandTabs = tabs != 0 && NVRAMData.CurrentLanguage != LANG_GREEK;
    int stored = 0;
    int consumed = 0;
    int c;
    while ((c = pack_getc(f)) != EOF) {
        consumed++;
        if (c == '\n') break;
        // A line longer than the buffer keeps its first 511 characters; the
        // rest is read and dropped so the next line starts in step.
        if (c == '\t' && expandTabs) {
            for (int i = 0; i < tabs && stored < LINE_BUFFER - 1; i++) buf[stored++] = ' ';
        } else if (stored < LINE_BUFFER - 1) {
            buf[stored++] = static_cast<char>(c);
        }
    }
    buf[stored] = 0;
    if (atEnd) *atEnd = (c == EOF && consumed == 0);
    // A CR before the line end is part of the count but not of the text.
    if (stored > 0 && buf[stored - 1] == '\r') buf[stored - 1] = 0;
    return stored;
}

// Text fields keep at most their width less one characters.
void CopyText(char* field, size_t width, const char* line)
{
    const size_t n = strnlen(line, width - 1);
    memcpy(field, line, n);
    field[n] = 0;
}

// atoi without its undefined overflow: out-of-range text saturates.
long LineNumber(const char* line)
{
    return strtol(line, nullptr, 10);
}

void StoreLine(GameData& g, int line, char* text)
{
    switch (line) {
    case 0:
        CopyText(g.ArtName, sizeof g.ArtName, text);
        break;
    case 1:
        CopyText(g.ModuleName, sizeof g.ModuleName, text);
        break;
    case 2:
        CopyText(g.Title, sizeof g.Title, text);
        break;
    case 3:
        // The game's files are opened inside the machine's graphics folder:
        // a name from the list may not lead out of it.
        if (text[0] == '/' || std::strstr(text, "..")) {
            printf("Game list: graphics folder \"%s\" of %s refused\n", text, g.ArtName);
            g.GraphicsDir[0] = 0;
        } else {
            CopyText(g.GraphicsDir, sizeof g.GraphicsDir, text);
        }
        break;
    case 4:
        g.Extra4 = static_cast<uint8_t>(LineNumber(text));
        break;
    case 5:
        g.MaxPlayers = static_cast<uint8_t>(LineNumber(text));
        break;
    case 6:
        g.LinkPlayers = static_cast<uint8_t>(LineNumber(text));
        break;
    case 7:
        // "0" (or anything starting with it) means: the preview is named
        // after the game's art.
        if (text[0] == '0')
            CopyText(g.PreviewName, sizeof g.PreviewName, g.ArtName);
        else
            CopyText(g.PreviewName, sizeof g.PreviewName, text);
        break;
    case 8:
        g.LanguageMask = static_cast<uint32_t>(axtol(text));
        break;
    case 9:
        g.ReplayScore = static_cast<uint32_t>(LineNumber(text));
        break;
    case 10:
        g.Extra10 = static_cast<uint8_t>(LineNumber(text));
        break;
    case 11:
        g.Extra11 = static_cast<uint8_t>(LineNumber(text));
        break;
    case 12:
        g.Extra12 = static_cast<uint8_t>(LineNumber(text));
        break;
    case 13:
        g.ButtonFlags = static_cast<uint8_t>(LineNumber(text));
        break;
    }
}

struct MemoryStream {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

int MemClose(void* p)
{
    delete static_cast<MemoryStream*>(p);
    return 0;
}
int MemGetc(void* p)
{
    auto* m = static_cast<MemoryStream*>(p);
    return m->pos < m->size ? m->data[m->pos++] : EOF;
}
int MemUngetc(int c, void* p)
{
    auto* m = static_cast<MemoryStream*>(p);
    if (m->pos == 0) return EOF;
    m->pos--;
    return c;
}
long MemFread(void* out, long n, void* p)
{
    auto* m = static_cast<MemoryStream*>(p);
    size_t left = m->size - m->pos;
    size_t k = n < 0 ? 0 : (static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left);
    memcpy(out, m->data + m->pos, k);
    m->pos += k;
    return static_cast<long>(k);
}
int MemPutc(int, void*)
{
    return EOF;
}
long MemFwrite(const void*, long, void*)
{
    return 0;
}
int MemSeek(void* p, int offset)
{
    auto* m = static_cast<MemoryStream*>(p);
    if (offset < 0) return -1;
    size_t left = m->size - m->pos;
    m->pos += static_cast<size_t>(offset) < left ? static_cast<size_t>(offset) : left;
    return 0;
}
int MemFeof(void* p)
{
    auto* m = static_cast<MemoryStream*>(p);
    return m->pos >= m->size;
}
int MemFerror(void*)
{
    return 0;
}

PACKFILE_VTABLE kMemoryVtable = {
    MemClose,
    MemGetc,
    MemUngetc,
    MemFread,
    MemPutc,
    MemFwrite,
    MemSeek,
    MemFeof,
    MemFerror,
};

} // namespace

int read_line(PACKFILE* f, char* buf, unsigned char tabs)
{
    return ReadLineEx(f, buf, tabs, nullptr);
}

long axtol(char* text)
{
    for (char* p = text; *p; p++) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    unsigned long value = 0;
    for (int i = 0; i < 8 && isxdigit(static_cast<unsigned char>(text[i])); i++) {
        const char c = text[i];
        value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return static_cast<long>(value);
}

PACKFILE* OpenMemoryPackfile(const void* data, size_t size)
{
    auto* m = new MemoryStream{static_cast<const unsigned char*>(data), size, 0};
    PACKFILE* f = pack_fopen_vtable(&kMemoryVtable, m);
    if (!f) delete m;
    return f;
}

int ReadGameList(PACKFILE* f, signed char which)
{
    char line[LINE_BUFFER];
    int records = 0;
    const int limit = which < 0 ? GAME_TABLE_ROOM : KGlob.GameCount;
    bool atEnd = false;
    while (records < limit) {
        ReadLineEx(f, line, 0, &atEnd);
        if (atEnd) break;
        if (line[0] != '*') continue; // comments and blank lines between records
        GameData& g = KGlob.Games[records];
        bool cutShort = false;
        for (int l = 0; l < GAME_LIST_LINES; l++) {
            bool end = false;
            ReadLineEx(f, line, 0, &end);
            // A record cut short by the end of the file reads its missing
            // lines as empty.
            cutShort = cutShort || end;
            if (which < 0 || which == l) StoreLine(g, l, line);
        }
        if (cutShort && which < 0)
            ReportDamagedFile(kGameListPath, "game " + std::to_string(records) + " is cut short by the end of the file",
                "the machine reads its missing lines as empty", false);
        records++;
        if (which < 0 && records > MAX_GAMES)
            printf("More than MAX_GAMES in /usr/local/share/orvel/config/gamedata.dat-- most likely "
                   "that MAX_GAMES in kglob.h is incorrect-- count: %d MAX_GAMES:%d\n",
                records, MAX_GAMES);
    }
    if (which < 0) {
        KGlob.GameCount = static_cast<uint16_t>(records);
        if (records == 0)
            RefuseCoinsWithoutGames("holds no game records (each starts with a line beginning with '*')");
        else
            RefuseCoinsWithoutGames(nullptr);
    }
    return records;
}

void LoadKorbaGlobals(signed char which)
{
    if (which < 0) {
        ZeroOutGameStatus();
        KGlob.HiScoreCategory = 0;
        KGlob.MouseVisible = 0;
        KGlob.LastConnectResult = 0;
        KGlob.TournSettingsChanged = 1;
    }
    if (which < GAME_LIST_LINES) {
        const std::string path = MachinePath(kGameListPath);
        // Allegro reports a failed open through its errno pointer, which is
        // not set up before the library is installed; ask the system first.
        PACKFILE* f = access(path.c_str(), R_OK) == 0 ? pack_fopen(path.c_str(), F_READ) : nullptr;
        if (!f) {
            printf("Could not open gamedata.dat\n");
            if (which < 0) {
                KGlob.GameCount = 0;
                RefuseCoinsWithoutGames(access(path.c_str(), F_OK) == 0 ? "cannot be read" : "missing");
            }
        } else {
            ReadGameList(f, which);
            pack_fclose(f);
        }
    }
    LoadCoinMapping();
}

bool NoPlayableGame()
{
    return g_noPlayableGame;
}
