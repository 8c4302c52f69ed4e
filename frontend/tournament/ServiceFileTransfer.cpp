// The request area of file transfer: the service fetches, sends and deletes
// files of the machine, within the folders the installation allows, and
// every transfer is logged in xferlog.txt.
#include "ServiceFileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CDBase.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "RallyvantaSocket.h"
#include "SafeFiles.h"
#include "ServiceConfig.h"
#include "ServicePackets.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

// Gives the full path of a file in the tournament updates folder. The folder is made on each call
// if need be, so the log and the temporary file can be opened on a machine that has never had a
// transfer.
std::string Updates(const char* name)
{
    std::string folder = MachinePath(machine::kTournamentUpdatesRoot);
    MakeFolders(folder, 0755);
    return folder + "/" + name;
}

} // namespace

TransferRequests::TransferRequests(SessionPort& session, SessionState& state) : Session(session), State(state)
{
}

TransferRequests::~TransferRequests()
{
    CloseFile();
}

void TransferRequests::CloseFile()
{
    DropTransferFile();
}

// A file cut off in the middle (a reset, a silence, another request) is of
// no use, and ftptemp.dat would hold its part until the next transfer.
void TransferRequests::DropTransferFile()
{
    // `XferName` is left as it is, so a caller can still log the name of the file it has just
    // dropped. `ftptemp.dat` is removed only while receiving: a send reads the machine's own file,
    // which must stay.
    if (XferFile) fclose(XferFile);
    XferFile = nullptr;
    if (Receiving) remove(Updates("ftptemp.dat").c_str());
    Receiving = false;
}

// Adds one line to the log: local time, the kind of transfer, the path as the service gave it, and
// the outcome. A null or empty `result` is written as "Success"; any other text stands as the
// reason. False means the log could not be opened.
bool TransferRequests::Log_File_Transfer(long kind, const char* path, const char* result)
{
    Session.Output("NO ERROR");
    FILE* f = OpenStreamNoFollow(Updates("xferlog.txt"), O_WRONLY | O_CREAT | O_APPEND, 0644, "a");
    if (!f) return false;
    time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    // `tm_mon` counts from 0 and `tm_year` from 1900, so a stored month of 2 and year of 100 are
    // printed as 03 and 2000.
    fprintf(f, "%02d:%02d:%02d %02d/%02d/%04d - ", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mon + 1, t.tm_mday,
        t.tm_year + 1900);
    const char* what = kind == PKT_FTP_RECV_REQUEST ? "Received File:  '%s' - "
        : kind == PKT_FTP_SEND_REQUEST              ? "Sent File:      '%s' - "
        : kind == PKT_FTP_DELETE_REQUEST            ? "Deleted File:   '%s' - "
                                                    : "Logging:        '%s' - ";
    // The format is always one of the literals above and the path is only its argument, so a
    // percent sign in a path is printed as it stands.
    fprintf(f, what, path);
    if (result && result[0])
        fprintf(f, "%s\n", result);
    else
        fputs("Success\n", f);
    fclose(f);
    return true;
}

bool TransferRequests::ConfinedPath(const char* servicePath, long kind, char* out, size_t outSize)
{
    std::string host, why;
    // The strict comparison leaves room for the closing NUL: a path of `outSize` characters is
    // refused rather than cut, since a cut path would name another file.
    if (ConfineServicePath(servicePath, host, why) && host.size() < outSize) {
        snprintf(out, outSize, "%s", host.c_str());
        return true;
    }
    if (why.empty()) why = "path too long";
    fprintf(stderr, "Rallyvanta: file request refused: %s\n", why.c_str());
    Log_File_Transfer(kind, servicePath, ("Refused: " + why).c_str());
    return false;
}

// The path of a file request: at most 83 characters, ending in a NUL inside
// the packet. False for anything longer.
static bool RequestPath(const uint8_t* p, size_t n, char* out)
{
    // `out` is cleared first, so the copied characters are always followed by a NUL. A packet that
    // ends before the path begins counts as an empty path and gives true, so callers test
    // `path[0]` themselves.
    const size_t at = FileRequestPacket::Path.Offset;
    memset(out, 0, kXferNameMax + 1);
    size_t i = 0;
    while (at + i < n && p[at + i]) {
        if (i == size_t(kXferNameMax)) return false;
        out[i] = char(p[at + i]);
        i++;
    }
    return at + i < n || i == 0;
}

bool TransferRequests::NextSendChunk()
{
    using F = FileDataPacket;
    static uint8_t buf[F::kHeadLength + kXferChunkMax];
    size_t got = 0;
    // Once everything is sent, `got` stays 0 and the packet goes out with a head and no data,
    // which marks the end of the file. A file ten bytes longer than `kXferChunkMax` thus takes
    // three packets: a full one, one of ten bytes and an empty one.
    if (XferFile && XferDone < XferSize) {
        size_t want = XferSize - XferDone < uint32_t(kXferChunkMax) ? XferSize - XferDone : size_t(kXferChunkMax);
        got = fread(buf + F::kHeadLength, 1, want, XferFile);
    }
    PutHeader(buf, PKT_FTP_SEND_DATA, uint16_t(F::kHeadLength + got));
    Put<F::Offset>(buf, XferDone);
    Put<F::FileSize>(buf, XferSize);
    Put<F::ChunkLength>(buf, uint32_t(got));
    char pct[16];
    // The product is taken in 64 bits because 32 would overflow from about 43 million bytes on. An
    // empty file shows 100% instead of dividing by zero.
    snprintf(pct, sizeof pct, "%u%%", XferSize ? unsigned(uint64_t(XferDone) * 100 / XferSize) : 100u);
    Session.OutputPair("SENDING FILE", pct);
    if (got == 0) Log_File_Transfer(PKT_FTP_SEND_REQUEST, XferName, "");
    // Advanced only after the head was filled in, because the packet must carry the offset at
    // which its own data begins.
    XferDone += uint32_t(got);
    return Session.SendPacket(buf, int(F::kHeadLength + got));
}

bool TransferRequests::Process_FTP_Send_Req()
{
    // The session is committed before any file is touched; if that fails, the request ends without
    // a reply.
    if (!State.Committed && !Session.Commit(true)) return false;
    DropTransferFile();
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    char path[kXferNameMax + 1], host[4096];
    if (!RequestPath(p, n, path) || !path[0] || !ConfinedPath(path, PKT_FTP_SEND_REQUEST, host, sizeof host))
        return Session.SendBare(PKT_FTP_SEND_NAK);
    struct stat st;
    FILE* f = fopen(host, "rb");
    // Opening a folder for reading can succeed, so the type is checked as well as the open.
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)
        || uint64_t(st.st_size) > ReadServiceTransferSettings().MaxFileBytes) {
        if (f) fclose(f);
        return Session.SendBare(PKT_FTP_SEND_NAK);
    }
    XferFile = f;
    XferDone = 0;
    XferSize = uint32_t(st.st_size);
    strcpy(XferName, path);
    Session.OutputPair("SENDING FILE", path);
    return NextSendChunk();
}

bool TransferRequests::Process_FTP_Send_ACK()
{
    // An acknowledgement with no send going on is answered like a refused
    // file: nothing is read from a closed file.
    if (!XferFile) return Session.SendBare(PKT_FTP_SEND_NAK);
    return NextSendChunk();
}

bool TransferRequests::Process_FTP_Recv_Req()
{
    if (!State.Committed && !Session.Commit(true)) return false;
    DropTransferFile();
    RxFileBytes = 0;
    XferName[0] = 0;
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    char path[kXferNameMax + 1], host[4096];
    if (!RequestPath(p, n, path) || !path[0] || !ConfinedPath(path, PKT_FTP_RECV_REQUEST, host, sizeof host))
        return Session.SendBare(PKT_FTP_RECV_NAK);
    strcpy(XferName, path);
    // The data gathers in a temporary file, and the target is replaced only when the transfer is
    // complete. `O_TRUNC` clears whatever an earlier transfer left there.
    XferFile = OpenStreamNoFollow(Updates("ftptemp.dat"), O_RDWR | O_CREAT | O_TRUNC, 0644, "w+b");
    if (!XferFile) return Session.SendBare(PKT_FTP_RECV_NAK);
    Receiving = true;
    Session.OutputPair("RECEIVING FILE", path);
    return Session.SendBare(PKT_FTP_RECV_ACK);
}

bool TransferRequests::Process_FTP_Recv_Resp()
{
    if (!XferFile || !XferName[0]) return Session.SendBare(PKT_FTP_RECV_NAK);
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using F = FileDataPacket;
    uint32_t offset = Get<F::Offset>(p, n), size = Get<F::FileSize>(p, n), chunk = Get<F::ChunkLength>(p, n);
    // The length test comes first, or `n - F::kHeadLength` would wrap around on a short packet.
    // With a size of 2000, a chunk of 100 at offset 1900 just fits and at 1901 is refused; the
    // 64-bit sum keeps a huge offset from wrapping to a small one.
    uint32_t cap = ReadServiceTransferSettings().MaxFileBytes;
    if (chunk != 0) {
        // The chunk must be what the packet holds, and lie inside the file
        // size it announces and the configured cap.
        if (n < F::kHeadLength || chunk != n - F::kHeadLength || size > cap || uint64_t(offset) + chunk > size) {
            fprintf(stderr, "Rallyvanta: file chunk does not fit its packet or size; refused\n");
            DropTransferFile();
            Log_File_Transfer(PKT_FTP_RECV_REQUEST, XferName, "Refused: bad chunk");
            return Session.SendBare(PKT_FTP_RECV_NAK);
        }
        bool ok = Session.SendBare(PKT_FTP_RECV_ACK);
        RxFileBytes += chunk;
        if (fseek(XferFile, long(offset), SEEK_SET) != 0 || fwrite(p + F::kHeadLength, 1, chunk, XferFile) != chunk)
            fprintf(stderr, "Rallyvanta: writing the received file failed\n");
        char pct[16];
        snprintf(pct, sizeof pct, "%u%%", size ? unsigned(uint64_t(RxFileBytes) * 100 / size) : 100u);
        Session.OutputPair("RECEIVING FILE", pct);
        return ok;
    }
    std::string tmp = Updates("ftptemp.dat");
    // A chunk length of 0 ends the file. `fflush` hands the buffered bytes to the system and
    // `fsync` then puts them on disk, so both must come in this order before the file takes its
    // final name.
    fflush(XferFile);
    fsync(fileno(XferFile));
    fclose(XferFile);
    XferFile = nullptr;
    Receiving = false;
    char host[4096];
    // The target is judged again: a link may have been put in its way since.
    bool ok = ConfinedPath(XferName, PKT_FTP_RECV_REQUEST, host, sizeof host);
    // A rename cannot cross file systems, so the contents are copied when it fails.
    if (ok && rename(tmp.c_str(), host) != 0) {
        if (!CopyFile(tmp.c_str(), host)) {
            // The reason is taken before `remove`, which may change `errno`.
            const std::string why = strerror(errno);
            remove(tmp.c_str());
            Log_File_Transfer(PKT_FTP_RECV_REQUEST, XferName, why.c_str());
            XferName[0] = 0;
            return Session.SendBare(PKT_FTP_RECV_NAK);
        }
    }
    if (ok)
        Log_File_Transfer(PKT_FTP_RECV_REQUEST, XferName, "");
    else
        remove(tmp.c_str());
    XferName[0] = 0;
    return Session.SendBare(ok ? PKT_FTP_RECV_ACK : PKT_FTP_RECV_NAK);
}

bool TransferRequests::Process_FTP_Delete_Req()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    // Noted before the commit and the path checks, so the reboot wish is kept even when nothing is
    // deleted.
    State.RebootRequested = uint8_t(Get<FileRequestPacket::Reboot>(p, n));
    if (!State.Committed && !Session.Commit(true)) return false;
    char path[kXferNameMax + 1], host[4096];
    if (!RequestPath(p, n, path)) return Session.SendBare(PKT_FTP_DELETE_REPLY);
    // An empty path deletes nothing and still gets the ordinary reply; a refused path is logged by
    // `ConfinedPath`.
    if (path[0] && ConfinedPath(path, PKT_FTP_DELETE_REQUEST, host, sizeof host)) {
        remove(host);
        Log_File_Transfer(PKT_FTP_DELETE_REQUEST, path, "");
    }
    return Session.SendBare(PKT_FTP_DELETE_REPLY);
}
