#include "TenderControl.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tenderkit.h"

namespace {

bool ParseNumber(const std::string& word, long min, long max, long& out)
{
  if (word.empty() || word.size() > 12)
    return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(word.c_str(), &end, 10);
  if (errno || *end || end == word.c_str() || v < min || v > max)
    return false;
  out = v;
  return true;
}

void SplitWord(const std::string& line, std::string& word, std::string& rest)
{
  size_t sp = line.find(' ');
  word = line.substr(0, sp);
  rest = sp == std::string::npos ? std::string() : line.substr(sp + 1);
}

bool ParseAnswer(const std::string& arg, int& code)
{
  static const struct {
    const char* word;
    int code;
  } kWords[] = {
    {"approve", CC_APPROVED}, {"decline", CC_DECLINED}, {"nocarrier", CC_NO_CARRIER},
    {"timeout", CC_TIMEOUT},  {"refused", CC_MERCHANT_REFUSED},
  };
  for (const auto& w : kWords)
    if (arg == w.word) {
      code = w.code;
      return true;
    }
  std::string word, rest;
  SplitWord(arg, word, rest);
  long n;
  if (word == "code" && ParseNumber(rest, -(long)TK_CODE_LIMIT, TK_CODE_LIMIT, n)) {
    code = (int)n;
    return true;
  }
  return false;
}

bool ParseLine(const std::string& line, TkControl& c, std::string& why)
{
  std::string key, arg;
  SplitWord(line, key, arg);
  if (key == "answer") {
    int code;
    if (!ParseAnswer(arg, code)) {
      why = "\"answer\" takes approve, decline, nocarrier, timeout, refused or code N";
      return false;
    }
    c.answers.push_back(code);
  } else if (key == "choose") {
    long n;
    if (arg == "cancel")
      c.choices.push_back(0);
    else if (ParseNumber(arg, 1, 3, n))
      c.choices.push_back((int)n);
    else {
      why = "\"choose\" takes 1, 2, 3 or cancel";
      return false;
    }
  } else if (key == "rate") {
    long n;
    if (!ParseNumber(arg, 1, 1000, n)) {
      why = "\"rate\" takes a number from 1 to 1000";
      return false;
    }
    c.rate = (int)n;
  } else if (key == "merchant") {
    if (arg.empty() || arg.size() > TK_MERCHANT_MAX) {
      why = "\"merchant\" takes a login of 1 to 40 bytes";
      return false;
    }
    c.merchantGiven = true;
    c.merchant = arg;
  } else {
    why = "unknown setting \"" + key + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool ParseTenderControl(const char* data, size_t size, TkControl& out, std::string& error)
{
  out = TkControl();
  error.clear();
  if (size > TK_CONTROL_MAX_BYTES) {
    error = "file larger than " + std::to_string((size_t)TK_CONTROL_MAX_BYTES) + " bytes";
    return false;
  }
  TkControl parsed;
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
    if (line.size() > TK_LINE_MAX)
      why = "line longer than " + std::to_string((size_t)TK_LINE_MAX) + " bytes";
    else if (line.find('\0') != std::string::npos)
      why = "NUL byte in line";
    else if (line.empty() || line[0] == '#' || ParseLine(line, parsed, why))
      continue;
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  }
  out = std::move(parsed);
  return true;
}
