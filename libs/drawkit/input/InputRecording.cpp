// The input recording file shared by the key and touch records, and its
// replay.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "SafeFiles.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

// A replay whose next record lies further ahead than this was not made by
// this recorder (it waits at most a few ms per record); waiting it out would
// freeze the machine.
constexpr uint32_t kMaxAheadMs = 60 * 1000;

bool replayStarted = false;
uint32_t (*recordTimer)() = nullptr;
uint32_t lastReplayTime = 0;

void WaitFor(uint32_t recorded)
{
    const uint32_t due = recorded + 4;
    while (static_cast<int32_t>(RecordClock() - due) < 0 && !StopRequest::Pending()) usleep(200);
}

void StopReplay(const char* why)
{
    fprintf(stderr, "Input replay stopped: %s\n", why);
    KGlob.RecordMode = 0;
    replayStarted = false;
}

} // namespace

uint32_t RecordClock()
{
    return (recordTimer ? recordTimer() : SystemTimer()) - KGlob.RecordBase;
}

void RecordSetTimer(uint32_t (*timer)())
{
    recordTimer = timer;
}

void PlaybackRestart()
{
    replayStarted = false;
}

bool RecordAppend(const uint8_t* head, size_t headSize)
{
    // Never through a link planted at the name, and readable by all but
    // writable by the machine alone whatever the umask.
    FILE* f = OpenStreamNoFollow("rec.dat", O_WRONLY | O_CREAT | O_APPEND, 0644, "ab");
    if (!f) return false;
    const uint32_t t = RecordClock();
    const uint8_t time[4] = {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t >> 16),
        static_cast<uint8_t>(t >> 24)};
    fwrite(head, 1, headSize, f);
    fwrite(time, 1, sizeof time, f);
    fclose(f);
    KGlob.RecordPos += static_cast<uint32_t>(headSize + 4);
    WaitFor(t);
    return true;
}

bool PlaybackRead(uint8_t* head, size_t headSize)
{
    if (!KGlob.PlaybackFile) {
        StopReplay("no replay stream is open");
        return false;
    }
    uint8_t record[64];
    if (headSize + 4 > sizeof record) return false;
    if (fread(record, 1, headSize + 4, KGlob.PlaybackFile) != headSize + 4) {
        StopReplay("end of the recording");
        return false;
    }
    const uint8_t* p = record + headSize;
    const uint32_t t = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
    if (replayStarted && t < lastReplayTime) {
        StopReplay("a record's time goes backwards");
        return false;
    }
    const uint32_t now = RecordClock();
    if (t > now && t - now > kMaxAheadMs) {
        StopReplay("a record's time lies far ahead");
        return false;
    }
    replayStarted = true;
    lastReplayTime = t;
    memcpy(head, record, headSize);
    KGlob.RecordPos += static_cast<uint32_t>(headSize + 4);
    WaitFor(t);
    return true;
}
