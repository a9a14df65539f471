// Capture, keyboard focus and activation, and what windows going away take with them.
#include "platform/win/WinQueuePrivate.h"

using namespace win;

namespace {

// Does nothing unless the capture holder lies within Wnd's subtree. If SendToWnd is set and Wnd
// does not hold the capture itself, Wnd is told WM_CANCELMODE first, then the holder is told. Each
// later step checks Capture == C again, because a handler may already have released or moved the
// capture.
void CancelCaptureIn(HWND Wnd, bool SendToWnd)
{
    if (!WinSys().Focus.Capture || !IsDescendant(Wnd, WinSys().Focus.Capture))
        return;
    HWND C = WinSys().Focus.Capture;
    if (SendToWnd && C != Wnd)
        SendMessage(Wnd, WM_CANCELMODE, 0, 0);
    // Find(C) skips the holder if an earlier handler destroyed it.
    if (WinSys().Focus.Capture == C && Find(C))
        SendMessage(C, WM_CANCELMODE, 0, 0);
    if (WinSys().Focus.Capture == C)
        ReleaseCapture();
}

// Focus is cleared before WM_KILLFOCUS is sent, so GetFocus returns nullptr inside the handler,
// and a nested call finds no focus and sends nothing twice.
void KillFocusIn(HWND Wnd)
{
    if (WinSys().Focus.Focus && IsDescendant(Wnd, WinSys().Focus.Focus)) {
        HWND F = WinSys().Focus.Focus;
        WinSys().Focus.Focus = nullptr;
        SendMessage(F, WM_KILLFOCUS, 0, 0);
    }
}

} // namespace

namespace win {

// Wnd is reduced to its root window. An unknown or message-only window leaves activation
// unchanged. Every path returns the window that was active on entry.
HWND SetActiveCore(HWND Wnd, bool Click)
{
    HWND Old = WinSys().Focus.Active;
    if (Wnd) {
        Wnd = Root(Wnd);
        TWindow* W = Find(Wnd);
        if (!W || W->MessageOnly)
            return Old;
    }
    if (Wnd == Old)
        return Old;
    // While the application is inactive, the request is only remembered;
    // SetApplicationActive(true) activates it later.
    if (!WinSys().Focus.AppActive) {
        WinSys().Focus.LastActive = Wnd;
        return Old;
    }
    if (Old && WinSys().Focus.Capture && Root(WinSys().Focus.Capture) == Old)
        CancelCaptureIn(Old, false);
    // Active is set before any message is sent, so handlers already see the new window. After each
    // SendMessage, Find and Active == Wnd are checked again, because a handler may destroy windows
    // or activate another one.
    WinSys().Focus.Active = Wnd;
    if (Old && Find(Old)) {
        SendMessage(Old, WM_NCACTIVATE, FALSE, 0);
        if (Find(Old))
            SendMessage(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Old) ? 1 : 0),
                        reinterpret_cast<LPARAM>(Wnd));
    }
    // Focus inside the old window is killed only when it is not also inside the new one, for
    // example when Old and Wnd share a descendant chain.
    if (Old && WinSys().Focus.Focus && IsDescendant(Old, WinSys().Focus.Focus) &&
        !(Wnd && IsDescendant(Wnd, WinSys().Focus.Focus)))
        KillFocusIn(Old);
    if (Wnd && WinSys().Focus.Active == Wnd && Find(Wnd)) {
        // The window is raised only if it is not already first among the top-level windows.
        // SWP_NOACTIVATE keeps SetWindowPos from starting activation again.
        std::vector<HWND>& Tops = TopLevels();
        if (!Tops.empty() && Tops.front() != Wnd)
            SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (Find(Wnd))
            SendMessage(Wnd, WM_NCACTIVATE, TRUE, 0);
        if (TWindow* W = Find(Wnd); W && WinSys().Focus.Active == Wnd)
            ActivateHost(W);
        if (Find(Wnd) && WinSys().Focus.Active == Wnd)
            SendMessage(Wnd, WM_ACTIVATE,
                        MAKEWPARAM(Click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(Wnd) ? 1 : 0),
                        reinterpret_cast<LPARAM>(Old));
    }
    return Old;
}

// Activation from the desktop is queued instead of applied, so input queued before it is handled
// first.
void DesktopActivated(HWND Wnd)
{
    if (!Find(Wnd))
        return;
    TRawInput R;
    R.Kind = TRawInput::Activate;
    R.Host = Wnd;
    QueueInput(std::move(R));
}

void WindowDestroyed(HWND Wnd)
{
    {
        // Only the posted list is taken under PostLock here; the input and timer queues below are
        // changed without it.
        std::lock_guard<std::mutex> Lock(WinSys().Queue.PostLock);
        WinSys().Queue.Posted.erase(std::remove_if(WinSys().Queue.Posted.begin(), WinSys().Queue.Posted.end(),
                                                   [&](const MSG& M) { return M.hwnd == Wnd; }),
                                    WinSys().Queue.Posted.end());
    }
    WinSys().Queue.Input.erase(std::remove_if(WinSys().Queue.Input.begin(), WinSys().Queue.Input.end(),
                                              [&](const TRawInput& R) {
                                                  // Raw input is dropped if it names Wnd as host or
                                                  // target, or, once converted to a message, as that
                                                  // message's window.
                                                  return R.Host == Wnd || R.Target == Wnd ||
                                                         (R.Converted && R.Msg.hwnd == Wnd);
                                              }),
                               WinSys().Queue.Input.end());
    WinSys().Timer.Timers.erase(std::remove_if(WinSys().Timer.Timers.begin(), WinSys().Timer.Timers.end(),
                                               [&](const TTimer& T) { return T.Wnd == Wnd; }),
                                WinSys().Timer.Timers.end());
    // Clears every focus, input and click field that still names Wnd, so none of them keeps a
    // handle to the destroyed window.
    if (WinSys().Focus.Capture == Wnd)
        WinSys().Focus.Capture = nullptr;
    if (WinSys().Focus.Focus == Wnd)
        WinSys().Focus.Focus = nullptr;
    if (WinSys().Focus.Active == Wnd)
        WinSys().Focus.Active = nullptr;
    if (WinSys().Focus.LastActive == Wnd)
        WinSys().Focus.LastActive = nullptr;
    if (WinSys().Input.Tracked == Wnd)
        WinSys().Input.Tracked = nullptr;
    if (WinSys().Click.LastDownWnd == Wnd)
        WinSys().Click.LastDownWnd = nullptr;
    for (auto It = WinSys().Native.Events.begin(); It != WinSys().Native.Events.end();)
        It = It->second.Wnd == Wnd ? WinSys().Native.Events.erase(It) : std::next(It);
}

void WindowHidden(HWND Wnd)
{
    CancelCaptureIn(Wnd, false);
    KillFocusIn(Wnd);
    // If the hidden window contains the active one, activation moves to NextToActivate.
    if (WinSys().Focus.Active && IsDescendant(Wnd, WinSys().Focus.Active))
        SetActiveCore(NextToActivate(WinSys().Focus.Active), false);
}

void WindowDisabled(HWND Wnd)
{
    // SendToWnd is true here, so the disabled window itself also gets WM_CANCELMODE.
    if (WinSys().Focus.Capture && IsDescendant(Wnd, WinSys().Focus.Capture))
        CancelCaptureIn(Wnd, true);
    KillFocusIn(Wnd);
}

} // namespace win

HWND SetCapture(HWND Wnd)
{
    HWND Old = WinSys().Focus.Capture;
    // An unknown window, or the current holder, leaves the capture unchanged and returns the
    // holder.
    if (!Find(Wnd) || Wnd == Old)
        return Old;
    WinSys().Focus.Capture = Wnd;
    // The old holder is told after Capture changes, with the new holder in lParam.
    if (Old && Find(Old))
        SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
    return Old;
}

BOOL ReleaseCapture()
{
    HWND Old = WinSys().Focus.Capture;
    WinSys().Focus.Capture = nullptr;
    if (Old && Find(Old))
        SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
    // Returns TRUE even when nothing held the capture.
    return TRUE;
}

HWND GetCapture()
{
    // A capture holder that has been destroyed reads as nullptr.
    return WinSys().Focus.Capture && Find(WinSys().Focus.Capture) ? WinSys().Focus.Capture : nullptr;
}

HWND GetActiveWindow()
{
    return WinSys().Focus.Active;
}

HWND SetActiveWindow(HWND Wnd)
{
    return SetActiveCore(Wnd, false);
}

HWND GetForegroundWindow()
{
    return WinSys().Focus.AppActive ? WinSys().Focus.Active : nullptr;
}

BOOL SetForegroundWindow(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    // The application is activated first; otherwise SetActiveCore would only record the window in
    // LastActive.
    SetApplicationActive(true);
    SetActiveCore(Wnd, false);
    return TRUE;
}

HWND GetFocus()
{
    return WinSys().Focus.Focus;
}

HWND SetFocus(HWND Wnd)
{
    HWND Old = WinSys().Focus.Focus;
    if (!Wnd) {
        if (Old) {
            WinSys().Focus.Focus = nullptr;
            SendMessage(Old, WM_KILLFOCUS, 0, 0);
        }
        return Old;
    }
    TWindow* W = Find(Wnd);
    // Returns nullptr for an unknown or message-only window, or one in a disabled chain. Focus
    // stays where it was.
    if (!W || W->MessageOnly || !IsEnabledChain(W))
        return nullptr;
    if (Wnd == Old)
        return Old;
    HWND Top = Root(Wnd);
    // Focus in another top-level window first activates its root. Activation may destroy Wnd or
    // move the focus, so Old is read again.
    if (Top != WinSys().Focus.Active) {
        if (!WinSys().Focus.AppActive)
            SetApplicationActive(true);
        SetActiveCore(Top, false);
        if (!Find(Wnd))
            return nullptr;
        Old = WinSys().Focus.Focus;
        if (Old == Wnd)
            return Old;
    }
    // WM_KILLFOCUS carries the new focus in wParam, and WM_SETFOCUS carries the old focus.
    WinSys().Focus.Focus = Wnd;
    if (Old && Find(Old))
        SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
    if (WinSys().Focus.Focus == Wnd && Find(Wnd)) {
        SetHostFocus(Find(Wnd));
        SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    }
    // With no previous focus, returns Wnd if it still holds the focus. If a WM_SETFOCUS handler
    // moved the focus away, it returns nullptr.
    return Old ? Old : Wnd == WinSys().Focus.Focus ? Wnd : nullptr;
}

void SetApplicationActive(bool Active)
{
    if (Active == WinSys().Focus.AppActive)
        return;
    // On deactivation, capture is cancelled and the active window is deactivated before AppActive
    // turns false. That window is then kept in LastActive for the next activation.
    if (!Active) {
        HWND Was = WinSys().Focus.Active;
        if (Was && WinSys().Focus.Capture)
            CancelCaptureIn(Was, false);
        if (Was && Find(Was)) {
            SendMessage(Was, WM_NCACTIVATE, FALSE, 0);
            if (Find(Was))
                SendMessage(Was, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Was) ? 1 : 0), 0);
        }
        WinSys().Focus.AppActive = false;
        // The list is copied, because WM_ACTIVATEAPP handlers may create or destroy top-level
        // windows.
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            if (Find(T))
                SendMessage(T, WM_ACTIVATEAPP, FALSE, 0);
        if (WinSys().Focus.Focus) {
            HWND F = WinSys().Focus.Focus;
            WinSys().Focus.Focus = nullptr;
            SendMessage(F, WM_KILLFOCUS, 0, 0);
        }
        WinSys().Focus.LastActive = Was && Find(Was) ? Was : nullptr;
        WinSys().Focus.Active = nullptr;
        // Keys held now are let go where the program does not hear it (Alt+Tab's Alt).
        TakeModifiers(0);
    } else {
        WinSys().Focus.AppActive = true;
        // On activation, the modifiers the desktop reports as held are taken over.
        TakeModifiers(DesktopModifierBits());
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            if (Find(T))
                SendMessage(T, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(GetCurrentThreadId()));
        HWND Restore = WinSys().Focus.LastActive && Find(WinSys().Focus.LastActive)
                           ? WinSys().Focus.LastActive
                           : nullptr;
        WinSys().Focus.LastActive = nullptr;
        if (Restore)
            SetActiveCore(Restore, false);
    }
}

bool IsApplicationActive()
{
    return WinSys().Focus.AppActive;
}
