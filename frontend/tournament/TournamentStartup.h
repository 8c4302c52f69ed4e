// The tournament side of the front end's start-up: tables whose write was
// interrupted are put back from their backups, the player table is opened
// (or made) and counted, and the dial-in records and the running-tournament
// table are loaded. Called once, before the menus, only when tournaments
// are supported.
#pragma once

void PrepareTournaments();
// The steps of PrepareTournaments that touch the table files.
void RestoreInterruptedTables();
// Written in the database folder once a call's tables are on disk and
// removed after their backups: a start that finds it knows the call
// committed, and drops the backups the cut left instead of putting back a
// part of the tables.
inline constexpr const char kCallCommittedMark[] = "commit.mrk";
void OpenPlayerTable();
// Loads the region's default dial-in record and the live one from
// dialinfo.dat, once in the program's life: at start-up when tournaments are
// supported, else when a call or the operator's tournament setup first needs
// them (a front end started with tournaments off, the stand-alone setup).
// Without it those would call with, show and write back an empty record.
void LoadDialInRecords();
