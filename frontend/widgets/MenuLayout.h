// Where the menus put the buttons a person touches. The screens place their
// buttons from here, and the screen tests touch them from here, so a moved
// button moves for both.
#pragma once

// The main menu's category grid: its left edge and the top of each row.
inline constexpr int MAIN_GRID_X = 139;
inline constexpr int MAIN_GRID_ROW_Y[3] = {118, 218, 320};

// The game menu's page of game buttons: its top-left corner once in place.
inline constexpr int GAME_LIST_X = 16, GAME_LIST_Y = 114;
// The game menu's players buttons: where the row of them starts.
inline constexpr int GAME_PLAYERS_X = 306, GAME_PLAYERS_Y = 363;
// The game menu's back-to-menu button within the side bar.
inline constexpr int MENU_BACK_X = 9, MENU_BACK_Y = 12;
