// Writes generated content in the forms the machine's loaders read: PCX
// (through Allegro), the raw IMG picture, 32-bit TGA with alpha, FLC
// animations (through FlcWriter) and PCM WAV sounds.
//
// Pictures are stored in the machine's 5-6-5 colour: a transparent picture
// has colour 0 wherever nothing was drawn (alpha below one half) and never
// elsewhere. Every writer returns false with a reason in *why on failure
// and leaves no partial file behind. Allegro must be installed first.
#pragma once
#include <string>
#include <vector>

#include "Canvas.h"

bool WritePcxPicture(const std::string& path, const Canvas& cv, bool trans, std::string* why);
bool WriteImgPicture(const std::string& path, const Canvas& cv, bool trans, std::string* why);
// Keeps the alpha channel as drawn (the rank pictures are alpha-blended).
bool WriteTgaPicture(const std::string& path, const Canvas& cv, std::string* why);
bool WriteFlcAnimation(const std::string& path, const std::vector<Canvas>& frames, int frameMs, std::string* why);

// A short tone: notes (semitone steps from startHz, evenly spread over the
// length) or, with no notes, a glide from startHz to endHz.
struct ToneShape {
    int LengthMs = 100;
    int StartHz = 440;
    int EndHz = 440;
    std::vector<int> Steps;
};
constexpr int kWaveRate = 22050;
bool WriteWavTone(const std::string& path, const ToneShape& tone, std::string* why);
std::vector<int> ParseSteps(const std::string& text);

// The 5-6-5 value a canvas pixel is stored as (0 only for transparency).
uint16_t StoredColour(uint32_t rgba, bool trans);
