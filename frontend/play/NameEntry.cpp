// The name-entry screen of the high-score pass: keyboard, name field, score,
// rank pictures, timer balls and the post-game animations.
#include "NameEntry.h"

#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Fonts.h"
#include "Formatting.h"
#include "Graphics.h"
#include "HiScore.h"
#include "Languages.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "TextBitmaps.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "World.h"
#include "audiokit.h"
#include "flic.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"

// Draws the name-entry screen and runs the loop that turns touches into the name stored in a new
// high-score entry. NameEntrySetup plays the animation for a top-three place, composes backdrop,
// logo and keyboard in the scratch buffer, shows them and saves the pieces of background needed
// later. GetName then runs once per new entry, and NameEntryCleanup frees the pictures. Touch
// zones carry the data: DisplayKeyboard registers each key under a text name, and GetName reads
// that name back to learn the letter and its rectangle. Blinking prompt, timer balls and drawing
// mode are tied together by the Prompt and Balls flags in HiScrG, so a pass must be open for
// GetName to do anything.
int32_t Spacing = 0;
Bitmap* HSBck = nullptr;
Bitmap* HSTimerBall = nullptr;

namespace {

// Places on the 640 x 480 screen.
constexpr int kLogoX = 260, kLogoY = 82;
constexpr int kNameX = 28, kNameY = 155, kNameW = 384, kNameH = 49;
constexpr int kScoreX = 414, kScoreY = 155, kScoreW = 200, kScoreH = 49;
constexpr int kRankW = 110, kRankH = 80;
constexpr int kRankX[2] = {5, 525};
constexpr int kRankY = 35;
// The row of balls spans x 437 to 517 and y 458 to 474, which lies on top of the DONE key. Its
// saved background therefore has to include the drawn key.
constexpr int kBallX = 437, kBallY = 458, kBallSize = 16, kBalls = 5;
// Three rows of 64 starting at 232 end at 424, which leaves the bottom strip of the screen for the
// BKSPACE, SPACE and DONE buttons.
constexpr int kKeysY = 232, kKeysH = 248, kRowH = 64;
constexpr int kWideKey = 63;
// The backdrop frames the name box and the score box with a line two
// pixels wide: the name, the prompt, the cursor and the score stand inside
// it with two clear pixels, and the twelve monospaced cells of a whole name
// then take 31 pixels each.
constexpr int kBoxInset = 4;
constexpr int kMonoName = (kNameW - 2 * kBoxInset) / HISCORE_NAME_MAX;

// A fixed key: its zone name and its rectangle. GetName compares the zone names as literals of its
// own, so a name changed here must change there too.
struct KeyRect {
    const char* zone;
    int x, y, w, h;
};
constexpr KeyRect kBackspaceKey = {"BKSPACE", 34, 425, 178, 55};
constexpr KeyRect kSpaceKey = {"SPACE", 230, 425, 178, 55};
constexpr KeyRect kDoneKey = {"DONE", 421, 422, 178, 55};

const char* const kMenuGraphics = machine::kMenuGraphicsFolder;

// The saved name area of the pass and the keyboard font loaded for it.
Bitmap* NameAreaBack = nullptr;
BmpFont* KeyFont = nullptr;

BmpFont* SharedFont(int entry)
{
    return KGraphics::Fonts[entry];
}

// A stored language of 0 means none is set and falls back to English.
unsigned long Language()
{
    return NVRAMData.CurrentLanguage ? NVRAMData.CurrentLanguage : LANG_ENGLISH;
}

// Falls back to the English text when no translation is found. The result is cut to size - 1
// characters and terminated; a size of 0 writes nothing.
void Translate(char* out, size_t size, const char* english)
{
    char text[256];
    if (!KGlob.Phrases.Trans(text, english)) snprintf(text, sizeof text, "%s", english);
    if (size == 0) return;
    const size_t n = std::min(strlen(text), size - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

// Draws text with a bitmap font onto the current target; justify 0 left,
// 1 right, 2 centred in w.
void DrawText(BmpFont* font, const char* text, int x, int y, int w, int h, int justify)
{
    if (!font || !font->Loaded() || !text || !*text) return;
    // The fonts are shared with other screens, so the justification is put back after drawing.
    const uint8_t previous = font->Justify;
    font->SetJustify(static_cast<unsigned char>(justify), 0);
    font->DisplayWithSmackedFont(
        text, x, y, static_cast<unsigned short>(w), static_cast<unsigned short>(h), 0, Language(), 0, 1);
    font->Justify = previous;
}

int BallX(int i)
{
    return kBallX + kBallSize * i;
}

void EraseBall(int i)
{
    if (HiScrG && i >= 0 && i < kBalls && HiScrG->BallBacks[i]) HiScrG->BallBacks[i]->Display(BallX(i), kBallY);
}

// Without its picture the key still works, because the caller registers the touch zone separately.
void DrawButtonPicture(const char* name, const KeyRect& key)
{
    Bitmap pic(0, 0, 1, &KGlob.Video, 16);
    if (pic.LoadData(name)) pic.Display(key.x, key.y);
}

// A picture that could not be loaded is replaced by black of its size, so
// that the screen still works and every restore has something to draw.
Bitmap* LoadOrBlack(const char* name, int w, int h, unsigned char trans)
{
    // The caller owns the returned bitmap in both cases.
    Bitmap* b = new Bitmap(0, 0, trans, &KGlob.Video, 16);
    if (!b->LoadData(name)) {
        delete b;
        b = new Bitmap(w, h, trans, &KGlob.Video, 16);
        b->Clear();
    }
    return b;
}

void ShowFliFrame(char* name)
{
    BITMAP* frame = get_fli_bitmap(name);
    RGB* pal = get_fli_palette(name);
    BITMAP* screen16 = VideoClass::ScreenBitmap();
    if (!frame || !pal || !screen16) return;
    // Entry 0 is changed in a copy, so the palette held by the flic code stays as it was. The
    // selected palette serves the conversion of the 8-bit frame to 16 bits, and unselect_palette
    // puts the previous one back afterwards.
    PALETTE p;
    memcpy(p, pal, sizeof p);
    p[0].r = p[0].g = p[0].b = 1;
    select_palette(p);
    if (frame->w == screen16->w && frame->h == screen16->h)
        blit(frame, screen16, 0, 0, 0, 0, frame->w, frame->h);
    else
        stretch_blit(frame, screen16, 0, 0, frame->w, frame->h, 0, 0, screen16->w, screen16->h);
    unselect_palette();
    CheckGrab(-1);
}

bool StopRequested()
{
    int x, y, b;
    GetTouchCoord(&x, &y, &b);
    if (b & 1) {
        ProgramReport("touch %d,%d taken by hiscore.animation", x, y);
        return true;
    }
    if (Keyboard().Pressed && Keyboard().Pressed()) {
        // The key is consumed here, so that whatever reads the keyboard next does not take it as
        // its own input.
        if (Keyboard().Read) Keyboard().Read();
        return true;
    }
    return false;
}

} // namespace

void ObtainKBLines(char* row1, char* row2, char* row3)
{
    const char* letters = GetKBString();
    const int len = letters ? static_cast<int>(strlen(letters)) : 0;
    // The remainder of the division by three first falls to the last row and is then moved so that
    // the rows look balanced. 26 letters start as 8, 8, 10 and become 9, 8, 9; 28 start as 9, 9,
    // 10 and become 9, 10, 9.
    int n1 = len / 3, n2 = len / 3, n3 = len - 2 * (len / 3);
    if (n3 == n1 + 1) {
        ++n2;
        --n3;
    } else if (n3 == n1 + 2) {
        ++n1;
        --n3;
    }
    memcpy(row1, letters, n1);
    row1[n1] = 0;
    memcpy(row2, letters + n1, n2);
    row2[n2] = 0;
    memcpy(row3, letters + n1 + n2, n3);
    row3[n3] = 0;
}

KeyboardLayout ComputeKeyboardLayout(const int rowLength[3], int spacing)
{
    KeyboardLayout k{};
    const int longest = std::max({rowLength[0], rowLength[1], rowLength[2], 1});
    // Ten keys of 63 pixels take 630 of the 640, while eleven would need 693, so longer rows get
    // narrower keys.
    if (longest < 11) {
        k.KeyWidth = kWideKey;
        // Each row is centred on its own: nine keys without spacing start at (640 - 567) / 2 = 36.
        // The extra spacing / 2 makes up for the gap counted after the last key.
        for (int r = 0; r < 3; ++r) k.RowStart[r] = spacing / 2 + (640 - (kWideKey + spacing) * rowLength[r]) / 2;
    } else {
        // The longest row sets the width for all three. With twelve letters a key is 640 / 12 = 53
        // wide and that row starts at (640 - 636) / 2 = 2.
        k.KeyWidth = 640 / longest;
        for (int r = 0; r < 3; ++r) k.RowStart[r] = (640 - k.KeyWidth * rowLength[r]) / 2;
    }
    return k;
}

// Packs the letter and its rectangle into the zone name, so a touch alone tells GetName what to
// type and what to animate. An A at 36,232 becomes "A:036:232:063:064". The out buffer must hold
// 32 bytes.
void LetterZoneName(char* out, unsigned char letter, int x, int y, int w, int h)
{
    snprintf(out, 32, "%c:%03d:%03d:%03d:%03d", letter, x, y, w, h);
}

bool ParseLetterZone(const char* zone, unsigned char* letter, int* x, int* y, int* w, int* h)
{
    // The colon in second place tells letter keys from the word zones such as DONE, SPACE or NULL.
    if (!zone || !zone[0] || zone[1] != ':') return false;
    // %d reads the zero-padded numbers as decimal; %i would take 036 as octal. The letter is set
    // only after all four numbers were read, but the rectangle outputs may be partly written on
    // failure.
    if (sscanf(zone + 2, "%d:%d:%d:%d", x, y, w, h) != 4) return false;
    *letter = static_cast<unsigned char>(zone[0]);
    return true;
}

int TimerBallToErase(uint32_t elapsedMs)
{
    // Whole seconds left, rounded down. At 25000 ms 5 are left and no ball goes; at 25001 ms 4 are
    // left and ball 0 goes; from 29001 ms 0 are left and ball 4 goes. Past the limit the unsigned
    // subtraction wraps to a large number and the result is -1.
    const uint32_t left = (static_cast<uint32_t>(NAME_ENTRY_LIMIT_MS) - elapsedMs) / 1000u;
    return left < kBalls ? static_cast<int>(kBalls - 1 - left) : -1;
}

void DisplayKeyboard()
{
    MouseManager& mouse = KGlob.Mouse;
    VideoClass& video = KGlob.Video;
    // The keyboard is composed in the scratch buffer and copied to the screen at the end. The
    // buffer that was open before is restored, with -1 standing for none.
    const int previous = video.OpenScrapVB();

    video.SetColor(0);
    video.Rect(0, kKeysY, 640, kKeysH);

    char rows[3][64];
    ObtainKBLines(rows[0], rows[1], rows[2]);
    const int lengths[3]
        = {static_cast<int>(strlen(rows[0])), static_cast<int>(strlen(rows[1])), static_cast<int>(strlen(rows[2]))};
    const KeyboardLayout layout = ComputeKeyboardLayout(lengths, Spacing);

    // The shared font stands in when the keyboard font did not load. Monospacing is switched off
    // again after the rows because that font may be in use elsewhere.
    BmpFont* font = KeyFont && KeyFont->Loaded() ? KeyFont : SharedFont(8);
    if (font && font->Loaded()) font->MonoSpaceOn(kWideKey);
    for (int r = 0; r < 3; ++r) {
        const int y = kKeysY + kRowH * r;
        int x = layout.RowStart[r];
        for (int i = 0; i < lengths[r]; ++i) {
            const unsigned char letter = static_cast<unsigned char>(rows[r][i]);
            char zone[32];
            LetterZoneName(zone, letter, x, y, layout.KeyWidth, kRowH);
            mouse.AddZone(zone, x, y, layout.KeyWidth, kRowH);
            const char text[2] = {static_cast<char>(letter), 0};
            // Centres the letter vertically in its 64-pixel row; a font as tall as the row or
            // taller starts at the top.
            const int top = font && font->Height() < kRowH ? y + (kRowH - font->Height()) / 2 : y;
            DrawText(font, text, x, top, layout.KeyWidth, kRowH, 2);
            x += layout.KeyWidth + Spacing;
        }
    }
    if (font && font->Loaded()) font->MonoSpaceOff();

    mouse.AddZone("ESCAPE", 589, 0, 50, 50);
    char word[128];
    mouse.AddZone(kSpaceKey.zone, kSpaceKey.x, kSpaceKey.y, kSpaceKey.w, kSpaceKey.h);
    DrawButtonPicture("hiscore/hspace.img", kSpaceKey);
    Translate(word, sizeof word, "SPACE");
    DrawText(SharedFont(0), word, 230, 435, 172, 28, 2);

    mouse.AddZone(kBackspaceKey.zone, kBackspaceKey.x, kBackspaceKey.y, kBackspaceKey.w, kBackspaceKey.h);
    DrawButtonPicture("hiscore/hbacksp.img", kBackspaceKey);

    mouse.AddZone(kDoneKey.zone, kDoneKey.x, kDoneKey.y, kDoneKey.w, kDoneKey.h);
    DrawButtonPicture("hiscore/hdone.img", kDoneKey);
    Translate(word, sizeof word, "DONE");
    BmpFont* b28 = SharedFont(0);
    if (b28 && b28->Loaded()) {
        // The word is rendered to a bitmap first to learn its width. If it is wider than 84 pixels
        // it is rendered again into that width, and it is then placed with its right edge at x
        // 520, so it starts no further left than 436 and stays inside the key. The bitmaps
        // returned here must be deleted.
        Bitmap* done = b28->DisplayWithSmackedFont(word, 0, 0, 0, 28, 0, Language(), 0, 0);
        if (done && done->Width > 84) {
            delete done;
            done = b28->DisplayWithSmackedFont(word, 0, 0, 84, 28, 0, Language(), 0, 0);
        }
        if (done) {
            done->Display(520 - done->Width, 435);
            delete done;
        }
    }

    // The clean keyboard stays in the scratch buffer for the key animation.
    video.ShowVBRegion(0, kKeysY, 640, kKeysH, 0, kKeysY);
    if (previous == -1)
        video.CloseVB();
    else
        video.OpenVB(previous);
}

// Shows the key shrunk about its centre for 100 ms and then puts the screen back. The key picture
// comes from the scratch buffer, so the clean keyboard drawn by DisplayKeyboard must still be
// there. The 63 x 64 key at scale 0.75 becomes 47 x 48, drawn 8 pixels in from the left and the
// top.
void AnimateKeyboardPress(int x, int y, int w, int h, float scale)
{
    // Keeps the rectangle on the screen. BKSPACE and SPACE reach down to 425 + 55 = 480, so their
    // height is cut to 54 here.
    if (x + w > 639) w = 639 - x;
    if (y + h > 479) h = 479 - y;
    if (w < 1 || h < 1 || x < 0 || y < 0) return;
    VideoClass& video = KGlob.Video;
    // Drawing must go to the screen itself during the animation; an open buffer is closed now and
    // reopened at the end.
    const int previous = video.CloseVB();

    Bitmap kept(w, h, 0, &video, 16);
    // Taken from the screen and not from the scratch buffer, so timer balls standing on the DONE
    // key come back with it.
    kept.CopyFromScreen(x, y);
    Bitmap key(w, h, 0, &video, 16);
    key.CopyFromVB(x, y, VideoClass::SCRAP_HANDLE);
    const int sw = static_cast<int>(std::lround(w * scale));
    const int sh = static_cast<int>(std::lround(h * scale));
    key.Scale(std::max(sw, 1), std::max(sh, 1), 0);

    if (HSBck) HSBck->DisplayRegion(x, y, w, h, x, y);
    key.Display(x + (w - key.Width) / 2, y + (h - key.Height) / 2);
    WorldDelay(100);
    kept.Display(x, y);
    CheckGrab(-1);

    if (previous != -1) video.OpenVB(previous);
}

void DisplayScore(unsigned long score)
{
    // The backdrop is restored first, otherwise a shorter score would leave digits of the previous
    // one standing.
    if (HSBck) HSBck->DisplayRegion(kScoreX, kScoreY, kScoreW, kScoreH, kScoreX, kScoreY);
    char text[16];
    CommaStr(text, score);
    DrawText(SharedFont(3), text, kScoreX + kBoxInset, kScoreY, kScoreW - 2 * kBoxInset, kScoreH, 1);
}

void DisplayHiScoreName(char* text, Bitmap* background)
{
    if (background) background->Display(kNameX, kNameY);
    BmpFont* font = SharedFont(3);
    // Typed text is monospaced so that twelve characters fit the box and stay in place while the
    // cursor blinks. The prompt texts keep the font's normal widths. Monospacing is undone at once
    // because the font is shared.
    const bool mono = HiScrG && !HiScrG->Prompt && font && font->Loaded();
    if (mono) font->MonoSpaceOn(kMonoName);
    DrawText(font, text, kNameX + kBoxInset, kNameY, kNameW - 2 * kBoxInset, kNameH, 0);
    if (mono) font->MonoSpaceOff();
}

void EraseAllTimerBalls()
{
    if (!HiScrG || !HiScrG->Balls) return;
    for (int i = 0; i < kBalls; ++i) EraseBall(i);
    HiScrG->Balls = 0;
}

bool ProcessTimerBalls(unsigned long lastActivity)
{
    // 0 is a command to draw and not a time; GetName uses it once when the balls first appear.
    if (lastActivity == 0) {
        for (int i = 0; i < kBalls; ++i)
            if (HSTimerBall) HSTimerBall->Display(BallX(i), kBallY);
        return true;
    }
    // Unsigned 32-bit subtraction gives the right elapsed time even when the clock has wrapped in
    // between.
    const uint32_t elapsed = WorldClock() - static_cast<uint32_t>(lastActivity);
    const int ball = TimerBallToErase(elapsed);
    if (ball >= 0) EraseBall(ball);
    // The time counts as up as soon as the last ball goes, which is just after 29 seconds of
    // inactivity.
    return ball != kBalls - 1;
}

// Blocks until the animation ends, a touch or key stops it, or the program is asked to stop. A
// file that cannot be opened is skipped without a message.
void MyPlayFli(char* file)
{
    char name[256];
    snprintf(name, sizeof name, "%s", file ? file : "");
    if (open_fli(name) != 0) return;
    constexpr uint32_t kFrameMs = 45;
    if (next_fli_frame(name, 0) == 0) {
        ShowFliFrame(name);
        ProgramReport("screen hiscore.animation stands");
        uint32_t due = SystemTimer() + kFrameMs;
        bool playing = true;
        while (playing && !StopRequested() && !StopRequest::Pending()) {
            const uint32_t now = SystemTimer();
            // The signed difference keeps the comparison right when the timer wraps.
            if (static_cast<int32_t>(now - due) < 0) {
                usleep(5000);
                continue;
            }
            due += kFrameMs;
            // Behind schedule: drop one frame to catch up.
            if (static_cast<int32_t>(now - due) >= 0) {
                // A dropped frame is still decoded, because flic frames build on the one before,
                // but it is not shown. With a frame due at 1000 and the time at 1050, one frame is
                // skipped and the next is due at 1090. At most one is dropped per turn.
                playing = next_fli_frame(name, 0) == 0;
                due += kFrameMs;
            }
            if (playing) playing = next_fli_frame(name, 0) == 0;
            if (playing) ShowFliFrame(name);
        }
    }
    close_fli(name);
}

void PlaySpecialFlc()
{
    if (!HiScrG) return;
    // Finds the best position any player reached over all tables. The shrinking bound means a
    // later table is searched only for something better: new entries at position 5 in one table
    // and 1 in another give 1, hence two.flc. With no new entry it stays at 10.
    int best = HISCORE_TABLE_ROWS;
    for (int t = 0; t < HiScrG->Tables; ++t)
        for (int pos = 0; pos < best; ++pos)
            if (HiScrG->Entries[t][pos].player) best = pos;
    // This also keeps best inside the three file names below.
    if (best > 2) return;

    BITMAP* screen16 = VideoClass::ScreenBitmap();
    if (screen16) {
        BITMAP* shot = create_bitmap_ex(16, 640, 480);
        if (shot) {
            // Each fade step starts from this copy of the screen, so the darkening does not add up
            // from step to step.
            blit(screen16, shot, 0, 0, 0, 0, 640, 480);
            const int step = EditionIsDunro() ? 2 : 4;
            for (int level = 32; level >= 0; level -= step) Fade16(shot, level, 0, 0);
            destroy_bitmap(shot);
        }
    }
    AddPreWave("doorsbkg.wav", 0x4002);
    PlayPreWave("doorsbkg.wav", 0x440);
    QueFlush();
    static const char* const kFiles[3] = {"postgame/one.flc", "postgame/two.flc", "postgame/three.flc"};
    char file[256];
    snprintf(file, sizeof file, "%s%s", MachinePath(kMenuGraphics).c_str(), kFiles[best]);
    MyPlayFli(file);
    ClearAPreWave("doorsbkg.wav");
}

void CreateTHiscrStruct()
{
}

Bitmap* NameEntrySetup()
{
    VideoClass& video = KGlob.Video;
    if (HiScrG)
        for (int i = 0; i < kBalls; ++i) {
            // Any pictures left from an earlier set-up are freed before new ones are made. Their
            // contents are filled at the end, once the finished screen is visible.
            delete HiScrG->BallBacks[i];
            HiScrG->BallBacks[i] = new Bitmap(kBallSize, kBallSize, 0, &video, 16);
        }

    const int previous = video.OpenScrapVB();
    delete HSBck;
    HSBck = LoadOrBlack("hiscore/hsbkg.img", 640, 480, 0);
    delete HSTimerBall;
    HSTimerBall = LoadOrBlack("hiscore/timeball.img", kBallSize, kBallSize, 1);

    const unsigned game = HiScrG ? HiScrG->Game : KGlob.CurrentGame;
    // The animation runs before anything is drawn, because it fades and overwrites the screen.
    if (game != 3 && game != 33) PlaySpecialFlc();
    // Selected again after the animation, so that the backdrop, logo and keyboard go to the
    // scratch buffer.
    video.OpenScrapVB();
    HSBck->Display(0, 0);
    if (game < GAME_LOGO_COUNT && GameLogos[game]) GameLogos[game]->Display(kLogoX, kLogoY);
    PlayWave("e-song2b", 0x442);

    delete NameAreaBack;
    NameAreaBack = new Bitmap(kNameW, kNameH, 0, &video, 16);
    // Copied after the backdrop and before any name is drawn, so it can wipe the name box each
    // time the text changes.
    NameAreaBack->CopyFromVB(kNameX, kNameY, VideoClass::SCRAP_HANDLE);

    if (!KeyFont) {
        KeyFont = new BmpFont(0, 0, &video, 214);
        char fontName[] = "kbfont2";
        char chars[128];
        snprintf(chars, sizeof chars, "%s", GetKBFontCharacters());
        KeyFont->LoadSmackedFont(fontName, chars, 0);
    }
    DisplayKeyboard();
    video.ShowVB(VideoClass::SCRAP_HANDLE);
    video.CloseVB();
    if (HiScrG)
        for (int i = 0; i < kBalls; ++i) HiScrG->BallBacks[i]->CopyFromScreen(BallX(i), kBallY);
    (void)previous;
    return NameAreaBack;
}

// Must run while HiScrG still exists, since the ball backgrounds can be reached only through it.
// The pointers are cleared, so a second call does nothing and the next set-up starts afresh. The
// background returned by NameEntrySetup becomes invalid here.
void NameEntryCleanup()
{
    if (HiScrG)
        for (int i = 0; i < kBalls; ++i) {
            delete HiScrG->BallBacks[i];
            HiScrG->BallBacks[i] = nullptr;
        }
    delete HSBck;
    HSBck = nullptr;
    delete HSTimerBall;
    HSTimerBall = nullptr;
    delete NameAreaBack;
    NameAreaBack = nullptr;
    delete KeyFont;
    KeyFont = nullptr;
}

// Runs the entry loop for one player and writes name, score and language into the entry. It needs
// the zones and pictures made by NameEntrySetup. Whatever ends the loop, the text typed so far is
// stored, which may be empty.
void GetName(Bitmap* background, hiscore* entry, unsigned char position)
{
    if (!HiScrG || !entry) return;
    VideoClass& video = KGlob.Video;
    video.CloseVB();

    // Rank pictures on both sides.
    char path[256];
    // Positions count from 0 and the files from 1, so position 0 loads 01.tga.
    snprintf(path, sizeof path, "%shiscore/%02d.tga", MachinePath(kMenuGraphics).c_str(), position + 1);
    Bitmap rank(0, 0, 0, &video, 32);
    const bool haveRank = rank.LoadTGA_32(path) != 0;
    for (int side = 0; side < 2; ++side) {
        // The backdrop is restored even without a picture, so the rank of the previous entry does
        // not stay on screen.
        if (HSBck) HSBck->DisplayRegion(kRankX[side], kRankY, kRankW, kRankH, kRankX[side], kRankY);
        if (haveRank) rank.Display32(kRankX[side], kRankY);
    }

    char format[32], playerText[128];
    // The number is put in before translating, so the phrase looked up is the whole "Player 1".
    snprintf(format, sizeof format, "Player %d", entry->player);
    Translate(playerText, sizeof playerText, format);
    HiScrG->Prompt = 1;
    DisplayScore(entry->score);

    char typed[HISCORE_NAME_MAX + 1] = "";
    uint32_t lastActivity = WorldClock();
    uint32_t blink = 500;
    uint32_t blinkStart = lastActivity;
    // Matches neither half of the blink, which forces a first drawing of the prompt.
    int shownHalf = -1;
    bool promptSaid = false;
    bool changed = false;
    bool done = false;
    ProgramReport("screen hiscore.keyboard stands");

    while (!done) {
        KGlob.System.CheckKey();
        char zone[120];
        // Copied because the time limit and autoplay below may overwrite it with DONE.
        snprintf(zone, sizeof zone, "%s", KGlob.Mouse.CheckLoc(0));
        // A key of the keyboard, not the timer's or the autoplay's DONE.
        const bool touched = strcmp(zone, "NULL") != 0 && strcmp(zone, "PRESS") != 0 && strcmp(zone, "ESCAPE") != 0;
        const uint32_t now = WorldClock();
        const uint32_t idle = now - lastActivity;

        // Normally the last ball ends the entry about a second earlier through DONE. This limit
        // catches a clock that jumped over that second, and it ends the entry without sound or key
        // animation.
        if (idle >= static_cast<uint32_t>(NAME_ENTRY_LIMIT_MS) || StopRequest::Pending()) break;
        // The balls appear after 24 seconds of inactivity, and the flag keeps them from being
        // drawn again on each turn, which would bring back erased ones.
        if (!HiScrG->Balls && idle >= static_cast<uint32_t>(NAME_ENTRY_BALLS_MS)) {
            ProcessTimerBalls(0);
            HiScrG->Balls = 1;
        }
        if (HiScrG->Balls && !ProcessTimerBalls(lastActivity)) snprintf(zone, sizeof zone, "DONE");

        if (strcmp(zone, "ESCAPE") == 0) break;
        if (KGlob.Autoplay) {
            snprintf(typed, sizeof typed, "AUTOPLAY");
            snprintf(zone, sizeof zone, "DONE");
        }

        bool keyTyped = false;
        size_t len = strlen(typed);
        unsigned char letter;
        int kx, ky, kw, kh;
        if (strcmp(zone, "BKSPACE") == 0) {
            // On an empty name the key is ignored altogether: no sound, and the inactivity time
            // runs on.
            if (len > 0) {
                PlayPreWave("hskey", 0x440);
                AnimateKeyboardPress(kBackspaceKey.x, kBackspaceKey.y, kBackspaceKey.w, kBackspaceKey.h, 0.75f);
                typed[len - 1] = 0;
                keyTyped = true;
            }
        } else if (strcmp(zone, "SPACE") == 0) {
            PlayPreWave("hskey", 0x440);
            AnimateKeyboardPress(kSpaceKey.x, kSpaceKey.y, kSpaceKey.w, kSpaceKey.h, 0.75f);
            if (len < HISCORE_NAME_MAX) {
                typed[len] = ' ';
                typed[len + 1] = 0;
            }
            keyTyped = true;
        } else if (strcmp(zone, "DONE") == 0) {
            PlayPreWave("hsdone", 0x440);
            AnimateKeyboardPress(kDoneKey.x, kDoneKey.y, kDoneKey.w, kDoneKey.h, 0.75f);
            done = true;
        } else if (ParseLetterZone(zone, &letter, &kx, &ky, &kw, &kh)) {
            PlayPreWave("hskey", 0x440);
            AnimateKeyboardPress(kx, ky, kw, kh, 0.75f);
            if (len < HISCORE_NAME_MAX) {
                typed[len] = static_cast<char>(letter);
                typed[len + 1] = 0;
            }
            // The whole text is tested after each letter, so a foul word is caught as it is
            // completed. The replacement takes the place of everything typed, and the player can
            // go on from there.
            if (HiScr_CheckFoulName(typed, 0)) snprintf(typed, sizeof typed, "BAD BOY");
            keyTyped = true;
        }

        if (touched && (keyTyped || done))
            ProgramReport("touch %d,%d taken by hiscore.keyboard", KGlob.Mouse.LastX, KGlob.Mouse.LastY);
        if (keyTyped) {
            HiScrG->Prompt = 0;
            // The blink period drops from 500 ms for the prompt to 250 ms for the cursor.
            blink = 250;
            EraseAllTimerBalls();
            changed = true;
        }
        if (done) break;

        if (changed) {
            DisplayHiScoreName(typed, background);
            // The clock is read again because the key animation took 100 ms; that time must not
            // count as inactivity. The name was just drawn without a cursor, which is half 0.
            lastActivity = blinkStart = WorldClock();
            shownHalf = 0;
            changed = false;
            // The twelfth character ends the entry without DONE, but only after it has been drawn.
            if (strlen(typed) >= HISCORE_NAME_MAX) break;
        } else {
            // Redrawing happens only when the half changes. With a period of 500, 300 ms gives
            // half 1, and 620 ms leaves 120 and gives half 0.
            const int half = (now - blinkStart) % blink >= blink / 2 ? 1 : 0;
            if (half != shownHalf) {
                // Twelve characters, the cursor and the terminator.
                char text[HISCORE_NAME_MAX + 2];
                if (HiScrG->Prompt && half == 0)
                    DisplayHiScoreName(playerText, background);
                else if (HiScrG->Prompt) {
                    DisplayHiScoreName(const_cast<char*>("????????????"), background);
                    if (!promptSaid) ProgramReport("prompt shown by hiscore.keyboard");
                    promptSaid = true;
                } else {
                    snprintf(text, sizeof text, "%s%s", typed, half ? "_" : "");
                    DisplayHiScoreName(text, background);
                }
                shownHalf = half;
            }
        }
        // The world's pause, so that a test on a virtual clock need not wait.
        WorldDelay(10);
    }

    memset(entry->name, 0, sizeof entry->name);
    // At most 12 of the 13 cleared bytes are filled, so the name stays terminated.
    memcpy(entry->name, typed, strnlen(typed, HISCORE_NAME_MAX));
    // Player 2 reads slot 1. A number outside 1 to 4 reads slot 3, which keeps the index within
    // the four scores.
    const int slot = entry->player >= 1 && entry->player <= 4 ? entry->player - 1 : 3;
    entry->score = PlrScore[slot];
    const unsigned long index = LangToInx(NVRAMData.CurrentLanguage);
    // A language without a valid index is stored as 0, so the tables never receive an index out of
    // range.
    entry->language = static_cast<uint8_t>(index < LANGUAGE_COUNT ? index : 0);
}
