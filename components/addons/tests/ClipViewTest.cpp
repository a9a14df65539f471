/*
 * Exercises a clipboard viewer control that shows the clipboard's current contents as one child
 * control: a read-only memo for text, unknown data and non-control components, a centred image for
 * bitmaps and icons, a palette grid for palettes, or a copy of a copied control. SetUp places a
 * borderless 200 x 150 viewer on a shown form and counts its OnChange calls. Each test then
 * changes the clipboard, either through the helpers here or through the clipboard object, and
 * checks the viewer's child, its stored view format and the change count, sometimes by rendering
 * pixels. A second chain window, TOtherViewer, checks that recreating or deleting the viewer keeps
 * the clipboard viewer chain whole.
 */
#include "components/addons/ClipView.h"
#include "components/addons/AdHelpersVcl.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdit.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/testing/FormTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

HPALETTE MakePalette(int Count)
{
    // The zero-filled buffer holds the LOGPALETTE header plus room for Count entries, since the
    // struct itself declares its entry array inline.
    std::vector<char> Buffer(sizeof(LOGPALETTE) + std::size_t(Count) * sizeof(PALETTEENTRY), 0);
    auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = static_cast<WORD>(Count);
    for (int I = 0; I < Count; ++I)
        Log->palPalEntry[I] = PALETTEENTRY{BYTE(I * 15), BYTE(255 - I * 15), BYTE(I * 7), 0};
    // The caller owns the returned handle; PutPalette hands it to the clipboard.
    return CreatePalette(Log);
}

// The raw SetClipboardData call needs the clipboard opened, so it is wrapped in Open and Close;
// Clear first drops whatever was there, leaving the palette as the only format.
void PutPalette(int Count)
{
    Clipboard()->Open();
    Clipboard()->Clear();
    SetClipboardData(CF_PALETTE, MakePalette(Count));
    Clipboard()->Close();
}

// Puts a W x H bitmap of one solid colour on the clipboard; tests locate it by its colour once it
// has been centred.
void PutBitmap(int W, int H, TColor Colour)
{
    TBitmap B;
    B.SetSize(W, H);
    B.Canvas()->Brush()->SetColor(Colour);
    B.Canvas()->FillRect(Rect(0, 0, W, H));
    Clipboard()->Assign(&B);
}

// A viewer window outside the component that records the chain messages and passes them on.
struct TOtherViewer {
    // Set by AllocateHWnd; this window joins the chain in the constructor and leaves in the
    // destructor.
    HWND Wnd = nullptr;
    // The window that was first in the chain when this one joined; notifications are forwarded to
    // it.
    HWND Next = nullptr;
    // Counts WM_DRAWCLIPBOARD notifications that reached this window.
    int Draws = 0;
    TOtherViewer()
    {
        Wnd = AllocateHWnd([this](TMessage& M) {
            // A chain member must pass the change notice on, or every window after it, the
            // component included, would miss it.
            if (M.Msg == WM_DRAWCLIPBOARD) {
                ++Draws;
                if (Next)
                    SendMessage(Next, M.Msg, M.WParam, M.LParam);
            } else if (M.Msg == WM_CHANGECBCHAIN) {
                // When the window that is leaving is our successor, its own successor (LParam)
                // takes its place; otherwise the notice travels on down the chain.
                if (reinterpret_cast<HWND>(M.WParam) == Next)
                    Next = reinterpret_cast<HWND>(M.LParam);
                else if (Next)
                    SendMessage(Next, M.Msg, M.WParam, M.LParam);
            }
            M.Result = DefWindowProc(Wnd, M.Msg, M.WParam, M.LParam);
        });
        // SetClipboardViewer puts this window at the head of the chain and returns the previous
        // head, which becomes Next.
        Next = SetClipboardViewer(Wnd);
    }
    ~TOtherViewer()
    {
        // Leaving tells the chain that Next now follows whatever came before this window.
        ChangeClipboardChain(Wnd, Next);
        DeallocateHWnd(Wnd);
    }
};

class ClipViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The icon format is registered once per process; AnIconShowsItsPicture stores icon bytes
        // under it.
        if (!IconClipboardFormat)
            RegisterIconClipboardFormat();
        // Starts each test with an empty clipboard, so the first copy in a test is a real change.
        Clipboard()->Clear();
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 240);
        Viewer = new TClipboardViewer(Form);
        // With no border the client area equals the 200 x 150 bounds, which the centring checks
        // rely on, e.g. (200 - 40) / 2 = 80.
        Viewer->SetBorderStyle(bsNone);
        Viewer->SetBounds(0, 0, 200, 150);
        Viewer->SetParent(Form);
        Viewer->OnChange = [this](TObject*) { ++Changes; };
        Form->Show();
        ProcessMessages();
    }
    void TearDown() override
    {
        Form->BeforeDestruction();
        // The viewer has Form as its owner, so it is freed along with Form.
        delete Form;
    }
    // Null when there is no view or when the view is of another type.
    template <typename T> T* ViewAs() { return dynamic_cast<T*>(Viewer->View()); }
    TWindowTest Fixture;
    TForm* Form = nullptr;
    TClipboardViewer* Viewer = nullptr;
    int Changes = 0;
};

} // namespace

TEST_F(ClipViewTest, AnEmptiedClipboardLeavesNoChild)
{
    Clipboard()->SetAsText("something");
    ASSERT_NE(Viewer->View(), nullptr);
    // Reset so that only the Clear below is counted.
    Changes = 0;
    Clipboard()->Clear();
    EXPECT_EQ(Viewer->View(), nullptr);
    EXPECT_EQ(Viewer->ControlCount(), 0);
    EXPECT_EQ(Viewer->ViewFormat(), cvEmpty);
    EXPECT_EQ(Changes, 1);
    // The next copy shows again and leaves the empty state.
    Clipboard()->SetAsText("back");
    EXPECT_EQ(Viewer->ViewFormat(), cvDefault);
    ASSERT_NE(ViewAs<TMemo>(), nullptr);
}

TEST_F(ClipViewTest, TextShowsReadOnlyWithBothScrollBars)
{
    Clipboard()->SetAsText("first line\r\nsecond line");
    auto* Memo = ViewAs<TMemo>();
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Viewer->ControlCount(), 1);
    EXPECT_EQ(Memo->Text(), "first line\r\nsecond line");
    EXPECT_TRUE(Memo->ReadOnly());
    EXPECT_EQ(Memo->ScrollBars(), ssBoth);
    EXPECT_EQ(Memo->Align(), alClient);
    EXPECT_EQ(Memo->Width(), Viewer->ClientWidth());
    // Rendered: dark text on the window colour near the top left.
    auto Image = RenderControl(Viewer);
    // Looks for any pure black pixel in the top left 60 x 14 area as evidence that the text was
    // drawn.
    bool Ink = false;
    for (int Y = 0; Y < 14 && !Ink; ++Y)
        for (int X = 0; X < 60 && !Ink; ++X)
            Ink = (PixelAt(Image.get(), X, Y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(Ink);
}

TEST_F(ClipViewTest, OemTextShowsInTheTerminalFont)
{
    Clipboard()->SetAsText("C:\\>dir");
    // Choosing OEM text rebuilds the memo in the Terminal font; ParentFont is off so the viewer's
    // font does not replace it.
    Viewer->SetViewFormat(cvOemText);
    EXPECT_EQ(Viewer->ViewFormat(), cvOemText);
    auto* Memo = ViewAs<TMemo>();
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->Font()->Name(), "Terminal");
    EXPECT_FALSE(Memo->ParentFont());
    EXPECT_EQ(Memo->Lines()->Strings(0), "C:\\>dir");
}

TEST_F(ClipViewTest, ABitmapShowsCentredInAPicture)
{
    PutBitmap(40, 30, clRed);
    auto* Image = ViewAs<TImage>();
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Viewer->ViewFormat(), cvDefault);
    EXPECT_EQ(Image->Width(), 40);
    EXPECT_EQ(Image->Height(), 30);
    // 40 x 30 in 200 x 150 gives Left 80 and Top 60, so the pixel (100, 75) falls inside the red
    // image and (5, 5) falls on the window colour.
    EXPECT_EQ(Image->Left(), (200 - 40) / 2);
    EXPECT_EQ(Image->Top(), (150 - 30) / 2);
    auto Shot = RenderControl(Viewer);
    EXPECT_EQ(PixelAt(Shot.get(), 100, 75) & 0xFFFFFF, TColor(clRed));
    EXPECT_EQ(PixelAt(Shot.get(), 5, 5) & 0xFFFFFF, ColorToRGB(clWindow) & 0xFFFFFF);
    // A larger viewer centres it again.
    Viewer->SetBounds(0, 0, 280, 200);
    EXPECT_EQ(Image->Left(), (280 - 40) / 2);
    EXPECT_EQ(Image->Top(), (200 - 30) / 2);
}

TEST_F(ClipViewTest, APaletteOfSixteenFillsANineByTwoGrid)
{
    PutPalette(16);
    // Cell (col, row) holds entry row * 9 + col, so (6, 1) is entry 15 and (7, 1) and (8, 1) point
    // past the 16 entries.
    auto* Grid = ViewAs<TPaletteGrid>();
    ASSERT_NE(Grid, nullptr);
    ASSERT_EQ(Grid->ClientWidth(), 200);
    EXPECT_EQ(Grid->EntryCount(), 16);
    EXPECT_EQ(Grid->ColCount(), 9); // (200 - 16) div 20
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->CellColor(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(Grid->CellColor(6, 1), RGB(15 * 15, 255 - 15 * 15, 15 * 7)); // entry 15
    EXPECT_EQ(Grid->CellColor(7, 1), NoTransparentColor);                  // entry 16
    EXPECT_EQ(Grid->CellColor(8, 1), NoTransparentColor);                  // entry 17

    // Cells with an entry can be chosen; the two without cannot, and (0, 0) always can.
    Grid->SetCol(3);
    Grid->SetRow(1);
    EXPECT_EQ(Grid->Col(), 3);
    // Columns 7 and 8 of row 1 have no entry, so moving there leaves Col at 3.
    Grid->SetCol(7);
    EXPECT_EQ(Grid->Col(), 3);
    Grid->SetCol(8);
    EXPECT_EQ(Grid->Col(), 3);

    // Rendered: the middle of a cell holds its entry's colour, a cell without one the grid colour.
    auto Shot = RenderControl(Grid);
    // Cells are 20 px square, so the middle of cell (2, 0) is (50, 10) and that of (7, 1) is (150,
    // 30).
    EXPECT_EQ(PixelAt(Shot.get(), 2 * 20 + 10, 10) & 0xFFFFFF, Grid->CellColor(2, 0));
    EXPECT_EQ(PixelAt(Shot.get(), 5 * 20 + 10, 20 + 10) & 0xFFFFFF, Grid->CellColor(5, 1));
    EXPECT_EQ(PixelAt(Shot.get(), 7 * 20 + 10, 20 + 10) & 0xFFFFFF, ColorToRGB(Grid->Color()) & 0xFFFFFF);
    // A narrower grid reflows.
    Viewer->SetBounds(0, 0, 116, 150);
    EXPECT_EQ(Grid->ColCount(), 5);
    EXPECT_EQ(Grid->RowCount(), 4);
}

TEST_F(ClipViewTest, APaletteGridKeepsItsOwnCopy)
{
    TPaletteGrid Grid(nullptr);
    HPALETTE P = MakePalette(256);
    Grid.SetPalette(P);
    // Deleting the caller's handle leaves the grid's copy intact: it still reports 256 entries and
    // holds another handle.
    DeleteObject(P);
    EXPECT_EQ(Grid.EntryCount(), 256);
    ASSERT_NE(Grid.GetPalette(), nullptr);
    EXPECT_NE(Grid.GetPalette(), P);
    // A null palette empties the grid, and every cell then reports NoTransparentColor.
    Grid.SetPalette(nullptr);
    EXPECT_EQ(Grid.EntryCount(), 0);
    EXPECT_EQ(Grid.GetPalette(), nullptr);
    EXPECT_EQ(Grid.CellColor(0, 0), NoTransparentColor);
}

TEST_F(ClipViewTest, ChoosingAFormatTheClipboardLacksFallsBackAtOnce)
{
    Clipboard()->SetAsText("only text");
    struct {
        TClipboardViewFormat Set, Stored;
    } const Cases[] = {
        {cvBitmap, cvDefault},  {cvPalette, cvDefault}, {cvEmpty, cvDefault},
        {cvUnknown, cvDefault}, {cvText, cvText},       {cvOemText, cvOemText},
    };
    // With only text present, a format the clipboard lacks is dropped to cvDefault within the
    // setter itself, while the text formats stay stored; the memo shows the text in every case.
    for (const auto& C : Cases) {
        Viewer->SetViewFormat(C.Set);
        EXPECT_EQ(Viewer->ViewFormat(), C.Stored) << int(C.Set);
        auto* Memo = ViewAs<TMemo>();
        ASSERT_NE(Memo, nullptr) << int(C.Set);
        EXPECT_EQ(Memo->Lines()->Strings(0), "only text");
        // Resets between cases so that each one starts from the default view.
        Viewer->SetViewFormat(cvDefault);
    }
}

TEST_F(ClipViewTest, AChosenFormatGoneFromTheClipboardFallsBack)
{
    PutBitmap(8, 8, clBlue);
    Viewer->SetViewFormat(cvBitmap);
    EXPECT_EQ(Viewer->ViewFormat(), cvBitmap);
    // Once the bitmap is gone, the stored cvBitmap falls back to cvDefault when the change
    // arrives.
    Clipboard()->SetAsText("now text");
    EXPECT_EQ(Viewer->ViewFormat(), cvDefault);
    EXPECT_NE(ViewAs<TMemo>(), nullptr);
}

TEST_F(ClipViewTest, AnUnknownFormatIsNamedAsSuch)
{
    // A newly registered format holding three bytes is something the viewer cannot show, so it
    // names it in a read-only memo.
    Clipboard()->SetAsBytes(static_cast<WORD>(RegisterClipboardFormat("Some Private Data")), "xyz");
    auto* Memo = ViewAs<TMemo>();
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->Lines()->Strings(0), "Cannot display. Data in Clipboard is in an unknown format.");
    EXPECT_TRUE(Memo->ReadOnly());
}

TEST_F(ClipViewTest, AnIconShowsItsPicture)
{
    TIconImage Face;
    Face.Image.Width = Face.Image.Height = 32;
    // Every pixel gets one colour, and the render check at the centre expects it back as clLime,
    // with a zero mask throughout.
    Face.Image.Pixels.assign(32 * 32, 0xFF00FF00);
    Face.Mask.assign(32 * 32, 0);
    TIcon Source;
    Source.SetImage(Face);
    Clipboard()->SetAsBytes(static_cast<WORD>(IconClipboardFormat), Source.SaveToBytes());
    // The unique_ptr takes ownership of the icon read back.
    std::unique_ptr<TIcon> Read(IconFromClipboard());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Width(), 32);
    auto* Image = ViewAs<TImage>();
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Image->Width(), 32);
    auto Shot = RenderControl(Viewer);
    EXPECT_EQ(PixelAt(Shot.get(), 100, 75) & 0xFFFFFF, TColor(clLime));
    // Without icon data nothing is read.
    Clipboard()->SetAsText("no icon");
    EXPECT_EQ(IconFromClipboard(), nullptr);
}

TEST_F(ClipViewTest, ACopiedControlShowsCentredAndStaysCentred)
{
    TForm Source(nullptr);
    auto* Button = new TButton(&Source);
    Button->SetName("Copied");
    // The source position (5, 5) is ignored: the copy in the viewer is centred at ((200 - 60) / 2,
    // (150 - 24) / 2) = (70, 63), and after the resize at (100, 83).
    Button->SetBounds(5, 5, 60, 24);
    Button->SetCaption("Press");
    Clipboard()->SetComponent(Button);
    auto* Shown = ViewAs<TButton>();
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown->Caption(), "Press");
    EXPECT_EQ(Shown->Parent(), Viewer);
    EXPECT_EQ(Shown->Left(), (200 - 60) / 2);
    EXPECT_EQ(Shown->Top(), (150 - 24) / 2);
    Viewer->SetBounds(0, 0, 260, 190);
    EXPECT_EQ(Shown->Left(), (260 - 60) / 2);
    EXPECT_EQ(Shown->Top(), (190 - 24) / 2);
    // Not a control: its stored form as text.
    TComponent Plain(nullptr);
    // A timer is not a control, so the viewer shows its stored text form instead.
    auto* Timer = new TTimer(&Plain);
    Timer->SetName("Ticker");
    Timer->SetInterval(250);
    Clipboard()->SetComponent(Timer);
    auto* Memo = ViewAs<TMemo>();
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->Lines()->Strings(0), "object Ticker: TTimer");
    EXPECT_NE(Memo->Lines()->Text().find("Interval = 250"), std::string::npos);
    // A single child: the button shown before has been replaced by the memo.
    EXPECT_EQ(Viewer->ControlCount(), 1);
}

TEST_F(ClipViewTest, AChangeByAnotherProgramReachesTheViewer)
{
    Clipboard()->SetAsText("ours");
    Changes = 0;
    // The change comes in through the viewer chain alone and still counts as exactly one change.
    SetClipboardTextFromOutside("from another program");
    EXPECT_EQ(Changes, 1);
    auto* Memo = ViewAs<TMemo>();
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->Lines()->Strings(0), "from another program");
}

TEST_F(ClipViewTest, DataOfAnotherProgramInAFormatItCannotShowIsNamedAsSuch)
{
    // Whatever the previous view was, the next change replaces it, also on screen.
    const std::function<void()> Previous[] = {
        [] { PutBitmap(120, 100, clRed); },
        [] { Clipboard()->SetAsText("text before"); },
        [] { SetClipboardTextFromOutside("outside text before"); },
    };
    // Each earlier view (a picture, our own text, outside text) is replaced by the unknown-format
    // memo, with exactly one change and one child.
    for (const auto& Put : Previous) {
        Put();
        ASSERT_NE(Viewer->View(), nullptr);
        Changes = 0;
        SetClipboardDataFromOutside("application/x-foo", "x");
        EXPECT_EQ(Changes, 1);
        EXPECT_EQ(Viewer->ViewFormat(), cvDefault);
        auto* Memo = ViewAs<TMemo>();
        ASSERT_NE(Memo, nullptr);
        EXPECT_EQ(Memo->Text(), "Cannot display. Data in Clipboard is in an unknown format.");
        EXPECT_TRUE(Memo->ReadOnly());
        EXPECT_EQ(Viewer->ControlCount(), 1);
    }
}

TEST_F(ClipViewTest, AReplacedPictureLeavesNothingBehindOnScreen)
{
    // The 120 x 100 bitmap spans (40, 25) to (159, 124) in the viewer.
    PutBitmap(120, 100, clRed);
    auto Shot = RenderControl(Viewer);
    ASSERT_EQ(PixelAt(Shot.get(), 100, 75) & 0xFFFFFF, TColor(clRed));
    const TColor Window = ColorToRGB(clWindow) & 0xFFFFFF;
    // A smaller picture: the rim of the larger one is gone.
    PutBitmap(20, 10, clBlue);
    Shot = RenderControl(Viewer);
    EXPECT_EQ(PixelAt(Shot.get(), 100, 75) & 0xFFFFFF, TColor(clBlue));
    EXPECT_EQ(PixelAt(Shot.get(), 50, 30) & 0xFFFFFF, Window);
    // An emptied clipboard: the viewer is blank.
    PutBitmap(120, 100, clRed);
    Shot = RenderControl(Viewer);
    ASSERT_EQ(PixelAt(Shot.get(), 100, 75) & 0xFFFFFF, TColor(clRed));
    Clipboard()->Clear();
    ASSERT_EQ(Viewer->View(), nullptr);
    Shot = RenderControl(Viewer);
    EXPECT_EQ(PixelAt(Shot.get(), 100, 75) & 0xFFFFFF, Window);
}

TEST_F(ClipViewTest, ARecreatedViewerRejoinsWithTheChainIntact)
{
    // Before and After show that each member hears one notice, wherever the viewer sits in the
    // chain.
    TOtherViewer Before; // joins after the viewer: first in the chain, passing on to it
    // Recreating gives the viewer a new window, which has to leave the chain and join it again.
    Viewer->RecreateWnd();
    ProcessMessages();
    TOtherViewer After;
    Changes = 0;
    Before.Draws = After.Draws = 0;
    Clipboard()->SetAsText("everyone hears");
    EXPECT_EQ(After.Draws, 1);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Before.Draws, 1);
    // Leaving takes the viewer out without cutting the others off.
    Viewer->SetParent(nullptr);
    // TearDown deletes only Form, so the viewer deleted here does not come up again.
    delete Viewer;
    Before.Draws = After.Draws = 0;
    Clipboard()->SetAsText("the rest still hear");
    EXPECT_EQ(After.Draws, 1);
    EXPECT_EQ(Before.Draws, 1);
}
