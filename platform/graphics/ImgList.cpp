// Image lists. Each image keeps its pixels (black where transparent) and its mask as plain data;
// the GDI bitmaps that draw them are made on first draw and dropped when the image changes.
#include "platform/graphics/ImgList.h"
#include "platform/graphics/GraphicsPrivate.h"

#include <algorithm>
#include <set>

using namespace gfx;

namespace {

std::set<const TImageList*>& LiveLists()
{
    // Never destroyed: a list held in a static object may go after the last static destructor.
    static auto* Lists = new std::set<const TImageList*>;
    return *Lists;
}

// COLORREF $00BBGGRR to a pixel's $RRGGBB.
std::uint32_t PixelOfColorRef(COLORREF C)
{
    // Example: RGB(255, 128, 0) is 0x000080FF as a COLORREF and comes out as 0xFF8000; no alpha
    // byte is set.
    return (std::uint32_t(GetRValue(C)) << 16) | (std::uint32_t(GetGValue(C)) << 8) | GetBValue(C);
}

// Moves each of the three channels Percent of the way from P towards With, rounding to nearest.
// The result is opaque (alpha 0xFF) whatever P's alpha was. Example: a channel of 200 mixed 25%
// with 0 gives (200*75 + 0 + 50)/100 = 150.
std::uint32_t Mix(std::uint32_t P, std::uint32_t With, int Percent)
{
    auto Channel = [&](int Shift) {
        const int A = int((P >> Shift) & 0xFF), B = int((With >> Shift) & 0xFF);
        return std::uint32_t((A * (100 - Percent) + B * Percent + 50) / 100) << Shift;
    };
    return 0xFF000000u | Channel(16) | Channel(8) | Channel(0);
}

} // namespace

// One image of the list. Pixels and Mask hold Width*Height values row by row, and the two handles
// cache GDI bitmaps built from them on first use.
struct TImageList::TEntry {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels; // 0xFFRRGGBB, black where transparent
    // Either empty or holding one byte per pixel, the same count as Pixels.
    std::vector<std::uint8_t> Mask;    // 1 = transparent; empty = opaque
    HBITMAP ImageHandle = nullptr;
    HBITMAP MaskHandle = nullptr;

    TEntry() = default;
    // Copies only the pixel data and leaves both handles null, so the copy builds its own GDI
    // bitmaps. Assign relies on this to duplicate entries without sharing handles. Assignment is
    // deleted, so an entry's handles are never overwritten.
    TEntry(const TEntry& O) : Width(O.Width), Height(O.Height), Pixels(O.Pixels), Mask(O.Mask) {}
    TEntry& operator=(const TEntry&) = delete;
    // The entry owns its handles: clearing, erasing or replacing it in FImages deletes them.
    ~TEntry() { DropHandles(); }

    bool Transparent(std::size_t I) const { return !Mask.empty() && Mask[I]; }
    void DropHandles()
    {
        if (ImageHandle)
            DeleteObject(ImageHandle);
        if (MaskHandle)
            DeleteObject(MaskHandle);
        // Nulled so that the next Image or MaskBitmap call rebuilds them.
        ImageHandle = MaskHandle = nullptr;
    }
    HBITMAP Image()
    {
        if (!ImageHandle) {
            // Built once per entry from Pixels and reused by every later draw of that entry.
            ImageHandle = CreateBitmap(Width, Height, 1, 32, nullptr);
            WritePixels(ImageHandle, Width, Height, Pixels);
        }
        return ImageHandle;
    }
    HBITMAP MaskBitmap()
    {
        if (!MaskHandle) {
            // Padded with zeros to one byte per pixel, so an entry with an empty (opaque) mask
            // still gets a full-size monochrome bitmap; ILD_MASK drawing asks for it on any entry.
            std::vector<std::uint8_t> Bits = Mask;
            Bits.resize(Pixels.size(), 0);
            MaskHandle = CreateMonoBitmap(Width, Height, Bits);
        }
        return MaskHandle;
    }
};

// ---------------------------------------------------------------------------------------------

TChangeLink::~TChangeLink()
{
    // FSender is null once the list has dropped this link, through UnRegisterChanges or the list's
    // destructor, so the call only reaches a live list.
    if (FSender)
        FSender->UnRegisterChanges(this);
}

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner)
{
    // Both constructors pass through here, so every list is registered for FromHandle.
    LiveLists().insert(this);
}

TImageList::TImageList(int AWidth, int AHeight, TComponent* AOwner) : TImageList(AOwner)
{
    // Sizes below 1 are raised to 1, the same rule Resize keeps; e.g. TImageList(0, 24) is 1 x 24.
    FWidth = std::max(AWidth, 1);
    FHeight = std::max(AHeight, 1);
}

TImageList::~TImageList()
{
    // Links that outlive the list see a null sender and do not call back into it from their
    // destructors.
    LiveLists().erase(this);
    for (TChangeLink* Link : FLinks)
        Link->FSender = nullptr;
}

TImageList* TImageList::FromHandle(HIMAGELIST Handle)
{
    // A handle is the list's own address. The cast dereferences nothing, and the pointer is
    // returned only while it is still in LiveLists.
    auto* List = reinterpret_cast<TImageList*>(Handle);
    return LiveLists().count(List) ? List : nullptr;
}

void TImageList::RegisterChanges(TChangeLink* Value)
{
    // Null and already registered links are ignored, so a link appears at most once in FLinks and
    // gets one OnChange per change.
    if (!Value || std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end())
        return;
    // A link belongs to one list at a time, so it is first removed from its old sender.
    if (Value->FSender)
        Value->FSender->UnRegisterChanges(Value);
    Value->FSender = this;
    FLinks.push_back(Value);
}

void TImageList::UnRegisterChanges(TChangeLink* Value)
{
    // Unknown links are ignored; a registered one loses its sender before it leaves FLinks.
    auto It = std::find(FLinks.begin(), FLinks.end(), Value);
    if (It == FLinks.end())
        return;
    (*It)->FSender = nullptr;
    FLinks.erase(It);
}

void TImageList::Change()
{
    // A link may unregister itself from its handler: walk a copy.
    const std::vector<TChangeLink*> Links = FLinks;
    // The membership check skips links removed by an earlier handler. Links added during the walk
    // are not called this time, and the list's own OnChange runs last.
    for (TChangeLink* Link : Links)
        if (std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end() && Link->OnChange)
            Link->OnChange(this);
    if (OnChange)
        OnChange(this);
}

void TImageList::Assign(TPersistent* Source)
{
    if (auto* Src = dynamic_cast<TImageList*>(Source)) {
        // Self-assignment must stop here, because clearing FImages would destroy the entries about
        // to be copied.
        if (Src == this)
            return;
        FWidth = Src->FWidth;
        FHeight = Src->FHeight;
        FMasked = Src->FMasked;
        FBkColor = Src->FBkColor;
        FBlendColor = Src->FBlendColor;
        FDrawingStyle = Src->FDrawingStyle;
        FImageType = Src->FImageType;
        AllocBy = Src->AllocBy;
        // Copied through TEntry's copy constructor, so the new entries share no GDI handles with
        // Src.
        FImages.clear();
        for (const auto& Entry : Src->FImages)
            FImages.push_back(std::make_unique<TEntry>(*Entry));
        Change();
        return;
    }
    TComponent::Assign(Source);
}

template <class T> void TImageList::Update(T& Field, T Value)
{
    // Setting the current value again raises no change notification.
    if (Value == Field)
        return;
    Field = Value;
    Change();
}

void TImageList::Resize(int& Field, int Value)
{
    // The clamp comes first, so SetWidth(0) on a 1-wide list is no change and keeps the images.
    // Any real size change drops every image.
    Value = std::max(Value, 1);
    if (Value == Field)
        return;
    Field = Value;
    FImages.clear();
    Change();
}

void TImageList::SetWidth(int Value)
{
    Resize(FWidth, Value);
}

void TImageList::SetHeight(int Value)
{
    Resize(FHeight, Value);
}

void TImageList::SetMasked(bool Value)
{
    Update(FMasked, Value);
}

void TImageList::SetBkColor(TColor Value)
{
    Update(FBkColor, Value);
}

void TImageList::SetBlendColor(TColor Value)
{
    Update(FBlendColor, Value);
}

void TImageList::SetDrawingStyle(TDrawingStyle Value)
{
    Update(FDrawingStyle, Value);
}

void TImageList::SetImageType(TImageType Value)
{
    Update(FImageType, Value);
}

void TImageList::CheckSize(TBitmap* Image) const
{
    // A null bitmap fails the same check. A larger bitmap is accepted, and only its top FHeight
    // rows and its whole multiples of FWidth are used.
    if (!Image || Image->Width() < FWidth || Image->Height() < FHeight)
        throw EInvalidOperation("Invalid image size");
}

namespace {

// Cuts a row of images out of Image; Transparent(x, y) says which source pixels are see-through.
template <class F>
std::vector<std::vector<std::uint32_t>> Columns(const TDibImage& Dib, int Width, int Height, F&& Transparent,
                                                std::vector<std::vector<std::uint8_t>>& Masks)
{
    std::vector<std::vector<std::uint32_t>> Result;
    // Rounded down: a 50-pixel-wide bitmap in a 16-wide list gives 3 images, and its last 2
    // columns are ignored.
    const int Count = Dib.Width / Width;
    for (int C = 0; C < Count; ++C) {
        std::vector<std::uint32_t> Pixels(std::size_t(Width) * std::size_t(Height));
        std::vector<std::uint8_t> Mask(Pixels.size(), 0);
        bool AnyTransparent = false;
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X) {
                const int SX = C * Width + X;
                const std::size_t I = std::size_t(Y) * std::size_t(Width) + std::size_t(X);
                // Read at column offset C*Width; rows at or below Height are never read.
                const std::uint32_t P = Dib.Pixels[std::size_t(Y) * std::size_t(Dib.Width) + std::size_t(SX)];
                if (Transparent(SX, Y, P)) {
                    Mask[I] = 1;
                    // Stored black, so the SRCPAINT blit in DrawToDC ORs nothing in where the
                    // mask's SRCAND kept the destination.
                    Pixels[I] = 0xFF000000u;
                    AnyTransparent = true;
                } else
                    Pixels[I] = P | 0xFF000000u;
            }
        // An image with no transparent pixel keeps an empty mask and counts as opaque everywhere.
        if (!AnyTransparent)
            Mask.clear();
        Result.push_back(std::move(Pixels));
        Masks.push_back(std::move(Mask));
    }
    return Result;
}

} // namespace

std::vector<std::unique_ptr<TImageList::TEntry>> TImageList::Split(TBitmap* Image, TBitmap* Mask)
{
    CheckSize(Image);
    const TDibImage Dib = Image->ToDibImage();
    TDibImage MaskDib;
    // A mask bitmap is read only for a masked list with a non-null, non-empty Mask. Otherwise
    // MaskDib keeps its default, and the lambda treats any pixel outside its extent as opaque.
    if (Mask && FMasked && !Mask->Empty())
        MaskDib = Mask->ToDibImage();
    std::vector<std::vector<std::uint8_t>> Masks;
    auto Pixels = Columns(
        Dib, FWidth, FHeight,
        [&](int X, int Y, std::uint32_t) {
            // Pixels beyond the mask bitmap's extent, as with a mask smaller than the image, are
            // opaque.
            if (X >= MaskDib.Width || Y >= MaskDib.Height)
                return false;
            const std::uint32_t M = MaskDib.Pixel(X, Y);
            // A mask pixel is transparent when its three channels sum to at least 384, an average
            // of 128 or more. Grey 128,128,128 sums to 384 and is transparent; 127,127,127 sums to
            // 381 and is opaque.
            return ((M >> 16) & 0xFF) + ((M >> 8) & 0xFF) + (M & 0xFF) >= 384;
        },
        Masks);
    std::vector<std::unique_ptr<TEntry>> Result;
    // Each pixel vector and its mask become one entry of the list's current size.
    for (std::size_t I = 0; I < Pixels.size(); ++I) {
        auto Entry = std::make_unique<TEntry>();
        Entry->Width = FWidth;
        Entry->Height = FHeight;
        Entry->Pixels = std::move(Pixels[I]);
        Entry->Mask = std::move(Masks[I]);
        Result.push_back(std::move(Entry));
    }
    return Result;
}

std::vector<std::unique_ptr<TImageList::TEntry>> TImageList::SplitMasked(TBitmap* Image, TColor MaskColor)
{
    CheckSize(Image);
    // clDefault is resolved before the key is computed. A clNone colour, or an unmasked list,
    // turns the key off, so every pixel is opaque.
    if (MaskColor == clDefault)
        MaskColor = Image->TransparentColor();
    const std::uint32_t Key = PixelOfColorRef(ColorToColorRef(MaskColor));
    const bool UseKey = FMasked && MaskColor != clNone;
    const TDibImage Dib = Image->ToDibImage();
    std::vector<std::vector<std::uint8_t>> Masks;
    // Only the colour bits are compared: the top byte of the source pixel is masked off, and Key
    // from PixelOfColorRef has none.
    auto Pixels = Columns(
        Dib, FWidth, FHeight, [&](int, int, std::uint32_t P) { return UseKey && (P & 0xFFFFFF) == Key; },
        Masks);
    std::vector<std::unique_ptr<TEntry>> Result;
    for (std::size_t I = 0; I < Pixels.size(); ++I) {
        auto Entry = std::make_unique<TEntry>();
        Entry->Width = FWidth;
        Entry->Height = FHeight;
        Entry->Pixels = std::move(Pixels[I]);
        Entry->Mask = std::move(Masks[I]);
        Result.push_back(std::move(Entry));
    }
    return Result;
}

int TImageList::Add(TBitmap* Image, TBitmap* Mask)
{
    auto Entries = Split(Image, Mask);
    // Taken before appending, so it is the index of the first new image; Change runs once, after
    // all of them are in.
    const int First = Count();
    for (auto& E : Entries)
        FImages.push_back(std::move(E));
    Change();
    return Entries.empty() ? -1 : First;
}

int TImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
    auto Entries = SplitMasked(Image, MaskColor);
    const int First = Count();
    for (auto& E : Entries)
        FImages.push_back(std::move(E));
    Change();
    return Entries.empty() ? -1 : First;
}

int TImageList::AddIcon(TIcon* Image)
{
    // A null or empty icon raises the same error text as a bitmap of the wrong size.
    if (!Image || Image->Empty())
        throw EInvalidOperation("Invalid image size");
    // The icon is scaled to the list's size, nearest pixel.
    const TIconImage& Icon = Image->Image();
    const TDibImage& Dib = Icon.Image;
    auto Entry = std::make_unique<TEntry>();
    Entry->Width = FWidth;
    Entry->Height = FHeight;
    Entry->Pixels.resize(std::size_t(FWidth) * std::size_t(FHeight));
    std::vector<std::uint8_t> Mask(Entry->Pixels.size(), 0);
    bool Any = false;
    for (int Y = 0; Y < FHeight; ++Y)
        for (int X = 0; X < FWidth; ++X) {
            // Nearest-pixel source index. A 32 x 32 icon in a 16 x 16 list reads every second
            // pixel; e.g. X = 5 reads column 5*32/16 = 10.
            const std::size_t S = std::size_t(Y * Dib.Height / FHeight) * std::size_t(Dib.Width) +
                                  std::size_t(X * Dib.Width / FWidth);
            const std::size_t D = std::size_t(Y) * std::size_t(FWidth) + std::size_t(X);
            const std::uint32_t P = Dib.Pixels[S];
            // See-through when the icon's mask marks the pixel or its alpha is below 0x80. The
            // mask is read only where it holds an entry for S.
            const bool Clear = (S < Icon.Mask.size() && Icon.Mask[S]) || (P >> 24) < 0x80;
            // An unmasked list keeps such pixels with their colour and full alpha.
            if (Clear && FMasked) {
                Mask[D] = 1;
                Entry->Pixels[D] = 0xFF000000u;
                Any = true;
            } else
                Entry->Pixels[D] = P | 0xFF000000u;
        }
    if (Any)
        Entry->Mask = std::move(Mask);
    FImages.push_back(std::move(Entry));
    Change();
    return Count() - 1;
}

void TImageList::Insert(int Index, TBitmap* Image, TBitmap* Mask)
{
    // Index may equal Count, which appends. The index is checked before Split, so a bad index is
    // reported ahead of a bad image size.
    if (Index < 0 || Index > Count())
        throw EInvalidOperation("Unable to insert image");
    auto Entries = Split(Image, Mask);
    // Every image cut from a wide bitmap goes in at Index, keeping its left-to-right order.
    FImages.insert(FImages.begin() + Index, std::make_move_iterator(Entries.begin()),
                   std::make_move_iterator(Entries.end()));
    Change();
}

void TImageList::InsertMasked(int Index, TBitmap* Image, TColor MaskColor)
{
    if (Index < 0 || Index > Count())
        throw EInvalidOperation("Unable to insert image");
    auto Entries = SplitMasked(Image, MaskColor);
    FImages.insert(FImages.begin() + Index, std::make_move_iterator(Entries.begin()),
                   std::make_move_iterator(Entries.end()));
    Change();
}

void TImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask)
{
    // The size is checked before the index, the reverse of Insert. CheckSize guarantees at least
    // one entry for front(), and only the leftmost image of a wide bitmap is used. The old entry
    // and its handles are destroyed by the assignment.
    CheckSize(Image);
    if (Index < 0 || Index >= Count())
        throw EInvalidOperation("Unable to Replace Image");
    auto Entries = Split(Image, Mask);
    FImages[std::size_t(Index)] = std::move(Entries.front());
    Change();
}

void TImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor)
{
    // Same order as Replace: size first, then index, then only the leftmost image.
    CheckSize(NewImage);
    if (Index < 0 || Index >= Count())
        throw EInvalidOperation("Unable to Replace Image");
    auto Entries = SplitMasked(NewImage, MaskColor);
    FImages[std::size_t(Index)] = std::move(Entries.front());
    Change();
}

void TImageList::Delete(int Index)
{
    // -1 is the only out-of-range index accepted, and it clears the list.
    if (Index == -1) {
        Clear();
        return;
    }
    if (Index < 0 || Index >= Count())
        throw EInvalidOperation("Invalid ImageList Index");
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TImageList::Clear()
{
    FImages.clear();
    Change();
}

void TImageList::Move(int CurIndex, int NewIndex)
{
    // NewIndex counts positions after the removal, so moving 0 to 2 in A, B, C gives B, C, A.
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
        throw EInvalidOperation("Invalid ImageList Index");
    if (CurIndex == NewIndex)
        return;
    auto Entry = std::move(FImages[std::size_t(CurIndex)]);
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, std::move(Entry));
    Change();
}

bool TImageList::DrawToDC(int Index, HDC DC, int X, int Y, int DX, int DY, COLORREF Bk, COLORREF Fg,
                          UINT Style)
{
    // Returns false without drawing, and without touching the DC's colours, for a null DC or an
    // index outside the list.
    if (!DC || Index < 0 || Index >= Count())
        return false;
    TEntry& E = *FImages[std::size_t(Index)];
    // DX and DY above zero crop the drawn area from the image's top-left, at most to its size;
    // zero or negative draws the whole image. E.g. DX = 8 on a 16-wide image draws 8 columns.
    const int W = DX > 0 ? std::min(DX, E.Width) : E.Width;
    const int H = DY > 0 ? std::min(DY, E.Height) : E.Height;
    // With text black and background white, a monochrome source blitted into the DC maps bit 0 to
    // black and bit 1 to white. Both mask blits depend on this, and the old colours are restored
    // at the end.
    const COLORREF OldText = ::SetTextColor(DC, RGB(0, 0, 0));
    const COLORREF OldBack = ::SetBkColor(DC, RGB(255, 255, 255));
    if (Style & ILD_MASK) {
        TMemoryDC MaskDC(E.MaskBitmap());
        BitBlt(DC, X, Y, W, H, MaskDC.DC, 0, 0, SRCCOPY);
    } else {
        // CLR_DEFAULT takes the list's BkColor. A clNone BkColor becomes CLR_NONE, which skips the
        // fill below.
        if (Bk == CLR_DEFAULT)
            Bk = FBkColor == clNone ? CLR_NONE : ColorToColorRef(FBkColor);
        // An unmasked list draws opaque even when the entry has a mask. With both blend flags set,
        // 50% wins.
        const bool HasMask = FMasked && !E.Mask.empty();
        // Blending mixes the colour into the visible pixels only.
        const int Blend = (Style & ILD_BLEND50) ? 50 : (Style & ILD_BLEND25) ? 25 : 0;
        HBITMAP Temp = nullptr;
        HBITMAP Image = E.Image();
        // The blended copy is built afresh in a temporary bitmap on each such draw, and the cached
        // Image stays unblended. A default or CLR_NONE Fg falls back to BlendColor, and to the
        // highlight colour when that is clNone.
        if (Blend) {
            if (Fg == CLR_DEFAULT || Fg == CLR_NONE)
                Fg = ColorToColorRef(FBlendColor == clNone ? clHighlight : FBlendColor);
            const std::uint32_t With = PixelOfColorRef(Fg);
            // Transparent pixels are skipped and stay black, so the mask blits still leave the
            // destination there.
            std::vector<std::uint32_t> Pixels = E.Pixels;
            for (std::size_t I = 0; I < Pixels.size(); ++I)
                if (!E.Transparent(I))
                    Pixels[I] = Mix(Pixels[I], With, Blend);
            Temp = CreateBitmap(E.Width, E.Height, 1, 32, nullptr);
            WritePixels(Temp, E.Width, E.Height, Pixels);
            Image = Temp;
        }
        TMemoryDC ImageDC(Image);
        if (!HasMask)
            BitBlt(DC, X, Y, W, H, ImageDC.DC, 0, 0, SRCCOPY);
        else {
            // Filled with Bk only for an opaque draw with a colour; ILD_TRANSPARENT or CLR_NONE
            // lets the destination show through the transparent pixels.
            if (!(Style & ILD_TRANSPARENT) && Bk != CLR_NONE) {
                HBRUSH Brush = CreateSolidBrush(Bk);
                RECT R{X, Y, X + W, Y + H};
                FillRect(DC, &R, Brush);
                DeleteObject(Brush);
            }
            // The destination survives where the mask is white; the image (black there) is ORed in.
            TMemoryDC MaskDC(E.MaskBitmap());
            BitBlt(DC, X, Y, W, H, MaskDC.DC, 0, 0, SRCAND);
            BitBlt(DC, X, Y, W, H, ImageDC.DC, 0, 0, SRCPAINT);
        }
        // Temp is deselected from the memory DC before it is deleted, so no DC still holds it.
        if (Temp) {
            SelectObject(ImageDC.DC, ImageDC.Old);
            ImageDC.Old = nullptr;
            DeleteObject(Temp);
        }
    }
    ::SetTextColor(DC, OldText);
    ::SetBkColor(DC, OldBack);
    return true;
}

void TImageList::DrawDisabled(HDC DC, int X, int Y, const TEntry& E)
{
    // The stencil is every visible pixel that is not white; it is painted in the highlight
    // colour one pixel down and right, then in the shadow colour in place.
    constexpr DWORD ROP_DSPDxax = 0x00E20746;
    // One stencil byte per pixel: 1 for an opaque, non-white pixel, 0 for white and transparent
    // ones. It is built and deleted on each call and nothing is cached.
    std::vector<std::uint8_t> Bits(E.Pixels.size(), 0);
    for (std::size_t I = 0; I < Bits.size(); ++I)
        Bits[I] = !E.Transparent(I) && (E.Pixels[I] & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    HBITMAP Stencil = CreateMonoBitmap(E.Width, E.Height, Bits);
    {
        TMemoryDC StencilDC(Stencil);
        const COLORREF OldText = ::SetTextColor(DC, RGB(0, 0, 0));
        const COLORREF OldBack = ::SetBkColor(DC, RGB(255, 255, 255));
        HBRUSH Highlight = CreateSolidBrush(ColorToColorRef(clBtnHighlight));
        HBRUSH Shadow = CreateSolidBrush(ColorToColorRef(clBtnShadow));
        // The offset highlight pass comes first, so the in-place shadow pass covers it except
        // along its bottom-right fringe.
        HGDIOBJ OldBrush = SelectObject(DC, Highlight);
        BitBlt(DC, X + 1, Y + 1, E.Width, E.Height, StencilDC.DC, 0, 0, ROP_DSPDxax);
        SelectObject(DC, Shadow);
        BitBlt(DC, X, Y, E.Width, E.Height, StencilDC.DC, 0, 0, ROP_DSPDxax);
        // The DC's brush is put back before both brushes are deleted, so neither is still
        // selected.
        SelectObject(DC, OldBrush);
        DeleteObject(Highlight);
        DeleteObject(Shadow);
        ::SetTextColor(DC, OldText);
        ::SetBkColor(DC, OldBack);
    }
    // The inner scope ends StencilDC before the stencil bitmap is deleted.
    DeleteObject(Stencil);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled)
{
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                      TImageType AImageType, bool Enabled)
{
    if (!Canvas || Index < 0 || Index >= Count())
        return;
    Canvas->Changing();
    // The canvas handle is requested before FHandle is read, and Changing and Changed bracket the
    // drawing.
    Canvas->RequiredState({csHandleValid});
    HDC DC = Canvas->FHandle;
    // A disabled draw ignores ADrawingStyle and AImageType.
    if (!Enabled)
        DrawDisabled(DC, X, Y, *FImages[std::size_t(Index)]);
    else {
        // Indexed by TDrawingStyle, so the order must follow the enum: dsFocus blends 25%,
        // dsSelected 50%, and dsNormal and dsTransparent differ only in the background fill.
        static const UINT Styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
        UINT Style = Styles[ADrawingStyle];
        if (AImageType == itMask)
            Style |= ILD_MASK;
        // CLR_DEFAULT for both colours makes DrawToDC use BkColor and BlendColor.
        DrawToDC(Index, DC, X, Y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, Style);
    }
    Canvas->Changed();
}

void TImageList::GetBitmap(int Index, TBitmap* Image)
{
    if (!Image || Index < 0 || Index >= Count())
        return;
    Image->SetSize(FWidth, FHeight);
    Draw(Image->Canvas(), 0, 0, Index);
}

void TImageList::GetMask(int Index, TBitmap* Mask)
{
    if (!Mask || Index < 0 || Index >= Count())
        return;
    const TEntry& E = *FImages[std::size_t(Index)];
    TDibImage Dib;
    Dib.Width = E.Width;
    Dib.Height = E.Height;
    Dib.BitsPerPixel = 1;
    // Transparent pixels are written white and the rest black. A bitmap from GetMask passed back
    // to Add gives the same transparency, since white sums past its 384 threshold.
    Dib.Palette = {0x000000, 0xFFFFFF};
    Dib.Pixels.resize(E.Pixels.size());
    for (std::size_t I = 0; I < Dib.Pixels.size(); ++I)
        Dib.Pixels[I] = E.Transparent(I) ? 0xFFFFFFFFu : 0xFF000000u;
    Mask->LoadFromDibImage(Dib);
}

void TImageList::GetIcon(int Index, TIcon* Image)
{
    if (!Image || Index < 0 || Index >= Count())
        return;
    const TEntry& E = *FImages[std::size_t(Index)];
    TIconImage Icon;
    Icon.Image.Width = E.Width;
    Icon.Image.Height = E.Height;
    Icon.Image.BitsPerPixel = 32;
    Icon.Image.HasAlpha = true;
    Icon.Image.Pixels = E.Pixels;
    // Transparent pixels get zero colour and alpha plus a set mask byte; opaque ones keep their
    // stored colour with full alpha.
    Icon.Mask.assign(E.Pixels.size(), 0);
    for (std::size_t I = 0; I < E.Pixels.size(); ++I)
        if (E.Transparent(I)) {
            Icon.Image.Pixels[I] = 0;
            Icon.Mask[I] = 1;
        }
    Image->SetImage(Icon);
}

// ---------------------------------------------------------------------------------------------

BOOL ImageList_DrawEx(HIMAGELIST List, int Index, HDC DC, int X, int Y, int DX, int DY, COLORREF Bk,
                      COLORREF Fg, UINT Style)
{
    // FALSE for an unknown or destroyed handle, as for any failure of DrawToDC.
    TImageList* L = TImageList::FromHandle(List);
    return L && L->DrawToDC(Index, DC, X, Y, DX, DY, Bk, Fg, Style) ? TRUE : FALSE;
}

BOOL ImageList_Draw(HIMAGELIST List, int Index, HDC DC, int X, int Y, UINT Style)
{
    return ImageList_DrawEx(List, Index, DC, X, Y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, Style);
}

int ImageList_GetImageCount(HIMAGELIST List)
{
    TImageList* L = TImageList::FromHandle(List);
    // An unknown handle counts as an empty list.
    return L ? L->Count() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST List, int* Width, int* Height)
{
    TImageList* L = TImageList::FromHandle(List);
    if (!L)
        return FALSE;
    // Either out-pointer may be null.
    if (Width)
        *Width = L->Width();
    if (Height)
        *Height = L->Height();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST List, int Index)
{
    TImageList* L = TImageList::FromHandle(List);
    // Checked here so that a bad index returns FALSE instead of Delete throwing; -1 passes through
    // and clears the list.
    if (!L || Index < -1 || Index >= L->Count())
        return FALSE;
    L->Delete(Index);
    return TRUE;
}
