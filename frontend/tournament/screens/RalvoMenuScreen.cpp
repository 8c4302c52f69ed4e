#include "RalvoMenuScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CDBPlayerScores.h"
#include "DialInfo.h"
#include "Events.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "CreditsDisplay.h"
#include "Credits.h"
#include "ScreenButtons.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NTPlayerRecord.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RalvoButtons.h"
#include "RalvoScreenParts.h"
#include "ScreenRegistry.h"
#include "TextBitmaps.h"
#include "TextFit.h"
#include "World.h"
#include "kglob.h"

using namespace ralvo;

namespace {
ScreenRegistrar<RalvoMenuScreen> registrar(SCREENTYPE_TOURN_MENU);

// The event list's texts (inside the list at (10, 130)): from x 125 at the
// least, up to just left of the side buttons at x 452; the lamps are 20 wide.
constexpr int kEventTextX = 125;
// The events stand this far apart, one under the other.
constexpr int kEventPitch = 85;
constexpr int kEventLinePitch = 20;
// The game window's tournament score stands a whole line below its title
// (at y 244), clear of its letters, and ends above PLAY (at y 306).
constexpr int kAverageY = 270;
constexpr int kEventTextRight = 452 - 10 - 4;
constexpr int kLampWidth = 20;

// A slot's status as the running table keeps it.
constexpr uint8_t kSlotScheduled = 1, kSlotRunning = 2;
// The ranking levels by their group: national, regional, local.
constexpr uint8_t kLocalLevel = 2;
// The pop-ups the screen may have up.
constexpr uint8_t kNoPopUp = 0, kRankingsListUp = 1;
} // namespace

Bitmap* ScrollArrowBmps[4] = {};

// --- Shared services -------------------------------------------------------------

namespace ralvo {

void Park(Sprite* s)
{
    if (s) s->SetCord(SPRITE_HIDDEN_X, s->Y, s->Z, 0);
}

void Style(
    int points, TextDesc::ALIGNMENT align, const Colour& colour, bool centreVertically, int spacing, const char* font)
{
    FreshTextDesc(points);
    textDesc.SetFontName(font);
    textDesc.SetAlignment(align);
    textDesc.SetDefaultColour(colour);
    textDesc.SetVerticalAlignment(centreVertically ? TextDesc::VALIGN_CENTRE : TextDesc::VALIGN_TOP);
    textDesc.SetSpacing(spacing);
    textDesc.SetWordWrap(TextDesc::WRAP_WORD);
    if (textSystem) textSystem->SetTextDescription(textDesc);
}

int OneCaptionSize(const std::vector<const char*>& captions, int w, int h)
{
    textDesc.SetWordWrap(TextDesc::WRAP_NONE);
    int points = textDesc.PointSize();
    for (const char* caption : captions) {
        TextDesc fitted = textDesc;
        if (textSystem)
            FitTextDesc(*textSystem, caption, true, fitted, w - 2 * kCaptionMarginX, h - 2 * kCaptionMarginY);
        points = std::min(points, fitted.PointSize());
    }
    textDesc.SetPointSize(points);
    if (textSystem) textSystem->SetTextDescription(textDesc);
    return points;
}

Sprite* Text(const char* markup, int w, int h)
{
    return new Sprite(CreateText(markup, w, h, true, true), SF_OWNBMP);
}

void AddMember(Sprite* parent, Sprite* member, int x, int y, int z)
{
    if (!parent || !member) return;
    if (!parent->Members) parent->Members = new List();
    parent->Members->LinkInto(member, 2);
    member->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
}

} // namespace ralvo

// --- Life of the screen -----------------------------------------------------------------

RalvoMenuScreen::RalvoMenuScreen()
{
    RulesWindowBmp = new Bitmap(RULES_TEXT_W, 232, 0, &KGlob.Video, 16);
    TextBox = new Bitmap(0, 0, 0, &KGlob.Video, 16);
}

RalvoMenuScreen::~RalvoMenuScreen()
{
    ClearDialogs();
    ButtonGroup** groups[] = {&TopBar, &EventList, &SideButtons, &AnnounceWin, &ThumbPage, &RankListWin, &RankListPage,
        &RankWin, &RulesWin, &GameWin, &GameInfo, &RankInfo, &RankPlay, &HelpWin};
    for (ButtonGroup** g : groups) Doom(*g);
    Doom(Scroller);
    Doom(RulesMarker);
    Doom(RulesThumb);
    Doom(PrizeText);
    Doom(RulesTextSprite);
    Doom(TournPicture);
    Doom(BigAnnounce);
    for (Sprite*& s : RankLineSprites) Doom(s);
    Bitmap** pictures[] = {&Background, &ThumbFrame, &GameButtonBmp, &SideButtonBmp, &Lamps[0], &Lamps[1], &Lamps[2],
        &RulesTitleBmp, &TopFiveBmps[0], &TopFiveBmps[1], &TopFiveBmps[2], &FrameBmps[0], &FrameBmps[1], &FrameBmps[2],
        &LevelBmps[0], &LevelBmps[1], &LevelBmps[2], &GreyLevelBmp, &PlayBmp};
    for (Bitmap** b : pictures) BaseScreen::ReleasePicture(*b);
    for (Bitmap*& b : ScrollArrowBmps) BaseScreen::ReleasePicture(b);
    delete GameButtonLit;
    delete SideButtonLit;
    delete RulesText;
    delete RulesWindowBmp;
    delete TextBox;
    while (Events) {
        NT_EventRecord* next = Events->Next;
        delete Events;
        Events = next;
    }
    Delete_Ranking_Tree(EventCopy.RankTrees);
}

namespace {

// The loading animation moves on between the steps of the loading.
void AdvanceLoader()
{
    loader(0, 190, 360);
}

// A button's lit copy, brightened as the menus light their buttons.
Bitmap* LitCopy(Bitmap* picture)
{
    if (!picture || !KGlob.World) return nullptr;
    return KGlob.World->CopyCompBitmap(picture, 450, 0, 0, 0, 450, 0, 0, 0, 450, 9999999);
}

} // namespace

void RalvoMenuScreen::LoadGraphics()
{
    // Not in the constructor: the screen is made on first use, which may
    // come while another world and picture folder are current (the
    // calibration's, an operator plug-in's, whose world deletes its pictures
    // when it ends). Named from the menus' folder all the same.
    const std::string menus = MachinePath(machine::kMenuGraphicsFolder);
    const char* arrows[4]
        = {"ralvo/rank1/upbutton1", "ralvo/rank1/upbutton2", "ralvo/rank1/dnbutton1", "ralvo/rank1/dnbutton2"};
    for (int i = 0; i < 4; ++i)
        if (!ScrollArrowBmps[i]) ScrollArrowBmps[i] = BaseScreen::LoadPicture((menus + arrows[i]).c_str(), 1);
    if (!ThumbFrame) ThumbFrame = BaseScreen::LoadPicture((menus + "ralvo/thumbback").c_str(), 0);
    AdvanceLoader();
    LoadTopBar();
    AdvanceLoader();
    LoadEventPictures();
    AdvanceLoader();
    LoadSideButtons();
    AdvanceLoader();
    LoadRulesPictures();
    LoadListWindow(RankListWin, "ralvo/rank1/rank1win", "RANKINGS");
    LoadListWindow(AnnounceWin, "ralvo/anncment/anncwin", "ANNOUNCEMENTS");
    AdvanceLoader();
    LoadGameWindow();
    AdvanceLoader();
    LoadRankingWindow();
    LabelThumbnailChoice();
    AdvanceLoader();
}

// The top bar: help, the way back to the menu, the maker's information.
void RalvoMenuScreen::LoadTopBar()
{
    TopBar = new ButtonGroup(SPRITE_HIDDEN_X, 0, 10, 640, 100, 10, 10, 0, 0);
    if (!button01) button01 = BaseScreen::LoadPicture("main/buttons/button01", 1);
    if (!button01lit) button01lit = BaseScreen::LoadPicture("main/buttons/button01a", 1);
    Style(28, TextDesc::ALIGN_CENTRE, Colour(72, 98, 120), true, 2);
    TopBar->AddElementAt(Text("<b>?</b>", 75, 30), 547, 68, 100);
    TopBar->AddElementAt(new RalvoInfoButton(button01, button01lit), 540, 67, 10);
    if (MenuBmp) TopBar->AddElementAt(new Sprite(MenuBmp, 0), 25, 72, 100);
    BackButton = new BackToMenuButton(button01, button01lit);
    BackButton->SetMenu(0);
    TopBar->AddElementAt(BackButton, 18, 67, 10);
    TopBar->AddElementAt(new OrvelInfoButton(), 0, 0, 10);
    if (ReleaseLogo) TopBar->AddElementAt(new Sprite(ReleaseLogo, 0), 170, 0, 10);
}

// The event list's game button and its lit copy, and the status lamps.
void RalvoMenuScreen::LoadEventPictures()
{
    GameButtonBmp = BaseScreen::LoadPicture("ralvo/main/gamebutn", 1);
    GameButtonLit = LitCopy(GameButtonBmp);
    Lamps[0] = BaseScreen::LoadPicture("ralvo/main/eventon2", 1);
    Lamps[1] = BaseScreen::LoadPicture("ralvo/main/eventon", 1);
    Lamps[2] = BaseScreen::LoadPicture("ralvo/main/eventoff", 1);
}

// The side buttons that open the rankings, announcements and rules.
void RalvoMenuScreen::LoadSideButtons()
{
    SideButtons = new ButtonGroup(SPRITE_HIDDEN_X, 140, 10, 240, 400, 10, 10, 0, 0);
    SideButtonBmp = BaseScreen::LoadPicture("ralvo/main/mainbutn", 1);
    SideButtonLit = LitCopy(SideButtonBmp);
    Bitmap* captions[3] = {};
    RenderSideCaptions(captions);
    SideCaptioned[0] = new RalvoRankingsButton(captions[0], SideButtonBmp, SideButtonLit);
    SideCaptioned[1] = new RalvoAnnouncementsButton(captions[1], SideButtonBmp, SideButtonLit);
    SideCaptioned[2] = new RalvoRulesButton(captions[2], SideButtonBmp, SideButtonLit);
    for (RalvoTextButton* b : SideCaptioned) SideButtons->AddColElement(b, 10);
    WordsLanguage = NVRAMData.CurrentLanguage;
}

void RalvoMenuScreen::RenderSideCaptions(Bitmap* captions[3])
{
    Style(28, TextDesc::ALIGN_CENTRE, Colour::white, true);
    const std::string texts[3] = {EscapeMarkup(NT_Phrase("RANKINGS")), EscapeMarkup(NT_Phrase("ANNOUNCEMENTS")),
        EscapeMarkup(NT_Phrase("RULES"))};
    OneCaptionSize({texts[0].c_str(), texts[1].c_str(), texts[2].c_str()}, 165, 48);
    for (int i = 0; i < 3; ++i) captions[i] = CreateText(texts[i].c_str(), 165, 48, true, true);
}

void RalvoMenuScreen::FollowLanguage()
{
    if (WordsLanguage == 0 || WordsLanguage == NVRAMData.CurrentLanguage) return;
    WordsLanguage = NVRAMData.CurrentLanguage;
    if (SideCaptioned[0]) {
        Bitmap* captions[3] = {};
        RenderSideCaptions(captions);
        for (int i = 0; i < 3; ++i) SideCaptioned[i]->ChangeCaption(captions[i]);
    }
    RenderListTitle(RankListTitle, "RANKINGS");
    RenderListTitle(AnnounceTitle, "ANNOUNCEMENTS");
    RenderGameRankingsTitle(GameRankingsTitle);
}

// The rules window's title button, its marker and its scroll thumb.
void RalvoMenuScreen::LoadRulesPictures()
{
    RulesTitleBmp = BaseScreen::LoadPicture("ralvo/rules/rulebut1", 1);
    RulesMarker = new Sprite(BaseScreen::LoadPicture("ralvo/rules/rulebut2", 1), SF_ONSCREEN | SF_OWNBMP);
    Park(RulesMarker);
    RulesThumb = new Sprite(BaseScreen::LoadPicture("ralvo/rank2/position", 1), SF_ONSCREEN | SF_OWNBMP);
    Park(RulesThumb);
}

// A pop-up window of the side buttons (the rankings list, the
// announcements): its picture, its close button and its title.
void RalvoMenuScreen::LoadListWindow(ButtonGroup*& group, const char* picture, const char* title)
{
    group = new ButtonGroup(SPRITE_HIDDEN_X, 120, 1000, 640, 360, 8, 2, 22, 65);
    group->AddClickBackground(new Sprite(BaseScreen::LoadPicture(picture, 1), SF_OWNBMP), 0, 0, 9);
    group->AddElementAt(new CloseDialogButton(&group, false, true, nullptr, 50, 50, nullptr), 590, 10, 10);
    Sprite* shown = new Sprite(nullptr, SF_OWNBMP);
    RenderListTitle(shown, title);
    // The window stands at x 1: its title's box ends at the screen's edge.
    group->AddElementAt(shown, 0, 12, 10);
    (&group == &RankListWin ? RankListTitle : AnnounceTitle) = shown;
}

void RalvoMenuScreen::RenderListTitle(Sprite* title, const char* phrase)
{
    if (!title) return;
    Style(48, TextDesc::ALIGN_CENTRE, Colour::white);
    char markup[64];
    std::snprintf(markup, sizeof markup, "<b>%s</b>", EscapeMarkup(NT_Phrase(phrase)).c_str());
    SetSpriteText(title, markup, 639, 30);
}

void RalvoMenuScreen::RenderGameRankingsTitle(Sprite* title)
{
    if (!title) return;
    Style(24, TextDesc::ALIGN_CENTRE, Colour::white);
    SetSpriteText(title, ("<b>" + EscapeMarkup(NT_Phrase("RANKINGS")) + "</b>").c_str(), 160, 25);
}

// The ranking window of one tournament: its level buttons, its two ways
// out, the scroller and the frames of the three levels.
void RalvoMenuScreen::LoadRankingWindow()
{
    RankWin = new ButtonGroup(640, 0, 1100, 640, 360, 8, 2, 10, 10);
    RankWin->AddClickBackground(new Sprite(BaseScreen::LoadPicture("ralvo/rank2/rank2win", 1), SF_OWNBMP), 0, 0, 9);
    for (unsigned char level = 0; level < NT_GROUPS; ++level)
        RankWin->AddRowElement(new RalvoRankingLevelButton(level, GreyLevelBmp, 8), 10);
    RankWin->AddElementAt(new CloseEventRankingButton(560, 405), 0, 75, 10);
    RankWin->AddElementAt(new CloseEventRankingButton(50, 50), 590, 10, 10);
    Scroller = new Sprite(BaseScreen::LoadPicture("ralvo/rank2/scroller", 1), SF_ONSCREEN | SF_OWNBMP);
    Scroller->SetCord(589, 195, 10020, 0);
    ScrollUp = new RankScrollUpButton();
    ScrollDown = new RankScrollDownButton();
    AddMember(Scroller, ScrollUp, 4, 0, 4);
    AddMember(Scroller, ScrollDown, 4, 140, 4);
    Scroller->Disable(0, false);
    FrameBmps[0] = BaseScreen::LoadPicture("ralvo/rank2/natwin", 1);
    FrameBmps[1] = BaseScreen::LoadPicture("ralvo/rank2/regwin", 1);
    FrameBmps[2] = BaseScreen::LoadPicture("ralvo/rank2/locwin", 1);
    RankFrame = new Sprite(FrameBmps[1], 0);
    RankWin->AddElementAt(RankFrame, 10, 70, 10);
    Style(26, TextDesc::ALIGN_LEFT, Colour::white);
    RankWin->AddElementAt(Text("Last Update:", 151, 15), 22, 294, 101);
    RankWin->AddElementAt(Text("Event:", 151, 15), 22, 312, 101);
    Park(RankWin);
}

// The announcements window asks for a thumbnail.
void RalvoMenuScreen::LabelThumbnailChoice()
{
    Style(32, TextDesc::ALIGN_CENTRE, Colour(208, 208, 64));
    AnnounceWin->AddElementAt(Text("<b>TOUCH THE THUMBNAIL OF YOUR CHOICE</b>", 639, 30), 0, 42, 10);
}

// The game pop-up's window, built once and parked until a login opens it.
void RalvoMenuScreen::LoadGameWindow()
{
    GameWin = new ButtonGroup(SPRITE_HIDDEN_X, 112, 1000, 640, 377, 8, 10, 22, 65);
    GameWin->AddClickBackground(new Sprite(BaseScreen::LoadPicture("ralvo/game/gamewin", 1), SF_OWNBMP), 0, 0, 9);
    TopFiveBmps[0] = BaseScreen::LoadPicture("ralvo/game/nat1to5", 0);
    TopFiveBmps[1] = BaseScreen::LoadPicture("ralvo/game/reg1to5", 0);
    TopFiveBmps[2] = BaseScreen::LoadPicture("ralvo/game/loc1to5", 0);
    LevelBmps[0] = BaseScreen::LoadPicture("ralvo/rank2/natbutn", 1);
    LevelBmps[1] = BaseScreen::LoadPicture("ralvo/rank2/regbutn", 1);
    LevelBmps[2] = BaseScreen::LoadPicture("ralvo/rank2/locbutn", 1);
    GreyLevelBmp = BaseScreen::LoadPicture("ralvo/rank2/greybutn", 0);
    TournPicture = new Sprite(nullptr, SF_OWNBMP);
    GameWin->AddElementAt(TournPicture, 10, 11, 1000);
    Style(26, TextDesc::ALIGN_CENTRE, Colour(208, 208, 96));
    ScoresTitle = Text(" ", 162, 25);
    GameWin->AddElementAt(ScoresTitle, 273, 96, 10);
    // The best scores stand on the top-five picture, one step in front of
    // it: at the same depth the picture (added after them) may hide them.
    for (int k = 0; k < 5; ++k) {
        BestScores[k] = Text(" ", 150, 25);
        GameWin->AddElementAt(BestScores[k], 243, 117 + 25 * k, 11);
    }
    AverageText = Text(" ", 162, 25);
    GameWin->AddElementAt(AverageText, 233, kAverageY, 10);
    TournScoreTitle = Text(" ", 220, 25);
    GameWin->AddElementAt(TournScoreTitle, 233, 244, 10);
    TopFiveTitle = new Sprite(TopFiveBmps[1], 0);
    GameWin->AddElementAt(TopFiveTitle, 243, 118, 10);
    LevelMarker = new Sprite(LevelBmps[0], SF_ONSCREEN);
    Park(LevelMarker);
    Style(28, TextDesc::ALIGN_CENTRE, Colour::white);
    GameWin->AddElementAt(Text("<b>CHANGE GAME</b>", 200, 25), 10, 325, 200);
    GameWin->AddElementAt(
        new CloseDialogButton(&GameWin, false, true, BaseScreen::LoadPicture("ralvo/game/chngbutn", 1), 0, 0, nullptr),
        10, 315, 10);
    PlayBmp = BaseScreen::LoadPicture("ralvo/game/playbutn", 1);
    GameWin->SetNext(460, 80);
    for (unsigned char level = 0; level < NT_GROUPS; ++level) {
        auto* b = new RalvoRankingLevelButton(level, GreyLevelBmp, 0);
        if (level == 0) FirstLevelButton = b;
        GameWin->AddColElement(b, 10);
    }
    GameWin->AddElementAt(new RalvoEventRankingButton(GreyLevelBmp, nullptr, nullptr), 460, 310, 10);
    GameRankingsTitle = new Sprite(nullptr, SF_OWNBMP);
    RenderGameRankingsTitle(GameRankingsTitle);
    GameWin->AddElementAt(GameRankingsTitle, 463, 315, 101);
}

void RalvoMenuScreen::LoadTournamentPicture()
{
    char path[300];
    const long id = tourn_channel < NT_SLOTS ? NT_Info[tourn_channel].TournID : 0;
    const std::string pictures = MachinePath(machine::kBackgroundAdvertsFolder);
    std::snprintf(path, sizeof path, "%sT%ld.pcx", pictures.c_str(), id);
    std::string file = path;
    if (!exists(file.c_str())) file = pictures + "genpic.pcx";
    if (!exists(file.c_str()))
        file = MachinePath(machine::kMenuGraphicsFolder)
            + (MachineCountryCode() == 0 ? "ralvo/user/genusa.pcx" : "ralvo/user/generic.pcx");
    auto* picture = new Bitmap(0, 0, 0, &KGlob.Video, 16);
    if (!picture->LoadPCX(file.c_str(), -1)) {
        std::printf("RalvoMenuScreen: no tournament picture %s\n", file.c_str());
        delete picture;
        picture = nullptr;
    } else {
        picture->ReplaceTrans(true);
    }
    if (TournPicture) {
        TournPicture->DropOwnedBmp();
        TournPicture->SetBmp(picture, 0);
        TournPicture->Flags |= SF_OWNBMP | SF_DIRTY;
    } else {
        delete picture;
    }
}

void RalvoMenuScreen::BuildScreen()
{
    PrepareEntry();
    ControllerRole* menu = Controller();
    const bool gamePopUp = EnterFrom(menu->GetScreenType());
    BuildEvents(true);
    PlaceParts();
    menu->SetShowCredits(true);
    RedrawRankingsList();
    if (gamePopUp && CurrentSlot && CurrentSlot->Game < GAME_LOGO_COUNT) GamePopUp(GameLogos[CurrentSlot->Game]);
}

// The full-screen announcement waits disabled, the credits show, the main
// menu's ticker keeps running and the background is loaded.
void RalvoMenuScreen::PrepareEntry()
{
    Doom(BigAnnounce);
    BigAnnounce = new BigAnnounceButton();
    BigAnnounce->SetCord(0, 0, 30000, 0);
    BigAnnounce->Disable(0, false);
    if (CreditsSprite) CreditsSprite->Enable(0);
    AnnounceEnd = 0;
    HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    if (home) home->RunTopTicker();
    // The background drawn below over the whole screen (after the login's,
    // with the ticker's strip still shown) takes the strip with it: it is
    // drawn again, or the ticker would run bare under the MENU button.
    if (home) home->RedrawTickerStrip();
    if (!Background) Background = BaseScreen::LoadPicture("ralvo/ralvobkg", 0);
}

// The background as the screen the player comes from asks; true when the
// player comes back to the game pop-up (after the login or a game).
bool RalvoMenuScreen::EnterFrom(unsigned char type)
{
    if (type == SCREENTYPE_TOURN_LOGIN || type == SCREENTYPE_MODULE) {
        if (Background) {
            Background->DeCompress();
            SetBack(Background);
        }
        if (type == SCREENTYPE_TOURN_LOGIN)
            StartAtNearestLevel();
        else
            EnterPlayScore(KGlob.TopScore);
        KGlob.TopScore = 0;
        return true;
    }
    if (type == SCREENTYPE_TOURN_RULES) {
        // The background stays as the rules window left it.
    } else if (type == SCREENTYPE_NET_MENU) {
        if (Background) SetBack(Background);
        Idle();
    } else {
        if (Background) {
            Background->DeCompress();
            Wipes(14, Background->AllegBmp, false);
            SetBack(Background);
        }
        Idle();
    }
    return false;
}

// A player just logged in sees the nearest ranking level the tournament
// has (local, else regional, else national), and no new score yet.
void RalvoMenuScreen::StartAtNearestLevel()
{
    RankingLevel = kLocalLevel;
    for (int16_t& p : NewScorePos) p = NT_NO_NEW_SCORE;
    while (RankingLevel > 0 && tourn_channel < NT_SLOTS && !NT_Info[tourn_channel].Groups[RankingLevel][0])
        --RankingLevel;
}

void RalvoMenuScreen::PlaceParts()
{
    if (EventList) EventList->SetCord(10, 130, 10, 0);
    if (SideButtons) SideButtons->SetCord(452, 140, 10, 0);
    if (TopBar) TopBar->SetCord(0, 0, 600, 0);
}

// The network menu's rankings door opens the list before this screen is
// built. When its delayed placement came before the world's clear (a slow
// screen change), the clear wiped it from the display while it stayed in
// place to be touched: an invisible window over the side buttons. Drawn
// again here, it shows whichever came first.
void RalvoMenuScreen::RedrawRankingsList()
{
    if (PopUpState != kRankingsListUp) return;
    if (RankListWin) RankListWin->Flags |= SF_DIRTY;
    if (RankListPage) RankListPage->Flags |= SF_DIRTY;
}

void RalvoMenuScreen::EnterPlayScore(uint32_t score)
{
    if (tourn_channel >= NT_SLOTS) return;
    const NT_GameSetting& slot = NT_Info[tourn_channel];
    for (int g = 0; g < NT_GROUPS; ++g) {
        if (!slot.Groups[g][0]) break;
        NewScorePos[g] = static_cast<int16_t>(EnterBestScore(NT_CurRecord.scores[tourn_channel], g, score));
    }
    NT_VerifyRecord(score, tourn_channel, &NT_CurRecord);
}

void RalvoMenuScreen::ClearScreen()
{
    Doom(BigAnnounce);
    if (HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU)) home->HideTopTicker(false);
    if (CreditsSprite) CreditsSprite->Disable(0, false);
    ClearDialogs();
    if (TopBar) TopBar->SetCord(SPRITE_HIDDEN_X, 0, 600, move_delay);
    Park(EventList);
    Park(SideButtons);
    BaseScreen::ReleasePicture(Background);
}

void RalvoMenuScreen::ClearDialogs()
{
    if (Scroller) Scroller->Disable(0, false);
    PopUpState = kNoPopUp;
    Park(LevelMarker);
    if (BaseScreen* home = ScreenOf(SCREENTYPE_MAIN_MENU)) home->ClearDialogs();
    Doom(HelpWin);
    Doom(ThumbPage);
    Park(RulesMarker);
    Park(RankWin);
    Park(RankInfo);
    BuildSubRankingData(2, 0);
    Park(RankPlay);
    Park(RankListWin);
    if (RulesWin) {
        ControllerRole* menu = Controller();
        if (menu->GetScreenType() == SCREENTYPE_TOURN_RULES) menu->SetScreenType(TypeBeforeRules);
    }
    Doom(RulesWin);
    Doom(PrizeText);
    Park(RulesThumb);
    Park(AnnounceWin);
    Doom(RankListPage);
    Doom(RulesTextSprite);
    Park(GameInfo);
    Park(GameWin);
    if (g_pCDBScores) {
        delete g_pCDBScores;
        g_pCDBScores = nullptr;
    }
    RulesSelected = 0;
    if (BackButton) BackButton->SetMenu(0);
}

void RalvoMenuScreen::Idle()
{
    if (HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU)) home->RunTopTicker();
}

void RalvoMenuScreen::RequestLogin()
{
    if (BaseScreen* login = ScreenOf(SCREENTYPE_TOURN_LOGIN)) Controller()->ChangeScreens(login);
}

void RalvoMenuScreen::TextUp()
{
    if (RulesFirst == 0 || !RulesText) return;
    --RulesFirst;
    PlayPreWave("click", 0x440);
    DrawRulesText();
}

void RalvoMenuScreen::TextDown()
{
    if (!RulesText || RulesFirst + RULES_VISIBLE_LINES >= RulesLines) return;
    ++RulesFirst;
    PlayPreWave("click", 0x440);
    DrawRulesText();
}

// --- Event list ------------------------------------------------------------------------

namespace {

// An event's start or end line in its lamp's colour: the phrase for a time
// gone by or to come, and the time.
std::string TimeLine(const char* colour, time_t when, time_t now, const char* gone, const char* toCome)
{
    char text[NT_TIME_STR_SIZE];
    char line[256];
    NT_GetTimeStr(text, when);
    std::snprintf(line, sizeof line, "<span foreground=\"%s\">%s: %s</span>", colour,
        EscapeMarkup(NT_Phrase(when < now ? gone : toCome)).c_str(), EscapeMarkup(text).c_str());
    return line;
}

} // namespace

void RalvoMenuScreen::BuildEvents(bool fill)
{
    if (EventList) EventList->Flags |= SF_DELETE;
    EventList = new ButtonGroup(SPRITE_HIDDEN_X, 130, 10, 349, 340, 4, 15, 0, 0);
    if (!fill) return;
    const time_t now = NT_Now();
    const unsigned char n = NT_TotalCurRunningGame();
    for (unsigned char i = 0; i < n && i < NT_SLOTS; ++i) {
        NT_UpdateTournamentStatus(i);
        NT_GameSetting& slot = NT_Info[i];
        EventList->SetNext(0, kEventPitch * i);
        Sprite* button = RalvoGameButtonFactory(&slot, i, GameButtonBmp, GameButtonLit);
        EventList->AddRowElement(button, 10);
        // A game's logo runs wider than the button's place, and the lamp
        // follows it: the texts stand right of the lamp, up to the side
        // buttons, so that neither covers them.
        const int textX = std::max(kEventTextX, static_cast<int>(button->W) + 4 + kLampWidth + 6);
        const int textW = kEventTextRight - textX;
        Style(24, TextDesc::ALIGN_CENTRE, Colour::white, true, 2);
        const std::string name = EscapeMarkup(slot.Name);
        EventList->AddElementAt(Text(name.c_str(), textW, 20), textX, kEventPitch * i, 101);
        const char* colour;
        Bitmap* lamp;
        if (slot.Status == kSlotScheduled) {
            lamp = Lamps[0];
            colour = "#aaaaaa";
        } else if (slot.Status == kSlotRunning && NT_IsNTRunningChannel(i)) {
            lamp = Lamps[1];
            colour = "#a0a0ff";
        } else {
            lamp = Lamps[2];
            colour = "#fa4c4c";
        }
        EventList->AddRowElement(new Sprite(lamp, 0), 10);
        // At 24 points a line's letters stand 16 high: 20 apart they keep
        // clear of the lines above and below.
        const std::string started = TimeLine(colour, slot.Start, now, "STARTED", "STARTS");
        EventList->AddElementAt(Text(started.c_str(), textW, 20), textX, kEventPitch * i + kEventLinePitch, 101);
        const std::string ended = TimeLine(colour, slot.End, now, "ENDED", "ENDS");
        EventList->AddElementAt(Text(ended.c_str(), textW, 20), textX, kEventPitch * i + 2 * kEventLinePitch, 101);
    }
}

Sprite* RalvoMenuScreen::RalvoGameButtonFactory(NT_GameSetting* slot, int index, Bitmap* bkg, Bitmap* bkgLit)
{
    Bitmap* logo = slot->Game < GAME_LOGO_COUNT ? GameLogos[slot->Game] : nullptr;
    auto* button = new RalvoGameButton(slot, logo, bkg, bkgLit);
    char label[64];
    TournamentPriceLabel(label, sizeof label, NT_GetGameCost(static_cast<unsigned char>(index)),
        NVRAMData.Options[OptPriceInCredits] != 0, NVRAMData.ValueOfCredit, NVRAMData.CurrencyFormat);
    // The label is the machine's own text, already markup: its currency sign
    // is an entity, which escaping would show as written.
    Style(22, TextDesc::ALIGN_RIGHT, Colour::white);
    AddMember(button, Text(label, 54, 32), 66, 48, 100);
    Style(22, TextDesc::ALIGN_RIGHT, Colour(15, 15, 15));
    AddMember(button, Text(label, 54, 32), 67, 49, 90);
    if (button->ClickBkgSprite) button->ClickBkgSprite->SetCord(10, 0, -10, 0);
    return button;
}

const char* RalvoMenuScreen::GetLastUpdate()
{
    NT_SysSetup setup;
    LastUpdateText(LastUpdate, sizeof LastUpdate, setup.GetLastSuccessTime(), NVRAMData.CurrentLanguage == 1);
    std::snprintf(Str, sizeof Str, "%s", LastUpdate);
    return Str;
}
