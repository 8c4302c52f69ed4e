/*
 * Turns the text of the machine's game list into GameEntry records. ReadGameList loads the whole
 * file and hands it to ParseGameList, which trims every line, picks fields by their fixed distance
 * from a '*' line and keeps a record only if its three names pass SafeContentName.
 */
#include "GameList.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

constexpr int kRecordLines = 14;
// Field sizes of the game record, terminator included.
constexpr size_t kArtMax = 19, kTitleMax = 31, kDirMax = 254, kPreviewMax = 21;

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
    return s.substr(b);
}

} // namespace

bool SafeContentName(const std::string& name, size_t maxLen)
{
    // The character test below lets dots through, so the two directory names need their own
    // rejection here.
    if (name.empty() || name.size() > maxLen || name == "." || name == "..") return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::vector<GameEntry> ParseGameList(const std::string& text, std::string* messages)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(Trim(l));

    std::vector<GameEntry> games;
    int number = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] != '*') continue;
        if (i + kRecordLines >= lines.size()) {
            if (messages) *messages += "game list: record " + std::to_string(number) + " is cut short; ignored\n";
            break;
        }
        const std::string* f = &lines[i + 1];
        GameEntry g;
        // Counted before the name check, so a skipped record still uses up its number and later
        // games keep their list position.
        g.Number = number++;
        g.ArtName = f[0];
        g.Title = f[2].substr(0, kTitleMax);
        g.GraphicsDir = f[3];
        g.PreviewName = f[7] == "0" ? f[0] : f[7];
        // Base 0 also accepts hex; 6 or 0x6 sets the badge, 4 or non-numeric text does not.
        g.Badge = (std::strtol(f[13].c_str(), nullptr, 0) & 2) != 0;
        // Steps over the fields, so a title starting with '*' is not taken for a new record.
        i += kRecordLines;
        if (!SafeContentName(g.ArtName, kArtMax) || !SafeContentName(g.GraphicsDir, kDirMax)
            || !SafeContentName(g.PreviewName, kPreviewMax)) {
            if (messages)
                *messages += "game list: game " + std::to_string(g.Number)
                    + " has an unusable art, folder or preview name; no content made for it\n";
            continue;
        }
        games.push_back(g);
    }
    return games;
}

bool ReadGameList(std::vector<GameEntry>& games, std::string* messages)
{
    std::ifstream f(MachinePath(machine::kGameDataFile), std::ios::binary);
    // On failure games keeps its previous contents; otherwise it is replaced, possibly by an empty
    // list.
    if (!f) return false;
    std::ostringstream all;
    all << f.rdbuf();
    games = ParseGameList(all.str(), messages);
    return true;
}
