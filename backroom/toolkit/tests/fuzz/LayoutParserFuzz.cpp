// Any bytes as a layout file: the parser and the layout checks must report,
// never read past the data or crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LayoutParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<LayoutEntry> entries;
    std::vector<LayoutProblem> problems;
    std::vector<int> made;
    if (ParseLayoutData(reinterpret_cast<const char*>(data), size, entries, problems))
        CheckLayoutEntries(entries, problems, &made);
    return 0;
}
