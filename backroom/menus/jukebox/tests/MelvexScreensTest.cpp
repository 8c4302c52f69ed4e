// The jukebox screens: the information screen with and without a jukebox,
// the hardware names, the error log cut to the layout's lines, and the
// warning before the jukebox's own setup.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "FrontEndLinks.h"
#include "MelvexMenu.h"
#include "OperatorScreenFixture.h"
#include "melvex.h"

using namespace operator_test;

namespace {

// Each test begins without a jukebox and calls Attach() when it needs one. jukebox_ owns the
// object, while the screens find it through the global s_MelvexIface.
class JukeboxScreens : public OperatorScreens {
protected:
    void TearDown() override
    {
        // The global pointer goes before the object it points to. The error log is global too, and
        // lines left in it would show up in a later test.
        s_MelvexIface = nullptr;
        jukebox_.reset();
        mx_error_log.clear();
        OperatorScreens::TearDown();
    }
    // A jukebox made present by its control file.
    void Attach(const std::string& control)
    {
        MakeFolders(MachinePath("/var/config/"));
        // The temporary stream closes at the end of this statement, so the control text is in the
        // file before StartMelovendra() runs.
        std::ofstream(MachinePath("/var/config/melvex.ctl")) << control;
        jukebox_.reset(StartMelovendra());
        ASSERT_NE(nullptr, jukebox_);
        s_MelvexIface = jukebox_.get();
    }
    std::string CallLog() { return testsupport::ReadText(MachinePath("/var/config/melvex.log")); }
    std::unique_ptr<CMelvexNetInterface> jukebox_;
};

TEST_F(JukeboxScreens, InformationShowsRevisionAndHardwareOnlyWithAJukebox)
{
    {
        // The inner block closes this screen before the same class is opened again with a jukebox
        // present.
        OpenedMenu<MXM_ViewInfo> info(&KGlob, nullptr);
        EXPECT_EQ("", Text(info, LAYER_SUBSCREEN, 4201));
        EXPECT_EQ("", Text(info, LAYER_SUBSCREEN, 4203));
    }
    Attach("revision 7\nhardware 4\n");
    OpenedMenu<MXM_ViewInfo> info(&KGlob, nullptr);
    EXPECT_EQ("Revision #7", Text(info, LAYER_SUBSCREEN, 4201));
    EXPECT_EQ("Sonorra//Combo", Text(info, LAYER_SUBSCREEN, 4203));
    Click(info, LAYER_SUBSCREEN, 4500);
    EXPECT_EQ(MENU_MAIN, info.GetNextMenu());

    // Type 4 is missing here because the screen above already showed its name. Type 5 has a name
    // of its own, while 6 and 255 are reported with their number.
    const struct {
        int type;
        const char* name;
    } names[] = {{0, "Jukebox"}, {1, "Wall Mount"}, {2, "Kit"}, {3, "Unit"}, {5, "Unknown"}, {6, "Error (hardware 6)"},
        {255, "Error (hardware 255)"}};
    for (const auto& n : names) {
        char text[32];
        MelvexHardwareText(n.type, text, sizeof text);
        EXPECT_STREQ(n.name, text);
    }
}

TEST_F(JukeboxScreens, TheErrorLogShowsWhatFitsAsPlainText)
{
    // Control 4100 + i shows entry i, so 4113 shows entry 13 and entries 14 to 19 have no line.
    // The brackets and ampersand must arrive escaped, or they would be read as markup.
    for (int i = 0; i < 20; ++i) mx_error_log.push_back("fault <" + std::to_string(i) + "> & more");
    OpenedMenu<MXM_ViewErrorLog> log(&KGlob, nullptr);
    EXPECT_EQ("fault &lt;0&gt; &amp; more", Text(log, LAYER_SUBSCREEN, 4100));
    EXPECT_EQ("fault &lt;13&gt; &amp; more", Text(log, LAYER_SUBSCREEN, 4113));
    EXPECT_EQ(nullptr, log.GetItem(LAYER_SUBSCREEN, 4114)) << "the layout has fourteen lines";
}

TEST_F(JukeboxScreens, TheJukeboxSetupIsReachedOnlyPastTheWarning)
{
    Attach("revision 1\n");
    OpenedMenu<MXM_Main> main(&KGlob, nullptr);
    // The reply is set before the click, because the box has already been answered when Click()
    // returns.
    Answer(false);
    Click(main, LAYER_SCREEN, 3200);
    EXPECT_EQ(1u, BoxesShown());
    EXPECT_FALSE(main.IsExiting()) << "no: the operator stays";
    Answer(true);
    Click(main, LAYER_SCREEN, 3200);
    EXPECT_EQ(MELVEX_SETUP, main.GetNextMenu());

    OpenedMenu<MXM_MelvexSetup> setup(&KGlob, nullptr);
    setup.Run();
    EXPECT_EQ(MENU_MAIN, setup.GetNextMenu());
    EXPECT_NE(std::string::npos, CallLog().find("backroom"));
    // Without a jukebox the setup returns at once.
    s_MelvexIface = nullptr;
    // Only the global pointer was cleared; jukebox_ still holds its object.
    OpenedMenu<MXM_MelvexSetup> none(&KGlob, nullptr);
    none.Run();
    EXPECT_EQ(MENU_MAIN, none.GetNextMenu());
}

} // namespace
