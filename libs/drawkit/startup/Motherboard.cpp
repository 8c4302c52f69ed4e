#include <cstdio>
#include <cstring>

#include "MachineRoot.h"
#include "velastart.h"

int foundinfile(char* text, char* path)
{
    if (!text || !path) return 0;
    FILE* f = std::fopen(MachinePath(path).c_str(), "r");
    if (!f) {
        std::printf("Cannot open proc\n");
        return 0;
    }
    // A longer line is looked at in 400-character pieces, as the old reader
    // did; chip names are far shorter than that.
    char line[401];
    int found = 0;
    while (!found && std::fgets(line, sizeof line, f))
        if (std::strstr(line, text)) found = 1;
    std::fclose(f);
    return found;
}

namespace {

bool Present(const char* name)
{
    char text[64];
    char path[] = "/proc/pci";
    std::snprintf(text, sizeof text, "%s", name);
    return foundinfile(text, path) != 0;
}

} // namespace

uint8_t Get_Motherboard_Type()
{
    if (Present("82439TX") && (Present("Rage IIC") || Present("264VT3")) && Present("82371")) return 1;
    if (Present("82437VX") && Present("Trio 64") && Present("82371")) return 2;
    if (Present("VT8501") && Present("VT82C686") && Present("CyberBlade")) return 3;
    if (Present("82801") && Present("82810") && Present("CM8738")) return 4;
    return 0;
}
