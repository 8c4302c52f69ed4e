/*
 * Turns touches into presses, toggles and stepped values. A touch reaches RunCtrl of the touched
 * area, where the derived buttons first change their picture and then hand on to
 * ActiveArea::RunCtrl for the click sound and the repeat state, which ends in Control::RunCtrl.
 * The toggle group and the spinner act as routers: they receive the touched control as a bare
 * pointer in ProcessCommand and find out by its address what to change. CMD_SILENT or a null
 * sprite runs the button path for the picture alone, which is how a group selects a member from
 * code.
 */
#include "InputControls.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Clock.h"
#include "DisplayControls.h"
#include "IntFormat.h"
#include "KGSound.h"
#include "Sprite.h"

namespace {

constexpr int DEFAULT_POP_TIME = 100;
char CLICK_SOUND[] = "click";

} // namespace

ActiveArea::ActiveArea(int ctrlId, int width, int height) : Control(ctrlId)
{
    mSprite = new Sprite(nullptr, SF_ONSCREEN);
    mClick = new EventClick(this);
    // In a constructor this virtual call runs ActiveArea's own version, so the pressed picture
    // that PopButton and ToggleButton demand is not asked for yet. Where the check fails, the area
    // stays disabled.
    if (IsValid()) {
        mWidth = width;
        mHeight = height;
        if (!mSprite->ClickEvents) mSprite->ClickEvents = new List();
        mSprite->ClickEvents->Push(mClick);
        mSprite->SetSize(width, height);
        SetLoc(0, 0, 0);
        Enable(TK_TRUE);
        EnableHold(TK_FALSE);
    }
}

int ActiveArea::IsValid()
{
    return Control::IsValid() && mClick ? TK_TRUE : TK_FALSE;
}

int ActiveArea::Enable(int on)
{
    mEnabled = on ? TK_TRUE : TK_FALSE;
    return TK_TRUE;
}

int ActiveArea::SoundOn(int on)
{
    mSoundOn = on ? TK_TRUE : TK_FALSE;
    return TK_TRUE;
}

int ActiveArea::EnableHold(int on)
{
    // The hold event exists only while auto-repeat is on, and it leaves the sprite's list before
    // it is deleted. Each call also sets the state back to idle, so a repeat under way stops until
    // the next touch.
    if (!IsValid()) return TK_FALSE;
    mHoldEnabled = on ? TK_TRUE : TK_FALSE;
    mHoldState = TK_TRUE;
    if (on && !mHold) {
        mHold = new EventClickHold(this);
        if (!mSprite->FrameEvents) mSprite->FrameEvents = new List();
        mSprite->FrameEvents->Push(mHold);
    } else if (!on && mHold) {
        if (mSprite->FrameEvents) mSprite->FrameEvents->Remove(mHold);
        delete mHold;
        mHold = nullptr;
    }
    return TK_TRUE;
}

int ActiveArea::RunCtrl(Sprite* sprite, int command)
{
    // A touch sets mHoldState to 0, CMD_HOLD passes a click on only while it is 0, and
    // CMD_HOLD_END sets it back; a hold that no touch on this area began is ignored. Repeats go
    // straight to Control::RunCtrl and so make no sound.
    if (!IsValid() || !mEnabled) return TK_FALSE;
    if (command == CMD_HOLD) {
        if (mHoldState == 0) return Control::RunCtrl(sprite, CMD_CLICK_LEFT);
        return TK_FALSE;
    }
    if (command == CMD_HOLD_END) {
        mHoldState = TK_TRUE;
        return TK_TRUE;
    }
    if (mHoldEnabled) mHoldState = 0;
    if (mSoundOn) KG_PlayPreWAV(CLICK_SOUND);
    return Control::RunCtrl(sprite, command);
}

Button::Button(int ctrlId, Bitmap* normal, Bitmap* pressed)
    : ActiveArea(ctrlId, normal ? normal->Width : 0, normal ? normal->Height : 0)
{
    SetBmps(normal, pressed);
}

Button::~Button()
{
    delete mCaption;
}

int Button::SetBmps(Bitmap* normal, Bitmap* pressed)
{
    if (!IsValid()) return TK_FALSE;
    mNormalBmp = normal;
    mPressedBmp = pressed;
    mSprite->SetBmp(normal, 0);
    // mWidth and mHeight date from construction, so later pictures of another size leave the touch
    // area as it was.
    mSprite->SetSize(mWidth, mHeight);
    return TK_TRUE;
}

int Button::SetText(char* text, char* font, int size, int colour)
{
    if (!IsValid()) return TK_FALSE;
    // The inset counts on both sides: a face 120 wide with an inset of 10 gets a caption 100 wide,
    // placed 10 to the right. The old caption is deleted only after the new one proved valid, so a
    // failure leaves it standing.
    TTFText* caption = new TTFText(0, text, mWidth - 2 * mCaptionInset, mHeight, font, size, 4, colour);
    if (!caption->IsValid()) {
        delete caption;
        return TK_FALSE;
    }
    caption->SetLoc(mX + mCaptionInset, mY, mZ + 1);
    delete mCaption;
    mCaption = caption;
    return TK_TRUE;
}

int Button::ShowState(int state)
{
    if (!IsValid()) return TK_FALSE;
    Control::ShowState(state);
    if (mCaption) mCaption->ShowState(state);
    return TK_TRUE;
}

int Button::SetLoc(int x, int y, int z)
{
    if (!IsValid()) return TK_FALSE;
    if (mCaption) mCaption->SetLoc(x + mCaptionInset, y, z + 1);
    return Control::SetLoc(x, y, z);
}

PopButton::PopButton(int ctrlId, Bitmap* normal, Bitmap* pressed, unsigned long popTime)
    : Button(ctrlId, normal, pressed)
{
    // Must come first, since the next step reads mPopTime; a pop time of 0 has become 100 by then.
    SetPopTime(static_cast<int>(popTime));
    // Far enough in the past that the first touch is taken.
    mLastTouch = ToolkitClock() - static_cast<uint32_t>(mPopTime) - 1;
}

int PopButton::IsValid()
{
    return ActiveArea::IsValid() && mPressedBmp ? TK_TRUE : TK_FALSE;
}

int PopButton::SetPopTime(int ms)
{
    mPopTime = ms < 1 ? DEFAULT_POP_TIME : ms;
    return TK_TRUE;
}

int PopButton::RunCtrl(Sprite* sprite, int command)
{
    if (!IsValid() || !mEnabled) return TK_FALSE;
    // Hold commands skip the pop time check, as they only keep the repeat state up to date and
    // must not flash the button.
    if (command == CMD_HOLD || command == CMD_HOLD_END) {
        ActiveArea::RunCtrl(sprite, command);
        return TK_TRUE;
    }
    const uint32_t now = ToolkitClock();
    if (!TimeHasPassed(now, mLastTouch, static_cast<uint32_t>(mPopTime))) return TK_FALSE;
    mSprite->SetBmp(mPressedBmp, 0);
    // The second picture change carries the pop time as its delay, so the button returns to normal
    // without another call. A silent press also starts the pop time, though it reaches neither
    // sound nor handler.
    mSprite->SetBmp(mNormalBmp, static_cast<unsigned long>(mPopTime));
    mLastTouch = now;
    if (!sprite || command == CMD_SILENT) return TK_FALSE;
    return ActiveArea::RunCtrl(sprite, command);
}

ToggleButton::ToggleButton(int ctrlId, Bitmap* normal, Bitmap* pressed) : Button(ctrlId, normal, pressed)
{
}

int ToggleButton::IsValid()
{
    return ActiveArea::IsValid() && mPressedBmp ? TK_TRUE : TK_FALSE;
}

int ToggleButton::SetPressed(int pressed)
{
    if (!IsValid() || !mEnabled) return TK_FALSE;
    mPressed = pressed ? TK_TRUE : TK_FALSE;
    mSprite->SetBmp(mPressed ? mPressedBmp : mNormalBmp, 0);
    return TK_TRUE;
}

int ToggleButton::RunCtrl(Sprite* sprite, int command)
{
    if (!IsValid() || !mEnabled) return TK_FALSE;
    // Flipped before the command is passed on, so a handler that asks IsPressed sees the new
    // state.
    SetPressed(mPressed ? TK_FALSE : TK_TRUE);
    if (!sprite || command == CMD_SILENT) return TK_FALSE;
    return ActiveArea::RunCtrl(sprite, command);
}

ToggleGroup::ToggleGroup(int mode) : mMode(mode)
{
}

ToggleButton* ToggleGroup::Member(void* target)
{
    // Expects the address of the Control part. Membership is checked before the cast, which has to
    // read the object.
    if (!VerifyCtrl(target)) return nullptr;
    return dynamic_cast<ToggleButton*>(static_cast<Control*>(target));
}

int ToggleGroup::Add(ToggleButton* button)
{
    if (!AddCtrl(button)) return TK_FALSE;
    // A radio group presses its first member at once. A disabled member is not taken, so
    // mSelection stays null and the next one added is tried.
    if (mMode == TOGGLE_RADIO && !mSelection) SetSelection(button->GetCtrlId());
    return TK_TRUE;
}

int ToggleGroup::Remove(ToggleButton* button)
{
    // Cleared first so that the group never names a button it no longer holds; no other member is
    // selected in its place.
    if (mSelection == button) mSelection = nullptr;
    return RemoveCtrl(button);
}

int ToggleGroup::ProcessCommand(void* target, Sprite* sprite, int command)
{
    // The target arrives as a Target pointer, so it is cast back through that type before Member
    // reads it as a Control; the two base parts may lie at different addresses.
    ToggleButton* button = Member(static_cast<Control*>(static_cast<Target*>(target)));
    if (!button || !mEnabled || !button->IsEnabled()) return TK_TRUE;
    // The touched button flips itself in the RunCtrl at the end, so each mode only prepares for
    // that flip. Radio releases all enabled members, the touched one too, which leaves it pressed
    // even if it was pressed before.
    if (mMode == TOGGLE_RADIO) {
        for (Node* n = mHead; n; n = n->next)
            if (ToggleButton* t = dynamic_cast<ToggleButton*>(n->control)) t->SetPressed(TK_FALSE);
        mSelection = button;
    } else if (mMode == TOGGLE_SYNC) {
        // The state the touched button is about to take. With A and B both normal, a touch on A
        // presses B here and A below; a touch on B then releases both and clears mSelection.
        const int coming = button->IsPressed() ? TK_FALSE : TK_TRUE;
        for (Node* n = mHead; n; n = n->next)
            if (n->control != button)
                if (ToggleButton* t = dynamic_cast<ToggleButton*>(n->control)) t->SetPressed(coming);
        mSelection = mSelection ? nullptr : button;
    } else {
        for (Node* n = mHead; n; n = n->next)
            if (n->control != button)
                if (ToggleButton* t = dynamic_cast<ToggleButton*>(n->control)) t->SetPressed(TK_FALSE);
        mSelection = mSelection == button ? nullptr : button;
    }
    button->RunCtrl(sprite, command);
    return TK_TRUE;
}

int ToggleGroup::SetSelection(int ctrlId)
{
    Control* member = GetCtrl(ctrlId);
    if (!member) return TK_FALSE;
    return ProcessCommand(static_cast<Target*>(member), nullptr, CMD_SILENT);
}

int ToggleGroup::GetSelection() const
{
    return mSelection ? mSelection->GetCtrlId() : 0;
}

int ToggleGroup::IsPressed(int ctrlId)
{
    ToggleButton* t = dynamic_cast<ToggleButton*>(GetCtrl(ctrlId));
    return t ? t->IsPressed() : TK_FALSE;
}

int ToggleGroup::SetPressed(int pressed)
{
    for (Node* n = mHead; n; n = n->next)
        if (ToggleButton* t = dynamic_cast<ToggleButton*>(n->control)) t->SetPressed(pressed);
    return TK_TRUE;
}

int ToggleGroup::Enable(int on)
{
    for (Node* n = mHead; n; n = n->next)
        if (ActiveArea* a = dynamic_cast<ActiveArea*>(n->control)) a->Enable(on);
    mEnabled = on ? TK_TRUE : TK_FALSE;
    return TK_TRUE;
}

bool IsSingleIntFormat(const char* format)
{
    return IntFormatConversions(format, "diuoxX", false) == 1;
}

bool IsPlainTextFormat(const char* format)
{
    if (!format || !*format) return false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // Steps onto the second sign of a pair, so "50%%" passes. In "50%" it meets the
        // terminating zero and returns before the loop could run past the end.
        if (*++p != '%') return false;
    }
    return true;
}

Spinner::Spinner(int ctrlId, TextBox* display, ActiveArea* up, ActiveArea* down, char* format, int value, int step)
    : Control(ctrlId), mDisplay(display), mUp(up), mDown(down), mFormat(format ? format : "")
{
    mSprite = new Sprite(nullptr, 0);
    SetRouter(this);
    if (mDisplay) mDisplay->SetRouter(this);
    if (mUp) mUp->SetRouter(this);
    if (mDown) mDown->SetRouter(this);
    SetRange(0, 100);
    SetValue(value);
    SetStep(step);
    Enable(TK_TRUE);
    // SetValue prints only on a change, so a starting value of 0, which mValue already holds,
    // would otherwise never be shown.
    PrintValue();
}

int Spinner::IsValid()
{
    return Control::IsValid() && mDisplay && (mUp || mDown) ? TK_TRUE : TK_FALSE;
}

int Spinner::ProcessCommand(void* target, Sprite*, int)
{
    if (!mEnabled) return TK_TRUE;
    const bool fromUp = mUp && target == static_cast<Target*>(mUp);
    const bool fromDown = mDown && target == static_cast<Target*>(mDown);
    if (!fromUp && !fromDown) return TK_TRUE;
    // In 64 bits: a step near the int range must wrap, not overflow.
    int64_t next = static_cast<int64_t>(mValue) + (fromUp ? mStep : -static_cast<int64_t>(mStep));
    // Passing an end jumps to the other end and drops the remainder: in 0 to 100 with step 30, up
    // from 90 gives 0, not 20, and down from 10 gives 100.
    if (fromUp && next > mMax) next = mMin;
    if (fromDown && next < mMin) next = mMax;
    if (SetValue(static_cast<int>(next))) RunCtrl(nullptr, CMD_SPINNER_CHANGE);
    KG_PlayPreWAV(CLICK_SOUND);
    return TK_TRUE;
}

int Spinner::ShowState(int state)
{
    if (!IsValid()) return TK_FALSE;
    mDisplay->ShowState(state);
    if (mUp) mUp->ShowState(state);
    if (mDown) mDown->ShowState(state);
    return TK_TRUE;
}

int Spinner::SetRange(int minimum, int maximum)
{
    mMin = minimum;
    // Keeps at least two values in the range: 5 to 5 becomes 5 to 6. The current value is then
    // pulled inside.
    mMax = maximum > minimum ? maximum : minimum + 1;
    SetValue(mValue);
    return TK_TRUE;
}

int Spinner::SetStep(int step)
{
    mStep = step == 0 ? 1 : step;
    return TK_TRUE;
}

int Spinner::SetValue(int value)
{
    if (value < mMin) value = mMin;
    if (value > mMax) value = mMax;
    // The result tells whether the value changed after clamping; ProcessCommand sends
    // CMD_SPINNER_CHANGE only on TK_TRUE.
    if (value == mValue) return TK_FALSE;
    mValue = value;
    PrintValue();
    return TK_TRUE;
}

int Spinner::SetValueString(char* format)
{
    mFormat = format ? format : "";
    PrintValue();
    return TK_TRUE;
}

int Spinner::Enable(int on)
{
    mEnabled = on ? TK_TRUE : TK_FALSE;
    return TK_TRUE;
}

std::string Spinner::ValueText() const
{
    char text[SPINNER_TEXT_ROOM];
    // A format from a layout file is used only when it prints exactly one
    // int; anything else would read arguments that were never passed.
    // A text without any conversion reads no argument either: it stands in
    // place of the number ("N/A", a money amount printed beforehand).
    const char* format
        = IsSingleIntFormat(mFormat.c_str()) || IsPlainTextFormat(mFormat.c_str()) ? mFormat.c_str() : "%d";
    // With the value 7, "%03d" gives "007", while "%d of %d" falls back to "7". Longer output is
    // cut to the buffer.
    std::snprintf(text, sizeof text, format, mValue);
    return text;
}

void Spinner::PrintValue()
{
    if (!mDisplay) return;
    std::string text = ValueText();
    mDisplay->SetText(&text[0], 4);
}
