/*
 * Exercises the image codecs end to end: fixture files are sniffed by their signature, decoded
 * into TDibImage values whose Pixels hold 0xAARRGGBB words with the top row first, and compared
 * against known colours. The encoders (EncodeBmp, EncodePng, EncodeIcon) are checked by decoding
 * their output again, and in one test by comparing it byte for byte with the fixtures. Icon and
 * cursor files go through their own entry points, which also return per-entry masks and hot spots.
 * Small helpers build images in memory and patch little-endian fields, so valid fixtures can be
 * turned into corrupt ones that must raise EInvalidGraphic.
 */
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/PngWriter.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Returns the whole fixture file as a byte string; the directory comes from the build-time
// TW_TEST_DATA_DIR macro, so tests do not depend on the working directory.
std::string Fixture(const std::string& Name)
{
    return testing_support::ReadFileBytes(std::string(TW_TEST_DATA_DIR) + "/graphics/tests/data/images/" +
                                          Name);
}

// Opaque ARGB values: the top byte 0xFF is alpha, then red, green and blue.
constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF,
                        Black = 0xFF000000, Yellow = 0xFFFFFF00;
// The 3 x 2 picture most fixtures hold, top row first.
const std::vector<std::uint32_t> Colours = {Red, Green, Blue, White, Black, Yellow};
// Only black and white, so this picture also fits the two-entry palette of a 1-bit bitmap without
// loss.
const std::vector<std::uint32_t> Mono = {Black, White, Black, White, White, Black};
// The colour table of the palette fixtures.
const std::vector<std::uint32_t> FixturePalette = {0x000000, 0xFF0000, 0x00FF00,
                                                   0x0000FF, 0xFFFFFF, 0xFFFF00};

// Writes V little-endian at byte offset At, over bytes already there; s must already hold At + 4
// bytes. For example, 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, std::size_t At, std::uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        s[At + i] = char((V >> (8 * i)) & 0xFF);
}
// Same as Put32 for the low 16 bits; s must hold At + 2 bytes.
void Put16(std::string& s, std::size_t At, std::uint32_t V)
{
    s[At] = char(V & 0xFF);
    s[At + 1] = char((V >> 8) & 0xFF);
}

// Only the size and pixels are set; BitsPerPixel, HasAlpha and Palette keep their defaults, so
// callers set HasAlpha themselves when alpha must survive.
TDibImage MakeImage(int W, int H, std::vector<std::uint32_t> Pixels)
{
    TDibImage img;
    img.Width = W;
    img.Height = H;
    img.Pixels = std::move(Pixels);
    return img;
}

// One BMP fixture and what it must decode to; Expected points at a shared vector rather than
// copying it.
struct TBmpCase {
    const char* File;
    int Bpp;
    const std::vector<std::uint32_t>* Expected;
};

// Every layout of the same 3 x 2 picture (palette depths, 16-bit masks, 24 and 32 bits, top-down
// rows, run-length rows) must produce identical pixels, so only the reported depth changes between
// cases.
TEST(ImageCodecsTest, DecodesEveryBmpDepthAndLayout)
{
    const TBmpCase cases[] = {
        {"mono1.bmp", 1, &Mono},
        {"pal4.bmp", 4, &Colours},
        {"pal8.bmp", 8, &Colours},
        {"pal8_topdown.bmp", 8, &Colours},
        {"pal8_core.bmp", 8, &Colours},
        {"rgb555.bmp", 16, &Colours},
        {"rgb565.bmp", 16, &Colours},
        {"rgb24.bmp", 24, &Colours},
        {"rgb24_topdown.bmp", 24, &Colours},
        {"rgb24_core.bmp", 24, &Colours},
        {"rgb32.bmp", 32, &Colours},
        {"rle8.bmp", 8, &Colours},
        {"rle4.bmp", 4, &Colours},
    };
    for (const TBmpCase& c : cases) {
        // Adds the file name to any failure inside this iteration.
        SCOPED_TRACE(c.File);
        std::string bytes = Fixture(c.File);
        // An ASSERT failure here returns from the whole test, so later fixtures are not checked
        // once one fails to sniff as a bitmap.
        ASSERT_EQ(SniffImage(bytes), TImageKind::Bmp);
        TDibImage img = DecodeImage(bytes);
        EXPECT_EQ(img.Width, 3);
        EXPECT_EQ(img.Height, 2);
        EXPECT_EQ(img.BitsPerPixel, c.Bpp);
        EXPECT_FALSE(img.HasAlpha);
        EXPECT_EQ(img.Pixels, *c.Expected);
    }
}

// Palette entries come back as 0x00RRGGBB with no alpha byte. pal8_core.bmp yields all 256
// entries, while pal8.bmp and rle4.bmp yield only the six their files list.
TEST(ImageCodecsTest, PaletteOfThePaletteDepthsIsKept)
{
    EXPECT_EQ(DecodeImage(Fixture("pal8.bmp")).Palette, FixturePalette);
    EXPECT_EQ(DecodeImage(Fixture("rle4.bmp")).Palette, FixturePalette);
    EXPECT_EQ(DecodeImage(Fixture("pal8_core.bmp")).Palette.size(), 256u);
    EXPECT_EQ(DecodeImage(Fixture("mono1.bmp")).Palette, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));
    EXPECT_TRUE(DecodeImage(Fixture("rgb24.bmp")).Palette.empty());
}

// Alpha is taken from the file as stored: half-transparent red and yellow, and a fully transparent
// pixel whose colour bytes are zero too.
TEST(ImageCodecsTest, AlphaOfV5BitmapIsRead)
{
    TDibImage img = DecodeImage(Fixture("argb32_v5.bmp"));
    EXPECT_TRUE(img.HasAlpha);
    EXPECT_EQ(img.Pixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(img.Pixel(2, 1), 0x80FFFF00u);
    EXPECT_EQ(img.Pixel(1, 1), 0x00000000u);
}

// Pixel(x, y) counts y from the top, so y = 2 is the bottom row that the run-length data paints
// first.
TEST(ImageCodecsTest, RleDeltaSkipsPixelsAndEndsEarly)
{
    // 4 x 3: bottom row red, a delta to (2, 2) from the bottom, one green pixel, end of bitmap.
    TDibImage img = DecodeImage(Fixture("rle8_delta.bmp"));
    ASSERT_EQ(img.Width, 4);
    ASSERT_EQ(img.Height, 3);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(img.Pixel(x, 2), Red);
    EXPECT_EQ(img.Pixel(2, 0), Green);
    EXPECT_EQ(img.Pixel(0, 0), Black); // skipped pixels take colour 0
    EXPECT_EQ(img.Pixel(3, 1), Black);
}

// The pixel data of rgb32.bmp starts right after the 14-byte file header and 40-byte info header.
// Rows are stored bottom-up, so the first four bytes are the bottom-left pixel, and byte 3 is its
// unused fourth byte.
TEST(ImageCodecsTest, PlainThirtyTwoBitKeepsAlphaByteWhenAnyIsSet)
{
    std::string bmp = Fixture("rgb32.bmp");
    std::size_t bits = 14 + 40;
    bmp[bits + 3] = char(0x40); // bottom-left pixel
    TDibImage img = DecodeImage(bmp);
    EXPECT_TRUE(img.HasAlpha);
    // Bottom-left is White in Colours, so setting its fourth byte to 0x40 gives 0x40FFFFFF.
    EXPECT_EQ(img.Pixel(0, 1), 0x40FFFFFFu);
    EXPECT_EQ(img.Pixel(1, 1) >> 24, 0u); // the others' zero bytes now count as alpha too
}

// The monochrome picture is used at 1 bit because a 1-bit table has only two entries; the six
// colours fit 4 bits and above exactly. At 16 bits exact equality is required too, which works
// because every channel of these colours is 0x00 or 0xFF.
TEST(ImageCodecsTest, BmpRoundTripsAtEveryDepth)
{
    const TDibImage colours = MakeImage(3, 2, Colours);
    const TDibImage mono = MakeImage(3, 2, Mono);
    struct TCase {
        const TDibImage* Image;
        int Bpp;
    } cases[] = {{&mono, 1}, {&colours, 4}, {&colours, 8}, {&colours, 16}, {&colours, 24}, {&colours, 32}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bpp);
        std::string bmp = EncodeBmp(*c.Image, c.Bpp);
        TDibImage back = DecodeImage(bmp);
        EXPECT_EQ(back.BitsPerPixel, c.Bpp);
        EXPECT_EQ(back.Width, 3);
        EXPECT_EQ(back.Height, 2);
        EXPECT_EQ(back.Pixels, c.Image->Pixels);
    }
}

// Each width forces a different amount of row padding up to a 4-byte multiple. For example, 3
// pixels at 24 bits is 9 bytes padded to 12, and 5 pixels at 1 bit is 5 bits padded to 4 bytes. At
// 1 bit the pattern is black on every third pixel and white otherwise, so it stays two-coloured.
TEST(ImageCodecsTest, BmpRoundTripOfWiderImagesCoversRowPadding)
{
    // Widths 1..9 cross every byte and 32-bit boundary of the packed depths.
    for (int w = 1; w <= 9; ++w)
        for (int bpp : {1, 4, 8, 16, 24, 32}) {
            SCOPED_TRACE(std::to_string(w) + " @ " + std::to_string(bpp));
            std::vector<std::uint32_t> px;
            for (int i = 0; i < w * 3; ++i)
                px.push_back(bpp == 1 ? (i % 3 ? White : Black) : Colours[i % Colours.size()]);
            TDibImage img = MakeImage(w, 3, px);
            EXPECT_EQ(DecodeImage(EncodeBmp(img, bpp)).Pixels, img.Pixels);
        }
}

// The fixtures were written by a separate tool; our writer must lay out the same colour table
// and rows, so that writer and reader cannot share one fault unseen.
TEST(ImageCodecsTest, WrittenRowsMatchIndependentlyMadeFiles)
{
    // Reads the pixel-data offset at byte 10, using only its low 16 bits, which is enough for
    // these small fixtures.
    auto offBits = [](const std::string& b) {
        return std::size_t(std::uint8_t(b[10])) | (std::size_t(std::uint8_t(b[11])) << 8);
    };
    // Each pair names a fixture and the depth it was written at, so re-encoding at that depth must
    // reproduce the fixture's own bytes.
    for (auto [file, bpp] : {std::pair{"mono1.bmp", 1},
                             {"pal4.bmp", 4},
                             {"pal8.bmp", 8},
                             {"rgb555.bmp", 16},
                             {"rgb24.bmp", 24},
                             {"argb32_v5.bmp", 32}}) {
        SCOPED_TRACE(file);
        std::string theirs = Fixture(file);
        std::string ours = EncodeBmp(DecodeImage(theirs), bpp);
        // Compares everything from the pixel-data offset to the end, padding included.
        EXPECT_EQ(ours.substr(offBits(ours)), theirs.substr(offBits(theirs))); // rows
        if (bpp <= 8) { // colour table
            // The colour table lies between the end of the 40-byte info header at offset 54 and
            // the pixel data. It is only compared for palette depths, which the fixtures store
            // after a 40-byte header.
            EXPECT_EQ(ours.substr(14 + 40, offBits(ours) - 54), theirs.substr(14 + 40, offBits(theirs) - 54));
        }
        std::uint32_t fileSize = 0;
        // The file-size field at offset 2 is copied raw, so this reading assumes a little-endian
        // host.
        std::memcpy(&fileSize, ours.data() + 2, 4);
        EXPECT_EQ(fileSize, ours.size());
    }
}

// The palette decoded from pal8.bmp must be written in its own order rather than rebuilt, and
// alpha read from a 32-bit file must survive a 32-bit write.
TEST(ImageCodecsTest, EncodeKeepsTheGivenPaletteAndAlpha)
{
    TDibImage pal8 = DecodeImage(Fixture("pal8.bmp"));
    EXPECT_EQ(DecodeImage(EncodeBmp(pal8, 8)).Palette, FixturePalette);

    TDibImage alpha = DecodeImage(Fixture("argb32_v5.bmp"));
    TDibImage back = DecodeImage(EncodeBmp(alpha, 32));
    EXPECT_EQ(back.Pixels, alpha.Pixels);
    EXPECT_TRUE(back.HasAlpha);
}

// 300 distinct colours exceed both 16 and 256 entries, so the encoder must fall back to a fixed
// table. Each step of i adds 1 to blue, 2 to green and 3 to red, so for example i = 2 gives
// 0xFF060402.
TEST(ImageCodecsTest, TooManyColoursMapToTheNearestFixedEntry)
{
    std::vector<std::uint32_t> px;
    for (int i = 0; i < 300; ++i)
        px.push_back(0xFF000000 | std::uint32_t(i * 0x010203 & 0xFFFFFF));
    // Pixel 0 is made a dark grey so the 4-bit case can show that it maps to pure black.
    px[0] = 0xFF0A0A0A; // near black
    TDibImage img = MakeImage(300, 1, px);
    TDibImage four = DecodeImage(EncodeBmp(img, 4));
    EXPECT_EQ(four.Palette.size(), 16u);
    EXPECT_EQ(four.Pixel(0, 0), Black);
    TDibImage eight = DecodeImage(EncodeBmp(img, 8));
    EXPECT_EQ(eight.BitsPerPixel, 8);
    for (int x = 0; x < 300; ++x) { // the cube and the greys are never more than one step off
        std::uint32_t a = img.Pixel(x, 0), b = eight.Pixel(x, 0);
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)), 26) << x;
    }
    // Two colours fit one bit as they are; a third sends them all to black and white.
    TDibImage two = DecodeImage(EncodeBmp(MakeImage(2, 1, {0xFF202020, 0xFFE0E0E0}), 1));
    EXPECT_EQ(two.Pixels, (std::vector<std::uint32_t>{0xFF202020, 0xFFE0E0E0}));
    // With three colours the 1-bit encoder goes by brightness: the dark grey 0x202020 and the dark
    // blue 0x0000F0 become black, and the light grey 0xE0E0E0 becomes white.
    TDibImage three = DecodeImage(EncodeBmp(MakeImage(3, 1, {0xFF202020, 0xFFE0E0E0, 0xFF0000F0}), 1));
    EXPECT_EQ(three.Pixels, (std::vector<std::uint32_t>{Black, White, Black}));
}

// Depths outside the supported set, an image with no size, and a pixel vector whose length is not
// Width * Height are all refused.
TEST(ImageCodecsTest, EncodeRefusesBadDepthsAndImages)
{
    TDibImage img = MakeImage(3, 2, Colours);
    EXPECT_THROW(EncodeBmp(img, 2), EInvalidGraphic);
    EXPECT_THROW(EncodeBmp(img, 0), EInvalidGraphic);
    EXPECT_THROW(EncodeBmp(TDibImage(), 24), EInvalidGraphic);
    EXPECT_THROW(EncodeBmp(MakeImage(3, 2, {Red}), 24), EInvalidGraphic); // pixel count mismatch
}

// The 111-pixel wide image runs through many colours: each index adds 7 to blue, 5 to green and 3
// to red. HasAlpha is set on the translucent case so the PNG writer keeps its alpha and the reader
// reports it.
TEST(ImageCodecsTest, PngRoundTripsOpaqueAndWithAlpha)
{
    // 37 wide: rows that are no multiple of the writer's word size.
    std::vector<std::uint32_t> wide(37 * 3);
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = 0xFF000000u | std::uint32_t(i * 0x030507u & 0xFFFFFFu);
    TDibImage translucent = MakeImage(3, 2, {0x80FF0000, 0x00000000, Blue, White, 0x40102030, Yellow});
    translucent.HasAlpha = true;
    struct TCase {
        TDibImage Image;
        int Bpp;
    } cases[] = {{MakeImage(3, 2, Colours), 24}, {MakeImage(37, 3, wide), 24}, {translucent, 32}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Image.Width);
        const std::string png = EncodePng(c.Image);
        EXPECT_EQ(SniffImage(png), TImageKind::Png);
        const TDibImage back = DecodeImage(png);
        EXPECT_EQ(back.Width, c.Image.Width);
        EXPECT_EQ(back.Height, c.Image.Height);
        EXPECT_EQ(back.HasAlpha, c.Image.HasAlpha);
        // Fully transparent pixels keep no colour in a PNG reader's hands; compare the rest.
        for (std::size_t i = 0; i < back.Pixels.size(); ++i)
            if (c.Image.Pixels[i] >> 24) {
                EXPECT_EQ(back.Pixels[i], c.Image.Pixels[i]) << i;
            }
    }
    // Same refusals as the BMP encoder: no size, or a pixel count that does not match the size.
    EXPECT_THROW(EncodePng(TDibImage()), EInvalidGraphic);
    EXPECT_THROW(EncodePng(MakeImage(3, 2, {Red})), EInvalidGraphic);
}

// A bare "BM" or text that merely starts with it is not a bitmap. "GIF88a" is neither of the two
// GIF signatures. An icon header declaring zero entries is refused too.
TEST(ImageCodecsTest, SniffsBySignatureNotByName)
{
    struct TCase {
        std::string Bytes;
        TImageKind Kind;
    } cases[] = {
        {Fixture("rgb24.bmp"), TImageKind::Bmp},
        {Fixture("tiny.png"), TImageKind::Png},
        {Fixture("tiny.jpg"), TImageKind::Jpeg},
        {Fixture("tiny.gif"), TImageKind::Gif},
        {Fixture("two.ico"), TImageKind::Ico},
        {Fixture("hand.cur"), TImageKind::Cur},
        {"", TImageKind::Unknown},
        {"BM", TImageKind::Unknown},
        {"BM is how this text starts, not a bitmap", TImageKind::Unknown},
        {"GIF88a......", TImageKind::Unknown},
        {std::string("\0\0\1\0\0\0", 6), TImageKind::Unknown}, // an icon directory of no entries
        {"plain text", TImageKind::Unknown},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bytes.substr(0, 12));
        EXPECT_EQ(SniffImage(c.Bytes), c.Kind);
    }
    // A PNG saved under a bitmap's name loads as the PNG it is.
    std::string path = testing_support::MakeTempDir("sniff") + "/picture.bmp";
    testing_support::WriteFileBytes(path, Fixture("tiny.png"));
    EXPECT_EQ(DecodeImage(testing_support::ReadFileBytes(path)).Width, 2);
    EXPECT_THROW(DecodeImage(std::string("plain text")), EInvalidGraphic);
}

// tiny.jpg with a whole copy of itself inside an application segment, as a camera's thumbnail.
std::string JpegWithThumbnail()
{
    // Builds an APP1 segment (marker FF E1) whose big-endian length counts its two length bytes
    // plus the payload. It is inserted right after the start-of-image marker, so the decoder must
    // skip the copy's own end marker. For a 300-byte jpg the length is 302, bytes 01 2E; the file
    // must stay under 65534 bytes to fit.
    std::string jpg = Fixture("tiny.jpg");
    std::string app = "\xFF\xE1";
    std::size_t length = jpg.size() + 2;
    app += char(length >> 8);
    app += char(length & 0xFF);
    return jpg.substr(0, 2) + app + jpg + jpg.substr(2);
}

// The PNG's fourth pixel is fully transparent with zero colour; the GIF keeps a four-entry
// palette. The JPEG checks allow 4 per channel because it is lossy.
TEST(ImageCodecsTest, DecodesPngGifAndJpeg)
{
    TDibImage png = DecodeImage(Fixture("tiny.png"));
    EXPECT_EQ(png.Width, 2);
    EXPECT_TRUE(png.HasAlpha);
    EXPECT_EQ(png.Pixels, (std::vector<std::uint32_t>{Red, Green, Blue, 0x00000000}));

    TDibImage gif = DecodeImage(Fixture("tiny.gif"));
    EXPECT_EQ(gif.BitsPerPixel, 8);
    EXPECT_EQ(gif.Pixels, (std::vector<std::uint32_t>{Red, Green, Blue, White}));
    EXPECT_EQ(gif.Palette.size(), 4u);

    EXPECT_EQ(DecodeImage(JpegWithThumbnail()).Width, 8);
    TDibImage jpg = DecodeImage(Fixture("tiny.jpg"));
    EXPECT_EQ(jpg.Width, 8);
    EXPECT_EQ(jpg.Height, 8);
    EXPECT_EQ(jpg.BitsPerPixel, 24);
    EXPECT_FALSE(jpg.HasAlpha);
    for (std::uint32_t p : jpg.Pixels) // lossy: near 0x204080
        EXPECT_TRUE(std::abs(int((p >> 16) & 0xFF) - 0x20) <= 4 &&
                    std::abs(int((p >> 8) & 0xFF) - 0x40) <= 4 && std::abs(int(p & 0xFF) - 0x80) <= 4)
            << std::hex << p;
}

// The first frame's transparent index becomes alpha 0, and the palette size comes from the file.
TEST(ImageCodecsTest, AnimatedGifGivesItsFirstFrame)
{
    // Two frames; the first marks colour 3 transparent, the second would paint everything green.
    const std::string anim = Fixture("anim.gif");
    EXPECT_EQ(SniffImage(anim), TImageKind::Gif);
    TDibImage gif = DecodeImage(anim);
    EXPECT_EQ(gif.Width, 2);
    EXPECT_EQ(gif.Height, 2);
    EXPECT_TRUE(gif.HasAlpha);
    EXPECT_EQ(gif.Pixels[0], Red);
    EXPECT_EQ(gif.Pixels[1], Green);
    EXPECT_EQ(gif.Pixels[2], Blue);
    EXPECT_EQ(gif.Pixels[3] >> 24, 0u) << std::hex << gif.Pixels[3];
    EXPECT_EQ(gif.Palette.size(), 4u);
    // Only the first frame has to be whole: a file cut inside the second one still shows the
    // first, one cut inside the first is an error.
    const std::size_t second = anim.find(std::string("\x21\xF9", 2), anim.find(',') + 1);
    ASSERT_NE(second, std::string::npos);
    // These cuts drop the final byte, drop six bytes, or stop three bytes into the second frame's
    // extension; each must still yield the first frame.
    for (std::size_t cut : {anim.size() - 1, anim.size() - 6, second + 3}) {
        TDibImage part = DecodeImage(anim.substr(0, cut));
        EXPECT_EQ(part.Pixels[0], Red) << cut;
        EXPECT_EQ(part.Pixels[1], Green) << cut;
    }
    // Cutting three bytes before the second frame falls inside the first frame's data, so decoding
    // must fail.
    EXPECT_THROW(DecodeImage(anim.substr(0, second - 3)), EInvalidGraphic);
}

TEST(ImageCodecsTest, ReadsEveryIconEntryWithItsMask)
{
    // Both Fixture calls return separate temporaries that live until the end of this statement, so
    // the data pointer stays valid throughout the call.
    std::vector<TIconImage> entries = DecodeIconEntries(Fixture("two.ico").data(), Fixture("two.ico").size());
    ASSERT_EQ(entries.size(), 2u);
    const TIconImage& small = entries[0];
    EXPECT_EQ(small.Image.Width, 2);
    EXPECT_EQ(small.Image.BitsPerPixel, 1);
    // Colour rows (top first): white black / black white; mask: 0 1 / 0 0.
    EXPECT_EQ(small.Mask, (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(small.Image.Pixel(0, 0), White);
    EXPECT_EQ(small.Image.Pixel(1, 0) >> 24, 0u);
    EXPECT_EQ(small.Image.Pixel(1, 1), White);

    const TIconImage& big = entries[1];
    EXPECT_EQ(big.Image.Width, 4);
    EXPECT_EQ(big.Image.BitsPerPixel, 4);
    EXPECT_FALSE(big.IsCursor);
    EXPECT_EQ(big.Mask, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(big.Image.Pixel(0, 0), Red);
    EXPECT_EQ(big.Image.Pixel(3, 0), White);
    EXPECT_EQ(big.Image.Pixel(0, 1), Black);
    // A masked pixel keeps its colour bytes, so 0x00FF0000 is red with alpha 0.
    EXPECT_EQ(big.Image.Pixel(1, 1), 0x00FF0000u); // masked: colour kept, alpha 0
    EXPECT_TRUE(big.Image.HasAlpha);
}

// With entries 2 and 4 wide: 0 x 0 picks the largest, exact sizes pick that entry, 3 and 1 round
// up to the next larger entry, and 32, larger than any entry, picks the largest. DecodeImage on an
// icon also returns the largest entry.
TEST(ImageCodecsTest, ChoosesTheIconEntryBySize)
{
    std::string ico = Fixture("two.ico");
    struct TCase {
        int W, H, Expected;
    } cases[] = {{0, 0, 4}, {2, 2, 2}, {4, 4, 4}, {3, 3, 4}, {1, 1, 2}, {32, 32, 4}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.W));
        EXPECT_EQ(DecodeIcon(ico, c.W, c.H).Image.Width, c.Expected);
    }
    EXPECT_EQ(DecodeImage(ico).Width, 4);
}

// For a PNG entry the mask comes from the PNG's own alpha. The cursor's hot spot is read from its
// directory entry, and cursors sniff as Cur rather than Ico.
TEST(ImageCodecsTest, PngIconEntryAndCursorHotSpot)
{
    TIconImage png = DecodeIcon(Fixture("png.ico"));
    EXPECT_TRUE(png.IsPng);
    EXPECT_EQ(png.Mask, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(png.Image.Pixel(0, 0), Red);

    TIconImage cur = DecodeIcon(Fixture("hand.cur"));
    EXPECT_TRUE(cur.IsCursor);
    EXPECT_EQ(cur.HotSpotX, 1);
    EXPECT_EQ(cur.HotSpotY, 2);
    EXPECT_EQ(cur.Image.Width, 4);
    EXPECT_EQ(SniffImage(Fixture("hand.cur")), TImageKind::Cur);
}

// Masks, cursor flags and hot spots must match exactly, while colour is only compared where the
// mask shows the pixel.
TEST(ImageCodecsTest, IconsRoundTripThroughEncodeIcon)
{
    for (const char* file : {"two.ico", "hand.cur", "png.ico"}) {
        SCOPED_TRACE(file);
        std::string bytes = Fixture(file);
        std::vector<TIconImage> entries = DecodeIconEntries(bytes.data(), bytes.size());
        std::string again = EncodeIcon(entries);
        std::vector<TIconImage> back = DecodeIconEntries(again.data(), again.size());
        ASSERT_EQ(back.size(), entries.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].Mask, entries[i].Mask);
            EXPECT_EQ(back[i].IsCursor, entries[i].IsCursor);
            EXPECT_EQ(back[i].HotSpotX, entries[i].HotSpotX);
            EXPECT_EQ(back[i].HotSpotY, entries[i].HotSpotY);
            for (std::size_t p = 0; p < back[i].Mask.size(); ++p)
                if (!back[i].Mask[p]) { // visible pixels keep their colour exactly
                    EXPECT_EQ(back[i].Image.Pixels[p], entries[i].Image.Pixels[p]) << p;
                }
        }
    }
    // A 300-pixel-wide entry is larger than an icon entry can hold, and an empty entry list has
    // nothing to write; both must throw.
    TIconImage huge;
    huge.Image = MakeImage(300, 1, std::vector<std::uint32_t>(300, Red));
    EXPECT_THROW(EncodeIcon({huge}), EInvalidGraphic);
    EXPECT_THROW(EncodeIcon({}), EInvalidGraphic);
}

TEST(ImageCodecsTest, PackedDibWithoutFileHeader)
{
    std::string bmp = Fixture("pal8.bmp");
    // A packed DIB is the bitmap file without its 14-byte file header, so the info header comes
    // first.
    TDibImage img = DecodeDib(bmp.data() + 14, bmp.size() - 14);
    EXPECT_EQ(img.Pixels, Colours);
    // Header and colour table apart from the rows, run-length rows included.
    for (const char* file : {"pal8.bmp", "rle4.bmp"}) {
        SCOPED_TRACE(file);
        std::string b = Fixture(file);
        std::size_t bitsAt = std::uint8_t(b[10]) | (std::size_t(std::uint8_t(b[11])) << 8);
        // The first span holds the info header and colour table, up to the pixel-data offset; the
        // second holds the rows.
        EXPECT_EQ(DecodeDibBits(b.data() + 14, bitsAt - 14, b.data() + bitsAt, b.size() - bitsAt).Pixels,
                  Colours);
        // Three bytes cannot hold the rows, and a 20-byte first span is shorter than the info
        // header the data declares; both must throw.
        EXPECT_THROW(DecodeDibBits(b.data() + 14, bitsAt - 14, b.data() + bitsAt, 3), EInvalidGraphic);
        EXPECT_THROW(DecodeDibBits(b.data() + 14, 20, b.data() + bitsAt, b.size() - bitsAt), EInvalidGraphic);
    }
}

// Each mutation turns a valid fixture into one that must be refused.
struct TCorruption {
    const char* Name;
    const char* File;
    std::function<void(std::string&)> Mutate;
};

// Offsets follow the bitmap info header: +4 width, +8 height, +12 planes, +14 bit count, +16
// compression, +32 colours used; byte 10 of the file header is the pixel-data offset. Compression
// 1 is 8-bit run-length, 3 is bit masks and 4 is embedded JPEG, so each value is paired with a
// depth or layout it does not fit.
TEST(ImageCodecsTest, CorruptOrTruncatedImagesRaiseInvalidGraphic)
{
    const std::size_t Info = 14; // where the info header starts
    const TCorruption cases[] = {
        {"header size 0", "rgb24.bmp", [&](std::string& s) { Put32(s, Info, 0); }},
        {"header size 13", "rgb24.bmp", [&](std::string& s) { Put32(s, Info, 13); }},
        {"header larger than file", "rgb24.bmp", [&](std::string& s) { Put32(s, Info, 4000); }},
        {"width 0", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 4, 0); }},
        {"negative width", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 4, std::uint32_t(-3)); }},
        {"height 0", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 8, 0); }},
        {"most negative height", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 8, 0x80000000u); }},
        {"width 40000", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 4, 40000); }},
        {"30000 x 30000", "rle8.bmp",
         [&](std::string& s) {
             Put32(s, Info + 4, 30000);
             Put32(s, Info + 8, 30000);
         }},
        {"rows past the end", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 8, 3); }},
        {"depth 7", "rgb24.bmp", [&](std::string& s) { Put16(s, Info + 14, 7); }},
        {"two planes", "rgb24.bmp", [&](std::string& s) { Put16(s, Info + 12, 2); }},
        {"embedded jpeg", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 16, 4); }},
        {"unknown compression", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 16, 99); }},
        {"rle8 at 24 bits", "rgb24.bmp", [&](std::string& s) { Put32(s, Info + 16, 1); }},
        {"bitfields at 8 bits", "pal8.bmp", [&](std::string& s) { Put32(s, Info + 16, 3); }},
        {"top-down rle", "rle8.bmp", [&](std::string& s) { Put32(s, Info + 8, std::uint32_t(-2)); }},
        {"bits offset past the end", "rgb24.bmp", [&](std::string& s) { Put32(s, 10, 100000); }},
        {"bits offset inside the header", "rgb24.bmp", [&](std::string& s) { Put32(s, 10, 20); }},
        {"huge colour count", "pal8.bmp", [&](std::string& s) { Put32(s, Info + 32, 1000000000); }},
        {"palette past the end", "pal8.bmp", [&](std::string& s) { Put32(s, Info + 32, 200); }},
        {"rle8 cut before its rows", "rle8.bmp", [&](std::string& s) { s.resize(s.size() - 12); }},
        {"rle8 absolute run past the end", "rle8.bmp",
         [&](std::string& s) {
             s.resize(s.size() - 12);
             s += std::string("\0\xC8\1\2", 4);
         }},
        {"bmp half", "rgb24.bmp", [&](std::string& s) { s.resize(s.size() / 2); }},
        {"png half", "tiny.png", [&](std::string& s) { s.resize(s.size() / 2); }},
        {"png pixel data broken", "tiny.png",
         [&](std::string& s) {
             std::size_t idat = s.find("IDAT");
             // Overwrites the ten bytes after the IDAT chunk tag, that is, the start of the
             // compressed pixel data.
             for (std::size_t i = idat + 4; i < idat + 14 && i < s.size(); ++i)
                 s[i] = char(0xA5);
         }},
        {"jpeg without its end", "tiny.jpg", [&](std::string& s) { s.resize(s.size() - 2); }},
        {"jpeg half", "tiny.jpg", [&](std::string& s) { s.resize(s.size() / 2); }},
        {"jpeg cut after a whole thumbnail", "tiny.jpg",
         [&](std::string& s) {
             // The embedded copy is whole but the outer image is cut, so the thumbnail alone must
             // not count as a picture.
             s = JpegWithThumbnail();
             s.resize(s.size() - 40);
         }},
        {"jpeg segment longer than the file", "tiny.jpg", [&](std::string& s) { s[4] = char(0x7F); }},
        {"gif half", "tiny.gif", [&](std::string& s) { s.resize(s.size() / 2); }},
        {"gif cut in its data", "tiny.gif", [&](std::string& s) { s.resize(s.size() - 4); }},
        {"icon of no entries", "two.ico", [&](std::string& s) { Put16(s, 4, 0); }},
        {"icon entries past the end", "two.ico", [&](std::string& s) { Put16(s, 4, 200); }},
        {"icon entry offset past the end", "two.ico",
         [&](std::string& s) {
             // Icon directory entries start at 6 and are 16 bytes each; +12 is the image offset
             // and +8 the image size.
             Put32(s, 6 + 12, 100000);
             Put32(s, 22 + 12, 100000);
         }},
        {"icon entry size past the end", "two.ico",
         [&](std::string& s) {
             Put32(s, 6 + 8, 100000);
             Put32(s, 22 + 8, 100000);
         }},
        {"icon entries of depth 3", "two.ico",
         [&](std::string& s) {
             for (std::size_t e = 0; e < 2; ++e) {
                 // Reads each entry's image offset (low 16 bits) and writes a bit count of 3 into
                 // that image's header.
                 std::uint32_t at = std::uint32_t(std::uint8_t(s[6 + 16 * e + 12])) |
                                    (std::uint32_t(std::uint8_t(s[6 + 16 * e + 13])) << 8);
                 Put16(s, at + 14, 3);
             }
         }},
        {"icon missing its mask", "hand.cur", [&](std::string& s) { s.resize(s.size() - 8); }},
        {"thousands of entries sharing one image", "hand.cur",
         [&](std::string& s) {
             // 65535 directory entries, all naming one 4 x 4 image grown to 256 x 256 x 32 bits.
             std::string dib(40, '\0');
             // The height of 512 is twice 256, since icon images count the colour rows and the
             // mask rows together. The body is 256 * 256 * 4 colour bytes plus 256 mask rows of 32
             // bytes each.
             Put32(dib, 0, 40);
             Put32(dib, 4, 256);
             Put32(dib, 8, 512);
             Put16(dib, 12, 1);
             Put16(dib, 14, 32);
             dib += std::string(256 * 256 * 4 + 32 * 256, '\x7F');
             const std::size_t count = 65535, at = 6 + 16 * count;
             s.assign(at, '\0');
             // Type 2 marks the directory as a cursor. Every one of the 65535 entries then names
             // the same image, and the file must still be refused.
             Put16(s, 2, 2);
             Put16(s, 4, count);
             for (std::size_t i = 0; i < count; ++i) {
                 Put32(s, 6 + 16 * i + 8, std::uint32_t(dib.size()));
                 Put32(s, 6 + 16 * i + 12, std::uint32_t(at));
             }
             s += dib;
         }},
        {"png icon entry cut", "png.ico",
         [&](std::string& s) {
             s.resize(s.size() - 40);
             // Cuts 40 bytes from the PNG and sets the size of the single entry to what is left
             // after the 22 bytes of header and directory, so only the PNG itself is incomplete.
             Put32(s, 6 + 8, std::uint32_t(s.size() - 22));
         }},
    };
    for (const TCorruption& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string bytes = Fixture(c.File);
        c.Mutate(bytes);
        try {
            DecodeImage(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const EInvalidGraphic& e) {
            // The message names the kind the data claims to be by its signature.
            const std::string file = c.File, kind = file.substr(file.rfind('.') + 1);
            // If the mutation broke the signature, the generic message is expected; otherwise the
            // fixture's extension picks it, with .ico and .cur sharing the icon message.
            const std::string want = SniffImage(bytes) == TImageKind::Unknown ? "Unknown picture format"
                                     : kind == "bmp"                          ? "Bitmap image is not valid"
                                     : kind == "png"                          ? "PNG image is not valid"
                                     : kind == "jpg"                          ? "JPEG image is not valid"
                                     : kind == "gif"                          ? "GIF image is not valid"
                                                                              : "Icon image is not valid";
            EXPECT_EQ(e.Message(), want);
        }
    }
}

// Every proper prefix must either throw EInvalidGraphic or give a pixel vector of exactly Width *
// Height entries. The empty prefix is included.
TEST(ImageCodecsTest, EveryPrefixOfEveryFixtureDecodesOrRaises)
{
    // Under the sanitizers this also proves no prefix is read past its end.
    for (const char* file :
         {"mono1.bmp", "pal4.bmp", "pal8_core.bmp", "rgb565.bmp", "argb32_v5.bmp", "rle4.bmp", "rle8.bmp",
          "rle8_delta.bmp", "tiny.png", "tiny.gif", "tiny.jpg", "two.ico", "png.ico", "hand.cur"}) {
        SCOPED_TRACE(file);
        std::string whole = Fixture(file);
        int decoded = 0;
        for (std::size_t n = 0; n < whole.size(); ++n) {
            std::string prefix = whole.substr(0, n);
            try {
                TDibImage img = DecodeImage(prefix);
                ASSERT_EQ(img.Pixels.size(), std::size_t(img.Width) * img.Height);
                ++decoded;
            } catch (const EInvalidGraphic&) {
            }
        }
        // Only the last row's missing padding (or an RLE's missing end marker) may be forgiven.
        EXPECT_LE(decoded, 4);
    }
}

} // namespace
