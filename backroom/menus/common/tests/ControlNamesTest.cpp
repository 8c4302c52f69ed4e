// The control ids the screens name for each layout stand in the layouts'
// table of required controls, which layoutcheck holds every layout to: a
// name that drifts from its layout fails here, not on a machine.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "LayoutControls.h"

// Every area's names, so that each is entered whether or not a screen of it
// was linked in.
#include "CommonControls.h"
#include "CreditCardControls.h"
#include "JukeboxControls.h"
#include "QuickopControls.h"
#include "RallyvantaControls.h"
#include "RootControls.h"

namespace {

std::map<std::string, std::set<int>> RequiredControls()
{
    std::map<std::string, std::set<int>> table;
    std::ifstream in(REQUIRED_CONTROLS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string file;
        words >> file;
        int id;
        while (words >> id) table[file].insert(id);
    }
    return table;
}

TEST(OperatorControlNames, EveryNamedControlIsRequiredOfItsLayout)
{
    const auto required = RequiredControls();
    ASSERT_FALSE(required.empty()) << REQUIRED_CONTROLS;
    ASSERT_FALSE(NamedLayouts().empty());
    std::set<std::string> seen;
    for (const NamedLayout& layout : NamedLayouts()) {
        EXPECT_TRUE(seen.insert(layout.file).second) << layout.file << " is named twice";
        auto line = required.find(layout.file);
        if (line == required.end()) {
            ADD_FAILURE() << layout.file << " has no line in the required controls";
            continue;
        }
        for (std::size_t i = 0; i < layout.count; ++i)
            EXPECT_EQ(1u, line->second.count(layout.controls[i].id))
                << layout.file << " " << layout.controls[i].name << " " << layout.controls[i].id;
    }
}

} // namespace
