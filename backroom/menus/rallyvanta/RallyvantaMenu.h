// The tournament category (root sub-menu 106, frame
// cats/rallyvanta/rallyvanta.layout on layer 2000): the machine's call-in to
// the tournament service. Its first screen RVM_Main leads to the dial-up
// screens (RVM_DialUpNetwork, a menu of its own) and to the information and
// action screens.
#pragma once
#include "DialInSetup.h"
#include "MenuSystem.h"

enum : int {
    RALLYVANTA_DIALUP = 101,
    RALLYVANTA_GENERALINFO = 2,
    RALLYVANTA_CONNECTIONLOG = 3,
    RALLYVANTA_SETUPDATETIME = 4,
    RALLYVANTA_UPDATEFROMSERVER = 5,
    RALLYVANTA_CLEARDATABASE = 6,
    // The serial number keyboard shown before the first screen when the
    // machine has no serial yet.
    RALLYVANTA_SERIAL = 7,
};

// The telephone numbers of the technical service, shown where a call to the
// service failed or needs a person.
extern const char* const ServicePhoneText;

// Sets the call-in hour to the current hour when none is set and writes the
// dial-in record then. The hour a call needs before it is made.
void EnsureCallInHour();
// Calls the tournament service on the given port (the message service
// started first). A machine whose tournaments were switched on after the
// front end started has no player table yet, and a call refuses to run
// without one: the empty table is made first, as the start-up makes it.
void CallTournamentService(unsigned char display, long port);
// Copies the screen into a bitmap of its own and back: a call draws its
// progress over whatever the operator menus showed.
class SavedScreen {
public:
    SavedScreen();
    ~SavedScreen();
    SavedScreen(const SavedScreen&) = delete;
    SavedScreen& operator=(const SavedScreen&) = delete;

private:
    void* mCopy = nullptr;
};

class RallyvantaMenu : public MenuSystem {
public:
    RallyvantaMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~RallyvantaMenu() override;
    int Run() override;
    // The serial number screen, run as this menu's screen; true when a
    // serial was entered (it is then saved), false when the screen was
    // left without one.
    bool RunEnterSerialNumber();

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};

class RVM_Main : public MenuSystem {
public:
    RVM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_Main() override;

protected:
    void Open() override;
};
