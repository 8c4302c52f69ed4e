// Effects built only from the sprite interface: an outline behind a sprite,
// and bursting a sprite into copies that shrink and fade.
#include <cmath>
#include <cstdio>

#include "Bitmap.h"
#include "Sprite.h"
#include "SpriteMath.h"
#include "SpriteText.h"
#include "VideoClass.h"
#include "World.h"
#include "hostkit.h"
#include "kglob.h"

using spritemath::SatInt;

namespace {

constexpr int kMaxBurstCopies = 1000;

// The sprite's member list, created when missing.
List* MemberList(Sprite* s)
{
    if (!s->Members) s->Members = new List();
    return s->Members;
}

void Burst(Sprite* s, int count, int step, int duration, unsigned long delay, bool explode)
{
    WorldClass* w = KGlob.World;
    if (!w || count <= 0) return;
    // Every copy is a sprite of its own on the screen list; a count beyond
    // what a screen can show would only exhaust memory.
    if (count > kMaxBurstCopies) {
        std::printf("Sprite burst of %d copies refused (at most %d)\n", count, kMaxBurstCopies);
        return;
    }
    MemberList(s);
    s->ProcessAssignedString();
    String* text = s->Text; // the copies get no caption; it comes back below
    s->Text = nullptr;
    Bitmap* shared = s->Bmp ? w->CopyCompBitmap(s->Bmp, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9999999) : nullptr;
    const unsigned long dur = duration > 0 ? static_cast<unsigned long>(duration) : 0;
    for (int i = 0; i < count; ++i) {
        const unsigned long t = static_cast<unsigned long>(static_cast<int64_t>(i) * (step > 0 ? step : 0)) + delay;
        Sprite* c = s->Copy();
        // The copy shows the shared picture, not one of its own.
        c->DropOwnedBmp();
        if (!(c->Flags & SF_CENTRE)) {
            c->X += c->W / 2.0f;
            c->Y += c->H / 2.0f;
            c->Flags |= SF_CENTRE;
        }
        if (w->ScreenList) LinkIntoList(w->ScreenList, static_cast<Group*>(c), 1);
        if (!explode) c->Z -= static_cast<float>(i + 1);
        c->Disable(0, false);
        c->Enable(t);
        c->FadeOut(t, dur, -1, -1);
        c->Scale(1.0f, 0.2f, dur, t, 0);
        if (explode) {
            const int x = SatInt(c->X), y = SatInt(c->Y);
            const int z = SatInt(static_cast<double>(c->Z));
            c->Move(x, y, z + i + 2, x + Random(640) - 320, y + Random(480) - 240, z + i + 1, dur, t, 2);
        }
        c->SetBmp(shared, 0);
        // The last copy to go frees the shared picture.
        if (i == count - 1 && shared)
            c->Flags |= SF_OWNBMP;
        else
            c->Flags &= ~SF_OWNBMP;
        c->DeleteAfterLast(0);
    }
    s->DeleteAfterLast(static_cast<unsigned long>(static_cast<int64_t>(count - 1) * (step > 0 ? step : 0)) + delay);
    s->Text = text;
}

} // namespace

void Sprite::EffectExplode(int count, int step, int duration, unsigned long delay)
{
    Burst(this, count, step, duration, delay, true);
}

void Sprite::EffectImplode(int count, int step, int duration, unsigned long delay)
{
    Burst(this, count, step, duration, delay, false);
}

// The outline is the darkened silhouette; its colour arguments are kept for
// callers but do not tint it.
void Sprite::EffectOutline(int width, unsigned char, unsigned char, unsigned char, bool twice)
{
    WorldClass* wld = KGlob.World;
    if (!wld) return;
    List* members = MemberList(this);
    members->Clear(LIST_DELETE_ENGINE);
    ProcessAssignedString();
    if (!Bmp) return;
    if (!Bmp->CData) Bmp->Compress(true);
    const int w2 = 2 * (width > 0 ? width : 0);
    const int w = SatInt(static_cast<double>(w2) + W), h = SatInt(static_cast<double>(w2) + H);
    if (w <= 0 || h <= 0 || w > 640 || h > 480) return; // the scrap buffer is one screen
    VideoClass& video = KGlob.Video;
    const int scrap = video.ScrapVB;
    // Without a scrap buffer the drawing below would land on the screen.
    if (scrap < 0 || scrap >= VideoClass::MAX_VB || !video.VBInUse[scrap] || !video.VBBitmap[scrap]) return;
    const int previous = video.OpenScrapVB();
    video.SetRGB(0, 0, 0);
    video.Rect(0, 0, w, h);
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        Bmp->Display(0, 0);
        Bmp->Display(w2, 0);
        Bmp->Display(w2, w2);
        Bmp->Display(0, w2);
    }
    video.DarkenVB(-1, 4, 0, 0, w, h, true);
    Bitmap* area = new Bitmap(w, h, 1, &video, 16);
    area->CopyFromCurrent(0, 0);
    area->Compress(true);
    video.CloseVB();
    if (previous >= 0) video.OpenVB(previous);
    Bitmap* outline = wld->CopyCompBitmap(area, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9999999);
    delete area;
    if (!outline) return;

    Sprite* o = Copy();
    delete o->Text;
    o->Text = nullptr;
    o->DropOwnedBmp();
    o->SetBmp(outline, 0);
    o->Flags |= SF_OWNBMP;
    o->SetCord(static_cast<float>(-width), static_cast<float>(-width), -1.0f, 0);
    members->Push(o);
}

int BitmapNumber(float angle, int frames)
{
    const int m = frames + 1;
    if (m <= 0 || std::isnan(angle)) return 0;
    const float fm = static_cast<float>(m);
    float v = (angle / 6.2831853f + 0.5f) * fm + fm * 0.3125f;
    v = std::fmod(v, fm); // a loop of single steps never ends for huge angles
    if (v < 0.0f) v += fm;
    const int r = static_cast<int>(fm - v);
    return r >= m ? 0 : r;
}
