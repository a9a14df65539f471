// The size loop of a floating tool window: the outline that follows the mouse from the frame
// part pressed, kept to the window's minimum size and shaped by the window's SizingTrack.
#include "toolbars/ToolWindowLoops.h"

using namespace dockbars;

void TCustomToolWindow::RunSizeLoop(int HitCode, bool& Accepted, TRect& NewBounds)
{
    // Accepted comes straight from Run, and NewBounds is written only when the loop was accepted.
    Accepted = TSizeLoop(*this, HitCode).Run(NewBounds);
}

TSizeLoop::TSizeLoop(TCustomToolWindow& Window, int HitCode) : TModalLoop(Window), HitCode(HitCode)
{
    // QueryMinimumSize gives a minimum client size; the non-client size is added so that MinW and
    // MinH bound the outer rectangle that Resized builds.
    Window.QueryMinimumSize(MinW, MinH);
    const TSize Nc = Window.NonClientSize();
    MinW += Nc.cx;
    MinH += Nc.cy;
    // Each corner code sets two flags; e.g. HTTOPLEFT sets MoveLeft and MoveTop, and HTRIGHT sets
    // only MoveRight.
    MoveLeft = HitCode == HTLEFT || HitCode == HTTOPLEFT || HitCode == HTBOTTOMLEFT;
    MoveRight = HitCode == HTRIGHT || HitCode == HTTOPRIGHT || HitCode == HTBOTTOMRIGHT;
    MoveTop = HitCode == HTTOP || HitCode == HTTOPLEFT || HitCode == HTTOPRIGHT;
    MoveBottom = HitCode == HTBOTTOM || HitCode == HTBOTTOMLEFT || HitCode == HTBOTTOMRIGHT;
}

// The start rectangle with the pressed edges moved by the mouse's way from the press to P.
TRect TSizeLoop::Resized(POINT P) const
{
    TRect R = Start;
    // The offset is always taken from the press point P0 and applied to Start, so each step
    // rebuilds the rectangle without adding up rounding from earlier moves.
    const int Dx = P.x - P0.x, Dy = P.y - P0.y;
    if (MoveLeft)
        R.left += Dx;
    if (MoveRight)
        R.right += Dx;
    if (MoveTop)
        R.top += Dy;
    if (MoveBottom)
        R.bottom += Dy;
    // Under the minimum, the edge being dragged is pinned so the opposite edge stays put; e.g.
    // Start left 100 and right 200 with MinW 60, dragged left by 70 to 170, gives left 140.
    if (R.right - R.left < MinW) {
        if (MoveLeft)
            R.left = R.right - MinW;
        else
            R.right = R.left + MinW;
    }
    if (R.bottom - R.top < MinH) {
        if (MoveTop)
            R.top = R.bottom - MinH;
        else
            R.bottom = R.top + MinH;
    }
    return R;
}

bool TSizeLoop::Step(const MSG& M)
{
    if (M.message != WM_MOUSEMOVE)
        return false;
    // A repeated move to the same point is consumed without a redraw.
    if (M.pt == LastP)
        return true;
    LastP = M.pt;
    TRect R = Resized(M.pt);
    // SizingTrack may reshape R before drawing; Cur keeps the last drawn rectangle so
    // DrawDragFrame can erase it while drawing the new one.
    Window.SizingTrack(R, Start);
    Window.DrawDragFrame(Desk->DC, &R, &Cur, false, false);
    Cur = R;
    return true;
}

bool TSizeLoop::Run(TRect& NewBounds)
{
    // SizingStart runs before capture is taken, and each way out of Run calls SizingFinish once:
    // false from the catch, otherwise with the loop's result.
    Window.SizingStart(HitCode);
    bool Drawn = false;
    {
        Desk.emplace();
        SetCapture(Window.Handle());
        if (Window.FClipCursorWhileSizing) {
            RECT WA = WorkArea();
            ClipCursor(&WA);
        }
        // The destructor of TRelease gives up capture, only if this window still holds it, and
        // lifts the cursor clip, whether the block ends normally or by an exception.
        struct TRelease {
            TCustomToolWindow* W;
            ~TRelease()
            {
                if (W->HandleAllocated() && GetCapture() == W->Handle())
                    ReleaseCapture();
                ClipCursor(nullptr);
            }
        } Release{&Window};
        RECT WR;
        GetWindowRect(Window.Handle(), &WR);
        // Start is in screen coordinates, like the cursor positions that Resized compares with it.
        Start = WR;
        Cur = Start;
        GetCursorPos(&P0);
        LastP = P0;
        try {
            Window.DrawDragFrame(Desk->DC, &Cur, nullptr, false, false);
            // Drawn records that the first outline is on screen, so the erase in either path
            // happens only after a draw.
            Drawn = true;
            Pump();
        } catch (...) {
            if (Drawn)
                Window.DrawDragFrame(Desk->DC, nullptr, &Cur, false, false);
            Window.SizingFinish(false);
            throw;
        }
        // Passing nullptr as the new rectangle and Cur as the old one erases the last outline
        // before capture is released.
        if (Drawn)
            Window.DrawDragFrame(Desk->DC, nullptr, &Cur, false, false);
    }
    // Desk is reset only after the inner block has ended, so Release has already run by then.
    Desk.reset();
    // Only the Accepted state applies the new bounds; any other end of the loop leaves the window
    // as it was.
    const bool Accepted = State == TLoopState::Accepted;
    Window.SizingFinish(Accepted);
    if (Accepted)
        NewBounds = Cur;
    return Accepted;
}
