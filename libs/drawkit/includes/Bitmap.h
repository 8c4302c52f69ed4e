// Bitmap: the image type of the whole system.
//
// Holds a 16-bit 5-6-5 surface (32-bit after DeCompress32 or LoadTGA_32), an
// optional compressed span form (CData) drawn straight into video buffers,
// drawing state (transparency, colour effect, translucency, mirror, display
// size) and a link into a chain of animation frames. It always draws onto the
// current target of the VideoClass inside the globals object, whatever
// VideoClass pointer a caller passes.
//
// Colour 0 is the transparent colour. Allegro's own masked drawing skips
// magenta instead, so every transparent draw here goes through our own
// colour-0 routines.
//
// Owns: the surface while BMF_OWNSURFACE is set; always CData, Name, Frame8
// and Anim. It never frees its frame-chain neighbours: whoever built a chain
// frees it. Callers may blit from AllegBmp and read Width/Height directly but
// must not destroy AllegBmp or replace CData behind the object's back.
// A Bitmap with CData keeps its surface only for the length of a draw.
#pragma once
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "Lists.h"

struct BITMAP;
class VideoClass;
class FontBase;
struct KSmack;
struct RADBitmap;

// Flags bits.
enum : uint8_t {
    BMF_TRANS = 0x02,
    BMF_ANIMOPEN = 0x04,
    BMF_MIRROR = 0x08,
    BMF_PALREADY = 0x10,
    BMF_OWNSURFACE = 0x20,
};

// Effect values.
enum : uint8_t {
    BME_NONE = 0,
    BME_DARKEN = 1,
    BME_BRIGHTEN = 2,
    BME_COLORIZE = 4,
    BME_GREY = 8,
};

struct BitmapPalEntry {
    uint8_t r, g, b, pad;
};

class Bitmap {
public:
    Bitmap(int w, int h, unsigned char trans, VideoClass* video, unsigned char depth);
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Construction and size
    void SetDim(int w, int h);
    void FreeMemory();
    void Clear();
    void SetVideoClass(VideoClass* v) { Video = v; }
    void SetScale(int w, int h);
    void SetScaleOff() { Scaled = 0; }
    void SetTrans(unsigned char t);
    void SetFlip(unsigned char f);
    void SetEffect(unsigned char e) { Effect = e; }
    void SetColorEffect(short r, short g, short b, unsigned long e);
    void GetColorEffect(short& r, short& g, short& b, unsigned long& e) const;
    void SetColorEffectOff() { Effect = 0; }
    void AssignName(const char* name);

    // Copying
    void CopyFromScreen(int x, int y);
    void CopyFromVB(int x, int y, int n);
    void CopyFromCurrent(int x, int y);
    void CopyToBitmap(Bitmap* dst, int sx, int sy, int w, int h, int dx, int dy);
    void ScaleInto(Bitmap* dst, int w, int h, unsigned char enlarge);
    void Scale(int w, int h, unsigned char enlarge);
    void RotateInto(Bitmap*, int, int, int) { }
    void Crop(Bitmap* dst, unsigned char flags);
    int GetPixel(int x, int y) const;
    void SetPixel(unsigned short x, unsigned short y, int r, int g, int b);

    // Permanent effects
    void Colorize(int dr, int dg, int db);
    void GreyBmp();
    void ReplaceTrans(bool recompress);

    // Compression
    void Compress(bool freeSurface);
    void DeCompress();
    void DeCompress32();
    void TTFtoCData(unsigned char* rgba, unsigned char* alpha, int w, int h);

    // Drawing
    int Display(int x, int y, int = 0);
    bool Display32(int x, int y, int = 0);
    bool DisplayRegion(int sx, int sy, int w, int h, int dx, int dy, int = 0);
    void DisplayZ(int x, int y, int z, unsigned char flags);
    uintptr_t DrawtoVBZ(int x, int y, int z);
    void CreateImageFile(const char* name);

    // Text boxes
    void CreateSmackTextBox(const char* text, FontBase* font, signed char spacing, unsigned short w, unsigned short h,
        unsigned long language);
    void CreateColoredSmackTextBox(char* text, FontBase* font, signed char spacing, unsigned short w, unsigned short h,
        short dr, short dg, short db, unsigned char effect);

    // Animation frames: an FLI/FLC animation shown through an 8-bit frame
    // (Frame8) and the Bitmap's own prepared copy of its palette (Pal).
    void SmackAnimationLoad(char* name, unsigned char flags);
    void SmackAnimationUnload();
    bool SmackAnimationAdvance(unsigned char loop);
    bool SmackAnimationAdvanceWithPal(unsigned char loop);
    void SmackAnimationRewind();
    void SmackAnimationJumpTo(int n);
    bool SmackAnimationDisplay(int x, int y, unsigned char flags);
    void SmackAnimationChangeFRate(int);
    void AssignSmack(RADBitmap* frame);
    void LoadSmack(char* name, unsigned char flags, unsigned char convflags);
    void ConvertSmack(unsigned char flags);
    bool DisplaySmack(unsigned short x, unsigned short y, unsigned char flags);
    void InitLCPal(unsigned char);

    // File loaders and savers (see ImageFiles.h for the name rules)
    int LoadPCX(const char* name, int lib, int = 0, unsigned char = 0);
    int LoadJPEG(const char* name, int lib, int = 0, unsigned char = 0);
    int JPEGExists(const char* name, int lib, int = 0, unsigned char = 0);
    int LoadTGA_32(const char* name);
    int LoadTGA(const char* name);
    int LoadData(const char* name, unsigned char = 0, int = 0);
    bool SaveData(const char* name);
    int LoadCompressedData(const char* name, FILE* f);

    // Fields, in the machine's order.
    BitmapPalEntry Pal[256];
    int16_t ColorR, ColorG, ColorB;
    uint8_t Depth;
    uint32_t AnimFrame;
    uint8_t Flags;
    BITMAP* AllegBmp;
    uint16_t ScaleW, ScaleH;
    uint8_t Scaled;
    KSmack* Anim;
    uint32_t AnimFrames;
    VideoClass* Video;
    RADBitmap* Frame8;
    unsigned char* CData;
    uint32_t CDataSize;
    int32_t Width, Height;
    uint8_t Effect;
    uint8_t Fade;
    Bitmap* NextFrame;
    Bitmap* PrevFrame;
    char* Name;

private:
    bool IsTransparent() const { return Flags & BMF_TRANS; }
    void ReplaceSurface(BITMAP* b); // takes ownership, sets Width/Height
    // Lets go of CData before a new one is made. The compositor may still be
    // drawing from the old buffer (its spans read the pixels in place), so
    // such a buffer is kept until no span reads it any more.
    void RetireCData();
    std::vector<std::pair<unsigned char*, uint32_t>> RetiredCData;
};

// The Z display record that DisplayZ queues and the world draws.
// Flags bit 0: the world deletes Bmp when the record is finished.
class BitmapData : public Group {
public:
    int32_t X = 0, Y = 0, Z = 0;
    Bitmap* Bmp = nullptr;
    uintptr_t Handle = 0; // compositor handle (pointer-sized on this build)
    uint16_t ScaleW = 0, ScaleH = 0;
    uint8_t Trans = 0, Flip = 0, Scaled = 0, Effect = 0, Fade = 0, Flags = 0, State = 0;
};
