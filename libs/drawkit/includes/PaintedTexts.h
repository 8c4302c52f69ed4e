// Texts painted into a picture, as the art that carries them tells: a side
// file beside the picture file, named as the picture without its extension
// followed by kPaintedTextsSuffix, one line per text: "x y w h text", the
// text's box in the picture's pixels and the text to the line's end. A
// caption painted into a button, whose letters the check is to weigh
// against the face round them, names its ink too: "x y w h #rrggbb text",
// or "x y w h #rrggbb+d text" where a dark shadow lies d pixels down and
// right of the letters (neither ground nor help to them).
//
// The machine reads the side file only while the text check is asked for
// (KORBA_TEXT_OVERLAPS with the program report on, see TextOverlap.cpp):
// a picture loaded then carries its painted texts, and the check looks at
// each as at a text of its own, so that a picture in front covering part of
// a title painted into a logo is told, and a caption with its ink named is
// weighed on every face the screen shows it on (its lit copy too, which
// carries the caption with its ink lit alike). Nothing else reads it.
#pragma once
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

class Bitmap;

struct PaintedText {
    int x, y, w, h;
    std::string text;
    int ink = -1;   // 0xrrggbb of a caption's letters; -1: not weighed
    int shadow = 0; // how far down and right its dark shadow lies, 0: none
};

inline constexpr char kPaintedTextsSuffix[] = ".texts";

inline std::string FormatPaintedTexts(const std::vector<PaintedText>& texts)
{
    std::string out;
    for (const PaintedText& t : texts) {
        char box[64];
        std::snprintf(box, sizeof box, "%d %d %d %d ", t.x, t.y, t.w, t.h);
        out += box;
        if (t.ink >= 0) {
            char ink[32];
            if (t.shadow > 0)
                std::snprintf(ink, sizeof ink, "#%06x+%d ", t.ink & 0xFFFFFF, t.shadow);
            else
                std::snprintf(ink, sizeof ink, "#%06x ", t.ink & 0xFFFFFF);
            out += ink;
        }
        out += t.text + "\n";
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
        // The ink named: '#', six hex digits, a shadow's "+d" or nothing,
        // then the space before the text.
        size_t at = 1;
        while (at < 7 && at < t.text.size() && std::isxdigit(static_cast<unsigned char>(t.text[at]))) ++at;
        if (t.text[0] == '#' && at == 7 && t.text.size() > 8) {
            int shadow = 0;
            if (t.text[at] == '+')
                while (++at < t.text.size() && std::isdigit(static_cast<unsigned char>(t.text[at])) && shadow < 16)
                    shadow = shadow * 10 + (t.text[at] - '0');
            if (at + 1 < t.text.size() && t.text[at] == ' ' && shadow < 16) {
                t.ink = int(std::strtol(t.text.substr(1, 6).c_str(), nullptr, 16));
                t.shadow = shadow;
                t.text.erase(0, at + 1);
            }
        }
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
// Reads the side file beside picture file `path` (with or without its
// extension) and notes its texts under `name`; only while the text check is
// asked for (KORBA_TEXT_OVERLAPS with the report on).
void ReadPaintedTextsBeside(const Bitmap* picture, std::string path, const std::string& name);
