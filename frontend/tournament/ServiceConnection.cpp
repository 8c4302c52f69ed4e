// One call of the machine to the tournament service.
#include "ServiceConnection.h"

#include <allegro.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "CDBase.h"
#include "Fonts.h"
#include "Graphics.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "DialInfo.h"
#include "DisplayCall.h"
#include "DisplayLoss.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "OwnEnd.h"
#include "RallyvantaSocket.h"
#include "NTRunning.h"
#include "ProgramReport.h"
#include "RADBitmap.h"
#include "TextFit.h"
#include "VideoClass.h"
#include "StopRequest.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "modemkit.h"
#include "ntmessages.h"

LINEINFO* OutputL = nullptr;

namespace {

const uint32_t kCallLimitMs = 1200000;
const uint32_t kDialUpLimitMs = 150000;
const uint32_t kClosingPauseMs = 3500;
const uint32_t kAutoplayExtraPauseMs = 10000;
const uint32_t kRebootNoticeMs = 3000;
const long kRebootGapSeconds = 14400;
// The progress animation steps at least this often while nothing comes in.
const uint32_t kIdleStepMs = 251;
// Failed modem recoveries counted by the attract module past which no call
// is made.
const uint8_t kBrokenModemRecoveries = 20;
const long kIdleCallPort = 17751;
const unsigned short kSoundFlags = 1088;

// The dial-up library's message numbers that a call names itself: they are
// its error codes too, and the line's stages (connected, dialling, dialling
// failed, link up) are also the message service's translated texts.
enum NetMessage : int {
    kModemNotResponding = 1,
    kLinkDidNotComeUp = 6,
    kModemBroken = 10,
    kServerNotResponding = 12,
    kModemDeviceError = 19,
    kLineConnected = 20,
    kLineDialling = 21,
    kDiallingFailed = 22,
    kLinkUp = 32,
    kNoServerAddress = 35,
    kServerNameNotFound = 37,
    kPlayerDatabaseError = 38,
    kEndedByOperator = 39,
};
// What the dial-up library answers before a dial has started, and while
// the line is not online yet.
const int kNotDialling = 0;
const int kNotYet = 0;

// The attempt byte of the call log: a call hour was missed, or none; the
// attract module's own calls count their attempts from the first.
const unsigned char kCallMissed = 1;
const unsigned char kNoCallMissed = 4;
const unsigned char kFirstAttempt = 1;

// Where the call screen's parts stand.
const int kStripX = 110, kStripY = 180;
const int kProgressX = 265, kProgressY = 336;
const int kStatusBoxX = 120, kStatusBoxY = 400, kStatusBoxW = 400, kStatusBoxH = 60;
struct MarkPlace {
    int X, Y;
};
// The failure mark over each stage of the strip.
const MarkPlace kModemMark = {154, 268};
const MarkPlace kDialMark = {222, 212};
const MarkPlace kLinkMark = {290, 208};
const MarkPlace kNameServerMark = {366, 212};
const MarkPlace kServerMark = {434, 268};

uint8_t s_display_text = 0;
Bitmap* s_pBitmap_bad = nullptr;

std::string ArtPath(const char* name)
{
    return MachinePath(std::string(machine::kUpdateGraphicsFolder) + name);
}

// The strip pictures by the stages they show lit.
enum StripPicture { kStripOff, kStrip1, kStrip12, kStrip123, kStrip1234, kStripAll1, kStripAll2 };
const char* const kStripNames[] = {"12345off", "1on", "12on", "123on", "1234on", "12345on1", "12345on2"};

void ShowStrip(StripPicture which)
{
    Bitmap strip(0, 0, 0, &KGlob.Video, 16);
    if (strip.LoadPCX(ArtPath(kStripNames[which]).c_str(), -1)) strip.Display(kStripX, kStripY);
}

void ShowFailureMark(MarkPlace at)
{
    if (s_pBitmap_bad && s_pBitmap_bad->AllegBmp) s_pBitmap_bad->Display(at.X, at.Y);
}

void LoadFailureMark()
{
    s_pBitmap_bad = new Bitmap(0, 0, 1, &KGlob.Video, 16);
    s_pBitmap_bad->LoadPCX(ArtPath("badx").c_str(), -1);
}

// The call screen's backdrop; `bottomCentred` stands it centred on the
// screen's bottom edge instead of at the top left.
void ShowBackdrop(bool bottomCentred)
{
    Bitmap back(0, 0, 0, &KGlob.Video, 16);
    if (!back.LoadPCX(ArtPath("ntbigback").c_str(), -1)) return;
    if (bottomCentred)
        back.Display(320 - back.Width / 2, 480 - back.Height);
    else
        back.Display(0, 0);
}

// The shared status-line font; null before the fonts are loaded (the lines
// are then written with the plain system font).
BmpFont* StatusFont()
{
    BmpFont* f = KGraphics::TextFont;
    return f && f->Loaded() ? f : nullptr;
}

// The status font as a call uses it: centred, in the status colour.
void PrepareStatusFont(bool colour)
{
    if (BmpFont* f = StatusFont()) {
        f->SetJustify(2, 0);
        if (colour) f->SetColorEffect(-255, 0, 0, 0);
    }
}

void ReleaseStatusFont()
{
    if (BmpFont* f = StatusFont()) f->SetJustify(0, 0);
}

unsigned long CurrentLanguageBits()
{
    return NVRAMData.CurrentLanguage ? NVRAMData.CurrentLanguage : 1;
}

void Trans(char* out, const char* english)
{
    char t[512];
    if (strlen(english) >= 400) {
        snprintf(out, 200, "%.199s", english);
        return;
    }
    KGlob.TournamentPhrases.Trans(t, english);
    // A translation longer than the caller's 200 bytes is cut, as above.
    snprintf(out, 200, "%.199s", t);
}

void OpenStatusBox()
{
    OutputL = new LINEINFO(kStatusBoxX, kStatusBoxY, kStatusBoxW, kStatusBoxH, nullptr);
}

// The English text, translated, as the status box's new line.
void SayInStatusBox(const char* english)
{
    char t[200];
    NT_CallLineShown(english);
    Trans(t, english);
    OutputL->OutStr("%s", t);
}

// The English text, translated, as a progress line of the call.
void OutputTranslated(const char* english)
{
    char t[200];
    NT_CallLineShown(english);
    Trans(t, english);
    NT_Output_Info("%s", t);
}

// The last words of a machine about to restart, where the operator finds
// them: the debug log and standard output.
// Where the launcher keeps both streams in one file (or both are the same
// terminal) the debug log's line is already there: said once.
void LogAutomaticReboot(const char* line)
{
    KGlob.System.FileDebug("ERROR: %s  - Automatic Reboot\n", line);
    struct stat out, err;
    fflush(stderr);
    const bool oneFile = fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev
        && out.st_ino == err.st_ino;
    if (!oneFile) printf("ERROR: %s  - Automatic Reboot\n", line);
    fflush(nullptr);
}

// The automatic reboot after an error a restart may clear: at most once in
// four hours.
void AutomaticReboot(const char* line)
{
    NT_SysSetup setup;
    long now = long(time(nullptr));
    long last = setup.GetLastRebootTime();
    if (!(now < last || now - last > kRebootGapSeconds)) return;
    int code = NT_last_attempt_error;
    setup.SetLastRebootTime(now);
    setup.SetLastAttemptErr(kModemBroken);
    if (!s_display_text) {
        // A call without its status box still says why the machine restarts.
        if (!OutputL) OpenStatusBox();
        SayInStatusBox(net_error[code % NET_ERROR_COUNT]);
    }
    LogAutomaticReboot(line);
    WaitKeepingProgress(g_pCTournSocket, kRebootNoticeMs);
    OwnEnd::Declare();
    exit(1);
}

} // namespace

UserBitmap::UserBitmap(int w, int h, unsigned char flags, VideoClass* video, unsigned char depth)
    : Bitmap(w, h, flags, video, depth)
{
}

UserBitmap::~UserBitmap()
{
    if (FrameBuffer >= 0) KGlob.Video.DestroyVB(FrameBuffer);
}

LINEINFO::LINEINFO(int x, int y, int w, int h, void*) : X(x), Y(y), W(w), H(h)
{
    if (!screen) return;
    const DisplayCall call;
    if (!call) return;
    BITMAP* saved = create_bitmap(w, h);
    if (saved) blit(screen, saved, x, y, 0, 0, w, h);
    Saved = saved;
    // The box: black with a one-pixel cyan border on every edge.
    BITMAP* box = create_bitmap(w, h);
    if (box) {
        clear_to_color(box, makecol(0, 0, 0));
        rect(box, 0, 0, w - 1, h - 1, makecol(0, 255, 255));
        blit(box, screen, 0, 0, x, y, w, h);
    }
    Box = box;
}

LINEINFO::~LINEINFO()
{
    if (Saved && screen) {
        const DisplayCall call;
        if (call) blit(static_cast<BITMAP*>(Saved), screen, 0, 0, X, Y, W, H);
    }
    if (Saved) destroy_bitmap(static_cast<BITMAP*>(Saved));
    if (Box) destroy_bitmap(static_cast<BITMAP*>(Box));
}

namespace {

// A row of the status box stands this far inside its frame on either side.
constexpr int kRowMargin = 4;
constexpr int kRowHeight = 20;
// The status font kerns each letter up to the one before it: this many
// pixels between them keep the letters of a row apart.
constexpr signed char kRowSpacing = 3;

// The width a row's letters take at the font's own size; 0 when unknown.
int NaturalWidth(BmpFont* f, const char* text)
{
    RADBitmap* t = f->CreateSmackTextBmp(text, 0, 0, kRowSpacing, CurrentLanguageBits(), 0);
    if (!t) return 0;
    const int w = t->Bmp ? t->Bmp->w : 0;
    freeframe(t);
    return w;
}

// Where a word too wide for a row may be broken: not inside a character of
// several bytes.
bool BreaksACharacter(const std::string& word, size_t at)
{
    return at < word.size() && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80;
}

} // namespace

int LINEINFO::RowRoom() const
{
    return W - 2 - 2 * kRowMargin;
}

bool LINEINFO::Fits(const std::string& text) const
{
    BmpFont* f = StatusFont();
    if (f) return NaturalWidth(f, text.c_str()) <= RowRoom();
    return int(text.size()) * text_length(font, "M") <= RowRoom();
}

std::vector<std::string> LINEINFO::RowsOf(const char* line) const
{
    std::vector<std::string> rows;
    std::string row;
    const std::string all(line);
    size_t at = 0;
    while (at < all.size()) {
        if (all[at] == ' ') {
            ++at;
            continue;
        }
        const size_t end = std::min(all.find(' ', at), all.size());
        std::string word = all.substr(at, end - at);
        at = end;
        const std::string joined = row.empty() ? word : row + " " + word;
        if (Fits(joined)) {
            row = joined;
            continue;
        }
        if (Fits(word)) {
            rows.push_back(row);
            row = word;
            continue;
        }
        // A word no row holds is broken where the row ends, beginning on
        // the row it follows when some of it still fits there.
        while (!word.empty()) {
            const std::string lead = row.empty() ? "" : row + " ";
            size_t take = 0;
            for (size_t n = 1; n <= word.size(); ++n) {
                if (BreaksACharacter(word, n)) continue;
                if (!Fits(lead + word.substr(0, n))) break;
                take = n;
            }
            if (take == 0 && row.empty()) {
                // Not one letter fits: it stands alone and is squeezed.
                take = 1;
                while (BreaksACharacter(word, take)) ++take;
            }
            if (take == 0) {
                rows.push_back(row);
                row.clear();
                continue;
            }
            row = lead + word.substr(0, take);
            word.erase(0, take);
            if (!word.empty()) {
                rows.push_back(row);
                row.clear();
            }
        }
    }
    if (!row.empty() || rows.empty()) rows.push_back(row);
    return rows;
}

size_t LINEINFO::Turns() const
{
    return Rows.size() <= 2 ? 1 : (Rows.size() + 1) / 2;
}

void LINEINFO::DrawLine(const char* text, int top)
{
    const int x = X + 1 + kRowMargin, w = RowRoom();
    if (BmpFont* f = StatusFont()) {
        // The font squeezes a text wider than its box, its letters then run
        // into one another: the text check hears of any row drawn so.
        const int natural = NaturalWidth(f, text);
        if (natural > w) ReportTextOverlap(text, x, top, w, kRowHeight, "its own letters squeezed together");
        f->DisplayWithSmackedFont(text, x, top, uint16_t(w), kRowHeight, kRowSpacing, CurrentLanguageBits(), 0, 1);
        return;
    }
    textout_centre_ex(screen, font, text, X + W / 2, top + 6, makecol(0, 255, 255), -1);
}

void LINEINFO::DrawTurn()
{
    // One row stands below the row before it (the last of the line before);
    // two rows fill the box; a longer line shows two rows a turn, its last
    // turn filled up with the row before when the rows are odd.
    if (Rows.size() == 1) {
        Shown[0] = Upper;
        Shown[1] = Rows[0];
    } else {
        const size_t first = std::min(2 * Turn, Rows.size() - 2);
        Shown[0] = Rows[first];
        Shown[1] = Rows[first + 1];
    }
    if (screen && Box) {
        // Each part locks the screen for itself: a box held on the display
        // keeps no lock that the thread meeting a lost display needs.
        const DisplayCall call;
        if (call) {
            blit(static_cast<BITMAP*>(Box), screen, 0, 0, X, Y, W, H);
            if (!Shown[0].empty()) DrawLine(Shown[0].c_str(), Y + H / 3 - 10);
            DrawLine(Shown[1].c_str(), Y + 2 * (H / 3) - 10);
        }
    }
    ProgramReport("callbox line %u turn %zu of %zu \"%s\" \"%s\"", LineNumber, Turn + 1, Turns(), Shown[0].c_str(),
        Shown[1].c_str());
}

void LINEINFO::OutStr(const char* format, ...)
{
    char line[kCallLineSize];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    Rows = RowsOf(line);
    Upper = PreviousRow;
    Turn = 0;
    TurnsStood = 0;
    TurnShownAt = g_call_clock_ms();
    ++LineNumber;
    DrawTurn();
    if (strncmp(line, Previous, 10) != 0) {
        snprintf(Previous, sizeof Previous, "%s", line);
        PreviousRow = Rows.back();
    }
}

void LINEINFO::TurnIfDue()
{
    const size_t turns = Turns();
    if (turns <= 1) return;
    const uint32_t now = g_call_clock_ms();
    if (now - TurnShownAt < kStatusTurnMs) return;
    ++TurnsStood;
    Turn = (Turn + 1) % turns;
    TurnShownAt = now;
    DrawTurn();
}

bool LINEINFO::WholeLineShown() const
{
    const size_t turns = Turns();
    if (turns <= 1) return true;
    const bool thisOneStood = g_call_clock_ms() - TurnShownAt >= kStatusTurnMs;
    return TurnsStood + (thisOneStood ? 1 : 0) >= turns;
}

void StepProgress(UserBitmap* bitmap, int x, int y)
{
    // The status box's turns keep time with the animation.
    if (OutputL) OutputL->TurnIfDue();
    if (!bitmap || !bitmap->Anim) return;
    VideoClass& video = KGlob.Video;
    if (bitmap->FrameBuffer < 0) {
        const int before = video.GetVB();
        bitmap->FrameBuffer = video.CreateVB(short(bitmap->Width), short(bitmap->Height));
        video.OpenVB(before);
    }
    if (bitmap->FrameBuffer >= 0) {
        // The frame is drawn in memory and goes to the screen as a blit, which
        // the X server is told of.
        const int before = video.OpenVB(bitmap->FrameBuffer);
        bitmap->DisplaySmack(0, 0, 0);
        video.ShowVBRegion(0, 0, bitmap->Width, bitmap->Height, x, y);
        video.OpenVB(before);
    } else {
        bitmap->DisplaySmack(uint16_t(x), uint16_t(y), 0);
    }
    bitmap->SmackAnimationAdvance(4);
}

void WaitKeepingProgress(CRallyvantaSocket* session, uint32_t ms)
{
    uint32_t end = g_call_clock_ms() + ms;
    while (int32_t(end - g_call_clock_ms()) > 0 && !StopRequest::Pending()) {
        EndIfDisplayLost();
        if (session) session->ProgressStep();
        usleep(50 * 1000);
    }
}

uint8_t ProbeDirectLan(const char* serverName, int& lastError)
{
    in_addr a;
    if (inet_pton(AF_INET, serverName, &a) != 1) return 0;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(7);
    sa.sin_addr = a;
    uint32_t start = SystemTimer();
    int err = 0;
    for (;;) {
        err = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : errno;
        if ((err != EINPROGRESS && err != EALREADY) || SystemTimer() - start > 500) break;
        usleep(10 * 1000);
    }
    lastError = err;
    close(fd);
    return err == EHOSTUNREACH || err == ENETUNREACH ? 0 : 1;
}

void DialledNumberText(char* out, unsigned size)
{
    const _DIALINFO& d = KGlob.DialIn;
    char number[41];
    snprintf(number, sizeof number, "%s", d.AccessNumber);
    const char* tail = number;
    if (!d.IncludeAreaCode) {
        int digits = 0;
        for (int i = int(strlen(number)) - 1; i >= 0; i--)
            if (number[i] >= '0' && number[i] <= '9' && ++digits == 7) {
                tail = number + i;
                break;
            }
    }
    snprintf(out, size, "%s%s", d.DialPrefix, tail);
}

namespace {

// A stage of the path failed: the code is the call's error and its message
// the progress line.
bool PathFails(CRallyvantaSocket& s, int code)
{
    s.Set_NT_Modem_Error(char(code));
    s.Output(net_error[code % NET_ERROR_COUNT]);
    return false;
}

// The number being dialled, masked but for its last four digits.
void ShowDialledNumber()
{
    if (!g_output_fn) return;
    char number[64], text[200];
    DialledNumberText(number, sizeof number);
    size_t len = strlen(number);
    for (size_t i = 0; i + 4 < len; i++)
        if (number[i] >= '0' && number[i] <= '9') number[i] = '*';
    Trans(text, net_error[kLineDialling]);
    g_output_fn("%s: %s", text, number);
}

// The dial-up line's profile read and the dial started.
bool StartDialling(CRallyvantaSocket& s)
{
    int code = PPP_Config("Ralvo");
    if (code != 0) return PathFails(s, code);
    code = PPP_Start("Ralvo");
    if (code == kModemDeviceError) return PathFails(s, kModemNotResponding);
    if (code > 0) return PathFails(s, code);
    return true;
}

// With the line connected, the dial-up link comes up, or is given up on
// once the dial-up limit has passed.
bool AwaitLinkUp(CRallyvantaSocket& s)
{
    if (PPP_Is_Up() == 0) {
        s.ConnectState = kStageLinkUp;
        s.Output(net_error[kLinkUp]);
        return true;
    }
    if ((errno == ENONET || errno == EALREADY) && g_call_clock_ms() - s.LastActivity <= kDialUpLimitMs) {
        usleep(100 * 1000);
        return true;
    }
    return PathFails(s, kLinkDidNotComeUp);
}

void SayServerNotResponding(const char* serverName)
{
    if (!g_output_fn) return;
    char at[200], nr[200];
    NT_CallLineShown("SERVER AT");
    NT_CallLineShown("NOT RESPONDING");
    Trans(at, "SERVER AT");
    Trans(nr, "NOT RESPONDING");
    // Handed on whole: a 200-byte line cut a long translation or server
    // name's "NOT RESPONDING" off.
    g_output_fn("%s %s %s", at, serverName, nr);
}

} // namespace

bool CRallyvantaSocket::Connect_PPP()
{
    if (ConnectState == kStageNone) {
        ConnectState = kStageDialling;
        ShowDialledNumber();
        if (!StartDialling(*this)) return false;
    }
    int r = ConnectState == kStageLineConnected ? kLineConnected : PPP_Is_Dialing();
    if (r == kNotDialling) return false;
    if (r != kLineConnected && r != kLineDialling) return PathFails(*this, r);
    int online = PPP_Is_Online();
    if (online == kNotYet) return true;
    if (online != kLineConnected) return PathFails(*this, online);
    if (ConnectState < kStageLineConnected) {
        ConnectState = kStageLineConnected;
        Output(net_error[kLineConnected]);
    }
    return AwaitLinkUp(*this);
}

bool CRallyvantaSocket::Get_Server_By_Name()
{
    if (ConnectState < kStageLookingUp) {
        ConnectState = kStageLookingUp;
        OutputPair("LOOKING UP SERVER", ServerName);
    }
    addrinfo hints = {}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (ServerName[0] && getaddrinfo(ServerName, nullptr, &hints, &res) == 0 && res) {
        ServerIp.Addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(res);
        ConnectState = kStageServerFound;
        return true;
    }
    Set_NT_Modem_Error(kServerNameNotFound);
    OutputPair(net_error[kServerNameNotFound], ServerName);
    return false;
}

bool CRallyvantaSocket::Connect_Server()
{
    if (ConnectState < kStageConnecting) {
        ConnectState = kStageConnecting;
        OutputPair("CONNECTING TO SERVER", ServerName);
    }
    if (g_call_clock_ms() - LastActivity <= kSilenceLimitMs) {
        ConnectResult = Connect(int(ntohl(ServerIp.Addr)), ServerPort, 10);
        if (ConnectResult == EINPROGRESS || ConnectResult == EALREADY || ConnectResult == EINTR) return true;
        if (ConnectResult == EISCONN) {
            // Closing resets the connection rather than lingering over it.
            linger l = {1, 0};
            setsockopt(m_Socket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            LastActivity = g_call_clock_ms();
            Output("PROCESSING...");
            ConnectState = kStageConnected;
            return true;
        }
    }
    Set_NT_Modem_Error(kServerNotResponding);
    SayServerNotResponding(ServerName);
    return false;
}

namespace {

// Whether `line` is `words` alone or followed by its detail ("<words>: ...").
// A bare prefix would take other lines for it: the French for logging in
// begins with the words for connecting, and put out the last stage again.
bool StartsLine(const char* line, const char* words)
{
    const size_t n = strlen(words);
    return strncmp(line, words, n) == 0 && (line[n] == 0 || line[n] == ':');
}

// The strip's stages lit by a progress line.
void LightStripFor(const char* line)
{
    char t[200];
    if (strstr(line, NT_Get_Translation(kLineConnected))) {
        ShowStrip(kStrip12);
        NT_SysSetup setup;
        setup.SetLastAttemptInfo(0);
    } else if (strcmp(line, NT_Get_Translation(kLinkUp)) == 0) {
        ShowStrip(kStrip123);
    } else if (strcmp(line, NT_Get_Translation(kLineDialling)) == 0) {
        ShowStrip(kStrip1);
    } else if (strcmp(line, NT_Get_Translation(kDiallingFailed)) == 0) {
        ShowFailureMark(kDialMark);
    } else if (Trans(t, "CONNECTING TO SERVER"), StartsLine(line, t)) {
        ShowStrip(kStrip1234);
    } else if (Trans(t, "PROCESSING..."), strcmp(line, t) == 0) {
        ShowStrip(kStripAll1);
    } else if (Trans(t, "PROCESSING TOURNAMENT INFORMATION"), strcmp(line, t) == 0) {
        ShowStrip(kStripAll2);
    }
}

// The stage of the strip a call's error failed at; null for an error that
// marks none.
const MarkPlace* FailedStage(int error)
{
    switch (error) {
    case 1:
    case 14:
    case 15:
    case 16:
    case 18:
    case 35:
    case 10:
    case 19:
    case 38:
        return &kModemMark;
    case 2:
    case 3:
    case 22:
    case 23:
        return &kDialMark;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 24:
    case 25:
    case 28:
    case 29:
    case 30:
    case 31:
        return &kLinkMark;
    case 11:
        return &kNameServerMark;
    case 12:
    case 13:
    case 17:
        return &kServerMark;
    default:
        return nullptr;
    }
}

// Errors of the machine itself, which a restart may clear.
bool RestartMayClear(int error)
{
    return error == kModemBroken || error == kModemDeviceError || error == kPlayerDatabaseError;
}

} // namespace

void NT_Output_Info(const char* format, ...)
{
    // The Part's 199 characters would cut the service's own goodbye, which
    // may be as long itself: the whole line is shown, in turns.
    char line[kCallLineSize];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (s_display_text && OutputL) OutputL->OutStr("%s", line);
    LightStripFor(line);
    const int error = NT_last_attempt_error;
    if (const MarkPlace* stage = FailedStage(error)) ShowFailureMark(*stage);
    if (RestartMayClear(error)) AutomaticReboot(line);
}

namespace {

// How a call's session ended.
enum class CallEnd {
    TimedOut, // the call's limit passed before the service logged the machine in
    Ended,    // the session ended itself (goodbye, error, silence)
    Left,     // the operator touched EXIT or pressed Escape
};

// The call screen's pictures and status box go, and the status font is
// handed back.
void ReleaseCallScreen(UserBitmap* progress)
{
    g_output_fn = nullptr;
    delete OutputL;
    OutputL = nullptr;
    delete progress;
    delete s_pBitmap_bad;
    s_pBitmap_bad = nullptr;
    ReleaseStatusFont();
}

// The pause that leaves a call's last line readable, the animation running:
// a line shown in turns keeps it until each turn has stood.
void ClosingPause(bool keep, CRallyvantaSocket* s, UserBitmap* progress)
{
    if (!keep) return;
    uint32_t until = kClosingPauseMs + (KGlob.Autoplay ? kAutoplayExtraPauseMs : 0);
    uint32_t t0 = g_call_clock_ms();
    while ((g_call_clock_ms() - t0 < until || (OutputL && !OutputL->WholeLineShown())) && !StopRequest::Pending()) {
        EndIfDisplayLost();
        if (s)
            s->ProgressStep();
        else
            StepProgress(progress, kProgressX, kProgressY);
        usleep(50 * 1000);
    }
}

// After too many failed modem recoveries no call is made.
bool RefusedForBrokenModem()
{
    if (g_broken_count < kBrokenModemRecoveries) return false;
    ShowFailureMark(kModemMark);
    time_t now = time(nullptr);
    last_update_hour = localtime(&now)->tm_hour;
    NT_SysSetup setup;
    setup.SetLastAttemptTime(long(now), kModemBroken, KGlob.LastConnectResult);
    NT_last_attempt_error = kModemBroken;
    OutputTranslated("MODEM BROKEN");
    return true;
}

// Without the service's address there is nobody to call.
bool RefusedForMissingAddress()
{
    if (KGlob.DialIn.ServerAddress[0] && KGlob.DialIn.ServerAddress[0] != ' ') return false;
    fprintf(stderr, "Invalid Rallyvanta Server Address - %.40s\n", KGlob.DialIn.ServerAddress);
    NT_SysSetup setup;
    setup.SetLastAttemptTime(long(time(nullptr)), kNoServerAddress, KGlob.LastConnectResult);
    NT_last_attempt_error = kNoServerAddress;
    OutputTranslated(net_error[kNoServerAddress]);
    return true;
}

// The session of this call (one left from an earlier call is taken on),
// showing its progress on the call screen.
CRallyvantaSocket* StartSession(long port, UserBitmap* progress)
{
    g_output_fn = NT_Output_Info;
    if (!g_pCTournSocket) g_pCTournSocket = new CRallyvantaSocket(port);
    CRallyvantaSocket* s = g_pCTournSocket;
    s->ProgressBitmap = progress;
    s->ProgressX = kProgressX;
    s->ProgressY = kProgressY;
    if (NT_last_attempt_error == 0) {
        ShowStrip(kStrip1);
        s->ProgressStep();
    }
    return s;
}

// The animation steps faster while bytes come in, else four times a second.
void AdvanceProgress(CRallyvantaSocket* s, UserBitmap* progress, uint32_t& lastStep)
{
    uint32_t now = g_call_clock_ms();
    if ((s->BytesReceived > progress->User && now - lastStep > 1) || now - lastStep >= kIdleStepMs) {
        if (s->BytesReceived > progress->User) progress->User += (s->BytesReceived - progress->User) / 20 + 15;
        s->ProgressStep();
        lastStep = now;
    }
}

// The operator's touches during a call: EXIT (or Escape) leaves it, true;
// the three autoplay zones touched in order, then any other, or the key A,
// turn autoplay on or off.
bool OperatorLeavesCall(int& autoplayStep)
{
    KGlob.System.CheckKey();
    const char* zone = KGlob.Mouse.CheckLoc(0);
    const int kEscape = 27;
    if ((zone && strcasecmp(zone, "EXIT") == 0) || KGlob.System.LastKey == kEscape) {
        KGlob.Autoplay = 0;
        PlayPreWave("cow3", kSoundFlags);
        return true;
    }
    static const char* const seq[] = {"AutoplayZone1", "AutoplayZone2", "AutoplayZone3"};
    if (zone) {
        bool inSeq = false;
        for (int i = 0; i < 3; i++)
            if (strcmp(zone, seq[i]) == 0) {
                inSeq = true;
                autoplayStep = i == autoplayStep ? autoplayStep + 1 : 0;
            }
        if (!inSeq && autoplayStep == 3) {
            PlayPreWave("cow3", kSoundFlags);
            autoplayStep = 0;
            KGlob.Autoplay = !KGlob.Autoplay;
        }
    } else if (KGlob.System.LastKey == 'A') {
        PlayPreWave("cow3", kSoundFlags);
        autoplayStep = 0;
        KGlob.Autoplay = !KGlob.Autoplay;
    }
    return false;
}

// Runs the session step by step until it ends, the call's limit passes
// (unless logged in) or the operator leaves.
CallEnd RunSession(CRallyvantaSocket* s, UserBitmap* progress, uint32_t start)
{
    uint32_t lastStep = start;
    int autoplayStep = 0;
    for (;;) {
        // A lost display ends the machine here, between two whole steps of
        // the session, as a frame would: the call has no frames, and the
        // tables' copies put back at the next start whatever it left.
        EndIfDisplayLost();
        if (g_call_clock_ms() - start > kCallLimitMs && !s->LoggedIn) return CallEnd::TimedOut;
        if (!s->Process()) return CallEnd::Ended;
        AdvanceProgress(s, progress, lastStep);
        // A stop request for the machine leaves the call as the operator does.
        if (OperatorLeavesCall(autoplayStep) || StopRequest::Pending()) return CallEnd::Left;
        usleep(1000);
    }
}

// What the end of the session leaves: a finished exchange marks the
// settings changed; an operator who left says goodbye and logs it as the
// call's error.
// A session that is done with is deleted here, one still logged in after
// the closing pause.
void SettleSession(CallEnd end, CRallyvantaSocket* s)
{
    if (end == CallEnd::TimedOut) {
        delete s;
        g_pCTournSocket = nullptr;
        if (OutputL) SayInStatusBox("TIMEOUT WAITING FOR CONNECTION");
    } else if (end == CallEnd::Ended && s->SessionDone) {
        delete s;
        g_pCTournSocket = nullptr;
        KGlob.TournSettingsChanged = 1;
        KGlob.LastConnectResult = kNoCallMissed;
    } else if (end == CallEnd::Left) {
        s->ConnectState = kStageConnected;
        s->Process_Goodbye_Request();
        s->Set_NT_Modem_Error(kEndedByOperator);
        if (OutputL) SayInStatusBox("EXIT");
    } else if (!s->LoggedIn) {
        delete s;
        g_pCTournSocket = nullptr;
    }
}

// The progress animation, shown at its first step.
UserBitmap* StartProgress()
{
    UserBitmap* progress = new UserBitmap(0, 0, 0, &KGlob.Video, 16);
    std::string name = ArtPath("progress");
    progress->SmackAnimationLoad(&name[0], 15);
    progress->User = 0;
    StepProgress(progress, kProgressX, kProgressY);
    return progress;
}

// The call screen drawn straight onto the screen: the backdrop, the strip
// with no stage lit, the progress and (when the call shows it) the status
// box; the failure mark is loaded for later.
UserBitmap* ShowCallScreen(bool display)
{
    ShowBackdrop(false);
    ShowStrip(kStripOff);
    LoadFailureMark();
    UserBitmap* progress = StartProgress();
    PrepareStatusFont(display);
    if (display) {
        OpenStatusBox();
        SayInStatusBox("CONNECTING TO SERVER");
    }
    ProgramReport("screen servicecall stands");
    return progress;
}

// A call refused before any session still leaves its last line readable.
void EndRefusedCall(bool display, UserBitmap* progress)
{
    ClosingPause(display, nullptr, progress);
    ReleaseCallScreen(progress);
}

// The session of a call run to its end and settled; a session kept for the
// closing pause goes after it.
void EndSessionCall(bool display, UserBitmap* progress, CallEnd end)
{
    ClosingPause(display || end == CallEnd::Left, g_pCTournSocket, progress);
    if (g_pCTournSocket) {
        delete g_pCTournSocket;
        g_pCTournSocket = nullptr;
    }
    ReleaseCallScreen(progress);
}

} // namespace

void NT_Connect_To_Server(unsigned char display, long port)
{
    const uint32_t start = g_call_clock_ms();
    NT_last_attempt_error = 0;
    s_display_text = display;
    UserBitmap* progress = ShowCallScreen(display);
    if (RefusedForBrokenModem() || RefusedForMissingAddress()) {
        EndRefusedCall(display, progress);
        return;
    }
    CRallyvantaSocket* s = StartSession(port, progress);
    const CallEnd end = RunSession(s, progress, start);
    SettleSession(end, s);
    EndSessionCall(display, progress, end);
}

unsigned char NT_Idle_Connect_To_Server()
{
    NT_Connect_To_Server(0, kIdleCallPort);
    return NT_UpdateNTSetting() ? 1 : 0;
}

void NT_Idle_Dead_Modem_Reboot()
{
    if (screen) {
        const DisplayCall call;
        if (call) clear_to_color(screen, makecol(0, 0, 0));
    }
    ShowBackdrop(true);
    ShowStrip(kStripOff);
    LoadFailureMark();
    ShowFailureMark(kModemMark);
    s_display_text = 1;
    PrepareStatusFont(true);
    OpenStatusBox();
    char t[200];
    NT_CallLineShown("MODEM BROKEN");
    Trans(t, "MODEM BROKEN");
    OutputL->OutStr("%s", t);
    {
        NT_SysSetup setup;
        setup.SetLastAttemptTime(long(time(nullptr)), kModemBroken, kFirstAttempt);
    }
    LogAutomaticReboot(t);
    OwnEnd::Declare();
    exit(1);
}

unsigned char NT_Check_For_Missed_Connection(long t)
{
    return MissedConnectionAt(t, time(nullptr));
}

namespace {

// The newest success of the call log.
long NewestSuccessTime()
{
    NT_SysSetup setup;
    long t = setup.GetIndexedSuccessTime(0);
    for (char i = 0; i < NT_CALL_LOG_ENTRIES; i++)
        if (setup.GetIndexedSuccessTime(i) > t) t = setup.GetIndexedSuccessTime(i);
    return t;
}

// The minute in its call hour at which this machine calls, spread over the
// hour by the last character of its serial number.
int MachineCallMinute()
{
    const char* serial = NVRAMData.GameSerialNo;
    size_t len = strnlen(serial, sizeof NVRAMData.GameSerialNo);
    return len ? (static_cast<unsigned char>(serial[len - 1]) % 10) * 6 : 0;
}

// Whether `last` and `now` fall on days in a row.
bool DayBefore(const tm& last, const tm& now)
{
    tm yesterday = now;
    yesterday.tm_mday -= 1;
    yesterday.tm_isdst = -1;
    time_t y = mktime(&yesterday);
    localtime_r(&y, &yesterday);
    return last.tm_year == yesterday.tm_year && last.tm_yday == yesterday.tm_yday;
}

} // namespace

unsigned char MissedConnectionAt(long t, time_t nowT)
{
    if (!NTournSupported(1)) return kNoCallMissed;
    if (t == 0) t = NewestSuccessTime();
    time_t lastT = time_t(t);
    tm last, now;
    localtime_r(&lastT, &last);
    localtime_r(&nowT, &now);
    // The hours strictly between `from` and `to` (counted on past midnight)
    // are the ones whose call should have come.
    int from = last.tm_hour, to = now.tm_hour;
    const uint8_t* hours = KGlob.DialIn.UpdateHours;
    if (t == 0 || last.tm_year < now.tm_year || last.tm_yday < now.tm_yday) {
        if (t != 0 && DayBefore(last, now)) {
            to += 24;
        } else {
            from = -1;
            to = 24;
        }
    } else if (hours[to % 24] && to > from) {
        // This hour's call is due once the machine's minute is well past.
        if (MachineCallMinute() + 10 < now.tm_min) to += 1;
    } else if (to == from) {
        to -= 1;
    } else if (to < from) {
        to += 24;
    }
    for (int h = from + 1; h < to; h++)
        if (hours[((h % 24) + 24) % 24]) return kCallMissed;
    return kNoCallMissed;
}
