// State and helpers the control units share (Controls.cpp, Control.cpp, ControlDrag.cpp,
// WinControl.cpp, WinControlMessages.cpp, GraphicControls.cpp): which window belongs to which
// control, capture, the control under the pointer, the drag under way.
#pragma once

#include "platform/controls/Controls.h"

#include <unordered_map>
#include <unordered_set>

namespace ControlsPrivate {

std::unordered_map<HWND, TWinControl*>& ControlTable();

// The control whose window CreateWindowEx is making: its first messages arrive before the call
// returns the handle.
extern TWinControl* gCreatingControl;
extern TControl* gCaptureControl;
extern TControl* gMouseControl;
extern TApplicationHost* gHost;

// The drag under way: its source, where it started, whether it passed the threshold, and the
// control under the pointer with its last answer.
struct TDragRecord {
    TControl* Source = nullptr;
    TPoint Start;
    int Threshold = 0;
    bool Active = false;
    TControl* Target = nullptr;
    bool Accepted = false;
};
extern TDragRecord gDrag;
extern std::unordered_set<TControlCanvas*> gCanvasesWithDC;

bool IsMouseMessage(UINT Msg);
bool PtIn(const TRect& R, const TPoint& P);
bool RectsIntersect(const TRect& A, const TRect& B);
void SetMouseControl(TControl* Control);

// Windows of controls being destroyed, with their class procedures: the control no longer
// answers for them, but the class still gets WM_DESTROY and WM_NCDESTROY.
std::unordered_map<HWND, WNDPROC>& DyingWindows();

} // namespace ControlsPrivate

// The window procedure of every window a TWinControl makes.
struct TWinControlAccess {
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};
