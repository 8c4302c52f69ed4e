// The advert show a player asks for from the home screen: the rendered
// advert screens for their stored times, then the operator's own pictures
// (with their own background first, then those without), each until a touch
// or a minute has passed. A touch in the top right corner ends the show,
// any other touch goes on to the next picture.
#include "AdvertShowScreen.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "AdvertTable.h"
#include "BaseScreen.h"
#include "Bitmap.h"
#include "ControllerRole.h"
#include "IdleTimer.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

// The two numbers come from different enums: compared as numbers.
static_assert(int(SCREENTYPE_ADVERT_SHOW) > int(SCREENTYPE_LINK),
    "the advert show would take a shown screen's place in the registry");

namespace {

const ScreenRegistrar<AdvertShowScreen> kRegistrar(SCREENTYPE_ADVERT_SHOW);

// Pictures 1 to kShownPictures of each folder are shown; the button counts
// up to kCountedPictures.
constexpr int kShownPictures = 60;
constexpr int kCountedPictures = 240;
constexpr uint32_t kPictureTimeoutMs = 60000;
// A touch panel that reports a touch for ever must not hold the show.
constexpr uint32_t kOpeningReleaseMs = 2000;
constexpr uint32_t kNextReleaseMs = 1000;

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string OperatorPicture(const char* folder, int n, const char* extension)
{
    char name[160];
    std::snprintf(name, sizeof name, "%s%d.%s", folder, n, extension);
    return MachinePath(name);
}

bool Touched(int& x, int& y)
{
    int b = 0;
    GetTouchCoord(&x, &y, &b);
    return (b & 0xFFFF) != 0;
}

// The show keeps time on the world's timer (not the world clock, which a
// frame after a long pause sets back) and sleeps through the world's delay,
// so that a test can run a minute of it in moments.
void Pause()
{
    if (WorldDelay != nullptr) WorldDelay(10);
}

// Reads touches until one comes (true) or `ms` have passed since `start`.
bool WaitForTouch(uint32_t start, uint32_t ms, int& x, int& y)
{
    for (;;) {
        if (Touched(x, y)) return true;
        // A stop request is a picture's time run out: the show ends.
        if (WorldTimer() - start >= ms || StopRequest::Pending()) return false;
        Pause();
    }
}

void WaitForRelease(uint32_t ms)
{
    const uint32_t start = WorldTimer();
    int x, y;
    while (Touched(x, y) && WorldTimer() - start < ms && !StopRequest::Pending()) Pause();
}

bool InExitCorner(int x, int y)
{
    return x >= 561 && x <= 639 && y >= 0 && y <= 79;
}

void Flash(Sprite* s)
{
    if (s == nullptr) return;
    s->Enable(0);
    s->Disable(100, false);
    PlayMenuFrames(4);
}

// A touch during a picture: true when it ends the show.
bool TakeTouch(int x, int y, Sprite* exitFlash, Sprite* nextFlash)
{
    PlayPreWave("butpush", 0x440);
    if (InExitCorner(x, y)) {
        Flash(exitFlash);
        return true;
    }
    Flash(nextFlash);
    WaitForRelease(kNextReleaseMs);
    QueFlush();
    return false;
}

Sprite* ShowPicture(const char* name, int x, int y, int z, bool enabled)
{
    Bitmap* bmp = BaseScreen::LoadPicture(name);
    auto* s = new Sprite(bmp, SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    if (!enabled) s->Disable(0, false);
    return s;
}

void Show(Sprite* background, Bitmap* picture)
{
    picture->ReplaceTrans(true);
    background->SetBmp(picture, 0);
    background->Flags |= SF_DIRTY;
}

// The picture shown last; the world may still draw from it until the next
// frame has replaced it, so it is freed only after that frame.
Bitmap* g_retired = nullptr;

void DropRetired()
{
    delete g_retired;
    g_retired = nullptr;
}

void Unshow(Bitmap* picture)
{
    DropRetired();
    g_retired = picture;
}

// A path that does not fit its slot is left out of the list rather than
// listed cut, which would name another file.
void ListAdvert(const char* path)
{
    if (ControllerRole::AdvertCount >= ControllerRole::ADVERT_PATHS) return;
    if (std::strlen(path) >= static_cast<size_t>(ControllerRole::ADVERT_PATH_SIZE)) {
        std::fprintf(stderr, "%s: advert path too long for the announcement list; left out\n", path);
        return;
    }
    std::strcpy(ControllerRole::AdvertPaths[ControllerRole::AdvertCount++], path);
}

} // namespace

unsigned AdvertShowScreen::CountAdverts()
{
    unsigned count = 0;
    ControllerRole::AdvertCount = 0;
    uint32_t seconds[kAdvertScreens];
    if (ReadAdvertTable(seconds)) {
        for (int i = 0; i < kAdvertScreens; ++i) {
            char path[512];
            AdvertScreenPath(i, path, sizeof path);
            if (seconds[i] != 0 && FileExists(path)) {
                ++count;
                ListAdvert(path);
            }
        }
    }
    for (int n = 1; n <= kCountedPictures; ++n) {
        for (const char* folder : {machine::kUserAdvertsFolder, machine::kBackgroundAdvertsFolder})
            for (const char* extension : {"pcx", "jpg"}) {
                const std::string path = OperatorPicture(folder, n, extension);
                if (!FileExists(path)) continue;
                ++count;
                ListAdvert(path.c_str());
            }
    }
    return count;
}

uint32_t AdvertShowScreen::ShowOneAdvert(const char* path, unsigned char isJpeg, unsigned long timeoutMs,
    Sprite* background, Sprite* exitFlash, Sprite* nextFlash)
{
    auto* picture = new Bitmap(1, 1, 0, &KGlob.Video, 16);
    const int loaded = isJpeg ? picture->LoadJPEG(path, -1, 2, 0) : picture->LoadPCX(path, -1, 8, 0);
    if (loaded == 0 || picture->Width < 1 || picture->Height < 1) {
        ControllerRole::ReportUnreadableAdvert(path);
        delete picture;
        return 0;
    }
    Show(background, picture);
    PlayMenuFrames(1);
    DropRetired();
    const uint32_t start = WorldTimer();
    QueFlush();

    // A picture nobody touches for the whole time ends the show.
    uint32_t result = 1;
    int x = 0, y = 0;
    if (WaitForTouch(start, static_cast<uint32_t>(timeoutMs), x, y))
        result = TakeTouch(x, y, exitFlash, nextFlash) ? 1 : 0;
    Unshow(picture);
    return result;
}

void AdvertShowScreen::ShowAdverts()
{
    BuildScreen();
    Sprite::ClicksEnabled = 1;

    QueFlush();
    WaitForRelease(kOpeningReleaseMs);

    uint32_t seconds[kAdvertScreens];
    if (ReadAdvertTable(seconds)) std::printf("vbb.dat opened ok\n");
    QueFlush();

    bool ended = false;
    for (int i = 0; i < kAdvertScreens && !ended && !StopRequest::Pending(); ++i) {
        char path[512];
        AdvertScreenPath(i, path, sizeof path);
        if (seconds[i] == 0 || !FileExists(path)) continue;
        if (!AdvertImageAcceptable(path)) continue;
        auto* screenBmp = new Bitmap(1, 1, 0, &KGlob.Video, 16);
        if (screenBmp->LoadData(path, 0, -1) == 0) {
            delete screenBmp;
            continue;
        }
        Show(background_, screenBmp);
        const uint32_t start = WorldTimer();
        PlayMenuFrames(1);
        ProgramReport("screen advertshow.screen%d stands", i + 1);
        DropRetired();
        QueFlush();
        int x = 0, y = 0;
        if (WaitForTouch(start, seconds[i] * 1000u, x, y)) ended = TakeTouch(x, y, exitFlash_, nextFlash_);
        Unshow(screenBmp);
    }

    for (const char* folder : {machine::kUserAdvertsFolder, machine::kBackgroundAdvertsFolder}) {
        for (int n = 1; n <= kShownPictures && !ended; ++n) {
            const std::string pcx = OperatorPicture(folder, n, "pcx");
            if (FileExists(pcx)
                && ShowOneAdvert(pcx.c_str(), 0, kPictureTimeoutMs, background_, exitFlash_, nextFlash_) == 1)
                ended = true;
            if (ended) break;
            const std::string jpg = OperatorPicture(folder, n, "jpg");
            if (FileExists(jpg)
                && ShowOneAdvert(jpg.c_str(), 1, kPictureTimeoutMs, background_, exitFlash_, nextFlash_) == 1)
                ended = true;
        }
    }

    ClearScreen();
    PlayMenuFrames(1);
    DropRetired();
    if (ControllerRole* menu = Controller()) menu->ClearFlag(MF_ADVERTS);
    IdleTime = 0;
    QueFlush();
}

void AdvertShowScreen::BuildScreen()
{
    background_ = new Sprite(nullptr, SF_ONSCREEN);
    background_->Flags |= SF_CLICKABLE;
    background_->SetCord(0, 0, 30000, 0);
    background_->SetSize(640, 480);
    exitButton_ = ShowPicture("ads/exit", 560, 15, 30100, true);
    exitNext_ = ShowPicture("ads/exitnext", 560, 15, 30200, true);
    exitFlash_ = ShowPicture("ads/litexit", 571, 27, 30300, false);
    nextFlash_ = ShowPicture("ads/lithelp", 571, 97, 30300, false);
}

void AdvertShowScreen::ClearScreen()
{
    if (background_ != nullptr) background_->SetBmp(nullptr, 0);
    for (Sprite** s : {&background_, &exitButton_, &exitNext_, &exitFlash_, &nextFlash_}) {
        if (*s == nullptr) continue;
        (*s)->Disable(0, false);
        (*s)->Flags |= SF_DELETE;
        *s = nullptr;
    }
}
