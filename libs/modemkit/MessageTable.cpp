// The dial-up library's message table. The tournament client shows these
// texts (through its phrase translator), so they are written as the screen
// shows them.
#include "modemkit.h"

// Holds the text for each result code, with the code itself as the index: when PPP_Is_Online
// answers 4, net_error[4] gives "NO CARRIER". The position is therefore the contract with the
// numbers Modem.cpp returns, and a row inserted or removed in the middle would shift the texts
// after it. A missing row still compiles and leaves a null pointer at the end, while an extra one
// is a compile error. The -1 from PPP_Is_Up is not an index. The header's extern declaration must
// stay included, because a const array would otherwise be local to this source.
const char* const net_error[NET_ERROR_COUNT] = {
    "OK",                              // 0
    "MODEM NOT RESPONDING",            // 1
    "NO DIAL TONE",                    // 2
    "LINE BUSY",                       // 3
    "NO CARRIER",                      // 4
    "NO ANSWER",                       // 5
    "DIAL-UP LINK DID NOT COME UP",    // 6
    "DIAL-UP LINK LOST",               // 7
    "AUTHENTICATION FAILED",           // 8
    "NO RESPONSE FROM SERVER",         // 9
    "MODEM BROKEN",                    // 10
    "NAME SERVER NOT RESPONDING",      // 11
    "SERVER NOT RESPONDING",           // 12
    "SERVER ERROR",                    // 13
    "INVALID MACHINE SERIAL NUMBER",   // 14
    "DIAL-UP PROFILE NOT FOUND",       // 15
    "DIAL-UP PROFILE INVALID",         // 16
    "CONNECTION REFUSED BY SERVER",    // 17
    "MODEM ALREADY IN USE",            // 18
    "MODEM DEVICE ERROR",              // 19
    "CONNECTED",                       // 20
    "DIALING",                         // 21
    "DIALING FAILED",                  // 22
    "NO ANSWER FROM ACCESS NUMBER",    // 23
    "LINK NEGOTIATION FAILED",         // 24
    "LINK NEGOTIATION TIMED OUT",      // 25
    "DIAL-UP DEVICE LOCKED",           // 26
    "DIAL-UP DEVICE NOT FOUND",        // 27
    "NO ADDRESS ASSIGNED",             // 28
    "DIAL-UP SERVICE FAILED",          // 29
    "DIAL-UP SERVICE ENDED",           // 30
    "LINK ENDED BY THE FAR END",       // 31
    "DIAL-UP LINK UP",                 // 32
    "COMMUNICATIONS VERSION MISMATCH", // 33
    "COMMUNICATIONS FAILURE",          // 34
    "NO SERVER ADDRESS",               // 35
    "NO ACCESS NUMBER",                // 36
    "SERVER NAME NOT FOUND",           // 37
    "PLAYER DATABASE ERROR",           // 38
    "CONNECTION ENDED BY OPERATOR",    // 39
    "DIAL-UP NOT CONFIGURED",          // 40
    "DIAL-UP NOT STARTED",             // 41
    "DIAL-UP ALREADY STARTED",         // 42
    "OUT OF MEMORY",                   // 43
    "SYSTEM ERROR",                    // 44
    "UNKNOWN ERROR",                   // 45
};
