// Inside of the shell services: what the tray and drop units of platform/app share with the
// test fixtures of platform/testing (ShellTesting.h). Not for use elsewhere.
#pragma once

#include "platform/app/ShellApi.h"

#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The notification-area icons.

// The desktop's own answer to whether it has a tray.
bool DesktopTrayAvailable();
// Whether a tray exists as Shell_NotifyIcon sees it: Probe's answer, DesktopTrayAvailable until
// another probe is set.
void SetTrayAvailableProbe(std::function<bool()> Probe);
bool TrayAvailable();

// An icon as Shell_NotifyIcon keeps it.
struct TTrayIconEntry {
    HWND Wnd = nullptr;
    UINT ID = 0;
    UINT CallbackMessage = 0;
    HICON Icon = nullptr;
    std::string Tip;
};
// A copy of the icon (Wnd, ID); false when there is none.
bool FindTrayIcon(HWND Wnd, UINT ID, TTrayIconEntry& Entry);
// Posts the callback messages the desktop sends for one action on the icon (MouseMessage:
// WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP for a click, WM_LBUTTONDBLCLK for a double click).
void PostTrayAction(const TTrayIconEntry& Entry, UINT MouseMessage);

// ---------------------------------------------------------------------------------------------
// Dropped files.

// A drop handle holding Files at Point of the receiver's client area (WM_DROPFILES, the
// clipboard's file lists).
HDROP CreateDropHandle(const std::vector<std::string>& Files, POINT Point, BOOL InClient = TRUE);
// Installs the application's filter that turns Qt drops on host widgets into WM_DROPFILES.
void EnsureDropFilter();
// The top-level window of Wnd (Wnd itself when it has none).
HWND DropTopWindow(HWND Wnd);
