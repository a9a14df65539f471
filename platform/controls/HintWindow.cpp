// THintWindow: the small window a hint shows in.

#include "platform/controls/ControlsPrivate.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>

using namespace ControlsPrivate;

// ---- THintWindow ------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    FVisible = false;
    FColor = clInfoBk;
    // Hints use the system tooltip colours; with FParentFont off, a parent's font does not replace
    // the one set here.
    FParentFont = false;
    Canvas()->Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // A popup with a thin border and no caption. The tool-window style keeps it off the taskbar,
    // topmost keeps it above other windows, and no-activate leaves the focus where it was.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    // CS_SAVEBITS lets the system restore the pixels under the hint when it hides, so the windows
    // below need not repaint.
    Params.ClassStyle |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint)
{
    // Measured on a 1x1 bitmap, so a size can be worked out before the window has a handle.
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(Font());
    int W = 0, H = 0;
    std::size_t Start = 0;
    // One line per CR LF (or LF) of the hint text.
    while (Start <= AHint.size()) {
        std::size_t End = AHint.find('\n', Start);
        std::string Line = AHint.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        // An empty line is measured as a space, so it still adds a line's height; "ab\n\ncd" gives
        // three lines.
        TSize S = Measure.Canvas()->TextExtent(Line.empty() ? " " : Line);
        W = std::max(W, static_cast<int>(S.cx));
        H += S.cy;
        if (End == std::string::npos)
            break;
        Start = End + 1;
    }
    if (MaxWidth > 0)
        W = std::min(W, MaxWidth);
    // The extra 6 pixels of width and 2 of height leave room for Paint's 2-pixel left and 1-pixel
    // top offsets. MaxWidth only narrows the rectangle; lines are not wrapped, so H stays the
    // same.
    return Rect(0, 0, W + 6, H + 2);
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint)
{
    FText = AHint;
    HandleNeeded();
    if (FHandle)
        SetWindowText(FHandle, AHint.c_str());
    FLeft = Rect.left;
    FTop = Rect.top;
    FWidth = Rect.right - Rect.left;
    FHeight = Rect.bottom - Rect.top;
    // Shown at the given rectangle above other windows without taking the activation.
    SetWindowPos(FHandle, HWND_TOPMOST, FLeft, FTop, FWidth, FHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FVisible = true;
    Invalidate();
}

void THintWindow::ReleaseHandle()
{
    // Cleared before the handle goes.
    FVisible = false;
    DestroyHandle();
}

void THintWindow::Paint()
{
    TRect R = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(R);
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetColor(clInfoText);
    int Y = 1;
    std::size_t Start = 0;
    while (Start <= FText.size()) {
        std::size_t End = FText.find('\n', Start);
        std::string Line = FText.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->TextOut(2, Y, Line);
        // Uses the same empty-line rule as CalcHintRect, so the lines land where the measured
        // rectangle placed them.
        Y += Canvas()->TextHeight(Line.empty() ? " " : Line);
        if (End == std::string::npos)
            break;
        Start = End + 1;
    }
}
