// Any bytes as the dial-up profile: the reader answers one of its three
// codes, and a profile it takes names a far end it can dial.
// Input: the profile file; its first line is also tried as a profile name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "TempMachineRoot.h"
#include "modemkit.h"

namespace {

std::string ProfilePath()
{
    static testsupport::TempMachineRoot root("korba-profile-fuzz");
    static const std::string path = [] {
        if (!root.Ok() || !MakeFolders(MachinePath(machine::kDialProfilesFolder))) std::abort();
        return MachinePath(std::string(machine::kDialProfilesFolder) + "Ralvo");
    }();
    return path;
}

bool Known(int code)
{
    return code == 0 || code == 15 || code == 16;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ProfilePath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    const int code = PPP_Config("Ralvo");
    if (!Known(code) || !net_error[code]) std::abort();
    // Without a call started, the line reports nothing going on.
    if (PPP_Is_Dialing() != 0 || PPP_Is_Online() != 41) std::abort();

    std::string name;
    for (size_t i = 0; i < size && i < 64 && data[i] != '\n'; ++i) name += static_cast<char>(data[i]);
    const int other = PPP_Config(name.c_str());
    if (!Known(other)) std::abort();
    // A name that reaches outside the profiles' folder is never read.
    if (other == 0
        && name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_")
            != std::string::npos)
        std::abort();
    // A profile taken for another name cannot start a call under this one
    // (a call under its own name would dial whatever the bytes name).
    if (!(other == 0 && name == "Ralvo") && PPP_Start("Ralvo") != 40) std::abort();
    PPP_Stop();
    return 0;
}
