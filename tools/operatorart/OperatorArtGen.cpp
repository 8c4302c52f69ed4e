// make-operatorart: the pictures and sounds of the operator menus, drawn
// like the menu art and written beside the operator layouts under
// usr/local/share/orvel/backroom/, and the few operator sounds of the game
// pictures' "misc" folder. The shared frames and the system category's art
// are here; each other category registers its own (OperatorArt.h).
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>

#include "MachineRoot.h"
#include "OperatorArt.h"

// Holds the generator's main program, the look shared by the category files, and the root and
// system art. Registrars store their set functions in one list during static initialisation; main
// then runs each set to fill the picture and sound lists, and writes the entries one by one. A
// failed entry is reported on stderr and counted, and the run goes on with the next.
const char* const BACKROOM_FOLDER = "/usr/local/share/orvel/backroom/";
const char* const MISC_SOUNDS_FOLDER = "/usr/local/share/orvel/gamegraphics/misc/";

// These colours are const, yet other files can link to them because OperatorArt.h declares them
// extern first. Without that declaration in view, each would be local to this file.
const Rgb OP_BACK_TOP{20, 40, 80};
const Rgb OP_BACK_BOTTOM{6, 10, 30};
const Rgb OP_BAR_TOP{60, 80, 130};
const Rgb OP_BAR_BOTTOM{30, 40, 80};
const Rgb OP_FRAME{200, 200, 220};
const Rgb OP_BUTTON_TOP{70, 130, 90};
const Rgb OP_BUTTON_BOTTOM{30, 80, 50};
// The pressed and chosen face: the operator pages' white captions and values
// stand on it, so even its lightest rows keep them above 3:1.
const Rgb OP_DOWN_TOP{180, 115, 25};
const Rgb OP_DOWN_BOTTOM{125, 70, 10};

namespace {

// The list is a local static, built on the first call. Registrars in other files may run before
// this file's own statics, and this way they still find a constructed vector.
std::vector<OperatorArtSet>& Sets()
{
    static std::vector<OperatorArtSet> sets;
    return sets;
}

const Rgb LOCK_TOP{110, 110, 130};
const Rgb LOCK_BOTTOM{60, 60, 80};
const Rgb LOCK_ON_TOP{200, 60, 60};
const Rgb LOCK_ON_BOTTOM{130, 20, 20};

Canvas Mark()
{
    Canvas cv(24, 24);
    cv.Disc(12, 12, 11, LOCK_ON_TOP);
    cv.Ring(12, 12, 10, 2, OP_FRAME);
    return cv;
}

Canvas Knob()
{
    Canvas cv(20, 56);
    cv.RoundPlate(0, 0, 20, 56, 6, OP_DOWN_TOP, OP_DOWN_BOTTOM);
    cv.RoundFrame(0, 0, 20, 56, 6, 2, OP_FRAME);
    return cv;
}

// The root frames and the system category.
void SharedArt(std::vector<OperatorPicture>& pictures, std::vector<OperatorSound>& sounds)
{
    const std::string root = BACKROOM_FOLDER;
    const std::string system = root + "cats/system/";
    const std::string misc = MISC_SOUNDS_FOLDER;
    pictures.push_back({root + "mainbkg.pcx", OperatorBackground(), false});
    pictures.push_back({root + "topbar.pcx", OperatorBar(640, 40), false});
    pictures.push_back({root + "bottombar.pcx", OperatorBar(640, 60), false});
    pictures.push_back({root + "opbutton.pcx", OperatorPlate(100, 40, OP_BAR_TOP, OP_BAR_BOTTOM), true});
    pictures.push_back({root + "opbutton_dn.pcx", OperatorPlate(100, 40, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({root + "catbutton.pcx", OperatorPlate(200, 50, OP_BUTTON_TOP, OP_BUTTON_BOTTOM), true});
    pictures.push_back({root + "catbutton_dn.pcx", OperatorPlate(200, 50, OP_DOWN_TOP, OP_DOWN_BOTTOM), true});
    pictures.push_back({system + "lock.pcx", OperatorPlate(200, 36, LOCK_TOP, LOCK_BOTTOM), true});
    pictures.push_back({system + "lock_dn.pcx", OperatorPlate(200, 36, LOCK_ON_TOP, LOCK_ON_BOTTOM), true});
    pictures.push_back({system + "mark.pcx", Mark(), true});
    pictures.push_back({system + "knob.pcx", Knob(), true});
    // The volume screen's loop, and the misc sounds of the operator screens.
    sounds.push_back({system + "volloop.wav", OperatorTone(1200, 330, 330), false});
    sounds.push_back({misc + "bong1.wav", OperatorTone(250, 880, 660), true});
    sounds.push_back({misc + "menunot.wav", OperatorTone(180, 220, 300), true});
    sounds.push_back({misc + "select.wav", OperatorTone(90, 660, 990), true});
}

// Registers like any category. The order of static initialisation between files is not fixed, so
// no set may count on running before or after this one.
OperatorArtRegistrar s_Shared(SharedArt);

bool WritePicture(const OperatorPicture& p, const std::string& path)
{
    std::string why;
    // Any entry with frames becomes an FLC animation, and its canvas and trans are then ignored.
    // Otherwise the single canvas is written as PCX.
    if (p.frames.empty() ? WritePcxPicture(path, p.canvas, p.trans, &why) : WriteFlcAnimation(path, p.frames, 40, &why))
        return true;
    std::fprintf(stderr, "make-operatorart: %s\n", why.c_str());
    return false;
}

bool WriteSound(const std::string& path, const ToneShape& tone, bool keepExisting)
{
    struct stat st;
    // A kept file counts as success. If stat fails for whatever reason, the tone is written.
    if (keepExisting && stat(path.c_str(), &st) == 0) return true;
    std::string why;
    if (WriteWavTone(path, tone, &why)) return true;
    std::fprintf(stderr, "make-operatorart: %s\n", why.c_str());
    return false;
}

bool MakeParentFolder(const std::string& path, std::set<std::string>& made)
{
    // Keeps the last slash: "/a/b/c.pcx" gives "/a/b/". A path with no slash gives an empty
    // string, since npos + 1 wraps to 0.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (made.count(folder)) return true;
    if (!MakeFolders(folder)) {
        std::fprintf(stderr, "make-operatorart: cannot make %s\n", folder.c_str());
        return false;
    }
    // Only folders that succeeded are remembered, so a failed one is tried and reported again for
    // its next entry.
    made.insert(folder);
    return true;
}

} // namespace

OperatorArtRegistrar::OperatorArtRegistrar(OperatorArtSet set)
{
    // Only the pointer is stored. The set itself runs from main, when the colours and folder names
    // it uses are initialised.
    Sets().push_back(set);
}

const std::vector<OperatorArtSet>& OperatorArtSets()
{
    return Sets();
}

Canvas OperatorBackground()
{
    Canvas cv(640, 480);
    cv.VGradient(0, 0, 640, 480, OP_BACK_TOP, OP_BACK_BOTTOM);
    return cv;
}

Canvas OperatorBar(int w, int h)
{
    Canvas cv(w, h);
    cv.VGradient(0, 0, w, h, OP_BAR_TOP, OP_BAR_BOTTOM);
    return cv;
}

Canvas OperatorPlate(int w, int h, Rgb top, Rgb bottom)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 8, top, bottom);
    // The bevel's edges are derived from the face's own colours, so a plate given equal top and
    // bottom colours still shows a raised edge.
    cv.Bevel(0, 0, w, h, 8, 2, Lighter(top, 80), Darker(bottom, 60));
    return cv;
}

ToneShape OperatorTone(int ms, int fromHz, int toHz)
{
    // Fields other than these three keep what ToneShape's default construction leaves in them.
    ToneShape t;
    t.LengthMs = ms;
    t.StartHz = fromHz;
    t.EndHz = toHz;
    return t;
}

int main()
{
    // SYSTEM_NONE starts Allegro without a display or input driver, so the tool can run without a
    // screen.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "make-operatorart: Allegro cannot start\n");
        return 1;
    }
    std::vector<OperatorPicture> pictures;
    std::vector<OperatorSound> sounds;
    for (OperatorArtSet set : OperatorArtSets()) set(pictures, sounds);
    std::set<std::string> made;
    int failed = 0;
    for (const OperatorPicture& p : pictures) {
        const std::string path = MachinePath(p.path.c_str());
        // If the folder cannot be made, the write is skipped and the entry counts as one failure.
        // The set of made folders is shared with the sounds below.
        if (!MakeParentFolder(path, made) || !WritePicture(p, path)) ++failed;
    }
    for (const OperatorSound& s : sounds) {
        const std::string path = MachinePath(s.path.c_str());
        if (!MakeParentFolder(path, made) || !WriteSound(path, s.tone, s.keepExisting)) ++failed;
    }
    // One failed entry is enough for exit status 1, even though the others were written.
    return failed ? 1 : 0;
}
