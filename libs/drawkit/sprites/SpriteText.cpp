// Sprite captions: translated once when made, rendered into a bitmap of the
// sprite's size the first time the sprite is drawn without a bitmap.
#include "SpriteText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Fonts.h"
#include "Sprite.h"
#include "TextDesc.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "World.h"
#include "kglob.h"

namespace {

// Allocates with strdup because the destructor releases Text with free. Null becomes an empty
// string.
char* HeapCopy(const char* s)
{
    return strdup(s ? s : "");
}

// The text engine first, then the phrase table; a phrase neither knows comes
// back as the phrase table gives it.
std::string Translate(const char* text)
{
    std::string in(text ? text : "");
    if (in.size() > static_cast<size_t>(String::MAX_TRANSLATED)) {
        std::printf("stack overflow in sprite, String::String\n");
        in.resize(String::MAX_TRANSLATED);
    }
    if (textSystem) {
        const char* t = textSystem->Translate(in.c_str());
        // A null, an empty result and the engine's not-found text all lead on to the phrase table.
        if (t && *t && std::strcmp(t, TextSystem::kNotFound) != 0) return t;
    }
    // Trans is given no length, so a translation may be at most 100 characters longer than its
    // phrase. The unused tail is cut off afterwards.
    std::string out(in.size() + 101, '\0');
    KGlob.Phrases.Trans(&out[0], in.c_str());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Colours are offsets from full brightness, from -255 to 0: -55 gives 255 - 55 = 200, and a
// positive offset counts as 0.
int ClampOffset(int v)
{
    return v > 0 ? 0 : (v < -255 ? -255 : v);
}

} // namespace

// Tags are added after translation, since a tagged phrase would not match its entry; with both
// styles, italic encloses bold. The old Text is not freed, so this is for constructors, where it
// is still null.
void String::SetText(const char* text, unsigned char translate, bool markup)
{
    std::string t = translate ? Translate(text) : std::string(text ? text : "");
    if (markup) {
        if (Style & STRING_BOLD) t = "<b>" + t + "</b>";
        if (Style & STRING_ITALIC) t = "<i>" + t + "</i>";
    }
    Text = HeapCopy(t.c_str());
}

String::String(const char* fontName, int pointSize, const char* text, int justify, signed char spacing, int r, int g,
    int b, unsigned char effect, unsigned char translate, unsigned char style)
    : Font(nullptr), FontName{}, PointSize(pointSize), Justify(justify), Spacing(spacing), ColourR(r), ColourG(g),
      ColourB(b), Style(style), Effect(effect), Text(nullptr)
{
    if (fontName) std::snprintf(FontName, sizeof FontName, "%s", fontName);
    SetText(text, translate, true);
}

// Text for a bitmap font gets no style tags, and Style stays 0.
String::String(BmpFont* font, const char* text, int justify, signed char spacing, int r, int g, int b,
    unsigned char effect, unsigned char translate)
    : Font(font), FontName{}, PointSize(0), Justify(justify), Spacing(spacing), ColourR(r), ColourG(g), ColourB(b),
      Style(0), Effect(effect), Text(nullptr)
{
    SetText(text, translate, false);
}

String::~String()
{
    std::free(Text);
}

String* String::Copy()
{
    // The text already holds its translation and markup.
    if (Font) return new String(Font, Text, Justify, Spacing, ColourR, ColourG, ColourB, Effect, 0);
    return new String(FontName, PointSize, Text, Justify, Spacing, ColourR, ColourG, ColourB, Effect, 0, 0);
}

// Does nothing once the sprite has a bitmap, so it may be called before any step that needs one.
// Writing the size tests as !(W > 0) also turns away NaN. A return before Bmp is set leaves the
// sprite as a candidate for the next call.
void Sprite::ProcessAssignedString()
{
    if (!Text || Bmp || !(W > 0) || !(H > 0) || !Text->Text || !*Text->Text) return;
    OffX = OffY = 0;
    // The caption never exceeds the screen a sprite is drawn on.
    const int w = W > 4096.0f ? 4096 : static_cast<int>(W);
    const int h = H > 4096.0f ? 4096 : static_cast<int>(H);
    // A width or height between 0 and 1 passes the first test but is cut to 0 here.
    if (w <= 0 || h <= 0) return;
    String* s = Text;
    Bitmap* out = nullptr;
    if (!s->Font) {
        // The clamped offsets are written back to the caption, so the sum with 255 below stays
        // within 0 to 255.
        s->ColourR = ClampOffset(s->ColourR);
        s->ColourG = ClampOffset(s->ColourG);
        s->ColourB = ClampOffset(s->ColourB);
        if (!textSystem) return;
        TextDesc desc(s->FontName, s->PointSize);
        desc.SetDefaultColour(Colour(255 + s->ColourR, 255 + s->ColourG, 255 + s->ColourB));
        desc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
        desc.SetAlignment((s->Justify & STRING_CENTRE) ? TextDesc::ALIGN_CENTRE
                : (s->Justify & STRING_RIGHT)          ? TextDesc::ALIGN_RIGHT
                                                       : TextDesc::ALIGN_LEFT);
        textSystem->SetTextDescription(desc);
        const char* converted = textSystem->ConvertToMarkup(s->Text);
        if (!converted) return;
        // The text is fitted to the box before rendering, with the same description and size that
        // the rendering uses.
        const std::string shown = FitTextToBox(*textSystem, std::string(converted).c_str(), true, desc, w, h);
        unsigned char* colour = nullptr;
        unsigned char* alpha = nullptr;
        if (!textSystem->GetSpriteChannels(shown.c_str(), &colour, &alpha, w, h, true, true)) return;
        out = new Bitmap(0, 0, 0, &KGlob.Video, 16);
        out->TTFtoCData(colour, alpha, w, h);
    } else {
        BmpFont* font = s->Font;
        if (!font) return;
        out = new Bitmap(w, h, 1, &KGlob.Video, 16);
        out->CreateColoredSmackTextBox(s->Text, font, s->Spacing, static_cast<unsigned short>(w),
            static_cast<unsigned short>(h), static_cast<short>(s->ColourR), static_cast<short>(s->ColourG),
            static_cast<short>(s->ColourB), s->Effect);
        // The text box is aligned by shifting the sprite's offset. With W 200 and text 120 wide,
        // centring gives 40 and right alignment 80; centre wins if both are set. Text as wide as
        // the sprite or wider stays at 0.
        const float tw = static_cast<float>(font->StringLength(s->Text));
        const float fh = static_cast<float>(font->Height());
        if ((s->Justify & STRING_CENTRE) && tw < W)
            OffX = (W - tw) / 2.0f;
        else if ((s->Justify & STRING_RIGHT) && tw < W)
            OffX = W - tw;
        if (fh < H) OffY = (H - fh) / 2.0f;
    }
    // Both members point at the same bitmap, so it must be released only once.
    TextBmp = out;
    Bmp = out;
    Flags |= SF_DIRTY;
}
