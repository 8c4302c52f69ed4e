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
//
// The backup keeps the bare image (no checksum of its own), so a check file
// beside it holds its length and CRC-32, and those of the copy it replaces:
// written before the backup is renamed into place, it proves whichever of
// the two the disk holds after a power cut. A backup that fails it is never
// used, and never lost either: before the start re-initialises, it is kept
// aside for the operator.
//
// A save costs what the disk needs and little more: the settings file and
// the backup's check and copy are each synced once, the settings folder once;
// the folders are made once per process (again only when a write finds one
// gone), and the filler is read from the file only when the file on disk is
// no longer the one this process wrote.
#include "NVRAMImage.h"
#include "SettingsSave.h"

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ProgramReport.h"
#include "cabkit.h"
#include "hostkit.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Which file a cached fact is about: a file replaced, changed or removed
// behind this process's back no longer matches.
struct FileStamp {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtimeNs = -1;

    static FileStamp Of(const std::string& path, const struct stat& st)
    {
        FileStamp s;
        s.path = path;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        return s;
    }
    bool Matches(const std::string& onDisk) const
    {
        struct stat st;
        if (path.empty() || stat(onDisk.c_str(), &st) != 0) return false;
        FileStamp now = Of(onDisk, st);
        return now.path == path && now.dev == dev && now.ino == ino && now.size == size && now.mtimeNs == mtimeNs;
    }
};

// The settings file this process last wrote, and the whole file it wrote:
// while that file is still on disk, the filler here is the file's.
FileStamp SettingsWritten;
uint8_t SaveFile[NVRAM_FILE_SIZE];
// The backup this process last wrote and its CRC-32 (the check's second line
// at the next save).
FileStamp BackupWritten;
uint32_t BackupWrittenCrc = 0;
// The folders made this process, by their machine path.
std::string SettingsFolderMade, BackupFolderMade;

// The image as the last save of this process wrote it.
uint8_t LastSaved[NVRAM_IMAGE_SIZE];
bool LastSavedValid = false;
std::string LastSavedPath;
uint32_t LastSaveMs = 0;

uint32_t Crc32(const uint8_t* data, size_t size)
{
    static uint32_t table[256];
    static std::once_flag made;
    std::call_once(made, [] {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    });
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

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
bool ReplaceFile(const std::string& target, const std::string& temp, const uint8_t* data, size_t size, unsigned mode,
    bool durable, FileStamp* written = nullptr)
{
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, data, size);
    ok = ok && fdatasync(fd) == 0;
    struct stat st;
    if (written) *written = ok && fstat(fd, &st) == 0 ? FileStamp::Of(target, st) : FileStamp();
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
    if (parent.empty() || parent == SettingsFolderMade) return true;
    if (!MakeFolders(parent, 0755)) return false;
    SettingsFolderMade = parent;
    return true;
}

// Writes `target` through ReplaceFile; when that fails, the folder may have
// gone since it was made: it is made again and the write tried once more.
bool ReplaceInFolder(const std::string& target, const std::string& temp, const uint8_t* data, size_t size,
    unsigned mode, bool durable, FileStamp* written, std::string& made, bool (*makeFolder)())
{
    if (!makeFolder()) return false;
    if (ReplaceFile(target, temp, data, size, mode, durable, written)) return true;
    made.clear();
    return makeFolder() && ReplaceFile(target, temp, data, size, mode, durable, written);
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

// The check file's text: a first line naming it, then one line
// "<length> <crc32 in hex>" for the backup and one for the copy it replaced.
const char kCheckHeader[] = "korba backup check 1\n";

// Whether the check file vouches for `size` bytes with CRC `crc`.
bool CheckFileVouches(size_t size, uint32_t crc)
{
    char text[256];
    long got
        = ReadUpTo(MachinePath(machine::kBackupCheckFile), reinterpret_cast<uint8_t*>(text), sizeof text - 1, nullptr);
    if (got <= 0) return false;
    text[got] = '\0';
    if (strncmp(text, kCheckHeader, sizeof kCheckHeader - 1) != 0) return false;
    const char* p = text + sizeof kCheckHeader - 1;
    for (int line = 0; line < 2 && *p; line++) {
        unsigned long length = 0, sum = 0;
        int used = 0;
        if (sscanf(p, "%lu %lx\n%n", &length, &sum, &used) != 2 || used == 0) return false;
        if (length == size && uint32_t(sum) == crc) return true;
        p += used;
    }
    return false;
}

enum class BackupState { Good, Missing, FailsCheck, NotUsable };

// The backup when it is whole, its check vouches for it, and it is an
// initialised image of this layout.
BackupState ReadGoodBackup(NVRAMImage* copy)
{
    bool longer = false;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(copy);
    long got = ReadUpTo(MachinePath(kBackupFile), bytes, sizeof *copy, &longer);
    if (got < 0) return BackupState::Missing;
    if (got != long(sizeof *copy) || longer || !CheckFileVouches(sizeof *copy, Crc32(bytes, sizeof *copy)))
        return BackupState::FailsCheck;
    if (copy->Initialized == 0 || copy->LayoutVersion != NVRAM_LAYOUT_VERSION) return BackupState::NotUsable;
    return BackupState::Good;
}

bool MakeBackupFolders()
{
    const std::string folder = MachinePath(kBackupFolder);
    if (folder == BackupFolderMade) return true;
    // The backup holds the PINs: its folders are the machine user's alone.
    MakeFolders(MachinePath(kBackupHome), 0755);
    MakeFolders(MachinePath(machine::kBackupFolderParent), 0700);
    if (!MakeFolders(folder, 0700)) return false;
    BackupFolderMade = folder;
    return true;
}

// The CRC-32 of the backup the disk holds now, to stand in the check beside
// the new one: known without a read while the backup is the one this
// process wrote.
uint32_t CurrentBackupCrc(size_t* size)
{
    const std::string path = MachinePath(kBackupFile);
    *size = NVRAM_IMAGE_SIZE;
    if (BackupWritten.Matches(path)) return BackupWrittenCrc;
    static uint8_t old[NVRAM_IMAGE_SIZE];
    bool longer = false;
    long got = ReadUpTo(path, old, sizeof old, &longer);
    if (got != long(sizeof old) || longer) {
        *size = 0;
        return 0;
    }
    return Crc32(old, sizeof old);
}

// The backup's check text for a backup of `image`, vouching for the backup
// the disk holds now as well.
std::string BackupCheckText(const uint8_t* image, uint32_t* crc)
{
    *crc = Crc32(image, NVRAM_IMAGE_SIZE);
    size_t oldSize = 0;
    const uint32_t oldCrc = CurrentBackupCrc(&oldSize);
    char text[128];
    snprintf(
        text, sizeof text, "%s%zu %08x\n%zu %08x\n", kCheckHeader, size_t(NVRAM_IMAGE_SIZE), *crc, oldSize, oldCrc);
    return text;
}

// One file of a save on its way: written whole to its temporary file, which
// is renamed over the target once its data are on the disk.
struct PendingFile {
    std::string target, temp;
    int fd = -1;
    FileStamp* written = nullptr;

    // Writes the temporary file and starts it towards the disk at once, so
    // that the files of one save share their journal commits.
    bool Begin(const std::string& to, const std::string& through, const uint8_t* data, size_t size, unsigned mode)
    {
        target = to;
        temp = through;
        unlink(temp.c_str());
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) return false;
        if (fchmod(fd, mode) != 0 || !WriteAll(fd, data, size)) return Drop();
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        return true;
    }
    // Waits for the data to be on the disk.
    bool Synced()
    {
        if (fd < 0) return false;
        bool ok = fdatasync(fd) == 0;
        struct stat st;
        if (written) *written = ok && fstat(fd, &st) == 0 ? FileStamp::Of(target, st) : FileStamp();
        ok = close(fd) == 0 && ok;
        fd = -1;
        return ok || Drop();
    }
    bool Rename() { return rename(temp.c_str(), target.c_str()) == 0 || Drop(); }
    bool Drop()
    {
        const int e = errno;
        if (fd >= 0) close(fd);
        fd = -1;
        if (!temp.empty()) unlink(temp.c_str());
        errno = e;
        return false;
    }
};

bool WriteBackupImage(const uint8_t* image)
{
    if (!MakeBackupFolders()) return false;
    uint32_t crc = 0;
    const std::string text = BackupCheckText(image, &crc);
    // The check first: from its rename on it vouches for the old backup and
    // the new one alike, so a cut anywhere leaves a backup it proves. The
    // backup's own rename needs no folder sync: lost to a cut, it leaves
    // the old backup, still whole and still vouched for.
    FileStamp unused;
    if (!ReplaceInFolder(MachinePath(machine::kBackupCheckFile), MachinePath(machine::kBackupCheckTemp),
            reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0600, false, &unused, BackupFolderMade,
            MakeBackupFolders))
        return false;
    if (!ReplaceInFolder(MachinePath(kBackupFile), MachinePath(kBackupTemp), image, NVRAM_IMAGE_SIZE, 0600, false,
            &BackupWritten, BackupFolderMade, MakeBackupFolders))
        return false;
    BackupWrittenCrc = crc;
    ProgramReport("save backup");
    return true;
}

// Writes the whole settings file for `image` (a consistent snapshot), then
// the backup. Caller holds the save lock.
//
// The three files of a save (the settings file, the backup's check, the
// backup) are written first, each synced once, then renamed in that order,
// and the settings folder synced once: its commit carries the backup's
// renames too on a journalled file system, and where it does not, a lost
// backup rename leaves the old backup, which the check still vouches for.
bool WriteSettingsImage(const uint8_t* image)
{
    uint8_t* file = SaveFile;
    const std::string path = SettingsPath();
    // The filler belongs to nobody: it keeps whatever the file holds, read
    // again only when the file is not the one this process last wrote.
    if (!SettingsWritten.Matches(path)) {
        static uint8_t old[NVRAM_FILE_SIZE];
        ReadUpTo(path, old, NVRAM_FILE_SIZE, nullptr);
        memcpy(file + NVRAM_IMAGE_SIZE, old + NVRAM_IMAGE_SIZE, NVRAM_CHECKSUM_OFFSET - NVRAM_IMAGE_SIZE);
    }
    memcpy(file, image, NVRAM_IMAGE_SIZE);
    StoreSum(file);

    PendingFile settings, check, backup;
    settings.written = &SettingsWritten;
    backup.written = &BackupWritten;
    const std::string temp = MachinePath(kSettingsTemp);
    bool ok = PrepareSettingsFolder() && settings.Begin(path, temp, file, NVRAM_FILE_SIZE, 0600);
    if (!ok) {
        // The folder may have gone since it was made.
        SettingsFolderMade.clear();
        ok = PrepareSettingsFolder() && settings.Begin(path, temp, file, NVRAM_FILE_SIZE, 0600);
    }
    uint32_t crc = 0;
    bool backupOk = false;
    if (ok) {
        const std::string text = BackupCheckText(image, &crc);
        const auto beginBackup = [&] {
            return MakeBackupFolders()
                && check.Begin(MachinePath(machine::kBackupCheckFile), MachinePath(machine::kBackupCheckTemp),
                    reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0600)
                && backup.Begin(MachinePath(kBackupFile), MachinePath(kBackupTemp), image, NVRAM_IMAGE_SIZE, 0600);
        };
        backupOk = beginBackup();
        if (!backupOk) {
            check.Drop();
            BackupFolderMade.clear();
            backupOk = beginBackup();
        }
    }
    ok = ok && settings.Synced() && settings.Rename();
    if (!ok) {
        settings.Drop();
        check.Drop();
        backup.Drop();
        SettingsWritten = FileStamp();
        printf("NVWrite(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
        return false;
    }
    // Only after the settings file holds the new image: the backup is the
    // last copy that reached the settings file whole.
    backupOk = backupOk && check.Synced() && backup.Synced() && check.Rename() && backup.Rename();
    // Without this the renames may not survive a power cut; the old whole
    // file would come back, which is safe, but a paid credit would not.
    SyncFolder(ParentOf(path));
    ProgramReport("save settings");
    memcpy(TmpNVData, file, NVRAM_FILE_SIZE);
    memcpy(LastSaved, image, NVRAM_IMAGE_SIZE);
    LastSavedValid = true;
    LastSavedPath = path;
    LastSaveMs = SystemTimer();
    if (backupOk) {
        BackupWrittenCrc = crc;
        ProgramReport("save backup");
    } else {
        check.Drop();
        backup.Drop();
        BackupWritten = FileStamp();
        printf("NVWrite(): Error -- could NOT write the NVRAM backup <<%s>>: %s\n", MachinePath(kBackupFile).c_str(),
            strerror(errno));
    }
    return true;
}

// Keeps a good backup under another name before a clear replaces it.
void KeepBackupBeforeClear(const NVRAMImage& backup, char* note, size_t noteSize)
{
    const std::string kept = MachinePath(machine::kBackupBeforeClear);
    if (ReplaceFile(kept, MachinePath(machine::kBackupBeforeClearTemp), reinterpret_cast<const uint8_t*>(&backup),
            sizeof backup, 0600, true))
        snprintf(note, noteSize, "; the backup from before the clear is kept as <<%s>>", kept.c_str());
    else
        snprintf(note, noteSize, "; the backup from before the clear could NOT be kept as <<%s>>: %s", kept.c_str(),
            strerror(errno));
}

// The copies of unvouched backups kept at once, one per incident: the
// newest is added beside the others and the oldest dropped beyond these.
constexpr int kUnvouchedCopies = 4;

// Copy n of the kept unvouched backups: the first incident's is
// nvram.dat.unvouched, each later one's nvram.dat.unvouched.<n>, n counting
// on from the newest kept, so no name a log line gave ever holds another copy.
std::string UnvouchedCopy(int n)
{
    const std::string first = MachinePath(machine::kBackupUnvouched);
    return n <= 1 ? first : first + "." + std::to_string(n);
}

// The numbers of the copies kept now, oldest first.
std::vector<int> UnvouchedCopiesKept()
{
    std::vector<int> kept;
    const std::string first = MachinePath(machine::kBackupUnvouched);
    const size_t slash = first.rfind('/');
    const std::string folder = first.substr(0, slash), name = first.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return kept;
    while (const struct dirent* entry = readdir(dir)) {
        const std::string e = entry->d_name;
        if (e == name) {
            kept.push_back(1);
            continue;
        }
        if (e.size() <= name.size() + 1 || e.compare(0, name.size() + 1, name + ".") != 0) continue;
        const std::string digits = e.substr(name.size() + 1);
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
            continue;
        const int n = atoi(digits.c_str());
        if (n >= 2) kept.push_back(n);
    }
    closedir(dir);
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Keeps the backup as it is on disk under another name when its check does
// not vouch for it and the start cannot use the settings file either: the
// start re-initialises and its first save replaces the backup, yet the
// backup may well be good and hold the only record of the credits and books
// (a lost or damaged check file is enough to leave it unvouched). It is
// still never used; the operator decides. A second incident keeps its own
// copy beside the first (the start before may have been the one that went
// wrong); the same backup found again is not kept twice.
void KeepUnvouchedBackup(char* note, size_t noteSize)
{
    static uint8_t bytes[NVRAM_FILE_SIZE];
    static uint8_t other[NVRAM_FILE_SIZE];
    bool longer = false;
    const long got = ReadUpTo(MachinePath(kBackupFile), bytes, sizeof bytes, &longer);
    std::vector<int> kept = UnvouchedCopiesKept();
    const std::string copy = UnvouchedCopy(kept.empty() ? 1 : kept.back() + 1);
    if (got < 0) {
        snprintf(
            note, noteSize, "; the backup could NOT be read to keep it as <<%s>>: %s", copy.c_str(), strerror(errno));
        return;
    }
    // Any kept copy, not only the newest: the start that went wrong may
    // come back to a backup an earlier incident kept.
    for (auto n = kept.rbegin(); n != kept.rend(); ++n) {
        const std::string earlier = UnvouchedCopy(*n);
        bool earlierLonger = false;
        if (ReadUpTo(earlier, other, sizeof other, &earlierLonger) == got && !earlierLonger
            && memcmp(other, bytes, size_t(got)) == 0) {
            snprintf(
                note, noteSize, "; the backup its check does not vouch for is already kept as <<%s>>", earlier.c_str());
            return;
        }
    }
    if (!ReplaceFile(copy, MachinePath(machine::kBackupUnvouchedTemp), bytes, size_t(got), 0600, true)) {
        snprintf(note, noteSize, "; the backup its check does not vouch for could NOT be kept as <<%s>>: %s",
            copy.c_str(), strerror(errno));
        return;
    }
    kept.push_back(kept.empty() ? 1 : kept.back() + 1);
    std::string dropped;
    while (kept.size() > size_t(kUnvouchedCopies)) {
        const std::string oldest = UnvouchedCopy(kept.front());
        if (unlink(oldest.c_str()) == 0) dropped += (dropped.empty() ? "" : ", ") + ("<<" + oldest + ">>");
        kept.erase(kept.begin());
    }
    snprintf(note, noteSize, "; the backup its check does not vouch for is kept as <<%s>>%s%s%s%s", copy.c_str(),
        longer ? " (its first 65,536 bytes)" : "", dropped.empty() ? "" : " (the oldest kept copy ", dropped.c_str(),
        dropped.empty() ? "" : " is removed to make room)");
}

} // namespace

namespace settingssave {

std::mutex& Lock()
{
    // Never destroyed: the watcher may still save while the process ends.
    static std::mutex& lock = *new std::mutex;
    return lock;
}

const uint8_t* LastSavedImageInPlace()
{
    return LastSavedValid && LastSavedPath == SettingsPath() ? LastSaved : nullptr;
}

bool LastSavedImage(uint8_t* out)
{
    const uint8_t* saved = LastSavedImageInPlace();
    if (!saved) return false;
    memcpy(out, saved, NVRAM_IMAGE_SIZE);
    return true;
}

bool WriteImage(const uint8_t* image)
{
    return WriteSettingsImage(image);
}

uint32_t LastSaveTime()
{
    return LastSaveMs;
}

} // namespace settingssave

void NVClear()
{
    std::lock_guard<std::mutex> saving(settingssave::Lock());
    std::string path = SettingsPath();
    static const uint8_t zeros[NVRAM_FILE_SIZE] = {};
    if (!ReplaceInFolder(path, MachinePath(kSettingsTemp), zeros, sizeof zeros, 0600, true, &SettingsWritten,
            SettingsFolderMade, PrepareSettingsFolder)) {
        SettingsWritten = FileStamp();
        printf("NVWrite(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
        return;
    }
    memset(TmpNVData, 0, sizeof TmpNVData);
    memset(SaveFile, 0, sizeof SaveFile);
    memset(LastSaved, 0, sizeof LastSaved);
    LastSavedValid = true;
    LastSavedPath = path;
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
    // The image is read under the save lock, the file opened again there: a
    // file read while the watcher saves a coin is older than that coin, yet
    // once the save is done the coin no longer counts as unsaved, and the
    // old file would take it back.
    std::unique_lock<std::mutex> saving(settingssave::Lock(), std::defer_lock);
    if (target == reinterpret_cast<char*>(&NVRAMData)) {
        fclose(f);
        saving.lock();
        f = fopen(path.c_str(), "rb");
        if (!f) {
            printf("NVRead(): Error -- could NOT open NVRAM file <<%s>> for reading\n", path.c_str());
            return;
        }
    }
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
    if (target == reinterpret_cast<char*>(&NVRAMData)) {
        // Coins the board counted since the last save are newer than any
        // file: a reload (an operator menu opening) must not take them back.
        static uint8_t saved[NVRAM_IMAGE_SIZE];
        const bool carry = NVSaveWatchRunning() && settingssave::LastSavedImage(saved);
        CabCreditsGuard guard;
        const uint8_t* live = reinterpret_cast<const uint8_t*>(&NVRAMData);
        if (carry && settingssave::MoneyDiffers(live, saved)) settingssave::CarryMoney(staging, live);
        memcpy(&NVRAMData, staging, sizeof NVRAMData);
    } else
        memcpy(target, staging, want);
}

void NVWrite(char*, int)
{
    std::lock_guard<std::mutex> saving(settingssave::Lock());
    static uint8_t image[NVRAM_IMAGE_SIZE];
    {
        // One snapshot under the credit lock: a coin the I/O library adds
        // meanwhile is either wholly in this save or wholly in the next.
        CabCreditsGuard guard;
        memcpy(image, &NVRAMData, NVRAM_IMAGE_SIZE);
    }
    WriteSettingsImage(image);
}

void NVBackup()
{
    std::lock_guard<std::mutex> saving(settingssave::Lock());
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
    static NVRAMImage copy;
    char text[1024];
    long got = 0;
    const char* fault = SettingsFileFault(path, file, &got);
    if (!fault) {
        memcpy(TmpNVData, file, sizeof file);
        LoadImage(file);
        printf("NVRAM settings loaded from <<%s>>\n", path.c_str());
        if (NVRAMData.Initialized == 0) {
            // The two-button clear: wanted, so it stands; but the operator
            // may want the settings back, and the books must show it.
            char kept[600] = "";
            const BackupState state = ReadGoodBackup(&copy);
            if (state == BackupState::Good)
                KeepBackupBeforeClear(copy, kept, sizeof kept);
            else if (state == BackupState::FailsCheck)
                KeepUnvouchedBackup(kept, sizeof kept);
            snprintf(text, sizeof text,
                "NVRAM file <<%s>> was cleared (two-button clear): the settings are re-initialised to factory "
                "values%s\n",
                path.c_str(), kept);
            ReportLoudly(text);
        }
        return NVLoadSource::SettingsFile;
    }

    const BackupState state = ReadGoodBackup(&copy);
    if (state == BackupState::Good) {
        LoadImage(reinterpret_cast<const uint8_t*>(&copy));
        snprintf(text, sizeof text, "NVRAM file <<%s>> is %s; the settings were restored from the backup <<%s>>\n",
            path.c_str(), fault, backup.c_str());
        ReportLoudly(text);
        // Put the settings file back whole at once, so it never stays the
        // bad copy while the backup is the only good one.
        NVWrite(nullptr, 0);
        return NVLoadSource::Backup;
    }

    const char* why = state == BackupState::Missing ? "there is no backup"
        : state == BackupState::FailsCheck          ? "the backup fails its check and is not used"
                                                    : "the backup holds no settings of this layout";
    char kept[600] = "";
    if (state == BackupState::FailsCheck) KeepUnvouchedBackup(kept, sizeof kept);
    snprintf(text, sizeof text,
        "NVRAM file <<%s>> is %s and %s <<%s>>: the settings are re-initialised to factory values%s\n", path.c_str(),
        fault, why, backup.c_str(), kept);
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
