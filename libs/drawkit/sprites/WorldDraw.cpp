/*
 * Turns the queued draw records of a frame into a picture. ShowAll lets the listed sprites draw
 * and then calls DisplayAllZ, which either paints the records directly in depth order (EngineMode
 * 10 and up) or hands them to the compositor. In compositor mode the records of the previous frame
 * are kept in LastDrawList, so a drawing that has not changed passes its compositor handle on
 * instead of being entered again. Compose then runs the compositor, which asks AllegAsmSetLineRout
 * where each line goes; the two share the line target and the staging flag. Backgrounds, screen
 * clearing and the choice of draw target are handled here too.
 */
#include <allegro.h>
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "DisplayCall.h"
#include "Graphics.h"
#include "SObj.h"
#include "Sprite.h"
#include "TextFit.h"
#include "VideoClass.h"
#include "World.h"
#include "WorldInternal.h"
#include "kglob.h"

using worldinternal::ChainObjects;
using worldinternal::SaturateInt;

namespace {

// The compositor writes whole 640-pixel lines. A target smaller than the
// screen gets them through a full-size stage that is copied out afterwards,
// so no line ever lands outside the target's memory.
BITMAP* g_lineTarget = nullptr;
// Set only while Compose is drawing to a small target; the stage buffer itself stays allocated for
// later frames.
bool g_staging = false;
std::vector<uint16_t> g_stage;
// Takes the lines that have no usable destination, so the compositor has somewhere to write them.
uint16_t g_scratchLine[COMP_SCREEN_W];

// Gives null for a number out of range, a buffer not in use or one that is not 16-bit; callers
// take that as having no buffer.
BITMAP* VBPixels(short vb)
{
    if (vb < 0 || vb >= VideoClass::MAX_VB || !KGlob.Video.VBInUse[vb]) return nullptr;
    BITMAP* b = KGlob.Video.VBBitmap[vb];
    if (!b || bitmap_color_depth(b) != 16) return nullptr;
    return b;
}

int PitchOf(BITMAP* b)
{
    // The distance between rows in pixels, taken from the row pointers: 1280 bytes apart is 640. A
    // bitmap with a single row has no second pointer to compare, so its width stands in.
    return b->h > 1 ? static_cast<int>((b->line[1] - b->line[0]) / 2) : b->w;
}

// Deletes the records but only collects the pictures marked for deletion with them. The set lets a
// picture queued several times, or in both lists, be deleted once by the caller.
void DeleteRecords(ListObjHeader* list, std::unordered_set<Bitmap*>& doomed)
{
    if (!list) return;
    for (void* p : ChainObjects(list)) {
        BitmapData* r = static_cast<BitmapData*>(p);
        if (r && (r->Flags & 1) && r->Bmp) doomed.insert(r->Bmp);
    }
    ListObj* h = list;
    ClearList(&h, LIST_DELETE_OBJECTS);
}

// One picture can be queued several times with different settings, so the settings travel in the
// record and are put on the picture just before it is drawn.
void ApplyRecordState(BitmapData* r)
{
    Bitmap* b = r->Bmp;
    b->SetTrans(r->Trans);
    b->SetFlip(r->Flip);
    b->Effect = r->Effect;
    b->Fade = r->Fade;
    if (r->Scaled)
        b->SetScale(r->ScaleW, r->ScaleH);
    else
        b->SetScaleOff();
}

bool SameDrawing(const BitmapData* a, const BitmapData* b)
{
    return a->Bmp == b->Bmp && a->X == b->X && a->Y == b->Y && a->Z == b->Z && a->Scaled == b->Scaled
        && a->ScaleW == b->ScaleW && a->ScaleH == b->ScaleH && a->Fade == b->Fade;
}

void ForgetHandle(Sprite* s, void*)
{
    s->CompEntry = 0;
}
void MarkDirty(Sprite* s, void*)
{
    s->Flags |= SF_DIRTY;
}

void Compose(BITMAP* target)
{
    // Without a target the lines go to the screen as well; the screen's
    // picture is the frame's call to the X server.
    const BITMAP* shown = target ? target : (KGlob.World && KGlob.World->DrawTarget ? KGlob.World->DrawTarget : screen);
    const DisplayCall call(shown != nullptr && is_screen_bitmap(const_cast<BITMAP*>(shown)));
    if (!call) return;
    if (!target) {
        g_lineTarget = nullptr;
        g_staging = false;
        DrawSpriteScreen();
        return;
    }
    g_lineTarget = target;
    // A 320 by 200 target is staged, for example. One of another colour depth is not, and
    // AllegAsmSetLineRout sends its lines to the scratch line.
    g_staging = bitmap_color_depth(target) == 16 && (target->w < COMP_SCREEN_W || target->h < COMP_SCREEN_H);
    uint8_t used[COMP_SCREEN_H];
    if (g_staging) {
        if (g_stage.empty()) g_stage.assign(static_cast<size_t>(COMP_SCREEN_W) * COMP_SCREEN_H, 0);
        // The marks are copied before the compositor runs, so the copying below goes by the lines
        // that were marked going in.
        std::memcpy(used, VLinesUsed, sizeof used);
    }
    acquire_bitmap(target);
    DrawSpriteScreen();
    if (g_staging) {
        const int w = std::min(target->w, static_cast<int>(COMP_SCREEN_W));
        const int h = std::min(target->h, static_cast<int>(COMP_SCREEN_H));
        for (int y = 0; y < h; ++y) {
            // An unmarked line may hold pixels of an earlier frame in the stage, so the target
            // keeps its own row.
            if (!used[y]) continue;
            uint16_t* row = reinterpret_cast<uint16_t*>(bmp_write_line(target, y));
            std::memcpy(row, &g_stage[static_cast<size_t>(y) * COMP_SCREEN_W], static_cast<size_t>(w) * 2);
        }
    }
    bmp_unwrite_line(target);
    release_bitmap(target);
    // Cleared so that a later line request cannot reach a target that may have been freed by then.
    g_lineTarget = nullptr;
    g_staging = false;
}

} // namespace

// Answers the compositor's request for a line: reads the number in AllegAsmLine and sets
// AllegAsmPointer. A target narrower than the full width gets the scratch line, because whole
// lines are written.
void WorldClass::AllegAsmSetLineRout()
{
    const int line = AllegAsmLine;
    if (g_staging) {
        AllegAsmPointer
            = line >= 0 && line < COMP_SCREEN_H ? &g_stage[static_cast<size_t>(line) * COMP_SCREEN_W] : g_scratchLine;
        return;
    }
    BITMAP* t = g_lineTarget;
    if (!t) t = KGlob.World && KGlob.World->DrawTarget ? KGlob.World->DrawTarget : VideoClass::ScreenBitmap();
    if (!t || line < 0 || line >= t->h || t->w < COMP_SCREEN_W || bitmap_color_depth(t) != 16) {
        AllegAsmPointer = g_scratchLine;
        return;
    }
    AllegAsmPointer = reinterpret_cast<uint16_t*>(bmp_write_line(t, line));
}

void WorldClass::ShowAll()
{
    ParentX = ParentY = ParentZ = 0;
    ParentAlpha = 0;
    KGlob.Video.CloseVB();
    const bool direct = KGlob.EngineMode >= 10;
    if (direct) {
        BITMAP* back = VBPixels(KGraphics::ScreenVB);
        KGlob.Video.OpenScrapVB();
        BITMAP* scrap = VideoClass::CurrentTarget();
        // In direct mode the sprites are painted over a copy of the background buffer, which
        // itself stays unpainted.
        if (back && scrap && scrap != back) blit(back, scrap, 0, 0, 0, 0, COMP_SCREEN_W, COMP_SCREEN_H);
    }
    worldinternal::ForEachStillListed(ScreenList, [](void* p) { static_cast<Sprite*>(p)->DoDraw(); });
    DisplayAllZ(0);
    worldinternal::CheckTextOverlaps(ScreenList, Now);
    if (direct) KGlob.Video.ShowVB(-1);
    if (KGlob.Video.GetVB() != -1) KGlob.Video.CloseVB();
}

void WorldClass::DisplayAllZ(unsigned char)
{
    AllegAsmSetLine = AllegAsmSetLineRout;
    if (!DrawList) {
        ListObj* made = nullptr;
        ClearList(&made, 0);
        DrawList = static_cast<ListObjHeader*>(made);
        return;
    }
    std::unordered_set<Bitmap*> doomed;
    if (KGlob.EngineMode >= 10) {
        std::vector<BitmapData*> recs;
        for (void* p : ChainObjects(DrawList)) recs.push_back(static_cast<BitmapData*>(p));
        // Lower Z is painted first and so ends up behind; the stable sort keeps the queue order
        // among equal depths.
        std::stable_sort(recs.begin(), recs.end(), [](BitmapData* a, BitmapData* b) { return a->Z < b->Z; });
        for (BitmapData* r : recs) {
            if (!r->Bmp) continue;
            ApplyRecordState(r);
            if (r->Bmp->Flags & BMF_ANIMOPEN)
                r->Bmp->SmackAnimationDisplay(r->X, r->Y, 0);
            else
                r->Bmp->Display(r->X, r->Y);
        }
        DeleteRecords(DrawList, doomed);
        DeleteRecords(LastDrawList, doomed);
        for (Bitmap* b : doomed) DeleteBmp(b, 0);
        return;
    }

    std::vector<BitmapData*> fresh, old;
    for (void* p : ChainObjects(DrawList)) fresh.push_back(static_cast<BitmapData*>(p));
    for (void* p : ChainObjects(LastDrawList)) old.push_back(static_cast<BitmapData*>(p));
    std::unordered_set<Bitmap*> stillShown;
    for (BitmapData* n : fresh) stillShown.insert(n->Bmp);
    for (BitmapData* o : old) {
        BitmapData* match = nullptr;
        for (BitmapData* n : fresh) {
            // Requiring State 0 lets a new record take over one old handle at most, so a picture
            // queued twice in the same place pairs up record by record.
            if (n->State == 0 && SameDrawing(o, n) && n->Bmp && n->Bmp->CData) {
                match = n;
                break;
            }
        }
        if (match) {
            match->Handle = o->Handle;
            // State 1 marks a drawing carried over from the last frame, which the loop below does
            // not enter again; 2 marks one drawn in this pass.
            match->State = 1;
            o->Handle = 0;
            continue;
        }
        RemoveCompBitmapFromVBZ(o->Handle);
        o->Handle = 0;
        // A picture queued again this frame is still in use.
        if (o->Flags && o->Bmp && !stillShown.count(o->Bmp)) doomed.insert(o->Bmp);
    }
    for (BitmapData* r : fresh) {
        Bitmap* b = r->Bmp;
        if (!b) continue;
        ApplyRecordState(r);
        if (r->State != 0) continue;
        if (b->Flags & BMF_ANIMOPEN) {
            // An animation draws its current frame straight onto the target.
            b->SmackAnimationDisplay(r->X, r->Y, 0);
            r->State = 2;
            continue;
        }
        if (!b->CData) b->Compress(true);
        if (!b->CData) continue;
        TellTextWindowDrawn(b, true);
        // Scales are 16.16 fixed point, where 65536 means full size: a picture 100 wide shown at
        // 150 gets 98304, or 1.5.
        int xs = 65536, ys = 65536;
        if (r->Scaled) {
            if (b->Width == 0 || b->Height == 0) continue;
            xs = SaturateInt(static_cast<int64_t>(r->ScaleW) * 65536 / b->Width);
            ys = SaturateInt(static_cast<int64_t>(r->ScaleH) * 65536 / b->Height);
        }
        const int depth = SaturateInt(static_cast<int64_t>(r->Z) + 1000);
        const SpanHandle h = DrawCompBitmapToVBZ(0, b->CData, r->X, r->Y, COMP_SCREEN_W, COMP_SCREEN_H, xs, ys,
            b->Effect == BME_DARKEN ? 2 : 0, b->Width, b->Fade, depth, KGlob.EngineMode);
        if (h) {
            r->Handle = h;
            r->State = 2;
        }
    }
    ListObj* l = LastDrawList;
    ClearList(&l, LIST_DELETE_OBJECTS);
    // This frame's records become the ones the next frame is compared with.
    std::swap(DrawList, LastDrawList);
    // The pictures go after the old records and their compositor entries are gone, and before
    // Compose draws.
    for (Bitmap* b : doomed) DeleteBmp(b, 0);
    Compose(DrawTarget ? DrawTarget : VideoClass::ScreenBitmap());
}

void WorldClass::ClearScreen()
{
    if (KGlob.EngineMode > 9) return;
    std::unordered_set<Bitmap*> doomed;
    DeleteRecords(DrawList, doomed);
    DeleteRecords(LastDrawList, doomed);
    DGAInitGraph();
    ClearSpriteScreen();
    for (void* p : ChainObjects(ObjList)) {
        SObj* o = static_cast<SObj*>(p);
        if (!o) continue;
        o->CompEntry = 0;
        if (!o->Events) continue;
        std::vector<void*> pending = ChainObjects(o->Events);
        if (pending.empty()) continue;
        bool deleting = false;
        for (void* e : pending)
            if (static_cast<Event*>(e)->Type == SEV_DELETE) deleting = true;
        ListObj* ev = o->Events;
        ClearList(&ev, LIST_DELETE_EVENT_RECORDS);
        o->Visible = 0;
        // The pending events are thrown away, but a deletion among them must not be lost, so it is
        // kept as a flag on the object.
        if (deleting) o->ObjFlags |= OBJ_DELETE;
    }
    // Handles into the old compositor state are meaningless now; dropping
    // them keeps a later removal from touching the new state.
    worldinternal::ForEachSpriteDeep(ScreenList, ForgetHandle, nullptr);
    // Comes last, because DeleteBmp removes the compositor entry of any sprite still showing the
    // picture; by now those handles are 0.
    for (Bitmap* b : doomed) DeleteBmp(b, 0);
}

void WorldClass::SetBack(short vb)
{
    BITMAP* b = VBPixels(vb);
    // The compositor gets a pointer to the buffer's pixels, or null for no background if the
    // buffer cannot be used.
    CompositorSetBackground(b ? reinterpret_cast<uint16_t*>(b->line[0]) : nullptr, b ? PitchOf(b) : COMP_SCREEN_W);
}

void WorldClass::SetBack(Bitmap* bmp, int keep)
{
    const short vb = KGraphics::ScreenVB;
    // An empty picture is refused because the tiling loops step by its size and would not advance.
    // One 256 wide is drawn at 0, 256 and 512.
    if (bmp && VBPixels(vb) && bmp->Width > 0 && bmp->Height > 0) {
        KGlob.Video.OpenVB(vb);
        for (int y = 0; y < COMP_SCREEN_H; y += bmp->Height)
            for (int x = 0; x < COMP_SCREEN_W; x += bmp->Width) bmp->Display(x, y);
        if (keep == 0) KGlob.Video.ShowVB(vb);
        KGlob.Video.CloseVB();
    }
    if (keep == 0) ClearScreen();
    SetBack(vb);
}

void WorldClass::SetBack(char* name, int keep)
{
    Bitmap* picture = LoadBmp(name, 0, 1.0f);
    // Passing 1 makes the inner call paint and set the background only; showing and clearing
    // follow below, once.
    if (picture) SetBack(picture, 1);
    if (keep == 0 && VBPixels(KGraphics::ScreenVB)) {
        KGlob.Video.ShowVB(KGraphics::ScreenVB);
        KGlob.Video.CloseVB();
    }
    // The picture has been painted into the buffer by now and is no longer needed; a failed load
    // passes null, which DeleteBmp ignores.
    DeleteBmp(picture, 0);
    if (keep == 0) ClearScreen();
    SetBack(KGraphics::ScreenVB);
}

void WorldClass::SpriteDrawTarget(Bitmap* b)
{
    // A picture held only in compressed form has no bitmap to draw on until it is unpacked.
    if (b && !b->AllegBmp && b->CData) b->DeCompress();
    if (b && b->AllegBmp && bitmap_color_depth(b->AllegBmp) == 16) {
        // The clip is cut to the smaller of target and screen: a 320 by 200 target gives 0 to 319
        // and 0 to 199.
        SpriteClip(
            0, std::min(b->AllegBmp->w - 1, COMP_SCREEN_W - 1), 0, std::min(b->AllegBmp->h - 1, COMP_SCREEN_H - 1));
        DrawTarget = b->AllegBmp;
    } else {
        SpriteClip(0, COMP_SCREEN_W - 1, 0, COMP_SCREEN_H - 1);
        DrawTarget = nullptr;
    }
    worldinternal::ForEachSpriteDeep(ScreenList, MarkDirty, nullptr);
}
