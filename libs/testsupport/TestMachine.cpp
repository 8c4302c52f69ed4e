/*
 * Lays out a throwaway machine folder by running a shell script on a fresh mkdtemp directory, and
 * drives it through the cabctl tool. The script's exit status decides Ok(), so a folder can exist
 * while Ok() is false; the destructor goes by the folder's name alone and removes it either way.
 * PutOnOneLink rewrites interface tables of folders already laid out, so it belongs before the
 * programs that read them start.
 */
#include "TestMachine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

TestMachine::TestMachine(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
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

std::string PutOnOneLink(const std::vector<std::string>& roots)
{
    if (roots.empty()) return "";
    std::ifstream in(roots[0] + "/var/config/netif.cfg");
    std::string line, name, address, broadcast;
    bool found = false;
    while (!found && std::getline(in, line)) {
        std::istringstream fields(line);
        found = (fields >> name >> address >> broadcast) && name == "eth0";
    }
    if (!found) return "";
    const std::string prefix = address.substr(0, address.rfind('.') + 1);
    for (size_t i = 0; i < roots.size(); ++i) {
        const std::string me = prefix + std::to_string(10 + i);
        std::ofstream(roots[i] + "/var/config/netif.cfg", std::ios::trunc)
            << "eth0 " << me << " " << broadcast << "\neth0:0 " << me << " " << broadcast << "\n";
    }
    return prefix;
}

} // namespace testsupport
