// RalvoMenuScreen: the tournament menu. It lists the running tournaments of
// NT_Info with their game buttons, lamps and times, and hosts the pop-ups
// over them: the game pop-up of the logged-in player's tournament (best
// scores, ranks, prize, PLAY), the ranking window, the rankings list of
// every listed tournament, the rules, the announcements and the help. It
// also renders the winners pictures tourn0.img..tourn3.img for the attract
// module.
//
// One instance (GetInstance / DeleteInstance), registered under
// SCREENTYPE_TOURN_MENU. Everything runs on the main loop. The screen owns
// its groups, sprites and the pictures it loads; the event records and the
// event copy's ranking trees are its own too. CurrentSlot points into NT_Info
// or at EventCopy, never anywhere else.
#pragma once
#include <cstdint>

#include "BaseScreen.h"
#include "SingleScreen.h"
#include "NTRanking.h"
#include "NTRunning.h"
#include "RalvoText.h"
#include "ScreenRoles.h"
#include "TournamentLink.h"

class Bitmap;
class Sprite;
class ButtonGroup;
class BackToMenuButton;
class RalvoRankingLevelButton;
class RalvoTextButton;

// One tournament of the rankings list (a tourney.dbf record).
struct NT_EventRecord {
    char Name[30];
    char Groups[NT_GROUPS][50];
    char Prizes[NT_GROUPS][50];
    int32_t TournID;
    int32_t Game;
    time_t Start;
    time_t End;
    time_t ShowTime;
    int32_t Status;
    NT_EventRecord* Next;
};

// The ranking window's lines, shared with its scroll buttons.
extern Sprite* RankLineSprites[10];
extern int32_t RankLineRanks[10];
extern int32_t NT_CurRankingStart;
extern int32_t NT_CurRankingEnd;
extern char NT_CurLocation[51];
// The four arrow pictures of the list and thumbnail pages: up, up lit,
// down, down lit.
extern Bitmap* ScrollArrowBmps[4];

class RalvoMenuScreen : public BaseScreen,
                        public SingleScreen<RalvoMenuScreen>,
                        public TournamentMenuRole,
                        public WordedScreenRole {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void ClearDialogs() override;
    void LoadGraphics() override;
    void TextUp() override;
    void TextDown() override;

    // TournamentMenuRole
    NT_GameSetting* CurrentEvent() override { return CurrentSlot; }
    void SetCurrentEvent(NT_GameSetting* slot) override { CurrentSlot = slot; }
    bool NT_WinnersIDLEScr(unsigned char group, unsigned char noShow) override;
    void RankingsPopUp(int delay) override;

    // WordedScreenRole: the side buttons' captions and the windows' titles
    // in the language now current.
    void FollowLanguage() override;

    void BuildEvents(bool fill);
    Sprite* RalvoGameButtonFactory(NT_GameSetting* slot, int index, Bitmap* bkg, Bitmap* bkgLit);
    const char* GetLastUpdate();
    // The play that just ended enters the player's best scores and is booked.
    void EnterPlayScore(uint32_t score);

    // Rankings list (the event records of tourney.dbf).
    void DisplayRankingsScreen(bool, int delay);
    void BuildEventData(bool);
    int DisplayRankingsSection(int start, int delay);
    void GotoRankings(long id);
    int EventCount() const;

    // Ranking window.
    void EventRankingPopUp(bool fromGame);
    void EventRankingPopDown();
    void ChangeRankingLevel(unsigned char level, int x, int y, unsigned char mode);
    void BuildRankingData();
    void BuildSubRankingData(int mode, int direction);
    void NT_CreateRankLine(NT_RANKINGRECORD* rec, int rank, Sprite** out);
    void NT_CreateRankBreak(Sprite** out);
    void NT_RankUpOneRec();
    void NT_RankDnOneRec();

    // Pop-ups.
    void GamePopUp(Bitmap* logo);
    void RulesPopUp();
    void ChangeRulesDesc(int x, int y);
    void DrawRulesText();
    void AnnouncementPopUp();
    void BuildAnnounce(int direction);
    void DisplayAnnouncement(Bitmap* picture);
    void InfoPopUp();

    // The login screen for the slot the player chose.
    void RequestLogin();
    Bitmap* ThumbFramePicture() const { return ThumbFrame; }
    Bitmap* ShownAnnouncement() const;

    // Winners pictures.
    void DOS_NT_CreateRankLine(NT_RANKINGRECORD* rec, class UserBitmap* line, int rank, int y);

    uint8_t PopUpState = 0; // 0 none, 1 rankings list, 2 rules, 3 announcements, 4 game pop-up
    NT_GameSetting* CurrentSlot = nullptr;
    uint8_t RankingFromGame = 0;
    NT_EventRecord* Events = nullptr;
    NT_GameSetting EventCopy{};
    uint8_t RankingLevel = 1;
    int16_t NewScorePos[NT_GROUPS] = {NT_NO_NEW_SCORE, NT_NO_NEW_SCORE, NT_NO_NEW_SCORE};
    int AnnounceEnd = 0;
    uint16_t RulesLines = 0;
    uint16_t RulesFirst = 0;
    int RulesSelected = 0;
    // The screen type the rules window found; it comes back when the window
    // closes, however it closes.
    uint8_t TypeBeforeRules = 0;

    ButtonGroup* TopBar = nullptr;
    ButtonGroup* EventList = nullptr;
    ButtonGroup* SideButtons = nullptr;
    ButtonGroup* AnnounceWin = nullptr;
    ButtonGroup* ThumbPage = nullptr;
    ButtonGroup* RankListWin = nullptr;
    ButtonGroup* RankListPage = nullptr;
    ButtonGroup* RankWin = nullptr;
    ButtonGroup* RulesWin = nullptr;
    ButtonGroup* GameWin = nullptr;
    ButtonGroup* GameInfo = nullptr;
    ButtonGroup* RankInfo = nullptr;
    ButtonGroup* RankPlay = nullptr;
    ButtonGroup* HelpWin = nullptr;
    Sprite* Scroller = nullptr;
    Sprite* ScrollUp = nullptr;
    Sprite* ScrollDown = nullptr;

private:
    RalvoMenuScreen();
    ~RalvoMenuScreen() override;
    friend class SingleScreen<RalvoMenuScreen>;

    // The steps of LoadGraphics, in its order.
    void LoadTopBar();
    void LoadEventPictures();
    void LoadSideButtons();
    // The side buttons' captions in the language current, one size for the
    // three.
    void RenderSideCaptions(Bitmap* captions[3]);
    // A window's title as LoadListWindow draws it.
    void RenderListTitle(Sprite* title, const char* phrase);
    void RenderGameRankingsTitle(Sprite* title);
    void LoadRulesPictures();
    void LoadListWindow(ButtonGroup*& group, const char* picture, const char* title);
    void LoadGameWindow();
    void LoadRankingWindow();
    void LabelThumbnailChoice();
    void LoadTournamentPicture();
    // The steps of BuildScreen, in its order.
    void PrepareEntry();
    bool EnterFrom(unsigned char type);
    void StartAtNearestLevel();
    void PlaceParts();
    void RedrawRankingsList();
    void ShowGameLevel(unsigned char level, int x, int y);
    void PlaceTexts();
    Sprite* TextSprite(const char* markup, int w, int h);
    void SetSpriteText(Sprite* s, const char* markup, int w, int h);

    Bitmap* Background = nullptr;
    Sprite* RulesMarker = nullptr;
    Bitmap* ThumbFrame = nullptr;
    Bitmap* TextBox = nullptr;
    Bitmap* GameButtonBmp = nullptr;
    Bitmap* GameButtonLit = nullptr;
    Bitmap* SideButtonBmp = nullptr;
    Bitmap* SideButtonLit = nullptr;
    Bitmap* Lamps[3] = {};
    Bitmap* RulesTitleBmp = nullptr;
    Sprite* PrizeText = nullptr;
    Sprite* RulesTextSprite = nullptr;
    Bitmap* RulesText = nullptr;
    Bitmap* RulesWindowBmp = nullptr;
    Sprite* RulesThumb = nullptr;
    Sprite* GameLogo = nullptr;
    Sprite* TopFiveTitle = nullptr;
    Sprite* ScoresTitle = nullptr;
    Sprite* TournScoreTitle = nullptr;
    Sprite* BestScores[5] = {};
    Sprite* AverageText = nullptr;
    Sprite* LevelMarker = nullptr;
    Sprite* RankFrame = nullptr;
    Sprite* TournPicture = nullptr;
    RalvoRankingLevelButton* FirstLevelButton = nullptr;
    Bitmap* TopFiveBmps[3] = {};
    Bitmap* FrameBmps[3] = {};
    Bitmap* LevelBmps[3] = {};
    Bitmap* GreyLevelBmp = nullptr;
    Bitmap* PlayBmp = nullptr;
    BackToMenuButton* BackButton = nullptr;
    Sprite* BigAnnounce = nullptr;
    char LastUpdate[256] = {};
    Bitmap* Announcement = nullptr;
    // The pictures with words that LoadGraphics makes, and the language
    // they were made in (0 before).
    RalvoTextButton* SideCaptioned[3] = {};
    Sprite* RankListTitle = nullptr;
    Sprite* AnnounceTitle = nullptr;
    Sprite* GameRankingsTitle = nullptr;
    uint32_t WordsLanguage = 0;

    friend class RalvoGameButton;
    friend class GameWindowDepths;
};
