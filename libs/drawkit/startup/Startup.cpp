#include "velastart.h"

#include <allegro.h>
#include <malloc.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#if defined(KORBA_REAL_IOPORTS) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define KORBA_HAS_PORTS 1
#endif

#include "Bitmap.h"
#include "Categories.h"
#include "DownloadableContent.h"
#include "FactoryConfig.h"
#include "Graphics.h"
#include "Languages.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MouseManager.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "OwnEnd.h"
#include "RADBitmap.h"
#include "StartupParts.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"
#include "DisplayCall.h"

namespace {

char kProgramVersion[] = "QK7151 V10.02";
constexpr unsigned short kPreloadFlags = WAVE_KEEP | WAVE_RESIDENT;

const char* const kMachineFolders[] = {machine::kOrvelVarFolder, machine::kAdvertsFolder, machine::kAdvertEditorFolder,
    machine::kAdvertBacksFolder, machine::kAdvertClipartFolder, machine::kUserAdvertsFolder,
    machine::kBackgroundAdvertsFolder, machine::kMelvexAdvertsFolder, machine::kContentFolder,
    machine::kClueWhirlFolder, machine::kBrainBoutFolder, machine::kWordKnotFolder, machine::kLetterLoopFolder,
    machine::kRallyvantaFolder, machine::kTournamentDatabaseFolder, machine::kTournamentUpdatesFolder,
    machine::kUpdateGraphicsFolder, machine::kBackupHome, machine::kBackupFolderParent, machine::kBackupConfigFolder};

// Folders whose files hold PINs, passwords or player records: the
// tournament data (players' PINs, the dial-up account) and the settings
// backup.
bool SecretFolder(const char* folder)
{
    for (const char* secret : {machine::kRallyvantaFolder, machine::kTournamentDatabaseFolder,
             machine::kBackupFolderParent, machine::kBackupConfigFolder})
        if (std::strcmp(folder, secret) == 0) return true;
    return false;
}

const char* const kPreloadedSounds[] = {"coin3", "menunot", "cow3", "coinjam"};
// Every coin sound a module may have left preloaded as well as the menus' own.
const char* const kShutDownSounds[] = {"coin3", "coin30", "coin31", "coin32", "coin33", "menunot", "cow3", "coinjam"};

void SetPortAccess(int on)
{
#ifdef KORBA_HAS_PORTS
    for (unsigned long p = 0x228; p <= 0x22D; ++p) {
        if (ioperm(p, 3, on) != 0) {
            perror("Can't ioperm port");
            OwnEnd::Declare();
            exit(1);
        }
    }
#else
    // The simulated board needs no port access, and an unprivileged process
    // would be refused it.
    (void)on;
#endif
}

void LoadCentredPicture(const char* path)
{
    std::unique_ptr<Bitmap> picture(new Bitmap(0, 0, 1, &KGlob.Video, 16));
    picture->LoadData(MachinePath(path).c_str(), 0, -1);
    if (picture->Width > 0 && picture->Height > 0)
        picture->Display(320 - picture->Width / 2, 240 - picture->Height / 2, 1);
    KGlob.Video.ShowVB(-1, 0, 0);
}

// Every first touch of a fresh page traps into the kernel, and in a virtual
// machine each trap costs some ten microseconds: the fonts' glyphs and the
// menus' pictures touched about 7,000 pages one by one, a third of the start
// to the first menu frame. The heap takes what the front end holds by then in
// one block, has the kernel fill it in one call (in huge pages where it
// offers them), and hands it back to the allocator, whose blocks then come
// out of that memory. The two limits are the ones the allocator's own
// adaptive rule reaches once a large block has been freed; here they keep the
// filled block in the heap instead of in a mapping of its own that free
// would return to the kernel.
void PrefillHeap()
{
    constexpr size_t kLargestHeapBlock = size_t(32) << 20;
    constexpr size_t kStartHeap = size_t(30) << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kLargestHeapBlock));
    char* block = static_cast<char*>(std::malloc(kStartHeap));
    if (!block) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + kStartHeap) & ~(page - 1);
    // An older kernel may know neither advice; its pages then fill on first
    // touch as before.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

} // namespace

char* ProgramVer = nullptr;
RADBitmap* MouseBmp = nullptr;

int DigitalVolume(int32_t percent)
{
    const long long volume = static_cast<long long>(percent) * 255 / 100;
    // The settings screens store up to 127; more than 255 is not a volume the
    // sound system takes.
    if (volume > 255) return 255;
    if (volume < 0) return 0;
    return static_cast<int>(volume);
}

void DetermineSysTypeSetting()
{
    KGlob.SysType = 2;
}

void DetermineNVRAMSetting()
{
    if (KGlob.SysType == 2) KGlob.NVRAMKind = 0;
}

void velastart(char* mode)
{
    PrefillHeap();
    srand(static_cast<unsigned>(time(nullptr)));
    KGlob.PartialCreditTime = 0xEFFFFFFF;
    KGlob.World = new WorldClass;

    KGlob.SysType = 2;
    KGlob.WorldNotInit = 1;
    KGlob.DebugLevel = 0;
    KGlob.KeyboardEnabled = 0;
    KGlob.TgaBrightness = 0;
    KGlob.PlayerName = nullptr;
    KGlob.PlayerLanguage = 0;
    KGlob.TopScore = 0;
    KGlob.GameStartTick = SystemTimer();
    KGlob.TournamentGame = 0;
    KGlob.PlayModeFlag = 0;
    KGlob.NetworkUp = 0;

    DetermineSysTypeSetting();
    DetermineNVRAMSetting();
    System_Init(mode);
    System_InitClasses();
    System_LoadGraphics();
    if (!textSystem) textSystem = new TextSystem(Coord(640, 480), Coord(16, 12));
    set_volume(DigitalVolume(NVRAMData.SystemVolume), -1);
}

namespace {

// A display that is alive but busy (a loaded host, a server still starting)
// may refuse the first connection: a few tries, further apart each time.
constexpr int kDisplayTries = 5;
constexpr useconds_t kDisplayRetryStepUs = 400000;

// Nothing may draw on a display that is not there, and a cabinet with no
// picture must not take coins: stop so the supervisor sees it.
[[noreturn]] void StopWithoutDisplay(const char* mode, const std::string& reason)
{
    fprintf(stderr, "Display could not be opened in mode \"%s\"; stopping. (%s)\n", mode ? mode : "", reason.c_str());
    OwnEnd::Declare();
    exit(1);
}

// Why Allegro could not start on the display: its own reason, else what
// the display name tells.
std::string InitFailure()
{
    if (allegro_error[0]) return allegro_error;
    const char* display = getenv("DISPLAY");
    if (!display || !*display) return "no display named: DISPLAY is not set";
    return std::string("the X display \"") + display + "\" did not answer";
}

// Whether an X server listens where DISPLAY points (":N", "unix:N", or a
// loopback host and N), so that a refusal is worth another try. A display
// that is not there at all is not waited for.
bool DisplayListening()
{
    const char* display = getenv("DISPLAY");
    if (!display) return false;
    const char* colon = strrchr(display, ':');
    if (!colon || colon[1] < '0' || colon[1] > '9') return false;
    const int number = atoi(colon + 1);
    const std::string host(display, static_cast<size_t>(colon - display));
    int fd = -1;
    bool listening = false;
    if (host.empty() || host == "unix") {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        snprintf(a.sun_path, sizeof a.sun_path, "/tmp/.X11-unix/X%d", number);
        listening = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else if (host == "localhost" || host.compare(0, 4, "127.") == 0) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(6000 + number));
        if (inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &a.sin_addr) != 1) a.sin_port = 0;
        listening = fd >= 0 && a.sin_port != 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    if (fd >= 0) close(fd);
    return listening;
}

// One more try is due: says so and waits a little longer each time.
bool TryDisplayAgain(int attempt, const std::string& reason)
{
    if (attempt >= kDisplayTries || !DisplayListening()) return false;
    fprintf(stderr, "Display does not answer yet (%s); trying again (%d of %d)\n", reason.c_str(), attempt + 1,
        kDisplayTries);
    usleep(kDisplayRetryStepUs * static_cast<useconds_t>(attempt));
    return true;
}

} // namespace

void System_Init(char* mode)
{
#ifdef KORBA_HAS_PORTS
    iopl(3);
#endif
    for (const char* folder : kMachineFolders) MakeFolders(MachinePath(folder), SecretFolder(folder) ? 0700 : 0755);
    SetPortAccess(1);

    // With no display to talk to, Allegro's X system driver refuses and no
    // other driver fits; its keyboard would then dereference the missing
    // driver. Stop as for a display mode that cannot be set.
    for (int attempt = 1; allegro_init() != 0; ++attempt) {
        const std::string reason = InitFailure();
        if (!TryDisplayAgain(attempt, reason)) StopWithoutDisplay(mode, reason);
    }
    WatchForDisplayLoss();
    install_keyboard();
    install_mouse();
    install_timer();
    set_volume_per_voice(0);
    // A cabinet without a sound card still runs, silently.
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);

    if (KGlob.NVRAMKind == 0) {
        const std::string settings = MachinePath(machine::kSettingsFile);
        FILE* f = fopen(settings.c_str(), "rb");
        if (f)
            fclose(f);
        else
            KGlob.System.FileDebug("\nNVRAM FILE (%s) MISSING!\n", settings.c_str());
    }

    ProgramVer = kProgramVersion;
    for (int attempt = 1; (KGlob.GraphicsResult = ScreenGraphics(640, 480, mode)) == 0; ++attempt) {
        const std::string reason = ScreenGraphicsFailure();
        if (!TryDisplayAgain(attempt, reason)) StopWithoutDisplay(mode, reason);
    }
    InitVars();
    TextTransColor(255);
    MouseSetXY(320, 240);

    for (const char* sound : kPreloadedSounds) AddPreWave(sound, kPreloadFlags);

    DetermineAvailableLanguages(KGlob.AvailableLanguages);
    CheckLanguageData();
    KGlob.Phrases.SetupTransSys("korba", 2, NVRAMData.CurrentLanguage);
    KGlob.TournamentPhrases.SetupTransSys("nt_data", 2, NVRAMData.CurrentLanguage);

    // The image is loaded (and re-initialised when it had to be) before any
    // coin can come: from here on every change of it is kept up on disk.
    NVSaveWatchStart();
    io_setup_heartbeat();
    InitMouse();

    TextSetXY(0, 0);
    char banner[200];
    snprintf(banner, sizeof banner, "Linux High Color Prototype V.%s %s", __DATE__, __TIME__);
    Text(banner);

    ScreenFadeSpeed(5);
    MouseRemoveAll();

    const bool usb = KGlob.IOBoard && KGlob.IOBoard->FoundUSB();
    for (int c = 0; c < COIN_CHANNELS; ++c)
        KGlob.CoinInputMode[c] = NVRAMData.ChannelCoins[c] == 0 ? 0 : (usb ? 0xEF : 0xDC);
}

void InitVars()
{
    KGlob.MenuStarted = 0;
    KGlob.RecordMode = 0;
    KGlob.CalibrateOnStart = 0;
    KGlob.IOBoard = new USBIO;
    KGlob.System.Is486();
    KGlob.MotherboardType = Get_Motherboard_Type();
    KGlob.EditionCheck = FactoryEditionIsDunro;
    System_ShowLoadScreen();

    LoadGameTableAndSettings();

    InitWaveStruc();
    KGlob.Autoplay = 0;
    KGlob.HiScorePlayer = 255;
    KGlob.DDC = new DownloadableContent;
}

void System_InitClasses()
{
    KGlob.System.SetVideoClass(&KGlob.Video);
    KGlob.System.SetMouseManager(&KGlob.Mouse);
    KGlob.System.SetTranslator(&KGlob.Phrases);
}

void System_ShowLoadScreen()
{
    KGlob.Video.Init(640, 480, 0, 0);
    KGraphics::ScreenVB = KGlob.Video.CreateVB(640, 480);
    KGlob.Video.ClearVB(KGraphics::ScreenVB);
    KGlob.Video.OpenVB(KGraphics::ScreenVB);
    const bool dunro = EditionIsDunro();
    LoadCentredPicture(dunro ? machine::kDunroLoadingPicture : machine::kLoadingPicture);
    KGlob.Video.CloseVB();
}

void System_LoadGraphics()
{
    KGlob.Video.MouseOpen();
    KGraphics::PendingImage = new Bitmap(0, 0, 1, &KGlob.Video, 16);
    KGraphics::PendingImage->LoadData(MachinePath(machine::kPendingPicture).c_str(), 0, -1);
    LoadSharedFonts();
}

void InitMouse()
{
    if (KGlob.MouseVisible) {
        MouseMode(0);
        MouseBmp = nullptr;
    } else {
        MouseMode(2);
        MouseBmp = BitmapAlloc(1, 1, 8);
        if (MouseBmp) BitmapClear(MouseBmp, 0);
    }
    const DisplayCall call;
    if (call) set_mouse_sprite(nullptr);
}

void Menu_FreeGraphics()
{
    KGlob.Phrases.ReleaseTransSys();
    delete KGraphics::PendingImage;
    KGraphics::PendingImage = nullptr;
    FreeSharedFonts();
}

void System_ShutDown()
{
    ScreenText();
    {
        const DisplayCall call;
        if (call) set_mouse_sprite(nullptr);
    }
    if (MouseBmp) BitmapFree(MouseBmp);
    MouseBmp = nullptr;
    ClearPreWave();
    for (const char* sound : kShutDownSounds) ClearAPreWave(sound);
    SetPortAccess(0);
}

void velaend()
{
    io_remove_heartbeat();
    NVSaveWatchStop();
    delete KGlob.DDC;
    KGlob.DDC = nullptr;
    Menu_FreeGraphics();

    WorldClass::FreeAllMem();
    delete KGlob.World;
    KGlob.World = nullptr;

    Close_MicroTouch();
    System_ShutDown();
    ResetWaveStruc(0);

    free(NVRAMPreserved);
    NVRAMPreserved = nullptr;
    delete KGlob.IOBoard;
    KGlob.IOBoard = nullptr;
    delete textSystem;
    textSystem = nullptr;

    FreeMouse();
    KGlob.Video.ClearAll();
}

void ExplodeLibrary(char*, unsigned char)
{
}
void ClearPreSmack()
{
}
void ClearTouch()
{
}
