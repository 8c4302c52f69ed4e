// Feeds arbitrary bytes to the player as a file, and to the frame decoder
// as one frame body, under the sanitizers.
#include "FlicDecoder.h"
#include "flic.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        char name[] = "/tmp/flic-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return 0;
        close(fd);
        path = name;
        atexit([] { unlink(path.c_str()); });
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    char anim[255] = {};
    snprintf(anim, sizeof anim, "%s", path.c_str());
    if (open_fli(anim) == 0) {
        // Twice through, so the loop back to the first frame runs as well.
        int frames = get_fli_frame_count(anim);
        int steps = frames * 2 + 1 < 600 ? frames * 2 + 1 : 600;
        for (int i = 0; i < steps; i++)
            if (next_fli_frame(anim, 1) != 0) break;
        get_fli_bitmap(anim);
        get_fli_palette(anim);
        close_fli(anim);
    }

    BITMAP* b = create_bitmap_ex(8, 13, 7);
    PALETTE pal;
    if (b && size > 0) FlicDecoder::ApplyFrame(data + 1, size - 1, data[0], b, pal, nullptr);
    if (b) destroy_bitmap(b);
    return 0;
}
