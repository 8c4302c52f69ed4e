/*
 * Puts one category's layout files under the machine root with plain pictures to go with them, and
 * answers questions about the controls of a loaded screen. Installation runs in two passes: the
 * first copies the layouts and gathers the picture names they mention, the second writes one
 * picture for each distinct name. IsShown() and Centre() work on a Layout the caller has already
 * filled, and both accept a control that is not there.
 */
#include "InstalledLayouts.h"

#include <dirent.h>

#include <fstream>
#include <set>
#include <vector>
#include <sstream>

#include "Canvas.h"
#include "ContentWriters.h"
#include "MachineRoot.h"
#include "Sprite.h"

namespace operator_test {

namespace {

const char* const CATS = "/usr/local/share/orvel/backroom/cats/";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

bool InstallCategoryLayouts(const std::string& category, int frames, std::string* why)
{
    const std::string source = std::string(KORBA_LAYOUT_SOURCE) + "/cats/" + category + "/";
    const std::string folder = MachinePath(CATS + category + "/");
    if (!MakeFolders(folder) || !MakeFolders(MachinePath("/usr/local/share/orvel/gamegraphics/"))) {
        *why = "cannot make " + folder;
        return false;
    }
    DIR* d = opendir(source.c_str());
    if (!d) {
        *why = "no layouts in " + source;
        return false;
    }
    std::set<std::string> pictures;
    for (dirent* e; (e = readdir(d));) {
        const std::string name = e->d_name;
        // Eight characters is the seven of ".layout" plus at least one before them, which also
        // passes over "." and "..".
        if (name.size() < 8 || name.compare(name.size() - 7, 7, ".layout") != 0) continue;
        const std::string text = ReadAll(source + name);
        std::ofstream(folder + name, std::ios::binary) << text;
        // A name runs from behind the five characters of FILE= to the next double quote, so
        // FILE=a/b" gives a/b. The set drops repeats between layouts.
        for (size_t at = text.find("FILE="); at != std::string::npos; at = text.find("FILE=", at + 1))
            pictures.insert(text.substr(at + 5, text.find('"', at) - at - 5));
    }
    closedir(d);
    Canvas cv(PICTURE_SIDE, PICTURE_SIDE);
    cv.Fill(Rgb{200, 100, 50});
    for (const std::string& p : pictures) {
        const size_t slash = p.rfind('/');
        // For a picture named a/b the folder a/ has to exist before the file can be written.
        if (slash != std::string::npos) MakeFolders(folder + p.substr(0, slash + 1));
        if (p == "chkbar") {
            // A frame chain: an animation of `frames` frames.
            if (!WriteFlcAnimation(folder + p + ".flc", std::vector<Canvas>(frames, cv), 40, why)) return false;
        } else if (!WritePcxPicture(folder + p + ".pcx", cv, false, why)) {
            return false;
        }
    }
    return true;
}

bool IsShown(const Layout& screen, int layer, int ctrlId)
{
    _LayoutItem* item = screen.GetItem(layer, ctrlId);
    Sprite* s = item ? item->control->GetSprite() : nullptr;
    return s && !(s->Flags & SF_DISABLED);
}

std::pair<int, int> Centre(const Layout& screen, int layer, int ctrlId)
{
    _LayoutItem* item = screen.GetItem(layer, ctrlId);
    // A missing control keeps these values and yields (-90, -90), a point outside the screen.
    int x = -100, y = -100, z = 0;
    if (item) item->control->GetLoc(&x, &y, &z);
    return {x + PICTURE_SIDE / 2, y + PICTURE_SIDE / 2};
}

} // namespace operator_test
