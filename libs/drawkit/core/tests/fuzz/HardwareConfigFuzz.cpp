// Any bytes as hardware.cfg: the touch controller is one of the two kinds.
#include <cstdint>
#include <string>

#include "FuzzRoot.h"
#include "Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PutFile(FuzzRoot() + "/var/config/hardware.cfg", data, size);
    const int type = Get_Touch_Screen_Type();
    if (type != 0 && type != 1) __builtin_trap();
    return 0;
}
