// Feeds arbitrary bytes through the markup path: parse, escape, and a full
// render (with and without markup) into a small box.
#include "Markup.h"
#include "TextSystem.h"

#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }
    static TextSystem ts(Coord(640, 480), Coord(16, 12));
    std::string text((const char*)data, size); // stops at an embedded NUL
    std::vector<glyphkit::StyledChar> direct = glyphkit::ParseMarkup(text.c_str(), true);
    std::string escaped = glyphkit::ConvertTextToMarkup(text.c_str());
    // Escaping keeps the tags that work and turns the rest into references, so
    // it must show exactly what the text itself shows.
    std::vector<glyphkit::StyledChar> viaEscape = glyphkit::ParseMarkup(escaped.c_str(), true);
    if (viaEscape.size() != direct.size()) abort();
    for (size_t i = 0; i < direct.size(); i++) {
        const glyphkit::StyledChar& a = direct[i];
        const glyphkit::StyledChar& b = viaEscape[i];
        if (a.code != b.code || a.bold != b.bold || a.italic != b.italic || a.coloured != b.coloured || a.r != b.r
            || a.g != b.g || a.b != b.b)
            abort();
    }
    TextDesc d("default", 12);
    d.SetAlignment(TextDesc::ALIGN_CENTRE);
    d.SetJustify(size % 2 == 0);
    ts.SetTextDescription(d);
    unsigned char* colour;
    unsigned char* alpha;
    ts.GetSpriteChannels(text.c_str(), &colour, &alpha, 64, 24, true, true);
    ts.GetSpriteChannels(text.c_str(), &colour, &alpha, 64, 24, false, false);
    ts.GetTextSize(text.c_str(), 40, true);
    return 0;
}
