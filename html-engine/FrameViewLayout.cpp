// The sizes of a frameset's frames: ROWS and COLS, the sharing out of the room, the placing of
// the children, and the dragging of the dividers between them.
#include "html-engine/FrameView.h"

#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A frame border wider than this is no border anyone draws; it only costs painting time.
constexpr int MaxFrameBorder = 100;
// A point this close to a frameset's own border belongs to the frameset outside it.
constexpr int EdgeSlack = 3;
// The pointer is over a divider when it is at most this far from it.
constexpr int DividerSlack = 4;

bool IsDigit(char C)
{
    // Only the ASCII digits count.
    return C >= '0' && C <= '9';
}

} // namespace

// Each entry is a code: a positive code is pixels (capped at 5000), -1 to -99 are star shares, and
// -101 and below are percentages as -(100 + p), with p capped at 900. For example, "100,20%,2*,*"
// gives {100, -120, -2, -1}. An empty entry or empty text gives a single share, so "" gives {-1}.
std::vector<int> ParseDimensions(const std::string& Text)
{
    std::vector<int> Dims;
    const std::size_t N = Text.size();
    std::size_t I = 0;
    // Entries past MaxDims are ignored.
    while (static_cast<int>(Dims.size()) < TSubFrameSet::MaxDims) {
        while (I < N && !IsDigit(Text[I]) && Text[I] != '*' && Text[I] != ',')
            ++I;
        int Code = -1; // one share: "*", or nothing at all
        if (I < N && IsDigit(Text[I])) {
            std::int64_t V = 0;
            // Digits past the twentieth are ignored, and the value is capped at one billion, so a
            // long number cannot overflow.
            for (int Digits = 0; I < N && IsDigit(Text[I]); ++I)
                if (Digits++ < 20)
                    V = std::min<std::int64_t>(V * 10 + (Text[I] - '0'), 1000000000);
            // Zero is raised to 1, so "0" means one pixel and "0*" means one share.
            V = std::max<std::int64_t>(1, V);
            while (I < N && Text[I] != '*' && Text[I] != '%' && Text[I] != ',')
                ++I;
            if (I < N && Text[I] == '*')
                Code = static_cast<int>(-std::min<std::int64_t>(99, V));
            else if (I < N && Text[I] == '%')
                Code = static_cast<int>(-std::min<std::int64_t>(1000, V + 100));
            else
                Code = static_cast<int>(std::min<std::int64_t>(V, 5000));
        } else if (I < N && Text[I] == '*') {
            ++I;
        }
        Dims.push_back(Code);
        while (I < N && Text[I] != ',')
            ++I;
        if (I >= N)
            break;
        ++I;
    }
    return Dims;
}

TFrameBase* TFrameBase::EnclosingPanel() const
{
    // Null when the parent is not a frame panel, which ends the passing of edge events upward.
    return dynamic_cast<TFrameBase*>(Parent());
}

void TFrame::EdgeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The point is moved into the parent's coordinates by adding this frame's offset.
    if (TFrameBase* P = EnclosingPanel())
        P->EdgeMouseDown(Sender, Button, Shift, X + Left(), Y + Top());
}

void TFrame::EdgeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    // A locked frame passes pointer moves up only while a drag is in progress, so hovering over it
    // shows no split cursor.
    if (ResizeLocked && !(MasterSet && MasterSet->DragOwner))
        return;
    if (TFrameBase* P = EnclosingPanel())
        P->EdgeMouseMove(Sender, Shift, X + Left(), Y + Top());
}

void TFrame::EdgeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (TFrameBase* P = EnclosingPanel())
        P->EdgeMouseUp(Sender, Button, Shift, X + Left(), Y + Top());
}

bool TFrame::GetResizeLocks(bool& LeftLocked, bool& RightLocked)
{
    // NORESIZE locks both sides of the frame at once.
    LeftLocked = RightLocked = ResizeLocked;
    return ResizeLocked;
}

void TFrame::SizeChildren(int ALeft, int ATop, int AHeight, int AWidth)
{
    // A frame with a viewer has nothing to size; only a nested set passes the sizes down.
    if (NestedSet)
        NestedSet->SizeChildren(ALeft, ATop, AHeight, AWidth);
}

void TSubFrameSet::EdgesFitDims()
{
    // Sizes the arrays to DimCount; Edges and EdgeLocked hold one more entry, for the far end, and
    // a new entry in Dims is a single share.
    const std::size_t N = static_cast<std::size_t>(DimCount);
    Dims.resize(N, -1);
    Sizes.resize(N, 0);
    Edges.resize(N + 1, 0);
    EdgeLocked.resize(N + 1, false);
}

void TSubFrameSet::ReadDimensions(TAttributeList* Attributes)
{
    if (!Attributes)
        return;
    TAttribute* A = nullptr;
    if (Attributes->Find(RowsSy, A)) {
        IsRows = true;
        Dims = ParseDimensions(A->Text);
        DimCount = static_cast<int>(Dims.size());
    }
    // COLS is used only when ROWS gave at most one entry, so ROWS="*" with COLS="50,*" splits into
    // columns.
    if (Attributes->Find(ColsSy, A) && DimCount <= 1) {
        IsRows = false;
        Dims = ParseDimensions(A->Text);
        DimCount = static_cast<int>(Dims.size());
    }
    EdgesFitDims();
    // Only the top set reads the border attributes; nested sets use the master's width.
    if (this != static_cast<TSubFrameSet*>(MasterSet))
        return;
    for (int I = 0; I < Attributes->Count(); ++I) {
        A = Attributes->Attr(I);
        if (A->Which != BorderSy && A->Which != FrameBorderSy)
            continue;
        BorderWidth = std::clamp(A->Value, 0, MaxFrameBorder);
        // The outer bevel makes up for a thin border: a width of 0 gives 2, 1 gives 1, and 2 or
        // more gives none. When both attributes are present, the last one read wins.
        OuterBevel = std::max(2 - BorderWidth, 0);
        if (OuterBevel > 0) {
            SetBevelOuter(bvLowered);
            SetBevelWidth(OuterBevel);
        }
    }
}

void TSubFrameSet::SizeChildren(int ALeft, int ATop, int AHeight, int AWidth)
{
    EdgesFitDims();
    const int Extent = std::max(0, IsRows ? AHeight : AWidth);
    std::int64_t Fixed = 0, PercentSum = 0, Shares = 0;
    for (int Code : Dims) {
        if (Code > 0)
            Fixed += Code;
        else if (Code <= -101)
            PercentSum += -Code - 100;
        else
            Shares += -Code;
    }
    // Pixel codes are served first; percentages then take their part of the whole extent, at most
    // Rest, and the shares split what is left.
    const std::int64_t Rest = Extent - Fixed;
    auto Scaled = [](std::int64_t N, std::int64_t Num, std::int64_t Den) {
        // This rounds N*Num/Den to the nearest integer, with halves going down by the integer
        // division: Scaled(500, 20, 100) gives 100.
        return Den > 0 ? static_cast<int>((N * Num * 2 + Den) / (2 * Den)) : 0;
    };
    if (Rest > 0) {
        const std::int64_t PercentPixels = std::min<std::int64_t>(Scaled(Extent, PercentSum, 100), Rest);
        // With Extent 500 and {100, -120, -2, -1}, Rest is 400, the percentages take 100, and Unit
        // is 300/3 = 100, giving sizes {100, 100, 200, 100}; any remainder of the division is left
        // unassigned.
        const std::int64_t Unit = Shares > 0 ? (Rest - PercentPixels) / Shares : 0;
        for (std::size_t K = 0; K < Dims.size(); ++K) {
            const int Code = Dims[K];
            if (Code > 0)
                Sizes[K] = Code;
            else if (Code <= -101)
                Sizes[K] = Scaled(-Code - 100, PercentPixels, PercentSum);
            else
                Sizes[K] = static_cast<int>(-Code * Unit);
        }
    } else {
        // Too little room: the pixel sizes shrink in proportion, the rest get nothing.
        for (std::size_t K = 0; K < Dims.size(); ++K)
            Sizes[K] = Dims[K] > 0 ? Scaled(Dims[K], Extent, Fixed) : 0;
    }
    std::int64_t Total = 0;
    for (int S : Sizes)
        Total += S;
    // SizeTotal is the base that PlaceChildren and EdgeMouseUp scale against.
    SizeTotal = static_cast<int>(std::min<std::int64_t>(Total, 1 << 30));
    int Before = 0;
    // Only children that have a dimension, and dimensions that have a child, are passed down; the
    // bounds themselves are set later by PlaceChildren.
    for (int K = 0; K < std::min(Children.Count(), DimCount); ++K) {
        const int S = Sizes[static_cast<std::size_t>(K)];
        if (IsRows)
            Child(K)->SizeChildren(ALeft, ATop + Before, S, AWidth);
        else
            Child(K)->SizeChildren(ALeft + Before, ATop, AHeight, S);
        Before += S;
    }
}

void TSubFrameSet::PlaceChildren()
{
    EdgesFitDims();
    TRect R = ClientRect();
    R.left += OuterBevel;
    R.top += OuterBevel;
    R.right = std::max(R.left, R.right - OuterBevel);
    R.bottom = std::max(R.top, R.bottom - OuterBevel);
    const int Extent = IsRows ? R.bottom - R.top : R.right - R.left;
    int Sum = 0;
    Edges[0] = 0;
    for (int K = 0; K < DimCount; ++K) {
        // With nothing to share out every child is empty (never a negative size).
        const int E =
            SizeTotal > 0 ? std::max(0, MulDiv(Sizes[static_cast<std::size_t>(K)], Extent, SizeTotal)) : 0;
        if (K < Children.Count()) {
            if (IsRows)
                Child(K)->SetBounds(R.left, R.top + Sum, R.right - R.left, E);
            else
                Child(K)->SetBounds(R.left + Sum, R.top, E, R.bottom - R.top);
        }
        Sum += E;
        Edges[static_cast<std::size_t>(K) + 1] = Sum;
    }
}

void TSubFrameSet::Resize()
{
    TFrameBase::Resize();
    // The children are placed again from the stored Sizes whenever the set is resized.
    PlaceChildren();
}

bool TSubFrameSet::GetResizeLocks(bool& LeftLocked, bool& RightLocked)
{
    EdgesFitDims();
    LeftLocked = RightLocked = false;
    bool Any = false;
    for (int K = 0; K < Children.Count() && K < DimCount; ++K) {
        bool L = false, R = false;
        if (!Child(K)->GetResizeLocks(L, R))
            continue;
        Any = true;
        // A locked child locks the dividers on both of its sides.
        EdgeLocked[static_cast<std::size_t>(K)] = true;
        EdgeLocked[static_cast<std::size_t>(K) + 1] = true;
        // The first and last children report locks outward, so the enclosing set can lock the
        // edges it shares with this set.
        if (K == 0)
            LeftLocked = true;
        if (K == Children.Count() - 1)
            RightLocked = true;
    }
    return Any;
}

bool TSubFrameSet::NearEdge(int X, int Y) const
{
    // Within 3 pixels of any side of the set's own area.
    return std::abs(X) <= EdgeSlack || std::abs(X - Width()) <= EdgeSlack || std::abs(Y) <= EdgeSlack ||
           std::abs(Y - Height()) <= EdgeSlack;
}

TRect TSubFrameSet::DragLineAt(int X, int Y) const
{
    // The line is two pixels thick at the pointer and spans the whole set, in screen coordinates
    // because it is drawn on the screen's device context.
    const TPoint P = ClientToScreen(TPoint{X, Y});
    const TPoint Origin = ClientToScreen(TPoint{0, 0});
    if (IsRows)
        return TRect{Origin.x, P.y - 1, Origin.x + Width(), P.y + 1};
    return TRect{P.x - 1, Origin.y, P.x + 1, Origin.y + Height()};
}

void TSubFrameSet::MoveDragLine(const TRect* From, const TRect* To)
{
    // One pass over the overlay: drawing a focus rectangle again takes it away.
    HDC DC = GetDC(nullptr);
    for (const TRect* L : {From, To})
        if (L) {
            RECT R{L->left, L->top, L->right, L->bottom};
            DrawFocusRect(DC, &R);
        }
    ReleaseDC(nullptr, DC);
    // An erase-only call leaves DragLine holding the erased line.
    if (To)
        DragLine = *To;
}

void TSubFrameSet::EdgeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    if (!MasterSet)
        return;
    TFrameBase* Outer = EnclosingPanel();
    TSubFrameSet* Dragging = MasterSet->DragOwner;
    // A drag belongs to the frameset it started in, however far inside the pointer is.
    if (Outer && ((Dragging && Dragging != this) || (!Dragging && NearEdge(X, Y)))) {
        Outer->EdgeMouseMove(Sender, Shift, X + Left(), Y + Top());
        return;
    }
    auto* SenderControl = dynamic_cast<TControl*>(Sender);
    // While this set drags, a move only redraws the line; the edges change on release.
    if (Dragging == this) {
        const TRect Line = DragLineAt(X, Y);
        if (Line != DragLine) // the overlay's own pointer notices repeat the position
            MoveDragLine(&DragLine, &Line);
        return;
    }
    if (Dragging)
        return;
    const int C = Across(X, Y);
    HotEdge = 0;
    int Best = 0;
    // Only the inner dividers, 1 to DimCount - 1, are candidates, so HotEdge stays 0 when the set
    // has a single dimension.
    for (int K = 1; K < DimCount; ++K) {
        const int D = std::abs(C - Edges[static_cast<std::size_t>(K)]);
        if (HotEdge == 0 || D < Best) {
            HotEdge = K;
            Best = D;
        }
    }
    const TCursor Plain = MasterSet->Host ? MasterSet->Host->Cursor() : crIBeam;
    if (SenderControl) {
        // The split cursor shows only within 4 pixels of the nearest divider, and never on a
        // locked one.
        if (HotEdge == 0 || Best > DividerSlack || EdgeLocked[static_cast<std::size_t>(HotEdge)])
            SenderControl->SetCursor(Plain);
        else
            SenderControl->SetCursor(IsRows ? crVSplit : crHSplit);
    }
    // On the top set with no divider nearby, the set and the sender both get the plain cursor.
    if (this == static_cast<TSubFrameSet*>(MasterSet) && (HotEdge == 0 || HotEdge == DimCount)) {
        if (SenderControl)
            SenderControl->SetCursor(Plain);
        SetCursor(Plain);
    }
}

void TSubFrameSet::EdgeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft || !MasterSet)
        return;
    // A press near the set's own border belongs to a divider of the enclosing set.
    if (NearEdge(X, Y)) {
        if (TFrameBase* Outer = EnclosingPanel())
            Outer->EdgeMouseDown(Sender, Button, Shift, X + Left(), Y + Top());
        return;
    }
    auto* SenderControl = dynamic_cast<TControl*>(Sender);
    // A drag starts only when the last move left a split cursor on the sender and HotEdge names an
    // inner divider.
    if (!SenderControl || (SenderControl->Cursor() != crVSplit && SenderControl->Cursor() != crHSplit) ||
        HotEdge <= 0 || HotEdge >= DimCount)
        return;
    MasterSet->DragOwner = this;
    // The pointer stays between the neighbouring dividers while it drags.
    const auto Lo = Edges[static_cast<std::size_t>(HotEdge) - 1] + 1 + OuterBevel;
    const auto Hi = Edges[static_cast<std::size_t>(HotEdge) + 1] - 1 + OuterBevel;
    TRect Allowed = IsRows ? TRect{0, Lo, Width(), Hi + 1} : TRect{Lo, 0, Hi + 1, Height()};
    const TPoint TL = ClientToScreen(TPoint{Allowed.left, Allowed.top});
    const TPoint BR = ClientToScreen(TPoint{Allowed.right, Allowed.bottom});
    RECT Clip{TL.x, TL.y, BR.x, BR.y};
    // The pointer is confined on screen until the release calls ClipCursor(nullptr).
    ClipCursor(&Clip);
    const TRect Line = DragLineAt(X, Y);
    MoveDragLine(nullptr, &Line);
}

void TSubFrameSet::EdgeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft || !MasterSet)
        return;
    // A release that is not this set's own drag is passed outward to the set that owns it.
    if (MasterSet->DragOwner != this) {
        if (TFrameBase* Outer = EnclosingPanel())
            Outer->EdgeMouseUp(Sender, Button, Shift, X + Left(), Y + Top());
        return;
    }
    MasterSet->DragOwner = nullptr;
    MoveDragLine(&DragLine, nullptr);
    ClipCursor(nullptr);
    const std::size_t H = static_cast<std::size_t>(HotEdge);
    // The divider is clamped between its neighbours, so a child can shrink to zero but the order
    // of the dividers cannot change.
    Edges[H] = std::clamp(Across(X, Y), Edges[H - 1], Edges[H + 1]);
    const int Far = Edges[static_cast<std::size_t>(DimCount)];
    // The pixel spans are turned back into SizeTotal units, so the proportions survive later
    // resizes. Edges {0, 100, 250} with SizeTotal 500 give Sizes {200, 300}.
    for (std::size_t K = 0; K < static_cast<std::size_t>(DimCount); ++K)
        Sizes[K] = Far > 0 ? std::max(0, MulDiv(Edges[K + 1] - Edges[K], SizeTotal, Far)) : 0;
    PlaceChildren();
    Invalidate();
}

void TFrameSet::Resize()
{
    TFrameBase::Resize();
    ResizeTop();
}

void TFrameSet::ResizeTop()
{
    TRect R = ClientRect();
    // The bevel is taken from both sides, and the room never goes below zero.
    const int W = std::max(0, R.right - R.left - 2 * OuterBevel);
    const int H = std::max(0, R.bottom - R.top - 2 * OuterBevel);
    // The children are shared out again only when the inner size has changed.
    if (W != LastWidth || H != LastHeight) {
        SizeChildren(R.left + OuterBevel, R.top + OuterBevel, H, W);
        PlaceChildren();
    }
    LastWidth = W;
    LastHeight = H;
}
