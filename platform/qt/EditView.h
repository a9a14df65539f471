// Private to the edit control: its view of the text. The document holds the text, its undo
// history and the layout of its lines; this keeps what is shown of it (the top line and the
// horizontal offset), the caret and the selection, and answers painting, hit tests, caret
// movement and keeping the caret in view. Lines that TEditLines lays out along are measured and
// drawn by it; every other line is laid out by the document's layout, so for those the view
// shows and moves exactly as the toolkit's plain-text editor does.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QTextCursor>
#include <QTextLayout>

#include <functional>

class QPainter;
class QTextDocument;
class TEditLines;

// The document's layout, as the toolkit's plain-text layout makes it (blocks one under the other,
// each laid out when first asked for, wrapped at the text width when lines wrap), except that
// lines are exactly the font's text height (ascent + descent) apart, as the platform's edit
// spaces them (the stock layout adds the font's fractional leading, which makes lines drift away
// from positions computed from the text height), and that lines laid out along are never laid out
// here.
class TEditLayout : public QAbstractTextDocumentLayout {
public:
    TEditLayout(QTextDocument* Doc, TEditLines* Lines);
    int Pitch = 0;
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame*) const override;
    QRectF blockBoundingRect(const QTextBlock& Block) const override;
    // The width lines wrap at (and the document is at least as wide as); every line is laid out
    // again.
    void SetTextWidth(qreal Width);
    qreal TextWidth() const { return FWidth; }
    // The width of the lines laid out along changed.
    void AlongWidthChanged();
    // Whether the layout's size signal is held back (while the view measures the document).
    bool HoldSize = false;

protected:
    void documentChanged(int From, int Removed, int Added) override;

private:
    void LayoutBlock(const QTextBlock& Block);
    qreal BlockWidth(const QTextBlock& Block) const;
    TEditLines* FLines;
    qreal FWidth = 0, FWidest = 0;
    int FWidestBlock = 0;
    int FBlocks = 1;
};

class TEditView {
public:
    TEditView(QTextDocument* Doc, TEditLayout* Layout, TEditLines* Lines);

    // ---- geometry ----
    // Where the text shows (client coordinates of the window), and whether lines wrap at its
    // width.
    void SetViewport(const QRect& Viewport, bool Wraps);
    const QRect& Viewport() const { return FViewport; }
    bool Wraps() const { return FWraps; }

    // ---- lines: the document's lines, one for a line laid out along ----
    int LineCount(const QTextBlock& B) const;
    // The rectangle of line K of block B relative to the block's top left, as the text it holds
    // covers it (QTextLine::naturalTextRect).
    QRectF LineRect(const QTextBlock& B, int K) const;
    // The line of block B holding position Rel (relative to the block).
    int LineAt(const QTextBlock& B, int Rel) const;
    // Layout x of position Rel on its line, and the position at layout x X on line K.
    double XOf(const QTextBlock& B, int Rel) const;
    int PosAt(const QTextBlock& B, int K, double X, QTextLine::CursorPosition Mode) const;

    // ---- what shows ----
    QTextBlock FirstVisibleBlock() const;
    // Where the top left of the first visible block is, relative to the viewport.
    QPointF ContentOffset() const;
    // Where block B is, relative to the viewport (as far as the view walks from its top).
    QRectF BlockGeometry(const QTextBlock& B) const { return BlockRect(B).translated(ContentOffset()); }
    // The visual line at the top (as the vertical scroll bar counts), the horizontal offset.
    int TopLine() const { return FVValue; }
    int HOffset() const { return FHValue; }
    void SetTopLine(int Line);
    void SetHOffset(int X);
    // Scroll bar ranges: 0 to the maximum, pages.
    int VMaximum() const { return FVMax; }
    int VPage() const { return FVPage; }
    int HMaximum() const { return FHMax; }
    int HPage() const { return FHPage; }
    // The ranges made again from the document.
    void AdjustScrollBars();

    // ---- caret and selection ----
    const QTextCursor& Cursor() const { return FCursor; }
    // Moves the caret (and selection) and brings it into view.
    void SetCursor(const QTextCursor& Cursor);
    void SetCursor(int Anchor, int Position);
    // Brings the caret into view: the least scrolling that shows its line, and horizontally
    // centred when it was out of view.
    void EnsureCursorVisible();
    // The caret's rectangle relative to the viewport (no width, as the caret is drawn apart).
    QRect CursorRect() const;
    // Client-independent hit test: the position under viewport point P.
    int PosAtPoint(const QPointF& P) const;

    // ---- editing ----
    // Keys the editor handles itself, caret movement and deleting: whether the key was one of
    // them; TextChanged tells whether the text changed.
    bool Key(int QtKey, Qt::KeyboardModifiers Modifiers, bool& TextChanged);
    // Inserts Text in place of the selection. Characters typed one after the other make one
    // undo step; OwnStep makes an undo step of its own (a paste, a replaced selection).
    void InsertText(const QString& Text, bool OwnStep);
    // The text changed (the caret's remembered x and place in the view are stale).
    void TextChanged();

    // ---- painting ----
    struct TColors {
        QColor Text, Highlight, HighlightedText;
    };
    // Paints the text on P, whose origin is the viewport's top left, what lies in Clip
    // (viewport coordinates).
    void Paint(QPainter& P, const QRect& Clip, const TColors& Colors) const;

    // Called when the caret moved or the view scrolled (to repaint).
    std::function<void()> OnChanged;

private:
    // The block and the line in it that visual line Line is.
    void SetTopBlock(int Block, int Line);
    qreal VerticalOffset(int Block, int Line) const;
    qreal VerticalOffset() const { return VerticalOffset(FTopBlock, FTopLineInBlock) + FFraction; }
    // The rectangle of block B relative to the top of the first visible block (how far it is
    // walked from there is limited as the toolkit's editor limits it).
    QRectF BlockRect(const QTextBlock& B) const;
    // Rectangle of the caret at position Pos relative to the first visible block.
    QRectF RectForPosition(int Pos) const;
    void EnsureVisible(int Position);
    // Caret movement keeping the caret's x (Up, Down); false at the document's edge.
    bool MoveVertically(QTextCursor& C, bool Down, QTextCursor::MoveMode Mode);
    double CaretX(const QTextCursor& C) const;
    void PageUpDown(bool Down, QTextCursor::MoveMode Mode);
    // Caret movement along a line laid out along; false when not handled here.
    bool MoveAlong(QTextCursor& C, QTextCursor::MoveOperation Op, QTextCursor::MoveMode Mode);
    // Deleting on a line laid out along; false when the caret is not on one.
    bool DeleteAlong(bool Back, bool Word);
    void Changed();

    QTextDocument* FDoc;
    TEditLayout* FLayout;
    TEditLines* FLines;
    QTextCursor FCursor;
    QRect FViewport;
    bool FWraps = false;
    int FTopBlock = 0, FTopLineInBlock = 0;
    qreal FFraction = 0; // of a pixel, left from moving the view
    int FVValue = 0, FVMax = 0, FVPage = 0;
    int FHValue = 0, FHMax = 0, FHPage = 0;
    double FCaretX = -1; // the x Up and Down keep; -1: the caret's own
    int FCaretXPos = -1; // where the caret was when FCaretX was taken
    double FPageY = 0;   // where the caret was in the view before the last page key
    bool FPageYValid = false;
    int FPagePos = -1; // and where it was in the text after it
    void NoteCaret();
    // The last edit made here as an edit block (on a line laid out along, where the editor's
    // own merging of typed characters into one undo step would lay the line out): the count of
    // changes after it, where the caret stood then, and whether what follows at the caret may
    // join its undo step.
    unsigned FEdits = 0; // changes of the text so far
    struct TLastEdit {
        unsigned Revision = 0;
        int Caret = -1;
        enum { None, Typed, Back, Forward } Kind = None;
    } FLast;
};
