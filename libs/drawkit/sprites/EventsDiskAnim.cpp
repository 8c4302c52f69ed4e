// Streaming animation: reads one frame of a compressed sprite file per world
// frame into a single reused bitmap, so long animations never sit in memory
// whole. At the end of the file the sprite takes the bitmap and is deleted.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "CData.h"
#include "Compositor.h"
#include "EventClock.h"
#include "Events.h"
#include "Sprite.h"
#include "SpriteMath.h"
#include "kglob.h"

using spritemath::TimeAdd;

namespace {

constexpr size_t kPathRoom = 256;
// A frame larger than a full screen of 16-bit pixels in the worst span
// encoding is damage, not a picture.
constexpr uint32_t kMaxFrameBytes = 16u * 1024u * 1024u;
constexpr int32_t kMaxSide = 4096;

bool ReadWord(FILE* f, uint32_t& out)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    out = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// FileLoc + name (or the name when absolute) with ".spr"; empty when it
// does not fit the path buffer the file format's tools share.
std::string DiskAnimPath(const char* name)
{
    if (!name) return "";
    std::string path
        = name[0] == '/' ? std::string(name) : std::string(FileLoc, strnlen(FileLoc, FILE_LOC_SIZE - 1)) + name;
    if (path.find(".spr") == std::string::npos) path += ".spr";
    if (path.size() >= kPathRoom) {
        std::fprintf(stderr, "seRunDiskAnim: path too long: %s\n", name);
        return "";
    }
    return path;
}

} // namespace

seRunDiskAnim::seRunDiskAnim(const char* name, uint32_t delay, float speed, uint32_t afterDelay)
    : FrameTime(0.0f), NextTime(0.0f), File(nullptr), Frame(nullptr), AfterDelay(afterDelay)
{
    const std::string path = DiskAnimPath(name);
    if (!path.empty()) {
        File = std::fopen(path.c_str(), "rb");
        if (!File && KGlob.World) {
            // Only a source picture exists: converting it writes the file.
            std::string copy(name);
            Bitmap* chain = KGlob.World->LoadBmp(&copy[0], 1, 1.0f);
            if (chain) KGlob.World->DeleteBmp(chain, 0);
            File = std::fopen(path.c_str(), "rb");
        }
    }
    uint32_t version;
    if (File && !ReadWord(File, version)) {
        std::fclose(File);
        File = nullptr;
    }
    Frame = new Bitmap(0, 0, 0, &KGlob.Video, 16);
    Start = TimeAdd(eventclock::Now(), delay);
    End = 0xEFFFFFFFu;
    // A zero or negative speed would never show the next frame.
    const float validSpeed = speed > 0.0f ? speed : 0.01f;
    FrameTime = 10.0f / validSpeed;
    NextTime = static_cast<float>(Start);
}

seRunDiskAnim::~seRunDiskAnim()
{
    if (File) std::fclose(File);
    if (!Frame) return;
    if (Owner && Owner->Bmp == Frame) {
        // Dropped while the sprite still shows the frame: the sprite keeps it.
        Owner->Flags |= SF_OWNBMP;
        return;
    }
    delete Frame;
}

void seRunDiskAnim::HandOver(Sprite* s)
{
    if (s->Bmp == Frame) {
        s->Flags |= SF_OWNBMP;
        Frame = nullptr;
    }
}

int seRunDiskAnim::DoIt(Sprite* s, int)
{
    if (!s || !File) return 1;
    Owner = s;
    const uint32_t now = eventclock::Now();
    if (NextTime > static_cast<float>(now)) return 1;
    NextTime += FrameTime;

    uint32_t size = 0, w = 0, h = 0;
    bool ok = ReadWord(File, size) && size != 0;
    if (ok) {
        ok = ReadWord(File, w) && ReadWord(File, h) && size <= kMaxFrameBytes && w >= 1 && h >= 1
            && static_cast<int32_t>(w) <= kMaxSide && static_cast<int32_t>(h) <= kMaxSide;
        if (!ok) std::fprintf(stderr, "seRunDiskAnim: damaged frame (size %u, %u x %u)\n", size, w, h);
    }
    unsigned char* data = nullptr;
    if (ok) {
        data = static_cast<unsigned char*>(std::malloc(size + 4u));
        ok = data && std::fread(data, 1, size, File) == size;
        if (ok) {
            std::memset(data + size, 0, 4);
            // The compositor trusts span data completely; a file's must prove
            // itself first.
            const char* why = nullptr;
            ok = CDataValidate(data, size, static_cast<int>(w), static_cast<int>(h), &why);
            if (!ok) std::fprintf(stderr, "seRunDiskAnim: damaged frame: %s\n", why ? why : "bad span data");
        }
    }
    if (!ok) {
        std::free(data);
        Start = End = now;
        HandOver(s);
        s->DeleteAfterLast(AfterDelay);
        std::fclose(File);
        File = nullptr;
        return 1;
    }
    // The compositor reads the frame's spans in place: let go of them before
    // they are freed.
    if (s->Bmp == Frame && s->CompEntry) {
        RemoveCompBitmapFromVBZ(s->CompEntry);
        s->CompEntry = 0;
    }
    std::free(Frame->CData);
    Frame->CData = data;
    Frame->CDataSize = size;
    Frame->Width = static_cast<int32_t>(w);
    Frame->Height = static_cast<int32_t>(h);
    s->SetBmp(Frame, 0);
    s->Flags |= SF_DIRTY;
    return 1;
}
