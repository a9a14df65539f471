// The message queue: posting, sending through the hook chain, reading with filters,
// dispatching, and the clock.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Resources.h"
#include "platform/qt/WinClock.h"
#include "platform/qt/WinState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinQueuePrivate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <mutex>

using namespace win;

namespace {


// A 0/0 filter takes every message; otherwise both bounds are inclusive.
bool InRange(UINT Msg, UINT Min, UINT Max)
{
    return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max);
}

// A null filter takes everything. The value -1 takes only messages without a window, such as
// thread posts. Any other filter passes a message's window to IsDescendant with the filter as the
// ancestor, and a message without a window never matches it.
bool MatchesWindow(HWND Filter, HWND Wnd)
{
    if (!Filter)
        return true;
    if (Filter == reinterpret_cast<HWND>(-1))
        return Wnd == nullptr;
    return Wnd && IsDescendant(Filter, Wnd);
}

} // namespace

namespace {

// Raw input is converted only when the filter overlaps the key, mouse or nonclient mouse ranges. A
// filter of WM_PAINT alone therefore leaves pending input untouched.
bool InputRange(UINT Min, UINT Max)
{
    if (Min == 0 && Max == 0)
        return true;
    auto Overlaps = [&](UINT A, UINT B) { return Min <= B && Max >= A; };
    return Overlaps(WM_KEYFIRST, WM_KEYLAST) || Overlaps(WM_MOUSEFIRST, WM_MOUSELAST) ||
           Overlaps(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
}

// Parent before children, top-level windows in z-order. Asked whenever the queue is empty, so
// a child is known shown from its parent instead of from a walk up to its top-level window.
HWND FindPaint(TWindow* W, HWND Filter, bool ParentShown)
{
    // Windows with redraw turned off, locked windows and hidden windows are skipped together with
    // their whole subtree.
    if (!W || W->RedrawOff || (ParentShown ? !(W->Style & WS_VISIBLE) : !IsShown(W)))
        return nullptr;
    if (IsLocked(W))
        return nullptr;
    if (NeedsPaint(W) && MatchesWindow(Filter, W->Handle))
        return W->Handle;
    for (HWND K : W->Children)
        if (HWND P = FindPaint(Find(K), Filter, true))
            return P;
    return nullptr;
}

// Sources are tried in a fixed order: posted messages, raw input, quit, paint and timers. Each
// later source is consulted only when the earlier ones yield nothing that the filter takes.
bool PeekCore(MSG* Out, HWND Wnd, UINT Min, UINT Max, UINT Remove, bool Hooks = true)
{
    // The graveyard is emptied only outside any window procedure, so that no window is destroyed
    // while its own handler is still running.
    if (WinSys().Queue.DispatchDepth == 0)
        DestroyGraveyard();
    PurgeHooks();
    bool Rem = (Remove & PM_REMOVE) != 0;
    MSG M;
    bool Got = false;
    {
        // Only the posted list is locked, because PostMessage can append to it from other threads.
        std::lock_guard<std::mutex> Lock(WinSys().Queue.PostLock);
        for (auto It = WinSys().Queue.Posted.begin(); It != WinSys().Queue.Posted.end(); ++It)
            if (MatchesWindow(Wnd, It->hwnd) && InRange(It->message, Min, Max)) {
                M = *It;
                if (Rem)
                    WinSys().Queue.Posted.erase(It);
                Got = true;
                break;
            }
    }
    if (!Got && InputRange(Min, Max)) {
        for (std::size_t I = 0; I < WinSys().Queue.Input.size();) {
            if (!WinSys().Queue.Input[I].Converted) {
                // Mouse moves are coalesced: only the latest of a run counts.
                if (WinSys().Queue.Input[I].Kind == TRawInput::Mouse &&
                    WinSys().Queue.Input[I].Message == WM_MOUSEMOVE && I + 1 < WinSys().Queue.Input.size() &&
                    WinSys().Queue.Input[I + 1].Kind == TRawInput::Mouse &&
                    WinSys().Queue.Input[I + 1].Message == WM_MOUSEMOVE &&
                    WinSys().Queue.Input[I + 1].Keys == WinSys().Queue.Input[I].Keys &&
                    !WinSys().Queue.Input[I + 1].Converted) {
                    // The older move is erased, and I, not advanced, now names the next move of
                    // the run.
                    WinSys().Queue.Input.erase(WinSys().Queue.Input.begin() + static_cast<std::ptrdiff_t>(I));
                    continue;
                }
                // Converting sends messages whose handlers may read the queue again: mark the
                // entry first and find it again by its id afterwards.
                WinSys().Queue.Input[I].Converted = true;
                TRawInput Copy = WinSys().Queue.Input[I];
                Convert(Copy);
                auto It = std::find_if(WinSys().Queue.Input.begin(), WinSys().Queue.Input.end(),
                                       [&](const TRawInput& R) { return R.NativeId == Copy.NativeId; });
                if (It == WinSys().Queue.Input.end())
                    continue; // consumed meanwhile; I now names the next entry
                *It = std::move(Copy);
                I = static_cast<std::size_t>(It - WinSys().Queue.Input.begin());
            }
            // A discarded key still updates the key state before it is dropped.
            if (WinSys().Queue.Input[I].Discard) {
                if (WinSys().Queue.Input[I].Kind == TRawInput::Key)
                    ApplyKeyInput(WinSys().Input.Keys, WinSys().Queue.Input[I]);
                WinSys().Queue.Input.erase(WinSys().Queue.Input.begin() + static_cast<std::ptrdiff_t>(I));
                continue;
            }
            const MSG& IM = WinSys().Queue.Input[I].Msg;
            if (MatchesWindow(Wnd, IM.hwnd) && InRange(IM.message, Min, Max)) {
                M = IM;
                // The key state is applied only when the message is removed, so a peek without
                // removal leaves it unchanged.
                if (Rem && WinSys().Queue.Input[I].Kind == TRawInput::Key)
                    ApplyKeyInput(WinSys().Input.Keys,
                                  WinSys().Queue.Input[I]); // the key state as of the message read
                if (Rem)
                    WinSys().Queue.Input.erase(WinSys().Queue.Input.begin() + static_cast<std::ptrdiff_t>(I));
                Got = true;
                break;
            }
            ++I;
        }
    }
    // WM_QUIT is made up only when nothing posted or input is waiting, and the quit flag is
    // cleared only on removal.
    if (!Got && WinSys().Queue.Quit) {
        M = MSG();
        M.message = WM_QUIT;
        M.wParam = static_cast<WPARAM>(WinSys().Queue.QuitCode);
        M.time = ClockNow();
        M.pt = WinSys().Input.Mouse;
        if (Rem)
            WinSys().Queue.Quit = false;
        Got = true;
    }
    if (!Got && InRange(WM_PAINT, Min, Max)) {
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            if (HWND P = FindPaint(Find(T), Wnd, false)) {
                M = MSG();
                M.hwnd = P;
                M.message = WM_PAINT;
                M.time = ClockNow();
                M.pt = WinSys().Input.Mouse;
                Got = true;
                break;
            }
    }
    if (!Got && InRange(WM_TIMER, Min, Max)) {
        DWORD T = ClockNow();
        TTimer* Best = nullptr;
        // The earliest overdue timer the filter takes is chosen. The signed difference keeps this
        // right across tick wraparound: T=5 and Due=0xFFFFFFF0 give 21, so that timer is due.
        for (TTimer& X : WinSys().Timer.Timers)
            if (static_cast<std::int32_t>(T - X.Due) >= 0 && MatchesWindow(Wnd, X.Wnd) &&
                (!Best || static_cast<std::int32_t>(X.Due - Best->Due) < 0))
                Best = &X;
        if (Best) {
            M = MSG();
            M.hwnd = Best->Wnd;
            M.message = WM_TIMER;
            M.wParam = Best->Id;
            M.lParam = reinterpret_cast<LPARAM>(Best->Proc);
            M.time = T;
            M.pt = WinSys().Input.Mouse;
            // On removal the next due time is counted from now, so missed periods are not
            // delivered in a burst.
            if (Rem)
                Best->Due = T + Best->Elapse;
            Got = true;
        }
    }
    if (!Got)
        return false;
    // Posts from other threads carry a time of 0 and are stamped when they are read.
    if (M.time == 0)
        M.time = ClockNow();
    // WH_GETMESSAGE hooks get the local copy and may change it before it reaches Out and
    // LastTime/LastPos.
    if (Hooks && HasHooks(WH_GETMESSAGE))
        CallHooks(WH_GETMESSAGE, HC_ACTION, Rem ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&M));
    if (Rem) {
        WinSys().Queue.LastTime = M.time;
        WinSys().Queue.LastPos = M.pt;
    }
    if (Out)
        *Out = M;
    return true;
}

// Whether something the filter takes is waiting (looked at without hooks and left queued).
bool PendingFor(HWND Wnd, UINT Min, UINT Max)
{
    MSG M;
    return PeekCore(&M, Wnd, Min, Max, PM_NOREMOVE, false);
}

} // namespace

namespace win {

DWORD ClockNow()
{
    return Clock().Ticks();
}

// Runs the WH_CALLWNDPROC hooks, calls the window's procedure (or DefWindowProc when it has none),
// and then runs the WH_CALLWNDPROCRET hooks only if the window still exists. Returns 0 for an
// unknown window or one that a hook destroyed.
LRESULT SendCore(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return 0;
    if (HasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT C;
        C.lParam = LParam;
        C.wParam = WParam;
        C.message = Msg;
        C.hwnd = Wnd;
        CallHooks(WH_CALLWNDPROC, HC_ACTION, Sent ? 1 : 0, reinterpret_cast<LPARAM>(&C));
        if (!(W = Find(Wnd)))
            return 0;
    }
    WNDPROC Proc = W->Proc;
    LRESULT R;
    {
        struct TSendDepth {
            bool On;
            // SendDepth counts only sent messages, which is what InSendMessage reports. The
            // destructor undoes the count even when the procedure throws.
            explicit TSendDepth(bool O) : On(O) { WinSys().Queue.SendDepth += On ? 1 : 0; }
            ~TSendDepth() { WinSys().Queue.SendDepth -= On ? 1 : 0; }
        } SendGuard(Sent);
        TDepth Guard(WinSys().Queue.DispatchDepth);
        R = Proc ? Proc(Wnd, Msg, WParam, LParam) : DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    if (HasHooks(WH_CALLWNDPROCRET) && Find(Wnd)) {
        CWPRETSTRUCT C;
        C.lResult = R;
        C.lParam = LParam;
        C.wParam = WParam;
        C.message = Msg;
        C.hwnd = Wnd;
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, Sent ? 1 : 0, reinterpret_cast<LPARAM>(&C));
    }
    return R;
}

void WakeQueue()
{
    // A user event wakes a Qt loop blocked in another thread's wait. Without an application
    // instance nothing is posted.
    if (QCoreApplication* App = QCoreApplication::instance())
        QCoreApplication::postEvent(App, new QEvent(QEvent::User));
}

} // namespace win

BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg)
{
    FlushDesktopOverlay();
    if (PeekCore(Msg, Wnd, FilterMin, FilterMax, RemoveMsg))
        return TRUE;
    // Nothing queued: let Qt deliver what input it holds, then look again.
    ProcessQtEvents(false, 0);
    return PeekCore(Msg, Wnd, FilterMin, FilterMax, RemoveMsg) ? TRUE : FALSE;
}

void DispatchPendingPaints()
{
    // A window whose paint handler does not validate would come straight back: stay finite.
    MSG M;
    // Pending paints are taken without regard to window, as many as 1000 per call.
    for (int I = 0; I < 1000 && PeekCore(&M, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++I)
        DispatchMessage(&M);
}

namespace {

// Blocks until something the filter takes may have arrived: pumps Qt (input and posts from
// other threads come that way) and wakes for the next timer.
void WaitFor(HWND Wnd, UINT Min, UINT Max)
{
    // Timers already due that the filter does not take must not make this a busy loop.
    auto NextTimer = [] {
        // Overdue timers give no positive Left and are ignored. The result is -1 when no timer
        // lies ahead.
        int Timeout = -1;
        DWORD T = ClockNow();
        for (const TTimer& X : WinSys().Timer.Timers) {
            int Left = static_cast<std::int32_t>(X.Due - T);
            if (Left > 0)
                Timeout = Timeout < 0 ? Left : std::min(Timeout, Left);
        }
        return Timeout;
    };
    Clock().Wait([&] { return PendingFor(Wnd, Min, Max); }, NextTimer);
}

} // namespace

BOOL GetMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax)
{
    // A window that is not known gives -1 at once instead of blocking forever.
    if (Wnd && Wnd != reinterpret_cast<HWND>(-1) && !Find(Wnd))
        return -1; // nothing can ever come for a window that does not exist
    MSG M;
    for (;;) {
        if (PeekMessage(&M, Wnd, FilterMin, FilterMax, PM_REMOVE))
            break;
        WaitFor(Wnd, FilterMin, FilterMax);
    }
    if (Msg)
        *Msg = M;
    // Every message counts as TRUE except WM_QUIT, which ends a message loop.
    return M.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage()
{
    WaitFor(nullptr, 0, 0);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* Msg)
{
    if (!Msg)
        return 0;
    // A timer message carrying a procedure is handed to that procedure only while the timer still
    // exists. In both cases the window procedure is never called.
    if (Msg->message == WM_TIMER && Msg->lParam) {
        for (const TTimer& T : WinSys().Timer.Timers)
            if (T.Wnd == Msg->hwnd && T.Id == Msg->wParam) {
                reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, Msg->wParam, Msg->time);
                return 0;
            }
        return 0;
    }
    if (!Msg->hwnd)
        return 0;
    // While the message is handled, Native.Current names the message's native event. The
    // destructor restores the previous value even if the handler throws.
    DWORD SavedNative = WinSys().Native.Current;
    WinSys().Native.Current = Msg->lPrivate;
    struct TRestore {
        DWORD Saved;
        ~TRestore() { WinSys().Native.Current = Saved; }
    } Restore{SavedNative};
    LRESULT R = SendCore(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam, false);
    // After dispatch, the native event's bookkeeping is erased. A key-down whose id is listed in
    // KeyTextIds keeps its entries.
    if (Msg->lPrivate && !(WinSys().Native.KeyTextIds.count(Msg->lPrivate) &&
                           (Msg->message == WM_KEYDOWN || Msg->message == WM_SYSKEYDOWN))) {
        WinSys().Native.Events.erase(Msg->lPrivate);
        WinSys().Native.KeyTextIds.erase(Msg->lPrivate);
    }
    return R;
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // A broadcast goes to a copy of the top-level list, and the result is always 0.
    if (Wnd == HWND_BROADCAST) {
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            SendCore(T, Msg, WParam, LParam, true);
        return 0;
    }
    DWORD SavedNative = WinSys().Native.Current;
    // A sent message has no native event, so Current is cleared while it runs.
    WinSys().Native.Current = 0;
    LRESULT R = SendCore(Wnd, Msg, WParam, LParam, true);
    WinSys().Native.Current = SavedNative;
    return R;
}

BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    bool Gui = std::this_thread::get_id() == WinSys().Queue.GuiThread;
    if (Wnd == HWND_BROADCAST) {
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            PostMessage(T, Msg, WParam, LParam);
        return TRUE;
    }
    // Only the GUI thread checks that the window exists. Posts from other threads carry time 0 and
    // wake the queue.
    if (Wnd && Gui && !Find(Wnd))
        return FALSE;
    MSG M;
    M.hwnd = Wnd;
    M.message = Msg;
    M.wParam = WParam;
    M.lParam = LParam;
    M.time = Gui ? ClockNow() : 0;
    M.pt = WinSys().Input.Mouse;
    {
        std::lock_guard<std::mutex> Lock(WinSys().Queue.PostLock);
        WinSys().Queue.Posted.push_back(M);
    }
    if (!Gui)
        WakeQueue();
    return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return PostMessage(nullptr, Msg, WParam, LParam);
}

void PostQuitMessage(int ExitCode)
{
    WinSys().Queue.Quit = true;
    WinSys().Queue.QuitCode = ExitCode;
}

DWORD GetMessageTime()
{
    return WinSys().Queue.LastTime;
}

DWORD GetMessagePos()
{
    return static_cast<DWORD>(PointToLParam(WinSys().Queue.LastPos.x, WinSys().Queue.LastPos.y));
}

UINT RegisterWindowMessage(const char* Name)
{
    // Names are matched without regard to ASCII case, and each new name gets the next id counting
    // up from 0xC000. A null or empty name gives 0.
    static std::map<std::string, UINT> Known;
    static UINT Next = 0xC000;
    if (!Name || !*Name)
        return 0;
    std::string Key = Name;
    for (char& C : Key)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    auto It = Known.find(Key);
    if (It != Known.end())
        return It->second;
    return Known[Key] = Next++;
}

BOOL InSendMessage()
{
    return WinSys().Queue.SendDepth > 0 ? TRUE : FALSE;
}

DWORD GetQueueStatus(UINT Flags)
{
    UINT Now = 0;
    {
        std::lock_guard<std::mutex> Lock(WinSys().Queue.PostLock);
        if (!WinSys().Queue.Posted.empty())
            Now |= QS_POSTMESSAGE;
    }
    for (const TRawInput& R : WinSys().Queue.Input)
        Now |=
            R.Kind == TRawInput::Key ? QS_KEY : (R.Message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
    MSG M;
    // Paint and timer readiness are found by peeking without removal and without hooks.
    if (PeekCore(&M, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE, false))
        Now |= QS_PAINT;
    if (PeekCore(&M, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE, false))
        Now |= QS_TIMER;
    Now &= Flags;
    // Both halves carry the same masked flag set.
    return MAKELONG(static_cast<WORD>(Now), static_cast<WORD>(Now));
}

DWORD GetTickCount()
{
    return ClockNow();
}

LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!Proc)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    return Proc(Wnd, Msg, WParam, LParam);
}
