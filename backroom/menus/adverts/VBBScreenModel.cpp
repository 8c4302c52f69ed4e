// The advert screens and their elements: a screen sprite shows the
// background, each element is a member sprite of it. Positions of the file
// are full-screen pixels; the preview shows everything at half size, so the
// element keeps its file position (FileX, FileY) apart from where its sprite
// is drawn.
#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MouseManager.h"
#include "SpriteText.h"
#include "TextDesc.h"
#include "TextSystem.h"
#include "VBBEditor.h"
#include "World.h"
#include "kglob.h"

namespace {

struct Extent {
    int w, h;
};

// The size the text engine gives a text in a font, markup on, no wrapping.
// The caller's text description is put back afterwards.
Extent Measure(const char* font, int points, const char* text)
{
    // Without the text engine the size is estimated, so elements still get a usable area: 8
    // characters at 40 points count as 80 by 20.
    if (!textSystem) return {static_cast<int>(std::strlen(text)) * points / 4, points / 2};
    const TextDesc saved = textSystem->GetCurrentTextDescription();
    textSystem->SetTextDescription(TextDesc(font, points));
    const Coord c = textSystem->GetTextSize(text, -1, true);
    textSystem->SetTextDescription(saved);
    return {c.X(), c.Y()};
}

} // namespace

// Takes null, so callers need not test. With a world the bitmap is given back through it; plain
// delete is for the case where there is none.
void DeleteEditorPicture(Bitmap* b)
{
    if (!b) return;
    if (KGlob.World)
        KGlob.World->DeleteBmp(b, 0);
    else
        delete b;
}

void AddMemberSprite(Sprite* parent, Sprite* child, bool front)
{
    // The member list is made when the first child arrives, so a sprite without children needs
    // none.
    if (!parent->Members) parent->Members = new List();
    LinkIntoList(ListCursor::HeaderOf(parent->Members->Cursor), static_cast<Group*>(child), front ? 1 : 2);
}

bool IsHidden(const Sprite* s)
{
    return s->Flags & SF_DISABLED;
}

void ShowSprite(Sprite* s, bool show)
{
    if (!s) return;
    if (show)
        s->Enable(0);
    else
        s->Disable(0, false);
    // Marked dirty in both cases, as hiding a sprite changes the picture just as showing it does.
    s->Flags |= SF_DIRTY;
}

Bitmap* LoadEditorPicture(const char* name, bool trans)
{
    if (!KGlob.World) return nullptr;
    return KGlob.World->LoadBmp(const_cast<char*>(name), trans ? 1 : 0, 0);
}

// The installed folder is searched first, so its picture wins over an operator's of the same name.
// The operator path is returned without looking whether the file exists; a missing picture shows
// up when it is loaded.
std::string ResolveAdvertPicture(int kind, const char* name)
{
    // The name is checked before it is joined to a folder. A refused name gives an empty path,
    // which LoadAdvertPicture turns into null.
    if (!AdvertPictureNameSafe(name)) return std::string();
    const std::string installed
        = MachinePath(kind == WIN_BACKGROUNDS ? machine::kAdvertEditorBacksFolder : machine::kAdvertEditorClipartFolder)
        + name;
    if (VBBWindow::GraphicExists(installed.c_str())) return installed;
    return MachinePath(kind == WIN_BACKGROUNDS ? machine::kOperatorBacksFolder : machine::kOperatorClipartFolder)
        + name;
}

Bitmap* LoadAdvertPicture(int kind, const char* name, bool trans)
{
    const std::string path = ResolveAdvertPicture(kind, name);
    if (path.empty()) return nullptr;
    return LoadEditorPicture(path.c_str(), trans);
}

// Draws a frame one pixel thick on a cleared bitmap that the caller owns. Sizes below 1 are raised
// to 1, so an element without a size still gets a valid bitmap.
Bitmap* MakeFramePicture(int w, int h, uint16_t colour)
{
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    Bitmap* b = new Bitmap(w, h, 1, &KGlob.Video, 16);
    b->Clear();
    if (b->AllegBmp) rect(b->AllegBmp, 0, 0, w - 1, h - 1, colour);
    return b;
}

VBBFont::VBBFont(const char* name, int large, int medium, int small, VBBWindow* window)
    : Large(large), Medium(medium), Small(small), Window(window)
{
    std::snprintf(Name, sizeof Name, "%s", name);
}

int VBBFont::GetPointSize(int command) const
{
    // Any command other than small or medium gets the large size.
    return command == VBB_SMALL ? Small : (command == VBB_MEDIUM ? Medium : Large);
}

DragableSprite::DragableSprite(Bitmap* bmp) : Sprite(bmp, 0)
{
}

// The end of a drag is noticed here, when the button is found released, so this has to be asked
// regularly while dragging; the frame events do that.
bool DragableSprite::DragPoint(float* x, float* y)
{
    if (!(KGlob.Mouse.LastButtons & 1)) {
        Dragging = 0;
        return false;
    }
    if (!Dragging) return false;
    *x = static_cast<float>(KGlob.Mouse.LastX) - DragX;
    *y = static_cast<float>(KGlob.Mouse.LastY) - DragY;
    return true;
}

int DragableSprite::SpriteClick()
{
    Dragging = 1;
    // The distance from the sprite's corner to the touch is kept, so the sprite does not jump to
    // the mouse. Touched at 210 with X 200 it keeps 10; with the mouse at 230 it goes to 220.
    DragX = static_cast<float>(KGlob.Mouse.LastX) - X;
    DragY = static_cast<float>(KGlob.Mouse.LastY) - Y;
    return 0;
}

VBBScreenElement::VBBScreenElement(
    Bitmap* picture, const char* name, int x, int y, int z, VBBTypes type, int scale, VBBWindow* window)
    : DragableSprite(nullptr), InitialDepth(z), FullScale(0), TextSize(VBB_LARGE + 3), Justify(JUSTIFY_FREE),
      View(VIEW_PREVIEW), Window(window), Type(type), FileX(x), FileY(y)
{
    // Text sizes are kept as command + 3, giving 4, 5 and 6, the values GetScaleCmd tests for.
    if (type == VBB_TEXT) TextSize = scale + 3;
    AssignName(name ? name : "");
    if (picture && type != VBB_TEXT) {
        SetBmp(picture, 0);
        W = static_cast<float>(picture->Width);
        H = static_cast<float>(picture->Height);
    } else {
        W = H = 0;
    }
    // Halving drops an odd pixel, 101 becoming 50, but FileX keeps 101 for as long as the element
    // is not moved.
    SetCord(static_cast<float>(x / 2), static_cast<float>(y / 2), static_cast<float>(z), 0);
    if (type != VBB_TEXT) {
        Font = window->FirstFont();
        Flags |= SF_EXACTHIT;
    } else {
        Font = window->CurrentFont;
        Red = window->Red;
        Green = window->Green;
        Blue = window->Blue;
        Justify = window->Justify;
        // The window's font, colour and alignment must be in place by now, as this call builds the
        // text from them. The outline does not exist yet, so AddCharacter must not touch it.
        AddCharacter("", scale);
    }
    Dragging = 0;
    if (!FrameEvents) FrameEvents = new List();
    FrameEvents->Push(new VBBElementSpriteEvent());
    Flags |= SF_CLICKABLE;
    // This sets the displayed size and pulls the element inside the screen. A text has been
    // through it already; doing it twice is harmless because the size is worked out from W and H
    // each time.
    SetScale(scale);
    Outline = new Sprite(nullptr, 0);
    Outline->SetCord(0, 0, 1.0f, 0);
    AddMemberSprite(this, Outline, true);
    ShowSprite(Outline, false);
}

VBBScreenElement::~VBBScreenElement()
{
    if (Outline) {
        RemoveFromScreen(Outline);
        Outline->Bmp = nullptr;
    }
    DeleteEditorPicture(OutlineBmp);
}

// Null takes away the last character, an empty string only builds the text anew, and anything else
// is added at the end. Each case then measures the text, makes its String and places it by its
// alignment.
void VBBScreenElement::AddCharacter(const char* text, int command)
{
    if (Type != VBB_TEXT) return;
    if (command == VBB_OWN_SIZE) command = GetScaleCmd(0);
    std::string name = Name ? Name : "";
    if (text == nullptr) {
        if (!name.empty()) name.pop_back();
    } else if (text[0] != 0) {
        // A blank that starts a line is a place holder (ENTER's new line)
        // until something other than a blank is typed.
        if (text[0] != ' ')
            name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
        name += text;
    }
    if (name.size() > static_cast<size_t>(kAdvertMaxText)) name.resize(kAdvertMaxText);
    AssignName(name.c_str());

    const char* font = Font ? Font->GetName() : "Bureau";
    const int points = Font ? Font->GetPointSize(command) : 110;
    // The height of a capital A is the least a line gets, so an empty or blank text still has a
    // height.
    const Extent a = Measure(font, points, "A");
    const Extent t = Measure(font, points, name.c_str());
    // The width is held to 620 plus a margin of 8, so a long text stays within the 640 pixels of
    // the screen.
    W = static_cast<float>((t.w < 620 ? t.w : 620) + 8);
    H = static_cast<float>((a.h > t.h ? a.h : t.h) + 8);
    AssignString(new String(font, points, name.c_str(), STRING_CENTRE, 0, Red, Green, Blue, 0, 0, 0));
    // The displayed size must follow the new W and H before the alignment below reads DispW.
    SetScale(GetScaleCmd(0));
    switch (Justify) {
    case JUSTIFY_LEFT:
        MoveToFloat(0, Y);
        break;
    case JUSTIFY_CENTRE:
        // In the preview a text 308 wide is displayed 154 wide and goes to (320 - 154) / 2 = 83.
        MoveToFloat(static_cast<float>(static_cast<int>((320 - DispW) / 2)), Y);
        break;
    case JUSTIFY_RIGHT:
        // This puts the text just past the right edge on purpose; StayInside then pulls it back by
        // its own width, 154 wide giving x 166.
        MoveToFloat(320, Y);
        break;
    default:
        break;
    }
    StayInside();
}

void VBBScreenElement::MoveToFloat(float x, float y)
{
    SetCord(x, y, Z, 0);
    const int mul = View == VIEW_PREVIEW ? 2 : 1;
    FileX = static_cast<int>(x) * mul;
    FileY = static_cast<int>(y) * mul;
}

void VBBScreenElement::SetFont(VBBFont* font)
{
    Font = font;
    Flags |= SF_DIRTY;
}

// A name that none of the window's fonts has leaves the font as it was.
void VBBScreenElement::SetFont(const char* name)
{
    for (VBBFont* f : Window->Fonts)
        if (f && name && std::strcmp(f->GetName(), name) == 0) {
            SetFont(f);
            return;
        }
}

// A text is sized by its font, so its picture scale stays full and the command only selects the
// point size used by the next AddCharacter. Clip art is scaled itself: 200 by 100 at medium
// becomes 100 by 50, and half of that in the preview. The result is 1 if the element had to be
// moved to stay inside.
int VBBScreenElement::SetScale(int command)
{
    if (Type == VBB_TEXT) {
        FullScale = SIZE_FULL;
        DispW = W;
        DispH = H;
        if (command >= VBB_SMALL && command <= VBB_LARGE) TextSize = command + 3;
    } else {
        TextSize = VBB_LARGE + 3;
        static const int kScales[] = {SIZE_QUARTER, SIZE_HALF, SIZE_FULL};
        static const int kDivisors[] = {4, 2, 1};
        if (command >= VBB_SMALL && command <= VBB_LARGE) {
            FullScale = kScales[command - 1];
            DispW = W / kDivisors[command - 1];
            DispH = H / kDivisors[command - 1];
        }
    }
    if (View == VIEW_PREVIEW) {
        // For clip art an unknown command has left the displayed size alone, so it must not be
        // halved a second time.
        if (Type == VBB_TEXT || (command >= VBB_SMALL && command <= VBB_LARGE)) {
            DispW /= 2;
            DispH /= 2;
        }
        ScaleX = ScaleY = FullScale / 2;
    } else {
        ScaleX = ScaleY = FullScale;
    }
    Flags |= SF_DIRTY;
    return StayInside();
}

int VBBScreenElement::GetScaleCmd(int size) const
{
    if (size == SIZE_OWN) size = FullScale;
    // The order of these tests matters. A text has full scale whatever its size, so its TextSize
    // of 4 or 5 must be tried before SIZE_FULL. Clip art keeps TextSize at 6 and is told apart by
    // its scale.
    if (size == SIZE_QUARTER || TextSize == 4) return VBB_SMALL;
    if (size == SIZE_HALF || TextSize == 5) return VBB_MEDIUM;
    if (size == SIZE_FULL || TextSize == 6) return VBB_LARGE;
    return VBB_OWN_SIZE;
}

void VBBScreenElement::SetColorAdj(int r, int g, int b)
{
    Red = r;
    Green = g;
    Blue = b;
    Flags |= SF_DIRTY;
}

void VBBScreenElement::GetRGBAdj(int* r, int* g, int* b) const
{
    *r = Red;
    *g = Green;
    *b = Blue;
}

void VBBScreenElement::SetGraphic(Bitmap* picture, const char* name)
{
    Type = VBB_CLIPART;
    // The element may have been a text, so its String is dropped before the picture takes over.
    AssignString(nullptr);
    AssignName(name);
    SetBmp(picture, 0);
    W = picture ? static_cast<float>(picture->Width) : 0;
    H = picture ? static_cast<float>(picture->Height) : 0;
    SetScale(GetScaleCmd(0));
}

int VBBScreenElement::StayInside()
{
    const float bw = View == VIEW_PREVIEW ? 320.0f : 640.0f;
    const float bh = View == VIEW_PREVIEW ? 240.0f : 480.0f;
    float x = X < 0 ? 0 : X;
    // Tested after the left edge, so an element wider than the screen lines up with the right edge
    // and begins at a negative x.
    if (x + DispW > bw) x = bw - DispW;
    float y = Y < 0 ? 0 : Y;
    if (y + DispH > bh) y = bh - DispH;
    // An element already inside is not moved, which preserves the odd pixel of its file position.
    if (x == X && y == Y) return 0;
    MoveToFloat(x, y);
    return 1;
}

void VBBScreenElement::TurnOnOutline()
{
    if (View != VIEW_PREVIEW) return;
    // The old frame is kept until the outline sprite shows the new one, and is deleted only then.
    Bitmap* old = OutlineBmp;
    OutlineBmp = MakeFramePicture(static_cast<int>(DispW), static_cast<int>(DispH), 0xFFFF);
    OutlineBmp->Compress(true);
    Outline->SetBmp(OutlineBmp, 0);
    Outline->W = static_cast<float>(OutlineBmp->Width);
    Outline->H = static_cast<float>(OutlineBmp->Height);
    Outline->Flags |= SF_DIRTY;
    ShowSprite(Outline, true);
    DeleteEditorPicture(old);
    // The outline now marks where typing goes, so the cursor is hidden.
    if (Window->Cursor()) ShowSprite(Window->Cursor(), false);
}

void VBBScreenElement::TurnOffOutline()
{
    ShowSprite(Outline, false);
    Outline->Flags &= ~SF_CLICKABLE;
}

// Every touch starts a drag; the first one on an element also selects it. Selecting raises it
// above the others, moves the outline to it and sets the panels to its style, which becomes the
// window's style for new texts.
int VBBScreenElement::SpriteClick()
{
    DragableSprite::SpriteClick();
    VBBScreen* s = Window->CurrentScreen();
    if (!s) return 1;
    const bool preview = View == VIEW_PREVIEW;
    if (s->Selected != this) {
        SetCord(X, Y, s->NextDepth, 0);
        s->NextDepth += 1.0f;
        if (s->Selected) s->Selected->TurnOffOutline();
        s->Selected = this;
        if (preview) {
            if (Type == VBB_CLIPART) {
                Window->ClipPanel->HiliteSizeButtonByScale(FullScale);
            } else {
                Window->FontPanel->HiliteOneByFont(Font, 1);
                Window->FontPanel->HiliteColorButtonByColors(Red, Green, Blue);
                Window->FontPanel->HiliteJustifyButtonByValue(Justify);
            }
            TurnOnOutline();
            Window->ActivateKeyboard(Type);
        }
    }
    if (preview) Window->ClearAd->SetMode(CLEARAD_DELETE);
    return 1;
}

void VBBScreenElement::ToRecord(AdvertElementRecord* out) const
{
    // Clearing the whole record first gives the bytes behind the short names a fixed value of
    // zero.
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->Name, sizeof out->Name, "%s", Text());
    std::snprintf(out->FontName, sizeof out->FontName, "%s", Font ? Font->GetName() : "Bureau");
    out->Size = GetScaleCmd(0);
    out->Justify = Justify;
    out->Red = Red;
    out->Green = Green;
    out->Blue = Blue;
    out->Type = Type == VBB_TEXT ? 1 : 0;
    out->X = FileX;
    out->Y = FileY;
    out->Depth = static_cast<int32_t>(Z);
}

// Runs the drag with the same limits as StayInside and keeps the file position in step. The
// alignment is not changed, so an aligned text returns to its column when it is next built.
int VBBElementSpriteEvent::DoIt(Sprite* s, int)
{
    VBBScreenElement* e = static_cast<VBBScreenElement*>(s);
    float x, y;
    if (!e->DragPoint(&x, &y)) return 1;
    const float bw = e->View == VIEW_PREVIEW ? 320.0f : 640.0f;
    const float bh = e->View == VIEW_PREVIEW ? 240.0f : 480.0f;
    if (x < 0) x = 0;
    if (x + e->DispW > bw) x = bw - e->DispW;
    if (y < 0) y = 0;
    if (y + e->DispH > bh) y = bh - e->DispH;
    e->SetCord(x, y, e->Z, 0);
    const int mul = e->View == VIEW_PREVIEW ? 2 : 1;
    e->FileX = static_cast<int>(x) * mul;
    e->FileY = static_cast<int>(y) * mul;
    return 1;
}

VBBScreen::VBBScreen(int index, VBBWindow* window) : WindowElement(nullptr), Index(index), Window(window)
{
    AdvertScreenRecord record;
    if (!DecodeAdvertScreen(window->Table + index * sizeof(AdvertScreenData), sizeof(AdvertScreenData), &record))
        std::fprintf(stderr, "advert screen %d: its record was mended before use\n", index + 1);
    // The name is kept as read, so ToRecord can write it back when the picture is not in the
    // window's list.
    std::snprintf(StoredBackground, sizeof StoredBackground, "%s", record.Background);
    SetCord(0, 0, 1.0f, 0);
    BackgroundIndex = window->FindBckInx(record.Background);
    Bitmap* back = LoadAdvertPicture(WIN_BACKGROUNDS, record.Background, false);
    if (back) SetBmp(back, 0);
    W = 640;
    H = 480;
    Flags |= SF_CLICKABLE;
    // Half scale: the 640 by 480 screen is drawn as 320 by 240.
    ScaleX = ScaleY = 0x8000;
    DisplayTime = static_cast<int>(record.DisplaySeconds > 3600 ? 3600 : record.DisplaySeconds);
    // The depth and the count have to be set before the loop, because loading an element raises
    // both.
    NextDepth = 2.0f;
    ElementCount = 0;
    for (int k = 0; k < record.ElementCount; ++k) LoadElement(record.Elements[k]);
    NewSize = VBB_LARGE;
    Selected = nullptr;
    ShowSprite(this, false);
}

VBBScreenElement* VBBScreen::AddElement(const char* name, int x, int y, int z, VBBTypes type, int scale)
{
    // Tested before the picture is loaded, so a refused element costs no bitmap. The other
    // AddElement tests again for callers who bring their own picture.
    if (ElementCount >= kAdvertMaxElements) {
        std::printf("AddEl returning zero\n");
        return nullptr;
    }
    Bitmap* picture = type == VBB_TEXT ? nullptr : LoadAdvertPicture(WIN_CLIPART, name, true);
    return AddElement(picture, name, x, y, z, type, scale);
}

VBBScreenElement* VBBScreen::AddElement(
    Bitmap* picture, const char* name, int x, int y, int z, VBBTypes type, int scale)
{
    if (ElementCount >= kAdvertMaxElements) {
        std::printf("AddEl returning zero\n");
        return nullptr;
    }
    VBBScreenElement* e = new VBBScreenElement(picture, name, x, y, z, type, scale, Window);
    AddMemberSprite(this, e, true);
    ++ElementCount;
    return e;
}

void VBBScreen::LoadElement(const AdvertElementRecord& r)
{
    // Sizes and alignments outside the editor's choices would leave an
    // element without a size; they are read as the defaults.
    const int size = r.Size >= VBB_SMALL && r.Size <= VBB_LARGE ? r.Size : VBB_LARGE;
    // Any type other than 1 is read as clip art.
    const VBBTypes type = r.Type == 1 ? VBB_TEXT : VBB_CLIPART;
    VBBScreenElement* e = AddElement(r.Name, r.X, r.Y, r.Depth, type, size);
    if (!e) return;
    if (type == VBB_TEXT) {
        e->SetFont(r.FontName);
        e->SetColorAdj(r.Red, r.Green, r.Blue);
        e->SetJustify(r.Justify >= JUSTIFY_FREE && r.Justify <= JUSTIFY_RIGHT ? r.Justify : JUSTIFY_FREE);
        // The element was built with the window's style. Now that the record's font, colour and
        // alignment are stored, the text has to be built once more to show them.
        e->AddCharacter("", size);
    }
    // The counter ends at the highest depth loaded: starting from 2, depths 3, 7 and 5 leave it at
    // 7.
    if (static_cast<float>(r.Depth) > NextDepth) NextDepth = static_cast<float>(r.Depth);
}

// The element is hidden, not deleted, and stays a member of the screen. The count covers only
// visible elements, so the hidden test keeps a second removal from lowering it again.
void VBBScreen::RemoveElement(VBBScreenElement* e)
{
    if (!e) return;
    if (Window->Cursor()) Window->Cursor()->MoveTo(static_cast<int>(e->X), static_cast<int>(e->Y));
    if (!IsHidden(e)) {
        ShowSprite(e, false);
        --ElementCount;
    }
    if (VBBScreen* s = Window->CurrentScreen()) s->Selected = nullptr;
}

void VBBScreen::SetBkg(Bitmap* picture, int index)
{
    BackgroundIndex = index;
    SetCord(0, 0, 1.0f, 0);
    SetBmp(picture, 0);
    // Set again after the new picture, so a background of another size still covers the full
    // screen area.
    W = 640;
    H = 480;
    Flags |= SF_DIRTY;
}

void VBBScreen::AdjustScale(int view)
{
    ForEachElement(
        [view](VBBScreenElement* e) {
            // An element already in the wanted view is skipped, so calling this twice does not
            // scale it twice.
            if (e->View == view) return;
            if (view == VIEW_PREVIEW) {
                e->ScaleX >>= 1;
                e->ScaleY >>= 1;
                e->DispW /= 2;
                e->DispH /= 2;
                const float z = e->Z >= 100 ? e->Z - 100 : e->Z;
                // The position comes from the file values, not from the sprite, so changing views
                // back and forth does not add up rounding.
                e->SetCord(static_cast<float>(e->FileX / 2), static_cast<float>(e->FileY / 2), z, 0);
            } else {
                if (e->ScaleX != 0x10000) e->ScaleX <<= 1;
                if (e->ScaleY != 0x10000) e->ScaleY <<= 1;
                e->DispW *= 2;
                e->DispH *= 2;
                // The full view adds 100 to the depth, and the way back to the preview takes it
                // off again.
                e->SetCord(static_cast<float>(e->FileX), static_cast<float>(e->FileY), e->Z + 100, 0);
            }
            e->View = view;
            e->Flags |= SF_DIRTY;
        },
        true);
}

// A touch beside the elements ends the selection, removing a text left empty, and sets size, font,
// colour and alignment to their starting choices for the next element. On a full screen the touch
// does nothing.
int VBBScreen::SpriteClick()
{
    if (ElementCount >= kAdvertMaxElements) return 1;
    NewSize = VBB_LARGE;
    Window->FontPanel->HiliteSize(VBB_LARGE);
    if (Selected) {
        if (Selected->Type == VBB_TEXT && Selected->Text()[0] == 0)
            RemoveElement(Selected);
        else
            Selected->TurnOffOutline();
        Selected = nullptr;
    }
    // The cursor is kept in preview pixels: a touch at 259, 126 puts it at 100, 100, and an
    // element added there gets the file position 200, 200.
    if (Window->Cursor()) Window->Cursor()->MoveTo(KGlob.Mouse.LastX - 159, KGlob.Mouse.LastY - 26);
    Window->ClipPanel->HiliteSizeButtonByCmd(VBB_LARGE);
    Window->FontPanel->HiliteOneByFont(Window->FirstFont(), 1);
    Window->FontPanel->HiliteColorButtonByColors(0, 0, 0);
    Window->FontPanel->HiliteJustifyButtonByValue(JUSTIFY_FREE);
    Window->ClearAd->SetMode(CLEARAD_CLEAR);
    return 1;
}

// Saving also ends the selection and hides its outline, so the screen is changed by the call.
void VBBScreen::ToRecord(AdvertScreenRecord* out)
{
    if (Selected) {
        Selected->TurnOffOutline();
        Selected = nullptr;
    }
    // The record is filled with defaults first, so element places that are not used hold defined
    // values.
    DefaultAdvertScreen(out);
    out->DisplaySeconds = static_cast<uint32_t>(DisplayTime);
    if (Window->BackgroundCount > 0 && BackgroundIndex >= 0 && BackgroundIndex < Window->BackgroundCount)
        std::snprintf(out->Background, sizeof out->Background, "%s", Window->Backgrounds[BackgroundIndex]->Name);
    else
        std::snprintf(out->Background, sizeof out->Background, "%s", StoredBackground);
    int count = 0;
    ForEachElement([&](VBBScreenElement* e) {
        if (count < kAdvertMaxElements) e->ToRecord(&out->Elements[count++]);
    });
    out->ElementCount = count;
}
