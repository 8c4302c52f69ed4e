// What the two challenge screens share: their pictures, the eight player
// places, the twenty countdown lights, the game's logo and the opening of a
// visit.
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

namespace {

const float PARKED_X = 60000;

void Unload(Bitmap*& bmp)
{
    if (bmp != nullptr && KGlob.World != nullptr) KGlob.World->DeleteBmp(bmp, 0);
    bmp = nullptr;
}

float PlaceX(int i)
{
    return static_cast<float>(50 + 40 * (i % 2));
}
float PlaceY(int i)
{
    return static_cast<float>(260 + 40 * (i / 2));
}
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

Bitmap* TandemixScreenBase::LoadPicture(const char* name, unsigned char trans)
{
    return KGlob.World != nullptr ? KGlob.World->LoadBmp(const_cast<char*>(name), trans, 1.0f) : nullptr;
}

Sprite* TandemixScreenBase::MakeText(const char* text, int w, int h)
{
    Sprite* s = new Sprite(nullptr, SF_ONSCREEN);
    s->Flags &= ~SF_CENTRE;
    s->SetSize(w, h);
    s->AssignString(
        new String(const_cast<char*>("menu"), 64, const_cast<char*>(text), STRING_CENTRE, 0, 0, 0, 0, 0, 1, 0));
    s->SetCord(PARKED_X, 0, 6, 0);
    return s;
}

TandemixScreenBase::~TandemixScreenBase()
{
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
    Unload(LogoBmp);
    Unload(LightOff);
    Unload(LightOn);
    Unload(Joined);
    Unload(Declined);
    Unload(Open);
    Unload(Background);
}

void TandemixScreenBase::LoadShared()
{
    LightOff = LoadPicture("tandemix/itimedot");
    LightOn = LoadPicture("tandemix/timedot");
    Joined = LoadPicture("tandemix/dude");
    Declined = LoadPicture("tandemix/decline_dude");
    Open = LoadPicture("tandemix/link_dude");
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

void TandemixScreenBase::OpenVisit()
{
    Unload(Background);
    Background = LoadPicture("tandemix/tandembkg", 0);
    PlayMenuFrames(3);
    if (Background != nullptr) {
        Background->DeCompress();
        if (Background->AllegBmp != nullptr) Wipes(18, Background->AllegBmp, false);
        SetBack(Background);
    }
    Controller()->SetScreenType(SCREENTYPE_LINK);

    // The logo of the game challenged, as the game menu shows it.
    Unload(LogoBmp);
    if (GameNumber < LoadedGames()) {
        char name[64];
        std::snprintf(name, sizeof name, "game/logos/%.*s", static_cast<int>(sizeof(KGlob.Games[0].ArtName)),
            KGlob.Games[GameNumber].ArtName);
        LogoBmp = KGlob.World != nullptr ? KGlob.World->LoadBmp(name, 1, 1.0f) : nullptr;
    }
    if (Logo != nullptr) {
        Logo->SetBmp(LogoBmp, 0);
        if (LogoBmp != nullptr) Logo->SetSize(LogoBmp->Width, LogoBmp->Height);
    }
    ShownCredits = 0xFFFF;
}

void TandemixScreenBase::ShowShared()
{
    DrawLights();
    for (int i = 0; i < LINK_COUNTDOWN; ++i) Show(Lights[i], LightX(i), LightY(i), 5);
    Show(Logo, 255, 208, 5);
}

void TandemixScreenBase::HideShared()
{
    for (Sprite* s : Places) {
        if (s == nullptr) continue;
        s->SetBmp(nullptr, 0);
        Hide(s);
    }
    for (Sprite* s : Lights) Hide(s);
    Hide(Logo);
    Unload(Background);
}

void TandemixScreenBase::DrawLights()
{
    for (int k = 0; k < LINK_COUNTDOWN; ++k)
        if (Lights[k] != nullptr) Lights[k]->SetBmp(k < Countdown ? LightOn : LightOff, 0);
}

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
    if (s != nullptr) s->SetCord(PARKED_X, 0, s->Z, 0);
}

void TandemixScreenBase::RefreshCreditsIfChanged()
{
    if (NVRAMData.Credits == ShownCredits) return;
    ShownCredits = NVRAMData.Credits;
    Controller()->RefreshCredits(nullptr, true);
}
