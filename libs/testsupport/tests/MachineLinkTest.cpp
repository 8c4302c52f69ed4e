// Two machines laid out on one host must not hear each other unless a test
// links them on purpose: a front end that hears another takes it for a
// linked unit, or for a rival holding its own address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "WaitFor.h"
#include "wirekit.h"

using namespace testsupport;

namespace {

struct Link {
    uint32_t address = 0, broadcast = 0;
};

// A machine folder with the interface table that tools/make-machine lays
// out (only that step: the rest of a machine has nothing to say here).
class LinkedFolder {
public:
    LinkedFolder()
    {
        char tmpl[] = "/tmp/korba-link-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        root_ = tmpl;
        const std::string cmd = "mkdir -p '" + root_
            + "/var/config' && sh '" KORBA_SOURCE_DIR "/tools/make-machine.d/05-link.sh' '" + root_ + "'";
        ok_ = system(cmd.c_str()) == 0;
    }
    ~LinkedFolder()
    {
        if (!root_.empty()) {
            EXPECT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0);
        }
    }
    bool Ok() const { return ok_; }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    bool ok_ = false;
};

// The link interface "eth0:0" of a machine's interface table.
Link LinkOf(const LinkedFolder& m)
{
    std::istringstream in(ReadText(m.Root() + "/var/config/netif.cfg"));
    std::string name, address, broadcast;
    Link l;
    while (in >> name >> address >> broadcast)
        if (name == "eth0:0") l = Link{WirekitParseAddress(address.c_str()), WirekitParseAddress(broadcast.c_str())};
    return l;
}

} // namespace

TEST(MachineLink, EachMachineHasALinkOfItsOwn)
{
    LinkedFolder a, b;
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    const Link la = LinkOf(a), lb = LinkOf(b);
    ASSERT_NE(la.address, 0u);
    ASSERT_NE(lb.address, 0u);
    EXPECT_EQ(la.address >> 24, 127u); // never a real network
    EXPECT_NE(la.address, lb.address);
    EXPECT_NE(la.broadcast, lb.broadcast);

    // Both announce for longer than an announcement's period; neither may
    // count the other (nor see its own address claimed).
    CSystemSocket sa(la.address, false, WIREKIT_SYSTEM_PORT, la.broadcast);
    CSystemSocket sb(lb.address, false, WIREKIT_SYSTEM_PORT, lb.broadcast);
    bool alive = sa.Process_Now() && sb.Process_Now();
    WaitFor(
        [&] {
            alive = alive && sa.Process() && sb.Process();
            return !alive || sa.Get_Linked_Count() != 0 || sb.Get_Linked_Count() != 0;
        },
        2 * static_cast<int>(WIREKIT_ANNOUNCE_MS));
    EXPECT_TRUE(alive);
    EXPECT_EQ(sa.Get_Linked_Count(), 0);
    EXPECT_EQ(sb.Get_Linked_Count(), 0);
}
