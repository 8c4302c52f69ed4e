/*
 * Edits a broken-down copy of the local time through spinners and sets the machine clock from it
 * on leaving. Spinner changes go into mTime and mark it as changed; a new month or year also pulls
 * the day back into the month. Back or exit-all reaches ProcessCommand, which has SetSystemClock
 * ask the operator before the base class handles the command, so the question comes while the
 * screen is still open. Without a change nothing is asked.
 */
#include "STM_SetTime.h"

#include <allegro.h>
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "Dialogs.h"
#include "KGSupport.h"
#include "MachineClock.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"
#include "SystemControls.h"
#include "cabkit.h"
#include "kglob.h"

const int STM_SetTime::MonthDayTbl[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int STM_SetTime::LayoutId = 3000;
const char* const STM_SetTime::LayoutFile = SystemSetTime::LAYOUT;

namespace {

using namespace SystemSetTime;

// The graphics library's handlers run on the wall clock: they must not run
// while the time jumps.
void StopTimeHandlers()
{
    remove_mouse();
    remove_timer();
}

void StartTimeHandlers()
{
    // The reverse of the order of stopping: the timer comes back before the mouse, and the
    // heartbeat is set up again once both are installed.
    install_timer();
    install_mouse();
    io_setup_heartbeat();
}

void BatteryClockFailed(int error)
{
    KGlob.System.FileDebug("RTC set failed with error %d - '%s'\n", error, std::strerror(error));
}

} // namespace

STM_SetTime::STM_SetTime(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SetTime::Open()
{
    AddCommands({
        OnCommand(LayoutId, CMD_CREATE, 0, [this] { UpdateSystemTime(); }),
        OnCommand(LayoutId, CMD_SPINNER_CHANGE, HOUR, [this] { ChangeSystemTimeHour(); }),
        OnCommand(LayoutId, CMD_SPINNER_CHANGE, MINUTE, [this] { ChangeSystemTimeMinute(); }),
        OnCommand(LayoutId, CMD_SPINNER_CHANGE, MONTH, [this] { ChangeSystemTimeMonth(); }),
        OnCommand(LayoutId, CMD_SPINNER_CHANGE, DAY, [this] { ChangeSystemTimeDay(); }),
        OnCommand(LayoutId, CMD_SPINNER_CHANGE, YEAR, [this] { ChangeSystemTimeYear(); }),
    });
    MenuSystem::Open();
    const time_t now = time(nullptr);
    localtime_r(&now, &mTime);
    if (!LoadMenuLayout(*this, LayoutId, SYSTEM_DIR, LayoutFile)) {
        SetExit(TK_TRUE, MENU_MAIN);
    }
}

STM_SetTime::~STM_SetTime()
{
    RemoveLayout(LayoutId);
}

int STM_SetTime::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_EXIT_ALL || command == CMD_BACK) {
        // The result is not used: the command goes on to the base class whether the clock was set,
        // refused or declined.
        SetSystemClock();
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

Spinner* STM_SetTime::GetSpinner(int ctrlId) const
{
    _LayoutItem* item = GetItem(LayoutId, ctrlId);
    // A missing item and a control of another type both come out as null, so callers test the
    // pointer.
    return item ? dynamic_cast<Spinner*>(item->control) : nullptr;
}

int STM_SetTime::SpinnerValue(int ctrlId) const
{
    Spinner* spinner = GetSpinner(ctrlId);
    return spinner ? spinner->GetValue() : 0;
}

void STM_SetTime::UpdateSystemTime()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    const time_t now = tv.tv_sec;
    localtime_r(&now, &mTime);
    const struct {
        int id, value;
    } shown[] = {{HOUR, mTime.tm_hour}, {MINUTE, mTime.tm_min}, {MONTH, mTime.tm_mon + 1}, {DAY, mTime.tm_mday},
        {YEAR, mTime.tm_year + 1900}};
    // The day's range goes first, so that the value set below meets the limits of the current
    // month and not those of an earlier one.
    if (Spinner* day = GetSpinner(DAY)) day->SetRange(1, DaysInMonth(mTime.tm_mon, mTime.tm_year + 1900));
    for (const auto& s : shown)
        if (Spinner* spinner = GetSpinner(s.id)) spinner->SetValue(s.value);
}

void STM_SetTime::ChangeSystemTimeHour()
{
    mTime.tm_hour = SpinnerValue(HOUR);
    mChanged = -1;
}

void STM_SetTime::ChangeSystemTimeMinute()
{
    mTime.tm_min = SpinnerValue(MINUTE);
    mChanged = -1;
}

void STM_SetTime::ChangeSystemTimeMonth()
{
    // The spinner counts months from 1, tm from 0. A missing spinner reads as 0, becomes -1 here
    // and is dropped, leaving the old month.
    const int month = SpinnerValue(MONTH) - 1;
    if (month < 0 || month > 11) return;
    mTime.tm_mon = month;
    // Runs after the new month is stored, since it works from mTime: 31 January changed to
    // February 2023 becomes day 28, and moving on to March leaves it at 28.
    KeepDayInMonth();
    mChanged = -1;
}

void STM_SetTime::ChangeSystemTimeDay()
{
    mTime.tm_mday = SpinnerValue(DAY);
    mChanged = -1;
}

void STM_SetTime::ChangeSystemTimeYear()
{
    mTime.tm_year = SpinnerValue(YEAR) - 1900;
    KeepDayInMonth();
    mChanged = -1;
}

int STM_SetTime::DaysInMonth(int month, int year)
{
    if (month < 0 || month > 11) return 31;
    // Century years are leap only when divisible by 400: February 2000 has 29 days, February 1900
    // has 28.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return MonthDayTbl[month] + (month == 1 && leap ? 1 : 0);
}

// A 31st carried into a shorter month would roll the date into the next
// month when the time is made: the day is kept within the month, leap years
// included.
void STM_SetTime::KeepDayInMonth()
{
    const int days = DaysInMonth(mTime.tm_mon, mTime.tm_year + 1900);
    if (mTime.tm_mday > days) mTime.tm_mday = days;
    if (Spinner* day = GetSpinner(DAY)) day->SetRange(1, days);
}

int STM_SetTime::SetSystemClock()
{
    if (!mChanged) return 0;
    // -1 makes mktime work out daylight saving for the chosen date; the flag left from opening
    // could shift the result by an hour when the new date lies across a changeover.
    mTime.tm_isdst = -1;
    const time_t t = mktime(&mTime);
    // The fixed text of the question takes 56 characters, so the extra 64 bytes leave room for it
    // and the terminator beside two full strings.
    char date[KG_TEXT_CLEAR], clock[KG_TEXT_CLEAR], question[2 * KG_TEXT_CLEAR + 64];
    KG_FormatDate(static_cast<long>(t), date, 2);
    KG_FormatTime(static_cast<long>(t), clock, 1);
    std::snprintf(
        question, sizeof question, "Do you want to set the System Clock to the new time?\n\n%s  %s", date, clock);
    if (MessageBox(question, DIALOG_KIND_YESNO, 0) != DIALOG_YES) return 0;
    // A clock set back must not postpone the theft deterrent: the new time
    // is compared with the time the machine had before the change.
    const time_t before = time(nullptr);
    if (!ApplyMachineClock(t, MachineClockHooks{StopTimeHandlers, StartTimeHandlers, BatteryClockFailed})) {
        // The error log has the reason; the operator at the screen hears
        // that nothing changed.
        char refused[] = "The System Clock could not be set.\nThe time is unchanged; see the error log.";
        MessageBox(refused, DIALOG_KIND_OK, 0);
        return 0;
    }
    // One second after the epoch is long ago for a present-day clock, so the period since arming
    // counts as over. A clock moved forward keeps its arming time.
    if (IsOptionOn(OptTheftDeterrent) && t < before) NVRAMData.TheftDetTime = 1;
    return -1;
}
