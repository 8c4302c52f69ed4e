// Any bytes as ntnvram.dat: the record read from it indexes its call log
// inside the ring and keeps its texts terminated.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzRoot.h"
#include "NTSysSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PutFile(FuzzRoot() + "/var/orvel/rallyvanta/ntnvram.dat", data, size);
    NT_SysSetup s;
    if (s.LogIndex < 0 || s.LogIndex >= NT_CALL_LOG_ENTRIES) __builtin_trap();
    for (const auto& line : s.LocationInfo)
        if (strnlen(line, sizeof line) == sizeof line) __builtin_trap();
    for (int k = -3; k < 3; k++) s.GetIndexedAttemptTime(char(k));
    return 0;
}
