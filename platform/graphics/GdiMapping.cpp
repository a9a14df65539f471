// Coordinate mapping: logical to device and surface coordinates, the mapping modes, origins
// and extents.
#include "platform/graphics/GdiObjectsPrivate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gdi {

// True when logical-to-device mapping has no scaling: MM_TEXT, or window and viewport extents
// equal on each axis, signs included. The origins are not compared, so a translation may still
// apply.
bool IsIdentityScale(const TDc* Dc)
{
    const TDcState& S = Dc->St;
    return S.MapMode == MM_TEXT || (S.WindowExt.cx == S.ViewportExt.cx && S.WindowExt.cy == S.ViewportExt.cy);
}

namespace {

// Device coordinates without saturation; scaled ones far beyond any use are held at 2^52.
TExactPoint ToDeviceExact(const TDc* Dc, qint64 X, qint64 Y)
{
    const TDcState& S = Dc->St;
    // MM_TEXT is a pure translation done in integers, with no rounding; the result may exceed int
    // and is saturated later by the caller.
    if (S.MapMode == MM_TEXT)
        return {X - S.WindowOrg.x + S.ViewportOrg.x, Y - S.WindowOrg.y + S.ViewportOrg.y};
    // The clamp keeps llround within qint64 and within the range where a double holds every
    // integer exactly.
    constexpr double Limit = double(qint64(1) << 52);
    // The offset from the window origin is scaled by viewport extent over window extent; a zero
    // window extent divides by 1 rather than failing. Example: MM_LOMETRIC at 96 dpi gives window
    // extent 254 and viewport extent (96, -96), so logical (254, 254) with both origins at zero
    // maps to device (96, -96).
    const double Dx = double(X - S.WindowOrg.x) * S.ViewportExt.cx / (S.WindowExt.cx ? S.WindowExt.cx : 1);
    const double Dy = double(Y - S.WindowOrg.y) * S.ViewportExt.cy / (S.WindowExt.cy ? S.WindowExt.cy : 1);
    return {std::llround(std::clamp(Dx, -Limit, Limit)) + S.ViewportOrg.x,
            std::llround(std::clamp(Dy, -Limit, Limit)) + S.ViewportOrg.y};
}

} // namespace

// Clamps V to -Limit..Limit and narrows it to int; the narrowing keeps the value only when Limit
// does not exceed the int range.
int Saturate(qint64 V, qint64 Limit)
{
    return int(std::clamp(V, -Limit, Limit));
}

TExactPoint ToSurfaceExact(const TDc* Dc, qint64 X, qint64 Y)
{
    // The DC's Origin, the offset of its device space within the target surface, is added in 64
    // bits, before any saturation.
    const TExactPoint D = ToDeviceExact(Dc, X, Y);
    return {D.X + Dc->Origin.x(), D.Y + Dc->Origin.y()};
}

QPoint ToDevice(const TDc* Dc, qint64 X, qint64 Y)
{
    // Saturates with Saturate's default limit, whereas LPtoDP and DeviceToLogical saturate to the
    // full int range.
    const TExactPoint D = ToDeviceExact(Dc, X, Y);
    return QPoint(Saturate(D.X), Saturate(D.Y));
}

QPoint DeviceToLogical(const TDc* Dc, int X, int Y)
{
    const TDcState& S = Dc->St;
    constexpr qint64 IntLimit = std::numeric_limits<int>::max();
    // The inverse of ToDeviceExact: the viewport origin is removed, the offset is scaled by window
    // extent over viewport extent, and the window origin is added back.
    if (S.MapMode == MM_TEXT)
        return QPoint(Saturate(qint64(X) - S.ViewportOrg.x + S.WindowOrg.x, IntLimit),
                      Saturate(qint64(Y) - S.ViewportOrg.y + S.WindowOrg.y, IntLimit));
    // A zero viewport extent divides by 1. Example: MM_LOMETRIC at 96 dpi maps device (96, -96)
    // back to logical (254, 254).
    const double Lx =
        double(qint64(X) - S.ViewportOrg.x) * S.WindowExt.cx / (S.ViewportExt.cx ? S.ViewportExt.cx : 1);
    const double Ly =
        double(qint64(Y) - S.ViewportOrg.y) * S.WindowExt.cy / (S.ViewportExt.cy ? S.ViewportExt.cy : 1);
    // The scaled offset is held at 2^40 so that adding the window origin cannot overflow qint64
    // before the result is saturated to int.
    constexpr double Limit = double(qint64(1) << 40);
    return QPoint(Saturate(std::llround(std::clamp(Lx, -Limit, Limit)) + S.WindowOrg.x, IntLimit),
                  Saturate(std::llround(std::clamp(Ly, -Limit, Limit)) + S.WindowOrg.y, IntLimit));
}

QPoint ToSurface(const TDc* Dc, qint64 X, qint64 Y)
{
    const TExactPoint P = ToSurfaceExact(Dc, X, Y);
    return QPoint(Saturate(P.X), Saturate(P.Y));
}

QRect RectToSurface(const TDc* Dc, qint64 Left, qint64 Top, qint64 Right, qint64 Bottom)
{
    // Both corners are mapped and then ordered, since a negative extent flips an axis: under
    // MM_LOMETRIC at 96 dpi, logical top 0 and bottom 254 land at y 0 and -96, giving T = -96 and
    // Bo = 0.
    const QPoint A = ToSurface(Dc, Left, Top), B = ToSurface(Dc, Right, Bottom);
    const int L = std::min(A.x(), B.x()), R = std::max(A.x(), B.x());
    const int T = std::min(A.y(), B.y()), Bo = std::max(A.y(), B.y());
    return QRect(L, T, R - L, Bo - T);
}

QRectF RectToSurfaceF(const TDc* Dc, qint64 Left, qint64 Top, qint64 Right, qint64 Bottom)
{
    // Uses the unsaturated 64-bit corners, so a rectangle reaching past the int range keeps its
    // true edges in double precision; the two-point QRectF constructor puts the right and bottom
    // edges exactly on the mapped corners.
    const TExactPoint A = ToSurfaceExact(Dc, Left, Top), B = ToSurfaceExact(Dc, Right, Bottom);
    return QRectF(QPointF(double(std::min(A.X, B.X)), double(std::min(A.Y, B.Y))),
                  QPointF(double(std::max(A.X, B.X)), double(std::max(A.Y, B.Y))));
}

int ScaleLengthX(const TDc* Dc, int L)
{
    const TDcState& S = Dc->St;
    // In MM_TEXT, or with a zero window extent, the length comes back unchanged, sign included;
    // otherwise the result is a magnitude and is never negative.
    if (S.MapMode == MM_TEXT || !S.WindowExt.cx)
        return L;
    // The scaled length is capped at 1e12 before rounding. Example: MM_TWIPS at 96 dpi gives
    // window extent 1440 and viewport extent 96, so L = 1440 becomes 96.
    return Saturate(std::llround(std::min(std::abs(double(L) * S.ViewportExt.cx / S.WindowExt.cx), 1e12)));
}
int ScaleLengthY(const TDc* Dc, int L)
{
    const TDcState& S = Dc->St;
    if (S.MapMode == MM_TEXT || !S.WindowExt.cy)
        return L;
    return Saturate(std::llround(std::min(std::abs(double(L) * S.ViewportExt.cy / S.WindowExt.cy), 1e12)));
}

namespace {

// Under MM_ISOTROPIC, shrinks whichever viewport extent gives the larger scale so that both axes
// share the smaller one. Each extent keeps its sign, and the window extent is not changed.
void FixIsotropic(TDc* Dc)
{
    if (Dc->St.MapMode != MM_ISOTROPIC)
        return;
    SIZE& We = Dc->St.WindowExt;
    SIZE& Ve = Dc->St.ViewportExt;
    // A zero window extent would divide by zero, so the viewport is left as it is.
    if (!We.cx || !We.cy)
        return;
    const double Sx = double(std::abs(Ve.cx)) / std::abs(We.cx);
    const double Sy = double(std::abs(Ve.cy)) / std::abs(We.cy);
    // Example: window extent (100, 100) and viewport extent (400, 200) give Sx = 4 and Sy = 2, so
    // Ve.cx becomes round(2 * 100) = 200.
    if (Sx > Sy)
        Ve.cx = LONG(std::lround(Sy * std::abs(We.cx))) * (Ve.cx < 0 ? -1 : 1);
    else if (Sy > Sx)
        Ve.cy = LONG(std::lround(Sx * std::abs(We.cy))) * (Ve.cy < 0 ? -1 : 1);
}

} // namespace

} // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Mapping

int SetMapMode(HDC DC, int Mode)
{
    TDc* Dc = DcOf(DC);
    // A mode outside MM_TEXT..MM_ANISOTROPIC, or an unknown DC, returns 0 and changes nothing.
    if (!Dc || Mode < MM_TEXT || Mode > MM_ANISOTROPIC)
        return 0;
    const int Old = Dc->St.MapMode;
    TDcState& S = Dc->St;
    S.MapMode = Mode;
    const int Dx = DpiX(Dc), Dy = DpiY(Dc);
    // In metric modes, Units logical units map to DpiX device pixels horizontally and DpiY
    // vertically; the negative vertical viewport extent makes logical y grow upward.
    auto Metric = [&](int Units) {
        S.WindowExt = SIZE{Units, Units};
        S.ViewportExt = SIZE{Dx, -Dy};
    };
    switch (Mode) {
    case MM_TEXT:
        S.WindowExt = S.ViewportExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC:
        Metric(254);
        break;
    case MM_HIMETRIC:
        Metric(2540);
        break;
    case MM_LOENGLISH:
        Metric(100);
        break;
    case MM_HIENGLISH:
        Metric(1000);
        break;
    case MM_TWIPS:
        Metric(1440);
        break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // Switching to a scalable mode from MM_TEXT starts at 1:1; from a metric mode the metric
        // extents are kept. The origins are not touched here.
        if (Old == MM_TEXT)
            S.WindowExt = S.ViewportExt = SIZE{1, 1};
        break;
    }
    return Old;
}
int GetMapMode(HDC DC)
{
    TDc* Dc = DcOf(DC);
    return Dc ? Dc->St.MapMode : 0;
}

// Generates the Set, Get and Offset functions for one POINT field of the DC state. Set and Offset
// write the old value only when Old is non-null; Get fails on a null Org.
#define TW_POINT_ATTR(Name, Field)                                                                           \
    BOOL Set##Name##Ex(HDC DC, int X, int Y, POINT* Old)                                                     \
    {                                                                                                        \
        TDc* Dc = DcOf(DC);                                                                                  \
        if (!Dc)                                                                                             \
            return FALSE;                                                                                    \
        if (Old)                                                                                             \
            *Old = Dc->St.Field;                                                                             \
        Dc->St.Field = POINT{X, Y};                                                                          \
        return TRUE;                                                                                         \
    }                                                                                                        \
    BOOL Get##Name##Ex(HDC DC, POINT* Org)                                                                   \
    {                                                                                                        \
        TDc* Dc = DcOf(DC);                                                                                  \
        if (!Dc || !Org)                                                                                     \
            return FALSE;                                                                                    \
        *Org = Dc->St.Field;                                                                                 \
        return TRUE;                                                                                         \
    }                                                                                                        \
    BOOL Offset##Name##Ex(HDC DC, int DX, int DY, POINT* Old)                                                \
    {                                                                                                        \
        TDc* Dc = DcOf(DC);                                                                                  \
        if (!Dc)                                                                                             \
            return FALSE;                                                                                    \
        if (Old)                                                                                             \
            *Old = Dc->St.Field;                                                                             \
        Dc->St.Field.x += DX;                                                                                \
        Dc->St.Field.y += DY;                                                                                \
        return TRUE;                                                                                         \
    }

TW_POINT_ATTR(ViewportOrg, ViewportOrg)
TW_POINT_ATTR(WindowOrg, WindowOrg)

namespace {
// The viewport and window extents: set only in the scalable mapping modes (elsewhere the call
// answers the old extent and changes nothing), never to zero.
BOOL SetExtent(HDC DC, SIZE TDcState::*Extent, int X, int Y, SIZE* Old)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return FALSE;
    if (Old)
        *Old = Dc->St.*Extent;
    if (Dc->St.MapMode != MM_ISOTROPIC && Dc->St.MapMode != MM_ANISOTROPIC)
        return TRUE;
    // A zero component is refused with FALSE, after Old has already been written.
    if (!X || !Y)
        return FALSE;
    Dc->St.*Extent = SIZE{X, Y};
    // Each successful set rebalances the viewport extent under MM_ISOTROPIC, even when the window
    // extent was the one set. The result therefore depends on call order: the later call adjusts
    // the viewport using the extents stored at that moment.
    FixIsotropic(Dc);
    return TRUE;
}
// Reads the extent in every mapping mode, including those in which SetExtent leaves it unchanged.
BOOL GetExtent(HDC DC, SIZE TDcState::*Extent, SIZE* Ext)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || !Ext)
        return FALSE;
    *Ext = Dc->St.*Extent;
    return TRUE;
}
} // namespace

BOOL SetViewportExtEx(HDC DC, int X, int Y, SIZE* Old)
{
    return SetExtent(DC, &TDcState::ViewportExt, X, Y, Old);
}
BOOL GetViewportExtEx(HDC DC, SIZE* Ext)
{
    return GetExtent(DC, &TDcState::ViewportExt, Ext);
}
BOOL SetWindowExtEx(HDC DC, int X, int Y, SIZE* Old)
{
    return SetExtent(DC, &TDcState::WindowExt, X, Y, Old);
}
BOOL GetWindowExtEx(HDC DC, SIZE* Ext)
{
    return GetExtent(DC, &TDcState::WindowExt, Ext);
}

BOOL LPtoDP(HDC DC, POINT* Points, int Count)
{
    TDc* Dc = DcOf(DC);
    // A Count of zero or below succeeds without touching Points; a null array is refused only when
    // there is something to convert.
    if (!Dc || (!Points && Count > 0))
        return FALSE;
    for (int I = 0; I < Count; ++I) {
        // Points are converted in place, each saturated to the full int range.
        const TExactPoint P = ToDeviceExact(Dc, Points[I].x, Points[I].y);
        constexpr qint64 IntLimit = std::numeric_limits<int>::max();
        Points[I] = POINT{Saturate(P.X, IntLimit), Saturate(P.Y, IntLimit)};
    }
    return TRUE;
}
BOOL DPtoLP(HDC DC, POINT* Points, int Count)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || (!Points && Count > 0))
        return FALSE;
    for (int I = 0; I < Count; ++I) {
        const QPoint P = DeviceToLogical(Dc, Points[I].x, Points[I].y);
        Points[I] = POINT{P.x(), P.y()};
    }
    return TRUE;
}
// Returns the DC's surface Origin, the offset set by SetDCOrigin, not the window or viewport
// origin.
BOOL GetDCOrgEx(HDC DC, POINT* Org)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || !Org)
        return FALSE;
    *Org = POINT{Dc->Origin.x(), Dc->Origin.y()};
    return TRUE;
}
