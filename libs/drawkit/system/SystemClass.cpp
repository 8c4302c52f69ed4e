// The service object's debug log, clock, delays, keys and screen dump.
#include <allegro.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Graphics.h"
#include "MouseManager.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "hostkit.h"
#include "kglob.h"

SystemClass::SystemClass()
{
    TimeMark = 0;
    Video = nullptr;
    Phrases = nullptr;
    LastKey = 0;
    LastScancode = 0;
    Is486();
    Mouse = &KGlob.Mouse;
    GameEndTime = 0;
    GameStartTime = 0;
}

void SystemClass::SetMouseManager(MouseManager* mouse)
{
    Mouse = mouse;
}
void SystemClass::SetVideoClass(VideoClass* video)
{
    Video = video;
}
void SystemClass::SetTranslator(UniversalTranslator* phrases)
{
    Phrases = phrases;
}

bool SystemClass::Is486()
{
    // Every machine this runs on is a Pentium-class PC (family 5 or later);
    // nothing depends on the exact number.
    CpuFamily = 6;
    return false;
}

uint32_t SystemClass::MemAvail()
{
    return 0xFFFFFFFFu;
}

void SystemClass::FileDebug(const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    fputs(text, stderr);
}

void WriteDebugInfo(const char* format, ...)
{
    char text[201];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    printf("WriteDebugInfo: %s\n", text);
}

uint32_t SystemClass::GetTime()
{
    TimeMark = SystemTimer();
    return TimeMark;
}

uint32_t SystemClass::GetElapsedTime()
{
    const uint32_t now = SystemTimer();
    const uint32_t elapsed = now - TimeMark;
    TimeMark = now;
    return elapsed;
}

// The screens pause with this for seconds at a time (a notice, a scold):
// a stop request ends the pause, in steps short enough for the cabinet's
// shutdown.
void SystemClass::Delay(int ms)
{
    constexpr int kStepMs = 20;
    while (ms > 0 && !StopRequest::Pending()) {
        const int step = ms < kStepMs ? ms : kStepMs;
        usleep(static_cast<useconds_t>(step) * 1000);
        ms -= step;
    }
}

void SystemClass::ProcessPackets()
{
}

void SystemClass::FlushKB()
{
    Keyboard().Clear();
    LastKey = 0xFF;
}

void SystemClass::ReadKeyAndRecord()
{
    if (Keyboard().Pressed()) {
        const int k = Keyboard().Read();
        LastScancode = static_cast<uint8_t>(k >> 8);
        LastKey = static_cast<uint8_t>(k);
    } else {
        LastKey = LastScancode = 0;
    }
    if (KGlob.RecordMode == 1) {
        const uint8_t head[2] = {LastKey, LastScancode};
        RecordAppend(head, sizeof head);
    } else if (KGlob.RecordMode == 2) {
        uint8_t head[2];
        if (PlaybackRead(head, sizeof head)) {
            LastKey = head[0];
            LastScancode = head[1];
        }
    }
}

void SystemClass::CheckKey()
{
    ReadKeyAndRecord();
    if (!KGlob.KeyboardEnabled && LastKey != 27) LastKey = LastScancode = 0;
    if (LastKey == 0) {
        if (LastScancode == KEY_F2)
            CheckGrab(1);
        else if (LastScancode == KEY_F3)
            CheckGrab(0);
        else if (LastScancode == KEY_F1)
            HCScreenDump(0, 0, 640, 480);
    }
}

void SystemClass::WaitKey(unsigned long ms)
{
    if (ms == 0) {
        if (KGlob.RecordMode != 2)
            while (!Keyboard().Pressed() && !StopRequest::Pending()) usleep(1000);
        ReadKeyAndRecord();
        return;
    }
    const uint32_t start = SystemTimer();
    uint8_t key = 0, scancode = 0;
    while (SystemTimer() - start < ms && !StopRequest::Pending()) {
        ReadKeyAndRecord();
        if (LastKey || LastScancode) {
            key = LastKey;
            scancode = LastScancode;
        }
        usleep(1000);
    }
    LastKey = key;
    LastScancode = scancode;
}

void SystemClass::WaitTouch(long ms)
{
    const uint32_t start = SystemTimer();
    // A game calls this between its frames: a tap they took is not the
    // touch this waits for, nor do they take this one again.
    TouchHandOver handOver;
    MouseManager* zones = Mouse ? Mouse : &KGlob.Mouse;
    while (ms > 0 && static_cast<long>(SystemTimer() - start) < ms && !StopRequest::Pending()) {
        if (strcmp(zones->CheckLoc(0), "NULL") != 0) return;
        usleep(1000);
    }
}

void SystemClass::HCScreenDump(int, int, int, int)
{
    VideoClass& video = Video ? *Video : KGlob.Video;
    const int open = video.GetVB();
    video.CloseVB();
    DoScreenGrab();
    if (open != VideoClass::SCREEN_HANDLE) video.OpenVB(open);
}
