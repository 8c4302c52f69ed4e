// The side files that tell where a picture's art painted text into it, read
// as the picture loads, only while the text check is asked for.
#include "PaintedTexts.h"
#include "SpriteFile.h"
#include "WorldInternal.h"

void worldinternal::ReadPaintedTexts(const Bitmap* picture, const char* name)
{
    if (!picture || !name || !*name) return;
    ReadPaintedTextsBeside(picture, SpriteBasePath(name), name);
}
