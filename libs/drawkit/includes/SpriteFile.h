// Compressed sprite files (".spr"): a picture or a frame chain kept in its
// compressed span form, so that a picture installed as PCX, JPEG, IMG, TGA
// or FLC is decoded and compressed once and afterwards read straight in.
//
// File layout, all words little-endian u32:
//   0        version (2)
//   then per frame: size S, width, height, S bytes of span data
//   then two zero words (a size word of 0 ends the frames)
// Two older forms are read too: first word 0 = one picture in the
// single-picture form; first word neither 0 nor 2 = no version word, the
// file starts with frame 1's size.
//
// Promises: every size, side and span stream read from a file is checked
// against the bytes actually there before it is used; a bad frame ends the
// chain (frames before it are kept) with a message, never a crash. A source
// file is removed only after the whole compressed file was written, and only
// when it lies inside the machine's picture folders.
// Frames appended to a chain are new Bitmaps owned by whoever owns `first`
// (the world deletes whole chains through DeleteBmp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class Bitmap;

constexpr uint32_t SPRITE_FILE_VERSION = 2;
constexpr size_t SPRITE_FILE_HEADER_BYTES = 4;   // the version word
constexpr size_t SPRITE_FRAME_HEADER_BYTES = 12; // size, width, height
constexpr size_t SPRITE_FILE_TRAILER_BYTES = 8;  // two zero words
static_assert(SPRITE_FRAME_HEADER_BYTES == 3 * sizeof(uint32_t), "frame header is three words");

// trans bits
enum : unsigned char {
    SPRITE_TRANS = 0x01,
    SPRITE_DARKEN = 0x40,
};

// Fills `first` (an empty Bitmap) with the picture `name`, converting a
// source picture to the compressed sprite file on first use. 1 when a
// picture was loaded, 0 when there is none (first untouched).
int LoadSpritexx(char* name, unsigned char trans, float thin, Bitmap* first);
// Writes the chain from `first` as the compressed sprite file of `name`;
// true only when the whole file was written.
bool SaveCompAnim(char* name, Bitmap* first);
// Reads the compressed sprite file of `name` into `first` and new frames;
// returns the number of frames taken (0: nothing loaded, first untouched).
int LoadCompAnim(char* name, unsigned char trans, Bitmap* first, float thin);

// Name rules, exposed for the tools and tests.
// The base path: the name itself when it starts with '/', else FileLoc + name.
std::string SpriteBasePath(const char* name);
// The compressed sprite file of a base path.
std::string SpriteFileOf(const std::string& base);
// The source file of kind ext (".pcx", ...) of a base path.
std::string SpriteSourceOf(const std::string& base, const char* ext);
// The name of numbered frame n (1, 2, ...) after the first frame's file
// name, or "" when the sequence cannot reach n.
std::string SpriteFrameName(const std::string& first, int n);
// True when `path` names a file inside the machine's picture folders
// (symbolic links and ".." resolved), where sources may be removed.
bool SpriteSourceRemovable(const std::string& path);
