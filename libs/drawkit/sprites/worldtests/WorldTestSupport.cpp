/*
 * Replaces the world's timer, sleep, button state and touch sample with functions that work on the
 * globals vclock and touch, and builds a fresh world around them for each test. SetUp resets both
 * globals and installs the hooks before the world is made, and TearDown takes things apart with
 * users going before what they use. A folder shared by the whole test process serves as machine
 * root, and small file helpers work beside it.
 */
#include "WorldTestSupport.h"
#include <memory>
#include "OfflineRoot.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Compositor.h"
#include "Graphics.h"
#include "MachineRoot.h"
#include "TestFiles.h"
#include "VideoClass.h"
#include "kglob.h"

namespace world_test {

Clock vclock;
Touch touch;

namespace {

std::unique_ptr<testsupport::OfflineRoot> offline;
std::string g_root;

uint32_t VirtualTimer()
{
    ++vclock.reads;
    vclock.now += vclock.costPerRead;
    // A wait that never sleeps would spin forever; fail and move time on.
    if (vclock.reads == 1000000) ADD_FAILURE() << "the frame wait spins without sleeping";
    // The failure above is reported once, at exactly one million reads. From then on every read
    // adds a second, so the spinning wait reaches its due time and ends.
    if (vclock.reads >= 1000000) vclock.now += 1000;
    return vclock.now;
}

void VirtualSleep(uint32_t ms)
{
    ++vclock.sleeps;
    // The press falls into this sleep if it lies after the time slept so far and no later than its
    // end. With a press after 10 ms, a first sleep of 33 is cut to 10 and the button goes down.
    // The count runs over all sleeps since slept was last reset.
    if (vclock.pressAfterMs >= 0 && vclock.slept < static_cast<uint32_t>(vclock.pressAfterMs)
        && vclock.slept + ms >= static_cast<uint32_t>(vclock.pressAfterMs)) {
        ms = static_cast<uint32_t>(vclock.pressAfterMs) - vclock.slept;
        vclock.buttons = 1;
    }
    vclock.slept += ms;
    vclock.now += ms;
}

int VirtualButtons()
{
    return vclock.buttons;
}

void ScriptedTouch()
{
    sprite_test::SampleTouch(touch);
}

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        offline.reset(new testsupport::OfflineRoot("korba-world"));
        g_root = offline->Path();
    }
    void TearDown() override { offline.reset(); }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and deletes it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

} // namespace

const std::string& MachineRootDir()
{
    return g_root;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) MakeFolders(path.substr(0, slash));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so the file is closed even after a short write. Its own
    // result counts too, since buffered data may fail only then.
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    return testsupport::ReadBytes(path);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void WorldTest::SetUp()
{
    vclock = Clock();
    touch = Touch();
    WorldSetTimer(VirtualTimer);
    WorldSetDelay(VirtualSleep);
    WorldSetPointerButtons(VirtualButtons);
    WorldSetTouchSample(ScriptedTouch);
    RealTimeOffset = 0;
    LastFrameSpeed = 999999999u;
    FudgeTime = 0;
    KGlob.NextFrameDue = 0;
    KGlob.Mouse.LastButtons = 0;
    InternalButton = InternalOldButton = 1;

    screen = create_bitmap_ex(16, 640, 480);
    clear_to_color(screen, 0);
    VideoClass::SetScreenOverride(screen);
    staticVB = KGlob.Video.CreateVB(640, 480);
    KGlob.Video.CloseVB();
    KGraphics::ScreenVB = staticVB;

    world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    world->DefaultFlags = 0;
    // Timer reads made while the world was being set up do not count towards a test's limit.
    vclock.reads = 0;
}

void WorldTest::TearDown()
{
    if (world->ScreenList) {
        // Takes the first entry anew each time, because deleting a sprite also removes its node
        // from the list.
        while (world->ScreenList->First() != world->ScreenList->EndMarker())
            delete static_cast<Sprite*>(static_cast<Group*>(world->ScreenList->First()->Data));
    }
    if (world->ObjList) {
        while (world->ObjList->First() != world->ObjList->EndMarker())
            delete static_cast<SObj*>(static_cast<Group*>(world->ObjList->First()->Data));
    }
    world->Kill();
    delete world;
    KGlob.World = nullptr;
    // Bitmaps from Solid go only after the sprites and the world that may still point to them.
    for (Bitmap* b : owned) delete b;
    owned.clear();
    KGlob.Video.DestroyVB(staticVB);
    // The override is dropped before the bitmap is freed, so the video class is not left with a
    // dead pointer.
    VideoClass::SetScreenOverride(nullptr);
    destroy_bitmap(screen);
}

Bitmap* WorldTest::Solid(int w, int h, uint16_t colour, bool transparent)
{
    Bitmap* b = new Bitmap(w, h, transparent ? 1 : 0, &KGlob.Video, 16);
    clear_to_color(b->AllegBmp, colour);
    owned.push_back(b);
    return b;
}

Bitmap* WorldTest::CompressedChain(int n)
{
    Bitmap* first = nullptr;
    Bitmap* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        Bitmap* b = new Bitmap(i + 1, 2, 0, &KGlob.Video, 16);
        // Size and colour both tell frames apart: frame 2 is 3 x 2 pixels of 0x3333. The colour
        // fits 16 bits up to frame 14.
        clear_to_color(b->AllegBmp, 0x1111 * (i + 1));
        b->Compress(true);
        if (!first) first = b;
        if (prev) prev->NextFrame = b;
        b->PrevFrame = prev;
        prev = b;
    }
    return first;
}

uint16_t WorldTest::ScreenPixel(int x, int y) const
{
    return reinterpret_cast<const uint16_t*>(screen->line[y])[x];
}

} // namespace world_test
