// Sprite: the touchable, timed screen object of the engine.
//
// A sprite shows a bitmap (or its rendered caption) at a position, depth,
// scale and translucency; child sprites in Group::Members move, draw and take
// touches relative to it; four event lists run when it is touched, on every
// frame, on every draw and inside time windows. It always works on the
// current world (KGlob.World): its default flags, event-list switch, clock,
// parent accumulators and screen list.
//
// Promises: every change of what a sprite shows sets SF_DIRTY, and only a
// dirty, hidden or emptied sprite touches the compositor. A sprite may be
// deleted at any time by its owner; the destructor takes it off the screen
// list, the object list and the compositor, and ends a pending release click.
// Owns: its caption (Text) and the bitmap rendered from it, Name, its event
// lists with their events, Members with the member sprites, and Bmp only
// while SF_OWNBMP is set (loaded bitmaps otherwise belong to the world).
// Callers must not delete a member sprite behind its parent's back (take it
// out of Members first), nor delete an event once it was handed to AddEvent.
#pragma once
#include <cstdint>
#include <string>

#include "Lists.h"

class Bitmap;
class EventO;
class String;

enum : uint16_t {
    SF_CENTRE = 0x0001,
    SF_ONSCREEN = 0x0002, // constructor only: link at the front of the screen list
    SF_FLIP = 0x0004,
    SF_DELETE = 0x0008,
    SF_DIRTY = 0x0010,
    SF_OWNBMP = 0x0040,
    SF_DISABLED = 0x0080,
    SF_CLICKABLE = 0x0100,
    SF_EXACTHIT = 0x0200,
    SF_CLICKONRELEASE = 0x0400,
    SF_REPEAT = 0x0800,
};

// Where screens park what they hide: off the 640-pixel screen.
constexpr float SPRITE_HIDDEN_X = 60000.0f;

class ScreenRect : public Group {
public:
    ScreenRect();
    ~ScreenRect() override { }

    virtual int SpriteClick() { return 0; }
    virtual int DoNextFrame() { return 1; }
    virtual int DoDraw() { return 1; }
    virtual int DoCommand(int) { return 0; }

    // Against the last touch sample of KGlob.Mouse, offset by the world's
    // parent accumulators; edges count as inside.
    int InClickArea();
    int DistFromClickArea();

    float X, Y;
    float W, H;
    float OffX, OffY;
    int32_t ScaleX, ScaleY; // 16.16, 0x10000 = 1.0
    uint16_t Flags;
};

class Sprite : public ScreenRect {
public:
    Sprite(Bitmap* bmp, unsigned short flags);
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    int SpriteClick() override;
    int DoNextFrame() override;
    int DoDraw() override;
    int DoCommand(int command) override;

    void AssignName(const char* name);

    // Events
    void AddEvent(EventO* e);
    int DoChain(List* events, int command);
    uint32_t LastEventTime();

    // Setters: delay 0 applies at once, otherwise a timed event is queued.
    void SetCord(float x, float y, float z, unsigned long delay);
    void EnableAllClicks(unsigned long delay);
    void DisableAllClicks(unsigned long delay);
    void SetAlpha(int alpha, unsigned long delay);
    void Disable(unsigned long delay, bool dropEvents);
    void Enable(unsigned long delay);
    void SetBmp(Bitmap* bmp, unsigned long delay);
    void SetBmpCord(Bitmap* bmp, int x, int y, int z, unsigned long delay);
    void ChangeBmp(Bitmap* bmp, unsigned long delay);

    // Animations: always queued as timed events.
    void Move(int x1, int y1, int z1, int x2, int y2, int z2, unsigned long duration, unsigned long delay,
        unsigned char ease);
    void Move(float x1, float y1, float z1, float x2, float y2, float z2, unsigned long duration, unsigned long delay,
        unsigned char ease);
    void MoveChangeBmp(Bitmap* bmp, int x1, int y1, int z1, int x2, int y2, int z2, unsigned long duration,
        unsigned long delay, unsigned char ease);
    void MoveChangeBmp(Bitmap* bmp, float x1, float y1, float z1, float x2, float y2, float z2, unsigned long duration,
        unsigned long delay, unsigned char ease);
    void Curve(int x1, int y1, int z1, int cx1, int cy1, int cz1, int x2, int y2, int z2, int cx2, int cy2, int cz2,
        unsigned long duration, unsigned long delay, unsigned char ease);
    void Scale(float from, float to, unsigned long duration, unsigned long delay, unsigned char ease);
    void Wavy(int speed, int ampX, int ampY, unsigned long duration, unsigned long delay);
    void LoopAllAnim(Bitmap* chain, unsigned long duration, unsigned long delay);
    void RunAnim(Bitmap* chain, int first, int last, int loops, unsigned long delay, float speed);
    void RunDiskAnim(const char* file, unsigned long delay, float speed, unsigned long afterDelay);
    void PlaySound(const char* name, int flags, unsigned long delay);
    void FadeIn(unsigned long delay, unsigned long duration, int from, int to);
    void FadeOut(unsigned long delay, unsigned long duration, int from, int to);
    void DeleteAfterLast(unsigned long delay);

    void SetSize(int w, int h);
    // Takes ownership of s (0 removes the caption and its rendering).
    void AssignString(String* s);
    // Renders a pending caption into a bitmap owned by the caption.
    void ProcessAssignedString();
    // A new sprite (on no list) showing the same thing; see Sprite.cpp.
    Sprite* Copy();

    // Ready-made effects for game modules. Explode and implode burst the
    // sprite into shrinking, fading copies and delete it afterwards.
    void EffectOutline(int width, unsigned char r, unsigned char g, unsigned char b, bool twice);
    void EffectExplode(int count, int step, int duration, unsigned long delay);
    void EffectImplode(int count, int step, int duration, unsigned long delay);

    // Deletes Bmp when the sprite owns it; never the caption's rendering.
    void DropOwnedBmp();

    float Z;
    uintptr_t CompEntry; // compositor handle, 0 = none (pointer-sized on this build)
    uint8_t Alpha;       // 0 opaque .. 255 invisible
    Bitmap* Bmp;
    String* Text;
    char* Name;
    List* ClickEvents;
    List* FrameEvents;
    List* DrawEvents;
    List* TimedEvents;

    static uint8_t ClicksEnabled;

    // The bitmap rendered from Text, which the caption owns; kept apart from
    // Bmp so that replacing Bmp never frees or leaks the rendering.
    Bitmap* TextBmp;
};

// Hit-test state of one world frame; the world resets it in NextFrame.
extern Sprite* ClickedSprite;
extern float ClickedSpriteZ;
extern int GlobalNearestClick;
extern Sprite* CORSprite;
extern int InternalButton;    // 1: touch up at this frame's sample
extern int InternalOldButton; // 1: touch up at the previous frame's sample
constexpr int EXACT_CLICK_MAX = 100;
extern Sprite* ExactClickArray[EXACT_CLICK_MAX + 1];

// Fills ExactClickArray from the compositor's pixel test at x, y.
int FillExactClickArray(int x, int y);
void RemoveFromScreen(Sprite* s);
bool IsInClickArray(Sprite* s);
// Which of frames + 1 direction pictures faces the angle (radians).
int BitmapNumber(float angle, int frames);

// Says "screen <name> stands" in the program report (tests, the census and the
// start counters wait on it) once a whole frame has shown the screen in place
// and still with touches on, and once per showing. Frame is called once per
// world frame, before or after the frame is drawn: two calls in a row that
// find the screen at rest have a drawn frame between them. Touches off, or
// the screen moved or hidden, starts the count again.
class ScreenStands {
public:
    // A showing of `name` begins; one still waiting to be said is forgotten.
    void Showing(const char* name);
    // The showing ended before it stood: nothing is said for it.
    void Withdraw() { waiting_ = false; }
    bool Waiting() const { return waiting_; }
    // True on the call that says the screen stands; `before` (when given)
    // runs just ahead of the line, for what must be said first.
    bool Frame(bool atRest, void (*before)() = nullptr);

private:
    std::string name_;
    bool waiting_ = false;
    int restFrames_ = 0;
};

// In place and still: on the screen, shown, and with no move or curve of its
// own still to run (a delayed slide-in counts as moving while it waits).
bool SpriteAtRest(const Sprite* s);

// The same watch carried by `part` (a pop-up, a page) as a timed event, so a
// screen without a frame step of its own can use it; it gives up after a
// minute, and a later call on the same part replaces a watch not yet said.
// Nothing is set up while the report is off.
void ReportWhenStands(Sprite* part, const char* name);
