// The forms that floating tool windows follow: the registry of those forms, the hooks that hear
// their focus, moves and the program's activation, and the hiding of the floating windows.
#include "toolbars/DockBarsPrivate.h"

#include <algorithm>

using namespace dockbars;

namespace dockbars {
namespace {

// The pending-visibility message to the application window with its two identifying parameters.
constexpr UINT WM_TOOLWINDOWSPENDING = 0x17AE;
// Both WParam and LParam of the pending message must carry this value before MainWindowHook drains
// the pending list, so another message with the same number does nothing.
constexpr DWORD PendingMagic = 0xD3A590F4u;

// ---- Unit-wide lists: the form registry, the activation watch list, the pending list ----------
struct TWatchRecord {
    TCustomForm* Form = nullptr;
    int Count = 0;
};
// One instance, reached through Lists, holds the unit's state: Registry is keyed by (Kind, Form)
// pairs, Watched counts watching registrations per form whatever their kind, and Pending holds
// windows still waiting for their first visibility decision.
struct TUnitLists {
    std::vector<TFormRecord> Registry;
    std::vector<TWatchRecord> Watched;
    std::vector<TCustomToolWindow*> Pending;
    HHOOK CallWndHook = nullptr;
    TApplication* HookedApplication = nullptr;
    // Nonzero only while MainWindowHook is installed on HookedApplication; it is the id
    // UnhookMainWindow takes.
    int MainHookId = 0;
};
// A function-local static, so the lists are built on first use whatever order the program's static
// objects are initialized in.
TUnitLists& Lists()
{
    static TUnitLists L;
    return L;
}

} // namespace

// Searches each MDI frame on the screen for Form among its children; a null form, a form that is
// not an MDI child, or a child no frame lists comes back unchanged.
TCustomForm* TopFormOf(TCustomForm* Form)
{
    if (!Form || Form->FormStyle() != fsMDIChild)
        return Form;
    TScreen* S = ScreenInstance();
    for (int I = 0; I < S->FormCount(); ++I) {
        TCustomForm* F = S->Forms(I);
        if (F->FormStyle() != fsMDIForm)
            continue;
        for (int J = 0; J < F->MDIChildCount(); ++J)
            if (F->MDIChildren(J) == Form)
                return F;
    }
    return Form;
}

namespace {

// Both branches return false, so the application still handles every message itself.
bool MainWindowHook(TMessage& Message)
{
    TUnitLists& L = Lists();
    if (Message.Msg == WM_TOOLWINDOWSPENDING && static_cast<DWORD>(Message.WParam) == PendingMagic &&
        static_cast<DWORD>(Message.LParam) == PendingMagic) {
        // Pops from the back, so windows are decided in the reverse of their queueing, each from
        // the application's activation at drain time.
        while (!L.Pending.empty()) {
            TCustomToolWindow* W = L.Pending.back();
            L.Pending.pop_back();
            UpdateVisibility(W->TopForm(), Application && Application->Active());
        }
    } else if (Message.Msg == CM_APPACTIVATE) {
        // Loops over a copy, so the loop stays valid even if Watched changes while the windows are
        // updated.
        std::vector<TWatchRecord> Watched = L.Watched;
        for (const TWatchRecord& R : Watched)
            UpdateVisibility(TopFormOf(R.Form), Message.WParam != 0);
    }
    return false;
}

// A thread-local WH_CALLWNDPROC hook: it sees each message sent to this thread's windows before
// the window procedure gets it.
LRESULT CallWndProcHook(int Code, WPARAM WParam, LPARAM LParam)
{
    TUnitLists& L = Lists();
    HHOOK Self = L.CallWndHook;
    if (Code == HC_ACTION) {
        const auto* C = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (C->message == WM_DESTROY || C->message == WM_SETFOCUS || C->message == WM_WINDOWPOSCHANGED) {
            for (std::size_t I = 0; I < L.Registry.size(); ++I) {
                TFormRecord& R = L.Registry[I];
                if (C->message == WM_DESTROY) {
                    // A destroyed window is cleared from every record, so no record keeps the
                    // handle of a window that is gone.
                    if (R.LastFocus == C->hwnd)
                        R.LastFocus = nullptr;
                } else if (C->message == WM_SETFOCUS) {
                    if (!R.Form->HandleAllocated())
                        continue;
                    HWND FormWnd = R.Form->Handle();
                    if (C->hwnd != FormWnd && !IsChild(FormWnd, C->hwnd))
                        continue;
                    R.LastFocus = nullptr;
                    // Walks up to the first window the library knows as a control; LastFocus gets
                    // its handle only if that control is not the form itself and belongs to this
                    // form, otherwise it stays cleared.
                    for (HWND H = C->hwnd; H; H = GetParent(H)) {
                        TWinControl* Ctl = FindControl(H);
                        if (!Ctl)
                            continue;
                        if (Ctl != R.Form && Ctl->HandleAllocated() && GetParentForm(Ctl) == R.Form)
                            R.LastFocus = Ctl->Handle();
                        break;
                    }
                } else if (R.Form->HandleAllocated() && C->hwnd == R.Form->Handle()) {
                    UpdateVisibility(R.Form, Application && Application->Active());
                }
            }
        }
    }
    return CallNextHookEx(Self, Code, WParam, LParam);
}

} // namespace

// A repeated (Kind, Form) only raises RefCount; its Watch argument is ignored and the record keeps
// the flag of its first registration.
void RegisterForm(TFormKind Kind, TCustomForm* Form, bool Watch)
{
    TUnitLists& L = Lists();
    for (TFormRecord& R : L.Registry)
        if (R.Kind == Kind && R.Form == Form) {
            ++R.RefCount;
            return;
        }
    L.Registry.push_back(TFormRecord{Form, Kind, Watch, nullptr, 1});
    if (Watch) {
        auto It = std::find_if(L.Watched.begin(), L.Watched.end(),
                               [&](const TWatchRecord& W) { return W.Form == Form; });
        // Taken before the push, so the main-window hook is installed only when Watched goes from
        // empty to one form.
        const bool First = L.Watched.empty();
        if (It != L.Watched.end())
            ++It->Count;
        else
            L.Watched.push_back(TWatchRecord{Form, 1});
        if (First && Application && !L.MainHookId) {
            L.HookedApplication = Application;
            L.MainHookId = Application->HookMainWindow(&MainWindowHook);
        }
    }
    // Installed when the first record arrives; UnregisterForm removes it with the last.
    if (L.Registry.size() == 1)
        L.CallWndHook = SetWindowsHookEx(WH_CALLWNDPROC, &CallWndProcHook, nullptr, GetCurrentThreadId());
}

void UnregisterForm(TFormKind Kind, TCustomForm* Form)
{
    TUnitLists& L = Lists();
    for (std::size_t I = L.Registry.size(); I-- > 0;) {
        TFormRecord& R = L.Registry[I];
        if (R.Kind != Kind || R.Form != Form)
            continue;
        // Earlier releases only decrement; the last one removes the record and its watch count.
        if (--R.RefCount > 0)
            return;
        if (R.Watch) {
            auto It = std::find_if(L.Watched.begin(), L.Watched.end(),
                                   [&](const TWatchRecord& W) { return W.Form == Form; });
            if (It != L.Watched.end() && --It->Count <= 0)
                L.Watched.erase(It);
            if (L.Watched.empty() && L.MainHookId) {
                // Unhooks only if the hooked application is still the current one; the id is
                // cleared either way.
                if (L.HookedApplication && L.HookedApplication == Application)
                    L.HookedApplication->UnhookMainWindow(L.MainHookId);
                L.MainHookId = 0;
                L.HookedApplication = nullptr;
            }
        }
        L.Registry.erase(L.Registry.begin() + static_cast<std::ptrdiff_t>(I));
        if (L.Registry.empty() && L.CallWndHook) {
            UnhookWindowsHookEx(L.CallWndHook);
            L.CallWndHook = nullptr;
        }
        return;
    }
}

// The pointer points into the registry vector, so any later register or unregister can invalidate
// it.
const TFormRecord* RecordOf(TFormKind Kind, TCustomForm* Form)
{
    for (const TFormRecord& R : Lists().Registry)
        if (R.Kind == Kind && R.Form == Form)
            return &R;
    return nullptr;
}

// A window is queued at most once, but a message is posted on each call; later messages find the
// list empty and do nothing.
void QueuePendingVisibility(TCustomToolWindow* Window)
{
    auto& P = Lists().Pending;
    if (std::find(P.begin(), P.end(), Window) == P.end())
        P.push_back(Window);
    PostMessage(Application->Handle(), WM_TOOLWINDOWSPENDING, PendingMagic,
                static_cast<LPARAM>(PendingMagic));
}

void ForgetPending(TCustomToolWindow* Window)
{
    auto& P = Lists().Pending;
    // Removes every occurrence, so a drain after this never reaches the window.
    P.erase(std::remove(P.begin(), P.end(), Window), P.end());
}

namespace {

// A null form, one without a handle, an invisible one and a minimized one all count as hidden.
bool IsWindowHidden(TCustomForm* Form)
{
    return !Form || !Form->HandleAllocated() || !IsWindowVisible(Form->Handle()) || IsIconic(Form->Handle());
}

} // namespace
} // namespace dockbars

void UpdateVisibility(TCustomForm* Form, bool AppActive)
{
    if (!Form)
        return;
    // An MDI frame first decides for each of its children, then for its own components.
    if (Form->FormStyle() == fsMDIForm)
        for (int I = 0; I < Form->MDIChildCount(); ++I)
            UpdateVisibility(Form->MDIChildren(I), AppActive);
    bool Hidden =
        (Application && Application->Handle() && IsIconic(Application->Handle())) || IsWindowHidden(Form);
    TCustomForm* Top = TopFormOf(Form);
    if (Top != Form && IsWindowHidden(Top))
        Hidden = true;
    for (int I = 0; I < Form->ComponentCount(); ++I) {
        auto* W = dynamic_cast<TCustomToolWindow*>(Form->Components(I));
        if (!W || IsDestroying(W))
            continue;
        // Docked windows are never hidden or greyed. A floating window with HideWhenInactive while
        // the application is inactive is hidden but not greyed; without HideWhenInactive it stays
        // shown with an inactive caption.
        W->SetHiddenByActivity(!W->Docked() && (Hidden || (W->HideWhenInactive && !AppActive)));
        W->SetCaptionInactive(!W->Docked() && !W->HideWhenInactive && !AppActive);
    }
}
