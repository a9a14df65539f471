// The tool window: the bar that docks and floats, its frames and its messages. The modal loops
// that drag, size and close it are in DragLoop.cpp, SizeLoop.cpp and ToolWindowLoops.cpp.
#include "toolbars/DockBarsPrivate.h"

#include <cstring>

using namespace dockbars;

// =================================================================================================
// TFloatParent

TFloatParent::TFloatParent(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 0, 0);
}

void TFloatParent::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.Style = WS_CHILD;
    Params.ExStyle = 0;
}

bool TFloatParent::ShouldShow() const
{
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
    QueryWindowOptions();
    auto* OwnerForm = dynamic_cast<TCustomForm*>(AOwner);
    if (!OwnerForm)
        throw EInvalidOperation("Tool windows must be owned by a form");
    ControlStyle.Include(csAcceptsControls);
    FTopForm = TopFormOf(OwnerForm);
    ++FOrderLock;
    if (IsDesigning(this)) {
        FFloatParent = nullptr;
    } else {
        FFloatParent = new TFloatParent(OwnerForm);
        FFloatParent->SetParent(FTopForm);
        FreeNotification(FFloatParent);
        RegisterForm(0, FTopForm, true);
        if (OwnerForm->FormStyle() == fsMDIChild)
            RegisterForm(1, OwnerForm, false);
        FRegistered = true;
        FHiddenByActivity = Application != nullptr;
    }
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
    if (auto* D = dynamic_cast<TDock*>(Parent()))
        D->ChangeBarList(false, this, false);
    if (FRegistered) {
        UnregisterForm(0, FTopForm);
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner()); OwnerForm && OwnerForm != FTopForm)
            UnregisterForm(1, OwnerForm);
    }
}

void TCustomToolWindow::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FDefaultDock)
        FDefaultDock = nullptr;
    if (AComponent == FFloatParent)
        FFloatParent = nullptr;
}

int TCustomToolWindow::FrameX() const
{
    return GetSystemMetrics(FResizable ? SM_CXFRAME : SM_CXDLGFRAME);
}

int TCustomToolWindow::FrameY() const
{
    return GetSystemMetrics(FResizable ? SM_CYFRAME : SM_CYDLGFRAME);
}

int TCustomToolWindow::CaptionHeight()
{
    return GetSystemMetrics(SM_CYSMCAPTION);
}

TRect TCustomToolWindow::NonClientInsets(TDock* DockingTo) const
{
    if (DockingTo) {
        TRect R{2, 2, 2, 2};
        if (DockingTo->AllowDrag() && FDragHandle) {
            if (DockOrientation(DockingTo) == 2)
                R.top += 9;
            else
                R.left += 9;
        }
        return R;
    }
    return TRect{FrameX(), FrameY() + CaptionHeight(), FrameX(), FrameY()};
}

TSize TCustomToolWindow::NonClientSize() const
{
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    return TSize{I.left + I.right, I.top + I.bottom};
}

TRect TCustomToolWindow::ClientRect() const
{
    if (HandleAllocated())
        return TCustomControl::ClientRect();
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    return Rect(0, 0, std::max(0, Width() - I.left - I.right), std::max(0, Height() - I.top - I.bottom));
}

TRect TCustomToolWindow::FloatingCaptionRect(bool WithoutCloseButton) const
{
    const int C = CaptionHeight();
    TRect R = Bounds(FrameX(), FrameY(), ClientWidth(), C - 1);
    if (WithoutCloseButton && FCloseButton)
        R.right -= C - 1;
    return R;
}

TRect TCustomToolWindow::CloseButtonRect() const
{
    TRect R = FloatingCaptionRect(false);
    R.left = R.right - (CaptionHeight() - 1);
    return R;
}

// ---- Properties ----------------------------------------------------------------------------------
void TCustomToolWindow::SetDockRow(int Value)
{
    FDockRow = Value;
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
    if (HandleAllocated())
        Perform(CM_SHOWINGCHANGED, 0, 0);
}

void TCustomToolWindow::ShowOrHideWindow()
{
    if (!HandleAllocated())
        return;
    const bool Show = Showing() && !FHiddenByActivity;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                     (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// ---- Virtual operations and hooks -----------------------------------------------------------
int TCustomToolWindow::GetBarThickness(int)
{
    return 8;
}

void TCustomToolWindow::QueryMinimumSize(int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
}

TSize TCustomToolWindow::PositionControls(bool, TDock*, TDock*)
{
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
    FAlignChildren = true;
    FCornerSizing = true;
    FClipCursorWhileSizing = true;
}

// ---- Parent, dock and bounds ------------------------------------------------------------------
void TCustomToolWindow::SetParent(TWinControl* AParent)
{
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    if (!IsDesigning(this) && AParent && AParent == OwnerForm && FFloatParent)
        AParent = FFloatParent;
    if (AParent && !dynamic_cast<TDock*>(AParent) && AParent != OwnerForm &&
        !dynamic_cast<TFloatParent*>(AParent))
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");
    if (AParent == Parent()) {
        FDockedTo = dynamic_cast<TDock*>(AParent);
        FDocked = FDockedTo != nullptr;
        return;
    }
    const bool Dying = IsDestroying(this);
    if (!Dying && OnRecreating)
        OnRecreating(this);
    if (auto* D = dynamic_cast<TDock*>(Parent()))
        D->ChangeBarList(false, this, false);
    // A docked window is a child and a floating one a pop-up: the window is made anew.
    TCustomControl::SetParent(nullptr);
    FDockedTo = dynamic_cast<TDock*>(AParent);
    FDocked = FDockedTo != nullptr;
    try {
        TCustomControl::SetParent(AParent);
    } catch (...) {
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
                if (Parent())
                    UpdateSize(1, Old, S, Value);
                if (Parent() != Value) {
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
                    UpdateSize(1, Old, S, nullptr);
                ++FOrderLock;
                try {
                    if (FFloatParent && Parent() != FFloatParent)
                        SetParent(FFloatParent);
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
    if (Value)
        Value->LayoutBars();
    if (Changing && OnDockChanged)
        OnDockChanged(this);
}

void TCustomToolWindow::ArrangeControls()
{
    TSize S;
    UpdateSize(2, FDockedTo, S, FDockedTo);
}

void TCustomToolWindow::UpdateSize(int Mode, TDock* WasDockedTo, TSize& Size, TDock* DockingTo)
{
    Size = TSize{0, 0};
    if (FOrderLock > 0 || IsLoading(this) || IsDestroying(this) || !Parent())
        return;
    if (Parent()->HandleAllocated() && IsDestroying(Parent()))
        return;
    ++FOrderLock;
    try {
        Size = PositionControls(Mode != 0, WasDockedTo, DockingTo);
    } catch (...) {
        --FOrderLock;
        throw;
    }
    --FOrderLock;
    if (Mode != 2)
        return;
    TSize S = Size;
    const TSize Nc = NonClientSize();
    const int NcW = Nc.cx, NcH = Nc.cy;
    if (FDocked && FDockedTo) {
        FDockedTo->BuildRowThickness();
        const int T = FDockedTo->RowThicknessOf(FDockRow, this);
        if (DockOrientation(FDockedTo) == 2) {
            S.cx = std::max(S.cx, T);
            if (FFullSize)
                S.cy = FDockedTo->ClientHeight() - NcH;
        } else {
            S.cy = std::max(S.cy, T);
            if (FFullSize)
                S.cx = FDockedTo->ClientWidth() - NcW;
        }
    }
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
    if (FBoundsUpdating == 0 && (AWidth != Width() || AHeight != Height()))
        SizeAboutToChange(AWidth, AHeight);
    if (IsDesigning(this) && FDocked && FDockedTo && !IsLoading(this) && FBoundsUpdating == 0) {
        // The designer moved the bar: the move becomes a row and a position in the dock.
        if (DockOrientation(FDockedTo) == 2) {
            FDockRow = FDockedTo->RowAtPosition(ALeft + AWidth / 2);
            FDockPos = ATop;
        } else {
            FDockRow = FDockedTo->RowAtPosition(ATop + AHeight / 2);
            FDockPos = ALeft;
        }
        TCustomControl::SetBounds(Left(), Top(), AWidth, AHeight);
        FDockedTo->LayoutBars();
        return;
    }
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!FDocked && !IsLoading(this) && FBoundsUpdating == 0)
        FloatPosition = TPoint{Left(), Top()};
}

void TCustomToolWindow::Loaded()
{
    TCustomControl::Loaded();
    if (!IsDesigning(this) && !FDocked) {
        // A floating window's stored place is relative to its form's client area.
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner())) {
            TPoint P = OwnerForm->ClientToScreen(TPoint{Left(), Top()});
            SetBounds(P.x, P.y, Width(), Height());
        }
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
    if (OnlyWhenOffScreen && IntersectRect(&X, &R, &WA))
        return;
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
    if (FAlignChildren)
        TCustomControl::AlignControls(AControl, Rect);
    ArrangeControls();
}

void TCustomToolWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    if (!Parent() || Parent() != FFloatParent)
        return;
    if (IsDesigning(this)) {
        Params.Style |= WS_BORDER | WS_THICKFRAME;
    } else {
        Params.Style = WS_POPUP | WS_BORDER | WS_THICKFRAME;
        Params.ExStyle = 0;
    }
}

// ---- Painting ----------------------------------------------------------------------------------
void TCustomToolWindow::Paint()
{
    TCustomControl::Paint();
    if (FDocked && FDockedTo && FDockedTo->HasBackground() && FDockedTo->BackgroundOnToolbars() &&
        FDockedTo->Parent()) {
        TPoint O = ScreenToClient(FDockedTo->Parent()->ClientOrigin());
        FDockedTo->DrawBackground(Canvas()->Handle(), ClientRect(),
                                  Rect(O.x, O.y, ClientWidth(), ClientHeight()), nullptr);
    }
}

void TCustomToolWindow::PostDockedNCRepaint()
{
    if (!HandleAllocated())
        return;
    MSG M;
    while (PeekMessage(&M, Handle(), WM_DOCKEDNCREPAINT, WM_DOCKEDNCREPAINT, PM_REMOVE)) {
    }
    PostMessage(Handle(), WM_DOCKEDNCREPAINT, 0, 0);
}

void TCustomToolWindow::PaintDockedFrame(HRGN Clip)
{
    if (!FDocked || !FDockedTo || !HandleAllocated())
        return;
    MSG M;
    while (PeekMessage(&M, Handle(), WM_DOCKEDNCREPAINT, WM_DOCKEDNCREPAINT, PM_REMOVE)) {
    }
    HDC DC = FrameDC(Handle(), Clip);
    RECT R{0, 0, Width(), Height()};
    DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    InflateRect(&R, -1, -1);
    HBRUSH Face = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color())));
    FrameRect(DC, &R, Face);
    const bool Tiles = FDockedTo->HasBackground() && FDockedTo->BackgroundOnToolbars();
    if (Tiles && FDockedTo->Parent()) {
        RECT WR;
        GetWindowRect(Handle(), &WR);
        TPoint O = FDockedTo->Parent()->ClientOrigin();
        TPoint C = ClientOrigin();
        TRect Client = Bounds(C.x - WR.left, C.y - WR.top, ClientWidth(), ClientHeight());
        FDockedTo->DrawBackground(DC, R, Rect(O.x - WR.left, O.y - WR.top, Width(), Height()), &Client);
    }
    if (FDockedTo->AllowDrag() && FDragHandle) {
        const COLORREF H = GetSysColor(COLOR_BTNHIGHLIGHT);
        auto Fill = [&](int L, int T, int Rt, int B) {
            RECT F{L, T, Rt, B};
            FillRect(DC, &F, Face);
        };
        auto Grip = [&](int L, int T, int Rt, int B) {
            RECT G{L, T, Rt, B};
            DrawEdge(DC, &G, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        };
        if (DockOrientation(FDockedTo) == 2) {
            const int A = ClientWidth() + 2;
            if (!Tiles) {
                Fill(2, 2, A, 4);
                Fill(2, 10, A, 11);
            }
            Grip(2, 4, A, 7);
            Grip(2, 7, A, 10);
            SetPixel(DC, ClientWidth() + 1, 4, H);
            SetPixel(DC, ClientWidth() + 1, 7, H);
        } else {
            const int A = ClientHeight() + 2;
            if (!Tiles) {
                Fill(2, 2, 4, A);
                Fill(10, 2, 11, A);
            }
            Grip(4, 2, 7, A);
            Grip(7, 2, 10, A);
            SetPixel(DC, 4, ClientHeight() + 1, H);
            SetPixel(DC, 7, ClientHeight() + 1, H);
        }
    }
    DeleteObject(Face);
    ReleaseDC(Handle(), DC);
}

void TCustomToolWindow::PaintFloatingFrame(HRGN Clip, bool DrawFrame, bool DrawCloseButton, bool DrawCaption)
{
    if (FDocked || !HandleAllocated())
        return;
    HDC DC = FrameDC(Handle(), Clip);
    const int Fx = FrameX(), C = CaptionHeight();
    const TRect Full = FloatingCaptionRect(false);
    const TRect CaptionR = FloatingCaptionRect(true);
    const TRect Close = CloseButtonRect();
    if (DrawFrame) {
        RECT R{0, 0, Width(), Height()};
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int Ring = 2; Ring < Fx; ++Ring) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&R, -1, -1);
        }
    }
    const int CaptionColor = FCaptionInactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION;
    if (DrawCaption) {
        int Saved = 0;
        if (DrawCloseButton && FCloseButton) {
            Saved = SaveDC(DC);
            ExcludeClipRect(DC, Close.left, Close.top, Close.right, Close.bottom);
        }
        // The system's own caption painter is never found here, so the caption is drawn by hand.
        RECT CR = CaptionR;
        FillRect(DC, &CR, GetSysColorBrush(CaptionColor));
        RECT TR = CR;
        ++TR.left;
        --TR.right;
        LOGFONT LF;
        LF.lfHeight = -11;
        LF.lfWeight = FW_NORMAL;
        std::strncpy(LF.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        HFONT Font = CreateFontIndirect(&LF);
        HGDIOBJ OldFont = SelectObject(DC, Font);
        std::string Text = Caption();
        auto Fits = [&](const std::string& S) {
            SIZE Sz{};
            GetTextExtentPoint32(DC, S.c_str(), static_cast<int>(S.size()), &Sz);
            return Sz.cx <= TR.right - TR.left;
        };
        if (!Fits(Text)) {
            Text += "...";
            while (!Fits(Text) && Text.size() > 4) {
                // Drop the whole character in front of the dots (UTF-8).
                std::size_t End = Text.size() - 3, Start = End - 1;
                while (Start > 0 && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80)
                    --Start;
                Text.erase(Start, End - Start);
            }
        }
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(FCaptionInactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT));
        DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &TR,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(DC, OldFont);
        DeleteObject(Font);
        if (Saved)
            RestoreDC(DC, Saved);
        RECT Line{Full.left, Full.bottom, Full.right, Full.bottom + 1};
        FillRect(DC, &Line, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (FCloseButton) {
        if (DrawCloseButton) {
            RECT B = Close;
            InflateRect(&B, -1, -1);
            DrawFrameControl(DC, &B, DFC_CAPTION, DFCS_CAPTIONCLOSE | (FCloseButtonDown ? DFCS_PUSHED : 0));
        }
        if (DrawCaption) {
            RECT B = Close;
            FrameRect(DC, &B, GetSysColorBrush(CaptionColor));
        }
    }
    (void)C;
    ReleaseDC(Handle(), DC);
}

// ---- Messages ----------------------------------------------------------------------------------
void TCustomToolWindow::WMMove(TWMMove Message)
{
    DefaultHandler(Message);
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
    M->ptMinTrackSize = POINT{1, 1};
    M->ptMaxTrackSize = POINT{32767, 32767};
}

void TCustomToolWindow::WMActivate(TWMActivate Message)
{
    if (!FDocked && FTopForm && FTopForm->HandleAllocated())
        SendMessage(FTopForm->Handle(), WM_NCACTIVATE, Message.Active() != WA_INACTIVE, 0);
    DefaultHandler(Message);
    if (FDocked)
        return;
    if (Message.Active() != WA_INACTIVE) {
        FocusField();
        return;
    }
    if (HWND Focus = GetFocus(); Focus && IsChild(Handle(), Focus))
        FLastField = Focus;
    // The form's focus goes back where it was before the floating window took it.
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    if (!OwnerForm)
        return;
    TWinControl* Target = nullptr;
    if (const TFormRecord* R = RecordOf(OwnerForm == FTopForm ? 0 : 1, OwnerForm); R && R->LastFocus)
        Target = FindControl(R->LastFocus);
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
    if (!Target)
        Target = FFloatParent;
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
    if (FLastField && IsChild(Handle(), FLastField))
        Target = FindControl(FLastField);
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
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
    if (FTopForm && FTopForm->HandleAllocated())
        SendMessage(FTopForm->Handle(), WM_CLOSE, 0, 0);
}

void TCustomToolWindow::WMNCCalcSize(TWMNCCalcSize Message)
{
    RECT* R = Message.Rect();
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    R->left += I.left;
    R->top += I.top;
    R->right = std::max(R->left, static_cast<int>(R->right - I.right));
    R->bottom = std::max(R->top, static_cast<int>(R->bottom - I.bottom));
    Message.Result = 0;
}

void TCustomToolWindow::WMNCHitTest(TWMNCHitTest Message)
{
    DefaultHandler(Message);
    if (FDocked) {
        if (Message.Result == HTNOWHERE)
            Message.Result = HTCLIENT;
        return;
    }
    if (Message.Result == HTCLIENT)
        return;
    RECT WR;
    GetWindowRect(Handle(), &WR);
    const POINT P{Message.XPos() - WR.left, Message.YPos() - WR.top};
    TRect Cap = FloatingCaptionRect(false);
    if (PtInRect(&Cap, P)) {
        TRect Close = CloseButtonRect();
        Message.Result = (FCloseButton && PtInRect(&Close, P)) ? HTCLOSE : HTCLIENT;
        return;
    }
    if (Message.Result >= HTLEFT && Message.Result <= HTBOTTOMRIGHT)
        Message.Result = HTNOWHERE;
    if (!FResizable)
        return;
    const int Fx = FrameX(), Fy = FrameY(), W = Width(), H = Height();
    const bool InLeft = P.x >= 0 && P.x < Fx, InRight = P.x >= W - Fx - 1 && P.x < W;
    const bool InTop = P.y >= 0 && P.y < Fy, InBottom = P.y >= H - Fy - 1 && P.y < H;
    if (!FCornerSizing) {
        if (InTop)
            Message.Result = HTTOP;
        else if (InBottom)
            Message.Result = HTBOTTOM;
        else if (InLeft)
            Message.Result = HTLEFT;
        else if (InRight)
            Message.Result = HTRIGHT;
        return;
    }
    const int K = CaptionHeight() - 1 + Fx;
    if (InLeft || InRight) {
        if (P.y < K)
            Message.Result = InLeft ? HTTOPLEFT : HTTOPRIGHT;
        else if (P.y >= H - K)
            Message.Result = InLeft ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        else
            Message.Result = InLeft ? HTLEFT : HTRIGHT;
    } else if (InTop || InBottom) {
        if (P.x < K)
            Message.Result = InTop ? HTTOPLEFT : HTBOTTOMLEFT;
        else if (P.x >= W - K)
            Message.Result = InTop ? HTTOPRIGHT : HTBOTTOMRIGHT;
        else
            Message.Result = InTop ? HTTOP : HTBOTTOM;
    }
}

void TCustomToolWindow::WMNCLButtonDown(TWMNCLButtonDown Message)
{
    const int Hit = Message.HitTest();
    if (!FDocked && Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT) {
        bool Accepted = false;
        TRect NewBounds{};
        RunSizeLoop(Hit, Accepted, NewBounds);
        if (Accepted) {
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

void TCustomToolWindow::WMNCPaint(TWMNCPaint Message)
{
    if (FDocked)
        PaintDockedFrame(Message.RGN());
    else
        PaintFloatingFrame(Message.RGN(), true, true, true);
}

void TCustomToolWindow::WMDockedNCRepaint(TMessage&)
{
    if (FDocked)
        PaintDockedFrame(nullptr);
}

void TCustomToolWindow::CMShowingChanged(TMessage&)
{
    ShowOrHideWindow();
}

void TCustomToolWindow::CMVisibleChanged(TMessage& Message)
{
    if (FDockChangeHide == 0 && !IsDesigning(this) && FDocked && FDockedTo)
        FDockedTo->ChangeBarList(true, this, Message.WParam != 0);
    TCustomControl::CMVisibleChanged(Message);
    if (FDockChangeHide == 0 && OnVisibleChanged)
        OnVisibleChanged(this);
}

void TCustomToolWindow::CMColorChanged(TMessage& Message)
{
    TCustomControl::CMColorChanged(Message);
    PostDockedNCRepaint();
}

void TCustomToolWindow::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, false, true);
}

// ---- Mouse ---------------------------------------------------------------------------------
void TCustomToolWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if (TControl* C = ControlAtPos(TPoint{X, Y}, true, true);
        C && C->Visible() && !dynamic_cast<TToolbarSep*>(C))
        return;
    if (FDocked && FDockedTo && !FDockedTo->AllowDrag())
        return;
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
