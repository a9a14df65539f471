// What the files of the queue (WinQueue, WinInput, WinFocus, WinHooks, WinCursors, WinTimers)
// share beyond WinState.h.
#pragma once

#include "platform/qt/WinState.h"

namespace win {

// Counts a nesting (of dispatching, sending, hooks) for as long as it lives.
struct TDepth {
    int& D;
    explicit TDepth(int& X) : D(X) { ++D; }
    ~TDepth() { --D; }
};

// Hooks (WinHooks.cpp).
LRESULT CallHooks(int Id, int Code, WPARAM WParam, LPARAM LParam);
bool HasHooks(int Id);

// Input (WinInput.cpp): turns raw input into its message; moves a key state as the input does.
void Convert(TRawInput& R);
void ApplyKeyInput(BYTE* Keys, const TRawInput& R);

// Activation (WinFocus.cpp): makes Wnd the active window, as a click (Click) or otherwise.
HWND SetActiveCore(HWND Wnd, bool Click);

} // namespace win
