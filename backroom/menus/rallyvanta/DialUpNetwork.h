// The dial-up screens of the tournament category: the account and server
// settings of the live dial-in record (KGlob.DialIn), the dialing options,
// the first connection to the service, the choice of a local access number
// from the service's list and the acceptance of the billing text.
// Every screen that changes the record writes dialinfo.dat when it ends.
#pragma once
#include "MenuSystem.h"
#include "DialInSetup.h"
#include "PhoneList.h"
#include "RallyvantaControls.h"
#include "TypedEntry.h"

// The dial-up screens are named by the buttons that open them.
enum : int {
    DIALUP_INITIAL_CONNECTION = RallyvantaDialUpMain::INITIAL_CONNECTION,
    DIALUP_OWN_PROVIDER = RallyvantaDialUpMain::OWN_PROVIDER,
    DIALUP_DIALING_OPTIONS = RallyvantaDialUpMain::DIALING_OPTIONS,
};

// The dial-up menu: no layout of its own; its screens lie on layer 4000.
class RVM_DialUpNetwork : public MenuSystem {
public:
    RVM_DialUpNetwork(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent) { }
    int Run() override;

protected:
    MenuSystem* StartupSubMenu(int id) override;
};

class RVM_DN_Main : public MenuSystem {
public:
    RVM_DN_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_DN_Main() override;

protected:
    void Open() override;

private:
    void ShowSettings();
};

class RVM_DN_InitialConnection : public MenuSystem {
public:
    RVM_DN_InitialConnection(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_DN_InitialConnection() override;
    int Run() override;
    void Initialize(int ownProvider) { mOwnProvider = ownProvider; }
    // -1 when the machine reached the service, else 0.
    int AttemptConnection();
    void ShowInitialConnection(int show);

protected:
    void Open() override;

private:
    int mOwnProvider = 0;
    int mStart = 0;
};

// The operator's own internet provider: access number, login, password,
// server and the two DNS servers, typed on the screen's keyboard.
class RVM_DN_UseMyOwnISP : public MenuSystem {
public:
    RVM_DN_UseMyOwnISP(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_DN_UseMyOwnISP() override;

    static const char KBCharCode[51];
    static const char* const EnterMessages[6];
    static constexpr int ITEMS = 6;
    static constexpr int VALUE_MAX = 40;

protected:
    void Open() override;

private:
    void LoadItem(int item);
    bool SaveItem();
    void ShowList();
    void ShowValue();

    int mItem = 0;
    int mCursor = 0;
    TypedEntry mValue{VALUE_MAX};
};

// The service's list of access numbers, six rows at a time.
class RVM_DN_PhoneList : public MenuSystem {
public:
    explicit RVM_DN_PhoneList(KorbaGlobals* globals);
    ~RVM_DN_PhoneList() override;

    static constexpr int ENTRIES = 1000;
    static constexpr int ROWS = 6;
    // Reads the list file; answers the entry count.
    int LoadList();
    int Count() const { return mCount; }
    int Top() const { return mTop; }
    const PhoneListEntry* Selected() const;
    // One step of the scroll buttons at the time `now` (ms).
    void Scroll(int direction, unsigned long now);

protected:
    void Open() override;

private:
    void ShowPage();
    void Confirm();

    ModalScope mModal;
    PhoneListEntry* mEntries;
    int mCount = 0;
    int mTop = 0;
    int mSelected = 0;
    int mSpeed = 0;
    int mLastDirection = 0;
    unsigned long mLastStep = 0;
    bool mStepped = false;
};

// The billing text sent by the service, accepted or declined.
class RVM_DN_BillInfo : public MenuSystem {
public:
    explicit RVM_DN_BillInfo(KorbaGlobals* globals);
    ~RVM_DN_BillInfo() override;
    int Accepted() const { return mAccepted; }

    static constexpr int TEXT_SIZE = 1500;
    static constexpr int LINES = 15;
    static constexpr int LINE = 100;

protected:
    void Open() override;

private:
    void ShowText();

    ModalScope mModal;
    char mText[TEXT_SIZE + 1] = {};
    int mAccepted = 0;
};

// Shows the access number list; the chosen number (empty when none was
// confirmed) is copied into number, which holds at least 100 bytes.
void GetRALVOPhoneNumber(char* number);
// Shows the billing text; non-zero when the operator accepted it.
int DisplayBillInfo();
