// What the runs of the tournament, jukebox, card-reader and quick menus
// share: the operator frame's places, the settings image changed in place
// between runs, texts found on the screen by their white ink, and the front
// end started and calibrated so that the plug-ins run inside it.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "FrontEndScreens.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "RallyvantaSocket.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "TestFiles.h"
#include "WaitFor.h"

namespace category_run {

using Place = testsupport::OperatorRun::Place;
using testsupport::Screenshot;

// The root frame: back, exit and the exit question's yes.
const Place kBack = {470, 448}, kExit = {580, 447}, kExitEdge = {536, 448};
const Place kYes = {240, 285}, kYesEdge = {240, 302};
// A message box's only button (OK).
const Place kOk = {320, 286}, kOkEdge = {320, 302};
// A category's first screen: its first button (catbutton, 200 x 50, at
// (60, 90)) near the left edge.
const Place kCatEdge = {70, 115};
// A category screen's buttons, two to a row from (60, 90), 240 and 64 apart.
inline Place CatButton(int k)
{
    return {60 + 240 * (k % 2) + 100, 90 + 64 * (k / 2) + 25};
}
// The main menu's buttons once the shown ones are packed: two to a row from
// (136, 189), 240 and 64 apart.
inline Place MainButton(int k)
{
    return {136 + 240 * (k % 2), 189 + 64 * (k / 2)};
}

// The operator keyboards of typed accounts: 13 keys a row from (8, top), 48
// and 38 apart; a key's index is its place in the keys' text ('<' deletes).
// The blank and enter keys close the last row, wide, 72 apart from 488.
inline Place KeyboardKey(int top, int k)
{
    if (k >= 49) return {488 + (k - 49) * 72 + 34, top + 3 * 38 + 17};
    return {8 + (k % 13) * 48 + 22, top + (k / 13) * 38 + 17};
}
// Left of a key's caption.
inline Place KeyboardKeyEdge(int top, int k)
{
    return {8 + (k % 13) * 48 + 6, top + (k / 13) * 38 + 17};
}
inline int KeyboardIndex(char c)
{
    static const char keys[] = "!&',-./:;@_~1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ< ";
    return static_cast<int>(std::strchr(keys, c) - keys);
}
constexpr int KEYBOARD_ENTER = 50;

// A rectangle of the screen, right and bottom edges excluded.
struct Box {
    int x0, y0, x1, y1;
};

// A loopback address of this test process alone: the service's calls go to
// fixed ports.
inline std::string OwnAddress()
{
    const unsigned pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(100 + (pid >> 16) % 150) + "." + std::to_string((pid >> 8) & 255) + "."
        + std::to_string(pid & 255);
}

// The stand-in service's side of a short call: the machine logs in and is
// sent the goodbye at once.
inline std::string Goodbye()
{
    const char text[] = "COMPLETE.";
    return ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n"
        + ScriptedService::Packet(PKT_GOODBYE, std::vector<uint8_t>(text, text + sizeof text)) + "expect 65282 4\n";
}

class CategoryRun : public testsupport::OperatorRun {
protected:
    explicit CategoryRun(const char* prefix) : OperatorRun(prefix) { }

    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        // Read before any run: a program's first load converts the files.
        const std::string art = root_ + "/usr/local/share/orvel/backroom/";
        button_ = testsupport::PicturePixel565(art + "catbutton.pcx", 10, 25);
        ASSERT_NE(0, button_);
        LoadFrontEndArt();
        ASSERT_NE(0, frameButton_);
        ASSERT_NE(0, yes_);
    }

    // A first visit of the stand-alone setup writes the factory settings.
    void FirstVisit(const char* standalone)
    {
        const size_t mark = report_.Mark();
        Start(standalone, {"W"});
        ASSERT_TRUE(WaitScreen("opmenu", mark, 60000)) << "the operator frame did not stand\n" << Said();
        ASSERT_TRUE(WaitShown(kExitEdge, frameButton_)) << "the operator frame stands but is not drawn";
        ExitOperatorMenus();
    }

    // The operator texts are drawn in white on dark screens: the light
    // pixels of a box of the last shot.
    int WhiteIn(const Box& b) const
    {
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const testsupport::Rgb c = shot_.At(x, y);
                if (c.r >= 0xc0 && c.g >= 0xc0 && c.b >= 0xc0) ++n;
            }
        return n;
    }
    // A text stands in the box (a few white pixels: a row of stars is
    // small), or none does.
    bool WaitText(const Box& b, bool shown = true, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot&) {
                const int n = WhiteIn(b);
                return shown ? n >= 8 : n == 0;
            },
            timeoutMs);
    }

    // The touches the program has taken: each plays the click sound, and the
    // audio log has a line for every sound played.
    int ClicksTaken() const
    {
        return testsupport::Count(testsupport::ReadText(root_ + "/audio.log"), "PlayPreWave click ");
    }
    // A key of a typed account, touched again until the program takes it: a
    // touch held through one slow frame of a loaded host is never seen, and
    // a screen that answers by a change of its picture cannot tell a lost
    // key from a late one, so a second touch might type the key twice.
    bool TouchUntilTaken(Place p)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const int before = ClicksTaken();
            if (!Touch(p)) return false;
            if (testsupport::WaitFor([&] { return ClicksTaken() > before; }, 8000)) return true;
        }
        return false;
    }
    // Each key of a text on a typed-account keyboard whose top row is at `top`.
    bool TypeOn(int top, const std::string& text)
    {
        for (char c : text)
            if (!TouchUntilTaken(KeyboardKey(top, KeyboardIndex(c)))) return false;
        return true;
    }

    // The last shot written as a picture, for a failure.
    void SaveShot(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %d %d 255\n", shot_.Width(), shot_.Height());
        for (int y = 0; y < shot_.Height(); ++y)
            for (int x = 0; x < shot_.Width(); ++x) {
                const testsupport::Rgb c = shot_.At(x, y);
                std::fputc(c.r, f), std::fputc(c.g, f), std::fputc(c.b, f);
            }
        std::fclose(f);
    }
    uint16_t button_ = 0;
};

} // namespace category_run
