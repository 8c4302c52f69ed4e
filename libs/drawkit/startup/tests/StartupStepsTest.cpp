// Start-up steps that need no display: the volume handed to the sound
// system and the motherboard type read from the PCI listing.
#include <gtest/gtest.h>

#include <string>

#include "MachineRoot.h"
#include "TempMachineRoot.h"
#include "TestFiles.h"
#include "velastart.h"

namespace {

// The expected values are stored * 255 / 100 rounded down, so 99 gives 252, held between 0 and
// 255. The largest 32-bit number would overflow a 32-bit product, so the upper limit has to hold
// there too.
TEST(DigitalVolume, ScalesPercentToTheSoundSystemsRange)
{
    struct Case {
        int32_t stored;
        int expected;
    };
    const Case cases[] = {
        {0, 0},
        {1, 2},
        {40, 102},
        {50, 127},
        {99, 252},
        {100, 255},
        // The settings allow up to 127, which would be 323: more than the
        // sound system takes.
        {101, 255},
        {127, 255},
        {0x7FFFFFFF, 255},
        {-5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DigitalVolume(c.stored), c.expected) << "stored " << c.stored;
}

// Gives each test a machine root of its own with an empty /proc folder, so the listing comes from
// there and not from the computer running the tests.
class ProcListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.Ok());
        ASSERT_TRUE(MakeFolders(root_.Path() + "/proc"));
    }
    void WriteListing(const std::string& text) const
    {
        ASSERT_TRUE(testsupport::WriteText(root_.Path() + "/proc/pci", text));
    }
    testsupport::TempMachineRoot root_{"korba-pci"};
};

// Type 1 accepts either of two graphics chips, but without one the same bridges give 0; likewise
// 82801 and 82810 need CM8738 to make type 4.
TEST_F(ProcListing, MotherboardTypeNeedsEveryChipOfItsRow)
{
    struct Case {
        const char* listing;
        int expected;
    };
    const Case cases[] = {
        {"Host bridge: Intel 82439TX\nVGA: ATI Rage IIC\nISA bridge: Intel 82371AB\n", 1},
        {"Host bridge: Intel 82439TX\nVGA: ATI 264VT3\nISA bridge: Intel 82371AB\n", 1},
        {"Host bridge: Intel 82439TX\nISA bridge: Intel 82371AB\n", 0},
        {"82437VX\nS3 Trio 64\n82371\n", 2},
        {"VT8501 VT82C686 CyberBlade\n", 3},
        {"82801\n82810\nCM8738\n", 4},
        {"82801\n82810\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        WriteListing(c.listing);
        EXPECT_EQ(Get_Motherboard_Type(), c.expected) << c.listing;
    }
}

// The first listing splits the name over a line break and must not match; the second puts it after
// a line of 1000 characters, which must not hide it.
TEST_F(ProcListing, NamesAreFoundOnlyWithinALine)
{
    char name[] = "82439TX";
    char path[] = "/proc/pci";
    WriteListing("Intel 8243\n9TX\n");
    EXPECT_EQ(foundinfile(name, path), 0);
    WriteListing(std::string(1000, 'x') + "\nchip 82439TX here\n");
    EXPECT_EQ(foundinfile(name, path), 1);
}

TEST_F(ProcListing, MissingListingGivesTypeZero)
{
    char name[] = "82439TX";
    char path[] = "/proc/pci";
    EXPECT_EQ(foundinfile(name, path), 0);
    EXPECT_EQ(Get_Motherboard_Type(), 0);
}

} // namespace
