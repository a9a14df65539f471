/*
 * Fetches, measures and paints the pictures of IMG elements, and finds a document's images by text
 * position and by point. A TImageObj reads its attributes once. Size fetches the picture through
 * TSectionList::FetchImage only while Image is null, fixes ObjWidth/ObjHeight and the outer
 * ImageWidth/ImageHeight, and records the document that Draw and PtInImage use later. FetchImage
 * looks in the shared cache first, then asks the document's request events or the file, and leaves
 * exactly one use or one owned picture in the caller's TImageHold. Draw records DrawX/DrawY, which
 * PtInImage tests against, so hit tests reflect the last paint.
 */
#include "html-engine/HtmlImages.h"

#include "html-engine/GifImages.h"
#include "html-engine/HtmlModel.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Sizes from attributes are kept to a sane range so that sums of them stay meaningful.
int SizeAttribute(int Value)
{
    // Negative sizes become 0 and large ones are capped, e.g. 40000 gives 32767.
    return std::clamp(Value, 0, 32767);
}

// ---- Drawing ----

// The sunken 3-D outline of table cells, (Left, Top) to (Right, Bottom) inclusive.
void SunkenOutline(TCanvas* Canvas, int Left, int Top, int Right, int Bottom, TColor Background)
{
    TPen* Pen = Canvas->Pen();
    const TColor OldColor = Pen->Color();
    Pen->SetColor(clBtnShadow);
    Canvas->MoveTo(Left, Bottom);
    Canvas->LineTo(Left, Top);
    Canvas->LineTo(Right, Top);
    // The shadow edges are left and top; the bright right and bottom edges use silver when
    // IsLightBackground says the background is light, else the button highlight. The pen's colour
    // is restored afterwards.
    Pen->SetColor(IsLightBackground(Background) ? clSilver : clBtnHighlight);
    Canvas->LineTo(Right, Bottom);
    Canvas->LineTo(Left, Bottom);
    Pen->SetColor(OldColor);
}

TGraphic* AsGraphic(TObject* Picture)
{
    return dynamic_cast<TGraphic*>(Picture);
}

TGIFImage* AsGif(TObject* Picture)
{
    return dynamic_cast<TGIFImage*>(Picture);
}

// The natural size of a picture of any kind the image object shows; 0 x 0 for none.
void PictureSize(TObject* Picture, int& Width, int& Height)
{
    Width = Height = 0;
    // A GIF is asked for its size first; any other TGraphic gives its own; other objects give 0 x
    // 0.
    if (TGIFImage* Gif = AsGif(Picture)) {
        Width = Gif->Width();
        Height = Gif->Height();
    } else if (TGraphic* Graphic = AsGraphic(Picture)) {
        Width = Graphic->Width();
        Height = Graphic->Height();
    }
}

} // namespace

// ---- TSectionList::FetchImage -------------------------------------------------------------------

TObject* TSectionList::FetchImage(const std::string& Name, TTransparency& Transparent, bool& FromCache,
                                  TBitmap*& Mask, TImageHold& Hold)
{
    // Outputs are reset and any earlier hold is given back first, so a failed fetch leaves no mask
    // and no cache use behind.
    Mask = nullptr;
    FromCache = false;
    Hold.Drop();
    if (Name.empty())
        return nullptr;
    // The cache key is upper-cased and trimmed, so " a.gif " and "A.GIF" share one entry.
    const std::string Key = TrimBlanks(UpperCase(Name));

    if (ImageCache) {
        const int Index = ImageCache->IndexOf(Key);
        if (Index >= 0) {
            // Take counts the use and HoldEntry records it, so dropping the hold releases exactly
            // this one use.
            TObject* Picture = ImageCache->Take(Index);
            Hold.HoldEntry(Key);
            FromCache = true;
            TBitmapItem* Entry = ImageCache->Item(Index);
            // Only a still bitmap gets a mask; a cached animation comes back with Mask null.
            if (auto* Bitmap = dynamic_cast<TBitmap*>(Picture)) {
                // A mask made from a given colour is kept and reported through Transparent.
                // Otherwise a bottom-left request builds the mask once and stores it in the entry,
                // so later users share it. Mask is the entry's mask whatever the caller asked for.
                if (Entry->MaskKind == TTransparency::GivenColour)
                    Transparent = TTransparency::GivenColour;
                else if (Transparent == TTransparency::BottomLeft) {
                    if (!Entry->MaskBitmap)
                        Entry->MaskBitmap = BuildMask(Bitmap, false, 0);
                    if (Entry->MaskBitmap)
                        Entry->MaskKind = TTransparency::BottomLeft;
                }
                Mask = Entry->MaskBitmap.get();
            }
            return Picture;
        }
    }

    std::unique_ptr<TObject> Picture;
    std::unique_ptr<TBitmap> OwnMask;
    try {
        // The first source present wins: the bitmap event, then the stream event, then the file
        // itself.
        if (OnBitmapRequest) {
            TBitmap* Given = nullptr;
            // A colour of -1 means none was given. A given colour makes the mask from that colour
            // and reports GivenColour.
            TColor Color = -1;
            OnBitmapRequest(TheOwner, Name, Given, Color);
            Picture.reset(Given);
            if (Given && Color != -1) {
                OwnMask = BuildMask(Given, true, Color);
                Transparent = TTransparency::GivenColour;
            } else if (Given && Transparent == TTransparency::BottomLeft)
                OwnMask = BuildMask(Given, false, 0);
        } else if (OnImageRequest) {
            TMemoryStream* Stream = nullptr;
            OnImageRequest(TheOwner, Name, Stream);
            // A null or empty stream yields no picture.
            if (Stream && Stream->Size() > 0) {
                bool NotAnimated = true;
                const int Kind = GetImageType(Stream->Memory(), std::size_t(Stream->Size()));
                // When the animated loader reports a still picture, the still-image loader reads
                // the stream instead, and whatever the GIF loader returned is freed by the
                // assignment.
                if (Kind == itGif87 || Kind == itGif89)
                    Picture = LoadAnimatedGifStream(Stream, NotAnimated);
                if (NotAnimated)
                    Picture = LoadImageWithMaskFromStream(Stream, Transparent, OwnMask);
            }
        } else {
            bool NotAnimated = true;
            // Files are tried as animations by their extension alone (".gif" in any case), not by
            // their signature.
            if (LowerCase(ExtractFileExt(Name)) == ".gif")
                Picture = LoadAnimatedGifFile(Name, NotAnimated);
            if (NotAnimated)
                Picture = LoadImageWithMask(Name, Transparent, OwnMask);
        }
    } catch (const std::exception&) {
        // Any exception from a request or a loader gives null; the smart pointers free whatever
        // was already made.
        return nullptr;
    }
    if (!Picture)
        return nullptr;

    TObject* Result = Picture.get();
    Mask = OwnMask.get();
    // The entry records no mask kind when no mask exists, even if Transparent asked for one.
    const TTransparency MaskKind = OwnMask ? Transparent : TTransparency::None;
    auto Entry = std::make_unique<TBitmapItem>(std::move(Picture), MaskKind, std::move(OwnMask));
    if (ImageCache) {
        try {
            // AddObject counts one user, matching HoldEntry. Ownership is released only after the
            // add succeeds, since on failure the item stays the caller's.
            ImageCache->AddObject(Key, Entry.get());
            Entry.release();
            Hold.HoldEntry(Key);
            return Result;
        } catch (const std::exception&) {
            // The name is cached already (a fetch from inside a request event): this picture
            // stays with its image alone.
        }
    }
    // With no cache, or a key already present, the picture and mask move from the entry into the
    // hold; the emptied entry is freed on return, and Result still points at the picture the hold
    // now owns.
    Hold.Own(std::move(Entry->Picture), std::move(Entry->MaskBitmap));
    return Result;
}

// ---- TImageObj ----------------------------------------------------------------------------------

TImageObj::TImageObj(int APos, TAttributeList* Attributes) : Pos(APos)
{
    // Without attributes every field keeps its default.
    if (!Attributes)
        return;
    for (int I = 0; I < Attributes->Count(); ++I) {
        TAttribute* A = Attributes->Attr(I);
        switch (A->Which) {
        case SrcSy:
            Source = A->Text;
            break;
        case AltSy:
            Alt = A->Text;
            break;
        case AlignSy: {
            const std::string S = UpperCase(A->Text);
            if (S == "TOP")
                ImageAlign = TImageAlign::Top;
            else if (S == "MIDDLE" || S == "ABSMIDDLE")
                ImageAlign = TImageAlign::Middle;
            else if (S == "LEFT")
                ImageAlign = TImageAlign::Left;
            else if (S == "RIGHT")
                ImageAlign = TImageAlign::Right;
            break;
        }
        case BorderSy:
            // BORDER=0 sets NoBorder; any other value clears it, so the last BORDER attribute
            // decides.
            NoBorder = A->Value == 0;
            break;
        case WidthSy:
            // A percentage width is ignored and SpecWidth keeps its value; HEIGHT has no such
            // check.
            if (A->Text.find('%') == std::string::npos)
                SpecWidth = SizeAttribute(A->Value);
            break;
        case HeightSy:
            SpecHeight = SizeAttribute(A->Value);
            break;
        case TranspSy:
            // TRANSP asks for the bottom-left pixel's colour to be transparent.
            Transparent = TTransparency::BottomLeft;
            break;
        case IsMapSy:
            IsMap = true;
            break;
        case UseMapSy: {
            UseMap = true;
            // "#map1" becomes "MAP1"; a lone "#" is kept as is.
            std::string S = TrimBlanks(UpperCase(A->Text));
            if (S.size() > 1 && S[0] == '#')
                S.erase(0, 1);
            MapName = S;
            break;
        }
        case HSpaceSy:
            // Values below -20 become -20, then the absolute value is capped at 20: -5 gives 5,
            // -30 gives 20, 50 gives 20.
            HSpace = std::min(20, std::abs(std::max(A->Value, -20)));
            break;
        default:
            break;
        }
    }
}

TImageObj::TImageObj(const TImageObj& Source)
    : TObject(), Pos(Source.Pos), ImageHeight(Source.ImageHeight), ImageWidth(Source.ImageWidth),
      SpecHeight(Source.SpecHeight), SpecWidth(Source.SpecWidth), ObjHeight(Source.ObjHeight),
      ObjWidth(Source.ObjWidth), ImageKnown(Source.ImageKnown), Source(Source.Source), Alt(Source.Alt),
      ImageAlign(Source.ImageAlign), NoBorder(Source.NoBorder), Image(Source.Image), Mask(Source.Mask),
      Transparent(Source.Transparent), IsMap(Source.IsMap), UseMap(Source.UseMap), MapName(Source.MapName),
      HSpace(Source.HSpace)
{
    // A hold on a cache entry adds one use of that entry; an owned picture and its mask are
    // copied, and Image and Mask are pointed at the copies.
    Source.FHold.CopyTo(FHold, Image, Mask);
    // Each image animates by itself.
    if (TGIFImage* Gif = AsGif(Image)) {
        FOwnGif = TGIFImage::Duplicate(*Gif);
        Image = FOwnGif.get();
    }
}

TImageObj::~TImageObj()
{
    // The document must not step an animation that goes with its image.
    if (Image && ParentSectionList)
        ParentSectionList->GIFList.Forget(Image);
}

bool TImageObj::ShowsPlaceholder() const
{
    return !ParentSectionList || !ParentSectionList->ShowImages || !Image || Image == BrokenImageBitmap;
}

void TImageObj::Size(TSectionList* Document, TCanvas* Canvas, TFontObj* FontObj)
{
    // The document is remembered for Draw, the destructor and PtInImage.
    ParentSectionList = Document;
    const bool Shown = Document && Document->ShowImages;
    // The fetch happens only once, while Image is still null; with images off nothing is fetched.
    if (Shown && !Image) {
        if (!Document->OnBitmapRequest && !Document->OnImageRequest)
            Source = Document->ResolveFileName(Source);
        bool FromCache = false;
        TObject* Picture = Document->FetchImage(Source, Transparent, FromCache, Mask, FHold);
        if (!Picture) {
            FHold.Drop();
            Image = BrokenImageBitmap;
            Mask = BrokenImageMask;
            Transparent = TTransparency::BottomLeft;
        } else if (TGIFImage* Gif = AsGif(Picture); Gif && FromCache) {
            // Another placement of a cached animation gets a copy of its own, so each place
            // animates by itself.
            FOwnGif = TGIFImage::Duplicate(*Gif);
            Image = FOwnGif.get();
        } else {
            // A freshly loaded animation is used as it is, since it belongs to the new cache entry
            // or to FHold alone.
            Image = Picture;
        }
    }
    // Each shown GIF is registered with the document once.
    if (TGIFImage* Gif = AsGif(Image); Gif && Document && !Document->GIFList.Holds(Gif))
        Document->GIFList.Add(Gif);

    int W = 0, H = 0;
    PictureSize(Shown ? Image : ImagesOffBitmap, W, H);
    const bool Substitute = ShowsPlaceholder();
    if (!ImageKnown) {
        if (Substitute) {
            if (SpecHeight > 0 && SpecWidth > 0) {
                ObjWidth = SpecWidth;
                ObjHeight = SpecHeight;
                ImageKnown = true;
            } else {
                ObjWidth = W;
                ObjHeight = H;
            }
        } else {
            if (SpecHeight > 0 && SpecWidth > 0) {
                ObjWidth = SpecWidth;
                ObjHeight = SpecHeight;
            } else if (SpecHeight > 0) {
                ObjHeight = SpecHeight;
                // The aspect ratio is kept: HEIGHT=50 on a 200 x 100 picture gives a width of
                // MulDiv(50, 200, 100) = 100.
                ObjWidth = H > 0 ? MulDiv(SpecHeight, W, H) : 0;
            } else if (SpecWidth > 0) {
                ObjWidth = SpecWidth;
                // WIDTH=50 on a 200 x 100 picture gives a height of 25.
                ObjHeight = W > 0 ? MulDiv(SpecWidth, H, W) : 0;
            } else {
                ObjWidth = W;
                ObjHeight = H;
            }
            ImageKnown = true;
        }
    }
    if (Substitute && !ImageKnown) {
        // The stand-in grows to hold its ALT text beside the 24-pixel icon area.
        int TextW = 0, TextH = 0;
        if (!Alt.empty() && Canvas) {
            TFont Saved;
            Saved.Assign(Canvas->Font());
            Canvas->Font()->SetName("Arial");
            Canvas->Font()->SetSize(8);
            const TSize Extent = Canvas->TextExtent(Alt);
            Canvas->Font()->Assign(&Saved);
            TextW = Extent.cx + 2 + 24;
            TextH = Extent.cy;
        }
        ObjWidth = std::max({ObjWidth, TextW, 24});
        ObjHeight = std::max({ObjHeight, TextH, 24});
    }
    ImageHeight = ObjHeight;
    ImageWidth = ObjWidth;
    // A border is drawn only inside a link and without BORDER=0; it adds one pixel on each side to
    // the outer size.
    HasBorder = FontObj && !FontObj->UrlTarget.URL.empty() && !NoBorder;
    if (HasBorder) {
        ImageHeight = SatAdd(ImageHeight, 2);
        ImageWidth = SatAdd(ImageWidth, 2);
    }
}

void TImageObj::Draw(TCanvas* Canvas, int X, TFontObj* FontObj, int Baseline, int LineTop)
{
    TSectionList* Doc = ParentSectionList;
    const bool Shown = Doc && Doc->ShowImages;
    TObject* Picture = Shown ? Image : ImagesOffBitmap;
    // The mask is used only for a shown bitmap.
    TBitmap* PictureMask = Shown && dynamic_cast<TBitmap*>(Image) ? Mask : nullptr;
    const bool Placeholder = ShowsPlaceholder();
    const int YOff = Doc ? Doc->YOff : 0;

    TFont SavedFont;
    SavedFont.Assign(Canvas->Font());
    const TBrushStyle SavedBrush = Canvas->Brush()->Style();
    Canvas->Brush()->SetStyle(bsClear);
    const TColor TextColor = Canvas->Font()->Color();
    Canvas->Font()->SetName("Arial");
    Canvas->Font()->SetSize(8);
    Canvas->Font()->SetColor(clBlack);
    // Baseline and LineTop arrive in document coordinates and are shifted by the scroll offset
    // into canvas coordinates.
    Baseline -= YOff;
    LineTop -= YOff;

    int Top;
    switch (ImageAlign) {
    case TImageAlign::Middle:
        // Middle centres the image on the font's text: baseline 100, descent 3, tmHeight 16 and
        // ImageHeight 20 give 100 + 3 - 8 - 10 = 85. Without a font it is centred between the line
        // top and the baseline. Bottom sits on the baseline; every other alignment starts at the
        // line top.
        Top = FontObj ? Baseline + FontObj->Descent - FontObj->tmHeight / 2 - ImageHeight / 2
                      : LineTop + ((Baseline - LineTop) - ImageHeight) / 2;
        break;
    case TImageAlign::Bottom:
        Top = Baseline - ImageHeight;
        break;
    default:
        Top = LineTop;
        break;
    }

    const int F = Placeholder ? 4 : 0;
    const int Inset = F + (HasBorder ? 1 : 0);
    const int PX = SatAdd(X, Inset), PY = SatAdd(Top, Inset);
    // Hit tests use the picture's place even when a stand-in too small for its icon shows none.
    DrawX = PX;
    // DrawY goes back to document coordinates, as PtInImage compares against them.
    DrawY = SatAdd(PY, YOff);
    if (!(Placeholder && (ObjHeight <= 23 || ObjWidth <= 23)) && Picture) {
        try {
            HDC DC = Canvas->Handle();
            auto* Bitmap = dynamic_cast<TBitmap*>(Picture);
            const bool Stand = Picture == BrokenImageBitmap || Picture == ImagesOffBitmap;
            if (Bitmap && Transparent != TTransparency::None && PictureMask) {
                if (Picture == BrokenImageBitmap)
                    StretchDrawTransparent(DC, Bitmap, PictureMask, Bitmap->Height(), Bitmap->Width(), PY,
                                           PX);
                else
                    StretchDrawTransparent(DC, Bitmap, PictureMask, ObjHeight, ObjWidth, PY, PX);
            } else if (Bitmap && Stand) {
                StretchDrawBitmap(DC, Bitmap, PX, PY, Bitmap->Width(), Bitmap->Height());
            } else if (Bitmap) {
                StretchDrawBitmap(DC, Bitmap, PX, PY, ObjWidth, ObjHeight);
            } else if (TGIFImage* Gif = AsGif(Picture)) {
                // The document steps only the animations its last paint showed.
                Gif->Shown = true;
                Gif->SetVisible(true);
                Gif->Draw(Canvas, Doc, MyCell, PX, PY, ObjWidth, ObjHeight);
            } else if (TGraphic* Graphic = AsGraphic(Picture)) {
                Canvas->StretchDraw(Rect(PX, PY, SatAdd(PX, ObjWidth), SatAdd(PY, ObjHeight)), Graphic);
            }
        } catch (const std::exception&) {
            // The rest of the line still paints.
        }
    }

    const TColor Background = Doc ? Doc->Background : clWhite;
    auto DrawAlt = [&] {
        // The ALT text starts right of the 24-pixel icon area and is wrapped and clipped inside
        // the object's box.
        DrawWrapped(Canvas, SatAdd(X, 24), SatAdd(Top, F), Alt, SatAdd(Top, ObjHeight - 1),
                    SatAdd(X, ObjWidth - 2));
    };
    if (Placeholder && !HasBorder) {
        Canvas->Font()->SetColor(TextColor);
        DrawAlt();
        SunkenOutline(Canvas, X, Top, SatAdd(X, ObjWidth - 1), SatAdd(Top, ObjHeight - 1), Background);
    }
    if (HasBorder) {
        // The border and any ALT text take the link font's colour, or blue without a font object.
        // The rectangle spans ImageWidth x ImageHeight, which include the border pixels.
        const TColor LinkColor = FontObj ? FontObj->TheFont->Color() : clBlue;
        Canvas->Pen()->SetColor(LinkColor);
        Canvas->Font()->SetColor(LinkColor);
        if (Placeholder)
            DrawAlt();
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Rectangle(X, Top, SatAdd(X, ImageWidth), SatAdd(Top, ImageHeight));
    }
    Canvas->Font()->Assign(&SavedFont);
    Canvas->Brush()->SetStyle(SavedBrush);
}

// ---- TImageList ---------------------------------------------------------------------------------

namespace HtmlEngine {

TImageList::TImageList(const TImageList& Source)
{
    // Each image is copied through TImageObj's copy constructor, keeping the list's order.
    for (int I = 0; I < Source.Count(); ++I)
        Add(new TImageObj(*Source.Image(I)));
}

TImageList::~TImageList() = default;

TImageObj* TImageList::Image(int Index) const
{
    // An out-of-range index raises EListError instead of reading outside the vector.
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    return (*FImages)[static_cast<std::size_t>(Index)].get();
}

void TImageList::Add(TImageObj* Image)
{
    // The image is owned at once, so it is freed even if push_back throws.
    std::unique_ptr<TImageObj> Owned(Image);
    if (!FImages)
        FImages = std::make_unique<std::vector<std::unique_ptr<TImageObj>>>();
    FImages->push_back(std::move(Owned));
}

void TImageList::Clear()
{
    FImages.reset();
}

int TImageList::FirstAtOrAfter(int Pos) const
{
    // Images are added as the text grows, so their positions increase: a paragraph of thousands
    // of images is searched by halving.
    if (!FImages)
        return 0;
    // This finds the first image whose Pos is at or after Pos: positions 3, 7, 7, 12 and Pos 7
    // give index 1, and Pos 13 gives 4 (the count). It relies on positions never decreasing.
    const auto It =
        std::lower_bound(FImages->begin(), FImages->end(), Pos,
                         [](const std::unique_ptr<TImageObj>& Img, int P) { return Img->Pos < P; });
    return static_cast<int>(It - FImages->begin());
}

TImageObj* TImageList::FindImage(int Pos) const
{
    const int I = FirstAtOrAfter(Pos);
    // Only an image exactly at Pos counts; of several there, the first is returned.
    return I < Count() && Image(I)->Pos == Pos ? Image(I) : nullptr;
}

int TImageList::GetHeightAt(int Pos, TImageAlign& Align) const
{
    TImageObj* Img = FindImage(Pos);
    // -1 means no image at Pos; Align is then left untouched.
    if (!Img)
        return -1;
    Align = Img->ImageAlign;
    return Img->ImageHeight;
}

int TImageList::GetWidthAt(int Pos, TImageAlign& Align) const
{
    TImageObj* Img = FindImage(Pos);
    if (!Img)
        return -1;
    Align = Img->ImageAlign;
    return Img->ImageWidth;
}

int TImageList::GetImageCountAt(int Pos) const
{
    const int I = FirstAtOrAfter(Pos);
    // This is the distance to the next image: positions 3 and 7 with Pos 5 give 2. With no image
    // at or after Pos the result is 9999.
    return I < Count() ? Image(I)->Pos - Pos : 9999;
}

bool TImageList::PtInImage(int X, int Y, TFormControlObj*& FormControl, TMapItem*& MapItem, bool& MapFound,
                           bool& IsMap, int& Pos, int& YInImage, int& XInImage) const
{
    for (int I = 0; I < Count(); ++I) {
        TImageObj* Img = Image(I);
        // DrawX/DrawY are already inside a border, and ImageWidth/ImageHeight include its two
        // pixels, so 2 is taken off to test only the picture's area.
        const int Less = Img->HasBorder ? 2 : 0;
        if (X >= Img->DrawX && X < SatAdd(Img->DrawX, Img->ImageWidth - Less) && Y >= Img->DrawY &&
            Y < SatAdd(Img->DrawY, Img->ImageHeight - Less)) {
            XInImage = X - Img->DrawX;
            YInImage = Y - Img->DrawY;
            IsMap = Img->IsMap;
            Pos = Img->Pos;
            FormControl = Img->MyFormControl;
            MapFound = false;
            // The map is looked up by name in the document's map list; the first match wins, and
            // MapItem is left untouched when none matches.
            if (Img->UseMap && Img->ParentSectionList) {
                const TFreeList& Maps = Img->ParentSectionList->MapList;
                for (int M = 0; M < Maps.Count(); ++M) {
                    auto* Map = Maps.ItemAs<TMapItem>(M);
                    if (Map->MapName == Img->MapName) {
                        MapItem = Map;
                        MapFound = true;
                        break;
                    }
                }
            }
            // The first image in list order that holds the point decides, even when images
            // overlap.
            return true;
        }
    }
    return false;
}

} // namespace HtmlEngine
