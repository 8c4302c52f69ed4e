// The entries into the front end's touch-screen calibration and touch test.
// Both routines belong to the front end and own the display until they
// return; a program that runs the operator code without the front end links
// stand-ins that only say so (backroom/standalone/FrontEndShim.cpp).
#pragma once
#include "MenuSystem.h"

// The front end's routines (exported by korba).
int Calibrate_TouchScreen(unsigned char keep);
int Test_TouchScreen();

class DGM_TouchScreenCal : public MenuSystem {
public:
    DGM_TouchScreenCal(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent) { }
    int Run() override;
};

class DGM_TouchScreenTest : public MenuSystem {
public:
    DGM_TouchScreenTest(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent) { }
    int Run() override;
};
