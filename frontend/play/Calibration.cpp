// Touch-screen calibration: the measured two-target calibration of screens
// read as the X pointer (Elo), the MicroTouch controller's own calibration,
// and the cross-hair test screen that follows both.
#include "Calibration.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AllegroHolders.h"
#include "Bitmap.h"
#include "Fonts.h"
#include "Graphics.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "MouseManager.h"
#include "ProgramReport.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "audiokit.h"
#include "kglob.h"
#include "DisplayCall.h"

namespace {

constexpr int kTargetInsetX = 80;
constexpr int kTargetInsetY = 60;
constexpr int kCrossBox = 80;    // the background kept under the cross-hair
constexpr int kCrossOffset = 40; // the picture's top-left, up and left of the point
constexpr int kExitX = 570, kExitY = 15;
constexpr int kExitTextX = 6, kExitTextY = 8;
constexpr int kTitleY = 82, kInstructionY = 228;
constexpr int kSampleMs = 5;
constexpr int kLongTouchSamples = 80; // about 400 ms: shorter touches are slips
constexpr int kSharedButtonFont = 5;  // "frutgr19" of the shared set
constexpr int kMtReplyBytes = 3;
// How long the touch that ended a screen may stay down before the screen
// goes anyway.
constexpr int kLiftWaitMs = 5000;

const char kTitle[] = "CALIBRATION SCREEN";

// A pointer that must be polled is asked of the display.
void PollPointer()
{
    if (!mouse_needs_poll()) return;
    const DisplayCall call;
    if (call) poll_mouse();
}

int PointerButtons()
{
    PollPointer();
    return mouse_b;
}

int PointerX()
{
    PollPointer();
    return mouse_x;
}

int PointerY()
{
    PollPointer();
    return mouse_y;
}

// A stop request (the cabinet's shutdown) ends these screens as it ends the
// main loop, which then saves the settings: every wait here looks at it.
bool Stopping()
{
    return MenuRunning == 0;
}

void WaitUntilReleased()
{
    while ((PointerButtons() & 1) && !Stopping()) rest(kSampleMs);
}

int Clamp(int v, int high)
{
    if (v > high) return high;
    if (v < 0) return 0;
    return v;
}

// The pictures, the font and the cross-hair of one calibration or test
// screen; everything is drawn straight onto the screen.
class CalibrationScreen {
public:
    CalibrationScreen()
    {
        screen_ = VideoClass::ScreenBitmap();
        previousTarget_ = KGlob.Video.CloseVB();
        width_ = screen_ ? screen_->w : 640;
        height_ = screen_ ? screen_->h : 480;
        background_ = Load("touchbkg", 0);
        cross_ = Load("xhair", 1);
        exit_ = Load("exitbtn", 0);
        under_ = create_bitmap_ex(16, kCrossBox, kCrossBox);
    }

    ~CalibrationScreen()
    {
        delete background_;
        delete cross_;
        delete exit_;
        delete ownFont_;
        if (under_) destroy_bitmap(under_);
        KGlob.Video.OpenVB(previousTarget_);
    }

    CalibrationScreen(const CalibrationScreen&) = delete;
    CalibrationScreen& operator=(const CalibrationScreen&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int ExitHeight() const { return exit_ ? exit_->Height : 0; }
    int ExitWidth() const { return exit_ ? exit_->Width : 0; }

    void LoadFont()
    {
        if (ownFont_) return;
        ownFont_ = new BmpFont(0, 0, &KGlob.Video, 214);
        char name[] = "optfnt";
        ownFont_->LoadSmackedFont(name, nullptr, 0);
    }

    void ShowBackground()
    {
        crossShown_ = false;
        if (background_)
            background_->Display(0, 0, 1);
        else if (screen_)
            clear_bitmap(screen_);
    }

    void Text(const char* text, int y) { DrawText(TextFont(), text, y, -1); }

    void ShowExitButton()
    {
        if (exit_) exit_->Display(kExitX, kExitY, 1);
        DrawText(KGraphics::Fonts[kSharedButtonFont], "Exit", kExitY + kExitTextY, kExitX + kExitTextX);
    }

    // Shows the cross-hair with its top-left dx, dy up and left of (x, y),
    // keeping what it covers.
    void ShowCross(int x, int y, int dx, int dy)
    {
        HideCross();
        underX_ = x - dx;
        underY_ = y - dy;
        if (screen_ && under_) {
            blit(screen_, under_, underX_, underY_, 0, 0, kCrossBox, kCrossBox);
            crossShown_ = true;
        }
        if (cross_) cross_->Display(underX_, underY_, 1);
    }

    void HideCross()
    {
        if (!crossShown_) return;
        if (screen_ && under_) blit(under_, screen_, 0, 0, underX_, underY_, kCrossBox, kCrossBox);
        crossShown_ = false;
    }

private:
    static Bitmap* Load(const char* name, unsigned char trans)
    {
        Bitmap* b = new Bitmap(0, 0, trans, &KGlob.Video, 16);
        if (!b->LoadPCX(name, -1)) {
            delete b;
            return nullptr;
        }
        return b;
    }

    // The screen's own font; where the machine has none, the shared set's
    // button font, so the operator still reads what to do.
    FontBase* TextFont() const
    {
        if (ownFont_ && ownFont_->Loaded()) return ownFont_;
        BmpFont* shared = KGraphics::Fonts[kSharedButtonFont];
        if (shared && shared->Loaded()) return shared;
        return ownFont_;
    }

    // x < 0: centred on the screen's middle.
    static void DrawText(FontBase* font, const char* text, int y, int x)
    {
        if (!font) return;
        Bitmap* b = font->DisplayWithSmackedFont(text, 0, 0, 0, 0, 0, 1, 0, 0);
        if (!b) return;
        if (b->Width > 0) b->Display(x < 0 ? 320 - b->Width / 2 : x, y, 1);
        delete b;
    }

    BITMAP* screen_ = nullptr;
    int previousTarget_ = -1;
    int width_ = 640, height_ = 480;
    Bitmap* background_ = nullptr;
    Bitmap* cross_ = nullptr;
    Bitmap* exit_ = nullptr;
    BmpFont* ownFont_ = nullptr;
    BITMAP* under_ = nullptr;
    int underX_ = 0, underY_ = 0;
    bool crossShown_ = false;
};

// One target: a touch held for more than the long-touch count of samples;
// its last sample is the measurement. Shorter touches are ignored. False
// when a stop request came first.
bool MeasureTarget(int& rawX, int& rawY)
{
    for (;;) {
        while (!(PointerButtons() & 1)) {
            if (Stopping()) return false;
            rest(kSampleMs);
        }
        int samples = 0;
        while ((PointerButtons() & 1) && !Stopping()) {
            rawX = mouse_x;
            rawY = mouse_y;
            ++samples;
            rest(kSampleMs);
        }
        if (Stopping()) return false;
        if (samples > kLongTouchSamples) return true;
    }
}

// The finger that touched Exit is still down when the routine returns, and
// the screen that comes back has not sampled the touch since before the
// routine: it would take that finger for a new touch on whatever control
// lies under the exit corner (the operator frames put their MENU button
// right below it). So the routine ends only once the finger is lifted, with
// no touch left queued, and the touch sampler learns the state as it stands:
// a finger held past the wait is then a held touch, not a new one.
void LetGoOfExitTouch()
{
    for (int waited = 0; (PointerButtons() & 1) && waited < kLiftWaitMs && !Stopping(); waited += kSampleMs)
        rest(kSampleMs);
    QueFlush();
    KGlob.Mouse.CheckLoc(0);
}

// The cross-hair follows a point until the exit corner is touched (x right
// of the exit button's left edge, y within its height + 15) or, with a zone
// sample, until the "EXIT" zone is touched; then the touch is let go of.
// position() gives the point; a coordinate of 0 means no usable point. The
// corner asks for a touch, not only the point: where the pointer moves
// untouched (a mouse in the window modes) passing the corner is no answer,
// and the touch that then comes would land on the screen behind. `who`
// names the screen in the program report; a move of the cross-hair and a
// touch that did not end the screen are reported only once the sample has
// been judged, so a reader knows the screen went on after them.
template <class Position>
void FollowUntilExit(CalibrationScreen& s, const char* who, Position position, bool cornerEnds, bool zoneEnds)
{
    // The targets read the pointer itself; touches the queue kept meanwhile
    // (one on the exit corner before the targets were done) belong to them.
    QueFlush();
    int shownX = -1, shownY = -1, lastX = 0, lastY = 0;
    bool wasDown = (PointerButtons() & 1) != 0;
    while (!Stopping()) {
        rest(kSampleMs);
        int x = 0, y = 0;
        position(x, y);
        x = Clamp(x, s.Width());
        y = Clamp(y, s.Height());
        const bool down = (PointerButtons() & 1) != 0;
        bool moved = false;
        if (x != 0 && y != 0) {
            lastX = x;
            lastY = y;
            // Moved only when both coordinates changed: a purely
            // horizontal or vertical drift does not redraw.
            if (x != shownX && y != shownY) {
                s.ShowCross(x, y, kCrossOffset, kCrossOffset);
                shownX = x;
                shownY = y;
                moved = true;
            }
            if (cornerEnds && down && x > kExitX && y < s.ExitHeight() + kExitY) break;
        }
        if (zoneEnds && strcmp(KGlob.Mouse.CheckLoc(0), "EXIT") == 0) break;
        if (moved) ProgramReport("pointer %d,%d followed by %s", x, y, who);
        if (down && !wasDown) ProgramReport("touch %d,%d taken by %s", lastX, lastY, who);
        wasDown = down;
    }
    if (!Stopping()) ProgramReport("touch %d,%d taken by calibration.exit", lastX, lastY);
    LetGoOfExitTouch();
}

void RemoveExitZone()
{
    KGlob.Mouse.RemoveZone("EXIT");
    MouseRemoveAll();
    QueFlush();
}

} // namespace

TouchCalibration EloCalibrationFromTargets(int raX, int raY, int rbX, int rbY, int width, int height)
{
    const int xa = kTargetInsetX;
    const int ya = kTargetInsetY;
    int xb = width - kTargetInsetX;
    int yb = height - kTargetInsetY;
    // Degenerate screen sizes would divide by zero.
    if (xb == xa) xb = 600;
    if (yb == ya) yb = 400;
    TouchCalibration c;
    c.SlopeX = (rbX - raX) / (xb - xa);
    if (c.SlopeX == 0) c.SlopeX = 1;
    c.SlopeY = (raY - rbY) / (yb - ya);
    if (c.SlopeY == 0) c.SlopeY = 1;
    c.OffsetX = ((raX - c.SlopeX * xa) + (rbX - c.SlopeX * xb)) / 2;
    c.OffsetY = ((rbY - c.SlopeY * ya) + (raY - c.SlopeY * yb)) / 2;
    return c;
}

bool WriteTouchCalibration(const TouchCalibration& c, const std::string& path)
{
    const std::string target = path.empty() ? MachinePath(machine::kTouchCalibrationFile) : path;
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        printf("Cannot write the touch calibration %s: %s\n", target.c_str(), strerror(errno));
        return false;
    }
    fchmod(fd, 0644);
    char text[4 * 16];
    const int n = snprintf(text, sizeof text, "%d\n%d\n%d\n%d\n", c.SlopeX, c.OffsetX, c.SlopeY, c.OffsetY);
    bool ok = n > 0 && static_cast<size_t>(n) < sizeof text;
    for (int done = 0; ok && done < n;) {
        const ssize_t w = write(fd, text + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            ok = false;
        else
            done += static_cast<int>(w);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        printf("Cannot write the touch calibration %s: %s\n", target.c_str(), strerror(errno));
        unlink(temp.c_str());
    } else {
        // The rename must reach the disk too: until it has, the calibration
        // is still due at the next start.
        const int folder = open(target.substr(0, target.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        ProgramReport("save calibration");
    }
    fflush(stdout);
    return ok;
}

bool TouchCalibrationDue()
{
    if (TouchScreenType) return false;
    const int fd = open(MachinePath(machine::kTouchCalibrationFile).c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return true;
    char text[4096];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    float values[4];
    return n <= 0 || !ParseTouchCalibration(text, static_cast<size_t>(n), values);
}

int Calibrate_TouchScreen(unsigned char keep)
{
    const std::string folder = MachinePath(machine::kGameGraphicsFolder) + "../backroom/mcalib/";
    snprintf(FileLoc, FILE_LOC_SIZE, "%s", folder.c_str());

    PointerHidden hidden;
    BITMAP* saved = nullptr;
    BITMAP* shown = VideoClass::ScreenBitmap();
    if (keep && shown) {
        saved = create_bitmap_ex(bitmap_color_depth(shown), 640, 480);
        if (saved) blit(shown, saved, 0, 0, 0, 0, 640, 480);
    }
    const int result = TouchScreenType ? MT_Calibrate() : ELO_Calibrate();
    if (saved) {
        blit(saved, shown, 0, 0, 0, 0, 640, 480);
        destroy_bitmap(saved);
    }
    return result;
}

int ELO_Calibrate()
{
    // A report, not a question: Allegro's message box under X waits for a
    // click on a separate window, which would hold the calibration up.
    printf("ELO_Calibrate!!\n");
    fflush(stdout);

    CalibrationScreen s;
    s.LoadFont();
    const int xa = kTargetInsetX, xb = s.Width() - kTargetInsetX;
    const int ya = kTargetInsetY, yb = s.Height() - kTargetInsetY;

    s.ShowBackground();
    s.Text(kTitle, kTitleY);
    s.Text("TOUCH CENTER OF CROSS", kInstructionY);
    s.ShowCross(xa, yb, kCrossOffset, kCrossOffset);

    if (PointerButtons() & 1) {
        WaitUntilReleased();
        rest(50);
    }
    int raX = 0, raY = 0, rbX = 0, rbY = 0;
    ProgramReport("screen calibration.target1 stands");
    // Stopped before both targets were measured: the calibration stays due.
    if (!MeasureTarget(raX, raY)) return 0;
    ProgramReport("touch %d,%d taken by calibration.target1", raX, raY);
    PlayWave("cow3", 0x40);

    s.ShowCross(xb, ya, kCrossOffset, kCrossOffset);
    ProgramReport("screen calibration.target2 stands");
    if (!MeasureTarget(rbX, rbY)) return 0;
    ProgramReport("touch %d,%d taken by calibration.target2", rbX, rbY);
    PlayWave("cow3", 0x40);

    const TouchCalibration c = EloCalibrationFromTargets(raX, raY, rbX, rbY, s.Width(), s.Height());
    WriteTouchCalibration(c);
    Read_Touch_Calib_File();

    s.ShowBackground();
    s.Text(kTitle, kTitleY);
    s.Text("MOVE CURSOR", kInstructionY);
    s.ShowExitButton();
    ProgramReport("screen calibration.cursor stands");
    FollowUntilExit(
        s, "calibration.cursor",
        [&c](int& x, int& y) {
            x = (PointerX() - c.OffsetX) / c.SlopeX;
            y = (PointerY() - c.OffsetY) / c.SlopeY;
        },
        true, false);
    return 0;
}

int MT_Calibrate()
{
    CalibrationScreen s;
    s.LoadFont();
    while (ScreenIsTouched() && !Stopping()) rest(kSampleMs);
    Close_MicroTouch();
    Open_MicroTouch();

    const int xa = kTargetInsetX, xb = s.Width() - kTargetInsetX;
    const int ya = kTargetInsetY, yb = s.Height() - kTargetInsetY;
    s.ShowBackground();
    s.ShowCross(xa, yb, 50, 50);
    s.Text(kTitle, kTitleY);
    s.Text("TOUCH CENTER OF CROSS", kInstructionY);

    unsigned char reply[kMtReplyBytes];
    SendMTTouchCmd("CX", 4, reply);
    ProgramReport("screen calibration.target1 stands");
    rest(50);
    if (ResponseMTTouchCmd(mtdev1, reply) != kMtReplyBytes) printf("MT Com Error\n");
    rest(50);
    PlayWave("cow3", 0x40);

    s.ShowCross(xb, ya, 55, 45);
    ProgramReport("screen calibration.target2 stands");
    if (ResponseMTTouchCmd(mtdev1, reply) != kMtReplyBytes) printf("MT Com Error\n");
    rest(50);
    PlayWave("cow3", 0x40);
    fflush(stdout);

    s.ShowBackground();
    s.Text(kTitle, kTitleY);
    s.Text("MOVE CURSOR", kInstructionY);
    s.ShowExitButton();
    KGlob.Mouse.AddZone("EXIT", kExitX, kExitY, s.ExitWidth(), s.ExitHeight());
    ProgramReport("screen calibration.cursor stands");
    FollowUntilExit(
        s, "calibration.cursor",
        [](int& x, int& y) {
            x = MouseX();
            y = MouseY();
        },
        false, true);
    RemoveExitZone();
    return 0;
}

int Test_TouchScreen()
{
    PointerHidden hidden;
    BITMAP* shown = VideoClass::ScreenBitmap();
    BITMAP* saved = nullptr;
    if (shown) {
        saved = create_bitmap_ex(bitmap_color_depth(shown), shown->w, shown->h);
        if (saved) blit(shown, saved, 0, 0, 0, 0, shown->w, shown->h);
    }
    const std::string folder = MachinePath(machine::kGameGraphicsFolder) + "../backroom/mcalib/";
    snprintf(FileLoc, FILE_LOC_SIZE, "%s", folder.c_str());
    {
        CalibrationScreen s;
        s.ShowBackground();
        s.ShowExitButton();
        KGlob.Mouse.AddZone("EXIT", kExitX, kExitY, s.ExitWidth(), s.ExitHeight());
        ProgramReport("screen touchtest stands");
        FollowUntilExit(
            s, "touchtest",
            [](int& x, int& y) {
                x = PointerX();
                y = PointerY();
            },
            false, true);
        RemoveExitZone();
    }
    if (saved) {
        blit(saved, shown, 0, 0, 0, 0, saved->w, saved->h);
        destroy_bitmap(saved);
    }
    return 0;
}
