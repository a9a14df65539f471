// The frames of a tool window: a thin raised edge with a drag handle in a dock, a frame with a
// small caption and a close button when floating; their metrics, hit test and painting.
#include "toolbars/DockBarsPrivate.h"

#include <cstring>

using namespace dockbars;

// ---- Metrics ------------------------------------------------------------------------------------
int TCustomToolWindow::FrameX() const
{
    // The frame width depends on FResizable: a sizing frame when resizable, otherwise a dialog
    // frame.
    return GetSystemMetrics(FResizable ? SM_CXFRAME : SM_CXDLGFRAME);
}

int TCustomToolWindow::FrameY() const
{
    return GetSystemMetrics(FResizable ? SM_CYFRAME : SM_CYDLGFRAME);
}

int TCustomToolWindow::CaptionHeight()
{
    return GetSystemMetrics(SM_CYSMCAPTION);
}

TRect TCustomToolWindow::NonClientInsets(TDock* DockingTo) const
{
    // Docked insets are 2 on each side, plus 9 on the handle side when the dock allows dragging
    // and the handle is on; e.g. a horizontal dock with a handle gives {11,2,2,2} and a non-client
    // size of 13x4.
    if (DockingTo) {
        TRect R{2, 2, 2, 2};
        if (DockingTo->AllowDrag() && FDragHandle) {
            if (DockOrientation(DockingTo) == doVertical)
                R.top += 9;
            else
                R.left += 9;
        }
        return R;
    }
    // Floating insets are the frame on every side plus a small caption on top.
    return TRect{FrameX(), FrameY() + CaptionHeight(), FrameX(), FrameY()};
}

TSize TCustomToolWindow::NonClientSize() const
{
    // The docked insets apply only while FDocked is set; otherwise the floating frame is measured.
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    return TSize{I.left + I.right, I.top + I.bottom};
}

TRect TCustomToolWindow::ClientRect() const
{
    // Without a handle the client size is derived from the insets and clamped at zero, so a window
    // smaller than its frame reports 0.
    if (HandleAllocated())
        return TCustomControl::ClientRect();
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    return Rect(0, 0, std::max(0, Width() - I.left - I.right), std::max(0, Height() - I.top - I.bottom));
}

TRect TCustomToolWindow::FloatingCaptionRect(bool WithoutCloseButton) const
{
    const int C = CaptionHeight();
    // In window coordinates the caption starts inside the frame, spans the client width and is one
    // pixel shorter than the caption height; that last row is painted as a separate line.
    TRect R = Bounds(FrameX(), FrameY(), ClientWidth(), C - 1);
    if (WithoutCloseButton && FCloseButton)
        R.right -= C - 1;
    return R;
}

TRect TCustomToolWindow::CloseButtonRect() const
{
    TRect R = FloatingCaptionRect(false);
    R.left = R.right - (CaptionHeight() - 1);
    return R;
}

// ---- Non-client messages ----------------------------------------------------------------------
void TCustomToolWindow::WMNCCalcSize(TWMNCCalcSize Message)
{
    RECT* R = Message.Rect();
    TRect I = NonClientInsets(FDocked ? FDockedTo : nullptr);
    R->left += I.left;
    R->top += I.top;
    // The clamp keeps the client rectangle from inverting when the window is smaller than its
    // insets.
    R->right = std::max(R->left, static_cast<int>(R->right - I.right));
    R->bottom = std::max(R->top, static_cast<int>(R->bottom - I.bottom));
    Message.Result = 0;
}

void TCustomToolWindow::WMNCHitTest(TWMNCHitTest Message)
{
    DefaultHandler(Message);
    if (FDocked) {
        // A docked window turns nowhere into client, so presses on its edge and drag handle arrive
        // as client mouse messages, which MouseDown turns into a drag.
        if (Message.Result == HTNOWHERE)
            Message.Result = HTCLIENT;
        return;
    }
    if (Message.Result == HTCLIENT)
        return;
    RECT WR;
    GetWindowRect(Handle(), &WR);
    // The screen point is made relative to the window so it can be tested against the caption and
    // frame rectangles.
    const POINT P{Message.XPos() - WR.left, Message.YPos() - WR.top};
    TRect Cap = FloatingCaptionRect(false);
    if (PtInRect(&Cap, P)) {
        TRect Close = CloseButtonRect();
        // The caption counts as client so that MouseDown can drag the window; only the close
        // button square, when shown, returns HTCLOSE.
        Message.Result = (FCloseButton && PtInRect(&Close, P)) ? HTCLOSE : HTCLIENT;
        return;
    }
    // The system's sizing codes are cleared and, when the window is resizable, rebuilt below from
    // the frame bands.
    if (Message.Result >= HTLEFT && Message.Result <= HTBOTTOMRIGHT)
        Message.Result = HTNOWHERE;
    if (!FResizable)
        return;
    const int Fx = FrameX(), Fy = FrameY(), W = Width(), H = Height();
    // Each edge band is the frame width deep; the right and bottom bands start one pixel further
    // in.
    const bool InLeft = P.x >= 0 && P.x < Fx, InRight = P.x >= W - Fx - 1 && P.x < W;
    const bool InTop = P.y >= 0 && P.y < Fy, InBottom = P.y >= H - Fy - 1 && P.y < H;
    if (!FCornerSizing) {
        // Without corner sizing, top and bottom take precedence over left and right.
        if (InTop)
            Message.Result = HTTOP;
        else if (InBottom)
            Message.Result = HTBOTTOM;
        else if (InLeft)
            Message.Result = HTLEFT;
        else if (InRight)
            Message.Result = HTRIGHT;
        return;
    }
    // K is the corner zone length along each edge; e.g. with Fx 4 and a caption of 15, K is 18, so
    // a left-edge point at y 10 becomes HTTOPLEFT.
    const int K = CaptionHeight() - 1 + Fx;
    if (InLeft || InRight) {
        if (P.y < K)
            Message.Result = InLeft ? HTTOPLEFT : HTTOPRIGHT;
        else if (P.y >= H - K)
            Message.Result = InLeft ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        else
            Message.Result = InLeft ? HTLEFT : HTRIGHT;
    } else if (InTop || InBottom) {
        if (P.x < K)
            Message.Result = InTop ? HTTOPLEFT : HTBOTTOMLEFT;
        else if (P.x >= W - K)
            Message.Result = InTop ? HTTOPRIGHT : HTBOTTOMRIGHT;
        else
            Message.Result = InTop ? HTTOP : HTBOTTOM;
    }
}

void TCustomToolWindow::WMNCPaint(TWMNCPaint Message)
{
    // The frame is painted as docked or floating according to FDocked.
    if (FDocked)
        PaintDockedFrame(Message.RGN());
    else
        PaintFloatingFrame(Message.RGN(), true, true, true);
}

void TCustomToolWindow::WMDockedNCRepaint(TMessage&)
{
    if (FDocked)
        PaintDockedFrame(nullptr);
}

// ---- Painting ----------------------------------------------------------------------------------
void TCustomToolWindow::Paint()
{
    TCustomControl::Paint();
    // The tiles are drawn with the dock parent's client origin as their origin, so the pattern
    // lines up across bars and the dock.
    if (FDocked && FDockedTo && FDockedTo->HasBackground() && FDockedTo->BackgroundOnToolbars() &&
        FDockedTo->Parent()) {
        TPoint O = ScreenToClient(FDockedTo->Parent()->ClientOrigin());
        FDockedTo->DrawBackground(Canvas()->Handle(), ClientRect(),
                                  Rect(O.x, O.y, ClientWidth(), ClientHeight()), nullptr);
    }
}

void TCustomToolWindow::PostDockedNCRepaint()
{
    if (!HandleAllocated())
        return;
    MSG M;
    // Queued repaint messages are removed first, so at most one is ever waiting.
    while (PeekMessage(&M, Handle(), WM_DOCKEDNCREPAINT, WM_DOCKEDNCREPAINT, PM_REMOVE)) {
    }
    PostMessage(Handle(), WM_DOCKEDNCREPAINT, 0, 0);
}

void TCustomToolWindow::PaintDockedFrame(HRGN Clip)
{
    if (!FDocked || !FDockedTo || !HandleAllocated())
        return;
    MSG M;
    // Painting now makes any queued docked repaint redundant, so those messages are dropped.
    while (PeekMessage(&M, Handle(), WM_DOCKEDNCREPAINT, WM_DOCKEDNCREPAINT, PM_REMOVE)) {
    }
    HDC DC = FrameDC(Handle(), Clip);
    RECT R{0, 0, Width(), Height()};
    // A raised one-pixel edge, then a one-pixel ring in the window's colour inside it.
    DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    InflateRect(&R, -1, -1);
    HBRUSH Face = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color())));
    FrameRect(DC, &R, Face);
    const bool Tiles = FDockedTo->HasBackground() && FDockedTo->BackgroundOnToolbars();
    if (Tiles && FDockedTo->Parent()) {
        RECT WR;
        GetWindowRect(Handle(), &WR);
        TPoint O = FDockedTo->Parent()->ClientOrigin();
        TPoint C = ClientOrigin();
        TRect Client = Bounds(C.x - WR.left, C.y - WR.top, ClientWidth(), ClientHeight());
        // The background fills the frame with the client area excluded, using window coordinates.
        FDockedTo->DrawBackground(DC, R, Rect(O.x - WR.left, O.y - WR.top, Width(), Height()), &Client);
    }
    if (FDockedTo->AllowDrag() && FDragHandle) {
        const COLORREF H = GetSysColor(COLOR_BTNHIGHLIGHT);
        auto Fill = [&](int L, int T, int Rt, int B) {
            RECT F{L, T, Rt, B};
            FillRect(DC, &F, Face);
        };
        auto Grip = [&](int L, int T, int Rt, int B) {
            RECT G{L, T, Rt, B};
            DrawEdge(DC, &G, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        };
        // The grip is two raised bars three pixels deep at offsets 4 and 7; without tiles the
        // strips around them are filled with the face colour, and a highlight pixel finishes each
        // bar's far end.
        if (DockOrientation(FDockedTo) == doVertical) {
            const int A = ClientWidth() + 2;
            if (!Tiles) {
                Fill(2, 2, A, 4);
                Fill(2, 10, A, 11);
            }
            Grip(2, 4, A, 7);
            Grip(2, 7, A, 10);
            SetPixel(DC, ClientWidth() + 1, 4, H);
            SetPixel(DC, ClientWidth() + 1, 7, H);
        } else {
            const int A = ClientHeight() + 2;
            if (!Tiles) {
                Fill(2, 2, 4, A);
                Fill(10, 2, 11, A);
            }
            Grip(4, 2, 7, A);
            Grip(7, 2, 10, A);
            SetPixel(DC, 4, ClientHeight() + 1, H);
            SetPixel(DC, 7, ClientHeight() + 1, H);
        }
    }
    // The brush made above and the frame DC are released on every path that reached FrameDC.
    DeleteObject(Face);
    ReleaseDC(Handle(), DC);
}

void TCustomToolWindow::PaintFloatingFrame(HRGN Clip, bool DrawFrame, bool DrawCloseButton, bool DrawCaption)
{
    if (FDocked || !HandleAllocated())
        return;
    HDC DC = FrameDC(Handle(), Clip);
    const int Fx = FrameX(), C = CaptionHeight();
    const TRect Full = FloatingCaptionRect(false);
    const TRect CaptionR = FloatingCaptionRect(true);
    const TRect Close = CloseButtonRect();
    if (DrawFrame) {
        RECT R{0, 0, Width(), Height()};
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // Fills the rings between the two-pixel raised edge and the frame width; e.g. with Fx 4
        // the rings at depth 2 and 3 are painted in the face colour.
        for (int Ring = 2; Ring < Fx; ++Ring) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&R, -1, -1);
        }
    }
    const int CaptionColor = FCaptionInactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION;
    if (DrawCaption) {
        int Saved = 0;
        // The close button is clipped out so the caption fill does not paint over it; the saved DC
        // state is restored after the text.
        if (DrawCloseButton && FCloseButton) {
            Saved = SaveDC(DC);
            ExcludeClipRect(DC, Close.left, Close.top, Close.right, Close.bottom);
        }
        // The system's own caption painter is never found here, so the caption is drawn by hand.
        RECT CR = CaptionR;
        FillRect(DC, &CR, GetSysColorBrush(CaptionColor));
        RECT TR = CR;
        ++TR.left;
        --TR.right;
        LOGFONT LF;
        // A fixed small font is used for the caption.
        LF.lfHeight = -11;
        LF.lfWeight = FW_NORMAL;
        std::strncpy(LF.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        HFONT Font = CreateFontIndirect(&LF);
        HGDIOBJ OldFont = SelectObject(DC, Font);
        std::string Text = Caption();
        auto Fits = [&](const std::string& S) {
            SIZE Sz{};
            GetTextExtentPoint32(DC, S.c_str(), static_cast<int>(S.size()), &Sz);
            return Sz.cx <= TR.right - TR.left;
        };
        // Text that does not fit gets "..." appended, then loses one character before the dots at
        // a time until it fits or only four bytes remain.
        if (!Fits(Text)) {
            Text += "...";
            while (!Fits(Text) && Text.size() > 4) {
                // Drop the whole character in front of the dots (UTF-8).
                std::size_t End = Text.size() - 3, Start = End - 1;
                // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a
                // multibyte character is removed whole.
                while (Start > 0 && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80)
                    --Start;
                Text.erase(Start, End - Start);
            }
        }
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(FCaptionInactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT));
        DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &TR,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(DC, OldFont);
        DeleteObject(Font);
        if (Saved)
            RestoreDC(DC, Saved);
        // The caption rectangle ends one pixel short of the caption height; this line fills that
        // gap in the face colour.
        RECT Line{Full.left, Full.bottom, Full.right, Full.bottom + 1};
        FillRect(DC, &Line, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (FCloseButton) {
        if (DrawCloseButton) {
            RECT B = Close;
            InflateRect(&B, -1, -1);
            // The button is drawn one pixel inside its square, and pushed while FCloseButtonDown
            // is set.
            DrawFrameControl(DC, &B, DFC_CAPTION, DFCS_CAPTIONCLOSE | (FCloseButtonDown ? DFCS_PUSHED : 0));
        }
        if (DrawCaption) {
            RECT B = Close;
            // When the caption is redrawn, the one-pixel ring left around the button is painted in
            // the caption colour.
            FrameRect(DC, &B, GetSysColorBrush(CaptionColor));
        }
    }
    (void)C;
    ReleaseDC(Handle(), DC);
}
