// RalvoLoginScreen: the tournament login. A player types his handle and PIN
// on the on-screen keys (or an attached keyboard, which the main loop hands
// over through TournamentLoginRole); found in the player table, he becomes
// NT_CurRecord and the tournament menu takes over. A player not found may
// register: the screen asks the personal items the tournament setup wants,
// the login name and the PIN twice, shows a review page and a disclaimer,
// and stores the new player.
//
// One instance (GetInstance / DeleteInstance), registered under
// SCREENTYPE_TOURN_LOGIN. Everything runs on the main loop. The screen owns
// its groups, sprites, work bitmaps and the pictures it loads. A remembered
// login offers the handle for 120 s; the PIN is always typed again, never
// logged or shown, and its bytes are wiped once the check is done, at
// ResetLogin and when the screen goes.
#pragma once
#include <cstdint>
#include <ctime>

#include "BaseScreen.h"
#include "SingleScreen.h"
#include "Events.h"
#include "RalvoLoginRules.h"
#include "ScreenRoles.h"
#include "TournamentLink.h"

struct BITMAP;
class Bitmap;
class Sprite;
class ButtonGroup;
class BackToRalvoMenuButton;

// The cursor's blink: flips the sprite's depth sign every interval ms,
// which takes it behind the background and back. Never ends.
class seBlink : public EventO {
public:
    explicit seBlink(unsigned long interval);
    ~seBlink() override { }
    int DoIt(Sprite* sprite, int) override;

    uint32_t NextSwitch;
    uint32_t Interval;
};

// Composes a registration title ("Enter First Name:"; prompt first in
// German) into out (101 bytes); returns out.
char* GetEnterString(char* out, const char* prompt);

class MonthButton;

class RalvoLoginScreen : public BaseScreen,
                         public SingleScreen<RalvoLoginScreen>,
                         public TournamentLoginRole,
                         public WordedScreenRole {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override { }
    void ClearDialogs() override;
    void LoadGraphics() override;
    void TextUp() override;
    void TextDown() override;

    // TournamentLoginRole
    void KeyHit(char key, bool automatic) override;
    // WordedScreenRole: the month picker's names in the language now current.
    void FollowLanguage() override;
    void ResetLogin() override;
    void RenewLogin() override;

    // The birthday pickers' button face ("ralvo/login/pickbutn") as the
    // stand-in art paints it: their labels' box where the picture is missing.
    static constexpr int kPickerFaceW = 60, kPickerFaceH = 40;

    void SetLoginTime(long t) { LoginTime = t; }
    time_t GetLoginTime() const { return LoginTime; }
    void PromptInput();
    void ShowTitle(const char* text);
    void NewPlayerPrompt();
    void NewPlayerPromptDone(unsigned char answer);

    // Registration.
    void NewPlayer();
    void FillData(bool labelOnly);
    void FillAllData();
    int CheckFoulName();
    void DisplayData();
    void SelectLine();
    void Disclaimer();
    void DrawDisclaimerText();
    void DisclaimerAccept();

    // Keyboards.
    void ShowButtons(unsigned char mode, unsigned long delay);
    Sprite* KeyButtonFactory(char key);
    void MakeKB(bool layout);
    void ClearKeyBuf();
    static void CursorBlink(Sprite* sprite, unsigned long interval);

    // For the tests: what the screen holds now.
    int CurrentItem() const { return Item; }
    const char* Entry() const { return KeyBuf; }
    const char* Slot(int n) const { return n >= 0 && n < login::SLOT_COUNT ? Slots[n] : ""; }
    const char* RememberedHandle() const { return RememberHandle; }
    uint8_t Layout() const { return KBLayout; }

    char DisclaimerLines[40][80] = {};
    uint16_t DisclaimerCount = 0;
    uint16_t DisclaimerFirst = 0;

private:
    RalvoLoginScreen();
    ~RalvoLoginScreen() override;
    friend class SingleScreen<RalvoLoginScreen>;

    void ReadDisclaimer();
    // The month picker's twelve names at one size, on its buttons (made
    // when `Months` holds none yet).
    void LabelMonths();
    // The report's word that the current item's page stands, said once its
    // keys (or picker, question, agreement) have been drawn in place.
    void PageStands();
    void CompleteItem();
    void AppendChar(char key);
    void RemoveTyped();
    void PlaceCursor();
    void Message(const char* text, int w, int x);
    void DayPicker();
    void LoginCheck();
    void WipeSecrets();
    void ForgetRemembered();
    // Copies a w x h rectangle of src to (dx, dy) of the static background
    // and of the screen.
    static void ToBackground(BITMAP* src, int sx, int sy, int w, int h, int dx, int dy, bool masked);
    Sprite* KeySprite(Bitmap* normal, Bitmap* pressed, char key, const char* markup, int w, int h, int ty);

    Bitmap* Background = nullptr;
    Sprite* DisclaimerText = nullptr;
    Sprite* DisclaimerMarker = nullptr;
    int CheckResult = 0;
    char KeyBuf[login::KEYBUF_SIZE] = {};
    int KeyCount = 0;
    char Slots[login::SLOT_COUNT][login::SLOT_SIZE] = {};
    uint8_t KBLayout = 0;
    BITMAP* TitleWork = nullptr;
    BITMAP* SummaryWork = nullptr;
    BITMAP* CharCell = nullptr;
    BITMAP* CleanSummary = nullptr;
    BITMAP* CleanTitle = nullptr;
    Sprite* Cursor = nullptr;
    Sprite* Highlight = nullptr;
    Bitmap* KeyBmp = nullptr;
    Bitmap* KeyPressedBmp = nullptr;
    Bitmap* SpaceBmp = nullptr;
    Bitmap* DoneBmp = nullptr;
    Bitmap* ChangeBmp = nullptr;
    Bitmap* BackBmp = nullptr;
    Bitmap* UpBmp = nullptr;
    Bitmap* DownBmp = nullptr;
    Bitmap* NoBmp = nullptr;
    int Item = 0;
    int Echo = 1;
    char RememberHandle[11] = {};
    time_t LoginTime = 0;
    uint8_t MaxLen = 0;
    int ReviewLine = 3;
    uint8_t FromReview = 0;
    uint8_t MinLen = 0;
    int CursorX = 640;
    int CursorY = 133;
    BackToRalvoMenuButton* BackSpot = nullptr;
    ButtonGroup* LoginGroup = nullptr;
    ButtonGroup* Keypad = nullptr;
    ButtonGroup* Letters = nullptr;
    ButtonGroup* BackGroup = nullptr;
    ButtonGroup* ReviewButtons = nullptr;
    ButtonGroup* GenderPicker = nullptr;
    ButtonGroup* MonthPicker = nullptr;
    MonthButton* Months[12] = {};
    // The language the month names were made in (0 before).
    uint32_t WordsLanguage = 0;
    ButtonGroup* DayPickerGroup = nullptr;
    ButtonGroup* DisclaimerGroup = nullptr;
    ButtonGroup* ReviewData = nullptr;
    login::LoginPacing Pacing;

    static ButtonGroup* PromptGroup;
    static Bitmap* DisclaimerBmps[4];
    static uint8_t PreFilled;
    static char Title[101];
    static Bitmap* PickButton;
};
