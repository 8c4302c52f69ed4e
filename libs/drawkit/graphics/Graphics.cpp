#include "Graphics.h"

#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DisplayCall.h"
#include "kglob.h"
#include "TouchInput.h"
#include "ImageFiles.h"
#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "VideoClass.h"
#include "hostkit.h"

int glob_video_mode = 0;
int TouchScreenType = 0;
int Mouse_Que_Size = 8;
uint8_t GEnable = 0;
uint32_t GTime = 0;
uint8_t* MouseData = nullptr;

int16_t KGraphics::ScreenVB = -1;
Bitmap* KGraphics::PendingImage = nullptr;
uint32_t KGraphics::Reserved = 0;
BmpFont* KGraphics::Fonts[23] = {};
BmpFont* KGraphics::FontAliases[9] = {};
BmpFont* KGraphics::TextFont = nullptr;

namespace {

char modeFailure[ALLEGRO_ERROR_SIZE] = "";

// Reported on standard error rather than in a platform message box: a box
// would wait for a click that nobody at an unattended cabinet gives.
void ReportModeFailure()
{
    std::snprintf(
        modeFailure, sizeof modeFailure, "%s", allegro_error[0] ? allegro_error : "the graphics driver gave no reason");
    std::fprintf(stderr, "set_gfx_mode(): %s\n", modeFailure);
}

} // namespace

const char* ScreenGraphicsFailure()
{
    return modeFailure[0] ? modeFailure : "the graphics driver gave no reason";
}

int ChooseVideoMode(const char* options)
{
    if (!options) return 0;
    if (std::strpbrk(options, "Ff")) return GFX_XDGA2;
    if (std::strpbrk(options, "Ww")) return GFX_XWINDOWS;
    if (std::strpbrk(options, "Xx")) return GFX_XWINDOWS_FULLSCREEN;
    return 0;
}

void ShowPointer()
{
    // X draws the pointer: Allegro's own pointer lives in the screen bitmap
    // and puts back what it saved under itself, which after the program has
    // drawn a new screen there is a piece of the old one. Shown through the
    // plain call, X's pointer needs nothing from the program; shown through
    // show_mouse it would keep a 10 ms timer running that only moves a
    // pointer X moves anyway, a hundred wake-ups a second on the idle machine.
    // Every step of it asks the X server.
    const DisplayCall call;
    if (!call) return;
    set_mouse_sprite(nullptr);
    if (show_os_cursor(MOUSE_CURSOR_ALLEGRO) == 0) return;
    enable_hardware_cursor();
    show_mouse(screen);
}

unsigned long ScreenGraphics(unsigned long w, unsigned long h, const char* options)
{
    mouse_callback = MouseCallBack;
    QueFlush();
    set_color_depth(16);
    if (!MouseData)
        MouseData = static_cast<uint8_t*>(std::calloc(1, MOUSE_DATA_BYTES));
    else
        std::memset(MouseData, 0, MOUSE_DATA_BYTES);

    const int mode = ChooseVideoMode(options);
    glob_video_mode = mode;
    const int width = static_cast<int>(w > 4096 ? 4096 : w), height = static_cast<int>(h > 4096 ? 4096 : h);

    if (mode == GFX_XDGA2) {
        std::printf("setting Xwin fullscreen prior to XDGA2\n");
        std::fflush(stdout);
        if (set_gfx_mode(GFX_XWINDOWS_FULLSCREEN, width, height, 0, 0) != 0) {
            ReportModeFailure();
            return 0;
        }
        rest(1000);
    }
    if (mode == GFX_XDGA2)
        std::printf("setting XDGA2 fullscreen\n");
    else if (mode == GFX_XWINDOWS_FULLSCREEN)
        std::printf("setting XWIN fullscreen\n");
    else if (mode == GFX_XWINDOWS)
        std::printf("setting XWIN windowed\n");
    std::fflush(stdout);
    if (set_gfx_mode(mode ? mode : GFX_AUTODETECT, width, height, 0, 0) != 0) {
        ReportModeFailure();
        // The earlier full-screen window must not stay up as if it were the
        // display: nothing may draw once the mode has failed.
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        KGlob.Video.CloseVB();
        return 0;
    }
    KGlob.Video.CloseVB(); // the current target is the new screen

    const int touchType = Get_Touch_Screen_Type();
    SetTouchController(touchType, touchType == 1 ? 5 : 8);
    if (touchType == 1)
        Open_MicroTouch();
    else
        Read_Touch_Calib_File();
    if (mode != GFX_XDGA2) {
        ShowPointer();
    } else {
        const DisplayCall call;
        if (call) show_mouse(nullptr);
    }
    const char* sim = std::getenv("SIM_INPUT");
    KGlob.SimulatedInput = sim && std::strcmp(sim, "YES") == 0 ? 1 : 0;
    // The machine then touches its own screen: whoever stands in front of it
    // must be able to tell why it plays by itself.
    if (KGlob.SimulatedInput)
        std::fprintf(stderr, "WARNING: SIM_INPUT=YES: simulated input is on, the machine plays by itself\n");
    return static_cast<unsigned long>(mode ? mode : (gfx_driver ? gfx_driver->id : 0));
}

namespace {

// What is wrong with the hardware description's text, or empty when each
// line is a "key: value" line and one names the touch controller.
std::string HardwareDescriptionFault(FILE* f)
{
    char line[256];
    int n = 0;
    bool touch = false;
    while (std::fgets(line, sizeof line, f)) {
        n++;
        size_t len = std::strlen(line);
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r' || line[len - 1] == ' ')) line[--len] = 0;
        if (len == 0 || line[0] == '#') continue;
        const char* colon = std::strchr(line, ':');
        bool ok = colon && colon > line && colon[1] != 0;
        for (const char* p = line; ok && p < colon; ++p) ok = std::isalnum(static_cast<unsigned char>(*p)) || *p == '_';
        for (const char* p = line; ok && *p; ++p) ok = static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F;
        if (!ok) return "line " + std::to_string(n) + " is not a \"key: value\" line";
        if (std::strncmp(line, "touch:", 6) == 0 || std::strncmp(line, "touchscreen:", 12) == 0) touch = true;
    }
    if (n == 0) return "empty";
    if (!touch) return "names no touch controller (no \"touch:\" line)";
    return std::string();
}

} // namespace

int Get_Touch_Screen_Type()
{
    const std::string path = MachinePath(machine::kHardwareConfigFile);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        ReportDamagedFile(
            machine::kHardwareConfigFile, "missing", "the machine looks for a MicroTouch touch controller");
        return 1;
    }
    const std::string fault = HardwareDescriptionFault(f);
    if (!fault.empty())
        ReportDamagedFile(machine::kHardwareConfigFile, fault,
            "the machine takes the screen for one without a MicroTouch controller unless the file names one");
    std::rewind(f);
    // Read in chunks, each searched together with the end of the one before
    // it, so that a name falling across two chunks is still found.
    static const char kKey[] = "microtouch";
    constexpr size_t kKeep = sizeof kKey - 2;
    char window[200 + kKeep + 1];
    size_t kept = 0;
    int found = 0;
    size_t got;
    while (!found && (got = std::fread(window + kept, 1, 200, f)) > 0) {
        const size_t len = kept + got;
        window[len] = 0;
        // A NUL inside the file ends a line's text as fgets would show it;
        // searching past it would look at what comes after.
        for (size_t at = 0; at < len && !found; at += std::strlen(window + at) + 1)
            if (std::strstr(window + at, kKey)) found = 1;
        kept = len < kKeep ? len : kKeep;
        std::memmove(window, window + len - kept, kept);
    }
    std::fclose(f);
    return found;
}

void ScreenText()
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    KGlob.Video.CloseVB();
}

void Text(const char* text)
{
    if (text) std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void TextNoCR(const char* text)
{
    if (text) std::fputs(text, stdout);
}

void TextColor(unsigned char)
{
}
void TextBackColor(unsigned char)
{
}
void TextTransColor(unsigned char)
{
}
void TextSetXY(unsigned long, unsigned long)
{
}

void errorgraph()
{
    ErrorDump("Graphics mode hasn't been set yet (use ScreenGraphics first).\n", "");
}

void CheckGrab(int cmd)
{
    if (cmd == -1 && !GEnable) return;
    const uint32_t t0 = SystemTimer();
    if (cmd == 0 || cmd == 1)
        GEnable = static_cast<uint8_t>(cmd);
    else if (cmd == 2)
        GEnable = GEnable ? 0 : 1;
    if (GTime == 0) GTime = t0;
    if (static_cast<int32_t>(GTime - SystemTimer()) > 0) return;
    if (GEnable) {
        DoScreenGrab();
    }
    GTime += 33;
    // Grabbing switched on long after the last grab gives one grab now and
    // the usual pace after it, not a file on every update until caught up.
    const uint32_t now = SystemTimer();
    if (static_cast<int32_t>(GTime - now) <= 0) GTime = now + 33;
}

void DoScreenGrab()
{
    BITMAP* s = VideoClass::ScreenBitmap();
    if (!s) return;
    BITMAP* copy = create_bitmap_ex(16, 640, 480);
    if (!copy) return;
    clear_to_color(copy, 0);
    {
        const DisplayCall call(is_screen_bitmap(s));
        if (call) blit(s, copy, 0, 0, 0, 0, 640, 480);
    }
    char name[32];
    for (int i = 0; i < 1000000; ++i) {
        std::snprintf(name, sizeof name, "grab%04d.pcx", i);
        int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        bool ok = WritePCX(fd, copy);
        ok = (::close(fd) == 0) && ok;
        if (!ok) ::unlink(name);
        break;
    }
    destroy_bitmap(copy);
}
