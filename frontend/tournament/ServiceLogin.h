// The request area of the login and of the tournament tables' exchange:
// tournaments, the tournament list, new and known players, local scores
// out and group rankings in. It owns the local-scores packet it builds
// ahead and the place of the new-player walk and of the rankings.
#pragma once
#include <cstdint>

#include "RallyvantaSocket.h"

class LoginRequests {
public:
    LoginRequests(SessionPort& session, SessionState& state);

    bool Process_Login_Request();
    bool Process_Tourn_Request();
    bool Process_List_Request();
    bool Process_New_Player_Request();
    void Build_Local_Scores_Packet();
    bool Process_Local_Score_Request();
    bool Process_Player_Request();
    bool Process_Rank_Request();

private:
    bool ReplyNextNewPlayer();
    // The entries of a players or rankings request written into the tables;
    // they stop at the first write that fails (the session then ends the
    // call unanswered). StoreRankings is false when the call must end.
    void StorePlayers();
    bool StoreRankings();
    // Applies a new player's permanent ID to the score records (new players).
    void ApplyPermanentId(int32_t tempId, int32_t id, const uint8_t* answer, size_t limit, bool rewriteAll);

    SessionPort& Session;
    SessionState& State;
    Local_Scores_Packet LocalScores;
    uint32_t NewPlayerRecord = 0; // the record sent last by the new-player walk
    int32_t NewPlayerTemp = 0;
    uint32_t CurrentRankTourn = 0;
    STournListItem* CurrentTournItem = nullptr;
};
