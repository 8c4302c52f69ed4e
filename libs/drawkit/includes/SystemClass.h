// SystemClass: the core library's service object, embedded in the globals
// object as KGlob.System and reached there by the front end, the plug-ins and
// every game module.
//
// Promises: FileDebug never writes more than 255 characters and never fails.
// CheckKey never blocks: it polls the keyboard once, records or replays the
// key when KGlob.RecordMode asks for it, and acts on the service keys F1
// (screen dump), F2/F3 (continuous grab on/off). The two modal screens
// (ConfirmExit, Continue) leave the screen, the video buffer, the touch zones
// and the text description as they found them, and always end within their
// time-outs.
// Owns nothing: the video, touch-zone and phrase pointers are views on the
// globals object's own members, set at start-up.
// Callers must not delete what those pointers name. Main thread only.
#pragma once
#include <cstdint>
#include <ctime>

class VideoClass;
class MouseManager;
class UniversalTranslator;

class SystemClass {
public:
    SystemClass();

    void SetMouseManager(MouseManager* mouse);
    void SetVideoClass(VideoClass* video);
    void SetTranslator(UniversalTranslator* phrases);

    // printf-style, at most 255 characters, written unchanged to stderr.
    void FileDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Sets the time mark and returns the system timer.
    uint32_t GetTime();
    // Milliseconds since the time mark; moves the mark to now.
    uint32_t GetElapsedTime();
    // Sleeps ms milliseconds, or until a stop request (StopRequest.h).
    void Delay(int ms);
    void ProcessPackets();
    // Always false: the machine is never a 486; records the CPU family.
    bool Is486();
    uint32_t MemAvail();

    // Discards every waiting key; LastKey becomes 0xFF.
    void FlushKB();
    // One non-blocking key poll into LastKey / LastScancode.
    void CheckKey();
    // ms 0: waits for one key; otherwise polls for ms milliseconds.
    void WaitKey(unsigned long ms);
    // Polls the touch zones until ms have passed or something was touched.
    void WaitTouch(long ms);
    // Saves the whole screen as the first free grab%04d.pcx of the working
    // folder; the area arguments are not used.
    void HCScreenDump(int x = 0, int y = 0, int w = 0, int h = 0);

    // "YOU ARE ABOUT TO EXIT!": true when the player touched YES within 10 s.
    bool ConfirmExit(unsigned short x, unsigned short y);
    // The continue offer; true when the players continue (charged unless on
    // free play or when poll said so).
    bool Continue(short x, short y, unsigned char (*poll)(), unsigned char players);

    uint32_t TimeMark;
    VideoClass* Video;
    MouseManager* Mouse;
    UniversalTranslator* Phrases;
    uint16_t CpuFamily;
    uint8_t LastKey;
    uint8_t LastScancode;
    time_t GameEndTime;
    time_t GameStartTime;

private:
    void ReadKeyAndRecord();
};

// printf-style, at most 200 characters, printed to stdout as
// "WriteDebugInfo: %s\n".
void WriteDebugInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
