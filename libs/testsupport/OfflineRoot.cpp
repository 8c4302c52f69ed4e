#include "OfflineRoot.h"

#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace testsupport {

OfflineRoot::OfflineRoot(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()))
        root_ = buf.data();
    else
        fprintf(stderr, "cannot make a machine root under /tmp\n");
    setenv("KORBA_ROOT", root_.c_str(), 1);
    install_allegro(SYSTEM_NONE, &errno, nullptr);
    set_color_depth(16);
}

OfflineRoot::~OfflineRoot()
{
    if (root_.empty()) return;
    // Tests make read-only folders on purpose; make them removable first.
    const std::string cmd = "chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", root_.c_str());
}

} // namespace testsupport
