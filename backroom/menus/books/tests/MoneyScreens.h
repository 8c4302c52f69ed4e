// What the books and credits screen tests share: the installed layouts of a
// category laid into the test's machine root with plain pictures of the
// sizes the real art has, so that every button, toggle and spinner of the
// real layout files is made.
#pragma once
#include <string>

#include "MenuSystem.h"
#include "ToolkitWorld.h"

namespace money_test {

// Copies backroom/layouts/cats/<category>/*.layout under the layout base and
// writes the category's pictures (and the shared frame buttons) as solid
// PCX files.
void InstallCategory(const std::string& category);

// A test on the sprite world with a cleared settings image, the security
// run reset, scripted touches and the category's layouts installed; its
// messages on standard error are kept out of the test's output.
class CategoryWorld : public toolkit_test::ToolkitWorld {
protected:
    explicit CategoryWorld(const char* category) : category_(category) { }
    void SetUp() override;
    void TearDown() override;
    static void Touch(MenuSystem& screen, int layer, int id) { screen.ProcessCommand(layer, id, CMD_CLICK_LEFT); }

private:
    const char* category_;
};

} // namespace money_test
