// The service packets' field tables against the packets as the protocol lays
// them out, written here by hand: the compile-time checks catch a field out
// of step with its neighbours, these catch two fields of one width that
// traded places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServicePackets.h"

namespace {

// A field as the protocol places it: offset and whole width (all elements).
struct Placed {
    // Points at the packet's own static field description, so a Placed owns nothing and can be
    // copied freely.
    const PacketField* Field;
    uint16_t Offset;
    // Counts the bytes of an array field's elements together: the tournament's Group has three
    // texts of 51 bytes, so its width is 153.
    uint16_t Width;
};

// One packet or entry as the protocol has it. ByTable and ByHand both walk Fields in the same
// order, so a field gets the same number in both pictures and only its place can differ.
struct Layout {
    const char* Name;
    uint16_t Start;  // the header's end, or 0 for an entry
    uint16_t Length; // of the packet or entry (the part the table covers)
    std::vector<Placed> Fields;
};

// Field i's bytes hold i + 1, laid out once by the table and once by hand.
std::vector<uint8_t> ByTable(const Layout& l)
{
    // Zero means that no field claims the byte, which is why the numbering starts at 1. The
    // header's four bytes stay zero in a row that starts at 4. The longest row has 19 fields, so
    // each number fits in a byte.
    std::vector<uint8_t> b(l.Length, 0);
    for (size_t i = 0; i < l.Fields.size(); i++) {
        const PacketField& f = *l.Fields[i].Field;
        // A field that the table runs past Length is cut off here instead of written outside the
        // vector. The picture then hides the excess, and the width check in the test is what
        // reports it.
        for (uint16_t k = f.Offset; k < f.End() && k < l.Length; k++) b[k] = uint8_t(i + 1);
    }
    return b;
}

// Paints the same picture from the handwritten offsets and never looks at the PacketField, so an
// error in the table cannot reach both sides.
std::vector<uint8_t> ByHand(const Layout& l)
{
    std::vector<uint8_t> b(l.Length, 0);
    // There is no clipping here: a handwritten row must keep Offset + Width within Length, as the
    // tournament's last field does with 498 + 4 = 502.
    for (size_t i = 0; i < l.Fields.size(); i++)
        for (uint16_t k = l.Fields[i].Offset; k < l.Fields[i].Offset + l.Fields[i].Width; k++) b[k] = uint8_t(i + 1);
    return b;
}

// The expected layouts, typed in as plain numbers. They must not be derived from the tables, or
// the test would compare a table with itself. A field left out here is missing from both pictures
// and goes unchecked, so a field added to a packet needs its entry here too.
std::vector<Layout> Layouts()
{
    using LQ = LoginRequestPacket;
    using LR = LoginReplyPacket;
    using T = TournPacket;
    using L = ListReplyPacket;
    using A = NewPlayerAnswerPacket;
    using NR = NewPlayerReplyPacket;
    using PE = PlayerEntry;
    using LS = LocalScoreEntry;
    using RE = RankEntry;
    using B = BooksPacket;
    using BG = BooksGameEntry;
    using AB = AdditionalBooksEntry;
    using LE = LocationEntry;
    using MO = MachineOptionsPacket;
    using CL = CommLogEntry;
    using SO = SetupOptionsPacket;
    using GP = GamePricingPacket;
    using DO = DialingOptionsPacket;
    using LI = LoginInfoPacket;
    using BI = BillingInfoPacket;
    using FR = FileRequestPacket;
    using FD = FileDataPacket;
    using H = PacketHeader;
    using G = GoodbyePacket;
    // Packet offsets count from the first byte of the header, entry offsets from the entry's own
    // start. In each row the fields follow one another without a hole from Start to Length, so an
    // offset is the previous offset plus its width: in the tournament, Desc at 83 with 101 bytes
    // puts RandSeed at 184. Gaps and tails are listed as fields to keep that sum going.
    return {
        {"header", 0, 4, {{&H::Type, 0, 2}, {&H::Length, 2, 2}}},
        {"goodbye", 4, 204, {{&G::Text, 4, 200}}},
        {"login request", 4, 6, {{&LQ::Minute, 4, 2}}},
        {"login reply", 4, 166,
            {{&LR::Version, 4, 2}, {&LR::Serial, 6, 16}, {&LR::LoginText, 22, 28}, {&LR::HardwareId, 50, 8},
                {&LR::Gap58, 58, 1}, {&LR::Major, 59, 4}, {&LR::Minor, 63, 4}, {&LR::Check, 67, 9}, {&LR::Time, 76, 4},
                {&LR::Account, 80, 1}, {&LR::AccessNumber, 81, 15}, {&LR::UserName, 96, 25}, {&LR::Password, 121, 25},
                {&LR::PartNo, 146, 8}, {&LR::Blank, 154, 1}, {&LR::PartRev, 155, 4}, {&LR::Tail, 159, 7}}},
        {"tournament", 4, 502,
            {{&T::Id, 4, 4}, {&T::Game, 8, 4}, {&T::Status, 12, 4}, {&T::Start, 16, 4}, {&T::End, 20, 4},
                {&T::Credits, 24, 4}, {&T::GameOpts, 28, 4}, {&T::Name, 32, 51}, {&T::Desc, 83, 101},
                {&T::RandSeed, 184, 4}, {&T::SeedInc, 188, 4}, {&T::Group, 192, 153}, {&T::Prize, 345, 153},
                {&T::ShowDate, 498, 4}}},
        {"list reply", 4, 142,
            {{&L::MaxPlayerId, 4, 4}, {&L::MaxLocationId, 8, 4}, {&L::LastUpdt, 12, 9}, {&L::Gap21, 21, 1},
                {&L::TournId, 22, 40}, {&L::TotCredits, 62, 40}, {&L::TotPlays, 102, 40}}},
        {"new-player answer", 4, 128,
            {{&A::Id, 4, 4}, {&A::Language, 8, 4}, {&A::Handle, 12, 13}, {&A::Pin, 25, 5}, {&A::City, 30, 31},
                {&A::State, 61, 36}, {&A::DateAdded, 97, 9}, {&A::LastUpdate, 106, 9}, {&A::Gap115, 115, 9},
                {&A::Location, 124, 4}}},
        {"new-player reply", 4, 374,
            {{&NR::TempId, 4, 4}, {&NR::Language, 8, 4}, {&NR::Handle, 12, 13}, {&NR::Pin, 25, 5}, {&NR::City, 30, 31},
                {&NR::State, 61, 36}, {&NR::DateAdded, 97, 9}, {&NR::LastUpdate, 106, 9}, {&NR::Birthday, 115, 9},
                {&NR::FirstName, 124, 21}, {&NR::LastName, 145, 21}, {&NR::Address, 166, 31},
                {&NR::PostalCode, 197, 17}, {&NR::Country, 214, 31}, {&NR::Phone, 245, 21}, {&NR::Email, 266, 51},
                {&NR::Optional, 317, 51}, {&NR::Sex, 368, 1}, {&NR::Tail, 369, 5}}},
        {"player entry", 0, 97,
            {{&PE::Id, 0, 4}, {&PE::Language, 4, 4}, {&PE::Handle, 8, 13}, {&PE::Pin, 21, 5}, {&PE::City, 26, 31},
                {&PE::State, 57, 36}, {&PE::Location, 93, 4}}},
        {"local score entry", 0, 52,
            {{&LS::TournId, 0, 4}, {&LS::PlayerId, 4, 4}, {&LS::NewPlays, 8, 4}, {&LS::Score, 12, 20},
                {&LS::ScoreDate, 32, 20}}},
        {"rank entry", 0, 34,
            {{&RE::Group, 0, 2}, {&RE::TournId, 2, 4}, {&RE::PlayerId, 6, 4}, {&RE::Rank, 10, 4},
                {&RE::Score, 14, 20}}},
        {"books head", 4, 62,
            {{&B::GameCount, 4, 2}, {&B::CoinCredits, 6, 4}, {&B::AddedCredits, 10, 4}, {&B::FreePlayCredits, 14, 4},
                {&B::Gap18, 18, 8}, {&B::CoinCount, 26, 12}, {&B::TournPlays, 38, 4}, {&B::TournCredits, 42, 4},
                {&B::Year, 46, 2}, {&B::Month, 48, 2}, {&B::MonthCredits, 50, 4}, {&B::PrevYear, 54, 2},
                {&B::PrevMonth, 56, 2}, {&B::PrevMonthCredits, 58, 4}}},
        {"books game entry", 0, 23,
            {{&BG::Game, 0, 1}, {&BG::Price, 1, 1}, {&BG::Share, 2, 1}, {&BG::Plays, 3, 2}, {&BG::Credits, 5, 2},
                {&BG::MinTime, 7, 2}, {&BG::MaxTime, 9, 2}, {&BG::AvgTime, 11, 2}, {&BG::LinkPlays, 13, 2},
                {&BG::PlayerPlays, 15, 8}}},
        {"additional books entry", 0, 14,
            {{&AB::Code, 0, 1}, {&AB::Index, 1, 1}, {&AB::Current, 2, 4}, {&AB::Lifetime, 6, 4}, {&AB::Since, 10, 4}}},
        {"location entry", 0, 154,
            {{&LE::Id, 0, 4}, {&LE::Name, 4, 52}, {&LE::City, 56, 31}, {&LE::State, 87, 36}, {&LE::Country, 123, 31}}},
        {"machine options", 4, 221, {{&MO::Skip, 4, 13}, {&MO::Line, 17, 204}}},
        {"call log entry", 0, 14,
            {{&CL::AttemptTime, 0, 4}, {&CL::SuccessTime, 4, 4}, {&CL::Retry, 8, 1}, {&CL::Error, 9, 1},
                {&CL::Info, 10, 4}}},
        {"setup options", 4, 375,
            {{&SO::EroticGames, 4, 1}, {&SO::AllowNudity, 5, 1}, {&SO::Adult31, 6, 1}, {&SO::StartHour, 7, 1},
                {&SO::EndHour, 8, 1}, {&SO::Adult19, 9, 1}, {&SO::Volume, 10, 1}, {&SO::EnableQuickops, 11, 1},
                {&SO::Quickop, 12, 5}, {&SO::QuickopPin, 17, 4}, {&SO::AutoClear, 21, 1}, {&SO::AutoClearWeeks, 22, 1},
                {&SO::ClearList, 23, 168}, {&SO::Gap191, 191, 88}, {&SO::Options, 279, 88}, {&SO::Tail, 367, 8}}},
        {"game pricing", 4, 206, {{&GP::Pairs, 4, 202}}},
        {"dialing options", 4, 315,
            {{&DO::ModemInit, 4, 100}, {&DO::DialPrefix, 104, 11}, {&DO::AccessNumber, 115, 41},
                {&DO::UserName, 156, 41}, {&DO::Password, 197, 41}, {&DO::ServerAddress, 238, 41}, {&DO::Dns1, 279, 16},
                {&DO::Dns2, 295, 16}, {&DO::Hour, 311, 1}, {&DO::IncludeAreaCode, 312, 1},
                {&DO::WaitForDialTone, 313, 1}, {&DO::DialingMethod, 314, 1}}},
        {"login info", 4, 145, {{&LI::UserName, 4, 100}, {&LI::Password, 104, 41}}},
        {"billing info", 4, 1504, {{&BI::Text, 4, 1500}}},
        {"file request", 4, 89, {{&FR::Reboot, 4, 1}, {&FR::Path, 5, 84}}},
        {"file data", 4, 16, {{&FD::Offset, 4, 4}, {&FD::FileSize, 8, 4}, {&FD::ChunkLength, 12, 4}}},
    };
}

TEST(ServicePacketLayout, EveryTableLaysItsPacketOutAsTheProtocolDoes)
{
    for (const Layout& l : Layouts()) {
        SCOPED_TRACE(l.Name);
        // Two traded fields show up here. If the login reply's table swapped UserName and
        // Password, both 25 bytes wide, bytes 96 to 120 would hold 13 instead of 12. EXPECT lets
        // the remaining layouts run after a mismatch.
        EXPECT_EQ(ByHand(l), ByTable(l));
        // The pictures only show that some byte differs; this pass names the field, and also sees
        // a width that ByTable cut off.
        for (const Placed& p : l.Fields) {
            SCOPED_TRACE(p.Field->Name);
            EXPECT_EQ(p.Offset, p.Field->Offset);
            EXPECT_EQ(p.Width, p.Field->End() - p.Field->Offset);
        }
    }
}

// The accessors the handlers use, on a packet built by hand: a tournament
// record read back, a new-player reply written and compared byte for byte.
TEST(ServicePacketLayout, AccessorsReadAndWriteTheFieldsTheProtocolNames)
{
    // A full-length tournament packet. The zero fill also ends the texts copied in below without
    // their terminator.
    uint8_t in[502] = {};
    PutU16(in, 0, PKT_TOURN);
    PutU16(in, 2, sizeof in);
    PutU32(in, 4, 7001);
    PutU32(in, 8, 42);
    PutU32(in, 12, 2);
    // A negative value travels as its 32-bit pattern and comes back as -60 only through the
    // int32_t cast in the check below.
    PutU32(in, 16, uint32_t(-60));
    // RandSeed, just before at 184, has the same width and stays zero, so reading the wrong one of
    // the two gives 0 instead of 99.
    PutU32(in, 188, 99);
    // The second group text: elements are 51 bytes apart, so index 1 starts at 192 + 51 = 243.
    memcpy(in + 192 + 51, "SECOND GROUP", 12);
    // The third prize text, index 2: 345 + 2 * 51 = 447.
    memcpy(in + 345 + 102, "THIRD PRIZE", 11);
    PutU32(in, 498, 3600);
    using T = TournPacket;
    EXPECT_EQ(7001u, Get<T::Id>(in, sizeof in));
    EXPECT_EQ(42u, Get<T::Game>(in, sizeof in));
    EXPECT_EQ(2u, Get<T::Status>(in, sizeof in));
    EXPECT_EQ(-60, int32_t(Get<T::Start>(in, sizeof in)));
    EXPECT_EQ(99u, Get<T::SeedInc>(in, sizeof in));
    EXPECT_EQ(3600u, Get<T::ShowDate>(in, sizeof in));
    char text[64];
    // The last argument is the element's index, counted from zero.
    GetText<T::Group>(in, sizeof in, text, sizeof text, 1);
    EXPECT_STREQ("SECOND GROUP", text);
    GetText<T::Prize>(in, sizeof in, text, sizeof text, 2);
    EXPECT_STREQ("THIRD PRIZE", text);
    // Past the received length a field reads as nothing.
    EXPECT_EQ(0u, Get<T::ShowDate>(in, 498));

    // The same reply is built twice, by raw offsets and through the accessors. Neither side writes
    // a header, so bytes 0 to 3 must stay zero in both.
    uint8_t hand[374] = {}, table[374] = {};
    PutU32(hand, 4, 0x7FFFFF01);
    PutU32(hand, 8, 3);
    memcpy(hand + 12, "HANDLE", 6);
    memcpy(hand + 124, "FIRST", 5);
    memcpy(hand + 317, "OPTIONAL", 8);
    // Optional ends at 317 + 51 = 368, so this single byte comes directly after it.
    hand[368] = 'F';
    using R = NewPlayerReplyPacket;
    Put<R::TempId>(table, 0x7FFFFF01);
    Put<R::Language>(table, 3);
    PutText<R::Handle>(table, "HANDLE");
    PutText<R::FirstName>(table, "FIRST");
    PutText<R::Optional>(table, "OPTIONAL");
    Put<R::Sex>(table, 'F');
    // Comparing all 374 bytes also catches a write that strays into a field not set here.
    EXPECT_EQ(0, memcmp(hand, table, sizeof hand));

    // A rank entry has no header, so its offsets start at 0.
    uint8_t rank[34] = {}, rankByTable[34] = {};
    PutU16(rank, 0, 2);
    PutU32(rank, 2, 7001);
    PutU32(rank, 6, 1234);
    PutU32(rank, 10, 5);
    // The last of five four-byte scores: index 4 starts at 14 + 16 = 30 and fills the entry to its
    // end at 34.
    PutU32(rank, 14 + 4 * 4, 777);
    using E = RankEntry;
    Put<E::Group>(rankByTable, 2);
    Put<E::TournId>(rankByTable, 7001);
    Put<E::PlayerId>(rankByTable, 1234);
    Put<E::Rank>(rankByTable, 5);
    // The third argument picks the array element, here the same index 4 as in the handwritten
    // offset.
    Put<E::Score>(rankByTable, 777, 4);
    EXPECT_EQ(0, memcmp(rank, rankByTable, sizeof rank));
    // Reads from the handwritten entry, so a mistake shared by Put and Get cannot cancel itself
    // out.
    EXPECT_EQ(1234u, Get<E::PlayerId>(rank, sizeof rank));
    EXPECT_EQ(5u, Get<E::Rank>(rank, sizeof rank));
}

} // namespace
