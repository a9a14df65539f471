#include "html-engine/HtmlImageUtil.h"

#include "html-engine/HtmlParser.h"
#include "html-engine/ImgDecode.h"

#include "platform/app/Application.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

int IntMin(int A, int B)
{
    return A < B ? A : B;
}
int IntMax(int A, int B)
{
    return A > B ? A : B;
}

// ---------------------------------------------------------------------------------------------

TFreeList::~TFreeList()
{
    // Frees every item the list still holds, in index order, through Clear.
    Clear();
}

void TFreeList::Clear()
{
    // Empty the list first, so an item that looks at its owner while it is freed finds no
    // half-freed neighbours; then free in index order.
    std::vector<void*> Old;
    // Swapping the items out first leaves the base Clear nothing to report, so Notify deletes none
    // of them and each item is freed exactly once, by the loop below.
    Old.swap(List());
    TList::Clear();
    for (void* Item : Old)
        delete static_cast<TObject*>(Item);
}

void TFreeList::Notify(void* Ptr, TListNotification Action)
{
    TList::Notify(Ptr, Action);
    // The list owns its items: one removed from it is freed here, after the base class has seen
    // the removal.
    if (Action == lnDeleted)
        delete static_cast<TObject*>(Ptr);
}

// ---------------------------------------------------------------------------------------------

void SelTextCount::AddText(const char* Buffer, int Count)
{
    // Counts characters, not bytes. An "é" stored as two UTF-8 bytes counts 1, and the bytes 2 and
    // 4 that stand for a form control and an image in text count 0.
    for (int I = 0; I < Count; ++I) {
        unsigned char C = static_cast<unsigned char>(Buffer[I]);
        // Continuation bytes belong to the character their lead byte counted.
        if (C != 2 && C != 4 && (C & 0xC0) != 0x80)
            ++FCount;
    }
}

void SelTextBuf::AddText(const char* Buffer, int Count)
{
    SelTextCount::AddText(Buffer, Count);
    // The text keeps the bytes the count counted. The markers are dropped, but continuation bytes
    // stay, so multibyte characters remain whole.
    for (int I = 0; I < Count; ++I)
        if (Buffer[I] != 2 && Buffer[I] != 4)
            FText += Buffer[I];
}

void SelTextCount::AddTextCR(const char* Buffer, int Count)
{
    AddText(Buffer, Count);
    // The line break adds two to the count, CR and LF.
    AddText("\r\n", 2);
}

// ---------------------------------------------------------------------------------------------

void TUrlTarget::Assign(const std::string* AnURL, const std::string* ATarget)
{
    // A null pointer leaves that field as it was, so one call can change only the URL or only the
    // target.
    if (AnURL)
        URL = *AnURL;
    if (ATarget)
        Target = *ATarget;
}

void TUrlTarget::Copy(const TUrlTarget& Source)
{
    URL = Source.URL;
    Target = Source.Target;
}

void TUrlTarget::Clear()
{
    URL.clear();
    Target.clear();
}

// ---------------------------------------------------------------------------------------------

AllocRec::AllocRec(std::size_t ASize) : FSize(ASize)
{
    // The memory is zero-filled. A size of 0 still gets one byte, so FData is never null after
    // construction, and a failed allocation becomes EOutOfMemory.
    FData.reset(new (std::nothrow) unsigned char[ASize ? ASize : 1]());
    if (!FData)
        throw EOutOfMemory("Out of memory");
}

// ---------------------------------------------------------------------------------------------

std::string TrimBlanks(const std::string& S)
{
    std::size_t B = 0, E = S.size();
    // Every byte up to 32, spaces and control characters alike, counts as a blank at both ends:
    // "\t ab \r\n" gives "ab", and an all-blank string gives an empty one.
    while (E > 0 && static_cast<unsigned char>(S[E - 1]) <= 32)
        --E;
    while (B < E && static_cast<unsigned char>(S[B]) < 33)
        ++B;
    return S.substr(B, E - B);
}

namespace {

bool IsAsciiLetter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// "C:" or "C|" at Index, alone or followed by "/".
bool IsDriveAt(const std::string& S, std::size_t Index)
{
    // True for "C:" or "c|/x" at Index 0; false for "C:x" or "CD:".
    return S.size() >= Index + 2 && IsAsciiLetter(S[Index]) && (S[Index + 1] == ':' || S[Index + 1] == '|') &&
           (S.size() == Index + 2 || S[Index + 2] == '/');
}

} // namespace

std::string LinkToDosName(const std::string& Name)
{
    std::string S = Name;
    std::replace(S.begin(), S.end(), '\\', '/');
    // A name with no slash, once backslashes are turned, is returned as it is, even a bare "C:".
    if (S.find('/') == std::string::npos)
        return S;
    // Drop the scheme but keep the third slash of "file:///", which is the root here.
    std::string Lower = LowerCase(S);
    std::size_t At = Lower.find("file://");
    if (At != std::string::npos)
        S.erase(At, 7);
    // "/C|/dir" (from "file:///C|/dir") and "C:/dir": a DOS drive, mapped like every other
    // DOS-style name the programs meet.
    if (!S.empty() && S[0] == '/' && IsDriveAt(S, 1))
        S.erase(0, 1);
    if (IsDriveAt(S, 0)) {
        // The "|" form becomes ":" before MapPath sees it.
        S[1] = ':';
        S = MapPath(S);
    }
    return S;
}

// ---------------------------------------------------------------------------------------------

int TextWidthOf(HDC DC, const char* Text, int Count)
{
    SIZE Size{};
    GetTextExtentPoint32(DC, Text, Count, &Size);
    return Size.cx;
}

void DrawWrapped(TCanvas* Canvas, int Left, int Top, const std::string& Text, int Bottom, int Right)
{
    // Every line is clipped to the box, so a word wider than the box is cut off rather than
    // broken.
    const TRect Clip = Rect(Left, Top, Right, Bottom);
    const int Limit = Right - Left;
    const int LineHeight = Canvas->TextHeight("A");
    SetTextAlign(Canvas->Handle(), TA_TOP | TA_LEFT);
    std::string Rest = Text;
    std::string Line;
    int Y = Top;
    // A line is only started while a whole line still fits above Bottom; words left over once the
    // box is full are not drawn.
    while (!Rest.empty() && Bottom >= Y + LineHeight) {
        // Trimming first skips runs of blanks, so two spaces never make an empty word.
        Rest = TrimBlanks(Rest);
        std::string Word;
        std::size_t Blank = Rest.find(' ');
        if (Blank == std::string::npos) {
            Word = Rest;
            Rest.clear();
        } else {
            Word = Rest.substr(0, Blank);
            Rest.erase(0, Blank + 1);
        }
        // With Limit 100, Line "one two " and Word "three": if "one two three" measures over 100,
        // "one two " is drawn and "three " starts the next line. A first word over 100 simply
        // stands on its own line.
        if (Canvas->TextWidth(Line + Word) > Limit) {
            if (!Line.empty()) {
                Canvas->TextRect(Clip, Left, Y, Line);
                Y += LineHeight;
            }
            Line = Word + " ";
        } else {
            Line += Word + " ";
        }
    }
    // The line still being built is drawn after the loop, if it fits.
    if (!Line.empty() && Bottom >= Y + LineHeight)
        Canvas->TextRect(Clip, Left, Y, Line);
}

void DrawControlBox(TCanvas* Canvas, int Left, int Top, bool Raised, int Bottom, int Right)
{
    HDC DC = Canvas->Handle();
    // A one-bit, one-plane device gets a plain black frame one pixel wide; other devices get a
    // two-colour bevel two pixels wide.
    const bool Mono = GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1;
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    const int OldWidth = Pen->Width();
    const TPenStyle OldPenStyle = Pen->Style();
    const TBrushStyle OldBrushStyle = Brush->Style();
    const TColor OldBrushColor = Brush->Color();

    Brush->SetColor(clWhite);
    Brush->SetStyle(bsSolid);
    // The fill stops one pixel short on the right and bottom, where the frame lines run.
    Canvas->FillRect(Rect(Left, Top, Right - 1, Bottom - 1));
    Brush->SetColor(OldBrushColor);
    Brush->SetStyle(OldBrushStyle);

    Pen->SetStyle(psInsideFrame);
    Pen->SetWidth(Mono ? 1 : 2);
    // Left and top are drawn in the first colour: silver when Raised, shadow when sunken.
    Pen->SetColor(Mono ? clBlack : (Raised ? clSilver : clBtnShadow));
    Canvas->MoveTo(Left, Bottom - 1);
    Canvas->LineTo(Left, Top);
    Canvas->LineTo(Right - 1, Top);
    if (!Mono)
        Pen->SetColor(Raised ? clBtnShadow : clSilver);
    // Right and bottom take the opposite colour, so a raised box looks lit from the top left.
    Canvas->LineTo(Right - 1, Bottom - 1);
    Canvas->LineTo(Left, Bottom - 1);

    // The pen's style and width and the brush's colour and style go back to what the caller had.
    Pen->SetStyle(OldPenStyle);
    Pen->SetWidth(OldWidth);
}

// ---------------------------------------------------------------------------------------------
// Pictures: engine-wide state

std::uint8_t DepthClass = 24;
// Passed with DepthClass to every decoder call; HtmlImageInit sets both, DepthClass from the
// screen.
std::uint8_t DecodeFlag = 1;
// Made only when the screen's depth class is 8; null otherwise, which the code below treats as no
// palette to map to.
HPALETTE SharedPalette = nullptr;
TBitmap* ImagesOffBitmap = nullptr;
TBitmap* BrokenImageBitmap = nullptr;
TBitmap* BrokenImageMask = nullptr;
// The cache of named pictures; while it exists, HtmlImageInit counts as done.
TStringBitmapList* ImageCache = nullptr;

namespace {

// Decoding never pumps messages: a load or a layout run from inside a decode could free what
// the decode works for. Only a program on its way out stops it.
int ImageProgress()
{
    // Returning 0 tells the decoder to stop and 1 to go on; nothing here processes messages.
    return Application && Application->Terminated() ? 0 : 1;
}

const ImgDecode::TImgProgress& Progress()
{
    // Built once and shared, so every decode gets the same callback object.
    static const ImgDecode::TImgProgress Callback = ImageProgress;
    return Callback;
}

// A memory DC with one bitmap selected, given back on destruction.
class TSelectedDC {
public:
    // A null Like makes a DC compatible with the screen. A DC that cannot be made stays null with
    // nothing selected, and callers check DC before use.
    explicit TSelectedDC(HBITMAP Bitmap, HDC Like = nullptr) : DC(CreateCompatibleDC(Like))
    {
        if (DC && Bitmap)
            FOld = SelectObject(DC, Bitmap);
    }
    ~TSelectedDC()
    {
        if (!DC)
            return;
        // The first bitmap goes back in before DeleteDC, so the caller's bitmap is never left
        // selected in a deleted DC.
        if (FOld)
            SelectObject(DC, FOld);
        DeleteDC(DC);
    }
    TSelectedDC(const TSelectedDC&) = delete;
    TSelectedDC& operator=(const TSelectedDC&) = delete;

    HDC DC;

private:
    HGDIOBJ FOld = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Kinds and loading

int GetImageType(const void* Data, std::size_t Size)
{
    // Null data or too few bytes for a signature give itUnknown. Only "GIF89" counts as GIF89; any
    // other fifth byte after "GIF8" is taken as GIF87.
    const auto* P = static_cast<const unsigned char*>(Data);
    if (!P)
        return itUnknown;
    if (Size >= 5 && std::memcmp(P, "GIF8", 4) == 0)
        return P[4] == '9' ? itGif89 : itGif87;
    if (Size >= 2 && P[0] == 'B' && P[1] == 'M')
        return itBmp;
    if (Size >= 4 && P[0] == 0x89 && P[1] == 'P' && P[2] == 'N' && P[3] == 'G')
        return itPng;
    if (Size >= 2 && P[0] == 0xFF && P[1] == 0xD8)
        return itJpeg;
    return itUnknown;
}

int ImageTypeOfFile(const std::string& FileName)
{
    try {
        // Only the first 11 bytes are read. A file that cannot be opened gives itUnknown, and a
        // shorter file is judged on the bytes it has.
        TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
        unsigned char Head[11] = {};
        const int Got = File.Read(Head, sizeof(Head));
        return GetImageType(Head, std::size_t(std::max(Got, 0)));
    } catch (const Exception&) {
        return itUnknown;
    }
}

namespace {

// The decoder entries for one kind of source (a file name or a memory stream).
template <class TSource> struct TEntries {
    using TEntry = bool (*)(TSource, int, int, const ImgDecode::TImgProgress&, TBitmap*);
    TEntry Bmp, Gif, Png, Jpeg;
};

template <class TSource>
bool DecodeByKind(int Kind, TSource Source, const TEntries<TSource>& Entries, TBitmap* Bitmap)
{
    // Every decoder gets the engine-wide depth class and flag; an unknown kind calls none of them
    // and gives false.
    const int D = DepthClass, F = DecodeFlag;
    switch (Kind) {
    case itBmp:
        return Entries.Bmp(Source, D, F, Progress(), Bitmap);
    case itGif87:
    case itGif89:
        return Entries.Gif(Source, D, F, Progress(), Bitmap);
    case itPng:
        return Entries.Png(Source, D, F, Progress(), Bitmap);
    case itJpeg:
        return Entries.Jpeg(Source, D, F, Progress(), Bitmap);
    default:
        return false;
    }
}

std::unique_ptr<TBitmap> Loaded(std::unique_ptr<TBitmap> Bitmap, bool Convert)
{
    // A decode that left the bitmap empty counts as a failure.
    if (Bitmap->Empty())
        return nullptr;
    return Convert ? ConvertToSharedPalette(std::move(Bitmap)) : std::move(Bitmap);
}

} // namespace

std::unique_ptr<TBitmap> LoadImageFromFile(const std::string& FileName, bool Convert)
{
    static const TEntries<const std::string&> Files{ImgDecode::LoadBmpFile, ImgDecode::LoadGifFile,
                                                    ImgDecode::LoadPngFile, ImgDecode::LoadJpegFile};
    try {
        auto Bitmap = std::make_unique<TBitmap>();
        const int Kind = ImageTypeOfFile(FileName);
        bool Done = false;
        try {
            // For any kind but BMP, a decoder exception ends the load through the outer catch,
            // which returns null.
            Done = DecodeByKind<const std::string&>(Kind, FileName, Files, Bitmap.get());
        } catch (const std::exception&) {
            if (Kind != itBmp)
                throw;
        }
        // A BMP the decoder cannot read may still be one the class library reads.
        if (!Done && Kind == itBmp) {
            // If this also throws, the outer catch returns null, so every failure of
            // LoadImageFromFile comes back as null.
            Bitmap->LoadFromFile(FileName);
            Done = true;
        }
        return Done ? Loaded(std::move(Bitmap), Convert) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TBitmap> LoadImageFromStream(TMemoryStream* Stream, bool Convert)
{
    static const TEntries<TMemoryStream*> Streams{ImgDecode::LoadBmpStream, ImgDecode::LoadGifStream,
                                                  ImgDecode::LoadPngStream, ImgDecode::LoadJpegStream};
    if (!Stream)
        return nullptr;
    try {
        auto Bitmap = std::make_unique<TBitmap>();
        // The kind comes from the start of the stream's memory, whatever its position. Streams get
        // no class-library fallback for BMP.
        const int Kind = GetImageType(Stream->Memory(), std::size_t(Stream->Size()));
        if (!DecodeByKind<TMemoryStream*>(Kind, Stream, Streams, Bitmap.get()))
            return nullptr;
        return Loaded(std::move(Bitmap), Convert);
    } catch (const std::exception&) {
        return nullptr;
    }
}

namespace {

// The mask for a picture decoded without the shared palette, then the picture the caller keeps.
// Without a shared palette the second decode would give the same pixels, so the first is kept.
template <class TLoad>
std::unique_ptr<TBitmap> LoadMasked(const TLoad& Load, TTransparency Transp, TColor GifColor,
                                    std::unique_ptr<TBitmap>& Mask)
{
    // The decoder palette is cleared for the first decode so the mask is built from the picture's
    // own colours. It is put back on both the normal and the exception path.
    const HPALETTE Saved = ImgDecode::DecoderPalette;
    ImgDecode::DecoderPalette = nullptr;
    std::unique_ptr<TBitmap> Plain;
    try {
        Plain = Load(false);
    } catch (...) {
        ImgDecode::DecoderPalette = Saved;
        throw;
    }
    ImgDecode::DecoderPalette = Saved;
    if (!Plain)
        return nullptr;
    // A GIF's given colour becomes white in the mask; otherwise BuildMask takes the bottom-left
    // pixel as the background.
    Mask = Transp == TTransparency::GivenColour ? BuildMask(Plain.get(), true, GifColor)
                                                : BuildMask(Plain.get(), false, 0);
    if (!Mask)
        return nullptr;
    // Either way the picture returned has gone through ConvertToSharedPalette, the second time
    // inside Load.
    if (!SharedPalette)
        return ConvertToSharedPalette(std::move(Plain));
    Plain.reset();
    return Load(true);
}

} // namespace

std::unique_ptr<TBitmap> LoadImageWithMask(const std::string& FileName, TTransparency& Transp,
                                           std::unique_ptr<TBitmap>& Mask)
{
    if (!FileExists(FileName))
        return nullptr;
    TColor GifColor = 0;
    // Transp is read and written: a file named ".gif" that declares a transparent colour forces
    // GivenColour; otherwise the caller's choice stands.
    if (LowerCase(ExtractFileExt(FileName)) == ".gif" && GifTransparentColorOfFile(FileName, GifColor))
        Transp = TTransparency::GivenColour;
    // Once the file exists, Mask is reset, so a picture loaded without transparency comes back
    // with no mask.
    Mask.reset();
    if (Transp == TTransparency::None)
        return LoadImageFromFile(FileName, true);
    return LoadMasked([&](bool Convert) { return LoadImageFromFile(FileName, Convert); }, Transp, GifColor,
                      Mask);
}

std::unique_ptr<TBitmap> LoadImageWithMaskFromStream(TMemoryStream* Stream, TTransparency& Transp,
                                                     std::unique_ptr<TBitmap>& Mask)
{
    // Fewer than 20 bytes is refused outright. Here a GIF is judged by content rather than by a
    // name.
    if (!Stream || !Stream->Memory() || Stream->Size() < 20)
        return nullptr;
    Stream->SetPosition(0);
    TColor GifColor = 0;
    if (GifTransparentColor(Stream, GifColor))
        Transp = TTransparency::GivenColour;
    Mask.reset();
    if (Transp == TTransparency::None)
        return LoadImageFromStream(Stream, true);
    return LoadMasked([&](bool Convert) { return LoadImageFromStream(Stream, Convert); }, Transp, GifColor,
                      Mask);
}

// ---------------------------------------------------------------------------------------------
// Transparency

bool GifTransparentColor(TStream* Stream, TColor& Color)
{
    if (!Stream)
        return false;
    // 13 header bytes, a colour table of up to 256 entries, the 8-byte extension and some spare.
    unsigned char Buffer[790] = {};
    // The stream's position is put back, so the caller's reading is not disturbed.
    const std::int64_t Saved = Stream->Position();
    Stream->SetPosition(0);
    const int Got = Stream->Read(Buffer, sizeof(Buffer));
    Stream->SetPosition(Saved);
    if (GetImageType(Buffer, std::size_t(std::max(Got, 0))) != itGif89)
        return false;
    // The low three bits of byte 10 give a table of 2^(n+1) entries. With n = 7 that is 256
    // entries, so the extension starts at 13 + 768 = 781 and its index byte sits at 787, inside
    // the buffer.
    const std::size_t Entries = std::size_t(1) << ((Buffer[10] & 7) + 1);
    const std::size_t Ext = 13 + 3 * Entries;
    // A transparent colour needs a graphic control extension (0x21, 0xF9) with its transparency
    // bit set directly after the table; anything else gives false.
    if (Buffer[Ext] != 0x21 || Buffer[Ext + 1] != 0xF9 || (Buffer[Ext + 3] & 1) == 0)
        return false;
    // The index points into the table after the 13 header bytes; the largest, 255, reads up to
    // byte 780. The triple is packed red lowest, blue highest.
    const std::size_t Entry = 13 + 3 * std::size_t(Buffer[Ext + 6]);
    Color = TColor(Buffer[Entry + 2]) << 16 | TColor(Buffer[Entry + 1]) << 8 | TColor(Buffer[Entry]);
    return true;
}

bool GifTransparentColorOfFile(const std::string& FileName, TColor& Color)
{
    try {
        TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
        return GifTransparentColor(&File, Color);
    } catch (const Exception&) {
        return false;
    }
}

std::unique_ptr<TBitmap> BuildMask(TBitmap* Bitmap, bool UseGivenColour, TColor Colour)
{
    // An empty or missing picture, a DC or monochrome bitmap that cannot be made, or a mask that
    // comes out empty all give null.
    if (!Bitmap || Bitmap->Empty())
        return nullptr;
    const int W = Bitmap->Width(), H = Bitmap->Height();
    HPALETTE Palette = Bitmap->Palette();
    TSelectedDC Source(Bitmap->Handle());
    if (!Source.DC)
        return nullptr;
    // Without a given colour, the bottom-left pixel is taken as the background to make
    // transparent.
    if (!UseGivenColour)
        Colour = TColor(GetPixel(Source.DC, 0, H - 1));
    HBITMAP Mono = CreateBitmap(W, H, 1, 1, nullptr);
    if (!Mono)
        return nullptr;
    {
        TSelectedDC Target(Mono);
        HPALETTE OldPalette = nullptr;
        // The picture's palette is realised so palette-indexed pixels are compared against the
        // right colours.
        if (Palette) {
            OldPalette = SelectPalette(Source.DC, Palette, FALSE);
            RealizePalette(Source.DC);
        }
        // A colour-to-monochrome copy makes the pixels of the source's background colour white.
        const COLORREF OldBack = SetBkColor(Source.DC, COLORREF(Colour) | 0x02000000u);
        BitBlt(Target.DC, 0, 0, W, H, Source.DC, 0, 0, SRCCOPY);
        SetBkColor(Source.DC, OldBack);
        if (Palette)
            SelectPalette(Source.DC, OldPalette, FALSE);
    }
    // The inner block has already taken Mono out of its DC, so the TBitmap can own the handle.
    auto Mask = std::make_unique<TBitmap>();
    Mask->SetHandle(Mono);
    if (Mask->Empty())
        return nullptr;
    return Mask;
}

// Height comes before width and Y before X in the arguments.
void StretchDrawTransparent(HDC DC, TBitmap* Image, TBitmap* Mask, int DestHeight, int DestWidth, int Y,
                            int X)
{
    if (!DC || !Image || !Mask || Image->Empty() || Mask->Empty())
        return;
    // Nothing at all is drawn on a one-bit, one-plane device.
    if (GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1)
        return;
    const int W = Image->Width(), H = Image->Height();
    // The picture is only read: its transparent pixels are blackened in a copy, so the cached
    // picture stays as it was for every other place that shows it.
    HBITMAP Work = CreateBitmap(W, H, 1, 24, nullptr);
    // Inverse will hold the mask turned over: white where the picture shows, black where it is
    // transparent.
    HBITMAP Inverse = CreateBitmap(W, H, 1, 1, nullptr);
    if (Work && Inverse) {
        TSelectedDC Source(Image->Handle(), DC);
        TSelectedDC Copy(Work, DC);
        TSelectedDC MaskDC(Mask->Handle(), DC);
        TSelectedDC InverseDC(Inverse, DC);
        BitBlt(Copy.DC, 0, 0, W, H, Source.DC, 0, 0, SRCCOPY);
        BitBlt(InverseDC.DC, 0, 0, W, H, MaskDC.DC, 0, 0, NOTSRCCOPY);

        const COLORREF OldBack = SetBkColor(DC, RGB(255, 255, 255));
        const COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0));
        // WHITEONBLACK keeps white mask pixels when the mask is shrunk, so transparent areas
        // survive the stretch.
        const int OldMode = SetStretchBltMode(DC, WHITEONBLACK);
        // Black where the picture goes, the target kept where the mask is white.
        StretchBlt(DC, X, Y, DestWidth, DestHeight, MaskDC.DC, 0, 0, W, H, SRCAND);
        SetBkColor(Copy.DC, RGB(255, 255, 255));
        SetTextColor(Copy.DC, RGB(0, 0, 0));
        // In a monochrome-to-colour copy, the black bits of Inverse take the black text colour and
        // clear the transparent pixels of the copy. The white bits AND with white and keep the
        // picture.
        BitBlt(Copy.DC, 0, 0, W, H, InverseDC.DC, 0, 0, SRCAND);
        SetStretchBltMode(DC, COLORONCOLOR);
        // OR-ing the copy over the blackened target: its black pixels leave the page as it was,
        // and the rest paint the picture into the black holes.
        StretchBlt(DC, X, Y, DestWidth, DestHeight, Copy.DC, 0, 0, W, H, SRCPAINT);
        SetStretchBltMode(DC, OldMode);
        SetTextColor(DC, OldText);
        SetBkColor(DC, OldBack);
    }
    // The bitmaps are deleted only after the DC holders in the block above have selected them out.
    if (Work)
        DeleteObject(Work);
    if (Inverse)
        DeleteObject(Inverse);
}

void StretchDrawBitmap(HDC DC, TBitmap* Bitmap, int X, int Y, int Width, int Height)
{
    if (!DC || !Bitmap || Bitmap->Empty())
        return;
    TSelectedDC Source(Bitmap->Handle(), DC);
    if (!Source.DC)
        return;
    // Same size gives a plain copy; otherwise a stretch, with the device's mode restored
    // afterwards.
    if (Width == Bitmap->Width() && Height == Bitmap->Height()) {
        BitBlt(DC, X, Y, Width, Height, Source.DC, 0, 0, SRCCOPY);
        return;
    }
    const int OldMode = SetStretchBltMode(DC, COLORONCOLOR);
    StretchBlt(DC, X, Y, Width, Height, Source.DC, 0, 0, Bitmap->Width(), Bitmap->Height(), SRCCOPY);
    SetStretchBltMode(DC, OldMode);
}

// ---------------------------------------------------------------------------------------------
// Palette and device-dependent copies

HPALETTE CreateSharedPalette(HDC ScreenDC)
{
    // Sized in 32-bit words, rounded up, to hold the header and 256 entries with proper alignment.
    std::vector<std::uint32_t> Block((sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)) / 4 + 1);
    auto* Log = reinterpret_cast<LOGPALETTE*>(Block.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = 256;
    PALETTEENTRY* E = Log->palPalEntry;
    // Starting from the system palette means entries not written below keep the system's colours.
    GetSystemPaletteEntries(ScreenDC, 0, 256, E);
    static const BYTE Levels[6] = {55, 115, 165, 205, 235, 255};
    // From index 10: 6 × 6 × 6 = 216 levels less white gives 215 entries (10..224), then 24 greys
    // from 135 to 250 (225..248); entries 249..255 keep the system's values.
    int I = 10;
    for (BYTE B : Levels)
        for (BYTE G : Levels)
            for (BYTE R : Levels) {
                if (R == 255 && G == 255 && B == 255)
                    continue; // white is one of the static colours
                E[I++] = PALETTEENTRY{R, G, B, 0};
            }
    for (int Grey = 135; Grey <= 250; Grey += 5)
        E[I++] = PALETTEENTRY{BYTE(Grey), BYTE(Grey), BYTE(Grey), 0};
    // Every flag is cleared, the system entries included.
    for (int K = 0; K < 256; ++K)
        E[K].peFlags = 0;
    return CreatePalette(Log);
}

TDib::TDib(HDC DC, TBitmap* Bitmap)
{
    if (!Bitmap)
        throw EOutOfMemory("Out of memory");
    HPALETTE Palette = Bitmap->Palette();
    HBITMAP Handle = Bitmap->Handle();
    BITMAP Object;
    if (!Handle || GetObject(Handle, sizeof(Object), &Object) <= 0)
        throw EOutOfMemory("Out of memory");
    // The colour table has 2^Bits entries at 8 bits or less (256 at 8 bits) and none above.
    const int Bits = Object.bmPlanes * Object.bmBitsPixel;
    const std::size_t Colours = Bits <= 8 ? std::size_t(1) << Bits : 0;
    // Header plus table, counted in 4-byte words and rounded up.
    FInfo.assign((sizeof(BITMAPINFOHEADER) + Colours * sizeof(RGBQUAD) + 3) / 4, 0);
    BITMAPINFOHEADER& Header = MutableInfo()->bmiHeader;
    Header.biSize = 40;
    Header.biWidth = Object.bmWidth;
    Header.biHeight = Object.bmHeight;
    Header.biPlanes = 1;
    Header.biBitCount = WORD(Bits);
    Header.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: 24 bits by 10 pixels gives (240 + 31) / 32 × 4 = 32 bytes.
    const std::size_t Row = (std::size_t(Bits) * std::size_t(Object.bmWidth) + 31) / 32 * 4;
    Header.biSizeImage = DWORD(Row * std::size_t(Object.bmHeight));
    FBits.assign(Row * std::size_t(Object.bmHeight), 0);
    HPALETTE OldPalette = nullptr;
    // The picture's palette is selected into DC for the read, so the colour table comes from it,
    // and it is taken out again afterwards.
    if (DC && Palette) {
        OldPalette = SelectPalette(DC, Palette, FALSE);
        RealizePalette(DC);
    }
    const int Got =
        GetDIBits(DC, Handle, 0, UINT(Object.bmHeight), FBits.data(), MutableInfo(), DIB_RGB_COLORS);
    if (DC && Palette)
        SelectPalette(DC, OldPalette, FALSE);
    // A failed read throws; when there is no DC, the cache's unused entries are freed first.
    if (Got == 0) {
        if (!DC && ImageCache)
            ImageCache->DropUnused();
        throw EOutOfMemory("Out of memory");
    }
}

void TDib::StretchTo(HDC DC, int X, int Y, int W, int H, DWORD Rop)
{
    const BITMAPINFOHEADER& Header = Info()->bmiHeader;
    // The whole DIB is stretched into the destination rectangle; Rop sets how it combines with
    // what is there.
    StretchDIBits(DC, X, Y, W, H, 0, 0, Header.biWidth, Header.biHeight, Bits(), Info(), DIB_RGB_COLORS, Rop);
}

HBITMAP TDib::ToBitmap(HDC DC)
{
    // A device bitmap made from these bits under DC's selected palette; the caller owns the
    // handle, which is null on failure.
    return CreateDIBitmap(DC, &Info()->bmiHeader, CBM_INIT, Bits(), Info(), DIB_RGB_COLORS);
}

std::unique_ptr<TBitmap> ConvertToSharedPalette(std::unique_ptr<TBitmap> Bitmap)
{
    if (!Bitmap)
        return nullptr;
    HBITMAP Made = nullptr;
    {
        // Reading the bits and remaking the bitmap with the shared palette realised maps its
        // colours to that palette. Without one it is only a round trip through a DIB.
        TSelectedDC Memory(Bitmap->Handle());
        HPALETTE OldPalette = nullptr;
        if (SharedPalette) {
            OldPalette = SelectPalette(Memory.DC, SharedPalette, FALSE);
            RealizePalette(Memory.DC);
        }
        try {
            TDib Dib(Memory.DC, Bitmap.get());
            Made = Dib.ToBitmap(Memory.DC);
        } catch (...) {
            // The palette is taken out on both paths before Memory's destructor deletes the DC.
            if (SharedPalette)
                SelectPalette(Memory.DC, OldPalette, FALSE);
            throw;
        }
        if (SharedPalette)
            SelectPalette(Memory.DC, OldPalette, FALSE);
    }
    if (!Made)
        return Bitmap; // the picture as it came is still better than none
    auto Converted = std::make_unique<TBitmap>();
    Converted->SetHandle(Made);
    return Converted;
}

// ---------------------------------------------------------------------------------------------
// The image cache

TBitmapItem::TBitmapItem(std::unique_ptr<TObject> AImage, TTransparency Transparency,
                         std::unique_ptr<TBitmap> AMask)
    : MaskKind(Transparency), Picture(std::move(AImage)), MaskBitmap(std::move(AMask))
{
}

TStringBitmapList::TStringBitmapList()
{
    SetSorted(true);
    // One entry per name: a second picture under a name already cached is refused.
    Duplicates = dupError;
}

TStringBitmapList::~TStringBitmapList()
{
    // Clear frees every entry, whether it has users or not.
    Clear();
}

int TStringBitmapList::AddObject(const std::string& S, TObject* AObject)
{
    // Whoever adds a picture counts as its first user.
    const int Result = TStringList::AddObject(S, AObject);
    ++Item(Result)->Users;
    return Result;
}

TObject* TStringBitmapList::Take(int Index)
{
    // Taking an entry makes it young again and adds a user; Release by key gives the user back.
    TBitmapItem* Entry = Item(Index);
    Entry->Age = 0;
    ++Entry->Users;
    return Entry->Picture.get();
}

void TStringBitmapList::Release(const std::string& Key)
{
    // A key that is not in the cache is ignored.
    const int Index = IndexOf(Key);
    if (Index >= 0)
        --Item(Index)->Users;
}

void TStringBitmapList::FreeEntry(int Index)
{
    // The entry leaves the list before it is deleted, so the list never holds a freed item.
    TBitmapItem* Entry = Item(Index);
    Delete(Index);
    delete Entry;
}

void TStringBitmapList::AgeAll()
{
    for (int I = Count() - 1; I >= 0; --I) {
        TBitmapItem* Entry = Item(I);
        ++Entry->Age;
        if (Entry->Age > MaxAge && Entry->Users < 1)
            FreeEntry(I);
    }
}

void TStringBitmapList::SetMaxAge(int N)
{
    // Unused entries already older than the new limit go at once; the limit then applies to later
    // AgeAll calls.
    for (int I = Count() - 1; I >= 0; --I)
        if (Item(I)->Age > N && Item(I)->Users <= 0)
            FreeEntry(I);
    MaxAge = N;
}

void TStringBitmapList::DropUnused()
{
    // Every entry without users goes, whatever its age.
    for (int I = Count() - 1; I >= 0; --I)
        if (Item(I)->Users < 1)
            FreeEntry(I);
}

void TStringBitmapList::Clear()
{
    // Entries are gathered, the list is emptied, then each entry is deleted, so none is freed
    // while still listed.
    std::vector<TBitmapItem*> Items;
    for (int I = 0; I < Count(); ++I)
        Items.push_back(Item(I));
    TStringList::Clear();
    for (TBitmapItem* Entry : Items)
        delete Entry;
}

void TImageHold::HoldEntry(const std::string& Key)
{
    // Any earlier hold is given back first. HoldEntry adds no user itself, while Drop releases one
    // for the key.
    Drop();
    FKey = Key;
}

void TImageHold::Own(std::unique_ptr<TObject> Picture, std::unique_ptr<TBitmap> Mask)
{
    // Owned pictures replace any earlier hold, cached or owned.
    Drop();
    FPicture = std::move(Picture);
    FMask = std::move(Mask);
}

void TImageHold::CopyTo(TImageHold& Other, TObject*& Picture, TBitmap*& Mask) const
{
    Other.Drop();
    // A cached hold is shared: Other takes the same key with one more user, and Picture and Mask
    // point into the cache. A key the cache no longer has leaves Other empty and Picture and Mask
    // untouched.
    if (!FKey.empty() && ImageCache) {
        const int Index = ImageCache->IndexOf(FKey);
        if (Index >= 0) {
            const TBitmapItem* Entry = ImageCache->Item(Index);
            ++ImageCache->Item(Index)->Users;
            Other.FKey = FKey;
            Picture = Entry->Picture.get();
            Mask = Entry->MaskBitmap.get();
        }
        return;
    }
    // An owned hold is copied deeply, and Other owns the copies. Only a TBitmap picture is copied;
    // for any other kind Picture stays as it was.
    if (auto* Bitmap = dynamic_cast<TBitmap*>(FPicture.get())) {
        auto Copy = std::make_unique<TBitmap>();
        Copy->Assign(Bitmap);
        Picture = Copy.get();
        Other.FPicture = std::move(Copy);
    }
    if (FMask) {
        auto Copy = std::make_unique<TBitmap>();
        Copy->Assign(FMask.get());
        Mask = Copy.get();
        Other.FMask = std::move(Copy);
    }
}

void TImageHold::Drop()
{
    // A cached hold gives its user back; owned pictures and masks are freed.
    if (!FKey.empty() && ImageCache)
        ImageCache->Release(FKey);
    FKey.clear();
    FPicture.reset();
    FMask.reset();
}

// ---------------------------------------------------------------------------------------------
// Image maps

TMapItem::~TMapItem()
{
    // Each area's region belongs to the item.
    for (HRGN Region : AreaRegions)
        DeleteObject(Region);
}

namespace {

// COORDS: numbers at commas, each piece cut to 15 characters; a piece that is no number counts
// as 0; the list stops at the first empty piece and after 201 numbers.
std::vector<int> CoordsOf(const std::string& Text)
{
    std::vector<int> Out;
    std::size_t Start = 0;
    // "10, 20,x,,5" gives 10, 20, 0 and stops at the empty piece; "1,2," gives 1, 2.
    while (Out.size() < 201) {
        const std::size_t Comma = Text.find(',', Start);
        const std::string Piece =
            Text.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start);
        if (Piece.empty())
            break;
        Out.push_back(StrToIntDef(TrimBlanks(Piece.substr(0, 15)), 0));
        if (Comma == std::string::npos)
            break;
        Start = Comma + 1;
    }
    return Out;
}

int Clamped(std::int64_t V)
{
    // Keeps the edges computed in 64 bits within int: X + R + 1 with X at INT_MAX gives INT_MAX.
    return int(std::clamp<std::int64_t>(V, INT_MIN, INT_MAX));
}

} // namespace

void TMapItem::AddArea(TAttributeList* Attributes)
{
    if (!Attributes)
        return;
    enum { Rectangle, Circle, Polygon } Shape = Rectangle;
    std::string Href, Target;
    std::vector<int> Coords;
    // The last of each attribute wins. NOHREF clears an HREF read before it, but a later HREF sets
    // one again.
    for (int I = 0; I < Attributes->Count(); ++I) {
        TAttribute* A = Attributes->Attr(I);
        switch (A->Which) {
        case HrefSy:
            Href = A->Text;
            break;
        case ShapeSy: {
            const std::string S = LowerCase(A->Text).substr(0, 4);
            // Only the first four letters count: "circle" and "polygon" match, and anything else,
            // including no SHAPE, is a rectangle.
            Shape = S == "circ" ? Circle : S == "poly" ? Polygon : Rectangle;
            break;
        }
        case CoordsSy:
            Coords = CoordsOf(A->Text);
            break;
        case NoHrefSy:
            Href.clear();
            break;
        case TargetSy:
            Target = A->Text;
            break;
        default:
            break;
        }
    }
    HRGN Region = nullptr;
    const std::size_t N = Coords.size();
    if (Shape == Rectangle && N >= 4) {
        // Right and bottom get one more so the region takes in the pixels on those edges.
        Region = CreateRectRgn(Coords[0], Coords[1], Clamped(Coords[2] + std::int64_t(1)),
                               Clamped(Coords[3] + std::int64_t(1)));
    } else if (Shape == Circle && N >= 3) {
        const std::int64_t X = Coords[0], Y = Coords[1], R = Coords[2];
        // The circle's bounding box extends R around the centre and is made inclusive the same
        // way.
        Region = CreateEllipticRgn(Clamped(X - R), Clamped(Y - R), Clamped(X + R + 1), Clamped(Y + R + 1));
    } else if (Shape == Polygon && N >= 6) {
        // An odd count drops the last number; 6 numbers make a triangle.
        std::vector<POINT> Points(N / 2);
        for (std::size_t I = 0; I < Points.size(); ++I)
            Points[I] = POINT{Coords[2 * I], Coords[2 * I + 1]};
        Region = CreatePolygonRgn(Points.data(), int(Points.size()), WINDING);
    }
    // An area with too few numbers, or whose region cannot be made, is left out entirely, so the
    // three lists stay parallel by index.
    if (!Region)
        return;
    Areas.Add(Href);
    AreaTargets.Add(Target);
    AreaRegions.push_back(Region);
}

bool TMapItem::GetURL(int X, int Y, TUrlTarget& UrlTarget) const
{
    // Areas are tried in the order added and the first containing the point decides. An area with
    // an empty link there gives false without trying the areas after it.
    for (std::size_t I = 0; I < AreaRegions.size(); ++I) {
        if (!PtInRegion(AreaRegions[I], X, Y))
            continue;
        const std::string Link = Areas[int(I)];
        if (Link.empty())
            return false;
        const std::string Target = AreaTargets[int(I)];
        UrlTarget.Assign(&Link, &Target);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

void HtmlImageInit()
{
    // A second call does nothing while the cache exists; HtmlImageDone clears it.
    if (ImageCache)
        return;
    AddExitProc(HtmlImageDone);
    HDC Screen = GetDC(nullptr);
    try {
        // The screen DC is given back on both paths.
        DepthClass = std::uint8_t(ImgDecode::ScreenDepthClass(Screen));
        DecodeFlag = 1;
        SharedPalette = DepthClass == 8 ? CreateSharedPalette(Screen) : nullptr;
        // Decoders map to the shared palette only on a depth class 8 screen; otherwise they get
        // null.
        ImgDecode::DecoderPalette = SharedPalette;
    } catch (...) {
        ReleaseDC(nullptr, Screen);
        throw;
    }
    ReleaseDC(nullptr, Screen);
    ImgDecode::DecodeOptions = 0;
    // Each picture is always made, so these globals are never null after start-up; a resource that
    // fails to load leaves its picture empty.
    auto FromResource = [](int Id) {
        auto* Bitmap = new TBitmap;
        try {
            Bitmap->LoadFromResourceID(HINSTANCE(GetModuleHandle(nullptr)), Id);
        } catch (const Exception&) {
            // A program built without the engine's pictures shows empty stand-ins.
        }
        return Bitmap;
    };
    ImagesOffBitmap = FromResource(1002);
    BrokenImageBitmap = FromResource(1001);
    BrokenImageMask = FromResource(1005);
    // The hand over links; a later start-up step may put its own hand into the same slot.
    if (HCURSOR Hand = LoadCursor(GetModuleHandle(nullptr), TW_MAKEINTRESOURCE(1003)))
        ScreenInstance()->SetCursors(1, Hand);
    // The cache is made last, so it exists only once every step above has succeeded.
    ImageCache = new TStringBitmapList;
}

void HtmlImageDone()
{
    if (SharedPalette) {
        // The decoders' palette is cleared first when it is the shared one, so they are never left
        // holding a deleted handle.
        if (ImgDecode::DecoderPalette == SharedPalette)
            ImgDecode::DecoderPalette = nullptr;
        DeleteObject(SharedPalette);
        SharedPalette = nullptr;
    }
    // Every global goes back to null, so a later HtmlImageInit starts over and a second
    // HtmlImageDone frees nothing twice.
    delete ImagesOffBitmap;
    ImagesOffBitmap = nullptr;
    delete BrokenImageBitmap;
    BrokenImageBitmap = nullptr;
    delete BrokenImageMask;
    BrokenImageMask = nullptr;
    delete ImageCache;
    ImageCache = nullptr;
}
