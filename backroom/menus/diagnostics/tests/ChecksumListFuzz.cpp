// Checksum list bytes in any form: every line is read to its end, the count
// matches the line feeds, and a valid record always has a token and a path
// that starts with '/'.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChecksumList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    ChecksumList list;
    list.Adopt(f);
    int feeds = 0;
    for (size_t i = 0; i < size; ++i) feeds += data[i] == '\n';
    if (list.CountRecords() != feeds) std::abort();
    std::string digest, path;
    size_t lines = 0;
    for (ChecksumList::Record r; (r = list.LoadNextRecord(digest, path)) != ChecksumList::End; ++lines) {
        if (r == ChecksumList::Valid && (digest.empty() || path.empty() || path[0] != '/')) std::abort();
        if (lines > size) std::abort();
    }
    return 0;
}
