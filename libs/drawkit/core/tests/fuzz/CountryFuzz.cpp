// Any bytes as country.cfg: the country code names a regional dial-in file.
#include <cstdint>
#include <cstring>
#include <string>

#include "DialInfo.h"
#include "FuzzRoot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PutFile(FuzzRoot() + "/var/config/country.cfg", data, size);
    const char* file = DialInfoRegionFile(MachineCountryCode());
    if (!file || !file[0] || std::strchr(file, '/')) __builtin_trap();
    return 0;
}
