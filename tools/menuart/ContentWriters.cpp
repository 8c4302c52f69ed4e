#include "ContentWriters.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "AllegroHolders.h"
#include "FlcWriter.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f) fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool Fail(std::string* why, const std::string& text)
{
    if (why) *why = text;
    return false;
}

// Writes through a byte buffer so that a failed write removes the file.
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why)
{
    File f(fopen(path.c_str(), "wb"));
    if (!f) return Fail(why, "cannot create " + path);
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    ok = (fclose(f.release()) == 0) && ok;
    if (!ok) {
        std::remove(path.c_str());
        return Fail(why, "cannot write " + path);
    }
    return true;
}

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The 8-bit channels a stored pixel decodes back to (what the machine sees).
Rgb StoredRgb(uint32_t rgba, bool trans)
{
    uint16_t c = StoredColour(rgba, trans);
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return Rgb{uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2)};
}

// FLC frames are 8-bit with one palette for the whole animation: the 255
// most used colours of all frames (on a 5-5-5 grid), every other colour
// mapped to its nearest. The content is smooth gradients of one or two
// hues, which this keeps free of visible bands; entry 0 stays black.
class AnimationPalette {
public:
    explicit AnimationPalette(const std::vector<Canvas>& frames)
    {
        std::vector<uint32_t> counts(1 << 15, 0);
        for (const Canvas& cv : frames)
            for (uint32_t p : cv.Pixels()) ++counts[Key(Canvas::ColourOf(p))];
        std::vector<int> keys;
        for (int k = 0; k < (1 << 15); ++k)
            if (counts[size_t(k)]) keys.push_back(k);
        std::sort(keys.begin(), keys.end(), [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
        if (keys.size() > 255) keys.resize(255);
        Used.push_back(0);
        Used.insert(Used.end(), keys.begin(), keys.end());
        Map.assign(1 << 15, -1);
    }

    void Fill(RGB* pal) const
    {
        for (int i = 0; i < 256; ++i) {
            int k = i < int(Used.size()) ? Used[size_t(i)] : 0;
            pal[i].r = uint8_t(((k >> 10) & 31) * 63 / 31);
            pal[i].g = uint8_t(((k >> 5) & 31) * 63 / 31);
            pal[i].b = uint8_t((k & 31) * 63 / 31);
            pal[i].filler = 0;
        }
    }

    uint8_t Index(Rgb c)
    {
        int key = Key(c);
        int& slot = Map[size_t(key)];
        if (slot < 0) {
            int best = 0, bestD = 1 << 30;
            for (size_t i = 1; i < Used.size(); ++i) {
                int d = Dist(key, Used[i]);
                if (d < bestD) bestD = d, best = int(i);
            }
            slot = best;
        }
        return uint8_t(slot);
    }

private:
    static int Key(Rgb c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); }
    static int Dist(int a, int b)
    {
        int dr = ((a >> 10) & 31) - ((b >> 10) & 31), dg = ((a >> 5) & 31) - ((b >> 5) & 31), db = (a & 31) - (b & 31);
        return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    }

    std::vector<int> Used;
    std::vector<int> Map;
};

} // namespace

uint16_t StoredColour(uint32_t rgba, bool trans)
{
    if (Canvas::Alpha(rgba) < 128 && trans) return 0;
    Rgb c = Canvas::ColourOf(rgba);
    uint16_t v = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
    // Black drawn on purpose must not read as a hole: the darkest green
    // step is indistinguishable on the screen.
    return v == 0 ? uint16_t(1 << 5) : v;
}

bool WritePcxPicture(const std::string& path, const Canvas& cv, bool trans, std::string* why)
{
    BitmapHolder bmp(create_bitmap_ex(32, cv.W(), cv.H()));
    if (!bmp) return Fail(why, "out of memory for " + path);
    for (int y = 0; y < cv.H(); ++y)
        for (int x = 0; x < cv.W(); ++x) {
            // The stored colour expanded back to 8 bits, so that the loader's
            // 5-6-5 conversion gives exactly it (and 0 only where clear).
            Rgb c = StoredRgb(cv.At(x, y), trans);
            putpixel(bmp.get(), x, y, makecol32(c.r, c.g, c.b));
        }
    PALETTE pal;
    get_palette(pal);
    if (save_pcx(path.c_str(), bmp.get(), pal) != 0) {
        std::remove(path.c_str());
        return Fail(why, "cannot write " + path);
    }
    return true;
}

bool WriteImgPicture(const std::string& path, const Canvas& cv, bool trans, std::string* why)
{
    std::vector<uint8_t> out;
    out.reserve(8 + size_t(cv.W()) * cv.H() * 2);
    PutLE(out, uint32_t(cv.W()), 4);
    PutLE(out, uint32_t(cv.H()), 4);
    for (uint32_t p : cv.Pixels()) PutLE(out, StoredColour(p, trans), 2);
    return WriteAll(path, out, why);
}

bool WriteTgaPicture(const std::string& path, const Canvas& cv, std::string* why)
{
    std::vector<uint8_t> out;
    // Uncompressed true-colour, 32 bits with 8 of alpha, rows bottom-up
    // (the orientation every reader takes without looking at the flags).
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(cv.W()), uint8_t(cv.W() >> 8),
        uint8_t(cv.H()), uint8_t(cv.H() >> 8), 32, 8};
    out.assign(header, header + 18);
    for (int y = cv.H() - 1; y >= 0; --y)
        for (int x = 0; x < cv.W(); ++x) {
            uint32_t p = cv.At(x, y);
            Rgb c = Canvas::ColourOf(p);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            out.push_back(Canvas::Alpha(p));
        }
    return WriteAll(path, out, why);
}

bool WriteFlcAnimation(const std::string& path, const std::vector<Canvas>& frames, int frameMs, std::string* why)
{
    if (frames.empty()) return Fail(why, "no frames for " + path);
    int w = frames[0].W(), h = frames[0].H();
    AnimationPalette colours(frames);
    PALETTE pal;
    colours.Fill(pal);
    FlcWriter writer;
    if (!writer.Open(path, w, h, uint32_t(frameMs))) return Fail(why, writer.Error());
    std::vector<uint8_t> pixels(size_t(w) * h);
    for (const Canvas& cv : frames) {
        if (cv.W() != w || cv.H() != h) {
            writer.Close();
            std::remove(path.c_str());
            return Fail(why, "frames of different sizes for " + path);
        }
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours.Index(Canvas::ColourOf(cv.Pixels()[i]));
        if (!writer.AddFrame(pixels.data(), w, pal)) break;
    }
    if (!writer.Close()) return Fail(why, writer.Error());
    return true;
}

std::vector<int> ParseSteps(const std::string& text)
{
    std::vector<int> steps;
    std::istringstream in(text);
    for (int s; in >> s;) steps.push_back(s);
    return steps;
}

bool WriteWavTone(const std::string& path, const ToneShape& tone, std::string* why)
{
    if (tone.LengthMs <= 0 || tone.StartHz <= 0 || tone.EndHz <= 0) return Fail(why, "bad tone for " + path);
    const int samples = int(int64_t(kWaveRate) * tone.LengthMs / 1000);
    const int notes = tone.Steps.empty() ? 1 : int(tone.Steps.size());
    const int noteLen = std::max(1, samples / notes);
    std::vector<int16_t> pcm(size_t(samples), 0);
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        int note = std::min(notes - 1, i / noteLen);
        int inNote = i - note * noteLen;
        double t = double(i) / samples;
        double hz = tone.Steps.empty() ? tone.StartHz * std::pow(double(tone.EndHz) / tone.StartHz, t)
                                       : tone.StartHz * std::pow(2.0, tone.Steps[size_t(note)] / 12.0);
        phase += 2 * M_PI * hz / kWaveRate;
        // A soft attack and an exponential fall per note: clicks and chimes
        // rather than beeps. Low tones get an odd harmonic to sound buzzy.
        double attack = std::min(1.0, inNote / (kWaveRate * 0.004));
        double decay = std::exp(-3.0 * inNote / double(noteLen));
        double v = std::sin(phase) + 0.3 * std::sin(2 * phase) + (hz < 400 ? 0.25 * std::sin(3 * phase) : 0.0);
        pcm[size_t(i)] = int16_t(std::lround(9000 * attack * decay * v));
    }
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, 1, 2); // mono
    PutLE(out, kWaveRate, 4);
    PutLE(out, kWaveRate * 2, 4); // bytes per second
    PutLE(out, 2, 2);             // block
    PutLE(out, 16, 2);            // bits
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataBytes, 4);
    for (int16_t s : pcm) PutLE(out, uint16_t(s), 2);
    return WriteAll(path, out, why);
}
