#include "DisplayControls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "World.h"
#include "kglob.h"

namespace {

constexpr int DEFAULT_POINT_SIZE = 25;
constexpr size_t TRANSLATION_ROOM = 1024;

unsigned short ScreenFlag(int onScreen)
{
    return onScreen ? SF_ONSCREEN : 0;
}

Bitmap* EmptyPicture()
{
    return new Bitmap(0, 0, 1, &KGlob.Video, 16);
}

// A rendered picture the world may still have in this frame's draw records.
void DropPicture(Bitmap* picture)
{
    if (!picture) return;
    if (KGlob.World)
        KGlob.World->DeleteBmp(picture, 1);
    else
        delete picture;
}

} // namespace

Image::Image(int ctrlId, KorbaGlobals* globals, char* file, int onScreen) : Control(ctrlId)
{
    mSprite = new Sprite(nullptr, ScreenFlag(onScreen));
    if (IsValid()) {
        SetBmp(globals, file);
        SetLoc(0, 0, 0);
    }
}

int Image::SetBmp(KorbaGlobals* globals, char* file)
{
    if (!IsValid() || !globals || !globals->World) return TK_FALSE;
    if (file && *file) {
        Bitmap* loaded = globals->World->LoadBmp(file, 1, 1.0f);
        if (!loaded) return TK_FALSE;
        RefreshBitmap(loaded, 0);
    } else {
        Bitmap* empty = EmptyPicture();
        std::printf("Creating Bmp2:  %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(empty)));
        RefreshBitmap(empty, TK_TRUE);
    }
    return TK_TRUE;
}

int Image::RefreshBitmap(Bitmap* bitmap, int link)
{
    if (!IsValid()) return TK_FALSE;
    mSprite->SetBmp(bitmap, 0);
    mWidth = bitmap ? bitmap->Width : 0;
    mHeight = bitmap ? bitmap->Height : 0;
    mSprite->SetSize(mWidth, mHeight);
    mBitmap = bitmap;
    if (link && bitmap) {
        std::printf("Linking Into List:  %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(bitmap)));
        WorldClass* world = KGlob.World;
        if (world) {
            if (!world->BmpList) {
                ListObj* made = nullptr;
                ClearList(&made, 0);
                world->BmpList = static_cast<ListObjHeader*>(made);
            }
            LinkIntoList(world->BmpList, bitmap, 1);
        }
    }
    return TK_TRUE;
}

ImageRef::ImageRef(int ctrlId, Image* image, int onScreen) : Control(ctrlId)
{
    mSprite = new Sprite(nullptr, ScreenFlag(onScreen));
    if (IsValid()) {
        SetImage(image);
        SetLoc(0, 0, 0);
    }
}

int ImageRef::SetImage(Image* image)
{
    if (!IsValid() || !image || !image->GetBmp()) return TK_FALSE;
    Bitmap* picture = image->GetBmp();
    mSprite->SetBmp(picture, 0);
    mWidth = picture->Width;
    mHeight = picture->Height;
    mSprite->SetSize(mWidth, mHeight);
    mImage = image;
    return TK_TRUE;
}

TextSystem* TTFText::TextSys = nullptr;
int TTFText::TextSysRefCnt = 0;

TTFText::TTFText(int ctrlId, char* text, int width, int height, char* font, int size, int format, int colour)
    : Control(ctrlId)
{
    if (!TextSys) {
        TextSys = new TextSystem(Coord(640, 480), Coord(12, 10));
        TextSys->SetCurrentLanguage(1);
        TextSys->LoadTranslations("setup");
    }
    ++TextSysRefCnt;
    mWidth = width;
    mHeight = height;
    mStyle = new TextDesc((font && *font) ? font : "default", size < 1 ? DEFAULT_POINT_SIZE : size);
    mSprite = new Sprite(nullptr, SF_ONSCREEN);
    mRendered = EmptyPicture();
    if (IsValid()) {
        mMarkup = TK_TRUE;
        SetText(text, format, colour);
        SetLoc(0, 0, 0);
    }
}

TTFText::~TTFText()
{
    delete mSprite;
    mSprite = nullptr;
    DropPicture(mRendered);
    delete mStyle;
    if (--TextSysRefCnt < 1 && TextSys) {
        delete TextSys;
        TextSys = nullptr;
    }
}

int TTFText::IsValid()
{
    return Control::IsValid() && TextSys && mStyle && mRendered ? TK_TRUE : TK_FALSE;
}

int TTFText::SetFormat(int format, int colour)
{
    if (!mStyle) return TK_FALSE;
    if (format & 2)
        mStyle->SetAlignment(TextDesc::ALIGN_LEFT);
    else if (format & 8)
        mStyle->SetAlignment(TextDesc::ALIGN_RIGHT);
    else
        mStyle->SetAlignment(TextDesc::ALIGN_CENTRE);
    mStyle->SetJustify((format & 1) != 0);
    mStyle->SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
    mStyle->SetDefaultColour(Colour((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    return TK_TRUE;
}

char* TTFText::Translate(char* text)
{
    static char translated[TRANSLATION_ROOM];
    if (!text || !TextSys) return text;
    const char* own = TextSys->Translate(text);
    if (std::strcmp(own, TextSystem::kNotFound) != 0) {
        std::snprintf(translated, sizeof translated, "%s", own);
        return translated;
    }
    // The phrase table writes the English text back when it has none, so
    // only a text that fits the buffer may go to it.
    if (std::strlen(text) >= sizeof translated) return text;
    KGlob.Phrases.Trans(translated, text);
    translated[sizeof translated - 1] = 0;
    return translated;
}

int TTFText::SetText(char* text, int format, int colour)
{
    if (!IsValid()) return TK_FALSE;
    mText = text ? text : "";
    SetFormat(format, colour);
    TextSys->SetTextDescription(*mStyle);
    unsigned char* rgba = nullptr;
    unsigned char* alpha = nullptr;
    // A layout's line break arrives as a line feed and a backspace; the
    // backspace is no character to draw (the engine showed its
    // missing-glyph box at the head of the next line).
    std::string plain = Translate(text ? text : const_cast<char*>(""));
    plain.erase(std::remove(plain.begin(), plain.end(), '\b'), plain.end());
    // The control's own size stays for its next text; a text too large for
    // the box is drawn smaller (or, below the floor, cut).
    TextDesc fitted = *mStyle;
    const std::string shown = FitTextToBox(*TextSys, plain.c_str(), mMarkup != 0, fitted, mWidth, mHeight);
    TextSys->GetSpriteChannels(shown.c_str(), &rgba, &alpha, mWidth, mHeight, true, mMarkup != 0);
    if (!rgba || !alpha) return TK_FALSE;
    Bitmap* fresh = EmptyPicture();
    fresh->TTFtoCData(rgba, alpha, mWidth, mHeight);
    // Named as a text picture, so the report can tell its neighbours.
    if (ProgramReportOn()) fresh->AssignName((kTextPictureMark + shown).c_str());
    mSprite->SetBmp(fresh, 0);
    mSprite->SetSize(mWidth, mHeight);
    DropPicture(mRendered);
    mRendered = fresh;
    return TK_TRUE;
}

int TTFText::FittingLength(const char* text, int most)
{
    const int length = static_cast<int>(std::strlen(text));
    most = std::min(most, length);
    if (!TextSys || !mStyle || most <= 0) return most;
    TextDesc line = *mStyle;
    line.SetWordWrap(TextDesc::WRAP_NONE);
    TextSys->SetTextDescription(line);
    // The longest head of at most n bytes that stands on the line at the
    // size set on the engine.
    auto fitting = [&](int n) {
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (TextSys->GetTextSize(std::string(text, mid).c_str(), -1, false).X() <= mWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    };
    const int lo = fitting(most);
    if (lo >= length) return lo;
    // The last break that keeps the head on the line: after a blank, or,
    // in a word that fills the line alone (a path), after one of its '/'.
    if (text[lo] == ' ') return lo;
    for (int b = lo; b > 0; --b)
        if (text[b - 1] == ' ') return b;
    auto breaksAfter = [&](int i) { return text[i] == '/' && i > 0; };
    for (int b = lo; b > 0; --b)
        if (breaksAfter(b - 1)) return b;
    // One word longer than the line: it stands whole, drawn smaller, where
    // it fits the box at the engine's smallest readable size; only a word
    // longer still is cut, where that size ends.
    int word = 1;
    while (word < most && text[word] != ' ' && !breaksAfter(word - 1)) ++word;
    const std::string whole(text, word);
    TextDesc smaller = line;
    if (FitTextDesc(*TextSys, whole.c_str(), false, smaller, mWidth, mHeight) != TextFitVerdict::Cut) return word;
    return std::max(1, fitting(word));
}

int TTFText::SetLoc(int x, int y, int z)
{
    const int placed = Control::SetLoc(x, y, z);
    if (placed && !mText.empty()) ReportTextPlacement(mText.c_str(), x, y, mWidth, mHeight);
    return placed;
}

int TTFText::SetMarkup(int on)
{
    mMarkup = on;
    return TK_TRUE;
}

TextBox::TextBox(int ctrlId, Bitmap* background, char* text, char* font, int size, int format, int colour)
    : Control(ctrlId)
{
    if (!background) return;
    mWidth = background->Width;
    mHeight = background->Height;
    mSprite = new Sprite(background, SF_ONSCREEN);
    mSprite->SetSize(mWidth, mHeight);
    mCaption = new TTFText(0, text, mWidth, mHeight, font, size, format, colour);
    SetLoc(0, 0, 0);
}

TextBox::~TextBox()
{
    delete mCaption;
}

int TextBox::IsValid()
{
    return Control::IsValid() && mCaption ? TK_TRUE : TK_FALSE;
}

int TextBox::SetText(char* text, int format)
{
    if (!IsValid()) return TK_FALSE;
    return mCaption->SetText(text, format, TEXT_WHITE);
}

int TextBox::ShowState(int state)
{
    if (!IsValid()) return TK_FALSE;
    Control::ShowState(state);
    return mCaption->ShowState(state);
}

int TextBox::SetLoc(int x, int y, int z)
{
    if (!IsValid()) return TK_FALSE;
    Control::SetLoc(x, y, z);
    return mCaption->SetLoc(x, y, z + 1);
}
