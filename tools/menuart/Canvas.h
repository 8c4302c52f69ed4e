// A small RGBA drawing surface for the generated menu content, with the few
// shapes the pictures need (gradients, rounded plates, bevels, discs,
// polygons) and anti-aliased TrueType text through FreeType.
//
// Pixels with alpha 0 are "nothing drawn": the writers turn them into the
// machine's transparent colour 0, and make sure no drawn pixel collapses to
// 0 in 5-6-5 (it would turn into a hole on the screen).
//
// Text needs a TrueType font: Canvas::LoadFont once per process; without a
// font (missing file) text falls back to Allegro's 8x8 font, scaled, so the
// content is still labelled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

constexpr Rgb MixRgb(Rgb a, Rgb b, int num, int den)
{
    return Rgb{uint8_t(a.r + (int(b.r) - a.r) * num / den), uint8_t(a.g + (int(b.g) - a.g) * num / den),
        uint8_t(a.b + (int(b.b) - a.b) * num / den)};
}
Rgb Lighter(Rgb c, int amount); // towards white, amount 0..255
Rgb Darker(Rgb c, int amount);  // towards black
// A clear colour of a hue 0..359 (saturation and value fixed, pleasant).
Rgb HueRgb(int hue, int value = 200);

class Canvas {
public:
    Canvas(int w, int h);

    int W() const { return Width; }
    int H() const { return Height; }
    // RGBA, rows top to bottom.
    const std::vector<uint32_t>& Pixels() const { return Px; }
    uint32_t At(int x, int y) const { return Px[size_t(y) * Width + x]; }
    static uint8_t Alpha(uint32_t p) { return uint8_t(p >> 24); }
    static Rgb ColourOf(uint32_t p) { return Rgb{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)}; }

    // Blends c over the pixel with coverage 0..255 (opaque result where
    // something was already drawn, partially transparent otherwise).
    void Blend(int x, int y, Rgb c, int coverage);
    void Put(int x, int y, Rgb c, uint8_t alpha = 255);

    void Fill(Rgb c);
    void VGradient(int x, int y, int w, int h, Rgb top, Rgb bottom);
    // Rounded plate with a vertical gradient; r = corner radius.
    void RoundPlate(int x, int y, int w, int h, int r, Rgb top, Rgb bottom);
    // Raised-button edge: light on top and left, dark on bottom and right.
    void Bevel(int x, int y, int w, int h, int r, int thickness, Rgb light, Rgb dark);
    void RoundFrame(int x, int y, int w, int h, int r, int thickness, Rgb c);
    void Disc(double cx, double cy, double radius, Rgb c);
    void Ring(double cx, double cy, double radius, double thickness, Rgb c);
    void Polygon(const std::vector<double>& xy, Rgb c);
    void ThickLine(double x0, double y0, double x1, double y1, double width, Rgb c);
    // A five-pointed star.
    void Star(double cx, double cy, double outer, double inner, Rgb c);

    // Text centred on (cx, cy) at pixel size px (shrunk to fit maxW), with a
    // soft dark shadow when shadow is set. Lines split at '\n'.
    void Text(const std::string& text, int cx, int cy, int px, int maxW, Rgb c, bool shadow = true);

    // The width in pixels of one line of text at pixel size px.
    int TextWidth(const std::string& line, int px) const;

    // One line of text from the pen position (left, baseline), its letters
    // narrowed to widthPct percent of their width (a condensed cut of the
    // same face, the height unchanged).
    void Line(const std::string& line, int left, int baseline, int px, int widthPct, Rgb c);

    // The pixels Line() draws, relative to its pen position: columns
    // left..right, rows top..bottom (above the baseline negative), and per
    // column from left the first and last row drawn (top > bottom where
    // the column is empty).
    struct InkBox {
        int left = 0, right = -1, top = 0, bottom = -1;
    };
    struct Ink {
        InkBox box;
        std::vector<int> top, bottom;
    };
    static Ink LineInk(const std::string& line, int px, int widthPct);

    // How far Line() moves its pen over `line`: a line drawn in two parts,
    // the second from the first's pen moved on by this, is the line whole.
    static int LineAdvance(const std::string& line, int px, int widthPct);

    static bool LoadFont(const std::string& path);
    static bool HaveFont();

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    void TextLine(const std::string& line, int left, int baseline, int px, Rgb c, int widthPct = 100);

    int Width, Height;
    std::vector<uint32_t> Px;
};
