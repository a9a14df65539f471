// The panel tool window: a resizable tool window whose client size is kept and stored.
#include "toolbars/DockBarsPrivate.h"

using namespace dockbars;

// =================================================================================================
// TToolWindow

TToolWindow::TToolWindow(TComponent* AOwner) : TCustomToolWindow(AOwner)
{
    const TSize Nc = NonClientSize();
    SetBounds(Left(), Top(), 32 + Nc.cx, 32 + Nc.cy);
    FStoredClientWidth = 32;
    FStoredClientHeight = 32;
}

void TToolWindow::CreateParams(TCreateParams& Params)
{
    TCustomToolWindow::CreateParams(Params);
    // At run time the class drops CS_HREDRAW and CS_VREDRAW, so a change of width or height does
    // not force a repaint of the whole client area; in the designer both styles stay.
    if (!ComponentState().Contains(csDesigning))
        Params.ClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TToolWindow::SetResizable(bool Value)
{
    if (Value == Resizable())
        return;
    // The base setter only stores the flag; FrameX and FrameY read it to choose between the sizing
    // frame and the dialog frame metrics, so the frame has to be measured again.
    TCustomToolWindow::SetResizable(Value);
    if (!Docked() && HandleAllocated()) {
        // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so a floating window takes
        // on the new frame width at its current position and size; Realign then fits the children
        // to the new client area.
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        Realign();
    }
}

int TToolWindow::GetBarThickness(TDockOrientation Orientation)
{
    // The thickness across a dock is the stored client width in a vertical dock and the stored
    // client height in a horizontal one.
    return Orientation == doVertical ? FStoredClientWidth : FStoredClientHeight;
}

void TToolWindow::QueryMinimumSize(int& AWidth, int& AHeight)
{
    AWidth = MinClientWidth;
    AHeight = MinClientHeight;
}

// Returns the stored client size rather than measuring the children; UpdateSize may still grow it
// to the row thickness or stretch it for FullSize.
TSize TToolWindow::PositionControls(bool, TDock*, TDock*)
{
    return TSize{FStoredClientWidth, FStoredClientHeight};
}

void TToolWindow::SizeAboutToChange(int AWidth, int AHeight)
{
    const TSize Nc = NonClientSize();
    // The stored client size is the proposed outer size minus the current non-client size; e.g. an
    // outer 40x58 with insets totalling 8x26 stores 32x32.
    FStoredClientWidth = AWidth - Nc.cx;
    FStoredClientHeight = AHeight - Nc.cy;
}

void TToolWindow::LoadPositionHook(const TPositionReadIntProc& ReadInt, const TPositionReadStringProc&,
                                   void* ExtraData)
{
    // Only a resizable window reads its size back, and the current stored size is passed as the
    // default for a value that is absent.
    if (!Resizable() || !ReadInt)
        return;
    FStoredClientWidth = ReadInt(Name(), "ClientWidth", FStoredClientWidth, ExtraData);
    FStoredClientHeight = ReadInt(Name(), "ClientHeight", FStoredClientHeight, ExtraData);
}

void TToolWindow::SavePositionHook(const TPositionWriteIntProc& WriteInt, const TPositionWriteStringProc&,
                                   void* ExtraData)
{
    // Both values are written even when the window is not resizable.
    if (!WriteInt)
        return;
    WriteInt(Name(), "ClientWidth", FStoredClientWidth, ExtraData);
    WriteInt(Name(), "ClientHeight", FStoredClientHeight, ExtraData);
}

TW_PUBLISH(TToolWindow, TCustomToolWindow)
{
    Cls.Bool("Resizable", &TToolWindow::Resizable, &TToolWindow::SetResizable).Default(true);
    Cls.Int("ClientWidth", &TToolWindow::ClientWidth, &TToolWindow::SetClientWidth);
    Cls.Int("ClientHeight", &TToolWindow::ClientHeight, &TToolWindow::SetClientHeight);
    Cls.Int("MinClientWidth", &TToolWindow::MinClientWidth).Default(32);
    Cls.Int("MinClientHeight", &TToolWindow::MinClientHeight).Default(32);
}
