// What the books and credits screen tests share: the installed layouts of a
// category laid into the test's machine root with plain pictures of the
// sizes the real art has, so that every button, toggle and spinner of the
// real layout files is made.
#pragma once
#include <string>

namespace money_test {

// Copies backroom/layouts/cats/<category>/*.layout under the layout base and
// writes the category's pictures (and the shared frame buttons) as solid
// PCX files.
void InstallCategory(const std::string& category);

} // namespace money_test
