// Content packs. Their presence is decided by files put on the machine from
// outside, so nothing is cached: the answer follows the disk.
#include "DownloadableContent.h"

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ties a game number to the content folder and to the index file whose presence marks the pack as
// active. Both paths are relative to the machine and go through MachinePath before use.
struct Pack {
    unsigned char game;
    const char* folder;
    const char* index;
};

// A game added here also needs a case in TotalsOf, otherwise its plays read as 0 and its
// increments are dropped.
const Pack kPacks[] = {
    {69, machine::kBrainBoutRoot, machine::kBrainBoutPacks},
    {83, machine::kClueWhirlRoot, machine::kClueWhirlPacks},
    {52, machine::kWordKnotRoot, machine::kWordKnotPacks},
    {53, machine::kLetterLoopRoot, machine::kLetterLoopPacks},
};
const char* const kPriceFile = machine::kPriceFile;
const uint8_t kDefaultCost = 5;

const Pack* FindPack(unsigned char game)
{
    for (const Pack& p : kPacks)
        if (p.game == game) return &p;
    return nullptr;
}

// Whether the folder holds at least one regular file.
bool HoldsAFile(const std::string& folder)
{
    // A folder that is missing or cannot be opened counts as empty, so the constructor treats its
    // pack as gone.
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    bool found = false;
    while (!found) {
        struct dirent* e = readdir(d);
        if (!e) break;
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat follows links, so a link to a regular file counts, while a subfolder does not.
        found = stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    closedir(d);
    return found;
}

// The three counters of a game's total: current, lifetime, since collection,
// as offsets into the image (the image is packed, so no member pointers).
struct Totals {
    size_t curr;
    size_t life;
    size_t server;
};

// Games 69 and 83 keep their total some bytes into the field, 52 and 53 at its start. For another
// game *t stays unset, so callers must test the result before using it.
bool TotalsOf(unsigned char game, Totals* t)
{
    switch (game) {
    case 69:
        *t = {offsetof(NVRAMImage, DDCCurrPlays69) + 2, offsetof(NVRAMImage, DDCLifePlays69) + 2,
            offsetof(NVRAMImage, DDCServerPlays69) + 2};
        return true;
    case 83:
        *t = {offsetof(NVRAMImage, DDCCurrPlays83) + 20, offsetof(NVRAMImage, DDCLifePlays83) + 20,
            offsetof(NVRAMImage, DDCServerPlays83) + 20};
        return true;
    case 52:
        *t = {offsetof(NVRAMImage, DDCCurrPlays52), offsetof(NVRAMImage, DDCLifePlays52),
            offsetof(NVRAMImage, DDCServerPlays52)};
        return true;
    case 53:
        *t = {offsetof(NVRAMImage, DDCCurrPlays53), offsetof(NVRAMImage, DDCLifePlays53),
            offsetof(NVRAMImage, DDCServerPlays53)};
        return true;
    default:
        return false;
    }
}

uint16_t Get16(size_t ofs)
{
    uint16_t v;
    // Copied bytewise because an offset into the packed image need not be aligned for a uint16_t.
    memcpy(&v, reinterpret_cast<const char*>(&NVRAMData) + ofs, 2);
    return v;
}

void Set16(size_t ofs, uint16_t v)
{
    memcpy(reinterpret_cast<char*>(&NVRAMData) + ofs, &v, 2);
}

} // namespace

// Removes the index of each pack whose files are gone. DDCGameActive looks only at the index, so
// this is what turns such a pack off.
DownloadableContent::DownloadableContent()
{
    for (const Pack& p : kPacks) {
        std::string folder = MachinePath(p.folder);
        bool gone = !HoldsAFile(folder + "/english");
        // Game 53 also needs a regular file directly in its root; the english subfolder itself
        // does not satisfy this.
        if (p.game == 53 && !HoldsAFile(folder)) gone = true;
        if (gone) unlink(MachinePath(p.index).c_str());
    }
}

DownloadableContent::~DownloadableContent()
{
}

bool DownloadableContent::IsDDCGame(unsigned char game) const
{
    return FindPack(game) != nullptr;
}

// A non-null date must have room for 12 bytes. It is emptied first, so a false result leaves an
// empty string.
bool DownloadableContent::DDCGameActive(unsigned char game, char* date) const
{
    if (date) date[0] = 0;
    const Pack* p = FindPack(game);
    if (!p || NVRAMData.CurrentLanguage != 1) return false;
    struct stat st;
    if (stat(MachinePath(p->index).c_str(), &st) != 0) return false;
    if (date) {
        struct tm t;
        // The date shown is the index file's modification time in local time. tm_mon 11 prints as
        // 12 and tm_year 99 as 1999; the longest text is 10 characters plus the terminator.
        time_t when = st.st_mtime;
        localtime_r(&when, &t);
        // Each field within its calendar range, so "m/d/yyyy" fits the
        // caller's 12 bytes whatever the clock says.
        snprintf(date, 12, "%u/%u/%u", unsigned(t.tm_mon + 1) % 100, unsigned(t.tm_mday) % 100,
            unsigned(t.tm_year + 1900) % 10000);
    }
    return true;
}

bool DownloadableContent::AnyDDCActive() const
{
    for (const Pack& p : kPacks)
        if (DDCGameActive(p.game, nullptr)) return true;
    return false;
}

// Plays not yet cleared keep the feature active even after the last pack is gone or the language
// has changed.
bool DownloadableContent::DDCFeatureActive() const
{
    if (AnyDDCActive()) return true;
    for (const Pack& p : kPacks)
        if (GetCurrPlays(p.game) != 0) return true;
    return false;
}

uint16_t DownloadableContent::GetCurrPlays(unsigned char game) const
{
    Totals t;
    return TotalsOf(game, &t) ? Get16(t.curr) : 0;
}

uint16_t DownloadableContent::GetLifePlays(unsigned char game) const
{
    Totals t;
    return TotalsOf(game, &t) ? Get16(t.life) : 0;
}

// Zeroes the current count only; the lifetime and server counts stay.
void DownloadableContent::ClearCurrPlays(unsigned char game)
{
    Totals t;
    if (!TotalsOf(game, &t)) return;
    Set16(t.curr, 0);
    PutNVRAM();
}

void DownloadableContent::ClearLifePlays(unsigned char game)
{
    Totals t;
    if (!TotalsOf(game, &t)) return;
    Set16(t.life, 0);
    PutNVRAM();
}

// Adds to all three counters in the memory image and, unlike the clear methods, does not call
// PutNVRAM. Each sum wraps at 16 bits: 65534 plus 3 players gives 1.
void DownloadableContent::IncrementDDCPlays(unsigned char game, unsigned char players)
{
    Totals t;
    if (!TotalsOf(game, &t)) return;
    Set16(t.curr, uint16_t(Get16(t.curr) + players));
    Set16(t.life, uint16_t(Get16(t.life) + players));
    Set16(t.server, uint16_t(Get16(t.server) + players));
}

uint8_t DownloadableContent::GetCostPerPlay() const
{
    const std::string instead = "the machine charges " + std::to_string(kDefaultCost) + " hundredths a content play";
    FILE* f = fopen(MachinePath(kPriceFile).c_str(), "rb");
    if (!f) {
        ReportDamagedFile(kPriceFile, errno == ENOENT ? "missing" : "cannot be read", instead);
        return kDefaultCost;
    }
    // One byte more than the file should hold, so that a longer file shows itself as got == 2.
    unsigned char bytes[2];
    const size_t got = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    if (got == 0) ReportDamagedFile(kPriceFile, "empty", instead);
    // One byte is the whole file; more is another file written over it.
    if (got > 1)
        ReportDamagedFile(kPriceFile, "longer than its one byte",
            "the machine reads its first byte as the price (" + std::to_string(bytes[0]) + " hundredths)");
    // A stored 0 is a real price and is returned as 0; the default of 5 stands in only when no
    // byte was read.
    return got == 0 ? kDefaultCost : bytes[0];
}
