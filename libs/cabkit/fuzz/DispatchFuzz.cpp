// Control-FIFO bytes carried out by the board as its heartbeat would: every
// command stays inside the board's tables and the credits only grow.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ControlLine.h"
#include "CabTestHost.h"
#include "cabkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static USBIO* board = [] {
        setenv("KORBA_ROOT", "/nonexistent-korba-fuzz-root", 1);
        UseTestBooks();
        for (int c = 0; c < CAB_CHANNELS; c++) {
            Books.ChannelCoins[c] = uint8_t(c + 1);
            Books.ChannelCredits[c] = 1;
            Books.ChannelMeterPulses[c] = 1;
        }
        SetupCreditPulseWeights();
        return new USBIO;
    }();
    (void)board;
    const uint16_t before = Books.Credits;
    CabLineSplitter splitter;
    std::vector<std::string> lines;
    splitter.Feed(reinterpret_cast<const char*>(data), size, lines);
    for (const std::string& l : lines) CabApplyControlLine(l);
    if (Books.Credits < before && before < 60000) __builtin_trap();
    return 0;
}
