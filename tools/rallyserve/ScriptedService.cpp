/*
 * Plays the service's side of one TCP call from a line-by-line script, and builds the text of two
 * such scripts. The builders lay out payload bytes by packet offset, turn them into hex "send"
 * lines and put the expected replies after them. Run later parses that text, adds each packet's
 * header and compares what the machine answers, so builders and player share nothing but the
 * script format. Run works on its caller's thread; marks_ and release_ are shared with other
 * threads under marksLock_, while the failures and received packets have no lock and should be
 * read from elsewhere only after Run returns.
 */
#include "ScriptedService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <thread>

namespace {

// Takes two digits a byte; a last odd digit is dropped, so "0a1" gives the single byte 0a. Text
// that does not start as a hex number makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

bool SendAll(int fd, const uint8_t* p, size_t n)
{
    while (n) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
        // hung up into an error return instead of a SIGPIPE that would end the process.
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

ScriptedService::ScriptedService(int port, const char* host)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Must come before bind: it lets a new service take a fixed port while connections of an
    // earlier call still linger in TIME_WAIT.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof a;
    // getsockname comes last because it overwrites the address with the bound one; that is how
    // port 0 becomes the real port in port_. When a step fails, listener_ goes back to -1, which
    // Listening() and Run test.
    if (inet_pton(AF_INET, host, &a.sin_addr) != 1 || bind(listener_, (sockaddr*)&a, sizeof a) != 0
        || listen(listener_, 4) != 0 || getsockname(listener_, (sockaddr*)&a, &len) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
}

ScriptedService::~ScriptedService()
{
    // Only the listening socket is left to close here; Run closes the socket of its own call.
    if (listener_ >= 0) close(listener_);
}

std::string ScriptedService::Hex(const void* data, size_t size)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < size; i++) {
        // Reading through uint8_t keeps bytes from 80 up at two digits; a signed char would be
        // widened to ffffff80 and cut off by the three-byte buffer.
        snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(data)[i]);
        s += b;
    }
    return s;
}

// Gives script text, not wire bytes: type 17 with payload 1e 00 becomes "send 17 1e00". An empty
// payload leaves no hex after the type, which Run reads as a packet of the 4 header bytes alone.
std::string ScriptedService::Packet(uint16_t type, const std::vector<uint8_t>& payload)
{
    return "send " + std::to_string(type) + " " + Hex(payload.data(), payload.size()) + "\n";
}

// Collects one whole packet, header included, in out. The ms limit covers the packet as a whole,
// not each recv, so a slow trickle of bytes cannot stretch it. False means timeout, hang-up,
// socket error or a length below 4, and out may then hold a partial packet.
bool ScriptedService::ReadPacket(int fd, std::vector<uint8_t>& out, int ms)
{
    out.clear();
    size_t want = 4;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < want) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        if (left <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return false;
        uint8_t buf[4096];
        // Never asks for more than the current packet still lacks, so the bytes of a following
        // packet stay in the socket for the next call.
        ssize_t r = recv(fd, buf, want - out.size() < sizeof buf ? want - out.size() : sizeof buf, 0);
        if (r <= 0) return false;
        out.insert(out.end(), buf, buf + r);
        // The first target is 4, so the loop always stops at exactly the header before going on.
        // The length is low byte first and counts the header: 12 00 a6 00 is type 18 with 166
        // bytes in all, so 162 more are read.
        if (out.size() == 4) {
            want = size_t(out[2] | (out[3] << 8));
            if (want < 4) return false;
        }
    }
    return true;
}

std::vector<std::chrono::steady_clock::time_point> ScriptedService::Marks() const
{
    std::lock_guard<std::mutex> hold(marksLock_);
    // Returns a copy made under the lock, since a mark step may reallocate the vector while
    // another thread reads.
    return marks_;
}

void ScriptedService::Release()
{
    std::lock_guard<std::mutex> hold(marksLock_);
    // The flag stays set until a hold step uses it, so a release that comes before its hold is not
    // lost. Two releases before one hold count as one.
    release_ = true;
    released_.notify_all();
}

bool ScriptedService::Run(const std::string& script, int acceptMs)
{
    failures_.clear();
    received_.clear();
    {
        std::lock_guard<std::mutex> hold(marksLock_);
        marks_.clear();
        // Drops a release left from before this run, so a first hold waits for one made after this
        // point.
        release_ = false;
    }
    if (listener_ < 0) {
        failures_.push_back("not listening");
        return false;
    }
    pollfd p = {listener_, POLLIN, 0};
    if (poll(&p, 1, acceptMs) <= 0) {
        failures_.push_back("no call");
        return false;
    }
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        failures_.push_back("accept failed");
        return false;
    }
    std::istringstream in(script);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        std::istringstream l(line);
        std::string op;
        // Blank and comment lines are skipped after n was counted, so the numbers in the failure
        // messages match the lines of the script.
        if (!(l >> op) || op[0] == '#') continue;
        if (op == "send" || op == "raw") {
            std::vector<uint8_t> bytes;
            if (op == "send") {
                unsigned type = 0;
                std::string hex;
                l >> type >> hex;
                std::vector<uint8_t> payload = FromHex(hex);
                size_t total = 4 + payload.size();
                // The header is two 16-bit values, low byte first, and the total includes these 4
                // bytes: type 17 with two payload bytes starts 11 00 06 00.
                bytes = {uint8_t(type), uint8_t(type >> 8), uint8_t(total), uint8_t(total >> 8)};
                bytes.insert(bytes.end(), payload.begin(), payload.end());
            } else {
                std::string hex;
                l >> hex;
                bytes = FromHex(hex);
            }
            if (!SendAll(fd, bytes.data(), bytes.size())) {
                failures_.push_back("line " + std::to_string(n) + ": send failed");
                break;
            }
        } else if (op == "expect" || op == "maybe") {
            unsigned type = 0;
            long length = -1;
            l >> type;
            // With no length on the line nothing is stored and -1 stays, which the check below
            // takes as any length.
            l >> length;
            std::vector<uint8_t> got;
            if (!ReadPacket(fd, got, 20000)) {
                // Only a missing packet is forgiven; one that does arrive is checked as strictly
                // as for expect.
                if (op == "maybe") continue;
                failures_.push_back("line " + std::to_string(n) + ": no packet " + std::to_string(type));
                break;
            }
            // Kept before the check, so a packet of the wrong type or length can still be looked
            // at in Received().
            received_.push_back(got);
            unsigned gotType = got[0] | (got[1] << 8);
            if (gotType != type || (length >= 0 && long(got.size()) != length)) {
                failures_.push_back("line " + std::to_string(n) + ": expected " + std::to_string(type) + "/"
                    + std::to_string(length) + ", got " + std::to_string(gotType) + "/" + std::to_string(got.size()));
                break;
            }
        } else if (op == "sleep") {
            int ms = 0;
            l >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        } else if (op == "mark") {
            std::lock_guard<std::mutex> hold(marksLock_);
            marks_.push_back(std::chrono::steady_clock::now());
        } else if (op == "hold") {
            std::unique_lock<std::mutex> hold(marksLock_);
            // The wait gives up the lock, so Release() and Marks() can run meanwhile. The
            // predicate lets an earlier release pass at once and ignores spurious wake-ups.
            if (!released_.wait_for(hold, std::chrono::seconds(20), [this] { return release_; })) {
                failures_.push_back("line " + std::to_string(n) + ": held and never released");
                break;
            }
            // Uses up the release, so the next hold needs one of its own.
            release_ = false;
        } else if (op == "close") {
            break;
        } else if (op == "reset") {
            // Lingering for zero seconds makes the close below drop unsent data and send a reset
            // instead of the normal end of connection.
            linger now = {1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
            break;
        } else {
            failures_.push_back("line " + std::to_string(n) + ": unknown step " + op);
            break;
        }
    }
    // The steps that end the script break out to here, as does running out of lines, so the call's
    // socket is closed in one place.
    close(fd);
    return failures_.empty();
}

namespace {

// Payload builders: offsets are those of the packet (the 4-byte header
// comes in front of the payload).
struct Payload {
    std::vector<uint8_t> Bytes;
    // Takes the total packet length, so Payload(6) holds two bytes. The zero fill matters: fields
    // a builder does not set go out as zeros.
    explicit Payload(size_t packetLength) : Bytes(packetLength > 4 ? packetLength - 4 : 0, 0) { }
    // off must be at least 4 and below the packet length given to the constructor; the wider
    // setters come through here, low byte first.
    Payload& U8(size_t off, uint8_t v)
    {
        Bytes[off - 4] = v;
        return *this;
    }
    Payload& U16(size_t off, uint16_t v)
    {
        U8(off, uint8_t(v));
        return U8(off + 1, uint8_t(v >> 8));
    }
    Payload& U32(size_t off, uint32_t v)
    {
        U16(off, uint16_t(v));
        return U16(off + 2, uint16_t(v >> 16));
    }
    // Copies no terminator; the text ends at the zeros already behind it, so it must be shorter
    // than its field. Returning the payload lets calls be chained.
    Payload& Text(size_t off, const std::string& text)
    {
        memcpy(&Bytes[off - 4], text.data(), text.size());
        return *this;
    }
};

// expects must be empty or end in a newline, or the next step would run on in the same line. The
// comment must stay on one line, as only its first would be behind the '#'.
std::string Step(const char* comment, uint16_t type, const Payload& p, const std::string& expects)
{
    return std::string("# ") + comment + "\n" + ScriptedService::Packet(type, p.Bytes) + expects;
}

// One flag byte at 4, the path from 5, and one more byte for the closing zero.
Payload FileRequest(const std::string& path, uint8_t flag = 0)
{
    Payload p(5 + path.size() + 1);
    p.U8(4, flag).Text(5, path);
    return p;
}

} // namespace

std::string WholeCallScript()
{
    const uint32_t kTourn = 501, kPlayer = 9002;
    std::string s;
    time_t now = time(nullptr);
    // The minute is read when the script is built, not when the packet is sent.
    s += Step(
        "login with the service's minute", 17, Payload(6).U16(4, uint16_t(localtime(&now)->tm_min)), "expect 18 166\n");
    // Start and end go out as the plain signed second counts given, with no clock time added:
    // -3600 leaves as f0 f1 ff ff.
    auto tourn = [](uint32_t id, uint32_t status, int32_t start, int32_t end, const char* name) {
        Payload t(502);
        t.U32(4, id).U32(8, 3).U32(12, status).U32(16, uint32_t(start)).U32(20, uint32_t(end)).U32(24, 1);
        return t.Text(32, name).Text(83, "A week of play on the demo machine").Text(196, "EVERYONE");
    };
    s += Step("a running tournament", 33, tourn(kTourn, 2, -3600, 7 * 86400, "DEMO CUP"), "expect 34 4\n");
    s += Step("a scheduled one", 33, tourn(kTourn + 1, 1, 86400, 8 * 86400, "NEXT CUP"), "expect 34 4\n");
    s += Step("the machine's tournaments", 65, Payload(4), "expect 66 142\n");
    s += Step("new players registered at the machine", 81, Payload(4), "expect 82\n");
    s += Step("the machine's local scores", 103, Payload(4), "expect 104\n");
    Payload players(4 + 97);
    players.U32(4, kPlayer).U32(8, 1).Text(12, "MAX").Text(25, "9999").Text(30, "OSLO").U32(97, 1);
    s += Step("a player known to the service", 129, players, "expect 130 4\n");
    Payload rank(4 + 34);
    rank.U16(4, 0).U32(6, kTourn).U32(10, kPlayer).U32(14, 1).U32(18, 500);
    s += Step("the group rankings", 115, rank, "expect 116 4\n");
    s += Step("the books", 193, Payload(4), "expect 194\nexpect 195\n");
    s += Step("the additional books", 201, Payload(4), "expect 202\n");
    s += Step("the call log", 225, Payload(4), "expect 226 200\n");
    Payload location(4 + 154);
    location.U32(4, 1).Text(8, "DEMO ARCADE").Text(60, "OSLO").Text(91, "OSLO").Text(127, "NORWAY");
    s += Step("the machine's location", 209, location, "expect 210 4\n");
    Payload options(221);
    for (size_t i = 4; i < 17; i++) options.U8(i, 255); // the registration entries as they are
    options.Text(17, "DEMO ARCADE").Text(68, "1 MAIN STREET").Text(119, "OSLO").Text(170, "CALL 555-0100");
    s += Step("registration options and location lines (no reply)", 177, options, "");
    // Everything out of range but the volume: only the volume changes.
    Payload setup(375);
    for (size_t i = 4; i < 279; i++) setup.U8(i, 255);
    // Has to follow the loop, which would otherwise put 255 over it.
    setup.U8(10, 100);
    s += Step("the setup options", 513, setup, "expect 514 375\n");
    s += Step("the game prices: game 0 at one credit", 529, Payload(6).U8(4, 0).U8(5, 1), "expect 530 206\n");
    Payload dial(315);
    dial.Text(4, "ATZ").Text(104, "9,").Text(115, "555-0100").Text(238, "127.0.0.1").Text(279, "127.0.0.1");
    dial.U8(311, 3);
    s += Step("the dial-up settings: call at 03:00", 545, dial, "expect 546 315\n");
    s += Step("a dial-up account (applied only to an account the service issued)", 2561,
        Payload(4 + 100 + 41).Text(4, "demo").Text(104, "demo-password"), "");
    std::string billing = "Rallyvanta tournament service - demo billing\nNo charges this month.\n";
    // The text is padded with zeros to 1500 bytes. The fetch further down expects 1516, which is
    // 16 more, so the two sizes belong together.
    Payload bill(4 + 1500);
    bill.Text(4, billing);
    s += Step("the billing text (no reply)", 2577, bill, "");
    std::string hello = "Hello from the tournament service\n";
    s += Step(
        "a file sent to the machine", 273, FileRequest("/var/orvel/rallyvanta/updates/welcome.txt"), "expect 275 4\n");
    Payload chunk(16 + hello.size());
    // Three numbers go ahead of the data: 0, 34 and 34 for the 34 bytes of hello. The end packet
    // below has 34, 34 and 0 and no data.
    chunk.U32(4, 0).U32(8, uint32_t(hello.size())).U32(12, uint32_t(hello.size())).Text(16, hello);
    s += Step("its bytes", 274, chunk, "expect 275 4\n");
    Payload end(16);
    end.U32(4, uint32_t(hello.size())).U32(8, uint32_t(hello.size()));
    s += Step("its end", 274, end, "expect 275 4\n");
    s += Step("a file fetched from the machine: the billing text", 257,
        FileRequest("/var/orvel/rallyvanta/database/operate.txt"), "expect 258 1516\n");
    s += Step("its end", 259, Payload(4), "expect 258 16\n");
    s += Step("an old file removed", 289, FileRequest("/var/orvel/rallyvanta/updates/old.txt"), "expect 290 4\n");
    const char bye[] = "COMPLETE.";
    // sizeof counts the terminating zero, so ten payload bytes are sent, and the explicit length
    // keeps that zero in the string.
    s += Step("goodbye", 65281, Payload(4 + sizeof bye).Text(4, std::string(bye, sizeof bye)), "expect 65282 4\n");
    return s;
}

// Keeps the lines in the order given and does not sort them. With no lines there is no ranking
// packet, just the first and the last mark.
std::string RankingsCallScript(const std::vector<RankingLine>& lines)
{
    // The most lines a ranking packet holds, and the size of one.
    const size_t kPerPacket = 481, kLine = 34;
    std::string s;
    // Without the service's minute: the machine's clock is left alone.
    s += Step("login", 17, Payload(4), "expect 18 166\n");
    s += Step("the machine's tournaments", 65, Payload(4), "expect 66 142\n");
    s += Step("new players registered at the machine", 81, Payload(4), "expect 82\n");
    s += Step("the machine's local scores", 103, Payload(4), "expect 104\n");
    s += "# the group rankings\nmark\n";
    // 1000 lines make packets of 481, 481 and 38 lines, the last one 4 + 38 * 34 = 1296 bytes
    // long; with the marks at start and goodbye that gives five marks.
    for (size_t first = 0; first < lines.size(); first += kPerPacket) {
        const size_t count = std::min(kPerPacket, lines.size() - first);
        Payload p(4 + count * kLine);
        for (size_t i = 0; i < count; i++) {
            const RankingLine& l = lines[first + i];
            // An offset in the packet, header included: the second line starts at 38, its scores
            // fill 52 to 71 and the third line follows at 72.
            const size_t at = 4 + i * kLine;
            p.U16(at, l.Group).U32(at + 2, l.Tourn).U32(at + 6, l.Player).U32(at + 10, l.Rank);
            for (int k = 0; k < 5; k++) p.U32(at + 14 + 4 * size_t(k), l.Scores[k]);
        }
        s += ScriptedService::Packet(115, p.Bytes) + "expect 116 4\nmark\n";
    }
    const char bye[] = "COMPLETE.";
    s += Step(
        "goodbye", 65281, Payload(4 + sizeof bye).Text(4, std::string(bye, sizeof bye)), "expect 65282 4\nmark\n");
    return s;
}
