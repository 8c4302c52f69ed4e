// For a test program that draws into memory: a temporary machine root named
// in KORBA_ROOT, and Allegro started without a display in 16-bit colour.
// Make one in a test environment's SetUp and drop it in TearDown; the folder
// and everything under it is removed then.
#pragma once
#include <string>

#include "TempMachineRoot.h"

namespace testsupport {

class OfflineRoot {
public:
    // prefix names the folder under /tmp ("korba-fonts" → /tmp/korba-fonts-XXXXXX).
    explicit OfflineRoot(const char* prefix);
    OfflineRoot(const OfflineRoot&) = delete;
    OfflineRoot& operator=(const OfflineRoot&) = delete;

    const std::string& Path() const { return root_.Path(); }

private:
    TempMachineRoot root_;
};

} // namespace testsupport
