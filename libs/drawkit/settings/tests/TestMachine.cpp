#include "TestMachine.h"

#include "DialInfo.h"
#include "NVRAMImage.h"
#include "kglob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

void TestMachine::SetUp()
{
    char tmpl[] = "/tmp/korba-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Root = tmpl;
    setenv("KORBA_ROOT", Root.c_str(), 1);
    memset(&NVRAMData, 0, sizeof NVRAMData);
    memset(&KGlob.DialIn, 0, sizeof KGlob.DialIn);
    memset(&KGlob.DialInDefault, 0, sizeof KGlob.DialInDefault);
    KGlob.TournamentGame = 0;
    BonusPlay = 0;
}

void TestMachine::TearDown()
{
    std::string cmd = "rm -rf '" + Root + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", Root.c_str());
    unsetenv("KORBA_ROOT");
}

std::string TestMachine::Path(const char* absolute) const
{
    return Root + absolute;
}

std::vector<uint8_t> TestMachine::ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    fclose(f);
    return bytes;
}

void TestMachine::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string folder = path.substr(0, path.rfind('/'));
    std::string cmd = "mkdir -p '" + folder + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

bool TestMachine::Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

unsigned TestMachine::Mode(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

long TestMachine::Size(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1L;
}

uint16_t ReferenceChecksum(const std::vector<uint8_t>& file)
{
    int sum = 0;
    for (size_t i = 1; i < 65534 && i < file.size(); i++) sum += int(int8_t(file[i]));
    return uint16_t(sum & 0xFFFF);
}
