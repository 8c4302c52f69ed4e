// BaseScreen: every full screen of the front end. A screen never switches to
// another itself: it asks the controller's ChangeScreens and the main loop tears it
// down and builds the next one later in the same pass.
// Concrete screens are singletons (GetInstance / DeleteInstance).
#pragma once
#include "Lists.h"

class Bitmap;

class BaseScreen : public Group {
public:
    BaseScreen() : Group(nullptr) { }
    ~BaseScreen() override { }

    virtual void ClearScreen() = 0;  // remove sprites and dialogs, free what BuildScreen made
    virtual void BuildScreen() = 0;  // load what is missing, set the background, place sprites
    virtual void Idle() { }          // once per main-loop pass while current
    virtual void ClearDialogs() = 0; // close pop-ups (idle player)
    virtual void LoadGraphics() = 0; // once, from the controller's Initialize
    virtual void TextUp() { }
    virtual void TextDown() { }

    // Makes bmp the full-screen background (the static background video
    // buffer, shown and handed to the world); frees bmp's pixels, the object
    // stays with the caller.
    static void SetBack(Bitmap* bmp);
};
