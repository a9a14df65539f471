/*
 * Tests for THTMLViewer, the scrolling control built on a ViewFixture form, from outside through
 * its public calls, key presses, scroll bar clicks and rendered pixels. Each test loads markup
 * (through LoadString, WriteFile or the Load* methods), then checks the section list, name list,
 * history and scroll state the viewer exposes. Scrolling checks compare the viewer's position with
 * the section list's YOff and the bar's Position, which move together. Positions saved with
 * GetPosition are a block index plus an offset into that block, so they survive relayouts that
 * change pixel heights. Several cases use a 60-pixel view with a 48-point font to push offsets
 * past 65535.
 */
#include "html-engine/HtmlViewCtl.h"

#include "html-engine/HtmlSections.h"
#include "html-engine/tests/ViewFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdButtons.h"
#include "platform/rtl/Streams.h"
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

// Root of the checked-in sample pages, built from the build's TW_TEST_DATA_DIR;
// SamplePageLoadsWithItsAnchor reads sample.html from it.
const std::string DataDir = std::string(TW_TEST_DATA_DIR) + "/tests/data/view/";

// One paragraph of short words: in a view 60 pixels wide with a 48-point font each word takes a
// line of its own, so the block grows taller than 65535 pixels.
std::string TallBlockPage()
{
    std::string S = "<p>Before</p><p>";
    for (int I = 0; I < 1300; ++I)
        S += "ab ";
    return S + "</p><p>After</p>";
}

// Preformatted lines (one block each), for a long document.
std::string TallPrePage(int Lines)
{
    // Each line of the PRE block is numbered, so no two lines are alike; with 5000 lines the
    // document passes the 70000 pixels ThumbTrackKeepsPositionsBeyondSixteenBits asks for.
    std::string S = "<p>Before</p><pre>";
    for (int I = 0; I < Lines; ++I)
        S += "line " + std::to_string(I) + "\n";
    return S + "</pre><p>After</p>";
}

class HtmlViewTest : public ViewFixture {
protected:
    // Pos is the viewer's own vertical scroll position; MaxPos is the last one reachable, the
    // document height less the paint panel's height.
    int Pos() const { return Viewer->VScrollPosition(); }
    int MaxPos() const { return Viewer->DocHeight() - Viewer->PaintPanel()->Height(); }
};

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(HtmlViewTest, EverySourceKindLoadsTheSameDocument)
{
    // The same markup goes through four load paths; the first case records the height and block
    // count, and every later one must match them.
    const std::string Html = "<title>Kinds</title><h1>Head</h1><p>Some text here.</p><hr><p>More</p>";
    const std::string File = WriteFile("kinds.html", Html);
    // HasFile is true only for the file load, the one case expected to report a current file name.
    struct TCase {
        const char* Kind;
        std::function<void()> Load;
        bool HasFile;
    };
    // Lines and Stream are declared before Cases because the lambdas capture them by reference and
    // run later, inside the loop.
    TStringList Lines;
    Lines.SetText(Html);
    TMemoryStream Stream;
    const TCase Cases[] = {
        {"file", [&] { Viewer->LoadFromFile(File); }, true},
        {"strings", [&] { Viewer->LoadFromStrings(&Lines); }, false},
        {"memory", [&] { Viewer->LoadFromMemory(Html.data(), Html.size()); }, false},
        {"stream",
         [&] {
             // Clearing, writing and then seeking back to offset 0 hands LoadFromStream a stream
             // positioned at the first byte of the markup.
             Stream.Clear();
             Stream.Write(Html.data(), static_cast<Longint>(Html.size()));
             Stream.Seek(0, 0);
             Viewer->LoadFromStream(&Stream);
         },
         false},
    };
    // -1 means not measured yet; the first case to load sets both reference values.
    int Height = -1, Blocks = -1;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kind);
        // Clearing first lets the zero-height check prove that each load builds the document anew
        // instead of keeping the last one.
        Viewer->Clear();
        ASSERT_EQ(Viewer->DocHeight(), 0);
        C.Load();
        EXPECT_EQ(Viewer->GetDocumentTitle(), "Kinds");
        EXPECT_GT(Viewer->DocHeight(), 40);
        // Only a file load records a current file, as the expanded full path; the other sources
        // leave it empty.
        EXPECT_EQ(Viewer->GetCurrentFile(), C.HasFile ? ExpandFileName(File) : std::string());
        EXPECT_EQ(Viewer->VScrollPosition(), 0);
        EXPECT_FALSE(Viewer->Processing());
        if (Height < 0) {
            Height = Viewer->DocHeight();
            Blocks = Viewer->SectionList()->Count();
        }
        EXPECT_EQ(Viewer->DocHeight(), Height);
        EXPECT_EQ(Viewer->SectionList()->Count(), Blocks);
    }
}

TEST_F(HtmlViewTest, PlainTextLoadKeepsTheTextAsItIs)
{
    TStringList Lines;
    Lines.SetText("<b>not a tag</b>\r\nsecond line");
    // TLoadKind::Text shows the markup as text: the tag stays literal and the CR LF splits the
    // input into two lines.
    Viewer->LoadStringsAs(&Lines, TLoadKind::Text);
    EXPECT_EQ(Viewer->CurrentKind(), TLoadKind::Text);
    std::string All;
    for (int I = 0; I < Viewer->SectionList()->Count(); ++I)
        if (auto* S = dynamic_cast<TSection*>(Viewer->SectionList()->Block(I)))
            All += S->Text() + "|";
    // The "|" after each section's text marks block boundaries, so the match also shows that each
    // input line ends up in a section of its own.
    EXPECT_NE(All.find("<b>not a tag</b>|second line|"), std::string::npos) << All;
}

TEST_F(HtmlViewTest, MissingFileRaisesAndKeepsTheShownDocument)
{
    // A good document is shown first so the failed load can be checked against what was already on
    // screen.
    const std::string Good = WriteFile("good.html", "<title>Shown</title><p>Text</p>");
    Viewer->LoadFromFile(Good);
    const int Height = Viewer->DocHeight();
    // The name has a space and gets "#anchor" appended below; the expected message names the file
    // without the fragment.
    const std::string Missing = HomeDir() + "/no such file.html";
    try {
        Viewer->LoadFromFile(Missing + "#anchor");
        FAIL() << "no exception";
    } catch (const EInOutError& E) {
        EXPECT_EQ(E.Message(), "Can't locate file: " + Missing);
    }
    // After the exception the title, current file, height and block list are unchanged, and
    // Processing is back to false.
    EXPECT_EQ(Viewer->GetDocumentTitle(), "Shown");
    EXPECT_EQ(Viewer->GetCurrentFile(), ExpandFileName(Good));
    EXPECT_EQ(Viewer->DocHeight(), Height);
    EXPECT_GT(Viewer->SectionList()->Count(), 0);
    EXPECT_FALSE(Viewer->Processing());
}

TEST_F(HtmlViewTest, LoadsWhileProcessingAreIgnored)
{
    LoadString("<title>First</title><p>x</p>");
    // While Processing is set the second load is ignored, so the first document's title remains.
    Viewer->SetProcessing(true);
    LoadString("<title>Second</title><p>y</p>");
    Viewer->SetProcessing(false);
    EXPECT_EQ(Viewer->GetDocumentTitle(), "First");
}

TEST_F(HtmlViewTest, ProcessingEventFiresAroundALoad)
{
    std::vector<bool> Seen;
    // The handler records each On value; a single load must produce exactly a start (true) and
    // then an end (false).
    Viewer->OnProcessing = [&](TObject*, bool On) { Seen.push_back(On); };
    LoadString("<p>x</p>");
    EXPECT_EQ(Seen, (std::vector<bool>{true, false}));
}

// A script handler of one view may load another view (as a frame's view loads while its frame
// set is read); each shows its own document with its own title and base. The view whose load
// runs ignores a load of its own meanwhile.
TEST_F(HtmlViewTest, ViewLoadedFromAnotherViewsScriptKeepsItsOwnResults)
{
    // Other is created with Form as its owner and parent and is never deleted here.
    auto* Other = new THTMLViewer(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 0, 200, 100);
    // The handler runs while the outer page is being parsed; it fills Other and then tries to
    // reload Viewer itself, which must be ignored.
    Viewer->SetOnScript([&](TObject*, const std::string&, std::unique_ptr<char[]>) {
        const std::string Inner = "<title>Inner</title><base href=\"http://inner/\"><p>inner text</p>";
        Other->LoadFromMemory(Inner.data(), Inner.size());
        const std::string Again = "<title>Again</title>";
        Viewer->LoadFromMemory(Again.data(), Again.size());
    });
    LoadString("<title>Outer</title><base href=\"http://outer/\" target=main>"
               "<p>before<script>s</script> after</p>");
    EXPECT_EQ(Viewer->GetDocumentTitle(), "Outer");
    EXPECT_EQ(Viewer->GetBase(), "http://outer/");
    EXPECT_EQ(Viewer->GetBaseTarget(), "main");
    EXPECT_EQ(Other->GetDocumentTitle(), "Inner");
    EXPECT_EQ(Other->GetBase(), "http://inner/");
    // The outer page's base target "main" must not carry over to Other, whose page names none.
    EXPECT_EQ(Other->GetBaseTarget(), "");
    auto TextOf = [](THTMLViewer* V) {
        std::string All;
        for (int I = 0; I < V->SectionList()->Count(); ++I)
            if (auto* S = dynamic_cast<TSection*>(V->SectionList()->Block(I)))
                All += S->Text();
        return All;
    };
    // "before after" shows that the script body adds no text and that the nested "Again" load did
    // not replace the outer document.
    EXPECT_EQ(TextOf(Viewer), "before after");
    EXPECT_EQ(TextOf(Other), "inner text");
    EXPECT_GT(Other->DocHeight(), 0);
}

// ---- Scrolling ------------------------------------------------------------------------------------

TEST_F(HtmlViewTest, KeysScrollByLineAndPageWithinTheDocument)
{
    // Focus sends the key presses below to the viewer; 200 paragraphs make the vertical bar
    // visible.
    LoadString(LongPage(200));
    Focus();
    ASSERT_TRUE(Viewer->VScrollBar()->Visible());
    // A page step is the panel height less one 16-pixel line, the amount each arrow key moves.
    const int Page = Viewer->VScrollBar()->LargeChange;
    EXPECT_EQ(Page, Viewer->PaintPanel()->Height() - 16);
    struct TStep {
        int Key;
        int Expected; // -1: the last position
    };
    // Trace: 16, 32, back to 16, 16+Page, 16, then Page Up again clamps at 0 and Up stays there;
    // End goes to MaxPos, where Down and Page Down stay; Home returns to 0.
    const TStep Steps[] = {
        {VK_DOWN, 16}, {VK_DOWN, 32}, {VK_UP, 16},   {VK_NEXT, 16 + Page}, {VK_PRIOR, 16}, {VK_PRIOR, 0},
        {VK_UP, 0},    {VK_END, -1},  {VK_DOWN, -1}, {VK_NEXT, -1},        {VK_HOME, 0},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Key);
        ASSERT_TRUE(PressKey(S.Key));
        const int Want = S.Expected < 0 ? MaxPos() : S.Expected;
        EXPECT_EQ(Pos(), Want);
        // The viewer position, the section list's YOff and the bar's Position must agree after
        // every step.
        EXPECT_EQ(Viewer->SectionList()->YOff, Want);
        EXPECT_EQ(Viewer->VScrollBar()->Position(), Want);
    }
}

TEST_F(HtmlViewTest, OneLineScrollPaintsWhatAFullRepaintPaints)
{
    LoadString(LongPage(60));
    Focus();
    // Two line steps scroll by 32 pixels; the image captured then must match a full repaint pixel
    // for pixel.
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    const TDibImage Scrolled = CaptureWindowImage(Viewer->PaintPanel()->Handle());
    Viewer->PaintPanel()->Invalidate();
    const TDibImage Fresh = CaptureWindowImage(Viewer->PaintPanel()->Handle());
    ASSERT_EQ(Scrolled.Pixels.size(), Fresh.Pixels.size());
    EXPECT_TRUE(Scrolled.Pixels == Fresh.Pixels);
}

TEST_F(HtmlViewTest, HorizontalKeysMoveWithinTheWidestLine)
{
    // The 300-character preformatted line is wider than the view, which forces the horizontal bar;
    // one Right step moves 15 pixels and two Left steps clamp at 0.
    LoadString("<pre>" + std::string(300, 'W') + "</pre>" + LongPage(5));
    Focus();
    ASSERT_TRUE(Viewer->HScrollBar()->Visible());
    PressKey(VK_RIGHT);
    EXPECT_EQ(Viewer->HScrollPosition(), 15);
    PressKey(VK_LEFT);
    PressKey(VK_LEFT);
    EXPECT_EQ(Viewer->HScrollPosition(), 0);
}

TEST_F(HtmlViewTest, ScrollBarArrowsAndTrackScroll)
{
    LoadString(LongPage(200));
    T32ScrollBar* Bar = Viewer->VScrollBar();
    ASSERT_TRUE(Bar->Visible());
    const int Page = Bar->LargeChange;
    // Clicks land 3 pixels from the bar's ends on the arrows; the track click sits one bar width
    // plus 4 above the bottom, just above the lower arrow.
    ClickControl(Bar, Bar->Width() / 2, Bar->Height() - 3); // lower arrow
    EXPECT_EQ(Pos(), 16);
    // Clicking the bar also gives the viewer the focus.
    EXPECT_TRUE(Viewer->Focused());
    ClickControl(Bar, Bar->Width() / 2, Bar->Height() - Bar->Width() - 4); // track below the thumb
    EXPECT_EQ(Pos(), 16 + Page);
    // The upper arrow takes one line back: 16 + Page - 16 = Page.
    ClickControl(Bar, Bar->Width() / 2, 3); // upper arrow
    EXPECT_EQ(Pos(), Page);
    EXPECT_EQ(Viewer->SectionList()->YOff, Page);
}

TEST_F(HtmlViewTest, ThumbTrackKeepsPositionsBeyondSixteenBits)
{
    LoadString(TallPrePage(5000));
    ASSERT_GT(Viewer->DocHeight(), 70000);
    // 70001 does not fit in 16 bits; scTrack must still land on it exactly. For scBottom and scTop
    // the second argument is 0 and the position goes to MaxPos and 0.
    Viewer->VScrollNotify(scTrack, 70001);
    EXPECT_EQ(Pos(), 70001);
    Viewer->VScrollNotify(scBottom, 0);
    EXPECT_EQ(Pos(), MaxPos());
    Viewer->VScrollNotify(scTop, 0);
    EXPECT_EQ(Pos(), 0);
}

TEST_F(HtmlViewTest, JumpToAnchorScrollsToTheFirstOfItsName)
{
    LoadString("<p>top</p>" + LongPage(100, 50) + "<a name=\"MARK\">second</a><p>x</p>");
    // The name was written as "MARK" and the jumps below use "mark" and "#Mark", so the lookup
    // ignores case and a leading "#".
    const int I = Viewer->NameList()->IndexOf("MARK");
    ASSERT_GE(I, 0);
    auto* Section = dynamic_cast<TSectionBase*>(Viewer->NameList()->Objects(I));
    ASSERT_NE(Section, nullptr);
    for (const char* Name : {"mark", "#Mark"}) {
        Viewer->ScrollTo(0);
        EXPECT_TRUE(Viewer->JumpToAnchor(Name));
        // A jump puts the top of the anchor's section at the top of the view.
        EXPECT_EQ(Pos(), Section->StartY);
    }
    EXPECT_GT(Pos(), 0);
    const int Before = Pos();
    // An unknown name, an empty name and a bare "#" all return false and leave the position where
    // it was.
    EXPECT_FALSE(Viewer->JumpToAnchor("nowhere"));
    EXPECT_FALSE(Viewer->JumpToAnchor(""));
    EXPECT_FALSE(Viewer->JumpToAnchor("#"));
    EXPECT_EQ(Pos(), Before);
}

TEST_F(HtmlViewTest, FileNameWithDestinationJumpsAfterLoading)
{
    const std::string File = WriteFile("anchors.html", LongPage(100, 60));
    // The "#mark" fragment is applied once the file has loaded, while the current file is reported
    // without it.
    Viewer->LoadFromFile(File + "#mark");
    EXPECT_GT(Pos(), 0);
    EXPECT_EQ(Viewer->GetCurrentFile(), ExpandFileName(File));
}

TEST_F(HtmlViewTest, SamplePageLoadsWithItsAnchor)
{
    Viewer->LoadFromFile(DataDir + "sample.html#end");
    EXPECT_EQ(Viewer->GetDocumentTitle(), "Sample page");
    EXPECT_GE(Viewer->NameList()->IndexOf("END"), 0);
    EXPECT_GT(Pos(), 0);
    // The anchor sits near the end, so the jump clamps to MaxPos instead of reaching the anchor's
    // own StartY.
    EXPECT_EQ(Pos(), MaxPos()); // the anchor is near the end: the view stops at the last page
}

TEST_F(HtmlViewTest, ReloadingTheSameFileStaysAnotherFileStartsAtTheTop)
{
    const std::string A = WriteFile("same.html", LongPage(100));
    const std::string B = WriteFile("other.html", LongPage(100));
    Viewer->LoadFromFile(A);
    Viewer->ScrollTo(600);
    // Reloading the same path keeps the scroll position of 600; a different file starts at the
    // top.
    Viewer->LoadFromFile(A);
    EXPECT_EQ(Pos(), 600);
    EXPECT_EQ(Viewer->SectionList()->YOff, 600);
    Viewer->LoadFromFile(B);
    EXPECT_EQ(Pos(), 0);
    EXPECT_EQ(Viewer->SectionList()->YOff, 0);
}

// ---- Resizing and reformatting ------------------------------------------------------------------

TEST_F(HtmlViewTest, WidthChangeReflowsAndKeepsTheTopLine)
{
    LoadString(LongPage(150));
    Viewer->ScrollTo(1000);
    // The position is taken as a block and offset, so the view can keep the same top line across
    // the reflows below.
    const TViewPosition Before = Viewer->GetPosition();
    const int Height = Viewer->DocHeight();
    Viewer->SetBounds(0, 0, 200, 300);
    // At 200 pixels the paragraphs wrap into more lines; going back to 400 restores the original
    // height, and the top line stays the same both times.
    EXPECT_GT(Viewer->DocHeight(), Height); // narrower: paragraphs wrap
    EXPECT_EQ(Viewer->GetPosition(), Before);
    Viewer->SetBounds(0, 0, 400, 300);
    EXPECT_EQ(Viewer->DocHeight(), Height);
    EXPECT_EQ(Viewer->GetPosition(), Before);
}

TEST_F(HtmlViewTest, HeightChangeKeepsTheLayoutAndReclampsThePosition)
{
    LoadString(LongPage(40));
    // End is pressed again after focusing and processing messages, so the view sits at its last
    // position before the resize.
    PressKey(VK_END);
    Viewer->SetFocus();
    ProcessMessages();
    PressKey(VK_END);
    const int Height = Viewer->DocHeight();
    const int Widest = Viewer->MaxWidth();
    // A height-only change keeps DocHeight and MaxWidth as they were, so nothing is laid out
    // again, but the position is clamped to the new MaxPos.
    Viewer->SetBounds(0, 0, 400, 500);
    EXPECT_EQ(Viewer->DocHeight(), Height);
    EXPECT_EQ(Viewer->MaxWidth(), Widest);
    EXPECT_EQ(Pos(), MaxPos());
}

TEST_F(HtmlViewTest, ShortDocumentHidesTheBarAndScrollsToTop)
{
    LoadString(LongPage(100));
    Viewer->ScrollTo(500);
    LoadString("<p>short</p>");
    EXPECT_FALSE(Viewer->VScrollBar()->Visible());
    EXPECT_EQ(Pos(), 0);
    // 398 is the 400-pixel control less a 1-pixel inset on each side, with no room taken by a
    // vertical bar.
    EXPECT_EQ(Viewer->PaintPanel()->Width(), 398);
    Viewer->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(Pos(), 0);
    EXPECT_FALSE(Viewer->VScrollBar()->Visible());
}

// The saved position keeps offsets into a block taller than 65535 pixels.
TEST_F(HtmlViewTest, ReformatKeepsOffsetsIntoVeryTallBlocks)
{
    // At 60 pixels with a 48-point font each "ab" gets its own tall line, so scrolling to 70000
    // lands more than 65535 pixels into the single tall paragraph.
    Viewer->SetBounds(0, 0, 60, 300);
    Viewer->SetDefFontSize(48);
    LoadString(TallBlockPage());
    Viewer->ScrollTo(70000);
    const TViewPosition P = Viewer->GetPosition();
    EXPECT_GT(P.Offset, 65535);
    // Neither Reformat nor SetViewImages changes the pixel position here; the font change can
    // change line heights, so only the block index and a large offset are checked.
    Viewer->Reformat();
    EXPECT_EQ(Pos(), 70000);
    Viewer->SetViewImages(true);
    EXPECT_EQ(Pos(), 70000);
    Viewer->SetDefFontName("Arial");
    EXPECT_EQ(Viewer->GetPosition().Index, P.Index);
    EXPECT_GT(Viewer->GetPosition().Offset, 65535);
}

TEST_F(HtmlViewTest, PositionRoundTripsBlockIndexAndOffset)
{
    LoadString(LongPage(120));
    // MaxPos is included so the last position also round-trips; between saving and restoring, the
    // view is moved to 0 so that SetPosition has to do the work.
    for (int Y : {0, 37, 900, MaxPos()}) {
        Viewer->ScrollTo(Y);
        const TViewPosition P = Viewer->GetPosition();
        Viewer->ScrollTo(0);
        Viewer->SetPosition(P);
        EXPECT_EQ(Pos(), Y);
    }
    Viewer->ScrollTo(50);
    // Block index 1<<20 does not exist, so the position set just before stays.
    Viewer->SetPosition(TViewPosition{1 << 20, 0}); // no such block: ignored
    EXPECT_EQ(Pos(), 50);
}

// On a window lower than one line, Page Down must still move down.
TEST_F(HtmlViewTest, PageChangeIsAtLeastOneOnATinyWindow)
{
    LoadString(LongPage(50));
    // With a 12-pixel control the panel is 10 pixels high and 10 - 16 would give a negative page
    // step; the step is held at no less than 1.
    Viewer->SetBounds(0, 0, 400, 12);
    EXPECT_GE(Viewer->VScrollBar()->LargeChange, 1);
    Viewer->ScrollTo(100);
    Focus();
    PressKey(VK_NEXT);
    EXPECT_GT(Pos(), 100);
    PressKey(VK_PRIOR);
    EXPECT_LE(Pos(), 100);
}

// ---- The image page ---------------------------------------------------------------------------------

TEST_F(HtmlViewTest, PicturePageWritesTheWholeNameEscaped)
{
    // The names have an apostrophe, double quotes, an ampersand, angle brackets and a
    // 300-character directory.
    const std::string LongDir(300, 'd');
    const std::string Names[] = {
        "/tmp/plain.gif",
        "/tmp/it's \"quoted\".png",
        "/tmp/a&b <c>.jpg",
        "/tmp/" + LongDir + "/picture.bmp",
    };
    for (const auto& Name : Names) {
        SCOPED_TRACE(Name);
        const std::string Page = THTMLViewer::PicturePageMarkup(Name);
        EXPECT_EQ(Page.find('"', 10), Page.size() - 2); // the only other quote closes the value
        TSectionList Doc(nullptr, nullptr);
        // Parsing the markup back and comparing Source with the original name shows that the
        // escaping round-trips.
        THtmlParser().HtmlParseBuffer(&Doc, nullptr, Page.data(), Page.size());
        ASSERT_GT(Doc.Count(), 0);
        auto* S = dynamic_cast<TSection*>(Doc.Block(0));
        ASSERT_NE(S, nullptr);
        ASSERT_EQ(S->Images.Count(), 1);
        EXPECT_EQ(S->Images.Image(0)->Source, Name);
    }
}

TEST_F(HtmlViewTest, LoadPictureFileShowsTheImageOfThatName)
{
    // The directory name has an ampersand and quotes, the file name is 200 characters long, and
    // the file holds only the six GIF signature bytes.
    const std::string Dir = MakeTempDir("pics & \"more\"");
    const std::string File = Dir + "/" + std::string(200, 'p') + ".gif";
    WriteFileBytes(File, "GIF89a");
    Viewer->LoadPictureFile(File);
    EXPECT_EQ(Viewer->CurrentKind(), TLoadKind::Image);
    EXPECT_EQ(Viewer->GetCurrentFile(), ExpandFileName(File));
    auto* S = dynamic_cast<TSection*>(Viewer->SectionList()->Block(0));
    ASSERT_NE(S, nullptr);
    ASSERT_EQ(S->Images.Count(), 1);
    EXPECT_EQ(S->Images.Image(0)->Source, File);
}

// ---- History positions ------------------------------------------------------------------------------

TEST_F(HtmlViewTest, HistoryStepRemembersTheFullPosition)
{
    Viewer->SetBounds(0, 0, 60, 300);
    Viewer->SetDefFontSize(48);
    const std::string A = WriteFile("a.html", TallBlockPage());
    const std::string B = WriteFile("b.html", "<p>b</p>");
    // History keeps up to five entries, newest first, so after loading B it lists B then A.
    Viewer->SetHistoryMaxCount(5);
    Viewer->LoadFromFile(A);
    Viewer->ScrollTo(70000);
    const TViewPosition P = Viewer->GetPosition();
    Viewer->LoadFromFile(B);
    ASSERT_EQ(Viewer->History()->Count(), 2);
    EXPECT_EQ(Viewer->History()->Strings(0), ExpandFileName(B));
    EXPECT_EQ(Viewer->History()->Strings(1), ExpandFileName(A));
    // Entry 1 holds A's position at the moment B replaced it, including an offset larger than 16
    // bits.
    auto* Old = Viewer->PositionHistory()->ItemAs<PositionObj>(1);
    EXPECT_EQ(Old->Position, P);
    EXPECT_GT(Old->Position.Offset, 65535);
    EXPECT_EQ(Old->Serial, 0);
}

// ---- Properties -----------------------------------------------------------------------------------------

TEST_F(HtmlViewTest, PropertySettersClampAndIgnore)
{
    // Out-of-range values are clamped: font size 3 becomes 6, cache counts are held between 0 and
    // 20, a 40-character font name is cut to 31 and a negative history count becomes 0.
    Viewer->SetDefFontSize(3);
    EXPECT_EQ(Viewer->DefFontSize(), 6);
    Viewer->SetImageCacheCount(50);
    EXPECT_EQ(Viewer->ImageCacheCount(), 20);
    Viewer->SetImageCacheCount(-4);
    EXPECT_EQ(Viewer->ImageCacheCount(), 0);
    Viewer->SetDefFontName(std::string(40, 'F'));
    EXPECT_EQ(Viewer->DefFontName().size(), 31u);
    Viewer->SetHistoryMaxCount(-1);
    EXPECT_EQ(Viewer->HistoryMaxCount(), 0);
    Viewer->SetBase("http://a/");
    // A second SetBase is ignored while the first base is still set.
    Viewer->SetBase("http://b/");
    EXPECT_EQ(Viewer->GetBase(), "http://a/");

    LoadString("<p>Some selectable text</p>");
    Viewer->SectionList()->SelB = 0;
    Viewer->SectionList()->SelE = 4;
    // A selection length of 5 leaves the selection end at 4, while 0 takes effect.
    Viewer->SetSelLength(5);
    EXPECT_EQ(Viewer->SectionList()->SelE, 4);
    Viewer->SetSelLength(0);
    EXPECT_EQ(Viewer->SelLength(), 0);
}

TEST_F(HtmlViewTest, FontSizeChangeRelaysTheDocument)
{
    LoadString(LongPage(20));
    const int Height = Viewer->DocHeight();
    // A larger default font makes the same paragraphs taller, so the document is laid out again.
    Viewer->SetDefFontSize(24);
    EXPECT_GT(Viewer->DocHeight(), Height);
}

// ---- Painting ---------------------------------------------------------------------------------------------

TEST_F(HtmlViewTest, PaintShowsBackgroundTextAndRuleWhereLayoutPutsThem)
{
    LoadString("<body bgcolor=\"#FFFFC0\"><p>HHHHHHHH HHHHHHHH</p><hr><p>after</p></body>");
    // The first section with the H text and the first horizontal rule are found by scanning the
    // blocks in order.
    TSectionList* Doc = Viewer->SectionList();
    TSectionBase* Text = nullptr;
    THorzLine* Rule = nullptr;
    for (int I = 0; I < Doc->Count(); ++I) {
        auto* S = dynamic_cast<TSection*>(Doc->Block(I));
        if (!Text && S && S->Text().find("HHH") != std::string::npos)
            Text = S;
        if (!Rule)
            Rule = dynamic_cast<THorzLine*>(Doc->Block(I));
    }
    ASSERT_TRUE(Text && Rule);
    auto Image = RenderControl(Viewer);
    ASSERT_TRUE(Image);
    // Background from the document's BODY colour, away from any text.
    EXPECT_EQ(PixelAt(Image.get(), 300, 250), RGB(0xFF, 0xFF, 0xC0));
    // Text starts at the 10-pixel margin inside the 1-pixel inset: ink in the first line's band
    // right of x = 11 and none left of it.
    auto Dark = [&](int X, int Y) {
        // A pixel counts as ink when its three channels add up to less than 3 * 128.
        const TColor C = PixelAt(Image.get(), X, Y);
        return GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 128;
    };
    // The 1 added converts layout Y to control Y across the 1-pixel inset; the scan goes column by
    // column and stops at the first column with ink in the text's band.
    const int Top = 1 + Text->StartY, Bottom = Top + Text->SectionHeight;
    int FirstInk = -1;
    for (int X = 0; X < 200 && FirstInk < 0; ++X)
        for (int Y = Top; Y < Bottom; ++Y)
            if (Dark(X, Y)) {
                FirstInk = X;
                break;
            }
    EXPECT_GE(FirstInk, 11);
    EXPECT_LE(FirstInk, 14);
    // The rule crosses the page at its layout place.
    bool RuleFound = false;
    // Any pixel at x = 200 inside the rule's band that differs from the body colour counts as the
    // rule.
    for (int Y = 1 + Rule->StartY; Y < 1 + Rule->StartY + Rule->SectionHeight && !RuleFound; ++Y)
        RuleFound = PixelAt(Image.get(), 200, Y) != RGB(0xFF, 0xFF, 0xC0);
    EXPECT_TRUE(RuleFound);
}

TEST_F(HtmlViewTest, DefaultFontColourPaintsTheText)
{
    Viewer->SetDefFontColor(clRed);
    // Size 7 makes the glyphs big enough that more than 50 pure red pixels fall in the 200 by 100
    // corner.
    LoadString("<body bgcolor=white><p><font size=7>HHHH</font></p>");
    auto Image = RenderControl(Viewer);
    int Red = 0;
    for (int Y = 0; Y < 100; ++Y)
        for (int X = 0; X < 200; ++X)
            Red += PixelAt(Image.get(), X, Y) == clRed;
    EXPECT_GT(Red, 50);
}

TEST_F(HtmlViewTest, PaintFollowsTheScrollPosition)
{
    LoadString("<body bgcolor=white>" + LongPage(80));
    auto Top = RenderControl(Viewer);
    Viewer->ScrollTo(200);
    // ProcessMessages lets the scrolled view repaint before it is rendered again.
    ProcessMessages();
    auto Moved = RenderControl(Viewer);
    // Row 220 of the top view is row 20 after scrolling by 200.
    int Same = 0;
    // Columns 1 to 379 give 379 comparisons, and every one must match.
    for (int X = 1; X < 380; ++X)
        Same += PixelAt(Top.get(), X, 220) == PixelAt(Moved.get(), X, 20);
    EXPECT_EQ(Same, 379);
}

TEST_F(HtmlViewTest, BackgroundComesFromTheDocumentOrTheDefault)
{
    struct TCase {
        const char* Html;
        TColor Expected;
    };
    // The default background shows only when the page sets no BODY colour; named and hex colours
    // both override it.
    Viewer->SetDefBackground(RGB(0xC0, 0xDC, 0xC0));
    const TCase Cases[] = {
        {"<p>no colour of its own</p>", RGB(0xC0, 0xDC, 0xC0)},
        {"<body bgcolor=\"#203040\"><p>x</p></body>", RGB(0x20, 0x30, 0x40)},
        {"<body bgcolor=red><p>x</p></body>", RGB(0xFF, 0, 0)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Html);
        LoadString(C.Html);
        auto Image = RenderControl(Viewer);
        EXPECT_EQ(PixelAt(Image.get(), 200, 200), C.Expected);
        // Row 298, just above the bottom inset, shows the panel's background reaching the edge.
        EXPECT_EQ(PixelAt(Image.get(), 1, 299 - 1), C.Expected); // the panel reaches the inset
    }
}

TEST_F(HtmlViewTest, FrameFollowsBorderStyleAndFocus)
{
    struct TCase {
        THTMLBorderStyle Style;
        bool Focused;
        bool Framed;
    };
    const TCase Cases[] = {
        {htFocused, true, true},
        {htFocused, false, false},
        {htSingle, false, true},
        {htNone, true, false},
    };
    Viewer->SetDefBackground(clWhite);
    LoadString("<p>x</p>");
    TButton* Other = new TButton(Form);
    Other->SetParent(Form);
    // The button at x = 405 lies right of the 400-pixel viewer and is there only to take the focus
    // away.
    Other->SetBounds(405, 0, 10, 10);
    for (const auto& C : Cases) {
        // The trace value encodes the style times ten plus the focus flag, so each case is
        // identified.
        SCOPED_TRACE(static_cast<int>(C.Style) * 10 + C.Focused);
        Viewer->SetBorderStyle(C.Style);
        Viewer->Reformat(); // the inset changes at the next layout
        if (C.Focused)
            Viewer->SetFocus();
        else
            Other->SetFocus();
        ProcessMessages();
        auto Image = RenderControl(Viewer);
        // Column 0 is the frame: the button text colour when framed, otherwise the white
        // background reaches the edge and the panel starts at x = 0.
        const TColor Edge = PixelAt(Image.get(), 0, 150);
        if (C.Framed)
            EXPECT_EQ(Edge, GetSysColor(COLOR_BTNTEXT));
        else
            EXPECT_EQ(Edge, clWhite);
        EXPECT_EQ(Viewer->PaintPanel()->Left(), C.Style == htNone ? 0 : 1);
    }
}

TEST_F(HtmlViewTest, ScrollBarsStyleDecidesWhichBarsShow)
{
    LoadString("<pre>" + std::string(300, 'W') + "</pre>" + LongPage(100));
    struct TCase {
        TScrollStyle Style;
        bool Vert, Horz;
    };
    const TCase Cases[] = {
        {ssBoth, true, true},
        {ssVertical, true, false},
        {ssHorizontal, false, true},
        {ssNone, false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Style));
        Viewer->SetScrollBars(C.Style);
        EXPECT_EQ(Viewer->VScrollBar()->Visible(), C.Vert);
        EXPECT_EQ(Viewer->HScrollBar()->Visible(), C.Horz);
        // Each visible bar takes 16 pixels from the panel, on top of the 2 pixels of inset.
        EXPECT_EQ(Viewer->PaintPanel()->Width(), C.Vert ? 400 - 2 - 16 : 398);
        EXPECT_EQ(Viewer->PaintPanel()->Height(), C.Horz ? 300 - 2 - 16 : 298);
    }
}

TEST_F(HtmlViewTest, ClearEmptiesTheView)
{
    LoadString("<title>T</title><base href=\"http://x/\">" + LongPage(100, 3));
    Viewer->ScrollTo(400);
    // Clear also drops the anchors, title and base, hides the bar and resets YOff, and the control
    // then paints white.
    Viewer->Clear();
    EXPECT_EQ(Viewer->SectionList()->Count(), 0);
    EXPECT_EQ(Viewer->NameList()->Count(), 0);
    EXPECT_EQ(Viewer->GetDocumentTitle(), "");
    EXPECT_EQ(Viewer->GetBase(), "");
    EXPECT_FALSE(Viewer->VScrollBar()->Visible());
    EXPECT_EQ(Viewer->SectionList()->YOff, 0);
    auto Image = RenderControl(Viewer);
    EXPECT_EQ(PixelAt(Image.get(), 200, 20), clWhite);
}

TEST_F(HtmlViewTest, AnchorInATableTooWideToShowLeadsNowhere)
{
    std::vector<std::string> Errors;
    // The handler collects process errors so the test can count them; it is removed at the end.
    SetProcessErrorHandler([&](const std::string& M) { Errors.push_back(M); });
    // One cell plus 30 more gives 31 columns, so the table is dropped together with its anchor and
    // its form input.
    std::string Html = "<p>top<table><tr><td><a name=inside>x</a><form><input type=text></form>";
    for (int I = 0; I < 30; ++I)
        Html += "<td>c";
    LoadString(Html + "</table><a name=after>after</a>");
    EXPECT_EQ(Errors, std::vector<std::string>{"Table has too many Columns"});
    EXPECT_FALSE(Viewer->JumpToAnchor("inside"));
    EXPECT_TRUE(Viewer->JumpToAnchor("after"));
    EXPECT_EQ(Viewer->SectionList()->AllFormControls.Count(), 0);
    // A relayout after the table has been dropped reports no second error.
    Viewer->Reformat();
    ProcessMessages();
    EXPECT_EQ(Errors.size(), 1u);
    SetProcessErrorHandler(nullptr);
}

} // namespace
