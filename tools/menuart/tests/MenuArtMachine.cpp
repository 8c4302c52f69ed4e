#include "MenuArtMachine.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string g_Root;

int Run(const std::string& cmd)
{
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class Cleanup : public ::testing::Environment {
public:
    void SetUp() override
    {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        set_color_depth(16);
    }
    void TearDown() override
    {
        if (!g_Root.empty() && Run("rm -rf '" + g_Root + "'") != 0)
            std::fprintf(stderr, "could not remove %s\n", g_Root.c_str());
    }
};
const ::testing::Environment* const kCleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

}  // namespace

const std::string& MenuArtMachine()
{
    static std::string ready;
    static bool tried = false;
    if (tried)
        return ready;
    tried = true;
    char tmpl[] = "/tmp/korba-menuart-XXXXXX";
    if (!mkdtemp(tmpl)) {
        ADD_FAILURE() << "no temporary folder";
        return ready;
    }
    g_Root = tmpl;
    setenv("KORBA_ROOT", g_Root.c_str(), 1);
    if (Run("KORBA_ROOT='" + g_Root + "' '" COREDATA_PATH "' >/dev/null") != 0 ||
        Run("KORBA_ROOT='" + g_Root + "' '" MENUART_PATH "' >/dev/null") != 0) {
        ADD_FAILURE() << "laying out the machine failed";
        return ready;
    }
    ready = g_Root;
    return ready;
}
