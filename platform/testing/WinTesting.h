// Test support of the window model: input sent through the real path (synthetic Qt events
// delivered to the host widgets on the offscreen platform), draining the queue, capturing
// windows as images, and resetting the model between tests.
#pragma once

#include "platform/graphics/ImageCodecs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <cstdint>
#include <functional>
#include <string>

// Delivers a Qt mouse event to the host of Wnd's top-level window (or to the attached widget
// under the point) as if the pointer were at (X, Y) in Wnd's client coordinates. Message is
// WM_MOUSEMOVE or a button message (WM_LBUTTONDOWN, WM_RBUTTONUP ...; a DBLCLK message sends
// Qt's double-click event, which the model treats as a press); Keys may add MK_SHIFT and
// MK_CONTROL, held for this event only (the key state is as before once it is delivered; keys
// held with SimulateKey stay down). The buttons held are remembered between calls. False when
// the window is not shown.
bool SimulateMouse(HWND Wnd, UINT Message, int X, int Y, WPARAM Keys = 0);
// The same at a screen point, delivered to the shown top-level window under it.
bool SimulateMouseAt(int ScreenX, int ScreenY, UINT Message, WPARAM Keys = 0);
// A press and a release of the left button at (X, Y).
bool SimulateClick(HWND Wnd, int X, int Y);
// A wheel turn of Delta (multiples of 120, positive away from the user) at (X, Y) of Wnd.
bool SimulateWheel(HWND Wnd, int X, int Y, int Delta);
// A Qt key event for the virtual key (WM_KEYDOWN or WM_KEYUP) sent to the widget that has the
// keyboard focus in the model (the focus window's attached widget or host), with Text (UTF-8)
// as the characters it types; empty Text types what the US layout gives. Modifiers follow the
// keys held down (send VK_SHIFT down first for a shifted key).
bool SimulateKey(UINT Message, int VirtKey, const std::string& Text = std::string());
// Key down and key up.
bool SimulateKeyPress(int VirtKey, const std::string& Text = std::string());
// One repeat of a held key as the window system gives it: a release and a press at the same
// moment, marked as the keyboard's repeat when Marked (the toolkit marks the pair only when it
// reads both events at once; otherwise only their common time tells).
bool SimulateKeyRepeat(int VirtKey, const std::string& Text = std::string(), bool Marked = true);
// A key that goes down or up (WM_KEYDOWN, WM_KEYUP) while a loop of another owner has the
// keyboard, such as a menu's or a box's: the program's queue never hears it, but the desktop's
// modifiers follow it (the desktop's keys start as the keys sent here and through SimulateKey).
void SimulateKeyElsewhere(UINT Message, int VirtKey);

// The desktop making Wnd's top-level window its active one by itself (a click on a frame it
// draws, Alt+Tab), as a window manager reports it; the model hears of it when it reads the queue.
void SimulateDesktopActivation(HWND Wnd);

// Reads and dispatches (with TranslateMessage) everything the queue holds now, paints included,
// without waiting. Returns the number of messages dispatched; stops at WM_QUIT (left queued).
int ProcessPendingMessages();

// The window as shown (pending paints run first), top row first, 0xFFRRGGBB pixels.
TDibImage CaptureWindowImage(HWND Wnd, bool ClientOnly = false);
// The bytes of the pictures windows keep of themselves now, all windows together.
std::int64_t WindowImageBytes();
// The desktop overlay (XOR drag frames); black where nothing is drawn.
TDibImage CaptureDesktopOverlay();
// Whether the overlay window is on screen (it is only while something is drawn on it).
bool DesktopOverlayShown();

// The test clock: while on, time stands still except through AdvanceTestClock, which moves the
// clock forward in steps, dispatching every timer tick as it comes due (in time order), so a
// 125 ms timer advanced by 500 ms fires four times. Calling it again while on sets the time
// without firing anything (due timers then wait in the queue). Switching it off returns to real time.
// Sleep and SleepEx on the queue's thread move the stopped clock on instead of sleeping.
void SetTestClock(bool On, DWORD StartTime = 0);
bool TestClockActive();
void AdvanceTestClock(DWORD Milliseconds);
// Called by WaitMessage in place of blocking while the test clock is on (tests feed input to
// a modal loop from here; return true when something was queued). Without a handler, or when it
// returns false, WaitMessage lets Qt deliver what it holds; after two seconds of wall time with
// nothing arriving it raises EInvalidOperation, so a test whose loop can never end fails clearly.
void SetWaitHandler(std::function<bool()> Handler);
// The date and time the platform gives (GetLocalDateTime) until ResetWindowModel, standing still.
void SetTestDateTime(TDateTime Moment);
// Switches the test clock off and drops the wait handler and the date and time set.
void ResetTestClock();

// Makes SPI_GETNONCLIENTMETRICS give Metrics (fonts and sizes of a desktop with other settings)
// until ResetWindowModel; null gives the fixed table again.
void SetTestNonClientMetrics(const NONCLIENTMETRICS* Metrics);

// Destroys every window, removes hooks, timers, capture, focus, the queue's contents, the
// cursor clip and the key state, clears the desktop overlay and switches the test clock off
// (the wait handler and the date and time set go with it).
void ResetWindowModel();
