// Shared pieces of the player's tests: Allegro without a screen, a scratch
// folder, and frames and palettes that differ from one another.
#pragma once
#include <allegro.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline void InstallAllegroOnce()
{
    static bool done = false;
    if (!done) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        done = true;
    }
}

inline std::string ScratchFolder()
{
    char dir[] = "/tmp/flic-test-XXXXXX";
    return mkdtemp(dir) ? std::string(dir) : std::string("/tmp");
}

// Pixels with long runs, short runs and noise, so both packings get used.
inline std::vector<uint8_t> TestPicture(int w, int h, unsigned seed)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            seed = seed * 1103515245u + 12345u;
            uint8_t v;
            if (y % 3 == 0)
                v = uint8_t(y * 7 + (x / 9)); // runs
            else if (y % 3 == 1)
                v = uint8_t(seed >> 16); // noise
            else
                v = uint8_t((x & 2) ? 200 : seed >> 24); // pairs and singles
            px[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    return px;
}

inline void TestPalette(RGB* pal, int shift)
{
    for (int i = 0; i < PAL_SIZE; i++) {
        pal[i].r = uint8_t((i + shift) & 63);
        pal[i].g = uint8_t((i * 3 + shift) & 63);
        pal[i].b = uint8_t((255 - i + shift * 5) & 63);
        pal[i].filler = 0;
    }
}
