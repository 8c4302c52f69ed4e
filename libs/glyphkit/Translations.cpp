/*
 * Gathers translations from text files into one table per language and looks texts up there. Load
 * checks the set name and builds the path, LoadFile parses the file line by line with ReadField
 * splitting and unescaping the two texts, and Find searches what the loads have gathered. Loads
 * add to the same map, so an unreadable file or a bad line leaves earlier entries in place.
 */
#include "Translations.h"

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace glyphkit {

namespace {

constexpr size_t kMaxLine = 8192;

bool PlainName(const char* name)
{
    // The name becomes part of a path: the loop below lets no slash through, and refusing a
    // leading dot rules out "." and "..".
    if (!name || !*name || name[0] == '.' || strlen(name) > 64) return false;
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 0x7F,
    // hence the cast.
    for (const char* p = name; *p; p++)
        if (!isalnum((unsigned char)*p) && *p != '-' && *p != '_' && *p != '.') return false;
    return true;
}

// Reads one text field up to an unescaped '|' (or the end when last), undoing
// the escapes; false for a dangling backslash or a missing separator.
bool ReadField(const std::string& line, size_t& i, bool last, std::string& out)
{
    out.clear();
    while (i < line.size()) {
        char c = line[i++];
        if (c == '\\') {
            if (i == line.size()) return false;
            char e = line[i++];
            out += e == 'n' ? '\n' : e;
        } else if (c == '|' && !last) {
            return true;
        } else {
            out += c;
        }
    }
    return last;
}

} // namespace

bool Translations::Load(const char* setName)
{
    if (!PlainName(setName)) {
        fprintf(stderr, "glyphkit: translation set name refused: %s\n", setName ? setName : "(null)");
        return false;
    }
    std::string path = MachinePath(std::string(machine::kTranslationsFolder) + setName + ".txt");
    return LoadFile(path);
}

bool Translations::LoadFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        ReportDamagedFile(path, errno == ENOENT ? "missing" : "cannot be read",
            "the machine shows the texts of this set untranslated");
        return false;
    }
    std::string line;
    int number = 0;
    int c;
    bool eof = false;
    while (!eof) {
        line.clear();
        bool tooLong = false;
        while ((c = fgetc(f)) != EOF && c != '\n') {
            if (line.size() < kMaxLine)
                line += (char)c;
            else
                tooLong = true;
        }
        // The end is only noted here, so a last line without a newline still goes through the
        // parsing below.
        eof = c == EOF;
        number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        // Comes before the length check, so an overlong comment is skipped without a report.
        if (start == std::string::npos || line[start] == '#') continue;
        if (tooLong) {
            // "file:line" as an editor takes it, then what is wrong.
            ReportDamagedFile(path + ":" + std::to_string(number), "longer than " + std::to_string(kMaxLine) + " bytes",
                "the machine skips the line and shows its text untranslated");
            continue;
        }
        size_t bar = line.find('|');
        std::string lang = bar == std::string::npos ? line : line.substr(0, bar);
        char* end = nullptr;
        // strtoul sets errno on overflow but never clears it, so a stale value would refuse a good
        // number.
        errno = 0;
        unsigned long language = strtoul(lang.c_str(), &end, 0);
        bool langOk = bar != std::string::npos && !lang.empty() && end && *end == '\0' && errno == 0 && language != 0
            && language <= 0xFFFFFFFFul;
        // Each ReadField leaves i past its separator: 2|a\|b|c starts at index 2 and gives a|b,
        // then c.
        size_t i = bar == std::string::npos ? 0 : bar + 1;
        std::string source, translation;
        // An empty translation is accepted; Find then returns an empty text, not null.
        if (!langOk || !ReadField(line, i, false, source) || !ReadField(line, i, true, translation) || source.empty()) {
            ReportDamagedFile(path + ":" + std::to_string(number), "not <language bit>|<text>|<translation>",
                "the machine skips the line and shows its text untranslated");
            continue;
        }
        mByLanguage[(unsigned int)language][source] = translation;
    }
    fclose(f);
    if (number <= 1 && mByLanguage.empty())
        ReportDamagedFile(path, "empty", "the machine shows the texts of this set untranslated");
    return true;
}

// Matches the whole text byte for byte. The pointer is into the stored entry, so a later load that
// replaces this entry can invalidate it.
const char* Translations::Find(unsigned int language, const char* text) const
{
    if (!text) return nullptr;
    auto lang = mByLanguage.find(language);
    if (lang == mByLanguage.end()) return nullptr;
    auto it = lang->second.find(text);
    return it == lang->second.end() ? nullptr : it->second.c_str();
}

size_t Translations::Count() const
{
    size_t n = 0;
    for (const auto& [lang, entries] : mByLanguage) n += entries.size();
    return n;
}

} // namespace glyphkit
