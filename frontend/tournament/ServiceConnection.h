// One call of the machine to the tournament service: the progress screen,
// the path to the service (network or dial-up), the session's run, the
// missed-call decision of start-up and the entries for the attract module.
#pragma once
#include <cstdint>
#include <ctime>

#include "Bitmap.h"

class CRallyvantaSocket;

// A Bitmap with one extra user word: the progress animation keeps there the
// received byte count it has already shown.
class UserBitmap : public Bitmap {
public:
    UserBitmap(int w, int h, unsigned char flags, VideoClass* video, unsigned char depth);
    ~UserBitmap() override;
    uint32_t User = 0;
};

// The two-line status box of a call.
class LINEINFO {
public:
    LINEINFO(int x, int y, int w, int h, void* font);
    ~LINEINFO();
    void OutStr(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int X, Y, W, H;
    char Previous[200] = {};
    // What of the previous line stands in the upper row: its last row when
    // it was broken over both.
    char PreviousRow[200] = {};
    // The lines as last drawn (tests read them).
    char Shown[2][200] = {};

private:
    void DrawLine(const char* text, int top);
    int RowRoom() const;
    bool Fits(const char* text) const;
    void* Saved = nullptr; // the screen area under the box
    void* Box = nullptr;   // the empty box
};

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
