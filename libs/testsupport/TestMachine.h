// A whole machine for a test: a temporary machine root laid out by
// tools/make-machine with the built content generators (a copy of the
// build's one laid-out machine, with a link of its own). The folder is
// removed when the object goes. A test whose target uses this must depend on
// the generators: korba_needs_machine_tools(<target>) in its CMakeLists.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

class TestMachine {
public:
    // prefix names the folder under /tmp ("korba-startup" → /tmp/korba-startup-XXXXXX).
    explicit TestMachine(const char* prefix);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    // True when the machine was laid out completely.
    bool Ok() const { return ok_; }
    const std::string& Root() const { return root_; }
    // A coin in the given channel through the I/O board's control FIFO
    // (tools/cabctl); true when the line was written.
    bool Coin(int channel = 0) const;

private:
    std::string root_;
    bool ok_ = false;
};

// Puts the machines laid out in roots on the first one's link: 127.X.Y.10,
// .11, ... in order, with that link's broadcast address. Answers the link's
// prefix ("127.X.Y."), empty when the first machine's interface table has no
// eth0.
std::string PutOnOneLink(const std::vector<std::string>& roots);

} // namespace testsupport
