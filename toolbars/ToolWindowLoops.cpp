// What the modal loops of a tool window share: the message pump, the desktop surface the
// outlines are drawn on and the outline itself, and the close-button loop.
#include "toolbars/ToolWindowLoops.h"

using namespace dockbars;

// Dispatches every pending WM_PAINT so windows finish repainting before the desktop is locked for
// outline drawing. GetMessage can still return WM_QUIT despite the filter; the quit is then posted
// again so the application's own loop sees it.
void FlushPaintMessages()
{
    MSG M;
    while (PeekMessage(&M, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        if (!GetMessage(&M, nullptr, WM_PAINT, WM_PAINT))
            return PostQuitMessage(static_cast<int>(M.wParam));
        DispatchMessage(&M);
    }
}

namespace dockbars {

// The order of the tests matters: Escape is checked before the whole key range, which would
// otherwise swallow it, and WM_LBUTTONUP is checked before the left-button presses. The last range
// covers the right and middle buttons' down, up and double-click messages.
TLoopAction CommonLoopAction(const MSG& M)
{
    if (M.message == WM_KEYDOWN && M.wParam == static_cast<WPARAM>(VK_ESCAPE))
        return TLoopAction::Cancel;
    if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST)
        return TLoopAction::Swallow;
    if (M.message == WM_LBUTTONUP)
        return TLoopAction::Accept;
    if (M.message == WM_LBUTTONDOWN || M.message == WM_LBUTTONDBLCLK)
        return TLoopAction::Cancel;
    if (M.message >= WM_RBUTTONDOWN && M.message <= WM_MBUTTONDBLCLK)
        return TLoopAction::Swallow;
    return TLoopAction::Dispatch;
}

bool NextLoopMessage(MSG& M)
{
    // GetMessage gives -1 on failure and 0 when it took WM_QUIT.
    BOOL R = GetMessage(&M, nullptr, 0, 0);
    if (R == -1)
        return false;
    if (R == 0) {
        // Reposting the quit with its exit code lets the outer message loop end the application
        // once this modal loop stops.
        PostQuitMessage(static_cast<int>(M.wParam));
        return false;
    }
    return true;
}

TDesktopDraw::TDesktopDraw()
{
    // Once the desktop is locked, windows cannot draw, so pending paints go out first. Only a DC
    // taken with DCX_LOCKWINDOWUPDATE may draw over the locked desktop.
    FlushPaintMessages();
    LockWindowUpdate(GetDesktopWindow());
    DC = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
}

TDesktopDraw::~TDesktopDraw()
{
    // GetDCEx may have failed and left DC null; the update lock is released in either case.
    if (DC)
        ReleaseDC(GetDesktopWindow(), DC);
    LockWindowUpdate(nullptr);
}

// When Step returns true, the message gets no other handling. Swallowed messages are dropped here
// without translation or dispatch.
void TModalLoop::Pump()
{
    MSG M;
    while (State == TLoopState::Tracking && GetCapture() == Window.Handle() && NextLoopMessage(M)) {
        if (Step(M))
            continue;
        TLoopAction A = CommonLoopAction(M);
        if (A == TLoopAction::Accept)
            State = TLoopState::Accepted;
        else if (A == TLoopAction::Cancel)
            State = TLoopState::Cancelled;
        else if (A == TLoopAction::Dispatch) {
            TranslateMessage(&M);
            DispatchMessage(&M);
        }
    }
}

} // namespace dockbars

// Inverts the new and old outlines in a single pass, so one call both erases the old frame and
// draws the new one. A null rectangle leaves that outline out. A docked outline is 1 pixel thick;
// a floating one is FrameX thick.
void TCustomToolWindow::DrawDragFrame(HDC DC, const TRect* NewRect, const TRect* OldRect, bool NewDocked,
                                      bool OldDocked)
{
    static const WORD Pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP Bits = CreateBitmap(8, 8, 1, 1, Pattern);
    HBRUSH Brush = CreatePatternBrush(Bits);
    auto FrameRegion = [&](const TRect& R, bool Docked) {
        const int T = Docked ? 1 : FrameX();
        HRGN Outer = CreateRectRgnIndirect(&R);
        TRect In = R;
        InflateRect(&In, -T, -T);
        HRGN Inner = CreateRectRgnIndirect(&In);
        CombineRgn(Outer, Outer, Inner, RGN_DIFF);
        DeleteObject(Inner);
        return Outer;
    };
    HRGN Region = CreateRectRgn(0, 0, 0, 0);
    // The two frame regions are combined by XOR. Pixels only in the old frame get inverted back,
    // pixels only in the new frame get inverted, and pixels in both were already inverted and stay
    // so.
    for (auto [R, Docked] : {std::pair{NewRect, NewDocked}, std::pair{OldRect, OldDocked}})
        if (R) {
            HRGN F = FrameRegion(*R, Docked);
            CombineRgn(Region, Region, F, RGN_XOR);
            DeleteObject(F);
        }
    // Clipping to the region makes the PatBlt over its bounding box invert only the region's
    // pixels.
    SelectClipRgn(DC, Region);
    RECT Box;
    GetClipBox(DC, &Box);
    HGDIOBJ OldBrush = SelectObject(DC, Brush);
    PatBlt(DC, Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top, PATINVERT);
    // The brush is deselected and the clip region reset before the GDI objects are deleted, since
    // an object still selected into a DC must not be deleted.
    SelectObject(DC, OldBrush);
    SelectClipRgn(DC, nullptr);
    DeleteObject(Region);
    DeleteObject(Brush);
    DeleteObject(Bits);
}

void TCustomToolWindow::RunCloseButtonLoop()
{
    TCloseButtonLoop(*this).Run();
}

void TCloseButtonLoop::Run()
{
    // The button shows pressed and the capture is taken before Pump runs, because Pump stops at
    // once when this window does not hold the capture.
    Window.FCloseButtonDown = true;
    Window.PaintFloatingFrame(nullptr, false, true, false);
    SetCapture(Window.Handle());
    // Finish runs on both a normal end and an exception, so the capture and the pressed look are
    // always given back.
    try {
        Pump();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    // Only an accepted loop hides the window and calls OnClose. A quit, a lost capture or a
    // release away from the button leaves the window as it was.
    if (State == TLoopState::Accepted) {
        Window.SetVisible(false);
        if (Window.OnClose)
            Window.OnClose(&Window);
    }
}

void TCloseButtonLoop::Finish()
{
    // The capture is released only while this window still holds it, since another window may have
    // taken it during the loop.
    if (Window.HandleAllocated() && GetCapture() == Window.Handle())
        ReleaseCapture();
    // Repaints only if the button still shows pressed; after a release outside it, Step has
    // already shown it raised.
    if (Window.FCloseButtonDown) {
        Window.FCloseButtonDown = false;
        Window.PaintFloatingFrame(nullptr, false, true, false);
    }
}

bool TCloseButtonLoop::Step(const MSG& M)
{
    if (M.message == WM_MOUSEMOVE) {
        RECT WR;
        GetWindowRect(Window.Handle(), &WR);
        TRect B = Window.CloseButtonRect();
        // M.pt is in screen coordinates; subtracting the window's top-left gives the window
        // coordinates of CloseButtonRect. Example: window at (100, 50) and cursor at (180, 60)
        // test the point (80, 10).
        const bool Inside = PtInRect(&B, POINT{M.pt.x - WR.left, M.pt.y - WR.top}) != FALSE;
        if (Inside != Window.FCloseButtonDown) {
            Window.FCloseButtonDown = Inside;
            Window.PaintFloatingFrame(nullptr, false, true, false);
        }
        return true;
    }
    if (M.message == WM_LBUTTONUP) {
        // This loop handles WM_LBUTTONUP itself, so CommonLoopAction's Accept never applies here.
        // A release is accepted only where the button shows pressed.
        State = Window.FCloseButtonDown ? TLoopState::Accepted : TLoopState::Cancelled;
        return true;
    }
    // Escape does not cancel the press: only where the button is released decides.
    return M.message == WM_KEYDOWN && M.wParam == static_cast<WPARAM>(VK_ESCAPE);
}
