// Input turned into messages: the mouse, the keyboard and its key state, double clicks, and
// the native events kept for the replay to an attached widget.
#include "platform/win/WinQueuePrivate.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

using namespace win;

namespace {

// Updates one entry of a 256-byte key table. Bit 0x80 means the key is down and bit 0x01 is its
// toggle. The toggle flips only when a press finds the key up. A release clears just 0x80, so the
// toggle survives. Example: VK_CAPITAL at 0x00 becomes 0x81 on press, 0x01 on release, and 0x80 on
// the next press. Codes outside 1..255 are ignored.
void SetKey(BYTE* Keys, int Vk, bool Down)
{
    auto Set = [&](int K) {
        if (K <= 0 || K > 255)
            return;
        if (Down) {
            // An auto-repeated press finds 0x80 already set, so it leaves the toggle alone.
            if (!(Keys[K] & 0x80))
                Keys[K] ^= 0x01;
            Keys[K] |= 0x80;
        } else {
            Keys[K] &= static_cast<BYTE>(~0x80);
        }
    };
    Set(Vk);
    // The generic Shift, Ctrl and Alt codes also drive the left-hand code, so a reader that asks
    // for the left key sees the same state.
    if (Vk == VK_SHIFT)
        Set(VK_LSHIFT);
    if (Vk == VK_CONTROL)
        Set(VK_LCONTROL);
    if (Vk == VK_MENU)
        Set(VK_LMENU);
}

// Writes to Input.Keys, the table that GetKeyState and TranslateMessage read, rather than the
// table kept at conversion time.
void UpdateSyncKey(int Vk, bool Down)
{
    SetKey(WinSys().Input.Keys, Vk, Down);
}

// Sets Shift, Ctrl and Alt down or up in Keys as Held (TModifier bits) says, all but ExceptVk's.
void SetModifierKeys(BYTE* Keys, int Held, int ExceptVk)
{
    // Each entry lists the generic code first; only that code is compared with Held before
    // anything is changed.
    static const struct {
        int Bit;
        int Keys[3];
    } Modifiers[] = {{ModShift, {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}},
                     {ModCtrl, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}},
                     {ModAlt, {VK_MENU, VK_LMENU, VK_RMENU}}};
    for (const auto& M : Modifiers) {
        // The group that contains the key being pressed is left for the caller's own SetKey. For
        // example, a VK_RSHIFT press leaves the Shift group untouched.
        if (std::find(std::begin(M.Keys), std::end(M.Keys), ExceptVk) != std::end(M.Keys))
            continue;
        const bool Down = (Held & M.Bit) != 0;
        // Keys that already match Held are skipped, so a modifier that is already down does not
        // get its toggle flipped again.
        if (Down == ((Keys[M.Keys[0]] & 0x80) != 0))
            continue;
        // A press goes through SetKey, which sets the generic and left codes. A release clears the
        // down bit of all three codes but keeps their toggles.
        if (Down) {
            SetKey(Keys, M.Keys[0], true);
        } else {
            for (int Vk : M.Keys)
                Keys[Vk] &= static_cast<BYTE>(~0x80);
        }
    }
}

} // namespace

namespace win {

// What a key input does to a key state: the key goes down or up, and a press brings the
// modifiers to what the desktop saw with it (one let go while another program had the keyboard
// is up again). A release may be read long after it happened, once a loop of another owner is
// over: its modifiers are no longer news.
void ApplyKeyInput(BYTE* Keys, const TRawInput& R)
{
    // The virtual key is carried in R.Keys.
    const int Vk = static_cast<int>(R.Keys);
    const bool Down = R.Message == WM_KEYDOWN;
    // A negative Modifiers value carries no snapshot. Releases never resync modifiers, because of
    // the delay described above.
    if (Down && R.Modifiers >= 0)
        SetModifierKeys(Keys, R.Modifiers, Vk);
    SetKey(Keys, Vk, Down);
}

} // namespace win

namespace {

// Keeps only the three button bits and the Shift and Ctrl bits of the key flags.
WPARAM MouseKeys(WPARAM Keys)
{
    return Keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
}

// Converts a screen point into Wnd's client coordinates.
POINT P_in(HWND Wnd, POINT Screen)
{
    ScreenToClient(Wnd, &Screen);
    return Screen;
}

// Relies on each double-click message being two above its button-down message: 0x201 becomes
// 0x203, 0x204 becomes 0x206, 0x207 becomes 0x209.
UINT ButtonDblClk(UINT Down)
{
    return Down + 2;
}

bool IsButtonDown(UINT M)
{
    return M == WM_LBUTTONDOWN || M == WM_RBUTTONDOWN || M == WM_MBUTTONDOWN;
}

// Picks the window for a mouse input: the capture window, then R.Target, then a hit test in
// R.Host. It then runs leave tracking, the cursor, activation, parent notification, double-click
// detection and the WH_MOUSE hooks, and finally fills R.Msg. Each send can run window code, so the
// target is looked up again after each one, and the input is discarded once the target is gone.
void ConvertMouse(TRawInput& R)
{
    POINT P = R.Screen;
    WinSys().Input.Mouse = P;
    HWND Target = nullptr;
    int Hit = HTCLIENT;
    if (WinSys().Focus.Capture && Find(WinSys().Focus.Capture)) {
        Target = WinSys().Focus.Capture;
    } else if (R.Target && Find(R.Target)) {
        Target = R.Target;
    } else {
        if (!Find(R.Host)) {
            R.Discard = true;
            return;
        }
        Target = HitWindow(R.Host, P, &Hit);
    }
    if (!Target || !Find(Target)) {
        R.Discard = true;
        return;
    }
    // The window under leave tracking gets WM_MOUSELEAVE as soon as the mouse is over another
    // window, and tracking then ends.
    if (WinSys().Input.Tracked && WinSys().Input.Tracked != Target) {
        PostMessage(WinSys().Input.Tracked, WM_MOUSELEAVE, 0, 0);
        WinSys().Input.Tracked = nullptr;
    }
    UINT Msg = R.Message;
    // While the mouse is captured, all cursor and activation handling is skipped and the capture
    // window gets the input as it is.
    if (!WinSys().Focus.Capture) {
        HWND Top = Root(Target);
        TWindow* TW = Find(Target);
        if (!IsEnabledChain(TW)) {
            // A press on a window disabled by a modal popup activates the enabled popup of its
            // top-level window instead. The input itself is dropped.
            if (IsButtonDown(Msg))
                if (HWND Popup = GetWindow(Top, GW_ENABLEDPOPUP))
                    SetActiveWindow(Popup);
            if (Msg == WM_MOUSEMOVE)
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
            R.Discard = true;
            return;
        }
        // The low word carries the hit-test code and the high word the mouse message, so the
        // window can choose a cursor for the press or the move.
        if (Msg == WM_MOUSEMOVE || IsButtonDown(Msg))
            SendMessage(Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(Target),
                        MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(Msg)));
        if (!Find(Target)) {
            R.Discard = true;
            return;
        }
        // Activation is only asked for when the press lands on a top-level window that is not
        // active, or when the program is not active.
        if (IsButtonDown(Msg) && (Top != WinSys().Focus.Active || !WinSys().Focus.AppActive)) {
            LRESULT MA = SendMessage(Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Top),
                                     MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(Msg)));
            // A zero reply counts as a plain activate.
            if (MA == MA_ACTIVATE || MA == MA_ACTIVATEANDEAT || MA == 0) {
                if (!WinSys().Focus.AppActive)
                    SetApplicationActive(true);
                SetActiveCore(Top, true);
            }
            if (MA == MA_ACTIVATEANDEAT || MA == MA_NOACTIVATEANDEAT || !Find(Target)) {
                R.Discard = true;
                return;
            }
        }
    }
    TWindow* W = Find(Target);
    // A captured window gets client messages even when the point is over its frame.
    bool Client = WinSys().Focus.Capture == Target || Hit == HTCLIENT;
    // The ancestors of a child hear of presses on it, innermost first: on its frame and scroll
    // bars too (a press on a document's scroll bar activates the document).
    if (IsButtonDown(Msg) && W && W->Parent && !WinSys().Focus.Capture) {
        // Walks the parents, innermost first. The walk stops at a top-level window or at a window
        // with WS_EX_NOPARENTNOTIFY. Each parent gets the point in its own client coordinates.
        for (HWND H = Target; TWindow* X = Find(H);) {
            if (!X->Parent || (X->ExStyle & WS_EX_NOPARENTNOTIFY))
                break;
            HWND P = X->Parent;
            POINT Q = P_in(P, R.Screen);
            SendMessage(P, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(Msg), 0), PointToLParam(Q.x, Q.y));
            H = P;
        }
        if (!(W = Find(Target))) {
            R.Discard = true;
            return;
        }
    }
    if (IsButtonDown(Msg)) {
        // A second press counts as a double click when it has the same message and window, comes
        // within DoubleClickTime, and lies within half the system double-click box of the first.
        // For client presses the class must also have CS_DBLCLKS. Example: with 500 ms, presses at
        // 1000 and 1400 ms give a double click.
        bool Dbl = Msg == WinSys().Click.LastDownMsg && Target == WinSys().Click.LastDownWnd &&
                   R.Time - WinSys().Click.LastDownTime <= WinSys().Click.DoubleClickTime &&
                   std::abs(P.x - WinSys().Click.LastDownPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(P.y - WinSys().Click.LastDownPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
                   (!Client || (W->Class->Class.style & CS_DBLCLKS));
        if (Dbl) {
            Msg = ButtonDblClk(Msg);
            // Clearing the last press makes a third quick press start a new pair instead of a
            // second double click.
            WinSys().Click.LastDownMsg = 0;
        } else {
            WinSys().Click.LastDownMsg = Msg;
            WinSys().Click.LastDownWnd = Target;
            WinSys().Click.LastDownTime = R.Time;
            WinSys().Click.LastDownPt = P;
        }
    }
    // A hook that returns nonzero eats the input.
    if (HasHooks(WH_MOUSE)) {
        MOUSEHOOKSTRUCT MH;
        MH.pt = P;
        MH.hwnd = Target;
        MH.wHitTestCode = static_cast<UINT>(Hit);
        if (CallHooks(WH_MOUSE, HC_ACTION, Msg, reinterpret_cast<LPARAM>(&MH))) {
            R.Discard = true;
            return;
        }
        if (!(W = Find(Target))) {
            R.Discard = true;
            return;
        }
    }
    MSG& M = R.Msg;
    M.hwnd = Target;
    M.time = R.Time;
    M.pt = P;
    // For a client message, lParam is relative to the client origin and wParam holds the key
    // flags. Otherwise the message is moved into the non-client range (0x201 becomes 0xA1), wParam
    // holds the hit code and lParam holds the screen point.
    if (Client) {
        QPoint O = ClientOrigin(W);
        M.message = Msg;
        M.wParam = MouseKeys(R.Keys);
        M.lParam = PointToLParam(P.x - O.x(), P.y - O.y());
    } else {
        M.message = Msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        M.wParam = static_cast<WPARAM>(Hit);
        M.lParam = PointToLParam(P.x, P.y);
    }
}

// Turns a key input into a key message for the focus window, or for the active window when nothing
// holds the focus, and updates InputKeys on the way.
void ConvertKey(TRawInput& R)
{
    int Vk = static_cast<int>(R.Keys);
    bool Down = R.Message == WM_KEYDOWN;
    // A press was down before only when the window system repeats it: the key table may have
    // missed the release of a key that another loop (a menu, a desktop dialog) took.
    bool WasDown = Down ? R.Repeat : (WinSys().Input.InputKeys[Vk & 0xFF] & 0x80) != 0;
    ApplyKeyInput(WinSys().Input.InputKeys, R);
    HWND Target =
        WinSys().Focus.Focus && Find(WinSys().Focus.Focus) ? WinSys().Focus.Focus : WinSys().Focus.Active;
    if (!Target || !Find(Target)) {
        R.Discard = true;
        return;
    }
    bool Alt = (WinSys().Input.InputKeys[VK_MENU] & 0x80) != 0;
    bool Ctrl = (WinSys().Input.InputKeys[VK_CONTROL] & 0x80) != 0;
    // A key becomes a system key when nothing holds the focus, when Alt is down without Ctrl, or
    // when the key is F10 or Alt itself.
    bool Sys = !WinSys().Focus.Focus || (Alt && !Ctrl) || Vk == VK_F10 || (Vk == VK_MENU);
    if (HasHooks(WH_KEYBOARD)) {
        // Bit 29 marks Alt, bit 30 the previous key state, and bit 31 a release.
        LPARAM KD =
            R.KeyData | (Alt ? (1 << 29) : 0) | (WasDown ? (1 << 30) : 0) | (Down ? 0 : (LPARAM(1) << 31));
        if (CallHooks(WH_KEYBOARD, HC_ACTION, static_cast<WPARAM>(Vk), KD)) {
            R.Discard = true;
            return;
        }
    }
    MSG& M = R.Msg;
    M.hwnd = Target;
    M.message = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
    M.wParam = static_cast<WPARAM>(Vk);
    // Keeps the scan-code bits of KeyData and forces a repeat count of at least 1. Bit 30 is
    // always set on a release.
    M.lParam = (R.KeyData & 0x01FFFFFF) | 1 | (Alt ? (1 << 29) : 0) | ((WasDown || !Down) ? (1 << 30) : 0) |
               (Down ? 0 : static_cast<LPARAM>(static_cast<DWORD>(1u << 31)));
    // Keeps a release's lParam as a zero-extended 32-bit value.
    if (!Down)
        M.lParam = static_cast<LPARAM>(static_cast<std::uint32_t>(M.lParam));
    M.time = R.Time;
    M.pt = WinSys().Input.Mouse;
    // The typed text waits under the input's id for TranslateMessage. If the Qt event is stored as
    // well, the id is also marked in KeyTextIds, so the replay waits for the WM_CHAR.
    if (Down && !R.Text.empty()) {
        WinSys().Native.KeyText[R.NativeId] = R.Text;
        if (WinSys().Native.Events.count(R.NativeId))
            WinSys().Native.KeyTextIds.insert(R.NativeId);
    }
}

// The wheel goes to the focus window, or else to the window under the point. The delta is narrowed
// into the high word of wParam, so a notch of -120 stays negative there.
void ConvertWheel(TRawInput& R)
{
    WinSys().Input.Mouse = R.Screen;
    HWND Target = WinSys().Focus.Focus && Find(WinSys().Focus.Focus) ? WinSys().Focus.Focus : nullptr;
    if (!Target) {
        int Hit = 0;
        Target = Find(R.Host) ? HitWindow(R.Host, R.Screen, &Hit) : nullptr;
    }
    if (!Target) {
        R.Discard = true;
        return;
    }
    MSG& M = R.Msg;
    M.hwnd = Target;
    M.message = WM_MOUSEWHEEL;
    M.wParam = MAKEWPARAM(static_cast<WORD>(MouseKeys(R.Keys)),
                          static_cast<WORD>(static_cast<SmallInt>(R.WheelDelta)));
    M.lParam = PointToLParam(R.Screen.x, R.Screen.y);
    M.time = R.Time;
    M.pt = R.Screen;
}

// The window that takes the activation when the desktop activates Wnd: Wnd itself while it is
// enabled; for a window disabled by a modal one, the enabled window it owns (the dialog in
// front), else the window that holds the program now.
HWND EnabledWindowFor(HWND Wnd)
{
    // An unknown window yields null.
    TWindow* W = Find(Wnd);
    if (!W)
        return nullptr;
    if (!(W->Style & WS_DISABLED))
        return Wnd;
    // Looks for a shown, enabled, activatable top-level window owned by Wnd directly or through
    // other owned windows. The walk up each owner chain stops after 63 steps.
    for (HWND H : TopLevels()) {
        TWindow* X = Find(H);
        if (!X || !IsShown(X) || (X->Style & WS_DISABLED) || (X->ExStyle & WS_EX_NOACTIVATE))
            continue;
        int Depth = 0;
        for (TWindow* O = X; O && O->Owner && ++Depth < 64; O = Find(O->Owner))
            if (O->Owner == Wnd)
                return H;
    }
    // The fallback is accepted only while the active window is shown and enabled.
    TWindow* A = Find(WinSys().Focus.Active);
    return A && IsShown(A) && !(A->Style & WS_DISABLED) ? WinSys().Focus.Active : nullptr;
}

// Whether a window has something to type into: an enabled, shown tab stop among its children.
bool TakesKeyboard(const TWindow* W)
{
    // Invisible or disabled children are skipped along with everything under them.
    for (HWND C : W->Children) {
        const TWindow* X = Find(C);
        if (!X || !(X->Style & WS_VISIBLE) || (X->Style & WS_DISABLED))
            continue;
        if ((X->Style & WS_TABSTOP) || TakesKeyboard(X))
            return true;
    }
    return false;
}

// Never produces a message: it only changes the activation, so the input is always discarded.
void ConvertActivate(TRawInput& R)
{
    R.Discard = true;
    TWindow* W = Find(R.Host);
    if (!W || !IsShown(W) || (W->ExStyle & WS_EX_NOACTIVATE) || !DesktopStillActive(R.Host))
        return;
    if (!WinSys().Focus.AppActive)
        SetApplicationActive(true);
    // Brings all three key tables to the modifiers the desktop holds now.
    TakeModifiers(DesktopModifierBits());
    HWND Target = EnabledWindowFor(R.Host);
    if (!Target || !Find(Target))
        return;
    // An owned window with nothing to type into (a floating toolbar) leaves the keyboard where
    // it is: the desktop is to show the active window again.
    TWindow* A = Find(WinSys().Focus.Active);
    // Applies only when the desktop activated the owned window itself, that window is not already
    // active, and a shown window is active to return to.
    if (Target == R.Host && Target != WinSys().Focus.Active && W->Owner && !TakesKeyboard(W) && A &&
        IsShown(A)) {
        ActivateHost(A);
        return;
    }
    if (Target != WinSys().Focus.Active)
        SetActiveCore(Target, false);
    else if (Target != R.Host)
        ActivateHost(Find(Target)); // the desktop is to show the window that holds the program
}

} // namespace

namespace win {

// Marks the input as converted, which stops WithdrawKeyRelease from removing it, and then converts
// it by kind. Close becomes SC_CLOSE for the host. Leave ends leave tracking and is dropped.
void Convert(TRawInput& R)
{
    R.Converted = true;
    switch (R.Kind) {
    case TRawInput::Mouse:
        ConvertMouse(R);
        break;
    case TRawInput::Key:
        ConvertKey(R);
        break;
    case TRawInput::Wheel:
        ConvertWheel(R);
        break;
    case TRawInput::Activate:
        ConvertActivate(R);
        break;
    case TRawInput::Close:
        R.Discard = !Find(R.Host);
        R.Msg.hwnd = R.Host;
        R.Msg.message = WM_SYSCOMMAND;
        R.Msg.wParam = SC_CLOSE;
        R.Msg.lParam = 0;
        R.Msg.time = R.Time;
        R.Msg.pt = WinSys().Input.Mouse;
        break;
    case TRawInput::Leave:
        if (WinSys().Input.Tracked) {
            PostMessage(WinSys().Input.Tracked, WM_MOUSELEAVE, 0, 0);
            WinSys().Input.Tracked = nullptr;
        }
        R.Discard = true;
        break;
    }
    // lPrivate carries the input id, so TranslateMessage and the replay can find the stored text
    // and Qt event.
    R.Msg.lPrivate = R.NativeId;
    // Presses are matched on the delivered message, so double clicks count and non-client presses
    // do not. Releases are matched on the raw message, so they count wherever they land.
    if (!R.Discard && R.Kind == TRawInput::Mouse) {
        if (R.Msg.message == WM_LBUTTONDOWN || R.Msg.message == WM_LBUTTONDBLCLK)
            UpdateSyncKey(VK_LBUTTON, true);
        if (R.Msg.message == WM_RBUTTONDOWN || R.Msg.message == WM_RBUTTONDBLCLK)
            UpdateSyncKey(VK_RBUTTON, true);
        if (R.Msg.message == WM_MBUTTONDOWN || R.Msg.message == WM_MBUTTONDBLCLK)
            UpdateSyncKey(VK_MBUTTON, true);
        if (R.Message == WM_LBUTTONUP)
            UpdateSyncKey(VK_LBUTTON, false);
        if (R.Message == WM_RBUTTONUP)
            UpdateSyncKey(VK_RBUTTON, false);
        if (R.Message == WM_MBUTTONUP)
            UpdateSyncKey(VK_MBUTTON, false);
    }
}

DWORD NewInputId()
{
    // Pre-increments, so each id is one above the last one handed out.
    return ++WinSys().Native.NextInputId;
}

void QueueInput(TRawInput Input)
{
    // Gives the input an id and a time when the caller left them at zero.
    if (!Input.NativeId)
        Input.NativeId = NewInputId();
    if (Input.Time == 0)
        Input.Time = ClockNow();
    if (WinSys().Input.ClipOn && (Input.Kind == TRawInput::Mouse || Input.Kind == TRawInput::Wheel)) {
        // Clips the point to the clip rectangle, whose right and bottom edges are exclusive. The
        // std::max keeps the lower bound of the clamp at or below the upper one for an empty
        // rectangle: with left and right both 10, x becomes 10.
        Input.Screen.x = std::clamp(Input.Screen.x, WinSys().Input.Clip.left,
                                    std::max(WinSys().Input.Clip.left, WinSys().Input.Clip.right - 1));
        Input.Screen.y = std::clamp(Input.Screen.y, WinSys().Input.Clip.top,
                                    std::max(WinSys().Input.Clip.top, WinSys().Input.Clip.bottom - 1));
    }
    // The mouse position is updated as soon as the input is queued, before conversion.
    if (Input.Kind == TRawInput::Mouse || Input.Kind == TRawInput::Wheel)
        WinSys().Input.Mouse = Input.Screen;
    WinSys().Queue.Input.push_back(std::move(Input));
}

void WithdrawKeyRelease(int Vk)
{
    // Looks only at the newest key input. It removes that input if it is an unconverted release of
    // Vk, and returns without looking further either way.
    for (auto It = WinSys().Queue.Input.rbegin(); It != WinSys().Queue.Input.rend(); ++It) {
        if (It->Kind != TRawInput::Key)
            continue;
        if (It->Message == WM_KEYUP && static_cast<int>(It->Keys) == Vk && !It->Converted) {
            WinSys().Native.Events.erase(It->NativeId);
            // std::next(It).base() is the forward iterator to the element It points at.
            WinSys().Queue.Input.erase(std::next(It).base());
        }
        return;
    }
}

// Changes only the down bit; this table has no toggles.
void NoteAsyncKey(int VirtKey, bool Down)
{
    if (VirtKey <= 0 || VirtKey > 255)
        return;
    if (Down)
        WinSys().Input.Async[VirtKey] |= 0x80;
    else
        WinSys().Input.Async[VirtKey] &= static_cast<BYTE>(~0x80);
}

void TakeModifiers(int Held, int ExceptVk)
{
    // Applies the same modifiers to the sync table, the conversion table and the async table.
    for (BYTE* Keys : {WinSys().Input.Keys, WinSys().Input.InputKeys, WinSys().Input.Async})
        SetModifierKeys(Keys, Held, ExceptVk);
}

void SetMousePosition(POINT P)
{
    WinSys().Input.Mouse = P;
}

// Takes ownership of Clone. When Events holds more than 256 entries, entries are dropped from its
// front, together with their KeyTextIds marks.
DWORD StoreNativeEvent(HWND Wnd, QObject* Receiver, QEvent* Clone)
{
    DWORD Id = NewInputId();
    TNative N;
    N.Wnd = Wnd;
    N.Receiver = Receiver;
    N.Event.reset(Clone);
    WinSys().Native.Events[Id] = std::move(N);
    while (WinSys().Native.Events.size() > 256) {
        WinSys().Native.KeyTextIds.erase(WinSys().Native.Events.begin()->first);
        WinSys().Native.Events.erase(WinSys().Native.Events.begin());
    }
    return Id;
}

// Replays only the event of the input being dispatched now, and only to the window it was stored
// for. Returns true when the message is taken care of, even if nothing is sent.
bool ReplayNativeEvent(HWND Wnd, UINT Msg, WPARAM WParam)
{
    if (!WinSys().Native.Current)
        return false;
    auto It = WinSys().Native.Events.find(WinSys().Native.Current);
    if (It == WinSys().Native.Events.end() || It->second.Wnd != Wnd)
        return false;
    bool KeyDown = Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN;
    bool Char = Msg == WM_CHAR || Msg == WM_SYSCHAR;
    auto* Key = It->second.Event && It->second.Event->type() == QEvent::KeyPress
                    ? static_cast<QKeyEvent*>(It->second.Event.get())
                    : nullptr;
    // A key that types text reaches the widget with its WM_CHAR, so that a window procedure
    // can drop or change the character as on the platform.
    if (KeyDown && Key && WinSys().Native.KeyTextIds.count(WinSys().Native.Current))
        return true;
    // The entry and Current are cleared before sendEvent, so a call made while the event is being
    // delivered finds nothing to replay.
    TNative N = std::move(It->second);
    WinSys().Native.Events.erase(It);
    WinSys().Native.KeyTextIds.erase(WinSys().Native.Current);
    WinSys().Native.Current = 0;
    if (!N.Receiver || !N.Event)
        return true;
    // ReplayingNative reports true while the event is being delivered.
    WinSys().Native.Replaying = true;
    // When the window procedure changed the character, the widget gets a key press carrying the
    // new character instead of the stored text.
    if (Char && Key && !Key->text().isEmpty() &&
        Key->text().toUcs4().value(0) != static_cast<char32_t>(WParam)) {
        QKeyEvent Changed(QEvent::KeyPress, Key->key(), Key->modifiers(),
                          QString::fromUcs4(reinterpret_cast<const char32_t*>(&WParam), 1));
        QCoreApplication::sendEvent(N.Receiver, &Changed);
    } else {
        QCoreApplication::sendEvent(N.Receiver, N.Event.get());
    }
    WinSys().Native.Replaying = false;
    return true;
}

bool ReplayingNative()
{
    return WinSys().Native.Replaying;
}

} // namespace win

// Posts one WM_CHAR or WM_SYSCHAR for each character of a key press. The text comes from what the
// key input stored. Failing that, it is derived from the virtual key and the Shift, Ctrl and Caps
// Lock state in Input.Keys, using a fixed layout. For example, 'A' with Caps toggled and Shift up
// gives 'A', and Ctrl+'C' gives 3.
BOOL TranslateMessage(const MSG* Msg)
{
    if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN))
        return FALSE;
    std::u32string Text;
    // Stored text is used once and then erased.
    auto It = WinSys().Native.KeyText.find(Msg->lPrivate);
    if (It != WinSys().Native.KeyText.end()) {
        Text = It->second;
        WinSys().Native.KeyText.erase(It);
    } else {
        int Vk = static_cast<int>(Msg->wParam);
        bool Shift = (WinSys().Input.Keys[VK_SHIFT] & 0x80) != 0,
             Ctrl = (WinSys().Input.Keys[VK_CONTROL] & 0x80) != 0;
        // Caps Lock is read from the toggle bit, not the down bit.
        bool Caps = (WinSys().Input.Keys[VK_CAPITAL] & 0x01) != 0;
        char32_t C = 0;
        if (Vk >= 'A' && Vk <= 'Z') {
            if (Ctrl)
                C = static_cast<char32_t>(Vk - 'A' + 1);
            else
                C = static_cast<char32_t>((Shift != Caps) ? Vk : Vk + 32);
        } else if (Vk >= '0' && Vk <= '9' && !Ctrl) {
            static const char Shifted[] = ")!@#$%^&*(";
            C = static_cast<char32_t>(Shift ? Shifted[Vk - '0'] : Vk);
        } else if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD9) {
            // Numpad digits ignore both Shift and Ctrl.
            C = static_cast<char32_t>('0' + Vk - VK_NUMPAD0);
        } else {
            struct {
                int Vk;
                char Plain, Shifted;
            } static const Oem[] = {
                {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_MULTIPLY, '*', '*'},
                {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},
                {VK_DIVIDE, '/', '/'}};
            for (const auto& O : Oem)
                if (O.Vk == Vk && !Ctrl)
                    C = static_cast<char32_t>(Shift ? O.Shifted : O.Plain);
            if (Vk == VK_SPACE)
                C = ' ';
            else if (Vk == VK_RETURN)
                C = Ctrl ? 10 : 13;
            else if (Vk == VK_BACK)
                C = Ctrl ? 127 : 8;
            else if (Vk == VK_TAB && !Ctrl)
                C = 9;
            else if (Vk == VK_ESCAPE)
                C = 27;
        }
        if (C)
            Text.push_back(C);
    }
    // A key with no character posts nothing and returns FALSE.
    if (Text.empty())
        return FALSE;
    UINT CharMsg = Msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    bool First = true;
    for (char32_t C : Text) {
        MSG M = *Msg;
        M.message = CharMsg;
        M.wParam = static_cast<WPARAM>(C);
        // Only the first character carries the input id, and only while its Qt event is still
        // stored, so the key press is replayed once.
        M.lPrivate = First && WinSys().Native.Events.count(Msg->lPrivate) ? Msg->lPrivate
                                                                          : 0; // carries the Qt key press
        First = false;
        std::lock_guard<std::mutex> Lock(WinSys().Queue.PostLock);
        WinSys().Queue.Posted.push_back(M);
    }
    return TRUE;
}

// Returns 0x8000 when the key is down plus 1 when it is toggled. Caps Lock held while toggled
// gives 0x8001. Codes outside 1..255 give 0.
SmallInt GetKeyState(int VirtKey)
{
    if (VirtKey <= 0 || VirtKey > 255)
        return 0;
    int V = ((WinSys().Input.Keys[VirtKey] & 0x80) ? 0x8000 : 0) | (WinSys().Input.Keys[VirtKey] & 0x01);
    return static_cast<SmallInt>(V);
}

SmallInt GetAsyncKeyState(int VirtKey)
{
    if (VirtKey <= 0 || VirtKey > 255)
        return 0;
    // Reports only the down bit.
    return static_cast<SmallInt>((WinSys().Input.Async[VirtKey] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* KeyState)
{
    if (!KeyState)
        return FALSE;
    std::copy(std::begin(WinSys().Input.Keys), std::end(WinSys().Input.Keys), KeyState);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* KeyState)
{
    if (!KeyState)
        return FALSE;
    // Sets all three tables, reading 256 bytes. The async table takes only the down bits.
    std::copy(KeyState, KeyState + 256, WinSys().Input.Keys);
    std::copy(KeyState, KeyState + 256, WinSys().Input.InputKeys);
    for (int I = 0; I < 256; ++I)
        WinSys().Input.Async[I] = KeyState[I] & 0x80;
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* EventTrack)
{
    if (!EventTrack)
        return FALSE;
    // A cancel ends tracking only when it names the tracked window.
    if (EventTrack->dwFlags & TME_CANCEL) {
        if (WinSys().Input.Tracked == EventTrack->hwndTrack)
            WinSys().Input.Tracked = nullptr;
        return TRUE;
    }
    // Only one window is tracked at a time: a new request replaces the previous one. An unknown
    // window still returns TRUE.
    if ((EventTrack->dwFlags & TME_LEAVE) && Find(EventTrack->hwndTrack))
        WinSys().Input.Tracked = EventTrack->hwndTrack;
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return WinSys().Click.DoubleClickTime;
}

BOOL SetDoubleClickTime(UINT Interval)
{
    // Zero restores the 500 ms default.
    WinSys().Click.DoubleClickTime = Interval ? Interval : 500;
    return TRUE;
}
