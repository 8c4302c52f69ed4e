// GameMenuScreen: the player picks a game of one category (pages of ten
// picture buttons) and then how to play it (players, tournament, challenge).
// Pages, logos and buttons are made ahead (LoadGraphics, RefreshCategory);
// building and clearing the screen only moves groups.
#pragma once
#include <cstdint>
#include <string>

#include "TextBitmaps.h"
#include "BaseScreen.h"
#include "SingleScreen.h"
#include "Categories.h"
#include "ScreenRegistry.h"
#include "kglob.h"

class Bitmap;
class Sprite;
class ButtonGroup;
class GameMenuButton;
class MelovendraStdButton;
class NumPlayerButton;
class PreviewButton;
struct GameData;

class GameMenuScreen : public BaseScreen,
                       public SingleScreen<GameMenuScreen>,
                       public GameListRole,
                       public GamePanelsRole {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void ClearDialogs() override;
    void LoadGraphics() override;
    void LoadShared() override;
    void CountGames() override;

    void RefreshCategory(unsigned char cat) override;
    void DeleteCategory(unsigned char cat);
    GameMenuButton* GameMenuButtonFactory(unsigned char game, unsigned char cat);
    void NextPage(unsigned char cat);
    void SelectGameInCurrentCategory(unsigned char game) override;
    bool HasCategory(unsigned char category) const override;
    void ShowCategory(unsigned char category) override { Category = category; }
    void ResetPageOnBuild(bool reset) override { ResetPage = reset ? 1 : 0; }
    void TouchSelectedAgain() override;
    void ForgetLastTouch() override;
    void ClickFirst() override;
    void OpenOnGame(unsigned char category, unsigned char game) override;
    void RepeatFirstClick() override;
    void UnHiliteButtons(unsigned char delay);
    void ShowGameLogo(GameMenuButton* b);
    void HideGameLogo(int delay);
    void NumPlayerSelect(GameData* g, int always, int x, int y) override;
    Sprite* PlayersPanel() const override { return MasterSprite; }
    void RefreshNumPlayers() override;
    void ClearScores() override;
    int GamesIn(unsigned char category) const override;
    Sprite* JukeboxSideButton() const override;

    // Game details: high-score panel, information pop-up and preview.
    void CreateHighScores(unsigned char game, int x, int y) override;
    // The selected game's help text as a container sprite of text lines;
    // the caller owns it. The file is outside input: it is read up to a
    // size limit and every line is shown as text, never as markup. The
    // lines are broken to `width` and drawn smaller when they would run
    // below `room` (both in pixels): the text stays inside its window.
    // (INFO_TEXT_W is the role's.) The text starts at y 120 and the window
    // ends at y 348, inside its frame.
    static constexpr int INFO_TEXT_ROOM = 217;
    // A quiz table's heading: on the game menu the master picture over the
    // logo reaches down to y 115, the panel's first row starts at 120, so
    // the heading (a plate with the category's name on it) stands between
    // the master picture and the rows, which move down a row for it; the
    // last one still ends above the preview bar (y 315).
    static constexpr int QUIZ_HEADING_Y = -1, QUIZ_HEADING_H = 18, QUIZ_ROWS_DOWN = 18;
    Sprite* LoadInfo(int width = INFO_TEXT_W, int room = INFO_TEXT_ROOM) override;
    void InfoPopUp();
    void StartPreview(bool loop);
    void StopPreview(bool show) override;
    void ShowOneFrame();
    // One attempt at the preview's next frame (Idle, at most every 10 ms).
    void AdvancePreview();
    void SetCreateScoresOn(unsigned char on) { CreateScoresOn = on; }

    Bitmap* Background;
    uint8_t Category;
    ButtonGroup* PageGroup[NUM_CATEGORIES];
    Sprite* CategoryTitle[NUM_CATEGORIES];
    int GameCount[NUM_CATEGORIES];
    // The pictures shared with the home screen and the logos are loaded.
    bool SharedLoaded = false;
    ButtonGroup* InfoDialog;
    Sprite* InfoText;
    Sprite* MasterSprite;
    MelovendraStdButton* JukeboxButton;
    GameMenuButton* SelectedButton;
    uint32_t ScoreTime;
    uint8_t ResetPage;
    uint32_t PulseTime;
    uint32_t BadgeTime;
    uint8_t PulseOn;
    // The player counts 1 up to PLAYERS_MOST, then tournament play and the
    // challenge.
    static constexpr int TOURNAMENT_BUTTON = PLAYERS_MOST;
    static constexpr int CHALLENGE_BUTTON = PLAYERS_MOST + 1;
    NumPlayerButton* PlayerButtons[CHALLENGE_BUTTON + 1];
    uint8_t ShownPlayers;
    int BadgeCount;
    Sprite* Badges[32];
    unsigned char Fli[255];
    uint8_t PreviewFlags;
    Bitmap* BadgeBmp1;
    Bitmap* BadgeBmp2;
    ButtonGroup* PreviewFrame;
    Bitmap* PreviewBmp;
    PreviewButton* PreviewBtn;
    Sprite* PreviewSprite;
    Sprite* PreviewBorder;
    Bitmap* QuizHelpBmp;
    ButtonGroup* ScorePanel;
    ButtonGroup* SideBar;
    ButtonGroup* PreviewBar;
    Bitmap* MoreBmp;
    Sprite* GameLogo;
    Bitmap* GameButtBmp;
    Bitmap* GameButtHiliteBmp;
    Bitmap* MenuBackBmp;
    uint8_t PreviewLoop;
    uint8_t CreateScoresOn;

private:
    // The preview bar stands where the information window ends; it is
    // parked while the window is open, which a touch anywhere closes, and
    // comes back with the window's closing.
    bool PreviewBarUnderInfo = false;

    GameMenuScreen();
    ~GameMenuScreen() override;
    friend class SingleScreen<GameMenuScreen>;
};
