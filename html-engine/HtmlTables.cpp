/*
 * Keeps a table's rows of cells and its caption, lays them out, paints them and answers hit tests
 * and text searches over them. The constructors take per-cell, per-row and per-table settings from
 * parsed attributes. Initialize then spreads inherited backgrounds and inserts empty filler cells
 * so that column and row spans line up as a plain grid of NumCols columns. MinMaxWidth and
 * DrawLogic gather each column's minimum and maximum width: in pixel mode when any cell has a
 * positive pixel WIDTH, and with percentages otherwise. DrawLogic then picks column widths, sizes
 * rows by ascending row span and lays out each cell, storing the widths, heights and offsets that
 * Draw paints from. Draw records the grid's left edge, which the hit tests read, and the cursor
 * range DrawLogic records lets CursorToXY and GetChAtPos reject positions outside the table.
 */
#include "html-engine/HtmlTables.h"

#include "platform/graphics/WinGdi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Text of every EProcessError thrown by Initialize for a grid wider than MaxTableCols.
const char* const TooManyColumns = "Table has too many Columns";

// An integer attribute. The scanner reads a number that does not fit in an int as 0; sizes and
// spans that large count as the largest int instead, so COLSPAN=99999999999 is a huge span and
// not a missing one.
int AttrInt(const TAttribute* A)
{
    // A nonzero scanned value wins; only a 0 sends the text through the parse below, which also
    // covers an attribute whose text really is 0.
    if (A->Value != 0)
        return A->Value;
    const std::string& T = A->Text;
    std::size_t I = 0;
    // One leading sign is accepted; text with a leading blank or any other first character has no
    // digit at First and reads as 0.
    const bool Negative = I < T.size() && T[I] == '-';
    if (I < T.size() && (T[I] == '-' || T[I] == '+'))
        ++I;
    const std::size_t First = I;
    std::int64_t V = 0;
    for (; I < T.size() && T[I] >= '0' && T[I] <= '9'; ++I)
        V = std::min<std::int64_t>(V * 10 + (T[I] - '0'), std::int64_t(1) << 40);
    // Digits may be followed only by the end or by one final '%': "12%" reads as 12, while "12px",
    // "12%%" or "1.5" give 0.
    const bool Number = I > First && (I == T.size() || (I + 1 == T.size() && T[I] == '%'));
    return Number ? SatInt(Negative ? -V : V) : 0;
}

bool HasPercent(const TAttribute* A)
{
    // A '%' anywhere counts, even where AttrInt rejects the text: "50 %" is a percentage whose
    // value reads as 0.
    return A->Text.find('%') != std::string::npos;
}

bool AttrColor(const TAttribute* A, TColor& Color)
{
    std::int32_t C = 0;
    if (!ColorFromString(A->Text, C))
        return false;
    // Color is written only on success and otherwise keeps its old value; the clPaletteRelative
    // bit is OR'd into the parsed value.
    Color = C | clPaletteRelative;
    return true;
}

// A * B / C rounded half away from zero, as MulDiv, in 64 bits (sums of column widths do not
// fit in 32). C must not be 0.
std::int64_t MulDiv64(std::int64_t A, std::int64_t B, std::int64_t C)
{
    // The 128-bit product cannot overflow for any two 64-bit factors.
    const __int128 P = static_cast<__int128>(A) * B;
    const __int128 Half = (C < 0 ? -static_cast<__int128>(C) : static_cast<__int128>(C)) / 2;
    // Adding half of |C| before the truncating division rounds halves away from zero: 7*1/2 gives
    // 8/2 = 4, and -7*1/2 gives -8/2 = -4.
    const __int128 R = (P < 0 ? P - Half : P + Half) / C;
    // Quotients beyond 64 bits are clamped to its limits.
    if (R > INT64_MAX)
        return INT64_MAX;
    if (R < INT64_MIN)
        return INT64_MIN;
    return static_cast<std::int64_t>(R);
}

TCellObj* NewFiller(TSectionList* Master, int RowSpan)
{
    // A filler has an empty cell and ColSpan 0, a value a parsed cell never gets because COLSPAN
    // is stored only above 1; Initialize counts each filler as one column entry.
    auto* F = new TCellObj(Master, TVAlign::Top, nullptr);
    F->ColSpan = 0;
    F->RowSpan = RowSpan;
    return F;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cells and rows

TCellObj::TCellObj(TSectionList* Master, TVAlign AVAlign, TAttributeList* Attributes)
    : VAlign(AVAlign), Cell(std::make_unique<TCell>(Master))
{
    // Without attributes the cell keeps its default spans and sizes, as the caption and fillers
    // do.
    if (!Attributes)
        return;
    for (int I = 0; I < Attributes->Count(); ++I) {
        TAttribute* A = Attributes->Attr(I);
        switch (A->Which) {
        case BGColorSy:
            if (AttrColor(A, Cell->BkColor))
                Cell->BkGnd = true;
            break;
        case ColSpanSy:
            // Spans of 1 or less and unparsable values leave ColSpan unchanged, so a repeated
            // COLSPAN overrides an earlier one only when it is above 1.
            if (AttrInt(A) > 1)
                ColSpan = AttrInt(A);
            break;
        case RowSpanSy:
            if (AttrInt(A) > 1)
                RowSpan = AttrInt(A);
            break;
        case WidthSy:
            // A pixel WIDTH is stored as given, even 0 or negative; Initialize turns on pixel mode
            // only for a positive one.
            if (!HasPercent(A)) {
                SpecWd = AttrInt(A);
            } else if (AttrInt(A) >= 2 && AttrInt(A) <= 99) {
                // 100 percent (or 1) says nothing a cell could use.
                SpecWd = AttrInt(A);
                AsPercent = true;
            }
            break;
        case HeightSy:
            // HEIGHT is stored without a range check; RowHeights treats it as a floor on the
            // cell's height.
            SpecHt = AttrInt(A);
            break;
        default:
            break;
        }
    }
}

// Copies spans, sizes and alignment into a new cell bound to Master. The cached range and measure
// fields are not in the initializer list, so the copy does not take them from Source.
TCellObj::TCellObj(TSectionList* Master, const TCellObj& Source)
    : TObject(), ColSpan(Source.ColSpan), RowSpan(Source.RowSpan), Wd(Source.Wd), Ht(Source.Ht),
      VSize(Source.VSize), SpecHt(Source.SpecHt), YIndent(Source.YIndent), VAlign(Source.VAlign),
      SpecWd(Source.SpecWd), AsPercent(Source.AsPercent), Cell(std::make_unique<TCell>(Master, *Source.Cell))
{
}

// Attributes may be null. A BGCOLOR that parses becomes the fallback background that Initialize
// gives to each cell of the row.
TCellList::TCellList(TAttributeList* Attributes)
{
    TAttribute* A = nullptr;
    if (Attributes && Attributes->Find(BGColorSy, A) && AttrColor(A, BkColor))
        BkGnd = true;
}

TCellList::TCellList(TSectionList* Master, const TCellList& Source)
    : TFreeList(), RowHeight(Source.RowHeight), SpannedHeight(Source.SpannedHeight), BkGnd(Source.BkGnd),
      BkColor(Source.BkColor)
{
    // Each cell is deep-copied into Master, so the new row shares no cell with Source.
    for (int I = 0; I < Source.Count(); ++I)
        Add(new TCellObj(Master, *Source.CellObj(I)));
}

// ---------------------------------------------------------------------------------------------
// The table

ThtmlTable::ThtmlTable(TSectionList* Master, int ALevel, TCell* AOwnerCell, TJustify AJustify,
                       TAttributeList* Attributes)
    : Caption(std::make_unique<TCellObj>(Master, TVAlign::Top, nullptr)), Justify(AJustify), Level(ALevel),
      OwnerCell(AOwnerCell)
{
    // Initialize hands ParentSectionList to the fillers it makes, and layout reads its pass
    // number, scroll offset and background.
    ParentSectionList = Master;
    for (int I = 0; Attributes && I < Attributes->Count(); ++I) {
        TAttribute* A = Attributes->Attr(I);
        // Parsed once for every attribute, though only the numeric cases below use it.
        const int V = AttrInt(A);
        switch (A->Which) {
        case AlignSy: {
            // Compared uppercase and whole. CENTER centres the table in the flow, while LEFT and
            // RIGHT also make it float so text runs beside it; any other value keeps the
            // justification passed in.
            const std::string S = UpperCase(A->Text);
            if (S == "CENTER") {
                Justify = TJustify::Centre;
            } else if (S == "LEFT") {
                Justify = TJustify::Left;
                Float = true;
            } else if (S == "RIGHT") {
                Justify = TJustify::Right;
                Float = true;
            }
            break;
        }
        case BGColorSy:
            if (AttrColor(A, BkColor))
                BkGnd = true;
            break;
        case BorderSy:
            BorderOn = V > 0;
            break;
        case CellPaddingSy:
            // Negative padding is ignored. The sum is taken in 64 bits, so V = INT_MAX cannot
            // overflow, and the result is capped at 50.
            if (V >= 0)
                CellPadding = static_cast<int>(std::min<std::int64_t>(std::int64_t(V) + 1, 50));
            break;
        case CellSpacingSy:
            // Works like the padding but with a cap of 40: CELLSPACING=0 stores 1.
            if (V >= 0)
                CellSpacing = static_cast<int>(std::min<std::int64_t>(std::int64_t(V) + 1, 40));
            break;
        case WidthSy:
            // Percent widths outside 1 to 100 are not stored, but AsPercent is still set while
            // WidthAttr keeps its earlier value.
            if (!HasPercent(A)) {
                WidthAttr = V;
            } else {
                if (V >= 1 && V <= 100)
                    WidthAttr = V;
                AsPercent = true;
            }
            break;
        case BorderColorSy:
            if (AttrColor(A, BorderColor))
                BdrOn = true;
            break;
        case HSpaceSy:
            // std::llabs works on the widened value, and the result is never above 20.
            HSpace = static_cast<int>(std::min<std::int64_t>(20, std::llabs(V)));
            break;
        default:
            break;
        }
    }
    // Without a border the padding gives back the 1 added above: CELLPADDING=3 leaves 4 with a
    // border and 3 without.
    if (!BorderOn)
        --CellPadding;
}

ThtmlTable::ThtmlTable(TSectionList* Master, const ThtmlTable& Source)
    : TSectionBase(Master, Source), Caption(std::make_unique<TCellObj>(Master, *Source.Caption)),
      Initialized(Source.Initialized), BorderOn(Source.BorderOn), CaptionTop(Source.CaptionTop),
      TableIndent(Source.TableIndent), Indent(Source.Indent), Justify(Source.Justify), Float(Source.Float),
      NumCols(Source.NumCols), TableWidth(Source.TableWidth), TotalWidth(Source.TotalWidth),
      WidthAttr(Source.WidthAttr), AsPercent(Source.AsPercent), UseAbsolute(Source.UseAbsolute),
      CaptionHeight(Source.CaptionHeight), TableHeight(Source.TableHeight), CellPadding(Source.CellPadding),
      CellSpacing(Source.CellSpacing), CaptionMinWidth(Source.CaptionMinWidth), Widths(Source.Widths),
      Percents(Source.Percents), HSpace(Source.HSpace), Level(Source.Level), BkColor(Source.BkColor),
      BorderColor(Source.BorderColor)
{
    // The copy may land in another document: its rows are copies, sharing no cell with Source.
    for (int I = 0; I < Source.Rows.Count(); ++I)
        Rows.Add(new TCellList(Master, *Source.Row(I)));
}

TSectionBase* ThtmlTable::Duplicate(TSectionList* MasterList) const
{
    // Deep copy whose caption and rows are all bound to MasterList.
    return new ThtmlTable(MasterList, *this);
}

template <class F> bool ThtmlTable::AnyCell(F Fn) const
{
    // Visits cells in reading order: a top caption, then each row left to right with its fillers,
    // then a bottom caption. It stops at the first cell for which Fn returns true.
    if (CaptionTop && Fn(Caption->Cell.get()))
        return true;
    for (int R = 0; R < Rows.Count(); ++R)
        for (int C = 0; C < Row(R)->Count(); ++C)
            if (Fn(Row(R)->CellObj(C)->Cell.get()))
                return true;
    return !CaptionTop && Fn(Caption->Cell.get());
}

// ---------------------------------------------------------------------------------------------
// Grid normalisation

void ThtmlTable::Initialize()
{
    // Runs on every call, before the Initialized check, so a table already normalised still picks
    // up the owner's background while it has none of its own.
    if (!BkGnd && OwnerCell && OwnerCell->BkGnd) {
        BkGnd = true;
        BkColor = OwnerCell->BkColor;
    }
    // The grid is normalised only once; running the insertions below again would add a second set
    // of fillers.
    if (Initialized)
        return;
    // Too wide is known before a filler is made: a huge COLSPAN must not make millions of them.
    for (int R = 0; R < Rows.Count(); ++R) {
        // Fillers count as one entry and spans in full, so a cell with COLSPAN=5 beside a filler
        // counts 6, all before any filler is made.
        std::int64_t Entries = 0;
        for (int K = 0; K < Row(R)->Count(); ++K)
            Entries += std::max(1, Row(R)->CellObj(K)->ColSpan);
        if (Entries > MaxTableCols)
            throw EProcessError(TooManyColumns);
    }
    int Widest = 0;
    for (int R = 0; R < Rows.Count(); ++R) {
        TCellList* Row = this->Row(R);
        for (int K = 0; K < Row->Count(); ++K) {
            TCell* C = Row->CellObj(K)->Cell.get();
            // The row colour is applied here and the table colour later in the backward loop, so a
            // cell's own colour beats its row's, which beats the table's.
            if (!C->BkGnd && Row->BkGnd) {
                C->BkGnd = true;
                C->BkColor = Row->BkColor;
            }
        }
        // Walking the row backwards lets fillers go in after cell K without moving any cell still
        // to be visited; the new fillers themselves take no background here.
        for (int K = Row->Count() - 1; K >= 0; --K) {
            TCellObj* C = Row->CellObj(K);
            // A single positive pixel WIDTH on any cell puts the whole table into pixel mode for
            // ColumnWidthRange and SetColumnWidths.
            if (C->SpecWd > 0 && !C->AsPercent)
                UseAbsolute = true;
            if (!C->Cell->BkGnd && BkGnd) {
                C->Cell->BkGnd = true;
                C->Cell->BkColor = BkColor;
            }
            // The fillers carry the cell's row span, so the span also covers the columns.
            for (int F = 1; F < C->ColSpan; ++F)
                Row->Insert(K + 1, NewFiller(ParentSectionList, C->RowSpan));
        }
        // Widest is the longest row once column spans are expanded.
        Widest = std::max(Widest, Row->Count());
    }
    const int RowCount = Rows.Count();
    // Column by column, then top to bottom: a row-spanning cell pushes the cells below it right at
    // its column before later columns are read. Widest is re-read each pass, so columns created by
    // the pushes are visited too. Example: COLSPAN=2 ROWSPAN=2 at the top left becomes a cell plus
    // a filler in row 0, then column 0 and column 1 each insert one filler into row 1.
    for (int I = 0; I < Widest; ++I) {
        for (int J = 0; J < RowCount; ++J) {
            TCellList* Row = this->Row(J);
            if (I >= Row->Count())
                continue;
            TCellObj* C = Row->CellObj(I);
            // Spans past the last row are cut: ROWSPAN=5 on the second of three rows becomes 2, so
            // RowHeights and DrawLogic never read beyond the last row.
            C->RowSpan = std::min(C->RowSpan, RowCount - J);
            for (int K = 1; K < C->RowSpan; ++K) {
                TCellList* Below = this->Row(J + K);
                // Checked before each insert, so even a huge ROWSPAN stops at MaxTableCols entries
                // per row.
                if (Below->Count() >= MaxTableCols)
                    throw EProcessError(TooManyColumns);
                while (Below->Count() < I)
                    Below->Add(NewFiller(ParentSectionList, 0));
                Below->Insert(I, NewFiller(ParentSectionList, 0));
                Widest = std::max(Widest, Below->Count());
            }
        }
    }
    NumCols = Widest;
    if (NumCols > MaxTableCols)
        throw EProcessError(TooManyColumns);
    Initialized = true;
}

// ---------------------------------------------------------------------------------------------
// Column widths

void ThtmlTable::CellMinMax(TCanvas* Canvas, TCellObj* C, int& Min, int& Max)
{
    // A pass number of 0 turns the cache off, and the cell is measured on every call; otherwise it
    // is measured once per pass and the stored range is reused.
    const std::uint64_t Pass = ParentSectionList ? ParentSectionList->LayoutPass : 0;
    if (!Pass || C->RangeIn != Pass) {
        C->Cell->MinMaxWidth(Canvas, C->RangeMin, C->RangeMax);
        C->RangeIn = Pass;
    }
    // The cached range is stored bare; CS() is added on each read.
    Min = SatAdd(C->RangeMin, CS());
    Max = SatAdd(C->RangeMax, CS());
}

namespace {

// A spanning cell's width V spread over the columns it spans: a span whose columns together
// are narrower grows them in proportion; columns with nothing yet share it evenly.
void SpreadSpan(int* Col, int N, int V)
{
    // N is at least 1 when called from ForCellsBySpan, so the even split never divides by 0. V / N
    // drops the remainder: V=100 over three empty columns gives 33 each.
    std::int64_t Sum = 0;
    for (int I = 0; I < N; ++I)
        Sum += Col[I];
    if (Sum == 0) {
        for (int I = 0; I < N; ++I)
            Col[I] = std::max(Col[I], V / N);
    } else if (Sum < V) {
        // Columns of 20 and 30 with V=100 gain 20 and 30 and become 40 and 60, each rounded
        // through MulDiv64; a span already at least V is left alone.
        for (int I = 0; I < N; ++I)
            Col[I] = SatInt(Col[I] + MulDiv64(Col[I], V - Sum, Sum));
    }
}

} // namespace

// Fn(cell, its column, the columns it spans, its minimum and maximum width) for every cell,
// narrow spans first, so that a wide one is spread over columns that already have widths.
template <class F> void ThtmlTable::ForCellsBySpan(TCanvas* Canvas, F Fn)
{
    // One bit per span value that occurs, so each later pass over the rows serves a span that
    // exists. Spans are clamped to MaxTableCols, which must stay below 32 for these shifts.
    std::uint32_t Spans = 0;
    for (int R = 0; R < Rows.Count(); ++R)
        for (int K = 0; K < Row(R)->Count(); ++K) {
            const TCellObj* C = Row(R)->CellObj(K);
            // Fillers are never measured or passed to Fn.
            if (!IsFiller(C))
                Spans |= 1u << std::min(C->ColSpan, MaxTableCols);
        }
    for (int S = 1; S <= MaxTableCols; ++S) {
        if (!(Spans & (1u << S)))
            continue;
        for (int R = 0; R < Rows.Count(); ++R) {
            TCellList* Row = this->Row(R);
            for (int K = 0; K < Row->Count(); ++K) {
                TCellObj* C = Row->CellObj(K);
                if (IsFiller(C) || C->ColSpan != S)
                    continue;
                int Mn, Mx;
                CellMinMax(Canvas, C, Mn, Mx);
                // N is the span cut at the row's end; K is the column where the cell starts.
                Fn(C, K, std::min(S, Row->Count() - K), Mn, Mx);
            }
        }
    }
}

void ThtmlTable::PixelSpan(const TCellObj* C, int K, int N, int Mn, int Mx)
{
    // A spanning cell only raises its columns through SpreadSpan; its own WIDTH is not applied
    // here.
    if (C->ColSpan > 1) {
        SpreadSpan(&FMin[K], N, Mn);
        SpreadSpan(&FMax[K], N, Mx);
        return;
    }
    // A pixel WIDTH is a floor for both minimum and maximum; any other cell gets 1 added to its
    // maximum, and percentage widths count for nothing in pixel mode.
    if (C->SpecWd > 0 && !C->AsPercent) {
        Mn = std::max(Mn, SatAdd(C->SpecWd, CS()));
        Mx = std::max(Mx, SatAdd(C->SpecWd, CS()));
    } else {
        Mx = SatAdd(Mx, 1);
    }
    FMin[K] = std::max(FMin[K], Mn);
    FMax[K] = std::max(FMax[K], Mx);
}

void ThtmlTable::PercentSpan(const TCellObj* C, int K, int N, int Mn, int Mx)
{
    // Here any positive SpecWd is a percentage, since a positive pixel width would have put the
    // table into pixel mode. A column keeps the largest percentage among its single cells.
    if (C->ColSpan == 1) {
        FMin[K] = std::max(FMin[K], Mn);
        FMax[K] = std::max(FMax[K], Mx);
        Percents[K] = std::max(Percents[K], C->SpecWd);
        return;
    }
    // P sums the percentages the spanned columns already have, and J counts the columns that have
    // none.
    const int End = K + N;
    std::int64_t P = 0;
    int J = 0;
    for (int I = K; I < End; ++I) {
        if (Percents[I] > 0)
            P += Percents[I];
        else
            ++J;
    }
    // Example of the fill below: a 60% span over three columns, one at 20%, gives the other two
    // (60 - 20) / 2 = 20 each. When J is 0 that loop changes nothing, so it never divides by 0.
    if (C->SpecWd > 0 || P > 0) {
        // The span's percentage goes to its columns that have none, or scales theirs.
        for (int I = K; I < End; ++I)
            if (Percents[I] <= 0)
                Percents[I] = static_cast<int>(std::max<std::int64_t>(0, (C->SpecWd - P) / J));
        // When every spanned column has a percentage and they sum below the cell's, they are
        // scaled up: 10 and 20 under a 60% span become 20 and 40.
        if (J == 0 && P < C->SpecWd)
            for (int I = K; I < End; ++I)
                Percents[I] = SatInt(MulDiv64(Percents[I], C->SpecWd, P));
        // Q is the larger of the cell's and the columns' total percentage: three 20% columns under
        // a 60% cell with Mx=300 each need 100.
        const std::int64_t Q = std::max<std::int64_t>(C->SpecWd, P);
        for (int I = K; I < End; ++I) {
            FMax[I] = std::max(FMax[I], SatInt(MulDiv64(Mx, Percents[I], Q)));
            FMin[I] = std::max(FMin[I], SatInt(MulDiv64(Mn, Percents[I], Q)));
        }
        return;
    }
    // No percentages anywhere in the span: its width goes to the columns in proportion to what
    // they already have, or evenly when either sum is still 0.
    std::int64_t SMin = 0, SMax = 0;
    for (int I = K; I < End; ++I) {
        SMin += FMin[I];
        SMax += FMax[I];
    }
    for (int I = K; I < End; ++I) {
        if (SMin != 0 && SMax != 0) {
            FMax[I] = std::max(FMax[I], SatInt(MulDiv64(Mx, FMax[I], SMax)));
            FMin[I] = std::max(FMin[I], SatInt(MulDiv64(Mn, FMin[I], SMin)));
        } else {
            FMax[I] = std::max(FMax[I], Mx / N);
            FMin[I] = std::max(FMin[I], Mn / N);
        }
    }
}

void ThtmlTable::SumColumnRange()
{
    FTotalMin = 0;
    FTotalMax = 0;
    // Totals cover only the NumCols columns Initialize found.
    for (int I = 0; I < NumCols; ++I) {
        FTotalMin += FMin[I];
        FTotalMax += FMax[I];
    }
}

void ThtmlTable::ColumnWidthRange(TCanvas* Canvas)
{
    // Ranges are rebuilt from zero on each call. In percentage mode Percents is also rebuilt,
    // which undoes what PercentColumnWidths changed during the previous layout.
    FMin.fill(0);
    FMax.fill(0);
    if (UseAbsolute) {
        ForCellsBySpan(
            Canvas, [this](const TCellObj* C, int K, int N, int Mn, int Mx) { PixelSpan(C, K, N, Mn, Mx); });
    } else {
        Percents.fill(0);
        ForCellsBySpan(Canvas, [this](const TCellObj* C, int K, int N, int Mn, int Mx) {
            PercentSpan(C, K, N, Mn, Mx);
        });
    }
    SumColumnRange();
}

void ThtmlTable::MinMaxWidth(TCanvas* Canvas, int& Min, int& Max)
{
    Initialize();
    ColumnWidthRange(Canvas);
    // Column totals plus CellSpacing once, raised to a pixel WIDTH; the caption's minimum width is
    // then a floor for both results.
    std::int64_t Mn = FTotalMin + CellSpacing, Mx = FTotalMax + CellSpacing;
    if (WidthAttr > 0 && !AsPercent) {
        Mn = std::max<std::int64_t>(Mn, WidthAttr);
        Mx = std::max<std::int64_t>(Mx, WidthAttr);
    }
    int CMin = 0, CMax = 0;
    Caption->Cell->MinMaxWidth(Canvas, CMin, CMax);
    Min = SatInt(std::max<std::int64_t>(Mn, CMin));
    Max = SatInt(std::max<std::int64_t>(Mx, CMin));
}

void ThtmlTable::Interpolate(int Width)
{
    // Middle case: minima 10 and 20, maxima 30 and 60, Width 60. Each column gets 30/60 of its own
    // range above its minimum, so 20 and 40.
    if (FTotalMin >= Width) {
        std::copy(FMin.begin(), FMin.end(), Widths.begin());
    } else if (Width < FTotalMax && FTotalMax != FTotalMin) {
        for (int I = 0; I < NumCols; ++I)
            Widths[I] = SatInt(FMin[I] + MulDiv64(static_cast<std::int64_t>(FMax[I]) - FMin[I],
                                                  Width - FTotalMin, FTotalMax - FTotalMin));
    } else {
        std::copy(FMax.begin(), FMax.end(), Widths.begin());
    }
}

// Columns with percentages under a percentage rule (a table WIDTH, or cell percentages that add
// up to at most 100). Leaves the widths to Interpolate when they are not settled here.
bool ThtmlTable::PercentColumnWidths(int Width)
{
    // NeedP is the smallest width at which every percentage column reaches its maximum (FMax 150
    // at 30% needs 500). NeedR is the smallest width at which the other columns fit their maxima
    // in what the percentages leave.
    std::int64_t TP = 0, NeedP = 0, Rest = 0;
    for (int I = 0; I < NumCols; ++I) {
        TP += Percents[I];
        if (Percents[I] > 0)
            NeedP = std::max(NeedP, MulDiv64(FMax[I], 100, Percents[I]));
        else
            Rest += FMax[I];
    }
    // When the percentages reach 100 or more, only empty other columns can be satisfied.
    const std::int64_t NeedR = TP > 99 ? (Rest < 1 ? 0 : 30000) : MulDiv64(Rest, 100, 100 - TP);
    if (Width >= std::max(NeedP, NeedR)) {
        // Every column gets at least its widest: the percentages of T, the rest in proportion.
        const std::int64_t T = WidthAttr > 0 ? Width : std::max(NeedP, NeedR);
        const std::int64_t Share = MulDiv64(T, std::max<std::int64_t>(0, 100 - TP), 100);
        for (int I = 0; I < NumCols; ++I) {
            if (Percents[I] > 0)
                Widths[I] = SatInt(MulDiv64(T, Percents[I], 100));
            else
                Widths[I] = Rest < 1 ? 0 : SatInt(MulDiv64(FMax[I], Share, Rest));
        }
        return true;
    }
    // Too narrow for every percentage: columns whose share is below their minimum give theirs
    // up, the rest are scaled down until they fit beside the fixed columns.
    for (;;) {
        std::int64_t Fixed = 0, PSum = 0;
        bool Any = false;
        for (int I = 0; I < NumCols; ++I) {
            if (Percents[I] > 0) {
                // The share less one pixel. A column whose share cannot hold its minimum leaves
                // the percentage rule and counts at its minimum.
                const std::int64_t W = MulDiv64(Width, Percents[I], 100) - 1;
                if (W < FMin[I]) {
                    Percents[I] = 0;
                    Fixed += FMin[I];
                } else {
                    PSum += W;
                    Any = true;
                }
            } else {
                Fixed += FMin[I];
            }
        }
        // The loop ends when no percentage column is left, or once the remaining shares fit beside
        // the fixed columns.
        if (!Any)
            break;
        if (Width < Fixed + PSum && PSum > 0) {
            // Each pass lowers every percentage, so this ends.
            for (int I = 0; I < NumCols; ++I)
                if (Percents[I] > 0)
                    Percents[I] =
                        static_cast<int>(std::max<std::int64_t>(0, Percents[I] * (Width - Fixed) / PSum));
            continue;
        }
        // The remaining percentage columns are pinned to their share by making minimum and maximum
        // equal, so the Interpolate the caller runs next gives them exactly that width.
        for (int I = 0; I < NumCols; ++I)
            if (Percents[I] > 0)
                FMin[I] = FMax[I] = SatInt(MulDiv64(Width, Percents[I], 100));
        SumColumnRange();
        break;
    }
    // false sends SetColumnWidths on to Interpolate with the adjusted ranges and totals.
    return false;
}

void ThtmlTable::SetColumnWidths(int Width, bool HasWidth)
{
    Widths.fill(0);
    // A table too narrow for its minima keeps them in every mode, even beyond Width.
    if (FTotalMin >= Width) {
        std::copy(FMin.begin(), FMin.end(), Widths.begin());
        return;
    }
    if (UseAbsolute) {
        // With a WIDTH, the formula below also stretches past the maxima: minima 10 and 10, maxima
        // 20 and 40 and Width 100 give 10 + 10*80/40 = 30 and 10 + 30*80/40 = 70.
        if (Width < FTotalMax || HasWidth) {
            // The room beyond the minima goes to the columns by how much more they could use;
            // with nothing to go by, the minima stay.
            if (FTotalMax > FTotalMin) {
                for (int I = 0; I < NumCols; ++I)
                    Widths[I] = SatInt(FMin[I] + MulDiv64(static_cast<std::int64_t>(FMax[I]) - FMin[I],
                                                          Width - FTotalMin, FTotalMax - FTotalMin));
            } else if (FTotalMin > 0) {
                for (int I = 0; I < NumCols; ++I)
                    Widths[I] = SatInt(FMin[I] + MulDiv64(FMin[I], Width - FTotalMin, FTotalMin));
            } else {
                std::copy(FMin.begin(), FMin.end(), Widths.begin());
            }
        } else {
            // With room to spare and no WIDTH, every column takes its maximum and the grid stays
            // narrower than Width.
            std::copy(FMax.begin(), FMax.end(), Widths.begin());
        }
        return;
    }
    std::int64_t TP = 0;
    for (int I = 0; I < NumCols; ++I)
        TP += Percents[I];
    // The percentage rule applies when the column percentages total 1 to 100, or when the table
    // has any positive WIDTH, pixel or percent. Otherwise, or when that rule leaves the widths
    // open, Interpolate decides.
    if (((TP > 0 && TP <= 100) || WidthAttr > 0) && PercentColumnWidths(Width))
        return;
    Interpolate(Width);
}

// ---------------------------------------------------------------------------------------------
// Layout

int ThtmlTable::MeasureCell(TCanvas* Canvas, TCellObj* C, int Width)
{
    // Same cache scheme as CellMinMax, but keyed on the width too: a call at another width in the
    // same pass measures again.
    const std::uint64_t Pass = ParentSectionList ? ParentSectionList->LayoutPass : 0;
    if (Pass && C->MeasuredIn == Pass && C->MeasuredWidth == Width)
        return C->MeasuredHeight;
    int Curs = 0, W = 0;
    // Measured at Y 0 with throwaway cursor and width outputs; only the height is kept.
    C->MeasuredHeight = C->Cell->DoLogic(Canvas, 0, Curs, W, Width);
    C->MeasuredIn = Pass;
    C->MeasuredWidth = Width;
    return C->MeasuredHeight;
}

void ThtmlTable::RowHeights(TCanvas* Canvas, std::vector<int>& RowHt)
{
    // RowHt must hold at least Rows.Count() entries; the span-1 pass writes every one of them.
    const int N = Rows.Count();
    std::vector<int> Spans;
    for (int R = 0; R < N; ++R) {
        TCellList* Row = this->Row(R);
        for (int K = 0; K < Row->Count(); ++K) {
            TCellObj* C = Row->CellObj(K);
            if (IsFiller(C))
                continue;
            std::int64_t Wd = 0;
            // A cell's width is the sum of the columns it spans, stopping at column MaxTableCols.
            for (int I = K; I < K + C->ColSpan && I <= MaxTableCols; ++I)
                Wd += Widths[I];
            C->Wd = SatInt(Wd);
            Spans.push_back(C->RowSpan);
        }
    }
    // Only the span values that occur: a ROWSPAN of two billion costs one pass, not billions.
    std::sort(Spans.begin(), Spans.end());
    Spans.erase(std::unique(Spans.begin(), Spans.end()), Spans.end());
    // Span 1 always runs, and the sort puts it first, so each row has its own height before any
    // spanning cell compares against the sum.
    if (Spans.empty() || Spans.front() != 1)
        Spans.insert(Spans.begin(), 1);
    for (const int S : Spans) {
        // R + S <= N holds for every real cell, because Initialize cut spans at the last row.
        for (int R = 0; R + S <= N; ++R) {
            TCellList* Row = this->Row(R);
            bool Any = false;
            std::int64_t Need = 0;
            for (int K = 0; K < Row->Count(); ++K) {
                TCellObj* C = Row->CellObj(K);
                if (IsFiller(C) || C->RowSpan != S)
                    continue;
                C->VSize = MeasureCell(Canvas, C, std::max(1, C->Wd - CS()));
                Need = std::max<std::int64_t>(
                    Need, std::max<std::int64_t>(C->VSize, std::int64_t(C->SpecHt) - 2 * CellPadding + 2));
                Any = true;
            }
            const std::int64_t H = Need + CS();
            // A span-1 pass sets every row outright, so a row without any span-1 cell gets the
            // height of an empty Need.
            if (S == 1) {
                RowHt[R] = SatInt(H);
            } else if (Any) {
                std::int64_t Sum = 0;
                for (int I = R; I < R + S; ++I)
                    Sum += RowHt[I];
                if (Sum < H) {
                    // The extra height is shared by the spanned rows, the remainder to the last.
                    const std::int64_t D = H - Sum;
                    for (int I = R; I < R + S; ++I)
                        RowHt[I] = SatInt(RowHt[I] + D / S);
                    // Example: 10 missing pixels over 3 rows give each row 3, and the last row 1
                    // more.
                    RowHt[R + S - 1] = SatInt(RowHt[R + S - 1] + D % S);
                }
            }
        }
    }
}

int ThtmlTable::DrawLogic(TCanvas* Canvas, int Y, int& Curs, int& MaxWidth, IndentManager* IMgr)
{
    StartY = Y;
    StartCurs = Curs;
    IMgr->SetLevel(Y, Level);
    // Avail is the room between the indents at Y; a percent WIDTH takes that share, so 50% of 800
    // wants 400.
    const int Avail = SatInt(static_cast<std::int64_t>(IMgr->RightSide(Y)) - IMgr->LeftIndent(Y));
    std::int64_t Want = Avail;
    const bool HasWidth = WidthAttr >= 1;
    if (HasWidth)
        Want = AsPercent ? MulDiv64(Avail, WidthAttr, 100) : WidthAttr;
    // CellSpacing comes off before the columns share the width, and the columns never get less
    // than 20.
    const int Width = SatInt(std::max<std::int64_t>(Want - CellSpacing, 20));

    // Initialize must come before the ranges: ColumnWidthRange needs the filler grid and NumCols.
    Initialize();
    ColumnWidthRange(Canvas);
    SetColumnWidths(Width, HasWidth);
    std::int64_t Sum = CellSpacing;
    for (int I = 0; I < NumCols; ++I)
        Sum += Widths[I];
    TableWidth = SatInt(Sum);
    int CMax = 0;
    Caption->Cell->MinMaxWidth(Canvas, CaptionMinWidth, CMax);
    // A caption wider than the grid widens the table's box but not the grid.
    TotalWidth = std::max(TableWidth, CaptionMinWidth);

    std::vector<int> RowHt(static_cast<std::size_t>(Rows.Count()));
    RowHeights(Canvas, RowHt);

    int W = 0;
    int YY = Y;
    SectionHeight = 0;
    // A top caption is laid out first and pushes the grid down. Cursor positions run through the
    // caption, then the cells row by row, then a bottom caption: the order AnyCell walks.
    if (CaptionTop) {
        CaptionHeight = Caption->Cell->DoLogic(Canvas, YY, Curs, W, TotalWidth);
        SectionHeight = CaptionHeight;
        YY = SatAdd(YY, CaptionHeight);
    }
    const int GridTop = YY;
    for (int R = 0; R < Rows.Count(); ++R) {
        TCellList* Row = this->Row(R);
        Row->RowHeight = RowHt[R];
        // SpannedHeight, the tallest cell starting in this row, lets Draw keep a row whose
        // spanning cell reaches into view.
        Row->SpannedHeight = 0;
        for (int K = 0; K < Row->Count(); ++K) {
            TCellObj* C = Row->CellObj(K);
            if (IsFiller(C))
                continue;
            std::int64_t Ht = 0;
            for (int I = R; I < R + C->RowSpan; ++I)
                Ht += RowHt[I];
            C->Ht = SatInt(Ht);
            Row->SpannedHeight = std::max(Row->SpannedHeight, C->Ht);
            C->YIndent = 0;
            // Empty cells are not laid out and keep YIndent 0.
            if (C->Cell->Count() == 0)
                continue;
            // E is the spare height beyond the content: Middle puts half of it above the content,
            // Bottom all of it, Top none.
            const std::int64_t E = Ht - C->VSize - CS();
            C->YIndent = C->VAlign == TVAlign::Middle   ? SatInt(E / 2)
                         : C->VAlign == TVAlign::Bottom ? SatInt(E)
                                                        : 0;
            const int CellWidth = std::max(1, C->Wd - CS());
            const int CellY = SatInt(std::int64_t(YY) + CellSpacing + CellPadding + C->YIndent);
            // The real layout is a measure at this width as good as the first one.
            C->MeasuredHeight = C->Cell->DoLogic(Canvas, CellY, Curs, W, CellWidth);
            C->MeasuredWidth = CellWidth;
            // Writing this result into the measure cache lets a later MeasureCell at this width in
            // the same pass reuse it.
            C->MeasuredIn = ParentSectionList ? ParentSectionList->LayoutPass : 0;
        }
        SectionHeight = SatAdd(SectionHeight, Row->RowHeight);
        YY = SatAdd(YY, Row->RowHeight);
    }
    SectionHeight = SatAdd(SectionHeight, CellSpacing);
    TableHeight = SatInt(std::int64_t(YY) - GridTop + CellSpacing);
    if (!CaptionTop) {
        // A bottom caption sits under the grid; with no top caption the grid starts at StartY.
        CaptionHeight = Caption->Cell->DoLogic(Canvas, SatAdd(StartY, TableHeight), Curs, W, TotalWidth);
        SectionHeight = SatAdd(SectionHeight, CaptionHeight);
    }

    std::int64_t Ind = 0;
    // Centre and Right move the table only when it is narrower than the room; otherwise it starts
    // at the left indent.
    if (TotalWidth < Avail) {
        if (Justify == TJustify::Centre)
            Ind = (static_cast<std::int64_t>(Avail) - TotalWidth) / 2;
        else if (Justify == TJustify::Right)
            Ind = static_cast<std::int64_t>(Avail) - TotalWidth;
    }
    Indent = SatInt(Ind + IMgr->LeftIndent(StartY));
    // TableIndent centres the grid under a wider caption: a grid of 300 in a box of 400 starts 50
    // right of Indent.
    TableIndent = SatInt((static_cast<std::int64_t>(TotalWidth) - TableWidth) / 2 + Indent);
    // Len counts the cursor positions the caption and cells took; CursorToXY and GetChAtPos use it
    // to reject positions outside the table.
    Len = Curs - StartCurs;
    MaxWidth = TotalWidth;
    // DrawHeight keeps the real height for Draw and GetURL even when a float returns 0 below.
    DrawHeight = SectionHeight;
    if (Float) {
        // Text flows beside it: the table takes no height in the flow.
        IMgr->UpdateTable(StartY, SatAdd(TotalWidth, std::int64_t(HSpace) + 1), Justify, SectionHeight);
        SectionHeight = 0;
    }
    return SectionHeight;
}

// ---------------------------------------------------------------------------------------------
// Painting

void ThtmlTable::DrawOutline(TCanvas* Canvas, int Left, int Top, int Right, int Bottom, bool Raised) const
{
    // Highlight is silver on a light background. Raised boxes draw the top and left lines in the
    // highlight and the bottom and right in shadow, and sunken boxes the reverse; the pen colour
    // is restored afterwards.
    const bool Light = IsLightBackground(ParentSectionList ? ParentSectionList->Background : clWhite);
    const TColor Highlight = Light ? clSilver : clBtnHighlight;
    TPen* Pen = Canvas->Pen();
    const TColor Old = Pen->Color();
    Pen->SetColor(Raised ? Highlight : clBtnShadow);
    Canvas->MoveTo(Left, Bottom);
    Canvas->LineTo(Left, Top);
    Canvas->LineTo(Right, Top);
    Pen->SetColor(Raised ? clBtnShadow : Highlight);
    Canvas->LineTo(Right, Bottom);
    Canvas->LineTo(Left, Bottom);
    Pen->SetColor(Old);
}

int ThtmlTable::Draw(TCanvas* Canvas, const TRect& ARect, int Y, int X, IndentManager* IMgr)
{
    (void)IMgr;
    // Y is the table's top in document coordinates and YOff the scroll offset. The result is the
    // next section's Y, advanced by 0 for a float.
    const int Result = SatAdd(Y, SectionHeight);
    const int YOff = ParentSectionList ? ParentSectionList->YOff : 0;
    // The whole table is skipped when it misses ARect; DrawX and DrawY then keep the values from
    // the last Draw.
    if (SatAdd(Y, static_cast<std::int64_t>(DrawHeight) - YOff) < ARect.top ||
        SatAdd(Y, -YOff) >= ARect.bottom)
        return Result;
    // DrawX is the grid's left edge, which CellAt and PartAt read, so the hit tests need a Draw
    // first.
    DrawX = SatAdd(X, TableIndent);
    DrawY = Y;
    const int CaptionX = SatAdd(X, Indent);
    if (CaptionTop)
        Caption->Cell->Draw(Canvas, ARect, Y, CaptionX, TotalWidth);
    // The grid starts where layout put it, below the caption's floats too.
    const int G = CaptionTop ? SatAdd(Y, CaptionHeight) : Y;
    HRGN Gaps = nullptr;
    // With a BORDERCOLOR, the gaps between cells form a region: the visible grid box less every
    // drawn cell, filled in the border colour after the cells.
    if (BdrOn)
        Gaps = CreateRectRgn(DrawX, std::max(ARect.top - 1, SatAdd(G, -YOff)), SatAdd(DrawX, TableWidth),
                             std::min(ARect.bottom, SatAdd(G, std::int64_t(TableHeight) - YOff)));
    TBrush* Brush = Canvas->Brush();
    const TColor OldBrush = Brush->Color();
    const TBrushStyle OldStyle = Brush->Style();
    int YY = G;
    for (int R = 0; R < Rows.Count(); ++R) {
        TCellList* Row = this->Row(R);
        const int SY = SatAdd(YY, -YOff);
        // A row is kept when any of its cells, spanning ones included, reaches into ARect.
        if (SatAdd(SY, Row->SpannedHeight) >= ARect.top && SY < ARect.bottom) {
            int XX = DrawX;
            for (int K = 0; K < Row->Count(); ++K) {
                TCellObj* C = Row->CellObj(K);
                // Empty cells are neither painted nor cut from Gaps, so the border colour fills
                // them.
                if (!IsFiller(C) && C->Cell->Count() > 0) {
                    const int Left = SatAdd(XX, CellSpacing), Top = SatAdd(SY, CellSpacing);
                    const int Right = SatAdd(XX, C->Wd), Bottom = SatAdd(SY, C->Ht);
                    if (C->Cell->BkGnd) {
                        Brush->SetColor(C->Cell->BkColor);
                        Brush->SetStyle(bsSolid);
                        Canvas->FillRect(Rect(Left, Top, SatAdd(Right, 1), SatAdd(Bottom, 1)));
                    }
                    C->Cell->Draw(Canvas, ARect,
                                  SatInt(std::int64_t(YY) + CellSpacing + CellPadding + C->YIndent),
                                  SatAdd(Left, CellPadding), std::max(1, C->Wd - CS()));
                    if (BorderOn)
                        DrawOutline(Canvas, Left, Top, Right, Bottom, false);
                    if (Gaps) {
                        // With a border, the cut grows by one pixel so that the outline drawn at
                        // Right and Bottom is not painted over in the gap colour.
                        const int Edge = BorderOn ? 1 : 0;
                        HRGN Box = CreateRectRgn(Left, Top, SatAdd(Right, Edge), SatAdd(Bottom, Edge));
                        CombineRgn(Gaps, Gaps, Box, RGN_DIFF);
                        DeleteObject(Box);
                    }
                }
                // X advances by every column, fillers included, so a cell after a span lands past
                // all of the span's columns.
                XX = SatAdd(XX, Widths[K]);
            }
        }
        YY = SatAdd(YY, Row->RowHeight);
    }
    if (Gaps) {
        HBRUSH B = CreateSolidBrush(ColorToColorRef(BorderColor));
        FillRgn(Canvas->Handle(), Gaps, B);
        DeleteObject(B);
        DeleteObject(Gaps);
    }
    Brush->SetColor(OldBrush);
    Brush->SetStyle(OldStyle);
    // The outer outline is raised and drawn around the whole grid, after the cells' sunken ones.
    if (BorderOn)
        DrawOutline(Canvas, DrawX, SatAdd(G, -YOff), SatAdd(DrawX, TableWidth),
                    SatInt(std::int64_t(YY) + CellSpacing - YOff), true);
    if (!CaptionTop)
        Caption->Cell->Draw(Canvas, ARect, SatAdd(G, TableHeight), CaptionX, TotalWidth);
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Hit tests, search, selection

TCellObj* ThtmlTable::CellAt(int X, int Y, int& RowTop) const
{
    // Y is measured from the grid's top, and X in the same frame as DrawX. Rows are tried top-down
    // while their top is not below Y, so a cell spanning down from an earlier row is found before
    // the rows it covers. Cells match on the half-open box [XX, XX + Wd) by [Top, Top + Ht).
    int Top = 0;
    for (int R = 0; R < Rows.Count() && Y >= Top; ++R) {
        const TCellList* Row = this->Row(R);
        std::int64_t XX = DrawX;
        for (int K = 0; K < Row->Count(); ++K) {
            TCellObj* C = Row->CellObj(K);
            if (!IsFiller(C) && X >= XX && X < XX + C->Wd && Y < std::int64_t(Top) + C->Ht) {
                RowTop = Top;
                return C;
            }
            XX += Widths[K];
        }
        Top = SatAdd(Top, Row->RowHeight);
    }
    return nullptr;
}

ThtmlTable::TPart ThtmlTable::PartAt(int X, int Y) const
{
    // Y is relative to the table's top. The grid band lies below a top caption or above a bottom
    // one, and the caption is matched in the other band across its own, possibly wider, box.
    const bool InGrid = X >= DrawX && X <= std::int64_t(DrawX) + TableWidth;
    // DrawX - TableIndent + Indent gives back the caption's left edge that Draw used.
    const std::int64_t CaptionLeft = std::int64_t(DrawX) + Indent - TableIndent;
    const bool InCaption = X >= CaptionLeft && X <= CaptionLeft + TotalWidth;
    const bool GridBand = CaptionTop ? Y >= CaptionHeight : Y < TableHeight;
    if (GridBand && InGrid)
        return TPart::Grid;
    if (!GridBand && InCaption)
        return TPart::Caption;
    return TPart::None;
}

bool ThtmlTable::GetURL(TCanvas* Canvas, int X, int Y, TFormControlObj*& FormControl, TUrlTarget& UrlTarget)
{
    // Points below the drawn height never hit, whether or not the table floats.
    if (Y > DrawHeight)
        return false;
    switch (PartAt(X, Y)) {
    case TPart::Grid: {
        const int GY = CaptionTop ? Y - CaptionHeight : Y;
        int RowTop = 0;
        TCellObj* C = CellAt(X, GY, RowTop);
        // The cell's GetURL gets X unchanged and the Y that ContentY gives.
        return C && C->Cell->GetURL(Canvas, X, ContentY(C, GY, RowTop), FormControl, UrlTarget);
    }
    case TPart::Caption:
        return Caption->Cell->GetURL(Canvas, X, CaptionTop ? Y : Y - TableHeight, FormControl, UrlTarget);
    default:
        return false;
    }
}

int ThtmlTable::FindCursor(TCanvas* Canvas, int X, int Y, TCell*& Cell, int& LineHeight, int& Top,
                           int& CaretX)
{
    if (Y > SectionHeight)
        return -1;
    switch (PartAt(X, Y)) {
    case TPart::Grid: {
        const int Above = CaptionTop ? CaptionHeight : 0;
        const int GY = Y - Above;
        int RowTop = 0;
        TCellObj* C = CellAt(X, GY, RowTop);
        if (!C)
            return -1;
        const int Result =
            C->Cell->FindCursor(Canvas, X, ContentY(C, GY, RowTop), Cell, LineHeight, Top, CaretX);
        // The cell reports Top in its own frame; adding the caption above, the row top, the
        // spacing, the padding and YIndent brings it back to the table's frame.
        Top = SatInt(std::int64_t(Top) + Above + RowTop + CellSpacing + CellPadding + C->YIndent);
        return Result;
    }
    case TPart::Caption: {
        const int Above = CaptionTop ? 0 : TableHeight;
        const int Result = Caption->Cell->FindCursor(Canvas, X, Y - Above, Cell, LineHeight, Top, CaretX);
        // A bottom caption's Top is moved down by the grid's height in the same way.
        Top = SatAdd(Top, Above);
        return Result;
    }
    default:
        return -1;
    }
}

int ThtmlTable::FindString(int From, const std::string& ToFind, bool MatchCase)
{
    // Cells are searched in reading order, each from the same From. The first hit's position is
    // returned, or -1 when nothing matches.
    int Found = -1;
    AnyCell([&](TCell* C) { return (Found = C->FindString(From, ToFind, MatchCase)) >= 0; });
    return Found;
}

bool ThtmlTable::CursorToXY(TCanvas* Canvas, int Cursor, int& X, int& Y)
{
    // A table that took no cursor positions, or a Cursor outside its range, is rejected without
    // visiting any cell.
    if (Len == 0 || Cursor < StartCurs || Cursor > StartCurs + Len)
        return false;
    return AnyCell([&](TCell* C) { return C->CursorToXY(Canvas, Cursor, X, Y); });
}

bool ThtmlTable::GetChAtPos(int Pos, char& Ch, TObject*& Obj)
{
    // Same range test as CursorToXY but without the Len check: with Len 0, only StartCurs itself
    // passes.
    if (Pos < StartCurs || Pos > StartCurs + Len)
        return false;
    return AnyCell([&](TCell* C) { return C->GetChAtPos(Pos, Ch, Obj); });
}

void ThtmlTable::CopyToClipboard()
{
    AnyCell([](TCell* C) {
        C->CopyToClipboard();
        // Returning false keeps AnyCell going, so every cell copies its part in reading order.
        return false;
    });
}

void ThtmlTable::UpdateFonts()
{
    // Fillers and the caption get their fonts refreshed too.
    for (int R = 0; R < Rows.Count(); ++R)
        for (int K = 0; K < Row(R)->Count(); ++K)
            Row(R)->CellObj(K)->UpdateFonts();
    Caption->UpdateFonts();
}

bool ThtmlTable::HoldsObject(const TObject* Obj) const
{
    // True when Obj is the table itself, or when any cell or the caption holds it.
    return Obj == this || AnyCell([Obj](TCell* C) { return C->HoldsObject(Obj); });
}
