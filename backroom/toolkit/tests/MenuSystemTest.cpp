// Menu navigation: back, help and exit travel between nested menus; the
// sub-menu loop starts, runs and deletes the menus by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "MenuSystem.h"
#include "ToolkitWorld.h"

using namespace toolkit_test;

namespace {

// Shared by the screens of all tests here, which append to it as they run or show help; the order
// of the entries is what the tests compare. It outlives each test, so the fixture clears it.
std::vector<std::string> journal;

// A screen that, when run, does what `script` says to its menu tree and
// exits; it records the help it was asked to show.
class ScriptScreen : public MenuSystem {
public:
    ScriptScreen(MenuSystem* parent, int id, std::function<void(ScriptScreen*)> script)
        : MenuSystem(&KGlob, parent), mId(id), mScript(std::move(script))
    {
    }
    // The script runs before the base loop. A script that has already told its screen to exit
    // makes MenuSystem::Run return at once with that exit code; one that has not leaves the loop
    // running.
    int Run() override
    {
        journal.push_back("run " + std::to_string(mId));
        mScript(this);
        return MenuSystem::Run();
    }
    // Takes the help request only while mHandlesHelp is set. Otherwise the base class gets it,
    // which lets the request climb to the parent.
    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        if (command == CMD_SHOW_HELP && mHandlesHelp) {
            journal.push_back("help " + std::to_string(mId));
            return TK_TRUE;
        }
        return MenuSystem::ProcessCommand(layer, ctrlId, command);
    }
    bool mHandlesHelp = false;

private:
    int mId;
    std::function<void(ScriptScreen*)> mScript;
};

using Scripts = std::map<int, std::function<void(ScriptScreen*)>>;

// A category: its screens 100 and 101 follow the scripts of the table.
class Category : public MenuSystem {
public:
    Category(MenuSystem* parent, Scripts scripts) : MenuSystem(&KGlob, parent), mScripts(std::move(scripts)) { }
    int Run() override { return RunSubMenus(); }
    // Takes every help request that reaches it, so help that a screen below leaves unhandled ends
    // its climb here.
    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        if (command == CMD_SHOW_HELP) {
            journal.push_back("help category");
            return TK_TRUE;
        }
        return MenuSystem::ProcessCommand(layer, ctrlId, command);
    }

protected:
    // Ids outside the table go to the base class, which is the path for unknown ids. The table
    // keeps its entry, so a screen opened a second time follows the same script again.
    MenuSystem* StartupSubMenu(int id) override
    {
        auto s = mScripts.find(id);
        if (s == mScripts.end()) return MenuSystem::StartupSubMenu(id);
        return OpenMenu<ScriptScreen>(this, id, s->second);
    }

private:
    Scripts mScripts;
};

// A screen that loads a one-area layout into layer 3000, and a screen that
// extends it and records every command it is given: the extension must see
// its own layer being built.
class LoadingScreen : public MenuSystem {
public:
    explicit LoadingScreen(MenuSystem* parent) : MenuSystem(&KGlob, parent) { }
    // When this runs, the derived part of the object is already destroyed, so announcements made
    // by the removal cannot reach a ProcessCommand override of an extending screen.
    ~LoadingScreen() override { RemoveLayout(3000); }
    int loaded = 0;

protected:
    // The file is loaded here and not in the constructor, where virtual calls would stop at this
    // class: an extending screen's ProcessCommand would then miss the commands sent while the
    // layer is built.
    void Open() override
    {
        MenuSystem::Open();
        loaded = AppendLayout(3000, const_cast<char*>("../backroom/test/"), const_cast<char*>("one.layout"));
    }
};

class RecordingScreen : public LoadingScreen {
public:
    using LoadingScreen::LoadingScreen;
    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        // Recorded before it is passed on, so commands that the base class takes or refuses are
        // noted alike. The pair is command first, then control id.
        got.push_back({command, ctrlId});
        return LoadingScreen::ProcessCommand(layer, ctrlId, command);
    }
    std::vector<std::pair<int, int>> got;
};

// A screen cannot be made but through OpenedMenu, which opens it.
static_assert(std::is_abstract_v<MenuSystem> && std::is_abstract_v<RecordingScreen>);
static_assert(!std::is_abstract_v<OpenedMenu<RecordingScreen>> && !std::is_abstract_v<OpenedMenu<MenuSystem>>);
// No entry of a first screen may name the way back or the first screen.
static_assert(EntryScreen(1) == MENU_MAIN + 1 && EntryScreen(2) == 2 && EntryScreen(7) == 7);

class Menus : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        journal.clear();
    }
};

TEST_F(Menus, BackFromASecondScreenReturnsToTheFirstAndFromTheFirstClosesTheLevel)
{
    // Each opening of screen 100 makes a new ScriptScreen, so the count of its runs has to live
    // outside it.
    int firstRuns = 0;
    OpenedMenu<Category> category(nullptr,
        Scripts{
            {100,
                [&](ScriptScreen* s) {
                    if (++firstRuns == 1)
                        s->SetExit(TK_TRUE, 101); // open the second screen
                    else
                        s->GetParent()->ProcessCommand(0, 0, CMD_BACK);
                }},
            {101, [](ScriptScreen* s) { s->GetParent()->ProcessCommand(0, 0, CMD_BACK); }},
        });
    // Screen 100 asks for 101, back from 101 reopens 100, and back from there closes the category
    // with code 0. Both backs are sent to the category, which has to act on the screen it is
    // running.
    EXPECT_EQ(0, category.Run());
    EXPECT_EQ(std::vector<std::string>({"run 100", "run 101", "run 100"}), journal);
}

TEST_F(Menus, UnknownIdEndsTheMenuWithExitCodeZero)
{
    // Id 105 is not in the table, so the base StartupSubMenu handles it and the loop ends, with
    // both the exit code and the next menu at 0.
    OpenedMenu<Category> category(nullptr, Scripts{{100, [](ScriptScreen* s) { s->SetExit(TK_TRUE, 105); }}});
    EXPECT_EQ(0, category.Run());
    int next = category.GetNextMenu();
    EXPECT_EQ(0, next);
    EXPECT_TRUE(category.IsExiting());
}

TEST_F(Menus, ExitAllClosesEveryLevelInOneGo)
{
    // The root is declared before the pointer that owns the inner category, so it is destroyed
    // last and the inner one's parent stays valid throughout.
    OpenedMenu<Category> root(nullptr, Scripts{});
    Category* inner = nullptr;
    std::unique_ptr<Category> owned;
    owned.reset(
        OpenMenu<Category>(&root, Scripts{{100, [&](ScriptScreen*) { root.ProcessCommand(0, 0, CMD_EXIT_ALL); }}}));
    inner = owned.get();
    // The root never runs its own loop here, so the inner category is registered by hand. Without
    // that the root would not know the level below it when exit-all arrives.
    root.SetSubMenu(inner, 105, 100);
    // Exit-all leaves TK_TRUE as the code at both levels, which tells it from back out of the
    // first screen, where the code is 0.
    EXPECT_EQ(TK_TRUE, inner->Run());
    EXPECT_TRUE(root.IsExiting());
    EXPECT_EQ(TK_TRUE, root.GetExitCode());
    EXPECT_EQ(TK_TRUE, inner->GetExitCode());
    EXPECT_EQ(std::vector<std::string>({"run 100"}), journal);
}

TEST_F(Menus, HelpGoesDownToTheDeepestMenuAndUnhandledHelpClimbsBack)
{
    // Both requests enter at the category and go down to screen 100. The first is not handled
    // there and climbs back, giving "help category"; after the flag is set the second stops at the
    // screen, giving "help 100". Help closes nothing, so the script ends the screen itself.
    OpenedMenu<Category> category(nullptr, Scripts{{100, [](ScriptScreen* s) {
                                                        s->GetParent()->ProcessCommand(0, 0, CMD_HELP);
                                                        s->mHandlesHelp = true;
                                                        s->GetParent()->ProcessCommand(0, 0, CMD_HELP);
                                                        s->SetExit(TK_TRUE, MENU_EXIT);
                                                    }}});
    category.Run();
    EXPECT_EQ(std::vector<std::string>({"run 100", "help category", "help 100"}), journal);
}

TEST_F(Menus, RunOfAMenuAlreadyToldToExitReturnsAtOnce)
{
    OpenedMenu<MenuSystem> menu(&KGlob, nullptr);
    menu.SetExit(7, MENU_EXIT);
    // The world's clock standing still shows that not even one frame was run before the exit code
    // 7 came back.
    const uint32_t before = world->Now;
    EXPECT_EQ(7, menu.Run());
    EXPECT_EQ(before, world->Now);
    OpenedMenu<MenuSystem> alone(nullptr, nullptr);
    EXPECT_EQ(0, alone.Run());
}

TEST_F(Menus, ABuiltScreenIsToldOfItsControlsAndLayerThroughItsOwnHandler)
{
    WriteLayout("../backroom/test/", "one.layout", "ACTIVEAREA: \"CTRLID=21\" \"WIDTH=30\" \"HEIGHT=30\"\n");
    const std::vector<std::pair<int, int>> created({{CMD_CREATE, 21}, {CMD_CREATE, 0}});
    {
        // The inner block destroys this screen, and with it layer 3000, before the second screen
        // loads the same file into the same layer.
        OpenedMenu<RecordingScreen> screen(nullptr);
        EXPECT_EQ(TK_TRUE, screen.loaded);
        EXPECT_EQ(created, screen.got);
    }
    // A sub-menu made on the heap, as a menu's StartupSubMenu makes it.
    OpenedMenu<Category> category(nullptr, Scripts{});
    std::unique_ptr<MenuSystem> sub(OpenMenu<RecordingScreen>(&category));
    auto* screen = static_cast<RecordingScreen*>(sub.get());
    EXPECT_EQ(created, screen->got);
    EXPECT_EQ(&category, screen->GetParent());
    Tap(5, 5);
    // The file gives no position, and the tap at 5,5 still hits the 30 by 30 area. Exactly one
    // click must arrive, through the overriding handler.
    EXPECT_EQ(1, std::count(screen->got.begin(), screen->got.end(), std::make_pair(int(CMD_CLICK_LEFT), 21)));
}

} // namespace

namespace {

// A screen whose commands are rows, and one extending it with rows of its
// own: the extension's rows come first, a row may pass a command on, and
// what no row takes reaches the navigation.
class RowScreen : public LoadingScreen {
public:
    using LoadingScreen::LoadingScreen;
    std::vector<std::string> took;

protected:
    // The rows have to be in place before LoadingScreen::Open reads the file: the layer's
    // CMD_CREATE with id 0 is sent during that read, and a row added later would miss it. Handlers
    // that return nothing count as having taken the command.
    void Open() override
    {
        AddCommands({
            OnClick(3000, 21, [this] { took.push_back("base 21"); }),
            OnClick(3000, 30, 39, [this](int id) { took.push_back("base range " + std::to_string(id)); }),
            OnCommand(3000, CMD_CREATE, 0, [this] { took.push_back("layer made"); }),
        });
        LoadingScreen::Open();
    }
};

class ExtendedRowScreen : public RowScreen {
public:
    using RowScreen::RowScreen;
    // When set, the extension's row answers TK_FALSE, which hands the command on to the next
    // matching row.
    bool passOn = false;

protected:
    // Adding these rows before calling RowScreen::Open puts them ahead of the base rows for the
    // same control.
    void Open() override
    {
        AddCommands({OnClick(3000, 21, [this] {
            took.push_back("extension 21");
            return passOn ? TK_FALSE : TK_TRUE;
        })});
        RowScreen::Open();
    }
};

} // namespace

TEST_F(Menus, CommandRowsTakeTheirControlsAheadOfTheNavigation)
{
    WriteLayout("../backroom/test/", "one.layout", "ACTIVEAREA: \"CTRLID=21\" \"WIDTH=30\" \"HEIGHT=30\"\n");
    OpenedMenu<Category> category(nullptr, Scripts{});
    std::unique_ptr<MenuSystem> sub(OpenMenu<ExtendedRowScreen>(&category));
    auto* screen = static_cast<ExtendedRowScreen*>(sub.get());
    EXPECT_EQ(std::vector<std::string>({"layer made"}), screen->took);
    screen->took.clear();
    Tap(5, 5);
    EXPECT_EQ(std::vector<std::string>({"extension 21"}), screen->took);

    // The range row includes both ends, so 30 and 39 are taken while 29 and 40 are not. The last
    // two cases differ from the row for 21 only in layer or in command, and all four misses fall
    // through to the navigation, which answers TK_FALSE.
    const struct {
        int layer, ctrlId, command;
        bool passOn;
        int answer;
        std::vector<std::string> took;
    } cases[] = {
        {3000, 21, CMD_CLICK_LEFT, true, TK_TRUE, {"extension 21", "base 21"}},
        {3000, 30, CMD_CLICK_LEFT, false, TK_TRUE, {"base range 30"}},
        {3000, 39, CMD_CLICK_LEFT, false, TK_TRUE, {"base range 39"}},
        {3000, 40, CMD_CLICK_LEFT, false, TK_FALSE, {}},
        {3000, 29, CMD_CLICK_LEFT, false, TK_FALSE, {}},
        {4000, 21, CMD_CLICK_LEFT, false, TK_FALSE, {}},
        {3000, 21, CMD_TIMER_TICK, false, TK_FALSE, {}},
    };
    for (const auto& c : cases) {
        screen->took.clear();
        screen->passOn = c.passOn;
        // The commands are handed straight to the handler, so ids such as 30 and 39 need no
        // control in the layout.
        EXPECT_EQ(c.answer, screen->ProcessCommand(c.layer, c.ctrlId, c.command)) << c.ctrlId;
        EXPECT_EQ(c.took, screen->took) << c.ctrlId;
    }
    EXPECT_FALSE(screen->IsExiting());
    // No row matches back, so it reaches the navigation, which takes it and ends the screen.
    EXPECT_EQ(TK_TRUE, screen->ProcessCommand(0, 0, CMD_BACK));
    EXPECT_TRUE(screen->IsExiting());
}

namespace {

// A category whose frame carries the button that leaves it (id 2200).
class LeavingCategory : public Category {
public:
    using Category::Category;

protected:
    void Open() override
    {
        AddCommands({OnLeaveCategory(2200)});
        Category::Open();
    }
};

} // namespace

TEST_F(Menus, TheFramesLeaveButtonEndsTheCategoryForTheMainMenuAndStopsItsScreen)
{
    // Starts as TK_FALSE so that the check after the run also fails if the script never got as far
    // as the button.
    int answer = TK_FALSE;
    std::unique_ptr<MenuSystem> category(OpenMenu<LeavingCategory>(nullptr,
        Scripts{
            {100,
                [&](ScriptScreen* s) {
                    MenuSystem* frame = s->GetParent();
                    // Only the frame's own button on the frame's layer leaves.
                    EXPECT_EQ(TK_FALSE, frame->ProcessCommand(LAYER_SCREEN, 2200, CMD_CLICK_LEFT));
                    EXPECT_EQ(TK_FALSE, frame->ProcessCommand(LAYER_CATEGORY, 2201, CMD_CLICK_LEFT));
                    EXPECT_FALSE(frame->IsExiting());
                    // Sent while screen 100 is still running. Leaving must stop that screen too,
                    // or the category's loop would stay inside it and never see its own exit.
                    answer = frame->ProcessCommand(LAYER_CATEGORY, 2200, CMD_CLICK_LEFT);
                    EXPECT_TRUE(s->IsExiting());
                    // If the expectation above fails, this still ends the screen, so that the test
                    // reports a failure and does not hang in the base loop.
                    if (!s->IsExiting()) s->SetExit(TK_TRUE, MENU_EXIT);
                }},
            {101, [](ScriptScreen* s) { s->SetExit(TK_TRUE, MENU_EXIT); }},
        }));
    EXPECT_EQ(TK_TRUE, category->Run());
    EXPECT_EQ(TK_TRUE, answer);
    // Screen 101 is in the table only to show that it is not opened: had the category gone on to
    // it, "run 101" would follow.
    EXPECT_EQ(std::vector<std::string>({"run 100"}), journal);
    EXPECT_EQ(MENU_MAIN, category->GetNextMenu());
}
