#include "TenderControl.h"

#include <cstdlib>
#include <cstring>

#include "ControlFile.h"
#include "tenderkit.h"

namespace {

using controlfile::ParseNumber;
using controlfile::SplitWord;

bool ParseAnswer(const std::string& arg, int& code)
{
    static const struct {
        const char* word;
        int code;
    } kWords[] = {
        {"approve", CC_APPROVED},
        {"decline", CC_DECLINED},
        {"nocarrier", CC_NO_CARRIER},
        {"timeout", CC_TIMEOUT},
        {"refused", CC_MERCHANT_REFUSED},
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

} // namespace

bool ParseTenderControl(const char* data, size_t size, TkControl& out, std::string& error)
{
    out = TkControl();
    TkControl parsed;
    auto take = [&](const std::string& line, std::string& why) { return ParseLine(line, parsed, why); };
    if (!controlfile::ForEachLine(data, size, TK_CONTROL_MAX_BYTES, TK_LINE_MAX, take, error)) return false;
    out = std::move(parsed);
    return true;
}
