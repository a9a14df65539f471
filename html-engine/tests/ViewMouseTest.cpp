// The view under the mouse: focus on the first click, selection by dragging, double click and
// shift, automatic scrolling while a drag is outside, links (hover, click, following), history,
// image maps and form submissions. All input goes through the window model's input path.
#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlImages.h"
#include "html-engine/HtmlSections.h"
#include "html-engine/HtmlViewCtl.h"
#include "html-engine/tests/ImageFixtures.h"
#include "html-engine/tests/ViewFixture.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/TestSupport.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Test text with two blocks, so a selection across them takes a line end; "beta42" mixes letters
// and digits for the double-click word test.
const std::string Words = "<p>alpha beta42 gamma</p><p>second line here</p>";

// One paragraph of N lines: text all the way down, with no gaps between blocks.
std::string Lines(int N)
{
    // Each line ends in a break inside the one paragraph, so Lines(3) gives three lines; 120 lines
    // make a document much taller than the 200-pixel view, which gives automatic scrolling room to
    // move.
    std::string S = "<p>";
    for (int I = 0; I < N; ++I)
        S += "Line " + std::to_string(I) + " of the page.<br>";
    return S + "</p>";
}

// Each test gets a 300 by 200 viewer on the fixture's form; the helpers below turn document text
// into paint-panel points and send the mouse messages to that panel.
class ViewMouseTest : public ViewFixture {
protected:
    TWindowTest Window; // the test clock drives the timers
    void SetUp() override
    {
        ViewFixture::SetUp();
        Viewer->SetBounds(0, 0, 300, 200); // leaves room on the form below the panel for drags
        // Lets the messages from the resize be handled before any test measures positions in the
        // panel.
        ProcessMessages();
    }
    void TearDown() override
    {
        // Tests that free the form themselves set Form to null; then only the window model is
        // reset, because the fixture's own teardown would reach the freed form.
        if (Form)
            ViewFixture::TearDown();
        else
            ResetWindowModel();
    }

    TPaintPanel* Panel() const { return Viewer->PaintPanel(); }
    int PanelHeight() const { return Panel()->Height(); }
    // Processing messages after the load lets work the load posted finish before the test inspects
    // the view.
    void LoadFile(const std::string& Path)
    {
        Viewer->LoadFromFile(Path);
        ProcessMessages();
    }
    // A panel point just inside the character at document position Pos (the left half of even
    // a narrow letter).
    TPoint PointAt(int Pos)
    {
        // CursorToXY gives document coordinates; X is moved by 10 less the horizontal scroll, plus
        // 1 pixel into the character, and Y by 8 less YOff, so with no scrolling a character at
        // (20, 0) gives the panel point (31, 8).
        int X = 0, Y = 0;
        // An expectation rather than an assertion, since the helper must still return a point; the
        // failing position is reported.
        EXPECT_TRUE(Viewer->SectionList()->CursorToXY(Panel()->Canvas(), Pos, X, Y)) << Pos;
        return TPoint{10 - Viewer->HScrollPosition() + X + 1, Y - Viewer->SectionList()->YOff + 8};
    }
    int PosOf(const std::string& Text)
    {
        // The search starts at document position 0; a negative result means the text was not
        // found, and the expectation names the missing text.
        const int P = Viewer->SectionList()->FindString(0, Text, true);
        EXPECT_GE(P, 0) << Text;
        return P;
    }
    // Into counts characters past the start of the text, so PointOf("beta42", 2) lands on its "t".
    TPoint PointOf(const std::string& Text, int Into = 0) { return PointAt(PosOf(Text) + Into); }

    // Keys carries modifier flags such as MK_SHIFT with the press.
    void Press(TPoint P, WPARAM Keys = 0) { SendMouse(Panel(), WM_LBUTTONDOWN, P.x, P.y, Keys); }
    void MoveTo(TPoint P) { SendMouse(Panel(), WM_MOUSEMOVE, P.x, P.y); }
    void Release(TPoint P) { SendMouse(Panel(), WM_LBUTTONUP, P.x, P.y); }
    // Long enough after the last press that the next one is no double click.
    void Pause() { AdvanceClock(1000); }
    // Moving to From before pressing lets the view see the pointer there, as a real mouse would;
    // the release at To ends the drag.
    void Drag(TPoint From, TPoint To)
    {
        Pause();
        MoveTo(From);
        Press(From);
        MoveTo(To);
        Release(To);
    }
    // A plain click is a drag of zero length, with the same pause so that two clicks in a row
    // never form a double click.
    void Click(TPoint P, WPARAM Keys = 0)
    {
        Pause();
        MoveTo(P);
        Press(P, Keys);
        Release(P);
    }
};

// ---- Focus and selection ----------------------------------------------------------------------

TEST_F(ViewMouseTest, FirstClickIntoAnUnfocusedViewOnlyFocusesIt)
{
    // The document is loaded without Focus(), so the first press only brings focus.
    LoadString(Words);
    ASSERT_FALSE(Viewer->Focused());
    Drag(PointOf("alpha"), PointOf("gamma"));
    EXPECT_TRUE(Viewer->Focused());
    EXPECT_EQ(Viewer->SelLength(), 0);
    EXPECT_EQ(Viewer->SelText(), "");

    // The second drag, with the view now focused, selects; it ends at the left half of "g", so
    // "gamma" is left out and the blank before it is kept.
    Drag(PointOf("alpha"), PointOf("gamma"));
    EXPECT_EQ(Viewer->SelText(), "alpha beta42 ");
}

TEST_F(ViewMouseTest, DragSelectsBetweenThePressAndThePointerEitherWay)
{
    LoadString(Words);
    // Focusing first makes every drag in this test select at once.
    Focus();
    struct TCase {
        const char* Name;
        const char* From;
        const char* To;
        const char* Text;
    };
    // "eta42" is found one character after the "b" of "beta42", so the one-character case selects
    // exactly "b"; in the backward case SelStart is still the lower position.
    const TCase Cases[] = {
        {"forward", "beta42", "gamma", "beta42 "},
        {"backward", "gamma", "beta42", "beta42 "},
        {"one character", "beta42", "eta42", "b"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Drag(PointOf(C.From), PointOf(C.To));
        EXPECT_EQ(Viewer->SelStart(), PosOf(C.Text));
        EXPECT_EQ(Viewer->SelLength(), static_cast<int>(std::string(C.Text).size()));
        EXPECT_EQ(Viewer->SelText(), C.Text);
        // The caret follows where the pointer ended, not where the press was.
        EXPECT_EQ(Viewer->CaretPos, PosOf(C.To));
    }

    // Across blocks the text has its line end; a plain click empties the selection.
    Drag(PointOf("gamma"), PointOf("line"));
    const std::string Text = Viewer->SelText();
    // The text across the two blocks carries "\r\n" between them; the length check below counts
    // those two characters.
    EXPECT_EQ(Text.substr(0, 7), "gamma\r\n") << Text;
    EXPECT_EQ(Text.substr(Text.size() - 7), "second ") << Text;
    EXPECT_EQ(Viewer->SelLength(), static_cast<int>(Text.size()));
    Click(PointOf("here"));
    EXPECT_EQ(Viewer->SelLength(), 0);
    EXPECT_EQ(Viewer->SelStart(), PosOf("here"));

    // Below the last line the selection runs to the end of the document.
    TSectionList* Doc = Viewer->SectionList();
    // The document must end well above the panel's bottom for the drag below to end under the last
    // line.
    ASSERT_LT(Viewer->DocHeight(), PanelHeight() - 10);
    Drag(PointOf("line"), TPoint{40, PanelHeight() - 5});
    EXPECT_EQ(Doc->SelB, PosOf("line"));
    // StartCurs + Len is the document's last position, so the selection ends at the end of the
    // text.
    EXPECT_EQ(Doc->SelE, Doc->StartCurs + Doc->Len);
    EXPECT_EQ(Viewer->SelText().substr(0, 9), "line here");
}

TEST_F(ViewMouseTest, ShiftClickExtendsFromWhereTheSelectionStarted)
{
    LoadString(Words);
    Focus();
    Click(PointOf("beta42"));
    // The earlier click set the anchor at "beta42"; a shift click before it, as next, then selects
    // from "alpha" up to that anchor rather than up to the previous end.
    Click(PointOf("gamma"), MK_SHIFT);
    EXPECT_EQ(Viewer->SelText(), "beta42 ");
    Click(PointOf("alpha"), MK_SHIFT);
    EXPECT_EQ(Viewer->SelText(), "alpha ");
    Click(PointOf("gamma")); // without shift a click starts anew
    EXPECT_EQ(Viewer->SelLength(), 0);
}

TEST_F(ViewMouseTest, DoubleClickSelectsTheWordOfLettersAndDigits)
{
    LoadString(Words);
    Focus();
    struct TCase {
        const char* Name;
        TPoint At;
        const char* Word; // empty: nothing selected
    };
    // These points are taken before any click, from the layout as loaded; " beta42" lands on the
    // blank before the word.
    const TCase Cases[] = {
        {"word with digits", PointOf("beta42", 2), "beta42"},
        {"first word", PointOf("alpha", 4), "alpha"},
        {"last word of a block", PointOf("gamma", 1), "gamma"},
        {"blank between words", PointOf(" beta42"), ""},
        // Past the line's end the next block's first word must not be taken.
        {"past the end of the text", TPoint{280, PointOf("alpha").y}, ""},
    };
    TSectionList* Doc = Viewer->SectionList();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Clearing the previous case's selection with a single click, then pausing, keeps that
        // click from joining the double click.
        Click(PointOf("second")); // an empty selection to start from
        Pause();
        DoubleClickControl(Panel(), C.At.x, C.At.y);
        const std::string Word = C.Word;
        if (Word.empty()) {
            EXPECT_EQ(Viewer->SelLength(), 0);
            continue;
        }
        EXPECT_EQ(Viewer->SelStart(), PosOf(Word));
        // The length is read from the document's SelB and SelE, and must equal the word's size;
        // for "beta42" that is 6 characters, digits included.
        EXPECT_EQ(Doc->SelE - Doc->SelB, static_cast<int>(Word.size()));
        EXPECT_EQ(Viewer->SelText().substr(0, Word.size()), Word);
    }

    // With selection turned off, a double click on a word selects nothing.
    Viewer->SetNoSelect(true);
    Pause();
    DoubleClickControl(Panel(), PointOf("alpha").x, PointOf("alpha").y);
    EXPECT_EQ(Viewer->SelLength(), 0);
}

// ---- Automatic scrolling -------------------------------------------------------------------

TEST_F(ViewMouseTest, DragOutsideScrollsEveryTickFasterFarOut)
{
    LoadString(Lines(120));
    Focus();
    const int H = PanelHeight();
    const TPoint Start = PointOf("Line 1 ");
    Pause();
    MoveTo(Start);
    Press(Start);
    // Five pixels below the panel starts automatic scrolling, but the position stays put until the
    // timer first fires.
    MoveTo(TPoint{Start.x, H + 5});
    ASSERT_TRUE(Viewer->AutoScrolling());
    EXPECT_EQ(Viewer->VScrollPosition(), 0); // the first step waits for the timer
    AdvanceClock(99);
    EXPECT_EQ(Viewer->VScrollPosition(), 0);
    // The first step comes after exactly 100 ticks, not 99; each tick then moves 16 pixels while
    // the pointer is 5 pixels out.
    AdvanceClock(1);
    EXPECT_EQ(Viewer->VScrollPosition(), 16);
    AdvanceClock(100);
    EXPECT_EQ(Viewer->VScrollPosition(), 32);
    // YOff of the document moves together with the scroll bar.
    EXPECT_EQ(Viewer->SectionList()->YOff, 32);
    const int Selected = Viewer->SelLength();
    EXPECT_GT(Selected, 0);

    // At 20 pixels out a single tick moves 128 pixels, from 32 to 160.
    MoveTo(TPoint{Start.x, H + 20});
    AdvanceClock(100);
    EXPECT_EQ(Viewer->VScrollPosition(), 32 + 128);
    EXPECT_GT(Viewer->SelLength(), Selected); // the selection follows the scrolled text

    // Above the panel the same rule runs upward: 30 pixels out takes 128 off (160 to 32), 2 pixels
    // out takes 16 (32 to 16).
    MoveTo(TPoint{Start.x, -30});
    AdvanceClock(100);
    EXPECT_EQ(Viewer->VScrollPosition(), 32);
    MoveTo(TPoint{Start.x, -2});
    AdvanceClock(100);
    EXPECT_EQ(Viewer->VScrollPosition(), 16);

    // Back inside: the next tick ends it.
    MoveTo(TPoint{Start.x, H / 2});
    // The tick after the pointer comes back inside stops the scrolling, and further time moves
    // nothing.
    AdvanceClock(100);
    EXPECT_FALSE(Viewer->AutoScrolling());
    AdvanceClock(500);
    EXPECT_EQ(Viewer->VScrollPosition(), 16);
    // Releasing ends the drag, so the test leaves no button held down.
    Release(TPoint{Start.x, H / 2});
}

TEST_F(ViewMouseTest, AutoScrollEndsWithTheButtonAndWithTheView)
{
    LoadString(Lines(120));
    Focus();
    const int H = PanelHeight();
    const TPoint Start = PointOf("Line 1 ");
    MoveTo(Start);
    Press(Start);
    MoveTo(TPoint{Start.x, H + 5});
    // One 100-tick period gives one 16-pixel step.
    AdvanceClock(100);
    ASSERT_EQ(Viewer->VScrollPosition(), 16);
    // Letting go of the button stops the scrolling at once; the 1000 ticks after that move
    // nothing.
    Release(TPoint{Start.x, H + 5});
    EXPECT_FALSE(Viewer->AutoScrolling());
    AdvanceClock(1000);
    EXPECT_EQ(Viewer->VScrollPosition(), 16);

    // The view goes away in the middle of a drag: its timer goes with it.
    Pause();
    Press(Start);
    MoveTo(TPoint{Start.x, H + 5});
    ASSERT_TRUE(Viewer->AutoScrolling());
    // Release frees the form only once messages are processed; the pointers are then cleared so
    // TearDown only resets the window model.
    Form->Release();
    ProcessMessages();
    Form = nullptr;
    Viewer = nullptr;
    // Time runs on after the free; any timer left behind would now fire on a freed view.
    AdvanceClock(1000);
    // The held button is let go at a screen point, outside any view, to end the drag in the window
    // model.
    SimulateMouseAt(5, 5, WM_LBUTTONUP);
}

// ---- Links ----------------------------------------------------------------------------------

TEST_F(ViewMouseTest, HoverShowsTheHandAndReportsEachLinkOnce)
{
    LoadString(
        "<p>plain <a href=\"one.htm\">first</a> and <a href=\"two.htm\" target=\"side\">other</a></p>");
    std::vector<std::string> Covered;
    Viewer->OnHotSpotCovered = [&](TObject*, const std::string& URL) { Covered.push_back(URL); };
    // Two moves within one link must report it once.
    MoveTo(PointOf("first", 1));
    MoveTo(PointOf("first", 3));
    // The panel's cursor is compared by its value while over a link.
    EXPECT_EQ(Panel()->Cursor(), 1);
    EXPECT_EQ(Viewer->GetLinkUrl(), "one.htm");
    MoveTo(PointOf("and"));
    EXPECT_EQ(Panel()->Cursor(), crIBeam);
    MoveTo(PointOf("other", 2));
    EXPECT_EQ(Viewer->GetLinkTarget(), "side");
    // Out of the view altogether.
    SendMouse(Form, WM_MOUSEMOVE, 400, 300);
    // An empty string is reported each time the pointer leaves a link, so the list alternates
    // between a URL and "".
    EXPECT_EQ(Covered, (std::vector<std::string>{"one.htm", "", "two.htm", ""}));
    EXPECT_EQ(Panel()->Cursor(), crIBeam);
}

TEST_F(ViewMouseTest, LinkClickAsksTheHandlerThenLoadsAndJumps)
{
    const std::string Second = WriteFile("second.html", LongPage(60, 40));
    const std::string First = WriteFile("first.html", "<p>go <a href=\"second.html#mark\">there</a> now</p>");
    // A history of up to 5 entries, so each load is recorded.
    Viewer->SetHistoryMaxCount(5);
    // When the handler sets Handled to true the click loads nothing and the first page stays; when
    // it is false the view loads the linked page itself and jumps to "mark".
    for (const bool Handled : {true, false}) {
        SCOPED_TRACE(Handled ? "handled" : "not handled");
        LoadFile(First);
        Focus();
        std::vector<std::string> Clicked;
        Viewer->OnHotSpotClick = [&](TObject*, const std::string& URL, bool& H) {
            Clicked.push_back(URL);
            H = Handled;
        };
        Click(PointOf("there"));
        EXPECT_EQ(Clicked, std::vector<std::string>{"second.html#mark"});
        EXPECT_EQ(Viewer->GetCurrentFile(), ExpandFileName(Handled ? First : Second));
        EXPECT_EQ(Viewer->SelLength(), 0);
    }
    // These checks see the state after the last, not-handled case: the jump to "mark" scrolled the
    // view down.
    const int Down = Viewer->VScrollPosition();
    EXPECT_GT(Down, 0);
    EXPECT_EQ(Viewer->GetDocumentTitle(), "Long");
    // Newest first: the page the link loaded sits at index 0, the one it came from at index 1.
    EXPECT_EQ(Viewer->History()->Strings(0), ExpandFileName(Second));
    EXPECT_EQ(Viewer->History()->Strings(1), ExpandFileName(First));
}

TEST_F(ViewMouseTest, LinksIntoTheShownPageJumpWithoutReloading)
{
    const std::string Page =
        WriteFile("self.html", "<p>to <a href=\"#mark\">mark</a> or <a href=\"self.html#mark\">again</a> "
                               "or <a href=\"#nowhere\">lost</a></p>" +
                                   LongPage(60, 40));
    struct TCase {
        const char* Link;
        int HistoryMax;
        bool Jumps;
    };
    const TCase Cases[] = {
        {"mark", 0, true}, {"mark", 3, true}, {"again", 0, true}, {"again", 3, true}, {"lost", 3, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Link) + " with history " + std::to_string(C.HistoryMax));
        // Setting 0 before the case's size empties the history, since a smaller maximum starts it
        // again, as HistoryKeepsTheNewestEntriesFirst shows.
        Viewer->SetHistoryMaxCount(0);
        Viewer->SetHistoryMaxCount(C.HistoryMax);
        Viewer->Clear(); // so the load makes the first entry
        LoadFile(Page);
        Focus();
        // The same first block after the click shows the document was not loaded again.
        TSectionBase* FirstBlock = Viewer->SectionList()->Block(0);
        const TViewPosition Top = Viewer->GetPosition();
        int Changes = 0;
        Viewer->OnHistoryChange = [&](TObject*) { ++Changes; };
        const int Before = Viewer->History()->Count();
        Click(PointOf(C.Link));
        EXPECT_EQ(Viewer->SectionList()->Block(0), FirstBlock); // the same document
        EXPECT_EQ(Viewer->VScrollPosition() > 0, C.Jumps);
        // An entry is added only if the link jumped and history is on; "lost" points to no anchor,
        // so it adds none even with room for 3.
        const int Added = C.Jumps && C.HistoryMax > 0 ? 1 : 0;
        EXPECT_EQ(Viewer->History()->Count(), Before + Added);
        EXPECT_EQ(Changes, Added);
        if (Added) {
            // Two entries, the load's and the jump's; the newest, at index 0, holds the position
            // after the jump, and the older one holds the top of the page.
            ASSERT_EQ(Viewer->History()->Count(), 2);
            EXPECT_EQ(Viewer->PositionHistory()->ItemAs<PositionObj>(0)->Position, Viewer->GetPosition());
            EXPECT_EQ(Viewer->PositionHistory()->ItemAs<PositionObj>(1)->Position, Top);
        }
        Viewer->OnHistoryChange = nullptr;
    }
}

TEST_F(ViewMouseTest, DoubleClickOnAFollowedLinkSelectsNothing)
{
    LoadString("<p>see <a href=\"#mark\">below</a></p>" + LongPage(60, 40));
    Focus();
    // Two characters into "below", inside the link.
    const TPoint At = PointOf("below", 2);
    Pause();
    // The double click's first press follows the link and scrolls; the word under the pointer is
    // not selected.
    DoubleClickControl(Panel(), At.x, At.y);
    ASSERT_GT(Viewer->VScrollPosition(), 0);
    EXPECT_EQ(Viewer->SelLength(), 0);
    // The next double click, not on a link, selects again.
    const TPoint Word = PointOf("Paragraph number 41", 3);
    Pause();
    DoubleClickControl(Panel(), Word.x, Word.y);
    EXPECT_EQ(Viewer->SelText(), "Paragraph");
}

TEST_F(ViewMouseTest, LinkTargetsByKind)
{
    // Only the ".jpeg" name makes this an image link; the bytes themselves are not a picture.
    const std::string Picture = WriteFile("shot.jpeg", "not really a picture");
    const std::string Upper = WriteFile("Upper.HTM", "<title>Upper</title><p>loaded</p>");
    WriteFile("notes.txt", "text");
    const std::string Page =
        WriteFile("kinds.html", "<p><a href=\"shot.jpeg\">pic</a> <a href=\"notes.txt\">txt</a> "
                                "<a href=\"Upper.HTM\">upper</a> "
                                "<a href=\"http://www.example.com/a.html\">web</a> "
                                "<a href=\"file:Upper.HTM\">fileurl</a></p>");
    struct TCase {
        const char* Link;
        std::string File; // empty: the page stays
        TLoadKind Kind;
    };
    // The ".txt" link and the web link leave the page as it was, while the upper-case ".HTM" name
    // and the "file:" URL both load Upper.HTM as HTML.
    const TCase Cases[] = {
        {"pic", Picture, TLoadKind::Image},  {"txt", "", TLoadKind::Html},
        {"upper", Upper, TLoadKind::Html},   {"web", "", TLoadKind::Html},
        {"fileurl", Upper, TLoadKind::Html},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Link);
        LoadFile(Page);
        Focus();
        Click(PointOf(C.Link));
        EXPECT_EQ(Viewer->GetCurrentFile(), ExpandFileName(C.File.empty() ? Page : C.File));
        EXPECT_EQ(Viewer->CurrentKind(), C.Kind);
    }
}

TEST_F(ViewMouseTest, LinkToAMissingFileReportsItAndKeepsThePage)
{
    const std::string Page =
        WriteFile("page.html", "<p><a href=\"gone.html\">gone</a> <a href=\"#x\">x</a></p>");
    LoadFile(Page);
    Focus();
    // The report goes to standard error, which is captured here to check its text.
    testing::internal::CaptureStderr(); // where the report goes without an application
    Click(PointOf("gone"));
    const std::string Report = testing::internal::GetCapturedStderr();
    // The report names the full path, in the home directory, of the file the link pointed to.
    EXPECT_NE(Report.find("Can't locate file: " + HomeDir() + "/gone.html"), std::string::npos) << Report;
    EXPECT_EQ(Viewer->GetCurrentFile(), ExpandFileName(Page));
    // The page's own text is still there after the failed load.
    EXPECT_GE(PosOf("gone"), 0);
    // The failed click left no half-done state behind: the next click works.
    std::string Clicked;
    // This handler leaves Handled as it is and only records the URL.
    Viewer->OnHotSpotClick = [&](TObject*, const std::string& URL, bool&) { Clicked = URL; };
    Click(PointOf("x"));
    EXPECT_EQ(Clicked, "#x");
}

TEST_F(ViewMouseTest, HandlerThatReplacesOrClosesTheViewEndsTheClick)
{
    const std::string Next = WriteFile("next.html", "<p>next page</p>");
    const std::string Page = WriteFile("page.html", "<p><a href=\"next.html\">onward</a></p>");

    LoadFile(Page);
    Focus();
    // The handler loads new text from memory while the click is still being handled.
    Viewer->OnHotSpotClick = [&](TObject*, const std::string&, bool&) {
        const std::string Other = "<p>put in by the handler</p>";
        Viewer->LoadFromMemory(Other.data(), Other.size());
    };
    Click(PointOf("onward"));
    EXPECT_GE(PosOf("handler"), 0);
    // A document loaded from memory has no current file.
    EXPECT_EQ(Viewer->GetCurrentFile(), "");

    LoadFile(Page);
    // Closing with caFree frees the form from inside the click handler.
    Viewer->OnHotSpotClick = [&](TObject*, const std::string&, bool&) { Form->Close(); };
    Form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    Click(PointOf("onward"));
    ProcessMessages();
    // The pointers are cleared so TearDown does not reach the freed form.
    Form = nullptr; // freed by its close
    Viewer = nullptr;
}

TEST_F(ViewMouseTest, LinkNamesResolveToNativeFiles)
{
    const std::string Dir = MakeTempDir("site");
    const std::string Page = Dir + "/page.html";
    WriteFileBytes(Page, "<p>x</p>");
    LoadFile(Page);
    struct TCase {
        const char* Link;
        std::string File;
    };
    // Names resolve against the page's folder: blanks are trimmed, backslashes become slashes,
    // "../" climbs a level, and a drive letter is dropped; web and mail addresses stay as written.
    const TCase Cases[] = {
        {"other.html", Dir + "/other.html"},
        {"  spaced.html ", Dir + "/spaced.html"},
        {"sub\\x.htm", Dir + "/sub/x.htm"},
        {"../up.htm", ExtractFileDir(Dir) + "/up.htm"},
        {"/abs/p.htm", "/abs/p.htm"},
        {"\\abs\\p.htm", "/abs/p.htm"},
        {"file:///abs/p.htm", "/abs/p.htm"},
        {"file:rel.htm", Dir + "/rel.htm"},
        {"C:\\Docs\\A.htm", "/Docs/A.htm"},
        {"d:top.htm", "/top.htm"},
        {"http://www.example.com/A.htm", "http://www.example.com/A.htm"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Viewer->ResolveFileName(C.Link), C.File) << C.Link;

    struct TBaseCase {
        const char* Base;
        std::string File;
    };
    // A base set on the page changes what "x.htm" resolves against; with base "DosPath" the result
    // is ExpandFileName of the bare name.
    const TBaseCase Bases[] = {
        {"file:///base/dir/index.html", "/base/dir/x.htm"},
        {"C:\\base\\index.html", "/base/x.htm"},
        {"http://host/dir/index.html", "http://host/dir/x.htm"},
        {"DosPath", ExpandFileName("x.htm")},
    };
    for (const TBaseCase& B : Bases) {
        // The page is reloaded before each base, so every case starts from the same state.
        LoadFile(Page);
        Viewer->SetBase(B.Base);
        EXPECT_EQ(Viewer->ResolveFileName("x.htm"), B.File) << B.Base;
    }
}

TEST(ViewLinks, WebAddressesAreTheOnesWithASchemeOtherThanFile)
{
    struct TCase {
        const char* Link;
        bool Web;
    };
    // Any scheme but "file" counts, mailto and a leading blank included; a single-letter scheme
    // such as "c:" reads as a drive letter, and a colon after a slash is no scheme.
    const TCase Cases[] = {
        {"http://www.example.com/", true},
        {"HTTPS://x", true},
        {"mailto:a@b", true},
        {" ftp://x", true},
        {"svn+ssh://x", true},
        {"file:///x", false},
        {"File:x.htm", false},
        {"C:\\x.htm", false},
        {"c:x.htm", false},
        {"page.htm", false},
        {"dir/a:b.htm", false},
        {"", false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(THTMLViewer::IsWebAddress(C.Link), C.Web) << C.Link;
}

// ---- History -----------------------------------------------------------------------------------

TEST_F(ViewMouseTest, HistoryKeepsTheNewestEntriesFirst)
{
    std::vector<std::string> Files;
    for (int I = 0; I < 5; ++I)
        Files.push_back(WriteFile("h" + std::to_string(I) + ".html",
                                  "<title>T" + std::to_string(I) + "</title><p>x</p>"));
    // Room for 3 entries while five files are loaded, so the two oldest fall out.
    Viewer->SetHistoryMaxCount(3);
    int Changes = 0;
    Viewer->OnHistoryChange = [&](TObject*) { ++Changes; };
    for (const std::string& F : Files)
        LoadFile(F);
    // Every load reports a change, including those that push an old entry out.
    EXPECT_EQ(Changes, 5);
    ASSERT_EQ(Viewer->History()->Count(), 3);
    ASSERT_EQ(Viewer->TitleHistory()->Count(), 3);
    ASSERT_EQ(Viewer->PositionHistory()->Count(), 3);
    // Newest first: index 0 holds the last file loaded, Files[4], and the title lists follow the
    // same order.
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Viewer->History()->Strings(I), ExpandFileName(Files[4 - I]));
        EXPECT_EQ(Viewer->TitleHistory()->Strings(I), "T" + std::to_string(4 - I));
    }
    EXPECT_EQ(Viewer->HistoryIndex(), 0);

    Viewer->SetHistoryMaxCount(2); // smaller: the history starts again
    EXPECT_EQ(Viewer->History()->Count(), 0);
    // Emptying the history reports one more change.
    EXPECT_EQ(Changes, 6);
}

// ---- Image maps and form submissions ---------------------------------------------------------

class ViewPictureTest : public ViewMouseTest {
protected:
    void SetUp() override
    {
        ViewMouseTest::SetUp();
        // Pictures are shown, so the bitmap written next is laid out at its 40 by 30 size.
        Viewer->SetViewImages(true);
        WriteFile("pic.bmp", image_fixtures::BmpBytes(40, 30, std::vector<std::uint32_t>(40 * 30, 0x0000FF)));
    }
    void LoadPage(const std::string& Html)
    {
        LoadFile(WriteFile("pictures.html", Html));
        Focus();
    }
    // The panel point (X, Y) pixels into the first picture.
    TPoint InPicture(int X, int Y)
    {
        // The first section with a picture is used; DrawX and DrawY are document coordinates, so
        // only Y needs YOff taken off.
        TSectionList* Doc = Viewer->SectionList();
        for (int I = 0; I < Doc->Count(); ++I)
            if (auto* S = dynamic_cast<TSection*>(Doc->Block(I)); S && S->Images.Count() > 0) {
                TImageObj* Img = S->Images.Image(0);
                return TPoint{Img->DrawX + X, Img->DrawY - Doc->YOff + Y};
            }
        // With no picture the test fails and the panel's origin is returned.
        ADD_FAILURE() << "no picture";
        return TPoint{};
    }
};

TEST_F(ViewPictureTest, ServerMapClickAddsThePointToTheLink)
{
    LoadPage("<p><a href=\"map.cgi\"><img src=\"pic.bmp\" ismap border=0></a></p>");
    std::vector<std::string> Covered, Clicked;
    Viewer->OnHotSpotCovered = [&](TObject*, const std::string& URL) { Covered.push_back(URL); };
    Viewer->OnHotSpotClick = [&](TObject*, const std::string& URL, bool& Handled) {
        Clicked.push_back(URL);
        Handled = true;
    };
    // A point 3 pixels right and 4 down inside the picture is added to the link as "?3,4".
    Click(InPicture(3, 4));
    EXPECT_EQ(Clicked, std::vector<std::string>{"map.cgi?3,4"});
    // Hovering reports the same URL, point included.
    EXPECT_EQ(Covered, std::vector<std::string>{"map.cgi?3,4"});
    EXPECT_EQ(Panel()->Cursor(), 1);
}

TEST_F(ViewPictureTest, ImageInputSubmitsItsClickAfterTheClickReturns)
{
    LoadPage("<form action=\"go.cgi\" method=\"post\"><input type=hidden name=h value=v>"
             "<input type=image name=m src=\"pic.bmp\"><input type=submit name=go></form>");
    struct TGot {
        std::string Action, Method, Results;
    };
    std::vector<TGot> Got;
    Viewer->SetOnFormSubmit(
        [&](TObject* Sender, const std::string& Action, const std::string& Method, TStringList* Results) {
            EXPECT_EQ(Sender, Viewer);
            Got.push_back({Action, Method, Results->CommaText()});
        });
    // Over an image input the panel shows the same cursor as over a link.
    MoveTo(InPicture(5, 7));
    EXPECT_EQ(Panel()->Cursor(), 1);
    Click(InPicture(5, 7));
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0].Action, "go.cgi");
    EXPECT_EQ(Got[0].Method, "post");
    // The hidden field comes first, then the click point as m.x and m.y under the input's name.
    EXPECT_EQ(Got[0].Results, "h=v,m.x=5,m.y=7");

    // Submitted straight from the control, the handler waits for the message.
    auto* Image = dynamic_cast<TImageFormControlObj*>(
        static_cast<TFormControlObj*>(Viewer->SectionList()->AllFormControls[1]));
    ASSERT_NE(Image, nullptr);
    // Submitting from the image input posts a message, so the handler has not run yet.
    Image->SubmitFromImage();
    EXPECT_EQ(Got.size(), 1u);
    ProcessMessages();
    EXPECT_EQ(Got.size(), 2u);
    // The click point goes with one submission only.
    auto* Go = static_cast<TFormControlObj*>(Viewer->SectionList()->AllFormControls[2]);
    Pause();
    ClickControl(Go->Control, 5, 5);
    ProcessMessages();
    ASSERT_EQ(Got.size(), 3u);
    // The submit button sends its own name and value, with no click point from the earlier image
    // click.
    EXPECT_EQ(Got[2].Results, "h=v,go=Submit");

    // Without a handler the document has no hook, and a form submits nothing.
    Viewer->SetOnFormSubmit(nullptr);
    // With the handler removed the document's submit hook is cleared as well.
    EXPECT_FALSE(Viewer->SectionList()->SubmitForm);
    Click(InPicture(5, 7));
    EXPECT_EQ(Got.size(), 3u);
}

TEST_F(ViewMouseTest, EachSubmissionKeepsItsOwnRecord)
{
    struct TGot {
        std::string Action, Method, Results;
    };
    std::vector<TGot> Got;
    Viewer->SetOnFormSubmit(
        [&](TObject*, const std::string& Action, const std::string& Method, TStringList* Results) {
            Got.push_back({Action, Method, Results->CommaText()});
            // Adding to the list after reading it leaves the record already taken unchanged.
            Results->Add("added by the handler"); // the list is the view's to free, after this
        });
    // Each call builds a new list, and SubmitForm takes ownership of it.
    auto Results = [](std::vector<std::string> Lines) {
        auto L = std::make_unique<TStringList>();
        for (const std::string& S : Lines)
            L->Add(S);
        return L;
    };
    Viewer->SubmitForm("first.cgi", "get", Results({"a=1", "b=2"}));
    Viewer->SubmitForm("second.cgi", "post", Results({"c=3"}));
    // Submissions are delivered only once messages are processed, in the order they were made.
    EXPECT_TRUE(Got.empty());
    ProcessMessages();
    ASSERT_EQ(Got.size(), 2u);
    EXPECT_EQ(Got[0].Action, "first.cgi");
    EXPECT_EQ(Got[0].Method, "get");
    EXPECT_EQ(Got[0].Results, "a=1,b=2");
    EXPECT_EQ(Got[1].Action, "second.cgi");
    EXPECT_EQ(Got[1].Method, "post");
    EXPECT_EQ(Got[1].Results, "c=3");

    // One still waiting when the view goes is freed with it.
    Viewer->SubmitForm("late.cgi", "get", Results({"d=4"}));
    // Deleting the form while a submission still waits; the processing after it must deliver
    // nothing.
    Form->BeforeDestruction();
    delete Form;
    Form = nullptr;
    Viewer = nullptr;
    ProcessMessages();
    EXPECT_EQ(Got.size(), 2u);
}

// ---- Messages --------------------------------------------------------------------------------

TEST_F(ViewMouseTest, ViewAsksForTheArrowKeys)
{
    // Asking for the arrow keys keeps dialog navigation from taking them away from the view.
    EXPECT_EQ(Viewer->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

} // namespace
