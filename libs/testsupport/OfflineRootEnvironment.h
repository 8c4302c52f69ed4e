// A test program's one offline machine root (OfflineRoot.h), made before its
// first test and removed after its last:
//   const auto* const env = ::testing::AddGlobalTestEnvironment(
//       new testsupport::OfflineRootEnvironment("korba-credits"));
// A program that prepares more for all its tests derives and calls this
// class's SetUp first and its TearDown last.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OfflineRoot.h"

namespace testsupport {

class OfflineRootEnvironment : public ::testing::Environment {
public:
    explicit OfflineRootEnvironment(const char* prefix) : prefix_(prefix) { }
    void SetUp() override { root_.reset(new OfflineRoot(prefix_.c_str())); }
    void TearDown() override { root_.reset(); }

    // The root's folder, between SetUp and TearDown.
    const std::string& Path() const { return root_->Path(); }

private:
    std::string prefix_;
    std::unique_ptr<OfflineRoot> root_;
};

} // namespace testsupport
