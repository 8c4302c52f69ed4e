// libmodemkit: the dial-up line to the tournament service.
//
// This build has no modem: "dialling" opens a TCP connection to the far end
// of a simulated telephone line, so a test or a demo can answer the call
// with a process on loopback. The far end comes from the dial-up profile,
// the machine's file MachinePath("/etc/ppp/peers/<profile>") (the profile
// the tournament client uses is "Ralvo"), holding the line
//     line HOST:PORT          e.g.  line 127.0.0.1:5300
// (HOST a dotted IPv4 address; '#' lines are comments). A profile name is
// 1..32 letters, digits, '-' or '_'; anything else is refused, so a name
// can never reach outside that folder.
//
// The line comes up as the connection progresses:
//   PPP_Config   reads the profile                  0 or 15/16
//   PPP_Start    starts the dial                    0 or 19/40/42
//   PPP_Is_Dialing  21 dialling, 20 connected, 0 not started, else a code
//   PPP_Is_Online   20 online, 0 not yet, else a code (41 not started)
//   PPP_Is_Up       0 up; else -1 with errno ENONET (not yet), ENOLINK
//                   (the line failed or the far end hung up) or ENOTCONN
//                   (nothing started)
//   PPP_Stop        hangs up; always allowed
// A refused call is code 4 ("NO CARRIER"); a call not answered within
// MODEM_DIAL_TIMEOUT_MS or an unreachable far end is 5 ("NO ANSWER").
// The dial-in record's number, account and line options mean nothing to a
// simulated line and are not read.
// No call blocks. Every code is below NET_ERROR_COUNT and indexes net_error.
// One line per process; the calls are for one thread.
#pragma once

const int NET_ERROR_COUNT = 46;
const int MODEM_DIAL_TIMEOUT_MS = 30000;

int PPP_Config(const char* profile);
int PPP_Start(const char* profile);
int PPP_Is_Dialing();
int PPP_Is_Online();
int PPP_Is_Up();
int PPP_Stop();

// The library's message texts, by code.
extern const char* const net_error[NET_ERROR_COUNT];
