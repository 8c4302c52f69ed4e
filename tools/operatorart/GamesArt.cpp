// The games category's pictures: chooser and action buttons, the category
// editor's slot and game buttons (a game already placed is drawn in red),
// price spinners, and the option pages' check boxes, choice, help and page
// buttons.
#include "OperatorArt.h"

namespace {

// Builds the games category's picture list, mostly plain plates made through two local helpers,
// plus check boxes and help buttons drawn by their own functions. GamesArt only appends to the
// list; main in OperatorArtGen.cpp calls it through the registrar and writes the files.
const Rgb SLOT_TOP{50, 60, 100};
const Rgb SLOT_BOTTOM{25, 30, 60};
const Rgb USED_TOP{90, 40, 40};
const Rgb USED_BOTTOM{50, 20, 20};
const Rgb BOX_INSIDE{12, 12, 24};
const Rgb CHECK{90, 200, 110};
const Rgb HELP_TOP{60, 110, 170};
const Rgb HELP_BOTTOM{30, 60, 110};

Canvas CheckBox(bool checked)
{
    Canvas cv(36, 36);
    cv.RoundPlate(0, 0, 36, 36, 6, BOX_INSIDE, BOX_INSIDE);
    cv.RoundFrame(0, 0, 36, 36, 6, 2, OP_FRAME);
    if (checked) {
        cv.ThickLine(9, 18, 16, 26, 4, CHECK);
        cv.ThickLine(16, 26, 28, 9, 4, CHECK);
    }
    return cv;
}

Canvas HelpButton(Rgb top, Rgb bottom)
{
    Canvas cv(36, 36);
    cv.Disc(18, 18, 17, top);
    // The inner disc sits two pixels lower than the outer one, which leaves a rim of 6 pixels at
    // the top (y 1 to 7) and 2 at the bottom (33 to 35).
    cv.Disc(18, 20, 13, bottom);
    cv.Ring(18, 18, 16, 2, OP_FRAME);
    cv.Text("?", 18, 18, 22, 30, OP_FRAME, false);
    return cv;
}

void GamesArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>&)
{
    const std::string games = std::string(BACKROOM_FOLDER) + "cats/games/";
    auto plate = [&](const char* name, int w, int h, Rgb top, Rgb bottom) {
        pictures.push_back({games + name + ".pcx", OperatorPlate(w, h, top, bottom), true});
    };
    // Adds a normal face and a "_dn" face of the same size, so pair("spin", ...) gives spin.pcx
    // and spin_dn.pcx. The caller's colours apply to the normal face only. The temporary name
    // lives until plate returns, by which time it is copied into the path.
    auto pair = [&](const char* name, int w, int h, Rgb top, Rgb bottom) {
        plate(name, w, h, top, bottom);
        plate((std::string(name) + "_dn").c_str(), w, h, OP_DOWN_TOP, OP_DOWN_BOTTOM);
    };
    pair("gmbutton", 140, 44, OP_BUTTON_TOP, OP_BUTTON_BOTTOM);
    pair("small", 64, 40, OP_BAR_TOP, OP_BAR_BOTTOM);
    pair("slot", 170, 26, SLOT_TOP, SLOT_BOTTOM);
    pair("game", 150, 30, OP_BUTTON_TOP, OP_BUTTON_BOTTOM);
    // Added with plate alone, so this face has no "_dn" partner.
    plate("gameused", 150, 30, USED_TOP, USED_BOTTOM);
    pair("spin", 22, 26, OP_BAR_TOP, OP_BAR_BOTTOM);
    plate("spinbox", 50, 26, BOX_INSIDE, BOX_INSIDE);
    plate("namebox", 110, 26, BOX_INSIDE, BOX_INSIDE);
    pair("choice", 90, 36, OP_BAR_TOP, OP_BAR_BOTTOM);
    pair("page", 80, 36, OP_BAR_TOP, OP_BAR_BOTTOM);
    pictures.push_back({games + "box.pcx", CheckBox(false), true});
    pictures.push_back({games + "box_dn.pcx", CheckBox(true), true});
    pictures.push_back({games + "help.pcx", HelpButton(HELP_TOP, HELP_BOTTOM), true});
    pictures.push_back({games + "help_dn.pcx", HelpButton(OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
}

OperatorArtRegistrar s_Art(GamesArt);

} // namespace
