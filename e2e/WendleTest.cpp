// The script editor on a desktop with a window manager: its owned windows stay above it, a
// dialog's or tool window's keys stay there, Alt+Tab leaves no key held, a toolbar dragged off
// its dock shows its outline and floats.
#include "e2e/Checks.h"
#include "e2e/Desktop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

const char* const kMainTitle = "Orvane Wendle";

class WendleTest : public TProgramTest {
protected:
    void SetUp() override
    {
        std::ofstream(Desktop.Home() + "/doc.js", std::ios::binary) << "hello\r\n";
        Start(TW_WENDLE, kMainTitle);
    }

    // Opens doc.js ("hello" and a line break) through the open dialog; the caret is at its start.
    void OpenDocument()
    {
        ASSERT_TRUE(RetryUntil([&] { Desktop.Key("ctrl+o"); },
                               [&] { return !Desktop.WindowsTitled("Open File").empty(); }));
        XWindow Open = Desktop.WaitForWindow("Open File");
        ASSERT_TRUE(Open);
        ASSERT_TRUE(Desktop.WaitUntilActive(Open));
        Desktop.Type(Desktop.Home() + "/doc.js");
        Desktop.Key("Return");
        ASSERT_TRUE(Desktop.WaitForNoWindow("Open File"));
        ASSERT_TRUE(Desktop.WaitUntilActive(Main));
        ASSERT_EQ(DocumentText(Desktop), "hello\n");
        Desktop.Key("ctrl+Home");
    }

    // A press on the main window's empty workspace, away from the windows it owns.
    void ClickOwner()
    {
        const TRect G = Desktop.Geometry(Main);
        Desktop.Click(G.X + G.Width - 60, G.Y + G.Height - 80);
    }
};

// The about box is modal, transient for the main window and above it, also after a click on
// the main window; Ctrl+A pressed while it is up selects nothing behind it.
TEST_F(WendleTest, AboutBoxStaysAboveItsOwnerAndLeavesTheDocumentAlone)
{
    OpenDocument();
    ASSERT_TRUE(ChooseMenuItem(Desktop, 'h', 'a'));
    const std::string Title = "About Orvane Wendle";
    XWindow About = Desktop.WaitForWindow(Title);
    ASSERT_TRUE(About);
    ASSERT_TRUE(Desktop.WaitUntilActive(About));
    Desktop.Key("ctrl+a");
    ExpectModalAboveItsOwner(Desktop, About, Main, [&] { ClickOwner(); });
    ASSERT_NO_FATAL_FAILURE(CloseBackTo(Desktop, About, Title, Main));
    Desktop.Type("X");
    EXPECT_EQ(DocumentText(Desktop), "Xhello\n");
}

// A modal dialog with a combo box: transient, modal, above its owner; Ctrl+A in the combo box
// selects its text, not the document.
TEST_F(WendleTest, ModalDialogFieldKeepsItsEditingKeys)
{
    OpenDocument();
    ASSERT_TRUE(ChooseMenuItem(Desktop, 'c', 'u'));
    const std::string Title = "Install UNIT into Orvane Wendle.";
    XWindow Dialog = Desktop.WaitForWindow(Title);
    ASSERT_TRUE(Dialog);
    ASSERT_TRUE(Desktop.WaitUntilActive(Dialog));
    ClickIn(Desktop, Dialog, 3 + 18 + 60, 22 + 46 + 10); // the combo box's edit part
    Desktop.Key("ctrl+a");
    ExpectModalAboveItsOwner(Desktop, Dialog, Main, [&] { ClickOwner(); });
    ASSERT_NO_FATAL_FAILURE(CloseBackTo(Desktop, Dialog, Title, Main));
    Desktop.Type("X");
    EXPECT_EQ(DocumentText(Desktop), "Xhello\n");
}

// A wizard tool window: transient for the main window and above it after a click there; made
// active by a click on its caption, it takes the keyboard to its field, whose Ctrl+A and Ctrl+C
// are its own.
TEST_F(WendleTest, WizardToolWindowTakesTheKeyboardToItsField)
{
    OpenDocument();
    ASSERT_TRUE(ChooseMenuItem(Desktop, 'i', 'a'));
    XWindow Tool = Desktop.WaitForWindow("JavaScript Alert");
    ASSERT_TRUE(Tool);
    EXPECT_EQ(Desktop.TransientFor(Tool), Main);
    const TRect G = Desktop.Geometry(Tool);
    Desktop.Click(G.X + G.Width / 3, G.Y + 6); // its caption
    ASSERT_TRUE(Desktop.WaitUntilActive(Tool));
    Desktop.Type("q");
    EXPECT_EQ(DocumentText(Desktop), "q") << "the keys did not reach the tool window's field";
    ClickOwner();
    ASSERT_TRUE(Desktop.WaitUntilActive(Main));
    EXPECT_TRUE(Desktop.IsAbove(Tool, Main));
    EXPECT_EQ(DocumentText(Desktop), "hello\n");
}

// After Alt+Tab to another program and back, a letter typed is a letter, not Alt and a letter.
TEST_F(WendleTest, AltTabAwayAndBackLeavesNoKeyHeld)
{
    OpenDocument();
    ASSERT_NO_FATAL_FAILURE(AltTabAwayAndBack(Desktop, Main));
    Desktop.Type("z");
    EXPECT_EQ(DocumentText(Desktop), "zhello\n");
}

// A toolbar dragged off its dock: its outline shows on the screen while it moves, above the
// program's windows; dropped, the toolbar floats above the main window and the outline is gone.
TEST_F(WendleTest, ToolbarDraggedOffItsDockShowsItsOutlineAndFloats)
{
    const TRect G = Desktop.Geometry(Main);
    const int FromX = G.X + 5, FromY = G.Y + 50; // the grip of the dock's first toolbar
    const TShot Before = Desktop.Capture(Desktop.Screen());
    Desktop.MoveTo(FromX, FromY);
    Desktop.ButtonDown();
    const int ToX = G.X + 400, ToY = G.Y + 420;
    for (int Step = 1; Step <= 20; ++Step) {
        Desktop.MoveTo(FromX + (ToX - FromX) * Step / 20, FromY + (ToY - FromY) * Step / 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The outline runs round the pointer's toolbar-sized neighbourhood.
    const TRect Around{ToX - 40, ToY - 40, 240, 140};
    int Changed = 0;
    const bool Shown = WaitFor(
        [&] {
            const TShot Now = Desktop.Capture(Around);
            Changed = 0;
            for (int Y = Around.Y; Y < Around.Bottom(); ++Y)
                for (int X = Around.X; X < Around.Right(); ++X)
                    Changed += Now.At(X, Y) != Before.At(X, Y);
            return Changed > 100;
        },
        kPatience);
    EXPECT_TRUE(Shown) << "no outline on the screen mid-drag (" << Changed << " pixels changed)";
    Desktop.ButtonUp();
    XWindow Floating = Desktop.WaitForWindow("File");
    ASSERT_TRUE(Floating) << "the toolbar did not float";
    EXPECT_EQ(Desktop.TransientFor(Floating), Main);
    const TRect Screen = Desktop.Screen();
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const TRect& R : Desktop.UnmanagedMapped())
                if (R.Width == Screen.Width && R.Height == Screen.Height)
                    return false;
            return true;
        },
        kPatience))
        << "the outline's window stayed on the screen";
    ClickOwner();
    ASSERT_TRUE(Desktop.WaitUntilActive(Main));
    EXPECT_TRUE(Desktop.IsAbove(Floating, Main));
}

TEST_F(WendleTest, ClosesCleanly)
{
    Desktop.Close(Main);
    EXPECT_EQ(App->WaitExit(kPatience), 0);
}

} // namespace
