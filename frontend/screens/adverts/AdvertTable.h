// The advert editor's screen table (vbb.dat) as the advert show reads it,
// and the check every advert picture from outside passes before it is
// loaded.
//
// vbb.dat is six ScreenData records of 1,972 bytes, little-endian, no header.
// The show uses only each record's display time; the rest is the editor's.
#pragma once
#include <cstddef>
#include <cstdint>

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
