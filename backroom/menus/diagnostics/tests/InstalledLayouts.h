// The operator screens' own layout files, installed into a test's machine
// root with a plain picture for every picture they name, so that logic
// tests run the screens on the layouts the machine gets.
#pragma once
#include <string>

#include "Layout.h"

namespace operator_test {

// Pictures of this size stand in for the named ones.
constexpr int PICTURE_SIDE = 20;

// Copies every layout of backroom/layouts/cats/<category>/ into the machine
// and writes the pictures they name (a named frame chain gets `frames`
// frames). False, with the reason, when something could not be written.
bool InstallCategoryLayouts(const std::string& category, int frames, std::string* why);

// Whether a control is made and shown.
bool IsShown(const Layout& screen, int layer, int ctrlId);
// The centre of a control's picture, for a scripted touch.
std::pair<int, int> Centre(const Layout& screen, int layer, int ctrlId);

} // namespace operator_test
