/*
 * Turns a short text file into eight bytes, zeroing them first so that every early return leaves
 * the all-zero identity.
 */
#include "MachineHardwareId.h"

#include <cstdio>
#include <cstring>

#include "MachineRoot.h"

void MachineHardwareId(uint8_t out[8])
{
    memset(out, 0, 8);
    FILE* f = fopen(MachinePath("/var/config/hardware.id").c_str(), "r");
    if (!f) return;
    char text[32] = {};
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    while (n && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = 0;
    // Checked before decoding, since %2x would also take blanks or a sign; "0011223344aabb" counts
    // 14 and is refused.
    if (n != 16 || strspn(text, "0123456789abcdefABCDEF") != 16) return;
    for (int i = 0; i < 8; i++) {
        unsigned v = 0;
        sscanf(text + 2 * i, "%2x", &v);
        out[i] = uint8_t(v);
    }
}
