// The operator menus' art, drawn like the menu art. Each category keeps its
// pictures and sounds in a file of its own beside OperatorArtGen.cpp and
// registers them, so a new category adds a file and edits nothing shared:
//
//     static OperatorArtRegistrar s_Art(GamesArt);
//
// where GamesArt appends its entries (machine paths, under BACKROOM_FOLDER
// or MISC_SOUNDS_FOLDER) to the lists it is given.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "ContentWriters.h"

extern const char* const BACKROOM_FOLDER;    // "/usr/local/share/orvel/backroom/"
extern const char* const MISC_SOUNDS_FOLDER; // the game pictures' "misc" folder

struct OperatorPicture {
    std::string path; // machine path of the .pcx (of the .flc for an animation)
    Canvas canvas;
    bool trans;
    // Not empty: an animation of these frames, written as FLC (canvas unused).
    std::vector<Canvas> frames = {};
};

struct OperatorSound {
    std::string path; // machine path of the .wav
    ToneShape tone;
    bool keepExisting; // a sound the machine's content already has is kept
};

using OperatorArtSet = void (*)(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>& sounds);

struct OperatorArtRegistrar {
    explicit OperatorArtRegistrar(OperatorArtSet set);
};

// The sets registered so far, in registration order.
const std::vector<OperatorArtSet>& OperatorArtSets();

// The shared look of the operator screens.
extern const Rgb OP_BACK_TOP, OP_BACK_BOTTOM, OP_BAR_TOP, OP_BAR_BOTTOM, OP_FRAME, OP_BUTTON_TOP, OP_BUTTON_BOTTOM,
    OP_DOWN_TOP, OP_DOWN_BOTTOM;

Canvas OperatorBackground();
Canvas OperatorBar(int w, int h);
// A rounded, bevelled button face.
Canvas OperatorPlate(int w, int h, Rgb top, Rgb bottom);
ToneShape OperatorTone(int ms, int fromHz, int toHz);
