// Toolkit tests run on the sprite tests' world (real frame loop, virtual
// clock, scripted touch, memory frame), with the toolkit's clock following
// the world's and a screen that records every command it receives.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Layout.h"
#include "SpriteTestWorld.h"
#include "kglob.h"

namespace toolkit_test {

struct Command {
    int layer, ctrlId, command;
    bool operator==(const Command& o) const { return layer == o.layer && ctrlId == o.ctrlId && command == o.command; }
};

// A screen that records what reaches it and answers `answer`.
class Recorder : public Layout {
public:
    Recorder() : Layout(&KGlob) { }
    ~Recorder() override { RemoveLayout(0); }
    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        log.push_back({layer, ctrlId, command});
        return answer;
    }
    // The commands of one kind, in order.
    std::vector<int> Ids(int command) const
    {
        std::vector<int> ids;
        for (const Command& c : log)
            if (c.command == command) ids.push_back(c.ctrlId);
        return ids;
    }
    std::vector<Command> log;
    int answer = TK_TRUE;
};

// A parameter block filled from tag/value pairs.
std::unique_ptr<_LayoutItemParam> Params(std::initializer_list<std::pair<int, const char*>> values);

// Touches scripted by frame for code that plays its own frames (menus,
// dialogs): entry i of gScript is touched in frame 2i and released in frame
// 2i + 1, so each is a new touch; gFrame counts the frames played.
// gEachFrame, when set, is called with the frame number after the touch.
extern std::vector<std::pair<int, int>> gScript;
extern size_t gFrame;
extern void (*gEachFrame)(size_t frame);
// Frames at once on a clock that moves on at every reading, touched from
// gScript (on) or back to the world's own timer and touch (off).
void UseScriptedTouches(bool on);

class ToolkitWorld : public sprite_test::SpriteWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // A touch at (x, y) held for one frame, then released for one frame.
    void Tap(int x, int y);
    // The sound calls logged since the test began.
    std::string SoundLog() const;
    // An IMAGE item showing a solid w x h picture.
    Image* SolidImage(Layout& layout, int layer, int ctrlId, int w, int h, uint16_t colour);
    // Writes a layout file under the layout base (dir and file as AppendLayout takes them).
    void WriteLayout(const std::string& dir, const std::string& file, const std::string& text);

    std::string soundLog;
};

} // namespace toolkit_test
