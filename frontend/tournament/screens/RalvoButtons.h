// The buttons of the tournament screens. Each adds at most a few fields and
// one touch action, which calls the tournament menu screen (or asks the menu
// controller for a screen change or a game start); none of them draws a
// screen of its own.
//
// Pictures: the buttons whose picture is a text rendered for them (the side
// buttons and the rules titles) delete it when they go; the others leave
// their pictures to the screen that loaded them. ThumbnailButton owns both
// its pictures. Every SpriteClick returns 1, except RalvoPlayButton when it
// refuses a tournament that is no longer running.
#pragma once
#include <cstdint>

#include "MenuButton.h"
#include "NTRunning.h"

namespace MenuButtonParts {
// What a player leaving the tournament login or a tournament game's return
// resets (the controller's LeaveTournamentScreens).
void LeaveTournamentScreens();
// What a player closing one pop-up over another there renews: the login's
// time, nothing of the event the pop-up beneath shows.
void RenewTournamentLogin();
} // namespace MenuButtonParts

class BackToRalvoMenuButton : public MenuButton {
public:
    BackToRalvoMenuButton(int w, int h, Bitmap* normal, Bitmap* lit);
    int SpriteClick() override;
};

class RalvoGameButton : public MenuButton {
public:
    RalvoGameButton(NT_GameSetting* slot, Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth);
    int SpriteClick() override;
    NT_GameSetting* Slot;
};

class RalvoPlayButton : public MenuButton {
public:
    RalvoPlayButton(NT_GameSetting* slot, Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth);
    int SpriteClick() override;
    NT_GameSetting* Slot;
};

class RalvoInfoButton : public MenuButton {
public:
    RalvoInfoButton(Bitmap* normal, Bitmap* lit);
    int SpriteClick() override;
};

// The side buttons and the game window's RANKINGS button: a rendered text
// over a background.
class RalvoTextButton : public MenuButton {
public:
    RalvoTextButton(Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth);
    ~RalvoTextButton() override;
    // A new caption picture, the button's own from now on (the language
    // changed); the old one goes.
    void ChangeCaption(Bitmap* caption);
};

class RalvoRankingsButton : public RalvoTextButton {
public:
    using RalvoTextButton::RalvoTextButton;
    int SpriteClick() override;
};

class RalvoAnnouncementsButton : public RalvoTextButton {
public:
    using RalvoTextButton::RalvoTextButton;
    int SpriteClick() override;
};

class RalvoRulesButton : public RalvoTextButton {
public:
    using RalvoTextButton::RalvoTextButton;
    int SpriteClick() override;
};

class RalvoEventRankingButton : public MenuButton {
public:
    RalvoEventRankingButton(Bitmap* normal, Bitmap* clickBkg, Bitmap* fourth);
    int SpriteClick() override;
};

class RalvoRulesDialogButton : public RalvoTextButton {
public:
    RalvoRulesDialogButton(Bitmap* normal, Bitmap* clickBkg);
    int SpriteClick() override;
};

class RalvoRankingLevelButton : public MenuButton {
public:
    RalvoRankingLevelButton(unsigned char level, Bitmap* picture, unsigned char mode);
    int SpriteClick() override;
    int DoDraw() override;
    uint8_t Level;
    uint8_t Mode; // 0 game pop-up, 8 ranking window
    NT_GameSetting* Bound;
};

class CloseEventRankingButton : public MenuButton {
public:
    CloseEventRankingButton(int w, int h);
    int SpriteClick() override;
};

class RankingRankingButton : public MenuButton {
public:
    RankingRankingButton(unsigned char game, long id, int w, int h);
    int SpriteClick() override;
    uint8_t Game;
    int32_t TournID;
};

class RankScrollUpButton : public MenuButton {
public:
    RankScrollUpButton();
    int SpriteClick() override;
};

class RankScrollDownButton : public MenuButton {
public:
    RankScrollDownButton();
    int SpriteClick() override;
};

class RankingsScrollButton : public MenuButton {
public:
    RankingsScrollButton(Bitmap* normal, Bitmap* lit, int direction);
    int SpriteClick() override;
    int32_t Direction;
    static int32_t Position;
};

class ThumbsScrollButton : public MenuButton {
public:
    ThumbsScrollButton(Bitmap* normal, Bitmap* lit, int direction);
    int SpriteClick() override;
    int32_t Direction;
};

class ThumbnailButton : public Sprite {
public:
    explicit ThumbnailButton(const char* path);
    ~ThumbnailButton() override;
    int SpriteClick() override;
    Bitmap* Thumb;
    Bitmap* Full;
};

class BigAnnounceButton : public Sprite {
public:
    BigAnnounceButton();
    int SpriteClick() override;
};
