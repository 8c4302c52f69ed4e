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

    // A picture of the menus' graphics, listed with the world (null without
    // a world, or when it cannot be loaded); trans 1 keeps its transparent
    // colour. ReleasePicture gives it back through the world that listed it
    // (deleted outright once the world is gone: the world never frees what
    // it listed) and leaves the pointer null.
    static Bitmap* LoadPicture(const char* name, unsigned char trans = 1);
    static void ReleasePicture(Bitmap*& bmp);
};
