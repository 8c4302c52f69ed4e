#include "GraphicsLinks.h"

#include <allegro.h>

#include "NVRAMImage.h"
#include "VideoClass.h"
#include "kglob.h"

// The touch input is its own part of the core; the graphics start-up only
// hooks it up. Weak references keep a graphics-only build (tests, tools)
// linkable and simply skip what is not there.
void MouseCallBack(int flags) __attribute__((weak));
void QueFlush() __attribute__((weak));
void Open_MicroTouch() __attribute__((weak));
void Read_Touch_Calib_File() __attribute__((weak));
int GetTouchCoord(int* x, int* y, int* buttons) __attribute__((weak));
void AddGrabFudgeTime(uint32_t ms) __attribute__((weak));

void (*GraphicsResetAllFontOptions)() = nullptr;

VideoClass& GraphicsVideo() { return KGlob.Video; }
uint8_t GraphicsDebugLevel() { return KGlob.DebugLevel; }
void GraphicsFileDebug(const char* text) { KGlob.System.FileDebug("%s", text); }
int16_t GraphicsTgaBrightness() { return KGlob.TgaBrightness; }
uint8_t GraphicsEngineMode() { return KGlob.EngineMode; }
uint8_t GraphicsSimulatedInput() { return KGlob.SimulatedInput; }
void GraphicsSetSimulatedInput(uint8_t on) { KGlob.SimulatedInput = on; }
const char* GraphicsFileLoc() { return FileLoc; }
unsigned long GraphicsCurrentLanguage() { return NVRAMData.CurrentLanguage; }

void GraphicsInstallTouchCallback() {
    if (MouseCallBack) mouse_callback = MouseCallBack;
}
void GraphicsQueFlush() {
    if (QueFlush) QueFlush();
}
void GraphicsOpenMicroTouch() {
    if (Open_MicroTouch) Open_MicroTouch();
}
void GraphicsReadTouchCalibration() {
    if (Read_Touch_Calib_File) Read_Touch_Calib_File();
}
int GraphicsTouchButtons() {
    if (!GetTouchCoord) return 0;
    int x = 0, y = 0, b = 0;
    GetTouchCoord(&x, &y, &b);
    return b;
}
void GraphicsAddGrabFudgeTime(uint32_t ms) {
    if (AddGrabFudgeTime) AddGrabFudgeTime(ms);
}
