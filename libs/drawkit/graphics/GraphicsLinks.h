// What the graphics layer reads of the rest of the core: the globals object,
// the picture folder, the debug log, the current language, the world and the
// touch input. Kept in one place so the graphics code stays independent of
// how those are laid out.
#pragma once
#include <cstdint>

class VideoClass;
class BitmapData;

// The VideoClass inside the globals object.
VideoClass& GraphicsVideo();

uint8_t GraphicsDebugLevel();
void GraphicsFileDebug(const char* text);
int16_t GraphicsTgaBrightness();
uint8_t GraphicsEngineMode();
uint8_t GraphicsSimulatedInput();
void GraphicsSetSimulatedInput(uint8_t on);
// The folder relative picture names are resolved against ("" when unset).
const char* GraphicsFileLoc();
// The current language of the settings image (a language bit).
unsigned long GraphicsCurrentLanguage();

// Touch input of the core (absent in builds without the input part).
void GraphicsInstallTouchCallback();
void GraphicsQueFlush();
void GraphicsOpenMicroTouch();
void GraphicsReadTouchCalibration();
int GraphicsTouchButtons();
// Credits the time a screen grab took to the game clock.
void GraphicsAddGrabFudgeTime(uint32_t ms);
