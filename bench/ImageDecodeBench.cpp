// Decoding each picture format at the machine's full-screen size.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ImageFiles.h"

namespace {

constexpr int W = 640, H = 480;

// A busy test picture: gradients with a pattern, so run-length coding and
// JPEG both have real work to do.
BITMAP* TestPicture(int depth)
{
    // The initialiser runs once, so Allegro is installed before the first bitmap is made and not
    // again for later pictures.
    static bool started = [] {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        return true;
    }();
    (void)started;
    BITMAP* b = create_bitmap_ex(depth, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Red and green climb from 0 to 254 (639 * 255 / 640), and blue alternates between 200
            // and 40 in 16-pixel squares.
            int r = x * 255 / W, g = y * 255 / H, bl = ((x / 16 + y / 16) & 1) ? 200 : 40;
            putpixel(b, x, y, depth == 32 ? makeacol32(r, g, bl, (x + y) & 255) : makecol_depth(depth, r, g, bl));
        }
    return b;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; Run treats both
// as a failure.
std::vector<uint8_t> FileBytes(const char* path)
{
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

// Returns the test picture as file bytes in the format ext names, or nothing on failure. mkstemp
// reserves a unique name. PCX is written straight to its descriptor; the other formats are saved
// by name, so they go to a second file with the extension added.
std::vector<uint8_t> Encoded(const char* ext)
{
    char path[] = "/tmp/korba-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    std::vector<uint8_t> bytes;
    std::string name = std::string(path) + ext;
    if (std::string(ext) == ".pcx") {
        BITMAP* b = TestPicture(16);
        WritePCX(fd, b);
        destroy_bitmap(b);
        close(fd);
        bytes = FileBytes(path);
    } else {
        close(fd);
        BITMAP* b = TestPicture(ext == std::string(".tga") ? 32 : 16);
        if (std::string(ext) == ".img") SaveIMGFile(name.c_str(), b);
        if (std::string(ext) == ".tga") SaveTGAFile(name.c_str(), b);
        if (std::string(ext) == ".jpg") {
            // JPEG comes from a real encoder: ImageMagick, from our TGA.
            std::string tga = std::string(path) + ".tga";
            SaveTGAFile(tga.c_str(), b);
            std::string cmd = "convert '" + tga + "' -quality 85 '" + name + "' 2>/dev/null";
            // A cleared name marks a failed conversion: no file is read, bytes stays empty and Run
            // skips the benchmark.
            if (std::system(cmd.c_str()) != 0) name.clear();
            unlink(tga.c_str());
        }
        destroy_bitmap(b);
        if (!name.empty()) bytes = FileBytes(name.c_str());
        unlink(name.c_str());
    }
    unlink(path);
    return bytes;
}

template <BITMAP* (*Decode)(const uint8_t*, size_t)> void Run(benchmark::State& state, const char* ext)
{
    const std::vector<uint8_t> bytes = Encoded(ext);
    if (bytes.empty()) {
        state.SkipWithError("could not make the test file");
        return;
    }
    for (auto _ : state) {
        BITMAP* b = Decode(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(b);
        // Freeing is part of the timed loop; without it each pass would leak a full picture.
        if (b) destroy_bitmap(b);
    }
    // Counts encoded bytes, not pixels: at equal decode times, the format with the smaller file
    // shows the lower rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

BITMAP* DecodeJpeg(const uint8_t* d, size_t n)
{
    return load_memory_jpeg(d, n);
}

void BM_DecodeIMG(benchmark::State& s)
{
    Run<DecodeIMG>(s, ".img");
}
void BM_DecodePCX(benchmark::State& s)
{
    Run<DecodePCX>(s, ".pcx");
}
void BM_DecodeTGA(benchmark::State& s)
{
    Run<DecodeTGA>(s, ".tga");
}
void BM_DecodeJPEG(benchmark::State& s)
{
    // This depth is global to Allegro and stays set after the benchmark returns.
    set_color_depth(16);
    Run<DecodeJpeg>(s, ".jpg");
}

} // namespace

BENCHMARK(BM_DecodeIMG);
BENCHMARK(BM_DecodePCX);
BENCHMARK(BM_DecodeTGA);
BENCHMARK(BM_DecodeJPEG);
BENCHMARK_MAIN();
