// The advert editor's eight main buttons beside the preview.
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "SpriteText.h"
#include "VBBEditor.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

class MainFlashEndEvent : public EventO {
public:
    MainFlashEndEvent(MainButton* b, uint32_t at) : EventO(at, at), Button(b) { }
    int DoIt(Sprite* s, int) override
    {
        // Normal is read when the event fires, not when the flash began, so a button that changed
        // its picture in between ends on the new one.
        if (s->Bmp != Button->Normal) s->SetBmp(Button->Normal, 0);
        return 1;
    }
    MainButton* Button;
};

void ShowNumber(Sprite* number, int value, int points)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    number->AssignString(new String("menu", points, text, STRING_CENTRE, 0, 0, 0, 0, 0, 0, 0));
}

} // namespace

MainButton::MainButton(const char* caption, int captionWidth, Bitmap* picture, VBBWindow* window)
    : WindowElement(picture), Caption(nullptr), Normal(picture), Window(window), CaptionWidth(captionWidth)
{
    // Without a picture the button still gets a touchable area of 150 by 50.
    W = static_cast<float>(picture ? picture->Width : 150);
    H = static_cast<float>(picture ? picture->Height : 50);
    Flags &= ~SF_CENTRE;
    Flags |= SF_CLICKABLE;
    Caption = MakeCaption(this, caption, "menu", 30, 8, 8, 2.0f, captionWidth - 2, 30, 0, 0, -255, true);
}

void MainButton::SetCaption(const char* caption, int points)
{
    Caption->AssignString(new String("menu", points, caption, STRING_CENTRE, 0, 0, 0, -255, 0, 1, 0));
}

void MainButton::Debug()
{
    std::printf("No MainButton debug defined\n");
}

// The flash starts before the button's own action, so an action that sets a new picture, as
// ClearAdButton does on a mode change, has the last word.
int MainButton::SpriteClick()
{
    FlashIt(100);
    PlayWave("cow3", 64);
    return ProcessClick();
}

void MainButton::FlashIt(int delay)
{
    Bitmap* bright = Flash.For(Normal);
    // Without a bright copy or a world only the flash is dropped; the sound and the action still
    // follow.
    if (!bright || !KGlob.World) return;
    SetBmp(bright, 0);
    AddEvent(new MainFlashEndEvent(this, KGlob.World->Now + static_cast<uint32_t>(delay)));
}

TimerButton::TimerButton(Bitmap* picture, VBBWindow* window) : MainButton("TIMER", 70, picture, window)
{
    Number = MakeCaption(this, "0", "menu", 50, 108, 8, 1.0f, 33, 30, 0, 0, 0, false);
    ShowOnTime(-1);
}

void TimerButton::ShowOnTime(int seconds)
{
    // -1 stands for the current screen's own time, or 0 while there is no current screen.
    if (seconds == -1) seconds = Window->CurrentScreen() ? Window->CurrentScreen()->DisplayTime : 0;
    ShowNumber(Number, seconds, 50);
}

int TimerButton::ProcessClick()
{
    VBBScreen* s = Window->CurrentScreen();
    s->DisplayTime += 5;
    // Each touch adds 5 and anything above 20 wraps to 0, so the times run 0, 5, 10, 15, 20, 0. A
    // loaded time of 18 becomes 23 and so also 0.
    if (s->DisplayTime > 20) s->DisplayTime = 0;
    ShowOnTime(s->DisplayTime);
    return 1;
}

int FullScreenButton::ProcessClick()
{
    Window->Art->EnterFSMode(1);
    return 1;
}

ClearAdButton::ClearAdButton(Bitmap* picture, VBBWindow* window)
    : MainButton("CLEAR AD", 62, picture, window), ClearPicture(picture),
      DeletePicture(LoadEditorPicture("delete", true))
{
    SetMode(CLEARAD_CLEAR);
}

void ClearAdButton::SetMode(int mode)
{
    // Mode starts as CLEARAD_NONE, so the constructor's call gets past this test and sets up the
    // caption and picture.
    if (mode == Mode) return;
    Mode = mode;
    // Normal has to follow the mode because a flash still pending restores whatever Normal holds.
    Normal = mode == CLEARAD_DELETE ? DeletePicture : ClearPicture;
    SetCaption(mode == CLEARAD_DELETE ? "DELETE" : "CLEAR AD", 30);
    SetBmp(Normal, 0);
}

int ClearAdButton::ProcessClick()
{
    VBBScreen* s = Window->CurrentScreen();
    if (Mode == CLEARAD_DELETE) {
        if (s->Selected) s->RemoveElement(s->Selected);
    } else if (Mode == CLEARAD_CLEAR) {
        // ForEachElement steps on to the next element before it calls this, so removing the
        // current one does not upset the walk. Hidden elements are passed over.
        s->ForEachElement([s](VBBScreenElement* e) { s->RemoveElement(e); });
        Window->Cursor()->MoveTo(0, 0);
        // The timer's click adds 5 to this 20, and the resulting 25 wraps to 0. The cleared screen
        // thus ends with time 0, and the timer button shows it.
        s->DisplayTime = 20;
        Window->Timer->ProcessClick();
        if (Window->BackgroundCount > 0) {
            const int index = Window->FindBckInx(kAdvertDefaultBackground);
            s->SetBkg(Window->Backgrounds[index]->GetGrBmp(), index);
        }
    }
    Window->ClipPanel->NoHilites();
    s->Flags |= SF_DIRTY;
    // After either action the button is back to clearing, so a second touch in a row does not
    // delete another element but clears the screen.
    SetMode(CLEARAD_CLEAR);
    return 1;
}

OpScreenButton::OpScreenButton(Bitmap* picture, VBBWindow* window) : MainButton("SCREEN", 78, picture, window)
{
    Number = MakeCaption(this, "1", "menu", 40, 100, 3, 1.0f, 26, 30, 0, 0, 0, false);
    // In quick mode two pictures, one for each of the two screens, are laid over the button. They
    // become its members and are deleted with it. Only the first shows at the start.
    if (window->Mode == VBB_QUICK_MODE) {
        static const char* const kPictures[] = {"bascrbt1", "bascrbt2"};
        for (int i = 0; i < 2; ++i) {
            Bitmap* b = LoadEditorPicture(kPictures[i], false);
            Pictures[i] = new Sprite(b, 0);
            Pictures[i]->W = static_cast<float>(b ? b->Width : 0);
            Pictures[i]->H = static_cast<float>(b ? b->Height : 0);
            Pictures[i]->SetCord(0, 0, 1.0f, 0);
            AddMemberSprite(this, Pictures[i], false);
        }
        ShowSprite(Pictures[1], false);
    }
}

int OpScreenButton::ProcessClick()
{
    Window->Art->NextVBB();
    const int index = Window->Art->Index;
    if (Window->Mode == VBB_QUICK_MODE) {
        // Index counts from 0, so 4 and 5 are the quick menu's screens 5 and 6. In system mode the
        // number shown is the index plus one.
        ShowSprite(Pictures[0], index == 4);
        ShowSprite(Pictures[1], index == 5);
    } else {
        ShowNumber(Number, index + 1, 40);
    }
    return 1;
}

FontsButton::FontsButton(Bitmap* picture, VBBWindow* window) : MainButton("FONTS", 148, picture, window)
{
    Caption->SetCord(4, 8, 2.0f, 0);
    // The caption starts 4 pixels in and is 8 narrower than its nominal width: 148 gives 140,
    // which leaves 4 on each side.
    Caption->SetSize(CaptionWidth - 8, 30);
    SetCaption("FONTS", 40);
}

int FontsButton::ProcessClick()
{
    Window->ActivateFontCtrl();
    return 1;
}

int BackgroundButton::ProcessClick()
{
    VBBScreen* s = Window->CurrentScreen();
    // The index is checked against the list first; with no backgrounds, or an index past the end,
    // the panel is opened without a name to look for.
    const char* name = Window->BackgroundCount > 0 && s->BackgroundIndex < Window->BackgroundCount
        ? Window->Backgrounds[s->BackgroundIndex]->Name
        : nullptr;
    Window->ActivateGraphicSelectionWin(Window->Backgrounds, WIN_BACKGROUNDS, Window->BackgroundCount, name);
    return 1;
}

int ClipArtButton::ProcessClick()
{
    VBBScreen* s = Window->CurrentScreen();
    Window->ActivateGraphicSelectionWin(
        Window->ClipArt, WIN_CLIPART, Window->ClipArtCount, s->Selected ? s->Selected->Name : nullptr);
    return 1;
}

int ExitButton::ProcessClick()
{
    // This only sets a flag on the window, so nothing is torn down while the click is still
    // running inside one of its buttons.
    Window->ExitCode = 1;
    return 1;
}
