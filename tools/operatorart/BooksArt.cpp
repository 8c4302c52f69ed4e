// The books and credits categories' pictures: wide and small buttons, the
// keys of their spinners, value boxes, check boxes and the dialogs' panel.
// Both folders get the same set, so each category's layouts name pictures
// of their own folder.
#include "OperatorArt.h"

namespace {

const Rgb BOX{8, 8, 16};
const Rgb PANEL_TOP{40, 56, 104};
const Rgb PANEL_BOTTOM{16, 24, 56};
const Rgb CHECK_ON{90, 200, 110};

Canvas Box(int w, int h)
{
    Canvas cv(w, h);
    // The same colour at both ends leaves the face flat. The frame comes second, with the same
    // size and radius, so that it lies over the plate's edge.
    cv.RoundPlate(0, 0, w, h, 5, BOX, BOX);
    cv.RoundFrame(0, 0, w, h, 5, 2, OP_FRAME);
    return cv;
}

Canvas Panel(int w, int h)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 14, PANEL_TOP, PANEL_BOTTOM);
    cv.RoundFrame(0, 0, w, h, 14, 3, OP_FRAME);
    return cv;
}

Canvas Check(bool on)
{
    Canvas cv(28, 28);
    cv.RoundPlate(0, 0, 28, 28, 5, BOX, BOX);
    cv.RoundFrame(0, 0, 28, 28, 5, 2, OP_FRAME);
    if (on) {
        // Both strokes use (12, 20) as the tick's corner, so moving it means changing both calls.
        cv.ThickLine(7, 14, 12, 20, 4, CHECK_ON);
        cv.ThickLine(12, 20, 21, 7, 4, CHECK_ON);
    }
    return cv;
}

void MoneyArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>&)
{
    for (const char* category : {"books", "credits"}) {
        // The trailing slash is needed because file names are joined straight on: for books,
        // "button.pcx" gives /usr/local/share/orvel/backroom/cats/books/button.pcx.
        const std::string dir = std::string(BACKROOM_FOLDER) + "cats/" + category + "/";
        pictures.push_back({dir + "button.pcx", OperatorPlate(150, 36, OP_BUTTON_TOP, OP_BUTTON_BOTTOM), true});
        pictures.push_back({dir + "button_dn.pcx", OperatorPlate(150, 36, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
        pictures.push_back({dir + "small.pcx", OperatorPlate(60, 26, OP_BAR_TOP, OP_BAR_BOTTOM), true});
        pictures.push_back({dir + "small_dn.pcx", OperatorPlate(60, 26, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
        pictures.push_back({dir + "key.pcx", OperatorPlate(26, 26, OP_BAR_TOP, OP_BAR_BOTTOM), true});
        pictures.push_back({dir + "key_dn.pcx", OperatorPlate(26, 26, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
        pictures.push_back({dir + "box.pcx", Box(50, 26), true});
        pictures.push_back({dir + "widebox.pcx", Box(80, 26), true});
        pictures.push_back({dir + "digit.pcx", Box(36, 30), true});
        pictures.push_back({dir + "check.pcx", Check(false), true});
        pictures.push_back({dir + "check_dn.pcx", Check(true), true});
        pictures.push_back({dir + "panel.pcx", Panel(560, 350), true});
    }
}

OperatorArtRegistrar s_Art(MoneyArt);

} // namespace
