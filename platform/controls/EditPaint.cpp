// What the edit window shows: its scroll bars, the caret, repaints of what an edit changed,
// the painting of the text into the window's surface, and scrolling.
#include "platform/controls/StdEditPrivate.h"

#include "platform/qt/GdiSurface.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace StdEditPrivate {

namespace {

// The part of the client area an edit or a key under way changed: its lines, or all of it when
// the view moved, lines came or went, a selection showed before or after, or nothing is known. A
// key that moved only the caret changed nothing (empty): the caret shows apart from the text.
std::optional<RECT> EditedRect(TEditState* S)
{
    // Outside an edit or key under way nothing is known of what changed, so the answer is "all of
    // it" (nullopt) and the caller repaints the whole window.
    if (!S->Editing)
        return std::nullopt;
    const TEditState::TMark Now = S->MarkNow();
    const TEditState::TMark& Was = S->Before;
    // A scroll, a change in how far the view is shifted sideways, or a change in the number of
    // blocks or lines moves everything below the edit, so one line's rectangle would not be
    // enough.
    if (Now.TopLine != Was.TopLine || Now.HOffset != Was.HOffset || Now.Offset != Was.Offset ||
        Now.Blocks != Was.Blocks || Now.Lines != Was.Lines)
        return std::nullopt;
    if (Now.Selection || Was.Selection)
        return std::nullopt;
    // ChangedTo below ChangedFrom means ContentsChanged recorded no text change. With the revision
    // unchanged only the caret moved, so the rectangle is empty. With the revision changed,
    // something unrecorded changed and everything repaints.
    if (S->ChangedTo < S->ChangedFrom)
        return Now.Revision == Was.Revision ? std::optional<RECT>(RECT{}) : std::nullopt;
    // The lines of the text changed and of the caret before and after.
    const int First = std::min({S->ChangedFrom, Was.SelectionFrom, Now.SelectionFrom});
    const int Last = std::max({S->ChangedTo, Was.SelectionTo, Now.SelectionTo});
    const QRectF Top = S->View->BlockGeometry(S->Doc->findBlockByNumber(First));
    const QRectF Bottom = S->View->BlockGeometry(S->Doc->findBlockByNumber(Last));
    const RECT R = S->Rect(), C = S->ClientRect();
    // The rectangle spans the full client width. Block geometry is taken relative to the
    // formatting rectangle, so R.top shifts it into client coordinates. floor and ceil widen a
    // fractional span to whole pixels.
    RECT Out{C.left, R.top + static_cast<int>(std::floor(Top.top())), C.right,
             R.top + static_cast<int>(std::ceil(Bottom.bottom()))};
    // Blocks scrolled outside the client area are clamped to its edges. The bottom is never above
    // the top, so a rectangle lying wholly outside comes out empty.
    Out.top = std::clamp<LONG>(Out.top, C.top, C.bottom);
    Out.bottom = std::clamp<LONG>(Out.bottom, Out.top, C.bottom);
    return Out;
}

} // namespace

void SyncScrollBars(TEditState* S)
{
    DWORD Style = S->Style();
    // Sync sends a bar's range only when it differs from what was last sent (Last), so repeated
    // refreshes leave an unchanged bar alone.
    auto Sync = [&](int Bar, int Value, int Maximum, int Page, SCROLLINFO& Last) {
        SCROLLINFO I{};
        I.cbSize = sizeof(I);
        I.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        I.nMin = 0;
        I.nPage = static_cast<UINT>(std::max(1, Page));
        // The system scroll bar's highest position is nMax - nPage + 1, so nMax is chosen to make
        // that equal Maximum. For example, Maximum 40 and Page 20 give nMax 59, and the thumb can
        // reach 40.
        I.nMax = std::max(0, Maximum + Page - 1);
        I.nPos = Value;
        // Comparing all four values against the copy kept in the state avoids a SetScrollInfo
        // call, and its redraw, on every refresh.
        if (I.nMin == Last.nMin && I.nMax == Last.nMax && I.nPage == Last.nPage && I.nPos == Last.nPos)
            return;
        Last = I;
        SetScrollInfo(S->Wnd, Bar, &I, TRUE);
    };
    const TEditView& V = *S->View;
    // Each bar is synced only when the window style has it.
    if (Style & WS_VSCROLL)
        Sync(SB_VERT, V.TopLine(), V.VMaximum(), V.VPage(), S->LastV);
    if (Style & WS_HSCROLL)
        Sync(SB_HORZ, V.HOffset(), V.HMaximum(), V.HPage(), S->LastH);
}

void UpdateCaret(TEditState* S)
{
    // Only a focused edit moves the caret.
    if (!S->Focused)
        return;
    QPoint P = S->PosToClient(S->View->Cursor().position());
    SetCaretPos(P.x(), P.y());
}

void Refresh(TEditState* S, bool Now, const RECT* Dirty)
{
    SyncScrollBars(S);
    UpdateCaret(S);
    // A null Dirty invalidates the whole window. An empty rectangle (only the caret moved)
    // invalidates nothing, though the scroll bars and caret above are still brought up to date.
    if (!Dirty || !IsRectEmpty(Dirty))
        InvalidateRect(S->Wnd, Dirty, FALSE);
    // Only a visible window is painted at once; otherwise the invalidation waits for the next
    // paint.
    if (Now && IsWindowVisible(S->Wnd))
        UpdateWindow(S->Wnd);
}

void RefreshEdited(TEditState* S)
{
    const std::optional<RECT> Dirty = EditedRect(S);
    // nullopt becomes a null rectangle, which Refresh treats as the whole window.
    Refresh(S, false, Dirty ? &*Dirty : nullptr);
}

void Render(TEditState* S, HDC DC)
{
    // Painting goes straight into the QImage behind the device context. A context with no image
    // paints nothing.
    QImage* Img = gdi::ImageOf(DC);
    if (!Img)
        return;
    RECT C = S->ClientRect();
    int W = C.right - C.left, H = C.bottom - C.top;
    if (W <= 0 || H <= 0)
        return;
    // The parent chooses the colours, as for any edit window.
    bool Disabled = !IsWindowEnabled(S->Wnd);
    // A read-only or disabled edit asks its parent for static colours, an editable one for edit
    // colours. The system defaults are set first so that a parent that ignores the message leaves
    // them in place.
    UINT ColorMsg = (S->ReadOnly() || Disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(DC, GetSysColor(COLOR_WINDOW));
    HWND Parent = GetParent(S->Wnd);
    if (Parent)
        SendMessage(Parent, ColorMsg, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(S->Wnd));
    // Disabled text is always grey, whatever text colour the parent chose. The background still
    // follows the parent.
    QColor Fore = gdi::ToQColor(Disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(DC));
    QColor Back = gdi::ToQColor(GetBkColor(DC));

    // Without focus and without ES_NOHIDESEL the highlight takes the background and text colours,
    // so the selection paints like unselected text.
    const bool ShowSel = S->Focused || (S->Style() & ES_NOHIDESEL);
    TEditView::TColors Colors;
    Colors.Text = Fore;
    Colors.Highlight = ShowSel ? gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHT)) : Back;
    Colors.HighlightedText = ShowSel ? gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)) : Fore;
    // Only what the window's clip holds is painted.
    RECT Box{};
    // If the clip box cannot be read, the whole client area is painted.
    if (GetClipBox(DC, &Box) == ERROR)
        Box = C;
    Box = RECT{std::max(Box.left, C.left), std::max(Box.top, C.top), std::min(Box.right, C.right),
               std::min(Box.bottom, C.bottom)};
    if (Box.right <= Box.left || Box.bottom <= Box.top)
        return;
    // Straight into the surface: a paint after typing is one line of the window.
    POINT Vp{};
    GetViewportOrgEx(DC, &Vp);
    // Painting is set while drawing, so layout updates raised by the drawing itself do not
    // invalidate the window again (see the Repaint hook set up with the editor).
    S->Painting = true;
    {
        QPainter P(Img);
        const QRegion Visible = gdi::VisibleRegionOf(DC);
        if (!Visible.isEmpty())
            P.setClipRegion(Visible);
        // The painter starts at the surface origin of the context plus its viewport origin, so
        // rectangles given in client coordinates land where the context would draw them.
        P.translate(gdi::OriginOf(DC) + QPoint(Vp.x, Vp.y));
        // The clip box is filled with the background first, including any strip outside the
        // formatting rectangle.
        P.fillRect(QRect(Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top), Back);
        const RECT R = S->Rect();
        P.translate(R.left, R.top);
        const QRect Viewport(0, 0, std::max<int>(0, R.right - R.left), std::max<int>(0, R.bottom - R.top));
        // Clip is the painted box moved into formatting-rectangle coordinates and cut to that
        // rectangle. For example, box top 10 with R.top 4 gives a clip starting at y 6.
        const QRect Clip = Viewport.intersected(
            QRect(Box.left - R.left, Box.top - R.top, Box.right - Box.left, Box.bottom - Box.top));
        if (S->PasswordChar) {
            P.setClipRect(Clip, Qt::IntersectClip);
            P.setFont(S->EditFont);
            P.setPen(Fore);
            // One mask character is drawn per code point (toUcs4), so a surrogate pair shows as
            // one character. The mask is drawn on a single baseline one ascent down, shifted by
            // the horizontal scroll.
            const int N = static_cast<int>(S->Doc->toRawText().toUcs4().size());
            const QString Mask(N, QChar(static_cast<char16_t>(S->PasswordChar)));
            P.drawText(QPointF(S->View->ContentOffset().x(), QFontMetricsF(S->EditFont).ascent()), Mask);
        } else if (!Clip.isEmpty()) {
            S->View->Paint(P, Clip, Colors);
        }
    }
    S->Painting = false;
}

void ScrollLines(TEditState* S, int Lines)
{
    // SetTopLine clamps the result, so scrolling past either end stops at it.
    S->View->SetTopLine(S->View->TopLine() + Lines);
}

void DoScroll(TEditState* S, bool Vert, int Code, int Thumb)
{
    TEditView& V = *S->View;
    const int Value = Vert ? V.TopLine() : V.HOffset();
    const int Maximum = Vert ? V.VMaximum() : V.HMaximum();
    // A horizontal line step is one average character width of the edit font and never less than
    // one pixel. A vertical step is one line.
    const int Line = Vert ? 1 : std::max(1, static_cast<int>(QFontMetricsF(S->EditFont).averageCharWidth()));
    const int Page = std::max(1, Vert ? V.VPage() : V.HPage());
    int To;
    switch (Code) {
    case SB_LINEUP:
        To = Value - Line;
        break;
    case SB_LINEDOWN:
        To = Value + Line;
        break;
    case SB_PAGEUP:
        To = Value - Page;
        break;
    case SB_PAGEDOWN:
        To = Value + Page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO I{};
        I.cbSize = sizeof(I);
        I.fMask = SIF_TRACKPOS;
        // While dragging, the position is read from the bar's tracking position, which holds the
        // full value. If that read fails, or the code is SB_THUMBPOSITION, the Thumb passed in is
        // used.
        if (Code == SB_THUMBTRACK && GetScrollInfo(S->Wnd, Vert ? SB_VERT : SB_HORZ, &I))
            Thumb = I.nTrackPos;
        To = Thumb;
        break;
    }
    case SB_TOP:
        To = 0;
        break;
    case SB_BOTTOM:
        To = Maximum;
        break;
    // Any other code, such as the end of a scroll, changes nothing.
    default:
        return;
    }
    // SetTopLine and SetHOffset clamp To to their ranges, so a page past either end stops at the
    // end.
    if (Vert)
        V.SetTopLine(To);
    else
        V.SetHOffset(To);
}

} // namespace StdEditPrivate
