// The machine's fixed paths, named once. Each is an absolute path in the
// machine's own spelling: pass it through MachinePath (MachineRoot.h) to
// reach it under the current machine root. A folder name ending in '/' is
// meant to have a file name appended; the one without it names the folder
// itself.
#pragma once

namespace machine {

inline constexpr char kOrvelShareFolder[] = "/usr/local/share/orvel/";
inline constexpr char kOrvelShareRoot[] = "/usr/local/share/orvel";
inline constexpr char kMenuGraphicsFolder[] = "/usr/local/share/orvel/menugraphics/";
inline constexpr char kHiScoreGraphicsFolder[] = "/usr/local/share/orvel/menugraphics/hiscore/";
inline constexpr char kTournamentGraphicsRoot[] = "/usr/local/share/orvel/menugraphics/ralvo";
inline constexpr char kUpdateGraphicsFolder[] = "/usr/local/share/orvel/menugraphics/ralvo/update/";
// The advert editor's installed backgrounds and clip art.
inline constexpr char kAdvertEditorArtFolder[] = "/usr/local/share/orvel/menugraphics/vbb/";
inline constexpr char kAdvertEditorBacksFolder[] = "/usr/local/share/orvel/menugraphics/vbb/backs/";
inline constexpr char kAdvertEditorClipartFolder[] = "/usr/local/share/orvel/menugraphics/vbb/clipart/";
inline constexpr char kGameGraphicsFolder[] = "/usr/local/share/orvel/gamegraphics/";
inline constexpr char kMiscGraphicsFolder[] = "/usr/local/share/orvel/gamegraphics/misc/";
inline constexpr char kLoadingPicture[] = "/usr/local/share/orvel/gamegraphics/misc/loading.img";
inline constexpr char kDunroLoadingPicture[] = "/usr/local/share/orvel/gamegraphics/misc/dloading.img";
inline constexpr char kPendingPicture[] = "/usr/local/share/orvel/gamegraphics/misc/pending.img";
inline constexpr char kAreYouSurePicture[] = "/usr/local/share/orvel/gamegraphics/misc/rusure.tga";
inline constexpr char kFontsFolder[] = "/usr/local/share/orvel/fonts/";
inline constexpr char kTranslationsFolder[] = "/usr/local/share/orvel/translations/";
inline constexpr char kHelpFolder[] = "/usr/local/share/orvel/help/";
inline constexpr char kKorbaSetupFolder[] = "/usr/local/share/orvel/korba/setup/";
inline constexpr char kCalibrationArtFolder[] = "/usr/local/share/orvel/backroom/mcalib/";
inline constexpr char kConfigFolder[] = "/usr/local/share/orvel/config/";
inline constexpr char kFactoryConfigFile[] = "/usr/local/share/orvel/config/factory.cfg";
inline constexpr char kGameDataFile[] = "/usr/local/share/orvel/config/gamedata.dat";
inline constexpr char kCreditsTextFile[] = "/usr/local/share/orvel/config/credits.txt";
// The tournament service's login for the machine (owner only).
inline constexpr char kServiceLoginFile[] = "/usr/local/share/orvel/config/service.login";
inline constexpr char kModulesFolder[] = "/usr/local/lib/orvel/";
inline constexpr char kVarConfigFolder[] = "/var/config";
inline constexpr char kSettingsFile[] = "/var/config/nvram.dat";
// A save is written here whole and renamed over the settings file.
inline constexpr char kSettingsTemp[] = "/var/config/nvram.dat.new";
// A settings file of an older layout is kept here for the operator before
// the settings are re-initialised.
inline constexpr char kSettingsOldLayoutCopy[] = "/var/config/nvram.dat.old-layout";
inline constexpr char kSettingsOldLayoutTemp[] = "/var/config/nvram.dat.old-layout.new";
inline constexpr char kTouchCalibrationFile[] = "/var/config/touch.dat";
inline constexpr char kHardwareConfigFile[] = "/var/config/hardware.cfg";
inline constexpr char kCountryFile[] = "/var/config/country.cfg";
inline constexpr char kCommandLineFile[] = "/var/config/commandline";
inline constexpr char kCoinMappingFile[] = "/var/config/coins.cfg";
inline constexpr char kNetworkInterfacesFile[] = "/var/config/netif.cfg";
inline constexpr char kCabkitControlFifo[] = "/var/config/cabkit.ctl";
inline constexpr char kCabkitLog[] = "/var/config/cabkit.log";
inline constexpr char kMelvexControlFile[] = "/var/config/melvex.ctl";
inline constexpr char kMelvexLog[] = "/var/config/melvex.log";
inline constexpr char kTenderkitControlFile[] = "/var/config/tenderkit.ctl";
inline constexpr char kTenderkitLog[] = "/var/config/tenderkit.log";
// The login check the tournament session sends (its first 8 bytes).
inline constexpr char kServiceCheckFile[] = "/var/config/check.ini";
inline constexpr char kOrvelVarFolder[] = "/var/orvel";
// The machine's error log, read and emptied by the diagnostics.
inline constexpr char kErrorLogFile[] = "/var/orvel/log";
// The module being loaded or run, kept while it is (Modules.h): found at a
// start, it names the module that stopped the machine.
inline constexpr char kModuleRunMarker[] = "/var/orvel/module.running";
// Fitted text sizes kept between starts (TextFitCache.h); lost, texts are
// fitted afresh.
inline constexpr char kTextFitCacheFile[] = "/var/orvel/textfit.cache";
inline constexpr char kRallyvantaFolder[] = "/var/orvel/rallyvanta/";
inline constexpr char kRallyvantaRoot[] = "/var/orvel/rallyvanta";
inline constexpr char kTournamentDatabaseFolder[] = "/var/orvel/rallyvanta/database/";
inline constexpr char kTournamentUpdatesFolder[] = "/var/orvel/rallyvanta/updates/";
inline constexpr char kTournamentUpdatesRoot[] = "/var/orvel/rallyvanta/updates";
// A folder the tournament service's file transfers may write to by default.
inline constexpr char kMachineUpdatesRoot[] = "/var/orvel/updates";
inline constexpr char kDialInFile[] = "/var/orvel/rallyvanta/dialinfo.dat";
inline constexpr char kTournamentSetupFile[] = "/var/orvel/rallyvanta/ntnvram.dat";
inline constexpr char kContentFolder[] = "/var/orvel/ddc/";
inline constexpr char kPriceFile[] = "/var/orvel/ddc/nfprice.dat";
inline constexpr char kBrainBoutFolder[] = "/var/orvel/ddc/brainbout/";
inline constexpr char kBrainBoutRoot[] = "/var/orvel/ddc/brainbout";
inline constexpr char kBrainBoutPacks[] = "/var/orvel/ddc/bbddc.dat";
inline constexpr char kClueWhirlFolder[] = "/var/orvel/ddc/cluewhirl/";
inline constexpr char kClueWhirlRoot[] = "/var/orvel/ddc/cluewhirl";
inline constexpr char kClueWhirlPacks[] = "/var/orvel/ddc/cwddc.dat";
inline constexpr char kLetterLoopFolder[] = "/var/orvel/ddc/letterloop/";
inline constexpr char kLetterLoopRoot[] = "/var/orvel/ddc/letterloop";
inline constexpr char kLetterLoopPacks[] = "/var/orvel/ddc/llddc.dat";
inline constexpr char kWordKnotFolder[] = "/var/orvel/ddc/wordknot/";
inline constexpr char kWordKnotRoot[] = "/var/orvel/ddc/wordknot";
inline constexpr char kWordKnotPacks[] = "/var/orvel/ddc/wkddc.dat";
inline constexpr char kAdvertsFolder[] = "/var/orvel/ads/";
inline constexpr char kAdvertsRoot[] = "/var/orvel/ads";
inline constexpr char kUserAdvertsFolder[] = "/var/orvel/ads/user/";
inline constexpr char kBackgroundAdvertsFolder[] = "/var/orvel/ads/nbg/";
inline constexpr char kMelvexAdvertsFolder[] = "/var/orvel/ads/melvex/";
inline constexpr char kAdvertEditorFolder[] = "/var/orvel/ads/vbb";
// The advert editor's screen table and its rendered screens (vbbscrnNN.img).
inline constexpr char kAdvertTableFile[] = "/var/orvel/ads/vbb/vbb.dat";
inline constexpr char kAdvertScreensFolder[] = "/var/orvel/ads/vbb/";
inline constexpr char kOperatorBacksFolder[] = "/var/orvel/ads/vbb/backs/";
inline constexpr char kOperatorClipartFolder[] = "/var/orvel/ads/vbb/clipart/";
// The main menu's top ticker: the system's version line, else the lines of
// the ticker text file.
inline constexpr char kVersionFile[] = "/etc/version";
inline constexpr char kTickerTextFile[] = "/var/orvel/ads/streamer.txt";
inline constexpr char kAdvertBacksFolder[] = "/var/orvel/ads/vbb/backs";
inline constexpr char kAdvertClipartFolder[] = "/var/orvel/ads/vbb/clipart";
inline constexpr char kBackupHome[] = "/home/zolt";
inline constexpr char kBackupFolderParent[] = "/home/zolt/var.bak";
inline constexpr char kBackupConfigFolder[] = "/home/zolt/var.bak/config";
inline constexpr char kBackupSettingsFile[] = "/home/zolt/var.bak/config/nvram.dat";
inline constexpr char kBackupSettingsTemp[] = "/home/zolt/var.bak/config/nvram.bak";
// The backup's own check (its length and CRC-32, and those of the copy it
// replaced), the backup a two-button clear found, and a backup the check did
// not vouch for when the start could not use the settings file, each kept
// for the operator before a save replaces the backup.
inline constexpr char kBackupCheckFile[] = "/home/zolt/var.bak/config/nvram.dat.check";
inline constexpr char kBackupCheckTemp[] = "/home/zolt/var.bak/config/nvram.check.new";
inline constexpr char kBackupBeforeClear[] = "/home/zolt/var.bak/config/nvram.dat.before-clear";
inline constexpr char kBackupBeforeClearTemp[] = "/home/zolt/var.bak/config/nvram.before-clear.new";
inline constexpr char kBackupUnvouched[] = "/home/zolt/var.bak/config/nvram.dat.unvouched";
inline constexpr char kBackupUnvouchedTemp[] = "/home/zolt/var.bak/config/nvram.unvouched.new";
inline constexpr char kDialProfilesFolder[] = "/etc/ppp/peers/";
inline constexpr char kHostFontsFolder[] = "/usr/share/fonts/truetype/dejavu/";
inline constexpr char kHostFontsRoot[] = "/usr/share/fonts/truetype/dejavu";
inline constexpr char kHostBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

} // namespace machine
