// The tournament client as a library of its own: loaded into a process that
// holds only the core library, every symbol it needs must resolve at once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "NVRAMImage.h"
#include "kglob.h"

namespace {

TEST(RalvoLibrary, LoadsBesideTheCoreAndItsEntriesRun)
{
    // Something of the core in use, so that the process really holds it.
    NVRAMData.Options[OptTournament] = 0;
    void* lib = dlopen(RALVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();

    using FormatNum = void (*)(char*);
    auto format = reinterpret_cast<FormatNum>(dlsym(lib, "_Z12NT_FormatNumPc"));
    ASSERT_NE(format, nullptr) << dlerror();
    char text[16] = "1234567";
    format(text);
    EXPECT_STREQ(text, "1,234,567");

    using Supported = unsigned char (*)(unsigned char);
    auto supported = reinterpret_cast<Supported>(dlsym(lib, "_Z15NTournSupportedh"));
    ASSERT_NE(supported, nullptr) << dlerror();
    EXPECT_EQ(supported(0), 0) << "reads the core's settings image: option 20 is off";
    NVRAMData.Options[OptTournament] = 255;
    EXPECT_EQ(supported(0), 1);

    for (const char* entry : {"_Z8NT_Loginv", "_Z18NT_UpdateNTSettingv", "_Z17NT_IncrementPlaysh"})
        EXPECT_NE(dlsym(lib, entry), nullptr) << entry;
    dlclose(lib);
}

} // namespace
