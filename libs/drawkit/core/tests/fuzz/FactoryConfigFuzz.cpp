// Any bytes as the installation's factory.cfg: every value the reader keeps
// stays inside the range its users index with.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FactoryConfig.h"
#include "FuzzRoot.h"

// Writes the fuzzer's bytes to a file, loads it into a fresh FactoryConfig and traps when a value
// is out of range. The result of LoadFrom is ignored, so the limits must hold for a rejected file
// too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzRoot() + "/factory.cfg";
    PutFile(path, data, size);
    FactoryConfig c;
    c.LoadFrom(path.c_str());
    if (c.DefaultPrice > 15 || c.DefaultLanguageIndex > 24) __builtin_trap();
    if (c.ExceptionCount < 0 || c.ExceptionCount > FACTORY_MAX_EXCEPTIONS) __builtin_trap();
    if (c.LockoutValue < 0 || c.LockoutValue > 255) __builtin_trap();
    if (c.RecordKeyLength >= int(sizeof c.RecordKey)) __builtin_trap();
    // strnlen returns the full array size only when there is no terminator inside the array.
    if (strnlen(c.PartNumber, sizeof c.PartNumber) == sizeof c.PartNumber) __builtin_trap();
    if (strnlen(c.Revision, sizeof c.Revision) == sizeof c.Revision) __builtin_trap();
    for (const FactoryCoinChannel& ch : c.Channels)
        if (strnlen(ch.Description, sizeof ch.Description) == sizeof ch.Description) __builtin_trap();
    return 0;
}
