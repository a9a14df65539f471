/*
 * Exercises the HTML engine's layout model through the ModelFixture helpers. It covers the indent
 * manager, which tracks floats, list levels and side tables as Y bands, along with spacing blocks
 * and horizontal rules. It also covers the document's block list with its shared font runs,
 * selection, copying and animation timer, the dropping of blocks whose layout throws, and huge
 * sizes that must saturate. Fixture tests build blocks and add them to Doc, then run Layout at a
 * given width, and only after that Paint and read back pixels, so the checks follow that order.
 * One test replays a thousand seeded random steps against a plain walk over every indent record.
 */
#include "ModelFixture.h"

#include "html-engine/GifImages.h"
#include "platform/controls/Dialogs.h"
#include "platform/testing/FormTesting.h"

#include <climits>

namespace {

using Model = ModelFixture;

// ---- Indent manager --------------------------------------------------------------------------

std::unique_ptr<TImageObj> Floating(const char* Align, int Width, int Height, int HSpace = 5)
{
    // Builds a float as a parsed img tag would carry it: the align keyword as text, and the sizes
    // and horizontal spacing as numbers. The default HSpace of 5 is why a 50-wide left float below
    // indents the text by 55.
    auto L =
        Attrs({{AlignSy, Align, 0}, {WidthSy, "", Width}, {HeightSy, "", Height}, {HSpaceSy, "", HSpace}});
    auto Img = std::make_unique<TImageObj>(0, L.get());
    // Sized with no canvas or document, so the image holds the width and height the manager reads
    // in Update.
    Img->Size(nullptr, nullptr, nullptr);
    return Img;
}

TEST(IndentManagerTest, FloatsIndentUntilTheirBottomExclusive)
{
    IndentManager M;
    // With edges 0 and 300 and no records, every Y gets the bare edges and both clear values are
    // 0.
    M.Reset(0, 300);
    EXPECT_EQ(M.LeftIndent(5), 0);
    EXPECT_EQ(M.RightSide(5), 300);
    int CL = -1, CR = -1;
    M.GetClearY(CL, CR);
    EXPECT_EQ(CL, 0);
    EXPECT_EQ(CR, 0);

    auto Left = Floating("left", 50, 40);
    // A left float at Y 10, 50 wide and 40 high, covers rows 10 to 49 with an indent of 50 plus
    // its 5 spacing; its own Indent is the left edge, 0.
    M.Update(10, Left.get());
    EXPECT_EQ(Left->Indent, 0);
    struct Case {
        int Y, Indent;
    } Cases[] = {{9, 0}, {10, 55}, {49, 55}, {50, 0}};
    // Row 50 = 10 + 40 is the first free row again, because bottoms are exclusive.
    for (const Case& C : Cases)
        EXPECT_EQ(M.LeftIndent(C.Y), C.Indent) << C.Y;

    auto Right = Floating("right", 30, 20);
    // A right float 30 wide takes X 300 - 30 = 270. Its record holds -(30 + 5) = -35, an offset
    // from the right edge, so RightSide is 265 until row 20.
    M.Update(0, Right.get());
    EXPECT_EQ(Right->Indent, 270);
    EXPECT_EQ(M.RightRec(0)->X, -35);
    EXPECT_EQ(M.RightSide(0), 265);
    EXPECT_EQ(M.RightSide(20), 300);

    // A second left float beside the first one goes to its right.
    auto Second = Floating("left", 20, 10);
    // Placed at Y 12 while the first float still covers that row, it starts at 55 and pushes the
    // indent to 55 + 20 + 5 = 80.
    M.Update(12, Second.get());
    EXPECT_EQ(Second->Indent, 55);
    EXPECT_EQ(M.LeftIndent(12), 80);

    // The lowest float bottom is 10 + 40 = 50. Each clear value is one past its side's lowest
    // bottom: 51 on the left and 0 + 20 + 1 = 21 on the right.
    EXPECT_EQ(M.ImageBottom(), 50);
    M.GetClearY(CL, CR);
    EXPECT_EQ(CL, 51);
    EXPECT_EQ(CR, 21);

    auto Inline = Floating("middle", 20, 10);
    // A middle-aligned image and a null image add no record, so the three floats above stay the
    // only ones.
    M.Update(0, Inline.get());
    M.Update(0, nullptr);
    EXPECT_EQ(M.L.Count() + M.R.Count(), 3);
}

TEST(IndentManagerTest, ListLevelsOpenAndClose)
{
    IndentManager M;
    M.Reset(0, 300);
    // Opening level 2 at Y 100 adds one record per level, each 35 further in, and the deepest
    // carries the level number; rows above 100 keep the bare edge.
    M.SetLevel(100, 2);
    ASSERT_EQ(M.L.Count(), 2);
    EXPECT_EQ(M.LeftRec(0)->X, 35);
    EXPECT_EQ(M.LeftRec(1)->X, 70);
    EXPECT_EQ(M.LeftRec(1)->Lev, 2);
    EXPECT_EQ(M.LeftIndent(100), 70);
    EXPECT_EQ(M.LeftIndent(99), 0);
    EXPECT_EQ(M.ImageBottom(), 0); // open levels are not floats
    // Closing to level 0 at Y 200 ends both records at 199, exclusive, and marks them Lev 0, so
    // the list indent holds through row 198 only.
    M.SetLevel(200, 0);
    EXPECT_EQ(M.CurrentLevel, 0);
    EXPECT_EQ(M.LeftRec(0)->YB, 199);
    EXPECT_EQ(M.LeftRec(1)->YB, 199);
    EXPECT_EQ(M.LeftRec(1)->Lev, 0);
    EXPECT_EQ(M.LeftIndent(198), 70);
    EXPECT_EQ(M.LeftIndent(199), 0);
}

TEST(IndentManagerTest, LevelClearIsBelowFloatsBesideTheLevel)
{
    IndentManager M;
    M.Reset(0, 300);
    // Level 1 is open at Y 0 with nothing to its right, which gives the minimum clear value of 1.
    M.SetLevel(0, 1);
    EXPECT_EQ(M.GetLevelClear(), 1);
    auto Img = Floating("left", 50, 40);
    // The float sits right of the level's 35, and the level clear becomes one past its bottom: 0 +
    // 40 + 1 = 41.
    M.Update(0, Img.get());
    EXPECT_EQ(Img->Indent, 35);
    EXPECT_EQ(M.GetLevelClear(), 41);
}

// The manager keeps summaries so that layout need not visit every closed list level again; every
// answer must still be the one a plain walk over all records gives, also for queries above the
// floor (painting and hit tests ask from the top again).
TEST(IndentManagerTest, SummariesAnswerAsAWalkOverEveryRecord)
{
    // Reference answers computed from every record on both sides, without summaries; the manager's
    // answers are compared against them.
    struct TRef {
        const IndentManager& M;
        // The edge moved by the records that apply at Y: the furthest in on the left, the
        // furthest in (most negative) on the right.
        int Edge(const TFreeList& Side, int Edge, int Sign, int Y) const
        {
            // Starting from 0 means a record only ever moves an edge inward. Sign flips the
            // comparison so the right side keeps its most negative offset.
            int X = 0;
            for (int I = 0; I < Side.Count(); ++I) {
                const auto* IR = Side.ItemAs<IndentRec>(I);
                if (Y >= IR->YT && Y < IR->YB && IR->X * Sign > X * Sign)
                    X = IR->X;
            }
            return Edge + X;
        }
        int Left(int Y) const { return Edge(M.L, M.LfEdge, 1, Y); }
        int Right(int Y) const { return Edge(M.R, M.RtEdge, -1, Y); }
        int Bottom(const TFreeList& Side, bool& Any) const
        {
            // Only records with Lev 0 count as bottoms. Any tells the caller whether one was
            // found, since INT_MIN is not a usable answer.
            int B = INT_MIN;
            Any = false;
            for (int I = 0; I < Side.Count(); ++I)
                if (Side.ItemAs<IndentRec>(I)->Lev == 0) {
                    Any = true;
                    B = std::max(B, Side.ItemAs<IndentRec>(I)->YB);
                }
            return B;
        }
        int LevelClear() const
        {
            // Takes the X of the record at the current level, the last one if several match.
            // Bottoms come from records further right; with none, the answer is 1.
            int LevelX = 0;
            for (int I = 0; I < M.L.Count(); ++I)
                if (M.LeftRec(I)->Lev == M.CurrentLevel)
                    LevelX = M.LeftRec(I)->X;
            int B = INT_MIN;
            for (int I = 0; I < M.L.Count(); ++I)
                if (M.LeftRec(I)->X > LevelX)
                    B = std::max(B, M.LeftRec(I)->YB);
            return B == INT_MIN ? 1 : B + 1;
        }
    };
    IndentManager M;
    M.Reset(0, 600);
    const TRef Ref{M};
    // A fixed seed and a linear congruential step make every run replay the same 1000 steps; the
    // value drawn comes from the higher bits of the state.
    std::uint32_t Seed = 7;
    auto Rand = [&](int N) {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<int>((Seed >> 16) % static_cast<std::uint32_t>(N));
    };
    std::vector<std::unique_ptr<TImageObj>> Images;
    int Y = 0;
    for (int Step = 0; Step < 1000; ++Step) {
        // Y never decreases, so the floor only rises from step to step.
        M.SetFloor(Y);
        // Each step opens or closes list levels, places a float up to 9 rows below Y, places a
        // side table of random width and height, or does nothing.
        switch (Rand(4)) {
        case 0:
            M.SetLevel(Y, Rand(4));
            break;
        case 1:
            Images.push_back(Floating(Rand(2) ? "left" : "right", 10 + Rand(50), 5 + Rand(80)));
            M.Update(Y + Rand(10), Images.back().get());
            break;
        case 2:
            M.UpdateTable(Y, 20 + Rand(40), Rand(2) ? TJustify::Right : TJustify::Left, Rand(60));
            break;
        default:
            break;
        }
        // Queries go to the floor, below it, and anywhere from 0 to Y, above the floor, where
        // summaries must still give every record's answer.
        for (int Q : {Y, Y + Rand(100), Rand(Y + 1)}) {
            ASSERT_EQ(M.LeftIndent(Q), Ref.Left(Q)) << Step << " " << Q;
            ASSERT_EQ(M.RightSide(Q), Ref.Right(Q)) << Step << " " << Q;
        }
        bool AnyL, AnyR;
        const int BL = Ref.Bottom(M.L, AnyL), BR = Ref.Bottom(M.R, AnyR);
        // ImageBottom is never below 0, and the clear value is 0 on a side with no Lev 0 record.
        ASSERT_EQ(M.ImageBottom(), std::max({0, AnyL ? BL : 0, AnyR ? BR : 0}));
        int CL, CR;
        M.GetClearY(CL, CR);
        ASSERT_EQ(CL, AnyL ? BL + 1 : 0);
        ASSERT_EQ(CR, AnyR ? BR + 1 : 0);
        ASSERT_EQ(M.GetLevelClear(), Ref.LevelClear());
        // From a block's top only what reaches down to it counts: the height it gives that block
        // is the same.
        if (M.CurrentLevel > 0) {
            // Clamping at 0 makes all answers at or above Y equal, so GetLevelClear(Y) may differ
            // from the full answer there without failing.
            ASSERT_EQ(std::max(0, M.GetLevelClear(Y) - Y), std::max(0, Ref.LevelClear() - Y)) << Step;
        }
        Y += Rand(30);
    }
    // More than 300 left records exist by the end, so the checks above ran against a long record
    // list.
    EXPECT_GT(M.L.Count(), 300);
}

TEST(IndentManagerTest, TablesAndEdges)
{
    IndentManager M;
    // With edges 10 and 310, a left table adds its width (10 + 100 = 110) and a right table
    // subtracts its width (310 - 80 = 230), with none of the spacing floats get.
    M.Reset(10, 310);
    EXPECT_EQ(M.LeftIndent(0), 10);
    M.UpdateTable(0, 100, TJustify::Left, 50);
    M.UpdateTable(0, 80, TJustify::Right, 30);
    M.UpdateTable(0, 80, TJustify::Centre, 30); // centred: no record
    EXPECT_EQ(M.LeftIndent(0), 110);
    EXPECT_EQ(M.RightSide(0), 230);
    EXPECT_EQ(M.L.Count() + M.R.Count(), 2);
    // Huge sizes saturate instead of wrapping below the top.
    M.UpdateTable(100, INT_MAX, TJustify::Left, INT_MAX);
    // A table at Y 100 of height INT_MAX ends at INT_MAX. The indent 10 + INT_MAX stops at
    // INT_MAX, and the clear value stays INT_MAX rather than going one past it.
    EXPECT_EQ(M.ImageBottom(), INT_MAX);
    EXPECT_EQ(M.LeftIndent(200), INT_MAX);
    int CL, CR;
    M.GetClearY(CL, CR);
    EXPECT_EQ(CL, INT_MAX);
    // Clear drops the records but keeps the edges set by Reset.
    M.Clear();
    EXPECT_EQ(M.LeftIndent(0), 10);
}

// ---- Spacing blocks and rules ---------------------------------------------------------------

TEST_F(Model, SpacingFollowsTheBaseSize)
{
    // At the fixture's base size, paragraph space is 14. Headings 1 to 6 get 16 down to 4, levels
    // 0 and 7 fall back to 8, and a rule band is 20.
    auto* P = new TParagraphSpace;
    Doc.Add(P);
    std::vector<THeadingSpace*> Heads;
    for (int Level : {1, 2, 3, 4, 5, 6, 0, 7}) {
        Heads.push_back(new THeadingSpace(Level));
        Doc.Add(Heads.back());
    }
    auto* HR = new THorzLine(nullptr);
    Doc.Add(HR);
    EXPECT_EQ(P->SectionHeight, 14);
    const int Expected[] = {16, 12, 10, 8, 6, 4, 8, 8};
    for (std::size_t I = 0; I < Heads.size(); ++I)
        EXPECT_EQ(Heads[I]->SectionHeight, Expected[I]) << I;
    EXPECT_EQ(HR->SectionHeight, 20);

    // A base size of 16 rescales blocks already in the document, with rounding: 14, 16 and 20
    // become 19, 21 and 27.
    Doc.SetDefaults("Arial", "Courier New", clWhite, clBlue, clBlack, 16);
    EXPECT_EQ(P->SectionHeight, 19);
    EXPECT_EQ(Heads[0]->SectionHeight, 21);
    EXPECT_EQ(HR->SectionHeight, 27);
}

TEST(HorzLineTest, Attributes)
{
    // Each case gives one attribute with its text and number, plus the fields the rule must end
    // with. VSize 2 and HWidth -1 are what the rule keeps when a value is refused.
    struct Case {
        THtmlSymbol Sym;
        std::string Text;
        int Value;
        int VSize, HWidth;
        bool AsPercent, UseColor;
    } Cases[] = {
        {SizeSy, "0", 0, 2, -1, false, false},       {SizeSy, "25", 25, 2, -1, false, false},
        {SizeSy, "7", 7, 7, -1, false, false},       {WidthSy, "150%", 150, 2, -1, true, false},
        {WidthSy, "50%", 50, 2, 50, true, false},    {WidthSy, "120", 120, 2, 120, false, false},
        {WidthSy, "0", 0, 2, -1, false, false},      {ColorSy, "red", 0, 2, -1, false, true},
        {ColorSy, "#00ff00", 0, 2, -1, false, true}, {ColorSy, "bogus", 0, 2, -1, false, false},
    };
    // For size, 0 and 25 are refused while 7 is taken. For width, 150% and 0 are refused, though
    // 150% still sets AsPercent. A colour name or a # value sets UseColor; an unknown word does
    // not.
    for (const Case& C : Cases) {
        auto L = Attrs({{C.Sym, C.Text, C.Value}});
        THorzLine HR(L.get());
        EXPECT_EQ(HR.VSize, C.VSize) << C.Text;
        EXPECT_EQ(HR.HWidth, C.HWidth) << C.Text;
        EXPECT_EQ(HR.AsPercent, C.AsPercent) << C.Text;
        EXPECT_EQ(HR.UseColor, C.UseColor) << C.Text;
    }
    auto L = Attrs({{ColorSy, "#00ff00", 0}});
    THorzLine Green(L.get());
    // Only the low 24 bits hold the colour, so any flag bits above them are masked off.
    EXPECT_EQ(Green.Color & 0xFFFFFF, 0x00FF00);
}

TEST_F(Model, ColouredRuleIsCentred)
{
    struct Case {
        const char* Width;
        int Value;
        int Left, Right;
    } Cases[] = {{"100", 100, 100, 200}, {"50%", 50, 75, 225}};
    // At width 300, a 100-pixel rule spans 100 to 200, and a 50% rule is 150 pixels wide, from 75
    // to 225, centred in the cell.
    for (const Case& C : Cases) {
        Doc.Clear();
        ClearBitmap();
        auto L = Attrs({{ColorSy, "red", 0}, {WidthSy, C.Width, C.Value}});
        auto* HR = new THorzLine(L.get());
        Doc.Add(HR);
        Layout(300);
        Paint();
        // The rule is vertically centred in its band. It paints two rows of red from T and no red
        // anywhere else on the bitmap.
        const int T = (HR->SectionHeight - HR->VSize) / 2;
        EXPECT_EQ(CountIs(clRed, C.Left, T, C.Right, T + 2), (C.Right - C.Left) * 2) << C.Width;
        EXPECT_EQ(CountIs(clRed, 0, 0, 400, 300), (C.Right - C.Left) * 2) << C.Width;
    }
}

TEST_F(Model, EtchedRuleSpansTheCellLessTenPixels)
{
    auto* HR = new THorzLine(nullptr);
    Doc.Add(HR);
    Layout(300);
    Paint();
    // With no attributes, the rule is etched: a dark top row at T and a light bottom row at T + 2
    // over a white middle row.
    const int T = (HR->SectionHeight - HR->VSize) / 2;
    EXPECT_EQ(Canvas()->Pixels(150, T) & 0xFFFFFF, 0x808080);
    EXPECT_EQ(Canvas()->Pixels(150, T + 2) & 0xFFFFFF, 0xC0C0C0); // light edge on a white page
    EXPECT_EQ(Canvas()->Pixels(150, T + 1) & 0xFFFFFF, 0xFFFFFF);
    // The ends close the box: column 10 is dark and column 290 light, and nothing is painted in
    // columns 0 to 9 or from 291 on.
    EXPECT_EQ(Canvas()->Pixels(10, T + 1) & 0xFFFFFF, 0x808080);
    EXPECT_EQ(Canvas()->Pixels(290, T + 1) & 0xFFFFFF, 0xC0C0C0);
    EXPECT_EQ(CountNot(clWhite, 0, 0, 10, 40), 0);
    EXPECT_EQ(CountNot(clWhite, 291, 0, 400, 40), 0);
}

TEST_F(Model, RuleBesideAFloatStartsRightOfIt)
{
    auto* S = new TSection(0, TJustify::Left, nullptr, &Font);
    auto L = Attrs({{AlignSy, "left", 0}, {WidthSy, "", 50}, {HeightSy, "", 100}});
    S->InsertImage(L.get(), &Doc);
    S->AddText("x");
    Doc.Add(S);
    auto C = Attrs({{ColorSy, "red", 0}});
    auto* HR = new THorzLine(C.get());
    Doc.Add(HR);
    Layout(300);
    // Painted with the cell at X 20. The float is 50 wide plus its 5 spacing, leaving 300 - 55 -
    // 20 = 225 red pixels on the rule's top row.
    Paint(20);
    const int T = S->SectionHeight + (HR->SectionHeight - HR->VSize) / 2;
    // The float (55 with its spacing) and the cell's X both move the rule.
    EXPECT_EQ(CountIs(clRed, 0, T, 400, T + 1), 300 - 55 - 20);
    // The first red pixel is at 20 + 55 + 10 = 85; TColor keeps red in its low byte, hence
    // 0x0000FF.
    EXPECT_EQ(Canvas()->Pixels(20 + 55 + 10, T) & 0xFFFFFF, 0x0000FF);
    EXPECT_EQ(Canvas()->Pixels(20 + 55 + 9, T) & 0xFFFFFF, 0xFFFFFF);
}

TEST_F(Model, HugeRuleWidthDoesNotOverflow)
{
    // A width of INT_MAX pixels must still paint some red while the position arithmetic stays in
    // range.
    auto L = Attrs({{WidthSy, "2147483647", INT_MAX}, {ColorSy, "red", 0}});
    Doc.Add(new THorzLine(L.get()));
    Layout(300);
    Paint(); // sanitizers watch the arithmetic
    EXPECT_GT(CountIs(clRed, 0, 0, 400, 40), 0);
}

TEST(LightBackground, Rule)
{
    // White counts as light with or without the palette-relative flag, and so does the system
    // window colour; silver and button face do not.
    EXPECT_TRUE(IsLightBackground(clWhite));
    EXPECT_TRUE(IsLightBackground(clWhite | clPaletteRelative));
    EXPECT_TRUE(IsLightBackground(clWindow));
    EXPECT_FALSE(IsLightBackground(clSilver));
    EXPECT_FALSE(IsLightBackground(clBtnFace));
}

// ---- Cells and the document -----------------------------------------------------------------

TEST_F(Model, BlockBandsAndSectionTop)
{
    // Bands of 14, 20 and 14 give a total height of 48. Position 15 falls in the rule's band,
    // which starts at 14.
    Doc.Add(new TParagraphSpace);
    Doc.Add(new THorzLine(nullptr));
    Doc.Add(new TParagraphSpace);
    EXPECT_EQ(Layout(300), 48);
    int Top = -1, Index = -1;
    EXPECT_EQ(Doc.FindSectionAtPosition(15, Top, Index), Doc.Block(1));
    EXPECT_EQ(Top, 14);
    EXPECT_EQ(Index, 1);
    // Position 48 is one past the last band, so no block is found.
    EXPECT_EQ(Doc.FindSectionAtPosition(48, Top, Index), nullptr);
    struct Case {
        int Index, Top;
    } Cases[] = {{0, 0}, {1, 14}, {2, 34}, {5, 34}, {-4, 0}};
    for (const Case& C : Cases)
        EXPECT_EQ(Doc.SectionTop(C.Index), C.Top) << C.Index;
}

TEST_F(Model, CellHeightIncludesHangingFloats)
{
    auto* S = new TSection(0, TJustify::Left, nullptr, &Font);
    // A 200-high left float sits beside one short line. The block's own height stays below 200,
    // while its draw height and the cell height reach the float's bottom.
    auto L = Attrs({{AlignSy, "left", 0}, {WidthSy, "", 40}, {HeightSy, "", 200}});
    S->InsertImage(L.get(), &Doc);
    S->AddText("short");
    Doc.Add(S);
    EXPECT_EQ(Layout(300), 200);
    EXPECT_LT(S->SectionHeight, 200);
    EXPECT_EQ(S->DrawHeight, 200);
}

TEST_F(Model, FontsFollowTheDefaults)
{
    // The block gets three runs: plain text, a link, and the fixed-pitch font switched to when the
    // link ends.
    auto* S = new TSection(0, TJustify::Left, nullptr, &Font);
    S->AddText("plain ");
    TUrlTarget Link;
    std::string Url = "x.htm";
    Link.Assign(&Url, nullptr);
    S->SwitchLink(true, &Doc, &Font, &Link);
    S->AddText("link");
    TMyFont Fixed;
    Fixed.Assign(&Font);
    Fixed.Fixed = true;
    S->SwitchLink(false, &Doc, &Fixed, nullptr);
    S->AddText("code");
    Doc.Add(S);
    const int OldHeight = S->Fonts.Run(0)->FontHeight;
    // The arguments are the body font, the fixed font, three colours (the second for links, the
    // third for text) and the base size, as the checks below read them back.
    Doc.SetDefaults("Times New Roman", "Courier New", clWhite, clRed, clGreen, 18);
    TFontObj* Plain = S->Fonts.Run(0);
    TFontObj* Linked = S->Fonts.Run(1);
    TFontObj* Code = S->Fonts.Run(2);
    EXPECT_EQ(Plain->TheFont->Name(), "Times New Roman");
    EXPECT_EQ(Plain->TheFont->Size(), 18);
    // Colours come back with the palette-relative flag set.
    EXPECT_EQ(Plain->TheFont->Color(), clGreen | clPaletteRelative);
    EXPECT_EQ(Linked->TheFont->Color(), clRed | clPaletteRelative);
    EXPECT_EQ(Code->TheFont->Name(), "Courier New");
    EXPECT_EQ(S->BulletFont().Color(), clGreen | clPaletteRelative);
    EXPECT_GT(Plain->FontHeight, OldHeight); // measured again
}

// Blocks with the same fonts hold one set of runs; a block that changes its fonts, or the fonts of
// another document's blocks, must never change what the others see.
TEST_F(Model, SharedFontsStayTheirOwnersAlone)
{
    // Other gets Arial 12, and its block C ends up holding the same run object as Doc's blocks A
    // and B.
    TMyFont Bold;
    Bold.Assign(&Font);
    Bold.SetStyle(TFontStyles{fsBold});
    TSectionList Other(nullptr, nullptr);
    Other.SetDefaults("Arial", "Courier New", clWhite, clBlue, clBlack, 12);
    auto* A = AddSection("one");
    auto* B = AddSection("two");
    auto* C = new TSection(0, TJustify::Left, nullptr, &Font);
    C->AddText("three");
    Other.Add(C);
    ASSERT_EQ(A->Fonts.Run(0), B->Fonts.Run(0));
    ASSERT_EQ(A->Fonts.Run(0), C->Fonts.Run(0));

    // A run not yet holding text takes another font in its block only.
    auto* D = new TSection(0, TJustify::Left, nullptr, &Font);
    // A new block starts on the shared run; switching fonts before any text replaces the run in
    // this block only.
    EXPECT_EQ(D->Fonts.Run(0), A->Fonts.Run(0));
    D->SwitchFont(&Doc, &Bold);
    D->AddText("bold");
    Doc.Add(D);
    EXPECT_TRUE(D->Fonts.Run(0)->TheFont->Style().Contains(fsBold));
    EXPECT_FALSE(A->Fonts.Run(0)->TheFont->Style().Contains(fsBold));

    // Links too.
    TUrlTarget Link;
    const std::string Url = "a.htm";
    Link.Assign(&Url, nullptr);
    // A link opens a second run in B alone, while A keeps one run with an empty URL.
    B->SwitchLink(true, &Doc, &Font, &Link);
    B->AddText(" link");
    EXPECT_EQ(B->Fonts.Run(1)->UrlTarget.URL, "a.htm");
    EXPECT_EQ(A->Fonts.Count(), 1);
    EXPECT_EQ(A->Fonts.Run(0)->UrlTarget.URL, "");

    // New defaults of one document.
    Other.SetDefaults("Courier New", "Courier New", clWhite, clBlue, clRed, 20);
    // New defaults for Other reach C's run and bullet font, while A keeps Arial 12 and a black
    // bullet. C's larger size is measured into a taller FontHeight.
    EXPECT_EQ(C->Fonts.Run(0)->TheFont->Name(), "Courier New");
    EXPECT_EQ(C->Fonts.Run(0)->TheFont->Size(), 20);
    EXPECT_EQ(C->BulletFont().Color(), clRed | clPaletteRelative);
    EXPECT_EQ(A->Fonts.Run(0)->TheFont->Name(), "Arial");
    EXPECT_EQ(A->Fonts.Run(0)->TheFont->Size(), 12);
    EXPECT_EQ(A->BulletFont().Color(), clBlack);
    EXPECT_GT(C->Fonts.Run(0)->FontHeight, A->Fonts.Run(0)->FontHeight);
    // Both documents on the same defaults: their plain blocks share again.
    Doc.SetDefaults("Arial", "Courier New", clWhite, clBlue, clBlack, 12);
    Other.SetDefaults("Arial", "Courier New", clWhite, clBlue, clBlack, 12);
    // Once both documents hold the same defaults again, C and A point at one run.
    EXPECT_EQ(C->Fonts.Run(0), A->Fonts.Run(0));
}

TEST_F(Model, MyFontAssignCopiesItsOwnFields)
{
    TMyFont A, B;
    // NormalSize and Fixed are TMyFont fields beyond the plain font. Assign copies them, and a
    // plain TFont assigned from it still takes the size 18.
    A.SetNormalSize(&Doc, 18);
    A.Fixed = true;
    B.Assign(&A);
    EXPECT_EQ(B.NormalSize, 18);
    EXPECT_TRUE(B.Fixed);
    EXPECT_EQ(B.Size(), 18);
    TFont Plain;
    Plain.Assign(&A);
    EXPECT_EQ(Plain.Size(), 18);
}

TEST_F(Model, BackgroundHookAndClear)
{
    int Calls = 0;
    // The hook receives the document it belongs to. It is reset at the end because it refers to
    // the local counter.
    Doc.OnBackgroundChange = [&](TSectionList* D) {
        EXPECT_EQ(D, &Doc);
        ++Calls;
    };
    Doc.SetBackground(clSilver);
    EXPECT_EQ(Calls, 1);
    Doc.SetBackgroundImageName("back.gif");
    EXPECT_EQ(Doc.BackgroundName, "back.gif");
    auto* S = AddSection("text");
    auto L = Attrs({{TypeSy, "checkbox", 0}});
    S->InsertFormControl(InputSy, &Doc, &Doc, L.get());
    // A single Clear must empty the blocks, the form and control lists, the selection and the
    // background name.
    Doc.SelB = 1;
    Doc.SelE = 3;
    Doc.Clear();
    EXPECT_EQ(Doc.Count(), 0);
    EXPECT_EQ(Doc.formList.Count(), 0);
    EXPECT_EQ(Doc.AllFormControls.Count(), 0);
    EXPECT_EQ(Doc.SelB, 0);
    EXPECT_EQ(Doc.SelE, 0);
    EXPECT_TRUE(Doc.BackgroundName.empty());
    Doc.OnBackgroundChange = nullptr;
}

TEST_F(Model, DefaultNamesAreCut)
{
    // Names of 40 characters are kept at 33.
    const std::string Long(40, 'n');
    Doc.SetDefaults(Long, Long, clWhite, clBlue, clBlack, 12);
    EXPECT_EQ(Doc.FontName.size(), 33u);
    EXPECT_EQ(Doc.PreFontName.size(), 33u);
}

TEST_F(Model, ScrollingHidesControlsThatAreNotPaintedAgain)
{
    auto* S = new TSection(0, TJustify::Left, nullptr, &Font);
    auto L = Attrs({{TypeSy, "submit", 0}});
    TFormControlObj* Button = S->InsertFormControl(InputSy, &Doc, &Doc, L.get());
    Doc.Add(S);
    Layout(300);
    Paint();
    EXPECT_TRUE(Button->ShowIt);
    EXPECT_TRUE(Button->Control->Visible());
    // Scrolling only marks the control as not shown and flags the offset change. The next Paint
    // hides the control itself and clears the flag.
    Doc.SetYOffset(1000);
    EXPECT_FALSE(Button->ShowIt);
    EXPECT_TRUE(Doc.YOffChange);
    Paint();
    EXPECT_FALSE(Button->Control->Visible());
    EXPECT_FALSE(Doc.YOffChange);
}

// A block that counts how often it is asked for its selected text.
struct TCountingBlock : TSectionBase {
    // A counter owned by the test, raised once per CopyToClipboard call.
    int* Calls;
    explicit TCountingBlock(int* ACalls) : Calls(ACalls) {}
    // Takes five cursor positions from wherever layout has reached, with no width or height, so
    // two blocks cover 0 to 4 and 5 to 9.
    int DrawLogic(TCanvas*, int, int& Curs, int& MaxWidth, IndentManager*) override
    {
        StartCurs = Curs;
        Len = 5;
        Curs += 5;
        MaxWidth = 0;
        return 0;
    }
    void CopyToClipboard() override { ++*Calls; }
};

TEST_F(Model, EmptySelectionVisitsNoBlock)
{
    int Calls = 0;
    Doc.Add(new TCountingBlock(&Calls));
    Doc.Add(new TCountingBlock(&Calls));
    Layout(300);
    // An empty selection at 2 returns length 0 without asking any block.
    Doc.SelB = Doc.SelE = 2;
    EXPECT_EQ(Doc.GetSelLength(), 0);
    EXPECT_EQ(Calls, 0);
    Doc.SelE = 7; // reaches into the second block
    Doc.GetSelLength();
    // Both blocks overlap the range 2 to 7, so each is asked once.
    EXPECT_EQ(Calls, 2);
    Calls = 0;
    Doc.SelB = 5; // the first ends where the selection starts
    Doc.GetSelLength();
    EXPECT_EQ(Calls, 1);
}

TEST_F(Model, DeepCopyOfACell)
{
    AddSection("first block");
    Doc.Add(new THeadingSpace(2));
    auto* Item = new TOListItem(1, nullptr, &Font, 'i', 3);
    Item->AddText("item");
    Doc.Add(Item);
    // Copies every block of Doc into a new cell: a new section with the same text, a heading space
    // with its level, and the list item with its numbering.
    TCell Copy(&Doc, Doc);
    ASSERT_EQ(Copy.Count(), 3);
    auto* S = dynamic_cast<TSection*>(Copy.Block(0));
    ASSERT_NE(S, nullptr);
    EXPECT_NE(S, Doc.Block(0));
    EXPECT_EQ(S->Buff, "first block");
    // The copy's runs are its own: changing them leaves the original's alone.
    auto* Original = static_cast<TSection*>(Doc.Block(0));
    S->SwitchFont(&Doc, &Font);
    EXPECT_EQ(S->Fonts.Count(), 2);
    EXPECT_EQ(Original->Fonts.Count(), 1);
    // The copied level-2 heading space keeps its height of 12.
    EXPECT_EQ(Copy.Block(1)->SectionHeight, 12);
    auto* CopiedItem = dynamic_cast<TOListItem*>(Copy.Block(2));
    ASSERT_NE(CopiedItem, nullptr);
    EXPECT_EQ(CopiedItem->NumType, 'i');
    EXPECT_EQ(CopiedItem->ListNumb, 3);
    int Curs = 0, MaxWidth = 0;
    // Laying out the copy at the same width gives the same height as the original.
    const int H = Copy.DoLogic(Canvas(), 0, Curs, MaxWidth, 300);
    EXPECT_EQ(H, Layout(300));
}

TEST_F(Model, TableCellAttributes)
{
    // The row span of -2 is refused and kept at 1; 40% sets a percentage width, and 20 a pixel
    // height.
    auto L = Attrs({{ColSpanSy, "3", 3}, {RowSpanSy, "-2", -2}, {WidthSy, "40%", 40}, {HeightSy, "20", 20}});
    TCellObj C(&Doc, TVAlign::Middle, L.get());
    EXPECT_EQ(C.ColSpan, 3);
    EXPECT_EQ(C.RowSpan, 1);
    EXPECT_EQ(C.SpecWd, 40);
    EXPECT_TRUE(C.AsPercent);
    EXPECT_EQ(C.SpecHt, 20);
    EXPECT_EQ(C.VAlign, TVAlign::Middle);
    C.Cell->Add(new TParagraphSpace);
    // The copy holds its own cell, with the one block copied into it.
    TCellObj Copy(&Doc, C);
    EXPECT_EQ(Copy.Cell->Count(), 1);
    EXPECT_NE(Copy.Cell.get(), C.Cell.get());
}

TEST_F(Model, AnimationTimerRunsOnlyWithAnimatedImages)
{
    AddSection("text");
    Layout(300);
    // With no images in GIFList, layout leaves the timer off; one image in the list turns it on
    // after layout.
    EXPECT_FALSE(Doc.TimerEnabled());
    TGIFImage Animated;
    Doc.GIFList.Add(&Animated);
    Layout(300);
    EXPECT_TRUE(Doc.TimerEnabled());
    Doc.GIFList.Clear();
    // The list is emptied before Animated leaves scope, and the next Paint then stops the timer.
    Paint();
    EXPECT_FALSE(Doc.TimerEnabled());
}

// ---- Layout errors ---------------------------------------------------------------------------

// A text block whose layout fails, as a table with too many columns does.
struct TFailingSection : TSection {
    using TSection::TSection;
    // Every layout call throws, so each instance is dropped at its first Layout.
    int DrawLogic(TCanvas*, int, int&, int&, IndentManager*) override
    {
        throw EProcessError("Table has too many Columns");
    }
};

TEST_F(Model, FailedBlockIsDroppedWithEveryReferenceIntoIt)
{
    // The one error dialog is answered with OK; VerifyAllUsed below fails if it was never shown.
    testing_support::TDialogAnswers Answers;
    SetDialogPresenter(&Answers);
    Answers.ExpectMessageBox(IDOK, "Table has too many Columns");

    TSection* Before = AddSection("before");
    auto* Bad = new TFailingSection(0, TJustify::Left, nullptr, &Font);
    Bad->AddText("bad ");
    auto ImgAttrs = Attrs({{WidthSy, "", 10}, {HeightSy, "", 10}});
    // The failing block holds an image whose animation is in GIFList, plus two controls of Form.
    // The block after it holds a third control of the same form, so all three are in
    // AllFormControls.
    TImageObj* Img = Bad->InsertImage(ImgAttrs.get(), &Doc);
    TGIFImage Animation;
    Img->Image = &Animation;
    Doc.GIFList.Add(&Animation);
    auto* Form = new ThtmlForm(&Doc, nullptr);
    auto EditAttrs = Attrs({{TypeSy, "text", 0}});
    Bad->InsertFormControl(InputSy, &Doc, &Doc, EditAttrs.get(), Form);
    auto ImageAttrs = Attrs({{TypeSy, "image", 0}});
    Bad->InsertFormControl(InputSy, &Doc, &Doc, ImageAttrs.get(), Form);
    Doc.Add(Bad);
    auto* After = new TSection(0, TJustify::Left, nullptr, &Font);
    After->AddText("after");
    auto AfterAttrs = Attrs({{TypeSy, "radio", 0}});
    TFormControlObj* Kept = After->InsertFormControl(InputSy, &Doc, &Doc, AfterAttrs.get(), Form);
    Doc.Add(After);
    TStringList Names;
    // Names point at blocks, one of them the failing block.
    Names.AddObject("BAD", Bad);
    Names.AddObject("BEFORE", Before);
    Names.AddObject("AFTER", After);
    Doc.NameList = &Names;
    ASSERT_EQ(Doc.AllFormControls.Count(), 3);

    Layout(300);
    Answers.VerifyAllUsed();
    SetDialogPresenter(nullptr);

    // The failing block is gone, and so is each reference to it: its name, its animation, and its
    // two controls in both control lists, leaving the radio button as the form's only control.
    ASSERT_EQ(Doc.Count(), 2);
    EXPECT_EQ(Doc.Block(0), Before);
    EXPECT_EQ(Doc.Block(1), After);
    // After starts at 6, right after the six characters of "before", so the dropped block takes no
    // positions.
    EXPECT_EQ(After->StartCurs, 6); // layout went on with the block after it
    EXPECT_GT(After->Lines.Count(), 0);
    ASSERT_EQ(Names.Count(), 2);
    EXPECT_EQ(Names[0], "BEFORE");
    EXPECT_EQ(Names[1], "AFTER");
    EXPECT_EQ(Doc.GIFList.Count(), 0);
    ASSERT_EQ(Doc.AllFormControls.Count(), 1);
    EXPECT_EQ(Doc.AllFormControls[0], Kept);
    ASSERT_EQ(Doc.formList.Count(), 1);
    EXPECT_EQ(Doc.formList.ItemAs<ThtmlForm>(0)->Controls.Count(), 1);
    EXPECT_EQ(Doc.formList.ItemAs<ThtmlForm>(0)->VisibleControlCount, 1);

    // Everything that walks the document afterwards sees only live blocks.
    Doc.SetYOffset(2);
    Paint();
    Doc.SelB = 0;
    Doc.SelE = Doc.Len;
    // Selecting everything gives the two live blocks' text, 6 and 5 characters, each followed by 2
    // more positions, and the dropped block's text is not found.
    EXPECT_EQ(Doc.GetSelLength(), 6 + 2 + 5 + 2);
    EXPECT_EQ(Doc.FindString(0, "bad", false), -1);
    // Names is local, so the document lets go of it before the test ends.
    Doc.NameList = nullptr;
}

TEST_F(Model, ErrorHandlerCanBeReplaced)
{
    std::vector<std::string> Shown;
    // Messages go to the handler instead of a dialog, one per failing block.
    SetProcessErrorHandler([&](const std::string& M) { Shown.push_back(M); });
    Doc.Add(new TFailingSection(0, TJustify::Left, nullptr, &Font));
    Doc.Add(new TFailingSection(0, TJustify::Left, nullptr, &Font));
    EXPECT_EQ(Layout(300), 0);
    // The handler is reset because it refers to the local vector Shown. With both blocks dropped,
    // the document is empty and its height is 0.
    SetProcessErrorHandler(nullptr);
    EXPECT_EQ(Doc.Count(), 0);
    EXPECT_EQ(Shown.size(), 2u);
}

// ---- Sizes from attributes -------------------------------------------------------------------

TEST_F(Model, HugeImageSizesSaturate)
{
    auto* S = new TSection(0, TJustify::Left, nullptr, &Font);
    // Each pass adds an inline image of 2000000000 by 2000000000 and a left float 2000000000 wide;
    // any sum of two such sizes leaves int range.
    for (int I = 0; I < 3; ++I) {
        auto L = Attrs({{WidthSy, "2000000000", 2000000000}, {HeightSy, "2000000000", 2000000000}});
        S->InsertImage(L.get(), &Doc);
        auto F = Attrs({{AlignSy, "left", 0}, {WidthSy, "2000000000", 2000000000}, {HeightSy, "9", 9}});
        S->InsertImage(F.get(), &Doc);
    }
    Doc.Add(S);
    // The height, both width bounds and the text width stay positive, and Paint runs with the same
    // sizes.
    const int H = Layout(300);
    EXPECT_GT(H, 0);
    int Min = 0, Max = 0;
    S->MinMaxWidth(Canvas(), Min, Max);
    EXPECT_GT(Min, 0);
    EXPECT_GE(Max, Min);
    EXPECT_GT(S->TextWidth(Canvas(), 0, false, S->Len), 0);
    Paint();
}

} // namespace
