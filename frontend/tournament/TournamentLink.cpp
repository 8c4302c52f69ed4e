// The front end's side of the tournament service connection. The service
// session is not part of this build: no call-in was ever missed, and the
// tournament messages come from the phrase table as it is.
#include "TournamentLink.h"

// Will compare the call-in hours with the last successful call.
unsigned char NT_Check_For_Missed_Connection(long) { return 0; }

// Will load the tournament messages for the current phrase language.
void NT_Translate_Init() {}
