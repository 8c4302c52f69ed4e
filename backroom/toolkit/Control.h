// Controls and command routing.
//
// A control owns one sprite and turns touches and timer ticks on it into
// numbered commands (Commands.h). A command first goes to the control's
// router (a group that couples its members, or a spinner); when the router
// does not consume it, the control handles it itself in RunCtrl, which ends
// in ProcessCommand(ctrlId, command). Controls made by a layout forward that
// to their screen (Layout.h).
//
// Promises:
//  - Every operation on a control that is not valid (no sprite) does nothing
//    and answers 0.
//  - A control with id 0 sends nothing of its own; its router still sees
//    its commands.
//  - Modal: while a modal dialog runs (ModalScope), controls made before it
//    receive nothing, neither touches nor timer ticks.
//  - Timers compare wrap-safe differences of the 32-bit millisecond clock: a
//    reading before the last tick (the clock went back) fires at once.
// Owns: a control its sprite (and through it the sprite's events); a group
// its member nodes, never the members.
// Callers must delete a control before the world its sprite lives in, and
// must not let a group outlive a member that still names it as router.
#pragma once
#include <cstdint>

#include "Commands.h"
#include "Events.h"

class Sprite;
class Router;

class Target {
public:
    virtual ~Target() { }
    virtual int RunTarget(Sprite* sprite, int command);
    void SetRouter(Router* router) { mRouter = router; }
    Router* GetRouter() const { return mRouter; }

protected:
    Router* mRouter = nullptr;
};

class Router {
public:
    virtual ~Router() { }
    // Non-zero: the command was consumed.
    virtual int ProcessCommand(void* target, Sprite* sprite, int command) = 0;
};

class EventClick : public EventO {
public:
    explicit EventClick(Target* target) : EventO(0, EVENT_NEVER_ENDS), mTarget(target) { }
    int DoIt(Sprite* sprite, int phase) override;

private:
    Target* mTarget;
};

class EventClickHold : public EventO {
public:
    explicit EventClickHold(Target* target) : EventO(0, EVENT_NEVER_ENDS), mTarget(target) { }
    int DoIt(Sprite* sprite, int phase) override;

private:
    Target* mTarget;
};

class EventTimer : public EventO {
public:
    EventTimer(Target* target, uint32_t interval);
    int DoIt(Sprite* sprite, int phase) override;
    // A new interval, counted from now.
    void Restart(uint32_t interval);

private:
    Target* mTarget;
    uint32_t mInterval;
    uint32_t mLast;
};

// True when `now` is more than `interval` ms after `last`, or before it (the
// clock went back); differences are taken modulo 2^32.
bool TimeHasPassed(uint32_t now, uint32_t last, uint32_t interval);

class Control : public Target {
public:
    explicit Control(int ctrlId);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int RunTarget(Sprite* sprite, int command) override;
    virtual int IsValid();
    virtual int RunCtrl(Sprite* sprite, int command);
    virtual int ProcessCommand(int ctrlId, int command);
    virtual int ShowState(int state);
    virtual int SetLoc(int x, int y, int z);
    virtual int GetLoc(int* x, int* y, int* z);
    virtual int GetDim(int* width, int* height);

    int GetCtrlId() const { return mCtrlId; }
    Sprite* GetSprite() const { return mSprite; }

    // How many modal dialogs are open; see ModalScope.
    static int ModalDepth;

protected:
    int mCtrlId;
    int mX = -1, mY = -1, mZ = -1;
    int mWidth = -1, mHeight = -1;
    Sprite* mSprite = nullptr;

private:
    // The modal depth at construction: the control hears commands only while
    // no dialog opened after it is running.
    int mModalLevel;
};

// Held by a modal dialog for its whole life: controls made before it receive
// nothing until it ends.
class ModalScope {
public:
    ModalScope() { ++Control::ModalDepth; }
    ~ModalScope() { --Control::ModalDepth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

class GControl : public Router {
public:
    GControl() { }
    ~GControl() override;
    GControl(const GControl&) = delete;
    GControl& operator=(const GControl&) = delete;

    int ProcessCommand(void* target, Sprite* sprite, int command) override;
    virtual int Add(Control* control);
    virtual int Remove(Control* control);
    virtual int ShowState(int state);

    int AddCtrl(Control* control);
    int RemoveCtrl(Control* control);
    int VerifyCtrl(void* p);
    Control* GetCtrl(int ctrlId);
    void DeleteList();
    int Count() const;

protected:
    struct Node {
        Control* control;
        Node* next;
    };
    Node* mHead = nullptr;
};

class Timer : public Control {
public:
    Timer(int ctrlId, int interval);

    int IsValid() override;
    int RunCtrl(Sprite* sprite, int command) override;
    int Enable(int on);
    int SetInterval(int ms);

private:
    EventTimer* mEvent = nullptr;
    int mEnabled = TK_FALSE;
};
