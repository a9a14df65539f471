#include "platform/controls/ControlsPrivate.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace ControlsPrivate {

std::unordered_map<HWND, TWinControl*>& ControlTable()
{
    static std::unordered_map<HWND, TWinControl*> Table;
    return Table;
}

TWinControl* gCreatingControl = nullptr;
TControl* gCaptureControl = nullptr;
TControl* gMouseControl = nullptr;
TApplicationHost* gHost = nullptr;
TDragRecord gDrag;
std::unordered_set<TControlCanvas*> gCanvasesWithDC;

bool IsMouseMessage(UINT Msg)
{
    return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL;
}

bool PtIn(const TRect& R, const TPoint& P)
{
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

bool RectsIntersect(const TRect& A, const TRect& B)
{
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

void SetMouseControl(TControl* Control)
{
    if (Control == gMouseControl)
        return;
    TControl* Old = gMouseControl;
    gMouseControl = Control;
    if (Old)
        Old->Perform(CM_MOUSELEAVE, 0, 0);
    if (Control && gMouseControl == Control) {
        Control->Perform(CM_MOUSEENTER, 0, 0);
        // Ask for WM_MOUSELEAVE when the pointer leaves the window under it.
        TWinControl* Win = dynamic_cast<TWinControl*>(Control);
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

std::unordered_map<HWND, WNDPROC>& DyingWindows()
{
    static std::unordered_map<HWND, WNDPROC> M;
    return M;
}

} // namespace ControlsPrivate

using namespace ControlsPrivate;

// ---- Helpers ----------------------------------------------------------------------------------

TShiftState KeysToShiftState(WORD Keys)
{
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
    std::size_t Bar = Hint.find('|');
    return Bar == std::string::npos ? Hint : Hint.substr(0, Bar);
}

std::string GetLongHint(const std::string& Hint)
{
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
    TWinControl* Win = FindVCLWindow(Pos);
    if (!Win)
        return nullptr;
    TPoint P = Win->ScreenToClient(Pos);
    if (TControl* C = Win->ControlAtPos(P, AllowDisabled))
        return C;
    return Win;
}

LRESULT TWinControlAccess::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TWinControl* Control = FindControl(Wnd);
    if (!Control && gCreatingControl) {
        Control = gCreatingControl;
        gCreatingControl = nullptr;
        Control->FHandle = Wnd;
        ControlTable()[Wnd] = Control;
    }
    if (!Control) {
        auto Dying = DyingWindows().find(Wnd);
        WNDPROC Proc = Dying != DyingWindows().end() && Dying->second ? Dying->second : &::DefWindowProc;
        return Proc(Wnd, Msg, WParam, LParam);
    }
    TMessage M{Msg, WParam, LParam, 0};
    Control->MainWndProc(M);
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

// ---- Published properties ---------------------------------------------------------------------

TW_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient");
TW_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle");
TW_ENUM(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble");
TW_ENUM(TDragMode, "dmManual", "dmAutomatic");
TW_ENUM(TBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin");
TW_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth");

namespace {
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
    Cls.Message(WM_PAINT, &TGraphicControl::WMPaint);
}
TW_PUBLISH(TCustomControl, TWinControl) {}
TW_PUBLISH(THintWindow, TCustomControl) {}
