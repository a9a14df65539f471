// Drag and drop between controls: the drag loop rides on the source control's mouse messages.

#include "platform/controls/ControlsPrivate.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>

using namespace ControlsPrivate;

// ---- Drag and drop ----------------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    // Only one drag can exist at a time. A call while any drag is pending or active is ignored.
    if (gDrag.Source)
        return;
    POINT P;
    GetCursorPos(&P);
    gDrag = TDragRecord{};
    gDrag.Source = this;
    gDrag.Start = P;
    // A negative threshold means the system drag distance is used.
    gDrag.Threshold = Threshold >= 0 ? Threshold : GetSystemMetrics(SM_CXDRAG);
    // Clearing the pending click keeps the release from firing Click. DragMouseMessage restores it
    // if the button comes up before the threshold.
    ControlState.Exclude(csClicked);
    // The capture keeps the mouse messages coming to the source, where WndProc feeds them to the
    // drag loop.
    if (!MouseCapture())
        SetMouseCapture(true);
    if (Immediate) {
        gDrag.Active = true;
        DoStartDrag();
    }
}

bool TControl::Dragging() const
{
    return gDrag.Source == this && gDrag.Active;
}

void TControl::EndDrag(bool Drop)
{
    if (gDrag.Source != this)
        return;
    // The record is copied and reset first, so the calls below see no drag in progress and a
    // repeated EndDrag returns at once.
    TDragRecord D = gDrag;
    gDrag = TDragRecord{};
    if (MouseCapture())
        SetMouseCapture(false);
    // A drag that never passed the threshold ends silently, without OnEndDrag.
    if (!D.Active)
        return;
    POINT P;
    GetCursorPos(&P);
    TControl* Target = nullptr;
    TPoint Local{};
    if (D.Target) {
        Local = D.Target->ScreenToClient(P);
        // A drop happens only if the target accepted at the last move. Otherwise the target gets
        // dsDragLeave, and OnEndDrag gets a null target with coordinates in the source's client
        // area.
        if (Drop && D.Accepted) {
            Target = D.Target;
            Target->DragDrop(this, Local.x, Local.y);
        } else {
            bool Ignore = false;
            D.Target->DragOver(this, Local.x, Local.y, dsDragLeave, Ignore);
        }
    }
    TPoint Own = ScreenToClient(P);
    DoEndDrag(Target, Target ? Local.x : Own.x, Target ? Local.y : Own.y);
    ::SetCursor(ScreenInstance()->Cursors(crDefault));
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Acceptance defaults to whether OnDragOver is assigned, and the handler may refuse.
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver)
        OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y)
{
    if (OnEndDrag)
        OnEndDrag(this, Target, X, Y);
}

bool TControl::DragMouseMessage(TMessage& Message)
{
    POINT P;
    GetCursorPos(&P);
    switch (Message.Msg) {
    case WM_MOUSEMOVE: {
        if (!gDrag.Active) {
            // For example, with threshold 4 and a start at (100,100), a cursor at (103,102) stays
            // pending and the move is handled normally, while (104,100) starts the drag.
            if (std::abs(P.x - gDrag.Start.x) < gDrag.Threshold &&
                std::abs(P.y - gDrag.Start.y) < gDrag.Threshold)
                return false;
            gDrag.Active = true;
            DoStartDrag();
            // OnStartDrag may have ended the drag. The move is still consumed.
            if (gDrag.Source != this)
                return true;
        }
        TControl* Target = FindDragTarget(P, false);
        // When the target changes, the old one gets dsDragLeave and the new one gets dsDragEnter
        // with acceptance reset. An unchanged target gets dsDragMove.
        if (Target != gDrag.Target) {
            if (gDrag.Target) {
                TPoint L = gDrag.Target->ScreenToClient(P);
                bool Ignore = false;
                gDrag.Target->DragOver(this, L.x, L.y, dsDragLeave, Ignore);
            }
            gDrag.Target = Target;
            gDrag.Accepted = false;
            if (Target) {
                TPoint L = Target->ScreenToClient(P);
                Target->DragOver(this, L.x, L.y, dsDragEnter, gDrag.Accepted);
            }
        } else if (Target) {
            TPoint L = Target->ScreenToClient(P);
            Target->DragOver(this, L.x, L.y, dsDragMove, gDrag.Accepted);
        }
        ::SetCursor(ScreenInstance()->Cursors(gDrag.Accepted ? DragCursor : crNoDrop));
        return true;
    }
    case WM_LBUTTONUP:
        if (!gDrag.Active) {
            // Released before the threshold: an ordinary click after all.
            gDrag = TDragRecord{};
            ControlState.Include(csClicked);
            return false;
        }
        EndDrag(true);
        return true;
    case WM_RBUTTONDOWN:
        if (gDrag.Active) {
            EndDrag(false);
            return true;
        }
        return false;
    default:
        // During an active drag, every other mouse message is swallowed. Before the threshold they
        // pass through.
        return gDrag.Active && IsMouseMessage(Message.Msg);
    }
}
