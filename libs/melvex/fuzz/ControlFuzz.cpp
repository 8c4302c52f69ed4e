// Control-file bytes of any kind: the parser either refuses them or yields
// settings that are all inside the ranges the interface object stores.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MelvexControl.h"
#include "melvex.h"

// Aborts on a broken rule, because the fuzzer reports a crash as a finding. The request flag
// matters for Take, which must not turn up in the start list.
static void Check(const MxSetting& s, bool request)
{
    bool ok = true;
    switch (s.kind) {
    case MxSetting::Message:
        ok = s.text.size() < MX_MESSAGE_SIZE;
        break;
    case MxSetting::Log:
        ok = !s.text.empty() && s.text.size() <= MX_LOG_TEXT_MAX;
        break;
    case MxSetting::Volume:
        ok = s.number >= 0 && s.number <= 100;
        break;
    case MxSetting::Link:
        ok = s.number >= -128 && s.number <= 127;
        break;
    case MxSetting::Take:
        ok = request && s.number >= 1 && s.number <= 65535;
        break;
    default:
        ok = s.number >= 0 && s.number <= 255;
        break;
    }
    // The NUL search runs for every kind, as a NUL would cut the text short once it is used as a C
    // string.
    if (!ok || s.text.find('\0') != std::string::npos) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MxControl c;
    std::string error;
    bool ok = ParseMelvexControl(reinterpret_cast<const char*>(data), size, c, error);
    // The first test catches both mismatches, success with an error text and failure without one.
    // A failure must also leave both lists empty.
    if (ok != error.empty() || (!ok && (!c.start.empty() || !c.requests.empty()))) abort();
    for (const MxSetting& s : c.start) Check(s, false);
    for (const MxSetting& s : c.requests) Check(s, true);
    return 0;
}
