// Private to the edit control: byte offsets, text and the layout of long lines along the blocks
// of its document, at a cost that follows what is asked for, not the length of the line.
//
// The editor's own answers walk a block from its start: its text comes out as a copy of the
// whole block, and laying a line out shapes every glyph in it, again after every edit. On a
// line of a megabyte that is a quarter of a second for each keystroke. So:
// - Offsets: a block whose UTF-8 length equals its UTF-16 length is ASCII and maps one to one;
//   any other long block is read once per edit into a table of marks.
// - Text: of a long block a part around what was asked is kept, and mended by each edit.
// - Layout: an unwrapped, left-aligned long line without right-to-left text or TABs is laid out
//   by pieces ("along"): cut where shaping cannot join the characters on either side (after a
//   blank or a sign and before a letter, or between two letters whose widths add up when
//   measured together), each piece is laid out on its own and measured once. x along the line
//   is the sum of the widths of the pieces before plus the place in the piece; an edit lays out
//   again only the piece it falls in, and painting draws only the pieces in view. The editor
//   never lays such a line out itself.
// Other lines (short, wrapped, holding right-to-left text or TABs) are laid out by the editor.
#pragma once

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextLayout>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QPainter;
class QTextDocument;

// Bytes of the first N UTF-16 units of S in UTF-8 (a pair counts whole at its first unit).
int Utf8Length(QStringView S, int N);
// The UTF-16 index in S of byte offset Bytes (rounded down to a character start).
int Utf16Index(QStringView S, int Bytes);

class TLongLine;

class TEditLines {
public:
    explicit TEditLines(QTextDocument* Doc);
    ~TEditLines();

    // Bytes that the first Units units of block B take in UTF-8; Bytes: the block's UTF-8 length.
    int UnitsToBytes(const QTextBlock& B, int Bytes, int Units);
    // The unit index of byte offset Offset in block B (rounded down to a character start).
    int BytesToUnits(const QTextBlock& B, int Bytes, int Offset);

    // Text of block B from unit From to unit To. Of a long block, a part around it is kept and
    // mended by edits, so the block is not read whole again for each question or keystroke.
    QString TextOf(const QTextBlock& B, int From, int To);
    // The Count characters of the document from Pos, read one by one (for a few).
    QString CharsAt(int Pos, int Count) const;

    // ---- lines laid out along ----
    // Whether lines are unwrapped and laid out from the left (only then are long ones laid out
    // along).
    void SetStraight(bool Straight);
    // Whether block B is laid out along.
    bool Along(const QTextBlock& B);
    // Layout x of position Rel of block B laid out along (its start is at 0), and of the
    // positions Rels (ascending).
    double XOf(const QTextBlock& B, int Rel);
    void XsOf(const QTextBlock& B, const int* Rels, int Count, double* Xs);
    // The position at layout x X on it, as QTextLine::xToCursor gives it on a line.
    int PosAtX(const QTextBlock& B, double X, QTextLine::CursorPosition Mode);
    // Its width.
    double Width(const QTextBlock& B);
    // Its height, as the editor makes a line's height (leading included), and that of a line of
    // the font alone.
    double LineHeight(const QTextBlock& B);
    double LineHeight();
    // The widest line laid out along and measured so far.
    double WidestAlong();
    // Draws it with its start at Origin, what lies in Clip: Selections are relative to the
    // block (a selection reaching past its text shows the line break selected).
    void Draw(QPainter& P, const QTextBlock& B, const QPointF& Origin, const QRectF& Clip,
              const QList<QTextLayout::FormatRange>& Selections);
    // Called when a line laid out along was measured anew and the widest of them may have
    // changed.
    std::function<void()> OnWidthChanged;

    // ---- changes ----
    // The document changed at Pos, Removed characters replaced by Added, as it reports it;
    // whether those counts agree with how its length changed.
    bool Changed(int Pos, int Removed, int Added);
    // The editor shapes a line's glyphs again for every paint unless its layout keeps them: a
    // long line it lays out itself among blocks Pos to Pos + Added keeps them (called before the
    // editor lays the changed blocks out).
    void KeepShapes(int Pos, int Added);
    // Something the layout depends on changed (font, tabs, alignment, wrapping).
    void Reset();

    // Whether block B holds right-to-left text.
    bool HoldsRightToLeft(const QTextBlock& B, int Bytes);

    // Lines shorter than this many units are laid out by the editor itself.
    static int& NearStart();
    static constexpr int DefaultNearStart = 1024;

private:
    friend class TLongLine;
    struct TBlockText {
        int Block = -1;
        unsigned Edit = 0;
        QString Text;
        // (unit, byte) every MarkStep units, never inside a surrogate pair.
        std::vector<std::pair<int, int>> Marks;
        bool RightToLeft = false;
        unsigned Used = 0;
    };
    struct TTextPart {
        int Block = -1; // -1: none
        int From = 0;   // the unit of the block Text starts at
        QString Text;
    };
    // A piece's layout, kept for the next questions and paints.
    struct TPieceLayout {
        const TLongLine* Line = nullptr;
        unsigned Stamp = 0;
        unsigned Used = 0;
        std::unique_ptr<QTextLayout> Layout;
    };

    // The block's text and marks (for blocks that are not ASCII), read once per edit.
    const TBlockText& BlockText(const QTextBlock& B);
    // The pieces of block B (cut and measured when asked first), or nullptr when it is not
    // laid out along.
    TLongLine* LineOf(const QTextBlock& B);
    // Whether block B (long enough) holds neither right-to-left text nor TABs, from what its
    // line data knows (made when missing).
    TLongLine* Data(const QTextBlock& B);
    // Where pieces of Text (units From to To of a block) start.
    std::vector<int> Cut(const QString& Text, int From, int To) const;
    // Whether the widths of the characters on either side of unit At of Text add up.
    bool Additive(const QString& Text, int At) const;
    // Lays out Text on one unwrapped line, as the editor lays a line out.
    std::unique_ptr<QTextLayout> LayOut(const QString& Text) const;
    // The layout of piece K of Line (a line of block B), made when not kept.
    QTextLayout& PieceLayout(const QTextBlock& B, TLongLine& Line, int K);
    // Measures the pieces of Line not measured yet (cutting those grown too long again) and
    // brings the x of each piece up to date.
    void Measure(const QTextBlock& B, TLongLine& Line);
    void Forget(const TLongLine* Line);

    QTextDocument* FDoc;
    unsigned FEdit = 0;
    unsigned FGeneration = 1;
    int FCount = 0, FBlocks = 0; // the document's size at the last change
    bool FStraight = false;
    TTextPart FPart;
    std::array<TBlockText, 4> FTexts;
    unsigned FUse = 0;
    std::vector<TPieceLayout> FLayouts;
    unsigned FStamps = 0;
    std::set<TLongLine*> FLongLines;
    double FWidest = 0;
    bool FWidestValid = false;
    double FLineHeight = -1;
};
