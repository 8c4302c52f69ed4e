// Reads what the content generator needs from the machine's game list file
// (/usr/local/share/orvel/config/gamedata.dat): per game its art name,
// title, graphics folder and preview name.
//
// The file is outside input: a record whose names would leave their folder
// (slashes, "..", odd characters) or overrun the game record's fields is
// skipped with a message, so a bad list never makes the generator write
// outside the machine's content folders.
#pragma once
#include <string>
#include <vector>

struct GameEntry {
    int Number = 0;          // position in the list
    std::string ArtName;     // logos, network-service pictures
    std::string Title;       // label of the logo and preview
    std::string GraphicsDir; // folder under gamegraphics/
    std::string PreviewName; // preview/<name>.flc; "0" in the file = ArtName
    bool Badge = false;      // the game menu lays the badge over its logo (button flags, value 2)
};

// Parses the text of a game list. Records start with a line beginning with
// '*' followed by 14 lines (art, module, title, graphics folder, extra,
// players, linked machines, preview, language mask, replay score, three
// extras, button flags). Messages about skipped records go to *messages.
std::vector<GameEntry> ParseGameList(const std::string& text, std::string* messages);

// Reads and parses the machine's list; false when the file cannot be read.
bool ReadGameList(std::vector<GameEntry>& games, std::string* messages);

// True for names that can safely become one path component.
bool SafeContentName(const std::string& name, size_t maxLen);
