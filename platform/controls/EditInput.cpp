// The edit window's answers to the clipboard messages and to input: the mouse placing the caret
// and selecting, keys moving the caret or standing for clipboard commands, typed characters.
#include "platform/controls/StdEditPrivate.h"

namespace StdEditPrivate {

namespace {

// Only caret-moving keys and Delete map; 0 for any other key makes WMKeyDown ignore it.
int QtKeyOf(int Vk)
{
    switch (Vk) {
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_DELETE:
        return Qt::Key_Delete;
    default:
        return 0;
    }
}

bool CtrlDown()
{
    // GetKeyState is negative while the key is down.
    return GetKeyState(VK_CONTROL) < 0;
}

bool ShiftDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

// A key for the view's own handling (caret movement, Delete); true when the text changed.
bool SendKeyToView(TEditState* S, int QtKey, Qt::KeyboardModifiers Mods)
{
    bool Changed = false;
    S->View->Key(QtKey, Mods, Changed);
    return Changed;
}

// Only Shift and Ctrl are passed on; any other modifier is dropped.
Qt::KeyboardModifiers Modifiers()
{
    Qt::KeyboardModifiers M;
    if (ShiftDown())
        M |= Qt::ShiftModifier;
    if (CtrlDown())
        M |= Qt::ControlModifier;
    return M;
}

} // namespace

// ---- clipboard ----

LRESULT WMCopy(TEditCall& C)
{
    Copy(C.S);
    return 0;
}

LRESULT WMCut(TEditCall& C)
{
    // A read-only edit neither copies nor deletes on cut.
    if (C.S->ReadOnly())
        return 0;
    Copy(C.S);
    DeleteSelection(C.S, true);
    return 0;
}

LRESULT WMClear(TEditCall& C)
{
    if (!C.S->ReadOnly())
        DeleteSelection(C.S, true);
    return 0;
}

LRESULT WMPaste(TEditCall& C)
{
    if (!C.S->ReadOnly())
        Paste(C.S);
    return 0;
}

// ---- input ----

LRESULT WMLButtonDown(TEditCall& C)
{
    TEditState* S = C.S;
    // Focus is taken before the caret is placed.
    if (GetFocus() != C.Wnd)
        SetFocus(C.Wnd);
    int Pos = S->ClientToPos(GET_X_LPARAM(C.LParam), GET_Y_LPARAM(C.LParam));
    // A double-click selects the word at the point and starts no drag.
    if (C.Msg == WM_LBUTTONDBLCLK) {
        QTextCursor Cur = S->View->Cursor();
        Cur.setPosition(Pos);
        Cur.select(QTextCursor::WordUnderCursor);
        S->View->SetCursor(Cur);
    } else {
        // With Shift held the selection keeps its anchor and extends to the point; capture keeps
        // mouse moves coming while dragging outside the window.
        S->View->SetCursor((C.WParam & MK_SHIFT) ? S->View->Cursor().anchor() : Pos, Pos);
        S->Dragging = true;
        SetCapture(C.Wnd);
    }
    Refresh(S, true);
    return 0;
}

LRESULT WMMouseMove(TEditCall& C)
{
    TEditState* S = C.S;
    // Moves extend the selection only during a drag with the left button still down.
    if (S->Dragging && (C.WParam & MK_LBUTTON)) {
        int Pos = S->ClientToPos(GET_X_LPARAM(C.LParam), GET_Y_LPARAM(C.LParam));
        if (S->View->Cursor().position() != Pos) {
            S->View->SetCursor(S->View->Cursor().anchor(), Pos);
            Refresh(S, true);
        }
    }
    return C.Default();
}

LRESULT WMLButtonUp(TEditCall& C)
{
    if (C.S->Dragging) {
        C.S->Dragging = false;
        if (GetCapture() == C.Wnd)
            ReleaseCapture();
    }
    return 0;
}

LRESULT WMCaptureChanged(TEditCall& C)
{
    // With capture lost the drag ends, so later moves do not select.
    C.S->Dragging = false;
    return 0;
}

LRESULT WMKeyDown(TEditCall& C)
{
    TEditState* S = C.S;
    HWND Wnd = C.Wnd;
    int Vk = static_cast<int>(C.WParam);
    bool Ctrl = CtrlDown(), Shift = ShiftDown();
    // Ctrl shortcuts are sent back through EditProc as messages, so they pass the same read-only
    // checks; Ctrl+A selects from 0 to the end.
    if (Ctrl && !Shift) {
        switch (Vk) {
        case 'C':
        case VK_INSERT:
            return EditProc(Wnd, WM_COPY, 0, 0);
        case 'X':
            return EditProc(Wnd, WM_CUT, 0, 0);
        case 'V':
            return EditProc(Wnd, WM_PASTE, 0, 0);
        case 'Z':
            return EditProc(Wnd, EM_UNDO, 0, 0);
        case 'A':
            return EditProc(Wnd, EM_SETSEL, 0, -1);
        default:
            break;
        }
    }
    // Shift+Insert pastes and Shift+Delete cuts.
    if (Shift && !Ctrl && Vk == VK_INSERT)
        return EditProc(Wnd, WM_PASTE, 0, 0);
    if (Shift && !Ctrl && Vk == VK_DELETE)
        return EditProc(Wnd, WM_CUT, 0, 0);
    int Key = QtKeyOf(Vk);
    if (!Key)
        return 0;
    if (Key == Qt::Key_Delete && S->ReadOnly())
        return 0;
    // A single-line edit turns Up and Page Up into Left, Down and Page Down into Right.
    if (!S->Multi() &&
        (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown))
        Key = (Key == Qt::Key_Up || Key == Qt::Key_PageUp) ? Qt::Key_Left : Qt::Key_Right;
    const TEditing Editing(S);
    // A key that changed the text is reported as a user change; one that only moved the caret just
    // refreshes.
    if (SendKeyToView(S, Key, Modifiers()))
        TextChanged(S, true);
    else
        RefreshEdited(S);
    return 0;
}

LRESULT WMChar(TEditCall& C)
{
    TEditState* S = C.S;
    auto Ch = static_cast<char32_t>(C.WParam);
    // Character 8 is Backspace, handed to the view with Ctrl if held.
    if (Ch == 8) {
        if (S->ReadOnly())
            return 0;
        const TEditing Editing(S);
        if (SendKeyToView(S, Qt::Key_Backspace, CtrlDown() ? Qt::ControlModifier : Qt::NoModifier))
            TextChanged(S, true);
        return 0;
    }
    if (S->ReadOnly())
        return 0;
    // Enter and Tab go in only when multi-line; a single-line edit drops them.
    if (Ch == '\r' || Ch == '\n') {
        if (S->Multi())
            InsertText(S, QString(QChar('\n')), true);
        return 0;
    }
    if (Ch == '\t') {
        if (S->Multi())
            InsertText(S, QString(QChar('\t')), true);
        return 0;
    }
    // Other control characters, DEL and values past the Unicode range are dropped; with ES_NUMBER
    // only digits get through.
    if (Ch < 32 || Ch == 127 || Ch > 0x10FFFF)
        return 0;
    if ((S->Style() & ES_NUMBER) && (Ch < '0' || Ch > '9'))
        return 0;
    InsertText(S, QString::fromUcs4(&Ch, 1), true);
    return 0;
}

LRESULT AnswerZero(TEditCall&)
{
    return 0;
}

} // namespace StdEditPrivate
