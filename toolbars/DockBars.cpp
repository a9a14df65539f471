/*
 * Docks tool windows along the sides of a form and lets them float as pop-ups. TDock keeps its
 * visible bars in FDockedBars, and LayoutBars packs them into gap-free rows, each its thickness
 * plus 4 pixels across. A TCustomToolWindow enters or leaves a dock through SetDockedTo: it hides,
 * SetParent re-creates its window as a child or a pop-up, UpdateSize and PositionControls resize
 * it, and the dock lays out again. Dragging runs modal loops that XOR outlines over the locked
 * desktop and end in SetDockedTo. Unit-wide lists, a thread message hook and a main-window hook
 * share form records, which drive focus return and the hiding of floating windows while the
 * application is inactive.
 */
#include "toolbars/DockBars.h"

#include "platform/app/Application.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <climits>
#include <cstring>

namespace {

// The deferred docked-frame repaint, and the pending-visibility message to the application
// window with its two identifying parameters.
constexpr UINT WM_DOCKEDNCREPAINT = 0x17AF;
constexpr UINT WM_TOOLWINDOWSPENDING = 0x17AE;
// MainWindowHook acts on WM_TOOLWINDOWSPENDING only when both WParam and LParam equal this value,
// so another message that happens to share the number is left alone.
constexpr DWORD PendingMagic = 0xD3A590F4u;

// ComponentState tests used throughout: while designing, loading or destroying, most layout, hook
// and window work below is skipped.
bool IsDesigning(const TComponent* C)
{
    return C->ComponentState().Contains(csDesigning);
}
bool IsLoading(const TComponent* C)
{
    return C->ComponentState().Contains(csLoading);
}
bool IsDestroying(const TComponent* C)
{
    return C->ComponentState().Contains(csDestroying);
}

// Falls back to the full primary screen when the work-area query fails; KeepOnScreen, the move
// loop's clamping and the size loop's cursor clip all use this rectangle.
RECT WorkArea()
{
    RECT R{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0))
        R = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return R;
}

// A window DC of Wnd clipped to Clip (screen coordinates; 0 or 1 for the whole window).
HDC FrameDC(HWND Wnd, HRGN Clip)
{
    // The caller must give the DC back with ReleaseDC; a null DC skips the clipping.
    HDC DC = GetWindowDC(Wnd);
    // The region arrives in screen coordinates and belongs to the message sender, so a copy is
    // shifted by the window's screen position into window-DC coordinates.
    if (DC && reinterpret_cast<std::uintptr_t>(Clip) > 1) {
        RECT W;
        GetWindowRect(Wnd, &W);
        HRGN Local = CreateRectRgn(0, 0, 0, 0);
        if (CombineRgn(Local, Clip, nullptr, RGN_COPY) != ERROR) {
            OffsetRgn(Local, -W.left, -W.top);
            // When the clip cannot be selected the DC is left unclipped, so the frame is still
            // painted, only over the whole window.
            if (SelectClipRgn(DC, Local) == ERROR)
                SelectClipRgn(DC, nullptr);
        }
        // SelectClipRgn keeps its own copy, so the local region can be deleted while the DC is
        // still in use.
        DeleteObject(Local);
    }
    return DC;
}

// Neither moves nor sizes: SWP_FRAMECHANGED alone makes the window recompute its non-client area
// through WM_NCCALCSIZE, so changed insets (bound lines, drag handle, frame metrics) take effect
// and the frame repaints.
void RecomputeFrame(HWND Wnd)
{
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---- Unit-wide lists: the form registry, the activation watch list, the pending list ----------
struct TFormRecord {
    // One record per (Kind, Form) pair, shared by every tool window that registers it and kept
    // alive by RefCount; Form is the key and is not owned.
    TCustomForm* Form = nullptr;
    int Kind = 0; // 0: top form, 1: MDI child owner
    // Set only by the first registration of the pair; true puts the form on the Watched list so
    // application activation reaches its tool windows.
    bool Watch = false;
    // The form's last focused control, kept current by CallWndProcHook and read by WMActivate to
    // hand focus back; cleared when that window is destroyed.
    HWND LastFocus = nullptr;
    // Registrations not yet undone; the record leaves the registry when this drops to zero.
    int RefCount = 0;
};
// Counts watched registrations per form; while Watched is not empty the main-window hook stays
// installed.
struct TWatchRecord {
    TCustomForm* Form = nullptr;
    int Count = 0;
};
struct TUnitLists {
    // The thread hook is installed when the first record arrives and removed when the last one
    // goes.
    std::vector<TFormRecord> Registry;
    std::vector<TWatchRecord> Watched;
    // Tool windows whose first visibility still waits for the posted WM_TOOLWINDOWSPENDING;
    // destructors remove themselves so the hook never reaches a freed window.
    std::vector<TCustomToolWindow*> Pending;
    HHOOK CallWndHook = nullptr;
    // The application the main-window hook was placed on, so the unhook goes to that same object,
    // and only while it is still the global one.
    TApplication* HookedApplication = nullptr;
    // Zero means no main-window hook is installed.
    int MainHookId = 0;
};
TUnitLists& Lists()
{
    // Function-local static: built on first use, so the lists exist before any constructor touches
    // them, whatever the static initialisation order.
    static TUnitLists L;
    return L;
}

// Maps an MDI child to the MDI parent form that lists it among its children, found by scanning the
// screen's forms; any other form, a child no parent lists, and null come back unchanged.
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

// Runs on the application's main-window messages and always returns false, so normal handling
// continues. The pending message updates visibility for the top form of each queued tool window;
// activation changes re-run visibility for every watched form with the new state.
bool MainWindowHook(TMessage& Message)
{
    TUnitLists& L = Lists();
    if (Message.Msg == WM_TOOLWINDOWSPENDING && static_cast<DWORD>(Message.WParam) == PendingMagic &&
        static_cast<DWORD>(Message.LParam) == PendingMagic) {
        // Drained from the back until empty, so a later post with the same values finds nothing to
        // do.
        while (!L.Pending.empty()) {
            TCustomToolWindow* W = L.Pending.back();
            L.Pending.pop_back();
            UpdateVisibility(W->TopForm(), Application && Application->Active());
        }
    } else if (Message.Msg == CM_APPACTIVATE) {
        // Iterates a copy, so forms registered or unregistered during the updates cannot
        // invalidate the loop.
        std::vector<TWatchRecord> Watched = L.Watched;
        for (const TWatchRecord& R : Watched)
            UpdateVisibility(TopFormOf(R.Form), Message.WParam != 0);
    }
    return false;
}

// Thread-local WH_CALLWNDPROC hook that sees messages sent to this thread's windows before their
// handlers run. It keeps each registered form's LastFocus and re-runs visibility when the form's
// own window changes position, size or show state.
LRESULT CallWndProcHook(int Code, WPARAM WParam, LPARAM LParam)
{
    TUnitLists& L = Lists();
    // Read from the shared lists on every call because CallNextHookEx needs the hook handle.
    HHOOK Self = L.CallWndHook;
    if (Code == HC_ACTION) {
        const auto* C = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (C->message == WM_DESTROY || C->message == WM_SETFOCUS || C->message == WM_WINDOWPOSCHANGED) {
            for (std::size_t I = 0; I < L.Registry.size(); ++I) {
                TFormRecord& R = L.Registry[I];
                if (C->message == WM_DESTROY) {
                    if (R.LastFocus == C->hwnd)
                        R.LastFocus = nullptr;
                } else if (C->message == WM_SETFOCUS) {
                    // A form without a handle cannot contain the focused window, so its record is
                    // skipped.
                    if (!R.Form->HandleAllocated())
                        continue;
                    HWND FormWnd = R.Form->Handle();
                    // Only focus landing on the form or one of its child windows counts; a
                    // floating tool window is a pop-up, not a child, so focus inside it leaves
                    // LastFocus alone.
                    if (C->hwnd != FormWnd && !IsChild(FormWnd, C->hwnd))
                        continue;
                    // Cleared first, so focus on the form itself, or on a window with no library
                    // control above it, leaves no stale target.
                    R.LastFocus = nullptr;
                    // Walks up from the focused window to the first one that has a library control
                    // and stops there; that control is recorded only if it is not the form itself
                    // and its parent form is this form.
                    for (HWND H = C->hwnd; H; H = GetParent(H)) {
                        TWinControl* Ctl = FindControl(H);
                        if (!Ctl)
                            continue;
                        if (Ctl != R.Form && Ctl->HandleAllocated() && GetParentForm(Ctl) == R.Form)
                            R.LastFocus = Ctl->Handle();
                        break;
                    }
                } else if (R.Form->HandleAllocated() && C->hwnd == R.Form->Handle()) {
                    // Moving, sizing, minimising, restoring or hiding the form re-runs visibility
                    // of its tool windows with the current activation state.
                    UpdateVisibility(R.Form, Application && Application->Active());
                }
            }
        }
    }
    // The chain continues for every message, whatever this hook did.
    return CallNextHookEx(Self, Code, WParam, LParam);
}

// A repeated (Kind, Form) pair only raises RefCount; its Watch flag stays as the first
// registration set it. The first watched form hooks the application's main window, and the first
// record of any kind installs the thread hook.
void RegisterForm(int Kind, TCustomForm* Form, bool Watch)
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
        // Measured before the push, so it is true only when this registration takes the Watched
        // list from empty to one entry.
        const bool First = L.Watched.empty();
        if (It != L.Watched.end())
            ++It->Count;
        else
            L.Watched.push_back(TWatchRecord{Form, 1});
        // With no Application at this moment, the hook is tried again only when the Watched list
        // next goes from empty to non-empty.
        if (First && Application && !L.MainHookId) {
            L.HookedApplication = Application;
            L.MainHookId = Application->HookMainWindow(&MainWindowHook);
        }
    }
    // Only the step from an empty registry to one record installs the hook, so it is placed once
    // per run of registrations.
    if (L.Registry.size() == 1)
        L.CallWndHook = SetWindowsHookEx(WH_CALLWNDPROC, &CallWndProcHook, nullptr, GetCurrentThreadId());
}

// Undoes one RegisterForm call; the record and its watch count go only when RefCount reaches zero.
// An empty Watched list removes the main-window hook, an empty registry removes the thread hook,
// and an unknown pair does nothing.
void UnregisterForm(int Kind, TCustomForm* Form)
{
    TUnitLists& L = Lists();
    for (std::size_t I = L.Registry.size(); I-- > 0;) {
        TFormRecord& R = L.Registry[I];
        if (R.Kind != Kind || R.Form != Form)
            continue;
        // Still used by other tool windows: the record stays.
        if (--R.RefCount > 0)
            return;
        if (R.Watch) {
            auto It = std::find_if(L.Watched.begin(), L.Watched.end(),
                                   [&](const TWatchRecord& W) { return W.Form == Form; });
            if (It != L.Watched.end() && --It->Count <= 0)
                L.Watched.erase(It);
            if (L.Watched.empty() && L.MainHookId) {
                // The unhook goes only to the application that was hooked, and only while it is
                // still the global one; the id and owner are cleared either way.
                if (L.HookedApplication && L.HookedApplication == Application)
                    L.HookedApplication->UnhookMainWindow(L.MainHookId);
                L.MainHookId = 0;
                L.HookedApplication = nullptr;
            }
        }
        // Erasing shifts later records, so no reference into Registry may be kept across this
        // call.
        L.Registry.erase(L.Registry.begin() + static_cast<std::ptrdiff_t>(I));
        if (L.Registry.empty() && L.CallWndHook) {
            UnhookWindowsHookEx(L.CallWndHook);
            L.CallWndHook = nullptr;
        }
        return;
    }
}

// The pointer points into Registry and becomes invalid after any later RegisterForm or
// UnregisterForm, so callers read it at once.
const TFormRecord* RecordOf(int Kind, TCustomForm* Form)
{
    for (const TFormRecord& R : Lists().Registry)
        if (R.Kind == Kind && R.Form == Form)
            return &R;
    return nullptr;
}

// A null form, one without a handle, an invisible one or a minimised one all count as hidden for
// the tool windows it owns.
bool IsWindowHidden(TCustomForm* Form)
{
    return !Form || !Form->HandleAllocated() || !IsWindowVisible(Form->Handle()) || IsIconic(Form->Handle());
}

// Client area in screen coordinates, built from the client origin and client size; used to
// hit-test docks against the cursor.
TRect ScreenClientRect(TControl* C)
{
    TPoint O = C->ClientOrigin();
    return Bounds(O.x, O.y, C->ClientWidth(), C->ClientHeight());
}

} // namespace

// 0 means no dock (floating), 1 a top or bottom dock laying bars left to right, 2 a left or right
// dock laying them top to bottom. Callers compare with 2 to choose the vertical layout, and the
// value is passed on as GetBarThickness's orientation.
int DockOrientation(const TDock* Dock)
{
    if (!Dock)
        return 0;
    return (Dock->Position() == dpLeft || Dock->Position() == dpRight) ? 2 : 1;
}

// Dispatches this thread's queued WM_PAINT messages, so windows finish repainting before the move
// and size loops lock the desktop and XOR their outlines over it.
void FlushPaintMessages()
{
    MSG M;
    while (PeekMessage(&M, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        // A zero from GetMessage means WM_QUIT was taken; it is posted again so the main loop
        // still ends.
        if (!GetMessage(&M, nullptr, WM_PAINT, WM_PAINT))
            return PostQuitMessage(static_cast<int>(M.wParam));
        DispatchMessage(&M);
    }
}

// Returns a new palette with the same entries, owned by the caller; a null palette or one with no
// entries gives null.
HPALETTE DuplicatePalette(HPALETTE Palette)
{
    if (!Palette)
        return nullptr;
    // Asking for zero entries with no buffer returns how many the palette holds.
    int N = GetPaletteEntries(Palette, 0, 0, nullptr);
    if (N <= 0)
        return nullptr;
    std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + static_cast<std::size_t>(N) * sizeof(PALETTEENTRY));
    auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    LP->palVersion = 0x300;
    LP->palNumEntries = static_cast<WORD>(N);
    GetPaletteEntries(Palette, 0, static_cast<UINT>(N), LP->palPalEntry);
    return CreatePalette(LP);
}

// Recurses first into an MDI parent's children, then decides for every tool window the form owns.
// A floating window hides when the application window is minimised, when the form or its MDI
// parent is hidden or minimised, or when it has HideWhenInactive and the application is inactive;
// a docked one is never hidden here. Example: with the application inactive, HideWhenInactive
// false gives hidden false and an inactive caption, and HideWhenInactive true hides it with the
// caption flag false.
void UpdateVisibility(TCustomForm* Form, bool AppActive)
{
    if (!Form)
        return;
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
        // Components already being destroyed are left alone.
        if (!W || IsDestroying(W))
            continue;
        W->SetHiddenByActivity(!W->Docked() && (Hidden || (W->HideWhenInactive && !AppActive)));
        W->SetCaptionInactive(!W->Docked() && !W->HideWhenInactive && !AppActive);
    }
}

// =================================================================================================
// TDock

TDock::TDock(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Only a form may own a dock. ArrangeLock is held while the bitmap and alignment are set, so
    // SetAlign starts no layout half way through construction; the final LayoutBars gives the
    // empty dock its collapsed size.
    if (!dynamic_cast<TCustomForm*>(AOwner))
        throw EInvalidOperation("TDock must be owned by a form");
    ControlStyle.Include(csAcceptsControls);
    ++ArrangeLock;
    FBackground = new TBitmap;
    // Any change to the background bitmap drops the transparent cache and repaints the dock and
    // its bars.
    FBackground->OnChange = [this](TObject* Sender) { BackgroundChanged(Sender); };
    FColor = clBtnFace;
    SetAlign(alTop);
    --ArrangeLock;
    LayoutBars();
}

TDock::~TDock()
{
    // Destroying sets csDestroying first, so LayoutBars and ChangeBarList skip their work while
    // the dock's children go away.
    Destroying();
    FBackgroundCache.reset();
    delete FBackground;
    FBackground = nullptr;
}

void TDock::SetParent(TWinControl* AParent)
{
    // Docks may not nest, and may not sit inside a tool window.
    if (dynamic_cast<TCustomToolWindow*>(AParent) || dynamic_cast<TDock*>(AParent))
        throw EInvalidOperation("A TDock control cannot be placed inside a tool window or another TDock");
    TCustomControl::SetParent(AParent);
}

void TDock::Loaded()
{
    // LayoutBars does nothing while loading, so stored bars are laid out once here, after all
    // properties are read.
    TCustomControl::Loaded();
    LayoutBars();
}

void TDock::SetPosition(TDockPosition Value)
{
    if (Value == FPosition)
        return;
    // Bars' rows and positions are measured along the dock's axis, so the side can change only
    // while the dock is empty.
    if (ControlCount() > 0)
        throw EInvalidOperation("Cannot change Position of a TDock if it already contains controls");
    FPosition = Value;
    // Indexed by the position value in the order top, bottom, left, right, which must match the
    // enumeration.
    static constexpr TAlign Aligns[] = {alTop, alBottom, alLeft, alRight};
    SetAlign(Aligns[Value]);
}

void TDock::SetAllowDrag(bool Value)
{
    if (Value == FAllowDrag)
        return;
    FAllowDrag = Value;
    // The drag handle's 9-pixel inset depends on AllowDrag, so each docked bar with a window
    // recomputes its frame and re-arranges before the dock lays out again.
    for (int I = 0; I < ControlCount(); ++I)
        if (auto* W = dynamic_cast<TCustomToolWindow*>(Controls(I)); W && W->HandleAllocated()) {
            RecomputeFrame(W->Handle());
            W->ArrangeControls();
        }
    LayoutBars();
}

void TDock::SetBackground(TBitmap* Value)
{
    FBackground->Assign(Value);
}

void TDock::SetBackgroundOnToolbars(bool Value)
{
    if (Value == FBackgroundOnToolbars)
        return;
    FBackgroundOnToolbars = Value;
    InvalidateBackground();
}

void TDock::SetBackgroundTransparent(bool Value)
{
    if (Value == FBackgroundTransparent)
        return;
    FBackgroundTransparent = Value;
    // Transparency only changes the drawing when a background exists; BackgroundChanged drops the
    // cached transparent copy.
    if (HasBackground())
        BackgroundChanged(nullptr);
}

void TDock::SetBoundLines(TDockBoundLines Value)
{
    if (Value == FBoundLines)
        return;
    FBoundLines = Value;
    // Bound lines are non-client pixels, so the frame is recomputed for WMNCCalcSize to take them.
    if (HandleAllocated())
        RecomputeFrame(Handle());
}

void TDock::SetFixAlign(bool Value)
{
    if (Value == FFixAlign)
        return;
    FFixAlign = Value;
    // FixAlign only changes the thickness of an empty dock (1 instead of 0).
    LayoutBars();
}

void TDock::BackgroundChanged(TObject*)
{
    FBackgroundCache.reset();
    InvalidateBackground();
}

void TDock::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Outside the designer the window class loses its redraw-on-resize styles, so a resize does
    // not invalidate the whole client area.
    if (!IsDesigning(this))
        Params.ClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TDock::VisibleChanging()
{
    // Runs before the change; throwing while visible refuses any hide, while showing a hidden dock
    // is still allowed.
    if (Visible())
        throw EInvalidOperation("Cannot hide a TDock");
}

void TDock::AlignControls(TControl*, TRect&)
{
    // The library's alignment of children is replaced entirely: every alignment request becomes a
    // LayoutBars call.
    LayoutBars();
}

bool TDock::HasBackground() const
{
    // A bitmap with zero width or height counts as no background; every background path checks
    // this first.
    return FBackground && FBackground->Width() != 0 && FBackground->Height() != 0;
}

int TDock::HighestRow() const
{
    // -1 when no bars are docked, so loops from row 0 to HighestRow run zero times.
    int R = -1;
    for (TCustomToolWindow* B : FDockedBars)
        R = std::max(R, B->DockRow());
    return R;
}

int TDock::CountBarsInRow(int Row, const TCustomToolWindow* Except) const
{
    // Except lets a caller count the other bars of a row, ignoring the bar being placed.
    int N = 0;
    for (TCustomToolWindow* B : FDockedBars)
        if (B != Except && B->DockRow() == Row)
            ++N;
    return N;
}

void TDock::InsertRow(int Row)
{
    // Shifts every bar at Row or later down by one, leaving Row empty for a dropped bar. FDockRow
    // is written directly, so no layout runs per bar, and LayoutBars later closes any gap.
    for (TCustomToolWindow* B : FDockedBars)
        if (B->FDockRow >= Row)
            ++B->FDockRow;
}

void TDock::BuildRowThickness()
{
    // One entry per row 0..HighestRow, each the largest GetBarThickness of that row's bars in this
    // dock's orientation, at least 8. Example: a row with toolbars 22 and 16 thick gets 22; a row
    // of empty toolbars gets 8.
    FRowThickness.clear();
    const int O = DockOrientation(this);
    for (int R = 0, H = HighestRow(); R <= H; ++R) {
        int T = 8;
        for (TCustomToolWindow* B : FDockedBars)
            if (B->DockRow() == R)
                T = std::max(T, B->GetBarThickness(O));
        FRowThickness.push_back(T);
    }
}

int TDock::RowThicknessOf(int Row, TCustomToolWindow* Bar)
{
    // Outside the built table (a new row, or none built yet) the bar's own thickness is used, or 0
    // without a bar.
    if (Row >= 0 && Row < static_cast<int>(FRowThickness.size()))
        return FRowThickness[static_cast<std::size_t>(Row)];
    return Bar ? Bar->GetBarThickness(DockOrientation(this)) : 0;
}

// Each row spans its thickness plus 4. A point within 5 pixels past a row's leading edge asks for
// a new row there, and the rest of the row up to 5 pixels before its far edge joins it. Example
// with two 22-thick rows (0..26, 26..52): 3 gives new row 0, 15 row 0, 24 new row 1, 40 row 1, 60
// row 2 after the last.
int TDock::RowAtDropPoint(int Pos, bool& NewRow)
{
    const int Highest = HighestRow();
    int T = 0;
    for (int R = 0; R <= Highest + 1; ++R) {
        // The row past the last has no far edge, so any point beyond the existing rows lands in
        // it.
        const int B = R > Highest ? INT_MAX : T + RowThicknessOf(R, nullptr) + 4;
        if (Pos <= T + 5) {
            NewRow = true;
            return R;
        }
        if (Pos <= B - 5) {
            NewRow = false;
            return R;
        }
        T = B;
    }
    NewRow = false;
    return Highest + 1;
}

// Returns the first row whose cumulative far edge (thickness plus 4 per row) exceeds Pos, or the
// row after the last. Example: 22-thick rows end at 26 and 52, so 30 gives row 1 and 60 gives row
// 2.
int TDock::RowAtPosition(int Pos)
{
    const int Highest = HighestRow();
    int Sum = 0;
    for (int R = 0; R <= Highest; ++R) {
        Sum += RowThicknessOf(R, nullptr) + 4;
        if (Sum > Pos)
            return R;
    }
    return Highest + 1;
}

void TDock::ChangeBarList(bool Inserting, TCustomToolWindow* Bar, bool BarIsVisible)
{
    // Snapshot used to tell whether the call changed anything.
    std::vector<TCustomToolWindow*> Before = FDockedBars;
    // Removing first keeps each bar in the list at most once; an inserted bar goes to the end, and
    // LayoutBars sorts it into place.
    FDockedBars.erase(std::remove(FDockedBars.begin(), FDockedBars.end(), Bar), FDockedBars.end());
    // A hidden bar leaves the list and takes no room, except in the designer, where every bar
    // stays laid out.
    if (Inserting && (BarIsVisible || IsDesigning(this)))
        FDockedBars.push_back(Bar);
    // Nothing changed, or the dock is being destroyed: no layout and no OnInsertRemoveBar.
    if (Before == FDockedBars || IsDestroying(this))
        return;
    LayoutBars();
    // The bar's size depends on its row thickness, which the layout just rebuilt.
    Bar->ArrangeControls();
    if (OnInsertRemoveBar)
        OnInsertRemoveBar(this, Inserting, Bar);
}

// With ClientAdjust the sizes are client sizes and get the non-client lines added. Bottom and
// right docks keep their far edge fixed: a bottom dock at Top 400 with Height 30, set to 56, moves
// to Top 374.
void TDock::SetDockSize(bool ClientAdjust, int NewWidth, int NewHeight)
{
    if (ClientAdjust) {
        NewWidth += Width() - ClientWidth();
        NewHeight += Height() - ClientHeight();
    }
    switch (FPosition) {
    case dpTop:
    case dpLeft:
        SetBounds(Left(), Top(), NewWidth, NewHeight);
        break;
    case dpBottom:
        SetBounds(Left(), Top() + Height() - NewHeight, NewWidth, NewHeight);
        break;
    case dpRight:
        SetBounds(Left() + Width() - NewWidth, Top(), NewWidth, NewHeight);
        break;
    }
}

void TDock::LayoutBars()
{
    // Skipped while locked (by the constructor, SetDockedTo or this method itself), while loading
    // and while destroying.
    if (ArrangeLock > 0 || IsLoading(this) || IsDestroying(this))
        return;
    // The bars' own moves below come back as alignment requests: they are ours, not new work.
    DisableAlign();
    // The lock makes any LayoutBars reached through the bars' SetBounds return at once; TUnlock
    // releases it however this method ends.
    ++ArrangeLock;
    struct TUnlock {
        TDock* D;
        ~TUnlock()
        {
            --D->ArrangeLock;
            // Alignment requests recorded during the layout are dropped, so EnableAlign does not
            // start a second pass that would only repeat this one.
            D->ControlState.Exclude(csAlignmentNeeded);
            D->EnableAlign();
        }
    } Unlock{this};

    if (!IsDesigning(this) && HandleAllocated())
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    const bool Vertical = FPosition == dpLeft || FPosition == dpRight;
    if (FDockedBars.empty()) {
        // An empty dock collapses across its thickness: 9 pixels in the designer, 1 with FixAlign,
        // otherwise 0; its length along the side is kept.
        const int T = IsDesigning(this) ? 9 : (FFixAlign ? 1 : 0);
        if (Vertical)
            SetDockSize(false, T, Height());
        else
            SetDockSize(false, Width(), T);
        return;
    }
    auto& Bars = FDockedBars;
    auto Length = [Vertical](TCustomToolWindow* B) { return Vertical ? B->Height() : B->Width(); };
    // Orders bars by row, then by position in the row, so the passes below see each row's bars in
    // placement order.
    SortList(
        Bars,
        [](TCustomToolWindow* A, TCustomToolWindow* B, const void*) {
            if (A->DockRow() != B->DockRow())
                return A->DockRow() < B->DockRow() ? -1 : 1;
            if (A->DockPos() != B->DockPos())
                return A->DockPos() < B->DockPos() ? -1 : 1;
            return 0;
        },
        nullptr);
    if (LimitToOneRow)
        for (TCustomToolWindow* B : Bars)
            B->FDockRow = 0;
    // Blank rows go, so that the rows are numbered 0, 1, 2 ... without gaps.
    for (int R = 0; R <= HighestRow();) {
        // A blank row is removed by shifting later bars back one, and the same index is checked
        // again because another blank may follow. Example: rows 0, 2, 5 become 0, 1, 4, then 0, 1,
        // 3, then 0, 1, 2.
        if (CountBarsInRow(R, nullptr) > 0) {
            ++R;
            continue;
        }
        for (TCustomToolWindow* B : Bars)
            if (B->FDockRow > R)
                --B->FDockRow;
    }
    // A full-size bar keeps its row alone; the bars of a row are laid end to end in order.
    for (int R = 0; R <= HighestRow(); ++R) {
        int Pos = 0;
        for (TCustomToolWindow* B : Bars) {
            if (B->FDockRow != R)
                continue;
            // A full-size bar sharing its row pushes every other bar at this row or later down
            // one; those bars are met again when the loop reaches their new row.
            if (B->FullSize() && CountBarsInRow(R, B) > 0)
                for (TCustomToolWindow* Other : Bars)
                    if (Other != B && Other->FDockRow >= R)
                        ++Other->FDockRow;
            // Positions in a row become non-decreasing and non-overlapping: a stored position
            // beyond the previous bar's end is kept, otherwise the bar starts at that end.
            // Example: bars at 0 (100 long) and 50 give the second 100; the default DockPos of -1
            // becomes 0 or the previous bar's end.
            if (B->FDockPos > Pos)
                Pos = B->FDockPos;
            else
                B->FDockPos = Pos;
            Pos += Length(B);
        }
    }
    BuildRowThickness();
    // A row that ends beyond the dock moves back inside by the excess of its last bar.
    const int ClientLen = Vertical ? ClientHeight() : ClientWidth();
    // Example: client length 300, bars at 0, 100 and 250, each 100 long. The last overhangs by 50,
    // so they get -50, 50 and 200, and the final pass raises the first to 0, leaving 0, 100, 200.
    for (std::size_t K = 0; K < Bars.size(); ++K) {
        TCustomToolWindow* B = Bars[K];
        if (B->FullSize()) {
            // A full-size bar always starts at 0 and spans the whole client length.
            B->FDockPos = 0;
            continue;
        }
        // Scans the row from its end; since positions do not overlap, only the row's last bar can
        // overhang, and every bar of the row is shifted by that amount.
        for (std::size_t Q = Bars.size(); Q-- > K;) {
            TCustomToolWindow* E = Bars[Q];
            if (E->FDockRow != B->FDockRow)
                continue;
            int Excess = E->FDockPos + Length(E) - ClientLen;
            if (Excess > 0) {
                B->FDockPos -= Excess;
                break;
            }
        }
    }
    // Running offset across the dock; each row steps by its thickness plus 4, never less than 8.
    int Cross = 0;
    for (int R = 0, H = HighestRow(); R <= H; ++R) {
        const int Thickness = RowThicknessOf(R, nullptr);
        const int Step = std::max(8, Thickness + 4);
        int Pos = 0;
        for (TCustomToolWindow* B : Bars) {
            if (B->FDockRow != R)
                continue;
            // A bar pulled back by the overhang is pushed forward again if it would overlap the
            // bar before, so a row longer than the dock still overhangs at its end.
            B->FDockPos = std::max(B->FDockPos, Pos);
            // Raised so the bar's SetBounds treats this as layout: no SizeAboutToChange, no
            // design-time row change and no FloatPosition update. The catch keeps the count
            // balanced if SetBounds throws.
            ++B->FBoundsUpdating;
            try {
                if (!Vertical)
                    B->SetBounds(B->FDockPos, Cross, B->FullSize() ? ClientWidth() : B->Width(),
                                 Thickness + 4);
                else
                    B->SetBounds(Cross, B->FDockPos, Thickness + 4,
                                 B->FullSize() ? ClientHeight() : B->Height());
            } catch (...) {
                --B->FBoundsUpdating;
                throw;
            }
            --B->FBoundsUpdating;
            Pos = B->FDockPos + Length(B);
        }
        Cross += Step;
    }
    // The dock ends as thick as all row steps plus its own bound lines. Example: two 22-thick rows
    // give 52 client pixels across.
    if (Vertical)
        SetDockSize(true, Cross, ClientHeight());
    else
        SetDockSize(true, ClientWidth(), Cross);
}

TBitmap* TDock::BackgroundSource()
{
    // An opaque background is drawn straight from the bitmap; a transparent one uses a cached
    // copy, built on first use after each BackgroundChanged.
    if (!FBackgroundTransparent)
        return FBackground;
    if (!FBackgroundCache) {
        const int W = FBackground->Width(), H = FBackground->Height();
        FBackgroundCache = std::make_unique<TBitmap>();
        // The cache gets its own palette copy, so the two bitmaps do not share one palette handle.
        FBackgroundCache->SetPalette(DuplicatePalette(FBackground->Palette()));
        FBackgroundCache->SetSize(W, H);
        TCanvas* C = FBackgroundCache->Canvas();
        C->Brush()->SetColor(Color());
        TRect R = Rect(0, 0, W, H);
        C->FillRect(R);
        // The colour of the bitmap's bottom-left pixel is replaced by the dock colour filled
        // underneath, which is how transparency is shown.
        C->BrushCopy(R, FBackground, R, FBackground->Canvas()->Pixels(0, H - 1));
    }
    return FBackgroundCache.get();
}

// Tiles are laid from TileArea's top-left corner, which each caller sets to the dock parent's
// client origin in its own coordinates, so the pattern lines up across the dock, its bars' frames
// and their client areas. ClipRect limits the drawing and ExcludeRect keeps one area untouched.
void TDock::DrawBackground(HDC DC, const TRect& ClipRect, const TRect& TileArea, const TRect* ExcludeRect)
{
    if (!HasBackground())
        return;
    TBitmap* Source = BackgroundSource();
    const int W = Source->Width(), H = Source->Height();
    // The saved DC state undoes the clip changes made here, so the caller's DC is unchanged
    // afterwards.
    int Saved = SaveDC(DC);
    IntersectClipRect(DC, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom);
    if (ExcludeRect)
        ExcludeClipRect(DC, ExcludeRect->left, ExcludeRect->top, ExcludeRect->right, ExcludeRect->bottom);
    HPALETTE OldPal = nullptr;
    if (HPALETTE Pal = Source->Palette()) {
        // Selected as a background palette (TRUE), and swapped back before the DC is restored.
        OldPal = SelectPalette(DC, Pal, TRUE);
        RealizePalette(DC);
    }
    HDC Src = Source->Canvas()->Handle();
    for (int X = TileArea.left; X < TileArea.right; X += W)
        for (int Y = TileArea.top; Y < TileArea.bottom; Y += H)
            BitBlt(DC, X, Y, W, H, Src, 0, 0, SRCCOPY);
    if (OldPal)
        SelectPalette(DC, OldPal, TRUE);
    RestoreDC(DC, Saved);
}

void TDock::InvalidateBackground()
{
    // A docked bar's frame and client both show the background, so each bar gets a posted frame
    // repaint and an invalidated client area.
    Invalidate();
    for (TCustomToolWindow* B : FDockedBars) {
        B->PostDockedNCRepaint();
        B->Invalidate();
    }
}

void TDock::Paint()
{
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    // In the designer a dotted outline marks the dock, and the fill starts one pixel inside it.
    if (IsDesigning(this)) {
        C->Pen()->SetColor(clBtnShadow);
        C->Pen()->SetStyle(psDot);
        C->Brush()->SetStyle(bsClear);
        C->Rectangle(R);
        C->Pen()->SetStyle(psSolid);
        C->Brush()->SetStyle(bsSolid);
        InflateRect(&R, -1, -1);
    }
    if (HasBackground()) {
        TRect NonClient{};
        // Client origin minus window origin gives the width of the leading bound lines, so the
        // tile origin accounts for them.
        if (HandleAllocated()) {
            RECT WR;
            GetWindowRect(Handle(), &WR);
            TPoint O = ClientOrigin();
            NonClient.left = O.x - WR.left;
            NonClient.top = O.y - WR.top;
        }
        // Tiles start at minus the dock's offset in its parent's client area, which puts the
        // common anchor at the parent's client origin.
        TRect Tiles =
            Rect(-(Left() + NonClient.left), -(Top() + NonClient.top), ClientWidth(), ClientHeight());
        DrawBackground(C->Handle(), R, Tiles, nullptr);
    } else {
        C->Brush()->SetColor(Color());
        C->FillRect(R);
    }
}

void TDock::WMMove(TWMMove Message)
{
    // A move shifts the dock against the fixed tile anchor, so the dock and its bars repaint while
    // a background is shown.
    DefaultHandler(Message);
    if (HasBackground())
        InvalidateBackground();
}

void TDock::WMSize(TWMSize Message)
{
    DefaultHandler(Message);
    // Any resize lays the bars out again, for instance to pull back rows that now overhang a
    // shorter dock.
    LayoutBars();
}

void TDock::WMNCCalcSize(TWMNCCalcSize Message)
{
    DefaultHandler(Message);
    RECT* R = Message.Rect();
    // A window smaller than 2 pixels keeps its default client area, so the insets never invert it.
    if (R->right - R->left < 2 || R->bottom - R->top < 2)
        return;
    // Each bound line takes one pixel of non-client space on its side.
    if (FBoundLines.Contains(blTop))
        ++R->top;
    if (FBoundLines.Contains(blBottom))
        --R->bottom;
    if (FBoundLines.Contains(blLeft))
        ++R->left;
    if (FBoundLines.Contains(blRight))
        --R->right;
}

void TDock::WMNCPaint(TWMNCPaint Message)
{
    (void)Message;
    // Nothing is drawn without a handle, or when the window is too small for the lines.
    if (!HandleAllocated() || Width() < 2 || Height() < 2)
        return;
    HDC DC = FrameDC(Handle(), Message.RGN());
    const int W = Width(), H = Height();
    // System colour brushes belong to the system and are not deleted.
    HBRUSH Shadow = GetSysColorBrush(COLOR_BTNSHADOW), Light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    RECT R;
    // Top and left lines use the shadow colour, bottom and right the highlight colour.
    if (FBoundLines.Contains(blTop)) {
        R = RECT{0, 0, W, 1};
        FillRect(DC, &R, Shadow);
    }
    if (FBoundLines.Contains(blLeft)) {
        R = RECT{0, 0, 1, H};
        FillRect(DC, &R, Shadow);
    }
    if (FBoundLines.Contains(blBottom)) {
        R = RECT{0, H - 1, W, H};
        FillRect(DC, &R, Light);
    }
    if (FBoundLines.Contains(blRight)) {
        R = RECT{W - 1, 0, W, H};
        FillRect(DC, &R, Light);
    }
    ReleaseDC(Handle(), DC);
}

void TDock::CMColorChanged(TMessage& Message)
{
    TCustomControl::CMColorChanged(Message);
    // The transparent cache is filled with the dock colour, so a colour change rebuilds it.
    if (HasBackground())
        BackgroundChanged(nullptr);
}

void TDock::CMSysColorChange(TMessage& Message)
{
    TCustomControl::CMSysColorChange(Message);
    // A system colour change can change the dock's resolved colour, so the cache is rebuilt too.
    if (HasBackground())
        BackgroundChanged(nullptr);
}

// =================================================================================================
// TFloatParent

TFloatParent::TFloatParent(TComponent* AOwner) : TWinControl(AOwner)
{
    // Zero-sized, never-shown child of the top form. Floating tool windows take it as their
    // parent, so the library sees them inside the form while their windows are pop-ups.
    SetBounds(0, 0, 0, 0);
}

void TFloatParent::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // A plain child style with no extended styles.
    Params.Style = WS_CHILD;
    Params.ExStyle = 0;
}

bool TFloatParent::ShouldShow() const
{
    // True only while it has a parent that is showing.
    return Parent() && Parent()->Showing();
}

void TFloatParent::CMShowingChanged(TMessage&)
{
    // The window itself stays hidden; only the floating windows above it show.
}

// =================================================================================================
// TCustomToolWindow

TCustomToolWindow::TCustomToolWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Runs this class's QueryWindowOptions, since a virtual call inside a constructor does not
    // reach a derived class; TCustomToolbar repeats the call in its own constructor.
    QueryWindowOptions();
    auto* OwnerForm = dynamic_cast<TCustomForm*>(AOwner);
    if (!OwnerForm)
        throw EInvalidOperation("Tool windows must be owned by a form");
    ControlStyle.Include(csAcceptsControls);
    // An MDI child owner is mapped to its MDI parent form, which hosts the float parent and
    // receives activation and close requests.
    FTopForm = TopFormOf(OwnerForm);
    // FOrderLock keeps UpdateSize from measuring while the object is still being built.
    ++FOrderLock;
    if (IsDesigning(this)) {
        FFloatParent = nullptr;
    } else {
        // Outside the designer a float parent owned by the form is made; the free notification
        // clears FFloatParent if the form frees it first.
        FFloatParent = new TFloatParent(OwnerForm);
        FFloatParent->SetParent(FTopForm);
        FreeNotification(FFloatParent);
        // The top form is registered as watched (kind 0); an MDI child owner is also registered as
        // kind 1, so its focus is tracked too.
        RegisterForm(0, FTopForm, true);
        if (OwnerForm->FormStyle() == fsMDIChild)
            RegisterForm(1, OwnerForm, false);
        FRegistered = true;
        // Starts hidden by activity when an Application exists, so the window stays invisible
        // until the pending message runs UpdateVisibility.
        FHiddenByActivity = Application != nullptr;
    }
    FCaptionInactive = !(Application && Application->Active());
    FColor = clBtnFace;
    // Every tool window starts floating.
    SetDockedTo(nullptr);
    --FOrderLock;
    // Queued once and announced by a posted message, so visibility is decided after the
    // constructor returns.
    if (!IsDesigning(this) && Application && Application->Handle()) {
        auto& P = Lists().Pending;
        if (std::find(P.begin(), P.end(), this) == P.end())
            P.push_back(this);
        PostMessage(Application->Handle(), WM_TOOLWINDOWSPENDING, PendingMagic,
                    static_cast<LPARAM>(PendingMagic));
    }
}

TCustomToolWindow::~TCustomToolWindow()
{
    // Destroying first marks the window as going away, so SetParent events and UpdateSize are
    // skipped.
    Destroying();
    auto& P = Lists().Pending;
    // Leaves the pending list so the main-window hook never reaches this object.
    P.erase(std::remove(P.begin(), P.end(), this), P.end());
    if (auto* D = dynamic_cast<TDock*>(Parent()))
        D->ChangeBarList(false, this, false);
    // Unregisters the top form, and the owner form when it differs from the top form.
    if (FRegistered) {
        UnregisterForm(0, FTopForm);
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner()); OwnerForm && OwnerForm != FTopForm)
            UnregisterForm(1, OwnerForm);
    }
}

void TCustomToolWindow::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Only removals matter: pointers to a freed default dock or float parent are cleared.
    if (Operation != opRemove)
        return;
    if (AComponent == FDefaultDock)
        FDefaultDock = nullptr;
    if (AComponent == FFloatParent)
        FFloatParent = nullptr;
}

int TCustomToolWindow::FrameX() const
{
    // A resizable window uses the sizing frame metrics, otherwise the thinner dialog frame.
    return GetSystemMetrics(FResizable ? SM_CXFRAME : SM_CXDLGFRAME);
}

int TCustomToolWindow::FrameY() const
{
    return GetSystemMetrics(FResizable ? SM_CYFRAME : SM_CYDLGFRAME);
}

int TCustomToolWindow::CaptionHeight()
{
    // Height of a small (tool window) caption.
    return GetSystemMetrics(SM_CYSMCAPTION);
}

// Docked: 2 pixels all round, plus 9 for the drag handle, on the top in a vertical dock or the
// left in a horizontal one, when the dock allows dragging. Floating: the frame on every side plus
// the small caption on top. Example: a horizontal dock with a handle gives {11, 2, 2, 2}, a
// non-client size of 13 by 4.
TRect TCustomToolWindow::NonClientInsets(TDock* DockingTo) const
{
    if (DockingTo) {
        TRect R{2, 2, 2, 2};
        if (DockingTo->AllowDrag() && FDragHandle) {
            if (DockOrientation(DockingTo) == 2)
                R.top += 9;
            else
                R.left += 9;
        }
        return R;
    }
    return TRect{FrameX(), FrameY() + CaptionHeight(), FrameX(), FrameY()};
}

TSize TCustomToolWindow::NonClientSize() const
{
    // Dock insets while docked, floating frame otherwise.
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    return TSize{I.left + I.right, I.top + I.bottom};
}

TRect TCustomToolWindow::ClientRect() const
{
    // Before the window exists the client rectangle is derived from the insets, so sizes can be
    // computed before creation; negative results are clamped to 0.
    if (HandleAllocated())
        return TCustomControl::ClientRect();
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    return Rect(0, 0, std::max(0, Width() - I.left - I.right), std::max(0, Height() - I.top - I.bottom));
}

TRect TCustomToolWindow::FloatingCaptionRect(bool WithoutCloseButton) const
{
    const int C = CaptionHeight();
    // In window coordinates, just inside the left and top frame and one pixel shorter than the
    // caption; that last row is where PaintFloatingFrame draws its separating line. Example: a
    // 16-pixel caption gives a 15-pixel band, and the close button takes its right-most 15 pixels.
    TRect R = Bounds(FrameX(), FrameY(), ClientWidth(), C - 1);
    if (WithoutCloseButton && FCloseButton)
        R.right -= C - 1;
    return R;
}

TRect TCustomToolWindow::CloseButtonRect() const
{
    TRect R = FloatingCaptionRect(false);
    // A square as tall as the caption band at its right end.
    R.left = R.right - (CaptionHeight() - 1);
    return R;
}

// ---- Properties ----------------------------------------------------------------------------------
void TCustomToolWindow::SetDockRow(int Value)
{
    // Stored as given; LayoutBars normalises it, and while floating it only takes effect at the
    // next docking.
    FDockRow = Value;
    if (FDocked && FDockedTo)
        FDockedTo->LayoutBars();
}

void TCustomToolWindow::SetDockPos(int Value)
{
    FDockPos = Value;
    if (FDocked && FDockedTo)
        FDockedTo->LayoutBars();
}

void TCustomToolWindow::SetDefaultDock(TDock* Value)
{
    if (Value == FDefaultDock)
        return;
    FDefaultDock = Value;
    // The free notification lets Notification clear the pointer when the dock is destroyed.
    if (Value)
        Value->FreeNotification(this);
}

void TCustomToolWindow::FrameChanged()
{
    // Asks for WM_NCCALCSIZE and a frame repaint without moving or sizing.
    if (HandleAllocated())
        RecomputeFrame(Handle());
}

void TCustomToolWindow::SetCloseButton(bool Value)
{
    if (Value == FCloseButton)
        return;
    FCloseButton = Value;
    // Only the caption and close button are redrawn; the frame stays.
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, true, true);
}

void TCustomToolWindow::SetDragHandle(bool Value)
{
    if (Value == FDragHandle)
        return;
    FDragHandle = Value;
    // The handle changes the docked insets, so the frame is recomputed and the controls
    // re-arranged.
    if (FDocked && HandleAllocated()) {
        FrameChanged();
        ArrangeControls();
    }
}

void TCustomToolWindow::SetFullSize(bool Value)
{
    if (Value == FFullSize)
        return;
    FFullSize = Value;
    // Docked, a full-size bar spans its dock; ArrangeControls resizes it now.
    ArrangeControls();
}

void TCustomToolWindow::SetResizable(bool Value)
{
    // Only stored here; TToolWindow's override recomputes the frame.
    FResizable = Value;
}

void TCustomToolWindow::SetCaptionInactive(bool Value)
{
    if (Value == FCaptionInactive)
        return;
    FCaptionInactive = Value;
    // Only the caption is redrawn, in the other colours.
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, false, true);
}

void TCustomToolWindow::SetHiddenByActivity(bool Value)
{
    if (Value == FHiddenByActivity)
        return;
    FHiddenByActivity = Value;
    // The library answers with CMShowingChanged, which calls ShowOrHideWindow.
    if (HandleAllocated())
        Perform(CM_SHOWINGCHANGED, 0, 0);
}

void TCustomToolWindow::ShowOrHideWindow()
{
    if (!HandleAllocated())
        return;
    // Shown only when the library considers the control showing and activity does not hide it; the
    // window is neither activated nor moved in the z-order, so appearing never takes focus from
    // the form.
    const bool Show = Showing() && !FHiddenByActivity;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                     (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// ---- Virtual operations and hooks -----------------------------------------------------------
int TCustomToolWindow::GetBarThickness(int)
{
    // Default thickness of a bar with no measurable content.
    return 8;
}

void TCustomToolWindow::QueryMinimumSize(int& AWidth, int& AHeight)
{
    // No minimum by default; the size loop still keeps room for the non-client area.
    AWidth = 0;
    AHeight = 0;
}

TSize TCustomToolWindow::PositionControls(bool, TDock*, TDock*)
{
    // Leaves children where they are and reports the current client size.
    return TSize{ClientWidth(), ClientHeight()};
}

// Called from SetBounds before a size change not made by layout code.
void TCustomToolWindow::SizeAboutToChange(int, int) {}
// Position persistence hooks; the base class stores nothing extra.
void TCustomToolWindow::LoadPositionHook(const TPositionReadIntProc&, const TPositionReadStringProc&, void*)
{
}
void TCustomToolWindow::SavePositionHook(const TPositionWriteIntProc&, const TPositionWriteStringProc&, void*)
{
}
// Called by RunSizeLoop: SizingStart once before the loop, SizingTrack on each new mouse position,
// SizingFinish once with the outcome.
void TCustomToolWindow::SizingStart(int) {}
void TCustomToolWindow::SizingTrack(TRect&, const TRect&) {}
void TCustomToolWindow::SizingFinish(bool) {}
// Called from Loaded before the first ArrangeControls.
void TCustomToolWindow::PrepareOrdering() {}

void TCustomToolWindow::QueryWindowOptions()
{
    // Base options: children use the library's alignment, frame corners size both ways, and the
    // cursor is kept in the work area while sizing.
    FAlignChildren = true;
    FCornerSizing = true;
    FClipCursorWhileSizing = true;
}

// ---- Parent, dock and bounds ------------------------------------------------------------------
void TCustomToolWindow::SetParent(TWinControl* AParent)
{
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    // Placing the window on its owner form at run time means floating, so it goes to the float
    // parent instead.
    if (!IsDesigning(this) && AParent && AParent == OwnerForm && FFloatParent)
        AParent = FFloatParent;
    // Only a dock, the owner form or a float parent may hold a tool window.
    if (AParent && !dynamic_cast<TDock*>(AParent) && AParent != OwnerForm &&
        !dynamic_cast<TFloatParent*>(AParent))
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");
    // Same parent: only the docked state is refreshed.
    if (AParent == Parent()) {
        FDockedTo = dynamic_cast<TDock*>(AParent);
        FDocked = FDockedTo != nullptr;
        return;
    }
    // Read once, so both events are skipped alike while destruction is under way.
    const bool Dying = IsDestroying(this);
    if (!Dying && OnRecreating)
        OnRecreating(this);
    // The old dock drops this bar before the window is detached.
    if (auto* D = dynamic_cast<TDock*>(Parent()))
        D->ChangeBarList(false, this, false);
    // A docked window is a child and a floating one a pop-up: the window is made anew.
    TCustomControl::SetParent(nullptr);
    // Set before the real re-parent, so CreateParams and WMNCCalcSize during window creation see
    // the new docked state; restored from the actual parent if SetParent throws.
    FDockedTo = dynamic_cast<TDock*>(AParent);
    FDocked = FDockedTo != nullptr;
    try {
        TCustomControl::SetParent(AParent);
    } catch (...) {
        FDockedTo = dynamic_cast<TDock*>(Parent());
        FDocked = FDockedTo != nullptr;
        throw;
    }
    if (FDockedTo)
        FDockedTo->ChangeBarList(true, this, Visible() || FDockChangeHide > 0);
    if (!Dying && OnRecreated)
        OnRecreated(this);
}

// Moves the window to a dock or to floating, in order: OnDockChanging, hide while visible, measure
// controls for the new orientation, re-parent, arrange, show again, lay out the new dock,
// OnDockChanged. Passing the current dock still re-arranges and lays it out.
void TCustomToolWindow::SetDockedTo(TDock* Value)
{
    TDock* Old = FDockedTo;
    const bool Changing = Value != Old;
    if (Changing && OnDockChanging)
        OnDockChanging(this);
    bool Hid = false;
    {
        // Bounds changes during the move are layout, not user resizing.
        ++FBoundsUpdating;
        // The new dock stays locked until the scoped TUnlock runs, so the LayoutBars at the end
        // runs unlocked.
        if (Value)
            ++Value->ArrangeLock;
        struct TUnlock {
            TCustomToolWindow* W;
            TDock* D;
            ~TUnlock()
            {
                --W->FBoundsUpdating;
                if (D)
                    --D->ArrangeLock;
            }
        } Unlock{this, Value};
        // FDockChangeHide tells CMVisibleChanged this hide is temporary, so the dock lists are not
        // touched and OnVisibleChanged is not fired.
        if (!IsDesigning(this) && Changing && Visible()) {
            ++FDockChangeHide;
            Hid = true;
            // The old dock is locked while the bar hides, so it does not lay out mid-move.
            if (Old)
                ++Old->ArrangeLock;
            try {
                SetVisible(false);
            } catch (...) {
                if (Old)
                    --Old->ArrangeLock;
                --FDockChangeHide;
                throw;
            }
            if (Old)
                --Old->ArrangeLock;
        }
        try {
            TSize S;
            if (Value) {
                // Mode 1 repositions the controls for the new dock's orientation while the window
                // still has its old parent.
                if (Parent())
                    UpdateSize(1, Old, S, Value);
                if (Parent() != Value) {
                    // FOrderLock stops alignment requests from SetParent from arranging controls
                    // before the move is complete.
                    ++FOrderLock;
                    try {
                        SetParent(Value);
                    } catch (...) {
                        --FOrderLock;
                        throw;
                    }
                    --FOrderLock;
                }
                ArrangeControls();
                // A newly docked bar is parked at negative coordinates; the dock's LayoutBars at
                // the end gives it its place.
                if (Changing)
                    SetBounds(-Width(), -Height(), Width(), Height());
            } else {
                if (Parent())
                    UpdateSize(1, Old, S, nullptr);
                ++FOrderLock;
                try {
                    if (FFloatParent && Parent() != FFloatParent)
                        SetParent(FFloatParent);
                    // Floating again at the last recorded floating position, pulled back onto the
                    // work area if it lies wholly off it.
                    SetBounds(FloatPosition.x, FloatPosition.y, Width(), Height());
                    KeepOnScreen(true);
                } catch (...) {
                    --FOrderLock;
                    throw;
                }
                --FOrderLock;
                ArrangeControls();
            }
        } catch (...) {
            // On failure a temporarily hidden window is shown again before the exception
            // continues.
            if (Hid) {
                SetVisible(true);
                --FDockChangeHide;
            }
            throw;
        }
    }
    if (Hid) {
        SetVisible(true);
        --FDockChangeHide;
    }
    if (Value)
        Value->LayoutBars();
    if (Changing && OnDockChanged)
        OnDockChanged(this);
}

void TCustomToolWindow::ArrangeControls()
{
    TSize S;
    // Mode 2: controls positioned and the window resized to fit them.
    UpdateSize(2, FDockedTo, S, FDockedTo);
}

// Mode 0 only measures (PositionControls with CanMoveControls false), mode 1 moves the controls,
// mode 2 also resizes the window. Size is the client size PositionControls reports.
void TCustomToolWindow::UpdateSize(int Mode, TDock* WasDockedTo, TSize& Size, TDock* DockingTo)
{
    Size = TSize{0, 0};
    // Skipped while locked, loading, destroying or without a parent; a skipped call leaves Size at
    // 0 by 0.
    if (FOrderLock > 0 || IsLoading(this) || IsDestroying(this) || !Parent())
        return;
    if (Parent()->HandleAllocated() && IsDestroying(Parent()))
        return;
    // The lock makes nested UpdateSize calls from the control moves return at once.
    ++FOrderLock;
    try {
        Size = PositionControls(Mode != 0, WasDockedTo, DockingTo);
    } catch (...) {
        --FOrderLock;
        throw;
    }
    --FOrderLock;
    if (Mode != 2)
        return;
    TSize S = Size;
    const TSize Nc = NonClientSize();
    const int NcW = Nc.cx, NcH = Nc.cy;
    // Docked, the across size is at least the row thickness, and a full-size bar spans the dock's
    // client length minus its own non-client size. Example: in a top dock whose row is 26 thick, a
    // toolbar reporting 200 by 22 gets a client size of 200 by 26.
    if (FDocked && FDockedTo) {
        FDockedTo->BuildRowThickness();
        const int T = FDockedTo->RowThicknessOf(FDockRow, this);
        if (DockOrientation(FDockedTo) == 2) {
            S.cx = std::max(S.cx, T);
            if (FFullSize)
                S.cy = FDockedTo->ClientHeight() - NcH;
        } else {
            S.cy = std::max(S.cy, T);
            if (FFullSize)
                S.cx = FDockedTo->ClientWidth() - NcW;
        }
    }
    // Resized only when the client size differs, with FBoundsUpdating raised so SetBounds does not
    // treat it as a user resize.
    if (ClientWidth() != S.cx || ClientHeight() != S.cy) {
        ++FBoundsUpdating;
        try {
            SetBounds(Left(), Top(), S.cx + NcW, S.cy + NcH);
        } catch (...) {
            --FBoundsUpdating;
            throw;
        }
        --FBoundsUpdating;
    }
}

void TCustomToolWindow::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Only size changes from outside layout code reach SizeAboutToChange, which lets TToolWindow
    // store the new client size.
    if (FBoundsUpdating == 0 && (AWidth != Width() || AHeight != Height()))
        SizeAboutToChange(AWidth, AHeight);
    if (IsDesigning(this) && FDocked && FDockedTo && !IsLoading(this) && FBoundsUpdating == 0) {
        // The designer moved the bar: the move becomes a row and a position in the dock.
        if (DockOrientation(FDockedTo) == 2) {
            // The bar's centre across the dock chooses the row and its leading edge the position;
            // the window keeps its place and only takes the new size until LayoutBars moves it.
            FDockRow = FDockedTo->RowAtPosition(ALeft + AWidth / 2);
            FDockPos = ATop;
        } else {
            FDockRow = FDockedTo->RowAtPosition(ATop + AHeight / 2);
            FDockPos = ALeft;
        }
        TCustomControl::SetBounds(Left(), Top(), AWidth, AHeight);
        FDockedTo->LayoutBars();
        return;
    }
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Moves of a floating window outside layout and loading update FloatPosition, which
    // SetDockedTo(nullptr) restores.
    if (!FDocked && !IsLoading(this) && FBoundsUpdating == 0)
        FloatPosition = TPoint{Left(), Top()};
}

void TCustomToolWindow::Loaded()
{
    TCustomControl::Loaded();
    if (!IsDesigning(this) && !FDocked) {
        // A floating window's stored place is relative to its form's client area.
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner())) {
            // The converted point is applied, then the window is pulled fully onto the work area.
            TPoint P = OwnerForm->ClientToScreen(TPoint{Left(), Top()});
            SetBounds(P.x, P.y, Width(), Height());
        }
        KeepOnScreen(false);
    }
    PrepareOrdering();
    // Controls are ordered from their stored places before the first arrangement.
    ArrangeControls();
}

void TCustomToolWindow::KeepOnScreen(bool OnlyWhenOffScreen)
{
    // Docked windows follow their dock and are left alone.
    if (FDocked)
        return;
    RECT WA = WorkArea();
    TRect R = BoundsRect();
    RECT X;
    // With OnlyWhenOffScreen, any overlap with the work area leaves the window where it is.
    if (OnlyWhenOffScreen && IntersectRect(&X, &R, &WA))
        return;
    // Right and bottom are corrected before left and top, so a window larger than the work area
    // ends with its top-left corner visible. Example: on a work area 0..1024 wide, a 100-wide
    // window at 1000 moves to 924.
    if (R.right > WA.right)
        OffsetRect(&R, WA.right - R.right, 0);
    if (R.bottom > WA.bottom)
        OffsetRect(&R, 0, WA.bottom - R.bottom);
    if (R.left < WA.left)
        OffsetRect(&R, WA.left - R.left, 0);
    if (R.top < WA.top)
        OffsetRect(&R, 0, WA.top - R.top);
    SetBounds(R.left, R.top, Width(), Height());
}

void TCustomToolWindow::AlignControls(TControl* AControl, TRect& Rect)
{
    // Toolbars switch off library alignment and place their controls themselves; ArrangeControls
    // runs in either case.
    if (FAlignChildren)
        TCustomControl::AlignControls(AControl, Rect);
    ArrangeControls();
}

void TCustomToolWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Only a floating window (child of the float parent) gets its own styles; a docked one keeps
    // the inherited child styles.
    if (!Parent() || Parent() != FFloatParent)
        return;
    if (IsDesigning(this)) {
        Params.Style |= WS_BORDER | WS_THICKFRAME;
    } else {
        // At run time the window becomes a bordered pop-up with a sizing frame and no extended
        // styles; WMNCCalcSize replaces the frame sizes with its own insets.
        Params.Style = WS_POPUP | WS_BORDER | WS_THICKFRAME;
        Params.ExStyle = 0;
    }
}

// ---- Painting ----------------------------------------------------------------------------------
void TCustomToolWindow::Paint()
{
    TCustomControl::Paint();
    // When the dock's background extends onto its bars, the client area is tiled from the dock
    // parent's client origin after the normal paint.
    if (FDocked && FDockedTo && FDockedTo->HasBackground() && FDockedTo->BackgroundOnToolbars() &&
        FDockedTo->Parent()) {
        TPoint O = ScreenToClient(FDockedTo->Parent()->ClientOrigin());
        FDockedTo->DrawBackground(Canvas()->Handle(), ClientRect(),
                                  Rect(O.x, O.y, ClientWidth(), ClientHeight()), nullptr);
    }
}

void TCustomToolWindow::PostDockedNCRepaint()
{
    if (!HandleAllocated())
        return;
    MSG M;
    // Queued repaints are removed first, so at most one is pending per window however often this
    // is called.
    while (PeekMessage(&M, Handle(), WM_DOCKEDNCREPAINT, WM_DOCKEDNCREPAINT, PM_REMOVE)) {
    }
    PostMessage(Handle(), WM_DOCKEDNCREPAINT, 0, 0);
}

// Draws the docked frame: a raised edge, a 1-pixel ring in the window colour, the dock background
// over the frame when it reaches the bars, and the drag grip.
void TCustomToolWindow::PaintDockedFrame(HRGN Clip)
{
    if (!FDocked || !FDockedTo || !HandleAllocated())
        return;
    MSG M;
    // The frame is painted now, so a queued deferred repaint would only repeat it.
    while (PeekMessage(&M, Handle(), WM_DOCKEDNCREPAINT, WM_DOCKEDNCREPAINT, PM_REMOVE)) {
    }
    HDC DC = FrameDC(Handle(), Clip);
    RECT R{0, 0, Width(), Height()};
    DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    InflateRect(&R, -1, -1);
    HBRUSH Face = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color())));
    FrameRect(DC, &R, Face);
    const bool Tiles = FDockedTo->HasBackground() && FDockedTo->BackgroundOnToolbars();
    if (Tiles && FDockedTo->Parent()) {
        RECT WR;
        GetWindowRect(Handle(), &WR);
        TPoint O = FDockedTo->Parent()->ClientOrigin();
        TPoint C = ClientOrigin();
        TRect Client = Bounds(C.x - WR.left, C.y - WR.top, ClientWidth(), ClientHeight());
        // The background covers the frame ring inside R but not the client area, which Paint tiles
        // itself.
        FDockedTo->DrawBackground(DC, R, Rect(O.x - WR.left, O.y - WR.top, Width(), Height()), &Client);
    }
    if (FDockedTo->AllowDrag() && FDragHandle) {
        const COLORREF H = GetSysColor(COLOR_BTNHIGHLIGHT);
        auto Fill = [&](int L, int T, int Rt, int B) {
            RECT F{L, T, Rt, B};
            FillRect(DC, &F, Face);
        };
        auto Grip = [&](int L, int T, int Rt, int B) {
            RECT G{L, T, Rt, B};
            DrawEdge(DC, &G, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        };
        // Two raised grips, 3 pixels wide each, lie side by side in the 9-pixel handle strip after
        // the 2-pixel border; without a background the strip around them is filled with the face
        // colour. A vertical dock puts the strip across the top, a horizontal one down the left.
        if (DockOrientation(FDockedTo) == 2) {
            const int A = ClientWidth() + 2;
            if (!Tiles) {
                Fill(2, 2, A, 4);
                Fill(2, 10, A, 11);
            }
            Grip(2, 4, A, 7);
            Grip(2, 7, A, 10);
            SetPixel(DC, ClientWidth() + 1, 4, H);
            SetPixel(DC, ClientWidth() + 1, 7, H);
        } else {
            const int A = ClientHeight() + 2;
            if (!Tiles) {
                Fill(2, 2, 4, A);
                Fill(10, 2, 11, A);
            }
            Grip(4, 2, 7, A);
            Grip(7, 2, 10, A);
            SetPixel(DC, 4, ClientHeight() + 1, H);
            SetPixel(DC, 7, ClientHeight() + 1, H);
        }
    }
    // The face brush was created here and goes with the DC.
    DeleteObject(Face);
    ReleaseDC(Handle(), DC);
}

void TCustomToolWindow::PaintFloatingFrame(HRGN Clip, bool DrawFrame, bool DrawCloseButton, bool DrawCaption)
{
    // Draws the floating frame in parts: DrawFrame the outer edges, DrawCaption the caption band
    // with text and separating line, DrawCloseButton the button face; callers redraw only what
    // changed.
    if (FDocked || !HandleAllocated())
        return;
    HDC DC = FrameDC(Handle(), Clip);
    const int Fx = FrameX(), C = CaptionHeight();
    const TRect Full = FloatingCaptionRect(false);
    const TRect CaptionR = FloatingCaptionRect(true);
    const TRect Close = CloseButtonRect();
    if (DrawFrame) {
        RECT R{0, 0, Width(), Height()};
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The rings between the raised edge and FrameX are filled with the face colour.
        for (int Ring = 2; Ring < Fx; ++Ring) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&R, -1, -1);
        }
    }
    const int CaptionColor = FCaptionInactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION;
    if (DrawCaption) {
        int Saved = 0;
        // When the button is drawn separately it is clipped out, so the caption fill does not
        // paint over it.
        if (DrawCloseButton && FCloseButton) {
            Saved = SaveDC(DC);
            ExcludeClipRect(DC, Close.left, Close.top, Close.right, Close.bottom);
        }
        // The system's own caption painter is never found here, so the caption is drawn by hand.
        RECT CR = CaptionR;
        FillRect(DC, &CR, GetSysColorBrush(CaptionColor));
        RECT TR = CR;
        ++TR.left;
        --TR.right;
        LOGFONT LF;
        LF.lfHeight = -11;
        LF.lfWeight = FW_NORMAL;
        std::strncpy(LF.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        HFONT Font = CreateFontIndirect(&LF);
        HGDIOBJ OldFont = SelectObject(DC, Font);
        std::string Text = Caption();
        auto Fits = [&](const std::string& S) {
            SIZE Sz{};
            GetTextExtentPoint32(DC, S.c_str(), static_cast<int>(S.size()), &Sz);
            return Sz.cx <= TR.right - TR.left;
        };
        // A title too wide gets "..." and loses whole characters before the dots until it fits or
        // only four bytes are left. Example: "Formatting" becomes "Formatting...", then
        // "Formattin...", and so on.
        if (!Fits(Text)) {
            Text += "...";
            while (!Fits(Text) && Text.size() > 4) {
                // Drop the whole character in front of the dots (UTF-8).
                std::size_t End = Text.size() - 3, Start = End - 1;
                // UTF-8 continuation bytes have 10 as their top two bits, so stepping back over
                // them reaches the lead byte of the last character.
                while (Start > 0 && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80)
                    --Start;
                Text.erase(Start, End - Start);
            }
        }
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(FCaptionInactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT));
        DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &TR,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(DC, OldFont);
        DeleteObject(Font);
        if (Saved)
            RestoreDC(DC, Saved);
        // A 1-pixel line in the face colour below the caption band.
        RECT Line{Full.left, Full.bottom, Full.right, Full.bottom + 1};
        FillRect(DC, &Line, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (FCloseButton) {
        if (DrawCloseButton) {
            RECT B = Close;
            InflateRect(&B, -1, -1);
            // Drawn one pixel inside its square, pushed while FCloseButtonDown.
            DrawFrameControl(DC, &B, DFC_CAPTION, DFCS_CAPTIONCLOSE | (FCloseButtonDown ? DFCS_PUSHED : 0));
        }
        if (DrawCaption) {
            RECT B = Close;
            // The ring around the button takes the caption colour so it joins the caption band.
            FrameRect(DC, &B, GetSysColorBrush(CaptionColor));
        }
    }
    (void)C;
    ReleaseDC(Handle(), DC);
}

// ---- Messages ----------------------------------------------------------------------------------
void TCustomToolWindow::WMMove(TWMMove Message)
{
    DefaultHandler(Message);
    // A docked bar over a background redraws its frame and client, since the tiles are anchored to
    // the dock's parent and the bar has moved against them.
    if (FDocked && FDockedTo && FDockedTo->HasBackground()) {
        PostDockedNCRepaint();
        if (HandleAllocated())
            InvalidateRect(Handle(), nullptr, FALSE);
    }
}

void TCustomToolWindow::WMSize(TWMSize Message)
{
    // OnResize follows from the size change the class library records.
    DefaultHandler(Message);
}

void TCustomToolWindow::WMGetMinMaxInfo(TWMGetMinMaxInfo Message)
{
    DefaultHandler(Message);
    MINMAXINFO* M = Message.MinMaxInfo();
    // The system limits are lifted so the window can take any size from 1 by 1; the size loop
    // enforces its own minimum.
    M->ptMinTrackSize = POINT{1, 1};
    M->ptMaxTrackSize = POINT{32767, 32767};
}

void TCustomToolWindow::WMActivate(TWMActivate Message)
{
    // The top form's caption follows the floating window's activation, so both show as active
    // together.
    if (!FDocked && FTopForm && FTopForm->HandleAllocated())
        SendMessage(FTopForm->Handle(), WM_NCACTIVATE, Message.Active() != WA_INACTIVE, 0);
    DefaultHandler(Message);
    if (FDocked)
        return;
    // On activation the window's last field, or its first, gets the keyboard.
    if (Message.Active() != WA_INACTIVE) {
        FocusField();
        return;
    }
    // On deactivation the focused child is remembered for the next activation.
    if (HWND Focus = GetFocus(); Focus && IsChild(Handle(), Focus))
        FLastField = Focus;
    // The form's focus goes back where it was before the floating window took it.
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    // Fallback order: the form's recorded control, else its first tab stop outside every tool
    // window, else the float parent.
    if (!OwnerForm)
        return;
    TWinControl* Target = nullptr;
    // Kind 0 when the owner is the top form, kind 1 for an MDI child owner.
    if (const TFormRecord* R = RecordOf(OwnerForm == FTopForm ? 0 : 1, OwnerForm); R && R->LastFocus)
        Target = FindControl(R->LastFocus);
    if (!Target) {
        std::vector<TWinControl*> List;
        OwnerForm->GetTabOrderList(List);
        for (TWinControl* C : List) {
            bool InToolWindow = false;
            for (TControl* P = C; P; P = P->Parent())
                if (dynamic_cast<TCustomToolWindow*>(P))
                    InToolWindow = true;
            if (C->TabStop() && C->CanFocus() && !InToolWindow) {
                Target = C;
                break;
            }
        }
    }
    if (!Target)
        Target = FFloatParent;
    // A target that cannot take focus makes SetActiveControl throw; that failure is ignored and
    // focus stays as it is.
    try {
        OwnerForm->SetActiveControl(Target);
    } catch (const EInvalidOperation&) {
    }
}

void TCustomToolWindow::FocusField()
{
    // Activated as a whole (the desktop gave it the keyboard: a click on its caption, Alt+Tab),
    // the window types into its field last used, else its first one.
    if (HWND Focus = GetFocus(); Focus && IsChild(Handle(), Focus))
        return;
    TWinControl* Target = nullptr;
    // The remembered field is used only while it is still a child of this window.
    if (FLastField && IsChild(Handle(), FLastField))
        Target = FindControl(FLastField);
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    // Otherwise the owner form's first focusable tab stop inside this window.
    if ((!Target || !Target->CanFocus()) && OwnerForm) {
        Target = nullptr;
        std::vector<TWinControl*> List;
        OwnerForm->GetTabOrderList(List);
        for (TWinControl* C : List)
            if (C->TabStop() && C->CanFocus() && C->HandleAllocated() && IsChild(Handle(), C->Handle())) {
                Target = C;
                break;
            }
    }
    if (Target && Target->CanFocus())
        Target->SetFocus();
}

void TCustomToolWindow::WMMouseActivate(TWMMouseActivate Message)
{
    // Docked windows and the designer keep normal activation.
    if (FDocked || IsDesigning(this)) {
        DefaultHandler(Message);
        return;
    }
    // A click on a floating window does not activate it but raises it; with ActivateParent the top
    // form is activated, and an MDI child owner brought forward, so keyboard focus stays with the
    // form.
    Message.Result = MA_NOACTIVATE;
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (ActivateParent && GetActiveWindow() != Handle() && FTopForm && FTopForm->HandleAllocated()) {
        SetActiveWindow(FTopForm->Handle());
        if (auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner()); OwnerForm && OwnerForm != FTopForm)
            OwnerForm->BringToFront();
    }
}

void TCustomToolWindow::WMClose(TWMClose)
{
    // Closing a floating window closes the top form instead.
    if (FTopForm && FTopForm->HandleAllocated())
        SendMessage(FTopForm->Handle(), WM_CLOSE, 0, 0);
}

void TCustomToolWindow::WMNCCalcSize(TWMNCCalcSize Message)
{
    RECT* R = Message.Rect();
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    // The client area is the window minus the insets; far edges are clamped so the client
    // rectangle never turns inside out.
    R->left += I.left;
    R->top += I.top;
    R->right = std::max(R->left, static_cast<int>(R->right - I.right));
    R->bottom = std::max(R->top, static_cast<int>(R->bottom - I.bottom));
    Message.Result = 0;
}

void TCustomToolWindow::WMNCHitTest(TWMNCHitTest Message)
{
    DefaultHandler(Message);
    // Docked, spots the default handler reports as nowhere (the custom border and drag handle)
    // become client, so a press there reaches MouseDown and starts a drag.
    if (FDocked) {
        if (Message.Result == HTNOWHERE)
            Message.Result = HTCLIENT;
        return;
    }
    if (Message.Result == HTCLIENT)
        return;
    RECT WR;
    GetWindowRect(Handle(), &WR);
    const POINT P{Message.XPos() - WR.left, Message.YPos() - WR.top};
    TRect Cap = FloatingCaptionRect(false);
    // The caption band counts as client, so a press there starts the move loop in MouseDown; only
    // the close button reports HTCLOSE.
    if (PtInRect(&Cap, P)) {
        TRect Close = CloseButtonRect();
        Message.Result = (FCloseButton && PtInRect(&Close, P)) ? HTCLOSE : HTCLIENT;
        return;
    }
    // Default sizing codes are discarded and rebuilt from this window's own frame, so a
    // non-resizable window never sizes.
    if (Message.Result >= HTLEFT && Message.Result <= HTBOTTOMRIGHT)
        Message.Result = HTNOWHERE;
    if (!FResizable)
        return;
    const int Fx = FrameX(), Fy = FrameY(), W = Width(), H = Height();
    const bool InLeft = P.x >= 0 && P.x < Fx, InRight = P.x >= W - Fx - 1 && P.x < W;
    const bool InTop = P.y >= 0 && P.y < Fy, InBottom = P.y >= H - Fy - 1 && P.y < H;
    // Without corner sizing only sides size, with top and bottom checked first.
    if (!FCornerSizing) {
        if (InTop)
            Message.Result = HTTOP;
        else if (InBottom)
            Message.Result = HTBOTTOM;
        else if (InLeft)
            Message.Result = HTLEFT;
        else if (InRight)
            Message.Result = HTRIGHT;
        return;
    }
    // Corners reach K pixels along each side from the corner. Example: frame 4 and caption 16 give
    // K 19, so x 2, y 10 is top-left, while x 2, y 40 on a tall window is left.
    const int K = CaptionHeight() - 1 + Fx;
    if (InLeft || InRight) {
        if (P.y < K)
            Message.Result = InLeft ? HTTOPLEFT : HTTOPRIGHT;
        else if (P.y >= H - K)
            Message.Result = InLeft ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        else
            Message.Result = InLeft ? HTLEFT : HTRIGHT;
    } else if (InTop || InBottom) {
        if (P.x < K)
            Message.Result = InTop ? HTTOPLEFT : HTBOTTOMLEFT;
        else if (P.x >= W - K)
            Message.Result = InTop ? HTTOPRIGHT : HTBOTTOMRIGHT;
        else
            Message.Result = InTop ? HTTOP : HTBOTTOM;
    }
}

void TCustomToolWindow::WMNCLButtonDown(TWMNCLButtonDown Message)
{
    const int Hit = Message.HitTest();
    // Sizing runs this class's own modal loop; accepted bounds are applied with FOrderLock held,
    // so the resize itself does not arrange, then controls are arranged once and the window kept
    // on screen.
    if (!FDocked && Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT) {
        bool Accepted = false;
        TRect NewBounds{};
        RunSizeLoop(Hit, Accepted, NewBounds);
        if (Accepted) {
            ++FOrderLock;
            try {
                SetBoundsRect(NewBounds);
            } catch (...) {
                --FOrderLock;
                throw;
            }
            --FOrderLock;
            ArrangeControls();
            KeepOnScreen(true);
        }
        return;
    }
    // The close button runs its own loop with a pushed look.
    if (!FDocked && Hit == HTCLOSE) {
        RunCloseButtonLoop();
        return;
    }
    DefaultHandler(Message);
}

void TCustomToolWindow::WMNCPaint(TWMNCPaint Message)
{
    // Each state has its own painter, given the update region from the message.
    if (FDocked)
        PaintDockedFrame(Message.RGN());
    else
        PaintFloatingFrame(Message.RGN(), true, true, true);
}

void TCustomToolWindow::WMDockedNCRepaint(TMessage&)
{
    // The deferred repaint from PostDockedNCRepaint; ignored if the window floats by now.
    if (FDocked)
        PaintDockedFrame(nullptr);
}

void TCustomToolWindow::CMShowingChanged(TMessage&)
{
    // Showing follows both the library's state and FHiddenByActivity.
    ShowOrHideWindow();
}

void TCustomToolWindow::CMVisibleChanged(TMessage& Message)
{
    // A user hide or show of a docked bar removes it from, or returns it to, the dock's list (a
    // nonzero WParam means now visible); during SetDockedTo's temporary hide this and
    // OnVisibleChanged are skipped.
    if (FDockChangeHide == 0 && !IsDesigning(this) && FDocked && FDockedTo)
        FDockedTo->ChangeBarList(true, this, Message.WParam != 0);
    TCustomControl::CMVisibleChanged(Message);
    if (FDockChangeHide == 0 && OnVisibleChanged)
        OnVisibleChanged(this);
}

void TCustomToolWindow::CMColorChanged(TMessage& Message)
{
    TCustomControl::CMColorChanged(Message);
    // The window colour fills the docked frame's ring, so a frame repaint is posted.
    PostDockedNCRepaint();
}

void TCustomToolWindow::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    // The floating caption shows the text, so it is redrawn.
    if (!FDocked && HandleAllocated())
        PaintFloatingFrame(nullptr, false, false, true);
}

// ---- Mouse and the modal loops --------------------------------------------------------------
void TCustomToolWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Only the left button drags.
    if (Button != mbLeft)
        return;
    // A press on a visible child control is that control's business; separators forward their
    // presses here in toolbar coordinates, so they still start a drag.
    if (TControl* C = ControlAtPos(TPoint{X, Y}, true, true);
        C && C->Visible() && !dynamic_cast<TToolbarSep*>(C))
        return;
    // Bars in a dock that forbids dragging stay put.
    if (FDocked && FDockedTo && !FDockedTo->AllowDrag())
        return;
    // A double click toggles: a docked bar floats, and a floating one with a default dock docks
    // there. Position -8 sorts it before every other bar of row 0; LayoutBars then starts it at 0
    // and pushes the others after it.
    if (Shift.Contains(ssDouble)) {
        if (FDocked) {
            SetDockedTo(nullptr);
        } else if (FDefaultDock) {
            FDockRow = 0;
            FDockPos = -8;
            SetDockedTo(FDefaultDock);
        }
        return;
    }
    RunMoveLoop(X, Y);
}

namespace {

// What a modal loop does with a message it reads.
enum class TLoopAction { Dispatch, Swallow, Accept, Cancel };

// The keys and buttons every loop treats alike: Escape and a second press cancel, the release
// accepts, other keys and the right and middle buttons are swallowed.
TLoopAction CommonLoopAction(const MSG& M)
{
    if (M.message == WM_KEYDOWN && M.wParam == static_cast<WPARAM>(VK_ESCAPE))
        return TLoopAction::Cancel;
    // Escape is checked before the key range, which would otherwise swallow it.
    if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST)
        return TLoopAction::Swallow;
    if (M.message == WM_LBUTTONUP)
        return TLoopAction::Accept;
    if (M.message == WM_LBUTTONDOWN || M.message == WM_LBUTTONDBLCLK)
        return TLoopAction::Cancel;
    if (M.message >= WM_RBUTTONDOWN && M.message <= WM_MBUTTONDBLCLK)
        return TLoopAction::Swallow;
    return TLoopAction::Dispatch;
}

// Reads the next message for a loop; false when the loop is to end (a failure, or WM_QUIT,
// which is posted again).
bool NextLoopMessage(MSG& M)
{
    // -1 signals an error from GetMessage and also ends the loop.
    BOOL R = GetMessage(&M, nullptr, 0, 0);
    if (R == -1)
        return false;
    if (R == 0) {
        PostQuitMessage(static_cast<int>(M.wParam));
        return false;
    }
    return true;
}

// The desktop drawing surface of the move and size loops: updates locked, the overlay DC taken,
// all given back however the loop ends.
class TDesktopDraw {
public:
    TDesktopDraw()
    {
        // Pending paints are handled before the lock, so windows are up to date under the outlines
        // drawn next.
        FlushPaintMessages();
        LockWindowUpdate(GetDesktopWindow());
        // DCX_LOCKWINDOWUPDATE lets this DC draw on the desktop despite the lock.
        DC = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    }
    ~TDesktopDraw()
    {
        if (DC)
            ReleaseDC(GetDesktopWindow(), DC);
        LockWindowUpdate(nullptr);
    }
    TDesktopDraw(const TDesktopDraw&) = delete;
    TDesktopDraw& operator=(const TDesktopDraw&) = delete;
    HDC DC = nullptr;
};

} // namespace

// Draws or erases drag outlines by XOR: the frame regions of the new and old rectangles are
// combined with XOR, so one PATINVERT pass removes the old outline and draws the new one while
// pixels they share stay unchanged. Passing only NewRect draws and only OldRect erases; a docked
// outline is 1 pixel thick, a floating one FrameX.
void TCustomToolWindow::DrawDragFrame(HDC DC, const TRect* NewRect, const TRect* OldRect, bool NewDocked,
                                      bool OldDocked)
{
    static const WORD Pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP Bits = CreateBitmap(8, 8, 1, 1, Pattern);
    HBRUSH Brush = CreatePatternBrush(Bits);
    auto FrameRegion = [&](const TRect& R, bool Docked) {
        const int T = Docked ? 1 : FrameX();
        HRGN Outer = CreateRectRgnIndirect(&R);
        TRect In = R;
        InflateRect(&In, -T, -T);
        HRGN Inner = CreateRectRgnIndirect(&In);
        CombineRgn(Outer, Outer, Inner, RGN_DIFF);
        DeleteObject(Inner);
        return Outer;
    };
    HRGN Region = CreateRectRgn(0, 0, 0, 0);
    for (auto [R, Docked] : {std::pair{NewRect, NewDocked}, std::pair{OldRect, OldDocked}})
        if (R) {
            HRGN F = FrameRegion(*R, Docked);
            CombineRgn(Region, Region, F, RGN_XOR);
            DeleteObject(F);
        }
    SelectClipRgn(DC, Region);
    RECT Box;
    GetClipBox(DC, &Box);
    HGDIOBJ OldBrush = SelectObject(DC, Brush);
    // PATINVERT XORs the pattern into the screen, so drawing the same outline twice restores what
    // was there.
    PatBlt(DC, Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top, PATINVERT);
    SelectObject(DC, OldBrush);
    SelectClipRgn(DC, nullptr);
    DeleteObject(Region);
    DeleteObject(Brush);
    DeleteObject(Bits);
}

void TCustomToolWindow::RunMoveLoop(int X, int Y)
{
    // G is the grab point in window coordinates and S the window's last pixel; together they keep
    // the cursor at the same relative spot on outlines of other sizes.
    const TRect Ins = NonClientInsets(FDocked ? FDockedTo : nullptr);
    const TPoint G{X + Ins.left, Y + Ins.top};
    const TPoint S{Width() - 1, Height() - 1};
    // Holding Ctrl prevents docking; it can change during the loop.
    bool Ctrl = GetKeyState(VK_CONTROL) < 0;
    const int Fx = FrameX(), Fy = FrameY(), C = CaptionHeight();

    // The size of the outline floating (first) and in each dock of the form.
    struct TPlace {
        TDock* Dock;
        TSize Size;
    };
    std::vector<TPlace> Sizes;
    {
        TSize F;
        UpdateSize(0, FDockedTo, F, nullptr);
        // Floating outline size: the measured client size plus both frame sides and the caption.
        Sizes.push_back(TPlace{nullptr, TSize{F.cx + 2 * Fx, F.cy + C + 2 * Fy}});
    }
    auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
    std::vector<TDock*> Docks;
    for (int I = 0; OwnerForm && I < OwnerForm->ComponentCount(); ++I)
        if (auto* D = dynamic_cast<TDock*>(OwnerForm->Components(I))) {
            Docks.push_back(D);
            TSize Z;
            if (D == FDockedTo)
                Z = TSize{ClientWidth(), ClientHeight()};
            else
                UpdateSize(0, FDockedTo, Z, D);
            // Docked outline size: 2 pixels of border per side, plus 9 for the drag handle along
            // the dock's axis.
            Z.cx += 4;
            Z.cy += 4;
            if (FDragHandle) {
                if (DockOrientation(D) == 2)
                    Z.cy += 9;
                else
                    Z.cx += 9;
            }
            Sizes.push_back(TPlace{D, Z});
        }
    // The floating size is the fallback, both for no dock and for a dock not listed.
    auto SizeFor = [&](TDock* D) {
        for (const TPlace& P : Sizes)
            if (P.Dock == D)
                return P.Size;
        return Sizes.front().Size;
    };
    auto Place = [&](TPoint P, TSize Z) {
        // Scales the grab point onto an outline of size Z. Example: grabbed at x 50 of a window
        // whose last pixel is 100, an outline 41 wide starts 20 pixels left of the cursor.
        return Bounds(P.x - MulDiv(Z.cx - 1, G.x, S.x), P.y - MulDiv(Z.cy - 1, G.y, S.y), Z.cx, Z.cy);
    };
    auto HitDock = [&](TDock* D, TPoint P) {
        TRect R = ScreenClientRect(D);
        const bool Vertical = DockOrientation(D) == 2;
        // An empty dock of zero thickness is widened by one pixel across so it can still be hit.
        if (R.right <= R.left || R.bottom <= R.top) {
            if (Vertical)
                InflateRect(&R, 1, 0);
            else
                InflateRect(&R, 0, 1);
        }
        // The cursor must lie in a band 32 pixels wider and 20 taller than the dock, placed by the
        // grab point: grabbed at the window's left edge the extra lies left and above, at the
        // right edge right and below. A vertical dock also needs the cursor within its height, and
        // the outline placed there must overlap the dock.
        const int Ox = MulDiv(32, G.x, S.x), Oy = MulDiv(20, G.y, S.y);
        if (!(R.left - 32 + Ox <= P.x && P.x <= R.right - 1 + Ox))
            return false;
        if (Vertical && !(R.top <= P.y && P.y < R.bottom))
            return false;
        if (!(R.top - 20 + Oy <= P.y && P.y <= R.bottom - 1 + Oy))
            return false;
        TRect Outline = Place(P, SizeFor(D)), X;
        return IntersectRect(&X, &Outline, &R) != FALSE;
    };

    TDesktopDraw Desk;
    TDock* Target = nullptr;
    TRect Last{};
    bool HaveLast = false, LastDocked = false;
    auto Update = [&](TPoint P) {
        Target = nullptr;
        // With Ctrl up, docks are tried by side in the order top, bottom, left, right, limited to
        // DockableTo and to docks allowing drag; OnRequestDock may refuse a dock, which clears the
        // target for it.
        if (!Ctrl)
            for (TDockPosition Pos : {dpTop, dpBottom, dpLeft, dpRight}) {
                if (!DockableTo.Contains(Pos))
                    continue;
                for (TDock* D : Docks) {
                    if (D->Position() != Pos || !D->AllowDrag() || !HitDock(D, P))
                        continue;
                    Target = D;
                    bool Accept = true;
                    if (D->OnRequestDock)
                        D->OnRequestDock(D, this, Accept);
                    if (Accept)
                        break;
                    Target = nullptr;
                }
            }
        if (!Target) {
            RECT WA = WorkArea();
            // A floating outline's anchor point is kept inside the work area.
            P.x = std::clamp(P.x, static_cast<int>(WA.left), static_cast<int>(WA.right) - 1);
            P.y = std::clamp(P.y, static_cast<int>(WA.top), static_cast<int>(WA.bottom) - 1);
        }
        TRect R = Place(P, SizeFor(Target));
        if (!Target) {
            // A floating outline stays within reach on the work area.
            RECT WA = WorkArea();
            // Keeps a strip of Fx+4 or Fy+4 pixels reachable inside the work area, and at least 4
            // pixels of the caption band below its top edge.
            RECT In = WA;
            InflateRect(&In, -(Fx + 4), -(Fy + 4));
            if (R.bottom < In.top)
                OffsetRect(&R, 0, In.top - R.bottom);
            if (R.top > In.bottom)
                OffsetRect(&R, 0, In.bottom - R.top);
            if (R.right < In.left)
                OffsetRect(&R, In.left - R.right, 0);
            if (R.left > In.right)
                OffsetRect(&R, In.right - R.left, 0);
            const int MinTop = WA.top + 4 - Fy - C;
            if (R.top < MinTop)
                OffsetRect(&R, 0, MinTop - R.top);
        }
        // Draws the new outline and erases the previous one in one XOR pass.
        DrawDragFrame(Desk.DC, &R, HaveLast ? &Last : nullptr, Target != nullptr, LastDocked);
        Last = R;
        HaveLast = true;
        LastDocked = Target != nullptr;
    };

    bool Accepted = false;
    // Capture makes mouse moves arrive here; the loop ends if capture goes elsewhere.
    SetCapture(Handle());
    try {
        POINT P0;
        GetCursorPos(&P0);
        Update(P0);
        MSG M;
        while (GetCapture() == Handle() && NextLoopMessage(M)) {
            // Ctrl changes re-evaluate the outline at the current cursor without waiting for a
            // move.
            if ((M.message == WM_KEYDOWN || M.message == WM_KEYUP) &&
                M.wParam == static_cast<WPARAM>(VK_CONTROL)) {
                const bool Down = M.message == WM_KEYDOWN;
                if (Down != Ctrl) {
                    Ctrl = Down;
                    POINT P;
                    GetCursorPos(&P);
                    Update(P);
                }
                continue;
            }
            if (M.message == WM_MOUSEMOVE) {
                Update(M.pt);
                continue;
            }
            TLoopAction A = CommonLoopAction(M);
            if (A == TLoopAction::Accept)
                Accepted = true;
            if (A == TLoopAction::Accept || A == TLoopAction::Cancel)
                break;
            if (A == TLoopAction::Dispatch) {
                TranslateMessage(&M);
                DispatchMessage(&M);
            }
        }
    } catch (...) {
        // On an exception capture is released and the outline erased before rethrowing.
        if (GetCapture() == Handle())
            ReleaseCapture();
        if (HaveLast)
            DrawDragFrame(Desk.DC, nullptr, &Last, false, LastDocked);
        throw;
    }
    if (GetCapture() == Handle())
        ReleaseCapture();
    if (HaveLast)
        DrawDragFrame(Desk.DC, nullptr, &Last, false, LastDocked);
    // Nothing happens unless the button was released with an outline drawn.
    if (!Accepted || !HaveLast)
        return;
    if (Target) {
        TPoint O = Target->ClientOrigin();
        // The outline is converted to the dock's client coordinates; its centre across the dock
        // picks the row.
        TRect R = Last;
        OffsetRect(&R, -O.x, -O.y);
        const bool Vertical = DockOrientation(Target) == 2;
        bool NewRow = false;
        int Row = Target->RowAtDropPoint(Vertical ? (R.left + R.right) / 2 : (R.top + R.bottom) / 2, NewRow);
        if (NewRow) {
            // A drop on a row's leading edge opens a new row there.
            Target->InsertRow(Row);
        } else if (FFullSize && Target->CountBarsInRow(Row, this) > 0) {
            // The full-size bar gets a row of its own below the one it was dropped on.
            Target->InsertRow(Row + 1);
            ++Row;
        }
        FDockRow = Row;
        // The outline's leading edge becomes the position; LayoutBars pushes it after any bar it
        // overlaps.
        FDockPos = Vertical ? R.top : R.left;
        SetDockedTo(Target);
    } else {
        FloatPosition = TPoint{Last.left, Last.top};
        SetDockedTo(nullptr);
    }
    // Pulls a floating result onto the work area if it ended wholly off it; docked windows are
    // left alone.
    KeepOnScreen(true);
}

void TCustomToolWindow::RunSizeLoop(int HitCode, bool& Accepted, TRect& NewBounds)
{
    // NewBounds receives the final window rectangle only when the sizing is accepted; the caller
    // applies it.
    Accepted = false;
    int MinW = 0, MinH = 0;
    QueryMinimumSize(MinW, MinH);
    const TSize Nc = NonClientSize();
    MinW += Nc.cx;
    MinH += Nc.cy;
    // The moving edges follow from the hit code; a corner moves two.
    const bool MoveLeft = HitCode == HTLEFT || HitCode == HTTOPLEFT || HitCode == HTBOTTOMLEFT;
    const bool MoveRight = HitCode == HTRIGHT || HitCode == HTTOPRIGHT || HitCode == HTBOTTOMRIGHT;
    const bool MoveTop = HitCode == HTTOP || HitCode == HTTOPLEFT || HitCode == HTTOPRIGHT;
    const bool MoveBottom = HitCode == HTBOTTOM || HitCode == HTBOTTOMLEFT || HitCode == HTBOTTOMRIGHT;
    SizingStart(HitCode);
    TRect Start{}, Cur{};
    bool Drawn = false;
    {
        TDesktopDraw Desk;
        SetCapture(Handle());
        // The cursor may be confined to the work area; TRelease frees it and the capture however
        // the loop ends.
        if (FClipCursorWhileSizing) {
            RECT WA = WorkArea();
            ClipCursor(&WA);
        }
        struct TRelease {
            TCustomToolWindow* W;
            ~TRelease()
            {
                if (W->HandleAllocated() && GetCapture() == W->Handle())
                    ReleaseCapture();
                ClipCursor(nullptr);
            }
        } Release{this};
        RECT WR;
        GetWindowRect(Handle(), &WR);
        Start = WR;
        Cur = Start;
        POINT P0;
        GetCursorPos(&P0);
        POINT LastP = P0;
        try {
            DrawDragFrame(Desk.DC, &Cur, nullptr, false, false);
            Drawn = true;
            MSG M;
            while (GetCapture() == Handle() && NextLoopMessage(M)) {
                if (M.message == WM_MOUSEMOVE) {
                    // Repeated positions are ignored, so SizingTrack only sees real moves.
                    if (M.pt == LastP)
                        continue;
                    LastP = M.pt;
                    TRect R = Start;
                    // Edges move by the cursor's offset from its start, always applied to the
                    // start rectangle.
                    const int Dx = M.pt.x - P0.x, Dy = M.pt.y - P0.y;
                    if (MoveLeft)
                        R.left += Dx;
                    if (MoveRight)
                        R.right += Dx;
                    if (MoveTop)
                        R.top += Dy;
                    if (MoveBottom)
                        R.bottom += Dy;
                    // Too small: the moved edge is pulled back so the size equals the minimum,
                    // with the opposite edge fixed. Example: minimum 60, start 100 wide, left edge
                    // dragged 70 right gives 30, so left becomes right minus 60.
                    if (R.right - R.left < MinW) {
                        if (MoveLeft)
                            R.left = R.right - MinW;
                        else
                            R.right = R.left + MinW;
                    }
                    if (R.bottom - R.top < MinH) {
                        if (MoveTop)
                            R.top = R.bottom - MinH;
                        else
                            R.bottom = R.top + MinH;
                    }
                    SizingTrack(R, Start);
                    // Erases the previous outline and draws the new one in one pass.
                    DrawDragFrame(Desk.DC, &R, &Cur, false, false);
                    Cur = R;
                    continue;
                }
                TLoopAction A = CommonLoopAction(M);
                if (A == TLoopAction::Accept)
                    Accepted = true;
                if (A == TLoopAction::Accept || A == TLoopAction::Cancel)
                    break;
                if (A == TLoopAction::Dispatch) {
                    TranslateMessage(&M);
                    DispatchMessage(&M);
                }
            }
        } catch (...) {
            // On an exception the outline is erased and SizingFinish told the sizing failed before
            // rethrowing.
            if (Drawn)
                DrawDragFrame(Desk.DC, nullptr, &Cur, false, false);
            Accepted = false;
            SizingFinish(false);
            throw;
        }
        if (Drawn)
            DrawDragFrame(Desk.DC, nullptr, &Cur, false, false);
    }
    // Runs after the capture, cursor clip and desktop lock are released.
    SizingFinish(Accepted);
    if (Accepted)
        NewBounds = Cur;
}

void TCustomToolWindow::RunCloseButtonLoop()
{
    // Escape is swallowed here rather than cancelling; a second button press ends the loop without
    // closing.
    FCloseButtonDown = true;
    PaintFloatingFrame(nullptr, false, true, false);
    SetCapture(Handle());
    bool Accepted = false;
    // Releases capture and draws the button raised again, both on normal exit and on exceptions.
    auto Finish = [&] {
        if (HandleAllocated() && GetCapture() == Handle())
            ReleaseCapture();
        if (FCloseButtonDown) {
            FCloseButtonDown = false;
            PaintFloatingFrame(nullptr, false, true, false);
        }
    };
    try {
        MSG M;
        while (GetCapture() == Handle() && NextLoopMessage(M)) {
            if (M.message == WM_MOUSEMOVE) {
                RECT WR;
                GetWindowRect(Handle(), &WR);
                TRect B = CloseButtonRect();
                const bool Inside = PtInRect(&B, POINT{M.pt.x - WR.left, M.pt.y - WR.top}) != FALSE;
                if (Inside != FCloseButtonDown) {
                    FCloseButtonDown = Inside;
                    PaintFloatingFrame(nullptr, false, true, false);
                }
                continue;
            }
            if (M.message == WM_LBUTTONUP) {
                // Accepted only if the release comes while the button shows pushed, that is with
                // the cursor on it.
                Accepted = FCloseButtonDown;
                break;
            }
            TLoopAction A = CommonLoopAction(M);
            if (A == TLoopAction::Cancel && M.message != WM_KEYDOWN)
                break;
            if (A == TLoopAction::Dispatch) {
                TranslateMessage(&M);
                DispatchMessage(&M);
            }
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    if (Accepted) {
        // Closing hides the window, then fires OnClose.
        SetVisible(false);
        if (OnClose)
            OnClose(this);
    }
}

// =================================================================================================
// TCustomToolbar

struct TCustomToolbar::TSizingState {
    struct TCandidate {
        // A candidate window size for the floating toolbar; Unwrapped marks the layout with no
        // wrap width.
        int Width, Height; // window size
        bool Unwrapped;
    };
    // Top and bottom edges size by height, the others by width.
    int HitCode = 0;
    // Sorted largest extent first along the sizing direction.
    std::vector<TCandidate> Sizes;
    // Wrap width stored into FloatRightX on acceptance; 0 means unwrapped.
    int ChosenRightX = 0;
    // Whether the current outline differs from the start rectangle.
    bool Moved = false;
    // Direction of the last movement against Current: 1 larger, -1 smaller.
    int LastSide = 0;
    // Dead zone around Current before a neighbouring size is chosen; SizingStart shrinks it below
    // the gaps to the neighbours.
    int Tolerance = 12;
    int Current = 0; // extent of the chosen outline along the sizing direction
};

TCustomToolbar::TCustomToolbar(TComponent* AOwner) : TCustomToolWindow(AOwner)
{
    // Re-applies this class's window options, since the base constructor could only run the base
    // version.
    QueryWindowOptions();
    ArrangeControls();
}

TCustomToolbar::~TCustomToolbar() = default;

void TCustomToolbar::QueryWindowOptions()
{
    // Controls are placed by PositionControls, not by library alignment; only straight sides size,
    // and the cursor is not confined while sizing.
    FAlignChildren = false;
    FCornerSizing = false;
    FClipCursorWhileSizing = false;
}

void TCustomToolbar::CMControlListChange(TMessage& Message)
{
    // WParam carries the control and a nonzero LParam means it was inserted; an inserted control
    // goes to the end of the order, a removed one leaves it, and a repeat never duplicates.
    auto* C = reinterpret_cast<TControl*>(Message.WParam);
    FControlOrder.erase(std::remove(FControlOrder.begin(), FControlOrder.end(), C), FControlOrder.end());
    if (Message.LParam)
        FControlOrder.push_back(C);
    DefaultHandler(Message);
}

void TCustomToolbar::PrepareOrdering()
{
    // At run time the loaded controls are ordered by their coordinate along the bar: top in a
    // vertical dock, left otherwise.
    if (IsDesigning(this))
        return;
    const bool ByTop = Docked() && DockOrientation(DockedTo()) == 2;
    SortList(
        FControlOrder,
        [ByTop](TControl* A, TControl* B, const void*) {
            int KA = ByTop ? A->Top() : A->Left(), KB = ByTop ? B->Top() : B->Left();
            return KA < KB ? -1 : (KA > KB ? 1 : 0);
        },
        nullptr);
}

int TCustomToolbar::GetBarThickness(int Orientation)
{
    // Largest across-size of the visible non-separator controls, width for orientation 2 and
    // height otherwise; 8 when there are none. Example: 23-high buttons and a 21-high box in a top
    // dock give 23.
    int T = 0;
    bool Any = false;
    for (TControl* C : FControlOrder)
        if (C->Visible() && !dynamic_cast<TToolbarSep*>(C)) {
            T = std::max(T, Orientation == 2 ? C->Width() : C->Height());
            Any = true;
        }
    return Any ? T : 8;
}

void TCustomToolbar::QueryMinimumSize(int& AWidth, int& AHeight)
{
    // No minimum: the sizing candidates limit the floating size instead.
    AWidth = 0;
    AHeight = 0;
}

TSize TCustomToolbar::PositionControls(bool CanMoveControls, TDock* WasDockedTo, TDock* DockingTo)
{
    // Floating adds a 2-pixel top margin, 1 below the last row and 4 at each end; docked adds
    // none.
    const int O = DockOrientation(DockingTo);
    const bool D = DockingTo != nullptr;
    const int FirstRow = D ? 0 : 2, AfterLastRow = D ? 0 : 1, Lead = D ? 0 : 4, Trail = D ? 0 : 4;

    // Docked bars, and floating ones with FloatRightX 0, never wrap; otherwise the limit is at
    // least the widest control plus 8.
    int Limit = INT_MAX;
    if (!D && FloatRightX != 0) {
        int Widest = 0;
        for (TControl* C : FControlOrder)
            if (!dynamic_cast<TToolbarSep*>(C))
                Widest = std::max(Widest, C->Width());
        Limit = std::max(FloatRightX, Widest + 8);
    }
    const int T = GetBarThickness(O);
    int T2 = T;
    // Docked into its current dock, controls are centred in the row's thickness rather than the
    // bar's own.
    if (D && DockingTo == DockedTo()) {
        DockingTo->BuildRowThickness();
        T2 = DockingTo->RowThicknessOf(DockRow(), this);
    }

    std::vector<TControl*> Order;
    // In the designer controls are re-sorted by where they were placed, in the previous dock's
    // orientation, so dragging them reorders the bar.
    if (IsDesigning(this)) {
        const bool ByTop = DockOrientation(WasDockedTo) == 2;
        SortList(
            FControlOrder,
            [ByTop](TControl* A, TControl* B, const void*) {
                int KA = ByTop ? A->Top() : A->Left(), KB = ByTop ? B->Top() : B->Left();
                return KA < KB ? -1 : (KA > KB ? 1 : 0);
            },
            nullptr);
    }
    for (TControl* C : FControlOrder)
        if (C->Visible() && C->Parent() == this)
            Order.push_back(C);
    std::vector<std::vector<TControl*>> Groups;
    for (TControl* C : Order) {
        // A new group opens at the start and after every separator, so each separator ends its
        // group.
        if (Groups.empty() || dynamic_cast<TToolbarSep*>(Groups.back().back()))
            Groups.emplace_back();
        Groups.back().push_back(C);
    }
    // Gap lines are rebuilt only when controls are really moved; measuring leaves them alone.
    if (CanMoveControls)
        FGapLines.clear();

    auto LengthOf = [O](TControl* C) {
        if (auto* S = dynamic_cast<TToolbarSep*>(C))
            return O == 2 ? S->SizeVert() : S->SizeHorz();
        return O == 2 ? C->Height() : C->Width();
    };
    int P = 0, Y = FirstRow, R = T, E = 0;
    bool First = true, Fits = true;
    TToolbarSep* EndingSep = nullptr; // the separator that closed the previous group
    int ExtentBeforeSep = 0;
    // Example (floating, thickness 22, limit 100): group A 40, B 40, separator 6 puts A at 4, B at
    // 44 and the separator at 84; a following 40-wide group would end at 134, so it starts at 4 on
    // a row 30 down, the extent stays 84, and the client size is 88 by 53.
    for (const auto& G : Groups) {
        int GroupLength = 0;
        for (TControl* C : G)
            if (!dynamic_cast<TToolbarSep*>(C))
                GroupLength += O == 2 ? C->Height() : C->Width();
        bool NewRow = true;
        // After a group that had to wrap inside itself, the next group always starts a new row.
        if (D || Fits) {
            if (First)
                P += Lead;
            // Summed in long long so the comparison with an INT_MAX limit cannot overflow.
            if (static_cast<long long>(P) + GroupLength + Trail <= Limit) {
                E = std::max(E, P);
                NewRow = false;
            }
        }
        if (NewRow) {
            P = Lead;
            E = std::max(E, P);
            // The row step is the row thickness plus a 6-pixel gap where Paint draws the separator
            // line.
            if (!First)
                Y += R + 6;
            if (EndingSep) {
                // The closing separator hangs at the end of the previous row, so the extent drops
                // back to where it began.
                E = ExtentBeforeSep;
                if (CanMoveControls) {
                    EndingSep->SetBounds(EndingSep->Left(), EndingSep->Top(), 0, EndingSep->Height());
                    FGapLines.push_back(TGapLine{Y, EndingSep->Blank()});
                }
            }
        }
        First = false;
        Fits = true;
        EndingSep = nullptr;
        for (TControl* C : G) {
            auto* Sep = dynamic_cast<TToolbarSep*>(C);
            const int Len = LengthOf(C);
            // A single control that overruns the limit wraps inside its group, one thickness down
            // with no gap.
            if (!Sep && static_cast<long long>(P) + Len + Trail > Limit) {
                P = Lead;
                E = std::max(E, P);
                Y += T;
                Fits = false;
            }
            if (Sep) {
                EndingSep = Sep;
                ExtentBeforeSep = E;
            }
            if (CanMoveControls) {
                if (O != 2) {
                    // In a top or bottom dock or floating, controls are centred vertically in T2
                    // and separators span it; a vertical dock swaps the axes.
                    if (Sep)
                        C->SetBounds(P, Y, Sep->SizeHorz(), T2);
                    else
                        C->SetBounds(P, Y + (T2 - C->Height()) / 2, C->Width(), C->Height());
                } else {
                    if (Sep)
                        C->SetBounds(Y, P, T2, Sep->SizeVert());
                    else
                        C->SetBounds(Y + (T2 - C->Width()) / 2, P, C->Width(), C->Height());
                }
            }
            P += Len;
            E = std::max(E, P);
        }
    }
    // An empty toolbar still gets a length of 8 past the lead and one row's thickness.
    if (Order.empty()) {
        E = Lead + 8;
        Y = FirstRow;
        if (D) {
            DockingTo->BuildRowThickness();
            R = DockingTo->RowThicknessOf(DockRow(), this);
        } else {
            R = 8;
        }
    }
    if (IsDesigning(this))
        Invalidate();
    const int Along = E + Trail, Across = Y + R + AfterLastRow;
    // Along and across are swapped into width and height for a vertical dock.
    return O != 2 ? TSize{Along, Across} : TSize{Across, Along};
}

void TCustomToolbar::LoadPositionHook(const TPositionReadIntProc& ReadInt, const TPositionReadStringProc&,
                                      void* ExtraData)
{
    // The wrap width is read under the bar's name, defaulting to 0 (unwrapped).
    if (ReadInt)
        FloatRightX = ReadInt(Name(), "FloatRightX", 0, ExtraData);
}

void TCustomToolbar::SavePositionHook(const TPositionWriteIntProc& WriteInt, const TPositionWriteStringProc&,
                                      void* ExtraData)
{
    if (WriteInt)
        WriteInt(Name(), "FloatRightX", FloatRightX, ExtraData);
}

void TCustomToolbar::Paint()
{
    TCustomToolWindow::Paint();
    // Gap lines only arise from floating wraps.
    if (Docked())
        return;
    TCanvas* C = Canvas();
    for (const TGapLine& G : FGapLines) {
        if (G.Blank)
            continue;
        C->Pen()->SetColor(clBtnShadow);
        // Each line pair sits in the 6-pixel gap above the wrapped row: shadow 4 and highlight 3
        // pixels above the row's top.
        C->MoveTo(1, G.Y - 4);
        C->LineTo(ClientWidth() - 1, G.Y - 4);
        C->Pen()->SetColor(clBtnHighlight);
        C->MoveTo(1, G.Y - 3);
        C->LineTo(ClientWidth() - 1, G.Y - 3);
    }
}

// Lists the floating sizes the toolbar can take: the unwrapped layout, then each wrap width from
// one below its width down to the thickness plus 8, keeping only widths that measure exactly and,
// for each height, the narrowest. FloatRightX is changed while measuring and restored.
void TCustomToolbar::SizingStart(int HitCode)
{
    auto S = std::make_unique<TSizingState>();
    S->HitCode = HitCode;
    S->ChosenRightX = FloatRightX;
    const int Fx = FrameX(), Fy = FrameY(), C = CaptionHeight();
    const int Saved = FloatRightX;
    FloatRightX = 0;
    TSize Z;
    UpdateSize(0, DockedTo(), Z, nullptr);
    S->Sizes.push_back({Z.cx + 2 * Fx, Z.cy + C + 2 * Fy, true});
    const int T = GetBarThickness(0);
    int LastMeasured = Z.cx;
    for (int W = Z.cx - 1; W >= T + 8; --W) {
        // A wrap at the last width measured that layout's exact width, and every width down to it
        // yields the same layout, so they are skipped. Example: wrapping at 150 measures 120, so
        // 149 to 121 are not tried.
        if (W > LastMeasured)
            continue;
        FloatRightX = W;
        TSize M;
        UpdateSize(0, DockedTo(), M, nullptr);
        LastMeasured = M.cx;
        // A width that measures differently is not an exact layout of its own.
        if (M.cx != W)
            continue;
        const TSizingState::TCandidate Cand{W + 2 * Fx, M.cy + C + 2 * Fy, false};
        auto Same = std::find_if(S->Sizes.begin(), S->Sizes.end(),
                                 [&](const TSizingState::TCandidate& X) { return X.Height == Cand.Height; });
        if (Same != S->Sizes.end())
            *Same = Cand; // only the narrowest of equal heights stays
        else
            S->Sizes.push_back(Cand);
    }
    FloatRightX = Saved;
    const bool ByHeight = HitCode == HTTOP || HitCode == HTBOTTOM;
    auto Extent = [ByHeight](const TSizingState::TCandidate& X) { return ByHeight ? X.Height : X.Width; };
    std::stable_sort(S->Sizes.begin(), S->Sizes.end(),
                     [&](const auto& A, const auto& B) { return Extent(A) > Extent(B); });
    S->Current = ByHeight ? Height() : Width();
    // Around the current size the dead zone is narrowed to one pixel below the gap to each
    // neighbour. Example: extents 300, 200, 160 with the window at 200 keep 12; a neighbour at 205
    // would make it 4.
    for (std::size_t I = 0; I < S->Sizes.size(); ++I) {
        if (S->Sizes[I].Width != Width() || S->Sizes[I].Height != Height())
            continue;
        if (I > 0)
            S->Tolerance =
                std::min(S->Tolerance, std::abs(Extent(S->Sizes[I - 1]) - Extent(S->Sizes[I])) - 1);
        if (I + 1 < S->Sizes.size())
            S->Tolerance =
                std::min(S->Tolerance, std::abs(Extent(S->Sizes[I]) - Extent(S->Sizes[I + 1])) - 1);
        break;
    }
    S->Tolerance = std::max(0, S->Tolerance);
    FSizing = std::move(S);
}

void TCustomToolbar::SizingTrack(TRect& Rect, const TRect& StartRect)
{
    // Replaces the raw outline with the candidate nearest the wanted size. Growing takes the
    // smallest candidate larger than the wanted extent, else the largest; shrinking takes the
    // largest not above it, else the smallest. Example: candidates 300, 200, 160 wide with 200
    // current: a pull to 250 gives 300, to 180 gives 160.
    if (!FSizing || FSizing->Sizes.empty())
        return;
    TSizingState& S = *FSizing;
    const bool ByHeight = S.HitCode == HTTOP || S.HitCode == HTBOTTOM;
    auto Extent = [ByHeight](const TSizingState::TCandidate& X) { return ByHeight ? X.Height : X.Width; };
    int Wanted;
    // The wanted extent is measured from the fixed opposite edge of the start rectangle.
    switch (S.HitCode) {
    case HTLEFT:
        Wanted = StartRect.right - Rect.left;
        break;
    case HTTOP:
        Wanted = StartRect.bottom - Rect.top;
        break;
    case HTBOTTOM:
        Wanted = Rect.bottom - StartRect.top;
        break;
    default:
        Wanted = Rect.right - StartRect.left;
        break;
    }
    const int Side = Wanted > S.Current ? 1 : (Wanted < S.Current ? -1 : 0);
    const bool Crossed = Side != 0 && S.LastSide != 0 && Side != S.LastSide;
    // Before the first move, or when the movement reverses, offsets within the tolerance are held
    // at the current size, so the layout does not flip back and forth.
    if ((!S.Moved || Crossed) && S.Current - S.Tolerance <= Wanted && Wanted < S.Current + S.Tolerance)
        Wanted = S.Current;
    if (Side != 0)
        S.LastSide = Side;
    // Candidates are sorted largest first.
    const TSizingState::TCandidate* Pick = nullptr;
    if (Wanted > S.Current) {
        for (auto It = S.Sizes.rbegin(); It != S.Sizes.rend() && !Pick; ++It)
            if (Extent(*It) > Wanted)
                Pick = &*It;
        if (!Pick)
            Pick = &S.Sizes.front();
    } else if (Wanted < S.Current) {
        for (const auto& X : S.Sizes)
            if (Extent(X) <= Wanted) {
                Pick = &X;
                break;
            }
        if (!Pick)
            Pick = &S.Sizes.back();
    } else {
        for (const auto& X : S.Sizes)
            if (Extent(X) == S.Current) {
                Pick = &X;
                break;
            }
        // No candidate matches the current extent: the outline returns to the start.
        if (!Pick) {
            Rect = StartRect;
            S.Moved = false;
            return;
        }
    }
    Rect = StartRect;
    // The dragged edge takes the candidate's extent from the fixed opposite edge, and the other
    // dimension follows the candidate too.
    switch (S.HitCode) {
    case HTLEFT:
        Rect.left = Rect.right - Pick->Width;
        Rect.bottom = Rect.top + Pick->Height;
        break;
    case HTTOP:
        Rect.top = Rect.bottom - Pick->Height;
        Rect.right = Rect.left + Pick->Width;
        break;
    case HTBOTTOM:
        Rect.bottom = Rect.top + Pick->Height;
        Rect.right = Rect.left + Pick->Width;
        break;
    default:
        Rect.right = Rect.left + Pick->Width;
        Rect.bottom = Rect.top + Pick->Height;
        break;
    }
    S.Current = Extent(*Pick);
    // A wrapped candidate's wrap width is its window width minus both frames.
    S.ChosenRightX = Pick->Unwrapped ? 0 : Pick->Width - 2 * FrameX();
    S.Moved = !(Rect == StartRect);
}

void TCustomToolbar::SizingFinish(bool Accepted)
{
    // The wrap width is stored only on acceptance; the state is freed either way, before the
    // caller applies the new bounds.
    if (Accepted && FSizing)
        FloatRightX = FSizing->ChosenRightX;
    FSizing.reset();
}

// =================================================================================================
// TToolWindow

TToolWindow::TToolWindow(TComponent* AOwner) : TCustomToolWindow(AOwner)
{
    // Starts with a 32 by 32 client area; the stored client size is set again after SetBounds,
    // which has already passed through SizeAboutToChange.
    const TSize Nc = NonClientSize();
    SetBounds(Left(), Top(), 32 + Nc.cx, 32 + Nc.cy);
    FStoredClientWidth = 32;
    FStoredClientHeight = 32;
}

void TToolWindow::CreateParams(TCreateParams& Params)
{
    TCustomToolWindow::CreateParams(Params);
    // As with the dock, outside the designer the class loses its redraw-on-resize styles.
    if (!ComponentState().Contains(csDesigning))
        Params.ClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TToolWindow::SetResizable(bool Value)
{
    if (Value == Resizable())
        return;
    TCustomToolWindow::SetResizable(Value);
    // Frame metrics depend on Resizable, so a floating window recomputes its frame and realigns
    // its children.
    if (!Docked() && HandleAllocated()) {
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        Realign();
    }
}

int TToolWindow::GetBarThickness(int Orientation)
{
    // The stored client size across the dock: width in a vertical dock, height otherwise.
    return Orientation == 2 ? FStoredClientWidth : FStoredClientHeight;
}

void TToolWindow::QueryMinimumSize(int& AWidth, int& AHeight)
{
    // Used by RunSizeLoop as the smallest client size.
    AWidth = MinClientWidth;
    AHeight = MinClientHeight;
}

TSize TToolWindow::PositionControls(bool, TDock*, TDock*)
{
    // The stored size is returned whatever the dock, so docking and floating keep the client size.
    return TSize{FStoredClientWidth, FStoredClientHeight};
}

void TToolWindow::SizeAboutToChange(int AWidth, int AHeight)
{
    // A resize outside layout stores the new client size, using the non-client size of the current
    // state. Example: insets totalling 8 by 27 and a new window of 120 by 100 store 112 by 73.
    const TSize Nc = NonClientSize();
    FStoredClientWidth = AWidth - Nc.cx;
    FStoredClientHeight = AHeight - Nc.cy;
}

void TToolWindow::LoadPositionHook(const TPositionReadIntProc& ReadInt, const TPositionReadStringProc&,
                                   void* ExtraData)
{
    // Only a resizable window reads a stored client size; missing values keep the current ones.
    if (!Resizable() || !ReadInt)
        return;
    FStoredClientWidth = ReadInt(Name(), "ClientWidth", FStoredClientWidth, ExtraData);
    FStoredClientHeight = ReadInt(Name(), "ClientHeight", FStoredClientHeight, ExtraData);
}

void TToolWindow::SavePositionHook(const TPositionWriteIntProc& WriteInt, const TPositionWriteStringProc&,
                                   void* ExtraData)
{
    if (!WriteInt)
        return;
    // Written whether or not the window is resizable.
    WriteInt(Name(), "ClientWidth", FStoredClientWidth, ExtraData);
    WriteInt(Name(), "ClientHeight", FStoredClientHeight, ExtraData);
}

// =================================================================================================
// TToolbarSep

TToolbarSep::TToolbarSep(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // Paints only its lines over the toolbar, takes no clicks and does not capture the mouse; 6 by
    // 6 by default.
    ControlStyle.Exclude(csOpaque);
    ControlStyle.Exclude(csClickEvents);
    ControlStyle.Exclude(csCaptureMouse);
    SetBounds(0, 0, 6, 6);
}

void TToolbarSep::SetParent(TWinControl* AParent)
{
    // Separators belong only on toolbars, whose layout reads their sizes.
    if (AParent && !dynamic_cast<TCustomToolbar*>(AParent))
        throw EInvalidOperation("TToolbarSep can only be placed on a TToolbar");
    TGraphicControl::SetParent(AParent);
}

void TToolbarSep::SetBlank(bool Value)
{
    if (Value == FBlank)
        return;
    // A blank separator draws no line and leaves no gap line where rows wrap at it.
    FBlank = Value;
    Invalidate();
}

void TToolbarSep::SetSizeHorz(int Value)
{
    if (Value == FSizeHorz)
        return;
    FSizeHorz = Value;
    // SizeHorz is the separator's length on a horizontal bar; the toolbar lays its controls out
    // again.
    if (auto* T = dynamic_cast<TCustomToolbar*>(Parent()))
        T->ArrangeControls();
}

void TToolbarSep::SetSizeVert(int Value)
{
    if (Value == FSizeVert)
        return;
    FSizeVert = Value;
    // SizeVert is its length on a vertical bar.
    if (auto* T = dynamic_cast<TCustomToolbar*>(Parent()))
        T->ArrangeControls();
}

void TToolbarSep::Paint()
{
    auto* T = dynamic_cast<TCustomToolbar*>(Parent());
    if (!T)
        return;
    TCanvas* C = Canvas();
    // In the designer a dotted outline shows where the separator is, even when blank.
    if (IsDesigning(this)) {
        C->Pen()->SetColor(clBtnShadow);
        C->Pen()->SetStyle(psDot);
        C->Brush()->SetStyle(bsClear);
        C->Rectangle(0, 0, Width(), Height());
        C->Pen()->SetStyle(psSolid);
        C->Brush()->SetStyle(bsSolid);
    }
    if (FBlank)
        return;
    // In a vertical dock the line pair runs across the middle horizontally; elsewhere it runs down
    // the middle.
    if (T->Docked() && DockOrientation(T->DockedTo()) == 2) {
        C->Pen()->SetColor(clBtnShadow);
        C->MoveTo(0, Height() / 2 - 1);
        C->LineTo(Width(), Height() / 2 - 1);
        C->Pen()->SetColor(clBtnHighlight);
        C->MoveTo(0, Height() / 2);
        C->LineTo(Width(), Height() / 2);
    } else {
        C->Pen()->SetColor(clBtnShadow);
        C->MoveTo(Width() / 2 - 1, 0);
        C->LineTo(Width() / 2 - 1, Height());
        C->Pen()->SetColor(clBtnHighlight);
        C->MoveTo(Width() / 2, 0);
        C->LineTo(Width() / 2, Height());
    }
}

void TToolbarSep::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // A drag may start on a separator: the toolbar hears the press in its own coordinates.
    if (auto* T = dynamic_cast<TCustomToolbar*>(Parent()))
        T->MouseDown(Button, Shift, X + Left(), Y + Top());
}

// =================================================================================================
// Registration

TW_ENUM(TDockPosition, "dpTop", "dpBottom", "dpLeft", "dpRight");
// Published names, listed in value order.
TW_ENUM(TDockBoundLine, "blTop", "blBottom", "blLeft", "blRight");

// Routes window and control messages to the dock's handlers and publishes its properties with
// their stored defaults.
TW_PUBLISH(TDock, TCustomControl)
{
    Cls.Message(WM_MOVE, &TDock::WMMove);
    Cls.Message(WM_SIZE, &TDock::WMSize);
    Cls.Message(WM_NCCALCSIZE, &TDock::WMNCCalcSize);
    Cls.Message(WM_NCPAINT, &TDock::WMNCPaint);
    Cls.Message(CM_COLORCHANGED, &TDock::CMColorChanged);
    Cls.Message(CM_SYSCOLORCHANGE, &TDock::CMSysColorChange);

    Cls.Enum("Position", &TDock::Position, &TDock::SetPosition).Default(dpTop);
    Cls.Bool("AllowDrag", &TDock::AllowDrag, &TDock::SetAllowDrag).Default(true);
    Cls.Object("Background", &TDock::Background, &TDock::SetBackground);
    Cls.Bool("BackgroundOnToolbars", &TDock::BackgroundOnToolbars, &TDock::SetBackgroundOnToolbars)
        .Default(true);
    Cls.Bool("BackgroundTransparent", &TDock::BackgroundTransparent, &TDock::SetBackgroundTransparent)
        .Default(false);
    Cls.Set("BoundLines", &TDock::BoundLines, &TDock::SetBoundLines);
    Cls.Bool("FixAlign", &TDock::FixAlign, &TDock::SetFixAlign).Default(false);
    // No setter, so a change takes effect at the next LayoutBars.
    Cls.Bool("LimitToOneRow", &TDock::LimitToOneRow).Default(false);
    Cls.Event("OnResize", &TDock::OnResize);
}

TW_PUBLISH(TFloatParent, TWinControl)
{
    Cls.Message(CM_SHOWINGCHANGED, &TFloatParent::CMShowingChanged);
}

TW_PUBLISH(TCustomToolWindow, TCustomControl)
{
    Cls.Message(WM_MOVE, &TCustomToolWindow::WMMove);
    Cls.Message(WM_SIZE, &TCustomToolWindow::WMSize);
    Cls.Message(WM_GETMINMAXINFO, &TCustomToolWindow::WMGetMinMaxInfo);
    Cls.Message(WM_ACTIVATE, &TCustomToolWindow::WMActivate);
    Cls.Message(WM_MOUSEACTIVATE, &TCustomToolWindow::WMMouseActivate);
    Cls.Message(WM_CLOSE, &TCustomToolWindow::WMClose);
    Cls.Message(WM_NCCALCSIZE, &TCustomToolWindow::WMNCCalcSize);
    Cls.Message(WM_NCHITTEST, &TCustomToolWindow::WMNCHitTest);
    Cls.Message(WM_NCLBUTTONDOWN, &TCustomToolWindow::WMNCLButtonDown);
    Cls.Message(WM_NCPAINT, &TCustomToolWindow::WMNCPaint);
    // Routes the deferred frame repaint posted by PostDockedNCRepaint.
    Cls.Message(WM_DOCKEDNCREPAINT, &TCustomToolWindow::WMDockedNCRepaint);
    Cls.Message(CM_SHOWINGCHANGED, &TCustomToolWindow::CMShowingChanged);
    Cls.Message(CM_VISIBLECHANGED, &TCustomToolWindow::CMVisibleChanged);
    Cls.Message(CM_COLORCHANGED, &TCustomToolWindow::CMColorChanged);
    Cls.Message(CM_TEXTCHANGED, &TCustomToolWindow::CMTextChanged);

    Cls.Component("DockedTo", &TCustomToolWindow::DockedTo, &TCustomToolWindow::SetDockedTo);
    Cls.Int("DockRow", &TCustomToolWindow::DockRow, &TCustomToolWindow::SetDockRow).Default(0);
    // Default -1: LayoutBars places such a bar at the end of the bars before it in its row.
    Cls.Int("DockPos", &TCustomToolWindow::DockPos, &TCustomToolWindow::SetDockPos).Default(-1);
    Cls.Component("DefaultDock", &TCustomToolWindow::DefaultDock, &TCustomToolWindow::SetDefaultDock);
    // Read by RunMoveLoop to decide which dock sides accept the window.
    Cls.Set("DockableTo", &TCustomToolWindow::DockableTo);
    Cls.Bool("ActivateParent", &TCustomToolWindow::ActivateParent).Default(true);
    // Read by UpdateVisibility.
    Cls.Bool("HideWhenInactive", &TCustomToolWindow::HideWhenInactive).Default(true);
    Cls.Bool("CloseButton", &TCustomToolWindow::CloseButton, &TCustomToolWindow::SetCloseButton)
        .Default(true);
    Cls.Bool("DragHandle", &TCustomToolWindow::DragHandle, &TCustomToolWindow::SetDragHandle).Default(true);
    Cls.Bool("FullSize", &TCustomToolWindow::FullSize, &TCustomToolWindow::SetFullSize).Default(false);
    Cls.Event("OnClose", &TCustomToolWindow::OnClose);
    Cls.Event("OnDockChanged", &TCustomToolWindow::OnDockChanged);
    Cls.Event("OnDockChanging", &TCustomToolWindow::OnDockChanging);
    Cls.Event("OnRecreated", &TCustomToolWindow::OnRecreated);
    Cls.Event("OnRecreating", &TCustomToolWindow::OnRecreating);
    Cls.Event("OnResize", &TCustomToolWindow::OnResize);
    Cls.Event("OnVisibleChanged", &TCustomToolWindow::OnVisibleChanged);
}

TW_PUBLISH(TCustomToolbar, TCustomToolWindow)
{
    // Keeps FControlOrder in step with the toolbar's children.
    Cls.Message(CM_CONTROLLISTCHANGE, &TCustomToolbar::CMControlListChange);
}

TW_PUBLISH(TToolbar, TCustomToolbar) {}

TW_PUBLISH(TToolWindow, TCustomToolWindow)
{
    Cls.Bool("Resizable", &TToolWindow::Resizable, &TToolWindow::SetResizable).Default(true);
    // The published client size goes through TToolWindow's own accessors.
    Cls.Int("ClientWidth", &TToolWindow::ClientWidth, &TToolWindow::SetClientWidth);
    Cls.Int("ClientHeight", &TToolWindow::ClientHeight, &TToolWindow::SetClientHeight);
    // 32 matches the constructor's starting client size.
    Cls.Int("MinClientWidth", &TToolWindow::MinClientWidth).Default(32);
    Cls.Int("MinClientHeight", &TToolWindow::MinClientHeight).Default(32);
}

TW_PUBLISH(TToolbarSep, TGraphicControl)
{
    Cls.Bool("Blank", &TToolbarSep::Blank, &TToolbarSep::SetBlank).Default(false);
    Cls.Int("SizeHorz", &TToolbarSep::SizeHorz, &TToolbarSep::SetSizeHorz).Default(6);
    Cls.Int("SizeVert", &TToolbarSep::SizeVert, &TToolbarSep::SetSizeVert).Default(6);
}
