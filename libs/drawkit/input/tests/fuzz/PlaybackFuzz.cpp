// Any bytes as an input recording played back: touch and key records are
// taken in the order the program asks for them, a replay never waits long
// for a record, never reads past the recording, and stops (handing input
// back to the player) at its end or at the first record it cannot trust.
// Input: one byte choosing the order of touch (bit set) and key reads, then
// the recording.
#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Graphics.h"
#include "MouseManager.h"
#include "OfflineRoot.h"
#include "TouchInput.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

// The replay's clock: half a minute passes at every look, so a record is never
// waited for long, whatever time it carries.
uint32_t virtualNow = 0;
uint32_t FastClock()
{
    return virtualNow += 30000;
}

std::string Recording()
{
    static std::unique_ptr<testsupport::OfflineRoot> root;
    static std::string path;
    if (!root) {
        root.reset(new testsupport::OfflineRoot("korba-playback-fuzz"));
        path = root->Path() + "/play.dat";
        KGlob.Mouse.AddZone("GO", 0, 0, 100, 100);
        RecordSetTimer(FastClock);
        KGlob.KeyboardEnabled = 1;
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string path = Recording();
    const uint8_t order = data[0];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    KGlob.PlaybackFile = std::fopen(path.c_str(), "rb");
    if (!KGlob.PlaybackFile) std::abort();
    KGlob.RecordMode = 2;
    KGlob.RecordPos = 0;
    PlaybackRestart();
    virtualNow = 0;
    KGlob.RecordBase = 0;

    const uint32_t started = SystemTimer();
    int reads = 0;
    while (KGlob.RecordMode == 2 && reads < 4096) {
        if (order >> (reads % 8) & 1) {
            const char* found = KGlob.Mouse.CheckLoc(0);
            if (!found || std::strlen(found) >= 120) std::abort();
        } else {
            KGlob.System.CheckKey();
        }
        ++reads;
    }
    if (KGlob.RecordPos > size - 1) std::abort();
    if (SystemTimer() - started > 5000) std::abort();

    std::fclose(KGlob.PlaybackFile);
    KGlob.PlaybackFile = nullptr;
    KGlob.RecordMode = 0;
    CheckGrab(0);
    return 0;
}
