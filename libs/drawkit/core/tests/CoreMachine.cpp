/*
 * Gives each core test a private folder tree in place of the machine's root and drives the core's
 * data start-up against it. SetUp makes the folders, fills the KGlob fields the core reads and
 * reloads the factory configuration; a test then writes its game list and factory.cfg under that
 * root and calls RunCoreDataStartup, which works on the same KGlob and NVRAMData globals. Because
 * that state is shared by the whole process, the phrase tables are released both before and after
 * a test. CaptureOutput stands apart: it diverts a file descriptor into a temporary file until its
 * text is asked for.
 */
#include "CoreMachine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Categories.h"
#include "DialInfo.h"
#include "FactoryConfig.h"
#include "Languages.h"
#include "MachineRoot.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "TestFiles.h"
#include "kglob.h"

void CoreMachine::SetUp()
{
    ASSERT_TRUE(machine_.Ok());
    for (const char* d : {"/var/config", "/usr/local/share/orvel/config", "/usr/local/share/orvel/gamegraphics/misc",
             "/var/orvel/rallyvanta"})
        ASSERT_TRUE(MakeFolders(Path(d)));
    // Every entry starts as 1, the value of FallbackLanguage; the six set below then get a
    // different single bit each.
    for (uint32_t& s : KGlob.SubstituteLanguage) s = 1;
    KGlob.SubstituteLanguage[17] = 0x10;
    KGlob.SubstituteLanguage[4] = 0x20000;
    KGlob.SubstituteLanguage[21] = 8;
    KGlob.SubstituteLanguage[3] = 0x200000;
    KGlob.SubstituteLanguage[22] = 0x20;
    KGlob.SubstituteLanguage[5] = 0x400000;
    KGlob.FallbackLanguage = 1;
    KGlob.EditionCheck = FactoryEditionIsDunro;
    KGlob.Phrases.ReleaseTransSys();
    KGlob.TournamentPhrases.ReleaseTransSys();
    // The fresh root has no factory.cfg yet, so this reload drops whatever configuration an
    // earlier test left loaded.
    ReloadFactoryConfig();
}

void CoreMachine::ResetGlobals()
{
    testsupport::ResetCoreGlobals(
        {KORBA_KEEP(KGlob.SubstituteLanguage), KORBA_KEEP(KGlob.FallbackLanguage), KORBA_KEEP(KGlob.EditionCheck)});
}

void CoreMachine::TearDown()
{
    KGlob.Phrases.ReleaseTransSys();
    KGlob.TournamentPhrases.ReleaseTransSys();
}

std::string CoreMachine::Path(const char* absolute) const
{
    return MachinePath(absolute);
}

std::vector<uint8_t> CoreMachine::ReadFile(const std::string& path)
{
    return testsupport::ReadBytes(path);
}

void CoreMachine::WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // Binary mode and the explicit size let zero bytes through, which the settings images written
    // by the tests contain.
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

bool CoreMachine::Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void CoreMachine::WriteGameList(const std::string& text) const
{
    WriteFile(Path("/usr/local/share/orvel/config/gamedata.dat"), text);
}

void CoreMachine::WriteFactory(const std::string& lines) const
{
    WriteFile(Path("/usr/local/share/orvel/config/factory.cfg"), "[factory]\n" + lines);
    ReloadFactoryConfig();
}

void CoreMachine::MakeLanguageFolder(const char* folder) const
{
    ASSERT_TRUE(MakeFolders(Path("/usr/local/share/orvel/menugraphics/hiscore/") + folder));
}

std::string GameRecord(const std::string& art, int maxPlayers, int linkPlayers, const std::string& title,
    const std::string& preview, const std::string& languages)
{
    char text[1024];
    // An empty title falls back to the art name. The buffer holds 1023 characters, and longer text
    // is cut.
    snprintf(text, sizeof text, "*\n%s\n%s.so\n%s\n%s\n7\n%d\n%d\n%s\n%s\n1000\n21\n8\n9\n0\n", art.c_str(),
        art.c_str(), title.empty() ? art.c_str() : title.c_str(), art.c_str(), maxPlayers, linkPlayers, preview.c_str(),
        languages.c_str());
    return text;
}

bool RunCoreDataStartup()
{
    static const char* const kFolders[]
        = {"/var/orvel", "/var/orvel/ads/", "/var/orvel/ads/vbb", "/var/orvel/ads/vbb/backs",
            "/var/orvel/ads/vbb/clipart", "/var/orvel/ads/user/", "/var/orvel/ads/nbg/", "/var/orvel/ads/melvex/",
            "/var/orvel/ddc/", "/var/orvel/ddc/cluewhirl/", "/var/orvel/ddc/brainbout/", "/var/orvel/ddc/wordknot/",
            "/var/orvel/ddc/letterloop/", "/var/orvel/rallyvanta/", "/var/orvel/rallyvanta/database/",
            "/var/orvel/rallyvanta/updates/", "/usr/local/share/orvel/menugraphics/ralvo/update/", "/home/zolt",
            "/home/zolt/var.bak", "/home/zolt/var.bak/config"};
    for (const char* d : kFolders) MakeFolders(MachinePath(d), 0777);

    KGlob.SysType = 2;
    KGlob.NVRAMKind = 0;
    KGlob.MenuStarted = 0;
    KGlob.RecordMode = 0;
    // Cleared before the load, so a 1 found afterwards was set by this start-up.
    KGlob.CalibrateOnStart = 0;
    KGlob.EditionCheck = FactoryEditionIsDunro;
    const bool reinit = LoadGameTableAndSettings();
    KGlob.Autoplay = 0;
    KGlob.HiScorePlayer = 255;

    DetermineAvailableLanguages(KGlob.AvailableLanguages);
    CheckLanguageData();
    // CurrentLanguage comes from the settings image, so the tables can be opened only after
    // LoadGameTableAndSettings has run.
    KGlob.Phrases.SetupTransSys("korba", 2, NVRAMData.CurrentLanguage);
    KGlob.TournamentPhrases.SetupTransSys("nt_data", 2, NVRAMData.CurrentLanguage);

    // The tournament client's part of the front end's start-up.
    ReadInitConnect();
    ReadDialInSetup(&KGlob.DialIn, MachinePath("/var/orvel/rallyvanta/dialinfo.dat").c_str(), 1, DIALINFO_LIVE_SEED);
    {
        NT_SysSetup setup;
    }
    return reinit;
}

CaptureOutput::CaptureOutput(int fd) : fd_(fd)
{
    // Text still buffered belongs to the old destination, so it must leave before the descriptor
    // is redirected.
    fflush(nullptr);
    char tmpl[] = "/tmp/korba-out-XXXXXX";
    const int out = mkstemp(tmpl);
    path_ = tmpl;
    saved_ = dup(fd_);
    dup2(out, fd_);
    close(out);
}

CaptureOutput::~CaptureOutput()
{
    // Restores the descriptor and removes the temporary file even when the test never asked for
    // the text.
    Text();
}

std::string CaptureOutput::Text()
{
    // The capture ends once. A second pass would use the closed saved_ descriptor, so later calls,
    // the destructor's included, get the stored text.
    if (done_) return text_;
    // Pushes the captured code's buffered output into the temporary file before the descriptor
    // points back to its old target.
    fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    done_ = true;
    FILE* f = fopen(path_.c_str(), "rb");
    if (f) {
        int c;
        while ((c = fgetc(f)) != EOF) text_ += static_cast<char>(c);
        fclose(f);
    }
    remove(path_.c_str());
    return text_;
}
