/*
 * Runs the login page, the registration entries, the review page and the disclaimer as one screen
 * stepped by Item. PromptInput sets up the current item, KeyHit collects characters in KeyBuf, and
 * Done goes through CompleteItem, which stores the entry in Slots, checks it, moves Item on and
 * calls PromptInput again. Typed characters are drawn into the background and not kept as sprites,
 * so they are erased by copying back pieces of the clean strip. LoadGraphics must run before
 * BuildScreen, which makes the letter keys from the pictures loaded there.
 */
#include "RalvoLoginScreen.h"

#include <allegro.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "CreditsDisplay.h"
#include "Graphics.h"
#include "Languages.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "DialInfo.h"
#include "MenuButton.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NameEntry.h"
#include "NTPlayerRecord.h"
#include "NTRunning.h"
#include "NTSysSetup.h"
#include "RalvoText.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "FoulNames.h"
#include "RalvoButtons.h"
#include "RalvoLoginButtons.h"
#include "RalvoScreenParts.h"
#include "ScreenRegistry.h"
#include "StopRequest.h"
#include "TextBitmaps.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "World.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"

using namespace ralvo;
using namespace login;

namespace {

ScreenRegistrar<RalvoLoginScreen> registrar(SCREENTYPE_TOURN_LOGIN);

constexpr uint16_t kClick = MenuButtonParts::kFlagsButton; // 0x440
constexpr uint16_t kPlain = MenuButtonParts::kFlagsPlain;  // 0x40
// Within this many seconds of LoginTime the login page types the remembered handle by itself;
// after that the page starts empty.
constexpr long kRememberSeconds = 120;
// The title strip covers screen rows 107 to 154. A screen row becomes a row of CleanTitle by
// subtracting kStripTop: the cursor row 133 is row 26 there.
constexpr int kStripTop = 107;
constexpr int kStripHeight = 48;
const Colour kYellow(255, 245, 56);
// The labels of the wide keys stand inside their 48-high pictures,
// centred between 8 and 40: a 48-high box placed 13 down would run their
// text below the key.
constexpr int kWideLabelH = 32, kWideLabelY = 8;
// A letter key's width; wider keys are drawn with a rim this wide.
constexpr int kKeyW = 42, kWideKeyRim = 8;
// The review page's values stand right of their labels' 200-wide column
// (from x 90), not inside it.
constexpr int kReviewValueX = 300;
// The review highlight stands behind the review lines (their group is at
// depth 10), so that the highlighted line still reads.
constexpr float kHighlightDepth = 5;
constexpr int kSummaryGap = 8;

// The names the program report gives the login's pages, by item
// ("screen tournlogin.pin stands"); null for the steps that show no page.
constexpr const char* kPageNames[ITEM_COUNT] = {"tournlogin.handle", "tournlogin.pin", nullptr, "tournlogin.firstname",
    "tournlogin.lastname", "tournlogin.gender", "tournlogin.year", "tournlogin.month", "tournlogin.day",
    "tournlogin.address", "tournlogin.city", "tournlogin.state", "tournlogin.postcode", "tournlogin.country",
    "tournlogin.phone", "tournlogin.email", "tournlogin.loginname", "tournlogin.newpin", "tournlogin.pinagain", nullptr,
    "tournlogin.review", "tournlogin.agreement", "tournlogin.newplayer"};

// The player may leave a tournament screen at any moment; the remembered
// login is measured on the tournaments' clock.
time_t Now()
{
    return NT_Now();
}

void ShowWorld()
{
    if (KGlob.World) KGlob.World->ShowAll();
}

// Hides a group at once, dropping a delayed move that would bring it back.
void Hide(Sprite* s)
{
    if (!s) return;
    if (s->TimedEvents) s->TimedEvents->Clear(LIST_DELETE_ENGINE);
    Park(s);
}

void Place(Sprite* s, int x, int y, unsigned long delay)
{
    if (s) s->SetCord(static_cast<float>(x), static_cast<float>(y), 1000, delay);
}

// A phrase of the tournament table as markup that shows it as written.
std::string Phrase(const char* english)
{
    return EscapeMarkup(NT_Phrase(english));
}

// Typed 8-bit text in the current language's code page, escaped for markup.
std::string Typed(const char* text)
{
    // Without a text system the bytes are used as they are, and a null conversion falls back to
    // them as well.
    const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(text, NVRAMData.CurrentLanguage) : text;
    return EscapeMarkup(utf8 ? utf8 : text);
}

// Draws markup (in the shared style) with the alpha blender into dst.
void DrawMarkup(BITMAP* dst, const char* markup, int w, int h, int x, int y, bool hinted = true)
{
    if (!dst || !textSystem || w < 1 || h < 1) return;
    // The stand-in fonts run wide: the size steps down until the text fits.
    const TextDesc nominal = textSystem->GetCurrentTextDescription();
    TextDesc fitted = nominal;
    const std::string shown = FitTextToBox(*textSystem, markup, true, fitted, w, h);
    ReportTextPlacement(markup, x, y, w, h);
    // The text engine keeps the rendering until its next one.
    BITMAP* text = textSystem->GetAllegroBitmap(shown.c_str(), w, h, hinted, true);
    // The fitted size served this one text. Without putting the nominal style back, the next text
    // drawn under the same Style call would start from the reduced size.
    textSystem->SetTextDescription(nominal);
    if (!text) return;
    set_alpha_blender();
    draw_trans_sprite(dst, text, x, y);
    // Allegro's blender is global, so the alpha blender is replaced again as soon as the text is
    // drawn.
    set_trans_blender(255, 255, 255, 255);
}

BITMAP* NewSurface(int w, int h)
{
    BITMAP* b = create_bitmap_ex(16, w, h);
    // Filled with the mask colour, a new surface is transparent to a masked copy until something
    // is drawn on it.
    if (b) clear_to_color(b, bitmap_mask_color(b));
    return b;
}

} // namespace

// --- Blinking cursor -----------------------------------------------------------------

seBlink::seBlink(unsigned long interval) : EventO(WorldClock(), EVENT_NEVER_ENDS)
{
    Interval = static_cast<uint32_t>(interval);
    NextSwitch = Start + Interval;
}

int seBlink::DoIt(Sprite* sprite, int)
{
    if (!sprite) return 1;
    sprite->Flags |= SF_DIRTY;
    const uint32_t now = KGlob.World ? KGlob.World->Now : WorldClock();
    // The signed difference keeps working when the 32-bit clock wraps. With NextSwitch at 5 and
    // now at 0xFFFFFFFE the difference is -7, so the switch is still to come; a plain comparison
    // would take it as long past.
    if (static_cast<int32_t>(now - NextSwitch) > 0) {
        NextSwitch = now + Interval;
        // The blink is a change of sign in depth: a cursor placed at 10000 goes to -10000 and back
        // at the next switch. PlaceCursor sets the positive depth again, so the cursor shows after
        // each key.
        sprite->Z = -sprite->Z;
    }
    return 1;
}

void RalvoLoginScreen::CursorBlink(Sprite* sprite, unsigned long interval)
{
    if (sprite) sprite->AddEvent(new seBlink(interval));
}

// --- Life of the screen -----------------------------------------------------------------

ButtonGroup* RalvoLoginScreen::PromptGroup = nullptr;
// Filled by Disclaimer, which loads what is still null. The pictures are released by ClearScreen
// when the disclaimer was up, and by the destructor.
Bitmap* RalvoLoginScreen::DisclaimerBmps[4] = {};
// Set while KeyBuf holds a country the screen typed by itself; the next key other than Done then
// replaces the whole entry.
uint8_t RalvoLoginScreen::PreFilled = 0;
// GetEnterString writes up to 101 bytes here by a literal number, so this size must not become
// smaller without changing that function.
char RalvoLoginScreen::Title[101] = {};
// One picture serves the month and day buttons together, so it belongs to the screen and has to
// outlive both pickers.
Bitmap* RalvoLoginScreen::PickButton = nullptr;

RalvoLoginScreen::RalvoLoginScreen()
{
    // The Work surfaces are drawn on; the Clean ones keep the bare background that BuildScreen
    // copies out, for erasing.
    TitleWork = NewSurface(640, kStripHeight);
    SummaryWork = NewSurface(600, 100);
    CharCell = NewSurface(16, 30);
    CleanSummary = NewSurface(600, 100);
    CleanTitle = NewSurface(640, kStripHeight);
    // Set back by the whole window, so a new screen does not take a login as recent.
    LoginTime = Now() - kRememberSeconds;
}

RalvoLoginScreen::~RalvoLoginScreen()
{
    WipeSecrets();
    Wipe(RememberHandle, sizeof RememberHandle);
    NT_ForgetPlayer(&NT_CurRecord);
    ButtonGroup** groups[] = {&LoginGroup, &Keypad, &Letters, &BackGroup, &ReviewButtons, &GenderPicker, &MonthPicker,
        &DayPickerGroup, &DisclaimerGroup, &ReviewData, &PromptGroup};
    // The groups go before the pictures below, because their buttons still point at those
    // pictures.
    for (ButtonGroup** g : groups) Doom(*g);
    Doom(BackSpot);
    Doom(Cursor);
    Doom(Highlight);
    Doom(DisclaimerText);
    // The marker is an element of DisclaimerGroup, doomed above, so its pointer is only dropped
    // here; dooming it too would handle the same sprite twice.
    DisclaimerMarker = nullptr;
    Bitmap** pictures[] = {&Background, &KeyBmp, &SpaceBmp, &DoneBmp, &ChangeBmp, &BackBmp, &UpBmp, &DownBmp,
        &PickButton, &NoBmp, &DisclaimerBmps[0], &DisclaimerBmps[1], &DisclaimerBmps[2], &DisclaimerBmps[3]};
    for (Bitmap** b : pictures) BaseScreen::ReleasePicture(*b);
    // This picture was made by CopyCompBitmap and not by LoadPicture, so it is deleted and not
    // released.
    delete KeyPressedBmp;
    KeyPressedBmp = nullptr;
    BITMAP** surfaces[] = {&TitleWork, &SummaryWork, &CharCell, &CleanSummary, &CleanTitle};
    for (BITMAP** s : surfaces) {
        if (*s) destroy_bitmap(*s);
        *s = nullptr;
    }
}

// Clears what the player typed, PIN entries included. It runs when the screen is built, cleared
// and destroyed, so no entry passes from one visit to the next.
void RalvoLoginScreen::WipeSecrets()
{
    Wipe(KeyBuf, sizeof KeyBuf);
    KeyCount = 0;
    Wipe(Slots, sizeof Slots);
}

void RalvoLoginScreen::ForgetRemembered()
{
    // The handle and the time go together: either one alone would stop the offer in PromptInput,
    // but the handle itself should not stay in memory.
    Wipe(RememberHandle, sizeof RememberHandle);
    LoginTime = Now() - kRememberSeconds - 1;
}

void RalvoLoginScreen::ResetLogin()
{
    // Goes further than ForgetRemembered: the current player's record is dropped as well, so
    // nobody counts as logged in.
    ForgetRemembered();
    NT_ForgetPlayer(&NT_CurRecord);
}

void RalvoLoginScreen::RenewLogin()
{
    // Starts the remember window afresh and leaves the handle as it is.
    LoginTime = Now();
}

void RalvoLoginScreen::LoadGraphics()
{
    loader(0, 190, 360);
    loader(0, 190, 360);
    Wipe(RememberHandle, sizeof RememberHandle);

    BackSpot = new BackToRalvoMenuButton(40, 40, nullptr, nullptr);
    Park(BackSpot);
    if (KGlob.World && KGlob.World->ScreenList) LinkIntoList(KGlob.World->ScreenList, static_cast<Group*>(BackSpot), 1);

    GenderPicker = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 640, 320, 30, 2, 140, 0);
    GenderPicker->AddRowElement(new GenderButton('F', BaseScreen::LoadPicture("ralvo/login/female", 1)), 10);
    GenderPicker->AddRowElement(new GenderButton('M', BaseScreen::LoadPicture("ralvo/login/male", 1)), 10);

    // The picture is static and may already be loaded, so it is fetched only when missing. It must
    // exist before LabelMonths, which sizes the captions by it.
    if (!PickButton) PickButton = BaseScreen::LoadPicture("ralvo/login/pickbutn", 1);
    MonthPicker = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 280, 320, 10, 10, 0, 0);
    LabelMonths();
    Highlight = new Sprite(BaseScreen::LoadPicture("ralvo/login/selinfo", 1), SF_ONSCREEN | SF_OWNBMP);
    Park(Highlight);
    loader(0, 190, 360);

    KeyBmp = BaseScreen::LoadPicture("ralvo/login/kbbutton", 1);
    // The pressed look is derived from KeyBmp, so KeyBmp has to be loaded first; without it the
    // letter keys are made with no pressed picture.
    if (KeyBmp && KGlob.World)
        KeyPressedBmp = KGlob.World->CopyCompBitmap(KeyBmp, 240, 240, 0, 240, 240, 0, 64, 64, 255, 9999999);
    SpaceBmp = BaseScreen::LoadPicture("ralvo/login/space", 1);
    DoneBmp = BaseScreen::LoadPicture("ralvo/login/done", 1);
    ChangeBmp = BaseScreen::LoadPicture("ralvo/login/changekb", 1);
    BackBmp = BaseScreen::LoadPicture("ralvo/login/back", 1);
    UpBmp = BaseScreen::LoadPicture("ralvo/login/upinfo", 1);
    DownBmp = BaseScreen::LoadPicture("ralvo/login/downinfo", 1);

    Keypad = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 200, 200, 10, 10, 0, 0);
    // The "\r" in the last row is 13, the code of KC_DONE, so the factory puts the Done key right
    // after the 0. The rows start at 0, 52, 104 and 156.
    static const char* const kPadRows[4] = {"123", "456", "789", "0\r"};
    for (int r = 0; r < 4; ++r) {
        Keypad->SetNext(0, 52 * r);
        for (const char* c = kPadRows[r]; *c; ++c) Keypad->AddRowElement(KeyButtonFactory(*c), 10);
    }
    BackGroup = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 640, 50, 10, 10, 0, 0);
    BackGroup->AddElementAt(KeyButtonFactory(KC_BACK), 107, 0, 10);
    loader(0, 190, 360);

    // The cursor is 13 pixels wide, the same as the step between typed characters, so it covers
    // exactly one character place.
    auto* cursor = new Bitmap(13, 22, 0, &KGlob.Video, 16);
    if (cursor->AllegBmp) clear_to_color(cursor->AllegBmp, 0xFFE8);
    Cursor = new Sprite(cursor, SF_ONSCREEN | SF_OWNBMP);
    Park(Cursor);
    CursorBlink(Cursor, 500);

    ReviewButtons = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 640, 50, 10, 10, 0, 0);
    for (char key : {KC_UP, KC_CHANGE, KC_DOWN, KC_DONE}) ReviewButtons->AddRowElement(KeyButtonFactory(key), 10);
    loader(0, 190, 360);

    ReadDisclaimer();
    loader(0, 190, 360);
}

// Makes the twelve month buttons on the first call and only relabels them on later ones, so the
// same function serves loading and a change of language.
void RalvoLoginScreen::LabelMonths()
{
    static const char* const kMonths[12]
        = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The picker reads in capitals; the table keeps the months as the
    // event lines write them ("Dec", "Dez").
    std::vector<std::string> labels;
    for (const char* month : kMonths) {
        std::string name = NT_Phrase(month);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        labels.push_back("<b>" + EscapeMarkup(name.c_str()) + "</b>");
    }
    // One size for the twelve, the largest at which each keeps the
    // caption's margin inside the face it is laid on (MonthButton), so that
    // no month reads larger than the others and none, in any language,
    // stands on its button's edge.
    std::vector<const char*> captions;
    // The captions point into the strings of labels, so this loop runs after labels is complete; a
    // later push_back could move the strings and leave the pointers dangling.
    for (const std::string& label : labels) captions.push_back(label.c_str());
    Style(28, TextDesc::ALIGN_CENTRE, Colour::white, true);
    OneCaptionSize(captions, PickButton && PickButton->Width > 0 ? PickButton->Width : kPickerFaceW,
        PickButton && PickButton->Height > 0 ? PickButton->Height : kPickerFaceH);
    for (unsigned char m = 1; m <= 12; ++m) {
        if (Months[m - 1]) {
            Months[m - 1]->Relabel(captions[m - 1]);
        } else if (MonthPicker) {
            Months[m - 1] = new MonthButton(m, captions[m - 1], PickButton);
            MonthPicker->AddRowElement(Months[m - 1], 10);
        }
    }
    // Remembered so that FollowLanguage can tell whether the words on the buttons still match the
    // current language.
    WordsLanguage = NVRAMData.CurrentLanguage;
}

void RalvoLoginScreen::FollowLanguage()
{
    // Nothing to do before the months were first labelled, or while the language is the same.
    if (WordsLanguage == 0 || WordsLanguage == NVRAMData.CurrentLanguage || !Months[0]) return;
    LabelMonths();
}

void RalvoLoginScreen::ReadDisclaimer()
{
    const std::string path = MachinePath(machine::kMenuGraphicsFolder) + "ralvo/disclaimer.txt";
    // The array's capacity goes along as the limit for reading. The count returned bounds the
    // scrolling in TextDown and the drawing.
    DisclaimerCount = uint16_t(
        ReadDisclaimerLines(path.c_str(), DisclaimerLines, int(sizeof DisclaimerLines / sizeof DisclaimerLines[0])));
}

void RalvoLoginScreen::BuildScreen()
{
    WipeSecrets();
    // The count of wrong PINs lasts for one visit, so it starts again here.
    Pacing.Clear();
    Background = BaseScreen::LoadPicture("ralvo/login/loginbkg", 0);
    if (Background) {
        Background->DeCompress();
        if (Background->AllegBmp) {
            // The bare strip and summary panel are copied before anything is drawn on them. All
            // later erasing takes its pixels from these copies, so text drawn earlier would come
            // back with every erase.
            blit(Background->AllegBmp, CleanTitle, 0, kStripTop, 0, 0, 640, kStripHeight);
            blit(Background->AllegBmp, CleanSummary, 0, 0, 0, 0, 600, 100);
        }
        Background->FreeMemory();
        Background->DeCompress();
        if (Background->AllegBmp) Wipes(0, Background->AllegBmp, false);
        SetBack(Background);
    }
    PromptGroup = nullptr;

    ControllerRole* menu = Controller();
    if (CreditsSprite) CreditsSprite->Disable(0, false);
    menu->SetScreenType(SCREENTYPE_TOURN_LOGIN);
    menu->SetShowCredits(false);

    LoginGroup = new ButtonGroup(SPRITE_HIDDEN_X, 0, 100, 640, 480, 10, 10, 0, 0);
    auto* newPlayer = new RalvoNewPlayerButton(BaseScreen::LoadPicture("ralvo/login/newplayr", 1));
    Style(30, TextDesc::ALIGN_CENTRE, Colour::white);
    // The caption keeps 3 pixels inside the button's 144 x 48 face all round.
    newPlayer->ChangeText(Text(("<b>" + Phrase("NEW PLAYER") + "</b>").c_str(), 138, 42), 3, 3, 500);
    LoginGroup->AddElementAt(newPlayer, 5, 108, 10);
    Style(32, TextDesc::ALIGN_LEFT, Colour::white);
    // The label ends where the typed name begins (x 267) and starts clear of
    // the new-player button's face (up to x 148): its letters come out a
    // little smaller to fit between.
    LoginGroup->AddElementAt(
        Text(("<span foreground=\"#4094C0\"><b>" + Phrase("Login Name:") + "</b></span>").c_str(), 112, 28), 152, 120,
        500);
    LoginGroup->AddElementAt(
        Text(("<span foreground=\"#4094C0\"><b>" + Phrase("PIN#:") + "</b></span>").c_str(), 44, 28), 452, 120, 500);
    LoginGroup->SetCord(0, 0, 100, 0);

    if (BackSpot) BackSpot->SetCord(600, 0, 1000, 0);
    Place(Keypad, 475, 241, 0);
    // Keeps the layout the player chose last. MakeKB also places the letters, so they need no
    // Place call here.
    MakeKB(KBLayout != 0);
    Place(BackGroup, 13, 400, 0);

    // Welcome text in the summary panel.
    if (SummaryWork) {
        // Cleared to the mask colour and copied masked below, so the background shows between the
        // letters of the welcome text.
        clear_to_color(SummaryWork, bitmap_mask_color(SummaryWork));
        Style(40, TextDesc::ALIGN_CENTRE, Colour::white);
        char markup[256];
        std::snprintf(markup, sizeof markup, "<b>%s&#8482;</b>", Phrase("WELCOME TO RALLYVANTA").c_str());
        DrawMarkup(SummaryWork, markup, 600, 30, 0, 0);
        Style(28, TextDesc::ALIGN_CENTRE, Colour::white);
        char lines[512];
        std::snprintf(lines, sizeof lines, "<b><span foreground=\"#60C860\">%s</span>\n<i>%s, %s</i>\n</b>",
            Phrase("PLEASE ENTER LOGIN NAME AND PIN #").c_str(), Phrase("IF THIS IS YOUR FIRST TIME").c_str(),
            Phrase("PLEASE TOUCH THE NEW PLAYER BUTTON").c_str());
        DrawMarkup(SummaryWork, lines, 600, 54, 0, 30, false);
        ToBackground(SummaryWork, 0, 0, 600, 84, 8, 8, true);
    }

    // This comes last because PromptInput may type a remembered handle at once, which needs the
    // cursor, the clean strip and the keyboards to be ready.
    Item = ITEM_HANDLE;
    FromReview = 0;
    PromptInput();
}

void RalvoLoginScreen::ClearScreen()
{
    Controller()->SetShowCredits(true);
    // The pictures are released after the group whose buttons show them. They are null afterwards,
    // so the next Disclaimer call loads them again.
    if (DisclaimerGroup) {
        Doom(DisclaimerGroup);
        for (Bitmap*& b : DisclaimerBmps) BaseScreen::ReleasePicture(b);
    }
    Doom(PromptGroup);
    DisclaimerMarker = nullptr;
    Doom(DisclaimerText);
    // No keyboard has mode 99, so this hides them all and shows none.
    ShowButtons(99, 0);
    Park(Highlight);
    Park(Cursor);
    Doom(LoginGroup);
    if (BackSpot) BackSpot->SetCord(SPRITE_HIDDEN_X, BackSpot->Y, BackSpot->Z, 2 * move_delay);
    if (Keypad) Keypad->SetCord(SPRITE_HIDDEN_X, Keypad->Y, Keypad->Z, 2 * move_delay);
    if (CreditsSprite) CreditsSprite->Enable(200);
    BaseScreen::ReleasePicture(Background);
    WipeSecrets();
}

void RalvoLoginScreen::ClearDialogs()
{
    ControllerRole* menu = Controller();
    // The tournament menu becomes the screen type first; the change itself happens only if that
    // screen is registered.
    menu->SetScreenType(SCREENTYPE_TOURN_MENU);
    if (BaseScreen* next = ScreenOf(SCREENTYPE_TOURN_MENU)) menu->ChangeScreens(next);
}

// --- Drawing into the strip and the panel ----------------------------------------------

void RalvoLoginScreen::ToBackground(BITMAP* src, int sx, int sy, int w, int h, int dx, int dy, bool masked)
{
    // Copies a rectangle of src into the screen buffer and then shows just that region. A null
    // source or an empty rectangle does nothing, so callers need not check surfaces that failed to
    // be created.
    if (!src || w < 1 || h < 1) return;
    VideoClass& video = KGlob.Video;
    const int previous = video.OpenVB(KGraphics::ScreenVB);
    if (BITMAP* target = VideoClass::CurrentTarget()) {
        if (masked)
            masked_blit(src, target, sx, sy, dx, dy, w, h);
        else
            blit(src, target, sx, sy, dx, dy, w, h);
        video.ShowVBRegion(dx, dy, w, h, dx, dy);
    }
    // The buffer that was open before is opened again, or the screen buffer is closed if there was
    // none, so a caller in the middle of drawing keeps its target.
    if (previous >= 0)
        video.OpenVB(previous);
    else
        video.CloseVB();
}

void RalvoLoginScreen::ShowTitle(const char* text)
{
    Style(30, TextDesc::ALIGN_LEFT, Colour::white);
    if (TitleWork && CleanTitle) {
        // Starting from the clean strip removes the old title and all typed characters in one
        // copy. With null text the strip is left bare, as the review page wants it.
        blit(CleanTitle, TitleWork, 0, 0, 0, 0, 640, kStripHeight);
        if (text) DrawMarkup(TitleWork, text, 600, 24, 17, 0);
        ToBackground(TitleWork, 0, 0, 640, kStripHeight, 0, kStripTop, false);
    }
    // PromptInput overwrites this with the item's own origin, but the PIN mismatch branch relies
    // on it: the comparison's row has just set CursorX to 640, which would park the cursor.
    CursorX = 15;
    CursorY = 133;
}

// Builds the title into out, which must hold 101 bytes, and returns out so that the call can stand
// inside ShowTitle. Longer text is cut.
char* GetEnterString(char* out, const char* prompt)
{
    const std::string enter = Phrase("Enter");
    const std::string what = Phrase(prompt ? prompt : "");
    // In language 2 the verb stands after the thing to enter; in the others it stands before it.
    if (NVRAMData.CurrentLanguage == 2)
        std::snprintf(out, 101, "<b>%s %s</b>", what.c_str(), enter.c_str());
    else
        std::snprintf(out, 101, "<b>%s %s</b>", enter.c_str(), what.c_str());
    return out;
}

// Shows a yellow line over the strip for two seconds and blocks meanwhile. The text goes into
// markup as it is, so it has to be escaped already, as Phrase does, or hold no markup characters.
void RalvoLoginScreen::Message(const char* text, int w, int x)
{
    Style(32, TextDesc::ALIGN_CENTRE, kYellow);
    char markup[160];
    std::snprintf(markup, sizeof markup, "<b>%s</b>", text);
    Sprite* s = new Sprite(CreateText(markup, w, 24, true, true), SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(static_cast<float>(x), 109, 5000, 0);
    // No frame runs during the delay, so without this call the message would not be seen.
    ShowWorld();
    KGlob.System.Delay(2000);
    Doom(s);
}

// --- Items ----------------------------------------------------------------------------

void RalvoLoginScreen::PlaceCursor()
{
    if (!Cursor) return;
    // An origin of 640 stands for no cursor. Otherwise the cursor is 13 pixels further for each
    // typed character: from 15, three characters put it at 54.
    if (CursorX >= 640)
        Park(Cursor);
    else
        Cursor->SetCord(static_cast<float>(CursorX + 13 * KeyCount), static_cast<float>(CursorY), 10000, 0);
}

// Sets up the page of the current Item: passes over entries that the setup does not ask, takes
// limits, cursor and keyboard from the item table, then does what is special to the item. Items
// that need no input finish here and call PromptInput again for the next one. Those branches
// return at once, because the inner call has already prepared and reported the page; going on
// would apply the rest to a changed Item.
void RalvoLoginScreen::PromptInput()
{
    ClearKeyBuf();
    Item = NormalItem(Item);
    uint8_t flag = NO_FLAG;
    if (SkipFlagOf(Item) != NO_FLAG) {
        NT_SysSetup setup;
        // A skipped entry is drawn with its plain label and nothing after it, as KeyBuf was just
        // cleared, and the next one gets the highlighted label. With flag 5 not asked, Item goes
        // from 6 straight to 9. The loop ends at item 16 at the latest, which has no flag.
        while (SkipFlagOf(Item) != NO_FLAG && setup.ItemSkipable(SkipFlagOf(Item)) == FLAG_NOT_ASKED) {
            FillData(false);
            ++Item;
            FillData(true);
        }
        if (SkipFlagOf(Item) != NO_FLAG) flag = setup.ItemSkipable(SkipFlagOf(Item));
    }
    const ItemInfo& info = login::Item(Item);
    Echo = 1;
    // The login page has its prompts as sprites in LoginGroup, so only the registration entries
    // write a title into the strip.
    if (Item >= ITEM_FIRST_NAME && Item <= ITEM_PIN_AGAIN) {
        if (Item == ITEM_STATE && NVRAMData.CurrentLanguage == 1 && MachineCountryCode() == 1)
            std::snprintf(Title, sizeof Title, "<b>%s</b>", Phrase("Enter Province:").c_str());
        else
            GetEnterString(Title, info.Prompt);
        ShowTitle(Title);
    }
    MaxLen = info.Max;
    MinLen = static_cast<uint8_t>(MinimumFor(Item, flag));
    Echo = info.Echo ? 1 : 0;
    CursorX = info.CursorX;
    CursorY = info.CursorY;
    ShowButtons(info.Keyboard, info.Delay);

    switch (Item) {
    case ITEM_PIN:
        // The handle is checked for foul words when the PIN page opens, not when Done was pressed.
        // Only columns 266 to 449 of the strip are restored, and the handle is then asked again.
        if (HiScr_CheckFoulName(Slots[ITEM_HANDLE], 1)) {
            if (CleanTitle) ToBackground(CleanTitle, 266, 0, 184, kStripHeight, 266, kStripTop, false);
            Wipe(Slots[ITEM_HANDLE], sizeof Slots[ITEM_HANDLE]);
            Item = ITEM_HANDLE;
            PlayPreWave("menunot", kClick);
            PromptInput();
            return;
        }
        break;
    // Reached right after the PIN: there is nothing to type, so the lookup runs within the same
    // call.
    case ITEM_CHECK:
        LoginCheck();
        return;
    case ITEM_DAY:
        DayPicker();
        break;
    case ITEM_LOGIN_NAME:
        // Offers the handle from the login page as the new login name. It goes in as ordinary
        // keys, so the player can edit it or just press Done.
        for (const char* c = Slots[ITEM_HANDLE]; *c && c < Slots[ITEM_HANDLE] + 10; ++c) KeyHit(*c, false);
        break;
    case ITEM_PIN_COMPARE:
        // Both PIN entries are wiped on a mismatch, since either may be the mistyped one, and the
        // player starts again at the first.
        if (std::strncmp(Slots[ITEM_NEW_PIN], Slots[ITEM_PIN_AGAIN], SLOT_SIZE) != 0) {
            Wipe(Slots[ITEM_NEW_PIN], SLOT_SIZE);
            Wipe(Slots[ITEM_PIN_AGAIN], SLOT_SIZE);
            Item = ITEM_NEW_PIN;
            Echo = 0;
            ShowButtons(0, 0);
            ShowTitle(GetEnterString(Title, "PIN#:"));
            PlayPreWave("menunot", kClick);
            Message("PIN MISMATCH- PLEASE RE-ENTER", 427, 204);
            // The comparison's table row allows no characters at all, so the PIN's limits are set
            // by hand here; otherwise no digit would be taken after the message.
            MaxLen = MinLen = 4;
            PlaceCursor();
            PageStands();
            return;
        }
        Echo = 1;
        // From here on a finished change leads back to the review page and not to the next entry.
        FromReview = 1;
        Item = ITEM_REVIEW;
        PromptInput();
        return;
    case ITEM_REVIEW:
        FromReview = 1;
        ShowTitle(nullptr);
        CursorX = 640;
        // The review covers items 3 to 15, and the highlight starts on the first of them.
        ReviewLine = 3;
        SelectLine();
        DisplayData();
        break;
    case ITEM_DISCLAIMER:
        Disclaimer();
        break;
    case ITEM_NEW_PLAYER:
        PlayPreWave("menunot", kClick);
        NewPlayerPrompt();
        break;
    default:
        break;
    }

    // The machine's own country is typed in as a suggestion, cut to the entry's maximum of 16.
    // PreFilled is set after the loop because KeyHit clears it with each key.
    if (Item == ITEM_COUNTRY) {
        char country[64] = {};
        GetCountry(MachineCountryCode(), country);
        country[MaxLen] = 0;
        for (const char* c = country; *c; ++c) KeyHit(*c, true);
        if (country[0]) PreFilled = 1;
    }
    // The handle must have at least 2 characters, the minimum of this item. It is typed as
    // automatic, so KeyHit does not take it for another player's typing, and offering it starts
    // the time window again.
    if (Item == ITEM_HANDLE && std::strlen(RememberHandle) >= 2 && Now() < LoginTime + kRememberSeconds) {
        for (const char* c = RememberHandle; *c; ++c) KeyHit(*c, true);
        LoginTime = Now();
    } else {
        PlaceCursor();
    }
    PageStands();
}

// Reports the page under its name, with the group the player has to touch. The day picker, the
// disclaimer and the question all have keyboard mode 99, so they are told apart by item; for the
// rest the keyboard mode names the group. The two steps without a page name report nothing.
void RalvoLoginScreen::PageStands()
{
    const int item = NormalItem(Item);
    Sprite* part = nullptr;
    switch (item) {
    case ITEM_DAY:
        part = DayPickerGroup;
        break;
    case ITEM_DISCLAIMER:
        part = DisclaimerGroup;
        break;
    case ITEM_NEW_PLAYER:
        part = PromptGroup;
        break;
    default:
        switch (login::Item(item).Keyboard) {
        case 0:
            part = Keypad;
            break;
        case 1:
            part = Letters;
            break;
        case 2:
            part = GenderPicker;
            break;
        case 3:
            part = MonthPicker;
            break;
        case 4:
            part = ReviewButtons;
            break;
        default:
            break;
        }
    }
    if (kPageNames[item]) ReportStands(part, kPageNames[item]);
}

// Looks up the typed handle and PIN. A match opens the tournament menu; otherwise the page turns
// into the question whether this is a new player. The handle stays in its slot after a failure,
// and registration offers it again as login name.
void RalvoLoginScreen::LoginCheck()
{
    Echo = 0;
    const time_t now = Now();
    char handle[11] = {};
    std::memcpy(handle, Slots[ITEM_HANDLE], strnlen(Slots[ITEM_HANDLE], sizeof handle - 1));
    // An attempt made too early returns before Failed, so it neither counts as a failure nor
    // starts the wait again.
    if (Pacing.WaitLeft(handle, now) > 0) {
        // Guessing is paced: the PIN is asked again, and nothing is looked up.
        Wipe(Slots[ITEM_PIN], SLOT_SIZE);
        PlayPreWave("menunot", kPlain);
        Item = ITEM_PIN;
        PromptInput();
        return;
    }
    NT_ForgetPlayer(&NT_CurRecord);
    // The record was cleared: each text keeps its NUL.
    std::memcpy(NT_CurRecord.handle, handle, sizeof handle);
    std::memcpy(NT_CurRecord.PIN, Slots[ITEM_PIN], strnlen(Slots[ITEM_PIN], sizeof NT_CurRecord.PIN - 1));
    // The PIN now stands in the record alone. It is wiped from the slot and the key buffer before
    // the lookup, so both outcomes below leave no second copy.
    Wipe(Slots[ITEM_PIN], SLOT_SIZE);
    Wipe(KeyBuf, sizeof KeyBuf);
    const bool found = NT_FoundRecord(tourn_channel, &NT_CurRecord);
    if (found) {
        Pacing.Succeeded(handle);
        LoginTime = now;
        std::memcpy(RememberHandle, handle, sizeof RememberHandle);
        KGlob.System.FileDebug("Login Success!  Player: %s\n", handle);
        CursorX = 640;
        PlaceCursor();
        ControllerRole* menu = Controller();
        menu->SetScreenType(SCREENTYPE_TOURN_LOGIN);
        if (BaseScreen* next = ScreenOf(SCREENTYPE_TOURN_MENU)) menu->ChangeScreens(next);
        return;
    }
    // The record still holds the PIN that was tried, so it is cleared before anything else
    // happens.
    NT_ForgetPlayer(&NT_CurRecord);
    Pacing.Failed(handle, now);
    KGlob.System.FileDebug("Player Not Found: %s\n", handle);
    PlayPreWave("menunot", kPlain);
    if (CleanTitle) ToBackground(CleanTitle, 0, 0, 640, kStripHeight, 0, kStripTop, false);
    Item = ITEM_NEW_PLAYER;
    if (LoginGroup) LoginGroup->Flags |= SF_DIRTY;
    PromptInput();
}

// Handles Done for the current item: stores the text, checks it and picks the next Item. A short
// entry or a taken login name returns early with the typed text kept for editing; everything else
// ends in PromptInput, which clears it.
void RalvoLoginScreen::CompleteItem()
{
    ShowWorld();
    KGlob.System.Delay(80);
    // Items 21 and 22 have no slot, and without the test they would write past the array.
    if (Item < SLOT_COUNT) std::snprintf(Slots[Item], SLOT_SIZE, "%s", KeyBuf);
    if (Item != ITEM_REVIEW && KeyCount < MinLen) {
        PlayPreWave("menunot", kClick);
        return;
    }
    // The login page and the review page have no entry check: 0 leads to 1, 1 to the login check
    // at 2, and 20 to the disclaimer at 21.
    if (Item < ITEM_FIRST_NAME || Item > ITEM_PIN_COMPARE) {
        ++Item;
    } else if (Item == ITEM_LOGIN_NAME && NT_CheckDuplicateName(Slots[ITEM_LOGIN_NAME])) {
        // KeyBuf still holds the taken name and is not cleared, so the player can change a letter
        // without typing it all again.
        std::memcpy(Slots[ITEM_HANDLE], Slots[ITEM_LOGIN_NAME], SLOT_SIZE);
        Wipe(Slots[ITEM_LOGIN_NAME], SLOT_SIZE);
        PlayPreWave("menunot", kClick);
        Message(Phrase("SCREEN NAME TAKEN- PLEASE SELECT ANOTHER NAME").c_str(), 427, 204);
        return;
    } else {
        const int result = CheckFoulName();
        if (result == 0) {
            // FillData draws from KeyBuf, so it has to run before Item moves on and before
            // PromptInput empties the buffer.
            if (Item < ITEM_LOGIN_NAME) FillData(false);
            ++Item;
        } else if (result == 1) {
            Message(Phrase("NO PROFANITY - PLEASE RE-ENTER").c_str(), 377, 264);
        }
        // Draws the highlighted label of the item now to be asked: the next one after an accepted
        // entry, the same one after a refused one. A change made from the review page leaves the
        // summary panel alone.
        if (!FromReview) FillData(true);
    }
    // An accepted change returns to the review page, while a refused one keeps Item and is asked
    // again. Done on the review page itself has moved Item to the disclaimer, which must not be
    // turned back.
    if (FromReview && Item != ITEM_DISCLAIMER && CheckResult == 0) Item = ITEM_REVIEW;
    PromptInput();
}

// --- The login page's question ---------------------------------------------------------

void RalvoLoginScreen::NewPlayerPrompt()
{
    Doom(PromptGroup);
    PromptGroup = new ButtonGroup(SPRITE_HIDDEN_X, 160, 10, 640, 320, 10, 10, 0, 0);
    Park(Cursor);
    // The question has no text entry, so an origin of 640 keeps a later PlaceCursor call from
    // showing the cursor.
    CursorX = 640;
    ShowButtons(99, 0);
    if (!NoBmp) NoBmp = BaseScreen::LoadPicture("ralvo/login/no", 1);
    PromptGroup->AddElementAt(new NewPlayerLoginButton(DoneBmp, 1), 190, 186, 4000);
    PromptGroup->AddElementAt(new NewPlayerLoginButton(NoBmp, 0), 350, 186, 4000);
    Style(34, TextDesc::ALIGN_CENTRE, Colour::white, true);
    // The captions are elements of their own at depth 4020, in front of the button pictures at
    // 4000.
    PromptGroup->AddElementAt(Text(("<b>" + Phrase("NO") + "</b>").c_str(), 104, 48), 350, 186, 4020);
    PromptGroup->AddElementAt(Text(("<b>" + Phrase("YES") + "</b>").c_str(), 104, 48), 190, 186, 4020);
    PromptGroup->SetCord(0, 160, 10000, 0);
    Style(64, TextDesc::ALIGN_CENTRE, kYellow);
    PromptGroup->AddElementAt(Text(("<b>" + Phrase("LOGIN AS NEW PLAYER?") + "</b>").c_str(), 320, 64), 166, 58, 4020);
}

void RalvoLoginScreen::NewPlayerPromptDone(unsigned char answer)
{
    Doom(PromptGroup);
    // An answer of 0 returns to the handle on the login page; any other starts the registration.
    if (answer == 0) {
        ShowButtons(1, 0);
        Item = ITEM_HANDLE;
        FromReview = 0;
        PromptInput();
        return;
    }
    NewPlayer();
}

// --- Keys -------------------------------------------------------------------------------

void RalvoLoginScreen::ClearKeyBuf()
{
    Wipe(KeyBuf, sizeof KeyBuf);
    KeyCount = 0;
}

void RalvoLoginScreen::RemoveTyped()
{
    // Erases from the last character to the first, putting a 16 by 20 piece of clean strip over
    // each place. Positions at 640 or beyond were never drawn, so only the buffer is cleared for
    // them.
    while (KeyCount > 0) {
        --KeyCount;
        KeyBuf[KeyCount] = 0;
        const int x = CursorX + 13 * KeyCount;
        if (CleanTitle && x < 640) ToBackground(CleanTitle, x, CursorY - kStripTop, 16, 20, x, CursorY, false);
    }
    PlaceCursor();
}

void RalvoLoginScreen::AppendChar(char key)
{
    // KeyHit lets a key through only while KeyCount is below KEYBUF_SIZE - 1, so the NUL still
    // fits: at 48 typed characters the two writes go to places 48 and 49, the last of 50.
    KeyBuf[KeyCount] = key;
    KeyBuf[KeyCount + 1] = 0;
    Style(26, TextDesc::ALIGN_CENTRE, Colour::white);
    std::string markup = "#";
    if (Echo) {
        const char one[2] = {key, 0};
        markup = "<b>" + Typed(one) + "</b>";
    }
    if (CharCell) {
        clear_to_color(CharCell, bitmap_mask_color(CharCell));
        // Only the cell's top 20 rows reach the strip: the glyph is fitted
        // to them.
        DrawMarkup(CharCell, markup.c_str(), 16, 20, 0, key == '_' ? -3 : 0);
    }
    ++KeyCount;
    PlaceCursor();
    // KeyCount has already been raised, so the new character's own place is one step back from the
    // cursor.
    ToBackground(CharCell, 0, 0, 16, 20, CursorX + 13 * (KeyCount - 1), CursorY, true);
}

// Takes one key for the current item, from a button or, with automatic set, from the screen
// itself. Keys the item does not take are dropped before they can change any state.
void RalvoLoginScreen::KeyHit(char key, bool automatic)
{
    if (!KeyTaken(Item, key)) return;
    if (Item == ITEM_HANDLE && !automatic && key != KC_DONE && RememberHandle[0]
        && Now() < LoginTime + kRememberSeconds) {
        // Another key than Done on the offered name: the player is someone
        // else, and the name goes.
        ForgetRemembered();
        Wipe(Slots[ITEM_HANDLE], 10);
        Wipe(Slots[ITEM_PIN], 4);
        RemoveTyped();
    }
    // The first key after a suggested country removes all of it. Backspace too clears the whole
    // suggestion, since its own case then finds nothing left; Done keeps it.
    if (KeyCount != 0 && key != KC_DONE && PreFilled) RemoveTyped();
    PreFilled = 0;

    switch (key) {
    case KC_UP:
        ReviewLine = ReviewLine <= 3 ? 15 : ReviewLine - 1;
        SelectLine();
        break;
    case KC_DOWN:
        ReviewLine = ReviewLine >= 15 ? 3 : ReviewLine + 1;
        SelectLine();
        break;
    case KC_CHANGE: {
        ShowWorld();
        KGlob.System.Delay(200);
        NT_SysSetup setup;
        // An entry the setup does not ask for cannot be changed from the review page either;
        // PromptInput would skip it and land on another item.
        if (setup.ItemSkipable(SkipFlagOf(ReviewLine)) == FLAG_NOT_ASKED) {
            PlayPreWave("menunot", kClick);
            break;
        }
        Item = ReviewLine;
        FromReview = 1;
        PromptInput();
        break;
    }
    case KC_BACK:
        if (KeyCount > 0) {
            --KeyCount;
            KeyBuf[KeyCount] = 0;
            const int x = CursorX + 13 * KeyCount;
            PlaceCursor();
            if (CleanTitle && x < 640) ToBackground(CleanTitle, x, CursorY - kStripTop, 16, 20, x, CursorY, false);
        }
        break;
    case KC_LAYOUT:
        KBLayout = KBLayout ? 0 : 1;
        MakeKB(KBLayout != 0);
        PageStands();
        break;
    case KC_COM:
        // The four characters go through KeyHit one by one, so the length limit holds for each:
        // with 43 of 45 characters typed, only ".C" is added.
        for (char c : {'.', 'C', 'O', 'M'}) KeyHit(c, false);
        break;
    case KC_DONE:
        CompleteItem();
        break;
    default:
        // The item's own maximum and the buffer's size are both checked; characters beyond either
        // are ignored without a sound.
        if (KeyCount < MaxLen && KeyCount < KEYBUF_SIZE - 1) AppendChar(key);
        break;
    }
}

// --- Keyboards ------------------------------------------------------------------------------

Sprite* RalvoLoginScreen::KeySprite(Bitmap* normal, Bitmap* pressed, char key, const char* markup, int w, int h, int ty)
{
    auto* button = new KeyButton(key, normal, pressed);
    // A wide key's caption keeps clear of its rounded rim on both sides.
    int tx = 0;
    if (normal && w > kKeyW) {
        // The caption may take the picture's width less 8 pixels at each side, and is then
        // centred. In a picture 110 wide, a caption of 102 is reduced to 94 and starts at 8.
        w = std::min(w, normal->Width - 2 * kWideKeyRim);
        tx = (normal->Width - w) / 2;
    }
    if (markup) button->ChangeText(new Sprite(CreateText(markup, w, h, true, true), SF_OWNBMP), tx, ty, 500);
    return button;
}

// Makes the button for a key code with its picture and caption. The pictures must be loaded
// already, and each branch sets its text style before the caption is drawn, since KeySprite uses
// whatever style is current.
Sprite* RalvoLoginScreen::KeyButtonFactory(char key)
{
    Style(44, TextDesc::ALIGN_CENTRE, Colour::white);
    switch (key) {
    case KC_UP:
        return KeySprite(UpBmp, nullptr, key, nullptr, 0, 0, 0);
    case KC_DOWN:
        return KeySprite(DownBmp, nullptr, key, nullptr, 0, 0, 0);
    case KC_BACK:
        return KeySprite(BackBmp, nullptr, key, nullptr, 0, 0, 0);
    case KC_CHANGE:
        Style(36, TextDesc::ALIGN_CENTRE, Colour::white, true);
        return KeySprite(ChangeBmp, nullptr, key, "<b>Change</b>", 100, kWideLabelH, kWideLabelY);
    case KC_LAYOUT:
        Style(34, TextDesc::ALIGN_CENTRE, Colour::white, true);
        return KeySprite(
            ChangeBmp, nullptr, key, KBLayout ? "<b>ABCDEF</b>" : "<b>QWERTY</b>", 96, kWideLabelH, kWideLabelY);
    case KC_COM:
        Style(34, TextDesc::ALIGN_CENTRE, Colour::white, true);
        return KeySprite(ChangeBmp, nullptr, key, "<b>.com</b>", 96, kWideLabelH, kWideLabelY);
    case KC_DONE:
        Style(36, TextDesc::ALIGN_CENTRE, Colour::white, true);
        return KeySprite(DoneBmp, nullptr, key, "<b>Done</b>", 102, kWideLabelH, kWideLabelY);
    case ' ':
        Style(36, TextDesc::ALIGN_CENTRE, Colour::white, true);
        return KeySprite(SpaceBmp, nullptr, key, "<b>Space</b>", 160, kWideLabelH, kWideLabelY);
    case '&':
        Style(44, TextDesc::ALIGN_CENTRE, Colour(0, 0, 200));
        return KeySprite(KeyBmp, KeyPressedBmp, key, "<b>&amp;</b>", 42, 28, 6);
    default: {
        const char one[2] = {key, 0};
        char markup[96];
        // The caption is converted to the current language's character, while the button keeps the
        // raw byte, so what KeyHit receives is the 8-bit code and not the text shown.
        std::snprintf(markup, sizeof markup, "<span foreground=\"#%02x%02x%02x\"><b>%s</b></span>", 0, 0, 200,
            Typed(one).c_str());
        // The underscore's box starts 4 pixels higher and is 4 taller, so it ends at the same row
        // 34 as the other letters' boxes.
        if (key == '_') return KeySprite(KeyBmp, KeyPressedBmp, key, markup, 42, 32, 2);
        return KeySprite(KeyBmp, KeyPressedBmp, key, markup, 42, 28, 6);
    }
    }
}

// Builds the letter keyboard anew in the chosen layout and places it. The old group is doomed
// first, so pointers to its keys must not be kept across this call.
void RalvoLoginScreen::MakeKB(bool layout)
{
    KBLayout = layout ? 1 : 0;
    Doom(Letters);
    Letters = new ButtonGroup(SPRITE_HIDDEN_X, 189, 10, 640, 200, 10, 10, 0, 0);
    Letters->SetNext(0, 0);
    char rows[4][128] = {"~!@&_-:;'.,/", "", "", ""};
    if (KBLayout) {
        std::snprintf(rows[1], sizeof rows[1], "QWERTYUIOP");
        std::snprintf(rows[2], sizeof rows[2], "ASDFGHJKL");
        std::snprintf(rows[3], sizeof rows[3], "ZXCVBNM");
    } else if (std::strlen(GetKBString()) < sizeof rows[1]) {
        ObtainKBLines(rows[1], rows[2], rows[3]);
    }
    // Rows of 9 or 7 letters get wider gaps. In QWERTY the first letter row has 10, so it starts
    // at 3 with spacing 3, and the second starts at 6 with spacing 6. ZXCVBNM has 7, which sets 7
    // for both.
    int s = std::strlen(rows[1]) == 9 ? 7 : 3;
    for (int r = 0; r < 4; ++r) {
        if (std::strlen(rows[r]) == 7) s = 7;
        if (r == 0) {
            Letters->SetXSpacing(9);
        } else if (r == 2) {
            Letters->SetXSpacing(s + 3);
            Letters->SetNext(2 * s, 104);
        } else {
            Letters->SetXSpacing(s);
            Letters->SetNext(s, 52 * r);
        }
        for (const char* c = rows[r]; *c; ++c) Letters->AddRowElement(KeyButtonFactory(*c), 10);
    }
    // The key that switches the layout exists in language 1 alone.
    if (NVRAMData.CurrentLanguage == 1) Letters->AddElementAt(KeyButtonFactory(KC_LAYOUT), 0, 209, 10);
    Letters->AddElementAt(KeyButtonFactory(' '), 180, 209, 10);
    Letters->AddElementAt(KeyButtonFactory(KC_COM), 350, 209, 10);
    Place(Letters, 13, 189, 0);
}

// Hides every keyboard and then places those of the mode, so two modes never overlap. Hiding also
// drops a delayed move left from an earlier call, which could otherwise bring the old keyboard
// back over the new one.
void RalvoLoginScreen::ShowButtons(unsigned char mode, unsigned long delay)
{
    for (Sprite* s : {static_cast<Sprite*>(Letters), static_cast<Sprite*>(MonthPicker),
             static_cast<Sprite*>(GenderPicker), static_cast<Sprite*>(BackGroup), static_cast<Sprite*>(Keypad),
             static_cast<Sprite*>(ReviewButtons), static_cast<Sprite*>(ReviewData)})
        Hide(s);
    Park(Highlight);
    if (DayPickerGroup) {
        Hide(DayPickerGroup);
        // The day picker is disabled as well as hidden; DayPicker makes a fresh one each time, so
        // it is never enabled again.
        DayPickerGroup->Disable(0, false);
    }
    switch (mode) {
    case 0:
        Place(BackGroup, 70, 200, delay);
        Place(Keypad, 250, 200, delay);
        break;
    case 1:
        Place(Keypad, 475, 241, delay);
        Place(BackGroup, 13, 400, delay);
        Place(Letters, 13, 189, delay);
        break;
    case 2:
        Place(GenderPicker, 0, 220, delay);
        break;
    case 3:
        Place(MonthPicker, 180, 250, delay);
        break;
    case 4:
        Place(ReviewButtons, 180, 420, delay);
        break;
    default:
        break;
    }
}

void RalvoLoginScreen::DayPicker()
{
    // Relies on year and month standing in their slots before the day is asked. Only days that the
    // month has get a button, so April shows 30.
    const int days = DaysInMonth(std::atoi(Slots[ITEM_MONTH]), std::atoi(Slots[ITEM_YEAR]));
    Doom(DayPickerGroup);
    Style(28, TextDesc::ALIGN_CENTRE, Colour::white, true);
    DayPickerGroup = new ButtonGroup(80, 200, 1000, 500, 320, 10, 10, 0, 0);
    for (int d = 1; d <= days; ++d) {
        char label[12];
        std::snprintf(label, sizeof label, "%02d", d);
        DayPickerGroup->AddRowElement(new DayButton(label, PickButton), 10);
    }
}

// --- Registration ---------------------------------------------------------------------------

void RalvoLoginScreen::NewPlayer()
{
    Doom(PromptGroup);
    // A refusal left from an earlier registration would keep CompleteItem from returning to the
    // review page.
    CheckResult = 0;
    Park(LoginGroup);
    Park(Cursor);
    ShowButtons(1, 0);
    if (CleanTitle) ToBackground(CleanTitle, 0, 0, 640, kStripHeight, 0, kStripTop, false);
    if (CleanSummary && SummaryWork) {
        blit(CleanSummary, SummaryWork, 0, 0, 0, 0, 600, 100);
        ToBackground(CleanSummary, 0, 0, 600, 100, 0, 0, false);
    }
    // Draws all the labels with empty entries first. It uses Item as its loop counter and leaves
    // it past the last entry, so Item must be set after this call.
    FillAllData();
    Item = ITEM_FIRST_NAME;
    FillData(true);
    FromReview = 0;
    PromptInput();
}

// Draws one entry's place in the summary panel. With labelOnly the label alone is shown in yellow,
// marking the entry being asked; without it the label is followed by the text in KeyBuf. Items
// outside 3 to 15 have no place and are passed over.
void RalvoLoginScreen::FillData(bool labelOnly)
{
    const SummaryPlace place = SummaryOf(Item);
    if (Item < ITEM_FIRST_NAME || Item > ITEM_EMAIL || !place.Label || !SummaryWork || !CleanSummary) return;
    Style(20, TextDesc::ALIGN_LEFT, Colour::white);
    // This changes KeyBuf itself. CompleteItem has copied the text to its slot before, so the
    // stored entry keeps the letters as typed and only the summary shows the title case.
    TitleCase(KeyBuf);
    // The same test as in PromptInput, so the title and the summary use the same word.
    const bool province = Item == ITEM_STATE && NVRAMData.CurrentLanguage == 1 && MachineCountryCode() == 1;
    const std::string label = province ? "Province: " : Phrase(place.Label);
    const std::string entry = Typed(KeyBuf);
    char text[SLOT_SIZE * 8];
    if (labelOnly) {
        std::snprintf(text, sizeof text,
            province ? "<span foreground=\"#fff538\">%s</span>" : "<span foreground=\"#fff538\">%s </span>",
            label.c_str());
    } else {
        if (province)
            std::snprintf(text, sizeof text, "<span foreground=\"#fff538\">%s%s</span>", label.c_str(), entry.c_str());
        else
            std::snprintf(text, sizeof text, "%s %s", label.c_str(), entry.c_str());
    }
    // An entry stays inside its place: the next place's label follows. The
    // whole place is its box (ten pixels a character is narrower than the
    // font's, and the text would come out smaller than its neighbours).
    // A few pixels are left before the next place, so that a long entry
    // never runs into the label that follows.
    blit(CleanSummary, SummaryWork, place.X, place.Y, place.X, place.Y, place.ClearWidth, 20);
    DrawMarkup(SummaryWork, text, std::max(1, place.ClearWidth - kSummaryGap), 20, place.X, place.Y);
    ToBackground(SummaryWork, 0, 0, 600, 100, 0, 0, false);
}

void RalvoLoginScreen::FillAllData()
{
    ClearKeyBuf();
    for (Item = ITEM_FIRST_NAME; Item <= ITEM_EMAIL; ++Item) FillData(false);
}

int RalvoLoginScreen::CheckFoulName()
{
    const int item = NormalItem(Item);
    char* entry = Slots[item < SLOT_COUNT ? item : 0];
    const bool foul = item != ITEM_YEAR && HiScr_CheckFoulName(entry, 1);
    // The upper limit for the birth year comes from the system's calendar, not from the tournament
    // clock that Now reads.
    const time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    CheckResult = CheckEntry(item, Slots, local.tm_year + 1900, foul);
    if (CheckResult != 0) {
        // A refused entry is wiped from its slot, so it cannot reach the review page or the
        // player's record.
        Wipe(entry, SLOT_SIZE);
        PlayPreWave("menunot", kClick);
    }
    return CheckResult;
}

void RalvoLoginScreen::DisplayData()
{
    Doom(ReviewData);
    Style(26, TextDesc::ALIGN_LEFT, Colour::white);
    ReviewData = new ButtonGroup(0, 170, 10, 640, 480, 10, 10, 0, 0);
    for (int n = ITEM_FIRST_NAME; n <= ITEM_EMAIL; ++n) {
        const std::string prompt = Phrase(login::Item(n).Prompt);
        // Lines stand 19 pixels apart, counted from item 3: that one is at 0 and item 15 at 228
        // within the group.
        ReviewData->AddElementAt(
            new Sprite(CreateText(prompt.c_str(), 200, 17, true, false), SF_OWNBMP), 90, 19 * n - 57, 10);
        ReviewData->AddElementAt(new Sprite(CreateText(Typed(Slots[n]).c_str(), 300, 17, true, true), SF_OWNBMP),
            kReviewValueX, 19 * n - 57, 10);
    }
}

void RalvoLoginScreen::SelectLine()
{
    if (Highlight) Highlight->SetCord(80, static_cast<float>(19 * ReviewLine + 112), kHighlightDepth, 0);
}

void RalvoLoginScreen::Disclaimer()
{
    Doom(DisclaimerGroup);
    DisclaimerGroup = new ButtonGroup(SPRITE_HIDDEN_X, 160, 10, 640, 320, 10, 10, 0, 0);
    DisclaimerGroup->AddClickBackground(
        new Sprite(BaseScreen::LoadPicture("ralvo/login/agreemnt", 1), SF_OWNBMP), 0, 0, 9);
    static const char* const kPictures[4]
        = {"ralvo/login/yes1", "ralvo/login/yes2", "ralvo/login/no1", "ralvo/login/no2"};
    // Pictures still loaded are used again, so opening the disclaimer twice does not load them
    // twice.
    for (int i = 0; i < 4; ++i)
        if (!DisclaimerBmps[i]) DisclaimerBmps[i] = BaseScreen::LoadPicture(kPictures[i], 1);
    Style(34, TextDesc::ALIGN_CENTRE, Colour::white, true);
    DisclaimerGroup->AddElementAt(new BackToRalvoMenuButton(150, 50, nullptr, nullptr), 132, 261, 10);
    DisclaimerMarker = new Sprite(BaseScreen::LoadPicture("ralvo/rank2/position", 1), SF_OWNBMP);
    DisclaimerGroup->AddElementAt(DisclaimerMarker, 591, 52, 4000);
    DisclaimerGroup->AddElementAt(new ScrollUpButton(), 590, 17, 4000);
    DisclaimerGroup->AddElementAt(new ScrollDownButton(), 590, 223, 4000);
    DisclaimerGroup->AddElementAt(Text(("<b>" + Phrase("DECLINE") + "</b>").c_str(), 144, 45), 140, 266, 3020);
    DisclaimerGroup->AddElementAt(Text(("<b>" + Phrase("ACCEPT") + "</b>").c_str(), 144, 45), 320, 266, 3020);
    // DECLINE is a plain way back to the menu, and nothing has been stored up to this point. The
    // button pictures lie at 3010, behind their captions at 3020.
    DisclaimerGroup->AddElementAt(
        new BackToRalvoMenuButton(150, 50, DisclaimerBmps[2], DisclaimerBmps[3]), 140, 266, 3010);
    DisclaimerGroup->AddElementAt(new DisclaimerAcceptButton(DisclaimerBmps[0], DisclaimerBmps[1]), 320, 266, 3010);
    Hide(Letters);
    Hide(BackGroup);
    Hide(Keypad);
    DisclaimerGroup->SetCord(0, 160, 10000, 0);
    DisclaimerFirst = 1;
    TextUp();
}

void RalvoLoginScreen::TextUp()
{
    if (DisclaimerFirst == 0 || !DisclaimerGroup) return;
    PlayPreWave("PBclick", kClick);
    --DisclaimerFirst;
    DrawDisclaimerText();
}

void RalvoLoginScreen::TextDown()
{
    // Nine lines show at a time, so scrolling ends when the last line is in view: with 20 lines
    // the first shown line goes no further than 11.
    if (!DisclaimerGroup || DisclaimerFirst + 9 >= DisclaimerCount) return;
    PlayPreWave("PBclick", kClick);
    ++DisclaimerFirst;
    DrawDisclaimerText();
}

void RalvoLoginScreen::DrawDisclaimerText()
{
    std::string text;
    const int last = std::min<int>(DisclaimerFirst + 9, DisclaimerCount);
    for (int n = DisclaimerFirst; n < last; ++n) text += DisclaimerLines[n];
    // The text is a sprite outside DisclaimerGroup, so it has to be doomed here and wherever the
    // disclaimer closes.
    Doom(DisclaimerText);
    Style(34, TextDesc::ALIGN_CENTRE, Colour::white);
    DisclaimerText
        = new Sprite(CreateText(Typed(text.c_str()).c_str(), 550, 232, false, true), SF_ONSCREEN | SF_OWNBMP);
    DisclaimerText->SetCord(20, 181, 20000, 0);
    int y = 52;
    if (DisclaimerCount > 9) y = static_cast<int>(52 + 150.0 * DisclaimerFirst / (DisclaimerCount - 9));
    if (DisclaimerMarker) DisclaimerMarker->SetCord(591, static_cast<float>(y), 4000, 0);
}

// Registers the player from the slots and logs them in. The disclaimer and review are taken down
// first, then the record is built, stored and made current, and a reminder stays up until a touch
// or a time limit.
void RalvoLoginScreen::DisclaimerAccept()
{
    if (DisclaimerGroup) DisclaimerGroup->Disable(0, false);
    if (DisclaimerText) DisclaimerText->Disable(0, false);
    ShowWorld();
    Doom(DisclaimerText);
    Hide(ReviewButtons);
    Park(Highlight);
    ShowWorld();
    if (ReviewData) ReviewData->Disable(0, false);
    ShowWorld();
    Doom(ReviewData);

    NT_RECORD record;
    BuildNewPlayer(Slots, static_cast<uint8_t>(LangToInx(NVRAMData.CurrentLanguage)), &record);
    // The record has taken the PIN from its slot by now, so both typed copies can go before the
    // record is sent to storage.
    Wipe(Slots[ITEM_NEW_PIN], SLOT_SIZE);
    Wipe(Slots[ITEM_PIN_AGAIN], SLOT_SIZE);
    const bool stored = NT_AddRecord(tourn_channel, &record);
    ControllerRole* menu = Controller();
    BaseScreen* next = ScreenOf(SCREENTYPE_TOURN_MENU);
    if (!stored) {
        // Not registered: nobody is logged in and nothing is remembered.
        NT_ForgetPlayer(&record);
        NT_ForgetPlayer(&NT_CurRecord);
        ForgetRemembered();
        KGlob.System.FileDebug("New player not stored\n");
        PlayPreWave("menunot", kClick);
        Message(Phrase("REGISTRATION FAILED - PLEASE TRY AGAIN LATER").c_str(), 560, 40);
        menu->SetScreenType(SCREENTYPE_TOURN_MENU);
        if (next) menu->ChangeScreens(next);
        return;
    }
    NT_CurRecord = record;
    // The local copy holds the PIN as well, so it is cleared once NT_CurRecord has taken it over.
    NT_ForgetPlayer(&record);
    LoginTime = Now();
    // Ten characters are copied and the eleventh place is closed by hand, so the handle ends even
    // when it fills the field.
    std::memcpy(RememberHandle, NT_CurRecord.handle, 10);
    RememberHandle[10] = 0;

    Style(40, TextDesc::ALIGN_CENTRE, kYellow);
    Sprite* name = new Sprite(
        CreateText(("<b>" + Phrase("PLEASE REMEMBER YOUR LOGIN NAME") + "</b>").c_str(), 560, 64, true, true),
        SF_ONSCREEN | SF_OWNBMP);
    name->SetCord(33, 188, 20000, 0);
    Sprite* pin
        = new Sprite(CreateText(("<b>" + Phrase("THE PIN# IS NEEDED NEXT TIME WHEN YOU LOGIN") + "</b>").c_str(), 560,
                         64, true, true),
            SF_ONSCREEN | SF_OWNBMP);
    pin->SetCord(33, 252, 20000, 0);
    ShowWorld();
    KGlob.System.Delay(1000);
    // The reminder stays for at least a second, and the queue is flushed before listening, ahead
    // of the first look for a touch.
    QueFlush();
    // Drawn at once and read by this loop alone (no frame runs here): the
    // report speaks for it once the loop listens.
    ProgramReport("screen tournlogin.reminders stands");
    const uint32_t until = SystemTimer() + 10000;
    int x = 0, y = 0, buttons = 0;
    // Waits up to 10 seconds for a touch. The signed difference survives a wrap of the timer, and
    // a pending stop request ends the wait at once so that the program can close.
    while (static_cast<int32_t>(SystemTimer() - until) < 0 && !StopRequest::Pending()) {
        GetTouchCoord(&x, &y, &buttons);
        if (buttons) {
            ProgramReport("touch %d,%d taken by tournlogin.reminders", x, y);
            break;
        }
        KGlob.System.Delay(10);
    }
    Doom(name);
    Doom(pin);
    menu->SetScreenType(SCREENTYPE_TOURN_LOGIN);
    if (next) menu->ChangeScreens(next);
}
