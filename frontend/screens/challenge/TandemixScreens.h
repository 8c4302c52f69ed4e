// The challenge screens: TandemixMasterScreen on the machine whose player
// challenged the link, TandemixSlaveScreen on every machine that took the
// challenge. Both show the game's logo, twenty countdown lights and eight
// player places, offer their buttons, and step the challenge protocol once
// per main-loop pass from Idle.
//
// Both are singletons made once by the registry; LoadGraphics loads every
// picture and makes every sprite, hidden (parked at x 60,000); a visit only
// moves them in and out. The game is handed over (SetChallengeGame) before
// the screen is built. Nothing here blocks for long: the joiner's connect is
// polled, and the master's start-now wait has a fixed cap.
#pragma once
#include <cstdint>
#include <vector>

#include "BaseScreen.h"
#include "ChallengeLink.h"
#include "SingleScreen.h"
#include "Sprite.h"
#include "kglob.h"

class Bitmap;

// A picture button that ORs its flag into a command word when touched.
class FlaggedButton : public Sprite {
public:
    FlaggedButton(Bitmap* normal, Bitmap* pressed, float x, float y, unsigned long* target, unsigned long flag);
    ~FlaggedButton() override;
    int SpriteClick() override;

    Bitmap* NormalBmp;
    Bitmap* PressedBmp;
    unsigned long* Target;
    unsigned long Flag;
};

// What both screens share: the pictures, the places, the lights, the logo,
// the link's connections and the start of the linked game.
class TandemixScreenBase : public BaseScreen, public ChallengeScreenRole {
public:
    // Where a visit stands in the challenge.
    enum : int {
        LINK_DONE = 0,     // the joiner has handed over; nothing more to do
        LINK_NEW = 1,      // built, the link not opened yet
        LINK_OPENING = 2,  // the master is to broadcast; the joiner connects
        LINK_COUNTING = 4, // counting down, answers coming and going
        LINK_GO = 8,       // the linked game starts
        LINK_ENDING = 22,  // no linked game: back to the menus
    };

    void SetChallengeGame(unsigned char game) override { GameNumber = game; }
    void LinkedGameNotRun() override;
    void ClearDialogs() override { }

    virtual void ProcessChallenge() = 0;
    virtual void RunLinkGame() = 0;
    virtual void AbortLinkGame() = 0;

    unsigned char GameNumber = NO_GAME;
    unsigned long Command = 0;
    int State = LINK_NEW;
    int32_t Countdown = LINK_COUNTDOWN;

protected:
    ~TandemixScreenBase() override;
    // The raw timer, not the world clock: the world moves its clock's offset
    // around pauses, and a protocol time-out must never see time run back.
    static uint32_t Now();
    // One step of the challenge in the state it stands in; the steps before
    // the countdown are each screen's own (OpeningStep), and a state neither
    // knows ends the challenge.
    void StepChallenge();
    // The screen's step for State: false when the state is not one of its own.
    virtual bool OpeningStep() = 0;
    // A centred caption in the menu font, hidden until shown; the screen
    // keeps it (see Keep).
    Sprite* MakeText(const char* text, int w, int h);
    // The button of "tandemix/<name>" (pressed: "tandemix/<name>1") that
    // leaves `flag` in Command; the screen keeps it (see Keep).
    FlaggedButton* MakeButton(const char* name, float x, float y, unsigned long flag);
    void LoadShared();
    // Background, wipe, screen type and the game's logo of a visit.
    void OpenVisit();
    void ShowShared();
    // Hides the shared sprites and every one the screen keeps.
    void HideShared();
    void DrawLights();
    // Place i shows pictures[i] (null: hidden).
    void DrawPlaces(Bitmap* const* pictures);
    void Show(Sprite* s, float x, float y, float z);
    static void Hide(Sprite* s);
    void RefreshCreditsIfChanged();

    // Fresh game connections for a visit, the old ones closed.
    static void OpenConnections();
    // Closes the game connections and forgets the game's machines.
    static void DropConnections();
    // Sends a six-byte packet of `type` from this machine: SendPacket's answer.
    static int SendShort(uint8_t to, uint8_t type);
    // Takes the next whole packet into `packet`: its bytes, 0 when it could
    // not be taken, -1 when none waits (*error says why).
    static int TakePacket(uint8_t* packet, int room, int* error);
    // Hands the linked game to the controller and tells the program's output
    // `what` started with how many machines.
    void StartLinkedGame(const char* what, int machines);

    Bitmap* Background = nullptr;
    Sprite* Places[8] = {};
    Sprite* Lights[LINK_COUNTDOWN] = {};
    Sprite* Logo = nullptr;
    Bitmap* LogoBmp = nullptr;
    Bitmap* LightOff = nullptr;
    Bitmap* LightOn = nullptr;
    Bitmap* Joined = nullptr;
    Bitmap* Declined = nullptr;
    Bitmap* Open = nullptr;
    uint16_t ShownCredits = 0xFFFF;

private:
    // The screen's own buttons and captions: hidden with the shared sprites
    // and deleted with the screen.
    template <class T> T* Keep(T* s)
    {
        Kept.push_back(s);
        return s;
    }
    std::vector<Sprite*> Kept;
};

// The one instance of each challenge screen, made by the registry.
template <class S> class TandemixScreen : public TandemixScreenBase, public SingleScreen<S> {
protected:
    ~TandemixScreen() override = default;
};

class TandemixMasterScreen : public TandemixScreen<TandemixMasterScreen> {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void LoadGraphics() override;

    void IssueChallenge();
    void ProcessChallenge() override;
    bool Send_Challenge_Data(unsigned char countdown);
    bool SendHorn();
    void RunLinkGame() override;
    void AbortLinkGame() override;

    uint32_t TickTime = 0;
    int32_t Declines = 0;
    uint8_t Accepted = 0;

private:
    friend class SingleScreen<TandemixMasterScreen>;
    TandemixMasterScreen() = default;
    ~TandemixMasterScreen() override = default;

    bool OpeningStep() override;
    // Machines the challenged game takes (0: none, or no such game).
    int LinkPlayers() const;
    void DrawMasterPlaces();
    void TakeOnePacket();
    void StartNow();
    void ShowStartNow();
    // True the first time only: the challenge ends once, whichever way.
    bool EndChallenge();

    uint32_t Ticks = 0;
    uint32_t LastBroadcast = 0;
    bool Started = false;
    FlaggedButton* WithdrawBtn = nullptr;
    FlaggedButton* StartNowBtn = nullptr;
    FlaggedButton* HornBtn = nullptr;
    Sprite* StartNowLabel = nullptr;
    Sprite* WithdrawLabel = nullptr;
};

class TandemixSlaveScreen : public TandemixScreen<TandemixSlaveScreen> {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void LoadGraphics() override;

    void InitChallenge();
    void ProcessChallenge() override;
    void SendAccept();
    void SendDecline();
    void RunLinkGame() override;
    void AbortLinkGame() override;

    uint32_t LastPacket = 0;
    bool CoinsNeeded = false;
    bool MayAccept = false;

private:
    friend class SingleScreen<TandemixSlaveScreen>;
    TandemixSlaveScreen() = default;
    ~TandemixSlaveScreen() override = default;

    bool OpeningStep() override;
    // `why` goes to the program report, so a run that ends early says which way.
    void EndPart(bool noGame, const char* why);
    void DrawSlavePlaces();
    void TakeOnePacket();
    void PollConnect();

    bool Connecting = false;
    uint32_t ConnectStart = 0;
    uint8_t ShownCount = 0xFF;
    int32_t ShownCountdown = -1;
    bool Confirmed = false;
    FlaggedButton* AcceptBtn = nullptr;
    FlaggedButton* DeclineBtn = nullptr;
    Sprite* Title = nullptr;
    Sprite* Question = nullptr;
    Sprite* Waiting = nullptr;
};
