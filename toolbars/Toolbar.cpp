// The toolbar: lays its controls out in a line when docked and in wrapped rows when floating, snaps
// its floating size to the wrapped layouts, and its separator.
#include "toolbars/DockBarsPrivate.h"

#include <climits>

using namespace dockbars;

namespace {

// Sorts Controls by their place along the bar: by top edge down a vertical dock, else by left.
void SortByPlace(std::vector<TControl*>& Controls, bool ByTop)
{
    SortList(
        Controls,
        [ByTop](TControl* A, TControl* B, const void*) {
            // Three-way comparison on the chosen edge; equal positions compare as 0.
            int KA = ByTop ? A->Top() : A->Left(), KB = ByTop ? B->Top() : B->Left();
            return KA < KB ? -1 : (KA > KB ? 1 : 0);
        },
        nullptr);
}

// An etched line: the shadow from (X1, Y1) to (X2, Y2), the highlight beside it by (Dx, Dy).
void DrawEtchedLine(TCanvas* C, int X1, int Y1, int X2, int Y2, int Dx, int Dy)
{
    C->Pen()->SetColor(clBtnShadow);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
    C->Pen()->SetColor(clBtnHighlight);
    C->MoveTo(X1 + Dx, Y1 + Dy);
    C->LineTo(X2 + Dx, Y2 + Dy);
}

} // namespace

// =================================================================================================
// TCustomToolbar

struct TCustomToolbar::TSizingState {
    // One floating window size the toolbar can wrap to. Unwrapped marks the single-line layout,
    // which stores FloatRightX as 0.
    struct TCandidate {
        int Width, Height; // window size
        bool Unwrapped;
    };
    int HitCode = 0;
    // After SizingStart, ordered largest first along the sizing direction.
    std::vector<TCandidate> Sizes;
    // The FloatRightX that SizingFinish commits when the sizing is accepted.
    int ChosenRightX = 0;
    bool Moved = false;
    // Direction of the last nonzero move relative to Current: +1 larger, -1 smaller.
    int LastSide = 0;
    // A dead zone in pixels around Current. SizingStart narrows it so that it never reaches a
    // neighbouring candidate.
    int Tolerance = 12;
    int Current = 0; // extent of the chosen outline along the sizing direction
};

TCustomToolbar::TCustomToolbar(TComponent* AOwner) : TCustomToolWindow(AOwner)
{
    QueryWindowOptions();
    ArrangeControls();
}

TCustomToolbar::~TCustomToolbar() = default;

void TCustomToolbar::QueryWindowOptions()
{
    FAlignChildren = false;
    FCornerSizing = false;
    FClipCursorWhileSizing = false;
}

void TCustomToolbar::CMControlListChange(TMessage& Message)
{
    // WParam carries the control, and a nonzero LParam means it was inserted. Removing the control
    // first keeps it from being listed twice; an inserted control goes to the end of the order.
    auto* C = reinterpret_cast<TControl*>(Message.WParam);
    FControlOrder.erase(std::remove(FControlOrder.begin(), FControlOrder.end(), C), FControlOrder.end());
    if (Message.LParam)
        FControlOrder.push_back(C);
    DefaultHandler(Message);
}

void TCustomToolbar::PrepareOrdering()
{
    // At design time the order is left alone; PositionControls sorts it itself from the controls'
    // places.
    if (IsDesigning(this))
        return;
    SortByPlace(FControlOrder, Docked() && DockOrientation(DockedTo()) == doVertical);
}

// The thickness is the largest across-size of the visible non-separator controls: widths on a
// vertical dock, heights otherwise. It is 8 when there are none.
int TCustomToolbar::GetBarThickness(TDockOrientation Orientation)
{
    int T = 0;
    bool Any = false;
    for (TControl* C : FControlOrder)
        if (C->Visible() && !dynamic_cast<TToolbarSep*>(C)) {
            T = std::max(T, Orientation == doVertical ? C->Width() : C->Height());
            Any = true;
        }
    return Any ? T : 8;
}

void TCustomToolbar::QueryMinimumSize(int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
}

// Splits the controls into groups, each ending at a separator. Each group is placed on the current
// row when it fits, or else starts a new row as a whole. A group longer than Limit wraps control
// by control. With CanMoveControls false, it only measures and returns the size.
TSize TCustomToolbar::PositionControls(bool CanMoveControls, TDock* WasDockedTo, TDock* DockingTo)
{
    const TDockOrientation O = DockOrientation(DockingTo);
    const bool D = DockingTo != nullptr;
    // A floating bar has margins of 2 above, 1 below and 4 at each end; a docked bar has none.
    const int FirstRow = D ? 0 : 2, AfterLastRow = D ? 0 : 1, Lead = D ? 0 : 4, Trail = D ? 0 : 4;

    int Limit = INT_MAX;
    // FloatRightX 0 leaves Limit at INT_MAX, which gives one unwrapped line. Otherwise no row is
    // made narrower than the widest control plus 8. Example: FloatRightX 20 and a widest control
    // of 23 give Limit 31.
    if (!D && FloatRightX != 0) {
        int Widest = 0;
        for (TControl* C : FControlOrder)
            if (!dynamic_cast<TToolbarSep*>(C))
                Widest = std::max(Widest, C->Width());
        Limit = std::max(FloatRightX, Widest + 8);
    }
    const int T = GetBarThickness(O);
    int T2 = T;
    // In its current dock the bar takes its row's thickness T2, which can exceed its own, so
    // controls are centred in the whole row.
    if (D && DockingTo == DockedTo()) {
        DockingTo->BuildRowThickness();
        T2 = DockingTo->RowThicknessOf(DockRow(), this);
    }

    std::vector<TControl*> Order;
    // In the designer the order follows where the controls were dropped, read in the orientation
    // of the dock being left.
    if (IsDesigning(this))
        SortByPlace(FControlOrder, DockOrientation(WasDockedTo) == doVertical);
    for (TControl* C : FControlOrder)
        if (C->Visible() && C->Parent() == this)
            Order.push_back(C);
    std::vector<std::vector<TControl*>> Groups;
    // A group starts after each separator, so the separator is its group's last member. Example: A
    // B | C gives {A, B, |} and {C}.
    for (TControl* C : Order) {
        if (Groups.empty() || dynamic_cast<TToolbarSep*>(Groups.back().back()))
            Groups.emplace_back();
        Groups.back().push_back(C);
    }
    if (CanMoveControls)
        FGapLines.clear();

    auto LengthOf = [O](TControl* C) {
        if (auto* S = dynamic_cast<TToolbarSep*>(C))
            return O == doVertical ? S->SizeVert() : S->SizeHorz();
        return O == doVertical ? C->Height() : C->Width();
    };
    int P = 0, Y = FirstRow, R = T, E = 0;
    bool First = true, Fits = true;
    TToolbarSep* EndingSep = nullptr; // the separator that closed the previous group
    int ExtentBeforeSep = 0;
    for (const auto& G : Groups) {
        int GroupLength = 0;
        for (TControl* C : G)
            if (!dynamic_cast<TToolbarSep*>(C))
                GroupLength += O == doVertical ? C->Height() : C->Width();
        bool NewRow = true;
        // After a group wrapped inside itself (Fits false), the next floating group always starts
        // a fresh row. Docked, Limit is INT_MAX, so every group stays on the single row.
        if (D || Fits) {
            if (First)
                P += Lead;
            // Widened to long long because Limit may be INT_MAX.
            if (static_cast<long long>(P) + GroupLength + Trail <= Limit) {
                E = std::max(E, P);
                NewRow = false;
            }
        }
        if (NewRow) {
            P = Lead;
            E = std::max(E, P);
            // Rows are T apart plus a 6-pixel gap for the etched line; R keeps T in this loop.
            if (!First)
                Y += R + 6;
            // A row that breaks right after a separator hides it with zero width and takes the
            // extent back to before it, so it does not widen the bar. A gap line is recorded at
            // the new row's top.
            if (EndingSep) {
                E = ExtentBeforeSep;
                if (CanMoveControls) {
                    EndingSep->SetBounds(EndingSep->Left(), EndingSep->Top(), 0, EndingSep->Height());
                    FGapLines.push_back(TGapLine{Y, EndingSep->Blank()});
                }
            }
        }
        First = false;
        Fits = true;
        EndingSep = nullptr;
        for (TControl* C : G) {
            auto* Sep = dynamic_cast<TToolbarSep*>(C);
            const int Len = LengthOf(C);
            // A control that overflows wraps by itself onto the next line, T further down, with no
            // gap line. Separators never wrap this way.
            if (!Sep && static_cast<long long>(P) + Len + Trail > Limit) {
                P = Lead;
                E = std::max(E, P);
                Y += T;
                Fits = false;
            }
            if (Sep) {
                EndingSep = Sep;
                ExtentBeforeSep = E;
            }
            // Separators span the row's full thickness; other controls are centred in it. Example:
            // T2 24 and height 22 give a top of Y + 1. A vertical dock swaps the axes.
            if (CanMoveControls) {
                if (O != doVertical) {
                    if (Sep)
                        C->SetBounds(P, Y, Sep->SizeHorz(), T2);
                    else
                        C->SetBounds(P, Y + (T2 - C->Height()) / 2, C->Width(), C->Height());
                } else {
                    if (Sep)
                        C->SetBounds(Y, P, T2, Sep->SizeVert());
                    else
                        C->SetBounds(Y + (T2 - C->Width()) / 2, P, C->Width(), C->Height());
                }
            }
            P += Len;
            E = std::max(E, P);
        }
    }
    // An empty bar measures Lead + 8 long, and the row thickness comes from its dock, or 8 when
    // floating.
    if (Order.empty()) {
        E = Lead + 8;
        Y = FirstRow;
        if (D) {
            DockingTo->BuildRowThickness();
            R = DockingTo->RowThicknessOf(DockRow(), this);
        } else {
            R = 8;
        }
    }
    if (IsDesigning(this))
        Invalidate();
    // Example: one floating row with T 22 and 100 pixels of controls gives Along 4 + 100 + 4 = 108
    // and Across 2 + 22 + 1 = 25.
    const int Along = E + Trail, Across = Y + R + AfterLastRow;
    return O != doVertical ? TSize{Along, Across} : TSize{Across, Along};
}

void TCustomToolbar::LoadPositionHook(const TPositionReadIntProc& ReadInt, const TPositionReadStringProc&,
                                      void* ExtraData)
{
    if (ReadInt)
        FloatRightX = ReadInt(Name(), "FloatRightX", 0, ExtraData);
}

void TCustomToolbar::SavePositionHook(const TPositionWriteIntProc& WriteInt, const TPositionWriteStringProc&,
                                      void* ExtraData)
{
    if (WriteInt)
        WriteInt(Name(), "FloatRightX", FloatRightX, ExtraData);
}

void TCustomToolbar::Paint()
{
    TCustomToolWindow::Paint();
    if (Docked())
        return;
    TCanvas* C = Canvas();
    for (const TGapLine& G : FGapLines) {
        if (G.Blank)
            continue;
        DrawEtchedLine(C, 1, G.Y - 4, ClientWidth() - 1, G.Y - 4, 0, 1);
    }
}

// Lists the floating window sizes the toolbar can actually take. It measures the unwrapped layout,
// then each width W down to the thickness plus 8, and keeps only the widths whose layout measures
// exactly W.
void TCustomToolbar::SizingStart(int HitCode)
{
    auto S = std::make_unique<TSizingState>();
    S->HitCode = HitCode;
    S->ChosenRightX = FloatRightX;
    const int Fx = FrameX(), Fy = FrameY(), C = CaptionHeight();
    const int Saved = FloatRightX;
    // Each measurement uses the FloatRightX set just before it; the saved value comes back after
    // the scan.
    FloatRightX = 0;
    TSize Z;
    UpdateSize(usMeasure, DockedTo(), Z, nullptr);
    // Window size is the client size plus both frames and the caption.
    S->Sizes.push_back({Z.cx + 2 * Fx, Z.cy + C + 2 * Fy, true});
    const int T = GetBarThickness(doNone);
    int LastMeasured = Z.cx;
    for (int W = Z.cx - 1; W >= T + 8; --W) {
        // Widths above the last measured width give the same layout and are skipped. Example: W
        // 200 measuring 150 skips 199 to 151.
        if (W > LastMeasured)
            continue;
        FloatRightX = W;
        TSize M;
        UpdateSize(usMeasure, DockedTo(), M, nullptr);
        LastMeasured = M.cx;
        if (M.cx != W)
            continue;
        const TSizingState::TCandidate Cand{W + 2 * Fx, M.cy + C + 2 * Fy, false};
        auto Same = std::find_if(S->Sizes.begin(), S->Sizes.end(),
                                 [&](const TSizingState::TCandidate& X) { return X.Height == Cand.Height; });
        if (Same != S->Sizes.end())
            *Same = Cand; // only the narrowest of equal heights stays
        else
            S->Sizes.push_back(Cand);
    }
    FloatRightX = Saved;
    const bool ByHeight = HitCode == HTTOP || HitCode == HTBOTTOM;
    auto Extent = [ByHeight](const TSizingState::TCandidate& X) { return ByHeight ? X.Height : X.Width; };
    // stable_sort keeps measurement order among equal extents.
    std::stable_sort(S->Sizes.begin(), S->Sizes.end(),
                     [&](const auto& A, const auto& B) { return Extent(A) > Extent(B); });
    S->Current = ByHeight ? Height() : Width();
    // Finds the current size among the candidates and narrows the dead zone to 1 less than the gap
    // to either neighbour. Example: gaps of 8 and 30 give min(12, 7, 29) = 7. The result is kept
    // at 0 or more.
    for (std::size_t I = 0; I < S->Sizes.size(); ++I) {
        if (S->Sizes[I].Width != Width() || S->Sizes[I].Height != Height())
            continue;
        if (I > 0)
            S->Tolerance =
                std::min(S->Tolerance, std::abs(Extent(S->Sizes[I - 1]) - Extent(S->Sizes[I])) - 1);
        if (I + 1 < S->Sizes.size())
            S->Tolerance =
                std::min(S->Tolerance, std::abs(Extent(S->Sizes[I]) - Extent(S->Sizes[I + 1])) - 1);
        break;
    }
    S->Tolerance = std::max(0, S->Tolerance);
    FSizing = std::move(S);
}

void TCustomToolbar::SizingTrack(TRect& Rect, const TRect& StartRect)
{
    if (!FSizing || FSizing->Sizes.empty())
        return;
    TSizingState& S = *FSizing;
    const bool ByHeight = S.HitCode == HTTOP || S.HitCode == HTBOTTOM;
    auto Extent = [ByHeight](const TSizingState::TCandidate& X) { return ByHeight ? X.Height : X.Width; };
    int Wanted;
    // Wanted is the length from the fixed opposite edge to the dragged one. Any other hit code
    // counts as the right edge.
    switch (S.HitCode) {
    case HTLEFT:
        Wanted = StartRect.right - Rect.left;
        break;
    case HTTOP:
        Wanted = StartRect.bottom - Rect.top;
        break;
    case HTBOTTOM:
        Wanted = Rect.bottom - StartRect.top;
        break;
    default:
        Wanted = Rect.right - StartRect.left;
        break;
    }
    const int Side = Wanted > S.Current ? 1 : (Wanted < S.Current ? -1 : 0);
    const bool Crossed = Side != 0 && S.LastSide != 0 && Side != S.LastSide;
    // Before the first move, or when the pointer crosses back over Current, a length within the
    // dead zone holds the current size. Example: Current 200, Tolerance 7, Wanted 205 gives 200.
    if ((!S.Moved || Crossed) && S.Current - S.Tolerance <= Wanted && Wanted < S.Current + S.Tolerance)
        Wanted = S.Current;
    if (Side != 0)
        S.LastSide = Side;
    // Candidates are sorted largest first.
    const TSizingState::TCandidate* Pick = nullptr;
    // When growing, the scan from the small end finds the smallest candidate longer than Wanted,
    // or else the largest. When shrinking, it takes the largest candidate no longer than Wanted,
    // or else the smallest. Example: extents 300, 200, 120, Current 120 and Wanted 150 pick 200.
    if (Wanted > S.Current) {
        for (auto It = S.Sizes.rbegin(); It != S.Sizes.rend() && !Pick; ++It)
            if (Extent(*It) > Wanted)
                Pick = &*It;
        if (!Pick)
            Pick = &S.Sizes.front();
    } else if (Wanted < S.Current) {
        for (const auto& X : S.Sizes)
            if (Extent(X) <= Wanted) {
                Pick = &X;
                break;
            }
        if (!Pick)
            Pick = &S.Sizes.back();
    } else {
        for (const auto& X : S.Sizes)
            if (Extent(X) == S.Current) {
                Pick = &X;
                break;
            }
        // When the window's size is not among the candidates, the start outline is kept.
        if (!Pick) {
            Rect = StartRect;
            S.Moved = false;
            return;
        }
    }
    // Starting from StartRect keeps the edge opposite the dragged one fixed, and both dimensions
    // become the candidate's.
    Rect = StartRect;
    switch (S.HitCode) {
    case HTLEFT:
        Rect.left = Rect.right - Pick->Width;
        Rect.bottom = Rect.top + Pick->Height;
        break;
    case HTTOP:
        Rect.top = Rect.bottom - Pick->Height;
        Rect.right = Rect.left + Pick->Width;
        break;
    case HTBOTTOM:
        Rect.bottom = Rect.top + Pick->Height;
        Rect.right = Rect.left + Pick->Width;
        break;
    default:
        Rect.right = Rect.left + Pick->Width;
        Rect.bottom = Rect.top + Pick->Height;
        break;
    }
    S.Current = Extent(*Pick);
    // The wrap width is the client width, the inverse of W + 2 * Fx in SizingStart.
    S.ChosenRightX = Pick->Unwrapped ? 0 : Pick->Width - 2 * FrameX();
    S.Moved = !(Rect == StartRect);
}

void TCustomToolbar::SizingFinish(bool Accepted)
{
    // Only an accepted sizing commits the chosen width; the state is dropped in either case.
    if (Accepted && FSizing)
        FloatRightX = FSizing->ChosenRightX;
    FSizing.reset();
}

// =================================================================================================
// TToolbarSep

TToolbarSep::TToolbarSep(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // Separators are transparent, take no clicks and capture no mouse.
    ControlStyle.Exclude(csOpaque);
    ControlStyle.Exclude(csClickEvents);
    ControlStyle.Exclude(csCaptureMouse);
    SetBounds(0, 0, 6, 6);
}

void TToolbarSep::SetParent(TWinControl* AParent)
{
    // The check throws before reparenting, so the separator keeps its old parent.
    if (AParent && !dynamic_cast<TCustomToolbar*>(AParent))
        throw EInvalidOperation("TToolbarSep can only be placed on a TToolbar");
    TGraphicControl::SetParent(AParent);
}

void TToolbarSep::SetBlank(bool Value)
{
    if (Value == FBlank)
        return;
    FBlank = Value;
    Invalidate();
}

// A new length of the separator along the bar lays its toolbar out again.
static void ChangeSepSize(TToolbarSep* Sep, int& Size, int Value)
{
    if (Value == Size)
        return;
    Size = Value;
    if (auto* T = dynamic_cast<TCustomToolbar*>(Sep->Parent()))
        T->ArrangeControls();
}

void TToolbarSep::SetSizeHorz(int Value)
{
    ChangeSepSize(this, FSizeHorz, Value);
}

void TToolbarSep::SetSizeVert(int Value)
{
    ChangeSepSize(this, FSizeVert, Value);
}

void TToolbarSep::Paint()
{
    auto* T = dynamic_cast<TCustomToolbar*>(Parent());
    if (!T)
        return;
    TCanvas* C = Canvas();
    // In the designer a dotted box shows the separator's bounds. The pen and brush styles are then
    // restored for the etched line.
    if (IsDesigning(this)) {
        C->Pen()->SetColor(clBtnShadow);
        C->Pen()->SetStyle(psDot);
        C->Brush()->SetStyle(bsClear);
        C->Rectangle(0, 0, Width(), Height());
        C->Pen()->SetStyle(psSolid);
        C->Brush()->SetStyle(bsSolid);
    }
    if (FBlank)
        return;
    // A vertical dock gets a horizontal line; otherwise the line runs down the middle.
    if (T->Docked() && DockOrientation(T->DockedTo()) == doVertical)
        DrawEtchedLine(C, 0, Height() / 2 - 1, Width(), Height() / 2 - 1, 0, 1);
    else
        DrawEtchedLine(C, Width() / 2 - 1, 0, Width() / 2 - 1, Height(), 1, 0);
}

void TToolbarSep::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // A drag may start on a separator: the toolbar hears the press in its own coordinates.
    if (auto* T = dynamic_cast<TCustomToolbar*>(Parent()))
        T->MouseDown(Button, Shift, X + Left(), Y + Top());
}

TW_PUBLISH(TCustomToolbar, TCustomToolWindow)
{
    // Routes control insertions and removals to CMControlListChange, which keeps FControlOrder.
    Cls.Message(CM_CONTROLLISTCHANGE, &TCustomToolbar::CMControlListChange);
}

TW_PUBLISH(TToolbar, TCustomToolbar) {}

TW_PUBLISH(TToolbarSep, TGraphicControl)
{
    Cls.Bool("Blank", &TToolbarSep::Blank, &TToolbarSep::SetBlank).Default(false);
    Cls.Int("SizeHorz", &TToolbarSep::SizeHorz, &TToolbarSep::SetSizeHorz).Default(6);
    Cls.Int("SizeVert", &TToolbarSep::SizeVert, &TToolbarSep::SetSizeVert).Default(6);
}
