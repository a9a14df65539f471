/*
 * Test support for application-level code. RunModal drives a form's modal loop through the wait
 * handler and reports whether the form really ran modal. TSystemCallRecorder installs itself as
 * the system-call handler and the help viewer, and it records each request it receives. TAppTest
 * replaces the global Application with a fresh object for each test.
 */
#include "platform/testing/AppTesting.h"

#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

namespace testing_support {

bool RunModal(TCustomForm* Target, const std::function<void()>& Show, const std::function<void()>& Inside)
{
    bool Done = false, WasModal = false;
    // The first wait runs Inside once and notes whether Target was visible and modal at that
    // moment. Each later wait posts WM_CLOSE while Target is still shown, so Show returns once the
    // form closes.
    SetWaitHandler([&] {
        if (!Done) {
            Done = true;
            WasModal = Target->Visible() && Target->FormState.Contains(fsModal);
            Inside();
        } else if (Target->Visible())
            PostMessage(Target->Handle(), WM_CLOSE, 0, 0);
        return true;
    });
    Show();
    // The handler captures locals by reference, so it must be removed before they go out of scope.
    SetWaitHandler(nullptr);
    EXPECT_FALSE(Target->Visible()) << Target->Name();
    return WasModal;
}

TSystemCallRecorder::TSystemCallRecorder()
{
    SetSystemCallHandler(this);
    SetHelpViewer(this);
}

TSystemCallRecorder::~TSystemCallRecorder()
{
    SetSystemCallHandler(nullptr);
    SetHelpViewer(nullptr);
}

int TSystemCallRecorder::Perform(const TSystemCall& Call)
{
    FCalls.push_back(Call);
    // Every recorded call gets the same Result, which the test sets beforehand.
    return Result;
}

bool TSystemCallRecorder::Help(const std::string& HelpFile, WORD Command, LPARAM Data)
{
    TSystemCall Call;
    Call.Kind = TSystemCall::Help;
    Call.File = HelpFile;
    // Command is kept as decimal text in Operation, and Data is narrowed to UINT in Flags.
    Call.Operation = std::to_string(Command);
    Call.Flags = static_cast<UINT>(Data);
    FCalls.push_back(Call);
    return true;
}

TAppTest::TAppTest()
{
    // Each test gets an application object of its own.
    delete Application;
    // The fixture owns App, and its destructor deletes it.
    App = new TApplication(nullptr);
    Application = App;
}

TAppTest::~TAppTest()
{
    delete App;
    App = nullptr;
}

} // namespace testing_support
