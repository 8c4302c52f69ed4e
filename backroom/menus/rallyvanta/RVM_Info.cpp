/*
 * Shows what the machine keeps about its calls to the tournament service and lets the operator set
 * the daily call hour, call now or clear tables. The screens register their handlers before the
 * layout is loaded, fill it on the create command and remove it in the destructor. The information
 * and log screens only read, each through an NT_SysSetup of its own made when it draws. The hour
 * and the call work on the dial-in record in KGlob and write it to disk. The call screen has no
 * handlers: its work is done in Run, which replaces the base class's.
 */
#include "RVM_Info.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CDBPlayer.h"
#include "DialInfo.h"
#include "Dialogs.h"
#include "KGSupport.h"
#include "MachinePaths.h"
#include "PhraseKeys.h"
#include "MachineRoot.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RallyvantaControls.h"
#include "RallyvantaMenu.h"
#include "ServiceConnection.h"
#include "TournamentStartup.h"
#include "TypedEntry.h"
#include "World.h"
#include "kglob.h"
#include "ntmessages.h"

namespace {

constexpr int RED = 0xFF0000;
constexpr int GREEN = 0x00FF00;
constexpr int YELLOW = 0xFFFF00;

// The toggle group of the hour buttons.
constexpr int HOUR_GROUP = 3299;
constexpr int FIRST_HOUR = RallyvantaUpdateTime::FIRST_HOUR;
// Both ends count: 3224 - 3201 + 1 = 24 buttons, and UpdateHours is indexed with the same 0 to 23.
constexpr int HOURS = RallyvantaUpdateTime::LAST_HOUR - FIRST_HOUR + 1;

// A screen without its layout has no buttons to leave by, so a failed load sends the operator back
// to the main menu. The exit is already set here, so callers need not look at the answer.
bool Load(MenuSystem* screen, const char* file)
{
    if (LoadRallyvantaLayout(screen, LAYER_SCREEN, file)) return true;
    screen->SetExit(TK_TRUE, MENU_MAIN);
    return false;
}

void RemoveTable(const char* name)
{
    const std::string path = MachinePath(std::string(machine::kTournamentDatabaseFolder) + name);
    // The result is not looked at: a table that does not exist is as good as removed.
    unlink(path.c_str());
}

} // namespace

// The text is escaped because it goes into items that read markup. A code whose translation is
// null or empty keeps its number on the screen: 17 without a text gives "Error 17". The size must
// be positive, as it is cast to an unsigned type.
void MessageText(int code, char* out, int size)
{
    const char* text = NT_Get_Translation(code);
    if (text && *text)
        EscapeMarkup(text, out, static_cast<size_t>(size));
    else
        std::snprintf(out, static_cast<size_t>(size), "Error %d", code);
}

RVM_GeneralInfo::RVM_GeneralInfo(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_GeneralInfo::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { ShowInfo(); }),
        OnClick(LAYER_SCREEN, RallyvantaGeneralInfo::HELP,
            [] {
                MessageBox(const_cast<char*>("These options are set by the\nRallyvanta server.\nContact Rallyvanta "
                                             "Central to modify."),
                    DIALOG_KIND_OK, 0);
            }),
    });
    MenuSystem::Open();
    Load(this, RallyvantaGeneralInfo::LAYOUT);
}

RVM_GeneralInfo::~RVM_GeneralInfo()
{
    RemoveLayout(LAYER_SCREEN);
}

void RVM_GeneralInfo::ShowInfo()
{
    NT_SysSetup setup;
    char text[KG_TEXT_CLEAR + 1];
    for (int line = 0; line < 4; ++line) {
        const char* location = setup.GetLocationInfo(static_cast<unsigned char>(line));
        // One byte longer than a stored line and zeroed, so a null location leaves it empty and is
        // drawn as question marks, just like an empty one.
        char kept[sizeof setup.LocationInfo[0] + 1] = {};
        if (location) std::snprintf(kept, sizeof kept, "%s", location);
        if (kept[0])
            EscapeMarkup(kept, text, sizeof text);
        else
            std::snprintf(text, sizeof text, "? ? ? ? ? ? ? ? ? ?");
        SetItemText(LAYER_SCREEN, RallyvantaGeneralInfo::FIRST_LOCATION_LINE + line, text, 4);
    }
    namespace Info = RallyvantaGeneralInfo;
    const long attempt = setup.GetLastAttemptTime();
    ShowCallTime(attempt, Info::ATTEMPT_TIME, Info::ATTEMPT_DATE);
    // The error is looked up only when there was an attempt; without one, code 0 would be shown as
    // if it were the result of a call. Entry 0 of the log is taken as the last attempt.
    if (attempt <= 0)
        std::snprintf(text, sizeof text, "N/A");
    else
        MessageText(setup.GetIndexedAttemptErr(0), text, sizeof text);
    SetItemText(LAYER_SCREEN, Info::ATTEMPT_RESULT, text, 2);
    ShowCallTime(setup.GetLastSuccessTime(), Info::SUCCESS_TIME, Info::SUCCESS_DATE);
}

// Zero and negative times both count as no call, and the placeholders have the shape of a real
// time and date.
void RVM_GeneralInfo::ShowCallTime(long when, int timeId, int dateId)
{
    char text[KG_TEXT_CLEAR + 1];
    if (when <= 0) {
        SetItemText(LAYER_SCREEN, timeId, "00:00:00", 2);
        SetItemText(LAYER_SCREEN, dateId, "00/00/0000", 2);
        return;
    }
    KG_FormatTime(when, text, 0);
    SetItemText(LAYER_SCREEN, timeId, text, 2);
    KG_FormatDate(when, text, 1);
    SetItemText(LAYER_SCREEN, dateId, text, 2);
}

RVM_ConnectionLog::RVM_ConnectionLog(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_ConnectionLog::Open()
{
    AddCommands({OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { ShowLog(); })});
    MenuSystem::Open();
    Load(this, RallyvantaConnectionLog::LAYOUT);
}

RVM_ConnectionLog::~RVM_ConnectionLog()
{
    RemoveLayout(LAYER_SCREEN);
}

// Draws one line for each log entry, used or not, so that each item of the layout gets a text.
// Time, date and result share one colour, worked out before the entry is tested for being empty.
void RVM_ConnectionLog::ShowLog()
{
    NT_SysSetup setup;
    for (int i = 0; i < NT_CALL_LOG_ENTRIES; ++i) {
        const char n = static_cast<char>(i);
        const long attempt = setup.GetIndexedAttemptTime(n);
        const long success = setup.GetIndexedSuccessTime(n);
        const int error = setup.GetIndexedAttemptErr(n);
        // An error outranks a success time: an entry with both is red. Yellow is left for entries
        // with neither, whose result is drawn as "N/A".
        const int colour = error ? RED : (success ? GREEN : YELLOW);
        if (!attempt) {
            SetItemText(LAYER_SCREEN, RallyvantaConnectionLog::FIRST_TIME + i, "--:--:--", 4, colour);
            SetItemText(LAYER_SCREEN, RallyvantaConnectionLog::FIRST_DATE + i, "--/--/---- - 0", 4, colour);
            SetItemText(LAYER_SCREEN, RallyvantaConnectionLog::FIRST_RESULT + i, "N/A", 4, colour);
            continue;
        }
        char text[KG_TEXT_CLEAR + 1], date[KG_TEXT_CLEAR + 1];
        char line[2 * KG_TEXT_CLEAR];
        KG_FormatTime(attempt, text, 0);
        SetItemText(LAYER_SCREEN, RallyvantaConnectionLog::FIRST_TIME + i, text, 4, colour);
        KG_FormatDate(attempt, date, 1);
        const unsigned retry = setup.GetIndexedRetryCount(n);
        // Only counts 1 to 3 are shown as numbers: 2 gives the date followed by "- 2", while 0 or
        // 4 gives "- M".
        if (retry >= 1 && retry <= 3)
            std::snprintf(line, sizeof line, "%s - %u", date, retry);
        else
            std::snprintf(line, sizeof line, "%s - M", date);
        SetItemText(LAYER_SCREEN, RallyvantaConnectionLog::FIRST_DATE + i, line, 4, colour);
        // Follows the same order as the colour, so text and colour agree. A success is worded by
        // the service's own text for code 0.
        if (error)
            MessageText(error, text, sizeof text);
        else if (success)
            MessageText(0, text, sizeof text);
        else
            std::snprintf(text, sizeof text, "N/A");
        SetItemText(LAYER_SCREEN, RallyvantaConnectionLog::FIRST_RESULT + i, text, 4, colour);
    }
}

RVM_SetUpdateTime::RVM_SetUpdateTime(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_SetUpdateTime::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { ShowHour(); }),
        OnClick(LAYER_SCREEN, FIRST_HOUR, FIRST_HOUR + HOURS - 1, [this](int ctrlId) { KeepHour(ctrlId); }),
    });
    MenuSystem::Open();
    Load(this, RallyvantaUpdateTime::LAYOUT);
}

RVM_SetUpdateTime::~RVM_SetUpdateTime()
{
    RemoveLayout(LAYER_SCREEN);
}

// Null when the layout has no such group or the group is of another kind; both callers test for
// it.
ToggleGroup* RVM_SetUpdateTime::HourGroup()
{
    _LayoutGroupList* g = GetGroup(LAYER_SCREEN, HOUR_GROUP);
    return g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
}

// Selects the button of the first hour marked with 1: a mark at index 5 selects 3201 + 5 = 3206.
// With no hour marked the group is released, so no button seems to be chosen.
void RVM_SetUpdateTime::ShowHour()
{
    ToggleGroup* group = HourGroup();
    if (!group) return;
    int hour = -1;
    for (int h = 0; h < HOURS && hour < 0; ++h)
        if (KGlob.DialIn.UpdateHours[h] == 1) hour = h;
    if (hour >= 0)
        group->SetSelection(FIRST_HOUR + hour);
    else
        group->SetPressed(TK_FALSE);
}

void RVM_SetUpdateTime::KeepHour(int button)
{
    // The hour touched is the one kept, also when it was already the
    // selected one: the group never ends up without an hour, so the
    // record in memory and the one on disk always name the same hour.
    ToggleGroup* group = HourGroup();
    // Selecting is skipped when the group already has this button, but the record below is written
    // either way.
    if (group && group->GetSelection() != button) group->SetSelection(button);
    // All hours are cleared before one is set, so exactly one is marked. Button 3206 marks index
    // 3206 - 3201 = 5; the index stays inside the 24 hours because the click handler is registered
    // for those buttons only.
    std::memset(KGlob.DialIn.UpdateHours, 0, sizeof KGlob.DialIn.UpdateHours);
    KGlob.DialIn.UpdateHours[button - FIRST_HOUR] = 1;
    WriteDialInSetup();
}

RVM_UpdateFromServer::RVM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_UpdateFromServer::Open()
{
    MenuSystem::Open();
    Load(this, RallyvantaUpdateNow::LAYOUT);
}

RVM_UpdateFromServer::~RVM_UpdateFromServer()
{
    RemoveLayout(LAYER_SCREEN);
}

// Makes the call at once instead of waiting for a button, then leaves for the main menu whatever
// came of it. The records are loaded, completed and stored before the call, and that order must be
// kept.
int RVM_UpdateFromServer::Run()
{
    // Open sets an exit when the layout fails to load. It is honoured before Reset, and no call is
    // made.
    if (mExit) return mExitCode;
    Reset();
    if (mGlobals && mGlobals->World) mGlobals->World->PlayMovie(1, 0, nullptr, 0);
    // The quick menu reaches this screen without the tournament menu.
    LoadDialInRecords();
    // Comes after loading, so that the hour is checked in the stored record and not in one that
    // loading would then replace.
    EnsureCallInHour();
    // Cleared before the call, so a result of an earlier call cannot be taken for this one's.
    KGlob.LastConnectResult = 0;
    PutNVRAM();
    WriteDialInSetup();
    {
        // The block ends the life of the saved screen right after the call, before the exit is
        // set.
        SavedScreen saved;
        CallTournamentService(1, PORT);
    }
    SetExit(TK_TRUE, MENU_MAIN);
    return mExitCode;
}

RVM_ClearDatabase::RVM_ClearDatabase(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_ClearDatabase::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, RallyvantaClearTables::GO,
            [this] {
                // The screen is left after Clear also when the operator answered no or had nothing
                // selected.
                Clear();
                SetExit(TK_TRUE, MENU_MAIN);
            }),
        OnClick(LAYER_SCREEN, RallyvantaClearTables::CANCEL, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
    });
    MenuSystem::Open();
    Load(this, RallyvantaClearTables::LAYOUT);
}

RVM_ClearDatabase::~RVM_ClearDatabase()
{
    RemoveLayout(LAYER_SCREEN);
}

// Removes the tables whose buttons are pressed, after a question. Players outranks the other two:
// their removal takes scores, tournaments and locations along, so the other buttons are then not
// looked at.
void RVM_ClearDatabase::Clear()
{
    ToggleButton* buttons[3] = {};
    const int ids[3]
        = {RallyvantaClearTables::TOURNAMENTS, RallyvantaClearTables::PLAYERS, RallyvantaClearTables::LOCATIONS};
    for (int i = 0; i < 3; ++i) {
        _LayoutItem* item = GetItem(LAYER_SCREEN, ids[i]);
        buttons[i] = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
        // All three buttons must be found before anything is asked or removed; if one is missing,
        // nothing is cleared.
        if (!buttons[i]) return;
    }
    const bool tournaments = buttons[0]->IsPressed(), players = buttons[1]->IsPressed(),
               locations = buttons[2]->IsPressed();
    if (players) {
        if (MessageBox(
                const_cast<char*>("<b>YOU WILL LOSE ALL INFORMATION OF PLAYERS AND THEIR SCORES!\n\nCONTINUE?</b>"),
                DIALOG_KIND_YESNO, 0)
            != DIALOG_YES)
            return;
        for (const char* table : {"player.dbf", "player.idx", "scores.dbf", "tourney.dbf", "location.dbf"})
            RemoveTable(table);
        CDBPlayer empty;
        // The old files are gone by now, so the new table starts empty. The status in KGlob is set
        // from its record count only if it could be made; otherwise it keeps its earlier value and
        // the operator is told.
        if (empty.Create())
            KGlob.PlayerDBStatus = empty.RecordCount();
        else
            MessageBox(const_cast<char*>("The player table cannot be made again.\n"), DIALOG_KIND_OK, 0);
        RemoveTable("tourney.dbf");
        RemoveTable("location.dbf");
        return;
    }
    // With nothing selected there is no question to ask.
    if (!tournaments && !locations) return;
    char question[MESSAGE_TEXT_MAX + 1];
    std::snprintf(
        question, sizeof question, "<b>ARE YOU SURE?\n\nCONTACT ORVEL TECHNICAL SERVICE\n%s</b>", ServicePhoneText);
    // The question names the service to call in English on every machine.
    ShownAsWritten(question);
    // One question covers both tables; any answer but yes leaves both in place.
    if (MessageBox(question, DIALOG_KIND_YESNO, 0) != DIALOG_YES) return;
    if (tournaments) RemoveTable("tourney.dbf");
    if (locations) RemoveTable("location.dbf");
}
