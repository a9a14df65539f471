// What the lines of the memo's window show of the colours. A full pass asked for outside the
// paint (a Shift released, a click, a scroll) used to repaint the whole window, text and all; it
// now scans as before and repaints only the lines on which it would draw other runs than those
// drawn there at their last paint. The control repaints a line itself whenever its text, its
// selection or its place changes, and every paint of the memo runs a pass, so a line whose runs
// are the same shows what a repaint would show.
#include "components/colour-memo/ColMemo.h"

#include <algorithm>
#include <climits>

namespace {

std::uint64_t Mix(std::uint64_t Hash, std::uint64_t Value)
{
    Hash ^= Value + 0x9E3779B97F4A7C15ull + (Hash << 6) + (Hash >> 2);
    return Hash;
}

bool Contains(const RECT& Outer, const RECT& Inner)
{
    return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
           Inner.bottom <= Outer.bottom;
}

// Whether all of R lies inside the clip of DC.
bool WhollyInClip(HDC DC, const RECT& R)
{
    const int Saved = SaveDC(DC);
    RECT Box{};
    const bool Whole = IntersectClipRect(DC, R.left, R.top, R.right, R.bottom) == SIMPLEREGION &&
                       GetClipBox(DC, &Box) == SIMPLEREGION && Box.left == R.left && Box.top == R.top &&
                       Box.right == R.right && Box.bottom == R.bottom;
    RestoreDC(DC, Saved);
    return Whole;
}

} // namespace

void TColorMemo::AddRow(int Line, int Index, int ClientBottom)
{
    int X, Y;
    if (Index >= 0 && ClientPos(Index, X, Y) && Y >= 0 && Y < ClientBottom)
        FRows.push_back(TRow{Line, Index, X, Y});
}

int TColorMemo::TextHeightNow()
{
    if (FTextHeight < 0) {
        TEXTMETRIC TM{};
        HDC DC = GetDC(Handle());
        HGDIOBJ Old = SelectObject(DC, Font()->Handle());
        GetTextMetrics(DC, &TM);
        SelectObject(DC, Old);
        ReleaseDC(Handle(), DC);
        FTextHeight = TM.tmHeight;
    }
    return FTextHeight;
}

bool TColorMemo::CanSkipUnchangedLines() const
{
    // What an event handler draws, or the caret line drawn up to the caret, is not in the runs.
    return !RedrawAlways && !OnDraw && !OnDrawKey;
}

int TColorMemo::RowBottom(std::size_t Row, int TextHeight) const
{
    const int Bottom = FRows[Row].Y + TextHeight;
    return Row + 1 < FRows.size() ? std::max(FRows[Row + 1].Y, Bottom) : Bottom;
}

void TColorMemo::DigestRows()
{
    // Each row's runs, as far as they lie on its line, relative to the line's start; and where
    // the line shows.
    FDigests.assign(FRows.size(), 0);
    const int Count = FSpans.Count();
    int First = 0; // the first run that may reach the row
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        const TRow& Row = FRows[r];
        const int End = r + 1 < FRows.size() ? FRows[r + 1].Start : INT_MAX;
        std::uint64_t Hash = Mix(Mix(0, static_cast<std::uint32_t>(Row.X)), static_cast<std::uint32_t>(Row.Y));
        while (First < Count && FSpans[First].EndPos < Row.Start)
            ++First;
        for (int i = First; i < Count && FSpans[i].StartPos < End; ++i) {
            const TKeyDescr& Run = FSpans[i];
            Hash = Mix(Hash, static_cast<std::uint32_t>(std::max(Run.StartPos, Row.Start) - Row.Start));
            Hash = Mix(Hash, static_cast<std::uint32_t>(std::min(Run.EndPos, End - 1) - Row.Start));
            Hash = Mix(Hash, static_cast<std::uint32_t>(Run.Color));
            Hash = Mix(Hash, (std::uint32_t{Run.ZOrder} << 8) | Run.IsKeyword);
        }
        FDigests[r] = Hash;
    }
}

void TColorMemo::MarkRowsInClip(HDC DC, int TextHeight)
{
    FRowInClip.assign(FRows.size(), 0);
    const int Width = ClientWidth();
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        const RECT R{0, FRows[r].Y, Width, RowBottom(r, TextHeight)};
        FRowInClip[r] = RectVisible(DC, &R) ? 1 : 0;
    }
}

void TColorMemo::MarkRunsShown()
{
    // A run is drawn when it reaches a row the clip reaches: the others would draw nothing.
    const int Count = FSpans.Count();
    FRunShown.assign(static_cast<std::size_t>(Count), 0);
    std::size_t Row = 0;
    for (int i = 0; i < Count; ++i) {
        const TKeyDescr& Run = FSpans[i];
        while (Row + 1 < FRows.size() && FRows[Row + 1].Start <= Run.StartPos)
            ++Row;
        for (std::size_t r = Row; r < FRows.size() && FRows[r].Start <= Run.EndPos; ++r)
            if (FRowInClip[r] && (r + 1 == FRows.size() || FRows[r + 1].Start > Run.StartPos)) {
                FRunShown[static_cast<std::size_t>(i)] = 1;
                break;
            }
    }
}

void TColorMemo::NoteShownColours(HDC DC, int TextHeight, bool Whole)
{
    RECT Box{};
    const int Clip = GetClipBox(DC, &Box);
    const int Width = ClientWidth();
    FShownScratch.clear();
    auto Old = FShown.begin();
    const int FirstLine = FRows.empty() ? INT_MAX : FRows.front().Line;
    const int LastLine = FRows.empty() ? INT_MIN : FRows.back().Line;
    // Lines above the rows keep what they show, unless the rows are the whole window.
    for (; Old != FShown.end() && Old->Line < FirstLine; ++Old)
        if (!Whole)
            FShownScratch.push_back(*Old);
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        const TRow& Row = FRows[r];
        while (Old != FShown.end() && Old->Line < Row.Line)
            ++Old;
        const bool HadOne = Old != FShown.end() && Old->Line == Row.Line;
        const RECT R{0, Row.Y, Width, RowBottom(r, TextHeight)};
        if (Clip == ERROR || !FRowInClip[r]) {
            if (HadOne && Clip != ERROR)
                FShownScratch.push_back(*Old); // not painted: shows what it showed
        } else if (Clip == SIMPLEREGION ? Contains(Box, R) : WhollyInClip(DC, R)) {
            FShownScratch.push_back(TShownLine{Row.Line, FDigests[r]});
        }
        // A line painted in part shows a mix: it is known no more.
    }
    for (; Old != FShown.end(); ++Old)
        if (!Whole && Old->Line > LastLine)
            FShownScratch.push_back(*Old);
    FShown.swap(FShownScratch);
}

void TColorMemo::RepaintRecolouredLines()
{
    // The full pass, less its drawing: the lines whose runs differ from what they show are
    // repainted, and their paint colours them.
    ++FPassCount;
    const int TextHeight = TextHeightNow();
    ScanWindow(false, TextHeight);
    DigestRows();
    const int Width = ClientWidth();
    auto Old = FShown.begin();
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        const TRow& Row = FRows[r];
        while (Old != FShown.end() && Old->Line < Row.Line)
            ++Old;
        if (Old != FShown.end() && Old->Line == Row.Line && Old->Digest == FDigests[r])
            continue;
        const RECT R{0, Row.Y, Width, RowBottom(r, TextHeight)};
        InvalidateRect(Handle(), &R, FALSE);
    }
}
