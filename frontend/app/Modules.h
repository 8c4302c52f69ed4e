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
// While a module is loaded or runs, the module watch (ModuleWatch.h) names
// it on disk, so that the start after a crash can say which module it was.
// Main thread only.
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

// How the game about to run is charged: its play takes `credits` (0 for
// none: free play), and `book` books the play and takes them. The next
// ExecuteModule of a game charges it once the module is loaded and its
// entry found, just before the entry, unless the machine was asked to stop
// or lost its display by then (the play is then not charged and the entry
// not run); a module gone or broken since its check takes nothing either,
// which the error log says. The marker names what the charge will take,
// synced, before the charge is saved, and says it taken once it is. A run
// without it (a simulated play, a free replay) is charged nothing.
void ChargeGameAsItStarts(unsigned credits, std::function<void()> book);

// Whether the last ExecuteModule got as far as the module's entry: a game
// whose module was gone, broken or stopped before it began was not played,
// and nothing of a played game (its statistics, its high score, a
// tournament score) is booked for it.
bool ModuleEntryRan();

// The longest module name the loader accepts (the game list's names are at
// most 20 characters).
constexpr int MODULE_NAME_MAX = 63;

// PlayGame and ActiveGame (kglob.h) and SexCanBeOnSaved/SexCanBeOnOrig
// (Categories.h) are the core library's; the loader keeps them.
#include "Categories.h"
#include "kglob.h"
