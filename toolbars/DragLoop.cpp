// The drag loop of a tool window: the outline that follows the mouse between the docks and
// floating, and the drop that docks or floats the bar where the outline is.
#include "toolbars/ToolWindowLoops.h"

#include <algorithm>

using namespace dockbars;

void TCustomToolWindow::RunMoveLoop(int X, int Y)
{
    TDragLoop(*this, X, Y).Run();
}

TDragLoop::TDragLoop(TCustomToolWindow& Window, int X, int Y) : TModalLoop(Window)
{
    const TRect Ins = Window.NonClientInsets(Window.FDocked ? Window.FDockedTo : nullptr);
    G = TPoint{X + Ins.left, Y + Ins.top};
    S = TPoint{Window.Width() - 1, Window.Height() - 1};
    Ctrl = GetKeyState(VK_CONTROL) < 0;
    Fx = Window.FrameX();
    Fy = Window.FrameY();
    C = TCustomToolWindow::CaptionHeight();
}

// The size of the outline floating (first) and in each dock of the form.
void TDragLoop::MeasurePlaces()
{
    {
        TSize F;
        Window.UpdateSize(TCustomToolWindow::usMeasure, Window.FDockedTo, F, nullptr);
        Sizes.push_back(TPlace{nullptr, TSize{F.cx + 2 * Fx, F.cy + C + 2 * Fy}});
    }
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Window.Owner());
    for (int I = 0; OwnerForm && I < OwnerForm->ComponentCount(); ++I)
        if (auto* D = dynamic_cast<TDock*>(OwnerForm->Components(I))) {
            Docks.push_back(D);
            TSize Z;
            if (D == Window.FDockedTo)
                Z = TSize{Window.ClientWidth(), Window.ClientHeight()};
            else
                Window.UpdateSize(TCustomToolWindow::usMeasure, Window.FDockedTo, Z, D);
            Z.cx += 4;
            Z.cy += 4;
            if (Window.FDragHandle) {
                if (DockOrientation(D) == doVertical)
                    Z.cy += 9;
                else
                    Z.cx += 9;
            }
            Sizes.push_back(TPlace{D, Z});
        }
}

TSize TDragLoop::SizeFor(TDock* D) const
{
    for (const TPlace& P : Sizes)
        if (P.Dock == D)
            return P.Size;
    return Sizes.front().Size;
}

// The outline of size Z for the mouse at P, keeping the grip where it was pressed.
TRect TDragLoop::Place(TPoint P, TSize Z) const
{
    return Bounds(P.x - MulDiv(Z.cx - 1, G.x, S.x), P.y - MulDiv(Z.cy - 1, G.y, S.y), Z.cx, Z.cy);
}

bool TDragLoop::HitDock(TDock* D, TPoint P) const
{
    TRect R = ScreenClientRect(D);
    const bool Vertical = DockOrientation(D) == doVertical;
    if (R.right <= R.left || R.bottom <= R.top) {
        if (Vertical)
            InflateRect(&R, 1, 0);
        else
            InflateRect(&R, 0, 1);
    }
    const int Ox = MulDiv(32, G.x, S.x), Oy = MulDiv(20, G.y, S.y);
    if (!(R.left - 32 + Ox <= P.x && P.x <= R.right - 1 + Ox))
        return false;
    if (Vertical && !(R.top <= P.y && P.y < R.bottom))
        return false;
    if (!(R.top - 20 + Oy <= P.y && P.y <= R.bottom - 1 + Oy))
        return false;
    TRect Outline = Place(P, SizeFor(D)), X;
    return IntersectRect(&X, &Outline, &R) != FALSE;
}

// The dock the outline goes into for the mouse at P: the first that takes the bar, by edge.
TDock* TDragLoop::DockAt(TPoint P) const
{
    TDock* Found = nullptr;
    if (!Ctrl)
        for (TDockPosition Pos : {dpTop, dpBottom, dpLeft, dpRight}) {
            if (!Window.DockableTo.Contains(Pos))
                continue;
            for (TDock* D : Docks) {
                if (D->Position() != Pos || !D->AllowDrag() || !HitDock(D, P))
                    continue;
                Found = D;
                bool Accept = true;
                if (D->OnRequestDock)
                    D->OnRequestDock(D, &Window, Accept);
                if (Accept)
                    break;
                Found = nullptr;
            }
        }
    return Found;
}

// A floating outline stays within reach on the work area.
TRect TDragLoop::FloatingOutline(TPoint P) const
{
    {
        RECT WA = WorkArea();
        P.x = std::clamp(P.x, static_cast<int>(WA.left), static_cast<int>(WA.right) - 1);
        P.y = std::clamp(P.y, static_cast<int>(WA.top), static_cast<int>(WA.bottom) - 1);
    }
    TRect R = Place(P, SizeFor(nullptr));
    RECT WA = WorkArea();
    RECT In = WA;
    InflateRect(&In, -(Fx + 4), -(Fy + 4));
    if (R.bottom < In.top)
        OffsetRect(&R, 0, In.top - R.bottom);
    if (R.top > In.bottom)
        OffsetRect(&R, 0, In.bottom - R.top);
    if (R.right < In.left)
        OffsetRect(&R, In.left - R.right, 0);
    if (R.left > In.right)
        OffsetRect(&R, In.right - R.left, 0);
    const int MinTop = WA.top + 4 - Fy - C;
    if (R.top < MinTop)
        OffsetRect(&R, 0, MinTop - R.top);
    return R;
}

// Moves the outline to the mouse at P.
void TDragLoop::Track(TPoint P)
{
    Target = DockAt(P);
    TRect R = Target ? Place(P, SizeFor(Target)) : FloatingOutline(P);
    Window.DrawDragFrame(Desk->DC, &R, HaveLast ? &Last : nullptr, Target != nullptr, LastDocked);
    Last = R;
    HaveLast = true;
    LastDocked = Target != nullptr;
}

void TDragLoop::EraseOutline()
{
    if (GetCapture() == Window.Handle())
        ReleaseCapture();
    if (HaveLast)
        Window.DrawDragFrame(Desk->DC, nullptr, &Last, false, LastDocked);
}

bool TDragLoop::Step(const MSG& M)
{
    if ((M.message == WM_KEYDOWN || M.message == WM_KEYUP) && M.wParam == static_cast<WPARAM>(VK_CONTROL)) {
        const bool Down = M.message == WM_KEYDOWN;
        if (Down != Ctrl) {
            Ctrl = Down;
            POINT P;
            GetCursorPos(&P);
            Track(P);
        }
        return true;
    }
    if (M.message == WM_MOUSEMOVE) {
        Track(M.pt);
        return true;
    }
    return false;
}

void TDragLoop::Run()
{
    MeasurePlaces();
    Desk.emplace();
    SetCapture(Window.Handle());
    try {
        POINT P0;
        GetCursorPos(&P0);
        Track(P0);
        Pump();
    } catch (...) {
        EraseOutline();
        throw;
    }
    EraseOutline();
    if (State == TLoopState::Accepted && HaveLast)
        Drop();
}

// Docks the bar into the row the outline's centre falls in, or floats it where the outline is.
void TDragLoop::Drop()
{
    if (Target) {
        TPoint O = Target->ClientOrigin();
        TRect R = Last;
        OffsetRect(&R, -O.x, -O.y);
        const bool Vertical = DockOrientation(Target) == doVertical;
        bool NewRow = false;
        int Row = Target->RowAtDropPoint(Vertical ? (R.left + R.right) / 2 : (R.top + R.bottom) / 2, NewRow);
        if (NewRow) {
            Target->InsertRow(Row);
        } else if (Window.FFullSize && Target->CountBarsInRow(Row, &Window) > 0) {
            // The full-size bar gets a row of its own below the one it was dropped on.
            Target->InsertRow(Row + 1);
            ++Row;
        }
        Window.FDockRow = Row;
        Window.FDockPos = Vertical ? R.top : R.left;
        Window.SetDockedTo(Target);
    } else {
        Window.FloatPosition = TPoint{Last.left, Last.top};
        Window.SetDockedTo(nullptr);
    }
    Window.KeepOnScreen(true);
}
