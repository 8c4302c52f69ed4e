/*
 * Turns touches on the tournament screens into calls on the one RalvoMenuScreen, or into a screen
 * change or game start asked of the menu controller. Many handlers light the button, redraw the
 * world and block briefly, so that the player sees the press before its effect. Choosing an event
 * leaves its slot in the menu and its index in tourn_channel, then asks for a login; the play
 * button later reads these with NT_CurRecord to fill KGlob before it raises the start flag.
 * Ranking level buttons follow the menu's CurrentSlot by themselves whenever they are drawn.
 * Thumbnails own their pictures and lend the full one to the menu.
 */
#include "RalvoButtons.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "GameAvailability.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NTPlayerRecord.h"
#include "NVRAMImage.h"
#include "RalvoMenuScreen.h"
#include "RalvoScreenParts.h"
#include "RalvoText.h"
#include "ScreenRegistry.h"
#include "StopRequest.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"

using namespace MenuButtonParts;

namespace {

constexpr uint16_t kClick = kFlagsButton; // 0x440
constexpr uint16_t kPlain = kFlagsPlain;  // 0x40

RalvoMenuScreen* Menu()
{
    return RalvoMenuScreen::GetInstance();
}

// Draws at once instead of when the handler returns: a highlight followed by Wait would otherwise
// not be seen during the pause.
void ShowWorld()
{
    if (KGlob.World) KGlob.World->ShowAll();
}

// The login times out from the player's last activity; leaving a tournament
// screen counts as activity.
void TouchTournamentLogin()
{
    if (TournamentLoginRole* login = ScreenAs<TournamentLoginRole>(SCREENTYPE_TOURN_LOGIN)) login->RenewLogin();
}

void Wait(int ms)
{
    KGlob.System.Delay(ms);
}

// Nearest whole number, halves away from zero: 10.5 gives 11 and -10.5 gives -11, where a plain
// cast would give 10 and -10.
int Round(float v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

// A game's return shows the module screen type on machines without
// tournaments too: there the tournament screens are not made for it.
void MenuButtonParts::LeaveTournamentScreens()
{
    if (!NTournSupported(0)) return;
    TouchTournamentLogin();
    Menu()->SetCurrentEvent(nullptr);
}

void MenuButtonParts::RenewTournamentLogin()
{
    if (!NTournSupported(0)) return;
    TouchTournamentLogin();
}

// --- Entries from the other menus ------------------------------------------

BackToRalvoMenuButton::BackToRalvoMenuButton(int w, int h, Bitmap* normal, Bitmap* lit)
    : MenuButton(normal, lit, nullptr, nullptr)
{
    // Without a picture there is nothing to take a size from, so the caller's width and height
    // make the touch area.
    if (!normal) SetSize(w, h);
}

int BackToRalvoMenuButton::SpriteClick()
{
    Hilite(200, 0);
    ShowWorld();
    Wait(200);
    PlayPreWave("return", kPlain);
    ControllerRole* menu = Controller();
    if (menu->GetScreenType() == SCREENTYPE_TOURN_LOGIN) TouchTournamentLogin();
    // Read before ClearDialogs, which puts an earlier screen type back. Asked afterwards, the test
    // would miss the rules window, and closing it would also throw the player back to the
    // tournament menu.
    const bool rules = menu->GetScreenType() == SCREENTYPE_TOURN_RULES;
    // Closing the rules window also ends the rules screen type (the menu's
    // ClearDialogs puts back the type it found).
    if (menu->CurrentScreen) menu->CurrentScreen->ClearDialogs();
    if (!rules) {
        menu->SetScreenType(SCREENTYPE_TOURN_MENU);
        menu->ChangeScreens(Menu());
    }
    return 1;
}

// --- Event list and game pop-up ----------------------------------------------

RalvoGameButton::RalvoGameButton(NT_GameSetting* slot, Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth)
    : MenuButton(normal, nullptr, clickBkg, fourth), Slot(slot)
{
}

int RalvoGameButton::SpriteClick()
{
    BkgHilite(200);
    PlayPreWave("category", kClick);
    RalvoMenuScreen* menu = Menu();
    menu->CurrentSlot = Slot;
    // Finds the event's index by its id, since the play button and the score lookups work by
    // channel and not by slot pointer. With a null Slot or no match, tourn_channel keeps its
    // former value.
    for (int i = 0; Slot && i < NT_SLOTS; ++i)
        if (NT_Info[i].TournID == Slot->TournID) {
            tourn_channel = static_cast<uint8_t>(i);
            break;
        }
    KGlob.TopScore = 0;
    menu->RequestLogin();
    return 1;
}

RalvoPlayButton::RalvoPlayButton(NT_GameSetting* slot, Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth)
    : MenuButton(normal, nullptr, clickBkg, fourth), Slot(slot)
{
}

int RalvoPlayButton::SpriteClick()
{
    Hilite(200, 0);
    ShowWorld();
    Wait(100);
    PlayPreWave("players", kPlain);
    RalvoMenuScreen* menu = Menu();
    // The event chosen last in the menu wins over the one the button was built with. The game data
    // below comes from tourn_channel, not from Slot.
    if (menu->CurrentSlot && menu->CurrentSlot != Slot) Slot = menu->CurrentSlot;
    // The range test must stay first: it keeps tourn_channel from indexing past NT_Info in the
    // last test. The event may have ended, or its game gone, since the list was drawn, so this is
    // asked again at the touch.
    if (tourn_channel >= NT_SLOTS || !NT_IsNTRunningChannel(tourn_channel)
        || !GameAvailable(NT_Info[tourn_channel].Game)) {
        PlayPreWave("menunot", kPlain);
        Disable(0, false);
        return 0;
    }
    const NT_GameSetting& s = NT_Info[tourn_channel];
    KGlob.TournamentGame = 1;
    KGlob.NumPlayers = 1;
    KGlob.PlayerName = NT_CurRecord.handle;
    KGlob.PlayerLanguage = RecordLanguage(NT_CurRecord.language, NVRAMData.CurrentLanguage);
    KGlob.TournamentParam = s.GameOpts;
    // A nonzero RandSeed gives each play of the event the same start tick; zero takes the running
    // timer, which differs from play to play.
    KGlob.GameStartTick = s.RandSeed != 0 ? s.RandSeed : SystemTimer();
    KGlob.TournamentPlays = NT_GetTimesPlayed(tourn_channel);
    // Takes the highest group that has a name: with groups 0 and 1 named and the rest empty, g
    // stops at 1. Score entries 0 and 4 of that group become the top and low score. With no named
    // group, both keep the values they had.
    for (int g = NT_GROUPS - 1; g >= 0; --g)
        if (s.Groups[g][0]) {
            KGlob.TopScore = NT_CurRecord.scores[tourn_channel][0][g];
            KGlob.LowScore = NT_CurRecord.scores[tourn_channel][4][g];
            break;
        }
    ControllerRole* controller = Controller();
    if (s.Game != NT_NO_GAME) controller->SetGameID(s.Game);
    controller->SetFlag(MF_START_GAME);
    return 1;
}

RalvoInfoButton::RalvoInfoButton(Bitmap* normal, Bitmap* lit) : MenuButton(normal, lit, nullptr, nullptr)
{
}

int RalvoInfoButton::SpriteClick()
{
    Hilite(200, 0);
    PlayPreWave("flag", kClick);
    Menu()->InfoPopUp();
    return 1;
}

// --- Side buttons --------------------------------------------------------------

RalvoTextButton::RalvoTextButton(Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth)
    : MenuButton(normal, nullptr, clickBkg, fourth)
{
}

// Both pointers are cleared because the base destructors run next and must not find the freed
// picture.
RalvoTextButton::~RalvoTextButton()
{
    // The caption picture was rendered for this button alone.
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    Bmp = nullptr;
}

// Takes over the new picture before the old one is deleted, so the button never points at freed
// memory. Bmp changes only if it showed the old caption or nothing; another picture on show, such
// as a highlight, stays. Passing the present caption again deletes nothing, and null is ignored.
void RalvoTextButton::ChangeCaption(Bitmap* caption)
{
    if (!caption) return;
    Bitmap* old = NormalBmp;
    NormalBmp = caption;
    if (Bmp == old || !Bmp) SetBmp(caption, 0);
    Flags |= SF_DIRTY;
    if (old != caption) DeletePicture(old);
}

int RalvoRankingsButton::SpriteClick()
{
    BkgHilite(200);
    Menu()->RankingsPopUp(0);
    PlayPreWave("flag", kClick);
    return 1;
}

int RalvoAnnouncementsButton::SpriteClick()
{
    BkgHilite(200);
    PlayPreWave("flag", kClick);
    Menu()->AnnouncementPopUp();
    return 1;
}

int RalvoRulesButton::SpriteClick()
{
    BkgHilite(200);
    Menu()->RulesPopUp();
    return 1;
}

RalvoEventRankingButton::RalvoEventRankingButton(Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth)
    : MenuButton(normal, nullptr, clickBkg, fourth)
{
}

int RalvoEventRankingButton::SpriteClick()
{
    Hilite(200, 0);
    PlayPreWave("flag", kClick);
    ShowWorld();
    Wait(100);
    Menu()->EventRankingPopUp(true);
    // Drops touches queued during the pop-up, then waits for the finger to lift. The signed
    // difference keeps the deadline right when the timer wraps: started at 0xFFFFF000, until is
    // 0x388, and at 0xFFFFFFF0 the difference is -920, so the wait goes on, where a plain "less
    // than" would end it at once.
    QueFlush();
    // A deadline: a touch screen that reports a press for ever must not
    // hold the menu.
    const uint32_t until = SystemTimer() + 5000;
    while (IsScreenTouched() && static_cast<int32_t>(SystemTimer() - until) < 0 && !StopRequest::Pending()) Wait(10);
    return 1;
}

RalvoRulesDialogButton::RalvoRulesDialogButton(Bitmap* normal, Bitmap* clickBkg)
    : RalvoTextButton(normal, clickBkg, nullptr)
{
}

int RalvoRulesDialogButton::SpriteClick()
{
    Menu()->ChangeRulesDesc(Round(X), Round(Y));
    return 1;
}

// --- Ranking window --------------------------------------------------------------

RalvoRankingLevelButton::RalvoRankingLevelButton(unsigned char level, Bitmap* picture, unsigned char mode)
    : MenuButton(picture, nullptr, nullptr, nullptr), Level(level), Mode(mode), Bound(nullptr)
{
    // Starts disabled and unbound; DoDraw enables it once it has an event with a name for this
    // level.
    Flags |= SF_DISABLED;
}

int RalvoRankingLevelButton::SpriteClick()
{
    // With clicks disabled the level still changes; only the sound is left out.
    if (Sprite::ClicksEnabled) PlayPreWave("flag", kClick);
    Menu()->ChangeRankingLevel(Level, Round(X), Round(Y), Mode);
    Flags |= SF_DIRTY;
    return 1;
}

// Follows the menu's event without being told of a change, in two draws. When CurrentSlot goes
// from A to B, the first draw disables the button and sets Bound to B; the next finds them equal
// and the button disabled, renders B's group name and enables it. So A's caption is never left
// enabled under B. A level without a group name stays disabled, and an enabled button skips the
// text rendering.
int RalvoRankingLevelButton::DoDraw()
{
    NT_GameSetting* event = Menu()->CurrentSlot;
    const bool disabled = (Flags & SF_DISABLED) != 0;
    if (!event || event != Bound || Level >= NT_GROUPS || !event->Groups[Level][0]) {
        if (!disabled) {
            if (!event)
                std::printf("RalvoRankingLevelButton::DoDraw() - Disabling NO TOURN ID, level %d.\n", Level);
            else
                std::printf("RalvoRankingLevelButton::DoDraw() - Disabling ID %d, level %d.\n",
                    static_cast<int>(event->TournID), Level);
            Disable(0, false);
        }
        Bound = event;
    } else if (disabled) {
        FreshTextDesc(26).SetFontName("default");
        textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
        textDesc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
        textDesc.SetDefaultColour(Colour::white);
        if (textSystem) textSystem->SetTextDescription(textDesc);
        // The name is event data, and CreateText reads markup, so its special characters are
        // escaped to be drawn as they stand.
        const std::string name = EscapeMarkup(event->Groups[Level]);
        Bitmap* text = CreateText(name.c_str(), 146, 15, true, true);
        ChangeText(new Sprite(text, SF_OWNBMP), 8, 10, 1000);
        Enable(0);
    }
    return MenuButton::DoDraw();
}

CloseEventRankingButton::CloseEventRankingButton(int w, int h) : MenuButton(nullptr, nullptr, nullptr, nullptr)
{
    SetSize(w, h);
}

int CloseEventRankingButton::SpriteClick()
{
    PlayPreWave("return", kPlain);
    Menu()->EventRankingPopDown();
    return 1;
}

RankScrollUpButton::RankScrollUpButton() : MenuButton(nullptr, nullptr, nullptr, nullptr)
{
    SetSize(50, 50);
    Flags |= SF_REPEAT;
}

int RankScrollUpButton::SpriteClick()
{
    // Positions count from 1, so at 1 the list is already at its top.
    if (NT_CurRankingStart > 1) Menu()->NT_RankUpOneRec();
    return 1;
}

RankScrollDownButton::RankScrollDownButton() : MenuButton(nullptr, nullptr, nullptr, nullptr)
{
    SetSize(50, 80);
    Flags |= SF_REPEAT;
}

int RankScrollDownButton::SpriteClick()
{
    // The first test keeps the subtraction positive for short lists. With a maximum of 12, the
    // last touch that scrolls is at start 6; at 7 the list stays.
    if (NT_CurRankingMax > 5 && NT_CurRankingStart < NT_CurRankingMax - 5) Menu()->NT_RankDnOneRec();
    return 1;
}

// --- Rankings list -----------------------------------------------------------------

RankingRankingButton::RankingRankingButton(unsigned char game, long id, int w, int h)
    : MenuButton(nullptr, nullptr, nullptr, nullptr), Game(game), TournID(static_cast<int32_t>(id))
{
    SetSize(w, h);
}

int RankingRankingButton::SpriteClick()
{
    Bitmap* lit = BaseScreen::LoadPicture("ralvo/rank1/curryell");
    SetBmp(lit, 0);
    ShowWorld();
    PlayPreWave("click", kClick);
    Wait(200);
    // The picture is taken off before it is deleted, so no later draw can use it. The row has no
    // picture of its own, so it needs its size set again.
    SetBmp(nullptr, 0);
    SetSize(640, 40);
    DeletePicture(lit);
    Menu()->GotoRankings(TournID);
    return 1;
}

// Shared by the up and down buttons, so each goes on from where the other left the list.
int32_t RankingsScrollButton::Position = 0;

RankingsScrollButton::RankingsScrollButton(Bitmap* normal, Bitmap* lit, int direction)
    : MenuButton(normal, lit, nullptr, nullptr), Direction(direction < 0 ? -1 : 1)
{
}

int RankingsScrollButton::SpriteClick()
{
    PlayPreWave("click", kClick);
    Hilite(200, 0);
    ShowWorld();
    Wait(100);
    Position += Direction;
    // The lower end is held here: a touch upwards at 0 gives -1, then 0 again. The screen's return
    // value then replaces Position, so the next touch starts from the section it reports.
    if (Position < 0) Position = 0;
    Position = Menu()->DisplayRankingsSection(Position, 0);
    return 1;
}

// --- Announcements -------------------------------------------------------------------

ThumbsScrollButton::ThumbsScrollButton(Bitmap* normal, Bitmap* lit, int direction)
    : MenuButton(normal, lit, nullptr, nullptr), Direction(direction < 0 ? -1 : 1)
{
}

// Keeps no position, unlike the rankings scroll; BuildAnnounce gets just the direction, -1 or 1.
int ThumbsScrollButton::SpriteClick()
{
    PlayPreWave("click", kClick);
    Hilite(200, 0);
    ShowWorld();
    Wait(100);
    Menu()->BuildAnnounce(Direction);
    return 1;
}

ThumbnailButton::ThumbnailButton(const char* path) : Sprite(nullptr, SF_CLICKABLE), Thumb(nullptr), Full(nullptr)
{
    // Leaves both pictures null and adds no date or frame; the destructor copes with that.
    if (!path) return;
    Full = new Bitmap(0, 0, 1, &KGlob.Video, 16);
    bool loaded = false;
    switch (ThumbnailKind(path)) {
    case ThumbKind::Jpeg:
        loaded = Full->LoadJPEG(path, -1) != 0;
        break;
    case ThumbKind::Pcx:
        loaded = Full->LoadPCX(path, -1) != 0;
        break;
    case ThumbKind::Img:
        loaded = Full->LoadData(path) != 0;
        break;
    case ThumbKind::None:
        break;
    }
    // A path of no known picture kind also ends here as not loaded and is reported like a damaged
    // file.
    if (loaded)
        Full->ReplaceTrans(false);
    else
        ControllerRole::ReportUnreadableAdvert(path);
    // A new surface holds whatever the memory held; a picture that did not
    // load must leave an empty thumbnail, not that.
    Thumb = new Bitmap(112, 84, 1, &KGlob.Video, 16);
    Thumb->Clear();
    if (loaded && Full->Width > 0 && Full->Height > 0) Full->ScaleInto(Thumb, 112, 84, 1);
    SetBmp(Thumb, 0);
    SetSize(112, 84);

    if (!Members) Members = new List();
    char date[64] = "";
    struct stat st;
    // The date shown is the file's last modification in local time. If stat fails, date stays
    // empty and the label is blank.
    if (stat(path, &st) == 0) {
        struct tm tm;
        localtime_r(&st.st_mtime, &tm);
        std::strftime(date, sizeof date, "<b>%b.%d, %Y</b>", &tm);
    }
    FreshTextDesc(24).SetFontName("default");
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
    textDesc.SetDefaultColour(Colour::white);
    if (textSystem) textSystem->SetTextDescription(textDesc);
    Sprite* when = new Sprite(CreateText(date, 112, 18, true, true), SF_OWNBMP);
    Members->LinkInto(when, 2);
    when->SetCord(0, 86, 0, 0);
    // The frame picture comes from the menu, so its sprite is made without SF_OWNBMP, unlike the
    // date text rendered for this thumbnail alone.
    Sprite* frame = new Sprite(Menu()->ThumbFramePicture(), 0);
    Members->LinkInto(frame, 2);
    frame->SetCord(-2, -2, -2, 0);
}

ThumbnailButton::~ThumbnailButton()
{
    // Bmp points at Thumb, deleted next, so it is cleared for the base destructor. The menu may
    // still show Full, so it must let go of it before the delete.
    Bmp = nullptr;
    delete Thumb;
    // A picture that did not load stays null on the screen's side too.
    if (Full && Menu()->ShownAnnouncement() == Full) Menu()->DisplayAnnouncement(nullptr);
    delete Full;
}

// Lends Full to the menu; the thumbnail stays its owner, and null is passed if it was built
// without a path.
int ThumbnailButton::SpriteClick()
{
    Menu()->DisplayAnnouncement(Full);
    return 1;
}

BigAnnounceButton::BigAnnounceButton() : Sprite(nullptr, SF_ONSCREEN | SF_CLICKABLE)
{
}

// Frees nothing: the sprite is built without a picture and is just turned off, then the current
// thumbnail page is reported.
int BigAnnounceButton::SpriteClick()
{
    Disable(0, true);
    ralvo::ReportStands(Menu()->ThumbPage, "tournmenu.announcements");
    return 1;
}
