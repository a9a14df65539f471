// Where the edit window's lines and characters lie: lines counted as the edit messages count
// them (wrapped lines when the edit wraps), the formatting rectangle, and the client positions
// of characters, one at a time or cut into pieces where a line's layout turns.
#include "platform/controls/StdEditPrivate.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <optional>

namespace StdEditPrivate {

// A single-line edit has one line. Otherwise lines are the document's blocks, or with wrapping its
// laid-out visual lines, which needs the whole document laid out first; the count never drops
// below 1, so an empty document still has one line.
int TEditState::LineCount() const
{
    if (!Multi())
        return 1;
    if (!Wraps())
        return Doc->blockCount();
    LayoutAll();
    return std::max(1, Doc->lineCount());
}

// Negative positions count as 0, and a position past the end falls into the last block.
int TEditState::LineOfPos(int Pos) const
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

// Gives a line's editor positions with End excluding the block's separator, so a block at 10 of
// length 6 gives Start 10, End 15; a line outside 0..LineCount()-1 gives false and leaves Start
// and End untouched.
bool TEditState::LineRange(int Line, int& Start, int& End) const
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
    // A line number the block's layout does not reach gets an empty range at the block's start.
    if (K < 0 || K >= std::max(1, Lay->lineCount())) {
        Start = End = B.position();
        return true;
    }
    // Reached with K 0 when the block has no laid-out lines; the whole block is the line.
    if (Lay->lineCount() == 0) {
        Start = B.position();
        End = B.position() + (B.length() - 1);
        return true;
    }
    QTextLine L = Lay->lineAt(K);
    Start = B.position() + L.textStart();
    End = Start + L.textLength();
    // The block's last line reaches the block's end, whatever the line's own text length is.
    if (K == Lay->lineCount() - 1)
        End = B.position() + (B.length() - 1);
    return true;
}

// An explicitly set formatting rectangle wins; otherwise the client rectangle is inset 2 at the
// left and right, the right never falling left of the left.
RECT TEditState::Rect() const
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
        // For example, a client bottom of 24 and a line height of 16 give a top of 4; a line
        // taller than the client area keeps the top at 0.
        R.top = std::max(0, (R.bottom - H) / 2);
    }
    return R;
}

// The layout's pitch is used when positive; otherwise the first block's height over its line
// count, so 48 over 3 lines gives 16; with no laid-out lines, the font's line spacing.
double TEditState::LineHeight() const
{
    QTextBlock B = Doc->begin();
    EnsureLayout(B);
    if (Layout && Layout->Pitch > 0)
        return Layout->Pitch;
    if (B.isValid() && B.layout() && B.layout()->lineCount() > 0)
        return Doc->documentLayout()->blockBoundingRect(B).height() / B.layout()->lineCount();
    return QFontMetricsF(EditFont).lineSpacing();
}

TEditState::TClientOrigin TEditState::ClientOrigin() const
{
    const QTextBlock Top = View->FirstVisibleBlock();
    // The top visible line is counted the way LineCount counts: visual lines when wrapping, blocks
    // otherwise, and 0 when no block is visible.
    const int TopLine = Top.isValid() ? (Wraps() ? Top.firstLineNumber() : Top.blockNumber()) : 0;
    return TClientOrigin{TopLine, View->ContentOffset(), Rect(), LineHeight()};
}

// Positions are grouped into runs of consecutive entries in one block, so each block is prepared
// once per run; positions from another block end the run, so unsorted input only makes smaller
// groups.
void TEditState::PosToClients(const int* Pos, int Count, QPoint* Out) const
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
        // The last block also takes positions beyond its end, matching the fallback above.
        while (J < Count && Pos[J] >= First && (Last || Pos[J] < First + B.length()))
            ++J;
        // When Lines->Along accepts the block, all x positions of the run come from one XsOf call
        // over block-relative offsets in the reused FRels and FXs buffers, and the line is the
        // block number.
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
            // The start of a line of left-to-right text (ASCII) laid out from the left is where
            // the line is: asking the layout would shape the line again.
            BuildMap();
            // FromLeft needs left alignment, no right-to-left default direction, and as many bytes
            // in the block as characters.
            const bool FromLeft = LeftAligned() &&
                                  Doc->defaultTextOption().textDirection() != Qt::RightToLeft &&
                                  BlockBytes(static_cast<std::size_t>(B.blockNumber())) == B.length() - 1;
            for (int K = I; K < J; ++K) {
                const int Rel = std::max(0, Pos[K]) - First;
                QTextLine L = Lay->lineForTextPosition(Rel);
                // A position past the block's last line is placed on that line; with no lines at
                // all x is 0.
                if (!L.isValid() && Lay->lineCount() > 0)
                    L = Lay->lineAt(Lay->lineCount() - 1);
                const double X = !L.isValid()                          ? 0.0
                                 : FromLeft && Rel == L.textStart() ? L.x()
                                                                      : L.cursorToX(Rel);
                Out[K] = O.Of(X, LineOfPos(Pos[K]));
            }
        }
        I = J;
    }
}

// Cuts P0..P1, within P0's block, into runs of one direction, each with its byte range and the
// client point of its left edge. False, with Pieces empty, when the block is invalid or too long,
// or when Lines->HoldsRightToLeft refuses it.
bool TEditState::PiecesOf(int P0, int P1, std::vector<TEditTextPiece>& Pieces) const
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
    // The end is clamped to the block's text, so the range never runs into the next block.
    const int From = P0 - B.position(), To = std::min(P1 - B.position(), Len);
    struct TBox {
        double Left, Right;
        bool Rtl;
        int Line;
    };
    std::optional<TBox> Cur;
    int CurFrom = From;
    // Emits the open piece from CurFrom to End as byte offsets; it does nothing with no open piece
    // or an empty span.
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
        // A surrogate pair is stepped over as one character, unless its low half would lie past
        // the block's text.
        const int N = Doc->characterAt(B.position() + I).isHighSurrogate() && I + 1 < Len ? 2 : 1;
        const QTextLine L = Lay->lineForTextPosition(I);
        if (!L.isValid())
            break;
        // The leading and trailing edges of the character; where a run of one direction
        // starts the layout answers both with the end of the run before, so the character's
        // glyphs tell.
        double Lead = L.cursorToX(I, QTextLine::Leading), Trail = L.cursorToX(I, QTextLine::Trailing);
        // A leading edge right of the trailing edge means the character runs right to left.
        bool Rtl = Lead > Trail;
        if (Lead == Trail) {
            const QList<QGlyphRun> Runs = L.glyphRuns(I, N);
            if (!Runs.isEmpty()) {
                // The extremes let any glyph replace them; with no glyph positions Lo stays above
                // Hi and the edges are kept.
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
        // A character joins the open piece when both share a direction and a visual line and it
        // touches the piece, within half a pixel, on the side its direction grows: a right-to-left
        // piece 40..60 and a character 30..40 become 30..60.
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
    // The last open piece ends at the clamped end of the range.
    Close(To);
    return true;
}

} // namespace StdEditPrivate
