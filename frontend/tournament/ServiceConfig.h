// What the tournament session takes from the installation rather than from
// the code: the folders the service may read, write and delete files in, the
// largest file it may send, the fixed login text shared with the service, and
// how the machine's clock is set.
//
// The folders and the size cap are in the [tournament] section of the
// installation's factory.cfg:
//     transfer_folders = /var/orvel/rallyvanta /var/orvel/ads ...
//     transfer_max_bytes = 16777216
// (machine-absolute folders, blank-separated). Without the setting the
// tournament data folder, the advert folder, the tournament picture folder and
// the updates folder are allowed.
//
// The login text lives in a file of its own, readable by its owner alone
// (/usr/local/share/orvel/config/service.login, 24 lower-case letters); it is
// never compiled in and never printed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr int kLoginTextLength = 24;

struct ServiceTransferSettings {
    std::vector<std::string> Folders; // machine-absolute
    uint32_t MaxFileBytes = 16u * 1024 * 1024;
};

// Read on every call, so a test or an operator change takes effect at once.
ServiceTransferSettings ReadServiceTransferSettings();

// Resolves a machine-absolute path named by the service to the host path it
// means (under the machine root), with "..", "." and symbolic links of its
// parent folders (and of the file itself, when it is a link) resolved. True
// only when the result lies inside one of the allowed folders; `why` then
// stays empty, else it says why the path was refused.
bool ConfineServicePath(const char* path, std::string& hostPath, std::string& why);

// The 24-letter login text into out (zero-filled to `size`); false (out all
// zero, a message naming the file only) when the file is missing, readable by
// others or not 24 lower-case letters.
bool ReadServiceLoginText(char* out, size_t size);

// Sets the machine's clock. On a simulated machine (a machine root is set)
// the host's clock is left alone and the time is appended to
// var/config/clock.log, where tests and the demo read it.
bool SetMachineClock(time_t when);

// The time a login sets the clock to: the minute the service gave, the hour
// kept unless the two minutes lie on either side of an hour's turn.
time_t NT_ServiceClockTarget(time_t now, int serverMinute);
