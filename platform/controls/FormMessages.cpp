// TCustomForm: shortcuts, painting and the messages a form's window gets.

#include "platform/controls/FormsPrivate.h"

#include "platform/controls/Menus.h"

#include <algorithm>

using namespace FormsPrivate;

// ---- Messages ---------------------------------------------------------------------------------

bool TCustomForm::IsShortCut(TMessage& Message)
{
    // Checks run in order: the OnShortCut handler, the main menu's shortcuts, document navigation
    // on a frame, Alt accelerators of the bar, and finally, for a document, its frame.
    if (OnShortCut) {
        bool Handled = false;
        OnShortCut(Message, Handled);
        if (Handled)
            return true;
    }
    if (FMenu && FMenu->IsShortCut(Message))
        return true;
    // Ctrl+F6 and Ctrl+Tab go to the next document, with Shift to the one before.
    if (FFormStyle == fsMDIForm && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) &&
        (Message.WParam == VK_F6 || Message.WParam == VK_TAB)) {
        TShiftState Shift = KeyDataToShiftState(Message.LParam);
        if (Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !FMDIChildren.empty()) {
            if (Shift.Contains(ssShift))
                Previous();
            else
                Next();
            return true;
        }
    }
    // Alt and an accelerator letter open that menu of the bar; a letter alone is no accelerator,
    // even where it comes as a system key (nothing focused).
    const bool AltHeld = (Message.LParam & 0x20000000) != 0;
    // Bit 29 of the key data is the context code, which Windows sets while Alt is down. Only a
    // form with its own bar, so not a document, opens a menu this way.
    if (Message.Msg == WM_SYSKEYDOWN && AltHeld && FMenu && FHandle && FFormStyle != fsMDIChild) {
        TMenuItem* Root = FMenu->Items();
        for (int I = 0; I < Root->Count(); ++I) {
            TMenuItem* Item = Root->Items(I);
            if (Item->Visible() && IsAccel(static_cast<WORD>(Message.WParam), Item->Caption())) {
                TrackMenuBarItem(Item);
                return true;
            }
        }
    }
    // A key a document does not handle goes to its frame, so the frame's menu shortcuts and
    // Ctrl+F6 work while typing in a document.
    if (FFormStyle == fsMDIChild && FMDIFrame && FMDIFrame->IsShortCut(Message))
        return true;
    return false;
}

void TCustomForm::Activate()
{
    // The fsActivated flag is set before OnActivate runs, so the handler already sees it.
    FormState.Include(fsActivated);
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

// Does anything only for a document of a frame that is not yet its frame's active one. Mouse
// activation, non-client clicks and focus all route through it.
void TCustomForm::ActivateAsMDIChild()
{
    if (FFormStyle == fsMDIChild && FMDIFrame && FMDIFrame->ActiveMDIChild() != this)
        FMDIFrame->ActivateMDIChild(this);
}

void TCustomForm::WMActivate(TWMActivate Message)
{
    // The default handling runs first. Only then are the active flag, the screen's active form and
    // the focus updated.
    DefaultHandler(Message);
    // A form on its way out (its derived part already gone) takes no part in the activation: the
    // windows it owns going away hand the activation back to it.
    if (ComponentState().Contains(csDestroying)) {
        FActive = false;
        return;
    }
    if (Message.Active() != WA_INACTIVE) {
        FActive = true;
        ScreenInstance()->FormActivated(this);
        SetWindowFocus();
    } else {
        FActive = false;
    }
}

// The window model draws the frame with an empty menu band; the bar's items go on top.
void TCustomForm::WMNCPaint(TWMNCPaint Message)
{
    DefaultHandler(Message);
    PaintMenuBar();
}

void TCustomForm::WMNCActivate(TWMNCActivate Message)
{
    DefaultHandler(Message);
    // Activation redraws the caption and clears the band, so the bar is painted again.
    PaintMenuBar();
}

void TCustomForm::WMParentNotify(TWMParentNotify Message)
{
    // A press inside a document window makes it the active one.
    WORD Event = Message.Event();
    if (FFormStyle == fsMDIForm && FClientHandle &&
        (Event == WM_LBUTTONDOWN || Event == WM_RBUTTONDOWN || Event == WM_MBUTTONDOWN)) {
        // The point arrives in the frame's client coordinates and is turned into screen
        // coordinates to compare with each document's window rectangle. A copy is iterated because
        // ActivateMDIChild reorders FMDIChildren. Documents are tested front to back, so the
        // topmost one under the press wins.
        POINT P = LParamToPoint(Message.LParam);
        ::ClientToScreen(FHandle, &P);
        for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren)) {
            RECT R;
            if (!Child->FHandle || !IsWindowVisible(Child->FHandle) || !GetWindowRect(Child->FHandle, &R))
                continue;
            if (P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom) {
                if (Child != ActiveMDIChild())
                    ActivateMDIChild(Child);
                break;
            }
        }
    }
    DefaultHandler(Message);
}

void TCustomForm::WMNCLButtonDown(TWMNCLButtonDown Message)
{
    ActivateAsMDIChild();
    if (Message.HitTest() != HTMENU) {
        DefaultHandler(Message);
        return;
    }
    // The screen point is made relative to the window to match the bar's rectangles. Buttons are
    // tested first, and a hit sends the command to the active document, whose WMSysCommand turns
    // it into a state change. Bar items are matched by x alone.
    RECT WR;
    GetWindowRect(FHandle, &WR);
    POINT P = LParamToPoint(Message.LParam);
    for (auto& [Cmd, R] : MenuBarButtons())
        if (P.x - WR.left >= R.left && P.x - WR.left < R.right && P.y - WR.top >= R.top &&
            P.y - WR.top < R.bottom) {
            if (TCustomForm* Child = ActiveMDIChild(); Child && Child->FHandle)
                SendMessage(Child->FHandle, WM_SYSCOMMAND, Cmd, 0);
            return;
        }
    for (auto& [Item, R] : MenuBarLayout())
        if (P.x - WR.left >= R.left && P.x - WR.left < R.right) {
            TrackMenuBarItem(Item);
            return;
        }
}

void TCustomForm::DesktopChanged(TMessage& Message, UINT Notice)
{
    // The default handling runs first. The matching CM_ notice then goes to every control, and the
    // form repaints.
    DefaultHandler(Message);
    TMessage M{Notice, Message.WParam, Message.LParam, 0};
    Broadcast(M);
    Invalidate();
}

void TCustomForm::WMSysColorChange(TMessage& Message)
{
    DesktopChanged(Message, CM_SYSCOLORCHANGE);
}

void TCustomForm::WMWinIniChange(TWMWinIniChange Message)
{
    DesktopChanged(Message, CM_WININICHANGE);
}

void TCustomForm::WMFontChange(TMessage& Message)
{
    DesktopChanged(Message, CM_FONTCHANGE);
}

void TCustomForm::WMTimeChange(TMessage& Message)
{
    DesktopChanged(Message, CM_TIMECHANGE);
}

void TCustomForm::WMActivateApp(TWMActivateApp Message)
{
    if (TApplicationHost* Host = ApplicationHost())
        Host->ActivateApp(Message.Active());
    DefaultHandler(Message);
}

void TCustomForm::WMMouseActivate(TWMMouseActivate Message)
{
    ActivateAsMDIChild();
    DefaultHandler(Message);
}

void TCustomForm::WMSetFocus(TWMSetFocus Message)
{
    if (ComponentState().Contains(csDestroying)) {
        DefaultHandler(Message);
        return;
    }
    ActivateAsMDIChild();
    TCustomForm* Child = ActiveDocumentToFocus();
    // The form's remembered control wins when it can take focus and, if a document is active, is
    // on screen. Otherwise the active document gets the focus, and failing that the form itself.
    if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus() &&
        (!Child || FocusableOnScreen(FActiveControl))) {
        ::SetFocus(FActiveControl->Handle());
        return;
    }
    if (Child) {
        ::SetFocus(Child->Handle());
        return;
    }
    SetFocusedControl(this);
    DefaultHandler(Message);
}

void TCustomForm::WMClose(TWMClose Message)
{
    // Close decides what happens. DefaultHandler is not called, so the window is not destroyed
    // here.
    Close();
    Message.Result = 0;
}

// A logout ends the program as Exit does: the close query decides.
void TCustomForm::WMQueryEndSession(TWMQueryEndSession Message)
{
    Message.Result = CloseQuery() ? TRUE : FALSE;
}

void TCustomForm::WMSysCommand(TWMSysCommand Message)
{
    WPARAM Cmd = Message.CmdType();
    // A document's minimise, maximise and restore go through SetWindowState, and the default
    // handling is skipped. Other forms let the default act, then read FWindowState back from the
    // window.
    if (FFormStyle == fsMDIChild && (Cmd == SC_MINIMIZE || Cmd == SC_MAXIMIZE || Cmd == SC_RESTORE)) {
        SetWindowState(Cmd == SC_MINIMIZE ? wsMinimized : Cmd == SC_MAXIMIZE ? wsMaximized : wsNormal);
        return;
    }
    DefaultHandler(Message);
    if (FHandle && FFormStyle != fsMDIChild) {
        if (IsIconic(FHandle))
            FWindowState = wsMinimized;
        else if (IsZoomed(FHandle))
            FWindowState = wsMaximized;
        else
            FWindowState = wsNormal;
    }
}

void TCustomForm::WMMenuSelect(TWMMenuSelect Message)
{
    // The hint of the highlighted item goes to the application's status line.
    WORD Flags = Message.MenuFlag();
    HMENU Menu = Message.Menu();
    std::string Hint;
    // Flags 0xFFFF with no menu means the menu closed, which leaves the hint empty and clears the
    // status line. For a popup entry, the id is a position, so its submenu handle is what gets
    // matched.
    if (!(Flags == 0xFFFF && !Menu)) {
        TMenuItem* Item = nullptr;
        UINT Id = Message.IDItem();
        auto Find = [&](TMenu* M) -> TMenuItem* {
            if (!M)
                return nullptr;
            if (Flags & MF_POPUP) {
                HMENU Sub = GetSubMenu(Menu, static_cast<int>(Id));
                return M->FindItem(reinterpret_cast<std::uintptr_t>(Sub), fkHandle);
            }
            return M->FindItem(Id, fkCommand);
        };
        Item = Find(FMenu);
        if (!Item) {
            // Popup menus of this form's components.
            for (int I = 0; !Item && I < ComponentCount(); ++I)
                if (auto* P = dynamic_cast<TPopupMenu*>(Components(I)))
                    Item = Find(P);
        }
        if (Item)
            Hint = GetLongHint(Item->Hint);
    }
    if (TApplicationHost* Host = ApplicationHost())
        Host->SetHint(Hint);
}

void TCustomForm::WMInitMenuPopup(TWMInitMenuPopup Message)
{
    // The default handling runs only when there is no main menu or the main menu does not handle
    // the popup.
    if (!FMenu || !FMenu->DispatchPopup(Message.MenuPopup()))
        DefaultHandler(Message);
}

void TCustomForm::WMCommand(TWMCommand Message)
{
    // An lParam of 0 means a menu or accelerator command rather than a control's notification.
    if (Message.LParam == 0 && FMenu && FMenu->DispatchCommand(Message.ItemID()))
        return;
    TScrollingWinControl::WMCommand(Message);
}

void TCustomForm::WMSetText(TWMSetText Message)
{
    // A frame keeps its text in FText without passing it on. ShowMDIFrameTitle then composes the
    // real window caption from it. Any other form redraws its bar after the caption change, and a
    // document refreshes its frame's title, which may show its caption.
    if (FFormStyle == fsMDIForm) {
        FText = Message.Text() ? Message.Text() : "";
        Message.Result = TRUE;
        ShowMDIFrameTitle();
        return;
    }
    TScrollingWinControl::WMSetText(Message);
    PaintMenuBar();
    if (FMDIFrame)
        FMDIFrame->ShowMDIFrameTitle();
}

std::string TCustomForm::GetText() const
{
    // A frame reports its own text, not the combined title shown in its caption.
    return FFormStyle == fsMDIForm ? FText : TScrollingWinControl::GetText();
}

void TCustomForm::CMDialogKey(TCMDialogKey Message)
{
    TShiftState Shift = KeyDataToShiftState(Message.KeyData());
    // Plain Tab and Shift+Tab move between controls. Ctrl+Tab is left to IsShortCut's document
    // navigation.
    if (Message.CharCode() == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        SelectNext(FActiveControl, !Shift.Contains(ssShift), true);
        Message.Result = 1;
        return;
    }
    TScrollingWinControl::CMDialogKey(Message);
}

void TCustomForm::CMActivate(TMessage&)
{
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&)
{
    Deactivate();
}

// A form shows and hides its window itself (UpdateShowing).
void TCustomForm::CMShowingChanged(TMessage&) {}

void TCustomForm::CMVisibleChanged(TMessage&)
{
    // Nothing happens while the form is loading.
    if (!ComponentState().Contains(csLoading))
        UpdateShowing();
}

void TCustomForm::CMTextChanged(TMessage& Message)
{
    TScrollingWinControl::CMTextChanged(Message);
    // A document's new caption must appear in its entry of the frame's window menu.
    if (FMDIFrame)
        FMDIFrame->MergeWindowMenu();
}

void TCustomForm::CMRelease(TMessage&)
{
    // The form deletes itself, so nothing may touch it after this handler returns.
    BeforeDestruction();
    delete this;
}
