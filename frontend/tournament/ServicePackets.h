// The service packets' layouts: one field table per packet (or per entry of
// a packet that repeats one), from which the handlers read and write.
//
// A field is named, placed and sized once, here; a handler names the field
// (`Get<TournPacket::Game>(p, n)`), never its offset. Every table is checked
// while compiling: its fields follow one another without gap or overlap from
// the end of the header (or the entry's start) to the packet's (or entry's)
// length, a number field is as wide as its kind, and an accessor takes only a
// field of its own kind. Bytes a packet leaves unused are fields too (kind
// Unused), so that the tables cover each packet whole.
//
// Reads go through PacketU16/PacketU32/PacketText and so never pass the
// received length (a field beyond it reads as zero or empty); writes assume
// the buffer holds the whole packet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "RallyvantaSocket.h"

// Get returns the signed kinds as uint32_t too, so a handler casts for itself, as
// Process_Login_Request does with int16_t for the minute. Text, Bytes and the number kinds decide
// which accessors accept a field; Unused is accepted by none.
enum class FieldKind : uint8_t {
    U8,
    I8,
    U16,
    I16,
    U32,
    I32,
    Text,   // NUL-padded, at most Size - 1 characters
    Bytes,  // raw bytes, no terminator
    Unused, // bytes the packet leaves zero (or, in a request, does not read)
};

// The accessors take a field as a template argument by reference, so it must be a static object,
// and constexpr for its offset and size to be known while compiling. Name plays no part in
// reading, writing or the checks here.
struct PacketField {
    const char* Name;
    uint16_t Offset; // from the packet's (or entry's) first byte
    uint16_t Size;   // of one element
    FieldKind Kind;
    uint16_t Count = 1; // elements, one after another

    // The first byte after the last element, and so the offset of the next field: the tournament's
    // Group, 3 elements of 51 from 192, ends at 345, where Prize begins.
    constexpr uint16_t End() const { return uint16_t(Offset + Size * Count); }
};

// 0 stands for the kinds without a fixed width, Text, Bytes and Unused; the accessors and
// TilesExactly use it to tell number fields from the others.
constexpr uint16_t KindWidth(FieldKind k)
{
    return k == FieldKind::U8 || k == FieldKind::I8  ? 1
        : k == FieldKind::U16 || k == FieldKind::I16 ? 2
        : k == FieldKind::U32 || k == FieldKind::I32 ? 4
                                                     : 0;
}

// The fields lie one after another from `start` to `end`, each number field
// as wide as its kind.
template <size_t N> constexpr bool TilesExactly(const PacketField (&fields)[N], uint16_t start, uint16_t end)
{
    // This is where the next field must begin. For the login request it starts at 4, Minute lies
    // there and moves it to 6, and 6 equals the packet's length, so the table holds. Fields must
    // be listed in the order of their offsets.
    uint16_t at = start;
    for (const PacketField& f : fields) {
        // A gap, an overlap and a wrong order all show as an unexpected offset. An empty field
        // would not disturb the offsets, so it is refused separately.
        if (f.Offset != at || f.Size == 0 || f.Count == 0) return false;
        if (KindWidth(f.Kind) != 0 && KindWidth(f.Kind) != f.Size) return false;
        at = f.End();
    }
    // Catches a field missing at the end, or a length constant not changed along with the table.
    return at == end;
}

namespace packet_detail {
constexpr bool IsNumber(FieldKind k, uint16_t width)
{
    return KindWidth(k) == width;
}
} // namespace packet_detail

// Number fields; `i` picks an element of a repeated field.
template <const PacketField& F> uint32_t Get(const uint8_t* p, size_t limit, unsigned i = 0)
{
    static_assert(KindWidth(F.Kind) != 0, "a number field");
    // The index is not checked against Count, so the caller must keep it below that. Element 3 of
    // RankEntry::Score lies at 14 + 4 * 3 = 26. For an entry, p is the entry's start and the limit
    // counts from there.
    const size_t off = F.Offset + size_t(F.Size) * i;
    if (F.Size == 1) return off < limit ? p[off] : 0;
    if (F.Size == 2) return PacketU16(p, off, limit);
    return PacketU32(p, off, limit);
}

template <const PacketField& F> void Put(uint8_t* p, uint32_t v, unsigned i = 0)
{
    // The value is cut to the field's width without a check: 300 put into a one-byte field is
    // stored as 44.
    static_assert(KindWidth(F.Kind) != 0, "a number field");
    const size_t off = F.Offset + size_t(F.Size) * i;
    if (F.Size == 1)
        p[off] = uint8_t(v);
    else if (F.Size == 2)
        PutU16(p, off, uint16_t(v));
    else
        PutU32(p, off, v);
}

// Text fields.
template <const PacketField& F> void GetText(const uint8_t* p, size_t limit, char* out, size_t outSize, unsigned i = 0)
{
    static_assert(F.Kind == FieldKind::Text, "a text field");
    PacketText(p, F.Offset + size_t(F.Size) * i, F.Size, limit, out, outSize);
}

// Hands the field's place and width to the plain function of the same name. That call cannot come
// back to this template, as F cannot be deduced from its arguments.
template <const PacketField& F> void PutText(uint8_t* p, const char* text, unsigned i = 0)
{
    static_assert(F.Kind == FieldKind::Text, "a text field");
    ::PutText(p, F.Offset + size_t(F.Size) * i, F.Size, text);
}

// Raw byte fields: exactly Size bytes copied in.
template <const PacketField& F> void PutBytes(uint8_t* p, const void* bytes)
{
    // One element is copied whatever Count says: for GamePricingPacket::Pairs that would be 2
    // bytes, not 202. The source must have Size readable bytes, as a NUL in it does not end the
    // copy.
    static_assert(F.Kind == FieldKind::Bytes, "a byte field");
    memcpy(p + F.Offset, bytes, F.Size);
}

// For writers that fill a field in place, such as the hardware ID of the login reply. The pointer
// carries no length, so the caller must keep to the field's size.
template <const PacketField& F> uint8_t* At(uint8_t* p)
{
    static_assert(F.Kind == FieldKind::Bytes || F.Kind == FieldKind::Text, "a byte or text field");
    return p + F.Offset;
}

// Every packet's header, and the goodbye (65281) ---------------------------

struct PacketHeader {
    static constexpr PacketField Type{"type", 0, 2, FieldKind::U16};
    static constexpr PacketField Length{"total length", 2, 2, FieldKind::U16};
    static constexpr PacketField kFields[] = {Type, Length};
};
static_assert(TilesExactly(PacketHeader::kFields, 0, kPacketHeader), "packet header");

// The length is the whole packet's, header included, so a bare packet has 4. It is stored in 16
// bits and must stay below 65536.
inline void PutHeader(uint8_t* p, uint16_t type, size_t length)
{
    Put<PacketHeader::Type>(p, type);
    Put<PacketHeader::Length>(p, uint16_t(length));
}

struct GoodbyePacket {
    // The text runs to its NUL; it is read as far as a goodbye text may be
    // long: 199 characters, as many as a line of the call may hold.
    static constexpr PacketField Text{"goodbye text", 4, 200, FieldKind::Text};
    static constexpr PacketField kFields[] = {Text};
};
// The text's length varies, so there is no kLength and the table is checked against its own end,
// 204. That still proves that the text starts right after the header.
static_assert(TilesExactly(GoodbyePacket::kFields, kPacketHeader, GoodbyePacket::Text.End()), "goodbye");

// Login (17, 18) ------------------------------------------------------------

struct LoginRequestPacket {
    // Signed, so that a negative value can be told from a minute; Process_Login_Request acts on 0
    // to 59.
    static constexpr PacketField Minute{"server minute", 4, 2, FieldKind::I16};
    static constexpr PacketField kFields[] = {Minute};
    static constexpr uint16_t kLength = 6; // 4 when the service sends no minute
};
static_assert(TilesExactly(LoginRequestPacket::kFields, kPacketHeader, LoginRequestPacket::kLength), "login request");

struct LoginReplyPacket {
    // Some numbers of this reply lie at odd offsets, such as Major at 59, so they must be written
    // through Put and not through a struct laid over the buffer.
    static constexpr PacketField Version{"protocol version", 4, 2, FieldKind::U16};
    static constexpr PacketField Serial{"serial number", 6, 16, FieldKind::Text};
    // Bytes and not Text, because the login text is written straight into the field through At.
    static constexpr PacketField LoginText{"login text", 22, 28, FieldKind::Bytes};
    static constexpr PacketField HardwareId{"hardware id", 50, 8, FieldKind::Bytes};
    static constexpr PacketField Gap58{"zero", 58, 1, FieldKind::Unused};
    static constexpr PacketField Major{"software major", 59, 4, FieldKind::I32};
    static constexpr PacketField Minor{"software minor", 63, 4, FieldKind::I32};
    static constexpr PacketField Check{"login check", 67, 9, FieldKind::Bytes};
    static constexpr PacketField Time{"machine time", 76, 4, FieldKind::I32};
    // 0 means that the service issued no account, and the three fields after it then stay zero.
    static constexpr PacketField Account{"service account", 80, 1, FieldKind::U8};
    static constexpr PacketField AccessNumber{"access number", 81, 15, FieldKind::Bytes};
    static constexpr PacketField UserName{"user name", 96, 25, FieldKind::Bytes};
    static constexpr PacketField Password{"password", 121, 25, FieldKind::Bytes};
    static constexpr PacketField PartNo{"part number", 146, 8, FieldKind::Bytes};
    static constexpr PacketField Blank{"blank", 154, 1, FieldKind::U8};
    static constexpr PacketField PartRev{"part revision", 155, 4, FieldKind::Bytes};
    static constexpr PacketField Tail{"zero", 159, 7, FieldKind::Unused};
    static constexpr PacketField kFields[] = {Version, Serial, LoginText, HardwareId, Gap58, Major, Minor, Check, Time,
        Account, AccessNumber, UserName, Password, PartNo, Blank, PartRev, Tail};
    static constexpr uint16_t kLength = 166;
};
static_assert(TilesExactly(LoginReplyPacket::kFields, kPacketHeader, LoginReplyPacket::kLength), "login reply");

// Tournaments (33) and the tournament list (66) ------------------------------

struct TournPacket {
    static constexpr PacketField Id{"ID", 4, 4, FieldKind::U32};
    static constexpr PacketField Game{"GAME", 8, 4, FieldKind::U32};
    // Decides whether Process_Tourn_Request closes, deletes, inserts or updates the tournament.
    static constexpr PacketField Status{"STATUS", 12, 4, FieldKind::U32};
    // Start, End and ShowDate are seconds relative to the machine's time when the request is
    // handled, and may be negative: -60 is a minute ago.
    static constexpr PacketField Start{"START", 16, 4, FieldKind::I32};
    static constexpr PacketField End{"END", 20, 4, FieldKind::I32};
    static constexpr PacketField Credits{"CREDITS", 24, 4, FieldKind::U32};
    static constexpr PacketField GameOpts{"GAMEOPTS", 28, 4, FieldKind::U32};
    static constexpr PacketField Name{"NAME", 32, 51, FieldKind::Text};
    static constexpr PacketField Desc{"DESC", 83, 101, FieldKind::Text};
    static constexpr PacketField RandSeed{"RANDSEED", 184, 4, FieldKind::U32};
    static constexpr PacketField SeedInc{"SEEDINC", 188, 4, FieldKind::U32};
    static constexpr PacketField Group{"GROUP1-3", 192, 51, FieldKind::Text, 3};
    static constexpr PacketField Prize{"PRIZE1-3", 345, 51, FieldKind::Text, 3};
    static constexpr PacketField ShowDate{"SHOWDATE", 498, 4, FieldKind::I32};
    static constexpr PacketField kFields[]
        = {Id, Game, Status, Start, End, Credits, GameOpts, Name, Desc, RandSeed, SeedInc, Group, Prize, ShowDate};
    static constexpr uint16_t kLength = 502;
};
static_assert(TilesExactly(TournPacket::kFields, kPacketHeader, TournPacket::kLength), "tournament packet");

struct ListReplyPacket {
    static constexpr PacketField MaxPlayerId{"highest player id", 4, 4, FieldKind::U32};
    static constexpr PacketField MaxLocationId{"highest location id", 8, 4, FieldKind::U32};
    static constexpr PacketField LastUpdt{"LASTUPDT", 12, 9, FieldKind::Text};
    static constexpr PacketField Gap21{"zero", 21, 1, FieldKind::Unused};
    // The three arrays run in parallel: element i of each belongs to the same tournament, and
    // slots not filled are zero. Ten elements of 4 bytes take 40, which puts the arrays at 22, 62
    // and 102 and the packet's end at 142.
    static constexpr PacketField TournId{"tournament ids", 22, 4, FieldKind::U32, 10};
    static constexpr PacketField TotCredits{"TOTCREDITS", 62, 4, FieldKind::U32, 10};
    static constexpr PacketField TotPlays{"TOTPLAYS", 102, 4, FieldKind::U32, 10};
    static constexpr PacketField kFields[]
        = {MaxPlayerId, MaxLocationId, LastUpdt, Gap21, TournId, TotCredits, TotPlays};
    static constexpr uint16_t kLength = 142;
};
static_assert(TilesExactly(ListReplyPacket::kFields, kPacketHeader, ListReplyPacket::kLength), "list reply");

// Players (81, 82, 129) ------------------------------------------------------

// The service's answer for the new player sent last.
struct NewPlayerAnswerPacket {
    // The handler refuses 0. Otherwise the player's record and, unless the player is turned down,
    // the scores move to this ID.
    static constexpr PacketField Id{"permanent ID", 4, 4, FieldKind::U32};
    static constexpr PacketField Language{"LANGUAGE", 8, 4, FieldKind::U32};
    // An empty handle or PIN turns the player down, and the machine deletes the record.
    static constexpr PacketField Handle{"HANDLE", 12, 13, FieldKind::Text};
    static constexpr PacketField Pin{"PIN", 25, 5, FieldKind::Text};
    static constexpr PacketField City{"CITY", 30, 31, FieldKind::Text};
    static constexpr PacketField State{"STATE", 61, 36, FieldKind::Text};
    static constexpr PacketField DateAdded{"DATEADDED", 97, 9, FieldKind::Text};
    static constexpr PacketField LastUpdate{"LASTUPDATE", 106, 9, FieldKind::Text};
    // The new-player reply has BIRTHDAY in these bytes. The two layouts agree from LANGUAGE to
    // LASTUPDATE and part at 124, so one table cannot serve for the other.
    static constexpr PacketField Gap115{"not read", 115, 9, FieldKind::Unused};
    static constexpr PacketField Location{"LOCATION", 124, 4, FieldKind::U32};
    static constexpr PacketField kFields[]
        = {Id, Language, Handle, Pin, City, State, DateAdded, LastUpdate, Gap115, Location};
    static constexpr uint16_t kLength = 128;
};
static_assert(
    TilesExactly(NewPlayerAnswerPacket::kFields, kPacketHeader, NewPlayerAnswerPacket::kLength), "new-player answer");

struct NewPlayerReplyPacket {
    // The machine's own ID for the player until the service gives a permanent one. The answer does
    // not repeat it, so LoginRequests remembers which player was sent last.
    static constexpr PacketField TempId{"TEMPID", 4, 4, FieldKind::U32};
    static constexpr PacketField Language{"LANGUAGE", 8, 4, FieldKind::U32};
    static constexpr PacketField Handle{"HANDLE", 12, 13, FieldKind::Text};
    static constexpr PacketField Pin{"PIN", 25, 5, FieldKind::Text};
    static constexpr PacketField City{"CITY", 30, 31, FieldKind::Text};
    static constexpr PacketField State{"STATE", 61, 36, FieldKind::Text};
    static constexpr PacketField DateAdded{"DATEADDED", 97, 9, FieldKind::Text};
    static constexpr PacketField LastUpdate{"LASTUPDATE", 106, 9, FieldKind::Text};
    static constexpr PacketField Birthday{"BIRTHDAY", 115, 9, FieldKind::Text};
    static constexpr PacketField FirstName{"FIRSTNAME", 124, 21, FieldKind::Text};
    static constexpr PacketField LastName{"LASTNAME", 145, 21, FieldKind::Text};
    static constexpr PacketField Address{"ADDRESS", 166, 31, FieldKind::Text};
    static constexpr PacketField PostalCode{"POSTALCODE", 197, 17, FieldKind::Text};
    static constexpr PacketField Country{"COUNTRY", 214, 31, FieldKind::Text};
    static constexpr PacketField Phone{"PHONE", 245, 21, FieldKind::Text};
    static constexpr PacketField Email{"EMAIL", 266, 51, FieldKind::Text};
    static constexpr PacketField Optional{"OPTIONAL", 317, 51, FieldKind::Text};
    static constexpr PacketField Sex{"SEX", 368, 1, FieldKind::U8};
    static constexpr PacketField Tail{"zero", 369, 5, FieldKind::Unused};
    static constexpr PacketField kFields[] = {TempId, Language, Handle, Pin, City, State, DateAdded, LastUpdate,
        Birthday, FirstName, LastName, Address, PostalCode, Country, Phone, Email, Optional, Sex, Tail};
    // A player is sent at this full length; when none is left, the header alone goes out with the
    // same packet type.
    static constexpr uint16_t kLength = 374;
};
static_assert(
    TilesExactly(NewPlayerReplyPacket::kFields, kPacketHeader, NewPlayerReplyPacket::kLength), "new-player reply");

// One entry of the players packet (129), entries from offset 4.
struct PlayerEntry {
    static constexpr PacketField Id{"ID", 0, 4, FieldKind::U32};
    static constexpr PacketField Language{"LANGUAGE", 4, 4, FieldKind::U32};
    static constexpr PacketField Handle{"HANDLE", 8, 13, FieldKind::Text};
    static constexpr PacketField Pin{"PIN", 21, 5, FieldKind::Text};
    static constexpr PacketField City{"CITY", 26, 31, FieldKind::Text};
    static constexpr PacketField State{"STATE", 57, 36, FieldKind::Text};
    static constexpr PacketField Location{"LOCATION", 93, 4, FieldKind::U32};
    static constexpr PacketField kFields[] = {Id, Language, Handle, Pin, City, State, Location};
    // Entries follow one another without padding, the first at 4 and the second at 101, so their
    // numbers may lie at odd offsets.
    static constexpr uint16_t kLength = 97;
};
static_assert(TilesExactly(PlayerEntry::kFields, 0, PlayerEntry::kLength), "player entry");

// Scores out (104) and rankings in (115) -------------------------------------

struct LocalScoreEntry {
    static constexpr PacketField TournId{"TOURNID", 0, 4, FieldKind::U32};
    static constexpr PacketField PlayerId{"PLAYERID", 4, 4, FieldKind::U32};
    // Plays since the record was last packed; the stored count is cleared as the entry is built.
    static constexpr PacketField NewPlays{"NEWPLAYS", 8, 4, FieldKind::U32};
    // Score j goes with score time j; a time of 0 marks a slot that carries no score.
    static constexpr PacketField Score{"scores", 12, 4, FieldKind::U32, 5};
    static constexpr PacketField ScoreDate{"score times", 32, 4, FieldKind::U32, 5};
    static constexpr PacketField kFields[] = {TournId, PlayerId, NewPlays, Score, ScoreDate};
    // Build_Local_Scores_Packet steps through its buffer by the same constant, so the fields must
    // end exactly there, at 52.
    static constexpr uint16_t kLength = kLocalScoreEntry;
};
static_assert(TilesExactly(LocalScoreEntry::kFields, 0, LocalScoreEntry::kLength), "local score entry");

struct RankEntry {
    // The handler takes 0 to 2 and passes over other values. Being 2 bytes wide, this field leaves
    // the 4-byte numbers after it off their natural boundaries.
    static constexpr PacketField Group{"group", 0, 2, FieldKind::I16};
    static constexpr PacketField TournId{"tournament ID", 2, 4, FieldKind::U32};
    static constexpr PacketField PlayerId{"player ID", 6, 4, FieldKind::U32};
    // The rank asked for; the handler raises it by one at a time while another player holds it.
    static constexpr PacketField Rank{"rank", 10, 4, FieldKind::U32};
    static constexpr PacketField Score{"scores", 14, 4, FieldKind::U32, 5};
    static constexpr PacketField kFields[] = {Group, TournId, PlayerId, Rank, Score};
    static constexpr uint16_t kLength = 34;
    // StoreRankings counts skipped entries towards this limit too. With the header, 481 entries
    // take 4 + 481 * 34 = 16358 bytes.
    static constexpr int kMaxEntries = 481;
};
static_assert(TilesExactly(RankEntry::kFields, 0, RankEntry::kLength), "rank entry");

// Books (194, 195, 202) ------------------------------------------------------

// The current and the lifetime books: this head, then the game entries, then
// zero bytes (kTail) to the total length.
struct BooksPacket {
    static constexpr PacketField GameCount{"game entries", 4, 2, FieldKind::U16};
    static constexpr PacketField CoinCredits{"coin credits", 6, 4, FieldKind::U32};
    static constexpr PacketField AddedCredits{"added credits", 10, 4, FieldKind::U32};
    static constexpr PacketField FreePlayCredits{"free-play credits", 14, 4, FieldKind::U32};
    static constexpr PacketField Gap18{"zero", 18, 8, FieldKind::Unused};
    static constexpr PacketField CoinCount{"coin counts", 26, 2, FieldKind::I16, 6};
    static constexpr PacketField TournPlays{"tournament plays", 38, 4, FieldKind::U32};
    static constexpr PacketField TournCredits{"tournament credits", 42, 4, FieldKind::U32};
    static constexpr PacketField Year{"year", 46, 2, FieldKind::U16};
    static constexpr PacketField Month{"month", 48, 2, FieldKind::U16};
    static constexpr PacketField MonthCredits{"credits of the month", 50, 4, FieldKind::U32};
    // The previous month has a year of its own because the two months may lie in different years,
    // as January and the December before it do.
    static constexpr PacketField PrevYear{"year of the previous month", 54, 2, FieldKind::U16};
    static constexpr PacketField PrevMonth{"previous month", 56, 2, FieldKind::U16};
    static constexpr PacketField PrevMonthCredits{"credits of the previous month", 58, 4, FieldKind::U32};
    static constexpr PacketField kFields[] = {GameCount, CoinCredits, AddedCredits, FreePlayCredits, Gap18, CoinCount,
        TournPlays, TournCredits, Year, Month, MonthCredits, PrevYear, PrevMonth, PrevMonthCredits};
    // The first game entry starts here, and entry i lies at 62 + 23 * i.
    static constexpr uint16_t kHeadLength = 62;
    // With 10 game entries the packet comes to 62 + 230 + 1012 = 1304 bytes.
    static constexpr uint16_t kTail = 1012;
};
static_assert(TilesExactly(BooksPacket::kFields, kPacketHeader, BooksPacket::kHeadLength), "books head");

struct BooksGameEntry {
    static constexpr PacketField Game{"game", 0, 1, FieldKind::U8};
    static constexpr PacketField Price{"price", 1, 1, FieldKind::U8};
    static constexpr PacketField Share{"share", 2, 1, FieldKind::U8};
    // The counts from here on have 16 bits, so Put keeps just the low part of a larger number:
    // 70000 would go out as 4464.
    static constexpr PacketField Plays{"plays", 3, 2, FieldKind::U16};
    static constexpr PacketField Credits{"credits", 5, 2, FieldKind::U16};
    static constexpr PacketField MinTime{"shortest", 7, 2, FieldKind::U16};
    static constexpr PacketField MaxTime{"longest", 9, 2, FieldKind::U16};
    static constexpr PacketField AvgTime{"average", 11, 2, FieldKind::U16};
    static constexpr PacketField LinkPlays{"linked plays", 13, 2, FieldKind::U16};
    // Element i is for i + 1 players, so the plays of three players lie at 15 + 2 * 2 = 19.
    static constexpr PacketField PlayerPlays{"plays of 1-4 players", 15, 2, FieldKind::U16, 4};
    static constexpr PacketField kFields[]
        = {Game, Price, Share, Plays, Credits, MinTime, MaxTime, AvgTime, LinkPlays, PlayerPlays};
    static constexpr uint16_t kLength = 23;
};
static_assert(TilesExactly(BooksGameEntry::kFields, 0, BooksGameEntry::kLength), "books game entry");

struct AdditionalBooksEntry {
    static constexpr PacketField Code{"game code", 0, 1, FieldKind::U8};
    static constexpr PacketField Index{"index", 1, 1, FieldKind::U8};
    static constexpr PacketField Current{"current", 2, 4, FieldKind::U32};
    static constexpr PacketField Lifetime{"lifetime", 6, 4, FieldKind::U32};
    static constexpr PacketField Since{"since collected", 10, 4, FieldKind::U32};
    static constexpr PacketField kFields[] = {Code, Index, Current, Lifetime, Since};
    static constexpr uint16_t kLength = 14;
    static constexpr int kMaxEntries = 32;
};
static_assert(TilesExactly(AdditionalBooksEntry::kFields, 0, AdditionalBooksEntry::kLength), "additional books entry");

// Locations (209), machine options (177), call log (226) ---------------------

struct LocationEntry {
    static constexpr PacketField Id{"location ID", 0, 4, FieldKind::U32};
    static constexpr PacketField Name{"NAME", 4, 52, FieldKind::Text};
    static constexpr PacketField City{"CITY", 56, 31, FieldKind::Text};
    static constexpr PacketField State{"STATE", 87, 36, FieldKind::Text};
    static constexpr PacketField Country{"COUNTRY", 123, 31, FieldKind::Text};
    static constexpr PacketField kFields[] = {Id, Name, City, State, Country};
    static constexpr uint16_t kLength = 154;
};
static_assert(TilesExactly(LocationEntry::kFields, 0, LocationEntry::kLength), "location entry");

struct MachineOptionsPacket {
    // Element i is the flag of entry i + 2, which puts entry 2 at offset 4 and entry 14 at 16.
    static constexpr PacketField Skip{"skip flags of entries 2-14", 4, 1, FieldKind::U8, 13};
    static constexpr PacketField Line{"location lines", 17, 51, FieldKind::Text, 4};
    static constexpr PacketField kFields[] = {Skip, Line};
    static constexpr uint16_t kLength = 221;
};
static_assert(
    TilesExactly(MachineOptionsPacket::kFields, kPacketHeader, MachineOptionsPacket::kLength), "machine options");

struct CommLogEntry {
    static constexpr PacketField AttemptTime{"attempt time", 0, 4, FieldKind::U32};
    static constexpr PacketField SuccessTime{"success time", 4, 4, FieldKind::U32};
    static constexpr PacketField Retry{"retry byte", 8, 1, FieldKind::U8};
    // Signed, but Get would return it as 0 to 255: 0xFF must be cast to int8_t to read as -1.
    static constexpr PacketField Error{"error code", 9, 1, FieldKind::I8};
    static constexpr PacketField Info{"information", 10, 4, FieldKind::U32};
    static constexpr PacketField kFields[] = {AttemptTime, SuccessTime, Retry, Error, Info};
    static constexpr uint16_t kLength = 14;
    // A fixed number and not a limit: 4 + 14 * 14 gives exactly the 200 bytes checked below.
    static constexpr int kEntries = 14;
    static constexpr uint16_t kPacketLength = 200;
};
static_assert(TilesExactly(CommLogEntry::kFields, 0, CommLogEntry::kLength), "call log entry");
static_assert(
    kPacketHeader + CommLogEntry::kEntries * CommLogEntry::kLength == CommLogEntry::kPacketLength, "call log reply");

// Settings (513, 514, 529, 530, 545, 546, 2561, 2577) ------------------------

struct SetupOptionsPacket {
    static constexpr PacketField EroticGames{"adult games", 4, 1, FieldKind::U8};
    static constexpr PacketField AllowNudity{"nudity", 5, 1, FieldKind::U8};
    static constexpr PacketField Adult31{"adult option 31", 6, 1, FieldKind::U8};
    static constexpr PacketField StartHour{"adult start hour", 7, 1, FieldKind::U8};
    static constexpr PacketField EndHour{"adult end hour", 8, 1, FieldKind::U8};
    static constexpr PacketField Adult19{"adult option 19", 9, 1, FieldKind::U8};
    static constexpr PacketField Volume{"volume", 10, 1, FieldKind::I8};
    static constexpr PacketField EnableQuickops{"quick menu", 11, 1, FieldKind::U8};
    static constexpr PacketField Quickop{"quick-menu entries", 12, 1, FieldKind::U8, 5};
    static constexpr PacketField QuickopPin{"quick-menu code", 17, 4, FieldKind::U32};
    static constexpr PacketField AutoClear{"auto-clear", 21, 1, FieldKind::U8};
    static constexpr PacketField AutoClearWeeks{"auto-clear weeks", 22, 1, FieldKind::U8};
    // The 84 pairs take the bytes from 23 to 190. PutBytes would copy just the first pair, so the
    // others have to be reached through the pointer from At.
    static constexpr PacketField ClearList{"high-score clearing pairs", 23, 2, FieldKind::Bytes, 84};
    // Listed as Unused so that the accessors refuse it. Unlike the gaps named "zero" in other
    // packets, it stands for bytes of the request that stay in the reply.
    static constexpr PacketField Gap191{"request bytes kept", 191, 88, FieldKind::Unused};
    static constexpr PacketField Options{"option bytes", 279, 88, FieldKind::Bytes};
    static constexpr PacketField Tail{"request bytes kept", 367, 8, FieldKind::Unused};
    static constexpr PacketField kFields[] = {EroticGames, AllowNudity, Adult31, StartHour, EndHour, Adult19, Volume,
        EnableQuickops, Quickop, QuickopPin, AutoClear, AutoClearWeeks, ClearList, Gap191, Options, Tail};
    static constexpr uint16_t kReplyLength = 375;
};
static_assert(
    TilesExactly(SetupOptionsPacket::kFields, kPacketHeader, SetupOptionsPacket::kReplyLength), "setup options");

struct GamePricingPacket {
    // One byte for the game and one for its price, 101 times: 4 + 202 gives the reply length of
    // 206.
    static constexpr PacketField Pairs{"game and price", 4, 2, FieldKind::Bytes, 101};
    static constexpr PacketField kFields[] = {Pairs};
    static constexpr uint16_t kReplyLength = 206;
    // This is 54 bytes more than the reply length, so the two must not be taken for each other.
    static constexpr uint16_t kReplyBuffer = 260; // filled with 255 past the pairs
};
static_assert(TilesExactly(GamePricingPacket::kFields, kPacketHeader, GamePricingPacket::kReplyLength), "game pricing");

struct DialingOptionsPacket {
    static constexpr PacketField ModemInit{"ModemInit", 4, 100, FieldKind::Text};
    static constexpr PacketField DialPrefix{"DialPrefix", 104, 11, FieldKind::Text};
    // This is 41 bytes with the NUL, where the login reply has 15 raw bytes for the access number.
    // User name and password differ likewise, 41 here and 25 there.
    static constexpr PacketField AccessNumber{"AccessNumber", 115, 41, FieldKind::Text};
    static constexpr PacketField UserName{"UserName", 156, 41, FieldKind::Text};
    static constexpr PacketField Password{"Password", 197, 41, FieldKind::Text};
    static constexpr PacketField ServerAddress{"ServerAddress", 238, 41, FieldKind::Text};
    static constexpr PacketField Dns1{"Dns1", 279, 16, FieldKind::Text};
    static constexpr PacketField Dns2{"Dns2", 295, 16, FieldKind::Text};
    static constexpr PacketField Hour{"call-in hour", 311, 1, FieldKind::U8};
    static constexpr PacketField IncludeAreaCode{"IncludeAreaCode", 312, 1, FieldKind::U8};
    static constexpr PacketField WaitForDialTone{"WaitForDialTone", 313, 1, FieldKind::U8};
    static constexpr PacketField DialingMethod{"DialingMethod", 314, 1, FieldKind::U8};
    static constexpr PacketField kFields[] = {ModemInit, DialPrefix, AccessNumber, UserName, Password, ServerAddress,
        Dns1, Dns2, Hour, IncludeAreaCode, WaitForDialTone, DialingMethod};
    static constexpr uint16_t kLength = 315;
};
static_assert(
    TilesExactly(DialingOptionsPacket::kFields, kPacketHeader, DialingOptionsPacket::kLength), "dialing options");

struct LoginInfoPacket {
    // The name has 100 bytes here against 41 in the dialing options, so one that fits this field
    // may be too long for that one.
    static constexpr PacketField UserName{"user name", 4, 100, FieldKind::Text};
    // The password runs to the packet's end; it is read as far as a dial-up
    // text may be long.
    static constexpr PacketField Password{"password", 104, 41, FieldKind::Text};
    static constexpr PacketField kFields[] = {UserName, Password};
};
static_assert(TilesExactly(LoginInfoPacket::kFields, kPacketHeader, LoginInfoPacket::Password.End()), "login info");

struct BillingInfoPacket {
    // Raw bytes with no NUL promised, so a reader must take the length from the packet and not
    // from the text.
    static constexpr PacketField Text{"billing text", 4, 1500, FieldKind::Bytes};
    static constexpr PacketField kFields[] = {Text};
};
static_assert(TilesExactly(BillingInfoPacket::kFields, kPacketHeader, BillingInfoPacket::Text.End()), "billing");

// File transfer (257, 258, 273, 274, 289) -------------------------------------

struct FileRequestPacket {
    // The flag lies ahead of the path, so the path comes last and its width can follow
    // kXferNameMax without moving another field.
    static constexpr PacketField Reboot{"restart flag", 4, 1, FieldKind::U8};
    // Sized by the same constant as TransferRequests::XferName, so the longest path fits there
    // with its NUL.
    static constexpr PacketField Path{"path", 5, kXferNameMax + 1, FieldKind::Text};
    static constexpr PacketField kFields[] = {Reboot, Path};
};
static_assert(TilesExactly(FileRequestPacket::kFields, kPacketHeader, FileRequestPacket::Path.End()), "file request");

struct FileDataPacket {
    static constexpr PacketField Offset{"offset", 4, 4, FieldKind::U32};
    static constexpr PacketField FileSize{"file size", 8, 4, FieldKind::U32};
    static constexpr PacketField ChunkLength{"chunk length", 12, 4, FieldKind::U32};
    static constexpr PacketField kFields[] = {Offset, FileSize, ChunkLength};
    static constexpr uint16_t kHeadLength = 16; // the chunk's bytes follow
};
static_assert(TilesExactly(FileDataPacket::kFields, kPacketHeader, FileDataPacket::kHeadLength), "file data");
// Stops the build if kXferChunkMax is raised beyond what a packet can hold behind the 16 bytes of
// the head.
static_assert(FileDataPacket::kHeadLength + kXferChunkMax <= kPacketMax, "a whole chunk fits a packet");
