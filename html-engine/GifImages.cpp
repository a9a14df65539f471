#include "html-engine/GifImages.h"

#include "html-engine/HtmlImageUtil.h"
#include "html-engine/HtmlModel.h"
#include "platform/app/MMSystem.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>

// Buffers one read reuses from frame to frame: fresh memory for every frame costs more than
// decoding it.
struct TGifReadBuffers {
    std::vector<BYTE> Data, Stream, Pixels;
    std::vector<std::uint32_t> Rows;
};

namespace {

// ---- Reading blocks ------------------------------------------------------------------------

BYTE ByteAt(const TGifCursor& C, std::size_t Offset)
{
    return Offset < C.Left() ? C.P[Offset] : 0;
}

WORD WordAt(const TGifCursor& C, std::size_t Offset)
{
    return WORD(ByteAt(C, Offset) | (ByteAt(C, Offset + 1) << 8));
}

void Advance(TGifCursor& C, std::size_t N)
{
    C.P += std::min(N, C.Left());
}

// Sub-blocks up to the zero-length one (or the end of the data), each handed to Take.
template <class F> void ReadSubBlocks(TGifCursor& C, F&& Take)
{
    while (C.Left() > 0) {
        const std::size_t N = *C.P++;
        if (N == 0)
            return;
        const std::size_t Got = std::min(N, C.Left());
        Take(C.P, Got);
        C.P += Got;
    }
}

void SkipSubBlocks(TGifCursor& C)
{
    ReadSubBlocks(C, [](const BYTE*, std::size_t) {});
}

// Image data: the minimum code size, the sub-blocks, and any stray zero bytes after them (some
// writers pad), so that the next block is found the same way whether or not the data is decoded.
void SkipImageData(TGifCursor& C)
{
    Advance(C, 1);
    SkipSubBlocks(C);
    while (C.Left() > 0 && *C.P == 0)
        ++C.P;
}

struct TScreen {
    int Width = 0, Height = 0;
    int GlobalBits = 0;
};

// The logical screen descriptor and the global table (Table: 768 bytes, zero-filled first).
void ReadScreen(TGifCursor& C, TScreen& S, BYTE* Table)
{
    S.Width = WordAt(C, 0);
    S.Height = WordAt(C, 2);
    const BYTE Packed = ByteAt(C, 4);
    Advance(C, 7);
    std::memset(Table, 0, 768);
    if (Packed & 0x80) {
        S.GlobalBits = (Packed & 7) + 1;
        const std::size_t N = std::min<std::size_t>(std::size_t(3) << S.GlobalBits, C.Left());
        std::memcpy(Table, C.P, N);
        Advance(C, std::size_t(3) << S.GlobalBits);
    }
}

struct TBlockState {
    TGifControl Pending;
    std::string Comment;
    int LoopCount = 1;
    int Frames = 0;
};

// The blocks after the logical screen. Extensions update the pending control, the comment and
// the loop count; at each image descriptor OnImage reads the image (1), finds the data ending
// inside the descriptor (0: reading ends) or a size limit broken (-1: the read fails). Reading
// ends at the trailer, an unknown block or extension, the frame limit or the end of the data.
template <class F> bool ReadBlocks(TGifCursor& C, TBlockState& S, F&& OnImage)
{
    while (C.Left() > 0) {
        const BYTE Kind = *C.P;
        if (Kind == ',') {
            if (S.Frames >= MaxGifFrames)
                return true;
            const int R = OnImage(C, S);
            if (R < 0)
                return false;
            if (R == 0)
                return true;
            ++S.Frames;
            // A graphic control applies to the next image only.
            S.Pending = TGifControl();
            S.Comment.clear();
            continue;
        }
        if (Kind != '!' || C.Left() < 2)
            return true;
        const BYTE Label = C.P[1];
        switch (Label) {
        case 0xF9: {
            Advance(C, 2);
            bool First = true;
            ReadSubBlocks(C, [&](const BYTE* P, std::size_t N) {
                if (First && N >= 4) {
                    S.Pending.Packed = P[0];
                    S.Pending.Delay = WORD(P[1] | (P[2] << 8));
                    S.Pending.TransparentIndex = P[3];
                }
                First = false;
            });
            break;
        }
        case 0xFE:
            Advance(C, 2);
            ReadSubBlocks(C, [&](const BYTE* P, std::size_t N) {
                S.Comment.append(reinterpret_cast<const char*>(P), N);
            });
            break;
        case 0xFF: {
            Advance(C, 2);
            const std::size_t HeaderSize = ByteAt(C, 0);
            const bool Looping =
                HeaderSize == 11 && C.Left() >= 12 && std::memcmp(C.P + 1, "NETSCAPE2.0", 11) == 0;
            Advance(C, HeaderSize + 1);
            bool First = true;
            ReadSubBlocks(C, [&](const BYTE* P, std::size_t N) {
                if (Looping && First && N >= 3)
                    S.LoopCount = P[1] | (P[2] << 8);
                First = false;
            });
            break;
        }
        case 0x01:
            // Plain text: its header is a sub-block like the text's.
            Advance(C, 2);
            SkipSubBlocks(C);
            break;
        default:
            return true;
        }
    }
    return true;
}

struct TDescriptor {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    int LocalBits = 0; // 0: no local table
    const BYTE* Table = nullptr;
    std::size_t TableBytes = 0; // less than 3 << LocalBits when the data ends inside it
};

bool ReadDescriptor(TGifCursor& C, TDescriptor& D)
{
    if (C.Left() < 10)
        return false;
    D.Left = WordAt(C, 1);
    D.Top = WordAt(C, 3);
    D.Width = WordAt(C, 5);
    D.Height = WordAt(C, 7);
    const BYTE Packed = C.P[9];
    D.Interlaced = (Packed & 0x40) != 0;
    Advance(C, 10);
    if (Packed & 0x80) {
        D.LocalBits = (Packed & 7) + 1;
        D.Table = C.P;
        D.TableBytes = std::min<std::size_t>(std::size_t(3) << D.LocalBits, C.Left());
        Advance(C, D.TableBytes);
    }
    return true;
}

bool WithinLimits(std::int64_t Width, std::int64_t Height)
{
    return Width <= MaxGifSide && Height <= MaxGifSide && Width * Height <= MaxGifPixels;
}

// Counts a frame into the pixels read so far; false when it breaks a limit, alone or with the
// frames before it.
bool CountFrame(int Width, int Height, std::int64_t& Total)
{
    Total += std::int64_t(Width) * Height;
    return WithinLimits(Width, Height) && Total <= MaxGifTotalPixels;
}

// The logical screen, widened to cover a frame.
void Cover(std::int64_t& Width, std::int64_t& Height, int Left, int Top, int FrameWidth, int FrameHeight)
{
    Width = std::max<std::int64_t>(Width, std::int64_t(Left) + FrameWidth);
    Height = std::max<std::int64_t>(Height, std::int64_t(Top) + FrameHeight);
}

// Disposal values other than 0, 1 and 3 restore to the background.
BYTE DisposalOf(const TGifControl& Control)
{
    const BYTE D = (Control.Packed >> 2) & 7;
    return D == 0 || D == 1 || D == 3 ? D : 2;
}

// ---- LZW ---------------------------------------------------------------------------------------

// Decodes LZW codes of MinCodeSize (1..11) from Data into Out, at most Count pixels in the order
// the file stores them. Returns the pixels written: decoding ends at the end code, at the end of
// the data, when Count pixels are out, or at a code that cannot be in the table yet.
std::size_t DecodeLzw(const BYTE* Data, std::size_t Size, int MinCodeSize, BYTE* Out, std::size_t Count)
{
    constexpr unsigned TableSize = 4096;
    const unsigned Clear = 1u << MinCodeSize, End = Clear + 1;
    std::uint16_t Prefix[TableSize];
    std::uint16_t Length[TableSize];
    BYTE Suffix[TableSize];
    BYTE First[TableSize];
    for (unsigned I = 0; I < Clear; ++I) {
        Prefix[I] = 0;
        Length[I] = 1;
        Suffix[I] = BYTE(I);
        First[I] = BYTE(I);
    }
    unsigned Next = Clear + 2;
    int Width = MinCodeSize + 1;
    unsigned Mask = (1u << Width) - 1;
    unsigned Prev = TableSize; // none: the next code must be a single pixel
    std::uint64_t Acc = 0;
    int Bits = 0;
    std::size_t In = 0, Pos = 0;
    while (Pos < Count) {
        if (Bits < Width) {
            while (Bits <= 56 && In < Size) {
                Acc |= std::uint64_t(Data[In++]) << Bits;
                Bits += 8;
            }
            if (Bits < Width)
                break;
        }
        const unsigned Code = unsigned(Acc) & Mask;
        Acc >>= Width;
        Bits -= Width;
        if (Code == Clear) {
            Next = Clear + 2;
            Width = MinCodeSize + 1;
            Mask = (1u << Width) - 1;
            Prev = TableSize;
            continue;
        }
        if (Code == End)
            break;
        unsigned Str = Code;
        if (Prev == TableSize) {
            if (Code >= Clear)
                break;
            Out[Pos++] = BYTE(Code);
        } else {
            if (Code > Next || (Code == Next && Next >= TableSize))
                break;
            if (Next < TableSize) {
                // The new entry is the previous string and the first pixel of this one, which
                // for the code not yet in the table is the previous string's own first pixel.
                Prefix[Next] = std::uint16_t(Prev);
                Suffix[Next] = Code == Next ? First[Prev] : First[Code];
                First[Next] = First[Prev];
                Length[Next] = std::uint16_t(std::min<unsigned>(Length[Prev] + 1u, TableSize));
                ++Next;
            }
            const unsigned Len = Length[Str];
            if (Pos + Len <= Count) {
                BYTE* D = Out + Pos + Len;
                for (unsigned K = 0; K < Len; ++K) {
                    *--D = Suffix[Str];
                    Str = Prefix[Str];
                }
                Pos += Len;
            } else {
                // The string runs past the last pixel: keep the part that fits.
                for (unsigned K = Len; K-- > 0;) {
                    if (Pos + K < Count)
                        Out[Pos + K] = Suffix[Str];
                    Str = Prefix[Str];
                }
                Pos = Count;
            }
        }
        Prev = Code;
        if (Next >= (1u << Width) && Width < 12) {
            ++Width;
            Mask = (1u << Width) - 1;
        }
    }
    return Pos;
}

// The image data at C decoded into Pixels (Width x Height, top row first, zero where the data
// does not reach); C ends up after the data.
void DecodeRaster(TGifCursor& C, int Width, int Height, bool Interlaced, std::vector<BYTE>& Pixels,
                  TGifReadBuffers& Buffers)
{
    const std::size_t Count = std::size_t(Width) * std::size_t(Height);
    Pixels.assign(Count, 0);
    const int MinCodeSize = ByteAt(C, 0);
    if (MinCodeSize < 1 || MinCodeSize > 11 || Count == 0) {
        SkipImageData(C);
        return;
    }
    Advance(C, 1);
    std::vector<BYTE>& Data = Buffers.Data;
    Data.clear();
    ReadSubBlocks(C, [&](const BYTE* P, std::size_t N) { Data.insert(Data.end(), P, P + N); });
    while (C.Left() > 0 && *C.P == 0)
        ++C.P;
    if (!Interlaced) {
        DecodeLzw(Data.data(), Data.size(), MinCodeSize, Pixels.data(), Count);
        return;
    }
    std::vector<BYTE>& Stream = Buffers.Stream;
    Stream.assign(Count, 0);
    DecodeLzw(Data.data(), Data.size(), MinCodeSize, Stream.data(), Count);
    // Passes start at rows 0, 4, 2, 1 and step by 8, 8, 4, 2; a pass without rows is skipped.
    static const int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    const BYTE* Src = Stream.data();
    for (int Pass = 0; Pass < 4; ++Pass)
        for (int Y = Start[Pass]; Y < Height; Y += Step[Pass]) {
            std::memcpy(Pixels.data() + std::size_t(Y) * std::size_t(Width), Src, std::size_t(Width));
            Src += Width;
        }
}

int FloorDiv(int A, int B)
{
    const int Q = A / B;
    return (A % B != 0 && (A < 0) != (B < 0)) ? Q - 1 : Q;
}

std::unique_ptr<TBitmap> BitmapOf(HBITMAP Handle)
{
    if (!Handle)
        throw EOutOfMemory("Out of memory");
    auto B = std::make_unique<TBitmap>();
    B->SetHandle(Handle);
    return B;
}

std::unique_ptr<TBitmap> CopyOf(TBitmap* Source)
{
    if (!Source)
        return nullptr;
    auto B = std::make_unique<TBitmap>();
    B->Assign(Source);
    return B;
}

HDC DCOf(TBitmap* Bitmap)
{
    return Bitmap->Canvas()->Handle();
}

// ---- Rectangles ----------------------------------------------------------------------------

bool IsEmpty(const RECT& R)
{
    return R.right <= R.left || R.bottom <= R.top;
}

RECT Unite(const RECT& A, const RECT& B)
{
    if (IsEmpty(A))
        return B;
    if (IsEmpty(B))
        return A;
    return RECT{std::min(A.left, B.left), std::min(A.top, B.top), std::max(A.right, B.right),
                std::max(A.bottom, B.bottom)};
}

RECT Meet(const RECT& A, const RECT& B)
{
    const RECT R{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
                 std::min(A.bottom, B.bottom)};
    return IsEmpty(R) ? RECT{} : R;
}

RECT Moved(const RECT& R, int DX, int DY)
{
    return RECT{R.left + DX, R.top + DY, R.right + DX, R.bottom + DY};
}

bool SameRect(const RECT& A, const RECT& B)
{
    return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

std::int64_t Area(const RECT& R)
{
    return IsEmpty(R) ? 0 : std::int64_t(R.right - R.left) * (R.bottom - R.top);
}

RECT FrameRect(const TGIFFrame& F)
{
    return RECT{F.Left, F.Top, F.Left + F.Width, F.Top + F.Height};
}

// A picture of Source pixels stretched over Dest pixels without smoothing shows in destination
// pixel I the source pixel ((2I + 1) * Source) / (2 * Dest). The first destination pixel that
// shows a source pixel at or after Edge.
int FirstShowing(std::int64_t Edge, std::int64_t Source, std::int64_t Dest)
{
    if (Edge <= 0 || Source <= 0)
        return 0;
    if (Edge >= Source)
        return int(Dest);
    const std::int64_t Num = 2 * Dest * Edge - Source, Den = 2 * Source;
    return Num <= 0 ? 0 : int(std::min<std::int64_t>(Dest, (Num + Den - 1) / Den));
}

// The pixels of the picture drawn at (X, Y, W, H) that show the part R of its Width x Height.
RECT DestOf(const RECT& R, int Width, int Height, int X, int Y, int W, int H)
{
    if (IsEmpty(R))
        return RECT{};
    const RECT D{X + FirstShowing(R.left, Width, W), Y + FirstShowing(R.top, Height, H),
                 X + FirstShowing(R.right, Width, W), Y + FirstShowing(R.bottom, Height, H)};
    return IsEmpty(D) ? RECT{} : D;
}

// Drawing on a DC inside a clip of its own, until the scope ends.
class TClipScope {
public:
    explicit TClipScope(HDC DC) : FDC(DC), FLevel(SaveDC(DC)) {}
    ~TClipScope() { RestoreDC(FDC, FLevel); }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    HDC FDC;
    int FLevel;
};

// ---- Memory ------------------------------------------------------------------------------------

std::int64_t GPictureBytes = 0;

std::int64_t BytesOf(int Width, int Height)
{
    return std::int64_t(std::max(Width, 0)) * std::max(Height, 0) * 4;
}

// Bytes counted into GifPictureBytes while it lives.
class TCountedBytes {
public:
    TCountedBytes() = default;
    TCountedBytes(const TCountedBytes&) = delete;
    TCountedBytes& operator=(const TCountedBytes&) = delete;
    ~TCountedBytes() { GPictureBytes -= FBytes; }
    void Set(std::int64_t Bytes)
    {
        GPictureBytes += Bytes - FBytes;
        FBytes = Bytes;
    }

private:
    std::int64_t FBytes = 0;
};

// Steps that touch more pixels than this are taken to change all of them; smaller ones are
// compared, so that a frame drawn again over itself repaints nothing.
constexpr std::int64_t MaxComparedPixels = std::int64_t(1) << 16;

} // namespace

std::int64_t GifPictureBytes()
{
    return GPictureBytes;
}

// ---- Off-screen surfaces ----------------------------------------------------------------------

// A memory DC with a colour bitmap of its own.
struct TGIFImage::TSurface {
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    int Width = 0, Height = 0;
    TCountedBytes Bytes;

    TSurface(int W, int H, DWORD Fill) : Width(W), Height(H)
    {
        Bitmap = CreateCompatibleBitmap(nullptr, W, H);
        if (!Bitmap)
            throw EOutOfMemory("Out of memory");
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bitmap);
        // Monochrome sources come in as black (0) and white (1).
        SetTextColor(DC, RGB(0, 0, 0));
        SetBkColor(DC, RGB(255, 255, 255));
        PatBlt(DC, 0, 0, W, H, Fill);
        Bytes.Set(BytesOf(W, H));
    }
    ~TSurface()
    {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    // The bounds (surface pixels) of the pixels that are not black.
    RECT Lit() const
    {
        const LONG Total = GetBitmapBits(Bitmap, 0, nullptr);
        if (Total <= 0 || Height <= 0)
            return RECT{};
        std::vector<BYTE> Bits(std::size_t(Total), 0);
        GetBitmapBits(Bitmap, Total, Bits.data());
        const std::size_t Stride = std::size_t(Total) / std::size_t(Height);
        const std::size_t Pixel = Width > 0 ? Stride / std::size_t(Width) : 0;
        RECT R{};
        for (int Y = 0; Y < Height && Pixel >= 3; ++Y) {
            const BYTE* Row = Bits.data() + std::size_t(Y) * Stride;
            for (int X = 0; X < Width; ++X) {
                const BYTE* P = Row + std::size_t(X) * Pixel;
                if (P[0] | P[1] | P[2])
                    R = Unite(R, RECT{X, Y, X + 1, Y + 1});
            }
        }
        return R;
    }
};

// ---- Shared frames and composites ---------------------------------------------------------------

// One state of an animation: the composite covering the frames' extent, its mask when any frame
// is transparent, and what lay under the frame on show when that frame goes back to it.
struct TGIFImage::TState {
    std::unique_ptr<TSurface> Composite, Mask;
    std::unique_ptr<TBitmap> UnderImage, UnderMask;
    int UnderFrame = 0;
    TCountedBytes UnderBytes;
    // The frame whose state plain stepping from frame 1 reaches, which this is; 0: another.
    int Frame = 0;
};

// What an image read from a file shares with every copy of it.
struct TGIFImage::TShared {
    BYTE GlobalTable[768] = {};
    std::vector<std::unique_ptr<TGIFFrame>> Frames;
    // The union of the frames that have pixels, on the logical screen.
    RECT Extent{};
    // By frame (from 1): the state plain stepping reaches there, while a placement shows it.
    std::vector<std::weak_ptr<TState>> Stepped;
    // By frame: what the plain step into it changes on the composite, once a step worked it out.
    std::vector<std::optional<RECT>> Changes;
    // The image that read the frames and its copies.
    std::vector<TGIFImage*> Users;

    ~TShared()
    {
        while (!Frames.empty())
            Frames.pop_back();
    }
};

// ---- TGIFFrame ----------------------------------------------------------------------------------

TGIFFrame::TGIFFrame(TGIFImage* AOwner) : Owner(AOwner) {}

TGIFFrame::~TGIFFrame()
{
    GPictureBytes -= FBytes;
}

void TGIFFrame::DecodeImageData(TGifCursor& Data, std::vector<BYTE>& Pixels)
{
    if (Owner && Owner->FBuffers) {
        DecodeRaster(Data, Width, Height, Interlaced, Pixels, *Owner->FBuffers);
    } else {
        TGifReadBuffers Buffers;
        DecodeRaster(Data, Width, Height, Interlaced, Pixels, Buffers);
    }
}

int TGIFFrame::ReadImageBlock(TGifCursor& Data, const TGifControl& Control)
{
    TDescriptor D;
    if (!ReadDescriptor(Data, D))
        return 0;
    Left = D.Left;
    Top = D.Top;
    Width = D.Width;
    Height = D.Height;
    Interlaced = D.Interlaced;
    LocalTable = D.LocalBits > 0;
    ColorBits = D.LocalBits;
    Disposal = DisposalOf(Control);
    Delay = Control.Delay * 10;
    IsTransparent = (Control.Packed & 1) != 0;
    TransparentIndex = Control.TransparentIndex;
    if (!CountFrame(Width, Height, Owner->FPixelsRead))
        return -1;

    const BYTE* Table = Owner->FShared->GlobalTable;
    if (LocalTable) {
        if (Owner->HeaderOnly) {
            Table = nullptr;
        } else {
            FLocalTable = std::make_unique<BYTE[]>(768);
            std::memset(FLocalTable.get(), 0, 768);
            std::memcpy(FLocalTable.get(), D.Table, D.TableBytes);
            Table = FLocalTable.get();
        }
    }
    ColorTable = Table;
    const std::size_t Entry = std::size_t(TransparentIndex) * 3;
    for (int I = 0; I < 3; ++I) {
        if (Table)
            TransparentColor[I] = Table[Entry + std::size_t(I)];
        else
            TransparentColor[I] = Entry + std::size_t(I) < D.TableBytes ? D.Table[Entry + std::size_t(I)] : 0;
    }

    if (Owner->HeaderOnly || Width == 0 || Height == 0) {
        SkipImageData(Data);
        return 1;
    }
    std::vector<BYTE>& Pixels = Owner->FBuffers->Pixels;
    DecodeImageData(Data, Pixels);
    BuildBitmaps(Pixels);
    return 1;
}

void TGIFFrame::BuildBitmaps(const std::vector<BYTE>& Pixels)
{
    // Each colour index becomes its 32-bit pixel once; indices past the table are black.
    std::uint32_t Colours[256];
    for (int I = 0; I < 256; ++I)
        Colours[I] = (std::uint32_t(ColorTable[I * 3]) << 16) | (std::uint32_t(ColorTable[I * 3 + 1]) << 8) |
                     ColorTable[I * 3 + 2];
    if (HPALETTE Palette = SharedPalette) {
        // On a 256-colour screen every colour is the palette's nearest.
        const int Used = 1 << (LocalTable ? ColorBits : Owner->FColorBits);
        PALETTEENTRY E;
        for (int I = 0; I < 256; ++I) {
            const std::uint32_t C = Colours[I];
            const UINT Index =
                I < Used
                    ? GetNearestPaletteIndex(Palette, RGB(int(C >> 16), int((C >> 8) & 0xFF), int(C & 0xFF)))
                    : 0;
            GetPaletteEntries(Palette, Index, 1, &E);
            Colours[I] = (std::uint32_t(E.peRed) << 16) | (std::uint32_t(E.peGreen) << 8) | E.peBlue;
        }
    }
    if (IsTransparent)
        Colours[TransparentIndex] = 0;

    // Rows of B, G, R, x, top row first.
    const std::size_t Count = std::size_t(Width) * std::size_t(Height);
    std::vector<std::uint32_t>& Rows = Owner->FBuffers->Rows;
    Rows.resize(Count);
    for (std::size_t I = 0; I < Count; ++I)
        Rows[I] = Colours[Pixels[I]];
    Image = BitmapOf(CreateBitmap(Width, Height, 1, 32, Rows.data()));

    if (IsTransparent) {
        // Monochrome rows padded to 16 bits, most significant bit first; 1 (white) = transparent.
        const std::size_t Stride = std::size_t((Width + 15) / 16) * 2;
        std::vector<BYTE> Bits(Stride * std::size_t(Height), 0);
        for (int Y = 0; Y < Height; ++Y) {
            const BYTE* Src = Pixels.data() + std::size_t(Y) * std::size_t(Width);
            BYTE* Row = Bits.data() + std::size_t(Y) * Stride;
            for (int X = 0; X < Width; ++X)
                if (Src[X] == TransparentIndex)
                    Row[X >> 3] |= BYTE(0x80 >> (X & 7));
        }
        Mask = BitmapOf(CreateBitmap(Width, Height, 1, 1, Bits.data()));
    }
    const std::int64_t Bytes = (Mask ? 2 : 1) * BytesOf(Width, Height);
    GPictureBytes += Bytes - FBytes;
    FBytes = Bytes;
}

// ---- TGIFImage ----------------------------------------------------------------------------------

TGIFImage::TGIFImage() = default;

TGIFImage::~TGIFImage()
{
    Join(nullptr);
}

void TGIFImage::ClearState()
{
    FEmpty = true;
    // Copies keep the frames they share.
    Join(std::make_shared<TShared>());
    FCanonical = true;
    FWork.reset();
    FCurrentFrame = 1;
    FLoopCount = 1;
    FLoopsDone = 1;
    FColorBits = 0;
    FTransparent = false;
    FAnimated = false;
    FScreenTooLarge = false;
    FBackgroundNeeded = false;
    FApplyAll = true;
    FBitmap.reset();
    FMask.reset();
    FPixelsRead = 0;
}

void TGIFImage::Clear()
{
    ClearState();
    FData.Clear();
}

int TGIFImage::FrameCount() const
{
    return FShared ? int(FShared->Frames.size()) : 0;
}

TGIFFrame* TGIFImage::Frame(int Index) const
{
    return FShared->Frames[std::size_t(Index - 1)].get();
}

const BYTE* TGIFImage::GlobalTable() const
{
    static const BYTE None[768] = {};
    return FShared ? FShared->GlobalTable : None;
}

RECT TGIFImage::FramesExtent() const
{
    return FShared ? FShared->Extent : RECT{};
}

bool TGIFImage::ReadGIFData()
{
    struct TEmptyStream {
        TMemoryStream& S;
        ~TEmptyStream() { S.Clear(); }
    } EmptyAtEnd{FData};
    ClearState();
    FBuffers = std::make_unique<TGifReadBuffers>();
    // Once the read is over the frames belong to the copies as much as to this image.
    struct TEndRead {
        TGIFImage& Image;
        ~TEndRead()
        {
            Image.FBuffers.reset();
            for (const auto& F : Image.FShared->Frames)
                F->Owner = nullptr;
        }
    } EndRead{*this};
    TGifCursor C;
    C.P = static_cast<const std::uint8_t*>(FData.Memory());
    C.End = C.P + FData.Size();
    if (C.Left() < 3 || std::memcmp(C.P, "GIF", 3) != 0)
        return false;
    Advance(C, 6);
    TScreen Screen;
    ReadScreen(C, Screen, FShared->GlobalTable);
    FColorBits = Screen.GlobalBits;
    TBlockState State;
    std::vector<std::unique_ptr<TGIFFrame>>& Frames = FShared->Frames;
    const bool Ok = ReadBlocks(C, State, [this, &Frames](TGifCursor& At, TBlockState& S) {
        auto F = std::make_unique<TGIFFrame>(this);
        const int R = F->ReadImageBlock(At, S.Pending);
        if (R > 0) {
            FColorBits = std::max(FColorBits, F->ColorBits);
            FTransparent = FTransparent || F->IsTransparent;
            F->Comment = S.Comment;
            Frames.push_back(std::move(F));
        }
        return R;
    });
    FLoopCount = State.LoopCount;
    FAnimated = Frames.size() > 1;
    if (!Ok)
        return false;
    std::int64_t W = Screen.Width, H = Screen.Height;
    RECT Extent{};
    for (const auto& F : Frames) {
        Cover(W, H, F->Left, F->Top, F->Width, F->Height);
        Extent = Unite(Extent, FrameRect(*F));
    }
    if (!WithinLimits(W, H))
        return false;
    if (W * H > MaxGifScreenPixels) {
        FScreenTooLarge = true;
        return false;
    }
    FWidth = int(W);
    FHeight = int(H);
    FShared->Extent = Extent;
    FShared->Stepped.resize(Frames.size() + 1);
    FShared->Changes.resize(Frames.size() + 1);
    FEmpty = false;
    return true;
}

HDC TGIFImage::CompositeDC()
{
    TState* State = Surfaces();
    return State ? State->Composite->DC : nullptr;
}

HDC TGIFImage::CompositeMaskDC()
{
    TState* State = Surfaces();
    return State && State->Mask ? State->Mask->DC : nullptr;
}

std::unique_ptr<TGIFImage> TGIFImage::Duplicate(const TGIFImage& Source)
{
    auto Copy = std::make_unique<TGIFImage>();
    Copy->FAnimated = Source.FAnimated;
    Copy->FEmpty = Source.FEmpty;
    Copy->FWidth = Source.FWidth;
    Copy->FHeight = Source.FHeight;
    Copy->FLoopCount = Source.FLoopCount;
    Copy->Speed = Source.Speed;
    Copy->FTransparent = Source.FTransparent;
    Copy->FVisible = Source.FVisible;
    Copy->FColorBits = Source.FColorBits;
    Copy->HeaderOnly = Source.HeaderOnly;
    Copy->IsCopy = true;
    // The copy starts where a fresh read does, on frame 1, and finds its composite when it needs it.
    Copy->Join(Source.FShared);
    return Copy;
}

// ---- Composition ----------------------------------------------------------------------------
//
// A placement that steps only notes the frame it shows: its composite is brought there when it is
// needed (drawn, looked at, or jumped from). By then the placements that step together have all
// moved on, so the first of them steps the composite they shared and the others find it done.

bool TGIFImage::Wants(const TState& State) const
{
    return FState.get() == &State && (State.Frame == 0 || (FCanonical && FCurrentFrame == State.Frame));
}

bool TGIFImage::OthersNeed(const TState& State) const
{
    for (const TGIFImage* User : FShared->Users)
        if (User != this && User->Wants(State))
            return true;
    return false;
}

void TGIFImage::Join(std::shared_ptr<TShared> Shared)
{
    if (FShared)
        FShared->Users.erase(std::remove(FShared->Users.begin(), FShared->Users.end(), this),
                             FShared->Users.end());
    FState.reset();
    FShared = std::move(Shared);
    if (FShared)
        FShared->Users.push_back(this);
}

TGIFImage::TState* TGIFImage::Surfaces()
{
    if (HeaderOnly || FEmpty || !FShared || IsEmpty(FShared->Extent))
        return nullptr;
    if (FState && (!FCanonical || FState->Frame == FCurrentFrame))
        return FState.get();
    TShared& S = *FShared;
    if (auto Known = S.Stepped[std::size_t(FCurrentFrame)].lock()) {
        FState = std::move(Known);
    } else if (FState && !OthersNeed(*FState)) {
        StepTo(*FState, FCurrentFrame);
        S.Stepped[std::size_t(FCurrentFrame)] = FState;
    } else {
        FState = MakeState(FCurrentFrame);
    }
    return FState.get();
}

std::shared_ptr<TGIFImage::TState> TGIFImage::NewState() const
{
    const RECT& E = FShared->Extent;
    const int W = E.right - E.left, H = E.bottom - E.top;
    auto State = std::make_shared<TState>();
    State->Composite = std::make_unique<TSurface>(W, H, BLACKNESS);
    if (FTransparent)
        State->Mask = std::make_unique<TSurface>(W, H, WHITENESS);
    return State;
}

std::shared_ptr<TGIFImage::TState> TGIFImage::CopyState(const TState& Source)
{
    auto State = std::make_shared<TState>();
    const int W = Source.Composite->Width, H = Source.Composite->Height;
    State->Composite = std::make_unique<TSurface>(W, H, BLACKNESS);
    BitBlt(State->Composite->DC, 0, 0, W, H, Source.Composite->DC, 0, 0, SRCCOPY);
    if (Source.Mask) {
        State->Mask = std::make_unique<TSurface>(W, H, WHITENESS);
        BitBlt(State->Mask->DC, 0, 0, W, H, Source.Mask->DC, 0, 0, SRCCOPY);
    }
    State->UnderImage = CopyOf(Source.UnderImage.get());
    State->UnderMask = CopyOf(Source.UnderMask.get());
    State->UnderFrame = Source.UnderFrame;
    if (State->UnderImage)
        State->UnderBytes.Set((State->UnderMask ? 2 : 1) *
                              BytesOf(State->UnderImage->Width(), State->UnderImage->Height()));
    State->Frame = Source.Frame;
    return State;
}

std::shared_ptr<TGIFImage::TState> TGIFImage::MakeState(int Index)
{
    TShared& S = *FShared;
    // From a copy of the nearest earlier state a placement shows, else from an empty picture.
    // The cycle's first frame comes from its last while that step's change is still to be found.
    std::shared_ptr<TState> Base;
    if (Index == 1 && !S.Changes[1])
        Base = S.Stepped.back().lock();
    for (int From = Index - 1; From >= 1 && !Base; --From)
        Base = S.Stepped[std::size_t(From)].lock();
    auto State = Base ? CopyState(*Base) : NewState();
    StepTo(*State, Index);
    S.Stepped[std::size_t(Index)] = State;
    return State;
}

void TGIFImage::StepTo(TState& State, int Index)
{
    TShared& S = *FShared;
    const int Count = FrameCount();
    if (State.Frame > 0 && S.Stepped[std::size_t(State.Frame)].lock().get() == &State)
        S.Stepped[std::size_t(State.Frame)].reset();
    // What a plain step changes is worked out once and kept for every placement.
    auto Step = [&](int From, int To) {
        const bool Plain = From > 0 && To == From % Count + 1;
        std::optional<RECT>& Known = S.Changes[std::size_t(To)];
        const RECT Change = StepState(State, From, To, Plain && !Known);
        if (Plain && !Known)
            Known = Change;
    };
    int From = State.Frame;
    // Frame 1 is composed over an empty picture, whatever was on show.
    if (From == 0 || Index <= From) {
        Step(From, 1);
        From = 1;
    }
    for (int I = From + 1; I <= Index; ++I)
        Step(I - 1, I);
    State.Frame = Index;
}

RECT TGIFImage::TouchedBy(int From, int To) const
{
    const RECT& E = FShared->Extent;
    RECT Touched = To == 1 ? E : RECT{};
    if (To >= 1 && To <= FrameCount() && Frame(To)->Image)
        Touched = Unite(Touched, FrameRect(*Frame(To)));
    if (From >= 1 && From <= FrameCount()) {
        const TGIFFrame& F = *Frame(From);
        if (F.Image && (F.Disposal == 2 || F.Disposal == 3))
            Touched = Unite(Touched, FrameRect(F));
    }
    return Meet(Touched, E);
}

RECT TGIFImage::ShowFrame(int Index)
{
    const int From = FCurrentFrame, Count = FrameCount();
    const bool Plain = FCanonical && Count > 0 && Index == From % Count + 1;
    const bool Canonical = Index == 1 || (FCanonical && Index == From + 1);
    FApplyAll = true;
    if (Index == 1 && Count > 0 && Frame(1)->Disposal <= 1)
        FBackgroundNeeded = true;
    if (HeaderOnly || FEmpty || !FShared || IsEmpty(FShared->Extent)) {
        FCurrentFrame = Index;
        FCanonical = Canonical;
        return RECT{};
    }
    TShared& S = *FShared;
    if (!Canonical) {
        // A jump: the frame goes over the picture on show, on a copy when others show it too.
        TState* State = Surfaces();
        if (OthersNeed(*State))
            FState = CopyState(*State);
        else if (State->Frame > 0 && S.Stepped[std::size_t(State->Frame)].lock().get() == State)
            S.Stepped[std::size_t(State->Frame)].reset();
        FState->Frame = 0;
        FCurrentFrame = Index;
        FCanonical = false;
        return StepState(*FState, From, Index, false);
    }
    FCurrentFrame = Index;
    FCanonical = true;
    std::optional<RECT>& Known = S.Changes[std::size_t(Index)];
    const RECT Touched = TouchedBy(From, Index);
    // A step too large to compare changes what it touches.
    if (Plain && !Known && Area(Touched) > MaxComparedPixels)
        Known = Touched;
    return Plain && Known ? *Known : Touched;
}

RECT TGIFImage::StepState(TState& State, int From, int To, bool Measure)
{
    const RECT& E = FShared->Extent;
    const RECT Touched = TouchedBy(From, To);
    const int TX = Touched.left - E.left, TY = Touched.top - E.top;
    const int TW = Touched.right - Touched.left, TH = Touched.bottom - Touched.top;
    // What the touched part showed, to be compared with what it shows after the step.
    std::unique_ptr<TSurface> Before, BeforeMask;
    if (Measure && !IsEmpty(Touched) && Area(Touched) <= MaxComparedPixels) {
        Before = std::make_unique<TSurface>(TW, TH, BLACKNESS);
        BitBlt(Before->DC, 0, 0, TW, TH, State.Composite->DC, TX, TY, SRCCOPY);
        if (State.Mask) {
            BeforeMask = std::make_unique<TSurface>(TW, TH, BLACKNESS);
            BitBlt(BeforeMask->DC, 0, 0, TW, TH, State.Mask->DC, TX, TY, SRCCOPY);
        }
    }
    DisposeFrame(State, From);
    ComposeFrame(State, To);
    if (!Before)
        return Touched;
    BitBlt(Before->DC, 0, 0, TW, TH, State.Composite->DC, TX, TY, SRCINVERT);
    RECT Changed = Before->Lit();
    if (BeforeMask) {
        BitBlt(BeforeMask->DC, 0, 0, TW, TH, State.Mask->DC, TX, TY, SRCINVERT);
        Changed = Unite(Changed, BeforeMask->Lit());
    }
    return IsEmpty(Changed) ? RECT{} : Moved(Changed, Touched.left, Touched.top);
}

void TGIFImage::ComposeFrame(TState& State, int Index)
{
    if (Index < 1 || Index > FrameCount())
        return;
    const RECT& E = FShared->Extent;
    HDC Comp = State.Composite->DC;
    HDC CompMask = State.Mask ? State.Mask->DC : nullptr;
    TGIFFrame* F = Frame(Index);
    if (Index == 1) {
        // Each cycle starts from an empty picture, as the first one did.
        PatBlt(Comp, 0, 0, State.Composite->Width, State.Composite->Height, BLACKNESS);
        if (CompMask)
            PatBlt(CompMask, 0, 0, State.Mask->Width, State.Mask->Height, WHITENESS);
    }
    if (!F->Image)
        return;
    const int X = F->Left - E.left, Y = F->Top - E.top, W = F->Width, H = F->Height;
    if (F->Disposal == 3) {
        if (!State.UnderImage || State.UnderImage->Width() != W || State.UnderImage->Height() != H) {
            State.UnderImage = BitmapOf(CreateCompatibleBitmap(nullptr, W, H));
            State.UnderMask = CompMask ? BitmapOf(CreateBitmap(W, H, 1, 1, nullptr)) : nullptr;
            State.UnderBytes.Set((CompMask ? 2 : 1) * BytesOf(W, H));
        }
        BitBlt(DCOf(State.UnderImage.get()), 0, 0, W, H, Comp, X, Y, SRCCOPY);
        if (CompMask)
            BitBlt(DCOf(State.UnderMask.get()), 0, 0, W, H, CompMask, X, Y, SRCCOPY);
        State.UnderFrame = Index;
    }
    if (F->IsTransparent && F->Mask) {
        HDC FrameMask = DCOf(F->Mask.get());
        BitBlt(CompMask, X, Y, W, H, FrameMask, 0, 0, SRCAND);
        BitBlt(Comp, X, Y, W, H, FrameMask, 0, 0, SRCAND);
        BitBlt(Comp, X, Y, W, H, DCOf(F->Image.get()), 0, 0, SRCINVERT);
    } else {
        if (CompMask)
            PatBlt(CompMask, X, Y, W, H, BLACKNESS);
        BitBlt(Comp, X, Y, W, H, DCOf(F->Image.get()), 0, 0, SRCCOPY);
    }
}

void TGIFImage::DisposeFrame(TState& State, int Index)
{
    if (Index < 1 || Index > FrameCount())
        return;
    TGIFFrame* F = Frame(Index);
    if (!F->Image)
        return;
    const RECT& E = FShared->Extent;
    const int X = F->Left - E.left, Y = F->Top - E.top, W = F->Width, H = F->Height;
    HDC CompMask = State.Mask ? State.Mask->DC : nullptr;
    if (F->Disposal == 2) {
        if (CompMask)
            PatBlt(CompMask, X, Y, W, H, WHITENESS);
        PatBlt(State.Composite->DC, X, Y, W, H, BLACKNESS);
    } else if (F->Disposal == 3 && State.UnderFrame == Index) {
        if (CompMask && State.UnderMask)
            BitBlt(CompMask, X, Y, W, H, DCOf(State.UnderMask.get()), 0, 0, SRCCOPY);
        BitBlt(State.Composite->DC, X, Y, W, H, DCOf(State.UnderImage.get()), 0, 0, SRCCOPY);
    }
}

void TGIFImage::ReleaseSurfaces()
{
    FWork.reset();
    if (FCanonical)
        FState.reset();
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {

// Where the picture can be seen: on the view's paint panel its whole client area, so that what
// is kept for a picture outlasts paints of parts of the view; elsewhere what the canvas shows.
RECT SeenPart(HDC DC, TSectionList* Document)
{
    RECT Clip{};
    GetClipBox(DC, &Clip);
    if (Document && !Document->Printing)
        if (auto* Panel = dynamic_cast<TWinControl*>(Document->PPanel); Panel && Panel->HandleAllocated())
            return Unite(Clip, RECT{0, 0, Panel->ClientWidth(), Panel->ClientHeight()});
    return Clip;
}

} // namespace

void TGIFImage::Draw(TCanvas* Canvas, TSectionList* Document, TCell* Cell, int X, int Y, int W, int H)
{
    FLastRect = RECT{X, Y, X + W, Y + H};
    HDC DC = Canvas->Handle();
    SetStretchBltMode(DC, COLORONCOLOR);
    // A block paints all its lines, also those far out of view: a picture that cannot be seen
    // is neither drawn nor stepped.
    const RECT Seen = SeenPart(DC, Document);
    if (IsEmpty(Meet(FLastRect, Seen))) {
        Shown = false;
        return;
    }
    if (!FVisible || FEmpty || HeaderOnly || FrameCount() == 0 || FWidth <= 0 || FHeight <= 0 || W <= 0 ||
        H <= 0)
        return;
    TState* State = Surfaces();
    const RECT& E = FShared->Extent;
    // Only the pixels that show the frames need the composite.
    const RECT FramesAt = State ? DestOf(E, FWidth, FHeight, X, Y, W, H) : RECT{};
    auto Stretch = [&](HDC Target, HDC Source, DWORD Rop) {
        StretchBlt(Target, X, Y, W, H, Source, -E.left, -E.top, FWidth, FHeight, Rop);
    };
    TGIFFrame* First = Frame(1);
    if (!First->IsTransparent || !FTransparent) {
        if (State) {
            TClipScope Keep(DC);
            IntersectClipRect(DC, FramesAt.left, FramesAt.top, FramesAt.right, FramesAt.bottom);
            Stretch(DC, State->Composite->DC, SRCCOPY);
        }
        // Beside the frames the picture is black, as an empty composite is.
        TClipScope Keep(DC);
        if (State)
            ExcludeClipRect(DC, FramesAt.left, FramesAt.top, FramesAt.right, FramesAt.bottom);
        PatBlt(DC, X, Y, W, H, BLACKNESS);
        return;
    }
    if (First->Disposal <= 1) {
        DrawOverBackground(DC, FramesAt, Seen, Document, Cell, X, Y, W, H);
        return;
    }
    if (!State)
        return;
    TClipScope Keep(DC);
    IntersectClipRect(DC, FramesAt.left, FramesAt.top, FramesAt.right, FramesAt.bottom);
    Stretch(DC, State->Composite->DC, SRCINVERT);
    Stretch(DC, State->Mask->DC, SRCAND);
    Stretch(DC, State->Composite->DC, SRCPAINT);
}

void TGIFImage::DrawOverBackground(HDC DC, const RECT& FramesAt, const RECT& Seen, TSectionList* Document,
                                   TCell* Cell, int X, int Y, int W, int H)
{
    const RECT Picture{X, Y, X + W, Y + H};
    if (!SameRect(FramesAt, Picture)) {
        // Beside the frames the background shows.
        TClipScope Keep(DC);
        IntersectClipRect(DC, X, Y, X + W, Y + H);
        if (!IsEmpty(FramesAt))
            ExcludeClipRect(DC, FramesAt.left, FramesAt.top, FramesAt.right, FramesAt.bottom);
        PaintBackground(DC, Picture, 0, 0, Document, Cell);
    }
    const RECT Part = Meet(FramesAt, Seen);
    if (!FState || IsEmpty(Part))
        return;
    // The background is kept under the part that shows the frames and can be seen, and rebuilt
    // at the start of each cycle; another part means a new one. Its coordinates are the picture's.
    const RECT Rel = Moved(Part, -X, -Y);
    if (!FWork || !SameRect(FWorkRect, Rel)) {
        FWork.reset();
        FWork = std::make_unique<TSurface>(Rel.right - Rel.left, Rel.bottom - Rel.top, WHITENESS);
        SetWindowOrgEx(FWork->DC, Rel.left, Rel.top, nullptr);
        FWorkRect = Rel;
        FBackgroundNeeded = true;
    }
    HDC Work = FWork->DC;
    RECT Apply = Rel;
    if (FBackgroundNeeded) {
        PaintBackground(Work, Rel, X, Y, Document, Cell);
        FBackgroundNeeded = false;
        FCycleChange = RECT{};
    } else if (!FApplyAll) {
        // Each step asked for the parts it changed to be painted: elsewhere the kept picture
        // shows the frames as they are.
        RECT Clip{};
        GetClipBox(DC, &Clip);
        Apply = Meet(Rel, Moved(Clip, -X, -Y));
    }
    FApplyAll = false;
    if (!IsEmpty(Apply)) {
        TClipScope Keep(Work);
        IntersectClipRect(Work, Apply.left, Apply.top, Apply.right, Apply.bottom);
        SetStretchBltMode(Work, COLORONCOLOR);
        const RECT& E = FShared->Extent;
        StretchBlt(Work, 0, 0, W, H, FState->Composite->DC, -E.left, -E.top, FWidth, FHeight, SRCINVERT);
        StretchBlt(Work, 0, 0, W, H, FState->Mask->DC, -E.left, -E.top, FWidth, FHeight, SRCAND);
        StretchBlt(Work, 0, 0, W, H, FState->Composite->DC, -E.left, -E.top, FWidth, FHeight, SRCPAINT);
    }
    BitBlt(DC, Part.left, Part.top, Part.right - Part.left, Part.bottom - Part.top, Work, Rel.left, Rel.top,
           SRCCOPY);
}

void TGIFImage::PaintBackground(HDC Target, const RECT& Area, int OrgX, int OrgY, TSectionList* Document,
                                TCell* Cell)
{
    HPALETTE Palette = SharedPalette;
    HPALETTE OldPalette = nullptr;
    if (Palette) {
        OldPalette = SelectPalette(Target, Palette, FALSE);
        RealizePalette(Target);
    }
    TBitmap* Tile = Document ? Document->BackgroundBitmap : nullptr;
    const bool CellColour = Cell && Cell != Document && Cell->BkGnd;
    if (CellColour || !Tile || Tile->Width() <= 0 || Tile->Height() <= 0) {
        const TColor Colour = CellColour ? Cell->BkColor : Document ? Document->Background : clWhite;
        const COLORREF Ref = ColorToColorRef(Colour);
        HBRUSH Brush = CreateSolidBrush(PALETTERGB(GetRValue(Ref), GetGValue(Ref), GetBValue(Ref)));
        FillRect(Target, &Area, Brush);
        DeleteObject(Brush);
    } else {
        // Target's point (x, y) is the canvas point (x + OrgX, y + OrgY). Tiles line up with the
        // document's own tiling, also above and left of the origin.
        const int TW = Tile->Width(), TH = Tile->Height();
        const int DocY = OrgY + Document->YOff;
        const int X0 = FloorDiv(Area.left + OrgX, TW) * TW - OrgX;
        const int Y0 = FloorDiv(Area.top + DocY, TH) * TH - DocY;
        HDC TileDC = DCOf(Tile);
        for (int TY = Y0; TY < Area.bottom; TY += TH)
            for (int TX = X0; TX < Area.right; TX += TW)
                BitBlt(Target, TX, TY, TW, TH, TileDC, 0, 0, SRCCOPY);
    }
    if (Palette)
        SelectPalette(Target, OldPalette, FALSE);
}

// ---- Animation ------------------------------------------------------------------------------

DWORD TGIFImage::DelayOf(int Index) const
{
    const int Percent = Speed > 0 ? Speed : 100;
    return DWORD(std::max(1, MulDiv(Frame(Index)->Delay, 100, Percent)));
}

DWORD TGIFImage::DueIn() const
{
    const DWORD Passed = timeGetTime() - FLastStepTime;
    return Passed >= FCurrentDelay ? 0 : FCurrentDelay - Passed;
}

void TGIFImage::SetAnimate(bool Value)
{
    if (Value == FAnimate)
        return;
    FAnimate = Value;
    FLoopsDone = 1;
    if (Value) {
        if (FrameCount() > 1) {
            FCurrentDelay = DelayOf(FCurrentFrame);
            FLastStepTime = timeGetTime();
        }
    } else if (FCurrentFrame >= 2) {
        ShowFrame(1);
    }
}

void TGIFImage::SetCurrentFrame(int Index)
{
    const int Count = FrameCount();
    if (Index > Count)
        Index = 1;
    else if (Index <= 0)
        Index = std::max(Count, 1);
    if (Index == FCurrentFrame)
        return;
    ShowFrame(Index);
}

void TGIFImage::AnimationStep(HWND Window)
{
    const int Count = FrameCount();
    if (!FAnimate || FEmpty || HeaderOnly || Count < 2)
        return;
    const DWORD Now = timeGetTime();
    if (Now - FLastStepTime < FCurrentDelay)
        return;
    FLastStepTime = Now;
    if (FLoopCount > 0 && FCurrentFrame == Count) {
        // The last play of a counted animation ends on its last frame.
        if (FLoopsDone >= FLoopCount) {
            FAnimate = false;
            return;
        }
        ++FLoopsDone;
    }
    const bool ApplyAll = FApplyAll;
    const int Next = FCurrentFrame == Count ? 1 : FCurrentFrame + 1;
    RECT Change = ShowFrame(Next);
    const std::optional<RECT>& Known = FShared->Changes[std::size_t(Next)];
    if (Window && !Known) {
        // The first time through, the step is made at once to find what it changes.
        Surfaces();
        if (Known)
            Change = *Known;
    }
    FCycleChange = Unite(FCycleChange, Change);
    if (Window) {
        // Only what changes is painted again, nothing when the frame leaves the picture as it
        // was. A background rebuilt for the next cycle changes what the frames of this cycle
        // covered.
        const int W = FLastRect.right - FLastRect.left, H = FLastRect.bottom - FLastRect.top;
        const RECT Dirty = DestOf(FWork && FBackgroundNeeded ? FCycleChange : Change, FWidth, FHeight,
                                  FLastRect.left, FLastRect.top, W, H);
        if (!IsEmpty(Dirty))
            InvalidateRect(Window, &Dirty, TRUE);
        // The paints asked for bring what this step changed to the screen.
        FApplyAll = ApplyAll;
    }
    FCurrentDelay = DelayOf(FCurrentFrame);
}

TBitmap* TGIFImage::GetBitmap()
{
    if (FEmpty || HeaderOnly || FrameCount() == 0 || !Frame(1)->Image)
        return nullptr;
    if (!FBitmap)
        FBitmap = CopyOf(Frame(1)->Image.get());
    return FBitmap.get();
}

TBitmap* TGIFImage::GetMask()
{
    if (FEmpty || HeaderOnly || !FTransparent || FrameCount() == 0 || !Frame(1)->Mask)
        return nullptr;
    if (!FMask)
        FMask = CopyOf(Frame(1)->Mask.get());
    return FMask.get();
}

// ---- Loading ----------------------------------------------------------------------------------

namespace {

std::unique_ptr<TGIFImage> LoadAnimated(const std::function<void(TMemoryStream*)>& Load, bool& NotAnimated)
{
    NotAnimated = true;
    auto Image = std::make_unique<TGIFImage>();
    auto Read = [&] {
        try {
            Load(Image->DataStream());
            return Image->ReadGIFData();
        } catch (const std::exception&) {
            Image->DataStream()->Clear();
            return false;
        }
    };
    Image->HeaderOnly = true;
    if (!Read()) {
        // An animation too large is a broken picture; the image library would make a bitmap of
        // the whole screen for it.
        if (Image->ScreenTooLarge() && Image->IsAnimated())
            NotAnimated = false;
        return nullptr;
    }
    if (!Image->IsAnimated())
        return nullptr;
    Image->SetAnimate(false);
    Image->SetVisible(false);
    NotAnimated = false;
    Image->HeaderOnly = false;
    if (Read())
        return Image;
    Image.reset();
    if (ImageCache)
        ImageCache->DropUnused();
    return nullptr;
}

} // namespace

std::unique_ptr<TGIFImage> LoadAnimatedGifStream(TStream* Stream, bool& NotAnimated)
{
    return LoadAnimated([Stream](TMemoryStream* Data) { Data->LoadFromStream(Stream); }, NotAnimated);
}

std::unique_ptr<TGIFImage> LoadAnimatedGifFile(const std::string& FileName, bool& NotAnimated)
{
    return LoadAnimated([&FileName](TMemoryStream* Data) { Data->LoadFromFile(FileName); }, NotAnimated);
}

// ---- Rasters ----------------------------------------------------------------------------------

bool ReadGifRasters(const void* Data, std::size_t Size, TGifRasters& Out)
{
    Out = TGifRasters();
    TGifCursor C;
    C.P = static_cast<const std::uint8_t*>(Data);
    C.End = C.P + Size;
    if (C.Left() < 3 || std::memcmp(C.P, "GIF", 3) != 0)
        return false;
    Advance(C, 6);
    TScreen Screen;
    BYTE Global[768];
    ReadScreen(C, Screen, Global);
    Out.ScreenWidth = Screen.Width;
    Out.ScreenHeight = Screen.Height;
    Out.GlobalBits = Screen.GlobalBits;
    std::int64_t Pixels = 0, W = Screen.Width, H = Screen.Height;
    TBlockState State;
    TGifReadBuffers Buffers;
    const bool Ok = ReadBlocks(C, State, [&](TGifCursor& At, TBlockState& S) {
        TDescriptor D;
        if (!ReadDescriptor(At, D))
            return 0;
        if (!CountFrame(D.Width, D.Height, Pixels))
            return -1;
        Cover(W, H, D.Left, D.Top, D.Width, D.Height);
        TGifRaster R;
        R.Left = D.Left;
        R.Top = D.Top;
        R.Width = D.Width;
        R.Height = D.Height;
        R.Interlaced = D.Interlaced;
        R.LocalTable = D.LocalBits > 0;
        R.ColorBits = D.LocalBits;
        R.Disposal = (S.Pending.Packed >> 2) & 7;
        R.Delay = S.Pending.Delay * 10;
        R.Transparent = (S.Pending.Packed & 1) != 0;
        R.TransparentIndex = S.Pending.TransparentIndex;
        R.Comment = S.Comment;
        if (D.Width == 0 || D.Height == 0)
            SkipImageData(At);
        else
            DecodeRaster(At, D.Width, D.Height, D.Interlaced, R.Pixels, Buffers);
        Out.Frames.push_back(std::move(R));
        return 1;
    });
    Out.LoopCount = State.LoopCount;
    return Ok && WithinLimits(W, H);
}
