/*
 * Builds and copies colours and text descriptions, reporting colour components out of range
 * without correcting them. Constructing or copy-constructing a Colour runs the check, while
 * assigning one is silent. So building or copy-constructing a TextDesc checks both its colours
 * again, but its colour setters only assign.
 */
#include "TextDesc.h"

#include <cstdio>
#include <cstring>

namespace {

// These texts are what the machine's logs have always shown for a colour out
// of range; scripts that scan the logs look for them.
const char* const kHeader = "../../libs/libglyphkit/includes/tssupport";
// Both numbers are part of the printed message and do not follow the lines of this file.
const int kLineOfConstructor = 110;
const int kLineOfCopy = 116;

// Both bounds are exclusive: 255 and -255 pass, 256 prints the upper text and -256 the lower one.
void CheckComponent(int value, const char* upper, const char* lower, int line)
{
    if (!(value < 256)) fprintf(stderr, "%s: %s failed at line %d in %s\n", "POSTCONDITION", upper, line, kHeader);
    if (!(value > -256)) fprintf(stderr, "%s: %s failed at line %d in %s\n", "POSTCONDITION", lower, line, kHeader);
}

void CheckColour(const Colour& c, int line)
{
    CheckComponent(c.mRed, "mRed < 256", "mRed > -256", line);
    CheckComponent(c.mGreen, "mGreen < 256", "mGreen > -256", line);
    CheckComponent(c.mBlue, "mBlue < 256", "mBlue > -256", line);
}

} // namespace

const Colour Colour::white(255, 255, 255, Colour::Unchecked{});
const Colour Colour::black(0, 0, 0, Colour::Unchecked{});
const Coord Coord::zero(0, 0);

Colour::Colour(int r, int g, int b) : mRed((short)r), mGreen((short)g), mBlue((short)b)
{
    CheckColour(*this, kLineOfConstructor);
}

Colour::Colour(const Colour& other) : mRed(other.mRed), mGreen(other.mGreen), mBlue(other.mBlue)
{
    CheckColour(*this, kLineOfCopy);
}

Colour& Colour::operator=(const Colour& other)
{
    mRed = other.mRed;
    mGreen = other.mGreen;
    mBlue = other.mBlue;
    return *this;
}

TextDesc::TextDesc(const char* fontName, int pointSize)
    : mPointSize(pointSize), mDefaultColour(Colour::white), mSecondColour(Colour::black), mOffset(Coord::zero),
      mAlignment(ALIGN_LEFT), mVerticalAlignment(VALIGN_TOP), mWordWrap(WRAP_WORD), mFurther1(0), mJustify(false),
      mFurther2(0), mSpacing(5)
{
    mFontName[0] = '\0';
    SetFontName(fontName);
}

TextDesc::TextDesc(const TextDesc& other)
    : mPointSize(other.mPointSize), mDefaultColour(other.mDefaultColour), mSecondColour(other.mSecondColour),
      mOffset(other.mOffset), mAlignment(other.mAlignment), mVerticalAlignment(other.mVerticalAlignment),
      mWordWrap(other.mWordWrap), mFurther1(other.mFurther1), mJustify(other.mJustify), mFurther2(other.mFurther2),
      mSpacing(other.mSpacing)
{
    mFontName[0] = '\0';
    SetFontName(other.FontName());
}

// Null becomes an empty name. At most 31 bytes are kept, which leaves index 31 for the terminator.
void TextDesc::SetFontName(const char* name)
{
    if (!name) name = "";
    // The name may be our own field (a copy of itself): move, then terminate.
    size_t n = strnlen(name, kFontNameSize - 1);
    // With "default" stored and name pointing at its third letter, n is 5 and "fault" moves to the
    // front. Terminating first would overwrite the 'l' at index 5 before it was moved.
    memmove(mFontName, name, n);
    mFontName[n] = '\0';
}
