// Challenge discovery and the link state shared by the challenge screens.
#include "ChallengeLink.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "GameAvailability.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "SystemClass.h"
#include "TouchInput.h"
#include "cabkit.h"
#include "flic.h"
#include "kglob.h"
#include "langtran.h"
#include "skylane.h"
#include "wirekit.h"
#include "DisplayCall.h"

uint8_t LinkedWithCnt = 0;
uint8_t WhoWeArePlaying[LINK_MAX_IDS];
uint32_t horrible_master_hack = 0;
std::atomic<uint32_t> ChallengeMasterAddress{0};

namespace {

// Mismatches counted by the link library before the error screen shows.
const uint8_t REVISION_ERROR_COUNT = 8;
// Broadcasts read per poll: a flood waits for the next poll.
const int MAX_BROADCASTS_PER_POLL = 64;

std::atomic<bool> s_RevisionError{false};

uint8_t s_LinkPlayers[MAX_GAMES];

} // namespace

LinkView CurrentLinkView()
{
    LinkView view{};
    view.myAddress = g_IPAddr_me;
    uint32_t broadcast = 0;
    if (g_pNetInterfaces != nullptr) broadcast = g_pNetInterfaces->GetBroadcast("eth0:0");
    view.hostMask = WirekitHostMask(g_IPAddr_me, broadcast);
    const int games = LoadedGames() < MAX_GAMES ? LoadedGames() : MAX_GAMES;
    for (int g = 0; g < games; ++g) s_LinkPlayers[g] = KGlob.Games[g].LinkPlayers;
    view.gameCount = static_cast<uint8_t>(games);
    view.linkPlayers = s_LinkPlayers;
    return view;
}

int Request_Link(unsigned char game)
{
    if (!KGlob.NetworkUp || g_pCBcast_challenge == nullptr) return -1;
    // The broadcast names the language by its index (the position of its
    // bit), which is what another make of machine reads from it.
    const unsigned long index = LangToInx(NVRAMData.CurrentLanguage);
    uint8_t packet[LINK_CHALLENGE_SIZE];
    BuildChallenge(packet, sizeof packet, GetMyId(), game, static_cast<uint8_t>(index < 32 ? index : 0));
    return g_pCBcast_challenge->Broadcast(packet, LINK_CHALLENGE_SIZE, LINK_BROADCAST_PORT);
}

int GetChallengePackets(char* buffer, uint32_t* sender)
{
    if (!KGlob.NetworkUp) return 0;
    if (g_pCBcast_challenge == nullptr || !g_pCBcast_challenge->IsOpen()) {
        std::fprintf(stderr, "[TANDEMIX::GETCHALLENGEPACKETS] - Panic! Dead Socket @[%p].  Can't fix right now....\n",
            static_cast<void*>(g_pCBcast_challenge));
        return 0;
    }
    // Room for more than a challenge, so that a longer datagram shows its
    // real length instead of passing as a challenge cut short.
    uint8_t datagram[LINK_MAX_PACKET + 1];
    const int n = g_pCBcast_challenge->Receive(datagram, sizeof datagram, 0);
    if (n <= 0) return 0;
    const uint32_t from = g_pCBcast_challenge->GetSenderAddress();
    if (from == g_IPAddr_me) return 0;
    std::memcpy(buffer, datagram, static_cast<size_t>(n < LINK_CHALLENGE_SIZE ? n : LINK_CHALLENGE_SIZE));
    if (sender != nullptr) *sender = from;
    return n;
}

bool CheckForChallenge(unsigned char* game)
{
    UpdateNumUnitsLinked();
    bool taken = false;
    const LinkView view = CurrentLinkView();
    for (int i = 0; i < MAX_BROADCASTS_PER_POLL && KGlob.NetworkUp; ++i) {
        char packet[LINK_CHALLENGE_SIZE];
        uint32_t sender = 0;
        const int n = GetChallengePackets(packet, &sender);
        if (n <= 0) break;
        uint8_t offered = 0;
        if (!ParseChallenge(view, reinterpret_cast<const uint8_t*>(packet), n, sender, &offered)) {
            std::fprintf(stderr, "Tandemix: dropped a challenge broadcast of %d bytes from %s\n", n,
                WirekitAddressText(sender).c_str());
            continue;
        }
        if (!GameAvailable(offered)) {
            // This machine does not offer the game: its players are not
            // asked to join a game they could not start here.
            std::fprintf(stderr, "Tandemix: challenge for game %u, which is switched off here; ignored\n", offered);
            continue;
        }
        SetMaster(static_cast<uint8_t>(sender & 0xFF));
        ChallengeMasterAddress = sender;
        *game = offered;
        taken = true;
    }
    if (BadRevFlag >= REVISION_ERROR_COUNT) s_RevisionError = true;
    return taken;
}

void ForgetPlayers()
{
    std::memset(WhoWeArePlaying, 255, sizeof WhoWeArePlaying);
    LinkedWithCnt = 0;
}

int NotInList(int id)
{
    const int n = LinkedWithCnt < LINK_MAX_IDS ? LinkedWithCnt : LINK_MAX_IDS;
    for (int i = 0; i < n; ++i)
        if (WhoWeArePlaying[i] == id) return 0;
    return 1;
}

bool RevisionErrorDue()
{
    return s_RevisionError.load();
}

void FatalRevNumMismatch()
{
    static const char kVersion[] = "QK7151 V10.02";
    const DisplayCall call(screen != nullptr);
    if (screen != nullptr && call) {
        // The screen's 8-bit mode: the graphics layer keeps every depth
        // request at 16 bits, so the frame is drawn through its palette.
        if (KGlob.Video.CheckColorDepth() == 16) {
            show_mouse(nullptr);
            KGlob.Video.SetColorDepth(8);
        }
        clear_to_color(screen, makecol(0, 0, 0));
        // The animation's first frame, centred, in its own palette.
        std::string path = MachinePath(machine::kMenuGraphicsFolder) + "menusmk/reverr.flc";
        if (open_fli(&path[0]) == 0 && next_fli_frame(&path[0], 0) == 0) {
            BITMAP* frame = get_fli_bitmap(&path[0]);
            RGB* palette = get_fli_palette(&path[0]);
            if (frame != nullptr && palette != nullptr) {
                select_palette(palette);
                blit(frame, screen, 0, 0, (SCREEN_W - frame->w) / 2, (SCREEN_H - frame->h) / 2, frame->w, frame->h);
                unselect_palette();
            }
            close_fli(&path[0]);
        }
        rectfill(screen, 206, 248, 206 + 46 - 1, 248 + 16 - 1, makecol(0, 0, 0));
        textout_ex(screen, font, kVersion + 7, 208, 248, makecol(255, 255, 255), -1);
    }
    std::fprintf(stderr, "Tandemix: another software revision on the link\n");
    ProgramReport("screen revisionerror stands");
    // The operator's way out is the cabinet's setup input; the operator
    // menus follow at once in the main loop.
    while ((IO[2].load() & 1) == 0 && !StopRequest::Pending()) {
        // Room for the longest key name the reader writes.
        char key[32] = {};
        InputCharOrDelay(key, 1);
        // A touch is read and let go: the report says so, as the proof that
        // the screen was still listening when it stayed.
        if (ProgramReportOn() && strcmp(key, "DELAY") != 0) {
            int x = 0, y = 0, buttons = 0;
            GetTouchCoord(&x, &y, &buttons);
            if (buttons & 1) ProgramReport("touch %d,%d taken by revisionerror", x, y);
        }
        rest(1);
    }
    s_RevisionError = false;
    BadRevFlag = 0;
}
