/*
 * Keeps the answers of text fitting, in memory and in one file, so a text met again with the same
 * font, size, wrap, spacing, box and markup needs no measuring. After OpenTextFitCache, the first
 * Find reads the file; a Find that misses hands back the key it built, and Remember stores the new
 * answer under it. SaveTextFitCache must come before CloseTextFitCache, which drops what memory
 * holds. Old answers are kept out by two stamps: the font files' in each key and the measuring
 * code's in the file's header.
 */
#include "TextFitCache.h"
#include "ProgramReport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

#include "ErrorLog.h"
#include "FontTable.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"
#include "TextFit.h"
#include "TextSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Also hashed into the engine stamp. A file that starts with other bytes is reported as damaged,
// not passed over quietly like one with another engine stamp.
constexpr char kMagic[8] = {'K', 'F', 'I', 'T', 'v', '1', '\n', 0};
// Beyond these the file is not one this code wrote.
constexpr size_t kMaxEntries = 8192;
// Bounds a whole key, not only its text: a font name of 7 letters puts 8 + 8 + 24 bytes before the
// text, which leaves 16344 for it.
constexpr size_t kMaxText = 16384;
constexpr size_t kMaxFile = size_t(8) << 20;
// More than this many fits are kept only when used in this run.
constexpr size_t kKeepEntries = 4096;

struct Kept {
    textfitcache::Answer answer;
    // False for a fit read from the file until Find hits it. Saving 5000 fits of which 300 were
    // used writes those 300; 4096 or fewer are not thinned.
    bool used = false;
};

struct Cache {
    bool open = false;
    // Set before the file is opened, so a missing or damaged file is tried once and not at every
    // Find.
    bool read = false;
    bool learned = false;
    std::unordered_map<std::string, Kept> fits;
    // One stamp a font name, so the font files are looked up once; a font changed later goes
    // unseen until the cache is closed.
    std::map<std::string, uint64_t> fontStamps;
    TextFitWork work;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// FNV-1a. Passing one call's result in as the next call's h hashes the pieces as if they were
// joined.
uint64_t Hash(uint64_t h, const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

constexpr uint64_t kHashStart = 0xcbf29ce484222325ULL;

uint64_t HashFile(uint64_t h, const std::string& path)
{
    struct stat st { };
    h = Hash(h, path.data(), path.size() + 1);
    // A missing file has a mark of its own, so the stamp changes when the file appears.
    if (stat(path.c_str(), &st) != 0) return Hash(h, "-", 1);
    // The file's identity, size and time stand in for its contents, which are not read. All are
    // widened to one type, so no padding bytes get into the hash.
    const int64_t fields[] = {int64_t(st.st_dev), int64_t(st.st_ino), int64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
        int64_t(st.st_mtim.tv_nsec)};
    return Hash(h, fields, sizeof fields);
}

// The files a font name is drawn from: the family's four faces and the
// default family they fall back to, each where the font table looks first.
uint64_t FontStamp(const char* fontName)
{
    Cache& c = TheCache();
    const std::string name = fontName ? fontName : "";
    auto it = c.fontStamps.find(name);
    if (it != c.fontStamps.end()) return it->second;
    uint64_t h = kHashStart;
    for (const char* family : {name.c_str(), "default"})
        for (int style = 0; style < 4; ++style) {
            // The two low bits of style are the two face flags: 0 sets neither, 3 sets both.
            const char* file = glyphkit::FontTable::FileFor(family, style & 1, style & 2);
            const std::string mine = MachinePath(std::string(machine::kFontsFolder) + file);
            h = HashFile(h, access(mine.c_str(), F_OK) == 0 ? mine : std::string(machine::kHostFontsFolder) + file);
        }
    c.fontStamps[name] = h;
    return h;
}

uint64_t CodeFile(uint64_t h, const void* code)
{
    Dl_info info{};
    // dladdr names the program or library file that holds the address, so replacing that file
    // changes the stamp.
    if (dladdr(code, &info) == 0 || !info.dli_fname) return Hash(h, "?", 1);
    return HashFile(h, info.dli_fname);
}

// The code that measures: the fitting, the layout and FreeType's hinting.
uint64_t EngineStamp()
{
    static const uint64_t stamp = [] {
        uint64_t h = Hash(kHashStart, kMagic, sizeof kMagic);
        h = CodeFile(h, reinterpret_cast<const void*>(&FitTextDesc));
        h = CodeFile(h, reinterpret_cast<const void*>(&glyphkit::FontTable::PixelSize));
        h = CodeFile(h, reinterpret_cast<const void*>(&FT_Load_Glyph));
        return h;
    }();
    return stamp;
}

void Put(std::string& out, const void* p, size_t n)
{
    out.append(static_cast<const char*>(p), n);
}
// Written in the machine's own byte order and at the width of T, so the writer's casts must match
// the types ReadFile reads.
template <class T> void PutNumber(std::string& out, T v)
{
    Put(out, &v, sizeof v);
}

class Reader {
public:
    Reader(const std::string& data, size_t end) : data_(data), end_(end) { }
    template <class T> bool Number(T& v)
    {
        // at_ never passes end_, so the subtraction cannot wrap.
        if (end_ - at_ < sizeof v) return false;
        std::memcpy(&v, data_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool Text(std::string& s)
    {
        uint32_t n = 0;
        if (!Number(n) || n > kMaxText || end_ - at_ < n) return false;
        s.assign(data_, at_, n);
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == end_; }

private:
    const std::string& data_;
    size_t end_;
    size_t at_ = 0;
};

std::string CachePath()
{
    return MachinePath(machine::kTextFitCacheFile);
}

void ReportCache(const std::string& fault)
{
    ReportDamagedFile(machine::kTextFitCacheFile, fault, "the machine fits its texts afresh and writes the file anew");
}

// The fits of the file, when it is whole and written by this code.
void ReadFile(Cache& c)
{
    c.read = true;
    const int fd = OpenNoFollow(CachePath(), O_RDONLY, 0644);
    if (fd < 0) {
        // ENOENT goes unreported: having no file yet is no damage.
        if (errno == ELOOP)
            ReportCache("a link, not the file");
        else if (errno == EINVAL)
            ReportCache("not a plain file");
        else if (errno != ENOENT)
            ReportCache("cannot be read");
        return;
    }
    std::string data;
    char block[65536];
    bool tooLong = false;
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        // A read cut short by a signal is tried again; another error ends the loop, and the checks
        // below judge what was read.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(block, size_t(n));
        if (data.size() > kMaxFile) {
            tooLong = true;
            break;
        }
    }
    close(fd);
    if (tooLong) return ReportCache("damaged (too long)");
    uint64_t sum = 0;
    // The least file is 8 + 8 + 4 + 8 = 28 bytes; anything shorter would make the subtractions
    // below wrap.
    if (data.size() < sizeof kMagic + sizeof(uint64_t) * 2 + sizeof(uint32_t)
        || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
        return ReportCache("damaged");
    std::memcpy(&sum, data.data() + data.size() - sizeof sum, sizeof sum);
    if (Hash(kHashStart, data.data(), data.size() - sizeof sum) != sum) return ReportCache("damaged");
    Reader in(data, data.size() - sizeof sum);
    char magic[sizeof kMagic];
    uint64_t engine = 0;
    uint32_t count = 0;
    for (char& m : magic) in.Number(m);
    if (!in.Number(engine) || !in.Number(count) || count > kMaxEntries) return ReportCache("damaged");
    // Written by other code: its fits may not be this code's.
    if (engine != EngineStamp()) return;
    // Filled apart from the cache, so damage found halfway leaves no part of the file in use.
    std::unordered_map<std::string, Kept> fits;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        int32_t points = 0;
        uint8_t verdict = 0;
        Kept k;
        if (!in.Text(key) || !in.Number(points) || !in.Number(verdict) || !in.Text(k.answer.shown) || points < 1
            || verdict > uint8_t(TextFitVerdict::Cut)
            || (verdict == uint8_t(TextFitVerdict::Fits) && !k.answer.shown.empty()))
            return ReportCache("damaged");
        k.answer.points = points;
        k.answer.verdict = verdict;
        fits.emplace(std::move(key), std::move(k));
    }
    // Bytes left over mean the count and the entries disagree.
    if (!in.AtEnd()) return ReportCache("damaged");
    c.fits = std::move(fits);
}

} // namespace

void OpenTextFitCache()
{
    TheCache().open = true;
}

void CloseTextFitCache()
{
    Cache& c = TheCache();
    // Clearing read makes a reopened cache read the file again. The work counters are not reset.
    c.open = c.read = c.learned = false;
    c.fits.clear();
    c.fontStamps.clear();
}

TextFitWork TextFitWorkSoFar()
{
    return TheCache().work;
}

bool SaveTextFitCache()
{
    Cache& c = TheCache();
    // False also means there was nothing to save, not only that writing failed.
    if (!c.open || !c.learned) return false;
    // Grown past its bound, the file keeps only this run's fits.
    if (c.fits.size() > kKeepEntries)
        for (auto it = c.fits.begin(); it != c.fits.end();) it = it->second.used ? std::next(it) : c.fits.erase(it);
    std::string out;
    Put(out, kMagic, sizeof kMagic);
    PutNumber(out, EngineStamp());
    // The count stands before the entries, so it is taken in a pass of its own; both loops must
    // skip the same fits.
    uint32_t count = 0;
    for (const auto& [key, kept] : c.fits)
        if (key.size() <= kMaxText && kept.answer.shown.size() <= kMaxText && count < kMaxEntries) count++;
    PutNumber(out, count);
    uint32_t written = 0;
    for (const auto& [key, kept] : c.fits) {
        if (key.size() > kMaxText || kept.answer.shown.size() > kMaxText || written == count) continue;
        PutNumber(out, uint32_t(key.size()));
        Put(out, key.data(), key.size());
        PutNumber(out, int32_t(kept.answer.points));
        PutNumber(out, uint8_t(kept.answer.verdict));
        PutNumber(out, uint32_t(kept.answer.shown.size()));
        Put(out, kept.answer.shown.data(), kept.answer.shown.size());
        written++;
    }
    // The sum is worked out before it is appended, so it covers everything but itself.
    PutNumber(out, Hash(kHashStart, out.data(), out.size()));
    // A cache: the next start fits afresh should it be lost, so no sync of
    // the folder.
    if (!ReplaceWholeFile(CachePath(), out.data(), out.size(), 0644)) return false;
    // Cleared only after a successful write, so a failed save can be tried again.
    c.learned = false;
    ProgramReport("save textfit");
    return true;
}

namespace textfitcache {

bool Find(const std::string& text, bool markup, const char* fontName, int points, int wrap, int spacing, int w, int h,
    std::string& key, Answer& answer)
{
    Cache& c = TheCache();
    c.work.texts++;
    // The key is left untouched here; FitTextToBox passes an empty one, which Remember then
    // refuses.
    if (!c.open) return false;
    if (!c.read) ReadFile(c);
    key.clear();
    const std::string name = fontName ? fontName : "";
    // The name's closing zero marks where it ends; the numbers have fixed widths and the text
    // comes last, so no lengths are needed.
    Put(key, name.c_str(), name.size() + 1);
    PutNumber(key, FontStamp(fontName));
    for (int32_t v : {int32_t(points), int32_t(wrap), int32_t(spacing), int32_t(w), int32_t(h), int32_t(markup)})
        PutNumber(key, v);
    key += text;
    auto it = c.fits.find(key);
    if (it == c.fits.end()) return false;
    it->second.used = true;
    answer = it->second.answer;
    c.work.kept++;
    return true;
}

void Remember(const std::string& key, const Answer& answer)
{
    Cache& c = TheCache();
    // Counted before the checks, so fittings done with the cache closed count too.
    c.work.fitted++;
    if (!c.open || key.empty() || key.size() > kMaxText || answer.shown.size() > kMaxText) return;
    Kept& k = c.fits[key];
    k.answer = answer;
    k.used = true;
    c.learned = true;
}

void CountMeasure()
{
    TheCache().work.measures++;
}

} // namespace textfitcache
