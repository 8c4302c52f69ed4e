// The login's input box, prompts and modal boxes.
#include "NTInputBox.h"

#include <allegro.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Fonts.h"
#include "Graphics.h"
#include "NTSysSetup.h"
#include "NTRunning.h"
#include "NVRAMImage.h"
#include "StopRequest.h"
#include "VideoClass.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"

// Login entry boxes, prompt pictures and modal messages are painted straight onto the screen, each
// one first copying the pixels it will cover so they can be put back. Editing an IPB only changes
// its text and asks for a redraw; the painting happens in Display, which the input loop must keep
// calling. The login code loads the prompt pictures and frees them together with the saved
// backgrounds, which are created here on first use. A modal box lives for one function call:
// construct, add buttons, wait, and let the destructor restore the screen.
Bitmap* NT_PromptBmps[NT_PROMPTS] = {};
Bitmap* NT_PromptBack[NT_PROMPTS] = {};
Bitmap* NT_NewplayerConfirmBmp1 = nullptr;
Bitmap* NT_NewplayerConfirmBmp2 = nullptr;
Bitmap* NT_LoginAsNewplayerBmp = nullptr;
const char* NT_PromptStr[NT_ENTRY_ITEMS] = {
    "LOGIN NAME",
    "PIN#",
    "FIRST NAME",
    "LAST NAME",
    "GENDER",
    "BIRTHDAY",
    "ADDRESS",
    "CITY",
    "REGION",
    "POSTAL CODE",
    "COUNTRY",
    "TEL. #",
    "E-MAIL",
    "COMPANY NAME",
};
// Widths in characters, indexed by the same item numbers as NT_PromptStr. The login flow pads an
// entry to this width and writes a terminator after it, so the destination needs one byte more.
const unsigned char NT_PromptSize[NT_ENTRY_ITEMS] = {10, 4, 20, 20, 1, 10, 28, 16, 16, 16, 16, 20, 45, 45};

namespace {

constexpr unsigned short kSoundFlags = 1088;
constexpr int kBoxX = 100;
constexpr int kBoxY = 180;

bool HaveDisplay()
{
    return VideoClass::CurrentTarget() != nullptr;
}

BmpFont* LabelFont()
{
    return KGraphics::Fonts[6];
} // "18x18w"
BmpFont* PanicFont()
{
    return KGraphics::Fonts[13];
} // "aoblk22"

void DrawBox(BmpFont* f, const char* text, int x, int y, int w, int h, signed char mode)
{
    if (f)
        f->DisplayWithSmackedFont(text, x, y, static_cast<unsigned short>(w), static_cast<unsigned short>(h), mode,
            NVRAMData.CurrentLanguage, 0, 1);
}

// One modal box: the frame and its buttons over a saved piece of screen,
// waited on until a button zone is touched or the time runs out.
class ModalBox {
public:
    // The screen is copied before the frame is drawn, or the destructor would put the frame back.
    // If the frame picture has no size, 440 by 200 is used, which still covers the texts and
    // buttons. The pushed mouse layer receives the zones from AddButton.
    ModalBox()
    {
        Frame.LoadPCX("N_TOURN/NT_MESS", -1, 8, 0);
        Button.LoadPCX("N_TOURN/NT_MESSB", -1, 8, 0);
        const int w = Frame.Width > 0 ? Frame.Width : 440;
        const int h = Frame.Height > 0 ? Frame.Height : 200;
        Under.SetDim(w, h);
        Under.CopyFromScreen(kBoxX, kBoxY);
        if (Frame.Width > 0) Frame.Display(kBoxX, kBoxY);
        KGlob.Mouse.Push();
    }
    ~ModalBox()
    {
        KGlob.Mouse.Pop();
        Under.Display(kBoxX, kBoxY);
    }
    ModalBox(const ModalBox&) = delete;
    ModalBox& operator=(const ModalBox&) = delete;

    // The touch zone is registered even when the button picture is missing, so the box can still
    // be answered. With dx 260 the zone covers x from 370 to 466 and y from 333 to 373.
    void AddButton(const char* label, const char* zone, int dx)
    {
        if (Button.Width > 0) Button.Display(kBoxX + dx, kBoxY + 150);
        BmpFont* f = LabelFont();
        if (f) {
            f->SetJustify(2, 0);
            f->SetColorEffect(0, 0, 0, 0);
        }
        DrawBox(f, NT_Phrase(label), kBoxX + dx + 10, kBoxY + 163, 96, 20, 0);
        KGlob.Mouse.AddZone(zone, kBoxX + dx + 10, kBoxY + 153, 96, 40);
    }

    // The zone touched, or null when the time ran out.
    const char* Wait(unsigned long ms, const char* const* zones, int count, bool packets)
    {
        const unsigned long end = SystemTimer() + ms;
        while (SystemTimer() < end && !StopRequest::Pending()) {
            if (packets) KGlob.System.ProcessPackets();
            KGlob.System.CheckKey();
            const char* hit = KGlob.Mouse.CheckLoc(0);
            // Touches outside the listed zones do not end the wait. The caller's own string is
            // returned rather than the pointer from the mouse code.
            for (int i = 0; hit && i < count; ++i)
                if (strcasecmp(hit, zones[i]) == 0) {
                    PlayPreWave("cow3", kSoundFlags);
                    return zones[i];
                }
            KGlob.System.Delay(10);
        }
        PlayPreWave("cow3", kSoundFlags);
        return nullptr;
    }

    Bitmap Frame{0, 0, 0, &KGlob.Video, 16};
    Bitmap Button{0, 0, 1, &KGlob.Video, 16};
    Bitmap Under{0, 0, 0, &KGlob.Video, 16};
};

} // namespace

// ---------------------------------------------------------------------------
// IPB

IPB::IPB(short x, short y, short maxLength, BmpFont* font, unsigned char blink)
    : Background(nullptr), Font(font), Text(nullptr), MaxLength(maxLength), X(x < 10 ? 10 : x), Y(y), Width(0),
      Height(0), BlinkCounter(blink), CursorCounter(0), Redraw(1), Stars(0), CursorOn(1), IdleAction(nullptr)
{
    if (MaxLength < 1) MaxLength = 1;
    if (MaxLength > IPB_MAX_LENGTH) MaxLength = IPB_MAX_LENGTH;
    const int spacing = font ? font->CharSpacing() : 11;
    // Without a font, 79 characters at 11 pixels would need 869, so the width is held to 620.
    int w = spacing * MaxLength;
    if (w > IPB_MAX_WIDTH) w = IPB_MAX_WIDTH;
    Width = static_cast<int16_t>(w);
    Height = static_cast<int16_t>(font ? font->Height() : 20);
    Text = new char[MaxLength + 1];
    // A leading question mark marks the box as unanswered; DrawShown, BackSpace and the login flow
    // all test for it.
    std::memset(Text, '?', static_cast<size_t>(MaxLength));
    Text[MaxLength] = 0;
    if (font) {
        font->SetCharSpacing(11);
        font->SmackKernOff();
        font->SetJustify(2, 0);
        font->SetColorEffect(0, 0, -255, 0);
    }
    Background = new Bitmap(Width, Height, 0, &KGlob.Video, 16);
    // This must happen before anything is drawn in the box, because RestoreBack erases with this
    // copy.
    Background->CopyFromScreen(X, Y);
}

// The destructor does not repaint, so callers must call RestoreBack first if the box is to
// disappear.
IPB::~IPB()
{
    if (Text) {
        // PINs pass through here.
        volatile char* p = Text;
        // Writing through a volatile pointer keeps the compiler from dropping the wipe as dead
        // stores before the delete.
        for (int i = 0; i <= MaxLength; ++i) p[i] = 0;
    }
    delete[] Text;
    delete Background;
}

void IPB::RestoreBack()
{
    if (Background) Background->Display(X, Y);
}

void IPB::DrawShown(char cursor)
{
    char shown[IPB_MAX_LENGTH + 2];
    const size_t len = strnlen(Text, static_cast<size_t>(MaxLength));
    for (size_t i = 0; i < len; ++i) shown[i] = Stars ? '*' : Text[i];
    size_t n = len;
    // A full box has no room for a cursor. With a maximum of 4, two starred digits show as "**_"
    // and four as "****".
    if (static_cast<short>(len) < MaxLength) shown[n++] = cursor;
    shown[n] = 0;
    RestoreBack();
    if (Font)
        Font->DisplayWithSmackedFont(shown, X, Y, static_cast<unsigned short>(Width),
            static_cast<unsigned short>(Height), Text[0] == '?' ? 0 : -1, NVRAMData.CurrentLanguage, 0, 1);
}

void IPB::Display()
{
    // A nonzero counter means the placeholder is blinking. It counts calls, not time: the text is
    // erased at 20000 and redrawn at 30000, where the counter restarts at 1 because 0 would switch
    // blinking off.
    if (BlinkCounter != 0) {
        ++BlinkCounter;
        if (BlinkCounter == 20000) RestoreBack();
        if (BlinkCounter >= 30000) {
            BlinkCounter = 1;
            Redraw = 1;
        }
    }
    if (Redraw) {
        Redraw = 0;
        if (Text[0] == 0)
            RestoreBack();
        else
            DrawShown(CursorOn ? '_' : ' ');
    }
    if (CursorOn) BlindCursor();
}

void IPB::BlindCursor()
{
    if (Stars || BlinkCounter != 0) {
        CursorCounter = 0;
        return;
    }
    // One cycle takes 141 calls: the cursor shows for calls 1 to 99 and is blank until the counter
    // resets after 140. Starred or blinking boxes skip this.
    ++CursorCounter;
    if (CursorCounter == 1)
        DrawShown('_');
    else if (CursorCounter == 100)
        DrawShown(' ');
    else if (CursorCounter > 140)
        CursorCounter = 0;
}

void IPB::AddAChar(char c)
{
    Redraw = 1;
    if (BlinkCounter != 0) {
        BlinkCounter = 0;
        Text[0] = 0;
    }
    const size_t len = strnlen(Text, static_cast<size_t>(MaxLength));
    if (static_cast<short>(len) < MaxLength) {
        Text[len] = c;
        Text[len + 1] = 0;
    }
}

void IPB::BackSpace()
{
    const size_t len = strnlen(Text, static_cast<size_t>(MaxLength));
    if (len == 0 || Text[0] == '?') return;
    Text[len - 1] = 0;
    Redraw = 1;
}

void IPB::SetString(const char* text)
{
    // Text that is too long is refused whole, leaving the old text in place. Blinking is not
    // changed, so a caller offering a preset must also call SetBlink(0), or the first key will
    // erase it.
    if (!text || static_cast<short>(strlen(text)) > MaxLength) return;
    std::snprintf(Text, static_cast<size_t>(MaxLength) + 1, "%s", text);
    Redraw = 1;
}

char* IPB::RightTrim()
{
    size_t len = strnlen(Text, static_cast<size_t>(MaxLength));
    while (len > 0 && Text[len - 1] == ' ') Text[--len] = 0;
    // This is the box's own buffer, trimmed in place, and it dies with the box. No redraw is
    // requested.
    return Text;
}

void IPB::SetCursorOn()
{
    CursorOn = 1;
    Redraw = 1;
}

void IPB::SetCursorOff()
{
    CursorOn = 0;
    Redraw = 1;
}

// ---------------------------------------------------------------------------
// Prompts and boxes

int NT_PromptLeft(int x, int w)
{
    int left = x - w / 2;
    // A picture 200 wide centred on 575 would span 475 to 675, so it moves left to 435.
    if (left + w > 635) left = 635 - w;
    return left < 0 ? 0 : left;
}

void NT_DisplayPrompt(unsigned char prompt, int x, int y)
{
    if (prompt >= NT_PROMPTS || !NT_PromptBmps[prompt]) return;
    Bitmap* p = NT_PromptBmps[prompt];
    const int left = NT_PromptLeft(x, p->Width);
    if (!NT_PromptBack[prompt]) NT_PromptBack[prompt] = new Bitmap(p->Width, p->Height, 0, &KGlob.Video, 16);
    // The background is copied afresh on each showing. Showing a prompt again without removing it
    // would save the prompt itself as background.
    NT_PromptBack[prompt]->CopyFromScreen(left, y);
    p->Display(left, y);
}

void NT_RemovePrompt(unsigned char prompt, int x, int y)
{
    if (prompt >= NT_PROMPTS || !NT_PromptBmps[prompt] || !NT_PromptBack[prompt]) return;
    // The position is worked out again rather than remembered, so x and y must match those given
    // to NT_DisplayPrompt.
    NT_PromptBack[prompt]->Display(NT_PromptLeft(x, NT_PromptBmps[prompt]->Width), y);
}

// The scold takes the prompt's place above the input box.
void NT_DisplayBadNameScold(unsigned char prompt)
{
    NT_RemovePrompt(prompt, 320, 110);
    // The old prompt has to be gone by now, or it would be saved as the scold's background and
    // come back when the scold is removed.
    NT_DisplayPrompt(21, 320, 110);
    KGlob.System.Delay(2000);
    NT_RemovePrompt(21, 320, 110);
    NT_DisplayPrompt(prompt, 320, 110);
}

void NT_Display_Database_Panic()
{
    if (!HaveDisplay()) {
        KGlob.System.FileDebug("COULD NOT CONNECT TO DATABASE\n");
        return;
    }
    ModalBox box;
    BmpFont* f = PanicFont();
    if (f) {
        f->SetCharSpacing(8);
        f->SmackKernOff();
        f->SetJustify(2, 0);
        f->SetColorEffect(0, 0, -255, 0);
    }
    DrawBox(f, NT_Phrase("COULD NOT CONNECT TO DATABASE"), kBoxX + 20, kBoxY + 30, 400, 28, 1);
    DrawBox(f, NT_Phrase("PLEASE TRY AGAIN LATER"), kBoxX + 20, kBoxY + 110, 400, 28, 1);
    box.AddButton("OK", "LOK", 260);
    static const char* const kZones[] = {"LOK"};
    // This is the only box that keeps processing packets while it waits, for up to a minute.
    box.Wait(60000, kZones, 1, true);
}

void NT_ShowNewplayConfirmMsg(char* handle)
{
    if (!HaveDisplay()) return;
    ModalBox box;
    if (NT_NewplayerConfirmBmp1) NT_NewplayerConfirmBmp1->Display(kBoxX + 20, kBoxY + 30);
    if (NT_NewplayerConfirmBmp2) NT_NewplayerConfirmBmp2->Display(kBoxX + 20, kBoxY + 110);
    BmpFont* f = LabelFont();
    if (f) {
        f->SetJustify(2, 0);
        f->SetColorEffect(0, 0, -255, 0);
    }
    DrawBox(f, handle ? handle : "", kBoxX + 20, kBoxY + 60, 400, 20, 0);
    box.AddButton("OK", "LOK", 260);
    static const char* const kZones[] = {"LOK"};
    box.Wait(10000, kZones, 1, false);
}

bool NT_LoginAsNew()
{
    if (!HaveDisplay()) return false;
    ModalBox box;
    if (NT_LoginAsNewplayerBmp) NT_LoginAsNewplayerBmp->Display(kBoxX + 20, kBoxY + 50);
    box.AddButton("YES", "LYES", 50);
    box.AddButton("NO", "LNO", 260);
    static const char* const kZones[] = {"LYES", "LNO"};
    const char* hit = box.Wait(60000, kZones, 2, false);
    // Only a touch on YES counts as agreement; NO, a time-out and a stop request all give false.
    return hit && strcasecmp(hit, "LYES") == 0;
}

bool NT_MustHasContent(unsigned char item)
{
    NT_SysSetup setup;
    // Only a flag of 0 makes an item compulsory; the login flow uses 2 for items that are not
    // asked at all.
    return setup.ItemSkipable(item) == 0;
}

bool NT_BlankString(char* text)
{
    // Null and empty text count as blank, but a tab counts as content because only spaces are
    // skipped.
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ') return false;
    return true;
}
