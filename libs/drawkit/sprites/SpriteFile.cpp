/*
 * Loads a named sprite as a chain of Bitmap frames and keeps a compressed .spr file of it for
 * later loads. LoadSpritexx looks for a source picture first; if one is found it is converted
 * frame by frame, saved through SaveCompAnim, and its files are then removed where
 * SpriteSourceRemovable allows. With no source present, LoadCompAnim reads the .spr file, checking
 * each frame record before memory is taken for it. On both routes the first frame goes into the
 * caller's bitmap and later ones are linked behind it by NextFrame and PrevFrame. The order
 * matters: sources may go only after the save has succeeded, since they are then no longer needed
 * to make the sprite.
 */
#include "SpriteFile.h"

#include <allegro.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Bitmap.h"
#include "CData.h"
#include "ErrorLog.h"
#include "ImageFiles.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"
#include "flic.h"
#include "kglob.h"

namespace {

// Puts the number together byte by byte, lowest first, so neither the machine's byte order nor
// alignment matters. Frame data has any length, so later records can start at odd offsets. Bytes
// 2, 1, 0, 0 give 2 + 256 = 258.
uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Tests by really opening the file, so one that exists but may not be read counts as absent.
bool CanOpen(const std::string& path)
{
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The loaders resolve relative names against FileLoc themselves; handing
// them a path that already holds FileLoc must not prefix it twice.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// Moves the caller's last pointer on to the new frame, so repeated calls build the chain in order.
// The frame starts at size 0 by 0 and needs SetDim before any pixel is written.
Bitmap* AppendFrame(Bitmap*& last, unsigned char trans)
{
    Bitmap* b = new Bitmap(0, 0, trans, &KGlob.Video, 16);
    last->NextFrame = b;
    b->PrevFrame = last;
    last = b;
    return b;
}

using Loader = int (*)(Bitmap* b, const std::string& path);

// These four wrappers give the bitmap loaders one signature, so that the table in LoadSpritexx can
// hold them. ConvertStill takes a result of 0 as failure.
int LoadAsPCX(Bitmap* b, const std::string& path)
{
    return b->LoadPCX(path.c_str(), -1);
}
int LoadAsJPEG(Bitmap* b, const std::string& path)
{
    return b->LoadJPEG(path.c_str(), -1);
}
int LoadAsIMG(Bitmap* b, const std::string& path)
{
    return b->LoadData(path.c_str());
}
int LoadAsTGA(Bitmap* b, const std::string& path)
{
    return b->LoadTGA(path.c_str());
}

// Loads a still picture and its numbered follow-on frames; collects every
// file it read so that they can be removed once the chain is saved.
bool ConvertStill(const std::string& src, Loader load, bool compresses, unsigned char trans, Bitmap* first,
    std::vector<std::string>& used)
{
    if (!load(first, src)) return false;
    // SaveCompAnim refuses a chain in which any frame lacks compressed data, so a loader that does
    // not produce it is followed by Compress.
    if (!compresses) first->Compress(true);
    used.push_back(src);
    Bitmap* last = first;
    // The source itself is frame 0, so numbering goes on from 1 and stops at the first gap: with
    // frames 1, 2 and 4 on disk, frame 4 is not loaded.
    for (int n = 1;; ++n) {
        const std::string next = SpriteFrameName(src, n);
        if (next.empty() || !CanOpen(next)) break;
        Bitmap* b = new Bitmap(0, 0, trans, &KGlob.Video, 16);
        // An unreadable follow-on frame ends the chain without failing the conversion. It is not
        // added to used, so its file is not removed afterwards.
        if (!load(b, next)) {
            delete b;
            break;
        }
        if (!compresses) b->Compress(true);
        last->NextFrame = b;
        b->PrevFrame = last;
        last = b;
        used.push_back(next);
    }
    return true;
}

// The FLI palette is 6 bits a component; 5-6-5 keeps the top bits.
uint16_t PalTo565(const RGB& c)
{
    // Copies the top two bits into the low end so that the full range is reached: 63 becomes 252 +
    // 3 = 255, where a plain shift would stop at 252. A component of 32 becomes 130, and 130 >> 3
    // gives 16 of 31 for red or blue.
    const int r = (c.r << 2) | (c.r >> 4), g = (c.g << 2) | (c.g >> 4), b = (c.b << 2) | (c.b >> 4);
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

bool ConvertFlc(const std::string& src, unsigned char trans, Bitmap* first, std::vector<std::string>& used)
{
    char anim[256];
    // The name must fit with its closing zero, so 255 characters is the longest accepted. The same
    // buffer is then passed to each of the flic calls.
    if (src.size() >= sizeof anim) return false;
    std::strcpy(anim, src.c_str());
    if (open_fli(anim) != 0) return false;
    const int w = get_fli_width(anim), h = get_fli_height(anim), frames = get_fli_frame_count(anim);
    // The size comes from the file, so it is checked before SetDim makes a surface of it.
    bool ok = w > 0 && h > 0 && w <= BITMAP_MAX_SIDE && h <= BITMAP_MAX_SIDE && frames > 0;
    Bitmap* last = first;
    for (int i = 0; ok && i < frames; ++i) {
        if (next_fli_frame(anim, 0) != 0) break;
        BITMAP* frame = get_fli_bitmap(anim);
        RGB* pal = get_fli_palette(anim);
        if (!frame || !pal) break;
        // Frame 0 fills the caller's bitmap; only later frames are allocated.
        Bitmap* b = i == 0 ? first : AppendFrame(last, trans);
        b->SetDim(w, h);
        if (!b->AllegBmp) {
            // Without a surface for the first frame the conversion fails; later on, reading just
            // stops and the frames before it are kept.
            ok = i > 0;
            break;
        }
        // Bounded by both sizes, since the decoded picture may be smaller than the size the file
        // announced.
        for (int y = 0; y < h && y < frame->h; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(b->AllegBmp->line[y]);
            const uint8_t* in = frame->line[y];
            for (int x = 0; x < w && x < frame->w; ++x) row[x] = PalTo565(pal[in[x]]);
        }
        b->Compress(true);
    }
    // The loop leaves by break and never by return, so an opened animation is closed on every
    // path.
    close_fli(anim);
    if (ok) used.push_back(src);
    return ok;
}

void ApplyDarken(Bitmap* first, bool darken)
{
    if (!darken) return;
    for (Bitmap* b = first; b; b = b->NextFrame) b->SetEffect(BME_DARKEN);
}

// Reads a whole file, refusing anything larger than a picture may be.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Each step runs only if those before it worked, which leaves a single exit where the file is
    // closed. A short read counts as failure; an empty file succeeds with an empty vector, so
    // callers must check the length.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long len = ok ? std::ftell(f) : -1;
    ok = ok && len >= 0 && static_cast<unsigned long>(len) <= IMAGE_FILE_MAX_BYTES && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(len));
        ok = len == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// One frame record at pos: checked against the file before anything is
// allocated. Returns false with a reason for a record that cannot be used.
struct FrameRecord {
    // Counts the data alone, without the header in front of it.
    uint32_t size = 0;
    int32_t width = 0, height = 0;
    // Points into the vector holding the file, so it is good only while that vector is neither
    // changed nor destroyed. TakeFrame makes the lasting copy.
    const uint8_t* data = nullptr;
};

bool ReadFrame(const std::vector<uint8_t>& file, size_t pos, FrameRecord& rec, const char** why)
{
    const size_t len = file.size();
    if (pos + SPRITE_FRAME_HEADER_BYTES > len) {
        *why = "frame header past the end of the file";
        return false;
    }
    rec.size = GetU32(&file[pos]);
    // A stored value above 0x7FFFFFFF turns negative here and is caught by the test for less than
    // 1.
    rec.width = static_cast<int32_t>(GetU32(&file[pos + 4]));
    rec.height = static_cast<int32_t>(GetU32(&file[pos + 8]));
    // The same limits as every picture reader: a frame is drawn into a
    // surface of its whole size.
    if (rec.width < 1 || rec.height < 1 || rec.width > BITMAP_MAX_SIDE || rec.height > BITMAP_MAX_SIDE
        || static_cast<long long>(rec.width) * rec.height > BITMAP_MAX_PIXELS) {
        *why = "frame size out of range";
        return false;
    }
    // The header check above keeps this subtraction from going below zero. Comparing with what is
    // left, rather than adding size to pos, cannot overflow however large the stored size is.
    if (rec.size > len - pos - SPRITE_FRAME_HEADER_BYTES) {
        *why = "frame data past the end of the file";
        return false;
    }
    rec.data = &file[pos + SPRITE_FRAME_HEADER_BYTES];
    return true;
}

// The data is validated and the new buffer filled before the bitmap is touched, so a failure
// leaves it as it was.
bool TakeFrame(const FrameRecord& rec, Bitmap* b, const char** why)
{
    if (!CDataValidate(rec.data, rec.size, rec.width, rec.height, why)) return false;
    // Four zero bytes follow the data and are not counted in CDataSize. The bitmap's previous data
    // is released with free, so CData has to come from malloc.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rec.size) + 4));
    if (!data) {
        *why = "out of memory";
        return false;
    }
    std::memcpy(data, rec.data, rec.size);
    std::memset(data + rec.size, 0, 4);
    b->FreeMemory();
    std::free(b->CData);
    b->CData = data;
    b->CDataSize = rec.size;
    b->Width = rec.width;
    b->Height = rec.height;
    return true;
}

// Expects a path whose folder is already resolved, as only the folder argument goes through
// realpath here. The added slash keeps a folder "pics" from matching "pics2/a.pcx". A folder that
// does not exist contains nothing.
bool UnderFolder(const std::string& path, const std::string& folder)
{
    char real[PATH_MAX];
    if (!realpath(folder.c_str(), real)) return false;
    std::string root(real);
    if (root.empty() || root.back() != '/') root += '/';
    return path.compare(0, root.size(), root) == 0;
}

} // namespace

// An absolute name is kept and anything else is put behind FileLoc; null gives FileLoc alone. The
// length limit stops the read at the end of FileLoc even if its closing zero is missing.
std::string SpriteBasePath(const char* name)
{
    if (!name) name = "";
    if (name[0] == '/') return name;
    return std::string(FileLoc, strnlen(FileLoc, FILE_LOC_SIZE - 1)) + name;
}

// Replaces an extension of exactly three letters: "title.pcx" and "title" both give "title.spr",
// while "title.jpeg" gives "title.jpeg.spr".
std::string SpriteFileOf(const std::string& base)
{
    std::string s = base;
    if (s.size() >= 4 && s[s.size() - 4] == '.') s.resize(s.size() - 4);
    return s + ".spr";
}

std::string SpriteSourceOf(const std::string& base, const char* ext)
{
    // Only a name that ends in the kind's extension is that kind's file: a
    // kept copy such as "title.pcx.bak" is no source to convert and remove.
    const size_t n = std::strlen(ext);
    if (base.size() >= n && base.compare(base.size() - n, n, ext) == 0) return base;
    return base + ext;
}

// Writes n over the zeros just before a three-letter extension: "walk000.pcx" with 12 gives
// "walk012.pcx". With 1000 the fourth digit would fall on the "k", so the result is empty, which
// ends the search for frames. Only the places being overwritten are tested for zeros.
std::string SpriteFrameName(const std::string& first, int n)
{
    if (n < 1 || first.size() < 5) return "";
    const std::string digits = std::to_string(n);
    const size_t end = first.size() - 4; // digits end just before the extension
    if (digits.size() > end) return "";
    std::string out = first;
    const size_t start = end - digits.size();
    for (size_t i = 0; i < digits.size(); ++i) {
        if (first[start + i] != '0') return "";
        out[start + i] = digits[i];
    }
    return out;
}

bool SpriteSourceRemovable(const std::string& path)
{
    if (path.empty()) return false;
    struct stat st;
    // lstat does not follow a link, so a link is not a regular file here and is refused even if
    // its target lies in a picture folder.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    char real[PATH_MAX];
    if (!realpath(dir.c_str(), real)) return false;
    // Only the folder part is resolved, so links among the parent folders are followed to the real
    // place before it is compared with the roots.
    std::string resolved = std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    for (const char* root : {machine::kOrvelShareRoot, machine::kOrvelVarFolder})
        if (UnderFolder(resolved, MachinePath(root))) return true;
    return false;
}

bool SaveCompAnim(char* name, Bitmap* first)
{
    if (!first) return false;
    // The whole chain is checked before anything is built, so a refused save leaves an existing
    // sprite file untouched.
    for (Bitmap* b = first; b; b = b->NextFrame)
        if (!b->CData || b->CDataSize == 0) return false; // a zero size word would end the file early
    const std::string path = SpriteFileOf(SpriteBasePath(name));
    // The file is a version word, then for each frame its size, width, height and data, and zeros
    // at the end. LoadCompAnim reads those zeros as a frame of size 0 and stops there.
    std::vector<uint8_t> file(4);
    PutU32(file.data(), SPRITE_FILE_VERSION);
    for (Bitmap* b = first; b; b = b->NextFrame) {
        uint8_t word[12];
        PutU32(word, b->CDataSize);
        PutU32(word + 4, static_cast<uint32_t>(b->Width));
        PutU32(word + 8, static_cast<uint32_t>(b->Height));
        file.insert(file.end(), word, word + 12);
        file.insert(file.end(), b->CData, b->CData + b->CDataSize);
    }
    file.resize(file.size() + SPRITE_FILE_TRAILER_BYTES, 0);
    // Written beside and renamed into place, so a reader never meets half a
    // file and a link planted at either name is never written through.
    return ReplaceWholeFile(path, file.data(), file.size(), 0644);
}

// Returns the number of frames taken, or 0 when nothing could be used. The darken flag travels
// inside trans and has to be read before it is masked off, because the frames are built with the
// remaining value.
int LoadCompAnim(char* name, unsigned char trans, Bitmap* first, float thin)
{
    if (!first) return 0;
    const bool darken = trans & SPRITE_DARKEN;
    trans &= static_cast<unsigned char>(~SPRITE_DARKEN);
    const std::string path = SpriteFileOf(SpriteBasePath(name));
    std::vector<uint8_t> file;
    if (!ReadWhole(path, file)) return 0;
    if (file.size() < 4) {
        std::printf("LoadCompAnim: %s is too short\n", path.c_str());
        return 0;
    }
    const uint32_t version = GetU32(file.data());
    // Version 0 is a different layout that the bitmap reads itself from the start of the file;
    // thin has no effect on it.
    if (version == 0) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return 0;
        const int got = first->LoadCompressedData(path.c_str(), f);
        std::fclose(f);
        ApplyDarken(first, got && darken);
        return got;
    }
    // Any other first word is taken as the size of the first frame, in a file that has no version
    // word.
    size_t pos = version == SPRITE_FILE_VERSION ? 4 : 0;
    int taken = 0;
    Bitmap* last = first;
    const char* why = nullptr;
    // The first addition in the loop brings this to 0, so the first frame is taken whatever the
    // thinning. With thin at 1 it stays 0 and no frame is skipped.
    float a = 1.0f - thin;
    size_t lastSkipped = 0;
    // Sets why only when the file stops without an end mark, so a cut file is reported while a
    // size of 0 ends the loop quietly.
    auto sizeAt = [&](size_t p, uint32_t& size) {
        if (p + 4 > file.size()) {
            why = "missing end of frames";
            return false;
        }
        size = GetU32(&file[p]);
        return true;
    };
    for (;;) {
        uint32_t size;
        if (!sizeAt(pos, size) || size == 0) break;
        FrameRecord rec;
        if (!ReadFrame(file, pos, rec, &why)) break;
        a = a + thin - 1.0f;
        if (a < 1.0f) {
            Bitmap* b = taken == 0 ? first : new Bitmap(0, 0, trans, &KGlob.Video, 16);
            // A bad frame ends the loading but not the sprite: the frames linked so far stay and
            // are counted. The caller's own bitmap must not be deleted here.
            if (!TakeFrame(rec, b, &why)) {
                if (b != first) delete b;
                break;
            }
            if (b != first) {
                last->NextFrame = b;
                b->PrevFrame = last;
                last = b;
            }
            if (darken) b->SetEffect(BME_DARKEN);
            ++taken;
            pos += SPRITE_FRAME_HEADER_BYTES + rec.size;
            continue;
        }
        lastSkipped = pos;
        pos += SPRITE_FRAME_HEADER_BYTES + rec.size;
        a -= 1.0f;
        bool stop = false;
        while (a >= 1.0f) {
            uint32_t nextSize;
            if (!sizeAt(pos, nextSize)) {
                stop = true;
                break;
            }
            if (nextSize == 0) {
                // The end met while skipping: the last frame is always shown.
                pos = lastSkipped;
                // Restarts the count so that the next turn reaches 0 again and takes the record at
                // lastSkipped.
                a = 1.0f - thin;
                break;
            }
            FrameRecord skip;
            if (!ReadFrame(file, pos, skip, &why)) {
                stop = true;
                break;
            }
            lastSkipped = pos;
            pos += SPRITE_FRAME_HEADER_BYTES + skip.size;
            a -= 1.0f;
        }
        if (stop) break;
    }
    if (why) std::printf("LoadCompAnim: %s: %s\n", path.c_str(), why);
    return taken;
}

// Returns 1 when first holds something to show and 0 otherwise. A source picture wins over an
// existing .spr file, so putting a new picture beside an old sprite replaces it. Thinning applies
// only when the .spr file is read; a fresh conversion shows all the frames it loaded.
int LoadSpritexx(char* name, unsigned char trans, float thin, Bitmap* first)
{
    if (!name || !first) return 0;
    const std::string base = Absolute(SpriteBasePath(name));
    if (base.size() > 254) return 0; // a cut path would name another file
    struct Kind {
        const char* ext;
        Loader load;
        bool compresses;
    };
    static const Kind kinds[] = {
        {".pcx", LoadAsPCX, false},
        {".jpg", LoadAsJPEG, false},
        {".img", LoadAsIMG, false},
        {".tga", LoadAsTGA, true},
    };
    const unsigned char frameTrans = trans & static_cast<unsigned char>(~SPRITE_DARKEN);
    std::vector<std::string> used;
    bool found = false, converted = false;
    std::string src;
    // The table order decides between several sources, and only the first one found is tried: a
    // damaged .pcx is reported even if a good .jpg lies beside it.
    for (const Kind& k : kinds) {
        src = SpriteSourceOf(base, k.ext);
        if (!CanOpen(src)) continue;
        found = true;
        converted = ConvertStill(src, k.load, k.compresses, frameTrans, first, used);
        break;
    }
    if (!found) {
        src = SpriteSourceOf(base, ".flc");
        if (CanOpen(src)) {
            found = true;
            converted = ConvertFlc(src, frameTrans, first, used);
        }
    }
    if (found) {
        if (!converted) {
            ReportDamagedFile(src, "not a picture that can be read", "the machine shows nothing in its place");
            return 0;
        }
        ApplyDarken(first, trans & SPRITE_DARKEN);
        // A picture from elsewhere is shown as it is: the machine writes its
        // sprite files only into its own picture folders.
        if (!SpriteSourceRemovable(src)) {
            std::printf("LoadSpritexx: %s is outside the picture folders; shown, not converted\n", src.c_str());
            return 1;
        }
        // If the save fails, the sources stay and the next load converts them again. Each used
        // file is checked once more by itself, since a follow-on frame may be a link although the
        // first is not.
        if (SaveCompAnim(const_cast<char*>(base.c_str()), first)) {
            for (const std::string& s : used) {
                if (SpriteSourceRemovable(s))
                    std::remove(s.c_str());
                else
                    std::printf("LoadSpritexx: %s is outside the picture folders; left in place\n", s.c_str());
            }
        }
        return 1;
    }
    const std::string sprite = SpriteFileOf(base);
    if (!CanOpen(sprite)) {
        ReportDamagedFile(sprite, "missing (nor is there a picture of that name to make it from)",
            "the machine shows nothing in its place");
        return 0;
    }
    // trans is passed with its darken flag, which LoadCompAnim takes out itself. One usable frame
    // is enough for success.
    if (LoadCompAnim(const_cast<char*>(base.c_str()), trans, first, thin) > 0) return 1;
    ReportDamagedFile(sprite, "not a sprite file that can be read", "the machine shows nothing in its place");
    return 0;
}
