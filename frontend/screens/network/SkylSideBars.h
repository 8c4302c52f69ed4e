// The main menu's side bars while content-pack games are active: the
// network games button, a button per active content game and fillers where
// a slot is empty. The main menu makes the bars; this fills them.
#pragma once

class ButtonGroup;
class MenuButton;

// slots: the four content slots, a game number or -1 when inactive.
// tournaments: the bars keep the tournament buttons' places (fillers stand
// there until the tournament screens are part of the build).
// leftFree: the jukebox does not hold the left bar.
// Returns the left bar's upper button (the network games button) or null
// when the left bar was left alone.
MenuButton* FillNetworkSideBars(
    ButtonGroup* left, ButtonGroup* right, const int slots[4], bool tournaments, bool leftFree);
