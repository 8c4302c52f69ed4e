// Any byte string as a phrase table: loading and lookups must not crash or
// read outside the table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "NVRAMImage.h"
#include "kglob.h"
#include "langtran.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = tmpfile();
    if (!f) return 0;
    fwrite(data, 1, size, f);
    rewind(f);
    KGlob.FallbackLanguage = 1;
    for (uint32_t& s : KGlob.SubstituteLanguage) s = 1;
    UniversalTranslator t;
    t.SetLanguage(2);
    t.LoadInfoFromDBF(f, 0x3 | 0x20000 | 0x10);
    fclose(f);
    for (uint32_t lang : {1u, 2u, 0x20000u, 0u, 0x80000000u}) {
        t.Translate("Play", lang);
        t.Translate("", lang);
    }
    if (t.Rows > 0 && t.Table[0]) t.Translate(t.Table[0], 2);
    return 0;
}
