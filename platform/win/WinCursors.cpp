// Cursors: the pointer's position and clipping, standard, resource and image cursors, and
// the icons' drawing.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Resources.h"
#include "platform/win/WinQueuePrivate.h"

using namespace win;

namespace {

// The record is owned by Cursors through a unique_ptr, so its address stays fixed when the vector
// grows; that address is used as the HCURSOR.
TCursorRec* NewCursor()
{
    WinSys().Cursor.Cursors.push_back(std::make_unique<TCursorRec>());
    return WinSys().Cursor.Cursors.back().get();
}

} // namespace

namespace win {

// Lookup runs in three steps: records made by NewCursor, then records already built from icon
// handles, and last a new record built from the icon handle's image and cached in Image under that
// handle. A null or unknown handle gives nullptr.
TCursorRec* FindCursor(HCURSOR Cursor)
{
    if (!Cursor)
        return nullptr;
    for (auto& C : WinSys().Cursor.Cursors)
        if (reinterpret_cast<HCURSOR>(C.get()) == Cursor)
            return C.get();
    auto It = WinSys().Cursor.Image.find(Cursor);
    if (It != WinSys().Cursor.Image.end())
        return It->second.get();
    std::shared_ptr<const TIconImage> Img = IconHandleImage(Cursor);
    if (!Img)
        return nullptr;
    auto Rec = std::make_unique<TCursorRec>();
    // A zero width or height still yields a 1x1 image, which stays transparent.
    Rec->Image = QImage(std::max(1, Img->Image.Width), std::max(1, Img->Image.Height), QImage::Format_ARGB32);
    Rec->Image.fill(Qt::transparent);
    for (int Y = 0; Y < Img->Image.Height; ++Y)
        for (int X = 0; X < Img->Image.Width; ++X) {
            std::size_t I = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Img->Image.Width) +
                            static_cast<std::size_t>(X);
            // Pixels past the end of a short Pixels vector are skipped and stay transparent.
            if (I < Img->Image.Pixels.size())
                Rec->Image.setPixel(X, Y, Img->Image.Pixels[I]);
        }
    Rec->HotSpot = POINT{Img->HotSpotX, Img->HotSpotY};
    TCursorRec* R = Rec.get();
    WinSys().Cursor.Image[Cursor] = std::move(Rec);
    return R;
}

} // namespace win

BOOL GetCursorPos(POINT* Point)
{
    if (!Point)
        return FALSE;
    *Point = WinSys().Input.Mouse;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    if (WinSys().Input.ClipOn) {
        // The upper bound is right - 1 because right is exclusive; the max keeps the bound at or
        // above left for empty or inverted rectangles, as std::clamp requires. For example, with
        // left = right = 10, X becomes 10.
        X = std::clamp<int>(X, WinSys().Input.Clip.left,
                            std::max(WinSys().Input.Clip.left, WinSys().Input.Clip.right - 1));
        Y = std::clamp<int>(Y, WinSys().Input.Clip.top,
                            std::max(WinSys().Input.Clip.top, WinSys().Input.Clip.bottom - 1));
    }
    WinSys().Input.Mouse = POINT{X, Y};
    return TRUE;
}

BOOL ClipCursor(const RECT* Rect)
{
    WinSys().Input.ClipOn = Rect != nullptr;
    if (Rect) {
        WinSys().Input.Clip = *Rect;
        // Moves the stored position inside the new clip at once.
        SetCursorPos(WinSys().Input.Mouse.x, WinSys().Input.Mouse.y);
    }
    return TRUE;
}

BOOL GetClipCursor(RECT* Rect)
{
    if (!Rect)
        return FALSE;
    *Rect = WinSys().Input.ClipOn
                ? WinSys().Input.Clip
                : Bounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE Instance, const char* Name)
{
    // A null instance with an integer name asks for a standard cursor. Ids not in Known give
    // nullptr, and each known id gets a single shared record cached in Standard.
    if (!Instance && IS_INTRESOURCE(Name)) {
        int Id = static_cast<int>(reinterpret_cast<std::uintptr_t>(Name));
        static const int Known[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                    32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
        if (std::find(std::begin(Known), std::end(Known), Id) == std::end(Known))
            return nullptr;
        auto It = WinSys().Cursor.Standard.find(Id);
        if (It != WinSys().Cursor.Standard.end())
            return It->second;
        TCursorRec* C = NewCursor();
        C->StandardId = Id;
        HCURSOR H = reinterpret_cast<HCURSOR>(C);
        WinSys().Cursor.Standard[Id] = H;
        return H;
    }
    if (!Name)
        return nullptr;
    TResourceId Id = IS_INTRESOURCE(Name)
                         ? TResourceId(static_cast<int>(reinterpret_cast<std::uintptr_t>(Name)))
                         : TResourceId(Name);
    // Resource cursors are cached by the id's string form, so repeated loads return the same
    // handle; a failed load is not cached.
    std::string Key = Id.ToString();
    auto It = WinSys().Cursor.Resource.find(Key);
    if (It != WinSys().Cursor.Resource.end())
        return It->second;
    try {
        TIconImage Img = LoadResourceCursor(Id);
        Img.IsCursor = true;
        HCURSOR H = CreateIconHandle(Img);
        if (H)
            WinSys().Cursor.Resource[Key] = H;
        return H;
    } catch (const std::exception&) {
        // Any std::exception thrown while loading or creating the cursor becomes a null handle.
        return nullptr;
    }
}

HCURSOR CreateCursorFromImage(int Width, int Height, const std::uint32_t* Pixels, int HotX, int HotY)
{
    // Each side must be between 1 and 1024 pixels.
    if (Width <= 0 || Height <= 0 || Width > 1024 || Height > 1024 || !Pixels)
        return nullptr;
    TIconImage Img;
    Img.Image.Width = Width;
    Img.Image.Height = Height;
    Img.Image.BitsPerPixel = 32;
    Img.Image.HasAlpha = true;
    Img.Image.Pixels.assign(Pixels,
                            Pixels + static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    Img.Mask.resize(Img.Image.Pixels.size());
    for (std::size_t I = 0; I < Img.Mask.size(); ++I)
        Img.Mask[I] = (Img.Image.Pixels[I] >> 24) < 128 ? 1 : 0;
    // The hot spot is clamped into the image: HotX 40 with Width 32 becomes 31.
    Img.HotSpotX = std::clamp(HotX, 0, Width - 1);
    Img.HotSpotY = std::clamp(HotY, 0, Height - 1);
    Img.IsCursor = true;
    return CreateIconHandle(Img);
}

BOOL DestroyCursor(HCURSOR Cursor)
{
    // Handles found in Cursors or Resource are never destroyed and give FALSE.
    for (auto& C : WinSys().Cursor.Cursors)
        if (reinterpret_cast<HCURSOR>(C.get()) == Cursor)
            return FALSE; // standard cursors are shared
    for (auto& [K, H] : WinSys().Cursor.Resource)
        if (H == Cursor)
            return FALSE; // so are cursors loaded from resources
    // The cached record and Current are cleared first so that later lookups and GetCursor don't
    // use the destroyed handle.
    WinSys().Cursor.Image.erase(Cursor);
    if (WinSys().Cursor.Current == Cursor)
        WinSys().Cursor.Current = nullptr;
    return DestroyIconHandle(Cursor) ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR Cursor)
{
    HCURSOR Old = WinSys().Cursor.Current;
    // ApplyCursor runs only when the cursor actually changes.
    if (Cursor != Old) {
        WinSys().Cursor.Current = Cursor;
        ApplyCursor();
    }
    return Old;
}

HCURSOR GetCursor()
{
    // Before any window set one, the cursor is the arrow.
    return WinSys().Cursor.Current ? WinSys().Cursor.Current : LoadCursor(nullptr, IDC_ARROW);
}

int ShowCursor(BOOL Show)
{
    // Each call moves the counter by one in either direction without bounds, always reapplies the
    // cursor, and returns the new count.
    WinSys().Cursor.ShowCount += Show ? 1 : -1;
    ApplyCursor();
    return WinSys().Cursor.ShowCount;
}

bool GetCursorHotSpot(HCURSOR Cursor, POINT* HotSpot, SIZE* Size)
{
    TCursorRec* C = FindCursor(Cursor);
    if (!C)
        return false;
    POINT H = C->HotSpot;
    SIZE S{C->Image.width(), C->Image.height()};
    // Standard records carry no image from NewCursor, so a fixed 32x32 size is reported instead.
    if (C->StandardId) {
        S = SIZE{32, 32};
        H = C->StandardId == 32513 ? POINT{16, 16} : POINT{0, 0}; // the I-beam is centred
    }
    if (HotSpot)
        *HotSpot = H;
    if (Size)
        *Size = S;
    return true;
}

int GetStandardCursorId(HCURSOR Cursor)
{
    TCursorRec* C = FindCursor(Cursor);
    // Gives 0 for unknown handles and for cursors that are not standard.
    return C ? C->StandardId : 0;
}

BOOL GetIconInfo(HICON Icon, ICONINFO* Info)
{
    if (!Info)
        return FALSE;
    QImage Image;
    POINT Hot{0, 0};
    bool IsIcon = true;
    if (TCursorRec* C = FindCursor(Icon)) {
        std::shared_ptr<const TIconImage> Stored = IconHandleImage(Icon);
        // With no stored image, which is the case for standard cursors, the handle counts as a
        // cursor.
        IsIcon = Stored ? !Stored->IsCursor : false;
        GetCursorHotSpot(Icon, &Hot, nullptr);
        if (C->StandardId) {
            // A plain arrow shape stands for every standard cursor.
            Image = QImage(32, 32, QImage::Format_ARGB32);
            Image.fill(Qt::transparent);
            // Rows 0 to 18 widen by one pixel every two rows, capped at 12 columns. The left edge,
            // right edge and bottom row are black and the inside is white; row 10, for example,
            // spans X 0 to 6 with black at 0 and 6.
            for (int Y = 0; Y < 19; ++Y)
                for (int X = 0; X <= Y / 2 + 1 && X < 12; ++X)
                    Image.setPixel(X, Y, (X == 0 || X == Y / 2 + 1 || Y == 18) ? 0xFF000000u : 0xFFFFFFFFu);
        } else {
            Image = C->Image;
        }
    } else {
        return FALSE;
    }
    // Mask is white where a pixel is transparent and black where it is opaque; Color is black
    // under transparent pixels and otherwise keeps the pixel with full alpha.
    QImage Mask(Image.size(), QImage::Format_RGB32);
    QImage Color(Image.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            QRgb P = Image.pixel(X, Y);
            bool Transparent = qAlpha(P) < 128;
            Mask.setPixel(X, Y, Transparent ? 0xFFFFFFFFu : 0xFF000000u);
            Color.setPixel(X, Y, Transparent ? 0xFF000000u : (P | 0xFF000000u));
        }
    Info->fIcon = IsIcon ? TRUE : FALSE;
    Info->xHotspot = static_cast<DWORD>(Hot.x);
    Info->yHotspot = static_cast<DWORD>(Hot.y);
    Info->hbmMask = gdi::CreateBitmapFromImage(Mask, true);
    Info->hbmColor = gdi::CreateBitmapFromImage(Color, false);
    return TRUE;
}

namespace win {

int CursorShowCount()
{
    return WinSys().Cursor.ShowCount;
}

} // namespace win

BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height, UINT, HBRUSH Background, UINT)
{
    std::shared_ptr<const TIconImage> Img = IconHandleImage(Icon);
    if (!Img || !DC)
        return FALSE;
    if (Background) {
        // A zero width or height falls back to the icon's own size for the background rectangle.
        RECT R = Bounds(X, Y, Width ? Width : Img->Image.Width, Height ? Height : Img->Image.Height);
        FillRect(DC, &R, Background);
    }
    DrawIconImage(DC, X, Y, *Img, Width, Height);
    return TRUE;
}

BOOL DrawIcon(HDC DC, int X, int Y, HICON Icon)
{
    return DrawIconEx(DC, X, Y, Icon, 0, 0, 0, nullptr, 0);
}
