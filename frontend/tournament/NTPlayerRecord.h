// The tournament player at the machine: NT_RECORD and the operations that
// log a player in, register one, book a score and check a new handle.
//
// Each operation opens player.dbf and scores.dbf for its own span and keeps
// the slot's ranking and player trees in step with the score records. A
// player table that does not open, or holds fewer records than at start-up
// (KGlob.PlayerDBStatus), is not sound: the operation shows the
// database-failure box, logs it and fails without writing anything.
//
// PIN guessing is limited: after five failed logins with one handle that
// handle is refused for ten minutes, with the same answer as a wrong PIN.
// A PIN is never logged or shown; NT_ForgetPlayer wipes it with the rest.
// Main thread only.
#pragma once
#include <cstdint>

#include "NTRunning.h"

class CDBPlayerScores;

struct NT_RECORD {
    uint32_t record;  // player.dbf record number; 0 = none yet
    int32_t id;       // ID, or TEMPID until the service confirms the player
    uint8_t language; // index of the player's language bit
    char handle[11];
    char PIN[5];
    char firstName[21];
    char lastName[21];
    char sex[2];
    char birthday[11]; // as typed, day/month/year
    char address[29];
    char city[17];
    char state[17];
    char postalCode[17];
    char country[17];
    char phone[21];
    char email[46];
    char optional[46];
    uint32_t plays[NT_SLOTS];
    uint32_t scores[NT_SLOTS][5][NT_GROUPS];
    int32_t ranks[NT_SLOTS][NT_GROUPS];
};

extern NT_RECORD NT_CurRecord;

constexpr int NT_PIN_TRIES = 5;
constexpr long NT_PIN_LOCK_SECONDS = 600;

bool NT_FoundRecord(unsigned char slot, NT_RECORD* record);
bool NT_AddRecord(unsigned char slot, NT_RECORD* record);
bool NT_VerifyRecord(unsigned long score, unsigned char slot, NT_RECORD* record);
bool NT_CheckDuplicateName(char* handle);
bool NT_CheckBadName(char* name);
bool NT_GetPINFromDBF(char* handle, char* birthday, char* pin);
bool Adjust_Zero_Score(CDBPlayerScores* table, short group);
void Generate_Test_Data(unsigned long n);
void Generate_Fake_Data(char* place, unsigned char n, unsigned char letters);

// Clears a record, PIN included, so that no PIN stays behind a logout.
void NT_ForgetPlayer(NT_RECORD* record);
// Forgets the failed-login counts (the operator's table reset, tests).
void NT_ResetLoginLimits();
