// Compressed images reach the system from files. Whatever the bytes, the
// validator must either reject them or every walker must stay inside its
// buffers. The first 8 bytes choose the drawing parameters; the rest is the
// stream, kept in a buffer of exactly its own size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "CData.h"
#include "Compositor.h"

namespace {

std::vector<uint8_t>& Pool()
{
    // Static, because the compositor is given this address once and goes on using it for later
    // inputs.
    static std::vector<uint8_t> pool(200000);
    return pool;
}

std::vector<uint16_t>& Frame()
{
    static std::vector<uint16_t> frame(size_t(COMP_SCREEN_W) * COMP_SCREEN_H);
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    // Signed bytes give -512 to 508, so images can hang over or miss any edge of the buffer.
    const int x = int8_t(data[0]) * 4;
    const int y = int8_t(data[1]) * 4;
    // Scales run from 4096, a sixteenth, to 69376, slightly above full size.
    const int xs = 4096 + data[2] * 256;
    const int ys = 4096 + data[3] * 256;
    const int mode = data[4] & 7;
    const int fade = data[5];
    const int w = 1 + (data[6] & 63);
    const int h = 1 + (data[7] & 63);
    std::vector<uint8_t> stream(data + 8, data + size);
    // A limit of 0 means none, so the image may be larger than the w x h buffers and the decoders
    // have to cut it.
    if (stream.empty() || !CDataValidate(stream.data(), stream.size(), 0, 0)) return 0;
    // An accepted stream must end within its bytes; the trap turns a disagreement into a crash the
    // fuzzer records.
    if (CDataLength(stream.data()) > stream.size()) __builtin_trap();

    std::vector<uint16_t> pixels(size_t(w) * h);
    DrawCompBitmap(pixels.data(), stream.data(), 0, 0, w, h);
    std::vector<uint32_t> rgba(size_t(w) * h);
    DrawCompBitmap32(rgba.data(), stream.data(), 0, 0, w, h);
    std::vector<uint16_t> vb(size_t(w) * h);
    SpriteClip(0, 639, 0, 479);
    DrawCompBitmapToVB(vb.data(), stream.data(), x, y, w, h, xs, ys, mode, w, fade);
    SpriteClip(0, 639, 0, 479);

    // Recolouring works in place, so it gets a copy. That copy is drawn again below, which also
    // walks the recoloured stream.
    std::vector<uint8_t> copy = stream;
    SimpleColorizeCData(copy.data(), 0x0800, -0x0020, 3);
    ColorizeCData(copy.data(), 200, 10, 0, 30, 300, 0, 0, 5, 256);

    // The pool is handed over once, but DGAInitGraph runs for each input so that sprites from the
    // previous one do not carry over.
    static bool ready = false;
    if (!ready) {
        DGMem = Pool().data();
        DGSize = uint32_t(Pool().size());
        ready = true;
    }
    DGAInitGraph();
    ClearSpriteScreen();
    CompositorSetFrame(Frame().data(), COMP_SCREEN_W);
    CompositorSetBackground(nullptr, 0);
    SpanHandle a = DrawCompBitmapToVBZ(
        1, stream.data(), x * 4, y * 4, COMP_SCREEN_W, COMP_SCREEN_H, xs, ys, 0, w, fade, 1000, 2);
    SpanHandle b = DrawCompBitmapToVBZ(
        2, copy.data(), x * 4 + 3, y * 4 + 1, COMP_SCREEN_W, COMP_SCREEN_H, 65536, 65536, 0, w, 255 - fade, 999, 2);
    DrawSpriteScreen();
    uintptr_t ids[101];
    ExactClick(x * 4 + 2, y * 4 + 2, ids, 100);
    // Removing one image at a time, with a redraw after each, exercises the state where only the
    // second is left.
    RemoveCompBitmapFromVBZ(a);
    DrawSpriteScreen();
    RemoveCompBitmapFromVBZ(b);
    DrawSpriteScreen();
    return 0;
}
