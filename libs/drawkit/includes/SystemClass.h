// SystemClass: the core library's service object, embedded in the globals
// object as KGlob.System and reached there by the front end, the plug-ins and
// every game module.
//
// Promises: FileDebug never writes more than 255 characters and never fails.
// Owns nothing: the video, touch-zone and phrase pointers are views on the
// globals object's own members, set at start-up.
// Callers must not delete what those pointers name.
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

    // Always false: the machine is never a 486; records the CPU family.
    bool Is486();

    uint32_t TimeMark;
    VideoClass* Video;
    MouseManager* Mouse;
    UniversalTranslator* Phrases;
    uint16_t CpuFamily;
    uint8_t LastKey;
    uint8_t LastScancode;
    time_t GameEndTime;
    time_t GameStartTime;
};

// printf-style, at most 200 characters, printed to stdout as
// "WriteDebugInfo: %s\n".
void WriteDebugInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
