// Any bytes as the installation's [tournament] settings (factory.cfg), as the
// service login file and as a path the service names for a transfer.
// Input: u16 little-endian length A, A bytes of factory.cfg, u16 length B,
// B bytes of service.login, the rest the path.
// The settings must stay in range, the login text is 24 lower-case letters
// or nothing, and a path is allowed only inside an allowed folder.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "MachineRoot.h"
#include "OfflineRoot.h"
#include "ServiceConfig.h"

namespace {

const char kConfig[] = "/usr/local/share/orvel/config/";

void Put(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = MachinePath(std::string(kConfig) + name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    if (size && write(fd, data, size) != ssize_t(size)) std::abort();
    close(fd);
}

// Takes a u16-prefixed part off the front of the input.
size_t Part(const uint8_t*& data, size_t& size)
{
    if (size < 2) return 0;
    size_t n = data[0] | size_t(data[1]) << 8;
    data += 2;
    size -= 2;
    if (n > size) n = size;
    return n;
}

void MakeMachine()
{
    static testsupport::OfflineRoot root("korba-serviceconfig-fuzz");
    MakeFolders(MachinePath(kConfig));
    // The default folders, one with a file and a link leading out of it.
    for (const char* f : {"/var/orvel/rallyvanta", "/var/orvel/ads", "/var/orvel/updates", "/var/orvel/other"})
        MakeFolders(MachinePath(f));
    close(open(MachinePath("/var/orvel/updates/a.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    close(open(MachinePath("/var/orvel/other/b.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (symlink("../other/b.dat", MachinePath("/var/orvel/updates/out").c_str()) != 0) std::abort();
    if (symlink("../other", MachinePath("/var/orvel/ads/dir").c_str()) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool made = (MakeMachine(), true);
    (void)made;
    size_t n = Part(data, size);
    Put("factory.cfg", data, n);
    data += n;
    size -= n;
    n = Part(data, size);
    Put("service.login", data, n);
    data += n;
    size -= n;
    const std::string path(reinterpret_cast<const char*>(data), size);

    const ServiceTransferSettings s = ReadServiceTransferSettings();
    if (s.MaxFileBytes == 0 || s.MaxFileBytes > 0x7FFFFFFFu) std::abort();
    for (const std::string& f : s.Folders)
        if (f.empty() || f[0] != '/') std::abort();

    char login[kLoginTextLength + 8];
    std::memset(login, 'x', sizeof login);
    const bool read = ReadServiceLoginText(login, sizeof login);
    for (size_t i = 0; i < sizeof login; ++i) {
        const bool letter = login[i] >= 'a' && login[i] <= 'z';
        if (read && i < size_t(kLoginTextLength) ? !letter : login[i] != 0) std::abort();
    }

    std::string host, why;
    const bool allowed = ConfineServicePath(path.c_str(), host, why);
    if (allowed != why.empty()) std::abort();
    if (allowed) {
        // The answer, and the file it leads to where one exists, lie strictly
        // inside one of the allowed folders as they resolve on disk.
        const auto inside = [&s](const std::string& p) {
            for (const std::string& f : s.Folders) {
                char real[PATH_MAX];
                if (!realpath(MachinePath(f).c_str(), real)) continue;
                const size_t len = std::strlen(real);
                if (p.size() > len + 1 && p.compare(0, len, real) == 0 && p[len] == '/') return true;
            }
            return false;
        };
        char target[PATH_MAX];
        const std::string reached = realpath(host.c_str(), target) ? target : host;
        if (!inside(host) || !inside(reached)) std::abort();
    }
    return 0;
}
