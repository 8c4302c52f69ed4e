// Opens the display the way the machine does and shows one picture, so a
// screen test can read it back. Usage: graphics_screen_host MODE [PICTURE]
// Prints "ready" once the picture is on the screen and then waits to be
// stopped; exits 3 when the mode could not be set.
// With "--pointer" in place of the picture the pointer stays shown: the
// screen is filled blue ("first"), and on SIGUSR1 green ("second"), as the
// program draws one screen over another under a resting pointer.
#include <allegro.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Graphics.h"
#include "VideoClass.h"
#include "kglob.h"

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "W";
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) {
        std::printf("no allegro\n");
        return 2;
    }
    install_timer();
    install_mouse();
    const unsigned long result = ScreenGraphics(640, 480, mode);
    KGlob.GraphicsResult = static_cast<uint32_t>(result);
    std::printf("result %lu\n", result);
    std::printf("touch %d queue %d sim %d\n", TouchScreenType, Mouse_Que_Size, KGlob.SimulatedInput);
    if (!result) {
        // Start-up goes on without a screen: nothing may draw.
        KGlob.Video.Init(640, 480, 0, 0);
        KGlob.Video.CloseVB();
        KGlob.Video.SetRGB(255, 255, 255);
        KGlob.Video.Rect(0, 0, 640, 480);
        KGlob.Video.ShowVB(-1, 0, 0);
        std::printf("screen %s\n", screen ? "open" : "closed");
        std::fflush(stdout);
        return 3;
    }
    VideoClass& v = KGlob.Video;
    if (argc > 2 && std::strcmp(argv[2], "--pointer") == 0) {
        static volatile std::sig_atomic_t next = 0;
        std::signal(SIGUSR1, [](int) { next = 1; });
        v.Init(640, 480, 0, 0);
        v.CloseVB();
        v.SetRGB(0, 0, 255);
        v.Rect(0, 0, 640, 480);
        std::printf("first\n");
        std::fflush(stdout);
        while (!next) rest(10);
        v.SetRGB(0, 255, 0);
        v.Rect(0, 0, 640, 480);
        std::printf("second\n");
        std::fflush(stdout);
        for (;;) rest(100);
    }
    show_mouse(nullptr); // keep the pointer out of the picture
    v.Init(640, 480, 0, 0);
    v.CloseVB();
    v.SetRGB(0, 255, 0);
    v.Rect(0, 0, 640, 480);
    v.SetRGB(255, 0, 255);
    v.Rect(600, 440, 40, 40);
    if (argc > 2) {
        Bitmap pic(0, 0, 1, &v, 16);
        std::string name = argv[2];
        int ok = 0;
        if (name.find(".img") != std::string::npos)
            ok = pic.LoadData(name.c_str());
        else if (name.find(".pcx") != std::string::npos)
            ok = pic.LoadPCX(name.c_str(), -1);
        else if (name.find(".jpg") != std::string::npos)
            ok = pic.LoadJPEG(name.c_str(), -1);
        if (!ok) {
            std::printf("picture failed\n");
            return 4;
        }
        pic.Display(100, 100);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) rest(100);
}
