// Shared vocabulary of the front end: screen types, request flags of the
// menu controller, module numbers and results, and the plain globals that
// every screen reads. The globals are defined in FrontEndGlobals.cpp.
#pragma once
#include <cstdint>

#include "Categories.h"

class WorldClass;
class UniversalTranslator;
class Bitmap;
class TextDesc;
class CNetworkInterfaces;
class CMelvexNetInterface;
struct RGB;

// Screen types (ScreenHost::ScreenType).
enum : uint8_t {
    SCREENTYPE_GAME_MENU = 1,
    SCREENTYPE_TOURN_RULES = 2,
    SCREENTYPE_TOURN_LOGIN = 3,
    SCREENTYPE_TOURN_MENU = 4,
    SCREENTYPE_NET_MENU = 5,
    SCREENTYPE_MAIN_MENU = 6,
    SCREENTYPE_MODULE = 7,
    SCREENTYPE_LINK = 8,
};

// Request bits of ScreenHost::Flags. Buttons and timers set them; the main
// loop acts on them later in the same pass.
enum : uint32_t {
    MF_START_GAME = 0x0001,
    MF_IDLE_DONE = 0x0004,
    MF_LINK_CHALLENGE = 0x0008,
    MF_LINK_RECEIVED = 0x0010,
    MF_TOURN_GAME = 0x0020,
    MF_JUKEBOX = 0x0040,
    MF_QUICK_MENU = 0x0080,
    MF_OPERATOR_MENU = 0x0100,
    MF_CALIBRATE = 0x0200,
    MF_ADVERTS = 0x0400,
    MF_CREDITS_SCREEN = 0x1000,
    MF_FIND_CAT_GAME = 0x2000,
};

// Module numbers (ExecuteModule, the controller's RunGame); 0..101 are games.
enum : int {
    MODULE_QUICKOP = -5,
    MODULE_MELVEX = -4,
    MODULE_CALIBRATE = -3,
    MODULE_IDLE = -2,
    MODULE_BACKROOM = -1,
};

// Results of the attract and jukebox modules that the front end acts on.
enum : int {
    MODRESULT_OPERATOR_MENU = 4,
    MODRESULT_CALIBRATE = 5,
    MODRESULT_IDLE_DONE = 8,
    MODRESULT_EXIT = 9,
};

// One logo place for every game the game table can hold (GAME_TABLE_ROOM).
constexpr int GAME_LOGO_COUNT = 128;

// Program-wide state of the front end.
extern WorldClass* WS;                       // the core's start-up world; modules run in it
extern UniversalTranslator* Trans;           // user-interface phrases
extern CNetworkInterfaces* g_pNetInterfaces; // network interface table
extern CMelvexNetInterface* s_MelvexIface;   // jukebox link, null = none
extern volatile uint8_t MenuRunning;         // the main loop runs while non-zero
extern uint8_t tourn_channel;                // tournament slot of the game being started
extern uint32_t move_delay;                  // slide-in delay of the screens, ms
extern Bitmap* MenuBmp;
extern Bitmap* MenuBmpWhite;
extern TextDesc textDesc; // shared menu text description
// The shared description made new before a screen sets its own style on
// it: the menu font at `points`, white, left and top, wrapped, the
// engine's spacing. What a screen drawn before set and this one does not
// (a font, spacing, wrapping) never carries over into its texts.
TextDesc& FreshTextDesc(int points);
extern uint8_t SKYL; // active content-pack games on the side bar

// Shared pictures, loaded by the screens, released by unload_global_bitmaps.
extern Bitmap* GameLogos[GAME_LOGO_COUNT];
extern Bitmap* VelaMasterBmp;
extern Bitmap* MelvexLogo;
extern Bitmap* ReleaseLogo;
extern Bitmap* pickbutton;
extern Bitmap* uparrowBmp;
extern Bitmap* dnarrowBmp;
extern Bitmap* button01;
extern Bitmap* button01lit;
extern RGB greypal[256];
extern const char* CategoryText[CAT_STANDARD_COUNT];

// The exit marker /var/config/commandline: tells whatever started the front
// end that the operator left the program. Never blocks the exit.
void CreateExitMarker();
