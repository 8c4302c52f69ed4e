// NT_Login: the full-screen keyboard login and registration of the
// tournament client, an entry for outside modules. It asks for a handle and
// PIN and logs the player in on tourn_channel, or registers a new player
// (handle, PIN twice, the personal items the tournament setup asks for, a
// review, the terms), typing into IPB boxes on an on-screen keyboard.
//
// It works in a touch-zone layer of its own and draws straight to the
// screen; the pictures come from the front end's folder (N_TOURN/...) and
// are loaded for the run of NT_Login only.
//
// A remembered login (120 s) pre-fills the handle only: the PIN is always
// typed again, and no PIN outlives the flow except inside NT_CurRecord.
// Main thread only.
#pragma once
#include <cstdint>
#include <ctime>

class Bitmap;
class IPB;
struct NT_RECORD;

// The main keyboard: keys 54 x 50 at a 60 x 56 pitch from (NT_KB_X,
// NT_KB_Y), one row per line, each leading blank half a key in.
constexpr int NT_KB_X = 20;
constexpr int NT_KB_Y = 182;
constexpr int NT_KEY_W = 54;
constexpr int NT_KEY_H = 50;
constexpr int NT_KEY_PITCH_X = 60;
constexpr int NT_KEY_PITCH_Y = 56;
constexpr const char* NT_MAIN_KEYS[4] = {"1234567890", "QWERTYUIOP", " ASDFGHJKL", "   ZXCVBNM"};
// The special keyboard: a picture centred on the screen holding the digits
// and two rows of special characters, keys 63 x 62 side by side, each row
// from its screen place below. Its top is see-through, so the entry boxes
// stay visible over it.
constexpr int NT_SPEC_W = 630;
constexpr int NT_SPEC_H = 278;
constexpr int NT_SPEC_KEY_W = 63;
constexpr int NT_SPEC_KEY_H = 62;
struct NT_SpecRow {
    const char* Keys;
    int X, Y;
};
constexpr NT_SpecRow NT_SPEC_ROWS[3] = {{"1234567890", 5, 168}, {"!&',-.", 131, 255}, {"/:;@_~", 131, 317}};

// Top left of the key of c on the keyboard (special: the special one);
// false when that keyboard has no such key.
bool NT_KeyPlace(char c, bool special, int* x, int* y);

extern char NT_LastLoginName[11];
extern char NT_LastLoginPIN[5];
extern uint32_t NT_LastLoginLanguage;
extern time_t NT_LoginExpired;
extern uint8_t NT_ErrLoginTimes;
extern char NT_LastErrLoginName[11];
extern uint8_t OnlyDONEHasBeenPressed;
extern uint8_t IsSpecScr;
extern char NT_BirthStr[16];

int NT_Login();
int NT_ProcessLogin(unsigned char newPlayer, char* login);
int NT_InputLoop(IPB* box, unsigned char digitsOnly, unsigned char stars);
void NT_InitSpecKeyMouse();
void NT_ReleaseSpecKeyMouse();
void NT_AnimateKeyboardPress(
    Bitmap* keyboard, Bitmap* background, int x, int y, int w, int h, float scale, int kx, int ky);
bool NT_ProcessNewPlayer();
bool InputOneItem(unsigned char item, char* place);
void VerifyPInfoRecord();
int ProcessExtraBox(unsigned char kind, IPB* box, unsigned long value);
void NT_ProcessGetPIN();
void Handle_New_Player_Button();

void NT_InitBmps();
void NT_FreeBmps();
void NT_DisplayLoginInfo();
void NT_CreatePersonalInfoBmp();
void NT_DispKeyboard();
void NT_DispPersonalInfoItem(unsigned char, class BmpFont*, unsigned char);
void NT_DisplayPersonalInfo(NT_RECORD*, unsigned char);
