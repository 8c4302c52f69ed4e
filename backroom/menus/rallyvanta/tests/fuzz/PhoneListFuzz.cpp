// Any bytes as the service's access number list. The entries array is sized
// exactly, so a write past the cap shows; every kept entry is a terminated,
// dialable number with a place and a rest, and no line is counted twice.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "PhoneList.h"

namespace {

bool Terminated(const char* field)
{
    return std::memchr(field, 0, sizeof(PhoneListEntry::Number)) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the cap, so that a full list is reached with
    // short inputs as well as the screen's own thousand entries.
    if (size == 0) return 0;
    const int max = data[0] % 2 ? 1000 : 1 + data[0] / 2 % 8;
    FILE* f = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (!f) return 0;
    std::unique_ptr<PhoneListEntry[]> entries(new PhoneListEntry[max]);
    int skipped = 0;
    const int count = ReadPhoneList(f, entries.get(), max, &skipped);
    std::fclose(f);
    size_t lines = 1;
    for (size_t i = 1; i < size; ++i) lines += data[i] == '\n';
    if (count < 0 || count > max || skipped < 0 || size_t(count) + size_t(skipped) > lines) std::abort();
    for (int i = 0; i < count; ++i) {
        const PhoneListEntry& e = entries[i];
        if (!Terminated(e.Number) || !Terminated(e.Place) || !Terminated(e.Rest)) std::abort();
        if (!IsDialableNumber(e.Number) || !e.Place[0] || !e.Rest[0]) std::abort();
    }
    return 0;
}
