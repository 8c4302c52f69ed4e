// The pictures of the high-score and diagnostics categories: game and entry
// buttons, option toggles, input lamps, DIP switches, the log's scroll
// thumb and the checksum test's progress bar of 101 frames.
#include <cstdio>
#include <string>
#include <vector>

#include "MachineRoot.h"
#include "OperatorArt.h"

namespace {

const Rgb ROW_TOP{40, 60, 100};
const Rgb ROW_BOTTOM{20, 30, 60};
const Rgb LAMP_OFF{60, 60, 70};
const Rgb LAMP_ON{90, 230, 90};
const Rgb SWITCH_BODY{200, 40, 40};
const Rgb SWITCH_KNOB{240, 240, 240};
const Rgb TRACK{12, 12, 24};
const Rgb FILL{90, 200, 110};

constexpr int BAR_WIDTH = 400;
constexpr int BAR_HEIGHT = 40;
constexpr int BAR_FRAMES = 101;

Canvas Lamp(Rgb colour)
{
    Canvas cv(26, 26);
    cv.Disc(13, 13, 12, colour);
    cv.Ring(13, 13, 11, 2, OP_FRAME);
    return cv;
}

// A slide switch: the knob up when open, down when closed.
Canvas DipSwitch(bool closed)
{
    Canvas cv(20, 36);
    cv.RoundPlate(0, 0, 20, 36, 3, SWITCH_BODY, Darker(SWITCH_BODY, 60));
    const int y = closed ? 20 : 4;
    cv.RoundPlate(4, y, 12, 12, 2, SWITCH_KNOB, Darker(SWITCH_KNOB, 40));
    return cv;
}

Canvas Track(int w, int h)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 4, TRACK, TRACK);
    cv.RoundFrame(0, 0, w, h, 4, 1, OP_FRAME);
    return cv;
}

// Frame n of the bar: n percent filled.
Canvas BarFrame(int n)
{
    Canvas cv(BAR_WIDTH, BAR_HEIGHT);
    cv.RoundPlate(0, 0, BAR_WIDTH, BAR_HEIGHT, 8, TRACK, TRACK);
    const int fill = (BAR_WIDTH - 12) * n / 100;
    if (fill > 0) cv.VGradient(6, 8, fill, BAR_HEIGHT - 16, FILL, Darker(FILL, 80));
    cv.RoundFrame(0, 0, BAR_WIDTH, BAR_HEIGHT, 8, 2, OP_FRAME);
    return cv;
}

// The bar's frames go into one animation file, which the picture loader
// reads as a frame chain. It is written here rather than listed: the lists
// hold single pictures and sounds.
void WriteProgressBar(const std::string& folder)
{
    std::vector<Canvas> frames;
    for (int n = 0; n < BAR_FRAMES; ++n) frames.push_back(BarFrame(n));
    const std::string path = MachinePath(folder + "chkbar.flc");
    std::string why;
    if (!MakeFolders(MachinePath(folder)) || !WriteFlcAnimation(path, frames, 40, &why))
        std::fprintf(stderr, "make-operatorart: %s: %s\n", path.c_str(), why.c_str());
}

void DiagnosticsArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>&)
{
    const std::string hiscores = std::string(BACKROOM_FOLDER) + "cats/hiscores/";
    const std::string diagnostics = std::string(BACKROOM_FOLDER) + "cats/diagnostics/";
    pictures.push_back({hiscores + "gamebutton.pcx", OperatorPlate(150, 36, OP_BUTTON_TOP, OP_BUTTON_BOTTOM), true});
    pictures.push_back({hiscores + "gamebutton_dn.pcx", OperatorPlate(150, 36, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({hiscores + "row.pcx", OperatorPlate(460, 26, ROW_TOP, ROW_BOTTOM), true});
    pictures.push_back({hiscores + "row_dn.pcx", OperatorPlate(460, 26, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({hiscores + "option.pcx", OperatorPlate(300, 40, OP_BAR_TOP, OP_BAR_BOTTOM), true});
    pictures.push_back({hiscores + "option_dn.pcx", OperatorPlate(300, 40, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({hiscores + "week.pcx", OperatorPlate(100, 40, OP_BAR_TOP, OP_BAR_BOTTOM), true});
    pictures.push_back({hiscores + "week_dn.pcx", OperatorPlate(100, 40, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});

    pictures.push_back({diagnostics + "lamp_off.pcx", Lamp(LAMP_OFF), true});
    pictures.push_back({diagnostics + "lamp_on.pcx", Lamp(LAMP_ON), true});
    pictures.push_back({diagnostics + "dip_open.pcx", DipSwitch(false), true});
    pictures.push_back({diagnostics + "dip_closed.pcx", DipSwitch(true), true});
    pictures.push_back({diagnostics + "count.pcx", Track(60, 28), true});
    pictures.push_back({diagnostics + "track.pcx", Track(24, 175), true});
    pictures.push_back({diagnostics + "thumb.pcx", OperatorPlate(20, 12, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    WriteProgressBar(diagnostics);
}

OperatorArtRegistrar s_Art(DiagnosticsArt);

} // namespace
