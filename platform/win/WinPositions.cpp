// Positions and sizes of windows, mapping points between them, and finding the window under
// a point.
#include "platform/win/WinWindowsPrivate.h"

#include <algorithm>

using namespace win;

// ---------------------------------------------------------------------------------------------
// Position and size

// Flags the layer adds to WINDOWPOS for WM_WINDOWPOSCHANGED: the client did not move / resize.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Resolves the flags against the window's current state, then sends WM_WINDOWPOSCHANGING, which
// may rewrite the position and the flags. It then applies z-order and asks WM_NCCALCSIZE for the
// client area. It stores the new rectangles, updates surfaces, invalidation and the host, and
// reports the result with WM_WINDOWPOSCHANGED. Returns FALSE only if the window is unknown or is
// destroyed before that last message.
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    // Filling in the current values makes Moved and Sized come out false below, unless the
    // WM_WINDOWPOSCHANGING handler changes them.
    if (Flags & SWP_NOMOVE) {
        X = W->Window.left;
        Y = W->Window.top;
    }
    if (Flags & SWP_NOSIZE) {
        Cx = W->Width();
        Cy = W->Height();
    }
    // A show or hide request for a window already in that state is dropped. It then counts as no
    // change for the surface drop of hidden children and for the activation test at the end.
    if ((Flags & SWP_SHOWWINDOW) && (W->Style & WS_VISIBLE))
        Flags &= ~SWP_SHOWWINDOW;
    if ((Flags & SWP_HIDEWINDOW) && !(W->Style & WS_VISIBLE))
        Flags &= ~SWP_HIDEWINDOW;
    if (W->Parent)
        Flags |= SWP_NOACTIVATE;

    WINDOWPOS WP;
    WP.hwnd = Wnd;
    WP.hwndInsertAfter = InsertAfter;
    WP.x = X;
    WP.y = Y;
    // Negative sizes become zero, both here and again after the handler, which may write negative
    // ones back.
    WP.cx = std::max(0, Cx);
    WP.cy = std::max(0, Cy);
    WP.flags = Flags;
    if (!(Flags & SWP_NOSENDCHANGING)) {
        SendMessage(Wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&WP));
        // The handler may destroy the window, so W is looked up again rather than reused.
        if (!(W = Find(Wnd)))
            return FALSE;
    }
    // Flags is reread so that flags changed by the handler decide the rest. The
    // SWP_NOMOVE/SWP_NOSIZE bits added next go only into WP for WM_WINDOWPOSCHANGED.
    Flags = WP.flags;
    WP.cx = std::max(0, WP.cx);
    WP.cy = std::max(0, WP.cy);
    RECT OldWindow = W->Window;
    RECT OldClient = W->Client;
    QPoint OldClientOrigin = ClientOrigin(W);
    RECT NewWindow = Bounds(WP.x, WP.y, WP.cx, WP.cy);
    // Moved compares only the top-left corner and Sized only width and height. For example, old
    // (10,10)-(110,60) and new x=20, y=10, cx=100, cy=50 give Moved true and Sized false.
    bool Moved = NewWindow.left != OldWindow.left || NewWindow.top != OldWindow.top;
    bool Sized = NewWindow.right - NewWindow.left != OldWindow.right - OldWindow.left ||
                 NewWindow.bottom - NewWindow.top != OldWindow.bottom - OldWindow.top;
    if (!Moved)
        WP.flags |= SWP_NOMOVE;
    if (!Sized)
        WP.flags |= SWP_NOSIZE;

    bool WasShown = IsShown(W);
    if (!(Flags & SWP_NOZORDER)) {
        // Topmost is toggled only for top-level windows; children are only reordered among their
        // siblings.
        if (InsertAfter == HWND_TOPMOST && !W->Parent)
            W->ExStyle |= WS_EX_TOPMOST;
        else if (InsertAfter == HWND_NOTOPMOST && !W->Parent)
            W->ExStyle &= ~WS_EX_TOPMOST;
        RaiseInSiblings(W, InsertAfter, !(Flags & SWP_NOOWNERZORDER));
    }

    RECT NewClient = OldClient;
    // Without a size or frame change the client rectangle is kept as it was. Client is stored
    // relative to the window's top-left corner.
    if (Sized || (Flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS NP;
        NP.rgrc[0] = NewWindow;
        NP.rgrc[1] = OldWindow;
        NP.rgrc[2] = OldClient;
        // Client is relative to the window, so it is moved by the old window origin to match the
        // coordinates of rgrc[0] and rgrc[1].
        OffsetRect(&NP.rgrc[2], OldWindow.left, OldWindow.top);
        NP.lppos = &WP;
        // Window is updated before WM_NCCALCSIZE so that the handler already sees the new window
        // rectangle.
        W->Window = NewWindow;
        SendMessage(Wnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&NP));
        if (!(W = Find(Wnd)))
            return FALSE;
        NewClient = NP.rgrc[0];
        OffsetRect(&NewClient, -NewWindow.left, -NewWindow.top);
        // A handler that returns an inverted rectangle yields an empty client area, not a negative
        // size.
        NewClient.right = std::max(NewClient.left, NewClient.right);
        NewClient.bottom = std::max(NewClient.top, NewClient.bottom);
    }
    W->Window = NewWindow;
    W->Client = NewClient;
    // RestoreRect follows only while the window is neither minimized nor maximized.
    if (!(W->Style & (WS_MINIMIZE | WS_MAXIMIZE)))
        W->RestoreRect = NewWindow;

    if (Flags & SWP_SHOWWINDOW)
        W->Style |= WS_VISIBLE;
    if (Flags & SWP_HIDEWINDOW)
        W->Style &= ~WS_VISIBLE;
    bool Shown = IsShown(W);

    int OldCW = OldClient.right - OldClient.left, OldCH = OldClient.bottom - OldClient.top;
    bool ClientSized = OldCW != W->ClientWidth() || OldCH != W->ClientHeight();
    bool ClientMoved = ClientOrigin(W) != OldClientOrigin;
    // These two bits tell WM_WINDOWPOSCHANGED handlers whether the client area itself moved or
    // resized, which can differ from the window.
    if (!ClientSized)
        WP.flags |= kNoClientSize;
    if (!ClientMoved)
        WP.flags |= kNoClientMove;

    if ((Flags & SWP_HIDEWINDOW) && W->Parent) {
        DropSurfaces(W);
    } else {
        if (Sized)
            EnsureSurface(W);
        if (Moved || Sized)
            FitSurfaces(W);
    }
    if (!(Flags & SWP_NOREDRAW)) {
        // A window that has just become shown is invalidated with its whole tree. After a resize,
        // the whole window is repainted if the frame changed, if CS_HREDRAW/CS_VREDRAW applies to
        // a changed dimension, or if the client moved inside the window. Otherwise only the newly
        // exposed part is added.
        if (Shown && !WasShown) {
            InvalidateTree(W);
        } else if (Sized || (Flags & SWP_FRAMECHANGED)) {
            UINT CS = W->Class->Class.style;
            bool Whole = (Flags & SWP_FRAMECHANGED) || ((CS & CS_HREDRAW) && W->ClientWidth() != OldCW) ||
                         ((CS & CS_VREDRAW) && W->ClientHeight() != OldCH) ||
                         NewClient.left != OldClient.left || NewClient.top != OldClient.top;
            if (Whole) {
                InvalidateWhole(W, true, true);
            } else {
                // For example, growing a 100x50 client to 120x50 exposes the strip x=100..120 over
                // the full height. Shrinking exposes nothing, so only the frame is repainted.
                QRegion Exposed(0, 0, W->ClientWidth(), W->ClientHeight());
                Exposed -= QRegion(0, 0, OldCW, OldCH);
                if (!Exposed.isEmpty()) {
                    W->Update += Exposed;
                    W->Erase = true;
                }
                W->NcPaint = true;
            }
        }
    }
    if (!W->Parent)
        SyncHost(W);
    SyncAttachedWidgets();
    if (TWindow* Top = Find(Root(Wnd)))
        UpdateHost(Top, QRect());
    // Only once the window is off the screen does the activation move on: what the next window
    // does on activation (a message box, say) must not show over a window that is gone.
    if (WasShown && !Shown)
        WindowHidden(Wnd);

    // WM_WINDOWPOSCHANGED reports the rectangle that was applied, not the one that was requested.
    WP.x = NewWindow.left;
    WP.y = NewWindow.top;
    WP.cx = NewWindow.right - NewWindow.left;
    WP.cy = NewWindow.bottom - NewWindow.top;
    SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    if (!(W = Find(Wnd)))
        return TRUE;
    // Only top-level, activatable windows that end up shown are activated, and only when this call
    // showed them or changed their z-order.
    if (!W->Parent && !(Flags & SWP_NOACTIVATE) && Shown && !(W->ExStyle & WS_EX_NOACTIVATE) &&
        ((Flags & SWP_SHOWWINDOW) || !(Flags & SWP_NOZORDER)))
        SetActiveWindow(Wnd);
    return TRUE;
}

// Delegates to SetWindowPos with the z-order left alone and no activation. A FALSE Repaint adds
// SWP_NOREDRAW, which skips every invalidation step there, but the host is still updated.
BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint)
{
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND Wnd, RECT* Rect)
{
    if (!Rect)
        return FALSE;
    // The desktop's rectangle is the screen, sized from the system metrics.
    if (IsDesktop(Wnd)) {
        *Rect = Bounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return TRUE;
    }
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    QRect R = ScreenWindowRect(W);
    *Rect = Bounds(R.x(), R.y(), R.width(), R.height());
    return TRUE;
}

BOOL GetClientRect(HWND Wnd, RECT* Rect)
{
    if (!Rect)
        return FALSE;
    if (IsDesktop(Wnd))
        return GetWindowRect(Wnd, Rect);
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    *Rect = Bounds(0, 0, W->ClientWidth(), W->ClientHeight());
    return TRUE;
}

namespace {

// Moves a point by the screen position of the window's client area, Sign times: 1 from client
// to screen, -1 back. The desktop's client area is the screen.
BOOL MoveByClientOrigin(HWND Wnd, POINT* Point, int Sign)
{
    if (!Point)
        return FALSE;
    if (IsDesktop(Wnd))
        return TRUE;
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    QPoint O = ClientOrigin(W);
    Point->x += Sign * O.x();
    Point->y += Sign * O.y();
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND Wnd, POINT* Point)
{
    return MoveByClientOrigin(Wnd, Point, 1);
}

BOOL ScreenToClient(HWND Wnd, POINT* Point)
{
    return MoveByClientOrigin(Wnd, Point, -1);
}

// Treats a null or desktop handle as the screen, whose client origin is (0,0). Points move by the
// difference of the two client origins. For example, From at (100,50) and To at (30,20) give Dx=70
// and Dy=30. The return packs Dx into the low word and Dy into the high word, each cut to 16 bits.
int MapWindowPoints(HWND From, HWND To, POINT* Points, UINT Count)
{
    QPoint A, B;
    if (From && !IsDesktop(From)) {
        TWindow* W = Find(From);
        if (!W)
            return 0;
        A = ClientOrigin(W);
    }
    if (To && !IsDesktop(To)) {
        TWindow* W = Find(To);
        if (!W)
            return 0;
        B = ClientOrigin(W);
    }
    int Dx = A.x() - B.x(), Dy = A.y() - B.y();
    // A null Points array skips the loop, but the offset is still returned.
    for (UINT I = 0; Points && I < Count; ++I) {
        Points[I].x += Dx;
        Points[I].y += Dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(Dx), static_cast<WORD>(Dy)));
}

namespace {

// The deepest shown, enabled window under a screen point inside W (W itself when no child is
// hit), skipping windows that answer HTTRANSPARENT.
HWND DeepestAt(HWND Wnd, POINT P, int* Hit)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return nullptr;
    // WM_NCHITTEST gets the point in screen coordinates. Its handler may destroy the window, hence
    // the second Find.
    int H = static_cast<int>(SendMessage(Wnd, WM_NCHITTEST, 0, PointToLParam(P.x, P.y)));
    if (!(W = Find(Wnd)))
        return nullptr;
    if (H == HTTRANSPARENT)
        return nullptr;
    if (H == HTCLIENT) {
        // The child list is copied because hit-testing sends messages that may change it.
        std::vector<HWND> Kids = W->Children;
        for (HWND K : Kids) {
            TWindow* KW = Find(K);
            if (!KW || !(KW->Style & WS_VISIBLE) || (KW->Style & WS_DISABLED))
                continue;
            // The visible region is moved by WindowOrigin into the coordinates of P before the
            // test.
            QRegion Vis = VisibleWindowRegion(KW).translated(WindowOrigin(KW));
            if (!Vis.contains(QPoint(P.x, P.y)))
                continue;
            // Children are tried in list order. If a child's subtree answers only HTTRANSPARENT,
            // the search goes on with the next child, and if all fail, this window is the result.
            if (HWND Deeper = DeepestAt(K, P, Hit))
                return Deeper;
        }
    }
    // Hit receives the code of the window that is returned, not of its parent.
    if (Hit)
        *Hit = H;
    return Wnd;
}

} // namespace

namespace win {
HWND HitWindow(HWND Top, POINT P, int* Hit)
{
    return DeepestAt(Top, P, Hit);
}
} // namespace win

HWND WindowFromPoint(POINT Point)
{
    // Top-level windows are tried in the order of TopLevels, and the first one whose hit test does
    // not end transparent wins. A transparent one lets the search fall through to the windows
    // after it.
    std::vector<HWND> List = WinSys().Table.TopLevels;
    for (HWND H : List) {
        TWindow* W = Find(H);
        if (!W || !IsShown(W) || (W->Style & WS_DISABLED))
            continue;
        if (!ScreenWindowRect(W).contains(QPoint(Point.x, Point.y)))
            continue;
        if (HWND R = DeepestAt(H, Point, nullptr))
            return R;
    }
    return nullptr;
}

HWND ChildWindowFromPointEx(HWND Parent, POINT Point, UINT Flags)
{
    TWindow* P = Find(Parent);
    if (!P)
        return nullptr;
    // Point is in the parent's client coordinates. A point outside the client area returns null
    // rather than the parent.
    if (Point.x < 0 || Point.y < 0 || Point.x >= P->ClientWidth() || Point.y >= P->ClientHeight())
        return nullptr;
    for (HWND K : P->Children) {
        TWindow* KW = Find(K);
        if (!KW)
            continue;
        if ((Flags & CWP_SKIPINVISIBLE) && !(KW->Style & WS_VISIBLE))
            continue;
        if ((Flags & CWP_SKIPDISABLED) && (KW->Style & WS_DISABLED))
            continue;
        if ((Flags & CWP_SKIPTRANSPARENT) && (KW->ExStyle & WS_EX_TRANSPARENT))
            continue;
        // Only direct children are tested, against their stored Window rectangle, and the first
        // match in list order is returned. If nothing matches, the parent itself is the result.
        if (PtInRect(&KW->Window, Point))
            return K;
    }
    return Parent;
}

HWND ChildWindowFromPoint(HWND Parent, POINT Point)
{
    return ChildWindowFromPointEx(Parent, Point, CWP_ALL);
}

BOOL AdjustWindowRectEx(RECT* Rect, DWORD Style, BOOL Menu, DWORD ExStyle)
{
    if (!Rect)
        return FALSE;
    TFrame F = FrameOf(Style, ExStyle, (Style & WS_CHILD) != 0, Menu != FALSE);
    // For example, a border and edge of 4 in total, a caption of 20 and no menu turn (0,0,100,100)
    // into (-4,-24,104,104), before any scroll-bar widths are added.
    int B = F.Border + F.Edge;
    Rect->left -= B;
    Rect->right += B;
    Rect->top -= B + F.Caption + F.Menu;
    Rect->bottom += B;
    if (Style & WS_VSCROLL)
        Rect->right += GetSystemMetrics(SM_CXVSCROLL);
    if (Style & WS_HSCROLL)
        Rect->bottom += GetSystemMetrics(SM_CYHSCROLL);
    return TRUE;
}
