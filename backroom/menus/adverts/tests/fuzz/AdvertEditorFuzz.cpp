// Any bytes as the advert table, taken the whole way the operator takes it:
// the editor opens on it (every screen built from its record, its pictures
// looked up by name), is worked a little (screens turned, the preview
// touched, the full-screen view), and closes, rendering its screens and
// writing the table. Afterwards the table is whole and every record reads
// back sound.
// Input: the table (up to its full size), then steps of three bytes: kind
// (0 next screen, 1 touch the preview at x, y, 2 full-screen view and back,
// 3 a frame), x, y. The first byte's low bit also picks the quick menu's
// editor.
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AdvertTable.h"
#include "Clock.h"
#include "Compositor.h"
#include "ImageFiles.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "VBBEditor.h"
#include "World.h"
#include "kglob.h"

namespace {

uint32_t gClock = 10000;
uint32_t QuickClock()
{
    return gClock += 5;
}
void NoDelay(uint32_t)
{
}
void NoTouch()
{
}
uint32_t WorldNow()
{
    return KGlob.World ? KGlob.World->Now : 0;
}

std::vector<uint16_t> frame(640 * 480);

void StartWorld()
{
    static std::unique_ptr<testsupport::OfflineRoot> root;
    if (root) return;
    root.reset(new testsupport::OfflineRoot("korba-advert-fuzz"));
    // The editor and the world say a lot on standard output (libFuzzer
    // reports on standard error).
    if (!freopen("/dev/null", "w", stdout)) std::abort();
    WorldSetTouchSample(NoTouch);
    WorldSetTimer(QuickClock);
    WorldSetDelay(NoDelay);
    DOSLinuxWorld* world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    world->Now = world->PrevTime = 10000;
    KGlob.NextFrameDue = world->Now;
    KGlob.Mouse.LastButtons = 0;
    KGlob.EngineMode = 2;
    CompositorSetBackground(nullptr, 640);
    DGAInitGraph();
    CompositorSetFrame(frame.data(), 640);
    ToolkitSetClock(WorldNow);
    NVRAMData.CurrentLanguage = 1;
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", "/nowhere/");
    // The editor's folders as a machine has them, each with a picture, so
    // that names from the table meet real folders and files.
    for (const char* folder : {machine::kAdvertEditorBacksFolder, machine::kAdvertEditorClipartFolder,
             machine::kOperatorBacksFolder, machine::kOperatorClipartFolder}) {
        if (!MakeFolders(MachinePath(folder))) std::abort();
        BITMAP* b = create_bitmap_ex(16, 8, 8);
        clear_to_color(b, 0x1234);
        if (!SaveTGAFile((MachinePath(folder) + "star.tga").c_str(), b)) std::abort();
        destroy_bitmap(b);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartWorld();
    const size_t tableBytes = size < kAdvertTableSize ? size : kAdvertTableSize;
    const std::string table = MachinePath(machine::kAdvertTableFile);
    FILE* f = std::fopen(table.c_str(), "wb");
    if (!f) std::abort();
    if (tableBytes) std::fwrite(data, 1, tableBytes, f);
    std::fclose(f);

    {
        VBBMenuClass editor(&KGlob, size && (data[0] & 1) ? 1 : 0);
        VBBWindow* w = editor.Window;
        if (!w || !w->Art) std::abort();
        for (size_t at = tableBytes; at + 3 <= size && at < tableBytes + 3 * 32; at += 3) {
            const int x = data[at + 1] * 320 / 256, y = data[at + 2] * 240 / 256;
            switch (data[at] & 3) {
            case 0:
                w->Art->NextVBB();
                break;
            case 1:
                if (VBBScreen* s = w->CurrentScreen()) {
                    KGlob.Mouse.LastX = 159 + x;
                    KGlob.Mouse.LastY = 26 + y;
                    s->SpriteClick();
                }
                break;
            case 2:
                w->Art->EnterFSMode(1);
                w->Art->ExitFSMode();
                break;
            default:
                KGlob.NextFrameDue = KGlob.World->Now + 33;
                KGlob.World->NextFrame(0);
                break;
            }
            for (VBBScreen* s : w->Art->Screens)
                if (s && (s->ElementCount < 0 || s->ElementCount > kAdvertMaxElements)) std::abort();
        }
    }

    // Closing wrote the table whole (unless it could not be read at all),
    // and every record the editor wrote reads back sound.
    std::vector<uint8_t> image(kAdvertTableSize);
    std::string why;
    bool unreadable = false;
    if (LoadAdvertTableImage(image.data(), &why, &unreadable)) {
        for (int n = 0; n < kAdvertScreens; ++n) {
            AdvertScreenRecord r;
            if (!DecodeAdvertScreen(image.data() + n * sizeof(AdvertScreenData), sizeof(AdvertScreenData), &r))
                std::abort();
        }
    }
    return 0;
}
