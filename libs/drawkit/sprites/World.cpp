#include "World.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "DisplayLoss.h"
#include "Graphics.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "SObj.h"
#include "StopRequest.h"
#include "Sprite.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "WorldInternal.h"
#include "hostkit.h"
#include "kglob.h"

uint32_t RealTimeOffset = 0;
uint32_t SpeedMeUp = 0;
uint32_t LastFrameSpeed = 999999999u;
uint32_t FudgeTime = 0;

namespace {

constexpr uint32_t kFrameSpeedUnset = 999999999u;
constexpr uint32_t kSpanMemoryBytes = 2000100;

// The frame wait sleeps once until the frame is due; while a new touch may
// still hurry the frame, a pointer report ends the sleep early instead of
// the wait polling the button.
bool ListenForTouch = false;

void SleepOneStep(uint32_t ms)
{
    if (ListenForTouch)
        WaitForPointerReport(ms);
    else
        rest(ms);
}

int AllegroButtons()
{
    return ScreenIsTouched();
}
// The touch zones' sample also fills LastX, LastY and LastButtons, which the
// sprites' hit test reads.
void SamplePointer()
{
    FrameTouchSample frame;
    KGlob.Mouse.CheckLoc(0);
}

void WorldQueueZ(BitmapData* rec)
{
    WorldClass* w = KGlob.World;
    if (!w) {
        if (rec->Flags & 1) delete rec->Bmp;
        delete rec;
        return;
    }
    if (!w->DrawList) {
        ListObj* made = nullptr;
        ClearList(&made, 0);
        w->DrawList = static_cast<ListObjHeader*>(made);
    }
    // New records go to the front: the later one is drawn first at equal depth.
    LinkIntoList(w->DrawList, rec, 1);
}

ListObjHeader* NewRegisteredChain()
{
    ListObj* made = nullptr;
    ClearList(&made, 0);
    return static_cast<ListObjHeader*>(made);
}

bool IsClickable(Sprite* s)
{
    return (s->ClickEvents && !s->ClickEvents->IsEmpty()) || (s->Flags & SF_CLICKABLE);
}

} // namespace

// The list clearing, the Z records and the world share one owner rule:
// whatever they delete goes through the current world.
ListObjHeader** worldinternal::CurrentHeaderChain()
{
    return KGlob.World ? &KGlob.World->ListHeaders : nullptr;
}

void worldinternal::DeleteBmp(void* bmp)
{
    if (KGlob.World)
        KGlob.World->DeleteBmp(static_cast<Bitmap*>(bmp), 1);
    else
        worldinternal::DeleteChain(static_cast<Bitmap*>(bmp));
}

// Any engine object may sit in the cleared chain, not only SObj: it is
// deleted through its own virtual destructor.
void worldinternal::DeleteSprite(void* obj)
{
    delete static_cast<Group*>(obj);
}

void worldinternal::DeleteEventRecord(void* rec)
{
    delete static_cast<Event*>(rec);
}

// Without a world the record is finished at once (and, when asked, its
// bitmap deleted).
void Bitmap::DisplayZ(int x, int y, int z, unsigned char flags)
{
    BitmapData* rec = new BitmapData();
    rec->X = x;
    rec->Y = y;
    rec->Z = z;
    rec->Bmp = this;
    rec->Handle = 0;
    rec->ScaleW = ScaleW;
    rec->ScaleH = ScaleH;
    rec->Trans = IsTransparent() ? 1 : 0;
    rec->Flip = (Flags & BMF_MIRROR) ? 1 : 0;
    rec->Scaled = Scaled;
    rec->Effect = Effect;
    rec->Fade = Fade;
    rec->Flags = flags;
    rec->State = 0;
    WorldQueueZ(rec);
}

uint32_t (*WorldTimer)() = SystemTimer;
void (*WorldDelay)(uint32_t) = SleepOneStep;
int (*WorldPointerButtons)() = AllegroButtons;
void (*WorldTouchSample)() = SamplePointer;

void WorldSetTimer(uint32_t (*timer)())
{
    WorldTimer = timer ? timer : SystemTimer;
}
void WorldSetDelay(void (*delay)(uint32_t))
{
    WorldDelay = delay ? delay : SleepOneStep;
}
void WorldSetPointerButtons(int (*buttons)())
{
    WorldPointerButtons = buttons ? buttons : AllegroButtons;
}
void WorldSetTouchSample(void (*sample)())
{
    WorldTouchSample = sample ? sample : SamplePointer;
}

uint32_t WorldClock()
{
    return WorldTimer() - RealTimeOffset;
}

namespace {

// The span WorldWatchFrames times: real time, whatever clock the world runs on.
struct FrameWatch {
    bool armed = false;
    bool used = false;
    double begin = 0, last = 0, longest = 0, span = 0;
    int frames = 0;
};
FrameWatch g_frameWatch;

double MonotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void FrameWatchTick()
{
    FrameWatch& w = g_frameWatch;
    if (!w.armed) return;
    const double now = MonotonicMs();
    if (now - w.last > w.longest) w.longest = now - w.last;
    w.last = now;
    ++w.frames;
    if (now - w.begin < w.span) return;
    w.armed = false;
    ProgramReport("frames %d in %.0f ms, longest %.1f ms", w.frames, now - w.begin, w.longest);
}

} // namespace

void WorldWatchFrames()
{
    FrameWatch& w = g_frameWatch;
    if (w.used || !ProgramReportOn()) return;
    const char* span = std::getenv("KORBA_FRAME_WATCH");
    if (!span || std::atoi(span) <= 0) return;
    w.used = w.armed = true;
    w.span = std::atoi(span);
    w.begin = w.last = MonotonicMs();
}

std::vector<void*> worldinternal::ChainObjects(ListObj* header)
{
    std::vector<void*> out;
    if (!header) return out;
    ListObj* end = static_cast<ListObj*>(header->Data);
    for (ListObj* n = header->Next; n && n != end; n = n->Next) out.push_back(n->Data);
    return out;
}

void worldinternal::ForEachSpriteDeep(ListObj* header, void (*fn)(Sprite*, void*), void* ctx)
{
    // Members may be shared or cyclic by mistake; each sprite is visited once.
    std::unordered_set<Sprite*> seen;
    std::vector<Sprite*> todo;
    for (void* p : ChainObjects(header)) todo.push_back(static_cast<Sprite*>(p));
    while (!todo.empty()) {
        Sprite* s = todo.back();
        todo.pop_back();
        if (!s || !seen.insert(s).second) continue;
        fn(s, ctx);
        if (s->Members && s->Members->Cursor)
            for (void* p : ChainObjects(ListCursor::HeaderOf(s->Members->Cursor)))
                todo.push_back(static_cast<Sprite*>(p));
    }
}

void WorldClass::CDebugRout()
{
}

void WorldClass::FreeAllMem()
{
    std::free(DGMem);
    DGMem = nullptr;
}

void WorldClass::InitCommon(unsigned char mode)
{
    SpeedMeUp = 0;
    UseExactClick = 0;
    DrawTarget = nullptr;
    ClickSlack = 12;
    if (!textSystem) textSystem = new TextSystem(Coord(640, 480), Coord(16, 12));
    CDebugPointer = CDebugRout;
    Now = WorldClock();
    ListHeaders = nullptr;
    FPS = 30;
    DefaultFlags = 0;
    EventLists = 1;
    DrawList = NewRegisteredChain();
    LastDrawList = NewRegisteredChain();
    BmpList = NewRegisteredChain();
    ObjList = NewRegisteredChain();
    ScreenList = NewRegisteredChain();
    if (mode < 10) {
        DGSize = kSpanMemoryBytes;
        if (!DGMem) DGMem = static_cast<uint8_t*>(std::malloc(DGSize + 10));
        BITMAP* back = nullptr;
        if (KGraphics::ScreenVB >= 0 && KGraphics::ScreenVB < VideoClass::MAX_VB
            && KGlob.Video.VBInUse[KGraphics::ScreenVB])
            back = KGlob.Video.VBBitmap[KGraphics::ScreenVB];
        KGlob.EngineMode = 2;
        if (!DGMem || !back || bitmap_color_depth(back) != 16 || back->w < 640 || back->h < 480) {
            std::printf("FAILED TO INIT SPRITE ENGINE\n");
        } else {
            const int pitch = back->h > 1 ? static_cast<int>((back->line[1] - back->line[0]) / 2) : back->w;
            CompositorSetBackground(reinterpret_cast<uint16_t*>(back->line[0]), pitch);
            DGAInitGraph();
            ClearSpriteScreen();
            ListObj* d = DrawList;
            ListObj* l = LastDrawList;
            ClearList(&d, LIST_DELETE_OBJECTS);
            ClearList(&l, LIST_DELETE_OBJECTS);
        }
    } else {
        KGlob.EngineMode = 10;
    }
    KGlob.FrameCount = 0;
    KGlob.NextFrameDue = WorldClock();
}

void WorldClass::Init(unsigned char mode)
{
    InitCommon(mode);
    EventLists = 0;
}

void DOSLinuxWorld::Init(unsigned char mode)
{
    InitCommon(mode);
}

void WorldClass::DestroyHeader(ListObjHeader*& header)
{
    if (!header) return;
    // Out of the registered chain first, so no later clear walks a freed head.
    for (ListObjHeader** p = &ListHeaders; *p; p = &(*p)->NextHeader) {
        if (*p == header) {
            *p = header->NextHeader;
            break;
        }
    }
    ListObj* h = header;
    ClearList(&h, 0);
    delete header;
    header = nullptr;
}

void WorldClass::Kill()
{
    ClearScreen();
    // Sprites and objects go before the pictures: a sprite that owns a
    // picture also listed here frees it itself (taking it off the list), so
    // no picture is freed twice.
    ListObj* objs = ObjList;
    if (objs) ClearList(&objs, LIST_DELETE_SPRITES | LIST_FROM_BACK);
    if (objs) ClearList(&objs, LIST_DELETE_OBJECTS);
    ListObj* sprites = ScreenList;
    if (sprites) ClearList(&sprites, LIST_DELETE_SPRITES | LIST_FROM_BACK);
    if (sprites) ClearList(&sprites, LIST_DELETE_OBJECTS);
    ListObj* bmps = BmpList;
    if (bmps) ClearList(&bmps, LIST_DELETE_BITMAPS);
    ListObj* d = DrawList;
    ListObj* l = LastDrawList;
    if (d) ClearList(&d, LIST_DELETE_OBJECTS);
    if (l) ClearList(&l, LIST_DELETE_OBJECTS);
    DestroyHeader(ObjList);
    DestroyHeader(ScreenList);
    DestroyHeader(BmpList);
    DestroyHeader(DrawList);
    DestroyHeader(LastDrawList);
    ListHeaders = nullptr;
}

void DOSLinuxWorld::Kill()
{
    ClearScreen();
    ListObj* d = DrawList;
    ListObj* l = LastDrawList;
    if (d) ClearList(&d, LIST_DELETE_OBJECTS);
    if (l) ClearList(&l, LIST_DELETE_OBJECTS);
    DestroyHeader(DrawList);
    DestroyHeader(LastDrawList);
    // DeleteBmp lets go of each picture in the sprites still listed, so their
    // owners never draw or free a picture that is gone.
    ListObj* bmps = BmpList;
    if (bmps) ClearList(&bmps, LIST_DELETE_BITMAPS | LIST_FROM_BACK);
    DestroyHeader(BmpList);
    DestroyHeader(ObjList);
    DestroyHeader(ScreenList);
}

namespace {

// Says in the program report which button took a touch: a named sprite by
// its name, a button by its class ("OptionsButton"). A plain sprite is left
// to whoever hung the events on it (the operator toolkit names its
// controls).
void ReportTouchTaken(Sprite* s)
{
    if (!ProgramReportOn()) return;
    std::string who;
    if (s->Name != nullptr && *s->Name != '\0') {
        who = s->Name;
    } else {
        if (typeid(*s) == typeid(Sprite)) return;
        int status = 0;
        char* plain = abi::__cxa_demangle(typeid(*s).name(), nullptr, nullptr, &status);
        who = status == 0 && plain != nullptr ? plain : typeid(*s).name();
        std::free(plain);
    }
    ProgramReport("touch %d,%d taken by %s", KGlob.Mouse.LastX, KGlob.Mouse.LastY, who.c_str());
}

} // namespace

void WorldClass::NextFrame(unsigned char withObjects)
{
    // Between whole steps of whoever drives the frames: where a lost
    // display's end saves no half-made change.
    EndIfDisplayLost();
    ParentX = ParentY = ParentZ = 0;
    ParentAlpha = 0;
    ClickedSprite = nullptr;
    ClickedSpriteZ = 0;
    GlobalNearestClick = ClickSlack;

    PrevTime = Now;
    Now = KGlob.NextFrameDue;

    FrameWatchTick();
    InternalOldButton = KGlob.Mouse.LastButtons == 0 ? 1 : 0;
    WorldTouchSample();
    FillExactClickArray(KGlob.Mouse.LastX, KGlob.Mouse.LastY);
    InternalButton = KGlob.Mouse.LastButtons == 0 ? 1 : 0;
    // A press the frame read while its screen takes touches: whoever walks
    // the screens tells a press nothing took from one never read.
    if (Sprite::ClicksEnabled && InternalButton == 0 && InternalOldButton == 1)
        ProgramReport("touch %d,%d read", KGlob.Mouse.LastX, KGlob.Mouse.LastY);

    // Events may delete other sprites outright; only those still listed run.
    worldinternal::ForEachStillListed(ScreenList, [](void* p) { static_cast<Sprite*>(p)->DoNextFrame(); });
    ParentX = ParentY = ParentZ = 0;
    ParentAlpha = 0;
    // A sprite competes for the touch only while clicks are on and the touch
    // is down; otherwise the hit test would visit every sprite of the screen
    // (the parked pop-ups with all their buttons) to choose none.
    if (Sprite::ClicksEnabled && InternalButton == 0)
        worldinternal::ForEachStillListed(ScreenList, [](void* p) { static_cast<Sprite*>(p)->DoCommand(0); });

    if (Sprite::ClicksEnabled) {
        if (UseExactClick) {
            Sprite* best = nullptr;
            float bestZ = -1e8f;
            for (int i = 0; i < EXACT_CLICK_MAX && ExactClickArray[i]; ++i) {
                Sprite* s = ExactClickArray[i];
                if (IsClickable(s) && s->Z > bestZ) {
                    best = s;
                    bestZ = s->Z;
                }
            }
            ClickedSprite = best;
        }
        if (Sprite* s = ClickedSprite) {
            if (s->Flags & SF_CLICKONRELEASE) CORSprite = s;
            // Before the click: a button may run a whole module or screen
            // in its SpriteClick.
            ReportTouchTaken(s);
            s->SpriteClick();
            s->DoChain(s->ClickEvents, 0);
        }
    }
    if (InternalButton == 1 && InternalOldButton == 0 && CORSprite) {
        Sprite* s = CORSprite;
        s->SpriteClick();
        s->DoChain(s->ClickEvents, 2);
        CORSprite = nullptr;
    }

    // Collected first: a sprite listed twice is still deleted once.
    std::vector<Sprite*> doomed;
    std::unordered_set<Sprite*> seen;
    for (void* p : worldinternal::ChainObjects(ScreenList)) {
        Sprite* s = static_cast<Sprite*>(p);
        if (s && (s->Flags & SF_DELETE) && seen.insert(s).second) doomed.push_back(s);
    }
    for (Sprite* s : doomed) {
        RemoveFromList(ScreenList, s);
        delete s;
    }

    if (withObjects) {
        // Each deletion may take later objects with it (attachment chains);
        // the walk starts again from the front until no flagged object is left.
        for (;;) {
            SObj* flagged = nullptr;
            for (void* p : worldinternal::ChainObjects(ObjList)) {
                SObj* o = static_cast<SObj*>(p);
                if (o && (o->ObjFlags & (OBJ_DELETE | OBJ_DELETE_ALLLISTS))) {
                    flagged = o;
                    break;
                }
            }
            if (!flagged) break;
            const unsigned char all = (flagged->ObjFlags & OBJ_DELETE) ? 0 : 1;
            std::vector<SObj*> chain;
            std::unordered_set<SObj*> inChain;
            for (SObj* o = flagged; o && inChain.insert(o).second; o = o->NextAttached) chain.push_back(o);
            for (SObj* o : chain) DeleteSpriteAllLists(o, all);
        }
    }
    KGlob.FrameCount++;
    // Whoever drives the frames (the menus, a game, the operator screens),
    // what changed in the settings image reaches the disk now.
    NVSaveIfChanged();
}

void WorldClass::WaitOnFrame(unsigned long frameLength, bool touchSpeedUp)
{
    // Frames counted out while the program is asked to stop (a screen's
    // closing frames, a pause of some frames) take no time: the cabinet's
    // shutdown does not wait for their pace.
    if (StopRequest::Pending()) return;
    const uint32_t len = static_cast<uint32_t>(frameLength);
    uint32_t t = WorldTimer();
    uint32_t& due = KGlob.NextFrameDue;
    if (LastFrameSpeed == kFrameSpeedUnset) LastFrameSpeed = len;
    if (due == 0) due = (t - RealTimeOffset) + len;
    if (SpeedMeUp == 0 && FudgeTime > 2) {
        FudgeTime -= 3;
        RealTimeOffset += 3;
    }
    if (t < RealTimeOffset) {
        due = Now = PrevTime = t;
        RealTimeOffset = 0;
    } else if ((t - RealTimeOffset) + 3 < due - LastFrameSpeed) {
        RealTimeOffset = t - due;
    }
    if ((t - RealTimeOffset) > due + len) RealTimeOffset = t - due;
    // A touch hurries one frame only: a touch held through the wait must not
    // turn the wait into a busy loop.
    bool touchHurried = false;
    while (due > t - RealTimeOffset) {
        const int32_t diff = static_cast<int32_t>(due - (t - RealTimeOffset));
        const uint32_t d = diff < 0 ? 0u - static_cast<uint32_t>(diff) : static_cast<uint32_t>(diff);
        if (d >= 2u * len) break;
        // Forget earlier reports before the button is read: a report after
        // this point ends the sleep below, so a new touch is not missed.
        const bool mayHurry = touchSpeedUp && !touchHurried && InternalButton == 1;
        if (mayHurry) ForgetPointerReports();
        const bool touchHurry = mayHurry && WorldPointerButtons() != 0;
        if (SpeedMeUp != 0 || touchHurry) {
            if (SpeedMeUp != 0)
                SpeedMeUp--;
            else
                touchHurried = true;
            if (t > due) {
                FudgeTime += due + RealTimeOffset - t;
                RealTimeOffset = t - due;
            } else {
                std::printf("Can't fudge touch time speedup %i %i %i %i\n", static_cast<int>(t), static_cast<int>(due),
                    static_cast<int>(FudgeTime), static_cast<int>(RealTimeOffset));
                RealTimeOffset = 0;
            }
            t = WorldTimer();
        } else {
            ListenForTouch = mayHurry;
            WorldDelay(diff > 0 ? static_cast<uint32_t>(diff) : 1u);
            ListenForTouch = false;
            t = WorldTimer();
        }
    }
    due += len;
    LastFrameSpeed = len;
}

int WorldClass::PlayMovie(int frames, unsigned long fps, void (*draw)(unsigned char), unsigned char withObjects)
{
    for (int i = 0; i < frames; ++i) {
        const unsigned long f = fps ? fps : FPS;
        WaitOnFrame(f ? 1000 / f : 33, true);
        NextFrame(withObjects);
        if (draw)
            draw(0);
        else
            ShowAll();
    }
    return frames;
}

void WorldClass::DeleteList(List* list)
{
    if (!list) return;
    list->Clear(0);
    delete list;
}

void WorldClass::DeleteSpriteAllLists(SObj* obj, unsigned char flags)
{
    if (!obj) return;
    if (flags & 1)
        for (ListObjHeader* h = ListHeaders; h; h = h->NextHeader) RemoveFromList(h, static_cast<Group*>(obj));
    delete obj;
}

SObj* WorldClass::AllocSprite(Bitmap* bmp, unsigned char flags)
{
    return new SObj(bmp, flags);
}
