// The credits display at the top right of every menu screen, the coin prompt
// and the short messages that flash beside it, the card-payment check of the
// main loop, the menu prices, the front end's language change and the
// scrolling acknowledgements screen.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Categories.h"
#include "CreditsDisplay.h"
#include "CreditsText.h"
#include "ErrorLog.h"
#include "Events.h"
#include "GameAvailability.h"
#include "Graphics.h"
#include "IdleTimer.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuClass.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "StopRequest.h"
#include "TextBitmaps.h"
#include "TextDesc.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "TournamentLink.h"
#include "World.h"
#include "audiokit.h"
#include "cabkit.h"
#include "kglob.h"
#include "langtran.h"
#include "tenderkit.h"

namespace {

// The counter value the display shows; the u16 counter can never equal the
// start value, so the first refresh always draws.
uint32_t LastDrawnCredits = 0xFFFFFFFFu;

constexpr int CREDITS_X = 534, CREDITS_Y = 25, CREDITS_Z = 1000;
constexpr int CREDITS_W = 100, CREDITS_H = 12;
constexpr int CREDITS_POINTS = 26;
constexpr int MESSAGE_BYTES = 80; // the flashed message: 79 bytes and the NUL
constexpr unsigned long MESSAGE_SHOW_MS = 800;
constexpr int MESSAGE_W = 314, MESSAGE_H = 107; // the flashed message's box

// A dark plate of the message's box with a yellow rim, for a message that
// is not about coins.
Bitmap* MessagePlate()
{
    Bitmap* plate = new Bitmap(MESSAGE_W, MESSAGE_H, 0, &KGlob.Video, 16);
    if (plate->AllegBmp != nullptr) {
        clear_to_color(plate->AllegBmp, makecol16(253, 253, 64));
        rectfill(plate->AllegBmp, 3, 3, MESSAGE_W - 4, MESSAGE_H - 4, makecol16(16, 24, 56));
    }
    return plate;
}

// The menu world, in which every frame of the front end is played.
void PlayFrames(int n)
{
    if (KGlob.World && n > 0) KGlob.World->PlayMovie(n, 0, nullptr, 0);
}

// A phrase through the user-interface table into out (at least 1,024
// bytes). Texts too long for the table are cut first: every caller shows
// far less than that.
void Translate(const char* english, char* out, size_t size)
{
    char in[900];
    std::snprintf(in, sizeof in, "%s", english ? english : "");
    if (Trans && size >= sizeof in + 101) {
        Trans->Trans(out, in);
        out[size - 1] = 0;
    } else {
        std::snprintf(out, size, "%s", in);
    }
}

const char* ToUtf8(const char* text)
{
    return textSystem ? textSystem->OrvelStringToUTF8(text, NVRAMData.CurrentLanguage) : text;
}

// Marked-up UTF-8 text from the text engine as a new 16-bit picture, or
// into `into`; null when the engine gave nothing.
Bitmap* RenderPlanes(const char* text, int w, int h, Bitmap* into = nullptr)
{
    if (!textSystem || !text) return nullptr;
    Bitmap* bmp = into ? into : new Bitmap(0, 0, 0, nullptr, 16);
    if (DrawTextInto(bmp, text, w, h, true, true)) return bmp;
    if (!into) delete bmp;
    return nullptr;
}

TextDesc MenuDesc(int size, const Colour& colour)
{
    TextDesc desc("menu", size);
    desc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
    desc.SetAlignment(TextDesc::ALIGN_CENTRE);
    desc.SetDefaultColour(colour);
    return desc;
}

void SetEngineDesc(const TextDesc& desc)
{
    if (textSystem) textSystem->SetTextDescription(desc);
}

// Renders one line of marked-up UTF-8 text into a w x h picture with the
// description given, fitted to the box (the credits strip is 12 pixels
// high); the fitted description stays set on the engine.
Bitmap* RenderFitted(const char* utf8, TextDesc desc, int w, int h, Bitmap* into = nullptr)
{
    if (!textSystem || !utf8) return nullptr;
    desc.SetWordWrap(TextDesc::WRAP_NONE);
    const std::string shown = FitTextToBox(*textSystem, utf8, true, desc, w, h);
    return RenderPlanes(shown.c_str(), w, h, into);
}

// text holds the first n bytes of full; a character that the cut split is
// dropped whole rather than shown as a broken glyph.
void CutUtf8(char* text, const char* full, size_t n)
{
    while (n > 0 && (static_cast<unsigned char>(full[n]) & 0xC0) == 0x80) --n;
    text[n] = 0;
}

// The card reader's last track text must not stay in memory once the sale
// is done; the compiler may not drop these stores.
void WipeSwipe(USBIO* board)
{
    volatile char* p = board->CardSwipeData;
    for (size_t i = 0; i < sizeof board->CardSwipeData; ++i) p[i] = 0;
    board->CardSwipeLength = 0;
}

// One tournament slot as the menu prices need it.
struct TournamentSlot {
    unsigned char Game;   // 255: empty
    unsigned char Status; // 2: running
    int32_t Credits;
};

// Reads slot `slot` of the tournament table the client keeps in memory.
// Credits past one byte are taken as 255, as the tournament price is.
bool ReadTournamentSlot(int slot, TournamentSlot* out)
{
    if (slot < 0 || slot >= NT_SLOTS || !out) return false;
    out->Game = NT_Info[slot].Game;
    out->Status = NT_Info[slot].Status;
    out->Credits = NT_Info[slot].Credits > 255 ? 255 : NT_Info[slot].Credits;
    return true;
}

constexpr unsigned char TOURN_RUNNING = 2;

struct LanguageName {
    unsigned long Bit;
    const char* Folder;
    const char* Display; // in the language's own code page
};

const LanguageName kLanguages[] = {
    {1ul << 1, "german", "Deutsch"},
    {1ul << 2, "italian", "Italiano"},
    {1ul << 3, "french",
        "Fran\xE7"
        "ais"},
    {1ul << 4, "spanish", "Espa\xF1ol"},
    {1ul << 5, "brz. port.", "Portugu\xEAs"},
    {1ul << 6, "greek", "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xE1"},
    {1ul << 7, "dutch", "Nederlands"},
    {1ul << 8, "british", "British"},
    {1ul << 9, "finnish", "Suomea"},
    {1ul << 10, "croatia", "Hrvatski"},
    {1ul << 11, "danish", "Dansk"},
    {1ul << 12, "norway", "Norsk"},
    {1ul << 13, "swedish", "Svenska"},
    {1ul << 14, "hungary", "Magyar"},
    {1ul << 15, "czech",
        "\xC8"
        "esky"},
    {1ul << 16, "japanese", "Japanese"},
    {1ul << 17, "latinamer", "Espa\xF1ol"},
    {1ul << 18, "turkish", "T\xFCrkce"},
    {1ul << 19, "russian", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"},
    {1ul << 20, "australian", "Australian"},
    {1ul << 21, "frcanada",
        "Fran\xE7"
        "ais-can"},
    {1ul << 22, "portuguese", "Portugu\xEAs"},
    {1ul << 23, "irish", "Irish"},
    {1ul << 24, "chinese", "\xA4\xA4\xA4\xE5"},
};
const LanguageName kEnglish = {1, "english-usa", "English"};

// A bold caption sprite for a main menu button, fitted into 75 x 20 with
// the description given; the button takes it over through ChangeText and
// the sprite owns the picture.
Sprite* ButtonCaption(const char* utf8, const TextDesc& desc, Bitmap** rendered)
{
    char text[600];
    std::snprintf(text, sizeof text, "<b>%s</b>", utf8);
    Bitmap* bmp = RenderFitted(text, desc, 75, 20);
    if (rendered) *rendered = bmp;
    return new Sprite(bmp, SF_OWNBMP);
}

// One world frame, then one read of the touch queue: true while touched.
bool FrameTouched()
{
    PlayFrames(1);
    int x = 0, y = 0, b = 0;
    GetTouchCoord(&x, &y, &b);
    return (b & 0xFFFF) != 0;
}

void WaitForRelease()
{
    while (IsScreenTouched() && !StopRequest::Pending()) PlayFrames(1);
}

} // namespace

Bitmap* RenderCreditsStrip(const char* text, const Colour& colour)
{
    if (!textSystem || !text) return nullptr;
    const std::string utf8 = ToUtf8(text);
    Bitmap* bmp = RenderFitted(utf8.c_str(), MenuDesc(CREDITS_POINTS, colour), CREDITS_W, CREDITS_H);
    SetEngineDesc(MenuDesc(CREDITS_POINTS, Colour::white));
    return bmp;
}

void MenuClass::RefreshCredits(const char* message, bool redraw)
{
    const uint32_t credits = NVRAMData.Credits;
    if (credits == LastDrawnCredits && !redraw && !message) return;

    Colour colour = Colour::white;
    char word[1024];
    char text[1200];
    if (!message) {
        if (NVRAMData.Options[OptFreePlay]) {
            Translate("FREEPLAY", word, sizeof word);
            std::snprintf(text, sizeof text, "<b>%s</b>", word);
        } else {
            Translate("Credits", word, sizeof word);
            std::snprintf(text, sizeof text, "<b>%s %u</b>", word, credits);
        }
    } else {
        FlashMessage(message, true);
        colour = Colour(253, 253, 64);
        Translate("Credits", word, sizeof word);
        std::snprintf(text, sizeof text, "<b>%s %u</b>", word, credits);
    }

    Bitmap* bmp = RenderCreditsStrip(text, colour);

    if (CreditsSprite) {
        CreditsSprite->SetCord(SPRITE_HIDDEN_X, CreditsSprite->Y, CreditsSprite->Z, 0);
        CreditsSprite->Flags |= SF_DELETE;
    }
    CreditsSprite = new Sprite(bmp, SF_ONSCREEN | SF_OWNBMP);
    CreditsSprite->SetCord(CREDITS_X, CREDITS_Y, CREDITS_Z, 0);
    CreditsSprite->Flags |= SF_DIRTY;
    LastDrawnCredits = credits;

    if (!ShowCredits) CreditsSprite->SetCord(SPRITE_HIDDEN_X, CREDITS_Y, CREDITS_Z, 0);
}

void MenuClass::FlashMessage(const char* message, bool coinPicture)
{
    char translated[1024];
    Translate(message, translated, sizeof translated);
    // The message buffer holds 79 bytes of UTF-8; longer texts are cut.
    std::string utf8 = ToUtf8(translated);
    char shown[MESSAGE_BYTES];
    const size_t n = utf8.size() < sizeof shown - 1 ? utf8.size() : sizeof shown - 1;
    std::memcpy(shown, utf8.data(), n);
    shown[n] = 0;
    if (n < utf8.size()) CutUtf8(shown, utf8.c_str(), n);

    Sprite* popup = new Sprite(nullptr, SF_ONSCREEN);
    popup->SetSize(MESSAGE_W, MESSAGE_H);
    popup->AssignString(new String("menu", 55, shown, STRING_CENTRE, 0, 0, 0, -255, 0, 0, 0));

    if (CreditsText && CreditsText->TimedEvents) CreditsText->TimedEvents->Clear(LIST_DELETE_ENGINE);

    float x, y;
    if (ScreenType == SCREENTYPE_GAME_MENU) {
        // The top-score rows stand 18 apart from y 120 (from 138 under a
        // quiz table's heading): from 156 the box hides six of them whole
        // and leaves those above and below it clear, where from 157 it
        // would cut the top of one.
        x = 305;
        y = 156;
    } else if (ScreenType == SCREENTYPE_NET_MENU) {
        x = 165;
        y = 235;
    } else if (ScreenType == SCREENTYPE_TOURN_MENU || ScreenType == SCREENTYPE_TOURN_LOGIN) {
        // Over the game pop-up's score column (texts 25 apart from y 229,
        // the tournament score's title from 356, the average from 382): from
        // 277 the box hides three scores and the title whole and clears the
        // two scores above and the average below, and ending at x 460 it
        // stays left of the prize beside them. A login leaves the login's
        // type on while its game pop-up shows.
        x = 146;
        y = 277;
    } else {
        const int width = !coinPicture ? MESSAGE_W : CreditsText && CreditsText->Bmp ? CreditsText->Bmp->Width : 0;
        x = static_cast<float>(320 - width / 2);
        y = 285;
    }
    if (coinPicture && CreditsText) {
        CreditsText->SetCord(x, y, 20000, 0);
        CreditsText->Enable(0);
        CreditsText->Disable(MESSAGE_SHOW_MS, false);
    }
    if (!coinPicture) {
        // A message not about coins stands on a plate of its own, rimmed
        // in its yellow, not on the coin prompt's.
        Sprite* plate = new Sprite(MessagePlate(), SF_ONSCREEN | SF_OWNBMP);
        plate->SetCord(x, y, 29999, 0);
        plate->SetCord(SPRITE_HIDDEN_X, y, 29999, MESSAGE_SHOW_MS);
        plate->DeleteAfterLast(0);
    }
    popup->SetCord(x, y, 30000, 0);
    popup->SetCord(SPRITE_HIDDEN_X, y, 30000, MESSAGE_SHOW_MS);
    popup->DeleteAfterLast(0);
    ProgramReport("message %s", message);
}

// A refused touch: the refusal sound and the message beside the credits,
// which the next 15 frames show with touches off.
void MenuClass::FlashRefusal(const char* message, bool coinPicture)
{
    PlayPreWave("menunot", 64);
    if (coinPicture)
        RefreshCredits(message, false);
    else
        FlashMessage(message, false);
    Sprite::ClicksEnabled = 0;
    PlayFrames(15);
    Sprite::ClicksEnabled = 1;
    RefreshCredits(nullptr, true);
}

void MenuClass::InsertCoins()
{
    FlashRefusal("INSERT COINS", true);
}

void MenuClass::GameOutOfOrder()
{
    FlashRefusal("OUT OF ORDER", false);
}

void MenuClass::CheckForCC()
{
    USBIO* board = KGlob.IOBoard;
    // While a screen change or a module is under way the swipe waits for the
    // next pass with clicks on.
    if (!board || !board->FoundUSB() || !board->CardSwipeWaiting || Sprite::ClicksEnabled != 1) return;
    PlayFrames(6);
    board->GetCardSwipeData(0);
    credit_popup(5.0f, 10.0f, 20.0f, 0, 0);
    WipeSwipe(board);
    // The pop-up answers the player's touches: a request a touch made
    // meanwhile is the player's and goes. What the timers, the modules and
    // the network set for later passes stays.
    ClearFlag(MF_START_GAME | MF_LINK_CHALLENGE | MF_TOURN_GAME | MF_JUKEBOX | MF_ADVERTS | MF_CREDITS_SCREEN
        | MF_FIND_CAT_GAME);
    RefreshCredits(nullptr, false);
    IdleTime = 0;
}

void MenuClass::ApplyPrice()
{
    ApplyPriceInfo();
    if (NTournSupported(0) && !NVRAMData.Options[OptNoTournamentPrices]) {
        for (int slot = 0; slot < 4; ++slot) {
            TournamentSlot s{};
            if (!ReadTournamentSlot(slot, &s) || s.Game == NO_GAME || s.Game >= LoadedGames()) continue;
            KGlob.Games[s.Game].Price = s.Status == TOURN_RUNNING ? static_cast<uint8_t>(s.Credits & 0xFF)
                                                                  : (NVRAMData.Games[s.Game].Price & 0x0F);
        }
    }
    // A game nobody pays for is switched off here, once the prices are known,
    // rather than whenever its price is shown.
    DisableUnpricedGames();
}

void MenuClass::GetLanguageString(unsigned long language, char* out, unsigned char native)
{
    if (!out) return;
    const LanguageName* found = &kEnglish;
    for (const LanguageName& l : kLanguages) {
        if (l.Bit == language) {
            found = &l;
            break;
        }
    }
    std::strcpy(out, native ? found->Display : found->Folder);
}

void MenuClass::ChangeLanguage()
{
    char name[32];
    GetLanguageString(NVRAMData.CurrentLanguage, name, 1);

    TextDesc desc = MenuDesc(30, Colour(72, 98, 120));
    desc.SetSpacing(2);
    SetEngineDesc(desc);

    if (Trans) Trans->SetupTransSys("korba", 2, NVRAMData.CurrentLanguage);
    NT_Translate_Init();

    HomeScreenRole* main = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    std::string utf8 = ToUtf8(name);
    char word[1024];
    Translate("Options", word, sizeof word);
    const std::string options = ToUtf8(word);
    if (main != nullptr) main->RelabelButtons(ButtonCaption, utf8.c_str(), options.c_str(), desc);

    Translate("MENU", word, sizeof word);
    char text[1100];
    std::snprintf(text, sizeof text, "<b>%s</b>", word);
    utf8 = ToUtf8(text);
    desc.SetPointSize(26);
    if (MenuBmp) RenderFitted(utf8.c_str(), desc, 75, 20, MenuBmp);
    desc.SetDefaultColour(Colour::white);
    if (MenuBmpWhite) RenderFitted(utf8.c_str(), desc, 75, 20, MenuBmpWhite);

    SetEngineDesc(MenuDesc(26, Colour::white));

    RefreshCredits(nullptr, true);
    // The game list's pages are made with its pictures once the main menu
    // stands; until then the menu's grid needs only the counts.
    if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU)) {
        if (ListScreensDue())
            games->CountGames();
        else
            for (int i = 0; i < CAT_STANDARD_COUNT; ++i) games->RefreshCategory(KGlob.CategoryOrder[i]);
    }
    if (main != nullptr) {
        main->RefreshCategories(true);
        main->ChangeLanguage();
    }
    if (CreditsSprite) CreditsSprite->SetCord(CREDITS_X, CREDITS_Y, CREDITS_Z, 0);
    if (ScreenType == SCREENTYPE_MAIN_MENU && main != nullptr) main->RefreshSideBars();
    // Every text of the front end follows, the pictures with words that a
    // screen made once at its start too: a screen not made yet will make
    // them in this language when it is.
    for (int type = 0; type < 256; ++type)
        for (unsigned char part = 0; part < 4; ++part)
            if (auto* worded = dynamic_cast<WordedScreenRole*>(ScreenIfMade(static_cast<unsigned char>(type), part)))
                worded->FollowLanguage();
    // Said once every text follows: a walk that picks a language waits for
    // this, so a control that takes the press and sets none fails at once.
    char folder[32];
    GetLanguageString(NVRAMData.CurrentLanguage, folder, 0);
    ProgramReport("language %s set", folder);
}

void CheckCreditsText()
{
    FILE* f = std::fopen(MachinePath(machine::kCreditsTextFile).c_str(), "rb");
    if (!f) {
        ReportDamagedFile(machine::kCreditsTextFile, errno == ENOENT ? "missing" : "cannot be read",
            "the machine shows no credits screen");
        return;
    }
    std::string fault;
    long size = 0, line = 1, column = 0;
    int c;
    while (fault.empty() && (c = std::fgetc(f)) != EOF) {
        size++;
        if (c == '\n') {
            line++;
            column = 0;
            continue;
        }
        if (++column >= CREDITS_LINE_BYTES)
            fault = "line " + std::to_string(line) + " is longer than " + std::to_string(CREDITS_LINE_BYTES - 1)
                + " bytes";
        else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
            fault = "line " + std::to_string(line) + " holds bytes that are not text";
    }
    std::fclose(f);
    if (size == 0)
        ReportDamagedFile(machine::kCreditsTextFile, "empty", "the machine shows an empty credits screen");
    else if (!fault.empty())
        ReportDamagedFile(
            machine::kCreditsTextFile, fault, "the machine shows the credits screen with the text as it stands");
}

void MenuClass::CreditsScreen()
{
    CheckCreditsText();
    const std::string path = MachinePath(machine::kCreditsTextFile);
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        ClearFlag(MF_CREDITS_SCREEN);
        return;
    }
    const bool dunro = EditionIsDunro();

    // The music lives with the game whose tune the screen borrows.
    std::string folder = MachinePath(machine::kGameGraphicsFolder);
    if (LoadedGames() > 54) {
        const GameData& g = KGlob.Games[54];
        folder += std::string(g.GraphicsDir, strnlen(g.GraphicsDir, sizeof g.GraphicsDir));
    }
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s/", folder.c_str());
    AddPreWave("sjam1.wav", 0);
    PlayPreWave("sjam1", 0xC40);

    PlayFrames(3);
    if (CurrentScreen) CurrentScreen->ClearScreen();
    if (WorldClass* w = KGlob.World) {
        const unsigned long frame = w->FPS ? 1000 / w->FPS : 33;
        for (int i = 0; i < 9; ++i) {
            w->NextFrame(0);
            w->WaitOnFrame(frame, false);
        }
    }

    KGlob.Video.ClearVB(KGraphics::ScreenVB);
    {
        Bitmap black(640, 480, 0, &KGlob.Video, 16);
        if (black.AllegBmp) {
            clear_to_color(black.AllegBmp, 0);
            Wipes(8, black.AllegBmp, true);
        }
    }
    QueFlush();
    WaitForRelease();
    if (KGlob.World) KGlob.World->SetBack(KGraphics::ScreenVB);

    FreshTextDesc(28);
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetDefaultColour(Colour::white);
    SetEngineDesc(textDesc);

    const unsigned long travel = dunro ? 30000 : 20000;
    const int gap = dunro ? 30 : 20;
    std::vector<Sprite*> lines;
    bool touched = false;
    std::string markup;
    // The screen is cleared and takes touches; the lines scroll in from here.
    ProgramReport("screen credits stands");
    while (!touched && !StopRequest::Pending() && ReadCreditsLine(file, &markup)) {
        Bitmap* bmp = CreateText8(markup.c_str(), 640, 32, true, true);
        Sprite* s = new Sprite(bmp, SF_ONSCREEN | SF_OWNBMP);
        s->Move(0, 480, 1000, 0, -420, 1000, travel, 100, EASE_LINEAR);
        lines.push_back(s);
        for (int i = 0; i < gap && !touched && !StopRequest::Pending(); ++i) touched = FrameTouched();
    }
    // The last lines scroll out, or a touch ends it sooner; so does a stop
    // request, which the scroll above has already obeyed.
    for (int i = 0; i < 500 && !touched && !StopRequest::Pending(); ++i) touched = FrameTouched();

    for (Sprite* s : lines) delete s;
    PlayPreWave("sjam1", 0x1000);
    PlayPreWave("return", 0x440);
    QueFlush();
    WaitForRelease();
    std::fclose(file);

    MachinePathInto(machine::kMenuGraphicsFolder, FileLoc, FILE_LOC_SIZE);
    if (CurrentScreen) CurrentScreen->BuildScreen();
    ScreenBuilt(CurrentScreen);
    PlayFrames(9);
    ScreenStandsCheck();
    IdleTime = 0;
    ClearFlag(MF_CREDITS_SCREEN);
}
