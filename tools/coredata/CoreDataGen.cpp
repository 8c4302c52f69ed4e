// make-coredata: writes the core data of a stand-in machine under the
// machine root named by KORBA_ROOT: the game list, the two phrase tables and,
// when the machine has none yet, the factory configuration and the regional
// dial-in defaults.
//   KORBA_ROOT=DIR make-coredata
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DbfWriter.h"
#include "DialInfo.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

// One record of the game list. The game number is not stored: a record's place in kGames is its
// number, and WriteGameList counts it out again while printing. The strings go to the file one per
// line, so a newline inside one would push the rest of its record down and break the fixed count
// of 14 lines.
struct Game {
    const char* art;
    const char* title;
    int maxPlayers;
    int linkPlayers;
    // Kept as text and printed with %s, so the digits reach the file exactly as typed. "FFFF" and
    // "0000FFFF" are the same number but different lines in the list; an integer field would lose
    // that difference. "1" sets bit 0 alone. There is no 0x prefix.
    const char* languages; // hexadecimal language mask
    int replayScore;
    // Last line of the record, printed in decimal although the language mask four lines earlier is
    // hexadecimal. Being flags, the values combine: the 3 of game 93 is 1 and 2 together.
    int buttonFlags;
};

// Game number = position. Game 0 is the sample module "demo"; the others
// name stand-in titles so that every category of the menus fills. No art
// name ends in '0': the picture loader reads such a name as the first frame
// of a numbered family and folds the next names (x1, x2, ...) into it, so
// another game's logo would vanish into that one.
const Game kGames[] = {
    {"demo", "Demo Poker", 4, 3, "FFFF", 45000, 2},       // 0
    {"jokers", "Jokers Wild", 4, 0, "FFFF", 0, 0},        // 1
    {"bluff", "Bluff Draw", 2, 0, "FFFF", 0, 0},          // 2
    {"quizmax", "Quiz Max", 4, 0, "0000FFFF", 30000, 0},  // 3
    {"rocket", "Rocket Run", 1, 0, "FFFF", 20000, 0},     // 4
    {"mahjo", "Mahjong Tiles", 1, 0, "FFFF", 0, 0},       // 5
    {"solit", "Solitaire Gold", 2, 2, "FFFF", 25000, 0},  // 6
    {"bubbles", "Bubble Pop", 1, 0, "FFFF", 0, 0},        // 7
    {"reversi", "Reversi", 2, 0, "FFFF", 0, 1},           // 8
    {"velvet1", "Velvet Cards", 1, 0, "FFFF", 0, 0},      // 9
    {"freecel", "Free Cell", 1, 2, "FFFF", 0, 0},         // 10
    {"wordup", "Word Up", 4, 0, "1", 0, 0},               // 11
    {"penalty", "Penalty Kick", 2, 2, "FFFF", 0, 0},      // 12
    {"hearts", "Hearts", 4, 2, "FFFF", 0, 0},             // 13
    {"tetrix", "Block Drop", 2, 2, "FFFF", 55000, 0},     // 14
    {"photo", "Photo Hunt", 2, 2, "FFFF", 0, 0},          // 15
    {"klondk", "Klondike", 1, 0, "FFFF", 55000, 0},       // 16
    {"zapper", "Zapper", 1, 0, "FFFF", 0, 0},             // 17
    {"trivia", "Trivia Rush", 4, 0, "0000FFFF", 0, 0},    // 18
    {"gin", "Gin Rummy", 2, 0, "FFFF", 0, 0},             // 19
    {"blaster", "Star Blaster", 1, 0, "FFFF", 0, 0},      // 20
    {"bowling", "Strike Lanes", 4, 0, "FFFF", 0, 0},      // 21
    {"golfpro", "Golf Pro", 4, 2, "FFFF", 0, 0},          // 22
    {"racer", "Turbo Racer", 0, 4, "FFFF", 0, 0},         // 23
    {"pool8", "Eight Ball", 2, 0, "FFFF", 0, 0},          // 24
    {"spider", "Spider Web", 1, 2, "FFFF", 0, 0},         // 25
    {"bingo", "Bingo Hall", 1, 0, "FFFF", 0, 0},          // 26
    {"quizkid", "Quiz Kids", 4, 0, "1", 0, 0},            // 27
    {"blocks", "Block Buster", 2, 2, "FFFF", 0, 0},       // 28
    {"chess", "Chess Master", 2, 2, "FFFF", 0, 1},        // 29
    {"shooter", "Space Patrol", 2, 2, "FFFF", 0, 0},      // 30
    {"maze", "Maze Runner", 2, 2, "FFFF", 0, 0},          // 31
    {"checkrs", "Checkers", 2, 0, "FFFF", 0, 1},          // 32
    {"quizcat", "Category Quiz", 4, 2, "0000FFFF", 0, 0}, // 33
    {"duel", "Card Duel", 2, 0, "FFFF", 0, 1},            // 34
    {"crib", "Cribbage", 2, 0, "FFFF", 0, 0},             // 35
    {"h2hpong", "Head to Head Pong", 2, 0, "FFFF", 0, 1}, // 36
    {"sudoku", "Sudoku", 1, 0, "FFFF", 0, 0},             // 37
    {"frogger", "Frog Hop", 2, 2, "FFFF", 0, 0},          // 38
    {"snake", "Snake Pit", 2, 2, "FFFF", 0, 0},           // 39
    {"breakot", "Brick Break", 1, 0, "FFFF", 0, 0},       // 40
    {"spell", "Spell It", 1, 0, "1", 0, 0},               // 41
    {"asteroid", "Rock Storm", 1, 0, "FFFF", 0, 0},       // 42
    {"dominos", "Dominoes", 2, 0, "FFFF", 0, 0},          // 43
    {"darts", "Darts 501", 4, 0, "FFFF", 0, 0},           // 44
    {"hockey", "Air Hockey", 2, 0, "FFFF", 0, 0},         // 45
    {"lines", "Five Lines", 1, 0, "FFFF", 0, 0},          // 46
    {"euchre", "Euchre", 4, 0, "FFFF", 0, 0},             // 47
    {"pyramid", "Pyramid", 1, 2, "FFFF", 0, 0},           // 48
    {"tennis", "Court Tennis", 2, 0, "FFFF", 0, 0},       // 49
    {"connect", "Connect Four", 2, 2, "FFFF", 0, 0},      // 50
    {"match3", "Gem Match", 1, 0, "FFFF", 0, 0},          // 51
    {"cluewhl", "Clue Whirl", 1, 0, "FFFF", 0, 0},        // 52
    {"brainbt", "Brain Bout", 1, 0, "FFFF", 0, 0},        // 53
    {"mines", "Mine Field", 1, 0, "FFFF", 0, 0},          // 54
    {"anagram", "Anagram", 2, 0, "1", 0, 0},              // 55
    {"golfsol", "Golf Solitaire", 1, 2, "FFFF", 0, 0},    // 56
    {"tripeak", "Tri Peaks", 1, 2, "FFFF", 0, 0},         // 57
    {"hangman", "Hang Ten", 2, 0, "1", 0, 0},             // 58
    {"backgam", "Backgammon", 2, 0, "FFFF", 0, 1},        // 59
    {"velvet2", "Velvet Dice", 1, 0, "FFFF", 0, 0},       // 60
    {"pegs", "Peg Jump", 1, 0, "FFFF", 0, 0},             // 61
    {"canasta", "Canasta", 2, 2, "FFFF", 0, 0},           // 62
    {"blackjk", "Blackjack 21", 4, 0, "FFFF", 0, 0},      // 63
    {"slide", "Slide Puzzle", 1, 0, "FFFF", 0, 0},        // 64
    {"memory", "Memory Match", 2, 0, "FFFF", 0, 0},       // 65
    {"lights", "Lights Out", 1, 0, "FFFF", 0, 0},         // 66
    {"music", "Name That Tune", 4, 0, "1", 0, 0},         // 67
    {"bball", "Hoop Shot", 2, 0, "FFFF", 0, 0},           // 68
    {"wordknt", "Word Knot", 1, 0, "FFFF", 0, 0},         // 69
    {"rings", "Ring Toss", 1, 0, "FFFF", 0, 0},           // 70
    {"poker5", "Five Card Poker", 4, 0, "FFFF", 0, 0},    // 71
    {"rummy", "Rummy 500", 2, 0, "FFFF", 0, 2},           // 72
    {"velvet3", "Velvet Slots", 1, 0, "FFFF", 0, 0},      // 73
    {"velvet4", "Velvet Match", 1, 0, "FFFF", 0, 0},      // 74
    {"velvet5", "Velvet Poker", 1, 0, "FFFF", 0, 0},      // 75
    {"velvet6", "Velvet Quiz", 1, 0, "FFFF", 0, 0},       // 76
    {"velvet7", "Velvet Puzzle", 1, 0, "FFFF", 0, 0},     // 77
    {"velvet8", "Velvet Photo", 1, 0, "FFFF", 0, 0},      // 78
    {"velvet9", "Velvet Hunt", 1, 0, "FFFF", 0, 0},       // 79
    {"velvstr", "Velvet Strip", 1, 0, "FFFF", 0, 0},      // 80
    {"tangram", "Tangram", 1, 0, "FFFF", 0, 0},           // 81
    {"velvt11", "Velvet Duel", 2, 0, "FFFF", 0, 0},       // 82
    {"lettrlp", "Letter Loop", 1, 0, "FFFF", 0, 0},       // 83
    {"h2hquiz", "Quiz Duel", 2, 0, "0000FFFF", 0, 1},     // 84
    {"h2hcard", "War of Cards", 2, 0, "FFFF", 0, 1},      // 85
    {"wordfnd", "Word Finder", 1, 0, "1", 0, 2},          // 86
    {"baccara", "Baccarat", 1, 0, "FFFF", 0, 2},          // 87
    {"crazy8", "Crazy Eights", 4, 0, "FFFF", 0, 2},       // 88
    {"quiz3", "Quiz Marathon", 4, 0, "0000FFFF", 0, 2},   // 89
    {"skiball", "Ski Ball", 1, 0, "FFFF", 0, 2},          // 90
    {"spades", "Spades", 4, 0, "FFFF", 0, 2},             // 91
    {"gomoku", "Gomoku", 2, 0, "FFFF", 0, 2},             // 92
    {"h2hsoc", "Table Soccer", 2, 0, "FFFF", 0, 3},       // 93
    {"curling", "Curling", 2, 0, "FFFF", 0, 2},           // 94
    {"archery", "Archery", 4, 0, "FFFF", 0, 2},           // 95
    {"slalom", "Slalom", 1, 0, "FFFF", 0, 2},             // 96
    {"wordsrch", "Word Search", 1, 0, "1", 0, 2},         // 97
    {"crossw", "Crossword", 1, 0, "1", 0, 2},             // 98
    {"trivia2", "Trivia Tower", 4, 0, "0000FFFF", 0, 2},  // 99
    {"ohhell", "Oh Hell", 4, 0, "FFFF", 0, 2},            // 100
};

// Writes the whole list from kGames and returns false if the file cannot be opened or closed
// properly. Nothing is read back or merged, so each run replaces the list and changes made by hand
// in the file are lost; a lasting change belongs in kGames.
bool WriteGameList(const std::string& path)
{
    // Mode "w" empties an existing file at once, before the first record is written.
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    // The heading describes the record layout to whoever opens the file, so it has to be changed
    // together with the print call in the loop below. The 14 lines it speaks of are those after
    // the line with the '*'.
    fprintf(f,
        "# Game list of the stand-in machine. Each record starts with a line\n"
        "# beginning with '*' and has 14 lines: art, module, title, graphics\n"
        "# folder, extra, players, linked machines, preview ('0' = the art\n"
        "# name), language mask (hex), replay score, three extras, button flags.\n");
    // Running game number. It appears only in the "* game N" line; none of the 14 data lines
    // repeats it.
    int n = 0;
    // The order of the array is the order of the file. Putting a game in the middle renumbers
    // those after it, and the factory configuration names games by number: its "26:off" means the
    // record at position 26, so a record inserted before that would make the entry hit another
    // game. New games are best added at the end.
    for (const Game& g : kGames) {
        // The leading newline sets a blank line before each record, also between the heading and
        // game 0. Game 0 then comes out as: demo, demo, Demo Poker, demo, 0, 4, 3, 0, FFFF, 45000,
        // 20, 0, 0, 2. The 0, 0, 20, 0 and 0 among them are constants in the format, the same for
        // each game.
        fprintf(f, "\n* game %d\n", n);
        // Only the sample module exists as a file; the others are listed so
        // that the menus fill.
        fprintf(f, "%s\n%s\n%s\n%s\n0\n%d\n%d\n0\n%s\n%d\n20\n0\n0\n%d\n", g.art, g.art, g.title, g.art, g.maxPlayers,
            g.linkPlayers, g.languages, g.replayScore, g.buttonFlags);
        // Goes up after the record is printed, so the first one is game 0 and the last one game
        // 100.
        n++;
    }
    // Output is buffered, so the last part may reach the disk only while closing; the result of
    // fclose therefore decides what is returned.
    return fclose(f) == 0;
}

// Writes the complete factory configuration from fixed text and the option list. It does not look
// for an existing file and would empty it on opening, so the caller must check first, as main
// does. WriteRegionDialIn differs here: it makes that check itself.
bool WriteFactoryConfig(const std::string& path)
{
    // The access mode is set right after opening, while the file is still empty, so that the text
    // goes into a file already narrowed to its owner. Any new output belongs after the fchmod
    // call.
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    // It holds the quick-menu code (and later the record key): owner only.
    fchmod(fileno(f), 0600);
    // Options on by default: continue, licensed content, replay, show the
    // correct answer, quick menu and its high-score, advert, volume and
    // calibration items, deck cards, language flags, face-up cards, and
    // linked games (so the linked-play category fills).
    int options[88] = {};
    // Sets 13 of the 88 entries; the others keep the 0 from the empty initializer. The numbers are
    // indexes into the array and must stay within 0..87, as nothing checks them here. The highest
    // one in use is 52.
    for (int n : {1, 3, 4, 9, 13, 26, 27, 28, 32, 35, 37, 38, 52}) options[n] = 1;
    // This text is itself the format string, so a literal percent sign added to it would have to
    // be doubled. It ends with "options =" and no newline, because the loop that follows continues
    // the same line.
    fprintf(f,
        "# Factory configuration of this machine: what a factory reset of the\n"
        "# settings writes. Edit with care; every value is checked when read.\n"
        "[factory]\n"
        "# dunro or zolt\n"
        "edition = dunro\n"
        "# access code of the quick operator menu: up to 6 digits, each 1..6\n"
        "quickmenu_code = 2651\n"
        "part_number = QK7151\n"
        "revision = V10\n"
        "# options 0..87, each 0 or 1\n"
        "options =");
    // Each value brings its own leading space, so the line needs no special case for the first or
    // last one. It begins "options = 0 1 0 1 1 0", which shows options 1, 3 and 4 switched on. The
    // position in the line is the option number, so all 88 values are written, zeros included.
    for (int v : options) fprintf(f, " %d", v);
    // The first newline ends the options line; without it "continue_cost" would run on from the
    // last value. The doubled backslash puts the four characters \xA2 into the file instead of the
    // byte, which keeps the file plain ASCII. In the languages mask 0xD is binary 1101: bits 0, 2
    // and 3 are set, which by the rule k + 1 gives the indexes 1, 3 and 4. Index 2 stays off. The
    // game numbers of game_exceptions are positions in kGames.
    fprintf(f,
        "\n"
        "continue_cost = 1\n"
        "# credits per player, 0..15\n"
        "default_price = 1\n"
        "# GAME:PRICE or GAME:off; the first entry of a game counts\n"
        "game_exceptions = 3:2 33:2 89:2 99:2 26:off\n"
        "# coinN = COINS CREDITS METER-PULSES DESCRIPTION (\\xNN for 8-bit signs)\n"
        "coin0 = 1 1 1 25\\xA2\n"
        "coin1 = 1 4 4 $1\n"
        "coin2 = 1 20 20 $5\n"
        "coin3 = 0 0 0\n"
        "coin4 = 0 0 0\n"
        "coin5 = 0 0 0\n"
        "# language index 0..24 (0 English)\n"
        "default_language = 0\n"
        "# further languages: bit k = language index k + 1 (German, French, Spanish)\n"
        "languages = 0xD\n"
        "# credits at which the coin lockout closes\n"
        "coin_lockout = 40\n");
    // As with the game list, the final flush happens here, so a failure of it counts as a failure
    // of the whole write.
    return fclose(f) == 0;
}

// Column 0 holds the phrase the code looks up, the language columns what a
// player of each language reads: English is a column of its own, so a key
// that is no English text (the quiz categories' "CAT1".."CAT7") still has
// an English name, and every phrase shown in English comes from the table.
// A phrase whose key is its English text has the key again in the English
// column, then the other languages.
std::vector<std::string> Phrase(const std::string& key, std::vector<std::string> others)
{
    // Puts the key in front twice, for the columns PHRASE and ENGLISH. Phrase("YES", {"JA", "OUI",
    // "SI"}) becomes YES, YES, JA, OUI, SI. The vector was taken by value, so it can be changed
    // here and handed back as the row.
    others.insert(others.begin(), {key, key});
    return others;
}

// A phrase looked up by a key of its own, with its English text.
std::vector<std::string> Named(const std::string& key, const std::string& english, std::vector<std::string> others)
{
    // The same row shape as from Phrase, but with different texts in the first two cells.
    // Named("CAT1", "ART", {"KUNST", "ART", "ARTE"}) becomes CAT1, ART, KUNST, ART, ARTE. With
    // Phrase the ENGLISH column would hold "CAT1".
    others.insert(others.begin(), {key, english});
    return others;
}

// Builds the table that main writes as korba.dbf. It has a Spanish column, which the tournament
// table lacks, so rows cannot be copied from one table to the other without adding or dropping a
// text.
PhraseTable UserInterfacePhrases()
{
    // The table is assembled in memory only; writing it is left to WritePhraseTable.
    PhraseTable t;
    // Cells belong to these titles by position alone. A row made by Phrase with three translations
    // has five cells, which cover PHRASE to SPANISH; no row here supplies a text for NOTE.
    t.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "NOTE"};
    // The translations must come in the order German, French, Spanish. A text left out in the
    // middle would move the later ones under the wrong language, and the compiler accepts a list
    // of any length. Umlauts are spelled out and accents dropped, as in MUENZEN and ETES-VOUS, so
    // that all the texts are plain ASCII.
    t.rows = {
        Phrase("YOU ARE ABOUT TO EXIT!", {"SIE VERLASSEN DAS SPIEL!", "VOUS ALLEZ QUITTER !", "VA A SALIR!"}),
        Phrase("ARE YOU SURE?", {"SIND SIE SICHER?", "ETES-VOUS SUR ?", "ESTA SEGURO?"}),
        Phrase("YES", {"JA", "OUI", "SI"}),
        Phrase("NO", {"NEIN", "NON", "NO"}),
        Phrase("INSERT COINS", {"MUENZEN EINWERFEN", "INSEREZ DES PIECES", "INSERTE MONEDAS"}),
        Phrase("FREE CONTINUE", {"GRATIS WEITER", "CONTINUER GRATUIT", "CONTINUAR GRATIS"}),
        Phrase("QUIT", {"ENDE", "QUITTER", "SALIR"}),
        Phrase("PLAY", {"SPIELEN", "JOUER", "JUGAR"}),
        Phrase("CREDITS", {"KREDITE", "CREDITS", "CREDITOS"}),
        Phrase("FREE PLAY", {"FREISPIEL", "JEU GRATUIT", "JUEGO GRATIS"}),
        Phrase("HIGH SCORES", {"BESTENLISTE", "MEILLEURS SCORES", ""}),
        Phrase("PLAYERS", {"SPIELER", "JOUEURS", "JUGADORES"}),
        Phrase("ENTER YOUR NAME", {"NAMEN EINGEBEN", "ENTREZ VOTRE NOM", "INTRODUZCA SU NOMBRE"}),
        // Heads a tip line of a game's information text.
        Phrase("HINT", {"TIPP", "ASTUCE", "PISTA"}),
        // The quiz games' question categories, by number.
        Named("CAT1", "ART", {"KUNST", "ART", "ARTE"}),
        Named("CAT2", "HISTORY", {"GESCHICHTE", "HISTOIRE", "HISTORIA"}),
        Named("CAT3", "SPORT", {"SPORT", "SPORT", "DEPORTES"}),
        Named("CAT4", "SCIENCE", {"WISSENSCHAFT", "SCIENCE", "CIENCIA"}),
        Named("CAT5", "MUSIC", {"MUSIK", "MUSIQUE", "MUSICA"}),
        Named("CAT6", "FILM", {"FILM", "CINEMA", "CINE"}),
        Named("CAT7", "GEOGRAPHY", {"GEOGRAPHIE", "GEOGRAPHIE", "GEOGRAFIA"}),
    };
    // Returned by value: the caller gets a table of its own, and nothing is shared between calls.
    return t;
}

// Builds the table that main writes as nt_data.dbf. It is complete in itself: YES and NO stand
// here as well as in the user interface table, so a change to the wording of such a phrase has to
// be made in both places.
PhraseTable TournamentPhrases()
{
    PhraseTable t;
    // One language fewer than in the other table, so a row takes exactly two translations and has
    // four cells. A third text, as the user interface rows have, would fall under NOTE.
    t.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "NOTE"};
    // The order within each row is German, then French. Keys are separate rows even when they
    // differ only in capitals or punctuation: "Login Name:" and "LOGIN NAME" each have their own
    // translations, and so do "Tel #:" and "Tel. #:". Changing the spelling of a key therefore
    // makes it a different key, even if the English text still reads the same.
    t.rows = {
        Phrase("LOGIN", {"ANMELDEN", "CONNEXION"}),
        Phrase("REGISTER", {"REGISTRIEREN", "S'INSCRIRE"}),
        Phrase("ENTER YOUR PIN", {"PIN EINGEBEN", "ENTREZ VOTRE PIN"}),
        Phrase("RANKINGS", {"RANGLISTE", "CLASSEMENT"}),
        Phrase("RULES", {"REGELN", "REGLES"}),
        Phrase("WINNERS", {"GEWINNER", "GAGNANTS"}),
        Phrase("ANNOUNCEMENTS", {"MITTEILUNGEN", "ANNONCES"}),
        Phrase("Connecting to the tournament service", {"Verbindung zum Turnierdienst", ""}),
        Phrase("Call complete", {"Anruf beendet", "Appel termine"}),
        Phrase("INVALID PIN", {"FALSCHE PIN", "PIN INVALIDE"}),
        // The tournament menu, its windows and its event lines.
        Phrase("STARTS", {"BEGINNT", "DEBUT"}),
        Phrase("STARTED", {"BEGONNEN", "COMMENCE"}),
        Phrase("ENDS", {"ENDET", "FIN"}),
        Phrase("ENDED", {"BEENDET", "TERMINE"}),
        Phrase("N/A", {"K. A.", "N. D."}),
        Phrase("<HIDDEN>", {"<VERDECKT>", "<CACHE>"}),
        Phrase("---- Local Players ----", {"---- Spieler vor Ort ----", "---- Joueurs locaux ----"}),
        Phrase("LAST UPDATE", {"AKTUALISIERT", "MIS A JOUR"}),
        // The months of the event lines and the birthday pickers (the
        // pickers show them in capitals).
        Phrase("Jan", {"Jan", "Jan"}),
        Phrase("Feb", {"Feb", "Fev"}),
        Phrase("Mar", {"Mrz", "Mar"}),
        Phrase("Apr", {"Apr", "Avr"}),
        Phrase("May", {"Mai", "Mai"}),
        Phrase("Jun", {"Jun", "Juin"}),
        Phrase("Jul", {"Jul", "Juil"}),
        Phrase("Aug", {"Aug", "Aou"}),
        Phrase("Sep", {"Sep", "Sep"}),
        Phrase("Oct", {"Okt", "Oct"}),
        Phrase("Nov", {"Nov", "Nov"}),
        Phrase("Dec", {"Dez", "Dec"}),
        // The login and the new player's questions.
        Phrase("LOGIN AS NEW PLAYER?", {"ALS NEUER SPIELER ANMELDEN?", "NOUVEAU JOUEUR ?"}),
        Phrase("YES", {"JA", "OUI"}),
        Phrase("NO", {"NEIN", "NON"}),
        Phrase("NEW PLAYER", {"NEUER SPIELER", "NOUVEAU JOUEUR"}),
        Phrase("WELCOME TO RALLYVANTA", {"WILLKOMMEN BEI RALLYVANTA", "BIENVENUE SUR RALLYVANTA"}),
        Phrase("PLEASE ENTER LOGIN NAME AND PIN #",
            {"BITTE ANMELDENAME UND PIN # EINGEBEN", "ENTREZ IDENTIFIANT ET PIN #"}),
        Phrase("IF THIS IS YOUR FIRST TIME", {"BEIM ERSTEN MAL", "LA PREMIERE FOIS"}),
        Phrase("PLEASE TOUCH THE NEW PLAYER BUTTON", {"NEUER SPIELER BERUEHREN", "TOUCHEZ NOUVEAU JOUEUR"}),
        Phrase("Enter", {"eingeben", "Entrez"}),
        Phrase("First Name:", {"Vorname:", "Prenom:"}),
        Phrase("Last Name:", {"Nachname:", "Nom:"}),
        Phrase("Gender:", {"Geschlecht:", "Sexe:"}),
        Phrase("Year Of Your Birthday:", {"Geburtsjahr:", "Annee de naissance:"}),
        Phrase("Month Of Your Birthday:", {"Geburtsmonat:", "Mois de naissance:"}),
        Phrase("Day Of Your Birthday:", {"Geburtstag:", "Jour de naissance:"}),
        Phrase("Birthday:", {"Geboren:", "Naissance:"}),
        Phrase("Address:", {"Adresse:", "Adresse:"}),
        Phrase("City:", {"Ort:", "Ville:"}),
        Phrase("State:", {"Bundesland:", "Region:"}),
        Phrase("Postal Code:", {"PLZ:", "Code postal:"}),
        Phrase("Country:", {"Land:", "Pays:"}),
        Phrase("Tel #:", {"Tel. #:", "Tel. #:"}),
        Phrase("Tel. #:", {"Tel. #:", "Tel. #:"}),
        Phrase("E-Mail:", {"E-Mail:", "E-mail:"}),
        Phrase("Login Name:", {"Anmeldename:", "Identifiant:"}),
        Phrase("PIN#:", {"PIN#:", "PIN#:"}),
        Phrase("PIN# Again:", {"PIN# nochmals:", "PIN# encore:"}),
        Phrase("SCREEN NAME TAKEN- PLEASE SELECT ANOTHER NAME",
            {"NAME VERGEBEN - BITTE ANDEREN WAEHLEN", "NOM PRIS - CHOISISSEZ UN AUTRE NOM"}),
        Phrase("NO PROFANITY - PLEASE RE-ENTER", {"KEINE SCHIMPFWOERTER BITTE", "PAS DE GROSSIERETES"}),
        Phrase("REGISTRATION FAILED - PLEASE TRY AGAIN LATER",
            {"ANMELDUNG FEHLGESCHLAGEN - BITTE SPAETER NOCHMAL", "INSCRIPTION ECHOUEE - REESSAYEZ PLUS TARD"}),
        Phrase("DECLINE", {"ABLEHNEN", "REFUSER"}),
        Phrase("ACCEPT", {"ANNEHMEN", "ACCEPTER"}),
        Phrase("PLEASE REMEMBER YOUR LOGIN NAME", {"BITTE ANMELDENAMEN MERKEN", "RETENEZ VOTRE IDENTIFIANT"}),
        Phrase("THE PIN# IS NEEDED NEXT TIME WHEN YOU LOGIN",
            {"DIE PIN# BRAUCHEN SIE BEI DER NAECHSTEN ANMELDUNG", "LE PIN# SERA DEMANDE A LA PROCHAINE CONNEXION"}),
        // The keyboard login's boxes, items and answers.
        Phrase("OK", {"OK", "OK"}),
        Phrase("UP", {"HOCH", "HAUT"}),
        Phrase("DOWN", {"RUNTER", "BAS"}),
        Phrase("CHANGE", {"AENDERN", "MODIFIER"}),
        Phrase("FINISH", {"FERTIG", "TERMINER"}),
        Phrase("COULD NOT CONNECT TO DATABASE", {"KEINE VERBINDUNG ZUR DATENBANK", "BASE DE DONNEES INACCESSIBLE"}),
        Phrase("PLEASE TRY AGAIN LATER", {"BITTE SPAETER NOCHMAL", "REESSAYEZ PLUS TARD"}),
        Phrase("LOGIN NAME", {"ANMELDENAME", "IDENTIFIANT"}),
        Phrase("PIN#", {"PIN#", "PIN#"}),
        Phrase("FIRST NAME", {"VORNAME", "PRENOM"}),
        Phrase("LAST NAME", {"NACHNAME", "NOM"}),
        Phrase("GENDER", {"GESCHLECHT", "SEXE"}),
        Phrase("BIRTHDAY", {"GEBOREN", "NAISSANCE"}),
        Phrase("ADDRESS", {"ADRESSE", "ADRESSE"}),
        Phrase("CITY", {"ORT", "VILLE"}),
        Phrase("REGION", {"REGION", "REGION"}),
        Phrase("PROVINCE", {"PROVINZ", "PROVINCE"}),
        Phrase("POSTAL CODE", {"PLZ", "CODE POSTAL"}),
        Phrase("COUNTRY", {"LAND", "PAYS"}),
        Phrase("TEL. #", {"TEL. #", "TEL. #"}),
        Phrase("E-MAIL", {"E-MAIL", "E-MAIL"}),
        Phrase("COMPANY NAME", {"FIRMA", "SOCIETE"}),
        Phrase("M", {"M", "H"}),
        Phrase("F", {"W", "F"}),
        // The tournament service's call, on its progress screen.
        Phrase(
            "LOGGING IN TO RALLYVANTA SERVER", {"ANMELDUNG BEIM RALLYVANTA-SERVER", "CONNEXION AU SERVEUR RALLYVANTA"}),
        Phrase("PROCESSING TOURNAMENT INFORMATION", {"TURNIERDATEN WERDEN VERARBEITET", "TRAITEMENT DES TOURNOIS"}),
        Phrase("PROCESSING PLAYER INFORMATION", {"SPIELERDATEN WERDEN VERARBEITET", "TRAITEMENT DES JOUEURS"}),
        Phrase("PROCESSING SCORES", {"PUNKTE WERDEN VERARBEITET", "TRAITEMENT DES SCORES"}),
        Phrase("PROCESSING RANKINGS", {"RANGLISTEN WERDEN VERARBEITET", "TRAITEMENT DES CLASSEMENTS"}),
        Phrase("PROCESSING...", {"VERARBEITUNG...", "TRAITEMENT..."}),
        Phrase("PROCESSING DATA DO NOT TURN OFF",
            {"DATENVERARBEITUNG - NICHT AUSSCHALTEN", "TRAITEMENT - NE PAS ETEINDRE"}),
        Phrase("NOW PROCESSING DATA, THANK YOU!", {"DATEN WERDEN VERARBEITET, DANKE!", "TRAITEMENT EN COURS, MERCI !"}),
        Phrase("CONNECTING TO SERVER", {"VERBINDUNG ZUM SERVER", "CONNEXION AU SERVEUR"}),
        Phrase("LOOKING UP SERVER", {"SERVER WIRD GESUCHT", "RECHERCHE DU SERVEUR"}),
        Phrase("SERVER", {"SERVER", "SERVEUR"}),
        Phrase("SERVER AT", {"SERVER", "SERVEUR"}),
        Phrase("NOT RESPONDING", {"ANTWORTET NICHT", "NE REPOND PAS"}),
        Phrase("SERVER ERROR REPORTED", {"SERVER MELDET EINEN FEHLER", "ERREUR SIGNALEE PAR LE SERVEUR"}),
        // The service's goodbyes, as the screen shows them before the
        // service's full stop.
        Phrase("COMPLETE", {"ABGESCHLOSSEN", "TERMINE"}),
        Phrase("NO MACHINE SERIAL NUMBER", {"KEINE SERIENNUMMER DES GERAETS", "AUCUN NUMERO DE SERIE"}),
        Phrase("TIMEOUT WAITING FOR CONNECTION", {"ZEITUEBERSCHREITUNG BEIM VERBINDEN", "DELAI DE CONNEXION DEPASSE"}),
        Phrase("SENDING FILE", {"DATEI WIRD GESENDET", "ENVOI DU FICHIER"}),
        Phrase("RECEIVING FILE", {"DATEI WIRD EMPFANGEN", "RECEPTION DU FICHIER"}),
        Phrase("NO ERROR", {"KEIN FEHLER", "AUCUNE ERREUR"}),
        Phrase("EXIT", {"ENDE", "FIN"}),
        // The dial-up library's own lines, as the status box and the restart
        // screen show them.
        Phrase("MODEM NOT RESPONDING", {"MODEM ANTWORTET NICHT", "LE MODEM NE REPOND PAS"}),
        Phrase("NO DIAL TONE", {"KEIN WAEHLTON", "PAS DE TONALITE"}),
        Phrase("LINE BUSY", {"LEITUNG BESETZT", "LIGNE OCCUPEE"}),
        Phrase("NO CARRIER", {"KEIN TRAEGER", "PAS DE PORTEUSE"}),
        Phrase("NO ANSWER", {"KEINE ANTWORT", "PAS DE REPONSE"}),
        Phrase(
            "DIAL-UP LINK DID NOT COME UP", {"WAEHLVERBINDUNG KAM NICHT ZUSTANDE", "LA LIAISON N'A PAS ETE ETABLIE"}),
        Phrase("DIAL-UP LINK LOST", {"WAEHLVERBINDUNG VERLOREN", "LIAISON PERDUE"}),
        Phrase("AUTHENTICATION FAILED", {"ANMELDUNG AM NETZ FEHLGESCHLAGEN", "ECHEC DE L'AUTHENTIFICATION"}),
        Phrase("NO RESPONSE FROM SERVER", {"KEINE ANTWORT VOM SERVER", "PAS DE REPONSE DU SERVEUR"}),
        Phrase("MODEM BROKEN", {"MODEM DEFEKT", "MODEM EN PANNE"}),
        Phrase("NAME SERVER NOT RESPONDING", {"NAMENSSERVER ANTWORTET NICHT", "LE SERVEUR DE NOMS NE REPOND PAS"}),
        Phrase("SERVER NOT RESPONDING", {"SERVER ANTWORTET NICHT", "LE SERVEUR NE REPOND PAS"}),
        Phrase("SERVER ERROR", {"SERVERFEHLER", "ERREUR DU SERVEUR"}),
        Phrase("INVALID MACHINE SERIAL NUMBER", {"UNGUELTIGE SERIENNUMMER DES GERAETS", "NUMERO DE SERIE INVALIDE"}),
        Phrase("DIAL-UP PROFILE NOT FOUND", {"WAEHLPROFIL NICHT GEFUNDEN", "PROFIL DE CONNEXION INTROUVABLE"}),
        Phrase("DIAL-UP PROFILE INVALID", {"WAEHLPROFIL UNGUELTIG", "PROFIL DE CONNEXION INVALIDE"}),
        Phrase("CONNECTION REFUSED BY SERVER", {"SERVER LEHNT VERBINDUNG AB", "CONNEXION REFUSEE PAR LE SERVEUR"}),
        Phrase("MODEM ALREADY IN USE", {"MODEM BEREITS BELEGT", "MODEM DEJA UTILISE"}),
        Phrase("MODEM DEVICE ERROR", {"MODEMFEHLER", "ERREUR DU MODEM"}),
        // The progress strip lights its stages by comparing the lines of
        // these four with the message service's texts, which are English:
        // a translated line would light nothing.
        Phrase("CONNECTED", {"CONNECTED", "CONNECTED"}),
        Phrase("DIALING", {"DIALING", "DIALING"}),
        Phrase("DIALING FAILED", {"DIALING FAILED", "DIALING FAILED"}),
        Phrase("DIAL-UP LINK UP", {"DIAL-UP LINK UP", "DIAL-UP LINK UP"}),
        Phrase("NO ANSWER FROM ACCESS NUMBER",
            {"KEINE ANTWORT VON DER EINWAHLNUMMER", "PAS DE REPONSE DU NUMERO D'ACCES"}),
        Phrase("LINK NEGOTIATION FAILED", {"VERBINDUNGSAUFBAU FEHLGESCHLAGEN", "ECHEC DE LA NEGOCIATION"}),
        Phrase("LINK NEGOTIATION TIMED OUT",
            {"ZEITUEBERSCHREITUNG BEIM VERBINDUNGSAUFBAU", "DELAI DE NEGOCIATION DEPASSE"}),
        Phrase("DIAL-UP DEVICE LOCKED", {"WAEHLGERAET GESPERRT", "PERIPHERIQUE VERROUILLE"}),
        Phrase("DIAL-UP DEVICE NOT FOUND", {"WAEHLGERAET NICHT GEFUNDEN", "PERIPHERIQUE INTROUVABLE"}),
        Phrase("NO ADDRESS ASSIGNED", {"KEINE ADRESSE ZUGEWIESEN", "AUCUNE ADRESSE ATTRIBUEE"}),
        Phrase("DIAL-UP SERVICE FAILED", {"WAEHLDIENST FEHLGESCHLAGEN", "ECHEC DU SERVICE DE CONNEXION"}),
        Phrase("DIAL-UP SERVICE ENDED", {"WAEHLDIENST BEENDET", "SERVICE DE CONNEXION TERMINE"}),
        Phrase(
            "LINK ENDED BY THE FAR END", {"VERBINDUNG VON DER GEGENSTELLE BEENDET", "LIAISON COUPEE PAR L'AUTRE COTE"}),
        Phrase("COMMUNICATIONS VERSION MISMATCH",
            {"FALSCHE KOMMUNIKATIONSVERSION", "VERSION DE COMMUNICATION INCOMPATIBLE"}),
        Phrase("COMMUNICATIONS FAILURE", {"KOMMUNIKATIONSFEHLER", "ECHEC DE LA COMMUNICATION"}),
        Phrase("NO SERVER ADDRESS", {"KEINE SERVERADRESSE", "AUCUNE ADRESSE DE SERVEUR"}),
        Phrase("NO ACCESS NUMBER", {"KEINE EINWAHLNUMMER", "AUCUN NUMERO D'ACCES"}),
        Phrase("SERVER NAME NOT FOUND", {"SERVERNAME NICHT GEFUNDEN", "NOM DU SERVEUR INTROUVABLE"}),
        Phrase("PLAYER DATABASE ERROR", {"FEHLER IN DER SPIELERDATENBANK", "ERREUR DE LA BASE DES JOUEURS"}),
        Phrase(
            "CONNECTION ENDED BY OPERATOR", {"VERBINDUNG VOM BETREIBER BEENDET", "CONNEXION ARRETEE PAR L'EXPLOITANT"}),
        Phrase("DIAL-UP NOT CONFIGURED", {"WAEHLVERBINDUNG NICHT EINGERICHTET", "CONNEXION NON CONFIGUREE"}),
        Phrase("DIAL-UP NOT STARTED", {"WAEHLVERBINDUNG NICHT GESTARTET", "CONNEXION NON DEMARREE"}),
        Phrase("DIAL-UP ALREADY STARTED", {"WAEHLVERBINDUNG BEREITS GESTARTET", "CONNEXION DEJA DEMARREE"}),
        Phrase("OUT OF MEMORY", {"SPEICHER VOLL", "MEMOIRE INSUFFISANTE"}),
        Phrase("SYSTEM ERROR", {"SYSTEMFEHLER", "ERREUR SYSTEME"}),
        Phrase("UNKNOWN ERROR", {"UNBEKANNTER FEHLER", "ERREUR INCONNUE"}),
    };
    // The caller writes this table straight to disk; no copy is kept, so later changes to phrases
    // take effect only when the tool runs again.
    return t;
}

// The dial-in defaults of one region, stored plain: they carry no account,
// only the service's address and the modem set-up. An existing file is the
// machine's own and stays.
bool WriteRegionDialIn(const std::string& path)
{
    // Opening for reading serves only as a test for existence. The content is not looked at, and
    // the handle is closed again at once.
    FILE* existing = fopen(path.c_str(), "rb");
    if (existing) {
        fclose(existing);
        // Keeping the machine's own file counts as success; returning false would make main report
        // an error on each further run.
        return true;
    }
    // The record goes to disk as its raw bytes, so _DIALINFO must stay plain data: a std::string
    // or a pointer in it would not survive this. The size and order of its members are the file
    // format, and since existing files are kept, a changed layout would meet files written with
    // the old one.
    _DIALINFO d;
    // Clears the whole record before two of its fields are set. Without this the remaining fields,
    // and any unused bytes within the arrays, would carry whatever was on the stack into the file.
    memset(&d, 0, sizeof d);
    // The default is the loopback address, so the service is looked for on the machine itself.
    // snprintf with the size of the field cuts a longer text and still ends it with a zero byte.
    snprintf(d.ServerAddress, sizeof d.ServerAddress, "%s", "127.0.0.1");
    // Modem commands of the usual Hayes kind: load the factory profile, let the carrier signal
    // follow the real carrier, and hang up when the computer drops DTR. &F has to come first, as
    // it would undo the settings made before it.
    snprintf(d.ModemInit, sizeof d.ModemInit, "%s", "AT&F&C1&D2");
    // Binary mode goes with the raw record. This point is reached only if the file could not be
    // opened for reading above.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    // One item of the full record size is asked for, so a result of 1 means that the whole record
    // was accepted, and a partial write gives 0. The result is kept until the file has been
    // closed.
    const bool ok = fwrite(&d, sizeof d, 1, f) == 1;
    // The order matters: fclose stands first so that the file is closed even when the write
    // failed, and the mode is set only after both succeeded. 0644 lets every account read the
    // file, unlike the factory configuration, which is for its owner only.
    return fclose(f) == 0 && ok && chmod(path.c_str(), 0644) == 0;
}

// Passes the result of a write through unchanged and adds a message on stderr if it failed. That
// lets main wrap each write in one expression and still collect the outcome. It does not stop the
// program.
bool Report(bool ok, const std::string& path)
{
    if (!ok) fprintf(stderr, "make-coredata: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

// Makes the folders first, then writes the files. A folder that cannot be made ends the run at
// once, since nothing could be stored in it; a file that cannot be written is reported and the
// rest is still tried. The game list and both phrase tables are replaced on each run, while
// factory.cfg and the dial-in files are written only where they are absent.
int main()
{
    // File names are appended to these folder strings without a separator, so MachinePath has to
    // deliver them with a slash at the end.
    const std::string config = MachinePath(machine::kConfigFolder);
    const std::string misc = MachinePath(machine::kMiscGraphicsFolder);
    // Both folders are needed before the first write, because fopen creates a file but not the
    // folders above it.
    if (!MakeFolders(config) || !MakeFolders(misc)) {
        fprintf(stderr, "make-coredata: cannot make the data folders under %s\n", MachineRoot().c_str());
        return 1;
    }
    // The first result starts the flag that the later steps carry on.
    bool ok = Report(WriteGameList(config + "gamedata.dat"), config + "gamedata.dat");
    // The factory configuration is the installation's to edit (and later
    // steps add sections to it): an existing one is left as it stands.
    FILE* existing = fopen((config + "factory.cfg").c_str(), "r");
    // A configuration that is already there leaves ok as it was: skipping it is no failure.
    if (existing)
        fclose(existing);
    else
        ok = Report(WriteFactoryConfig(config + "factory.cfg"), config + "factory.cfg") && ok;
    // The write stands to the left of "&& ok" on purpose. With the two swapped, an earlier failure
    // would make the expression stop short, and this file would not be written at all.
    ok = Report(WritePhraseTable(misc + "korba.dbf", UserInterfacePhrases()), misc + "korba.dbf") && ok;
    ok = Report(WritePhraseTable(misc + "nt_data.dbf", TournamentPhrases()), misc + "nt_data.dbf") && ok;
    const std::string rallyvanta = MachinePath(machine::kRallyvantaFolder);
    // This folder is made only now, so if it fails, the files written above stay in place although
    // the program returns 1.
    if (!MakeFolders(rallyvanta)) {
        fprintf(stderr, "make-coredata: cannot make %s\n", rallyvanta.c_str());
        return 1;
    }
    // Each entry is the ending of a file name, giving dialinfo.us, dialinfo.ca and so on.
    // WriteRegionDialIn receives nothing but the path, so all the files it creates start out with
    // the same content. Another region needs only another entry here.
    for (const char* region : {"us", "ca", "mx", "uk", "fr", "ge", "gk", "ic"}) {
        const std::string path = rallyvanta + "dialinfo." + region;
        // Checked file by file: if just one region's file is absent, that one is created and the
        // others are kept. As above, the call comes before ok so that one failure does not keep
        // the remaining regions from being tried.
        ok = Report(WriteRegionDialIn(path), path) && ok;
    }
    // Returns 0 only if each file was written or was rightly left alone, so a calling script can
    // rely on the exit status without reading stderr.
    return ok ? 0 : 1;
}
