#include "TestMachine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

TestMachine::TestMachine(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return;
    root_ = buf.data();
    const std::string cmd = std::string("sh '") + KORBA_SOURCE_DIR + "/libs/testsupport/copy-test-machine.sh' '" + root_
        + "' '" + KORBA_SOURCE_DIR + "' '" + KORBA_BINARY_DIR + "'";
    ok_ = system(cmd.c_str()) == 0;
    if (!ok_) fprintf(stderr, "make-machine failed for %s\n", root_.c_str());
}

bool TestMachine::Coin(int channel) const
{
    const std::string cmd = std::string("'") + KORBA_SOURCE_DIR + "/tools/cabctl' -r '" + root_ + "' coin "
        + std::to_string(channel) + " >/dev/null";
    return system(cmd.c_str()) == 0;
}

TestMachine::~TestMachine()
{
    if (root_.empty()) return;
    const std::string cmd = "rm -rf '" + root_ + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", root_.c_str());
}

} // namespace testsupport
