// Small services the main menu's files share: the shared text description
// handed over, user interface phrases in the current language, and member
// sprites placed. Pictures come and go through BaseScreen's LoadPicture and
// ReleasePicture.
#pragma once
#include <cstddef>

class Bitmap;
class Sprite;

namespace MainMenuParts {

// Centred, white, `size` points, handed to the text engine.
void HandTextDesc(int size);
// A phrase of the user interface, in the current language, as UTF-8 markup
// that shows it as written; the English text when no translator or text
// engine is up.
void TranslatedUtf8(const char* english, char* out, size_t size);
// Links member into parent's members (made when missing) at x, y, z.
void AddMember(Sprite* parent, Sprite* member, int x, int y, int z);
// Parks a sprite off screen, keeping its line and depth.
void Hide(Sprite* s, unsigned long delay);
// Leaves a sprite the world still lists to the end of the frame.
void Retire(Sprite* s);

template <class T> void Destroy(T*& obj)
{
    delete obj;
    obj = nullptr;
}

} // namespace MainMenuParts
