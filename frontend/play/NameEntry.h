// The name-entry screen of the high-score pass: the game's logo, the score,
// a rank picture and an on-screen keyboard in the current language's
// alphabet; takes a name of up to 12 characters per new entry with a
// 30-second inactivity limit shown by five timer balls.
//
// The entry's limit and blinking run on the world clock (WorldClock) and its
// pauses on the world's delay (WorldDelay), so a test can move time with
// WorldSetTimer; the post-game animation keeps real time. The screen exists
// only during a pass:
// NameEntrySetup builds it and NameEntryCleanup frees its pictures; the
// keyboard zones go with the next clearing of the zone manager.
#pragma once
#include <cstdint>

class Bitmap;
struct hiscore;

constexpr int NAME_ENTRY_LIMIT_MS = 30000;
constexpr int NAME_ENTRY_BALLS_MS = NAME_ENTRY_LIMIT_MS - 6000;

extern int32_t Spacing;     // extra pixels between keyboard keys
extern Bitmap* HSBck;       // "hiscore/hsbkg.img", for one pass
extern Bitmap* HSTimerBall; // "hiscore/timeball.img", for one pass

// Screen set-up of the pass; returns the saved background of the name area
// (owned by the screen, freed by NameEntryCleanup).
Bitmap* NameEntrySetup();
// Frees the screen's pictures.
void NameEntryCleanup();

// Takes the name of one new entry at position 0..9.
void GetName(Bitmap* background, hiscore* entry, unsigned char position);
void DisplayKeyboard();
// Splits the alphabet into three rows (each out needs room for the alphabet).
void ObtainKBLines(char* row1, char* row2, char* row3);
void AnimateKeyboardPress(int x, int y, int w, int h, float scale);
void DisplayScore(unsigned long score);
void DisplayHiScoreName(char* text, Bitmap* background);
void EraseAllTimerBalls();
// lastActivity 0 draws all five balls; false when the time is up.
bool ProcessTimerBalls(unsigned long lastActivity);
void PlaySpecialFlc();
void MyPlayFli(char* file);
void CreateTHiscrStruct();

// Keyboard geometry of an alphabet split into rows of the given lengths.
struct KeyboardLayout {
    int KeyWidth;
    int RowStart[3];
};
KeyboardLayout ComputeKeyboardLayout(const int rowLength[3], int spacing);
// The letter zone name format and its reader: true when zone names a letter
// key, with its letter and rectangle.
void LetterZoneName(char* out, unsigned char letter, int x, int y, int w, int h);
bool ParseLetterZone(const char* zone, unsigned char* letter, int* x, int* y, int* w, int* h);
// Which of the five timer balls is erased when r whole seconds are left
// (-1 none); the same rule ProcessTimerBalls draws with.
int TimerBallToErase(uint32_t elapsedMs);
