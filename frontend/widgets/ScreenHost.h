// ScreenHost: what a widget asks of the program it runs in. The screen shown
// and the one about to be, the type of screen shown, and the request flags
// that buttons and timers set for the main loop to act on later in the pass.
//
// The controller provides the host: it names its instance function once, as
// the program starts (a static ScreenHostProvider in its own source file),
// and ScreenHost::Get() makes it on first use. The widgets never name the
// controller, so they build and link below it.
//
// Flags is atomic (SetFlag ORs, ClearFlag ANDs in one step): the network
// poll timer sets bits beside the main loop, and a change of the loop never
// loses a bit the timer set.
#pragma once
#include <atomic>
#include <cstdint>

class BaseScreen;

class ScreenHost {
public:
    using InstanceFn = ScreenHost* (*)();
    // The host; null when no controller is part of the build.
    static ScreenHost* Get();

    void SetFlag(unsigned long bits);
    void ClearFlag(unsigned long bits);
    bool TestFlag(unsigned long bits) const;
    void SetScreenType(unsigned char type) { ScreenType = type; }
    unsigned char GetScreenType() const { return ScreenType; }

    // A player leaves the tournament login or a tournament game's return:
    // what the tournament screens reset.
    virtual void LeaveTournamentScreens() = 0;
    // A player closes one pop-up over another there (the help over the game
    // pop-up): the login lives on, the event beneath stays.
    virtual void RenewTournamentLogin() = 0;

    BaseScreen* CurrentScreen = nullptr;
    BaseScreen* PendingScreen = nullptr;
    std::atomic<uint32_t> Flags{0};
    uint8_t ScreenType = 0;

protected:
    ScreenHost() = default;
    ~ScreenHost() = default;

private:
    friend struct ScreenHostProvider;
    static InstanceFn Instance;
};

// Names the host's instance function; one static object of it sits in the
// controller's source file.
struct ScreenHostProvider {
    explicit ScreenHostProvider(ScreenHost::InstanceFn instance) { ScreenHost::Instance = instance; }
};
