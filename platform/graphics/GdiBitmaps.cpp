// Device-dependent bitmaps: creating them and reading and writing their bits.
#include "platform/graphics/GdiObjectsPrivate.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Bitmaps

namespace {

TBitmap* NewBitmap(int W, int H, bool Mono)
{
    EnsureInit();
    if (W <= 0 || H <= 0)
        return nullptr;
    // Each side may be at most 32768 and the area at most 2^28 pixels, multiplied in 64 bits so
    // the product cannot overflow. A 32768 x 32768 request passes the side test but fails the area
    // test, and any failure yields nullptr.
    if (W > 32768 || H > 32768 || std::int64_t(W) * H > (std::int64_t(1) << 28))
        return nullptr;
    auto* B = new TBitmap;
    B->Image = QImage(W, H, QImage::Format_RGB32);
    // Qt gives a null image when it cannot allocate the pixels; the half-built bitmap is then
    // freed and nullptr returned.
    if (B->Image.isNull()) {
        delete B;
        return nullptr;
    }
    // Every new bitmap, mono or not, starts opaque black, and its pixels are always kept as 32-bit
    // RGB whatever depth is reported.
    B->Image.fill(Mono ? 0xFF000000u : 0xFF000000u);
    B->Mono = Mono;
    // BitsPixel is the depth reported to callers, not the storage format; CreateBitmap raises it
    // to 32 when 32 bits were asked for.
    B->BitsPixel = Mono ? 1 : 24;
    Register(B);
    return B;
}

// Rows padded to 16 bits, top row first, as bitmap bits travel outside DIBs.
void LoadBits(TBitmap* B, const std::uint8_t* Bits, std::size_t Size, int Bpp)
{
    // Reads rows of the given depth into the image and stops at the first row not wholly inside
    // Size bytes; rows not reached keep their old pixels. Stride example: 10 pixels at 1 bit give
    // (10 + 15) / 16 * 2 = 2 bytes, and at 24 bits (240 + 15) / 16 * 2 = 30 bytes.
    const int W = B->Image.width(), H = B->Image.height();
    const std::size_t Stride = std::size_t(((W * Bpp + 15) / 16) * 2);
    for (int Y = 0; Y < H && (std::size_t(Y) + 1) * Stride <= Size; ++Y) {
        const std::uint8_t* Row = Bits + std::size_t(Y) * Stride;
        auto* Dst = reinterpret_cast<QRgb*>(B->Image.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            QRgb P = 0xFF000000u;
            switch (Bpp) {
            case 1:
                // The most significant bit is the leftmost pixel; a set bit is white, a clear one
                // black.
                P = (Row[X >> 3] & (0x80 >> (X & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
                break;
            case 16: {
                const unsigned V = Row[X * 2] | (Row[X * 2 + 1] << 8);
                // Little-endian 5-5-5 pixels with red in the high bits; each 5-bit value is scaled
                // to 0..255, so 31 becomes 255 and 16 becomes 131.
                P = qRgb(((V >> 10) & 31) * 255 / 31, ((V >> 5) & 31) * 255 / 31, (V & 31) * 255 / 31);
                break;
            }
            case 24:
                // Pixel bytes come blue, green, red; at 32 bits the fourth byte is skipped.
                P = qRgb(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]);
                break;
            case 32:
                P = qRgb(Row[X * 4 + 2], Row[X * 4 + 1], Row[X * 4]);
                break;
            default: {
                // At 8 bits the byte is a grey level; otherwise a 4-bit value is taken from the
                // high nibble for even X and the low nibble for odd X, times 17 so that 15 reaches
                // 255.
                const int V = Bpp == 8 ? Row[X] : (Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 15;
                const int G = Bpp == 8 ? V : V * 17;
                P = qRgb(G, G, G);
            }
            }
            // Mono bitmaps pass every loaded pixel through Mono before storing it.
            Dst[X] = B->Mono ? Mono(P) : P;
        }
    }
}

} // namespace

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPerPixel, const void* Bits)
{
    EnsureInit();
    // A zero width or height answers the shared stock mono bitmap rather than a new one; negative
    // sizes reach NewBitmap and fail there.
    if (Width == 0 || Height == 0)
        return HandleOf(StockMonoBitmap());
    // Planes and bits per pixel multiply into one depth; only a product of 1 makes a mono bitmap.
    const int Bpp = int(Planes * BitsPerPixel);
    TBitmap* B = NewBitmap(Width, Height, Bpp == 1);
    if (!B)
        return nullptr;
    if (Bpp == 32)
        B->BitsPixel = 32;
    if (Bits) {
        const std::size_t Stride = std::size_t(((Width * Bpp + 15) / 16) * 2);
        // Size is exactly Height whole rows, so LoadBits fills every row from the caller's bits.
        LoadBits(B, static_cast<const std::uint8_t*>(Bits), Stride * std::size_t(Height), Bpp);
    }
    return HandleOf(B);
}

HBITMAP CreateBitmapIndirect(const BITMAP* Bitmap)
{
    if (!Bitmap)
        return nullptr;
    return CreateBitmap(Bitmap->bmWidth, Bitmap->bmHeight, Bitmap->bmPlanes, Bitmap->bmBitsPixel,
                        Bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height)
{
    EnsureInit();
    TDc* Dc = DC ? DcOf(DC) : nullptr;
    if (DC && !Dc)
        return nullptr;
    if (Width == 0 || Height == 0)
        return HandleOf(StockMonoBitmap());
    TBitmap* B = NewBitmap(Width, Height, Dc && Dc->Mono());
    return B ? HandleOf(B) : nullptr;
}

HBITMAP CreateDiscardableBitmap(HDC DC, int Width, int Height)
{
    return CreateCompatibleBitmap(DC, Width, Height);
}

LONG GetBitmapBits(HBITMAP Bitmap, LONG Count, void* Bits)
{
    TBitmap* B = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    if (!B)
        return 0;
    const int W = B->Image.width(), H = B->Image.height();
    // Only three layouts come out: 1 bit for mono, 32 when the bitmap was created at 32, else 24.
    const int Bpp = B->Mono ? 1 : (B->BitsPixel == 32 ? 32 : 24);
    const LONG Stride = ((W * Bpp + 15) / 16) * 2;
    const LONG Total = Stride * H;
    // A null buffer asks for the size of the whole image in bytes; a 10 x 4 bitmap at 24 bits
    // needs 30 * 4 = 120.
    if (!Bits)
        return Total;
    auto* Out = static_cast<std::uint8_t*>(Bits);
    const LONG N = std::min(Count, Total);
    // The buffer is zeroed first, so padding, the fourth byte of 32-bit pixels and a trailing
    // partial row all read as 0.
    std::memset(Out, 0, std::size_t(std::max<LONG>(N, 0)));
    for (int Y = 0; Y < H && LONG(Y + 1) * Stride <= N; ++Y) {
        std::uint8_t* Row = Out + std::size_t(Y) * Stride;
        const auto* Src = reinterpret_cast<const QRgb*>(B->Image.constScanLine(Y));
        for (int X = 0; X < W; ++X) {
            if (Bpp == 1) {
                // Only pure white pixels set a bit; every other colour reads back as 0.
                if ((Src[X] & 0xFFFFFF) == 0xFFFFFF)
                    Row[X >> 3] |= std::uint8_t(0x80 >> (X & 7));
            } else {
                std::uint8_t* P = Row + X * (Bpp / 8);
                P[0] = qBlue(Src[X]);
                P[1] = qGreen(Src[X]);
                P[2] = qRed(Src[X]);
            }
        }
    }
    // The answer is min(Count, Total), the bytes covered, even when the last of them belong to a
    // row left as zeros.
    return N;
}

LONG SetBitmapBits(HBITMAP Bitmap, DWORD Count, const void* Bits)
{
    TBitmap* B = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    // Stock bitmaps are shared and are never written.
    if (!B || !Bits || B->Stock)
        return 0;
    const int Bpp = B->Mono ? 1 : (B->BitsPixel == 32 ? 32 : 24);
    LoadBits(B, static_cast<const std::uint8_t*>(Bits), Count, Bpp);
    // Count is answered as given, even when it held fewer bytes than the bitmap or more than were
    // read.
    return LONG(Count);
}

BOOL GetBitmapDimensionEx(HBITMAP Bitmap, SIZE* Size)
{
    // This pair only stores and answers Dimension; it is separate from the image's pixel size.
    TBitmap* B = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    if (!B || !Size)
        return FALSE;
    *Size = B->Dimension;
    return TRUE;
}
BOOL SetBitmapDimensionEx(HBITMAP Bitmap, int Width, int Height, SIZE* Old)
{
    TBitmap* B = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    if (!B)
        return FALSE;
    if (Old)
        *Old = B->Dimension;
    B->Dimension = SIZE{Width, Height};
    return TRUE;
}
