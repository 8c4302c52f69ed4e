// The main thread's calls to the X server, marked as it makes them: the end
// of a lost display (DisplayLoss.h) knows from the mark, not from a guess,
// whether the main thread is held on the display.
#pragma once

// Held by the main thread across each call that talks to the X server (the
// frame's picture put on the screen, a blit or a palette set there, the
// pointer moved, hidden, shown or polled, a box drawn straight onto the
// screen such as the tournament call's status box): a call left unmarked is
// taken for "between calls", and the end then waits for a frame that the
// main thread, held in the call, never reaches. Once the display is lost no
// such call is begun (the server is gone, and its locks are kept for good),
// so the main thread goes on to its next frame: test the guard and leave the
// call out when it is false. Nests; other threads pass through, as does a
// call that turns out not to reach the display (`talks` false).
class DisplayCall {
public:
    explicit DisplayCall(bool talks = true);
    ~DisplayCall();
    DisplayCall(const DisplayCall&) = delete;
    DisplayCall& operator=(const DisplayCall&) = delete;
    explicit operator bool() const { return go_; }

private:
    bool marked_;
    bool counted_;
    bool go_;
};

// The calling thread is the one whose calls are marked (the main thread).
void MarkDisplayCallsOfThisThread();
// The display is lost: no call is begun from now on. True when the marked
// thread is inside one now. Lock-free: called on whatever thread met the
// closed connection.
bool DisplayLostInsideACall();
