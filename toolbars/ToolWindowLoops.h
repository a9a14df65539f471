// The modal loops of a tool window: while the mouse is captured each reads the thread's messages
// itself, one message a step, until the press is released (accepted) or Escape or a second press
// cancels. The drag loop moves a bar between the docks and floating, the size loop sizes a
// floating window, the close-button loop presses the floating caption's close button.
#pragma once

#include "toolbars/DockBarsPrivate.h"

#include <optional>
#include <vector>

namespace dockbars {

// What a modal loop does with a message it reads.
enum class TLoopAction { Dispatch, Swallow, Accept, Cancel };

// The keys and buttons every loop treats alike: Escape and a second press cancel, the release
// accepts, other keys and the right and middle buttons are swallowed.
TLoopAction CommonLoopAction(const MSG& M);

// Reads the next message for a loop; false when the loop is to end (a failure, or WM_QUIT,
// which is posted again).
bool NextLoopMessage(MSG& M);

// The desktop drawing surface of the move and size loops: updates locked, the overlay DC taken,
// all given back however the loop ends.
class TDesktopDraw {
public:
    TDesktopDraw();
    ~TDesktopDraw();
    TDesktopDraw(const TDesktopDraw&) = delete;
    TDesktopDraw& operator=(const TDesktopDraw&) = delete;
    HDC DC = nullptr;
};

// A loop's states: it tracks the mouse until a message accepts or cancels it.
enum class TLoopState { Tracking, Accepted, Cancelled };

// The message pump the loops share: Step sees each message first; what it leaves goes through
// CommonLoopAction. The pump stops when the state leaves Tracking, the window loses the
// capture or the thread quits (the state stays Tracking: not accepted).
class TModalLoop {
public:
    TModalLoop(const TModalLoop&) = delete;
    TModalLoop& operator=(const TModalLoop&) = delete;

protected:
    explicit TModalLoop(TCustomToolWindow& Window) : Window(Window) {}
    virtual ~TModalLoop() = default;
    void Pump();
    // Handles M when this loop treats it its own way; false leaves it to the common handling.
    virtual bool Step(const MSG& M) = 0;

    TCustomToolWindow& Window;
    TLoopState State = TLoopState::Tracking;
};

// Drags a bar from a press at (X, Y) in its client area: an outline follows the mouse, docked
// in the shape of the dock under it (none while Ctrl is held) or floating, and the release
// docks or floats the bar where the outline is.
class TDragLoop : public TModalLoop {
public:
    TDragLoop(TCustomToolWindow& Window, int X, int Y);
    void Run();

private:
    // The size of the outline in a place: floating (no dock) or in one of the form's docks.
    struct TPlace {
        TDock* Dock;
        TSize Size;
    };
    void MeasurePlaces();
    TSize SizeFor(TDock* D) const;
    TRect Place(TPoint P, TSize Z) const;
    bool HitDock(TDock* D, TPoint P) const;
    TDock* DockAt(TPoint P) const;
    TRect FloatingOutline(TPoint P) const;
    void Track(TPoint P);
    void EraseOutline();
    bool Step(const MSG& M) override;
    void Drop();

    TPoint G;                  // the grip: the press in window coordinates
    TPoint S;                  // the window's size less one: the grip scales with the outline by G / S
    bool Ctrl;                 // Ctrl held: no docking
    int Fx, Fy, C;             // floating frame and caption metrics
    std::vector<TPlace> Sizes; // floating first
    std::vector<TDock*> Docks;
    std::optional<TDesktopDraw> Desk;
    TDock* Target = nullptr;
    TRect Last{};
    bool HaveLast = false, LastDocked = false;
};

// Sizes a floating window from a press on the frame part HitCode: an outline follows the mouse,
// kept to the window's minimum size and shaped by SizingTrack; Run gives the accepted bounds.
class TSizeLoop : public TModalLoop {
public:
    TSizeLoop(TCustomToolWindow& Window, int HitCode);
    bool Run(TRect& NewBounds);

private:
    TRect Resized(POINT P) const;
    bool Step(const MSG& M) override;

    int HitCode;
    int MinW = 0, MinH = 0;
    bool MoveLeft, MoveRight, MoveTop, MoveBottom;
    std::optional<TDesktopDraw> Desk;
    TRect Start{}, Cur{};
    POINT P0{}, LastP{};
};

// Presses the close button of the floating caption: it shows pressed while the mouse is over
// it, and a release there hides the window.
class TCloseButtonLoop : public TModalLoop {
public:
    explicit TCloseButtonLoop(TCustomToolWindow& Window) : TModalLoop(Window) {}
    void Run();

private:
    void Finish();
    bool Step(const MSG& M) override;
};

} // namespace dockbars
