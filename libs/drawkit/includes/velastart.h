// The way into and out of the core library. A host calls velastart once,
// before it uses anything else of the library, and velaend once before it
// exits; game modules and operator plug-ins run in between and call neither.
//
// Promises: after velastart the globals object, the settings image (loaded,
// and re-initialised with factory defaults when new or of another layout),
// the display in the mode asked for, keyboard, pointer, timers, sound (which
// may be silent), the two phrase tables, the shared font set, the text engine,
// the content-pack registry and the I/O board heartbeat are ready. A display
// that cannot be opened is reported and the process exits with status 1, so
// nothing ever draws on a screen that is not there. velaend takes all of it
// down in reverse; afterwards only process exit is allowed.
// Owns (between the two calls): KGlob.World, KGlob.IOBoard, KGlob.DDC,
// textSystem, NVRAMPreserved, MouseBmp, KGraphics::PendingImage and the
// fonts in KGraphics::Fonts (FontAliases are second references only).
// Callers must not delete any of those, and must not call either function
// twice in one process.
#pragma once
#include <cstdint>

struct RADBitmap;

// The software version text.
extern char* ProgramVer;
// The blank pointer picture while the pointer is hidden; null otherwise.
extern RADBitmap* MouseBmp;

// mode: "F"/"f" full screen, "X"/"x" full-screen window, "W"/"w" window.
void velastart(char* mode);
void velaend();

// The start-up steps, each callable only in velastart's sequence.
void System_Init(char* mode);
void InitVars();
void System_InitClasses();
void System_ShowLoadScreen();
void System_LoadGraphics();
void Menu_FreeGraphics();
void System_ShutDown();
void InitMouse();
void DetermineSysTypeSetting();
void DetermineNVRAMSetting();

// 0..4 by the chip names listed in /proc/pci; 0 when none match.
uint8_t Get_Motherboard_Type();
// 1 when a line of the file (read up to 400 characters) contains text.
int foundinfile(char* text, char* path);

// The digital volume handed to the sound system for a stored volume in
// percent: percent * 255 / 100, truncated, kept within 0..255.
int DigitalVolume(int32_t percent);

// Kept for the module interface; they do nothing.
void ExplodeLibrary(char*, unsigned char);
void ClearPreSmack();
void ClearTouch();
