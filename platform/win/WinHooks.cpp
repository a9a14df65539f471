// The hook chains.
#include "platform/win/WinQueuePrivate.h"

using namespace win;

namespace win {

// Calls only the first live hook with this Id, which is the newest because hooks are pushed to the
// front. Older hooks run only through CallNextHookEx. Returns 0 when no hook matches.
LRESULT CallHooks(int Id, int Code, WPARAM WParam, LPARAM LParam)
{
    for (auto& H : WinSys().Hook.Hooks)
        if (H->Id == Id && !H->Removed) {
            TDepth Guard(WinSys().Hook.Depth);
            return H->Proc(Code, WParam, LParam);
        }
    return 0;
}

bool HasHooks(int Id)
{
    for (auto& H : WinSys().Hook.Hooks)
        if (H->Id == Id && !H->Removed)
            return true;
    return false;
}

void PurgeHooks()
{
    // While any hook is running (Depth > 0), removal is deferred, so list nodes that a running
    // loop holds stay valid.
    if (WinSys().Hook.Depth)
        return;
    WinSys().Hook.Hooks.remove_if([](const std::unique_ptr<THook>& H) { return H->Removed; });
}

} // namespace win

HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, HINSTANCE, DWORD)
{
    if (!Proc)
        return nullptr;
    auto H = std::make_unique<THook>();
    H->Id = IdHook;
    H->Proc = Proc;
    // The handle is the THook's address, which is compared in the lookups below.
    HHOOK Handle = reinterpret_cast<HHOOK>(H.get());
    WinSys().Hook.Hooks.push_front(std::move(H));
    return Handle;
}

BOOL UnhookWindowsHookEx(HHOOK Hook)
{
    for (auto& H : WinSys().Hook.Hooks)
        if (reinterpret_cast<HHOOK>(H.get()) == Hook && !H->Removed) {
            H->Removed = true;
            PurgeHooks();
            return TRUE;
        }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam)
{
    auto It = WinSys().Hook.Hooks.begin();
    // The calling hook is found even if it is already marked Removed. The search then continues to
    // the next live hook with the same Id.
    while (It != WinSys().Hook.Hooks.end() && reinterpret_cast<HHOOK>(It->get()) != Hook)
        ++It;
    if (It == WinSys().Hook.Hooks.end())
        return 0;
    int Id = (*It)->Id;
    for (++It; It != WinSys().Hook.Hooks.end(); ++It)
        if ((*It)->Id == Id && !(*It)->Removed) {
            TDepth Guard(WinSys().Hook.Depth);
            return (*It)->Proc(Code, WParam, LParam);
        }
    return 0;
}
