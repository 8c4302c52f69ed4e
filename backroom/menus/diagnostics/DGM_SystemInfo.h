// System information: processor, board and memory from the kernel's
// /proc files, and the devices of the hardware description file. Any touch
// leaves.
#pragma once
#include "MenuSystem.h"

class DGM_SystemInfo : public MenuSystem {
public:
    DGM_SystemInfo(KorbaGlobals* globals, MenuSystem* parent);
    ~DGM_SystemInfo() override;

    // The processor line from the three values of /proc/cpuinfo.
    static void FormatProcessor(const char* vendor, const char* model, const char* mhz, char* out, int size);

protected:
    void Open() override;

private:
    void UpdateSystemInfo();
};
