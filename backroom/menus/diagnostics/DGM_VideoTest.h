// The video test: nine full-screen patterns drawn straight on the display,
// each held until the next touch; the screen is put back afterwards.
#pragma once
#include "MenuSystem.h"

struct BITMAP;

class DGM_VideoTest : public MenuSystem {
public:
    DGM_VideoTest(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent) { }
    int Run() override;

    // The patterns in the order the test shows them.
    static constexpr int PATTERNS = 9;
    static void DrawPattern(BITMAP* target, int pattern);

private:
    void DoVideoTest();
    // Until the touch held now is released and the next one begins.
    void WaitMouseClick();
};
