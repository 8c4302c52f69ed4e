/*
 * Registers one memory-screen environment with GoogleTest during static initialisation, and gives
 * the tests its screen, numbered scratch folders and shell exit statuses.
 */
#include "GraphicsTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "MachineRoot.h"
#include "MemoryScreen.h"

namespace graphics_test {

namespace {

// GoogleTest takes ownership and deletes the environment; this pointer is only borrowed.
auto* const env = static_cast<testsupport::MemoryScreenEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new testsupport::MemoryScreenEnvironment("korba-graphics")));

} // namespace

BITMAP* Screen()
{
    return env->Screen();
}

std::string TempDir()
{
    static int n = 0;
    const std::string d = env->Path() + "/t" + std::to_string(++n);
    return MakeFolders(d) ? d : env->Path();
}

int Shell(const std::string& cmd)
{
    // A shell ended by a signal has no exit status and gives -1.
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace graphics_test
