// The "EDIT" window procedure: one function per message, found in a table. The clipboard and
// input messages are answered in EditInput.cpp.
#include "platform/controls/StdEditPrivate.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace StdEditPrivate {

namespace {

// Notifying is cleared only while the creation caption goes in and is then put back, so SetText
// runs with it off without losing the caller's setting. A missing or empty caption leaves the text
// as it is. Layout runs in either case.
LRESULT WMCreate(TEditCall& C)
{
    TEditState* S = C.S;
    auto* CS = reinterpret_cast<CREATESTRUCT*>(C.LParam);
    bool Saved = S->Notifying;
    S->Notifying = false;
    if (CS && CS->lpszName && *CS->lpszName)
        SetText(S, CS->lpszName);
    S->Notifying = Saved;
    Layout(S);
    return 0;
}

// The default handling runs first, while the window still has its entry in Edits(). The entry is
// erased after that, and the default result is returned.
LRESULT WMNCDestroy(TEditCall& C)
{
    LRESULT R = C.Default();
    Edits().erase(C.Wnd);
    return R;
}

// Layout comes first so that the scroll bars and the caret are worked out from the new size. The
// whole client area is then invalidated without erasing.
LRESULT WMSize(TEditCall& C)
{
    Layout(C.S);
    SyncScrollBars(C.S);
    UpdateCaret(C.S);
    InvalidateRect(C.Wnd, nullptr, FALSE);
    return 0;
}

LRESULT WMStyleChanged(TEditCall& C)
{
    ApplyAlignment(C.S);
    Layout(C.S);
    InvalidateRect(C.Wnd, nullptr, FALSE);
    return 0;
}

// A null font in WParam falls back to the stock system font. The caret is remade at the new line
// height only while focused, since WMSetFocus creates the caret and WMKillFocus destroys it.
LRESULT WMSetFont(TEditCall& C)
{
    TEditState* S = C.S;
    S->Font = reinterpret_cast<HFONT>(C.WParam);
    if (!S->Font)
        S->Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    ApplyFont(S);
    Layout(S);
    if (S->Focused) {
        CreateCaret(C.Wnd, nullptr, 1, static_cast<int>(std::lround(S->LineHeight())));
        ShowCaret(C.Wnd);
    }
    Refresh(S, false);
    return 0;
}

LRESULT WMEnable(TEditCall& C)
{
    // Grey text while disabled.
    InvalidateRect(C.Wnd, nullptr, FALSE);
    return 0;
}

LRESULT WMGetFont(TEditCall& C)
{
    return reinterpret_cast<LRESULT>(C.S->Font);
}

// Reports the background as erased without drawing anything, so all painting is left to Render in
// WMPaint.
LRESULT WMEraseBkgnd(TEditCall&)
{
    return 1;
}

// A DC passed in WParam is drawn into directly. Only with a null DC does the handler paint through
// BeginPaint and EndPaint.
LRESULT WMPaint(TEditCall& C)
{
    HDC DC = reinterpret_cast<HDC>(C.WParam);
    PAINTSTRUCT PS;
    bool Own = DC == nullptr;
    if (Own)
        DC = BeginPaint(C.Wnd, &PS);
    Render(C.S, DC);
    if (Own)
        EndPaint(C.Wnd, &PS);
    return 0;
}

LRESULT WMPrintClient(TEditCall& C)
{
    Render(C.S, reinterpret_cast<HDC>(C.WParam));
    return 0;
}

LRESULT WMGetDlgCode(TEditCall& C)
{
    // Multiline controls also ask for all keys, so that keys a dialog would otherwise take reach
    // this control.
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (C.S->Multi() ? DLGC_WANTALLKEYS : 0);
}

LRESULT WMSetFocus(TEditCall& C)
{
    TEditState* S = C.S;
    S->Focused = true;
    // The caret is one pixel wide and as high as the rounded line height. UpdateCaret places it
    // before ShowCaret makes it visible.
    CreateCaret(C.Wnd, nullptr, 1, static_cast<int>(std::lround(S->LineHeight())));
    UpdateCaret(S);
    ShowCaret(C.Wnd);
    InvalidateRect(C.Wnd, nullptr, FALSE);
    Notify(S, EN_SETFOCUS);
    return 0;
}

LRESULT WMKillFocus(TEditCall& C)
{
    TEditState* S = C.S;
    S->Focused = false;
    // Dragging is cleared so that a mouse selection in progress ends when focus leaves.
    S->Dragging = false;
    DestroyCaret();
    InvalidateRect(C.Wnd, nullptr, FALSE);
    Notify(S, EN_KILLFOCUS);
    return 0;
}

// ---- text ----

LRESULT WMSetText(TEditCall& C)
{
    // The text lives in the editor alone: no copy of it is kept as the window's caption.
    SetText(C.S, C.LParam ? reinterpret_cast<const char*>(C.LParam) : "");
    return TRUE;
}

LRESULT WMGetTextLength(TEditCall& C)
{
    return C.S->Length();
}

LRESULT WMGetText(TEditCall& C)
{
    // Copies at most WParam-1 bytes and always adds a terminator; the count returned excludes the
    // terminator. Example: WParam 4 with text "hello" copies "hel", writes 0 at index 3 and
    // returns 3. A WParam of 0 writes nothing.
    if (!C.LParam || C.WParam == 0)
        return 0;
    const std::string& T = C.S->Text();
    std::size_t N = std::min<std::size_t>(T.size(), C.WParam - 1);
    std::copy_n(T.data(), N, reinterpret_cast<char*>(C.LParam));
    reinterpret_cast<char*>(C.LParam)[N] = '\0';
    return static_cast<LRESULT>(N);
}

LRESULT EMGetLine(TEditCall& C)
{
    // The buffer's first WORD holds its size; the line is copied without a terminator.
    if (!C.LParam)
        return 0;
    TEditState* S = C.S;
    int Start, End;
    // A line number LineRange does not know gives 0 and leaves the buffer untouched.
    if (!S->LineRange(static_cast<int>(C.WParam), Start, End))
        return 0;
    auto* Buf = reinterpret_cast<char*>(C.LParam);
    WORD Size = 0;
    // The size is read with memcpy rather than through a WORD pointer, since the caller's char
    // buffer need not be aligned for a WORD.
    std::memcpy(&Size, Buf, sizeof(WORD));
    // Only the line itself: a caller reading the visible lines of a long text one by one
    // must not pay for the whole text each time.
    const QTextBlock Block = S->Doc->findBlock(Start);
    // Start and End are document positions, so they are made relative to the block before the line
    // is cut from the block's text.
    std::string T = ToUtf8(Block.text().mid(Start - Block.position(), End - Start));
    // Example: Size 5 and line "abcdefg" copies "abcde" and returns 5, with nothing written after
    // it.
    std::size_t N = std::min<std::size_t>(T.size(), Size);
    std::copy_n(T.data(), N, Buf);
    return static_cast<LRESULT>(N);
}

LRESULT EMLimitText(TEditCall& C)
{
    C.S->Limit = static_cast<int>(C.WParam);
    return 0;
}

LRESULT EMGetLimitText(TEditCall& C)
{
    // A stored limit of 0 or less is reported as 0x7FFFFFFE.
    return C.S->Limit > 0 ? C.S->Limit : 0x7FFFFFFE;
}

LRESULT EMGetModify(TEditCall& C)
{
    return C.S->Modified ? TRUE : FALSE;
}

LRESULT EMSetModify(TEditCall& C)
{
    C.S->Modified = C.WParam != 0;
    return 0;
}

LRESULT EMSetReadOnly(TEditCall& C)
{
    // Read-only exists only as the ES_READONLY bit of the window style. Only that bit is flipped,
    // and the call always reports TRUE.
    DWORD Style = C.S->Style();
    Style = C.WParam ? (Style | ES_READONLY) : (Style & ~ES_READONLY);
    SetWindowLong(C.Wnd, GWL_STYLE, static_cast<LONG_PTR>(Style));
    InvalidateRect(C.Wnd, nullptr, FALSE);
    return TRUE;
}

LRESULT EMSetPasswordChar(TEditCall& C)
{
    C.S->PasswordChar = static_cast<char32_t>(C.WParam);
    InvalidateRect(C.Wnd, nullptr, FALSE);
    return 0;
}

LRESULT EMGetPasswordChar(TEditCall& C)
{
    return static_cast<LRESULT>(C.S->PasswordChar);
}

// EM_SETTABSTOPS, EM_SETMARGINS: accepted, with no effect on the layout.
LRESULT AnswerTrue(TEditCall&)
{
    return TRUE;
}

LRESULT EMCanUndo(TEditCall& C)
{
    // Either stack counts, matching EMUndo, which redoes when it can and undoes otherwise.
    return C.S->Doc->isUndoAvailable() || C.S->Doc->isRedoAvailable() ? TRUE : FALSE;
}

// EM_UNDO, WM_UNDO.
LRESULT EMUndo(TEditCall& C)
{
    TEditState* S = C.S;
    const TEditing Editing(S);
    // The edit control keeps one change: undoing again puts back what the undo took away.
    if (S->Doc->isRedoAvailable())
        S->Doc->redo();
    else if (S->Doc->isUndoAvailable())
        S->Doc->undo();
    else
        return FALSE;
    // TextChanged runs only when an undo or redo actually happened. With neither available, the
    // handler returns FALSE and nothing changes.
    TextChanged(S, true);
    return TRUE;
}

LRESULT EMEmptyUndoBuffer(TEditCall& C)
{
    C.S->Doc->clearUndoRedoStacks();
    return 0;
}

// ---- selection ----

LRESULT EMGetSel(TEditCall& C)
{
    TEditState* S = C.S;
    const QTextCursor& Cur = S->View->Cursor();
    // Both ends are turned into byte offsets. The pointers get the full values, but the packed
    // result caps each at 0xFFFF. Example: a selection from 70000 to 70010 returns 0xFFFF in both
    // words.
    DWORD A = static_cast<DWORD>(S->ToByte(Cur.selectionStart()));
    DWORD B = static_cast<DWORD>(S->ToByte(Cur.selectionEnd()));
    if (C.WParam)
        *reinterpret_cast<DWORD*>(C.WParam) = A;
    if (C.LParam)
        *reinterpret_cast<DWORD*>(C.LParam) = B;
    return MAKELRESULT(static_cast<WORD>(std::min<DWORD>(A, 0xFFFF)),
                       static_cast<WORD>(std::min<DWORD>(B, 0xFFFF)));
}

LRESULT EMSetSel(TEditCall& C)
{
    TEditState* S = C.S;
    // Going through intptr_t keeps the sign of WParam, so -1 arrives here as -1.
    int A = static_cast<int>(static_cast<std::intptr_t>(C.WParam));
    int B = static_cast<int>(C.LParam);
    int Len = S->Length();
    // A negative start collapses the selection onto the caret. A negative end means the end of the
    // text. Example: (2, -1) on a length of 10 selects 2 to 10 with the caret at 10. A start past
    // the end is allowed and gives a backward selection.
    if (A < 0) {
        const int Pos = S->View->Cursor().position();
        S->View->SetCursor(Pos, Pos);
    } else {
        if (B < 0)
            B = Len;
        A = std::min(A, Len);
        B = std::min(B, Len);
        // The caret goes to the second position, as on the platform.
        S->View->SetCursor(S->ToPos(A), S->ToPos(B));
    }
    Refresh(S, false);
    return 0;
}

LRESULT EMReplaceSel(TEditCall& C)
{
    // A null LParam inserts empty text in place of the selection.
    InsertText(C.S, EditorText(C.LParam ? reinterpret_cast<const char*>(C.LParam) : ""), true, true);
    return 0;
}

LRESULT EMScrollCaret(TEditCall& C)
{
    C.S->View->EnsureCursorVisible();
    Refresh(C.S, true);
    return TRUE;
}

// ---- lines and positions ----

LRESULT EMGetLineCount(TEditCall& C)
{
    return C.S->LineCount();
}

LRESULT EMLineIndex(TEditCall& C)
{
    TEditState* S = C.S;
    int Line = static_cast<int>(static_cast<std::intptr_t>(C.WParam));
    // A negative line means the caret's line. An unknown line gives -1; otherwise the result is
    // the line start as a byte offset.
    if (Line < 0)
        Line = S->LineOfPos(S->View->Cursor().position());
    int Start, End;
    if (!S->LineRange(Line, Start, End))
        return -1;
    return S->ToByte(Start);
}

LRESULT EMLineLength(TEditCall& C)
{
    TEditState* S = C.S;
    int Index = static_cast<int>(static_cast<std::intptr_t>(C.WParam));
    int Start, End;
    if (Index < 0) {
        // The unselected characters on the lines the selection touches.
        const QTextCursor& Cur = S->View->Cursor();
        int S0, E0, S1, E1;
        if (!S->LineRange(S->LineOfPos(Cur.selectionStart()), S0, E0) ||
            !S->LineRange(S->LineOfPos(Cur.selectionEnd()), S1, E1))
            return 0;
        // Example: the selection starts at byte 3 of a line beginning at 0 and ends at byte 12 of
        // a line ending at 15. The result is (3-0) + (15-12) = 6.
        return (S->ToByte(Cur.selectionStart()) - S->ToByte(S0)) +
               (S->ToByte(E1) - S->ToByte(Cur.selectionEnd()));
    }
    // An index past the end gives 0. Any other index gives the byte length of the line holding it.
    if (Index > S->Length())
        return 0;
    if (!S->LineRange(S->LineOfPos(S->ToPos(Index)), Start, End))
        return 0;
    return S->ToByte(End) - S->ToByte(Start);
}

LRESULT EMLineFromChar(TEditCall& C)
{
    TEditState* S = C.S;
    int Index = static_cast<int>(static_cast<std::intptr_t>(C.WParam));
    // A negative index means the line of the selection start.
    int Pos = Index < 0 ? S->View->Cursor().selectionStart() : S->ToPos(Index);
    return S->LineOfPos(Pos);
}

LRESULT EMGetFirstVisibleLine(TEditCall& C)
{
    return C.S->FirstVisibleLine();
}

LRESULT EMPosFromChar(TEditCall& C)
{
    TEditState* S = C.S;
    int Index = static_cast<int>(static_cast<std::intptr_t>(C.WParam));
    if (Index < 0 || Index > S->Length())
        return -1;
    QPoint P = S->PosToClient(S->ToPos(Index));
    // Coordinates are clamped to signed 16 bits, so an x of 40000 is returned as 32767.
    auto Clamp = [](int V) { return static_cast<WORD>(static_cast<SmallInt>(std::clamp(V, -32768, 32767))); };
    return MAKELRESULT(Clamp(P.x()), Clamp(P.y()));
}

LRESULT EMCharFromPos(TEditCall& C)
{
    TEditState* S = C.S;
    int Pos = S->ClientToPos(GET_X_LPARAM(C.LParam), GET_Y_LPARAM(C.LParam));
    int Index = S->ToByte(Pos);
    int Line = S->LineOfPos(Pos);
    // The byte index and the line are each capped at 0xFFFF in the packed result.
    return MAKELRESULT(static_cast<WORD>(std::min(Index, 0xFFFF)), static_cast<WORD>(std::min(Line, 0xFFFF)));
}

LRESULT EMGetRect(TEditCall& C)
{
    if (C.LParam)
        *reinterpret_cast<RECT*>(C.LParam) = C.S->Rect();
    return 0;
}

// EM_SETRECT, EM_SETRECTNP (the same without the repaint).
LRESULT EMSetRect(TEditCall& C)
{
    TEditState* S = C.S;
    // A null rectangle drops any set rectangle. Both messages lay out again and move the caret,
    // but only EM_SETRECT repaints.
    if (C.LParam) {
        S->FormatRect = *reinterpret_cast<const RECT*>(C.LParam);
        S->HaveRect = true;
    } else {
        S->HaveRect = false;
    }
    Layout(S);
    if (C.Msg == EM_SETRECT)
        InvalidateRect(C.Wnd, nullptr, FALSE);
    UpdateCaret(S);
    return 0;
}

LRESULT EMLineScroll(TEditCall& C)
{
    TEditState* S = C.S;
    // Single-line controls return FALSE and do not scroll at all.
    if (!S->Multi())
        return FALSE;
    // Horizontal scrolling counts characters, turned into pixels by the average character width,
    // at least 1. Example: WParam 3 with a width of 7.6 gives 3 * 7 = 21 pixels.
    int Cw = std::max(1, static_cast<int>(QFontMetricsF(S->EditFont).averageCharWidth()));
    S->View->SetHOffset(S->View->HOffset() + static_cast<int>(static_cast<std::intptr_t>(C.WParam)) * Cw);
    ScrollLines(S, static_cast<int>(C.LParam));
    Refresh(S, true);
    return TRUE;
}

LRESULT EMScroll(TEditCall& C)
{
    TEditState* S = C.S;
    int Before = S->FirstVisibleLine();
    DoScroll(S, true, static_cast<int>(C.WParam), 0);
    Refresh(S, true);
    // The low word is the signed number of lines moved and the high word is TRUE. Example: a first
    // visible line going from 10 to 13 returns (3, TRUE).
    return MAKELRESULT(static_cast<WORD>(static_cast<SmallInt>(S->FirstVisibleLine() - Before)), TRUE);
}

// WM_VSCROLL, WM_HSCROLL.
LRESULT WMScroll(TEditCall& C)
{
    const bool Vert = C.Msg == WM_VSCROLL;
    DoScroll(C.S, Vert, LOWORD(C.WParam), HIWORD(C.WParam));
    Refresh(C.S, true);
    // Every scroll code except SB_ENDSCROLL notifies the parent.
    if (LOWORD(C.WParam) != SB_ENDSCROLL)
        Notify(C.S, Vert ? EN_VSCROLL : EN_HSCROLL);
    return 0;
}

LRESULT WMMouseWheel(TEditCall& C)
{
    int Delta = static_cast<SmallInt>(HIWORD(C.WParam));
    // Each 120 of delta is three lines, and a forward wheel (positive delta) scrolls up. The
    // division truncates, so a delta of 60 gives -180/120 = -1 line.
    ScrollLines(C.S, -Delta * 3 / 120);
    Refresh(C.S, true);
    return 0;
}

const TMessageMap<TEditHandler>& EditHandlers()
{
    // The table is built once, on first use. Double clicks share the button-down handler, and any
    // message missing from the table goes to DefWindowProc in EditProc.
    static const TMessageMap<TEditHandler> Map{
        {WM_CREATE, &WMCreate},
        {WM_NCDESTROY, &WMNCDestroy},
        {WM_SIZE, &WMSize},
        {WM_STYLECHANGED, &WMStyleChanged},
        {WM_SETFONT, &WMSetFont},
        {WM_ENABLE, &WMEnable},
        {WM_GETFONT, &WMGetFont},
        {WM_ERASEBKGND, &WMEraseBkgnd},
        {WM_PAINT, &WMPaint},
        {WM_PRINTCLIENT, &WMPrintClient},
        {WM_GETDLGCODE, &WMGetDlgCode},
        {WM_SETFOCUS, &WMSetFocus},
        {WM_KILLFOCUS, &WMKillFocus},
        {WM_SETTEXT, &WMSetText},
        {WM_GETTEXTLENGTH, &WMGetTextLength},
        {WM_GETTEXT, &WMGetText},
        {EM_GETLINE, &EMGetLine},
        {EM_LIMITTEXT, &EMLimitText},
        {EM_GETLIMITTEXT, &EMGetLimitText},
        {EM_GETMODIFY, &EMGetModify},
        {EM_SETMODIFY, &EMSetModify},
        {EM_SETREADONLY, &EMSetReadOnly},
        {EM_SETPASSWORDCHAR, &EMSetPasswordChar},
        {EM_GETPASSWORDCHAR, &EMGetPasswordChar},
        {EM_SETTABSTOPS, &AnswerTrue},
        {EM_SETMARGINS, &AnswerTrue},
        {EM_CANUNDO, &EMCanUndo},
        {EM_UNDO, &EMUndo},
        {WM_UNDO, &EMUndo},
        {EM_EMPTYUNDOBUFFER, &EMEmptyUndoBuffer},
        {EM_GETSEL, &EMGetSel},
        {EM_SETSEL, &EMSetSel},
        {EM_REPLACESEL, &EMReplaceSel},
        {EM_SCROLLCARET, &EMScrollCaret},
        {EM_GETLINECOUNT, &EMGetLineCount},
        {EM_LINEINDEX, &EMLineIndex},
        {EM_LINELENGTH, &EMLineLength},
        {EM_LINEFROMCHAR, &EMLineFromChar},
        {EM_GETFIRSTVISIBLELINE, &EMGetFirstVisibleLine},
        {EM_POSFROMCHAR, &EMPosFromChar},
        {EM_CHARFROMPOS, &EMCharFromPos},
        {EM_GETRECT, &EMGetRect},
        {EM_SETRECT, &EMSetRect},
        {EM_SETRECTNP, &EMSetRect},
        {EM_LINESCROLL, &EMLineScroll},
        {EM_SCROLL, &EMScroll},
        {WM_VSCROLL, &WMScroll},
        {WM_HSCROLL, &WMScroll},
        {WM_MOUSEWHEEL, &WMMouseWheel},
        {WM_COPY, &WMCopy},
        {WM_CUT, &WMCut},
        {WM_CLEAR, &WMClear},
        {WM_PASTE, &WMPaste},
        {WM_LBUTTONDOWN, &WMLButtonDown},
        {WM_LBUTTONDBLCLK, &WMLButtonDown},
        {WM_MOUSEMOVE, &WMMouseMove},
        {WM_LBUTTONUP, &WMLButtonUp},
        {WM_CAPTURECHANGED, &WMCaptureChanged},
        {WM_KEYDOWN, &WMKeyDown},
        {WM_CHAR, &WMChar},
        {WM_KEYUP, &AnswerZero},
        {WM_SYSCHAR, &AnswerZero},
    };
    return Map;
}

} // namespace

LRESULT EditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE)
        Edits().erase(Wnd); // a handle used again starts afresh
    // A window's state is made the first time it receives a message, as long as the handle is
    // still a window. Font, alignment and layout are applied before any handler runs.
    TEditState* S = StateOf(Wnd);
    if (!S) {
        // Once WM_NCDESTROY has erased the entry, that message and any later ones for a dead
        // handle create no new state.
        if (Msg == WM_NCDESTROY || !IsWindow(Wnd))
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        S = CreateState(Wnd);
        ApplyFont(S);
        ApplyAlignment(S);
        Layout(S);
    }
    const TEditHandler* Handler = EditHandlers().Find(Msg);
    if (!Handler)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    TEditCall Call{Wnd, S, Msg, WParam, LParam};
    return (*Handler)(Call);
}

} // namespace StdEditPrivate
