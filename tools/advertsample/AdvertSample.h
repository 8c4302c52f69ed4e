// The sample advert show a stand-in machine ships: two screens of two text
// lines each, over a gradient, as the advert editor would render them.
#pragma once
#include <cstdint>

#include "Canvas.h"

struct SampleText {
    const char* Text;
    int Size; // 1 small, 2 medium, 3 large
    int X, Y;
    int Red, Green, Blue; // offsets from full intensity, the editor's palette
};

struct SampleScreen {
    uint32_t Seconds;
    const char* Background;
    int TopHue, BottomHue;
    SampleText Lines[2];
};

constexpr int kSampleScreens = 2;
extern const SampleScreen kSampleScreen[kSampleScreens];

// The advert show's exit and next buttons stand over every screen from
// (560, 15), 70 x 140: a screen's texts keep clear of them.
constexpr int kShowButtonsX = 560, kShowButtonsY = 15, kShowButtonsW = 70, kShowButtonsH = 140;

// The screen as the editor's full-screen view renders it: the background
// with the text lines centred across the screen; without its lines when
// asked (to find where they lie).
Canvas RenderSampleScreen(const SampleScreen& s, bool withLines = true);
