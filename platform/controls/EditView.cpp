/*
 * Lays out and shows the edit window's text over a QTextDocument and moves its caret by key.
 * TEditLayout lays blocks out only when asked for their geometry. Blocks that TEditLines reports
 * as Along are never laid out: they get one line of fixed height, and TEditLines measures and
 * draws them. Heights are given in lines so that the document size counts lines. TEditView keeps
 * the viewport, the top block and line, the scroll ranges and the cursor. It finds geometry by
 * walking blocks from the first visible one, and its key, insert and delete paths keep caret x and
 * undo steps across calls. HoldSize lets AdjustScrollBars lay lines out without the layout
 * signalling size changes in the middle.
 */
#include "platform/qt/EditView.h"
#include "platform/qt/EditLines.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The characters a word move stops at, as the editor's own word moves treat them.
bool IsWordSeparator(QChar C)
{
    // Whitespace is not listed: word moves test it separately with isSpace.
    switch (C.unicode()) {
    case '.':
    case ',':
    case '?':
    case '!':
    case '@':
    case '#':
    case '$':
    case ':':
    case ';':
    case '-':
    case '<':
    case '>':
    case '[':
    case ']':
    case '(':
    case ')':
    case '{':
    case '}':
    case '=':
    case '/':
    case '+':
    case '%':
    case '&':
    case '^':
    case '*':
    case '\'':
    case '"':
    case '`':
    case '~':
    case '|':
    case '\\':
        return true;
    default:
        return false;
    }
}

// Characters of a long block read a window at a time.
class TCharReader {
public:
    TCharReader(TEditLines* Lines, const QTextBlock& B) : FLines(Lines), FBlock(B) {}
    QChar operator[](int Rel)
    {
        // On a miss, 4096 units centred on Rel are read. A scan in either direction then reads
        // again only about every 2048 steps; for example, Rel 5000 reads from 2952.
        if (Rel < FFrom || Rel >= FFrom + static_cast<int>(FText.size())) {
            FFrom = std::max(0, Rel - Window / 2);
            FText = FLines->TextOf(FBlock, FFrom, FFrom + Window);
        }
        return FText[Rel - FFrom];
    }

private:
    static constexpr int Window = 4096;
    TEditLines* FLines;
    QTextBlock FBlock;
    QString FText;
    int FFrom = 0;
};

// A document edit block around F: a caret placed or moved inside one does not ask for its x,
// which would lay out the whole line it lands on.
template <class F> void Quietly(QTextDocument* Doc, F&& Body)
{
    QTextCursor Guard(Doc);
    Guard.beginEditBlock();
    Body();
    Guard.endEditBlock();
}

} // namespace

// ---- TEditLayout --------------------------------------------------------------------------------

TEditLayout::TEditLayout(QTextDocument* Doc, TEditLines* Lines)
    : QAbstractTextDocumentLayout(Doc), FLines(Lines), FBlocks(Doc->blockCount())
{
}

QSizeF TEditLayout::documentSize() const
{
    // The height is a count of lines, not pixels, which is the unit the vertical scroll range
    // uses. The width is the widest of the laid-out lines and of the Along lines.
    return QSizeF(std::max(FWidest, FLines->WidestAlong()), document()->lineCount());
}

QRectF TEditLayout::frameBoundingRect(QTextFrame*) const
{
    // The frame has no height limit, and it is never narrower than the text width.
    return QRectF(0, 0, std::max(FWidth, FWidest), INT_MAX);
}

QRectF TEditLayout::blockBoundingRect(const QTextBlock& Block) const
{
    if (!Block.isValid())
        return QRectF();
    // A visible Along block is given one row of the full width without being laid out. Its height
    // is the pitch when one is set, otherwise the line height TEditLines reports.
    if (Block.isVisible() && FLines->Along(Block))
        return QRectF(0, 0, FWidth, Pitch > 0 ? Pitch : FLines->LineHeight());
    QTextLayout* L = Block.layout();
    // A block is laid out on first demand. The query is const, hence the cast.
    if (!L->lineCount())
        const_cast<TEditLayout*>(this)->LayoutBlock(Block);
    QRectF R;
    if (Block.isVisible()) {
        R = QRectF(QPointF(0, 0), L->boundingRect().bottomRight());
        if (L->lineCount() == 1)
            R.setWidth(std::max(R.width(), L->lineAt(0).naturalTextWidth()));
        const qreal Margin = document()->documentMargin();
        R.adjust(0, 0, Margin, 0);
        if (!Block.next().isValid())
            R.adjust(0, 0, 0, Margin);
        // With a pitch set, a block is exactly its line count times the pitch. For example, 3
        // wrapped lines at pitch 16 give 48, whatever the font's own line heights.
        if (Pitch > 0)
            R.setHeight(L->lineCount() * Pitch);
    }
    return R;
}

void TEditLayout::LayoutBlock(const QTextBlock& Block)
{
    QTextDocument* Doc = document();
    const qreal Margin = Doc->documentMargin();
    qreal Widest = 0, Height = 0;
    QTextLayout* L = Block.layout();
    L->setTextOption(Doc->defaultTextOption());
    // The shaped glyphs of a line of ordinary length stay with the layout: painting the line
    // and finding places along it would otherwise shape it again each time. A very long line
    // (one left to wrap, or holding TABs) keeps only its lines, as the glyphs would hold many
    // times its text in memory.
    constexpr int LongestCachedLine = 16384;
    L->setCacheEnabled(Block.length() <= LongestCachedLine);
    L->beginLayout();
    // A width of zero or less means lines are not limited. The margin comes off both sides, so a
    // width of 300 with margin 0 leaves 300.
    const qreal Available = (FWidth <= 0 ? qreal(INT_MAX) : FWidth) - 2 * Margin;
    for (int K = 0;; ++K) {
        QTextLine Line = L->createLine();
        if (!Line.isValid())
            break;
        Line.setLeadingIncluded(true);
        Line.setLineWidth(Available);
        // With a pitch, line K stands at K × pitch. Without one, lines stack by their own heights.
        Line.setPosition(QPointF(Margin, Pitch > 0 ? K * Pitch : Height));
        Height += Line.height();
        // A negative leading pulls the following lines up by its value rounded toward zero; for
        // example, -1.5 takes 1 pixel off.
        if (Line.leading() < 0)
            Height += std::ceil(Line.leading());
        Widest = std::max(Widest, Line.naturalTextWidth() + 2 * Margin);
    }
    L->endLayout();
    // A change in the document's line count is found by comparing it before and after this block's
    // count is set.
    const int LinesBefore = Doc->lineCount();
    QTextBlock(Block).setLineCount(Block.isVisible() ? L->lineCount() : 0);
    bool SizeChanged = LinesBefore != Doc->lineCount();
    // A line wider than any seen makes this block the widest, and the size changes.
    if (Widest > FWidest) {
        FWidest = Widest;
        FWidestBlock = Block.blockNumber();
        SizeChanged = true;
    } else if (Block.blockNumber() == FWidestBlock && Widest < FWidest) {
        // The widest line became narrower: the widest of those laid out now.
        FWidest = 0;
        QTextBlock Found;
        for (QTextBlock B = Doc->firstBlock(); B.isValid(); B = B.next()) {
            const qreal W = BlockWidth(B);
            if (W > FWidest) {
                FWidest = W;
                Found = B;
            }
        }
        // If no laid-out block has a line, Found stays invalid: FWidest stays 0 and FWidestBlock
        // keeps its old number.
        if (Found.isValid()) {
            FWidestBlock = Found.blockNumber();
            SizeChanged = true;
        }
    }
    // While HoldSize is set, the caller reads the size itself, so no signal is sent.
    if (SizeChanged && !HoldSize)
        emit documentSizeChanged(documentSize());
}

qreal TEditLayout::BlockWidth(const QTextBlock& Block) const
{
    QTextLayout* L = Block.layout();
    qreal W = 0;
    // Blocks never laid out have no lines and measure 0. Each line adds 8 to its natural width.
    for (int K = 0; K < L->lineCount(); ++K)
        W = std::max(W, L->lineAt(K).naturalTextWidth() + 8);
    return W;
}

void TEditLayout::SetTextWidth(qreal Width)
{
    // Every layout is dropped and each visible block goes back to one line (hidden ones to none).
    // The line count is then provisional until blocks are laid out again, and the widest width
    // restarts at the new width.
    FWidth = FWidest = Width;
    for (QTextBlock B = document()->firstBlock(); B.isValid(); B = B.next()) {
        B.clearLayout();
        B.setLineCount(B.isVisible() ? 1 : 0);
    }
    emit update();
}

void TEditLayout::AlongWidthChanged()
{
    // This is the size signal for a change in the width of Along lines, hooked up to TEditLines
    // when the editor is made.
    if (!HoldSize)
        emit documentSizeChanged(documentSize());
}

void TEditLayout::documentChanged(int From, int Removed, int Added)
{
    QTextDocument* Doc = document();
    const int Blocks = Doc->blockCount();
    const QTextBlock Start = Doc->findBlock(From);
    // End is the block holding the last character touched. For example, From 0 with nothing
    // removed or added still gives block 0, not position -1.
    const QTextBlock End = Doc->findBlock(std::max(0, From + Removed + Added - 1));
    bool VisibilityChanged = false;
    // An edit inside one block that leaves the block count unchanged lays out only that block.
    // Anything else drops the layouts of the blocks it spans, to be made again on demand.
    if (Start == End && Blocks == FBlocks) {
        QTextBlock B = Start;
        if (B.isValid() && B.length()) {
            if (FLines->Along(B)) {
                // Nothing to lay out here. A layout left from when the line was short goes, so
                // that it is made afresh should the line become short again.
                if (B.layout()->lineCount() > 0)
                    B.clearLayout();
                if (B.lineCount() != 1)
                    B.setLineCount(1);
                emit updateBlock(B);
                return;
            }
            const QRectF Before = blockBoundingRect(B);
            LayoutBlock(B);
            // Only when the block keeps its height can just that block repaint. A height change
            // falls through to the full update below, since the lines after it move.
            if (blockBoundingRect(B).height() == Before.height()) {
                emit updateBlock(B);
                return;
            }
        }
    } else {
        for (QTextBlock B = Start; B.isValid(); B = B.next()) {
            B.clearLayout();
            // A block's line count is reset to 1 or 0 only where it disagrees with its visibility,
            // and only that counts as a visibility change.
            if (B.isVisible() ? B.lineCount() == 0 : B.lineCount() > 0) {
                VisibilityChanged = true;
                B.setLineCount(B.isVisible() ? 1 : 0);
            }
            if (B == End)
                break;
        }
    }
    if (Blocks != FBlocks || VisibilityChanged) {
        const int Diff = Blocks - FBlocks;
        // The widest block's number follows the blocks added or removed before it. For example,
        // widest 10, End 4 and 2 blocks added give 12.
        if (FWidestBlock > End.blockNumber() - Diff)
            FWidestBlock += Diff;
        FBlocks = Blocks;
        // With one block left, that block's width is the widest.
        if (FBlocks == 1)
            FWidest = BlockWidth(Doc->firstBlock());
        if (!HoldSize)
            emit documentSizeChanged(documentSize());
    }
    // The rectangle covers everything, so any edit reaching here repaints the whole view.
    emit update(QRectF(0., -Doc->documentMargin(), 1000000000., 1000000000.));
}

// ---- TEditView: lines ---------------------------------------------------------------------------

TEditView::TEditView(QTextDocument* Doc, TEditLayout* Layout, TEditLines* Lines)
    : FDoc(Doc), FLayout(Layout), FLines(Lines), FCursor(Doc)
{
}

void TEditView::SetViewport(const QRect& Viewport, bool Wraps)
{
    const bool WidthChanged = Viewport.width() != FViewport.width();
    FViewport = Viewport;
    const QTextOption::WrapMode Mode =
        Wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    // A change of wrapping (or a wrap mode set on the document from elsewhere) relays the text out
    // at the viewport width. The scroll ranges are then recomputed and the caret is brought back
    // into view.
    if (Wraps != FWraps || FDoc->defaultTextOption().wrapMode() != Mode) {
        FWraps = Wraps;
        QTextOption O = FDoc->defaultTextOption();
        O.setWrapMode(Mode);
        FDoc->setDefaultTextOption(O);
        FLayout->SetTextWidth(FViewport.width());
        AdjustScrollBars();
        EnsureCursorVisible();
        return;
    }
    // The editor lays its lines out again for a new width, wrapped or not.
    if (WidthChanged)
        FLayout->SetTextWidth(FViewport.width());
    // A change in height alone keeps every layout and only recomputes the scroll ranges.
    AdjustScrollBars();
}

int TEditView::LineCount(const QTextBlock& B) const
{
    if (!B.isValid())
        return 0;
    if (FLines->Along(B))
        return 1;
    // blockBoundingRect lays the block out if it has no lines yet, so the layout read next has its
    // lines. LineRect, LineAt, XOf and PosAt rely on the same call.
    FLayout->blockBoundingRect(B);
    return B.layout()->lineCount();
}

QRectF TEditView::LineRect(const QTextBlock& B, int K) const
{
    // An Along line has no width here, only the height TEditLines gives it.
    if (FLines->Along(B))
        return QRectF(0, 0, 0, FLines->LineHeight(B));
    FLayout->blockBoundingRect(B);
    return B.layout()->lineAt(K).naturalTextRect();
}

int TEditView::LineAt(const QTextBlock& B, int Rel) const
{
    if (FLines->Along(B))
        return 0;
    FLayout->blockBoundingRect(B);
    const QTextLine L = B.layout()->lineForTextPosition(Rel);
    // A position on no line, such as one past the block's end, counts as the block's last line.
    return L.isValid() ? L.lineNumber() : std::max(0, B.layout()->lineCount() - 1);
}

double TEditView::XOf(const QTextBlock& B, int Rel) const
{
    if (FLines->Along(B))
        return FLines->XOf(B, Rel);
    FLayout->blockBoundingRect(B);
    const QTextLine L = B.layout()->lineForTextPosition(Rel);
    return L.isValid() ? L.cursorToX(Rel) : 0.0;
}

int TEditView::PosAt(const QTextBlock& B, int K, double X, QTextLine::CursorPosition Mode) const
{
    if (FLines->Along(B))
        return FLines->PosAtX(B, X, Mode);
    FLayout->blockBoundingRect(B);
    return B.layout()->lineAt(K).xToCursor(X, Mode);
}

// ---- TEditView: what shows ----------------------------------------------------------------------

QTextBlock TEditView::FirstVisibleBlock() const
{
    // The top of the view is kept as a block number and a line inside it.
    return FDoc->findBlockByNumber(FTopBlock);
}

qreal TEditView::VerticalOffset(int Block, int Line) const
{
    qreal Offset = 0;
    if (Line) {
        const QTextBlock B = FDoc->findBlockByNumber(Block);
        if (Line <= LineCount(B))
            Offset = LineRect(B, Line - 1).bottom();
    }
    // The very first line is shifted up by the document margin.
    if (Block == 0 && Line == 0)
        Offset -= FDoc->documentMargin();
    return Offset;
}

QPointF TEditView::ContentOffset() const
{
    return QPointF(-FHValue, -VerticalOffset());
}

void TEditView::SetTopBlock(int Block, int Line)
{
    Block = std::max(0, Block);
    Line = std::max(0, Line);
    QTextBlock B = FDoc->findBlockByNumber(Block);
    const int NewTop = B.firstLineNumber() + Line;
    if (NewTop > FVMax) {
        B = FDoc->findBlockByLineNumber(FVMax);
        Block = B.blockNumber();
        Line = FVMax - B.firstLineNumber();
    }
    // FVValue is updated even when the top does not move.
    FVValue = std::clamp(NewTop, 0, FVMax);
    if (Block == FTopBlock && Line == FTopLineInBlock)
        return;
    // The view moves by whole pixels; what is left of a fractional move is kept and shows in
    // where the lines stand (lines that wrap may be a fraction of a pixel high).
    int Dy = 0;
    if (FirstVisibleBlock().isValid()) {
        // Real is the distance in pixels from the old top to the new one. Its whole-pixel part
        // moves the view and the rest stays in FFraction.
        const qreal Real = -BlockRect(B).y() + VerticalOffset() - VerticalOffset(Block, Line);
        Dy = static_cast<int>(Real);
        FFraction = Real - Dy;
    }
    FTopBlock = Block;
    FTopLineInBlock = Line;
    FVValue = std::clamp(B.firstLineNumber() + Line, 0, FVMax);
    if (Dy == 0)
        FFraction = 0;
    // Changed calls OnChanged, which repaints the window (see the editor set-up).
    Changed();
}

void TEditView::SetTopLine(int Line)
{
    // The line is clamped to the scroll range and then split into its block and the line within
    // that block.
    Line = std::clamp(Line, 0, FVMax);
    const QTextBlock B = FDoc->findBlockByLineNumber(Line);
    SetTopBlock(B.blockNumber(), Line - B.firstLineNumber());
}

void TEditView::SetHOffset(int X)
{
    X = std::clamp(X, 0, FHMax);
    // Only an actual change of value notifies, so a clamped repeat repaints nothing.
    if (X != FHValue) {
        FHValue = X;
        Changed();
    }
}

void TEditView::AdjustScrollBars()
{
    // Laying the last lines out may widen the document: that is read at the end, not signalled.
    const bool Held = FLayout->HoldSize;
    // The previous HoldSize is saved and restored at the end, so a hold set by an outer caller
    // survives.
    FLayout->HoldSize = true;
    // The lines that fit in the view above the end of the text: the last top line possible.
    int VMax = 0, FromBottom = 0;
    // Visible is the viewport height less the margin and one pixel.
    const qreal Visible = FViewport.height() - FDoc->documentMargin() - 1;
    qreal Y = 0;
    // The walk goes back from the last block, summing heights, until they pass Visible. FromBottom
    // counts the lines that fit whole. For example, with Visible 100 and 16-pixel one-line blocks,
    // the 7th block brings Y to 112. Its only line starts above the 12-pixel overflow, so it is
    // skipped: FromBottom is 6 and VMax is lineCount - 6.
    for (QTextBlock B = FDoc->lastBlock(); B.isValid();) {
        if (!B.isVisible()) {
            B = B.previous();
            continue;
        }
        Y += FLayout->blockBoundingRect(B).height();
        const int N = LineCount(B);
        if (Y > Visible) {
            int K = 0;
            while (K < N && LineRect(B, K).top() < Y - Visible)
                ++K;
            if (K < N)
                FromBottom += N - K;
            break;
        }
        FromBottom += N;
        B = B.previous();
    }
    VMax = std::max(0, FDoc->lineCount() - FromBottom);
    FVMax = VMax;
    FVPage = FromBottom;
    const QTextBlock First = FirstVisibleBlock();
    // With no valid top block, the view goes to the last possible top line.
    const int VisualTop = First.isValid() ? First.firstLineNumber() + FTopLineInBlock : VMax;
    FVValue = std::clamp(VisualTop, 0, FVMax);
    // The horizontal range is the document's width beyond the viewport: 600 wide in a 400 viewport
    // allows offsets 0..200.
    FHMax = std::max(0, static_cast<int>(FLayout->documentSize().width()) - FViewport.width());
    FHPage = FViewport.width();
    FHValue = std::clamp(FHValue, 0, FHMax);
    FLayout->HoldSize = Held;
    // Setting the top line again moves the top block to the clamped value when a smaller range cut
    // it.
    SetTopLine(FVValue);
}

QRectF TEditView::BlockRect(const QTextBlock& B) const
{
    // From the first visible block, as far as two views' heights; a block beyond that gets a
    // place just past that reach, on its side.
    QTextBlock Current = FirstVisibleBlock();
    if (!Current.isValid() || !B.isValid())
        return QRectF();
    QPointF Offset;
    QRectF R = FLayout->blockBoundingRect(Current);
    // Reach is the first visible block's height, which loosens the walk's limits by that much.
    const int Reach = static_cast<int>(R.height());
    // Block numbers counted along the walk: asking a block for its number searches the document.
    const int Target = B.blockNumber();
    int Number = Current.blockNumber();
    // The walk goes forward at most about two viewport heights below the top, and backward about
    // one viewport height above it.
    while (Number < Target && Offset.y() - Reach <= 2 * FViewport.height()) {
        Offset.ry() += R.height();
        Current = Current.next();
        ++Number;
        R = FLayout->blockBoundingRect(Current);
    }
    while (Number > Target && Offset.y() + Reach >= -FViewport.height()) {
        Current = Current.previous();
        --Number;
        R = FLayout->blockBoundingRect(Current);
        Offset.ry() -= R.height();
    }
    // A block beyond reach is placed just past where the walk stopped: after it when below, ending
    // at it when above. Its true distance is not measured.
    if (Number != Target) {
        R = FLayout->blockBoundingRect(B);
        if (Number > Target)
            Offset.ry() -= R.height();
    }
    return R.translated(Offset);
}

QRectF TEditView::RectForPosition(int Pos) const
{
    const QTextBlock B = FDoc->findBlock(Pos);
    if (!B.isValid())
        return QRectF();
    const QPointF At = BlockRect(B).topLeft();
    const int Rel = Pos - B.position();
    // An Along block's caret x comes from TEditLines at the block's own top, with TEditLines' line
    // height.
    if (FLines->Along(B))
        return QRectF(At.x() + FLines->XOf(B, Rel), At.y(), 0, FLines->LineHeight(B));
    const QTextLine L = B.layout()->lineForTextPosition(Rel);
    // A position on no line gets a zero-width rectangle 10 pixels high at the block's corner.
    if (!L.isValid())
        return QRectF(At.x(), At.y(), 0, 10);
    return QRectF(At.x() + L.cursorToX(Rel), At.y() + L.y(), 0, L.height());
}

QRect TEditView::CursorRect() const
{
    QRect R = RectForPosition(FCursor.position()).toRect();
    // The rectangle is moved into view coordinates by subtracting both scroll offsets.
    R.translate(-FHValue, -static_cast<int>(VerticalOffset()));
    R.setWidth(0);
    return R;
}

void TEditView::EnsureVisible(int Position)
{
    // Visible is the view in content coordinates, so it can be compared with block rectangles
    // placed by BlockRect.
    const QRectF Visible = QRectF(0, 0, FViewport.width(), FViewport.height()).translated(-ContentOffset());
    QTextBlock B = FDoc->findBlock(Position);
    if (!B.isValid())
        return;
    const QRectF Br = BlockRect(B);
    if (!Br.isValid())
        return;
    const int K = LineAt(B, Position - B.position());
    const QRectF Line = LineRect(B, K);
    const QRectF Lr = Line.translated(Br.topLeft());
    // The line sits at or below the view's bottom, so the top is chosen to leave it as the last
    // line shown. The walk goes back, skipping hidden blocks, until a view's height is gathered.
    if (Lr.bottom() >= Visible.bottom()) {
        // The line at the bottom of the view.
        const qreal Height = Visible.height();
        qreal H = Line.bottom();
        QTextBlock Previous = B;
        while (H < Height && B.previous().isValid()) {
            Previous = B;
            do {
                B = B.previous();
            } while (!B.isVisible() && B.previous().isValid());
            H += FLayout->blockBoundingRect(B).height();
        }
        int L = 0;
        const int N = LineCount(B);
        // Offset is non-zero only for block 0, whose first line sits up by the margin.
        const qreal Offset = VerticalOffset(B.blockNumber(), 0);
        // Lines of the top block are skipped while what lies below them is still taller than the
        // view.
        while (L < N && H - Offset - LineRect(B, L).top() > Height)
            ++L;
        // If every line of that block had to go, the page starts with the block after it.
        if (L >= N) {
            B = Previous;
            L = 0;
        }
        SetTopBlock(B.blockNumber(), L);
    } else if (Lr.top() < Visible.top()) {
        // The line sits above the view, so it becomes the top line.
        SetTopBlock(B.blockNumber(), K);
    }
}

void TEditView::EnsureCursorVisible()
{
    const QRect Visible(0, 0, FViewport.width(), FViewport.height());
    const QRect Cr = CursorRect();
    if (Cr.top() < Visible.top() || Cr.bottom() > Visible.bottom())
        EnsureVisible(FCursor.position());
    // Off either side, the caret is centred horizontally. For example, a caret at view x 700 with
    // offset 100 in a 400-wide view gives offset 600, clamped by SetHOffset.
    if (Cr.left() < Visible.left() || Cr.right() > Visible.right())
        SetHOffset(Cr.center().x() + FHValue - Visible.width() / 2);
}

int TEditView::PosAtPoint(const QPointF& P) const
{
    // The point is moved into content coordinates, then the walk from the top block finds the
    // block whose rectangle holds its y.
    const QPointF Point(P.x() + FHValue, P.y() + VerticalOffset());
    QTextBlock B = FirstVisibleBlock();
    if (!B.isValid())
        return 0;
    QPointF Offset;
    QRectF R = FLayout->blockBoundingRect(B);
    while (B.next().isValid() && R.bottom() + Offset.y() <= Point.y()) {
        Offset.ry() += R.height();
        B = B.next();
        R = FLayout->blockBoundingRect(B);
    }
    while (B.previous().isValid() && R.top() + Offset.y() > Point.y()) {
        Offset.ry() -= R.height();
        B = B.previous();
        R = FLayout->blockBoundingRect(B);
    }
    const QPointF At = Point - Offset;
    int Rel = 0;
    const int N = LineCount(B);
    // A point in the gap above a line takes that line's start. A point below a line takes its end,
    // so a point below the block's last line lands at the block's end. A point within a line is
    // mapped by its x.
    for (int K = 0; K < N; ++K) {
        const QRectF Lr = LineRect(B, K);
        const bool Along = FLines->Along(B);
        const int Start = Along ? 0 : B.layout()->lineAt(K).textStart();
        const int Length = Along ? B.length() - 1 : B.layout()->lineAt(K).textLength();
        if (Lr.top() > At.y()) {
            Rel = std::min(Rel, Start);
        } else if (Lr.bottom() <= At.y()) {
            Rel = std::max(Rel, Start + Length);
        } else {
            Rel = PosAt(B, K, At.x(), QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    return B.position() + Rel;
}

// ---- TEditView: the caret -----------------------------------------------------------------------

void TEditView::Changed()
{
    // OnChanged may be unset, in which case nothing is notified.
    if (OnChanged)
        OnChanged();
}

void TEditView::SetCursor(const QTextCursor& Cursor)
{
    SetCursor(Cursor.anchor(), Cursor.position());
}

void TEditView::SetCursor(int Anchor, int Position)
{
    // Both moves happen inside an edit block, so setting them lays out no line to find the caret's
    // x.
    Quietly(FDoc, [&] {
        FCursor.setPosition(Anchor);
        FCursor.setPosition(Position, QTextCursor::KeepAnchor);
    });
    // Clearing the remembered x makes the next Up or Down take its x from the new position.
    FCaretX = -1;
    NoteCaret();
    EnsureCursorVisible();
    Changed();
}

void TEditView::NoteCaret()
{
    // Where the caret stood in the view before a page key holds until the caret moves.
    if (FCursor.position() != FPagePos)
        FPageYValid = false;
}

void TEditView::TextChanged()
{
    FCaretX = -1;
    NoteCaret();
    // FEdits counts every content change. Key and the undo-merging paths compare it to tell
    // whether anything changed in between.
    ++FEdits;
}

double TEditView::CaretX(const QTextCursor& C) const
{
    // The remembered x is used only while the caret is still where the last vertical move put it.
    if (FCaretX >= 0 && FCaretXPos == C.position())
        return FCaretX;
    const QTextBlock B = FDoc->findBlock(C.position());
    return XOf(B, C.position() - B.position());
}

bool TEditView::MoveVertically(QTextCursor& C, bool Down, QTextCursor::MoveMode Mode)
{
    QTextBlock B = FDoc->findBlock(C.position());
    if (!B.isValid())
        return false;
    // With X kept across moves, the column survives shorter lines. For example, from x 120 down
    // across a line only 40 wide, the caret lands at its end, and the next move down aims for 120
    // again.
    const double X = CaretX(C);
    int K = LineAt(B, C.position() - B.position());
    if (Down) {
        if (K + 1 < LineCount(B)) {
            ++K;
        } else {
            B = B.next();
            if (!B.isValid())
                return false;
            K = 0;
        }
    } else {
        if (K > 0) {
            --K;
        } else {
            B = B.previous();
            if (!B.isValid())
                return false;
            // Moving up from a block's first line lands on the last line of the previous block.
            K = std::max(0, LineCount(B) - 1);
        }
    }
    const int Pos = B.position() + PosAt(B, K, X, QTextLine::CursorBetweenCharacters);
    Quietly(FDoc, [&] { C.setPosition(Pos, Mode); });
    // X and the new position are remembered so that CaretX returns X on the next vertical move.
    FCaretX = X;
    FCaretXPos = Pos;
    return true;
}

void TEditView::PageUpDown(bool Down, QTextCursor::MoveMode Mode)
{
    QTextCursor C = FCursor;
    // The remembered x is restored before moving, so the column from earlier Up or Down moves
    // carries through the page.
    const double KeptX = FCaretX;
    const int KeptXPos = FCaretXPos;
    EnsureCursorVisible();
    // The caret's row in the view is measured only when not kept from the previous page key, so
    // repeated pages keep the caret on the same row.
    if (!FPageYValid)
        FPageY = RectForPosition(C.position()).top() - VerticalOffset();
    qreal LastY = FPageY;
    QRectF Visible = QRectF(0, 0, FViewport.width(), FViewport.height()).translated(-ContentOffset());
    if (Down) {
        QTextBlock B = FirstVisibleBlock();
        QRectF Br = FLayout->blockBoundingRect(B);
        qreal H = 0;
        bool AtEnd = false;
        // Whole blocks that fit in the view are passed. Reaching the last block means the view
        // cannot scroll further, and the caret goes to the bottom row.
        while (H + Br.height() <= Visible.bottom()) {
            if (!B.next().isValid()) {
                AtEnd = true;
                LastY = Visible.bottom(); // the caret to the last line
                break;
            }
            H += Br.height();
            B = B.next();
            Br = FLayout->blockBoundingRect(B);
        }
        if (!AtEnd) {
            // The first line that did not fit in the view at the top.
            int L = 0;
            const qreal Diff = Visible.bottom() - H;
            const int N = LineCount(B);
            // The first line whose bottom lies past the space left becomes the new top. The last
            // line is the limit.
            while (L < N - 1 && LineRect(B, L).bottom() <= Diff)
                ++L;
            SetTopBlock(B.blockNumber(), L);
        }
        // LastY is turned into content coordinates after the scroll, so the caret's target row is
        // the same screen row.
        LastY += VerticalOffset();
        FCaretX = KeptX;
        FCaretXPos = KeptXPos;
        // The caret steps down line by line, keeping its x, until it reaches the target row or the
        // text ends.
        while (MoveVertically(C, true, Mode) && RectForPosition(C.position()).top() < LastY) {
        }
    } else {
        Visible.translate(0, -Visible.height()); // the page before
        QTextBlock B = FirstVisibleBlock();
        qreal H = 0;
        // The walk goes back from the top block until a page's height is gathered, or the first
        // block is reached.
        while (H >= Visible.top()) {
            if (!B.previous().isValid()) {
                // LastY goes to 0 only when the view already shows the first line. The caret then
                // goes to the first line instead of keeping its row.
                if (FTopBlock == 0 && FTopLineInBlock == 0)
                    LastY = 0; // the caret to the first line
                break;
            }
            B = B.previous();
            H -= FLayout->blockBoundingRect(B).height();
        }
        int L = 0;
        if (B.isValid()) {
            const qreal Diff = Visible.top() - H;
            const int N = LineCount(B);
            while (L < N && LineRect(B, L).top() < Diff)
                ++L;
            if (L == N) {
                // No line of it fits: the page starts with the next.
                if (B.next().isValid() && B.next() != FirstVisibleBlock()) {
                    B = B.next();
                    L = 0;
                } else {
                    // If the next block is the current top, the last line of B becomes the top
                    // instead.
                    --L;
                }
            }
        }
        SetTopBlock(B.blockNumber(), L);
        LastY += VerticalOffset();
        FCaretX = KeptX;
        FCaretXPos = KeptXPos;
        // The caret steps up until it reaches the target row or the first line.
        while (MoveVertically(C, false, Mode) && RectForPosition(C.position()).top() > LastY) {
        }
    }
    // SetCursor clears the remembered x, so it is saved and put back to carry the column into the
    // next vertical move.
    const double X = FCaretX;
    const int XPos = FCaretXPos;
    SetCursor(C);
    FCaretX = X;
    FCaretXPos = XPos;
    FPageYValid = true;
    FPagePos = FCursor.position();
}

bool TEditView::MoveAlong(QTextCursor& C, QTextCursor::MoveOperation Op, QTextCursor::MoveMode Mode)
{
    const int Pos = C.position();
    const QTextBlock B = FDoc->findBlock(Pos);
    // Only Along blocks are handled here. false leaves the move to the editor's cursor.
    if (!FLines->Along(B))
        return false;
    const int Len = B.length() - 1;
    const int Rel = Pos - B.position();
    TCharReader Text(FLines, B);
    auto Space = [&](int R) { return Text[R].isSpace(); };
    auto Separator = [&](int R) { return IsWordSeparator(Text[R]); };
    // The grapheme boundary next to Rel in a window around it.
    auto Grapheme = [&](bool Forward) {
        // Grapheme boundaries are searched within 32 units on either side of the caret, so a long
        // line is not read whole.
        const int From = std::max(0, Rel - 32), To = std::min(Len, Rel + 32);
        const QString Window = FLines->TextOf(B, From, To);
        QTextBoundaryFinder F(QTextBoundaryFinder::Grapheme, Window);
        F.setPosition(Rel - From);
        const qsizetype At = Forward ? F.toNextBoundary() : F.toPreviousBoundary();
        // With no boundary found, the move goes to the block's edge.
        return At < 0 ? (Forward ? Len : 0) : From + static_cast<int>(At);
    };
    int New = Pos;
    switch (Op) {
    case QTextCursor::Left:
    case QTextCursor::Right: {
        const bool Forward = Op == QTextCursor::Right;
        // Without Shift, a selection collapses to its end (Right) or start (Left) rather than
        // moving a character.
        if (Mode == QTextCursor::MoveAnchor && C.hasSelection())
            New = Forward ? C.selectionEnd() : C.selectionStart();
        else if (Forward ? Rel == Len : Rel == 0)
            New = Forward ? std::min(Pos + 1, FDoc->characterCount() - 1) : std::max(Pos - 1, 0);
        else
            New = B.position() + Grapheme(Forward);
        break;
    }
    case QTextCursor::WordLeft:
        if (Rel == 0) {
            New = std::max(Pos - 1, 0);
        } else {
            int R = Rel;
            // Spaces before the caret are skipped, then a run of separators or a run of word
            // characters. For example, from the end of "foo.bar" the caret stops before "bar".
            while (R > 0 && Space(R - 1))
                --R;
            if (R > 0 && Separator(R - 1)) {
                while (R > 0 && Separator(R - 1))
                    --R;
            } else {
                while (R > 0 && !Space(R - 1) && !Separator(R - 1))
                    --R;
            }
            New = B.position() + R;
        }
        break;
    case QTextCursor::WordRight:
        if (Rel == Len) {
            New = std::min(Pos + 1, FDoc->characterCount() - 1);
        } else {
            int R = Rel;
            // Forward, the run under the caret is passed, then the spaces after it. For example,
            // from the start of "foo  bar" the caret stops before "bar".
            if (Separator(R)) {
                while (R < Len && Separator(R))
                    ++R;
            } else {
                while (R < Len && !Space(R) && !Separator(R))
                    ++R;
            }
            while (R < Len && Space(R))
                ++R;
            New = B.position() + R;
        }
        break;
    case QTextCursor::StartOfLine:
        New = B.position();
        break;
    case QTextCursor::EndOfLine:
        New = B.position() + Len;
        break;
    default:
        return false;
    }
    Quietly(FDoc, [&] { C.setPosition(New, Mode); });
    return true;
}

bool TEditView::Key(int QtKey, Qt::KeyboardModifiers Modifiers, bool& TextChanged)
{
    TextChanged = false;
    const bool Shift = Modifiers & Qt::ShiftModifier, Ctrl = Modifiers & Qt::ControlModifier;
    const QTextCursor::MoveMode Mode = Shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (QtKey == Qt::Key_PageUp || QtKey == Qt::Key_PageDown) {
        // Ctrl with a page key is taken but does nothing.
        if (!Ctrl)
            PageUpDown(QtKey == Qt::Key_PageDown, Mode);
        return true;
    }
    if (QtKey == Qt::Key_Delete || QtKey == Qt::Key_Backspace) {
        const bool Back = QtKey == Qt::Key_Backspace;
        if (Shift && !Back)
            return true; // no binding
        const unsigned Revision = FEdits;
        // Along lines are deleted by DeleteAlong. Other lines use the editor's own deletes.
        if (!DeleteAlong(Back, Ctrl)) {
            QTextCursor C = FCursor;
            if (!Ctrl) {
                if (Back)
                    C.deletePreviousChar();
                else
                    C.deleteChar();
            } else {
                // Ctrl deletes to the previous or next word when nothing is selected.
                if (!C.hasSelection())
                    C.movePosition(Back ? QTextCursor::PreviousWord : QTextCursor::NextWord,
                                   QTextCursor::KeepAnchor);
                C.removeSelectedText();
                FCursor = C;
            }
        }
        // The text counts as changed only if FEdits moved, so Backspace at the start of the text
        // reports no change.
        TextChanged = FEdits != Revision;
        FCaretX = -1;
        NoteCaret();
        EnsureCursorVisible();
        Changed();
        return true;
    }
    QTextCursor::MoveOperation Op = QTextCursor::NoMove;
    switch (QtKey) {
    case Qt::Key_Left:
        Op = Ctrl ? QTextCursor::WordLeft : QTextCursor::Left;
        break;
    case Qt::Key_Right:
        Op = Ctrl ? QTextCursor::WordRight : QTextCursor::Right;
        break;
    case Qt::Key_Home:
        Op = Ctrl ? QTextCursor::Start : QTextCursor::StartOfLine;
        break;
    case Qt::Key_End:
        Op = Ctrl ? QTextCursor::End : QTextCursor::EndOfLine;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Ctrl)
            return true; // no binding
        Op = QtKey == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down;
        break;
    default:
        return false;
    }
    QTextCursor C = FCursor;
    if (Op == QTextCursor::Up || Op == QTextCursor::Down) {
        const bool Down = Op == QTextCursor::Down;
        const QTextBlock B = FDoc->findBlock(C.position());
        const int K = LineAt(B, C.position() - B.position());
        // Selecting up from the first line (down from the last) selects to the text's edge.
        const bool Edge =
            Down ? !B.next().isValid() && K == LineCount(B) - 1 : !B.previous().isValid() && K == 0;
        if (Shift && Edge) {
            // With Shift, the selection extends to the very start or end of the text instead of
            // staying put.
            Quietly(FDoc, [&] { C.setPosition(Down ? FDoc->characterCount() - 1 : 0, Mode); });
            FCaretX = -1;
        } else {
            MoveVertically(C, Down, Mode);
        }
    } else if (Op == QTextCursor::Start || Op == QTextCursor::End) {
        Quietly(FDoc,
                [&] { C.setPosition(Op == QTextCursor::Start ? 0 : FDoc->characterCount() - 1, Mode); });
        FCaretX = -1;
    } else {
        if (!MoveAlong(C, Op, Mode)) {
            const QTextBlock B = FDoc->findBlock(C.position());
            const int Rel = C.position() - B.position();
            const bool Backward = Op == QTextCursor::Left || Op == QTextCursor::WordLeft;
            const bool Forward = Op == QTextCursor::Right || Op == QTextCursor::WordRight;
            const bool Collapsing = Mode == QTextCursor::MoveAnchor && C.hasSelection() &&
                                    (Op == QTextCursor::Left || Op == QTextCursor::Right);
            // This step applies when moving from a line's start back into an Along line before it,
            // or from its end forward into an Along line after it.
            if (!Collapsing && ((Backward && Rel == 0 && FLines->Along(B.previous())) ||
                                (Forward && Rel == B.length() - 1 && FLines->Along(B.next())))) {
                // Into a line laid out along: one step over the line break, without the editor
                // laying that line out to find the caret's x there.
                Quietly(FDoc, [&] { C.setPosition(C.position() + (Backward ? -1 : 1), Mode); });
            } else {
                // The editor's own moves, as its key handling makes them (visually along the
                // line).
                C.setVisualNavigation(true);
                C.movePosition(Op, Mode);
                C.setVisualNavigation(false);
            }
        }
        FCaretX = -1;
    }
    // The moved cursor becomes the view's cursor only here, after every kind of move.
    FCursor = C;
    NoteCaret();
    EnsureCursorVisible();
    Changed();
    return true;
}

bool TEditView::DeleteAlong(bool Back, bool Word)
{
    QTextCursor C = FCursor;
    // An Along block at either end of the selection puts the delete here. Otherwise false lets Key
    // use the editor's deletes.
    if (!FLines->Along(FDoc->findBlock(C.selectionStart())) &&
        !FLines->Along(FDoc->findBlock(C.selectionEnd())))
        return false;
    const unsigned Revision = FEdits;
    const int Pos = C.position();
    const bool Single = !Word && !C.hasSelection();
    if (!C.hasSelection()) {
        int To;
        if (Back) {
            // Backspace at the start of the text is taken but deletes nothing.
            if (Pos == 0)
                return true;
            To = Pos - 1;
            if (Word) {
                QTextCursor W = C;
                MoveAlong(W, QTextCursor::WordLeft, QTextCursor::MoveAnchor);
                To = W.position();
            } else if (To > 0 && FDoc->characterAt(To).isLowSurrogate() &&
                       FDoc->characterAt(To - 1).isHighSurrogate()) {
                --To; // a pair goes whole
            }
        } else {
            // Delete at the end of the text is taken but deletes nothing.
            if (Pos >= FDoc->characterCount() - 1)
                return true;
            QTextCursor W = C;
            // When MoveAlong does not handle the step, the editor's own character or word move
            // finds its end.
            if (!MoveAlong(W, Word ? QTextCursor::WordRight : QTextCursor::Right, QTextCursor::MoveAnchor))
                W.movePosition(Word ? QTextCursor::NextWord : QTextCursor::NextCharacter);
            To = W.position();
        }
        // Selected the way the editor's own deletes select (a character from its far side to
        // the caret, a word from the caret to its far side), so that an undo puts the text
        // back before or after the caret as it does for those.
        Quietly(FDoc, [&] {
            C.setPosition(Word ? Pos : To);
            C.setPosition(Word ? To : Pos, QTextCursor::KeepAnchor);
        });
    }
    // Single characters deleted one after the other make one undo step, as the editor's own
    // deletes merge: backwards from where the last one stopped, forwards at the same place.
    const bool Join = Single && FLast.Kind == (Back ? TLastEdit::Back : TLastEdit::Forward) &&
                      FLast.Revision == Revision && FLast.Caret == Pos && FDoc->isUndoAvailable() &&
                      !FDoc->isRedoAvailable();
    if (Join)
        C.joinPreviousEditBlock();
    else
        C.beginEditBlock();
    C.removeSelectedText();
    C.endEditBlock();
    // FLast records the revision after this delete, so only the next key, with no edit between,
    // can join it.
    FLast = TLastEdit{FEdits, C.position(),
                      Single ? (Back ? TLastEdit::Back : TLastEdit::Forward) : TLastEdit::None};
    FCursor = C;
    return true;
}

void TEditView::InsertText(const QString& Text, bool OwnStep)
{
    QTextCursor C = FCursor;
    const unsigned Revision = FEdits;
    if (!FLines->Along(FDoc->findBlock(C.selectionStart())) &&
        !FLines->Along(FDoc->findBlock(C.selectionEnd()))) {
        // The editor's own undo steps: typed characters merge, an edit block stands alone.
        if (OwnStep)
            C.beginEditBlock();
        C.insertText(Text);
        if (OwnStep)
            C.endEditBlock();
        // Text ending in a line break, or empty text, ends a typing run: the next character starts
        // a new undo step.
        FLast = TLastEdit{FEdits, C.position(),
                          Text.isEmpty() || Text.endsWith(u'\n') ? TLastEdit::None : TLastEdit::Typed};
    } else {
        // In an edit block, so that no caret lays the line out to find its x; typing goes on
        // in the step of what was inserted last when it continues it, as the editor merges it.
        const bool Join = !OwnStep && !C.hasSelection() && !Text.contains(u'\n') &&
                          FLast.Kind == TLastEdit::Typed && FLast.Revision == Revision &&
                          FLast.Caret == C.position() && FDoc->isUndoAvailable() && !FDoc->isRedoAvailable();
        if (Join)
            C.joinPreviousEditBlock();
        else
            C.beginEditBlock();
        C.insertText(Text);
        C.endEditBlock();
        FLast = TLastEdit{FEdits, C.position(),
                          Text.isEmpty() || Text.endsWith(u'\n') ? TLastEdit::None : TLastEdit::Typed};
    }
    // The caret collapses after the inserted text, is brought into view and the window repaints.
    SetCursor(C.position(), C.position());
}

// ---- TEditView: painting ------------------------------------------------------------------------

void TEditView::Paint(QPainter& P, const QRect& Clip, const TColors& Colors) const
{
    QPointF Offset = ContentOffset();
    QRect Er = Clip;
    // The right margin stays clear of selections that reach the full width.
    const qreal Widest = FLayout->documentSize().width();
    // MaxX is the right edge of the content in the view, less the margin. For example, offset -50,
    // viewport 400, widest 600 and margin 0 give 550.
    const int MaxX =
        static_cast<int>(Offset.x() + std::max<qreal>(FViewport.width(), Widest) - FDoc->documentMargin());
    Er.setRight(std::min(Er.right(), MaxX));
    P.setClipRect(Er, Qt::IntersectClip);
    P.setPen(Colors.Text);
    QTextCharFormat Selection;
    const bool Selected = FCursor.hasSelection();
    if (Selected) {
        Selection.setBackground(Colors.Highlight);
        Selection.setForeground(Colors.HighlightedText);
        // Whether a selection reaches the full line width follows the application style.
        if (QApplication::style()->styleHint(QStyle::SH_RichText_FullWidthSelection))
            Selection.setProperty(QTextFormat::FullWidthSelection, true);
    }
    for (QTextBlock B = FirstVisibleBlock(); B.isValid(); B = B.next()) {
        const QRectF R = FLayout->blockBoundingRect(B).translated(Offset);
        // Hidden blocks still move the offset by their rectangle's height.
        if (!B.isVisible()) {
            Offset.ry() += R.height();
            continue;
        }
        if (R.bottom() >= Er.top() && R.top() <= Er.bottom()) {
            QList<QTextLayout::FormatRange> Selections;
            if (Selected) {
                const int From = FCursor.selectionStart() - B.position();
                const int To = FCursor.selectionEnd() - B.position();
                // The selection is given relative to the block and is added only if it overlaps
                // the block.
                if (From < B.length() && To > 0 && To > From)
                    Selections.append(QTextLayout::FormatRange{From, To - From, Selection});
            }
            // A line keeps to its own rows, as lines painted one by one over their own background
            // do: a descender or a highlight taller than the pitch stays out of the next line, so
            // repainting one line leaves nothing of it behind.
            P.save();
            P.setClipRect(QRectF(Er.left(), R.top(), Er.width(), R.height()), Qt::IntersectClip);
            if (FLines->Along(B))
                FLines->Draw(P, B, Offset, Er, Selections);
            else
                B.layout()->draw(&P, Offset, Selections, Er);
            P.restore();
        }
        Offset.ry() += R.height();
        // Painting stops at the first block that starts below the viewport.
        if (Offset.y() > FViewport.height())
            break;
    }
}
