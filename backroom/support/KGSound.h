// The operator screens' two sound calls. Both play through the sound
// library and return at once; the sound plays on.
//
// KG_PlayPreWAV plays a sound the front end or the core preloaded ("click",
// "menunot", ...). KG_PlayWAV plays a file from one folder of the machine's
// game pictures ("misc": "bong1", "menunot", "select") without preloading;
// FileLoc points there only for the call and is put back afterwards.
#pragma once
#include "MachinePaths.h"

// The game pictures' folder that KG_PlayWAV's folder names are relative to.
constexpr const char* KG_GAMEGRAPHICS = machine::kGameGraphicsFolder;

void KG_PlayWAV(char* folder, char* name);
void KG_PlayPreWAV(char* name);
