// A throw-away machine root for the core tests: a fresh folder named by
// KORBA_ROOT, the core's globals reset around each test, and small writers for
// the installation files the core reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreGlobals.h"
#include "TempMachineRoot.h"

class CoreMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The core's globals reset in the middle of a test, keeping the
    // machine's languages and edition that SetUp set.
    static void ResetGlobals();

    std::string Path(const char* absolute) const;
    static std::vector<uint8_t> ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& bytes);
    static bool Exists(const std::string& path);

    // Writes the game list (and re-reads nothing).
    void WriteGameList(const std::string& text) const;
    // Writes factory.cfg with the [factory] lines given and reloads it.
    void WriteFactory(const std::string& lines) const;
    // Makes the high-score folder of a language available.
    void MakeLanguageFolder(const char* folder) const;

private:
    testsupport::CoreGlobalsGuard globals_;
    testsupport::TempMachineRoot machine_{"korba-core"};

protected:
    const std::string& Root = machine_.Path();
};

// One game list record (14 lines after the '*' line), LF-ended.
std::string GameRecord(const std::string& art, int maxPlayers, int linkPlayers, const std::string& title = "",
    const std::string& preview = "0", const std::string& languages = "FFFF");

// The data part of the core start-up, in its order: folders, game table and
// coin mapping, settings image with factory re-initialisation, languages,
// phrase tables, the tournament setup record and the dial-in records.
// Returns true when the image was re-initialised.
bool RunCoreDataStartup();

// Captures what a piece of code prints to stdout or stderr.
class CaptureOutput {
public:
    explicit CaptureOutput(int fd);
    ~CaptureOutput();
    std::string Text();

private:
    int fd_;
    int saved_;
    std::string path_;
    bool done_ = false;
    std::string text_;
};
