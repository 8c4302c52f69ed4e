// The frame-counted events of SObj: animations along frame chains, sounds,
// moves, curves and number curves, and the screen update of one object.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "SObj.h"
#include "VideoClass.h"
#include "World.h"
#include "WorldInternal.h"
#include "audiokit.h"
#include "kglob.h"

using worldinternal::ChainObjects;
using worldinternal::SaturateInt;

namespace {

// RunAnim puts this in place of a loop count of -1. It is still a finite number, so the end frame
// comes out of the same multiplication as for counted loops, and CapFrame limits the result.
constexpr int kEndlessLoops = 10000000;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// The eased step of a run: ease 1 slow at both ends, 2 fast start, 3 slow
// start (moves only); anything else moves evenly.
float Eased(int step, int steps, uint8_t ease, bool slowStart)
{
    // The division below needs steps of at least 1; the event callbacks return early when Steps is
    // smaller.
    const float n = static_cast<float>(steps);
    const float u = static_cast<float>(step) / n;
    switch (ease) {
    case 1:
        // The result is counted in steps, not from 0 to 1, so callers can multiply it by a
        // per-step change. Every ease starts at 0 and ends at steps. Halfway through 10 steps,
        // ease 1 gives 5, ease 2 about 7.07 and ease 3 about 2.93.
        return n * (0.5f + 0.5f * std::sin(u * kPi - kHalfPi));
    case 2:
        return n * std::sin(u * kHalfPi);
    case 3:
        if (slowStart) return n * (1.0f - std::sin((1.0f - u) * kHalfPi));
        return static_cast<float>(step);
    default:
        return static_cast<float>(step);
    }
}

// Mixes two straight lines: one leaves p1 by d1 per step, the other reaches p2 and is followed
// backwards by d2 per step. The weight shifts from the first to the second, so f = 0 gives exactly
// p1 and f = n exactly p2. With n = 10, p1 = 0, d1 = 10, p2 = 200 and d2 = 0, f = 5 gives 0.5 * 50
// + 0.5 * 200 = 125.
float Blend(float f, int n, int p1, float d1, int p2, float d2)
{
    const float t = f / static_cast<float>(n);
    return (1.0f - t) * (static_cast<float>(p1) + f * d1)
        + t * (static_cast<float>(p2) + (static_cast<float>(n) - f) * d2);
}

void WriteWidth(void* target, uint8_t width, int v)
{
    switch (width) {
    case 1:
        *static_cast<int8_t*>(target) = static_cast<int8_t>(v);
        break;
    case 2:
        *static_cast<int16_t*>(target) = static_cast<int16_t>(v);
        break;
    case 4:
        *static_cast<int32_t*>(target) = static_cast<int32_t>(v);
        break;
    // Codes 1, 2 and 4 are sizes in bytes of signed integers; 5 is no size but marks an unsigned
    // byte.
    case 5:
        *static_cast<uint8_t*>(target) = static_cast<uint8_t>(v);
        break;
    default:
        break;
    }
}

// Limits a 64-bit frame number to the unsigned 32-bit range. Without it a far end frame, as
// endless loops produce, would wrap round to an early one.
uint32_t CapFrame(int64_t v)
{
    if (v < 0) return 0;
    return v > static_cast<int64_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(v);
}

} // namespace

void RunAnimEvent(void* data)
{
    AnimSeq* a = static_cast<AnimSeq*>(data);
    SObj* o = a ? a->Obj : nullptr;
    if (!o || !a->Chain) return;
    // The final frame of the final loop has been shown, and flag bit 1 asks for the object to go
    // afterwards. RunAnim adds one more frame to the window for this call.
    if (a->Current == a->Last && (a->Flags & 1) && a->LoopsLeft < 2) {
        o->ObjFlags |= OBJ_DELETE;
        return;
    }
    // AnimPhase counts 65536ths of a chain frame. A speed of 65536 steps on every call, 32768 on
    // every second one, and one call never moves more than one chain frame. The phase belongs to
    // the object and RunAnim does not reset it, so a remainder carries over into the next
    // animation.
    o->AnimPhase += o->AnimSpeed;
    if (o->AnimPhase > 0xFFFF) {
        o->AnimPhase -= 0x10000;
        // Bit 2 is set by RunAnim and cleared at the end of this function, so the first call shows
        // the first frame instead of stepping past it.
        if (!(a->Flags & 2)) {
            if (a->Dir > 0 && a->Current < a->Last) {
                ++a->Current;
                // The picture follows the links of the bitmap shown now, while Current and FrameNo
                // count on even if there is no next one.
                if (o->Bmp && o->Bmp->NextFrame) o->SetBmp(o->Bmp->NextFrame);
                ++o->FrameNo;
            } else if (a->Dir < 0 && a->Current > a->Last) {
                --a->Current;
                if (o->Bmp && o->Bmp->PrevFrame) o->SetBmp(o->Bmp->PrevFrame);
                --o->FrameNo;
            } else if (a->LoopsLeft > 1) {
                // At the end of a pass with loops left, go back to the start. Setting Current to
                // First makes the block below choose the right picture, since Chain itself is the
                // head of the chain and First may lie further in.
                --a->LoopsLeft;
                a->Current = a->First;
                o->Bmp = a->Chain;
            }
        }
    }
    if (a->Current == a->First) {
        o->Visible = 2;
        // Animation frames are numbered from 1, GetFrame is given an index one lower. SeqFirst and
        // FrameNo are recorded here so that LoopRestAnim can later continue from the frame shown.
        o->SetBmp(WorldClass::GetFrame(a->Chain, a->First - 1));
        o->SeqFirst = a->Chain;
        o->FrameNo = a->First;
    }
    a->Flags = static_cast<uint8_t>(a->Flags & ~2);
}

void PlaySoundEvent(void* data)
{
    Sound* s = static_cast<Sound*>(data);
    if (s && s->Name[0]) PlayPreWave(s->Name, s->Flags);
}

void MoveSpriteEvent(void* data)
{
    MoveDat* m = static_cast<MoveDat*>(data);
    if (!m || !m->Obj || m->Steps < 1) return;
    // Counting before placing makes the first call show step 1, because MoveSprite has already put
    // the object at the start. A move from 0 to 100 in 4 steps has DX = 25 and shows 25, 50, 75
    // and 100. Step stops at Steps, so a further call would keep the end position.
    if (m->Step < m->Steps) ++m->Step;
    const float f = Eased(m->Step, m->Steps, m->Ease, true);
    m->Obj->X = static_cast<float>(m->X1) + f * m->DX;
    m->Obj->Y = static_cast<float>(m->Y1) + f * m->DY;
    m->Obj->Z = static_cast<float>(m->Z1) + f * m->DZ;
}

void CurveSpriteEvent(void* data)
{
    CurveDat* c = static_cast<CurveDat*>(data);
    if (!c || !c->Obj || c->Steps < 1) return;
    if (c->Step < c->Steps) ++c->Step;
    // The false argument turns ease 3 into even motion for curves; only MoveSpriteEvent allows the
    // slow start.
    const float f = Eased(c->Step, c->Steps, c->Ease, false);
    c->Obj->X = Blend(f, c->Steps, c->X1, c->DX1, c->X2, c->DX2);
    c->Obj->Y = Blend(f, c->Steps, c->Y1, c->DY1, c->Y2, c->DY2);
    c->Obj->Z = Blend(f, c->Steps, c->Z1, c->DZ1, c->Z2, c->DZ2);
}

void CurveNumEvent(void* data)
{
    CurveNumDat* c = static_cast<CurveNumDat*>(data);
    if (!c || !c->Target || c->Steps < 1) return;
    if (c->Step < c->Steps) ++c->Step;
    const float f = Eased(c->Step, c->Steps, c->Ease, false);
    // Each call writes through the raw pointer given to CurveNum, so the variable must outlive the
    // event window.
    WriteWidth(c->Target, c->Width, SaturateInt(Blend(f, c->Steps, c->From, c->D1, c->To, c->D2)));
}

// A window of frames events starting delay frames from now.
void SObj::AddWindowEvent(int type, void (*callback)(void*), Group* data, int frames, int delay)
{
    const int64_t start = static_cast<int64_t>(KGlob.FrameCount) + delay;
    // Both ends belong to the window, hence the minus one: one frame with no delay at frame 100
    // gives 100 to 100.
    AddFrameEvent(type, callback, data, CapFrame(start), CapFrame(start + frames - 1));
}

void SObj::RunAnim(Bitmap* chain, int first, int last, int loops, int delay, unsigned char flags)
{
    const int frames = chain ? WorldClass::AnimationFrames(chain) : 0;
    // Frames are numbered from 1 to the length of the chain. A null chain counts as 0 frames and
    // is refused here too.
    if (!chain || first < 1 || last < 1 || first > frames || last > frames) {
        std::printf("SObj::RunAnim: frames %d..%d of a chain of %d refused\n", first, last, frames);
        return;
    }
    // The end frame is divided by AnimSpeed, so a speed of zero must not get past this point.
    // Loops are either a positive count or -1 for endless.
    if (loops == 0 || loops < -1 || AnimSpeed <= 0 || delay < 0) {
        std::printf("SObj::RunAnim: %d loops, speed %d, delay %d refused\n", loops, AnimSpeed, delay);
        return;
    }
    AnimSeq* a = new AnimSeq();
    a->Obj = this;
    // Equal first and last give -1, which does no harm: Current already equals Last, so neither
    // stepping branch in RunAnimEvent applies.
    a->Dir = first < last ? 1 : -1;
    a->First = first;
    a->Last = last;
    a->Current = first;
    a->Chain = chain;
    a->Flags = static_cast<uint8_t>(flags | 2);
    a->LoopsLeft = loops == -1 ? kEndlessLoops : loops;
    const int64_t now = KGlob.FrameCount;
    // The number of steps between the first picture and the last one: frames 3 to 5 in 2 loops
    // make 3 * 2 - 1 = 5.
    const int64_t span = static_cast<int64_t>(std::abs(static_cast<int64_t>(last) - first) + 1) * a->LoopsLeft - 1;
    const int64_t start = now + delay;
    // Turns chain steps into world frames: 5 steps at speed 32768 take 5 * 65536 / 32768 = 10
    // frames. Flag bit 1 adds the extra call in which RunAnimEvent marks the object for deletion.
    const int64_t end = start + span * 65536 / AnimSpeed + (flags & 1);
    AddFrameEvent(SEV_ANIM, RunAnimEvent, a, CapFrame(start), CapFrame(end));
}

void SObj::LoopAllAnim(Bitmap* chain, int loops, unsigned char flags, int delay)
{
    // A null chain passes 0 as the last frame, which RunAnim refuses with its message.
    RunAnim(chain, 1, chain ? WorldClass::AnimationFrames(chain) : 0, loops, delay, flags);
}

void SObj::LoopRestAnim(unsigned char flags)
{
    if (!SeqFirst) {
        std::printf("SObj::LoopRestAnim: no animation chain\n");
        return;
    }
    const int frames = WorldClass::AnimationFrames(SeqFirst);
    // Plays from the current frame to the end of the chain once: frame 5 of 8 runs 5 to 8. On the
    // last frame k is 0 and that frame runs alone.
    const int k = frames - FrameNo;
    RunAnim(SeqFirst, FrameNo, FrameNo + (k > 0 ? k : 0), 1, 0, flags);
}

namespace {

// Plays a to b - 1 once, then b to c for the given loops. The second start is put off by the
// distance from a to b: with a = 1, b = 4, c = 6 and delay 10, at speed 65536, frames 1 to 3 show
// at 10 to 12 and the loop begins at 13.
void LeadInThenLoop(SObj* o, Bitmap* chain, int a, int b, int c, int loops, int delay, unsigned char flags)
{
    if (a == b) {
        o->RunAnim(chain, a, c, loops, delay, flags);
        return;
    }
    // The lead-in gets no flags, so a delete flag takes effect only after the loops.
    o->RunAnim(chain, a, b - 1, 1, delay, 0);
    o->RunAnim(
        chain, b, c, loops, SaturateInt(static_cast<double>(delay) + std::abs(static_cast<double>(a) - b)), flags);
}

} // namespace

void SObj::LoopObjAnim(Bitmap* chain, int a, int b, int c, int loops, int delay, unsigned char flags)
{
    LeadInThenLoop(this, chain, a, b, c, loops, delay, flags);
}

void SObj::LoopObjAnimAfterLast(Bitmap* chain, int a, int b, int c, int loops, int delay, unsigned char flags)
{
    // LastFrame is used as an absolute frame number, so subtracting the present count makes it a
    // delay: last frame 150, now 100 and delay 5 give 55.
    const int64_t fromLast = static_cast<int64_t>(LastFrame()) - KGlob.FrameCount + delay;
    LeadInThenLoop(this, chain, a, b, c, loops, SaturateInt(static_cast<double>(fromLast)), flags);
}

void SObj::PlaySound(char* name, unsigned short flags, unsigned long delay)
{
    // The delay is narrowed to int below, so anything above the largest int is refused first.
    if (!name || !name[0] || delay > 0x7fffffffUL) {
        std::printf("SObj::PlaySound: %s refused\n", name && name[0] ? "a delay this long" : "a sound without a name");
        return;
    }
    Sound* s = new Sound();
    // The name is copied into the event, cut to the buffer if too long, so the caller may reuse
    // its own string.
    std::snprintf(s->Name, sizeof s->Name, "%s", name);
    s->Flags = flags;
    AddWindowEvent(SEV_SOUND, PlaySoundEvent, s, 1, static_cast<int>(delay));
}

namespace {

bool GoodWindow(const char* who, int frames, int delay)
{
    // Callers divide by frames, so it must be at least 1. They ask before changing anything, which
    // leaves object and target untouched on refusal.
    if (frames >= 1 && delay >= 0) return true;
    std::printf("SObj::%s: %d frames after %d refused\n", who, frames, delay);
    return false;
}

} // namespace

void SObj::MoveSprite(int x1, int y1, int z1, int x2, int y2, int z2, int frames, int delay, unsigned char ease)
{
    if (!GoodWindow("MoveSprite", frames, delay)) return;
    // The object jumps to the start position at once, even when the move itself is delayed.
    SetCord(x1, y1, z1);
    MoveDat* m = new MoveDat();
    m->X1 = x1;
    m->Y1 = y1;
    m->Z1 = z1;
    m->Steps = frames;
    // Change per step, subtracted in double because the difference of two ints may not fit an int.
    // From 100 to 40 in 20 frames gives -3.
    m->DX = static_cast<float>((static_cast<double>(x2) - x1) / frames);
    m->DY = static_cast<float>((static_cast<double>(y2) - y1) / frames);
    m->DZ = static_cast<float>((static_cast<double>(z2) - z1) / frames);
    m->Obj = this;
    m->Ease = ease;
    AddWindowEvent(SEV_MOVE, MoveSpriteEvent, m, frames, delay);
}

void SObj::CurveSprite(int x1, int y1, int z1, int cx1, int cy1, int cz1, int x2, int y2, int z2, int cx2, int cy2,
    int cz2, int frames, int delay, unsigned char ease)
{
    if (!GoodWindow("CurveSprite", frames, delay)) return;
    SetCord(x1, y1, z1);
    CurveDat* c = new CurveDat();
    c->X1 = x1, c->Y1 = y1, c->Z1 = z1;
    c->X2 = x2, c->Y2 = y2, c->Z2 = z2;
    c->CX1 = cx1, c->CY1 = cy1, c->CZ1 = cz1;
    c->CX2 = cx2, c->CY2 = cy2, c->CZ2 = cz2;
    c->Steps = frames;
    auto per = [frames](int to, int from) { return static_cast<float>((static_cast<double>(to) - from) / frames); };
    // Each slope runs from an end point towards its own control point. The second starts at x2 and
    // points back along the path, as Blend expects: x2 = 100, cx2 = 80 and 10 frames give -2.
    c->DX1 = per(cx1, x1), c->DY1 = per(cy1, y1), c->DZ1 = per(cz1, z1);
    c->DX2 = per(cx2, x2), c->DY2 = per(cy2, y2), c->DZ2 = per(cz2, z2);
    c->Obj = this;
    c->Ease = ease;
    AddWindowEvent(SEV_CURVE, CurveSpriteEvent, c, frames, delay);
}

void SObj::CurveNum(unsigned char width, unsigned long target, int from, int ctl1, int to, int ctl2, int frames,
    int delay, unsigned char ease)
{
    if (!target || (width != 1 && width != 2 && width != 4 && width != 5)) {
        std::printf("SObj::CurveNum: width %d at %s refused\n", width, target ? "a variable" : "no variable");
        return;
    }
    if (!GoodWindow("CurveNum", frames, delay)) return;
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(target));
    // The variable takes its starting value now, not when the delay is over.
    WriteWidth(p, width, from);
    CurveNumDat* c = new CurveNumDat();
    c->From = from;
    c->To = to;
    c->Ctl1 = ctl1;
    c->Ctl2 = ctl2;
    c->Steps = frames;
    c->D1 = static_cast<float>((static_cast<double>(ctl1) - from) / frames);
    c->D2 = static_cast<float>((static_cast<double>(ctl2) - to) / frames);
    c->Obj = this;
    c->Ease = ease;
    c->Width = width;
    c->Target = p;
    AddWindowEvent(SEV_CURVENUM, CurveNumEvent, c, frames, delay);
}

// The overloads differ only in the width code, which must match the pointed-to type, as WriteWidth
// picks its store by it.
void SObj::CurveNum(int* t, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease)
{
    CurveNum(4, reinterpret_cast<uintptr_t>(t), from, ctl1, to, ctl2, frames, delay, ease);
}
void SObj::CurveNum(short* t, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease)
{
    CurveNum(2, reinterpret_cast<uintptr_t>(t), from, ctl1, to, ctl2, frames, delay, ease);
}
void SObj::CurveNum(signed char* t, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease)
{
    CurveNum(1, reinterpret_cast<uintptr_t>(t), from, ctl1, to, ctl2, frames, delay, ease);
}
void SObj::CurveNum(unsigned char* t, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease)
{
    CurveNum(5, reinterpret_cast<uintptr_t>(t), from, ctl1, to, ctl2, frames, delay, ease);
}

void SObj::DebugSprite()
{
    if (WorldClass* w = KGlob.World) (void)ChainObjects(w->DrawList);
}

void SObj::DebugEventList()
{
    (void)ChainObjects(Events);
}

void SObj::DrawScreen()
{
    VideoClass& video = KGlob.Video;
    const int w = SaturateInt(static_cast<double>(W)), h = SaturateInt(static_cast<double>(H));
    // X and Y are the centre of the object; half the size is taken off to get the top left corner.
    const int hw = w / 2, hh = h / 2;
    const int nx = SaturateInt(static_cast<double>(X)) - hw, ny = SaturateInt(static_cast<double>(Y)) - hh;
    const int px = SaturateInt(static_cast<double>(PrevX)) - hw, py = SaturateInt(static_cast<double>(PrevY)) - hh;
    auto show = [&video](int x, int y, int rw, int rh) {
        // Clipped to the screen: the buffer copy must stay inside both.
        int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
        int x1 = x + rw > 640 ? 640 : x + rw, y1 = y + rh > 480 ? 480 : y + rh;
        if (x1 > x0 && y1 > y0) video.ShowVBRegion(x0, y0, x1 - x0, y1 - y0, x0, y0);
    };
    auto outside = [w, h](int x, int y) { return x < 0 || y < 0 || x + w > 640 || y + h > 480; };
    // If the old or new place crosses the screen edge, both are shown whole and clipped, without
    // working out strips.
    if (outside(nx, ny) || outside(px, py)) {
        show(px, py, w, h);
        if (X != PrevX || Y != PrevY) show(nx, ny, w, h);
        PrevX = X;
        PrevY = Y;
        return;
    }
    // In this state only the old place is refreshed, and PrevX and PrevY stay as they are.
    if (Visible == 1) {
        show(px, py, w, h);
        return;
    }
    show(nx, ny, w, h);
    // A coordinate of -1 means no position here, so there is no old place to uncover.
    if (X != -1.0f && Bmp && PrevX != -1.0f) {
        const int dx = nx - px, dy = ny - py;
        if (std::abs(dx) < w && std::abs(dy) < h) {
            // The strips of the old place that the new one no longer covers.
            if (dx > 0) show(px, py, dx, h);
            if (dx < 0) show(nx + w, py, -dx, h);
            // The side strip above already covers the full height, so this one spans only the
            // columns shared by both places. For w = 40, px = 100 and nx = 110 the side strip is
            // 100 to 110 and this one 110 to 140.
            const int sw = w - std::abs(dx), sx = dx > 0 ? nx : px;
            if (dy > 0) show(sx, py, sw, dy);
            if (dy < 0) show(sx, ny + h, sw, -dy);
        } else {
            // The two places do not overlap, so the whole old one is shown.
            show(px, py, w, h);
        }
    }
    PrevX = X;
    PrevY = Y;
}
