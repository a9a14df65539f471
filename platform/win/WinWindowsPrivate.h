// What the files of the window table share beyond WinState.h: the desktop's handle and two
// small helpers.
#pragma once

#include "platform/qt/WinState.h"

#include <string>
#include <vector>

namespace win {

// The desktop's handle.
extern HWND const gDesktop;

// Class names and module names compare without regard to case.
std::string Lower(const char* S);

void RemoveFrom(std::vector<HWND>& List, HWND Wnd);

} // namespace win
