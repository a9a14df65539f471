// Inside of the docking units: the helpers the dock, the tool windows and the toolbar share, and
// the registry of the forms the floating tool windows follow. Only toolbars/ includes it.
#pragma once

#include "toolbars/DockBars.h"

#include "platform/app/Application.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <cstdint>

namespace dockbars {

// The deferred repaint of a docked tool window's frame.
constexpr UINT WM_DOCKEDNCREPAINT = 0x17AF;

inline bool IsDesigning(const TComponent* C)
{
    return C->ComponentState().Contains(csDesigning);
}
inline bool IsLoading(const TComponent* C)
{
    return C->ComponentState().Contains(csLoading);
}
inline bool IsDestroying(const TComponent* C)
{
    return C->ComponentState().Contains(csDestroying);
}

inline RECT WorkArea()
{
    RECT R{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0))
        R = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return R;
}

// A window DC of Wnd clipped to Clip (screen coordinates; 0 or 1 for the whole window).
inline HDC FrameDC(HWND Wnd, HRGN Clip)
{
    HDC DC = GetWindowDC(Wnd);
    if (DC && reinterpret_cast<std::uintptr_t>(Clip) > 1) {
        RECT W;
        GetWindowRect(Wnd, &W);
        HRGN Local = CreateRectRgn(0, 0, 0, 0);
        if (CombineRgn(Local, Clip, nullptr, RGN_COPY) != ERROR) {
            OffsetRgn(Local, -W.left, -W.top);
            if (SelectClipRgn(DC, Local) == ERROR)
                SelectClipRgn(DC, nullptr);
        }
        DeleteObject(Local);
    }
    return DC;
}

inline void RecomputeFrame(HWND Wnd)
{
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

inline TRect ScreenClientRect(TControl* C)
{
    TPoint O = C->ClientOrigin();
    return Bounds(O.x, O.y, C->ClientWidth(), C->ClientHeight());
}

// ---- The forms the floating tool windows follow (DockRegistry.cpp) -----------------------------
// A form the registry keeps: the top form a floating window follows, or the MDI child that
// owns the window.
enum TFormKind { fkTopForm = 0, fkMDIChildOwner = 1 };
struct TFormRecord {
    TCustomForm* Form = nullptr;
    TFormKind Kind = fkTopForm;
    bool Watch = false;
    HWND LastFocus = nullptr;
    int RefCount = 0;
};

// The MDI frame an MDI child lives in; any other form is its own top form.
TCustomForm* TopFormOf(TCustomForm* Form);
// Counts a tool window's interest in Form; Watch: hide and show its windows with the program's
// activation.
void RegisterForm(TFormKind Kind, TCustomForm* Form, bool Watch);
void UnregisterForm(TFormKind Kind, TCustomForm* Form);
const TFormRecord* RecordOf(TFormKind Kind, TCustomForm* Form);
// Queues Window's first visibility decision for when the application's message loop runs;
// ForgetPending drops it again (the window is going).
void QueuePendingVisibility(TCustomToolWindow* Window);
void ForgetPending(TCustomToolWindow* Window);

} // namespace dockbars
