// The request area that reads the machine's books and call log and sets its
// options, prices, dial-up settings, location lines and billing text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "RallyvantaSocket.h"

class BooksRequests {
public:
    BooksRequests(SessionPort& session, SessionState& state);

    bool Process_Books_Request();
    bool Process_Additional_Books_Request();
    void Clear_Server_Books();
    bool Process_Location_Request();
    bool Process_Machine_Options();
    bool Process_Setup_Options_Request();
    bool Process_Game_Pricing_Request();
    bool Process_Dialing_Options_Request();
    bool Process_Comm_Log_Request();
    bool Process_Login_Info_Request();
    bool Process_Billing_Info_Request();

private:
    void RecordsForSetupOptions(uint8_t* p, size_t limit);
    // The entries of a locations request written into the table, up to the
    // first write that fails.
    void StoreLocations();

    SessionPort& Session;
    SessionState& State;
};
