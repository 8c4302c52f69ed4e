// The clock screen (system menu screen 101, layer 3000): hour, minute,
// month, day and year spinners over a broken-down local time. The new time
// is applied only when the screen is left and the operator agrees.
#pragma once
#include <ctime>

#include "MenuSystem.h"

class STM_SetTime : public MenuSystem {
public:
    STM_SetTime(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_SetTime() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

    // Days of each month in a common year; DaysInMonth adds the leap day.
    static const int MonthDayTbl[12];
    // month 0..11, full year.
    static int DaysInMonth(int month, int year);
    static const int LayoutId;
    static const char* const LayoutFile;

    const tm& Time() const { return mTime; }

protected:
    void Open() override;
    void UpdateSystemTime();
    void ChangeSystemTimeHour();
    void ChangeSystemTimeMinute();
    void ChangeSystemTimeMonth();
    void ChangeSystemTimeDay();
    void ChangeSystemTimeYear();
    void KeepDayInMonth();
    // -1 when the clocks were set.
    int SetSystemClock();

private:
    int SpinnerValue(int ctrlId) const;
    Spinner* GetSpinner(int ctrlId) const;

    tm mTime;
    int mChanged = 0;
};
