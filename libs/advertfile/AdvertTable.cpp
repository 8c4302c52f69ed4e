// Reading and writing the advert table and its rendered screens. Both come
// from outside the program as far as a reader knows (an older editor, the
// service's file transfer, a damaged disk), so sizes, counts and names are
// checked before they are used.
#include "AdvertTable.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ProgramReport.h"
#include "SafeFiles.h"

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. The bytes are widened before shifting, as a top byte of 128 or more would otherwise
// reach an int's sign bit. Bytes 2C 01 00 00 give 300.
uint32_t ReadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

// The inverse of ReadLE32: the lowest byte goes first, four bytes in all.
void PutLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Copies a fixed text field of `field` bytes into `out` of `room` bytes:
// whatever the file holds, the copy ends at the field's end (or the room's)
// with a NUL. Answers false when the field had no NUL of its own.
bool CopyField(char* out, size_t room, const uint8_t* field, size_t fieldSize)
{
    // The length test comes first, so a field without a NUL is not read past its end.
    size_t n = 0;
    while (n < fieldSize && field[n] != 0) ++n;
    const bool terminated = n < fieldSize;
    // The verdict above is taken before this cut, so text shortened to fit still counts as
    // terminated. room must be at least 1, since room - 1 would wrap at 0.
    if (n > room - 1) n = room - 1;
    std::memcpy(out, field, n);
    out[n] = 0;
    return terminated;
}

// Uses errno, so it has to be called before anything else can change it.
std::string Reason(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

} // namespace

// A slash is not among the accepted characters, so a name cannot lead into another folder. An
// empty name is refused here; callers that allow one test for it first.
bool AdvertPictureNameSafe(const char* name)
{
    // Only plain names reach a file call: Allegro's file functions read
    // their names as UTF-8 and "#" as the start of a data-file object, and a
    // name from a damaged table can hold any bytes.
    if (name == nullptr || name[0] == 0 || name[0] == '.' || std::strstr(name, "..") != nullptr) return false;
    // n is the number of characters already accepted. The 44th character arrives with n at 43 and
    // is refused, which leaves room for the NUL in 44 bytes.
    size_t n = 0;
    for (const char* p = name; *p; ++p, ++n) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.' || c == ' ';
        // The longest field a name is kept in: the background's 44 bytes.
        if (!plain || n >= 43) return false;
    }
    return true;
}

void DefaultAdvertScreen(AdvertScreenRecord* out)
{
    // Zeroing the record also sets the element count to 0, so the default screen is a background
    // alone.
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->Background, sizeof out->Background, "%s", kAdvertDefaultBackground);
}

// Fills out completely whatever the record holds; the answer only tells whether everything in it
// was believable. A caller can therefore use the screen even after false, with the doubtful values
// already replaced.
bool DecodeAdvertScreen(const uint8_t* record, size_t size, AdvertScreenRecord* out)
{
    DefaultAdvertScreen(out);
    if (record == nullptr || size < sizeof(AdvertScreenData)) return false;
    // Gathered with &= instead of &&, so every field is still copied after the first bad one.
    bool sound = true;
    const int32_t count = static_cast<int32_t>(ReadLE32(record + offsetof(AdvertScreenData, ElementCount)));
    // The count is read as signed, so FF FF FF FF is -1: it becomes 0 elements and marks the
    // record as unsound.
    out->ElementCount = Clamp(count, 0, kAdvertMaxElements);
    sound &= out->ElementCount == count;
    out->DisplaySeconds = ReadLE32(record + offsetof(AdvertScreenData, DisplaySeconds));
    sound &= CopyField(out->Background, sizeof out->Background, record + offsetof(AdvertScreenData, Background), 44);
    if (!AdvertPictureNameSafe(out->Background)) {
        sound = false;
        std::snprintf(out->Background, sizeof out->Background, "%s", kAdvertDefaultBackground);
    }
    // Runs over the clamped count, so it stays inside both the record and the array. Elements past
    // it keep the zeros of the default screen.
    for (int k = 0; k < out->ElementCount; ++k) {
        const uint8_t* e = record + offsetof(AdvertScreenData, Elements) + k * sizeof(AdvertElementData);
        AdvertElementRecord& r = out->Elements[k];
        sound &= CopyField(r.Name, sizeof r.Name, e + offsetof(AdvertElementData, Name), 41);
        sound &= CopyField(r.FontName, sizeof r.FontName, e + offsetof(AdvertElementData, FontName), 43);
        auto field = [e](size_t at) { return static_cast<int32_t>(ReadLE32(e + at)); };
        r.Size = field(offsetof(AdvertElementData, Size));
        r.Justify = field(offsetof(AdvertElementData, Justify));
        r.Type = field(offsetof(AdvertElementData, Type));
        r.X = field(offsetof(AdvertElementData, X));
        r.Y = field(offsetof(AdvertElementData, Y));
        r.Depth = field(offsetof(AdvertElementData, Depth));
        // A colour is built from 255 plus the offset into one byte.
        r.Red = Clamp(field(offsetof(AdvertElementData, Red)), -255, 0);
        r.Green = Clamp(field(offsetof(AdvertElementData, Green)), -255, 0);
        r.Blue = Clamp(field(offsetof(AdvertElementData, Blue)), -255, 0);
        // Elements of type 1 are exempt, so their Name may hold any characters. For the others an
        // empty name is accepted, and an unsuitable one is blanked while the element stays in the
        // list.
        if (r.Type != 1 && r.Name[0] != 0 && !AdvertPictureNameSafe(r.Name)) {
            sound = false;
            r.Name[0] = 0;
        }
    }
    return sound;
}

// Writes the layout DecodeAdvertScreen reads. record must have room for a whole AdvertScreenData.
void EncodeAdvertScreen(const AdvertScreenRecord& in, uint8_t* record)
{
    // Clears the padding, the unused elements and the bytes behind short texts, so nothing left in
    // the buffer reaches the file.
    std::memset(record, 0, sizeof(AdvertScreenData));
    const int count = Clamp(in.ElementCount, 0, kAdvertMaxElements);
    PutLE32(record + offsetof(AdvertScreenData, ElementCount), uint32_t(count));
    PutLE32(record + offsetof(AdvertScreenData, DisplaySeconds), in.DisplaySeconds);
    // At most 43 characters and a NUL are written, so decoding finds the field terminated. The
    // element texts below are limited in the same way.
    std::snprintf(reinterpret_cast<char*>(record + offsetof(AdvertScreenData, Background)), 44, "%s", in.Background);
    for (int k = 0; k < count; ++k) {
        uint8_t* e = record + offsetof(AdvertScreenData, Elements) + k * sizeof(AdvertElementData);
        const AdvertElementRecord& r = in.Elements[k];
        std::snprintf(reinterpret_cast<char*>(e + offsetof(AdvertElementData, Name)), 41, "%s", r.Name);
        std::snprintf(reinterpret_cast<char*>(e + offsetof(AdvertElementData, FontName)), 43, "%s", r.FontName);
        PutLE32(e + offsetof(AdvertElementData, Size), uint32_t(r.Size));
        PutLE32(e + offsetof(AdvertElementData, Justify), uint32_t(r.Justify));
        // A negative offset keeps its bits in the conversion: -255 is stored as 01 FF FF FF and is
        // read back as -255.
        PutLE32(e + offsetof(AdvertElementData, Red), uint32_t(r.Red));
        PutLE32(e + offsetof(AdvertElementData, Green), uint32_t(r.Green));
        PutLE32(e + offsetof(AdvertElementData, Blue), uint32_t(r.Blue));
        PutLE32(e + offsetof(AdvertElementData, Type), uint32_t(r.Type));
        PutLE32(e + offsetof(AdvertElementData, X), uint32_t(r.X));
        PutLE32(e + offsetof(AdvertElementData, Y), uint32_t(r.Y));
        PutLE32(e + offsetof(AdvertElementData, Depth), uint32_t(r.Depth));
    }
}

// Leaves a complete table in image on every path. A missing file answers false with why empty, a
// failed open or read also sets unreadable, and a short file answers false with a reason although
// its whole records are in place.
bool LoadAdvertTableImage(uint8_t image[kAdvertTableSize], std::string* why, bool* unreadable)
{
    if (unreadable) *unreadable = false;
    AdvertScreenRecord blank;
    DefaultAdvertScreen(&blank);
    // Default screens go in first, so the early returns and the records a short file lacks need no
    // handling of their own.
    for (int n = 0; n < kAdvertScreens; ++n) EncodeAdvertScreen(blank, image + n * sizeof(AdvertScreenData));
    why->clear();
    const std::string path = MachinePath(machine::kAdvertTableFile);
    // Read-only: a table that cannot be read is never emptied by the reader.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        // A table that does not exist yet is an ordinary state, so it is told apart from one that
        // exists but cannot be opened.
        if (errno != ENOENT) {
            *why = Reason("cannot open", path);
            if (unreadable) *unreadable = true;
        }
        return false;
    }
    // Read into a separate buffer, so a read that fails halfway leaves image with its default
    // screens.
    std::vector<uint8_t> got(kAdvertTableSize);
    const size_t n = std::fread(got.data(), 1, got.size(), f);
    // Asked before closing, because the stream cannot be used afterwards.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *why = Reason("cannot read", path);
        if (unreadable) *unreadable = true;
        return false;
    }
    // The division drops a record cut off in the middle; its place in image keeps the default
    // screen.
    const size_t whole = n / sizeof(AdvertScreenData);
    std::memcpy(image, got.data(), whole * sizeof(AdvertScreenData));
    if (n != kAdvertTableSize) {
        *why = path + " is " + std::to_string(n) + " bytes, not " + std::to_string(kAdvertTableSize) + "; "
            + std::to_string(whole) + " whole screen records used";
        return false;
    }
    return true;
}

bool SaveAdvertTableImage(const uint8_t image[kAdvertTableSize], std::string* why)
{
    const std::string path = MachinePath(machine::kAdvertTableFile);
    // The order matters: the folder must exist before the file is written, and a failure there
    // skips the write.
    if (!MakeFolders(MachinePath(machine::kAdvertEditorFolder))
        || !ReplaceWholeFile(path, image, kAdvertTableSize, 0644)) {
        *why = Reason("cannot write", path);
        return false;
    }
    ProgramReport("save adverts");
    return true;
}

// pixels must hold kAdvertScreenW * kAdvertScreenH values. The file is an 8-byte header with width
// and height, then two bytes per pixel, which is the size AdvertImageFits demands.
bool SaveAdvertScreenImage(int screen, const uint16_t* pixels, std::string* why)
{
    char path[512];
    AdvertScreenPath(screen, path, sizeof path);
    std::vector<uint8_t> file(kAdvertScreenFileSize);
    PutLE32(file.data(), kAdvertScreenW);
    PutLE32(file.data() + 4, kAdvertScreenH);
    for (size_t i = 0; i < size_t(kAdvertScreenW) * kAdvertScreenH; ++i) {
        // Low byte first whatever the host's order: 0xF800 is stored as 00 F8.
        file[8 + 2 * i] = uint8_t(pixels[i]);
        file[9 + 2 * i] = uint8_t(pixels[i] >> 8);
    }
    // The screen number is tested first, so one out of range creates neither folder nor file.
    if (screen < 0 || screen >= kAdvertScreens || !MakeFolders(MachinePath(machine::kAdvertEditorFolder))
        || !ReplaceWholeFile(path, file.data(), file.size(), 0644)) {
        *why = Reason("cannot write", path);
        return false;
    }
    ProgramReport("save advert screen %d", screen);
    return true;
}

// Fills the whole seconds array, with 0 for screens the data does not reach, and returns how many
// whole records it used. Data beyond the last screen is ignored.
int ParseAdvertTable(const uint8_t* data, size_t size, uint32_t seconds[kAdvertScreens])
{
    for (int i = 0; i < kAdvertScreens; ++i) seconds[i] = 0;
    if (data == nullptr) return 0;
    int whole = static_cast<int>(size / sizeof(AdvertScreenData));
    if (whole > kAdvertScreens) whole = kAdvertScreens;
    for (int i = 0; i < whole; ++i) {
        const uint32_t t = ReadLE32(data + i * sizeof(AdvertScreenData) + offsetof(AdvertScreenData, DisplaySeconds));
        // The value is unsigned, so FF FF FF FF is a very long time, not a negative one, and is
        // cut to the limit.
        seconds[i] = t > kAdvertLongestSeconds ? kAdvertLongestSeconds : t;
    }
    return whole;
}

// True means the file could be opened, even if it was empty or damaged; damage is reported
// separately. A missing table gives zeros and no report.
bool ReadAdvertTable(uint32_t seconds[kAdvertScreens])
{
    for (int i = 0; i < kAdvertScreens; ++i) seconds[i] = 0;
    const std::string path = MachinePath(machine::kAdvertTableFile);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // Static, so the table does not take up stack, but calls share it and must not overlap. After
    // a short read its tail can still hold an earlier call's bytes, so only whole records are
    // looked at.
    static uint8_t image[kAdvertTableSize];
    const size_t got = std::fread(image, 1, sizeof image, f);
    std::fclose(f);
    const int whole = ParseAdvertTable(image, got, seconds);
    const std::string again = "; save the adverts again in the advert editor";
    if (got == 0) {
        ReportDamagedFile(path, "empty", "the machine shows no advert screen from the editor" + again);
    } else if (got != kAdvertTableSize) {
        ReportDamagedFile(path,
            "cut short: " + std::to_string(got) + " of " + std::to_string(kAdvertTableSize) + " bytes",
            "the machine shows only the " + std::to_string(whole) + " whole screen records" + again);
    }
    // A record whose counts, times or names no editor writes is garbage
    // (another file copied over the table, a damaged disk).
    for (int i = 0; i < whole; ++i) {
        AdvertScreenRecord record;
        const uint8_t* at = image + i * sizeof(AdvertScreenData);
        // Decoded only for the verdict; the record is dropped and the seconds already stored stay
        // as they are.
        const bool sound = DecodeAdvertScreen(at, sizeof(AdvertScreenData), &record);
        // The time is read again from the raw bytes, because seconds holds the capped value and
        // decoding does not judge it.
        if (sound && ReadLE32(at + offsetof(AdvertScreenData, DisplaySeconds)) <= kAdvertLongestSeconds) continue;
        ReportDamagedFile(path, "screen record " + std::to_string(i + 1) + " is garbage (not written by the editor)",
            "the machine shows each screen for the seconds it reads (at most an hour)" + again);
        // One report is enough: a table overwritten by another file would otherwise give one for
        // nearly every screen.
        break;
    }
    return true;
}

void AdvertScreenPath(int screen, char* out, size_t size)
{
    char name[64];
    // The number is padded to two digits, so screen 3 becomes svbbscrn03.img.
    std::snprintf(name, sizeof name, "%svbbscrn%02d.img", machine::kAdvertScreensFolder, screen);
    std::snprintf(out, size, "%s", MachinePath(name).c_str());
}

bool AdvertImageFits(const uint8_t header[8], long long fileSize)
{
    const int32_t w = static_cast<int32_t>(ReadLE32(header));
    const int32_t h = static_cast<int32_t>(ReadLE32(header + 4));
    // Sizes are limited before they are multiplied, and as signed values, so huge ones that turn
    // negative are refused too. A full 640 x 480 picture must be exactly 8 + 614400 = 614408
    // bytes; a longer file is refused like a shorter one.
    if (w < 1 || w > 640 || h < 1 || h > 480) return false;
    return fileSize == 8 + 2LL * w * h;
}

bool AdvertImageAcceptable(const char* path)
{
    struct stat st;
    // Checked before opening, since opening something like a pipe could block. A path that is
    // null, missing or not a regular file is refused without a message; the later refusals that
    // concern the content are printed.
    if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t header[8];
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!read) {
        std::fprintf(stderr, "%s: advert picture too short for its size fields; not shown\n", path);
        return false;
    }
    if (!AdvertImageFits(header, static_cast<long long>(st.st_size))) {
        std::fprintf(stderr,
            "%s: advert picture of %d x %d does not fit the screen or disagrees with the file's %lld "
            "bytes; not shown\n",
            path, static_cast<int32_t>(ReadLE32(header)), static_cast<int32_t>(ReadLE32(header + 4)),
            static_cast<long long>(st.st_size));
        return false;
    }
    return true;
}
