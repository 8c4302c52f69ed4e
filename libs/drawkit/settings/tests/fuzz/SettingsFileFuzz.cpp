// Feeds arbitrary bytes to the settings-file readers: as the settings file
// and as its backup, through the start-up load with its recovery, and back
// out through a save.
#include "CoreGlobals.h"
#include "FuzzRoot.h"
#include "NVRAMImage.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string root = FuzzRoot();
    std::string file = root + "/var/config/nvram.dat";
    std::string backup = root + "/home/zolt/var.bak/config/nvram.dat";
    testsupport::ResetCoreGlobals();

    PutFile(file, data, size);
    PutFile(backup, data, size);
    NVLoadGoodCopy();
    NVCheckOK();
    GetNVRAM();
    if (NVRAMData.SystemVolume < 1 || NVRAMData.SystemVolume > 127 || NVRAMData.QuickopPIN == 0) abort();
    PutNVRAM();
    if (!NVCheckOK()) abort();

    PutFile(file, data, size);
    char small[64];
    NVRead(small, int(sizeof small));
    NVRead(nullptr, 0);
    NVWrite(nullptr, 0);
    if (!NVCheckOK()) abort();
    return 0;
}
