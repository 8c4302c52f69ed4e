// Loading and running modules: games, the attract and jukebox modules and
// the operator plug-ins are shared objects in the module folder, entered once
// through "__EntryPoint" and unloaded when it returns.
//
// Promises: a module is loaded for exactly one call of its entry; whatever
// goes wrong (missing file, a file that will not load, no entry) is logged
// and counts as -1, as if the module had returned at once. Only plain names
// reach the loader: a name that could leave the module folder is refused.
// Before a module runs, a settings image marked dirty is saved (always before
// the operator plug-ins, which re-read the file on entry), so no credit
// booked since the last save is lost to the module's own load and save.
// While a module is loaded or runs, a synced marker on disk names it, so
// that the start after a crash can say which module it was; a crash or an
// exit() on the machine's thread, or a stop request its entry did not
// answer, is added to the marker as it happens. On another thread a crash
// or an exit() is the module's when its code was running there (its own
// threads, a timer callback it installed) or the thread was born while it
// was loaded and is none of the front end's; otherwise (the front end's own
// threads, OwnThreads.h, and those that ran before the module was loaded)
// it is the front end's own. An end the front end declares its own
// (OwnEnd.h: a restart, a lost display) takes the marker away. A marker
// that cannot be written is said once in the error log. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Runs one module file; -1 when the module did not run. `name` must be a
// plain file name (no '/' and no ".."): anything else is refused.
int DLLCall(const char* name, const char* symbol);

// Runs module `number` with everything around it; the entry's result for
// MODULE_MELVEX and MODULE_IDLE, else -1. Once the machine was asked to
// stop, nothing is loaded and it returns -1 at once.
int ExecuteModule(int number, const char* symbol);

// Why module `name` could not be run now, or an empty text when it could:
// its file is in the module folder, loads with every symbol it needs, and
// has `symbol`. The file is loaded and unloaded again; its entry is not
// called. Says nothing itself.
std::string ModuleLoadFault(const char* name, const char* symbol);

// Whether game `game`'s module can be run. A game is charged only after
// this said yes: when it says no, the error log (and standard error) names
// the module and why, once per module and fault in a run. Once the machine
// was asked to stop it says no without loading anything or saying why.
bool GameModuleRunnable(int game);

// How the game about to run is charged: `charge` books its play and returns
// the credits it took (0 for none: free play). The next ExecuteModule of a
// game calls it just before the load, unless the machine was asked to stop
// by then (the play is then not charged and no module is loaded); its run
// is marked with what it took. A run without it (a simulated play, a free
// replay) is charged nothing.
void ChargeGameAsItStarts(std::function<unsigned()> charge);

// A module that was loaded or ran when the machine last went down left its
// mark: says which, for which game and whether its play was charged, in the
// error log and on standard error. Only a module the program saw bring the
// machine down (a crash signal or exit() in its code on any thread or on a
// thread it started, a stop request its entry did not answer) is named with
// advice; a power cut, a kill from outside or a fault on a thread of the
// front end's own gives a line that blames nobody. Called once as the
// program starts, once the game list is loaded.
void ReportModuleThatStoppedTheMachine();

// The stop path gives up on the module running now, which did not return
// when asked to stop: its marker says so. Safe inside a signal handler, on
// any thread; does nothing unless a module's entry runs (a module only
// being loaded, its constructors running, cannot see the request).
void ModuleHeldTheStop();

// The longest module name the loader accepts (the game list's names are at
// most 20 characters).
constexpr int MODULE_NAME_MAX = 63;

// PlayGame and ActiveGame (kglob.h) and SexCanBeOnSaved/SexCanBeOnOrig
// (Categories.h) are the core library's; the loader keeps them.
#include "Categories.h"
#include "kglob.h"

// What runs now, for the line of an end the front end makes itself: the
// module file, the game it ran as (or the check before it) and what its
// play was charged, blaming nobody; empty when no module is loaded. Any
// thread.
std::string ModuleRunningNow();
