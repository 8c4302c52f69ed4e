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

#include "BaseScreen.h"
#include "ChallengeLink.h"
#include "Sprite.h"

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

// What both screens share: the pictures, the places, the lights and the logo.
class TandemixScreenBase : public BaseScreen, public ChallengeScreenRole {
public:
    void SetChallengeGame(unsigned char game) override { GameNumber = game; }
    void ClearDialogs() override { }

    unsigned char GameNumber = 255;
    unsigned long Command = 0;
    int State = 1;
    int32_t Countdown = LINK_COUNTDOWN;

protected:
    ~TandemixScreenBase() override;
    // The raw timer, not the world clock: the world moves its clock's offset
    // around pauses, and a protocol time-out must never see time run back.
    static uint32_t Now();
    // The buttons, lights and player figures are shapes on a background
    // they must not show (it would stand as a black box on the backdrop):
    // they are loaded with their background see-through; the backdrop,
    // which fills the screen, is not.
    static Bitmap* LoadPicture(const char* name, unsigned char trans = 1);
    // A centred caption in the menu font, hidden until shown.
    static Sprite* MakeText(const char* text, int w, int h);
    void LoadShared();
    // Background, wipe, screen type and the game's logo of a visit.
    void OpenVisit();
    void ShowShared();
    void HideShared();
    void DrawLights();
    // Place i shows pictures[i] (null: hidden).
    void DrawPlaces(Bitmap* const* pictures);
    void Show(Sprite* s, float x, float y, float z);
    static void Hide(Sprite* s);
    void RefreshCreditsIfChanged();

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
};

class TandemixMasterScreen : public TandemixScreenBase {
public:
    static TandemixMasterScreen* GetInstance();
    static void DeleteInstance();

    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void LoadGraphics() override;

    void IssueChallenge();
    void ProcessChallenge();
    bool Send_Challenge_Data(unsigned char countdown);
    bool SendHorn();
    void RunLinkGame();
    void AbortLinkGame();

    uint32_t TickTime = 0;
    int32_t Declines = 0;
    uint8_t Accepted = 0;

private:
    TandemixMasterScreen() = default;
    ~TandemixMasterScreen() override;
    static TandemixMasterScreen* Instance;

    void DrawMasterPlaces();
    void TakeOnePacket();
    void StartNow();
    void ShowStartNow();

    uint32_t Ticks = 0;
    uint32_t LastBroadcast = 0;
    bool Started = false;
    FlaggedButton* WithdrawBtn = nullptr;
    FlaggedButton* StartNowBtn = nullptr;
    FlaggedButton* HornBtn = nullptr;
    Sprite* StartNowLabel = nullptr;
    Sprite* WithdrawLabel = nullptr;
};

class TandemixSlaveScreen : public TandemixScreenBase {
public:
    static TandemixSlaveScreen* GetInstance();
    static void DeleteInstance();

    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void LoadGraphics() override;

    void InitChallenge();
    void ProcessChallenge();
    void SendAccept();
    void SendDecline();
    void RunLinkGame();
    void AbortLinkGame();

    uint32_t LastPacket = 0;
    bool CoinsNeeded = false;
    bool MayAccept = false;

private:
    TandemixSlaveScreen() = default;
    ~TandemixSlaveScreen() override;
    static TandemixSlaveScreen* Instance;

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
