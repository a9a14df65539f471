// Regions and the clipping of device contexts.
#include "platform/graphics/GdiObjectsPrivate.h"

#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace gdi {

// The visible area of a device context in surface coordinates: the whole painter or target area,
// cut down by the system clip and then by the selected clip, both of which are stored without the
// context's Origin and shifted by it here. A context with neither painter nor target starts from
// an empty rectangle, so its region is empty and callers report NULLREGION.
QRegion ClipRegion(const TDc* Dc)
{
    QRect Bounds;
    if (Dc->Painter)
        Bounds = QRect(0, 0, Dc->Caps.Width, Dc->Caps.Height);
    else if (Dc->Target)
        Bounds = QRect(QPoint(0, 0), Dc->Target->size());
    QRegion R(Bounds);
    if (Dc->SystemClip)
        R &= Dc->SystemClip->translated(Dc->Origin);
    if (Dc->St.Clip)
        R &= Dc->St.Clip->translated(Dc->Origin);
    return R;
}

} // namespace gdi

using namespace gdi;

namespace {

// Maps a region to the GDI result codes: no rectangles is NULLREGION, exactly one rectangle is
// SIMPLEREGION, and any more is COMPLEXREGION.
int RegionType(const QRegion& R)
{
    if (R.isEmpty())
        return NULLREGION;
    return R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Maps two logical corners to device space and builds the rectangle between them with GDI's
// exclusive right and bottom edges. QRect's point constructor takes an inclusive bottom-right
// corner, hence the -1. Corners mapping to (10,20) and (30,40), in either order, give a 20 by 20
// region from (10,20) to (29,39). min and max keep the result right when the mapping flips an
// axis.
QRegion DeviceRect(const TDc* Dc, int L, int T, int R, int B)
{
    QPoint A = ToDevice(Dc, L, T), C = ToDevice(Dc, R, B);
    return QRegion(QRect(QPoint(std::min(A.x(), C.x()), std::min(A.y(), C.y())),
                         QPoint(std::max(A.x(), C.x()) - 1, std::max(A.y(), C.y()) - 1)));
}

// A square from -2^28 to 2^28 on each axis that stands for "no clip" whenever a clip has to be
// combined with something. ANDing a region with it leaves the region as it is, and subtracting a
// region from it leaves everything else. It is built once, on first use, and shared.
const QRegion& Everything()
{
    static const QRegion All(QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29));
    return All;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Regions

namespace {
// A rectangle's region, its edges held within reach of any surface so its size fits an int.
QRegion RectRegion(int Left, int Top, int Right, int Bottom)
{
    const int L = Saturate(std::min(Left, Right)), R = Saturate(std::max(Left, Right));
    const int T = Saturate(std::min(Top, Bottom)), B = Saturate(std::max(Top, Bottom));
    // The edges are sorted first, so (10, 0, 0, 10) gives the same 10 by 10 region as (0, 0, 10,
    // 10). Equal edges give an empty region rather than one of zero width.
    return R > L && B > T ? QRegion(L, T, R - L, B - T) : QRegion();
}
} // namespace

// The region is registered even when the rectangle is empty, so an empty rectangle still yields a
// usable handle.
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom)
{
    EnsureInit();
    auto* R = new TRegion;
    R->Rgn = RectRegion(Left, Top, Right, Bottom);
    return Register(R);
}
HRGN CreateRectRgnIndirect(const RECT* Rect)
{
    return Rect ? CreateRectRgn(Rect->left, Rect->top, Rect->right, Rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom)
{
    EnsureInit();
    auto* R = new TRegion;
    if (Left > Right)
        std::swap(Left, Right);
    if (Top > Bottom)
        std::swap(Top, Bottom);
    // The edges are swapped into order before the size test, so reversed rectangles work, and a
    // zero width or height leaves the region empty. Qt's Ellipse region is the ellipse inscribed
    // in the rectangle.
    if (Right > Left && Bottom > Top)
        R->Rgn = QRegion(QRect(Left, Top, Right - Left, Bottom - Top), QRegion::Ellipse);
    return Register(R);
}
HRGN CreateEllipticRgnIndirect(const RECT* Rect)
{
    return Rect ? CreateEllipticRgn(Rect->left, Rect->top, Rect->right, Rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int Width, int Height)
{
    EnsureInit();
    if (Left > Right)
        std::swap(Left, Right);
    if (Top > Bottom)
        std::swap(Top, Bottom);
    auto* R = new TRegion;
    if (Right > Left && Bottom > Top) {
        QPainterPath Path;
        // The corner radii are half of Width and Height, with their signs ignored. The path is
        // flattened to a polygon with integer points, so curved edges come out as steps.
        Path.addRoundedRect(QRectF(Left, Top, Right - Left, Bottom - Top), std::abs(Width) / 2.0,
                            std::abs(Height) / 2.0);
        R->Rgn = QRegion(Path.toFillPolygon().toPolygon());
    }
    return Register(R);
}

// Each polygon takes the next Counts[I] points. A negative count takes none, and a polygon of
// fewer than three points is skipped but still uses up its points. Polygons are XORed into the
// result, so wherever two polygons overlap, the overlap is left out; FillMode applies within each
// polygon only. A null Points or Counts gives an empty region.
HRGN CreatePolyPolygonRgn(const POINT* Points, const int* Counts, int Polygons, int FillMode)
{
    EnsureInit();
    auto* R = new TRegion;
    const POINT* P = Points;
    for (int I = 0; Points && Counts && I < Polygons; ++I) {
        QPolygon Poly;
        for (int J = 0; J < Counts[I]; ++J)
            Poly << QPoint(P[J].x, P[J].y);
        P += std::max(Counts[I], 0);
        if (Poly.size() >= 3)
            R->Rgn = R->Rgn.xored(QRegion(Poly, FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
    }
    return Register(R);
}
HRGN CreatePolygonRgn(const POINT* Points, int Count, int FillMode)
{
    // The address of its own Count serves as a one-entry count array.
    return CreatePolyPolygonRgn(Points, &Count, 1, FillMode);
}

int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode)
{
    TRegion* D = LookupAs<TRegion>(Dest, TKind::Region);
    TRegion* A = LookupAs<TRegion>(Src1, TKind::Region);
    TRegion* B = LookupAs<TRegion>(Src2, TKind::Region);
    // Src2 is needed by every mode except RGN_COPY. Each result is built as a new QRegion before
    // it is assigned, so Dest may be the same handle as either source. An unknown mode leaves Dest
    // unchanged.
    if (!D || !A || (Mode != RGN_COPY && !B))
        return ERROR;
    switch (Mode) {
    case RGN_AND:
        D->Rgn = A->Rgn & B->Rgn;
        break;
    case RGN_OR:
        D->Rgn = A->Rgn | B->Rgn;
        break;
    case RGN_XOR:
        D->Rgn = A->Rgn ^ B->Rgn;
        break;
    case RGN_DIFF:
        D->Rgn = A->Rgn - B->Rgn;
        break;
    case RGN_COPY:
        D->Rgn = A->Rgn;
        break;
    default:
        return ERROR;
    }
    return RegionType(D->Rgn);
}

BOOL SetRectRgn(HRGN Region, int Left, int Top, int Right, int Bottom)
{
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    if (!R)
        return FALSE;
    R->Rgn = RectRegion(Left, Top, Right, Bottom);
    return TRUE;
}

int OffsetRgn(HRGN Region, int DX, int DY)
{
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    if (!R)
        return ERROR;
    R->Rgn.translate(DX, DY);
    return RegionType(R->Rgn);
}

int GetRgnBox(HRGN Region, RECT* Rect)
{
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    if (!R || !Rect)
        return ERROR;
    const QRect B = R->Rgn.boundingRect();
    *Rect = R->Rgn.isEmpty() ? RECT{} : RECT{B.left(), B.top(), B.left() + B.width(), B.top() + B.height()};
    return RegionType(R->Rgn);
}

BOOL EqualRgn(HRGN A, HRGN B)
{
    TRegion* Ra = LookupAs<TRegion>(A, TKind::Region);
    TRegion* Rb = LookupAs<TRegion>(B, TKind::Region);
    // Equal means the two regions cover the same pixels; a bad handle on either side gives FALSE.
    return Ra && Rb && Ra->Rgn == Rb->Rgn;
}

BOOL PtInRegion(HRGN Region, int X, int Y)
{
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    return R && R->Rgn.contains(QPoint(X, Y));
}

BOOL RectInRegion(HRGN Region, const RECT* Rect)
{
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    // A rectangle with no area never counts as inside, even if it lies within the region.
    if (!R || !Rect || Rect->right <= Rect->left || Rect->bottom <= Rect->top)
        return FALSE;
    return R->Rgn.intersects(
        QRect(Rect->left, Rect->top, Rect->right - Rect->left, Rect->bottom - Rect->top));
}

// ---------------------------------------------------------------------------------------------
// Clipping

int ExtSelectClipRgn(HDC DC, HRGN Region, int Mode)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return ERROR;
    // A null Region is allowed only with RGN_COPY, where it removes the selected clip. A handle
    // that is not a region is an error.
    TRegion* R = Region ? LookupAs<TRegion>(Region, TKind::Region) : nullptr;
    if (Region && !R)
        return ERROR;
    if (!R) {
        if (Mode != RGN_COPY)
            return ERROR;
        Dc->St.Clip.reset();
    } else {
        // With no clip selected, the current clip counts as the whole plane, so RGN_AND makes
        // Region the clip and RGN_DIFF leaves everything except Region. The region is taken as it
        // stands, in the same coordinates St.Clip is kept in, without Origin.
        const QRegion Cur = Dc->St.Clip ? *Dc->St.Clip : Everything();
        switch (Mode) {
        case RGN_AND:
            Dc->St.Clip = Cur & R->Rgn;
            break;
        case RGN_OR:
            Dc->St.Clip = Cur | R->Rgn;
            break;
        case RGN_XOR:
            Dc->St.Clip = Cur ^ R->Rgn;
            break;
        case RGN_DIFF:
            Dc->St.Clip = Cur - R->Rgn;
            break;
        case RGN_COPY:
            Dc->St.Clip = R->Rgn;
            break;
        default:
            return ERROR;
        }
    }
    // The result describes the clip as it now takes effect, bounded by the surface and the system
    // clip, not St.Clip alone.
    return RegionType(ClipRegion(Dc));
}
int SelectClipRgn(HDC DC, HRGN Region)
{
    return ExtSelectClipRgn(DC, Region, RGN_COPY);
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return ERROR;
    const QRegion R = DeviceRect(Dc, Left, Top, Right, Bottom);
    // When no clip is selected, the first intersection simply makes the rectangle the clip.
    Dc->St.Clip = Dc->St.Clip ? (*Dc->St.Clip & R) : R;
    return RegionType(ClipRegion(Dc));
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return ERROR;
    const QRegion R = DeviceRect(Dc, Left, Top, Right, Bottom);
    // Excluding a rectangle from no clip starts from the whole plane, so the clip becomes
    // everything except the rectangle.
    Dc->St.Clip = (Dc->St.Clip ? *Dc->St.Clip : Everything()) - R;
    return RegionType(ClipRegion(Dc));
}

int OffsetClipRgn(HDC DC, int DX, int DY)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return ERROR;
    // Offsets come in logical units and are scaled to device lengths. With no clip selected,
    // nothing moves.
    if (Dc->St.Clip)
        Dc->St.Clip->translate(ScaleLengthX(Dc, DX), ScaleLengthY(Dc, DY));
    return RegionType(ClipRegion(Dc));
}

int GetClipBox(HDC DC, RECT* Rect)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || !Rect)
        return ERROR;
    const QRegion R = ClipRegion(Dc);
    if (R.isEmpty()) {
        *Rect = RECT{};
        return NULLREGION;
    }
    // The bounds have Origin taken back off and are then mapped to logical units. The far corner
    // uses left + width to get an exclusive edge, and min and max reorder the corners if the
    // mapping flips an axis.
    const QRect B = R.boundingRect().translated(-Dc->Origin);
    const QPoint A = DeviceToLogical(Dc, B.left(), B.top());
    const QPoint C = DeviceToLogical(Dc, B.left() + B.width(), B.top() + B.height());
    *Rect =
        RECT{std::min(A.x(), C.x()), std::min(A.y(), C.y()), std::max(A.x(), C.x()), std::max(A.y(), C.y())};
    return RegionType(R);
}

int GetClipRgn(HDC DC, HRGN Region)
{
    TDc* Dc = DcOf(DC);
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    if (!Dc || !R)
        return -1;
    // 0 means no clip is selected and leaves Region unchanged. 1 means Region now holds the
    // selected clip without Origin, the system clip or the surface bounds. -1 means a bad handle.
    if (!Dc->St.Clip)
        return 0;
    R->Rgn = *Dc->St.Clip;
    return 1;
}

BOOL PtVisible(HDC DC, int X, int Y)
{
    TDc* Dc = DcOf(DC);
    // The point is mapped with ToSurface, the same coordinates ClipRegion works in.
    return Dc && ClipRegion(Dc).contains(ToSurface(Dc, X, Y));
}

BOOL RectVisible(HDC DC, const RECT* Rect)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || !Rect)
        return FALSE;
    // Any overlap with the visible area counts; the rectangle does not have to be wholly visible.
    return ClipRegion(Dc).intersects(RectToSurface(Dc, Rect->left, Rect->top, Rect->right, Rect->bottom));
}
