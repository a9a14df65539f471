// Loading pictures: kinds by signature, the decoder's call contract, flattening, masks, masked
// stretching, the shared palette and device-independent copies.
#include "html-engine/HtmlImageUtil.h"
#include "html-engine/ImgDecode.h"
#include "html-engine/tests/ImageFixtures.h"

#include "platform/app/Application.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/TestSupport.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace image_fixtures;

namespace {

// Colours are written as 0xRRGGBB, the layout RgbOf returns, so expected pixel lists can use them
// directly.
constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00,
                        White = 0xFFFFFF, Cyan = 0x00FFFF;

// The four pixels use table indices 0 to 3 in order, so each pixel shows its own table colour; the
// default of -1 gives a GIF with no transparent colour, as the transparency test's refusal
// confirms.
std::string TwoByTwoGif(bool Gif89, int Transparent = -1)
{
    TGifSpec G;
    G.Width = G.Height = 2;
    G.Colours = {Red, Green, Blue, Yellow};
    G.Indices = {0, 1, 2, 3};
    G.Transparent = Transparent;
    G.Gif89 = Gif89;
    return GifBytes(G);
}

std::string SmallPng()
{
    // The top byte is alpha: both pixels are fully opaque.
    return PngBytes(2, 1, {0xFF000000 | Red, 0xFF000000 | Blue});
}

// With Core set the bitmap is written in the form that ImgDecode refuses and only the class
// library reads.
std::string SmallBmp(bool Core = false)
{
    return BmpBytes(3, 2, {Red, Green, Blue, Yellow, White, Red}, Core);
}

std::unique_ptr<TMemoryStream> StreamOf(const std::string& Bytes)
{
    auto S = std::make_unique<TMemoryStream>();
    S->WriteString(Bytes);
    // The stream is rewound so every reader starts at the first byte rather than at the end of
    // what was written.
    S->SetPosition(0);
    return S;
}

// A bitmap that a failed decode must leave exactly as it is.
std::unique_ptr<TBitmap> Untouched()
{
    // A solid red 3 x 3 bitmap: any write by a decoder that should have failed shows up as a
    // changed size or pixel.
    auto B = std::make_unique<TBitmap>(3, 3);
    B->Canvas()->Brush()->SetColor(clRed);
    B->Canvas()->FillRect(Rect(0, 0, 3, 3));
    return B;
}

void ExpectUntouched(TBitmap* B)
{
    EXPECT_EQ(B->Width(), 3);
    EXPECT_EQ(B->Height(), 3);
    EXPECT_EQ(RgbOf(B), std::vector<std::uint32_t>(9, Red));
}

// ---- Kinds ------------------------------------------------------------------------------------------

TEST(ImageKinds, TheFirstBytesDecideAndShortDataHasNoKind)
{
    struct Case {
        std::string Bytes;
        int Kind;
    };
    // A kind is recognised only when the whole signature is present, so each cut-short prefix such
    // as "GIF8", "B" or "\x89PN" has no kind, and neither does empty input.
    const std::vector<Case> Cases{
        {"GIF87a and more", itGif87},
        {"GIF89a and more", itGif89},
        {"GIF8", itUnknown},
        {"BM", itBmp},
        {"B", itUnknown},
        {"\x89PNG\r\n", itPng},
        {"\x89PN", itUnknown},
        {"\xFF\xD8\xFF", itJpeg},
        {"\xFF", itUnknown},
        {"plain text", itUnknown},
        {"", itUnknown},
    };
    for (const Case& C : Cases) {
        // Reading the signature from memory and from a file must agree for every case.
        EXPECT_EQ(GetImageType(C.Bytes.data(), C.Bytes.size()), C.Kind) << C.Bytes;
        EXPECT_EQ(ImageTypeOfFile(WriteTemp("kind", C.Bytes)), C.Kind) << C.Bytes;
    }
    // A file that does not exist yields no kind rather than an error.
    EXPECT_EQ(ImageTypeOfFile(testing_support::HomeDir() + "/none.gif"), itUnknown);
}

// Whatever a file is called, its bytes decide how it is read.
TEST(ImageLoading, FilesLoadByTheirSignatureNotTheirName)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        int Width, Height; // 0: no picture
    };
    // The same GIF is used for the renamed case and for the truncated case, so "cut.gif" is the
    // first 20 bytes of a file that loads.
    const std::string Gif = TwoByTwoGif(true);
    const std::vector<Case> Cases{
        {"a.bmp", SmallBmp(), 3, 2},
        {"os2.bmp", SmallBmp(true), 3, 2},
        {"a.gif", TwoByTwoGif(false), 2, 2},
        {"b.gif", Gif, 2, 2},
        {"a.png", SmallPng(), 2, 1},
        {"png-named.gif", SmallPng(), 2, 1},
        {"gif-named.png", Gif, 2, 2},
        {"photo.jpg", JpegBytes(), 8, 8},
        {"text.gif", "plain text, not a picture", 0, 0},
        {"bm.bmp", "BM but nothing more", 0, 0},
        {"short.png", "\x89PNG", 0, 0},
        {"cut.gif", Gif.substr(0, 20), 0, 0},
    };
    for (const Case& C : Cases) {
        const std::string Path = WriteTemp(C.Name, C.Bytes);
        auto B = LoadImageFromFile(Path, true);
        if (C.Width == 0) {
            EXPECT_FALSE(B) << C.Name;
            continue;
        }
        ASSERT_TRUE(B) << C.Name;
        EXPECT_EQ(B->Width(), C.Width) << C.Name;
        EXPECT_EQ(B->Height(), C.Height) << C.Name;
        // A stream load of the same bytes must give exactly the pixels the file load gave.
        auto FromStream = LoadImageFromStream(StreamOf(C.Bytes).get(), false);
        if (std::string(C.Name) != "os2.bmp") { // the class library's reader stands behind files only
            ASSERT_TRUE(FromStream) << C.Name;
            EXPECT_EQ(RgbOf(FromStream.get()), RgbOf(B.get())) << C.Name;
        }
    }
    EXPECT_FALSE(LoadImageFromFile(testing_support::HomeDir() + "/missing.gif", true));
    EXPECT_FALSE(LoadImageFromStream(nullptr, true));
}

TEST(ImageLoading, BmpTheDecoderRefusesIsReadByTheClassLibrary)
{
    const std::string Path = WriteTemp("os2.bmp", SmallBmp(true));
    auto Direct = Untouched();
    // The decoder refuses this BMP and leaves the target bitmap as it was; the file loader below
    // still succeeds by falling back to the class library's reader.
    EXPECT_FALSE(ImgDecode::LoadBmpFile(Path, 24, 1, nullptr, Direct.get()));
    ExpectUntouched(Direct.get());
    auto B = LoadImageFromFile(Path, true);
    ASSERT_TRUE(B);
    EXPECT_EQ(RgbOf(B.get()), (std::vector<std::uint32_t>{Red, Green, Blue, Yellow, White, Red}));
}

TEST(ImageLoading, FullLongFileNameReachesTheDecoder)
{
    // Segments of 60 characters are added until the relative part passes 300 characters (60, 121,
    // 182, 243, 304), so the full path is longer than 255 characters.
    std::string Relative = std::string(60, 'd');
    while (Relative.size() < 300)
        Relative += "/" + std::string(60, 'd');
    const std::string Path = testing_support::MakeTempDir(Relative) + "/picture.png";
    testing_support::WriteFileBytes(Path, SmallPng());
    ASSERT_GT(Path.size(), 255u);
    auto B = LoadImageFromFile(Path, true);
    ASSERT_TRUE(B);
    EXPECT_EQ(B->Width(), 2);
}

// ---- The decoder's call contract ----------------------------------------------------------------------

TEST(ImgDecode, AFailedCallLeavesTheBitmapAsItWas)
{
    const std::string GifPath = WriteTemp("a.gif", TwoByTwoGif(true));
    const std::string Png = SmallPng();
    auto B = Untouched();
    // The decoder checks the kind itself: a GIF offered as PNG is refused.
    EXPECT_FALSE(ImgDecode::LoadPngFile(GifPath, 24, 1, nullptr, B.get()));
    // A PNG offered to the JPEG loader is refused in the same way.
    EXPECT_FALSE(ImgDecode::LoadJpegFile(WriteTemp("a.png", Png), 24, 1, nullptr, B.get()));
    EXPECT_FALSE(ImgDecode::LoadPngFile(testing_support::HomeDir() + "/none.png", 24, 1, nullptr, B.get()));
    // Half a PNG passes the signature check and then fails during the decode; even that failure
    // must not touch the bitmap.
    EXPECT_FALSE(
        ImgDecode::LoadPngStream(StreamOf(Png.substr(0, Png.size() / 2)).get(), 24, 1, nullptr, B.get()));
    ExpectUntouched(B.get());
    // A successful load replaces the bitmap's size and pixels with the picture's own.
    EXPECT_TRUE(ImgDecode::LoadGifFile(GifPath, 24, 1, nullptr, B.get()));
    EXPECT_EQ(RgbOf(B.get()), (std::vector<std::uint32_t>{Red, Green, Blue, Yellow}));
}

TEST(ImgDecode, NoStreamOrAnEmptyOneIsRefusedWithoutADecode)
{
    int Calls = 0;
    // The callback counts its calls and returns 1, which lets a decode continue.
    const ImgDecode::TImgProgress Count = [&] { return ++Calls, 1; };
    auto B = Untouched();
    TMemoryStream Empty;
    EXPECT_FALSE(ImgDecode::LoadGifStream(nullptr, 24, 1, Count, B.get()));
    EXPECT_FALSE(ImgDecode::LoadBmpStream(&Empty, 24, 1, Count, B.get()));
    EXPECT_FALSE(ImgDecode::LoadPngStream(&Empty, 24, 1, Count, B.get()));
    // No progress call is made: a missing or empty stream is refused before decoding starts.
    EXPECT_EQ(Calls, 0);
    ExpectUntouched(B.get());
    // The masked load needs a whole header's worth of bytes.
    TTransparency Transp = TTransparency::None;
    std::unique_ptr<TBitmap> Mask;
    EXPECT_FALSE(LoadImageWithMaskFromStream(StreamOf(TwoByTwoGif(true).substr(0, 19)).get(), Transp, Mask));
}

TEST(ImgDecode, ProgressIsPolledAndAZeroStopsTheDecode)
{
    // 200 rows give the row-conversion stage enough work to be polled several times.
    const std::string Png = PngBytes(3, 200, std::vector<std::uint32_t>(600, 0xFF000000 | Green));
    int Calls = 0;
    auto B = Untouched();
    EXPECT_TRUE(ImgDecode::LoadPngStream(
        StreamOf(Png).get(), 24, 1, [&] { return ++Calls, 1; }, B.get()));
    EXPECT_GE(Calls, 4); // before and after decoding, and while converting the rows
    const int Polls = Calls;
    // Stopping at each poll in turn shows that a zero ends the decode at once (no further polls,
    // so N equals StopAt) and that the bitmap is untouched whichever stage the stop came in.
    for (int StopAt = 1; StopAt <= Polls; ++StopAt) {
        int N = 0;
        auto Kept = Untouched();
        EXPECT_FALSE(ImgDecode::LoadPngStream(
            StreamOf(Png).get(), 24, 1, [&] { return ++N == StopAt ? 0 : 1; }, Kept.get()))
            << StopAt;
        EXPECT_EQ(N, StopAt);
        ExpectUntouched(Kept.get());
    }
}

TEST(ImgDecode, PngAlphaIsFlattenedOntoWhite)
{
    auto B = std::make_unique<TBitmap>();
    const std::string Png = PngBytes(3, 1, {0xFF000000 | Red, 0x00000000 | Green, 0x80000000 | Blue});
    ASSERT_TRUE(ImgDecode::LoadPngStream(StreamOf(Png).get(), 24, 1, nullptr, B.get()));
    // Alpha is blended onto white: the 0x80 blue pixel gets red and green of 255 * (255 - 128) /
    // 255 = 127 (0x7F) and blue of 255, giving 0x7F7FFF; alpha 0 gives plain white.
    EXPECT_EQ(RgbOf(B.get()), (std::vector<std::uint32_t>{Red, White, 0x7F7FFF}));
}

TEST(ImgDecode, TransparentGifPixelKeepsItsTableColour)
{
    auto B = std::make_unique<TBitmap>();
    // Index 1 is marked transparent, yet the pixel still shows green: the decoder leaves
    // transparency to the mask built later.
    ASSERT_TRUE(ImgDecode::LoadGifStream(StreamOf(TwoByTwoGif(true, 1)).get(), 24, 1, nullptr, B.get()));
    EXPECT_EQ(RgbOf(B.get()), (std::vector<std::uint32_t>{Red, Green, Blue, Yellow}));
}

TEST(ImgDecode, DepthClassOfTheDisplay)
{
    // Up to 4 bits per pixel is class 4, 5 to 15 bits is class 8, and 16 bits or more is class 24.
    const std::vector<std::pair<int, int>> Cases{{1, 4},  {4, 4},   {5, 8},   {8, 8},
                                                 {15, 8}, {16, 24}, {24, 24}, {32, 24}};
    for (auto [Bits, Class] : Cases)
        EXPECT_EQ(ImgDecode::DepthClassOfBits(Bits), Class) << Bits;
    HDC Screen = GetDC(nullptr);
    EXPECT_EQ(ImgDecode::ScreenDepthClass(Screen), 24);
    ReleaseDC(nullptr, Screen);
    // A fresh memory DC holds a one-bit bitmap, so its class is 4.
    HDC Memory = CreateCompatibleDC(nullptr); // still holding its monochrome bitmap
    EXPECT_EQ(ImgDecode::ScreenDepthClass(Memory), 4);
    DeleteDC(Memory);
    // On this true-colour screen no shared palette is created.
    EXPECT_EQ(DepthClass, 24);
    EXPECT_EQ(SharedPalette, nullptr);
}

TEST(ImgDecode, FewColourScreensGetTheDecoderPalettesColours)
{
    // The zeroed block is large enough for the palette header and its three entries.
    std::vector<std::uint32_t> Block(64);
    auto* Log = reinterpret_cast<LOGPALETTE*>(Block.data());
    Log->palNumEntries = 3;
    Log->palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
    Log->palPalEntry[1] = PALETTEENTRY{255, 255, 255, 0};
    Log->palPalEntry[2] = PALETTEENTRY{255, 0, 0, 0};
    HPALETTE Palette = CreatePalette(Log);
    // DecoderPalette is a global, so it is restored after the two loads to keep other tests from
    // seeing the three-colour palette.
    const HPALETTE Saved = ImgDecode::DecoderPalette;
    ImgDecode::DecoderPalette = Palette;
    const std::string Bmp = BmpBytes(3, 1, {0x202020, 0xE0E0E0, 0xC01010});
    auto Mapped = std::make_unique<TBitmap>();
    auto True = std::make_unique<TBitmap>();
    // At depth class 8 each colour is mapped to the nearest palette entry: 0x202020 to black,
    // 0xE0E0E0 to white and 0xC01010 to red.
    ASSERT_TRUE(ImgDecode::LoadBmpStream(StreamOf(Bmp).get(), 8, 1, nullptr, Mapped.get()));
    // At depth class 24 the palette is ignored and the exact colours survive.
    ASSERT_TRUE(ImgDecode::LoadBmpStream(StreamOf(Bmp).get(), 24, 1, nullptr, True.get()));
    ImgDecode::DecoderPalette = Saved;
    EXPECT_EQ(RgbOf(Mapped.get()), (std::vector<std::uint32_t>{0x000000, White, Red}));
    EXPECT_EQ(RgbOf(True.get()), (std::vector<std::uint32_t>{0x202020, 0xE0E0E0, 0xC01010}));
    // The bitmap owns a palette of its own with the same colours.
    ASSERT_NE(Mapped->Palette(), nullptr);
    // The bitmap holds its own palette copy, so deleting the test's palette at the end does not
    // affect it.
    EXPECT_NE(Mapped->Palette(), Palette);
    PALETTEENTRY Third{};
    EXPECT_EQ(GetPaletteEntries(Mapped->Palette(), 2, 1, &Third), 1u);
    EXPECT_EQ(Third.peRed, 255);
    EXPECT_EQ(Third.peGreen, 0);
    DeleteObject(Palette);
}

// ---- Transparency -------------------------------------------------------------------------------------

TEST(GifTransparency, TheColourOfTheIndexTheExtensionAfterTheTableNames)
{
    TColor Color = 0;
    auto Stream = StreamOf(TwoByTwoGif(true, 1));
    // An arbitrary position: the function reads the colour and then puts the stream back where it
    // was, as checked below.
    Stream->SetPosition(7);
    ASSERT_TRUE(GifTransparentColor(Stream.get(), Color));
    EXPECT_EQ(Color, TColor(RGB(0x00, 0xFF, 0x00)));
    EXPECT_EQ(Stream->Position(), 7);
    // Both files below lack a transparent colour: the GIF87a form has no extension to name one,
    // and the second GIF names none.
    EXPECT_FALSE(GifTransparentColor(StreamOf(TwoByTwoGif(false, 1)).get(), Color)); // GIF87a
    EXPECT_FALSE(GifTransparentColor(StreamOf(TwoByTwoGif(true)).get(), Color));
    EXPECT_FALSE(GifTransparentColor(StreamOf(SmallPng()).get(), Color));
    // Index 3 is yellow in the four-colour table.
    EXPECT_TRUE(GifTransparentColorOfFile(WriteTemp("t.gif", TwoByTwoGif(true, 3)), Color));
    EXPECT_EQ(Color, TColor(RGB(0xFF, 0xFF, 0x00)));
}

// The mask is white exactly where the picture shows its transparent colour.
TEST(Masks, GifMaskIsWhiteExactlyAtTheTransparentIndex)
{
    TGifSpec G;
    G.Width = 4;
    G.Height = 3;
    G.Colours = {Red, Green, Blue, Yellow};
    // Index 2 (blue) is the transparent one and is scattered through all three rows, so any
    // misplaced mask bit shows up.
    G.Indices = {2, 0, 1, 2, 3, 2, 2, 0, 1, 1, 3, 2};
    G.Transparent = 2;
    const std::string Bytes = GifBytes(G);
    struct Source {
        const char* Name;
        std::function<std::unique_ptr<TBitmap>(TTransparency&, std::unique_ptr<TBitmap>&)> Load;
    };
    const std::vector<Source> Sources{
        {"file",
         [&](TTransparency& T, std::unique_ptr<TBitmap>& M) {
             return LoadImageWithMask(WriteTemp("m.gif", Bytes), T, M);
         }},
        {"stream",
         [&](TTransparency& T, std::unique_ptr<TBitmap>& M) {
             auto S = StreamOf(Bytes);
             S->SetPosition(9); // any position: the stream is read from its start
             return LoadImageWithMaskFromStream(S.get(), T, M);
         }},
    };
    for (const Source& S : Sources) {
        TTransparency Transp = TTransparency::None;
        std::unique_ptr<TBitmap> Mask;
        auto Picture = S.Load(Transp, Mask);
        ASSERT_TRUE(Picture && Mask) << S.Name;
        EXPECT_EQ(Transp, TTransparency::GivenColour) << S.Name;
        EXPECT_TRUE(Mask->Monochrome()) << S.Name;
        const std::vector<std::uint32_t> Bits = RgbOf(Mask.get());
        // Each mask pixel must be white exactly where the picture used index 2 and black
        // everywhere else.
        for (std::size_t I = 0; I < G.Indices.size(); ++I)
            EXPECT_EQ(Bits[I], G.Indices[I] == 2 ? White : 0u) << S.Name << " pixel " << I;
    }
    // Only a file named ".gif" is looked at for a transparent colour.
    TTransparency Transp = TTransparency::None;
    std::unique_ptr<TBitmap> Mask;
    // The loader still reads the GIF bytes by their signature; only the transparency step depends
    // on the file name.
    EXPECT_TRUE(LoadImageWithMask(WriteTemp("m.png", Bytes), Transp, Mask));
    EXPECT_EQ(Transp, TTransparency::None);
    EXPECT_FALSE(Mask);
}

TEST(Masks, TranspTakesTheBottomLeftColour)
{
    // The bottom-left pixel is the first of the second row, blue, so every blue pixel becomes
    // white in the mask: positions 0, 2 and 3.
    const std::string Path = WriteTemp("corner.bmp", BmpBytes(3, 2, {Blue, Red, Blue, Blue, Green, Red}));
    TTransparency Transp = TTransparency::BottomLeft;
    std::unique_ptr<TBitmap> Mask;
    auto Picture = LoadImageWithMask(Path, Transp, Mask);
    ASSERT_TRUE(Picture && Mask);
    EXPECT_EQ(Transp, TTransparency::BottomLeft);
    EXPECT_EQ(RgbOf(Mask.get()), (std::vector<std::uint32_t>{White, 0, White, White, 0, 0}));
    // With red given instead, positions 1 and 5 are white.
    auto Given = BuildMask(Picture.get(), true, TColor(RGB(0xFF, 0, 0)));
    ASSERT_TRUE(Given);
    EXPECT_EQ(RgbOf(Given.get()), (std::vector<std::uint32_t>{0, White, 0, 0, 0, White}));
    // No picture gives no mask.
    EXPECT_FALSE(BuildMask(nullptr, false, 0));
    // A file that is no picture gives neither.
    Transp = TTransparency::BottomLeft;
    EXPECT_FALSE(LoadImageWithMask(WriteTemp("x.bmp", "no picture"), Transp, Mask));
    EXPECT_FALSE(LoadImageWithMask(testing_support::HomeDir() + "/missing.bmp", Transp, Mask));
}

// ---- Masked stretching --------------------------------------------------------------------------------

struct Stretch : ::testing::Test {
    // A picture of Size x Size pixels whose colour and transparency come from Cell(x, y).
    void Make(int Size, const std::function<std::uint32_t(int, int)>& Cell)
    {
        std::vector<std::uint32_t> Rgb;
        for (int Y = 0; Y < Size; ++Y)
            for (int X = 0; X < Size; ++X)
                Rgb.push_back(Cell(X, Y));
        // The picture goes through the normal stream loader so the test draws the same kind of
        // bitmap the engine does.
        Picture = LoadImageFromStream(StreamOf(BmpBytes(Size, Size, Rgb)).get(), true);
        ASSERT_TRUE(Picture);
        // Yellow is the transparent colour of every picture these tests make.
        Mask = BuildMask(Picture.get(), true, TColor(RGB(0xFF, 0xFF, 0)));
        ASSERT_TRUE(Mask);
        // The target starts as solid cyan, so any transparent pixel must show cyan after drawing.
        Target.SetSize(20, 20);
        Target.Canvas()->Brush()->SetColor(TColor(RGB(0, 0xFF, 0xFF)));
        Target.Canvas()->FillRect(Rect(0, 0, 20, 20));
    }
    std::uint32_t At(int X, int Y)
    {
        // The pixel comes back as a TColor, with red in the low byte; it is compared against
        // AsWindows of the expected 0xRRGGBB value.
        return std::uint32_t(ColorToRGB(Target.Canvas()->Pixels(X, Y))) & 0xFFFFFF;
    }

    std::unique_ptr<TBitmap> Picture, Mask;
    TBitmap Target;
};

// TColor of an 0xRRGGBB value.
std::uint32_t AsWindows(std::uint32_t Rgb)
{
    // Swaps the red and blue bytes: 0xFF0000 becomes 0x0000FF.
    return (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | (Rgb >> 16);
}

TEST_F(Stretch, TwiceTheSizeAndTheSourceStaysAsItWas)
{
    // Yellow is transparent.
    auto Cell = [](int X, int Y) { return (X + Y) % 3 == 0 ? Yellow : (X % 2 ? Red : Blue); };
    Make(4, Cell);
    const auto Before = RgbOf(Picture.get()), MaskBefore = RgbOf(Mask.get());
    // Going by the expected area, the 8 x 8 copy lands with its top at row 3 and its left at
    // column 2.
    StretchDrawTransparent(Target.Canvas()->Handle(), Picture.get(), Mask.get(), 8, 8, 3, 2);
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X) {
            const bool Inside = X >= 2 && X < 10 && Y >= 3 && Y < 11;
            // Each source pixel covers a 2 x 2 block of the target; outside the copy the expected
            // value is treated as yellow so that it maps to the cyan background.
            const std::uint32_t Source = Inside ? Cell((X - 2) / 2, (Y - 3) / 2) : Yellow;
            const std::uint32_t Want = Source == Yellow ? Cyan : Source;
            ASSERT_EQ(At(X, Y), AsWindows(Want)) << X << "," << Y;
        }
    EXPECT_EQ(RgbOf(Picture.get()), Before);
    EXPECT_EQ(RgbOf(Mask.get()), MaskBefore);
}

TEST_F(Stretch, HalfTheSizeAndTheSourceStaysAsItWas)
{
    // Transparency and colour in whole 2 x 2 blocks, so either way of shrinking agrees.
    auto Block = [](int X, int Y) { return (X + 2 * Y) % 3 == 0 ? Yellow : (Y % 2 ? Green : Red); };
    Make(8, [&](int X, int Y) { return Block(X / 2, Y / 2); });
    const auto Before = RgbOf(Picture.get());
    // The 8 x 8 picture shrinks into a 4 x 4 area with its top at row 5 and its left at column 6,
    // so each target pixel stands for one 2 x 2 block of the source.
    StretchDrawTransparent(Target.Canvas()->Handle(), Picture.get(), Mask.get(), 4, 4, 5, 6);
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X) {
            const bool Inside = X >= 6 && X < 10 && Y >= 5 && Y < 9;
            const std::uint32_t Source = Inside ? Block(X - 6, Y - 5) : Yellow;
            ASSERT_EQ(At(X, Y), AsWindows(Source == Yellow ? Cyan : Source)) << X << "," << Y;
        }
    EXPECT_EQ(RgbOf(Picture.get()), Before);
    // Drawn again, the same pixels: nothing of the first draw stayed in the picture.
    StretchDrawTransparent(Target.Canvas()->Handle(), Picture.get(), Mask.get(), 8, 8, 0, 0);
    EXPECT_EQ(At(0, 0), AsWindows(Cyan));
    EXPECT_EQ(At(2, 0), AsWindows(Red));
}

TEST_F(Stretch, NothingOnAMonochromeDevice)
{
    Make(4, [](int X, int) { return X ? Red : Yellow; });
    TBitmap Mono(10, 10);
    Mono.SetMonochrome(true);
    Mono.Canvas()->Brush()->SetColor(clWhite);
    Mono.Canvas()->FillRect(Rect(0, 0, 10, 10));
    // On a one-bit target the call draws nothing and the white fill stays.
    StretchDrawTransparent(Mono.Canvas()->Handle(), Picture.get(), Mask.get(), 4, 4, 0, 0);
    EXPECT_EQ(RgbOf(&Mono), std::vector<std::uint32_t>(100, White));
}

// ---- The shared palette and device-independent copies ---------------------------------------------------

TEST(SharedPaletteLayout, CubeAndGreysBetweenTheStaticColours)
{
    HDC Screen = GetDC(nullptr);
    HPALETTE Palette = CreateSharedPalette(Screen);
    PALETTEENTRY System[256], Shared[256];
    GetSystemPaletteEntries(Screen, 0, 256, System);
    ReleaseDC(nullptr, Screen);
    ASSERT_EQ(GetPaletteEntries(Palette, 0, 256, Shared), 256u);
    DeleteObject(Palette);
    auto Same = [](const PALETTEENTRY& A, const PALETTEENTRY& B) {
        return A.peRed == B.peRed && A.peGreen == B.peGreen && A.peBlue == B.peBlue;
    };
    // Entries 0 to 9 and 249 to 255 are the system's static colours and are copied unchanged; the
    // first and last of each range are checked.
    for (int I : {0, 9, 249, 255})
        EXPECT_TRUE(Same(Shared[I], System[I])) << I;
    struct Entry {
        int Index;
        BYTE R, G, B;
    };
    // From index 10, red changes with each step, green every 6 indices and blue every 36 (indices
    // 11, 16 and 46); greys run from 225 to 248.
    const std::vector<Entry> Expected{{10, 55, 55, 55},     {11, 115, 55, 55},   {15, 255, 55, 55},
                                      {16, 55, 115, 55},    {46, 55, 55, 115},   {224, 235, 255, 255},
                                      {225, 135, 135, 135}, {248, 250, 250, 250}};
    for (const Entry& E : Expected)
        EXPECT_TRUE(Same(Shared[E.Index], PALETTEENTRY{E.R, E.G, E.B, 0})) << E.Index;
    // No entry carries flags.
    for (const PALETTEENTRY& E : Shared)
        EXPECT_EQ(E.peFlags, 0);
}

TEST(DeviceCopies, ConversionAndDibKeepThePixels)
{
    // No bitmap in gives no bitmap out.
    EXPECT_FALSE(ConvertToSharedPalette(nullptr));
    auto Picture = LoadImageFromStream(StreamOf(SmallBmp()).get(), false);
    ASSERT_TRUE(Picture);
    const auto Pixels = RgbOf(Picture.get());
    TBitmap* Old = Picture.get();
    // Conversion consumes the picture and returns a different bitmap with the same pixels.
    auto Converted = ConvertToSharedPalette(std::move(Picture));
    ASSERT_TRUE(Converted);
    EXPECT_NE(Converted.get(), Old);
    EXPECT_EQ(RgbOf(Converted.get()), Pixels);

    HDC DC = CreateCompatibleDC(nullptr);
    TDib Dib(DC, Converted.get());
    EXPECT_EQ(Dib.Info()->bmiHeader.biBitCount, 24);
    EXPECT_EQ(Dib.Info()->bmiHeader.biSizeImage, 12u * 2u); // rows of 9 bytes padded to 12
    TBitmap Back;
    SelectObject(DC, Converted->Handle());
    Back.SetHandle(Dib.ToBitmap(DC));
    DeleteDC(DC);
    // Turning the device-independent copy back into a bitmap gives the original pixels.
    EXPECT_EQ(RgbOf(&Back), Pixels);

    TBitmap Wide(6, 2);
    // Stretching the 3 x 2 copy to 6 x 2 doubles each pixel across, row by row.
    Dib.StretchTo(Wide.Canvas()->Handle(), 0, 0, 6, 2, SRCCOPY);
    EXPECT_EQ(RgbOf(&Wide), (std::vector<std::uint32_t>{Red, Red, Green, Green, Blue, Blue, Yellow, Yellow,
                                                        White, White, Red, Red}));
    auto Mono = BuildMask(Converted.get(), true, TColor(RGB(0xFF, 0, 0)));
    TDib MonoDib(nullptr, Mono.get());
    // A monochrome mask gives a one-bit device-independent copy, even with no DC.
    EXPECT_EQ(MonoDib.Info()->bmiHeader.biBitCount, 1);
}

} // namespace
