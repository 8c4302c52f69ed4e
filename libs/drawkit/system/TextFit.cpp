#include "TextFit.h"

#include "TextSystem.h"

void FitTextDesc(TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, int minPoints)
{
    desc.SetWordWrap(TextDesc::WRAP_NONE);
    for (;;) {
        ts.SetTextDescription(desc);
        const Coord size = ts.GetTextSize(text, -1, markup);
        if ((size.X() <= w && size.Y() <= h) || desc.PointSize() <= minPoints) return;
        desc.SetPointSize(desc.PointSize() - 1);
    }
}
