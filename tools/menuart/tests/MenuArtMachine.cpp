#include "MenuArtMachine.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "TestMachine.h"

namespace {

// Each test runs in a process of its own: the machine is the build's one
// laid-out machine, copied, rather than the generators run again per test.
std::unique_ptr<testsupport::TestMachine> g_Machine;

class Cleanup : public ::testing::Environment {
public:
    void SetUp() override
    {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        set_color_depth(16);
    }
    void TearDown() override { g_Machine.reset(); }
};
const ::testing::Environment* const kCleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

} // namespace

const std::string& MenuArtMachine()
{
    static std::string ready;
    static bool tried = false;
    if (tried) return ready;
    tried = true;
    g_Machine.reset(new testsupport::TestMachine("korba-menuart"));
    if (!g_Machine->Ok()) {
        ADD_FAILURE() << "laying out the machine failed";
        return ready;
    }
    setenv("KORBA_ROOT", g_Machine->Root().c_str(), 1);
    ready = g_Machine->Root();
    return ready;
}
