// Every picture, animation and sound of the front end and the core that is
// loaded by name, with its size, kind and label. Sizes follow from where
// the screens place the pictures (noted per group); a name's folder is its
// Root. Pictures are PCX unless their loader asks for another kind.
//
// The picture loader reads a name ending in '0' as the first frame of a
// numbered sequence and folds the files that follow (x0001, x0002, ...)
// into it. That is what the sparkle wants, but the loading animation loads
// each of its 27 frames by its own name; so its frames whose names end in
// '0' are written as IMG, a kind the others are not, and nothing is folded.
#include "ContentTable.h"

#include <cstdio>

#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

using R = Root;
using K = Kind;
using L = Look;

// clang-format off
const std::vector<ContentRow> kTable = {
    // Credits prompt (x 305, y 156 on the game menu) and the loading
    // animation (x 190, y 360). The prompt's plate is the box of the message
    // the program writes over it, translated, in yellow: it carries no words
    // of its own, and is dark under the yellow. On the game menu it hides
    // six top-score rows whole, the rows above and below it clear.
    {R::Menu, "insert",               K::Pcx, 314, 107, L::Plate, "", true, 230},
    {R::Menu, "load/load%04d",        K::PcxApart, 260, 28, L::Loader, "", true, 200, 0, 27},
    {R::Menu, "main/miniloading",     K::Pcx, 220, 64, L::Plate, "LOADING...", true, 210},

    // Advert show: exit and next buttons at (560, 15), their flashes inside.
    {R::Menu, "ads/exit",             K::Pcx, 70, 70, L::Button, "EXIT", true, 0},
    {R::Menu, "ads/exitnext",         K::Pcx, 70, 140, L::ExitNext, "EXIT\nNEXT", true, 0},
    {R::Menu, "ads/litexit",          K::Pcx, 48, 46, L::LitButton, "EXIT", true, 0},
    {R::Menu, "ads/lithelp",          K::Pcx, 48, 46, L::LitButton, "NEXT", true, 120},

    // Theft-deterrent lock: lock at (163, 39); keypad and help at (113, 24)
    // holding the digit, CLEAR/DONE and help buttons (the help light behind
    // its navy middle line); opened lock at (283, 88).
    {R::Menu, "shutdown/lock",        K::Pcx, 314, 270, L::Lock, "", true, 0},
    {R::Menu, "shutdown/keypad",      K::Pcx, 414, 440, L::Keypad, "", true, 220},
    {R::Menu, "shutdown/helpinfo",    K::Pcx, 414, 440, L::LockHelp, "UNLOCK HELP\n\nTOUCH THE DIGITS OF\nTHE UNLOCK PIN,\nTHEN TOUCH DONE", true, 220},
    {R::Menu, "shutdown/unlock",      K::Pcx, 74, 120, L::Unlock, "", true, 120},
    {R::Menu, "shutdown/pinlit",      K::Pcx, 51, 51, L::LitCaptionButton, "", true, 45},
    {R::Menu, "shutdown/buttlit",     K::Pcx, 167, 52, L::LitCaptionButton, "", true, 45},
    {R::Menu, "shutdown/helplit",     K::Pcx, 51, 81, L::LitButton, "?", true, 45},

    // Main menu: background, panel at (76, 107), ticker strip at (0, 87) in
    // front of its ticker, which shows through the strip's window from x 140
    // to 499 (where a pass enters and leaves) and goes behind its ends,
    // side bars 119 x 307, top bar buttons at (18, 65) and (535, 65), edition
    // logo at (170, 0), bottom bar at y 448 (light from y 459, where the jukebox ticker runs),
    // jukebox volume bar at the bottom.
    // The top bar buttons are light: their captions are drawn in slate blue.
    {R::Menu, "main/mainbkg",         K::Pcx, 640, 480, L::MenuBackdrop, "", false, 220},
    {R::Menu, "main/mainarea",        K::Pcx, 488, 341, L::Panel, "", false, 215},
    {R::Menu, "main/alphabar",        K::Pcx, 640, 22, L::TickerStrip, "", true, 200},
    {R::Menu, "main/sides",           K::Pcx, 119, 307, L::Panel, "", true, 230},
    {R::Menu, "main/bottbar",         K::Pcx, 640, 32, L::TickerBar, "", true, 220},
    {R::Menu, "main/filler01",        K::Pcx, 94, 80, L::Plate, "", true, 230},
    {R::Menu, "main/filler02",        K::Pcx, 94, 80, L::Plate, "", true, 250},
    // The top bar's key carries the program's slate-blue captions (Options,
    // MENU, the language, "?"): a light key, so they read at 3:1.
    {R::Menu, "main/buttons/button01",  K::Pcx, 88, 36, L::InkButton, "", true, 50},
    {R::Menu, "main/buttons/button01a", K::Pcx, 88, 36, L::LitButton, "", true, 50},
    {R::Menu, "main/dunrologo",       K::Pcx, 300, 64, L::Logo, "DUNRO", false, 30},
    {R::Menu, "main/zoltlogo",        K::Pcx, 300, 64, L::Logo, "ZOLT", false, 190},
    {R::Menu, "main/sparkle/sprk%04d", K::Pcx, 40, 40, L::Sparkle, "", true, 50, 0, 12},
    {R::Menu, "game/buttons/melvex",  K::Pcx, 104, 90, L::Button, "JUKEBOX", false, 280},
    {R::Menu, "melvex/buttons/newsongs", K::Pcx, 96, 80, L::Note, "", true, 280},
    {R::Menu, "melvex/buttons/topsongs", K::Pcx, 96, 80, L::Note, "", true, 320},
    {R::Menu, "melvex/buttons/volbar",  K::Pcx, 640, 40, L::Bar, "", true, 280},
    {R::Menu, "melvex/buttons/voltick", K::Pcx, 8, 24, L::LitDot, "", true, 60},
    {R::Menu, "main/buttons/skylbutt",  K::Pcx, 100, 90, L::Button, "NETWORK GAMES", true, 160, 0, 0, 26, 39},
    {R::Menu, "main/buttons/ralvosmal", K::Pcx, 96, 80, L::Button, "TOURNAMENT", true, 50, 0, 0, 21, 40},

    // Category grid: three to a row, 100 pixels apart. The menu writes each
    // category's translated name under its button; the pictures carry a sign.
    {R::Menu, "main/cats/action",     K::Pcx, 100, 76, L::Button, "\xE2\x96\xBA", true, 0},
    {R::Menu, "main/cats/card",       K::Pcx, 100, 76, L::Button, "\xE2\x99\xA0\xE2\x99\xA5", true, 130},
    {R::Menu, "main/cats/quizword",   K::Pcx, 100, 76, L::Button, "?!", true, 270},
    {R::Menu, "main/cats/strategy",   K::Pcx, 100, 76, L::Button, "\xE2\x99\x9C", true, 200},
    {R::Menu, "main/cats/h2h",        K::Pcx, 100, 76, L::Button, "\xE2\x9A\x94", true, 20},
    {R::Menu, "main/cats/dunro2k3",   K::Pcx, 100, 76, L::Button, "\xE2\x98\x85", true, 45},
    {R::Menu, "main/cats/zoltquil",   K::Pcx, 100, 76, L::Button, "\xE2\x98\x85", true, 180},
    {R::Menu, "main/cats/erotic",     K::Pcx, 100, 76, L::Button, "\xE2\x99\xA5", true, 330},
    {R::Menu, "main/cats/velasports", K::Pcx, 100, 76, L::Button, "\xE2\x9A\x91", true, 100},
    {R::Menu, "main/cats/tandemix",   K::Pcx, 100, 76, L::Button, "\xE2\x87\x84", true, 160},

    // The main menu's pop-ups (options, price list, high scores, quick-menu
    // code entry, language dialog, maker information) are one group; other
    // rows go elsewhere. Windows: the small one at (113, 115), the wide one
    // from y 112 down past the coin price lines (y 355-460). Option buttons
    // at (148, 175) and beside, 180 apart. List rows wrap by their width:
    // price rows (logo, price at y 55) five to a line from x 25 in 620
    // pixels, high-score rows (logo, name at y 77, score at y 95) four to a
    // line from x 24 in 640; both end left of their page arrows at x 575. Stars in an arch from (70, 320), their digits
    // at (27, 25) inside. Maker logo at (193, 135).
    {R::Menu, "main/window",          K::Pcx, 440, 300, L::Panel, "", true, 225},
    {R::Menu, "main/window2",         K::Pcx, 640, 350, L::Panel, "", true, 225},
    {R::Menu, "main/buttons/opbutt1", K::Pcx, 166, 57, L::Button, "", true, 210},
    {R::Menu, "main/buttons/opbutt2", K::Pcx, 166, 57, L::LitCaptionButton, "", true, 210},
    {R::Menu, "main/options/star",    K::Pcx, 90, 86, L::Star, "", true, 50},
    {R::Menu, "main/options/uparrow", K::Pcx, 50, 50, L::ArrowUp, "", true, 200},
    {R::Menu, "main/options/dnarrow", K::Pcx, 50, 50, L::ArrowDown, "", true, 200},
    {R::Menu, "main/options/hiscrwin", K::Pcx, 120, 115, L::Plate, "", true, 240},
    {R::Menu, "main/options/pricewin", K::Pcx, 100, 96, L::Plate, "", true, 140},
    {R::Menu, "main/orvel",           K::Pcx, 254, 100, L::Logo, "QUORVATIX", true, 10},

    {R::Menu, "main/buttons/language/langunlit", K::Pcx, 106, 39, L::Button, "", false, 210},
    {R::Menu, "main/buttons/language/langlit",   K::Pcx, 106, 39, L::LitButton, "", false, 210},
    {R::Menu, "main/buttons/language/flaghl",    K::Pcx, 60, 44, L::LitButton, "", false, 45},
    {R::Menu, "main/buttons/language/english",  K::Pcx, 46, 40, L::Flag, "EN", true, 0},
    {R::Menu, "main/buttons/language/german",   K::Pcx, 46, 40, L::Flag, "DE", true, 40},
    {R::Menu, "main/buttons/language/italian",  K::Pcx, 46, 40, L::Flag, "IT", true, 120},
    {R::Menu, "main/buttons/language/french",   K::Pcx, 46, 40, L::Flag, "FR", true, 230},
    {R::Menu, "main/buttons/language/spanish",  K::Pcx, 46, 40, L::Flag, "ES", true, 50},
    {R::Menu, "main/buttons/language/brazil",   K::Pcx, 46, 40, L::Flag, "BR", true, 110},
    {R::Menu, "main/buttons/language/greek",    K::Pcx, 46, 40, L::Flag, "GR", true, 210},
    {R::Menu, "main/buttons/language/dutch",    K::Pcx, 46, 40, L::Flag, "NL", true, 20},
    {R::Menu, "main/buttons/language/british",  K::Pcx, 46, 40, L::Flag, "GB", true, 240},
    {R::Menu, "main/buttons/language/finnish",  K::Pcx, 46, 40, L::Flag, "FI", true, 200},
    {R::Menu, "main/buttons/language/croatia",  K::Pcx, 46, 40, L::Flag, "HR", true, 350},
    {R::Menu, "main/buttons/language/danish",   K::Pcx, 46, 40, L::Flag, "DK", true, 355},
    {R::Menu, "main/buttons/language/norway",   K::Pcx, 46, 40, L::Flag, "NO", true, 345},
    {R::Menu, "main/buttons/language/swedish",  K::Pcx, 46, 40, L::Flag, "SE", true, 215},
    {R::Menu, "main/buttons/language/hungary",  K::Pcx, 46, 40, L::Flag, "HU", true, 130},
    {R::Menu, "main/buttons/language/czech",    K::Pcx, 46, 40, L::Flag, "CZ", true, 225},
    {R::Menu, "main/buttons/language/japanese", K::Pcx, 46, 40, L::Flag, "JA", true, 5},
    {R::Menu, "main/buttons/language/latinam",  K::Pcx, 46, 40, L::Flag, "LA", true, 90},
    {R::Menu, "main/buttons/language/turkish",  K::Pcx, 46, 40, L::Flag, "TR", true, 358},
    {R::Menu, "main/buttons/language/russian",  K::Pcx, 46, 40, L::Flag, "RU", true, 235},
    {R::Menu, "main/buttons/language/austral",  K::Pcx, 46, 40, L::Flag, "AU", true, 245},
    {R::Menu, "main/buttons/language/canada",   K::Pcx, 46, 40, L::Flag, "CA", true, 0},
    {R::Menu, "main/buttons/language/portugal", K::Pcx, 46, 40, L::Flag, "PT", true, 140},
    {R::Menu, "main/buttons/language/irish",    K::Pcx, 46, 40, L::Flag, "IE", true, 100},
    {R::Menu, "main/buttons/language/mexican",  K::Pcx, 46, 40, L::Flag, "MX", true, 150},

    // Network-service screen: help window 415 x 300, high-score frame (its
    // ten lines end above the players buttons on line 385), the marker
    // beside the selected game, tournament buttons, one picture per game on
    // the screen and a smaller one for the main menu's side bars. The marker
    // stands at the selected button's place within its column (x 0 or 504
    // on the screen, the column being at x 14): it points at the button from
    // the 14 pixels left of it, and a wider one would cover its name.
    // The main menu's top ticker runs on over this screen, so its backdrop
    // is light in the strip's window as the main menu's is.
    {R::Menu, "skylane/skylbkg",      K::Pcx, 640, 480, L::MenuBackdrop, "", false, 170},
    {R::Menu, "skylane/arrows",       K::Pcx, 14, 24, L::Pointer, "", true, 50},
    // The high-score frame stands at (166, 199) behind lines written from
    // (169, 199): its rim and corners keep within the 3 pixels before them.
    {R::Menu, "skylane/hiscrwin",     K::Pcx, 320, 184, L::ListPanel, "", true, 175},
    // The help window opens at (3, 110) over the whole screen below the top
    // bar: a smaller one leaves the ends of the lines behind it peeking out.
    {R::Menu, "skylane/helpwndw",     K::Pcx, 634, 370, L::Panel, "HELP", true, 175},
    {R::Menu, "skylane/cats/ralvo",   K::Pcx, 120, 90, L::Button, "TOURNAMENT", true, 50},
    {R::Menu, "skylane/cats/rvrank",  K::Pcx, 120, 90, L::Button, "RANKINGS", true, 30},
    // A content game's button: the network games menu writes its price
    // over the top right corner (the letters in the rows to 16) and its
    // date under it (from row 72): the logo is drawn between, clear of both.
    {R::Menu, "skylane/cats/@art",    K::Pcx, 120, 90, L::TaggedLogo, "@title", true, -1},
    // The scaled logos stand in the side bars: on the right from x 545 (the
    // main panel ends at 563), on the left as a member of the network
    // button from x 13 (the panel starts at 76); the title keeps to the
    // columns both show.
    {R::Menu, "skylane/cats/scaled/@art", K::Pcx, 96, 80, L::Logo, "@title", true, -1, 0, 0, 21, 42},

    // Game menu: game buttons of 140 x 52 two to a row on a 320-pixel page,
    // master picture at (347, 26) framing the logo at (403, 57), players
    // buttons 80 apart, tournament and challenge 115 apart, preview window 256 x 192
    // with the animation at (31, 4) inside its border.
    {R::Menu, "game/gamebkg",         K::Pcx, 640, 480, L::Backdrop, "", false, 250},
    {R::Menu, "game/velamstr",        K::Pcx, 260, 90, L::Marquee, "VELA MASTER", true, 45},
    {R::Menu, "game/prosports01",     K::Pcx, 40, 24, L::Badge, "PRO", false, 0},
    {R::Menu, "game/prosports02",     K::Pcx, 40, 24, L::Badge, "PRO", false, 220},
    {R::Menu, "game/border",          K::Pcx, 256, 192, L::Frame, "", true, 45},
    // The quiz tables' heading: a light plate under the program's dark
    // category name, as tall as the gap between the master picture and the
    // table's rows.
    {R::Menu, "game/trivhelp",        K::Pcx, 300, 18, L::InkButton, "", false, 270},
    // The information window, shown from y 76, ends on the gap above the
    // last row of game buttons (their logos from y 358, the badges riding
    // from 348): the titles painted into that row's logos are never cut by
    // its edge, the row above lies wholly under it.
    {R::Menu, "game/gameinfo",        K::Pcx, 415, 273, L::Panel, "", true, 250},
    // The page turn carries the program's yellow "More": a dark face under it.
    {R::Menu, "game/buttons/morebutt", K::Pcx, 140, 52, L::CaptionButton, "", true, 230},
    {R::Menu, "game/buttons/gamebutt", K::Pcx, 140, 52, L::Plate, "", true, 60},
    // The back key carries the program's white "MENU" and flashes lit by a
    // brightened copy as it is touched: a dark face, so it reads on both.
    {R::Menu, "game/buttons/menuback", K::Pcx, 96, 64, L::CaptionButton, "", true, 0},
    {R::Menu, "game/buttons/playbutt", K::Pcx, 90, 34, L::CaptionButton, "PREVIEW", true, 120},
    {R::Menu, "game/buttons/stopbutt", K::Pcx, 90, 34, L::LitButton, "STOP", true, 0},
    {R::Menu, "game/buttons/infobutt", K::Pcx, 90, 34, L::CaptionButton, "INFO", true, 200},
    {R::Menu, "game/buttons/p1butt",  K::Pcx, 76, 46, L::CaptionButton, "1\nPLAYER", true, 120},
    {R::Menu, "game/buttons/p1butta", K::Pcx, 76, 46, L::LitButton, "1\nPLAYER", true, 120},
    {R::Menu, "game/buttons/p2butt",  K::Pcx, 76, 46, L::CaptionButton, "2\nPLAYERS", true, 120},
    {R::Menu, "game/buttons/p2butta", K::Pcx, 76, 46, L::LitButton, "2\nPLAYERS", true, 120},
    {R::Menu, "game/buttons/p3butt",  K::Pcx, 76, 46, L::CaptionButton, "3\nPLAYERS", true, 120},
    {R::Menu, "game/buttons/p3butta", K::Pcx, 76, 46, L::LitButton, "3\nPLAYERS", true, 120},
    {R::Menu, "game/buttons/p4butt",  K::Pcx, 76, 46, L::CaptionButton, "4\nPLAYERS", true, 120},
    {R::Menu, "game/buttons/p4butta", K::Pcx, 76, 46, L::LitButton, "4\nPLAYERS", true, 120},
    {R::Menu, "game/buttons/rvbuttg", K::Pcx, 110, 46, L::CaptionButton, "TOURNAMENT", true, 50},
    {R::Menu, "game/buttons/tdbuttg", K::Pcx, 110, 46, L::CaptionButton, "CHALLENGE", true, 160},
    // A game's logo: the game menu lays the badge over its top left corner
    // (40 x 14 of it, the badge riding 10 rows above) and writes the price
    // over its rows from 35, the letters from row 38: the title keeps clear.
    {R::Menu, "game/logos/@art",      K::Pcx, 140, 52, L::Logo, "@title", true, -1, 0, 0, 0, 140, 38, 40, 14},
    {R::Menu, "preview/@preview.flc", K::Flc, 192, 144, L::Preview, "@title", false, -1},

    // Challenge screens (the backdrop without transparency, the rest with):
    // buttons at (220, 360), (350, 355), (215, 355), horn at (495, 410), time
    // lights and players. The withdraw and start-now buttons carry no word:
    // the screen draws its own label over them.
    {R::Menu, "tandemix/tandembkg",   K::Pcx, 640, 480, L::Backdrop, "", false, 140},
    {R::Menu, "tandemix/withdraw",    K::Pcx, 200, 56, L::Button, "", true, 0},
    {R::Menu, "tandemix/withdraw1",   K::Pcx, 200, 56, L::LitButton, "", true, 0},
    // Green is light enough to wash out the screen's white caption: the
    // start-now face is the darker one made for white captions.
    {R::Menu, "tandemix/startnow",    K::Pcx, 200, 56, L::CaptionButton, "", true, 120},
    {R::Menu, "tandemix/startnow1",   K::Pcx, 200, 56, L::LitButton, "", true, 120},
    {R::Menu, "tandemix/horn",        K::Pcx, 120, 50, L::Button, "HORN", true, 45},
    {R::Menu, "tandemix/horn1",       K::Pcx, 120, 50, L::LitButton, "HORN", true, 45},
    {R::Menu, "tandemix/accept",      K::Pcx, 130, 56, L::Button, "ACCEPT", true, 120},
    {R::Menu, "tandemix/accept1",     K::Pcx, 130, 56, L::LitButton, "ACCEPT", true, 120},
    {R::Menu, "tandemix/decline",     K::Pcx, 130, 56, L::Button, "DECLINE", true, 0},
    {R::Menu, "tandemix/decline1",    K::Pcx, 130, 56, L::LitButton, "DECLINE", true, 0},
    {R::Menu, "tandemix/itimedot",    K::Pcx, 16, 16, L::Dot, "", true, 120},
    {R::Menu, "tandemix/timedot",     K::Pcx, 16, 16, L::LitDot, "", true, 120},
    {R::Menu, "tandemix/dude",        K::Pcx, 48, 64, L::Figure, "", true, 120},
    {R::Menu, "tandemix/decline_dude", K::Pcx, 48, 64, L::Figure, "", true, 0},
    {R::Menu, "tandemix/link_dude",   K::Pcx, 48, 64, L::Figure, "", true, 220},

    // Revision error: the animation's first frame shown centred; the
    // version box at (206, 248) falls inside it.
    {R::Menu, "menusmk/reverr.flc",   K::Flc, 400, 200, L::Postgame, "SOFTWARE REVISION ERROR", false, 25},

    // High-score entry: name area (28, 155), score box (414, 155), rank
    // pictures 110 x 80 at (5, 35) and (525, 35), keys 178 x 55 at y 425,
    // timer balls 16 x 16; the post-game animations play full screen.
    {R::Menu, "hiscore/hsbkg.img",    K::Img, 640, 480, L::HiScoreBackdrop, "NEW HIGH SCORE", false, 240},
    {R::Menu, "hiscore/timeball.img", K::Img, 16, 16, L::LitDot, "", false, 45},
    {R::Menu, "hiscore/replay.img",   K::Img, 640, 480, L::Backdrop, "FREE REPLAY!", false, 45},
    {R::Menu, "hiscore/hspace.img",   K::Img, 178, 55, L::Button, "", false, 210},
    {R::Menu, "hiscore/hbacksp.img",  K::Img, 178, 55, L::Button, "\xE2\x86\x90 BACK", false, 30},
    {R::Menu, "hiscore/hdone.img",    K::Img, 178, 55, L::Button, "", false, 120},
    {R::Menu, "hiscore/%02d.tga",     K::Tga, 110, 80, L::Medal, "%d", true, 45, 1, 10},
    {R::Menu, "postgame/one.flc",     K::Flc, 640, 480, L::Postgame, "1ST PLACE!", false, 45},
    {R::Menu, "postgame/two.flc",     K::Flc, 640, 480, L::Postgame, "2ND PLACE!", false, 200},
    {R::Menu, "postgame/three.flc",   K::Flc, 640, 480, L::Postgame, "3RD PLACE!", false, 25},

    // Tournament call progress: the background, the strip of five stages at
    // (110, 180) (label: stages lit; the last stage's second picture in
    // another colour), the failure mark placed over a stage, and the
    // progress animation at (265, 336). The status box (120, 400, 400 x 60)
    // is drawn by the call itself.
    {R::Menu, "ralvo/update/ntbigback", K::Pcx, 640, 480, L::CallBackdrop, "TOURNAMENT SERVICE", false, 200},
    {R::Menu, "ralvo/update/12345off", K::Pcx, 420, 150, L::StageStrip, "0", false, 120},
    {R::Menu, "ralvo/update/1on",      K::Pcx, 420, 150, L::StageStrip, "1", false, 120},
    {R::Menu, "ralvo/update/12on",     K::Pcx, 420, 150, L::StageStrip, "2", false, 120},
    {R::Menu, "ralvo/update/123on",    K::Pcx, 420, 150, L::StageStrip, "3", false, 120},
    {R::Menu, "ralvo/update/1234on",   K::Pcx, 420, 150, L::StageStrip, "4", false, 120},
    {R::Menu, "ralvo/update/12345on1", K::Pcx, 420, 150, L::StageStrip, "5", false, 120},
    {R::Menu, "ralvo/update/12345on2", K::Pcx, 420, 150, L::StageStrip, "5", false, 190},
    {R::Menu, "ralvo/update/badx",     K::Pcx, 40, 40, L::FailMark, "", true, 0},
    {R::Menu, "ralvo/update/progress.flc", K::Flc, 110, 24, L::Spinner, "", false, 200},

    // Tournament menu: background; event list at (10, 130), one game button
    // (price label at 66, 48) and lamp per 85-pixel row; side buttons at
    // (452, 140); windows at (1, 120) with their titles drawn by the screen;
    // the game window at (0, 112) with the top-five titles at (243, 118),
    // level buttons from (460, 80) at a 53 pitch and the ranking window's in
    // a row from (10, 10) at a 175 pitch; ranking frames at (10, 70) under
    // ten 20-pixel lines; the scroller at (589, 195) with hot spots at its
    // (4, 0) and (4, 140); rules titles 220 x 38; thumbnails 112 x 84 in
    // their frame; the winners pictures' background and the generic
    // tournament pictures (at 10, 11 of the game window).
    // The main menu's top ticker runs on over the tournament menu too.
    {R::Menu, "ralvo/ralvobkg",        K::Pcx, 640, 480, L::MenuBackdrop, "", false, 240},
    {R::Menu, "ralvo/thumbback",       K::Pcx, 116, 88, L::Frame, "", false, 45},
    {R::Menu, "ralvo/rank1/upbutton1", K::Pcx, 60, 40, L::ArrowUp, "", true, 120},
    {R::Menu, "ralvo/rank1/upbutton2", K::Pcx, 60, 40, L::ArrowUp, "", true, 45},
    {R::Menu, "ralvo/rank1/dnbutton1", K::Pcx, 60, 40, L::ArrowDown, "", true, 120},
    {R::Menu, "ralvo/rank1/dnbutton2", K::Pcx, 60, 40, L::ArrowDown, "", true, 45},
    {R::Menu, "ralvo/rank1/rank1win",  K::Pcx, 640, 360, L::Panel, "", true, 230},
    {R::Menu, "ralvo/rank1/curryell",  K::Pcx, 640, 40, L::LitButton, "", true, 55},
    {R::Menu, "ralvo/main/gamebutn",   K::Pcx, 120, 80, L::Button, "", true, 220},
    {R::Menu, "ralvo/main/eventon2",   K::Pcx, 20, 20, L::Dot, "", true, 0},
    {R::Menu, "ralvo/main/eventon",    K::Pcx, 20, 20, L::LitDot, "", true, 120},
    {R::Menu, "ralvo/main/eventoff",   K::Pcx, 20, 20, L::Dot, "", true, 355},
    {R::Menu, "ralvo/main/mainbutn",   K::Pcx, 165, 48, L::Button, "", true, 210},
    {R::Menu, "ralvo/main/skylane",    K::Pcx, 100, 90, L::Button, "NETWORK\nGAMES", true, 160},
    {R::Menu, "ralvo/anncment/anncwin", K::Pcx, 640, 360, L::Panel, "", true, 190},
    {R::Menu, "ralvo/rules/ruleswin",  K::Pcx, 640, 360, L::Panel, "", true, 260},
    {R::Menu, "ralvo/rules/rulebut1",  K::Pcx, 220, 38, L::Button, "", true, 200},
    // The marker stands right of the selected title, from x 228 on the
    // screen: 20 wide, it ends clear of the rules text at x 250.
    {R::Menu, "ralvo/rules/rulebut2",  K::Pcx, 20, 38, L::LitButton, ">", true, 55},
    {R::Menu, "ralvo/game/gamewin",    K::Pcx, 640, 368, L::Panel, "", true, 215},
    {R::Menu, "ralvo/game/nat1to5",    K::Pcx, 150, 125, L::Plate, "", false, 20},
    {R::Menu, "ralvo/game/reg1to5",    K::Pcx, 150, 125, L::Plate, "", false, 140},
    {R::Menu, "ralvo/game/loc1to5",    K::Pcx, 150, 125, L::Plate, "", false, 280},
    {R::Menu, "ralvo/game/chngbutn",   K::Pcx, 200, 45, L::Button, "", true, 200},
    {R::Menu, "ralvo/game/playbutn",   K::Pcx, 120, 60, L::Button, "PLAY", true, 120},
    {R::Menu, "ralvo/rank2/natbutn",   K::Pcx, 167, 43, L::LitCaptionButton, "", true, 20},
    {R::Menu, "ralvo/rank2/regbutn",   K::Pcx, 167, 43, L::LitCaptionButton, "", true, 140},
    {R::Menu, "ralvo/rank2/locbutn",   K::Pcx, 167, 43, L::LitCaptionButton, "", true, 280},
    {R::Menu, "ralvo/rank2/greybutn",  K::Pcx, 167, 43, L::CaptionButton, "", false, 210},
    {R::Menu, "ralvo/rank2/rank2win",  K::Pcx, 640, 360, L::Panel, "", true, 235},
    // The ranking frames reach 8 rows below the tenth line (from y 195 + 180
    // on the screen, the frame at 190), so that their 8-pixel rim stays
    // clear of its descenders.
    {R::Menu, "ralvo/rank2/natwin",    K::Pcx, 570, 218, L::Frame, "", true, 20},
    {R::Menu, "ralvo/rank2/regwin",    K::Pcx, 570, 218, L::Frame, "", true, 140},
    {R::Menu, "ralvo/rank2/locwin",    K::Pcx, 570, 218, L::Frame, "", true, 280},
    // The scroller at x 589 ends at the screen's right edge.
    {R::Menu, "ralvo/rank2/scroller",  K::Pcx, 51, 220, L::Scroller, "", true, 200},
    {R::Menu, "ralvo/rank2/position",  K::Pcx, 16, 16, L::LitDot, "", true, 55},
    {R::Menu, "ralvo/rvidle",          K::Pcx, 640, 480, L::Backdrop, "", false, 250},
    {R::Menu, "ralvo/user/genusa",     K::Pcx, 220, 170, L::Plate, "TOURNAMENT", false, 0},
    {R::Menu, "ralvo/user/generic",    K::Pcx, 220, 170, L::Plate, "TOURNAMENT", false, 200},

    // Tournament login: background with the title strip (rows 107..154) and
    // the summary panel (600 x 100 at the top left); keys 42 x 48 in rows 52
    // apart (letters at 13, 189, digits at 475, 241); Done, Space and the
    // switch keys 48 high; review highlight at (80, 19 x line + 112); the
    // birthday pickers 60 x 40 under 58 x 38 labels; the disclaimer panel at
    // (0, 160) with its ACCEPT and DECLINE buttons at (320, 266), (140, 266).
    {R::Menu, "ralvo/login/loginbkg",  K::Pcx, 640, 480, L::LoginBackdrop, "", false, 215},
    {R::Menu, "ralvo/login/kbbutton",  K::Pcx, 42, 48, L::InkButton, "", true, 210},
    {R::Menu, "ralvo/login/space",     K::Pcx, 160, 48, L::CaptionButton, "", true, 210},
    // As wide as the new-player question's YES caption it carries.
    {R::Menu, "ralvo/login/done",      K::Pcx, 104, 48, L::CaptionButton, "", true, 120},
    {R::Menu, "ralvo/login/changekb",  K::Pcx, 100, 48, L::CaptionButton, "", true, 45},
    {R::Menu, "ralvo/login/back",      K::Pcx, 60, 48, L::Button, "DEL", true, 0},
    {R::Menu, "ralvo/login/upinfo",    K::Pcx, 60, 48, L::ArrowUp, "", true, 120},
    {R::Menu, "ralvo/login/downinfo",  K::Pcx, 60, 48, L::ArrowDown, "", true, 120},
    // The review highlight stands behind a line of white text: a mid blue.
    {R::Menu, "ralvo/login/selinfo",   K::Pcx, 480, 19, L::Button, "", true, 210},
    {R::Menu, "ralvo/login/pickbutn",  K::Pcx, 60, 40, L::CaptionButton, "", true, 200},
    {R::Menu, "ralvo/login/female",    K::Pcx, 160, 120, L::Button, "FEMALE", true, 330},
    {R::Menu, "ralvo/login/male",      K::Pcx, 160, 120, L::Button, "MALE", true, 220},
    {R::Menu, "ralvo/login/newplayr",  K::Pcx, 144, 48, L::Button, "", true, 280},
    {R::Menu, "ralvo/login/no",        K::Pcx, 104, 48, L::Button, "", true, 0},
    {R::Menu, "ralvo/login/agreemnt",  K::Pcx, 640, 320, L::Agreement, "", true, 230},
    {R::Menu, "ralvo/login/yes1",      K::Pcx, 150, 50, L::CaptionButton, "", true, 120},
    {R::Menu, "ralvo/login/yes2",      K::Pcx, 150, 50, L::LitCaptionButton, "", true, 120},
    {R::Menu, "ralvo/login/no1",       K::Pcx, 150, 50, L::Button, "", true, 0},
    {R::Menu, "ralvo/login/no2",       K::Pcx, 150, 50, L::LitButton, "", true, 0},

    // Load screens and the pending picture of the core.
    {R::Misc, "loading.img",          K::Img, 400, 140, L::Logo, "ZOLT\nloading...", false, 190},
    {R::Misc, "dloading.img",         K::Img, 400, 140, L::Logo, "DUNRO\nloading...", false, 30},
    {R::Misc, "pending.img",          K::Img, 200, 60, L::Plate, "PENDING", true, 45},

    // The core's two modal screens. The exit confirmation's picture holds
    // its texts (up to 292, 120) and the YES/NO zones (up to 256, 173); the
    // continue panel spans the CONTINUE and QUIT zones (280 x 67) with the
    // countdown at (151, 1) of it, one frame per second left (1..10).
    {R::Misc, "rusure",               K::Tga, 320, 190, L::Panel, "", true, 210},
    {R::Misc, "continue.flc",         K::Flc, 280, 67, L::Postgame, "", false, 120},
    {R::Misc, "contnums.flc",         K::Flc, 56, 64, L::Preview, "", false, 45},

    // Touch calibration: targets 80 pixels from the corners, exit at (570, 15).
    {R::Calib, "touchbkg",            K::Pcx, 640, 480, L::Backdrop, "", false, 120},
    {R::Calib, "xhair",               K::Pcx, 80, 80, L::Crosshair, "", true, 0},
    {R::Calib, "exitbtn",             K::Pcx, 60, 40, L::Button, "", false, 0},
    // The calibration plays its target sound from its own folder.
    {R::Calib, "cow3",                K::Wav, 380, 220, L::Tone, "", false, 140},

    // Sounds: length ms, start and end pitch, note steps in semitones.
    {R::Menu, "coin3",     K::Wav, 260, 1320, L::Tone, "0 7 12", false, 1320},
    {R::Menu, "menunot",   K::Wav, 220, 300, L::Tone, "", false, 180},
    {R::Menu, "cow3",      K::Wav, 380, 220, L::Tone, "", false, 140},
    {R::Menu, "coinjam",   K::Wav, 600, 180, L::Tone, "0 0 0 0", false, 180},
    {R::Menu, "category",  K::Wav, 140, 660, L::Tone, "", false, 990},
    {R::Menu, "endsong1",  K::Wav, 1200, 523, L::Tone, "0 4 7 12 7 12", false, 523},
    {R::Menu, "flag",      K::Wav, 120, 880, L::Tone, "", false, 1180},
    {R::Menu, "game",      K::Wav, 120, 740, L::Tone, "", false, 880},
    {R::Menu, "hsdone",    K::Wav, 500, 523, L::Tone, "0 4 7", false, 523},
    {R::Menu, "hskey",     K::Wav, 60, 1400, L::Tone, "", false, 1400},
    {R::Menu, "info",      K::Wav, 150, 600, L::Tone, "0 5", false, 600},
    {R::Menu, "nextpage",  K::Wav, 160, 500, L::Tone, "", false, 1000},
    {R::Menu, "players",   K::Wav, 320, 440, L::Tone, "0 4 7 12", false, 440},
    {R::Menu, "pricein",   K::Wav, 180, 400, L::Tone, "", false, 800},
    {R::Menu, "priceout",  K::Wav, 180, 800, L::Tone, "", false, 400},
    {R::Menu, "return",    K::Wav, 160, 900, L::Tone, "", false, 450},
    {R::Menu, "boxslide",  K::Wav, 240, 200, L::Tone, "", false, 600},
    {R::Menu, "click",     K::Wav, 40, 2000, L::Tone, "", false, 1500},
    {R::Menu, "click5",    K::Wav, 50, 1600, L::Tone, "", false, 1200},
    {R::Menu, "skyl",      K::Wav, 260, 600, L::Tone, "0 3 7", false, 600},
    {R::Menu, "butpush",   K::Wav, 70, 1000, L::Tone, "", false, 700},
    {R::Menu, "touch",     K::Wav, 50, 1800, L::Tone, "", false, 1300},
    {R::Menu, "solveit",   K::Wav, 420, 659, L::Tone, "0 2 4 7", false, 659},
    {R::Menu, "e-song2b",  K::Wav, 1600, 392, L::Tone, "0 4 7 12 16 19 24", false, 392},
    {R::Menu, "doorsbkg",  K::Wav, 1500, 110, L::Tone, "", false, 330},
    {R::Menu, "tandemix/horn",  K::Wav, 500, 349, L::Tone, "0 0 5", false, 349},
    {R::Menu, "tandemix/bugle", K::Wav, 700, 392, L::Tone, "0 5 9 12", false, 392},
    {R::Game54, "sjam1",   K::Wav, 2400, 262, L::Tone, "0 4 7 9 7 4 0 -5", false, 262},
    // Tournament keyboard login: background; the main keyboard at (20, 182),
    // the special one centred on the screen at (5, 101);
    // SPEC (or A-Z), BSPACE, SPACE and DONE on the bottom row at y 420;
    // NEWPLAYER at (25, 113) in three states; one prompt picture per
    // message above the input boxes; the modal box at (100, 180) with its
    // button; the picker boxes centred at (320, 165) with their buttons.
    {R::Menu, "N_TOURN/NT_LOGBK",  K::Pcx, 640, 480, L::Backdrop, "", false, 215},
    {R::Menu, "N_TOURN/NT_KEYBD",  K::Pcx, 600, 224, L::LoginKeys, "1234567890\nQWERTYUIOP\n ASDFGHJKL\n   ZXCVBNM", true, 210},
    {R::Menu, "N_TOURN/NT_SPECKB", K::Pcx, 630, 278, L::SpecialKeys, "1234567890\n!&',-.\n/:;@_~", true, 30},
    {R::Menu, "N_TOURN/NT_SPEC",   K::Pcx, 120, 50, L::Button, "SPEC", true, 30},
    {R::Menu, "N_TOURN/NT_AZ",     K::Pcx, 120, 50, L::Button, "A-Z", true, 30},
    {R::Menu, "N_TOURN/NT_BSPACE", K::Pcx, 100, 50, L::Button, "BACK", true, 0},
    {R::Menu, "N_TOURN/NT_SPACE",  K::Pcx, 200, 50, L::Button, "SPACE", true, 200},
    {R::Menu, "N_TOURN/NT_DONE",   K::Pcx, 130, 50, L::Button, "DONE", true, 120},
    {R::Menu, "N_TOURN/NT_NEWPL",  K::Pcx, 150, 50, L::Button, "NEW PLAYER", true, 50},
    {R::Menu, "N_TOURN/NT_NEWPLH", K::Pcx, 150, 50, L::LitButton, "NEW PLAYER", true, 50},
    {R::Menu, "N_TOURN/NT_NEWPLP", K::Pcx, 150, 50, L::LitButton, "NEW PLAYER", true, 0},
    {R::Menu, "N_TOURN/NT_PRM00",  K::Pcx, 200, 22, L::Plate, "LOGIN NAME", true, 220},
    {R::Menu, "N_TOURN/NT_PRM01",  K::Pcx, 120, 22, L::Plate, "PIN#", true, 220},
    {R::Menu, "N_TOURN/NT_PRM02",  K::Pcx, 200, 22, L::Plate, "FIRST NAME", true, 220},
    {R::Menu, "N_TOURN/NT_PRM03",  K::Pcx, 200, 22, L::Plate, "LAST NAME", true, 220},
    {R::Menu, "N_TOURN/NT_PRM04",  K::Pcx, 200, 22, L::Plate, "GENDER", true, 220},
    {R::Menu, "N_TOURN/NT_PRM05",  K::Pcx, 200, 22, L::Plate, "BIRTHDAY: YEAR", true, 220},
    {R::Menu, "N_TOURN/NT_PRM06",  K::Pcx, 200, 22, L::Plate, "ADDRESS", true, 220},
    {R::Menu, "N_TOURN/NT_PRM07",  K::Pcx, 200, 22, L::Plate, "CITY", true, 220},
    {R::Menu, "N_TOURN/NT_PRM08",  K::Pcx, 200, 22, L::Plate, "REGION", true, 220},
    {R::Menu, "N_TOURN/NT_PRM09",  K::Pcx, 200, 22, L::Plate, "POSTAL CODE", true, 220},
    {R::Menu, "N_TOURN/NT_PRM10",  K::Pcx, 200, 22, L::Plate, "COUNTRY", true, 220},
    {R::Menu, "N_TOURN/NT_PRM11",  K::Pcx, 200, 22, L::Plate, "TEL. #", true, 220},
    {R::Menu, "N_TOURN/NT_PRM12",  K::Pcx, 200, 22, L::Plate, "E-MAIL", true, 220},
    {R::Menu, "N_TOURN/NT_PRM13",  K::Pcx, 200, 22, L::Plate, "COMPANY NAME", true, 220},
    {R::Menu, "N_TOURN/NT_PRM14",  K::Pcx, 200, 22, L::Plate, "PIN# AGAIN", true, 220},
    {R::Menu, "N_TOURN/NT_PRM15",  K::Pcx, 300, 22, L::Plate, "NAME ALREADY TAKEN", true, 0},
    {R::Menu, "N_TOURN/NT_PRM16",  K::Pcx, 300, 22, L::Plate, "YOUR BIRTHDAY FOR THE PIN", true, 220},
    {R::Menu, "N_TOURN/NT_PRM17",  K::Pcx, 200, 22, L::Plate, "PLEASE WAIT", true, 220},
    {R::Menu, "N_TOURN/NT_PRM18",  K::Pcx, 300, 22, L::Plate, "NO PIN FOUND", true, 0},
    {R::Menu, "N_TOURN/NT_PRM19",  K::Pcx, 200, 22, L::Plate, "MONTH", true, 220},
    {R::Menu, "N_TOURN/NT_PRM20",  K::Pcx, 200, 22, L::Plate, "DAY", true, 220},
    {R::Menu, "N_TOURN/NT_PRM21",  K::Pcx, 300, 22, L::Plate, "PLEASE CHOOSE ANOTHER NAME", true, 0},
    {R::Menu, "N_TOURN/NT_NPCF1",  K::Pcx, 400, 24, L::Plate, "WELCOME, NEW PLAYER", true, 120},
    {R::Menu, "N_TOURN/NT_NPCF2",  K::Pcx, 400, 24, L::Plate, "YOU ARE REGISTERED", true, 120},
    {R::Menu, "N_TOURN/NT_LOGNEW", K::Pcx, 400, 60, L::Plate, "NOT FOUND. LOG IN AS NEW?", true, 0},
    {R::Menu, "N_TOURN/NT_MESS",   K::Pcx, 440, 210, L::Panel, "", false, 220},
    {R::Menu, "N_TOURN/NT_MESSB",  K::Pcx, 116, 44, L::Button, "", true, 120},
    {R::Menu, "N_TOURN/NT_MSGBK",  K::Pcx, 420, 300, L::Panel, "", false, 220},
    {R::Menu, "N_TOURN/NT_PIALL",  K::Pcx, 420, 300, L::Panel, "", false, 200},
    {R::Menu, "N_TOURN/NT_TERM",   K::Pcx, 560, 300, L::Panel, "", false, 200},
    {R::Menu, "N_TOURN/NT_MON",    K::Pcx, 120, 60, L::Button, "", true, 200},
    {R::Menu, "N_TOURN/NT_MONP",   K::Pcx, 120, 60, L::LitButton, "", true, 200},
    {R::Menu, "N_TOURN/NT_DAY",    K::Pcx, 55, 45, L::Button, "", true, 200},
    {R::Menu, "N_TOURN/NT_DAYP",   K::Pcx, 55, 45, L::LitButton, "", true, 200},
    {R::Menu, "N_TOURN/NT_FEML",   K::Pcx, 140, 60, L::Button, "FEMALE", true, 330},
    {R::Menu, "N_TOURN/NT_FEMLP",  K::Pcx, 140, 60, L::LitButton, "FEMALE", true, 330},
    {R::Menu, "N_TOURN/NT_MALE",   K::Pcx, 140, 60, L::Button, "MALE", true, 200},
    {R::Menu, "N_TOURN/NT_MALEP",  K::Pcx, 140, 60, L::LitButton, "MALE", true, 200},
    {R::Menu, "N_TOURN/NT_PBOXL",  K::Pcx, 380, 18, L::Bar, "", true, 45},
    {R::Menu, "N_TOURN/NT_PBOXD",  K::Pcx, 380, 18, L::Bar, "", true, 220},
    {R::Menu, "N_TOURN/NTEMAILB",  K::Pcx, 88, 15, L::Plate, "E-MAIL", true, 120},
};
// clang-format on

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string Numbered(const char* format, int n)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

std::string Ordinal(int n)
{
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "TH"
        : n % 10 == 1                                     ? "ST"
        : n % 10 == 2                                     ? "ND"
        : n % 10 == 3                                     ? "RD"
                                                          : "TH";
    return std::to_string(n) + suffix;
}

const GameEntry* FindGame(const std::vector<GameEntry>& games, int number)
{
    for (const GameEntry& g : games)
        if (g.Number == number) return &g;
    return nullptr;
}

} // namespace

const std::vector<ContentRow>& ContentTable()
{
    return kTable;
}

std::string RootFolder(Root where, const std::vector<GameEntry>& games)
{
    switch (where) {
    case Root::Menu:
        return MachinePath(machine::kMenuGraphicsFolder);
    case Root::Misc:
        return MachinePath(machine::kMiscGraphicsFolder);
    // The calibration names its folder relative to the game graphics folder
    // ("gamegraphics/../backroom/mcalib/"); this is where that lands.
    case Root::Calib:
        return MachinePath(machine::kCalibrationArtFolder);
    case Root::Game54: {
        const GameEntry* g = FindGame(games, 54);
        return g ? MachinePath(machine::kGameGraphicsFolder + g->GraphicsDir + "/") : std::string();
    }
    }
    return std::string();
}

std::string KindExtension(Kind kind, const std::string& name)
{
    auto has = [&](const char* ext) { return name.find(ext) != std::string::npos; };
    switch (kind) {
    case Kind::Pcx:
        return ".pcx";
    case Kind::PcxApart:
        return (!name.empty() && name.back() == '0') ? ".img" : ".pcx";
    case Kind::Img:
        return has(".img") ? "" : ".img";
    case Kind::Tga:
        return has(".tga") ? "" : ".tga";
    case Kind::Flc:
        return has(".flc") ? "" : ".flc";
    case Kind::Wav:
        return ".wav";
    }
    return std::string();
}

std::vector<ContentFile> Expand(const std::vector<GameEntry>& games, std::string* notes)
{
    std::vector<ContentFile> out;
    for (const ContentRow& row : kTable) {
        std::string folder = RootFolder(row.Where, games);
        if (folder.empty()) {
            if (notes) *notes += std::string("no game 54 in the game list: ") + row.Name + " not made\n";
            continue;
        }
        auto add = [&](const std::string& name, const std::string& label, int index, int count,
                       const GameEntry* game = nullptr) {
            ContentFile f;
            f.Row = row;
            // Only a game that carries the badge has its corner covered.
            if (game && !game->Badge) f.Row.CornerW = f.Row.CornerH = 0;
            f.Name = name;
            f.Label = label;
            f.Index = index;
            f.FamilyCount = count;
            f.Path = folder + name + KindExtension(row.Type, name);
            out.push_back(f);
        };
        std::string name = row.Name, label = row.Label;
        if (name.find('@') != std::string::npos) {
            for (const GameEntry& g : games)
                add(ReplaceAll(ReplaceAll(name, "@art", g.ArtName), "@preview", g.PreviewName),
                    ReplaceAll(label, "@title", g.Title), g.Number, 1, &g);
        } else if (row.Count > 0) {
            for (int n = row.First; n < row.First + row.Count; ++n)
                add(Numbered(row.Name, n), label == "%d" ? Ordinal(n) : label, n - row.First, row.Count);
        } else {
            add(name, label, 0, 1);
        }
    }
    return out;
}
