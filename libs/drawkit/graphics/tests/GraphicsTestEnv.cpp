#include "GraphicsTestEnv.h"
#include <memory>
#include "OfflineRoot.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Graphics.h"
#include "VideoClass.h"

namespace graphics_test {

namespace {

BITMAP* memoryScreen = nullptr;
std::unique_ptr<testsupport::OfflineRoot> offline;
std::string root;

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        offline.reset(new testsupport::OfflineRoot("korba-graphics"));
        root = offline->Path();
        memoryScreen = create_bitmap_ex(16, 640, 480);
        clear_to_color(memoryScreen, 0);
        VideoClass::SetScreenOverride(memoryScreen);
    }
    void TearDown() override
    {
        VideoClass::SetScreenOverride(nullptr);
        destroy_bitmap(memoryScreen);
        offline.reset();
    }
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

} // namespace

BITMAP* Screen()
{
    return memoryScreen;
}

std::string TempDir()
{
    static int n = 0;
    std::string d = root + "/t" + std::to_string(++n);
    std::string cmd = "mkdir -p '" + d + "'";
    if (std::system(cmd.c_str()) != 0) return root;
    return d;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int Shell(const std::string& cmd)
{
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace graphics_test
