/*
 * Sets up and drives the world the toolkit tests run in. Each test gets the sprite world with the
 * toolkit's clock tied to it and a fresh sound log, and both settings are undone in reverse order
 * afterwards. For code that runs its own frame loop, ScriptedTouches turns the shared gScript and
 * gFrame into presses and releases, while a fake timer and delay let frames pass without waiting.
 * UseScriptedTouches clears the script, so a test fills gScript after that call.
 */
#include "ToolkitWorld.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Clock.h"
#include "MachineRoot.h"
#include "TestFiles.h"

namespace toolkit_test {

std::vector<std::pair<int, int>> gScript;
size_t gFrame = 0;
void (*gEachFrame)(size_t frame) = nullptr;

namespace {
uint32_t WorldNow()
{
    return KGlob.World ? KGlob.World->Now : 0;
}

void ScriptedTouches()
{
    const size_t step = gFrame++;
    // With two entries, frames 0 and 2 press, frames 1 and 3 release, and from frame 4 on the
    // button stays up.
    if (step % 2 == 0 && step / 2 < gScript.size()) {
        KGlob.Mouse.LastX = gScript[step / 2].first;
        KGlob.Mouse.LastY = gScript[step / 2].second;
        KGlob.Mouse.LastButtons = 1;
    } else {
        KGlob.Mouse.LastButtons = 0;
    }
    if (gEachFrame) gEachFrame(step);
}

uint32_t gClock = 0;
uint32_t QuickClock()
{
    return gClock += 5;
}
void NoDelay(uint32_t)
{
}
} // namespace

void UseScriptedTouches(bool on)
{
    gScript.clear();
    gFrame = 0;
    gEachFrame = nullptr;
    if (on) WorldSetTouchSample(ScriptedTouches);
    WorldSetTimer(on ? QuickClock : nullptr);
    WorldSetDelay(on ? NoDelay : nullptr);
}

std::unique_ptr<_LayoutItemParam> Params(std::initializer_list<std::pair<int, const char*>> values)
{
    std::unique_ptr<_LayoutItemParam> block(new _LayoutItemParam());
    for (const auto& v : values) block->Set(v.first, v.second);
    return block;
}

void ToolkitWorld::SetUp()
{
    SpriteWorld::SetUp();
    ToolkitSetClock(WorldNow);
    soundLog = MachinePath("/sound.log");
    std::remove(soundLog.c_str());
    setenv("KORBA_AUDIO_LOG", soundLog.c_str(), 1);
    Control::ModalDepth = 0;
}

void ToolkitWorld::TearDown()
{
    unsetenv("KORBA_AUDIO_LOG");
    ToolkitSetClock(nullptr);
    SpriteWorld::TearDown();
}

void ToolkitWorld::Tap(int x, int y)
{
    Press(x, y);
    Frame();
    Release();
    Frame();
}

std::string ToolkitWorld::SoundLog() const
{
    return testsupport::ReadText(soundLog);
}

Image* ToolkitWorld::SolidImage(Layout& layout, int layer, int ctrlId, int w, int h, uint16_t colour)
{
    auto block = Params({{LP_CTRLID, std::to_string(ctrlId).c_str()}});
    testing::internal::CaptureStdout();
    layout.CreateItem(layer, LIT_IMAGE, block.get());
    testing::internal::GetCapturedStdout();
    Image* image = dynamic_cast<Image*>(layout.GetItem(layer, ctrlId)->control);
    image->RefreshBitmap(Solid(w, h, colour), 0);
    return image;
}

void ToolkitWorld::WriteLayout(const std::string& dir, const std::string& file, const std::string& text)
{
    const std::string folder = MachinePath(std::string(LAYOUT_BASE) + dir);
    MakeFolders(folder);
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    // dir must end in a slash, as nothing is put between folder and file.
    std::ofstream(folder + file, std::ios::binary) << text;
}

} // namespace toolkit_test
