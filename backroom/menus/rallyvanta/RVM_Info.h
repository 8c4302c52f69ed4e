// The information and action screens of the tournament category (layer
// 3000): the location lines and the last call, the call log, the daily
// call-in hour, a call to the service now and the clearing of the
// tournament tables.
#pragma once
#include "MenuSystem.h"

class RVM_GeneralInfo : public MenuSystem {
public:
    RVM_GeneralInfo(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_GeneralInfo() override;

protected:
    void Open() override;

private:
    void ShowInfo();
    // A call's time and date, or zeros when there was none.
    void ShowCallTime(long when, int timeId, int dateId);
};

class RVM_ConnectionLog : public MenuSystem {
public:
    RVM_ConnectionLog(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_ConnectionLog() override;

protected:
    void Open() override;

private:
    void ShowLog();
};

class RVM_SetUpdateTime : public MenuSystem {
public:
    RVM_SetUpdateTime(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_SetUpdateTime() override;

protected:
    void Open() override;

private:
    ToggleGroup* HourGroup();
    void ShowHour();
    void KeepHour(int button);
};

// A call to the service made by the operator; no buttons of its own.
class RVM_UpdateFromServer : public MenuSystem {
public:
    RVM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_UpdateFromServer() override;
    int Run() override;

    static constexpr long PORT = 17751;

protected:
    void Open() override;
};

class RVM_ClearDatabase : public MenuSystem {
public:
    RVM_ClearDatabase(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_ClearDatabase() override;

protected:
    void Open() override;

private:
    void Clear();
};

// The tournament message service's text of a code; "Error N" for a code it
// has no text for.
void MessageText(int code, char* out, int size);
