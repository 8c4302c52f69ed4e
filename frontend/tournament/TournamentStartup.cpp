// The tournament side of the front end's start-up.
#include "TournamentStartup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "CDBPlayer.h"
#include "CDBase.h"
#include "DialInfo.h"
#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "TournamentLink.h"
#include "kglob.h"

namespace {

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Puts back a table whose write was interrupted: the backup is the last
// complete copy. One rename replaces the table, so a failure leaves both
// files as they were instead of no table at all.
bool RestoreFromBackup(const std::string& folder, const char* table, const char* backup)
{
    const std::string from = folder + backup;
    const std::string to = folder + table;
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != ENOENT) KGlob.System.FileDebug("Could not restore '%s' from '%s'\n", to.c_str(), from.c_str());
    return false;
}

// The tournament table and the scores come with every call to the service,
// beside the location table: before the first call none is there, but one
// gone while another stands is a loss the operator hears of, since the
// screens then only look empty (no TOURNAMENT button, empty rankings). A
// tournament table moved aside as tourney.off was switched off on purpose.
void ReportMissingTables()
{
    const std::string db = CDBase::DatabaseFolder();
    const struct {
        const char* table;
        const char* instead;
    } tables[] = {
        {"tourney.dbf", "the machine offers no tournament until the next call to the tournament service"},
        {"scores.dbf", "the machine shows the rankings empty until the next call to the tournament service"},
    };
    const bool others
        = FileExists(db + "location.dbf") || FileExists(db + "tourney.dbf") || FileExists(db + "scores.dbf");
    if (!others) return;
    for (const auto& t : tables) {
        if (FileExists(db + t.table)) continue;
        if (std::string(t.table) == "tourney.dbf" && FileExists(db + "tourney.off")) continue;
        ReportDamagedFile(db + t.table, "missing beside the other tournament tables", t.instead);
    }
}

} // namespace

void RestoreInterruptedTables()
{
    const std::string db = CDBase::DatabaseFolder();
    if (FileExists(db + kCallCommittedMark)) {
        for (const char* backup : {"tourney.bak", "player.bak", "playidx.bak", "scores.bak", "location.bak"})
            std::remove((db + backup).c_str());
        std::remove((db + kCallCommittedMark).c_str());
        return;
    }
    if (FileExists(db + "tourney.bak")) RestoreFromBackup(db, "tourney.dbf", "tourney.bak");
    if (FileExists(db + "player.bak")) {
        RestoreFromBackup(db, "player.dbf", "player.bak");
        // The index backup keeps a name of its own; without one the old
        // index goes and the next open rebuilds it.
        if (!RestoreFromBackup(db, "player.idx", "playidx.bak") && !FileExists(db + "playidx.bak"))
            std::remove((db + "player.idx").c_str());
    }
    if (FileExists(db + "scores.bak")) RestoreFromBackup(db, "scores.dbf", "scores.bak");
    if (FileExists(db + "location.bak")) RestoreFromBackup(db, "location.dbf", "location.bak");
}

// An unreadable player table would break every login: tournaments are
// switched off by moving the tournament table aside.
static void DisableTournaments()
{
    const std::string db = CDBase::DatabaseFolder();
    const std::string table = db + "tourney.dbf";
    const std::string off = db + "tourney.off";
    if (std::rename(table.c_str(), off.c_str()) != 0) {
        KGlob.System.FileDebug("Already did this once!\n");
        // With no tournament table left, tourney.off is the only copy of
        // it: tournaments are off already, and it must not be thrown away.
        if (!FileExists(table)) return;
        std::remove(off.c_str());
        if (std::rename(table.c_str(), off.c_str()) != 0) KGlob.System.FileDebug("Could not disable Rallyvanta!\n");
    }
}

void OpenPlayerTable()
{
    const std::string db = CDBase::DatabaseFolder();
    CDBPlayer players(nullptr);
    if (!FileExists(db + "player.dbf")) {
        // Before the first call no table is there; a player table gone from a
        // machine that has its tournament table is a loss the operator hears of.
        if (FileExists(db + "tourney.dbf"))
            ReportDamagedFile(
                db + "player.dbf", "missing", "the machine makes it new and empty: the players must register again");
        players.Create();
        KGlob.PlayerDBStatus = players.RecordCount();
        return;
    }
    if (players.Open()) {
        KGlob.PlayerDBStatus = players.RecordCount();
        return;
    }
    KGlob.System.FileDebug("ERROR: Could not open existing player database! Shutting down Rallyvanta\n");
    DisableTournaments();
    KGlob.PlayerDBStatus = 0;
}

namespace {
bool s_DialInLoaded = false;
}

void LoadDialInRecords()
{
    if (s_DialInLoaded) return;
    s_DialInLoaded = true;
    ReadInitConnect();
    ReadDialInSetup(&KGlob.DialIn, MachinePath(machine::kDialInFile).c_str(), 1, 0);
}

void PrepareTournaments()
{
    KGlob.TournamentPhrases.SetLanguage(NVRAMData.CurrentLanguage);
    NT_Translate_Init();
    RestoreInterruptedTables();
    ReportMissingTables();
    NT_ClearTreeRoots();
    OpenPlayerTable();
    LoadDialInRecords();
    // The main menu shows no ranking: the trees wait until it stands.
    NT_UpdateNTSettingTreesLater();
    KGlob.LastConnectResult = NT_Check_For_Missed_Connection(0);
}
