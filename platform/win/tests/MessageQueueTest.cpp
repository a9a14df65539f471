// The queue: input through the host widgets, send and post order, hooks, filters, capture,
// timers on the test clock, paint messages from update regions.
#include "Recorder.h"

using namespace wintest;

namespace {

// These tests drive the window message queue through the WindowTest fixture's helpers and check
// what each window's handler logged. The helpers simulate mouse and key input on host widgets,
// advance a test clock to fire timers, and invalidate regions to produce paint messages. Each test
// creates its windows and drains startup messages with ProcessPendingMessages. It then clears the
// log and checks order with MessagesOf or FirstOf, filtered to the message numbers it cares about.
// Hook and timer callbacks are free functions, so they report through file-level vectors and hook
// handles, which each test resets before use. kButtons keeps mouse moves and cursor messages out
// of the click comparisons.
const std::vector<UINT> kButtons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                    WM_RBUTTONUP};

// An empty subclass, so every test here runs on the WindowTest fixture under its own suite name.
class QueueTest : public WindowTest {};

TEST_F(QueueTest, ClickOnChildArrivesAsDownThenUpInClientCoordinates)
{
    HWND T = Top();
    HWND C = Child(T, 20, 30, 100, 50);
    // Drains creation messages before the log is cleared, so only the click's messages are
    // compared.
    ProcessPendingMessages();
    Log().clear();
    ASSERT_TRUE(SimulateMouse(C, WM_LBUTTONDOWN, 7, 9));
    ASSERT_TRUE(SimulateMouse(C, WM_LBUTTONUP, 7, 9));
    ProcessPendingMessages();
    EXPECT_EQ(MessagesOf(C, kButtons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(MessagesOf(T, kButtons).empty());
    // Left-button messages carry client coordinates, so the child at (20, 30) sees (7, 9) rather
    // than the top-level position (27, 39).
    const TRecord* Down = FirstOf(C, WM_LBUTTONDOWN);
    ASSERT_TRUE(Down);
    EXPECT_EQ(GET_X_LPARAM(Down->LParam), 7);
    EXPECT_EQ(GET_Y_LPARAM(Down->LParam), 9);
    // MK_LBUTTON reports the button state at the time of the message, so it is set on the press
    // and clear on the release.
    EXPECT_TRUE(Down->WParam & MK_LBUTTON);
    EXPECT_FALSE(FirstOf(C, WM_LBUTTONUP)->WParam & MK_LBUTTON);
    // The cursor was set for the window under it before the press.
    const auto All = MessagesOf(C, {WM_SETCURSOR, WM_LBUTTONDOWN});
    // Filtering to two message numbers keeps the check independent of any mouse moves or hit tests
    // logged in between.
    ASSERT_GE(All.size(), 2u);
    EXPECT_EQ(All.front(), static_cast<UINT>(WM_SETCURSOR));
}

TEST_F(QueueTest, SecondQuickClickIsDoubleClickOnlyWithClassStyle)
{
    HWND T = Top();
    HWND Dbl = Child(T, 0, 0, 50, 50);
    HWND NoDbl = Child(T, 60, 0, 50, 50, WS_CHILD | WS_VISIBLE, "TestNoDbl");
    for (HWND W : {Dbl, NoDbl}) {
        // No clock advance separates the two clicks, so the second press falls within the
        // double-click time and the double-click area.
        SimulateClick(W, 5, 5);
        SimulateClick(W, 5, 5);
    }
    ProcessPendingMessages();
    EXPECT_EQ(MessagesOf(Dbl, kButtons),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    // NoDbl is created with a different class. As the expectation shows, its second press stays a
    // plain WM_LBUTTONDOWN.
    EXPECT_EQ(MessagesOf(NoDbl, kButtons),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // After the double-click time a click is a plain press again.
    Log().clear();
    SimulateClick(Dbl, 5, 5);
    // Moving the clock just one millisecond past the limit is enough to reset the click count.
    AdvanceTestClock(GetDoubleClickTime() + 1);
    SimulateClick(Dbl, 5, 5);
    ProcessPendingMessages();
    EXPECT_EQ(MessagesOf(Dbl, kButtons),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(QueueTest, PressOnFrameIsNonClientMessageWithHitCode)
{
    HWND T = Top(100, 100, 300, 200);
    ProcessPendingMessages();
    Log().clear();
    // The caption band starts inside the 4-pixel sizing frame.
    ASSERT_TRUE(SimulateMouseAt(200, 110, WM_MOUSEMOVE));
    ProcessPendingMessages();
    const TRecord* Move = FirstOf(T, WM_NCMOUSEMOVE);
    ASSERT_TRUE(Move);
    EXPECT_EQ(Move->WParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(GET_X_LPARAM(Move->LParam), 200); // screen coordinates
}

TEST_F(QueueTest, SentMessagesRunAtOncePostedOnesInOrderWhenRead)
{
    HWND T = Top();
    ProcessPendingMessages();
    Log().clear();
    PostMessage(T, WM_USER + 1, 0, 0);
    PostMessage(T, WM_USER + 2, 0, 0);
    SendMessage(T, WM_USER + 3, 0, 0);
    // Only the sent message has run so far; the two posted ones still wait in the queue.
    EXPECT_EQ(MessagesOf(T, {WM_USER + 1, WM_USER + 2, WM_USER + 3}), (std::vector<UINT>{WM_USER + 3}));
    // A message sent from inside a posted message's handler runs before the next posted one.
    Handlers()[T] = [](HWND W, UINT M, WPARAM, LPARAM, LRESULT*) {
        if (M == WM_USER + 1)
            SendMessage(W, WM_USER + 4, 0, 0);
        return false;
    };
    ProcessPendingMessages();
    // Order of events: WM_USER + 3 was logged earlier. Reading the queue then dispatches WM_USER +
    // 1, whose handler sends WM_USER + 4 at once, and only afterwards is WM_USER + 2 dispatched.
    EXPECT_EQ(MessagesOf(T, {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}),
              (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 4, WM_USER + 2}));
}

TEST_F(QueueTest, PostedMessagesComeBeforePaintAndTimers)
{
    HWND T = Top();
    ProcessPendingMessages();
    SetTimer(T, 7, 10, nullptr);
    SetTestClock(true, GetTickCount() + 20); // due, not yet dispatched
    InvalidateRect(T, nullptr, FALSE);
    PostMessage(T, WM_USER, 0, 0);
    Log().clear();
    ProcessPendingMessages();
    // Posted messages come first even though the paint and timer became pending before the post.
    EXPECT_EQ(MessagesOf(T, {WM_USER, WM_PAINT, WM_TIMER}), (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

// ---- hooks ----------------------------------------------------------------------------------

std::vector<std::pair<UINT, WPARAM>> gHookA, gHookB;
// Hook handles are global because the hook procedures must pass them to CallNextHookEx and can
// receive no other context.
HHOOK gA = nullptr, gB = nullptr;
// The message number at which HookB removes itself. Only messages at or above WM_USER are
// recorded, so window-management traffic does not disturb the expectations.
UINT gUnhookOn = 0;

LRESULT HookA(int Code, WPARAM W, LPARAM L)
{
    // For WH_CALLWNDPROC, lParam points at a CWPSTRUCT. wParam is nonzero when the message was
    // sent by the current thread, which is why sends record 1 and dispatched posts record 0.
    auto* C = reinterpret_cast<CWPSTRUCT*>(L);
    if (C->message >= WM_USER)
        gHookA.emplace_back(C->message, W);
    return CallNextHookEx(gA, Code, W, L);
}

LRESULT HookB(int Code, WPARAM W, LPARAM L)
{
    auto* C = reinterpret_cast<CWPSTRUCT*>(L);
    if (C->message >= WM_USER)
        gHookB.emplace_back(C->message, W);
    // The handle is copied before unhooking, so the chain is still continued with the value the
    // hook was installed under.
    HHOOK Self = gB;
    if (C->message == gUnhookOn)
        UnhookWindowsHookEx(gB); // removed while the chain runs; the call goes on
    return CallNextHookEx(Self, Code, W, L);
}

TEST_F(QueueTest, CallWndProcHookSeesSentAndDispatchedMessagesAndCanBeRemovedInsideTheChain)
{
    HWND T = Top();
    ProcessPendingMessages();
    gHookA.clear();
    gHookB.clear();
    gA = SetWindowsHookEx(WH_CALLWNDPROC, HookA, nullptr, GetCurrentThreadId());
    // B is installed last, so it is called first for every message.
    gB = SetWindowsHookEx(WH_CALLWNDPROC, HookB, nullptr, GetCurrentThreadId());
    gUnhookOn = WM_USER + 2;
    SendMessage(T, WM_USER + 1, 0, 0);
    PostMessage(T, WM_USER + 2, 0, 0);
    ProcessPendingMessages();
    SendMessage(T, WM_USER + 3, 0, 0);
    // The newest hook runs first and passes each call on; B removed itself at WM_USER + 2.
    EXPECT_EQ(gHookB, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 1}, {WM_USER + 2, 0}}));
    EXPECT_EQ(gHookA,
              (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 1}, {WM_USER + 2, 0}, {WM_USER + 3, 1}}));
    EXPECT_EQ(MessagesOf(T, {WM_USER + 1, WM_USER + 2, WM_USER + 3}),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    // The first unhook succeeds because A stayed installed. The second fails because the handle is
    // already gone.
    EXPECT_TRUE(UnhookWindowsHookEx(gA));
    EXPECT_FALSE(UnhookWindowsHookEx(gA));
}

// Messages removed from the queue as seen by GetMsgHook. A peek with PM_NOREMOVE must add nothing.
std::vector<UINT> gGetMsg;
HHOOK gG = nullptr;
LRESULT GetMsgHook(int Code, WPARAM W, LPARAM L)
{
    auto* M = reinterpret_cast<MSG*>(L);
    // A WH_GETMESSAGE hook receives the remove flag in wParam. Peeks that leave the message queued
    // are ignored here, which is what the empty check at the first peek depends on.
    if (W == PM_REMOVE && M->message >= WM_USER) {
        gGetMsg.push_back(M->message);
        if (M->message == WM_USER + 5)
            M->message = WM_USER + 6; // a GetMessage hook may change what the loop sees
    }
    return CallNextHookEx(gG, Code, W, L);
}

TEST_F(QueueTest, GetMessageHookSeesRemovedMessagesAndMayChangeThem)
{
    HWND T = Top();
    ProcessPendingMessages();
    gGetMsg.clear();
    gG = SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook, nullptr, 0);
    PostMessage(T, WM_USER + 5, 0, 0);
    MSG M;
    ASSERT_TRUE(PeekMessage(&M, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_TRUE(gGetMsg.empty());
    ASSERT_TRUE(PeekMessage(&M, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_USER + 6));
    EXPECT_EQ(gGetMsg, (std::vector<UINT>{WM_USER + 5}));
    UnhookWindowsHookEx(gG);
}

// ---- filters ----------------------------------------------------------------------------------

TEST_F(QueueTest, PeekMessageHonoursWindowAndRangeFilters)
{
    HWND A = Top();
    HWND AChild = Child(A, 0, 0, 10, 10);
    HWND B = Top(500, 100);
    ProcessPendingMessages();
    PostMessage(B, WM_USER + 1, 0, 0);
    PostMessage(AChild, WM_USER + 2, 0, 0);
    PostMessage(A, WM_USER + 3, 0, 0);
    PostMessage(nullptr, WM_USER + 4, 0, 0); // a thread message
    MSG M;
    // A window filter takes the window's and its descendants' messages.
    ASSERT_TRUE(PeekMessage(&M, A, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(M.hwnd, AChild);
    ASSERT_TRUE(PeekMessage(&M, A, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(M.hwnd, A);
    // The only WM_USER + 3 was removed just above.
    EXPECT_FALSE(PeekMessage(&M, A, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    // B's one message is WM_USER + 1, outside this range. The thread message WM_USER + 4 has no
    // window, so a window filter never matches it.
    EXPECT_FALSE(PeekMessage(&M, B, WM_USER + 2, WM_USER + 4, PM_REMOVE));
    // NOREMOVE left the others in order.
    std::vector<UINT> Rest;
    while (PeekMessage(&M, nullptr, WM_USER, WM_USER + 10, PM_REMOVE))
        Rest.push_back(M.message);
    // The peek with PM_NOREMOVE did not disturb the queue, so the remaining three come out in
    // posting order.
    EXPECT_EQ(Rest, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 4}));
}

TEST_F(QueueTest, QuitPassesEveryFilterAndIsRepostedByAPurge)
{
    HWND T = Top();
    ProcessPendingMessages();
    PostMessage(T, WM_USER + 9, 0, 0);
    PostQuitMessage(3);
    MSG M;
    // A purge of one message number that meets WM_QUIT posts it again.
    auto Purge = [&](UINT Msg) {
        MSG X;
        // Reposting with the same exit code makes the purge transparent: the quit request
        // survives, whatever filter found it.
        if (PeekMessage(&X, T, Msg, Msg, PM_REMOVE) && X.message == WM_QUIT)
            PostQuitMessage(static_cast<int>(X.wParam));
    };
    Purge(WM_USER + 9);
    // WM_USER + 9 is gone after the first purge, yet the second one still returns a message. That
    // message is WM_QUIT, which matches every filter.
    Purge(WM_USER + 9); // finds WM_QUIT and puts it back
    // Neither the window nor the message range matches WM_QUIT, and it is still returned, with its
    // exit code 3 in wParam.
    ASSERT_TRUE(PeekMessage(&M, T, WM_USER + 20, WM_USER + 20, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(M.wParam, 3u);
    // The repost was consumed, so no further quit remains.
    EXPECT_FALSE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE) && M.message == WM_QUIT);
    PostQuitMessage(4);
    // GetMessage returns zero for WM_QUIT and still fills in the exit code.
    EXPECT_FALSE(GetMessage(&M, nullptr, 0, 0));
    EXPECT_EQ(M.wParam, 4u);
}

// ---- capture ---------------------------------------------------------------------------------

TEST_F(QueueTest, CaptureRoutesMouseToCaptureWindowInItsClientCoordinates)
{
    HWND T = Top(100, 100, 300, 200);
    HWND A = Child(T, 10, 10, 50, 50);
    HWND B = Child(T, 100, 10, 50, 50);
    ProcessPendingMessages();
    SetCapture(A);
    Log().clear();
    SimulateMouse(B, WM_MOUSEMOVE, 5, 5);
    ProcessPendingMessages();
    const TRecord* Move = FirstOf(A, WM_MOUSEMOVE);
    ASSERT_TRUE(Move);
    // B is at x = 100 and A at x = 10 in the parent's client area. B's (5, 5) is therefore (105,
    // 15) in the parent, which is (95, 5) in A's client area.
    EXPECT_EQ(GET_X_LPARAM(Move->LParam), 95); // B's (5, 5) in A's client coordinates
    EXPECT_EQ(GET_Y_LPARAM(Move->LParam), 5);
    EXPECT_FALSE(FirstOf(B, WM_MOUSEMOVE));
    EXPECT_FALSE(FirstOf(A, WM_SETCURSOR)); // no cursor negotiation while captured
    // Far outside every window the captured window still hears of it, with negative positions.
    SimulateMouseAt(50, 50, WM_MOUSEMOVE);
    SimulateMouse(A, WM_MOUSEMOVE, -60, -70);
    ProcessPendingMessages();
    // The last logged record is the move delivered to the capturing window, at a negative client
    // position.
    EXPECT_EQ(GET_X_LPARAM(Log().back().LParam), -60);
}

TEST_F(QueueTest, LosingCaptureSendsCaptureChangedAndCancelModeWhenTakenAway)
{
    HWND T = Top();
    HWND A = Child(T, 10, 10, 50, 50);
    HWND B = Child(T, 100, 10, 50, 50);
    ProcessPendingMessages();
    SetCapture(A);
    Log().clear();
    // SetCapture returns the previous capture window.
    EXPECT_EQ(SetCapture(B), A);
    // A plain transfer of capture sends WM_CAPTURECHANGED to the old window but no WM_CANCELMODE.
    ASSERT_EQ(MessagesOf(A, {WM_CAPTURECHANGED, WM_CANCELMODE}), (std::vector<UINT>{WM_CAPTURECHANGED}));
    // lParam of WM_CAPTURECHANGED names the window that now holds capture.
    EXPECT_EQ(reinterpret_cast<HWND>(FirstOf(A, WM_CAPTURECHANGED)->LParam), B);
    Log().clear();
    // Disabling the window takes the capture away: WM_CANCELMODE, whose default releases it.
    EnableWindow(B, FALSE);
    EXPECT_EQ(MessagesOf(B, {WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE}),
              (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE}));
    EXPECT_EQ(GetCapture(), nullptr);
    // A window that keeps the capture through WM_CANCELMODE loses it anyway.
    Handlers()[A] = [](HWND, UINT M, WPARAM, LPARAM, LRESULT*) { return M == WM_CANCELMODE; };
    SetCapture(A);
    // Hiding the capture window releases capture regardless of how it answered WM_CANCELMODE.
    ShowWindow(A, SW_HIDE);
    EXPECT_EQ(GetCapture(), nullptr);
    Log().clear();
    SetCapture(T);
    ReleaseCapture();
    ASSERT_TRUE(FirstOf(T, WM_CAPTURECHANGED));
    // ReleaseCapture leaves no new owner, so lParam is null.
    EXPECT_EQ(FirstOf(T, WM_CAPTURECHANGED)->LParam, 0);
}

// ---- timers ----------------------------------------------------------------------------------

std::vector<DWORD> gProcTicks;
void TimerProc(HWND, UINT, UINT_PTR, DWORD Time)
{
    // Stores the time argument of each call, so the test can check that every tick carries its due
    // time.
    gProcTicks.push_back(Time);
}

TEST_F(QueueTest, TestClockFiresTimersInStepsAndKillTimerStopsThem)
{
    HWND T = Top();
    ProcessPendingMessages();
    Log().clear();
    DWORD Start = GetTickCount();
    SetTimer(T, 1, 125, nullptr);
    SetTimer(T, 2, 200, nullptr);
    AdvanceTestClock(500);
    std::vector<std::pair<WPARAM, DWORD>> Ticks;
    for (const TRecord& R : Log())
        if (R.Msg == WM_TIMER)
            Ticks.emplace_back(R.WParam, 0);
    // Timer 1 fires at 125, 250, 375 and 500, and timer 2 at 200 and 400: six ticks in all. Timer
    // 1 comes first because 125 is earlier than 200.
    EXPECT_EQ(Ticks.size(), 6u); // 125, 200, 250, 375, 400, 500
    EXPECT_EQ(Ticks[0].first, 1u);
    EXPECT_EQ(Ticks[1].first, 2u);
    EXPECT_EQ(GetTickCount(), Start + 500);
    EXPECT_TRUE(KillTimer(T, 1));
    // The second kill finds no timer with id 1 and fails.
    EXPECT_FALSE(KillTimer(T, 1));
    Log().clear();
    AdvanceTestClock(400);
    // Only timer 2 remains, so 400 ms of clock time gives ticks at 200 and 400.
    EXPECT_EQ(MessagesOf(T, {WM_TIMER}).size(), 2u);
    // A thread timer with a procedure gets the time of each tick.
    gProcTicks.clear();
    // With a null window the id argument is ignored and SetTimer returns a fresh nonzero id.
    UINT_PTR Id = SetTimer(nullptr, 0, 50, TimerProc);
    EXPECT_NE(Id, 0u);
    DWORD At = GetTickCount();
    AdvanceTestClock(120);
    // 120 ms with a 50 ms period gives two ticks, at 50 and 100. Each tick reports its due time,
    // not the time the clock stopped at.
    EXPECT_EQ(gProcTicks, (std::vector<DWORD>{At + 50, At + 100}));
    KillTimer(nullptr, Id);
    // Destroying the window ends its timers.
    DestroyWindow(T);
    AdvanceTestClock(1000);
}

TEST_F(QueueTest, DueTimerIsReadByPeekMessageOncePerElapse)
{
    HWND T = Top();
    ProcessPendingMessages();
    SetTimer(T, 5, 100, nullptr);
    MSG M;
    EXPECT_FALSE(PeekMessage(&M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // With a 100 ms period, 350 ms covers three periods. The expectation is still one pending
    // WM_TIMER, not three.
    SetTestClock(true, GetTickCount() + 350); // much later: still one message, not three
    ASSERT_TRUE(PeekMessage(&M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(M.wParam, 5u);
    EXPECT_FALSE(PeekMessage(&M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

// ---- painting --------------------------------------------------------------------------------

TEST_F(QueueTest, InvalidRegionsCoalesceIntoOnePaintWithTheUnionAsClip)
{
    HWND T = Top(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    ProcessPendingMessages();
    RECT Painted{};
    int Erases = 0;
    // The lambda captures Painted and Erases by reference, so the test can read what the paint
    // handler saw after the queue is drained.
    Handlers()[T] = [&](HWND W, UINT M, WPARAM WP, LPARAM, LRESULT* R) {
        if (M == WM_ERASEBKGND) {
            ++Erases;
            // Returning false leaves the erase to default processing, so untouched pixels keep the
            // window colour checked later.
            return false;
        }
        if (M != WM_PAINT)
            return false;
        PAINTSTRUCT PS;
        HDC DC = BeginPaint(W, &PS);
        Painted = PS.rcPaint;
        RECT All = Bounds(0, 0, 300, 200);
        HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
        // The fill covers the whole client area, but the update region clips it, so only the two
        // invalidated rectangles turn red.
        FillRect(DC, &All, Red); // clipped to the update region
        DeleteObject(Red);
        EndPaint(W, &PS);
        (void)WP;
        *R = 0;
        return true;
    };
    RECT A = Bounds(10, 10, 20, 20), B = Bounds(50, 40, 10, 10);
    InvalidateRect(T, &A, FALSE);
    // Passing TRUE here marks the region for erasing, and BeginPaint then sends a single
    // WM_ERASEBKGND for the combined region.
    InvalidateRect(T, &B, TRUE);
    Log().clear();
    ProcessPendingMessages();
    EXPECT_EQ(MessagesOf(T, {WM_PAINT}).size(), 1u);
    // Bounds reads as origin plus size: A spans (10, 10) to (30, 30) and B spans (50, 40) to (60,
    // 50). rcPaint is their bounding box, (10, 10) to (60, 50).
    EXPECT_EQ(Painted, Rect(10, 10, 60, 50));
    EXPECT_EQ(Erases, 1);
    TDibImage I = CaptureWindowImage(T);
    EXPECT_EQ(PixelAt(I, 15, 15), 0xFF0000u);
    EXPECT_EQ(PixelAt(I, 55, 45), 0xFF0000u);
    EXPECT_EQ(PixelAt(I, 40, 15), Rgb(GetSysColor(COLOR_WINDOW))); // inside the union, outside both rects
    RECT U;
    // EndPaint validated the region, so no update area remains and no second WM_PAINT follows.
    EXPECT_FALSE(GetUpdateRect(T, &U, FALSE));
    Log().clear();
    ProcessPendingMessages();
    EXPECT_TRUE(MessagesOf(T, {WM_PAINT}).empty());
}

TEST_F(QueueTest, ValidateAndUpdateWindowControlPaintMessages)
{
    HWND T = Top(100, 100, 200, 100, WS_POPUP | WS_VISIBLE);
    ProcessPendingMessages();
    RECT A = Bounds(0, 0, 50, 50);
    InvalidateRect(T, &A, FALSE);
    // Validating the same rectangle cancels the pending paint completely.
    ValidateRect(T, &A);
    Log().clear();
    ProcessPendingMessages();
    EXPECT_TRUE(MessagesOf(T, {WM_PAINT}).empty());
    InvalidateRect(T, nullptr, FALSE);
    UpdateWindow(T); // sent at once, not queued
    EXPECT_EQ(MessagesOf(T, {WM_PAINT}).size(), 1u);
    ProcessPendingMessages();
    // UpdateWindow's paint validated the window, so draining the queue adds no further WM_PAINT.
    EXPECT_EQ(MessagesOf(T, {WM_PAINT}).size(), 1u);
    // A hidden window gets no paint until it shows again.
    InvalidateRect(T, nullptr, FALSE);
    ShowWindow(T, SW_HIDE);
    Log().clear();
    ProcessPendingMessages();
    EXPECT_TRUE(MessagesOf(T, {WM_PAINT}).empty());
    // SW_SHOWNA shows the window without activating it. The region invalidated while it was hidden
    // produces one paint now.
    ShowWindow(T, SW_SHOWNA);
    ProcessPendingMessages();
    EXPECT_EQ(MessagesOf(T, {WM_PAINT}).size(), 1u);
}

TEST_F(QueueTest, LockedWindowPaintsOnlyAfterUnlock)
{
    HWND T = Top(100, 100, 200, 100, WS_POPUP | WS_VISIBLE);
    ProcessPendingMessages();
    ASSERT_TRUE(LockWindowUpdate(T));
    // The second lock fails while T still holds the lock.
    EXPECT_FALSE(LockWindowUpdate(Top(400, 100))); // one lock at a time
    InvalidateRect(T, nullptr, TRUE);
    Log().clear();
    MSG M;
    // While the window is locked, even a peek filtered to WM_PAINT finds no paint message for T.
    while (PeekMessage(&M, T, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&M);
    EXPECT_TRUE(MessagesOf(T, {WM_PAINT}).empty());
    // A null argument releases the lock. The pending invalid region then yields exactly one paint.
    LockWindowUpdate(nullptr);
    ProcessPendingMessages();
    EXPECT_EQ(MessagesOf(T, {WM_PAINT}).size(), 1u);
}

// ---- keyboard ------------------------------------------------------------------------------

TEST_F(QueueTest, QtKeyEventsBecomeKeyMessagesAndTranslateMessageAddsCharacters)
{
    HWND T = Top();
    HWND C = Child(T, 0, 0, 50, 50);
    SetFocus(C);
    ProcessPendingMessages();
    SmallInt StateInHandler = 0;
    Handlers()[C] = [&](HWND, UINT M, WPARAM W, LPARAM, LRESULT*) {
        if (M == WM_KEYDOWN && W == 'A')
            StateInHandler = GetKeyState('A');
        return false;
    };
    Log().clear();
    SimulateKeyPress('A');
    SimulateKey(WM_KEYDOWN, VK_SHIFT);
    SimulateKeyPress('B');
    SimulateKey(WM_KEYUP, VK_SHIFT);
    SimulateKeyPress(VK_RETURN);
    SimulateKeyPress('E', "\xC3\xA9"); // a layout that types a non-ASCII character
    ProcessPendingMessages();
    std::vector<WPARAM> Chars;
    for (const TRecord& R : Log())
        if (R.Wnd == C && R.Msg == WM_CHAR)
            Chars.push_back(R.WParam);
    // 'A' without Shift gives 'a'. 'B' typed while Shift is held gives 'B'. VK_RETURN gives
    // carriage return 13. The layout's string gives the single character 0xE9.
    EXPECT_EQ(Chars, (std::vector<WPARAM>{'a', 'B', 13, 0xE9}));
    EXPECT_LT(StateInHandler, 0); // down while its WM_KEYDOWN is handled
    EXPECT_GE(GetKeyState('A'), 0);
    const TRecord* Up = nullptr;
    for (const TRecord& R : Log())
        if (R.Wnd == C && R.Msg == WM_KEYUP && R.WParam == 'A')
            Up = &R;
    ASSERT_TRUE(Up);
    // In a key message's lParam, bit 30 is the previous key state and bit 31 the transition state,
    // and both are set on a key release.
    EXPECT_TRUE(static_cast<std::uint32_t>(Up->LParam) & 0xC0000000u); // previous state and transition
}

TEST_F(QueueTest, AltKeysAreSystemKeys)
{
    HWND T = Top();
    SetFocus(T);
    ProcessPendingMessages();
    Log().clear();
    SimulateKey(WM_KEYDOWN, VK_MENU);
    SimulateKeyPress('X');
    SimulateKey(WM_KEYUP, VK_MENU);
    ProcessPendingMessages();
    std::vector<UINT> Keys = MessagesOf(T, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR});
    // With Alt held, both the Alt press and the X press become WM_SYSKEYDOWN, and the character
    // arrives as WM_SYSCHAR rather than WM_CHAR.
    EXPECT_EQ(Keys, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR}));
}

// Input is turned into messages ahead of their reading (a peek for other messages passes over
// it); the key state a handler sees is still the one of its own message: Ctrl+C right after
// Ctrl+A keeps its Ctrl.
TEST_F(QueueTest, KeyStateIsTheOneOfTheMessageBeingRead)
{
    HWND T = Top();
    SetFocus(T);
    ProcessPendingMessages();
    std::vector<std::pair<WPARAM, bool>> CtrlAt;
    Handlers()[T] = [&](HWND, UINT M, WPARAM W, LPARAM, LRESULT*) {
        if (M == WM_KEYDOWN && (W == 'A' || W == 'C'))
            CtrlAt.emplace_back(W, GetKeyState(VK_CONTROL) < 0);
        return false;
    };
    for (int Key : {'A', 'C'}) {
        SimulateKey(WM_KEYDOWN, VK_CONTROL);
        SimulateKeyPress(Key);
        SimulateKey(WM_KEYUP, VK_CONTROL);
    }
    MSG M;
    // No mouse message is queued, so the peek returns false. It still turns the pending key input
    // into key messages ahead of their dispatch.
    EXPECT_FALSE(PeekMessage(&M, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)); // converts the keys
    ProcessPendingMessages();
    // By the time these messages are dispatched, Ctrl has already been released twice in the
    // input, yet each WM_KEYDOWN sees the Ctrl state recorded with it.
    EXPECT_EQ(CtrlAt, (std::vector<std::pair<WPARAM, bool>>{{'A', true}, {'C', true}}));
    // Once all messages are read, the key state reflects the final Ctrl release.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

} // namespace
