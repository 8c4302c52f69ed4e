// The tournament side of the front end's start-up: tables whose write was
// interrupted are put back from their backups, the player table is opened
// (or made) and counted, and the dial-in records and the running-tournament
// table are loaded. Called once, before the menus, only when tournaments
// are supported.
#pragma once

void PrepareTournaments();
// The steps of PrepareTournaments that touch the table files.
void RestoreInterruptedTables();
void OpenPlayerTable();
