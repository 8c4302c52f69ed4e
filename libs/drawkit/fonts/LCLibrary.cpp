// Asset library folders over the procedural animation interface.
#include "LCLibrary.h"

#include <sys/stat.h>

#include <cstring>

#include "RADBitmap.h"
#include "langtran.h"

namespace {

constexpr const char* kIndexName = "THEFILES.DAT";
// The index is read in pieces of this many bytes (39 characters a read).
constexpr int kLineRead = 40;
// Location kind that puts no base folder in front of a name.
constexpr unsigned char kNoBase = 15;

bool IsFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A ".." anywhere would let a name climb out of the library folder.
bool ClimbsOut(const char* s)
{
    return std::strstr(s, "..") != nullptr;
}

} // namespace

void stripit(char* s)
{
    if (!s) return;
    for (; *s; ++s)
        if (static_cast<signed char>(*s) < 32) {
            *s = 0;
            return;
        }
}

char* fgets_nocr(char* buf, int n, FILE* f)
{
    if (!buf || n < 1 || !f) return buf;
    buf[0] = 0;
    if (!std::fgets(buf, n, f)) buf[0] = 0;
    stripit(buf);
    return buf;
}

char* LCLibraryClass::OpenLibrary(char* name, unsigned char kind)
{
    Folder[0] = 0;
    if (!name || !name[0] || ClimbsOut(name) || (kind != kNoBase && std::strchr(name, '/'))) {
        std::printf("LCLibraryClass: library name \"%s\" refused\n", name ? name : "");
        return nullptr;
    }
    char base[LC_FOLDER_SIZE * 2] = {};
    GetLocation(kind, base, static_cast<unsigned long>(-1));
    const int n = std::snprintf(Folder, sizeof Folder, "%s%s/", base, name);
    if (n < 0 || n >= static_cast<int>(sizeof Folder)) {
        std::printf("LCLibraryClass: library path %s%s is too long\n", base, name);
        Folder[0] = 0;
        return nullptr;
    }
    // A folder that is not there is still the library asked for: it holds
    // no items, and its index simply cannot be read.
    if (!IsFolder(Folder)) std::printf("LCLibraryClass: library folder %s does not exist\n", Folder);
    return Folder;
}

namespace {

FILE* OpenIndex(const char* folder)
{
    if (!folder[0]) {
        std::printf("LCLibraryClass: no library is open\n");
        return nullptr;
    }
    char path[LC_FOLDER_SIZE + 16];
    std::snprintf(path, sizeof path, "%s%s", folder, kIndexName);
    FILE* f = std::fopen(path, "rt");
    if (!f) std::printf("LCLibraryClass: %s cannot be read\n", path);
    return f;
}

} // namespace

char* LCLibraryClass::GetLibStringByIndex(int i)
{
    if (i < 0) {
        std::printf("LCLibraryClass: item %d refused\n", i);
        return nullptr;
    }
    FILE* f = OpenIndex(Folder);
    if (!f) return nullptr;
    ItemName[0] = 0;
    int line = -1;
    char piece[kLineRead];
    while (line < i && std::fgets(piece, sizeof piece, f)) {
        ++line;
        stripit(piece);
        std::snprintf(ItemName, sizeof ItemName, "%s", piece);
    }
    std::fclose(f);
    // An index past the end leaves the last line read: a module counts on
    // getting a name back for any item number.
    if (line < i)
        std::printf("LCLibraryClass: item %d is past the end of %s%s (%d lines)\n", i, Folder, kIndexName, line + 1);
    return ItemName;
}

int LCLibraryClass::GetNumItemsInFile()
{
    FILE* f = OpenIndex(Folder);
    if (!f) return 0;
    int reads = 0;
    char piece[kLineRead];
    // The last read is the one that meets end of file.
    do {
        ++reads;
    } while (std::fgets(piece, sizeof piece, f));
    std::fclose(f);
    const int items = reads - 3;
    if (items < 0) {
        std::printf("LCLibraryClass: %s%s is too short to hold an item\n", Folder, kIndexName);
        return 0;
    }
    return items;
}

bool LCLibraryClass::ItemPath(int i, char* out, size_t size)
{
    const char* name = GetLibStringByIndex(i);
    if (!name) return false;
    if (!name[0] || std::strchr(name, '/') || ClimbsOut(name)) {
        std::printf("LCLibraryClass: item name \"%s\" refused\n", name);
        return false;
    }
    const int n = std::snprintf(out, size, "%s%s", Folder, name);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        std::printf("LCLibraryClass: item path %s%s is too long\n", Folder, name);
        return false;
    }
    return true;
}

RADBitmap* LCLibraryClass::ExplodeLibBitmap(int i)
{
    char path[LC_FOLDER_SIZE];
    if (!ItemPath(i, path, sizeof path)) return nullptr;
    return AnimationLoadToBitmap(path, kNoBase);
}

KSmack* LCLibraryClass::ExplodeLibAnim(int i)
{
    char path[LC_FOLDER_SIZE];
    if (!ItemPath(i, path, sizeof path)) return nullptr;
    return AnimationOpen(1, path, kNoBase);
}
