// The machine's 8-byte hardware identity, sent to the tournament service at
// login. This build has no identity chip: the identity is the 16 hex digits
// of MachinePath("/var/config/hardware.id"); a missing or malformed file
// gives eight zero bytes.
#pragma once
#include <cstdint>

void MachineHardwareId(uint8_t out[8]);
