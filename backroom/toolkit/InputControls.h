// Input controls: the touch area and its buttons, the toggle group and the
// spinner.
//
//  - ActiveArea: an invisible touch area. It plays "click" on a touch
//    (unless its sound is off) and, with auto-repeat on, sends one more
//    CMD_CLICK_LEFT every frame while the screen stays touched.
//  - Button: an area the size of its normal picture, with an optional
//    caption (its own TTFText, always centred).
//  - PopButton: shows its pressed picture for the pop time after a touch and
//    ignores touches within that time.
//  - ToggleButton: flips between pressed and normal on each touch.
//  - ToggleGroup: couples toggle buttons: mode 1 radio (exactly one
//    pressed), 4 synchronised (all follow the touched one), any other value
//    selection (at most one pressed). It routes its members' touches, so a
//    member reacts only through it.
//  - Spinner: steps an int value between a minimum and a maximum with an up
//    and a down area, wrapping at the ends, and prints it into a TextBox.
//    The value format must hold exactly one integer conversion (flags, width
//    and precision allowed, "%%" as text) or none at all (the text alone is
//    shown); any other format prints "%d".
//
// Owns: a button its caption; a spinner its format text. Pictures belong to
// the image controls or the world that loaded them; a spinner's display and
// areas, and a group's members, are controls of their own.
#pragma once
#include <cstdint>
#include <string>

#include "Control.h"

class Bitmap;
class TTFText;
class TextBox;

class ActiveArea : public Control {
public:
    ActiveArea(int ctrlId, int width, int height);

    int IsValid() override;
    int RunCtrl(Sprite* sprite, int command) override;
    int Enable(int on);
    int IsEnabled() const { return mEnabled; }
    int EnableHold(int on);
    int SoundOn(int on);

protected:
    int mEnabled = TK_FALSE;
    int mHoldEnabled = TK_FALSE;
    int mSoundOn = TK_TRUE;
    int mHoldState = TK_TRUE; // 0 while a repeat runs, -1 idle
    EventClick* mClick = nullptr;
    EventClickHold* mHold = nullptr;
};

class Button : public ActiveArea {
public:
    Button(int ctrlId, Bitmap* normal, Bitmap* pressed);
    ~Button() override;

    int ShowState(int state) override;
    int SetLoc(int x, int y, int z) override;
    virtual int SetBmps(Bitmap* normal, Bitmap* pressed);
    virtual int SetText(char* text, char* font, int size, int colour);
    TTFText* GetCaption() const { return mCaption; }
    // The captions set from now on keep this far inside the face's left and
    // right edges (its bevel), drawn smaller where they would not fit.
    void SetCaptionInset(int px) { mCaptionInset = px < 0 ? 0 : px; }

protected:
    Bitmap* mNormalBmp = nullptr;
    Bitmap* mPressedBmp = nullptr;
    TTFText* mCaption = nullptr;
    int mCaptionInset = 0;
};

class PopButton : public Button {
public:
    PopButton(int ctrlId, Bitmap* normal, Bitmap* pressed, unsigned long popTime);

    int IsValid() override;
    int RunCtrl(Sprite* sprite, int command) override;
    int SetPopTime(int ms);

private:
    int mPopTime = 100;
    uint32_t mLastTouch = 0;
};

class ToggleButton : public Button {
public:
    ToggleButton(int ctrlId, Bitmap* normal, Bitmap* pressed);

    int IsValid() override;
    int RunCtrl(Sprite* sprite, int command) override;
    int SetPressed(int pressed);
    int IsPressed() const { return mPressed; }

private:
    int mPressed = TK_FALSE;
};

constexpr int TOGGLE_RADIO = 1;
constexpr int TOGGLE_SYNC = 4;
constexpr int TOGGLE_SELECT = 0;

class ToggleGroup : public GControl {
public:
    explicit ToggleGroup(int mode);

    int ProcessCommand(void* target, Sprite* sprite, int command) override;
    using GControl::Add;
    using GControl::Remove;
    virtual int Add(ToggleButton* button);
    virtual int Remove(ToggleButton* button);
    int SetSelection(int ctrlId);
    int GetSelection() const;
    int IsPressed(int ctrlId);
    int SetPressed(int pressed);
    int Enable(int on);
    int GetMode() const { return mMode; }

private:
    ToggleButton* Member(void* target);

    ToggleButton* mSelection = nullptr;
    int mMode;
    int mEnabled = TK_TRUE;
};

class Spinner : public Control, public Router {
public:
    Spinner(int ctrlId, TextBox* display, ActiveArea* up, ActiveArea* down, char* format, int value, int step);

    using Control::ProcessCommand;
    int ProcessCommand(void* target, Sprite* sprite, int command) override;
    int IsValid() override;
    int ShowState(int state) override;
    int SetRange(int minimum, int maximum);
    int SetStep(int step);
    int SetValue(int value);
    int GetValue() const { return mValue; }
    int SetValueString(char* format);
    int Enable(int on);
    // The text the value is shown with.
    std::string ValueText() const;

private:
    void PrintValue();

    TextBox* mDisplay;
    ActiveArea* mUp;
    ActiveArea* mDown;
    std::string mFormat;
    int mValue = 0;
    int mMin = 0;
    int mMax = 100;
    int mStep = 1;
    int mEnabled = TK_FALSE;
};

// True when format holds exactly one conversion of one int (d, i, u, o, x
// or X, with flags, width and precision but no '*' and no length), and
// nothing else but text and "%%".
bool IsSingleIntFormat(const char* format);
// True when format is a non-empty text without any conversion ("%%" is
// text): a spinner prints it in place of its value.
bool IsPlainTextFormat(const char* format);

// The longest text a spinner prints.
constexpr size_t SPINNER_TEXT_ROOM = 2100;
