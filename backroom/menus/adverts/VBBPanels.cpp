// The advert editor's bottom panels: the clip-art and background list, the
// on-screen keyboard and the font panel, with their shared pieces (the
// KEYBOARD button, lit frames, the flash of a touched button).
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "MouseManager.h"
#include "SpriteText.h"
#include "TextDesc.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "VBBEditor.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

// The fallback w and h count only when the picture is null, so a button whose art did not load
// still has an area to touch and a width for its caption.
void SizeToPicture(Sprite* s, Bitmap* picture, int w = 0, int h = 0)
{
    s->W = static_cast<float>(picture ? picture->Width : w);
    s->H = static_cast<float>(picture ? picture->Height : h);
}

void ClickSound()
{
    PlayWave("cow3", 64);
}

// Puts back the picture a button normally shows once its flash is over;
// the normal picture is read when the flash ends, so a button that changed
// its picture meanwhile shows the new one.
class FlashEndEvent : public EventO {
public:
    // Takes the address of the owner's picture pointer, not the picture itself. The pointed-to
    // field must therefore stay in place until the event has run.
    FlashEndEvent(Bitmap* const* normal, uint32_t at) : EventO(at, at), Normal(normal) { }
    int DoIt(Sprite* s, int) override
    {
        if (s->Bmp != *Normal) s->SetBmp(*Normal, 0);
        return 1;
    }
    Bitmap* const* Normal;
};

// Shows the brightened copy now and queues its removal delay units of World->Now later. Two quick
// touches queue two events; the later one finds the normal picture already back and changes
// nothing.
void FlashSprite(Sprite* s, FlashPicture& flash, Bitmap* const* normal, int delay)
{
    Bitmap* bright = flash.For(*normal);
    // Without a bright copy nothing has been changed on the sprite, so no event is needed to put
    // anything back.
    if (!bright || !KGlob.World) return;
    s->SetBmp(bright, 0);
    s->AddEvent(new FlashEndEvent(normal, KGlob.World->Now + static_cast<uint32_t>(delay)));
}

// Gives null for no screen, no selection and selected clip art alike. The style buttons store
// their choice in the window first, so it still reaches the next text in those cases.
VBBScreenElement* SelectedText(VBBWindow* w)
{
    VBBScreen* s = w->CurrentScreen();
    return s && s->Selected && s->Selected->Type == VBB_TEXT ? s->Selected : nullptr;
}

// A chosen style shows on the selected text at once.
void ReRender(VBBScreenElement* e)
{
    // An empty string adds no letters but makes AddCharacter measure the text and build its String
    // again from the stored font, size, colour and alignment. The outline comes second because its
    // frame is cut to the new displayed size.
    e->AddCharacter("", 0);
    e->TurnOnOutline();
}

} // namespace

// The caption becomes a member of the parent, so x and y count from the parent's corner. The
// returned pointer lets the caller adjust position, box or point size afterwards.
Sprite* MakeCaption(Sprite* parent, const char* text, const char* font, int points, int x, int y, float z, int w, int h,
    int r, int g, int b, bool translate)
{
    Sprite* c = new Sprite(nullptr, 0);
    c->SetCord(static_cast<float>(x), static_cast<float>(y), z, 0);
    c->SetSize(w, h);
    c->AssignString(new String(font, points, text, STRING_CENTRE, 0, r, g, b, 0, translate ? 1 : 0, 0));
    AddMemberSprite(parent, c, false);
    return c;
}

// The point size a caption's text fits its sprite at (as drawn, with its
// markup); its own size without the text engine.
static int CaptionFitPoints(const Sprite* c)
{
    String* s = c->Text;
    // A string that already carries a Font, has no text or meets no text engine is not measured
    // and reports the point size it was given. A sprite without a string reports 0.
    if (!s || s->Font || !textSystem || !s->Text) return s ? s->PointSize : 0;
    TextDesc desc(s->FontName, s->PointSize);
    const char* converted = textSystem->ConvertToMarkup(s->Text);
    if (!converted) return s->PointSize;
    // The converted text is copied before further calls to the engine, so the fit does not depend
    // on how long the engine keeps its own buffer.
    const std::string text = converted;
    // Measuring sets the engine's description: the one in use is put back.
    const TextDesc current = textSystem->GetCurrentTextDescription();
    FitTextDesc(*textSystem, text.c_str(), true, desc, static_cast<int>(c->W), static_cast<int>(c->H));
    textSystem->SetTextDescription(current);
    return desc.PointSize();
}

// A cache of one picture, keyed by the source pointer. It copies only when the source differs from
// the last one, and the copy belongs to this object until a new source replaces it.
Bitmap* FlashPicture::For(Bitmap* source)
{
    if (!source || !KGlob.World) return nullptr;
    if (source != Source) {
        // One brightened copy per picture shown: a touch reuses it.
        if (Bright) KGlob.World->DeleteBmp(Bright, 0);
        // The source is remembered even if the copy comes back null. FlashSprite then skips the
        // flash, and the copy is not tried again for that picture.
        Source = source;
        Bright = KGlob.World->CopyCompBitmap(source, 306, 0, 0, 0, 306, 0, 0, 0, 306, 1);
    }
    return Bright;
}

VBBBottomCtrl::VBBBottomCtrl(const char* picture, VBBWindow* window)
    : WindowElement(LoadEditorPicture(picture, false)), Window(window)
{
    // The panels reach the screen's foot: their lowest rows (the keyboard's
    // SPACE row, the fourth colour row, the size captions) lie down to 183
    // pixels in, below a 148-pixel panel's frame.
    W = 640;
    // This gives 187 rows whatever the height of the loaded picture, so the controls that reach
    // down to row 183 still lie inside the panel.
    H = 480 - 293;
    Members = new List();
}

LittleKB::LittleKB(int x, int y, VBBWindow* window) : Sprite(LoadEditorPicture("lkbrd", false), 0), Window(window)
{
    // The size has to be known before the caption is made, because the caption's width is W less 4
    // pixels on each side.
    SizeToPicture(this, Bmp, 80, 20);
    SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    MakeCaption(this, "KEYBOARD", "menu", 30, 4, 4, 1.0f, static_cast<int>(W) - 8, 20, 0, 0, 0, true);
    Flags |= SF_CLICKABLE;
}

int LittleKB::SpriteClick()
{
    // No element type is passed here, unlike a touch on an element, which hands its own type to
    // ActivateKeyboard.
    Window->ActivateKeyboard(VBB_NO_ELEMENT);
    ClickSound();
    return 1;
}

// The lit frame is a member sprite laid over the button's own corner. It exists from the start and
// is merely shown or hidden, so lighting a button allocates nothing.
HiliteSprite::HiliteSprite(Bitmap* picture, int x, int y, int w, int h, VBBWindow* window)
    : Sprite(picture, 0), Window(window)
{
    SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    W = static_cast<float>(w);
    H = static_cast<float>(h);
    Flags |= SF_CLICKABLE;
    HighlightBmp = MakeFramePicture(w, h, VBB_HILITE_COLOUR);
    // Compressing comes after MakeFramePicture has drawn the rectangle, so it works on the
    // finished frame.
    HighlightBmp->Compress(true);
    Highlight = new Sprite(HighlightBmp, 0);
    Highlight->SetCord(0, 0, 1.0f, 0);
    SizeToPicture(Highlight, HighlightBmp);
    AddMemberSprite(this, Highlight, false);
    ShowSprite(Highlight, false);
}

HiliteSprite::~HiliteSprite()
{
    // The frame is taken off the screen and made to forget its bitmap before the bitmap is
    // deleted. In another order the sprite would be left pointing at freed memory.
    RemoveFromScreen(Highlight);
    Highlight->Bmp = nullptr;
    DeleteEditorPicture(HighlightBmp);
}

void HiliteSprite::Hilite(int on)
{
    ShowSprite(Highlight, on != 0);
}

bool HiliteSprite::IsLit() const
{
    // The lit state has no field of its own; it is read back from whether the frame is hidden.
    return !IsHidden(Highlight);
}

// The base class is built with a size of 0 by 0, for which MakeFramePicture makes a 1 by 1 frame.
// Once the loaded picture's size is known, that frame is replaced by one that fits.
SizeButton::SizeButton(const char* picture, int x, int y, int command, VBBWindow* window)
    : HiliteSprite(LoadEditorPicture(picture, true), x, y, 0, 0, window), Command(command)
{
    if (Bmp) {
        SizeToPicture(this, Bmp);
        // The frame sprite lets go of the small bitmap before it is deleted, and only then
        // receives the new one.
        RemoveFromScreen(Highlight);
        Highlight->Bmp = nullptr;
        DeleteEditorPicture(HighlightBmp);
        HighlightBmp = MakeFramePicture(Bmp->Width, Bmp->Height, VBB_HILITE_COLOUR);
        HighlightBmp->Compress(true);
        Highlight->SetBmp(HighlightBmp, 0);
        SizeToPicture(Highlight, HighlightBmp);
    } else {
        W = 40;
        H = 30;
    }
}

// The size is kept as the screen's NewSize for the next element and applied at once to selected
// clip art. A selected text keeps its size here; the font panel's size buttons change that.
int SizeButton::SpriteClick()
{
    ClickSound();
    Window->ClipPanel->HiliteSizeButtonByCmd(Command);
    VBBScreen* s = Window->CurrentScreen();
    s->NewSize = Command;
    if (s->Selected && s->Selected->Type == VBB_CLIPART) {
        s->Selected->SetScale(Command);
        // SetScale changed the displayed size, so the outline must be cut anew to fit it.
        s->Selected->TurnOnOutline();
    }
    return 1;
}

BottomCA::BottomCA(VBBWindow* window) : Sprite(nullptr, 0), Window(window)
{
    Flags |= SF_CLICKABLE;
}

// Fills one slot of the list with a picture, its name and its index. The slot is left hidden, and
// SetWinSelections shows it afterwards.
void BottomCA::SetWinGraphic(Bitmap* picture, const char* name, int kind, int index)
{
    Picture = picture;
    Kind = kind;
    EntryIndex = index;
    AssignName(name);
    SetBmp(picture, 0);
    if (picture && picture->Width > 0 && picture->Height > 0) {
        W = static_cast<float>(picture->Width);
        H = static_cast<float>(picture->Height);
        // Scales are fixed point with 0x10000 as full size. A 640 by 480 picture gets 7864320 /
        // 640 = 12288 across and 5636096 / 480 = 11741 down, which draws it at about 120 by 86.
        // The two axes are scaled separately, so the picture's proportions are not kept. The size
        // test above keeps zero out of the divisions.
        ScaleX = static_cast<int32_t>((120LL << 16) / picture->Width);
        ScaleY = static_cast<int32_t>((86LL << 16) / picture->Height);
    } else {
        W = 120;
        H = 86;
        ScaleX = ScaleY = 0x10000;
    }
    ShowSprite(this, false);
}

int BottomCA::SpriteClick()
{
    VBBScreen* s = Window->CurrentScreen();
    if (Kind == WIN_BACKGROUNDS) {
        // The index goes along with the picture because ToRecord later looks up the background's
        // name by it.
        s->SetBkg(Picture, EntryIndex);
    } else if (Kind == WIN_CLIPART) {
        ClickSound();
        // New clip art replaces the selected element. RemoveElement lowers the count, so the
        // exchange works on a full screen too, and it moves the cursor to the old element's place,
        // where the new one then lands.
        if (s->Selected) s->RemoveElement(s->Selected);
        if (s->ElementCount < kAdvertMaxElements) {
            const int depth = static_cast<int>(s->NextDepth);
            s->NextDepth += 1.0f;
            CursorClass* c = Window->Cursor();
            // The cursor stands in half-size preview pixels while elements are given file
            // positions, hence the doubling: a cursor at 100, 50 places the picture at 200, 100.
            s->Selected = s->AddElement(
                Picture, Name, 2 * static_cast<int>(c->X), 2 * static_cast<int>(c->Y), depth, VBB_CLIPART, s->NewSize);
        }
        // With the screen full and nothing selected, no element was added and Selected is still
        // null.
        if (s->Selected) s->Selected->TurnOnOutline();
    }
    if (s->DisplayTime == 0) Window->Timer->ProcessClick();
    return 1;
}

// Normal copies Bmp after the base class has loaded it. The flash event keeps the address of
// Normal, so it has to remain a member of the button.
CAPanelButton::CAPanelButton(const char* picture, int x, int y, VBBWindow* window)
    : Sprite(LoadEditorPicture(picture, true), 0), Normal(Bmp), Window(window)
{
    SizeToPicture(this, Bmp, 30, 30);
    SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    Flags |= SF_CLICKABLE;
}

// The flash and the delay are common to both arrows; what the touch does is left to the
// ProcessClick of the derived button.
int CAPanelButton::SpriteClick()
{
    FlashIt(50);
    return ProcessClick();
}

void CAPanelButton::FlashIt(int delay)
{
    FlashSprite(this, Flash, &Normal, delay);
}

int CAPanelLeftButton::ProcessClick()
{
    ClickSound();
    // Four is one full page of slots. Stepping past an end is allowed here because
    // SetWinSelections clamps the result: with 10 items, moving on from 4 gives 8, which becomes
    // 6.
    Window->ClipPanel->SetWinSelections(MOVE_BY, -4, nullptr);
    return 1;
}

int CAPanelRightButton::ProcessClick()
{
    ClickSound();
    Window->ClipPanel->SetWinSelections(MOVE_BY, 4, nullptr);
    return 1;
}

CAPanelSlider::CAPanelSlider(VBBWindow* window) : DragableSprite(LoadEditorPicture("slider", false)), Window(window)
{
    SizeToPicture(this, Bmp, 20, 20);
    // Depth 2 against the track's 1 sets the knob apart from the track beneath it.
    SetCord(0, 0, 2.0f, 0);
    if (!FrameEvents) FrameEvents = new List();
    FrameEvents->Push(new CAPanelSliderEvent());
    Flags |= SF_CLICKABLE;
}

// The cast relies on this event being pushed only by CAPanelSlider's constructor. The event does
// not move the knob itself: it passes the clamped x to SetWinSelections, which places the knob and
// scrolls the list together.
int CAPanelSliderEvent::DoIt(Sprite* s, int)
{
    CAPanelSlider* slider = static_cast<CAPanelSlider*>(s);
    float x, y;
    // False means that no drag is going on, so the list stays as it is.
    if (!slider->DragPoint(&x, &y)) return 1;
    if (x < 0) x = 0;
    if (x > VBB_SLIDER_RANGE) x = VBB_SLIDER_RANGE;
    slider->Window->ClipPanel->SetWinSelections(MOVE_SLIDER, static_cast<int>(x), nullptr);
    return 1;
}

SliderArea::SliderArea(const char* picture, int x, int y, VBBWindow* window)
    : Sprite(LoadEditorPicture(picture, false), 0), Window(window)
{
    SizeToPicture(this, Bmp, 261, 20);
    SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    Flags |= SF_CLICKABLE;
    // The knob is a member of the track, so its x is the slider value itself, counted from the
    // track's left edge.
    Slider = new CAPanelSlider(window);
    AddMemberSprite(this, Slider, false);
}

int SliderArea::SpriteClick()
{
    // X is relative to the panel and the panel's X to the window, so the three are added before
    // the mouse position, which is in screen pixels, can be turned into a place on the track.
    const float areaX = X + Window->ClipPanel->X + Window->X;
    Window->ClipPanel->SetWinSelections(MOVE_SLIDER, static_cast<int>(KGlob.Mouse.LastX - areaX), nullptr);
    return 1;
}

ClipArtCtrl::ClipArtCtrl(const char* picture, VBBWindow* window) : VBBBottomCtrl(picture, window)
{
    AddMemberSprite(this, new LittleKB(538, 125, window), false);
    for (int k = 0; k < 4; ++k) {
        Slots[k] = new BottomCA(window);
        // The slots start at 26, 182, 338 and 494. Each shows a picture 120 wide, which leaves 36
        // pixels between them and ends the row at 614 of the panel's 640.
        Slots[k]->SetCord(static_cast<float>(26 + 156 * k), 24, 1.0f, 0);
        AddMemberSprite(this, Slots[k], false);
        ShowSprite(Slots[k], false);
    }
    static const char* const kPictures[] = {"lbutt", "mbutt", "sbutt"};
    static const char* const kCaptions[] = {"LARGE", "MEDIUM", "SMALL"};
    // The buttons stand 52 pixels apart, not 44: at the legible size
    // "MEDIUM" is 50 pixels wide, and each caption must read as its own
    // button's, with clear room between the words. Each caption is centred
    // under its button, in a box that keeps 4 pixels clear of the panel's
    // frame and stops short of the left arrow; the 14 rows left under the
    // buttons hold one line of capitals.
    static const int kButtonX[] = {8, 60, 112};
    static const int kCaptionW[] = {40, 52, 44};
    for (int i = 0; i < 3; ++i) {
        // The array runs from large to small, so index and command add up to VBB_LARGE.
        // HiliteSizeButtonByCmd depends on this order.
        Sizes[i] = new SizeButton(kPictures[i], kButtonX[i], 134, VBB_LARGE - i, window);
        AddMemberSprite(this, Sizes[i], false);
        // W is set by the button's constructor, from its picture or the fallback of 40, so the
        // button must exist before its caption can be centred.
        const int centre = kButtonX[i] + static_cast<int>(Sizes[i]->W) / 2;
        SizeCaptions[i] = MakeCaption(
            this, kCaptions[i], "menu", 30, centre - kCaptionW[i] / 2, 165, 2.0f, kCaptionW[i], 18, 0, 0, 0, true);
    }
    // The three read as one row: all at the size the longest fits, so the
    // shorter two leave clear room between the words.
    int points = 30;
    for (Sprite* c : SizeCaptions) points = std::min(points, CaptionFitPoints(c));
    for (Sprite* c : SizeCaptions)
        if (c->Text) c->Text->PointSize = points;
    Left = new CAPanelLeftButton("larrow", 157, 139, window);
    AddMemberSprite(this, Left, false);
    Right = new CAPanelRightButton("rarrow", 455, 139, window);
    AddMemberSprite(this, Right, false);
    Slider = new SliderArea("slidebkg", 193, 140, window);
    AddMemberSprite(this, Slider, false);
    First = 0;
    ItemCount = 0;
    ShowSprite(this, false);
}

// All scrolling ends here. Each mode works out a first item and a knob position; shared limits
// then correct both, and the knob and the four slots are set from the result. The mode that is
// none of the three MOVE values searches by name.
void ClipArtCtrl::SetWinSelections(int how, int value, const char* name)
{
    const int n = ItemCount;
    // The first slot's Kind decides which of the window's lists is read, so it must be right
    // before this is called.
    const int kind = Slots[0]->Kind;
    WindowSelectionClass** list = kind == WIN_BACKGROUNDS ? Window->Backgrounds : Window->ClipArt;
    int first = First;
    int pos = SliderPos;
    if (how == MOVE_SLIDER) {
        // With 12 items there are 9 possible starts, 0 to 8. A knob halfway along gives 4; at the
        // far right it gives 9, which the upper limit below brings back to 8.
        first = (n - 3) * value / VBB_SLIDER_RANGE;
        pos = value;
    } else {
        if (how == MOVE_TO) {
            first = value;
        } else if (how == MOVE_BY) {
            first += value;
        } else {
            // A null name, or one that is not in the list, leaves the list at its beginning.
            first = 0;
            for (int i = 0; name && i < n; ++i)
                if (list[i] && list[i]->Name && std::strcmp(list[i]->Name, name) == 0) {
                    first = i;
                    break;
                }
        }
        // A list of three or fewer does not scroll (and has no span to
        // divide by).
        if (n > 3) pos = first == n - 4 ? VBB_SLIDER_RANGE : first * VBB_SLIDER_RANGE / (n - 3);
    }
    if (first < 0) {
        first = 0;
        pos = 0;
    }
    if (first > n - 4) {
        first = n - 4;
        pos = VBB_SLIDER_RANGE;
    }
    // This check has to come last. With 2 items the limit above turns 0 into -2, and only this
    // puts it back to 0.
    if (n <= 3) {
        first = 0;
        pos = 0;
    }
    First = first;
    SliderPos = pos;
    Slider->Slider->SetCord(static_cast<float>(pos), 0, 2.0f, 0);
    for (int k = 0; k < 4; ++k) {
        // Each slot is hidden before it is filled, so one beyond the list's end or with a null
        // entry does not go on showing its former picture.
        ShowSprite(Slots[k], false);
        const int i = first + k;
        if (i >= n || !list[i]) continue;
        Slots[k]->SetWinGraphic(list[i]->GetBmp(), list[i]->Name, kind, i);
        // Needed after SetWinGraphic, which leaves the slot hidden.
        ShowSprite(Slots[k], true);
        Slots[k]->SetCord(static_cast<float>(26 + 156 * k), 24, 1.0f, 0);
    }
}

void ClipArtCtrl::NoHilites()
{
    for (SizeButton* b : Sizes) b->Hilite(0);
}

void ClipArtCtrl::DisableSizeButtons()
{
    for (int i = 0; i < 3; ++i) {
        ShowSprite(Sizes[i], false);
        // The captions are members of the panel, not of the buttons, so they have to be hidden on
        // their own.
        ShowSprite(SizeCaptions[i], false);
    }
}

void ClipArtCtrl::EnableSizeButtons()
{
    for (int i = 0; i < 3; ++i) {
        ShowSprite(Sizes[i], true);
        ShowSprite(SizeCaptions[i], true);
    }
}

// Takes the FullScale of a selected element. A scale that is none of the three leaves every button
// dark.
void ClipArtCtrl::HiliteSizeButtonByScale(int size)
{
    NoHilites();
    if (size == SIZE_QUARTER) Sizes[2]->Hilite(1);
    if (size == SIZE_HALF) Sizes[1]->Hilite(1);
    if (size == SIZE_FULL) Sizes[0]->Hilite(1);
}

void ClipArtCtrl::HiliteSizeButtonByCmd(int command)
{
    NoHilites();
    if (command >= VBB_SMALL && command <= VBB_LARGE) Sizes[VBB_LARGE - command]->Hilite(1);
}

KeyBoardKey::KeyBoardKey(const char* text, int x, int y, Bitmap* picture, VBBWindow* window, unsigned char translate)
    : Sprite(picture, 0), Window(window), Picture(picture)
{
    SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    SizeToPicture(this, picture, 40, 40);
    Flags |= SF_CLICKABLE;
    // A text longer than KeyText is cut to fit; the caption below is still made from the full
    // text.
    std::snprintf(KeyText, sizeof KeyText, "%s", text);
    Caption = MakeCaption(
        this, text, "menu", 40, 0, 2, 2.0f, static_cast<int>(W) - 4, static_cast<int>(H), 0, 0, 0, translate != 0);
    // Done after the caption is made: the key shows the word SPACE but types a single blank.
    if (std::strcmp(KeyText, "SPACE") == 0) std::snprintf(KeyText, sizeof KeyText, " ");
}

void KeyBoardKey::FlashIt()
{
    FlashSprite(this, Flash, &Picture, 50);
    PlayPreWave("tw-key", 0x40);
}

// With nothing selected the key starts a new text at the cursor; with a text selected it adds to
// it. While clip art is selected nothing is typed.
int KeyBoardKey::SpriteClick()
{
    VBBScreen* s = Window->CurrentScreen();
    VBBScreenElement* e = s->Selected;
    if (!e) {
        if (s->ElementCount < kAdvertMaxElements) {
            FlashIt();
            const int depth = static_cast<int>(s->NextDepth);
            // Depth is taken before the counter moves on, so the next element added gets a higher
            // one.
            s->NextDepth += 1.0f;
            CursorClass* c = Window->Cursor();
            e = s->AddElement(static_cast<Bitmap*>(nullptr), KeyText, 2 * static_cast<int>(c->X),
                2 * static_cast<int>(c->Y), depth, VBB_TEXT, s->NewSize);
            s->Selected = e;
            if (e) e->TurnOnOutline();
        }
    } else if (e->Type == VBB_TEXT) {
        // A key that would pass the limit is refused whole and does not flash. AddCharacter would
        // otherwise cut the text at the limit, perhaps in the middle of a key's text.
        if (std::strlen(e->Text()) + std::strlen(KeyText) <= static_cast<size_t>(kAdvertMaxText)) {
            FlashIt();
            e->AddCharacter(KeyText, 0);
            e->TurnOnOutline();
        }
    }
    if (s->DisplayTime == 0) Window->Timer->ProcessClick();
    return 1;
}

BkSpKeyBoardKey::BkSpKeyBoardKey(const char* text, int x, int y, Bitmap* picture, VBBWindow* window)
    : KeyBoardKey(text, x, y, picture, window, 1)
{
    Caption->SetCord(0, 6, 2.0f, 0);
    Caption->SetSize(static_cast<int>(W), static_cast<int>(H) - 12);
}

int BkSpKeyBoardKey::SpriteClick()
{
    VBBScreen* s = Window->CurrentScreen();
    VBBScreenElement* e = s->Selected;
    // With no text to shorten the key neither flashes nor sounds.
    if (!e || e->Type != VBB_TEXT || e->Text()[0] == 0) return 1;
    FlashIt();
    // A null text tells AddCharacter to take away the last character.
    e->AddCharacter(nullptr, 0);
    // A text that has become empty is removed. That also clears the selection and moves the cursor
    // to its place, so the next key starts a new text there.
    if (e->Text()[0] != 0)
        e->TurnOnOutline();
    else
        s->RemoveElement(e);
    return 1;
}

EnterKeyBoardKey::EnterKeyBoardKey(const char* text, int x, int y, Bitmap* picture, VBBWindow* window)
    : KeyBoardKey(text, x, y, picture, window, 1)
{
    Caption->SetCord(2, 0, 2.0f, 0);
    Caption->SetSize(static_cast<int>(W) - 4, static_cast<int>(H));
}

int EnterKeyBoardKey::SpriteClick()
{
    VBBScreen* s = Window->CurrentScreen();
    VBBScreenElement* e = s->Selected;
    // A new line is a new element, so a full screen refuses it. This test also means that the
    // AddElement below is not turned away by the limit.
    if (!e || e->Type != VBB_TEXT || e->Text()[0] == 0 || s->ElementCount >= kAdvertMaxElements) return 1;
    FlashIt();
    e->TurnOffOutline();
    const int depth = static_cast<int>(s->NextDepth);
    s->NextDepth += 1.0f;
    const int x = static_cast<int>(e->X);
    // The new line starts right below the old one in preview pixels: Y 40 with a displayed height
    // of 30 gives 70, which becomes 140 as a file position.
    const int y = static_cast<int>(e->Y + e->DispH);
    // The single blank keeps the new element from being empty, and AddCharacter drops it when the
    // first real character is typed. The size is that of the line above; font, colour and
    // alignment come from the window.
    s->Selected = s->AddElement(static_cast<Bitmap*>(nullptr), " ", 2 * x, 2 * y, depth, VBB_TEXT, e->GetScaleCmd(0));
    Window->Cursor()->MoveTo(x, y);
    return 1;
}

// The three pictures are loaded before the rows are made, because AddKey hands them to the keys,
// which share them.
KeybrdCtrl::KeybrdCtrl(const char* picture, VBBWindow* window) : VBBBottomCtrl(picture, window)
{
    KeyPictures[0] = LoadEditorPicture("keybutt1", false);
    KeyPictures[1] = LoadEditorPicture("keybutt2", false);
    KeyPictures[2] = LoadEditorPicture("keybutt3", false);
    CreateKeyBoardLine(0, "1234567890");
    CreateKeyBoardLine(1, "$QWERTYUIOP&%");
    CreateKeyBoardLine(2, "()ASDFGHJKL\"\\!");
    CreateKeyBoardLine(3, "?ZXCVBNM,.'");
    ShowSprite(this, false);
}

void KeybrdCtrl::CreateKeyBoardLine(int row, const char* keys)
{
    const int n = static_cast<int>(std::strlen(keys));
    const int y = 10 + 44 * row;
    // Keys are 44 pixels apart, so 22 per key is half the row's width. The 13 keys of row 1 start
    // at 320 - 286 = 34. Row 0 is centred on 240 instead, to leave room for BACK SPACE and ENTER
    // on its right.
    int x = (row == 0 ? 240 : 320) - 22 * n;
    if (row == 3) {
        // With 11 keys SPACE stands at 18 and the characters begin at 142, leaving it 124 pixels.
        AddKey("SPACE", 260 - 22 * n, y, VBBKEY_SPACE);
        x = 384 - 22 * n;
    }
    for (int i = 0; i < n; ++i, x += 44) {
        const char text[2] = {keys[i], 0};
        // Texts are read as markup, so the ampersand is passed as its entity, for the caption and
        // for typing alike.
        AddKey(keys[i] == '&' ? "&amp;" : text, x, y, VBBKEY_CHARACTER);
    }
    if (row == 0) {
        // The loop has left x just past the last key: 20 + 10 * 44 = 460 for BACK SPACE and 544
        // for ENTER.
        AddKey("BACK SPACE", x, y, VBBKEY_BACKSPACE);
        AddKey("ENTER", x + 84, y, VBBKEY_ENTER);
    }
}

KeyBoardKey* KeybrdCtrl::AddKey(const char* text, int x, int y, int kind)
{
    KeyBoardKey* key;
    switch (kind) {
    case VBBKEY_BACKSPACE:
        key = new BkSpKeyBoardKey(text, x, y, KeyPictures[1], Window);
        break;
    case VBBKEY_ENTER:
        key = new EnterKeyBoardKey(text, x, y, KeyPictures[1], Window);
        break;
    case VBBKEY_SPACE:
        key = new KeyBoardKey(text, x, y, KeyPictures[2], Window, 1);
        break;
    default:
        key = new KeyBoardKey(text, x, y, KeyPictures[0], Window, 0);
        break;
    }
    AddMemberSprite(this, key, false);
    return key;
}

FontTitle::FontTitle(int x, int y, const char* text, int w, int h) : Sprite(nullptr, 0)
{
    SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    SetSize(w, h);
    AssignString(new String("menu", 50, text, STRING_CENTRE, 0, 0, 0, -255, 0, 1, 0));
}

FontSelectButton::FontSelectButton(const char* caption, int x, int y, VBBFont* font, VBBWindow* window)
    : HiliteSprite(nullptr, x, y, 106, 24, window), Font(font)
{
    // The caption is written in the font it selects, so the button is its own sample.
    AssignString(new String(font->GetName(), 40, caption, STRING_CENTRE, 0, 0, 0, 0, 0, 1, 0));
}

// A null name matches no button.
bool FontSelectButton::NameMatches(const char* name) const
{
    return name && std::strcmp(Font->GetName(), name) == 0;
}

int FontSelectButton::SpriteClick()
{
    ClickSound();
    // Stored whether or not a text is selected, since new texts take their font from the window.
    // The 0 in the next call says that the current font need not be set again.
    Window->CurrentFont = Font;
    Window->FontPanel->HiliteOneByFont(Font, 0);
    if (VBBScreenElement* e = SelectedText(Window)) {
        e->SetFont(Font);
        ReRender(e);
    }
    return 1;
}

FontSizeButton::FontSizeButton(
    const char* caption, int x, int y, int w, int h, VBBFont* font, int command, VBBWindow* window)
    : HiliteSprite(nullptr, x, y, w, h, window), Command(command)
{
    // The letter is drawn at the real point size of its command, so the three buttons show the
    // sizes to choose from.
    AssignString(new String(font->GetName(), font->GetPointSize(command), caption, STRING_CENTRE, 0, 0, 0, 0, 0, 0, 0));
}

int FontSizeButton::SpriteClick()
{
    ClickSound();
    Window->FontPanel->HiliteSize(Command);
    if (VBBScreenElement* e = SelectedText(Window)) {
        // SetScale must come before ReRender, which reads the text's stored size to pick the point
        // size.
        e->SetScale(Command);
        ReRender(e);
    }
    // The next element takes this size too, clip art included.
    Window->CurrentScreen()->NewSize = Command;
    return 1;
}

namespace {

Bitmap* MakeSwatch(int r, int g, int b)
{
    Bitmap* swatch = new Bitmap(38, 28, 0, &KGlob.Video, 16);
    swatch->Clear();
    // Colours are offsets from 255, packed into 16 bits as 5, 6 and 5. Red at 0, -255, -255 gives
    // 31 << 11, or 0xF800. Offsets have to lie between -255 and 0, or a channel would spill into
    // its neighbour.
    const int colour = ((255 + r) >> 3) << 11 | ((255 + g) >> 2) << 5 | ((255 + b) >> 3);
    // The filled area stops short of the edges, so the lit frame around the 38 by 28 button stays
    // visible against it.
    if (swatch->AllegBmp) rectfill(swatch->AllegBmp, 2, 2, 34, 24, colour);
    return swatch;
}

} // namespace

FontColorButton::FontColorButton(int x, int y, int red, int green, int blue, VBBWindow* window)
    : HiliteSprite(MakeSwatch(red, green, blue), x, y, 38, 28, window), Red(red), Green(green), Blue(blue)
{
    Swatch = Bmp;
}

FontColorButton::~FontColorButton()
{
    // The swatch belongs to this button, so the sprite is detached from the screen and from the
    // bitmap before the bitmap goes.
    RemoveFromScreen(this);
    Bmp = nullptr;
    DeleteEditorPicture(Swatch);
}

int FontColorButton::SpriteClick()
{
    ClickSound();
    // Every colour is put out before this one is lit, so one colour at most stands lit. The three
    // values kept in the window below are what the next new text starts with.
    for (FontColorButton* b : Window->FontPanel->Colours) b->Hilite(0);
    Hilite(1);
    Window->Red = Red;
    Window->Green = Green;
    Window->Blue = Blue;
    if (VBBScreenElement* e = SelectedText(Window)) {
        e->SetColorAdj(Red, Green, Blue);
        ReRender(e);
    }
    return 1;
}

// The button has no picture of its own: it is a touch area with the frame of HiliteSprite.
FontJustifyButton::FontJustifyButton(int x, int y, int value, VBBWindow* window)
    : HiliteSprite(nullptr, x, y, 66, 42, window), Value(value)
{
}

int FontJustifyButton::SpriteClick()
{
    ClickSound();
    Window->Justify = Value;
    for (FontJustifyButton* b : Window->FontPanel->Justify) b->Hilite(0);
    Hilite(1);
    if (VBBScreenElement* e = SelectedText(Window)) {
        e->SetJustify(Value);
        ReRender(e);
    }
    return 1;
}

FontCtrl::FontCtrl(const char* picture, VBBWindow* window) : VBBBottomCtrl(picture, window)
{
    AddMemberSprite(this, new LittleKB(538, 125, window), false);
    AddMemberSprite(this, new FontTitle(35, 0, "SELECT TYPE", 112, 24), false);
    static const char* const kStyles[] = {"STYLE A", "STYLE B", "STYLE C", "STYLE D"};
    for (int i = 0; i < 4; ++i) {
        // The window's fonts must be set up before this panel is built, since the button's
        // constructor reads the font's name.
        Styles[i] = new FontSelectButton(kStyles[i], 38, 41 + 36 * i, window->Fonts[i], window);
        AddMemberSprite(this, Styles[i], false);
    }
    AddMemberSprite(this, new FontTitle(194, 0, "SELECT SIZE", 103, 24), false);
    static const int kSizeY[] = {42, 76, 119};
    static const int kSizeH[] = {22, 28, 46};
    for (int i = 0; i < 3; ++i) {
        // Here the order is small to large, the reverse of the clip-art panel, so HiliteSize finds
        // a button at command - 1.
        Sizes[i] = new FontSizeButton("E", 196, kSizeY[i], 100, kSizeH[i], window->Fonts[0], VBB_SMALL + i, window);
        AddMemberSprite(this, Sizes[i], false);
    }
    AddMemberSprite(this, new FontTitle(324, 4, "SELECT COLOR", 100, 36), false);
    static const int kColours[8][3] = {{0, 0, 0}, {0, -255, -255}, {-240, -240, -240}, {0, 0, -255}, {-255, -255, 0},
        {-255, 0, -255}, {-2, -90, -17}, {0, -100, -255}};
    for (int i = 0; i < 8; ++i) {
        // Two columns of four: button 5 stands at x 378 and y 50 + 35 * 1 = 85.
        Colours[i] = new FontColorButton(
            i < 4 ? 330 : 378, 50 + 35 * (i % 4), kColours[i][0], kColours[i][1], kColours[i][2], window);
        AddMemberSprite(this, Colours[i], false);
    }
    // Two lines at the legible size need 33 rows: the title starts at the
    // panel's top, just clear of the first alignment button.
    AddMemberSprite(this, new FontTitle(438, 0, "SELECT ALIGNMENT", 76, 34), false);
    for (int i = 0; i < 3; ++i) {
        Justify[i] = new FontJustifyButton(444, 34 + 52 * i, JUSTIFY_LEFT + i, window);
        AddMemberSprite(this, Justify[i], false);
    }
    Styles[0]->Hilite(1);
    Colours[0]->Hilite(1);
    Sizes[2]->Hilite(1);
    ShowSprite(this, false);
}

void FontCtrl::AllStylesOff()
{
    for (FontSelectButton* b : Styles) b->Hilite(0);
}

// A nonzero setCurrent also makes the font the one for new texts. A null font does not replace the
// current one.
void FontCtrl::HiliteOneByFont(VBBFont* font, int setCurrent)
{
    AllStylesOff();
    for (FontSelectButton* b : Styles)
        if (b->GetFont() == font) b->Hilite(1);
    if (setCurrent && font) Window->CurrentFont = font;
}

void FontCtrl::HiliteColorButtonByColors(int r, int g, int b)
{
    // The value -999 means that the window's present value for that channel is used, so a caller
    // can change one channel alone.
    if (r == -999) r = Window->Red;
    if (g == -999) g = Window->Green;
    if (b == -999) b = Window->Blue;
    for (FontColorButton* c : Colours) c->HiliteByColors(r, g, b);
    Window->Red = r;
    Window->Green = g;
    Window->Blue = b;
}

void FontCtrl::HiliteJustifyButtonByValue(int value)
{
    // Zero stands for the window's present alignment, which is then lit again and left unchanged.
    if (value == 0) value = Window->Justify;
    for (FontJustifyButton* j : Justify) j->HiliteByValue(value);
    Window->Justify = value;
}

void FontCtrl::HiliteSize(int command)
{
    for (FontSizeButton* s : Sizes) s->Hilite(0);
    if (command >= VBB_SMALL && command <= VBB_LARGE) Sizes[command - 1]->Hilite(1);
}
