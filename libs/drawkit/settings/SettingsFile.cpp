// The settings file: the image, zero filler and a signed-byte checksum, and
// its backup copy.
//
// The machine can lose power at any instant, and the file holds the credits
// the players paid for. So a save never changes the file in place: the whole
// new file goes to a temporary file beside it, reaches the disk, and is then
// renamed over the old one. At every instant the disk holds a whole file,
// either the old one or the new one. After the settings file, the same image
// goes to the backup copy the same way; start-up falls back on that copy
// when the settings file is missing, cut short or fails its checksum.
#include "NVRAMImage.h"

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "cabkit.h"
#include "hostkit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Aligned so that the I/O library and the charge can update Credits with
// one atomic operation.
alignas(8) NVRAMImage NVRAMData;

namespace {

const char* const kSettingsFile = machine::kSettingsFile;
const char* const kSettingsTemp = machine::kSettingsTemp;
const char* const kBackupHome = machine::kBackupHome;
const char* const kBackupFolder = machine::kBackupConfigFolder;
const char* const kBackupFile = machine::kBackupSettingsFile;
const char* const kBackupTemp = machine::kBackupSettingsTemp;

// The whole file as this process last wrote or checked it.
uint8_t TmpNVData[NVRAM_FILE_SIZE];

std::string SettingsPath()
{
    return MachinePath(kSettingsFile);
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

uint16_t SignedSum(const uint8_t* file)
{
    uint16_t sum = 0;
    for (size_t i = 1; i < NVRAM_CHECKSUM_OFFSET; i++) sum = uint16_t(sum + uint16_t(int16_t(int8_t(file[i]))));
    return sum;
}

uint16_t StoredSum(const uint8_t* file)
{
    return uint16_t(file[NVRAM_CHECKSUM_OFFSET] | (file[NVRAM_CHECKSUM_OFFSET + 1] << 8));
}

void StoreSum(uint8_t* file)
{
    uint16_t sum = SignedSum(file);
    file[NVRAM_CHECKSUM_OFFSET] = uint8_t(sum & 0xFF);
    file[NVRAM_CHECKSUM_OFFSET + 1] = uint8_t(sum >> 8);
}

// Reads as much of the file as there is into TmpNVData, the rest zero.
size_t ReadWholeFile(FILE* f)
{
    memset(TmpNVData, 0, sizeof TmpNVData);
    rewind(f);
    size_t got = fread(TmpNVData, 1, sizeof TmpNVData, f);
    clearerr(f);
    return got;
}

// Reads up to `size` bytes of the file at `path` without following a final
// symbolic link; the rest of `out` is zero. Returns the bytes read, or -1 when
// the file cannot be opened. `longer` is set when the file holds more.
long ReadUpTo(const std::string& path, uint8_t* out, size_t size, bool* longer)
{
    memset(out, 0, size);
    if (longer) *longer = false;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    if (longer) {
        uint8_t extra;
        ssize_t n;
        do n = read(fd, &extra, 1);
        while (n < 0 && errno == EINTR);
        *longer = n > 0;
    }
    close(fd);
    return long(got);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Replaces `target` by a file holding exactly `data`: written whole to
// `temp` (same folder), synced, renamed over the target, and, with
// `durable`, the rename synced too. A temporary file left by a save that was
// cut off is removed first; a symbolic link in its place is removed, never
// followed.
bool ReplaceFile(
    const std::string& target, const std::string& temp, const uint8_t* data, size_t size, unsigned mode, bool durable)
{
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, data, size);
    ok = ok && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        int e = errno;
        unlink(temp.c_str());
        errno = e;
        return false;
    }
    // Without this the rename itself may not survive a power cut; the old
    // whole file would come back, which is safe, but a paid credit would not.
    if (durable) SyncFolder(ParentOf(target));
    return true;
}

bool PrepareSettingsFolder()
{
    std::string parent = ParentOf(SettingsPath());
    return parent.empty() || MakeFolders(parent, 0755);
}

// Both the standard error and the machine's error log that the operator
// reads in the diagnostics: a lost or restored settings file must never pass
// unnoticed.
void ReportLoudly(const char* text)
{
    ReportToErrorLog(text);
}

// Loads the image from a whole file image, under the credit lock so no coin
// lands half-way through the copy.
void LoadImage(const uint8_t* image)
{
    CabCreditsGuard guard;
    memcpy(&NVRAMData, image, sizeof NVRAMData);
}

// Why the settings file at `path` cannot be used, or null when it is whole
// and its checksum holds. `file` receives what could be read of it.
const char* SettingsFileFault(const std::string& path, uint8_t* file, long* got)
{
    *got = ReadUpTo(path, file, NVRAM_FILE_SIZE, nullptr);
    if (*got < 0) return "missing";
    if (*got == 0) return "empty";
    if (size_t(*got) < NVRAM_FILE_SIZE) return "cut short";
    if (StoredSum(file) != SignedSum(file)) return "damaged (its checksum fails)";
    return nullptr;
}

// The backup when it is a whole initialised image of this layout.
bool ReadGoodBackup(NVRAMImage* copy)
{
    bool longer = false;
    long got = ReadUpTo(MachinePath(kBackupFile), reinterpret_cast<uint8_t*>(copy), sizeof *copy, &longer);
    return got == long(sizeof *copy) && !longer && copy->Initialized != 0
        && copy->LayoutVersion == NVRAM_LAYOUT_VERSION;
}

bool WriteBackupImage(const uint8_t* image)
{
    // The backup holds the PINs: its folders are the machine user's alone.
    MakeFolders(MachinePath(kBackupHome), 0755);
    MakeFolders(MachinePath(machine::kBackupFolderParent), 0700);
    if (!MakeFolders(MachinePath(kBackupFolder), 0700)) return false;
    // A backup rename lost to a power cut leaves the older backup, still
    // whole and still good; its folder needs no sync of its own.
    return ReplaceFile(MachinePath(kBackupFile), MachinePath(kBackupTemp), image, NVRAM_IMAGE_SIZE, 0600, false);
}

} // namespace

void NVClear()
{
    std::string path = SettingsPath();
    PrepareSettingsFolder();
    static const uint8_t zeros[NVRAM_FILE_SIZE] = {};
    if (!ReplaceFile(path, MachinePath(kSettingsTemp), zeros, sizeof zeros, 0600, true)) {
        printf("NVWrite(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
        return;
    }
    memset(TmpNVData, 0, sizeof TmpNVData);
    CabCreditsGuard guard;
    memset(&NVRAMData, 0, sizeof NVRAMData);
}

bool NVKeepOldLayoutCopy()
{
    static uint8_t file[NVRAM_FILE_SIZE];
    bool longer = false;
    const std::string path = SettingsPath();
    const long got = ReadUpTo(path, file, sizeof file, &longer);
    const std::string copy = MachinePath(machine::kSettingsOldLayoutCopy);
    char text[600];
    if (got <= 0 || longer
        || !ReplaceFile(copy, MachinePath(machine::kSettingsOldLayoutTemp), file, size_t(got), 0600, true)) {
        snprintf(text, sizeof text, "Settings of an older layout: no copy of %s could be kept in %s\n", path.c_str(),
            copy.c_str());
        ReportLoudly(text);
        return false;
    }
    snprintf(text, sizeof text, "Settings of an older layout: the old file is kept as %s\n", copy.c_str());
    ReportLoudly(text);
    return true;
}

void NVUpdtChecksum(FILE* f)
{
    if (!f) return;
    ReadWholeFile(f);
    StoreSum(TmpNVData);
    // At its fixed place, not "2 before the end": a short file grows to its
    // full size instead of getting the sum in the middle of its data.
    if (fseek(f, long(NVRAM_CHECKSUM_OFFSET), SEEK_SET) == 0) fwrite(&TmpNVData[NVRAM_CHECKSUM_OFFSET], 1, 2, f);
}

// The settings file opened for reading, a missing one made blank first;
// null, with who's complaint printed, when even that fails.
static FILE* OpenOrBlankSettings(const std::string& path, const char* who, const char* purpose)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f) return f;
    NVClear();
    f = fopen(path.c_str(), "rb");
    if (!f) printf("%s(): Error -- could NOT open NVRAM file <<%s>> for %s\n", who, path.c_str(), purpose);
    return f;
}

bool NVCheckOK()
{
    std::string path = SettingsPath();
    FILE* f = OpenOrBlankSettings(path, "NVCheckOK", "reading");
    if (!f) return false;
    size_t got = ReadWholeFile(f);
    fclose(f);
    if (got < NVRAM_FILE_SIZE) return false;
    return StoredSum(TmpNVData) == SignedSum(TmpNVData);
}

void NVRead(char* buffer, int size)
{
    std::string path = SettingsPath();
    FILE* f = OpenOrBlankSettings(path, "NVRead", "writing");
    if (!f) return;
    char* target = buffer ? buffer : reinterpret_cast<char*>(&NVRAMData);
    size_t want = buffer ? (size > 0 ? size_t(size) : 0) : sizeof(NVRAMImage);
    if (want > NVRAM_FILE_SIZE) want = NVRAM_FILE_SIZE;
    // Read aside first: a truncated file must not leave a half-old,
    // half-zero image behind in memory.
    static uint8_t staging[NVRAM_FILE_SIZE];
    size_t got = want ? fread(staging, 1, want, f) : 0;
    fclose(f);
    if (got < want) {
        printf("NVRead(): NVRAM file <<%s>> holds only %zu of the %zu bytes wanted; "
               "the settings in memory are kept\n",
            path.c_str(), got, want);
        return;
    }
    if (target == reinterpret_cast<char*>(&NVRAMData))
        LoadImage(staging);
    else
        memcpy(target, staging, want);
}

void NVWrite(char*, int)
{
    std::string path = SettingsPath();
    PrepareSettingsFolder();
    // The filler belongs to nobody: it keeps whatever the file holds.
    static uint8_t old[NVRAM_FILE_SIZE];
    ReadUpTo(path, old, NVRAM_FILE_SIZE, nullptr);
    memcpy(TmpNVData + NVRAM_IMAGE_SIZE, old + NVRAM_IMAGE_SIZE, NVRAM_CHECKSUM_OFFSET - NVRAM_IMAGE_SIZE);
    {
        // One snapshot under the credit lock: a coin the I/O library adds
        // meanwhile is either wholly in this save or wholly in the next.
        CabCreditsGuard guard;
        memcpy(TmpNVData, &NVRAMData, NVRAM_IMAGE_SIZE);
    }
    StoreSum(TmpNVData);
    if (!ReplaceFile(path, MachinePath(kSettingsTemp), TmpNVData, NVRAM_FILE_SIZE, 0600, true)) {
        printf("NVWrite(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
        return;
    }
    // Only after the settings file holds the new image: the backup is the
    // last copy that reached the settings file whole.
    if (!WriteBackupImage(TmpNVData))
        printf("NVWrite(): Error -- could NOT write the NVRAM backup <<%s>>: %s\n", MachinePath(kBackupFile).c_str(),
            strerror(errno));
}

void NVBackup()
{
    static uint8_t image[NVRAM_IMAGE_SIZE];
    {
        CabCreditsGuard guard;
        memcpy(image, &NVRAMData, sizeof image);
    }
    WriteBackupImage(image);
}

NVLoadSource NVLoadGoodCopy()
{
    std::string path = SettingsPath();
    std::string backup = MachinePath(kBackupFile);
    static uint8_t file[NVRAM_FILE_SIZE];
    long got = 0;
    const char* fault = SettingsFileFault(path, file, &got);
    if (!fault) {
        memcpy(TmpNVData, file, sizeof file);
        LoadImage(file);
        printf("NVRAM settings loaded from <<%s>>\n", path.c_str());
        return NVLoadSource::SettingsFile;
    }

    static NVRAMImage copy;
    char text[1024];
    if (ReadGoodBackup(&copy)) {
        LoadImage(reinterpret_cast<const uint8_t*>(&copy));
        snprintf(text, sizeof text, "NVRAM file <<%s>> is %s; the settings were restored from the backup <<%s>>\n",
            path.c_str(), fault, backup.c_str());
        ReportLoudly(text);
        // Put the settings file back whole at once, so it never stays the
        // bad copy while the backup is the only good one.
        NVWrite(nullptr, 0);
        return NVLoadSource::Backup;
    }

    snprintf(text, sizeof text,
        "NVRAM file <<%s>> is %s and there is no good backup <<%s>>: "
        "the settings are re-initialised to factory values\n",
        path.c_str(), fault, backup.c_str());
    ReportLoudly(text);
    // A whole but damaged image still lends the factory re-initialisation
    // the fields it keeps (lifetime books, serial number, PIN); marking it
    // uninitialised sends start-up down that path.
    if (size_t(got) != NVRAM_FILE_SIZE) memset(file, 0, sizeof file);
    LoadImage(file);
    NVRAMData.Initialized = 0;
    return NVLoadSource::Nothing;
}

void INI_NV_Read()
{
}
void INI_NV_Write()
{
}
