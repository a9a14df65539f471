// Test support of the desktop's side of the shell: whether a tray exists, the icons in it and
// clicks on them, files dropped from the desktop, and the session manager's end of the session.
#pragma once

#include "platform/app/ShellApi.h"

#include <string>
#include <vector>

// Whether a tray exists for Shell_NotifyIcon: Available while Override is on, the desktop's
// answer once it is off.
void SetTrayAvailableOverride(bool Override, bool Available = false);
bool TrayAvailable();
// An icon's state as Shell_NotifyIcon left it.
struct TTrayIconState {
    bool Exists = false;
    std::string Tip;
    HICON Icon = nullptr;
    UINT CallbackMessage = 0;
};
TTrayIconState TrayIconState(HWND Wnd, UINT ID);
// Posts the callback messages a real press, release or double click on the icon makes
// (MouseMessage: WM_LBUTTONUP for a click gives WM_LBUTTONDOWN then WM_LBUTTONUP; a
// WM_LBUTTONDBLCLK gives WM_LBUTTONDBLCLK then WM_LBUTTONUP). False for an unknown icon.
bool SimulateTrayClick(HWND Wnd, UINT ID, UINT MouseMessage);

// Drops Files at (X, Y) of Wnd's client area as a desktop drop would, through the window's host
// widget; the WM_DROPFILES is posted to the accepting window. False when no window there
// accepts files.
bool SimulateFileDrop(HWND Wnd, int X, int Y, const std::vector<std::string>& Files);

// The session manager's last word as the desktop delivers it (a quit to the application).
void SimulateSessionEnd();
