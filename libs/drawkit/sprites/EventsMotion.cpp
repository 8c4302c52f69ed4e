// Moving, curving, scaling and fading events: the sprite steps through its
// path in whole frame steps so that a move lands exactly on its end point
// however late the frames run.
#include <cmath>

#include "EventClock.h"
#include "Events.h"
#include "Sprite.h"
#include "SpriteMath.h"

using spritemath::SatInt;
using spritemath::TimeAdd;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// duration x FPS / 1000, saturated so long windows cannot wrap the count.
int32_t StepsFor(uint32_t duration)
{
    // The product is formed in 64 bits before dividing. A window of 500 at 60 FPS gives 30 steps,
    // and one shorter than a frame gives 0, which the callers treat as already complete.
    uint64_t steps = static_cast<uint64_t>(duration) * eventclock::Fps() / 1000u;
    return steps > INT32_MAX ? INT32_MAX : static_cast<int32_t>(steps);
}

// Per-step change; a move without steps jumps to its end, so any finite
// value will do.
float PerStep(float delta, int32_t steps)
{
    return delta / static_cast<float>(steps > 0 ? steps : 1);
}

} // namespace

// Maps step s of n to an eased step, still in the range 0 to n, so callers can multiply it by
// their per-step change. At s = 15 of n = 30, EASE_OUT gives about 21.2, EASE_IN about 8.8 and
// EASE_INOUT exactly half, 15. Any other ease value stays linear.
float EaseStep(unsigned char ease, float s, float n)
{
    // A move without steps would otherwise divide by zero here.
    if (n == 0.0f) return s;
    const float u = s / n;
    switch (ease) {
    case EASE_OUT:
        return n * static_cast<float>(std::sin(static_cast<double>(u * kHalfPi)));
    case EASE_IN:
        return n * static_cast<float>(1.0 - std::sin(static_cast<double>((1.0f - u) * kHalfPi)));
    case EASE_INOUT:
        return n * static_cast<float>(0.5 + 0.5 * std::sin(static_cast<double>(u * kPi - kHalfPi)));
    default:
        return s;
    }
}

seMove::seMove(int x1, int y1, int z1, int x2, int y2, int z2, uint32_t duration, uint32_t delay, uint8_t ease)
    : X1(x1), Y1(y1), Z1(z1), X2(x2), Y2(y2), Z2(z2), Step(0), Steps(StepsFor(duration)), Ease(ease)
{
    Start = TimeAdd(eventclock::Now(), delay);
    End = TimeAdd(Start, duration);
    // The end is widened to 64 bits before subtracting, so coordinates at opposite ends of the int
    // range cannot overflow the difference.
    DX = PerStep(static_cast<float>(static_cast<int64_t>(x2) - x1), Steps);
    DY = PerStep(static_cast<float>(static_cast<int64_t>(y2) - y1), Steps);
    DZ = PerStep(static_cast<float>(static_cast<int64_t>(z2) - z1), Steps);
}

namespace {

// The whole step reached at now; a window of length 0 is complete.
int32_t StepAt(uint32_t start, uint32_t end, int32_t steps)
{
    // The length comes from the stored window rather than from the duration the step count was
    // made of, so the last step always falls on End.
    const uint32_t len = end - start;
    if (len == 0) return steps;
    // The subtraction is unsigned, so this expects to run only once start has been reached; an
    // earlier time would wrap to a huge value and count as complete.
    const uint32_t elapsed = eventclock::Now() - start;
    int32_t step = SatInt(static_cast<double>(steps) * static_cast<double>(elapsed) / static_cast<double>(len));
    // Clamps late frames to the final step. With steps = 0 the test is 0 > -1, so a window too
    // short for one step also reports completion.
    if (step > steps - 1) step = steps;
    return step;
}

} // namespace

bool seMove::Advance()
{
    Step = StepAt(Start, End, Steps);
    return Step == Steps;
}

// Each position is worked out afresh from the start point, so skipped frames and rounding do not
// add up. From X1 = 100 to X2 = 400 in 30 steps, DX is 10 and linear step 15 gives 250. The final
// step copies the end point itself instead of multiplying.
int seMove::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    if (Advance()) {
        s->X = static_cast<float>(X2);
        s->Y = static_cast<float>(Y2);
        s->Z = static_cast<float>(Z2);
    } else {
        const float f = EaseStep(Ease, static_cast<float>(Step), static_cast<float>(Steps));
        s->X = static_cast<float>(X1) + f * DX;
        s->Y = static_cast<float>(Y1) + f * DY;
        s->Z = static_cast<float>(Z1) + f * DZ;
    }
    s->Flags |= SF_DIRTY;
    return 1;
}

seMoveChangeBmp::seMoveChangeBmp(
    Bitmap* bmp, int x1, int y1, int z1, int x2, int y2, int z2, uint32_t duration, uint32_t delay, uint8_t ease)
    : seMove(x1, y1, z1, x2, y2, z2, duration, delay, ease), Bmp(bmp)
{
}

int seMoveChangeBmp::DoIt(Sprite* s, int phase)
{
    // The base DoIt also returns 1 for a null sprite, so its result cannot guard the SetBmp below.
    if (!s) return 1;
    seMove::DoIt(s, phase);
    // Step was just refreshed by the base call. The new bitmap appears together with the end
    // position, and is set again on each further call after that.
    if (Step == Steps) s->SetBmp(Bmp, 0);
    return 1;
}

seCurve::seCurve(int x1, int y1, int z1, int cx1, int cy1, int cz1, int x2, int y2, int z2, int cx2, int cy2, int cz2,
    uint32_t duration, uint32_t delay, uint8_t ease)
    : X1(x1), Y1(y1), Z1(z1), X2(x2), Y2(y2), Z2(z2), Step(0), Steps(StepsFor(duration)), Ease(ease)
{
    Start = TimeAdd(eventclock::Now(), delay);
    End = TimeAdd(Start, duration);
    // DX1 leads from the start point towards the first control point, DX2 below from the end point
    // back towards the second. DoIt blends the two lines.
    DX1 = PerStep(static_cast<float>(static_cast<int64_t>(cx1) - x1), Steps);
    DY1 = PerStep(static_cast<float>(static_cast<int64_t>(cy1) - y1), Steps);
    DZ1 = PerStep(static_cast<float>(static_cast<int64_t>(cz1) - z1), Steps);
    DX2 = PerStep(static_cast<float>(static_cast<int64_t>(cx2) - x2), Steps);
    DY2 = PerStep(static_cast<float>(static_cast<int64_t>(cy2) - y2), Steps);
    DZ2 = PerStep(static_cast<float>(static_cast<int64_t>(cz2) - z2), Steps);
}

int seCurve::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    Step = StepAt(Start, End, Steps);
    if (Step == Steps) {
        s->X = static_cast<float>(X2);
        s->Y = static_cast<float>(Y2);
        s->Z = static_cast<float>(Z2);
    } else {
        // Steps is at least 1 here, because StepAt reports a count of 0 as complete, so the
        // division by n is sound.
        const float n = static_cast<float>(Steps);
        const float f = EaseStep(Ease, static_cast<float>(Step), n);
        const float t = f / n;
        // Point a leaves p1 along d1 while b arrives at p2 along d2, and the weight shifts from a
        // to b as t grows. With p1 = 0, d1 = 10, p2 = 200, d2 = 10 and n = 10, step 5 gives a =
        // 50, b = 250 and a result of 150.
        auto blend = [&](int32_t p1, float d1, int32_t p2, float d2) {
            const float a = static_cast<float>(p1) + f * d1;
            const float b = static_cast<float>(p2) + (n - f) * d2;
            return t * b + (1.0f - t) * a;
        };
        s->X = blend(X1, DX1, X2, DX2);
        s->Y = blend(Y1, DY1, Y2, DY2);
        s->Z = blend(Z1, DZ1, Z2, DZ2);
    }
    s->Flags |= SF_DIRTY;
    return 1;
}

seScale::seScale(float from, float to, uint32_t duration, uint32_t delay, uint8_t ease)
    : From(from), To(to), Step(0.0f), Steps(static_cast<float>(StepsFor(duration))), Ease(ease)
{
    Start = TimeAdd(eventclock::Now(), delay);
    End = TimeAdd(Start, duration);
    Delta = (To - From) / (Steps > 0.0f ? Steps : 1.0f);
}

int seScale::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    const uint32_t len = End - Start;
    if (len == 0) {
        Step = Steps;
    } else {
        Step = Steps * static_cast<float>(eventclock::Now() - Start) / static_cast<float>(len);
        // Step keeps its fraction here, unlike in the moves, so anything beyond Steps - 1 snaps to
        // the final scale: 9.5 of 10 counts as 10.
        if (Step > Steps - 1.0f) Step = Steps;
    }
    int32_t scale;
    if (Step == Steps) {
        // Scales are stored as 16.16 fixed point: 1.0 becomes 65536 and 1.5 becomes 98304.
        scale = SatInt(static_cast<double>(To) * 65536.0);
    } else {
        const float f = EaseStep(Ease, Step, Steps);
        scale = SatInt(static_cast<double>(From + f * Delta) * 65536.0);
    }
    s->ScaleX = s->ScaleY = scale;
    s->Flags |= SF_DIRTY;
    return 1;
}

// Takes the delay before the duration, the reverse of the order in the other events here.
seFade::seFade(uint32_t delay, uint32_t duration, int from, int to) : From(from), To(to)
{
    Start = TimeAdd(eventclock::Now(), delay);
    End = TimeAdd(Start, duration);
}

int seFade::DoIt(Sprite* s, int)
{
    if (!s) return 1;
    float length = static_cast<float>(End - Start);
    if (length == 0.0f) length = 1.0f;
    const float elapsed = static_cast<float>(eventclock::Now() - Start);
    int64_t alpha;
    // Falling and rising fades are split so that the change is positive in both and the clamp
    // stops at To from the correct side. From 200 to 0, halfway through gives 200 - 100 = 100.
    if (To < From) {
        alpha = static_cast<int64_t>(From)
            - SatInt(static_cast<double>(static_cast<int64_t>(From) - To) * elapsed / length);
        if (alpha < To) alpha = To;
    } else {
        alpha = static_cast<int64_t>(From)
            + SatInt(static_cast<double>(static_cast<int64_t>(To) - From) * elapsed / length);
        if (alpha > To) alpha = To;
    }
    // Only the low byte is kept, so From and To are expected within 0 to 255.
    s->Alpha = static_cast<uint8_t>(alpha & 0xFF);
    s->Flags |= SF_DIRTY;
    return 1;
}
