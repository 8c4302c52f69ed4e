// The machine and the stand-in service of the tests that make calls: a
// temporary machine root with a player and an empty tournament table, the
// service run in a thread for one call, and builders of common packets.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "CoreGlobals.h"
#include "DialInfo.h"
#include "MachineRoot.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RallyvantaSocket.h"
#include "ScriptedService.h"
#include "ServiceConnection.h"
#include "TableTestSupport.h"
#include "TempMachineRoot.h"
#include "TestFiles.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"

inline std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class ServiceCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TempMachineRoot("korba-call"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Path();
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/database")));
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/ads")));
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/updates")));
        db_ = CDBase::DatabaseFolder();
        {
            CDBPlayer players;
            ASSERT_TRUE(players.Create());
            players.New_Record();
            players.TempID = 7;
            strcpy(players.Handle, "ZOE");
            strcpy(players.PIN, "1234");
            ASSERT_TRUE(players.Write_Record());
        }
        {
            CDBTournament t;
            ASSERT_TRUE(t.Create());
        }
        strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
        NT_last_attempt_error = 0;
        g_broken_count = 0;
        g_call_clock_ms = SystemTimer;
    }
    void TearDown() override
    {
        g_call_clock_ms = SystemTimer;
        machine_.reset();
    }
    // The location and score tables a machine that has called keeps.
    void CreateCallTables()
    {
        CDBLocation locations;
        ASSERT_TRUE(locations.Create());
        CDBPlayerScores scores;
        ASSERT_TRUE(scores.Create());
    }
    // Runs one call against the script; true when the service's checks held.
    bool Call(const std::string& script, ScriptedService& service)
    {
        bool ok = false;
        std::thread t([&] { ok = service.Run(script, 20000); });
        NT_Connect_To_Server(0, service.Port());
        t.join();
        // A login that set the clock started the board's heartbeat, as the
        // running machine has it; here it would read the settings image
        // beside the test's own resets of the globals.
        io_remove_heartbeat();
        for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
        return ok;
    }
    std::string root_, db_;

private:
    // Made before SetUp and gone after TearDown: each call starts from the
    // globals a fresh process has.
    testsupport::CoreGlobalsGuard globals_;
    std::unique_ptr<testsupport::TempMachineRoot> machine_;
};

// The call's clock running `factor` times as fast as the real one from now
// on, so that a test reaches the call's limits in moments.
inline uint32_t g_fast_clock_start = 0;
inline uint32_t g_fast_clock_factor = 1;
inline uint32_t FastClock()
{
    return g_fast_clock_start + (SystemTimer() - g_fast_clock_start) * g_fast_clock_factor;
}
inline void RunCallClockFaster(uint32_t factor)
{
    g_fast_clock_start = SystemTimer();
    g_fast_clock_factor = factor;
    g_call_clock_ms = FastClock;
}

// A loopback address of this test process alone, for services that must
// listen on a fixed port.
inline std::string OwnLoopbackAddress()
{
    unsigned pid = unsigned(getpid());
    return "127." + std::to_string(100 + (pid >> 16) % 150) + "." + std::to_string((pid >> 8) & 255) + "."
        + std::to_string(pid & 255);
}

inline std::string Goodbye(const char* text)
{
    return ScriptedService::Packet(PKT_GOODBYE, std::vector<uint8_t>(text, text + strlen(text) + 1));
}

inline std::vector<uint8_t> Tourn(uint32_t id, uint32_t status, const char* name)
{
    std::vector<uint8_t> t(498, 0);
    PutU32(t.data(), 0, id);
    PutU32(t.data(), 4, 3);
    PutU32(t.data(), 8, status);
    PutU32(t.data(), 16, 86400);
    PutText(t.data(), 28, 51, name);
    return t;
}
