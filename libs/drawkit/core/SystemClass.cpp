// The service object's debug log and the parts of it the globals need now.
#include <cstdarg>
#include <cstdio>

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

void SystemClass::SetMouseManager(MouseManager* mouse) { Mouse = mouse; }
void SystemClass::SetVideoClass(VideoClass* video) { Video = video; }
void SystemClass::SetTranslator(UniversalTranslator* phrases) { Phrases = phrases; }

bool SystemClass::Is486()
{
    // Every machine this runs on is a Pentium-class PC (family 5 or later);
    // nothing depends on the exact number.
    CpuFamily = 6;
    return false;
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
