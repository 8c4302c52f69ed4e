// What the front end calls of the tournament client. The client's screens
// and service sessions are not part of this build: with the tournament
// option off (the factory setting) NTournSupported says so and nothing else
// here is reached; with it on, no tournament is ever running.
#pragma once
#include <cstdint>

unsigned char NTournSupported(unsigned char mask);
unsigned char NT_TotalCurRunningGame();
bool NT_IsNTRunningGame(unsigned char game);
unsigned char NT_GetGameCost(unsigned char slot);
void NT_IncrementPlays(unsigned char slot);
void NT_UpdateNTSetting();
unsigned char NT_Check_For_Missed_Connection(long t);
void NT_Translate_Init();
