// The dock: the strip along a form's edge that holds the docked bars in rows, its row layout and
// its background.
#include "toolbars/DockBarsPrivate.h"

#include <climits>

using namespace dockbars;

// Left and right docks give doVertical, top and bottom give doHorizontal; a null dock gives doNone
// instead of being dereferenced.
TDockOrientation DockOrientation(const TDock* Dock)
{
    if (!Dock)
        return doNone;
    return (Dock->Position() == dpLeft || Dock->Position() == dpRight) ? doVertical : doHorizontal;
}

// The first call with a zero count only asks for the number of entries; a null or empty palette
// yields nullptr. Otherwise the entries are copied into a new palette, which the caller then owns.
HPALETTE DuplicatePalette(HPALETTE Palette)
{
    if (!Palette)
        return nullptr;
    int N = GetPaletteEntries(Palette, 0, 0, nullptr);
    if (N <= 0)
        return nullptr;
    // The buffer holds the LOGPALETTE header plus room for N entries, because the entries follow
    // the header in one block.
    std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + static_cast<std::size_t>(N) * sizeof(PALETTEENTRY));
    auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    LP->palVersion = 0x300;
    LP->palNumEntries = static_cast<WORD>(N);
    GetPaletteEntries(Palette, 0, static_cast<UINT>(N), LP->palPalEntry);
    return CreatePalette(LP);
}

// =================================================================================================
// TDock

TDock::TDock(TComponent* AOwner) : TCustomControl(AOwner)
{
    // The owner must be a form, so the check runs before any member is built.
    if (!dynamic_cast<TCustomForm*>(AOwner))
        throw EInvalidOperation("TDock must be owned by a form");
    ControlStyle.Include(csAcceptsControls);
    // LayoutBars returns early while ArrangeLock is above zero, so SetAlign cannot lay out a
    // half-built dock; the explicit call after unlocking does the first layout.
    ++ArrangeLock;
    FBackground = new TBitmap;
    // Any edit to the owned bitmap then drops the transparent cache and repaints, through
    // BackgroundChanged.
    FBackground->OnChange = [this](TObject* Sender) { BackgroundChanged(Sender); };
    FColor = clBtnFace;
    SetAlign(alTop);
    --ArrangeLock;
    LayoutBars();
}

TDock::~TDock()
{
    // Marking the control as destroying first makes LayoutBars and ChangeBarList skip their work
    // while children detach. The cache is freed before the bitmap it was built from.
    Destroying();
    FBackgroundCache.reset();
    delete FBackground;
    FBackground = nullptr;
}

void TDock::SetParent(TWinControl* AParent)
{
    if (dynamic_cast<TCustomToolWindow*>(AParent) || dynamic_cast<TDock*>(AParent))
        throw EInvalidOperation("A TDock control cannot be placed inside a tool window or another TDock");
    TCustomControl::SetParent(AParent);
}

// LayoutBars is skipped while loading, so one layout is run once all stored properties are in
// place.
void TDock::Loaded()
{
    TCustomControl::Loaded();
    LayoutBars();
}

void TDock::SetPosition(TDockPosition Value)
{
    if (Value == FPosition)
        return;
    // The dock's orientation cannot change under bars that are already docked.
    if (ControlCount() > 0)
        throw EInvalidOperation("Cannot change Position of a TDock if it already contains controls");
    FPosition = Value;
    // Indexed by the enum value in the order dpTop, dpBottom, dpLeft, dpRight; for example dpLeft
    // (2) gives alLeft.
    static constexpr TAlign Aligns[] = {alTop, alBottom, alLeft, alRight};
    SetAlign(Aligns[Value]);
}

void TDock::SetAllowDrag(bool Value)
{
    if (Value == FAllowDrag)
        return;
    FAllowDrag = Value;
    // Each docked tool window that has a handle gets its frame recomputed and its controls
    // rearranged. Windows without a handle are only laid out afterwards.
    for (int I = 0; I < ControlCount(); ++I)
        if (auto* W = dynamic_cast<TCustomToolWindow*>(Controls(I)); W && W->HandleAllocated()) {
            RecomputeFrame(W->Handle());
            W->ArrangeControls();
        }
    LayoutBars();
}

void TDock::SetBackground(TBitmap* Value)
{
    // Copies into the dock's own bitmap, so the caller keeps ownership of Value.
    FBackground->Assign(Value);
}

void TDock::SetBackgroundOnToolbars(bool Value)
{
    if (Value == FBackgroundOnToolbars)
        return;
    FBackgroundOnToolbars = Value;
    InvalidateBackground();
}

void TDock::SetBackgroundTransparent(bool Value)
{
    if (Value == FBackgroundTransparent)
        return;
    FBackgroundTransparent = Value;
    // Transparency only changes output when there is a bitmap to draw.
    if (HasBackground())
        BackgroundChanged(nullptr);
}

void TDock::SetBoundLines(TDockBoundLines Value)
{
    if (Value == FBoundLines)
        return;
    FBoundLines = Value;
    // RecomputeFrame makes Windows ask WMNCCalcSize again, which is where the bound lines take
    // their pixels.
    if (HandleAllocated())
        RecomputeFrame(Handle());
}

void TDock::SetFixAlign(bool Value)
{
    if (Value == FFixAlign)
        return;
    FFixAlign = Value;
    LayoutBars();
}

void TDock::BackgroundChanged(TObject*)
{
    FBackgroundCache.reset();
    InvalidateBackground();
}

void TDock::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // At run time, clearing these class styles stops every resize from repainting the whole
    // window.
    if (!IsDesigning(this))
        Params.ClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TDock::VisibleChanging()
{
    // Any attempt to hide a visible dock throws, so the dock stays shown.
    if (Visible())
        throw EInvalidOperation("Cannot hide a TDock");
}

void TDock::AlignControls(TControl*, TRect&)
{
    // Every alignment request is answered by a full LayoutBars; the control and rect arguments are
    // ignored.
    LayoutBars();
}

bool TDock::HasBackground() const
{
    return FBackground && FBackground->Width() != 0 && FBackground->Height() != 0;
}

int TDock::HighestRow() const
{
    // The result is -1 with no bars, so loops over rows 0..HighestRow() then do nothing.
    int R = -1;
    for (TCustomToolWindow* B : FDockedBars)
        R = std::max(R, B->DockRow());
    return R;
}

int TDock::CountBarsInRow(int Row, const TCustomToolWindow* Except) const
{
    // Except lets a caller count the other bars in a row without counting the bar itself.
    int N = 0;
    for (TCustomToolWindow* B : FDockedBars)
        if (B != Except && B->DockRow() == Row)
            ++N;
    return N;
}

void TDock::InsertRow(int Row)
{
    // Every bar at Row or above moves up by one, which leaves Row empty for a newly placed bar.
    for (TCustomToolWindow* B : FDockedBars)
        if (B->FDockRow >= Row)
            ++B->FDockRow;
}

void TDock::BuildRowThickness()
{
    FRowThickness.clear();
    const TDockOrientation O = DockOrientation(this);
    for (int R = 0, H = HighestRow(); R <= H; ++R) {
        // A row is at least 8 thick. For example, bars of 22 and 26 in row 0 give 26.
        int T = 8;
        for (TCustomToolWindow* B : FDockedBars)
            if (B->DockRow() == R)
                T = std::max(T, B->GetBarThickness(O));
        FRowThickness.push_back(T);
    }
}

int TDock::RowThicknessOf(int Row, TCustomToolWindow* Bar)
{
    // Outside the table built by BuildRowThickness, the result falls back to Bar's own thickness,
    // or 0 with no bar.
    if (Row >= 0 && Row < static_cast<int>(FRowThickness.size()))
        return FRowThickness[static_cast<std::size_t>(Row)];
    return Bar ? Bar->GetBarThickness(DockOrientation(this)) : 0;
}

int TDock::RowAtDropPoint(int Pos, bool& NewRow)
{
    const int Highest = HighestRow();
    int T = 0;
    for (int R = 0; R <= Highest + 1; ++R) {
        // Row R spans T..B, with B = T + thickness + 4. The row past the last one is unbounded.
        // With two rows of 22: row 0 is 0..26 and row 1 is 26..52.
        const int B = R > Highest ? INT_MAX : T + RowThicknessOf(R, nullptr) + 4;
        // The first 5 pixels of a row ask for a new row before it. Tracing the rows above: Pos 3
        // gives a new row 0, Pos 10 gives row 0, Pos 24 gives a new row 1, and Pos 60 gives row 2
        // with NewRow false.
        if (Pos <= T + 5) {
            NewRow = true;
            return R;
        }
        if (Pos <= B - 5) {
            NewRow = false;
            return R;
        }
        T = B;
    }
    NewRow = false;
    return Highest + 1;
}

int TDock::RowAtPosition(int Pos)
{
    const int Highest = HighestRow();
    // Row edges are summed cumulatively. With rows of 22, Pos 25 gives row 0, Pos 26 gives row 1,
    // and Pos 52 or more gives 2, which is HighestRow() + 1.
    int Sum = 0;
    for (int R = 0; R <= Highest; ++R) {
        Sum += RowThicknessOf(R, nullptr) + 4;
        if (Sum > Pos)
            return R;
    }
    return Highest + 1;
}

void TDock::ChangeBarList(bool Inserting, TCustomToolWindow* Bar, bool BarIsVisible)
{
    std::vector<TCustomToolWindow*> Before = FDockedBars;
    // Removing first means a bar appears at most once. An invisible bar is only listed at design
    // time.
    FDockedBars.erase(std::remove(FDockedBars.begin(), FDockedBars.end(), Bar), FDockedBars.end());
    if (Inserting && (BarIsVisible || IsDesigning(this)))
        FDockedBars.push_back(Bar);
    // When the list is unchanged, or the dock is being destroyed, no layout or OnInsertRemoveBar
    // event happens.
    if (Before == FDockedBars || IsDestroying(this))
        return;
    LayoutBars();
    Bar->ArrangeControls();
    if (OnInsertRemoveBar)
        OnInsertRemoveBar(this, Inserting, Bar);
}

void TDock::SetDockSize(bool ClientAdjust, int NewWidth, int NewHeight)
{
    if (ClientAdjust) {
        // With ClientAdjust, the sizes are client sizes, and the frame taken by bound lines is
        // added back.
        NewWidth += Width() - ClientWidth();
        NewHeight += Height() - ClientHeight();
    }
    switch (FPosition) {
    case dpTop:
    case dpLeft:
        SetBounds(Left(), Top(), NewWidth, NewHeight);
        break;
    case dpBottom:
        // Bottom and right docks keep their far edge fixed. For example, Top 400 and Height 30
        // resized to 56 give Top 374.
        SetBounds(Left(), Top() + Height() - NewHeight, NewWidth, NewHeight);
        break;
    case dpRight:
        SetBounds(Left() + Width() - NewWidth, Top(), NewWidth, NewHeight);
        break;
    }
}

void TDock::LayoutBars()
{
    if (ArrangeLock > 0 || IsLoading(this) || IsDestroying(this))
        return;
    // The bars' own moves below come back as alignment requests: they are ours, not new work.
    DisableAlign();
    ++ArrangeLock;
    // Runs on every exit, including exceptions. It also drops the alignment flag that the bars'
    // own moves raised, so EnableAlign does not run layout again.
    struct TUnlock {
        TDock* D;
        ~TUnlock()
        {
            --D->ArrangeLock;
            D->ControlState.Exclude(csAlignmentNeeded);
            D->EnableAlign();
        }
    } Unlock{this};

    if (!IsDesigning(this) && HandleAllocated())
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    const bool Vertical = FPosition == dpLeft || FPosition == dpRight;
    if (FDockedBars.empty()) {
        // An empty dock collapses to 9 at design time, to 1 with FixAlign, and otherwise to 0
        // across its thickness.
        const int T = IsDesigning(this) ? 9 : (FFixAlign ? 1 : 0);
        if (Vertical)
            SetDockSize(false, T, Height());
        else
            SetDockSize(false, Width(), T);
        return;
    }
    auto& Bars = FDockedBars;
    auto Length = [Vertical](TCustomToolWindow* B) { return Vertical ? B->Height() : B->Width(); };
    // Sorting by row and then by position lets each later pass walk a row's bars in order.
    SortList(
        Bars,
        [](TCustomToolWindow* A, TCustomToolWindow* B, const void*) {
            if (A->DockRow() != B->DockRow())
                return A->DockRow() < B->DockRow() ? -1 : 1;
            if (A->DockPos() != B->DockPos())
                return A->DockPos() < B->DockPos() ? -1 : 1;
            return 0;
        },
        nullptr);
    if (LimitToOneRow)
        for (TCustomToolWindow* B : Bars)
            B->FDockRow = 0;
    // Blank rows go, so that the rows are numbered 0, 1, 2 ... without gaps.
    for (int R = 0; R <= HighestRow();) {
        // R only advances past a non-empty row. An empty row pulls every higher row down and is
        // checked again, so rows {0,2,5} become {0,1,3} and then {0,1,2}.
        if (CountBarsInRow(R, nullptr) > 0) {
            ++R;
            continue;
        }
        for (TCustomToolWindow* B : Bars)
            if (B->FDockRow > R)
                --B->FDockRow;
    }
    // A full-size bar keeps its row alone; the bars of a row are laid end to end in order.
    for (int R = 0; R <= HighestRow(); ++R) {
        int Pos = 0;
        for (TCustomToolWindow* B : Bars) {
            if (B->FDockRow != R)
                continue;
            // A full-size bar that shares its row pushes every other bar in that row and above one
            // row further, so it keeps row R alone.
            if (B->FullSize() && CountBarsInRow(R, B) > 0)
                for (TCustomToolWindow* Other : Bars)
                    if (Other != B && Other->FDockRow >= R)
                        ++Other->FDockRow;
            // A bar keeps its position if it starts past the previous bar's end, and is otherwise
            // butted against it. For example, after a bar 100 wide at 0, a bar at 60 moves to 100.
            if (B->FDockPos > Pos)
                Pos = B->FDockPos;
            else
                B->FDockPos = Pos;
            Pos += Length(B);
        }
    }
    BuildRowThickness();
    // A row that ends beyond the dock moves back inside by the excess of its last bar.
    const int ClientLen = Vertical ? ClientHeight() : ClientWidth();
    for (std::size_t K = 0; K < Bars.size(); ++K) {
        TCustomToolWindow* B = Bars[K];
        if (B->FullSize()) {
            B->FDockPos = 0;
            continue;
        }
        // The scan runs backward from the end of the list. The first bar in B's row whose end
        // passes ClientLen sets the shift, so every bar of an overflowing row moves back by the
        // same amount.
        for (std::size_t Q = Bars.size(); Q-- > K;) {
            TCustomToolWindow* E = Bars[Q];
            if (E->FDockRow != B->FDockRow)
                continue;
            int Excess = E->FDockPos + Length(E) - ClientLen;
            if (Excess > 0) {
                // Example with ClientLen 300: bars at 0 (width 100) and 150 (width 200) end at
                // 350. Both shift by 50, to -50 and 100, and the next pass clamps them to 0 and
                // 100.
                B->FDockPos -= Excess;
                break;
            }
        }
    }
    int Cross = 0;
    for (int R = 0, H = HighestRow(); R <= H; ++R) {
        const int Thickness = RowThicknessOf(R, nullptr);
        // Bars get Thickness + 4 across, and each row advances Cross by at least 8.
        const int Step = std::max(8, Thickness + 4);
        int Pos = 0;
        for (TCustomToolWindow* B : Bars) {
            if (B->FDockRow != R)
                continue;
            B->FDockPos = std::max(B->FDockPos, Pos);
            // The counter is raised around SetBounds and lowered on both the normal path and the
            // exception path, before rethrowing.
            ++B->FBoundsUpdating;
            try {
                if (!Vertical)
                    B->SetBounds(B->FDockPos, Cross, B->FullSize() ? ClientWidth() : B->Width(),
                                 Thickness + 4);
                else
                    B->SetBounds(Cross, B->FDockPos, Thickness + 4,
                                 B->FullSize() ? ClientHeight() : B->Height());
            } catch (...) {
                --B->FBoundsUpdating;
                throw;
            }
            --B->FBoundsUpdating;
            Pos = B->FDockPos + Length(B);
        }
        Cross += Step;
    }
    // The summed Cross becomes the client thickness. For example, two rows of 22 give 52.
    if (Vertical)
        SetDockSize(true, Cross, ClientHeight());
    else
        SetDockSize(true, ClientWidth(), Cross);
}

TBitmap* TDock::BackgroundSource()
{
    if (!FBackgroundTransparent)
        return FBackground;
    // The transparent copy is built once: the cache is filled with the dock's Color, and the
    // bitmap is drawn over it with its bottom-left pixel colour treated as transparent.
    // BackgroundChanged discards the copy whenever the bitmap, the colour or the transparency
    // changes.
    if (!FBackgroundCache) {
        const int W = FBackground->Width(), H = FBackground->Height();
        FBackgroundCache = std::make_unique<TBitmap>();
        FBackgroundCache->SetPalette(DuplicatePalette(FBackground->Palette()));
        FBackgroundCache->SetSize(W, H);
        TCanvas* C = FBackgroundCache->Canvas();
        C->Brush()->SetColor(Color());
        TRect R = Rect(0, 0, W, H);
        C->FillRect(R);
        C->BrushCopy(R, FBackground, R, FBackground->Canvas()->Pixels(0, H - 1));
    }
    return FBackgroundCache.get();
}

void TDock::DrawBackground(HDC DC, const TRect& ClipRect, const TRect& TileArea, const TRect* ExcludeRect)
{
    if (!HasBackground())
        return;
    TBitmap* Source = BackgroundSource();
    const int W = Source->Width(), H = Source->Height();
    // The saved DC state undoes both clip changes and is restored at the end.
    int Saved = SaveDC(DC);
    IntersectClipRect(DC, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom);
    if (ExcludeRect)
        ExcludeClipRect(DC, ExcludeRect->left, ExcludeRect->top, ExcludeRect->right, ExcludeRect->bottom);
    HPALETTE OldPal = nullptr;
    if (HPALETTE Pal = Source->Palette()) {
        OldPal = SelectPalette(DC, Pal, TRUE);
        RealizePalette(DC);
    }
    HDC Src = Source->Canvas()->Handle();
    // Tiles start at TileArea's top-left corner and step by the bitmap size. With a width of 32
    // and left -10, they land at -10, 22, 54 and so on.
    for (int X = TileArea.left; X < TileArea.right; X += W)
        for (int Y = TileArea.top; Y < TileArea.bottom; Y += H)
            BitBlt(DC, X, Y, W, H, Src, 0, 0, SRCCOPY);
    if (OldPal)
        SelectPalette(DC, OldPal, TRUE);
    RestoreDC(DC, Saved);
}

void TDock::InvalidateBackground()
{
    Invalidate();
    // The dock and every docked bar are repainted, both client and non-client areas.
    for (TCustomToolWindow* B : FDockedBars) {
        B->PostDockedNCRepaint();
        B->Invalidate();
    }
}

void TDock::Paint()
{
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    if (IsDesigning(this)) {
        C->Pen()->SetColor(clBtnShadow);
        C->Pen()->SetStyle(psDot);
        C->Brush()->SetStyle(bsClear);
        C->Rectangle(R);
        C->Pen()->SetStyle(psSolid);
        C->Brush()->SetStyle(bsSolid);
        // At design time, a dotted outline is drawn and the painted area shrinks by one pixel
        // inside it.
        InflateRect(&R, -1, -1);
    }
    if (HasBackground()) {
        TRect NonClient{};
        if (HandleAllocated()) {
            RECT WR;
            GetWindowRect(Handle(), &WR);
            TPoint O = ClientOrigin();
            // NonClient holds the client origin's offset inside the window, which is the width of
            // the bound lines.
            NonClient.left = O.x - WR.left;
            NonClient.top = O.y - WR.top;
        }
        // Offsetting by the dock's position and its frame anchors the tiles at the parent's
        // origin. For example, Top 30 with a top bound line starts the tiles at y -31.
        TRect Tiles =
            Rect(-(Left() + NonClient.left), -(Top() + NonClient.top), ClientWidth(), ClientHeight());
        DrawBackground(C->Handle(), R, Tiles, nullptr);
    } else {
        C->Brush()->SetColor(Color());
        C->FillRect(R);
    }
}

void TDock::WMMove(TWMMove Message)
{
    DefaultHandler(Message);
    // Tiles are anchored to the parent, so moving the dock changes which part of the pattern it
    // shows.
    if (HasBackground())
        InvalidateBackground();
}

void TDock::WMSize(TWMSize Message)
{
    DefaultHandler(Message);
    LayoutBars();
}

void TDock::WMNCCalcSize(TWMNCCalcSize Message)
{
    DefaultHandler(Message);
    RECT* R = Message.Rect();
    // Windows smaller than 2 pixels in either direction keep their whole client area.
    if (R->right - R->left < 2 || R->bottom - R->top < 2)
        return;
    // Each requested bound line takes one pixel from the client area on its side.
    if (FBoundLines.Contains(blTop))
        ++R->top;
    if (FBoundLines.Contains(blBottom))
        --R->bottom;
    if (FBoundLines.Contains(blLeft))
        ++R->left;
    if (FBoundLines.Contains(blRight))
        --R->right;
}

void TDock::WMNCPaint(TWMNCPaint Message)
{
    (void)Message;
    if (!HandleAllocated() || Width() < 2 || Height() < 2)
        return;
    HDC DC = FrameDC(Handle(), Message.RGN());
    const int W = Width(), H = Height();
    HBRUSH Shadow = GetSysColorBrush(COLOR_BTNSHADOW), Light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    RECT R;
    // Top and left lines use the shadow colour, and bottom and right lines use the highlight
    // colour, each one pixel wide across the whole window.
    if (FBoundLines.Contains(blTop)) {
        R = RECT{0, 0, W, 1};
        FillRect(DC, &R, Shadow);
    }
    if (FBoundLines.Contains(blLeft)) {
        R = RECT{0, 0, 1, H};
        FillRect(DC, &R, Shadow);
    }
    if (FBoundLines.Contains(blBottom)) {
        R = RECT{0, H - 1, W, H};
        FillRect(DC, &R, Light);
    }
    if (FBoundLines.Contains(blRight)) {
        R = RECT{W - 1, 0, W, H};
        FillRect(DC, &R, Light);
    }
    ReleaseDC(Handle(), DC);
}

void TDock::CMColorChanged(TMessage& Message)
{
    TCustomControl::CMColorChanged(Message);
    // The transparent cache is filled with Color, so a colour change rebuilds it.
    if (HasBackground())
        BackgroundChanged(nullptr);
}

void TDock::CMSysColorChange(TMessage& Message)
{
    TCustomControl::CMSysColorChange(Message);
    if (HasBackground())
        BackgroundChanged(nullptr);
}

// Listed in the same order as the Aligns table in SetPosition.
TW_ENUM(TDockPosition, "dpTop", "dpBottom", "dpLeft", "dpRight");
TW_ENUM(TDockBoundLine, "blTop", "blBottom", "blLeft", "blRight");

// Routes the move, size, frame and colour messages to the handlers above, and publishes the
// properties with their defaults.
TW_PUBLISH(TDock, TCustomControl)
{
    Cls.Message(WM_MOVE, &TDock::WMMove);
    Cls.Message(WM_SIZE, &TDock::WMSize);
    Cls.Message(WM_NCCALCSIZE, &TDock::WMNCCalcSize);
    Cls.Message(WM_NCPAINT, &TDock::WMNCPaint);
    Cls.Message(CM_COLORCHANGED, &TDock::CMColorChanged);
    Cls.Message(CM_SYSCOLORCHANGE, &TDock::CMSysColorChange);

    Cls.Enum("Position", &TDock::Position, &TDock::SetPosition).Default(dpTop);
    Cls.Bool("AllowDrag", &TDock::AllowDrag, &TDock::SetAllowDrag).Default(true);
    Cls.Object("Background", &TDock::Background, &TDock::SetBackground);
    Cls.Bool("BackgroundOnToolbars", &TDock::BackgroundOnToolbars, &TDock::SetBackgroundOnToolbars)
        .Default(true);
    Cls.Bool("BackgroundTransparent", &TDock::BackgroundTransparent, &TDock::SetBackgroundTransparent)
        .Default(false);
    Cls.Set("BoundLines", &TDock::BoundLines, &TDock::SetBoundLines);
    Cls.Bool("FixAlign", &TDock::FixAlign, &TDock::SetFixAlign).Default(false);
    Cls.Bool("LimitToOneRow", &TDock::LimitToOneRow).Default(false);
    Cls.Event("OnResize", &TDock::OnResize);
}
