// The HTML editor on a desktop with a window manager: its about box, wizards, viewer and tool
// windows stay above it, a wizard's field keeps its keys, its menus take no keys while a wizard
// is up, Alt+Tab leaves no key held, and it closes cleanly.
#include "e2e/Checks.h"
#include "e2e/Desktop.h"

#include <gtest/gtest.h>

namespace {

const char* const kMainTitle = "Tamsel Pro Version 1";
const char* const kWizardTitle = "Alerts - After Page Has Loaded";

class TamselTest : public TProgramTest {
protected:
    void SetUp() override { Start(TW_TAMSEL, kMainTitle); }

    // Types "hello" into the editing pane, which has the keyboard from the start (and an empty
    // line), and leaves the caret after it.
    void TypeDocument()
    {
        ASSERT_EQ(DocumentText(Desktop), "\n"); // the pane takes keys now
        Desktop.Key("ctrl+Home");
        Desktop.Type("hello");
        ASSERT_EQ(DocumentText(Desktop), "hello\n");
        Desktop.Key("ctrl+Home");
        Desktop.Key("End");
    }

    // A press low in the editing pane, away from the windows the main window owns.
    void ClickOwner()
    {
        const TRect G = Desktop.Geometry(Main);
        Desktop.Click(G.X + 60, G.Y + G.Height - 120);
    }

    // Add > Dynamic JavaScript > Alerts > After Page has Loaded, through the keyboard.
    void OpenWizard()
    {
        const std::size_t Before = Desktop.UnmanagedMapped().size();
        ASSERT_TRUE(RetryUntil([&] { Desktop.Key("alt+a"); },
                               [&] { return Desktop.UnmanagedMapped().size() > Before; }));
        Desktop.Key("Down");
        Desktop.Key("Right");
        ASSERT_TRUE(WaitForMenus(Desktop, Before + 2));
        Desktop.Key("Right");
        ASSERT_TRUE(WaitForMenus(Desktop, Before + 3));
        Desktop.Key("Return");
    }
};

// A wizard is modal, transient for the main window and above it after a click there; the
// disabled main window's menus take no Alt+letter then, and the document is left alone.
TEST_F(TamselTest, WizardStaysAboveItsOwnerWhichTakesNoKeys)
{
    TypeDocument();
    OpenWizard();
    XWindow Wizard = Desktop.WaitForWindow(kWizardTitle);
    ASSERT_TRUE(Wizard);
    ExpectModalAboveItsOwner(Desktop, Wizard, Main, [&] { ClickOwner(); });
    ASSERT_TRUE(WaitFor([&] { return Desktop.UnmanagedMapped().empty(); }, kPatience)) << "a menu stayed up";
    Desktop.Key("alt+a");
    EXPECT_FALSE(WaitForMenus(Desktop, 1, std::chrono::milliseconds(1500)))
        << "a menu of the disabled owner opened";
    ASSERT_NO_FATAL_FAILURE(CloseBackTo(Desktop, Wizard, kWizardTitle, Main));
    Desktop.Type("X");
    EXPECT_EQ(DocumentText(Desktop), "helloX\n");
}

// The about box is modal, transient for the main window and above it after a click there;
// Ctrl+A and letters typed into a wizard's field stay in that field.
TEST_F(TamselTest, AboutBoxAndWizardFieldLeaveTheDocumentAlone)
{
    TypeDocument();
    const std::size_t Before = Desktop.UnmanagedMapped().size();
    ASSERT_TRUE(
        RetryUntil([&] { Desktop.Key("alt+h"); }, [&] { return Desktop.UnmanagedMapped().size() > Before; }));
    Desktop.Key("Up"); // the last item of the Help menu: About
    Desktop.Key("Return");
    const std::string Title = "About";
    XWindow About = Desktop.WaitForWindow(Title);
    ASSERT_TRUE(About);
    ASSERT_TRUE(Desktop.WaitUntilActive(About));
    Desktop.Key("ctrl+a");
    ExpectModalAboveItsOwner(Desktop, About, Main, [&] { ClickOwner(); });
    ASSERT_NO_FATAL_FAILURE(CloseBackTo(Desktop, About, Title, Main));

    OpenWizard();
    XWindow Wizard = Desktop.WaitForWindow(kWizardTitle);
    ASSERT_TRUE(Wizard);
    ASSERT_TRUE(Desktop.WaitUntilActive(Wizard));
    Desktop.Type("abc");
    Desktop.Key("ctrl+a");
    Desktop.Type("Z");
    ASSERT_NO_FATAL_FAILURE(CloseBackTo(Desktop, Wizard, kWizardTitle, Main));
    Desktop.Type("X");
    EXPECT_EQ(DocumentText(Desktop), "helloX\n");
}

// The HTML tutorial (a viewer shown modally) and the JavaScript reference (a tool window that
// stays on top) are transient for the main window and stay above it after a click there.
TEST_F(TamselTest, ViewerAndToolWindowStayAboveTheirOwner)
{
    ASSERT_TRUE(ChooseMenuItem(Desktop, 'h', 'h'));
    const std::string Title = "Tamsel Pro. HTML Tutorial.";
    XWindow Viewer = Desktop.WaitForWindow(Title);
    ASSERT_TRUE(Viewer);
    ExpectModalAboveItsOwner(Desktop, Viewer, Main, [&] { ClickOwner(); });
    ASSERT_NO_FATAL_FAILURE(CloseBackTo(Desktop, Viewer, Title, Main));

    ASSERT_TRUE(ChooseMenuItem(Desktop, 'j', 'r'));
    XWindow Reference = Desktop.WaitForWindow("JavaScript Reference.");
    ASSERT_TRUE(Reference);
    EXPECT_EQ(Desktop.TransientFor(Reference), Main);
    EXPECT_TRUE(Desktop.HasState(Reference, "_NET_WM_STATE_ABOVE"));
    ClickOwner();
    ASSERT_TRUE(Desktop.WaitUntilActive(Main));
    EXPECT_TRUE(Desktop.IsAbove(Reference, Main));
}

// After Alt+Tab to another program and back, "h" is typed, not Alt+H opening the Help menu.
TEST_F(TamselTest, AltTabAwayAndBackLeavesNoKeyHeld)
{
    TypeDocument();
    ASSERT_NO_FATAL_FAILURE(AltTabAwayAndBack(Desktop, Main));
    Desktop.Type("h");
    EXPECT_EQ(DocumentText(Desktop), "helloh\n");
}

TEST_F(TamselTest, ClosesCleanly)
{
    Desktop.Close(Main);
    EXPECT_EQ(App->WaitExit(kPatience), 0);
}

} // namespace
