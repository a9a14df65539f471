// Object instances: a fixed pool of real functions, each bound to one slot of methods, so an
// instance can be called like any window procedure; and the hidden windows built on them.
#include "platform/win/WinWindowsPrivate.h"

#include <array>
#include <utility>
#include <vector>

using namespace win;

// ---------------------------------------------------------------------------------------------
// Object instances: a fixed pool of real functions, each bound to one slot of methods, so an
// instance can be called like any window procedure.

namespace {

constexpr std::size_t kInstanceCount = 8192;
std::vector<TWndMethod>& InstanceSlots()
{
    static std::vector<TWndMethod> Slots(kInstanceCount);
    return Slots;
}
std::vector<std::size_t>& FreeSlots()
{
    static std::vector<std::size_t> Free = [] {
        std::vector<std::size_t> F;
        for (std::size_t I = kInstanceCount; I-- > 0;)
            F.push_back(I);
        return F;
    }();
    return Free;
}

LRESULT CallInstance(std::size_t Slot, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TWndMethod Method = InstanceSlots()[Slot]; // a copy: the method may free its own instance
    if (!Method)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    Method(M);
    return M.Result;
}

template <std::size_t I> LRESULT InstanceThunk(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return CallInstance(I, Wnd, Msg, WParam, LParam);
}

template <std::size_t... I> constexpr std::array<WNDPROC, sizeof...(I)> MakeThunks(std::index_sequence<I...>)
{
    return {&InstanceThunk<I>...};
}

const std::array<WNDPROC, kInstanceCount>& Thunks()
{
    static const std::array<WNDPROC, kInstanceCount> Table =
        MakeThunks(std::make_index_sequence<kInstanceCount>());
    return Table;
}

} // namespace

WNDPROC MakeObjectInstance(TWndMethod Method)
{
    auto& Free = FreeSlots();
    if (Free.empty())
        return nullptr;
    std::size_t Slot = Free.back();
    Free.pop_back();
    InstanceSlots()[Slot] = std::move(Method);
    return Thunks()[Slot];
}

void FreeObjectInstance(WNDPROC Instance)
{
    const auto& Table = Thunks();
    for (std::size_t I = 0; I < Table.size(); ++I)
        if (Table[I] == Instance) {
            if (InstanceSlots()[I]) {
                InstanceSlots()[I] = nullptr;
                FreeSlots().push_back(I);
            }
            return;
        }
}

HWND AllocateHWnd(TWndMethod Method)
{
    static bool Registered = false;
    if (!Registered) {
        WNDCLASS C;
        C.lpfnWndProc = DefWindowProc;
        C.lpszClassName = "TPUtilWindow";
        RegisterClass(&C);
        Registered = true;
    }
    // A hidden top-level window rather than a message-only one, so that broadcasts reach it.
    HWND Wnd = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
    if (Wnd && Method)
        SetWindowLong(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(MakeObjectInstance(std::move(Method))));
    return Wnd;
}

void DeallocateHWnd(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    WNDPROC Proc = W->Proc;
    DestroyWindow(Wnd);
    if (Proc != DefWindowProc)
        FreeObjectInstance(Proc);
}
