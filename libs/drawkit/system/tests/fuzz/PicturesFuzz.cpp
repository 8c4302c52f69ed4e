// Any bytes as a picture file read through Allegro's load_bitmap (the exit
// dialog's picture, by its extension) and drawn onto the 16-bit screen copy
// at any place: whatever the file, the drawing stays on the bitmap.
// Input: one byte choosing the extension (bmp, pcx, tga, lbm), two signed
// 16-bit places x and y (little-endian), then the file.
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "OfflineRoot.h"
#include "SystemScreens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<testsupport::OfflineRoot> root(new testsupport::OfflineRoot("korba-pictures-fuzz"));
    static BITMAP* onto = create_bitmap_ex(16, 640, 480);
    if (!onto) std::abort();
    if (size < 5) return 0;
    static const char* const kExtensions[] = {".bmp", ".pcx", ".tga", ".lbm"};
    const std::string path = root->Path() + "/picture" + kExtensions[data[0] & 3];
    const int x = static_cast<int16_t>(data[1] | data[2] << 8);
    const int y = static_cast<int16_t>(data[3] | data[4] << 8);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 5, 1, size - 5, f);
    std::fclose(f);
    DrawPicture32(onto, path.c_str(), x, y);
    return 0;
}
