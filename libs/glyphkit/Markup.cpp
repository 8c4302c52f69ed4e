/*
 * Turns marked-up UTF-8 text into a flat list of characters that each carry their own style, and
 * escapes plain text so that it comes through that parse as written. Both public functions walk
 * the string and ask ReadTag at a '<' and ReadReference at a '&'. These two look ahead without
 * moving the caller's pointer; the caller then steps over the reported length or treats the
 * character as text. Sharing them keeps both directions agreed on what counts as markup. No state
 * outlives a call.
 */
#include "Markup.h"

#include "Utf8.h"

#include <cctype>
#include <cstring>

namespace glyphkit {

namespace {

// Longer "tags" are text; nothing the callers write comes near this.
constexpr size_t kMaxTag = 256;
// Deeper nesting is ignored rather than grown without bound.
constexpr size_t kMaxSpans = 64;

enum class TagKind { None, Bold, EndBold, Italic, EndItalic, Span, EndSpan, Break };

// The length is filled in for a closed but unrecognised tag too, so callers must test kind before
// using it. Black is a valid colour, so hasColour alone tells whether r, g and b mean anything.
struct Tag {
    TagKind kind = TagKind::None;
    size_t length = 0; // bytes including '<' and '>'
    bool hasColour = false;
    uint8_t r = 0, g = 0, b = 0;
};

// Gives -1 for anything but a hex digit. The cast is needed because tolower is undefined for a
// negative char.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = (char)tolower((unsigned char)c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A short colour has each digit doubled: "#f80" fills d with 15, 15, 8, 8, 0, 0 and gives 255,
// 136, 0. The tag is written only after every digit has passed.
bool ParseColour(const std::string& v, Tag& tag)
{
    if (v.empty() || v[0] != '#') return false;
    int d[6];
    if (v.size() == 7) {
        for (int i = 0; i < 6; i++)
            if ((d[i] = HexValue(v[1 + i])) < 0) return false;
    } else if (v.size() == 4) {
        for (int i = 0; i < 3; i++)
            if ((d[2 * i] = d[2 * i + 1] = HexValue(v[1 + i])) < 0) return false;
    } else {
        return false;
    }
    tag.r = (uint8_t)(d[0] * 16 + d[1]);
    tag.g = (uint8_t)(d[2] * 16 + d[3]);
    tag.b = (uint8_t)(d[4] * 16 + d[5]);
    tag.hasColour = true;
    return true;
}

// Attributes of a span: name="value" pairs. Any syntax error makes the whole
// tag plain text; unknown attributes are passed over.
bool ParseSpanAttributes(const std::string& body, Tag& tag)
{
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && isspace((unsigned char)body[i])) i++;
        if (i == body.size()) break;
        size_t nameStart = i;
        while (i < body.size() && (isalnum((unsigned char)body[i]) || body[i] == '_' || body[i] == '-')) i++;
        std::string name = body.substr(nameStart, i - nameStart);
        while (i < body.size() && isspace((unsigned char)body[i])) i++;
        if (name.empty() || i == body.size() || body[i] != '=') return false;
        i++;
        while (i < body.size() && isspace((unsigned char)body[i])) i++;
        if (i == body.size() || (body[i] != '"' && body[i] != '\'')) return false;
        // Only the kind of quote that opened the value ends it, so the other kind may stand
        // inside.
        char quote = body[i++];
        size_t end = body.find(quote, i);
        if (end == std::string::npos) return false;
        std::string value = body.substr(i, end - i);
        i = end + 1;
        for (char& c : name) c = (char)tolower((unsigned char)c);
        if (name == "foreground" || name == "color" || name == "fgcolor") {
            // Each colour attribute overwrites the one before, so the last wins; one malformed
            // colour rejects the whole tag.
            if (!ParseColour(value, tag)) return false;
        }
    }
    return true;
}

// Expects p to point at '<'. The search for '>' takes no notice of quotes, so a '>' inside an
// attribute value ends the tag early, and the unclosed quote then makes it plain text. The kMaxTag
// limit also bounds the work spent on a stray '<'.
Tag ReadTag(const char* p)
{
    Tag tag;
    const char* close = nullptr;
    for (size_t i = 1; i < kMaxTag && p[i]; i++) {
        // A second '<' makes the first one text, so a real tag after a loose "1 < 2" is still
        // found when the caller reaches it.
        if (p[i] == '<') return tag;
        if (p[i] == '>') {
            close = p + i;
            break;
        }
    }
    if (!close) return tag;
    std::string body(p + 1, close);
    // Tag names match in any case, but attributes are parsed from body, which keeps the values as
    // written.
    std::string lower = body;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    tag.length = body.size() + 2;
    if (lower == "b")
        tag.kind = TagKind::Bold;
    else if (lower == "/b")
        tag.kind = TagKind::EndBold;
    else if (lower == "i")
        tag.kind = TagKind::Italic;
    else if (lower == "/i")
        tag.kind = TagKind::EndItalic;
    else if (lower == "/span")
        tag.kind = TagKind::EndSpan;
    else if (lower == "br" || lower == "br/" || lower == "br /")
        tag.kind = TagKind::Break;
    else if (lower.compare(0, 4, "span") == 0 && (lower.size() == 4 || isspace((unsigned char)lower[4]))
        && ParseSpanAttributes(body.substr(4), tag))
        tag.kind = TagKind::Span;
    return tag;
}

struct Entity {
    const char* name;
    char32_t code;
};
const Entity kEntities[] = {
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"nbsp", 0xA0},
};

// A character reference at p ('&'): its character and length, or length 0.
size_t ReadReference(const char* p, char32_t& code)
{
    const char* semi = nullptr;
    // The whole reference may take 12 bytes, which leaves ten between '&' and ';'; leading zeros
    // count too.
    for (size_t i = 1; i < 12 && p[i]; i++) {
        if (p[i] == ';') {
            semi = p + i;
            break;
        }
    }
    if (!semi) return 0;
    std::string body(p + 1, semi);
    size_t length = body.size() + 2;
    if (body.size() >= 2 && body[0] == '#') {
        bool hex = body[1] == 'x' || body[1] == 'X';
        size_t start = hex ? 2 : 1;
        if (start == body.size()) return 0;
        // For the body "#x41" the digits start at index 2 and give 4, then 4 * 16 + 1 = 65, the
        // letter A.
        uint32_t v = 0;
        for (size_t i = start; i < body.size(); i++) {
            int d = hex ? HexValue(body[i]) : (isdigit((unsigned char)body[i]) ? body[i] - '0' : -1);
            if (d < 0) return 0;
            v = v * (hex ? 16 : 10) + (uint32_t)d;
            // Testing after every digit keeps v small, so the next multiplication cannot overflow
            // 32 bits.
            if (v > 0x10FFFF) return 0;
        }
        if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        code = v;
        return length;
    }
    // Unlike tag names, entity names must match in exact case.
    for (const Entity& e : kEntities) {
        if (body == e.name) {
            code = e.code;
            return length;
        }
    }
    return 0;
}

} // namespace

std::vector<StyledChar> ParseMarkup(const char* text, bool markup)
{
    std::vector<StyledChar> out;
    if (!text) return out;
    // Counters rather than flags, so after two nested bold tags the first end tag leaves the text
    // bold.
    int bold = 0;
    int italic = 0;
    std::vector<Tag> spans;
    auto emit = [&](char32_t c) {
        StyledChar s{c, bold > 0, italic > 0, false, 0, 0, 0};
        // The innermost span that names a colour decides.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            if (it->hasColour) {
                s.coloured = true;
                s.r = it->r, s.g = it->g, s.b = it->b;
                break;
            }
        }
        out.push_back(s);
    };
    const char* p = text;
    while (*p) {
        if (*p == '\r') {
            p++;
            // A carriage return before a line feed is dropped and the line feed makes the break,
            // so the pair counts once; a lone one becomes a break itself.
            if (*p != '\n') emit('\n');
            continue;
        }
        if (*p == '\t') {
            p++;
            emit(' ');
            continue;
        }
        if (markup && *p == '<') {
            Tag tag = ReadTag(p);
            if (tag.kind != TagKind::None) {
                switch (tag.kind) {
                case TagKind::Bold:
                    bold++;
                    break;
                case TagKind::EndBold:
                    if (bold > 0) bold--;
                    break;
                case TagKind::Italic:
                    italic++;
                    break;
                case TagKind::EndItalic:
                    if (italic > 0) italic--;
                    break;
                case TagKind::Span:
                    // A span without a colour is pushed too, so that its end tag closes it and not
                    // the coloured span around it.
                    if (spans.size() < kMaxSpans) spans.push_back(tag);
                    break;
                case TagKind::EndSpan:
                    if (!spans.empty()) spans.pop_back();
                    break;
                case TagKind::Break:
                    emit('\n');
                    break;
                case TagKind::None:
                    break;
                }
                p += tag.length;
                continue;
            }
        }
        if (markup && *p == '&') {
            char32_t code;
            size_t length = ReadReference(p, code);
            if (length) {
                // The decoded character goes straight to the output and is not parsed again, so an
                // escaped '<' cannot open a tag.
                emit(code);
                p += length;
                continue;
            }
        }
        // A '<' or '&' that proved not to be markup also ends up here. The loop relies on this
        // call to move p forward.
        emit(DecodeUtf8(p));
    }
    return out;
}

// Recognised tags and references are copied byte for byte, so running the result through again
// changes nothing: "a & b" becomes "a &amp; b" and then stays so. Null gives an empty string.
std::string ConvertTextToMarkup(const char* text)
{
    std::string out;
    if (!text) return out;
    const char* p = text;
    while (*p) {
        if (*p == '<') {
            Tag tag = ReadTag(p);
            if (tag.kind != TagKind::None) {
                out.append(p, tag.length);
                p += tag.length;
            } else {
                out += "&lt;";
                p++;
            }
        } else if (*p == '>') {
            out += "&gt;";
            p++;
        } else if (*p == '&') {
            char32_t code;
            size_t length = ReadReference(p, code);
            if (length) {
                out.append(p, length);
                p += length;
            } else {
                out += "&amp;";
                p++;
            }
        } else {
            // Copying single bytes cannot split a character wrongly, as the bytes of a multi-byte
            // UTF-8 sequence are all 0x80 or above and never equal '<', '>' or '&'.
            out += *p++;
        }
    }
    return out;
}

} // namespace glyphkit
