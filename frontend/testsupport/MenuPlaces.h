// Places the front end's screen runs touch on a machine laid out by
// make-machine, from the menus' layout: the card games' category button (the
// second of the grid's first row) and Demo Poker (game 0), listed fifth on
// the card games' page, two game buttons to a row 148 and 61 pixels apart.
#pragma once
#include "MenuLayout.h"

namespace menu_test {

constexpr int kCardCategoryX = MAIN_GRID_X + 113 + 50, kCardCategoryY = MAIN_GRID_ROW_Y[0] + 38;
constexpr int kDemoPokerX = GAME_LIST_X + 148 + 70, kDemoPokerY = GAME_LIST_Y + 2 * 61 + 20;

} // namespace menu_test
