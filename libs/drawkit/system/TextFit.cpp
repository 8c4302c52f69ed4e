#include "TextFit.h"

#include "TextSystem.h"

void FitTextDesc(TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, int minPoints)
{
    // A wrapping text is measured as the render wraps it, in lines of the
    // box's width; it is its height that must then fit.
    const int wrapWidth = desc.WordWrap() == TextDesc::WRAP_NONE ? -1 : w;
    for (;;) {
        ts.SetTextDescription(desc);
        const Coord size = ts.GetTextSize(text, wrapWidth, markup);
        if ((size.X() <= w && size.Y() <= h) || desc.PointSize() <= minPoints) return;
        desc.SetPointSize(desc.PointSize() - 1);
    }
}
