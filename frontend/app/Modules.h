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
// answer, is added to the marker as it happens, and a fault or exit() on
// another thread as the front end's own. An end the front end declares its
// own (OwnEnd.h: a restart, a lost display) takes the marker away. A marker
// that cannot be written is said once in the error log. Main thread only.
#pragma once
#include <cstdint>
#include <string>

// Runs one module file; -1 when the module did not run. `name` must be a
// plain file name (no '/' and no ".."): anything else is refused.
int DLLCall(const char* name, const char* symbol);

// Runs module `number` with everything around it; the entry's result for
// MODULE_MELVEX and MODULE_IDLE, else -1.
int ExecuteModule(int number, const char* symbol);

// Why module `name` could not be run now, or an empty text when it could:
// its file is in the module folder, loads with every symbol it needs, and
// has `symbol`. The file is loaded and unloaded again; its entry is not
// called. Says nothing itself.
std::string ModuleLoadFault(const char* name, const char* symbol);

// Whether game `game`'s module can be run. A game is charged only after
// this said yes: when it says no, the error log (and standard error) names
// the module and why, once per module and fault in a run.
bool GameModuleRunnable(int game);

// The credits the game about to run was charged (0 for none: free play, a
// simulated play); its next run is marked with them.
void ModuleRunCharged(unsigned credits);

// A module that was loaded or ran when the machine last went down left its
// mark: says which, for which game and whether its play was charged, in the
// error log and on standard error. Only a module the program saw bring the
// machine down (a crash signal or exit() on the machine's thread, a stop
// request its entry did not answer) is named with advice; a power cut, a
// kill from outside or a fault on another thread gives a line that blames
// nobody. Called once as the program starts, once
// the game list is loaded.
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
