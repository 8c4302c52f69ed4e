// The module watch: which module brought the machine down, decided from what
// the program knew before the end.
//
// A module that crashes or exits takes the whole machine down with it. So
// before a module is loaded (for the check before a game, or to run) a
// synced marker on disk names it (the step, the module number, what its play
// was charged, the module file), and it is taken away when the module
// returns; the next start says a marker left (ReportModuleThatStoppedTheMachine).
//
// What the watch knows before any fault: where each module's code lay while
// it was loaded (kept after it is unloaded, for code the module left
// running), and, for every thread, which module's code started it (threads
// are watched from their birth). A crash signal or an exit (exit(), _exit(),
// _Exit(), quick_exit()) is then the module's when the machine's thread
// loaded, ran or unloaded it (its constructors, entry and destructors), or
// when a module's code started the thread, wherever the fault lands (even in
// code a later module now occupies); on a thread no module started, when
// the faulting instruction lies in a module's code or a call into the code
// of a module loaded now is live on the thread's stack. The front end's own
// threads (OwnThreads.h) and threads the machine started blame nobody. Every
// thread has a stack for the crash handler, and no thread keeps the crash
// signals blocked (a blocked hardware fault ends the process before any
// handler runs); a mask set by a raw system call is beyond the watch. An
// end the front end declares its own (OwnEnd.h: a restart, a lost display)
// takes the marker away. A marker that cannot be written is said once in the
// error log.
//
// The crash signals stay the machine's: whatever a module asks for them
// (SIG_IGN, a crash reporter of its own) becomes what the machine's handler
// hands on to after recording the end; a handler that returns having dealt
// with the signal takes the end back. What a module changes in the process
// is put back when it is unloaded: the signal handlers it set, the machine's
// thread's signal mask and crash stack, interval timers and alarms, the X
// error handlers, the high-score hook (HiScorePass), the working folder, the
// file mode mask, the locale, and the pointer, keyboard and timer callbacks.
// A child a module forks runs none of the machine's exit handlers nor its
// stop or shut-down handlers, so its end never ends the machine.
//
// The handler's work is safe in a signal handler: it reads only what was
// recorded before, writes the marker's line with plain system calls, and a
// second thread that faults meanwhile waits for the first one's line.
#pragma once
#include <functional>
#include <string>

// A module that was loaded or ran when the machine last went down left its
// mark: says which, for which game and whether its play was charged, in the
// error log and on standard error. Only a module the program saw bring the
// machine down (a crash signal or exit() in its code on any thread, also
// code it left running after it returned, or on a thread it started; a stop
// request its entry did not answer) is named with advice; a power cut, a
// kill from outside or a fault on a thread of the front end's own gives a
// line that blames nobody. Called once as the program starts, once the game
// list is loaded.
void ReportModuleThatStoppedTheMachine();

// The stop path gives up on the module running now, which did not return
// when asked to stop: its marker says so. Safe inside a signal handler, on
// any thread; does nothing unless a module's entry runs (a module only
// being loaded, its constructors running, cannot see the request).
void ModuleHeldTheStop();

// What runs now, for the line of an end the front end makes itself: the
// module file, the game it ran as (or the check before it) and what its
// play was charged, blaming nobody; empty when no module is loaded. Any
// thread.
std::string ModuleRunningNow();

// A file name as the error log shows it: control bytes as \xNN, so a name
// from the game list can neither break the log's line nor the marker's.
std::string Shown(const std::string& text);

// The game's title as the operator knows it ("the game <title>"), or its
// number.
std::string GameName(int game);

// The loader's side. Main thread only.
namespace ModuleWatch {

// Module file `path` (as handed to the loader; `shown` as the operator reads
// it) is about to be loaded for `step` ("check" or "run") as module
// `number`: the marker is written and synced first.
void Mark(const char* step, int number, const std::string& path, const std::string& shown);
// The loader has mapped the module: where its code lies is recorded.
void Loaded();
// Its play will take `credits` of the `creditsBefore` the settings hold:
// the marker says so, synced, before the charge is saved, so that the next
// start after a power cut between the two tells from the credits on disk
// whether the charge was saved.
void Charging(unsigned credits, unsigned creditsBefore);
// The charge is saved: the marker says it was taken.
void Charged();
// Its entry runs now (only an entry can see a stop request), or has returned.
void EntryRuns(bool running);
// The module is about to be unloaded: the callbacks the machine had before
// it was loaded are put back (the pointer's and the keyboard's), and timer
// callbacks in its code are removed, so nothing calls into code that is
// gone.
void Unloading();
// The module returned: its marker goes.
void Unmark();

} // namespace ModuleWatch
