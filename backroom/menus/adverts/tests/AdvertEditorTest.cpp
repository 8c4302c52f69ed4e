// The advert editor on the sprite tests' world: the table and the rendered
// screens it leaves behind, typing, clip art, fonts, the panels' scrolling,
// the full-screen view, and what a hostile table does to it. Touches are
// delivered to the editor's own sprites with the touch point set, as the
// world's hit test would.
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AdvertTable.h"
#include "ImageFiles.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "SpriteText.h"
#include "TestFiles.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "ToolkitWorld.h"
#include "VBBEditor.h"
#include "kglob.h"

using namespace toolkit_test;

namespace {

// The trailing slash matters: the tests append names such as "clipart/star.tga" to this path
// directly, and it is a path on the machine, so it still has to pass through MachinePath before a
// file is opened.
const std::string kEditor = "/usr/local/share/orvel/menugraphics/vbb/";

// Lays down a picture of one flat colour so that a test can later recognise it in a rendered
// screen by a single pixel. It is called before Open, so that the art is in place when the editor
// starts. A failed save ends this helper, not the calling test.
void WritePicture(const std::string& machinePath, int w, int h, int colour)
{
    const std::string path = MachinePath(machinePath);
    MakeFolders(path.substr(0, path.rfind('/')));
    // The bitmap is made 16 bits deep whatever the current colour depth, so that the colour
    // argument is a 5-6-5 pixel value, as are the values the tests compare it with.
    BITMAP* b = create_bitmap_ex(16, w, h);
    clear_to_color(b, colour);
    ASSERT_TRUE(SaveTGAFile(path.c_str(), b)) << path;
    destroy_bitmap(b);
}

// A file that is not there has to read as an empty string: several tests take empty() as proof
// that a screen was not rendered.
std::string ReadFile(const std::string& path)
{
    return testsupport::ReadText(path);
}

std::string ScreenFile(int n)
{
    char path[512];
    AdvertScreenPath(n, path, sizeof path);
    return path;
}

// Reads one pixel of a rendered screen: eight bytes of header, then rows of 640 pixels, two bytes
// each, low byte first. For (25, 45) the offset is 8 + 2 * (45 * 640 + 25) = 57658. The string
// must hold the whole picture, as the index is not checked here.
uint16_t ImgPixel(const std::string& img, int x, int y)
{
    const size_t at = 8 + 2 * (size_t(y) * 640 + x);
    return uint16_t(uint8_t(img[at]) | uint8_t(img[at + 1]) << 8);
}

// Within one step of each 5-6-5 component: the compositor rounds.
::testing::AssertionResult Near(uint16_t got, uint16_t want)
{
    // The components are compared apart because one step of red changes the 16-bit value by 2048
    // while one step of blue changes it by 1. Against 0x07C0, whose green is 62, greens of 61 to
    // 63 pass.
    const int d[3] = {(got >> 11) - (want >> 11), ((got >> 5) & 63) - ((want >> 5) & 63), (got & 31) - (want & 31)};
    for (int v : d)
        if (v < -1 || v > 1) return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
    return ::testing::AssertionSuccess();
}

// Each test opens the editor, drives its sprites, and mostly closes it again before looking at the
// disk, because closing is what renders the screens and writes the table. Within a test the editor
// can be opened more than once, which is how loading back a saved table is checked.
class AdvertEditor : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        NVRAMData.CurrentLanguage = 1;
        // The advert folder and the editor's art are both removed, so a test starts with no table,
        // no rendered screens and just the pictures it writes itself. The quotes keep a root path
        // with blanks in one piece for the shell.
        std::system(("rm -rf '" + MachinePath("/var/orvel/ads") + "' '" + MachinePath(kEditor) + "'").c_str());
        std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", "/nowhere/");
    }
    void TearDown() override
    {
        // The editor goes before the world it lives in: its closing work still renders and saves,
        // which must happen while the toolkit is up.
        editor.reset();
        ToolkitWorld::TearDown();
    }
    // With quick at 0 the editor starts on screen index 0 and renders indices 0 to 3; with -1 it
    // starts on index 4 and renders 4 and 5. The window pointer is borrowed from the editor and
    // holds until Close.
    void Open(int quick = 0)
    {
        editor = std::make_unique<VBBMenuClass>(&KGlob, quick);
        w = editor->Window;
    }
    // Closing renders the owned screens and writes the table.
    void Close()
    {
        editor.reset();
        // The window went with the editor, so S(), Key() and the touch helpers may not be used
        // again until the next Open.
        w = nullptr;
    }
    // Decodes record n, counted from 0, from the table on disk, so it shows what was last saved
    // and not what an open editor holds.
    AdvertScreenRecord Record(int n)
    {
        const std::string table = ReadFile(MachinePath(machine::kAdvertTableFile));
        AdvertScreenRecord r;
        EXPECT_EQ(table.size(), kAdvertTableSize);
        // A table shorter than expected is passed to the decoder with a length of 0, so that no
        // byte beyond the string is read. The size check above is an EXPECT because an ASSERT
        // cannot be used in a function that returns a value.
        DecodeAdvertScreen(reinterpret_cast<const uint8_t*>(table.data()) + n * sizeof(AdvertScreenData),
            table.size() >= kAdvertTableSize ? sizeof(AdvertScreenData) : 0, &r);
        return r;
    }
    VBBScreen* S() { return w->CurrentScreen(); }
    // Finds a key by its exact caption, which is markup for the ampersand and words for keys such
    // as "BACK SPACE". An unknown caption records a test failure and gives null.
    KeyBoardKey* Key(const char* text)
    {
        ListT<KeyBoardKey> walk(w->KeyPanel->Members);
        for (; walk.Current; walk.Advance(1))
            if (std::strcmp(walk.Current->KeyText, text) == 0) return walk.Current;
        ADD_FAILURE() << "no key " << text;
        return nullptr;
    }
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            // The ampersand key carries its markup as caption, so one press of it adds five bytes
            // to the text, which the length test depends on.
            const std::string text = c == '&' ? "&amp;" : std::string(1, c);
            Key(text.c_str())->SpriteClick();
        }
    }
    // A touch on the preview at preview position (x, y).
    void TouchPreview(int x, int y)
    {
        // The preview's top left corner is at (159, 26) on the screen, and the sprites read the
        // touch point from KGlob. Preview position (40, 50) therefore becomes screen point (199,
        // 76). The point has to be set before the click is delivered.
        KGlob.Mouse.LastX = 159 + x;
        KGlob.Mouse.LastY = 26 + y;
        S()->SpriteClick();
    }
    // Touches a sprite placed in preview coordinates exactly at its top left corner. The buttons
    // are cleared afterwards so that the touch counts as let go and a later frame does not carry
    // on a drag.
    void Touch(Sprite* s)
    {
        KGlob.Mouse.LastX = static_cast<int>(s->X) + 159;
        KGlob.Mouse.LastY = static_cast<int>(s->Y) + 26;
        s->SpriteClick();
        KGlob.Mouse.LastButtons = 0;
    }
    // The world may have no picture list yet, which counts as 0 pictures.
    int WorldPictures() const { return world->BmpList ? List(static_cast<ListObj*>(world->BmpList)).Count() : 0; }

    std::unique_ptr<VBBMenuClass> editor;
    VBBWindow* w = nullptr;
};

// Nothing is typed or chosen here: opening and closing alone must create a table of full size and
// pictures for screens with no elements and a display time of 0.
TEST_F(AdvertEditor, FreshMachineGetsTheTableAndTheOwnedScreensRendered)
{
    Open();
    EXPECT_EQ(w->Art->Index, 0);
    EXPECT_EQ(w->KeyboardShown, 1);
    Close();
    struct stat st;
    ASSERT_EQ(stat(MachinePath(machine::kAdvertTableFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(kAdvertTableSize));
    for (int n = 0; n < 6; ++n) {
        const std::string img = ReadFile(ScreenFile(n));
        if (n >= 4) {
            EXPECT_TRUE(img.empty()) << "the system menu's editor renders screens 1 to 4 only";
            continue;
        }
        ASSERT_EQ(img.size(), kAdvertScreenFileSize) << n;
        EXPECT_TRUE(AdvertImageFits(reinterpret_cast<const uint8_t*>(img.data()), img.size()));
        const AdvertScreenRecord r = Record(n);
        EXPECT_EQ(r.ElementCount, 0);
        EXPECT_EQ(r.DisplaySeconds, 0u);
        EXPECT_STREQ(r.Background, "backa");
    }
}

TEST_F(AdvertEditor, TypedTextIsStoredAsMarkupAtTwiceThePreviewPosition)
{
    Open();
    // The touch on empty preview sets the cursor, and the element typed next starts there: (40,
    // 50) in the 320 by 240 preview is stored as (80, 100) for the 640 by 480 screen.
    TouchPreview(40, 50);
    EXPECT_EQ(static_cast<int>(w->Cursor()->X), 40);
    Type("H&B");
    VBBScreenElement* e = S()->Selected;
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->Text(), "H&amp;B");
    EXPECT_EQ(e->FileX, 80);
    EXPECT_EQ(e->FileY, 100);
    EXPECT_EQ(S()->DisplayTime, 5) << "typing switches the screen on";
    EXPECT_TRUE(IsHidden(w->Cursor())) << "an outlined element hides the cursor";
    Close();
    const AdvertScreenRecord r = Record(0);
    ASSERT_EQ(r.ElementCount, 1);
    EXPECT_EQ(r.DisplaySeconds, 5u);
    EXPECT_STREQ(r.Elements[0].Name, "H&amp;B");
    EXPECT_STREQ(r.Elements[0].FontName, "Bureau");
    EXPECT_EQ(r.Elements[0].Type, 1);
    EXPECT_EQ(r.Elements[0].Size, 3);
    EXPECT_EQ(r.Elements[0].X, 80);
    EXPECT_EQ(r.Elements[0].Y, 100);
    // The full-screen view adds 100 to the preview depths, so 102 means that the element stood at
    // depth 2 in the preview.
    EXPECT_EQ(r.Elements[0].Depth, 102) << "rendered screens are saved in their full-screen depths";
}

TEST_F(AdvertEditor, TextIsLimitedToFortyBytesAndBackSpaceRemovesTheLastOne)
{
    Open();
    TouchPreview(0, 0);
    Type(std::string(36, 'A'));
    // A key's text is taken whole or not at all: 36 + 5 = 41 bytes is over the limit of 40, so no
    // part of the markup may be stored, as a cut "&am" would no longer be valid markup.
    Type("&");
    EXPECT_EQ(std::strlen(S()->Selected->Text()), 36u) << "an & would make 41 bytes";
    // Four of these five letters fit, bringing 36 to 40; the F is refused, and so are the blanks
    // after it.
    Type("BCDEF");
    EXPECT_EQ(std::strlen(S()->Selected->Text()), 40u);
    Type(std::string(5, ' '));
    EXPECT_EQ(std::strlen(S()->Selected->Text()), 40u);

    TouchPreview(100, 100);
    Type("X");
    VBBScreenElement* x = S()->Selected;
    // The position is kept before BACK SPACE because the cursor must return to where the element
    // was, with fractions cut off. The element is still looked at after its removal, so removing
    // it has to hide it without freeing it at once.
    const float ex = x->X, ey = x->Y;
    Key("BACK SPACE")->SpriteClick();
    EXPECT_TRUE(IsHidden(x)) << "an emptied element is removed";
    EXPECT_EQ(S()->ElementCount, 1);
    EXPECT_FALSE(IsHidden(w->Cursor()));
    EXPECT_EQ(w->Cursor()->X, static_cast<float>(static_cast<int>(ex)));
    EXPECT_EQ(w->Cursor()->Y, static_cast<float>(static_cast<int>(ey)));
}

TEST_F(AdvertEditor, EnterStartsALineBelowAndBlanksArePlaceHolders)
{
    Open();
    TouchPreview(30, 40);
    Type("A B");
    VBBScreenElement* first = S()->Selected;
    EXPECT_STREQ(first->Text(), "A B");
    // The new line starts at the first line's top plus its displayed height, cut to a whole
    // preview pixel. The cut comes before the doubling, so the stored full-screen positions are
    // even numbers.
    const int below = static_cast<int>(first->Y + first->DispH);
    Key("ENTER")->SpriteClick();
    VBBScreenElement* line = S()->Selected;
    ASSERT_NE(line, first);
    EXPECT_STREQ(line->Text(), " ");
    EXPECT_EQ(line->FileX, 2 * static_cast<int>(first->X));
    EXPECT_EQ(line->FileY, 2 * below);
    EXPECT_EQ(static_cast<int>(w->Cursor()->Y), below);
    // The blank that ENTER put in holds the place of the empty line; the first real letter
    // replaces it, giving "W" and not " W". The blank inside "A B" was typed between letters and
    // stays.
    Type("W");
    EXPECT_STREQ(line->Text(), "W");
}

TEST_F(AdvertEditor, ElementsAreSavedNewestFirstWithoutTheDeletedOnes)
{
    Open();
    const char* words[] = {"ONE", "TWO", "THREE"};
    for (int i = 0; i < 3; ++i) {
        TouchPreview(10, 10 + 60 * i);
        Type(words[i]);
    }
    EXPECT_EQ(S()->ElementCount, 3);
    // Touch TWO: it comes to the front and the button turns to DELETE.
    VBBScreenElement* two = nullptr;
    S()->ForEachElement([&](VBBScreenElement* e) {
        if (std::strcmp(e->Text(), "TWO") == 0) two = e;
    });
    ASSERT_NE(two, nullptr);
    // A touch on an empty corner comes first, so that THREE, the element just typed, is no longer
    // selected and the touch on TWO is what selects it.
    TouchPreview(300, 230);
    Touch(two);
    EXPECT_EQ(S()->Selected, two);
    EXPECT_EQ(w->ClearAd->Mode, CLEARAD_DELETE);
    EXPECT_EQ(w->ClearAd->Bmp, w->ClearAd->Normal);
    w->ClearAd->SpriteClick();
    // The pointer is still read after the deletion, so a deleted element must remain allocated,
    // hidden, while the editor runs; it is left out when the table is saved.
    EXPECT_TRUE(IsHidden(two));
    EXPECT_EQ(w->ClearAd->Mode, CLEARAD_CLEAR);
    EXPECT_EQ(S()->ElementCount, 2);
    Close();
    const AdvertScreenRecord r = Record(0);
    ASSERT_EQ(r.ElementCount, 2);
    EXPECT_STREQ(r.Elements[0].Name, "THREE");
    EXPECT_STREQ(r.Elements[1].Name, "ONE");
    // ONE, TWO and THREE were made at preview depths 2, 3 and 4, saved with 100 added. Deleting
    // TWO does not close the gap, so 104 and 102 remain, the highest first.
    EXPECT_EQ(r.Elements[0].Depth, 104);
    EXPECT_EQ(r.Elements[1].Depth, 102);
}

TEST_F(AdvertEditor, TouchingAnElementBringsItToTheFrontAndLoadedDepthsRaiseTheNext)
{
    // A table whose screen 1 holds an element of depth 7.
    AdvertScreenRecord r;
    DefaultAdvertScreen(&r);
    r.ElementCount = 1;
    std::snprintf(r.Elements[0].Name, sizeof r.Elements[0].Name, "OLD");
    std::snprintf(r.Elements[0].FontName, sizeof r.Elements[0].FontName, "Parrotia");
    r.Elements[0].Size = 2, r.Elements[0].Justify = 1, r.Elements[0].Type = 1, r.Elements[0].X = 20;
    // Colours are stored as offsets from white, so a green of -255 with red and blue at 0 is a
    // valid colour that matches no swatch.
    r.Elements[0].Y = 40, r.Elements[0].Depth = 7, r.Elements[0].Green = -255;
    std::vector<uint8_t> image(kAdvertTableSize);
    AdvertScreenRecord blank;
    DefaultAdvertScreen(&blank);
    // The table is saved as one whole image, so the other five records need valid default contents
    // too.
    for (int n = 0; n < 6; ++n) EncodeAdvertScreen(n == 0 ? r : blank, image.data() + n * sizeof(AdvertScreenData));
    std::string why;
    ASSERT_TRUE(SaveAdvertTableImage(image.data(), &why));

    Open();
    // Loading raises the next depth to the highest one found, here 7. The touch below gives the
    // element that depth and moves the counter on to 8, so whatever is touched or typed next lies
    // in front of it.
    EXPECT_EQ(S()->NextDepth, 7.0f);
    VBBScreenElement* old = nullptr;
    S()->ForEachElement([&](VBBScreenElement* e) { old = e; });
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old->GetFont()->GetName(), "Parrotia");
    EXPECT_EQ(old->FileX, 20);
    EXPECT_EQ(old->X, 10.0f);
    Touch(old);
    EXPECT_EQ(old->Z, 7.0f);
    EXPECT_EQ(S()->NextDepth, 8.0f);
    EXPECT_EQ(w->CurrentFont, old->GetFont()) << "touching a text element makes its font current";
    for (FontColorButton* c : w->FontPanel->Colours) EXPECT_FALSE(c->IsLit()) << "(0, -255, 0) is none of the eight";
    EXPECT_EQ(w->Green, -255) << "its colour becomes current";
}

TEST_F(AdvertEditor, FontPanelStyleAppliesToNewTextAndSwatchesHaveTheirColours)
{
    Open();
    EXPECT_EQ(w->FontPanel->Colours[7]->Swatch->GetPixel(10, 10), 0xFCC0);
    EXPECT_EQ(w->FontPanel->Colours[6]->Swatch->GetPixel(10, 10), 0xFD3D);
    w->FontsBtn->SpriteClick();
    EXPECT_EQ(w->FontPanelShown, 1);
    EXPECT_FALSE(IsHidden(w->FontPanel));
    EXPECT_TRUE(w->FontPanel->Sizes[2]->IsLit());
    // These choices must leave the font panel open, so that a customer can set style, colour,
    // placement and size one after the other.
    w->FontPanel->Styles[2]->SpriteClick();
    w->FontPanel->Colours[1]->SpriteClick();
    w->FontPanel->Justify[1]->SpriteClick();
    w->FontPanel->Sizes[0]->SpriteClick();
    ASSERT_FALSE(IsHidden(w->FontPanel));
    // The keyboard comes back through its small button.
    ListT<LittleKB> walk(w->FontPanel->Members);
    walk.Current->SpriteClick();
    EXPECT_EQ(w->KeyboardShown, 1);
    TouchPreview(5, 5);
    // The touch on the background puts the style back to the first font,
    // white and free placement: choose again.
    w->FontsBtn->SpriteClick();
    w->FontPanel->Styles[2]->SpriteClick();
    w->FontPanel->Colours[1]->SpriteClick();
    w->FontPanel->Justify[1]->SpriteClick();
    // The keyboard is brought up directly, since a touch on the preview background would put the
    // style just chosen back to its defaults.
    w->KeyPanel->Window->ActivateKeyboard(VBB_NO_ELEMENT);
    Type("HI");
    VBBScreenElement* e = S()->Selected;
    EXPECT_STREQ(e->GetFont()->GetName(), "Pinus Nigra");
    EXPECT_EQ(e->Green, -255);
    EXPECT_EQ(e->Blue, -255);
    EXPECT_EQ(e->GetJustify(), JUSTIFY_CENTRE);
    // Centring overrides the cursor's x of 5: the element is placed by its width in the 320-pixel
    // preview. One 50 pixels wide would stand at 135 and be stored at 270.
    EXPECT_EQ(static_cast<int>(e->X), static_cast<int>((320 - e->DispW) / 2));
    EXPECT_EQ(e->FileX, 2 * static_cast<int>(e->X));

    TouchPreview(300, 230);
    EXPECT_TRUE(w->FontPanel->Styles[0]->IsLit());
    EXPECT_FALSE(w->FontPanel->Styles[2]->IsLit());
    EXPECT_TRUE(w->FontPanel->Colours[0]->IsLit());
    // No lit button means free placement, so after the reset none of the placement buttons may be
    // lit.
    for (FontJustifyButton* j : w->FontPanel->Justify) EXPECT_FALSE(j->IsLit());
    EXPECT_TRUE(w->FontPanel->Sizes[2]->IsLit());
}

TEST_F(AdvertEditor, FlashingAButtonAddsNoPictureOnEveryTouch)
{
    WritePicture(kEditor + "timer.tga", 150, 50, 0x1234);
    Open();
    w->Timer->SpriteClick();
    // The count is taken after the first touch, which may add a picture for the flash; the five
    // touches after it must reuse what is there.
    const int after = WorldPictures();
    for (int i = 0; i < 5; ++i) w->Timer->SpriteClick();
    EXPECT_EQ(WorldPictures(), after);
    EXPECT_EQ(S()->DisplayTime, 5) << "six touches from 0: 5, 10, 15, 20, 0, 5";
}

TEST_F(AdvertEditor, TimerCyclesThroughItsTimes)
{
    Open();
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        // ProcessClick runs the button's command without the touch handling around it, so this
        // checks the sequence of times alone, from 0 through 20 and round again.
        w->Timer->ProcessClick();
        seen.push_back(S()->DisplayTime);
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 10, 15, 20, 0, 5}));
}

TEST_F(AdvertEditor, ClipArtPanelScrollsAndNeverDividesByZero)
{
    struct Case {
        int count;
        std::vector<std::pair<int, int>> moves; // how, value
        int first, slider;
    };
    // The expected sliders fit 241 * First / (count - 3), rounded down: with ten entries and First
    // at 4, 241 * 4 / 7 gives 137. The last position, count - 4, shows the full 241 instead, which
    // is why four entries give 241 at First 0. With three entries the divisor would be 0, so short
    // lists must stay at 0 without dividing.
    const Case cases[] = {
        {10, {{MOVE_BY, 4}}, 4, 137},
        {10, {{MOVE_BY, 4}, {MOVE_BY, 4}}, 6, 241},
        {10, {{MOVE_BY, 4}, {MOVE_BY, 4}, {MOVE_BY, -4}, {MOVE_BY, -4}}, 0, 0},
        {10, {{MOVE_SLIDER, 120}}, 3, 120},
        {2, {{MOVE_BY, 4}}, 0, 0},
        {3, {{MOVE_BY, 4}}, 0, 0},
        {3, {{MOVE_SLIDER, 100}}, 0, 0},
        {0, {{MOVE_TO, 0}}, 0, 0},
        {4, {{MOVE_BY, 1}}, 0, 241},
    };
    Open();
    for (const Case& c : cases) {
        // The panel is shared by the cases, so count, position and slider are put back before each
        // one; otherwise the end of one case would be the start of the next.
        w->ClipPanel->ItemCount = c.count;
        w->ClipPanel->First = 0;
        w->ClipPanel->SliderPos = 0;
        for (const auto& m : c.moves) w->ClipPanel->SetWinSelections(m.first, m.second, nullptr);
        EXPECT_EQ(w->ClipPanel->First, c.first) << c.count << " entries, " << c.moves.size() << " moves";
        EXPECT_EQ(w->ClipPanel->SliderPos, c.slider) << c.count << " entries";
    }
}

// "LARGE MEDIUM SMALL" ran together under the three buttons, MEDIUM
// smaller than a reader reads: each caption now stands under its own
// button, all three at one legible size, clear of each other, of the
// panel's frame (4 pixels inside its edge, and 4 more) and of the left arrow.
TEST_F(AdvertEditor, EachSizeCaptionStandsUnderItsOwnButtonAtOneLegibleSize)
{
    TextSystem engine(Coord(640, 480), Coord(16, 12));
    // The text system is in place before Open so that the captions are measured and laid out with
    // real fonts. It is a local object, so the editor must be closed and this pointer cleared
    // before the test returns.
    textSystem = &engine;
    Open();
    ClipArtCtrl* panel = w->ClipPanel;
    const int points = panel->SizeCaptions[0]->Text->PointSize;
    EXPECT_GE(TextSystem::PixelSize("menu", points), kLegibleMinimumPixels);
    int lastRight = -1; // the letters of the caption before, none for the first
    for (int i = 0; i < 3; ++i) {
        const Sprite* button = panel->Sizes[i];
        const Sprite* caption = panel->SizeCaptions[i];
        SCOPED_TRACE(caption->Text->Text);
        EXPECT_EQ(caption->Text->PointSize, points);
        // Centred under its button, below it.
        EXPECT_NEAR(caption->X + caption->W / 2, button->X + button->W / 2, 1.0f);
        EXPECT_GE(caption->Y, button->Y + button->H);
        EXPECT_LE(caption->Y + caption->H, panel->H - 4);
        // Its text fits its box at that size: drawn as it stands.
        TextDesc desc("menu", points);
        // The verdict must be a plain fit: a caption that needed a smaller size to fit its box
        // would no longer match its neighbours.
        EXPECT_EQ(FitTextDesc(engine, caption->Text->Text, true, desc, static_cast<int>(caption->W),
                      static_cast<int>(caption->H)),
            TextFitVerdict::Fits);
        // Its letters clear of the neighbour's by more than a space.
        engine.SetTextDescription(desc);
        const int ink = engine.GetTextSize(caption->Text->Text, -1, true).X();
        // The letters are centred in their box, so their left edge is half the unused width in
        // from it. For a box at 10, 60 wide, with 40 pixels of letters, they run from 20 to 60,
        // and the next caption's letters may start at 65 at the earliest.
        const int left = static_cast<int>(caption->X + (caption->W - ink) / 2);
        if (lastRight >= 0) {
            EXPECT_GE(left - lastRight, 5);
        }
        lastRight = left + ink;
        EXPECT_GE(caption->X, 8.0f);
    }
    EXPECT_LT(lastRight, panel->Left->X);
    // The buttons keep their commands.
    EXPECT_EQ(panel->Sizes[0]->GetSizeCmd(), VBB_LARGE);
    EXPECT_EQ(panel->Sizes[1]->GetSizeCmd(), VBB_MEDIUM);
    EXPECT_EQ(panel->Sizes[2]->GetSizeCmd(), VBB_SMALL);
    Close();
    textSystem = nullptr;
}

TEST_F(AdvertEditor, ClipArtAndBackgroundAreRenderedAtTheirPlaces)
{
    WritePicture("/var/orvel/ads/vbb/backs/backa.tga", 640, 480, 0x001F);
    // Colours that survive the picture files' five bits a component.
    WritePicture(kEditor + "backs/green.tga", 640, 480, 0x07C0);
    WritePicture(kEditor + "clipart/star.tga", 200, 100, 0xF800);
    Open();
    // One background comes from the machine's advert folder and one from the editor's own art, and
    // both folders must be counted.
    ASSERT_EQ(w->BackgroundCount, 2);
    ASSERT_EQ(w->ClipArtCount, 1);
    EXPECT_STREQ(w->ClipArt[0]->Name, "star");

    w->ClipArtBtn->SpriteClick();
    EXPECT_EQ(w->PanelKind, WIN_CLIPART);
    ASSERT_FALSE(IsHidden(w->ClipPanel->Slots[0]));
    EXPECT_TRUE(IsHidden(w->ClipPanel->Slots[1]));
    TouchPreview(10, 20);
    // The touch on the preview set the place for the picture, and the clip art panel is asked for
    // again before a picture is taken from it.
    w->ClipArtBtn->SpriteClick();
    w->ClipPanel->Sizes[2]->SpriteClick(); // SMALL for what comes next
    w->ClipPanel->Slots[0]->SpriteClick();
    VBBScreenElement* star = S()->Selected;
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Type, VBB_CLIPART);
    EXPECT_EQ(star->DispW, 25.0f);
    EXPECT_EQ(star->DispH, 12.5f);
    // Scales count 0x10000 as full size, so 0x2000 is an eighth: 200 by 100 becomes 25 by 12.5 in
    // the preview. MEDIUM below is 0x4000, a quarter, giving 50 pixels.
    EXPECT_EQ(star->ScaleX, 0x2000);
    EXPECT_EQ(star->FileX, 20);
    EXPECT_EQ(star->FileY, 40);
    w->ClipPanel->Sizes[1]->SpriteClick(); // MEDIUM on the selected picture
    EXPECT_EQ(star->DispW, 50.0f);
    EXPECT_EQ(star->ScaleX, 0x4000);
    EXPECT_EQ(S()->DisplayTime, 5);

    // The background panel shows the backgrounds; the green one is chosen.
    w->BackgroundBtn->SpriteClick();
    EXPECT_EQ(w->PanelKind, WIN_BACKGROUNDS);
    EXPECT_TRUE(IsHidden(w->ClipPanel->Sizes[0]));
    BottomCA* green = nullptr;
    // The slot is searched by name so that the test does not depend on the order in which
    // backgrounds are listed; hidden slots are passed over because they offer nothing to touch.
    for (BottomCA* slot : w->ClipPanel->Slots)
        if (!IsHidden(slot) && std::strcmp(slot->Name, "green") == 0) green = slot;
    ASSERT_NE(green, nullptr);
    green->SpriteClick();
    Close();

    const AdvertScreenRecord r = Record(0);
    EXPECT_STREQ(r.Background, "green");
    ASSERT_EQ(r.ElementCount, 1);
    EXPECT_STREQ(r.Elements[0].Name, "star");
    EXPECT_EQ(r.Elements[0].Size, 2);
    EXPECT_EQ(r.Elements[0].Type, 0);
    const std::string img = ReadFile(ScreenFile(0));
    ASSERT_EQ(img.size(), kAdvertScreenFileSize);
    // The picture at half size covers (20, 40) to (120, 90) over green.
    EXPECT_TRUE(Near(ImgPixel(img, 25, 45), 0xF800));
    // The first two points lie inside the picture, near opposite corners; the next two lie just
    // right of its edge at 120 and below its edge at 90, so a wrong scale or position shows up.
    EXPECT_TRUE(Near(ImgPixel(img, 110, 80), 0xF800));
    EXPECT_TRUE(Near(ImgPixel(img, 130, 45), 0x07C0));
    EXPECT_TRUE(Near(ImgPixel(img, 60, 100), 0x07C0));
    EXPECT_TRUE(Near(ImgPixel(img, 600, 400), 0x07C0));
    // Screens without elements show their background.
    EXPECT_TRUE(Near(ImgPixel(ReadFile(ScreenFile(1)), 300, 300), 0x001F));
}

TEST_F(AdvertEditor, DraggedElementsStayInsideThePreviewAndKeepFullScreenPositions)
{
    WritePicture(kEditor + "clipart/star.tga", 200, 100, 0xF800);
    Open();
    w->ClipArtBtn->SpriteClick();
    w->ClipPanel->Sizes[1]->SpriteClick(); // MEDIUM: 50 x 25 in the preview
    w->ClipPanel->Slots[0]->SpriteClick();
    VBBScreenElement* star = S()->Selected;
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->DispW, 50.0f);
    // Grabbed 5 pixels right of its left edge, dragged to x = 305 (and far
    // below the preview), released.
    KGlob.Mouse.LastX = 159 + static_cast<int>(star->X) + 5;
    KGlob.Mouse.LastY = 26 + static_cast<int>(star->Y) + 5;
    star->SpriteClick();
    const struct {
        int x, y;
        float wantX, wantY;
    } moves[] = {{159 + 100, 26 + 60, 95, 55}, {159 + 305, 26 + 500, 270, 215}, {100, 10, 0, 0}};
    for (const auto& m : moves) {
        KGlob.Mouse.LastX = m.x;
        KGlob.Mouse.LastY = m.y;
        KGlob.Mouse.LastButtons = 1;
        star->DoNextFrame();
        EXPECT_EQ(star->X, m.wantX);
        EXPECT_EQ(star->Y, m.wantY);
        EXPECT_EQ(star->FileX, 2 * static_cast<int>(m.wantX));
        EXPECT_EQ(star->FileY, 2 * static_cast<int>(m.wantY));
    }
    KGlob.Mouse.LastButtons = 0;
    // The release is noticed by a frame that sees no button down, so one frame has to run before
    // the drag counts as over.
    star->DoNextFrame();
    EXPECT_EQ(star->Dragging, 0);
    KGlob.Mouse.LastButtons = 1;
    KGlob.Mouse.LastX = 300;
    star->DoNextFrame();
    EXPECT_EQ(star->X, 0.0f) << "a new touch without a grab does not drag";
    KGlob.Mouse.LastButtons = 0;
}

TEST_F(AdvertEditor, FullScreenViewRestoresDepthsAndTheOutlinedElement)
{
    Open();
    TouchPreview(50, 50);
    Type("FS");
    VBBScreenElement* e = S()->Selected;
    // Both depths are noted before the view changes, since leaving the full screen must give back
    // exactly these values and not depths raised once more.
    const float z = e->Z, screenZ = S()->Z;
    w->FullScreen->SpriteClick();
    EXPECT_FALSE(IsHidden(w->Art->Done));
    EXPECT_EQ(S()->Z, screenZ + 100);
    EXPECT_EQ(e->Z, z + 100);
    EXPECT_EQ(e->X, static_cast<float>(e->FileX));
    EXPECT_EQ(S()->Selected, nullptr);
    w->Art->Done->SpriteClick();
    EXPECT_TRUE(IsHidden(w->Art->Done));
    EXPECT_EQ(S()->Z, screenZ);
    EXPECT_EQ(e->Z, z);
    EXPECT_EQ(S()->Selected, e);
    EXPECT_FALSE(IsHidden(e->Outline));
}

TEST_F(AdvertEditor, QuickMenuEditorOwnsScreensFiveAndSixAndKeepsTheOthers)
{
    Open();
    TouchPreview(0, 0);
    Type("KEEP");
    Close();
    // The picture of screen 1 is deleted so that its absence after the second run proves that the
    // quick menu's editor did not render a screen it does not own. The table is written whole all
    // the same, so the element on that screen must survive.
    std::remove(ScreenFile(0).c_str());
    Open(-1);
    EXPECT_EQ(w->Art->Index, 4);
    w->OpScreen->SpriteClick();
    EXPECT_EQ(w->Art->Index, 5);
    w->OpScreen->SpriteClick();
    EXPECT_EQ(w->Art->Index, 4);
    Close();
    EXPECT_TRUE(ReadFile(ScreenFile(0)).empty());
    EXPECT_EQ(ReadFile(ScreenFile(4)).size(), kAdvertScreenFileSize);
    EXPECT_EQ(ReadFile(ScreenFile(5)).size(), kAdvertScreenFileSize);
    const AdvertScreenRecord r = Record(0);
    ASSERT_EQ(r.ElementCount, 1);
    EXPECT_STREQ(r.Elements[0].Name, "KEEP");
    EXPECT_EQ(r.Elements[0].Depth, 102) << "not rendered in this run: the preview depth";
}

TEST_F(AdvertEditor, HostileOrShortTablesAreReportedAndTheEditorStillWorks)
{
    std::vector<uint8_t> image(kAdvertTableSize, 0xEE);
    for (int n = 0; n < 6; ++n) {
        uint8_t* rec = image.data() + n * sizeof(AdvertScreenData);
        // The record opens with its element count, low byte first, so this claims 99 elements
        // where a record holds 16; the name copied to offset 8 is the background, which must come
        // back as the default "backa".
        rec[0] = 99, rec[1] = rec[2] = rec[3] = 0;
        std::memcpy(rec + 8, "../../../etc/passwd", 20);
    }
    std::string why;
    ASSERT_TRUE(SaveAdvertTableImage(image.data(), &why));
    testing::internal::CaptureStderr();
    Open();
    EXPECT_EQ(S()->ElementCount, 16);
    EXPECT_TRUE(IsHidden(w->Cursor())) << "a full screen offers no cursor";
    // With all 16 places taken, a key press must change nothing.
    Type("X");
    EXPECT_EQ(S()->ElementCount, 16);
    Close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("mended"), std::string::npos) << err;
    EXPECT_STREQ(Record(0).Background, "backa");
    EXPECT_EQ(Record(0).ElementCount, 16);

    // A short table: its whole record is used, the rest start empty.
    FILE* f = std::fopen(MachinePath(machine::kAdvertTableFile).c_str(), "wb");
    // 2000 bytes hold one whole record and part of a second. The part must be dropped, leaving
    // screen 2 empty, and closing must write a table of full size again.
    std::fwrite(image.data(), 1, 2000, f);
    std::fclose(f);
    testing::internal::CaptureStderr();
    Open();
    EXPECT_EQ(w->Art->Screens[0]->ElementCount, 16);
    EXPECT_EQ(w->Art->Screens[1]->ElementCount, 0);
    Close();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("whole screen records used"), std::string::npos);
    EXPECT_EQ(ReadFile(MachinePath(machine::kAdvertTableFile)).size(), kAdvertTableSize);
}

TEST_F(AdvertEditor, UnreadableTableLeavesTheScreensOnShowAlone)
{
    // Something that opens but cannot be read where the table belongs.
    ASSERT_TRUE(MakeFolders(MachinePath(machine::kAdvertTableFile)));
    std::vector<uint16_t> pixels(640 * 480, 0x1234);
    std::string why;
    // A picture is already on show when the editor opens without being able to read the table.
    // Rendering from what it holds would replace that picture with one that lacks the stored
    // adverts, so closing must leave it unchanged byte for byte and add no others.
    ASSERT_TRUE(SaveAdvertScreenImage(0, pixels.data(), &why));
    const std::string before = ReadFile(ScreenFile(0));
    testing::internal::CaptureStderr();
    Open();
    TouchPreview(10, 10);
    Type("NEW");
    Close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("are kept"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(ScreenFile(0)), before) << "the picture on show was replaced";
    EXPECT_TRUE(ReadFile(ScreenFile(1)).empty());
}

} // namespace
