#include "ScriptedService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

bool SendAll(int fd, const uint8_t* p, size_t n)
{
    while (n) {
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

ScriptedService::ScriptedService(int port, const char* host)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof a;
    if (inet_pton(AF_INET, host, &a.sin_addr) != 1 || bind(listener_, (sockaddr*)&a, sizeof a) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, (sockaddr*)&a, &len) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
}

ScriptedService::~ScriptedService()
{
    if (listener_ >= 0)
        close(listener_);
}

std::string ScriptedService::Hex(const void* data, size_t size)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < size; i++) {
        snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(data)[i]);
        s += b;
    }
    return s;
}

std::string ScriptedService::Packet(uint16_t type, const std::vector<uint8_t>& payload)
{
    return "send " + std::to_string(type) + " " + Hex(payload.data(), payload.size()) + "\n";
}

bool ScriptedService::ReadPacket(int fd, std::vector<uint8_t>& out, int ms)
{
    out.clear();
    size_t want = 4;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < want) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        if (left <= 0)
            return false;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            return false;
        uint8_t buf[4096];
        ssize_t r = recv(fd, buf, want - out.size() < sizeof buf ? want - out.size() : sizeof buf, 0);
        if (r <= 0)
            return false;
        out.insert(out.end(), buf, buf + r);
        if (out.size() == 4) {
            want = size_t(out[2] | (out[3] << 8));
            if (want < 4)
                return false;
        }
    }
    return true;
}

bool ScriptedService::Run(const std::string& script, int acceptMs)
{
    failures_.clear();
    received_.clear();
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
        if (!(l >> op) || op[0] == '#')
            continue;
        if (op == "send" || op == "raw") {
            std::vector<uint8_t> bytes;
            if (op == "send") {
                unsigned type = 0;
                std::string hex;
                l >> type >> hex;
                std::vector<uint8_t> payload = FromHex(hex);
                size_t total = 4 + payload.size();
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
        } else if (op == "expect") {
            unsigned type = 0;
            long length = -1;
            l >> type;
            l >> length;
            std::vector<uint8_t> got;
            if (!ReadPacket(fd, got, 20000)) {
                failures_.push_back("line " + std::to_string(n) + ": no packet " + std::to_string(type));
                break;
            }
            received_.push_back(got);
            unsigned gotType = got[0] | (got[1] << 8);
            if (gotType != type || (length >= 0 && long(got.size()) != length)) {
                failures_.push_back("line " + std::to_string(n) + ": expected " + std::to_string(type) + "/" +
                                    std::to_string(length) + ", got " + std::to_string(gotType) + "/" +
                                    std::to_string(got.size()));
                break;
            }
        } else if (op == "sleep") {
            int ms = 0;
            l >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        } else if (op == "close") {
            break;
        } else {
            failures_.push_back("line " + std::to_string(n) + ": unknown step " + op);
            break;
        }
    }
    close(fd);
    return failures_.empty();
}

std::string WholeCallScript()
{
    std::string s = "# login with the service's minute\n";
    int16_t minute = 0;
    time_t now = time(nullptr);
    minute = int16_t(localtime(&now)->tm_min);
    s += ScriptedService::Packet(17, {uint8_t(minute), uint8_t(minute >> 8)});
    s += "expect 18 166\n";
    std::vector<uint8_t> t(498, 0);
    uint32_t id = 501, game = 3, status = 2;
    memcpy(&t[0], &id, 4);
    memcpy(&t[4], &game, 4);
    memcpy(&t[8], &status, 4);
    int32_t end = 7 * 86400;
    memcpy(&t[16], &end, 4);
    memcpy(&t[28], "DEMO CUP", 8);
    s += ScriptedService::Packet(33, t) + "expect 34 4\n";
    s += ScriptedService::Packet(65, {}) + "expect 66 142\n";
    s += ScriptedService::Packet(81, {}) + "expect 82\n";
    s += ScriptedService::Packet(103, {}) + "expect 104\n";
    s += ScriptedService::Packet(193, {}) + "expect 194\nexpect 195\n";
    s += ScriptedService::Packet(225, {}) + "expect 226 200\n";
    const char bye[] = "COMPLETE.";
    s += ScriptedService::Packet(65281, std::vector<uint8_t>(bye, bye + sizeof bye)) + "expect 65282 4\n";
    return s;
}
