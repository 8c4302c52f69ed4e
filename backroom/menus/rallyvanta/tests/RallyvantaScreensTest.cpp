// The tournament category's screens: the dial-up account typed and stored
// in dialinfo.dat, the dialing options, the access number list read from a
// damaged or long file, the call-in hour, the information screens on a
// machine that never called and on a call log, and the clearing of the
// tables.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CDBPlayer.h"
#include "DialInfo.h"
#include "DialUpNetwork.h"
#include "MachinePaths.h"
#include "NTSysSetup.h"
#include "OperatorScreenFixture.h"
#include "RVM_Info.h"
#include "RallyvantaMenu.h"
#include "RootSubMenus.h"
#include "BackroomMenu.h"
#include "STM_SetGameSerialNo.h"
#include "MenuSystem.h"
#include "TypedEntry.h"

using namespace operator_test;

namespace {

// Control id of the account keyboard's first key; a key's id is this plus its index in KBCharCode.
constexpr int ISP_KEY = 4400;
// Indexes on the same keyboard, added to ISP_KEY like a character's index: delete is control 4448
// and enter is 4450.
constexpr int ISP_DELETE = 48;
constexpr int ISP_ENTER = 50;

// The character has to be in KBCharCode: for another one strchr returns null and the difference is
// no key index.
int IspKey(char c)
{
    return ISP_KEY + static_cast<int>(std::strchr(RVM_DN_UseMyOwnISP::KBCharCode, c) - RVM_DN_UseMyOwnISP::KBCharCode);
}

std::string DialInFile()
{
    return MachinePath(machine::kDialInFile);
}

// dialinfo.dat as stored, and unscrambled.
bool ReadStored(std::string& bytes, _DIALINFO& plain)
{
    bytes = testsupport::ReadText(DialInFile());
    // A missing or cut file fails here, before the copy below could read past the end of the
    // string.
    if (bytes.size() != sizeof(_DIALINFO)) return false;
    std::memcpy(&plain, bytes.data(), sizeof plain);
    // Only the copy is unscrambled; `bytes` stays as it was on disk, so a caller can still search
    // it for plain text.
    DoDialInfoEncryption(&plain, DIALINFO_LIVE_SEED);
    return true;
}

class TournamentScreens : public OperatorScreens {
protected:
    // Sends each key's click straight to its control, so typing uses up none of the scripted
    // touches that answer message boxes.
    void Type(MenuSystem& screen, const std::string& keys)
    {
        for (char c : keys) Click(screen, LAYER_SUBSCREEN, IspKey(c));
    }
    void Enter(MenuSystem& screen) { Click(screen, LAYER_SUBSCREEN, ISP_KEY + ISP_ENTER); }
    // The stream is a temporary that closes at the end of the statement, so the list is complete
    // on disk before a screen opens it. Binary mode keeps the carriage returns and junk bytes as
    // given.
    void WriteList(const std::string& text)
    {
        std::ofstream(MachinePath(std::string(machine::kRallyvantaFolder) + "phone_list.txt"), std::ios::binary)
            << text;
    }
};

// Walks the six items in their order: access number, login, password, server address, primary and
// secondary DNS. Enter checks the current item and moves to the next. The inner block destroys the
// screen before the file is read back.
TEST_F(TournamentScreens, OwnProviderSettingsAreStoredAsTypedAndScrambledInTheDialInFile)
{
    std::strcpy(KGlob.DialIn.Password, "secret");
    // Must differ from the login typed below, since a login equal to the card account's is
    // refused.
    std::strcpy(NVRAMData.CCISPLogin, "CARDS");
    {
        OpenedMenu<RVM_DN_UseMyOwnISP> screen(&KGlob, nullptr);
        EXPECT_EQ("Enter Access Phone #", Text(screen, LAYER_SUBSCREEN, 4312));
        Type(screen, "555-0100");
        Enter(screen);
        // The login: A, ampersand, B; one delete takes the B, the next the
        // ampersand (one character, as typed).
        Type(screen, "A&B");
        // The ampersand is drawn as five characters, so the login takes seven and the eighth is
        // the cursor. That one may be an underscore or a blank at this moment, so it is
        // overwritten before the comparison.
        EXPECT_EQ("A&amp;B_", Text(screen, LAYER_SUBSCREEN, 4313).substr(0, 8).replace(7, 1, "_"))
            << "drawn as markup that shows the ampersand";
        Click(screen, LAYER_SUBSCREEN, ISP_KEY + ISP_DELETE);
        Click(screen, LAYER_SUBSCREEN, ISP_KEY + ISP_DELETE);
        Type(screen, "&Z");
        Enter(screen);
        EXPECT_STREQ("A&Z", KGlob.DialIn.UserName);
        // Enter on the untouched password keeps it; the list shows stars.
        EXPECT_EQ("Enter Password", Text(screen, LAYER_SUBSCREEN, 4312));
        // Found at position 0 rather than compared whole, because the cursor follows the stars.
        EXPECT_EQ(0u, Text(screen, LAYER_SUBSCREEN, 4313).find("******")) << "one star per character";
        Enter(screen);
        EXPECT_STREQ("secret", KGlob.DialIn.Password);
        EXPECT_EQ("******", Text(screen, LAYER_SUBSCREEN, 4305));
        Type(screen, "127.0.0.1");
        Enter(screen);
        // A DNS part above 255 is refused with a message and the item stays.
        Type(screen, "10.0.0.256");
        // The answer is scripted before Enter, because the box opens and takes its touch while
        // Enter is still being handled.
        Answer(true);
        Enter(screen);
        EXPECT_EQ(1u, BoxesShown());
        EXPECT_EQ("Enter Primary DNS Address", Text(screen, LAYER_SUBSCREEN, 4312));
        // The refused text is still in the entry: ten deletes remove the ten characters of
        // 10.0.0.256.
        for (int i = 0; i < 10; ++i) Click(screen, LAYER_SUBSCREEN, ISP_KEY + ISP_DELETE);
        Type(screen, "10.0.0.2");
        Enter(screen);
        EXPECT_EQ("10.0.0.2", Text(screen, LAYER_SUBSCREEN, 4309));
        EXPECT_EQ("Enter Secondary DNS Address", Text(screen, LAYER_SUBSCREEN, 4312));
        // The last item entered hands over to the connection.
        Enter(screen);
        EXPECT_EQ(DIALUP_INITIAL_CONNECTION, screen.GetNextMenu());
    }
    std::string bytes;
    _DIALINFO stored;
    ASSERT_TRUE(ReadStored(bytes, stored)) << "dialinfo.dat is " << bytes.size() << " bytes";
    EXPECT_EQ(std::string::npos, bytes.find("secret")) << "the password is stored scrambled";
    EXPECT_EQ(1, stored.Scrambled);
    EXPECT_STREQ("555-0100", stored.AccessNumber);
    EXPECT_STREQ("A&Z", stored.UserName);
    EXPECT_STREQ("secret", stored.Password);
    EXPECT_STREQ("127.0.0.1", stored.ServerAddress);
    EXPECT_EQ(0x0200000Au, stored.Dns1);
    struct stat st;
    ASSERT_EQ(0, stat(DialInFile().c_str(), &st));
    // The mask drops the file type bits; what is left lets only the owner read and write the
    // account.
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(TournamentScreens, ALoginEqualToTheCardAccountIsRefusedAndAnEmptyOneAccepted)
{
    std::strcpy(NVRAMData.CCISPLogin, "SAME");
    std::strcpy(KGlob.DialIn.UserName, "OLD");
    OpenedMenu<RVM_DN_UseMyOwnISP> screen(&KGlob, nullptr);
    // Passes the access number untouched to reach the login item.
    Enter(screen);
    Type(screen, "SAME");
    Answer(true);
    Enter(screen);
    EXPECT_EQ(1u, BoxesShown());
    // A refused login leaves the stored name as it was and the typed text in the entry.
    EXPECT_STREQ("OLD", KGlob.DialIn.UserName);
    EXPECT_EQ("Enter Login Name", Text(screen, LAYER_SUBSCREEN, 4312));
    for (int i = 0; i < 4; ++i) Click(screen, LAYER_SUBSCREEN, ISP_KEY + ISP_DELETE);
    // Answer also restarts the count of boxes, so the zero below speaks of this Enter alone.
    Answer(true);
    Enter(screen);
    EXPECT_EQ(0u, BoxesShown());
    // Text typed and then deleted counts as an empty entry and is stored. An item that was never
    // touched keeps its old value instead, as the password does in the test above.
    EXPECT_STREQ("", KGlob.DialIn.UserName);
}

// The first key typed replaces the loaded text, and keys beyond the limit are dropped. With limit
// 39, 38 letters and two ampersands keep one ampersand: the limit counts characters as typed, not
// the longer markup they are drawn with. No key at all leaves OLD in place.
TEST_F(TournamentScreens, TypedValuesStopAtTheirLimit)
{
    const struct {
        int limit;
        std::string typed;
        std::string kept;
    } cases[] = {{40, std::string(45, 'X'), std::string(40, 'X')},
        {39, std::string(38, 'Y') + "&&", std::string(38, 'Y') + "&"}, {10, "1234567890123", "1234567890"},
        {3, "", ""}};
    for (const auto& c : cases) {
        TypedEntry entry(c.limit);
        entry.Load("OLD");
        for (char ch : c.typed) entry.Type(ch);
        EXPECT_EQ(c.typed.empty() ? "OLD" : c.kept, entry.Text()) << c.limit;
    }
    TypedEntry entry(39);
    entry.Load("<b>&");
    char shown[64];
    // The third argument asks for stars in place of the text, the fourth for the visible cursor;
    // without it a blank is written at the cursor's place.
    entry.Render(shown, sizeof shown, false, true);
    EXPECT_STREQ("&lt;b&gt;&amp;_", shown);
    entry.Render(shown, sizeof shown, true, false);
    EXPECT_STREQ("**** ", shown);
}

TEST_F(TournamentScreens, DialingOptionsFlipAndThePrefixIsKeptOnLeaving)
{
    // Starts this option switched on, so that the loop below also sees a change from 255 to 0.
    KGlob.DialIn.WaitForDialTone = 255;
    std::strcpy(KGlob.DialIn.DialPrefix, "9,");
    {
        OpenedMenu<RVM_DN_DialInSetup> screen(&KGlob, nullptr);
        EXPECT_EQ("9,", Text(screen, LAYER_SUBSCREEN, 4311));
        // The id of the button that a toggle group currently shows as selected.
        auto shown = [&](int group) {
            return dynamic_cast<ToggleGroup*>(screen.GetGroup(LAYER_SUBSCREEN, group)->group)->GetSelection();
        };
        // Each row names the setting, the button touched, its group, and the button selected while
        // the setting is zero or not zero. A touch flips the setting even on the button already
        // selected: dial tone starts at 255 with 4212 shown, and touching 4212 gives 0 and shows
        // 4213.
        const struct {
            uint8_t _DIALINFO::*setting;
            int button, group, offShown, onShown;
        } options[] = {{&_DIALINFO::WaitForDialTone, 4212, 4219, 4213, 4212},
            {&_DIALINFO::DialingMethod, 4223, 4229, 4222, 4223}, {&_DIALINFO::IncludeAreaCode, 4232, 4239, 4233, 4232},
            {&_DIALINFO::Speed, 4242, 4249, 4242, 4241}, {&_DIALINFO::Speaker, 4251, 4259, 4252, 4251}};
        for (const auto& o : options) {
            const uint8_t before = KGlob.DialIn.*o.setting;
            EXPECT_EQ(before ? o.onShown : o.offShown, shown(o.group)) << o.button;
            // Goes through the group, as a real touch does, so the stored value and the selected
            // button are both exercised.
            Touch(screen, LAYER_SUBSCREEN, o.button);
            EXPECT_EQ(before ? 0 : 255, KGlob.DialIn.*o.setting) << o.button;
            EXPECT_EQ(before ? o.offShown : o.onShown, shown(o.group)) << o.button;
        }
        // Keys: "1" replaces the loaded prefix; eleven digits keep ten.
        for (int i = 0; i < 11; ++i) Click(screen, LAYER_SUBSCREEN, 4350);
        // Ten ones stand in the entry by now. This key deletes one and the next types a star,
        // which gives nine ones and the star; at the full ten the star would have found no room.
        Click(screen, LAYER_SUBSCREEN, 4350 + 10);
        Click(screen, LAYER_SUBSCREEN, 4350 + 11);
        // The typed prefix is taken over when the screen is left, so BACK comes before the check.
        screen.ProcessCommand(LAYER_SUBSCREEN, 0, CMD_BACK);
        EXPECT_STREQ("111111111*", KGlob.DialIn.DialPrefix);
    }
    std::string bytes;
    _DIALINFO stored;
    ASSERT_TRUE(ReadStored(bytes, stored));
    EXPECT_STREQ("111111111*", stored.DialPrefix);
    EXPECT_EQ(0, stored.WaitForDialTone);
    EXPECT_EQ(255, stored.Speaker);
}

// A line is kept when it has a number, a place and something after them. Of the lines written here
// four qualify, shown in rows 0 to 3: the number is control 9450 plus the row, the place 9460 plus
// the row, the rest 9470 plus the row.
TEST_F(TournamentScreens, TheAccessNumberListTakesOnlyDialableNumbersWithAPlaceAndMore)
{
    WriteList("555-0100 Springfield local call\n"
              "555-0101 Shelbyville\n"      // two words only
              "CALL<b>ME Ogdenville free\n" // no number
              "\n"
              "(555)0102 Capital&City <i>all day</i>\r\n"
        + std::string(3000, '7') + " Longtown far away\n" // longer than any field
        + "555-0103\tNorth\tstar\n"
          "\x01\x02\xff\xfe binary junk\n");
    OpenedMenu<RVM_DN_PhoneList> list(&KGlob);
    ASSERT_EQ(4, list.Count()) << stderr_;
    EXPECT_EQ("555-0100", Text(list, LAYER_DIALOG, 9450));
    EXPECT_EQ("Springfield", Text(list, LAYER_DIALOG, 9460));
    // The rest of the line is shown from right behind the place, its leading space included.
    EXPECT_EQ(" local call", Text(list, LAYER_DIALOG, 9470));
    EXPECT_EQ("(555)0102", Text(list, LAYER_DIALOG, 9451));
    // Text from the file is escaped before it is drawn, so an ampersand or a tag in it shows as
    // written and is not taken as markup.
    EXPECT_EQ("Capital&amp;City", Text(list, LAYER_DIALOG, 9461));
    EXPECT_EQ(" &lt;i&gt;all day&lt;/i&gt;", Text(list, LAYER_DIALOG, 9471)) << "cut at the carriage return";
    // The 3000 digits are cut to 99, which with the closing zero fill a 100-byte number buffer
    // such as the one handed to GetRALVOPhoneNumber.
    EXPECT_EQ(std::string(99, '7'), Text(list, LAYER_DIALOG, 9452));
    // Tabs part the words just as spaces do.
    EXPECT_EQ("555-0103", Text(list, LAYER_DIALOG, 9453));
    EXPECT_EQ("North", Text(list, LAYER_DIALOG, 9463));
    // Four entries: the rows beyond them are hidden, not repeated.
    EXPECT_EQ(4, list.Count());
}

TEST_F(TournamentScreens, ALongListStopsAtAThousandAndScrollingWrapsAround)
{
    std::string text;
    // The number of entry i is 1000 + i, so the text of a row tells which entry it shows: 1999 is
    // entry 999, the last one kept.
    for (int i = 0; i < 1200; ++i) text += std::to_string(1000 + i) + " Place" + std::to_string(i) + " x\n";
    WriteList(text);
    OpenedMenu<RVM_DN_PhoneList> list(&KGlob);
    ASSERT_EQ(1000, list.Count());
    // Scroll is given its time in milliseconds, so the test sets the pace itself and does not
    // depend on the host's speed.
    unsigned long now = 1000;
    // Up from the first entry shows the last one.
    list.Scroll(-1, now += 500);
    EXPECT_EQ(999, list.Top());
    EXPECT_EQ("1999", Text(list, LAYER_DIALOG, 9450));
    // The rows wrap too: under the last entry the first one follows.
    EXPECT_EQ("1000", Text(list, LAYER_DIALOG, 9451));
    // Down past the last entry shows the first again.
    list.Scroll(1, now += 500);
    EXPECT_EQ(0, list.Top());
    // Held down: steps closer than 100 ms are skipped; the speed grows
    // until a step moves a page.
    list.Scroll(1, now += 50);
    EXPECT_EQ(0, list.Top());
    std::vector<int> tops;
    for (int i = 0; i < 4; ++i) {
        list.Scroll(1, now += 120);
        tops.push_back(list.Top());
    }
    // The first step moves one row and the later ones six: 0 to 1, then 7, 13 and 19.
    EXPECT_EQ((std::vector<int>{1, 7, 13, 19}), tops);
    // A change of direction starts slow again.
    list.Scroll(-1, now += 120);
    // One row back from 19; at the speed reached before it would have been 13.
    EXPECT_EQ(18, list.Top());
}

TEST_F(TournamentScreens, AMissingOrEmptyListGivesNoNumber)
{
    // Filled beforehand, so that the empty result shows the function cleared the buffer and did
    // not merely leave it alone.
    char number[100] = "stale";
    Answer(true);
    GetRALVOPhoneNumber(number);
    EXPECT_STREQ("", number);
    EXPECT_EQ(1u, BoxesShown()) << "the operator is told, not held in an empty list";
    // Here the file exists but its one line has no number. The list is then empty and Selected
    // gives null, which a caller has to check for.
    WriteList("only-words here\n");
    OpenedMenu<RVM_DN_PhoneList> list(&KGlob);
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(nullptr, list.Selected());
}

TEST_F(TournamentScreens, TheCallInHourIsAlwaysExactlyOne)
{
    // Two hours are set, which the screen itself never leaves behind. It selects the earlier one,
    // 3, and the first touch below clears both.
    KGlob.DialIn.UpdateHours[3] = 1;
    KGlob.DialIn.UpdateHours[9] = 1;
    OpenedMenu<RVM_SetUpdateTime> screen(&KGlob, nullptr);
    auto group = dynamic_cast<ToggleGroup*>(screen.GetGroup(LAYER_SCREEN, 3299)->group);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(3201 + 3, group->GetSelection());
    // Hour 17 is touched twice because a plain toggle would switch it off again; hour 0 is the
    // first button, 3201.
    for (int touch : {17, 17, 0}) {
        Touch(screen, LAYER_SCREEN, 3201 + touch);
        int set = 0;
        // The flags are 0 or 1, so their sum is the number of hours set.
        for (int h = 0; h < 24; ++h) set += KGlob.DialIn.UpdateHours[h];
        EXPECT_EQ(1, set) << touch;
        EXPECT_EQ(1, KGlob.DialIn.UpdateHours[touch]) << touch;
        EXPECT_EQ(3201 + touch, group->GetSelection()) << "a second touch keeps the hour selected";
        std::string bytes;
        _DIALINFO stored;
        // The screen is still open here, so the touch itself must have written the record.
        ASSERT_TRUE(ReadStored(bytes, stored));
        EXPECT_EQ(0, std::memcmp(stored.UpdateHours, KGlob.DialIn.UpdateHours, 24)) << "disk and memory agree";
    }
}

// With no call log on disk the screen shows placeholders: controls 3211 to 3213 belong to the last
// attempt, 3221 and 3222 to the last success.
TEST_F(TournamentScreens, GeneralInformationOfAMachineThatNeverCalled)
{
    OpenedMenu<RVM_GeneralInfo> screen(&KGlob, nullptr);
    const struct {
        int id;
        const char* text;
    } expected[] = {{3121, "? ? ? ? ? ? ? ? ? ?"}, {3124, "? ? ? ? ? ? ? ? ? ?"}, {3211, "00:00:00"},
        {3212, "00/00/0000"}, {3213, "N/A"}, {3221, "00:00:00"}, {3222, "00/00/0000"}};
    for (const auto& e : expected) EXPECT_EQ(e.text, Text(screen, LAYER_SCREEN, e.id)) << e.id;
}

TEST_F(TournamentScreens, TheCallLogShowsEachCallNewestFirst)
{
    {
        // The block closes the call log before the screens below open it.
        NT_SysSetup setup;
        setup.UpdLocationInfo(0, "Joe's <Bar>");
        // The arguments are the time, the result code and the retry byte. The success recorded
        // next belongs to this attempt and turns its row into OK.
        setup.SetLastAttemptTime(1700000000, 0, 1);
        setup.SetLastSuccessTime(1700000100);
        // Code 0 with no success after it: the call never finished, so its row shows N/A and not
        // OK.
        setup.SetLastAttemptTime(1700003600, 0, 4);
        setup.SetLastAttemptTime(1700007200, 12, 0);
        setup.SetLastAttemptTime(1700010800, 99, 2);
    }
    OpenedMenu<RVM_ConnectionLog> log(&KGlob, nullptr);
    // Newest first: error 99 (no text: "Error 99"), error 12, no answer, success.
    EXPECT_EQ(" - 2", Text(log, LAYER_SCREEN, 3200).substr(10));
    EXPECT_EQ("Error 99", Text(log, LAYER_SCREEN, 3300));
    // The first ten characters are the date, which substr cuts off; what remains is the retry
    // mark.
    EXPECT_EQ(" - M", Text(log, LAYER_SCREEN, 3201).substr(10)) << "retry byte 0: a call of the operator";
    EXPECT_EQ("SERVER NOT RESPONDING", Text(log, LAYER_SCREEN, 3301)) << "a known code shows its text";
    EXPECT_EQ(" - M", Text(log, LAYER_SCREEN, 3202).substr(10)) << "retry byte 4";
    EXPECT_EQ("N/A", Text(log, LAYER_SCREEN, 3302));
    EXPECT_EQ(" - 1", Text(log, LAYER_SCREEN, 3203).substr(10));
    EXPECT_EQ("OK", Text(log, LAYER_SCREEN, 3303)) << "a success shows the text of code 0";
    // Four calls fill rows 0 to 3, so row 4 is the first empty one. An empty row ends in 0, while
    // a real call with retry byte 0 shows M.
    EXPECT_EQ("--:--:--", Text(log, LAYER_SCREEN, 3104));
    EXPECT_EQ("--/--/---- - 0", Text(log, LAYER_SCREEN, 3204));
    EXPECT_EQ("N/A", Text(log, LAYER_SCREEN, 3314));

    OpenedMenu<RVM_GeneralInfo> info(&KGlob, nullptr);
    EXPECT_EQ("Joe's &lt;Bar&gt;", Text(info, LAYER_SCREEN, 3121));
    EXPECT_EQ("Error 99", Text(info, LAYER_SCREEN, 3213));
    // Compared with the log's own row rather than a fixed date, so the check does not hang on the
    // time zone of the host.
    EXPECT_EQ(Text(log, LAYER_SCREEN, 3203).substr(0, 10), Text(info, LAYER_SCREEN, 3222));
}

class ClearDatabase : public TournamentScreens {
protected:
    std::string Db(const char* name) { return MachinePath(std::string(machine::kTournamentDatabaseFolder) + name); }
    void MakeTables()
    {
        for (const char* t : {"player.dbf", "player.idx", "scores.dbf", "tourney.dbf", "location.dbf"})
            std::ofstream(Db(t)) << "table";
    }
    bool Exists(const char* name)
    {
        struct stat st;
        return stat(Db(name).c_str(), &st) == 0;
    }
    std::string Tables()
    {
        std::string left;
        for (const char* t : {"player.dbf", "player.idx", "scores.dbf", "tourney.dbf", "location.dbf"})
            if (Exists(t)) left += std::string(t) + (testsupport::ReadText(Db(t)) == "table" ? "" : "*") + " ";
        return left;
    }
};

TEST_F(ClearDatabase, EachChoiceRemovesItsTablesAfterOneQuestion)
{
    // Button 3301 removes the tournaments and 3321 the locations; with 3311 pressed as well the
    // scores go and the player table and its index are made anew. However many are pressed there
    // is one question, and with none pressed there is no question at all.
    const struct {
        std::vector<int> pressed;
        bool yes;
        size_t questions;
        const char* left; // "*": made anew
    } cases[] = {
        {{3301, 3311, 3321}, true, 1, "player.dbf* player.idx* "},
        {{3311}, false, 1, "player.dbf player.idx scores.dbf tourney.dbf location.dbf "},
        {{3301}, true, 1, "player.dbf player.idx scores.dbf location.dbf "},
        {{3301, 3321}, true, 1, "player.dbf player.idx scores.dbf "},
        {{3321}, false, 1, "player.dbf player.idx scores.dbf tourney.dbf location.dbf "},
        {{}, true, 0, "player.dbf player.idx scores.dbf tourney.dbf location.dbf "},
    };
    for (const auto& c : cases) {
        MakeTables();
        // Any value but zero would do: clearing the players has to reset it.
        KGlob.PlayerDBStatus = 77;
        OpenedMenu<RVM_ClearDatabase> screen(&KGlob, nullptr);
        for (int id : c.pressed) Touch(screen, LAYER_SCREEN, id);
        Answer(c.yes);
        // This button carries out the choices pressed above. It leads back to the main screen
        // whether the question was answered yes, no or never asked.
        Click(screen, LAYER_SCREEN, 3400);
        EXPECT_EQ(c.questions, BoxesShown()) << c.left;
        EXPECT_EQ(c.left, Tables());
        EXPECT_EQ(MENU_MAIN, screen.GetNextMenu());
        // Only the first case clears the players. Opening the new table shows that it is a real
        // one, and it holds no record.
        if (c.yes && c.pressed.size() == 3) {
            EXPECT_EQ(0u, KGlob.PlayerDBStatus);
            CDBPlayer players;
            EXPECT_TRUE(players.Open());
            EXPECT_EQ(0u, players.RecordCount());
        }
    }
}

// The tournament menu of a machine without a serial number opens on the
// serial keyboard. The setup's frames stay in reach there: BACK, the
// category's MENU and EXIT leave it without opening the tournament menu,
// CANCEL only brings the stored serial back, and a serial entered is stored
// (in the settings file at once) before the tournament menu opens.
class SerialFirst : public TournamentScreens {
protected:
    // The tournament menu as the root runs it, with its first screen only
    // counted: what the keyboard leads to is the question here.
    class Tournament : public RallyvantaMenu {
    public:
        using RallyvantaMenu::RallyvantaMenu;
        // The ids asked for, in order; it stays empty when the keyboard was left without a serial.
        std::vector<int> started;

    protected:
        MenuSystem* StartupSubMenu(int id) override
        {
            started.push_back(id);
            // Ends the menu's loop right after its first screen, which is why the cases that open
            // the menu expect MENU_EXIT next.
            SetExit(0, 0);
            return nullptr;
        }
    };
    void SetUp() override
    {
        TournamentScreens::SetUp();
        // The keyboard's layout comes from the system category, and the root frame with its BACK
        // and EXIT from opmenu.layout; the base fixture installs neither.
        Install("cats/system");
        const std::string root
            = testsupport::ReadText(std::string(KORBA_SOURCE_DIR) + "/backroom/layouts/opmenu.layout");
        WriteLayout("../backroom/", "opmenu.layout", root);
        WritePictures(MachinePath(std::string(LAYOUT_BASE) + "../backroom/"), root);
    }
    // Touches (the stand-in pictures are 16 x 12 at each control's place).
    static std::pair<int, int> At(int x, int y) { return {x + 5, y + 5}; }
    static std::pair<int, int> Key(char c)
    {
        const int k
            = static_cast<int>(std::strchr(STM_SetGameSerialNo::KBCharCode, c) - STM_SetGameSerialNo::KBCharCode);
        // Ten keys to a row, 60 and 52 apart from (24, 150). Index 13 is column 3 of row 1, so its
        // corner is (204, 202) and the touch lands at (209, 207).
        return At(24 + 60 * (k % 10), 150 + 52 * (k / 10));
    }
    static std::pair<int, int> Back() { return At(420, 428); }
    static std::pair<int, int> Exit() { return At(530, 428); }
    static std::pair<int, int> Menu() { return At(530, 46); }
    static std::pair<int, int> Cancel() { return At(90, 364); }
    static std::pair<int, int> Enter() { return At(350, 364); }
    // Points inside the message boxes that OperatorScreens lays out, not places of a picture, so
    // At is not used.
    static std::pair<int, int> Yes() { return {10, 10}; }
    static std::pair<int, int> No() { return {110, 10}; }
    // A screen that ignores the touches is left the only way it offers: a
    // serial typed and entered, long after the touches under test.
    static void Escape(size_t frame)
    {
        // Without this a keyboard deaf to the frames would keep Run from returning. The rescue
        // serial "9" matches no case, so the test fails instead of hanging; the hook then removes
        // itself so that it fires once.
        if (frame == 400) {
            gScript = {Key('9'), Enter()};
            gFrame = 0;
            gEachFrame = nullptr;
        }
    }
};

TEST_F(SerialFirst, TheFramesLeaveTheKeyboardAndAnEnteredSerialIsStored)
{
    // The touches are played in order, one list for each case. EXIT asks first: yes closes the
    // whole setup, no returns to the keyboard, where typing goes on.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> touches;
        const char* serial; // stored afterwards
        bool opened;        // the tournament menu's first screen started
        int next;           // what the tournament menu hands the root
        bool rootLeaves;    // the whole setup closes
    } cases[] = {
        {"back", {Back()}, "", false, MENU_MAIN, false},
        {"menu", {Menu()}, "", false, MENU_MAIN, false},
        {"exit, yes", {Exit(), Yes()}, "", false, MENU_EXIT, true},
        {"typed, cancel, back", {Key('K'), Cancel(), Back()}, "", false, MENU_MAIN, false},
        {"enter on nothing", {Enter()}, "", false, MENU_MAIN, false},
        {"exit, no, then typed and entered", {Exit(), No(), Key('K'), Key('B'), Key('7'), Enter()}, "KB7", true,
            MENU_EXIT, false},
        {"typed and entered", {Key('Z'), Key('4'), Enter()}, "Z4", true, MENU_EXIT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(NVRAMData.GameSerialNo, 0, sizeof NVRAMData.GameSerialNo);
        // The file is cleared along with the memory, so a serial stored by the case before cannot
        // be read back as this one's.
        PutNVRAM();
        // The root is not run. It stands as the parent so that BACK, MENU and EXIT have a menu
        // chain to travel along.
        OpenedMenu<BackroomMenu> root(&KGlob);
        ASSERT_TRUE(root.IsMade());
        OpenedMenu<Tournament> tournament(&KGlob, &root);
        root.SetSubMenu(&tournament, MENU_TOURNAMENT, MENU_MAIN);
        gScript = c.touches;
        gFrame = 0;
        gEachFrame = Escape;
        KGlob.Mouse.LastButtons = 0;
        tournament.Run();
        gEachFrame = nullptr;
        // Detached before the tournament menu is destroyed at the end of the loop body, so the
        // root is not left pointing at it.
        root.SetSubMenu(nullptr, MENU_MAIN, MENU_MAIN);

        EXPECT_EQ(c.serial, std::string(NVRAMData.GameSerialNo));
        EXPECT_EQ(c.opened, tournament.started == std::vector<int>{MENU_MAIN});
        if (!c.opened) {
            // The comparison above only says that the list is not exactly the main screen; this
            // rules out any other screen as well.
            EXPECT_TRUE(tournament.started.empty());
        }
        EXPECT_EQ(c.next, tournament.GetNextMenu());
        EXPECT_EQ(c.rootLeaves, root.IsExiting() != 0);
        // What was entered is in the settings file already.
        NVRAMImage saved;
        std::memcpy(&saved, &NVRAMData, sizeof saved);
        // Overwrites the serial in memory, so that a correct value after GetNVRAM can only have
        // come from the file.
        std::memset(NVRAMData.GameSerialNo, 0x55, sizeof NVRAMData.GameSerialNo);
        GetNVRAM();
        // The length is bounded because the filler has no closing zero, should the read leave it
        // in place.
        EXPECT_EQ(c.serial, std::string(NVRAMData.GameSerialNo, strnlen(NVRAMData.GameSerialNo, 15)));
        std::memcpy(&NVRAMData, &saved, sizeof saved);
    }
}

TEST_F(TournamentScreens, MessageTextsFallBackToTheCode)
{
    char text[64];
    MessageText(12345, text, sizeof text);
    EXPECT_STREQ("Error 12345", text);
    MessageText(37, text, sizeof text);
    // Code 37 has a text of its own. Only that it is neither empty nor the fallback is checked, so
    // its wording may change.
    EXPECT_STRNE("Error 37", text);
    EXPECT_STRNE("", text);
}

// The quick menu's borrowed screens write their title over the screen they
// borrow as soon as they are built.
TEST_F(TournamentScreens, TheQuickMenusBorrowedScreensCarryTheirTitles)
{
    // The borrowed screens load their layouts from these two categories, which the base fixture
    // does not install.
    Install("cats/system");
    Install("cats/hiscores");
    const struct {
        int id;
        const char* title;
    } cases[] = {{QKM_HISCORES, "QUICKOP MENU:  Hi Scores"}, {QKM_VOLUME, "QUICKOP MENU:  Volume Control"},
        {QKM_UPDATE, "QUICKOP MENU:  Update From Server"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Looks the screen up by root menu and id among the registered ones, as the quick menu's
        // own table, apart from the Backroom entries.
        RootSubMenuFactory make = FindRootSubMenu(OperatorRoot::Quickop, c.id);
        ASSERT_NE(nullptr, make);
        // The caller owns what the factory makes; each screen is destroyed before the next one is
        // built.
        std::unique_ptr<MenuSystem> screen(make(&KGlob, nullptr));
        EXPECT_EQ(c.title, Text(*screen, LAYER_SCREEN, 3000));
    }
}

} // namespace
