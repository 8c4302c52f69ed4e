// CRallyvantaSocket: one call of the machine to the tournament service.
//
// The machine is the TCP client; once connected the service drives the
// exchange: it sends requests, and the session answers each one. The
// session frames the stream into packets (4-byte header: u16 type, u16 total
// length, little-endian; 4..16,383 bytes) and hands each to the handler of
// its request area (login and tournament data; books, settings and logs;
// file transfer), which sees the session only through SessionPort and
// SessionState. It keeps the tables open for them and protects the table
// files: they are backed up before the exchange and restored by the destructor
// unless the session committed (a goodbye other than "SERVER ERROR.", or the
// first file request). The copies are on disk before the first table write
// of the call, and the tables are on disk before the copies go at the
// commit; in between, table writes are not synced one by one
// (TableSyncDeferral), so a cut leaves the tables as before the call (put
// back from the copies by the next start) or as after it. A call whose
// copies cannot all be made ends at once and changes no table; a table
// write that fails ends the call failed, its tables put back: a request is
// acknowledged only once its writes held, and the goodbye is answered only
// once the commit held, so the service hears of the failure as a line
// reset before the answer it waits for (error 44, kCallErrorTableFiles).
//
// Promises: a header announcing fewer than 4 or more than 16,383 bytes ends
// the session as a protocol error (tables restored); every text taken from a
// packet is bounded by its field and by the received length and ends in a
// NUL; the receive buffer past the received length is zeroed before a reply
// is built over it. File requests are confined to the installation's
// allow-list (ServiceConfig.h). Backups left by a session that stopped early
// are removed when the next session starts, so that a later start-up never
// rolls back plays made since.
//
// Owns its socket, its open tables, its in-memory trees and its request
// areas (the transfer area owns the open transfer file). One session at a
// time (g_pCTournSocket); not thread-safe.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "wirekit.h"

class CDBPlayer;
class CDBTournament;
class CDBPlayerScores;
class CDBLocation;
class TableSyncDeferral;
class UserBitmap;

enum : uint16_t {
    PKT_LOGIN_REQUEST = 17,
    PKT_LOGIN_REPLY = 18,
    PKT_TOURN = 33,
    PKT_TOURN_ACK = 34,
    PKT_LIST_REQUEST = 65,
    PKT_LIST_REPLY = 66,
    PKT_NEW_PLAYER_REQUEST = 81,
    PKT_NEW_PLAYER_REPLY = 82,
    PKT_LOCAL_SCORES_REQUEST = 103,
    PKT_LOCAL_SCORES_REPLY = 104,
    PKT_GROUP_RANK = 115,
    PKT_GROUP_RANK_ACK = 116,
    PKT_PLAYERS = 129,
    PKT_PLAYERS_ACK = 130,
    PKT_MACHINE_OPTIONS = 177,
    PKT_BOOKS_REQUEST = 193,
    PKT_CURRENT_BOOKS = 194,
    PKT_LIFETIME_BOOKS = 195,
    PKT_ADDITIONAL_BOOKS_REQUEST = 201,
    PKT_ADDITIONAL_BOOKS_ACK = 202,
    PKT_LOCATION = 209,
    PKT_LOCATION_ACK = 210,
    PKT_COMM_LOG_REQUEST = 225,
    PKT_COMM_LOG_REPLY = 226,
    PKT_FTP_SEND_REQUEST = 257,
    PKT_FTP_SEND_DATA = 258,
    PKT_FTP_SEND_ACK = 259,
    PKT_FTP_SEND_NAK = 260,
    PKT_FTP_RECV_REQUEST = 273,
    PKT_FTP_RECV_DATA = 274,
    PKT_FTP_RECV_ACK = 275,
    PKT_FTP_RECV_NAK = 276,
    PKT_FTP_DELETE_REQUEST = 289,
    PKT_FTP_DELETE_REPLY = 290,
    PKT_SETUP_OPTIONS = 513,
    PKT_SETUP_OPTIONS_REPLY = 514,
    PKT_GAME_PRICING = 529,
    PKT_GAME_PRICING_ACK = 530,
    PKT_DIALING_OPTIONS = 545,
    PKT_DIALING_OPTIONS_REPLY = 546,
    PKT_LOGIN_INFO = 2561,
    PKT_BILLING_INFO = 2577,
    PKT_GOODBYE = 65281,
    PKT_GOODBYE_REPLY = 65282,
    PKT_IGNORED = 65297,
};

constexpr int kPacketHeader = 4;
constexpr int kPacketMax = 16383;
constexpr int kLocalScoresMax = 314;
constexpr int kLocalScoreEntry = 52;
constexpr int kXferChunkMax = 16315;
constexpr int kXferNameMax = 83;
constexpr uint32_t kSilenceLimitMs = 120000;
// The call's error when the machine's own table files fail it (a copy that
// cannot be made, a write, sync or commit that does not reach the disk):
// the dial-up library's "SYSTEM ERROR"; the call log's information word
// holds the system's error number, the error log the file.
constexpr uint8_t kCallErrorTableFiles = 44;
constexpr int32_t kNoTempId = 0x7FFFFFFF;

#pragma pack(push, 1)
struct Network_Info_Packet {
    uint16_t Type;
    uint16_t Length;
    uint8_t Data[kPacketMax - kPacketHeader];
};
struct Local_Scores_Packet {
    uint16_t Type;
    uint16_t Length;
    uint8_t Entries[kLocalScoresMax * kLocalScoreEntry];
};
#pragma pack(pop)
static_assert(sizeof(Network_Info_Packet) == 16383, "receive buffer is 16,383 bytes");
static_assert(sizeof(Local_Scores_Packet) == 16332, "local scores packet is 16,332 bytes");

// One 32-bit IPv4 address, network byte order.
struct IPAddr {
    uint32_t Addr = 0;
};

// A node of a binary search tree: greater keys go right, equal and smaller
// ones left, so the first of two equal keys is found first. The session keeps
// its trees balanced as a treap (Add_Player_Node), so that a table read in ID
// order does not make a list of them.
struct SPlayer {
    int32_t Key = 0;
    uint32_t Value = 0;
    SPlayer* Left = nullptr;
    SPlayer* Right = nullptr;
    SPlayer* Parent = nullptr;
    virtual ~SPlayer() { }
};

// The node of key that was inserted first (null when none): the last node of
// that key in the tree's order. Plain search, no progress step.
SPlayer* FindPlayerNode(SPlayer* root, long key);

// A tournament met in this session: [0] player ID to score record number,
// [1..3] rank to player ID for groups 1 to 3. Destroying an item destroys the
// rest of the list behind it (its trees are the session's to delete).
struct STournListItem {
    int32_t TournId = -1;
    SPlayer* Trees[4] = {};
    STournListItem* Next = nullptr;
    virtual ~STournListItem() { delete Next; }
};

// Little-endian fields of a packet. Reads never pass `limit` (the received
// length); a field beyond it reads as zero.
uint16_t PacketU16(const uint8_t* p, size_t off, size_t limit);
uint32_t PacketU32(const uint8_t* p, size_t off, size_t limit);
void PutU16(uint8_t* p, size_t off, uint16_t v);
void PutU32(uint8_t* p, size_t off, uint32_t v);
// Copies the text of a field of `width` bytes at `off` into out (capacity
// outSize), stopping at the field's end, the packet's end, the first NUL and
// outSize - 1 characters; out always ends in a NUL.
void PacketText(const uint8_t* p, size_t off, size_t width, size_t limit, char* out, size_t outSize);
// Writes text into a field of `width` bytes: at most width - 1 characters,
// NUL-padded.
void PutText(uint8_t* p, size_t off, size_t width, const char* text);

// The state a session shares with its request areas: the open tables, the
// in-memory trees and the flags of the exchange's phases. Each area reads
// and changes it as its requests need; what only one area needs lives in
// that area's handler.
struct SessionState {
    uint32_t LastActivity = 0;
    uint8_t LoggedIn = 0;
    // The overall limit of a logged-in session (ms since it logged in).
    uint32_t LoggedInSince = 0;
    uint8_t ClearBooksPending = 0;
    char LoginCheck[9] = {};
    CDBPlayer* PlayerTable = nullptr;
    CDBTournament* TournTable = nullptr;
    CDBPlayerScores* ScoresTable = nullptr;
    CDBLocation* LocationTable = nullptr;
    uint8_t PlayersAnnounced = 1;
    uint8_t ScoresPhase = 1;
    uint8_t RankingsAnnounced = 1;
    uint8_t Committed = 1;
    uint8_t RebootRequested = 0;
    uint32_t MaxPlayerId = 0;
    uint32_t MaxLocationId = 0;
    int32_t NextTempId = kNoTempId;
    SPlayer* PlayerIndex = nullptr;
    SPlayer* LocationIndex = nullptr;
    STournListItem* TournLists = nullptr;
};

// The stages of the path to the service, as the session's ConnectState.
enum PathStage : uint8_t {
    kStageNone = 0,
    kStageDialling = 1,
    kStageLineConnected = 2,
    kStageLinkUp = 3,
    kStageLookingUp = 4,
    kStageServerFound = 5,
    kStageConnecting = 8,
    kStageConnected = 9,
};

// What a request area sees of the session besides the shared state: the
// request being answered, the way to answer it, the progress line, and the
// session's steps an area may take (commit, goodbye, the trees).
class SessionPort {
public:
    virtual ~SessionPort() = default;

    // The receive buffer (kPacketMax bytes) holding the request; past its
    // received length it is zero, so a reply may be built over it.
    virtual uint8_t* Request() = 0;
    virtual size_t RequestLength() const = 0;
    virtual bool SendPacket(const uint8_t* p, int length) = 0;
    virtual bool SendBare(uint16_t type) = 0;
    // The socket's error after a failed send.
    virtual int SendError() = 0;

    virtual void Output(const char* english) = 0;
    virtual void OutputPair(const char* english, const char* detail) = 0;
    virtual void ProgressStep() = 0;

    // False when the tables did not all reach the disk (the call must then
    // end, uncommitted).
    virtual bool Commit(bool closeTables) = 0;
    // False once a table write of this call failed: a request is answered
    // only while it holds, and the session ends the call failed.
    virtual bool TablesWritten() = 0;
    virtual bool Process_Goodbye_Request() = 0;
    virtual bool Build_Player_Info_Index() = 0;
    virtual bool Build_Location_Info_Index() = 0;
    virtual bool Add_Player_Node(SPlayer*& root, long key, long value) = 0;
    virtual SPlayer* Find_Player_Struct(SPlayer* root, long key) = 0;
    virtual long Find_Player_ID(SPlayer* root, long key) = 0;
    virtual STournListItem* Find_Tourn_Lists(long tournamentId) = 0;
    virtual void DeleteTournLists() = 0;
};

class LoginRequests;
class BooksRequests;
class TransferRequests;

class CRallyvantaSocket : public CPointToPointSocket, public SessionState, private SessionPort {
public:
    explicit CRallyvantaSocket(long port);
    ~CRallyvantaSocket() override;

    // One step of the session: true = call again, false = it has ended.
    virtual bool Process();

    bool Init_Files();
    void Close_All_Databases();
    bool Build_Player_Info_Index() override;
    bool Build_Location_Info_Index() override;
    bool Add_Player_Node(SPlayer*& root, long key, long value) override;
    long Find_Player_ID(SPlayer* root, long key) override;
    SPlayer* Find_Player_Struct(SPlayer* root, long key) override;
    STournListItem* Find_Tourn_Lists(long tournamentId) override;
    void Delete_Player_Index(SPlayer* root);
    void Set_NT_Modem_Error(char code);
    bool Process_Goodbye_Request() override;

    // Connection stages (ServiceConnection.cpp).
    bool Connect_PPP();
    bool Get_Server_By_Name();
    bool Connect_Server();

    // The requests by name; each hands the received packet to its area's
    // handler (ServiceLogin.cpp, ServiceBooks.cpp, ServiceFileTransfer.cpp).
    bool Process_Login_Request();
    bool Process_Tourn_Request();
    bool Process_List_Request();
    bool Process_New_Player_Request();
    void Build_Local_Scores_Packet();
    bool Process_Local_Score_Request();
    bool Process_Player_Request();
    bool Process_Rank_Request();
    bool Process_Books_Request();
    bool Process_Additional_Books_Request();
    void Clear_Server_Books();
    bool Process_Location_Request();
    bool Process_Machine_Options();
    bool Process_Setup_Options_Request();
    bool Process_Game_Pricing_Request();
    bool Process_Dialing_Options_Request();
    bool Process_Comm_Log_Request();
    bool Process_Login_Info_Request();
    bool Process_Billing_Info_Request();
    bool Process_FTP_Send_Req();
    bool Process_FTP_Send_ACK();
    bool Process_FTP_Recv_Req();
    bool Process_FTP_Recv_Resp();
    bool Process_FTP_Delete_Req();
    bool Log_File_Transfer(long kind, const char* path, const char* result);

    // Hands one complete packet (as received) to its handler, as Process does
    // once the packet's last byte is in. The fuzz target enters here.
    bool DispatchPacket(const uint8_t* packet, int length);

    // The session's output of a progress line: translated, then g_output_fn.
    void Output(const char* english) override;
    void OutputPair(const char* english, const char* detail) override;
    void ProgressStep() override;
    // Commit: tables closed when `closeTables` (else synced), the commit
    // mark, backups removed, snapshot. False, and nothing committed, when
    // a table or the mark did not reach the disk.
    bool Commit(bool closeTables) override;
    bool TablesWritten() override;

    IPAddr ServerIp;
    int ServerPort = 0;
    int ConnectResult = ENOTCONN;      // as errno, the point-to-point socket's Connect answers
    uint8_t ConnectState = kStageNone; // a PathStage
    uint8_t SessionDone = 0;
    UserBitmap* ProgressBitmap = nullptr;
    int ProgressX = 0;
    int ProgressY = 0;
    uint32_t BytesReceived = 0;
    uint8_t DirectLan = 0;
    Network_Info_Packet RxPacket;
    char ServerName[256] = {};
    uint32_t RxCount = 0;
    uint8_t InProcess = 1;
    // When the last packet other than an ignored one came (ms), and whether
    // an ignored one came since: a logged-in session whose service sends
    // nothing but ignored packets for a minute is ended; plain silence is
    // the silence limit's.
    uint32_t LastRequest = 0;
    bool IgnoredSinceRequest = false;

private:
    // Which handler answers each request type (RallyvantaSession.cpp): a
    // new request is a line there. Most are a handler of a request area;
    // the goodbye and the ignored packet are the session's own.
    struct RequestRoute {
        uint16_t Type;
        bool (*Answer)(CRallyvantaSocket& session);
    };
    static const RequestRoute kRequestRoutes[];
    // The route to `Handler` of the area the session holds in `Area`.
    template <auto Area, auto Handler> static bool AreaAnswers(CRallyvantaSocket& session);
    static bool AnswerGoodbye(CRallyvantaSocket& session);
    static bool IgnoreRequest(CRallyvantaSocket& session);

    int ReceiveStep();
    bool Dispatch();
    bool HandleGoodbye();
    uint8_t* Request() override;
    size_t RequestLength() const override;
    bool SendPacket(const uint8_t* p, int length) override;
    bool SendBare(uint16_t type) override;
    int SendError() override;
    // A copy of a table through temp.dat; true when made or when there is
    // no table to copy (errno kept otherwise).
    bool BackupTable(const char* table, const char* backup);
    // Every open table (and the player index) on disk now; a failure is
    // noted for the call.
    void SyncOpenTables();
    // False only when the copy of a table it had to make new failed.
    bool OpenOrCreate(int which);
    // The call's end when its tables are not what it meant them to be:
    // error 44 with the system's error number, the reason in the error log.
    bool EndForUncopiedTable(const char* table, int error);
    bool EndForUnwrittenTables();
    void FailForTableFiles(int error);
    void DeleteTournLists() override;

    size_t RxLength = 0; // of the request being answered
    std::unique_ptr<LoginRequests> LoginArea;
    std::unique_ptr<BooksRequests> BooksArea;
    std::unique_ptr<TransferRequests> TransferArea;
    // Held from the moment the tables' copies are on disk to the end of the
    // session: until the commit a cut call is put back from the copies, so
    // the tables are synced once there instead of after every record.
    std::unique_ptr<TableSyncDeferral> DeferredSyncs;
};

// The live session, owned by the connection (NT_Connect_To_Server).
extern CRallyvantaSocket* g_pCTournSocket;
// The error code of the current call; 0 = none.
extern uint8_t NT_last_attempt_error;
// The local hour of the last goodbye.
extern int last_update_hour;
// The progress-line output function, or null.
extern void (*g_output_fn)(const char* format, ...);
// The millisecond clock of a call's limits and pauses (SystemTimer); a test
// may run it faster to reach a limit in moments.
extern uint32_t (*g_call_clock_ms)();
// Failed modem recoveries counted by outside modules; at 20 no call is made.
extern uint8_t g_broken_count;

// The machine-absolute folder of the tournament data and of its tables.
extern const char kRallyvantaFolder[];
extern const char kRallyvantaDatabase[];
