// The one rule for "screen <name> stands": the screen was found at rest on
// two frames in a row, so the frame between them showed it whole.
#include "Events.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

void ScreenStands::Showing(const char* name)
{
    name_ = name ? name : "";
    waiting_ = true;
    restFrames_ = 0;
}

bool ScreenStands::Frame(bool atRest, void (*before)())
{
    if (!waiting_) return false;
    // Touches off means the screen cannot be used yet, however it looks.
    if (!atRest || !Sprite::ClicksEnabled) {
        restFrames_ = 0;
        return false;
    }
    if (++restFrames_ < 2) return false;
    waiting_ = false;
    if (before) before();
    ProgramReport("screen %s stands", name_.c_str());
    return true;
}

bool SpriteAtRest(const Sprite* s)
{
    if (!s || (s->Flags & SF_DISABLED)) return false;
    if (s->X >= 640 || s->Y >= 480 || s->X <= -640 || s->Y <= -480) return false;
    if (!s->TimedEvents || !KGlob.World) return true;
    // A move whose window has not passed may still change the position in
    // this frame (its turn may come after the caller's), or starts later.
    const uint32_t since = KGlob.World->PrevTime;
    List walk(s->TimedEvents);
    while (walk.Current) {
        auto* e = static_cast<EventO*>(static_cast<Group*>(walk.Current));
        if (e->End >= since && (dynamic_cast<seMove*>(e) || dynamic_cast<seCurve*>(e))) return false;
        walk.Advance(1);
    }
    return true;
}

namespace {

class StandsWatch : public EventO {
public:
    StandsWatch(const char* name, uint32_t now) : EventO(now, now + 60000) { Watch.Showing(name); }
    int DoIt(Sprite* s, int) override
    {
        Watch.Frame(SpriteAtRest(s));
        if (!Watch.Waiting()) Finish();
        return 1;
    }
    // Once said (or replaced) the watch ends at once: a timed event still to
    // run makes its part count as moving, and the part's texts would not be
    // weighed against their neighbours until the minute was out.
    void Finish()
    {
        Watch.Withdraw();
        if (KGlob.World && End > KGlob.World->Now) End = KGlob.World->Now;
    }
    ScreenStands Watch;
};

} // namespace

void ReportWhenStands(Sprite* part, const char* name)
{
    if (!part || !name || !ProgramReportOn() || !KGlob.World) return;
    if (part->TimedEvents) {
        List walk(part->TimedEvents);
        while (walk.Current) {
            if (auto* old = dynamic_cast<StandsWatch*>(static_cast<Group*>(walk.Current))) old->Finish();
            walk.Advance(1);
        }
    }
    part->AddEvent(new StandsWatch(name, KGlob.World->Now));
}
