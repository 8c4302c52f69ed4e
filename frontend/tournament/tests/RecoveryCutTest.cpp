// The start's recovery of the tournament tables, cut at each of its own
// steps: RestoreInterruptedTables runs with every rename and removal of
// this process passing through a cut of the test's own, which lets the
// steps before the n-th reach the disk and none from it on (what a power
// cut just before that step leaves). The next start may be cut in its turn;
// a whole start after that must leave the database folder exactly as the
// cut call meant: the tables as before the call when it had not committed,
// as after it when it had, and nothing else (no copy, no mark, no temporary
// file).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CDBase.h"
#include "MachineRoot.h"
#include "PrivateDisk.h"
#include "TempMachineRoot.h"
#include "TournamentStartup.h"
#include "hostkit.h"

namespace {

// The step from which nothing reaches the disk (0: no cut), and the steps
// met so far.
int s_CutAt = 0;
int s_Steps = 0;
std::string s_CutStep; // the step the cut came before, as "rename player.bak"

bool CutOff(const char* step, const char* path)
{
    if (s_CutAt == 0 || ++s_Steps < s_CutAt) return false;
    if (s_Steps == s_CutAt) {
        const char* slash = path ? strrchr(path, '/') : nullptr;
        s_CutStep = std::string(step) + " " + (slash ? slash + 1 : path ? path : "");
    }
    errno = EIO;
    return true;
}

} // namespace

// The folder operations of this process pass here first. The disk of this
// test keeps every change in the order it is made, so the syncs that make
// a real disk do so cost it nothing.
extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    return CutOff("rename", from) ? -1 : real(from, to);
}

extern "C" int remove(const char* path) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "remove"));
    return CutOff("remove", path) ? -1 : real(path);
}

extern "C" int unlink(const char* path) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
    return CutOff("remove", path) ? -1 : real(path);
}

extern "C" int fsync(int)
{
    return 0;
}

namespace {

using Files = std::map<std::string, std::string>;

// A start of the machine cut before its `cutAt`-th step (0: uncut). True
// when the cut came (`where` names its step), false when the recovery ran
// to its end first.
bool Start(int cutAt, std::string* where = nullptr)
{
    s_CutAt = cutAt;
    s_Steps = 0;
    s_CutStep.clear();
    RestoreInterruptedTables();
    const bool cut = cutAt != 0 && s_Steps >= cutAt;
    s_CutAt = 0;
    if (where) *where = std::to_string(cutAt) + " (" + s_CutStep + ")";
    return cut;
}

class RecoveryCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine_.Ok());
        db_ = CDBase::DatabaseFolder();
        ASSERT_TRUE(MakeFolders(db_));
    }

    void Lay(const Files& files)
    {
        for (const auto& [name, data] : testsupport::ReadFolderFiles(db_)) ::unlink((db_ + name).c_str());
        for (const auto& [name, data] : files) ASSERT_TRUE(testsupport::WriteFolderFile(db_ + name, data)) << name;
    }

    std::string db_;

private:
    testsupport::TempMachineRoot machine_{"korba-recovery-cut"};
};

// Upper-case: the tables as the call left them; lower-case: their copies
// from before it.
struct Scene {
    const char* name;
    Files left;     // what the cut call (or a cut start) left
    Files expected; // the whole folder after the recovery
};

const Scene kScenes[] = {
    {"a call cut after its writes",
        {{"player.dbf", "P"}, {"player.idx", "I"}, {"location.dbf", "L"}, {"tourney.dbf", "T"}, {"scores.dbf", "S"},
            {"player.bak", "p"}, {"playidx.bak", "i"}, {"location.bak", "l"}, {"tourney.bak", "t"},
            {"scores.bak", "s"}},
        {{"player.dbf", "p"}, {"player.idx", "i"}, {"location.dbf", "l"}, {"tourney.dbf", "t"}, {"scores.dbf", "s"}}},
    // The call began without an index: its own must go, the next open
    // rebuilds it from the table.
    {"a call whose player table had no index to copy",
        {{"player.dbf", "P"}, {"player.idx", "I"}, {"scores.dbf", "S"}, {"player.bak", "p"}, {"scores.bak", "s"}},
        {{"player.dbf", "p"}, {"scores.dbf", "s"}}},
    {"a call cut as it copied its tables",
        {{"player.dbf", "p"}, {"player.idx", "i"}, {"scores.dbf", "s"}, {"player.bak", "p"}, {"playidx.bak", "i"},
            {"temp.dat", "s-half"}},
        {{"player.dbf", "p"}, {"player.idx", "i"}, {"scores.dbf", "s"}}},
    {"a call cut as it wrote its commit mark",
        {{"player.dbf", "P"}, {"player.idx", "I"}, {"scores.dbf", "S"}, {"player.bak", "p"}, {"playidx.bak", "i"},
            {"scores.bak", "s"}, {"commit.mrk.Ab12Cd", ""}},
        {{"player.dbf", "p"}, {"player.idx", "i"}, {"scores.dbf", "s"}}},
    {"a committed call cut among its copies' removals",
        {{"player.dbf", "P"}, {"player.idx", "I"}, {"scores.dbf", "S"}, {"playidx.bak", "i"}, {"scores.bak", "s"},
            {"commit.mrk", ""}},
        {{"player.dbf", "P"}, {"player.idx", "I"}, {"scores.dbf", "S"}}},
    {"a start cut after it put back the player table",
        {{"player.dbf", "p"}, {"player.idx", "I"}, {"scores.dbf", "S"}, {"playidx.bak", "i"}, {"scores.bak", "s"}},
        {{"player.dbf", "p"}, {"player.idx", "i"}, {"scores.dbf", "s"}}},
};

TEST_F(RecoveryCut, EveryCutOfTheStartLeavesTheTablesWholeAfterTheNext)
{
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        Lay(scene.left);
        EXPECT_FALSE(Start(0));
        EXPECT_EQ(scene.expected, testsupport::ReadFolderFiles(db_)) << "uncut";
        // Each step cut, then each step of the next start cut, then a
        // whole start.
        int steps = 0;
        for (int first = 1;; first++) {
            Lay(scene.left);
            std::string firstCut, secondCut;
            if (!Start(first, &firstCut)) break;
            steps = first;
            const Files afterFirst = testsupport::ReadFolderFiles(db_);
            for (int second = 1;; second++) {
                Lay(afterFirst);
                const bool cut = Start(second, &secondCut);
                EXPECT_FALSE(Start(0));
                EXPECT_EQ(scene.expected, testsupport::ReadFolderFiles(db_))
                    << "cut before step " << firstCut << ", then " << (cut ? "before step " + secondCut : "uncut");
                if (!cut) break;
            }
        }
        EXPECT_GT(steps, 0) << "the recovery made no step";
    }
}

} // namespace
