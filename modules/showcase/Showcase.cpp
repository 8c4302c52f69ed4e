// The showcase game module: one run through the core library's module
// interface that a game author programs against, each part checked on the
// screen it draws on. It shows a palette image with the screen routines, a
// cross-fade, a zoom, an asset library item as an image and as an animation,
// a frame-counted object with every kind of frame event, a sprite explosion,
// and a fade of the whole screen to black.
//
// Prints one "showcase: ..." line per part and returns the number of parts
// whose check failed (0 when all worked).
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "LCLibrary.h"
#include "RADBitmap.h"
#include "SObj.h"
#include "Sprite.h"
#include "Transitions.h"
#include "VideoClass.h"
#include "World.h"
#include "kglob.h"

namespace {

constexpr unsigned long kFrameMs = 1000 / 30;
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

int failures = 0;

void Report(const char* part, bool ok, const char* detail)
{
    std::printf("showcase: %s %s %s\n", part, ok ? "ok" : "FAILED", detail);
    std::fflush(stdout);
    if (!ok) ++failures;
}

int ScreenPixel(int x, int y)
{
    KGlob.Video.CloseVB();
    return KGlob.Video.GetPixel(x, y) & 0xFFFF;
}

// A picture of one colour with a surface of its own.
Bitmap* Solid(int w, int h, int r, int g, int b, unsigned char trans)
{
    Bitmap* bmp = new Bitmap(w, h, trans, &KGlob.Video, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp->SetPixel(static_cast<unsigned short>(x), static_cast<unsigned short>(y), r, g, b);
    return bmp;
}

void Frame(WorldClass* world)
{
    world->WaitOnFrame(kFrameMs, false);
    world->NextFrame(1);
    world->ShowAll();
}

void PaletteImage()
{
    ScreenClear(0);
    RADBitmap* img = allocframe(64, 48, 8);
    if (!img) {
        Report("palette", false, "no image");
        return;
    }
    img->Pal[1] = {63, 0, 0, 0};
    img->Pal[2] = {0, 63, 0, 0};
    BitmapClear(img, 1);
    BitmapFilledBox(img, 16, 12, 31, 23, 2);
    BitmapBox(img, 0, 0, 63, 47, 2);
    BitmapToScreen(img, 40, 40);
    ScreenFilledBox(200, 40, 49, 29, kBlue);
    ScreenBoxC(198, 38, 251, 71, 0xFF);
    ScreenLineC(40, 100, 250, 100, 63, 63, 0);
    RADBitmap* back = allocframe(64, 48, 16);
    if (back) BitmapFromScreen(back, 40, 40);
    const int inner = ScreenPixel(60, 60), outer = ScreenPixel(42, 45), box = ScreenPixel(220, 50);
    char detail[96];
    std::snprintf(detail, sizeof detail, "inner=%04x outer=%04x box=%04x", inner, outer, box);
    Report("palette", inner == kGreen && outer == kRed && box == kBlue, detail);
    if (back) freeframe(back);
    freeframe(img);
}

void CrossFade()
{
    ScreenFilledBox(300, 40, 80, 60, 0);
    Bitmap* red = Solid(80, 60, 255, 0, 0, 1);
    Bitmap* blue = Solid(80, 60, 0, 0, 255, 1);
    int stepOne = -1;
    {
        crossfade_class fade(red, blue, 4, 300, 40);
        // Each step over the last one, as a module fades a picture in.
        for (int i = 0; i <= 4; ++i) {
            fade.show(i, 0, 0);
            if (i == 1) stepOne = ScreenPixel(340, 70);
        }
    }
    const int end = ScreenPixel(340, 70);
    char detail[64];
    std::snprintf(detail, sizeof detail, "step1=%04x end=%04x", stepOne, end);
    // Step 1 over step 0 (blue): blue at 192/255 over blue, then red at 64/255.
    Report("crossfade", stepOne == ((7 << 11) | 23) && end == kRed, detail);
    delete red;
    delete blue;
}

void ZoomIn()
{
    VideoClass& video = KGlob.Video;
    video.OpenScrapVB();
    video.SetRGB(0, 0, 0);
    video.Rect(400, 200, 200, 120);
    video.CloseVB();
    Bitmap* pic = Solid(100, 50, 0, 255, 0, 0);
    int frames = 0;
    {
        Zoom_Class zoom(pic, 500, 260, 8, 255, -1, -1, -1, -1, -1, -1);
        while (zoom.Zoom(1, 0, 0)) {
            zoom.Display();
            video.CloseVB();
            ++frames;
        }
    }
    const int centre = ScreenPixel(500, 260), corner = ScreenPixel(455, 240);
    char detail[64];
    std::snprintf(detail, sizeof detail, "frames=%d centre=%04x corner=%04x", frames, centre, corner);
    Report("zoom", frames == 9 && centre == kGreen && corner == kGreen, detail);
    delete pic;
}

void AssetLibrary()
{
    LCLibraryClass lib;
    char name[] = "showcase";
    if (!lib.OpenLibrary(name, 2)) {
        Report("library", false, "no library folder");
        return;
    }
    const int items = lib.GetNumItemsInFile();
    char first[LC_ITEM_NAME_SIZE] = {};
    if (const char* n = lib.GetLibStringByIndex(0)) std::snprintf(first, sizeof first, "%s", n);
    RADBitmap* img = lib.ExplodeLibBitmap(0);
    KSmack* anim = lib.ExplodeLibAnim(1);
    unsigned long frames = 0, w = 0;
    if (img) {
        w = BitmapWidth(img);
        BitmapToScreen(img, 20, 380);
        freeframe(img);
    }
    if (anim) {
        frames = AnimationFrames(anim);
        AnimationToScreen(anim, 20, 430);
        for (unsigned long i = 0; i < frames; ++i) AnimationAdvance(anim, 1);
        AnimationClose(anim);
    }
    char detail[128];
    std::snprintf(detail, sizeof detail, "items=%d first=%s width=%lu frames=%lu", items, first, w, frames);
    Report("library", items >= 2 && first[0] && w > 0 && frames > 0, detail);
}

int curveValue = -1;

void FrameObject(WorldClass* world)
{
    // A three-frame chain: the animation steps through it twice.
    Bitmap* chain[3] = {Solid(12, 12, 255, 0, 0, 0), Solid(12, 12, 0, 255, 0, 0), Solid(12, 12, 0, 0, 255, 0)};
    for (int i = 0; i < 3; ++i) {
        chain[i]->NextFrame = i < 2 ? chain[i + 1] : nullptr;
        chain[i]->PrevFrame = i > 0 ? chain[i - 1] : nullptr;
    }
    SObj* obj = world->AllocSprite(chain[0], SF_ONSCREEN | SF_CENTRE);
    char sound[] = "showcase.wav";
    obj->LoopAllAnim(chain[0], 2, 0, 0);
    obj->PlaySound(sound, 64, 2);
    obj->MoveSprite(100, 300, 0, 200, 300, 0, 10, 0, 1);
    obj->CurveSprite(200, 300, 0, 250, 250, 0, 300, 300, 0, 250, 350, 0, 10, 10, 2);
    obj->CurveNum(&curveValue, 0, 50, 100, 50, 12, 0, 0);
    obj->HideAfterLast(0);
    obj->DeleteAfterLast(2, 0);
    const uint32_t start = KGlob.FrameCount;
    float movedX = 0;
    bool hidden = false;
    int framesRun = 0;
    while (IsInList(world->ObjList, obj) && framesRun < 120) {
        Frame(world);
        ++framesRun;
        if (KGlob.FrameCount - start == 10) movedX = obj->X;
        if (IsInList(world->ObjList, obj) && obj->Visible == 0) hidden = true;
    }
    const bool deleted = !IsInList(world->ObjList, obj);
    char detail[128];
    std::snprintf(detail, sizeof detail, "moved=%d curve=%d hidden=%d deleted=%d frames=%d", static_cast<int>(movedX),
        curveValue, hidden, deleted, framesRun);
    // Moves and curves take 20 frames, then the hide and, two later, the delete.
    Report("sobj", movedX == 200.0f && curveValue == 100 && hidden && deleted && framesRun == 24, detail);
    for (Bitmap* b : chain) delete b;
}

void Explosion(WorldClass* world)
{
    Sprite* s = new Sprite(Solid(40, 40, 255, 255, 0, 1), SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(300.0f, 200.0f, 10.0f, 0);
    s->EffectExplode(5, 100, 800, 0);
    int copies = 0;
    for (void* p = world->ScreenList->First(); p; p = static_cast<ListObj*>(p)->Next)
        if (static_cast<ListObj*>(p)->Next) ++copies;
    int framesRun = 0;
    while (IsInList(world->ScreenList, s) && framesRun < 200) {
        Frame(world);
        ++framesRun;
    }
    int left = 0;
    for (void* p = world->ScreenList->First(); p; p = static_cast<ListObj*>(p)->Next)
        if (static_cast<ListObj*>(p)->Next) ++left;
    char detail[96];
    std::snprintf(detail, sizeof detail, "sprites=%d frames=%d left=%d", copies, framesRun, left);
    // The source sprite goes 400 ms after its last event; its copies with it
    // or before.
    Report("explode", copies == 6 && framesRun < 200, detail);
}

void FadeOut()
{
    ScreenFilledBox(0, 0, 639, 479, 0xFFFF);
    ScreenFadeSpeed(8);
    ScreenFadeOutClear(0);
    const int px = ScreenPixel(320, 240);
    char detail[32];
    std::snprintf(detail, sizeof detail, "pixel=%04x", px);
    Report("fade", px == 0, detail);
}

} // namespace

extern "C" int __EntryPoint()
{
    failures = 0;
    WorldClass* previous = KGlob.World;
    WorldClass* world = new WorldClass;
    KGlob.World = world;
    world->Init(0);
    world->DefaultFlags = 0;

    PaletteImage();
    CrossFade();
    ZoomIn();
    AssetLibrary();
    FrameObject(world);
    Explosion(world);
    FadeOut();

    world->Kill();
    delete world;
    KGlob.World = previous;
    std::printf("showcase: done failures=%d\n", failures);
    std::fflush(stdout);
    return failures;
}
