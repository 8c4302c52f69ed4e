// The request areas seen through a session port of the test's own: what an
// area answers depends only on the request, the shared state and what the
// port lets it do, so a port that records the replies is enough.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ServiceFileTransfer.h"
#include "ServiceLogin.h"
#include "ServicePackets.h"

namespace {

class RecordingPort : public SessionPort {
public:
    // Puts a request in the buffer as the session's framing would leave it.
    void Receive(uint16_t type, const std::vector<uint8_t>& body)
    {
        memset(Buffer, 0, sizeof Buffer);
        Length = kPacketHeader + body.size();
        PutHeader(Buffer, type, Length);
        if (!body.empty()) memcpy(Buffer + kPacketHeader, body.data(), body.size());
    }

    uint8_t* Request() override { return Buffer; }
    size_t RequestLength() const override { return Length; }
    bool SendPacket(const uint8_t* p, int length) override
    {
        Sent.emplace_back(p, p + length);
        return true;
    }
    bool SendBare(uint16_t type) override
    {
        uint8_t h[kPacketHeader];
        PutHeader(h, type, kPacketHeader);
        return SendPacket(h, kPacketHeader);
    }
    int SendError() override { return 0; }
    void Output(const char*) override { }
    void OutputPair(const char*, const char*) override { }
    void ProgressStep() override { }
    bool Commit(bool) override
    {
        Commits++;
        return true;
    }
    bool TablesWritten() override { return true; }
    bool Process_Goodbye_Request() override { return SendBare(PKT_GOODBYE_REPLY); }
    bool Build_Player_Info_Index() override { return true; }
    bool Build_Location_Info_Index() override { return true; }
    bool Add_Player_Node(SPlayer*&, long, long) override { return true; }
    SPlayer* Find_Player_Struct(SPlayer*, long) override { return nullptr; }
    long Find_Player_ID(SPlayer*, long) override { return 0; }
    STournListItem* Find_Tourn_Lists(long) override { return nullptr; }
    void DeleteTournLists() override { }

    uint8_t Buffer[kPacketMax] = {};
    size_t Length = 0;
    std::vector<std::vector<uint8_t>> Sent;
    int Commits = 0;
};

uint16_t TypeOf(const std::vector<uint8_t>& packet)
{
    return uint16_t(Get<PacketHeader::Type>(packet.data(), packet.size()));
}

TEST(ServiceAreas, TransferStepsWithNoFileOpenAreRefused)
{
    // A chunk or an acknowledgement that belongs to no transfer must neither
    // touch a file nor commit the tables: it gets the refusal of its kind.
    std::vector<uint8_t> packet(FileDataPacket::kHeadLength + 3, 'x');
    Put<FileDataPacket::Offset>(packet.data(), 0);
    Put<FileDataPacket::FileSize>(packet.data(), 3);
    Put<FileDataPacket::ChunkLength>(packet.data(), 3);
    const std::vector<uint8_t> chunk(packet.begin() + kPacketHeader, packet.end());
    struct Case {
        uint16_t Type;
        bool (TransferRequests::*Answer)();
        std::vector<uint8_t> Body;
        uint16_t Refusal;
    } cases[] = {
        {PKT_FTP_SEND_ACK, &TransferRequests::Process_FTP_Send_ACK, {}, PKT_FTP_SEND_NAK},
        {PKT_FTP_RECV_DATA, &TransferRequests::Process_FTP_Recv_Resp, chunk, PKT_FTP_RECV_NAK},
        {PKT_FTP_RECV_DATA, &TransferRequests::Process_FTP_Recv_Resp, {}, PKT_FTP_RECV_NAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        RecordingPort port;
        SessionState state;
        state.Committed = 0;
        TransferRequests transfer(port, state);
        port.Receive(c.Type, c.Body);
        EXPECT_TRUE((transfer.*c.Answer)());
        ASSERT_EQ(1u, port.Sent.size());
        EXPECT_EQ(c.Refusal, TypeOf(port.Sent[0]));
        EXPECT_EQ(size_t(kPacketHeader), port.Sent[0].size());
        EXPECT_EQ(0, port.Commits);
        EXPECT_EQ(0, state.Committed);
    }
}

TEST(ServiceAreas, LocalScoresAskedBeforeTheNewPlayerWalkGetAWholePacket)
{
    // The walk builds the first scores packet as it ends; asked before that,
    // the area must still send a packet its header describes, never one of
    // no length that would leave the service waiting.
    RecordingPort port;
    SessionState state;
    state.ScoresPhase = 1;
    LoginRequests login(port, state);
    port.Receive(PKT_LOCAL_SCORES_REQUEST, {});
    login.Process_Local_Score_Request();
    ASSERT_EQ(1u, port.Sent.size());
    ASSERT_EQ(size_t(kPacketHeader), port.Sent[0].size());
    EXPECT_EQ(PKT_LOCAL_SCORES_REPLY, TypeOf(port.Sent[0]));
    EXPECT_EQ(uint32_t(kPacketHeader), Get<PacketHeader::Length>(port.Sent[0].data(), port.Sent[0].size()));
}

} // namespace
