// The operator screens of the tournament, jukebox and card-reader
// categories on the sprite tests' world: their real layout files installed
// in the test's machine root with small stand-in pictures, message boxes
// answered by a scripted touch, and the texts the screens set read back.
#pragma once
#include <gtest/gtest.h>

#include <allegro.h>
#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <set>
#include <string>

#include "DisplayControls.h"
#include "Layout.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "TestFiles.h"
#include "ToolkitWorld.h"
#include "kglob.h"

namespace operator_test {

using namespace toolkit_test;

// A small picture for every FILE= a layout names.
inline void WritePictures(const std::string& folder, const std::string& layout)
{
    // "FILE=name" in any case, found by hand: GCC 12 warns inside
    // std::regex's own code at -O1.
    for (size_t at = layout.find('"'); at != std::string::npos; at = layout.find('"', at + 1)) {
        if (layout.size() - at < 7 || strncasecmp(layout.c_str() + at + 1, "FILE=", 5) != 0) continue;
        const size_t end = layout.find('"', at + 6);
        if (end == std::string::npos || end == at + 6) continue;
        const std::string path = folder + layout.substr(at + 6, end - at - 6) + ".pcx";
        at = end;
        const size_t slash = path.rfind('/');
        MakeFolders(path.substr(0, slash + 1));
        BITMAP* b = create_bitmap_ex(16, 16, 12);
        clear_to_color(b, makecol16(40, 200, 40));
        save_pcx(path.c_str(), b, nullptr);
        destroy_bitmap(b);
    }
}

class OperatorScreens : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        UseScriptedTouches(true);
        for (const char* cat : {"rallyvanta", "melvex", "creditcard"}) Install(std::string("cats/") + cat);
        // Message boxes: OK (or yes) at (10, 10), no at (110, 10).
        const std::string boxes = "TEXT: \"CTRLID=9400\" \"WIDTH=100\" \"HEIGHT=20\" \"Y=100\"\n"
                                  "ACTIVEAREA: \"CTRLID=9500\" \"WIDTH=40\" \"HEIGHT=40\" \"Z=990\"\n"
                                  "ACTIVEAREA: \"CTRLID=9501\" \"WIDTH=40\" \"HEIGHT=40\" \"Z=990\"\n"
                                  "ACTIVEAREA: \"CTRLID=9502\" \"X=100\" \"WIDTH=40\" \"HEIGHT=40\" \"Z=990\"\n";
        for (const char* f : {"utility.messagebox.ok.layout", "utility.messagebox.yesno.layout",
                 "utility.dialogbox.ok.layout", "utility.dialogbox.yesno.layout"})
            WriteLayout("../backroom/util/", f, boxes);
        // The machine root lives as long as the process: each test starts
        // without the calls, lists and tables of the one before.
        ASSERT_EQ(0, std::system(("rm -rf '" + MachinePath("/var/orvel/rallyvanta") + "'").c_str()));
        MakeFolders(MachinePath("/var/orvel/rallyvanta/database/"));
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        stderr_ = testing::internal::GetCapturedStderr();
        UseScriptedTouches(false);
        ToolkitWorld::TearDown();
    }
    // Copies the layouts of a folder of backroom/layouts with their pictures.
    void Install(const std::string& folder)
    {
        const std::string from = std::string(KORBA_SOURCE_DIR) + "/backroom/layouts/" + folder + "/";
        const std::string to = MachinePath(std::string(LAYOUT_BASE) + "../backroom/" + folder + "/");
        DIR* d = opendir(from.c_str());
        ASSERT_NE(nullptr, d) << from;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 8 || name.substr(name.size() - 7) != ".layout") continue;
            const std::string text = testsupport::ReadText(from + name);
            WriteLayout("../backroom/" + folder + "/", name, text);
            WritePictures(to, text);
        }
        closedir(d);
    }
    // The next message box is answered: yes (or OK) or no.
    static void Answer(bool yes, int boxes = 1)
    {
        // A few answers more than expected: an unexpected box is answered
        // too, and counted.
        gScript.assign(static_cast<size_t>(boxes) + 3, yes ? std::make_pair(10, 10) : std::make_pair(110, 10));
        gFrame = 0;
        KGlob.Mouse.LastButtons = 0;
    }
    // How many message boxes were shown since the last Answer: each takes
    // one scripted touch.
    static size_t BoxesShown() { return (gFrame + 1) / 2; }

    static std::string Text(Layout& screen, int layer, int id)
    {
        _LayoutItem* item = screen.GetItem(layer, id);
        if (!item) return "<no control " + std::to_string(id) + ">";
        if (auto* t = dynamic_cast<TTFText*>(item->control)) return t->GetText();
        if (auto* b = dynamic_cast<TextBox*>(item->control)) return b->GetCaption() ? b->GetCaption()->GetText() : "";
        return "<not a text>";
    }
    static void Click(Layout& screen, int layer, int id) { screen.ProcessCommand(layer, id, CMD_CLICK_LEFT); }
    // A touch on a control as the sprite engine delivers it: through its
    // group first.
    static void Touch(Layout& screen, int layer, int id)
    {
        _LayoutItem* item = screen.GetItem(layer, id);
        ASSERT_NE(nullptr, item) << id;
        item->control->RunTarget(item->control->GetSprite(), CMD_CLICK_LEFT);
    }

    std::string stderr_;
};

} // namespace operator_test
