// The window system's state put back between two tests, in one place.
#include "platform/graphics/Graphics.h"
#include "platform/qt/WinState.h"

#include <algorithm>
#include <iterator>

namespace win {

// Returns the window system's shared state to a starting point. Message-only windows are destroyed
// from a copy of their list, so a destroy that changes the original cannot upset the loop. Posted
// messages are cleared under PostLock, since other threads may post. Hooks are flagged Removed
// before PurgeHooks drops them, and open DCs are deleted before their list is cleared. Fixed
// defaults come back, such as the pointer at 512,384 and a double-click time of 500.
void TWindowSystem::Reset()
{
    std::vector<HWND> List = Table.MessageOnly;
    for (HWND H : List)
        DestroyWindow(H);
    Table.MessageOnly.clear();
    Table.DefaultPlace = 0;
    SetNonClientMetrics(nullptr);

    {
        std::lock_guard<std::mutex> Lock(Queue.PostLock);
        Queue.Posted.clear();
    }
    Queue.Input.clear();
    Queue.Quit = false;
    Queue.QuitCode = 0;
    Focus.Capture = Focus.Focus = Focus.Active = Focus.LastActive = Input.Tracked = nullptr;
    Focus.AppActive = true;
    std::fill(std::begin(Input.Keys), std::end(Input.Keys), BYTE(0));
    std::fill(std::begin(Input.InputKeys), std::end(Input.InputKeys), BYTE(0));
    std::fill(std::begin(Input.Async), std::end(Input.Async), BYTE(0));
    Input.Mouse = POINT{512, 384};
    Input.ClipOn = false;
    Click.LastDownMsg = 0;
    Click.LastDownWnd = nullptr;
    Click.DoubleClickTime = 500;
    Timer.Timers.clear();
    for (auto& H : Hook.Hooks)
        H->Removed = true;
    PurgeHooks();
    Native.Events.clear();
    Native.KeyText.clear();
    Native.KeyTextIds.clear();
    Native.Current = 0;
    Cursor.Current = nullptr;
    Cursor.ShowCount = 0;

    for (TOpenDC& D : Paint.OpenDCs)
        DeleteDC(D.DC);
    Paint.OpenDCs.clear();
    Paint.Locked = nullptr;
    Paint.Caret = TCaretState();
    Paint.BlinkTime = 530;
    Paint.Overlay = BlankOverlay();

    Host.SimDesktopModifiers.reset();
}

} // namespace win
