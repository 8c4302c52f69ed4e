/*
 * Gives a module a world to draw in, builds its box and caption sprites, and runs its frames and
 * touch reads. A ModuleWorld makes its own world current, and Frame then drives whatever world is
 * current. The last button state is shared by NewTouch and WaitRelease, so a press handled by one
 * is not seen as fresh by the other. Stands only leaves a name behind; the next Frame that has a
 * world reports it.
 */
#include "ModuleScreen.h"

#include <allegro.h>

#include <cstring>

#include "Bitmap.h"
#include "Compositor.h"
#include "Fonts.h"
#include "Graphics.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "World.h"
#include "hostkit.h"
#include "kglob.h"

namespace modscreen {
namespace {

constexpr unsigned long kFrameMs = 1000 / 30;
int lastButtons = 0;
const char* standing = nullptr; // the screen the next frame reports as standing

void DrawCaption(Bitmap* bmp, const char* text, uint16_t background)
{
    if (!bmp->AllegBmp) return;
    clear_to_color(bmp->AllegBmp, background);
    BmpFont* shared = KGraphics::Fonts[0];
    if (shared && shared->Loaded()) {
        Bitmap rendered(1, 1, 0, &KGlob.Video, 16);
        rendered.CreateSmackTextBox(text, shared, 0, 0, 0, static_cast<unsigned long>(-1));
        if (rendered.AllegBmp && rendered.Width > 0) {
            // A caption larger than its box gives a negative offset, and the blit clips it evenly
            // on both sides: 240 wide in a box of 200 starts at -20.
            const int x = (bmp->AllegBmp->w - rendered.Width) / 2;
            const int y = (bmp->AllegBmp->h - rendered.Height) / 2;
            masked_blit(rendered.AllegBmp, bmp->AllegBmp, 0, 0, x, y, rendered.Width, rendered.Height);
            return;
        }
    }
    // The shared set is missing on a half-installed machine; the game must
    // still show its time and score.
    textout_centre_ex(
        bmp->AllegBmp, font, text, bmp->AllegBmp->w / 2, (bmp->AllegBmp->h - 8) / 2, makecol16(255, 255, 255), -1);
}

Sprite* Place(Bitmap* bmp, int x, int y, int z)
{
    Sprite* s = new Sprite(bmp, SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    return s;
}

} // namespace

ModuleWorld::ModuleWorld() : previous_(KGlob.World), own_(new WorldClass)
{
    KGlob.World = own_;
    own_->Init(0);
    own_->DefaultFlags = 0;
    lastButtons = 0;
}

ModuleWorld::~ModuleWorld()
{
    // The own world is still the current one while it is killed; the previous one returns only
    // after the delete.
    own_->Kill();
    delete own_;
    KGlob.World = previous_;
}

uint16_t Rgb(int r, int g, int b)
{
    // Channels must lie in 0 to 255, or they spill into their neighbours. Rgb(96, 96, 96) packs
    // 12, 24 and 12 into 0x630C.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

Sprite* MakeBox(int x, int y, int z, int w, int h, uint16_t colour)
{
    Bitmap* bmp = new Bitmap(w, h, 0, &KGlob.Video, 16);
    if (bmp->AllegBmp) clear_to_color(bmp->AllegBmp, colour);
    return Place(bmp, x, y, z);
}

Sprite* MakeText(const char* text, int x, int y, int z, int w, int h, uint16_t background)
{
    Bitmap* bmp = new Bitmap(w, h, 0, &KGlob.Video, 16);
    DrawCaption(bmp, text, background);
    return Place(bmp, x, y, z);
}

void SetText(Sprite* s, const char* text, uint16_t background)
{
    if (!s || !s->Bmp) return;
    // The shown picture is compressed and its surface gone; a new caption is
    // a new picture. Its spans go first: they read the old pixels in place.
    Bitmap* bmp = new Bitmap(s->Bmp->Width, s->Bmp->Height, 0, &KGlob.Video, 16);
    DrawCaption(bmp, text, background);
    RemoveCompBitmapFromVBZ(s->CompEntry);
    s->CompEntry = 0;
    s->ChangeBmp(bmp, 0);
}

void DropSprite(Sprite*& s)
{
    delete s;
    s = nullptr;
}

void Frame()
{
    WorldClass* world = KGlob.World;
    if (!world) {
        rest(kFrameMs);
        return;
    }
    world->WaitOnFrame(kFrameMs, false);
    world->NextFrame(0);
    world->ShowAll();
    // Reported after ShowAll, so the name appears once its frame has been drawn, then cleared so
    // it is reported once.
    if (standing != nullptr) {
        ProgramReport("screen %s stands", standing);
        standing = nullptr;
    }
}

void Stands(const char* name)
{
    // Only the pointer is kept, so the text must live until that frame; a second call before it
    // replaces the first name.
    standing = name;
}

bool NewTouch(int& x, int& y)
{
    int b = 0;
    GetTouchCoord(&x, &y, &b);
    // Only the change from up to down counts: reads of 0, 1, 1, 0, 1 give a touch at the second
    // and the fifth.
    const bool pressed = (b & 1) != 0 && (lastButtons & 1) == 0;
    lastButtons = b;
    if (pressed) ProgramReport("touch %d,%d taken by module", x, y);
    return pressed;
}

void WaitRelease(int ms)
{
    const uint32_t end = SystemTimer() + static_cast<uint32_t>(ms);
    int x, y, b = 1;
    // The signed difference keeps the deadline right when the 32-bit timer wraps.
    while ((b & 1) && static_cast<int32_t>(end - SystemTimer()) > 0 && !StopRequest::Pending()) {
        GetTouchCoord(&x, &y, &b);
        Frame();
    }
    // After a timeout the bit is still set, so a finger that stays down is not taken as a new
    // touch.
    lastButtons = b;
}

} // namespace modscreen
