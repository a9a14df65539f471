// The edit control (TCustomEdit, TEdit) on the "EDIT" window class.
//
// The text lives in a text document that keeps it, its undo history and the layout of its lines;
// the view (TEditView) shows it, moves the caret and paints it into the window's surface during
// WM_PAINT. Input reaches the window as our messages like any other window's and is handed to the
// view there, so a control handling a key or click itself keeps the editor from seeing it, and
// anything a descendant draws on the window after the inherited painting stays on top. The
// window class is in the Edit*.cpp files (StdEditPrivate.h), the memo in StdMemo.cpp.
//
// Character indexes in messages are byte offsets into the UTF-8 text with CR LF between lines;
// the editor counts UTF-16 units with one separator per line. TEditState maps between the two.
#include "platform/controls/StdEdit.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/StdEditPrivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace StdEditPrivate;

void RegisterEditClass()
{
    WNDCLASS WC;
    if (GetClassInfo(nullptr, "EDIT", &WC))
        return;
    WNDCLASS New;
    New.style = CS_DBLCLKS;
    New.lpfnWndProc = &EditProc;
    New.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    New.hbrBackground = nullptr;
    New.lpszClassName = "EDIT";
    RegisterClass(&New);
}

// ---- TCustomEdit ------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(FLeft, FTop, 121, 21);
    FTabStop = true;
    FCursor = crIBeam;
    ControlStyle.Include(csDoubleClicks);
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    RegisterEditClass();
    CreateSubClass(Params, "EDIT");
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (FBorderStyle != bsNone)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    if (FReadOnly)
        Params.Style |= ES_READONLY;
    if (!FHideSelection)
        Params.Style |= ES_NOHIDESEL;
    if (FCharCase == ecUpperCase)
        Params.Style |= ES_UPPERCASE;
    else if (FCharCase == ecLowerCase)
        Params.Style |= ES_LOWERCASE;
    if (FPasswordChar)
        Params.Style |= ES_PASSWORD;
}

void TCustomEdit::CreateWnd()
{
    FCreating = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
    // The window holds the text from now on (DestroyWnd keeps it again for the next window).
    std::string().swap(FText);
    HWND Wnd = FHandle;
    SendMessage(Wnd, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
    if (FPasswordChar)
        SendMessage(Wnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
    SendMessage(Wnd, EM_SETMODIFY, FModified ? TRUE : FALSE, 0);
}

void TCustomEdit::DestroyWnd()
{
    // The modified flag lives in the window; the inherited part keeps the text.
    if (FHandle)
        FModified = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
    TWinControl::DestroyWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase Value)
{
    if (FCharCase == Value)
        return;
    FCharCase = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value)
{
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value)
{
    FMaxLength = std::max(0, Value);
    if (HandleAllocated())
        SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

bool TCustomEdit::Modified() const
{
    if (FHandle)
        return SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
    return FModified;
}

void TCustomEdit::SetModified(bool Value)
{
    FModified = Value;
    if (FHandle)
        SendMessage(FHandle, EM_SETMODIFY, Value ? TRUE : FALSE, 0);
}

void TCustomEdit::SetPasswordChar(char Value)
{
    if (FPasswordChar == Value)
        return;
    FPasswordChar = Value;
    if (HandleAllocated()) {
        SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(Value), 0);
        Invalidate();
    }
}

void TCustomEdit::SetReadOnly(bool Value)
{
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    if (HandleAllocated())
        SendMessage(FHandle, EM_SETREADONLY, Value ? TRUE : FALSE, 0);
}

int TCustomEdit::SelStart()
{
    DWORD A = 0, B = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
    return static_cast<int>(A);
}

void TCustomEdit::SetSelStart(int Value)
{
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(Value), Value);
}

int TCustomEdit::SelLength()
{
    DWORD A = 0, B = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
    return static_cast<int>(B - A);
}

void TCustomEdit::SetSelLength(int Value)
{
    int Start = SelStart();
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(Start), Start + std::max(0, Value));
}

std::string TCustomEdit::SelText()
{
    TEditState* S = StateOf(Handle());
    return S ? SelectedText(S) : std::string();
}

void TCustomEdit::SetSelText(const std::string& Value)
{
    SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::SelectAll()
{
    SendMessage(Handle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection()
{
    SendMessage(Handle(), WM_CLEAR, 0, 0);
}

void TCustomEdit::CutToClipboard()
{
    SendMessage(Handle(), WM_CUT, 0, 0);
}

void TCustomEdit::CopyToClipboard()
{
    SendMessage(Handle(), WM_COPY, 0, 0);
}

void TCustomEdit::PasteFromClipboard()
{
    SendMessage(Handle(), WM_PASTE, 0, 0);
}

void TCustomEdit::Clear()
{
    SetText("");
}

void TCustomEdit::Undo()
{
    SendMessage(Handle(), EM_UNDO, 0, 0);
}

bool TCustomEdit::CanUndo()
{
    return SendMessage(Handle(), EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::ClearUndo()
{
    SendMessage(Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
}

bool TCustomEdit::CharPositions(std::span<const int> Indexes, std::span<TPoint> Points)
{
    TEditState* S = EditStateOf(this);
    if (!S || Points.size() < Indexes.size())
        return false;
    const int Length = S->Length();
    std::vector<int> Pos(Indexes.size());
    for (std::size_t I = 0; I < Indexes.size(); ++I) {
        if (Indexes[I] < 0 || Indexes[I] > Length)
            return false;
        Pos[I] = S->ToPos(Indexes[I]);
    }
    std::vector<QPoint> Out(Pos.size());
    S->PosToClients(Pos.data(), static_cast<int>(Pos.size()), Out.data());
    for (std::size_t I = 0; I < Out.size(); ++I)
        Points[I] = TPoint{Out[I].x(), Out[I].y()};
    return true;
}

bool TCustomEdit::WrapsLines()
{
    const TEditState* S = EditStateOf(this);
    return S && S->Wraps();
}

bool TCustomEdit::LineSpanInView(int Line, int& From, int& To)
{
    TEditState* S = EditStateOf(this);
    int Start, End;
    if (!S || !S->LineRange(Line, Start, End))
        return false;
    From = S->ToByte(Start);
    To = S->ToByte(End);
    const QTextBlock B = S->Doc->findBlock(Start);
    if (!S->Lines->Along(B))
        return true;
    const double Left = S->View->HOffset();
    const int First = S->Lines->PosAtX(B, Left, QTextLine::CursorOnCharacter);
    const int Last = S->Lines->PosAtX(B, Left + S->View->Viewport().width(), QTextLine::CursorOnCharacter);
    From = S->ToByte(B.position() + First);
    To = S->ToByte(std::min(B.position() + Last + 1, End));
    return true;
}

bool TCustomEdit::TextPieces(int From, int To, std::vector<TEditTextPiece>& Pieces)
{
    Pieces.clear();
    TEditState* S = EditStateOf(this);
    if (!S || From < 0 || To < From || To > S->Length())
        return false;
    return S->PiecesOf(S->ToPos(From), S->ToPos(To), Pieces);
}

int TCustomEdit::GetTextRange(int From, int To, char* Buffer)
{
    TEditState* S = EditStateOf(this);
    if (!S || !Buffer)
        return 0;
    const std::string U = S->Range(From, To);
    std::memcpy(Buffer, U.data(), U.size());
    return static_cast<int>(U.size());
}

bool TCustomEdit::CharFromPos(int X, int Y, int& Index, int& Line)
{
    TEditState* S = EditStateOf(this);
    if (!S)
        return false;
    const int Pos = S->ClientToPos(X, Y);
    Index = S->ToByte(Pos);
    Line = S->LineOfPos(Pos);
    return true;
}

void TCustomEdit::SetTextBuf(const std::string& Value)
{
    // The window takes the text as it comes (it puts the breaks in its own form itself) and
    // holds it alone: a copy kept here as well would double what a large text costs.
    if (HandleAllocated()) {
        SetWindowText(FHandle, Value.c_str());
        return;
    }
    // The stored text keeps the window's form: CR LF between lines, one line in an edit.
    std::string T = NormalizeBreaks(Value);
    if (!dynamic_cast<TCustomMemo*>(this)) {
        std::size_t Br = T.find("\r\n");
        if (Br != std::string::npos)
            T.resize(Br);
    }
    TWinControl::SetTextBuf(T);
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::DoEnter()
{
    // Entered by keyboard: a single-line edit selects its text, ready to be typed over.
    if (AutoSelect && !ControlState.Contains(csLButtonDown) && HandleAllocated() &&
        !(GetWindowLong(FHandle, GWL_STYLE) & ES_MULTILINE) && GetKeyState(VK_LBUTTON) >= 0)
        SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::WMSetText(TWMSetText Message)
{
    // The window holds the text; the control reads it from there while the window exists.
    DefaultHandler(Message);
}

void TCustomEdit::CNCommand(TWMCommand Message)
{
    if (Message.NotifyCode() == EN_CHANGE && !FCreating)
        Change();
}

void TCustomEdit::CMTextChanged(TMessage&)
{
    // The window already holds the new text (WM_SETTEXT); it repaints itself.
}

void TCustomEdit::CMFontChanged(TMessage& Message)
{
    TWinControl::CMFontChanged(Message);
    if (HandleAllocated())
        Invalidate();
}

void TCustomEdit::CMColorChanged(TMessage& Message)
{
    TWinControl::CMColorChanged(Message);
    if (HandleAllocated())
        Invalidate();
}

// ---- Registration ----------------------------------------------------------------------------

TW_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase");

TW_PUBLISH(TCustomEdit, TWinControl)
{
    Cls.Bool("AutoSelect", &TCustomEdit::AutoSelect).Default(true);
    Cls.Bool("AutoSize", &TCustomEdit::AutoSize).Default(true);
    Cls.Enum("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
    Cls.Enum("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    Cls.Bool("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
    Cls.Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
    Cls.Bool("OEMConvert", &TCustomEdit::OEMConvert).Default(false);
    Cls.Char("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default('\0');
    Cls.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
    Cls.Event("OnChange", &TCustomEdit::OnChange);
    Cls.Message(WM_SETTEXT, &TCustomEdit::WMSetText);
    Cls.Message(CN_COMMAND, &TCustomEdit::CNCommand);
    Cls.Message(CM_TEXTCHANGED, &TCustomEdit::CMTextChanged);
    Cls.Message(CM_FONTCHANGED, &TCustomEdit::CMFontChanged);
    Cls.Message(CM_COLORCHANGED, &TCustomEdit::CMColorChanged);
}

TW_PUBLISH(TEdit, TCustomEdit) {}
