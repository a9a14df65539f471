// The memo (TCustomMemo, TMemo): a multi-line edit, and its text seen as lines (TMemoStrings).
#include "platform/controls/StdEdit.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdEditPrivate.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace StdEditPrivate;

// ---- TMemoStrings -----------------------------------------------------------------------------
//
// Lines are the text's own lines (not the wrapped ones). Each operation works on the memo's text
// through the edit messages when it has a window (keeping caret and scroll position), and on
// the stored text otherwise.

namespace {

// Byte offsets of each line start in Text; a final empty line after CR LF is included.
std::vector<std::size_t> LineStarts(const std::string& Text)
{
    std::vector<std::size_t> Starts{0};
    for (std::size_t I = 0; I + 1 < Text.size(); ++I)
        if (Text[I] == '\r' && Text[I + 1] == '\n')
            Starts.push_back(I + 2);
    return Starts;
}

std::size_t LineEnd(const std::string& Text, std::size_t Start)
{
    std::size_t P = Text.find("\r\n", Start);
    return P == std::string::npos ? Text.size() : P;
}

} // namespace

std::string TMemoStrings::Text() const
{
    return FMemo->Text();
}

void TMemoStrings::SetText(const std::string& Value)
{
    // Text whose every break is CR LF already (a file's text usually) goes as it is: a copy of a
    // large text costs as much memory again.
    if (HasOnlyCrLf(Value))
        FMemo->SetText(Value);
    else
        FMemo->SetText(NormalizeBreaks(Value));
}

void TMemoStrings::LoadFromFile(const std::string& FileName)
{
    // Reading and laying out a file of this size takes a noticeable moment: the busy pointer
    // shows meanwhile, and the pointer before it comes back however the reading ends.
    struct TBusyPointer {
        TScreen* Screen = ScreenInstance();
        TCursor Before = Screen->Cursor();
        TBusyPointer() { Screen->SetCursor(crHourGlass); }
        ~TBusyPointer() { Screen->SetCursor(Before); }
    };
    constexpr std::int64_t BusyFrom = 512 * 1024;
    std::optional<TBusyPointer> Busy;
    if (FileSizeOf(FileName) >= BusyFrom)
        Busy.emplace();
    TStrings::LoadFromFile(FileName);
}

int TMemoStrings::GetCount() const
{
    if (TEditState* S = EditStateOf(FMemo)) {
        int N = S->Doc->blockCount();
        if (S->Doc->lastBlock().text().isEmpty())
            --N;
        return std::max(0, N);
    }
    const std::string T = FMemo->Text();
    int N = static_cast<int>(LineStarts(T).size());
    if (T.empty() || (T.size() >= 2 && T.compare(T.size() - 2, 2, "\r\n") == 0))
        --N;
    return std::max(0, N);
}

std::string TMemoStrings::Get(int Index) const
{
    if (Index < 0)
        return {};
    if (TEditState* S = EditStateOf(FMemo)) {
        QTextBlock B = S->Doc->findBlockByNumber(Index);
        return B.isValid() ? ToUtf8(B.text()) : std::string();
    }
    const std::string T = FMemo->Text();
    auto Starts = LineStarts(T);
    if (static_cast<std::size_t>(Index) >= Starts.size())
        return {};
    std::size_t A = Starts[static_cast<std::size_t>(Index)];
    return T.substr(A, LineEnd(T, A) - A);
}

namespace {

// Replaces bytes [A, B) of the memo's text with S (through the selection when it has a window).
void ReplaceRange(TCustomMemo* Memo, std::size_t A, std::size_t B, const std::string& S)
{
    if (Memo->HandleAllocated()) {
        HWND Wnd = Memo->Handle();
        SendMessage(Wnd, EM_SETSEL, static_cast<WPARAM>(A), static_cast<LPARAM>(B));
        SendMessage(Wnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
        return;
    }
    std::string T = Memo->Text();
    A = std::min(A, T.size());
    B = std::clamp(B, A, T.size());
    T.replace(A, B - A, S);
    Memo->SetText(T);
}

} // namespace

void TMemoStrings::Put(int Index, const std::string& S)
{
    const std::string T = FMemo->Text();
    auto Starts = LineStarts(T);
    if (Index < 0 || static_cast<std::size_t>(Index) >= Starts.size())
        return;
    std::size_t A = Starts[static_cast<std::size_t>(Index)];
    ReplaceRange(FMemo, A, LineEnd(T, A), S);
}

void TMemoStrings::Insert(int Index, const std::string& S)
{
    if (Index < 0)
        return;
    const std::string T = FMemo->Text();
    auto Starts = LineStarts(T);
    if (static_cast<std::size_t>(Index) < Starts.size()) {
        std::size_t A = Starts[static_cast<std::size_t>(Index)];
        ReplaceRange(FMemo, A, A, S + "\r\n");
        return;
    }
    // Past the last line: after a last line that has no break yet.
    if (static_cast<std::size_t>(Index) != Starts.size())
        return;
    std::size_t A = Starts.back();
    std::size_t E = LineEnd(T, A);
    if (E == A)
        return;
    ReplaceRange(FMemo, E, E, "\r\n" + S);
}

void TMemoStrings::Delete(int Index)
{
    const std::string T = FMemo->Text();
    auto Starts = LineStarts(T);
    if (Index < 0 || static_cast<std::size_t>(Index) >= Starts.size())
        return;
    std::size_t A = Starts[static_cast<std::size_t>(Index)];
    std::size_t B = static_cast<std::size_t>(Index) + 1 < Starts.size()
                        ? Starts[static_cast<std::size_t>(Index) + 1]
                        : LineEnd(T, A);
    ReplaceRange(FMemo, A, B, "");
}

void TMemoStrings::Clear()
{
    FMemo->Clear();
    // Emptied by the program, the memo holds a new document: UTF-8 with CR LF, whatever file it
    // held before.
    FileFormat = TTextFormat{};
}

// The memo holds its text exactly, a break typed at its end included, so nothing is dropped.
std::string TMemoStrings::TextToSave(TTextFormat& Format) const
{
    Format = FileFormat;
    Format.FinalLineBreak = true;
    std::string T = FMemo->Text();
    if (WholeLines && FileFormat.FinalLineBreak && !T.empty() && T.back() != '\n' && T.back() != '\r')
        T += "\r\n";
    return T;
}

void TMemoStrings::SetUpdateState(bool Updating)
{
    if (!FMemo->HandleAllocated())
        return;
    SendMessage(FMemo->Handle(), WM_SETREDRAW, Updating ? FALSE : TRUE, 0);
    if (!Updating)
        FMemo->Invalidate();
}

// ---- TCustomMemo ------------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(new TMemoStrings(this))
{
    SetBounds(FLeft, FTop, 185, 89);
    AutoSize = false;
}

TCustomMemo::~TCustomMemo()
{
    delete FLines;
}

void TCustomMemo::SetLines(TStrings* Value)
{
    if (Value && Value != FLines)
        FLines->Assign(Value);
}

void TCustomMemo::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value)
{
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& Params)
{
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
    if (WantReturns)
        Params.Style |= ES_WANTRETURN;
    if (FWordWrap)
        Params.Style &= ~ES_AUTOHSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        Params.Style |= WS_HSCROLL;
    if (FAlignment == taRightJustify)
        Params.Style |= ES_RIGHT;
    else if (FAlignment == taCenter)
        Params.Style |= ES_CENTER;
}

void TCustomMemo::WMGetDlgCode(TWMGetDlgCode Message)
{
    // Enter and Tab are the memo's only when it wants them; Esc goes to the form.
    Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (WantTabs ? DLGC_WANTTAB : 0);
}

void TCustomMemo::CMWantSpecialKey(TCMWantSpecialKey Message)
{
    Message.Result = (Message.WParam == VK_RETURN && WantReturns) ? 1 : 0;
}

void TCustomMemo::WMChar(TWMChar Message)
{
    // A Tab or Enter the form took (focus moved, default button) still arrives as a character.
    if ((Message.WParam == '\t' && !WantTabs) || (Message.WParam == '\r' && !WantReturns))
        return;
    TCustomEdit::WMChar(Message);
}

// ---- Registration ----------------------------------------------------------------------------

TW_PUBLISH(TCustomMemo, TCustomEdit)
{
    Cls.Enum("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
    Cls.Strings("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
    Cls.Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    Cls.Bool("WantReturns", &TCustomMemo::WantReturns).Default(true);
    Cls.Bool("WantTabs", &TCustomMemo::WantTabs).Default(false);
    Cls.Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
    Cls.Message(WM_GETDLGCODE, &TCustomMemo::WMGetDlgCode);
    Cls.Message(CM_WANTSPECIALKEY, &TCustomMemo::CMWantSpecialKey);
    Cls.Message(WM_CHAR, &TCustomMemo::WMChar);
}

TW_PUBLISH(TMemo, TCustomMemo) {}
