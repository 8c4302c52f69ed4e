// Feeds arbitrary bytes as a streamed animation file to a sprite and draws
// every frame it accepts through the compositor: damaged files must end the
// animation cleanly, never reach the span walkers unchecked.
#include <allegro.h>
#include "OfflineRoot.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Compositor.h"
#include "Events.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

namespace {

class Probe : public Sprite {
public:
    explicit Probe(bool* gone) : Sprite(nullptr, SF_ONSCREEN), Gone(gone) { }
    ~Probe() override { *Gone = true; }
    bool* Gone;
};

std::vector<uint16_t> frame(640 * 480);
std::string path;

void Setup()
{
    // Lives as long as the process; the folder goes with it at exit.
    static testsupport::OfflineRoot root("korba-diskanim-fuzz");
    path = root.Path() + "/anim.spr";
    DOSLinuxWorld* world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    KGlob.EngineMode = 2;
    CompositorSetBackground(nullptr, 640);
    DGAInitGraph();
    CompositorSetFrame(frame.data(), 640);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    WorldClass* w = KGlob.World;
    bool gone = false;
    Probe* s = new Probe(&gone);
    s->RunDiskAnim(path.c_str(), 0, 1.0f, 0);
    for (int i = 0; i < 64 && !gone; ++i) {
        KGlob.NextFrameDue = w->Now + 33;
        w->NextFrame(0);
        if (gone) break;
        s->DoDraw();
        DrawSpriteScreen();
    }
    if (!gone) delete s;
    std::remove(path.c_str());
    return 0;
}
