/*
 * Tests for a notification-area icon component. Each test drives it through its properties, shell
 * callback messages and a test clock, then checks both the component's own state and what the
 * notification area reports. The fixture makes the notification area count as present, shows a
 * main form that owns the component, and attaches handlers that append one string per mouse event
 * or menu choice to Log, so a test can compare whole event orders. SimulateTrayClick delivers a
 * full click. Shell posts only one raw callback message. AdvanceClock steps animation without real
 * waiting.
 */
#include "components/addons/AdShell.h"

#include "platform/app/Application.h"
#include "platform/app/ShellApi.h"
#include "platform/classes/FormReader.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/rtl/Streams.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/ShellTesting.h"

#include "components/addons/tests/TestIcons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The colour of the icon the notification area shows now (0xRRGGBB); -1 for none.
long ShownColour(TAdTrayIcon* Tray)
{
    // Asks for the icon with id 0 on the component's window; the NotifyData check in the first
    // test expects uID 0.
    const TTrayIconState S = TrayIconState(Tray->WindowHandle(), 0);
    if (!S.Exists)
        return -1;
    auto Image = IconHandleImage(S.Icon);
    if (!Image)
        return -1;
    return static_cast<long>(IconImageColour(*Image));
}

class AdTrayIconTest : public ::testing::Test {
protected:
    // The first argument turns the override on and the second says whether a notification area
    // exists; the destructor turns the override off again.
    AdTrayIconTest() { SetTrayAvailableOverride(true, true); }
    ~AdTrayIconTest() override { SetTrayAvailableOverride(false); }
    void SetUp() override
    {
        Form = new TForm(Application);
        Form->SetBounds(100, 100, 300, 200);
        Application->SetMainForm(Form);
        Form->Show();
        // Lets the form finish showing before the component is created on it.
        ProcessMessages();
        Tray = new TAdTrayIcon(Form);
        Tray->OnClick = [this](TObject*, TMouseButton B, TShiftState, int, int) {
            Log.push_back(B == mbRight ? "click right" : "click left");
        };
        Tray->OnDblClick = [this](TObject*) { Log.push_back("dblclick"); };
        // The ssDouble flag is what tells the press of a double click apart from a plain press in
        // the log.
        Tray->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, int, int) {
            Log.push_back(std::string("down ") +
                          (B == mbRight    ? "right"
                           : B == mbMiddle ? "middle"
                                           : "left") +
                          (S.Contains(ssDouble) ? " double" : ""));
        };
        Tray->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState, int, int) {
            Log.push_back(std::string("up ") + (B == mbRight ? "right" : B == mbMiddle ? "middle" : "left"));
        };
    }
    void TearDown() override
    {
        Form->BeforeDestruction();
        delete Form;
    }
    void Shell(UINT MouseMessage)
    {
        // wParam is the icon id (0) and lParam the mouse message. Because the message is posted,
        // it only arrives during ProcessMessages.
        PostMessage(Tray->WindowHandle(), WM_TRAYICONCALLBACK, 0, static_cast<LPARAM>(MouseMessage));
        ProcessMessages();
    }
    void ThreeIcons()
    {
        Tray->Icons()->Add(SolidIcon(0xFF0000).get());
        Tray->Icons()->Add(SolidIcon(0x00FF00).get());
        Tray->Icons()->Add(SolidIcon(0x0000FF).get());
    }
    // DefaultIndex -1 marks no item as default. Each item's handler keeps its own copy of the
    // caption, so it still works after Captions is gone.
    TPopupMenu* MenuWith(const std::vector<std::string>& Captions, int DefaultIndex = -1)
    {
        auto* Menu = new TPopupMenu(Form);
        for (std::size_t I = 0; I < Captions.size(); ++I) {
            auto* Item = new TMenuItem(Form);
            Item->SetCaption(Captions[I]);
            Item->SetDefault(int(I) == DefaultIndex);
            Item->OnClick = [this, C = Captions[I]](TObject*) { Log.push_back("menu " + C); };
            Menu->Items()->Add(Item);
        }
        Tray->SetPopupMenu(Menu);
        return Menu;
    }
    TAppTest Fixture;
    TForm* Form = nullptr;
    TAdTrayIcon* Tray = nullptr;
    std::vector<std::string> Log;
};

TEST_F(AdTrayIconTest, TheTipIsTheShortHintCutTo63Characters)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    ASSERT_TRUE(Tray->Shown());
    const std::string Accent = "\xC3\xA9"; // two bytes, one character
    struct {
        std::string Hint;
        std::string Tip;
    } const Cases[] = {
        {"Tamsel Pro", "Tamsel Pro"},
        {std::string(70, 'x'), std::string(63, 'x')},
        {std::string(63, 'y'), std::string(63, 'y')},
        {"Short|The long hint", "Short"},
        {"|only long", ""},
        {std::string(62, 'z') + Accent, std::string(62, 'z')}, // a character is never split
        {"", ""},
    };
    // Checks the tip twice, once as the shell reports it and once as the component stores it, so
    // neither can drift from the other.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Hint);
        Tray->SetHint(C.Hint);
        EXPECT_EQ(TrayIconState(Tray->WindowHandle(), 0).Tip, C.Tip);
        EXPECT_EQ(std::string(Tray->NotifyData().szTip), C.Tip);
    }
    const TNotifyIconData& D = Tray->NotifyData();
    EXPECT_EQ(D.cbSize, 88u);
    EXPECT_EQ(D.uFlags, 7u);
    EXPECT_EQ(D.uCallbackMessage, 0xB040u);
    EXPECT_EQ(D.uID, 0u);
    EXPECT_EQ(D.hWnd, Tray->WindowHandle());
    EXPECT_EQ(ShownColour(Tray), 0x808080);
}

TEST_F(AdTrayIconTest, ShownOnlyWithAnIconWhileActive)
{
    // Shown needs both an icon and Active; the component starts active but without an icon.
    EXPECT_FALSE(Tray->Shown()); // no icon yet
    EXPECT_FALSE(TrayIconState(Tray->WindowHandle(), 0).Exists);
    Tray->SetIcon(SolidIcon(0x00FFFF).get());
    EXPECT_TRUE(Tray->Shown());
    Tray->SetActive(false);
    EXPECT_FALSE(Tray->Shown());
    EXPECT_FALSE(TrayIconState(Tray->WindowHandle(), 0).Exists);
    Tray->SetActive(true);
    EXPECT_TRUE(Tray->Shown());
    Tray->Icon()->Assign(nullptr); // no icon left: hidden
    EXPECT_FALSE(Tray->Shown());
    EXPECT_FALSE(TrayIconState(Tray->WindowHandle(), 0).Exists);
}

TEST_F(AdTrayIconTest, ADesktopWithoutANotificationAreaIsNoError)
{
    // With the notification area missing, adding the icon fails quietly and the component stays
    // hidden instead of throwing.
    SetTrayAvailableOverride(true, false);
    EXPECT_NO_THROW(Tray->SetIcon(SolidIcon(0x00FFFF).get()));
    EXPECT_FALSE(Tray->Shown());
    // The next change tries again.
    SetTrayAvailableOverride(true, true);
    Tray->SetHint("back");
    EXPECT_TRUE(Tray->Shown());
    EXPECT_EQ(TrayIconState(Tray->WindowHandle(), 0).Tip, "back");
}

TEST_F(AdTrayIconTest, AnimationStepsOnTheClock)
{
    // A single static icon gives the animation nothing to step through, so turning it on is
    // refused until the list has entries.
    Tray->SetIcon(SolidIcon(0x808080).get());
    Tray->SetAnimated(true);
    EXPECT_FALSE(Tray->Animated()); // nothing to step through
    ThreeIcons();
    Tray->SetAnimated(true);
    ASSERT_TRUE(Tray->Animated());
    EXPECT_EQ(Tray->IconIndex(), 0);
    EXPECT_EQ(ShownColour(Tray), 0xFF0000);
    // The default step is 150 ms. At 149 ms nothing happens, and the 150th ms moves to index 1.
    // The next 300 ms are two steps, 1 to 2 and then 2 to 0.
    AdvanceClock(149);
    EXPECT_EQ(Tray->IconIndex(), 0);
    AdvanceClock(1);
    EXPECT_EQ(Tray->IconIndex(), 1);
    EXPECT_EQ(ShownColour(Tray), 0x00FF00);
    AdvanceClock(300);
    EXPECT_EQ(Tray->IconIndex(), 0); // wrapped round
    EXPECT_EQ(ShownColour(Tray), 0xFF0000);

    // A new interval counts from the step after the one under way.
    Tray->SetInterval(50);
    // The step already under way still takes its 150 ms and lands on index 1. After that, 100 ms
    // at 50 ms per step gives two steps, 1 to 2 and then 2 to 0.
    AdvanceClock(150);
    EXPECT_EQ(Tray->IconIndex(), 1);
    AdvanceClock(100);
    EXPECT_EQ(Tray->IconIndex(), 0);

    // Hidden, it does not step.
    Tray->SetActive(false);
    AdvanceClock(500);
    EXPECT_EQ(Tray->IconIndex(), 0);
    Tray->SetActive(true);
    AdvanceClock(50);
    EXPECT_EQ(Tray->IconIndex(), 1);

    // Ending the animation resets the index to 0 and brings the static icon back.
    Tray->SetAnimated(false);
    EXPECT_EQ(Tray->IconIndex(), 0);
    EXPECT_EQ(ShownColour(Tray), 0x808080);
    AdvanceClock(500);
    EXPECT_EQ(ShownColour(Tray), 0x808080);
}

TEST_F(AdTrayIconTest, DeletingTheLastAnimatedIconShowsTheIcon)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    Tray->Icons()->Add(SolidIcon(0xFF0000).get());
    Tray->SetAnimated(true);
    EXPECT_EQ(ShownColour(Tray), 0xFF0000);
    // Deleting the only list entry leaves nothing to animate, so animation stops by itself and the
    // static icon returns.
    Tray->Icons()->Delete(0);
    EXPECT_FALSE(Tray->Animated());
    EXPECT_EQ(ShownColour(Tray), 0x808080);
    AdvanceClock(1000);
    EXPECT_EQ(ShownColour(Tray), 0x808080);
}

TEST_F(AdTrayIconTest, FreedWhileAnimatingLeavesNothingBehind)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    ThreeIcons();
    Tray->SetAnimated(true);
    AdvanceClock(150);
    const HWND Wnd = Tray->WindowHandle();
    // Deleted mid-animation, the component must remove its icon, destroy its window and leave no
    // timer. The later clock advance and message pump then have nothing to deliver.
    delete Tray;
    Tray = nullptr;
    EXPECT_FALSE(TrayIconState(Wnd, 0).Exists);
    EXPECT_FALSE(IsWindow(Wnd));
    AdvanceClock(1000); // no step finds a freed component
    EXPECT_EQ(ProcessMessages(), 0);
}

TEST_F(AdTrayIconTest, MouseActionsBecomeEvents)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    ASSERT_TRUE(SimulateTrayClick(Tray->WindowHandle(), 0, WM_LBUTTONUP));
    ProcessMessages();
    // A single click logs the press, then the click, then the release.
    EXPECT_EQ(Log, (std::vector<std::string>{"down left", "click left", "up left"}));
    Log.clear();
    ASSERT_TRUE(SimulateTrayClick(Tray->WindowHandle(), 0, WM_RBUTTONUP));
    ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"down right", "click right", "up right"}));
    Log.clear();
    ASSERT_TRUE(SimulateTrayClick(Tray->WindowHandle(), 0, WM_LBUTTONDBLCLK));
    ProcessMessages();
    // The double click event comes before the press that carries ssDouble, and no click follows.
    EXPECT_EQ(Log, (std::vector<std::string>{"dblclick", "down left double", "up left"}));
    Log.clear();
    // Releases without a press the icon saw are no clicks.
    Shell(WM_RBUTTONUP);
    Shell(WM_LBUTTONUP);
    Shell(WM_MBUTTONDOWN);
    Shell(WM_MBUTTONUP);
    Shell(WM_RBUTTONDBLCLK);
    EXPECT_EQ(Log, (std::vector<std::string>{"up right", "up left", "down middle", "up middle",
                                             "down right double"}));
}

TEST_F(AdTrayIconTest, ARightClickOpensThePopupMenuInsteadOfOnClick)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    TPopupMenu* Menu = MenuWith({"&About...", "Close"});
    // The test fixture answers the menu by choosing "Close", so the menu item's handler runs in
    // place of OnClick.
    Fixture.MenuChoices.ExpectChoice({"Close"});
    ASSERT_TRUE(SimulateTrayClick(Tray->WindowHandle(), 0, WM_RBUTTONUP));
    ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"down right", "menu Close", "up right"}));
    // The menu is told that the component opened it.
    EXPECT_EQ(Menu->PopupComponent(), Tray);
    EXPECT_EQ(Fixture.MenuChoices.MenusShown(), 1);

    // Without AutoPopup, or inactive, the click is a click.
    Log.clear();
    Menu->AutoPopup = false;
    ASSERT_TRUE(SimulateTrayClick(Tray->WindowHandle(), 0, WM_RBUTTONUP));
    ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"down right", "click right", "up right"}));
    EXPECT_EQ(Fixture.MenuChoices.MenusShown(), 1);

    // A freed menu is forgotten.
    delete Menu;
    // Freeing the menu must clear the component's reference to it, or a later right click would
    // reach a deleted object.
    EXPECT_EQ(Tray->PopupMenu(), nullptr);
}

TEST_F(AdTrayIconTest, ADoubleClickRunsTheDefaultItem)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    TPopupMenu* Menu = MenuWith({"&About...", "Close"}, 0);
    Shell(WM_LBUTTONDBLCLK);
    // A double click runs the enabled default item instead of OnDblClick. No release is logged
    // because Shell sends only the double-click message.
    EXPECT_EQ(Log, (std::vector<std::string>{"menu &About...", "down left double"}));
    Log.clear();
    Menu->Items()->Items(0)->SetEnabled(false); // a disabled default is no default
    Shell(WM_LBUTTONDBLCLK);
    EXPECT_EQ(Log, (std::vector<std::string>{"dblclick", "down left double"}));
}

TEST_F(AdTrayIconTest, AnExceptionInAHandlerIsReportedAndTheIconCarriesOn)
{
    Tray->SetIcon(SolidIcon(0x808080).get());
    Tray->OnClick = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("Tray handler failed");
    };
    // The exception must come out as a message box with its text. Pending() reaching 0 shows that
    // the box really appeared.
    Fixture.Dialogs.ExpectMessageBox(IDOK, "Tray handler failed");
    ASSERT_TRUE(SimulateTrayClick(Tray->WindowHandle(), 0, WM_LBUTTONUP));
    ProcessMessages();
    EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
    // The error ends the handling of that message; the next one comes through.
    EXPECT_EQ(Log, (std::vector<std::string>{"down left"}));
    EXPECT_TRUE(Tray->Shown());
    Shell(WM_LBUTTONUP);
    EXPECT_EQ(Log, (std::vector<std::string>{"down left", "up left"}));
}

// A form that holds an animated icon list in its description.
std::string Hex(const std::string& Bytes)
{
    // Writes each byte as two uppercase hex digits, high nibble first, so byte 0x3A becomes "3A".
    // That is the form text's notation for binary data in braces.
    static const char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (unsigned char C : Bytes) {
        Out += Digits[C >> 4];
        Out += Digits[C & 15];
    }
    return Out;
}

TEST_F(AdTrayIconTest, ReadFromAFormDescriptionItShowsOnceLoaded)
{
    TIconList List;
    List.Add(SolidIcon(0xFF0000).get());
    List.Add(SolidIcon(0x0000FF).get());
    TMemoryStream S;
    // The icon data is written through the list's own writer, so the form text holds exactly what
    // the reader expects.
    List.WriteIcons(&S);
    const std::string Text = "object TrayForm: TForm\n"
                             "  object PopupMenu1: TPopupMenu\n"
                             "  end\n"
                             "  object AdTrayIcon1: TAdTrayIcon\n"
                             "    Hint = 'Animated|with a long hint'\n"
                             "    Icons.Icons = { " +
                             Hex(S.DataString()) +
                             " }\n"
                             "    Animated = True\n"
                             "    Interval = 100\n"
                             "    PopupMenu = PopupMenu1\n"
                             "  end\n"
                             "end\n";
    std::unique_ptr<TForm> Read(CreateFormFromText<TForm>(nullptr, Text));
    auto* T = dynamic_cast<TAdTrayIcon*>(Read->FindComponent("AdTrayIcon1"));
    ASSERT_NE(T, nullptr);
    EXPECT_TRUE(T->Animated());
    EXPECT_TRUE(T->Shown());
    EXPECT_EQ(T->Interval(), 100);
    EXPECT_EQ(T->PopupMenu(), Read->FindComponent("PopupMenu1"));
    // The tip is only the short part of the hint, the text before the bar.
    EXPECT_EQ(TrayIconState(T->WindowHandle(), 0).Tip, "Animated");
    EXPECT_EQ(ShownColour(T), 0xFF0000);
    // With Interval = 100 from the form, one 100 ms step moves from the red first icon to the blue
    // second one.
    AdvanceClock(100);
    EXPECT_EQ(ShownColour(T), 0x0000FF);
    const std::string Written = WriteForm(Read.get());
    EXPECT_NE(Written.find("Icons.Icons = {"), std::string::npos);
    EXPECT_NE(Written.find("Animated = True"), std::string::npos);
    // An empty list stores nothing.
    T->Icons()->Clear();
    // Clearing the list turns animation off. The written form then leaves the empty property out
    // entirely.
    EXPECT_FALSE(T->Animated());
    EXPECT_EQ(WriteForm(Read.get()).find("Icons.Icons"), std::string::npos);
    Read->BeforeDestruction();
}

} // namespace
