// The test clock: put in as the model's clock while a test stops time or fixes the date, it
// follows the desktop's clock for whatever the test did not take over.
#include "platform/app/SysInfo.h"
#include "platform/qt/WinClock.h"
#include "platform/qt/WinState.h"
#include "platform/testing/WinTesting.h"

#include <chrono>
#include <optional>

using namespace win;

namespace {

class TTestClock : public TClock {
public:
    bool Stopped = false;
    DWORD Time = 0;
    std::optional<TDateTime> Moment;
    std::function<bool()> WaitHandler;

    DWORD Ticks() override { return Stopped ? Time : DesktopClock().Ticks(); }

    TDateTime Now() override { return Moment ? *Moment : DesktopClock().Now(); }

    void Wait(const std::function<bool()>& Pending, const std::function<int()>& NextTimer) override
    {
        if (!Stopped || Pending()) {
            Idle = false;
            if (!Stopped)
                DesktopClock().Wait(Pending, NextTimer);
            return;
        }
        if (WaitHandler && WaitHandler())
            return;
        ProcessQtEvents(true, 5);
        // With the clock stopped and nobody feeding the queue, nothing will ever come: fail
        // the waiting loop clearly instead of hanging the test.
        auto T = std::chrono::steady_clock::now();
        if (!Idle) {
            Idle = true;
            IdleSince = T;
        } else if (!Pending() && T - IdleSince > std::chrono::seconds(2)) {
            Idle = false;
            throw EInvalidOperation("WaitMessage: the queue is empty and the test clock stands still");
        }
    }

    // On the queue's thread a sleep moves the stopped clock on without dispatching anything.
    bool Pass(DWORD Milliseconds) override
    {
        if (!Stopped)
            return false;
        if (Milliseconds == INFINITE)
            throw EInvalidOperation("SleepEx: an endless sleep on the stopped test clock");
        SetTestClock(true, Time + Milliseconds);
        return true;
    }

    // In as the model's clock while it has something to do.
    void Install() { SetClock(Stopped || Moment ? this : nullptr); }

private:
    bool Idle = false;
    std::chrono::steady_clock::time_point IdleSince;
};

TTestClock gTestClock;

} // namespace

void SetTestClock(bool On, DWORD StartTime)
{
    if (On) {
        DWORD Was = Clock().Ticks();
        bool Switching = !gTestClock.Stopped;
        gTestClock.Stopped = true;
        gTestClock.Time = StartTime ? StartTime : Was;
        if (Switching)
            RestartTimers(gTestClock.Time);
    } else {
        gTestClock.Stopped = false;
        RestartTimers(DesktopClock().Ticks());
    }
    gTestClock.Install();
}

bool TestClockActive()
{
    return gTestClock.Stopped;
}

void AdvanceTestClock(DWORD Milliseconds)
{
    if (!gTestClock.Stopped)
        return;
    DWORD Target = gTestClock.Time + Milliseconds;
    while (DispatchNextTimerTick(Target, gTestClock.Time)) {
    }
    gTestClock.Time = Target;
}

void SetWaitHandler(std::function<bool()> Handler)
{
    gTestClock.WaitHandler = std::move(Handler);
}

void SetTestDateTime(TDateTime Moment)
{
    gTestClock.Moment = Moment;
    gTestClock.Install();
}

void ResetTestClock()
{
    gTestClock.Stopped = false;
    gTestClock.Moment.reset();
    gTestClock.WaitHandler = nullptr;
    gTestClock.Install();
}
