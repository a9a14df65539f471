// The tool window: the bar that docks and floats, its properties, its place in a dock or on the
// desktop and its messages. Its frames are in ToolWindowFrame.cpp; the modal loops that drag,
// size and close it in DragLoop.cpp, SizeLoop.cpp and ToolWindowLoops.cpp.
#include "toolbars/DockBarsPrivate.h"

using namespace dockbars;

// =================================================================================================
// TFloatParent

TFloatParent::TFloatParent(TComponent* AOwner) : TWinControl(AOwner)
{
    // The float parent is given zero size; it serves as the parent of floating windows.
    SetBounds(0, 0, 0, 0);
}

void TFloatParent::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // Only WS_CHILD is set, without WS_VISIBLE, and the extended style is cleared.
    Params.Style = WS_CHILD;
    Params.ExStyle = 0;
}

bool TFloatParent::ShouldShow() const
{
    // Reports true only while there is a parent and that parent is showing.
    return Parent() && Parent()->Showing();
}

void TFloatParent::CMShowingChanged(TMessage&)
{
    // The window itself stays hidden; only the floating windows above it show.
}

// =================================================================================================
// TCustomToolWindow

TCustomToolWindow::TCustomToolWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Fills in the alignment, corner-sizing and cursor-clip flags that AlignControls, WMNCHitTest
    // and the size loop read.
    QueryWindowOptions();
    auto* OwnerForm = dynamic_cast<TCustomForm*>(AOwner);
    // The owner has to be a form; any other owner makes the constructor throw before anything is
    // registered.
    if (!OwnerForm)
        throw EInvalidOperation("Tool windows must be owned by a form");
    ControlStyle.Include(csAcceptsControls);
    FTopForm = TopFormOf(OwnerForm);
    // While FOrderLock is raised, UpdateSize returns at once, so placing the window through
    // SetDockedTo(nullptr) below does not lay out controls too early.
    ++FOrderLock;
    if (IsDesigning(this)) {
        FFloatParent = nullptr;
    } else {
        // The float parent is owned by the owner form but parented to the top form; SetParent
        // sends floating windows to it, and FreeNotification lets Notification clear the pointer
        // when it is freed.
        FFloatParent = new TFloatParent(OwnerForm);
        FFloatParent->SetParent(FTopForm);
        FreeNotification(FFloatParent);
        RegisterForm(fkTopForm, FTopForm, true);
        // An MDI child owner is registered as well, under its own kind.
        if (OwnerForm->FormStyle() == fsMDIChild)
            RegisterForm(fkMDIChildOwner, OwnerForm, false);
        FRegistered = true;
        // With an Application present the window starts hidden by activity, and ShowOrHideWindow
        // keeps it hidden while this flag is set.
        FHiddenByActivity = Application != nullptr;
    }
    // The caption is painted inactive unless the application is active now.
    FCaptionInactive = !(Application && Application->Active());
    FColor = clBtnFace;
    SetDockedTo(nullptr);
    --FOrderLock;
    if (!IsDesigning(this) && Application && Application->Handle()) {
        QueuePendingVisibility(this);
    }
}

TCustomToolWindow::~TCustomToolWindow()
{
    Destroying();
    ForgetPending(this);
    // Leaves the dock's bar list while the window is still whole, so the dock holds no entry for
    // it.
    if (auto* D = dynamic_cast<TDock*>(Parent()))
        D->ChangeBarList(false, this, false);
    if (FRegistered) {
        UnregisterForm(fkTopForm, FTopForm);
        // The owner form is unregistered under fkMDIChildOwner only when it is not also the top
        // form.
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner()); OwnerForm && OwnerForm != FTopForm)
            UnregisterForm(fkMDIChildOwner, OwnerForm);
    }
}

void TCustomToolWindow::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Clears the stored pointers once either component is removed, so none is left pointing at a
    // freed object.
    if (AComponent == FDefaultDock)
        FDefaultDock = nullptr;
    if (AComponent == FFloatParent)
        FFloatParent = nullptr;
}

// ---- Properties ----------------------------------------------------------------------------------
void TCustomToolWindow::SetDockRow(int Value)
{
    FDockRow = Value;
    // A row or position change relayouts the dock only while docked; a floating window just keeps
    // the value for a later dock.
    if (FDocked && FDockedTo)
        FDockedTo->LayoutBars();
}

void TCustomToolWindow::SetDockPos(int Value)
{
    FDockPos = Value;
    if (FDocked && FDockedTo)
        FDockedTo->LayoutBars();
}

void TCustomToolWindow::SetDefaultDock(TDock* Value)
{
    if (Value == FDefaultDock)
        return;
    FDefaultDock = Value;
    // FreeNotification makes Notification clear FDefaultDock if that dock is freed first.
    if (Value)
        Value->FreeNotification(this);
}

void TCustomToolWindow::FrameChanged()
{
    if (HandleAllocated())
        RecomputeFrame(Handle());
}

void TCustomToolWindow::SetCloseButton(bool Value)
{
    if (Value == FCloseButton)
        return;
    FCloseButton = Value;
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, true, true);
}

void TCustomToolWindow::SetDragHandle(bool Value)
{
    if (Value == FDragHandle)
        return;
    FDragHandle = Value;
    // The drag handle adds 9 pixels to the docked insets only, so a docked window must have its
    // frame recomputed and its controls arranged to the new client size.
    if (FDocked && HandleAllocated()) {
        FrameChanged();
        ArrangeControls();
    }
}

void TCustomToolWindow::SetFullSize(bool Value)
{
    if (Value == FFullSize)
        return;
    FFullSize = Value;
    ArrangeControls();
}

void TCustomToolWindow::SetResizable(bool Value)
{
    // The base class only stores the flag; the frame metrics pick it up the next time they are
    // read.
    FResizable = Value;
}

void TCustomToolWindow::SetCaptionInactive(bool Value)
{
    if (Value == FCaptionInactive)
        return;
    FCaptionInactive = Value;
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, false, true);
}

void TCustomToolWindow::SetHiddenByActivity(bool Value)
{
    if (Value == FHiddenByActivity)
        return;
    FHiddenByActivity = Value;
    // Changing the flag goes through CM_SHOWINGCHANGED, which calls ShowOrHideWindow.
    if (HandleAllocated())
        Perform(CM_SHOWINGCHANGED, 0, 0);
}

void TCustomToolWindow::ShowOrHideWindow()
{
    if (!HandleAllocated())
        return;
    // The window is shown only while the control is showing and not hidden by activity; the flags
    // keep its position, size, z-order and activation unchanged.
    const bool Show = Showing() && !FHiddenByActivity;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                     (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// ---- Virtual operations and hooks -----------------------------------------------------------
int TCustomToolWindow::GetBarThickness(TDockOrientation)
{
    // A bar's default thickness across the dock is 8.
    return 8;
}

void TCustomToolWindow::QueryMinimumSize(int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
}

TSize TCustomToolWindow::PositionControls(bool, TDock*, TDock*)
{
    // By default the measured size is the current client size.
    return TSize{ClientWidth(), ClientHeight()};
}

void TCustomToolWindow::SizeAboutToChange(int, int) {}
void TCustomToolWindow::LoadPositionHook(const TPositionReadIntProc&, const TPositionReadStringProc&, void*)
{
}
void TCustomToolWindow::SavePositionHook(const TPositionWriteIntProc&, const TPositionWriteStringProc&, void*)
{
}
void TCustomToolWindow::SizingStart(int) {}
void TCustomToolWindow::SizingTrack(TRect&, const TRect&) {}
void TCustomToolWindow::SizingFinish(bool) {}
void TCustomToolWindow::PrepareOrdering() {}

void TCustomToolWindow::QueryWindowOptions()
{
    // Default options: align children, allow sizing from corners, clip the cursor while sizing.
    FAlignChildren = true;
    FCornerSizing = true;
    FClipCursorWhileSizing = true;
}

// ---- Parent, dock and bounds ------------------------------------------------------------------
void TCustomToolWindow::SetParent(TWinControl* AParent)
{
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    // At run time a parent equal to the owner form is turned into the float parent, so a floating
    // window never becomes a child of the form itself.
    if (!IsDesigning(this) && AParent && AParent == OwnerForm && FFloatParent)
        AParent = FFloatParent;
    // Only a dock, the owner form or a float parent is accepted; any other parent throws.
    if (AParent && !dynamic_cast<TDock*>(AParent) && AParent != OwnerForm &&
        !dynamic_cast<TFloatParent*>(AParent))
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");
    // With the same parent nothing is recreated; the docked flags are only brought in line with
    // it.
    if (AParent == Parent()) {
        FDockedTo = dynamic_cast<TDock*>(AParent);
        FDocked = FDockedTo != nullptr;
        return;
    }
    const bool Dying = IsDestroying(this);
    // OnRecreating and OnRecreated fire around the re-parenting unless the window is being
    // destroyed.
    if (!Dying && OnRecreating)
        OnRecreating(this);
    if (auto* D = dynamic_cast<TDock*>(Parent()))
        D->ChangeBarList(false, this, false);
    // A docked window is a child and a floating one a pop-up: the window is made anew.
    TCustomControl::SetParent(nullptr);
    // The docked flags are set before the new parent is applied, so NonClientInsets and the
    // WM_NCCALCSIZE handling already see the new state while the window is made again.
    FDockedTo = dynamic_cast<TDock*>(AParent);
    FDocked = FDockedTo != nullptr;
    try {
        TCustomControl::SetParent(AParent);
    } catch (...) {
        // On failure the flags are rebuilt from the parent actually in place before the exception
        // goes on.
        FDockedTo = dynamic_cast<TDock*>(Parent());
        FDocked = FDockedTo != nullptr;
        throw;
    }
    if (FDockedTo)
        FDockedTo->ChangeBarList(true, this, Visible() || FDockChangeHide > 0);
    if (!Dying && OnRecreated)
        OnRecreated(this);
}

void TCustomToolWindow::SetDockedTo(TDock* Value)
{
    TDock* Old = FDockedTo;
    const bool Changing = Value != Old;
    if (Changing && OnDockChanging)
        OnDockChanging(this);
    bool Hid = false;
    {
        // FBoundsUpdating keeps SetBounds from calling SizeAboutToChange, recording FloatPosition
        // or mapping designer moves during the change, and the new dock's ArrangeLock stops it
        // arranging early; TUnlock undoes both on any exit.
        ++FBoundsUpdating;
        if (Value)
            ++Value->ArrangeLock;
        struct TUnlock {
            TCustomToolWindow* W;
            TDock* D;
            ~TUnlock()
            {
                --W->FBoundsUpdating;
                if (D)
                    --D->ArrangeLock;
            }
        } Unlock{this, Value};
        // At run time a visible window is hidden during a change; FDockChangeHide keeps
        // CMVisibleChanged from touching the bar list or firing OnVisibleChanged for this
        // temporary hide.
        if (!IsDesigning(this) && Changing && Visible()) {
            ++FDockChangeHide;
            Hid = true;
            if (Old)
                ++Old->ArrangeLock;
            try {
                SetVisible(false);
            } catch (...) {
                if (Old)
                    --Old->ArrangeLock;
                --FDockChangeHide;
                throw;
            }
            if (Old)
                --Old->ArrangeLock;
        }
        try {
            TSize S;
            if (Value) {
                // usPlaceControls lets PositionControls place the children for the target dock
                // without resizing the window.
                if (Parent())
                    UpdateSize(usPlaceControls, Old, S, Value);
                if (Parent() != Value) {
                    // FOrderLock makes UpdateSize return at once while SetParent recreates the
                    // window, so no layout runs against a half-made window.
                    ++FOrderLock;
                    try {
                        SetParent(Value);
                    } catch (...) {
                        --FOrderLock;
                        throw;
                    }
                    --FOrderLock;
                }
                ArrangeControls();
                if (Changing)
                    SetBounds(-Width(), -Height(), Width(), Height());
            } else {
                if (Parent())
                    UpdateSize(usPlaceControls, Old, S, nullptr);
                ++FOrderLock;
                try {
                    if (FFloatParent && Parent() != FFloatParent)
                        SetParent(FFloatParent);
                    // Going back to floating restores FloatPosition; since FBoundsUpdating is
                    // raised, this SetBounds does not overwrite FloatPosition, and
                    // KeepOnScreen(true) moves the window only when it lies wholly off the work
                    // area.
                    SetBounds(FloatPosition.x, FloatPosition.y, Width(), Height());
                    KeepOnScreen(true);
                } catch (...) {
                    --FOrderLock;
                    throw;
                }
                --FOrderLock;
                ArrangeControls();
            }
        } catch (...) {
            // If the move fails, a window that was hidden for it is shown again before the
            // exception goes on.
            if (Hid) {
                SetVisible(true);
                --FDockChangeHide;
            }
            throw;
        }
    }
    if (Hid) {
        SetVisible(true);
        --FDockChangeHide;
    }
    // The dock lays out its bars only after TUnlock has dropped the ArrangeLock taken above.
    if (Value)
        Value->LayoutBars();
    if (Changing && OnDockChanged)
        OnDockChanged(this);
}

void TCustomToolWindow::ArrangeControls()
{
    TSize S;
    // Measures and applies the size for the current dock, or for floating when there is none.
    UpdateSize(usApply, FDockedTo, S, FDockedTo);
}

void TCustomToolWindow::UpdateSize(TUpdateSizeMode Mode, TDock* WasDockedTo, TSize& Size, TDock* DockingTo)
{
    Size = TSize{0, 0};
    // Nothing is laid out while locked, loading, destroying or without a parent; Size is then left
    // at 0x0.
    if (FOrderLock > 0 || IsLoading(this) || IsDestroying(this) || !Parent())
        return;
    if (Parent()->HandleAllocated() && IsDestroying(Parent()))
        return;
    // FOrderLock stops the control moves made inside PositionControls from reaching AlignControls
    // and entering UpdateSize again.
    ++FOrderLock;
    try {
        Size = PositionControls(Mode != usMeasure, WasDockedTo, DockingTo);
    } catch (...) {
        --FOrderLock;
        throw;
    }
    --FOrderLock;
    if (Mode != usApply)
        return;
    TSize S = Size;
    const TSize Nc = NonClientSize();
    const int NcW = Nc.cx, NcH = Nc.cy;
    // In a dock the thickness side grows to the row thickness, and FullSize stretches the long
    // side across the dock; e.g. a horizontal dock with S 100x20, a row thickness of 26, FullSize
    // on, a dock client width of 500 and NcW 4 gives 496x26.
    if (FDocked && FDockedTo) {
        FDockedTo->BuildRowThickness();
        const int T = FDockedTo->RowThicknessOf(FDockRow, this);
        if (DockOrientation(FDockedTo) == doVertical) {
            S.cx = std::max(S.cx, T);
            if (FFullSize)
                S.cy = FDockedTo->ClientHeight() - NcH;
        } else {
            S.cy = std::max(S.cy, T);
            if (FFullSize)
                S.cx = FDockedTo->ClientWidth() - NcW;
        }
    }
    // The window is resized only when the client size differs, with FBoundsUpdating raised so that
    // SizeAboutToChange does not take this computed size as the user's stored size.
    if (ClientWidth() != S.cx || ClientHeight() != S.cy) {
        ++FBoundsUpdating;
        try {
            SetBounds(Left(), Top(), S.cx + NcW, S.cy + NcH);
        } catch (...) {
            --FBoundsUpdating;
            throw;
        }
        --FBoundsUpdating;
    }
}

void TCustomToolWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Only an outer size change from outside a locked update is reported to SizeAboutToChange.
    if (FBoundsUpdating == 0 && (AWidth != Width() || AHeight != Height()))
        SizeAboutToChange(AWidth, AHeight);
    // In the designer, dragging a docked bar turns its centre into a row and its leading edge into
    // a position; e.g. in a vertical dock a left of 10 and a width of 20 looks up the row at 20,
    // and the top becomes DockPos.
    if (IsDesigning(this) && FDocked && FDockedTo && !IsLoading(this) && FBoundsUpdating == 0) {
        // The designer moved the bar: the move becomes a row and a position in the dock.
        if (DockOrientation(FDockedTo) == doVertical) {
            FDockRow = FDockedTo->RowAtPosition(ALeft + AWidth / 2);
            FDockPos = ATop;
        } else {
            FDockRow = FDockedTo->RowAtPosition(ATop + AHeight / 2);
            FDockPos = ALeft;
        }
        // Only the size is applied here; the position stays, and LayoutBars places the bar from
        // its new row and position.
        TCustomControl::SetBounds(Left(), Top(), AWidth, AHeight);
        FDockedTo->LayoutBars();
        return;
    }
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // FloatPosition follows only moves of a floating window made outside loading and locked
    // updates.
    if (!FDocked && !IsLoading(this) && FBoundsUpdating == 0)
        FloatPosition = TPoint{Left(), Top()};
}

void TCustomToolWindow::Loaded()
{
    TCustomControl::Loaded();
    if (!IsDesigning(this) && !FDocked) {
        // A floating window's stored place is relative to its form's client area.
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner())) {
            // Streamed coordinates are taken as form client coordinates and turned into screen
            // coordinates.
            TPoint P = OwnerForm->ClientToScreen(TPoint{Left(), Top()});
            SetBounds(P.x, P.y, Width(), Height());
        }
        // With false, a loaded floating window is always pulled inside the work area, not only
        // when it lies wholly off it.
        KeepOnScreen(false);
    }
    PrepareOrdering();
    ArrangeControls();
}

void TCustomToolWindow::KeepOnScreen(bool OnlyWhenOffScreen)
{
    if (FDocked)
        return;
    RECT WA = WorkArea();
    TRect R = BoundsRect();
    RECT X;
    // With OnlyWhenOffScreen, any overlap with the work area leaves the window where it is.
    if (OnlyWhenOffScreen && IntersectRect(&X, &R, &WA))
        return;
    // Right and bottom are clamped before left and top, so a window larger than the work area ends
    // up aligned to the top-left; e.g. a work area 0..1000 and a window at 900..1100 shift by -100
    // to 800..1000.
    if (R.right > WA.right)
        OffsetRect(&R, WA.right - R.right, 0);
    if (R.bottom > WA.bottom)
        OffsetRect(&R, 0, WA.bottom - R.bottom);
    if (R.left < WA.left)
        OffsetRect(&R, WA.left - R.left, 0);
    if (R.top < WA.top)
        OffsetRect(&R, 0, WA.top - R.top);
    SetBounds(R.left, R.top, Width(), Height());
}

void TCustomToolWindow::AlignControls(TControl* AControl, TRect& Rect)
{
    // Children are aligned only when FAlignChildren is set, but the window's own size is always
    // brought up to date.
    if (FAlignChildren)
        TCustomControl::AlignControls(AControl, Rect);
    ArrangeControls();
}

void TCustomToolWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Popup styles apply only while the parent is the float parent; the designer keeps its style
    // and only adds the border and sizing frame.
    if (!Parent() || Parent() != FFloatParent)
        return;
    if (IsDesigning(this)) {
        Params.Style |= WS_BORDER | WS_THICKFRAME;
    } else {
        Params.Style = WS_POPUP | WS_BORDER | WS_THICKFRAME;
        Params.ExStyle = 0;
    }
}

// ---- Messages ----------------------------------------------------------------------------------
void TCustomToolWindow::WMMove(TWMMove Message)
{
    DefaultHandler(Message);
    // Over a dock background, a move changes which part of the tiles lies under the bar, so the
    // frame repaint is posted and the client area invalidated.
    if (FDocked && FDockedTo && FDockedTo->HasBackground()) {
        PostDockedNCRepaint();
        if (HandleAllocated())
            InvalidateRect(Handle(), nullptr, FALSE);
    }
}

void TCustomToolWindow::WMSize(TWMSize Message)
{
    // OnResize follows from the size change the class library records.
    DefaultHandler(Message);
}

void TCustomToolWindow::WMGetMinMaxInfo(TWMGetMinMaxInfo Message)
{
    DefaultHandler(Message);
    MINMAXINFO* M = Message.MinMaxInfo();
    // The minimum track size of 1x1 keeps the system's own minimum from limiting the window, and
    // the maximum allows 32767 in each direction.
    M->ptMinTrackSize = POINT{1, 1};
    M->ptMaxTrackSize = POINT{32767, 32767};
}

void TCustomToolWindow::WMActivate(TWMActivate Message)
{
    // The top form's caption follows the floating window's activation state, so the form looks
    // active while one of its tool windows is.
    if (!FDocked && FTopForm && FTopForm->HandleAllocated())
        SendMessage(FTopForm->Handle(), WM_NCACTIVATE, Message.Active() != WA_INACTIVE, 0);
    DefaultHandler(Message);
    if (FDocked)
        return;
    // On activation the keyboard goes to a field inside the window.
    if (Message.Active() != WA_INACTIVE) {
        FocusField();
        return;
    }
    // On deactivation a focused child is remembered for the next activation.
    if (HWND Focus = GetFocus(); Focus && IsChild(Handle(), Focus))
        FLastField = Focus;
    // The form's focus goes back where it was before the floating window took it.
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    if (!OwnerForm)
        return;
    TWinControl* Target = nullptr;
    // First choice: the last focus kept in the form's registration record for its kind, top form
    // or MDI child owner.
    if (const TFormRecord* R = RecordOf(OwnerForm == FTopForm ? fkTopForm : fkMDIChildOwner, OwnerForm);
        R && R->LastFocus)
        Target = FindControl(R->LastFocus);
    // Next: the first tab stop in tab order that can take focus and lies in no tool window, found
    // by walking each control's parent chain.
    if (!Target) {
        std::vector<TWinControl*> List;
        OwnerForm->GetTabOrderList(List);
        for (TWinControl* C : List) {
            bool InToolWindow = false;
            for (TControl* P = C; P; P = P->Parent())
                if (dynamic_cast<TCustomToolWindow*>(P))
                    InToolWindow = true;
            if (C->TabStop() && C->CanFocus() && !InToolWindow) {
                Target = C;
                break;
            }
        }
    }
    // Last resort: the float parent.
    if (!Target)
        Target = FFloatParent;
    // An EInvalidOperation from SetActiveControl is swallowed so deactivation always finishes.
    try {
        OwnerForm->SetActiveControl(Target);
    } catch (const EInvalidOperation&) {
    }
}

void TCustomToolWindow::FocusField()
{
    // Activated as a whole (the desktop gave it the keyboard: a click on its caption, Alt+Tab),
    // the window types into its field last used, else its first one.
    if (HWND Focus = GetFocus(); Focus && IsChild(Handle(), Focus))
        return;
    TWinControl* Target = nullptr;
    // The remembered field is used only while it is still a child of this window.
    if (FLastField && IsChild(Handle(), FLastField))
        Target = FindControl(FLastField);
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    // Otherwise the first tab stop of the owner form that can take focus and lies inside this
    // window is used.
    if ((!Target || !Target->CanFocus()) && OwnerForm) {
        Target = nullptr;
        std::vector<TWinControl*> List;
        OwnerForm->GetTabOrderList(List);
        for (TWinControl* C : List)
            if (C->TabStop() && C->CanFocus() && C->HandleAllocated() && IsChild(Handle(), C->Handle())) {
                Target = C;
                break;
            }
    }
    if (Target && Target->CanFocus())
        Target->SetFocus();
}

void TCustomToolWindow::WMMouseActivate(TWMMouseActivate Message)
{
    if (FDocked || IsDesigning(this)) {
        DefaultHandler(Message);
        return;
    }
    // A click on a floating window does not activate it; the window is raised, and with
    // ActivateParent the top form is activated instead and a separate MDI child owner is brought
    // to the front.
    Message.Result = MA_NOACTIVATE;
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (ActivateParent && GetActiveWindow() != Handle() && FTopForm && FTopForm->HandleAllocated()) {
        SetActiveWindow(FTopForm->Handle());
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner()); OwnerForm && OwnerForm != FTopForm)
            OwnerForm->BringToFront();
    }
}

void TCustomToolWindow::WMClose(TWMClose)
{
    // Closing is passed on to the top form rather than handled by the window itself.
    if (FTopForm && FTopForm->HandleAllocated())
        SendMessage(FTopForm->Handle(), WM_CLOSE, 0, 0);
}

void TCustomToolWindow::WMNCLButtonDown(TWMNCLButtonDown Message)
{
    const int Hit = Message.HitTest();
    // HTLEFT to HTBOTTOMRIGHT are the eight sizing codes, so a press on any floating edge or
    // corner starts the size loop.
    if (!FDocked && Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT) {
        bool Accepted = false;
        TRect NewBounds{};
        RunSizeLoop(Hit, Accepted, NewBounds);
        if (Accepted) {
            // SetBounds stores the new client size and FloatPosition while FOrderLock keeps it
            // from arranging; ArrangeControls then runs once and KeepOnScreen(true) recovers a
            // window sized wholly off the work area.
            ++FOrderLock;
            try {
                SetBoundsRect(NewBounds);
            } catch (...) {
                --FOrderLock;
                throw;
            }
            --FOrderLock;
            ArrangeControls();
            KeepOnScreen(true);
        }
        return;
    }
    if (!FDocked && Hit == HTCLOSE) {
        RunCloseButtonLoop();
        return;
    }
    DefaultHandler(Message);
}

void TCustomToolWindow::CMShowingChanged(TMessage&)
{
    ShowOrHideWindow();
}

void TCustomToolWindow::CMVisibleChanged(TMessage& Message)
{
    // Only visibility changes made by the user reach the dock's bar list; the hide made during a
    // dock change is skipped.
    if (FDockChangeHide == 0 && !IsDesigning(this) && FDocked && FDockedTo)
        FDockedTo->ChangeBarList(true, this, Message.WParam != 0);
    TCustomControl::CMVisibleChanged(Message);
    if (FDockChangeHide == 0 && OnVisibleChanged)
        OnVisibleChanged(this);
}

void TCustomToolWindow::CMColorChanged(TMessage& Message)
{
    TCustomControl::CMColorChanged(Message);
    // A colour change repaints the docked frame through a posted message.
    PostDockedNCRepaint();
}

void TCustomToolWindow::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    // Only the caption of a floating window is repainted for new text.
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, false, true);
}

// ---- Mouse ---------------------------------------------------------------------------------
void TCustomToolWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // A press on a visible child control does not start a drag, but a press on a toolbar separator
    // does.
    if (TControl* C = ControlAtPos(TPoint{X, Y}, true, true);
        C && C->Visible() && !dynamic_cast<TToolbarSep*>(C))
        return;
    // A dock may forbid dragging its bars.
    if (FDocked && FDockedTo && !FDockedTo->AllowDrag())
        return;
    // A double click floats a docked window, or docks a floating one to its default dock at row 0
    // and position -8; nothing happens when there is no default dock.
    if (Shift.Contains(ssDouble)) {
        if (FDocked) {
            SetDockedTo(nullptr);
        } else if (FDefaultDock) {
            FDockRow = 0;
            FDockPos = -8;
            SetDockedTo(FDefaultDock);
        }
        return;
    }
    // Any other left press starts the move loop from the press point.
    RunMoveLoop(X, Y);
}

TW_PUBLISH(TFloatParent, TWinControl)
{
    Cls.Message(CM_SHOWINGCHANGED, &TFloatParent::CMShowingChanged);
}

TW_PUBLISH(TCustomToolWindow, TCustomControl)
{
    Cls.Message(WM_MOVE, &TCustomToolWindow::WMMove);
    Cls.Message(WM_SIZE, &TCustomToolWindow::WMSize);
    Cls.Message(WM_GETMINMAXINFO, &TCustomToolWindow::WMGetMinMaxInfo);
    Cls.Message(WM_ACTIVATE, &TCustomToolWindow::WMActivate);
    Cls.Message(WM_MOUSEACTIVATE, &TCustomToolWindow::WMMouseActivate);
    Cls.Message(WM_CLOSE, &TCustomToolWindow::WMClose);
    Cls.Message(WM_NCCALCSIZE, &TCustomToolWindow::WMNCCalcSize);
    Cls.Message(WM_NCHITTEST, &TCustomToolWindow::WMNCHitTest);
    Cls.Message(WM_NCLBUTTONDOWN, &TCustomToolWindow::WMNCLButtonDown);
    Cls.Message(WM_NCPAINT, &TCustomToolWindow::WMNCPaint);
    Cls.Message(WM_DOCKEDNCREPAINT, &TCustomToolWindow::WMDockedNCRepaint);
    Cls.Message(CM_SHOWINGCHANGED, &TCustomToolWindow::CMShowingChanged);
    Cls.Message(CM_VISIBLECHANGED, &TCustomToolWindow::CMVisibleChanged);
    Cls.Message(CM_COLORCHANGED, &TCustomToolWindow::CMColorChanged);
    Cls.Message(CM_TEXTCHANGED, &TCustomToolWindow::CMTextChanged);

    Cls.Component("DockedTo", &TCustomToolWindow::DockedTo, &TCustomToolWindow::SetDockedTo);
    Cls.Int("DockRow", &TCustomToolWindow::DockRow, &TCustomToolWindow::SetDockRow).Default(0);
    // DockPos defaults to -1.
    Cls.Int("DockPos", &TCustomToolWindow::DockPos, &TCustomToolWindow::SetDockPos).Default(-1);
    Cls.Component("DefaultDock", &TCustomToolWindow::DefaultDock, &TCustomToolWindow::SetDefaultDock);
    Cls.Set("DockableTo", &TCustomToolWindow::DockableTo);
    Cls.Bool("ActivateParent", &TCustomToolWindow::ActivateParent).Default(true);
    Cls.Bool("HideWhenInactive", &TCustomToolWindow::HideWhenInactive).Default(true);
    Cls.Bool("CloseButton", &TCustomToolWindow::CloseButton, &TCustomToolWindow::SetCloseButton)
        .Default(true);
    Cls.Bool("DragHandle", &TCustomToolWindow::DragHandle, &TCustomToolWindow::SetDragHandle).Default(true);
    Cls.Bool("FullSize", &TCustomToolWindow::FullSize, &TCustomToolWindow::SetFullSize).Default(false);
    Cls.Event("OnClose", &TCustomToolWindow::OnClose);
    Cls.Event("OnDockChanged", &TCustomToolWindow::OnDockChanged);
    Cls.Event("OnDockChanging", &TCustomToolWindow::OnDockChanging);
    Cls.Event("OnRecreated", &TCustomToolWindow::OnRecreated);
    Cls.Event("OnRecreating", &TCustomToolWindow::OnRecreating);
    Cls.Event("OnResize", &TCustomToolWindow::OnResize);
    Cls.Event("OnVisibleChanged", &TCustomToolWindow::OnVisibleChanged);
}
