// Feeds mutated packets to the session's handlers on a machine whose tables
// are open, with the service's end a socket pair that swallows the replies.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CDBPlayer.h"
#include "MachineRoot.h"
#include "RallyvantaSocket.h"
#include "kglob.h"

namespace {

void Quiet(const char*, ...)
{
}

// The session with its socket replaced by one end of a socket pair.
class FuzzSession : public CRallyvantaSocket {
public:
    FuzzSession() : CRallyvantaSocket(0)
    {
        int sv[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
        m_Socket = sv[0];
        peer_ = sv[1];
        Init_Files();
    }
    ~FuzzSession() override { close(peer_); }
    void Drain()
    {
        char buf[65536];
        while (recv(peer_, buf, sizeof buf, MSG_DONTWAIT) > 0) { }
    }
    int peer_;
};

void PrepareMachine()
{
    static bool done = false;
    if (done) return;
    done = true;
    char dir[] = "/tmp/korba-fuzz-XXXXXX";
    if (!mkdtemp(dir)) abort();
    setenv("KORBA_ROOT", dir, 1);
    MakeFolders(MachinePath("/var/orvel/rallyvanta/database"));
    MakeFolders(MachinePath("/var/orvel/ads"));
    CDBPlayer p;
    p.Create();
    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareMachine();
    if (size < 4 || size > size_t(kPacketMax)) return 0;
    // The type and length come from the input; the length is made to match
    // what arrived, as the framing guarantees.
    uint8_t packet[kPacketMax];
    memcpy(packet, data, size);
    PutU16(packet, 2, uint16_t(size));
    NT_last_attempt_error = 0;
    // With an output function the session's end does not pause.
    g_output_fn = Quiet;
    FuzzSession* s = new FuzzSession();
    s->DispatchPacket(packet, int(size));
    s->Drain();
    s->RebootRequested = 0;
    delete s;
    return 0;
}
