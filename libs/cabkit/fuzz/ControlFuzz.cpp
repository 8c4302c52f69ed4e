// Control-FIFO bytes in any cut: every parsed command must stay inside the
// ranges the board indexes with.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ControlLine.h"
#include "cabkit.h"

static void Check(const CabCommand& c)
{
    bool ok = true;
    switch (c.kind) {
    case CabCommand::Coin:
        ok = c.a >= 0 && c.a < CAB_CHANNELS;
        break;
    case CabCommand::Jam:
        ok = c.a >= 0 && c.a <= 255;
        break;
    case CabCommand::Input:
        ok = c.a >= 1 && c.a <= 8 && (c.b == 0 || c.b == 1);
        break;
    case CabCommand::Dip:
        ok = (c.a == 1 || c.a == 2) && c.b >= 0 && c.b <= 255;
        break;
    case CabCommand::Card:
        ok = !c.text.empty() && c.text.size() <= CAB_SWIPE_MAX;
        break;
    case CabCommand::Unknown:
    case CabCommand::Invalid:
        break;
    }
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the read size, as the FIFO hands data over in
    // whatever pieces the writers and the kernel make.
    size_t chunk = size ? data[0] % 64 + 1 : 1;
    CabLineSplitter s;
    std::vector<std::string> lines;
    for (size_t i = 1; i < size; i += chunk) {
        size_t n = size - i < chunk ? size - i : chunk;
        s.Feed(reinterpret_cast<const char*>(data + i), n, lines);
    }
    for (const std::string& l : lines) {
        if (l.size() > CabLineSplitter::LINE_MAX) abort();
        Check(ParseCabLine(l));
    }
    return 0;
}
