// The background every screen builds on.
#include "BaseScreen.h"

#include "Bitmap.h"
#include "Graphics.h"
#include "VideoClass.h"
#include "World.h"
#include "kglob.h"

void BaseScreen::SetBack(Bitmap* bmp)
{
    if (bmp == nullptr) return;
    VideoClass& video = KGlob.Video;
    const short vb = KGraphics::ScreenVB;
    video.ClearVB(vb);
    video.OpenVB(vb);
    bmp->Display(0, 0, 1);
    // The pixels now live in the background buffer; the caller keeps the
    // object to reload it on the next build.
    bmp->FreeMemory();
    video.ShowVB(-1, 0, 0);
    video.CloseVB();
    if (KGlob.World != nullptr) KGlob.World->SetBack(vb);
}

Bitmap* BaseScreen::LoadPicture(const char* name, unsigned char trans)
{
    if (KGlob.World == nullptr) return nullptr;
    return KGlob.World->LoadBmp(const_cast<char*>(name), trans, 1.0f);
}

void BaseScreen::ReleasePicture(Bitmap*& bmp)
{
    if (bmp != nullptr) {
        if (KGlob.World != nullptr)
            KGlob.World->DeleteBmp(bmp, 0);
        else
            delete bmp;
    }
    bmp = nullptr;
}
