// Texts painted into a picture, as the art that carries them tells: a side
// file beside the picture file, named as the picture without its extension
// followed by kPaintedTextsSuffix, one line per text: "x y w h text", the
// text's box in the picture's pixels and the text to the line's end.
//
// The machine reads the side file only while the text check is asked for
// (KORBA_TEXT_OVERLAPS with the program report on, see TextOverlap.cpp):
// a picture loaded then carries its painted texts, and the check looks at
// each as at a text of its own, so that a picture in front covering part of
// a title painted into a logo is told. Nothing else reads it.
#pragma once
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

class Bitmap;

struct PaintedText {
    int x, y, w, h;
    std::string text;
};

inline constexpr char kPaintedTextsSuffix[] = ".texts";

inline std::string FormatPaintedTexts(const std::vector<PaintedText>& texts)
{
    std::string out;
    for (const PaintedText& t : texts) {
        char box[64];
        std::snprintf(box, sizeof box, "%d %d %d %d ", t.x, t.y, t.w, t.h);
        out += box + t.text + "\n";
    }
    return out;
}

// The texts of a side file; a line that is not a box and a text (or a box
// of no pixels) is left out.
inline std::vector<PaintedText> ParsePaintedTexts(const std::string& contents)
{
    std::vector<PaintedText> texts;
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        PaintedText t{};
        int used = 0;
        if (std::sscanf(line.c_str(), "%d %d %d %d %n", &t.x, &t.y, &t.w, &t.h, &used) != 4 || used <= 0) continue;
        t.text = line.substr(size_t(used));
        if (t.w <= 0 || t.h <= 0 || t.text.empty()) continue;
        texts.push_back(t);
    }
    return texts;
}

// The painted texts a loaded picture carries, and the name it was loaded
// by; false when none are known. A picture forgets them when it is deleted.
void NotePaintedTexts(const Bitmap* picture, const std::string& name, std::vector<PaintedText> texts);
bool PaintedTextsOf(const Bitmap* picture, std::vector<PaintedText>& texts, std::string& name);
void ForgetPaintedTexts(const Bitmap* picture);
