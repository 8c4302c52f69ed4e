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
    g_pics.NewPlayer[0] = Load("N_TOURN/NT_NEWPL", true);
    g_pics.NewPlayer[1] = Load("N_TOURN/NT_NEWPLH", true);
    g_pics.NewPlayer[2] = Load("N_TOURN/NT_NEWPLP", true);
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

// The main keyboard's keys as touch zones ("A:020:238:054:050").
void AddKeyZones(const char* const* rows, int count, char mark)
{
    for (int r = 0; r < count; ++r) {
        int x = NT_KB_X;
        for (const char* c = rows[r]; *c; ++c) {
            if (*c == ' ') {
                x += NT_KEY_PITCH_X / 2;
                continue;
            }
            char zone[32];
            std::snprintf(zone, sizeof zone, "%c%c%03d:%03d:%03d:%03d", *c, mark, x, NT_KB_Y + r * NT_KEY_PITCH_Y,
                NT_KEY_W, NT_KEY_H);
            KGlob.Mouse.AddZone(zone, x, NT_KB_Y + r * NT_KEY_PITCH_Y, NT_KEY_W, NT_KEY_H);
            x += NT_KEY_PITCH_X;
        }
    }
}

void ShowNewPlayerButton(int state)
{
    if (g_newPlayerShown && g_pics.NewPlayer[state]) g_pics.NewPlayer[state]->Display(kNewX, kNewY);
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

void BlinkPrompt(unsigned char prompt, int x, int y)
{
    NT_RemovePrompt(prompt, x, y);
    KGlob.System.Delay(100);
    NT_DisplayPrompt(prompt, x, y);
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

// Reads a number of exactly `digits` digits into a box until it lies in
// lo..hi; false when the player left the box.
bool AskNumber(IPB* box, size_t digits, int lo, int hi, int* value)
{
    for (;;) {
        if (NT_InputLoop(box, 1, 0) != 1) return false;
        const char* text = box->GetString();
        if (AllDigits(text, digits)) {
            *value = std::atoi(text);
            if (*value >= lo && *value <= hi) return true;
        }
        Sound("menunot", 64);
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
    } while (r == 2);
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
    for (int r = 0; r < 4; ++r) {
        int kx = NT_KB_X;
        for (const char* k = NT_MAIN_KEYS[r]; *k; ++k) {
            if (*k == ' ') {
                kx += NT_KEY_PITCH_X / 2;
                continue;
            }
            if (*k == c) {
                *x = kx;
                *y = NT_KB_Y + r * NT_KEY_PITCH_Y;
                return true;
            }
            kx += NT_KEY_PITCH_X;
        }
    }
    return false;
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
    if (g_newPlayerCalls == 10000) ShowNewPlayerButton(1);
    if (g_newPlayerCalls >= 30000) {
        ShowNewPlayerButton(0);
        g_newPlayerCalls = 0;
    }
}

int NT_InputLoop(IPB* box, unsigned char digitsOnly, unsigned char stars)
{
    if (!box) return 0;
    box->SetShowStar(stars);
    unsigned long deadline = SystemTimer() + kEntryMs;
    for (;;) {
        box->Display();
        if (box->IdleAction) box->IdleAction();
        KGlob.System.CheckKey();
        const char* zone = KGlob.Mouse.CheckLoc(0);
        if (Is(zone, "ESCAPE") || SystemTimer() > deadline) {
            Sound("cow3");
            return 0;
        }
        if (!zone || Is(zone, "NULL") || Is(zone, "PRESS")) {
            std::this_thread::yield();
            continue;
        }
        deadline = SystemTimer() + kEntryMs;
        if (Is(zone, "DONE")) {
            Sound("hsdone");
            NT_AnimateKeyboardPress(g_pics.Done, nullptr, kDoneX, kButtonsY, g_pics.Done ? g_pics.Done->Width : 0,
                g_pics.Done ? g_pics.Done->Height : 0, 0.8f, kDoneX, kButtonsY);
            box->SetCursorOff();
            box->Display();
            box->SetCursorOn();
            return 1;
        }
        OnlyDONEHasBeenPressed = 0;
        NT_LoginExpired = NT_Now() - 1;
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
        } else if (Is(zone, "NEWPLAYER")) {
            Sound("cow3");
            ShowNewPlayerButton(2);
            KGlob.System.Delay(100);
            RemoveNewPlayerButton();
            NT_ForgetPlayer(&NT_CurRecord);
            return 2;
        } else {
            char c;
            bool special;
            if (!KeyOfZone(zone, &c, &special)) continue;
            if (digitsOnly && (c < '0' || c > '9')) continue;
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
    }
}

namespace {

// The kinds of pop-up box ProcessExtraBox puts up.
enum ExtraBoxKind : unsigned char { kMonthBox = 1, kDayBox = 2, kSexBox = 3, kReviewBox = 6, kTermsBox = 7 };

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
        char zone[8];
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
    for (unsigned char item = 2; item <= 13; ++item)
        if (SkipFlag(item) != 2) ReviewItems.push_back(item);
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
        const char* name = item == 8 && MachineCountryCode() == 1 ? "PROVINCE" : NT_PromptStr[item];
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
        *result = Is(zone, "MALE") ? 1 : 0;
    } else if (Kind == kReviewBox && (Is(zone, "P_UP") || Is(zone, "P_DN")) && !ReviewItems.empty()) {
        MoveReviewSelection(Is(zone, "P_UP"));
        return false;
    } else if (Kind == kReviewBox && Is(zone, "P_EDIT") && !ReviewItems.empty()) {
        *result = Selected;
    } else if (Kind == kReviewBox && Is(zone, "P_DONE")) {
        *result = -1;
    } else if (Kind == kTermsBox && (Is(zone, "AGREE") || Is(zone, "DISAGREE"))) {
        *result = Is(zone, "AGREE") ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

int ExtraBox::WaitForChoice(unsigned long ms)
{
    int result = -1;
    unsigned long deadline = SystemTimer() + ms;
    for (;;) {
        KGlob.System.CheckKey();
        const char* zone = KGlob.Mouse.CheckLoc(0);
        if (Is(zone, "ESCAPE") || SystemTimer() > deadline) {
            Sound("cow3");
            return Kind == kTermsBox ? 0 : -1;
        }
        if (!zone || Is(zone, "NULL") || Is(zone, "PRESS")) {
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
    if (kind == kTermsBox && result != 1) {
        NT_LoginExpired = 0;
        NT_LastLoginName[0] = 0;
    }
    return result;
}

bool InputOneItem(unsigned char item, char* place)
{
    if (item >= NT_ENTRY_ITEMS || !place) return false;
    const bool must = NT_MustHasContent(item);
    const size_t width = NT_PromptSize[item];
    if (item == 4) {
        NT_DisplayPrompt(4, 320, 110);
        const int g = ProcessExtraBox(kSexBox, nullptr, 0);
        NT_RemovePrompt(4, 320, 110);
        if (g < 0) {
            if (must) return false;
            PadTo(place, width, " ");
            return true;
        }
        PadTo(place, width, std::string(1, NT_Phrase(g == 1 ? "M" : "F")[0]).c_str());
        return true;
    }
    if (item == 5) {
        int year = 0;
        {
            NT_DisplayPrompt(5, 320, 110);
            IPB box(280, 132, 4, BoxFont(), 1);
            for (;;) {
                const int r = NT_InputLoop(&box, 1, 0);
                if (r != 1) {
                    box.RestoreBack();
                    NT_RemovePrompt(5, 320, 110);
                    return false;
                }
                if (box.GetString()[0] == '?' && !must) break;
                year = std::atoi(box.GetString());
                if (AllDigits(box.GetString(), 4) && year >= 1900 && year <= 2100) break;
                Sound("menunot", 64);
            }
            box.RestoreBack();
            NT_RemovePrompt(5, 320, 110);
        }
        if (year == 0) {
            PadTo(place, width, "");
            return true;
        }
        NT_DisplayPrompt(19, 320, 110);
        const int month = ProcessExtraBox(kMonthBox, nullptr, 0);
        NT_RemovePrompt(19, 320, 110);
        if (month < 1) return !must;
        NT_DisplayPrompt(20, 320, 110);
        const int day = ProcessExtraBox(kDayBox, nullptr, static_cast<unsigned long>(DaysIn(month, year)));
        NT_RemovePrompt(20, 320, 110);
        if (day < 1) return !must;
        char text[24];
        if (std::strstr(NT_BirthStr, "D/M"))
            std::snprintf(text, sizeof text, "%d/%d/%d", day, month, year);
        else
            std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
        PadTo(place, width, text);
        return true;
    }
    NT_DisplayPrompt(item, 320, 110);
    IPB box(static_cast<short>(320 - 10 * static_cast<int>(width)), 132, static_cast<short>(width), BoxFont(), 1);
    if (item == 10) {
        char country[64] = {};
        GetCountry(MachineCountryCode(), country);
        country[width] = 0;
        box.SetString(country);
        box.SetBlink(0);
    }
    bool ok = false;
    for (;;) {
        const int r = NT_InputLoop(&box, 0, 0);
        if (r != 1) break;
        std::string text = box.GetString()[0] == '?' ? "" : Trimmed(box.GetString());
        if (text.empty() && must) {
            BlinkPrompt(item, 320, 110);
            continue;
        }
        if ((item == 0 || item == 7 || item == 8) && NT_CheckBadName(const_cast<char*>(text.c_str()))) {
            NT_DisplayBadNameScold(item);
            box.SetString("");
            continue;
        }
        PadTo(place, width, text.c_str());
        ok = true;
        break;
    }
    box.RestoreBack();
    NT_RemovePrompt(item, 320, 110);
    return ok;
}

bool NT_ProcessNewPlayer()
{
    for (unsigned char item = 2; item <= 12; ++item) {
        if (SkipFlag(item) == 2) {
            if (item == 10) {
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
        const int item = ProcessExtraBox(kReviewBox, nullptr, 2);
        if (item < 2 || item > 13) return;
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
    if (g_pics.NewPlayer[0]) {
        g_pics.NewPlayerBack
            = new Bitmap(g_pics.NewPlayer[0]->Width + 10, g_pics.NewPlayer[0]->Height + 10, 0, &KGlob.Video, 16);
        g_pics.NewPlayerBack->CopyFromScreen(kNewX - 5, kNewY - 5);
    }
    if (g_pics.Keys) {
        g_pics.KeysBack = new Bitmap(g_pics.Keys->Width, g_pics.Keys->Height, 0, &KGlob.Video, 16);
        g_pics.KeysBack->CopyFromScreen(NT_KB_X, NT_KB_Y);
        g_pics.Keys->Display(NT_KB_X, NT_KB_Y);
    }
    AddKeyZones(NT_MAIN_KEYS, 4, ':');
    AddButton(g_pics.Spec, "SPEC", kSpecX, kButtonsY);
    AddButton(g_pics.Bspace, "BSPACE", kBspaceX, kButtonsY);
    AddButton(g_pics.Space, "SPACE", kSpaceX, kButtonsY);
    AddButton(g_pics.Done, "DONE", kDoneX, kButtonsY);
    g_newPlayerShown = g_pics.NewPlayer[0] != nullptr;
    AddButton(g_pics.NewPlayer[0], "NEWPLAYER", kNewX, kNewY);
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

void NT_ProcessGetPIN()
{
    // Nothing inside the flow calls this; an outside module that does finds
    // no keyboard up yet, so it brings its own.
    const bool ownKeyboard = !g_keyboardOpen;
    if (ownKeyboard) OpenKeyboard();
    RemoveNewPlayerButton();
    NT_DisplayPrompt(16, 320, 110);
    // The player gives the birthday in the order the machine shows it; the
    // three boxes stay up until all three agree (a 30th of February is
    // asked again) or the player leaves.
    const bool dayFirst = std::strstr(NT_BirthStr, "D/M") != nullptr;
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
        Sound("menunot", 64);
        first.SetString("");
        second.SetString("");
        yearBox.SetString("");
    }
    yearBox.RestoreBack();
    second.RestoreBack();
    first.RestoreBack();
    NT_RemovePrompt(16, 320, 110);
    if (given) {
        char birthday[24];
        if (dayFirst)
            std::snprintf(birthday, sizeof birthday, "%d/%d/%d", day, month, year);
        else
            std::snprintf(birthday, sizeof birthday, "%d/%d/%d", month, day, year);
        char pin[5] = {};
        if (!NT_GetPINFromDBF(NT_LastErrLoginName, birthday, pin)) {
            NT_DisplayPrompt(18, 320, 110);
            KGlob.System.Delay(2000);
            NT_RemovePrompt(18, 320, 110);
        }
        WipePin(pin, sizeof pin);
    }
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

// The handle and PIN boxes of a returning player, up until the pair is
// checked: 1 found (NT_CurRecord holds the player), 2 not found, 0 the player
// left; *toNewPlayer when New Player was touched instead.
int AskHandleAndPin(BmpFont* font, bool fresh, std::string& handle, bool& toNewPlayer)
{
    int result = 0;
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
        if (r == 2) {
            toNewPlayer = true;
            break;
        }
        if (r != 1) break;
        handle = Trimmed(name.GetString());
        if (handle.empty() || handle[0] == '?' || NT_CheckBadName(const_cast<char*>(handle.c_str()))) {
            Sound("menunot", 64);
            continue;
        }
        pin.SetBlink(1);
        pin.SetString("????");
        int p = 0;
        do {
            p = NT_InputLoop(&pin, 1, 1);
        } while (p == 1 && !AllDigits(pin.GetString(), 4));
        if (p == 2) toNewPlayer = true;
        if (p != 1) break;
        NT_RECORD& rec = NT_CurRecord;
        PadTo(rec.handle, 10, handle.c_str());
        std::memcpy(rec.PIN, pin.GetString(), 4);
        rec.PIN[4] = 0;
        if (NT_FoundRecord(tourn_channel, &rec)) {
            RememberLogin(handle);
            NT_ErrLoginTimes = 0;
            result = 1;
            break;
        }
        WipePin(rec.PIN, sizeof rec.PIN);
        Sound("menunot", 64);
        CountFailedLogin(handle);
        result = 2;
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
    NT_DisplayPrompt(0, 320, 110);
    NT_DisplayPrompt(1, 575, 110);
    std::string handle;
    bool toNewPlayer = false;
    const int result = AskHandleAndPin(font, fresh, handle, toNewPlayer);
    NT_RemovePrompt(0, 320, 110);
    NT_RemovePrompt(1, 575, 110);
    if (toNewPlayer) {
        if (!NT_ProcessNewPlayer()) return 0;
        return NewPlayerPasses(nullptr);
    }
    if (result == 2 && NT_LoginAsNew()) {
        RemoveNewPlayerButton();
        NT_ForgetPlayer(&NT_CurRecord);
        char typed[11];
        std::snprintf(typed, sizeof typed, "%s", handle.c_str());
        return NewPlayerPasses(typed);
    }
    return result;
}

// A new player's handle: two characters or more, not foul, not taken; false
// when the player left.
bool AskNewHandle(BmpFont* font, char* login, std::string& handle)
{
    NT_DisplayPrompt(0, 320, 110);
    {
        IPB name(220, 132, 10, font, login ? 0 : 1);
        if (login) name.SetString(login);
        for (;;) {
            if (NT_InputLoop(&name, 0, 0) != 1) {
                name.RestoreBack();
                NT_RemovePrompt(0, 320, 110);
                return false;
            }
            handle = name.GetString()[0] == '?' ? "" : Trimmed(name.GetString());
            if (handle.empty() || handle.size() < 2) {
                BlinkPrompt(0, 320, 110);
                continue;
            }
            if (NT_CheckBadName(const_cast<char*>(handle.c_str()))) {
                NT_DisplayBadNameScold(0);
                name.SetString("");
                continue;
            }
            if (NT_CheckDuplicateName(const_cast<char*>(handle.c_str()))) {
                NT_RemovePrompt(0, 320, 110);
                NT_DisplayPrompt(15, 320, 110);
                Sound("menunot", 64);
                KGlob.System.Delay(2000);
                NT_RemovePrompt(15, 320, 110);
                NT_DisplayPrompt(0, 320, 110);
                continue;
            }
            break;
        }
        name.RestoreBack();
    }
    NT_RemovePrompt(0, 320, 110);
    return true;
}

// A new player's PIN, typed twice: 1 the same both times (kept in pin), 2
// different, 0 the player left. Nothing of a refused PIN is kept.
int AskNewPin(BmpFont* font, char (&first)[5])
{
    char second[5] = {};
    for (int round = 0; round < 2; ++round) {
        const unsigned char prompt = round == 0 ? 1 : 14;
        NT_DisplayPrompt(prompt, 575, 110);
        IPB pin(530, 132, 4, font, 1);
        int r;
        do {
            r = NT_InputLoop(&pin, 1, round == 0 ? 1 : 0);
        } while (r == 1 && !AllDigits(pin.GetString(), 4));
        std::memcpy(round == 0 ? first : second, pin.GetString(), 4);
        pin.RestoreBack();
        NT_RemovePrompt(prompt, 575, 110);
        if (r != 1) {
            WipePin(first, sizeof first);
            WipePin(second, sizeof second);
            return 0;
        }
    }
    const bool same = std::memcmp(first, second, 4) == 0;
    WipePin(second, sizeof second);
    if (!same) {
        WipePin(first, sizeof first);
        Sound("menunot");
        return 2;
    }
    return 1;
}

// The new player's record: filled in and reviewed, the terms accepted, then
// stored; 1 registered, 0 not.
int StoreNewPlayer(const std::string& handle, char (&pin)[5])
{
    NT_RECORD& rec = NT_CurRecord;
    rec.language = CurrentLanguageIndex();
    PadTo(rec.handle, 10, handle.c_str());
    std::memcpy(rec.PIN, pin, 5);
    WipePin(pin, sizeof pin);
    RememberLogin(handle);
    VerifyPInfoRecord();
    if (SkipFlag(kTermsItem) == 0 && ProcessExtraBox(kTermsBox, nullptr, 0) != 1) {
        Sound("endsong1");
        WipePin(rec.PIN, sizeof rec.PIN);
        return 0;
    }
    // A registration that could not be stored is no registration: the
    // player-record code has shown the database-failure box.
    if (!NT_AddRecord(tourn_channel, &rec)) {
        WipePin(rec.PIN, sizeof rec.PIN);
        return 0;
    }
    char shown[11];
    std::snprintf(shown, sizeof shown, "%s", handle.c_str());
    NT_ShowNewplayConfirmMsg(shown);
    return 1;
}

// A new player: handle, PIN twice, the review, the terms, the record.
int RegisterNewPlayer(BmpFont* font, char* login)
{
    std::string handle;
    if (!AskNewHandle(font, login, handle)) return 0;
    char pin[5] = {};
    const int typed = AskNewPin(font, pin);
    if (typed != 1) return typed;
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
    } while (result == 2);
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
