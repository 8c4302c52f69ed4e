// TheftLockScreen: the theft-deterrent lock. It holds the main loop on a
// grey copy of the last picture until the operator's PIN is typed on a
// keypad that only the four hidden corners, touched in order, reveal. It is
// never the shown screen: the loop asks for it through TheftLockRole, and
// its buttons (LockButtons.h) hand their touches to it.
#pragma once
#include <cstdint>

#include "BaseScreen.h"
#include "SingleScreen.h"
#include "ScreenRegistry.h"
#include "TheftDeterrent.h"

class Bitmap;
class Sprite;

class TheftLockScreen : public BaseScreen, public SingleScreen<TheftLockScreen>, public TheftLockRole {
public:
    bool LockDue() const override;
    void HoldLocked() override;

    // The scene over the frozen picture, every part but the PIN text hidden
    // until the corners ask for the keypad; and its removal, the untouched
    // picture put back.
    void BuildScreen() override;
    void ClearScreen() override;
    // The lock has no pop-up an idle player could leave open, and loads its
    // pictures only when it locks.
    void ClearDialogs() override { }
    void LoadGraphics() override { }

    // The keypad: revealed, its prompt line, one key, help.
    void TheftDeterrentGetPIN();
    void UpdatePIN(const char* text);
    void TheftPINClick(const char* label);
    void ShowHelp(bool show);

    Sprite* LockKeypad = nullptr;
    Sprite* LockUnlocked = nullptr;
    Sprite* LockPinButtons[12] = {};
    Sprite* LockHelpButton = nullptr;
    Sprite* LockHelpOk = nullptr;
    Sprite* LockHelpInfo = nullptr;
    Sprite* LockCorners[4] = {};
    Sprite* LockPinText = nullptr;
    char PinEntry[9] = {};
    uint8_t Locked = 0;

private:
    TheftLockScreen() = default;
    ~TheftLockScreen() override = default;
    friend class SingleScreen<TheftLockScreen>;

    Bitmap* copy_ = nullptr;
    Sprite* background_ = nullptr;
    Sprite* lockPicture_ = nullptr;
    Sprite* title_ = nullptr;
    Sprite* contact_ = nullptr;
    Bitmap* pinLit_ = nullptr;
    Bitmap* buttonLit_ = nullptr;
    Bitmap* helpLit_ = nullptr;
    Sprite* helpTexts_[4] = {};
    PinAttempts attempts_;
};
