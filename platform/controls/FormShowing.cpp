// TCustomForm: showing and hiding, closing, and the modal loop.

#include "platform/controls/FormsPrivate.h"

#include "platform/controls/Menus.h"
#include "platform/qt/WinHost.h"

#include <algorithm>

using namespace FormsPrivate;

namespace {

// One round of the message loop when no application object is installed (controls alone).
void PumpOneMessage()
{
    // With an application host installed, its HandleMessage runs the round; the raw GetMessage and
    // dispatch below serve only when there is none.
    if (TApplicationHost* Host = ApplicationHost()) {
        Host->HandleMessage();
        return;
    }
    MSG Msg;
    if (GetMessage(&Msg, nullptr, 0, 0)) {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
    } else {
        // GetMessage returns zero on WM_QUIT: the quit is posted again so an enclosing loop still
        // ends, and EAbort unwinds the caller, whose cleanup (ShowModal's catch) then rethrows it.
        PostQuitMessage(static_cast<int>(Msg.wParam));
        throw EAbort("quit");
    }
}

bool HostTerminated()
{
    TApplicationHost* Host = ApplicationHost();
    // False without a host, so a modal loop then ends only by its modal result or by losing its
    // window.
    return Host && Host->Terminated();
}

} // namespace

bool TCustomForm::ShouldShow() const
{
    // A form at design time counts as shown whatever Visible says; while csLoading is set nothing
    // shows, so a description that sets Visible takes effect only once loading ends.
    return (FVisible || ComponentState().Contains(csDesigning)) && !ComponentState().Contains(csLoading);
}

namespace {

bool OwnedBy(HWND Wnd, HWND Ancestor)
{
    // Depth stops the walk up the owner chain after 63 owners, so an owner cycle cannot hang it;
    // Wnd itself is never compared, only its owners.
    int Depth = 0;
    for (HWND O = GetWindow(Wnd, GW_OWNER); O && ++Depth < 64; O = GetWindow(O, GW_OWNER))
        if (O == Ancestor)
            return true;
    return false;
}

HWND MainFormHandle()
{
    TApplicationHost* Host = ApplicationHost();
    TCustomForm* Main = Host ? Host->MainForm() : nullptr;
    return Main && Main->HandleAllocated() ? Main->Handle() : nullptr;
}
} // namespace

void TCustomForm::UpdateShowing()
{
    bool Show = ShouldShow();
    // With no change of state, a shown form still passes the call on so each child control
    // rechecks its own visibility; a hidden one does nothing.
    if (Show == FShowing) {
        if (Show)
            for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
                C->UpdateShowing();
        return;
    }
    if (Show) {
        // OnShow runs before HandleNeeded and ShowWindow, so what a handler changes is in place
        // when the window first appears.
        DoShow();
        HandleNeeded();
        FShowing = true;
        FormState.Include(fsShowing);
        // The list is copied so a child that adds or removes controls while updating cannot
        // invalidate the loop.
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        if (FFormStyle == fsMDIChild) {
            // SW_SHOWNA shows the document without activating it; the frame's ActivateMDIChild
            // then does the document-level activation and focus.
            ShowWindow(FHandle, SW_SHOWNA);
            ApplyWindowState();
            if (FMDIFrame)
                FMDIFrame->ActivateMDIChild(this);
        } else {
            // A form whose window was made before the main form's belongs to the main form too.
            if (HWND Main = MainFormHandle();
                Main && Main != FHandle && !GetWindow(FHandle, GW_OWNER) && !OwnedBy(Main, FHandle))
                SetWindowLongPtr(FHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Main));
            int Cmd = FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                      : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                    : SW_SHOWNORMAL;
            ShowWindow(FHandle, Cmd);
            // The real bounds are read back after ShowWindow, since a maximised or minimised show
            // leaves other bounds than those stored; SizeChanged then lays out for them.
            UpdateBoundsFromWindow();
            if (FWindowState != wsNormal)
                SizeChanged();
        }
        FormState.Exclude(fsShowing);
    } else {
        // OnHide runs while the window is still on screen and before the children are told to
        // hide.
        DoHide();
        FShowing = false;
        if (FHandle) {
            // Read before the hide, because hiding the active window lets the desktop move the
            // activation on its own.
            bool WasActive = GetActiveWindow() == FHandle;
            ShowWindow(FHandle, SW_HIDE);
            if (WasActive || ScreenInstance()->ActiveForm() == this)
                MoveActivationAway();
        }
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        // An active document that is hidden passes the activation to the one behind it, provided
        // another exists; the frame's title then drops or changes the document name.
        if (FMDIFrame && FMDIFrame->ActiveMDIChild() == this && FMDIFrame->FMDIChildren.size() > 1)
            FMDIFrame->Next();
        if (FMDIFrame)
            FMDIFrame->ShowMDIFrameTitle();
    }
}

void TCustomForm::MoveActivationAway()
{
    // Documents leave activation to their frame; the hide path calls the frame's Next for them.
    if (FFormStyle == fsMDIChild)
        return;
    // The owner (or else the main form, or any visible form) takes the activation over; a form
    // disabled under a modal one cannot.
    TCustomForm* Next = nullptr;
    if (TApplicationHost* Host = ApplicationHost())
        if (TCustomForm* Main = Host->MainForm();
            Main && Main != this && Main->FShowing && Main->FHandle && IsWindowEnabled(Main->FHandle))
            Next = Main;
    TScreen* S = ScreenInstance();
    // The screen's forms are tried in list order only when the main form could not take over; a
    // form disabled by a modal loop is skipped.
    for (int I = 0; !Next && I < S->FormCount(); ++I) {
        TCustomForm* F = S->Forms(I);
        if (F != this && F->FShowing && F->FFormStyle != fsMDIChild && F->FHandle &&
            IsWindowEnabled(F->FHandle))
            Next = F;
    }
    if (Next && Next->FHandle)
        SetActiveWindow(Next->FHandle);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

void TCustomForm::BringToFront()
{
    if (!FHandle || !FShowing)
        return;
    if (FFormStyle == fsMDIChild) {
        if (FMDIFrame)
            FMDIFrame->ActivateMDIChild(this);
        return;
    }
    // Only the z-order changes here; the form is activated only if enabled, so a form disabled
    // under a modal one stays inactive.
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (IsWindowEnabled(FHandle))
        SetActiveWindow(FHandle);
}

void TCustomForm::SetFocus()
{
    if (!FShowing || !FEnabled)
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (FFormStyle == fsMDIChild && FMDIFrame) {
        FMDIFrame->ActivateMDIChild(this);
        return;
    }
    SetActiveWindow(FHandle);
}

bool TCustomForm::CanFocus() const
{
    return FShowing && FEnabled;
}

bool TCustomForm::CloseQuery()
{
    // Each document is asked first, over a copy of the list since handlers may close documents;
    // the first refusal stops the frame's own OnCloseQuery from running.
    if (FFormStyle == fsMDIForm)
        for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren))
            if (!Child->CloseQuery())
                return false;
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Close()
{
    // During ShowModal, Close only sets the result; the modal loop sees it after the current
    // message and runs CloseModal.
    if (FormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = caHide;
    // A document defaults to minimising when it has a minimise icon, else to staying open; OnClose
    // may choose otherwise.
    if (FFormStyle == fsMDIChild)
        Action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(Action);
    if (Action == caNone)
        return;
    TApplicationHost* Host = ApplicationHost();
    // Closing the main form ends the program through the host, whatever action other than caNone
    // OnClose chose.
    if (Host && Host->MainForm() == this) {
        Host->Terminate();
        return;
    }
    switch (Action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release()
{
    HandleNeeded();
    // Posted rather than deleted at once, so the form outlives the handler now running; CMRelease
    // deletes it when the message arrives.
    PostMessage(FHandle, CM_RELEASE, 0, 0);
}

void TCustomForm::CloseModal()
{
    // A refused CloseQuery or an OnClose answer of caNone resets the result to mrNone, which keeps
    // the modal loop running.
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    switch (Action) {
    case caNone:
        FModalResult = mrNone;
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

namespace {
struct TDisableState {
    HWND Keep;
    std::vector<HWND> Disabled;
};

// A modal form belongs to the window it was asked from (the desktop keeps it above that one and
// hands that one the activation back), else to the main form.
HWND ModalOwner(HWND Active, HWND Own)
{
    // The asking window counts only when visible, top-level and not owned by this form, so
    // ownership cannot loop back.
    if (Active && Active != Own && IsWindowVisible(Active) && GetAncestor(Active, GA_ROOT) == Active &&
        !OwnedBy(Active, Own))
        return Active;
    HWND Main = MainFormHandle();
    // Null when the main form is missing, is this form, or is owned by it; the caller then leaves
    // the owner as it is.
    return Main != Own && !OwnedBy(Main, Own) ? Main : nullptr;
}
BOOL DisableOtherWindow(HWND Wnd, LPARAM Param)
{
    auto* State = reinterpret_cast<TDisableState*>(Param);
    // Only windows both visible and enabled are recorded, so Restore re-enables exactly those the
    // modal form disabled and leaves earlier disabled ones alone.
    if (Wnd != State->Keep && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
        State->Disabled.push_back(Wnd);
        EnableWindow(Wnd, FALSE);
    }
    return TRUE;
}
} // namespace

int TCustomForm::ShowModal()
{
    if (FVisible || !FEnabled || FormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A capture held by another window is cancelled and released first, so no drag keeps running
    // underneath the modal form.
    if (HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    // fsModal is set before showing, so any Close from then on only sets the modal result.
    FormState.Include(fsModal);
    HWND Previous = GetActiveWindow();
    HandleNeeded();
    HWND Own = FHandle;
    if (HWND Owner = ModalOwner(Previous, Own); Owner && GetWindow(Own, GW_OWNER) != Owner)
        SetWindowLongPtr(Own, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
    WinSetModal(Own, true);
    TDisableState State{Own, {}};
    // Every top-level window of this thread except the form itself is disabled; the list is kept
    // for Restore.
    EnumThreadWindows(GetCurrentThreadId(), &DisableOtherWindow, reinterpret_cast<LPARAM>(&State));
    auto Restore = [&] {
        for (HWND W : State.Disabled)
            if (IsWindow(W))
                EnableWindow(W, TRUE);
    };
    // The window the user was in takes the activation back, frame drawn active. A form answered
    // while the program was in front keeps the program in front, even when the desktop took its
    // activation away with the closing window.
    auto Reactivate = [&](bool Foreground) {
        if (!Previous || Previous == Own || !IsWindow(Previous))
            return;
        if (Foreground && IsWindowVisible(Previous))
            SetForegroundWindow(Previous);
        else
            SetActiveWindow(Previous);
    };
    int Result = mrCancel;
    try {
        FModalResult = mrNone;
        Show();
        for (;;) {
            PumpOneMessage();
            // A window destroyed during the loop, by Release for instance, ends it with mrCancel.
            if (!IsWindow(Own)) {
                FModalResult = mrCancel;
                break;
            }
            // A terminating host cancels without asking CloseQuery; otherwise a set result goes to
            // CloseModal, which may reset it to mrNone and keep looping.
            if (HostTerminated())
                FModalResult = mrCancel;
            else if (FModalResult != mrNone)
                CloseModal();
            if (FModalResult != mrNone)
                break;
        }
        Result = FModalResult;
    } catch (...) {
        // Foreground is read before anything is hidden, since hiding the active form can take the
        // program out of front.
        bool Foreground = IsApplicationActive();
        Restore();
        FormState.Exclude(fsModal);
        if (FVisible)
            Hide();
        WinSetModal(Own, false);
        Reactivate(Foreground);
        throw;
    }
    // Re-enable the others before hiding, so the activation can go back to them.
    bool Foreground = IsApplicationActive();
    Restore();
    if (FVisible)
        Hide();
    WinSetModal(Own, false);
    Reactivate(Foreground);
    FormState.Exclude(fsModal);
    return Result;
}
