/*
 * Gives a test a machine root holding one category's layout files and single-colour pictures.
 * SetUp runs the base world's set-up first and calls InstallCategory last; that call copies the
 * layouts from the source tree and then writes one PCX per row of the two picture tables. TearDown
 * undoes the capture, the scripted touches and the base world in the reverse order.
 */
#include "MoneyScreens.h"

#include <allegro.h>
#include <dirent.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Layout.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "Security.h"

namespace money_test {

namespace {

struct Picture {
    const char* name;
    int w, h;
};

// The sizes BooksArt.cpp and the shared art give.
const Picture kCategoryPictures[] = {{"button", 150, 36}, {"button_dn", 150, 36}, {"small", 60, 26},
    {"small_dn", 60, 26}, {"key", 26, 26}, {"key_dn", 26, 26}, {"box", 50, 26}, {"widebox", 80, 26}, {"digit", 36, 30},
    {"check", 28, 28}, {"check_dn", 28, 28}, {"panel", 560, 350}};
const Picture kSharedPictures[]
    = {{"opbutton", 100, 40}, {"opbutton_dn", 100, 40}, {"catbutton", 200, 50}, {"catbutton_dn", 200, 50}};

void WritePicture(const std::string& path, int w, int h)
{
    // The bitmap is made 16 bits deep to match makecol16, whatever depth the test's screen has.
    BITMAP* bmp = create_bitmap_ex(16, w, h);
    clear_to_color(bmp, makecol16(40, 90, 160));
    save_pcx(path.c_str(), bmp, nullptr);
    destroy_bitmap(bmp);
}

} // namespace

void InstallCategory(const std::string& category)
{
    const std::string shared = MachinePath(std::string(LAYOUT_BASE) + "../backroom/");
    const std::string folder = shared + "cats/" + category + "/";
    // The folders have to exist first, since an ofstream creates a file but not its directory.
    MakeFolders(folder);
    const std::string source = std::string(KORBA_SOURCE_DIR) + "/backroom/layouts/cats/" + category + "/";
    if (DIR* dir = opendir(source.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // The length test guards the subtraction: for a name under seven characters size() - 7
            // would wrap round. It also drops the entries "." and "..".
            if (name.size() < 7 || name.compare(name.size() - 7, 7, ".layout") != 0) continue;
            std::ifstream in(source + name, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            std::ofstream(folder + name, std::ios::binary) << text.str();
        }
        closedir(dir);
    }
    for (const Picture& p : kCategoryPictures) WritePicture(folder + p.name + ".pcx", p.w, p.h);
    for (const Picture& p : kSharedPictures) WritePicture(shared + p.name + ".pcx", p.w, p.h);
}

void CategoryWorld::SetUp()
{
    ToolkitWorld::SetUp();
    ResetSecurityRun();
    toolkit_test::UseScriptedTouches(true);
    testing::internal::CaptureStderr();
    InstallCategory(category_);
}

void CategoryWorld::TearDown()
{
    // Ends the capture begun in SetUp; the text it returns is dropped.
    testing::internal::GetCapturedStderr();
    toolkit_test::UseScriptedTouches(false);
    ToolkitWorld::TearDown();
}

} // namespace money_test
