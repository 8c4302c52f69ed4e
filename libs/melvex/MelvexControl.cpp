/*
 * Turns the control file's text into two lists, settings for the start and requests for later,
 * each checked against one table of rules. LoadMelvexControl reads the file and hands its bytes to
 * ParseMelvexControl, which passes each line to ParseSetting. The first bad line ends the parse,
 * and the caller then gets a reason and empty lists.
 */
#include "MelvexControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ControlFile.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "melvex.h"

namespace {

using controlfile::ParseNumber;
using controlfile::SplitWord;

// Flag is checked just as Number is, with a range of 0 to 1 from its rule; Word takes only ok or
// fail.
enum ArgType { Number, Flag, Text, Word };

struct KeyRule {
    const char* name;
    MxSetting::Kind kind;
    ArgType type;
    long min, max;     // numbers: range; text: length range
    bool startAllowed; // may stand on its own line
};

// Apply in MelvexNetInterface.cpp casts these numbers to 8-bit fields without a check of its own,
// so a range widened here would be cut there. The message limit is one less than MX_MESSAGE_SIZE
// to leave room for the NUL.
const KeyRule kRules[] = {
    {"state", MxSetting::State, Number, 0, 255, true},
    {"connected", MxSetting::Connected, Flag, 0, 1, true},
    {"visible", MxSetting::Visible, Flag, 0, 1, true},
    {"sidebars", MxSetting::SideBars, Flag, 0, 1, true},
    {"new_albums", MxSetting::NewAlbums, Flag, 0, 1, true},
    {"top_songs", MxSetting::TopSongs, Flag, 0, 1, true},
    {"message", MxSetting::Message, Text, 0, MX_MESSAGE_SIZE - 1, true},
    {"volume", MxSetting::Volume, Number, 0, 100, true},
    {"revision", MxSetting::Revision, Number, 0, 255, true},
    {"hardware", MxSetting::Hardware, Number, 0, 255, true},
    {"errors", MxSetting::Errors, Number, 0, 255, true},
    {"link", MxSetting::Link, Number, -128, 127, true},
    {"reconnect", MxSetting::ReconnectFails, Word, 0, 1, true},
    {"log", MxSetting::Log, Text, 1, MX_LOG_TEXT_MAX, true},
    {"take", MxSetting::Take, Number, 1, 65535, false},
    {"volume_bar", MxSetting::VolumeBar, Number, 1, 60000, false},
};

// Null for an unknown key. A bare "poll" line ends here too, with an empty key.
const KeyRule* FindRule(const std::string& key)
{
    for (const KeyRule& r : kRules)
        if (key == r.name) return &r;
    return nullptr;
}

bool ParseSetting(const std::string& body, bool asRequest, MxSetting& out, std::string& why)
{
    std::string key, arg;
    SplitWord(body, key, arg);
    const KeyRule* rule = FindRule(key);
    if (!rule) {
        why = "unknown setting \"" + key + "\"";
        return false;
    }
    // Only "take" and "volume_bar" are barred from the start list; every other key may be used
    // both ways.
    if (!asRequest && !rule->startAllowed) {
        why = "\"" + key + "\" is only a request (write \"poll " + key + " ...\")";
        return false;
    }
    out.kind = rule->kind;
    switch (rule->type) {
    case Number:
    case Flag:
        if (!ParseNumber(arg, rule->min, rule->max, out.number)) {
            why = "\"" + key + "\" takes a number from " + std::to_string(rule->min) + " to "
                + std::to_string(rule->max);
            return false;
        }
        return true;
    case Word:
        if (arg == "ok")
            out.number = 0;
        else if (arg == "fail")
            out.number = 1;
        else {
            why = "\"" + key + "\" takes ok or fail";
            return false;
        }
        return true;
    case Text:
        // The length counts bytes, not characters, so UTF-8 text reaches the limit sooner.
        if ((long)arg.size() < rule->min || (long)arg.size() > rule->max) {
            why = "\"" + key + "\" text must be " + std::to_string(rule->min) + " to " + std::to_string(rule->max)
                + " bytes";
            return false;
        }
        out.text = arg;
        return true;
    }
    return false;
}

} // namespace

bool ParseMelvexControl(const char* data, size_t size, MxControl& out, std::string& error)
{
    out = MxControl();
    MxControl parsed;
    auto take = [&](const std::string& line, std::string& why) {
        std::string first, rest;
        SplitWord(line, first, rest);
        MxSetting s;
        bool request = first == "poll";
        // For "poll volume 80" the setting is "volume 80"; a start line is its own setting and is
        // passed whole.
        if (!ParseSetting(request ? rest : line, request, s, why)) return false;
        (request ? parsed.requests : parsed.start).push_back(std::move(s));
        return true;
    };
    if (!controlfile::ForEachLine(data, size, MX_CONTROL_MAX_BYTES, MX_LINE_MAX, take, error)) return false;
    out = std::move(parsed);
    return true;
}

bool LoadMelvexControl(MxControl& out, std::string& error)
{
    out = MxControl();
    // An empty error after a false answer is how the caller tells a missing file from a bad one.
    error.clear();
    std::string path = MachinePath(machine::kMelvexControlFile);
    std::string data;
    switch (controlfile::ReadWhole(path, MX_CONTROL_MAX_BYTES, data, error)) {
    case controlfile::Read::Missing:
        return false;
    case controlfile::Read::Failed:
        error = path + ": " + error;
        return false;
    case controlfile::Read::Ok:
        break;
    }
    if (!ParseMelvexControl(data.data(), data.size(), out, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}
