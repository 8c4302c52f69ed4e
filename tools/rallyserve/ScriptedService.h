// A stand-in tournament service: it accepts one call on loopback and plays
// the service's side from a script, checking each reply of the machine.
//
// Script, one step a line ('#' comments):
//   send TYPE [HEX]       a packet: header (TYPE, 4 + payload) and the payload
//   raw HEX               bytes as they are (wrong lengths, split headers)
//   expect TYPE [LENGTH]  one packet from the machine, type and total length
//                         checked (any length when not given)
//   maybe TYPE [LENGTH]   as expect, but a machine that hangs up (or stays
//                         silent) instead is no failure: the script goes on,
//                         so a later step sees what a machine that should
//                         have ended the call still answers
//   sleep MS              silence
//   mark                  note the moment this point is reached (Marks())
//   hold                  wait until the test lets the script go on
//                         (Release(); at most 20 s, else a failure)
//   close                 hang up at once (an early goodbye)
//   reset                 hang up with a reset of the connection
// A failed check ends the script; Failures() says what failed.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ScriptedService {
public:
    // Listens on host:port (host a dotted loopback address; port 0: any free
    // port). Tests that must use a fixed port give each machine its own
    // loopback address.
    explicit ScriptedService(int port = 0, const char* host = "127.0.0.1");
    ~ScriptedService();
    int Port() const { return port_; }
    bool Listening() const { return listener_ >= 0; }
    // Accepts one call (waiting at most acceptMs) and runs the script.
    // True when every step passed.
    bool Run(const std::string& script, int acceptMs = 30000);
    const std::vector<std::string>& Failures() const { return failures_; }
    // Every packet the machine sent, whole.
    const std::vector<std::vector<uint8_t>>& Received() const { return received_; }
    // The moments the script's marks were reached, in order; safe to read
    // from another thread while the script runs.
    std::vector<std::chrono::steady_clock::time_point> Marks() const;
    // Lets a held script go on (or the next hold pass at once); safe from
    // another thread.
    void Release();

    // Script helpers.
    static std::string Hex(const void* data, size_t size);
    static std::string Packet(uint16_t type, const std::vector<uint8_t>& payload);

private:
    bool ReadPacket(int fd, std::vector<uint8_t>& out, int ms);
    int port_ = 0;
    int listener_ = -1;
    std::vector<std::string> failures_;
    std::vector<std::vector<uint8_t>> received_;
    mutable std::mutex marksLock_;
    std::vector<std::chrono::steady_clock::time_point> marks_;
    std::condition_variable released_;
    bool release_ = false;
};

// The steps of a whole call as a real one makes them, for the demo.
std::string WholeCallScript();

// One line of the service's group rankings.
struct RankingLine {
    uint16_t Group; // 0..2
    uint32_t Tourn;
    uint32_t Player;
    uint32_t Rank;
    uint32_t Scores[5];
};
// A nightly call whose weight is the rankings: the login, the machine's new
// players and local scores, then `lines` in full packets (481 lines each, a
// mark before the first and after each packet's acknowledgement), and the
// goodbye "COMPLETE." (a mark once it is answered).
std::string RankingsCallScript(const std::vector<RankingLine>& lines);
