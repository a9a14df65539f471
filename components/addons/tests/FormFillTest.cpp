/*
 * Exercises a control that fills its area with one of a set of named patterns, each drawn by a
 * registered painter through a tile canvas, and that hooks its parent's window procedure to answer
 * background erases. The tests check the registry of names (sorted, looked up without regard to
 * case, with unknown names leaving the type unchanged), the exact output of Holes for a given
 * random seed, and that every pattern covers the whole control and differs from the others. They
 * also check the 30 px tile repeat, tiny sizes, the error on a second open tile, painter
 * exceptions, which fill hooks the parent, and loading from stored form text. PaintAlone paints a
 * fill into a bitmap prefilled with magenta so that untouched pixels can be counted, and SameImage
 * compares bitmaps pixel by pixel.
 */
#include "components/addons/FormFill.h"
#include "components/addons/tests/RenderShots.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/StdButtons.h"
#include "platform/rtl/RandomGen.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

TColor Rgb(TColor Color)
{
    // Resolves system colours and drops the top byte, so the result compares with PixelAt values
    // masked the same way.
    return ColorToRGB(Color) & 0xFFFFFF;
}

// In the order the registry is expected to hold them; the test painter is filtered out before
// comparing.
const std::vector<std::string> AllFillTypes = {
    "Adobe",     "Alcatraz",     "ElPaso",    "Hanoi",     "Harvard",    "Holes",
    "Hollywood", "Honolulu",     "London",    "Manhattan", "Minsk",      "Orleans",
    "Oshawa",    "Philadelphia", "Pittsburg", "Sahara",    "Smithsonian"};

// A painter for the error cases: raises while told to, else fills the tile with red.
bool gPainterThrows = false;
int gPainterCalls = 0;
// Paints red first and only then throws, so a failed paint has still touched the tile.
void TestPainter(TFormFill* F, int&)
{
    ++gPainterCalls;
    F->TileCanvas()->Brush()->SetColor(clRed);
    F->TileCanvas()->FillRect(Rect(0, 0, 30, 30));
    if (gPainterThrows)
        throw Exception("painter failed");
}

// Paints the control into a bitmap of its size filled with magenta first, clipped to the control
// as its parent would be.
std::unique_ptr<TBitmap> PaintAlone(TFormFill* F, int Width, int Height)
{
    auto B = std::make_unique<TBitmap>();
    // At least 1 x 1, so a zero-sized control still leaves a pixel to inspect; the clip below
    // keeps painting to the real size, which may be empty.
    B->SetSize(std::max(Width, 1), std::max(Height, 1));
    B->Canvas()->Brush()->SetColor(clFuchsia);
    B->Canvas()->FillRect(Rect(0, 0, B->Width(), B->Height()));
    HDC DC = B->Canvas()->Handle();
    // The saved state is restored on both paths, so the clip never outlives the paint and a
    // painter error still reaches the test.
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, 0, 0, Width, Height);
    try {
        F->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    } catch (...) {
        RestoreDC(DC, Saved);
        throw;
    }
    RestoreDC(DC, Saved);
    return B;
}

bool SameImage(TBitmap* A, TBitmap* B)
{
    // Images of different sizes never match; otherwise the RGB of each pixel is compared, ignoring
    // the top byte.
    if (A->Width() != B->Width() || A->Height() != B->Height())
        return false;
    for (int Y = 0; Y < A->Height(); ++Y)
        for (int X = 0; X < A->Width(); ++X)
            if ((PixelAt(A, X, Y) & 0xFFFFFF) != (PixelAt(B, X, Y) & 0xFFFFFF))
                return false;
    return true;
}

class FormFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered again before each test; registering a name twice adds no second entry, so
        // this repeats safely.
        RegisterFillTypes();
        RegisterFillType("ZzTestPainter", TestPainter);
        gPainterThrows = false;
        gPainterCalls = 0;
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Form->Show();
        ProcessMessages();
    }
    void TearDown() override
    {
        if (Form) {
            Form->BeforeDestruction();
            delete Form;
        }
    }
    // A pattern control of W x H, not aligned, with a colour of its own.
    TFormFill* Loose(const std::string& FillType, int W, int H)
    {
        auto* F = new TFormFill(Form);
        F->SetAlign(alNone);
        F->SetBounds(0, 0, W, H);
        F->SetColor(clBtnFace);
        F->SetFillType(FillType);
        return F;
    }
    // The window procedure currently installed on the form, which changes when a fill hooks it.
    WNDPROC FormProc() { return reinterpret_cast<WNDPROC>(GetWindowLong(Form->Handle(), GWL_WNDPROC)); }
    TAppTest Fixture; // paint errors reach the application object, which shows them
    TForm* Form = nullptr;
};

} // namespace

TEST_F(FormFillTest, TheRegistryHoldsTheNamedPatternsSortedAndLooksUpWithoutCase)
{
    TStringList* L = FillTypeRegistry();
    ASSERT_NE(L, nullptr);
    std::vector<std::string> Names;
    for (int I = 0; I < L->Count(); ++I)
        if (L->Strings(I) != "ZzTestPainter")
            Names.push_back(L->Strings(I));
    EXPECT_EQ(Names, AllFillTypes);

    TFormFill* F = Loose("Adobe", 10, 10);
    auto* Fresh = new TFormFill(Form);
    // A fill that is never given a type takes the first registered name, is client-aligned and is
    // opaque.
    EXPECT_EQ(Fresh->FillType(), "Adobe"); // index 0
    EXPECT_EQ(Fresh->Align(), alClient);
    EXPECT_TRUE(Fresh->ControlStyle.Contains(csOpaque));
    struct {
        const char* Set;
        const char* Expected;
    } Cases[] = {{"sahara", "Sahara"},
                 {"HOLES", "Holes"},
                 {"no such pattern", "Holes"},
                 {"", "Holes"},
                 {"elpaso", "ElPaso"}};
    // Lookups ignore case and yield the registered spelling, and an unknown or empty name keeps
    // the previous type, here "Holes".
    for (const auto& C : Cases) {
        F->SetFillType(C.Set);
        EXPECT_EQ(F->FillType(), C.Expected) << C.Set;
    }
    // Registering again replaces the painter and adds no second entry.
    const int Count = L->Count();
    RegisterFillTypes();
    // A name with a null painter adds no entry either.
    RegisterFillType("Nothing", nullptr);
    EXPECT_EQ(L->Count(), Count);
}

TEST_F(FormFillTest, HolesAtOneHundredAndFiftyDrawsOneHundredAndOneBeads)
{
    TFormFill* F = Loose("Holes", 150, 150);
    // At the default density of 100, a 150 x 150 Holes fill paints 101 beads.
    EXPECT_EQ(F->Density(), 100);
    const std::uint32_t Seed = 20261211;
    SetRandSeed(Seed);
    auto Image = PaintAlone(F, 150, 150);
    KeepShot(Image.get(), "fill-holes");
    const std::uint32_t After = RandSeed();

    // The same seed gives the bead positions, X drawn before Y.
    SetRandSeed(Seed);
    std::vector<TPoint> Beads;
    for (int I = 0; I < 200; ++I) {
        // Draws more positions than are needed; only the first 101 are used below.
        const int X = Random(150);
        const int Y = Random(150);
        Beads.push_back(Point(X, Y));
    }
    // Two draws per bead, nothing else.
    SetRandSeed(Seed);
    // 101 beads with two draws each make 202, and the seed after painting must match the seed
    // after exactly that many draws.
    for (int I = 0; I < 202; ++I)
        Random(150);
    EXPECT_EQ(After, RandSeed());

    // The last bead lies on top: its 7 x 7 square is the bead's image (it must fit inside).
    const TPoint Last = Beads[100];
    // The last bead's 7 x 7 square must lie inside 150 x 150, so its corner can be at most 143.
    ASSERT_LE(Last.x, 143);
    ASSERT_LE(Last.y, 143);
    TBitmap Bead;
    Bead.SetSize(7, 7);
    BitBlt(Bead.Canvas()->Handle(), 0, 0, 7, 7, Image->Canvas()->Handle(), Last.x, Last.y, SRCCOPY);
    EXPECT_EQ(PixelAt(&Bead, 2, 2) & 0xFFFFFF, Rgb(clBtnShadow));    // the hole
    EXPECT_EQ(PixelAt(&Bead, 0, 2) & 0xFFFFFF, Rgb(clBtnHighlight)); // its rim

    // Rebuilt from that image at the first N positions, only N = 101 gives the painting.
    auto Rebuilt = [&](int N) {
        auto B = std::make_unique<TBitmap>();
        B->SetSize(150, 150);
        B->Canvas()->Brush()->SetColor(clBtnFace);
        B->Canvas()->FillRect(Rect(0, 0, 150, 150));
        for (int I = 0; I < N; ++I)
            BitBlt(B->Canvas()->Handle(), Beads[I].x, Beads[I].y, 7, 7, Bead.Canvas()->Handle(), 0, 0,
                   SRCCOPY);
        return B;
    };
    // Any other bead count leaves an extra or a missing bead, so the images differ.
    EXPECT_TRUE(SameImage(Rebuilt(101).get(), Image.get()));
    EXPECT_FALSE(SameImage(Rebuilt(100).get(), Image.get()));
    EXPECT_FALSE(SameImage(Rebuilt(102).get(), Image.get()));
}

TEST_F(FormFillTest, EveryPatternDrawsItsOwnPictureOverTheWholeControl)
{
    std::vector<std::unique_ptr<TBitmap>> Images;
    for (const std::string& Name : AllFillTypes) {
        SCOPED_TRACE(Name);
        TFormFill* F = Loose(Name, 150, 120);
        ASSERT_EQ(F->FillType(), Name);
        // The same seed before each paint makes the random patterns reproducible and comparable.
        SetRandSeed(5);
        Images.push_back(PaintAlone(F, 150, 120));
        KeepShot(Images.back().get(), "fill-" + Name);
        int Untouched = 0;
        for (int Y = 0; Y < 120; ++Y)
            for (int X = 0; X < 150; ++X)
                Untouched += (PixelAt(Images.back().get(), X, Y) & 0xFFFFFF) == Rgb(clFuchsia);
        EXPECT_EQ(Untouched, 0);
        // The same seed paints the same picture again.
        SetRandSeed(5);
        EXPECT_TRUE(SameImage(PaintAlone(F, 150, 120).get(), Images.back().get()));
        // The tile must be closed again after every paint.
        EXPECT_FALSE(F->TileOpen());
        delete F;
    }
    // All 17 pictures must differ pairwise, so no name shares another's painter.
    for (std::size_t A = 0; A < Images.size(); ++A)
        for (std::size_t B = A + 1; B < Images.size(); ++B)
            EXPECT_FALSE(SameImage(Images[A].get(), Images[B].get()))
                << AllFillTypes[A] << " " << AllFillTypes[B];
}

TEST_F(FormFillTest, ATilePatternRepeatsEveryThirtyPixels)
{
    TFormFill* F = Loose("Pittsburg", 100, 80);
    auto Image = PaintAlone(F, 100, 80);
    // Within each 30 px tile, row 0 is the highlight colour, row 29 the shadow colour, and the
    // middle the face colour.
    EXPECT_EQ(PixelAt(Image.get(), 10, 0) & 0xFFFFFF, Rgb(clBtnHighlight));
    EXPECT_EQ(PixelAt(Image.get(), 10, 29) & 0xFFFFFF, Rgb(clBtnShadow));
    EXPECT_EQ(PixelAt(Image.get(), 15, 15) & 0xFFFFFF, Rgb(clBtnFace));
    int Differing = 0;
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X + 30 < 100; ++X) {
            Differing += PixelAt(Image.get(), X, Y) != PixelAt(Image.get(), X + 30, Y);
            if (Y + 30 < 80)
                Differing += PixelAt(Image.get(), X, Y) != PixelAt(Image.get(), X, Y + 30);
        }
    EXPECT_EQ(Differing, 0);
}

TEST_F(FormFillTest, TinyControlsRaiseNothingAndDrawOnlyInside)
{
    const struct {
        int W, H;
    } Sizes[] = {{0, 0}, {150, 0}, {0, 150}, {1, 1}, {3, 3}, {7, 2}, {20, 3}};
    for (const std::string& Name : AllFillTypes)
        for (const auto& S : Sizes) {
            SCOPED_TRACE(testing::Message() << Name << " " << S.W << "x" << S.H);
            TFormFill* F = Loose(Name, S.W, S.H);
            std::unique_ptr<TBitmap> Image;
            ASSERT_NO_THROW(Image = PaintAlone(F, S.W, S.H));
            // With an empty clip nothing can be drawn, so the magenta remains.
            if (S.W == 0 || S.H == 0) {
                EXPECT_EQ(PixelAt(Image.get(), 0, 0) & 0xFFFFFF, Rgb(clFuchsia));
            }
            EXPECT_FALSE(F->TileOpen());
            delete F;
        }
}

TEST_F(FormFillTest, ASecondTileWhileOneIsOpenIsAnError)
{
    TFormFill* F = Loose("Holes", 30, 30);
    TBitmap B;
    B.SetSize(30, 30);
    // Gives the control's canvas the bitmap's device context for the tile calls; it is cleared at
    // the end, before B goes away.
    F->Canvas()->SetHandle(B.Canvas()->Handle());
    F->BeginTile();
    try {
        F->BeginTile();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "FillType was already started");
    }
    F->EndTile();
    EXPECT_FALSE(F->TileOpen());
    F->Canvas()->SetHandle(nullptr);
}

TEST_F(FormFillTest, APainterErrorRaisesOnceAndLaterPaintsWork)
{
    TFormFill* F = Loose("ZzTestPainter", 60, 60);
    gPainterThrows = true;
    try {
        PaintAlone(F, 60, 60);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        // The first error closes the tile, so the next paint does not fail with the second-tile
        // error.
        EXPECT_EQ(E.Message(), "painter failed"); // not "already started"
    }
    EXPECT_FALSE(F->TileOpen());
    gPainterThrows = false;
    auto Image = PaintAlone(F, 60, 60);
    // The painter fills only 30 x 30, yet (45, 45) is red, so the tile is repeated across the
    // control.
    EXPECT_EQ(PixelAt(Image.get(), 45, 45) & 0xFFFFFF, Rgb(clRed));

    // On a shown form: one error box for the failed paint, none for the paints after it (the
    // fixture fails on any box nobody expected).
    F->SetParent(Form);
    F->SetAlign(alClient);
    ProcessMessages();
    gPainterThrows = true;
    Fixture.Dialogs.ExpectMessageBox(IDOK, "painter failed");
    F->Invalidate();
    ProcessMessages();
    // No box is left pending, so the expected box was shown; the later paint calls the painter
    // again and draws red mid-form.
    EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
    gPainterThrows = false;
    const int Calls = gPainterCalls;
    F->Invalidate();
    ProcessMessages();
    EXPECT_GT(gPainterCalls, Calls);
    EXPECT_EQ(PixelAt(RenderControl(Form).get(), 150, 100) & 0xFFFFFF, Rgb(clRed));
}

TEST_F(FormFillTest, OnlyTheFirstOfTwoFillsHooksTheParent)
{
    const WNDPROC Own = FormProc();
    auto* First = new TFormFill(Form);
    First->SetParent(Form);
    // Only the first fill on a parent installs the hook; the second leaves the procedure as the
    // first one set it.
    EXPECT_TRUE(First->HooksParent());
    EXPECT_NE(FormProc(), Own);
    const WNDPROC Hooked = FormProc();
    auto* Second = new TFormFill(Form);
    Second->SetParent(Form);
    EXPECT_FALSE(Second->HooksParent());
    EXPECT_EQ(FormProc(), Hooked);

    // Hooked: the background erase is answered and nothing is drawn while the fill is visible.
    TBitmap B;
    B.SetSize(20, 20);
    B.Canvas()->Brush()->SetColor(clFuchsia);
    B.Canvas()->FillRect(Rect(0, 0, 20, 20));
    // While the hooking fill is visible the erase returns 1 and leaves the bitmap magenta; once it
    // is hidden the form erases with its own colour.
    EXPECT_EQ(SendMessage(Form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(B.Canvas()->Handle()), 0),
              1);
    EXPECT_EQ(PixelAt(&B, 5, 5) & 0xFFFFFF, Rgb(clFuchsia));
    First->SetVisible(false);
    SendMessage(Form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(B.Canvas()->Handle()), 0);
    EXPECT_EQ(PixelAt(&B, 5, 5) & 0xFFFFFF, Rgb(Form->Color()));
    First->SetVisible(true);

    // Removing the first puts the form's own procedure back; other messages went through.
    Form->SetCaption("still answered");
    // The caption message still reaches the form through the hook.
    EXPECT_EQ(GetWindowTextString(Form->Handle()), "still answered");
    delete First;
    // Deleting the first fill restores the form's own procedure, and the second fill does not take
    // over the hook.
    EXPECT_EQ(FormProc(), Own);
    delete Second;
    EXPECT_EQ(FormProc(), Own);
}

TEST_F(FormFillTest, MovingToAnotherParentMovesTheHookAndFreeingTheFormIsClean)
{
    const WNDPROC Own = FormProc();
    auto* Fill = new TFormFill(Form);
    Fill->SetParent(Form);
    auto* Other = new TForm(nullptr);
    Other->SetBounds(50, 50, 100, 100);
    Other->Show();
    const WNDPROC OtherOwn = reinterpret_cast<WNDPROC>(GetWindowLong(Other->Handle(), GWL_WNDPROC));
    // Moving the fill unhooks the first form and hooks the new parent.
    Fill->SetParent(Other);
    EXPECT_EQ(FormProc(), Own);
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLong(Other->Handle(), GWL_WNDPROC)), OtherOwn);
    // The fill sits below a label already there.
    auto* Label = new TLabel(Other);
    Label->SetParent(Other);
    auto* Below = new TFormFill(Other);
    Below->SetParent(Other);
    // The new fill goes to the bottom, below the label that was already there.
    EXPECT_EQ(Other->Controls(0), Below);
    // The form frees the fill (owned by the first form, parented by this one) along with it.
    Other->BeforeDestruction();
    delete Other;
    // This passes only if freeing the form and pumping the queue raise nothing.
    ProcessMessages();
}

TEST_F(FormFillTest, AFillComesFromAStoredFormAndPaintsItsPattern)
{
    const std::string Text = "object FillForm: TForm\n"
                             "  Left = 0\n  Top = 0\n  Width = 200\n  Height = 160\n"
                             "  object FormFill1: TFormFill\n"
                             "    FillType = 'Sahara'\n"
                             "  end\n"
                             "end\n";
    TForm* Read = CreateFormFromText<TForm>(nullptr, Text);
    auto* Fill = dynamic_cast<TFormFill*>(Read->FindComponent("FormFill1"));
    ASSERT_NE(Fill, nullptr);
    EXPECT_EQ(Fill->FillType(), "Sahara");
    // A fill read from stored text hooks its parent straight away.
    EXPECT_TRUE(Fill->HooksParent());
    Read->Show();
    ProcessMessages();
    // Being client-aligned by default, the loaded fill spans the form's client width.
    EXPECT_EQ(Fill->Width(), Read->ClientWidth());
    auto Image = RenderControl(Read);
    KeepShot(Image.get(), "fill-form-sahara");
    // Specks on the face colour: both edge colours appear.
    int Light = 0, Shadow = 0;
    for (int Y = 0; Y < Image->Height(); ++Y)
        for (int X = 0; X < Image->Width(); ++X) {
            const TColor C = PixelAt(Image.get(), X, Y) & 0xFFFFFF;
            Light += C == Rgb(clBtnHighlight);
            Shadow += C == Rgb(clBtnShadow);
        }
    // Sahara lays specks on the face colour, so both edge colours must appear many times.
    EXPECT_GT(Light, 100);
    EXPECT_GT(Shadow, 100);
    Read->BeforeDestruction();
    delete Read;
}
