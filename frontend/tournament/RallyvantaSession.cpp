// The session's life: start, framing and dispatch, the table backups, the
// commit with its data snapshot, the in-memory trees and the end.
#include "RallyvantaSocket.h"
#include "SafeFiles.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "DialInfo.h"
#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NTRunning.h"
#include "NTSysSetup.h"
#include "OwnEnd.h"
#include "ServiceBooks.h"
#include "ServiceConnection.h"
#include "ServiceFileTransfer.h"
#include "ServiceLogin.h"
#include "ServicePackets.h"
#include "TournamentStartup.h"
#include "hostkit.h"
#include "kglob.h"
#include "modemkit.h"

CRallyvantaSocket* g_pCTournSocket = nullptr;
uint8_t NT_last_attempt_error = 0;
int last_update_hour = 0;
void (*g_output_fn)(const char* format, ...) = nullptr;
uint32_t (*g_call_clock_ms)() = SystemTimer;
uint8_t g_broken_count = 0;

namespace {

const char kSnapshotFolder[] = "/home/zolt/var.ralvo";
// A logged-in session is not bounded by the call's own limit; this bounds it.
const uint32_t kLoggedInLimitMs = 3600000;
// The machine takes no players while it calls: a logged-in service that asks
// for nothing the machine acts on (only packets it ignores) for this long
// is holding the line for nothing.
const uint32_t kNoRequestLimitMs = 60000;

struct TableFiles {
    const char* Table;
    const char* Backup;
};
// Backup order; the restore walks the same pairs.
const TableFiles kTables[] = {
    {"player.dbf", "player.bak"},
    {"player.idx", "playidx.bak"},
    {"location.dbf", "location.bak"},
    {"tourney.dbf", "tourney.bak"},
    {"scores.dbf", "scores.bak"},
};

std::string Db(const char* name)
{
    return std::string(CDBase::DatabaseFolder()) + name;
}

// Makes the names made, renamed and removed in the database folder durable:
// the copies of the tables before the call's first write, their removal
// after the tables are on disk.
void SyncDatabaseFolder()
{
    int fd = open(CDBase::DatabaseFolder(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Copies the file open at `in` to a new file `to`, synced; no shell is
// involved. The source is read through the descriptor it was looked at by.
bool CopyOpenFile(int in, const std::string& to, mode_t mode)
{
    const int out = OpenNoFollow(to, O_WRONLY | O_CREAT | O_TRUNC, mode & 0777, true);
    if (out < 0) return false;
    char buf[65536];
    bool ok = true;
    for (off_t at = 0; ok;) {
        const ssize_t n = pread(in, buf, sizeof buf, at);
        if (n == 0) break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        at += n;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out, buf + done, size_t(n - done));
            if (w < 0)
                ok = errno == EINTR;
            else
                done += w;
        }
    }
    const int e = errno;
    ok = fsync(out) == 0 && ok;
    ok = close(out) == 0 && ok;
    if (!ok) {
        unlink(to.c_str());
        errno = e ? e : EIO;
    }
    return ok;
}

// Opens a plain file to be read, without following a link or waiting on a
// FIFO; -1 with errno (ELOOP for a link, EINVAL for anything not plain).
int OpenPlainToRead(const std::string& path, struct stat& st)
{
    const int fd = OpenNoFollow(path, O_RDONLY, 0);
    if (fd >= 0 && fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Copies one file keeping its mode, owner and times.
bool CopyKeeping(int in, const std::string& to, const struct stat& st)
{
    if (!CopyOpenFile(in, to, st.st_mode)) return false;
    chmod(to.c_str(), st.st_mode & 07777);
    if (lchown(to.c_str(), st.st_uid, st.st_gid) != 0) {
        // Owners only carry over for root; the copy stands either way.
    }
    timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

bool CopyTree(const std::string& from, const std::string& to, int depth)
{
    if (depth > 16) return false;
    struct stat st;
    const int in = OpenPlainToRead(from, st);
    if (in >= 0) {
        const bool ok = CopyKeeping(in, to, st);
        close(in);
        return ok;
    }
    // Links are not followed out of the data folder, and what is neither a
    // plain file nor a folder (a FIFO, a device) is not read.
    if (errno == ELOOP || errno == ENXIO) return true;
    if (errno != EINVAL || lstat(from.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return true;
    if (mkdir(to.c_str(), 0700) != 0 && errno != EEXIST) return false;
    DIR* d = opendir(from.c_str());
    if (!d) return false;
    bool ok = true;
    while (dirent* e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        ok = CopyTree(from + "/" + e->d_name, to + "/" + e->d_name, depth + 1) && ok;
    }
    closedir(d);
    chmod(to.c_str(), st.st_mode & 07777);
    if (lchown(to.c_str(), st.st_uid, st.st_gid) != 0) { }
    timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, to.c_str(), times, 0);
    return ok;
}

// The tournament data as it stood at a commit, kept apart for the service
// team; readable by root alone.
void TakeSnapshot()
{
    std::string folder = MachinePath(kSnapshotFolder);
    if (!MakeFolders(folder, 0700) || chmod(folder.c_str(), 0700) != 0) {
        fprintf(stderr, "Error backing up databases.\n");
        return;
    }
    if (!CopyTree(MachinePath(machine::kRallyvantaRoot), folder + "/rallyvanta", 0)) {
        fprintf(stderr, "Error backing up databases.\n");
        return;
    }
    time_t now = time(nullptr);
    char line[64];
    strftime(line, sizeof line, "%a %b %d %H:%M:%S %Y\n", localtime(&now));
    ReplaceWholeFile(folder + "/backup.done", line, strlen(line), 0644);
}

void LogCompletion()
{
    time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    KGlob.System.FileDebug("Rallyvanta Server Connection Complete - %d:%02d:%02d %d/%d/%d\n", t.tm_hour, t.tm_min,
        t.tm_sec, t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
}

} // namespace

uint16_t PacketU16(const uint8_t* p, size_t off, size_t limit)
{
    if (off + 2 > limit) return 0;
    return uint16_t(p[off] | (p[off + 1] << 8));
}

uint32_t PacketU32(const uint8_t* p, size_t off, size_t limit)
{
    if (off + 4 > limit) return 0;
    return uint32_t(p[off]) | (uint32_t(p[off + 1]) << 8) | (uint32_t(p[off + 2]) << 16) | (uint32_t(p[off + 3]) << 24);
}

void PutU16(uint8_t* p, size_t off, uint16_t v)
{
    p[off] = uint8_t(v);
    p[off + 1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[off + i] = uint8_t(v >> (8 * i));
}

void PacketText(const uint8_t* p, size_t off, size_t width, size_t limit, char* out, size_t outSize)
{
    size_t n = 0;
    while (n + 1 < outSize && n < width && off + n < limit && p[off + n]) out[n] = char(p[off + n]), n++;
    out[n] = 0;
}

void PutText(uint8_t* p, size_t off, size_t width, const char* text)
{
    memset(p + off, 0, width);
    size_t n = strnlen(text, width - 1);
    memcpy(p + off, text, n);
}

CRallyvantaSocket::CRallyvantaSocket(long port)
    : LoginArea(new LoginRequests(*this, *this)), BooksArea(new BooksRequests(*this, *this)),
      TransferArea(new TransferRequests(*this, *this))
{
    memset(&RxPacket, 0, sizeof RxPacket);
    ServerPort = int(port);
    KGlob.DialIn.LastSessionOk = 0;
    PacketText(reinterpret_cast<const uint8_t*>(KGlob.DialIn.ServerAddress), 0, sizeof KGlob.DialIn.ServerAddress,
        sizeof KGlob.DialIn.ServerAddress, ServerName, sizeof ServerName);
    DirectLan = ProbeDirectLan(ServerName, m_LastError);
    time_t now = time(nullptr);
    {
        NT_SysSetup setup;
        setup.SetLastAttemptTime(long(now), 0, KGlob.LastConnectResult);
    }
    NT_last_attempt_error = 0;
    fprintf(stderr, "Attempting Rallyvanta Server Connection - %s\n", ctime(&now));
    InProcess = 0;
}

CRallyvantaSocket::~CRallyvantaSocket()
{
    InProcess = 1;
    if (NT_last_attempt_error == 0 && g_output_fn)
        Output("PROCESSING DATA DO NOT TURN OFF");
    else
        WaitKeepingProgress(this, 4000);
    if (!DirectLan) PPP_Stop();
    Close();
    Close_All_Databases();
    if (!Committed)
        PutBackTablesFromCopies();
    else
        // A session that stopped before its exchange (or committed) must
        // leave no backup behind: the next start-up would roll the tables
        // back over plays made since.
        DropTableCopies();
    TransferArea->CloseFile();
    fflush(nullptr);
    sync();
    DeferredSyncs.reset();
    if (RebootRequested) {
        // The debug log is standard error: one line says it on both.
        KGlob.System.FileDebug("Rallyvanta Server: Reboot Requested\n");
        LogCompletion();
        OwnEnd::Declare();
        exit(1);
    }
    if (NT_last_attempt_error == 0 && PlayerIndex && g_output_fn) Output("NOW PROCESSING DATA, THANK YOU!");
    Delete_Player_Index(PlayerIndex);
    Delete_Player_Index(LocationIndex);
    PlayerIndex = LocationIndex = nullptr;
    DeleteTournLists();
    LogCompletion();
}

void CRallyvantaSocket::DeleteTournLists()
{
    for (STournListItem* i = TournLists; i; i = i->Next)
        for (SPlayer*& t : i->Trees) {
            Delete_Player_Index(t);
            t = nullptr;
        }
    delete TournLists;
    TournLists = nullptr;
}

void CRallyvantaSocket::Output(const char* english)
{
    OutputPair(english, nullptr);
}

void CRallyvantaSocket::OutputPair(const char* english, const char* detail)
{
    if (!g_output_fn) return;
    char text[512];
    if (strlen(english) >= sizeof text) return;
    NT_CallLineShown(english);
    KGlob.TournamentPhrases.Trans(text, english);
    if (detail)
        g_output_fn("%s: %s", text, detail);
    else
        g_output_fn("%s", text);
}

void CRallyvantaSocket::ProgressStep()
{
    StepProgress(ProgressBitmap, ProgressX, ProgressY);
}

void CRallyvantaSocket::Set_NT_Modem_Error(char code)
{
    NT_last_attempt_error = uint8_t(code);
    NT_SysSetup setup;
    if (code == 0 || setup.GetLastAttemptErr() == 0) setup.SetLastAttemptErr(code);
}

uint8_t* CRallyvantaSocket::Request()
{
    return reinterpret_cast<uint8_t*>(&RxPacket);
}

size_t CRallyvantaSocket::RequestLength() const
{
    return RxLength;
}

int CRallyvantaSocket::SendError()
{
    return GetLastError();
}

bool CRallyvantaSocket::SendPacket(const uint8_t* p, int length)
{
    return Send(reinterpret_cast<char*>(const_cast<uint8_t*>(p)), length, 0) != -1;
}

bool CRallyvantaSocket::SendBare(uint16_t type)
{
    uint8_t h[kPacketHeader];
    PutHeader(h, type, kPacketHeader);
    return SendPacket(h, kPacketHeader);
}

bool CRallyvantaSocket::Process_Goodbye_Request()
{
    bool ok = SendBare(PKT_GOODBYE_REPLY);
    LoggedIn = 0;
    return ok;
}

bool CRallyvantaSocket::BackupTable(const char* table, const char* backup)
{
    std::string tmp = Db("temp.dat"), bak = Db(backup);
    // Only a plain file is copied, read through the descriptor it was looked
    // at by: a link is not followed and a FIFO not waited on. A table that
    // is not there has nothing to put back (the call makes it new and
    // copies that); any other copy that fails is a call that could not be
    // undone, so one at a path the machine will not touch ends the call
    // before anything is written.
    struct stat st;
    const int in = OpenPlainToRead(Db(table), st);
    if (in < 0) return errno == ENOENT;
    const bool copied = CopyOpenFile(in, tmp, st.st_mode);
    const int copyError = errno;
    close(in);
    if (!copied) {
        errno = copyError;
        return false;
    }
    if (rename(tmp.c_str(), bak.c_str()) == 0) return true;
    KGlob.System.FileDebug("Backup database '%s' already exists! Removing.\n", bak.c_str());
    remove(bak.c_str());
    if (rename(tmp.c_str(), bak.c_str()) == 0) return true;
    const int e = errno;
    KGlob.System.FileDebug("Could not backup database '%s'!\n", bak.c_str());
    remove(tmp.c_str());
    errno = e;
    return false;
}

namespace {

std::string SystemErrorText(int error)
{
    return error ? std::string(strerror(error)) : std::string("the table engine refused the write");
}

// Why a table was not copied: a path the machine will not touch is named
// as what stands there.
std::string CopyFaultText(int error)
{
    if (error == ELOOP) return "a link, which the machine neither follows nor replaces";
    if (error == EINVAL) return "not a plain file, which the machine neither reads nor replaces";
    return SystemErrorText(error);
}

} // namespace

void CRallyvantaSocket::FailForTableFiles(int error)
{
    Set_NT_Modem_Error(char(kCallErrorTableFiles));
    NT_SysSetup setup;
    // The reason goes with the call log's entry when this is its error.
    if (uint8_t(setup.GetLastAttemptErr()) == kCallErrorTableFiles) setup.SetLastAttemptInfo(error);
    Output(net_error[kCallErrorTableFiles]);
}

// Before the exchange. While the call has written nothing (Committed still
// set) its copies are of the very tables and go again; once it may have
// written (a dead player taken out of the index walk) the end puts back
// what was copied, as for any call that did not commit.
bool CRallyvantaSocket::EndForUncopiedTable(const char* table, int error)
{
    if (Committed) DropTableCopies();
    ReportDamagedFile(Db(table),
        "could not be copied before the call to the tournament service (" + CopyFaultText(error) + ")",
        "the call ends at once and changes no table", false);
    FailForTableFiles(error);
    return false;
}

bool CRallyvantaSocket::TablesWritten()
{
    // Writes are noted only while the call holds its deferral.
    return !DeferredSyncs || !CDBase::CallWriteFailed();
}

// A table write of the call failed: the call ends at once, failed, and its
// end puts the copies back. The request is left unanswered; the line is
// reset as the session closes.
bool CRallyvantaSocket::EndForUnwrittenTables()
{
    const TableWriteFault fault = CDBase::CallWriteFault();
    ReportDamagedFile(fault.Path,
        "could not be written during the call to the tournament service (" + SystemErrorText(fault.Error) + ")",
        "the call ends failed and the tournament tables are put back as they were before it", false);
    FailForTableFiles(fault.Error);
    LoggedIn = 0;
    InProcess = 1;
    return false;
}

// which: 0 location, 1 tournament, 2 scores. A table that does not open is
// made new, and the new file gets its backup so a failed call removes what it
// made. A table that cannot be made stays closed (a failure to write it is
// noted for the call).
bool CRallyvantaSocket::OpenOrCreate(int which)
{
    static const char* const backups[] = {"location.bak", "tourney.bak", "scores.bak"};
    static const char* const tables[] = {"location.dbf", "tourney.dbf", "scores.dbf"};
    CDBase* t = which == 0 ? static_cast<CDBase*>(new CDBLocation())
        : which == 1       ? static_cast<CDBase*>(new CDBTournament())
                           : static_cast<CDBase*>(new CDBPlayerScores());
    // Another table's file in this one's place is no table of this kind: it
    // is named, and made new as one that cannot be read.
    t->RefuseOtherFields = true;
    if (!t->Open()) {
        // The first call finds no table at all; one table gone while the
        // others stand is a loss the operator hears of (a damaged one was
        // named as it failed to open).
        struct stat st;
        bool others = false;
        for (int k = 0; k < 3; ++k) others = others || (k != which && stat(Db(tables[k]).c_str(), &st) == 0);
        if (others && stat(Db(tables[which]).c_str(), &st) != 0)
            ReportDamagedFile(Db(tables[which]), "missing",
                "the machine makes it new and empty and fills it from this call to the tournament service");
        if (!t->Create()) {
            delete t;
            return true;
        }
        delete t;
        if (!BackupTable(tables[which], backups[which])) {
            // Without its copy a failed call could not take it away again.
            const int e = errno;
            remove(Db(tables[which]).c_str());
            errno = e;
            return false;
        }
        SyncDatabaseFolder();
        t = which == 0   ? static_cast<CDBase*>(new CDBLocation())
            : which == 1 ? static_cast<CDBase*>(new CDBTournament())
                         : static_cast<CDBase*>(new CDBPlayerScores());
        if (!t->Open()) {
            delete t;
            return true;
        }
    }
    if (which == 0)
        LocationTable = static_cast<CDBLocation*>(t);
    else if (which == 1)
        TournTable = static_cast<CDBTournament*>(t);
    else
        ScoresTable = static_cast<CDBPlayerScores*>(t);
    return true;
}

bool CRallyvantaSocket::Init_Files()
{
    memset(LoginCheck, 0, sizeof LoginCheck);
    if (FILE* f = fopen(MachinePath(machine::kServiceCheckFile).c_str(), "rb")) {
        size_t n = fread(LoginCheck, 1, 8, f);
        LoginCheck[n] = 0;
        fclose(f);
    }
    ProgressStep();
    ScoresPhase = 0;
    // The copies must be of whole tables, and no older copy may outlive
    // them: whatever a cut left is put right first (normally nothing). A
    // copy that could not go back over what stands at its table's path is
    // the only one of that table: the call ends before it copies anything,
    // and its end keeps that copy as the start did.
    if (const KeptCopy kept = RestoreInterruptedTables(); !kept.Table.empty()) {
        Committed = 0;
        ReportDamagedFile(Db(kept.Table.c_str()),
            "a copy from a call cut short could not be put back before the call to the tournament service ("
                + CopyFaultText(kept.Error) + ")",
            "the call ends at once and changes no table", false);
        FailForTableFiles(kept.Error);
        return false;
    }
    // A call that could not be undone must not begin: every copy is made or
    // the call ends here.
    for (const TableFiles& t : kTables)
        if (!BackupTable(t.Table, t.Backup)) return EndForUncopiedTable(t.Table, errno);
    // Each copy's data was synced as it was made; with its name durable too,
    // a cut from here to the commit is put back from the copies, so the
    // call's table writes need not be synced one by one.
    SyncDatabaseFolder();
    if (!DeferredSyncs) DeferredSyncs.reset(new TableSyncDeferral());

    PlayerTable = new CDBPlayer();
    if (!PlayerTable->Open() || PlayerTable->RecordCount() < KGlob.PlayerDBStatus) {
        delete PlayerTable;
        PlayerTable = nullptr;
        Set_NT_Modem_Error(38);
        Output(net_error[38]);
        return false;
    }
    Build_Player_Info_Index();
    ProgressStep();
    // From here the call may have written (the index walk takes dead
    // players out): a table made new that cannot be copied ends the call
    // uncommitted, so that its end puts back what was copied.
    if (!OpenOrCreate(0)) {
        Committed = 0;
        return EndForUncopiedTable("location.dbf", errno);
    }
    Build_Location_Info_Index();
    ProgressStep();
    if (!OpenOrCreate(1)) {
        Committed = 0;
        return EndForUncopiedTable("tourney.dbf", errno);
    }
    PlayersAnnounced = RankingsAnnounced = Committed = 0;
    if (!OpenOrCreate(2)) return EndForUncopiedTable("scores.dbf", errno);
    return true;
}

void CRallyvantaSocket::Close_All_Databases()
{
    delete PlayerTable;
    delete TournTable;
    delete ScoresTable;
    delete LocationTable;
    PlayerTable = nullptr;
    TournTable = nullptr;
    ScoresTable = nullptr;
    LocationTable = nullptr;
}

void CRallyvantaSocket::SyncOpenTables()
{
    for (CDBase* t : {static_cast<CDBase*>(PlayerTable), static_cast<CDBase*>(TournTable),
             static_cast<CDBase*>(ScoresTable), static_cast<CDBase*>(LocationTable)})
        if (t) t->SyncData();
    if (PlayerTable && PlayerTable->IndexFile
        && (fflush(PlayerTable->IndexFile) != 0 || fdatasync(fileno(PlayerTable->IndexFile)) != 0))
        CDBase::NoteCallWriteFault(PlayerTable->IndexPath, errno);
}

// The tables reach the disk before their copies go: a cut before the copies
// are removed puts them back at the next start, a cut after finds the
// tables whole. A table that does not reach the disk keeps the call
// uncommitted, and its end puts the copies back.
bool CRallyvantaSocket::Commit(bool closeTables)
{
    if (closeTables)
        Close_All_Databases(); // closing syncs
    else
        SyncOpenTables();
    if (!TablesWritten()) return false;
    SyncDatabaseFolder(); // tables the call made anew
    // The backups go one by one; a cut among them must not leave a start
    // that puts back some tables and keeps the others: the mark is on disk
    // before the first goes, and a call that cannot leave it does not
    // commit.
    const std::string mark = Db(kCallCommittedMark);
    if (!ReplaceWholeFile(mark, "", 0, 0600, true)) {
        CDBase::NoteCallWriteFault(mark.c_str(), errno);
        return false;
    }
    Committed = 1;
    DropTableCopies();
    TakeSnapshot();
    return true;
}

namespace {

// A node's heap priority in the treap: a hash of its address, so that the
// node needs no field of its own and keys arriving in order (player IDs of a
// table read front to back, ranks counted upward) still give a tree of
// logarithmic depth on average.
uint64_t Priority(const SPlayer* n)
{
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(n));
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Lifts n above its parent; the order of the keys in the tree is kept.
void RotateUp(SPlayer*& root, SPlayer* n)
{
    SPlayer* p = n->Parent;
    if (p->Left == n) {
        p->Left = n->Right;
        if (p->Left) p->Left->Parent = p;
        n->Right = p;
    } else {
        p->Right = n->Left;
        if (p->Right) p->Right->Parent = p;
        n->Left = p;
    }
    SPlayer* g = p->Parent;
    n->Parent = g;
    p->Parent = n;
    if (!g)
        root = n;
    else if (g->Left == p)
        g->Left = n;
    else
        g->Right = n;
}

} // namespace

// A new node goes where the plain search tree would put it (right of smaller
// keys, left of greater and equal ones, so that equal keys stand in the
// tree's order from the last inserted to the first), then is lifted by its
// priority. Lifting keeps that order, so the first inserted of equal keys is
// always the last of them in the order, which is what FindPlayerNode finds.
bool CRallyvantaSocket::Add_Player_Node(SPlayer*& root, long key, long value)
{
    SPlayer* n = new (std::nothrow) SPlayer;
    if (!n) {
        KGlob.System.FileDebug("CRallyvantaSocket::Add_Player_Node() - Out of memory adding player %d\n", int(key));
        return false;
    }
    n->Key = int32_t(key);
    n->Value = uint32_t(value);
    SPlayer** place = &root;
    SPlayer* parent = nullptr;
    while (*place) {
        parent = *place;
        place = key > parent->Key ? &parent->Right : &parent->Left;
    }
    n->Parent = parent;
    *place = n;
    const uint64_t mine = Priority(n);
    while (n->Parent && Priority(n->Parent) < mine) RotateUp(root, n);
    return true;
}

SPlayer* FindPlayerNode(SPlayer* root, long key)
{
    SPlayer* found = nullptr;
    while (root) {
        if (key == root->Key) {
            found = root;
            root = root->Right;
        } else {
            root = key > root->Key ? root->Right : root->Left;
        }
    }
    return found;
}

SPlayer* CRallyvantaSocket::Find_Player_Struct(SPlayer* root, long key)
{
    ProgressStep();
    return FindPlayerNode(root, key);
}

long CRallyvantaSocket::Find_Player_ID(SPlayer* root, long key)
{
    SPlayer* n = Find_Player_Struct(root, key);
    return n ? long(n->Value) : 0;
}

STournListItem* CRallyvantaSocket::Find_Tourn_Lists(long tournamentId)
{
    STournListItem** place = &TournLists;
    while (*place) {
        if ((*place)->TournId == tournamentId) return *place;
        place = &(*place)->Next;
    }
    *place = new STournListItem;
    (*place)->TournId = int32_t(tournamentId);
    return *place;
}

void CRallyvantaSocket::Delete_Player_Index(SPlayer* root)
{
    // Without recursion: a tree of a whole player table is large, and its
    // depth is only likely, not certain, to be small.
    int count = 0, steps = 0;
    SPlayer* n = root;
    while (n) {
        if (n->Left) {
            n = n->Left;
            continue;
        }
        if (n->Right) {
            n = n->Right;
            continue;
        }
        SPlayer* parent = n->Parent;
        if (parent) (parent->Left == n ? parent->Left : parent->Right) = nullptr;
        delete n;
        n = parent;
        if (ProgressBitmap && ++count % 100 == 0) {
            ProgressStep();
            if (++steps % 10 == 0)
                Output(steps % 20 == 0 ? "NOW PROCESSING DATA, THANK YOU!" : "PROCESSING DATA DO NOT TURN OFF");
        }
    }
}

bool CRallyvantaSocket::Build_Player_Info_Index()
{
    Delete_Player_Index(PlayerIndex);
    PlayerIndex = nullptr;
    if (!PlayerTable) return false;
    bool ok = true;
    if (PlayerTable->IndexFile) {
        FILE* f = PlayerTable->IndexFile;
        fseek(f, 0, SEEK_SET);
        uint8_t block[CDBPlayer::kIndexEntrySize * CDBPlayer::kIndexBlockEntries];
        size_t got;
        int blocks = 0;
        std::vector<uint32_t> dead;
        while ((got = fread(block, 1, sizeof block, f)) >= size_t(CDBPlayer::kIndexEntrySize)) {
            if (++blocks % 100 == 0) ProgressStep();
            for (size_t e = 0; e + CDBPlayer::kIndexEntrySize <= got; e += CDBPlayer::kIndexEntrySize) {
                const uint8_t* p = block + e;
                const size_t n = sizeof(PlayerIndexImage);
                uint32_t rec = PacketU32(p, offsetof(PlayerIndexImage, RecordNumber), n);
                uint32_t id = PacketU32(p, offsetof(PlayerIndexImage, ID), n);
                uint32_t temp = PacketU32(p, offsetof(PlayerIndexImage, TempID), n);
                if (p[offsetof(PlayerIndexImage, Mark)] == kDbfDeleted) continue;
                if (id) {
                    ok = Add_Player_Node(PlayerIndex, long(int32_t(id)), rec) && ok;
                    if (id > MaxPlayerId) MaxPlayerId = id;
                } else if (temp) {
                    ok = Add_Player_Node(PlayerIndex, long(int32_t(temp)), rec) && ok;
                    if (int32_t(temp) < NextTempId) NextTempId = int32_t(temp);
                } else {
                    dead.push_back(rec);
                }
            }
            if (got < sizeof block) break;
        }
        for (uint32_t rec : dead)
            if (PlayerTable->Read_Record(rec)) PlayerTable->Delete();
    } else {
        int n = 0;
        for (bool more = PlayerTable->Read_First_Record(); more; more = PlayerTable->Read_Next_Record()) {
            if (++n % 4096 == 0) ProgressStep();
            if (PlayerTable->ID) {
                ok = Add_Player_Node(PlayerIndex, PlayerTable->ID, PlayerTable->CurrentRecord) && ok;
                if (uint32_t(PlayerTable->ID) > MaxPlayerId) MaxPlayerId = uint32_t(PlayerTable->ID);
            } else {
                ok = Add_Player_Node(PlayerIndex, PlayerTable->TempID, PlayerTable->CurrentRecord) && ok;
                if (PlayerTable->TempID < NextTempId) NextTempId = PlayerTable->TempID;
            }
        }
    }
    if (!ok) Process_Goodbye_Request();
    return ok;
}

bool CRallyvantaSocket::Build_Location_Info_Index()
{
    Delete_Player_Index(LocationIndex);
    LocationIndex = nullptr;
    if (!LocationTable) return false;
    int n = 0;
    for (bool more = LocationTable->Read_First_Record(); more; more = LocationTable->Read_Next_Record()) {
        if (++n % 50 == 0) ProgressStep();
        if (!Add_Player_Node(LocationIndex, LocationTable->ID, LocationTable->CurrentRecord)) return false;
        if (uint32_t(LocationTable->ID) > MaxLocationId) MaxLocationId = uint32_t(LocationTable->ID);
    }
    return true;
}

// One receive call: the header's 4 bytes first, then exactly the rest of the
// packet it announces. -1 failed (the error is kept), else the bytes taken.
int CRallyvantaSocket::ReceiveStep()
{
    uint8_t* base = reinterpret_cast<uint8_t*>(&RxPacket);
    int want;
    if (RxCount < uint32_t(kPacketHeader)) {
        want = kPacketHeader - int(RxCount);
    } else {
        want = int(Get<PacketHeader::Length>(base, kPacketHeader)) - int(RxCount);
    }
    if (want <= 0) return 0;
    int got = Receive(base + RxCount, want, 0);
    if (got < 0) {
        int e = GetLastError();
        if (e == EAGAIN || e == EALREADY) return 0;
        SocketErrorDump(e, "CRallyvantaSocket::Process() - Socket receive error");
        return -1;
    }
    return got;
}

bool CRallyvantaSocket::Process()
{
    if (InProcess) return true;
    InProcess = 1;
    bool result = true;
    if (NT_last_attempt_error) {
        LoggedIn = 0;
        return false;
    }
    if (!PlayerIndex && !PlayerTable) {
        bool ok = Init_Files();
        LastActivity = g_call_clock_ms();
        if (!ok) return false;
        if (!TablesWritten()) return EndForUnwrittenTables();
    }
    if (!DirectLan) {
        if (ConnectState < kStageLinkUp) {
            if (!Connect_PPP()) return false;
            InProcess = 0;
            return true;
        }
        if (PPP_Is_Up() < 0 && errno != ENONET) {
            Set_NT_Modem_Error(7);
            Output(net_error[7]);
        }
    }
    if (ConnectState <= kStageLookingUp) {
        if (!Get_Server_By_Name()) return false;
        InProcess = 0;
        return true;
    }
    if (ConnectResult != EISCONN) {
        if (!Connect_Server()) return false;
        RxCount = 0;
        InProcess = 0;
        return true;
    }

    int got = ReceiveStep();
    if (got < 0) {
        result = false;
    } else if (got > 0) {
        RxCount += uint32_t(got);
        BytesReceived += uint32_t(got);
        LastActivity = g_call_clock_ms();
        const uint8_t* base = reinterpret_cast<const uint8_t*>(&RxPacket);
        int total = int(Get<PacketHeader::Length>(base, kPacketHeader));
        if (RxCount >= uint32_t(kPacketHeader) && (total < kPacketHeader || total > kPacketMax)) {
            fprintf(stderr, "CRallyvantaSocket: packet of type %u announces %d bytes; ending the session\n",
                unsigned(Get<PacketHeader::Type>(base, kPacketHeader)), total);
            result = false;
        } else if (RxCount >= uint32_t(kPacketHeader) && RxCount == uint32_t(total)) {
            RxCount = 0;
            result = Dispatch();
            if (!TablesWritten()) return EndForUnwrittenTables();
        }
    }

    if (LoggedIn && LoggedInSince && g_call_clock_ms() - LoggedInSince > kLoggedInLimitMs) {
        fprintf(stderr, "CRallyvantaSocket: logged-in session ran past its time limit\n");
        Set_NT_Modem_Error(9);
        LoggedIn = 0;
        return false;
    }
    if (LoggedIn && IgnoredSinceRequest && g_call_clock_ms() - LastRequest > kNoRequestLimitMs) {
        // Error 9 in the call log: the service kept the line with packets
        // that give the machine nothing to do; the line is let go. A
        // service that says nothing at all is given the silence limit.
        fprintf(stderr, "CRallyvantaSocket: no request acted on for %u s; ending the call\n",
            unsigned(kNoRequestLimitMs / 1000));
        Set_NT_Modem_Error(9);
        Output(net_error[9]);
        LoggedIn = 0;
        InProcess = 1;
        return false;
    }
    uint32_t quiet = g_call_clock_ms() - LastActivity;
    if ((result || SessionDone) && quiet <= kSilenceLimitMs) {
        InProcess = result ? 0 : 1;
        return result;
    }
    if (quiet <= kSilenceLimitMs) {
        Set_NT_Modem_Error(34);
        if (GetLastError() != 0) {
            NT_SysSetup setup;
            setup.SetLastAttemptInfo(GetLastError());
        }
    } else {
        Set_NT_Modem_Error(9);
    }
    LoggedIn = 0;
    InProcess = 1;
    return false;
}

template <auto Area, auto Handler> bool CRallyvantaSocket::AreaAnswers(CRallyvantaSocket& session)
{
    return ((*(session.*Area)).*Handler)();
}

bool CRallyvantaSocket::AnswerGoodbye(CRallyvantaSocket& session)
{
    return session.HandleGoodbye();
}

// The service sends it only to keep the line; nothing is answered.
bool CRallyvantaSocket::IgnoreRequest(CRallyvantaSocket&)
{
    return true;
}

// Every request the service may send, with its handler; any other type is a
// protocol error that ends the session.
const CRallyvantaSocket::RequestRoute CRallyvantaSocket::kRequestRoutes[] = {
    {PKT_LOGIN_REQUEST, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_Login_Request>},
    {PKT_TOURN, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_Tourn_Request>},
    {PKT_LIST_REQUEST, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_List_Request>},
    {PKT_NEW_PLAYER_REQUEST, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_New_Player_Request>},
    {PKT_LOCAL_SCORES_REQUEST, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_Local_Score_Request>},
    {PKT_GROUP_RANK, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_Rank_Request>},
    {PKT_PLAYERS, AreaAnswers<&CRallyvantaSocket::LoginArea, &LoginRequests::Process_Player_Request>},
    {PKT_MACHINE_OPTIONS, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Machine_Options>},
    {PKT_BOOKS_REQUEST, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Books_Request>},
    {PKT_ADDITIONAL_BOOKS_REQUEST,
        AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Additional_Books_Request>},
    {PKT_LOCATION, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Location_Request>},
    {PKT_COMM_LOG_REQUEST, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Comm_Log_Request>},
    {PKT_FTP_SEND_REQUEST, AreaAnswers<&CRallyvantaSocket::TransferArea, &TransferRequests::Process_FTP_Send_Req>},
    {PKT_FTP_SEND_ACK, AreaAnswers<&CRallyvantaSocket::TransferArea, &TransferRequests::Process_FTP_Send_ACK>},
    {PKT_FTP_RECV_REQUEST, AreaAnswers<&CRallyvantaSocket::TransferArea, &TransferRequests::Process_FTP_Recv_Req>},
    {PKT_FTP_RECV_DATA, AreaAnswers<&CRallyvantaSocket::TransferArea, &TransferRequests::Process_FTP_Recv_Resp>},
    {PKT_FTP_DELETE_REQUEST, AreaAnswers<&CRallyvantaSocket::TransferArea, &TransferRequests::Process_FTP_Delete_Req>},
    {PKT_SETUP_OPTIONS, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Setup_Options_Request>},
    {PKT_GAME_PRICING, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Game_Pricing_Request>},
    {PKT_DIALING_OPTIONS, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Dialing_Options_Request>},
    {PKT_LOGIN_INFO, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Login_Info_Request>},
    {PKT_BILLING_INFO, AreaAnswers<&CRallyvantaSocket::BooksArea, &BooksRequests::Process_Billing_Info_Request>},
    {PKT_GOODBYE, AnswerGoodbye},
    {PKT_IGNORED, IgnoreRequest},
};

bool CRallyvantaSocket::DispatchPacket(const uint8_t* packet, int length)
{
    if (length < kPacketHeader || length > kPacketMax
        || Get<PacketHeader::Length>(packet, size_t(length)) != uint32_t(length))
        return false;
    memcpy(&RxPacket, packet, size_t(length));
    return Dispatch();
}

bool CRallyvantaSocket::Dispatch()
{
    uint8_t* base = reinterpret_cast<uint8_t*>(&RxPacket);
    size_t length = Get<PacketHeader::Length>(base, kPacketHeader);
    // Replies are built over the request: nothing of an earlier, longer
    // packet may show through.
    memset(base + length, 0, sizeof RxPacket - length);
    RxLength = length;
    if (RxPacket.Type != PKT_IGNORED) {
        LastRequest = g_call_clock_ms();
        IgnoredSinceRequest = false;
    } else {
        IgnoredSinceRequest = true;
    }
    if (ClearBooksPending) Clear_Server_Books();
    for (const RequestRoute& route : kRequestRoutes)
        if (route.Type == RxPacket.Type) return route.Answer(*this);
    Process_Goodbye_Request();
    Output("SERVER ERROR REPORTED");
    return false;
}

namespace {

// The goodbyes the service ends a call with. Each ends in the service's full
// stop, which the phrase table's words do not carry: the screen shows the
// words in the machine's language and the full stop after them. Any other
// goodbye is shown as the service wrote it.
const char* const kGoodbyes[] = {
    "COMPLETE.",
    "SERVER ERROR.",
    "INVALID MACHINE SERIAL NUMBER.",
    "NO MACHINE SERIAL NUMBER.",
    "COMMUNICATIONS VERSION MISMATCH.",
};

// True when `said` is one of the service's known goodbyes.
bool KnownGoodbye(const char* said)
{
    for (const char* bye : kGoodbyes)
        if (strcmp(said, bye) == 0) return true;
    return false;
}

void GoodbyeWords(char* out, size_t size, const char* said)
{
    char phrase[64], words[512];
    for (const char* bye : kGoodbyes) {
        if (strcmp(said, bye) != 0) continue;
        snprintf(phrase, sizeof phrase, "%.*s", int(strlen(bye) - 1), bye);
        NT_CallLineShown(phrase);
        KGlob.TournamentPhrases.Trans(words, phrase);
        // The screen's line is shorter than the phrase table allows: a
        // longer translation is cut, and its own text check says so.
        const int wanted = snprintf(out, size, "%s.", words);
        if (wanted >= static_cast<int>(size)) KGlob.System.FileDebug("Goodbye cut: %s.\n", words);
        return;
    }
    snprintf(out, size, "%s", said);
}

} // namespace

bool CRallyvantaSocket::HandleGoodbye()
{
    time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    last_update_hour = t.tm_hour;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&RxPacket);
    char text[GoodbyePacket::Text.Size];
    GetText<GoodbyePacket::Text>(base, RxLength, text, sizeof text);
    const bool serverError = strcmp(text, "SERVER ERROR.") == 0;
    // The answer tells the service that the call is over, so the tables are
    // committed before it goes: a commit that does not hold leaves the
    // goodbye unanswered, and the line is reset instead.
    if (!serverError && !Committed) {
        ScoresPhase = PlayersAnnounced = 1;
        if (!Commit(false)) return false;
    }
    Process_Goodbye_Request();
    // A goodbye of the service's own is its only word on why the call ends:
    // it goes whole where the operator reads what went wrong, also from a
    // call that shows no status box.
    if (!KnownGoodbye(text)) {
        std::string words(text);
        for (char& c : words)
            if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
        ReportToErrorLog("The tournament service ended the call saying \"" + words + "\"");
    }
    if (g_output_fn) {
        char server[128], said[256];
        NT_CallLineShown("SERVER");
        KGlob.TournamentPhrases.Trans(server, "SERVER");
        GoodbyeWords(said, sizeof said, text);
        g_output_fn("%s: %s", server, said);
    }
    if (serverError) {
        Set_NT_Modem_Error(13);
        return false;
    }
    if (strcmp(text, "COMPLETE.") == 0) {
        {
            NT_SysSetup setup;
            setup.SetLastSuccessTime(long(now));
        }
        KGlob.DialIn.LastSessionOk = 1;
        SessionDone = 1;
    } else if (strcmp(text, "INVALID MACHINE SERIAL NUMBER.") == 0 || strcmp(text, "NO MACHINE SERIAL NUMBER.") == 0) {
        Set_NT_Modem_Error(14);
    } else if (strcmp(text, "COMMUNICATIONS VERSION MISMATCH.") == 0) {
        Set_NT_Modem_Error(33);
    }
    return false;
}

// The requests by name, each answered by its area.
bool CRallyvantaSocket::Process_Login_Request()
{
    return LoginArea->Process_Login_Request();
}
bool CRallyvantaSocket::Process_Tourn_Request()
{
    return LoginArea->Process_Tourn_Request();
}
bool CRallyvantaSocket::Process_List_Request()
{
    return LoginArea->Process_List_Request();
}
bool CRallyvantaSocket::Process_New_Player_Request()
{
    return LoginArea->Process_New_Player_Request();
}
void CRallyvantaSocket::Build_Local_Scores_Packet()
{
    LoginArea->Build_Local_Scores_Packet();
}
bool CRallyvantaSocket::Process_Local_Score_Request()
{
    return LoginArea->Process_Local_Score_Request();
}
bool CRallyvantaSocket::Process_Player_Request()
{
    return LoginArea->Process_Player_Request();
}
bool CRallyvantaSocket::Process_Rank_Request()
{
    return LoginArea->Process_Rank_Request();
}
bool CRallyvantaSocket::Process_Books_Request()
{
    return BooksArea->Process_Books_Request();
}
bool CRallyvantaSocket::Process_Additional_Books_Request()
{
    return BooksArea->Process_Additional_Books_Request();
}
void CRallyvantaSocket::Clear_Server_Books()
{
    BooksArea->Clear_Server_Books();
}
bool CRallyvantaSocket::Process_Location_Request()
{
    return BooksArea->Process_Location_Request();
}
bool CRallyvantaSocket::Process_Machine_Options()
{
    return BooksArea->Process_Machine_Options();
}
bool CRallyvantaSocket::Process_Setup_Options_Request()
{
    return BooksArea->Process_Setup_Options_Request();
}
bool CRallyvantaSocket::Process_Game_Pricing_Request()
{
    return BooksArea->Process_Game_Pricing_Request();
}
bool CRallyvantaSocket::Process_Dialing_Options_Request()
{
    return BooksArea->Process_Dialing_Options_Request();
}
bool CRallyvantaSocket::Process_Comm_Log_Request()
{
    return BooksArea->Process_Comm_Log_Request();
}
bool CRallyvantaSocket::Process_Login_Info_Request()
{
    return BooksArea->Process_Login_Info_Request();
}
bool CRallyvantaSocket::Process_Billing_Info_Request()
{
    return BooksArea->Process_Billing_Info_Request();
}
bool CRallyvantaSocket::Process_FTP_Send_Req()
{
    return TransferArea->Process_FTP_Send_Req();
}
bool CRallyvantaSocket::Process_FTP_Send_ACK()
{
    return TransferArea->Process_FTP_Send_ACK();
}
bool CRallyvantaSocket::Process_FTP_Recv_Req()
{
    return TransferArea->Process_FTP_Recv_Req();
}
bool CRallyvantaSocket::Process_FTP_Recv_Resp()
{
    return TransferArea->Process_FTP_Recv_Resp();
}
bool CRallyvantaSocket::Process_FTP_Delete_Req()
{
    return TransferArea->Process_FTP_Delete_Req();
}
bool CRallyvantaSocket::Log_File_Transfer(long kind, const char* path, const char* result)
{
    return TransferArea->Log_File_Transfer(kind, path, result);
}
