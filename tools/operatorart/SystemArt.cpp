// The system category's pictures beyond the first screens': the clock's
// spinner keys, the option switches and help marks, the language buttons,
// the theft deterrent's keypad dialog and the volume slider's frame chain.
#include "OperatorArt.h"

namespace {

// Builds the further pictures of the system category, among them the one animation that goes
// through the shared lists. SystemArt fills the list when main in OperatorArtGen.cpp calls it, and
// main writes the files. They land in the same cats/system/ folder as SharedArt's lock, mark and
// knob pictures, so new names must not repeat those.
const Rgb TRACK{12, 12, 24};
const Rgb FILL{90, 200, 110};
const Rgb DISPLAY_TOP{10, 20, 30};
const Rgb DISPLAY_BOTTOM{20, 40, 50};
const Rgb CHECK_TOP{230, 230, 240};
const Rgb CHECK_BOTTOM{170, 170, 190};
const Rgb TICK{30, 140, 60};
const Rgb HELP{60, 110, 200};
const Rgb CURSOR{250, 240, 120};

// Frame k shows the volume at 100 - k percent: the screen picks frame
// 100 - percent.
constexpr int SLIDER_FRAMES = 101;
constexpr int SLIDER_W = 456;
constexpr int SLIDER_H = 40;
// The slider's width less a 14 pixel margin on each side: 456 - 28 = 428. SliderFrame starts its
// fill at x 14, so the three numbers change together.
constexpr int SLIDER_FILL = 428;

Canvas SliderFrame(int percent)
{
    Canvas cv(SLIDER_W, SLIDER_H);
    cv.Fill(TRACK);
    cv.RoundFrame(0, 0, SLIDER_W, SLIDER_H, 10, 2, OP_FRAME);
    // Multiplies before dividing, as percent / 100 alone would be 0 for everything below 100. 1
    // percent gives 4 pixels, 50 gives 214 and 100 gives 428; at 0 no fill is drawn.
    const int w = SLIDER_FILL * percent / 100;
    if (w > 0) cv.VGradient(14, 12, w, 16, FILL, Darker(FILL, 80));
    return cv;
}

std::vector<Canvas> SliderFrames()
{
    std::vector<Canvas> frames;
    // The order of the frames is what the screen relies on: k = 0 is the full bar, k = 25 shows 75
    // percent (321 pixels), and k = 100 is empty.
    for (int k = 0; k < SLIDER_FRAMES; ++k) frames.push_back(SliderFrame(100 - k));
    return frames;
}

Canvas Arrow(bool up, bool pressed)
{
    // Pressing changes only the face's colours; the arrowhead stays in the same place.
    Canvas cv
        = OperatorPlate(60, 50, pressed ? OP_DOWN_TOP : OP_BUTTON_TOP, pressed ? OP_DOWN_BOTTOM : OP_BUTTON_BOTTOM);
    if (up)
        cv.Polygon({30, 12, 46, 36, 14, 36}, OP_FRAME);
    else
        cv.Polygon({14, 14, 46, 14, 30, 38}, OP_FRAME);
    return cv;
}

Canvas Display(int w, int h)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 6, DISPLAY_TOP, DISPLAY_BOTTOM);
    cv.RoundFrame(0, 0, w, h, 6, 2, OP_FRAME);
    return cv;
}

Canvas Check(bool on)
{
    Canvas cv = OperatorPlate(40, 40, CHECK_TOP, CHECK_BOTTOM);
    if (on) {
        // The tick's two strokes join at (17, 30), a point that both calls must share.
        cv.ThickLine(9, 20, 17, 30, 5, TICK);
        cv.ThickLine(17, 30, 32, 10, 5, TICK);
    }
    return cv;
}

Canvas HelpMark()
{
    Canvas cv(40, 40);
    cv.Disc(20, 20, 18, HELP);
    cv.Ring(20, 20, 17, 2, OP_FRAME);
    cv.Text("?", 20, 20, 26, 30, OP_FRAME, false);
    return cv;
}

Canvas Cursor()
{
    Canvas cv(4, 24);
    cv.Fill(CURSOR);
    return cv;
}

Canvas Panel(int w, int h)
{
    Canvas cv(w, h);
    // The gradient runs from the bars' top colour down to the background's darkest, so a change to
    // either shared colour shows here too.
    cv.RoundPlate(0, 0, w, h, 12, OP_BAR_TOP, OP_BACK_BOTTOM);
    cv.RoundFrame(0, 0, w, h, 12, 3, OP_FRAME);
    return cv;
}

void SystemArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>&)
{
    const std::string system = std::string(BACKROOM_FOLDER) + "cats/system/";
    // The frames make WritePicture choose the FLC writer, so the 1 by 1 canvas only fills the
    // field and is not written. The entries below leave frames at its empty default.
    pictures.push_back({system + "slider.flc", Canvas(1, 1), true, SliderFrames()});
    pictures.push_back({system + "spinbox.pcx", Display(100, 50), false});
    pictures.push_back({system + "spinup.pcx", Arrow(true, false), true});
    pictures.push_back({system + "spinup_dn.pcx", Arrow(true, true), true});
    pictures.push_back({system + "spindown.pcx", Arrow(false, false), true});
    pictures.push_back({system + "spindown_dn.pcx", Arrow(false, true), true});
    pictures.push_back({system + "tab.pcx", OperatorPlate(150, 40, OP_BAR_TOP, OP_BAR_BOTTOM), true});
    pictures.push_back({system + "tab_dn.pcx", OperatorPlate(150, 40, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({system + "check.pcx", Check(false), true});
    pictures.push_back({system + "check_dn.pcx", Check(true), true});
    pictures.push_back({system + "help.pcx", HelpMark(), true});
    pictures.push_back({system + "language.pcx", OperatorPlate(140, 40, OP_BUTTON_TOP, OP_BUTTON_BOTTOM), true});
    pictures.push_back({system + "language_dn.pcx", OperatorPlate(140, 40, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({system + "pinbox.pcx", Display(184, 40), false});
    pictures.push_back({system + "week.pcx", OperatorPlate(40, 40, OP_BUTTON_TOP, OP_BUTTON_BOTTOM), true});
    pictures.push_back({system + "week_dn.pcx", OperatorPlate(40, 40, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({system + "cursor.pcx", Cursor(), false});
    pictures.push_back({system + "checkpanel.pcx", Panel(320, 380), false});
}

// The unnamed namespace lets the category files reuse names such as s_Art, Check and Panel without
// clashing at link time.
OperatorArtRegistrar s_Art(SystemArt);

} // namespace
