// The diagnostics category (root sub-menu 107, frame cats/diagnostics/
// diagnostics.layout on layer 2000): its first screen and the tests it
// opens, each a screen of its own (DGM_*.h).
#pragma once
#include "MenuSystem.h"

enum : int {
    DIAG_VIDEO = 101,
    DIAG_IO = 102,
    DIAG_CALIBRATE = 103,
    DIAG_TOUCH_TEST = 104,
    DIAG_ERROR_LOG = 105,
    DIAG_CHECKSUM = 106,
    DIAG_SYSTEM_INFO = 107,
};

extern const char* const DIAGNOSTICS_DIR;

class DiagnosticsMenu : public MenuSystem {
public:
    DiagnosticsMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~DiagnosticsMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class DGM_Main : public MenuSystem {
public:
    DGM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~DGM_Main() override;

protected:
    void Open() override;
};
