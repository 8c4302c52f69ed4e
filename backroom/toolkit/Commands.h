// The toolkit's vocabulary: command codes that travel from a touched or
// ticking control to its screen, the layer ids of the menu levels and the
// truth values every toolkit operation answers.
//
// Callers test answers for non-zero; the toolkit itself answers exactly
// TK_TRUE (-1) or TK_FALSE (0).
#pragma once

constexpr int TK_TRUE = -1;
constexpr int TK_FALSE = 0;

enum : int {
    CMD_HELP = 64,      // handed down to the deepest running menu
    CMD_SHOW_HELP = 65, // passed up until a menu shows the help
    CMD_HIDE_HELP = 66,
    CMD_EXIT_ALL = 67,      // leave the whole menu tree
    CMD_BACK = 68,          // one level back
    CMD_CREATE = 128,       // a control (its id) or a whole layer (id 0) was made
    CMD_DESTROY = 129,      // a control (its id) or a whole layer (id 0) goes
    CMD_UPDATE = 132,       // a screen tells itself that it has new data
    CMD_CLICK_LEFT = 193,   // touched; repeated while an auto-repeat area is held
    CMD_RELEASE_LEFT = 194, // release phase; the sprite engine never delivers it
    CMD_HOLD = 196,         // every frame to an auto-repeat area while touched
    CMD_HOLD_END = 200,     // every frame to an auto-repeat area while not touched
    CMD_TIMER_TICK = 209,
    CMD_SPINNER_CHANGE = 225,
    CMD_SILENT = 255, // a selection made by program: acted on, not passed on
};

enum : int {
    LAYER_ROOT = 1000,
    LAYER_CATEGORY = 2000,
    LAYER_SCREEN = 3000,
    LAYER_SUBSCREEN = 4000,
    LAYER_DIALOG = 9000,
};
