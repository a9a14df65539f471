// Checks the tests of both programs make, with GoogleTest's assertions.
#pragma once

#include "e2e/Desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

// A test of one program on a desktop of its own: starts the program and waits until its main
// window, titled MainTitle, is shown and active; a failed test shows the program's output.
class TProgramTest : public ::testing::Test {
protected:
    void Start(const char* Program, const std::string& MainTitle)
    {
        App = std::make_unique<TProgram>(Desktop, Program);
        Main = Desktop.WaitForWindow(MainTitle);
        ASSERT_TRUE(Main) << "the main window did not show";
        ASSERT_TRUE(Desktop.WaitUntilActive(Main));
    }

    void TearDown() override
    {
        if (HasFailure() && App)
            std::cerr << "The program's output:\n" << App->Output();
    }

    TDesktop Desktop;
    std::unique_ptr<TProgram> App;
    XWindow Main = 0;
};

// A modal window is transient for its owner and marked modal; a click on the owner (ClickOwner)
// leaves it above the owner, and the window manager hands it the activation back.
inline void ExpectModalAboveItsOwner(TDesktop& Desktop, XWindow Modal, XWindow Owner,
                                     const std::function<void()>& ClickOwner)
{
    EXPECT_EQ(Desktop.TransientFor(Modal), Owner);
    EXPECT_TRUE(Desktop.HasState(Modal, "_NET_WM_STATE_MODAL"));
    ClickOwner();
    // The window manager may pass the activation through the owner on its way to the modal window.
    EXPECT_TRUE(Desktop.WaitUntilSettledOn(Modal)) << "the disabled owner kept the activation";
    EXPECT_TRUE(Desktop.IsAbove(Modal, Owner));
}

// Closes a window as the window manager's close button would; Owner is active again after.
inline void CloseBackTo(TDesktop& Desktop, XWindow Window, const std::string& Title, XWindow Owner)
{
    Desktop.Close(Window);
    ASSERT_TRUE(Desktop.WaitForNoWindow(Title)) << Title << " stayed";
    ASSERT_TRUE(Desktop.WaitUntilActive(Owner));
}

// Switches to another program's window with Alt+Tab and back: Alt goes down in Main, and up
// while the window manager has the keyboard.
inline void AltTabAwayAndBack(TDesktop& Desktop, XWindow Main)
{
    XWindow Other = Desktop.OpenOtherWindow("Another program");
    ASSERT_TRUE(Desktop.WaitUntilActive(Other));
    for (XWindow To : {Main, Other, Main})
        ASSERT_TRUE(AltTab(Desktop, To));
}
