/*
 * Tests for the addon speed button and its glyph helper, in three layers: TAdButtonGlyph on its
 * own (glyph count, per-state images, caption fitting, layout arithmetic), the PaintButtonFrame
 * function, and TAdSpeedButton placed on a live form. In the form tests, mouse and keyboard
 * messages are sent to the control, which is then rendered so single pixels can be checked. The
 * helpers in the anonymous namespace build strips of coloured glyphs and read pixels back as plain
 * RGB. The fixture shows a fresh form for each test and frees it in TearDown; buttons made with
 * Add belong to that form and log their clicks into one shared vector. The later sections drive
 * drop-down menus through a menu tracker, load glyphs from registered resources, and check that a
 * button survives being written to form text and read back.
 */
#include "components/addons/AdCtrls.h"
#include "components/addons/AdHelpersVcl.h"

#include "platform/classes/FormReader.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Resources.h"
#include "platform/testing/ClassTesting.h"
#include "platform/testing/FormTesting.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Turns any colour, including system colours such as clBtnFace, into its plain RGB value. The top
// byte is masked off so the result compares equal with a pixel read from a canvas.
TColor Rgb(TColor Color)
{
    return ColorToRGB(Color) & 0xFFFFFF;
}

// A strip of glyphs of Size x Size, each filled with its colour; the bottom-left pixel of the
// strip is magenta, which makes magenta the transparent colour.
std::unique_ptr<TBitmap> GlyphStrip(int Size, const std::vector<TColor>& Colours)
{
    auto B = std::make_unique<TBitmap>();
    // The strip is as wide as Size times the number of colours, so its width-to-height ratio is
    // the glyph count the glyph object derives from it.
    B->SetSize(Size * static_cast<int>(Colours.size()), Size);
    for (std::size_t I = 0; I < Colours.size(); ++I) {
        B->Canvas()->Brush()->SetColor(Colours[I]);
        B->Canvas()->FillRect(Rect(int(I) * Size, 0, int(I + 1) * Size, Size));
    }
    // Set after the fills, so it overwrites the first glyph's corner. The glyph tests depend on
    // pixel (0, Size - 1) being fuchsia.
    B->Canvas()->SetPixels(0, Size - 1, clFuchsia);
    return B;
}

// MakeStateImage answers an index, or -1 when no image can be made, and StateImage maps that index
// to a bitmap. A null bitmap yields -1, which no masked Rgb value can equal, so the pixel check
// fails instead of crashing.
TColor ImagePixel(TAdButtonGlyph& G, TAdGlyphState State, int X, int Y)
{
    TBitmap* Image = G.StateImage(G.MakeStateImage(State));
    return Image ? Rgb(Image->Canvas()->Pixels(X, Y)) : TColor(-1);
}

} // namespace

// ---- The glyph object -------------------------------------------------------------------------
TEST(AdButtonGlyph, GlyphCountFollowsTheStripShape)
{
    // Each width that is a whole multiple of the height gives width / height glyphs, except 96 x
    // 16. That strip would hold six glyphs, more than the limit of five seen below, and the fresh
    // object's count stays 1.
    struct {
        int W, H, Count;
    } Cases[] = {{16, 16, 1}, {32, 16, 2}, {80, 16, 5}, {96, 16, 1}, {64, 16, 4}};
    for (const auto& C : Cases) {
        TAdButtonGlyph G;
        TBitmap B;
        B.SetSize(C.W, C.H);
        G.SetGlyph(&B);
        EXPECT_EQ(G.NumGlyphs(), C.Count) << C.W << "x" << C.H;
    }
    // A width that is no multiple of the height keeps the count set before.
    TAdButtonGlyph G;
    // 40 / 16 is not whole, so the 3 set here is what the assertion expects afterwards.
    G.SetNumGlyphs(3);
    TBitmap Odd;
    Odd.SetSize(40, 16);
    G.SetGlyph(&Odd);
    EXPECT_EQ(G.NumGlyphs(), 3);
}

TEST(AdButtonGlyph, ANarrowGlyphNeverGivesAZeroCount)
{
    TAdButtonGlyph G;
    TBitmap B;
    B.SetSize(0, 16); // width 0 is a multiple of every height
    G.SetGlyph(&B);
    EXPECT_GE(G.NumGlyphs(), 1);
    auto Canvas = std::make_unique<TBitmap>();
    Canvas->SetSize(40, 40);
    std::string Caption = "Text";
    TPoint GlyphPos;
    TRect TextBounds;
    // Margin and spacing are both -1, i.e. automatic, with a real caption. The call only has to
    // return; the assertion after it checks the state it leaves behind.
    G.LayoutGlyphAndCaption(Canvas->Canvas(), Rect(0, 0, 40, 40), GlyphPos, TextBounds, false, -1, -1,
                            blGlyphLeft, Caption); // divides by the count
    // A glyph of width 0 has no image for any state, so the index comes back as -1.
    EXPECT_EQ(G.MakeStateImage(gsUp), -1);
}

TEST(AdButtonGlyph, NumGlyphsIsClampedAndDropsTheMadeImages)
{
    TAdButtonGlyph G;
    auto Strip = GlyphStrip(16, {clRed, clGreen});
    G.SetGlyph(Strip.get());
    ASSERT_EQ(G.NumGlyphs(), 2);
    int Changes = 0;
    // Attached after SetGlyph, so only the count changes below are counted.
    G.OnChange = [&Changes](TObject*) { ++Changes; };
    // The up image is made here at the two-glyph width of 16, so the later check can see that it
    // was dropped.
    EXPECT_EQ(G.StateImage(G.MakeStateImage(gsUp))->Width(), 16);
    // Nine is clamped to the limit of five. The change of count fires OnChange once.
    G.SetNumGlyphs(9);
    EXPECT_EQ(G.NumGlyphs(), 5);
    EXPECT_EQ(Changes, 1);
    // Zero is ignored and the count stays 5. Neither this call nor setting 5 again fires OnChange,
    // as the check two lines below shows.
    G.SetNumGlyphs(0);
    EXPECT_EQ(G.NumGlyphs(), 5);
    G.SetNumGlyphs(5);
    EXPECT_EQ(Changes, 1);
    // With one glyph the whole 32-pixel strip is that glyph, so the up image is built again at
    // width 32 instead of the cached 16-pixel one being reused.
    G.SetNumGlyphs(1);
    EXPECT_EQ(G.StateImage(G.MakeStateImage(gsUp))->Width(), 32); // made again, at the new size
}

TEST(AdButtonGlyph, StateImagesOfATwoGlyphStrip)
{
    TAdButtonGlyph G;
    auto Strip = GlyphStrip(16, {clRed, clGreen});
    G.SetGlyph(Strip.get());
    // The transparent colour is taken from the strip's bottom-left pixel, which GlyphStrip made
    // fuchsia.
    EXPECT_EQ(G.TransparentColor(), clFuchsia);
    // Colours compare in the platform's 0x00BBGGRR order, so red reads 0x0000FF.
    EXPECT_EQ(ImagePixel(G, gsUp, 5, 5), 0x0000FF);
    EXPECT_EQ(G.MakeStateImage(gsDown), G.MakeStateImage(gsUp)); // fewer than three glyphs
    EXPECT_EQ(ImagePixel(G, gsDisabled, 5, 5), 0x008000);        // the second glyph
    EXPECT_EQ(ImagePixel(G, gsExclusive, 5, 5), 0x0000FF);       // no fourth glyph: the first
    // The grey image: (77 R + 150 G + 29 B) shr 8 of the first glyph; the transparent colour stays.
    const int Grey = (77 * 255) >> 8;
    EXPECT_EQ(ImagePixel(G, gsInactive, 5, 5), RGB(Grey, Grey, Grey));
    // Pixel (0, 15) is the fuchsia corner. The grey image keeps it unchanged as 0xFF00FF so it
    // stays transparent.
    EXPECT_EQ(ImagePixel(G, gsInactive, 0, 15), 0xFF00FF);
    // Made once: asking again answers the same image.
    EXPECT_EQ(G.MakeStateImage(gsInactive), G.MakeStateImage(gsInactive));
}

TEST(AdButtonGlyph, StateImagesOfAFiveGlyphStripCopyTheirOwnGlyphs)
{
    TAdButtonGlyph G;
    const std::vector<TColor> Colours = {clRed, clGreen, clBlue, clYellow, clNavy};
    auto Strip = GlyphStrip(8, Colours);
    G.SetGlyph(Strip.get());
    ASSERT_EQ(G.NumGlyphs(), 5);
    // Colours[S] uses the enum value as an index. The test therefore relies on each state's value
    // being its glyph's position in the strip: up 0, disabled 1, down 2, exclusive 3, inactive 4.
    const TAdGlyphState States[] = {gsUp, gsDisabled, gsDown, gsExclusive, gsInactive};
    for (TAdGlyphState S : States)
        EXPECT_EQ(ImagePixel(G, S, 4, 4), Colours[S]) << int(S);
}

TEST(AdButtonGlyph, DisabledImageOfASingleGlyphIsEmbossed)
{
    TAdButtonGlyph G;
    TBitmap B;
    // A single white glyph with a black square at (4, 4) to (7, 7); with one glyph the disabled
    // image has to be made from it, not copied.
    B.SetSize(16, 16);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(Rect(0, 0, 16, 16));
    B.Canvas()->Brush()->SetColor(clBlack);
    B.Canvas()->FillRect(Rect(4, 4, 8, 8));
    G.SetGlyph(&B);
    // Dark pixels become clBtnShadow, and a highlight copy sits one pixel down and right. So (4,
    // 4) is shadow, (8, 8) falls only inside the shifted copy and is highlight, and (12, 12) is
    // face.
    EXPECT_EQ(ImagePixel(G, gsDisabled, 4, 4), Rgb(clBtnShadow));
    EXPECT_EQ(ImagePixel(G, gsDisabled, 8, 8), Rgb(clBtnHighlight));
    EXPECT_EQ(ImagePixel(G, gsDisabled, 12, 12), Rgb(clBtnFace));
    // Drawn with clBtnFace transparent, so the background shows around the shape.
    TBitmap Dest;
    Dest.SetSize(16, 16);
    Dest.Canvas()->Brush()->SetColor(clYellow);
    Dest.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // DrawGlyphImage answers the drawn size. The embossed image treats clBtnFace as transparent,
    // so the yellow background, 0x00FFFF in this byte order, shows at (12, 12).
    TPoint Size = G.DrawGlyphImage(Dest.Canvas(), Point(0, 0), gsDisabled);
    EXPECT_EQ(Size.x, 16);
    EXPECT_EQ(Rgb(Dest.Canvas()->Pixels(12, 12)), 0x00FFFF);
    EXPECT_EQ(Rgb(Dest.Canvas()->Pixels(4, 4)), Rgb(clBtnShadow));
}

TEST(AdButtonGlyph, FitCaptionShortensEachLine)
{
    TAdButtonGlyph G;
    TBitmap B;
    B.SetSize(10, 10);
    TCanvas* C = B.Canvas();
    const int Room = C->TextWidth("WWW...");
    // Each line is fitted on its own: "WW" already fits and stays as it is. The blank line and the
    // trailing line break are not in the result.
    EXPECT_EQ(G.FitCaption(C, "WWWWW\r\nWW\r\n  \r\n", Room), "WWW...\r\nWW");
    // Even with room to spare the caption is capped at 255 characters.
    EXPECT_EQ(G.FitCaption(C, std::string(300, 'i'), 100000).size(), 255u);
    G.WordWrap = true;
    // With WordWrap set the caption comes back unchanged, although one line of it is wider than
    // Room.
    EXPECT_EQ(G.FitCaption(C, "WWWWW WWWWW", Room), "WWWWW WWWWW");
}

namespace {
// One layout case: the layout, the margin and spacing passed in, and the glyph's expected top-left
// corner.
struct TLayoutCase {
    TButtonLayout Layout;
    int Margin, Spacing;
    int GlyphX, GlyphY;
};
} // namespace

TEST(AdButtonGlyph, LayoutWithGivenMarginPlacesTheGlyphOnEachSide)
{
    TAdButtonGlyph G;
    auto Strip = GlyphStrip(16, {clBlue});
    G.SetGlyph(Strip.get());
    TBitmap B;
    B.SetSize(100, 100);
    const TRect Client = Rect(10, 20, 70, 60); // 60 x 40
    // Worked numbers for the 60 x 40 client at (10, 20) and a 16-pixel glyph. Left puts the glyph
    // at x 10 + 4 = 14 and centres it across: y 20 + (40 - 16) / 2 = 32. Right puts it at x 10 +
    // 60 - 4 - 16 = 50. Top centres x at 10 + (60 - 16) / 2 = 32. With margin -1 and no caption
    // the glyph is centred on both axes.
    const TLayoutCase Cases[] = {
        {blGlyphLeft, 4, 2, 10 + 4, 20 + 12},   {blGlyphRight, 4, 2, 10 + 60 - 4 - 16, 20 + 12},
        {blGlyphTop, 4, 2, 10 + 22, 20 + 4},    {blGlyphBottom, 4, 2, 10 + 22, 20 + 40 - 4 - 16},
        {blGlyphLeft, -1, 0, 10 + 22, 20 + 12}, // no caption: centred
        {blGlyphTop, -1, 0, 10 + 22, 20 + 12},
    };
    for (const auto& C : Cases) {
        std::string Caption;
        TPoint GlyphPos;
        TRect TextBounds;
        G.LayoutGlyphAndCaption(B.Canvas(), Client, GlyphPos, TextBounds, false, C.Margin, C.Spacing,
                                C.Layout, Caption);
        EXPECT_EQ(GlyphPos.x, C.GlyphX) << "layout " << C.Layout << " margin " << C.Margin;
        EXPECT_EQ(GlyphPos.y, C.GlyphY) << "layout " << C.Layout << " margin " << C.Margin;
    }
}

TEST(AdButtonGlyph, AutomaticMarginAndSpacingSplitTheRoomInThree)
{
    TAdButtonGlyph G;
    auto Strip = GlyphStrip(16, {clBlue});
    G.SetGlyph(Strip.get());
    TBitmap B;
    B.SetSize(10, 10);
    std::string Caption = "Ab";
    TPoint GlyphPos;
    TRect TextBounds;
    G.LayoutGlyphAndCaption(B.Canvas(), Rect(0, 0, 120, 30), GlyphPos, TextBounds, false, -1, -1, blGlyphLeft,
                            Caption);
    // Margin, spacing and the room left after the text are read back from the positions the call
    // produced. The 16 is the glyph's width.
    const int Margin = GlyphPos.x;
    const int Spacing = TextBounds.left - (GlyphPos.x + 16);
    const int Rest = 120 - TextBounds.right;
    EXPECT_GT(Margin, 0);
    EXPECT_EQ(Margin, Spacing);
    EXPECT_NEAR(Rest, Margin, 2); // what the division by three leaves over
    EXPECT_EQ(TextBounds.right - TextBounds.left, B.Canvas()->TextWidth("Ab"));
    // Text and glyph share the vertical middle.
    EXPECT_NEAR(GlyphPos.y + 8, (TextBounds.top + TextBounds.bottom) / 2, 1);
}

TEST(AdButtonGlyph, CaptionWithoutGlyphIsCentredAndTheMarkFollowsIt)
{
    TAdButtonGlyph G;
    TBitmap B;
    B.SetSize(80, 30);
    B.Canvas()->Brush()->SetColor(clBtnFace);
    B.Canvas()->FillRect(Rect(0, 0, 80, 30));
    B.Canvas()->Font()->SetColor(clBtnText);
    const TRect Text =
        G.DrawGlyphAndCaption(B.Canvas(), Rect(0, 0, 80, 30), gsUp, false, 1, -1, blGlyphTop, "Go");
    EXPECT_NEAR((Text.left + Text.right) / 2, 40, 1);
    EXPECT_NEAR((Text.top + Text.bottom) / 2, 15, 1);

    B.Canvas()->Brush()->SetColor(clBtnFace);
    B.Canvas()->Brush()->SetStyle(bsSolid);
    B.Canvas()->FillRect(Rect(0, 0, 80, 30));
    const TRect Marked =
        G.DrawGlyphAndCaption(B.Canvas(), Rect(0, 0, 80, 30), gsUp, true, 1, -1, blGlyphTop, "Go");
    // The mark starts 3 pixels right of the text and one row above its middle. It is a downward
    // triangle of rows 7, 5, 3 and 1 pixels wide, 16 pixels in all. The checks probe its top row,
    // where the second row starts and ends, the tip, and one pixel beyond each end of the top row.
    const int X = Marked.right + 3;
    const int Y = Marked.top + (Marked.bottom - Marked.top) / 2;
    auto At = [&B](int PX, int PY) { return Rgb(B.Canvas()->Pixels(PX, PY)); };
    for (int I = 0; I <= 6; ++I)
        EXPECT_EQ(At(X + I, Y - 1), Rgb(clBtnText)) << I;
    EXPECT_EQ(At(X, Y), Rgb(clBtnFace));
    EXPECT_EQ(At(X + 1, Y), Rgb(clBtnText));
    EXPECT_EQ(At(X + 3, Y + 2), Rgb(clBtnText));
    EXPECT_EQ(At(X + 2, Y + 2), Rgb(clBtnFace));
    EXPECT_EQ(At(X - 1, Y - 1), Rgb(clBtnFace));
    EXPECT_EQ(At(X + 7, Y - 1), Rgb(clBtnFace));
}

TEST(AdButtonGlyph, DisabledMarkAndCaptionAreEmbossed)
{
    TAdButtonGlyph G;
    TBitmap B;
    B.SetSize(20, 20);
    B.Canvas()->Brush()->SetColor(clBtnFace);
    B.Canvas()->FillRect(Rect(0, 0, 20, 20));
    // The mark is drawn at (5, 5), so its top row is y 4, from x 5 to 11.
    G.DrawDropDownMark(B.Canvas(), 5, 5, gsDisabled);
    auto At = [&B](int PX, int PY) { return Rgb(B.Canvas()->Pixels(PX, PY)); };
    EXPECT_EQ(At(5, 4), Rgb(clBtnShadow));
    // The white copy of the top row lies on y 5 from x 6 to 12. (12, 5) is covered only by the
    // copy.
    EXPECT_EQ(At(12, 5), Rgb(clWhite)); // the white copy one pixel down and right
    EXPECT_EQ(At(9, 8), Rgb(clWhite));
    // (8, 7) is covered both by the shadow tip and by the white copy of the third row. Shadow
    // wins, so it is drawn after the white copy.
    EXPECT_EQ(At(8, 7), Rgb(clBtnShadow));
}

// ---- The frame --------------------------------------------------------------------------------
TEST(AdSpeedButtonFrame, EachLookDrawsItsRings)
{
    // For each look: the colours at the outer corners (0, 0) and (9, 9), the inner ring's corners
    // (1, 1) and (8, 8), and the inset of the rectangle returned. clRed marks a pixel the frame
    // leaves alone.
    struct {
        TButtonStyle Style;
        bool Flat, Down;
        TColor Outer, OuterBR, Inner, InnerBR; // (0,0), (9,9), (1,1), (8,8); clRed: untouched
        int Inset;
    } Cases[] = {
        {bsNew, false, true, clWindowFrame, clBtnHighlight, clBtnShadow, clBtnFace, 3},
        {bsNew, false, false, clBtnHighlight, clWindowFrame, clBtnFace, clBtnShadow, 3},
        {bsAutoDetect, false, false, clBtnHighlight, clWindowFrame, clBtnFace, clBtnShadow, 3},
        {bsNew, true, true, clWindowFrame, clBtnHighlight, clRed, clRed, 2},
        {bsNew, true, false, clBtnHighlight, clBtnShadow, clRed, clRed, 2},
        {bsWin31, false, true, clWindowFrame, clWindowFrame, clBtnShadow, clRed, 2},
        {bsWin31, false, false, clWindowFrame, clWindowFrame, clBtnHighlight, clBtnShadow, 3},
        {bsWin31, true, true, clWindowFrame, clBtnHighlight, clRed, clRed, 2},
        {bsWin31, true, false, clBtnHighlight, clWindowFrame, clRed, clRed, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "style " << C.Style << " flat " << C.Flat << " down " << C.Down);
        TBitmap B;
        B.SetSize(10, 10);
        B.Canvas()->Brush()->SetColor(clRed);
        B.Canvas()->FillRect(Rect(0, 0, 10, 10));
        // The rectangle returned is the area inside the frame, which the button later fills with
        // its glyph and caption.
        const TRect Inner = PaintButtonFrame(B.Canvas(), Rect(0, 0, 10, 10), C.Down, C.Flat, C.Style);
        auto At = [&B](int X, int Y) { return Rgb(B.Canvas()->Pixels(X, Y)); };
        EXPECT_EQ(At(0, 0), Rgb(C.Outer));
        EXPECT_EQ(At(9, 9), Rgb(C.OuterBR));
        EXPECT_EQ(At(1, 1), Rgb(C.Inner));
        EXPECT_EQ(At(8, 8), Rgb(C.InnerBR));
        // The middle of the 10 x 10 bitmap is never painted, whatever the look.
        EXPECT_EQ(At(5, 5), Rgb(clRed));
        EXPECT_TRUE(Inner == Rect(C.Inset, C.Inset, 10 - C.Inset, 10 - C.Inset));
    }
}

// ---- The button on a form ---------------------------------------------------------------------
class AdSpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shown, processed and made the active window so mouse-over tracking counts. The test
        // further down shows that it does not count while the application is inactive.
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Form->Show();
        ProcessMessages();
        SetActiveWindow(Form->Handle());
    }
    void TearDown() override
    {
        // BeforeDestruction is called before delete, as every form freed in this file is, here and
        // in the streaming tests.
        Form->BeforeDestruction();
        delete Form;
    }
    TAdSpeedButton* Add(int L, int T, int W = 40, int H = 40)
    {
        // The form owns and parents each button, so TearDown frees any button a test does not
        // delete itself.
        auto* B = new TAdSpeedButton(Form);
        B->SetBounds(L, T, W, H);
        B->SetParent(Form);
        // The click log is keyed by button, so ClicksOf can count one button's clicks among
        // several.
        B->OnClick = [this, B](TObject*) { Clicks.push_back(B); };
        return B;
    }
    int ClicksOf(TAdSpeedButton* B) const
    {
        return static_cast<int>(std::count(Clicks.begin(), Clicks.end(), B));
    }
    TColor Shot(TAdSpeedButton* B, int X, int Y)
    {
        // Renders just this control into an image, so pixel coordinates are relative to the
        // button.
        auto Image = RenderControl(B);
        return PixelAt(Image.get(), X, Y) & 0xFFFFFF;
    }
    TWindowTest Fixture;
    TForm* Form = nullptr;
    std::vector<TAdSpeedButton*> Clicks;
};

TEST_F(AdSpeedButtonTest, DefaultsMatchThePublishedOnes)
{
    // Made without an owner or parent, so only constructor defaults are seen.
    TAdSpeedButton Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 25);
    EXPECT_EQ(Fresh.Height(), 25);
    EXPECT_TRUE(Fresh.ControlStyle.Contains(csCaptureMouse));
    EXPECT_TRUE(Fresh.ControlStyle.Contains(csDoubleClicks));
    EXPECT_FALSE(Fresh.ControlStyle.Contains(csClickEvents));
    // Every published property of a fresh button must still hold its declared default, or the form
    // writer would store values that were never set.
    EXPECT_EQ(PropsDifferingFromDefault(&Fresh), std::vector<std::string>{})
        << "constructor and published defaults disagree";
}

TEST_F(AdSpeedButtonTest, GlyphLayoutsRender)
{
    auto Strip = GlyphStrip(16, {clBlue});
    struct {
        TButtonLayout Layout;
        // A frame inset of 3 leaves 34 x 34 inside the 40 x 40 button. With margin 2 the glyph
        // starts at 3 + 2 = 5 on its side. Across, it is centred at (40 - 16) / 2 = 12.
        int X, Y; // the glyph's top-left corner in the 40 x 40 button (frame inset 3)
    } Cases[] = {{blGlyphLeft, 3 + 2, 12},
                 {blGlyphRight, 3 + 34 - 2 - 16, 12},
                 {blGlyphTop, 12, 3 + 2},
                 {blGlyphBottom, 12, 3 + 34 - 2 - 16}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "layout " << C.Layout);
        auto* B = Add(10, 10);
        B->SetStyle(bsNew);
        B->SetGlyph(Strip.get());
        B->SetMargin(2);
        B->SetLayout(C.Layout);
        // 0xFF0000 is clBlue in this byte order.
        EXPECT_EQ(Shot(B, C.X + 1, C.Y), 0xFF0000);
        EXPECT_EQ(Shot(B, C.X + 15, C.Y + 15), 0xFF0000);
        EXPECT_EQ(Shot(B, C.X - 1, C.Y + 5), Rgb(clBtnFace));
        EXPECT_EQ(Shot(B, C.X + 16, C.Y + 5), Rgb(clBtnFace));
        // (C.X, C.Y + 15) is the glyph's fuchsia corner, drawn transparent.
        EXPECT_EQ(Shot(B, C.X, C.Y + 15), Rgb(clBtnFace)); // the transparent corner shows the face
        EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnHighlight));
        EXPECT_EQ(Shot(B, 39, 39), Rgb(clWindowFrame));
        // Each case deletes its button, so the next case renders a fresh one at the same place.
        delete B;
    }
}

TEST_F(AdSpeedButtonTest, EachStateShowsItsOwnGlyphOfAFiveGlyphStrip)
{
    // Glyphs: up, disabled, down, latched, inactive; at the left with margin 2, so the glyph of a
    // 40 x 40 button lies at (5, 12), or (6, 13) while pressed or latched, and at (4, 12) in a
    // flat button (a thinner frame).
    const std::vector<TColor> Colours = {clBlue, clGreen, clRed, clNavy, clOlive};
    auto Strip = GlyphStrip(16, Colours);
    struct {
        const char* Name;
        std::function<void(TAdSpeedButton*)> Make;
        int X, Y;
        TColor Expected;
    } Cases[] = {
        {"up", [](TAdSpeedButton*) {}, 5, 12, clBlue},
        {"disabled", [](TAdSpeedButton* B) { B->SetEnabled(false); }, 5, 12, clGreen},
        {"down", [](TAdSpeedButton* B) { SendMouse(B, WM_LBUTTONDOWN, 30, 30); }, 6, 13, clRed},
        {"latched",
         [](TAdSpeedButton* B) {
             B->SetGroupIndex(4);
             B->SetDown(true);
         },
         6, 13, clNavy},
        {"flat, mouse away", [](TAdSpeedButton* B) { B->SetFlat(true); }, 4, 12, clOlive},
        {"flat, mouse over",
         [](TAdSpeedButton* B) {
             B->SetFlat(true);
             SendMouse(B, WM_MOUSEMOVE, 30, 30);
         },
         4, 12, clBlue},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* B = Add(10, 10);
        B->SetStyle(bsNew);
        B->SetGlyph(Strip.get());
        ASSERT_EQ(B->NumGlyphs(), 5);
        B->SetLayout(blGlyphLeft);
        B->SetMargin(2);
        // Puts the button into the state under test. The press leaves the mouse captured and the
        // latch needs a group.
        C.Make(B);
        EXPECT_EQ(Shot(B, C.X + 2, C.Y + 2), Rgb(C.Expected));
        EXPECT_EQ(Shot(B, C.X + 15, C.Y + 14), Rgb(C.Expected));
        EXPECT_NE(Shot(B, C.X + 16, C.Y + 5), Rgb(C.Expected)); // the glyph ends there
        // A pressed button still holds the capture. It is released at (80, 80), outside the 40 x
        // 40 button, so that no click is produced.
        if (B->MouseCapture())
            SendMouse(B, WM_LBUTTONUP, 80, 80);
        delete B;
    }
}

TEST_F(AdSpeedButtonTest, TheCaptionGoesToTheSideAwayFromTheGlyph)
{
    // A 16 x 16 glyph and the caption "Go" in a 60 x 60 button: where the caption's dark pixels
    // lie, seen from the glyph, for each layout.
    auto Strip = GlyphStrip(16, {clBlue});
    struct {
        TButtonLayout Layout;
        int DX, DY; // the direction of the caption from the glyph
    } Cases[] = {{blGlyphLeft, 1, 0}, {blGlyphRight, -1, 0}, {blGlyphTop, 0, 1}, {blGlyphBottom, 0, -1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "layout " << C.Layout);
        auto* B = Add(10, 10, 60, 60);
        B->SetStyle(bsNew);
        B->SetGlyph(Strip.get());
        B->SetCaption("Go");
        B->SetLayout(C.Layout);
        auto Image = RenderControl(B);
        long GX = 0, GY = 0, GN = 0, TX = 0, TY = 0, TN = 0;
        // The 3-pixel frame is skipped, so only glyph and caption pixels are counted.
        for (int Y = 3; Y < 57; ++Y)
            for (int X = 3; X < 57; ++X) {
                const TColor P = PixelAt(Image.get(), X, Y) & 0xFFFFFF;
                if (P == 0xFF0000) {
                    GX += X, GY += Y, ++GN;
                } else if (P == Rgb(clBtnText)) {
                    TX += X, TY += Y, ++TN;
                }
            }
        ASSERT_GT(GN, 200);
        ASSERT_GT(TN, 10);
        // Worked rule: the centre of the caption's pixels minus the centre of the glyph's. It must
        // lie more than 8 pixels along the layout's axis and within 4 pixels across it.
        const long DX = TX / TN - GX / GN, DY = TY / TN - GY / GN;
        if (C.DX)
            EXPECT_GT(DX * C.DX, 8);
        else
            EXPECT_LT(std::abs(DX), 4);
        if (C.DY)
            EXPECT_GT(DY * C.DY, 8);
        else
            EXPECT_LT(std::abs(DY), 4);
        delete B;
    }
}

TEST_F(AdSpeedButtonTest, PressedGlyphMovesOneDownAndRight)
{
    auto Strip = GlyphStrip(16, {clBlue});
    auto* B = Add(10, 10);
    B->SetStyle(bsNew);
    B->SetGlyph(Strip.get());
    B->SetLayout(blGlyphLeft);
    B->SetMargin(2);
    EXPECT_EQ(Shot(B, 5, 12), 0xFF0000);
    // The press alone makes the state gsDown. The glyph is drawn one pixel down and right and the
    // frame turns sunken.
    SendMouse(B, WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(B->State(), gsDown);
    EXPECT_EQ(Shot(B, 5, 12), Rgb(clBtnFace));
    EXPECT_EQ(Shot(B, 6, 13), 0xFF0000);
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clWindowFrame)); // the sunken frame
    // Released inside the button, the press becomes exactly one click.
    SendMouse(B, WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(B->State(), gsUp);
    EXPECT_EQ(ClicksOf(B), 1);
}

TEST_F(AdSpeedButtonTest, DisabledButtonShowsTheEmbossedGlyphAndCaption)
{
    TBitmap G;
    G.SetSize(16, 16);
    G.Canvas()->Brush()->SetColor(clWhite);
    G.Canvas()->FillRect(Rect(0, 0, 16, 16));
    G.Canvas()->Brush()->SetColor(clBlack);
    G.Canvas()->FillRect(Rect(2, 2, 6, 6));
    auto* B = Add(10, 10);
    B->SetGlyph(&G);
    B->SetLayout(blGlyphLeft);
    B->SetMargin(2);
    B->SetEnabled(false);
    // Glyph at (5, 12): its black square becomes shadow over highlight.
    EXPECT_EQ(Shot(B, 5 + 2, 12 + 2), Rgb(clBtnShadow));
    // The square covers (2, 2) to (5, 5) of the glyph. Its highlight copy, one pixel down and
    // right, alone covers (6, 6), which lands at (11, 18) in the button.
    EXPECT_EQ(Shot(B, 5 + 6, 12 + 6), Rgb(clBtnHighlight));
    EXPECT_EQ(B->State(), gsDisabled);
    // Enabling again returns to gsUp and the original black pixels.
    B->SetEnabled(true);
    EXPECT_EQ(Shot(B, 5 + 2, 12 + 2), 0x000000);
    EXPECT_EQ(B->State(), gsUp);
}

TEST_F(AdSpeedButtonTest, FlatButtonTracksTheMouse)
{
    auto Strip = GlyphStrip(16, {clBlue});
    auto* B = Add(10, 10);
    B->SetStyle(bsNew);
    B->SetFlat(true);
    B->SetGlyph(Strip.get());
    B->SetLayout(blGlyphLeft);
    B->SetMargin(2);
    // Worked example for clBlue (B 255 only): 29 * 255 = 7395, shifted right by 8 gives 28.
    const int Grey = (29 * 255) >> 8;
    // The mouse elsewhere: no frame and the grey glyph (flat inactive: inset 2, glyph at 4).
    EXPECT_FALSE(B->MouseInControl());
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnFace));
    EXPECT_EQ(Shot(B, 4 + 1, 12), RGB(Grey, Grey, Grey));

    // Moving over the button turns on MouseInControl. The raised flat frame appears and the colour
    // glyph replaces the grey one.
    SendMouse(B, WM_MOUSEMOVE, 20, 20);
    EXPECT_TRUE(B->MouseInControl());
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(Shot(B, 39, 39), Rgb(clBtnShadow));
    EXPECT_EQ(Shot(B, 4 + 1, 12), 0xFF0000);

    // Mouse movement over another part of the form counts as leaving the button.
    SendMouse(Form, WM_MOUSEMOVE, 250, 150);
    EXPECT_FALSE(B->MouseInControl());
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnFace));

    // Without GrayedInactive the colour glyph shows even when inactive.
    B->SetGrayedInactive(false);
    EXPECT_EQ(Shot(B, 4 + 1, 12), 0xFF0000);
}

TEST_F(AdSpeedButtonTest, MouseOverDoesNotCountWhileAnotherProgramIsActive)
{
    auto* B = Add(10, 10);
    B->SetFlat(true);
    // Both the application and the window are made inactive for the move, then restored so that
    // TearDown runs with the usual state.
    SetApplicationActive(false);
    SetActiveWindow(nullptr);
    SendMouse(B, WM_MOUSEMOVE, 20, 20);
    EXPECT_FALSE(B->MouseInControl());
    SetApplicationActive(true);
    SetActiveWindow(Form->Handle());
}

TEST_F(AdSpeedButtonTest, LatchedButtonsShowCheckerOrSunkenFlatFrame)
{
    auto* Plain = Add(10, 10);
    Plain->SetStyle(bsNew);
    Plain->SetGroupIndex(1);
    Plain->SetDown(true);
    EXPECT_EQ(Plain->State(), gsExclusive);
    // Two neighbouring pixels in the middle of the latched face differ, because the face is filled
    // with a checker of white and clBtnFace.
    const TColor A = Shot(Plain, 20, 30);
    const TColor B = Shot(Plain, 21, 30);
    EXPECT_NE(A, B); // the checker brush alternates
    EXPECT_TRUE((A == 0xFFFFFF && B == Rgb(clBtnFace)) || (B == 0xFFFFFF && A == Rgb(clBtnFace)));
    // Drawing the checker made the pattern that all buttons share.
    EXPECT_TRUE(TAdSpeedButton::SharedCheckerPatternMade());

    auto* Flat = Add(100, 10);
    Flat->SetStyle(bsNew);
    Flat->SetFlat(true);
    Flat->SetGroupIndex(2);
    Flat->SetDown(true);
    EXPECT_FALSE(Flat->MouseInControl());
    // A latched flat button draws the sunken frame even with the mouse away.
    EXPECT_EQ(Shot(Flat, 0, 0), Rgb(clWindowFrame)); // sunken although the mouse is away
    EXPECT_EQ(Shot(Flat, 39, 39), Rgb(clBtnHighlight));
    EXPECT_EQ(Shot(Flat, 20, 30), Rgb(clBtnFace)); // a flat latched button has no checker
}

TEST_F(AdSpeedButtonTest, SharedPatternLivesAsLongAsTheButtons)
{
    // Counts live buttons, so the test does not depend on how many exist already.
    const int Before = TAdSpeedButton::InstanceCount();
    {
        TAdSpeedButton One(nullptr);
        TAdSpeedButton Two(nullptr);
        EXPECT_EQ(TAdSpeedButton::InstanceCount(), Before + 2);
        // Forces the shared pattern to be made while the two buttons are alive.
        TAdSpeedButton::SharedCheckerPattern();
    }
    EXPECT_EQ(TAdSpeedButton::InstanceCount(), Before);
    // The pattern is freed only with the last button, so its absence is checked only when no
    // button was alive before.
    if (Before == 0) {
        EXPECT_FALSE(TAdSpeedButton::SharedCheckerPatternMade());
    }
}

TEST_F(AdSpeedButtonTest, GroupedButtonsLatchOneAtATime)
{
    auto* B1 = Add(10, 10);
    auto* B2 = Add(60, 10);
    auto* B3 = Add(110, 10);
    auto* Other = Add(160, 10);
    // B1 to B3 form group 1. Other, latched in group 2, checks that groups stay apart.
    for (auto* B : {B1, B2, B3})
        B->SetGroupIndex(1);
    Other->SetGroupIndex(2);
    Other->SetDown(true);

    // ClickControl presses and releases inside, so the button latches and logs one click.
    ClickControl(B1, 5, 5);
    EXPECT_TRUE(B1->Down());
    EXPECT_EQ(B1->State(), gsExclusive);
    ClickControl(B2, 5, 5);
    EXPECT_TRUE(B2->Down());
    EXPECT_FALSE(B1->Down());
    EXPECT_EQ(B1->State(), gsUp);
    EXPECT_TRUE(Other->Down()); // another group is not touched
    EXPECT_EQ(ClicksOf(B1), 1);
    EXPECT_EQ(ClicksOf(B2), 1);

    // Clicking the down button again keeps it down while AllowAllUp is off (the clock moves on
    // so that the second click is no double click) ...
    AdvanceClock(1000);
    ClickControl(B2, 5, 5);
    EXPECT_TRUE(B2->Down());
    EXPECT_EQ(ClicksOf(B2), 2);
    // ... and setting Down to False does nothing either.
    B2->SetDown(false);
    EXPECT_TRUE(B2->Down());
    // AllowAllUp spreads through the group and lets the last one go.
    B1->SetAllowAllUp(true);
    EXPECT_TRUE(B2->AllowAllUp());
    EXPECT_TRUE(B3->AllowAllUp());
    EXPECT_FALSE(Other->AllowAllUp());
    B2->SetDown(false);
    EXPECT_FALSE(B2->Down());
    EXPECT_EQ(B2->State(), gsUp);
    ClickControl(B3, 5, 5);
    EXPECT_TRUE(B3->Down());
    AdvanceClock(1000);
    ClickControl(B3, 5, 5);
    EXPECT_FALSE(B3->Down());
}

TEST_F(AdSpeedButtonTest, DownNeedsAGroup)
{
    auto* B = Add(10, 10);
    // GroupIndex is 0, so the latch is refused and Down stays false.
    B->SetDown(true);
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(B->State(), gsUp);
}

TEST_F(AdSpeedButtonTest, GroupMessageFromAnotherGroupOrANonButtonIsIgnored)
{
    auto* B1 = Add(10, 10);
    auto* B2 = Add(60, 10);
    B1->SetGroupIndex(1);
    B2->SetGroupIndex(1);
    B1->SetDown(true);
    B2->SetAllowAllUp(false);
    // The message carries the group number and the sending button. Group 2 is not B1's group, so
    // B1 stays down.
    B1->Perform(GroupButtonDownMessage, 2, reinterpret_cast<LPARAM>(static_cast<TObject*>(B2)));
    EXPECT_TRUE(B1->Down());
    TForm* NotAButton = Form;
    // Right group, but the sender is the form, not a speed button, so the message is ignored too.
    B1->Perform(GroupButtonDownMessage, 1, reinterpret_cast<LPARAM>(static_cast<TObject*>(NotAButton)));
    EXPECT_TRUE(B1->Down());
}

TEST_F(AdSpeedButtonTest, ReleaseOutside)
{
    auto* Plain = Add(10, 10);
    SendMouse(Plain, WM_LBUTTONDOWN, 5, 5);
    // With the button held and the mouse outside, the button shows up. Moving back in shows it
    // down again.
    SendMouse(Plain, WM_MOUSEMOVE, 80, 5, MK_LBUTTON);
    EXPECT_EQ(Plain->State(), gsUp);
    SendMouse(Plain, WM_MOUSEMOVE, 20, 5, MK_LBUTTON);
    EXPECT_EQ(Plain->State(), gsDown); // back inside
    SendMouse(Plain, WM_MOUSEMOVE, 80, 5, MK_LBUTTON);
    // Released outside the button: no click, and the button ends up.
    SendMouse(Plain, WM_LBUTTONUP, 80, 5);
    EXPECT_EQ(ClicksOf(Plain), 0);
    EXPECT_EQ(Plain->State(), gsUp);

    auto* Latched = Add(100, 10);
    Latched->SetGroupIndex(1);
    Latched->SetDown(true);
    SendMouse(Latched, WM_LBUTTONDOWN, 5, 5);
    SendMouse(Latched, WM_MOUSEMOVE, 80, 5, MK_LBUTTON);
    // A latched button stays in gsExclusive while the mouse is dragged off it and keeps Down after
    // an outside release.
    EXPECT_EQ(Latched->State(), gsExclusive);
    SendMouse(Latched, WM_LBUTTONUP, 80, 5);
    EXPECT_TRUE(Latched->Down());
    EXPECT_EQ(Latched->State(), gsExclusive);
    EXPECT_EQ(ClicksOf(Latched), 0);
}

TEST_F(AdSpeedButtonTest, ShiftedOrRightPressesDoNotPress)
{
    auto* B = Add(10, 10);
    // A press with Shift held does not put the button down, and its release gives no click.
    SendMouse(B, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(B->State(), gsUp);
    SendMouse(B, WM_LBUTTONUP, 5, 5, MK_SHIFT);
    SendMouse(B, WM_RBUTTONDOWN, 5, 5);
    EXPECT_EQ(B->State(), gsUp);
    SendMouse(B, WM_RBUTTONUP, 5, 5);
    EXPECT_EQ(ClicksOf(B), 0);
    EXPECT_TRUE(B->MouseInControl()); // hot tracking runs after right-button messages
}

TEST_F(AdSpeedButtonTest, AutoRepeatFollowsInitPauseAndRepeatInterval)
{
    auto* B = Add(10, 10);
    B->SetAllowTimer(true);
    // The default repeat timings: 500 ms before the first repeat, then every 100 ms.
    EXPECT_EQ(B->InitPause, 500);
    EXPECT_EQ(B->RepeatInterval, 100);
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    ASSERT_NE(B->RepeatTimer(), nullptr);
    // Worked timing: the first repeat fires at 500. At 599 there is still one click. At 800 the
    // ticks at 500, 600, 700 and 800 give four.
    AdvanceClock(499);
    EXPECT_EQ(ClicksOf(B), 0);
    AdvanceClock(1);
    EXPECT_EQ(ClicksOf(B), 1);
    AdvanceClock(99);
    EXPECT_EQ(ClicksOf(B), 1);
    AdvanceClock(201);
    EXPECT_EQ(ClicksOf(B), 4);
    // Outside the button the timer runs on but clicks nothing.
    SendMouse(B, WM_MOUSEMOVE, 80, 5, MK_LBUTTON);
    AdvanceClock(500);
    EXPECT_EQ(ClicksOf(B), 4);
    SendMouse(B, WM_LBUTTONUP, 80, 5);
    // The release stops the timer, and being outside it adds no click.
    EXPECT_FALSE(B->RepeatTimer()->Enabled());
    AdvanceClock(1000);
    EXPECT_EQ(ClicksOf(B), 4);

    // The next press starts with the initial pause again.
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    // A new press waits the full 500 again: nothing at 400, the fifth click at 500.
    AdvanceClock(400);
    EXPECT_EQ(ClicksOf(B), 4);
    AdvanceClock(100);
    EXPECT_EQ(ClicksOf(B), 5);
    SendMouse(B, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(ClicksOf(B), 6); // the release inside clicks once more
}

TEST_F(AdSpeedButtonTest, TurningTheTimerOffFromItsOwnTickIsSafe)
{
    auto* B = Add(10, 10);
    B->SetAllowTimer(true);
    int Repeats = 0;
    // The second repeat switches the timer off from inside the timer's own tick.
    B->OnClick = [&](TObject*) {
        ++Repeats;
        if (Repeats == 2)
            B->SetAllowTimer(false); // inside the timer's own tick
    };
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    AdvanceClock(500);
    AdvanceClock(100);
    EXPECT_EQ(Repeats, 2);
    // The button lets go of the timer at once, so RepeatTimer answers null even though the tick is
    // still running.
    EXPECT_EQ(B->RepeatTimer(), nullptr);
    AdvanceClock(1000); // the retired timer is freed after its tick, and never fires again
    EXPECT_EQ(Repeats, 2);
    SendMouse(B, WM_LBUTTONUP, 5, 5);
    // The release inside still clicks, now without a timer.
    EXPECT_EQ(Repeats, 3);
    EXPECT_EQ(B->RepeatTimer(), nullptr);
    // Turned off outside a tick the timer goes at once.
    B->SetAllowTimer(true);
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    ASSERT_NE(B->RepeatTimer(), nullptr);
    B->SetAllowTimer(false);
    // Outside a tick, switching off frees the timer at once, while the button is still pressed.
    EXPECT_EQ(B->RepeatTimer(), nullptr);
    SendMouse(B, WM_LBUTTONUP, 5, 5);
}

TEST_F(AdSpeedButtonTest, ARaisingRepeatClickStopsTheTimer)
{
    auto* B = Add(10, 10);
    B->SetAllowTimer(true);
    int Attempts = 0;
    B->OnClick = [&Attempts](TObject*) {
        ++Attempts;
        // Every click fails, which puts the repeat path's error handling under test.
        throw std::runtime_error("click failed");
    };
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    ASSERT_NE(B->RepeatTimer(), nullptr);
    // The error goes on to the application's handler (or back to the caller without one).
    try {
        // The failure may come back through AdvanceClock, so it is caught here.
        AdvanceClock(500);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Attempts, 1);
    // After the failed click the timer is disabled, and another 500 ms bring no further attempt.
    EXPECT_FALSE(B->RepeatTimer()->Enabled());
    AdvanceClock(500);
    EXPECT_EQ(Attempts, 1);
    // Cleared so that the release click does not throw.
    B->OnClick = nullptr;
    SendMouse(B, WM_LBUTTONUP, 5, 5);
}

TEST_F(AdSpeedButtonTest, TransparentButtonShowsItsParent)
{
    // A panel that fills itself with teal, giving the transparent button a known background to
    // show.
    class TTealPanel : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;

    protected:
        void Paint() override
        {
            Canvas()->Brush()->SetColor(clTeal);
            Canvas()->FillRect(Rect(0, 0, Width(), Height()));
        }
    };
    auto* Panel = new TTealPanel(Form);
    Panel->SetBounds(0, 0, 200, 100);
    Panel->SetParent(Form);
    // Owned by the form but parented to the panel, whose paint is what shows through.
    auto* B = new TAdSpeedButton(Form);
    B->SetBounds(10, 10, 40, 40);
    B->SetParent(Panel);
    EXPECT_EQ(Shot(B, 20, 20), Rgb(clBtnFace));
    B->SetTransparent(true);
    // Transparent, the face is not filled and the panel's teal shows. The frame is still painted
    // over it.
    EXPECT_EQ(Shot(B, 20, 20), Rgb(clTeal));
    EXPECT_EQ(Shot(B, 0, 0), Rgb(clBtnHighlight)); // the frame is still drawn
}

TEST_F(AdSpeedButtonTest, ClickHandsTheModalResultToTheForm)
{
    auto* B = Add(10, 10);
    B->ModalResult = mrCancel;
    ClickControl(B, 5, 5);
    // The click hands the button's ModalResult to the parent form. It is reset afterwards so the
    // fixture's form is left as it was.
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    Form->SetModalResult(mrNone);

    auto* Dialog = new TForm(nullptr);
    Dialog->SetBounds(200, 200, 200, 120);
    auto* Ok = new TAdSpeedButton(Dialog);
    Ok->SetBounds(10, 10, 60, 25);
    Ok->SetParent(Dialog);
    Ok->ModalResult = mrOk;
    bool Sent = false;
    // ShowModal runs this while it waits. The first call clicks Ok with simulated input in the
    // window that receives Ok's mouse input, at Ok's offset in it. Later calls return false.
    SetWaitHandler([&]() {
        if (Sent)
            return false;
        Sent = true;
        int OX = 0, OY = 0;
        HWND Wnd = InputWindow(Ok, OX, OY);
        SimulateMouse(Wnd, WM_LBUTTONDOWN, OX + 5, OY + 5);
        SimulateMouse(Wnd, WM_LBUTTONUP, OX + 5, OY + 5);
        return true;
    });
    // The click hands mrOk to the dialog, which ends ShowModal with it.
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    SetWaitHandler(nullptr);
    Dialog->BeforeDestruction();
    delete Dialog;
}

TEST_F(AdSpeedButtonTest, AcceleratorOfTheCaptionClicks)
{
    auto* B = Add(10, 10);
    B->SetCaption("&Open");
    // The '&' makes 'o' the accelerator. A match answers 1 and clicks; another character answers
    // 0.
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'o', 0), 1);
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    B->SetEnabled(false);
    // A disabled button refuses even its accelerator, so the total stays at one click.
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'O', 0), 0);
    EXPECT_EQ(ClicksOf(B), 1);
}

TEST_F(AdSpeedButtonTest, DoubleClickOnlyOnADownButton)
{
    auto* B = Add(10, 10);
    int Doubles = 0;
    B->OnDblClick = [&Doubles](TObject*) { ++Doubles; };
    // A double click on a button that is not down does not reach OnDblClick.
    DoubleClickControl(B, 5, 5);
    EXPECT_EQ(Doubles, 0);
    B->SetGroupIndex(1);
    B->SetDown(true); // the only button of its group, so clicks cannot release it
    AdvanceClock(1000);
    DoubleClickControl(B, 5, 5);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(Doubles, 1);
}

// ---- Drop-down menu ---------------------------------------------------------------------------
namespace {
// Answers a menu by pressing the mouse at a screen point, as a click that closes the menu does.
class TClosingClick : public TMenuTracker {
public:
    // Screen point of the simulated press, and the number of times a menu was tracked.
    int ScreenX = 0, ScreenY = 0;
    int Shown = 0;
    // Called in place of the real menu loop. It presses the mouse at the chosen point and answers
    // 0, so no item is chosen by it.
    UINT Track(HMENU, int, int, HWND) override
    {
        ++Shown;
        SimulateMouseAt(ScreenX, ScreenY, WM_LBUTTONDOWN);
        return 0;
    }
};

class TPressLog : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Presses = 0;

protected:
    // Counts presses, to see whether the click that closed the menu reached this control.
    void MouseDown(TMouseButton, TShiftState, int, int) override { ++Presses; }
};
} // namespace

TEST_F(AdSpeedButtonTest, PressOpensTheDropDownMenuWithoutAClick)
{
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("One");
    int Chosen = 0;
    Item->OnClick = [&Chosen](TObject*) { ++Chosen; };
    Menu->Items()->Add(Item);
    auto* B = Add(10, 10, 60, 22);
    B->SetDropDownMenu(Menu);
    // The fixture's tracker answers the next menu by choosing "One".
    Fixture.MenuChoices.ExpectChoice({"One"});
    // The menu opens on the press itself. When SendMouse returns the item has run and the button
    // is up again.
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(Chosen, 1);
    EXPECT_EQ(Menu->PopupComponent(), B);
    EXPECT_EQ(B->State(), gsUp); // released at once
    EXPECT_FALSE(B->MenuTracking());
    // The release after the menu gives no click.
    SendMouse(B, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(ClicksOf(B), 0);
    EXPECT_EQ(Fixture.MenuChoices.MenusShown(), 1);

    // Freeing the menu clears the reference.
    delete Menu;
    EXPECT_EQ(B->DropDownMenu(), nullptr);
}

TEST_F(AdSpeedButtonTest, DropDownMarkShowsOnlyWithAMenu)
{
    auto* B = Add(10, 10, 60, 22);
    B->SetStyle(bsNew);
    B->SetCaption("Go");
    auto* Menu = new TPopupMenu(Form);
    // Counts pixels in the text colour: the caption's pixels plus, with a menu, the mark's.
    auto CountMarkPixels = [&]() {
        auto Image = RenderControl(B);
        int N = 0;
        for (int Y = 0; Y < 22; ++Y)
            for (int X = 0; X < 60; ++X)
                if ((PixelAt(Image.get(), X, Y) & 0xFFFFFF) == Rgb(clBtnText))
                    ++N;
        return N;
    };
    const int Without = CountMarkPixels();
    B->SetDropDownMenu(Menu);
    // The difference is the mark's sixteen pixels: rows of 7, 5, 3 and 1.
    EXPECT_EQ(CountMarkPixels() - Without, 16); // the triangle's sixteen pixels
    B->SetMarkDropDown(false);
    EXPECT_EQ(CountMarkPixels(), Without);
}

TEST_F(AdSpeedButtonTest, TheClickThatClosesTheMenuDoesNotPressAgain)
{
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("One");
    Menu->Items()->Add(Item);
    auto* B = Add(10, 10, 60, 22);
    B->SetDropDownMenu(Menu);
    auto* Elsewhere = new TPressLog(Form);
    Elsewhere->SetBounds(150, 100, 40, 40);
    Elsewhere->SetParent(Form);

    TClosingClick Tracker;
    SetMenuTracker(&Tracker);
    const TPoint OnButton = B->ClientToScreen(Point(20, 10));
    Tracker.ScreenX = OnButton.x;
    Tracker.ScreenY = OnButton.y;
    // The tracker's closing press lands on the button itself. It must neither open the menu again
    // nor click.
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    SendMouse(B, WM_LBUTTONUP, 20, 10);
    // Delivers any message the tracker's press left queued.
    ProcessMessages();
    EXPECT_EQ(Tracker.Shown, 1); // not opened a second time by the closing click
    EXPECT_EQ(ClicksOf(B), 0);

    // A closing click elsewhere is left for the control it was meant for.
    const TPoint Away = Elsewhere->ClientToScreen(Point(5, 5));
    Tracker.ScreenX = Away.x;
    Tracker.ScreenY = Away.y;
    // This time the closing press is over Elsewhere. ProcessMessages delivers it there, so Presses
    // becomes 1 while the menu was shown twice in all.
    SendMouse(B, WM_LBUTTONDOWN, 5, 5);
    ProcessMessages();
    SendMouse(Elsewhere, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Tracker.Shown, 2);
    EXPECT_EQ(Elsewhere->Presses, 1);
    // Restores the fixture's tracker for the later tests.
    SetMenuTracker(&Fixture.MenuChoices);
}

TEST_F(AdSpeedButtonTest, GlyphFromAResourceByName)
{
    TDibImage Image;
    Image.Width = 32;
    Image.Height = 16;
    // 32 x 16 pixels in one colour, encoded as a 24-bit bitmap and registered under a name that
    // the form text uses.
    Image.Pixels.assign(32 * 16, 0xFF0000FF);
    const std::string Bmp = EncodeBmp(Image, 24);
    RegisterResource(ResourceType::Bitmap, "AD_TESTGLYPH", Bmp.data(), Bmp.size());
    const std::string Text = R"(object Form1: TForm
  object SpeedButton1: TAdSpeedButton
    Glyph = 'AD_TESTGLYPH'
  end
end
)";
    TForm* Read = CreateFormFromText<TForm>(nullptr, Text);
    auto* B = dynamic_cast<TAdSpeedButton*>(Read->FindComponent("SpeedButton1"));
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Glyph()->Width(), 32);
    // A 32 x 16 glyph read from the resource counts as two glyphs.
    EXPECT_EQ(B->NumGlyphs(), 2);
    // Written back, the glyph goes inline and reads back the same.
    const std::string Written = WriteForm(Read);
    Read->BeforeDestruction();
    delete Read;
    // Written back, the glyph is stored as inline data and the resource name is gone, so the form
    // no longer needs the resource.
    EXPECT_NE(Written.find("    Glyph.Data = {\r\n"), std::string::npos) << Written;
    EXPECT_EQ(Written.find("AD_TESTGLYPH"), std::string::npos) << Written;
    TForm* Back = CreateFormFromText<TForm>(nullptr, Written);
    auto* BackButton = dynamic_cast<TAdSpeedButton*>(Back->FindComponent("SpeedButton1"));
    ASSERT_NE(BackButton, nullptr);
    EXPECT_EQ(BackButton->Glyph()->Width(), 32);
    EXPECT_EQ(BackButton->Glyph()->Height(), 16);
    EXPECT_EQ(BackButton->Glyph()->Canvas()->Pixels(31, 15), clBlue); // 0xFF0000FF is ARGB
    Back->BeforeDestruction();
    delete Back;

    const std::string Missing = R"(object Form1: TForm
  object SpeedButton1: TAdSpeedButton
    Glyph = 'AD_NOGLYPH'
  end
end
)";
    try {
        // Reading must fail with a form error naming the line, the word and the problem. A form
        // that reads anyway is freed and reported as a failure.
        TForm* Bad = CreateFormFromText<TForm>(nullptr, Missing);
        Bad->BeforeDestruction();
        delete Bad;
        ADD_FAILURE() << "a missing glyph resource was accepted";
    } catch (const EFormError& E) {
        EXPECT_EQ(E.Line(), 3);
        EXPECT_EQ(E.Word(), "AD_NOGLYPH");
        EXPECT_EQ(E.Problem(), "Image resource not found");
    }
    // Removes the registered resource so later tests do not see it.
    UnregisterResource(ResourceType::Bitmap, "AD_TESTGLYPH");
}

// ---- Streaming --------------------------------------------------------------------------------
TEST_F(AdSpeedButtonTest, ReadsFromAFormDescription)
{
    const std::string Text = R"(object Form1: TForm
  Left = 10
  Top = 10
  Width = 300
  Height = 200
  object PopupMenu1: TPopupMenu
  end
  object SpeedButton1: TAdSpeedButton
    Left = 8
    Top = 8
    Width = 60
    Height = 22
    Caption = '&Open'
    Alignment = taLeftJustify
    AllowAllUp = True
    AllowTimer = True
    GroupIndex = 3
    Down = True
    DropDownMenu = PopupMenu1
    MenuPosition = dmpRight
    Flat = True
    GrayedInactive = False
    InitPause = 300
    Layout = blGlyphLeft
    Margin = 2
    MarkDropDown = False
    ModalResult = 1
    NumGlyphs = 9
    RepeatInterval = 50
    ShowHint = False
    ParentShowHint = True
    Spacing = -1
    Style = bsWin31
    Transparent = True
    WordWrap = True
    OnClick = nil
  end
end
)";
    // Reading this text sets every published property. PopupMenu1 comes first, so the DropDownMenu
    // reference can be resolved by name.
    TForm* Read = CreateFormFromText<TForm>(nullptr, Text);
    auto* B = dynamic_cast<TAdSpeedButton*>(Read->FindComponent("SpeedButton1"));
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Parent(), Read);
    EXPECT_EQ(B->Width(), 60);
    EXPECT_EQ(B->Caption(), "&Open");
    EXPECT_EQ(B->Alignment(), taLeftJustify);
    EXPECT_TRUE(B->AllowAllUp());
    EXPECT_TRUE(B->AllowTimer());
    EXPECT_EQ(B->GroupIndex(), 3);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(B->DropDownMenu(), Read->FindComponent("PopupMenu1"));
    EXPECT_EQ(B->MenuPosition, dmpRight);
    EXPECT_TRUE(B->Flat());
    EXPECT_FALSE(B->GrayedInactive());
    EXPECT_EQ(B->InitPause, 300);
    EXPECT_EQ(B->Layout(), blGlyphLeft);
    EXPECT_EQ(B->Margin(), 2);
    EXPECT_FALSE(B->MarkDropDown());
    EXPECT_EQ(B->ModalResult, mrOk);
    // The stored 9 is clamped to 5, as SetNumGlyphs does.
    EXPECT_EQ(B->NumGlyphs(), 5); // 9 is stored as 5
    EXPECT_EQ(B->RepeatInterval, 50);
    EXPECT_FALSE(B->ShowHint());
    EXPECT_EQ(B->Spacing(), -1);
    EXPECT_EQ(B->Style(), bsWin31);
    EXPECT_TRUE(B->Transparent());
    EXPECT_TRUE(B->WordWrap());

    // Written back and read again, the button keeps its settings.
    const std::string Written = WriteForm(Read);
    TForm* Again = CreateFormFromText<TForm>(nullptr, Written);
    auto* B2 = dynamic_cast<TAdSpeedButton*>(Again->FindComponent("SpeedButton1"));
    ASSERT_NE(B2, nullptr) << Written;
    EXPECT_EQ(B2->Layout(), blGlyphLeft);
    EXPECT_EQ(B2->Spacing(), -1);
    EXPECT_EQ(B2->Style(), bsWin31);
    EXPECT_EQ(B2->DropDownMenu(), Again->FindComponent("PopupMenu1"));
    Again->BeforeDestruction();
    delete Again;
    Read->BeforeDestruction();
    delete Read;
}
