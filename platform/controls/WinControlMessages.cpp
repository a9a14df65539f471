// TWinControl: the messages its window gets, keys and dialog keys first.

#include "platform/controls/ControlsPrivate.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>

using namespace ControlsPrivate;

namespace {

// Records of the layer that follow some messages whichever class handles them: the control
// under the pointer, the capture, and the hint that input hides.
using TMessageNote = void (*)(TWinControl* Control, HWND Wnd, const TMessage& Message);

void NoteMouseLeave(TWinControl* Control, HWND, const TMessage&)
{
    if (gMouseControl && (gMouseControl == Control || gMouseControl->Parent() == Control)) {
        SetMouseControl(nullptr);
        if (gHost)
            gHost->HintMouseLeft();
    }
}

void NoteCancelMode(TWinControl* Control, HWND, const TMessage&)
{
    if (gCaptureControl && gCaptureControl != Control && gCaptureControl->Parent() == Control) {
        TControl* C = gCaptureControl;
        gCaptureControl = nullptr;
        C->Perform(WM_CANCELMODE, 0, 0);
    }
}

void NoteCaptureChanged(TWinControl* Control, HWND Wnd, const TMessage& Message)
{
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
        TControl* Capture = gCaptureControl;
        if (Capture && Capture != this && Capture->Parent() == this)
            Target = Capture;
        else if (!Capture || Capture != this) {
            TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            if (!Capture)
                Target = ControlAtPos(P, false);
        }
        if (gHost && Message.Msg != WM_MOUSEMOVE && Message.Msg != WM_MOUSEHOVER)
            gHost->InputHidesHint();
        if (Message.Msg == WM_MOUSEMOVE) {
            TControl* Over = Target ? Target : this;
            if (!Capture || Capture == Over)
                SetMouseControl(Over);
            if (gHost)
                gHost->HintMouseMessage(Over, Message);
        }
        if (Target) {
            TMessage M = Message;
            M.LParam = PointToLParam(GET_X_LPARAM(Message.LParam) - Target->Left(),
                                     GET_Y_LPARAM(Message.LParam) - Target->Top());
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
    LRESULT Code = Perform(WM_GETDLGCODE, 0, 0);
    // "All keys" are Enter and Esc besides the characters: Tab still moves the focus unless
    // the control asks for it.
    if ((Code & DLGC_WANTALLKEYS) && Key != VK_TAB)
        return true;
    if (Key == VK_TAB && (Code & DLGC_WANTTAB))
        return true;
    if ((Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) && (Code & DLGC_WANTARROWS))
        return true;
    return Perform(CM_WANTSPECIALKEY, Key, 0) != 0;
}

namespace {

// The keys an edit control acts on itself: select all, the clipboard, undo, deleting and
// selecting to the start or end.
bool IsEditingKey(const TMessage& Message)
{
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
    if (Key != VK_TAB && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN &&
        Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_EXECUTE && Key != VK_CANCEL)
        return false;
    if (WantsKey(Key))
        return false;
    // Enter and Esc press a button once per press of the key. Its repeats press none: a key
    // held down after it closed a box (or opened one) would otherwise press the focused button
    // of the window beneath, and that one's next, in turn.
    if (TWMKey(Message).Repeated() && (Key == VK_RETURN || Key == VK_ESCAPE))
        return false;
    TCustomForm* Form = GetParentForm(this);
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
    if (Form && Form != Control && Form->KeyPreview) {
        Fire(Form, Key);
        if (Key == 0)
            return true;
    }
    Fire(Control, Key);
    if (Key == 0)
        return true;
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
    while (FHandle && PeekMessage(&Char, FHandle, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    }
    while (FHandle && PeekMessage(&Char, FHandle, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
    }
    Message.Result = 1;
    return true;
}

void TWinControl::WMKeyDown(TWMKeyDown Message)
{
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
    if (TCustomForm* Form = GetParentForm(this); Form && Form != this)
        Form->SetFocusedControl(this);
    DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TWMSetCursor Message)
{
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
    FText = Message.Text() ? Message.Text() : "";
}

bool TWinControl::ReflectToChild(TMessage& Message)
{
    HWND Child = reinterpret_cast<HWND>(Message.LParam);
    if (Message.Msg == WM_NOTIFY && Message.LParam)
        Child = *reinterpret_cast<HWND*>(Message.LParam);
    if (Message.Msg == WM_DRAWITEM || Message.Msg == WM_MEASUREITEM)
        Child = nullptr;
    TWinControl* C = FindControl(Child);
    if (!C || C == this)
        return false;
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
    if (!FBrush)
        FBrush = new TBrush();
    FBrush->SetColor(FColor);
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::CMEnabledChanged(TMessage& Message)
{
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
    if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                         (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMFontChanged(TMessage& Message)
{
    SendFontToWindow();
    TControl::CMFontChanged(Message);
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
    if (FHandle) {
        WNDPROC Proc = FDefWndProc ? FDefWndProc : &::DefWindowProc;
        Message.Result = Proc(FHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TControl::DefaultHandler(Message);
}

std::string TWinControl::GetText() const
{
    if (FHandle)
        return GetWindowTextString(FHandle);
    return FText;
}

void TWinControl::SetTextBuf(const std::string& Value)
{
    FText = Value;
    if (FHandle)
        SetWindowText(FHandle, Value.c_str());
}
