/*
 * Holds and lays out one block of HTML text. Each section keeps its bytes in Buff, with one
 * placeholder byte per inline image or visible form control, and font runs in Fonts keyed by byte
 * position. The building calls (AddText, SwitchFont, SwitchLink, InsertImage, InsertFormControl,
 * FinishSection) append to Buff and the runs. DrawLogic then breaks Buff into LineRec entries
 * through Fit and the IndentManager, and Draw records each line's DrawX and DrawY. Draw, GetURL,
 * FindCursor, CursorToXY and CopyToClipboard all read those line records, so they need a prior
 * DrawLogic. Widths are summed in 64-bit and narrowed with SatInt or SatAdd, and the subclasses
 * change how blanks are kept, the layout width and bullets.
 */
#include "html-engine/HtmlSections.h"

#include "platform/graphics/WinGdi.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// True for the two placeholder bytes that mark an inline image or a form control in Buff.
bool IsObjChar(char C)
{
    return C == TSection::ImgChar || C == TSection::FmCtlChar;
}

// The bytes after which DrawLogic may end a line: a blank or an object placeholder.
bool IsBreakChar(char C)
{
    return C == ' ' || IsObjChar(C);
}

// Matches a UTF-8 continuation byte (10xxxxxx); the fitting and caret code never cuts before one,
// so a multi-byte character stays whole.
bool IsContinuation(char C)
{
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// Maps flag bits 1, 2, 4 and 8 to bold, italic, underline and strikeout; for example 5 gives bold
// plus underline.
TFontStyles StylesOf(int Flags)
{
    TFontStyles S;
    if (Flags & 1)
        S.Include(fsBold);
    if (Flags & 2)
        S.Include(fsItalic);
    if (Flags & 4)
        S.Include(fsUnderline);
    if (Flags & 8)
        S.Include(fsStrikeOut);
    return S;
}

// Folds only ASCII letters; every other byte, including UTF-8 bytes, passes unchanged, so
// case-insensitive search ignores case only for A to Z.
char LowerAscii(char C)
{
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

char UpperAscii(char C)
{
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}

COLORREF GdiColor(TColor C)
{
    return ColorToColorRef(C);
}

} // namespace

// Letters stop at the 26th, so ('A', 30) gives "Z.", and Roman numerals stop at 20, so ('i', 25)
// gives "xx."; any other NumType gives a decimal. For example ('a', 3) yields "c." and ('I', 4)
// yields "IV.".
std::string OrderedListLabel(char NumType, int N)
{
    static const char* const Roman[20] = {"I",    "II",  "III",  "IV",    "V",   "VI",   "VII",
                                          "VIII", "IX",  "X",    "XI",    "XII", "XIII", "XIV",
                                          "XV",   "XVI", "XVII", "XVIII", "XIX", "XX"};
    // Numbers below 1 never index the tables.
    if (N < 1)
        N = 1;
    std::string S;
    switch (NumType) {
    case 'A':
    case 'a':
        // 65 and 97 are the character codes of 'A' and 'a'; adding N - 1, capped at 25, picks the
        // letter.
        S = std::string(1, static_cast<char>((NumType == 'A' ? 65 : 97) + std::min(N - 1, 25)));
        break;
    case 'I':
    case 'i':
        // The table holds upper case; lower-case numerals are made by folding the chosen entry.
        S = Roman[std::min(N, 20) - 1];
        if (NumType == 'i')
            for (char& C : S)
                C = LowerAscii(C);
        break;
    default:
        S = IntToStr(N);
        break;
    }
    return S + ".";
}

// ---------------------------------------------------------------------------------------------

LineRec* TLineList::Heap() const
{
    LineRec* Lines;
    // The heap pointer is kept as raw bytes in F.Many.Lines and read back with memcpy; it is
    // meaningful only while FCount > 1, because a single line lives in F.One.
    std::memcpy(&Lines, F.Many.Lines, sizeof Lines);
    return Lines;
}

void TLineList::SetHeap(LineRec* Lines, int Capacity)
{
    // Only stores the pointer and capacity; freeing any previous block is the caller's job, as Add
    // and Trim do.
    std::memcpy(F.Many.Lines, &Lines, sizeof Lines);
    F.Many.Capacity = Capacity;
}

LineRec* TLineList::Item(int Index)
{
    if (Index < 0 || Index >= FCount)
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    // With exactly one line the record is F.One, otherwise it is an element of the heap array.
    return FCount == 1 ? &F.One : Heap() + Index;
}

// The first line goes into F.One with no allocation. The second moves to a heap array of 4 that
// starts with a copy of F.One, and a full array then doubles (4, 8, 16). The returned reference is
// invalidated by a later Add that reallocates.
LineRec& TLineList::Add()
{
    if (FCount == 0) {
        F.One = LineRec();
        FCount = 1;
        return F.One;
    }
    // When FCount is 1 the first test short-circuits, so F.Many.Capacity is never read while F.One
    // holds the only line.
    if (FCount == 1 || FCount == F.Many.Capacity) {
        const int Capacity = FCount == 1 ? 4 : FCount * 2;
        auto* Lines = new LineRec[static_cast<std::size_t>(Capacity)];
        if (FCount == 1) {
            Lines[0] = F.One;
        } else {
            LineRec* Old = Heap();
            std::copy(Old, Old + FCount, Lines);
            delete[] Old;
        }
        SetHeap(Lines, Capacity);
    }
    // Every new record is reset to LineRec() before it is returned, including one reused from a
    // cleared list.
    LineRec& L = Heap()[FCount++];
    L = LineRec();
    return L;
}

void TLineList::Clear()
{
    // Only a list of two or more lines owns a heap array; with zero or one line nothing was
    // allocated.
    if (FCount > 1)
        delete[] Heap();
    FCount = 0;
}

void TLineList::Trim()
{
    // Shrinks the heap array to exactly FCount after layout; single-line lists and exact-size
    // arrays are left as they are.
    if (FCount <= 1 || F.Many.Capacity == FCount)
        return;
    LineRec* Old = Heap();
    auto* Lines = new LineRec[static_cast<std::size_t>(FCount)];
    std::copy(Old, Old + FCount, Lines);
    delete[] Old;
    SetHeap(Lines, FCount);
}

// ---------------------------------------------------------------------------------------------

TSection::TSection(int ALevel, TJustify AJustify, const TUrlTarget* Link, TMyFont* Font,
                   TFontAdditions* Additions)
{
    // Used when Font is null, so the first run always has a font.
    static const TMyFont NoFont;
    const TMyFont& Start = Font ? *Font : NoFont;
    const TFontStyles Extra = Additions ? StylesOf(Additions->FontStyleFlags) : TFontStyles();
    // The first run starts at byte 0 with the start font, any added styles and the link.
    Fonts.Assign(TFontObj(TFontRef(Start, Extra), 0, Link), TFontRef(Start));
    Level = ALevel;
    // 35 units per nesting level, computed in 64-bit and saturated; level 2 gives 70.
    Indent = SatInt(static_cast<std::int64_t>(Level) * 35);
    Justify = AJustify;
    // Changes the caller's additions; the first run itself carries no script shift.
    if (Additions)
        Additions->ScriptShift = TScriptShift::Normal;
}

// Copies the text, runs and images, and records the same form-control objects again in this
// section's own list.
TSection::TSection(TSectionList* AMasterList, const TSection& Source)
    : TSectionBase(AMasterList, Source), ListType(Source.ListType), Justify(Source.Justify),
      ClearAttr(Source.ClearAttr), Level(Source.Level), Indent(Source.Indent), Buff(Source.Buff),
      Fonts(Source.Fonts), Images(Source.Images)
{
    Len = Source.Len;
    for (int I = 0; I < Source.FormControls.Count(); ++I)
        FormControls.Add(Source.FormControls[I]);
}

TSection::~TSection() = default;

// Each subclass overrides this, so a duplicated section keeps its dynamic type.
TSectionBase* TSection::Duplicate(TSectionList* MasterList) const
{
    return new TSection(MasterList, *this);
}

// True for the section itself, any of its images, an image's picture or image form control, or any
// listed form control.
bool TSection::HoldsObject(const TObject* Obj) const
{
    if (Obj == this)
        return true;
    for (int I = 0; I < Images.Count(); ++I) {
        const TImageObj* Img = Images.Image(I);
        if (Obj == Img || (Img->Image && Obj == Img->Image) ||
            (Img->MyFormControl && Obj == Img->MyFormControl))
            return true;
    }
    for (int I = 0; I < FormControls.Count(); ++I)
        if (Obj == FormControls[I])
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Building

void TSection::AddText(const std::string& Text)
{
    // Once Len exceeds MaxText, later text is dropped; the call that crosses the limit still
    // appends in full.
    if (Text.empty() || Len > MaxText)
        return;
    std::size_t From = 0;
    // A leading blank is dropped when the buffer is empty or already ends in a blank, so runs of
    // blanks collapse to one.
    if (Text[0] == ' ') {
        bool Drop = Buff.empty() || Buff.back() == ' ';
        if (!Drop) {
            // A blank after nothing but floating images would start the first line with a gap.
            Drop = true;
            // Any byte that is not a floating image keeps the blank. For example, a Buff of two
            // floating-image placeholders still drops it.
            for (int I = 0; I < Len && Drop; ++I) {
                TImageObj* Img = Buff[I] == ImgChar ? Images.FindImage(I) : nullptr;
                Drop = Img && Img->Floating();
            }
        }
        if (Drop)
            From = 1;
    }
    // Text of a single dropped blank leaves nothing to append.
    if (From >= Text.size())
        return;
    Buff.append(Text, From, std::string::npos);
    Len = static_cast<int>(Buff.size());
}

void TSection::SwitchFont(TSectionList* Document, TMyFont* Font, const TFontAdditions* Additions)
{
    TMyFont F;
    if (Font)
        F.Assign(Font);
    if (Additions)
        F.SetStyle(F.Style() + StylesOf(Additions->FontStyleFlags));
    const TScriptShift Script = Additions ? Additions->ScriptShift : TScriptShift::Normal;
    if (Script != TScriptShift::Normal)
        F.SetNormalSize(Document, MulDiv(F.NormalSize, 3, 4));
    // SwitchFont always leaves at least the first run, so the last run exists here.
    const int LastIndex = Fonts.Count() - 1;
    // The new run starts at Len and keeps the previous run's link. A sub- or superscript shrinks
    // the normal size to three quarters, so 12 becomes 9.
    const TFontObj* Last = Fonts.Run(LastIndex);
    // A run with no text yet just takes the new font.
    if (Last->Pos == Len)
        Fonts.SetRun(LastIndex, TFontObj(F, Len, &Last->UrlTarget, Script));
    else
        Fonts.Add(TFontObj(F, Len, &Last->UrlTarget, Script));
}

void TSection::SwitchLink(bool Starting, TSectionList* Document, TMyFont* Font, const TUrlTarget* Link,
                          const TFontAdditions* Additions)
{
    // The font switch comes first, so the link change below lands on the run that starts at the
    // current position.
    SwitchFont(Document, Font, Additions);
    const int LastIndex = Fonts.Count() - 1;
    const TFontObj* Last = Fonts.Run(LastIndex);
    // Ending a link (Starting false) clears it on the last run. When there is neither a new link
    // nor an old one, the run is left untouched.
    const TUrlTarget* NewLink = Starting ? Link : nullptr;
    if (NewLink || !Last->UrlTarget.URL.empty() || !Last->UrlTarget.Target.empty())
        Fonts.SetRun(LastIndex, TFontObj(Last->TheFont, Last->Pos, NewLink, Last->SScript));
}

TImageObj* TSection::InsertImage(TAttributeList* Attributes, TCell* Cell)
{
    // The image records Pos = Len before its placeholder is appended, so Pos indexes its ImgChar
    // in Buff.
    auto* Img = new TImageObj(Len, Attributes);
    Img->MyCell = Cell;
    Images.Add(Img);
    Buff += ImgChar;
    Len = static_cast<int>(Buff.size());
    return Img;
}

TFormControlObj* TSection::InsertFormControl(THtmlSymbol Which, TSectionList* Document, TCell* Cell,
                                             TAttributeList* Attributes, ThtmlForm* Form)
{
    // A control outside any form makes one of its own.
    if (!Form)
        Form = new ThtmlForm(Document, nullptr);
    TAttribute* A = nullptr;
    // An INPUT whose type, lower-cased over its first 20 characters, is "image" is placed as an
    // image placeholder tied to the control.
    const bool IsImage =
        Which == InputSy && Attributes && Attributes->Find(TypeSy, A) && LowerCase(A->Text.substr(0, 20)) == "image";
    if (IsImage) {
        TImageObj* Img = InsertImage(Attributes, Cell);
        // The control shares the image's position instead of getting a placeholder of its own.
        TFormControlObj* Control = MakeFormControl(Which, Document, Form, Img->Pos, Attributes, Cell);
        Img->MyFormControl = Control;
        return Control;
    }
    TFormControlObj* Control = MakeFormControl(Which, Document, Form, Len, Attributes, Cell);
    // A hidden control gets no placeholder and is not listed, so it takes no room in layout or
    // painting.
    if (!Control->IsHidden()) {
        FormControls.Add(Control);
        Buff += FmCtlChar;
        Len = static_cast<int>(Buff.size());
    }
    return Control;
}

void TSection::SetClear(TAttributeList* Attributes)
{
    TAttribute* A = nullptr;
    if (!Attributes || !Attributes->Find(ClearSy, A))
        return;
    const std::string V = LowerCase(A->Text.substr(0, 15));
    // Only "left" and "right" (first 15 characters, lower-cased) are told apart; any other value,
    // empty included, means All. A missing attribute leaves ClearAttr as it was.
    ClearAttr = V == "left" ? TClear::Left : V == "right" ? TClear::Right : TClear::All;
}

TJustify TSection::FinishSection()
{
    // An empty section becomes a single blank, so DrawLogic lays out one line and gives it a
    // height.
    if (Len == 0) {
        Buff = " ";
        Len = 1;
    }
    return Justify;
}

// ---------------------------------------------------------------------------------------------
// Measuring

int TSection::PieceLength(int Start, int End) const
{
    // A piece is bounded by the bytes left in the current font run, by End, and by the first
    // object placeholder. For example, 10 run bytes left, End - Start = 6 and an object at offset
    // 4 give 4. An object at Start gives 0.
    int N = std::min(Fonts.GetFontCountAt(Start, Len), End - Start);
    for (int K = 0; K < N; ++K)
        if (IsObjChar(Buff[Start + K]))
            return K;
    return N;
}

void TSection::SelectRunFont(TCanvas* Canvas, int Pos, TFontObj*& Run)
{
    // Run receives the font run covering Pos, whose metrics (Overhang, FontHeight, Descent) the
    // callers use.
    Run = Fonts.GetFontObjAt(Pos);
    SelectFont(Canvas, *Run->TheFont);
}

int TSection::TextWidth(TCanvas* Canvas, int Start, bool StripTrailing, int Count)
{
    // Count is clipped to the section end; a Start past the end or below zero gives width 0.
    Count = std::min(Count, Len - Start);
    if (Count <= 0 || Start < 0)
        return 0;
    // Trailing blanks are dropped, but at least one byte is always measured.
    if (StripTrailing)
        while (Count > 1 && Buff[Start + Count - 1] == ' ')
            --Count;
    std::int64_t W = 0;
    const int End = Start + Count;
    int I = Start;
    // Floating images add no width, inline images add ImageWidth, controls add Width(), and text
    // is measured piece by piece in each run's font less that run's Overhang.
    while (I < End) {
        const char C = Buff[I];
        if (C == ImgChar) {
            TImageObj* Img = Images.FindImage(I);
            if (Img && !Img->Floating())
                W += Img->ImageWidth;
            ++I;
        } else if (C == FmCtlChar) {
            if (TFormControlObj* Ctl = FormControlAt(I))
                W += Ctl->Width();
            ++I;
        } else {
            const int N = PieceLength(I, End);
            TFontObj* Run;
            SelectRunFont(Canvas, I, Run);
            W += TextWidthOf(Canvas->Handle(), Buff.data() + I, N) - Run->Overhang;
            I += N;
        }
    }
    return SatInt(W);
}

namespace {

// How much of a text piece fits: Count bytes, and when the whole piece fits (Whole), its Width.
struct TPieceFit {
    int Count = 0;
    bool Whole = false;
    // Left at 0 when the piece does not fit whole; Fit reads it only when Whole is set.
    std::int64_t Width = 0;
};

// The longest prefix of the piece at P ending on a character boundary that is at most Room wide.
// The piece runs to the first object character or to Limit bytes, whichever comes first; it is
// found while measuring, so a long run costs only about a line's worth of text per line. Widths
// of prefixes never shrink (no negative character extra), so the first character that overflows
// ends the search.
TPieceFit FitScan(HDC DC, const char* P, int Limit, std::int64_t Room)
{
    // Reused across calls on each thread and resized to each chunk.
    thread_local std::vector<int> Dx; // kept: layout fits thousands of pieces
    std::int64_t BaseW = 0;
    // Chunks start at 128 bytes and double up to 1 << 20, so a short fit takes one measurement
    // while a long piece needs only a few.
    int Base = 0, Chunk = 128;
    while (Base < Limit) {
        int C = static_cast<int>(std::min<std::int64_t>(Limit, static_cast<std::int64_t>(Base) + Chunk));
        // A chunk end is pushed past continuation bytes, so every chunk ends on a character
        // boundary.
        while (C < Limit && IsContinuation(P[C]))
            ++C;
        bool PieceEnds = C == Limit;
        // An object placeholder inside the chunk cuts it there and ends the piece.
        for (int K = Base; K < C; ++K)
            if (IsObjChar(P[K])) {
                C = K;
                PieceEnds = true;
                break;
            }
        const int K = C - Base;
        SIZE Size{};
        if (K > 0) {
            Dx.resize(static_cast<std::size_t>(K));
            // With no maximum extent, GetTextExtentExPoint fills Dx with the running width after
            // each byte and Size with the chunk's total.
            GetTextExtentExPoint(DC, P + Base, K, 0, nullptr, Dx.data(), &Size);
        }
        // For example, with Room 50, BaseW 0 and Dx {10, 20, 35, 55}, B = 1, 2 and 3 all fit, so
        // Best is 3; the whole chunk (55) is the part that overflows.
        if (BaseW + Size.cx > Room) {
            // Dx[J] is the width of P[Base, Base + J + 1); a boundary at B closes the prefix
            // measured by Dx[B - Base - 1].
            int Best = Base;
            for (int B = Base + 1; B < C; ++B) {
                if (IsContinuation(P[B]))
                    continue;
                if (BaseW + Dx[static_cast<std::size_t>(B - Base - 1)] > Room)
                    break;
                Best = B;
            }
            // Best can equal Base, and can be 0 when even the first character of the piece is too
            // wide.
            return {Best, false, 0};
        }
        // Chunk widths are added one after another; each chunk is measured from its own start.
        BaseW += Size.cx;
        Base = C;
        if (PieceEnds)
            break;
        Chunk = Chunk < (1 << 20) ? Chunk * 2 : Chunk;
    }
    // Base is where the piece stopped, at Limit or at an object, with BaseW its total width.
    return {Base, true, BaseW};
}

// The same answer by bisection, for a DC whose character extra makes widths non-monotonic.
int FitBisect(HDC DC, const char* P, int N, std::int64_t Room)
{
    // A piece that fits whole needs no search.
    if (TextWidthOf(DC, P, N) <= Room)
        return N;
    // Lo always fits, Hi never does.
    int Lo = 0, Hi = N;
    while (Hi - Lo > 1) {
        int Mid = Lo + (Hi - Lo) / 2;
        // Mid is moved back to a character start. If that reaches Lo, it is moved forward instead,
        // and when no boundary lies between Lo and Hi the search ends. Lo therefore always sits on
        // a boundary.
        while (Mid > Lo && IsContinuation(P[Mid]))
            --Mid;
        if (Mid == Lo) {
            Mid = Lo + (Hi - Lo) / 2;
            while (Mid < Hi && IsContinuation(P[Mid]))
                ++Mid;
            if (Mid >= Hi)
                break;
        }
        if (TextWidthOf(DC, P, Mid) <= Room)
            Lo = Mid;
        else
            Hi = Mid;
    }
    return Lo;
}

} // namespace

// Returns how many bytes from Start fit in Width, stopping at the first object or character that
// overflows. Floats take no width. With PlaceFloats, a float before any other content is
// registered with IMgr at Y, narrows W by its width plus HSpace and raises FloatHeight, while
// later floats go to PendingFloats. Without it the float pointers and IMgr are never touched.
int TSection::Fit(TCanvas* Canvas, int Width, int MaxChars, int Start, bool PlaceFloats,
                  std::vector<TImageObj*>* PendingFloats, int* FloatHeight, IndentManager* IMgr, int Y)
{
    // Start + MaxChars is formed in 64-bit, so a huge MaxChars clamps to Len instead of
    // overflowing.
    const int End =
        static_cast<int>(std::min<std::int64_t>(Len, static_cast<std::int64_t>(Start) + MaxChars));
    std::int64_t W = Width, Used = 0;
    bool SeenContent = false;
    int I = Start;
    while (I < End) {
        const char C = Buff[I];
        if (C == ImgChar || C == FmCtlChar) {
            std::int64_t ItemW = 0;
            if (C == ImgChar) {
                TImageObj* Img = Images.FindImage(I);
                if (Img && Img->Floating()) {
                    // A float first on the line goes beside it now; one after text waits for the
                    // line's end.
                    if (PlaceFloats) {
                        if (!SeenContent) {
                            IMgr->Update(Y, Img);
                            *FloatHeight = std::max(*FloatHeight, Img->ImageHeight);
                            W -= static_cast<std::int64_t>(Img->ImageWidth) + Img->HSpace;
                        } else {
                            PendingFloats->push_back(Img);
                        }
                    }
                    ++I;
                    continue;
                }
                ItemW = Img ? Img->ImageWidth : 0;
            } else if (TFormControlObj* Ctl = FormControlAt(I)) {
                ItemW = Ctl->Width();
            }
            SeenContent = true;
            // An object wider than the room left ends the fit before it; DrawLogic then forces at
            // least one byte onto the line.
            if (Used + ItemW > W)
                break;
            Used += ItemW;
            ++I;
            continue;
        }
        SeenContent = true;
        TFontObj* Run;
        SelectRunFont(Canvas, I, Run);
        HDC DC = Canvas->Handle();
        const char* P = Buff.data() + I;
        // The measured width includes the run's Overhang while Used excludes it, so Room adds it
        // back. A piece fits when its measured width less Overhang is at most W - Used.
        const std::int64_t Room = W - Used + Run->Overhang;
        TPieceFit F;
        // A negative character extra makes prefix widths non-monotonic, so bisection replaces the
        // chunked scan.
        if (GetTextCharacterExtra(DC) < 0) {
            const int N = PieceLength(I, End);
            F.Count = FitBisect(DC, P, N, Room);
            F.Whole = F.Count == N;
            F.Width = F.Whole ? TextWidthOf(DC, P, N) : 0;
        } else {
            // The limit is the bytes left in the current run, capped at End; FitScan stops at
            // objects itself.
            F = FitScan(DC, P, std::min(Fonts.GetFontCountAt(I, Len), End - I), Room);
        }
        if (F.Whole) {
            Used += F.Width - Run->Overhang;
            I += F.Count;
            continue;
        }
        // The fitting prefix of a partly fitting piece ends the line; the rest starts the next
        // one.
        const int Lo = F.Count;
        I += Lo;
        break;
    }
    return I - Start;
}

int TSection::FitText(TCanvas* Canvas, int Width, std::vector<TImageObj*>& PendingFloats, int& FloatHeight,
                      IndentManager* IMgr, int Y, int MaxChars, int Start)
{
    // Used by layout, which places floats as it fits.
    return Fit(Canvas, Width, MaxChars, Start, true, &PendingFloats, &FloatHeight, IMgr, Y);
}

int TSection::FindCountThatFits(TCanvas* Canvas, int Width, int MaxChars, int Start)
{
    // Used by hit tests, which only need a byte count and leave floats and IMgr alone.
    return Fit(Canvas, Width, MaxChars, Start, false, nullptr, nullptr, nullptr, 0);
}

void TSection::MinMaxWidth(TCanvas* Canvas, int& Min, int& Max)
{
    Min = 0;
    Max = 0;
    // An empty section reports 0 for both widths.
    if (Len == 0)
        return;
    std::int64_t F = 0;
    int MinW = 0;
    // Images are sized first because their widths feed both results. Floats add width plus HSpace
    // to both, and inline images take part in the narrowest width.
    for (int I = 0; I < Images.Count(); ++I) {
        TImageObj* Img = Images.Image(I);
        Img->Size(ParentSectionList, Canvas, Fonts.GetFontObjAt(Img->Pos));
        if (Img->Floating())
            F += static_cast<std::int64_t>(Img->ImageWidth) + Img->HSpace;
        else
            MinW = std::max(MinW, Img->ImageWidth);
    }
    // Max is the whole text on one line plus all floats and the indent.
    Max = SatInt(F + TextWidth(Canvas, 0, false, Len) + Indent);
    int I = 0;
    while (I < Len) {
        // Words are split only at blanks and image placeholders; a form-control placeholder stays
        // part of the word it touches.
        while (I < Len && (Buff[I] == ' ' || Buff[I] == ImgChar))
            ++I;
        const int WordStart = I;
        while (I < Len && Buff[I] != ' ' && Buff[I] != ImgChar)
            ++I;
        if (I > WordStart)
            MinW = std::max(MinW, TextWidth(Canvas, WordStart, false, I - WordStart));
    }
    // Min is the widest word or inline image plus all floats and the indent.
    Min = SatInt(F + MinW + Indent);
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

// Extra height needed to move below floats for the clear attribute. With CL 120 and Y 100, a left
// clear gives 120 - 100 - 1 = 19; a Y already past gives 0.
int ClearSpace(TClear ClearAttr, IndentManager* IMgr, int Y)
{
    int CL, CR;
    IMgr->GetClearY(CL, CR);
    const int L = std::max(0, SatInt(static_cast<std::int64_t>(CL) - Y - 1));
    const int R = std::max(0, SatInt(static_cast<std::int64_t>(CR) - Y - 1));
    switch (ClearAttr) {
    case TClear::Left:
        return L;
    case TClear::Right:
        return R;
    case TClear::All:
        return std::max(L, R);
    default:
        return 0;
    }
}

} // namespace

int TSection::DrawLogic(TCanvas* Canvas, int Y, int& Curs, int& MaxWidth, IndentManager* IMgr)
{
    // StartY and StartCurs anchor later hit tests and cursor maths, and the old lines are
    // discarded before re-layout.
    StartY = Y;
    StartCurs = Curs;
    SectionHeight = 0;
    Lines.Clear();
    IMgr->SetLevel(Y, Level);
    // An empty section's height is just its clear space.
    if (Len == 0) {
        SectionHeight = DrawHeight = ClearSpace(ClearAttr, IMgr, Y);
        MaxWidth = 0;
        return SectionHeight;
    }
    LeftIndentAtStart = IMgr->LeftIndent(Y);
    MaxWidth = IMgr->Width;
    // MaxWidth starts at the IMgr width and grows to fit any image or control plus the indent.
    for (int I = 0; I < Images.Count(); ++I) {
        TImageObj* Img = Images.Image(I);
        Img->Size(ParentSectionList, Canvas, Fonts.GetFontObjAt(Img->Pos));
        MaxWidth = std::max(MaxWidth, SatAdd(Img->ImageWidth, Indent));
    }
    for (int I = 0; I < FormControls.Count(); ++I) {
        auto* Ctl = static_cast<TFormControlObj*>(FormControls[I]);
        if (Ctl->Control)
            MaxWidth = std::max(MaxWidth, SatAdd(Ctl->Width(), Indent));
    }

    int Start = 0;
    bool First = true;
    std::vector<TImageObj*> Pending;
    while (Start < Len) {
        if (First) {
            First = false;
            // Before the first line, clear space becomes a line record of its own with only height
            // and indent set; its Ln is left at its default.
            const int C = ClearSpace(ClearAttr, IMgr, Y);
            if (C > 0) {
                LineRec& L = Lines.Add();
                L.Start = Start;
                L.LineHt = C;
                L.DrawHeight = C;
                L.LineIndent = IMgr->LeftIndent(Y) - IMgr->LfEdge;
                SectionHeight = SatAdd(SectionHeight, C);
                Y = SatAdd(Y, C);
            }
        }
        // Preformatted text gets a 32000-wide line, so only explicit text breaks it up.
        const int W = IsPreformatted() ? 32000 : IMgr->RightSide(Y) - IMgr->LeftIndent(Y);
        const int E = Len - Start;
        Pending.clear();
        int FloatHeight = 0;
        // At least one byte per line, so the loop always advances even when nothing fits.
        int N = std::max(1, FitText(Canvas, W, Pending, FloatHeight, IMgr, Y, E, Start));
        if (N < E) {
            // N < E means C + 1 is still inside Buff.
            const int C = Start + N - 1; // the last character that fits
            // When the last fitting byte is a blank, the blanks after it also join this line, so
            // the next line does not start with them.
            if (Buff[C] == ' ') {
                while (Start + N < Len && Buff[Start + N] == ' ')
                    ++N;
            } else if (IsObjChar(Buff[C + 1])) {
                // the line ends after C
            } else {
                // Otherwise the line ends just after the last blank or object before C. For "hello
                // world" with 8 bytes fitting, C is 7 ('o'), K backs up to 5 (the blank) and N
                // becomes 6.
                int K = C;
                while (K > Start && !IsBreakChar(Buff[K]))
                    --K;
                if (K > Start) {
                    N = K - Start + 1;
                } else {
                    // One word wider than the line: it stays whole and overflows.
                    int J = C + 1;
                    // With no break point found, the word runs to its end plus its trailing
                    // blanks.
                    while (J < Len && !IsBreakChar(Buff[J]))
                        ++J;
                    while (J < Len && Buff[J] == ' ')
                        ++J;
                    N = J - Start;
                }
            }
        }
        // Floats met after the break belong to the next line.
        Pending.erase(std::remove_if(Pending.begin(), Pending.end(),
                                     [&](TImageObj* Img) { return Img->Pos >= Start + N; }),
                      Pending.end());
        // FormLine appends the line record and advances Y by its height.
        FormLine(Canvas, Start, N, Y, IMgr, FloatHeight, Pending);
        Start += N;
    }
    // Lines will not grow again until the next DrawLogic, so the spare capacity is freed.
    Lines.Trim();
    Curs = SatAdd(StartCurs, Len);
    // A nested section is stretched to the point its level clears.
    if (Level > 0)
        SectionHeight =
            std::max(SectionHeight, SatInt(static_cast<std::int64_t>(IMgr->GetLevelClear(StartY)) - StartY));
    // DrawHeight also reaches the bottom of the images IMgr tracks, so floats hanging below the
    // text are still painted.
    DrawHeight = std::max(SectionHeight, SatInt(static_cast<std::int64_t>(IMgr->ImageBottom()) - StartY));
    return SectionHeight;
}

void TSection::FormLine(TCanvas* Canvas, int Start, int N, int& Y, IndentManager* IMgr, int FloatHeight,
                        std::vector<TImageObj*>& PendingFloats)
{
    // The record is built locally and appended at the end, so no reallocation in Lines.Add can
    // move it while it is being filled.
    LineRec Rec;
    LineRec* L = &Rec;
    L->Start = Start;
    L->Ln = N;
    const int End = Start + N;
    // A line made only of placeholders takes its height from its objects, not from the font runs.
    bool AllObjects = true;
    for (int I = Start; I < End && AllObjects; ++I)
        AllObjects = IsObjChar(Buff[I]);
    if (!AllObjects) {
        // The runs touching the line: the one holding its first character and those after it
        // that start before its end.
        int R = 0;
        // R is set to the index of the run that holds Start; the loop then takes the tallest
        // height and deepest descent of every run starting before End.
        Fonts.GetFontObjAt(Start, R);
        for (; R < Fonts.Count() && (R == 0 || Fonts.Run(R)->Pos < End); ++R) {
            TFontObj* Run = Fonts.Run(R);
            L->LineHt = std::max(L->LineHt, Run->FontHeight);
            L->Descent = std::max(L->Descent, Run->Descent);
        }
    }
    for (int I = Start; I < End; ++I) {
        if (Buff[I] == ImgChar) {
            TImageObj* Img = Images.FindImage(I);
            if (!Img || Img->Floating())
                continue;
            const int H = Img->ImageHeight;
            const int D = SatInt(static_cast<std::int64_t>(H) - L->LineHt);
            // With LineHt 16, Descent 4 and an image 30 high (D = 14): Top puts 14 after the line;
            // Middle puts 7 after and 7 before, the odd pixel going before; any other alignment
            // sits on the baseline, giving 30 + 4 - 16 = 18 before.
            switch (Img->ImageAlign) {
            case TImageAlign::Top:
                L->SpaceAfter = std::max(L->SpaceAfter, D);
                break;
            case TImageAlign::Middle: {
                const int D2 = D / 2;
                L->SpaceAfter = std::max(L->SpaceAfter, D2);
                L->SpaceBefore = std::max(L->SpaceBefore, D - D2);
                break;
            }
            default:
                L->SpaceBefore =
                    std::max(L->SpaceBefore, SatInt(static_cast<std::int64_t>(H) + L->Descent - L->LineHt));
                break;
            }
        } else if (Buff[I] == FmCtlChar) {
            if (TFormControlObj* Ctl = FormControlAt(I)) {
                // A control needs its height less the line height above the line, plus the descent
                // when it sits on the baseline.
                std::int64_t S = static_cast<std::int64_t>(Ctl->Height()) - L->LineHt;
                if (Ctl->BaseLine())
                    S += L->Descent;
                L->SpaceBefore = std::max(L->SpaceBefore, SatInt(S));
            }
        }
    }
    const int LI = IMgr->LeftIndent(Y);
    const int RS = IMgr->RightSide(Y);
    std::int64_t Indent64 = LI;
    // Trailing blanks are left out of the width. With LI 0, RS 400 and T 100, centring gives 150
    // (never left of LI) and right alignment gives 300.
    if (Justify == TJustify::Centre || Justify == TJustify::Right) {
        const int T = TextWidth(Canvas, Start, true, N);
        if (Justify == TJustify::Centre)
            Indent64 = std::max<std::int64_t>(LI, (static_cast<std::int64_t>(LI) + RS - T) / 2);
        else
            Indent64 = static_cast<std::int64_t>(RS) - T;
    }
    // The indent is stored relative to IMgr->LfEdge.
    L->LineIndent = SatInt(Indent64 - IMgr->LfEdge);
    const int H = SatInt(static_cast<std::int64_t>(L->LineHt) + L->SpaceBefore + L->SpaceAfter);
    SectionHeight = SatAdd(SectionHeight, H);
    Y = SatAdd(Y, H);
    // The draw height covers floats beside the line (FloatHeight). Floats queued after text are
    // registered at the new Y, below the line, and extend the draw height by their own height.
    L->DrawHeight = std::max(H, FloatHeight);
    for (TImageObj* Img : PendingFloats) {
        IMgr->Update(Y, Img);
        L->DrawHeight = std::max(L->DrawHeight, SatAdd(H, Img->ImageHeight));
    }
    Lines.Add() = Rec;
}

// ---------------------------------------------------------------------------------------------
// Painting

void TSection::DrawBullet(TCanvas* Canvas, int Bx, int Y, const LineRec* L)
{
    // An ordered label is drawn on the baseline, ending 5 pixels left of Bx. An unordered bullet
    // is a 5-pixel circle left of Bx at the line's mid-height, and plain unordered items get none.
    TSectionList* Doc = ParentSectionList;
    const int YOff = Doc ? Doc->YOff : 0;
    const TColor FontColor = Doc ? Doc->FontColor : clBlack;
    const TColor Back = Doc ? Doc->Background : clWhite;
    if (ListType == TListType::Ordered) {
        const std::string Label = ListLabel();
        SelectFont(Canvas, BulletFont());
        HDC DC = Canvas->Handle();
        SetBkMode(DC, TRANSPARENT);
        SetTextAlign(DC, TA_BASELINE);
        const int W = TextWidthOf(DC, Label.data(), static_cast<int>(Label.size()));
        TextOut(DC, Bx - 5 - W, Y - L->Descent - YOff, Label.data(), static_cast<int>(Label.size()));
        return;
    }
    auto* Item = dynamic_cast<TUListItem*>(this);
    if (Item && Item->Plain)
        return;
    const int C = Y - L->LineHt / 2 - YOff;
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    // Negative colour values are compared unchanged; others are masked to their low 24 bits before
    // comparing.
    const TColor B = Back < 0 ? Back : (Back & 0xFFFFFF);
    // On white, silver or button-face backgrounds, or the window colour when the system window
    // colour is white, bullets are filled in a colour that cycles with the level. Other
    // backgrounds get an unfilled outline in the font colour.
    const bool Colourful = B == clBtnFace || B == clWhite || B == clSilver ||
                           (B == clWindow && (GetSysColor(COLOR_WINDOW) & 0xFFFFFF) == 0xFFFFFF);
    if (Colourful) {
        static const TColor LevelColors[3] = {0x0000FF, 0x800000, 0x000080};
        // Levels outside 0..5 keep whatever pen and brush colours were set before.
        if (Level >= 0 && Level <= 5) {
            Pen->SetColor(LevelColors[Level % 3]);
            Brush->SetColor(LevelColors[Level % 3]);
            Brush->SetStyle(bsSolid);
        }
    } else {
        Pen->SetColor(FontColor);
        Brush->SetStyle(bsClear);
    }
    Canvas->Ellipse(Bx - 10, C - 2, Bx - 5, C + 3);
    // The brush and pen are put back to the background and font colour for the painting that
    // follows.
    Brush->SetColor(Back);
    Brush->SetStyle(bsSolid);
    Pen->SetColor(FontColor);
}

namespace {

// The box of W x H at (X, Y) and R have a pixel in common.
bool Overlaps(const TRect& R, int X, int Y, int W, int H)
{
    // The right and bottom edges are summed in 64-bit, so a large W or H cannot overflow.
    return std::int64_t(X) + W > R.left && X < R.right && std::int64_t(Y) + H > R.top && Y < R.bottom;
}

} // namespace

int TSection::Draw(TCanvas* Canvas, const TRect& ARect, int Y, int X, IndentManager* IMgr)
{
    // The result is always Y + SectionHeight, even when nothing is painted.
    const int Result = SatAdd(Y, SectionHeight);
    TSectionList* Doc = ParentSectionList;
    const int YOff = Doc ? Doc->YOff : 0;
    // The whole section is skipped when its span from Y to Y + DrawHeight, shifted by YOff, lies
    // outside ARect.
    if (SatAdd(Y, static_cast<std::int64_t>(DrawHeight) - YOff) < ARect.top ||
        SatAdd(Y, -YOff) >= ARect.bottom)
        return Result;
    const bool Pre = IsPreformatted();
    // Selection bounds are made section-local, so they compare directly with Buff indices.
    const int SelB = Doc ? Doc->SelB - StartCurs : 0;
    const int SelE = Doc ? Doc->SelE - StartCurs : 0;
    const bool AnySel = SelB < SelE;
    const TColor Back = Doc ? Doc->Background : clWhite;
    int YY = Y;
    for (int LI = 0; LI < Lines.Count(); ++LI) {
        LineRec* L = Line(LI);
        const int LineTop = YY;
        // YY moves to the bottom of the line's text box; the baseline is Descent above it.
        YY = SatAdd(YY, static_cast<std::int64_t>(L->LineHt) + L->SpaceBefore);
        const int Base = YY - L->Descent - YOff;
        // Only the first line record gets the bullet.
        if (LI == 0 && (ListType == TListType::Ordered || ListType == TListType::Unordered))
            DrawBullet(Canvas, LeftIndentAtStart + X, YY, L);
        int XX = SatAdd(X, L->LineIndent);
        // GetURL and FindCursor use DrawX, so their results depend on the last Draw.
        L->DrawX = XX;
        L->DrawY = YY - L->LineHt;
        int I = L->Start;
        const int End = L->Start + L->Ln;
        // Floats before anything else on the line were placed beside it, later ones below it.
        bool OnlyFloatsSoFar = true;
        while (I < End) {
            const char C = Buff[I];
            if (C == ImgChar) {
                TImageObj* Img = Images.FindImage(I);
                TFontObj* Run = Fonts.GetFontObjAt(I);
                if (Img && Img->Floating()) {
                    // A float's x comes from LfEdge plus the image's own indent, not from XX, so
                    // it does not advance the line.
                    const int Top = OnlyFloatsSoFar ? LineTop : SatAdd(YY, L->SpaceAfter);
                    Img->Draw(Canvas, SatAdd(IMgr->LfEdge, Img->Indent), Run, SatAdd(Top, Img->ImageHeight),
                              Top);
                } else {
                    OnlyFloatsSoFar = false;
                    if (Img) {
                        Img->Draw(Canvas, XX, Run, YY - L->Descent, YY - L->LineHt);
                        XX = SatAdd(XX, Img->ImageWidth);
                    }
                }
                ++I;
                continue;
            }
            OnlyFloatsSoFar = false;
            if (C == FmCtlChar) {
                if (TFormControlObj* Ctl = FormControlAt(I)) {
                    // The control's bottom sits at YY, raised by the descent when it aligns to the
                    // baseline.
                    const int CtlTop = YY - Ctl->Height() - YOff - (Ctl->BaseLine() ? L->Descent : 0);
                    // When printing, the control is painted onto the canvas instead of moving its
                    // window.
                    if (ParentSectionList && ParentSectionList->Printing) {
                        Ctl->PaintOnCanvas(Canvas, XX, CtlTop);
                    } else if (TWinControl* Window = Ctl->Control;
                               Window && !Overlaps(ARect, XX, CtlTop, Ctl->Width(), Ctl->Height())) {
                        // A block paints all its lines, also those far out of view: a control
                        // there is hidden, and a hidden window keeps no picture of itself, so
                        // however many controls a page holds, only those in view cost memory.
                        if (Window->Visible())
                            Window->Hide();
                    } else if (Window) {
                        Ctl->ShowIt = true;
                        // The window moves to the control's slot but keeps its own size.
                        Window->SetBounds(XX, CtlTop, Window->Width(), Window->Height());
                        // A radio button's corners show what is behind it.
                        if (auto* Radio = dynamic_cast<TRadioButtonFormControlObj*>(Ctl))
                            Window->SetColor(Radio->HomeCell && Radio->HomeCell->BkGnd
                                                 ? Radio->HomeCell->BkColor
                                                 : (ParentSectionList ? ParentSectionList->Background : clWhite));
                        Window->Show();
                    }
                    XX = SatAdd(XX, Ctl->Width());
                }
                ++I;
                continue;
            }
            int N = PieceLength(I, End);
            // Pieces are cut at the selection edges, so each one is wholly selected or not. For a
            // piece 10..20 with SelB 14, N becomes 4, and the next piece starts at 14.
            if (AnySel) {
                if (I < SelB && I + N > SelB)
                    N = SelB - I;
                else if (I < SelE && I + N > SelE)
                    N = SelE - I;
            }
            const bool Selected = AnySel && I >= SelB && I < SelE;
            TFontObj* Run;
            SelectRunFont(Canvas, I, Run);
            HDC DC = Canvas->Handle();
            SetTextAlign(DC, TA_BASELINE);
            const TColor FontColor = Run->TheFont->Color();
            // Selected text is drawn inverted: font colour behind, page background as the text
            // colour.
            if (Selected) {
                SetBkMode(DC, OPAQUE);
                SetBkColor(DC, GdiColor(FontColor));
                SetTextColor(DC, GdiColor(Back));
            } else {
                SetBkMode(DC, TRANSPARENT);
                SetTextColor(DC, GdiColor(FontColor));
            }
            int TY = Base;
            // Subscript drops by half the descent plus 1 and superscript rises a third of the font
            // height; preformatted text is never shifted.
            if (!Pre) {
                if (Run->SScript == TScriptShift::Subscript)
                    TY += Run->Descent / 2 + 1;
                else if (Run->SScript == TScriptShift::Superscript)
                    TY -= Run->FontHeight / 3;
            }
            const int TX = XX - Run->Overhang / 2;
            const char* P = Buff.data() + I;
            if (Pre) {
                // Preformatted text is clipped to ClipWidth from X and to the line's height, since
                // its lines may be 32000 wide.
                const RECT Clip{X, LineTop - YOff, SatAdd(X, IMgr->ClipWidth), YY - YOff};
                ExtTextOut(DC, TX, TY, ETO_CLIPPED, &Clip, P, static_cast<UINT>(N), nullptr);
            } else {
                TextOut(DC, TX, TY, P, N);
            }
            // The pen advances by the measured width less Overhang, the same rule TextWidth uses.
            XX = SatAdd(XX, static_cast<std::int64_t>(TextWidthOf(DC, P, N)) - Run->Overhang);
            I += N;
        }
        YY = SatAdd(YY, L->SpaceAfter);
    }
    // The DC is left in transparent mode after painting.
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Hit tests, search, selection

bool TSection::GetURL(TCanvas* Canvas, int X, int Y, TFormControlObj*& FormControl, TUrlTarget& UrlTarget)
{
    TFormControlObj* FC = nullptr;
    TMapItem* Map = nullptr;
    bool MapFound = false, IsMap = false;
    int Pos = 0, YIn = 0, XIn = 0;
    // Images are tested first, with Y moved into document coordinates through StartY.
    if (Images.PtInImage(X, SatAdd(Y, StartY), FC, Map, MapFound, IsMap, Pos, YIn, XIn)) {
        if (FC) {
            // An image form control gets the point inside the image and is returned instead of a
            // link.
            if (auto* ImageControl = dynamic_cast<TImageFormControlObj*>(FC)) {
                ImageControl->MouseX = XIn;
                ImageControl->MouseY = YIn;
            }
            FormControl = FC;
            return true;
        }
        // When the image has a map, the map alone decides the link.
        if (MapFound)
            return Map->GetURL(XIn, YIn, UrlTarget);
        TFontObj* Run = Fonts.GetFontObjAt(Pos);
        if (!Run || Run->UrlTarget.URL.empty())
            return false;
        UrlTarget.Copy(Run->UrlTarget);
        // A server-side map gets the point appended; XIn 12 and YIn 30 give "?12,30".
        if (IsMap)
            UrlTarget.URL += "?" + IntToStr(XIn) + "," + IntToStr(YIn);
        return true;
    }
    int Top = 0;
    for (int LI = 0; LI < Lines.Count(); ++LI) {
        LineRec* L = Line(LI);
        const int H = SatInt(static_cast<std::int64_t>(L->SpaceBefore) + L->LineHt + L->SpaceAfter);
        // Text lines are found by summing their full heights from 0, so this Y is taken relative
        // to the section's top.
        if (Y >= Top && Y < SatAdd(Top, H)) {
            if (X < L->DrawX)
                return false;
            // K bytes fit left of the point, so the byte at L->Start + K lies under it; K >= Ln
            // means the point is past the line's end.
            const int K = FindCountThatFits(Canvas, X - L->DrawX, L->Ln, L->Start);
            if (K >= L->Ln)
                return false;
            TFontObj* Run = Fonts.GetFontObjAt(L->Start + K);
            if (!Run || Run->UrlTarget.URL.empty())
                return false;
            UrlTarget.Copy(Run->UrlTarget);
            return true;
        }
        Top = SatAdd(Top, H);
    }
    return false;
}

int TSection::FindCursor(TCanvas* Canvas, int X, int Y, TCell*& Cell, int& LineHeight, int& Top, int& CaretX)
{
    (void)Cell;
    // Before counts the bytes of earlier lines, to turn a line-local count into a document cursor
    // position.
    int LineTop = 0, Before = 0;
    for (int LI = 0; LI < Lines.Count(); ++LI) {
        LineRec* L = Line(LI);
        const int H = SatInt(static_cast<std::int64_t>(L->SpaceBefore) + L->LineHt + L->SpaceAfter);
        // Y is relative to the section top; any Y above the first line picks the first line, and a
        // Y below the last one gives -1.
        if (Y < SatAdd(LineTop, H)) {
            LineHeight = L->LineHt;
            Top = SatAdd(LineTop, L->SpaceBefore);
            int K = 0;
            CaretX = L->DrawX;
            // A point left of the line puts the cursor at its start.
            if (X >= L->DrawX) {
                K = FindCountThatFits(Canvas, X - L->DrawX, L->Ln, L->Start);
                CaretX = SatAdd(L->DrawX, TextWidth(Canvas, L->Start, false, K));
                if (K < L->Ln) {
                    int CharLen = 1;
                    while (K + CharLen < L->Ln && IsContinuation(Buff[L->Start + K + CharLen]))
                        ++CharLen;
                    const int W = TextWidth(Canvas, L->Start + K, false, CharLen);
                    // The caret goes after the character when the point is past its midpoint. With
                    // CaretX 100, a character 8 wide and X 105, 104 < 105, so K advances and
                    // CaretX becomes 108.
                    if (CaretX + W / 2 < X) {
                        K += CharLen;
                        CaretX += W;
                    }
                }
            }
            return StartCurs + Before + K;
        }
        LineTop = SatAdd(LineTop, H);
        Before += L->Ln;
    }
    return -1;
}

bool TSection::CursorToXY(TCanvas* Canvas, int Cursor, int& X, int& Y)
{
    // The cursor may equal StartCurs + Len, the end of the section.
    if (Len == 0 || Cursor < StartCurs || Cursor > StartCurs + Len)
        return false;
    const int P = Cursor - StartCurs;
    int LineY = StartY;
    for (int LI = 0; LI < Lines.Count(); ++LI) {
        LineRec* L = Line(LI);
        const bool Last = LI == Lines.Count() - 1;
        // A cursor exactly at the section end is placed on the last line.
        if (P < L->Start + L->Ln || (Last && P == Len)) {
            if (P < L->Start)
                return false;
            Y = LineY;
            // X is relative to the left edge behind LineIndent, and Y is the top of the line
            // including any SpaceBefore.
            X = SatAdd(L->LineIndent, TextWidth(Canvas, L->Start, false, P - L->Start));
            return true;
        }
        LineY = SatInt(static_cast<std::int64_t>(LineY) + L->SpaceBefore + L->LineHt + L->SpaceAfter);
    }
    return false;
}

bool TSection::GetChAtPos(int Pos, char& Ch, TObject*& Obj)
{
    if (Pos < StartCurs || Pos >= StartCurs + Len)
        return false;
    Ch = Buff[Pos - StartCurs];
    // Obj is the section itself for every byte, placeholders included.
    Obj = this;
    return true;
}

int TSection::FindString(int From, const std::string& ToFind, bool MatchCase)
{
    // Returns a document position, or -1 when nothing is found.
    if (Len == 0 || ToFind.empty() || From >= StartCurs + Len)
        return -1;
    // A From before this section searches from its first byte.
    const std::size_t S = static_cast<std::size_t>(std::max(0, From - StartCurs));
    if (MatchCase) {
        const std::size_t P = Buff.find(ToFind, S);
        return P == std::string::npos ? -1 : StartCurs + static_cast<int>(P);
    }
    // The case-insensitive match compares at most the first 255 bytes of ToFind, folding only
    // ASCII letters.
    const std::size_t D = std::min<std::size_t>(ToFind.size(), 255);
    // The first byte is checked against both cases before the full comparison.
    const char Lo = LowerAscii(ToFind[0]), Up = UpperAscii(ToFind[0]);
    for (std::size_t I = S; I + D <= Buff.size(); ++I) {
        if (Buff[I] != Lo && Buff[I] != Up)
            continue;
        std::size_t K = 1;
        while (K < D && LowerAscii(Buff[I + K]) == LowerAscii(ToFind[K]))
            ++K;
        if (K == D)
            return StartCurs + static_cast<int>(I);
    }
    return -1;
}

void TSection::CopyToClipboard()
{
    TSectionList* Doc = ParentSectionList;
    if (!Doc || !Doc->SelCount)
        return;
    // Selected text is appended line by line to Doc->SelCount; lines wholly outside the selection
    // are skipped.
    for (int LI = 0; LI < Lines.Count(); ++LI) {
        LineRec* L = Line(LI);
        const int LS = StartCurs + L->Start, LE = LS + L->Ln;
        if (LE <= Doc->SelB || LS >= Doc->SelE)
            continue;
        // When the selection covers a line's start, its indent becomes 3 blanks per 35 units;
        // LineIndent 70 gives 6 blanks.
        if (Doc->SelB <= LS && L->LineIndent >= 35) {
            const std::string Blanks(static_cast<std::size_t>(3 * (L->LineIndent / 35)), ' ');
            Doc->SelCount->AddText(Blanks.data(), static_cast<int>(Blanks.size()));
        }
        const int A = std::max(Doc->SelB, LS), B = std::min(Doc->SelE, LE);
        Doc->SelCount->AddText(Buff.data() + (A - StartCurs), B - A);
        // A line break follows every line whose end lies inside the selection.
        if (Doc->SelE >= LE)
            Doc->SelCount->AddText("\r\n", 2);
    }
}

void TSection::UpdateFonts()
{
    // The runs and the list-number font.
    Fonts.UpdateFonts(ParentSectionList);
    UpdateSpacing();
}

// ---------------------------------------------------------------------------------------------
// Preformatted text and list items

TPreFormated::TPreFormated(TSectionList* AMasterList, const TPreFormated& Source)
    : TSection(AMasterList, Source)
{
}

TSectionBase* TPreFormated::Duplicate(TSectionList* MasterList) const
{
    return new TPreFormated(MasterList, *this);
}

// Every blank is kept; unlike TSection::AddText, none are collapsed.
void TPreFormated::AddText(const std::string& Text)
{
    if (Text.empty() || Len > MaxText)
        return;
    Buff += Text;
    Len = static_cast<int>(Buff.size());
}

int TPreFormated::DrawLogic(TCanvas* Canvas, int Y, int& Curs, int& MaxWidth, IndentManager* IMgr)
{
    const int OldWidth = IMgr->Width;
    // The wide width lets TSection::DrawLogic size the block for unwrapped text; the old width is
    // restored on both the normal and the exception path.
    IMgr->Width = 32000;
    int Result;
    try {
        Result = TSection::DrawLogic(Canvas, Y, Curs, MaxWidth, IMgr);
    } catch (...) {
        IMgr->Width = OldWidth;
        throw;
    }
    IMgr->Width = OldWidth;
    int Mn, Mx;
    // MaxWidth is replaced by the unwrapped text width plus the indent.
    MinMaxWidth(Canvas, Mn, Mx);
    MaxWidth = Mx;
    return Result;
}

void TPreFormated::MinMaxWidth(TCanvas* Canvas, int& Min, int& Max)
{
    // Min is the full width capped at 500; 800 gives 500 and 300 gives 300.
    const int T = SatAdd(TextWidth(Canvas, 0, false, Len), Indent);
    Max = T;
    Min = std::min(500, T);
}

// Unordered list items are always left-justified.
TUListItem::TUListItem(int ALevel, const TUrlTarget* Link, TMyFont* Font, TFontAdditions* Additions)
    : TSection(ALevel, TJustify::Left, Link, Font, Additions)
{
    ListType = TListType::Unordered;
}

TUListItem::TUListItem(TSectionList* AMasterList, const TUListItem& Source)
    : TSection(AMasterList, Source), Plain(Source.Plain)
{
}

TSectionBase* TUListItem::Duplicate(TSectionList* MasterList) const
{
    return new TUListItem(MasterList, *this);
}

// Definition items get no bullet, since Draw draws one only for ordered and unordered lists.
TDListItem::TDListItem(int ALevel, const TUrlTarget* Link, TMyFont* Font, TFontAdditions* Additions)
    : TSection(ALevel, TJustify::Left, Link, Font, Additions)
{
    ListType = TListType::Definition;
}

TDListItem::TDListItem(TSectionList* AMasterList, const TDListItem& Source) : TSection(AMasterList, Source) {}

TSectionBase* TDListItem::Duplicate(TSectionList* MasterList) const
{
    return new TDListItem(MasterList, *this);
}

TOListItem::TOListItem(int ALevel, const TUrlTarget* Link, TMyFont* Font, char ANumType, int AListNumb,
                       TFontAdditions* Additions)
    : TSection(ALevel, TJustify::Left, Link, Font, Additions)
{
    ListType = TListType::Ordered;
    // A number below 1 resets both the number to 1 and the style to decimal.
    if (AListNumb < 1) {
        NumType = '1';
        ListNumb = 1;
    } else {
        NumType = ANumType;
        ListNumb = AListNumb;
    }
}

TOListItem::TOListItem(TSectionList* AMasterList, const TOListItem& Source)
    : TSection(AMasterList, Source), NumType(Source.NumType), ListNumb(Source.ListNumb)
{
}

TSectionBase* TOListItem::Duplicate(TSectionList* MasterList) const
{
    return new TOListItem(MasterList, *this);
}

// For example, NumType 'A' with ListNumb 2 gives "B.".
std::string TOListItem::ListLabel() const
{
    return OrderedListLabel(NumType, ListNumb);
}
