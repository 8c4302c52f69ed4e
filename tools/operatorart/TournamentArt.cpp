// The pictures of the tournament, jukebox and card-reader categories: the
// hour and line-option toggles, the rows and sheet of the access number
// list, the wide toggles of the table clearing and the small keys of the
// account keyboards (wide for blank and enter). The jukebox screens use the shared pictures only.
#include <string>
#include <vector>

#include "OperatorArt.h"

namespace {

const Rgb CHOICE_TOP{70, 90, 140};
const Rgb CHOICE_BOTTOM{35, 45, 90};

void AddToggle(std::vector<OperatorPicture>& pictures, const std::string& name, int w, int h, Rgb top, Rgb bottom)
{
    pictures.push_back({name + ".pcx", OperatorPlate(w, h, top, bottom), true});
    pictures.push_back({name + "_dn.pcx", OperatorPlate(w, h, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
}

void TournamentArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>&)
{
    const std::string tournament = std::string(BACKROOM_FOLDER) + "cats/rallyvanta/";
    const std::string cards = std::string(BACKROOM_FOLDER) + "cats/creditcard/";
    AddToggle(pictures, tournament + "hour", 90, 40, CHOICE_TOP, CHOICE_BOTTOM);
    AddToggle(pictures, tournament + "option", 120, 32, CHOICE_TOP, CHOICE_BOTTOM);
    AddToggle(pictures, tournament + "wide", 240, 44, CHOICE_TOP, CHOICE_BOTTOM);
    AddToggle(pictures, tournament + "row", 470, 36, CHOICE_TOP, CHOICE_BOTTOM);
    AddToggle(pictures, tournament + "smallkey", 44, 34, OP_BUTTON_TOP, OP_BUTTON_BOTTOM);
    AddToggle(pictures, cards + "smallkey", 44, 34, OP_BUTTON_TOP, OP_BUTTON_BOTTOM);
    AddToggle(pictures, tournament + "widekey", 68, 34, OP_BUTTON_TOP, OP_BUTTON_BOTTOM);
    AddToggle(pictures, cards + "widekey", 68, 34, OP_BUTTON_TOP, OP_BUTTON_BOTTOM);
    pictures.push_back({tournament + "sheet.pcx", OperatorPlate(600, 356, OP_BAR_TOP, OP_BACK_BOTTOM), false});
}

OperatorArtRegistrar s_Art(TournamentArt);

} // namespace
