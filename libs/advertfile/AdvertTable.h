// The advert editor's screen table (vbb.dat) and its rendered screens
// (vbbscrnNN.img): the one reader and writer of both formats, shared by the
// editor, the advert show and the sample generator.
//
// vbb.dat is six ScreenData records of 1,972 bytes, little-endian, no header.
// The show uses only each record's display time; the rest is the editor's.
// Everything read from a table goes through DecodeAdvertScreen, which bounds
// every text field, clamps the counts and refuses picture names that would
// lead out of the picture folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct AdvertElementData {
    char Name[41];            // clip-art base name, or the text (markup) itself
    char FontName[43];        // "Bureau", "Eukalyptus", "Pinus Nigra", "Parrotia"
    int32_t Size;             // 1 small, 2 medium, 3 large
    int32_t Justify;          // 1 free, 2 left, 3 centred, 4 right
    int32_t Red, Green, Blue; // offsets from full intensity, -255..0
    int32_t Type;             // 0 clip art, 1 text
    int32_t X, Y;
    int32_t Depth;
};

struct AdvertScreenData {
    int32_t ElementCount;    // 0..16
    uint32_t DisplaySeconds; // 0: the screen is not shown
    char Background[44];     // base name of the background picture
    AdvertElementData Elements[16];
};
#pragma pack(pop)

static_assert(sizeof(AdvertElementData) == 120, "an advert element record is 120 bytes");
static_assert(offsetof(AdvertElementData, Size) == 84, "size command at byte 84");
static_assert(offsetof(AdvertElementData, Type) == 104, "type at byte 104");
static_assert(offsetof(AdvertElementData, Depth) == 116, "depth at byte 116");
static_assert(sizeof(AdvertScreenData) == 1972, "an advert screen record is 1,972 bytes");
static_assert(offsetof(AdvertScreenData, DisplaySeconds) == 4, "display time at byte 4");
static_assert(offsetof(AdvertScreenData, Elements) == 52, "elements from byte 52");

inline constexpr int kAdvertScreens = 6;
inline constexpr size_t kAdvertTableSize = kAdvertScreens * sizeof(AdvertScreenData);
static_assert(kAdvertTableSize == 11832, "the advert table is 11,832 bytes");

// A screen is shown at most this long, whatever its record says.
inline constexpr uint32_t kAdvertLongestSeconds = 3600;

// The display times of a table image of `size` bytes: only whole records
// count, the others (and every screen past a short table) stay 0; times are
// clamped to kAdvertLongestSeconds. Answers the number of whole records.
int ParseAdvertTable(const uint8_t* data, size_t size, uint32_t seconds[kAdvertScreens]);

// Reads the machine's advert table read-only; false (all times 0) when it
// cannot be opened. A short table is reported and its whole records used.
bool ReadAdvertTable(uint32_t seconds[kAdvertScreens]);

// The machine path of rendered advert screen `screen` (vbbscrnNN.img).
void AdvertScreenPath(int screen, char* out, size_t size);

// The size fields of an IMG picture (its first 8 bytes) against the file's
// length: true when they fit the screen and agree with the length.
bool AdvertImageFits(const uint8_t header[8], long long fileSize);

// An IMG picture is taken only when its size fields fit the screen (1..640
// by 1..480) and agree with the file's length; checked before anything is
// allocated for it. False with a message otherwise.
bool AdvertImageAcceptable(const char* path);

// The rendered screens are full IMG pictures of the screen's size.
inline constexpr int kAdvertScreenW = 640;
inline constexpr int kAdvertScreenH = 480;
inline constexpr size_t kAdvertScreenFileSize = 8 + 2u * kAdvertScreenW * kAdvertScreenH;
inline constexpr int kAdvertMaxElements = 16;
inline constexpr int kAdvertMaxText = 40;
inline constexpr char kAdvertDefaultBackground[] = "backa";

// One screen record with every field in range for use: texts NUL-terminated
// within their fields, the element count within 0..16, colour offsets within
// -255..0, and a picture name that names no folder (an unsafe background
// becomes "backa", an unsafe clip-art name becomes empty and so loads no
// picture). Text elements keep their text, which never names a file.
struct AdvertElementRecord {
    char Name[kAdvertMaxText + 1];
    char FontName[43];
    int32_t Size, Justify, Red, Green, Blue, Type, X, Y, Depth;
};
struct AdvertScreenRecord {
    int32_t ElementCount;
    uint32_t DisplaySeconds;
    char Background[44];
    AdvertElementRecord Elements[kAdvertMaxElements];
};

// Whether a base name from outside may name a picture: a plain name of 1 to
// 43 letters, digits, '_', '-', '.' and blanks, not starting with '.' and
// without "..".
bool AdvertPictureNameSafe(const char* name);

// The record of a screen that was never edited.
void DefaultAdvertScreen(AdvertScreenRecord* out);
// One 1,972-byte record (of `size` bytes available; fewer give the default
// screen) into its bounded form. Answers false when something had to be
// mended (the caller may report it).
bool DecodeAdvertScreen(const uint8_t* record, size_t size, AdvertScreenRecord* out);
// The bounded form back into 1,972 bytes; unused bytes are zero.
void EncodeAdvertScreen(const AdvertScreenRecord& in, uint8_t* record);

// The whole table image, read-only. A missing table gives six default
// screens and false with *why empty; a short one keeps its whole records,
// default screens after them, and false with the reason. A table that is
// there but cannot be read gives the defaults, false, the reason and
// *unreadable set: a writer must then leave the table and the rendered
// screens on show alone rather than replace them with empty ones.
bool LoadAdvertTableImage(uint8_t image[kAdvertTableSize], std::string* why, bool* unreadable = nullptr);
// Writes the table whole through a synced temporary file renamed over it
// (the folder is made when missing). False with the reason; the old table
// then stays as it was.
bool SaveAdvertTableImage(const uint8_t image[kAdvertTableSize], std::string* why);
// Writes rendered screen `screen` (0..5) from 640 x 480 5-6-5 pixels, rows
// top to bottom, the same way. False with the reason; the picture on show
// then stays.
bool SaveAdvertScreenImage(int screen, const uint16_t* pixels, std::string* why);
