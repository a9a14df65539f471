// The time the window model reads: the tick count (message times, timers, double clicks, the
// caret), the date and time, the wait of a message loop for what comes next, and the sleep of
// the queue's thread. The programs run on the desktop's clock; the tests put in a clock of
// their own that stands still until they move it (platform/testing/WinTesting.h).
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"

#include <functional>

namespace win {

class TClock {
public:
    virtual ~TClock() = default;
    // Milliseconds since an arbitrary start; wraps after 49 days.
    virtual DWORD Ticks() = 0;
    // The local date and time.
    virtual TDateTime Now() = 0;
    // Blocks the queue's thread until something may have arrived: Pending tells whether the
    // queue holds what the waiting loop takes, NextTimer the milliseconds until the next timer
    // is due (-1: none).
    virtual void Wait(const std::function<bool()>& Pending, const std::function<int()>& NextTimer) = 0;
    // Lets Milliseconds pass on the queue's thread in place of sleeping, when the clock moves
    // its own time (true); false: the thread sleeps for real.
    virtual bool Pass(DWORD Milliseconds) = 0;
};

// The clock the model reads: the desktop's, unless another was put in.
TClock& Clock();
// Puts Replacement in; null puts the desktop's clock back.
void SetClock(TClock* Replacement);
// The desktop's clock, for a replacement that follows it part of the time.
TClock& DesktopClock();

// For a clock that moves its own time: every timer's next tick falls Elapse after From.
void RestartTimers(DWORD From);
// The timer tick due first at or before Until: moves Time on to its due time (never back),
// schedules the timer's next tick from there and dispatches this one. False when no tick is due.
bool DispatchNextTimerTick(DWORD Until, DWORD& Time);

} // namespace win
