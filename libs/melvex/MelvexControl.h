// The jukebox simulation's control file (format in melvex.h), parsed into
// checked settings. Kept apart from the interface object so that a test or
// a fuzz target can feed it any bytes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct MxSetting {
    enum Kind {
        State,
        Connected,
        Visible,
        SideBars,
        NewAlbums,
        TopSongs,
        Message,
        Volume,
        Revision,
        Hardware,
        Errors,
        Link,
        ReconnectFails,
        Log,
        Take,
        VolumeBar,
    };
    Kind kind = State;
    // Every number is already inside its setting's range; text fits its field.
    long number = 0;
    std::string text;
};

struct MxControl {
    std::vector<MxSetting> start;
    std::vector<MxSetting> requests;
};

enum : size_t {
    MX_CONTROL_MAX_BYTES = 65536,
    MX_LINE_MAX = 1024,
    MX_LOG_TEXT_MAX = 255,
};

// Parses the control text. False on the first bad line, with error holding
// "line N: what is wrong"; out is then left empty.
bool ParseMelvexControl(const char* data, size_t size, MxControl& out, std::string& error);

// Reads and parses MachinePath("/var/config/melvex.ctl"). False when the
// file is missing (error empty) or bad (error says why, with the path).
bool LoadMelvexControl(MxControl& out, std::string& error);
