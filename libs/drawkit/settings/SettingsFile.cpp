// The settings file: the image, zero filler and a signed-byte checksum.
//
// Saves go block by block against a shadow of what this process last wrote,
// because the machine's disk is flash: after a game only the block holding
// the credits and the game's books changes, and that is all we write. The
// disk sync is rate-limited for the same reason.
#include "NVRAMImage.h"

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "cabkit.h"
#include "hostkit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Aligned so that the I/O library and the charge can update Credits with
// one atomic operation.
alignas(8) NVRAMImage NVRAMData;

namespace {

const char* const kSettingsFile = machine::kSettingsFile;
const char* const kBackupHome = machine::kBackupHome;
const char* const kBackupFolder = machine::kBackupConfigFolder;
const char* const kBackupFile = machine::kBackupSettingsFile;
const uint32_t kSyncInterval = 2000;

uint8_t TmpNVData[NVRAM_FILE_SIZE];
uint8_t NVDataCopy[NVRAM_IMAGE_SIZE];
uint32_t NextSyncTime = 0;
bool EverSynced = false;
// Set when the file's contents are unknown (restored from the backup): the
// next save then rewrites every block whatever the shadow says.
bool ForceFullWrite = false;

std::string SettingsPath() { return MachinePath(kSettingsFile); }

std::string ParentOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Opens the settings file for update, creating it zero-filled when it is
// missing. The live image is never touched here: a vanished file must not
// cost the settings held in memory. The shadow is reset with the file so the
// next save writes every block the image holds.
FILE* OpenOrCreateForUpdate(const std::string& path, bool* created)
{
    *created = false;
    FILE* f = fopen(path.c_str(), "rb+");
    if (f)
        return f;
    std::string parent = ParentOf(path);
    if (!parent.empty())
        MakeFolders(parent, 0755);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return nullptr;
    fchmod(fd, 0600);
    f = fdopen(fd, "wb+");
    if (!f) {
        close(fd);
        return nullptr;
    }
    memset(TmpNVData, 0, sizeof TmpNVData);
    if (fwrite(TmpNVData, 1, sizeof TmpNVData, f) != sizeof TmpNVData) {
        fclose(f);
        return nullptr;
    }
    fflush(f);
    memset(NVDataCopy, 0, sizeof NVDataCopy);
    *created = true;
    return f;
}

int16_t SignedSum(const uint8_t* file)
{
    uint16_t sum = 0;
    for (size_t i = 1; i < NVRAM_CHECKSUM_OFFSET; i++)
        sum = uint16_t(sum + uint16_t(int16_t(int8_t(file[i]))));
    return int16_t(sum);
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

bool TimeReached(uint32_t now, uint32_t deadline)
{
    return int32_t(now - deadline) > 0;
}

} // namespace

void NVClear()
{
    std::string path = SettingsPath();
    std::string parent = ParentOf(path);
    if (!parent.empty())
        MakeFolders(parent, 0755);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    FILE* f = fd >= 0 ? fdopen(fd, "wb+") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        printf("NVWrite(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
        return;
    }
    fchmod(fd, 0600);
    memset(&NVRAMData, 0, sizeof NVRAMData);
    memset(TmpNVData, 0, sizeof TmpNVData);
    memset(NVDataCopy, 0, sizeof NVDataCopy);
    fwrite(TmpNVData, 1, sizeof TmpNVData, f);
    fflush(f);
    fdatasync(fileno(f));
    fclose(f);
}

void NVUpdtChecksum(FILE* f)
{
    if (!f)
        return;
    ReadWholeFile(f);
    uint16_t sum = uint16_t(SignedSum(TmpNVData));
    TmpNVData[NVRAM_CHECKSUM_OFFSET] = uint8_t(sum & 0xFF);
    TmpNVData[NVRAM_CHECKSUM_OFFSET + 1] = uint8_t(sum >> 8);
    // At its fixed place, not "2 before the end": a short file grows to its
    // full size instead of getting the sum in the middle of its data.
    if (fseek(f, long(NVRAM_CHECKSUM_OFFSET), SEEK_SET) == 0)
        fwrite(&TmpNVData[NVRAM_CHECKSUM_OFFSET], 1, 2, f);
}

bool NVCheckOK()
{
    std::string path = SettingsPath();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        NVClear();
        f = fopen(path.c_str(), "rb");
        if (!f) {
            printf("NVCheckOK(): Error -- could NOT open NVRAM file <<%s>> for reading\n", path.c_str());
            return false;
        }
    }
    size_t got = ReadWholeFile(f);
    fclose(f);
    if (got < NVRAM_FILE_SIZE)
        return false;
    uint16_t stored = uint16_t(TmpNVData[NVRAM_CHECKSUM_OFFSET] | (TmpNVData[NVRAM_CHECKSUM_OFFSET + 1] << 8));
    return stored == uint16_t(SignedSum(TmpNVData));
}

void NVRead(char* buffer, int size)
{
    std::string path = SettingsPath();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        NVClear();
        f = fopen(path.c_str(), "rb");
        if (!f) {
            printf("NVRead(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
            return;
        }
    }
    char* target = buffer ? buffer : reinterpret_cast<char*>(&NVRAMData);
    size_t want = buffer ? (size > 0 ? size_t(size) : 0) : sizeof(NVRAMImage);
    if (want > NVRAM_FILE_SIZE)
        want = NVRAM_FILE_SIZE;
    // Read aside first: a truncated file must not leave a half-old,
    // half-zero image behind in memory.
    static uint8_t staging[NVRAM_FILE_SIZE];
    size_t got = want ? fread(staging, 1, want, f) : 0;
    fclose(f);
    if (got < want) {
        printf("NVRead(): NVRAM file <<%s>> holds only %zu of the %zu bytes wanted; "
               "the settings in memory are kept\n", path.c_str(), got, want);
        return;
    }
    if (target == reinterpret_cast<char*>(&NVRAMData)) {
        // The I/O board writes Credits from its own thread; under its lock
        // no coin lands half-way through the copy.
        CabCreditsGuard guard;
        memcpy(target, staging, want);
    } else {
        memcpy(target, staging, want);
    }
}

void NVWrite(char*, int)
{
    std::string path = SettingsPath();
    bool created = false;
    FILE* f = OpenOrCreateForUpdate(path, &created);
    if (!f) {
        printf("NVWrite(): Error -- could NOT open NVRAM file <<%s>> for writing\n", path.c_str());
        return;
    }
    const uint8_t* image = reinterpret_cast<const uint8_t*>(&NVRAMData);
    bool failed = false;
    for (size_t ofs = 0; ofs < NVRAM_IMAGE_SIZE; ofs += NVRAM_BLOCK_SIZE) {
        size_t len = NVRAM_IMAGE_SIZE - ofs < NVRAM_BLOCK_SIZE ? NVRAM_IMAGE_SIZE - ofs : NVRAM_BLOCK_SIZE;
        // Copy first: the I/O library may change Credits meanwhile, and the
        // shadow must hold exactly what went to the file.
        uint8_t block[NVRAM_BLOCK_SIZE];
        memcpy(block, image + ofs, len);
        if (ForceFullWrite || memcmp(block, NVDataCopy + ofs, len) != 0) {
            if (fseek(f, long(ofs), SEEK_SET) != 0 || fwrite(block, 1, len, f) != len) {
                printf("NVWrite(): Error -- could NOT write NVRAM file <<%s>>\n", path.c_str());
                // Leave the shadow stale so the next save tries this block again.
                failed = true;
                continue;
            }
            memcpy(NVDataCopy + ofs, block, len);
        }
    }
    ForceFullWrite = ForceFullWrite && failed;
    fflush(f);
    NVUpdtChecksum(f);
    uint32_t now = SystemTimer();
    if (!EverSynced || TimeReached(now, NextSyncTime)) {
        fflush(f);
        fdatasync(fileno(f));
        EverSynced = true;
    }
    NextSyncTime = now + kSyncInterval;
    fclose(f);
}

void NVBackup()
{
    // The backup holds the PINs: its folders are the machine user's alone.
    MakeFolders(MachinePath(kBackupHome), 0755);
    std::string folder = MachinePath(kBackupFolder);
    MakeFolders(folder, 0700);
    std::string tmpl = folder + "/nvram.XXXXXX";
    std::string name(tmpl);
    int fd = mkstemp(&name[0]);
    if (fd < 0)
        return;
    fchmod(fd, 0600);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(name.c_str());
        return;
    }
    bool ok = fwrite(&NVRAMData, 1, sizeof NVRAMData, f) == sizeof NVRAMData;
    ok = fflush(f) == 0 && ok;
    ok = fdatasync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(name.c_str(), MachinePath(kBackupFile).c_str()) != 0)
        unlink(name.c_str());
}

bool NVRecoverFromBackup()
{
    if (NVCheckOK())
        return false;
    std::string path = SettingsPath();
    printf("NVRAM file <<%s>> fails its checksum\n", path.c_str());
    std::string backup = MachinePath(kBackupFile);
    FILE* b = fopen(backup.c_str(), "rb");
    if (!b) {
        printf("NVRAM backup <<%s>> is missing; going on with the settings file as it is\n", backup.c_str());
        return false;
    }
    static NVRAMImage copy;
    size_t got = fread(&copy, 1, sizeof copy, b);
    int extra = fgetc(b);
    fclose(b);
    if (got != sizeof copy || extra != EOF || copy.LayoutVersion != NVRAM_LAYOUT_VERSION) {
        printf("NVRAM backup <<%s>> is not a whole version %d image; going on with the settings file as it is\n",
               backup.c_str(), int(NVRAM_LAYOUT_VERSION));
        return false;
    }
    {
        CabCreditsGuard guard;
        memcpy(&NVRAMData, &copy, sizeof copy);
    }
    // The file's blocks are unknown now; make the next save rewrite them all.
    ForceFullWrite = true;
    NVWrite(nullptr, 0);
    printf("NVRAM settings restored from the backup <<%s>>\n", backup.c_str());
    return true;
}

void INI_NV_Read() {}
void INI_NV_Write() {}
