// The front end's side of the tournament client. Only the availability
// check is real here; the running-tournament table and its bookings belong
// to the tournament client, which this build does not carry yet, so the
// rest answers "no tournament running".
#include "TournamentLink.h"

#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "NVRAMImage.h"

namespace {

// Opens the table only for the look; the object closes it when it goes.
template <class Table>
bool TableHoldsRecords()
{
    Table table;
    return table.Open() && table.RecordCount() > 0;
}

}  // namespace

unsigned char NTournSupported(unsigned char mask)
{
    if (NVRAMData.Options[OptTournament] == 0) return 0;
    if ((mask & (2 | 4 | 8)) == 0) return 1;
    if ((mask & 2) && TableHoldsRecords<CDBTournament>()) return 1;
    if ((mask & 4) && TableHoldsRecords<CDBPlayerScores>()) return 1;
    if ((mask & 8) && TableHoldsRecords<CDBPlayer>()) return 1;
    return 0;
}

// Will count the running, scheduled and ended slots of the tournament table.
unsigned char NT_TotalCurRunningGame() { return 0; }

// Will look the game up in the running-tournament table.
bool NT_IsNTRunningGame(unsigned char) { return false; }

// Will give the slot's tournament price; no slot is ever running here.
unsigned char NT_GetGameCost(unsigned char) { return 0; }

// Will book a tournament play in the slot, the player and the tables.
void NT_IncrementPlays(unsigned char) {}

// Will rebuild the running-tournament table from the tournament table.
void NT_UpdateNTSetting() {}


