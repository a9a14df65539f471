// Painting: update regions, WM_PAINT and BeginPaint, window DCs over each window's backing
// image, scrolling, the window-update lock, carets, the standard non-client look, window
// scroll bars, composing windows for display and capture, and the desktop overlay.
#include "platform/qt/WinState.h"
#include "platform/win/ScrollGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

using namespace win;

namespace {

// One device context handed out by GetDC, GetWindowDC, GetDCEx, BeginPaint or for the desktop. It
// stays in gOpenDCs until ReleaseDC finds it by handle, so that what was drawn can be shown and
// the DC can be repointed when its window's image moves or goes away.
struct TOpenDC {
    HDC DC = nullptr;
    HWND Wnd = nullptr;
    bool Desktop = false;
    // The most the DC can change (window coordinates), and the surface's cache key when it was
    // got: a DC got only to measure leaves the key as it was, and nothing needs showing again.
    QRegion Reach;
    qint64 SurfaceKey = 0;
};
// Every DC still open. ReleaseDC removes one by handle, ForgetWindowDCs and SurfaceReallocated
// walk it by window, and ResetPaintState deletes them all.
std::vector<TOpenDC> gOpenDCs;
// The one window LockWindowUpdate holds, or null when none is locked; UpdateWindow skips painting
// any window IsLocked reports under it.
HWND gLocked = nullptr;
const uchar* gOverlayZeros = nullptr; // the pixels of a blank desktop overlay
TCaretState gCaret;
// Caret blink half-period in milliseconds; 0 keeps the caret on. ResetPaintState puts it back to
// 530.
UINT gBlinkTime = 530;
// ForgetWindowDCs points a destroyed window's open DCs at this 1x1 image, so drawing through them
// afterwards lands here and not in the window's released surface.
QImage gDeadImage(1, 1, QImage::Format_RGB32);

// Client rectangle in client coordinates with its origin at 0,0; invalidation and painting clip to
// it.
QRegion ClientArea(const TWindow* W)
{
    return QRegion(0, 0, W->ClientWidth(), W->ClientHeight());
}
// RECT keeps right and bottom exclusive, so {10,20,30,50} becomes a 20x30 rectangle at 10,20.
QRect ToQRect(const RECT& R)
{
    return QRect(R.left, R.top, R.right - R.left, R.bottom - R.top);
}
RECT ToRect(const QRect& R)
{
    return Bounds(R.x(), R.y(), R.width(), R.height());
}

// Maps a region onto the GDI return codes: empty gives NULLREGION, one rectangle SIMPLEREGION,
// more COMPLEXREGION.
int RegionType(const QRegion& R)
{
    if (R.isEmpty())
        return NULLREGION;
    return R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Overwrites the caller's region with R through a temporary handle that is deleted at once; a null
// destination is ignored.
void CopyToHrgn(HRGN Dest, const QRegion& R)
{
    if (!Dest)
        return;
    HRGN Tmp = gdi::CreateRgnFromQRegion(R);
    CombineRgn(Dest, Tmp, nullptr, RGN_COPY);
    DeleteObject(Tmp);
}

// Device coordinates start at the window's top-left when WholeWindow, else at the client's; the
// image may start elsewhere (SurfaceAt), so the DC origin is the difference: client at 4,30 and
// SurfaceAt 0,0 give origin 4,30. ExtraClip is applied only when HasExtra, subtracted when Exclude
// and intersected otherwise.
HDC OpenWindowDC(TWindow* W, bool WholeWindow, const QRegion& ExtraClip, bool HasExtra, bool Exclude)
{
    EnsureSurface(W);
    const QPoint DeviceAt = WholeWindow ? QPoint(0, 0) : QPoint(W->Client.left, W->Client.top);
    QPoint Origin = DeviceAt - W->SurfaceAt;
    QRegion Clip = WholeWindow ? QRegion(0, 0, W->Width(), W->Height()) : ClientArea(W);
    if (HasExtra)
        Clip = Exclude ? Clip - ExtraClip : Clip & ExtraClip;
    if (Clip.isEmpty())
        Clip = QRegion(-2, -2, 1, 1); // nothing visible, yet not "no clip"
    HDC DC = gdi::CreateImageDC(&W->Surface, Origin, Clip);
    // Reach is stored in window coordinates (the device clip shifted by DeviceAt), and the cache
    // key taken now lets ReleaseDC tell whether anything was drawn.
    gOpenDCs.push_back(TOpenDC{DC, W->Handle, false, Clip.translated(DeviceAt), W->Surface.cacheKey()});
    return DC;
}

HDC OpenDesktopDC()
{
    QImage& O = DesktopOverlay();
    HDC DC = gdi::CreateImageDC(&O, QPoint(0, 0), QRegion(0, 0, O.width(), O.height()));
    // Desktop DCs draw into the overlay; ReleaseDC shows or hides the overlay for them instead of
    // using Reach or the key.
    gOpenDCs.push_back(TOpenDC{DC, GetDesktopWindow(), true, QRegion(), 0});
    return DC;
}

// True when any pixel has non-zero RGB bits. A row's pixels are ORed together and tested once per
// row; the alpha byte is masked away, so opaque black counts as blank.
bool AnyNonBlack(const QImage& Image)
{
    const int W = Image.width(), H = Image.height();
    for (int Y = 0; Y < H; ++Y) {
        const QRgb* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
        QRgb Seen = 0;
        for (int X = 0; X < W; ++X)
            Seen |= Row[X];
        if ((Seen & 0xFFFFFF) != 0)
            return true;
    }
    return false;
}

// Whether the overlay holds anything to show. Most desktop DCs are got only to measure text and
// draw nothing; Qt gives an image a new cache key whenever its pixels may have changed, so the
// screen-sized image is looked through again only after something drew on it.
bool OverlayHasPixels()
{
    // Cache key of the overlay last scanned and what that scan found; the scan is skipped while
    // the key is unchanged.
    static qint64 CheckedKey = 0;
    static bool Any = false;
    const QImage& O = DesktopOverlay();
    if (O.constBits() == gOverlayZeros) // not drawn on since it was made blank
        return false;
    if (O.cacheKey() != CheckedKey) {
        Any = AnyNonBlack(O);
        CheckedKey = O.cacheKey();
    }
    return Any;
}

// The caret shows only while it has a live window and no hides are pending; then it alternates
// every gBlinkTime ms from BlinkStart. With 530 ms and 1200 ms elapsed, 1200/530 is 2, which is
// even, so it shows.
bool CaretVisible()
{
    if (!gCaret.Wnd || gCaret.HideCount > 0 || !Find(gCaret.Wnd))
        return false;
    DWORD T = ClockNow() - gCaret.BlinkStart;
    return gBlinkTime == 0 || (T / gBlinkTime) % 2 == 0;
}

// The caret's cell, window coordinates.
QRect CaretRect(const TWindow* W)
{
    // Pos is in client coordinates, so the client's offset within the window is added.
    return QRect(W->Client.left + gCaret.Pos.x, W->Client.top + gCaret.Pos.y, gCaret.Width, gCaret.Height);
}

// Milliseconds until the caret next turns on or off; -1 while it does not blink.
int NextBlinkMs()
{
    if (!gCaret.Wnd || gCaret.HideCount > 0 || gBlinkTime == 0 || !Find(gCaret.Wnd))
        return -1;
    // Example: a 530 ms blink and 1200 ms since BlinkStart give Into = 140, so the next change
    // comes in 390 ms.
    const DWORD Into = (ClockNow() - gCaret.BlinkStart) % gBlinkTime;
    return static_cast<int>(gBlinkTime - Into);
}

// Shows the caret's cell again (the caret appeared, went or moved there) and times its blinking
// from now.
void RefreshCaret()
{
    // Only the caret's cell is pushed to the screen; Compose decides there whether the caret is
    // drawn.
    if (TWindow* W = Find(gCaret.Wnd))
        SurfaceChanged(W, CaretRect(W));
    ScheduleCaretBlink(NextBlinkMs());
}

void PaintScrollBar(HDC DC, TWindow* W, int Bar)
{
    // An empty rectangle from ScrollBarRect means the window shows no such bar, and nothing is
    // drawn.
    QRect R = ScrollBarRect(W, Bar);
    if (R.isEmpty())
        return;
    const TScrollBarState& S = Bar == SB_VERT ? W->VScroll : W->HScroll;
    bool Vert = Bar == SB_VERT;
    // Arrow buttons are square, cut to half the bar's length on a short bar. A vertical bar 16
    // wide and 200 tall gets 16-pixel arrows and a 168-pixel track; one 16x20 gets 10-pixel arrows
    // and no track.
    int Arrow = Vert ? std::min(R.width(), R.height() / 2) : std::min(R.height(), R.width() / 2);
    RECT A1 = Vert ? Bounds(R.x(), R.y(), R.width(), Arrow) : Bounds(R.x(), R.y(), Arrow, R.height());
    RECT A2 = Vert ? Bounds(R.x(), R.bottom() + 1 - Arrow, R.width(), Arrow)
                   : Bounds(R.right() + 1 - Arrow, R.y(), Arrow, R.height());
    // The bar looks live only when the page is smaller than the range and EnableScrollBar has not
    // disabled both arrows; otherwise both arrows are drawn inactive and no thumb is drawn.
    bool Scrolls = S.Info.nPage < ScrollRange(S.Info.nMin, S.Info.nMax) && S.Disabled != ESB_DISABLE_BOTH;
    UINT Inactive = Scrolls ? 0 : DFCS_INACTIVE;
    DrawFrameControl(DC, &A1, DFC_SCROLL, (Vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | Inactive);
    DrawFrameControl(DC, &A2, DFC_SCROLL, (Vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | Inactive);
    RECT Track = Vert ? Bounds(R.x(), R.y() + Arrow, R.width(), std::max(0, R.height() - 2 * Arrow))
                      : Bounds(R.x() + Arrow, R.y(), std::max(0, R.width() - 2 * Arrow), R.height());
    FillRect(DC, &Track, GetSysColorBrush(COLOR_SCROLLBAR));
    if (!Scrolls)
        return;
    int Len = Vert ? Track.bottom - Track.top : Track.right - Track.left;
    int Thumb = ScrollThumbLength(Len, S.Info.nMin, S.Info.nMax, S.Info.nPage, Arrow);
    int MaxPos = ScrollMaxPos(S.Info.nMin, S.Info.nMax, S.Info.nPage);
    // The thumb slides over the track minus its own length, placed by nPos between nMin and the
    // largest reachable position.
    int At = ScrollThumbOffset(Len - Thumb, S.Info.nMin, MaxPos, S.Info.nPos);
    RECT T = Vert ? Bounds(Track.left, Track.top + At, Track.right - Track.left, Thumb)
                  : Bounds(Track.left + At, Track.top, Thumb, Track.bottom - Track.top);
    FillRect(DC, &T, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, &T, EDGE_RAISED, BF_RECT);
}

// Adds R, clipped to the client area, to the pending update; an empty result leaves the erase flag
// alone as well.
void InvalidateRegion(TWindow* W, const QRegion& R, bool Erase)
{
    QRegion Add = R & ClientArea(W);
    if (Add.isEmpty())
        return;
    W->Update += Add;
    if (Erase)
        W->Erase = true;
}

// A null region clears everything pending, frame and internal paint included; a given region only
// removes pixels and drops the erase flag once nothing is left.
void ValidateRegion(TWindow* W, const QRegion* R)
{
    if (!R) {
        W->Update = QRegion();
        W->Erase = false;
        W->NcPaint = false;
        W->InternalPaint = false;
        return;
    }
    W->Update -= *R;
    if (W->Update.isEmpty())
        W->Erase = false;
}

TWindow* TargetOf(HWND Wnd)
{
    return Find(Wnd);
}

} // namespace

namespace win {

// Replaces the update with the whole client; Erase and Frame only ever set their flags, never
// clear them.
void InvalidateWhole(TWindow* W, bool Erase, bool Frame)
{
    if (!W)
        return;
    W->Update = ClientArea(W);
    if (Erase)
        W->Erase = true;
    if (Frame)
        W->NcPaint = true;
}

// Invalidates the window and every descendant, each with erase and frame; child handles that no
// longer resolve are skipped by the null check.
void InvalidateTree(TWindow* W)
{
    if (!W)
        return;
    InvalidateWhole(W, true, true);
    for (HWND K : W->Children)
        InvalidateTree(Find(K));
}

// Any one of the three pending reasons makes the window need WM_PAINT.
bool NeedsPaint(const TWindow* W)
{
    return !W->Update.isEmpty() || W->NcPaint || W->InternalPaint;
}

// A lock on the desktop locks nothing; otherwise a window counts as locked when IsDescendant
// places it under the locked window.
bool IsLocked(const TWindow* W)
{
    return gLocked && !IsDesktop(gLocked) && IsDescendant(gLocked, W->Handle);
}

namespace {
// The overlay as it starts: black, its pixels zero pages of memory that nothing has touched,
// shared read-only, so that the first drawing gives the image a copy of its own. A program that
// never drags a frame across the desktop neither fills nor keeps a screen-sized image.
QImage BlankOverlay()
{
    // Bytes is computed in size_t so that width times height times 4 does not overflow int on a
    // large screen.
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    const std::size_t Bytes = std::size_t(W) * std::size_t(H) * 4;
    // Kept for the program's life, the earlier ones too: a blank image may still use one (the
    // screen's size is known only once the application is up).
    static std::vector<std::unique_ptr<void, void (*)(void*)>> Kept;
    static std::size_t ZerosBytes = 0;
    // A new zero block is made only when the screen needs more bytes than the largest one made so
    // far; a smaller screen reuses the current block.
    if (ZerosBytes < Bytes) {
        gOverlayZeros = static_cast<const uchar*>(std::calloc(Bytes, 1));
        if (!gOverlayZeros)
            throw std::bad_alloc();
        Kept.emplace_back(const_cast<uchar*>(gOverlayZeros), std::free);
        ZerosBytes = Bytes;
    }
    // The image wraps the zero block without copying, 4 bytes per RGB32 pixel and a stride of W*4;
    // QImage detaches on the first write, which OverlayHasPixels notices by comparing constBits.
    return QImage(gOverlayZeros, W, H, W * 4, QImage::Format_RGB32);
}
} // namespace

// Made on first use, so the screen size is read then; ResetPaintState assigns a fresh blank one.
QImage& DesktopOverlay()
{
    static QImage Overlay = BlankOverlay();
    return Overlay;
}

const TCaretState& Caret()
{
    return gCaret;
}

// Called when the blink timer fires: shows the caret's cell again (Compose reads on or off from
// the clock) and returns the delay until the next change, or -1.
int BlinkCaret()
{
    if (TWindow* W = Find(gCaret.Wnd))
        SurfaceChanged(W, CaretRect(W));
    return NextBlinkMs();
}

// Draws W and its visible descendants into P. Offset is where W's top-left lands on the painter
// and Clip is in painter coordinates. A capture also renders any attached widget and leaves out
// the caret; a display draws the caret.
void Compose(TWindow* W, QPainter& P, QPoint Offset, const QRegion& Clip, bool ForCapture)
{
    if (!W || Clip.isEmpty())
        return;
    EnsureSurface(W);
    QPoint ClientAt = Offset + QPoint(W->Client.left, W->Client.top);
    QRegion ClientClip = Clip & QRegion(QRect(ClientAt, QSize(W->ClientWidth(), W->ClientHeight())));
    // Every pixel is copied once: a child's surface holds all of it that can show, so the parent's
    // shows only where no child is, and a child only where no sibling above it is.
    struct TKid {
        TWindow* W;
        QPoint At;
        QRegion Clip;
    };
    QRegion Covered;
    std::vector<TKid> Kids;
    // Children are walked in list order and each gets only what earlier siblings have not covered,
    // so earlier entries are treated as lying above later ones.
    for (HWND H : W->Children) {
        TWindow* K = Find(H);
        if (!K || !(K->Style & WS_VISIBLE))
            continue;
        const QRect KRect(ClientAt + QPoint(K->Window.left, K->Window.top), QSize(K->Width(), K->Height()));
        // Covered grows by the whole child rectangle, not only its visible part, so later siblings
        // lose the full overlap.
        QRegion KClip = (ClientClip & KRect) - Covered;
        Covered += KRect;
        if (!KClip.isEmpty())
            Kids.push_back(TKid{K, KRect.topLeft(), std::move(KClip)});
    }
    const QPoint SurfaceAt = Offset + W->SurfaceAt;
    // W's own pixels show where its surface has data and no child covers the client; the frame
    // outside the client is never covered by children.
    const QRegion Own = (Clip - (Covered & ClientClip)) & QRect(SurfaceAt, W->Surface.size());
    P.save();
    // Source mode copies pixels as they are, alpha included, instead of blending them over what is
    // below.
    P.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& R : Own)
        P.drawImage(R, W->Surface, R.translated(-SurfaceAt));
    P.restore();
    if (ForCapture && W->Attached) {
        QWidget* A = W->Attached;
        P.save();
        P.setClipRegion(ClientClip);
        A->render(&P, ClientAt, QRegion(), QWidget::DrawChildren);
        P.restore();
    }
    for (TKid& K : Kids)
        Compose(K.W, P, K.At, K.Clip, ForCapture);
    // The caret is XORed in last so it lies over children too; white inverts the cell, and a grey
    // caret uses mid-grey.
    if (!ForCapture && gCaret.Wnd == W->Handle && CaretVisible()) {
        P.save();
        P.setClipRegion(ClientClip);
        P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        P.fillRect(QRect(ClientAt + QPoint(gCaret.Pos.x, gCaret.Pos.y), QSize(gCaret.Width, gCaret.Height)),
                   gCaret.Grey ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white));
        P.restore();
    }
}

void SurfaceChanged(TWindow* W)
{
    if (W)
        SurfaceChanged(W, QRegion(0, 0, W->Width(), W->Height()));
}

// Region is in W's window coordinates. It is moved into the top-level window's coordinates,
// clipped to W's rectangle there and passed to UpdateHost; a hidden window, or one whose root is
// not found, pushes nothing.
void SurfaceChanged(TWindow* W, const QRegion& Region)
{
    if (!W || !IsShown(W))
        return;
    TWindow* Top = Find(Root(W->Handle));
    if (!Top)
        return;
    const QRect R = ScreenWindowRect(W).translated(-WindowOrigin(Top));
    const QRegion Changed = Region.translated(R.topLeft()) & R;
    if (!Changed.isEmpty())
        UpdateHost(Top, Changed);
}

// The window's open DCs are repointed rather than deleted, so their handles stay valid until their
// owners release them.
void ForgetWindowDCs(HWND Wnd)
{
    for (TOpenDC& D : gOpenDCs)
        if (D.Wnd == Wnd && !D.Desktop)
            gdi::SetDCImage(D.DC, &gDeadImage);
}

// Called when W's image is made anew with its origin shifted by Shift: each open DC of W is
// pointed at the new image and its origin moved by -Shift, so a device point still lands on the
// same window pixel.
void SurfaceReallocated(TWindow* W, QPoint Shift)
{
    for (TOpenDC& D : gOpenDCs)
        if (D.Wnd == W->Handle && !D.Desktop) {
            gdi::SetDCImage(D.DC, &W->Surface);
            gdi::SetDCOrigin(D.DC, gdi::OriginOf(D.DC) - Shift);
        }
}

// The caret is dropped only when it belongs to the window going away.
void CaretWindowGone(HWND Wnd)
{
    if (gCaret.Wnd == Wnd)
        gCaret = TCaretState();
}

// Sends WM_PAINT through the tree, a parent before its children.
void PaintTreeNow(HWND Wnd)
{
    // The window asked for paints even while hidden (a capture of a form not shown yet); its
    // descendants only when they would show with it.
    std::function<void(HWND, bool)> Paint = [&](HWND H, bool IsRoot) {
        TWindow* W = Find(H);
        if (!W || (!IsRoot && !(W->Style & WS_VISIBLE)))
            return;
        if (NeedsPaint(W) && !W->RedrawOff)
            SendMessage(H, WM_PAINT, 0, 0);
        // The paint handler may destroy the window, so it is looked up again before its children
        // are read.
        if (!(W = Find(H)))
            return;
        // Copied because painting a child may add or remove children while the walk runs.
        std::vector<HWND> Kids = W->Children;
        for (HWND K : Kids)
            Paint(K, false);
    };
    Paint(Wnd, true);
}

QImage RenderWindowImage(HWND Wnd, bool ClientOnly)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return QImage();
    // Paint what is pending, up to three rounds (a paint may invalidate a child).
    for (int Round = 0; Round < 3; ++Round)
        PaintTreeNow(Wnd);
    if (!(W = Find(Wnd)))
        return QImage();
    // ClientOnly renders only the client; a zero size is raised to 1x1 so that a valid image comes
    // back.
    QSize Size = ClientOnly ? QSize(W->ClientWidth(), W->ClientHeight()) : QSize(W->Width(), W->Height());
    QImage Img(Size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Opaque black wherever nothing draws.
    Img.fill(0xFF000000u);
    QPainter P(&Img);
    // A negative client offset puts the client's top-left at the image's 0,0, leaving the frame
    // outside the image.
    QPoint Offset = ClientOnly ? QPoint(-W->Client.left, -W->Client.top) : QPoint(0, 0);
    Compose(W, P, Offset, QRegion(0, 0, Img.width(), Img.height()), true);
    P.end();
    return Img;
}

// Returns painting to its starting state: every open DC deleted, no lock, no caret, the default
// blink and a new blank overlay in place of any drawn one.
void ResetPaintState()
{
    for (TOpenDC& D : gOpenDCs)
        DeleteDC(D.DC);
    gOpenDCs.clear();
    gLocked = nullptr;
    gCaret = TCaretState();
    gBlinkTime = 530;
    DesktopOverlay() = BlankOverlay();
}

// Draws the frame, caption, menu bar background, edge, window scroll bars and size box into the
// window image. A Clip of null or of the value 1 means the whole frame; any other region is in
// screen coordinates and narrows the drawing. The client area is always left out.
void PaintNonClient(TWindow* W, HRGN Clip)
{
    if (!W)
        return;
    W->NcPaint = false;
    QRegion NC = QRegion(0, 0, W->Width(), W->Height()) - QRegion(ToQRect(W->Client));
    if (NC.isEmpty())
        return;
    QRegion Extra;
    bool HasExtra = false;
    if (Clip && reinterpret_cast<std::uintptr_t>(Clip) != 1) {
        Extra = gdi::QRegionOf(Clip).translated(-WindowOrigin(W));
        HasExtra = true;
    }
    // The DC's clip is the non-client area, narrowed further by Clip when one was given.
    HDC DC = OpenWindowDC(W, true, HasExtra ? (NC & Extra) : NC, true, false);
    TNcLayout L = NcLayoutOf(W);
    RECT R = Bounds(0, 0, W->Width(), W->Height());
    int B = L.F.Border;
    // With three or more border pixels, the raised edge takes two and each further pixel is a
    // button-face ring: a Border of 4 gives the edge plus two rings. Thinner borders are plain
    // window-frame lines.
    if (B >= 3) {
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int I = 2; I < B; ++I) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&R, -1, -1);
        }
    } else if (B > 0) {
        for (int I = 0; I < B; ++I) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&R, -1, -1);
        }
    }
    if (L.F.Caption) {
        bool Active = W->CaptionActive;
        RECT Cap = ToRect(L.Caption);
        FillRect(DC, &Cap, GetSysColorBrush(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // A one-pixel button-face line runs along the bottom of the caption.
        RECT Line = Bounds(Cap.left, Cap.bottom, Cap.right - Cap.left, 1);
        FillRect(DC, &Line, GetSysColorBrush(COLOR_BTNFACE));
        RECT Text = Cap;
        // Text starts 4 pixels after the system icon, or 2 pixels in without one, and stops 2
        // pixels before the leftmost caption button (Min, else Close).
        Text.left += L.SysIcon.isEmpty() ? 2 : L.SysIcon.width() + 4;
        QRect Leftmost = !L.Min.isEmpty() ? L.Min : !L.Close.isEmpty() ? L.Close : QRect();
        if (!Leftmost.isEmpty())
            Text.right = Leftmost.left() - 2;
        LOGFONT LF;
        // Negative heights ask for the character height in logical units; the small caption gets
        // the smaller font.
        LF.lfHeight = L.F.SmallCaption ? -10 : -11;
        LF.lfWeight = FW_BOLD;
        std::strncpy(LF.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        HFONT Font = CreateFontIndirect(&LF);
        HGDIOBJ OldFont = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The end ellipsis shortens a title that does not fit between the icon and the buttons.
        DrawText(DC, W->Text.c_str(), -1, &Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(DC, OldFont);
        DeleteObject(Font);
        if (!L.Close.isEmpty()) {
            RECT C = ToRect(L.Close);
            DrawFrameControl(DC, &C, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
        if (!L.Max.isEmpty()) {
            RECT C = ToRect(L.Max);
            DrawFrameControl(DC, &C, DFC_CAPTION,
                             ((W->Style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                                 ((W->Style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        }
        if (!L.Min.isEmpty()) {
            RECT C = ToRect(L.Min);
            DrawFrameControl(DC, &C, DFC_CAPTION,
                             ((W->Style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) |
                                 ((W->Style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
        }
        // Each band moves R's top down by its height, so the client edge drawn below sits under
        // the caption and menu.
        R.top += L.F.Caption;
    }
    if (L.F.Menu) {
        RECT M = ToRect(L.Menu);
        FillRect(DC, &M, GetSysColorBrush(COLOR_MENU));
        R.top += L.F.Menu;
    }
    // Edge 2 draws the full sunken edge and Edge 1 only the outer sunken line; BF_ADJUST shrinks R
    // past it.
    if (L.F.Edge == 2)
        DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (L.F.Edge == 1)
        DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    PaintScrollBar(DC, W, SB_VERT);
    PaintScrollBar(DC, W, SB_HORZ);
    if (!L.SizeBox.isEmpty()) {
        RECT S = ToRect(L.SizeBox);
        FillRect(DC, &S, GetSysColorBrush(COLOR_BTNFACE));
    }
    // ReleaseDC pushes the drawn frame to the screen when the image's cache key has changed.
    ReleaseDC(W->Handle, DC);
}

} // namespace win

// ---------------------------------------------------------------------------------------------
// Update regions

BOOL InvalidateRect(HWND Wnd, const RECT* Rect, BOOL Erase)
{
    // A null or desktop handle invalidates every top-level window whole, frame included; it
    // returns TRUE even when there are none.
    if (!Wnd || IsDesktop(Wnd)) {
        for (HWND T : TopLevels())
            if (TWindow* W = Find(T))
                InvalidateWhole(W, Erase != FALSE, true);
        return TRUE;
    }
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    // A null Rect means the whole client; either way InvalidateRegion clips to the client.
    InvalidateRegion(W, Rect ? QRegion(ToQRect(*Rect)) : ClientArea(W), Erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase)
{
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    // Rgn is read as client coordinates, without any screen translation.
    InvalidateRegion(W, Rgn ? gdi::QRegionOf(Rgn) : ClientArea(W), Erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND Wnd, const RECT* Rect)
{
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    if (Rect) {
        QRegion R(ToQRect(*Rect));
        ValidateRegion(W, &R);
    } else {
        ValidateRegion(W, nullptr);
    }
    return TRUE;
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn)
{
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    if (Rgn) {
        QRegion R = gdi::QRegionOf(Rgn);
        ValidateRegion(W, &R);
    } else {
        ValidateRegion(W, nullptr);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND Wnd, RECT* Rect, BOOL Erase)
{
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    // An empty update gives an all-zero rectangle.
    if (Rect)
        *Rect = W->Update.isEmpty() ? RECT{} : ToRect(W->Update.boundingRect());
    // With Erase, a pending erase is carried out now through WM_ERASEBKGND on a DC clipped to the
    // update; the flag is cleared before sending.
    if (Erase && W->Erase && !W->Update.isEmpty()) {
        HDC DC = OpenWindowDC(W, false, W->Update, true, false);
        W->Erase = false;
        SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        ReleaseDC(Wnd, DC);
    }
    // The window is looked up again because the erase handler may destroy it; the result is
    // whether anything is still pending.
    return Find(Wnd) && !Find(Wnd)->Update.isEmpty();
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase)
{
    TWindow* W = TargetOf(Wnd);
    if (!W || !Rgn)
        return ERROR;
    // Copied before erasing, so the region and its type describe the update as it stood when
    // called.
    QRegion U = W->Update;
    CopyToHrgn(Rgn, U);
    if (Erase)
        GetUpdateRect(Wnd, nullptr, TRUE);
    return RegionType(U);
}

BOOL UpdateWindow(HWND Wnd)
{
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    // Only a shown, unlocked window with redraw on and something pending is painted, synchronously
    // through SendMessage.
    if (IsShown(W) && NeedsPaint(W) && !IsLocked(W) && !W->RedrawOff)
        SendMessage(Wnd, WM_PAINT, 0, 0);
    return TRUE;
}

namespace {
// Applies RedrawWindow's flags to one window, with Region in its client coordinates. Invalidation
// runs before validation, so when both flags are given the region ends up validated.
void RedrawOne(TWindow* W, const QRegion& Region, UINT Flags)
{
    if (Flags & RDW_INVALIDATE) {
        InvalidateRegion(W, Region, (Flags & RDW_ERASE) != 0);
        if (Flags & RDW_FRAME)
            W->NcPaint = true;
    }
    if (Flags & RDW_INTERNALPAINT)
        W->InternalPaint = true;
    if (Flags & RDW_VALIDATE) {
        ValidateRegion(W, &Region);
        if (Flags & RDW_NOERASE)
            W->Erase = false;
        if (Flags & RDW_NOFRAME)
            W->NcPaint = false;
        if (Flags & RDW_NOINTERNALPAINT)
            W->InternalPaint = false;
    }
    if (Flags & RDW_ALLCHILDREN)
        for (HWND K : W->Children)
            if (TWindow* KW = Find(K)) {
                // Moves Region from the parent's client into the child's client: a child at 20,10
                // with its client at 2,2 turns the parent point 25,15 into 3,3.
                QRegion KR =
                    Region.translated(-KW->Window.left - KW->Client.left, -KW->Window.top - KW->Client.top);
                RedrawOne(KW, KR, Flags);
            }
}

// UpdateWindow on Wnd and then, when asked, on each descendant depth first over a copied child
// list.
void UpdateNow(HWND Wnd, bool Children)
{
    UpdateWindow(Wnd);
    if (!Children)
        return;
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    std::vector<HWND> Kids = W->Children;
    for (HWND K : Kids)
        UpdateNow(K, true);
}
} // namespace

BOOL RedrawWindow(HWND Wnd, const RECT* Update, HRGN UpdateRgn, UINT Flags)
{
    if (!Wnd || IsDesktop(Wnd)) {
        // Copied because redrawing may create or destroy top-level windows.
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            RedrawWindow(T, nullptr, nullptr, Flags);
        return TRUE;
    }
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return FALSE;
    // The region handle wins over the rectangle; with neither, the whole client is used.
    QRegion R = UpdateRgn ? gdi::QRegionOf(UpdateRgn) : Update ? QRegion(ToQRect(*Update)) : ClientArea(W);
    RedrawOne(W, R, Flags);
    // Either flag paints at once; erase-only and full painting are not told apart here.
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateNow(Wnd, (Flags & RDW_ALLCHILDREN) != 0);
    return TRUE;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint)
{
    TWindow* W = TargetOf(Wnd);
    if (!W)
        return nullptr;
    // The caret is hidden for the paint; fRestore records it so that EndPaint gives back exactly
    // the hide taken here.
    bool HideCaretHere = gCaret.Wnd == Wnd;
    if (HideCaretHere)
        ++gCaret.HideCount;
    if (W->NcPaint) {
        // Cleared before the message, so a frame invalidation made during WM_NCPAINT stays
        // pending; wParam 1 asks for the whole frame.
        W->NcPaint = false;
        SendMessage(Wnd, WM_NCPAINT, 1, 0);
        if (!(W = Find(Wnd)))
            return nullptr;
    }
    // The update is taken and cleared before any message is sent, so invalidations made during
    // WM_ERASEBKGND or WM_PAINT form the next update instead of being lost.
    QRegion Region = W->Update & ClientArea(W);
    bool Erase = W->Erase;
    W->Update = QRegion();
    W->Erase = false;
    W->InternalPaint = false;
    // The DC is clipped to the taken region, so painting outside it has no effect.
    HDC DC = OpenWindowDC(W, false, Region, true, false);
    BOOL Erased = FALSE;
    if (Erase && !Region.isEmpty())
        Erased = SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) != 0;
    if (Paint) {
        *Paint = PAINTSTRUCT();
        Paint->hdc = DC;
        // fErase asks the paint handler to erase only when an erase was pending and WM_ERASEBKGND
        // returned zero.
        Paint->fErase = Erase && !Erased ? TRUE : FALSE;
        Paint->rcPaint = Region.isEmpty() ? RECT{} : ToRect(Region.boundingRect());
        Paint->fRestore = HideCaretHere ? TRUE : FALSE;
    }
    return DC;
}

BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint)
{
    // Releasing the DC is what shows the painted pixels.
    if (Paint && Paint->hdc)
        ReleaseDC(Wnd, Paint->hdc);
    if (Paint && Paint->fRestore && gCaret.Wnd == Wnd && gCaret.HideCount > 0)
        --gCaret.HideCount;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Device contexts

HDC GetDC(HWND Wnd)
{
    // Null or the desktop gives an overlay DC; otherwise the DC covers the client with no extra
    // clip.
    if (!Wnd || IsDesktop(Wnd))
        return OpenDesktopDC();
    TWindow* W = Find(Wnd);
    return W ? OpenWindowDC(W, false, QRegion(), false, false) : nullptr;
}

HDC GetWindowDC(HWND Wnd)
{
    if (!Wnd || IsDesktop(Wnd))
        return OpenDesktopDC();
    TWindow* W = Find(Wnd);
    return W ? OpenWindowDC(W, true, QRegion(), false, false) : nullptr;
}

HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags)
{
    if (!Wnd || IsDesktop(Wnd))
        return OpenDesktopDC();
    TWindow* W = Find(Wnd);
    if (!W)
        return nullptr;
    bool Whole = (Flags & DCX_WINDOW) != 0;
    // The value 1 as a region counts as none, and a region is used only with DCX_INTERSECTRGN or
    // DCX_EXCLUDERGN.
    bool HasRgn =
        Clip && reinterpret_cast<std::uintptr_t>(Clip) != 1 && (Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN));
    QRegion Extra;
    if (HasRgn) {
        QPoint Origin = Whole ? WindowOrigin(W) : ClientOrigin(W);
        Extra = gdi::QRegionOf(Clip).translated(-Origin); // screen to device coordinates
    }
    // DCX_INTERSECTUPDATE uses the update region, already in client coordinates, only when no
    // other region was given.
    if ((Flags & DCX_INTERSECTUPDATE) && !HasRgn) {
        Extra = W->Update;
        HasRgn = true;
    }
    HDC DC = OpenWindowDC(W, Whole, Extra, HasRgn, (Flags & DCX_EXCLUDERGN) != 0);
    // DCX_VALIDATE clears the whole pending update, not only the clipped part.
    if (Flags & DCX_VALIDATE)
        ValidateRegion(W, nullptr);
    return DC;
}

int ReleaseDC(HWND, HDC DC)
{
    auto It = std::find_if(gOpenDCs.begin(), gOpenDCs.end(), [&](const TOpenDC& D) { return D.DC == DC; });
    if (It == gOpenDCs.end())
        return 0;
    // Copied out before the erase so its fields stay usable afterwards; an unknown DC has already
    // returned 0.
    TOpenDC D = *It;
    gOpenDCs.erase(It);
    DeleteDC(D.DC);
    // A released desktop DC shows the overlay only when it has non-black pixels and hides it
    // otherwise; a window DC pushes its reach only when the image's cache key changed since the DC
    // was got.
    if (D.Desktop)
        ShowDesktopOverlay(OverlayHasPixels());
    else if (TWindow* W = Find(D.Wnd); W && W->Surface.cacheKey() != D.SurfaceKey)
        SurfaceChanged(W, D.Reach);
    return 1;
}

namespace win {

// Shows the overlay mid-drawing while a desktop DC is still open, at most once per overlay cache
// key, so repeated calls with no new drawing cost nothing.
void FlushDesktopOverlay()
{
    static qint64 Shown = 0;
    if (std::none_of(gOpenDCs.begin(), gOpenDCs.end(), [](const TOpenDC& D) { return D.Desktop; }))
        return;
    const qint64 Key = DesktopOverlay().cacheKey();
    if (Key == Shown)
        return;
    Shown = Key;
    ShowDesktopOverlay(OverlayHasPixels());
}

} // namespace win

// Null for DCs that are not in gOpenDCs, released ones included.
HWND WindowFromDC(HDC DC)
{
    for (const TOpenDC& D : gOpenDCs)
        if (D.DC == DC)
            return D.Wnd;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scrolling and the update lock

int ScrollWindowEx(HWND Wnd, int Dx, int Dy, const RECT* Scroll, const RECT* Clip, HRGN Update,
                   RECT* UpdateRect, UINT Flags)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return ERROR;
    EnsureSurface(W);
    // All rectangles are in client coordinates and clipped to the client.
    QRect C(0, 0, W->ClientWidth(), W->ClientHeight());
    QRect S = Scroll ? ToQRect(*Scroll) & C : C;
    QRect K = Clip ? ToQRect(*Clip) & C : C;
    QRect Src = S & K;
    // Pixels land only inside the clip rectangle. Example: a 100x100 client scrolled by Dy -10 has
    // Src as the whole client and Dst 0,0 by 100x90, copied from row 10 on; the bottom 10 rows are
    // uncovered.
    QRect Dst = Src.translated(Dx, Dy) & K;
    // CO turns client coordinates into coordinates of the surface image.
    QPoint CO = QPoint(W->Client.left, W->Client.top) - W->SurfaceAt;
    if (!Dst.isEmpty()) {
        // The source is copied out first because source and destination overlap.
        QImage Part = W->Surface.copy(QRect(Dst.topLeft() - QPoint(Dx, Dy) + CO, Dst.size()));
        QPainter P(&W->Surface);
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(Dst.topLeft() + CO, Part);
    }
    QRegion Uncovered = QRegion(Src) - QRegion(Dst);
    // What scrolls into the image from a part it does not hold (a large window keeps only what
    // can be seen) is painted anew.
    const QRect Held(-CO, W->Surface.size());
    Uncovered += (QRegion(Dst) & QRegion(Held)) - QRegion(Held.translated(Dx, Dy));
    // The pending update region moves with the pixels.
    QRegion Inside = W->Update & QRegion(S);
    W->Update = (W->Update - QRegion(S)) + ((Inside.translated(Dx, Dy)) & QRegion(K));
    if (Flags & SW_INVALIDATE)
        InvalidateRegion(W, Uncovered, (Flags & SW_ERASE) != 0);
    if (Update)
        CopyToHrgn(Update, Uncovered);
    if (UpdateRect)
        *UpdateRect = Uncovered.isEmpty() ? RECT{} : ToRect(Uncovered.boundingRect());
    if (Flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> Kids = W->Children;
        for (HWND H : Kids)
            if (TWindow* KW = Find(H)) {
                QRect KR = ToQRect(KW->Window);
                if (!Scroll || KR.intersects(S))
                    SetWindowPos(H, nullptr, KW->Window.left + Dx, KW->Window.top + Dy, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
    }
    // Moving children may destroy the window or remake its surface, so it is looked up again.
    if ((W = Find(Wnd))) {
        QRegion Changed(S.translated(W->Client.left, W->Client.top));
        // A caret in this window moves with the content; both its old and new cells are shown
        // again.
        if (gCaret.Wnd == Wnd) {
            Changed += CaretRect(W);
            gCaret.Pos.x += Dx;
            gCaret.Pos.y += Dy;
            Changed += CaretRect(W);
        }
        SurfaceChanged(W, Changed);
    }
    return RegionType(Uncovered);
}

BOOL ScrollWindow(HWND Wnd, int Dx, int Dy, const RECT* Scroll, const RECT* Clip)
{
    // Without a scroll rectangle the whole client scrolls and the children move with it.
    UINT Flags = SW_INVALIDATE | SW_ERASE | (Scroll ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(Wnd, Dx, Dy, Scroll, Clip, nullptr, nullptr, Flags) != ERROR;
}

// Only one window can be locked: locking a second fails, locking the same one again succeeds. Null
// unlocks and shows the formerly locked window's surface again.
BOOL LockWindowUpdate(HWND Wnd)
{
    if (Wnd) {
        if (gLocked && gLocked != Wnd)
            return FALSE;
        if (!IsWindow(Wnd))
            return FALSE;
        gLocked = Wnd;
        return TRUE;
    }
    HWND Was = gLocked;
    gLocked = nullptr;
    if (Was && !IsDesktop(Was))
        if (TWindow* W = Find(Was))
            SurfaceChanged(W);
    return TRUE;
}

// The window, or with PW_CLIENTONLY just its client, is painted and composed, then copied to DC at
// 0,0 through a temporary bitmap in a memory DC.
BOOL PrintWindow(HWND Wnd, HDC DC, UINT Flags)
{
    QImage Img = RenderWindowImage(Wnd, (Flags & PW_CLIENTONLY) != 0);
    if (Img.isNull() || !DC)
        return FALSE;
    HBITMAP Bmp = gdi::CreateBitmapFromImage(Img);
    HDC Mem = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(Mem, Bmp);
    BitBlt(DC, 0, 0, Img.width(), Img.height(), Mem, 0, 0, SRCCOPY);
    SelectObject(Mem, Old);
    DeleteDC(Mem);
    DeleteObject(Bmp);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Carets

BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height)
{
    if (!Find(Wnd))
        return FALSE;
    // The old caret's cell is refreshed before the state is replaced, so the old caret's cell is
    // shown again without it.
    RefreshCaret();
    gCaret = TCaretState();
    gCaret.Wnd = Wnd;
    // Zero or negative sizes fall back to the system border width and height.
    gCaret.Width = Width > 0 ? Width : GetSystemMetrics(SM_CXBORDER);
    gCaret.Height = Height > 0 ? Height : GetSystemMetrics(SM_CYBORDER);
    // A bitmap value of 1 asks for a grey caret; any other bitmap takes its size from the bitmap.
    gCaret.Grey = reinterpret_cast<std::uintptr_t>(Bitmap) == 1;
    if (Bitmap && !gCaret.Grey) {
        BITMAP BM;
        if (GetObject(Bitmap, sizeof(BM), &BM)) {
            gCaret.Width = BM.bmWidth;
            gCaret.Height = BM.bmHeight;
        }
    }
    // A new caret starts hidden and needs one ShowCaret.
    gCaret.HideCount = 1;
    gCaret.BlinkStart = ClockNow();
    return TRUE;
}

BOOL DestroyCaret()
{
    if (!gCaret.Wnd)
        return FALSE;
    RefreshCaret();
    gCaret = TCaretState();
    return TRUE;
}

BOOL ShowCaret(HWND Wnd)
{
    // Fails with no caret, when another window's caret is named, or when it is not hidden; a null
    // Wnd means the current caret.
    if (!gCaret.Wnd || (Wnd && Wnd != gCaret.Wnd) || gCaret.HideCount == 0)
        return FALSE;
    // Only the show that brings the count to zero restarts the blink, so the caret appears on at
    // once.
    if (--gCaret.HideCount == 0) {
        gCaret.BlinkStart = ClockNow();
        RefreshCaret();
    }
    return TRUE;
}

BOOL HideCaret(HWND Wnd)
{
    if (!gCaret.Wnd || (Wnd && Wnd != gCaret.Wnd))
        return FALSE;
    // Hides nest: only the first one changes the screen, and each needs its own ShowCaret.
    if (gCaret.HideCount++ == 0)
        RefreshCaret();
    return TRUE;
}

BOOL SetCaretPos(int X, int Y)
{
    if (!gCaret.Wnd)
        return FALSE;
    // Refreshing before and after the move clears the old cell and draws the new one; restarting
    // BlinkStart keeps the caret on right after a move.
    RefreshCaret();
    gCaret.Pos = POINT{X, Y};
    gCaret.BlinkStart = ClockNow();
    RefreshCaret();
    return TRUE;
}

BOOL GetCaretPos(POINT* Point)
{
    if (!Point || !gCaret.Wnd)
        return FALSE;
    *Point = gCaret.Pos;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    return gBlinkTime;
}

BOOL SetCaretBlinkTime(UINT Milliseconds)
{
    // Zero stops blinking; NextBlinkMs then returns -1, which is what ScheduleCaretBlink receives.
    gBlinkTime = Milliseconds;
    ScheduleCaretBlink(NextBlinkMs());
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window scroll bars

namespace {
// Only SB_HORZ and SB_VERT name a window's own bar; any other value, or an unknown window, gives
// null.
TScrollBarState* BarOf(HWND Wnd, int Bar)
{
    TWindow* W = Find(Wnd);
    if (!W || (Bar != SB_HORZ && Bar != SB_VERT))
        return nullptr;
    return Bar == SB_VERT ? &W->VScroll : &W->HScroll;
}

// Marks the frame for repainting and, while the window is shown, draws it at once; a hidden window
// keeps the flag for its next paint.
void RepaintBars(HWND Wnd)
{
    if (TWindow* W = Find(Wnd)) {
        W->NcPaint = true;
        if (IsShown(W))
            PaintNonClient(W, nullptr);
    }
}

// Keeps nPos between nMin and ScrollMaxPos for the current range and page.
int ClampPos(const SCROLLINFO& I)
{
    return std::clamp(I.nPos, I.nMin, ScrollMaxPos(I.nMin, I.nMax, I.nPage));
}
} // namespace

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw)
{
    if (Bar == SB_CTL) // a scroll-bar control keeps its own state
        return static_cast<int>(SendMessage(Wnd, SBM_SETSCROLLINFO, Redraw, reinterpret_cast<LPARAM>(Info)));
    TScrollBarState* S = BarOf(Wnd, Bar);
    if (!S || !Info)
        return 0;
    if (Info->fMask & SIF_RANGE) {
        S->Info.nMin = Info->nMin;
        // A max below min is raised to min, so the range is never inverted.
        S->Info.nMax = std::max(Info->nMin, Info->nMax);
    }
    if (Info->fMask & SIF_PAGE)
        S->Info.nPage = Info->nPage;
    if (Info->fMask & SIF_POS)
        S->Info.nPos = Info->nPos;
    // The position is clamped even when only the range or page changed.
    S->Info.nPos = ClampPos(S->Info);
    int Pos = S->Info.nPos;
    const std::int64_t Range = ScrollRange(S->Info.nMin, S->Info.nMax);
    // A bar is needed only when the range exceeds 1 and the page does not cover all of it.
    bool Needed = Range > 1 && S->Info.nPage < Range;
    DWORD Bit = Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    TWindow* W = Find(Wnd);
    // With SIF_DISABLENOSCROLL an unneeded bar stays shown but disabled; otherwise the bar is
    // shown or hidden to match Needed, and only when that differs from the style bit.
    if (Info->fMask & SIF_DISABLENOSCROLL) {
        S->Disabled = Needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        if (!(W->Style & Bit))
            ShowScrollBar(Wnd, Bar, TRUE);
    } else if (Needed != ((W->Style & Bit) != 0)) {
        ShowScrollBar(Wnd, Bar, Needed);
    }
    if (Redraw)
        RepaintBars(Wnd);
    return Pos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info)
{
    if (Bar == SB_CTL)
        return static_cast<BOOL>(SendMessage(Wnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(Info)));
    TScrollBarState* S = BarOf(Wnd, Bar);
    if (!S || !Info)
        return FALSE;
    // Only the fields named in fMask are filled; the rest keep what the caller put there.
    if (Info->fMask & SIF_RANGE) {
        Info->nMin = S->Info.nMin;
        Info->nMax = S->Info.nMax;
    }
    if (Info->fMask & SIF_PAGE)
        Info->nPage = S->Info.nPage;
    if (Info->fMask & SIF_POS)
        Info->nPos = S->Info.nPos;
    if (Info->fMask & SIF_TRACKPOS)
        Info->nTrackPos = S->Info.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw)
{
    if (Bar == SB_CTL)
        return static_cast<int>(SendMessage(Wnd, SBM_SETPOS, static_cast<WPARAM>(Pos), Redraw));
    TScrollBarState* S = BarOf(Wnd, Bar);
    if (!S)
        return 0;
    // Returns the old position; the new one is clamped to the range.
    int Old = S->Info.nPos;
    S->Info.nPos = Pos;
    S->Info.nPos = ClampPos(S->Info);
    if (Redraw)
        RepaintBars(Wnd);
    return Old;
}

int GetScrollPos(HWND Wnd, int Bar)
{
    if (Bar == SB_CTL)
        return static_cast<int>(SendMessage(Wnd, SBM_GETPOS, 0, 0));
    TScrollBarState* S = BarOf(Wnd, Bar);
    return S ? S->Info.nPos : 0;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw)
{
    SCROLLINFO I;
    I.fMask = SIF_RANGE;
    I.nMin = Min;
    I.nMax = Max;
    // BarOf is checked first so an invalid bar or window gives FALSE; SetScrollInfo's return value
    // is discarded.
    return BarOf(Wnd, Bar) && (SetScrollInfo(Wnd, Bar, &I, Redraw), true);
}

BOOL GetScrollRange(HWND Wnd, int Bar, int* Min, int* Max)
{
    TScrollBarState* S = BarOf(Wnd, Bar);
    if (!S)
        return FALSE;
    if (Min)
        *Min = S->Info.nMin;
    if (Max)
        *Max = S->Info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    // Any other Bar value changes no bits and returns TRUE.
    DWORD Bits = Bar == SB_BOTH   ? (WS_VSCROLL | WS_HSCROLL)
                 : Bar == SB_VERT ? WS_VSCROLL
                 : Bar == SB_HORZ ? WS_HSCROLL
                                  : 0;
    DWORD New = Show ? (W->Style | Bits) : (W->Style & ~Bits);
    if (New == W->Style)
        return TRUE;
    W->Style = New;
    // SWP_FRAMECHANGED makes the window recompute its client area, to make room for the bar or
    // take the space back.
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL EnableScrollBar(HWND Wnd, UINT Bar, UINT Arrows)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return FALSE;
    // Arrows is stored as given; PaintScrollBar treats only ESB_DISABLE_BOTH as inactive.
    if (Bar == SB_VERT || Bar == SB_BOTH)
        W->VScroll.Disabled = Arrows;
    if (Bar == SB_HORZ || Bar == SB_BOTH)
        W->HScroll.Disabled = Arrows;
    RepaintBars(Wnd);
    return TRUE;
}
