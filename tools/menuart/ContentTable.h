// The front end's stand-in content: every picture, animation and sound that
// the menus and the core load by name, as one table (ContentTable.cpp) and
// its expansion into concrete files for a machine's game list.
//
// A table row may stand for several files: a numbered family ("%02d" or
// "%04d" in the name, First..First+Count-1), or one file per game ("@art"
// or "@preview" in the name, "@title" in the label). Expand() turns the
// table into the list of files to write; the generator and its test both
// use it, so they cannot disagree about what a machine holds.
#pragma once
#include <string>
#include <vector>

#include "GameList.h"

// Folder a name is relative to.
enum class Root {
    Menu,   // the front end's graphics folder (FileLoc in the menus)
    Misc,   // the core's shared pictures (load screens, pending picture)
    Calib,  // the touch calibration's folder
    Game54, // the folder of game 54, whose music plays on the credits screen
};

enum class Kind {
    Pcx,      // 24-bit PCX, the first kind the picture loader tries
    PcxApart, // PCX, but IMG for names ending in '0' (see ContentTable.cpp)
    Img,      // the system's raw 5-6-5 picture
    Tga,      // 32-bit TGA with alpha
    Flc,      // FLC animation
    Wav,      // 16-bit mono PCM
};

enum class Look {
    Backdrop,
    HiScoreBackdrop,
    CallBackdrop, // the call's backdrop: its title above the stage strip
    Button,
    LitButton,
    CaptionButton, // a button under the program's white caption, dark enough that its brightened copy still carries it
    LitCaptionButton, // the lit look of a CaptionButton: its gold rim round a mid-tone face
    InkButton,        // a light key under the program's dark ink
    Plate,
    Panel,
    ListPanel, // a panel with a thin rim and small corners, its lines written close to its edges
    Frame,
    Bar,
    Logo,
    TaggedLogo, // a logo with bands above and below left undrawn: the program writes a price over the top, a date under it
    Badge,
    ArrowUp,
    ArrowDown,
    Pointer, // a triangle pointing right across the whole picture
    Star,
    Dot,
    LitDot,
    Figure,
    Crosshair,
    Flag,
    Sparkle,
    Medal,
    Lock,
    Unlock,
    Keypad,
    Loader,
    Note,
    ExitNext,
    Preview,
    Postgame,
    Tone,
    Marquee,
    LoginKeys, // one key per character of the label; a line per row, each leading blank half a key
    StageStrip,
    FailMark,
    Spinner,
    SpecialKeys,  // the login's special keyboard: a line of keys per row, at the rows' fixed places
    Scroller,     // a narrow panel with an up arrow at its top and a down arrow from row 140
    Agreement,    // a panel showing its scroll hot spots' arrows at its right edge
    TickerStrip,  // a bar whose middle (x 140 to 499, all but its edge rows) is left undrawn
    LockHelp,     // a panel with a light plate behind the lock help's navy middle line (rows 112 to 145)
    TickerBar,    // a bar whose lower rows (from row 11) are a light band for the jukebox ticker
    MenuBackdrop, // a backdrop with a light band where the ticker strip's window lies over it
    // a backdrop with a dark title strip across rows 107 to 154
    LoginBackdrop,
};

struct ContentRow {
    Root Where;
    const char* Name; // relative name; pictures without extension unless their loader needs one
    Kind Type;
    int W, H; // pixels; for sounds W = length in ms, H = start pitch in Hz
    Look Style;
    const char* Label;        // text on the picture ("" = none); for sounds the note steps
    bool Trans;               // loaded transparent: undrawn pixels become colour 0
    int Hue;                  // colour of the piece; for sounds the end pitch in Hz
    int First = 0, Count = 0; // numbered family
    // The columns the painted text keeps to (0 wide: the whole picture):
    // the part of a side-bar button that shows beside the main panel, or
    // the part of a game logo the badge leaves free; and the rows from the
    // top it keeps to (0: all), above the price the game menu writes over
    // the logo's lower part.
    int TextX = 0, TextW = 0, TextH = 0;
    // A top left corner the painted text keeps out of (the badge the game
    // menu lays over a game logo): columns and rows from the picture's edge.
    int CornerW = 0, CornerH = 0;
};

const std::vector<ContentRow>& ContentTable();

// One file to write.
struct ContentFile {
    ContentRow Row;   // Name and Label resolved
    std::string Path; // full path under the machine root, with extension
    std::string Name; // the name as the loaders ask for it
    std::string Label;
    int Index = 0; // frame number within a numbered family
    int FamilyCount = 1;
};

// All files for this game list. Game rows are skipped for games whose names
// are unusable (GameList rejects those); a missing game 54 drops its music
// and says so in *notes when given.
std::vector<ContentFile> Expand(const std::vector<GameEntry>& games, std::string* notes = nullptr);

// Folder of a root under the machine root (ends in '/'); empty for Game54
// without a game 54.
std::string RootFolder(Root where, const std::vector<GameEntry>& games);

// The extension a file of this kind is written with.
std::string KindExtension(Kind kind, const std::string& name);
