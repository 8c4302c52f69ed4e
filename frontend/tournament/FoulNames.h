// The foul-name lists: one for the high-score names, one for tournament
// handles, in the current language's folder of the high-score pictures.
// Shared by the high-score pass and the tournament client, which also runs
// as a library of its own.
#pragma once

// True when name contains a word of the foul-name list (0 players, 1
// tournament). A missing list is reported and the name counts as clean.
bool HiScr_CheckFoulName(char* name, unsigned char list);
// The foul-name test against one list file; opened tells whether the file
// could be read.
bool NameInFoulList(const char* name, const char* path, bool* opened);
