// The side files that tell where a picture's art painted text into it, read
// as the picture loads, only while the text check is asked for.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "PaintedTexts.h"
#include "ProgramReport.h"
#include "SpriteFile.h"
#include "WorldInternal.h"

void worldinternal::ReadPaintedTexts(const Bitmap* picture, const char* name)
{
    static const bool asked = std::getenv("KORBA_TEXT_OVERLAPS") != nullptr;
    if (!asked || !ProgramReportOn() || !picture || !name || !*name) return;
    std::string base = SpriteBasePath(name);
    // The name as the loaders take it, with or without its extension.
    const size_t slash = base.rfind('/'), dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    std::ifstream file(base + kPaintedTextsSuffix);
    if (!file) return;
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    NotePaintedTexts(picture, name, ParsePaintedTexts(contents));
}
