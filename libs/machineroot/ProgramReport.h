// What the program did, told to whoever asked: tests, the text census, the
// start counters and the demo's screenshot wait on these lines instead of
// guessing from pixels or sleeping. Off on a real cabinet: the report is
// written only when the environment variable KORBA_REPORT names a file.
//
// Each line is "<ms> <event> <details>\n": <ms> is CLOCK_MONOTONIC in
// milliseconds (so a test can compare it with its own clock), and the line
// goes out in one append, so lines from the front end, its modules, the
// plug-ins and the board's thread never interleave. The events:
//   screen <name> stands        a screen (its role or layout name) is drawn whole
//   touch <x>,<y> taken by <who> a touch reached a control (<who>: "control <id>" or a name)
//   touch <x>,<y> held by <who>  a touch reached a control that <who> (a modal dialog) holds off
//   touch <x>,<y> read           a frame read a new press while its screen took touches,
//                                before any control took it (or none did)
//   sound <name>                 a sound was started
//   message <text>               a short message flashed beside the credits (English text)
//   save <what>                  a file was written whole (settings, backup, ...)
//   text <verdict> ...           the text engine had to shrink, cut or place a text off screen,
//                                or a text is spoiled by what is beside or over it:
//                                "text overlap "<text>" box WxH at X,Y with <what> screen <name>"
//                                (<what>: a control's face or frame, a text it meets or stands
//                                edge to edge with, a picture or text over some of its letters)
//   text shown "<text>" box WxH at X,Y screen <name>  a text at rest the text check looked
//                                at (once a text, place and screen; with KORBA_TEXT_OVERLAPS)
//   text checked <n> texts       the sprites at rest on the screen were looked at for overlaps
//                                (once per state: a census waits on it before it reads);
//                                the sprite engine's overlaps and this line come only when
//                                KORBA_TEXT_OVERLAPS is set as well (the census sets it)
//   text weighed painted into <picture> screen <name>  the captions painted into a picture were
//                                weighed on the face shown (once a picture between two looks;
//                                a census waits on it for a face lit or pressed a moment)
//   pointer <x>,<y> followed by <who>  a cross-hair was drawn where the pointer now stands
//   start cpu <ms> ms, ...       the front end's start, once its main menu first stands: the
//                                process's CPU and counts of its work (StartWork.h)
//   frames <n> in <ms> ms, longest <ms> ms  the frames of a span timed on request
//                                (KORBA_FRAME_WATCH, World.h: the start's first seconds)
//   idle <n> [dialogs cleared]   the menus' idle step acted on <n> idle ticks (10 s each),
//                                closing the screen's pop-ups when it says so
//   link sent <type> to <id> <how>  the link library sent a packet (<how>: sent, failed,
//                                lost, nobody: no connection to that machine)
//   link took <type> from <id>   the link library handed on a packet it received
//   link lost <id>               a link connection closed or spoke out of turn
//   challenge joiner ends: <why> the challenged machine left the challenge without a game
//   categories <n> laid out at <x>,<y> ...  the main menu built its category grid: the
//                                centre of each button a player can press, in the grid's order
//   language <name> set          the front end's texts follow the language named (its
//                                folder name: english-usa, german, french, ...): at the start
//                                and each time a player or the operator changes it
//   display lost in a call       the X server went while the main thread was inside a call to
//                                it (DisplayCall.h) or met it in its own drawing: only the money
//                                is saved
//   display lost between calls   the X server went while the main thread was in none: its next
//                                frame saves and ends (the money alone after 5 s without one)
// New events keep this shape: one word, then what a reader needs to match.
#pragma once

// True when KORBA_REPORT is set (read once per process, and again after
// ProgramReportReopen). Callers that must build a costly text check this first.
bool ProgramReportOn();

// Appends one line (the time stamp and the newline are added). Nothing
// happens when the report is off.
void ProgramReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads KORBA_REPORT again; for tests that switch the report on or off
// inside one process.
void ProgramReportReopen();
