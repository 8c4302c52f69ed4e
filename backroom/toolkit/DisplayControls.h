// Display controls: pictures and texts.
//
//  - Image: a picture loaded by name (relative to FileLoc). Made with
//    onScreen 0 it is never drawn and only holds a picture for buttons,
//    text boxes and image references.
//  - ImageRef: shows another Image's picture.
//  - TTFText: text rendered by the text engine into a picture of exactly the
//    control's width and height (longer text is cut by the box). Texts are
//    translated first: the engine's "setup" set, then the interface phrase
//    table, else shown as written.
//  - TextBox: a background picture with a TTFText caption over it.
//
// Text format bits: 1 justified; 2 left; 8 right; neither 2 nor 8 centred
// (callers pass 4). Colours are 0xRRGGBB.
//
// Owns: TTFText its rendered picture and style; TextBox its caption; Image
// an empty picture it made only until it hands it to the world's bitmap
// list. Pictures loaded by name belong to the world.
// All text controls share one text engine (TTFText::TextSys), made by the
// first and deleted with the last.
#pragma once
#include <string>
#include "Control.h"

class Bitmap;
class KorbaGlobals;
class TextDesc;
class TextSystem;

class Image : public Control {
public:
    Image(int ctrlId, KorbaGlobals* globals, char* file, int onScreen);
    int SetBmp(KorbaGlobals* globals, char* file);
    int RefreshBitmap(Bitmap* bitmap, int link);
    Bitmap* GetBmp() const { return mBitmap; }

private:
    Bitmap* mBitmap = nullptr;
};

class ImageRef : public Control {
public:
    ImageRef(int ctrlId, Image* image, int onScreen);
    int SetImage(Image* image);
    Image* GetImage() const { return mImage; }

private:
    Image* mImage = nullptr;
};

class TTFText : public Control {
public:
    TTFText(int ctrlId, char* text, int width, int height, char* font, int size, int format, int colour);
    ~TTFText() override;

    int IsValid() override;
    int SetFormat(int format, int colour);
    // The translation of text, or text itself; see the header comment.
    static char* Translate(char* text);
    int SetText(char* text, int format, int colour);
    int SetMarkup(int on);
    // Places the text; one placed partly outside the screen is reported.
    int SetLoc(int x, int y, int z) override;
    // How many bytes of text's head (at most most) stand on one line of the
    // box at the control's own size; a head that ends inside a word gives
    // back the word, when a blank lies before it; a word filling the line
    // alone (a path) breaks after one of its '/'. A first word too long for
    // the line without one is given whole where SetText can draw it smaller
    // in the box, else as much of it as stands at the smallest size.
    int FittingLength(const char* text, int most);
    // The text last given to SetText, as given (screens' tests read it).
    const char* GetText() const { return mText.c_str(); }

    static TextSystem* TextSys;
    static int TextSysRefCnt;

private:
    TextDesc* mStyle = nullptr;
    Bitmap* mRendered = nullptr;
    int mMarkup = TK_TRUE;
    std::string mText;
};

class TextBox : public Control {
public:
    TextBox(int ctrlId, Bitmap* background, char* text, char* font, int size, int format, int colour);
    ~TextBox() override;

    int IsValid() override;
    int ShowState(int state) override;
    int SetLoc(int x, int y, int z) override;
    virtual int SetText(char* text, int format);
    TTFText* GetCaption() const { return mCaption; }

private:
    TTFText* mCaption = nullptr;
};

constexpr int TEXT_WHITE = 0xFFFFFF;
