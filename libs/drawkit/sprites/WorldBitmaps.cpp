/*
 * Loads, copies and frees pictures with their frame chains, and makes the pictures that show an
 * object's text. Loaded and copied pictures are entered in BmpList by their first frame, while
 * text-box pictures are kept in a map of their own, keyed by the object that shows them. Freeing a
 * listed picture first detaches it from draw records, sprites, objects, text boxes and the draw
 * target, and then deletes its frames. The text functions all end in one routine that formats,
 * translates, draws and aligns the text and stores on the object what it was made from. The rest
 * moves 16-bit pixels between Allegro bitmaps and plain memory.
 */
#include <allegro.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Bitmap.h"
#include "CData.h"
#include "Compositor.h"
#include "Fonts.h"
#include "Formatting.h"
#include "Graphics.h"
#include "IntFormat.h"
#include "PaintedTexts.h"
#include "SObj.h"
#include "Sprite.h"
#include "SpriteFile.h"
#include "World.h"
#include "WorldInternal.h"
#include "kglob.h"
#include "langtran.h"

using worldinternal::ChainObjects;

namespace {

// Size of the format, of the formatted text and of the copy kept on the object, so each is cut at
// 199 characters plus the terminator.
constexpr size_t kTextBuffer = 200;

// The frames of a chain from its first frame; a chain linked into a loop by
// mistake is still walked once.
std::vector<Bitmap*> ChainFrames(Bitmap* any)
{
    std::vector<Bitmap*> out;
    std::unordered_set<Bitmap*> seen;
    // The step of -9999 rewinds to the first frame, so the caller may pass a frame from anywhere
    // in the chain. Each frame enters the result once, which matters because callers delete
    // everything in it.
    for (Bitmap* b = WorldClass::GetFrame(any, -9999); b && seen.insert(b).second; b = b->NextFrame) out.push_back(b);
    return out;
}

// Carries the set of doomed frames through the untyped context argument of ForEachSpriteDeep.
struct Release {
    const std::unordered_set<Bitmap*>* frames;
};

// A sprite showing a picture that is being freed lets go of it, so it is
// neither drawn from freed memory nor freed again by an owning sprite.
void LetGoOfPicture(Sprite* s, void* ctx)
{
    const auto& frames = *static_cast<Release*>(ctx)->frames;
    if (s->Bmp && frames.count(s->Bmp)) {
        RemoveCompBitmapFromVBZ(s->CompEntry);
        s->CompEntry = 0;
        s->Bmp = nullptr;
        s->Flags = static_cast<uint16_t>((s->Flags & ~SF_OWNBMP) | SF_DIRTY);
    }
}

// The sprite walk clears Bmp alone; an SObj has two more picture pointers that would be left
// pointing at freed frames.
void LetGoOfObjectPicture(SObj* o, const std::unordered_set<Bitmap*>& frames)
{
    if (o->SeqFirst && frames.count(o->SeqFirst)) o->SeqFirst = nullptr;
    if (o->PrevBmp && frames.count(o->PrevBmp)) o->PrevBmp = nullptr;
}

void DropRecordsOf(ListObjHeader* list, const std::unordered_set<Bitmap*>& frames)
{
    if (!list) return;
    List walker(static_cast<ListObj*>(list));
    while (walker.Current) {
        BitmapData* r = static_cast<BitmapData*>(walker.Current);
        if (r->Bmp && frames.count(r->Bmp)) {
            RemoveCompBitmapFromVBZ(r->Handle);
            // The walker steps off the node before the record is deleted, so the walk goes on from
            // a valid place. Unlinking frees no record, hence the separate delete.
            walker.UnLinkAndAdvance();
            delete r;
        } else {
            walker.Advance(1);
        }
    }
}

// Text-box pictures made for objects; only these are freed when a text box
// is replaced, never a picture the module set on the object itself. The box
// size is kept with it, so a score drawn again keeps its alignment in the
// box it was given rather than in the picture's (possibly trimmed) size.
struct TextBox {
    Bitmap* bmp;
    unsigned short w, h;
};
std::unordered_map<SObj*, TextBox>& TextBoxes()
{
    static std::unordered_map<SObj*, TextBox> boxes;
    return boxes;
}

// A format may only hold integer conversions, no more than there are values;
// anything else (%s, %n, '*', long modifiers) would read memory that was
// never passed, so such a format is shown as it stands.
bool SafeIntFormat(const char* f, int values)
{
    // A negative count is refused as well as one that is too high: "%d/%d" with a single value
    // uses 2 of 1 and is rejected.
    const int used = IntFormatConversions(f, "diouxXc", true);
    return used >= 0 && used <= values;
}

} // namespace

void worldinternal::DeleteChain(Bitmap* bmp)
{
    if (!bmp) return;
    std::vector<Bitmap*> frames = ChainFrames(bmp);
    // The frames were gathered beforehand, so no link is read from a frame that is already
    // deleted. Nothing is unlinked from BmpList or from sprites here; a picture that may be in use
    // has to go through WorldClass::DeleteBmp.
    for (size_t i = frames.size(); i-- > 0;) delete frames[i];
}

// Counts from the given frame to the end of the chain, itself included: in a chain of three, the
// first frame gives 3 and the second gives 2. Null gives 1, not 0.
int WorldClass::AnimationFrames(Bitmap* f)
{
    int n = 1;
    std::unordered_set<Bitmap*> seen;
    for (Bitmap* b = f; b && b->NextFrame && seen.insert(b).second; b = b->NextFrame) ++n;
    return n;
}

// Moves n frames forward, or backward for a negative n, and stops at the end of the chain instead
// of failing. In a chain of three, 5 from the first frame gives the last one; a large negative
// number such as -9999 is how callers ask for the first.
Bitmap* WorldClass::GetFrame(Bitmap* f, int n)
{
    if (!f) return nullptr;
    // The step limit also ends a chain that was linked into a loop.
    constexpr int kMaxSteps = 1 << 20;
    int steps = 0;
    if (n >= 0) {
        while (n-- > 0 && f->NextFrame && steps++ < kMaxSteps) f = f->NextFrame;
    } else {
        while (n++ < 0 && f->PrevFrame && steps++ < kMaxSteps) f = f->PrevFrame;
    }
    return f;
}

// Zero-based position of a frame, found by counting the links back to the start; null gives 0 too.
int WorldClass::FrameNumber(Bitmap* f)
{
    int n = 0;
    std::unordered_set<Bitmap*> seen;
    for (Bitmap* b = f; b && b->PrevFrame && seen.insert(b).second; b = b->PrevFrame) ++n;
    return n;
}

Bitmap* WorldClass::LoadBmp(char* name, unsigned char trans, float thin)
{
    Bitmap* bmp = new Bitmap(0, 0, trans, &KGlob.Video, 16);
    if (KGlob.DebugLevel && name) bmp->AssignName(name);
    if (!LoadSpritexx(name, trans, thin, bmp)) {
        // The loader may have linked further frames before it failed, so the whole chain is
        // deleted. It is not yet in BmpList and nothing shows it, so there is nothing to detach.
        worldinternal::DeleteChain(bmp);
        return nullptr;
    }
    worldinternal::ReadPaintedTexts(bmp, name);
    // ClearList makes a new chain header when it is handed a null pointer; the list comes into
    // being with the first picture.
    if (!BmpList) {
        ListObj* made = nullptr;
        ClearList(&made, 0);
        BmpList = static_cast<ListObjHeader*>(made);
    }
    LinkIntoList(BmpList, bmp, 1);
    return bmp;
}

// Frees the whole chain whichever of its frames is passed. With keepListed set, the entry in
// BmpList stays behind and is the caller's to deal with.
void WorldClass::DeleteBmp(Bitmap* bmp, unsigned char keepListed)
{
    if (!bmp) return;
    Bitmap* first = GetFrame(bmp, -9999);
    // Pictures are listed by their first frame, so a later frame would not be found here.
    if (!keepListed && BmpList) RemoveFromList(BmpList, first);
    std::vector<Bitmap*> frames = ChainFrames(first);
    std::unordered_set<Bitmap*> set(frames.begin(), frames.end());
    // Nothing may keep drawing from these frames once they are gone.
    DropRecordsOf(DrawList, set);
    DropRecordsOf(LastDrawList, set);
    Release release{&set};
    worldinternal::ForEachSpriteDeep(ScreenList, LetGoOfPicture, &release);
    worldinternal::ForEachSpriteDeep(ObjList, LetGoOfPicture, &release);
    for (void* p : ChainObjects(ObjList)) LetGoOfObjectPicture(static_cast<SObj*>(p), set);
    // The entry itself stays, with its box size still readable through TextBoxSize. The null
    // picture keeps ReleaseTextBox from deleting the frame a second time.
    for (auto& box : TextBoxes())
        if (set.count(box.second.bmp)) box.second.bmp = nullptr;
    // DrawTarget points into a frame's Allegro bitmap, so it and the clip rectangle go back to the
    // full screen before that memory is freed.
    if (DrawTarget)
        for (Bitmap* b : frames)
            if (b->AllegBmp == DrawTarget) SpriteDrawTarget(nullptr);
    for (size_t i = frames.size(); i-- > 0;) delete frames[i];
}

namespace {

// A copy of a picture with painted captions (a button's face brightened
// into its lit face) shows them too: while the text check is on, the copy
// carries the captions whose ink is named, their ink coloured by the same
// matrix as every pixel (as ColorizeCData weighs the 5-6-5 fields), so the
// check finds the letters on the lit face as on the normal one.
void CarryPaintedCaptions(const Bitmap* src, const Bitmap* copy, const int m[9])
{
    std::vector<PaintedText> texts;
    std::string name;
    if (!PaintedTextsOf(src, texts, name)) return;
    std::vector<PaintedText> captions;
    for (PaintedText t : texts) {
        if (t.ink < 0) continue;
        // The ink is 0xRRGGBB; it is cut down to 5, 6 and 5 bits because the matrix works on those
        // fields.
        const int64_t r = ((t.ink >> 16) & 0xFF) >> 3, g = ((t.ink >> 8) & 0xFF) >> 2, b = (t.ink & 0xFF) >> 3;
        // Green has one bit more than red and blue, so it is halved where it feeds them, and the
        // green result is divided by 128 instead of 256. White with 255 on the diagonal and zeros
        // elsewhere goes from 31, 63, 31 to 30, 62, 30, which is stored as 0xF0F8F0. Weights above
        // 256 can overshoot, hence the clamps.
        const int64_t r2 = std::clamp<int64_t>((r * m[0] + (g * m[3]) / 2 + b * m[6]) / 256, 0, 31);
        const int64_t g2 = std::clamp<int64_t>((r * m[1] + (g * m[4]) / 2 + b * m[7]) / 128, 0, 63);
        const int64_t b2 = std::clamp<int64_t>((r * m[2] + (g * m[5]) / 2 + b * m[8]) / 256, 0, 31);
        t.ink = int((r2 << 3) << 16 | (g2 << 2) << 8 | (b2 << 3));
        captions.push_back(t);
    }
    // A diagonal of 255 counts as an unchanged copy, although the weighing above takes a little
    // off each field; such a copy keeps the plain name.
    const bool same = m[0] == 255 && m[4] == 255 && m[8] == 255 && !m[1] && !m[2] && !m[3] && !m[5] && !m[6] && !m[7];
    NotePaintedTexts(copy, same ? name : name + " recoloured", std::move(captions));
}

} // namespace

// Copies up to maxFrames frames, starting at src itself and not at the first frame of its chain,
// and recolours their compressed data. The result is a new chain entered in BmpList, or null if no
// frame could be copied.
Bitmap* WorldClass::CopyCompBitmap(
    Bitmap* src, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8, int c9, int maxFrames)
{
    if (!src) return nullptr;
    // The matrix is unsigned 8.8 fixed point; a negative weight means none.
    const int m[9] = {std::max(c1, 0), std::max(c2, 0), std::max(c3, 0), std::max(c4, 0), std::max(c5, 0),
        std::max(c6, 0), std::max(c7, 0), std::max(c8, 0), std::max(c9, 0)};
    Bitmap* head = nullptr;
    Bitmap* last = nullptr;
    int copied = 0;
    std::unordered_set<Bitmap*> seen;
    for (Bitmap* f = src; f && copied < maxFrames && seen.insert(f).second; f = f->NextFrame) {
        // The copy is made from compressed data, so a source frame without any is compressed on
        // the spot, which changes the source. A frame that still has none is left out and does not
        // count towards maxFrames.
        if (!f->CData) f->Compress(true);
        if (!f->CData || f->CDataSize == 0) continue;
        Bitmap* c = new Bitmap(0, 0, (f->Flags & BMF_TRANS) ? 1 : 0, &KGlob.Video, 16);
        uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(f->CDataSize) + 4));
        // When memory runs out, the frames copied so far are kept and returned as a shorter chain;
        // the frame in hand is not linked yet and can simply be deleted.
        if (!data) {
            delete c;
            break;
        }
        std::memcpy(data, f->CData, f->CDataSize);
        // Four zero bytes follow the data; CDataSize does not include them.
        std::memset(data + f->CDataSize, 0, 4);
        ColorizeCData(data, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        c->Width = f->Width;
        c->Height = f->Height;
        c->CDataSize = f->CDataSize;
        c->CData = data;
        if (!head) {
            head = c;
        } else {
            last->NextFrame = c;
            c->PrevFrame = last;
        }
        last = c;
        ++copied;
    }
    if (!head) return nullptr;
    CarryPaintedCaptions(src, head, m);
    if (!BmpList) {
        ListObj* made = nullptr;
        ClearList(&made, 0);
        BmpList = static_cast<ListObjHeader*>(made);
    }
    LinkIntoList(BmpList, head, 1);
    return head;
}

// This and the next three overloads differ in how many watched values they pass; the missing ones
// go on as null, which is where AssignString4 stops counting.
void WorldClass::AssignString(SObj* obj, char* format, int x, int y, int z, BmpFont* font, unsigned short w,
    unsigned short h, int justify, signed char spacing, short c1, short c2, short c3, unsigned char e1,
    unsigned char e2)
{
    AssignString4(
        obj, format, nullptr, nullptr, nullptr, nullptr, x, y, z, font, w, h, justify, spacing, c1, c2, c3, e1, e2);
}

void WorldClass::AssignString1(SObj* obj, char* format, int* p1, int x, int y, int z, BmpFont* font, unsigned short w,
    unsigned short h, int justify, signed char spacing, short c1, short c2, short c3, unsigned char e1,
    unsigned char e2)
{
    AssignString4(
        obj, format, p1, nullptr, nullptr, nullptr, x, y, z, font, w, h, justify, spacing, c1, c2, c3, e1, e2);
}

void WorldClass::AssignString2(SObj* obj, char* format, int* p1, int* p2, int x, int y, int z, BmpFont* font,
    unsigned short w, unsigned short h, int justify, signed char spacing, short c1, short c2, short c3,
    unsigned char e1, unsigned char e2)
{
    AssignString4(obj, format, p1, p2, nullptr, nullptr, x, y, z, font, w, h, justify, spacing, c1, c2, c3, e1, e2);
}

void WorldClass::AssignString3(SObj* obj, char* format, int* p1, int* p2, int* p3, int x, int y, int z, BmpFont* font,
    unsigned short w, unsigned short h, int justify, signed char spacing, short c1, short c2, short c3,
    unsigned char e1, unsigned char e2)
{
    AssignString4(obj, format, p1, p2, p3, nullptr, x, y, z, font, w, h, justify, spacing, c1, c2, c3, e1, e2);
}

void WorldClass::AssignString4(SObj* obj, char* format, int* p1, int* p2, int* p3, int* p4, int x, int y, int z,
    BmpFont* font, unsigned short w, unsigned short h, int justify, signed char spacing, short c1, short c2, short c3,
    unsigned char e1, unsigned char e2)
{
    if (!obj) return;
    char fmt[kTextBuffer];
    // The copy has to come before ReleaseTextBox: the caller may pass the object's own LiveText,
    // which that call frees.
    std::snprintf(fmt, sizeof fmt, "%s", format ? format : "");

    worldinternal::ReleaseTextBox(obj);
    // An empty or null format therefore just removes the text box the object had.
    if (!fmt[0]) return;

    int* ptrs[4] = {p1, p2, p3, p4};
    // Values count up to the first null pointer, so with p1 and p3 set but p2 null just one value
    // is used.
    int given = 0;
    while (given < 4 && ptrs[given]) ++given;
    int vals[4] = {0, 0, 0, 0};
    for (int i = 0; i < given; ++i) vals[i] = *ptrs[i];

    char text[kTextBuffer];
    // The cast by way of unsigned int keeps a negative value from being sign-extended where long
    // has 64 bits: -1 arrives as 4294967295.
    if (std::strcmp(fmt, "SCORECOMMASTR") == 0)
        CommaStr(text, static_cast<unsigned long>(static_cast<unsigned int>(vals[0])));
    else if (SafeIntFormat(fmt, given))
        std::snprintf(text, sizeof text, fmt, vals[0], vals[1], vals[2], vals[3]);
    else
        std::snprintf(text, sizeof text, "%s", fmt);
    char translated[kTextBuffer + PHRASE_FIELD_WIDTH + 8];
    KGlob.Phrases.Trans(translated, text);
    // Trans writes into a larger buffer, and the result is then cut back to 199 characters.
    translated[kTextBuffer - 1] = 0;

    Bitmap* bmp = new Bitmap(0, 0, 1, &KGlob.Video, 16);
    if (font) font->SetJustify(0, 0);
    if (font) bmp->CreateColoredSmackTextBox(translated, font, spacing, w, h, c1, c2, c3, e1);

    const int tw = font ? font->StringLength(translated) : 0;
    const int fh = font ? font->Height() : 0;
    // Mode 0 centres and mode 1 aligns right: a 60-pixel text in a 100-pixel box moves by 20 or by
    // 40. A text wider than the box is not moved. Mode 1 and the vertical centring below add to
    // the object's offset, which ReleaseTextBox has zeroed if there was an earlier text.
    if (justify == 0) {
        if (tw < w) obj->OffX = static_cast<float>((w - tw) / 2);
    } else if (justify == 1) {
        if (tw < w) obj->OffX += static_cast<float>(w - tw);
    }
    if (justify != -2 && fh < h) obj->OffY += static_cast<float>((h - fh) / 2);

    obj->LiveText = static_cast<char*>(std::malloc(kTextBuffer));
    // The format is kept as it was before values and translation went in, so the text can be made
    // again from it. It is allocated with malloc to match the free in ReleaseTextBox.
    if (obj->LiveText) std::snprintf(obj->LiveText, kTextBuffer, "%s", fmt);
    bmp->Compress(true);
    obj->X = static_cast<float>(x);
    obj->Y = static_cast<float>(y);
    obj->Z = static_cast<float>(z);
    obj->SetBmp(bmp);
    // Entering the picture here marks it as made for the object, which is what allows
    // ReleaseTextBox to delete it.
    TextBoxes()[obj] = TextBox{bmp, w, h};
    for (int i = 0; i < 4; ++i) {
        // The pointers themselves are kept, next to the values the text was made from, until
        // ReleaseTextBox clears them.
        obj->WatchPtr[i] = ptrs[i];
        obj->WatchVal[i] = i < given ? vals[i] : 0;
    }
    obj->LiveFont = font;
    obj->LiveJustify = justify;
    obj->LiveSpacing = spacing;
    obj->LiveR = c1;
    obj->LiveG = c2;
    obj->LiveB = c3;
    obj->LiveOpaque = e1;
    obj->LiveFlag = e2;
}

void WorldClass::CopyBITMAPtoPointer(BITMAP* src, short* dst, int w, int h, unsigned char flip)
{
    if (!src || !dst || bitmap_color_depth(src) != 16) return;
    // Only the part common to both sides is copied, and a negative size counts as 0.
    const int cw = std::min(std::max(w, 0), src->w);
    const int ch = std::min(std::max(h, 0), src->h);
    acquire_bitmap(src);
    for (int y = 0; y < ch; ++y) {
        const int row = flip ? ch - 1 - y : y;
        const uint16_t* line = reinterpret_cast<const uint16_t*>(bmp_read_line(src, row));
        // Rows in the memory block lie w pixels apart even when fewer are copied: with w 100 and a
        // bitmap 64 wide, 64 pixels are written and the next row starts at 100.
        std::memcpy(dst + static_cast<size_t>(y) * w, line, static_cast<size_t>(cw) * 2);
    }
    bmp_unwrite_line(src);
    release_bitmap(src);
}

void WorldClass::CopyPointerToBITMAP(short* src, BITMAP* dst, int w, int h, unsigned char flip)
{
    if (!src || !dst || bitmap_color_depth(dst) != 16) return;
    const int cw = std::min(std::max(w, 0), dst->w);
    const int ch = std::min(std::max(h, 0), dst->h);
    acquire_bitmap(dst);
    for (int y = 0; y < ch; ++y) {
        // With flip set, the first row in memory becomes the lowest copied row of the bitmap; with
        // three rows the order is 2, 1, 0.
        const int row = flip ? ch - 1 - y : y;
        uint16_t* line = reinterpret_cast<uint16_t*>(bmp_write_line(dst, row));
        std::memcpy(line, src + static_cast<size_t>(y) * w, static_cast<size_t>(cw) * 2);
    }
    bmp_unwrite_line(dst);
    release_bitmap(dst);
}

void banked_putpixel(BITMAP* bmp, int x, int y, int colour)
{
    // A point outside the bitmap is ignored; the test is against the bitmap's size, not its clip
    // rectangle.
    if (!bmp || bitmap_color_depth(bmp) != 16 || x < 0 || y < 0 || x >= bmp->w || y >= bmp->h) return;
    uint16_t* line = reinterpret_cast<uint16_t*>(bmp_write_line(bmp, y));
    line[x] = static_cast<uint16_t>(colour);
    bmp_unwrite_line(bmp);
}

void WorldClass::ResetAllFontOptions()
{
    for (BmpFont* f : KGraphics::Fonts)
        if (f) f->ResetOptions();
}

void VideoClass::ClearCache()
{
    if (KGlob.World) KGlob.World->ResetAllFontOptions();
}

// Leaves w and h untouched when the object has no box.
bool worldinternal::TextBoxSize(SObj* obj, unsigned short& w, unsigned short& h)
{
    auto box = TextBoxes().find(obj);
    if (box == TextBoxes().end()) return false;
    w = box->second.w;
    h = box->second.h;
    return true;
}

void worldinternal::ReleaseTextBox(SObj* obj)
{
    auto box = TextBoxes().find(obj);
    Bitmap* old = box != TextBoxes().end() ? box->second.bmp : nullptr;
    if (box != TextBoxes().end()) TextBoxes().erase(box);
    // An object without a text of its own keeps its position and offsets.
    if (!obj->LiveText && !old) return;
    // The object may have been given another picture since; then that one stays and only the text
    // picture is deleted. Otherwise its compositor entry has to go before the pixels do.
    if (old && obj->Bmp == old) {
        RemoveCompBitmapFromVBZ(obj->CompEntry);
        obj->CompEntry = 0;
        obj->Bmp = nullptr;
    }
    delete old;
    obj->PrevX = obj->PrevY = obj->PrevZ = -9999.0f;
    obj->OffX = obj->OffY = 0;
    std::free(obj->LiveText);
    obj->LiveText = nullptr;
    for (int*& p : obj->WatchPtr) p = nullptr;
}
