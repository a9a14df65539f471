// The window tree and z-order: parents, owners, siblings, finding and enumerating windows.
#include "platform/win/WinWindowsPrivate.h"

#include <algorithm>

using namespace win;

// ---------------------------------------------------------------------------------------------
// Tree and z-order

HWND GetDesktopWindow()
{
    return gDesktop;
}

// A child's parent is its Parent, and a top-level popup reports its owner. Any other top-level has
// none.
HWND GetParent(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return nullptr;
    if (W->Parent)
        return W->Parent;
    if (W->Style & WS_POPUP)
        return W->Owner;
    return nullptr;
}

// The desktop as NewParent means top-level. An unknown parent, or one inside Wnd, is refused with
// nullptr. Returns the old parent, or the desktop handle when the window was top-level.
HWND SetParent(HWND Wnd, HWND NewParent)
{
    TWindow* W = Find(Wnd);
    if (!W || W->MessageOnly)
        return nullptr;
    if (IsDesktop(NewParent))
        NewParent = nullptr;
    if (NewParent && (!Find(NewParent) || IsDescendant(Wnd, NewParent)))
        return nullptr;
    HWND Old = W->Parent;
    if (Old == NewParent)
        return Old ? Old : gDesktop;
    bool WasShown = IsShown(W);
    if (WasShown)
        WindowHidden(Wnd);
    // The window leaves its sibling list while Parent still names the old parent, before it is
    // changed below.
    if (std::vector<HWND>* List = SiblingList(W))
        RemoveFrom(*List, Wnd);
    // Becoming a child drops the host, and a child keeps no owner. A new top-level gets its host
    // synced after it is placed at the top of its siblings.
    if (!Old && NewParent)
        DestroyHost(W);
    W->Parent = NewParent;
    if (NewParent)
        W->Owner = nullptr;
    RaiseInSiblings(W, HWND_TOP);
    if (!NewParent)
        SyncHost(W);
    // The window and its direct children are invalidated whole.
    InvalidateWhole(W, true, true);
    for (HWND H : W->Children)
        if (TWindow* K = Find(H))
            InvalidateWhole(K, true, true);
    SyncAttachedWidgets();
    return Old ? Old : gDesktop;
}

HWND GetAncestor(HWND Wnd, UINT Flags)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return nullptr;
    switch (Flags) {
    case GA_PARENT:
        return W->Parent ? W->Parent : gDesktop;
    case GA_ROOT:
        return Root(Wnd);
    case GA_ROOTOWNER: {
        // GA_ROOTOWNER climbs from the root along owners until it reaches a window that has none.
        HWND R = Root(Wnd);
        for (TWindow* X = Find(R); X && X->Owner; X = Find(X->Owner))
            R = X->Owner;
        return R;
    }
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND Parent, HWND Wnd)
{
    // A window is never its own child, and an unknown Parent gives FALSE.
    return Parent != Wnd && Find(Parent) && IsDescendant(Parent, Wnd);
}

HWND GetWindow(HWND Wnd, UINT Cmd)
{
    // For the desktop only GW_CHILD is answered, with the first top-level.
    if (IsDesktop(Wnd))
        return Cmd == GW_CHILD && !WinSys().Table.TopLevels.empty() ? WinSys().Table.TopLevels.front()
                                                                    : nullptr;
    TWindow* W = Find(Wnd);
    if (!W)
        return nullptr;
    std::vector<HWND>* List = SiblingList(W);
    switch (Cmd) {
    case GW_CHILD:
        return W->Children.empty() ? nullptr : W->Children.front();
    case GW_OWNER:
        return W->Owner;
    case GW_HWNDFIRST:
        return List && !List->empty() ? List->front() : nullptr;
    case GW_HWNDLAST:
        return List && !List->empty() ? List->back() : nullptr;
    case GW_HWNDNEXT:
    // Next and previous come from the window's sibling list. They give nullptr at either end, or
    // when the window is not in the list.
    case GW_HWNDPREV: {
        if (!List)
            return nullptr;
        auto It = std::find(List->begin(), List->end(), Wnd);
        if (It == List->end())
            return nullptr;
        if (Cmd == GW_HWNDNEXT)
            return ++It == List->end() ? nullptr : *It;
        return It == List->begin() ? nullptr : *--It;
    }
    case GW_ENABLEDPOPUP:
        // Returns the first top-level owned by Wnd that has WS_VISIBLE itself and is not disabled.
        for (HWND H : WinSys().Table.TopLevels)
            if (TWindow* X = Find(H);
                X && X->Owner == Wnd && (X->Style & WS_VISIBLE) && !(X->Style & WS_DISABLED))
                return H;
        return nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND Wnd)
{
    if (!Wnd || IsDesktop(Wnd))
        return WinSys().Table.TopLevels.empty() ? nullptr : WinSys().Table.TopLevels.front();
    return GetWindow(Wnd, GW_CHILD);
}

HWND FindWindowEx(HWND Parent, HWND ChildAfter, const char* ClassName, const char* WindowName)
{
    std::vector<HWND> List;
    // HWND_MESSAGE searches message-only windows, while null or the desktop searches top-levels. A
    // ChildAfter that is not in the list finds nothing.
    if (Parent == HWND_MESSAGE)
        List = WinSys().Table.MessageOnly;
    else if (!Parent || IsDesktop(Parent))
        List = WinSys().Table.TopLevels;
    else if (TWindow* P = Find(Parent))
        List = P->Children;
    else
        return nullptr;
    bool Started = ChildAfter == nullptr;
    // A class given as an atom leaves Cls empty, so it matches any class. Class names compare
    // without case, and window text compares exactly.
    std::string Cls = IS_INTRESOURCE(ClassName) ? std::string() : Lower(ClassName);
    for (HWND H : List) {
        if (!Started) {
            Started = H == ChildAfter;
            continue;
        }
        TWindow* W = Find(H);
        if (!W)
            continue;
        if (!Cls.empty() && Lower(W->Class->Name.c_str()) != Cls)
            continue;
        if (WindowName && W->Text != WindowName)
            continue;
        return H;
    }
    return nullptr;
}

HWND FindWindow(const char* ClassName, const char* WindowName)
{
    return FindWindowEx(nullptr, nullptr, ClassName, WindowName);
}

BOOL EnumWindows(WNDENUMPROC Func, LPARAM Param)
{
    if (!Func)
        return FALSE;
    // Callbacks run on a copy of the list, and windows destroyed meanwhile are skipped, so a
    // callback may create or destroy windows.
    std::vector<HWND> List = WinSys().Table.TopLevels;
    for (HWND H : List)
        if (Find(H) && !Func(H, Param))
            return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD ThreadId, WNDENUMPROC Func, LPARAM Param)
{
    if (!Func)
        return FALSE;
    std::vector<HWND> List = WinSys().Table.TopLevels;
    bool Any = false;
    for (HWND H : List) {
        TWindow* W = Find(H);
        if (!W || W->ThreadId != ThreadId)
            continue;
        Any = true;
        if (!Func(H, Param))
            return FALSE;
    }
    // Returns FALSE also when no top-level belongs to the thread.
    return Any ? TRUE : FALSE;
}

namespace {
// Walks depth-first: each child is passed before its own children, and a false from the callback
// stops the whole walk.
bool EnumDescendants(HWND Parent, WNDENUMPROC Func, LPARAM Param)
{
    TWindow* P = Find(Parent);
    if (!P)
        return true;
    std::vector<HWND> Kids = P->Children;
    for (HWND K : Kids) {
        if (!Find(K))
            continue;
        if (!Func(K, Param))
            return false;
        if (!EnumDescendants(K, Func, Param))
            return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND Parent, WNDENUMPROC Func, LPARAM Param)
{
    if (!Func)
        return FALSE;
    // For the desktop only top-levels are enumerated, not their children.
    if (!Parent || IsDesktop(Parent))
        return EnumWindows(Func, Param);
    return EnumDescendants(Parent, Func, Param) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId()
{
    // Returns the Linux thread id, read by syscall.
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId)
{
    TWindow* W = Find(Wnd);
    // The process id is always this process's, and an unknown window reports thread 0.
    if (ProcessId)
        *ProcessId = static_cast<DWORD>(::getpid());
    return W ? W->ThreadId : 0;
}

BOOL BringWindowToTop(HWND Wnd)
{
    return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
