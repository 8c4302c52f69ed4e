// One call of the machine to the tournament service: the progress screen,
// the path to the service (network or dial-up), the session's run, the
// missed-call decision of start-up and the entries for the attract module.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "Bitmap.h"

class CRallyvantaSocket;

// A Bitmap with one extra user word: the progress animation keeps there the
// received byte count it has already shown.
class UserBitmap : public Bitmap {
public:
    UserBitmap(int w, int h, unsigned char flags, VideoClass* video, unsigned char depth);
    ~UserBitmap() override;
    uint32_t User = 0;
    // The video buffer each frame is drawn into before it goes to the screen
    // (-1: none yet). The frame decoder writes its target's rows in memory,
    // which on a window's screen the X server never hears of: drawn there,
    // the first frame stood for the whole call.
    short FrameBuffer = -1;
};

// The longest line of a call: a translated "SERVER" and the service's
// goodbye of up to 199 characters.
constexpr int kCallLineSize = 512;

// The two-line status box of a call. Every call to draw it is a call to the
// display (DisplayCall.h). A line is broken between words into rows that
// each hold their letters at the font's own width (a word wider than a row
// is broken where the row ends); a line of more than two rows is shown in
// turns of two rows, each turn standing `kStatusTurnMs` (TurnIfDue), and
// the call's closing pause lasts until every turn of its last line stood
// (WholeLineShown). Each drawing is said in the program report:
//   callbox line <n> turn <k> of <t> "<upper row>" "<lower row>"
class LINEINFO {
public:
    LINEINFO(int x, int y, int w, int h, void* font);
    ~LINEINFO();
    void OutStr(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Shows the line's next turn once the current one has stood its time.
    void TurnIfDue();
    // Every turn of the current line has stood its time (a line of one turn
    // at once).
    bool WholeLineShown() const;
    int X, Y, W, H;
    char Previous[kCallLineSize] = {};
    // What of the previous line stands in the upper row: its last row.
    std::string PreviousRow;
    // The rows as last drawn (tests read them).
    std::string Shown[2];

private:
    void DrawLine(const char* text, int top);
    void DrawTurn();
    size_t Turns() const;
    std::vector<std::string> RowsOf(const char* line) const;
    int RowRoom() const;
    bool Fits(const std::string& text) const;
    void* Saved = nullptr;         // the screen area under the box
    void* Box = nullptr;           // the empty box
    std::vector<std::string> Rows; // the current line's rows
    std::string Upper;             // the row above a line of one row
    size_t Turn = 0;
    size_t TurnsStood = 0;
    uint32_t TurnShownAt = 0;
    unsigned LineNumber = 0;
};
// How long a turn of a long line stands: two rows read at leisure.
constexpr uint32_t kStatusTurnMs = 3000;

// One call; blocks until the session ends (see the connection's rules).
void NT_Connect_To_Server(unsigned char display, long port);
// Exported for the attract module.
extern "C" unsigned char NT_Idle_Connect_To_Server();
extern "C" void NT_Idle_Dead_Modem_Reboot();
unsigned char NT_Check_For_Missed_Connection(long lastSuccess);
// The same decision as it falls at the local time `now`.
unsigned char MissedConnectionAt(long lastSuccess, time_t now);
void NT_Output_Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The current status box, or null.
extern LINEINFO* OutputL;

// Whether a dotted server address is reached over the network (1) or needs
// the dial-up line (0); the probe's errno is kept in lastError.
uint8_t ProbeDirectLan(const char* serverName, int& lastError);
// One step of the progress animation, when there is one.
void StepProgress(UserBitmap* bitmap, int x, int y);
// Waits ms, keeping the session's animation moving.
void WaitKeepingProgress(CRallyvantaSocket* session, uint32_t ms);
// The number shown while dialling: the prefix and the whole number, or the
// tail holding its last seven digits.
void DialledNumberText(char* out, unsigned size);
