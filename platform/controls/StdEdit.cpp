// The "EDIT" window class and the edit and memo controls on it.
//
// The text lives in a text document that keeps it, its undo history and the layout of its lines;
// the view (TEditView) shows it, moves the caret and paints it into the window's surface during
// WM_PAINT. Input reaches the window as our messages like any other window's and is handed to the
// view here, so a control handling a key or click itself keeps the editor from seeing it, and
// anything a descendant draws on the window after the inherited painting stays on top.
//
// Character indexes in messages are byte offsets into the UTF-8 text with CR LF between lines;
// the editor counts UTF-16 units with one separator per line. TEditState maps between the two.
#include "platform/controls/StdEdit.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/Forms.h"
#include "platform/qt/EditLines.h"
#include "platform/qt/EditView.h"
#include "platform/qt/GdiSurface.h"
#include "platform/rtl/SysUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

std::string ToUtf8(const QString& S)
{
    QByteArray B = S.toUtf8();
    return std::string(B.constData(), static_cast<std::size_t>(B.size()));
}

// CR, LF and CR LF all become one "\n" (the editor's line break).
QString EditorText(std::string_view Text)
{
    QString T = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    if (Text.find('\r') == std::string_view::npos)
        return T;
    QChar* D = T.data();
    const qsizetype N = T.size();
    qsizetype To = 0;
    for (qsizetype I = 0; I < N; ++I) {
        if (D[I] == u'\r') {
            D[To++] = u'\n';
            if (I + 1 < N && D[I + 1] == u'\n')
                ++I;
        } else {
            D[To++] = D[I];
        }
    }
    T.truncate(To);
    return T;
}

std::string NormalizeBreaks(const std::string& Text)
{
    std::string S;
    S.reserve(Text.size() + 16);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        char C = Text[I];
        if (C == '\r' || C == '\n') {
            S += "\r\n";
            if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
        } else {
            S += C;
        }
    }
    return S;
}

// Whether every CR and LF in Text stands in a CR LF pair.
bool HasOnlyCrLf(std::string_view Text)
{
    for (std::size_t I = Text.find_first_of("\r\n"); I != std::string_view::npos;
         I = Text.find_first_of("\r\n", I + 2))
        if (Text[I] != '\r' || I + 1 >= Text.size() || Text[I + 1] != '\n')
            return false;
    return true;
}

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
    void MapFrom(QStringView Text) const
    {
        Starts.clear();
        Starts.reserve(static_cast<std::size_t>(Doc->blockCount()) + 1);
        Starts.push_back(0);
        int At = 0;
        for (const QChar C : Text) {
            const char16_t U = C.unicode();
            if (U == QChar::ParagraphSeparator || U == u'\n') {
                At += 2;
                Starts.push_back(At);
            } else {
                At += U < 0x80                    ? 1
                      : U < 0x800                 ? 2
                      : QChar::isHighSurrogate(U) ? 4
                      : QChar::isLowSurrogate(U)  ? 0
                                                  : 3;
            }
        }
        Starts.push_back(At);
        MapValid = true;
    }
    // After an edit the map is mended: the lengths of the lines the edit touched, the starts
    // after them. Building it again reads the whole text, which costs a long text far more than
    // the keystroke or the line break that changed it.
    void ContentsChanged(int Pos, int Removed, int Added) const
    {
        FlatValid = false;
        std::string().swap(Flat);
        View->TextChanged();
        if (Editing) {
            const QTextBlock From = Doc->findBlock(Pos), To = Doc->findBlock(Pos + Added);
            ChangedFrom = std::min(ChangedFrom, From.isValid() ? From.blockNumber() : 0);
            ChangedTo = std::max(ChangedTo, To.isValid() ? To.blockNumber() : Doc->blockCount() - 1);
        }
        const bool Consistent = Lines->Changed(Pos, Removed, Added);
        Lines->KeepShapes(Pos, Added);
        if (!MapValid)
            return;
        const QTextBlock B = Doc->findBlock(Pos);
        const QTextBlock E = Doc->findBlock(Pos + Added);
        const int OldBlocks = static_cast<int>(Starts.size()) - 1;
        const int First = B.blockNumber(), Last = E.blockNumber();
        // The blocks First..Last stand where Replaced blocks stood before the edit.
        const int Replaced = Last - First + 1 - (Doc->blockCount() - OldBlocks);
        if (!Consistent || !B.isValid() || !E.isValid() || Replaced < 1 || First + Replaced > OldBlocks) {
            MapValid = false;
            return;
        }
        const auto N = static_cast<std::size_t>(First);
        const int OldEnd = First + Replaced == OldBlocks ? Starts.back() : Starts[N + Replaced] - 2;
        const int OldBytes = OldEnd - Starts[N];
        std::vector<int> Lengths; // of the blocks First..Last now
        if (First == Last && Replaced == 1 && OldBytes == B.length() - 1 - Added + Removed && Added <= 4096) {
            // The block was ASCII, a byte a unit, so only what came in needs counting: a long
            // line is not read again for each character typed into it.
            Lengths.push_back(OldBytes - Removed + Utf8Length(Lines->CharsAt(Pos, Added), Added));
        } else {
            for (QTextBlock C = B;; C = C.next()) {
                const QString Text = C.text();
                Lengths.push_back(Utf8Length(Text, static_cast<int>(Text.size())));
                if (C == E)
                    break;
            }
        }
        int NewBytes = 0;
        for (int L : Lengths)
            NewBytes += L;
        NewBytes += 2 * (static_cast<int>(Lengths.size()) - 1);
        const int Delta = NewBytes - OldBytes;
        // The starts of the lines after the first of them, then of those after the edit.
        std::vector<int> Inner;
        int At = Starts[N];
        for (std::size_t I = 0; I + 1 < Lengths.size(); ++I) {
            At += Lengths[I] + 2;
            Inner.push_back(At);
        }
        const auto From = Starts.begin() + static_cast<std::ptrdiff_t>(N + 1);
        const auto To = From + (Replaced - 1);
        const auto Next = Starts.erase(From, To);
        const auto AfterInner =
            Starts.insert(Next, Inner.begin(), Inner.end()) + static_cast<std::ptrdiff_t>(Inner.size());
        if (Delta != 0)
            for (auto It = AfterInner; It != Starts.end(); ++It)
                *It += Delta;
    }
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
    int ToByte(int Pos) const
    {
        BuildMap();
        QTextBlock B = Doc->findBlock(std::max(0, Pos));
        if (!B.isValid())
            return Length();
        const auto N = static_cast<std::size_t>(B.blockNumber());
        return Starts[N] + Lines->UnitsToBytes(B, BlockBytes(N), Pos - B.position());
    }
    int ToPos(int Byte) const
    {
        BuildMap();
        Byte = std::clamp(Byte, 0, Length());
        auto It = std::upper_bound(Starts.begin(), Starts.end() - 1, Byte);
        int N = static_cast<int>(It - Starts.begin()) - 1;
        N = std::clamp(N, 0, Doc->blockCount() - 1);
        QTextBlock B = Doc->findBlockByNumber(N);
        const auto I = static_cast<std::size_t>(N);
        return B.position() + Lines->BytesToUnits(B, BlockBytes(I), Byte - Starts[I]);
    }
    const std::string& Text() const
    {
        if (FlatValid)
            return Flat;
        // The editor's text in one piece, its block separators (U+2029, E2 80 A9 in UTF-8)
        // turned into CR LF in place.
        const QByteArray U = Doc->toRawText().toUtf8();
        Flat.assign(U.constData(), static_cast<std::size_t>(U.size()));
        std::size_t To = 0;
        for (std::size_t From = 0; From < Flat.size();) {
            const char* Hit =
                static_cast<const char*>(std::memchr(Flat.data() + From, '\xE2', Flat.size() - From));
            const std::size_t At = Hit ? static_cast<std::size_t>(Hit - Flat.data()) : Flat.size();
            if (To != From)
                std::memmove(Flat.data() + To, Flat.data() + From, At - From);
            To += At - From;
            From = At;
            if (!Hit)
                break;
            if (From + 2 < Flat.size() && Flat[From + 1] == '\x80' && Flat[From + 2] == '\xA9') {
                Flat[To++] = '\r';
                Flat[To++] = '\n';
                From += 3;
            } else {
                Flat[To++] = Flat[From++];
            }
        }
        Flat.resize(To);
        FlatValid = true;
        return Flat;
    }
    // Bytes [From, To) of the text (clamped to it), read from the lines they lie on unless the
    // whole text is at hand.
    std::string Range(int From, int To) const
    {
        const int Len = Length();
        From = std::clamp(From, 0, Len);
        To = std::clamp(To, From, Len);
        if (To == From)
            return {};
        if (FlatValid)
            return Flat.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(To - From));
        // The characters holding the first and the last byte, whole, block by block (a cursor
        // placed on a long line measures its x from the line's start).
        const int First = ToPos(From);
        const int FirstByte = ToByte(First);
        int Last = ToPos(To);
        while (ToByte(Last) < To || Doc->characterAt(Last).isLowSurrogate())
            ++Last;
        std::string U;
        for (QTextBlock B = Doc->findBlock(First); B.isValid() && B.position() < Last; B = B.next()) {
            const int BlockLen = B.length() - 1;
            const int A = std::max(First - B.position(), 0), Z = std::min(Last - B.position(), BlockLen);
            if (Z > A)
                U += ToUtf8(Lines->TextOf(B, A, Z));
            if (Last > B.position() + BlockLen)
                U += "\r\n";
        }
        const std::size_t Skip = std::min(static_cast<std::size_t>(From - FirstByte), U.size());
        return U.substr(Skip, static_cast<std::size_t>(To - From));
    }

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
    int LineCount() const
    {
        if (!Multi())
            return 1;
        if (!Wraps())
            return Doc->blockCount();
        LayoutAll();
        return std::max(1, Doc->lineCount());
    }
    int LineOfPos(int Pos) const
    {
        QTextBlock B = Doc->findBlock(std::max(0, Pos));
        if (!B.isValid())
            B = Doc->lastBlock();
        if (!Wraps())
            return Multi() ? B.blockNumber() : 0;
        LayoutAll();
        QTextLine L = B.layout()->lineForTextPosition(Pos - B.position());
        return B.firstLineNumber() + (L.isValid() ? L.lineNumber() : 0);
    }
    // Start and end (before the line break) of a line, editor positions; false past the end.
    bool LineRange(int Line, int& Start, int& End) const
    {
        if (Line < 0 || Line >= LineCount())
            return false;
        if (!Multi()) {
            Start = 0;
            End = Doc->characterCount() - 1;
            return true;
        }
        if (!Wraps()) {
            QTextBlock B = Doc->findBlockByNumber(Line);
            Start = B.position();
            End = B.position() + (B.length() - 1);
            return true;
        }
        QTextBlock B = Doc->findBlockByLineNumber(Line);
        if (!B.isValid())
            return false;
        int K = Line - B.firstLineNumber();
        QTextLayout* Lay = B.layout();
        if (K < 0 || K >= std::max(1, Lay->lineCount())) {
            Start = End = B.position();
            return true;
        }
        if (Lay->lineCount() == 0) {
            Start = B.position();
            End = B.position() + (B.length() - 1);
            return true;
        }
        QTextLine L = Lay->lineAt(K);
        Start = B.position() + L.textStart();
        End = Start + L.textLength();
        if (K == Lay->lineCount() - 1)
            End = B.position() + (B.length() - 1);
        return true;
    }

    // ---- geometry ----
    RECT ClientRect() const
    {
        RECT R{};
        GetClientRect(Wnd, &R);
        return R;
    }
    RECT Rect() const
    {
        if (HaveRect)
            return FormatRect;
        RECT R = ClientRect();
        R.left += 2;
        R.right = std::max(R.left, R.right - 2);
        if (Multi()) {
            R.top += 1;
        } else {
            // One line, centred like the platform's single-line edit.
            int H = static_cast<int>(std::lround(LineHeight()));
            R.top = std::max(0, (R.bottom - H) / 2);
        }
        return R;
    }
    double LineHeight() const
    {
        QTextBlock B = Doc->begin();
        EnsureLayout(B);
        if (Layout && Layout->Pitch > 0)
            return Layout->Pitch;
        if (B.isValid() && B.layout() && B.layout()->lineCount() > 0)
            return Doc->documentLayout()->blockBoundingRect(B).height() / B.layout()->lineCount();
        return QFontMetricsF(EditFont).lineSpacing();
    }
    int FirstVisibleLine() const
    {
        if (!Multi())
            return 0;
        return View->TopLine();
    }
    // Whether lines are laid out unwrapped from the left, so x along them grows with the text
    // and long ones can be measured from points along them.
    bool StraightLines() const
    {
        return !Wraps() && (Doc->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask &
                            ~Qt::AlignAbsolute) == Qt::AlignLeft;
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
    TClientOrigin ClientOrigin() const
    {
        const QTextBlock Top = View->FirstVisibleBlock();
        const int TopLine = Top.isValid() ? (Wraps() ? Top.firstLineNumber() : Top.blockNumber()) : 0;
        return TClientOrigin{TopLine, View->ContentOffset(), Rect(), LineHeight()};
    }
    // Client positions of editor positions Pos (ascending), the top-left of each character cell;
    // positions on one unwrapped line are measured together.
    void PosToClients(const int* Pos, int Count, QPoint* Out) const
    {
        if (Count <= 0)
            return;
        LayoutAll();
        const TClientOrigin O = ClientOrigin();
        for (int I = 0; I < Count;) {
            QTextBlock B = Doc->findBlock(std::max(0, Pos[I]));
            if (!B.isValid())
                B = Doc->lastBlock();
            const int First = B.position();
            const bool Last = !B.next().isValid();
            int J = I + 1;
            while (J < Count && Pos[J] >= First && (Last || Pos[J] < First + B.length()))
                ++J;
            if (Lines->Along(B)) {
                const int N = J - I;
                FRels.resize(static_cast<std::size_t>(N));
                FXs.resize(static_cast<std::size_t>(N));
                for (int K = 0; K < N; ++K)
                    FRels[static_cast<std::size_t>(K)] = std::max(0, Pos[I + K]) - First;
                Lines->XsOf(B, FRels.data(), N, FXs.data());
                const int Line = Multi() ? B.blockNumber() : 0;
                for (int K = 0; K < N; ++K)
                    Out[I + K] = O.Of(FXs[static_cast<std::size_t>(K)], Line);
            } else {
                EnsureLayout(B);
                QTextLayout* Lay = B.layout();
                for (int K = I; K < J; ++K) {
                    const int Rel = std::max(0, Pos[K]) - First;
                    QTextLine L = Lay->lineForTextPosition(Rel);
                    if (!L.isValid() && Lay->lineCount() > 0)
                        L = Lay->lineAt(Lay->lineCount() - 1);
                    const double X = L.isValid() ? L.cursorToX(Rel) : 0.0;
                    Out[K] = O.Of(X, LineOfPos(Pos[K]));
                }
            }
            I = J;
        }
    }
    // The pieces of editor positions [P0, P1) of one block, cut where its layout turns or jumps
    // (in the order of the text); false when the block holds no right-to-left text.
    bool PiecesOf(int P0, int P1, std::vector<TEditTextPiece>& Pieces) const
    {
        Pieces.clear();
        const QTextBlock B = Doc->findBlock(std::max(0, P0));
        if (!B.isValid())
            return false;
        BuildMap();
        const int Bytes = BlockBytes(static_cast<std::size_t>(B.blockNumber()));
        const int Len = B.length() - 1;
        if (Len > MaxPiecesLine || !Lines->HoldsRightToLeft(B, Bytes))
            return false;
        LayoutAll();
        EnsureLayout(B);
        QTextLayout* Lay = B.layout();
        const TClientOrigin O = ClientOrigin();
        const int From = P0 - B.position(), To = std::min(P1 - B.position(), Len);
        struct TBox {
            double Left, Right;
            bool Rtl;
            int Line;
        };
        std::optional<TBox> Cur;
        int CurFrom = From;
        auto Close = [&](int End) {
            if (!Cur || End <= CurFrom)
                return;
            TEditTextPiece P;
            P.From = ToByte(B.position() + CurFrom);
            P.To = ToByte(B.position() + End);
            const QPoint At = O.Of(Cur->Left, LineOfPos(B.position() + CurFrom));
            P.At = TPoint{At.x(), At.y()};
            P.RightToLeft = Cur->Rtl;
            Pieces.push_back(P);
        };
        for (int I = From; I < To;) {
            const int N = Doc->characterAt(B.position() + I).isHighSurrogate() && I + 1 < Len ? 2 : 1;
            const QTextLine L = Lay->lineForTextPosition(I);
            if (!L.isValid())
                break;
            // The leading and trailing edges of the character; where a run of one direction
            // starts the layout answers both with the end of the run before, so the character's
            // glyphs tell.
            double Lead = L.cursorToX(I, QTextLine::Leading), Trail = L.cursorToX(I, QTextLine::Trailing);
            bool Rtl = Lead > Trail;
            if (Lead == Trail) {
                const QList<QGlyphRun> Runs = L.glyphRuns(I, N);
                if (!Runs.isEmpty()) {
                    double Lo = 1e300, Hi = -1e300;
                    for (const QGlyphRun& R : Runs) {
                        const QList<QPointF> Ps = R.positions();
                        const QList<QPointF> Adv = R.rawFont().advancesForGlyphIndexes(R.glyphIndexes());
                        for (qsizetype K = 0; K < Ps.size(); ++K) {
                            Lo = std::min(Lo, Ps[K].x());
                            Hi = std::max(Hi, Ps[K].x() + (K < Adv.size() ? Adv[K].x() : 0.0));
                        }
                        Rtl = R.isRightToLeft();
                    }
                    if (Lo <= Hi) {
                        Lead = Rtl ? Hi : Lo;
                        Trail = Rtl ? Lo : Hi;
                    }
                } else if (Cur) {
                    Rtl = Cur->Rtl; // a character without glyphs of its own goes with the one before
                }
            }
            const TBox Box{std::min(Lead, Trail), std::max(Lead, Trail), Rtl, L.lineNumber()};
            const bool Joins =
                Cur && Cur->Rtl == Rtl && Cur->Line == Box.Line &&
                (Rtl ? std::abs(Box.Right - Cur->Left) < 0.5 : std::abs(Box.Left - Cur->Right) < 0.5);
            if (Joins) {
                Cur->Left = std::min(Cur->Left, Box.Left);
                Cur->Right = std::max(Cur->Right, Box.Right);
            } else {
                Close(I);
                Cur = Box;
                CurFrom = I;
            }
            I += N;
        }
        Close(To);
        return true;
    }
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

std::unordered_map<HWND, std::unique_ptr<TEditState>>& Edits()
{
    // Never freed: editors left at exit must not outlive the application object's teardown.
    static auto* Map = new std::unordered_map<HWND, std::unique_ptr<TEditState>>;
    return *Map;
}

TEditState* StateOf(HWND Wnd)
{
    auto It = Edits().find(Wnd);
    if (It == Edits().end())
        return nullptr;
    if (!IsWindow(Wnd)) {
        Edits().erase(It);
        return nullptr;
    }
    return It->second.get();
}

void Notify(TEditState* S, WORD Code)
{
    HWND Parent = GetParent(S->Wnd);
    if (!Parent)
        return;
    WORD Id = static_cast<WORD>(GetWindowLong(S->Wnd, GWL_ID));
    SendMessage(Parent, WM_COMMAND, MAKEWPARAM(Id, Code), reinterpret_cast<LPARAM>(S->Wnd));
}

void Layout(TEditState* S)
{
    const RECT R = S->Rect();
    S->Lines->SetStraight(S->StraightLines());
    S->View->SetViewport(
        QRect(R.left, R.top, std::max<int>(0, R.right - R.left), std::max<int>(0, R.bottom - R.top)),
        S->Wraps());
}

void SyncScrollBars(TEditState* S)
{
    DWORD Style = S->Style();
    auto Sync = [&](int Bar, int Value, int Maximum, int Page, SCROLLINFO& Last) {
        SCROLLINFO I{};
        I.cbSize = sizeof(I);
        I.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        I.nMin = 0;
        I.nPage = static_cast<UINT>(std::max(1, Page));
        I.nMax = std::max(0, Maximum + Page - 1);
        I.nPos = Value;
        if (I.nMin == Last.nMin && I.nMax == Last.nMax && I.nPage == Last.nPage && I.nPos == Last.nPos)
            return;
        Last = I;
        SetScrollInfo(S->Wnd, Bar, &I, TRUE);
    };
    const TEditView& V = *S->View;
    if (Style & WS_VSCROLL)
        Sync(SB_VERT, V.TopLine(), V.VMaximum(), V.VPage(), S->LastV);
    if (Style & WS_HSCROLL)
        Sync(SB_HORZ, V.HOffset(), V.HMaximum(), V.HPage(), S->LastH);
}

void UpdateCaret(TEditState* S)
{
    if (!S->Focused)
        return;
    QPoint P = S->PosToClient(S->View->Cursor().position());
    SetCaretPos(P.x(), P.y());
}

// After anything that may change what shows: scroll bars, caret, and a repaint of Dirty (all of
// the window when none, nothing when empty). Typing and keys are painted when the queue is idle,
// where the repaints they and a colouring memo ask for make one paint; scrolling and clicks at
// once (Now), as the platform's edit paints while it scrolls.
void Refresh(TEditState* S, bool Now, const RECT* Dirty = nullptr)
{
    SyncScrollBars(S);
    UpdateCaret(S);
    if (!Dirty || !IsRectEmpty(Dirty))
        InvalidateRect(S->Wnd, Dirty, FALSE);
    if (Now && IsWindowVisible(S->Wnd))
        UpdateWindow(S->Wnd);
}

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

// The part of the client area an edit or a key under way changed: its lines, or all of it when
// the view moved, lines came or went, a selection showed before or after, or nothing is known. A
// key that moved only the caret changed nothing (empty): the caret shows apart from the text.
std::optional<RECT> EditedRect(TEditState* S)
{
    if (!S->Editing)
        return std::nullopt;
    const TEditState::TMark Now = S->MarkNow();
    const TEditState::TMark& Was = S->Before;
    if (Now.TopLine != Was.TopLine || Now.HOffset != Was.HOffset || Now.Offset != Was.Offset ||
        Now.Blocks != Was.Blocks || Now.Lines != Was.Lines)
        return std::nullopt;
    if (Now.Selection || Was.Selection)
        return std::nullopt;
    if (S->ChangedTo < S->ChangedFrom)
        return Now.Revision == Was.Revision ? std::optional<RECT>(RECT{}) : std::nullopt;
    // The lines of the text changed and of the caret before and after.
    const int First = std::min({S->ChangedFrom, Was.SelectionFrom, Now.SelectionFrom});
    const int Last = std::max({S->ChangedTo, Was.SelectionTo, Now.SelectionTo});
    const QRectF Top = S->View->BlockGeometry(S->Doc->findBlockByNumber(First));
    const QRectF Bottom = S->View->BlockGeometry(S->Doc->findBlockByNumber(Last));
    const RECT R = S->Rect(), C = S->ClientRect();
    RECT Out{C.left, R.top + static_cast<int>(std::floor(Top.top())), C.right,
             R.top + static_cast<int>(std::ceil(Bottom.bottom()))};
    Out.top = std::clamp<LONG>(Out.top, C.top, C.bottom);
    Out.bottom = std::clamp<LONG>(Out.bottom, Out.top, C.bottom);
    return Out;
}

// Repaints what the edit or key under way changed, when the queue is idle.
void RefreshEdited(TEditState* S)
{
    const std::optional<RECT> Dirty = EditedRect(S);
    Refresh(S, false, Dirty ? &*Dirty : nullptr);
}

void TextChanged(TEditState* S, bool ByUser)
{
    // The document told the map of the change already (contentsChange).
    if (ByUser)
        S->Modified = true;
    RefreshEdited(S);
    if (S->Notifying)
        Notify(S, EN_CHANGE);
}

// Inserts Text at the selection, cut to the length limit; false when nothing could go in.
bool InsertText(TEditState* S, QString Text, bool ByUser, bool OwnUndoStep = false)
{
    const TEditing Editing(S);
    const QTextCursor& C = S->View->Cursor();
    if (!S->Multi()) {
        qsizetype Br = Text.indexOf(QChar('\n'));
        if (Br >= 0)
            Text.truncate(Br);
    }
    DWORD Style = S->Style();
    if (Style & ES_UPPERCASE)
        Text = Text.toUpper();
    else if (Style & ES_LOWERCASE)
        Text = Text.toLower();
    if (S->Limit > 0) {
        int Selected = S->ToByte(C.selectionEnd()) - S->ToByte(C.selectionStart());
        int Room = S->Limit - (S->Length() - Selected);
        // A line break is two bytes in our text, one unit in the editor's.
        int Bytes = 0;
        qsizetype Keep = 0;
        while (Keep < Text.size()) {
            QChar Ch = Text[Keep];
            int Units = Ch.isHighSurrogate() && Keep + 1 < Text.size() ? 2 : 1;
            int Len = Ch == QChar('\n') ? 2 : Utf8Length(Text.mid(Keep, Units), Units);
            if (Bytes + Len > Room)
                break;
            Bytes += Len;
            Keep += Units;
        }
        if (Keep < Text.size()) {
            Text.truncate(Keep);
            Notify(S, EN_MAXTEXT);
            if (Text.isEmpty())
                return false;
        }
    }
    // Typed characters run together into one undo step; a paste or a replaced selection is a
    // step of its own.
    S->View->InsertText(Text, OwnUndoStep);
    TextChanged(S, ByUser);
    return true;
}

std::string SelectedText(TEditState* S)
{
    const QTextCursor& C = S->View->Cursor();
    return S->Range(S->ToByte(C.selectionStart()), S->ToByte(C.selectionEnd()));
}

void SetText(TEditState* S, std::string_view Text)
{
    QString T = EditorText(Text);
    if (!S->Multi()) {
        qsizetype Br = T.indexOf(QChar('\n'));
        if (Br >= 0)
            T.truncate(Br);
    }
    if (S->Style() & ES_UPPERCASE)
        T = T.toUpper();
    else if (S->Style() & ES_LOWERCASE)
        T = T.toLower();
    // As the document's own, without its undo history; the caret at the start.
    S->Doc->setUndoRedoEnabled(false);
    S->Doc->setPlainText(T);
    S->Doc->setUndoRedoEnabled(true);
    S->Doc->setModified(false);
    S->MapFrom(T);
    S->View->SetCursor(0, 0);
    S->Modified = false;
    TextChanged(S, false);
}

void Render(TEditState* S, HDC DC)
{
    QImage* Img = gdi::ImageOf(DC);
    if (!Img)
        return;
    RECT C = S->ClientRect();
    int W = C.right - C.left, H = C.bottom - C.top;
    if (W <= 0 || H <= 0)
        return;
    // The parent chooses the colours, as for any edit window.
    bool Disabled = !IsWindowEnabled(S->Wnd);
    UINT ColorMsg = (S->ReadOnly() || Disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(DC, GetSysColor(COLOR_WINDOW));
    HWND Parent = GetParent(S->Wnd);
    if (Parent)
        SendMessage(Parent, ColorMsg, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(S->Wnd));
    QColor Fore = gdi::ToQColor(Disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(DC));
    QColor Back = gdi::ToQColor(GetBkColor(DC));

    const bool ShowSel = S->Focused || (S->Style() & ES_NOHIDESEL);
    TEditView::TColors Colors;
    Colors.Text = Fore;
    Colors.Highlight = ShowSel ? gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHT)) : Back;
    Colors.HighlightedText = ShowSel ? gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)) : Fore;
    // Only what the window's clip holds is painted.
    RECT Box{};
    if (GetClipBox(DC, &Box) == ERROR)
        Box = C;
    Box = RECT{std::max(Box.left, C.left), std::max(Box.top, C.top), std::min(Box.right, C.right),
               std::min(Box.bottom, C.bottom)};
    if (Box.right <= Box.left || Box.bottom <= Box.top)
        return;
    // Straight into the surface: a paint after typing is one line of the window.
    POINT Vp{};
    GetViewportOrgEx(DC, &Vp);
    S->Painting = true;
    {
        QPainter P(Img);
        const QRegion Visible = gdi::VisibleRegionOf(DC);
        if (!Visible.isEmpty())
            P.setClipRegion(Visible);
        P.translate(gdi::OriginOf(DC) + QPoint(Vp.x, Vp.y));
        P.fillRect(QRect(Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top), Back);
        const RECT R = S->Rect();
        P.translate(R.left, R.top);
        const QRect Viewport(0, 0, std::max<int>(0, R.right - R.left), std::max<int>(0, R.bottom - R.top));
        const QRect Clip = Viewport.intersected(
            QRect(Box.left - R.left, Box.top - R.top, Box.right - Box.left, Box.bottom - Box.top));
        if (S->PasswordChar) {
            P.setClipRect(Clip, Qt::IntersectClip);
            P.setFont(S->EditFont);
            P.setPen(Fore);
            const int N = static_cast<int>(S->Doc->toRawText().toUcs4().size());
            const QString Mask(N, QChar(static_cast<char16_t>(S->PasswordChar)));
            P.drawText(QPointF(S->View->ContentOffset().x(), QFontMetricsF(S->EditFont).ascent()), Mask);
        } else if (!Clip.isEmpty()) {
            S->View->Paint(P, Clip, Colors);
        }
    }
    S->Painting = false;
}

void ScrollLines(TEditState* S, int Lines)
{
    S->View->SetTopLine(S->View->TopLine() + Lines);
}

void DoScroll(TEditState* S, bool Vert, int Code, int Thumb)
{
    TEditView& V = *S->View;
    const int Value = Vert ? V.TopLine() : V.HOffset();
    const int Maximum = Vert ? V.VMaximum() : V.HMaximum();
    const int Line = Vert ? 1 : std::max(1, static_cast<int>(QFontMetricsF(S->EditFont).averageCharWidth()));
    const int Page = std::max(1, Vert ? V.VPage() : V.HPage());
    int To;
    switch (Code) {
    case SB_LINEUP:
        To = Value - Line;
        break;
    case SB_LINEDOWN:
        To = Value + Line;
        break;
    case SB_PAGEUP:
        To = Value - Page;
        break;
    case SB_PAGEDOWN:
        To = Value + Page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO I{};
        I.cbSize = sizeof(I);
        I.fMask = SIF_TRACKPOS;
        if (Code == SB_THUMBTRACK && GetScrollInfo(S->Wnd, Vert ? SB_VERT : SB_HORZ, &I))
            Thumb = I.nTrackPos;
        To = Thumb;
        break;
    }
    case SB_TOP:
        To = 0;
        break;
    case SB_BOTTOM:
        To = Maximum;
        break;
    default:
        return;
    }
    if (Vert)
        V.SetTopLine(To);
    else
        V.SetHOffset(To);
}

bool CtrlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}
bool ShiftDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

void Copy(TEditState* S)
{
    if (S->PasswordChar)
        return;
    QString T = S->View->Cursor().selectedText();
    if (T.isEmpty())
        return;
    T.replace(QChar::ParagraphSeparator, QChar('\n'));
    if (QClipboard* Cb = QGuiApplication::clipboard())
        Cb->setText(T);
}

void DeleteSelection(TEditState* S, bool ByUser)
{
    const TEditing Editing(S);
    if (!S->View->Cursor().hasSelection())
        return;
    S->View->InsertText(QString(), true);
    TextChanged(S, ByUser);
}

void Paste(TEditState* S)
{
    QClipboard* Cb = QGuiApplication::clipboard();
    if (!Cb)
        return;
    QString T = Cb->text();
    if (T.isEmpty())
        return;
    InsertText(S, EditorText(ToUtf8(T)), true, true);
}

// A key for the view's own handling (caret movement, Delete); true when the text changed.
bool SendKeyToView(TEditState* S, int QtKey, Qt::KeyboardModifiers Mods)
{
    bool Changed = false;
    S->View->Key(QtKey, Mods, Changed);
    return Changed;
}

Qt::KeyboardModifiers Modifiers()
{
    Qt::KeyboardModifiers M;
    if (ShiftDown())
        M |= Qt::ShiftModifier;
    if (CtrlDown())
        M |= Qt::ControlModifier;
    return M;
}

TEditState* CreateState(HWND Wnd)
{
    // Windows destroyed without reaching us (their control went first) give back their editors.
    std::erase_if(Edits(), [](const auto& E) { return !IsWindow(E.first); });
    auto S = std::make_unique<TEditState>();
    S->Wnd = Wnd;
    S->Document = std::make_unique<QTextDocument>();
    S->Doc = S->Document.get();
    S->Doc->setDocumentMargin(0);
    S->Doc->setUndoRedoEnabled(true);
    S->Lines = std::make_unique<TEditLines>(S->Doc);
    S->Layout = new TEditLayout(S->Doc, S->Lines.get());
    S->Doc->setDocumentLayout(S->Layout);
    S->View = std::make_unique<TEditView>(S->Doc, S->Layout, S->Lines.get());
    S->Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    TEditState* Raw = S.get();
    QObject::connect(S->Doc, &QTextDocument::contentsChange, S->Doc,
                     [Raw](int Pos, int Removed, int Added) { Raw->ContentsChanged(Pos, Removed, Added); });
    // What changes what shows (the layout's updates, the caret moving, the view scrolling)
    // repaints, except what painting itself sets off and what an edit under way decides.
    auto Repaint = [Raw] {
        if (!Raw->Painting && !Raw->Editing)
            InvalidateRect(Raw->Wnd, nullptr, FALSE);
    };
    QObject::connect(S->Layout, &QAbstractTextDocumentLayout::update, S->Doc,
                     [Repaint](const QRectF&) { Repaint(); });
    QObject::connect(S->Layout, &QAbstractTextDocumentLayout::updateBlock, S->Doc,
                     [Repaint](const QTextBlock&) { Repaint(); });
    QObject::connect(S->Layout, &QAbstractTextDocumentLayout::documentSizeChanged, S->Doc,
                     [Raw](const QSizeF&) { Raw->View->AdjustScrollBars(); });
    S->Lines->OnWidthChanged = [Raw] { Raw->Layout->AlongWidthChanged(); };
    S->View->OnChanged = Repaint;
    Edits()[Wnd] = std::move(S);
    return Raw;
}

void ApplyFont(TEditState* S)
{
    QFont F = gdi::QFontOf(S->Font);
    QFontMetrics M(F);
    S->Layout->Pitch = M.ascent() + M.descent();
    S->EditFont = F;
    S->Lines->Reset();
    QTextOption O = S->Doc->defaultTextOption();
    O.setTabStopDistance(8 * QFontMetricsF(F).averageCharWidth());
    S->Doc->setDefaultTextOption(O);
    S->Doc->setDefaultFont(F);
    S->View->AdjustScrollBars();
}

void ApplyAlignment(TEditState* S)
{
    DWORD Style = S->Style();
    QTextOption O = S->Doc->defaultTextOption();
    Qt::Alignment A = (Style & ES_RIGHT)    ? Qt::AlignRight
                      : (Style & ES_CENTER) ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
    // Lines read left to right, as the window does, whatever script a line starts with: text
    // of right-to-left scripts is laid out in reading order inside them.
    A |= Qt::AlignAbsolute;
    if (O.alignment() != A || O.textDirection() != Qt::LeftToRight) {
        O.setAlignment(A);
        O.setTextDirection(Qt::LeftToRight);
        // The long lines' measures first: laying the lines out again asks which are laid out
        // along.
        S->Lines->SetStraight(!S->Wraps() &&
                              (A & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) == Qt::AlignLeft);
        S->Lines->Reset();
        S->Doc->setDefaultTextOption(O);
    }
}

// ---- The EDIT window procedure: one function per message ------------------------------------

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

LRESULT WMNCDestroy(TEditCall& C)
{
    LRESULT R = C.Default();
    Edits().erase(C.Wnd);
    return R;
}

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

LRESULT WMEraseBkgnd(TEditCall&)
{
    return 1;
}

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
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (C.S->Multi() ? DLGC_WANTALLKEYS : 0);
}

LRESULT WMSetFocus(TEditCall& C)
{
    TEditState* S = C.S;
    S->Focused = true;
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
    if (!S->LineRange(static_cast<int>(C.WParam), Start, End))
        return 0;
    auto* Buf = reinterpret_cast<char*>(C.LParam);
    WORD Size = 0;
    std::memcpy(&Size, Buf, sizeof(WORD));
    // Only the line itself: a caller reading the visible lines of a long text one by one
    // must not pay for the whole text each time.
    const QTextBlock Block = S->Doc->findBlock(Start);
    std::string T = ToUtf8(Block.text().mid(Start - Block.position(), End - Start));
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
    int A = static_cast<int>(static_cast<std::intptr_t>(C.WParam));
    int B = static_cast<int>(C.LParam);
    int Len = S->Length();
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
        return (S->ToByte(Cur.selectionStart()) - S->ToByte(S0)) +
               (S->ToByte(E1) - S->ToByte(Cur.selectionEnd()));
    }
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
    auto Clamp = [](int V) { return static_cast<WORD>(static_cast<SmallInt>(std::clamp(V, -32768, 32767))); };
    return MAKELRESULT(Clamp(P.x()), Clamp(P.y()));
}

LRESULT EMCharFromPos(TEditCall& C)
{
    TEditState* S = C.S;
    int Pos = S->ClientToPos(GET_X_LPARAM(C.LParam), GET_Y_LPARAM(C.LParam));
    int Index = S->ToByte(Pos);
    int Line = S->LineOfPos(Pos);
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
    if (!S->Multi())
        return FALSE;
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
    return MAKELRESULT(static_cast<WORD>(static_cast<SmallInt>(S->FirstVisibleLine() - Before)), TRUE);
}

// WM_VSCROLL, WM_HSCROLL.
LRESULT WMScroll(TEditCall& C)
{
    const bool Vert = C.Msg == WM_VSCROLL;
    DoScroll(C.S, Vert, LOWORD(C.WParam), HIWORD(C.WParam));
    Refresh(C.S, true);
    if (LOWORD(C.WParam) != SB_ENDSCROLL)
        Notify(C.S, Vert ? EN_VSCROLL : EN_HSCROLL);
    return 0;
}

LRESULT WMMouseWheel(TEditCall& C)
{
    int Delta = static_cast<SmallInt>(HIWORD(C.WParam));
    ScrollLines(C.S, -Delta * 3 / 120);
    Refresh(C.S, true);
    return 0;
}

// ---- clipboard ----

LRESULT WMCopy(TEditCall& C)
{
    Copy(C.S);
    return 0;
}

LRESULT WMCut(TEditCall& C)
{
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

// WM_LBUTTONDOWN places the caret and starts a drag; WM_LBUTTONDBLCLK selects the word.
LRESULT WMLButtonDown(TEditCall& C)
{
    TEditState* S = C.S;
    if (GetFocus() != C.Wnd)
        SetFocus(C.Wnd);
    int Pos = S->ClientToPos(GET_X_LPARAM(C.LParam), GET_Y_LPARAM(C.LParam));
    if (C.Msg == WM_LBUTTONDBLCLK) {
        QTextCursor Cur = S->View->Cursor();
        Cur.setPosition(Pos);
        Cur.select(QTextCursor::WordUnderCursor);
        S->View->SetCursor(Cur);
    } else {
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
    C.S->Dragging = false;
    return 0;
}

LRESULT WMKeyDown(TEditCall& C)
{
    TEditState* S = C.S;
    HWND Wnd = C.Wnd;
    int Vk = static_cast<int>(C.WParam);
    bool Ctrl = CtrlDown(), Shift = ShiftDown();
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
    if (Shift && !Ctrl && Vk == VK_INSERT)
        return EditProc(Wnd, WM_PASTE, 0, 0);
    if (Shift && !Ctrl && Vk == VK_DELETE)
        return EditProc(Wnd, WM_CUT, 0, 0);
    int Key = QtKeyOf(Vk);
    if (!Key)
        return 0;
    if (Key == Qt::Key_Delete && S->ReadOnly())
        return 0;
    if (!S->Multi() &&
        (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown))
        Key = (Key == Qt::Key_Up || Key == Qt::Key_PageUp) ? Qt::Key_Left : Qt::Key_Right;
    const TEditing Editing(S);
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
    if (Ch < 32 || Ch == 127 || Ch > 0x10FFFF)
        return 0;
    if ((S->Style() & ES_NUMBER) && (Ch < '0' || Ch > '9'))
        return 0;
    InsertText(S, QString::fromUcs4(&Ch, 1), true);
    return 0;
}

// WM_KEYUP, WM_SYSCHAR: taken, with nothing to do.
LRESULT AnswerZero(TEditCall&)
{
    return 0;
}

const TMessageMap<TEditHandler>& EditHandlers()
{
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

LRESULT EditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE)
        Edits().erase(Wnd); // a handle used again starts afresh
    TEditState* S = StateOf(Wnd);
    if (!S) {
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

TEditState* EditStateOf(TWinControl* C)
{
    return C->HandleAllocated() ? StateOf(C->Handle()) : nullptr;
}

} // namespace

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
