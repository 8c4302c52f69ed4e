// One-shot events (bitmap swaps, position, alpha, visibility, clicks, sound,
// deletion) and the two frame-chain animations.
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "EventClock.h"
#include "Events.h"
#include "Sprite.h"
#include "SpriteMath.h"
#include "audiokit.h"

using spritemath::SatInt;
using spritemath::TimeAdd;

namespace {

// Start and End coincide, so the event's window has no length.
void Instant(EventO* e, uint32_t time)
{
    e->Start = e->End = time;
}
// The delay counts from the world clock at the moment the event is constructed, not from when it
// is attached to a sprite.
uint32_t After(uint32_t delay)
{
    return TimeAdd(eventclock::Now(), delay);
}

// Shows bmp and takes its size; deleteOwned first frees a previous bitmap
// the sprite owns (never the one it is about to show again).
void ShowBmp(Sprite* s, Bitmap* bmp, bool deleteOwned)
{
    if (!bmp) {
        if (s->Bmp) s->Flags |= SF_DIRTY;
        // The drop comes before the pointer is cleared, while the sprite still refers to the old
        // bitmap.
        if (deleteOwned) s->DropOwnedBmp();
        s->Bmp = nullptr;
        return;
    }
    // Size is compared as well as the pointer, so a sprite whose W or H was changed gets the
    // bitmap's own size back. A full match leaves the sprite unmarked, avoiding a needless redraw.
    if (s->Bmp == bmp && s->W == static_cast<float>(bmp->Width) && s->H == static_cast<float>(bmp->Height)) return;
    if (deleteOwned && s->Bmp != bmp) s->DropOwnedBmp();
    s->Flags |= SF_DIRTY;
    s->Bmp = bmp;
    s->W = static_cast<float>(bmp->Width);
    s->H = static_cast<float>(bmp->Height);
}

} // namespace

seSetBmp::seSetBmp(Bitmap* bmp, uint32_t delay) : Bmp(bmp)
{
    Instant(this, After(delay));
}

int seSetBmp::DoIt(Sprite* s, int)
{
    // The previous bitmap is not freed here, even if the sprite owns it; seChangeBmp is the
    // variant that does so.
    if (s) ShowBmp(s, Bmp, false);
    return 1;
}

seChangeBmp::seChangeBmp(Bitmap* bmp, uint32_t delay) : Bmp(bmp)
{
    Instant(this, After(delay));
}

int seChangeBmp::DoIt(Sprite* s, int)
{
    if (s) ShowBmp(s, Bmp, true);
    return 1;
}

seSetBmpCord::seSetBmpCord(Bitmap* bmp, int x, int y, int z, uint32_t delay) : Bmp(bmp), X(x), Y(y), Z(z)
{
    Instant(this, After(delay));
}

int seSetBmpCord::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    ShowBmp(s, Bmp, false);
    s->SetCord(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z), 0);
    return 1;
}

seSetCord::seSetCord(float x, float y, float z, uint32_t delay) : X(x), Y(y), Z(z)
{
    Instant(this, After(delay));
}

int seSetCord::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    s->X = X;
    s->Y = Y;
    s->Z = Z;
    s->Flags |= SF_DIRTY;
    return 1;
}

seSetAlpha::seSetAlpha(int alpha, uint32_t delay) : Alpha(alpha)
{
    Instant(this, After(delay));
}

int seSetAlpha::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    // Only the low eight bits survive: 256 becomes 0 and -1 becomes 255.
    s->Alpha = static_cast<uint8_t>(Alpha & 0xFF);
    s->Flags |= SF_DIRTY;
    return 1;
}

seEnable::seEnable(uint32_t delay)
{
    Instant(this, After(delay));
}

int seEnable::DoIt(Sprite* s, int)
{
    // The complement widens the flags to int, hence the cast back to 16 bits.
    if (s) s->Flags = static_cast<uint16_t>((s->Flags & ~SF_DISABLED) | SF_DIRTY);
    return 1;
}

seDisable::seDisable(uint32_t delay)
{
    Instant(this, After(delay));
}

int seDisable::DoIt(Sprite* s, int)
{
    if (s) s->Flags |= SF_DISABLED | SF_DIRTY;
    return 1;
}

seEnableClicks::seEnableClicks(uint32_t delay)
{
    Instant(this, After(delay));
}

int seEnableClicks::DoIt(Sprite*, int)
{
    // The switch is a static of Sprite, so it affects clicks for all sprites, whichever one
    // carries the event.
    Sprite::ClicksEnabled = 1;
    return 1;
}

seDisableClicks::seDisableClicks(uint32_t delay)
{
    Instant(this, After(delay));
}

int seDisableClicks::DoIt(Sprite*, int)
{
    Sprite::ClicksEnabled = 0;
    return 1;
}

seDeleteAfterLast::seDeleteAfterLast(uint32_t time)
{
    // Unlike the delay-based events, this takes an absolute clock time and stores it unchanged.
    Instant(this, time);
}

int seDeleteAfterLast::DoIt(Sprite* s, int)
{
    // The sprite is only flagged here, not destroyed, so it remains valid for the rest of this
    // call.
    if (s) s->Flags |= SF_DELETE;
    return 1;
}

seDoEvent::seDoEvent(EventO* event, uint32_t time) : Event(event)
{
    Instant(this, time);
}

int seDoEvent::DoIt(Sprite* s, int phase)
{
    // The inner event runs at once on this sprite, whatever its own Start and End say, and its
    // result is discarded.
    if (Event) Event->DoIt(s, phase);
    return 1;
}

// The name is copied, so the caller's string need not outlive the constructor.
sePlaySound::sePlaySound(const char* name, int flags, uint32_t delay)
    : Name(name ? strdup(name) : nullptr), Flags(flags)
{
    Instant(this, After(delay));
}

sePlaySound::~sePlaySound()
{
    std::free(Name);
}

int sePlaySound::DoIt(Sprite*, int)
{
    if (Name) {
        PlayPreWave(Name, static_cast<unsigned short>(Flags));
        std::free(Name);
        // Clearing the pointer limits the sound to one play and keeps the destructor from freeing
        // the name twice.
        Name = nullptr;
    }
    return 1;
}

seLoopAllAnim::seLoopAllAnim(Bitmap* chain, uint32_t duration, uint32_t delay) : First(chain), Current(chain)
{
    Start = After(delay);
    // A duration of 0x7FFFFFFF is taken as the end time itself instead of being added to Start.
    End = duration == 0x7FFFFFFFu ? 0x7FFFFFFFu : TimeAdd(Start, duration);
}

int seLoopAllAnim::DoIt(Sprite* s, int)
{
    if (!s || !Current) return 1;
    s->SetBmp(Current, 0);
    // Each call moves one frame on, so the calling rate sets the speed; after the frame with no
    // successor it returns to First.
    Current = Current->NextFrame ? Current->NextFrame : First;
    return 1;
}

namespace {

// Zero or negative speeds would stretch the window without end; the slowest
// valid speed is one animation frame per hundred world frames.
constexpr float kMinSpeed = 0.01f;

float ValidSpeed(float speed)
{
    // Written so that a NaN speed fails the comparison and also falls back to the minimum.
    return (speed >= kMinSpeed) ? speed : kMinSpeed;
}

} // namespace

seRunAnim::seRunAnim(Bitmap* chain, int first, int last, int loops, uint32_t delay, float speed)
    : First(nullptr), Last(nullptr), Current(nullptr), Dir(1), LoopsLeft(-1), FrameTime(1.0f), NextTime(0.0f)
{
    Start = After(delay);
    const int n = chain ? WorldClass::AnimationFrames(chain) : 0;
    // With no frames, Current stays null and LoopsLeft stays -1, so DoIt shows nothing during the
    // one-tick window.
    if (n <= 0) {
        End = TimeAdd(Start, 1);
        NextTime = static_cast<float>(Start);
        return;
    }
    if (first < 0) first = 0;
    if (first > n - 1) first = n - 1;
    if (last < 0) last = 0;
    if (last > n - 1) last = n - 1;
    // Steps between the two frames, one less than the frames shown: first 5 and last 2 give span
    // 3, four frames played backwards.
    const int span = first > last ? first - last : last - first;
    First = WorldClass::GetFrame(chain, first);
    Last = WorldClass::GetFrame(chain, last);
    Current = First;
    Dir = last > first ? 1 : -1;
    // DoIt plays while this is at least 0, so 3 loops count 2, 1, 0 and then stop at -1.
    LoopsLeft = loops - 1;
    const int countedLoops = loops > 0 ? loops : 0;
    const double frameMs = static_cast<double>(1000u / eventclock::Fps());
    const double length = frameMs * ((span + 1) / static_cast<double>(ValidSpeed(speed))) * countedLoops;
    // The extra 1 keeps the window, and so FrameTime, above zero. At 60 FPS a frame is 16 ms
    // (integer division); four frames, speed 1 and two loops give 128, so End is Start + 129.
    End = TimeAdd(Start, 1 + static_cast<uint64_t>(spritemath::SatU32(length)));
    // Loops of 0 play nothing; 1 keeps the frame time finite.
    const int divLoops = loops > 0 ? loops : 1;
    // Spreads the whole window evenly over the frames: 129 / 2 / 4 is 16.125 per frame.
    FrameTime = static_cast<float>(End - Start) / static_cast<float>(divLoops) / static_cast<float>(span + 1);
    NextTime = static_cast<float>(Start);
}

int seRunAnim::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    const float now = static_cast<float>(eventclock::Now());
    // Catches up after a late call: with a frame time of 16.125 and a first call 40 after Start,
    // the frames due at 0, 16.125 and 32.25 are all set, leaving the third showing.
    while (LoopsLeft >= 0 && Current && NextTime <= now) {
        s->SetBmp(Current, 0);
        if (Current == Last) {
            Current = First;
            // Once the last loop is counted off, nothing more is set, so the sprite keeps showing
            // Last.
            --LoopsLeft;
        } else {
            Current = Dir > 0 ? Current->NextFrame : Current->PrevFrame;
        }
        // Advancing from the due time rather than from now keeps late calls from accumulating
        // drift.
        NextTime += FrameTime;
    }
    return 1;
}
