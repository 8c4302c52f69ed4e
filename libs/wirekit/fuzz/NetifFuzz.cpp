// Any bytes as the machine's interface table: lookups answer an address only
// for a well-formed line, setting an address writes a table that reads back
// with that address, and the other interfaces keep theirs.
// Input: the table; its first word also names an interface to look up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "TempMachineRoot.h"
#include "wirekit.h"

namespace {

std::string TablePath()
{
    static testsupport::TempMachineRoot root("korba-netif-fuzz");
    static const std::string path = [] {
        if (!root.Ok() || !MakeFolders(MachinePath("/var/config"))) std::abort();
        return MachinePath(machine::kNetworkInterfacesFile);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TablePath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::string first;
    for (size_t i = 0; i < size && i < 40 && data[i] > ' '; ++i) first += static_cast<char>(data[i]);

    CNetworkInterfaces table;
    const uint32_t eth0 = table.GetAddress("eth0");
    const uint32_t eth0Broadcast = table.GetBroadcast("eth0");
    const uint32_t named = table.GetAddress(first.c_str());
    const uint32_t namedBroadcast = table.GetBroadcast(first.c_str());
    // An interface is listed with both addresses or not at all.
    if ((eth0 == 0) != (eth0Broadcast == 0) || (named == 0) != (namedBroadcast == 0)) std::abort();

    const uint32_t address = 0x7F000011u + (size & 0xFF);
    if (table.SetAddress("eth0:0", address)) {
        if (table.GetAddress("eth0:0") != address || table.GetBroadcast("eth0:0") == 0) std::abort();
        if (table.GetAddress("eth0") != eth0 || table.GetBroadcast("eth0") != eth0Broadcast) std::abort();
        if (first != "eth0:0" && table.GetAddress(first.c_str()) != named) std::abort();
    }
    // Names that could break a line of the table are refused.
    for (const char* bad : {"", "eth 0", "eth0\n1.2.3.4", "#eth0"})
        if (table.SetAddress(bad, address)) std::abort();
    return 0;
}
