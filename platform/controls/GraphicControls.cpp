// Canvases over a control's window, and the controls that paint through one.

#include "platform/controls/ControlsPrivate.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>

using namespace ControlsPrivate;

// ---- Canvases ---------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value)
{
    if (FControl == Value)
        return;
    FreeHandle();
    FControl = Value;
}

// A windowed control draws on its own window's DC. A graphic control borrows its parent's DC,
// moved to its Left/Top and clipped to its size. For example, a control at (10,20) sized 50x30
// paints parent pixels (10,20) to (60,50).
void TControlCanvas::CreateHandle()
{
    if (!FControl)
        return;
    if (TWinControl* W = dynamic_cast<TWinControl*>(FControl)) {
        FWindowHandle = W->Handle();
        FDeviceContext = GetDC(FWindowHandle);
    } else if (FControl->Parent()) {
        FWindowHandle = FControl->Parent()->Handle();
        FDeviceContext = GetDC(FWindowHandle);
        if (FDeviceContext) {
            SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
            IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
        }
    }
    if (FDeviceContext) {
        SetHandle(FDeviceContext);
        // Registered so FreeDeviceContexts can release this DC later.
        gCanvasesWithDC.insert(this);
    }
}

void TControlCanvas::FreeHandle()
{
    if (!FDeviceContext)
        return;
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
    gCanvasesWithDC.erase(this);
}

void FreeDeviceContexts()
{
    // Iterates over a copy because FreeHandle erases from the set. Locked canvases are skipped.
    for (TControlCanvas* Canvas :
         std::vector<TControlCanvas*>(gCanvasesWithDC.begin(), gCanvasesWithDC.end()))
        if (Canvas->LockCount() == 0)
            Canvas->FreeHandle();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas())
{
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl()
{
    delete FCanvas;
}

TCanvasPaintScope::TCanvasPaintScope(TControlCanvas* Canvas, HDC DC) : FCanvas(Canvas)
{
    // Drops any DC the canvas got itself, then locks it so FreeDeviceContexts leaves the borrowed
    // paint DC alone.
    FCanvas->FreeHandle();
    FCanvas->Lock();
    FCanvas->SetHandle(DC);
}

TCanvasPaintScope::~TCanvasPaintScope()
{
    // Only detaches the paint DC; ReleaseDC is never called on it.
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
}

void TGraphicControl::WMPaint(TWMPaint Message)
{
    // Without a supplied DC, painting falls back to the default handler.
    if (!Message.DC()) {
        DefaultHandler(Message);
        return;
    }
    TCanvasPaintScope Scope(FCanvas, Message.DC());
    Paint();
}
