// What the files of the window table share beyond WinState.h: the lists of top-level and
// message-only windows, the desktop's handle, and two small helpers.
#pragma once

#include "platform/qt/WinState.h"

#include <string>
#include <vector>

namespace win {

// Top-level windows, topmost first, and the message-only windows (HWND_MESSAGE's children).
extern std::vector<HWND> gTopLevels;
extern std::vector<HWND> gMessageOnly;
extern HWND const gDesktop;

// Class names and module names compare without regard to case.
std::string Lower(const char* S);

void RemoveFrom(std::vector<HWND>& List, HWND Wnd);

} // namespace win
