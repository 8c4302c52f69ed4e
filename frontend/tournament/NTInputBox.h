// IPB, the one-line text input box of the keyboard login, drawn straight
// onto the screen over the piece of background it saved when made, and the
// tournament client's small modal boxes (database failure, new-player
// confirmation, log-in-as-new question) with the prompt pictures above the
// input box.
//
// Promises: the text never grows past the box's maximum length (at most 79
// characters); a box is never wider than 620 pixels nor starts left of 10.
// The modal boxes put the screen and the touch zones back as they found
// them. Without a display (the table tests) a box only logs its message and
// answers as its time-out would. Main thread only.
#pragma once
#include <cstdint>

class Bitmap;
class BmpFont;

constexpr int NT_PROMPTS = 22;
constexpr int NT_ENTRY_ITEMS = 14;
constexpr short IPB_MAX_LENGTH = 79;
constexpr short IPB_MAX_WIDTH = 620;

class IPB {
public:
    IPB(short x, short y, short maxLength, BmpFont* font, unsigned char blink);
    ~IPB();
    IPB(const IPB&) = delete;
    IPB& operator=(const IPB&) = delete;

    void Display();
    void BlindCursor();
    void RestoreBack();
    void ChangeFont(BmpFont* font) { Font = font; }
    void AddAChar(char c);
    void BackSpace();
    char* GetString() { return Text; }
    void SetString(const char* text);
    char* RightTrim();
    void SetBlink(unsigned char blink) { BlinkCounter = blink; }
    void SetShowStar(unsigned char stars) { Stars = stars; }
    void SetCursorOn();
    void SetCursorOff();

    Bitmap* Background;
    BmpFont* Font;
    char* Text;
    int16_t MaxLength;
    int16_t X, Y;
    int16_t Width, Height;
    uint32_t BlinkCounter;
    uint8_t CursorCounter;
    uint8_t Redraw;
    uint8_t Stars;
    uint8_t CursorOn;
    void (*IdleAction)();

private:
    // The text as shown: stars for each character, the cursor or a blank.
    void DrawShown(char cursor);
};

extern Bitmap* NT_PromptBmps[NT_PROMPTS];
extern Bitmap* NT_PromptBack[NT_PROMPTS];
extern Bitmap* NT_NewplayerConfirmBmp1;
extern Bitmap* NT_NewplayerConfirmBmp2;
extern Bitmap* NT_LoginAsNewplayerBmp;
extern const char* NT_PromptStr[NT_ENTRY_ITEMS];
extern const unsigned char NT_PromptSize[NT_ENTRY_ITEMS];

void NT_DisplayPrompt(unsigned char prompt, int x, int y);
void NT_RemovePrompt(unsigned char prompt, int x, int y);
void NT_DisplayBadNameScold(unsigned char prompt);
void NT_Display_Database_Panic();
void NT_ShowNewplayConfirmMsg(char* handle);
bool NT_LoginAsNew();
bool NT_MustHasContent(unsigned char item);
bool NT_BlankString(char* text);

// Where a prompt picture of width w centred on x is drawn: never past 635.
int NT_PromptLeft(int x, int w);
