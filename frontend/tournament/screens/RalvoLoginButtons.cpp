#include "RalvoLoginButtons.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "ProgramReport.h"
#include "RalvoLoginScreen.h"
#include "TextBitmaps.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

using namespace MenuButtonParts;

namespace {

RalvoLoginScreen* Login()
{
    return RalvoLoginScreen::GetInstance();
}

// Highlight, show the change at once and give the player a moment to see it.
void Press(MenuButton* b)
{
    b->Hilite(200, 0);
    if (KGlob.World) KGlob.World->ShowAll();
    KGlob.System.Delay(200);
}

// The label of a birthday picker, drawn in the style the screen set into a
// box as large as the button's face and laid on it: centred there, the
// letters keep whatever margin the size leaves them on every side alike. A
// box of its own inside the face (it stood 3 rows low and ran past the
// face's bottom) leaves the text engine no say in that margin.
void Label(MenuButton* b, const char* text)
{
    const Bitmap* face = b->NormalBmp;
    const int w = face && face->Width > 0 ? face->Width : RalvoLoginScreen::kPickerFaceW;
    const int h = face && face->Height > 0 ? face->Height : RalvoLoginScreen::kPickerFaceH;
    b->ChangeText(new Sprite(CreateText(text, w, h, true, true), SF_OWNBMP), 0, 0, 500);
}

// With the program report on, the report names the key that took a touch
// ("KeyButton Q", "KeyButton Done"), not just its class.
void NameKey(MenuButton* b, char key)
{
    if (!ProgramReportOn()) return;
    const char* word = nullptr;
    switch (key) {
    case login::KC_UP:
        word = "Up";
        break;
    case login::KC_DOWN:
        word = "Down";
        break;
    case login::KC_BACK:
        word = "Back";
        break;
    case login::KC_CHANGE:
        word = "Change";
        break;
    case login::KC_LAYOUT:
        word = "Layout";
        break;
    case login::KC_COM:
        word = ".com";
        break;
    case login::KC_DONE:
        word = "Done";
        break;
    case ' ':
        word = "Space";
        break;
    default:
        break;
    }
    char name[32];
    if (word)
        std::snprintf(name, sizeof name, "KeyButton %s", word);
    else
        std::snprintf(name, sizeof name, "KeyButton %c", key);
    b->AssignName(name);
}

} // namespace

RalvoNewPlayerButton::RalvoNewPlayerButton(Bitmap* picture) : MenuButton(picture, nullptr, nullptr, nullptr)
{
}

RalvoNewPlayerButton::~RalvoNewPlayerButton()
{
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    Bmp = nullptr;
}

int RalvoNewPlayerButton::SpriteClick()
{
    Press(this);
    Login()->NewPlayer();
    PlayPreWave("click5", kFlagsButton);
    return 1;
}

KeyButton::KeyButton(char key, Bitmap* normal, Bitmap* pressed)
    : MenuButton(normal, pressed, nullptr, nullptr), Key(key)
{
    NameKey(this, key);
}

int KeyButton::SpriteClick()
{
    Hilite(80, 0);
    Login()->KeyHit(Key, false);
    PlayPreWave("click5", kFlagsButton);
    return 1;
}

GenderButton::GenderButton(unsigned char letter, Bitmap* picture)
    : MenuButton(picture, nullptr, nullptr, nullptr), Letter(static_cast<char>(letter))
{
}

GenderButton::~GenderButton()
{
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
    Bmp = nullptr;
}

int GenderButton::SpriteClick()
{
    Press(this);
    Login()->KeyHit(Letter, false);
    Login()->KeyHit(login::KC_DONE, false);
    PlayPreWave("click5", kFlagsButton);
    return 1;
}

MonthButton::MonthButton(unsigned char month, const char* name, Bitmap* picture)
    : MenuButton(picture, nullptr, nullptr, nullptr), Month(month)
{
    Label(this, name ? name : "");
}

void MonthButton::Relabel(const char* name)
{
    Label(this, name ? name : "");
    Flags |= SF_DIRTY;
}

int MonthButton::SpriteClick()
{
    Press(this);
    Login()->KeyHit(static_cast<char>('0' + Month / 10), false);
    Login()->KeyHit(static_cast<char>('0' + Month % 10), false);
    Login()->KeyHit(login::KC_DONE, false);
    PlayPreWave("click5", kFlagsButton);
    return 1;
}

DayButton::DayButton(const char* label, Bitmap* picture) : MenuButton(picture, nullptr, nullptr, nullptr), Day{}
{
    if (label) std::strncpy(Day, label, 2);
    Label(this, Day);
}

int DayButton::SpriteClick()
{
    Press(this);
    Login()->KeyHit(Day[0], false);
    Login()->KeyHit(Day[1], false);
    Login()->KeyHit(login::KC_DONE, false);
    PlayPreWave("click5", kFlagsButton);
    return 1;
}

NewPlayerLoginButton::NewPlayerLoginButton(Bitmap* picture, unsigned char choice)
    : MenuButton(picture, nullptr, nullptr, nullptr), Choice(choice)
{
    if (ProgramReportOn()) AssignName(choice ? "NewPlayerLoginButton YES" : "NewPlayerLoginButton NO");
}

int NewPlayerLoginButton::SpriteClick()
{
    Press(this);
    Login()->NewPlayerPromptDone(Choice);
    return 1;
}

DisclaimerAcceptButton::DisclaimerAcceptButton(Bitmap* normal, Bitmap* lit) : MenuButton(normal, lit, nullptr, nullptr)
{
}

int DisclaimerAcceptButton::SpriteClick()
{
    Press(this);
    Login()->DisclaimerAccept();
    return 1;
}
