// The machine-to-machine challenge link: the state a challenge leaves for the
// game run, the discovery of challenges by the network poll, and the
// revision error screen.
//
// Threads: CheckForChallenge runs in the network poll (a timer callback);
// everything else runs on the main loop. The poll only reads the broadcast
// socket and writes ChallengeMasterAddress and the revision-error mark; the
// screens own the rest.
#pragma once
#include <atomic>
#include <cstdint>

#include "ChallengePackets.h"

// Master: machines that joined; joiner: machines in the game as the master
// last announced them (master included).
extern uint8_t LinkedWithCnt;
// Machine ids of the game in joining order, 255 = empty.
extern uint8_t WhoWeArePlaying[LINK_MAX_IDS];
// End of the master's start-now grace period (system ms).
extern uint32_t horrible_master_hack;
// Address of the machine whose challenge was taken last (host order).
extern std::atomic<uint32_t> ChallengeMasterAddress;

// This machine on the link, for the packet checks.
LinkView CurrentLinkView();

// Broadcasts a challenge for `game`: the broadcast's result (bytes sent, or
// -1 when it failed or the network is down).
int Request_Link(unsigned char game);
// One challenge broadcast into buffer (LINK_CHALLENGE_SIZE bytes): the bytes
// that came (the buffer holds at most ten of them), 0 when the network is
// down, nothing came, or it was this machine's own. *sender (may be null)
// names who sent it.
int GetChallengePackets(char* buffer, uint32_t* sender = nullptr);
// True when another machine challenged this one; *game is then the game.
bool CheckForChallenge(unsigned char* game);
// Empties the game's machines: no entries, every one 255.
void ForgetPlayers();
// 1 when id is not among the first LinkedWithCnt entries of WhoWeArePlaying.
int NotInList(int id);

// What the controller asks of the two challenge screens: the game of the
// challenge, handed over before the screen is built, and the end of a
// challenge whose game this machine cannot run (its connections go; the
// controller takes the screen down).
class ChallengeScreenRole {
public:
    virtual void SetChallengeGame(unsigned char game) = 0;
    virtual void LinkedGameNotRun() = 0;

protected:
    ~ChallengeScreenRole() = default;
};

// Revision mismatches reached the limit: the main loop shows the revision
// error screen (never the poll, which runs beside the loop).
bool RevisionErrorDue();
// The revision error screen. Stays until the cabinet's setup input is on.
void FatalRevNumMismatch();
