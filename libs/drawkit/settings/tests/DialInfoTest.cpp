/*
 * Tests the dial-in record on its way between disk and memory: regional defaults, creation and
 * repair of the live file, scrambling, and writing back. ReadInitConnect fills KGlob.DialInDefault
 * from the region's file, and ReadDialInSetup then fills KGlob.DialIn, drawing on those defaults
 * when the live file is missing or short, so the defaults must be loaded first. Regional and live
 * files are scrambled with different seeds. The machine's serial number passes both ways between
 * NVRAMData and the record.
 */
#include "CoreGlobals.h"
#include "DialInfo.h"
#include "NVRAMImage.h"
#include "TestMachine.h"
#include "kglob.h"

#include <cstring>

namespace {

class DialIn : public TestMachine {
protected:
    std::string Live() const { return Path("/var/orvel/rallyvanta/dialinfo.dat"); }
    std::string Region(const char* name) const { return Path((std::string("/var/orvel/rallyvanta/") + name).c_str()); }

    // The file is the record's memory image byte for byte, so the fixed offsets used below are
    // also offsets in the struct.
    static std::vector<uint8_t> Bytes(const _DIALINFO& r)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(p, p + sizeof r);
    }
    static _DIALINFO Record(const std::vector<uint8_t>& bytes)
    {
        _DIALINFO r;
        memset(&r, 0, sizeof r);
        // A short file leaves the rest of the record zero, and a long one is cut at the record's
        // size.
        memcpy(&r, bytes.data(), bytes.size() < sizeof r ? bytes.size() : sizeof r);
        return r;
    }
    // The live file as it would be read back, unscrambled.
    _DIALINFO StoredLive() const
    {
        _DIALINFO r = Record(ReadFile(Live()));
        // Scrambling is its own inverse, so running it over a plain record would scramble it; the
        // flag has to be asked first.
        if (r.Scrambled) DoDialInfoEncryption(&r, DIALINFO_LIVE_SEED);
        return r;
    }
    void InstallRegion(const char* name, const char* server, const char* modem, uint32_t dns1)
    {
        _DIALINFO r;
        memset(&r, 0, sizeof r);
        strcpy(r.ServerAddress, server);
        strcpy(r.ModemInit, modem);
        r.Dns1 = dns1;
        r.DialingMethod = 255;
        r.Speed = 255;
        r.Scrambled = 1;
        DoDialInfoEncryption(&r, DIALINFO_REGION_SEED);
        WriteFile(Region(name), Bytes(r));
    }
    // The 1 lets a missing file be created; with 0 the call leaves both record and disk alone.
    void ReadLive() { ReadDialInSetup(&KGlob.DialIn, "/var/orvel/rallyvanta/dialinfo.dat", 1, DIALINFO_LIVE_SEED); }
};

} // namespace

TEST_F(DialIn, ScramblingIsItsOwnInverseOnlyWithTheSameSeed)
{
    // The whole 41-byte field is scrambled and compared, including the zero bytes behind the text.
    char field[41] = "555-0100 account text";
    char copy[41];
    memcpy(copy, field, sizeof field);
    DeOrEncrypt(field, sizeof field, DIALINFO_LIVE_SEED);
    EXPECT_NE(0, memcmp(field, copy, sizeof field));
    DeOrEncrypt(field, sizeof field, DIALINFO_LIVE_SEED);
    EXPECT_EQ(0, memcmp(field, copy, sizeof field));
    // The field is plain again here, so this applies one seed and then the other, which must not
    // restore the text.
    DeOrEncrypt(field, sizeof field, DIALINFO_LIVE_SEED);
    DeOrEncrypt(field, sizeof field, DIALINFO_REGION_SEED);
    EXPECT_NE(0, memcmp(field, copy, sizeof field));

    // The keystream restarts with every field and repeats every ten bytes.
    char a[20] = {0}, b[20] = {0};
    DeOrEncrypt(a, 20, 7);
    DeOrEncrypt(b, 10, 7);
    // With equal input bytes a repeating key shows directly: bytes 0 to 9 match bytes 10 to 19.
    // The ten-byte field gives the same bytes, so the field's length does not enter the key.
    EXPECT_EQ(0, memcmp(a, a + 10, 10));
    EXPECT_EQ(0, memcmp(a, b, 10));
}

TEST_F(DialIn, RegionFileFollowsTheCountryCode)
{
    struct {
        unsigned char code;
        const char* file;
    } cases[] = {
        {0, "dialinfo.us"},
        {1, "dialinfo.ca"},
        {2, "dialinfo.mx"},
        {3, "dialinfo.uk"},
        {4, "dialinfo.uk"},
        {5, "dialinfo.fr"},
        {13, "dialinfo.fr"},
        {11, "dialinfo.ge"},
        {120, "dialinfo.gk"},
        {9, "dialinfo.ic"},
    };
    // Several codes may share a file: 3 and 4 both give the uk one, 5 and 13 the fr one.
    for (auto& c : cases) EXPECT_STREQ(DialInfoRegionFile(c.code), c.file) << int(c.code);

    WriteFile(Path("/var/config/country.cfg"), {'4', '\n'});
    EXPECT_EQ(MachineCountryCode(), 4);
    // 999 does not fit the one-byte code and reads as 0, which the table above maps to the us
    // file.
    WriteFile(Path("/var/config/country.cfg"), {'9', '9', '9'});
    EXPECT_EQ(MachineCountryCode(), 0);
}

TEST_F(DialIn, RegionDefaultsLoadWithoutTheirMachineId)
{
    // Code 11 selects dialinfo.ge, the file installed on the next line.
    WriteFile(Path("/var/config/country.cfg"), {'1', '1'});
    InstallRegion("dialinfo.ge", "ralvo.example.de", "ATZ", 0x01020304);
    ReadInitConnect();
    EXPECT_STREQ(KGlob.DialInDefault.ServerAddress, "ralvo.example.de");
    EXPECT_EQ(KGlob.DialInDefault.Dns1, 0x01020304u);
    EXPECT_EQ(KGlob.DialInDefault.MachineId[0], 0);

    // A short regional file is not taken half.
    WriteFile(Region("dialinfo.ge"), std::vector<uint8_t>(50, 'Z'));
    // 50 bytes are less than a record, so the defaults of the earlier load must remain.
    ReadInitConnect();
    EXPECT_STREQ(KGlob.DialInDefault.ServerAddress, "ralvo.example.de");
}

TEST_F(DialIn, MissingLiveFileIsCreatedFromTheRegionAndSerialNumber)
{
    InstallRegion("dialinfo.us", "10.1.2.3", "ATQ0", 0x08080808);
    ReadInitConnect();
    // The serial number has to be set before the read, which copies it into the new record as its
    // machine id.
    strcpy(NVRAMData.GameSerialNo, "SN-0042");
    ReadLive();

    ASSERT_EQ(Size(Live()), 432);
    EXPECT_EQ(Mode(Live()), 0600u);
    std::vector<uint8_t> raw = ReadFile(Live());
    // Byte 202 is the Scrambled flag, itself stored readable so a reader can tell what to do with
    // the rest; the server address starts at byte 134.
    EXPECT_EQ(raw[202], 1);
    EXPECT_NE(0, memcmp(&raw[134], "10.1.2.3", 8)) << "the server address is stored scrambled";
    _DIALINFO r = StoredLive();
    EXPECT_STREQ(r.DialPrefix, " ");
    EXPECT_STREQ(r.AccessNumber, " ");
    EXPECT_STREQ(r.UserName, " ");
    EXPECT_STREQ(r.Password, " ");
    EXPECT_STREQ(r.ServerAddress, "10.1.2.3");
    EXPECT_STREQ(r.MachineId, "SN-0042");
    // A new record gets the built-in modem text although the region's file says ATQ0; the region's
    // own text is used only in a repair, tested below.
    EXPECT_STREQ(r.ModemInit, DIALINFO_DEFAULT_MODEM_INIT);
    EXPECT_EQ(r.Dns1, 0x08080808u);
    EXPECT_EQ(r.DialingMethod, 255);
    EXPECT_EQ(r.Speed, 255);
    // The live record stays plain in memory.
    EXPECT_STREQ(KGlob.DialIn.ServerAddress, "10.1.2.3");
    for (uint8_t b : KGlob.DialIn.Filler) EXPECT_LT(b, 100);
}

TEST_F(DialIn, MissingFileWithoutCreateLeavesTheRecord)
{
    strcpy(KGlob.DialIn.UserName, "keep");
    ReadDialInSetup(&KGlob.DialIn, "/var/orvel/rallyvanta/dialinfo.dat", 0, DIALINFO_LIVE_SEED);
    EXPECT_STREQ(KGlob.DialIn.UserName, "keep");
    EXPECT_FALSE(Exists(Live()));
}

TEST_F(DialIn, ShortLiveFileIsRepairedWithTheRightModemInit)
{
    // A repair takes the region's modem text only if it starts with AT in upper, lower or mixed
    // case, and keeps its spelling; other text, or none, gives the built-in default.
    struct {
        const char* regionInit;
        const char* want;
    } cases[] = {
        {"at&f1", "at&f1"},
        {"AT&F2", "AT&F2"},
        {"aT", "aT"},
        {"XYZ", DIALINFO_DEFAULT_MODEM_INIT},
        {"", DIALINFO_DEFAULT_MODEM_INIT},
    };
    for (auto& c : cases) {
        // This comes before the defaults and serial number are set, as it would wipe them, and it
        // keeps one case's record out of the next.
        testsupport::ResetCoreGlobals();
        strcpy(KGlob.DialInDefault.ModemInit, c.regionInit);
        KGlob.DialInDefault.Dns2 = 0x04040404;
        strcpy(NVRAMData.GameSerialNo, "SERIAL7");
        _DIALINFO plain;
        memset(&plain, 0, sizeof plain);
        strcpy(plain.DialPrefix, "9,");
        strcpy(plain.AccessNumber, "5551234");
        std::vector<uint8_t> shortFile = Bytes(plain);
        // The cut at 100 bytes keeps the prefix and access number but loses the flag at byte 202,
        // so what is left must be read as plain text. Machine id and Dns2 lie behind the cut and
        // are filled from the serial number and the region.
        shortFile.resize(100);
        WriteFile(Live(), shortFile);
        ReadLive();
        EXPECT_STREQ(KGlob.DialIn.ModemInit, c.want);
        EXPECT_STREQ(KGlob.DialIn.AccessNumber, "5551234");
        EXPECT_STREQ(KGlob.DialIn.DialPrefix, "9,");
        EXPECT_STREQ(KGlob.DialIn.MachineId, "SERIAL7");
        EXPECT_EQ(KGlob.DialIn.Dns2, 0x04040404u);
        // A repaired record gets Speed 1, where a newly created one has 255.
        EXPECT_EQ(KGlob.DialIn.Speed, 1);
        ASSERT_EQ(Size(Live()), 432);
        EXPECT_STREQ(StoredLive().ModemInit, c.want);
    }
}

TEST_F(DialIn, LineEndsBecomeBlanksAndTextsStayInsideTheirFields)
{
    _DIALINFO r;
    memset(&r, 'Q', sizeof r); // no NUL anywhere
    // The fill left 'Q' in the flag too, which would count as scrambled.
    r.Scrambled = 0;
    r.AccessNumber[3] = '\n';
    r.Password[0] = '\r';
    WriteFile(Live(), Bytes(r));
    ReadLive();
    EXPECT_EQ(KGlob.DialIn.AccessNumber[3], ' ');
    EXPECT_EQ(KGlob.DialIn.Password[0], ' ');
    // Each text is ended in the last byte of its field, so a 41-byte field holds 40 characters,
    // and the shorter machine id 15.
    EXPECT_EQ(strlen(KGlob.DialIn.AccessNumber), 40u);
    EXPECT_EQ(strlen(KGlob.DialIn.ServerAddress), 40u);
    EXPECT_EQ(strlen(KGlob.DialIn.MachineId), 15u);
    EXPECT_EQ(strlen(KGlob.DialIn.ModemInit), 99u);
}

TEST_F(DialIn, FillerIsFreshAfterEveryRead)
{
    ReadLive(); // creates the file
    // Copied out, because the next read overwrites the same array.
    std::vector<uint8_t> first(KGlob.DialIn.Filler, KGlob.DialIn.Filler + 90);
    ReadLive();
    std::vector<uint8_t> second(KGlob.DialIn.Filler, KGlob.DialIn.Filler + 90);
    EXPECT_NE(first, second);
}

TEST_F(DialIn, SerialNumberIsFilledOnlyWhenEmpty)
{
    _DIALINFO r;
    memset(&r, 0, sizeof r);
    strcpy(r.MachineId, "FROMDIAL");
    r.Scrambled = 1;
    DoDialInfoEncryption(&r, DIALINFO_LIVE_SEED);
    WriteFile(Live(), Bytes(r));

    ReadLive();
    // Only the eight characters are compared, so the check does not depend on what follows them.
    EXPECT_EQ(std::string(NVRAMData.GameSerialNo, 8), "FROMDIAL");
    // Byte 10 of the settings file is the first character of the serial number.
    EXPECT_EQ(ReadFile(Path("/var/config/nvram.dat"))[10], 'F') << "the image is saved";

    strcpy(NVRAMData.GameSerialNo, "OWN");
    // The file still says FROMDIAL, but a serial number already set wins.
    ReadLive();
    EXPECT_STREQ(NVRAMData.GameSerialNo, "OWN");
}

TEST_F(DialIn, WriteScramblesACopyAndReadsBack)
{
    strcpy(KGlob.DialIn.UserName, "player1");
    strcpy(KGlob.DialIn.Password, "s3cret");
    KGlob.DialIn.UpdateHours[3] = 1;
    WriteDialInSetup();
    // Memory must stay plain after the write, or later readers of the record would get scrambled
    // text.
    EXPECT_STREQ(KGlob.DialIn.Password, "s3cret");
    std::vector<uint8_t> raw = ReadFile(Live());
    ASSERT_EQ(raw.size(), 432u);
    // The password field starts at byte 93.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw[93]), 6).find("s3cret"), std::string::npos);
    EXPECT_EQ(raw[175 + 3], 1) << "hour flags are stored plain";
    // With memory cleared, the values read next can only come from the file.
    testsupport::ResetCoreGlobals();
    ReadLive();
    EXPECT_STREQ(KGlob.DialIn.UserName, "player1");
    EXPECT_STREQ(KGlob.DialIn.Password, "s3cret");
}

TEST_F(DialIn, InstalledRegionFilesFeedAFreshMachine)
{
    // Builds the core data under the test's own root, then runs the settings script on it only if
    // that succeeded. The single quotes keep paths with blanks whole.
    std::string cmd = std::string("KORBA_ROOT='") + Root + "' '" + MAKE_COREDATA + "' && sh '" + KORBA_SOURCE_DIR
        + "/tools/make-machine.d/30-settings.sh' '" + Root + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    // No live file has been written yet, so the read below creates it from these defaults.
    ReadInitConnect();
    EXPECT_STREQ(KGlob.DialInDefault.ServerAddress, "127.0.0.1");
    ReadLive();
    _DIALINFO r = StoredLive();
    EXPECT_STREQ(r.ServerAddress, "127.0.0.1");
    EXPECT_STREQ(r.ModemInit, DIALINFO_DEFAULT_MODEM_INIT);
}
