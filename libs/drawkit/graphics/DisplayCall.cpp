#include "DisplayCall.h"

#include <atomic>

namespace {

// The marked thread inside a call to the display, and the display lost: one
// word, so that the loss is set and the call read in one step, and a call
// is either begun before the loss (and seen) or not begun at all.
constexpr int kInCall = 1, kGone = 2;
std::atomic<int> s_Display{0};
static_assert(std::atomic<int>::is_always_lock_free, "read on whatever thread met the closed connection");
// How deep the marked thread is in calls to the display (only it counts).
thread_local bool t_Marked = false;
thread_local int t_Depth = 0;

} // namespace

DisplayCall::DisplayCall(bool talks) : marked_(false), counted_(talks && t_Marked), go_(true)
{
    if (!counted_) return;
    if (t_Depth++ > 0) {
        go_ = (s_Display.load() & kGone) == 0;
        return;
    }
    int outside = 0;
    marked_ = s_Display.compare_exchange_strong(outside, kInCall);
    go_ = marked_;
}

DisplayCall::~DisplayCall()
{
    if (!counted_) return;
    --t_Depth;
    if (marked_) s_Display.fetch_and(~kInCall);
}

void MarkDisplayCallsOfThisThread()
{
    t_Marked = true;
}

bool DisplayLostInsideACall()
{
    return (s_Display.fetch_or(kGone) & kInCall) != 0;
}
