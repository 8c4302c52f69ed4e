// make-helptexts: writes the help text that the game menu's information
// pop-up and the network games menu's help show, one English file per game
// of the machine's game list, into the machine named by KORBA_ROOT:
//   KORBA_ROOT=DIR make-helptexts
// Each text has the shapes a real help text has: leading blank lines, a
// title, short lines, a blank line, a long paragraph that the pop-up breaks
// at spaces, a hint line (starting with '*') and a line that uses the text
// engine's markup characters, which the pop-up must show as written.
#include <cstdio>
#include <string>
#include <vector>

#include "GameList.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

std::string HelpText(const GameEntry& g)
{
    std::string t;
    t += "\n\n";
    t += g.Title + "\n";
    t += "Touch PLAY for one player, or the number of players who take turns.\n";
    t += "\n";
    t += "In " + g.Title
        + " every round gets a little harder and a little faster, so keep your eye on the clock at the top of the "
          "screen and touch the pieces as soon as they light up; the round ends when the clock runs out.\n";
    t += "* Bonus rounds come after every third round.\n";
    t += "Three in a row & more score <double> points.\n";
    return t;
}

} // namespace

int main()
{
    std::vector<GameEntry> games;
    std::string messages;
    if (!ReadGameList(games, &messages)) {
        std::fprintf(stderr, "make-helptexts: no game list in the machine\n");
        return 1;
    }
    if (!messages.empty()) std::fprintf(stderr, "make-helptexts: %s", messages.c_str());

    const std::string folder = MachinePath(machine::kHelpFolder) + "english/";
    if (!MakeFolders(folder)) {
        std::fprintf(stderr, "make-helptexts: cannot make %s\n", folder.c_str());
        return 1;
    }
    int failed = 0;
    for (const GameEntry& g : games) {
        const std::string path = folder + g.ArtName + ".txt";
        FILE* f = std::fopen(path.c_str(), "w");
        const std::string text = HelpText(g);
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
            std::fprintf(stderr, "make-helptexts: cannot write %s\n", path.c_str());
            ++failed;
        }
        if (f && std::fclose(f) != 0) ++failed;
    }
    std::printf("make-helptexts: %zu help texts in %s\n", games.size() - size_t(failed), folder.c_str());
    return failed ? 1 : 0;
}
