// Any bytes as coins.cfg: every channel ends up mapped to one of the
// cabinet's coin inputs.
#include <cstdint>
#include <string>

#include "FuzzRoot.h"
#include "kglob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PutFile(FuzzRoot() + "/var/config/coins.cfg", data, size);
    LoadCoinMapping();
    static const uint16_t kInputs[] = {4, 8, 16, 32, 256, 512, 1024, 2048, 4096, 8192};
    for (int c = 0; c < COIN_CHANNELS; c++) {
        bool known = false;
        for (uint16_t bit : kInputs) known |= KGlob.CoinMapping[c] == bit;
        if (!known) __builtin_trap();
    }
    return 0;
}
