#include "GraphicsTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "MachineRoot.h"
#include "MemoryScreen.h"
#include "OfflineRootEnvironment.h"

namespace graphics_test {

namespace {

class Env : public testsupport::OfflineRootEnvironment {
public:
    Env() : OfflineRootEnvironment("korba-graphics") { }
    void SetUp() override
    {
        OfflineRootEnvironment::SetUp();
        screen.reset(new testsupport::MemoryScreen);
    }
    void TearDown() override
    {
        screen.reset();
        OfflineRootEnvironment::TearDown();
    }
    std::unique_ptr<testsupport::MemoryScreen> screen;
};

Env* const env = static_cast<Env*>(::testing::AddGlobalTestEnvironment(new Env));

} // namespace

BITMAP* Screen()
{
    return env->screen->Bitmap();
}

std::string TempDir()
{
    static int n = 0;
    const std::string d = env->Path() + "/t" + std::to_string(++n);
    return MakeFolders(d) ? d : env->Path();
}

int Shell(const std::string& cmd)
{
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace graphics_test
