// The machine's font names and the TrueType files that stand in for them.
//
// Every font name maps, through one table, to a family of four files
// (regular, bold, italic, bold italic). An unknown name takes the family of
// "default". Files are looked for in the machine's font folder first and then
// in the host's DejaVu folder. Owns the FreeType library and every face it
// opened; faces live until the table goes.
#pragma once
#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace glyphkit {

class FontTable {
public:
    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    // The face for a font name and style, falling back to the regular face of
    // the family and then to the default family; null only when no font file
    // at all can be opened.
    FT_Face Face(const char* fontName, bool bold, bool italic);

    // The file name a font name and style map to (for tests and messages).
    static const char* FileFor(const char* fontName, bool bold, bool italic);

    // The pixel size a text description's size stands for. The machine's menu
    // face is set in a smaller unit than the others: the front end's boxes
    // (credits 26 in a 12-pixel strip, labels 23 in 18 pixels) are made for it.
    static int PixelSize(const char* fontName, int pointSize);

private:
    FT_Face Open(const char* file);

    FT_Library mLibrary = nullptr;
    std::map<std::string, FT_Face> mFaces; // by file name; null = cannot open
};

} // namespace glyphkit
