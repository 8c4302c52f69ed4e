// The layout file format and its parser.
//
// A layout file lists control entries. For the people who write them:
//
//   * a comment runs from a '*' where a token would begin to the line's end
//   IMAGE:       "CTRLID=10" "FILE=okbutton.pcx"
//   IMAGE:       "CTRLID=11" "FILE=okbutton_down.pcx"
//   POPBUTTON:   "CTRLID=9500" "REFA=10" "REFB=11" "X=260" "Y=300" "Z=10"
//                "TEXT=OK" "SIZE=20" "COLOR=16777215"
//   TEXT:        "CTRLID=9400" "TEXT=Do|you|want|to|exit?" "WIDTH=400" "HEIGHT=60"
//   GROUP(TOGGLEGROUP): "CTRLID=1" "MODE=1" "REFA=20" "REFB=21"
//
// Bytes outside 0x21..0x7E separate tokens, so a value holds no blank:
// write '|' for a blank, '`' for a double quote and "\n" for a line break.
// A control token ends with ':' (IMAGE, IMAGEREF, TEXT, TEXTBOX, ACTIVEAREA,
// POPBUTTON, TOGGLEBUTTON, SPINNER, TIMER, GROUP(CTRLGROUP),
// GROUP(TOGGLEGROUP); any case); its parameters "TAG=value" follow it up to
// the next control token. Tags (any case) are the LAYOUT_PARAM_TOKENS; a
// repeated tag keeps its last value; a value keeps at most 511 characters.
// A reference (REFA..REFZ) names a control made earlier in the same layer.
// Numbers are decimal. A file holds at most 65,536 bytes.
//
// The parser never trusts the file: every read is bounded, and everything
// it cannot use is reported as a problem with its line. A NUL byte only
// separates tokens, and a file that ends inside a parameter loses only that
// parameter: the rest of the file is used.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

constexpr size_t LAYOUT_MAX_FILE = 65536;
constexpr int LAYOUT_PARAM_COUNT = 46;
constexpr size_t LAYOUT_VALUE_ROOM = 512; // 511 characters and the NUL
constexpr int LAYOUT_ITEM_TYPES = 9;
constexpr int LAYOUT_GROUP_TYPES = 2;
// The largest text size a layout may ask for: a letter taller than the
// screen shows nothing more, and fitting a text down from a size far past
// it (SIZE=999999) would hold the page for seconds. A larger SIZE is drawn
// at this one and reported.
constexpr int LAYOUT_MAX_TEXT_SIZE = 480;

// Parameter slots, in the order of LAYOUT_PARAM_TOKENS.
enum LayoutParamSlot {
    LP_CTRLID,
    LP_SHOWSTATE,
    LP_X,
    LP_Y,
    LP_Z,
    LP_WIDTH,
    LP_HEIGHT,
    LP_FILE,
    LP_TEXT,
    LP_FONT,
    LP_SIZE,
    LP_FORMAT,
    LP_COLOR,
    LP_DISABLE,
    LP_VISIBLE,
    LP_MODE,
    LP_VALUE,
    LP_MIN,
    LP_MAX,
    LP_STEP,
    LP_REFA,
    LP_REFB,
    LP_REFC, // REFA .. REFZ are LP_REFA + 0 .. 25
};

// Item types (the control keywords, in order) and group types.
enum LayoutItemType {
    LIT_IMAGE,
    LIT_IMAGEREF,
    LIT_TEXT,
    LIT_TEXTBOX,
    LIT_ACTIVEAREA,
    LIT_POPBUTTON,
    LIT_TOGGLEBUTTON,
    LIT_SPINNER,
    LIT_TIMER,
};
enum LayoutGroupType { LGT_CTRLGROUP, LGT_TOGGLEGROUP };

extern const char* const LAYOUT_PARAM_TOKENS[LAYOUT_PARAM_COUNT];
extern const char* const LAYOUT_CONTROL_TOKENS[LAYOUT_ITEM_TYPES];
extern const char* const LAYOUT_GROUP_TOKENS[LAYOUT_GROUP_TYPES];

// One entry's parameters; every slot empty at the start of an entry.
struct _LayoutItemParam {
    char Value[LAYOUT_PARAM_COUNT][LAYOUT_VALUE_ROOM];
    const char* Get(int slot) const { return Value[slot]; }
    // The slot read as a decimal number (0 when empty or not a number).
    int Number(int slot) const;
    void Set(int slot, const char* value);
};

// The SIZE of a text, caption or text box as it is drawn: at most
// LAYOUT_MAX_TEXT_SIZE (below 1 the control takes its own default).
int LayoutTextSize(const _LayoutItemParam& params);

// A decimal integer: optional blanks and sign, digits up to the first other
// character; 0 when there are none; kept within the int range.
int LayoutNumber(const char* text);

struct _LayoutToken {
    std::string text;
    int line;
    _LayoutToken* next;
};

struct LayoutProblem {
    int line; // 0: the file as a whole
    std::string reason;
};

// One control or group entry of a file.
struct LayoutEntry {
    int line = 0;
    bool group = false;
    int type = -1; // item or group type; -1 for an unknown keyword
    std::string keyword;
    std::unique_ptr<_LayoutItemParam> params;
    int paramLine[LAYOUT_PARAM_COUNT] = {}; // where each slot was set (0: not)
};

class LayoutParser {
public:
    static int IsAtom(char c);
    static int IsValidToken(const char* token);
    static int IsControlToken(const char* token);
    static int IsGroupToken(const char* token);
    static int IsParameterToken(const char* token);
    // The next token from pos on (comments skipped, line counted); false at
    // the end of the data.
    static bool GetNextToken(const char* data, size_t size, size_t& pos, int& line, std::string& token);
    // The kept tokens of the data; dropped ones are reported.
    static _LayoutToken* MakeTokenList(const char* data, size_t size, std::vector<LayoutProblem>* problems);
    static void DeleteTokenList(_LayoutToken* list);
    // Tag and value of a parameter token.
    static std::string GetParamTokenTag(const char* token);
    static std::string GetParamTokenValue(const char* token);
    // Fills block from the parameter tokens after cursor (moved past them).
    static void ProcessParamTokens(_LayoutToken*& cursor, LayoutEntry& entry, std::vector<LayoutProblem>* problems);
    // The entries of the token list.
    static void ProcessTokenList(
        _LayoutToken* list, std::vector<LayoutEntry>& entries, std::vector<LayoutProblem>* problems);
    // Type of a control or group keyword token, -1 when unknown.
    static int ItemType(const char* token);
    static int GroupType(const char* token);
};

// Cuts a file image into entries. False when the data cannot be a layout
// (over the size limit): the reason is the first problem and no entry is
// returned.
bool ParseLayoutData(
    const char* data, size_t size, std::vector<LayoutEntry>& entries, std::vector<LayoutProblem>& problems);

// Reads a layout file with its size limit: the bytes, or false with the
// reason ("missing", "larger than 65536 bytes", ...).
enum class LayoutRead { Ok, Missing, TooLarge, Failed };
LayoutRead ReadLayoutFile(const std::string& path, std::string& data, std::string& error);

// Checks what creating the entries in one layer would do, without making
// anything: references to missing, later or wrong kinds of controls,
// control id 0, duplicate ids, a text SIZE past LAYOUT_MAX_TEXT_SIZE,
// and a group or spinner taking over the
// routing of a control that a toggle group or spinner already routes.
// made, when given, receives the ids of the controls that would be made.
void CheckLayoutEntries(
    const std::vector<LayoutEntry>& entries, std::vector<LayoutProblem>& problems, std::vector<int>* made = nullptr);
