// What the system menu's logic tests share: the sprite tests' world with a
// scripted touch, a fresh settings image, small layouts written for each
// screen and the pictures their buttons need.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Layout.h"
#include "MenuSystem.h"
#include "ToolkitWorld.h"

namespace system_test {

// The screen a test runs is sent back once its script is over.
extern MenuSystem* gScreen;

class SystemWorld : public toolkit_test::ToolkitWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 40 x 40 picture `name` (no extension) in the system layouts' folder.
    void WritePicture(const std::string& name);
    void WriteSystemLayout(const std::string& file, const std::string& text);
    // Touches for the next dialog or menu loop, from a lifted finger.
    static void Script(const std::vector<std::pair<int, int>>& touches);
    // The yes/no message box with yes at (20, 420) and no at (120, 420).
    void WriteYesNoBox();

    static bool Hidden(const Layout& layout, int layer, int ctrlId);
    static bool Pressed(const Layout& layout, int layer, int ctrlId);
    static void Click(Layout& layout, int layer, int ctrlId) { layout.ProcessCommand(layer, ctrlId, CMD_CLICK_LEFT); }
    // Touches the toggle as the screen's finger would: its group (if any)
    // sees the touch first, then the layout the click.
    static void TouchToggle(Layout& layout, int layer, int ctrlId, int groupId = 0);
};

// A layout line of the given kind, id and place ("ACTIVEAREA", 40 x 40).
std::string Area(int ctrlId, int x, int y);
std::string Toggle(int ctrlId, int x, int y);

} // namespace system_test
