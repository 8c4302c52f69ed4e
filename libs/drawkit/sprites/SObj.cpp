/*
 * Runs the game objects that live in the world's lists: their frame events, attached followers,
 * live text and drawing. Construction links an object into the object list, and on request the
 * screen list; destruction takes it out of both. Each frame DoNextFrame fires the events due at
 * KGlob.FrameCount and places the followers, then DoDraw hands the picture to the compositor and
 * records the state drawn. Draw compares against that record to leave an unchanged object's
 * compositor entry in place.
 */
#include "SObj.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Bitmap.h"
#include "CData.h"
#include "Compositor.h"
#include "TextFit.h"
#include "World.h"
#include "WorldInternal.h"
#include "kglob.h"

using worldinternal::ChainObjects;
using worldinternal::SaturateInt;

Event::~Event()
{
    // The event owns its payload, so one Data object must not be shared between two events.
    delete Data;
}

void DeleteEvent(void* data)
{
    // Only marks the object for deletion, so the event walk that called this can finish on a live
    // object.
    Bullet* b = static_cast<Bullet*>(data);
    if (b && b->Obj) b->Obj->ObjFlags |= (b->AllLists & 1) ? OBJ_DELETE_ALLLISTS : OBJ_DELETE;
}

void HideEvent(void* data)
{
    HideDat* h = static_cast<HideDat*>(data);
    if (h && h->Obj) h->Obj->Visible = 0;
}

SObj::SObj(Bitmap* bmp, unsigned char flags) : Sprite(nullptr, 0)
{
    WorldClass* w = KGlob.World;
    if (w) {
        if (!w->ObjList) {
            ListObj* made = nullptr;
            ClearList(&made, 0);
            w->ObjList = static_cast<ListObjHeader*>(made);
        }
        LinkIntoList(w->ObjList, this, 1);
    }
    // Without a bitmap the size is 2 by 2, and with one it is a pixel larger each way than the
    // picture; SetBmp later uses the exact size.
    SetXSize(bmp ? bmp->Width + 1 : 2);
    SetYSize(bmp ? bmp->Height + 1 : 2);
    // This marker value makes Draw take the depth from Y until a real Z is set.
    Z = SOBJ_Z_FROM_Y;
    Bmp = SeqFirst = bmp;
    if (w) {
        w->ObjSerial += 256;
        Serial = static_cast<int>(w->ObjSerial);
    }
    ListObj* events = nullptr;
    // The destructor deletes this header itself, so it must stay out of the world's chain of
    // headers.
    ClearList(&events, LIST_NO_REGISTER);
    Events = static_cast<ListObjHeader*>(events);
    // SF_ONSCREEN is only a request to join the screen list and is not kept in Flags.
    Flags = static_cast<uint16_t>(flags & ~SF_ONSCREEN);
    if ((flags & SF_ONSCREEN) && w) {
        if (!w->ScreenList) {
            ListObj* made = nullptr;
            ClearList(&made, 0);
            w->ScreenList = static_cast<ListObjHeader*>(made);
        }
        LinkIntoList(w->ScreenList, this, 1);
    }
}

SObj::~SObj()
{
    // Tells a DoNextFrame still running on this object, further up the call stack, that it must
    // not touch its members again.
    if (walkAlive_) *walkAlive_ = false;
    RemoveCompBitmapFromVBZ(CompEntry);
    CompEntry = 0;
    if (WorldClass* w = KGlob.World) {
        if (w->ScreenList) RemoveFromList(w->ScreenList, this);
        if (w->ObjList) {
            // An object that follows this one must not keep a pointer to it.
            for (void* p : ChainObjects(w->ObjList)) {
                SObj* o = static_cast<SObj*>(p);
                // Closes the gap in the follower chain, so objects attached behind this one stay
                // attached.
                if (o && o->NextAttached == this) o->NextAttached = NextAttached;
            }
            RemoveFromList(w->ObjList, this);
        }
    }
    worldinternal::ReleaseTextBox(this);
    if (Events) {
        ListObj* ev = Events;
        // ClearList frees the nodes and event records but keeps the header, which is why that is
        // deleted separately.
        ClearList(&ev, LIST_DELETE_EVENT_RECORDS);
        delete Events;
        Events = nullptr;
    }
}

void SObj::SetXSize(int w)
{
    W = static_cast<float>(w);
    MaxSize = static_cast<int>(std::max(W, H));
    // A size of 100 by 60 gives 160 * 14 / 64 = 35. Both setters recompute it, as it depends on
    // both sides.
    Radius = SaturateInt((static_cast<double>(W) + H) * 14.0 / 64.0);
}

void SObj::SetYSize(int h)
{
    H = static_cast<float>(h);
    MaxSize = static_cast<int>(std::max(W, H));
    Radius = SaturateInt((static_cast<double>(W) + H) * 14.0 / 64.0);
}

void SObj::SetCord(int x, int y, int z)
{
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Z = static_cast<float>(z);
    // Placing an object also shows it: 2 is the state Draw puts on screen, 0 is hidden, and DoDraw
    // turns 1 into 0.
    Visible = 2;
}

void SObj::SetBmp(Bitmap* b)
{
    Bmp = b;
    if (b) {
        SetXSize(b->Width);
        SetYSize(b->Height);
    }
}

void SObj::SetBmpSeq(Bitmap* chain)
{
    SeqFirst = chain;
    // FrameNo 1 asks for index 0. The size below comes from the head of the chain, not from the
    // frame chosen.
    Bmp = WorldClass::GetFrame(chain, FrameNo - 1);
    if (chain) {
        SetXSize(chain->Width);
        SetYSize(chain->Height);
    }
}

void SObj::Attach(SObj* child, int dx, int dy)
{
    if (!child || child == this) return;
    // The child goes directly behind this object, ahead of earlier followers, and its previous
    // NextAttached is overwritten.
    child->NextAttached = NextAttached;
    NextAttached = child;
    child->AttachX = dx;
    child->AttachY = dy;
    child->AttachScaleX = child->AttachScaleY = 0x10000;
    // Parked far off screen until the next DoNextFrame of this object works out its position.
    child->X = child->Y = -9999.0f;
}

// Takes ownership of data. The event goes to the front of the list, and both start and end frames
// belong to its window.
Event* SObj::AddFrameEvent(int type, void (*callback)(void*), Group* data, uint32_t start, uint32_t end)
{
    Event* e = new Event();
    e->Type = type;
    e->Callback = callback;
    e->Data = data;
    e->StartFrame = start;
    e->EndFrame = end;
    LinkIntoList(Events, e, 1);
    return e;
}

// Gives the frame after the latest event ends: an end of 120 yields 121. An end of UINT32_MAX is
// kept so that adding 1 cannot wrap to 0, and without events the current frame is returned.
uint32_t SObj::LastFrame()
{
    uint32_t last = KGlob.FrameCount;
    bool any = false;
    for (void* p : ChainObjects(Events)) {
        const uint32_t end = static_cast<Event*>(p)->EndFrame;
        const uint32_t next = end == UINT32_MAX ? end : end + 1;
        if (!any || next > last) last = next;
        any = true;
    }
    return last;
}

int SObj::FramesLeft()
{
    return static_cast<int>(LastFrame() - KGlob.FrameCount);
}

void SObj::DeleteAfterLast(int frames, unsigned char allLists)
{
    Bullet* b = new Bullet();
    b->Obj = this;
    b->AllLists = allLists;
    // With the last event ending at frame 120 and frames = 5, deletion is set for 126. The new
    // event itself counts in LastFrame from now on, so a HideAfterLast called later would land
    // behind it.
    const uint32_t at = LastFrame() + static_cast<uint32_t>(frames);
    AddFrameEvent(SEV_DELETE, DeleteEvent, b, at, at);
}

void SObj::HideAfterLast(int frames)
{
    HideDat* h = new HideDat();
    h->Obj = this;
    const uint32_t at = LastFrame() + static_cast<uint32_t>(frames);
    AddFrameEvent(SEV_HIDE, HideEvent, h, at, at);
}

void SObj::StripEvents(int type)
{
    if (!Events) return;
    List walker(static_cast<ListObj*>(Events));
    while (walker.Current) {
        Event* e = static_cast<Event*>(walker.Current);
        if (e->Type == type) {
            // This already moves the walker to the next event, so only the other branch advances.
            walker.UnLinkAndAdvance();
            delete e;
        } else {
            walker.Advance(1);
        }
    }
}

int SObj::DoNextFrame()
{
    if (HideFrames) {
        --HideFrames;
        // The object stays hidden while the count runs and reappears on the frame it reaches 0.
        // Events are held back during that time too.
        Visible = HideFrames == 0 ? 2 : 0;
    }
    if (LiveText && Visible == 2 && KGlob.World) {
        bool changed = false;
        for (int i = 0; i < 4; ++i)
            if (WatchPtr[i] && *WatchPtr[i] != WatchVal[i]) changed = true;
        if (changed) {
            // AssignString4 gets a local copy, cut to 199 characters, rather than the object's own
            // LiveText, which it could be replacing.
            char text[200];
            std::snprintf(text, sizeof text, "%s", LiveText);
            int* p[4] = {WatchPtr[0], WatchPtr[1], WatchPtr[2], WatchPtr[3]};
            unsigned short boxW = 0, boxH = 0;
            // Without a recorded text box the current picture's size serves, clamped to what an
            // unsigned short can hold.
            if (!worldinternal::TextBoxSize(this, boxW, boxH)) {
                boxW = static_cast<unsigned short>(std::clamp(Bmp ? Bmp->Width : 0, 0, 65535));
                boxH = static_cast<unsigned short>(std::clamp(Bmp ? Bmp->Height : 0, 0, 65535));
            }
            KGlob.World->AssignString4(this, text, p[0], p[1], p[2], p[3], SaturateInt(static_cast<double>(X)),
                SaturateInt(static_cast<double>(Y)), SaturateInt(static_cast<double>(Z)), LiveFont, boxW, boxH,
                LiveJustify, LiveSpacing, LiveR, LiveG, LiveB, LiveOpaque, LiveFlag);
        }
    }
    if (HideFrames == 0 && Events) {
        // Callbacks may delete this object, add events or strip them: the walk
        // runs over a copy of the list, skips records no longer listed and
        // stops at once when the object is gone.
        const uint32_t now = KGlob.FrameCount;
        bool alive = true;
        // A callback may run DoNextFrame on this same object again, so the outer walk's flag is
        // saved here and restored afterwards.
        bool* outer = walkAlive_;
        walkAlive_ = &alive;
        for (void* p : ChainObjects(Events)) {
            // An earlier callback may have freed this record; the pointer is only compared here,
            // not followed.
            if (!IsInList(Events, p)) continue;
            Event* e = static_cast<Event*>(p);
            if (e->StartFrame <= now && now <= e->EndFrame) {
                if (e->Callback) e->Callback(e->Data);
                if (!alive) {
                    // The destructor clears only the innermost flag, so the news is passed
                    // outward. Returning at once avoids any access to the destroyed members.
                    if (outer) *outer = false;
                    return 1;
                }
            } else if (e->EndFrame < now) {
                RemoveFromList(Events, e);
                delete e;
            }
        }
        walkAlive_ = outer;
    }
    if (CountDown) --CountDown;
    const int v = HideFrames ? 0 : Visible;
    // Remembers the objects visited, so a follower chain that loops back ends instead of running
    // forever.
    std::unordered_set<SObj*> seen{this};
    for (SObj* c = NextAttached; c && seen.insert(c).second; c = c->NextAttached) {
        c->Visible = c->HideFrames ? 0 : v;
        // Offsets grow with this object's scale: AttachX = 10 at scale 0x18000 (1.5) gives 15. All
        // followers are placed relative to this object, not to one another.
        c->X = X + static_cast<float>(static_cast<int64_t>(c->AttachX) * ScaleX / 65536);
        c->Y = Y + static_cast<float>(static_cast<int64_t>(c->AttachY) * ScaleY / 65536);
        c->ScaleX = SaturateInt(c->AttachScaleX * static_cast<double>(ScaleX) / 65536.0);
        c->ScaleY = SaturateInt(c->AttachScaleY * static_cast<double>(ScaleY) / 65536.0);
    }
    return 1;
}

int SObj::DoDraw()
{
    if (Visible == 1) Visible = 0;
    Draw();
    // Recorded only after Draw, which needs the values of the previous frame for its comparison.
    PrevScaleX = ScaleX;
    PrevScaleY = ScaleY;
    PrevAlpha = Alpha;
    PrevX = X;
    PrevY = Y;
    PrevZ = Z;
    PrevBmp = Bmp;
    PrevVisible = Visible;
    PrevClip[0] = ClipLeft;
    PrevClip[1] = ClipTop;
    PrevClip[2] = ClipRight;
    PrevClip[3] = ClipBottom;
    return 1;
}

void SObj::Draw()
{
    Bitmap* b = Bmp;
    if (!b) return;
    bool dirty = (Flags & SF_DIRTY) != 0;
    Flags = static_cast<uint16_t>(Flags & ~SF_DIRTY);
    if (ClipOn) {
        SpriteClipSOBJ(ClipLeft, ClipRight, ClipTop, ClipBottom);
        if (PrevClip[0] != ClipLeft || PrevClip[1] != ClipTop || PrevClip[2] != ClipRight || PrevClip[3] != ClipBottom)
            dirty = true;
    }
    // Fade, flip and scale are stored in the bitmap, not the object, so they are set again for
    // whichever object draws it.
    b->Fade = Alpha;
    b->SetFlip(ObjFlags & OBJ_MIRROR ? 1 : 0);
    const bool centred = Flags & SF_CENTRE;
    const float w = centred ? W : 0, h = centred ? H : 0;
    const bool animating = b->Flags & BMF_ANIMOPEN;
    if (!b->CData && !animating) b->Compress(true);
    // An object can be left alone only while the compositor still holds its entry, or when it is
    // hidden. A lost entry forces a redraw even if nothing else changed.
    const bool unchanged = X == PrevX && Y == PrevY && Z == PrevZ && b == PrevBmp && Visible == PrevVisible
        && Alpha == PrevAlpha && ScaleX == PrevScaleX && ScaleY == PrevScaleY && !animating && KGlob.EngineMode < 10
        && (CompEntry != 0 || Visible == 0);
    if (!unchanged) dirty = true;
    if (Visible == 0 || (ClipOn && (ClipRight < ClipLeft || ClipBottom < ClipTop))) {
        RemoveCompBitmapFromVBZ(CompEntry);
        CompEntry = 0;
    } else if (dirty && Visible == 2) {
        RemoveCompBitmapFromVBZ(CompEntry);
        CompEntry = 0;
        // Scales are 16.16 fixed point: 0x18000 times a width of 100, shifted by 16, gives 150.
        const int sw = SaturateInt(static_cast<double>(ScaleX) * W) >> 16;
        const int sh = SaturateInt(static_cast<double>(ScaleY) * H) >> 16;
        if (ScaleX == 0x10000 && ScaleY == 0x10000)
            b->SetScaleOff();
        else
            b->SetScale(sw, sh);
        // The shift by 17 halves the scaled width as well: 40 wide at scale 1.5 moves the picture
        // left by 30. Without SF_CENTRE w is 0 and X is the left edge.
        const int x = SaturateInt(static_cast<double>(SaturateInt(static_cast<double>(ScaleX) * OffX) >> 16) + X
            - (SaturateInt(static_cast<double>(ScaleX) * w) >> 17));
        const int y = SaturateInt(static_cast<double>(SaturateInt(static_cast<double>(ScaleY) * OffY) >> 16) + Y
            - (SaturateInt(static_cast<double>(ScaleY) * h) >> 17));
        const int depth = SaturateInt(static_cast<double>(Z == SOBJ_Z_FROM_Y ? Y : Z) + 1000.0);
        if (KGlob.EngineMode < 10 && !animating && b->CData) {
            TellTextWindowDrawn(b, true);
            CompEntry = DrawCompBitmapToVBZ(reinterpret_cast<uintptr_t>(static_cast<Sprite*>(this)), b->CData, x, y,
                COMP_SCREEN_W, COMP_SCREEN_H, ScaleX, ScaleY, 0, b->Width, Alpha, depth, KGlob.EngineMode);
        } else {
            // This path leaves CompEntry at 0, so a visible object is drawn again on each frame.
            b->DisplayZ(x, y, depth, 0);
        }
    }
    // The clip is shared state, so it goes back to the full screen for whatever is drawn next.
    if (ClipOn) SpriteClip(0, COMP_SCREEN_W - 1, 0, COMP_SCREEN_H - 1);
}
