// The writers a start does not reach (the operator's clock, the card reader,
// the jukebox, the interface table), each run with a link planted at its
// file: to a file of the host that must stay as it is, and to a file that
// does not exist and must not be made. The writer may fail or replace the
// link with a file of the machine's own; it may never write through it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MachineClock.h"
#include "MachineRoot.h"
#include "TempMachineRoot.h"
#include "melvex.h"
#include "tenderkit.h"
#include "wirekit.h"

namespace {

const char* const kSwipe = "%B4111111111111111^DOE/JOHN^29121010000000?;4111111111111111=2912?";

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

TEST(FileSafety, WritersBeyondTheStartNeverWriteThroughAPlantedLink)
{
    testsupport::TempMachineRoot root("korba-filesafety-writers");
    ASSERT_TRUE(root.Ok());
    testsupport::TempMachineRoot victims("korba-victims");
    ASSERT_TRUE(victims.Ok());
    // The second object named itself the machine root; the first is it.
    setenv("KORBA_ROOT", root.Path().c_str(), 1);
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    Write(MachinePath("/var/config/netif.cfg"), "eth0 127.0.0.1 127.255.255.255\n");

    struct Writer {
        const char* what;
        const char* at;
        std::function<void()> write;
    };
    const std::vector<Writer> writers = {
        {"the operator's clock", "/var/config/clock.log", [] { ApplyMachineClock(1700000000, {}); }},
        {"the card reader", "/var/config/tenderkit.log",
            [] {
                Write(MachinePath("/var/config/tenderkit.ctl"), "choose cancel\n");
                CreditPopupWithSwipe(5, 10, 20, kSwipe);
            }},
        {"the jukebox", "/var/config/melvex.log",
            [] {
                Write(MachinePath("/var/config/melvex.ctl"), "# a jukebox with nothing to say\n");
                std::unique_ptr<CMelvexNetInterface> mx(StartMelovendra());
                ASSERT_NE(mx, nullptr);
                mx->Process_Goodbye();
                mx->Reconnect();
            }},
        {"the interface table", "/var/config/netif.cfg.new",
            [] { CNetworkInterfaces().SetAddress("eth1", 0x7F000102); }},
    };
    int n = 0;
    for (const Writer& w : writers) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (dangling ? ", link to a missing file" : ", link to a file"));
            const std::string victim = victims.Path() + "/victim" + std::to_string(n++);
            if (!dangling) {
                Write(victim, "keep");
                ASSERT_EQ(chmod(victim.c_str(), 0640), 0);
            }
            const std::string at = MachinePath(w.at);
            unlink(at.c_str());
            ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0) << at;

            w.write();

            struct stat st { };
            if (dangling) {
                EXPECT_NE(lstat(victim.c_str(), &st), 0) << "made through the link: " << victim;
            } else {
                EXPECT_EQ(Read(victim), "keep");
                ASSERT_EQ(lstat(victim.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            unlink(at.c_str());
        }
    }
}

// A clock setting refused at a planted link is not silent: SET TIME answers
// false, and every refusal has its line on standard error and in the error
// log.
TEST(FileSafety, AClockSettingRefusedAtALinkIsSaidEachTime)
{
    testsupport::TempMachineRoot root("korba-clock-link");
    ASSERT_TRUE(root.Ok());
    setenv("KORBA_ROOT", root.Path().c_str(), 1);
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    ASSERT_EQ(symlink("/nonexistent/clock", MachinePath("/var/config/clock.log").c_str()), 0);
    const std::string said = "/var/config/clock.log: cannot be written (a link or not a plain file); the machine "
                             "leaves its clock as it was";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ApplyMachineClock(1700000000, {}));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(said), std::string::npos) << attempt;
        const std::string log = Read(MachinePath("/var/orvel/log"));
        size_t times = 0;
        for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1)) ++times;
        EXPECT_EQ(times, size_t(attempt)) << log;
    }
}
