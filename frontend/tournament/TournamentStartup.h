// The tournament side of the front end's start-up: tables whose write was
// interrupted are put back from their backups, the player table is opened
// (or made) and counted, and the dial-in records and the running-tournament
// table are loaded. Called once, before the menus, only when tournaments
// are supported.
#pragma once
#include <string>

void PrepareTournaments();
// A copy a cut call left that was not put back: at its table's path stands
// what the machine neither writes through nor removes (a link, a FIFO, a
// folder). Table is empty when every copy found was put back.
struct KeptCopy {
    std::string Table;
    int Error = 0; // ELOOP for a link, EINVAL for anything else not plain
};
// The steps of PrepareTournaments that touch the table files: what a call
// cut off (or a start cut off while it put a call right) left in the
// database folder is put right. With the commit mark the call's tables
// stand and its copies go (DropTableCopies); without it the copies are
// put back (PutBackTablesFromCopies). The leftovers of a cut (temp.dat, the
// temporary files of files written whole there) are removed. Every step
// may be cut in its turn: the next start finishes the work from what it
// finds. A copy whose table's path holds what the machine will not touch
// stays where it is, with the path, and the error log says so; the copy
// is put back by the first start that finds the path free or a plain file.
KeptCopy RestoreInterruptedTables();
// Written in the database folder once a call's tables are on disk and
// removed after their backups: a start that finds it knows the call
// committed, and drops the backups the cut left instead of putting back a
// part of the tables.
inline constexpr const char kCallCommittedMark[] = "commit.mrk";
// Puts each table back from its copy, one rename each. The player table's
// index goes with it: an index copy is put back wherever it is found (its
// table's copy may already be back), and an index without a copy is removed
// before its table is put back, so that no cut leaves a call's index beside
// the table from before the call. A copy that cannot be renamed stays, with
// its table as it is; only a plain file (or nothing) at a table's path is
// replaced or removed, and the first copy kept for what stands there is
// returned.
KeptCopy PutBackTablesFromCopies();
// Removes the copies of a committed call, then the commit mark once every
// copy is gone (the folder synced in between), so that a cut among the
// removals still finds the mark.
void DropTableCopies();
void OpenPlayerTable();
// Loads the region's default dial-in record and the live one from
// dialinfo.dat, once in the program's life: at start-up when tournaments are
// supported, else when a call or the operator's tournament setup first needs
// them (a front end started with tournaments off, the stand-alone setup).
// Without it those would call with, show and write back an empty record.
void LoadDialInRecords();
