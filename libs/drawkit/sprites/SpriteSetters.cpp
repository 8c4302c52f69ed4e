// The sprite's setters and animations: each builds one timed event. A setter
// with no delay applies at once so the change is visible before the call
// returns; everything else waits in the timed list for its window.
#include <cstdint>

#include "Bitmap.h"
#include "Events.h"
#include "Sprite.h"
#include "SpriteMath.h"
#include "World.h"
#include "kglob.h"

using spritemath::SatInt;

namespace {

// unsigned long can be wider than 32 bits, and a plain cast would turn 0x100000000 into 0, making
// a very late event due at once. Stopping at the top value keeps it late.
uint32_t Delay32(unsigned long v)
{
    return v > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// Takes over the event: one without delay is applied and deleted here, any other is handed to the
// sprite's timed list. Callers must not touch it afterwards.
void RunOrQueue(Sprite* s, EventO* e, unsigned long delay)
{
    if (delay == 0) {
        e->DoIt(s, 0);
        delete e;
    } else {
        s->AddEvent(e);
    }
}

} // namespace

void Sprite::SetCord(float x, float y, float z, unsigned long delay)
{
    RunOrQueue(this, new seSetCord(x, y, z, Delay32(delay)), delay);
}

void Sprite::EnableAllClicks(unsigned long delay)
{
    RunOrQueue(this, new seEnableClicks(Delay32(delay)), delay);
}

void Sprite::DisableAllClicks(unsigned long delay)
{
    RunOrQueue(this, new seDisableClicks(Delay32(delay)), delay);
}

void Sprite::SetAlpha(int alpha, unsigned long delay)
{
    RunOrQueue(this, new seSetAlpha(alpha, Delay32(delay)), delay);
}

void Sprite::Disable(unsigned long delay, bool dropEvents)
{
    // Clearing has to come before the new event is made and queued, or a delayed disable would be
    // thrown out with the rest.
    if (dropEvents && TimedEvents) TimedEvents->Clear(LIST_DELETE_ENGINE);
    RunOrQueue(this, new seDisable(Delay32(delay)), delay);
}

void Sprite::Enable(unsigned long delay)
{
    RunOrQueue(this, new seEnable(Delay32(delay)), delay);
}

void Sprite::SetBmp(Bitmap* bmp, unsigned long delay)
{
    RunOrQueue(this, new seSetBmp(bmp, Delay32(delay)), delay);
}

void Sprite::SetBmpCord(Bitmap* bmp, int x, int y, int z, unsigned long delay)
{
    RunOrQueue(this, new seSetBmpCord(bmp, x, y, z, Delay32(delay)), delay);
}

void Sprite::ChangeBmp(Bitmap* bmp, unsigned long delay)
{
    RunOrQueue(this, new seChangeBmp(bmp, Delay32(delay)), delay);
}

// The start position is set during the call even when the move is delayed, so the sprite waits at
// its starting point. The move itself is queued even with a delay of 0, unlike the plain setters.
void Sprite::Move(
    int x1, int y1, int z1, int x2, int y2, int z2, unsigned long duration, unsigned long delay, unsigned char ease)
{
    SetCord(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1), 0);
    AddEvent(new seMove(x1, y1, z1, x2, y2, z2, Delay32(duration), Delay32(delay), ease));
}

// Fractions are cut towards zero, so 10.9 starts at 10 and -10.9 at -10; values beyond the int
// range stop at its ends.
void Sprite::Move(float x1, float y1, float z1, float x2, float y2, float z2, unsigned long duration,
    unsigned long delay, unsigned char ease)
{
    Move(SatInt(x1), SatInt(y1), SatInt(z1), SatInt(x2), SatInt(y2), SatInt(z2), duration, delay, ease);
}

// Only the position changes during the call; the bitmap goes to the event.
void Sprite::MoveChangeBmp(Bitmap* bmp, int x1, int y1, int z1, int x2, int y2, int z2, unsigned long duration,
    unsigned long delay, unsigned char ease)
{
    SetCord(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1), 0);
    AddEvent(new seMoveChangeBmp(bmp, x1, y1, z1, x2, y2, z2, Delay32(duration), Delay32(delay), ease));
}

void Sprite::MoveChangeBmp(Bitmap* bmp, float x1, float y1, float z1, float x2, float y2, float z2,
    unsigned long duration, unsigned long delay, unsigned char ease)
{
    MoveChangeBmp(bmp, SatInt(x1), SatInt(y1), SatInt(z1), SatInt(x2), SatInt(y2), SatInt(z2), duration, delay, ease);
}

void Sprite::Curve(int x1, int y1, int z1, int cx1, int cy1, int cz1, int x2, int y2, int z2, int cx2, int cy2, int cz2,
    unsigned long duration, unsigned long delay, unsigned char ease)
{
    SetCord(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1), 0);
    AddEvent(
        new seCurve(x1, y1, z1, cx1, cy1, cz1, x2, y2, z2, cx2, cy2, cz2, Delay32(duration), Delay32(delay), ease));
}

void Sprite::Scale(float from, float to, unsigned long duration, unsigned long delay, unsigned char ease)
{
    if (delay == 0) {
        // The scale is held in 65536ths, so 1.0 is stored as 65536 and 0.5 as 32768.
        ScaleX = ScaleY = SatInt(static_cast<double>(from) * 65536.0);
        Flags |= SF_DIRTY;
    }
    // With no duration there is nothing to animate; a call without delay has already set its
    // starting scale above.
    if (duration == 0) return;
    AddEvent(new seScale(from, to, Delay32(duration), Delay32(delay), ease));
}

// The caption is rendered first so that a text sprite has a bitmap to work on. That and the
// decompression happen during the call, even when the effect itself is delayed.
void Sprite::Wavy(int speed, int ampX, int ampY, unsigned long duration, unsigned long delay)
{
    ProcessAssignedString();
    if (Bmp) {
        // The event replaces the bitmap's compressed form; the compositor
        // must let go of the old one first.
        RemoveFromScreen(this);
        Bmp->DeCompress();
    }
    AddEvent(new seWavy(Bmp, speed, ampX, ampY, Delay32(duration), Delay32(delay)));
}

void Sprite::LoopAllAnim(Bitmap* chain, unsigned long duration, unsigned long delay)
{
    AddEvent(new seLoopAllAnim(chain, Delay32(duration), Delay32(delay)));
}

// Queued even with a delay of 0, so nothing of the animation shows before the timed list is next
// run.
void Sprite::RunAnim(Bitmap* chain, int first, int last, int loops, unsigned long delay, float speed)
{
    AddEvent(new seRunAnim(chain, first, last, loops, Delay32(delay), speed));
}

void Sprite::RunDiskAnim(const char* file, unsigned long delay, float speed, unsigned long afterDelay)
{
    AddEvent(new seRunDiskAnim(file, Delay32(delay), speed, Delay32(afterDelay)));
}

void Sprite::PlaySound(const char* name, int flags, unsigned long delay)
{
    AddEvent(new sePlaySound(name, flags, Delay32(delay)));
}

// Alpha counts transparency, so fading in runs down from 255 to 0 by default. An explicit from is
// also applied during the call: from 128 with to left at -1 sets Alpha to 128 at once and queues
// 128 to 0. With both at -1 Alpha is left alone until the event runs.
void Sprite::FadeIn(unsigned long delay, unsigned long duration, int from, int to)
{
    int f, t;
    if (from == -1 && to == -1) {
        f = 255;
        t = 0;
    } else {
        if (from != -1) {
            Alpha = static_cast<uint8_t>(from & 0xFF);
            Flags |= SF_DIRTY;
        }
        // With only to given, the fade starts from Alpha as it is at the time of the call; changes
        // made by events still waiting are not seen.
        f = from == -1 ? Alpha : from;
        t = to == -1 ? 0 : to;
    }
    AddEvent(new seFade(Delay32(delay), Delay32(duration), f, t));
}

// The mirror of FadeIn: the defaults run from 0 to 255, and a missing to means 255. Burst relies
// on both defaults for its copies.
void Sprite::FadeOut(unsigned long delay, unsigned long duration, int from, int to)
{
    int f, t;
    if (from == -1 && to == -1) {
        f = 0;
        t = 255;
    } else {
        if (from != -1) {
            Alpha = static_cast<uint8_t>(from & 0xFF);
            Flags |= SF_DIRTY;
        }
        f = from == -1 ? Alpha : from;
        t = to == -1 ? 255 : to;
    }
    AddEvent(new seFade(Delay32(delay), Delay32(duration), f, t));
}

// The deletion time is worked out during the call, so this belongs after the other events have
// been added: with the last at 3000 and a delay of 500 it is 3500. The sum stops at the largest
// time instead of wrapping to an early one.
void Sprite::DeleteAfterLast(unsigned long delay)
{
    AddEvent(new seDeleteAfterLast(spritemath::TimeAdd(LastEventTime(), delay)));
}
