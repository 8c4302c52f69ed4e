// Screen transitions for game modules and screens: a cross-fade between two
// pictures of one size, and a zoom that grows (or shrinks) a picture in steps
// inside a video buffer. Both draw through Bitmap::Display, so translucency
// works on transparent pictures and on compressed pictures in video buffers.
// The caller drives the steps and the timing.
//
// Promises: a cross-fade built from pictures of different sizes, or with no
// steps, draws nothing; a step outside the range is refused with a message.
// A zoom keeps at most 50 steps and only ever copies the rectangle of the
// frame it has drawn to the screen.
// Owns: neither owns its pictures; the cross-fade owns its fade tables.
// Callers keep the pictures alive for the object's life.
#pragma once
#include <cstdint>

class Bitmap;

class crossfade_class {
public:
    crossfade_class(Bitmap* first, Bitmap* second, int steps, int x, int y);
    ~crossfade_class();
    crossfade_class(const crossfade_class&) = delete;
    crossfade_class& operator=(const crossfade_class&) = delete;

    // Draws step i (0..steps) at x, y (0 = the default position); the
    // result of the last draw, 0 when nothing was drawn.
    int show(int i, int x, int y);

    // Fields, in the machine's order. 0: from the second picture to the
    // first; non-zero: from the first to the second.
    uint8_t reverse = 0;
    int32_t x = 0, y = 0;
    int32_t steps = 0;
    Bitmap* first = nullptr;
    Bitmap* second = nullptr;
    uint8_t* firstFade = nullptr;
    uint8_t* secondFade = nullptr;
    int32_t width = 0, height = 0;
};

class Zoom_Class {
public:
    static constexpr int MAX_STEPS = 50;
    struct Frame {
        int32_t x, y, w, h;
    };

    // Frames from a start size about (x, y) to an end size about the end
    // centre; -1 for endW/startW (endH/startH) takes the picture's own size
    // and a 1/steps share of it, -1 for endX (endY) keeps the centre.
    Zoom_Class(
        Bitmap* b, int x, int y, int steps, short vb, int endW, int endH, int startW, int startH, int endX, int endY);
    ~Zoom_Class();
    Zoom_Class(const Zoom_Class&) = delete;
    Zoom_Class& operator=(const Zoom_Class&) = delete;

    // Draws the next count frames into the video buffer (which stays the
    // current target); false when fewer than count frames are left.
    bool Zoom(int count, int, unsigned char fade);
    // Copies the rectangle of the frame at the current step from the current
    // video buffer to the same place on the screen.
    void Display();

    // Fields, in the machine's order.
    int32_t Current = 0;
    int32_t Steps = 0;
    Bitmap* Bmp = nullptr;
    int16_t VB = 255;
    Frame Frames[MAX_STEPS + 1] = {};
};
