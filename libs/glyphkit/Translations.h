// The text engine's own translation sets.
//
// A set "name" is the file /usr/local/share/orvel/translations/name.txt
// under the machine root, UTF-8, one entry a line:
//
//     # a comment; blank lines are skipped too
//     <language bit>|<English text>|<translation>
//     2|Exit|Ende
//     0x40000|Yes|Evet
//
// The language bit is decimal or 0x-hex. Inside the two texts "\n" stands for
// a line break, "\|" for '|' and "\\" for '\'. A later entry for the same
// language and text replaces an earlier one, also across sets. A missing
// file means no translations; a bad line is reported and skipped.
#pragma once
#include <map>
#include <string>

namespace glyphkit {

class Translations {
public:
    // False when the set could not be read (no file, or a name that is not a
    // plain file name: sets never reach outside their folder).
    bool Load(const char* setName);
    // Loads from an explicit file; used by Load and by tests.
    bool LoadFile(const std::string& path);
    // The translation, or null when there is none.
    const char* Find(unsigned int language, const char* text) const;
    size_t Count() const;

private:
    std::map<unsigned int, std::map<std::string, std::string>> mByLanguage;
};

} // namespace glyphkit
