// The two modal screens game modules show through SystemClass: the exit
// confirmation and the continue-for-credits offer.
#include <allegro.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "AllegroHolders.h"
#include "Bitmap.h"
#include "Credits.h"
#include "Fonts.h"
#include "Graphics.h"
#include "ImageFiles.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MouseManager.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "RADBitmap.h"
#include "StopRequest.h"
#include "SystemClass.h"
#include "SystemScreens.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

void SleepMs(uint32_t ms)
{
    usleep(static_cast<useconds_t>(ms) * 1000);
}

// The modal screens' clock (SetModalScreenClock).
uint32_t (*ModalTimer)() = SystemTimer;
// The modal screens take their time and their pauses through these two pointers, so a replaced
// clock governs the deadline and the countdown as well.
void (*ModalDelay)(uint32_t) = SleepMs;

constexpr int kScreenW = 640, kScreenH = 480;
// Animations of the core's own pictures live in gamegraphics/misc.
constexpr unsigned char kMiscFolder = 2;

TextSystem* Texts()
{
    return textSystem;
}

// Falls back to the English text when there is no translation. Texts of 100 characters or more are
// returned as they are, without asking the phrase table.
std::string Translated(const char* english)
{
    char out[512];
    if (strlen(english) >= 100) return english;
    if (!KGlob.Phrases.Trans(out, english)) return english;
    return out;
}

BITMAP* Screen()
{
    return VideoClass::ScreenBitmap();
}

// Gives a 16-bit copy of the whole screen, a black picture when there is no screen, or an empty
// holder when no bitmap can be made. The pointer is hidden meanwhile; otherwise it would be copied
// too and painted back later as part of the picture.
BitmapHolder CopyOfScreen()
{
    BITMAP* s = Screen();
    BitmapHolder copy(create_bitmap_ex(16, kScreenW, kScreenH));
    if (!copy) return copy;
    clear_to_color(copy.get(), 0);
    PointerHidden hidden;
    if (s) blit(s, copy.get(), 0, 0, 0, 0, kScreenW, kScreenH);
    return copy;
}

void Show(BITMAP* picture)
{
    PointerHidden hidden;
    if (BITMAP* s = Screen()) blit(picture, s, 0, 0, 0, 0, kScreenW, kScreenH);
}

// One text of the exit dialog: a shadow one pixel right and down, then the
// text in white, each rendered by the text engine into its box at the
// largest size up to `size` at which it fits whole.
void DrawDialogText(BITMAP* onto, const char* english, int size, int w, int h, int x, int y)
{
    TextSystem* ts = Texts();
    if (!ts) return;
    const std::string text = Translated(english);
    const char* markup = ts->ConvertToMarkup(text.c_str());
    if (!markup) return;
    const std::string copy = markup;
    const struct {
        Colour colour;
        int dx;
    } passes[2] = {{Colour(8, 8, 8), 1}, {Colour::white, 0}};
    // The dark pass is drawn first, one pixel off, and the white one over it; the other way round
    // the shadow would cover the text.
    for (const auto& pass : passes) {
        TextDesc desc("betula", size);
        desc.SetAlignment(TextDesc::ALIGN_CENTRE);
        desc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
        desc.SetDefaultColour(pass.colour);
        const std::string shown = FitTextToBox(*ts, copy.c_str(), true, desc, w, h);
        ReportTextPlacement(copy.c_str(), x, y, w, h);
        // The engine keeps the bitmap and frees it at its next render.
        BITMAP* b = ts->GetAllegroBitmap(shown.c_str(), w, h, true, true);
        if (!b) continue;
        // draw_trans_sprite uses Allegro's current blender, so the one that reads the sprite's own
        // alpha is set before each draw.
        set_alpha_blender();
        draw_trans_sprite(onto, b, x + pass.dx, y + pass.dx);
    }
}

// CheckLoc is called for its side effect: it refreshes LastButtons, whose lowest bit is then
// tested.
bool IsTouched(MouseManager* zones)
{
    zones->CheckLoc(0);
    return (zones->LastButtons & 1) != 0;
}

// An 8-bit animation frame drawn through its own palette, colour 0 clear.
void DrawFrame(RADBitmap* frame, int x, int y)
{
    BITMAP* s = Screen();
    if (!frame || !frame->Bmp || !s) return;
    PALETTE pal;
    for (int i = 0; i < 256; ++i) {
        // Allegro palette entries run from 0 to 63, so each part is cut to six bits.
        pal[i].r = frame->Pal[i].r & 63;
        pal[i].g = frame->Pal[i].g & 63;
        pal[i].b = frame->Pal[i].b & 63;
    }
    BITMAP* converted = create_bitmap_ex(16, frame->Bmp->w, frame->Bmp->h);
    if (!converted) return;
    // Only a plain blit converts between depths (a masked one reads the
    // 8-bit pixels as 16-bit ones), so the see-through colour is marked
    // afterwards from the frame's own indices.
    select_palette(pal);
    blit(frame->Bmp, converted, 0, 0, 0, 0, frame->Bmp->w, frame->Bmp->h);
    unselect_palette();
    const int mask = bitmap_mask_color(converted);
    for (int py = 0; py < converted->h; ++py)
        for (int px = 0; px < converted->w; ++px) {
            // Index 0 in the frame, not the converted colour, decides what is see-through. A drawn
            // pixel that happens to convert to the mask colour is moved one step, from 0xF81F to
            // 0xF81E, and stays visible.
            if (getpixel(frame->Bmp, px, py) == 0)
                putpixel(converted, px, py, mask);
            else if (getpixel(converted, px, py) == mask)
                putpixel(converted, px, py, mask - 1); // a drawn colour that would vanish
        }
    {
        PointerHidden hidden;
        masked_blit(converted, s, 0, 0, x, y, converted->w, converted->h);
    }
    destroy_bitmap(converted);
}

// An animation of the misc folder opened for drawing frame by frame.
class Animation {
public:
    // A missing animation or a failed frame leaves a null pointer behind; Draw then does nothing
    // and the destructor frees just what was made.
    explicit Animation(const char* name)
    {
        char n[64];
        snprintf(n, sizeof n, "%s", name);
        handle = AnimationOpen(0, n, kMiscFolder);
        if (!handle) return;
        target = allocframe(handle->Width, handle->Height, 8);
        if (target) AnimationToBitmap(handle, target);
    }
    ~Animation()
    {
        if (target) freeframe(target);
        if (handle) AnimationClose(handle);
    }
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    int Width() const { return handle ? static_cast<int>(handle->Width) : 0; }
    void Draw(unsigned long frame, int x, int y)
    {
        if (!handle || !target) return;
        // Going to a frame only positions the player; the frame and its
        // palette reach the target when it is decoded.
        AnimationGoto(handle, frame);
        AnimationAdvance(handle, 0);
        DrawFrame(target, x, y);
    }

private:
    KSmack* handle = nullptr;
    RADBitmap* target = nullptr;
};

// The font layer may be absent from a build; its type's run-time
// description then is too, so the plain base conversion is kept out of the
// sanitizer's type check.
__attribute__((no_sanitize_undefined)) FontBase* AsFontBase(BmpFont* f)
{
    return f;
}

// Bitmap-font text of the continue panel, centred on cx.
class PanelFont {
public:
    // The font is shared, so its kerning and spacing are changed for the life of this object and
    // set to fixed values at the end, spacing 10, not to what they were. Without a font, no text
    // is drawn.
    PanelFont()
    {
        font = AsFontBase(KGraphics::Fonts[6]);
        if (font) {
            font->SmackKernOn();
            font->SetCharSpacing(5);
        }
    }
    ~PanelFont()
    {
        if (font) {
            font->SmackKernOff();
            font->SetCharSpacing(10);
        }
    }
    PanelFont(const PanelFont&) = delete;
    PanelFont& operator=(const PanelFont&) = delete;

    // Renders at the natural width first and again at squeezeTo if that came out wider than
    // squeezeAbove. With limits 136 and 130, a 150-pixel line is rendered again for 130, while one
    // of 136 stays. The left edge is cx minus half the final width.
    void Centred(const std::string& text, int cx, int y, int squeezeAbove, int squeezeTo)
    {
        if (!font || text.empty()) return;
        std::unique_ptr<Bitmap> b(Render(text, 0));
        if (b && b->Width > squeezeAbove) b.reset(Render(text, squeezeTo));
        if (!b) return;
        PointerHidden hidden;
        b->Display(cx - b->Width / 2, y);
    }

private:
    Bitmap* Render(const std::string& text, int w)
    {
        return font->DisplayWithSmackedFont(
            text.c_str(), 0, 0, static_cast<unsigned short>(w), 0, 5, NVRAMData.CurrentLanguage, 0, 0);
    }
    FontBase* font = nullptr;
};

bool FreePlay()
{
    return NVRAMData.Options[OptFreePlay] != 0;
}

} // namespace

// A file that cannot be read or decoded, or has another extension, leaves the target untouched.
// 32-bit pictures are blended by their alpha; others are drawn masked, after conversion to the
// target's depth where it differs.
void DrawPicture32(BITMAP* onto, const char* path, int x, int y)
{
    // Allegro's own loaders believe the sizes a file states: a damaged or
    // hostile picture makes them ask for any amount of memory or run off
    // the stack. The picture goes through the checked decoders instead,
    // chosen by its extension.
    std::vector<uint8_t> file;
    if (!onto || !path || !ReadImageFile(path, file)) return;
    std::string ext = std::strrchr(path, '.') ? std::strrchr(path, '.') : "";
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    BITMAP* pic = nullptr;
    if (ext == ".tga")
        pic = DecodeTGA(file.data(), file.size());
    else if (ext == ".pcx")
        pic = DecodePCX(file.data(), file.size());
    if (!pic) return;
    if (bitmap_color_depth(pic) == 32) {
        set_alpha_blender();
        draw_trans_sprite(onto, pic, x, y);
    } else if (bitmap_color_depth(pic) == bitmap_color_depth(onto)) {
        masked_blit(pic, onto, 0, 0, x, y, pic->w, pic->h);
    } else {
        // A masked blit reads its source in the target's depth.
        BitmapHolder same(create_bitmap_ex(bitmap_color_depth(onto), pic->w, pic->h));
        if (same) {
            blit(pic, same.get(), 0, 0, 0, 0, pic->w, pic->h);
            masked_blit(same.get(), onto, 0, 0, x, y, pic->w, pic->h);
        }
    }
    destroy_bitmap(pic);
}

// Adds the 5-, 6- and 5-bit parts plus 16 and scales the sum back, which greys and flattens the
// picture at once. Black has the sum 16 and becomes 0x1082; white has 31 + 63 + 31 + 16 = 141 and
// becomes 0x8C71, a middle grey.
uint16_t GreyPixel(uint16_t p)
{
    const int s = (p & 0x1F) + ((p >> 5) & 0x3F) + ((p >> 11) & 0x1F) + 16;
    const int rb = (s / 8) & 0x1F, g = (s / 4) & 0x3F;
    return static_cast<uint16_t>((rb << 11) | (g << 5) | rb);
}

// Source and target may be the same bitmap, as in both modal screens, because each pixel is read
// before it is written.
void GreyBitmap(BITMAP* dst, BITMAP* src)
{
    if (!dst || !src || bitmap_color_depth(src) != 16 || bitmap_color_depth(dst) != 16) return;
    const int w = src->w < dst->w ? src->w : dst->w, h = src->h < dst->h ? src->h : dst->h;
    for (int y = 0; y < h; ++y) {
        const uint16_t* in = reinterpret_cast<const uint16_t*>(src->line[y]);
        uint16_t* out = reinterpret_cast<uint16_t*>(dst->line[y]);
        for (int x = 0; x < w; ++x) out[x] = GreyPixel(in[x]);
    }
}

// Also corrects the setting itself: a ContinueCost above 8 is written back as 8, even in free
// play. A cost of 3 for 2 players gives 6. Free play gives 0, which Continue does not take as
// switched off.
int ContinueCostFor(unsigned char players)
{
    if (NVRAMData.ContinueCost > 8) NVRAMData.ContinueCost = 8;
    if (FreePlay()) return 0;
    return NVRAMData.ContinueCost * players;
}

std::string ContinuePriceText(int cost, bool freePlay)
{
    if (freePlay) return "FREE CONTINUE";
    char text[64];
    snprintf(text, sizeof text, cost < 2 ? "%d CREDIT TO CONTINUE" : "%d CREDITS TO CONTINUE", cost);
    return text;
}

// Looks outward from the middle, left before right, and drops the blank it splits at. "2 CREDITS
// TO CONTINUE" has 21 characters and middle 10; the blank at 9 gives "2 CREDITS" and "TO
// CONTINUE". Without a blank all goes to first.
void SplitAtMiddleBlank(const std::string& text, std::string& first, std::string& second)
{
    const int n = static_cast<int>(text.size()), mid = n / 2;
    for (int d = 0; d <= n; ++d) {
        for (const int at : {mid - d, mid + d}) {
            if (at >= 0 && at < n && text[static_cast<size_t>(at)] == ' ') {
                first = text.substr(0, static_cast<size_t>(at));
                second = text.substr(static_cast<size_t>(at) + 1);
                return;
            }
        }
    }
    first = text;
    second.clear();
}

// A null argument puts the default back for that function alone.
void SetModalScreenClock(uint32_t (*timer)(), void (*delay)(uint32_t ms))
{
    ModalTimer = timer ? timer : SystemTimer;
    ModalDelay = delay ? delay : SleepMs;
}

// Draws the dialog over a greyed copy of the screen, then polls touch, keys and stop requests for
// up to ten seconds. Only YES or a stop request gives true; NO, Escape and the timeout give false.
// All ways out of the loop share the clean-up below it.
bool SystemClass::ConfirmExit(unsigned short x, unsigned short y)
{
    MouseManager* zones = Mouse ? Mouse : &KGlob.Mouse;
    VideoClass& video = Video ? *Video : KGlob.Video;
    QueFlush();
    TextSystem* ts = Texts();
    std::unique_ptr<TextDesc> savedDesc;
    if (ts) savedDesc.reset(new TextDesc(ts->GetCurrentTextDescription()));
    const uint32_t deadline = ModalTimer() + 10000;
    const int openVB = video.GetVB();
    video.CloseVB();
    KGlob.GameQuit = 0;

    // Two copies are needed: one stays untouched to be put back at the end, the other is greyed
    // and drawn on.
    BitmapHolder saved = CopyOfScreen();
    BitmapHolder grey = CopyOfScreen();
    if (grey) {
        GreyBitmap(grey.get(), grey.get());
        DrawPicture32(grey.get(), MachinePath(machine::kAreYouSurePicture).c_str(), x, y);
        DrawDialogText(grey.get(), "YOU ARE ABOUT TO EXIT!", 32, 265, 48, x + 27, y + 41);
        DrawDialogText(grey.get(), "ARE YOU SURE?", 32, 265, 24, x + 27, y + 96);
        DrawDialogText(grey.get(), "YES", 36, 60, 24, x + 75, y + 145);
        DrawDialogText(grey.get(), "NO", 36, 60, 24, x + 182, y + 145);
        Show(grey.get());
    }
    zones->AddZone("EXIT-YES", x + 60, y + 137, 82, 36);
    zones->AddZone("EXIT-NO", x + 174, y + 137, 82, 36);

    bool answer = false;
    ProgramReport("screen exitquestion stands");
    // The signed difference still works when the 32-bit timer wraps: at 0xFFFFFFFB with a deadline
    // of 5 it is -10, so the loop goes on.
    while (static_cast<int32_t>(ModalTimer() - deadline) < 0) {
        // A stop request is the player's YES: the game ends and the host,
        // back in its own loop, saves the settings and stops.
        if (StopRequest::Pending()) {
            answer = true;
            for (int i = 0; i < 4; ++i) PlrScore[i] = 0;
            KGlob.GameQuit = 1;
            break;
        }
        const std::string result = zones->CheckLoc(0);
        // Refreshes LastKey for the next test. Escape, code 27, gets through even while the
        // keyboard is disabled.
        CheckKey();
        if (LastKey == 27 || result == "ESCAPE") break;
        if (result == "EXIT-YES" || result == "EXIT-NO")
            ProgramReport("touch %d,%d taken by %s", zones->LastX, zones->LastY, result == "EXIT-YES" ? "yes" : "no");
        if (result == "EXIT-YES") {
            answer = true;
            for (int i = 0; i < 4; ++i) PlrScore[i] = 0;
            KGlob.GameQuit = 1;
            break;
        }
        // After NO the dialog stays until the finger lifts, so the same touch does not reach the
        // game; a stop request ends this wait.
        if (result == "EXIT-NO") {
            PlayPreWave("menunot", 0x440);
            while (IsTouched(zones) && !StopRequest::Pending()) ModalDelay(100);
            break;
        }
        ModalDelay(10);
    }

    if (saved) Show(saved.get());
    if (openVB != VideoClass::SCREEN_HANDLE) video.OpenVB(openVB);
    zones->RemoveZone("EXIT-YES");
    zones->RemoveZone("EXIT-NO");
    // Overwrites the last zone result, so EXIT-YES or EXIT-NO is not left there for the caller.
    strcpy(zones->Result, "LEFT MOUSE");
    if (ts && savedDesc) ts->SetTextDescription(*savedDesc);
    QueFlush();
    ModalDelay(100);
    QueFlush();
    return answer;
}

// Offers the paid continue with a ten-second countdown. True comes from the caller's poll, from a
// touch on the panel with enough credits, or from a credit change that makes them enough; QUIT,
// Escape, a stop request and the end of the countdown give false.
bool SystemClass::Continue(short x, short y, unsigned char (*poll)(), unsigned char players)
{
    const int cost = ContinueCostFor(players);
    QueFlush();
    // Tested on the setting, not on cost, which is 0 in free play too. Nothing has been drawn or
    // closed yet, so there is nothing to restore.
    if (NVRAMData.ContinueCost == 0) return false;

    MouseManager* zones = Mouse ? Mouse : &KGlob.Mouse;
    VideoClass& video = Video ? *Video : KGlob.Video;
    const int openVB = video.GetVB();
    video.CloseVB();
    PALETTE savedPalette;
    get_palette(savedPalette);
    BitmapHolder saved = CopyOfScreen();
    if (BitmapHolder grey = CopyOfScreen()) {
        GreyBitmap(grey.get(), grey.get());
        Show(grey.get());
    }
    if (GameEndTime == 0) GameEndTime = time(nullptr);

    const bool freePlay = FreePlay();
    const std::string insertCoins = Translated("INSERT COINS");
    std::string line1, line2;
    SplitAtMiddleBlank(Translated(ContinuePriceText(cost, freePlay).c_str()), line1, line2);
    const std::string quit = Translated("QUIT");
    std::unique_ptr<Animation> panel(new Animation("continue"));
    std::unique_ptr<Animation> digits(new Animation("contnums"));
    PanelFont font;
    auto drawPanel = [&](int secondsLeft) {
        panel->Draw(1, x, y);
        digits->Draw(static_cast<unsigned long>(secondsLeft), x + 151, y + 1);
        font.Centred(line1, x + 76, y + 15, 136, 130);
        font.Centred(line2, x + 76, y + 35, 136, 130);
        font.Centred(quit, x + 244, y + 25, 60, 60);
    };

    zones->AddZone("CONTINUE", x, y, 149, 67);
    zones->AddZone("QUIT", x + 208, y, 72, 67);
    unsigned credits = NVRAMData.Credits;
    int countdown = 10;
    uint32_t secondStarted = ModalTimer();
    drawPanel(countdown);

    // UseCredits takes an unsigned char, so a larger cost is held at 255 instead of wrapping
    // round.
    auto charge = [&]() {
        UseCredits(static_cast<unsigned char>(cost > 255 ? 255 : cost), KGlob.CurrentGame);
        PlayWave("continue", 0x440);
    };
    bool answer = false;
    for (;;) {
        if (countdown == 0 || StopRequest::Pending()) break;
        // Moving the mark by exactly 1000 keeps the count in step after a slow pass: if 2500 ms
        // have gone by, two passes in a row take off two seconds and 500 ms carry over.
        if (ModalTimer() - secondStarted >= 1000) {
            secondStarted += 1000;
            --countdown;
            if (countdown > 0) digits->Draw(static_cast<unsigned long>(countdown), x + 151, y + 1);
            continue;
        }
        // A true answer from the caller's poll continues without a charge here.
        if (poll && poll()) {
            answer = true;
            break;
        }
        const std::string result = zones->CheckLoc(0);
        CheckKey();
        if (LastKey == 27 || result == "ESCAPE") break;
        // A change in the credits, up or down, restarts the countdown. With a cost of 6, going
        // from 4 to 6 credits pays and continues at once, without a touch; credits that were
        // enough from the start still need one.
        if (NVRAMData.Credits != credits) {
            credits = NVRAMData.Credits;
            countdown = 10;
            secondStarted = ModalTimer();
            digits->Draw(10, x + 151, y + 1);
            if (static_cast<int>(credits) >= cost) {
                charge();
                answer = true;
                break;
            }
        }
        if (result == "QUIT") break;
        // With too few credits the touch restarts the countdown and draws the hint above the
        // panel, where it stays until the saved screen is put back.
        if (result == "CONTINUE") {
            if (static_cast<int>(NVRAMData.Credits) >= cost) {
                charge();
                answer = true;
                break;
            }
            PlayPreWave("menunot", 0x40);
            countdown = 10;
            secondStarted = ModalTimer();
            digits->Draw(10, x + 151, y + 1);
            font.Centred(insertCoins, x + 140, y - 20, 640, 640);
        }
        ModalDelay(10);
    }

    if (openVB != VideoClass::SCREEN_HANDLE) video.OpenVB(openVB);
    set_palette(savedPalette);
    if (saved) Show(saved.get());
    zones->RemoveZone("CONTINUE");
    zones->RemoveZone("QUIT");
    panel.reset();
    digits.reset();
    QueFlush();
    return answer;
}
