// Lines long enough that the edit measures them from points along them instead of from their
// start: positions, hit tests, the part in view and byte offsets must come out as the editor's
// own measure from the start gives them, also after edits and font changes.
#include "platform/controls/Forms.h"
#include "platform/controls/StdEdit.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Measured from points along a line from this many characters in (small, so test lines need not
// be huge); far above any test line, everything is measured from the start.
constexpr int AlongFrom = 64;
constexpr int FromStartOnly = 1 << 30;

class EditLongLines : public testing::Test {
protected:
    TWindowTest Fixture;
    TForm* Form = nullptr;
    TMemo* Memo = nullptr;

    void SetUp() override
    {
        Form = new TForm(nullptr);
        Form->SetBounds(50, 50, 520, 300);
        Memo = new TMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBounds(10, 10, 480, 200);
        Memo->SetWordWrap(false);
        Memo->SetScrollBars(ssBoth);
        Form->Show();
        // The window is created and shown before any test measures it.
        ProcessMessages();
    }
    void TearDown() override
    {
        // The measuring threshold goes back to 0 before the form is destroyed, so a later test
        // does not start with whatever this test set last.
        SetEditMeasuredFromStart(0);
        Form->BeforeDestruction();
        delete Form;
    }
    void UseFont(const char* Face, int Size)
    {
        Memo->Font()->SetName(Face);
        Memo->Font()->SetSize(Size);
        // Pumps messages so the new font has reached the memo's window before anything is measured
        // with it.
        ProcessMessages();
    }
    // Sends straight to the memo's window and returns the result synchronously.
    LRESULT Send(UINT Msg, WPARAM W = 0, LPARAM L = 0) { return SendMessage(Memo->Handle(), Msg, W, L); }
    // The caret to byte offset At, scrolled into view.
    void ShowAt(int At)
    {
        Memo->SetSelStart(At);
        Send(EM_SCROLLCARET);
        ProcessMessages();
    }
    // Sets the threshold and then measures, and the threshold stays in force after return. Callers
    // rely on that: a call with AlongFrom leaves the memo measuring along the line for whatever
    // comes next.
    std::vector<TPoint> Positions(const std::vector<int>& Indexes, int MeasuredFrom)
    {
        SetEditMeasuredFromStart(MeasuredFrom);
        std::vector<TPoint> P(Indexes.size());
        EXPECT_TRUE(Memo->CharPositions(Indexes, P));
        return P;
    }
    // Both ways agree on every index.
    void ExpectSamePositions(const std::vector<int>& Indexes, const std::string& Where)
    {
        SCOPED_TRACE(Where);
        // The reference runs first, and the along-the-line run second, so AlongFrom is the setting
        // left behind.
        const std::vector<TPoint> Exact = Positions(Indexes, FromStartOnly);
        const std::vector<TPoint> Along = Positions(Indexes, AlongFrom);
        ASSERT_EQ(Exact.size(), Along.size());
        int Wrong = 0;
        for (std::size_t I = 0; I < Exact.size(); ++I)
            if (Exact[I].x != Along[I].x || Exact[I].y != Along[I].y) {
                // Only the first five mismatches get a message of their own, but all are counted.
                // With 300 wrong indexes a run shows five lines and then the count of 300.
                if (++Wrong <= 5)
                    ADD_FAILURE() << "index " << Indexes[I] << ": " << Along[I].x << "," << Along[I].y
                                  << " where the editor says " << Exact[I].x << "," << Exact[I].y;
            }
        EXPECT_EQ(Wrong, 0);
    }
};

// Byte offsets where characters start in T, from From up to To (a line break is one).
std::vector<int> CharStarts(const std::string& T, int From, int To)
{
    std::vector<int> R;
    // From and To are clipped to the text, so windows that reach past either end are fine.
    for (int I = std::max(From, 0); I < std::min<int>(To, static_cast<int>(T.size())); ++I) {
        const auto C = static_cast<unsigned char>(T[static_cast<std::size_t>(I)]);
        // A byte is skipped when it is a UTF-8 continuation byte (10xxxxxx) or the LF of a CRLF,
        // so a line break counts as one position. For the bytes C3 A9 0D 0A 78 and the range 0..5,
        // the result is {0, 2, 4}.
        if ((C & 0xC0) != 0x80 && !(C == '\n' && I > 0 && T[static_cast<std::size_t>(I) - 1] == '\r'))
            R.push_back(I);
    }
    return R;
}

std::string Repeat(const std::string& Piece, std::size_t Bytes)
{
    std::string T;
    // Whole pieces are appended, so the result can exceed Bytes by up to one piece minus a byte,
    // and a multi-byte character is never cut. A 5-byte piece with Bytes 12 gives 15 bytes.
    while (T.size() < Bytes)
        T += Piece;
    return T;
}

struct TSample {
    const char* Name;
    const char* Piece;
};
// The names say what each piece stresses. Later tests pick Samples[0] and Samples[1] by index, so
// the order here matters.
const TSample Samples[] = {
    {"markup", "<tr><td width=\"120\" bgcolor=\"#ffffff\"><a href=\"page.html\">Chapter 7</a></td>"},
    {"kerning and ligatures", "AVAWAT To Ty Yo LT \"AV\" P. V, fi ffl fj WAVE. Wo-Va(Te)"},
    {"several bytes",
     "\xC3\xA9\xE2\x82\xAC \xC3\xBC \xE6\xBC\xA2\xE5\xAD\x97 x\xF0\x9F\x98\x80y e\xCC\x81 \xC3\xB1 "
     "\xE2\x80\x94 \xE2\x80\x9Cq\xE2\x80\x9D; "},
    {"no blanks or signs", "aGVsbG8gd29ybGQgdGhpcyBpcyBiYXNlNjQ0123456789"},
    {"tabs", "a\tbb\tccc = d;\t"},
    {"right to left",
     "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 def; "},
};
// One fixed-pitch face and two proportional ones, each at its own size.
const struct {
    const char* Face;
    int Size;
} Fonts[] = {{"Courier New", 10}, {"Arial", 12}, {"Times New Roman", 11}};

TEST_F(EditLongLines, PositionsAgreeWithTheEditorsOwnMeasure)
{
    for (const auto& F : Fonts)
        for (const TSample& Sample : Samples) {
            SCOPED_TRACE(std::string(F.Face) + ", " + Sample.Name);
            UseFont(F.Face, F.Size);
            const std::string Line = Repeat(Sample.Piece, 6000);
            // "short line" plus CRLF is 12 bytes, so the long line starts at byte 12. The third
            // line checks positions past the long line's break.
            const std::string T = "short line\r\n" + Line + "\r\nafter";
            Memo->SetText(T);
            ProcessMessages();
            const int L = 12; // where the long line starts
            // Three carets: near the line's start, in its middle, and five bytes before its end.
            for (int At : {L + 40, L + 3000, L + static_cast<int>(Line.size()) - 5}) {
                ShowAt(At);
                // The characters around the caret, some far before and after it, and one past
                // the line's end.
                std::vector<int> Indexes = CharStarts(T, At - 150, At + 150);
                // These indexes are 70 to 80 bytes into the line, far behind most carets. They
                // check that points measured earlier still come out right once the view has moved
                // on.
                std::vector<int> Far = CharStarts(T, L + 70, L + 80);
                Far.insert(Far.end(), Indexes.begin(), Indexes.end());
                // Covers the last 8 bytes of the long line, its break, and the whole of "after".
                const std::vector<int> After =
                    CharStarts(T, L + static_cast<int>(Line.size()) - 8, static_cast<int>(T.size()));
                Far.insert(Far.end(), After.begin(), After.end());
                // The windows can overlap; for At = L + 40, the caret window already holds L +
                // 70..L + 80. Sorting and dropping duplicates measures each index once.
                std::sort(Far.begin(), Far.end());
                Far.erase(std::unique(Far.begin(), Far.end()), Far.end());
                ExpectSamePositions(Far, "around " + std::to_string(At));
            }
        }
}

TEST_F(EditLongLines, EditsAndFontChangesMeasureAfresh)
{
    UseFont("Arial", 12);
    // One line of at least 8000 bytes with no break, so Mid sits well inside it.
    const std::string Line = Repeat(Samples[1].Piece, 8000);
    Memo->SetText(Line);
    const int Mid = 4000;
    ShowAt(Mid);
    // Re-reads the memo's text on each call, so the indexes follow the text as edited so far.
    auto Around = [&](int At) { return CharStarts(Memo->Text(), At - 200, At + 200); };
    ExpectSamePositions(Around(Mid), "before any edit");
    // Typed, removed and pasted text in view changes everything after it, nothing before it.
    struct {
        const char* Name;
        int SelStart, SelLength;
        const char* Typed;
    } Edits[] = {
        {"a wide letter typed", Mid, 0, "W"},
        {"a narrow one over two", Mid - 50, 2, "i"},
        {"a pair that kerns", Mid + 10, 0, "AV"},
        {"several bytes", Mid - 5, 0, "\xE2\x82\xAC\xC3\xA9"},
        {"a line break", Mid + 30, 0, "\r\n"},
        {"the break taken out", Mid + 30, 2, ""},
        {"text before the window", 200, 0, "WWWWWWWWWW"},
    };
    for (const auto& E : Edits) {
        // Measured first, so what is remembered along the line is in place when the edit comes.
        Positions(Around(Mid), AlongFrom);
        Memo->SetSelStart(E.SelStart);
        Memo->SetSelLength(E.SelLength);
        Memo->SetSelText(E.Typed);
        ProcessMessages();
        ExpectSamePositions(Around(Mid), E.Name);
    }
    Send(EM_UNDO);
    ExpectSamePositions(Around(Mid), "undone");
    // After the font change, the caret is scrolled back into view so the same stretch is measured
    // in the new face.
    UseFont("Times New Roman", 14);
    ShowAt(Mid);
    ExpectSamePositions(Around(Mid), "another font");
    // 5000 narrow letters and then 5000 wide ones. The window at 7000 (6800..7200) lies wholly in
    // the wide run, measured from points that include the narrow run.
    Memo->SetText(std::string(5000, 'i') + std::string(5000, 'W'));
    ShowAt(7000);
    ExpectSamePositions(Around(7000), "new text");
}

TEST_F(EditLongLines, HitTestsAndThePartInViewAgreeWithTheEditor)
{
    for (const auto& F : Fonts) {
        SCOPED_TRACE(F.Face);
        UseFont(F.Face, F.Size);
        const std::string T = "first\r\n" + Repeat(Samples[0].Piece, 9000) + "\r\nlast";
        Memo->SetText(T);
        ShowAt(4500);
        RECT R{};
        Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
        const std::vector<TPoint> Line = Positions({7}, FromStartOnly);
        const int Y = Line[0].y + 3;
        // Sweeps in 3-pixel steps from 3 pixels left of the formatting rectangle to 3 pixels past
        // its right edge, so points outside it are hit-tested too.
        for (int X = R.left - 3; X < R.right + 3; X += 3) {
            // The two sides start from different values, so an output that a call left untouched
            // cannot pass as a match.
            int Exact = -1, Along = -2, LineExact = -1, LineAlong = -2;
            SetEditMeasuredFromStart(FromStartOnly);
            ASSERT_TRUE(Memo->CharFromPos(X, Y, Exact, LineExact));
            SetEditMeasuredFromStart(AlongFrom);
            ASSERT_TRUE(Memo->CharFromPos(X, Y, Along, LineAlong));
            EXPECT_EQ(Along, Exact) << "x " << X;
            EXPECT_EQ(LineAlong, 1);
            EXPECT_EQ(LineExact, 1);
        }
        // The part in view: from the character under the left edge to the one under the right.
        int From = -1, To = -1;
        SetEditMeasuredFromStart(AlongFrom);
        ASSERT_TRUE(Memo->LineSpanInView(1, From, To));
        std::map<int, int> X; // character start -> client x
        // The range starts at the long line and reaches past its end, so From and To are found in
        // the map whatever span is reported.
        const std::vector<int> Starts = CharStarts(T, 7, 7 + 9100);
        const std::vector<TPoint> P = Positions(Starts, FromStartOnly);
        for (std::size_t I = 0; I < P.size(); ++I)
            X[Starts[I]] = P[I].x;
        // Both ends of the span must be character starts by the reference measure.
        ASSERT_TRUE(X.count(From) && X.count(To));
        // Within one character of the edges (positions are whole pixels, the edges are not).
        EXPECT_LE(X[From], R.left);
        EXPECT_GE(std::next(X.find(From))->second, R.left);
        EXPECT_LT(std::prev(X.find(To))->second, R.right);
        EXPECT_GE(X[To], R.right - 1);
        // Short lines are given whole.
        ASSERT_TRUE(Memo->LineSpanInView(2, From, To));
        EXPECT_EQ(To - From, 4);
    }
}

// Keys, typing, deleting, undo and painting on a long line laid out by pieces come out as on the
// same line laid out whole: the caret, the selection, the text, the view and the pixels.
TEST_F(EditLongLines, KeysEditsUndoAndPaintingAsOnALineLaidOutWhole)
{
    UseFont("Arial", 12);
    const std::string Line =
        Repeat(Samples[0].Piece, 6000) + "\xC3\xA9 e\xCC\x81 " + Repeat(Samples[1].Piece, 3000);
    const std::string T = "first line\r\n" + Line + "\r\nlast line";
    struct TStep {
        const char* Name;
        std::function<void()> Do;
    };
    // Press returns a closure rather than pressing at once, so each step can be replayed in both
    // runs.
    auto Press = [](int Key, TShiftState Shift = {}) { return [Key, Shift] { PressShortCut(Key, Shift); }; };
    const TShiftState Ctrl{ssCtrl}, ShiftKey{ssShift}, CtrlShift{ssCtrl, ssShift};
    // The steps run in order, each from the caret, selection and text the one before left.
    const std::vector<TStep> Steps = {
        {"right", Press(VK_RIGHT)},
        {"left", Press(VK_LEFT)},
        {"word right", Press(VK_RIGHT, Ctrl)},
        {"word right again", Press(VK_RIGHT, Ctrl)},
        {"word left", Press(VK_LEFT, Ctrl)},
        {"select right", Press(VK_RIGHT, ShiftKey)},
        {"select word right", Press(VK_RIGHT, CtrlShift)},
        {"left collapses", Press(VK_LEFT)},
        {"select left", Press(VK_LEFT, ShiftKey)},
        {"right collapses", Press(VK_RIGHT)},
        {"down to the last line", Press(VK_DOWN)},
        {"up keeps the x", Press(VK_UP)},
        {"up to the first line", Press(VK_UP)},
        {"down again", Press(VK_DOWN)},
        {"end", Press(VK_END)},
        {"left over the end", Press(VK_LEFT)},
        {"right into the next line", Press(VK_RIGHT)},
        {"right into the line", Press(VK_RIGHT)},
        {"left over the break", Press(VK_LEFT)},
        {"left back into the line", Press(VK_LEFT)},
        {"home", Press(VK_HOME)},
        {"select end", Press(VK_END, ShiftKey)},
        {"select home", Press(VK_HOME, ShiftKey)},
        {"document end", Press(VK_END, Ctrl)},
        {"page up", Press(VK_PRIOR)},
        {"document start", Press(VK_HOME, Ctrl)},
        {"page down", Press(VK_NEXT)},
        {"into the middle",
         [&] {
             // Byte 4000 of the long line, which starts after the 12 bytes of "first line" and its
             // break.
             Memo->SetSelStart(12 + 4000);
             Send(EM_SCROLLCARET);
         }},
        {"typed",
         [] {
             PressKey('X', "x");
             PressKey('Y', "y");
             PressKey('Z', "z");
         }},
        {"undone as one step", [&] { Send(EM_UNDO); }},
        {"redone", [&] { Send(EM_UNDO); }},
        {"backspaces",
         [] {
             PressKey(VK_BACK, "\b");
             PressKey(VK_BACK, "\b");
         }},
        {"backspaces undone", [&] { Send(EM_UNDO); }},
        {"left twice",
         [] {
             PressKey(VK_LEFT);
             PressKey(VK_LEFT);
         }},
        {"deletes",
         [] {
             PressKey(VK_DELETE);
             PressKey(VK_DELETE);
         }},
        {"deletes undone", [&] { Send(EM_UNDO); }},
        {"word deleted backwards", [] { PressShortCut(VK_BACK, TShiftState{ssCtrl}); }},
        {"word deleted forwards", Press(VK_DELETE, Ctrl)},
        {"undone", [&] { Send(EM_UNDO); }},
        {"to the accents",
         [&] { Memo->SetSelStart(12 + static_cast<int>(Repeat(Samples[0].Piece, 6000).size()) + 2); }},
        {"over a combining accent", Press(VK_RIGHT)},
        {"deleted with its accent", Press(VK_DELETE)},
        {"backspace", [] { PressKey(VK_BACK, "\b"); }},
        {"a line break", [] { PressKey(VK_RETURN, "\r"); }},
        {"typed after it", [] { PressKey('Q', "q"); }},
        {"break undone", [&] { Send(EM_UNDO); }},
        {"selected across pieces",
         [&] {
             // The selection spans 2500 bytes, across many of the points the line is measured
             // from.
             Memo->SetSelStart(12 + 1000);
             Memo->SetSelLength(2500);
         }},
        {"typed over the selection", [] { PressKey('W', "w"); }},
        {"selection undone", [&] { Send(EM_UNDO); }},
    };
    // What is compared after each step. HScroll is the horizontal scroll bar's position.
    struct TState {
        int SelStart, SelLength, FirstLine, HScroll;
        POINT Caret;
        std::string Text;
    };
    // The threshold is set before the text, and the undo history is cleared, so both runs start
    // from the same state. Focus is set so the simulated keys reach the memo.
    auto Run = [&](int MeasuredFrom, std::vector<TDibImage>& Shots) {
        SetEditMeasuredFromStart(MeasuredFrom);
        Memo->SetText(T);
        Memo->ClearUndo();
        Memo->SetFocus();
        ShowAt(12 + 3000);
        std::vector<TState> States;
        for (const TStep& S : Steps) {
            S.Do();
            ProcessMessages();
            TState St{Memo->SelStart(),
                      Memo->SelLength(),
                      static_cast<int>(Send(EM_GETFIRSTVISIBLELINE)),
                      GetScrollPos(Memo->Handle(), SB_HORZ),
                      {},
                      Memo->Text()};
            GetCaretPos(&St.Caret);
            States.push_back(St);
            // The memo's window is captured after each step, in the same order as States, so shots
            // and states pair up by index.
            Shots.push_back(CaptureWindowImage(Memo->Handle(), true));
        }
        return States;
    };
    std::vector<TDibImage> WholeShots, AlongShots;
    const std::vector<TState> Whole = Run(FromStartOnly, WholeShots);
    // Both runs use the same memo and font. Run resets the text, so the second run does not see
    // the first run's edits.
    const std::vector<TState> Along = Run(AlongFrom, AlongShots);
    ASSERT_EQ(Whole.size(), Along.size());
    for (std::size_t I = 0; I < Steps.size(); ++I) {
        SCOPED_TRACE(Steps[I].Name);
        EXPECT_EQ(Along[I].SelStart, Whole[I].SelStart);
        EXPECT_EQ(Along[I].SelLength, Whole[I].SelLength);
        EXPECT_EQ(Along[I].FirstLine, Whole[I].FirstLine);
        EXPECT_EQ(Along[I].HScroll, Whole[I].HScroll);
        EXPECT_EQ(Along[I].Caret.x, Whole[I].Caret.x);
        EXPECT_EQ(Along[I].Caret.y, Whole[I].Caret.y);
        // With EXPECT_TRUE, a mismatch does not print both multi-kilobyte texts.
        EXPECT_TRUE(Along[I].Text == Whole[I].Text);
        EXPECT_TRUE(AlongShots[I].Pixels == WholeShots[I].Pixels);
    }
}

TEST_F(EditLongLines, OffsetsAndTextRangesFollowEdits)
{
    // This test makes no reference run. Every answer is checked against the text itself.
    SetEditMeasuredFromStart(AlongFrom);
    // A long ASCII line, a long line of characters of several bytes, a short one.
    // Long enough that only a part of it is kept for reading at a time.
    Memo->SetText(Repeat("plain ascii text; ", 40000) + "\r\n" +
                  Repeat("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 ", 3000) + "\r\nend");
    // A fixed seed gives the same offsets and ranges every run.
    std::mt19937 Random(7);
    auto Check = [&](const std::string& Step) {
        SCOPED_TRACE(Step);
        const std::string T = Memo->Text();
        ASSERT_EQ(Send(WM_GETTEXTLENGTH), static_cast<LRESULT>(T.size()));
        std::size_t Start = 0;
        // Walks the text line by line at each CRLF. Each line's start and length in bytes must
        // match the editor's, and the walk stops at the last line, which has no break.
        for (int Line = 0;; ++Line) {
            const std::size_t Break = T.find("\r\n", Start);
            const std::size_t End = Break == std::string::npos ? T.size() : Break;
            EXPECT_EQ(Send(EM_LINEINDEX, static_cast<WPARAM>(Line)), static_cast<LRESULT>(Start)) << Line;
            EXPECT_EQ(Send(EM_LINELENGTH, Start), static_cast<LRESULT>(End - Start)) << Line;
            if (Break == std::string::npos)
                break;
            Start = Break + 2;
        }
        // Offsets where characters start go to the editor and back unchanged; ranges of the text
        // come out as the text has them, cut anywhere.
        const std::vector<int> Starts = CharStarts(T, 0, static_cast<int>(T.size()));
        for (int K = 0; K < 200; ++K) {
            // A random character start is set as the caret and read back, and must come back
            // unchanged.
            const int At = Starts[Random() % Starts.size()];
            Send(EM_SETSEL, static_cast<WPARAM>(At), At);
            DWORD A = 0, B = 0;
            Send(EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
            ASSERT_EQ(static_cast<int>(A), At);
            // From is any byte of the text, and To lies at most 4999 bytes later, clipped to the
            // end. The range can cut through a multi-byte character and must still return the raw
            // bytes.
            const int From = static_cast<int>(Random() % T.size());
            const int To =
                std::min<int>(static_cast<int>(T.size()), From + static_cast<int>(Random() % 5000));
            std::string Got(static_cast<std::size_t>(To - From), '\0');
            ASSERT_EQ(Memo->GetTextRange(From, To, Got.data()), To - From);
            ASSERT_EQ(Got, T.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(To - From)))
                << From << ".." << To;
        }
    };
    Check("set");
    struct {
        const char* Name;
        int Line, Offset, SelLength; // where, in bytes into the line
        const char* Typed;           // nullptr: a Backspace
        int ReadAt;                  // bytes into line 0 read just before the edit; -1: none
    } Steps[] = {
        {"a letter in the ASCII line", 0, 3000, 0, "x", -1},
        {"two bytes in the ASCII line", 0, 3001, 0, "\xC3\xB6", -1},
        {"backspace over them", 0, 3003, 0, nullptr, -1},
        {"a word for three letters before the part read", 0, 10, 3, "words", 30000},
        {"letters removed after the part read", 0, 39000, 7, "", 1000},
        {"three bytes replacing two in the other line", 1, 3, 2, "\xE2\x82\xAC", -1},
        {"lines pasted inside the part read", 0, 39500, 0, "one\r\ntwo \xC3\xA9\r\n", 38000},
        {"backspace joining two lines", 1, 0, 0, nullptr, -1},
        {"a letter far into the long line", 0, 39000, 0, "z", -1},
    };
    for (const auto& S : Steps) {
        const int At = static_cast<int>(Send(EM_LINEINDEX, static_cast<WPARAM>(S.Line))) + S.Offset;
        Memo->SetSelStart(At);
        Memo->SetSelLength(S.SelLength);
        if (S.ReadAt >= 0) {
            char Some[100];
            Memo->GetTextRange(S.ReadAt, S.ReadAt + 100, Some);
        }
        if (S.Typed)
            Memo->SetSelText(S.Typed);
        else
            Send(WM_CHAR, VK_BACK);
        // What a colouring pass reads first: the text around the edit.
        const std::string T = Memo->Text();
        // The text within 50 bytes of the edit is read right after it, before Check reads
        // anything, and must match.
        const int From = std::max(At - 50, 0), To = std::min<int>(At + 50, static_cast<int>(T.size()));
        std::string Got(static_cast<std::size_t>(To - From), '\0');
        Memo->GetTextRange(From, To, Got.data());
        EXPECT_EQ(Got, T.substr(static_cast<std::size_t>(From), Got.size())) << S.Name;
        Check(S.Name);
    }
    // One undo after all the steps, followed by the full check of offsets, lengths and ranges.
    Send(EM_UNDO);
    Check("undone");
}

} // namespace
