// flcmake: joins 8-bit PCX/BMP pictures into one FLC animation, each picture
// one frame with its own palette. Content scripts use it for animations
// and glyph strips.
//
//   flcmake [-t ms] [-l list] out.flc [frame ...]
//
// -t sets the time per frame (default 70 ms); -l reads further frame names
// from a file, one a line (blank lines ignored), after those on the command
// line. Every frame must be 8-bit and as large as the first.
#include "FlcWriter.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    fprintf(stderr, "usage: flcmake [-t ms] [-l list] out.flc [frame.pcx|frame.bmp ...]\n");
    return 2;
}

bool ReadList(const char* path, std::vector<std::string>* names)
{
    FILE* f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "flcmake: cannot read the list %s\n", path);
        return false;
    }
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        size_t n = strcspn(line, "\r\n");
        line[n] = 0;
        if (n > 0) names->push_back(line);
    }
    fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    long ms = 70;
    std::vector<std::string> frames;
    const char* list = nullptr;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; i++) {
        if (!strcmp(argv[i], "-t") && i + 1 < argc) {
            char* end;
            ms = strtol(argv[++i], &end, 10);
            if (*end || end == argv[i] || ms < 0 || ms > 0x7FFFFFFF) {
                fprintf(stderr, "flcmake: frame time must be a number of ms, not %s\n", argv[i]);
                return 2;
            }
        } else if (!strcmp(argv[i], "-l") && i + 1 < argc) {
            list = argv[++i];
        } else {
            return Usage();
        }
    }
    if (i >= argc) return Usage();
    const std::string out = argv[i++];
    for (; i < argc; i++) frames.push_back(argv[i]);
    if (list && !ReadList(list, &frames)) return 1;
    if (frames.empty()) {
        fprintf(stderr, "flcmake: no frames given\n");
        return 2;
    }

    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "flcmake: cannot start Allegro\n");
        return 1;
    }
    // Keep the pictures' own depth and palette indices.
    set_color_conversion(COLORCONV_NONE);
    FlcWriter writer;
    bool opened = false;
    int w = 0, h = 0;
    for (size_t k = 0; k < frames.size(); k++) {
        PALETTE pal;
        BITMAP* b = load_bitmap(frames[k].c_str(), pal);
        std::string why;
        if (!b)
            why = "cannot be loaded";
        else if (bitmap_color_depth(b) != 8)
            why = "is not an 8-bit picture";
        else if (k > 0 && (b->w != w || b->h != h))
            why = "is " + std::to_string(b->w) + "x" + std::to_string(b->h) + ", not " + std::to_string(w) + "x"
                + std::to_string(h) + " like the first frame";
        if (why.empty() && k == 0) {
            w = b->w;
            h = b->h;
            opened = writer.Open(out, w, h, uint32_t(ms));
            if (!opened) why = writer.Error();
        }
        if (why.empty() && !writer.AddFrame(b, pal)) why = writer.Error();
        if (b) destroy_bitmap(b);
        if (!why.empty()) {
            fprintf(stderr, "flcmake: %s %s\n", frames[k].c_str(), why.c_str());
            // Only a file this run started is removed; an older one stays.
            if (opened) {
                writer.Close();
                remove(out.c_str());
            }
            return 1;
        }
    }
    if (!writer.Close()) {
        fprintf(stderr, "flcmake: %s\n", writer.Error().c_str());
        return 1;
    }
    return 0;
}
