/*
 * Turns the bytes of a layout file into control and group entries, and predicts what creating
 * those entries would run into. ReadLayoutFile loads the bytes; ParseLayoutData cuts them into a
 * linked token list, gathers each keyword with its parameters into one entry, and frees the list.
 * CheckLayoutEntries then walks the entries in file order, because a reference may only name a
 * control made before it. Problems are appended to the caller's vector and seldom stop the work:
 * only an oversized file is refused whole.
 */
#include "LayoutParser.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

// The position of a tag is its slot number: 20 named tags, then the 26 references, 46 in all.
// Inserting or moving one means changing LayoutParamSlot and LAYOUT_PARAM_COUNT with it.
const char* const LAYOUT_PARAM_TOKENS[LAYOUT_PARAM_COUNT] = {
    "CTRLID",
    "SHOWSTATE",
    "X",
    "Y",
    "Z",
    "WIDTH",
    "HEIGHT",
    "FILE",
    "TEXT",
    "FONT",
    "SIZE",
    "FORMAT",
    "COLOR",
    "DISABLE",
    "VISIBLE",
    "MODE",
    "VALUE",
    "MIN",
    "MAX",
    "STEP",
    "REFA",
    "REFB",
    "REFC",
    "REFD",
    "REFE",
    "REFF",
    "REFG",
    "REFH",
    "REFI",
    "REFJ",
    "REFK",
    "REFL",
    "REFM",
    "REFN",
    "REFO",
    "REFP",
    "REFQ",
    "REFR",
    "REFS",
    "REFT",
    "REFU",
    "REFV",
    "REFW",
    "REFX",
    "REFY",
    "REFZ",
};

// The colon belongs to each string because ItemType compares the whole token. The index is the
// LayoutItemType, and ITEM_NAMES below must keep the same order.
const char* const LAYOUT_CONTROL_TOKENS[LAYOUT_ITEM_TYPES] = {
    "IMAGE:",
    "IMAGEREF:",
    "TEXT:",
    "TEXTBOX:",
    "ACTIVEAREA:",
    "POPBUTTON:",
    "TOGGLEBUTTON:",
    "SPINNER:",
    "TIMER:",
};

const char* const LAYOUT_GROUP_TOKENS[LAYOUT_GROUP_TYPES] = {"GROUP(CTRLGROUP):", "GROUP(TOGGLEGROUP):"};

int LayoutNumber(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // One sign at most is taken, so "--5" stops at the second sign and gives 0.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Holding the value at 2147483648 keeps the next multiplication from overflowing on a long
        // row of digits. It is one past INT_MAX so that the lowest int can still be reached:
        // "-99999999999" gives -2147483648, while without the sign the check after the loop lowers
        // it to 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

int _LayoutItemParam::Number(int slot) const
{
    return LayoutNumber(Value[slot]);
}

int LayoutTextSize(const _LayoutItemParam& params)
{
    return std::min(params.Number(LP_SIZE), LAYOUT_MAX_TEXT_SIZE);
}

void _LayoutItemParam::Set(int slot, const char* value)
{
    // Cuts at 511 characters and always ends the slot with a NUL; a null value empties the slot.
    std::snprintf(Value[slot], LAYOUT_VALUE_ROOM, "%s", value ? value : "");
}

int LayoutParser::IsAtom(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Yes is -1 and no is 0 in all the Is... tests, so compare their results with 0, not with 1.
    return u >= 0x21 && u <= 0x7E ? -1 : 0;
}

int LayoutParser::IsValidToken(const char* token)
{
    return IsControlToken(token) || IsParameterToken(token) ? -1 : 0;
}

int LayoutParser::IsControlToken(const char* token)
{
    const size_t n = token ? std::strlen(token) : 0;
    return n > 1 && token[n - 1] == ':' ? -1 : 0;
}

int LayoutParser::IsGroupToken(const char* token)
{
    const size_t n = token ? std::strlen(token) : 0;
    // The length test comes first because token[n - 2] is read below. Only the form is checked
    // here: "GROUP(OTHER):" passes, and GroupType then answers -1 for it.
    if (n < 10 || !IsControlToken(token)) return 0;
    return strncasecmp(token, "GROUP", 5) == 0 && token[5] == '(' && token[n - 2] == ')' ? -1 : 0;
}

int LayoutParser::IsParameterToken(const char* token)
{
    const size_t n = token ? std::strlen(token) : 0;
    // The shortest parameter is the three characters "=" with its quotes. Callers rely on the '='
    // being there and search for it without a null check.
    return n >= 3 && token[0] == '"' && token[n - 1] == '"' && std::strchr(token, '=') ? -1 : 0;
}

bool LayoutParser::GetNextToken(const char* data, size_t size, size_t& pos, int& line, std::string& token)
{
    token.clear();
    while (pos < size) {
        const char c = data[pos];
        // A star is looked at only between tokens, so one inside a value, as in "TEXT=2*3", stays
        // part of the value.
        if (c == '*') {
            while (pos < size && data[pos] != '\n') ++pos;
            // The comment loop stops on the line break without passing it, so the code below
            // counts that line once.
            continue;
        }
        if (IsAtom(c)) break;
        if (c == '\n') ++line;
        ++pos;
    }
    if (pos >= size) return false;
    const size_t start = pos;
    while (pos < size && IsAtom(data[pos])) ++pos;
    token.assign(data + start, pos - start);
    return true;
}

_LayoutToken* LayoutParser::MakeTokenList(const char* data, size_t size, std::vector<LayoutProblem>* problems)
{
    _LayoutToken* head = nullptr;
    // Points at the link to fill next, so tokens are appended in file order and an empty list
    // needs no special case.
    _LayoutToken** end = &head;
    size_t pos = 0;
    int line = 1;
    std::string token;
    while (GetNextToken(data, size, pos, line, token)) {
        if (!IsValidToken(token.c_str())) {
            if (!problems) continue;
            // A file that ends inside a parameter loses only that parameter.
            if (pos >= size && token[0] == '"' && (token.size() < 2 || token.back() != '"'))
                problems->push_back(
                    {line, "file ends inside an unfinished parameter '" + token.substr(0, 40) + "': dropped"});
            else
                problems->push_back({line,
                    "dropped token '" + token.substr(0, 40)
                        + "': neither a control keyword nor a \"TAG=value\" parameter"});
            continue;
        }
        *end = new _LayoutToken{token, line, nullptr};
        end = &(*end)->next;
    }
    return head;
}

void LayoutParser::DeleteTokenList(_LayoutToken* list)
{
    while (list) {
        _LayoutToken* gone = list;
        // The next link must be read before the token that holds it is deleted.
        list = list->next;
        delete gone;
    }
}

std::string LayoutParser::GetParamTokenTag(const char* token)
{
    const char* eq = std::strchr(token, '=');
    // Skips the opening quote and stops before the first '=': "X=260" gives X.
    return eq ? std::string(token + 1, eq) : std::string();
}

std::string LayoutParser::GetParamTokenValue(const char* token)
{
    // Only the first '=' divides the token, so "TEXT=a=b" has the value a=b.
    const char* eq = std::strchr(token, '=');
    if (!eq) return std::string();
    std::string value;
    // The value ends at the first double quote, which is normally the closing one; a quote meant
    // as text has to be written as '`'.
    for (const char* p = eq + 1; *p && *p != '"' && value.size() < LAYOUT_VALUE_ROOM - 1; ++p) {
        if (*p == '|') {
            value += ' ';
        } else if (*p == '`') {
            value += '"';
        } else if (*p == '\\' && p[1] == 'n') {
            // A line break becomes two characters, a newline and a backspace, and so uses two of
            // the 511 places.
            value += "\n\b";
            ++p;
        } else {
            value += *p;
        }
    }
    // The pair for a line break can overshoot the limit by one: at 510 characters it makes 512,
    // and the cut drops the backspace.
    if (value.size() > LAYOUT_VALUE_ROOM - 1) value.resize(LAYOUT_VALUE_ROOM - 1);
    return value;
}

void LayoutParser::ProcessParamTokens(_LayoutToken*& cursor, LayoutEntry& entry, std::vector<LayoutProblem>* problems)
{
    // The cursor is the caller's own, and it ends on the next control keyword or on null. Moving
    // it in the loop header keeps the skips below from standing still on one token.
    for (; cursor && IsParameterToken(cursor->text.c_str()); cursor = cursor->next) {
        const std::string tag = GetParamTokenTag(cursor->text.c_str());
        int slot = -1;
        for (int i = 0; i < LAYOUT_PARAM_COUNT; ++i)
            if (strcasecmp(tag.c_str(), LAYOUT_PARAM_TOKENS[i]) == 0) slot = i;
        if (slot < 0) {
            if (problems) problems->push_back({cursor->line, "unknown parameter '" + tag.substr(0, 40) + "'"});
            continue;
        }
        const std::string value = GetParamTokenValue(cursor->text.c_str());
        if (problems) {
            const char* eq = std::strchr(cursor->text.c_str(), '=');
            // The raw text still has its closing quote: a value of 511 characters counts 512 here
            // and is not reported, one of 512 counts 513 and is. The second test keeps quiet about
            // a value that ended early at an inner quote.
            if (std::strlen(eq + 1) > LAYOUT_VALUE_ROOM && value.size() == LAYOUT_VALUE_ROOM - 1)
                problems->push_back({cursor->line, "value of " + tag + " cut to 511 characters"});
        }
        entry.params->Set(slot, value.c_str());
        // A repeated tag moves the line along with the value, so later problems point at the
        // setting that counts.
        entry.paramLine[slot] = cursor->line;
    }
}

int LayoutParser::ItemType(const char* token)
{
    for (int i = 0; i < LAYOUT_ITEM_TYPES; ++i)
        if (strcasecmp(token, LAYOUT_CONTROL_TOKENS[i]) == 0) return i;
    return -1;
}

int LayoutParser::GroupType(const char* token)
{
    for (int i = 0; i < LAYOUT_GROUP_TYPES; ++i)
        if (strcasecmp(token, LAYOUT_GROUP_TOKENS[i]) == 0) return i;
    return -1;
}

void LayoutParser::ProcessTokenList(
    _LayoutToken* list, std::vector<LayoutEntry>& entries, std::vector<LayoutProblem>* problems)
{
    _LayoutToken* cursor = list;
    while (cursor) {
        // Reached only before the first keyword, since ProcessParamTokens takes every parameter
        // that follows one.
        if (!IsControlToken(cursor->text.c_str())) {
            if (problems)
                problems->push_back(
                    {cursor->line, "parameter " + cursor->text.substr(0, 40) + " before any control keyword"});
            cursor = cursor->next;
            continue;
        }
        LayoutEntry entry;
        entry.line = cursor->line;
        entry.keyword = cursor->text;
        entry.group = IsGroupToken(cursor->text.c_str()) != 0;
        entry.type = entry.group ? GroupType(cursor->text.c_str()) : ItemType(cursor->text.c_str());
        // The parentheses zero the whole block, which is what makes each slot start as an empty
        // string. It is 46 times 512 bytes, 23,552 per entry, and is kept on the heap.
        entry.params.reset(new _LayoutItemParam());
        cursor = cursor->next;
        ProcessParamTokens(cursor, entry, problems);
        // An entry with an unknown keyword is kept with type -1. Its parameters have gone to it
        // and not to the control before it, and users of the list must skip it.
        if (entry.type < 0 && problems)
            problems->push_back({entry.line, "unknown keyword '" + entry.keyword.substr(0, 40) + "'"});
        entries.push_back(std::move(entry));
    }
}

bool ParseLayoutData(
    const char* data, size_t size, std::vector<LayoutEntry>& entries, std::vector<LayoutProblem>& problems)
{
    // Entries start afresh, but problems are added to whatever the caller's vector already holds.
    entries.clear();
    if (size > LAYOUT_MAX_FILE) {
        problems.push_back({0, "larger than 65536 bytes"});
        return false;
    }
    // A NUL is one more byte outside the token range: it only separates
    // tokens. The layout files are the machine's own, and refusing a whole
    // file for one stray byte would leave its screen without controls.
    if (const void* nul = std::memchr(data, 0, size)) {
        // Only the first NUL is reported, however many there are. With two line breaks before it,
        // the line is 3.
        const char* at = static_cast<const char*>(nul);
        problems.push_back({1 + static_cast<int>(std::count(data, at, '\n')), "NUL byte read as a separator"});
    }
    _LayoutToken* list = LayoutParser::MakeTokenList(data, size, &problems);
    LayoutParser::ProcessTokenList(list, entries, &problems);
    // The list can go at once because entries and problems hold their own copies of the text.
    LayoutParser::DeleteTokenList(list);
    return true;
}

LayoutRead ReadLayoutFile(const std::string& path, std::string& data, std::string& error)
{
    data.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = errno == ENOENT ? "missing" : std::string("cannot be opened: ") + std::strerror(errno);
        return errno == ENOENT ? LayoutRead::Missing : LayoutRead::Failed;
    }
    // One byte more than the limit tells a full file from an oversized one.
    data.resize(LAYOUT_MAX_FILE + 1);
    const size_t got = std::fread(&data[0], 1, data.size(), f);
    // The error flag has to be read before fclose, which ends the use of f.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot be read";
        data.clear();
        return LayoutRead::Failed;
    }
    // Drops the unread rest of the buffer. Without this each file would come out 65,537 bytes long
    // and be refused as too large. An empty file is Ok with no data.
    data.resize(got);
    if (got > LAYOUT_MAX_FILE) {
        error = "larger than 65536 bytes";
        data.clear();
        return LayoutRead::TooLarge;
    }
    return LayoutRead::Ok;
}

namespace {

const char* const ITEM_NAMES[LAYOUT_ITEM_TYPES]
    = {"IMAGE", "IMAGEREF", "TEXT", "TEXTBOX", "ACTIVEAREA", "POPBUTTON", "TOGGLEBUTTON", "SPINNER", "TIMER"};

bool IsArea(int type)
{
    // Both button types count as areas, so a spinner may use a button for its up or down control.
    return type == LIT_ACTIVEAREA || type == LIT_POPBUTTON || type == LIT_TOGGLEBUTTON;
}

// The state of one CheckLayoutEntries walk. An id leaves later when its entry is passed and enters
// made only if that entry would be created, so a reference to a failed control is reported as
// naming none.
struct CheckState {
    std::map<int, int> made;           // control id -> item type of the first item with it
    std::map<int, int> later;          // control id -> line of an item made later in the file
    std::map<int, std::string> router; // control id -> what routes it (only toggle groups and spinners)
    std::vector<LayoutProblem>* problems;
};

std::string Ref(int slot)
{
    return LAYOUT_PARAM_TOKENS[slot];
}

// Looks one reference up as CreateItem would; reports why it fails. want
// answers whether the type serves. True when it serves.
template <class Want>
bool CheckRef(CheckState& s, const LayoutEntry& e, int slot, const char* wanted, Want want, bool needed)
{
    // Points at the line where the reference was set, or at the entry's keyword if it was not set.
    const int line = e.paramLine[slot] ? e.paramLine[slot] : e.line;
    const int id = e.params->Number(slot);
    // Text that is not a number reads as 0 and counts as no reference; it is reported only where
    // the slot is needed.
    if (!e.params->Get(slot)[0] || id == 0) {
        if (needed) s.problems->push_back({e.line, e.keyword + " needs " + Ref(slot) + " (" + wanted + ")"});
        return false;
    }
    auto found = s.made.find(id);
    if (found == s.made.end()) {
        auto ahead = s.later.find(id);
        if (ahead != s.later.end())
            s.problems->push_back({line,
                Ref(slot) + "=" + std::to_string(id) + " refers forward to line " + std::to_string(ahead->second)
                    + ": references name earlier controls"});
        else
            s.problems->push_back({line, Ref(slot) + "=" + std::to_string(id) + " names no control"});
        return false;
    }
    if (!want(found->second)) {
        s.problems->push_back(
            {line, Ref(slot) + "=" + std::to_string(id) + " is " + ITEM_NAMES[found->second] + ", not " + wanted});
        return false;
    }
    return true;
}

void TakeRouting(CheckState& s, const LayoutEntry& e, int id, const std::string& by)
{
    auto r = s.router.find(id);
    // The same router may name a control twice without a report, for example a spinner whose REFB
    // and REFC are one area.
    if (r != s.router.end() && r->second != by)
        s.problems->push_back(
            {e.line, by + " takes over the routing of control " + std::to_string(id) + " from " + r->second});
    // The last one to claim a control routes it.
    s.router[id] = by;
}

} // namespace

void CheckLayoutEntries(
    const std::vector<LayoutEntry>& entries, std::vector<LayoutProblem>& problems, std::vector<int>* made)
{
    CheckState s;
    s.problems = &problems;
    // A first pass over the whole file, noting the line of the first item with each id, so that a
    // reference ahead can be told from one to nothing.
    for (const LayoutEntry& e : entries)
        if (!e.group && e.type >= 0 && e.params->Number(LP_CTRLID) != 0 && !s.later.count(e.params->Number(LP_CTRLID)))
            s.later[e.params->Number(LP_CTRLID)] = e.line;
    // Groups are numbered apart from controls: a group and a control may share an id without a
    // report.
    std::map<int, int> groupIds;
    auto isImage = [](int t) { return t == LIT_IMAGE; };
    for (const LayoutEntry& e : entries) {
        if (e.type < 0) continue;
        const int id = e.params->Number(LP_CTRLID);
        const std::string name = e.keyword + " " + std::to_string(id);
        if (e.group) {
            if (id != 0 && groupIds.count(id))
                problems.push_back({e.line,
                    "duplicate group id " + std::to_string(id) + " (first on line " + std::to_string(groupIds[id])
                        + ")"});
            if (id != 0 && !groupIds.count(id)) groupIds[id] = e.line;
            // Slots are tested one by one, so gaps between the references are allowed.
            for (int slot = LP_REFA; slot < LAYOUT_PARAM_COUNT; ++slot) {
                if (!e.params->Get(slot)[0]) continue;
                if (e.type == LGT_TOGGLEGROUP) {
                    if (CheckRef(
                            s, e, slot, "a TOGGLEBUTTON", [](int t) { return t == LIT_TOGGLEBUTTON; }, false))
                        TakeRouting(s, e, e.params->Number(slot), "toggle group on line " + std::to_string(e.line));
                } else if (CheckRef(
                               s, e, slot, "a control", [](int) { return true; }, false)) {
                    // A plain group answers nothing, but it does replace the router.
                    const int member = e.params->Number(slot);
                    auto r = s.router.find(member);
                    if (r != s.router.end())
                        problems.push_back({e.line,
                            "control group on line " + std::to_string(e.line) + " takes over the routing of control "
                                + std::to_string(member) + " from " + r->second});
                    // From here on nothing is recorded as routing the member, so a later toggle
                    // group or spinner takes it without a report.
                    s.router.erase(member);
                }
            }
            continue;
        }
        bool ok = true;
        const bool texted
            = e.type == LIT_TEXT || e.type == LIT_TEXTBOX || e.type == LIT_POPBUTTON || e.type == LIT_TOGGLEBUTTON;
        // An oversized text is reported but does not clear ok, since the control is still made, at
        // the smaller size.
        if (texted && e.params->Number(LP_SIZE) > LAYOUT_MAX_TEXT_SIZE)
            problems.push_back({e.paramLine[LP_SIZE] ? e.paramLine[LP_SIZE] : e.line,
                "SIZE=" + std::to_string(e.params->Number(LP_SIZE)) + " is larger than "
                    + std::to_string(LAYOUT_MAX_TEXT_SIZE) + ": drawn at " + std::to_string(LAYOUT_MAX_TEXT_SIZE)});
        switch (e.type) {
        case LIT_IMAGEREF:
        case LIT_TEXTBOX:
            ok = CheckRef(s, e, LP_REFA, "an IMAGE", isImage, true);
            break;
        case LIT_POPBUTTON:
        case LIT_TOGGLEBUTTON:
            ok = CheckRef(s, e, LP_REFA, "an IMAGE", isImage, true);
            // The check stands before "&& ok" so that it runs even when REFA has failed; both bad
            // references are then reported in one go.
            ok = CheckRef(s, e, LP_REFB, "an IMAGE", isImage, true) && ok;
            break;
        case LIT_SPINNER: {
            ok = CheckRef(
                s, e, LP_REFA, "a TEXTBOX", [](int t) { return t == LIT_TEXTBOX; }, true);
            const bool hasUp = e.params->Get(LP_REFB)[0] != 0;
            const bool hasDown = e.params->Get(LP_REFC)[0] != 0;
            // The areas are checked below as not needed, because either one will do, so the lack
            // of both has to be reported here.
            if (!hasUp && !hasDown) {
                problems.push_back({e.line, "SPINNER needs REFB or REFC (an ACTIVEAREA)"});
                ok = false;
            }
            const bool up = hasUp && CheckRef(s, e, LP_REFB, "an ACTIVEAREA", IsArea, false);
            const bool down = hasDown && CheckRef(s, e, LP_REFC, "an ACTIVEAREA", IsArea, false);
            // One usable area is enough: a bad REFB is reported, but the spinner is still made if
            // REFC serves.
            if (!up && !down) ok = false;
            // A spinner that will not be made must not take over any routing.
            if (ok) {
                const std::string by = "spinner " + std::to_string(id) + " on line " + std::to_string(e.line);
                TakeRouting(s, e, e.params->Number(LP_REFA), by);
                if (up) TakeRouting(s, e, e.params->Number(LP_REFB), by);
                if (down) TakeRouting(s, e, e.params->Number(LP_REFC), by);
            }
            break;
        }
        default:
            break;
        }
        if (s.later.count(id) && s.later[id] == e.line) s.later.erase(id);
        if (!ok) continue;
        // Neither id 0 nor a duplicate enters made, so references are judged by the type of the
        // first item with that id.
        if (id == 0)
            problems.push_back({e.line, name + ": control id 0 sends no commands and cannot be looked up"});
        else if (s.made.count(id))
            problems.push_back({e.line, "duplicate control id " + std::to_string(id)});
        else
            s.made[id] = e.type;
    }
    if (made)
        for (const auto& m : s.made) made->push_back(m.first);
}
