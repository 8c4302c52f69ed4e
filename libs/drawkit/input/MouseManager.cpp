// The named touch zones of the globals object and their touch sampling.
#include <allegro.h>

#include <cstring>

#include "DisplayCall.h"
#include "Graphics.h"
#include "MouseManager.h"
#include "TouchInput.h"
#include "kglob.h"

namespace {

// The destination must hold 32 bytes. Clearing all of them and copying at most 31 keeps the name
// terminated, and a null source leaves it empty.
void CopyName(char* to, const char* from)
{
    memset(to, 0, 32);
    if (from) strncpy(to, from, 31);
}

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before its shift, because a value of 128 or more shifted
    // by 24 would not fit a signed int.
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

MZone::MZone() : MZone(nullptr, 0, 0, 0, 0)
{
}

MZone::MZone(const char* name, int x, int y, int width, int height)
{
    CopyName(Name, name);
    State = MZONE_FREE;
    X = x;
    Y = y;
    Width = width;
    Height = height;
    Layer = 0;
}

void MZone::Init(const char* name, int x, int y, int width, int height, unsigned char layer)
{
    CopyName(Name, name);
    X = x;
    Y = y;
    Width = width;
    Height = height;
    Layer = layer;
    State = MZONE_ON;
}

void MZone::On()
{
    State = MZONE_ON;
}
void MZone::Off()
{
    State = MZONE_OFF;
}
void MZone::Free()
{
    State = MZONE_FREE;
}

// Both far edges count as inside: X 10 with Width 5 accepts 10 to 15. The plain zones leave their
// right and bottom edges out.
bool MZone::Holds(int px, int py) const
{
    // 64-bit sums: a zone reaching past the int range still tests correctly.
    return px >= X && py >= Y && static_cast<int64_t>(px) <= static_cast<int64_t>(X) + Width
        && static_cast<int64_t>(py) <= static_cast<int64_t>(Y) + Height;
}

MouseManager::MouseManager()
{
    Layer = 0;
    memset(Result, 0, sizeof Result);
    Debounce = 2000;
    LastX = LastY = LastButtons = 0;
}

// Zones of the lower layers keep their slots, but CheckCoords passes over them until Pop brings
// their layer back.
void MouseManager::Push()
{
    TouchReadersMeet();
    ++Layer;
}

void MouseManager::Pop()
{
    // This must come before the decrement, since it frees the zones of the current Layer. On layer
    // 0 the zones still go and the number stays at 0.
    RemoveAll(1);
    if (Layer) --Layer;
}

int MouseManager::AddZone(const char* name, int x, int y, int width, int height)
{
    for (MZone& z : Zones) {
        if (z.State == MZONE_FREE) {
            z.Init(name, x, y, width, height, Layer);
            return 1;
        }
    }
    return 0;
}

// Takes out the highest slot that is on and bears this name, whatever its layer. Closing the gap
// keeps the search order of the rest, but lowers by one each number GetZoneNumber gave for a
// higher slot.
void MouseManager::RemoveZone(const char* name)
{
    if (!name) return;
    for (int i = ZONES - 1; i >= 0; --i) {
        if (Zones[i].State == MZONE_ON && strcmp(Zones[i].Name, name) == 0) {
            for (int j = i; j < ZONES - 1; ++j) Zones[j] = Zones[j + 1];
            Zones[ZONES - 1] = MZone();
            return;
        }
    }
}

void MouseManager::RemoveAllNoFlush(unsigned char layerOnly)
{
    for (MZone& z : Zones) {
        // Zones switched off are freed too. With layerOnly at 0 the layer does not matter and the
        // whole table is emptied.
        if (!layerOnly || (z.State != MZONE_FREE && z.Layer == Layer)) z.Free();
    }
}

void MouseManager::RemoveAll(unsigned char layerOnly)
{
    RemoveAllNoFlush(layerOnly);
    // Drops queued touches and kept button changes, so a press meant for the old zones is not
    // matched against new ones. The flush also makes a touch read of its own, which can wait on a
    // coin jam.
    QueFlush();
}

int MouseManager::CheckCoords(int x, int y, char* name)
{
    // Searching from the last slot down lets the higher slot win where zones overlap.
    for (int i = ZONES - 1; i >= 0; --i) {
        const MZone& z = Zones[i];
        if (z.State == MZONE_ON && z.Layer == Layer && z.Holds(x, y)) {
            // Copies the full 32 bytes, so the caller's buffer must be that large; on a miss it is
            // left untouched.
            if (name) memcpy(name, z.Name, sizeof z.Name);
            return 1;
        }
    }
    return 0;
}

int MouseManager::GetZoneNumber(const char* name)
{
    if (!name) return -1;
    for (int i = ZONES - 1; i >= 0; --i)
        if (Zones[i].State == MZONE_ON && strcmp(Zones[i].Name, name) == 0) return i;
    return -1;
}

char* MouseManager::CheckLoc(unsigned char)
{
    // The frame sample and the caller's own polls each see every touch
    // (TouchInput.h), so each keeps its own last answer and button word.
    static char previousOf[TOUCH_READERS][256];
    static int32_t previousButtonsOf[TOUCH_READERS] = {};
    static uint64_t movesOf[TOUCH_READERS] = {};
    const int reader = CurrentTouchReader();
    char* previous = previousOf[reader];
    int32_t& previousButtons = previousButtonsOf[reader];
    int moved = 0;
    // After a meeting skipped changes for this reader, its button word comes from the last one
    // skipped. If it last saw 1 and a release was skipped, the next press still counts as new.
    if (TouchReaderMoved(reader, movesOf[reader], moved)) previousButtons = moved;

    CheckGrab(-1);
    int x, y, b;
    GetTouchCoord(&x, &y, &b);
    LastX = x;
    LastY = y;
    LastButtons = b;

    if (KGlob.RecordMode == 1) {
        uint8_t head[12];
        PutLe32(head, static_cast<uint32_t>(LastX));
        PutLe32(head + 4, static_cast<uint32_t>(LastY));
        PutLe32(head + 8, static_cast<uint32_t>(LastButtons));
        RecordAppend(head, sizeof head);
    } else if (KGlob.RecordMode == 2) {
        uint8_t head[12];
        // If no full record can be read, the live sample taken above stays in force.
        if (PlaybackRead(head, sizeof head)) {
            LastX = static_cast<int32_t>(Le32(head));
            LastY = static_cast<int32_t>(Le32(head + 4));
            LastButtons = static_cast<int32_t>(Le32(head + 8));
        }
    }

    char found[120];
    strcpy(found, "NULL");
    // Only the change from up to down counts: button words 0, 1, 1, 0 give one answer, at the
    // second read.
    if ((LastButtons & 1) && !(previousButtons & 1)) {
        char name[32];
        if (CheckCoords(LastX, LastY, name))
            strcpy(found, name);
        else
            strcpy(found, "PRESS");
    }
    previousButtons = LastButtons;
    // An answer equal to the previous one, or contained in it, becomes NULL.
    if (strstr(previous, found)) strcpy(found, "NULL");
    strcpy(previous, found);
    strcpy(Result, found);
    // The caller gets this reader's static buffer, which its next call overwrites.
    return previous;
}

void MouseManager::MouseOn()
{
}

void MouseManager::MouseOff()
{
    // Hiding the pointer asks the X server to change it.
    const DisplayCall call;
    if (call) scare_mouse();
}

void MouseManager::SetDebounce(int value)
{
    Debounce = value;
}
