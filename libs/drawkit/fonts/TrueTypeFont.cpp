// TrueType fonts drawn into a Bitmap's 16-bit surface through AllegTTF.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Fonts.h"
#include "Formatting.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "PaletteFrames.h"
#include "allegttf.h"

using namespace fontlayer;

namespace {

const char* kType = "TrueTypeFont";

// Clamps each channel before packing, because callers pass sums that can leave 0 to 255: a red of
// 255 with a shadow delta of 100 gives 355 and is packed as 255.
int Colour16(int r, int g, int b)
{
    return makecol16(Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255));
}

} // namespace

TrueTypeFont::TrueTypeFont()
{
    DoInit();
}

// The sizes are stored before Load runs, since SelectAliasing reads PointSize. A null name leaves
// the object without a font; it then measures as 0 and draws no text.
TrueTypeFont::TrueTypeFont(const char* name, int size, bool antialiased)
    : PointSize(size), PointSizeY(size), AntialiasedOn(antialiased)
{
    DoInit();
    if (name) Load(name, size, antialiased);
}

TrueTypeFont::~TrueTypeFont()
{
    std::free(FileName);
    if (Font) destroy_font(Font);
}

void TrueTypeFont::DoInit() const
{
    // One flag serves all instances, so antialias_init runs once per process, for the first font
    // constructed.
    static bool done = false;
    if (done) return;
    done = true;
    antialias_init(nullptr);
}

void TrueTypeFont::SetColor(short r, short g, short b)
{
    ColourR = r;
    ColourG = g;
    ColourB = b;
    // Only the packed colour is clamped; the channels stay as given, because the shadow colour and
    // GetColorEffect are worked out from them.
    Colour = Colour16(r, g, b);
}

void TrueTypeFont::UseDefaultColor()
{
    ColourR = ColourG = ColourB = 255;
    Colour = Colour16(255, 255, 255);
}

// The colour values are deltas added to the text colour, so negative ones darken it. The offset is
// added to both x and y, and 0 turns the shadow off.
void TrueTypeFont::SetDropShadow(short offset, short dr, short dg, short db)
{
    ShadowOffset = offset;
    ShadowR = dr;
    ShadowG = dg;
    ShadowB = db;
}

void TrueTypeFont::SetFilename(const char* name)
{
    // Copied before the old name is freed, so passing FileName itself still works.
    char* copy = name ? strdup(name) : nullptr;
    std::free(FileName);
    FileName = copy;
}

// Picks AllegTTF's smoothing argument: 0 without antialiasing, 2 for a PointSize up to 30 and 1
// from 31 on. It reads the member, which is why both ResizeFont overloads store the new size
// before they call Load.
int TrueTypeFont::SelectAliasing(bool antialiased) const
{
    if (!antialiased) return 0;
    return PointSize < 31 ? 2 : 1;
}

// The old font is destroyed before the new one is read, so a failed load leaves Font null. The new
// name is kept even then, and a later ResizeFont tries it again. A null name changes nothing.
bool TrueTypeFont::Load(const char* name, int size, bool antialiased)
{
    if (!name) {
        std::printf("ERROR: font load failed for %s\n", "(null)");
        return false;
    }
    const std::string keep(name); // name may be FileName itself
    SetFilename(keep.c_str());
    AntialiasedOn = antialiased;
    const std::string path = MachinePath(machine::kFontsFolder) + "/" + keep;
    if (Font) destroy_font(Font);
    Font = load_ttf_font(path.c_str(), size, SelectAliasing(antialiased));
    if (!Font) std::printf("ERROR: font load failed for %s\n", path.c_str());
    return Font != nullptr;
}

bool TrueTypeFont::Load(const char* name, int w, int h, bool antialiased)
{
    if (!name) return false;
    const std::string keep(name);
    SetFilename(keep.c_str());
    AntialiasedOn = antialiased;
    const std::string path = MachinePath(machine::kFontsFolder) + "/" + keep;
    if (Font) destroy_font(Font);
    Font = load_ttf_font_ex(path.c_str(), w, h, SelectAliasing(antialiased));
    return Font != nullptr;
}

void TrueTypeFont::ResizeFont(int size)
{
    PointSize = PointSizeY = size;
    Load(FileName, size, AntialiasedOn);
}

void TrueTypeFont::ResizeFont(int w, int h)
{
    PointSize = w;
    PointSizeY = h;
    Load(FileName, w, h, AntialiasedOn);
}

bool TrueTypeFont::ResizeFontInPixels(int, int)
{
    Unimplemented(kType, "resizeFontInPixels");
    return false;
}

// Draws one line without measuring or resizing: x is the left edge, the centre or the right edge
// of the text, depending on justify. The surface must already exist; without a font nothing is
// drawn or logged.
void TrueTypeFont::WriteJustified(
    Bitmap* bmp, const char* text, int x, int y, bool opaque, int colour, FontBase::TextJustify justify) const
{
    if (!bmp || !bmp->AllegBmp || !text) {
        std::printf("ERROR: writeToBitmap has null bitmap(%d) or text(%d)\n", bmp ? 1 : 0, text ? 1 : 0);
        return;
    }
    if (!Font) return;
        // AllegTTF fills the text box with the old text_mode background, so the
        // mode must be set although Allegro now marks it as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(opaque ? 0 : -1);
#pragma GCC diagnostic pop
    BITMAP* b = bmp->AllegBmp;
    if (AntialiasedOn) {
        if (justify == JUSTIFY_CENTRE)
            aatextout_center(b, Font, text, x, y, colour);
        else if (justify == JUSTIFY_RIGHT)
            aatextout_right(b, Font, text, x, y, colour);
        else
            aatextout(b, Font, text, x, y, colour);
    } else {
        const int background = opaque ? 0 : -1;
        if (justify == JUSTIFY_CENTRE)
            textout_centre_ex(b, Font, text, x, y, colour, background);
        else if (justify == JUSTIFY_RIGHT)
            textout_right_ex(b, Font, text, x, y, colour, background);
        else
            textout_ex(b, Font, text, x, y, colour, background);
    }
}

void TrueTypeFont::WriteToBitmap(Bitmap* bmp, const char* text, int x, int y, bool opaque, int colour) const
{
    WriteJustified(bmp, text, x, y, opaque, colour, Justification);
}

// Sizes the bitmap to hold the text, clears it, draws shadow and text, then scales the result to
// the requested box. The picture that bmp held before is lost.
bool TrueTypeFont::DisplayJustified(Bitmap* bmp, const char* text, int x, int y, int w, int h, bool opaque,
    unsigned char show, FontBase::TextJustify justify) const
{
    if (!bmp || !text) {
        std::printf("ERROR: DisplayOnBitmap, missing bitmap(%d) or text(%s)\n", bmp ? 1 : 0, text ? text : "(null)");
        return false;
    }
    if (show) Unimplemented(kType, "DisplayOnBitmap - just display");
    if (!*text) text = " ";
    // The surface must reach from 0 to the end of the shadow: a text 80 wide at x 5 with offset 2
    // needs 87. A w of 60 leaves that at 87 for the scaling below, a w of 100 widens it to 100.
    const long Wl = std::max<long>(static_cast<long>(StringLength(text)) + x + ShadowOffset, w);
    const long Hl = std::max<long>(static_cast<long>(Height()) + y + ShadowOffset, h);
    // Saturate: Bitmap::SetDim refuses what it cannot hold.
    const int W = static_cast<int>(Clamp(static_cast<int>(std::min<long>(Wl, 1 << 20)), 0, 1 << 20));
    const int H = static_cast<int>(Clamp(static_cast<int>(std::min<long>(Hl, 1 << 20)), 0, 1 << 20));
    bmp->SetDim(W, H);
    // Checked against the real surface, since that shows whether SetDim gave the size asked for.
    if (!bmp->AllegBmp || bmp->AllegBmp->w != W || bmp->AllegBmp->h != H) {
        std::printf("ERROR: DisplayOnBitmap, no bitmap generated: (%d,%d)\n", W, H);
        std::printf("     : %s @ %dx%d (%d,%d)\n", text, x, y, w, h);
        return false;
    }
    clear_to_color(bmp->AllegBmp, 0);
    const int colour = Colour == -1 ? Colour16(ColourR, ColourG, ColourB) : Colour;
    if (ShadowOffset) {
        WriteJustified(bmp, text, x + ShadowOffset, y + ShadowOffset, opaque,
            Colour16(ColourR + ShadowR, ColourG + ShadowG, ColourB + ShadowB), justify);
        // Not opaque even when the caller asked for it: a second background box would wipe out the
        // shadow just drawn.
        WriteJustified(bmp, text, x, y, false, colour, justify);
    } else {
        WriteJustified(bmp, text, x, y, opaque, colour, justify);
    }
    // Squeezes the picture into the box instead of cutting it: 87 wide with w 60 becomes 60, while
    // a side given as 0 keeps its size.
    if (w || h) bmp->Scale(w ? std::min(W, w) : W, h ? std::min(H, h) : H, 0);
    return true;
}

bool TrueTypeFont::DisplayOnBitmap(
    Bitmap* bmp, const char* text, int x, int y, int w, int h, unsigned long, bool opaque, unsigned char show) const
{
    return DisplayJustified(bmp, text, x, y, w, h, opaque, show, Justification);
}

bool TrueTypeFont::DisplayScore(Bitmap* bmp, int value, int x, int y, unsigned short w, bool opaque) const
{
    char text[32];
    // Going through unsigned int keeps the number to 32 bits, at most ten digits, before it is
    // widened.
    CommaStr(text, static_cast<unsigned long>(static_cast<unsigned int>(value)));
    // No height limit: the score's own height decides.
    return DisplayJustified(bmp, text, x, y, w, 0, opaque, 1, JUSTIFY_CENTRE);
}

int TrueTypeFont::Height() const
{
    return Font ? text_height(Font) : 0;
}

int TrueTypeFont::StringLength(const char* text) const
{
    return (Font && text) ? text_length(Font, text) : 0;
}

// Takes the colour as a distance from white: 0, 0, 0 is white and -255, 0, 0 removes the red,
// giving 0, 255, 255. The mode is ignored.
void TrueTypeFont::SetColorEffect(short r, short g, short b, unsigned char)
{
    SetColor(static_cast<short>(255 + r), static_cast<short>(255 + g), static_cast<short>(255 + b));
}

// Inverse of SetColorEffect, exact even beyond white: a red of 7 is stored as 262 and read back as
// 7.
void TrueTypeFont::GetColorEffect(short& r, short& g, short& b, unsigned char& mode) const
{
    r = static_cast<short>(ColourR - 255);
    g = static_cast<short>(ColourG - 255);
    b = static_cast<short>(ColourB - 255);
    mode = 0;
}

void TrueTypeFont::LoadSmackedFont(char* name, char*, unsigned char)
{
    Load(name, 12, false);
}

void TrueTypeFont::ScaleSmackedFont(unsigned short, unsigned short)
{
    ResizeFontInPixels(0, 0);
}

void TrueTypeFont::SetCommaAdj(signed char)
{
    Unimplemented(kType, "SetCommaAdj");
}
void TrueTypeFont::SmackKernOn()
{
    Unimplemented(kType, "SmackKernOn");
}
void TrueTypeFont::SmackKernOff()
{
    Unimplemented(kType, "SmackKernOff");
}
void TrueTypeFont::MonoSpaceOn(unsigned char)
{
    Unimplemented(kType, "MonoSpaceOn");
}
void TrueTypeFont::MonoSpaceOff()
{
    Unimplemented(kType, "MonoSpaceOff");
}

void TrueTypeFont::SetJustify(unsigned char justify, unsigned short)
{
    // The values 0 to 2 are cast straight to TextJustify, so its enumerators must keep them;
    // anything larger is logged and falls back to left.
    if (justify <= 2) {
        Justification = static_cast<FontBase::TextJustify>(justify);
        return;
    }
    std::printf("ERROR: SetJustify\n");
    Justification = JUSTIFY_LEFT;
}

void TrueTypeFont::DisplaySmackScore(int value, int x, int y, unsigned short w, signed char, unsigned char opaque)
{
    // DisplayWithSmackedFont takes no justification and uses the member, so centring is switched
    // on for this one call and the earlier setting is put back at the end.
    const FontBase::TextJustify previous = Justification;
    Justification = JUSTIFY_CENTRE;
    char text[32];
    CommaStr(text, static_cast<unsigned long>(static_cast<unsigned int>(value)));
    Bitmap* b = DisplayWithSmackedFont(
        text, x, y, w, static_cast<unsigned short>(Clamp(Height(), 0, 65535)), 0, NVRAMData.CurrentLanguage, opaque, 1);
    delete b;
    Justification = previous;
}

// Returns a new 16-bit bitmap that the caller must delete. The result of the drawing is not passed
// on, so a failure does not show as a null pointer.
Bitmap* TrueTypeFont::DisplayWithSmackedFont(const char* text, int x, int y, unsigned short w, unsigned short h,
    signed char, unsigned long language, unsigned char, unsigned char show)
{
    Bitmap* bmp = new Bitmap(0, 0, 1, nullptr, 16);
    DisplayOnBitmap(bmp, text, x, y, w, h, language, true, show);
    return bmp;
}

RADBitmap* TrueTypeFont::CreateSmackTextBmp(
    const char*, unsigned short, unsigned short, signed char, unsigned long, unsigned char)
{
    Unimplemented(kType, "CreateSmackTextBmp");
    return nullptr;
}

int TrueTypeFont::FindSmackedFontStringSize(
    const char* text, int, int, unsigned short w, unsigned short, signed char, unsigned long, unsigned char)
{
    const int len = StringLength(text);
    // A w of 0 means no limit; otherwise a text 65 wide with w 50 answers 50.
    return w ? std::min<int>(len, w) : len;
}

// Answers whether the text is blank: null, empty and all-space texts give true, and the first
// other character ends the search with false.
bool TrueTypeFont::FindSmackTextBmpSize(
    const char* text, unsigned short, unsigned short, signed char, unsigned long, unsigned char)
{
    if (!text) return true;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return false;
    return true;
}

int TrueTypeFont::CutCharacter(RADBitmap*)
{
    Unimplemented(kType, "CutCharacter");
    return 0;
}

int TrueTypeFont::KernInLetter(RADBitmap*, RADBitmap*, int, signed char)
{
    Unimplemented(kType, "KernInLetter");
    return 0;
}

void SetCharSpacing(unsigned char)
{
}
