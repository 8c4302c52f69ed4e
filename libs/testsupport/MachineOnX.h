// The fixture most screen tests start from: a whole machine laid out for the
// test and a private X server to run its programs on. A test's own fixture
// derives from it, names its machine folder, and adds what it needs after
// MachineOnX::SetUp(). The server goes before the machine (members go in
// reverse order), so nothing the test started outlives its folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreenTest.h"
#include "TestMachine.h"

namespace testsupport {

class MachineOnX : public ::testing::Test {
protected:
    // prefix names the machine folder under /tmp, as for TestMachine.
    explicit MachineOnX(const char* prefix) : prefix_(prefix) { }

    void SetUp() override
    {
        machine_.reset(new TestMachine(prefix_));
        ASSERT_TRUE(machine_->Ok()) << "no machine laid out under /tmp/" << prefix_;
        root_ = machine_->Root();
        x_.reset(new XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
    }

    std::unique_ptr<TestMachine> machine_;
    std::unique_ptr<XServer> x_;
    std::string root_;

private:
    const char* prefix_;
};

} // namespace testsupport
