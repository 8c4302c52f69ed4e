// The request area of file transfer: the service fetches, sends and deletes
// files of the machine, within the folders the installation allows. It owns
// the file being sent or received. The first file request commits the
// call's tables; a commit that does not hold ends the call unanswered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "RallyvantaSocket.h"

class TransferRequests {
public:
    TransferRequests(SessionPort& session, SessionState& state);
    ~TransferRequests();

    bool Process_FTP_Send_Req();
    bool Process_FTP_Send_ACK();
    bool Process_FTP_Recv_Req();
    bool Process_FTP_Recv_Resp();
    bool Process_FTP_Delete_Req();
    bool Log_File_Transfer(long kind, const char* path, const char* result);
    // Closes a transfer the service left open (the session's end); a file
    // being received is incomplete and its temporary copy goes.
    void CloseFile();

private:
    bool NextSendChunk();
    // Closes the open transfer file; one being received is removed.
    void DropTransferFile();
    // Resolves a path from the service inside the allow-list; false (logged)
    // when it lies outside.
    bool ConfinedPath(const char* servicePath, long kind, char* out, size_t outSize);

    SessionPort& Session;
    SessionState& State;
    uint32_t XferSize = 0;
    uint32_t XferDone = 0;
    uint32_t RxFileBytes = 0;
    FILE* XferFile = nullptr;
    bool Receiving = false; // XferFile is ftptemp.dat of a file still arriving
    char XferName[kXferNameMax + 1] = {};
};
