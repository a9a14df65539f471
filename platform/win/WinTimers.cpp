// Timers (their ticks are read with the queue).
#include "platform/win/WinQueuePrivate.h"

#include <algorithm>

using namespace win;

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
    auto It = std::find_if(WinSys().Timer.Timers.begin(), WinSys().Timer.Timers.end(),
                           [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == IdEvent; });
    if (It == WinSys().Timer.Timers.end())
        return FALSE;
    WinSys().Timer.Timers.erase(It);
    return TRUE;
}
