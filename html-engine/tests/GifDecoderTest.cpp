// The GIF decoder against an independent one (the system's GIF library, in the tests only): on
// files made by the test writer and by an outside optimiser, the colour indices, the frame bitmaps
// and the masks of every frame must equal what the other decoder reads. Then the inputs only our
// decoder sees: broken code streams, absurd sizes, truncation anywhere.
#include "html-engine/GifImages.h"

#include "html-engine/tests/GifOracle.h"
#include "html-engine/tests/GifWriter.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/Streams.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace gif_oracle;
using namespace gif_writer;

namespace {

// ---- Our side -------------------------------------------------------------------------------

// The bitmap's pixels as 0x00RRGGBB, top row first.
std::vector<std::uint32_t> PixelsOf(TBitmap* Bitmap)
{
    const int W = Bitmap->Width(), H = Bitmap->Height();
    std::vector<std::uint32_t> P(std::size_t(W) * std::size_t(H));
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = W;
    // The negative height asks for a top-down bitmap, so row 0 of the result is the top row, in
    // the same order as the oracle's pixel list.
    Info.bmiHeader.biHeight = -H;
    Info.bmiHeader.biBitCount = 32;
    // GetDIBits returns the number of scan lines it copied, so anything other than H means the
    // bitmap could not be read whole.
    EXPECT_EQ(GetDIBits(nullptr, Bitmap->Handle(), 0, UINT(H), P.data(), &Info, DIB_RGB_COLORS), H);
    // Only the red, green and blue bytes are compared; the top byte of each 32-bit pixel is
    // cleared.
    for (std::uint32_t& V : P)
        V &= 0xFFFFFF;
    return P;
}

std::unique_ptr<TGIFImage> ReadFull(const std::string& Bytes)
{
    auto Image = std::make_unique<TGIFImage>();
    TStringStream In(Bytes);
    Image->DataStream()->LoadFromStream(&In);
    // EXPECT rather than ASSERT, so a failed read still hands back the image for the caller to
    // inspect.
    EXPECT_TRUE(Image->ReadGIFData());
    return Image;
}

// Our frames (indices, then bitmaps and masks of a full read) against the oracle's first
// ExpectFrames frames (all when -1).
void ExpectLikeOracle(const std::string& Bytes, int ExpectFrames = -1)
{
    const TOracle O = Oracle(Bytes);
    ASSERT_TRUE(O.Ok);
    // A negative ExpectFrames means every frame the oracle found; callers pass a smaller count
    // where our decoder is meant to stop early.
    if (ExpectFrames < 0)
        ExpectFrames = int(O.Frames.size());
    TGifRasters R;
    // The index-only pass is checked first; the full read into bitmaps and masks follows at
    // ReadFull below.
    ASSERT_TRUE(ReadGifRasters(Bytes.data(), Bytes.size(), R));
    ASSERT_EQ(int(R.Frames.size()), ExpectFrames);
    EXPECT_EQ(R.ScreenWidth, O.Width);
    EXPECT_EQ(R.ScreenHeight, O.Height);
    // The oracle reports a negative loop count when the file has no looping extension; our decoder
    // reports 1 then, so the file plays once.
    EXPECT_EQ(R.LoopCount, O.LoopCount < 0 ? 1 : O.LoopCount);
    auto Image = ReadFull(Bytes);
    ASSERT_EQ(Image->FrameCount(), ExpectFrames);
    for (int I = 0; I < ExpectFrames; ++I) {
        SCOPED_TRACE("frame " + std::to_string(I + 1));
        const TOracleFrame& Want = O.Frames[std::size_t(I)];
        const TGifRaster& Got = R.Frames[std::size_t(I)];
        EXPECT_EQ(Got.Left, Want.Left);
        EXPECT_EQ(Got.Top, Want.Top);
        ASSERT_EQ(Got.Width, Want.Width);
        ASSERT_EQ(Got.Height, Want.Height);
        EXPECT_EQ(Got.Interlaced, Want.Interlaced);
        EXPECT_EQ(Got.LocalTable, Want.LocalTable);
        EXPECT_EQ(Got.Disposal, Want.Disposal);
        // GIF delays are in hundredths of a second and ours are ten times larger, so an oracle
        // delay of 5 must come back as 50.
        EXPECT_EQ(Got.Delay, Want.Delay * 10);
        // Both sides are folded into one number, the transparent index or -1 for none, so a flag
        // without an index and an index without a flag both fail.
        EXPECT_EQ(Got.Transparent ? int(Got.TransparentIndex) : -1, Want.TransparentIndex);
        // ASSERT so that a frame with wrong indices stops here, before a flood of per-pixel colour
        // failures.
        ASSERT_EQ(Got.Pixels, Want.Pixels);

        // Frames of TGIFImage are numbered from 1, while the raster and oracle vectors are
        // numbered from 0.
        TGIFFrame* F = Image->Frame(I + 1);
        ASSERT_TRUE(F->Image);
        const std::vector<std::uint32_t> Colours = PixelsOf(F->Image.get());
        std::vector<std::uint32_t> Mask;
        // A mask bitmap must exist exactly when the oracle saw a transparent index.
        ASSERT_EQ(F->Mask != nullptr, Want.TransparentIndex >= 0);
        if (F->Mask)
            Mask = PixelsOf(F->Mask.get());
        for (std::size_t P = 0; P < Want.Pixels.size(); ++P) {
            const int Index = Want.Pixels[P];
            const bool Clear = Index == Want.TransparentIndex;
            // Transparent pixels must be black in the colour bitmap, and so must an index past the
            // end of the table; with a 4-entry table, index 6 expects 0.
            const std::uint32_t Colour = Clear ? 0
                                         : std::size_t(Index) < Want.Colours.size()
                                             ? Want.Colours[std::size_t(Index)]
                                             : 0;
            ASSERT_EQ(Colours[P], Colour) << "pixel " << P;
            if (F->Mask) {
                // In the mask, transparent pixels are white and opaque ones black.
                ASSERT_EQ(Mask[P], Clear ? 0xFFFFFFu : 0u) << "mask pixel " << P;
            }
        }
    }
}

TFrame Plain(int W, int H, int Bits, std::uint32_t Seed = 1)
{
    TFrame F;
    F.Width = W;
    F.Height = H;
    // The minimum code size follows Bits but never drops below 1.
    F.MinCodeSize = std::max(Bits, 1);
    F.Indices = Pattern(W, H, Bits, Seed);
    return F;
}

std::string OneImage(const TFrame& F, int TableBits)
{
    // The screen is the frame's own size, with a global table of 2^TableBits distinct colours.
    return TGifBuilder()
        .Screen(F.Width, F.Height, DistinctTable(std::size_t(1) << TableBits))
        .Image(F)
        .Trailer()
        .Bytes();
}

// ---- Against the oracle ---------------------------------------------------------------------

struct TCodeCase {
    const char* Name;
    // This is the writer's setting; the value is passed through unchanged to F.Lzw.
    int CodesBeforeClear; // 0: clear at table-full; >0 deferred; -1 never
    int ClearEvery;
};
// Each of these four strategies is tried at each code size in the test below.
const TCodeCase CodeCases[] = {
    {"ClearAtTableFull", 0, 0},
    {"DeferredClear", 60, 0},
    {"NeverClear", -1, 0},
    {"ClearEvery7", 0, 7},
};

TEST(GifOracle, EveryCodeSizeAndClearStrategyAcrossSubBlockBoundaries)
{
    // The sub-block size rotates through these seven values, so the 32 files put code boundaries
    // at different places against sub-block boundaries.
    const int BlockSizes[] = {1, 2, 3, 7, 100, 254, 255};
    int B = 0;
    for (int Bits = 1; Bits <= 8; ++Bits)
        for (const TCodeCase& C : CodeCases) {
            SCOPED_TRACE(std::string(C.Name) + " at code size " + std::to_string(Bits));
            // At 256 x 160 = 40960 pixels, the image is large enough to fill the code table at
            // every code size tried.
            TFrame F = Plain(256, 160, Bits, std::uint32_t(Bits));
            F.Lzw.CodesBeforeClear = C.CodesBeforeClear;
            F.Lzw.ClearEvery = C.ClearEvery;
            F.BlockSize = BlockSizes[B++ % 7];
            ExpectLikeOracle(OneImage(F, Bits));
        }
}

TEST(GifOracle, LongestStringsOfAUniformImage)
{
    // One colour: each code is one pixel longer than the last, up to the full table.
    TFrame F = Plain(400, 300, 8);
    // The pattern is overwritten with one index, so the code strings grow longer instead of
    // staying short.
    std::fill(F.Indices.begin(), F.Indices.end(), 5);
    // Never clearing keeps the table full, so the decoder must stop growing it at its limit.
    F.Lzw.CodesBeforeClear = -1;
    ExpectLikeOracle(OneImage(F, 8));
}

TEST(GifOracle, InterlacedHeightsOneToNine)
{
    // Heights 1 to 9 walk through the four interlace passes (rows 0, 8… then 4, 12… then 2, 6…
    // then 1, 3…); at height 1 only the first pass has a row.
    for (int H = 1; H <= 9; ++H) {
        SCOPED_TRACE("height " + std::to_string(H));
        TFrame F = Plain(5, H, 4, std::uint32_t(H));
        F.Interlaced = true;
        ExpectLikeOracle(OneImage(F, 4));
    }
}

TEST(GifOracle, LocalAndGlobalTablesOfEverySize)
{
    TGifBuilder B;
    B.Screen(20, 12, DistinctTable(256, 1));
    for (int Bits = 1; Bits <= 8; ++Bits) {
        // The frame is 20-Bits wide at Left = Bits, so every frame ends at column 20 and stays
        // inside the 20 x 12 screen.
        TFrame F = Plain(20 - Bits, 12 - Bits, Bits, std::uint32_t(Bits));
        F.Left = Bits;
        F.Top = Bits / 2;
        // Odd code sizes bring a local table and even ones use the global table, so both paths are
        // taken at sizes 1 to 8.
        if (Bits % 2)
            F.LocalTable = DistinctTable(std::size_t(1) << Bits, std::uint32_t(Bits + 7));
        B.Image(F);
    }
    ExpectLikeOracle(B.Trailer().Bytes());

    // No global table: every frame brings its own.
    TGifBuilder L;
    // Screen is called without a table, so the file has no global table.
    L.Screen(6, 4);
    for (int I = 0; I < 3; ++I) {
        TFrame F = Plain(6, 4, 2, std::uint32_t(I));
        F.LocalTable = DistinctTable(4, std::uint32_t(I + 3));
        L.Image(F);
    }
    ExpectLikeOracle(L.Trailer().Bytes());
}

TEST(GifOracle, DisposalsDelaysAndTransparency)
{
    TGifBuilder B;
    B.Screen(8, 6, DistinctTable(16)).Loop(0);
    // Disposal values 0 to 7 are all written, including those GIF leaves undefined, and the
    // decoder must report each one as the oracle does.
    for (int D = 0; D <= 7; ++D) {
        TFrame F = Plain(8 - D / 2, 6 - D / 3, 4, std::uint32_t(D + 1));
        F.Control = true;
        F.Disposal = D;
        // D = 3 gets delay 0; the others get 5·D+1, from 1 up to 36.
        F.Delay = D == 3 ? 0 : 5 * D + 1;
        F.Transparent = D % 2 == 0;
        // The index runs from 3 to 10 and stays inside the 16-entry table; it is only marked
        // transparent for even D.
        F.TransparentIndex = 3 + D;
        B.Image(F);
    }
    ExpectLikeOracle(B.Trailer().Bytes());
}

TEST(GifOracle, LoopCounts)
{
    // 0 loops forever and 65535 is the largest 16-bit count; two frames are written so that
    // looping means something.
    for (int Count : {0, 1, 2, 65535}) {
        SCOPED_TRACE("loop count " + std::to_string(Count));
        TFrame F = Plain(4, 4, 2);
        ExpectLikeOracle(
            TGifBuilder().Screen(4, 4, DistinctTable(4)).Loop(Count).Image(F).Image(F).Trailer().Bytes());
    }
}

TEST(GifOracle, CommentsAndApplicationBlocksAreSkipped)
{
    TFrame F = Plain(6, 5, 3);
    // The stream holds an application block, a plain-text block (label 0x01) and a 300-byte
    // comment that needs more than one 255-byte sub-block, all of which must be stepped over.
    const std::string Bytes = TGifBuilder()
                                  .Screen(6, 5, DistinctTable(8))
                                  .Comment("made by hand")
                                  .Extension(0xFF, "\x0B"
                                                   "OTHERAPP1.0" +
                                                       std::string("\x05xyzzy", 6))
                                  .Image(F)
                                  .Extension(0x01, std::string(12, 'p') + "\x04text")
                                  .Comment(std::string(300, 'c'))
                                  .Image(F)
                                  .Trailer()
                                  .Bytes();
    ExpectLikeOracle(Bytes);
    TGifRasters R;
    ASSERT_TRUE(ReadGifRasters(Bytes.data(), Bytes.size(), R));
    // A comment belongs to the frame that follows it: the first comment goes to frame 0, and the
    // one after the plain-text block goes to frame 1.
    EXPECT_EQ(R.Frames[0].Comment, "made by hand");
    EXPECT_EQ(R.Frames[1].Comment, std::string(300, 'c'));
}

TEST(GifOracle, AnUnknownExtensionEndsReadingWithTheFramesSoFar)
{
    TFrame F = Plain(4, 3, 2);
    const std::string Bytes = TGifBuilder()
                                  .Screen(4, 3, DistinctTable(4))
                                  .Image(F)
                                  .Image(F)
                                  .Extension(0x42, "unknown")
                                  .Image(F)
                                  .Trailer()
                                  .Bytes();
    // The oracle reads past the unknown label 0x42 to the third frame, while ours stops before it
    // and still succeeds with two.
    ASSERT_EQ(Oracle(Bytes).Frames.size(), 3u);
    ExpectLikeOracle(Bytes, 2);
}

TEST(GifOracle, FramesPastTheLimitAreNotRead)
{
    TGifBuilder B;
    B.Screen(3, 2, DistinctTable(4));
    for (int I = 0; I < 257; ++I)
        B.Image(Plain(3, 2, 2, std::uint32_t(I)));
    const std::string Bytes = B.Trailer().Bytes();
    ASSERT_EQ(Oracle(Bytes).Frames.size(), 257u);
    // Our decoder keeps only the first 256 of the 257 frames.
    ExpectLikeOracle(Bytes, 256);
}

// Files another program made: its optimiser writes frame differences, transparency, local tables
// and its own LZW.
TEST(GifOracle, FilesMadeByAnotherProgram)
{
    for (const char* Name : {"optimized.gif", "interlaced.gif", "localcolors.gif", "unoptimized.gif"}) {
        SCOPED_TRACE(Name);
        const std::string Bytes =
            testing_support::ReadFileBytes(std::string(TW_TEST_DATA_DIR) + "/tests/data/gif/" + Name);
        // An empty read means the data file is missing; this is caught here rather than as a bogus
        // decode.
        ASSERT_FALSE(Bytes.empty());
        ExpectLikeOracle(Bytes);
    }
}

// ---- Inputs only we see -----------------------------------------------------------------------

// A frame whose data is the given codes (each at Width bits), with MinCodeSize.
std::string FrameWithCodes(int W, int H, int MinCodeSize, const std::vector<std::pair<unsigned, int>>& Codes)
{
    // The packer takes each code at its own width, so a test can give exactly the code widths a
    // broken stream would have.
    TCodePacker P;
    for (const auto& [Code, Width] : Codes)
        P.Put(Code, Width);
    TFrame F;
    F.Width = W;
    F.Height = H;
    std::string Out;
    // These are the image separator, left and top 0, the size, and a flag byte of 0 (no local
    // table, not interlaced), then the minimum code size and the data in sub-blocks.
    Out += ',';
    PutWord(Out, 0);
    PutWord(Out, 0);
    PutWord(Out, W);
    PutWord(Out, H);
    Out += '\0';
    Out += char(MinCodeSize);
    Out += SubBlocks(P.Bytes());
    return Out;
}

TGifRasters Rasters(const std::string& Bytes)
{
    TGifRasters R;
    // EXPECT so a failed read still returns whatever frames were filled.
    EXPECT_TRUE(ReadGifRasters(Bytes.data(), Bytes.size(), R));
    return R;
}

TEST(GifSafety, BrokenCodeStreamsKeepWhatWasDecoded)
{
    struct TCase {
        const char* Name;
        int MinCodeSize;
        std::vector<std::pair<unsigned, int>> Codes;
        std::vector<std::uint8_t> Want; // 6 pixels
    };
    // Code size 2: clear 4, end 5, first free 6, codes 3 bits wide until 8 entries.
    const TCase Cases[] = {
        {"CodeAboveTheNextFreeEndsTheData", 2, {{4, 3}, {1, 3}, {7, 3}, {1, 3}}, {1, 0, 0, 0, 0, 0}},
        // After a clear, codes of the old table are not in the new one.
        {"OldTableCodeAfterClearEndsTheData",
         2,
         {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {1, 3}, {7, 3}, {1, 3}},
         {1, 2, 3, 1, 0, 0}},
        {"CodeEqualToTheNextFreeIsTheRepeat", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1, 0, 0, 0}},
        {"FirstCodeAfterClearMustBeAPixel", 2, {{4, 3}, {6, 3}, {1, 3}}, {0, 0, 0, 0, 0, 0}},
        {"LeadingClearsAreSkipped", 2, {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {2, 3}, {5, 3}}, {3, 2, 0, 0, 0, 0}},
        {"EndCodeStopsEarly", 2, {{4, 3}, {3, 3}, {5, 3}, {1, 3}, {1, 3}}, {3, 0, 0, 0, 0, 0}},
        {"DataEndingMidCode", 2, {{4, 3}, {2, 3}, {1, 2}}, {2, 0, 0, 0, 0, 0}},
        {"MinimumCodeSizeZeroHasNoData", 0, {{1, 1}, {0, 1}, {0, 1}}, {0, 0, 0, 0, 0, 0}},
        {"MinimumCodeSizeTwelveHasNoData", 12, {{4096, 13}, {1, 13}, {2, 13}}, {0, 0, 0, 0, 0, 0}},
        {"MoreDataThanPixelsIsDropped",
         2,
         {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {7, 4}, {3, 4}},
         {1, 1, 1, 1, 1, 1}},
    };
    // A valid frame after the broken one shows that the reader finds the next block after bad
    // data.
    TFrame Next = Plain(3, 2, 2, 9);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Bytes = TGifBuilder()
                                      .Screen(3, 2, DistinctTable(4))
                                      .Raw(FrameWithCodes(3, 2, C.MinCodeSize, C.Codes))
                                      .Image(Next)
                                      .Trailer()
                                      .Bytes();
        const TGifRasters R = Rasters(Bytes);
        ASSERT_EQ(R.Frames.size(), 2u); // the next frame is found after the broken one
        // Traced for "CodeEqualToTheNextFreeIsTheRepeat": clear, then 1 gives pixel 1; code 6
        // equals the next free entry, so it is the previous string plus its first pixel, giving
        // 1,1; then end code 5 leaves the rest 0.
        EXPECT_EQ(R.Frames[0].Pixels, C.Want);
        EXPECT_EQ(R.Frames[1].Pixels, Next.Indices);
        auto Image = ReadFull(Bytes);
        EXPECT_EQ(Image->FrameCount(), 2);
    }
}

TEST(GifSafety, LargestCodeSizeFillsTheWholeTable)
{
    // Code size 11: codes start 12 bits wide, so the table fills at once; pixel values keep
    // their low byte.
    std::vector<std::pair<unsigned, int>> Codes{{2048, 12}};
    std::vector<std::uint8_t> Want;
    // 3000 pixels fill the 100 x 30 frame exactly.
    for (unsigned I = 0; I < 3000; ++I) {
        Codes.push_back({(I * 7) % 2048, 12});
        // Values run up to 2047, but a pixel keeps only the low byte, so 2047 is expected as 255.
        Want.push_back(std::uint8_t((I * 7) % 2048));
    }
    // 2049 is the end code for code size 11 (the clear code 2048 plus one).
    Codes.push_back({2049, 12});
    const std::string Bytes = TGifBuilder()
                                  .Screen(100, 30, DistinctTable(256))
                                  .Raw(FrameWithCodes(100, 30, 11, Codes))
                                  .Trailer()
                                  .Bytes();
    EXPECT_EQ(Rasters(Bytes).Frames.at(0).Pixels, Want);
}

TEST(GifSafety, ZeroSizedFramesSkipTheirData)
{
    // A zero width or a zero height must both yield an empty pixel list while still consuming the
    // frame's data, so the real frame after them is read correctly.
    TFrame Empty = Plain(3, 2, 2);
    Empty.Width = 0;
    TFrame Flat = Plain(3, 2, 2);
    Flat.Height = 0;
    TFrame Real = Plain(3, 2, 2, 4);
    const std::string Bytes =
        TGifBuilder().Screen(3, 2, DistinctTable(4)).Image(Empty).Image(Flat).Image(Real).Trailer().Bytes();
    const TGifRasters R = Rasters(Bytes);
    ASSERT_EQ(R.Frames.size(), 3u);
    EXPECT_TRUE(R.Frames[0].Pixels.empty());
    EXPECT_TRUE(R.Frames[1].Pixels.empty());
    EXPECT_EQ(R.Frames[2].Pixels, Real.Indices);
    auto Image = ReadFull(Bytes);
    ASSERT_EQ(Image->FrameCount(), 3);
    // An empty frame gets no bitmap at all.
    EXPECT_FALSE(Image->Frame(1)->Image);
    ASSERT_TRUE(Image->Frame(3)->Image);
    // Stepping through the empty frames draws nothing and breaks nothing.
    for (int I = 1; I <= 4; ++I)
        Image->SetCurrentFrame(I);
    // Setting frame 4 of three ends the loop on frame 1.
    EXPECT_EQ(Image->CurrentFrame(), 1);
}

TEST(GifSafety, SizeLimitsMakeTheReadFail)
{
    struct TCase {
        const char* Name;
        int ScreenW, ScreenH;
        std::vector<std::array<int, 4>> Frames; // left, top, width, height
    };
    // Each case breaks one size rule: a single frame's pixel count, one side of a frame, the total
    // over all frames, the screen's pixel count, or left plus width.
    const TCase Cases[] = {
        {"FrameAboveThePixelCap", 10, 10, {{0, 0, 8193, 8193}}},
        {"FrameSideAboveTheLimit", 10, 10, {{0, 0, 40000, 1}}},
        {"FramesAddingUpPastTheTotal", 10, 10, {{0, 0, 8000, 8000}, {0, 0, 8000, 8000}, {0, 0, 8000, 8000}}},
        {"ScreenAboveThePixelCap", 9000, 9000, {{0, 0, 2, 2}}},
        {"FramePushingTheScreenPastTheSide", 10, 10, {{30000, 0, 3000, 2}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TGifBuilder B;
        B.Screen(C.ScreenW, C.ScreenH, DistinctTable(4));
        for (const auto& [L, T, W, H] : C.Frames) {
            TFrame F;
            F.Left = L;
            F.Top = T;
            F.Width = W;
            F.Height = H;
            F.MinCodeSize = 2;
            // Each descriptor is followed by a few bytes of data, so only the sizes in the
            // descriptor can make the read fail.
            B.Descriptor(F).Raw(std::string("\x02\x01\x44\x00", 4));
        }
        TStringStream In(B.Trailer().Bytes());
        // The header-only pass already refuses it, so the loader decodes the file itself.
        bool NotAnimated = false;
        // The loader returns nothing and sets NotAnimated, leaving the file to be decoded some
        // other way.
        EXPECT_EQ(LoadAnimatedGifStream(&In, NotAnimated), nullptr);
        EXPECT_TRUE(NotAnimated);
        TGIFImage Header;
        // The header-only read must reject the same sizes without decoding any pixels.
        Header.HeaderOnly = true;
        Header.DataStream()->LoadFromStream(&In);
        EXPECT_FALSE(Header.ReadGIFData());
    }
}

// Every prefix of a small file: frames that ended before the cut are whole, the frame that was
// cut keeps a prefix of its pixels (the rest 0), and nothing reads past the end.
TEST(GifSafety, TruncationAtEveryByte)
{
    // The three frames together use a control block with transparency, a local table with 9-byte
    // sub-blocks, and disposal 3, so a cut can fall inside each kind of block.
    TFrame A = Plain(7, 5, 3, 1);
    A.Control = true;
    A.Transparent = true;
    A.TransparentIndex = 2;
    A.Delay = 4;
    TFrame B = Plain(5, 6, 4, 2);
    B.Left = 2;
    B.LocalTable = DistinctTable(16, 5);
    B.BlockSize = 9;
    TFrame C = Plain(6, 4, 2, 3);
    C.Control = true;
    C.Disposal = 3;
    const std::string Full = TGifBuilder()
                                 .Screen(7, 6, DistinctTable(8))
                                 .Loop(3)
                                 .Comment("cut")
                                 .Image(A)
                                 .Image(B)
                                 .Image(C)
                                 .Trailer()
                                 .Bytes();
    const TGifRasters Whole = Rasters(Full);
    ASSERT_EQ(Whole.Frames.size(), 3u);
    for (std::size_t Cut = 0; Cut < Full.size(); ++Cut) {
        SCOPED_TRACE("cut at " + std::to_string(Cut));
        // A copy of exactly Cut bytes, so the sanitizer sees any read past it.
        std::vector<std::uint8_t> Part(Full.begin(), Full.begin() + std::ptrdiff_t(Cut));
        TGifRasters R;
        const bool Ok = ReadGifRasters(Part.data(), Part.size(), R);
        // Only cuts of 3 bytes or more read as successful; shorter ones fail outright.
        EXPECT_EQ(Ok, Cut >= 3);
        ASSERT_LE(R.Frames.size(), 3u);
        for (std::size_t I = 0; I < R.Frames.size(); ++I) {
            const std::vector<std::uint8_t>& Got = R.Frames[I].Pixels;
            const std::vector<std::uint8_t>& Want = Whole.Frames[I].Pixels;
            ASSERT_EQ(Got.size(), Want.size());
            std::size_t Same = 0;
            // Same is the length of the matching prefix; every pixel after it must still be 0.
            while (Same < Got.size() && Got[Same] == Want[Same])
                ++Same;
            for (std::size_t P = Same; P < Got.size(); ++P)
                ASSERT_EQ(Got[P], 0) << "frame " << I << " pixel " << P;
            // Every frame but the last one read must be whole; only the last may have been cut.
            if (I + 1 < R.Frames.size()) {
                EXPECT_EQ(Got, Want) << "frame " << I;
            }
        }
        auto Image = std::make_unique<TGIFImage>();
        TStringStream In(std::string(Part.begin(), Part.end()));
        Image->DataStream()->LoadFromStream(&In);
        // The bitmap reader must agree with the raster reader on success and on frame count at
        // every cut.
        EXPECT_EQ(Image->ReadGIFData(), Ok);
        EXPECT_EQ(Image->FrameCount(), int(R.Frames.size()));
        // After the read, the image's data stream is left empty.
        EXPECT_EQ(Image->DataStream()->Size(), 0);
        // Stepping through the frames, including one past the count, is done on each cut image.
        for (int F = 2; F <= Image->FrameCount() + 1; ++F)
            Image->SetCurrentFrame(F);
    }
}

TEST(GifSafety, NotAGif)
{
    // The inputs are empty, shorter than a signature, with a wrong signature, and with a PNG
    // signature; each must fail in both readers.
    for (const std::string& Bytes :
         {std::string(), std::string("GI"), std::string("PNG89a"), std::string("\x89PNG\r\n")}) {
        TGifRasters R;
        EXPECT_FALSE(ReadGifRasters(Bytes.data(), Bytes.size(), R));
        TGIFImage Image;
        TStringStream In(Bytes);
        Image.DataStream()->LoadFromStream(&In);
        EXPECT_FALSE(Image.ReadGIFData());
        // A failed read leaves the image empty.
        EXPECT_TRUE(Image.Empty());
    }
}

} // namespace
