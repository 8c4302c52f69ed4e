// The factory configuration file: a small reader of the [factory] section of
// an Allegro-style configuration file (our own, so reading it never disturbs
// the modules' current Allegro configuration).
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "ErrorLog.h"
#include "FactoryConfig.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

const char* const kFactoryPath = machine::kFactoryConfigFile;
const uint32_t kDefaultQuickMenuCode = 2651;
const char* const kDefaultMakerWebAddress = "www.quorvatix.example";

std::string Trim(const std::string& s)
{
    // The two ends move towards each other and stop when they meet, so a text of blanks only gives
    // an empty string.
    size_t a = 0, b = s.size();
    while (a < b && isspace(static_cast<unsigned char>(s[a]))) a++;
    while (b > a && isspace(static_cast<unsigned char>(s[b - 1]))) b--;
    return s.substr(a, b - a);
}

// "\xNN" escapes let a coin description carry 8-bit currency signs in a
// plain-text file.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // An escape needs four characters, which the bound on i + 3 ensures before they are looked
        // at. Anything incomplete, such as "\x4" at the end, is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && isxdigit(static_cast<unsigned char>(s[i + 2]))
            && isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            // Together with the loop's own step this passes all four characters of the escape.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A whole number in [lo, hi]; anything else is reported and the default kept.
bool ParseNumber(const std::string& text, long lo, long hi, long* out)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts hexadecimal with 0x, which the languages mask is handy to write in, and reads
    // a leading 0 as octal: "010" is 8.
    const long v = strtol(s, &end, 0);
    // errno is cleared before the call because strtol reports overflow only there. On failure the
    // caller's variable is left untouched.
    if (end == s || errno != 0 || v < lo || v > hi) return false;
    while (*end && isspace(static_cast<unsigned char>(*end))) end++;
    if (*end) return false;
    *out = v;
    return true;
}

// The attribute stands on a separate declaration, since GCC does not take it in this place on a
// definition. It makes the compiler check the arguments against the format.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    // Longer texts are cut to 511 characters and still terminated.
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return text;
}

// Each line the machine could not take is said once, on standard error and
// in the error log, with what it does instead.
void Complain(const char* path, int line, const char* key, const char* valid)
{
    ReportDamagedFile(path, Printf("line %d: bad value for %s (valid: %s)", line, key, valid),
        Printf("the machine uses the built-in default for %s", key));
}

// Unlike Complain, this takes the consequence from the caller, for faults where something other
// than the built-in default applies.
void ReportLine(const char* path, int line, const char* fault, const char* instead)
{
    ReportDamagedFile(path, Printf("line %d: %s", line, fault), instead);
}

void SetChannel(FactoryCoinChannel& c, uint8_t coins, uint8_t credits, uint8_t pulses, const char* desc)
{
    c.Coins = coins;
    c.Credits = credits;
    c.MeterPulses = pulses;
    // strncpy fills the rest of a short description with zeros, which removes an earlier, longer
    // one. The line after it ends a description of full length.
    strncpy(c.Description, desc, FACTORY_COIN_DESC);
    c.Description[FACTORY_COIN_DESC] = 0;
}

// The fonts' euro sign: the one byte below the blank that they draw, and the
// currency table's two euro formats are made of it.
constexpr unsigned char kEuroSign = 0x06;

bool FaceValueUsable(const std::string& desc)
{
    // The characters are taken as unsigned, so 8-bit currency signs such as 0xA2 pass and are not
    // mistaken for values below the blank. An empty description passes too.
    for (unsigned char c : desc)
        if (c == '%' || (c < ' ' && c != kEuroSign) || c == 0x7F) return false;
    return true;
}

// A text from the file as the error log may show it: bytes outside the
// printable range as "?".
std::string Printable(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return shown;
}

// The address sits in a one-line text of the information pop-up.
bool WebAddressValid(const std::string& value)
{
    if (value.empty() || value.size() > static_cast<size_t>(FACTORY_WEB_ADDRESS)) return false;
    for (unsigned char c : value)
        if (c <= ' ' || c >= 0x7F) return false;
    return true;
}

// The one configuration all accessors share. Until ReloadFactoryConfig runs it holds the
// constructor's built-in values.
FactoryConfig g_Config;
bool g_ConfigRead = false;

} // namespace

// These are the built-in defaults, and LoadFrom starts from them as well: a key that the file
// omits, or gives wrongly, usually ends with the value set here.
FactoryConfig::FactoryConfig()
{
    Loaded = false;
    Dunro = true;
    QuickMenuCode = kDefaultQuickMenuCode;
    strcpy(PartNumber, "QK7151");
    strcpy(Revision, "V10");
    memset(OptionDefaults, 0, sizeof OptionDefaults);
    ContinueCost = 1;
    DefaultPrice = 1;
    ExceptionCount = 0;
    memset(Exceptions, 0, sizeof Exceptions);
    // Channels not set below keep zero counts and an empty description.
    memset(Channels, 0, sizeof Channels);
    SetChannel(Channels[0], 1, 1, 1, "25\xA2");
    SetChannel(Channels[1], 1, 4, 4, "$1");
    DefaultLanguageIndex = 0;
    LanguageSet = 0;
    LockoutValue = 40;
    strcpy(MakerWebAddress, kDefaultMakerWebAddress);
    RecordKey[0] = 0;
    // -1 means that no record key was given. A record_key line sets the true length, which is 0
    // when its value is empty.
    RecordKeyLength = -1;
}

bool FactoryConfig::Load()
{
    return LoadFrom(MachinePath(kFactoryPath).c_str());
}

// Starts again from the built-in values, so nothing of an earlier load remains. Returns false only
// when the file cannot be opened; a bad line is reported and reading goes on. When a key is
// repeated, the later valid line counts.
bool FactoryConfig::LoadFrom(const char* path)
{
    *this = FactoryConfig();
    FILE* f = fopen(path, "r");
    if (!f) {
        ReportDamagedFile(path, errno == ENOENT ? "missing" : Printf("cannot be read (%s)", strerror(errno)),
            "the machine uses the built-in factory defaults");
        return false;
    }
    // The file holds the quick-menu code and the tournament record key.
    struct stat st;
    // The mask 077 picks the permission bits of group and others: mode 0640 leaves 040 and is
    // reported, mode 0600 leaves 0.
    if (fstat(fileno(f), &st) == 0 && (st.st_mode & 077))
        ReportDamagedFile(path,
            Printf("readable by others (mode %04o) although it holds the quick-menu code and the tournament "
                   "record key",
                unsigned(st.st_mode & 07777)),
            "the machine still uses it; make it readable by its owner only (chmod 600)");
    // From here on GetChannelDefaults and GetLockoutValue give out values, even if the file turns
    // out to have no [factory] section.
    Loaded = true;
    char raw[4096];
    int lineNo = 0;
    bool inFactory = false;
    bool inTournament = false;
    bool exceptionsSeen = false;
    bool factorySeen = false;
    bool anything = false;
    bool lastLineEnded = true;
    while (fgets(raw, sizeof raw, f)) {
        lineNo++;
        // Looked up in the raw text, since Trim takes the line feed away. After the loop the flag
        // tells about the last line read.
        lastLineEnded = strchr(raw, '\n') != nullptr;
        std::string line = Trim(raw);
        // "#" starts a comment only as the first character of a trimmed line; further on it
        // belongs to the value.
        if (line.empty() || line[0] == '#') continue;
        anything = true;
        if (line[0] == '[') {
            // The header must match exactly after trimming. Any other section name clears both
            // flags, so the lines of unknown sections are passed over silently.
            inFactory = line == "[factory]";
            factorySeen = factorySeen || inFactory;
            inTournament = line == "[tournament]";
            continue;
        }
        if (inTournament) {
            // The first "=" divides the line, so a value may itself hold "=" signs. Unlike
            // [factory], this section skips lines without one, and unknown keys, without a report.
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            if (key == "transfer_folders") {
                // Both transfer settings are kept as plain text; nothing checks them here.
                TransferFolders = value;
            } else if (key == "transfer_max_bytes") {
                TransferMaxBytes = value;
            } else if (key == "record_key") {
                // A key cut to fit would be a different key: refuse it whole.
                if (value.size() >= sizeof RecordKey) {
                    ReportLine(path, lineNo,
                        Printf("record_key is longer than %zu characters", sizeof RecordKey - 1).c_str(),
                        "the machine keeps the tournament tables' built-in key");
                    continue;
                }
                // The size test above leaves room for the terminator, so snprintf cuts nothing and
                // the length stored next agrees with the text.
                snprintf(RecordKey, sizeof RecordKey, "%s", value.c_str());
                RecordKeyLength = static_cast<int>(value.size());
            }
            continue;
        }
        if (!inFactory) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            ReportLine(path, lineNo, "not a \"key = value\" line", "the machine ignores the line");
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        long n = 0;
        if (key == "edition") {
            if (value == "dunro" || value == "Dunro")
                Dunro = true;
            else if (value == "zolt" || value == "Zolt")
                Dunro = false;
            else
                Complain(path, lineNo, "edition", "dunro, zolt");
        } else if (key == "quickmenu_code") {
            // Up to six digits, each 1..6, as the quick-menu keypad offers.
            bool ok = ParseNumber(value, 1, 666666, &n);
            // Takes off the last digit each time round: 3412 gives 2, 1, 4, 3 and passes, while
            // 1204 fails at its 0. The range check alone would let such digits through.
            for (long v = n; ok && v > 0; v /= 10) ok = v % 10 >= 1 && v % 10 <= 6;
            if (ok)
                QuickMenuCode = static_cast<uint32_t>(n);
            else
                Complain(path, lineNo, "quickmenu_code", "1 to 6 digits, each 1..6");
        } else if (key == "part_number") {
            // A longer part number is cut to eight characters without a report. strncpy zero-fills
            // the rest of a shorter one, so nothing of the built-in text is left behind it.
            strncpy(PartNumber, value.c_str(), 8);
            PartNumber[8] = 0;
        } else if (key == "revision") {
            strncpy(Revision, value.c_str(), 4);
            Revision[4] = 0;
        } else if (key == "options") {
            char buf[1024];
            // strtok writes into the text it divides, so it works on a copy.
            strncpy(buf, value.c_str(), sizeof buf - 1);
            buf[sizeof buf - 1] = 0;
            int count = 0;
            for (char* tok = strtok(buf, " \t,"); tok; tok = strtok(nullptr, " \t,")) {
                if (count >= FACTORY_OPTIONS) {
                    ReportLine(path, lineNo, Printf("more than %d option defaults", FACTORY_OPTIONS).c_str(),
                        "the machine ignores the rest");
                    break;
                }
                if (!ParseNumber(tok, 0, 1, &n)) {
                    Complain(path, lineNo, "an option default", "0, 1");
                    // A bad entry still takes its place, as 0, so that the entries after it keep
                    // their option numbers: "1 x 1" gives 1, 0, 1. The reset is needed because
                    // ParseNumber leaves n at the previous entry's value.
                    n = 0;
                }
                OptionDefaults[count++] = static_cast<uint8_t>(n);
            }
            if (count < FACTORY_OPTIONS)
                ReportLine(path, lineNo, Printf("%d of %d option defaults given", count, FACTORY_OPTIONS).c_str(),
                    "the machine sets the rest to 0");
        } else if (key == "continue_cost") {
            if (ParseNumber(value, 0, 255, &n))
                ContinueCost = static_cast<uint8_t>(n);
            else
                Complain(path, lineNo, "continue_cost", "0..255");
        } else if (key == "default_price") {
            // Prices go up to 15 because SetGamePriceAndStatus stores them in the low four bits of
            // a game's price byte.
            if (ParseNumber(value, 0, 15, &n))
                DefaultPrice = static_cast<uint8_t>(n);
            else
                Complain(path, lineNo, "default_price", "0..15");
        } else if (key == "game_exceptions") {
            if (exceptionsSeen)
                ReportLine(path, lineNo, "game_exceptions given twice", "the machine uses the later list");
            exceptionsSeen = true;
            // Starting the count again makes a second list replace the first instead of adding to
            // it.
            ExceptionCount = 0;
            char buf[1024];
            strncpy(buf, value.c_str(), sizeof buf - 1);
            buf[sizeof buf - 1] = 0;
            for (char* tok = strtok(buf, " \t,"); tok; tok = strtok(nullptr, " \t,")) {
                char* colon = strchr(tok, ':');
                long game = 0, price = 0;
                bool ok = colon != nullptr;
                if (ok) {
                    *colon = 0;
                    // The colon has become a terminator, so tok is the game number alone and colon
                    // + 1 the price. "12:7" gives game 12 at price 7; "34:off" disables game 34
                    // and leaves price at 0.
                    ok = ParseNumber(tok, 0, 127, &game)
                        && (strcmp(colon + 1, "off") == 0 || ParseNumber(colon + 1, 0, 15, &price));
                }
                // An entry that finds the table full is refused with the same message as a
                // malformed one. The loop goes on, so each further entry is reported as well.
                if (!ok || ExceptionCount >= FACTORY_MAX_EXCEPTIONS) {
                    Complain(path, lineNo, "a game exception", "GAME:PRICE or GAME:off, GAME 0..127, PRICE 0..15");
                    continue;
                }
                FactoryGameException& e = Exceptions[ExceptionCount++];
                e.Game = static_cast<uint8_t>(game);
                e.Disabled = strcmp(colon + 1, "off") == 0;
                e.Price = static_cast<uint8_t>(price);
            }
        } else if (key.size() == 5 && key.compare(0, 4, "coin") == 0 && key[4] >= '0' && key[4] <= '5') {
            // coinN = COINS CREDITS PULSES [DESCRIPTION]
            char buf[512];
            strncpy(buf, value.c_str(), sizeof buf - 1);
            buf[sizeof buf - 1] = 0;
            long v[3];
            char* rest = buf;
            bool ok = true;
            for (int i = 0; i < 3 && ok; i++) {
                // rest serves as both the start and the saved position, so after three numbers it
                // points at the untouched remainder, and a description may contain blanks. "1 4 4
                // $1" leaves "$1".
                char* tok = strtok_r(rest, " \t", &rest);
                // The loop ends at the first bad number and leaves the later entries of v unset.
                // They are not read, because the test on ok below skips the line.
                ok = tok && ParseNumber(tok, 0, 255, &v[i]);
            }
            // Trimming comes before unescaping, so a blank written as "\x20" at either end
            // survives. The length is then checked on the result, where an escape counts as one
            // character.
            std::string desc = Unescape(Trim(rest ? rest : ""));
            if (!ok || desc.size() > FACTORY_COIN_DESC) {
                Complain(path, lineNo, key.c_str(),
                    "COINS CREDITS PULSES (0..255 each) and a description of at most 8 characters");
                continue;
            }
            // The description is a face value ("25c", "$1", "2" and the euro
            // sign); the coin screens make a money format of it, where a '%'
            // would be read as a conversion and a control character other
            // than the euro sign drawn as nothing.
            if (!FaceValueUsable(desc)) {
                // Taken from a fresh object, since this object's channel may already carry the
                // description of an earlier line for the same coin.
                const FactoryCoinChannel& builtIn = FactoryConfig().Channels[key[4] - '0'];
                ReportLine(path, lineNo,
                    Printf("%s description \"%.16s\" is not a face value such as 25c or $1", key.c_str(),
                        Printable(desc).c_str())
                        .c_str(),
                    (builtIn.Description[0]
                            ? Printf("the machine takes the counts %ld %ld %ld and the built-in description \"%s\"",
                                v[0], v[1], v[2], Printable(builtIn.Description).c_str())
                            : Printf("the machine takes the counts %ld %ld %ld and no description", v[0], v[1], v[2]))
                        .c_str());
                desc = builtIn.Description;
            }
            SetChannel(Channels[key[4] - '0'], static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                static_cast<uint8_t>(v[2]), desc.c_str());
        } else if (key == "default_language") {
            // ReinitNVRAM uses this number as an index into KGlob.AvailableLanguages, so the range
            // has to be enforced here.
            if (ParseNumber(value, 0, 24, &n))
                DefaultLanguageIndex = static_cast<uint8_t>(n);
            else
                Complain(path, lineNo, "default_language", "a language index 0..24");
        } else if (key == "languages") {
            // Bit 0 stands for language index 1: a mask of 0x5 has bits 0 and 2 set and names the
            // indexes 1 and 3.
            if (ParseNumber(value, 0, 0xFFFFFF, &n))
                LanguageSet = static_cast<uint32_t>(n);
            else
                Complain(path, lineNo, "languages", "a mask 0..0xFFFFFF, bit k = language index k + 1");
        } else if (key == "coin_lockout") {
            if (ParseNumber(value, 0, 255, &n))
                LockoutValue = static_cast<int>(n);
            else
                Complain(path, lineNo, "coin_lockout", "0..255");
        } else if (key == "maker_web_address") {
            if (WebAddressValid(value))
                snprintf(MakerWebAddress, sizeof MakerWebAddress, "%s", value.c_str());
            else
                Complain(path, lineNo, "maker_web_address", "1 to 63 printable characters, no blanks");
        } else {
            ReportLine(
                path, lineNo, Printf("unknown key \"%.40s\"", key.c_str()).c_str(), "the machine ignores the line");
        }
    }
    fclose(f);
    // Every line the machine writes ends with a line feed: a last line
    // without one is where a copy or a write stopped.
    if (!lastLineEnded)
        ReportDamagedFile(path, Printf("cut short: line %d has no line end", lineNo),
            "the machine uses what it read and the built-in defaults for the rest");
    // Blank lines and comments do not set "anything", so a file made only of those is reported as
    // empty. The result is still true, because the file could be opened.
    if (!factorySeen)
        ReportDamagedFile(
            path, anything ? "no [factory] section" : "empty", "the machine uses the built-in factory defaults");
    return true;
}

// Returns -1 when the values were delivered and 0 when not, which includes the time before a file
// was opened, although built-in channels exist then. Each output pointer may be null. name needs 8
// bytes and receives at most 7 characters of the description.
int FactoryConfig::GetChannelDefaults(int channel, char* name, int* coins, int* credits, int* pulses) const
{
    if (!Loaded || channel < 0 || channel >= FACTORY_CHANNELS) return 0;
    const FactoryCoinChannel& c = Channels[channel];
    if (name) {
        strncpy(name, c.Description, 7);
        name[7] = 0;
    }
    if (coins) *coins = c.Coins;
    if (credits) *credits = c.Credits;
    if (pulses) *pulses = c.MeterPulses;
    return -1;
}

int FactoryConfig::GetLockoutValue() const
{
    // The built-in lockout value is given out only once a file was opened; before that the caller
    // gets -1.
    return Loaded ? LockoutValue : -1;
}

// Hands out the shared object without reading the file, so before the first read the caller sees
// built-in values. TheFactoryConfig reads it when needed.
const FactoryConfig& FactoryConfigObject()
{
    return g_Config;
}

const FactoryConfig& TheFactoryConfig()
{
    if (!g_ConfigRead) ReloadFactoryConfig();
    return g_Config;
}

void ReloadFactoryConfig()
{
    g_Config.Load();
    // Set whatever Load returned, so a missing file is tried and reported once and not at each
    // access. Another call here reads the file anew into the same object, and references handed
    // out earlier then show the new values.
    g_ConfigRead = true;
}

bool FactoryEditionIsDunro()
{
    return TheFactoryConfig().Dunro;
}

uint32_t FactoryQuickMenuCode()
{
    return TheFactoryConfig().QuickMenuCode;
}
