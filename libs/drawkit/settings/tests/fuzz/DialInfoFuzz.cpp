// Feeds arbitrary bytes to the dial-in readers, as the live record and as a
// regional default, and checks that every text comes out terminated inside
// its field.
#include "CoreGlobals.h"
#include "DialInfo.h"
#include "FuzzRoot.h"
#include "NVRAMImage.h"
#include "kglob.h"

#include <cstdint>
#include <cstring>

namespace {

void CheckTexts(const _DIALINFO& r)
{
    if (strnlen(r.DialPrefix, sizeof r.DialPrefix) == sizeof r.DialPrefix
        || strnlen(r.AccessNumber, sizeof r.AccessNumber) == sizeof r.AccessNumber
        || strnlen(r.UserName, sizeof r.UserName) == sizeof r.UserName
        || strnlen(r.Password, sizeof r.Password) == sizeof r.Password
        || strnlen(r.ServerAddress, sizeof r.ServerAddress) == sizeof r.ServerAddress
        || strnlen(r.MachineId, sizeof r.MachineId) == sizeof r.MachineId
        || strnlen(r.ModemInit, sizeof r.ModemInit) == sizeof r.ModemInit)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string root = FuzzRoot();
    testsupport::ResetCoreGlobals();

    PutFile(root + "/var/orvel/rallyvanta/dialinfo.us", data, size);
    ReadInitConnect();
    CheckTexts(KGlob.DialInDefault);

    PutFile(root + "/var/orvel/rallyvanta/dialinfo.dat", data, size);
    ReadDialInSetup(&KGlob.DialIn, "/var/orvel/rallyvanta/dialinfo.dat", 1, DIALINFO_LIVE_SEED);
    CheckTexts(KGlob.DialIn);
    FILE* f = fopen((root + "/var/orvel/rallyvanta/dialinfo.dat").c_str(), "rb");
    if (f) {
        fseek(f, 0, SEEK_END);
        long written = ftell(f);
        fclose(f);
        if (size < 432 && written != 432) abort(); // a short live record is always repaired to a whole one
    }
    return 0;
}
