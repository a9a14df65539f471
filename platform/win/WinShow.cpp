// Showing, hiding, minimising, maximising and enabling windows.
#include "platform/win/WinWindowsPrivate.h"

using namespace win;

// ---------------------------------------------------------------------------------------------
// Showing and enabling

namespace win {
// Picks the window to activate when Leaving gives up activation. It takes the owner if that is
// shown and enabled. Otherwise it takes the first entry of TopLevels that is shown, enabled,
// neither WS_EX_NOACTIVATE nor WS_EX_TOOLWINDOW, not Leaving itself and not under Leaving by
// IsDescendant. It returns nullptr when none qualifies.
HWND NextToActivate(HWND Leaving)
{
    TWindow* L = Find(Leaving);
    if (L && L->Owner)
        if (TWindow* O = Find(L->Owner); O && IsShown(O) && !(O->Style & WS_DISABLED))
            return O->Handle;
    for (HWND H : WinSys().Table.TopLevels) {
        TWindow* W = Find(H);
        if (H != Leaving && W && IsShown(W) && !(W->Style & WS_DISABLED) &&
            !(W->ExStyle & WS_EX_NOACTIVATE) && !(W->ExStyle & WS_EX_TOOLWINDOW) && !IsDescendant(Leaving, H))
            return H;
    }
    return nullptr;
}

} // namespace win

namespace {

// The normal rect is saved only from the normal state, so maximising a minimised window keeps the
// rect it had before minimising. The style changes before FrameOf is asked, so the frame is
// measured for the maximised style.
void Maximize(HWND Wnd, bool Activate)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    if (!(W->Style & (WS_MAXIMIZE | WS_MINIMIZE)))
        W->RestoreRect = W->Window;
    W->Style = (W->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    RECT R;
    // A child fills its parent's client area with its border, edge and caption pushed outside, so
    // only its client area shows. A top-level fills the work area, grown by its border when
    // sizable.
    if (W->Parent) {
        GetClientRect(W->Parent, &R);
        TFrame F = FrameOf(W->Style, W->ExStyle, true, false);
        InflateRect(&R, F.Border + F.Edge, F.Border + F.Edge);
        R.top -= F.Caption;
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
        TFrame F = FrameOf(W->Style, W->ExStyle, false, W->Menu != nullptr);
        if (F.Sizable)
            InflateRect(&R, F.Border, F.Border);
    }
    W->Style |= WS_VISIBLE;
    SetWindowPos(Wnd, HWND_TOP, R.left, R.top, R.right - R.left, R.bottom - R.top,
                 SWP_FRAMECHANGED | (Activate ? 0 : SWP_NOACTIVATE));
    // SetWindowPos sends messages, so the window is looked up again before WM_SIZE goes out.
    if ((W = Find(Wnd)))
        SendMessage(Wnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(W->ClientWidth(), W->ClientHeight()));
}

void Minimize(HWND Wnd, bool Activate)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    if (!(W->Style & (WS_MAXIMIZE | WS_MINIMIZE)))
        W->RestoreRect = W->Window;
    // RestoreMaximised is taken only on the first minimise, because a second minimise would read
    // WS_MAXIMIZE already cleared and lose it.
    if (!(W->Style & WS_MINIMIZE))
        W->RestoreMaximised = (W->Style & WS_MAXIMIZE) != 0;
    bool WasActive = GetActiveWindow() == Wnd;
    W->Style = (W->Style | WS_MINIMIZE | WS_VISIBLE) & ~WS_MAXIMIZE;
    int Wd = GetSystemMetrics(SM_CXMINIMIZED), Ht = GetSystemMetrics(SM_CYMINIMIZED);
    RECT R;
    // A minimised child sits at the bottom-left of its parent's client area: a client bottom of
    // 300 and a height of 24 give a top of 276. A top-level is parked at -32000, -32000, and the
    // move never activates.
    if (W->Parent) {
        RECT PC;
        GetClientRect(W->Parent, &PC);
        R = Bounds(0, PC.bottom - Ht, Wd, Ht);
    } else {
        R = Bounds(-32000, -32000, Wd, Ht);
    }
    SetWindowPos(Wnd, nullptr, R.left, R.top, Wd, Ht, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!(W = Find(Wnd)))
        return;
    SendMessage(Wnd, WM_SIZE, SIZE_MINIMIZED, 0);
    (void)WasActive;
    (void)Activate;
}

void Restore(HWND Wnd, bool Activate)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    // RestoreRect is the rect kept by Maximize, Minimize or SetWindowPlacement. The whole window
    // is invalidated afterwards.
    RECT R = W->RestoreRect;
    W->Style = (W->Style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_VISIBLE;
    SetWindowPos(Wnd, HWND_TOP, R.left, R.top, R.right - R.left, R.bottom - R.top,
                 SWP_FRAMECHANGED | (Activate ? 0 : SWP_NOACTIVATE));
    if ((W = Find(Wnd)))
        InvalidateWhole(W, true, true);
}

} // namespace

// Returns the visibility before the call. WM_SHOWWINDOW goes out before the state changes, and
// only on a real change of visibility. Each later step looks the window up again in case it is
// gone.
BOOL ShowWindow(HWND Wnd, int CmdShow)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    BOOL WasVisible = (W->Style & WS_VISIBLE) ? TRUE : FALSE;
    bool Child = W->Parent != nullptr;
    switch (CmdShow) {
    case SW_HIDE:
        if (!WasVisible)
            break;
        SendMessage(Wnd, WM_SHOWWINDOW, FALSE, 0);
        if (Find(Wnd)) {
            SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case SW_SHOWMAXIMIZED:
        if (!WasVisible)
            SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        Maximize(Wnd, true);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!WasVisible)
            SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        Minimize(Wnd, CmdShow == SW_SHOWMINIMIZED);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (!WasVisible)
            SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        // Only SW_SHOWRESTORE's plain form, SW_RESTORE, returns a minimised window to maximised
        // when it was maximised before. SW_SHOWNORMAL and SW_SHOWDEFAULT take it back to
        // RestoreRect. A normal window is just shown, and raised unless it is a child. Children
        // are never activated.
        if (Find(Wnd) && CmdShow == SW_RESTORE && (Find(Wnd)->Style & WS_MINIMIZE) &&
            Find(Wnd)->RestoreMaximised)
            Maximize(Wnd, !Child); // back as it was before it was minimised
        else if (Find(Wnd) && (Find(Wnd)->Style & (WS_MINIMIZE | WS_MAXIMIZE)))
            Restore(Wnd, !Child);
        else if (Find(Wnd))
            SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (Child ? SWP_NOZORDER : 0));
        break;
    default: // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVE
        // Commands not listed above land here too. SW_SHOWNA and SW_SHOWNOACTIVE leave a visible
        // window alone, while SW_SHOW on a visible top-level raises and activates it again.
        if (WasVisible && CmdShow != SW_SHOW)
            break;
        if (!WasVisible)
            SendMessage(Wnd, WM_SHOWWINDOW, TRUE, 0);
        if (Find(Wnd)) {
            bool Activate = CmdShow == SW_SHOW && !Child;
            SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE |
                             (Activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER));
        }
        break;
    }
    return WasVisible;
}

BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement)
{
    TWindow* W = Find(Wnd);
    if (!W || !Placement)
        return FALSE;
    Placement->flags = 0;
    // Hidden wins over minimised, and minimised over maximised. Minimised and maximised positions
    // are not kept, so they read -1, -1.
    Placement->showCmd = !(W->Style & WS_VISIBLE)   ? SW_HIDE
                         : (W->Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                         : (W->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
    Placement->ptMinPosition = POINT{-1, -1};
    Placement->ptMaxPosition = POINT{-1, -1};
    Placement->rcNormalPosition = (W->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? W->RestoreRect : W->Window;
    return TRUE;
}

BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement)
{
    TWindow* W = Find(Wnd);
    if (!W || !Placement)
        return FALSE;
    const RECT& R = Placement->rcNormalPosition;
    // While the window is minimised or maximised, the rect is only stored for a later restore;
    // otherwise the window moves now. flags and the min and max positions are not read.
    if (W->Style & (WS_MINIMIZE | WS_MAXIMIZE))
        W->RestoreRect = R;
    else
        SetWindowPos(Wnd, nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (Find(Wnd))
        ShowWindow(Wnd, static_cast<int>(Placement->showCmd));
    return TRUE;
}

BOOL IsWindowVisible(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return IsDesktop(Wnd);
    // A window is visible only if it and every ancestor through Parent carry WS_VISIBLE. An
    // unknown handle is visible only when it is the desktop.
    for (TWindow* X = W; X; X = X->Parent ? Find(X->Parent) : nullptr)
        if (!(X->Style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsWindowEnabled(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    return W ? !(W->Style & WS_DISABLED) : IsDesktop(Wnd);
}

BOOL EnableWindow(HWND Wnd, BOOL Enable)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    // Returns the previous disabled state. Asking for the state the window already has returns at
    // once with no WM_ENABLE: for Enable TRUE on an enabled window, WasDisabled FALSE equals
    // !Enable FALSE.
    BOOL WasDisabled = (W->Style & WS_DISABLED) ? TRUE : FALSE;
    if (WasDisabled == !Enable)
        return WasDisabled;
    if (!Enable) {
        // WindowDisabled runs before WS_DISABLED is set. If the window is gone afterwards, the old
        // state is returned without WM_ENABLE.
        WindowDisabled(Wnd);
        if (!(W = Find(Wnd)))
            return WasDisabled;
        W->Style |= WS_DISABLED;
    } else {
        W->Style &= ~WS_DISABLED;
    }
    SendMessage(Wnd, WM_ENABLE, Enable ? TRUE : FALSE, 0);
    return WasDisabled;
}

BOOL IsIconic(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    return W && (W->Style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    return W && (W->Style & WS_MAXIMIZE);
}
