// Any bytes as one of the text files the menus read from the machine:
// - the credits text: every line comes out as one line of markup that the
//   text engine renders into the screen's 640 x 32 strip, no more lines than
//   the file holds (a line longer than the reader's room goes on as the
//   next), and no line shows more characters than it holds;
// - a game's help text, in any language: at most the panel's 200 pieces of
//   at most one line's room, from no more than the file's first 16 KiB, each
//   drawn as written (its markup shows the piece's characters, in bold and
//   nothing else) into the panel's 560 x 24 line;
// - the content price file: the price of a play is its first byte, the
//   default when it is empty.
// Input: one byte (low 2 bits: 0 credits, 1 help, 2 and 3 price; the rest
// picks the help text's language), then the file.
#include <allegro.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CreditsText.h"
#include "DownloadableContent.h"
#include "GameHelpText.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "Markup.h"
#include "TempMachineRoot.h"
#include "TextSystem.h"
#include "kglob.h"

namespace {

TextSystem& Engine()
{
    static bool started = install_allegro(SYSTEM_NONE, &errno, atexit) == 0;
    (void)started;
    static TextSystem engine(Coord(640, 480), Coord(16, 12));
    return engine;
}

void Render(TextSystem& engine, const std::string& markup, int w, int h, bool fit)
{
    unsigned char* colour;
    unsigned char* alpha;
    engine.GetSpriteChannels(markup.c_str(), &colour, &alpha, w, h, fit, true);
}

void Credits(FILE* f, const uint8_t* data, size_t size)
{
    TextSystem& engine = Engine();
    TextDesc desc("default", 28);
    desc.SetAlignment(TextDesc::ALIGN_CENTRE);
    desc.SetVerticalAlignment(TextDesc::VALIGN_TOP);
    engine.SetTextDescription(desc);
    size_t feeds = 1;
    for (size_t i = 0; i < size; ++i) feeds += data[i] == '\n';
    size_t lines = 0;
    std::string markup;
    while (ReadCreditsLine(f, &markup)) {
        if (glyphkit::ParseMarkup(markup.c_str(), true).size() > CREDITS_LINE_BYTES) std::abort();
        if (++lines <= 16) Render(engine, markup, 640, 32, true);
    }
    if (lines > feeds + size / (CREDITS_LINE_BYTES - 1)) std::abort();
}

void Help(FILE* f, size_t size, unsigned long language)
{
    bool cut = false;
    const std::vector<HelpTextPiece> pieces = ReadHelpPieces(f, "HINT:", &cut);
    if (pieces.size() > static_cast<size_t>(HELP_MAX_PIECES)) std::abort();
    if (cut && size <= static_cast<size_t>(HELP_MAX_BYTES)) std::abort();
    TextSystem& engine = Engine();
    TextDesc desc("default", 24);
    desc.SetWordWrap(TextDesc::WRAP_WORD);
    engine.SetTextDescription(desc);
    int drawn = 0;
    for (const HelpTextPiece& p : pieces) {
        if (p.text.size() > static_cast<size_t>(HELP_LINE_LIMIT) && p.text != "HINT:") std::abort();
        if (p.advance != (p.text.empty() ? 8 : 16)) std::abort();
        const std::string markup = HelpPieceMarkup(p.text.c_str(), language);
        const std::vector<glyphkit::StyledChar> shown = glyphkit::ParseMarkup(markup.c_str(), true);
        for (const glyphkit::StyledChar& c : shown)
            if (!c.bold || c.italic || c.coloured) std::abort();
        if (shown.size() > p.text.size()) std::abort();
        if (drawn++ < 8) Render(engine, markup, 560, 24, false);
    }
}

void Price(const uint8_t* data, size_t size)
{
    static testsupport::TempMachineRoot root("korba-price-fuzz");
    static const std::string path = [] {
        if (!root.Ok() || !MakeFolders(MachinePath("/var/orvel/ddc"))) std::abort();
        return MachinePath(machine::kPriceFile);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    DownloadableContent content;
    if (content.GetCostPerPlay() != (size ? data[0] : 5)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int kind = data[0] & 3;
    const unsigned long language = 1UL << ((data[0] >> 2) & 31);
    ++data;
    --size;
    if (kind >= 2) {
        Price(data, size);
        return 0;
    }
    static const int fd = memfd_create("menu-text", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) std::abort();
    textSystem = &Engine();
    if (kind == 0)
        Credits(f, data, size);
    else
        Help(f, size, language);
    textSystem = nullptr;
    std::fclose(f);
    return 0;
}
