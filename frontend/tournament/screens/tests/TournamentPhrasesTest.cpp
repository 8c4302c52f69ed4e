// The made machine's tournament phrase table against what the tournament
// client and its screens look up: every phrase a German or French player
// meets there has words of that language, and the lookup the screens make
// gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "NTInputBox.h"
#include "NTRunning.h"
#include "NVRAMImage.h"
#include "RalvoLoginRules.h"
#include "TempMachineRoot.h"
#include "kglob.h"
#include "langtran.h"
#include "modemkit.h"

namespace {

constexpr uint32_t kGerman = 2, kFrench = 8;

// The phrases the client and its screens look up that no table of theirs
// holds: the menu, its windows and event lines, the login and its
// messages, the keyboard login's buttons, and the service call's lines.
const char* const kLookedUp[] = {
    "RANKINGS",
    "ANNOUNCEMENTS",
    "RULES",
    "STARTS",
    "STARTED",
    "ENDS",
    "ENDED",
    "N/A",
    "<HIDDEN>",
    "---- Local Players ----",
    "LAST UPDATE",
    "Jan",
    "Feb",
    "Mar",
    "Apr",
    "May",
    "Jun",
    "Jul",
    "Aug",
    "Sep",
    "Oct",
    "Nov",
    "Dec",
    "LOGIN AS NEW PLAYER?",
    "YES",
    "NO",
    "NEW PLAYER",
    "WELCOME TO RALLYVANTA",
    "PLEASE ENTER LOGIN NAME AND PIN #",
    "IF THIS IS YOUR FIRST TIME",
    "PLEASE TOUCH THE NEW PLAYER BUTTON",
    "Enter",
    "Login Name:",
    "PIN#:",
    "SCREEN NAME TAKEN- PLEASE SELECT ANOTHER NAME",
    "NO PROFANITY - PLEASE RE-ENTER",
    "REGISTRATION FAILED - PLEASE TRY AGAIN LATER",
    "DECLINE",
    "ACCEPT",
    "PLEASE REMEMBER YOUR LOGIN NAME",
    "THE PIN# IS NEEDED NEXT TIME WHEN YOU LOGIN",
    "OK",
    "UP",
    "DOWN",
    "CHANGE",
    "FINISH",
    "COULD NOT CONNECT TO DATABASE",
    "PLEASE TRY AGAIN LATER",
    "PROVINCE",
    "M",
    "F",
    "LOGGING IN TO RALLYVANTA SERVER",
    "PROCESSING TOURNAMENT INFORMATION",
    "PROCESSING PLAYER INFORMATION",
    "PROCESSING SCORES",
    "PROCESSING RANKINGS",
    "PROCESSING...",
    "PROCESSING DATA DO NOT TURN OFF",
    "NOW PROCESSING DATA, THANK YOU!",
    "CONNECTING TO SERVER",
    "LOOKING UP SERVER",
    "SERVER",
    "SERVER AT",
    "NOT RESPONDING",
    "SERVER ERROR REPORTED",
    "COMPLETE",
    "SERVER ERROR",
    "INVALID MACHINE SERIAL NUMBER",
    "NO MACHINE SERIAL NUMBER",
    "COMMUNICATIONS VERSION MISMATCH",
    "TIMEOUT WAITING FOR CONNECTION",
    "SENDING FILE",
    "RECEIVING FILE",
    "NO ERROR",
    "EXIT",
};

// Every phrase: those above, and the registration's prompts and summary
// labels and the keyboard login's item names from the tables the screens
// read them from.
std::vector<std::string> EveryPhrase()
{
    std::vector<std::string> all(std::begin(kLookedUp), std::end(kLookedUp));
    for (int item = 0; item < login::ITEM_COUNT; ++item) {
        const char* prompt = login::Item(item).Prompt;
        if (prompt && *prompt) all.push_back(prompt);
        const char* label = login::SummaryOf(item).Label;
        if (label && std::string(label) != "/") all.push_back(label);
    }
    for (const char* name : NT_PromptStr) all.push_back(name);
    return all;
}

TEST(TournamentPhrases, EveryPhraseOfTheTournamentScreensHasGermanAndFrenchWords)
{
    testsupport::TempMachineRoot root("korba-phrases");
    const std::string cmd = "KORBA_ROOT='" + root.Path() + "' '" MAKE_COREDATA "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    UniversalTranslator& table = KGlob.TournamentPhrases;
    for (const uint32_t language : {kGerman, kFrench}) {
        NVRAMData.CurrentLanguage = language;
        table.SetupTransSys("nt_data", 2, language);
        ASSERT_NE(table.Table, nullptr);
        const uint32_t column = table.ColumnOf[LangToInx(language)];
        ASSERT_NE(column, table.ColumnOf[0]) << "no column of its own for " << GetDBFFieldTitle(language);
        for (const std::string& phrase : EveryPhrase()) {
            const uint16_t row = table.FindEPhrase(phrase.c_str());
            ASSERT_NE(row, PHRASE_NOT_FOUND) << "\"" << phrase << "\" is not in the table";
            const char* cell = table.Table[static_cast<size_t>(row) * table.Columns + column];
            EXPECT_TRUE(cell && cell[0] && cell[0] != ' ')
                << "\"" << phrase << "\" has no words in " << GetDBFFieldTitle(language);
            // The screens' own lookup gives them.
            EXPECT_STREQ(NT_Phrase(phrase.c_str()), cell) << phrase;
        }
    }
    // The month of an event line in the player's language.
    NVRAMData.CurrentLanguage = kGerman;
    char when[NT_TIME_STR_SIZE];
    struct tm december = {};
    december.tm_year = 126;
    december.tm_mon = 11;
    december.tm_mday = 17;
    december.tm_hour = 13;
    december.tm_isdst = -1;
    NT_GetTimeStr(when, static_cast<long>(mktime(&december)));
    EXPECT_STREQ(when, "17 Dez, 13:00");
    table.ReleaseTransSys();
}

// The call's own lines, as the status box and the restart screen show them
// (through the table's Trans, the call's own lookup): each dial-up code's
// text has words of the player's language, but for the four whose lines the
// progress strip compares with the message service's English, which must
// reach the strip as they stand or no stage would light.
TEST(TournamentPhrases, TheCallsLinesSpeakThePlayersLanguage)
{
    testsupport::TempMachineRoot root("korba-phrases");
    const std::string cmd = "KORBA_ROOT='" + root.Path() + "' '" MAKE_COREDATA "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    UniversalTranslator& table = KGlob.TournamentPhrases;
    const int kComparedByTheStrip[] = {20, 21, 22, 32};
    NVRAMData.CurrentLanguage = 1;
    table.SetupTransSys("nt_data", 2, 1);
    struct Case {
        uint32_t language;
        int code;
        const char* reads; // null: any words of the language but the English
    };
    std::vector<Case> cases = {
        {kGerman, 10, "MODEM DEFEKT"},
        {kFrench, 10, "MODEM EN PANNE"},
        {kGerman, 38, "FEHLER IN DER SPIELERDATENBANK"},
        {kFrench, 3, "LIGNE OCCUPEE"},
    };
    for (const uint32_t language : {kGerman, kFrench})
        for (int code = 1; code < NET_ERROR_COUNT; ++code) cases.push_back({language, code, nullptr});
    for (const Case& c : cases) {
        NVRAMData.CurrentLanguage = c.language;
        const std::string english = net_error[c.code];
        char shown[PHRASE_FIELD_WIDTH + 1] = {};
        table.Trans(shown, english.c_str());
        const bool compared = std::find(std::begin(kComparedByTheStrip), std::end(kComparedByTheStrip), c.code)
            != std::end(kComparedByTheStrip);
        const std::string where
            = "code " + std::to_string(c.code) + " \"" + english + "\" in " + GetDBFFieldTitle(c.language);
        if (compared)
            EXPECT_EQ(std::string(shown), english) << where << ": the progress strip no longer finds its line";
        else if (c.reads)
            EXPECT_STREQ(shown, c.reads) << where;
        else
            EXPECT_TRUE(shown[0] && english != shown) << where << " reads English: \"" << shown << "\"";
    }
    table.ReleaseTransSys();
}

// The player who picks another language on the flags reads the tournament
// screens in it: the table, loaded for the language of the start, follows.
TEST(TournamentPhrases, ThePhrasesFollowALanguageChosenAfterTheStart)
{
    testsupport::TempMachineRoot root("korba-phrases");
    const std::string cmd = "KORBA_ROOT='" + root.Path() + "' '" MAKE_COREDATA "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    UniversalTranslator& table = KGlob.TournamentPhrases;
    NVRAMData.CurrentLanguage = 1;
    table.SetupTransSys("nt_data", 2, 1);
    EXPECT_STREQ(NT_Phrase("RANKINGS"), "RANKINGS");
    NVRAMData.CurrentLanguage = kGerman;
    EXPECT_STREQ(NT_Phrase("RANKINGS"), "RANGLISTE");
    NVRAMData.CurrentLanguage = kFrench;
    EXPECT_STREQ(NT_Phrase("RANKINGS"), "CLASSEMENT");
    table.ReleaseTransSys();
}

} // namespace
