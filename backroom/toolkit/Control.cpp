/*
 * Turns sprite events into command codes and carries each one along a chain. An event calls
 * RunTarget on its target; a control checks its validity and modal level there, offers the command
 * to its router, and takes an unconsumed one on through RunCtrl to ProcessCommand. A group is both
 * a list of members and their router, which AddCtrl sets. A timer is a control on a pictureless
 * sprite whose event compares clock readings. ModalDepth is shared by all controls: construction
 * records it and RunTarget compares against it.
 */
#include "Control.h"

#include "Clock.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "kglob.h"

int Control::ModalDepth = 0;

int Target::RunTarget(Sprite* sprite, int command)
{
    if (!mRouter) return TK_FALSE;
    return mRouter->ProcessCommand(this, sprite, command);
}

int EventClick::DoIt(Sprite* sprite, int phase)
{
    if (!mTarget) return 0;
    if (phase == 0) return mTarget->RunTarget(sprite, CMD_CLICK_LEFT);
    if (phase == 1) return mTarget->RunTarget(sprite, CMD_RELEASE_LEFT);
    return 0;
}

int EventClickHold::DoIt(Sprite* sprite, int)
{
    if (!mTarget) return 0;
    return mTarget->RunTarget(sprite, KGlob.Mouse.LastButtons ? CMD_HOLD : CMD_HOLD_END);
}

bool TimeHasPassed(uint32_t now, uint32_t last, uint32_t interval)
{
    // Unsigned subtraction survives the wrap: last 0xFFFFFFF0 and now 0x10 give 32, which passes
    // an interval of 20 but not one of 32. Last 1000 and now 990 give 0xFFFFFFF6, which the next
    // test catches.
    const uint32_t elapsed = now - last;
    // A difference in the upper half of the range is a reading before the
    // last one: the clock went back.
    if (elapsed > 0x7FFFFFFFu) return true;
    return elapsed > interval;
}

EventTimer::EventTimer(Target* target, uint32_t interval)
    : EventO(0, EVENT_NEVER_ENDS), mTarget(target), mInterval(interval), mLast(ToolkitClock())
{
}

void EventTimer::Restart(uint32_t interval)
{
    mInterval = interval;
    mLast = ToolkitClock();
}

int EventTimer::DoIt(Sprite* sprite, int)
{
    if (!TimeHasPassed(ToolkitClock(), mLast, mInterval)) return 0;
    int answer = mTarget ? mTarget->RunTarget(sprite, CMD_TIMER_TICK) : 0;
    // Read again after the handler, so the time it took is not charged to the next interval, and a
    // late tick is not made up by several.
    mLast = ToolkitClock();
    return answer;
}

Control::Control(int ctrlId) : mCtrlId(ctrlId), mModalLevel(ModalDepth)
{
}

Control::~Control()
{
    delete mSprite;
    mSprite = nullptr;
}

int Control::RunTarget(Sprite* sprite, int command)
{
    if (!IsValid()) return TK_FALSE;
    // A control built at depth 0 falls silent when a dialog raises the depth to 1; the dialog's
    // own controls carry level 1 and pass.
    if (mModalLevel < ModalDepth) {
        // A dialog above holds the touches; said, so that a run can tell a
        // touch held off from one never read.
        if (command == CMD_CLICK_LEFT)
            ProgramReport("touch %d,%d held by dialog", KGlob.Mouse.LastX, KGlob.Mouse.LastY);
        return TK_FALSE;
    }
    if (command == CMD_CLICK_LEFT)
        ProgramReport("touch %d,%d taken by control %d", KGlob.Mouse.LastX, KGlob.Mouse.LastY, mCtrlId);
    // The router comes first so that a group can swallow a member's command; after a non-zero
    // answer RunCtrl is not called.
    if (int answer = Target::RunTarget(sprite, command)) return answer;
    return RunCtrl(sprite, command);
}

int Control::IsValid()
{
    return mSprite ? TK_TRUE : TK_FALSE;
}

int Control::RunCtrl(Sprite*, int command)
{
    if (!IsValid() || mCtrlId == 0) return TK_FALSE;
    return ProcessCommand(mCtrlId, command);
}

int Control::ProcessCommand(int, int)
{
    return IsValid();
}

int Control::ShowState(int state)
{
    if (!IsValid()) return TK_FALSE;
    if (state == 1)
        mSprite->Disable(0, false);
    else
        mSprite->Enable(0);
    return TK_TRUE;
}

int Control::SetLoc(int x, int y, int z)
{
    if (!IsValid()) return TK_FALSE;
    mX = x;
    mY = y;
    mZ = z;
    mSprite->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    return TK_TRUE;
}

int Control::GetLoc(int* x, int* y, int* z)
{
    if (!IsValid()) return TK_FALSE;
    if (x) *x = mX;
    if (y) *y = mY;
    if (z) *z = mZ;
    return TK_TRUE;
}

int Control::GetDim(int* width, int* height)
{
    if (!IsValid()) return TK_FALSE;
    if (width) *width = mWidth;
    if (height) *height = mHeight;
    return TK_TRUE;
}

GControl::~GControl()
{
    DeleteList();
}

int GControl::ProcessCommand(void*, Sprite*, int)
{
    return TK_FALSE;
}

int GControl::Add(Control* control)
{
    return AddCtrl(control);
}

int GControl::Remove(Control* control)
{
    return RemoveCtrl(control);
}

int GControl::ShowState(int state)
{
    for (Node* n = mHead; n; n = n->next) n->control->ShowState(state);
    return TK_TRUE;
}

int GControl::AddCtrl(Control* control)
{
    if (!control) return TK_FALSE;
    // The pointer ends on the link to fill, mHead itself for an empty list, so members keep the
    // order of adding. A control added twice gets two nodes.
    Node** end = &mHead;
    while (*end) end = &(*end)->next;
    *end = new Node{control, nullptr};
    control->SetRouter(this);
    return TK_TRUE;
}

int GControl::RemoveCtrl(Control* control)
{
    Node** link = &mHead;
    while (*link) {
        if ((*link)->control == control) {
            Node* gone = *link;
            *link = gone->next;
            delete gone;
        } else {
            // The link moves on only when nothing was unlinked: after a removal it already names
            // the next node, and stepping would skip that one.
            link = &(*link)->next;
        }
    }
    return TK_FALSE;
}

int GControl::VerifyCtrl(void* p)
{
    for (Node* n = mHead; n; n = n->next)
        if (n->control == p) return TK_TRUE;
    return TK_FALSE;
}

Control* GControl::GetCtrl(int ctrlId)
{
    if (ctrlId == 0) return mHead ? mHead->control : nullptr;
    for (Node* n = mHead; n; n = n->next)
        if (n->control->GetCtrlId() == ctrlId) return n->control;
    return nullptr;
}

void GControl::DeleteList()
{
    while (mHead) {
        Node* gone = mHead;
        mHead = gone->next;
        delete gone;
    }
}

int GControl::Count() const
{
    int count = 0;
    for (Node* n = mHead; n; n = n->next) ++count;
    return count;
}

Timer::Timer(int ctrlId, int interval) : Control(ctrlId)
{
    mSprite = new Sprite(nullptr, SF_ONSCREEN);
    mEvent = new EventTimer(this, static_cast<uint32_t>(interval));
    mSprite->AddEvent(mEvent);
    Enable(TK_TRUE);
}

int Timer::IsValid()
{
    return Control::IsValid() && mEvent ? TK_TRUE : TK_FALSE;
}

int Timer::RunCtrl(Sprite* sprite, int command)
{
    // A disabled timer's router still gets the ticks, as it is asked before RunCtrl. The event
    // keeps counting too, so enabling does not begin a fresh interval.
    if (!mEnabled) return TK_FALSE;
    return Control::RunCtrl(sprite, command);
}

int Timer::Enable(int on)
{
    mEnabled = on ? TK_TRUE : TK_FALSE;
    return TK_TRUE;
}

int Timer::SetInterval(int ms)
{
    if (!IsValid()) return TK_FALSE;
    // The event is restarted in place rather than replaced: a screen may
    // change the interval from inside the tick, while the event runs.
    mEvent->Restart(static_cast<uint32_t>(ms));
    return TK_TRUE;
}
