// Asset library folders: a folder of FLIC files with an index file
// "THEFILES.DAT" that lists them, one name a line, so a game module can
// fetch an item by number as an 8-bit image (its first frame) or as an
// animation handle.
//
// Promises: a missing index file gives 0 items and no names; an index past
// the end of the file gives its last line; a library or item name that would
// leave the folder ("/" or "..") is refused with a message and gives null;
// nothing is read past a buffer.
// Owns: nothing; the images and handles it returns belong to the caller
// (freeframe / AnimationClose).
#pragma once
#include <cstdint>
#include <cstdio>

struct RADBitmap;
struct KSmack;

constexpr int LC_ITEM_NAME_SIZE = 41;
constexpr int LC_FOLDER_SIZE = 256;

class LCLibraryClass {
public:
    LCLibraryClass() { }
    ~LCLibraryClass() { CloseLibrary(); }
    LCLibraryClass(const LCLibraryClass&) = delete;
    LCLibraryClass& operator=(const LCLibraryClass&) = delete;

    // Folder = the base folder of `kind` + name + "/"; returns Folder (also
    // for a folder that does not exist: it then holds no items), or null when
    // the name is refused or the path is too long. Location kind 15 puts no
    // base folder in front, so name may then be a path.
    char* OpenLibrary(char* name, unsigned char kind);
    void CloseLibrary() { }
    // The name on line i of the index (the last line when i is past the
    // end), or null when the index cannot be read or i is negative.
    char* GetLibStringByIndex(int i);
    // The number of items: the line reads until end of file less 3 (the two
    // lines that end the index are not items), at least 0.
    int GetNumItemsInFile();
    // Item i's first frame as an 8-bit image with its palette / as an open
    // animation; null on failure.
    RADBitmap* ExplodeLibBitmap(int i);
    KSmack* ExplodeLibAnim(int i);

    // Fields, in the machine's order.
    uint32_t Unused = 0;
    char ItemName[LC_ITEM_NAME_SIZE] = {};
    char Folder[LC_FOLDER_SIZE] = {};

private:
    // Folder + the item's name, checked; false (with a message) otherwise.
    bool ItemPath(int i, char* out, size_t size);
};

// Reads a line of at most n - 1 bytes and cuts it at its first control byte.
char* fgets_nocr(char* buf, int n, FILE* f);
// Puts a NUL at the first byte below 32 taken as a signed byte (line ends,
// control characters and every byte of 128 and above).
void stripit(char* s);
