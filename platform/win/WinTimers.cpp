// Timers. Their ticks are read with the queue, or dispatched here by a clock that moves its
// own time.
#include "platform/qt/WinClock.h"
#include "platform/win/WinQueuePrivate.h"

#include <algorithm>

using namespace win;

// A window timer is keyed by window and id, so setting it again only changes its elapse, due time
// and proc. A windowless timer gets a fresh id from NextId on each call, and IdEvent is ignored.
// An Elapse of 0 becomes 1, and an id of 0 is reported as 1.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IdEvent, UINT Elapse, TIMERPROC TimerFunc)
{
    if (Wnd && !Find(Wnd))
        return 0;
    Elapse = std::max<UINT>(1, Elapse);
    if (Wnd) {
        for (TTimer& T : WinSys().Timer.Timers)
            if (T.Wnd == Wnd && T.Id == IdEvent) {
                T.Elapse = Elapse;
                T.Due = ClockNow() + Elapse;
                T.Proc = TimerFunc;
                return IdEvent ? IdEvent : 1;
            }
    } else {
        IdEvent = ++WinSys().Timer.NextId;
    }
    TTimer T;
    T.Wnd = Wnd;
    T.Id = IdEvent;
    T.Elapse = Elapse;
    T.Due = ClockNow() + Elapse;
    T.Proc = TimerFunc;
    WinSys().Timer.Timers.push_back(T);
    if (!Wnd)
        return IdEvent;
    return IdEvent ? IdEvent : 1;
}

BOOL KillTimer(HWND Wnd, UINT_PTR IdEvent)
{
    // A windowless timer can be found only by the id SetTimer returned for it.
    auto It = std::find_if(WinSys().Timer.Timers.begin(), WinSys().Timer.Timers.end(),
                           [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == IdEvent; });
    if (It == WinSys().Timer.Timers.end())
        return FALSE;
    WinSys().Timer.Timers.erase(It);
    return TRUE;
}

namespace win {

void RestartTimers(DWORD From)
{
    // Every timer is rescheduled a full period after From, dropping its old phase.
    for (TTimer& T : WinSys().Timer.Timers)
        T.Due = From + T.Elapse;
}

// Fires the earliest timer due by Until, comparing signed differences so the order holds across
// wrap-around of the tick count. Time moves forward to the due time but never back, and the next
// tick is one period after Time. With Time 100, due 90 and elapse 50, Time stays 100 and the next
// due is 150.
bool DispatchNextTimerTick(DWORD Until, DWORD& Time)
{
    TTimer* Best = nullptr;
    for (TTimer& T : WinSys().Timer.Timers)
        if (static_cast<std::int32_t>(Until - T.Due) >= 0 &&
            (!Best || static_cast<std::int32_t>(T.Due - Best->Due) < 0))
            Best = &T;
    if (!Best)
        return false;
    if (static_cast<std::int32_t>(Best->Due - Time) > 0)
        Time = Best->Due;
    Best->Due = Time + Best->Elapse;
    MSG M;
    M.hwnd = Best->Wnd;
    M.message = WM_TIMER;
    M.wParam = Best->Id;
    M.lParam = reinterpret_cast<LPARAM>(Best->Proc);
    M.time = Time;
    M.pt = WinSys().Input.Mouse;
    if (M.hwnd)
        DispatchMessage(&M);
    else if (Best->Proc)
        Best->Proc(nullptr, WM_TIMER, M.wParam, M.time);
    return true;
}

} // namespace win
