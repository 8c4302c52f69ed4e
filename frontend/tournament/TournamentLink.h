// What the front end calls of the tournament client: the running-tournament
// table and its play booking (NTRunning.h), and the two calls of the
// service connection made at start-up.
#pragma once
#include <cstdint>

#include "NTRunning.h"

unsigned char NT_Check_For_Missed_Connection(long t);
void NT_Translate_Init();
