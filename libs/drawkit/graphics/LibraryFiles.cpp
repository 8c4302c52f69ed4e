// Members of library files: Allegro data files whose objects hold whole
// picture files. The library is read through Allegro's packed-file layer
// (which undoes whole-file compression) and walked here, so every size in it
// is checked against the bytes actually read.
#include <allegro.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "ImageFiles.h"

namespace {

// The first character ends up in the top byte, matching the order Get32 reads: 'ALL.' is
// 0x414C4C2E.
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(c) << 8)
        | static_cast<uint32_t>(d);
}
constexpr uint32_t TAG_ALL = Tag('A', 'L', 'L', '.');
constexpr uint32_t TAG_PROP = Tag('p', 'r', 'o', 'p');
constexpr uint32_t TAG_NAME = Tag('N', 'A', 'M', 'E');
constexpr uint32_t MAX_OBJECTS = 1u << 20;

// A cursor over the library bytes. pos never exceeds size, so size - pos cannot wrap, and a failed
// read or skip leaves pos where it was.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool Get32(uint32_t& v)
    {
        if (size - pos < 4) return false;
        v = (static_cast<uint32_t>(data[pos]) << 24) | (static_cast<uint32_t>(data[pos + 1]) << 16)
            | (static_cast<uint32_t>(data[pos + 2]) << 8) | data[pos + 3];
        pos += 4;
        return true;
    }
    bool Skip(size_t n)
    {
        if (size - pos < n) return false;
        pos += n;
        return true;
    }
};

bool ReadPlainFile(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    // Asked of the open file, so the size and type belong to the very file being read. Directories
    // and devices are refused.
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)
        || static_cast<unsigned long long>(st.st_size) > IMAGE_FILE_MAX_BYTES) {
        std::fclose(f);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    // A short read still succeeds, with only the bytes that arrived.
    out.resize(got);
    return true;
}

// The unpacked size is not known beforehand, so the limit is applied to the growing output, chunk
// by chunk. A read error ends the loop just as the end of the file does.
bool ReadPackedFile(const std::string& path, std::vector<uint8_t>& out)
{
    PACKFILE* f = pack_fopen(path.c_str(), F_READ_PACKED);
    if (!f) return false;
    out.clear();
    uint8_t chunk[65536];
    for (;;) {
        long got = pack_fread(chunk, sizeof chunk, f);
        if (got <= 0) break;
        if (out.size() + static_cast<size_t>(got) > IMAGE_FILE_MAX_BYTES) {
            pack_fclose(f);
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    pack_fclose(f);
    return true;
}

} // namespace

// Walks the objects in order and copies out the first whose name matches, ignoring case. Nested
// data files are passed over as plain bytes. out is changed only on success.
bool FindLibraryMember(const uint8_t* data, size_t size, const char* member, std::vector<uint8_t>& out)
{
    if (!data || !member || !*member) return false;
    Reader r{data, size, 0};
    uint32_t magic, count;
    if (!r.Get32(magic) || magic != TAG_ALL || !r.Get32(count) || count > MAX_OBJECTS) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t type;
        if (!r.Get32(type)) return false;
        bool named = false;
        // Properties stand before the object they describe; the first tag that is not a property
        // is the object's type.
        while (type == TAG_PROP) {
            uint32_t id, len;
            if (!r.Get32(id) || !r.Get32(len) || len > r.size - r.pos) return false;
            // The stored name has no terminator, so the lengths must agree before the characters
            // are compared.
            if (id == TAG_NAME)
                named = std::strlen(member) == len
                    && strncasecmp(reinterpret_cast<const char*>(r.data + r.pos), member, len) == 0;
            r.Skip(len);
            if (!r.Get32(type)) return false;
        }
        uint32_t packed, unpacked;
        if (!r.Get32(packed) || !r.Get32(unpacked)) return false;
        // A negative stored size marks an object compressed on its own: 0xFFFFFF00 means 256
        // packed bytes. Negating in 64 bits keeps the lowest 32-bit value from overflowing.
        const bool compressed = static_cast<int32_t>(packed) < 0;
        const size_t stored
            = compressed ? static_cast<size_t>(-static_cast<int64_t>(static_cast<int32_t>(packed))) : packed;
        if (stored > r.size - r.pos) return false;
        if (named) {
            if (compressed) {
                std::fprintf(stderr, "library member %s is packed on its own; not supported\n", member);
                return false;
            }
            out.assign(r.data + r.pos, r.data + r.pos + stored);
            return true;
        }
        r.Skip(stored);
    }
    return false;
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    if (path.empty()) return false;
    // The last '#' splits the name, so 'a.dat#b' reads member b of a.dat. Without one the path is
    // an ordinary file.
    const size_t hash = path.rfind('#');
    if (hash == std::string::npos) return ReadPlainFile(path, out);
    std::vector<uint8_t> library;
    if (!ReadPackedFile(path.substr(0, hash), library)) return false;
    return FindLibraryMember(library.data(), library.size(), path.c_str() + hash + 1, out);
}
