/*
 * Implements a Win32 control layer: windowless controls (TControl) that paint inside the window of
 * a windowed parent (TWinControl), plus canvases, a graphic control, a custom-painted control and
 * a hint window. Each window made by a TWinControl uses TWinControlAccess::WndProc, which maps the
 * HWND to its control through a table and hands the message to MainWndProc, then WindowProc, then
 * WndProc, then Dispatch; the TW_PUBLISH blocks at the end bind message numbers to handlers, and
 * unhandled messages reach DefaultHandler, which calls the window class's own procedure. The layer
 * shares global state: the handle table, the control holding the mouse capture, the control under
 * the pointer, one drag in progress, the canvases holding device contexts, and the application
 * host. Windows are made lazily through HandleNeeded, parents before children, and only for
 * controls that should be showing; windowless children get mouse messages and paint calls through
 * their parent.
 */
#include "platform/controls/Controls.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace {

// Maps each registered window handle to its control. It is a function-local static, so it is built
// on first call. Entries are added when a window's first message arrives or when
// CreateWindowHandle returns, and removed at WM_NCDESTROY, in DestroyWindowHandle or in the
// TWinControl destructor.
std::unordered_map<HWND, TWinControl*>& ControlTable()
{
    static std::unordered_map<HWND, TWinControl*> Table;
    return Table;
}

// The control whose window CreateWindowEx is making: its first messages arrive before the call
// returns the handle.
TWinControl* gCreatingControl = nullptr;
// This layer's record of the capture holder, which may be windowless; the OS capture then sits on
// its parent's window. GetCaptureControl checks the record against GetCapture before trusting it.
TControl* gCaptureControl = nullptr;
// The control last seen under the pointer; it is changed only through SetMouseControl, so
// CM_MOUSELEAVE and CM_MOUSEENTER come in pairs.
TControl* gMouseControl = nullptr;
// The application host. While it is null, exceptions are written to stderr and no hint is told of
// mouse or key input.
TApplicationHost* gHost = nullptr;

// The drag under way: its source, where it started, whether it passed the threshold, and the
// control under the pointer with its last answer.
struct TDragState_ {
    TControl* Source = nullptr;
    TPoint Start;
    // The number of pixels the pointer must move along x or along y from Start before a pending
    // drag becomes active.
    int Threshold = 0;
    bool Active = false;
    // Target is updated on each mouse move of an active drag; Accepted is what its last DragOver
    // answered, and it picks the cursor and decides whether EndDrag drops.
    TControl* Target = nullptr;
    bool Accepted = false;
} gDrag;
// Canvases that currently hold a DC from GetDC. DestroyHandle frees those drawing on a window
// about to go away, and FreeDeviceContexts frees those that are not locked.
std::unordered_set<TControlCanvas*> gCanvasesWithDC;

bool IsMouseMessage(UINT Msg)
{
    // The wheel is left out because its LParam holds screen coordinates, and the routing by client
    // position in TWinControl::WndProc would send it to the wrong child.
    return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL;
}

bool PtIn(const TRect& R, const TPoint& P)
{
    // The test is half-open: the right and bottom edges are outside, so the rect (0,0,10,10)
    // contains (9,9) but not (10,5).
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

bool RectsIntersect(const TRect& A, const TRect& B)
{
    // The inequalities are strict, so two rectangles that only share an edge do not intersect.
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

void SetMouseControl(TControl* Control)
{
    // A repeated call for the same control sends nothing, so moving the pointer within one control
    // does not fire enter and leave again.
    if (Control == gMouseControl)
        return;
    TControl* Old = gMouseControl;
    // The global changes before the leave is sent, so a leave handler that asks MouseOverControl
    // already sees the new control.
    gMouseControl = Control;
    if (Old)
        Old->Perform(CM_MOUSELEAVE, 0, 0);
    // The equality is checked again because a CM_MOUSELEAVE handler may have moved the mouse
    // control elsewhere; in that case no enter is sent.
    if (Control && gMouseControl == Control) {
        Control->Perform(CM_MOUSEENTER, 0, 0);
        // Ask for WM_MOUSELEAVE when the pointer leaves the window under it.
        TWinControl* Win = dynamic_cast<TWinControl*>(Control);
        // A windowless control has no window of its own, so the pointer's leaving is tracked on
        // its parent's window.
        if (!Win)
            Win = Control->Parent();
        if (Win && Win->HandleAllocated()) {
            TRACKMOUSEEVENT Track;
            Track.dwFlags = TME_LEAVE;
            Track.hwndTrack = Win->Handle();
            TrackMouseEvent(&Track);
        }
    }
}

} // namespace

// ---- Helpers ----------------------------------------------------------------------------------

TShiftState KeysToShiftState(WORD Keys)
{
    // Builds the state from the MK_ flags a mouse message carries in WParam. Those flags have no
    // Alt bit, so Alt is read from the keyboard state, where a negative GetKeyState means the key
    // is down.
    TShiftState S;
    if (Keys & MK_SHIFT)
        S.Include(ssShift);
    if (Keys & MK_CONTROL)
        S.Include(ssCtrl);
    if (Keys & MK_LBUTTON)
        S.Include(ssLeft);
    if (Keys & MK_RBUTTON)
        S.Include(ssRight);
    if (Keys & MK_MBUTTON)
        S.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0)
        S.Include(ssAlt);
    return S;
}

int ScrolledPos(const TWMScroll& Message, int Pos, int Page, int Bottom)
{
    // Works from the scroll code in the low word of WParam. The result is not clamped, so the
    // caller must keep it in range: with Pos 10 and Page 5, SB_PAGEUP gives 5 and SB_PAGEDOWN
    // gives 15 even when Bottom is 12. Codes not listed, such as SB_ENDSCROLL, leave Pos
    // unchanged.
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP:
        return Pos - 1;
    case SB_LINEDOWN:
        return Pos + 1;
    case SB_PAGEUP:
        return Pos - Page;
    case SB_PAGEDOWN:
        return Pos + Page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return Message.Pos();
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return Bottom;
    default:
        return Pos;
    }
}

TShiftState KeyDataToShiftState(LPARAM KeyData)
{
    // Shift and Ctrl come from the current keyboard state; the key data adds only the Alt bit.
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0)
        S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        S.Include(ssCtrl);
    // Bit 29 of the key data: Alt was down when the key was pressed.
    if ((KeyData & 0x20000000) != 0 || GetKeyState(VK_MENU) < 0)
        S.Include(ssAlt);
    return S;
}

TShiftState CurrentShiftState()
{
    // Reads every key and button from the current state. ssDouble is never set here, because it
    // belongs to a particular message.
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0)
        S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        S.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        S.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0)
        S.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0)
        S.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0)
        S.Include(ssMiddle);
    return S;
}

std::string GetShortHint(const std::string& Hint)
{
    // Takes the part before the first bar: "Save|Saves the file" gives "Save", and a hint without
    // a bar is returned whole.
    std::size_t Bar = Hint.find('|');
    return Bar == std::string::npos ? Hint : Hint.substr(0, Bar);
}

std::string GetLongHint(const std::string& Hint)
{
    // Takes everything after the first bar, so "a|b|c" gives "b|c"; a hint without a bar is
    // returned whole.
    std::size_t Bar = Hint.find('|');
    return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

TApplicationHost* ApplicationHost()
{
    return gHost;
}
void SetApplicationHost(TApplicationHost* Host)
{
    gHost = Host;
}

// Must be called from inside a catch block: the bare throw rethrows the exception being handled,
// and outside a handler it would end the program. EAbort is dropped without a report.
void HandleControlException(TObject* Sender)
{
    if (gHost) {
        gHost->HandleException(Sender);
        return;
    }
    // Without an application object the report goes to the error stream; the program goes on.
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
    }
}

TWinControl* FindControl(HWND Handle)
{
    // Returns null for a null handle and for any window not in the table, such as a window a class
    // made itself.
    if (!Handle)
        return nullptr;
    auto It = ControlTable().find(Handle);
    return It == ControlTable().end() ? nullptr : It->second;
}

TControl* GetCaptureControl()
{
    // A capture taken by a window of another kind ends ours.
    if (gCaptureControl) {
        HWND Capture = GetCapture();
        TWinControl* Owner = dynamic_cast<TWinControl*>(gCaptureControl);
        if (!Owner)
            Owner = gCaptureControl->Parent();
        if (!Owner || !Owner->HandleAllocated() || Capture != Owner->Handle())
            gCaptureControl = nullptr;
    }
    return gCaptureControl;
}

void SetCaptureControl(TControl* Control)
{
    // A null argument releases the capture of the current holder, if there is one; a non-null
    // argument takes the capture through that control.
    if (Control)
        Control->SetMouseCapture(true);
    else if (gCaptureControl)
        gCaptureControl->SetMouseCapture(false);
}

TControl* MouseOverControl()
{
    return gMouseControl;
}

TControl* DragSourceControl()
{
    return gDrag.Source;
}

TWinControl* FindVCLWindow(const TPoint& Pos)
{
    // Walks up from the window at the screen point to the first ancestor in the table, so a point
    // over an unregistered child window resolves to the control that contains it.
    HWND Wnd = WindowFromPoint(Pos);
    while (Wnd) {
        if (TWinControl* C = FindControl(Wnd))
            return C;
        Wnd = GetParent(Wnd);
    }
    return nullptr;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled)
{
    // Finds the windowed control at the point, then a child at the point in its client
    // coordinates; if there is none, the windowed control itself is the target.
    TWinControl* Win = FindVCLWindow(Pos);
    if (!Win)
        return nullptr;
    TPoint P = Win->ScreenToClient(Pos);
    if (TControl* C = Win->ControlAtPos(P, AllowDisabled))
        return C;
    return Win;
}

// Windows of controls being destroyed, with their class procedures: the control no longer
// answers for them, but the class still gets WM_DESTROY and WM_NCDESTROY.
static std::unordered_map<HWND, WNDPROC>& DyingWindows()
{
    static std::unordered_map<HWND, WNDPROC> M;
    return M;
}

// The window procedure of every window a TWinControl makes.
struct TWinControlAccess {
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};

LRESULT TWinControlAccess::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // A window's first messages arrive while CreateWindowEx is still running, before it returns
    // the handle. The table has no entry yet, so the control recorded in gCreatingControl claims
    // the handle here.
    TWinControl* Control = FindControl(Wnd);
    if (!Control && gCreatingControl) {
        Control = gCreatingControl;
        // Cleared at once, so another unknown window that sends a message during the same creation
        // is not taken for this control.
        gCreatingControl = nullptr;
        Control->FHandle = Wnd;
        ControlTable()[Wnd] = Control;
    }
    // Windows with no control are either windows whose control is being destroyed, which go to
    // their saved class procedure, or others, which get DefWindowProc.
    if (!Control) {
        auto Dying = DyingWindows().find(Wnd);
        WNDPROC Proc = Dying != DyingWindows().end() && Dying->second ? Dying->second : &::DefWindowProc;
        return Proc(Wnd, Msg, WParam, LParam);
    }
    TMessage M{Msg, WParam, LParam, 0};
    Control->MainWndProc(M);
    // WM_NCDESTROY is a window's last message, so its entry is removed after the control has seen
    // it. FHandle is cleared only if it still names this window, so a control that already holds a
    // newer window keeps it.
    if (Msg == WM_NCDESTROY) {
        auto It = ControlTable().find(Wnd);
        if (It != ControlTable().end()) {
            if (It->second->FHandle == Wnd)
                It->second->FHandle = nullptr;
            ControlTable().erase(It);
        }
    }
    return M.Result;
}

// ---- TControl ---------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    // By default WindowProc calls the virtual WndProc; replacing it lets code hook every message
    // the control gets, Perform included.
    WindowProc = [this](TMessage& Message) { WndProc(Message); };
    ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont = new TFont();
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TControl::~TControl()
{
    // Clears every global that may point at this control, so no later message or drag step uses a
    // deleted object. The whole drag is reset if this control is its source.
    if (gDrag.Source == this)
        gDrag = TDragState_{};
    if (gDrag.Target == this)
        gDrag.Target = nullptr;
    if (gHost)
        gHost->ControlDestroying(this);
    // ReleaseCapture is called only when this control held the capture, so another window's
    // capture is left alone.
    if (gCaptureControl == this) {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
    if (gMouseControl == this)
        gMouseControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
    // The change handler is detached before the font is deleted, so nothing the font does while it
    // is destroyed can call back into this half-destroyed control.
    FFont->OnChange = nullptr;
    delete FFont;
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value)
{
    // Only a windowed control can be a parent; any other component is ignored.
    if (TWinControl* W = dynamic_cast<TWinControl*>(Value))
        SetParent(W);
}

TCustomForm* TControl::ParentForm() const
{
    return GetParentForm(const_cast<TControl*>(this));
}

void TControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    // Only the control itself is rejected; a longer loop through descendants is not checked here.
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // The three messages make a control that follows its parent take the new parent's colour,
        // font and hint setting at once.
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
        Perform(CM_PARENTFONTCHANGED, 0, 0);
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        // A windowless control paints in its parent's window, so its new area there has to be
        // repainted.
        if (!dynamic_cast<TWinControl*>(this))
            Invalidate();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // Computed before the fields change. A pure move, such as Left going from 10 to 20 at the same
    // size, realigns but does not call Resize.
    bool Resized = AWidth != FWidth || AHeight != FHeight;
    // Invalidates twice, first the old area and then the new one, so the parent repaints both
    // where the control was and where it is now.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    RequestAlign();
    if (Resized && !ComponentState().Contains(csLoading))
        Resize();
}

void TControl::UpdateBoundsRect(const TRect& R)
{
    // Sets the fields only: no repaint, no alignment and no events. It is used when the window has
    // already moved.
    FLeft = R.left;
    FTop = R.top;
    FWidth = R.right - R.left;
    FHeight = R.bottom - R.top;
}

TRect TControl::ClientRect() const
{
    // For a windowless control the client area is the whole control in its own coordinates.
    return Rect(0, 0, FWidth, FHeight);
}
int TControl::ClientWidth() const
{
    TRect R = ClientRect();
    return R.right - R.left;
}
int TControl::ClientHeight() const
{
    TRect R = ClientRect();
    return R.bottom - R.top;
}
void TControl::SetClientWidth(int Value)
{
    // Keeps the difference between outer and client width: with Width 100, ClientWidth 96 and
    // Value 200, the new Width is 204.
    SetWidth(FWidth - ClientWidth() + Value);
}
void TControl::SetClientHeight(int Value)
{
    SetHeight(FHeight - ClientHeight() + Value);
}

TPoint TControl::ClientOrigin() const
{
    // The offsets are added up the parent chain until a windowed parent answers. A parent with a
    // window reports its real screen position through TWinControl::ClientOrigin.
    if (!FParent)
        return Point(FLeft, FTop);
    TPoint P = FParent->ClientOrigin();
    return Point(P.x + FLeft, P.y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) const
{
    TPoint O = ClientOrigin();
    return Point(P.x + O.x, P.y + O.y);
}

TPoint TControl::ScreenToClient(const TPoint& P) const
{
    TPoint O = ClientOrigin();
    return Point(P.x - O.x, P.y - O.y);
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    TAlign Old = FAlign;
    FAlign = Value;
    // Alignment is skipped while loading; Loaded aligns the control once all its properties are
    // read.
    if (FParent && !ComponentState().Contains(csLoading) && (Old != alNone || Value != alNone))
        FParent->AlignControl(this);
}

void TControl::RequestAlign()
{
    // The parent is asked when this control is aligned itself, or when the parent positions every
    // child whatever its Align.
    if (FParent && (FAlign != alNone || FParent->PlacesEveryChild()) && !ComponentState().Contains(csLoading))
        FParent->AlignControl(this);
}

void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    // VisibleChanging comes before any state changes, so an override sees the old visibility.
    VisibleChanging();
    // Invalidate does nothing for a hidden control, so the area is invalidated before hiding and
    // again after showing; either way the area is invalidated while the control is still visible.
    if (!Value)
        Invalidate();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (Value)
        Invalidate();
    if (FParent && (FAlign != alNone || FParent->PlacesEveryChild()) && !ComponentState().Contains(csLoading))
        FParent->AlignControl(this);
}

void TControl::Show()
{
    // The parent gets to make this control visible within itself first, for example by showing the
    // page that holds it.
    if (FParent)
        FParent->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide()
{
    SetVisible(false);
}

void TControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetText(const std::string& Value)
{
    // Compares against GetText, which for a control with a window reads the window, so setting the
    // text the window already shows does nothing.
    if (GetText() == Value)
        return;
    SetTextBuf(Value);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetTextBuf(const std::string& Value)
{
    FText = Value;
}

void TControl::SetColor(TColor Value)
{
    // Setting a colour always turns ParentColor off, even when the colour is the same.
    if (FColor == Value) {
        FParentColor = false;
        return;
    }
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value)
{
    // Turning the flag on copies the parent's colour at once; turning it off keeps the current
    // colour.
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    if (Value && FParent)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(TFont* Value)
{
    FFont->Assign(Value);
}

void TControl::FontChanged(TObject*)
{
    // Any change to the control's own font means it no longer follows the parent.
    // ParentFontChanged detaches this handler while it copies, so copying the parent's font does
    // not turn the flag off.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value)
{
    if (FParentFont == Value)
        return;
    FParentFont = Value;
    if (Value && FParent)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    // Taking the parent's font is not a change of our own font: ParentFont stays on.
    FFont->OnChange = nullptr;
    FFont->Assign(FParent->Font());
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::ParentColorChanged()
{
    if (!FParentColor || !FParent)
        return;
    // The colour is changed and CM_COLORCHANGED sent only when the colours differ, so a parent
    // change that leaves this colour as it is causes no repaint.
    if (FColor != FParent->Color()) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TControl::ParentShowHintChanged()
{
    if (!FParentShowHint || !FParent)
        return;
    if (FShowHint != FParent->ShowHint()) {
        FShowHint = FParent->ShowHint();
        Perform(CM_SHOWHINTCHANGED, 0, 0);
    }
}

void TControl::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value)
{
    // Cleared before the equality test, so setting ShowHint to its current value still stops
    // following the parent.
    FParentShowHint = false;
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value)
{
    if (FParentShowHint == Value)
        return;
    FParentShowHint = Value;
    if (Value)
        ParentShowHintChanged();
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (FPopupMenu == Value)
        return;
    // Uses a free notification so that Notification clears the pointer when the menu is destroyed,
    // instead of leaving it dangling.
    if (FPopupMenu)
        RemoveFreeNotification(FPopupMenu);
    FPopupMenu = Value;
    if (Value)
        FreeNotification(Value);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::Loaded()
{
    // Properties read while loading were stored without sending messages. Now that the control is
    // complete, it takes its parent's values and is aligned.
    TComponent::Loaded();
    if (FParent) {
        if (FParentColor)
            ParentColorChanged();
        if (FParentFont)
            ParentFontChanged();
        if (FParentShowHint)
            ParentShowHintChanged();
        if (FAlign != alNone)
            FParent->AlignControl(this);
    }
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The message goes straight to WindowProc, not through the OS queue, and Result starts at 0,
    // which is what an unhandled message returns.
    TMessage M{Msg, WParam, LParam, 0};
    if (WindowProc)
        WindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // While this control is the drag source, mouse messages go to the drag first. WM_CANCELMODE
    // ends the drag and is then dispatched as usual, while Esc ends it and is eaten.
    if (gDrag.Source == this) {
        if (IsMouseMessage(Message.Msg) && DragMouseMessage(Message))
            return;
        if (Message.Msg == WM_CANCELMODE || (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE)) {
            EndDrag(false);
            if (Message.Msg == WM_KEYDOWN)
                return;
        }
    }
    Dispatch(Message);
}

void TControl::SendCancelMode(TControl* Sender)
{
    // A press somewhere ends the modes other controls are in (drop-downs, drags).
    if (TCustomForm* Form = GetParentForm(this))
        Form->SendCancelMode(Sender);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift)
{
    // The caller's Shift adds ssDouble. GET_X_LPARAM keeps the sign, so positions left of or above
    // the control, which occur under capture, arrive negative.
    MouseDown(Button, Shift + KeysToShiftState(static_cast<WORD>(Message.WParam)),
              GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button)
{
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(Message.WParam)), GET_X_LPARAM(Message.LParam),
            GET_Y_LPARAM(Message.LParam));
}

bool TControl::DoContextPopup(const TPoint& ScreenPos)
{
    // Walks from this control up through its parents; the first control with a menu decides. A
    // menu with AutoPopup off ends the search without a popup, and the popup component is the
    // control that owns the menu, which may be an ancestor.
    for (TControl* C = this; C; C = C->Parent()) {
        TPopupMenu* Menu = C->PopupMenu();
        if (Menu) {
            if (!Menu->AutoPopup)
                return false;
            Menu->SetPopupComponent(C);
            Menu->Popup(ScreenPos.x, ScreenPos.y);
            return true;
        }
    }
    return false;
}

void TControl::MouseDownMessage(TWMMouse Message, TMouseButton Button, bool Double)
{
    // Order of steps: cancel other modes, let the class go first when it has its own procedure,
    // take the capture, mark the click, fire DblClick, fire OnMouseDown, maybe start an automatic
    // drag, and finally call the class handler for windows using DefWindowProc.
    SendCancelMode(this);
    // A window class handles the press first (an edit puts its caret where the mouse went
    // before OnMouseDown looks at it); the control's own events follow.
    auto* Wrapped = dynamic_cast<TWinControl*>(this);
    // ClassFirst holds only for a window whose class procedure is not DefWindowProc, that is a
    // wrapped system class such as an edit.
    bool ClassFirst =
        Wrapped && Wrapped->FHandle && Wrapped->FDefWndProc && Wrapped->FDefWndProc != &::DefWindowProc;
    if (ClassFirst)
        DefaultHandler(Message);
    if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    TShiftState Shift;
    if (Double)
        Shift.Include(ssDouble);
    if (Button == mbLeft) {
        if (ControlStyle.Contains(csClickEvents))
            ControlState.Include(csClicked);
        if (Double && ControlStyle.Contains(csDoubleClicks))
            DblClick();
    }
    DoMouseDown(Message, Button, Shift);
    // An automatic drag starts only as pending, not active, so a press that never moves past the
    // threshold still ends in a click.
    if (Button == mbLeft && !Double && DragMode == dmAutomatic)
        BeginDrag(false);
    // A windowless control has no class procedure, so it never reaches DefaultHandler here.
    if (Wrapped && !ClassFirst)
        DefaultHandler(Message);
}

void TControl::MouseUpMessage(TWMMouse Message, TMouseButton Button)
{
    TPoint P = Message.Pos();
    // The up event fires before the capture is released, so OnMouseUp still runs while this
    // control holds the capture.
    DoMouseUp(Message, Button);
    if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    // Click needs csClicked still set and the release inside the client area. Pressing in a 50x20
    // button and releasing at (60,5) fires no Click. BeginDrag and WM_CANCELMODE clear the flag,
    // so a drag or a cancelled press never clicks.
    if (Button == mbLeft && ControlState.Contains(csClicked)) {
        ControlState.Exclude(csClicked);
        if (PtIn(ClientRect(), P))
            Click();
        return;
    }
    // A right release inside the control opens the first popup menu found; when a menu pops up,
    // the class handler never sees the release.
    if (Button == mbRight && PtIn(ClientRect(), P) && DoContextPopup(ClientToScreen(P)))
        return;
    if (dynamic_cast<TWinControl*>(this))
        DefaultHandler(Message);
}

void TControl::WMLButtonDown(TWMLButtonDown Message)
{
    MouseDownMessage(Message, mbLeft, false);
}

void TControl::WMLButtonDblClk(TWMLButtonDblClk Message)
{
    MouseDownMessage(Message, mbLeft, true);
}

void TControl::WMRButtonDown(TWMRButtonDown Message)
{
    MouseDownMessage(Message, mbRight, false);
}

void TControl::WMRButtonDblClk(TWMRButtonDblClk Message)
{
    MouseDownMessage(Message, mbRight, true);
}

void TControl::WMMButtonDown(TWMMButtonDown Message)
{
    MouseDownMessage(Message, mbMiddle, false);
}

void TControl::WMMButtonDblClk(TWMMButtonDblClk Message)
{
    MouseDownMessage(Message, mbMiddle, true);
}

void TControl::WMLButtonUp(TWMLButtonUp Message)
{
    MouseUpMessage(Message, mbLeft);
}

void TControl::WMRButtonUp(TWMRButtonUp Message)
{
    MouseUpMessage(Message, mbRight);
}

void TControl::WMMButtonUp(TWMMButtonUp Message)
{
    MouseUpMessage(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouseMove Message)
{
    // The shift state comes from the message's key flags, not the live keyboard, so it matches the
    // moment the move was sent.
    MouseMove(KeysToShiftState(static_cast<WORD>(Message.Keys())), Message.XPos(), Message.YPos());
    if (dynamic_cast<TWinControl*>(this))
        DefaultHandler(Message);
}

void TControl::WMCancelMode(TWMCancelMode Message)
{
    // A pending click is forgotten so the next button release does not fire Click. Only the record
    // of the capture is cleared; ReleaseCapture is not called here.
    ControlState.Exclude(csClicked);
    if (gCaptureControl == this)
        gCaptureControl = nullptr;
    DefaultHandler(Message);
}

// Parents hear of the pointer entering and leaving their children (LParam: the child).
void TControl::CMMouseEnter(TMessage& Message)
{
    // LParam is zero when the message starts at this control, so the control names itself; a
    // parent passing the message on keeps the original child's address.
    if (FParent)
        FParent->Perform(Message.Msg, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage& Message)
{
    if (FParent)
        FParent->Perform(Message.Msg, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMHitTest(TMessage& Message)
{
    // By default every point inside the bounds counts as a hit; ControlAtPos asks this through
    // HitTest, so a control can override it to leave holes.
    Message.Result = HTCLIENT;
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage&)
{
    ParentFontChanged();
}

void TControl::CMParentColorChanged(TMessage&)
{
    ParentColorChanged();
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    ParentShowHintChanged();
}

namespace {

// What a control without a window answers about its text.
void DefaultGetText(std::string& Text, TMessage& Message)
{
    // Copies at most TextMax minus one bytes and a terminator, and returns the number of bytes
    // copied: text "Hello" with TextMax 4 gives "Hel" and 3. A null buffer or a TextMax of zero or
    // less returns 0 and writes nothing.
    TWMGetText M(Message);
    if (!M.Text() || M.TextMax() <= 0) {
        M.Result = 0;
        return;
    }
    std::size_t N = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(M.TextMax() - 1));
    std::copy_n(Text.data(), N, M.Text());
    M.Text()[N] = '\0';
    M.Result = static_cast<LRESULT>(N);
}

void DefaultGetTextLength(std::string& Text, TMessage& Message)
{
    // The length counts the characters without the terminator.
    Message.Result = static_cast<LRESULT>(Text.size());
}

void DefaultSetText(std::string& Text, TMessage& Message)
{
    TWMSetText M(Message);
    // A null text pointer sets an empty string; Result 1 reports success as WM_SETTEXT expects.
    Text = M.Text() ? M.Text() : "";
    M.Result = 1;
}

} // namespace

void TControl::DefaultHandler(TMessage& Message)
{
    using TTextAnswer = void (*)(std::string & Text, TMessage & Message);
    // A control without a window answers only the three text messages, from FText; any other
    // message keeps Result 0.
    static const TMessageMap<TTextAnswer> Answers{
        {WM_GETTEXT, &DefaultGetText},
        {WM_GETTEXTLENGTH, &DefaultGetTextLength},
        {WM_SETTEXT, &DefaultSetText},
    };
    if (const TTextAnswer* Answer = Answers.Find(Message.Msg))
        (*Answer)(FText, Message);
}

void TControl::Invalidate()
{
    // A windowless control is repainted by invalidating its bounds on the parent's window. The
    // background is erased unless the control is csOpaque. A hidden control outside design mode
    // invalidates nothing.
    if (FParent && FParent->HandleAllocated() && (FVisible || ComponentState().Contains(csDesigning))) {
        RECT R = BoundsRect();
        InvalidateRect(FParent->FHandle, &R, !ControlStyle.Contains(csOpaque));
    }
}

void TControl::Update()
{
    // The control has no window of its own, so the parent's pending paint, which covers this
    // control, is done at once.
    if (FParent)
        FParent->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (FParent)
        FParent->SetZOrderOf(this, true);
}

void TControl::SendToBack()
{
    if (FParent)
        FParent->SetZOrderOf(this, false);
}

bool TControl::MouseCapture() const
{
    return gCaptureControl == this;
}

void TControl::SetMouseCapture(bool Value)
{
    // The OS capture is always on a window: the control's own window if it has one, otherwise its
    // parent's. A windowless control with no parent gets only the record.
    if (MouseCapture() == Value)
        return;
    if (Value) {
        const TWinControl* Win = dynamic_cast<const TWinControl*>(this);
        TWinControl* Holder = Win ? const_cast<TWinControl*>(Win) : FParent;
        // SetCapture tells the old holder first (which may clear its own record), then ours.
        if (Holder)
            SetCapture(Holder->Handle());
        // Set after SetCapture, because SetCapture sends WM_CAPTURECHANGED to the old holder, and
        // NoteCaptureChanged may clear the record there.
        gCaptureControl = this;
    } else {
        // The record is cleared before ReleaseCapture, so WM_CAPTURECHANGED handlers that run
        // during the release see no holder.
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::Changed()
{
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

bool TControl::HitTest(int X, int Y)
{
    // X and Y are in this control's coordinates and are packed into LParam; a nonzero answer
    // counts as a hit.
    return Perform(CM_HITTEST, 0, PointToLParam(X, Y)) != 0;
}

bool TControl::IsVisibleOnParent() const
{
    // Design mode counts hidden controls as visible, so they can still be hit and painted.
    return FVisible || ComponentState().Contains(csDesigning);
}

// ---- Drag and drop ----------------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    // Only one drag runs at a time; a call while any drag is pending or active is ignored.
    if (gDrag.Source)
        return;
    POINT P;
    GetCursorPos(&P);
    gDrag = TDragState_{};
    gDrag.Source = this;
    gDrag.Start = P;
    // A negative threshold means the system drag width. With SM_CXDRAG 4, the drag becomes active
    // once the pointer has moved 4 pixels along x or along y.
    gDrag.Threshold = Threshold >= 0 ? Threshold : GetSystemMetrics(SM_CXDRAG);
    ControlState.Exclude(csClicked);
    // The capture makes mouse moves outside the control still reach the source while the drag
    // looks for a target.
    if (!MouseCapture())
        SetMouseCapture(true);
    // An immediate drag skips the threshold and fires OnStartDrag at once.
    if (Immediate) {
        gDrag.Active = true;
        DoStartDrag();
    }
}

bool TControl::Dragging() const
{
    // A pending drag, one not yet past its threshold, does not count as dragging.
    return gDrag.Source == this && gDrag.Active;
}

void TControl::EndDrag(bool Drop)
{
    if (gDrag.Source != this)
        return;
    // The state is copied and reset before any event fires, so handlers see no drag in progress
    // and may start a new one.
    TDragState_ D = gDrag;
    gDrag = TDragState_{};
    if (MouseCapture())
        SetMouseCapture(false);
    // A drag that never passed its threshold ends quietly, with no target events and no OnEndDrag.
    if (!D.Active)
        return;
    POINT P;
    GetCursorPos(&P);
    TControl* Target = nullptr;
    TPoint Local{};
    if (D.Target) {
        Local = D.Target->ScreenToClient(P);
        // A drop happens only when Drop is asked for and the target's last DragOver accepted;
        // otherwise the target gets dsDragLeave. OnEndDrag gets a null target and this control's
        // own coordinates when nothing was dropped.
        if (Drop && D.Accepted) {
            Target = D.Target;
            Target->DragDrop(this, Local.x, Local.y);
        } else {
            bool Ignore = false;
            D.Target->DragOver(this, Local.x, Local.y, dsDragLeave, Ignore);
        }
    }
    TPoint Own = ScreenToClient(P);
    DoEndDrag(Target, Target ? Local.x : Own.x, Target ? Local.y : Own.y);
    ::SetCursor(ScreenInstance()->Cursors(crDefault));
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Without a handler nothing accepts; with one, acceptance starts as true and the handler may
    // refuse.
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver)
        OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y)
{
    if (OnEndDrag)
        OnEndDrag(this, Target, X, Y);
}

bool TControl::DragMouseMessage(TMessage& Message)
{
    POINT P;
    GetCursorPos(&P);
    // Returns true when the drag eats the message and false when it goes on to the normal
    // handlers.
    switch (Message.Msg) {
    case WM_MOUSEMOVE: {
        if (!gDrag.Active) {
            // Both distances must stay below the threshold for the move to go on normally: with
            // threshold 4, a move of (3,3) stays pending and (4,0) activates.
            if (std::abs(P.x - gDrag.Start.x) < gDrag.Threshold &&
                std::abs(P.y - gDrag.Start.y) < gDrag.Threshold)
                return false;
            gDrag.Active = true;
            DoStartDrag();
            // OnStartDrag may have ended this drag or started another, so the move is eaten
            // without looking for a target.
            if (gDrag.Source != this)
                return true;
        }
        TControl* Target = FindDragTarget(P, false);
        // When the target changes, the old one gets dsDragLeave and the new one dsDragEnter, with
        // acceptance reset first; the same target gets dsDragMove. Each gets the pointer in its
        // own client coordinates.
        if (Target != gDrag.Target) {
            if (gDrag.Target) {
                TPoint L = gDrag.Target->ScreenToClient(P);
                bool Ignore = false;
                gDrag.Target->DragOver(this, L.x, L.y, dsDragLeave, Ignore);
            }
            gDrag.Target = Target;
            gDrag.Accepted = false;
            if (Target) {
                TPoint L = Target->ScreenToClient(P);
                Target->DragOver(this, L.x, L.y, dsDragEnter, gDrag.Accepted);
            }
        } else if (Target) {
            TPoint L = Target->ScreenToClient(P);
            Target->DragOver(this, L.x, L.y, dsDragMove, gDrag.Accepted);
        }
        ::SetCursor(ScreenInstance()->Cursors(gDrag.Accepted ? DragCursor : crNoDrop));
        return true;
    }
    case WM_LBUTTONUP:
        if (!gDrag.Active) {
            // Released before the threshold: an ordinary click after all.
            gDrag = TDragState_{};
            // BeginDrag cleared csClicked; setting it again lets MouseUpMessage fire Click for
            // this release.
            ControlState.Include(csClicked);
            return false;
        }
        EndDrag(true);
        return true;
    // A right button press cancels an active drag without a drop; while the drag is pending, the
    // press is handled normally.
    case WM_RBUTTONDOWN:
        if (gDrag.Active) {
            EndDrag(false);
            return true;
        }
        return false;
    default:
        // While a drag is active every other mouse message is eaten, so no control reacts to
        // clicks during it.
        return gDrag.Active && IsMouseMessage(Message.Msg);
    }
}

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Destroying marks the component as going away. AlignControl and SetParent check csDestroying,
    // so no realigning or showing work runs during teardown.
    Destroying();
    // Leave the parent while this is still a windowed control (its lists are by kind).
    if (FParent)
        FParent->RemoveControl(this);
    // Children go with their parent, the last first.
    while (!FControls.empty() || !FWinControls.empty()) {
        // Windowed children are deleted first, each time taking the last one. RemoveControl runs
        // before delete, so the child's own destructor finds no parent to leave.
        TControl* Child =
            !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        RemoveControl(Child);
        delete Child;
    }
    if (FHandle) {
        // The window dies without calling back into this half-destroyed object, its messages
        // going straight to the class procedure (which frees what it keeps at WM_NCDESTROY).
        HWND Wnd = FHandle;
        // The table entry goes before DestroyWindow, so TWinControlAccess::WndProc finds no
        // control for the window and sends its last messages to the class procedure saved in
        // DyingWindows.
        ControlTable().erase(Wnd);
        FHandle = nullptr;
        if (gCaptureControl == this)
            gCaptureControl = nullptr;
        DyingWindows()[Wnd] = FDefWndProc;
        DestroyWindow(Wnd);
        DyingWindows().erase(Wnd);
    }
    delete FBrush;
}

HWND TWinControl::Handle()
{
    // Creates the window on demand, parents first, so any call may throw from CreateWnd.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded()
{
    if (FHandle)
        return;
    // The parent's window must exist first, because CreateParams uses it as the parent window of
    // this one.
    if (FParent)
        FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::SetParentWindow(HWND Value)
{
    // Applies only to a control with no parent control. With a window already made, a new host
    // moves the window; a null host destroys it. UpdateShowing then makes or hides the window to
    // suit.
    if (FParent || FParentWindow == Value)
        return;
    if (FHandle && Value)
        ::SetParent(FHandle, Value);
    else if (FHandle)
        DestroyHandle();
    FParentWindow = Value;
    UpdateShowing();
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    // Starts from empty parameters, then fills them from the control's state. Each control class
    // gets a window class named after ClassName, whose procedure is DefWindowProc.
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // Controls that hold children clip them out of their own painting and take part in dialog
    // navigation into child windows.
    if (ControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!FEnabled)
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
    Params.ClassStyle = CS_VREDRAW | CS_HREDRAW;
    if (ControlStyle.Contains(csDoubleClicks))
        Params.ClassStyle |= CS_DBLCLKS;
    Params.ClassCursor = LoadCursor(nullptr, IDC_ARROW);
    Params.DefWindowProc = &::DefWindowProc;
    Params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& Params, const std::string& ControlClassName)
{
    // Wraps an existing window class by copying its procedure, style, cursor and background; if
    // the class is not found, the parameters stay as they were.
    WNDCLASS WC;
    if (GetClassInfo(nullptr, ControlClassName.c_str(), &WC)) {
        Params.DefWindowProc = WC.lpfnWndProc;
        Params.ClassStyle = WC.style;
        Params.ClassCursor = WC.hCursor;
        Params.ClassBackground = WC.hbrBackground;
    }
}

void TWinControl::CreateWnd()
{
    TCreateParams Params;
    CreateParams(Params);
    // A child style without a parent window would fail inside CreateWindowEx, so it is turned into
    // an exception that names the control.
    if ((Params.Style & WS_CHILD) && !Params.WndParent)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    // The class procedure is kept in FDefWndProc; DefaultHandler and MouseDownMessage use it to
    // tell wrapped classes from plain ones.
    FDefWndProc = Params.DefWindowProc ? Params.DefWindowProc : &::DefWindowProc;
    WNDCLASS Existing;
    // A class is registered once per name, with the default procedure; the window itself is made
    // with TWinControlAccess::WndProc through CreateWindowExWithProc.
    if (!GetClassInfo(nullptr, Params.WinClassName.c_str(), &Existing)) {
        WNDCLASS WC;
        WC.style = Params.ClassStyle;
        WC.lpfnWndProc = FDefWndProc;
        WC.hCursor = Params.ClassCursor;
        WC.hbrBackground = Params.ClassBackground;
        WC.lpszClassName = Params.WinClassName.c_str();
        RegisterClass(&WC);
    }
    CreateWindowHandle(Params);
    if (!FHandle)
        throw EInvalidOperation("Error creating window");
    // A class-backed window draws its own text and needs the control's font before it first
    // paints.
    SendFontToWindow();
}

void TWinControl::SendFontToWindow()
{
    // Only wrapped classes get WM_SETFONT; windows using DefWindowProc paint through the control's
    // canvas instead. TRUE asks for a redraw.
    if (FHandle && FDefWndProc && FDefWndProc != &::DefWindowProc)
        SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    // The previous creating control is saved so a creation nested inside another's messages does
    // not overwrite it. It is restored only when no message claimed this control.
    TWinControl* Saved = gCreatingControl;
    gCreatingControl = this;
    HWND Wnd = CreateWindowExWithProc(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                                      Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                                      Params.WndParent, Params.Menu, nullptr, Params.Param,
                                      &TWinControlAccess::WndProc);
    if (gCreatingControl == this)
        gCreatingControl = Saved;
    // If no message arrived during creation, nothing registered the window, so it is registered
    // here.
    if (Wnd && !FHandle) {
        FHandle = Wnd;
        ControlTable()[Wnd] = this;
    }
}

void TWinControl::CreateHandle()
{
    if (FHandle)
        return;
    // csCreating is set only while the window is being made, and is cleared on both the normal and
    // the exception path.
    ControlState.Include(csCreating);
    try {
        CreateWnd();
    } catch (...) {
        ControlState.Exclude(csCreating);
        throw;
    }
    ControlState.Exclude(csCreating);
    // Keep the window order of the siblings: later windowed siblings stay above.
    if (FParent) {
        auto& Sibs = FParent->FWinControls;
        auto It = std::find(Sibs.begin(), Sibs.end(), this);
        for (++It; It != Sibs.end(); ++It) {
            if ((*It)->FHandle) {
                // Put ours just below the first later sibling that has a window.
                HWND Below = GetWindow((*It)->FHandle, GW_HWNDNEXT);
                SetWindowPos(FHandle, Below ? Below : HWND_BOTTOM, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                break;
            }
        }
    }
    // The OS may adjust the size asked for, so the fields are read back from the real window.
    UpdateBoundsFromWindow();
}

void TWinControl::DestroyWnd()
{
    // The window may hold text the control never saw (typed into a class's window): keep it for
    // the next window and for reading while there is none.
    if (FHandle)
        FText = GetText();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle()
{
    ControlState.Include(csDestroyingHandle);
    HWND Wnd = FHandle;
    // WM_NCDESTROY normally removes the entry and clears FHandle inside WndProc; this step covers
    // a window for which that did not happen.
    if (Wnd)
        DestroyWindow(Wnd);
    if (FHandle == Wnd && Wnd) {
        ControlTable().erase(Wnd);
        FHandle = nullptr;
    }
    ControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    // Children's windows go first, from a copy of the list, since their handlers may change it.
    // Canvases drawing on this window, its own or those of windowless children, release their DCs
    // before the window disappears.
    for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
        C->DestroyHandle();
    for (TControlCanvas* Canvas :
         std::vector<TControlCanvas*>(gCanvasesWithDC.begin(), gCanvasesWithDC.end()))
        if (Canvas->Control() == this || (Canvas->Control() && Canvas->Control()->Parent() == this))
            Canvas->FreeHandle();
    DestroyWnd();
    // FShowing is reset so a later UpdateShowing sees a change and makes and shows a new window.
    FShowing = false;
}

void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    // The old window is destroyed and UpdateShowing makes a new one only if the control should
    // show; a hidden control stays without a window until one is needed.
    DestroyHandle();
    UpdateShowing();
}

bool TWinControl::ShouldShow() const
{
    if (!FVisible && !ComponentState().Contains(csDesigning))
        return false;
    if (FParent)
        return FParent->FShowing;
    // A top-level control shows only inside a visible host window; without one it never shows.
    return FParentWindow != nullptr && IsWindowVisible(FParentWindow);
}

void TWinControl::UpdateShowing()
{
    bool Show = ShouldShow();
    if (Show) {
        // Windows are made only for controls that should show, so hidden parts of the tree make no
        // windows.
        HandleNeeded();
        bool Was = FShowing;
        FShowing = true;
        // Children are updated after FShowing is set, because each child's ShouldShow reads this
        // control's FShowing.
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        if (!Was)
            Perform(CM_SHOWINGCHANGED, 0, 0);
    } else if (FShowing) {
        FShowing = false;
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        // When hiding, children hide first, and CM_SHOWINGCHANGED is sent only if a window exists
        // to hide.
        if (FHandle)
            Perform(CM_SHOWINGCHANGED, 0, 0);
    }
}

void TWinControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    // If both controls have windows, the window moves to the new parent and keeps its state, and
    // UpdateBounds sets its position in the new parent's client coordinates. Otherwise the window
    // is destroyed and made again under the new parent when it has to show.
    if (FHandle) {
        if (AParent && AParent->HandleAllocated()) {
            TControl::SetParent(AParent);
            ::SetParent(FHandle, AParent->FHandle);
            UpdateBounds();
        } else {
            DestroyHandle();
            TControl::SetParent(AParent);
        }
    } else {
        TControl::SetParent(AParent);
    }
    if (!ComponentState().Contains(csDestroying))
        UpdateShowing();
}

TControl* TWinControl::Controls(int Index) const
{
    int NC = static_cast<int>(FControls.size());
    // Windowless children come first, then windowed ones: with 2 windowless and 3 windowed
    // children, index 3 is FWinControls[1]. An index out of range throws EListError.
    if (Index < 0 || Index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    if (Index < NC)
        return FControls[Index];
    return FWinControls[Index - NC];
}

void TWinControl::InsertControl(TControl* AControl)
{
    AControl->FParent = this;
    // A windowed child is added at the end of both the z-order list and the tab order.
    if (TWinControl* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(W);
        FTabList.push_back(W);
    } else {
        FControls.push_back(AControl);
    }
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    // A child that is still loading is not aligned now; its Loaded aligns it.
    if ((AControl->FAlign != alNone || PlacesEveryChild()) && !AControl->ComponentState().Contains(csLoading))
        AlignControl(AControl);
}

void TWinControl::RemoveControl(TControl* AControl)
{
    // A control that is not this control's child is ignored.
    if (AControl->FParent != this)
        return;
    if (gCaptureControl == AControl) {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
    if (gMouseControl == AControl)
        gMouseControl = nullptr;
    // The form is told first, so it can drop any reference it keeps to this control, for example
    // as the focused control.
    if (TCustomForm* Form = GetParentForm(this))
        Form->ControlRemoving(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    // What lay under a windowless control shows again: erased even where an opaque one spared it.
    if (std::find(FControls.begin(), FControls.end(), AControl) != FControls.end() && HandleAllocated() &&
        (AControl->FVisible || ComponentState().Contains(csDesigning))) {
        RECT R = AControl->BoundsRect();
        InvalidateRect(FHandle, &R, !ControlStyle.Contains(csOpaque));
    }
    // By address: a control being destroyed may no longer know its own class.
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), static_cast<void*>(AControl)),
                       FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), static_cast<void*>(AControl)),
                   FTabList.end());
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
    // The remaining children are realigned over the freed space, except while this control is
    // being destroyed.
    if ((AControl->FAlign != alNone || PlacesEveryChild()) && !ComponentState().Contains(csDestroying))
        AlignControl(nullptr);
}

bool TWinControl::ContainsControl(TControl* Control) const
{
    // The loop starts at Control, so a control counts as containing itself.
    for (TControl* C = Control; C; C = C->Parent())
        if (C == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls)
{
    // Checks visibility and enabled state, then the bounds, then the child's own HitTest in child
    // coordinates: a child at (10,10) hit at (15,12) is asked HitTest(5,2).
    auto Hit = [&](TControl* C) {
        if (!C->IsVisibleOnParent() || (!AllowDisabled && !C->Enabled()))
            return false;
        if (!PtIn(C->BoundsRect(), Pos))
            return false;
        return C->HitTest(Pos.x - C->Left(), Pos.y - C->Top());
    };
    // Lists are searched from the end, topmost first. Windowed children are searched before
    // windowless ones, because their windows lie above anything painted on the parent.
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Hit(*It))
                return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Hit(*It))
            return *It;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message)
{
    // Goes through Controls order, windowless children first, and stops at the first child that
    // sets a nonzero Result.
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        C->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg)
{
    TMessage M{Msg, 0, 0, 0};
    Broadcast(M);
}

void TWinControl::DisableAlign()
{
    // Calls nest: each DisableAlign needs one EnableAlign, and alignment asked for in between is
    // deferred.
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0)
        --FAlignLevel;
    // Deferred alignment runs when the last EnableAlign drops the level to zero. Extra calls do
    // not take the level below zero.
    if (FAlignLevel == 0 && ControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl)
{
    if (ComponentState().Contains(csDestroying))
        return;
    // While alignment is disabled or the control is loading, the request is only recorded in
    // csAlignmentNeeded.
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading)) {
        ControlState.Include(csAlignmentNeeded);
        return;
    }
    // The level is raised during alignment, so the SetBounds calls on children, which call
    // RequestAlign and AlignControl again, only set the flag instead of recursing. Clearing the
    // flag afterwards drops those requests.
    ++FAlignLevel;
    try {
        TRect R = ClientRect();
        AdjustClientRect(R);
        AlignControls(AControl, R);
    } catch (...) {
        --FAlignLevel;
        throw;
    }
    ControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    // Each kind in turn takes a strip off Rect. In a 200x100 client with a top bar 20 high, a left
    // panel 50 wide and a client control, the bar gets (0,0,200,20), the panel (0,20,50,80) and
    // the client control (50,20,150,80).
    static const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign Kind : Order) {
        std::vector<TControl*> List;
        for (int I = 0; I < ControlCount(); ++I) {
            TControl* C = Controls(I);
            if (C->Align() == Kind && C->IsVisibleOnParent())
                List.push_back(C);
        }
        // The control nearest its edge goes first; the control being moved wins a tie, so
        // dragging a bar to the top puts it first.
        auto Key = [Kind](TControl* C) {
            switch (Kind) {
            case alTop:
                return C->Top();
            case alBottom:
                // Bottom and right use the negative far edge, so the control nearest the bottom or
                // right edge sorts first.
                return -(C->Top() + C->Height());
            case alLeft:
                return C->Left();
            case alRight:
                return -(C->Left() + C->Width());
            default:
                return 0;
            }
        };
        // stable_sort keeps the Controls order for controls with equal keys, apart from the
        // tie-break that puts AControl first.
        std::stable_sort(List.begin(), List.end(), [&](TControl* A, TControl* B) {
            int KA = Key(A), KB = Key(B);
            if (KA != KB)
                return KA < KB;
            return A == AControl && B != AControl;
        });
        for (TControl* C : List) {
            // Width and height are clamped at zero, so once the strips use up Rect, later controls
            // get zero size instead of a negative one.
            int W = std::max(0, static_cast<int>(Rect.right - Rect.left));
            int H = std::max(0, static_cast<int>(Rect.bottom - Rect.top));
            switch (Kind) {
            case alTop:
                C->SetBounds(Rect.left, Rect.top, W, C->Height());
                Rect.top += C->Height();
                break;
            case alBottom:
                C->SetBounds(Rect.left, Rect.bottom - C->Height(), W, C->Height());
                Rect.bottom -= C->Height();
                break;
            case alLeft:
                C->SetBounds(Rect.left, Rect.top, C->Width(), H);
                Rect.left += C->Width();
                break;
            case alRight:
                C->SetBounds(Rect.right - C->Width(), Rect.top, C->Width(), H);
                Rect.right -= C->Width();
                break;
            case alClient:
                // The client area is not reduced, so several alClient controls all get the same
                // remaining rectangle.
                C->SetBounds(Rect.left, Rect.top, W, H);
                break;
            default:
                break;
            }
        }
    }
}

bool TWinControl::Focused() const
{
    return FHandle && GetFocus() == FHandle;
}

bool TWinControl::CanFocus() const
{
    TCustomForm* Form = GetParentForm(const_cast<TWinControl*>(this));
    // Every control from this one up the parent chain must be visible and enabled, and so must the
    // parent form.
    for (const TControl* C = this; C; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    if (Form && Form != this && (!Form->Visible() || !Form->Enabled()))
        return false;
    return true;
}

void TWinControl::SetFocus()
{
    // Focus goes through the form so it records its active control; a control with no form, or the
    // form itself, gets OS focus directly, which makes its window if needed.
    if (TCustomForm* Form = GetParentForm(this); Form && Form != this) {
        Form->FocusControl(this);
        return;
    }
    ::SetFocus(Handle());
}

void TWinControl::SetTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    // With a window, the style bit is changed in place, so dialog navigation sees the new setting
    // without the window being made again.
    if (FHandle) {
        LONG_PTR Style = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(FHandle, GWL_STYLE, Value ? (Style | WS_TABSTOP) : (Style & ~LONG_PTR(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

int TWinControl::TabOrder() const
{
    // This is the position in the parent's tab list, or -1 without a parent.
    if (!FParent)
        return -1;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    if (!FParent)
        return;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end())
        return;
    L.erase(It);
    // The target index is clamped to the list without this control: among 3 other controls, 10
    // becomes 3, the last place, and -2 becomes 0.
    Value = std::clamp(Value, 0, static_cast<int>(L.size()));
    L.insert(L.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List)
{
    // Depth-first: each control comes before its own windowed children, so tabbing visits a
    // container and then its contents.
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent)
{
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    int N = static_cast<int>(List.size());
    if (N == 0)
        return nullptr;
    int Start = -1;
    for (int I = 0; I < N; ++I)
        if (List[I] == CurControl)
            Start = I;
    // An unknown CurControl starts the walk from one end, so the first candidate forward, or the
    // last backward, is picked.
    if (Start < 0)
        Start = GoForward ? N - 1 : 0;
    for (int K = 1; K <= N; ++K) {
        // The backward step stays non-negative: with Start 0, K 1 and N 5, ((0-1)%5+5)%5 is 4.
        int I = GoForward ? (Start + K) % N : ((Start - K) % N + N) % N;
        TWinControl* C = List[I];
        if (C == CurControl)
            continue;
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this))
            return C;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // Without the tab-stop check, the search is limited to this control's direct children.
    if (TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        C->SetFocus();
}

void TWinControl::Invalidate()
{
    // The whole client area is invalidated and erased unless the control is csOpaque; without a
    // window nothing happens.
    if (FHandle)
        InvalidateRect(FHandle, nullptr, !ControlStyle.Contains(csOpaque));
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // FUpdatingBounds makes WMWindowPosChanged skip its own bookkeeping during this SetWindowPos.
    // The fields are then read back, because the OS may alter the size asked for.
    if (FHandle && !FUpdatingBounds) {
        FLeft = ALeft;
        FTop = ATop;
        int OldW = FWidth, OldH = FHeight;
        FWidth = AWidth;
        FHeight = AHeight;
        FUpdatingBounds = true;
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        FUpdatingBounds = false;
        UpdateBoundsFromWindow();
        RequestAlign();
        if (FWidth != OldW || FHeight != OldH)
            SizeChanged();
        return;
    }
    // Without a window only the fields change; the window is later made with them through
    // CreateParams.
    bool Resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    RequestAlign();
    if (Resized)
        SizeChanged();
}

void TWinControl::SizeChanged()
{
    if (ComponentState().Contains(csLoading))
        return;
    // Children are realigned to the new size before OnResize, so the handler sees the final
    // layout.
    AlignControl(nullptr);
    Resize();
}

void TWinControl::UpdateBoundsFromWindow()
{
    if (!FHandle)
        return;
    RECT R;
    GetWindowRect(FHandle, &R);
    // A child window's screen rectangle is mapped to its parent's client coordinates; a top-level
    // window keeps screen coordinates.
    if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
        HWND P = GetParent(FHandle);
        if (P) {
            POINT Pts[2] = {{R.left, R.top}, {R.right, R.bottom}};
            MapWindowPoints(nullptr, P, Pts, 2);
            R = Rect(Pts[0].x, Pts[0].y, Pts[1].x, Pts[1].y);
        }
    }
    UpdateBoundsRect(R);
}

void TWinControl::UpdateBounds()
{
    if (FHandle) {
        // Pushes the stored bounds to the window, with the flag set so WMWindowPosChanged does not
        // read them back.
        FUpdatingBounds = true;
        SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        FUpdatingBounds = false;
    }
}

TRect TWinControl::ClientRect() const
{
    // With a window the OS gives the client area, which excludes borders and scroll bars; without
    // one the whole bounds count.
    if (FHandle) {
        RECT R;
        GetClientRect(FHandle, &R);
        return R;
    }
    return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() const
{
    if (FHandle) {
        POINT P{0, 0};
        ::ClientToScreen(FHandle, &P);
        return P;
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetZOrderOf(TControl* Child, bool TopMost)
{
    // Windowed and windowless children are ordered separately; windowless children always paint
    // below every windowed sibling, whatever their order. The tab order is not changed.
    if (TWinControl* W = dynamic_cast<TWinControl*>(Child)) {
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), W), FWinControls.end());
        if (TopMost)
            FWinControls.push_back(W);
        else
            FWinControls.insert(FWinControls.begin(), W);
        if (W->FHandle)
            SetWindowPos(W->FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        FControls.erase(std::remove(FControls.begin(), FControls.end(), Child), FControls.end());
        if (TopMost)
            FControls.push_back(Child);
        else
            FControls.insert(FControls.begin(), Child);
        Child->Invalidate();
    }
}

void TWinControl::PaintWindow(HDC DC)
{
    // The DC is passed in WParam, so a wrapped class paints itself into it; TCustomControl
    // replaces this with its own Paint.
    TMessage M{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(M);
}

void TWinControl::PaintControls(HDC DC, TControl* First)
{
    // Windowless children paint in list order, later ones over earlier ones. A First that is found
    // skips the controls below it; a First not in the list paints them all.
    auto Begin = FControls.begin();
    if (First) {
        Begin = std::find(FControls.begin(), FControls.end(), First);
        if (Begin == FControls.end())
            Begin = FControls.begin();
    }
    RECT Clip;
    bool HaveClip = GetClipBox(DC, &Clip) != ERROR;
    for (auto It = Begin; It != FControls.end(); ++It) {
        TControl* C = *It;
        if (!C->IsVisibleOnParent())
            continue;
        // Children entirely outside the DC's clip box are skipped; when the clip box cannot be
        // read, all are painted.
        if (HaveClip && !RectsIntersect(Clip, C->BoundsRect()))
            continue;
        int Saved = SaveDC(DC);
        POINT Old;
        // Each child draws from its own origin, clipped to its size: a child at (10,20) draws its
        // (0,0) at the parent's (10,20) and cannot paint outside its bounds.
        OffsetViewportOrgEx(DC, C->Left(), C->Top(), &Old);
        IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
        C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, Saved);
    }
}

void TWinControl::PaintTo(HDC DC, int X, int Y)
{
    HandleNeeded();
    int Saved = SaveDC(DC);
    // PrintWindow draws the window at the DC's origin, so moving the viewport origin places it at
    // (X,Y); the DC's state is restored afterwards.
    SetViewportOrgEx(DC, X, Y, nullptr);
    PrintWindow(FHandle, DC, 0);
    RestoreDC(DC, Saved);
}

void TWinControl::PaintHandler(TMessage& Message)
{
    // A DC in WParam is painted into as given. Without one, BeginPaint gets the window's own DC,
    // and the guard calls EndPaint even if painting throws.
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    PAINTSTRUCT PS;
    // A paint of our own gives its DC back however the painting ends.
    struct TEndPaint {
        const HWND& Wnd;
        PAINTSTRUCT* PS;
        ~TEndPaint()
        {
            if (PS)
                EndPaint(Wnd, PS);
        }
    } End{FHandle, DC ? nullptr : &PS};
    if (!DC)
        DC = BeginPaint(FHandle, &PS);
    PaintWindow(DC);
    PaintControls(DC, nullptr);
}

void TWinControl::MainWndProc(TMessage& Message)
{
    try {
        // Exceptions stop here and never go back through the OS's call into the window procedure;
        // they are reported through HandleControlException.
        WindowProc(Message);
    } catch (...) {
        HandleControlException(this);
    }
}

namespace {

// Records of the layer that follow some messages whichever class handles them: the control
// under the pointer, the capture, and the hint that input hides.
using TMessageNote = void (*)(TWinControl* Control, HWND Wnd, const TMessage& Message);

void NoteMouseLeave(TWinControl* Control, HWND, const TMessage&)
{
    // Runs when the pointer leaves the window: if the recorded mouse control is this control or
    // one of its children, it gets CM_MOUSELEAVE and the host is told the hint's control was left.
    if (gMouseControl && (gMouseControl == Control || gMouseControl->Parent() == Control)) {
        SetMouseControl(nullptr);
        if (gHost)
            gHost->HintMouseLeft();
    }
}

void NoteCancelMode(TWinControl* Control, HWND, const TMessage&)
{
    // A child holding the capture gets WM_CANCELMODE itself, so it ends its own mode. The record
    // is cleared first, so the child's handler finds no capture to drop.
    if (gCaptureControl && gCaptureControl != Control && gCaptureControl->Parent() == Control) {
        TControl* C = gCaptureControl;
        gCaptureControl = nullptr;
        C->Perform(WM_CANCELMODE, 0, 0);
    }
}

void NoteCaptureChanged(TWinControl* Control, HWND Wnd, const TMessage& Message)
{
    // WM_CAPTURECHANGED names the window gaining the capture; if it is another window, the record
    // for this control or its children is dropped.
    if (gCaptureControl && (gCaptureControl == Control || gCaptureControl->Parent() == Control) &&
        TWMCaptureChanged(const_cast<TMessage&>(Message)).NewCapture() != Wnd)
        gCaptureControl = nullptr;
}

void NoteKey(TWinControl*, HWND, const TMessage&)
{
    if (gHost)
        gHost->InputHidesHint();
}

} // namespace

void TWinControl::NoteMessage(const TMessage& Message)
{
    // Notes run for non-mouse messages before dispatch, and never stop a message from reaching its
    // handler.
    static const TMessageMap<TMessageNote> Notes{
        {WM_MOUSELEAVE, &NoteMouseLeave},
        {WM_CANCELMODE, &NoteCancelMode},
        {WM_CAPTURECHANGED, &NoteCaptureChanged},
        {WM_KEYDOWN, &NoteKey},
        {WM_SYSKEYDOWN, &NoteKey},
        {WM_KEYUP, &NoteKey},
        {WM_SYSKEYUP, &NoteKey},
        {WM_CHAR, &NoteKey},
    };
    if (const TMessageNote* Note = Notes.Find(Message.Msg))
        (*Note)(this, FHandle, Message);
}

void TWinControl::WndProc(TMessage& Message)
{
    if (IsMouseMessage(Message.Msg)) {
        // Windowless children get the mouse through their parent: the one holding the capture,
        // else the topmost enabled one under the pointer.
        TControl* Target = nullptr;
        // Capture held by a windowless child sends the message to that child. Capture held by this
        // control, or by any control outside it, leaves the message here. With no capture, the
        // enabled child under the pointer gets it, if there is one.
        TControl* Capture = gCaptureControl;
        if (Capture && Capture != this && Capture->Parent() == this)
            Target = Capture;
        else if (!Capture || Capture != this) {
            TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            if (!Capture)
                Target = ControlAtPos(P, false);
        }
        // Any button or other non-move mouse input hides the current hint.
        if (gHost && Message.Msg != WM_MOUSEMOVE && Message.Msg != WM_MOUSEHOVER)
            gHost->InputHidesHint();
        if (Message.Msg == WM_MOUSEMOVE) {
            TControl* Over = Target ? Target : this;
            // While another control holds the capture, the mouse control stays as it is, so no
            // enter or leave fires during a captured drag.
            if (!Capture || Capture == Over)
                SetMouseControl(Over);
            if (gHost)
                gHost->HintMouseMessage(Over, Message);
        }
        if (Target) {
            TMessage M = Message;
            // The position is made relative to the child: a child at (30,40) gets a message at
            // (35,50) as (5,10).
            M.LParam = PointToLParam(GET_X_LPARAM(Message.LParam) - Target->Left(),
                                     GET_Y_LPARAM(Message.LParam) - Target->Top());
            // The child's WindowProc is called directly, so the rest of the message, WParam
            // included, reaches it unchanged.
            Target->WindowProc(M);
            Message.Result = M.Result;
            return;
        }
    } else {
        NoteMessage(Message);
    }
    TControl::WndProc(Message);
}

bool TWinControl::WantsKey(WORD Key)
{
    // WM_GETDLGCODE goes through Perform, so a wrapped class answers it through DefaultHandler
    // when no handler does.
    LRESULT Code = Perform(WM_GETDLGCODE, 0, 0);
    // "All keys" are Enter and Esc besides the characters: Tab still moves the focus unless
    // the control asks for it.
    if ((Code & DLGC_WANTALLKEYS) && Key != VK_TAB)
        return true;
    if (Key == VK_TAB && (Code & DLGC_WANTTAB))
        return true;
    if ((Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) && (Code & DLGC_WANTARROWS))
        return true;
    // Last, the control may claim any key through CM_WANTSPECIALKEY; a nonzero answer keeps it.
    return Perform(CM_WANTSPECIALKEY, Key, 0) != 0;
}

namespace {

// The keys an edit control acts on itself: select all, the clipboard, undo, deleting and
// selecting to the start or end.
bool IsEditingKey(const TMessage& Message)
{
    // Only key presses count, and Alt combinations never do. Ctrl with A, C, V, X or Z counts,
    // Insert only with exactly one of Ctrl and Shift, Shift with Home or End, and Delete and
    // Backspace always.
    if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN)
        return false;
    TShiftState Shift = KeyDataToShiftState(Message.LParam);
    if (Shift.Contains(ssAlt))
        return false;
    const WORD Key = static_cast<WORD>(Message.WParam);
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
    if (Ctrl && !ShiftKey && (Key == 'A' || Key == 'C' || Key == 'V' || Key == 'X' || Key == 'Z'))
        return true;
    if (Key == VK_INSERT)
        return Ctrl != ShiftKey;
    if (ShiftKey && (Key == VK_HOME || Key == VK_END))
        return true;
    return Key == VK_DELETE || Key == VK_BACK;
}

} // namespace

bool TWinControl::IsMenuKey(TMessage& Message)
{
    TCustomForm* Form = GetParentForm(this);
    // An edit control in another window than the one whose menu would take the key (a floating
    // tool window, a dialog) keeps its editing keys: Ctrl+A there selects the field, not the
    // document behind. In the menu's own window the menu goes first.
    const bool OwnKey =
        FHandle && IsEditingKey(Message) && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
    const HWND Top = FHandle ? GetAncestor(FHandle, GA_ROOT) : nullptr;
    auto SameWindow = [Top](TCustomForm* F) {
        return F && F->HandleAllocated() && GetAncestor(F->Handle(), GA_ROOT) == Top;
    };
    // The form's shortcuts are tried first, unless an editing key comes from an edit in a
    // different top-level window; the host's shortcuts are tried next, under the same rule against
    // the main form's window.
    if (Form && (!OwnKey || SameWindow(Form)) && Form->IsShortCut(Message))
        return true;
    if (!gHost || (OwnKey && !SameWindow(gHost->MainForm())))
        return false;
    return gHost->IsShortCut(Message, Form);
}

bool TWinControl::DialogKey(TMessage& Message)
{
    WORD Key = static_cast<WORD>(Message.WParam);
    if (Message.Msg != WM_KEYDOWN)
        return false;
    // Only navigation and confirm keys take part. Any other key returns false at once and goes on
    // to the key events.
    if (Key != VK_TAB && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN &&
        Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_EXECUTE && Key != VK_CANCEL)
        return false;
    // A control that asks for the key through its dialog code keeps it.
    if (WantsKey(Key))
        return false;
    // Enter and Esc press a button once per press of the key. Its repeats press none: a key
    // held down after it closed a box (or opened one) would otherwise press the focused button
    // of the window beneath, and that one's next, in turn.
    const bool Repeated = (Message.LParam & (LPARAM(1) << 30)) != 0;
    if (Repeated && (Key == VK_RETURN || Key == VK_ESCAPE))
        return false;
    TCustomForm* Form = GetParentForm(this);
    // The form sends the key to its children through CM_DIALOGKEY; a control with no form
    // broadcasts it to its own children.
    TWinControl* Target = Form ? static_cast<TWinControl*>(Form) : this;
    return Target->Perform(CM_DIALOGKEY, Key, Message.LParam) != 0;
}

namespace {

// Runs a key event on the form first when it previews keys, then on the control; either may
// eat the key by setting it to 0. Otherwise the key, as the events left it, goes back into the
// message.
template <class K, class F> bool KeyEventsEat(TWinControl* Control, TMessage& Message, K Key, F Fire)
{
    TCustomForm* Form = GetParentForm(Control);
    // The form fires first only when KeyPreview is on; setting Key to 0 there stops the control
    // from seeing the key.
    if (Form && Form != Control && Form->KeyPreview) {
        Fire(Form, Key);
        if (Key == 0)
            return true;
    }
    Fire(Control, Key);
    if (Key == 0)
        return true;
    // The character goes back through unsigned char, so a byte such as 0xE9 becomes WParam 233,
    // not a sign-extended value.
    if constexpr (std::is_same_v<K, char>)
        Message.WParam = static_cast<unsigned char>(Key);
    else
        Message.WParam = Key;
    return false;
}

} // namespace

bool TWinControl::DoKeyDown(TMessage& Message)
{
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    return KeyEventsEat(this, Message, static_cast<WORD>(Message.WParam),
                        [Shift](TWinControl* C, WORD& Key) { C->KeyDown(Key, Shift); });
}

bool TWinControl::DoKeyPress(TMessage& Message)
{
    // The key events carry single-byte characters; others go straight on.
    if (Message.WParam > 0xFF)
        return false;
    return KeyEventsEat(this, Message, static_cast<char>(Message.WParam),
                        [](TWinControl* C, char& Key) { C->KeyPress(Key); });
}

bool TWinControl::DoKeyUp(TMessage& Message)
{
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    return KeyEventsEat(this, Message, static_cast<WORD>(Message.WParam),
                        [Shift](TWinControl* C, WORD& Key) { C->KeyUp(Key, Shift); });
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    if (ControlState.Contains(csAlignmentNeeded) || !FControls.empty() || !FWinControls.empty())
        Realign();
}

void TWinControl::WMPaint(TWMPaint Message)
{
    PaintHandler(Message);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd Message)
{
    RECT R;
    GetClientRect(FHandle, &R);
    HBRUSH Brush = CreateSolidBrush(ColorToColorRef(FColor));
    FillRect(Message.DC(), &R, Brush);
    DeleteObject(Brush);
    Message.Result = 1;
}

bool TWinControl::CommandKey(TMessage& Message)
{
    if (!IsMenuKey(Message) && !DialogKey(Message))
        return false;
    // The key was a command: the character it typed goes nowhere.
    MSG Char;
    // Every WM_CHAR and WM_SYSCHAR already queued for this window is removed, and Result 1 marks
    // the key as handled.
    while (FHandle && PeekMessage(&Char, FHandle, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    }
    while (FHandle && PeekMessage(&Char, FHandle, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
    }
    Message.Result = 1;
    return true;
}

void TWinControl::WMKeyDown(TWMKeyDown Message)
{
    // Command keys come first, then the key events; the class sees the key only if neither took
    // it.
    if (!CommandKey(Message) && !DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TWMSysKeyDown Message)
{
    if (!CommandKey(Message) && !DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMChar(TWMChar Message)
{
    if (!DoKeyPress(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysChar(TWMSysChar Message)
{
    // Alt and a letter: the control whose caption has that accelerator takes it.
    if (TCustomForm* Form = GetParentForm(this)) {
        // A nonzero answer from the form means some control took the accelerator; Result 0 then
        // tells the OS the character was handled.
        if (Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
            Message.Result = 0;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TWMKeyUp Message)
{
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TWMSysKeyUp Message)
{
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSetFocus(TWMSetFocus Message)
{
    // The form records the focused control before the class procedure sees the focus.
    if (TCustomForm* Form = GetParentForm(this); Form && Form != this)
        Form->SetFocusedControl(this);
    DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TWMSetCursor Message)
{
    // Only the client area of this window is handled. A screen-wide cursor other than crDefault
    // wins; otherwise the cursor of the child under the pointer, then this control's own. If
    // everything is crDefault, the class procedure picks the class cursor.
    if (Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
        TCursor C = ScreenInstance()->Cursor();
        if (C == crDefault) {
            POINT P;
            GetCursorPos(&P);
            ::ScreenToClient(FHandle, &P);
            TControl* Child = ControlAtPos(P, false);
            C = Child ? Child->Cursor() : FCursor;
            if (C == crDefault)
                C = FCursor;
        }
        if (C != crDefault) {
            ::SetCursor(ScreenInstance()->Cursors(C));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged Message)
{
    DefaultHandler(Message);
    // Picks up moves and sizes not made through SetBounds, such as user sizing; during SetBounds
    // or UpdateBounds the flag skips this.
    if (!FUpdatingBounds) {
        int OldW = FWidth, OldH = FHeight;
        TRect Old = BoundsRect();
        UpdateBoundsFromWindow();
        if (!(Old == BoundsRect()))
            RequestAlign();
        if (FWidth != OldW || FHeight != OldH)
            SizeChanged();
    }
}

void TWinControl::WMSetText(TWMSetText Message)
{
    DefaultHandler(Message);
    // FText follows the window text, so the control still has it when the window is gone.
    FText = Message.Text() ? Message.Text() : "";
}

bool TWinControl::ReflectToChild(TMessage& Message)
{
    // For WM_COMMAND, scroll and colour messages, LParam holds the child window. For WM_NOTIFY it
    // points to a header whose first field is the sending window. Draw and measure item are never
    // reflected and always go to DefaultHandler.
    HWND Child = reinterpret_cast<HWND>(Message.LParam);
    if (Message.Msg == WM_NOTIFY && Message.LParam)
        Child = *reinterpret_cast<HWND*>(Message.LParam);
    if (Message.Msg == WM_DRAWITEM || Message.Msg == WM_MEASUREITEM)
        Child = nullptr;
    TWinControl* C = FindControl(Child);
    // Messages from windows not in the table, from no window (for example the control's own scroll
    // bars), or from this control itself are not reflected.
    if (!C || C == this)
        return false;
    // The child gets the message again, numbered CN_BASE plus the original number, so it handles
    // its own notifications; its Result is what the parent returns.
    Message.Result = C->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return true;
}

void TWinControl::WMCommand(TWMCommand Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::WMNotify(TMessage& Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::WMHScroll(TWMHScroll Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::WMVScroll(TWMVScroll Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::WMDrawItem(TMessage& Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::WMMeasureItem(TMessage& Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::WMCtlColor(TWMCtlColor Message)
{
    if (!ReflectToChild(Message))
        DefaultHandler(Message);
}

void TWinControl::CNCtlColor(TWMCtlColor Message)
{
    // A child window asks how to draw itself: in the control's font colour on its colour.
    SetTextColor(Message.ChildDC(), ColorToColorRef(FFont->Color()));
    SetBkColor(Message.ChildDC(), ColorToColorRef(FColor));
    // The brush is kept in FBrush rather than made per call, because the OS keeps using the
    // returned brush after the message; its colour is refreshed each time.
    if (!FBrush)
        FBrush = new TBrush();
    FBrush->SetColor(FColor);
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::CMEnabledChanged(TMessage& Message)
{
    // The window's enabled state follows FEnabled before the repaint.
    if (FHandle)
        EnableWindow(FHandle, FEnabled);
    TControl::CMEnabledChanged(Message);
}

void TWinControl::CMVisibleChanged(TMessage&)
{
    // Before the window goes: a form whose focused control is inside moves the keyboard on (to
    // its active document when it is a frame) instead of leaving it nowhere.
    if (!FVisible && FParent)
        if (TCustomForm* Form = GetParentForm(this))
            Form->DefocusControl(this);
    UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&)
{
    // Only shows or hides the window: no move, resize, z-order change or activation.
    if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                         (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMFontChanged(TMessage& Message)
{
    SendFontToWindow();
    TControl::CMFontChanged(Message);
    // After repainting, children following the parent's font are told, so they copy the new font.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& Message)
{
    TControl::CMColorChanged(Message);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&)
{
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMTextChanged(TMessage& Message)
{
    if (FHandle)
        SetWindowText(FHandle, FText.c_str());
    TControl::CMTextChanged(Message);
}

void TWinControl::CMDialogKey(TCMDialogKey Message)
{
    // These system-wide and dialog messages are passed down to every child in Controls order,
    // stopping at the first that answers.
    Broadcast(Message);
}

void TWinControl::CMDialogChar(TCMDialogChar Message)
{
    Broadcast(Message);
}

void TWinControl::CMFocusChanged(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMSysColorChange(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMWinIniChange(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMFontChange(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMTimeChange(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMEnter(TCMEnter)
{
    DoEnter();
}

void TWinControl::CMExit(TCMExit)
{
    DoExit();
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    // With a window, unhandled messages go to the saved class procedure; without one, a windowless
    // control's text answers apply.
    if (FHandle) {
        WNDPROC Proc = FDefWndProc ? FDefWndProc : &::DefWindowProc;
        Message.Result = Proc(FHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TControl::DefaultHandler(Message);
}

std::string TWinControl::GetText() const
{
    // While a window exists its text is the one that counts; FText is used only when there is
    // none.
    if (FHandle)
        return GetWindowTextString(FHandle);
    return FText;
}

void TWinControl::SetTextBuf(const std::string& Value)
{
    FText = Value;
    // The window's text is kept in step at once; CMTextChanged sets it again through its own path.
    if (FHandle)
        SetWindowText(FHandle, Value.c_str());
}

// ---- Canvases ---------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas()
{
    // Releases a DC the canvas may still hold, so no window keeps a DC from a deleted canvas.
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value)
{
    if (FControl == Value)
        return;
    // A DC got for the old control would draw on the wrong window, so it is released first.
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::CreateHandle()
{
    if (!FControl)
        return;
    // A windowed control draws on its own window. A windowless one draws on its parent's window,
    // with the origin moved to its position and drawing clipped to its size, and without a parent
    // it gets no DC.
    if (TWinControl* W = dynamic_cast<TWinControl*>(FControl)) {
        FWindowHandle = W->Handle();
        FDeviceContext = GetDC(FWindowHandle);
    } else if (FControl->Parent()) {
        FWindowHandle = FControl->Parent()->Handle();
        FDeviceContext = GetDC(FWindowHandle);
        if (FDeviceContext) {
            SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
            IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
        }
    }
    if (FDeviceContext) {
        SetHandle(FDeviceContext);
        // Registered so DestroyHandle and FreeDeviceContexts can find and release the DC.
        gCanvasesWithDC.insert(this);
    }
}

void TControlCanvas::FreeHandle()
{
    if (!FDeviceContext)
        return;
    // The handle is detached from the canvas before ReleaseDC, so the canvas never holds a
    // released DC.
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
    gCanvasesWithDC.erase(this);
}

void FreeDeviceContexts()
{
    for (TControlCanvas* Canvas :
         std::vector<TControlCanvas*>(gCanvasesWithDC.begin(), gCanvasesWithDC.end()))
        if (Canvas->LockCount() == 0)
            Canvas->FreeHandle();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas())
{
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl()
{
    delete FCanvas;
}

TCanvasPaintScope::TCanvasPaintScope(TControlCanvas* Canvas, HDC DC) : FCanvas(Canvas)
{
    // The canvas gives back any DC of its own, is locked so FreeDeviceContexts leaves it alone,
    // and borrows the paint DC. The destructor detaches that DC without releasing it, because it
    // belongs to the painter.
    FCanvas->FreeHandle();
    FCanvas->Lock();
    FCanvas->SetHandle(DC);
}

TCanvasPaintScope::~TCanvasPaintScope()
{
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
}

void TGraphicControl::WMPaint(TWMPaint Message)
{
    // Paints only into a DC supplied with the message, such as one from the parent's
    // PaintControls; without one the message goes to DefaultHandler.
    if (!Message.DC()) {
        DefaultHandler(Message);
        return;
    }
    TCanvasPaintScope Scope(FCanvas, Message.DC());
    Paint();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas())
{
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl()
{
    // The canvas may hold a DC of our window; give it back before the window goes.
    FCanvas->FreeHandle();
    delete FCanvas;
    FCanvas = nullptr;
}

void TCustomControl::PaintWindow(HDC DC)
{
    TCanvasPaintScope Scope(FCanvas, DC);
    Paint();
}

// ---- THintWindow ------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Set directly, not through the setters, so nothing is sent or repainted during construction;
    // the window starts hidden in tooltip colours.
    FVisible = false;
    FColor = clInfoBk;
    FParentFont = false;
    Canvas()->Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // A top-level popup with no parent window, topmost and never activated, so showing a hint does
    // not take focus from the application.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    Params.ClassStyle |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint)
{
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(Font());
    int W = 0, H = 0;
    std::size_t Start = 0;
    // One line per CR LF (or LF) of the hint text.
    while (Start <= AHint.size()) {
        std::size_t End = AHint.find('\n', Start);
        std::string Line = AHint.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        TSize S = Measure.Canvas()->TextExtent(Line.empty() ? " " : Line);
        W = std::max(W, static_cast<int>(S.cx));
        H += S.cy;
        if (End == std::string::npos)
            break;
        Start = End + 1;
    }
    if (MaxWidth > 0)
        W = std::min(W, MaxWidth);
    return Rect(0, 0, W + 6, H + 2);
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint)
{
    FText = AHint;
    HandleNeeded();
    if (FHandle)
        SetWindowText(FHandle, AHint.c_str());
    FLeft = Rect.left;
    FTop = Rect.top;
    FWidth = Rect.right - Rect.left;
    FHeight = Rect.bottom - Rect.top;
    // The window is placed and shown at the given rectangle without being activated; the fields
    // are set directly, so no alignment or resize runs.
    SetWindowPos(FHandle, HWND_TOPMOST, FLeft, FTop, FWidth, FHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FVisible = true;
    Invalidate();
}

void THintWindow::ReleaseHandle()
{
    FVisible = false;
    // Hiding a hint destroys its window; the next ActivateHint makes a new one.
    DestroyHandle();
}

void THintWindow::Paint()
{
    TRect R = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(R);
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetColor(clInfoText);
    // Text starts at x=2 and y=1, inside the padding CalcHintRect adds, and lines are split the
    // same way so the measured and drawn sizes agree.
    int Y = 1;
    std::size_t Start = 0;
    while (Start <= FText.size()) {
        std::size_t End = FText.find('\n', Start);
        std::string Line = FText.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->TextOut(2, Y, Line);
        Y += Canvas()->TextHeight(Line.empty() ? " " : Line);
        if (End == std::string::npos)
            break;
        Start = End + 1;
    }
}

// ---- Published properties ---------------------------------------------------------------------

TW_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient");
// Names the values of these enumerated types for the published properties.
TW_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle");
TW_ENUM(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble");
TW_ENUM(TDragMode, "dmManual", "dmAutomatic");
TW_ENUM(TBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin");
TW_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth");

namespace {
// Runs once at static initialization through an immediately called lambda; the resulting flag is
// never read.
const bool CursorIdentsRegistered = [] {
    RegisterIdents("TCursor",
                   {{"crDefault", crDefault},     {"crNone", crNone},           {"crArrow", crArrow},
                    {"crCross", crCross},         {"crIBeam", crIBeam},         {"crSizeNESW", crSizeNESW},
                    {"crSizeNS", crSizeNS},       {"crSizeNWSE", crSizeNWSE},   {"crSizeWE", crSizeWE},
                    {"crUpArrow", crUpArrow},     {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
                    {"crNoDrop", crNoDrop},       {"crHSplit", crHSplit},       {"crVSplit", crVSplit},
                    {"crMultiDrag", crMultiDrag}, {"crSQLWait", crSQLWait},     {"crNo", crNo},
                    {"crAppStart", crAppStart},   {"crHelp", crHelp},           {"crHandPoint", crHandPoint},
                    {"crSizeAll", crSizeAll}});
    RegisterEventType<TMouseEvent>("TMouseEvent");
    RegisterEventType<TMouseMoveEvent>("TMouseMoveEvent");
    RegisterEventType<TKeyEvent>("TKeyEvent");
    RegisterEventType<TKeyPressEvent>("TKeyPressEvent");
    RegisterEventType<TDragOverEvent>("TDragOverEvent");
    RegisterEventType<TDragDropEvent>("TDragDropEvent");
    RegisterEventType<TEndDragEvent>("TEndDragEvent");
    return true;
}();
} // namespace

// Binds message numbers to TControl handlers and names the published properties with their getters
// and setters.
TW_PUBLISH(TControl, TComponent)
{
    Cls.Message(WM_LBUTTONDOWN, &TControl::WMLButtonDown);
    Cls.Message(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk);
    Cls.Message(WM_RBUTTONDOWN, &TControl::WMRButtonDown);
    Cls.Message(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk);
    Cls.Message(WM_MBUTTONDOWN, &TControl::WMMButtonDown);
    Cls.Message(WM_MBUTTONDBLCLK, &TControl::WMMButtonDblClk);
    Cls.Message(WM_LBUTTONUP, &TControl::WMLButtonUp);
    Cls.Message(WM_RBUTTONUP, &TControl::WMRButtonUp);
    Cls.Message(WM_MBUTTONUP, &TControl::WMMButtonUp);
    Cls.Message(WM_MOUSEMOVE, &TControl::WMMouseMove);
    Cls.Message(WM_CANCELMODE, &TControl::WMCancelMode);
    Cls.Message(CM_MOUSEENTER, &TControl::CMMouseEnter);
    Cls.Message(CM_MOUSELEAVE, &TControl::CMMouseLeave);
    Cls.Message(CM_HITTEST, &TControl::CMHitTest);
    Cls.Message(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged);
    Cls.Message(CM_FONTCHANGED, &TControl::CMFontChanged);
    Cls.Message(CM_COLORCHANGED, &TControl::CMColorChanged);
    Cls.Message(CM_TEXTCHANGED, &TControl::CMTextChanged);
    Cls.Message(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged);
    Cls.Message(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged);
    Cls.Message(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged);
    Cls.Message(CM_VISIBLECHANGED, &TControl::CMVisibleChanged);
    Cls.Message(CM_CURSORCHANGED, &TControl::CMCursorChanged);
    Cls.Message(CM_SHOWHINTCHANGED, &TControl::CMShowHintChanged);
    Cls.Message(CM_CANCELMODE, &TControl::CMCancelMode);
    Cls.Message(CM_DIALOGKEY, &TControl::CMDialogKey);
    Cls.Message(CM_DIALOGCHAR, &TControl::CMDialogChar);
    Cls.Message(CM_FOCUSCHANGED, &TControl::CMFocusChanged);
    Cls.Message(CM_SYSCOLORCHANGE, &TControl::CMSysColorChange);
    Cls.Message(CM_SHOWINGCHANGED, &TControl::CMShowingChanged);
    Cls.Message(CM_ENTER, &TControl::CMEnter);
    Cls.Message(CM_EXIT, &TControl::CMExit);
    Cls.Message(CM_HINTSHOW, &TControl::CMHintShow);

    Cls.Int("Left", &TControl::Left, &TControl::SetLeft);
    Cls.Int("Top", &TControl::Top, &TControl::SetTop);
    Cls.Int("Width", &TControl::Width, &TControl::SetWidth);
    Cls.Int("Height", &TControl::Height, &TControl::SetHeight);
    Cls.Enum("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    Cls.Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    Cls.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    Cls.Str("Caption", &TControl::Caption, &TControl::SetCaption);
    Cls.Str("Text", &TControl::Text, &TControl::SetText);
    Cls.Color("Color", &TControl::Color, &TControl::SetColor);
    Cls.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
    Cls.Object("Font", &TControl::Font, &TControl::SetFont);
    Cls.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    Cls.Cursor("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
    Cls.Str("Hint", &TControl::Hint, &TControl::SetHint);
    Cls.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
    Cls.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    Cls.Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    Cls.Event("OnClick", &TControl::OnClick);
    Cls.Event("OnDblClick", &TControl::OnDblClick);
    Cls.Event("OnMouseDown", &TControl::OnMouseDown);
    Cls.Event("OnMouseMove", &TControl::OnMouseMove);
    Cls.Event("OnMouseUp", &TControl::OnMouseUp);
    Cls.Event("OnResize", &TControl::OnResize);
    Cls.Enum("DragMode", &TControl::DragMode).Default(dmManual);
    Cls.Cursor("DragCursor", &TControl::DragCursor).Default(crDrag);
    Cls.Event("OnDragDrop", &TControl::OnDragDrop);
    Cls.Event("OnDragOver", &TControl::OnDragOver);
    Cls.Event("OnStartDrag", &TControl::OnStartDrag);
    Cls.Event("OnEndDrag", &TControl::OnEndDrag);
    Cls.Bool("Ctl3D", &TControl::Ctl3D).Default(true);
    Cls.Bool("ParentCtl3D", &TControl::ParentCtl3D).Default(true);
    Cls.Int("HelpContext", &TControl::HelpContext).Default(0);
}

// TWinControl handlers bound to the same numbers as TControl's call the TControl versions
// themselves where both should run.
TW_PUBLISH(TWinControl, TControl)
{
    Cls.Message(WM_PAINT, &TWinControl::WMPaint);
    Cls.Message(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd);
    Cls.Message(WM_KEYDOWN, &TWinControl::WMKeyDown);
    Cls.Message(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown);
    Cls.Message(WM_CHAR, &TWinControl::WMChar);
    Cls.Message(WM_SYSCHAR, &TWinControl::WMSysChar);
    Cls.Message(WM_KEYUP, &TWinControl::WMKeyUp);
    Cls.Message(WM_SYSKEYUP, &TWinControl::WMSysKeyUp);
    Cls.Message(WM_SETFOCUS, &TWinControl::WMSetFocus);
    Cls.Message(WM_SETCURSOR, &TWinControl::WMSetCursor);
    Cls.Message(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged);
    Cls.Message(WM_SETTEXT, &TWinControl::WMSetText);
    Cls.Message(WM_COMMAND, &TWinControl::WMCommand);
    Cls.Message(WM_NOTIFY, &TWinControl::WMNotify);
    Cls.Message(WM_HSCROLL, &TWinControl::WMHScroll);
    Cls.Message(WM_VSCROLL, &TWinControl::WMVScroll);
    Cls.Message(WM_DRAWITEM, &TWinControl::WMDrawItem);
    Cls.Message(WM_MEASUREITEM, &TWinControl::WMMeasureItem);
    Cls.Message({WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLORLISTBOX},
                &TWinControl::WMCtlColor);
    Cls.Message({CN_CTLCOLOREDIT, CN_CTLCOLORSTATIC, CN_CTLCOLORBTN, CN_CTLCOLORLISTBOX},
                &TWinControl::CNCtlColor);
    Cls.Message(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged);
    Cls.Message(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged);
    Cls.Message(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged);
    Cls.Message(CM_FONTCHANGED, &TWinControl::CMFontChanged);
    Cls.Message(CM_COLORCHANGED, &TWinControl::CMColorChanged);
    Cls.Message(CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged);
    Cls.Message(CM_TEXTCHANGED, &TWinControl::CMTextChanged);
    Cls.Message(CM_DIALOGKEY, &TWinControl::CMDialogKey);
    Cls.Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar);
    Cls.Message(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged);
    Cls.Message(CM_SYSCOLORCHANGE, &TWinControl::CMSysColorChange);
    Cls.Message(CM_WININICHANGE, &TWinControl::CMWinIniChange);
    Cls.Message(CM_FONTCHANGE, &TWinControl::CMFontChange);
    Cls.Message(CM_TIMECHANGE, &TWinControl::CMTimeChange);
    Cls.Message(CM_ENTER, &TWinControl::CMEnter);
    Cls.Message(CM_EXIT, &TWinControl::CMExit);

    Cls.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
    Cls.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
    Cls.Event("OnKeyDown", &TWinControl::OnKeyDown);
    Cls.Event("OnKeyPress", &TWinControl::OnKeyPress);
    Cls.Event("OnKeyUp", &TWinControl::OnKeyUp);
    Cls.Event("OnEnter", &TWinControl::OnEnter);
    Cls.Event("OnExit", &TWinControl::OnExit);
}

TW_PUBLISH(TGraphicControl, TControl)
{
    // Binds WM_PAINT so windowless graphic controls paint through their canvas when the parent's
    // PaintControls sends it.
    Cls.Message(WM_PAINT, &TGraphicControl::WMPaint);
}
TW_PUBLISH(TCustomControl, TWinControl) {}
TW_PUBLISH(THintWindow, TCustomControl) {}
