// VideoClass: the drawing targets of the 640 x 480, 16-bit display.
//
// Promises: exactly one target is current at any time (the screen, handle
// -1, or one of 31 off-screen video buffers, handles 0..30; 255 always means
// the scrap buffer). Every Bitmap draw and every primitive here goes to the
// current target. The current target is process-wide (two class-wide
// values), shared by the front end, game modules and plug-ins.
// Owns: the buffers it creates (freed by ClearAll/ShutDown/DestroyVB, never
// by the destructor, because the globals object outlives Allegro).
// Callers must not destroy a BITMAP taken from VBBitmap, and must not keep a
// buffer handle across ClearAll or a later Init.
#pragma once
#include <cstdint>

struct BITMAP;
class Bitmap;

// Library file names of OpenLibrary: entry n is library handle n.
constexpr int LIB_FILE_ENTRIES = 100;
constexpr int LIB_FILE_NAME_LEN = 20;
extern char LibFileName[LIB_FILE_ENTRIES][LIB_FILE_NAME_LEN];

// The drawing colour of the primitives (5-6-5).
extern int current_color;

// Non-zero while the screen is touched.
int ScreenIsTouched();

class VideoClass {
public:
    static constexpr int MAX_VB = 31;
    static constexpr int SCRAP_HANDLE = 255;
    static constexpr int SCREEN_HANDLE = -1;

    VideoClass();
    ~VideoClass();

    // Lifecycle and targets
    void Init(short w, short h, short depth, short x4);
    void ClearAll();
    void ShutDown();
    short CreateVB(short w, short h);
    void DestroyVB(short n);
    int OpenVB(int n);
    int CloseVB();
    int OpenScrapVB();
    int GetVB();
    void ClearVB(short n);

    // Showing and copying
    void ShowVB(short n, int = 0, int = 0);
    void ShowVBRegion(int sx, int sy, int w, int h, int dx, int dy);
    void ShowVBRegionTrans(int sx, int sy, int w, int h, int dx, int dy);
    void CopyFromScreen(int sx, int sy, int w, int h, int dx, int dy);
    void CopyVBRegion(int sx, int sy, int w, int h, int dx, int dy, int n);
    void CopyVBRegionTrans(int sx, int sy, int w, int h, int dx, int dy, int n);
    void RefreshStaticVB();
    void ShowPCX(char* name, short x, short y, unsigned char = 0);
    void ShowJPEG(char* name, short x, short y, int = 0, unsigned char = 0);

    // Drawing primitives on the current target
    void SetColor(short c);
    void SetRGB(short r, short g, short b);
    int GetRGBMap(short r, short g, short b);
    void Rect(int x, int y, int w, int h);
    void Box(int x, int y, int w, int h);
    void Line(int x1, int y1, int x2, int y2);
    int GetPixel(int x, int y);
    void SetPixel(unsigned short x, unsigned short y, int r, int g, int b);
    void Text(char* text, short x, short y);
    void SetClip(short w, short h, short x, short y);
    void ColorizeRegion(int x, int y, int w, int h, int dr, int dg, int db);
    void DarkenVB(short n, unsigned char shift, int x1, int y1, int x2, int y2, bool exact);
    void FadeScreenArea(int x, int y, int w, int h);

    // Library names
    int OpenLibrary(char* name);
    void CloseLibrary(unsigned short n);
    char* GetLibName(int n);

    int CheckColorDepth();
    void SetColorDepth(unsigned char);
    long FixedMul(long a, long b);
    long FixedDiv(long a, long b);
    void MouseOpen();
    void MouseClose();

    // Hooks into the span compositor and the world
    void DrawVBZ();
    void RemoveFromVBZ(unsigned long handle);
    // Resets the options of the shared font set (the engine layer's).
    void ClearCache();

    // There is no image cache on this machine; kept for the module interface.
    void SetCaching(bool);
    void AddToCache(char*, BITMAP*);
    void AddToCache(char*, void*);
    void* GetCachedCData(char*);
    BITMAP* GetCachedBITMAP(char*);
    void SetToLowColor();
    void SetToHiColor();
    void SetDACRegs(unsigned char*);
    void GetDACRegs(unsigned char*);
    void SetFadeRectColor(unsigned char, unsigned char, unsigned char);
    void FadeRect(unsigned char*, int, int, int, int, unsigned char, void*);
    void AntiAliasRegion(unsigned short, unsigned short, unsigned short, unsigned short, unsigned char);
    void Set3DViewPort(int, int, int, int, long);
    void RotateMatrix(long*, int, int, int, int);
    void MoveMatrix(long*, long, long, long, int);
    void ProjectPoints(long*, long*, int*, int);

    // The platform bitmap drawn into and its handle (-1 = the screen).
    // current_bitmap is null until the display (or a test's memory screen)
    // exists; see CurrentTarget().
    static BITMAP* current_bitmap;
    static int current_handle;

    // The current target, resolving "the screen" late: Allegro's screen
    // pointer only exists once a mode is set.
    static BITMAP* CurrentTarget();
    // The screen surface (Allegro's screen, or the stand-in a test installs).
    static BITMAP* ScreenBitmap();
    // Tests without a display install a memory bitmap as "the screen".
    static void SetScreenOverride(BITMAP* b);

    // Fields, in the machine's order.
    uint16_t InitArg4;
    uint16_t Initialised;
    uint8_t AntiAliasScale;
    BITMAP* VBBitmap[MAX_VB];
    uint8_t FirstInit;
    uint16_t VBInUse[MAX_VB];
    uint16_t VBWidth[MAX_VB];
    uint16_t VBHeight[MAX_VB];
    uint16_t ScreenWidth;
    uint16_t ScreenHeight;
    int16_t ScrapVB;
    int16_t WideVB;
    uint16_t ColorDepth;

private:
    // Maps 255 to the scrap handle; -1 for anything that is not a used slot.
    int ResolveHandle(int n) const;
};
