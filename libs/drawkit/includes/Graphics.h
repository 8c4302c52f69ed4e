// Graphics start-up and display modes, the text console of the procedural
// interface, the screen grabber, and the shared graphics state KGraphics.
//
// ScreenGraphics opens the 16-bit display once at start-up; it never leaves a
// half-set mode behind: when a mode cannot be set it returns 0 and sets up
// no touch driver, and nothing may draw on the screen afterwards.
// CheckGrab(-1) is polled after every screen update; grabs are written as
// grab%04d.pcx in the working folder, never over an existing file.
#pragma once
#include <cstdint>

class Bitmap;
class BmpFont;

// The display driver chosen at start-up (Allegro's four-character id), 0 for
// the automatic choice.
extern int glob_video_mode;
// 1 = MicroTouch controller, 0 = a touch screen read as the X pointer.
extern int TouchScreenType;
// Used size of the touch-event ring: 5 with a MicroTouch controller, else 8.
extern int Mouse_Que_Size;
// Screen grabbing: on/off and the system-timer time of the next due grab.
extern uint8_t GEnable;
extern uint32_t GTime;
// Zone table of the plain-function touch-zone interface.
constexpr int MOUSE_DATA_BYTES = 6924;
extern uint8_t* MouseData;

// Returns the driver id, 0 when the mode could not be set.
unsigned long ScreenGraphics(unsigned long w, unsigned long h, const char* options);
// Why the last ScreenGraphics failed, as the driver said it (kept: taking the
// half-set mode down again clears Allegro's own message); never empty.
const char* ScreenGraphicsFailure();
// The mode ScreenGraphics would choose for an option string.
int ChooseVideoMode(const char* options);
int Get_Touch_Screen_Type();
// Shows Allegro's arrow as the window's own pointer, drawn by X. Only where X
// cannot take it does Allegro draw it, and then a 10 ms timer moves it.
void ShowPointer();

void ScreenText();
void Text(const char* text);
void TextNoCR(const char* text);
void TextColor(unsigned char);
void TextBackColor(unsigned char);
void TextTransColor(unsigned char);
void TextSetXY(unsigned long, unsigned long);
void errorgraph();

// cmd -1 poll, 0 off, 1 on, 2 toggle.
void CheckGrab(int cmd);
void DoScreenGrab();

// The exported shared graphics state of the core library.
class KGraphics {
public:
    static int16_t ScreenVB; // static background video buffer
    static Bitmap* PendingImage;
    static uint32_t Reserved;       // not filled by the core
    static BmpFont* Fonts[23];      // the shared bitmap font set
    static BmpFont* FontAliases[9]; // second references into Fonts
    // The status-line font of service screens (the 16 x 16 font of the set);
    // another reference into Fonts, null while the set is not loaded.
    static BmpFont* TextFont;
};
