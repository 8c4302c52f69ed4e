// The pop-ups over the tournament menu: the game pop-up of the logged-in
// player's tournament, the rules, the announcement thumbnails with the full
// picture, and the help text of whichever is open.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CDBPlayerScores.h"
#include "BaseScreen.h"
#include "CreditsDisplay.h"
#include "GameAvailability.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NTPlayerRecord.h"
#include "PhraseKeys.h"
#include "RalvoButtons.h"
#include "RalvoMenuScreen.h"
#include "RalvoScreenParts.h"
#include "ScreenButtons.h"
#include "TextBitmaps.h"
#include "TextFit.h"
#include "TextSystem.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

using namespace ralvo;

namespace {

const char* const kRulesFiles[] = {"genrules.txt", "localrules.txt", "48hour.txt", "privacy.txt", "handicaps.txt"};
const char* const kHelpFiles[] = {"nthelp.txt", "ntraloc.txt", "ntrules.txt", "ntannounce.txt", "ntgame.txt"};
// The rules titles, in the order of their files, and their width; the
// marker stands beside them.
const std::vector<const char*> kRulesTitles = {"GENERAL RULES", "LOCAL RULES", "48 HOUR CALL-IN RULE"};
constexpr int kRulesTitleW = 220;
// The help text's box inside its window (634 wide from x 3), centred
// under the window's title, below it.
constexpr int kHelpX = 37, kHelpY = 52, kHelpW = 560, kHelpH = 240;

// The controller's advert list as its last count left it; an index past it
// names no picture, which gives an empty thumbnail.
const char* AdvertPathOf(int i)
{
    return i >= 0 && i < ControllerRole::AdvertCount ? ControllerRole::AdvertPaths[i] : nullptr;
}

// A level's rank is written on its level button (the column from 192 on
// the screen, 43 high, 54 apart), under the group's name (rows 10 to 24):
// from the button's row 26 to its last. Lower, it ran across the button's
// bottom edge into the 10 pixels between two buttons, where it cannot stand.
constexpr int kRankY = 192 + 26 - 128, kRankH = 17;

// The prize's box on the screen: the level buttons' column (from x 460 of
// the window at (0, 112), 160 wide), below the third button (ending at
// y 341) and above RANKINGS (from y 422).
constexpr int kPrizeX = 460, kPrizeY = 350, kPrizeW = 160, kPrizeH = 50;

void ShowWorld()
{
    if (KGlob.World) KGlob.World->ShowAll();
}

} // namespace

// --- Game pop-up -------------------------------------------------------------------------

void RalvoMenuScreen::GamePopUp(Bitmap* logo)
{
    if (!logo) return;
    if (CreditsSprite) CreditsSprite->Enable(0);
    Sprite::ClicksEnabled = 0;
    ClearDialogs();
    PopUpState = 4;
    if (BackButton) BackButton->SetMenu(1);
    if (GameWin) GameWin->SetCord(0, 112, 1000, 0);
    if (!GameLogo && GameWin) {
        GameLogo = new Sprite(logo, 0);
        GameWin->AddElementAt(GameLogo, 233, 15, 10);
    } else if (GameLogo) {
        GameLogo->SetBmp(logo, 0);
    }
    LoadTournamentPicture();

    const time_t now = NT_Now();
    const NT_GameSetting& slot = NT_Info[tourn_channel < NT_SLOTS ? tourn_channel : 0];
    if (GameInfo) GameInfo->Flags |= SF_DELETE;
    GameInfo = new ButtonGroup(SPRITE_HIDDEN_X, 128, 10, 480, 340, 4, 15, 0, 0);
    Style(28, TextDesc::ALIGN_CENTRE, Colour::white);
    GameInfo->AddElementAt(Text(EscapeMarkup(NT_CurRecord.handle).c_str(), 185, 20), 249, 61, 10);
    Style(24, TextDesc::ALIGN_LEFT, Colour::white, true, 2);
    char text[256];
    // The labels start right of the game's logo (at 233 in the window),
    // which may run wider than the place left for it.
    const int labelX = std::max(364, 233 + (logo->Width > 0 ? logo->Width : 0) + 4);
    GameInfo->AddElementAt(Text("Last Update:", 111, 13), labelX, 0, 101);
    std::snprintf(text, sizeof text, "%s:", EscapeMarkup(NT_Phrase(slot.Start < now ? "STARTED" : "STARTS")).c_str());
    GameInfo->AddElementAt(Text(text, 91, 13), labelX, 19, 101);
    std::snprintf(text, sizeof text, "%s:", EscapeMarkup(NT_Phrase(slot.End < now ? "ENDED" : "ENDS")).c_str());
    GameInfo->AddElementAt(Text(text, 91, 13), labelX, 38, 101);
    Style(24, TextDesc::ALIGN_RIGHT, Colour(237, 255, 0));
    GameInfo->AddElementAt(Text(EscapeMarkup(GetLastUpdate()).c_str(), 170, 13), 450, 0, 101);
    char when[NT_TIME_STR_SIZE];
    NT_GetTimeStr(when, CurrentSlot ? CurrentSlot->Start : slot.Start);
    GameInfo->AddElementAt(Text(EscapeMarkup(when).c_str(), 170, 13), 450, 19, 101);
    NT_GetTimeStr(when, CurrentSlot ? CurrentSlot->End : slot.End);
    GameInfo->AddElementAt(Text(EscapeMarkup(when).c_str(), 170, 13), 450, 38, 101);
    GameInfo->SetCord(0, 128, 2000, 0);
    Style(24, TextDesc::ALIGN_CENTRE, Colour::white);
    for (int g = 0; g < NT_GROUPS && tourn_channel < NT_SLOTS; ++g) {
        if (!slot.Groups[g][0]) continue;
        std::snprintf(text, sizeof text, "RANK: #%d", static_cast<int>(NT_CurRecord.ranks[tourn_channel][g]));
        GameInfo->AddElementAt(Text(text, 185, kRankH), 449, kRankY + 54 * g, 10);
    }
    // PLAY only for a running event of a game this machine offers.
    if (tourn_channel < NT_SLOTS && NT_IsNTRunningChannel(tourn_channel) && GameAvailable(slot.Game))
        GameInfo->AddElementAt(new RalvoPlayButton(CurrentSlot, PlayBmp, nullptr, nullptr), 281, 290, 101);

    if (!g_pCDBScores) {
        g_pCDBScores = new CDBPlayerScores();
        if (!g_pCDBScores->Open()) {
            delete g_pCDBScores;
            g_pCDBScores = nullptr;
        }
    }
    if (FirstLevelButton) {
        ChangeRankingLevel(0, static_cast<int>(FirstLevelButton->X), static_cast<int>(FirstLevelButton->Y), 0);
    }
    ReportStands(GameInfo, "tournmenu.game");
    Sprite::ClicksEnabled = 1;
}

void RalvoMenuScreen::ShowGameLevel(unsigned char level, int x, int y)
{
    const int slot = tourn_channel < NT_SLOTS ? tourn_channel : 0;
    if (LevelMarker) {
        LevelMarker->SetBmp(LevelBmps[level], 0);
        LevelMarker->SetCord(static_cast<float>(x), static_cast<float>(y + 112), 2050, 0);
    }
    if (!PrizeText) PrizeText = new Sprite(nullptr, SF_ONSCREEN | SF_OWNBMP);
    // The level's prize stands in the column of the level buttons, under
    // the third and above RANKINGS: along the screen's bottom edge it lay
    // on the window's frame.
    PrizeText->SetCord(kPrizeX, kPrizeY, 3000, 0);
    Style(24, TextDesc::ALIGN_CENTRE, Colour(255, 255, 0), true);
    SetSpriteText(PrizeText, EscapeMarkup(NT_Info[slot].Prizes[level]).c_str(), kPrizeW, kPrizeH);
    if (TopFiveTitle) TopFiveTitle->SetBmp(TopFiveBmps[level], 0);
    Style(26, TextDesc::ALIGN_CENTRE, Colour(208, 208, 96));
    char text[256];
    const char* group = CurrentSlot ? CurrentSlot->Groups[level] : "";
    std::snprintf(text, sizeof text, "<b>%s SCORES</b>", EscapeMarkup(group).c_str());
    SetSpriteText(ScoresTitle, text, 162, 25);
    SetSpriteText(TournScoreTitle, "<b>TOURNAMENT SCORE</b>", 220, 25);
    uint32_t sum = 0;
    for (int k = 0; k < 5; ++k) {
        const uint32_t score = NT_CurRecord.scores[slot][k][level];
        sum += score;
        const bool fresh = k == NewScorePos[level];
        if (fresh) std::printf("new score position %d\n", k);
        Style(26, TextDesc::ALIGN_CENTRE, fresh ? Colour(237, 237, 237) : Colour(237, 255, 0));
        SetSpriteText(BestScores[k], format_comma(score), 220, 25);
    }
    AverageScoreText(text, sizeof text, sum);
    Style(26, TextDesc::ALIGN_CENTRE, Colour(237, 255, 0));
    SetSpriteText(AverageText, text, 220, 25);
}

void RalvoMenuScreen::SetSpriteText(Sprite* s, const char* markup, int w, int h)
{
    if (!s) return;
    Bitmap* text = CreateText(markup, w, h, true, true);
    Bitmap* old = (s->Flags & SF_OWNBMP) ? s->Bmp : nullptr;
    s->SetBmp(text, 0);
    s->Flags |= SF_OWNBMP | SF_DIRTY;
    delete old;
}

// --- Rules -------------------------------------------------------------------------------

void RalvoMenuScreen::RulesPopUp()
{
    ClearDialogs();
    Doom(RulesWin);
    PopUpState = 2;
    Style(48, TextDesc::ALIGN_CENTRE, Colour::white);
    RulesWin = new ButtonGroup(1, 120, 1000, 640, 400, 8, 2, 22, 65);
    RulesWin->AddClickBackground(new Sprite(BaseScreen::LoadPicture("ralvo/rules/ruleswin", 1), SF_OWNBMP), 0, 0, 9);
    RulesWin->AddElementAt(new BackToRalvoMenuButton(40, 40, nullptr, nullptr), 590, 5, 10);
    RulesWin->AddElementAt(new ScrollUpButton(), 590, 38, 10);
    RulesWin->AddElementAt(new ScrollDownButton(), 590, 310, 10);
    RulesWin->AddElementAt(new CloseDialogButton(&RulesWin, false, true, nullptr, 570, 480, nullptr), 0, 0, 10);
    RulesWin->AddElementAt(Text(("<b>" + EscapeMarkup(NT_Phrase("RULES")) + "</b>").c_str(), 639, 30), 0, 12, 10);
    Style(32, TextDesc::ALIGN_CENTRE, Colour::white, true);
    OneCaptionSize(kRulesTitles, kRulesTitleW, 38);
    RulesWin->SetNext(6, 100);
    RulesWin->SetYSpacing(10);
    for (const char* title : kRulesTitles)
        RulesWin->AddColElement(
            new RalvoRulesDialogButton(CreateText(title, kRulesTitleW, 38, true, true), RulesTitleBmp), 20);
    ControllerRole* menu = Controller();
    TypeBeforeRules = menu->GetScreenType();
    menu->SetScreenType(SCREENTYPE_TOURN_RULES);
    ChangeRulesDesc(6, 100);
    ReportStands(RulesWin, "tournmenu.rules");
}

void RalvoMenuScreen::ChangeRulesDesc(int x, int y)
{
    PlayPreWave("flag", 0x440);
    if (y == RulesSelected) return;
    RulesSelected = y;
    // The titles stand 48 pixels apart from y 100 inside the window, which
    // sits at y 120.
    int index = (y - 100) / 48;
    if (index < 0) index = 0;
    if (index > 2) index = 2;
    // The marker stands just right of the selected title, pointing at the
    // text it opened: the titles fill their boxes from the left edge, so at
    // the box's own corner it would hide their first letters.
    if (RulesMarker)
        RulesMarker->SetCord(static_cast<float>(x + 1 + kRulesTitleW), static_cast<float>(y + 120), 3000, 10);
    ShowWorld();

    const std::string path = MachinePath(machine::kMenuGraphicsFolder) + "ralvo/" + kRulesFiles[index];
    static char text[RULES_TEXT_MAX + 1];
    const int lines = ReadRulesText(path.c_str(), text, sizeof text);
    RulesLines = static_cast<uint16_t>(lines > 0 ? lines : 1);
    Style(18, TextDesc::ALIGN_LEFT, Colour::white);
    textDesc.SetWordWrap(TextDesc::WRAP_NONE);
    if (textSystem) {
        // The lines stand RULES_LINE_PIXELS apart, the scroll's step: the
        // gap between them is what a line at the legible size leaves of
        // it, so that they are drawn at that size, not below it.
        textDesc.SetPointSize(LegiblePointSize(textDesc.FontName()));
        textSystem->SetTextDescription(textDesc);
        const int line = textSystem->GetTextSize("X", -1, false).Y();
        textDesc.SetSpacing(std::max(0, RULES_LINE_PIXELS - line));
        textDesc.SetPointSize(18);
        textSystem->SetTextDescription(textDesc);
    }
    delete RulesText;
    // Every line ends in a line break, the last one too: the box holds the
    // empty line after it, or the whole would not fit at the legible size.
    RulesText = CreateText8(text, RULES_TEXT_W, RULES_LINE_PIXELS * (RulesLines + 1), true, false);
    RulesFirst = 1;
    TextUp();
}

void RalvoMenuScreen::DrawRulesText()
{
    if (!RulesWindowBmp || !RulesText) return;
    RulesWindowBmp->DeCompress();
    RulesWindowBmp->Clear();
    const int top = RULES_LINE_PIXELS * RulesFirst;
    RulesText->CopyToBitmap(RulesWindowBmp, 0, top, RULES_TEXT_W, 232, 0, 0);
    // A sprite is drawn from its picture's compressed form, made at its
    // first drawing: the lines just copied show only once it is made anew.
    RulesWindowBmp->Compress(true);
    if (!RulesTextSprite) RulesTextSprite = new Sprite(nullptr, SF_ONSCREEN);
    RulesTextSprite->SetBmp(RulesWindowBmp, 0);
    RulesTextSprite->SetCord(250, 201, 10000, 0);
    RulesTextSprite->Flags |= SF_DIRTY;
    if (RulesThumb) RulesThumb->SetCord(597, static_cast<float>(RulesThumbY(RulesFirst, RulesLines)), 10000, 0);
}

// --- Announcements -------------------------------------------------------------------------

void RalvoMenuScreen::AnnouncementPopUp()
{
    Controller()->DetermineAdvertCount();
    ClearDialogs();
    AnnounceEnd = 0;
    PopUpState = 3;
    if (AnnounceWin) AnnounceWin->SetCord(1, 120, 1000, 0);
    BuildAnnounce(1);
    // No advert at all: the window stands with its title alone.
    if (!ThumbPage) ReportStands(AnnounceWin, "tournmenu.announcements");
}

void RalvoMenuScreen::BuildAnnounce(int direction)
{
    ControllerRole* menu = Controller();
    menu->DetermineAdvertCount();
    const int count = ControllerRole::AdvertCount;
    int first = 0;
    int end = 0;
    if (!AnnouncePage(AnnounceEnd, count, direction, &first, &end)) {
        if (direction == -1) AnnounceEnd = first;
        return;
    }
    Doom(ThumbPage);
    ThumbPage = new ButtonGroup(1, 126, 2000, 640, 400, 8, 30, 22, 65);
    for (int i = first; i < end; ++i) {
        ThumbPage->AddRowElement(new ThumbnailButton(AdvertPathOf(i)), 10);
        ShowWorld();
    }
    AnnounceEnd = end;
    if (count > THUMBS_PAGE) {
        ThumbPage->AddElementAt(new ThumbsScrollButton(ScrollArrowBmps[0], ScrollArrowBmps[1], -1), 230, 300, 10005);
        ThumbPage->AddElementAt(new ThumbsScrollButton(ScrollArrowBmps[2], ScrollArrowBmps[3], 1), 330, 300, 10005);
    }
    ReportStands(ThumbPage, "tournmenu.announcements");
}

void RalvoMenuScreen::DisplayAnnouncement(Bitmap* picture)
{
    Announcement = picture;
    if (!BigAnnounce) return;
    if (!picture) {
        BigAnnounce->Disable(0, true);
        BigAnnounce->SetBmp(nullptr, 0);
        return;
    }
    BigAnnounce->Disable(0, true);
    BigAnnounce->SetBmp(picture, 0);
    BigAnnounce->SetCord(0, 0, 30000, 0);
    BigAnnounce->Enable(0);
    BigAnnounce->Disable(10000, false);
    ReportStands(BigAnnounce, "tournmenu.announcement");
}

Bitmap* RalvoMenuScreen::ShownAnnouncement() const
{
    return Announcement;
}

// --- Help ------------------------------------------------------------------------------------

void RalvoMenuScreen::InfoPopUp()
{
    if (HelpWin) {
        Park(HelpWin);
        Doom(HelpWin);
        return;
    }
    HelpWin = new ButtonGroup(SPRITE_HIDDEN_X, 110, 1000, 415, 300, 8, 2, 22, 65);
    HelpWin->AddClickBackground(new Sprite(BaseScreen::LoadPicture("skylane/helpwndw", 1), SF_OWNBMP), 0, 0, 900);
    HelpWin->AddElementAt(new CloseDialogButton(&HelpWin, true, false, nullptr, 640, 480, nullptr), 0, 0, 1000);
    char path[300];
    std::snprintf(path, sizeof path, "%s/%s/%s", MachinePath(machine::kHelpFolder).c_str(), "english",
        kHelpFiles[PopUpState <= 4 ? PopUpState : 0]);
    std::printf("%s\n", path);
    static char text[HELP_TEXT_MAX + 1];
    if (!ReadHelpText(path, text, sizeof text)) std::printf("error opening %s\n", path);
    Style(26, TextDesc::ALIGN_CENTRE, Colour::white);
    const std::string help = EscapeMarkup(text);
    // The help comes in lines of its own: drawn at a size at which each
    // stands whole, it keeps them, where breaks of the engine's inside them
    // left a word or two alone on a line. Lines that would stand below the
    // legible size so are broken between words all the same.
    if (textSystem) {
        TextDesc whole = textDesc;
        whole.SetWordWrap(TextDesc::WRAP_NONE);
        if (FitTextDesc(*textSystem, help.c_str(), true, whole, kHelpW, kHelpH) != TextFitVerdict::Cut
            && whole.PointSize() >= LegiblePointSize(whole.FontName()))
            textDesc = whole;
        textSystem->SetTextDescription(textDesc);
    }
    // Inside the window's frame, below its title: a larger box would run
    // over the screen's buttons and off its bottom edge.
    ShownAsWritten(help.c_str());
    HelpWin->AddElementAt(Text(help.c_str(), kHelpW, kHelpH), kHelpX, kHelpY, 2000);
    HelpWin->SetCord(3, 110, 19000, 0);
    ReportStands(HelpWin, "tournmenu.help");
}
