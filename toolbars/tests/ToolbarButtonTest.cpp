/*
 * Tests the toolbar button by driving a real shown form with simulated mouse messages, a stepped
 * clock and offscreen renders, then checking its state, click log and pixel colours. TButtonForm
 * creates an active form and adds buttons whose OnClick appends the button to a shared log, so
 * each test counts clicks per button. ToolbarButtonTest and ToolbarButtonAppTest declare their
 * environment fixture before TButtonForm, so the window or application environment exists before
 * the form is built and is torn down after it. Popup menus are answered by a menu tracker: the
 * fixture's scripted choices by default, or the local spies below, which a test installs and must
 * replace before they go out of scope.
 */
#include "toolbars/ToolbarButton.h"

#include "platform/classes/TypInfo.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/ClassTesting.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/WinTesting.h"
#include "toolbars/DockBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Fills the glyph's background; the glyph tests expect none of it in a render, e.g. pixel (7, 7)
// of the button lies inside the glyph yet shows the face colour, so it serves as the transparent
// colour.
constexpr TColor Olive = 0x008080;

TColor Rgb(TColor Color)
{
    // ColorToRGB turns system colour constants such as clBtnFace into actual RGB values, and the
    // mask keeps the low 24 bits so the result compares equal to Shot, which masks pixels the same
    // way.
    return ColorToRGB(Color) & 0xFFFFFF;
}

// A 16 x 16 glyph: a black square on olive (the transparent colour).
std::unique_ptr<TBitmap> SquareGlyph()
{
    auto B = std::make_unique<TBitmap>();
    B->SetSize(16, 16);
    B->Canvas()->Brush()->SetColor(Olive);
    B->Canvas()->FillRect(Rect(0, 0, 16, 16));
    B->Canvas()->Brush()->SetColor(clBlack);
    // Covers pixels 4..11 on both axes, so with the glyph drawn at (4, 3) the square lands at
    // 8..15 across and 7..14 down in the button.
    B->Canvas()->FillRect(Rect(4, 4, 12, 12));
    return B;
}

// Records where menus open and answers nothing.
class TMenuSpy : public TMenuTracker {
public:
    int Shown = 0;
    int X = 0, Y = 0;
    // Counts each menu shown and keeps the screen point of the last one; returning 0 leaves every
    // item unchosen.
    UINT Track(HMENU, int AX, int AY, HWND) override
    {
        ++Shown;
        X = AX;
        Y = AY;
        return 0;
    }
};

// Answers a menu by pressing the mouse at a screen point, as the click that closes it does.
class TClosingClick : public TMenuTracker {
public:
    TPoint At{};
    int Shown = 0;
    UINT Track(HMENU, int, int, HWND) override
    {
        ++Shown;
        // Queues a left press at the screen point while the menu is open, so the test can check
        // what the button and the control under that point do with the press that dismisses it.
        SimulateMouseAt(At.x, At.y, WM_LBUTTONDOWN);
        return 0;
    }
};

// Counts mouse presses only, to show that a press which closed a menu still reaches the control
// under it.
class TPressLog : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Presses = 0;

protected:
    void MouseDown(TMouseButton, TShiftState, int, int) override { ++Presses; }
};

} // namespace

// A shown, active form to put buttons on; freed with the fixture.
struct TButtonForm {
    TButtonForm()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Form->Show();
        // Lets the show complete before the handle is used and made active; the hot-tracking tests
        // depend on the application being active.
        ProcessMessages();
        SetActiveWindow(Form->Handle());
    }
    ~TButtonForm()
    {
        Form->BeforeDestruction();
        // Buttons, menus and controls created with Form as owner are freed with it here, so tests
        // create them with new and mostly leave them to this.
        delete Form;
    }
    TToolbarButton* Add(int L, int T)
    {
        auto* B = new TToolbarButton(Form);
        B->SetLeft(L);
        B->SetTop(T);
        B->SetParent(Form);
        // Captures this, so the log must outlive every button; the destructor body deletes the
        // form before the Clicks member is destroyed.
        B->OnClick = [this, B](TObject*) { Clicks.push_back(B); };
        return B;
    }
    int ClicksOf(TToolbarButton* B) const
    {
        return static_cast<int>(std::count(Clicks.begin(), Clicks.end(), B));
    }
    TForm* Form = nullptr;
    std::vector<TToolbarButton*> Clicks;
};

class ToolbarButtonTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed and puts back the scripted tracker, so a test that
    // installed a local spy leaves no tracker pointing at a dead object.
    ~ToolbarButtonTest() override { SetMenuTracker(&Fixture.MenuChoices); }
    TToolbarButton* Add(int L, int T) { return Shown.Add(L, T); }
    int ClicksOf(TToolbarButton* B) const { return Shown.ClicksOf(B); }
    TPopupMenu* MenuWith(const std::string& Caption, int* Chosen)
    {
        // Owned by the form, so it is freed with it; Chosen must stay alive as long as the menu
        // can be clicked.
        auto* Menu = new TPopupMenu(Form);
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption(Caption);
        Item->Hint = Caption + " hint";
        Item->OnClick = [Chosen](TObject*) { ++*Chosen; };
        Menu->Items()->Add(Item);
        return Menu;
    }
    TColor Shot(TControl* B, int X, int Y)
    {
        // Renders the control on its own, so a pixel at (X, Y) is in the button's client
        // coordinates, not the form's.
        auto Image = RenderControl(B);
        return PixelAt(Image.get(), X, Y) & 0xFFFFFF;
    }
    // A press and release far enough apart in time not to make a double click.
    void Click(TControl* B, int X, int Y)
    {
        // Without the gap, a press soon after an earlier click would be counted as a double click
        // and change what the button does.
        AdvanceClock(1000);
        ClickControl(B, X, Y);
    }
    // Declared first, so it is built before the form and destroyed after it; Form is initialised
    // from Shown, which is already built at that point.
    TWindowTest Fixture;
    TButtonForm Shown;
    TForm* Form = Shown.Form;
};

TEST_F(ToolbarButtonTest, DefaultsAreThePublishedOnes)
{
    TToolbarButton Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 23);
    EXPECT_EQ(Fresh.Height(), 22);
    EXPECT_TRUE(Fresh.ControlStyle.Contains(csCaptureMouse));
    EXPECT_TRUE(Fresh.ControlStyle.Contains(csOpaque));
    EXPECT_TRUE(Fresh.ControlStyle.Contains(csDoubleClicks));
    EXPECT_FALSE(Fresh.ControlStyle.Contains(csClickEvents));
    EXPECT_TRUE(Fresh.ParentFont());
    // An empty list means a fresh button would store no properties when streamed.
    EXPECT_EQ(PropsDifferingFromDefault(&Fresh), std::vector<std::string>{});
    // Only a flat button that is not opaque lets its parent's background be erased under it.
    Fresh.SetOpaque(false);
    EXPECT_FALSE(Fresh.ControlStyle.Contains(csOpaque));
    // Turning flat off brings csOpaque back even though Opaque is still false.
    Fresh.SetFlat(false);
    EXPECT_TRUE(Fresh.ControlStyle.Contains(csOpaque));
    // Margins below -1 are raised to -1, so -2 reads back as -1.
    Fresh.SetMargin(-2);
    EXPECT_EQ(Fresh.Margin(), -1);
}

TEST_F(ToolbarButtonTest, ComboWidthFollowsTheArrowPart)
{
    struct TCase {
        int Width;
        int On, Off;
    } const Cases[] = {{23, 34, 23}, {12, 23, 12}, {5, 16, 5}};
    for (const TCase& C : Cases) {
        TToolbarButton B(nullptr);
        B.SetWidth(C.Width);
        B.SetDropdownCombo(true);
        EXPECT_EQ(B.Width(), C.On);
        B.SetDropdownCombo(false);
        EXPECT_EQ(B.Width(), C.Off);
    }
    // Widened to 34, then set to 8 while the combo is on; turning it off gives 8 - 11 = -3, which
    // is raised to 1.
    TToolbarButton Narrow(nullptr);
    Narrow.SetDropdownCombo(true);
    Narrow.SetWidth(8);
    Narrow.SetDropdownCombo(false);
    EXPECT_EQ(Narrow.Width(), 1);
}

TEST_F(ToolbarButtonTest, StoredComboWidthIsKeptWhenRead)
{
    auto* Panel = CreateFormFromText<TForm>(nullptr, R"(object F: TForm
  Left = 0
  Top = 0
  Width = 200
  Height = 100
  object Go: TToolbarButton
    Left = 4
    Top = 4
    Width = 34
    Height = 22
    Caption = '&Go'
    DropdownCombo = True
    Repeating = True
    RepeatDelay = 250
    Layout = blGlyphTop
    DisplayMode = dmTextOnly
    ModalResult = mrOk
  end
end
)");
    auto* Go = dynamic_cast<TToolbarButton*>(Panel->FindComponent("Go"));
    ASSERT_TRUE(Go);
    // The stored 34 already includes the arrow part; reading DropdownCombo after Width must not
    // add 11 again and make it 45.
    EXPECT_EQ(Go->Width(), 34);
    EXPECT_TRUE(Go->DropdownCombo());
    EXPECT_TRUE(Go->Repeating);
    EXPECT_EQ(Go->RepeatDelay, 250);
    EXPECT_EQ(Go->Layout(), blGlyphTop);
    EXPECT_EQ(Go->DisplayMode(), dmTextOnly);
    EXPECT_EQ(Go->ModalResult, mrOk);
    // Torn down the same way as the fixture's form.
    Panel->BeforeDestruction();
    delete Panel;
}

// ---- Hot tracking -------------------------------------------------------------------------------
TEST_F(ToolbarButtonTest, HotBorderMovesAtOnceBetweenButtonsAndClearsAfterLeaving)
{
    auto* A = Add(10, 10);
    // Placed at 33, right next to A, since the default width of 23 makes A span 10..32.
    auto* B = Add(33, 10);
    int Entered = 0, Left = 0;
    A->OnMouseEnter = [&](TObject*) { ++Entered; };
    A->OnMouseExit = [&](TObject*) { ++Left; };
    EXPECT_EQ(Shot(A, 0, 0), Rgb(clBtnFace)); // flat: no border while the mouse is elsewhere

    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(TToolbarButton::HotButton(), A);
    EXPECT_TRUE(A->CursorInside());
    EXPECT_EQ(A->ButtonState(), tbsHot);
    EXPECT_EQ(Shot(A, 0, 0), Rgb(clBtnHighlight));
    // The bottom-right pixel of the default 23 x 22 button.
    EXPECT_EQ(Shot(A, 22, 21), Rgb(clBtnShadow));
    EXPECT_EQ(Entered, 1);

    SendMouse(B, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(TToolbarButton::HotButton(), B);
    EXPECT_FALSE(A->CursorInside());
    EXPECT_EQ(A->ButtonState(), tbsUp);
    EXPECT_EQ(Shot(A, 0, 0), Rgb(clBtnFace));
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(Left, 1);

    // Onto the form beside them: the border goes at once.
    SendMouse(Form, WM_MOUSEMOVE, 200, 150);
    EXPECT_EQ(TToolbarButton::HotButton(), nullptr);
    EXPECT_FALSE(B->CursorInside());

    // The pointer leaving without a message to any of our windows: the timer finds it out.
    SendMouse(B, WM_MOUSEMOVE, 5, 5);
    ASSERT_EQ(TToolbarButton::HotButton(), B);
    // Moves the real pointer to a screen point outside the form, which starts at (100, 100), while
    // no mouse message is sent.
    SetCursorPos(5, 5);
    AdvanceClock(124);
    EXPECT_TRUE(B->CursorInside());
    // The check runs after 125 ms of clock: at 124 the button is still hot, one more millisecond
    // clears it.
    AdvanceClock(1);
    EXPECT_FALSE(B->CursorInside());
    EXPECT_EQ(TToolbarButton::HotButton(), nullptr);
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnFace));
}

TEST_F(ToolbarButtonTest, NoBorderAndDisabledButtonsStayPlain)
{
    auto* A = Add(10, 10);
    // The pointer still counts as inside; only the border drawing is suppressed.
    A->SetNoBorder(true);
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    EXPECT_TRUE(A->CursorInside());
    EXPECT_EQ(Shot(A, 0, 0), Rgb(clBtnFace));

    auto* B = Add(40, 10);
    B->SetEnabled(false);
    // A disabled button does not even become hot.
    SendMouse(B, WM_MOUSEMOVE, 5, 5);
    EXPECT_FALSE(B->CursorInside());
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnFace));

    // A raised button always has its border.
    auto* C = Add(70, 10);
    C->SetFlat(false);
    EXPECT_EQ(Shot(C, 0, 0), Rgb(clBtnHighlight));
}

TEST_F(ToolbarButtonTest, DestroyedHotButtonLeavesNoTraces)
{
    auto* A = Add(10, 10);
    auto* B = Add(33, 10);
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    ASSERT_EQ(TToolbarButton::HotButton(), A);
    // The button is not owned by this test after deletion; HotButton must not keep pointing at it.
    delete A;
    EXPECT_EQ(TToolbarButton::HotButton(), nullptr);
    // Lets any pending hot-tracking timer run, which must not touch the freed button, before B is
    // hovered.
    AdvanceClock(500);
    SendMouse(B, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(TToolbarButton::HotButton(), B);
    EXPECT_TRUE(B->CursorInside());
}

class ToolbarButtonAppTest : public ::testing::Test {
protected:
    // Later tests start with the application active, as hot tracking needs.
    ~ToolbarButtonAppTest() override { SetApplicationActive(true); }
    TToolbarButton* Add(int L, int T) { return Shown.Add(L, T); }
    TAppTest Fixture;
    TButtonForm Shown;
    TForm* Form = Shown.Form;
};

TEST_F(ToolbarButtonAppTest, DeactivatingTheProgramClearsTheHotBorder)
{
    auto* A = Add(10, 10);
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    ASSERT_TRUE(A->CursorInside());
    SetApplicationActive(false);
    EXPECT_FALSE(A->CursorInside());
    // The hot button is dropped when the application is deactivated.
    EXPECT_EQ(TToolbarButton::HotButton(), nullptr);
    // While another program is active the mouse over a button lights nothing.
    SendMouse(A, WM_MOUSEMOVE, 6, 6);
    EXPECT_FALSE(A->CursorInside());

    // Unless the button says so, in both respects.
    A->ShowBorderWhenInactive = true;
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    EXPECT_TRUE(A->CursorInside());
    // Switching off and on again shows the deactivation no longer clears a button that sets
    // ShowBorderWhenInactive.
    SetApplicationActive(true);
    SetApplicationActive(false);
    EXPECT_TRUE(A->CursorInside());
    EXPECT_EQ(TToolbarButton::HotButton(), A);
}

TEST_F(ToolbarButtonAppTest, MenuItemHintsReachTheApplication)
{
    auto* A = Add(10, 10);
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("Open");
    // The part after the bar is the long hint, which is what the application is expected to
    // receive.
    Item->Hint = "Opens|Opens a file";
    Menu->Items()->Add(Item);
    A->SetDropdownMenu(Menu);
    std::string Seen;
    Fixture.App->OnHint = [&](TObject*) {
        // Clearing the hint also raises OnHint, so empty values are skipped to keep the last real
        // one.
        if (!Fixture.App->Hint().empty())
            Seen = Fixture.App->Hint();
    };
    // The scripted tracker highlights the item without choosing it, which is what raises the hint.
    Fixture.MenuChoices.ExpectHighlightOnly({"Open"});
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    SendMouse(A, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Seen, "Opens a file");
    EXPECT_EQ(Fixture.App->Hint(), ""); // the closed menu clears it
}

TEST_F(ToolbarButtonAppTest, HelpOnAMenuItemFollowsTheActiveForm)
{
    auto* A = Add(10, 10);
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("Open");
    Item->HelpContext = 42;
    Menu->Items()->Add(Item);
    A->SetDropdownMenu(Menu);
    Fixture.App->HelpFile = "wendle.hlp";
    HELPINFO Info;
    Info.iContextType = HELPINFO_MENUITEM;
    // Describes the item by its command id and its menu's handle, as a menu help request does.
    Info.iCtrlId = Item->Command();
    Info.hItemHandle = Menu->Handle();
    // Sent to the window that the dropdown menus share, not to the button.
    auto Ask = [&] { SendMessage(DropdownList()->Window(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info)); };
    ASSERT_EQ(ScreenInstance()->ActiveForm(), Form);
    Ask();
    // With the help border icon on the active form, the same request turns into a context popup
    // instead of plain context help.
    Form->SetBorderIcons(TBorderIcons{biSystemMenu, biHelp});
    Ask();
    const auto& Calls = Fixture.Recorder.Calls();
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].Operation, std::to_string(HELP_CONTEXT));
    EXPECT_EQ(Calls[1].Operation, std::to_string(HELP_CONTEXTPOPUP));
    // Both requests carry the item's HelpContext of 42.
    EXPECT_EQ(Calls[0].Flags, 42u);
    EXPECT_EQ(Calls[1].Flags, 42u);
}

// ---- Pressing, clicking, repeating --------------------------------------------------------------
TEST_F(ToolbarButtonTest, PressedButtonSinksAndClicksOnlyWhenReleasedInside)
{
    auto Glyph = SquareGlyph();
    auto* A = Add(10, 10);
    A->SetGlyph(Glyph.get());
    // The glyph is centred in the 21 x 20 inside the border: at (4, 3), its square at (8, 7).
    EXPECT_EQ(Shot(A, 8, 7), Rgb(clBlack));
    EXPECT_EQ(Shot(A, 7, 7), Rgb(clBtnFace));

    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(A->Tracking());
    EXPECT_EQ(A->ButtonState(), tbsDown);
    EXPECT_EQ(Shot(A, 0, 0), Rgb(clBtnShadow)); // sunk
    EXPECT_EQ(Shot(A, 22, 21), Rgb(clBtnHighlight));
    EXPECT_EQ(Shot(A, 8, 7), Rgb(clBtnFace)); // the content moved one down and right
    EXPECT_EQ(Shot(A, 9, 8), Rgb(clBlack));

    // While held, leaving the button raises it and coming back sinks it again, without ending
    // tracking.
    SendMouse(A, WM_MOUSEMOVE, 40, 5); // held outside: up again
    EXPECT_EQ(A->ButtonState(), tbsUp);
    SendMouse(A, WM_MOUSEMOVE, 6, 5);
    EXPECT_EQ(A->ButtonState(), tbsDown);
    SendMouse(A, WM_MOUSEMOVE, 40, 5);
    // A release outside the button ends the press without a click.
    SendMouse(A, WM_LBUTTONUP, 40, 5);
    EXPECT_EQ(ClicksOf(A), 0);
    EXPECT_FALSE(A->Tracking());

    Click(A, 5, 5);
    EXPECT_EQ(ClicksOf(A), 1);
    EXPECT_EQ(A->ButtonState(), tbsUp);
    EXPECT_TRUE(A->CursorInside()); // still under the mouse
}

TEST_F(ToolbarButtonTest, ClickHandsTheModalResultToTheForm)
{
    auto* A = Add(10, 10);
    A->ModalResult = mrCancel;
    Click(A, 5, 5);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_EQ(ClicksOf(A), 1);
}

TEST_F(ToolbarButtonTest, CancelModeEndsThePress)
{
    auto* A = Add(10, 10);
    A->Repeating = true;
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    // A repeating button clicks once at the press itself.
    ASSERT_EQ(ClicksOf(A), 1);
    // Cancel mode ends tracking, so no more repeats fire and the later release finds no press to
    // finish.
    A->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(A->Tracking());
    AdvanceClock(1000);
    EXPECT_EQ(ClicksOf(A), 1);
    A->Repeating = false;
    SendMouse(A, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(ClicksOf(A), 1);
}

TEST_F(ToolbarButtonTest, RepeatingButtonClicksAtPressThenAfterTheDelayAndEachInterval)
{
    auto* A = Add(10, 10);
    A->Repeating = true;
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(ClicksOf(A), 1);
    // With a 400 ms delay and 100 ms interval, counted from the press: 399 ms gives still 1, 400
    // gives 2, 499 still 2, 500 gives 3, 600 gives 4.
    const std::pair<DWORD, int> Steps[] = {{399, 1}, {1, 2}, {99, 2}, {1, 3}, {100, 4}};
    for (auto [Ms, Expected] : Steps) {
        AdvanceClock(Ms);
        EXPECT_EQ(ClicksOf(A), Expected) << "after " << Ms;
    }
    // Held outside the button the repeat pauses, and resumes when the pointer is back.
    SendMouse(A, WM_MOUSEMOVE, 40, 5);
    AdvanceClock(100);
    AdvanceClock(500);
    EXPECT_EQ(ClicksOf(A), 4);
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    // The interval restarts when the pointer returns: no click at 99 ms, one at 100.
    AdvanceClock(99);
    EXPECT_EQ(ClicksOf(A), 4);
    AdvanceClock(1);
    EXPECT_EQ(ClicksOf(A), 5);
    // The release adds no click of its own and stops the repeat.
    SendMouse(A, WM_LBUTTONUP, 5, 5);
    AdvanceClock(1000);
    EXPECT_EQ(ClicksOf(A), 5);
}

TEST_F(ToolbarButtonTest, AcceleratorOfTheCaptionClicks)
{
    auto* A = Add(10, 10);
    A->SetCaption("&Go");
    // The character after the ampersand matches, case aside; a match returns 1 and clicks the
    // button once.
    EXPECT_EQ(A->Perform(CM_DIALOGCHAR, 'g', 0), 1);
    EXPECT_EQ(A->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    A->SetEnabled(false);
    // A disabled button ignores its accelerator, so the total stays at the one click from 'g'.
    EXPECT_EQ(A->Perform(CM_DIALOGCHAR, 'g', 0), 0);
    EXPECT_EQ(ClicksOf(A), 1);
}

// ---- Groups -------------------------------------------------------------------------------------
TEST_F(ToolbarButtonTest, GroupedButtonsLatchOneAtATime)
{
    auto* A = Add(10, 10);
    auto* B = Add(33, 10);
    auto* Other = Add(56, 10);
    for (TToolbarButton* X : {A, B})
        X->SetGroupIndex(1);
    Other->SetGroupIndex(2);
    // In group 2, so it must not be affected by what happens in group 1.
    Other->SetDown(true);

    Click(A, 5, 5);
    EXPECT_TRUE(A->Down());
    EXPECT_EQ(A->ButtonState(), tbsExclusive);
    Click(B, 5, 5);
    EXPECT_TRUE(B->Down());
    EXPECT_FALSE(A->Down());
    EXPECT_TRUE(Other->Down()); // another group
    // Without AllowAllUp the down button of a group stays down.
    Click(B, 5, 5);
    EXPECT_TRUE(B->Down());
    B->SetDown(false);
    // Raising the only down button of a group is refused when AllowAllUp is off.
    EXPECT_TRUE(B->Down());
    // Three clicks in all: A once, B twice; the second click on B fires even though it changes
    // nothing.
    EXPECT_EQ(ClicksOf(A) + ClicksOf(B), 3);

    // AllowAllUp set on one button holds for the whole group.
    A->SetAllowAllUp(true);
    // The setting is shared by every button with the same group index, and only by those.
    EXPECT_TRUE(B->AllowAllUp());
    EXPECT_FALSE(Other->AllowAllUp());
    Click(B, 5, 5);
    EXPECT_FALSE(B->Down());
    EXPECT_FALSE(A->Down());

    // A button without a group never latches.
    auto* Loose = Add(100, 10);
    // Group index 0 means no group, so Down stays false whether set directly or by a click.
    Loose->SetDown(true);
    EXPECT_FALSE(Loose->Down());
    Click(Loose, 5, 5);
    EXPECT_FALSE(Loose->Down());
}

TEST_F(ToolbarButtonTest, LatchedButtonShowsThePatternUnlessHot)
{
    auto* A = Add(10, 10);
    A->SetGroupIndex(1);
    A->SetDown(true);
    // Sunk, and inside the border the checker of face and highlight (x + y even is light).
    EXPECT_EQ(Shot(A, 0, 0), Rgb(clBtnShadow));
    // (2, 2) has an even sum and shows the highlight; (3, 2) has an odd sum and shows the face.
    EXPECT_EQ(Shot(A, 2, 2), Rgb(clBtnHighlight));
    EXPECT_EQ(Shot(A, 3, 2), Rgb(clBtnFace));
    SendMouse(A, WM_MOUSEMOVE, 5, 5);
    // Once hot, the pattern gives way to the plain face.
    EXPECT_EQ(Shot(A, 2, 2), Rgb(clBtnFace));
}

TEST_F(ToolbarButtonTest, DoubleClickOnlyOnADownButton)
{
    auto* A = Add(10, 10);
    int Doubles = 0;
    A->OnDblClick = [&](TObject*) { ++Doubles; };
    AdvanceClock(1000);
    DoubleClickControl(A, 5, 5);
    // A button that is not down raises no double click.
    EXPECT_EQ(Doubles, 0);
    A->SetGroupIndex(1);
    A->SetDown(true);
    AdvanceClock(1000);
    DoubleClickControl(A, 5, 5);
    EXPECT_EQ(Doubles, 1);
    EXPECT_TRUE(A->Down());
}

// ---- Disabled look ------------------------------------------------------------------------------
TEST_F(ToolbarButtonTest, DisabledButtonShowsItsGlyphEmbossed)
{
    auto Glyph = SquareGlyph();
    auto* A = Add(10, 10);
    A->SetGlyph(Glyph.get());
    A->SetEnabled(false);
    EXPECT_EQ(A->ButtonState(), tbsDisabled);
    // The square (8..15, 7..14 in the button) in shadow, its light copy one down and right.
    EXPECT_EQ(Shot(A, 8, 7), Rgb(clBtnShadow));
    EXPECT_EQ(Shot(A, 15, 14), Rgb(clBtnShadow));
    // The light copy covers 9..16 by 8..15, so (16, 15) shows it, while (16, 7) lies above the
    // copy and keeps the face.
    EXPECT_EQ(Shot(A, 16, 15), Rgb(clBtnHighlight));
    EXPECT_EQ(Shot(A, 16, 7), Rgb(clBtnFace));
    A->SetEnabled(true);
    EXPECT_EQ(Shot(A, 8, 7), Rgb(clBlack));
    EXPECT_EQ(Shot(A, 16, 15), Rgb(clBtnFace));
}

// ---- Drop-down menus ----------------------------------------------------------------------------
TEST_F(ToolbarButtonTest, ComboDropsTheMenuFromItsArrowPartAndClicksElsewhere)
{
    int Chosen = 0;
    auto* A = Add(10, 10);
    A->SetDropdownMenu(MenuWith("One", &Chosen));
    A->SetDropdownCombo(true);
    // 23 for the main part plus 11 for the arrow part: x 0..22 clicks, x 23..33 drops the menu.
    ASSERT_EQ(A->Width(), 34);
    const struct {
        int X;
        bool Drops;
    } Cases[] = {{0, false}, {22, false}, {23, true}, {33, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.X);
        const int ChosenBefore = Chosen, ClicksBefore = ClicksOf(A);
        if (C.Drops)
            Fixture.MenuChoices.ExpectChoice({"One"});
        Click(A, C.X, 5);
        EXPECT_EQ(Chosen - ChosenBefore, C.Drops ? 1 : 0);
        EXPECT_EQ(ClicksOf(A) - ClicksBefore, C.Drops ? 0 : 1);
        EXPECT_EQ(A->ButtonState(), tbsUp);
    }
    // Two of the four cases fall on the arrow part.
    EXPECT_EQ(Fixture.MenuChoices.MenusShown(), 2);
}

TEST_F(ToolbarButtonTest, PlainMenuButtonDropsFromAnyPressBelowItself)
{
    int Chosen = 0, Popups = 0;
    auto* A = Add(10, 10);
    TPopupMenu* Menu = MenuWith("One", &Chosen);
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    Menu->Alignment = paCenter;
    A->SetDropdownMenu(Menu);
    TMenuSpy Spy;
    // A local spy; the fixture destructor puts the scripted tracker back before it goes out of
    // scope.
    SetMenuTracker(&Spy);
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    SendMouse(A, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Spy.Shown, 1);
    // The menu opens at the button's bottom-left corner in screen coordinates.
    const TPoint Below = A->ClientToScreen(Point(0, A->Height()));
    EXPECT_EQ(Spy.X, Below.x);
    EXPECT_EQ(Spy.Y, Below.y);
    EXPECT_EQ(Menu->PopupComponent(), A);
    EXPECT_EQ(Popups, 1);
    // The button may change Alignment to place the menu, but it must be paCenter again once the
    // menu is done.
    EXPECT_EQ(Menu->Alignment, paCenter); // given back after the menu
    // A plain menu button drops its menu instead of clicking.
    EXPECT_EQ(ClicksOf(A), 0);
    EXPECT_FALSE(A->Tracking());

    // The small arrow beside the content shows only with a menu.
    auto TextPixels = [&] {
        auto Image = RenderControl(A);
        int N = 0;
        for (int Y = 0; Y < A->Height(); ++Y)
            for (int X = 0; X < A->Width(); ++X)
                N += (PixelAt(Image.get(), X, Y) & 0xFFFFFF) == Rgb(A->Font()->Color());
        return N;
    };
    // The button has no caption, so every pixel in the font colour belongs to the arrow: 9 of
    // them.
    EXPECT_EQ(TextPixels(), 9);
    A->SetDropdownArrow(false);
    EXPECT_EQ(TextPixels(), 0);
    A->SetDropdownArrow(true);

    // Freeing the menu leaves a plain button, and the menus' window goes with the last menu.
    ASSERT_TRUE(DropdownList()->Window());
    // Deleting the menu must clear the button's reference to it and free the shared menu window,
    // since no other menu uses it.
    delete Menu;
    EXPECT_EQ(A->DropdownMenu(), nullptr);
    EXPECT_EQ(DropdownList()->Window(), nullptr);
    EXPECT_EQ(TextPixels(), 0);
    Click(A, 5, 5);
    // Without a menu the button clicks like any other, and no further menu is shown.
    EXPECT_EQ(ClicksOf(A), 1);
    EXPECT_EQ(Spy.Shown, 1);
}

TEST_F(ToolbarButtonTest, MenuOpensBesideAToolbarInASideDock)
{
    struct TCase {
        TDockPosition Position;
        bool Right; // the point is the button's right edge
    } const Cases[] = {{dpLeft, true}, {dpRight, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Position);
        auto* Dock = new TDock(Form);
        Dock->SetPosition(C.Position);
        Dock->SetParent(Form);
        auto* Bar = new TToolbar(Form);
        Bar->SetDockedTo(Dock);
        // Owned by the form but parented to the toolbar, so the toolbar's arrangement decides
        // where it sits.
        auto* A = new TToolbarButton(Form);
        A->SetParent(Bar);
        int Chosen = 0;
        TPopupMenu* Menu = MenuWith("One", &Chosen);
        A->SetDropdownMenu(Menu);
        Bar->ArrangeControls();
        ProcessMessages();
        TMenuSpy Spy;
        SetMenuTracker(&Spy);
        SendMouse(A, WM_LBUTTONDOWN, 5, 5);
        SendMouse(A, WM_LBUTTONUP, 5, 5);
        ASSERT_EQ(Spy.Shown, 1);
        // In a left dock the menu opens at the button's top-right corner, in a right dock at its
        // top-left corner.
        const TPoint Want = A->ClientToScreen(Point(C.Right ? A->Width() : 0, 0));
        EXPECT_EQ(Spy.X, Want.x);
        EXPECT_EQ(Spy.Y, Want.y);
        EXPECT_EQ(Menu->Alignment, paLeft);
        // The spy is local to this pass of the loop, so the tracker must be replaced before it
        // goes out of scope.
        SetMenuTracker(&Fixture.MenuChoices);
        // The bar is deleted before its dock.
        delete Bar;
        delete Dock;
    }
}

TEST_F(ToolbarButtonTest, TheClickThatClosesTheMenuDoesNotDropItAgain)
{
    int Chosen = 0;
    auto* A = Add(10, 10);
    A->SetDropdownMenu(MenuWith("One", &Chosen));
    auto* Elsewhere = new TPressLog(Form);
    Elsewhere->SetBounds(150, 100, 40, 40);
    Elsewhere->SetParent(Form);

    TClosingClick Tracker;
    SetMenuTracker(&Tracker);
    // The closing press lands inside A, at the same point as the release below.
    Tracker.At = A->ClientToScreen(Point(12, 10));
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    SendMouse(A, WM_LBUTTONUP, 12, 10);
    ProcessMessages();
    EXPECT_EQ(Tracker.Shown, 1);
    // The press that closed the menu must neither click A nor drop the menu a second time.
    EXPECT_EQ(ClicksOf(A), 0);

    // A closing click elsewhere goes on to the control it was aimed at.
    AdvanceClock(1000);
    Tracker.At = Elsewhere->ClientToScreen(Point(5, 5));
    SendMouse(A, WM_LBUTTONDOWN, 5, 5);
    ProcessMessages();
    SendMouse(Elsewhere, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Tracker.Shown, 2);
    // The press that closed the second menu is delivered to the control under it.
    EXPECT_EQ(Elsewhere->Presses, 1);
}
