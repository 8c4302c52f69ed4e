// The keyboard login and registration flow.
#include "NTLogin.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "DialInfo.h"
#include "Fonts.h"
#include "Graphics.h"
#include "Languages.h"
#include "MachineRoot.h"
#include "NTInputBox.h"
#include "NTPlayerRecord.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "StopRequest.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"

char NT_LastLoginName[11] = {};
char NT_LastLoginPIN[5] = {};
uint32_t NT_LastLoginLanguage = 0;
time_t NT_LoginExpired = 0;
uint8_t NT_ErrLoginTimes = 0;
char NT_LastErrLoginName[11] = {};
uint8_t OnlyDONEHasBeenPressed = 0;
uint8_t IsSpecScr = 0;
char NT_BirthStr[16] = " (D/M/Y)";

namespace {

constexpr unsigned short kKeyFlags = 1088;
constexpr unsigned long kEntryMs = 60000;
constexpr int kSpecX = 28, kNewX = 25, kNewY = 113, kButtonsY = 420;
constexpr int kBspaceX = 162, kSpaceX = 270, kDoneX = 488;
constexpr unsigned char kTermsItem = 30;
constexpr unsigned short kRefusalFlags = 64;
constexpr int kPromptX = 320, kPinPromptX = 575, kPromptY = 110;
constexpr unsigned kNoticeMs = 2000;

// How an entry in a box ended (NT_InputLoop).
enum InputEnd : int { kInputLeft = 0, kInputDone = 1, kInputNewPlayer = 2 };
// How one pass of the login ended (NT_ProcessLogin).
enum PassEnd : int { kPassCancelled = 0, kPassDone = 1, kPassAgain = 2 };

// The entry items the flow treats on their own; the prompts share their
// numbers, and the prompts past the items follow.
constexpr unsigned char kItemHandle = 0;
constexpr unsigned char kItemPin = 1;
constexpr unsigned char kItemFirstName = 2;
constexpr unsigned char kItemGender = 4;
constexpr unsigned char kItemBirthday = 5;
constexpr unsigned char kItemCity = 7;
constexpr unsigned char kItemRegion = 8;
constexpr unsigned char kItemCountry = 10;
constexpr unsigned char kItemEmail = 12;
constexpr unsigned char kItemCompany = 13;
constexpr unsigned char kPromptPinAgain = 14;
constexpr unsigned char kPromptHandleTaken = 15;
constexpr unsigned char kPromptPinRecovery = 16;
constexpr unsigned char kPromptNoPinFound = 18;
constexpr unsigned char kPromptMonth = 19;
constexpr unsigned char kPromptDay = 20;
// An item's skip flag: it must be filled, or it is not asked at all.
constexpr unsigned char kMustFill = 0, kNotAsked = 2;

// The looks of the NEWPLAYER button, as its pictures are kept.
enum ButtonLook : int { kLookNormal = 0, kLookLit = 1, kLookPressed = 2 };
// Idle calls of the login boxes after which the NEWPLAYER button lights,
// and after which it goes back to normal and the count starts again.
constexpr unsigned long kLightAfterCalls = 10000, kDimAfterCalls = 30000;

struct LoginPictures {
    Bitmap* Back = nullptr;
    Bitmap* Keys = nullptr;
    Bitmap* SpecKeys = nullptr;
    Bitmap* Spec = nullptr;
    Bitmap* AZ = nullptr;
    Bitmap* Bspace = nullptr;
    Bitmap* Space = nullptr;
    Bitmap* Done = nullptr;
    Bitmap* NewPlayer[3] = {nullptr, nullptr, nullptr}; // normal, highlighted, pressed
    Bitmap* NewPlayerBack = nullptr;
    Bitmap* KeysBack = nullptr; // the screen under the main keyboard, before its keys
    Bitmap* SpecBack = nullptr; // the screen under the special keyboard while it is up
};
LoginPictures g_pics;
unsigned long g_newPlayerCalls = 0;
bool g_newPlayerShown = false;

Bitmap* Load(const char* name, bool trans)
{
    Bitmap* b = new Bitmap(0, 0, trans ? 1 : 0, &KGlob.Video, 16);
    if (!b->LoadPCX(name, -1, 8, 0)) {
        delete b;
        return nullptr;
    }
    return b;
}

void LoadPictures()
{
    g_pics.Back = Load("N_TOURN/NT_LOGBK", false);
    g_pics.Keys = Load("N_TOURN/NT_KEYBD", true);
    g_pics.SpecKeys = Load("N_TOURN/NT_SPECKB", true);
    g_pics.Spec = Load("N_TOURN/NT_SPEC", true);
    g_pics.AZ = Load("N_TOURN/NT_AZ", true);
    g_pics.Bspace = Load("N_TOURN/NT_BSPACE", true);
    g_pics.Space = Load("N_TOURN/NT_SPACE", true);
    g_pics.Done = Load("N_TOURN/NT_DONE", true);
    g_pics.NewPlayer[kLookNormal] = Load("N_TOURN/NT_NEWPL", true);
    g_pics.NewPlayer[kLookLit] = Load("N_TOURN/NT_NEWPLH", true);
    g_pics.NewPlayer[kLookPressed] = Load("N_TOURN/NT_NEWPLP", true);
    for (int i = 0; i < NT_PROMPTS; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "N_TOURN/NT_PRM%02d", i);
        NT_PromptBmps[i] = Load(name, true);
    }
    NT_NewplayerConfirmBmp1 = Load("N_TOURN/NT_NPCF1", true);
    NT_NewplayerConfirmBmp2 = Load("N_TOURN/NT_NPCF2", true);
    NT_LoginAsNewplayerBmp = Load("N_TOURN/NT_LOGNEW", true);
}

void FreePictures()
{
    for (Bitmap** b : {&g_pics.Back, &g_pics.Keys, &g_pics.SpecKeys, &g_pics.Spec, &g_pics.AZ, &g_pics.Bspace,
             &g_pics.Space, &g_pics.Done, &g_pics.NewPlayer[0], &g_pics.NewPlayer[1], &g_pics.NewPlayer[2],
             &g_pics.NewPlayerBack, &g_pics.KeysBack, &g_pics.SpecBack, &NT_NewplayerConfirmBmp1,
             &NT_NewplayerConfirmBmp2, &NT_LoginAsNewplayerBmp}) {
        delete *b;
        *b = nullptr;
    }
    for (int i = 0; i < NT_PROMPTS; ++i) {
        delete NT_PromptBmps[i];
        delete NT_PromptBack[i];
        NT_PromptBmps[i] = nullptr;
        NT_PromptBack[i] = nullptr;
    }
}

void Show(Bitmap* b, int x, int y)
{
    if (b) b->Display(x, y);
}

void AddButton(Bitmap* b, const char* zone, int x, int y)
{
    if (!b) return;
    b->Display(x, y);
    KGlob.Mouse.AddZone(zone, x, y, b->Width, b->Height);
}

BmpFont* BoxFont()
{
    return KGraphics::Fonts[6];
} // "18x18w"

bool Is(const char* zone, const char* name)
{
    return zone && strcasecmp(zone, name) == 0;
}

void Sound(const char* name, unsigned short flags = kKeyFlags)
{
    PlayPreWave(name, flags);
}

// Walks the main keyboard's keys, row by row, with the top left of each;
// true as soon as `visit` is done (true) with one.
template <class Visit> bool WalkMainKeys(Visit visit)
{
    for (int r = 0; r < 4; ++r) {
        int x = NT_KB_X;
        for (const char* c = NT_MAIN_KEYS[r]; *c; ++c) {
            if (*c == ' ') {
                x += NT_KEY_PITCH_X / 2;
                continue;
            }
            if (visit(*c, x, NT_KB_Y + r * NT_KEY_PITCH_Y)) return true;
            x += NT_KEY_PITCH_X;
        }
    }
    return false;
}

// The main keyboard's keys as touch zones ("A:020:238:054:050").
void AddMainKeyZones()
{
    WalkMainKeys([](char c, int x, int y) {
        char zone[32];
        std::snprintf(zone, sizeof zone, "%c:%03d:%03d:%03d:%03d", c, x, y, NT_KEY_W, NT_KEY_H);
        KGlob.Mouse.AddZone(zone, x, y, NT_KEY_W, NT_KEY_H);
        return false;
    });
}

void ShowNewPlayerButton(ButtonLook look)
{
    if (g_newPlayerShown && g_pics.NewPlayer[look]) g_pics.NewPlayer[look]->Display(kNewX, kNewY);
}

void RemoveNewPlayerButton()
{
    if (!g_newPlayerShown) return;
    g_newPlayerShown = false;
    KGlob.Mouse.RemoveZone("NEWPLAYER");
    if (g_pics.NewPlayerBack) g_pics.NewPlayerBack->Display(kNewX - 5, kNewY - 5);
}

constexpr int kSpecLeft = 320 - NT_SPEC_W / 2, kSpecTop = 240 - NT_SPEC_H / 2;

void HideSpecialKeyboard()
{
    if (!IsSpecScr) return;
    NT_ReleaseSpecKeyMouse();
    Show(g_pics.SpecBack, kSpecLeft, kSpecTop);
    Show(g_pics.Keys, NT_KB_X, NT_KB_Y);
    AddButton(g_pics.Spec, "SPEC", kSpecX, kButtonsY);
}

// The main keyboard gives way to the special one: its keys are wiped (the
// special keyboard does not cover all of them) and what lies under the
// special one is kept for its going.
void ShowSpecialKeyboard()
{
    if (IsSpecScr || !g_pics.SpecKeys) return;
    Show(g_pics.KeysBack, NT_KB_X, NT_KB_Y);
    if (!g_pics.SpecBack) g_pics.SpecBack = new Bitmap(NT_SPEC_W, NT_SPEC_H, 0, &KGlob.Video, 16);
    g_pics.SpecBack->CopyFromScreen(kSpecLeft, kSpecTop);
    g_pics.SpecKeys->Display(kSpecLeft, kSpecTop);
    NT_InitSpecKeyMouse();
    Show(g_pics.AZ, kSpecX, kButtonsY);
}

// The text a key zone stands for, and whether it belongs to the special
// keyboard; false for any other zone.
bool KeyOfZone(const char* zone, char* c, bool* special)
{
    if (!zone || !zone[0] || (zone[1] != ':' && zone[1] != '=') || std::strlen(zone) != 17) return false;
    *c = zone[0];
    *special = zone[1] == '=';
    return true;
}

// A text item's place in NT_CurRecord and its width.
char* ItemPlace(unsigned char item)
{
    NT_RECORD& r = NT_CurRecord;
    switch (item) {
    case 2:
        return r.firstName;
    case 3:
        return r.lastName;
    case 4:
        return r.sex;
    case 5:
        return r.birthday;
    case 6:
        return r.address;
    case 7:
        return r.city;
    case 8:
        return r.state;
    case 9:
        return r.postalCode;
    case 10:
        return r.country;
    case 11:
        return r.phone;
    case 12:
        return r.email;
    case 13:
        return r.optional;
    default:
        return nullptr;
    }
}

unsigned char SkipFlag(unsigned char item)
{
    NT_SysSetup setup;
    return setup.ItemSkipable(item);
}

void PadTo(char* place, size_t width, const char* text)
{
    const size_t n = strnlen(text, width);
    std::memcpy(place, text, n);
    std::memset(place + n, ' ', width - n);
    place[width] = 0;
}

std::string Trimmed(const char* text)
{
    std::string s(text ? text : "");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ShowPrompt(unsigned char prompt, int x = kPromptX)
{
    NT_DisplayPrompt(prompt, x, kPromptY);
}

void HidePrompt(unsigned char prompt, int x = kPromptX)
{
    NT_RemovePrompt(prompt, x, kPromptY);
}

void BlinkPrompt(unsigned char prompt)
{
    HidePrompt(prompt);
    KGlob.System.Delay(100);
    ShowPrompt(prompt);
}

// A prompt that tells the player something, up for a while (with a sound
// when one is named).
void ShowNotice(unsigned char prompt, const char* sound = nullptr)
{
    ShowPrompt(prompt);
    if (sound) Sound(sound, kRefusalFlags);
    KGlob.System.Delay(kNoticeMs);
    HidePrompt(prompt);
}

// Whether a touch-zone poll saw no touch to act on.
bool Untouched(const char* zone)
{
    return !zone || Is(zone, "NULL") || Is(zone, "PRESS");
}

void WipePin(char* pin, size_t size)
{
    volatile char* p = pin;
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

bool AllDigits(const char* text, size_t n)
{
    if (strnlen(text, n + 1) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int DaysIn(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Whether the machine shows birthdays day first.
bool DayFirst()
{
    return std::strstr(NT_BirthStr, "D/M") != nullptr;
}

// A birthday in the order the machine shows it.
void BirthdayText(char (&text)[24], int day, int month, int year)
{
    if (DayFirst())
        std::snprintf(text, sizeof text, "%d/%d/%d", day, month, year);
    else
        std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
}

// Reads a number of exactly `digits` digits into a box until it lies in
// lo..hi; false when the player left the box.
bool AskNumber(IPB* box, size_t digits, int lo, int hi, int* value)
{
    for (;;) {
        if (NT_InputLoop(box, 1, 0) != kInputDone) return false;
        const char* text = box->GetString();
        if (AllDigits(text, digits)) {
            *value = std::atoi(text);
            if (*value >= lo && *value <= hi) return true;
        }
        Sound("menunot", kRefusalFlags);
        box->SetString("");
    }
}

unsigned char CurrentLanguageIndex()
{
    const uint32_t lang = NVRAMData.CurrentLanguage;
    return lang ? static_cast<unsigned char>(__builtin_ctz(lang)) : 0;
}

int NewPlayerPasses(char* preset)
{
    int r;
    do {
        r = NT_ProcessLogin(1, preset);
        preset = nullptr;
    } while (r == kPassAgain);
    return r;
}

} // namespace

bool NT_KeyPlace(char c, bool special, int* x, int* y)
{
    if (special) {
        for (const NT_SpecRow& row : NT_SPEC_ROWS)
            if (const char* k = std::strchr(row.Keys, c); k && c) {
                *x = row.X + static_cast<int>(k - row.Keys) * NT_SPEC_KEY_W;
                *y = row.Y;
                return true;
            }
        return false;
    }
    return WalkMainKeys([&](char k, int kx, int ky) {
        if (k != c) return false;
        *x = kx;
        *y = ky;
        return true;
    });
}

void NT_InitSpecKeyMouse()
{
    KGlob.Mouse.Push();
    for (const NT_SpecRow& row : NT_SPEC_ROWS)
        for (const char* c = row.Keys; *c; ++c) {
            const int x = row.X + static_cast<int>(c - row.Keys) * NT_SPEC_KEY_W;
            char zone[32];
            std::snprintf(zone, sizeof zone, "%c=%03d:%03d:%03d:%03d", *c, x, row.Y, NT_SPEC_KEY_W, NT_SPEC_KEY_H);
            KGlob.Mouse.AddZone(zone, x, row.Y, NT_SPEC_KEY_W, NT_SPEC_KEY_H);
        }
    KGlob.Mouse.AddZone("SPEC", kSpecX, kButtonsY, g_pics.AZ ? g_pics.AZ->Width : 120, 50);
    KGlob.Mouse.AddZone("BSPACE", kBspaceX, kButtonsY, g_pics.Bspace ? g_pics.Bspace->Width : 100, 50);
    KGlob.Mouse.AddZone("SPACE", kSpaceX, kButtonsY, g_pics.Space ? g_pics.Space->Width : 200, 50);
    KGlob.Mouse.AddZone("DONE", kDoneX, kButtonsY, g_pics.Done ? g_pics.Done->Width : 130, 50);
    IsSpecScr = 1;
}

void NT_ReleaseSpecKeyMouse()
{
    if (!IsSpecScr) return;
    KGlob.Mouse.Pop();
    IsSpecScr = 0;
}

void NT_AnimateKeyboardPress(
    Bitmap* keyboard, Bitmap* background, int x, int y, int w, int h, float scale, int kx, int ky)
{
    if (!keyboard) return;
    if (x + w > 639) w = 639 - x;
    if (y + h > 479) h = 479 - y;
    if (w < 1 || h < 1) return;
    Bitmap under(w, h, 0, &KGlob.Video, 16);
    under.CopyFromScreen(x, y);
    Bitmap key(w, h, 1, &KGlob.Video, 16);
    keyboard->CopyToBitmap(&key, x - kx, y - ky, w, h, 0, 0);
    const int sw = static_cast<int>(w * scale);
    const int sh = static_cast<int>(h * scale);
    if (background)
        background->DisplayRegion(x - kx, y - ky, w, h, x, y);
    else
        under.Display(x, y);
    key.SetScale(sw, sh);
    key.Display(x + (w - sw) / 2, y + (h - sh) / 2);
    KGlob.System.Delay(100);
    under.Display(x, y);
}

void Handle_New_Player_Button()
{
    ++g_newPlayerCalls;
    if (g_newPlayerCalls == kLightAfterCalls) ShowNewPlayerButton(kLookLit);
    if (g_newPlayerCalls >= kDimAfterCalls) {
        ShowNewPlayerButton(kLookNormal);
        g_newPlayerCalls = 0;
    }
}

namespace {

// DONE ends the entry with the box drawn once without its cursor.
int PressDone(IPB* box)
{
    Sound("hsdone");
    NT_AnimateKeyboardPress(g_pics.Done, nullptr, kDoneX, kButtonsY, g_pics.Done ? g_pics.Done->Width : 0,
        g_pics.Done ? g_pics.Done->Height : 0, 0.8f, kDoneX, kButtonsY);
    box->SetCursorOff();
    box->Display();
    box->SetCursorOn();
    return kInputDone;
}

// NEWPLAYER flashes pressed and goes, and whoever was typed in is blanked.
int PressNewPlayer()
{
    Sound("cow3");
    ShowNewPlayerButton(kLookPressed);
    KGlob.System.Delay(100);
    RemoveNewPlayerButton();
    NT_ForgetPlayer(&NT_CurRecord);
    return kInputNewPlayer;
}

// A character key of either keyboard, pressed on screen and added; a key of
// the special keyboard also puts the main one back.
void TypeCharacter(IPB* box, const char* zone, bool digitsOnly)
{
    char c;
    bool special;
    if (!KeyOfZone(zone, &c, &special)) return;
    if (digitsOnly && (c < '0' || c > '9')) return;
    Sound("hskey");
    int kx = 0, ky = 0;
    if (special && NT_KeyPlace(c, true, &kx, &ky))
        NT_AnimateKeyboardPress(
            g_pics.SpecKeys, nullptr, kx, ky, NT_SPEC_KEY_W, NT_SPEC_KEY_H, 0.8f, kSpecLeft, kSpecTop);
    else if (!special && NT_KeyPlace(c, false, &kx, &ky))
        NT_AnimateKeyboardPress(g_pics.Keys, nullptr, kx, ky, NT_KEY_W, NT_KEY_H, 0.8f, NT_KB_X, NT_KB_Y);
    box->AddAChar(c);
    if (special) HideSpecialKeyboard();
}

// A touch that edits the box: the keyboard switch, backspace, space or a
// character (digit entries take neither the switch nor a space).
void PressKey(IPB* box, const char* zone, bool digitsOnly)
{
    if (Is(zone, "SPEC") && !digitsOnly) {
        Sound("hskey");
        if (IsSpecScr)
            HideSpecialKeyboard();
        else
            ShowSpecialKeyboard();
    } else if (Is(zone, "BSPACE")) {
        Sound("hskey");
        box->BackSpace();
    } else if (Is(zone, "SPACE") && !digitsOnly) {
        Sound("hskey");
        box->AddAChar(' ');
    } else {
        TypeCharacter(box, zone, digitsOnly);
    }
}

} // namespace

int NT_InputLoop(IPB* box, unsigned char digitsOnly, unsigned char stars)
{
    if (!box) return kInputLeft;
    box->SetShowStar(stars);
    unsigned long deadline = SystemTimer() + kEntryMs;
    for (;;) {
        box->Display();
        if (box->IdleAction) box->IdleAction();
        KGlob.System.CheckKey();
        const char* zone = KGlob.Mouse.CheckLoc(0);
        // A stop request leaves the box as the player would.
        if (Is(zone, "ESCAPE") || SystemTimer() > deadline || StopRequest::Pending()) {
            Sound("cow3");
            return kInputLeft;
        }
        if (Untouched(zone)) {
            std::this_thread::yield();
            continue;
        }
        deadline = SystemTimer() + kEntryMs;
        if (Is(zone, "DONE")) return PressDone(box);
        // Any other touch is typing: the remembered login is no longer
        // offered as it stood.
        OnlyDONEHasBeenPressed = 0;
        NT_LoginExpired = NT_Now() - 1;
        if (Is(zone, "NEWPLAYER")) return PressNewPlayer();
        PressKey(box, zone, digitsOnly);
    }
}

namespace {

// The kinds of pop-up box ProcessExtraBox puts up.
enum ExtraBoxKind : unsigned char { kMonthBox = 1, kDayBox = 2, kSexBox = 3, kReviewBox = 6, kTermsBox = 7 };
// Answers of the boxes beside the month, day and review item picked.
constexpr int kNoChoice = -1;
constexpr int kFemale = 0, kMale = 1;
constexpr int kTermsDeclined = 0, kTermsAccepted = 1;

// One pop-up box over the login screen: its frame, what lay under it, its
// buttons (each a touch zone of the box's own layer) and, on the review page,
// the entries listed and the one selected.
class ExtraBox {
public:
    explicit ExtraBox(unsigned char kind);
    ~ExtraBox();
    ExtraBox(const ExtraBox&) = delete;
    ExtraBox& operator=(const ExtraBox&) = delete;

    // Puts up the box's buttons (or text); the time the player has to choose.
    unsigned long Build(unsigned long value);
    // Waits for a touch that answers the box; -1 none (or as the box says).
    int WaitForChoice(unsigned long ms);

private:
    void Label(const char* text, int x, int y, int lw, int lh);
    void TextButton(const char* text, const char* zone, int x, int y);
    void PictureButton(const char* name, const char* zone, int x, int y, const char* text);
    void ShowMonths();
    void ShowDays(unsigned long days);
    void ShowSexes();
    void ShowReview();
    void DrawReview();
    void ShowTerms();
    void MoveReviewSelection(bool up);
    // The answer a touched zone gives: true with *result set when it ends
    // the box.
    bool Answer(const char* zone, int* result);

    const unsigned char Kind;
    Bitmap* Pic;
    const int W, H, Left, Top;
    std::unique_ptr<Bitmap> Under;
    BmpFont* Font = nullptr;
    Bitmap* Button = nullptr;
    std::vector<Bitmap*> Owned;
    int Selected = 2;
    std::vector<int> ReviewItems;
};

const char* FrameOf(unsigned char kind)
{
    return kind == kReviewBox ? "N_TOURN/NT_PIALL" : kind == kTermsBox ? "N_TOURN/NT_TERM" : "N_TOURN/NT_MSGBK";
}

ExtraBox::ExtraBox(unsigned char kind)
    : Kind(kind), Pic(Load(FrameOf(kind), false)), W(Pic ? Pic->Width : 420), H(Pic ? Pic->Height : 300),
      Left(320 - W / 2), Top(165 - H / 2)
{
    Under = std::make_unique<Bitmap>(W, H, 0, &KGlob.Video, 16);
    Under->CopyFromScreen(Left, Top);
    Show(Pic, Left, Top);
    KGlob.Mouse.Push();
    Font = BoxFont();
    if (Font) {
        Font->SetColorEffect(0, 0, 0, 0);
        Font->SetJustify(2, 0);
    }
    Button = Load("N_TOURN/NT_MESSB", true);
}

ExtraBox::~ExtraBox()
{
    KGlob.Mouse.Pop();
    Under->Display(Left, Top);
    for (Bitmap* b : Owned) delete b;
    delete Button;
    delete Pic;
}

void ExtraBox::Label(const char* text, int x, int y, int lw, int lh)
{
    if (Font)
        Font->DisplayWithSmackedFont(text, x, y, static_cast<unsigned short>(lw), static_cast<unsigned short>(lh), 0,
            NVRAMData.CurrentLanguage, 0, 1);
}

void ExtraBox::TextButton(const char* text, const char* zone, int x, int y)
{
    Show(Button, x, y);
    Label(NT_Phrase(text), x + 10, y + 12, 96, 20);
    KGlob.Mouse.AddZone(zone, x, y, Button ? Button->Width : 116, Button ? Button->Height : 44);
}

void ExtraBox::PictureButton(const char* name, const char* zone, int x, int y, const char* text)
{
    Bitmap* b = Load(name, true);
    Owned.push_back(b);
    Show(b, x, y);
    if (text) Label(text, x, y + (b ? b->Height / 2 - 10 : 10), b ? b->Width : 55, 20);
    KGlob.Mouse.AddZone(zone, x, y, b ? b->Width : 55, b ? b->Height : 45);
}

void ExtraBox::ShowMonths()
{
    static const char* const kMonths[12]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        char zone[16]; // room for any int, not only 0..11
        std::snprintf(zone, sizeof zone, "MON%d", m);
        PictureButton(
            "N_TOURN/NT_MON", zone, Left + 15 + (m % 3) * 130, Top + 20 + (m / 3) * 65, NT_Phrase(kMonths[m]));
    }
}

void ExtraBox::ShowDays(unsigned long days)
{
    for (unsigned long d = 0; d < days && d < 31; ++d) {
        char zone[8], text[4];
        std::snprintf(zone, sizeof zone, "DAY%lu", d);
        std::snprintf(text, sizeof text, "%02lu", d + 1);
        PictureButton("N_TOURN/NT_DAY", zone, Left + 8 + static_cast<int>(d % 7) * 58,
            Top + 15 + static_cast<int>(d / 7) * 51, text);
    }
}

void ExtraBox::ShowSexes()
{
    PictureButton("N_TOURN/NT_FEML", "FEMALE", Left + 50, Top + 120, nullptr);
    PictureButton("N_TOURN/NT_MALE", "MALE", Left + W - 190, Top + 120, nullptr);
}

void ExtraBox::ShowReview()
{
    for (unsigned char item = kItemFirstName; item <= kItemCompany; ++item)
        if (SkipFlag(item) != kNotAsked) ReviewItems.push_back(item);
    if (!ReviewItems.empty()) Selected = ReviewItems.front();
    DrawReview();
}

void ExtraBox::DrawReview()
{
    Show(Pic, Left, Top);
    for (size_t i = 0; i < ReviewItems.size(); ++i) {
        const int item = ReviewItems[i];
        const int y = Top + 30 + static_cast<int>(i) * 18;
        if (item == Selected) {
            Bitmap* bar = Load("N_TOURN/NT_PBOXL", true);
            Show(bar, Left + 20, y);
            delete bar;
        }
        const char* name = item == kItemRegion && MachineCountryCode() == 1 ? "PROVINCE" : NT_PromptStr[item];
        char line[96];
        std::snprintf(
            line, sizeof line, "%s: %s", NT_Phrase(name), Trimmed(ItemPlace(static_cast<unsigned char>(item))).c_str());
        if (Font) Font->SetJustify(0, 0);
        Label(line, Left + 24, y, W - 48, 18);
    }
    if (Font) Font->SetJustify(2, 0);
    TextButton("UP", "P_UP", Left + 10, Top + H - 104);
    TextButton("DOWN", "P_DN", Left + 10, Top + H - 54);
    TextButton("CHANGE", "P_EDIT", Left + 152, Top + H - 54);
    TextButton("FINISH", "P_DONE", Left + W - 126, Top + H - 54);
}

void ExtraBox::ShowTerms()
{
    TextButton("ACCEPT", "AGREE", Left + 20, Top + H - 54);
    TextButton("DECLINE", "DISAGREE", Left + W - 136, Top + H - 54);
    char path[512];
    std::snprintf(path, sizeof path, "%sN_TOURN/", FileLoc);
    AppendLangExt(path, NVRAMData.CurrentLanguage);
    std::string file = std::string(path) + "NTAGREE.TXT";
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) f = std::fopen((std::string(FileLoc) + "N_TOURN/NTAGREE.TXT").c_str(), "r");
    char line[128];
    int y = Top + 20;
    if (Font) Font->SetJustify(0, 0);
    while (f && std::fgets(line, sizeof line, f) && y < Top + H - 70) {
        line[strcspn(line, "\r\n")] = 0;
        if (line[0]) Label(line, Left + 20, y, W - 40, 18);
        y += line[0] ? 18 : 30;
    }
    if (f) std::fclose(f);
    if (Font) Font->SetJustify(2, 0);
}

unsigned long ExtraBox::Build(unsigned long value)
{
    switch (Kind) {
    case kMonthBox:
        ShowMonths();
        break;
    case kDayBox:
        ShowDays(value);
        break;
    case kSexBox:
        ShowSexes();
        break;
    case kReviewBox:
        ShowReview();
        break;
    case kTermsBox:
        ShowTerms();
        return 120000;
    default:
        break;
    }
    return kEntryMs;
}

void ExtraBox::MoveReviewSelection(bool up)
{
    size_t at = 0;
    while (at < ReviewItems.size() && ReviewItems[at] != Selected) ++at;
    const size_t n = ReviewItems.size();
    at = up ? (at + n - 1) % n : (at + 1) % n;
    Selected = ReviewItems[at];
    KGlob.Mouse.Pop();
    KGlob.Mouse.Push();
    DrawReview();
}

bool ExtraBox::Answer(const char* zone, int* result)
{
    if (Kind == kMonthBox && strncasecmp(zone, "MON", 3) == 0) {
        *result = std::atoi(zone + 3) + 1;
    } else if (Kind == kDayBox && strncasecmp(zone, "DAY", 3) == 0) {
        *result = std::atoi(zone + 3) + 1;
    } else if (Kind == kSexBox && (Is(zone, "FEMALE") || Is(zone, "MALE"))) {
        *result = Is(zone, "MALE") ? kMale : kFemale;
    } else if (Kind == kReviewBox && (Is(zone, "P_UP") || Is(zone, "P_DN")) && !ReviewItems.empty()) {
        MoveReviewSelection(Is(zone, "P_UP"));
        return false;
    } else if (Kind == kReviewBox && Is(zone, "P_EDIT") && !ReviewItems.empty()) {
        *result = Selected;
    } else if (Kind == kReviewBox && Is(zone, "P_DONE")) {
        *result = kNoChoice;
    } else if (Kind == kTermsBox && (Is(zone, "AGREE") || Is(zone, "DISAGREE"))) {
        *result = Is(zone, "AGREE") ? kTermsAccepted : kTermsDeclined;
    } else {
        return false;
    }
    return true;
}

int ExtraBox::WaitForChoice(unsigned long ms)
{
    int result = kNoChoice;
    unsigned long deadline = SystemTimer() + ms;
    for (;;) {
        KGlob.System.CheckKey();
        const char* zone = KGlob.Mouse.CheckLoc(0);
        if (Is(zone, "ESCAPE") || SystemTimer() > deadline || StopRequest::Pending()) {
            Sound("cow3");
            return Kind == kTermsBox ? kTermsDeclined : kNoChoice;
        }
        if (Untouched(zone)) {
            KGlob.System.Delay(5);
            continue;
        }
        Sound("hskey");
        if (Answer(zone, &result)) return result;
        deadline = SystemTimer() + ms;
    }
}

} // namespace

int ProcessExtraBox(unsigned char kind, IPB*, unsigned long value)
{
    ExtraBox box(kind);
    const int result = box.WaitForChoice(box.Build(value));
    // Terms not accepted: the player who was typed in is forgotten.
    if (kind == kTermsBox && result != kTermsAccepted) {
        NT_LoginExpired = 0;
        NT_LastLoginName[0] = 0;
    }
    return result;
}

namespace {

// Gender: picked in a box, stored as the first letter of the translated
// "M" or "F"; a player who picks nothing leaves a blank where the item may
// stay empty.
bool AskGender(char* place, size_t width, bool must)
{
    ShowPrompt(kItemGender);
    const int g = ProcessExtraBox(kSexBox, nullptr, 0);
    HidePrompt(kItemGender);
    if (g < 0) {
        if (must) return false;
        PadTo(place, width, " ");
        return true;
    }
    PadTo(place, width, std::string(1, NT_Phrase(g == kMale ? "M" : "F")[0]).c_str());
    return true;
}

// The year of birth, typed; it stays as it was when the player leaves it
// unanswered where the item may stay empty. False when the player left.
bool AskBirthYear(bool must, int* year)
{
    ShowPrompt(kItemBirthday);
    IPB box(280, 132, 4, BoxFont(), 1);
    for (;;) {
        const int r = NT_InputLoop(&box, 1, 0);
        if (r != kInputDone) {
            box.RestoreBack();
            HidePrompt(kItemBirthday);
            return false;
        }
        if (box.GetString()[0] == '?' && !must) break;
        *year = std::atoi(box.GetString());
        if (AllDigits(box.GetString(), 4) && *year >= 1900 && *year <= 2100) break;
        Sound("menunot", kRefusalFlags);
    }
    box.RestoreBack();
    HidePrompt(kItemBirthday);
    return true;
}

// Month and day picked in boxes after the year; false when either is left
// unpicked.
bool AskMonthAndDay(int year, int* month, int* day)
{
    ShowPrompt(kPromptMonth);
    *month = ProcessExtraBox(kMonthBox, nullptr, 0);
    HidePrompt(kPromptMonth);
    if (*month < 1) return false;
    ShowPrompt(kPromptDay);
    *day = ProcessExtraBox(kDayBox, nullptr, static_cast<unsigned long>(DaysIn(*month, year)));
    HidePrompt(kPromptDay);
    return *day >= 1;
}

// Birthday: the year typed, then month and day picked; no year leaves the
// item blank.
bool AskBirthday(char* place, size_t width, bool must)
{
    int year = 0;
    if (!AskBirthYear(must, &year)) return false;
    if (year == 0) {
        PadTo(place, width, "");
        return true;
    }
    int month = 0, day = 0;
    if (!AskMonthAndDay(year, &month, &day)) return !must;
    char text[24];
    BirthdayText(text, day, month, year);
    PadTo(place, width, text);
    return true;
}

// A box's entry as the item keeps it: right-trimmed, and nothing for a box
// left unanswered.
std::string EntryOf(IPB& box)
{
    return box.GetString()[0] == '?' ? "" : Trimmed(box.GetString());
}

// The names a player may not make foul.
bool ScreenedForFoulWords(unsigned char item)
{
    return item == kItemHandle || item == kItemCity || item == kItemRegion;
}

// Any other item: typed into a box of its width (the country offered as
// the machine's own).
bool AskTextItem(unsigned char item, char* place, size_t width, bool must)
{
    ShowPrompt(item);
    IPB box(static_cast<short>(320 - 10 * static_cast<int>(width)), 132, static_cast<short>(width), BoxFont(), 1);
    if (item == kItemCountry) {
        char country[64] = {};
        GetCountry(MachineCountryCode(), country);
        country[width] = 0;
        box.SetString(country);
        box.SetBlink(0);
    }
    bool ok = false;
    for (;;) {
        const int r = NT_InputLoop(&box, 0, 0);
        if (r != kInputDone) break;
        std::string text = EntryOf(box);
        if (text.empty() && must) {
            BlinkPrompt(item);
            continue;
        }
        if (ScreenedForFoulWords(item) && NT_CheckBadName(const_cast<char*>(text.c_str()))) {
            NT_DisplayBadNameScold(item);
            box.SetString("");
            continue;
        }
        PadTo(place, width, text.c_str());
        ok = true;
        break;
    }
    box.RestoreBack();
    HidePrompt(item);
    return ok;
}

} // namespace

bool InputOneItem(unsigned char item, char* place)
{
    if (item >= NT_ENTRY_ITEMS || !place) return false;
    const bool must = NT_MustHasContent(item);
    const size_t width = NT_PromptSize[item];
    if (item == kItemGender) return AskGender(place, width, must);
    if (item == kItemBirthday) return AskBirthday(place, width, must);
    return AskTextItem(item, place, width, must);
}

bool NT_ProcessNewPlayer()
{
    for (unsigned char item = kItemFirstName; item <= kItemEmail; ++item) {
        if (SkipFlag(item) == kNotAsked) {
            if (item == kItemCountry) {
                char country[64] = {};
                GetCountry(MachineCountryCode(), country);
                PadTo(NT_CurRecord.country, 16, country);
            }
            continue;
        }
        if (!InputOneItem(item, ItemPlace(item))) return false;
    }
    return true;
}

void VerifyPInfoRecord()
{
    for (;;) {
        const int item = ProcessExtraBox(kReviewBox, nullptr, kItemFirstName);
        if (item < kItemFirstName || item > kItemCompany) return;
        InputOneItem(static_cast<unsigned char>(item), ItemPlace(static_cast<unsigned char>(item)));
    }
}

namespace {

bool g_keyboardOpen = false;

// Puts up the login background, the keyboard and its buttons in a touch-zone
// layer of their own.
void OpenKeyboard()
{
    LoadPictures();
    KGlob.Mouse.Push();
    Show(g_pics.Back, 0, 0);
    if (g_pics.NewPlayer[kLookNormal]) {
        g_pics.NewPlayerBack = new Bitmap(
            g_pics.NewPlayer[kLookNormal]->Width + 10, g_pics.NewPlayer[kLookNormal]->Height + 10, 0, &KGlob.Video, 16);
        g_pics.NewPlayerBack->CopyFromScreen(kNewX - 5, kNewY - 5);
    }
    if (g_pics.Keys) {
        g_pics.KeysBack = new Bitmap(g_pics.Keys->Width, g_pics.Keys->Height, 0, &KGlob.Video, 16);
        g_pics.KeysBack->CopyFromScreen(NT_KB_X, NT_KB_Y);
        g_pics.Keys->Display(NT_KB_X, NT_KB_Y);
    }
    AddMainKeyZones();
    AddButton(g_pics.Spec, "SPEC", kSpecX, kButtonsY);
    AddButton(g_pics.Bspace, "BSPACE", kBspaceX, kButtonsY);
    AddButton(g_pics.Space, "SPACE", kSpaceX, kButtonsY);
    AddButton(g_pics.Done, "DONE", kDoneX, kButtonsY);
    g_newPlayerShown = g_pics.NewPlayer[kLookNormal] != nullptr;
    AddButton(g_pics.NewPlayer[kLookNormal], "NEWPLAYER", kNewX, kNewY);
    KGlob.Mouse.AddZone("ESCAPE", 600, 0, 40, 40);
    g_newPlayerCalls = 0;
    OnlyDONEHasBeenPressed = 1;
    g_keyboardOpen = true;
}

void CloseKeyboard()
{
    HideSpecialKeyboard();
    NT_ReleaseSpecKeyMouse();
    KGlob.Mouse.Pop();
    FreePictures();
    g_keyboardOpen = false;
}

} // namespace

namespace {

// The birthday of a player who forgot the PIN, in three boxes in the order
// the machine shows it; they stay up until all three agree (a 30th of
// February is asked again) or the player leaves (false).
bool AskBirthdayForPin(char (&birthday)[24])
{
    ShowPrompt(kPromptPinRecovery);
    const bool dayFirst = DayFirst();
    IPB first(240, 132, 2, BoxFont(), 1), second(300, 132, 2, BoxFont(), 1), yearBox(360, 132, 4, BoxFont(), 1);
    first.Display();
    second.Display();
    yearBox.Display();
    int day = 0, month = 0, year = 0;
    bool given = false;
    for (;;) {
        int a = 0, b = 0;
        if (!AskNumber(&first, 2, 1, dayFirst ? 31 : 12, &a) || !AskNumber(&second, 2, 1, dayFirst ? 12 : 31, &b)
            || !AskNumber(&yearBox, 4, 1900, 2100, &year))
            break;
        day = dayFirst ? a : b;
        month = dayFirst ? b : a;
        if (day <= DaysIn(month, year)) {
            given = true;
            break;
        }
        Sound("menunot", kRefusalFlags);
        first.SetString("");
        second.SetString("");
        yearBox.SetString("");
    }
    yearBox.RestoreBack();
    second.RestoreBack();
    first.RestoreBack();
    HidePrompt(kPromptPinRecovery);
    if (given) BirthdayText(birthday, day, month, year);
    return given;
}

// The PIN of the last failed handle is looked up by its birthday; the
// player is told when there is none.
void LookUpForgottenPin(char (&birthday)[24])
{
    char pin[5] = {};
    if (!NT_GetPINFromDBF(NT_LastErrLoginName, birthday, pin)) ShowNotice(kPromptNoPinFound);
    WipePin(pin, sizeof pin);
}

} // namespace

void NT_ProcessGetPIN()
{
    // Nothing inside the flow calls this; an outside module that does finds
    // no keyboard up yet, so it brings its own.
    const bool ownKeyboard = !g_keyboardOpen;
    if (ownKeyboard) OpenKeyboard();
    RemoveNewPlayerButton();
    char birthday[24];
    if (AskBirthdayForPin(birthday)) LookUpForgottenPin(birthday);
    if (ownKeyboard) CloseKeyboard();
}

namespace {

// A login that passed (or a registration) is remembered for two minutes, in
// the language it was made in.
void RememberLogin(const std::string& handle)
{
    std::snprintf(NT_LastLoginName, sizeof NT_LastLoginName, "%s", handle.c_str());
    NT_LastLoginLanguage = NVRAMData.CurrentLanguage;
    NT_LoginExpired = NT_Now() + 120;
}

// A failed login counts against its handle: the PIN-guess wait reads it.
void CountFailedLogin(const std::string& handle)
{
    if (std::strncmp(NT_LastErrLoginName, handle.c_str(), 10) == 0)
        ++NT_ErrLoginTimes;
    else
        NT_ErrLoginTimes = 1;
    std::snprintf(NT_LastErrLoginName, sizeof NT_LastErrLoginName, "%s", handle.c_str());
}

// A handle a returning player cannot have: blank, unanswered or foul.
bool RefusedHandle(const std::string& handle)
{
    return handle.empty() || handle[0] == '?' || NT_CheckBadName(const_cast<char*>(handle.c_str()));
}

// The PIN box, from a blinking "????", until four digits are given or the
// player leaves it.
int AskPin(IPB& pin)
{
    pin.SetBlink(1);
    pin.SetString("????");
    int p = kInputLeft;
    do {
        p = NT_InputLoop(&pin, 1, 1);
    } while (p == kInputDone && !AllDigits(pin.GetString(), 4));
    return p;
}

// The handle and PIN checked against the player table: done (NT_CurRecord
// holds the player) or, counted against the handle, to try again.
int CheckLogin(const std::string& handle, const char* typedPin)
{
    NT_RECORD& rec = NT_CurRecord;
    PadTo(rec.handle, 10, handle.c_str());
    std::memcpy(rec.PIN, typedPin, 4);
    rec.PIN[4] = 0;
    if (NT_FoundRecord(tourn_channel, &rec)) {
        RememberLogin(handle);
        NT_ErrLoginTimes = 0;
        return kPassDone;
    }
    WipePin(rec.PIN, sizeof rec.PIN);
    Sound("menunot", kRefusalFlags);
    CountFailedLogin(handle);
    return kPassAgain;
}

// The handle and PIN boxes of a returning player, up until the pair is
// checked: done (NT_CurRecord holds the player), to try again (not found),
// or cancelled when the player left; *toNewPlayer when New Player was
// touched instead.
int AskHandleAndPin(BmpFont* font, bool fresh, std::string& handle, bool& toNewPlayer)
{
    int result = kPassCancelled;
    IPB name(220, 132, 10, font, 1);
    IPB pin(530, 132, 4, font, 0);
    name.IdleAction = Handle_New_Player_Button;
    pin.IdleAction = Handle_New_Player_Button;
    if (fresh) {
        name.SetString(NT_LastLoginName);
        name.SetBlink(0);
    }
    pin.Display();
    for (;;) {
        const int r = NT_InputLoop(&name, 0, 0);
        if (r == kInputNewPlayer) {
            toNewPlayer = true;
            break;
        }
        if (r != kInputDone) break;
        handle = Trimmed(name.GetString());
        if (RefusedHandle(handle)) {
            Sound("menunot", kRefusalFlags);
            continue;
        }
        const int p = AskPin(pin);
        if (p == kInputNewPlayer) toNewPlayer = true;
        if (p != kInputDone) break;
        result = CheckLogin(handle, pin.GetString());
        break;
    }
    name.RestoreBack();
    pin.RestoreBack();
    return result;
}

// A returning player logs in; one who asks to be new, or whose handle is
// unknown and who agrees to register it, goes through the registration.
int LogInReturningPlayer(BmpFont* font)
{
    if (NT_LastLoginLanguage != NVRAMData.CurrentLanguage) {
        NT_LoginExpired = 0;
        NT_LastLoginName[0] = 0;
    }
    const bool fresh = NT_LoginExpired > NT_Now() && NT_LastLoginName[0];
    ShowPrompt(kItemHandle);
    ShowPrompt(kItemPin, kPinPromptX);
    std::string handle;
    bool toNewPlayer = false;
    const int result = AskHandleAndPin(font, fresh, handle, toNewPlayer);
    HidePrompt(kItemHandle);
    HidePrompt(kItemPin, kPinPromptX);
    if (toNewPlayer) {
        if (!NT_ProcessNewPlayer()) return kPassCancelled;
        return NewPlayerPasses(nullptr);
    }
    if (result == kPassAgain && NT_LoginAsNew()) {
        RemoveNewPlayerButton();
        NT_ForgetPlayer(&NT_CurRecord);
        char typed[11];
        std::snprintf(typed, sizeof typed, "%s", handle.c_str());
        return NewPlayerPasses(typed);
    }
    return result;
}

// Why a new player's handle is refused, if it is.
enum class HandleRefusal { None, TooShort, Foul, Taken };

HandleRefusal RefusalOfNewHandle(const std::string& handle)
{
    if (handle.empty() || handle.size() < 2) return HandleRefusal::TooShort;
    if (NT_CheckBadName(const_cast<char*>(handle.c_str()))) return HandleRefusal::Foul;
    if (NT_CheckDuplicateName(const_cast<char*>(handle.c_str()))) return HandleRefusal::Taken;
    return HandleRefusal::None;
}

// A new player's handle: two characters or more, not foul, not taken; false
// when the player left.
bool AskNewHandle(BmpFont* font, char* login, std::string& handle)
{
    ShowPrompt(kItemHandle);
    {
        IPB name(220, 132, 10, font, login ? 0 : 1);
        if (login) name.SetString(login);
        for (;;) {
            if (NT_InputLoop(&name, 0, 0) != kInputDone) {
                name.RestoreBack();
                HidePrompt(kItemHandle);
                return false;
            }
            handle = EntryOf(name);
            const HandleRefusal refusal = RefusalOfNewHandle(handle);
            if (refusal == HandleRefusal::None) break;
            if (refusal == HandleRefusal::TooShort) {
                BlinkPrompt(kItemHandle);
            } else if (refusal == HandleRefusal::Foul) {
                NT_DisplayBadNameScold(kItemHandle);
                name.SetString("");
            } else {
                HidePrompt(kItemHandle);
                ShowNotice(kPromptHandleTaken, "menunot");
                ShowPrompt(kItemHandle);
            }
        }
        name.RestoreBack();
    }
    HidePrompt(kItemHandle);
    return true;
}

// A new player's PIN, typed twice: done when the same both times (kept in
// first), to try again when different, cancelled when the player left.
// Nothing of a refused PIN is kept.
int AskNewPin(BmpFont* font, char (&first)[5])
{
    char second[5] = {};
    for (int round = 0; round < 2; ++round) {
        const unsigned char prompt = round == 0 ? kItemPin : kPromptPinAgain;
        ShowPrompt(prompt, kPinPromptX);
        IPB pin(530, 132, 4, font, 1);
        int r;
        do {
            r = NT_InputLoop(&pin, 1, round == 0 ? 1 : 0);
        } while (r == kInputDone && !AllDigits(pin.GetString(), 4));
        std::memcpy(round == 0 ? first : second, pin.GetString(), 4);
        pin.RestoreBack();
        HidePrompt(prompt, kPinPromptX);
        if (r != kInputDone) {
            WipePin(first, sizeof first);
            WipePin(second, sizeof second);
            return kPassCancelled;
        }
    }
    const bool same = std::memcmp(first, second, 4) == 0;
    WipePin(second, sizeof second);
    if (!same) {
        WipePin(first, sizeof first);
        Sound("menunot");
        return kPassAgain;
    }
    return kPassDone;
}

// The new player's record: filled in and reviewed, the terms accepted, then
// stored; done when registered, else cancelled.
int StoreNewPlayer(const std::string& handle, char (&pin)[5])
{
    NT_RECORD& rec = NT_CurRecord;
    rec.language = CurrentLanguageIndex();
    PadTo(rec.handle, 10, handle.c_str());
    std::memcpy(rec.PIN, pin, 5);
    WipePin(pin, sizeof pin);
    RememberLogin(handle);
    VerifyPInfoRecord();
    if (SkipFlag(kTermsItem) == kMustFill && ProcessExtraBox(kTermsBox, nullptr, 0) != kTermsAccepted) {
        Sound("endsong1");
        WipePin(rec.PIN, sizeof rec.PIN);
        return kPassCancelled;
    }
    // A registration that could not be stored is no registration: the
    // player-record code has shown the database-failure box.
    if (!NT_AddRecord(tourn_channel, &rec)) {
        WipePin(rec.PIN, sizeof rec.PIN);
        return kPassCancelled;
    }
    char shown[11];
    std::snprintf(shown, sizeof shown, "%s", handle.c_str());
    NT_ShowNewplayConfirmMsg(shown);
    return kPassDone;
}

// A new player: handle, PIN twice, the review, the terms, the record.
int RegisterNewPlayer(BmpFont* font, char* login)
{
    std::string handle;
    if (!AskNewHandle(font, login, handle)) return kPassCancelled;
    char pin[5] = {};
    const int typed = AskNewPin(font, pin);
    if (typed != kPassDone) return typed;
    return StoreNewPlayer(handle, pin);
}

} // namespace

int NT_ProcessLogin(unsigned char newPlayer, char* login)
{
    BmpFont* font = BoxFont();
    return newPlayer ? RegisterNewPlayer(font, login) : LogInReturningPlayer(font);
}

int NT_Login()
{
    OpenKeyboard();
    int result;
    do {
        result = NT_ProcessLogin(0, nullptr);
    } while (result == kPassAgain);
    CloseKeyboard();
    return result;
}

void NT_InitBmps()
{
}
void NT_FreeBmps()
{
}
void NT_DisplayLoginInfo()
{
}
void NT_CreatePersonalInfoBmp()
{
}
void NT_DispKeyboard()
{
}
void NT_DispPersonalInfoItem(unsigned char, BmpFont*, unsigned char)
{
}
void NT_DisplayPersonalInfo(NT_RECORD*, unsigned char)
{
}
