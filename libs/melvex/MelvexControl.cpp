#include "MelvexControl.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MachineRoot.h"
#include "melvex.h"

namespace {

enum ArgType { Number, Flag, Text, Word };

struct KeyRule {
  const char* name;
  MxSetting::Kind kind;
  ArgType type;
  long min, max;      // numbers: range; text: length range
  bool startAllowed;  // may stand on its own line
};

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
};

const KeyRule* FindRule(const std::string& key)
{
  for (const KeyRule& r : kRules)
    if (key == r.name)
      return &r;
  return nullptr;
}

// Decimal only, the whole word, inside [min, max].
bool ParseNumber(const std::string& word, long min, long max, long& out)
{
  if (word.empty() || word.size() > 12)
    return false;
  const char* s = word.c_str();
  char* end = nullptr;
  errno = 0;
  long v = strtol(s, &end, 10);
  if (errno || *end || end == s || v < min || v > max)
    return false;
  out = v;
  return true;
}

// Splits off the first blank-separated word; rest starts after one blank.
void SplitWord(const std::string& line, std::string& word, std::string& rest)
{
  size_t sp = line.find(' ');
  if (sp == std::string::npos) {
    word = line;
    rest.clear();
  } else {
    word = line.substr(0, sp);
    rest = line.substr(sp + 1);
  }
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
  if (!asRequest && !rule->startAllowed) {
    why = "\"" + key + "\" is only a request (write \"poll " + key + " ...\")";
    return false;
  }
  out.kind = rule->kind;
  switch (rule->type) {
  case Number:
  case Flag:
    if (!ParseNumber(arg, rule->min, rule->max, out.number)) {
      why = "\"" + key + "\" takes a number from " + std::to_string(rule->min) + " to " +
            std::to_string(rule->max);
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
    if ((long)arg.size() < rule->min || (long)arg.size() > rule->max) {
      why = "\"" + key + "\" text must be " + std::to_string(rule->min) + " to " +
            std::to_string(rule->max) + " bytes";
      return false;
    }
    out.text = arg;
    return true;
  }
  return false;
}

}  // namespace

bool ParseMelvexControl(const char* data, size_t size, MxControl& out, std::string& error)
{
  out = MxControl();
  error.clear();
  if (size > MX_CONTROL_MAX_BYTES) {
    error = "file larger than " + std::to_string((size_t)MX_CONTROL_MAX_BYTES) + " bytes";
    return false;
  }
  MxControl parsed;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < size) {
    const char* nl = static_cast<const char*>(memchr(data + pos, '\n', size - pos));
    size_t len = nl ? (size_t)(nl - (data + pos)) : size - pos;
    std::string line(data + pos, len);
    pos += len + (nl ? 1 : 0);
    ++lineNo;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::string why;
    if (line.size() > MX_LINE_MAX)
      why = "line longer than " + std::to_string((size_t)MX_LINE_MAX) + " bytes";
    else if (line.find('\0') != std::string::npos)
      why = "NUL byte in line";
    if (why.empty()) {
      if (line.empty() || line[0] == '#')
        continue;
      std::string first, rest;
      SplitWord(line, first, rest);
      MxSetting s;
      bool request = first == "poll";
      if (ParseSetting(request ? rest : line, request, s, why)) {
        (request ? parsed.requests : parsed.start).push_back(std::move(s));
        continue;
      }
    }
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  }
  out = std::move(parsed);
  return true;
}

bool LoadMelvexControl(MxControl& out, std::string& error)
{
  out = MxControl();
  error.clear();
  std::string path = MachinePath("/var/config/melvex.ctl");
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    if (errno != ENOENT)
      error = path + ": " + strerror(errno);
    return false;
  }
  // One byte more than allowed tells an oversized file from a full one.
  std::string data(MX_CONTROL_MAX_BYTES + 1, '\0');
  size_t n = fread(&data[0], 1, data.size(), f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    error = path + ": read error";
    return false;
  }
  if (!ParseMelvexControl(data.data(), n, out, error)) {
    error = path + " " + error;
    return false;
  }
  return true;
}
