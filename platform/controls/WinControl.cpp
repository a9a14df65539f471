// TWinControl: the window of a control, its children, alignment, focus order and painting.

#include "platform/controls/ControlsPrivate.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>

using namespace ControlsPrivate;

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Children are destroyed before the control's own window, so each child's window goes while its
// parent's window still exists. After that the window itself goes, and the brush last.
TWinControl::~TWinControl()
{
    Destroying();
    // Leave the parent while this is still a windowed control (its lists are by kind).
    if (FParent)
        FParent->RemoveControl(this);
    // Children go with their parent, the last first.
    while (!FControls.empty() || !FWinControls.empty()) {
        // Windowed children are taken from the back before any windowless one. RemoveControl
        // clears the child's FParent before the delete, so the child's destructor finds no parent
        // to leave.
        TControl* Child =
            !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        RemoveControl(Child);
        delete Child;
    }
    if (FHandle) {
        // The window dies without calling back into this half-destroyed object, its messages
        // going straight to the class procedure (which frees what it keeps at WM_NCDESTROY).
        HWND Wnd = FHandle;
        // The window leaves the table first, so its last messages find no control for it.
        // DyingWindows hands them to FDefWndProc while DestroyWindow runs, and the entry goes once
        // it returns.
        ControlTable().erase(Wnd);
        FHandle = nullptr;
        if (gCaptureControl == this)
            gCaptureControl = nullptr;
        DyingWindows()[Wnd] = FDefWndProc;
        DestroyWindow(Wnd);
        DyingWindows().erase(Wnd);
    }
    delete FBrush;
}

// Creates the window, and any missing windows of its parents, on first use. A failed creation
// throws instead of returning.
HWND TWinControl::Handle()
{
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded()
{
    if (FHandle)
        return;
    // The parent's window comes first so that CreateParams finds it as the parent window.
    if (FParent)
        FParent->HandleNeeded();
    CreateHandle();
}

// Only for a control without a parent control, hosted in another window. If the control has a
// window, a new host moves it there and no host destroys it. UpdateShowing then creates or hides
// it to match the host's visibility.
void TWinControl::SetParentWindow(HWND Value)
{
    if (FParent || FParentWindow == Value)
        return;
    if (FHandle && Value)
        ::SetParent(FHandle, Value);
    else if (FHandle)
        DestroyHandle();
    FParentWindow = Value;
    UpdateShowing();
}

// Starts from empty params, so subclasses call this first and then add their styles. The window
// class is named after the control class. The parent window is the parent control's (created here
// if needed), else FParentWindow.
void TWinControl::CreateParams(TCreateParams& Params)
{
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (ControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!FEnabled)
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
    Params.ClassStyle = CS_VREDRAW | CS_HREDRAW;
    if (ControlStyle.Contains(csDoubleClicks))
        Params.ClassStyle |= CS_DBLCLKS;
    Params.ClassCursor = LoadCursor(nullptr, IDC_ARROW);
    Params.DefWindowProc = &::DefWindowProc;
    Params.WinClassName = ClassName();
}

// Makes the window one of an existing class: its procedure becomes the default one, and its class
// style, cursor and background are taken over. An unknown class name leaves Params as they were.
void TWinControl::CreateSubClass(TCreateParams& Params, const std::string& ControlClassName)
{
    WNDCLASS WC;
    if (GetClassInfo(nullptr, ControlClassName.c_str(), &WC)) {
        Params.DefWindowProc = WC.lpfnWndProc;
        Params.ClassStyle = WC.style;
        Params.ClassCursor = WC.hCursor;
        Params.ClassBackground = WC.hbrBackground;
    }
}

void TWinControl::CreateWnd()
{
    TCreateParams Params;
    CreateParams(Params);
    // A child window needs a parent; without one this throws before any class is registered.
    if ((Params.Style & WS_CHILD) && !Params.WndParent)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    FDefWndProc = Params.DefWindowProc ? Params.DefWindowProc : &::DefWindowProc;
    WNDCLASS Existing;
    // A class is registered only if none of that name exists yet. Later windows of the same name
    // keep the registered procedure, style, cursor and background, whatever their own params say.
    if (!GetClassInfo(nullptr, Params.WinClassName.c_str(), &Existing)) {
        WNDCLASS WC;
        WC.style = Params.ClassStyle;
        WC.lpfnWndProc = FDefWndProc;
        WC.hCursor = Params.ClassCursor;
        WC.hbrBackground = Params.ClassBackground;
        WC.lpszClassName = Params.WinClassName.c_str();
        RegisterClass(&WC);
    }
    CreateWindowHandle(Params);
    if (!FHandle)
        throw EInvalidOperation("Error creating window");
    SendFontToWindow();
}

void TWinControl::SendFontToWindow()
{
    // Only windows of an existing class, whose procedure is not DefWindowProc, are sent the
    // control's font.
    if (FHandle && FDefWndProc && FDefWndProc != &::DefWindowProc)
        SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    // gCreatingControl tells the window procedure which control the messages sent during creation
    // belong to, before the table has the window. The previous value comes back afterwards for
    // nested creations.
    TWinControl* Saved = gCreatingControl;
    gCreatingControl = this;
    HWND Wnd = CreateWindowExWithProc(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                                      Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                                      Params.WndParent, Params.Menu, nullptr, Params.Param,
                                      &TWinControlAccess::WndProc);
    if (gCreatingControl == this)
        gCreatingControl = Saved;
    // FHandle may already be set when CreateWindowExWithProc returns; in that case the handle and
    // table entry are left as they are.
    if (Wnd && !FHandle) {
        FHandle = Wnd;
        ControlTable()[Wnd] = this;
    }
}

void TWinControl::CreateHandle()
{
    if (FHandle)
        return;
    // csCreating is set only while CreateWnd runs. It is cleared on failure too, before the
    // exception goes on.
    ControlState.Include(csCreating);
    try {
        CreateWnd();
    } catch (...) {
        ControlState.Exclude(csCreating);
        throw;
    }
    ControlState.Exclude(csCreating);
    // Keep the window order of the siblings: later windowed siblings stay above.
    if (FParent) {
        auto& Sibs = FParent->FWinControls;
        auto It = std::find(Sibs.begin(), Sibs.end(), this);
        for (++It; It != Sibs.end(); ++It) {
            if ((*It)->FHandle) {
                // Put ours just below the first later sibling that has a window.
                HWND Below = GetWindow((*It)->FHandle, GW_HWNDNEXT);
                SetWindowPos(FHandle, Below ? Below : HWND_BOTTOM, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                break;
            }
        }
    }
    // Reads back the bounds the window really got, which can differ from those asked for.
    UpdateBoundsFromWindow();
}

void TWinControl::DestroyWnd()
{
    // The window may hold text the control never saw (typed into a class's window): keep it for
    // the next window and for reading while there is none.
    if (FHandle)
        FText = GetText();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle()
{
    ControlState.Include(csDestroyingHandle);
    HWND Wnd = FHandle;
    if (Wnd)
        DestroyWindow(Wnd);
    // Handlers run by DestroyWindow may have cleared or replaced FHandle, so only the same handle
    // is dropped from the table here.
    if (FHandle == Wnd && Wnd) {
        ControlTable().erase(Wnd);
        FHandle = nullptr;
    }
    ControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    // Children's windows go first, then any canvas DC held on this control or on a direct child,
    // then the own window. The loops run over copies, so changes to the lists while handles are
    // freed don't disturb them.
    for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
        C->DestroyHandle();
    for (TControlCanvas* Canvas :
         std::vector<TControlCanvas*>(gCanvasesWithDC.begin(), gCanvasesWithDC.end()))
        if (Canvas->Control() == this || (Canvas->Control() && Canvas->Control()->Parent() == this))
            Canvas->FreeHandle();
    DestroyWnd();
    FShowing = false;
}

// Only a control that has a window gets a new one. UpdateShowing remakes it at once if it should
// show; otherwise it comes back on first use. Setters whose style only applies at creation call
// this.
void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    DestroyHandle();
    UpdateShowing();
}

// A hidden control shows only at design time. A child shows only while its parent shows, and a
// top-level control only while its host window is visible.
bool TWinControl::ShouldShow() const
{
    if (!FVisible && !ComponentState().Contains(csDesigning))
        return false;
    if (FParent)
        return FParent->FShowing;
    return FParentWindow != nullptr && IsWindowVisible(FParentWindow);
}

void TWinControl::UpdateShowing()
{
    // FShowing is set before the children are updated, because their ShouldShow reads the parent's
    // FShowing. CM_SHOWINGCHANGED goes out only on a change, and when hiding only if there is a
    // window.
    bool Show = ShouldShow();
    if (Show) {
        HandleNeeded();
        bool Was = FShowing;
        FShowing = true;
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        if (!Was)
            Perform(CM_SHOWINGCHANGED, 0, 0);
    } else if (FShowing) {
        FShowing = false;
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        if (FHandle)
            Perform(CM_SHOWINGCHANGED, 0, 0);
    }
}

void TWinControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    // A control with a window moves to the new parent's window when that one exists. Otherwise its
    // window and its children's windows are destroyed, to be made again by UpdateShowing or on
    // first use.
    if (FHandle) {
        if (AParent && AParent->HandleAllocated()) {
            TControl::SetParent(AParent);
            ::SetParent(FHandle, AParent->FHandle);
            UpdateBounds();
        } else {
            DestroyHandle();
            TControl::SetParent(AParent);
        }
    } else {
        TControl::SetParent(AParent);
    }
    if (!ComponentState().Contains(csDestroying))
        UpdateShowing();
}

TControl* TWinControl::Controls(int Index) const
{
    int NC = static_cast<int>(FControls.size());
    if (Index < 0 || Index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // Windowless children come first, then windowed ones: with 2 windowless and 3 windowed, index
    // 3 is FWinControls[1].
    if (Index < NC)
        return FControls[Index];
    return FWinControls[Index - NC];
}

// A new child goes last in its list, which is the top, and a windowed one also goes last in the
// tab order. CM_CONTROLLISTCHANGE carries 1 here and 0 on removal. A child that is still loading
// is not aligned now.
void TWinControl::InsertControl(TControl* AControl)
{
    AControl->FParent = this;
    if (TWinControl* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(W);
        FTabList.push_back(W);
    } else {
        FControls.push_back(AControl);
    }
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    if ((AControl->FAlign != alNone || PlacesEveryChild()) && !AControl->ComponentState().Contains(csLoading))
        AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl)
{
    if (AControl->FParent != this)
        return;
    // A removed child loses the mouse capture and stops being the control under the mouse, and the
    // form is told before it goes.
    if (gCaptureControl == AControl) {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
    if (gMouseControl == AControl)
        gMouseControl = nullptr;
    if (TCustomForm* Form = GetParentForm(this))
        Form->ControlRemoving(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    // What lay under a windowless control shows again: erased even where an opaque one spared it.
    if (std::find(FControls.begin(), FControls.end(), AControl) != FControls.end() && HandleAllocated() &&
        (AControl->FVisible || ComponentState().Contains(csDesigning))) {
        RECT R = AControl->BoundsRect();
        InvalidateRect(FHandle, &R, !ControlStyle.Contains(csOpaque));
    }
    // By address: a control being destroyed may no longer know its own class.
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), static_cast<void*>(AControl)),
                       FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), static_cast<void*>(AControl)),
                   FTabList.end());
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
    // The remaining children are re-aligned unless this control is being destroyed.
    if ((AControl->FAlign != alNone || PlacesEveryChild()) && !ComponentState().Contains(csDestroying))
        AlignControl(nullptr);
}

// True for this control itself as well as for any control below it in the parent chain.
bool TWinControl::ContainsControl(TControl* Control) const
{
    for (TControl* C = Control; C; C = C->Parent())
        if (C == this)
            return true;
    return false;
}

// Windowed children are tested before windowless ones, each list from its end, the top of the
// z-order. HitTest gets the point in the child's own coordinates: (50, 40) on a child at (30, 10)
// becomes (20, 30).
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls)
{
    auto Hit = [&](TControl* C) {
        if (!C->IsVisibleOnParent() || (!AllowDisabled && !C->Enabled()))
            return false;
        if (!PtIn(C->BoundsRect(), Pos))
            return false;
        return C->HitTest(Pos.x - C->Left(), Pos.y - C->Top());
    };
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Hit(*It))
                return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Hit(*It))
            return *It;
    return nullptr;
}

// Children get the message in Controls order, windowless first. The first child that sets a
// nonzero Result ends the broadcast.
void TWinControl::Broadcast(TMessage& Message)
{
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        C->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg)
{
    TMessage M{Msg, 0, 0, 0};
    Broadcast(M);
}

// Calls nest. Alignment waits until each DisableAlign has its EnableAlign, then runs once if it
// was asked for meanwhile.
void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0)
        --FAlignLevel;
    if (FAlignLevel == 0 && ControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl)
{
    if (ComponentState().Contains(csDestroying))
        return;
    // While alignment is disabled or loading, a request only sets csAlignmentNeeded.
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading)) {
        ControlState.Include(csAlignmentNeeded);
        return;
    }
    // The level is raised during the pass, so alignment asked for on this control meanwhile only
    // sets the flag, which is cleared afterwards. The level is restored on exceptions as well.
    ++FAlignLevel;
    try {
        TRect R = ClientRect();
        AdjustClientRect(R);
        AlignControls(AControl, R);
    } catch (...) {
        --FAlignLevel;
        throw;
    }
    ControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    // Edges are taken in this order, each placed control cutting its band off Rect. In a 300x200
    // client, a top bar 30 high, a bottom bar 20 high and a left bar 50 wide leave (50, 30)-(300,
    // 180), so an alClient control gets 250x150.
    static const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign Kind : Order) {
        std::vector<TControl*> List;
        for (int I = 0; I < ControlCount(); ++I) {
            TControl* C = Controls(I);
            if (C->Align() == Kind && C->IsVisibleOnParent())
                List.push_back(C);
        }
        // The control nearest its edge goes first; the control being moved wins a tie, so
        // dragging a bar to the top puts it first.
        auto Key = [Kind](TControl* C) {
            switch (Kind) {
            case alTop:
                return C->Top();
            case alBottom:
                // The bottom edge is negated so the lowest control sorts first; the same holds for
                // the rightmost one below.
                return -(C->Top() + C->Height());
            case alLeft:
                return C->Left();
            case alRight:
                return -(C->Left() + C->Width());
            default:
                return 0;
            }
        };
        std::stable_sort(List.begin(), List.end(), [&](TControl* A, TControl* B) {
            int KA = Key(A), KB = Key(B);
            if (KA != KB)
                return KA < KB;
            return A == AControl && B != AControl;
        });
        for (TControl* C : List) {
            // Widths and heights that would go negative once the bands overlap are held at zero.
            int W = std::max(0, static_cast<int>(Rect.right - Rect.left));
            int H = std::max(0, static_cast<int>(Rect.bottom - Rect.top));
            switch (Kind) {
            case alTop:
                C->SetBounds(Rect.left, Rect.top, W, C->Height());
                Rect.top += C->Height();
                break;
            case alBottom:
                C->SetBounds(Rect.left, Rect.bottom - C->Height(), W, C->Height());
                Rect.bottom -= C->Height();
                break;
            case alLeft:
                C->SetBounds(Rect.left, Rect.top, C->Width(), H);
                Rect.left += C->Width();
                break;
            case alRight:
                C->SetBounds(Rect.right - C->Width(), Rect.top, C->Width(), H);
                Rect.right -= C->Width();
                break;
            // Each alClient control gets the same remaining rectangle.
            case alClient:
                C->SetBounds(Rect.left, Rect.top, W, H);
                break;
            default:
                break;
            }
        }
    }
}

bool TWinControl::Focused() const
{
    return FHandle && GetFocus() == FHandle;
}

// This control and each one up the parent chain must be visible and enabled, and so must the
// parent form.
bool TWinControl::CanFocus() const
{
    TCustomForm* Form = GetParentForm(const_cast<TWinControl*>(this));
    for (const TControl* C = this; C; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    if (Form && Form != this && (!Form->Visible() || !Form->Enabled()))
        return false;
    return true;
}

// Inside a form, focus goes through the form. A form itself, or a control with no form, takes
// focus directly, its window created if need be.
void TWinControl::SetFocus()
{
    if (TCustomForm* Form = GetParentForm(this); Form && Form != this) {
        Form->FocusControl(this);
        return;
    }
    ::SetFocus(Handle());
}

void TWinControl::SetTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    // A live window gets the style change at once; without one, CreateParams applies it at
    // creation.
    if (FHandle) {
        LONG_PTR Style = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(FHandle, GWL_STYLE, Value ? (Style | WS_TABSTOP) : (Style & ~LONG_PTR(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// The position in the parent's tab list, or -1 when there is no parent or the control is not
// listed.
int TWinControl::TabOrder() const
{
    if (!FParent)
        return -1;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    if (!FParent)
        return;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end())
        return;
    L.erase(It);
    // Value is clamped after removal: with 3 siblings, 10 puts the control last (index 2) and -1
    // puts it first.
    Value = std::clamp(Value, 0, static_cast<int>(L.size()));
    L.insert(L.begin() + Value, this);
}

// Depth first: each control is followed by its own descendants before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List)
{
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent)
{
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    int N = static_cast<int>(List.size());
    if (N == 0)
        return nullptr;
    // If CurControl is not listed, Start is set so that the first step lands on index 0 going
    // forward or N-1 going back. The double modulo keeps backward steps in range: with N = 4 and
    // Start = 1, the steps give 0, then 3.
    int Start = -1;
    for (int I = 0; I < N; ++I)
        if (List[I] == CurControl)
            Start = I;
    if (Start < 0)
        Start = GoForward ? N - 1 : 0;
    for (int K = 1; K <= N; ++K) {
        int I = GoForward ? (Start + K) % N : ((Start - K) % N + N) % N;
        TWinControl* C = List[I];
        if (C == CurControl)
            continue;
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this))
            return C;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // A search that checks tab stops may return any descendant; one that ignores them keeps to
    // direct children.
    if (TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        C->SetFocus();
}

// The background is erased unless the control is opaque.
void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr, !ControlStyle.Contains(csOpaque));
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // With a window, the new bounds are stored and the window is moved. FUpdatingBounds makes any
    // SetBounds reached during the move take the plain path below. The bounds are then read back,
    // and the size test uses the values the window really took.
    if (FHandle && !FUpdatingBounds) {
        FLeft = ALeft;
        FTop = ATop;
        int OldW = FWidth, OldH = FHeight;
        FWidth = AWidth;
        FHeight = AHeight;
        FUpdatingBounds = true;
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        FUpdatingBounds = false;
        UpdateBoundsFromWindow();
        RequestAlign();
        if (FWidth != OldW || FHeight != OldH)
            SizeChanged();
        return;
    }
    bool Resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    RequestAlign();
    if (Resized)
        SizeChanged();
}

// Nothing happens while loading; otherwise children are re-aligned before Resize.
void TWinControl::SizeChanged()
{
    if (ComponentState().Contains(csLoading))
        return;
    AlignControl(nullptr);
    Resize();
}

// For a child window, the screen rectangle is mapped into the parent's client coordinates;
// top-level windows keep screen coordinates.
void TWinControl::UpdateBoundsFromWindow()
{
    if (!FHandle)
        return;
    RECT R;
    GetWindowRect(FHandle, &R);
    if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
        HWND P = GetParent(FHandle);
        if (P) {
            POINT Pts[2] = {{R.left, R.top}, {R.right, R.bottom}};
            MapWindowPoints(nullptr, P, Pts, 2);
            R = Rect(Pts[0].x, Pts[0].y, Pts[1].x, Pts[1].y);
        }
    }
    UpdateBoundsRect(R);
}

// Pushes the stored bounds to the window without reading them back.
void TWinControl::UpdateBounds()
{
    if (FHandle) {
        FUpdatingBounds = true;
        SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        FUpdatingBounds = false;
    }
}

// Without a window, TControl's answer is used.
TRect TWinControl::ClientRect() const
{
    if (FHandle) {
        RECT R;
        GetClientRect(FHandle, &R);
        return R;
    }
    return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() const
{
    if (FHandle) {
        POINT P{0, 0};
        ::ClientToScreen(FHandle, &P);
        return P;
    }
    return TControl::ClientOrigin();
}

// The end of each list is the top. Windowed children are also restacked among the windows;
// windowless ones are only repainted, since PaintControls draws them in list order.
void TWinControl::SetZOrderOf(TControl* Child, bool TopMost)
{
    if (TWinControl* W = dynamic_cast<TWinControl*>(Child)) {
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), W), FWinControls.end());
        if (TopMost)
            FWinControls.push_back(W);
        else
            FWinControls.insert(FWinControls.begin(), W);
        if (W->FHandle)
            SetWindowPos(W->FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        FControls.erase(std::remove(FControls.begin(), FControls.end(), Child), FControls.end());
        if (TopMost)
            FControls.push_back(Child);
        else
            FControls.insert(FControls.begin(), Child);
        Child->Invalidate();
    }
}

// Lets the default handler paint with the DC passed in WParam.
void TWinControl::PaintWindow(HDC DC)
{
    TMessage M{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(M);
}

// A First control starts drawing there, so only it and the controls above it are drawn; a First
// not in the list means all. Controls outside the clip box are skipped. Each other one draws with
// the origin at its top-left and clipped to its size, and the DC state is restored after.
void TWinControl::PaintControls(HDC DC, TControl* First)
{
    auto Begin = FControls.begin();
    if (First) {
        Begin = std::find(FControls.begin(), FControls.end(), First);
        if (Begin == FControls.end())
            Begin = FControls.begin();
    }
    RECT Clip;
    bool HaveClip = GetClipBox(DC, &Clip) != ERROR;
    for (auto It = Begin; It != FControls.end(); ++It) {
        TControl* C = *It;
        if (!C->IsVisibleOnParent())
            continue;
        if (HaveClip && !RectsIntersect(Clip, C->BoundsRect()))
            continue;
        int Saved = SaveDC(DC);
        POINT Old;
        OffsetViewportOrgEx(DC, C->Left(), C->Top(), &Old);
        IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
        C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, Saved);
    }
}

// Renders the window with PrintWindow at (X, Y) in DC, creating the window first if needed.
void TWinControl::PaintTo(HDC DC, int X, int Y)
{
    HandleNeeded();
    int Saved = SaveDC(DC);
    SetViewportOrgEx(DC, X, Y, nullptr);
    PrintWindow(FHandle, DC, 0);
    RestoreDC(DC, Saved);
}

// A DC in WParam means painting into that DC; otherwise this is a paint of the window's own.
// Windowless children are drawn after the control's own content so they appear above it.
void TWinControl::PaintHandler(TMessage& Message)
{
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT PS;
    // A paint of our own gives its DC back however the painting ends.
    struct TEndPaint {
        const HWND& Wnd;
        PAINTSTRUCT* PS;
        ~TEndPaint()
        {
            if (PS)
                EndPaint(Wnd, PS);
        }
    } End{FHandle, DC ? nullptr : &PS};
    if (!DC)
        DC = BeginPaint(FHandle, &PS);
    PaintWindow(DC);
    PaintControls(DC, nullptr);
}

// An exception from any handler stops here and goes to HandleControlException, instead of leaving
// through the window procedure.
void TWinControl::MainWndProc(TMessage& Message)
{
    try {
        WindowProc(Message);
    } catch (...) {
        HandleControlException(this);
    }
}
