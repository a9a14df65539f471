// What the files of the "EDIT" window class share: the state of one edit window (TEditState:
// its editor, the map between the window's byte offsets and the editor's positions, its lines
// and geometry), an edit under way (TEditing), and the steps the window procedure and the
// controls call. The controls include StdEdit.h; this header is the class's own.
#pragma once

#include "platform/controls/StdEdit.h"
#include "platform/qt/EditLines.h"
#include "platform/qt/EditView.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace StdEditPrivate {

// Text in the window's form (UTF-8, CR LF) and the editor's.
std::string ToUtf8(const QString& S);
// CR, LF and CR LF all become one "\n" (the editor's line break).
QString EditorText(std::string_view Text);
std::string NormalizeBreaks(const std::string& Text);
// Whether every CR and LF in Text stands in a CR LF pair.
bool HasOnlyCrLf(std::string_view Text);

struct TEditState {
    HWND Wnd = nullptr;
    // In this order, so they go in the reverse one: the view, the document (with its layout and
    // what it keeps of each line), the long lines' measures.
    std::unique_ptr<TEditLines> Lines;
    std::unique_ptr<QTextDocument> Document;
    QTextDocument* Doc = nullptr;
    TEditLayout* Layout = nullptr; // owned by the document
    std::unique_ptr<TEditView> View;
    QFont EditFont;
    bool Modified = false;
    bool Focused = false;
    bool Dragging = false;
    bool Painting = false;
    bool Notifying = true; // EN_CHANGE for text set from code too
    int Limit = 0;         // bytes; 0: none
    char32_t PasswordChar = 0;
    bool HaveRect = false;
    RECT FormatRect{};
    HFONT Font = nullptr;
    // Byte offset of each line's start; the last entry is the text length.
    mutable std::vector<int> Starts;
    mutable bool MapValid = false;
    // The whole text as the window gives it, made when first asked for and kept until the text
    // changes: a caller that reads it again and again (a search stepping through the text)
    // pays for one copy each time, not for a walk over every line.
    mutable std::string Flat;
    mutable bool FlatValid = false;
    SCROLLINFO LastV{}, LastH{};
    // Edits under way (TEditing), the view before them and the blocks they changed.
    struct TMark {
        int TopLine, HOffset;
        qreal Offset;
        int Blocks, Lines;
        int SelectionFrom, SelectionTo; // the blocks the selection starts and ends in
        bool Selection;
        int Revision;
    };
    int Editing = 0;
    TMark Before{};
    mutable int ChangedFrom = INT_MAX, ChangedTo = -1;
    TMark MarkNow() const
    {
        const QTextCursor& C = View->Cursor();
        return TMark{View->TopLine(),
                     View->HOffset(),
                     View->ContentOffset().y(),
                     Doc->blockCount(),
                     Doc->lineCount(),
                     Doc->findBlock(C.selectionStart()).blockNumber(),
                     Doc->findBlock(C.selectionEnd()).blockNumber(),
                     C.hasSelection(),
                     Doc->revision()};
    }

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool Wraps() const
    {
        DWORD S = Style();
        return (S & ES_MULTILINE) && !(S & ES_AUTOHSCROLL) && !(S & WS_HSCROLL);
    }

    // ---- index mapping ----
    void BuildMap() const
    {
        if (!MapValid)
            MapFrom(Doc->toRawText());
    }
    // The map of the editor's text Text (blocks separated by U+2029 or "\n"), in one pass over
    // it: asking each block for its text costs a copy each.
    void MapFrom(QStringView Text) const;
    // After an edit the map is mended: the lengths of the lines the edit touched, the starts
    // after them. Building it again reads the whole text, which costs a long text far more than
    // the keystroke or the line break that changed it.
    void ContentsChanged(int Pos, int Removed, int Added) const;
    // UTF-8 length of block N (the map is built).
    int BlockBytes(std::size_t N) const
    {
        const int End = N + 2 == Starts.size() ? Starts.back() : Starts[N + 1] - 2;
        return End - Starts[N];
    }
    int Length() const
    {
        BuildMap();
        return Starts.back();
    }
    int ToByte(int Pos) const;
    int ToPos(int Byte) const;
    const std::string& Text() const;
    // Bytes [From, To) of the text (clamped to it), read from the lines they lie on unless the
    // whole text is at hand.
    std::string Range(int From, int To) const;

    // ---- lines (wrapped lines when the edit wraps) ----
    void EnsureLayout(const QTextBlock& B) const
    {
        if (B.isValid() && B.layout() && B.layout()->lineCount() == 0)
            Doc->documentLayout()->blockBoundingRect(B);
    }
    void LayoutAll() const
    {
        if (!Wraps())
            return;
        for (QTextBlock B = Doc->begin(); B.isValid(); B = B.next())
            EnsureLayout(B);
    }
    int LineCount() const;
    int LineOfPos(int Pos) const;
    // Start and end (before the line break) of a line, editor positions; false past the end.
    bool LineRange(int Line, int& Start, int& End) const;

    // ---- geometry ----
    RECT ClientRect() const
    {
        RECT R{};
        GetClientRect(Wnd, &R);
        return R;
    }
    RECT Rect() const;
    double LineHeight() const;
    int FirstVisibleLine() const
    {
        if (!Multi())
            return 0;
        return View->TopLine();
    }
    // Whether lines are laid out unwrapped from the left, so x along them grows with the text
    // and long ones can be measured from points along them.
    bool StraightLines() const { return !Wraps() && LeftAligned(); }
    bool LeftAligned() const
    {
        return (Doc->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) ==
               Qt::AlignLeft;
    }
    // Where layout x and line numbers land in the client area (the lines laid out).
    struct TClientOrigin {
        int TopLine;
        QPointF Off;
        RECT R;
        double Pitch;
        QPoint Of(double X, int Line) const
        {
            const double Y = R.top + Off.y() + (Line - TopLine) * Pitch;
            return QPoint(static_cast<int>(std::floor(R.left + Off.x() + X)),
                          static_cast<int>(std::lround(Y)));
        }
    };
    TClientOrigin ClientOrigin() const;
    // Client positions of editor positions Pos (ascending), the top-left of each character cell;
    // positions on one unwrapped line are measured together.
    void PosToClients(const int* Pos, int Count, QPoint* Out) const;
    // The pieces of editor positions [P0, P1) of one block, cut where its layout turns or jumps
    // (in the order of the text); false when the block holds no right-to-left text.
    bool PiecesOf(int P0, int P1, std::vector<TEditTextPiece>& Pieces) const;
    // Lines longer than this are not cut into pieces: each character's place costs a walk
    // along its line.
    static constexpr int MaxPiecesLine = 16384;
    // Client position of an editor position (top-left of the character cell).
    QPoint PosToClient(int Pos) const
    {
        QPoint P;
        PosToClients(&Pos, 1, &P);
        return P;
    }
    int ClientToPos(int X, int Y) const
    {
        const RECT R = Rect();
        return View->PosAtPoint(QPointF(X - R.left, Y - R.top));
    }
    mutable std::vector<int> FRels;
    mutable std::vector<double> FXs;
};

// An edit under way: the view as it was before it, and the blocks it changed, so that only the
// lines it changed are painted again when the view stayed where it was. Nothing the view or
// the layout report while it runs repaints on its own.
class TEditing {
public:
    explicit TEditing(TEditState* S) : FS(S)
    {
        if (FS->Editing++ == 0) {
            FS->Before = FS->MarkNow();
            FS->ChangedFrom = INT_MAX;
            FS->ChangedTo = -1;
        }
    }
    ~TEditing() { --FS->Editing; }
    TEditing(const TEditing&) = delete;
    TEditing& operator=(const TEditing&) = delete;

private:
    TEditState* FS;
};

// ---- The editors of the windows (EditState.cpp) ----

std::unordered_map<HWND, std::unique_ptr<TEditState>>& Edits();
TEditState* StateOf(HWND Wnd);
TEditState* EditStateOf(TWinControl* C);
TEditState* CreateState(HWND Wnd);
void ApplyFont(TEditState* S);
void ApplyAlignment(TEditState* S);
void Layout(TEditState* S);
void Notify(TEditState* S, WORD Code);

// ---- What shows (EditPaint.cpp) ----

void SyncScrollBars(TEditState* S);
void UpdateCaret(TEditState* S);
// After anything that may change what shows: scroll bars, caret, and a repaint of Dirty (all of
// the window when none, nothing when empty). Typing and keys are painted when the queue is idle,
// where the repaints they and a colouring memo ask for make one paint; scrolling and clicks at
// once (Now), as the platform's edit paints while it scrolls.
void Refresh(TEditState* S, bool Now, const RECT* Dirty = nullptr);
// Repaints what the edit or key under way changed, when the queue is idle.
void RefreshEdited(TEditState* S);
void Render(TEditState* S, HDC DC);
void ScrollLines(TEditState* S, int Lines);
void DoScroll(TEditState* S, bool Vert, int Code, int Thumb);

// ---- Changes to the text (EditChanges.cpp) ----

void TextChanged(TEditState* S, bool ByUser);
// Inserts Text at the selection, cut to the length limit; false when nothing could go in.
bool InsertText(TEditState* S, QString Text, bool ByUser, bool OwnUndoStep = false);
std::string SelectedText(TEditState* S);
void SetText(TEditState* S, std::string_view Text);
void Copy(TEditState* S);
void DeleteSelection(TEditState* S, bool ByUser);
void Paste(TEditState* S);

// ---- The window procedure (EditMessages.cpp, EditInput.cpp) ----

// One call of the edit's window procedure: the window, its editor and the message.
struct TEditCall {
    HWND Wnd;
    TEditState* S;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Default() const { return DefWindowProc(Wnd, Msg, WParam, LParam); }
};
using TEditHandler = LRESULT (*)(TEditCall& C);

LRESULT EditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Clipboard and input messages.
LRESULT WMCopy(TEditCall& C);
LRESULT WMCut(TEditCall& C);
LRESULT WMClear(TEditCall& C);
LRESULT WMPaste(TEditCall& C);
// WM_LBUTTONDOWN places the caret and starts a drag; WM_LBUTTONDBLCLK selects the word.
LRESULT WMLButtonDown(TEditCall& C);
LRESULT WMMouseMove(TEditCall& C);
LRESULT WMLButtonUp(TEditCall& C);
LRESULT WMCaptureChanged(TEditCall& C);
LRESULT WMKeyDown(TEditCall& C);
LRESULT WMChar(TEditCall& C);
// WM_KEYUP, WM_SYSCHAR: taken, with nothing to do.
LRESULT AnswerZero(TEditCall&);

} // namespace StdEditPrivate
