// SkylMenuScreen: the network games menu, the category screen of the games
// whose content packs come over the maker's network service. It shows up to
// four content-game buttons with their price and content date and, for the
// selected game, its logo, its high-score table and the game menu's players
// buttons, which it borrows (with the high-score panel and the help text)
// from the game menu. The column of games is rebuilt on every visit, so a
// pack that comes or goes shows on the next one.
#pragma once
#include <cstdint>

#include "BaseScreen.h"
#include "SingleScreen.h"
#include "ScreenRegistry.h"

class Bitmap;
class Sprite;
class ButtonGroup;
class MenuButton;

class SkylMenuScreen : public BaseScreen, public SingleScreen<SkylMenuScreen>, public NetGamesRole {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void ClearDialogs() override;
    void LoadGraphics() override;

    // Selects the content game whose button stands at (x, y); the last
    // argument is not used.
    void SelectGame(unsigned char game, int x, int y, bool);
    // Opens the help pop-up, or closes the dialogs when it is open.
    void InfoPopUp();
    void OpenOnGame(unsigned char game) override { SelectedGame = game; }
    MenuButton* FillSideBars(
        ButtonGroup* left, ButtonGroup* right, const int slots[4], bool tournaments, bool leftFree) override;

    Bitmap* Background;
    uint8_t SelectedGame; // NO_GAME = the first content game
    ButtonGroup* TopBar;
    ButtonGroup* HelpDialog;
    ButtonGroup* GameColumn;
    Sprite* Arrow;
    Sprite* Logo;
    Sprite* HelpText;
    Sprite* ScoreWindow;

private:
    SkylMenuScreen();
    ~SkylMenuScreen() override;
    friend class SingleScreen<SkylMenuScreen>;
};
