// What the two challenge screens share: their pictures, the eight player
// places, the twenty countdown lights, the game's logo, the opening of a
// visit, the link's connections and the start of the linked game.
#include "TandemixScreens.h"

#include <cstdio>

#include "Bitmap.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "NVRAMImage.h"
#include "SpriteText.h"
#include "TextBitmaps.h"
#include "World.h"
#include "kglob.h"
#include "skylane.h"
#include "wirekit.h"

namespace {

// Hidden sprites are not removed but moved to this x, far off the picture; Show brings them back
// by giving them real coordinates.
const float PARKED_X = 60000;

// The places form two columns filled row by row: place 5 is at x 90, y 340.
float PlaceX(int i)
{
    return static_cast<float>(50 + 40 * (i % 2));
}
float PlaceY(int i)
{
    return static_cast<float>(260 + 40 * (i / 2));
}
// The lights form four columns and five rows: light 13 is at x 540, y 331.
float LightX(int k)
{
    return static_cast<float>(518 + 22 * (k % 4));
}
float LightY(int k)
{
    return static_cast<float>(265 + 22 * (k / 4));
}

} // namespace

uint32_t TandemixScreenBase::Now()
{
    return WorldTimer();
}

// Each call performs the step for the current state, and the screens move on by changing State.
// LINK_NEW and LINK_OPENING fall to the default: OpeningStep returns true when it handled the
// state, and false sends the challenge to its end.
void TandemixScreenBase::StepChallenge()
{
    switch (State) {
    case LINK_COUNTING:
        ProcessChallenge();
        break;
    case LINK_GO:
        RunLinkGame();
        break;
    case LINK_ENDING:
        AbortLinkGame();
        break;
    default:
        if (!OpeningStep()) State = LINK_ENDING;
        break;
    }
}

// The text starts out parked and is handed to Keep, so HideShared parks it again and the
// destructor deletes it.
Sprite* TandemixScreenBase::MakeText(const char* text, int w, int h)
{
    Sprite* s = new Sprite(nullptr, SF_ONSCREEN);
    s->Flags &= ~SF_CENTRE;
    s->SetSize(w, h);
    s->AssignString(
        new String(const_cast<char*>("menu"), 64, const_cast<char*>(text), STRING_CENTRE, 0, 0, 0, 0, 0, 1, 0));
    s->SetCord(PARKED_X, 0, 6, 0);
    return Keep(s);
}

// The pressed picture has the same name with a 1 added. The button holds a pointer to this
// screen's Command, so it must not be used after the screen is gone; as a kept sprite it is
// deleted with it.
FlaggedButton* TandemixScreenBase::MakeButton(const char* name, float x, float y, unsigned long flag)
{
    char normal[64];
    char pressed[64];
    std::snprintf(normal, sizeof normal, "tandemix/%s", name);
    std::snprintf(pressed, sizeof pressed, "tandemix/%s1", name);
    return Keep(
        new FlaggedButton(BaseScreen::LoadPicture(normal), BaseScreen::LoadPicture(pressed), x, y, &Command, flag));
}

// The sprites go before the pictures they point to. Places and lights share a few pictures, so
// those are released once here, while each FlaggedButton gives back its own two.
TandemixScreenBase::~TandemixScreenBase()
{
    for (Sprite* s : Kept) delete s;
    for (Sprite*& s : Places) {
        delete s;
        s = nullptr;
    }
    for (Sprite*& s : Lights) {
        delete s;
        s = nullptr;
    }
    delete Logo;
    Logo = nullptr;
    BaseScreen::ReleasePicture(LogoBmp);
    BaseScreen::ReleasePicture(LightOff);
    BaseScreen::ReleasePicture(LightOn);
    BaseScreen::ReleasePicture(Joined);
    BaseScreen::ReleasePicture(Declined);
    BaseScreen::ReleasePicture(Open);
    BaseScreen::ReleasePicture(Background);
}

// Creates the shared sprites once, all parked. The places and the logo have no picture yet:
// DrawPlaces and OpenVisit supply them per visit, so a new visit needs no new sprites.
void TandemixScreenBase::LoadShared()
{
    LightOff = BaseScreen::LoadPicture("tandemix/itimedot");
    LightOn = BaseScreen::LoadPicture("tandemix/timedot");
    Joined = BaseScreen::LoadPicture("tandemix/dude");
    Declined = BaseScreen::LoadPicture("tandemix/decline_dude");
    Open = BaseScreen::LoadPicture("tandemix/link_dude");
    for (Sprite*& s : Places) {
        s = new Sprite(nullptr, SF_ONSCREEN);
        s->Flags &= ~SF_CENTRE;
        s->SetCord(PARKED_X, 0, 5, 0);
    }
    for (Sprite*& s : Lights) {
        s = new Sprite(LightOff, SF_ONSCREEN);
        s->Flags &= ~SF_CENTRE;
        s->SetCord(PARKED_X, 0, 5, 0);
    }
    Logo = new Sprite(nullptr, SF_ONSCREEN);
    Logo->Flags &= ~SF_CENTRE;
    Logo->SetCord(PARKED_X, 0, 5, 0);
}

// Puts up the background and picks the logo for GameNumber, which must be set beforehand. A number
// outside the loaded games leaves the logo without a picture.
void TandemixScreenBase::OpenVisit()
{
    BaseScreen::ReleasePicture(Background);
    Background = BaseScreen::LoadPicture("tandemix/tandembkg", 0);
    PlayMenuFrames(3);
    if (Background != nullptr) {
        // The wipe draws from AllegBmp, so the picture is decompressed first and the wipe skipped
        // if there is still no bitmap.
        Background->DeCompress();
        if (Background->AllegBmp != nullptr) Wipes(18, Background->AllegBmp, false);
        SetBack(Background);
    }
    Controller()->SetScreenType(SCREENTYPE_LINK);

    // The logo of the game challenged, as the game menu shows it.
    BaseScreen::ReleasePicture(LogoBmp);
    if (GameNumber < LoadedGames()) {
        char name[64];
        // The precision limits the copy to the size of the ArtName field, so a name that fills it
        // without a terminating zero is not read past its end.
        std::snprintf(name, sizeof name, "game/logos/%.*s", static_cast<int>(sizeof(KGlob.Games[0].ArtName)),
            KGlob.Games[GameNumber].ArtName);
        LogoBmp = BaseScreen::LoadPicture(name);
    }
    if (Logo != nullptr) {
        Logo->SetBmp(LogoBmp, 0);
        if (LogoBmp != nullptr) Logo->SetSize(LogoBmp->Width, LogoBmp->Height);
    }
    // Makes the first RefreshCreditsIfChanged of the visit see a difference and draw the credits,
    // unless the count is itself 0xFFFF.
    ShownCredits = 0xFFFF;
}

void TandemixScreenBase::ShowShared()
{
    DrawLights();
    for (int i = 0; i < LINK_COUNTDOWN; ++i) Show(Lights[i], LightX(i), LightY(i), 5);
    Show(Logo, 255, 208, 5);
}

// Parks everything but deletes no sprite, so the screen can be shown again. The places also lose
// their pictures, and the background is released because OpenVisit loads it anew.
void TandemixScreenBase::HideShared()
{
    for (Sprite* s : Kept) Hide(s);
    for (Sprite* s : Places) {
        if (s == nullptr) continue;
        s->SetBmp(nullptr, 0);
        Hide(s);
    }
    for (Sprite* s : Lights) Hide(s);
    Hide(Logo);
    BaseScreen::ReleasePicture(Background);
}

// Lights go out from the last one backwards: at 20 all are lit, at 19 light 19 is off.
void TandemixScreenBase::DrawLights()
{
    for (int k = 0; k < LINK_COUNTDOWN; ++k)
        if (Lights[k] != nullptr) Lights[k]->SetBmp(k < Countdown ? LightOn : LightOff, 0);
}

// Expects exactly eight entries; a null one empties and parks its place, so a picture from an
// earlier draw can't linger.
void TandemixScreenBase::DrawPlaces(Bitmap* const* pictures)
{
    for (int i = 0; i < 8; ++i) {
        Sprite* s = Places[i];
        if (s == nullptr) continue;
        if (pictures[i] == nullptr) {
            s->SetBmp(nullptr, 0);
            Hide(s);
            continue;
        }
        s->SetBmp(pictures[i], 0);
        s->SetSize(pictures[i]->Width, pictures[i]->Height);
        Show(s, PlaceX(i), PlaceY(i), 5);
    }
}

void TandemixScreenBase::Show(Sprite* s, float x, float y, float z)
{
    if (s != nullptr) s->SetCord(x, y, z, 0);
}

void TandemixScreenBase::Hide(Sprite* s)
{
    // The sprite keeps its own Z, so parking doesn't change its layer.
    if (s != nullptr) s->SetCord(PARKED_X, 0, s->Z, 0);
}

void TandemixScreenBase::RefreshCreditsIfChanged()
{
    if (NVRAMData.Credits == ShownCredits) return;
    ShownCredits = NVRAMData.Credits;
    Controller()->RefreshCredits(nullptr, true);
}

// Deleting the old object first means no connection of an earlier challenge carries over into this
// one.
void TandemixScreenBase::OpenConnections()
{
    delete g_pCConnects_game;
    g_pCConnects_game = new CConnections(120);
}

// The joiner count and the active mark are cleared together with the connections, so nothing takes
// the link for usable afterwards. The ids in WhoWeArePlaying stay until ForgetPlayers.
void TandemixScreenBase::DropConnections()
{
    delete g_pCConnects_game;
    g_pCConnects_game = nullptr;
    LinkedWithCnt = 0;
    KGlob.LinkGameActive = 0;
}

int TandemixScreenBase::SendShort(uint8_t to, uint8_t type)
{
    uint8_t packet[LINK_SHORT_SIZE];
    BuildShortPacket(packet, sizeof packet, to, GetMyId(), type);
    return SendPacket(packet);
}

// Returns -1 only when the peek fails, with the code in *error, which TakeOnePacket relies on to
// notice 107. Nothing to read and a failed read after a good peek both give 0.
int TandemixScreenBase::TakePacket(uint8_t* packet, int room, int* error)
{
    *error = 0;
    if (PeekPackets(packet, LINK_HEADER_SIZE, error) < 0) return -1;
    const int n = GetPackets(packet, room, error);
    return n > 0 ? n : 0;
}

void TandemixScreenBase::LinkedGameNotRun()
{
    // The machines that joined run on without this one: its connections
    // close, and nothing of the challenge is left for the next start.
    DropConnections();
}

// Only hands the game to the controller: the id is set before the start flag, so the flag never
// stands with an old game. Each machine plays with one local player. The machine count includes
// the master and is used just for the message.
void TandemixScreenBase::StartLinkedGame(const char* what, int machines)
{
    ControllerRole* menu = Controller();
    KGlob.NumPlayers = 1;
    KGlob.PlayModeFlag = 0;
    menu->SetGameID(GameNumber);
    menu->SetFlag(MF_START_GAME);
    Link_GetSeedValue();
    std::printf("Tandemix: %s %d with %d machines\n", what, GameNumber, machines);
    std::fflush(stdout);
}
