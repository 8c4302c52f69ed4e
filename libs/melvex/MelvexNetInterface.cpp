/*
 * Plays the part of the jukebox from a parsed control file. StartMelovendra applies the start
 * settings to a new interface object and queues the requests; each Poll on an open connection then
 * sends a changed volume and applies one request. Both go through Apply, so a setting acts the
 * same at start and later. The link value, the error log and the host are shared by the whole
 * process, not held by the object.
 */
#include "melvex.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"
#include "MelvexControl.h"
#include "cabkit.h"
#include "hostkit.h"

int8_t melvex_link = 0;
std::vector<std::string> mx_error_log;

namespace {

// Only the pointer is kept, so the host's struct must outlive its use here.
const MelvexHost* Host = nullptr;

// The path is worked out and the file opened anew for each line, so nothing stays open between
// calls.
void Record(const std::string& line)
{
    std::string path = MachinePath(machine::kMelvexLog);
    AppendToFile(path, line + "\n"); // the record is for tests and demos; the link works without it
}

void AddLogEntry(const std::string& text)
{
    // Dropping the oldest entry before adding keeps the size from ever passing the limit.
    if (mx_error_log.size() >= MX_ERROR_LOG_MAX) mx_error_log.erase(mx_error_log.begin());
    mx_error_log.push_back(text);
}

// The jukebox charges its songs on the machine's credit counter; the books
// must show where those credits went.
void TakeCredits(unsigned wanted)
{
    // The counter may give less than was asked: with 2 credits left, a request for 5 takes and
    // books 2.
    unsigned taken = CabTakeCredits(wanted);
    if (taken == 0) return;
    if (Host) {
        // The sum is made in a wider type so that going past 16 bits shows: 65530 + 9 gives 65539,
        // which is stored as 65535.
        unsigned cur = *Host->booksCurrent + taken;
        *Host->booksCurrent = cur > 0xFFFF ? 0xFFFF : (uint16_t)cur;
        // A 32-bit sum would wrap, so the room left is tested before adding. With 9 taken, any
        // value above 0xFFFFFFF6 goes to the top.
        uint32_t life = *Host->booksLifetime;
        *Host->booksLifetime = life > 0xFFFFFFFFu - taken ? 0xFFFFFFFFu : life + taken;
        if (Host->imageChanged) Host->imageChanged();
    }
    Record("take " + std::to_string(taken));
}

} // namespace

void MelvexSetHost(const MelvexHost* host)
{
    Host = host;
}

// What the simulation needs but the front end doesn't see. The -1 equals no volume, so without the
// assignment in StartMelovendra the first Poll would send one.
struct CMelvexNetInterface::Script {
    std::deque<MxSetting> requests;
    bool reconnectFails = false;
    bool visible = true;
    bool sideBars = false;
    int lastSentVolume = -1;
};

// These are the defaults for settings the control file leaves out; StartMelovendra applies the
// file's settings over them.
CMelvexNetInterface::CMelvexNetInterface() : Connection(new CMelvexConnection), script_(new Script)
{
    Connection->Connected = 1;
    State = MX_STATE_WORKING;
    Volume = 50;
    Revision = 1;
}

CMelvexNetInterface::~CMelvexNetInterface()
{
    delete Connection;
    delete script_;
}

namespace {

// The script's values come in one by one because Script is private to the class and this free
// function can't name it. The casts lose nothing as long as the parser has checked the ranges.
void Apply(CMelvexNetInterface& mx, bool& reconnectFails, bool& visible, bool& sideBars, const MxSetting& s)
{
    switch (s.kind) {
    case MxSetting::State:
        mx.State = (uint8_t)s.number;
        break;
    case MxSetting::Connected:
        mx.Connection->Connected = (uint8_t)s.number;
        break;
    case MxSetting::Visible:
        visible = s.number != 0;
        break;
    case MxSetting::SideBars:
        sideBars = s.number != 0;
        break;
    case MxSetting::NewAlbums:
        mx.NewAlbums = (uint8_t)s.number;
        break;
    case MxSetting::TopSongs:
        mx.TopSongs = (uint8_t)s.number;
        break;
    case MxSetting::Message:
        snprintf(mx.Message, sizeof mx.Message, "%s", s.text.c_str());
        mx.MessageChanged = 1;
        break;
    case MxSetting::Volume:
        mx.Volume = (uint8_t)s.number;
        break;
    case MxSetting::Revision:
        mx.Revision = (uint8_t)s.number;
        break;
    case MxSetting::Hardware:
        mx.HardwareType = (uint8_t)s.number;
        break;
    case MxSetting::Errors:
        mx.ErrorCount = (uint8_t)s.number;
        break;
    case MxSetting::Link:
        melvex_link = (int8_t)s.number;
        break;
    case MxSetting::ReconnectFails:
        reconnectFails = s.number != 0;
        break;
    case MxSetting::Log:
        AddLogEntry(s.text);
        break;
    case MxSetting::Take:
        TakeCredits((unsigned)s.number);
        break;
    case MxSetting::VolumeBar:
        // The time runs from the Poll that applies the request, not from when the file was read.
        mx.VolumeDisplayEnd = SystemTimer() + (uint32_t)s.number;
        break;
    }
}

} // namespace

CMelvexNetInterface* StartMelovendra()
{
    // Both are reset before the file is read, so a start that finds no jukebox also leaves an
    // empty log and a link of 0.
    mx_error_log.clear();
    melvex_link = 0;
    MxControl control;
    std::string error;
    if (!LoadMelvexControl(control, error)) {
        if (!error.empty()) fprintf(stderr, "melvex: %s; running without a jukebox\n", error.c_str());
        return nullptr;
    }
    // Set before the settings are applied, so that a "link" line in the file can override it.
    melvex_link = 1;
    CMelvexNetInterface* mx = new CMelvexNetInterface;
    CMelvexNetInterface::Script& sc = *mx->script_;
    for (const MxSetting& s : control.start) Apply(*mx, sc.reconnectFails, sc.visible, sc.sideBars, s);
    sc.requests.assign(control.requests.begin(), control.requests.end());
    mx->DataWaiting = mx->Connection->Connected && !sc.requests.empty();
    // A message from the file is news: the ticker takes it on the first pass.
    mx->MessageChanged = mx->Message[0] != 0;
    // The jukebox reported its volume itself: nothing to send back yet.
    sc.lastSentVolume = mx->Volume;
    return mx;
}

void CMelvexNetInterface::Process_Goodbye()
{
    if (!Connection->Connected) return;
    Connection->Connected = 0;
    DataWaiting = 0;
    Record("goodbye");
}

void CMelvexNetInterface::Reconnect()
{
    if (Connection->Connected) return;
    if (script_->reconnectFails) {
        // Stops at 255; a wrap to 0 would make a failing jukebox look free of errors.
        if (ErrorCount < 255) ++ErrorCount;
        Record("reconnect failed");
        return;
    }
    Connection->Connected = 1;
    // Requests stay queued while the connection is down, so they are offered again here.
    DataWaiting = !script_->requests.empty();
    Record("reconnect");
}

int CMelvexNetInterface::Poll(int, void*, int)
{
    Script& sc = *script_;
    // Leaving before the volume step makes a change wait: it is sent by the first Poll after a
    // reconnect.
    if (!Connection->Connected) {
        DataWaiting = 0;
        return 0;
    }
    // The front end only ever steps the volume by one inside 0..100; anything
    // else left in the field is not sent as it stands.
    if (Volume > 100) Volume = 100;
    if (Volume != sc.lastSentVolume) {
        sc.lastSentVolume = Volume;
        Record("volume " + std::to_string(Volume));
    }
    if (!sc.requests.empty()) {
        // Copied out because pop_front destroys the queued element.
        MxSetting s = sc.requests.front();
        sc.requests.pop_front();
        Apply(*this, sc.reconnectFails, sc.visible, sc.sideBars, s);
        // A volume the jukebox reports is its own: nothing to send back.
        if (s.kind == MxSetting::Volume) sc.lastSentVolume = Volume;
    }
    // Worked out after Apply, since the request may itself have closed the connection; then 0 is
    // returned although more are queued.
    DataWaiting = Connection->Connected && !sc.requests.empty();
    return DataWaiting;
}

bool CMelvexNetInterface::Visable() const
{
    return script_->visible;
}

bool CMelvexNetInterface::SideBarsWanted() const
{
    return script_->sideBars;
}

void CMelvexNetInterface::Backroom_Request()
{
    Record("backroom");
}

void MX_Log(const char* text, int level)
{
    if (!text) return;
    // Looks at no more than 255 bytes, so a long text is cut, and the error log and the record get
    // the same cut text.
    std::string t(text, strnlen(text, MX_LOG_TEXT_MAX));
    AddLogEntry(t);
    Record("log " + std::to_string(level) + " " + t);
}
