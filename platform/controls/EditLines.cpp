#include "platform/qt/EditLines.h"
#include "platform/qt/Bidi.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Marks of a block's byte offsets, this many units apart.
constexpr int MarkStep = 512;
// Blocks shorter than this are read whole for each offset; it costs less than marks would.
constexpr int ShortBlock = 2 * MarkStep;
// The text kept of a long block reaches this far around what was asked.
constexpr int PartSlack = 8192;
// Pieces of a line laid out along are cut about this many units long; a piece grown past the
// longest (by edits) is cut again. The editor shapes a run of text in parts of 4096 units, so
// a piece of that size or less is shaped in one part.
constexpr int PieceLength = 1024;
constexpr int LongestPiece = 4096;
// Piece layouts kept for the next questions and paints (a window's worth and some).
constexpr std::size_t KeptLayouts = 24;

int Utf8Bytes(char16_t C)
{
    if (C < 0x80)
        return 1;
    if (C < 0x800)
        return 2;
    if (QChar::isHighSurrogate(C))
        return 4;
    if (QChar::isLowSurrogate(C))
        return 0;
    return 3;
}

bool IsAsciiLetter(char16_t C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// An ASCII character that never joins what follows it in shaping: a blank or a sign.
bool IsAsciiBreak(char16_t C)
{
    return C < 0x80 && C != '\t' && C >= ' ' && !IsAsciiLetter(C) && !(C >= '0' && C <= '9');
}

// Whether Text holds a TAB or right-to-left text.
bool HoldsTabOrRightToLeft(QStringView Text)
{
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t C = Text[I].unicode();
        if (C == '\t')
            return true;
        if (C >= 0x590) {
            char32_t U = C;
            if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(Text[I + 1].unicode()))
                U = QChar::surrogateToUcs4(C, Text[I + 1].unicode());
            if (IsRightToLeftChar(U))
                return true;
        }
    }
    return false;
}

} // namespace

// What is known of a long block: whether it can be laid out along, and its pieces. It lives
// with the block (the document frees it with the block) and says what it describes, so that
// after a change it was not told of it is made again.
class TLongLine : public QTextBlockUserData {
public:
    explicit TLongLine(TEditLines* Owner) : FOwner(Owner) { Owner->FLongLines.insert(this); }
    ~TLongLine() override
    {
        if (FOwner)
            FOwner->Forget(this);
    }
    struct TPiece {
        int Start;
        double Width; // -1: to be measured
        unsigned Stamp;
        // Of its line laid out alone: the line's own are the highest of its pieces'.
        double Ascent = 0, Descent = 0, Leading = 0;
        void Take(const QTextLine& L, int Length)
        {
            Width = L.cursorToX(Length);
            Ascent = L.ascent();
            Descent = L.descent();
            Leading = L.leading();
        }
    };
    TEditLines* FOwner;
    unsigned Generation = 0;
    int Length = -1;            // of the block these describe
    bool Plain = false;         // no TAB, no right-to-left text
    std::vector<TPiece> Pieces; // empty: not cut yet
    std::vector<double> Xs;     // x of each piece's start, and the width at the end
    std::size_t XsValid = 0;    // Xs[0..XsValid] are right
    double Ascent = 0, Height = 0;
    int End(std::size_t K) const { return K + 1 < Pieces.size() ? Pieces[K + 1].Start : Length; }
    // The piece holding position Rel (the last one for the line's end).
    std::size_t PieceAt(int Rel) const
    {
        auto It = std::upper_bound(Pieces.begin(), Pieces.end(), Rel,
                                   [](int R, const TPiece& P) { return R < P.Start; });
        return It == Pieces.begin() ? 0 : static_cast<std::size_t>(It - Pieces.begin()) - 1;
    }
    bool Measured() const { return !Pieces.empty() && XsValid == Pieces.size(); }
};

int Utf8Length(QStringView S, int N)
{
    int Bytes = 0;
    N = std::min<int>(N, static_cast<int>(S.size()));
    for (int I = 0; I < N; ++I)
        Bytes += Utf8Bytes(S[I].unicode());
    return Bytes;
}

int Utf16Index(QStringView S, int Bytes)
{
    int Acc = 0;
    int I = 0;
    const int N = static_cast<int>(S.size());
    while (I < N) {
        char16_t C = S[I].unicode();
        int Len = C < 0x80 ? 1 : C < 0x800 ? 2 : QChar::isHighSurrogate(C) ? 4 : 3;
        int Units = QChar::isHighSurrogate(C) && I + 1 < N ? 2 : 1;
        if (Acc + Len > Bytes)
            break;
        Acc += Len;
        I += Units;
    }
    return I;
}

TEditLines::TEditLines(QTextDocument* Doc)
    : FDoc(Doc), FCount(Doc->characterCount()), FBlocks(Doc->blockCount())
{
}

TEditLines::~TEditLines()
{
    // The document may outlive this; its blocks' data must not call back.
    for (TLongLine* L : FLongLines)
        L->FOwner = nullptr;
}

int& TEditLines::NearStart()
{
    static int Units = DefaultNearStart;
    return Units;
}

// ---- offsets ------------------------------------------------------------------------------------

const TEditLines::TBlockText& TEditLines::BlockText(const QTextBlock& B)
{
    const int Block = B.blockNumber();
    for (TBlockText& T : FTexts)
        if (T.Block == Block && T.Edit == FEdit) {
            T.Used = ++FUse;
            return T;
        }
    // A pass goes over several lines by turns: a few are kept.
    TBlockText& Text =
        *std::min_element(FTexts.begin(), FTexts.end(),
                          [](const TBlockText& A, const TBlockText& B) { return A.Used < B.Used; });
    Text.Block = Block;
    Text.Edit = FEdit;
    Text.Used = ++FUse;
    Text.Text = B.text();
    Text.Marks.clear();
    Text.RightToLeft = false;
    const QString& T = Text.Text;
    const int N = static_cast<int>(T.size());
    int Bytes = 0;
    int NextMark = 0;
    for (int I = 0; I < N; ++I) {
        const char16_t C = T[I].unicode();
        if (I >= NextMark && !QChar::isLowSurrogate(C)) {
            Text.Marks.emplace_back(I, Bytes);
            NextMark = I + MarkStep;
        }
        Bytes += Utf8Bytes(C);
        if (C >= 0x590) {
            char32_t U = C;
            if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(T[I + 1].unicode()))
                U = QChar::surrogateToUcs4(C, T[I + 1].unicode());
            if (IsRightToLeftChar(U))
                Text.RightToLeft = true;
        }
    }
    if (Text.Marks.empty())
        Text.Marks.emplace_back(0, 0);
    return Text;
}

int TEditLines::UnitsToBytes(const QTextBlock& B, int Bytes, int Units)
{
    const int Len = B.length() - 1;
    Units = std::clamp(Units, 0, Len);
    if (Bytes == Len) // one byte per unit: ASCII
        return Units;
    if (Len < ShortBlock)
        return Utf8Length(B.text(), Units);
    const TBlockText& T = BlockText(B);
    auto It = std::upper_bound(T.Marks.begin(), T.Marks.end(), Units,
                               [](int U, const std::pair<int, int>& M) { return U < M.first; });
    --It;
    return It->second + Utf8Length(QStringView(T.Text).mid(It->first), Units - It->first);
}

int TEditLines::BytesToUnits(const QTextBlock& B, int Bytes, int Offset)
{
    const int Len = B.length() - 1;
    Offset = std::clamp(Offset, 0, Bytes);
    if (Bytes == Len)
        return Offset;
    if (Len < ShortBlock)
        return Utf16Index(B.text(), Offset);
    const TBlockText& T = BlockText(B);
    auto It = std::upper_bound(T.Marks.begin(), T.Marks.end(), Offset,
                               [](int O, const std::pair<int, int>& M) { return O < M.second; });
    --It;
    return It->first + Utf16Index(QStringView(T.Text).mid(It->first), Offset - It->second);
}

QString TEditLines::TextOf(const QTextBlock& B, int From, int To)
{
    const int Len = B.length() - 1;
    From = std::clamp(From, 0, Len);
    To = std::clamp(To, From, Len);
    if (Len < ShortBlock)
        return B.text().mid(From, To - From);
    const int Block = B.blockNumber();
    if (FPart.Block != Block || From < FPart.From || To > FPart.From + FPart.Text.size()) {
        // The block's own text comes only as a copy of all of it: done once per place.
        const int PartFrom = std::max(0, From - PartSlack), PartTo = std::min(Len, To + PartSlack);
        FPart.Text = B.text().mid(PartFrom, PartTo - PartFrom);
        FPart.From = PartFrom;
        FPart.Block = Block;
    }
    return FPart.Text.mid(From - FPart.From, To - From);
}

QString TEditLines::CharsAt(int Pos, int Count) const
{
    QString T;
    T.reserve(Count);
    for (int I = 0; I < Count; ++I)
        T += FDoc->characterAt(Pos + I);
    return T;
}

bool TEditLines::HoldsRightToLeft(const QTextBlock& B, int Bytes)
{
    return Bytes != B.length() - 1 && BlockText(B).RightToLeft;
}

// ---- lines laid out along -----------------------------------------------------------------------

void TEditLines::SetStraight(bool Straight)
{
    if (FStraight != Straight) {
        FStraight = Straight;
        Reset();
    }
}

TLongLine* TEditLines::Data(const QTextBlock& B)
{
    auto* L = static_cast<TLongLine*>(B.userData());
    const int Len = B.length() - 1;
    if (L && L->Generation == FGeneration && L->Length == Len)
        return L;
    if (!L) {
        L = new TLongLine(this);
        QTextBlock Block = B;
        Block.setUserData(L);
    }
    L->Generation = FGeneration;
    L->Length = Len;
    L->Plain = !HoldsTabOrRightToLeft(B.text());
    L->Pieces.clear();
    L->Xs.clear();
    L->XsValid = 0;
    FWidestValid = false;
    return L;
}

bool TEditLines::Along(const QTextBlock& B)
{
    if (!FStraight || !B.isValid() || B.length() - 1 < NearStart())
        return false;
    return Data(B)->Plain;
}

TLongLine* TEditLines::LineOf(const QTextBlock& B)
{
    if (!Along(B))
        return nullptr;
    TLongLine* L = Data(B);
    if (!L->Measured())
        Measure(B, *L);
    return L;
}

bool TEditLines::Additive(const QString& Text, int At) const
{
    const QFontMetricsF M(FDoc->defaultFont());
    const int From = std::max(0, At - 2), To = std::min(static_cast<int>(Text.size()), At + 2);
    const QString Left = Text.mid(From, At - From), Right = Text.mid(At, To - At);
    return M.horizontalAdvance(Left + Right) == M.horizontalAdvance(Left) + M.horizontalAdvance(Right);
}

std::vector<int> TEditLines::Cut(const QString& Text, int From, int To) const
{
    // Text holds units From to To of the block.
    auto At = [&](int Rel) { return Text[Rel - From].unicode(); };
    // Between a blank or a sign and a letter; else between two letters of one script (neither
    // a mark nor half of a pair); either way only where the widths add up. A piece never starts
    // with a character that takes its script from what precedes it, so laid out alone it is
    // shaped as in the line.
    auto AfterBreak = [&](int S) { return IsAsciiBreak(At(S - 1)) && IsAsciiLetter(At(S)); };
    auto InWord = [&](int S) {
        const QChar A(At(S - 1)), B(At(S));
        return A.isLetter() && B.isLetter() && !A.isSurrogate() && !B.isSurrogate() &&
               A.script() == B.script();
    };
    std::vector<int> Starts{From};
    int P = From;
    while (To - P > 2 * PieceLength) {
        const int Target = P + PieceLength;
        const int Far = std::min(To - 2, P + LongestPiece);
        int S = -1;
        for (int Q = Target; Q > P + PieceLength / 2 && S < 0; --Q)
            if (AfterBreak(Q) && Additive(Text, Q - From))
                S = Q;
        for (int Q = Target; Q < Far && S < 0; ++Q)
            if (AfterBreak(Q) && Additive(Text, Q - From))
                S = Q;
        for (int Q = Target; Q < Far && S < 0; ++Q)
            if (InWord(Q) && Additive(Text, Q - From))
                S = Q;
        // Nothing to cut at within a piece's reach: on to the next place that allows it.
        for (int Q = Far; Q < To - 1 && S < 0; ++Q)
            if ((AfterBreak(Q) || InWord(Q)) && Additive(Text, Q - From))
                S = Q;
        if (S < 0)
            break;
        Starts.push_back(S);
        P = S;
    }
    return Starts;
}

std::unique_ptr<QTextLayout> TEditLines::LayOut(const QString& Text) const
{
    auto Layout = std::make_unique<QTextLayout>(Text, FDoc->defaultFont());
    QTextOption O = FDoc->defaultTextOption();
    O.setWrapMode(QTextOption::NoWrap);
    O.setAlignment(Qt::AlignLeft);
    O.setTextDirection(Qt::LeftToRight);
    Layout->setTextOption(O);
    Layout->setCacheEnabled(true);
    Layout->beginLayout();
    QTextLine Line = Layout->createLine();
    if (Line.isValid()) {
        // As the editor lays its lines out.
        Line.setLeadingIncluded(true);
        Line.setLineWidth(1e9);
        Line.setPosition(QPointF(0, 0));
    }
    Layout->endLayout();
    return Layout;
}

QTextLayout& TEditLines::PieceLayout(const QTextBlock& B, TLongLine& Line, int K)
{
    const unsigned Stamp = Line.Pieces[static_cast<std::size_t>(K)].Stamp;
    for (TPieceLayout& E : FLayouts)
        if (E.Line == &Line && E.Stamp == Stamp) {
            E.Used = ++FUse;
            return *E.Layout;
        }
    TPieceLayout* Slot;
    if (FLayouts.size() < KeptLayouts) {
        Slot = &FLayouts.emplace_back();
    } else {
        Slot =
            &*std::min_element(FLayouts.begin(), FLayouts.end(),
                               [](const TPieceLayout& A, const TPieceLayout& B) { return A.Used < B.Used; });
    }
    const int Start = Line.Pieces[static_cast<std::size_t>(K)].Start;
    Slot->Line = &Line;
    Slot->Stamp = Stamp;
    Slot->Used = ++FUse;
    Slot->Layout = LayOut(TextOf(B, Start, Line.End(static_cast<std::size_t>(K))));
    return *Slot->Layout;
}

void TEditLines::Measure(const QTextBlock& B, TLongLine& Line)
{
    const double Before = Line.Measured() ? Line.Xs.back() : -1;
    if (Line.Pieces.empty()) {
        // Cut and measured from the whole text at once: asking for each piece's text would
        // copy the block again and again.
        const QString Text = B.text();
        for (int Start : Cut(Text, 0, Line.Length))
            Line.Pieces.push_back({Start, -1, ++FStamps});
        for (std::size_t K = 0; K < Line.Pieces.size(); ++K) {
            const int Start = Line.Pieces[K].Start, Len = Line.End(K) - Start;
            Line.Pieces[K].Take(LayOut(Text.mid(Start, Len))->lineAt(0), Len);
        }
        Line.XsValid = 0;
    }
    // Pieces grown too long by edits are cut again, and those changed measured.
    for (std::size_t K = 0; K < Line.Pieces.size(); ++K) {
        const int Start = Line.Pieces[K].Start, End = Line.End(K);
        if (Line.Pieces[K].Width >= 0 || End - Start <= LongestPiece)
            continue;
        const std::vector<int> Starts = Cut(TextOf(B, Start, End), Start, End);
        std::vector<TLongLine::TPiece> Parts;
        for (int S : Starts)
            Parts.push_back({S, -1, ++FStamps});
        Line.Pieces.erase(Line.Pieces.begin() + static_cast<std::ptrdiff_t>(K));
        Line.Pieces.insert(Line.Pieces.begin() + static_cast<std::ptrdiff_t>(K), Parts.begin(), Parts.end());
        K += Parts.size() - 1;
    }
    for (std::size_t K = 0; K < Line.Pieces.size(); ++K) {
        if (Line.Pieces[K].Width >= 0)
            continue;
        const int Len = Line.End(K) - Line.Pieces[K].Start;
        Line.Pieces[K].Take(PieceLayout(B, Line, static_cast<int>(K)).lineAt(0), Len);
        Line.XsValid = std::min(Line.XsValid, K);
    }
    Line.Xs.resize(Line.Pieces.size() + 1);
    Line.Xs[0] = 0;
    for (std::size_t K = Line.XsValid; K < Line.Pieces.size(); ++K)
        Line.Xs[K + 1] = Line.Xs[K] + Line.Pieces[K].Width;
    Line.XsValid = Line.Pieces.size();
    // The line's height as the editor makes it: from the highest ascent, descent and leading
    // along it, the leading included, rounded up.
    double Ascent = 0, Descent = 0, Leading = 0;
    for (const TLongLine::TPiece& P : Line.Pieces) {
        Ascent = std::max(Ascent, P.Ascent);
        Descent = std::max(Descent, P.Descent);
        Leading = std::max(Leading, P.Leading);
    }
    Line.Ascent = Ascent;
    Line.Height = std::ceil(Ascent + Descent + Leading);
    if (Line.Xs.back() != Before) {
        FWidestValid = false;
        if (OnWidthChanged)
            OnWidthChanged();
    }
}

double TEditLines::XOf(const QTextBlock& B, int Rel)
{
    double X = 0;
    XsOf(B, &Rel, 1, &X);
    return X;
}

void TEditLines::XsOf(const QTextBlock& B, const int* Rels, int Count, double* Xs)
{
    TLongLine* L = LineOf(B);
    for (int I = 0; I < Count; ++I) {
        if (!L || Rels[I] <= 0) {
            Xs[I] = 0;
            continue;
        }
        const int Rel = std::min(Rels[I], L->Length);
        const std::size_t K = L->PieceAt(Rel);
        Xs[I] =
            L->Xs[K] + PieceLayout(B, *L, static_cast<int>(K)).lineAt(0).cursorToX(Rel - L->Pieces[K].Start);
    }
}

int TEditLines::PosAtX(const QTextBlock& B, double X, QTextLine::CursorPosition Mode)
{
    TLongLine* L = LineOf(B);
    if (!L || X <= 0)
        return 0;
    auto It = std::upper_bound(L->Xs.begin(), L->Xs.end() - 1, X);
    const std::size_t K = It == L->Xs.begin() ? 0 : static_cast<std::size_t>(It - L->Xs.begin()) - 1;
    return L->Pieces[K].Start +
           PieceLayout(B, *L, static_cast<int>(K)).lineAt(0).xToCursor(X - L->Xs[K], Mode);
}

double TEditLines::Width(const QTextBlock& B)
{
    TLongLine* L = LineOf(B);
    return L ? L->Xs.back() : 0;
}

double TEditLines::LineHeight(const QTextBlock& B)
{
    TLongLine* L = LineOf(B);
    return L ? L->Height : LineHeight();
}

double TEditLines::LineHeight()
{
    if (FLineHeight < 0)
        FLineHeight = LayOut(QStringLiteral("x"))->lineAt(0).height();
    return FLineHeight;
}

double TEditLines::WidestAlong()
{
    if (!FWidestValid) {
        FWidest = 0;
        for (const TLongLine* L : FLongLines)
            if (L->Generation == FGeneration && L->Measured())
                FWidest = std::max(FWidest, L->Xs.back());
        FWidestValid = true;
    }
    return FWidest;
}

void TEditLines::Draw(QPainter& P, const QTextBlock& B, const QPointF& Origin, const QRectF& Clip,
                      const QList<QTextLayout::FormatRange>& Selections)
{
    TLongLine* L = LineOf(B);
    if (!L)
        return;
    // The pieces in view and one character's room on either side, for glyphs reaching over
    // their piece's edges.
    const double Room = 2 * QFontMetricsF(FDoc->defaultFont()).maxWidth();
    const double Left = Clip.left() - Origin.x() - Room, Right = Clip.right() - Origin.x() + Room;
    auto First = std::upper_bound(L->Xs.begin(), L->Xs.end() - 1, Left);
    std::size_t K = First == L->Xs.begin() ? 0 : static_cast<std::size_t>(First - L->Xs.begin()) - 1;
    for (; K < L->Pieces.size() && L->Xs[K] < Right; ++K) {
        const int Start = L->Pieces[K].Start, End = L->End(K);
        const bool Last = K + 1 == L->Pieces.size();
        QList<QTextLayout::FormatRange> Own;
        for (const QTextLayout::FormatRange& S : Selections) {
            // Past the end of the text only in the last piece: there it selects the line break.
            const int From = std::max(S.start, Start);
            const int To = std::min(S.start + S.length, Last ? End + 1 : End);
            if (To > From)
                Own.append(QTextLayout::FormatRange{From - Start, To - From, S.format});
        }
        // On the line's baseline, however high the piece's own glyphs reach. A piece lower than
        // its line has its selection drawn as high as the line (where it holds no ink of its
        // own), as the selection of the line laid out whole is.
        QTextLayout& Layout = PieceLayout(B, *L, static_cast<int>(K));
        const QTextLine Line = Layout.lineAt(0);
        const double Drop = L->Ascent - L->Pieces[K].Ascent;
        if (Drop != 0 || Line.height() != L->Height)
            for (const QTextLayout::FormatRange& S : Own) {
                const int To = std::min(S.start + S.length, End - Start);
                if (To <= S.start || !S.format.hasProperty(QTextFormat::BackgroundBrush))
                    continue;
                const double X0 = std::floor(Origin.x() + L->Xs[K] + Line.cursorToX(S.start));
                const double X1 = std::ceil(Origin.x() + L->Xs[K] + Line.cursorToX(To));
                P.fillRect(QRectF(X0, Origin.y(), X1 - X0, L->Height), S.format.background());
            }
        Layout.draw(&P, Origin + QPointF(L->Xs[K], Drop), Own, Clip);
    }
}

void TEditLines::Forget(const TLongLine* Line)
{
    FLongLines.erase(const_cast<TLongLine*>(Line));
    std::erase_if(FLayouts, [Line](const TPieceLayout& E) { return E.Line == Line; });
    FWidestValid = false;
}

// ---- changes ------------------------------------------------------------------------------------

bool TEditLines::Changed(int Pos, int Removed, int Added)
{
    ++FEdit;
    const int Count = FDoc->characterCount(), Blocks = FDoc->blockCount();
    const bool Consistent = Count == FCount - Removed + Added;
    const bool SameBlocks = Blocks == FBlocks;
    FCount = Count;
    FBlocks = Blocks;
    const QTextBlock B = FDoc->findBlock(Pos);
    if (!B.isValid())
        return Consistent; // at the very end: every block before it is as it was
    const int Block = B.blockNumber();
    const int Q = Pos - B.position();
    // Inside one block, nothing removed or added across a break.
    const bool InBlock = Consistent && SameBlocks && FDoc->findBlock(Pos + Added) == B;

    if (FPart.Block >= 0 && Block <= FPart.Block) {
        const int PartEnd = FPart.From + static_cast<int>(FPart.Text.size());
        if (Block < FPart.Block || !Consistent)
            FPart.Block = -1;
        else if (!InBlock)
            FPart.Text.truncate(std::max(0, Q - FPart.From)); // the block from Pos on is another
        else if (Q + Removed <= FPart.From)
            FPart.From += Added - Removed;
        else if (Q >= PartEnd)
            ; // after the part
        else if (Q >= FPart.From && Q + Removed <= PartEnd && Added <= PartSlack)
            FPart.Text.replace(Q - FPart.From, Removed, CharsAt(Pos, Added));
        else
            FPart.Block = -1;
        if (FPart.Block >= 0 && FPart.Text.isEmpty())
            FPart.Block = -1;
    }

    if (!InBlock) {
        // Which of the blocks took over what was known of a block split or joined is not told:
        // each is looked at afresh.
        const QTextBlock E = FDoc->findBlock(Pos + Added);
        for (QTextBlock C = B; C.isValid(); C = C.next()) {
            if (C.userData()) {
                QTextBlock Block = C;
                Block.setUserData(nullptr);
            }
            if (C == E)
                break;
        }
        return Consistent;
    }
    auto* L = static_cast<TLongLine*>(B.userData());
    const int Len = B.length() - 1;
    if (!L || L->Generation != FGeneration || L->Length != Len - Added + Removed)
        return Consistent;
    // What came in may make the line one laid out by the editor; what went may make it plain.
    if (L->Plain && Added > 0)
        L->Plain = !HoldsTabOrRightToLeft(Added <= PartSlack ? CharsAt(Pos, Added) : B.text());
    else if (!L->Plain && Removed > 0)
        L->Plain = !HoldsTabOrRightToLeft(B.text());
    const int OldLength = L->Length;
    L->Length = Len;
    if (L->Pieces.empty())
        return Consistent;
    // The pieces from the one holding the character before the edit to the one holding the
    // character after it become one, measured again: the cuts on its edges are next to changed
    // characters. Those after it move.
    const std::size_t First = L->PieceAt(std::max(Q - 1, 0));
    const std::size_t Last = L->PieceAt(std::min(Q + Removed, OldLength));
    L->Pieces.erase(L->Pieces.begin() + static_cast<std::ptrdiff_t>(First) + 1,
                    L->Pieces.begin() + static_cast<std::ptrdiff_t>(Last) + 1);
    L->Pieces[First].Width = -1;
    L->Pieces[First].Stamp = ++FStamps;
    for (std::size_t K = First + 1; K < L->Pieces.size(); ++K)
        L->Pieces[K].Start += Added - Removed;
    if (L->End(First) == L->Pieces[First].Start && L->Pieces.size() > 1)
        L->Pieces.erase(L->Pieces.begin() + static_cast<std::ptrdiff_t>(First));
    L->XsValid = std::min(L->XsValid, First);
    return Consistent;
}

void TEditLines::KeepShapes(int Pos, int Added)
{
    const QTextBlock Last = FDoc->findBlock(Pos + Added);
    for (QTextBlock B = FDoc->findBlock(Pos); B.isValid(); B = B.next()) {
        if (B.length() > ShortBlock && B.layout() && !B.layout()->cacheEnabled())
            B.layout()->setCacheEnabled(true);
        if (B == Last)
            break;
    }
}

void TEditLines::Reset()
{
    ++FEdit;
    ++FGeneration;
    FLayouts.clear();
    FWidestValid = false;
    FLineHeight = -1;
}
