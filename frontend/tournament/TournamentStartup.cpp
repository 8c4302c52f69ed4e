// The tournament side of the front end's start-up.
#include "TournamentStartup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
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

// Any name at all, a dangling link included: what stands there is not
// missing, whatever it is.
bool NameExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// True when the name is gone afterwards, removed now or never there.
bool RemoveName(const std::string& path)
{
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

// Names made, renamed and removed here reach the disk in the order the
// recovery needs: a later step must never stand without an earlier one.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// What the error log calls a path the machine will not touch.
std::string StandsThere(TableFile what)
{
    return CDBase::DamagedFault(what, 0);
}

bool WillNotTouch(TableFile what)
{
    return what == TableFile::Link || what == TableFile::Folder || what == TableFile::NotPlain;
}

// Puts back a table whose write was interrupted: the backup is the last
// complete copy. One rename replaces the table, so a failure leaves both
// files as they were instead of no table at all. Only a plain file at the
// table's path is replaced, and nothing is put where something else stood:
// a link, a FIFO or a folder there stays, and so does the copy, for the
// operator to clear. `before` runs first, right before the rename.
KeptCopy RestoreFromBackup(
    const std::string& folder, const char* table, const char* backup, const std::function<void()>& before = [] {})
{
    const std::string from = folder + backup;
    const std::string to = folder + table;
    // Only a plain copy is put back: a link renamed into place would leave a
    // link at the table's path, which the machine would then write through.
    struct stat copy;
    if (lstat(from.c_str(), &copy) == 0 && !S_ISREG(copy.st_mode)) {
        ReportDamagedFile(from,
            std::string(S_ISLNK(copy.st_mode) ? "a link" : "not a plain file") + ", not put back as " + table,
            "the machine neither follows it nor puts it back; the next call to the tournament service replaces it with "
            "a copy of its own");
        return {};
    }
    const auto putBack = [&] {
        before();
        return std::rename(from.c_str(), to.c_str()) == 0;
    };
    TableFile stood = TableFile::Missing;
    // Where nothing stood, the copy must not replace what came since: that
    // is looked at again.
    for (int look = 0; look < 2 && stood == TableFile::Missing; look++) {
        if (ActOnLookedAtPlainFile(to, putBack, &stood)) return {};
        if (stood != TableFile::Missing) break;
        before();
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
        // A file system that cannot tell: the plain rename, as ever.
        if ((errno == EINVAL || errno == ENOSYS) && std::rename(from.c_str(), to.c_str()) == 0) return {};
        if (errno != EEXIST) break;
    }
    if (WillNotTouch(stood)) {
        ReportDamagedFile(to,
            std::string("its copy from a call cut short (") + backup + ") cannot be put back over what stands there ("
                + StandsThere(stood) + ")",
            "the machine neither writes through it nor removes it, and keeps the copy: the operator must remove it "
            "by hand, and the next start puts the copy back; until then every call to the tournament service ends at "
            "once with error 44");
        return {table, stood == TableFile::Link ? ELOOP : EINVAL};
    }
    if (errno != ENOENT) KGlob.System.FileDebug("Could not restore '%s' from '%s'\n", to.c_str(), from.c_str());
    return {};
}

const char* const kCopies[] = {"tourney.bak", "player.bak", "playidx.bak", "scores.bak", "location.bak"};

// Files written whole in the database folder go through a temporary file of
// their name and six more characters (mkstemp): a cut before its rename
// leaves it behind, as a cut in a call's copy leaves temp.dat.
const char* const kWrittenWhole[] = {kCallCommittedMark, "player.idx", "operate.txt"};

bool IsCutTemporary(const char* name)
{
    for (const char* whole : kWrittenWhole) {
        const size_t n = strlen(whole);
        if (strncmp(name, whole, n) != 0 || name[n] != '.' || strlen(name + n + 1) != 6) continue;
        bool temp = true;
        for (const char* c = name + n + 1; *c; c++) temp = temp && (isalnum(static_cast<unsigned char>(*c)) != 0);
        if (temp) return true;
    }
    return false;
}

// The tournament table, the scores and the location table come with every
// call to the service, which makes any of them that is not there: before
// the first call none is there, but one gone while another stands is a
// loss the operator hears of, since the screens then only look empty (no
// TOURNAMENT button, empty rankings) or the next call quietly starts the
// table over. A tournament table moved aside as tourney.off was switched
// off on purpose.
void ReportMissingTables()
{
    const std::string db = CDBase::DatabaseFolder();
    const struct {
        const char* table;
        const char* instead;
    } tables[] = {
        {"tourney.dbf", "the machine offers no tournament until the next call to the tournament service"},
        {"scores.dbf", "the machine shows the rankings empty until the next call to the tournament service"},
        {"location.dbf",
            "the machine makes it new and empty at the next call to the tournament service, which fills it again"},
    };
    const bool others
        = NameExists(db + "location.dbf") || NameExists(db + "tourney.dbf") || NameExists(db + "scores.dbf");
    if (!others) return;
    for (const auto& t : tables) {
        if (NameExists(db + t.table)) continue;
        if (std::string(t.table) == "tourney.dbf" && FileExists(db + "tourney.off")) continue;
        ReportDamagedFile(db + t.table, "missing beside the other tournament tables", t.instead);
    }
}

// A table that is there but cannot serve (emptied, cut short, garbage,
// another table's file, a link, a folder, one the machine may only read) is
// named here as its open fails, with what the machine does without it and,
// where no call to the tournament service can mend it, what the operator
// must do. Nothing reads the location table between calls, and the others
// are opened only once the menus stand. The player table is named as it is
// opened (OpenPlayerTable).
template <class Table> TableFile ReportUnusableTable(Table& table)
{
    const TableFile what = table.LookAt();
    if (what == TableFile::Missing) return what;
    table.RefuseOtherFields = true;
    return table.Open() ? TableFile::Table : table.LookAt();
}

void ReportUnusableTables()
{
    CDBLocation locations;
    ReportUnusableTable(locations);
    CDBTournament tournaments;
    ReportUnusableTable(tournaments);
    // Every login and play writes scores.dbf: a plain file that holds no
    // scores table is made new before any of them, as its line says.
    CDBPlayerScores scores;
    const TableFile what = ReportUnusableTable(scores);
    if (what == TableFile::NoTable || what == TableFile::OtherTable) scores.Create();
}

void RemoveCutLeftovers(const std::string& db)
{
    RemoveName(db + "temp.dat");
    DIR* folder = opendir(db.c_str());
    if (!folder) return;
    std::vector<std::string> found;
    while (const dirent* e = readdir(folder))
        if (IsCutTemporary(e->d_name)) found.push_back(e->d_name);
    closedir(folder);
    for (const std::string& name : found) RemoveName(db + name);
}

} // namespace

void DropTableCopies()
{
    const std::string db = CDBase::DatabaseFolder();
    bool gone = true;
    for (const char* backup : kCopies) gone = RemoveName(db + backup) && gone;
    SyncFolder(db);
    // A copy that would not go keeps the mark: without it the next start
    // would put that copy back over the committed table.
    if (!gone) return;
    if (!FileExists(db + kCallCommittedMark)) return;
    RemoveName(db + kCallCommittedMark);
    SyncFolder(db);
}

KeptCopy PutBackTablesFromCopies()
{
    const std::string db = CDBase::DatabaseFolder();
    bool changed = false;
    KeptCopy kept;
    const auto note = [&](const KeptCopy& k) {
        if (kept.Table.empty()) kept = k;
    };
    if (FileExists(db + "player.bak")) {
        // The call had no index copy: its own index must not outlive it.
        // Gone (and known gone) before the table comes back, or a cut in
        // between would leave it beside the table from before the call. Only
        // a plain file is an index the call can have left.
        note(RestoreFromBackup(db, "player.dbf", "player.bak", [&] {
            if (FileExists(db + "playidx.bak")) return;
            const std::string index = db + "player.idx";
            if (ActOnLookedAtPlainFile(index, [&] { return unlink(index.c_str()) == 0; })) SyncFolder(db);
        }));
        changed = true;
    }
    // Put back whether or not player.bak still stood: a start cut after
    // putting back the table leaves the index copy alone.
    const std::pair<const char*, const char*> rest[] = {{"player.idx", "playidx.bak"}, {"tourney.dbf", "tourney.bak"},
        {"scores.dbf", "scores.bak"}, {"location.dbf", "location.bak"}};
    for (const auto& [table, backup] : rest) {
        if (!FileExists(db + backup)) continue;
        note(RestoreFromBackup(db, table, backup));
        changed = true;
    }
    if (changed) SyncFolder(db);
    return kept;
}

KeptCopy RestoreInterruptedTables()
{
    const std::string db = CDBase::DatabaseFolder();
    RemoveCutLeftovers(db);
    if (FileExists(db + kCallCommittedMark)) {
        DropTableCopies();
        return {};
    }
    return PutBackTablesFromCopies();
}

// An unreadable player table would break every login: tournaments are
// switched off by moving the tournament table aside. Only a plain file is
// moved: a link, a FIFO or a folder at its name stays, and since no
// tournament table opens through it, tournament play is off all the same.
// Says what was done, for the player table's line.
static std::string DisableTournaments()
{
    const std::string db = CDBase::DatabaseFolder();
    const std::string table = db + "tourney.dbf";
    const std::string off = db + "tourney.off";
    const std::string setAside = "the machine switches tournament play off (tourney.dbf set aside as tourney.off)";
    TableFile stood;
    const auto rename = [&] { return std::rename(table.c_str(), off.c_str()) == 0; };
    if (ActOnLookedAtPlainFile(table, rename, &stood)) return setAside;
    if (WillNotTouch(stood)) {
        ReportDamagedFile(table, "not set aside as tourney.off (" + StandsThere(stood) + ")",
            "tournament play stays off while it stands, since the machine opens no table through it; the machine "
            "neither writes through it nor removes it: the operator must remove it by hand");
        return "tournament play is off, as no tournament table opens through tourney.dbf (" + StandsThere(stood)
            + "), which is not set aside as tourney.off";
    }
    KGlob.System.FileDebug("Already did this once!\n");
    // With no tournament table left, tourney.off is the only copy of it:
    // tournaments are off already, and it must not be thrown away.
    if (stood == TableFile::Missing) {
        if (FileExists(off)) return "tournament play is off (tourney.dbf was set aside as tourney.off before)";
        return "tournament play is off, as there is no tourney.dbf";
    }
    std::remove(off.c_str());
    if (ActOnLookedAtPlainFile(table, rename)) return setAside;
    const int e = errno;
    KGlob.System.FileDebug("Could not disable Rallyvanta!\n");
    return std::string("the machine cannot switch tournament play off (tourney.dbf not set aside as tourney.off: ")
        + strerror(e) + ")";
}

void OpenPlayerTable()
{
    const std::string db = CDBase::DatabaseFolder();
    CDBPlayer players(nullptr);
    if (!NameExists(db + "player.dbf")) {
        // Before the first call no table is there; a player table gone from a
        // machine that has its tournament table is a loss the operator hears of.
        if (FileExists(db + "tourney.dbf"))
            ReportDamagedFile(
                db + "player.dbf", "missing", "the machine makes it new and empty: the players must register again");
        players.Create();
        KGlob.PlayerDBStatus = players.RecordCount();
        return;
    }
    // The table's line is written as its open fails, and says what switching
    // tournament play off did: it is done as the line is made.
    players.SwitchTournamentsOff = DisableTournaments;
    if (players.Open()) {
        KGlob.PlayerDBStatus = players.RecordCount();
        return;
    }
    KGlob.System.FileDebug("ERROR: Could not open existing player database! Shutting down Rallyvanta\n");
    players.TournamentsOff();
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
    ReportUnusableTables();
    NT_ClearTreeRoots();
    OpenPlayerTable();
    LoadDialInRecords();
    // The main menu shows no ranking: the trees wait until it stands.
    NT_UpdateNTSettingTreesLater();
    KGlob.LastConnectResult = NT_Check_For_Missed_Connection(0);
}
