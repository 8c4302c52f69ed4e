// Sprite life cycle and the three per-frame passes the world runs on every
// screen sprite: events (DoNextFrame), hit test (DoCommand), drawing (DoDraw).
#include "Sprite.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Bitmap.h"
#include "Compositor.h"
#include "ProgramReport.h"
#include "Events.h"
#include "SpriteMath.h"
#include "SpriteText.h"
#include "TextFit.h"
#include "World.h"
#include "kglob.h"

using spritemath::SatInt;
using spritemath::SatInt64;

// While this is 0, DoCommand picks no sprite, and ScreenStands does not count frames as being at
// rest.
uint8_t Sprite::ClicksEnabled = 1;

// The result of the hit test: DoCommand leaves the best candidate so far here, with its depth,
// parents included, in ClickedSpriteZ.
Sprite* ClickedSprite = nullptr;
float ClickedSpriteZ = 0.0f;
// Both the reach of a touch and the best distance so far. It starts by admitting sprites up to 12
// away, and DoCommand replaces it with the distance of each sprite it chooses.
int GlobalNearestClick = 12;
Sprite* CORSprite = nullptr;
// 0 is down and 1 is up; a press is 0 now with 1 before.
int InternalButton = 1;
int InternalOldButton = 1;
// The extra slot holds the null that ends the list when it is full.
Sprite* ExactClickArray[EXACT_CLICK_MAX + 1] = {};

namespace {

// Members being drawn inside a sprite that moves (a page sliding in):
// they move with it.
int gMovingParents = 0;

// A text picture placed at rest partly outside the screen (a moving one,
// like a ticker or a sliding pop-up, crosses the edge on purpose).
void ReportTextOffScreen(Sprite* s, int64_t x, int64_t y)
{
    // The caller must have checked Bmp. Members of a moving parent are left out, since they cross
    // the edge along with it.
    if (!ProgramReportOn() || !s->Bmp->Name || gMovingParents > 0) return;
    const size_t mark = std::strlen(kTextPictureMark);
    if (std::strncmp(s->Bmp->Name, kTextPictureMark, mark) != 0) return;
    if (KGlob.World && s->LastEventTime() > KGlob.World->Now) return;
    // Scales are 16.16 fixed point, 0x10000 being full size: 0x18000 times a width of 100, shifted
    // right by 16, is 150.
    const int w = static_cast<int>((static_cast<int64_t>(s->ScaleX) * s->Bmp->Width) >> 16);
    const int h = static_cast<int>((static_cast<int64_t>(s->ScaleY) * s->Bmp->Height) >> 16);
    ReportTextPlacement(s->Bmp->Name + mark,
        static_cast<int>(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(x, INT32_MAX / 2))),
        static_cast<int>(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(y, INT32_MAX / 2))), w, h);
}

Sprite* AsSprite(void* p)
{
    // List entries are stored as Group pointers, so the way back from void* must go through Group.
    // A direct cast to Sprite would miss any pointer adjustment between the two types.
    return static_cast<Sprite*>(static_cast<Group*>(p));
}
EventO* AsEvent(void* p)
{
    return static_cast<EventO*>(static_cast<Group*>(p));
}

// Deletes every event or member of a container and the container itself.
void DisposeContainer(List*& list)
{
    // The pointer is passed by reference and nulled at the end, so a second call does nothing.
    if (!list) return;
    list->Clear(LIST_DELETE_ENGINE);
    delete list;
    list = nullptr;
}

// The world's parent accumulators, raised while a sprite walks its members.
struct ParentScope {
    // Adds the sprite's position and alpha to the world's sums, and the destructor takes them off
    // again on leaving the block. The sprite must live and keep these four values unchanged
    // meanwhile, or the sums stay wrong for whatever is visited next.
    ParentScope(WorldClass* w, const Sprite* s) : World(w), S(s)
    {
        if (!World) return;
        World->ParentX += S->X;
        World->ParentY += S->Y;
        World->ParentZ += S->Z;
        World->ParentAlpha += S->Alpha;
    }
    ~ParentScope()
    {
        if (!World) return;
        World->ParentX -= S->X;
        World->ParentY -= S->Y;
        World->ParentZ -= S->Z;
        World->ParentAlpha -= S->Alpha;
    }
    WorldClass* World;
    const Sprite* S;
};

bool HasItems(List* l)
{
    return l && !l->IsEmpty();
}

void RemoveEntry(Sprite* s)
{
    if (s->CompEntry) RemoveCompBitmapFromVBZ(s->CompEntry);
    s->CompEntry = 0;
}

} // namespace

ScreenRect::ScreenRect() : X(0), Y(0), W(0), H(0), OffX(0), OffY(0), ScaleX(0x10000), ScaleY(0x10000), Flags(0)
{
}

namespace {

struct ClickRect {
    int64_t left, top, right, bottom;
};

// Gives the touch rectangle in screen coordinates. It reads the parent sums, so for a member it is
// right only while the ParentScope of each parent is alive, as in DoCommand.
ClickRect RectOf(const ScreenRect& r)
{
    WorldClass* w = KGlob.World;
    float px = w ? w->ParentX : 0.0f, py = w ? w->ParentY : 0.0f;
    ClickRect c;
    c.left = SatInt(static_cast<double>(r.X) + px);
    c.top = SatInt(static_cast<double>(r.Y) + py);
    int32_t sw = SatInt(static_cast<double>(r.ScaleX) * r.W);
    int32_t sh = SatInt(static_cast<double>(r.ScaleY) * r.H);
    // The sizes still carry 16 fraction bits, so a shift by 17 gives half of them. A centred
    // rectangle with X = 200, W = 100 and full scale runs from 150 to 250.
    if (r.Flags & SF_CENTRE) {
        c.left -= sw >> 17;
        c.top -= sh >> 17;
    }
    c.right = c.left + (sw >> 16);
    c.bottom = c.top + (sh >> 16);
    return c;
}

} // namespace

int ScreenRect::InClickArea()
{
    if (W == 0 || H == 0) return 0;
    ClickRect c = RectOf(*this);
    int64_t tx = KGlob.Mouse.LastX, ty = KGlob.Mouse.LastY;
    // All four edges count as inside; a rectangle without width or height is never hit.
    return (c.left <= tx && tx <= c.right && c.top <= ty && ty <= c.bottom) ? 1 : 0;
}

int ScreenRect::DistFromClickArea()
{
    if (W == 0 || H == 0) return 999999;
    ClickRect c = RectOf(*this);
    int64_t tx = KGlob.Mouse.LastX, ty = KGlob.Mouse.LastY;
    int64_t d = 0;
    // Takes the largest overshoot past any edge, not the diagonal: 30 to the right and 10 below
    // gives 30, and a point inside gives 0.
    for (int64_t v : {c.left - tx, c.top - ty, tx - c.right, ty - c.bottom})
        if (v > d) d = v;
    return SatInt64(d);
}

Sprite::Sprite(Bitmap* bmp, unsigned short flags)
    : Z(0), CompEntry(0), Alpha(0), Bmp(bmp), Text(nullptr), Name(nullptr), ClickEvents(nullptr), FrameEvents(nullptr),
      DrawEvents(nullptr), TimedEvents(nullptr), TextBmp(nullptr)
{
    WorldClass* w = KGlob.World;
    if (KGlob.DebugLevel && bmp && bmp->Name) AssignName(bmp->Name);
    unsigned short f = flags | (w ? w->DefaultFlags : 0);
    // Without event lists the pointers stay null. HasItems accepts that, and AddEvent builds the
    // timed list when needed.
    if (w && w->EventLists) {
        ClickEvents = new List();
        FrameEvents = new List();
        DrawEvents = new List();
        TimedEvents = new List();
    }
    // The on-screen flag is only a request to join the screen list and is not stored. The dirty
    // flag makes the first DoDraw place the picture.
    Flags = static_cast<uint16_t>((f & ~SF_ONSCREEN) | SF_DIRTY);
    if (bmp) {
        W = static_cast<float>(bmp->Width) + 1.0f;
        H = static_cast<float>(bmp->Height) + 1.0f;
    }
    if ((f & SF_ONSCREEN) && w && w->ScreenList) LinkIntoList(w->ScreenList, static_cast<Group*>(this), 1);
}

Sprite::~Sprite()
{
    std::free(Name);
    Name = nullptr;
    // The compositor entry goes before the bitmap behind it is freed. AssignString then deletes
    // the caption and its picture, so DropOwnedBmp is left with nothing but a bitmap the sprite
    // owns.
    RemoveEntry(this);
    AssignString(nullptr);
    DropOwnedBmp();
    // Events still running (a disk animation) must see that the sprite no
    // longer shows their bitmap, so they free it themselves.
    Bmp = nullptr;

    WorldClass* w = KGlob.World;
    if (w) {
        if (w->ScreenList) RemoveFromList(w->ScreenList, static_cast<Group*>(this));
        if (w->ObjList) RemoveFromList(w->ObjList, static_cast<Group*>(this));
    }
    // The hit test keeps plain pointers in globals, which must not outlive the sprite.
    if (CORSprite == this) CORSprite = nullptr;
    if (ClickedSprite == this) ClickedSprite = nullptr;
    for (Sprite*& e : ExactClickArray)
        if (e == this) e = nullptr;

    // Whatever the world's event-list switch says now, the containers this
    // sprite holds are its own: free each exactly once.
    DisposeContainer(Members);
    DisposeContainer(ClickEvents);
    DisposeContainer(FrameEvents);
    DisposeContainer(DrawEvents);
    DisposeContainer(TimedEvents);
}

void Sprite::AssignName(const char* name)
{
    // The old name is freed first, so the argument must not be the sprite's own Name.
    std::free(Name);
    Name = name ? strdup(name) : nullptr;
}

void Sprite::DropOwnedBmp()
{
    // The caption picture is left alone here because AssignString deletes it.
    if (!(Flags & SF_OWNBMP) || !Bmp || Bmp == TextBmp) return;
    RemoveEntry(this);
    Flags |= SF_DIRTY;
    Bitmap* old = Bmp;
    Bmp = nullptr;
    if (KGlob.World)
        KGlob.World->DeleteBmp(old, 0);
    else
        delete old;
}

int Sprite::SpriteClick()
{
    return 0;
}

void Sprite::AddEvent(EventO* e)
{
    if (!e) return;
    // A sprite made while the world had event lists off has none; build the
    // list rather than lose (or crash on) the event.
    if (!TimedEvents) TimedEvents = new List();
    TimedEvents->Push(e);
}

int Sprite::DoChain(List* events, int)
{
    if (!HasItems(events)) return 0;
    int sum = 0;
    // The local list serves as a cursor over the same entries. Unlike in DoNextFrame, events here
    // have no time window and are not removed.
    List walk(events);
    while (walk.Current) {
        sum += AsEvent(walk.Current)->DoIt(this, 0);
        walk.Advance(1);
    }
    return sum;
}

uint32_t Sprite::LastEventTime()
{
    WorldClass* w = KGlob.World;
    uint32_t t = w ? w->Now : 0;
    if (!HasItems(TimedEvents)) return t;
    List walk(TimedEvents);
    while (walk.Current) {
        EventO* e = AsEvent(walk.Current);
        // The result exceeds Now if an event ends later, even one that has not started, and
        // callers use that to tell whether the sprite may still move. With Now = 1000 and a single
        // event ending at 1500 it is 1501.
        if (e->End > t) t = spritemath::TimeAdd(e->End, 1);
        walk.Advance(1);
    }
    return t;
}

int Sprite::DoNextFrame()
{
    WorldClass* w = KGlob.World;
    if (!w) return 0;
    int count = 0;
    if (HasItems(TimedEvents)) {
        List walk(TimedEvents);
        while (walk.Current) {
            EventO* e = AsEvent(walk.Current);
            // An event runs if its window touches the time from PrevTime up to, but not including,
            // Now. With PrevTime 1000 and Now 1040, one ending at 1010 still gets a last call to
            // reach its final state, and one starting at 1040 waits for the next pass.
            if (e->End >= w->PrevTime && e->Start < w->Now) {
                e->DoIt(this, 0);
                ++count;
                walk.Advance(1);
            } else if (e->End < w->Now) {
                // The cursor must move on before the event is deleted, as the entry is the event
                // itself.
                walk.UnLinkAndAdvance();
                delete e;
            } else {
                walk.Advance(1);
            }
        }
    }
    count += DoChain(FrameEvents, 0);
    // Members come after the sprite's own events, so the parent sums already hold its new
    // position.
    if (HasItems(Members)) {
        ParentScope scope(w, this);
        List walk(Members);
        while (walk.Current) {
            count += AsSprite(walk.Current)->DoNextFrame();
            walk.Advance(1);
        }
    }
    return count;
}

int Sprite::DoDraw()
{
    WorldClass* w = KGlob.World;
    // Alpha works as transparency and adds up along the parents: 200 and 100 are limited to 255,
    // and at 255 nothing is drawn.
    int a = (w ? w->ParentAlpha : 0) + Alpha;
    if (a < 0) a = 0;
    if (a > 255) a = 255;
    if (Flags & SF_DISABLED) {
        // This also takes the members off the screen and marks what was shown as dirty, so it is
        // placed again once the sprite is enabled.
        RemoveFromScreen(this);
        return 0;
    }
    ProcessAssignedString();
    int count = 0;
    if (!Bmp || (!Bmp->AllegBmp && !Bmp->CData) || a > 254) {
        RemoveEntry(this);
    } else {
        Bmp->Fade = static_cast<uint8_t>(a);
        Bmp->SetFlip((Flags & SF_FLIP) ? 1 : 0);
        // W and H are zeroed below for sprites that are not centred, which makes the half-size
        // shift vanish. The saved values are put back after drawing.
        const float keepW = W, keepH = H;
        // Only centred sprites are shifted by half their size.
        if (!(Flags & SF_CENTRE)) W = H = 0;
        if (!Bmp->CData) Bmp->Compress(true);
        // A sprite that is not dirty keeps its present entry. When it is dirty, the old entry goes
        // first, so it never has two.
        if ((Flags & SF_DIRTY) && Bmp->CData) {
            RemoveEntry(this);
            if (ScaleX == 0x10000 && ScaleY == 0x10000)
                Bmp->SetScaleOff();
            else
                Bmp->SetScale(
                    SatInt(static_cast<double>(ScaleX) * W) >> 16, SatInt(static_cast<double>(ScaleY) * H) >> 16);
            const double px = w ? w->ParentX : 0.0, py = w ? w->ParentY : 0.0, pz = w ? w->ParentZ : 0.0;
            int64_t x = static_cast<int64_t>(SatInt(static_cast<double>(ScaleX) * OffX) >> 16) + SatInt(X + px)
                - (SatInt(static_cast<double>(ScaleX) * W) >> 17);
            int64_t y = static_cast<int64_t>(SatInt(static_cast<double>(ScaleY) * OffY) >> 16) + SatInt(Y + py)
                - (SatInt(static_cast<double>(ScaleY) * H) >> 17);
            int depth = SatInt(static_cast<double>(Z) + pz + 1000.0);
            ReportTextOffScreen(this, x, y);
            TellTextWindowDrawn(Bmp, true);
            // The sprite's address serves as the entry's identifier; FillExactClickArray turns
            // such identifiers back into sprite pointers.
            CompEntry = DrawCompBitmapToVBZ(reinterpret_cast<uintptr_t>(this), Bmp->CData, SatInt64(x), SatInt64(y),
                COMP_SCREEN_W, COMP_SCREEN_H, ScaleX, ScaleY, 0, Bmp->Width, a, depth, KGlob.EngineMode);
            ++count;
        }
        W = static_cast<float>(SatInt(keepW));
        H = static_cast<float>(SatInt(keepH));
    }
    count += DoChain(DrawEvents, 0);
    if (HasItems(Members)) {
        ParentScope scope(w, this);
        // Kept in a variable so that the same amount is taken off after the walk, even if drawing
        // changes the events.
        const bool moving = ProgramReportOn() && w && LastEventTime() > w->Now;
        gMovingParents += moving;
        List walk(Members);
        while (walk.Current) {
            Sprite* m = AsSprite(walk.Current);
            // A member's place depends on its parent, so the dirty flag is handed down before it
            // is cleared below.
            if (Flags & SF_DIRTY) m->Flags |= SF_DIRTY;
            count += m->DoDraw();
            walk.Advance(1);
        }
        gMovingParents -= moving;
    }
    Flags &= ~SF_DIRTY;
    return count;
}

int Sprite::DoCommand(int command)
{
    if (Flags & SF_DISABLED) return 0;
    WorldClass* w = KGlob.World;
    // Read before the sprite's own scope opens, so it holds only the depth of its parents.
    const float pz = w ? w->ParentZ : 0.0f;
    const bool pressed = InternalButton == 0 && InternalOldButton == 1;
    const bool held = InternalButton == 0;
    if (ClickEvents && ClicksEnabled && (pressed || ((Flags & SF_REPEAT) && held))
        && (!ClickEvents->IsEmpty() || (Flags & SF_CLICKABLE))) {
        bool competes;
        if (Flags & SF_EXACTHIT)
            competes = IsInClickArray(this);
        else
            competes = DistFromClickArea() <= GlobalNearestClick;
        if (competes) {
            // As long as the best distance is not 0, any competitor replaces the present choice.
            // From 12, a sprite at 8 is chosen, then one at 3, while one at 5 no longer competes.
            // After a direct hit sets 0, another sprite under the touch must lie at a greater Z to
            // win.
            bool choose = !ClickedSprite || (InClickArea() && Z + pz > ClickedSpriteZ) || GlobalNearestClick != 0;
            if (choose) {
                ClickedSprite = this;
                GlobalNearestClick = DistFromClickArea();
                ClickedSpriteZ = Z + pz;
            }
        }
    }
    if (HasItems(Members)) {
        ParentScope scope(w, this);
        List walk(Members);
        while (walk.Current) {
            AsSprite(walk.Current)->DoCommand(command);
            walk.Advance(1);
        }
    }
    return 0;
}

void Sprite::SetSize(int w, int h)
{
    W = static_cast<float>(w);
    H = static_cast<float>(h);
}

// Takes over s and deletes the string held before, so s must not be that same string. If the
// caption picture is on show, its entry and Bmp are cleared before it is deleted.
void Sprite::AssignString(String* s)
{
    if (Text) {
        delete Text;
        Text = nullptr;
    }
    if (TextBmp) {
        if (Bmp == TextBmp) {
            RemoveEntry(this);
            Bmp = nullptr;
        }
        delete TextBmp;
        TextBmp = nullptr;
    }
    Text = s;
    Flags |= SF_DIRTY;
}

Sprite* Sprite::Copy()
{
    WorldClass* w = KGlob.World;
    const bool showsCaption = Bmp && Bmp == TextBmp;
    // A caption picture belongs to the source alone, so the copy starts without a bitmap and gets
    // its own copy of the text below. Members and events are not copied.
    Sprite* c = new Sprite(showsCaption ? nullptr : Bmp, 0);
    // The copy is on no list, whatever the world adds by default.
    if (w && w->ScreenList) RemoveFromList(w->ScreenList, static_cast<Group*>(c));
    c->X = X;
    c->Y = Y;
    c->Z = Z;
    c->W = W;
    c->H = H;
    c->OffX = OffX;
    c->OffY = OffY;
    c->ScaleX = ScaleX;
    c->ScaleY = ScaleY;
    c->Alpha = Alpha;
    c->Flags = static_cast<uint16_t>(Flags | SF_DIRTY);
    if (Name) {
        std::free(c->Name);
        // The size of the literal includes its final zero: 9 plus 4 for "Ship" makes 13 bytes.
        size_t n = std::strlen(Name) + sizeof "Copy of ";
        c->Name = static_cast<char*>(std::malloc(n));
        if (c->Name) std::snprintf(c->Name, n, "Copy of %s", Name);
    }
    if (Text) c->Text = Text->Copy();
    // An owned bitmap must never be shared: the copy gets its own, or owns
    // nothing. A caption's rendering stays with the source's caption.
    if ((Flags & SF_OWNBMP) && Bmp && !showsCaption) {
        // Without a world no copy can be made, and the ownership flag is then dropped along with
        // the bitmap.
        c->Bmp = w ? w->CopyCompBitmap(Bmp, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9999999) : nullptr;
        if (!c->Bmp) c->Flags &= ~SF_OWNBMP;
    } else {
        c->Flags &= ~SF_OWNBMP;
    }
    return c;
}

int FillExactClickArray(int x, int y)
{
    uintptr_t ids[EXACT_CLICK_MAX + 1] = {};
    int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
    if (n < 0) n = 0;
    if (n > EXACT_CLICK_MAX) n = EXACT_CLICK_MAX;
    for (int i = 0; i < n; ++i) ExactClickArray[i] = reinterpret_cast<Sprite*>(ids[i]);
    // Slots after this null may still hold sprites from an earlier call, so readers must stop
    // here.
    ExactClickArray[n] = nullptr;
    return n;
}

void RemoveFromScreen(Sprite* s)
{
    if (!s) return;
    if (s->CompEntry) {
        RemoveEntry(s);
        // Only a sprite that had an entry needs placing again. Members are visited either way,
        // because they have entries of their own.
        s->Flags |= SF_DIRTY;
    }
    if (!HasItems(s->Members)) return;
    List walk(s->Members);
    while (walk.Current) {
        RemoveFromScreen(AsSprite(walk.Current));
        walk.Advance(1);
    }
}

bool IsInClickArray(Sprite* s)
{
    if (!s) return false;
    for (int i = 0; i < EXACT_CLICK_MAX && ExactClickArray[i]; ++i)
        if (ExactClickArray[i] == s) return true;
    return false;
}
