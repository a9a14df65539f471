// The desktop's clock and the seam through which the model reads the clock in use.
#include "platform/qt/WinClock.h"
#include "platform/qt/WinState.h"

#include <chrono>

namespace win {

namespace {

// The default clock, used whenever SetClock is given a null replacement.
class TDesktopClock : public TClock {
public:
    DWORD Ticks() override
    {
        using namespace std::chrono;
        // Start is fixed on the first call, so ticks count from that call; the 1000 offset makes
        // the first reading 1000 rather than zero, and the sum wraps on DWORD overflow.
        static const auto Start = steady_clock::now();
        return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - Start).count()) + 1000;
    }

    TDateTime Now() override { return ::Now(); }

    void Wait(const std::function<bool()>& Pending, const std::function<int()>& NextTimer) override
    {
        // Events are processed only when nothing is pending, with NextTimer's result passed to
        // ProcessQtEvents.
        if (!Pending())
            ProcessQtEvents(true, NextTimer());
    }

    // The desktop clock always answers false.
    bool Pass(DWORD) override { return false; }
};

TDesktopClock gDesktopClock;
TClock* gClock = &gDesktopClock;

} // namespace

TClock& Clock()
{
    return *gClock;
}

void SetClock(TClock* Replacement)
{
    // A null replacement restores the desktop clock, so Clock never returns a dangling reference.
    gClock = Replacement ? Replacement : &gDesktopClock;
}

TClock& DesktopClock()
{
    return gDesktopClock;
}

} // namespace win

TDateTime GetLocalDateTime()
{
    return win::Clock().Now();
}
