// libmelvex: the link to the partner jukebox (the Melovendra music service).
//
// The front end asks StartMelovendra() for the interface object at start-up
// and keeps it (null: no jukebox answered). Once per main-loop pass it reads
// and writes the object's public fields directly and calls Poll to take in
// what the jukebox sent; the operator setup calls Backroom_Request and reads
// Revision, HardwareType and mx_error_log.
//
// This build simulates the jukebox. There is none unless the control file
// MachinePath("/var/config/melvex.ctl") exists and reads cleanly; a file
// with any bad line is reported on stderr (file, line number, what is wrong)
// and the jukebox stays absent. The file is read by StartMelovendra only.
// One setting per line, "#" starts a comment line, blank lines are skipped:
//
//   state N          link state 0..255 (default 2, MX_STATE_WORKING)
//   connected 0|1    the connection is up (default 1)
//   visible 0|1      Visable(): the jukebox side bar is wanted (default 1)
//   sidebars 0|1     SideBarsWanted(): the menu side bars slide out (0)
//   new_albums 0|1   a list of new albums is offered (default 0)
//   top_songs 0|1    a list of top songs is offered (default 0)
//   message TEXT     the ticker text, up to 191 bytes (default empty)
//   volume N         0..100 (default 50)
//   revision N       0..255 (default 1)
//   hardware N       hardware type 0..255 (default 0, "Jukebox")
//   errors N         the error count 0..255 (default 0)
//   link N           melvex_link, -128..127 (default 1)
//   reconnect ok|fail   what Reconnect does (default ok)
//   log TEXT         an entry of the jukebox's error log, up to 255 bytes
//
// A line "poll SETTING" is not applied at start: it is a request the
// jukebox sends later. Requests wait in file order; each Poll while the
// connection is up applies the next one. Besides the settings above a
// request may be
//   take N           the jukebox takes N credits (1..65535) from the
//                    machine's credit counter and books them as jukebox
//                    credits (current and lifetime)
//   volume_bar MS    the jukebox's volume was turned at the jukebox: the
//                    machine shows its volume bar for MS ms (1..60000) from
//                    now (on SystemTimer's clock)
//
// Calls to the jukebox are recorded, one line each, in
// MachinePath("/var/config/melvex.log"): "goodbye", "reconnect",
// "reconnect failed", "backroom", "volume N" (the volume the front end left
// in the object, sent by Poll when it changed), "take N" (credits actually
// taken), "log LEVEL TEXT" (MX_Log).
//
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where the jukebox books the credits it takes, and whom it tells: the host
// hands it over once (the core library does so as it loads) and keeps it and
// what it points at alive. The credits themselves come off the board's
// counter (CabTakeCredits). Without a host taken credits are not booked.
struct MelvexHost {
    uint16_t* booksCurrent;  // jukebox credits, current book; stops at 65,535
    uint32_t* booksLifetime; // and lifetime book; stops at 4,294,967,295
    // Called when the books changed, so the host saves its image. Null:
    // nobody to tell.
    void (*imageChanged)();
};
// Hands the jukebox its host (null: none).
void MelvexSetHost(const MelvexHost* host);

enum : int {
    MX_STATE_WORKING = 2,
    MX_MESSAGE_SIZE = 192,
    // More errors than this and the front end gives the jukebox up.
    MX_ERROR_LIMIT = 16,
    // mx_error_log keeps this many entries, dropping the oldest.
    MX_ERROR_LOG_MAX = 100,
};

// The network connection to the jukebox; owned by the interface object.
class CMelvexConnection {
public:
    uint8_t Connected = 0;
};

// The jukebox interface. Made by StartMelovendra; the caller owns it and
// deletes it (the destructor closes the link). Fields the front end reads
// and writes directly are public; it must not free Connection.
class CMelvexNetInterface {
public:
    ~CMelvexNetInterface();
    CMelvexNetInterface(const CMelvexNetInterface&) = delete;
    CMelvexNetInterface& operator=(const CMelvexNetInterface&) = delete;

    // Closes the connection with a goodbye to the jukebox.
    void Process_Goodbye();
    // Brings a dropped connection up again; a failure counts one error.
    void Reconnect();
    // Takes in one waiting request and sends a changed volume. Answers
    // non-zero while more requests wait (0: nothing more to read). Never
    // waits, whatever timeoutMs says; the requests are applied to this
    // object's fields, so buffer and length are not used.
    int Poll(int timeoutMs, void* buffer, int length);
    // True while the jukebox side bar shall be shown.
    bool Visable() const;
    // True when the jukebox wants the main menu's side bars out.
    bool SideBarsWanted() const;
    // Opens the jukebox's own operator setup and returns when the operator
    // leaves it (the simulated jukebox has none: it records the request and
    // returns at once).
    void Backroom_Request();

    CMelvexConnection* Connection = nullptr;
    uint8_t DataWaiting = 0;            // non-zero while requests wait for Poll
    uint8_t State = 0;                  // MX_STATE_WORKING: messages shown, reconnects tried
    uint8_t NewAlbums = 0;              // 0: no new-albums list to offer
    uint8_t TopSongs = 0;               // 0: no top-songs list to offer
    char Message[MX_MESSAGE_SIZE] = {}; // ticker text, always NUL-terminated
    uint8_t MessageChanged = 0;
    uint8_t Volume = 0;            // 0..100; the front end changes it, Poll sends it
    uint32_t VolumeDisplayEnd = 0; // SystemTimer time the volume bar shows until
    uint8_t ErrorCount = 0;
    uint8_t Revision = 0;
    uint8_t HardwareType = 0; // 0 Jukebox, 1 Wall Mount, 2 Kit, 3 Unit, 4 Sonorra//Combo, 5 Unknown

private:
    friend CMelvexNetInterface* StartMelovendra();
    struct Script;
    CMelvexNetInterface();
    Script* script_;
};

// Looks for the jukebox: a new interface object (caller deletes it), or null
// when there is none. Never blocks.
CMelvexNetInterface* StartMelovendra();

// Adds text to the jukebox's error log (mx_error_log) and the call record.
void MX_Log(const char* text, int level);

// Negative: the link is lost (an open connection gets a goodbye); positive:
// the link is wanted (a dropped connection is reconnected).
extern int8_t melvex_link;

// The jukebox's error log, oldest first.
extern std::vector<std::string> mx_error_log;
