// The advert editor's pictures and sounds, in its own folder of the menu
// pictures: the window, the three bottom panels with their keys and
// buttons, the eight main buttons, the default background "backa" with two
// more backgrounds, and a few clip-art pictures. Captions are drawn by the
// editor itself, so the buttons here are plain faces.
#include <string>
#include <vector>

#include "OperatorArt.h"

namespace {

const std::string kVbb = "/usr/local/share/orvel/menugraphics/vbb/";

const Rgb kPanelTop{40, 60, 110};
const Rgb kPanelBottom{20, 30, 60};
// The keys and small buttons carry the editor's white captions, so their
// faces are a dark slate; the arrows carry no caption and stay light, their
// dark arrowheads on them.
const Rgb kKeyTop{118, 124, 146};
const Rgb kKeyBottom{62, 66, 84};
const Rgb kArrowTop{200, 200, 215};
const Rgb kArrowBottom{120, 120, 140};
const Rgb kMainTop{60, 90, 160};
const Rgb kMainBottom{25, 40, 90};
const Rgb kDeleteTop{200, 60, 50};
const Rgb kDeleteBottom{120, 20, 20};

Canvas Window()
{
    Canvas cv = OperatorBackground();
    // The frame round the half-size preview.
    cv.RoundFrame(155, 22, 328, 248, 6, 3, OP_FRAME);
    return cv;
}

// The bottom panels run from y 293 to the screen's foot: their lowest rows
// (the keyboard's SPACE row, the font panel's fourth colour and third
// alignment row, the size buttons' captions) lie down to 183 pixels in.
constexpr int kPanelHeight = 480 - 293;

Canvas Panel(const char* title)
{
    Canvas cv(640, kPanelHeight);
    cv.VGradient(0, 0, 640, kPanelHeight, kPanelTop, kPanelBottom);
    cv.RoundFrame(2, 2, 636, kPanelHeight - 4, 8, 2, OP_FRAME);
    if (title[0]) cv.Text(title, 590, 20, 14, 90, OP_FRAME, false);
    return cv;
}

// The font panel carries the alignment symbols of its three buttons.
Canvas FontPanel()
{
    Canvas cv = Panel("");
    static const int kY[] = {34, 86, 138};
    for (int i = 0; i < 3; ++i) {
        const int y = kY[i];
        for (int line = 0; line < 3; ++line) {
            const int w = line == 1 ? 30 : 46;
            const int x = i == 0 ? 454 : (i == 1 ? 477 - w / 2 : 500 - w);
            cv.ThickLine(x, y + 10 + 10 * line, x + w, y + 10 + 10 * line, 3, Rgb{230, 230, 230});
        }
    }
    return cv;
}

Canvas Plate(int w, int h, Rgb top, Rgb bottom)
{
    return OperatorPlate(w, h, top, bottom);
}

Canvas Arrow(bool left)
{
    Canvas cv = OperatorPlate(30, 30, kArrowTop, kArrowBottom);
    if (left)
        cv.Polygon({20, 6, 20, 24, 8, 15}, Rgb{30, 30, 60});
    else
        cv.Polygon({10, 6, 10, 24, 22, 15}, Rgb{30, 30, 60});
    return cv;
}

Canvas Background(int hue, const char* text)
{
    Canvas cv(640, 480);
    cv.VGradient(0, 0, 640, 480, HueRgb(hue, 200), HueRgb(hue + 30, 70));
    if (text[0]) cv.Text(text, 320, 440, 20, 600, Rgb{255, 255, 255});
    return cv;
}

Canvas StarArt()
{
    Canvas cv(200, 200);
    cv.Star(100, 100, 95, 40, Rgb{250, 210, 40});
    return cv;
}

Canvas BallArt()
{
    Canvas cv(160, 160);
    cv.Disc(80, 80, 76, Rgb{230, 60, 60});
    cv.Disc(60, 55, 18, Rgb{255, 190, 190});
    return cv;
}

Canvas GlassArt()
{
    Canvas cv(120, 200);
    cv.Polygon({10, 10, 110, 10, 90, 190, 30, 190}, Rgb{240, 190, 60});
    cv.Polygon({10, 10, 110, 10, 105, 40, 15, 40}, Rgb{250, 250, 250});
    return cv;
}

// The quick menu's SCREEN button face for its screen: the button's whole
// face (it lies over the button's own picture, under its caption) with the
// screen's number where the system menu's button shows its number.
Canvas NumberPlate(const char* number)
{
    Canvas cv = Plate(150, 55, kMainTop, kMainBottom);
    cv.RoundPlate(98, 4, 30, 34, 5, OP_DOWN_TOP, OP_DOWN_BOTTOM);
    cv.Text(number, 113, 21, 24, 26, Rgb{255, 255, 255});
    return cv;
}

void AdvertEditorArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>& sounds)
{
    pictures.push_back({kVbb + "vbbmenu.pcx", Window(), false});
    pictures.push_back({kVbb + "clipbkg.pcx", Panel(""), false});
    pictures.push_back({kVbb + "keyboard.pcx", Panel(""), false});
    pictures.push_back({kVbb + "fontbkg.pcx", FontPanel(), false});
    // At (538, 125) the KEYBOARD button ends 4 pixels short of the panel's
    // frame on its right.
    pictures.push_back({kVbb + "lkbrd.pcx", Plate(92, 22, kKeyTop, kKeyBottom), false});
    for (const char* b : {"lbutt", "mbutt", "sbutt"})
        pictures.push_back({kVbb + b + ".pcx", Plate(40, 30, kKeyTop, kKeyBottom), true});
    pictures.push_back({kVbb + "larrow.pcx", Arrow(true), true});
    pictures.push_back({kVbb + "rarrow.pcx", Arrow(false), true});
    pictures.push_back({kVbb + "slidebkg.pcx", Plate(262, 20, kPanelBottom, kPanelTop), false});
    pictures.push_back({kVbb + "slider.pcx", Plate(20, 20, OP_DOWN_TOP, OP_DOWN_BOTTOM), false});
    pictures.push_back({kVbb + "keybutt1.pcx", Plate(40, 40, kKeyTop, kKeyBottom), false});
    pictures.push_back({kVbb + "keybutt2.pcx", Plate(80, 40, kKeyTop, kKeyBottom), false});
    pictures.push_back({kVbb + "keybutt3.pcx", Plate(120, 40, kKeyTop, kKeyBottom), false});
    for (const char* b : {"timer", "fullscrn", "clearad", "opscrbut", "font", "bkgcolor", "clipart", "exit"})
        pictures.push_back({kVbb + b + ".pcx", Plate(150, 55, kMainTop, kMainBottom), true});
    pictures.push_back({kVbb + "delete.pcx", Plate(150, 55, kDeleteTop, kDeleteBottom), true});
    pictures.push_back({kVbb + "bascrbt1.pcx", NumberPlate("5"), false});
    pictures.push_back({kVbb + "bascrbt2.pcx", NumberPlate("6"), false});
    pictures.push_back({kVbb + "fulscdon.pcx", Plate(70, 50, OP_DOWN_TOP, OP_DOWN_BOTTOM), false});

    pictures.push_back({kVbb + "backs/backa.pcx", Background(220, ""), false});
    pictures.push_back({kVbb + "backs/backb.pcx", Background(200, ""), false});
    pictures.push_back({kVbb + "backs/backc.pcx", Background(20, ""), false});
    pictures.push_back({kVbb + "clipart/star.pcx", StarArt(), true});
    pictures.push_back({kVbb + "clipart/ball.pcx", BallArt(), true});
    pictures.push_back({kVbb + "clipart/glass.pcx", GlassArt(), true});

    sounds.push_back({kVbb + "cow3.wav", OperatorTone(60, 700, 900), false});
    sounds.push_back({kVbb + "tw-key.wav", OperatorTone(40, 1200, 1000), false});
}

OperatorArtRegistrar s_Art(AdvertEditorArt);

} // namespace
