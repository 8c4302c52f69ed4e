// The advert editor's window: the table, the picture lists, the panels, the
// preview with its full-screen view, and the rendering of the screens when
// the editor closes.
#include <allegro.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "SpriteText.h"
#include "StopRequest.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "VBBEditor.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

// Accepts a name by its last four characters, case-sensitively, so "A.PCX" is refused. The length
// test needs at least one character before the extension: "a.pcx" has 5 and passes, while ".pcx"
// has 4 and does not.
bool HasPictureExtension(const char* name)
{
    static const char* const kExtensions[] = {".flc", ".pcx", ".jpg", ".tga", ".spr", ".img"};
    const size_t n = std::strlen(name);
    if (n <= 4) return false;
    for (const char* e : kExtensions)
        if (std::strcmp(name + n - 4, e) == 0) return true;
    return false;
}

} // namespace

void WindowElement::Debug()
{
    std::printf("No Debug function defined!!\n");
}

Window::Window(int x, int y, int w, int h) : Sprite(nullptr, SF_ONSCREEN)
{
    SetCord(static_cast<float>(x), static_cast<float>(y), 0, 0);
    W = static_cast<float>(w);
    H = static_cast<float>(h);
    Members = new List();
}

// Calls Debug on each member that is a WindowElement. The dynamic_cast passes over plain sprites,
// which can sit in the same list.
void Window::Debug()
{
    if (!Members) return;
    List walk(Members);
    while (walk.Current) {
        if (WindowElement* e = dynamic_cast<WindowElement*>(static_cast<Group*>(walk.Current))) e->Debug();
        walk.Advance(1);
    }
}

// Returns the element it was given, so a caller can add and keep it in one step. Depth 1 puts it
// above the window, which lies at depth 0.
WindowElement* Window::AddElement(WindowElement* e, int x, int y)
{
    AddMemberSprite(this, e, false);
    e->SetCord(static_cast<float>(x), static_cast<float>(y), 1.0f, 0);
    return e;
}

// The entry's name is the file name without its last four characters, so "beach.pcx" becomes
// "beach". A name of four characters or fewer becomes empty. Later lookups such as FindBckInx
// compare against this shortened name.
WindowSelectionClass::WindowSelectionClass(const char* fileName, VBBWindow* window) : Sprite(nullptr, 0), Window(window)
{
    std::string name = fileName;
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    AssignName(name.c_str());
}

// Loads the picture on first use and keeps it. Tried is set before the load, so a picture that
// fails to load is not tried again on each call.
Bitmap* BackgroundClass::GetGrBmp()
{
    if (!Tried) {
        Tried = true;
        Picture = LoadAdvertPicture(WIN_BACKGROUNDS, Name, true);
    }
    return Picture;
}

Bitmap* ClipArtClass::GetGrBmp()
{
    if (!Tried) {
        Tried = true;
        Picture = LoadAdvertPicture(WIN_CLIPART, Name, true);
    }
    return Picture;
}

// Builds a 3 by 32 cursor showing its solid picture and gives it a frame event, which is what
// makes it blink. State must agree with the picture set here, since Flash and ReSize choose from
// it.
CursorClass::CursorClass() : Sprite(nullptr, 0)
{
    ReSize(3, 32);
    SetBmp(Solid, 0);
    SetCord(0, 0, 2.0f, 0);
    NextBlink = WorldClock() + 200;
    State = 1;
    if (!FrameEvents) FrameEvents = new List();
    FrameEvents->Push(new CursorEvent());
}

CursorClass::~CursorClass()
{
    RemoveFromScreen(this);
    // Bmp points at either Solid or Blank, so it is cleared before both are deleted and no
    // dangling pointer is left for the base class.
    Bmp = nullptr;
    DeleteEditorPicture(Solid);
    DeleteEditorPicture(Blank);
}

// Builds both pictures at the new size, then switches Bmp to the matching new one before the old
// pair is deleted. With any other order the sprite would point at a freed bitmap.
void CursorClass::ReSize(int w, int h)
{
    Bitmap* oldSolid = Solid;
    Bitmap* oldBlank = Blank;
    Solid = new Bitmap(w, h, 0, &KGlob.Video, 16);
    if (Solid->AllegBmp) rectfill(Solid->AllegBmp, 0, 0, w - 1, h - 1, 0xFFFF);
    Blank = new Bitmap(w, h, 1, &KGlob.Video, 16);
    Blank->Clear();
    Solid->Compress(true);
    Blank->Compress(true);
    W = static_cast<float>(w);
    H = static_cast<float>(h);
    // On the first call there are no old pictures, and the constructor sets the bitmap itself.
    // Later calls keep the blink phase by choosing from State.
    if (oldSolid || oldBlank) SetBmp(State ? Solid : Blank, 0);
    DeleteEditorPicture(oldSolid);
    DeleteEditorPicture(oldBlank);
}

// Keeps the whole cursor inside the 320 by 240 preview by taking its own size off the limits. A 3
// by 32 cursor can reach x 317 and y 208, so MoveTo(400, -5) puts it at 317, 0. It also makes a
// hidden cursor visible.
void CursorClass::MoveTo(int x, int y)
{
    const int maxX = 320 - static_cast<int>(W), maxY = 240 - static_cast<int>(H);
    x = x < 0 ? 0 : (x > maxX ? maxX : x);
    y = y < 0 ? 0 : (y > maxY ? maxY : y);
    SetCord(static_cast<float>(x), static_cast<float>(y), 2.0f, 0);
    ShowSprite(this, true);
}

void CursorClass::Flash()
{
    const uint32_t now = WorldClock();
    // The signed difference keeps working when the 32-bit clock wraps. With NextBlink at
    // 0x000000B8 and now at 0xFFFFFFF8 the difference is -192, so it waits, while a plain
    // comparison would blink too early.
    if (static_cast<int32_t>(now - NextBlink) < 0) return;
    State = !State;
    SetBmp(State ? Solid : Blank, 0);
    NextBlink = now + 200;
}

// The cast is unchecked, so this event may be pushed only onto a CursorClass, as that class's
// constructor does.
int CursorEvent::DoIt(Sprite* s, int)
{
    static_cast<CursorClass*>(s)->Flash();
    return 1;
}

FSDoneButton::FSDoneButton(VBBWindow* window) : Sprite(LoadEditorPicture("fulscdon", false), 0), Window(window)
{
    if (Bmp) {
        W = static_cast<float>(Bmp->Width);
        H = static_cast<float>(Bmp->Height);
    }
    Flags |= SF_CLICKABLE;
    // Depth 2000 keeps the button above the current screen, which EnterFSMode raises by 100. It
    // starts hidden and is shown only by EnterFSMode with a nonzero argument.
    SetCord(564, 426, 2000, 0);
    ShowSprite(this, false);
}

int FSDoneButton::SpriteClick()
{
    Window->Art->ExitFSMode();
    return 1;
}

// Creates all the advert screens, not just those of the current mode, because SaveVBBData later
// writes a record for every one of them. Window->Mode must already be set, since it decides the
// first screen shown.
VBBArtWindow::VBBArtWindow(int x, int y, int w, int h, VBBWindow* window) : WindowElement(nullptr), Window(window)
{
    SetCord(static_cast<float>(x), static_cast<float>(y), 0, 0);
    W = static_cast<float>(w);
    H = static_cast<float>(h);
    Members = new List();
    // The art window registers itself here, which is why VBBWindow ignores the result of
    // AddElement for it. Until this line CurrentScreen and Cursor return null.
    window->Art = this;
    for (int n = 0; n < kAdvertScreens; ++n) {
        Screens[n] = new VBBScreen(n, window);
        AddMemberSprite(this, Screens[n], true);
    }
    Index = window->Mode == VBB_QUICK_MODE ? 4 : 0;
    Current = Screens[Index];
    ShowSprite(Current, true);
    Cursor = new CursorClass();
    AddMemberSprite(this, Cursor, false);
    ShowCursorFor(Current);
    Done = new FSDoneButton(window);
    AddMemberSprite(this, Done, false);
}

// The cursor marks where a new element goes, so it is hidden once the screen holds
// kAdvertMaxElements.
void VBBArtWindow::ShowCursorFor(VBBScreen* s)
{
    ShowSprite(Cursor, s->ElementCount < kAdvertMaxElements);
}

// Steps to the next screen of the mode's own set and wraps: quick mode goes 4, 5, 4, and the other
// mode 0, 1, 2, 3, 0. The screen being left has its selection settled first, so it is in a
// consistent state when it comes round again.
void VBBArtWindow::NextVBB()
{
    ++Index;
    if (Window->Mode == VBB_QUICK_MODE && Index > 5) Index = 4;
    if (Window->Mode != VBB_QUICK_MODE && Index > 3) Index = 0;
    VBBScreen* old = Current;
    if (old->Selected) old->Selected->TurnOffOutline();
    old->Selected = nullptr;
    if (old->ElementCount >= kAdvertMaxElements) {
        // A full screen offers no cursor: its newest element is selected.
        old->ForEachElement([old](VBBScreenElement* e) {
            if (!old->Selected) old->Selected = e;
        });
        if (old->Selected) old->Selected->TurnOnOutline();
    }
    Window->ClearAd->SetMode(CLEARAD_CLEAR);
    ShowSprite(old, false);
    Current = Screens[Index];
    ShowSprite(Current, true);
    Window->Timer->ShowOnTime(-1);
    ShowCursorFor(Current);
    if (Window->PanelKind == WIN_BACKGROUNDS) {
        // An index outside the list gives a null name instead of reading past the loaded
        // backgrounds. The backgrounds panel is already open here, so the call below only moves
        // its selection to the new screen's background.
        const char* name = Window->BackgroundCount > 0 && Current->BackgroundIndex < Window->BackgroundCount
            ? Window->Backgrounds[Current->BackgroundIndex]->Name
            : nullptr;
        Window->ActivateGraphicSelectionWin(Window->Backgrounds, WIN_BACKGROUNDS, Window->BackgroundCount, name);
    }
}

// Enlarges the current screen from the half-size preview to 640 by 480 and raises it over the
// panels. The selection is put aside in SavedSelection so that no outline is drawn. Each raise of
// 100 to Z and NextDepth has to be taken back by one ExitFSMode on the same screen.
void VBBArtWindow::EnterFSMode(int showDone)
{
    Flags |= SF_DIRTY;
    SetCord(0, 0, 0, 0);
    W = 640;
    H = 480;
    Current->ScaleX = Current->ScaleY = 0x10000;
    Current->SetCord(Current->X, Current->Y, Current->Z + 100, 0);
    Current->NextDepth += 100;
    Current->AdjustScale(VIEW_FULL);
    Current->Flags |= SF_DIRTY;
    Window->ClipPanel->NoHilites();
    SavedSelection = Current->Selected;
    if (SavedSelection) SavedSelection->TurnOffOutline();
    Current->Selected = nullptr;
    if (showDone) ShowSprite(Done, true);
}

// Reverses EnterFSMode: position, size, half scale (0x8000 against 0x10000), the 100 taken off the
// depths, and the saved selection. The position and size repeat those VBBWindow's constructor
// gives the art window, so the two places must change together.
void VBBArtWindow::ExitFSMode()
{
    Flags |= SF_DIRTY;
    SetCord(159, 26, 0, 0);
    W = 320;
    H = 240;
    Current->ScaleX = Current->ScaleY = 0x8000;
    Current->SetCord(Current->X, Current->Y, Current->Z - 100, 0);
    Current->NextDepth -= 100;
    Current->Flags |= SF_CLICKABLE;
    Current->AdjustScale(VIEW_PREVIEW);
    ShowSprite(Done, false);
    Current->Selected = SavedSelection;
    if (SavedSelection)
        SavedSelection->TurnOnOutline();
    else
        ShowSprite(Cursor, true);
}

// Shows each screen of the current mode at full size, plays one frame into an off-screen bitmap
// and saves its pixels. It never returns to the preview, so it suits only an editor that is
// closing. A failure on one screen is printed and the others are still done.
void VBBArtWindow::SaveVBBsAsFiles()
{
    WorldClass* world = KGlob.World;
    if (!world) return;
    const int first = Window->Mode == VBB_QUICK_MODE ? 4 : 0;
    const int last = Window->Mode == VBB_QUICK_MODE ? 5 : 3;
    Bitmap* picture = new Bitmap(kAdvertScreenW, kAdvertScreenH, 0, &KGlob.Video, 16);
    std::vector<uint16_t> pixels(size_t(kAdvertScreenW) * kAdvertScreenH);
    for (int n = first; n <= last; ++n) {
        ShowSprite(Current, false);
        Index = n;
        Current = Screens[n];
        ShowSprite(Current, true);
        // The zero keeps the Done button out of the rendered picture.
        EnterFSMode(0);
        // A background smaller than the screen shows black around it, not
        // the editor's panels below.
        picture->Clear();
        world->SpriteDrawTarget(picture);
        world->PlayMovie(1, 0, nullptr, 0);
        // The draw target is reset straight after the frame, ahead of the checks below, so that
        // the early continue cannot leave the world drawing into this bitmap, which is deleted at
        // the end.
        world->SpriteDrawTarget(nullptr);
        BITMAP* b = picture->AllegBmp;
        if (!b || bitmap_color_depth(b) != 16) {
            std::fprintf(stderr, "advert screen %d: no picture to render into\n", n + 1);
            continue;
        }
        // Rows are copied one at a time through the line pointers into one unbroken block. Each
        // pixel takes 2 bytes, which is why any depth other than 16 was turned away above.
        for (int y = 0; y < kAdvertScreenH; ++y)
            std::memcpy(&pixels[size_t(y) * kAdvertScreenW], b->line[y], size_t(kAdvertScreenW) * 2);
        std::string why;
        if (!SaveAdvertScreenImage(n, pixels.data(), &why))
            std::fprintf(stderr, "advert screen %d: %s\n", n + 1, why.c_str());
    }
    delete picture;
}

// Order matters here: the picture lists and panels are built before the art window and buttons,
// and the panel flags are set to zero before the keyboard is opened at the end.
VBBWindow::VBBWindow(int x, int y, int w, int h, int mode, VBBMenuClass* menu)
    : Window(x, y, w, h), Menu(menu), Mode(mode)
{
    Bitmap* back = LoadEditorPicture("vbbmenu", false);
    if (back) SetBmp(back, 0);
    LoadVBBData();
    static const char* const kFontNames[] = {"Bureau", "Eukalyptus", "Pinus Nigra", "Parrotia"};
    for (int i = 0; i < 4; ++i) Fonts[i] = new VBBFont(kFontNames[i], 110, 80, 50, this);
    CurrentFont = Fonts[0];
    ClipArtCount = 0;
    LoadClipArt();
    BackgroundCount = 0;
    // The editor's own backgrounds come first, then the machine's. Both go into one list, so when
    // it fills up it is the later folder's pictures that are left out.
    SetupBckNameArray(FileLoc, 0);
    SetupBckNameArray(MachinePath(machine::kAdvertScreensFolder).c_str(), 0);
    Red = Green = Blue = 0;
    Justify = JUSTIFY_FREE;
    ClipPanel = new ClipArtCtrl("clipbkg", this);
    AddElement(ClipPanel, 0, 293);
    KeyPanel = new KeybrdCtrl("keyboard", this);
    AddElement(KeyPanel, 0, 293);
    FontPanel = new FontCtrl("fontbkg", this);
    AddElement(FontPanel, 0, 293);
    AddElement(new VBBArtWindow(159, 26, 320, 240, this), 159, 26);

    Timer = new TimerButton(LoadEditorPicture("timer", true), this);
    AddElement(Timer, 3, 23);
    FullScreen = new FullScreenButton(LoadEditorPicture("fullscrn", true), this);
    AddElement(FullScreen, 3, 83);
    ClearAd = new ClearAdButton(LoadEditorPicture("clearad", true), this);
    AddElement(ClearAd, 3, 143);
    OpScreen = new OpScreenButton(LoadEditorPicture("opscrbut", true), this);
    AddElement(OpScreen, 3, 203);
    FontsBtn = new FontsButton(LoadEditorPicture("font", true), this);
    AddElement(FontsBtn, 485, 23);
    BackgroundBtn = new BackgroundButton(LoadEditorPicture("bkgcolor", true), this);
    AddElement(BackgroundBtn, 485, 83);
    ClipArtBtn = new ClipArtButton(LoadEditorPicture("clipart", true), this);
    AddElement(ClipArtBtn, 485, 143);
    Exit = new ExitButton(LoadEditorPicture("exit", true), this);
    AddElement(Exit, 485, 203);

    PanelKind = WIN_NONE;
    FontPanelShown = 0;
    KeyboardShown = 0;
    ExitCode = 0;
    // ActivateKeyboard returns at once if KeyboardShown is set, so it has to come after the flags
    // are cleared. It also hides the other two panels, which must therefore exist by now.
    ActivateKeyboard(VBB_NO_ELEMENT);
}

// Saving comes first because it needs the art window's screens and the table, which is freed
// further down. The lists are walked to their full room, not to their counts; deleting a null
// entry does nothing.
VBBWindow::~VBBWindow()
{
    SaveVBBData();
    for (VBBFont*& f : Fonts) {
        delete f;
        f = nullptr;
    }
    delete[] Table;
    Table = nullptr;
    for (int i = 0; i < VBB_LIST_ROOM; ++i) {
        delete Backgrounds[i];
        delete ClipArt[i];
    }
}

// Returns null until the art window exists, so callers that may run early have to check.
VBBScreen* VBBWindow::CurrentScreen() const
{
    return Art ? Art->Current : nullptr;
}

CursorClass* VBBWindow::Cursor() const
{
    return Art ? Art->Cursor : nullptr;
}

// Allocates the table that SaveVBBData later writes back and the destructor frees. If loading
// fails the editor still opens, and KeepFiles then decides whether anything may be saved at
// closing.
void VBBWindow::LoadVBBData()
{
    Table = new uint8_t[kAdvertTableSize];
    std::string why;
    if (!LoadAdvertTableImage(Table, &why, &KeepFiles) && !why.empty())
        std::fprintf(stderr, "advert editor: %s; %s\n", why.c_str(),
            KeepFiles ? "the advert screens on show are kept and this run's changes are not saved"
                      : "screens that could not be read start empty");
}

// Writes nothing when KeepFiles is set, which protects adverts that could not be loaded from being
// replaced. Pictures are rendered for the current mode's screens only, but the records of all
// screens are encoded, each at n times the record size in the table.
void VBBWindow::SaveVBBData()
{
    if (!Art || !Table || KeepFiles) return;
    Art->SaveVBBsAsFiles();
    for (int n = 0; n < kAdvertScreens; ++n) {
        AdvertScreenRecord r;
        Art->Screens[n]->ToRecord(&r);
        EncodeAdvertScreen(r, Table + n * sizeof(AdvertScreenData));
    }
    std::string why;
    if (!SaveAdvertTableImage(Table, &why)) std::fprintf(stderr, "advert editor: %s\n", why.c_str());
}

// Appends matching files to the list and advances the caller's count, so several folders can share
// one list. A folder with no match changes nothing. The new entries belong to the list and are
// deleted by VBBWindow's destructor.
void VBBWindow::AddPicturesFrom(const std::string& pattern, WindowSelectionClass** list, int* count, bool backgrounds)
{
    struct al_ffblk info;
    if (al_findfirst(pattern.c_str(), &info, FA_RDONLY | FA_ARCH) != 0) return;
    do {
        // Leaves the loop rather than the function, so that al_findclose still ends the search.
        if (*count >= VBB_LIST_ROOM) break;
        // In a do-while loop, continue goes to the condition, so al_findnext still moves on to the
        // next file.
        if (!HasPictureExtension(info.name)) continue;
        WindowSelectionClass* entry = backgrounds
            ? static_cast<WindowSelectionClass*>(new BackgroundClass(info.name, this))
            : new ClipArtClass(info.name, this);
        list[(*count)++] = entry;
    } while (al_findnext(&info) == 0);
    al_findclose(&info);
}

// With plain zero, "backs/" is joined directly to the folder, which must therefore end in a
// separator; otherwise the separator is added. The result is the total number of backgrounds so
// far, not the number this call added.
int VBBWindow::SetupBckNameArray(const char* folder, int plain)
{
    char pattern[600];
    std::snprintf(pattern, sizeof pattern, plain ? "%s/*.*" : "%sbacks/*.*", folder);
    AddPicturesFrom(pattern, Backgrounds, &BackgroundCount, true);
    return BackgroundCount;
}

void VBBWindow::LoadClipArt()
{
    char pattern[600];
    std::snprintf(pattern, sizeof pattern, "%sclipart/*.*", FileLoc);
    AddPicturesFrom(pattern, ClipArt, &ClipArtCount, false);
    std::snprintf(pattern, sizeof pattern, "%svbb/clipart/*.*", MachinePath(machine::kAdvertsFolder).c_str());
    AddPicturesFrom(pattern, ClipArt, &ClipArtCount, false);
}

// Returns 0 both for the first background and for a name that is not found or is null, so a caller
// cannot tell these apart from the result.
int VBBWindow::FindBckInx(const char* name) const
{
    for (int i = 0; i < BackgroundCount; ++i)
        if (Backgrounds[i] && Backgrounds[i]->Name && name && std::strcmp(Backgrounds[i]->Name, name) == 0) return i;
    return 0;
}

int VBBWindow::CheckFileWithExt(const char* base, const char* ext)
{
    const std::string path = std::string(base) + ext;
    return exists(path.c_str()) ? 1 : 0;
}

// Drops a three-letter extension, if there is one, and tries five others in turn. "logo.img"
// therefore counts as present when "logo.pcx" exists, and ".img" itself is not among those tried.
int VBBWindow::GraphicExists(const char* path)
{
    std::string base = path;
    if (base.size() >= 4 && base[base.size() - 4] == '.') base.resize(base.size() - 4);
    for (const char* ext : {".spr", ".tga", ".pcx", ".jpg", ".flc"})
        if (CheckFileWithExt(base.c_str(), ext)) return 1;
    return 0;
}

// Swaps the bottom panel to the keyboard. A clip art element brings it up only in place of the
// font panel, so an open picture panel stays when clip art is chosen.
void VBBWindow::ActivateKeyboard(int type)
{
    if (KeyboardShown) return;
    if (type == VBB_CLIPART && !FontPanelShown) return;
    ShowSprite(ClipPanel, false);
    ShowSprite(FontPanel, false);
    ShowSprite(KeyPanel, true);
    // KeyboardShown, FontPanelShown and PanelKind together record which panel is up. Each Activate
    // method sets its own and clears the others; a stale one would make a later call return early
    // with the wrong panel on show.
    FontPanelShown = 0;
    PanelKind = WIN_NONE;
    KeyboardShown = 1;
    ReportLayout("keyboard");
}

void VBBWindow::ActivateFontCtrl()
{
    if (FontPanelShown) return;
    ShowSprite(ClipPanel, false);
    ShowSprite(KeyPanel, false);
    ShowSprite(FontPanel, true);
    FontPanel->HiliteSize(0);
    VBBScreen* s = CurrentScreen();
    // With nothing selected, the panel shows the size the next element will get. With a text
    // selected, it shows that text's font and size instead.
    if (s && !s->Selected) {
        FontPanel->HiliteSize(s->NewSize);
    } else if (s && s->Selected->Type == VBB_TEXT) {
        FontPanel->HiliteOneByFont(s->Selected->Font, 0);
        s->Selected->Flags |= SF_DIRTY;
        // TextSize is three above the number HiliteSize takes, so a TextSize of 4 lights size 1.
        FontPanel->HiliteSize(s->Selected->TextSize - 3);
    }
    KeyboardShown = 0;
    PanelKind = WIN_NONE;
    FontPanelShown = 1;
    ReportLayout("fonts");
}

// Opens the picture panel for one kind of list and then moves its selection to the given name. If
// that kind is already open, only the selection moves.
void VBBWindow::ActivateGraphicSelectionWin(WindowSelectionClass** list, int kind, int count, const char* name)
{
    if (PanelKind != kind) {
        ClipPanel->ItemCount = count;
        for (int k = 0; k < 4; ++k) {
            ClipPanel->Slots[k]->Kind = kind;
            // The test keeps a list with fewer than four pictures from being read past its end.
            if (k < count) ClipPanel->Slots[k]->SetWinGraphic(list[k]->GetBmp(), list[k]->Name, kind, k);
        }
        VBBScreen* s = CurrentScreen();
        if (kind == WIN_BACKGROUNDS) {
            ClipPanel->DisableSizeButtons();
        } else {
            ClipPanel->EnableSizeButtons();
            FontPanel->HiliteOneByFont(FirstFont(), 0);
            // A selected text is let go when clip art opens and the screen has room, and the
            // cursor is shown in its place. On a full screen the text stays selected, since no
            // further element could be added.
            if (s && s->Selected && s->Selected->Type == VBB_TEXT && s->ElementCount < kAdvertMaxElements) {
                s->Selected->TurnOffOutline();
                s->Selected = nullptr;
                ShowSprite(Cursor(), true);
            }
            // This also covers a text that was deselected just above, so such a screen starts its
            // new clip art at the large size.
            if (s && !s->Selected) {
                s->NewSize = VBB_LARGE;
                ClipPanel->HiliteSizeButtonByCmd(VBB_LARGE);
            }
        }
        ShowSprite(KeyPanel, false);
        ShowSprite(FontPanel, false);
        ShowSprite(ClipPanel, true);
        KeyboardShown = 0;
        FontPanelShown = 0;
        PanelKind = kind;
        ReportLayout(kind == WIN_BACKGROUNDS ? "backgrounds" : "clipart");
    }
    ClipPanel->SetWinSelections(MOVE_TO_NAME, -1, name);
}

namespace {

struct Box {
    int x, y, w, h;
    // Within o, side pixels in from its sides, foot pixels from its foot and
    // top pixels from its head (a negative inset lets a box run that far
    // over).
    bool Inside(const Box& o, int side, int foot, int top) const
    {
        return x >= o.x + side && y >= o.y + top && x + w <= o.x + o.w - side && y + h <= o.y + o.h - foot;
    }
    // The comparisons are strict, so boxes that only share an edge do not meet: one at x 0 with
    // width 10 does not meet one at x 10.
    bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

bool Shown(const Sprite* s)
{
    return !(s->Flags & SF_DISABLED) && s->W > 0 && s->H > 0;
}

const char* TextOf(const Sprite* s)
{
    return s->Text && s->Text->Text && s->Text->Text[0] ? s->Text->Text : nullptr;
}

// Copies the sprite members into a vector, because CheckTexts goes through them again for each
// text it finds. A sprite without a member list gives an empty result.
std::vector<Sprite*> MembersOf(Sprite* s)
{
    std::vector<Sprite*> out;
    if (!s->Members) return out;
    List walk(s->Members);
    while (walk.Current) {
        if (Sprite* m = dynamic_cast<Sprite*>(static_cast<Group*>(walk.Current))) out.push_back(m);
        walk.Advance(1);
    }
    return out;
}

void TellOverlap(const char* text, const Box& b, const char* with)
{
    std::string line;
    // Double quotes become single ones so that the quoted text in the report ends where it should,
    // and the text is cut at 60 characters.
    for (const char* p = text; *p && line.size() < 60; ++p) line += *p == '"' ? '\'' : *p;
    ProgramReport(
        "text overlap \"%s\" box %dx%d at %d,%d with %s screen adverteditor", line.c_str(), b.w, b.h, b.x, b.y, with);
}

// The first shown text of a control (its own or a member's), or none.
const char* FirstText(Sprite* s)
{
    if (const char* text = TextOf(s)) return text;
    for (Sprite* m : MembersOf(s))
        if (Shown(m))
            if (const char* text = FirstText(m)) return text;
    return nullptr;
}

// Every shown text inside the sprite (at x, y on the screen), and every
// control that carries one, lies within its frame (side pixels in from its
// sides, foot pixels from its foot; the panels' titles head them from their
// top edge),
// and no picture beside a text covers part of it: a picture under the
// whole text is its ground, one under a part of it hides letters. A
// control's caption may run 2 pixels over its face (its text is centred
// in the box).
void CheckTexts(Sprite* parent, int x, int y, int side, int foot, const char* frame)
{
    // Member positions are relative to their parent, so x and y carry the parent's place on the
    // screen down through the recursion.
    const Box outer{x, y, static_cast<int>(parent->W), static_cast<int>(parent->H)};
    const std::vector<Sprite*> members = MembersOf(parent);
    for (Sprite* m : members) {
        if (!Shown(m)) continue;
        const Box b{
            x + static_cast<int>(m->X), y + static_cast<int>(m->Y), static_cast<int>(m->W), static_cast<int>(m->H)};
        const char* text = TextOf(m);
        const char* carried = FirstText(m);
        // The top inset is the foot value only when that is negative. A panel with foot 4 gets 0,
        // so titles may touch its top edge, while a caption with foot -2 may run 2 pixels over at
        // the top as well.
        if (carried && !b.Inside(outer, side, foot, std::min(foot, 0))) TellOverlap(carried, b, frame);
        if (text) {
            for (Sprite* other : members) {
                if (other == m || !Shown(other) || TextOf(other) || !other->Bmp) continue;
                const Box o{x + static_cast<int>(other->X), y + static_cast<int>(other->Y), static_cast<int>(other->W),
                    static_cast<int>(other->H)};
                if (b.Meets(o) && !b.Inside(o, 0, 0, 0)) {
                    char with[64];
                    std::snprintf(with, sizeof with, "a picture at %d,%d", o.x, o.y);
                    TellOverlap(text, b, with);
                }
            }
        }
        // Below the first level, each control becomes the frame for its own members, with the
        // 2-pixel allowance on every side.
        CheckTexts(m, b.x, b.y, -2, -2, "its control's edge");
    }
}

} // namespace

// Checks only the bottom panel that is showing, but all the main buttons, whatever panel is open.
// The null tests let it skip controls that have not been made.
void VBBWindow::ReportLayout(const char* panel)
{
    if (!ProgramReportOn()) return;
    // The bottom panels' frames are drawn 4 pixels in from their edge: a
    // control keeps 4 pixels clear of them at the sides (closer, it reads
    // as touching the frame); the lowest rows reach down to the frame at
    // the foot, where the panel meets the screen's. The main buttons'
    // captions lie on their faces.
    for (Sprite* p : {static_cast<Sprite*>(ClipPanel), static_cast<Sprite*>(KeyPanel), static_cast<Sprite*>(FontPanel)})
        if (p && Shown(p)) CheckTexts(p, static_cast<int>(p->X), static_cast<int>(p->Y), 8, 4, "the panel's frame");
    for (Sprite* b : {static_cast<Sprite*>(Timer), static_cast<Sprite*>(FullScreen), static_cast<Sprite*>(ClearAd),
             static_cast<Sprite*>(OpScreen), static_cast<Sprite*>(FontsBtn), static_cast<Sprite*>(BackgroundBtn),
             static_cast<Sprite*>(ClipArtBtn), static_cast<Sprite*>(Exit)})
        if (b) CheckTexts(b, static_cast<int>(b->X), static_cast<int>(b->Y), 0, 0, "its button's edge");
    // Chosen by a touch inside a frame that may have been drawn before the
    // touch was handled, or before the first frame: the panel stands once
    // the next whole frame has shown it.
    PanelStands.Showing((std::string("adverteditor.") + panel).c_str());
}

void VBBWindow::FramePlayed()
{
    // The panels are put in place at once, never slid in.
    PanelStands.Frame(true);
}

// FileLoc is switched to the editor's art folder before the window is built, because the window
// loads its clip art and backgrounds through it. The old value is kept for the destructor.
VBBMenuClass::VBBMenuClass(KorbaGlobals* globals, int quick) : Globals(globals), Window(nullptr)
{
    std::snprintf(SavedFileLoc, sizeof SavedFileLoc, "%s", FileLoc);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", MachinePath(machine::kAdvertEditorArtFolder).c_str());
    // The key sound lies with the editor's pictures.
    AddPreWave("tw-key", 2);
    if (textSystem) {
        textSystem->SetCurrentLanguage(static_cast<int>(NVRAMData.CurrentLanguage));
        textSystem->LoadTranslations("vbb");
    }
    SetTextReportScreen("adverteditor");
    Window = new VBBWindow(0, 0, 640, 480, quick ? VBB_QUICK_MODE : VBB_SYSTEM_MODE, this);
}

// The window goes first, since closing it saves the adverts and still renders screens. Only then
// are the report screen and FileLoc put back for the rest of the program.
VBBMenuClass::~VBBMenuClass()
{
    delete Window;
    SetTextReportScreen(nullptr);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", SavedFileLoc);
}

// Plays one frame per pass until something sets ExitCode. The result is 1 however the editor was
// left. Nothing is saved here; that happens when the menu object, and with it the window, is
// deleted.
int VBBMenuClass::ProcessVBB()
{
    while (Window->ExitCode == 0) {
        Globals->World->PlayMovie(1, 0, nullptr, 0);
        // Comes after PlayMovie because it tells PanelStands that a whole frame has now been
        // shown.
        Window->FramePlayed();
        Globals->System.CheckKey();
        // A stop request for the machine leaves the editor as ESC does.
        if (Globals->System.LastKey == 27 || StopRequest::Pending()) Window->ExitCode = 2;
    }
    return 1;
}
