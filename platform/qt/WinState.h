// Inside of the window model: the window table, the queue state and the helpers the Win*.cpp
// units share. Only platform/win/*.cpp and the test input path in platform/testing include it.
#pragma once

#include "platform/qt/GdiSurface.h"
#include "platform/win/WinUser.h"

#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class QObject;
class QTimer;

namespace win {

class THostWidget;

struct TWndClassRec {
    WNDCLASS Class;
    std::string Name;
    std::string MenuName;
};

struct TScrollBarState {
    SCROLLINFO Info;
    UINT Disabled = ESB_ENABLE_BOTH;
};

struct TWindow {
    HWND Handle = nullptr;
    TWndClassRec* Class = nullptr;
    WNDPROC Proc = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = nullptr; // logical parent: set for child windows only
    HWND Owner = nullptr;  // top-level windows only
    bool MessageOnly = false;
    HMENU Menu = nullptr; // a child's id
    HINSTANCE Instance = nullptr;
    DWORD ThreadId = 0;
    RECT Window;      // parent client coordinates (child) or screen coordinates (top-level)
    RECT Client;      // in window coordinates (relative to the window's top-left)
    RECT RestoreRect; // the normal bounds while minimised or maximised
    bool RestoreMaximised = false; // minimised from maximised: restoring maximises it again
    std::string Text;
    LONG_PTR UserData = 0;
    std::vector<LONG_PTR> Extra;
    std::vector<std::pair<std::string, HANDLE>> Props;
    std::vector<HWND> Children; // top first
    HICON IconBig = nullptr, IconSmall = nullptr;
    HFONT Font = nullptr;

    // Painting.
    QRegion Update; // client coordinates
    bool Erase = false;
    bool NcPaint = false;
    bool InternalPaint = false;
    bool RedrawOff = false; // WM_SETREDRAW(FALSE)
    bool CaptionActive = false;
    // The window's pixels, at SurfaceAt (window coordinates): the whole window, or for a large
    // child window only the part its parents let show (EnsureSurface).
    QImage Surface;
    QPoint SurfaceAt;
    bool SurfacePart = false; // the image holds only part of the window

    TScrollBarState HScroll, VScroll;

    QPointer<QWidget> Host;     // top-level windows that are shown
    QPointer<QWidget> Attached; // a Qt widget presenting the client area

    bool Destroying = false;
    bool Created = false; // WM_CREATE answered
    bool Modal = false;   // shown modally: its owner and the program's other windows are disabled
    bool OffDesktop = false; // the model's stand-in for a window of Qt's own: never given a host

    int Width() const { return Window.right - Window.left; }
    int Height() const { return Window.bottom - Window.top; }
    int ClientWidth() const { return Client.right - Client.left; }
    int ClientHeight() const { return Client.bottom - Client.top; }
    bool IsChild() const { return Parent != nullptr; }
};

// ---- the table (WinWindows.cpp) -------------------------------------------------------------
TWindow* Find(HWND Wnd); // null for an invalid handle or the desktop
bool IsDesktop(HWND Wnd);
std::vector<HWND>& TopLevels(); // z-order, top first (message-only windows excluded)
std::vector<HWND>* SiblingList(TWindow* W);
HWND Root(HWND Wnd);                        // the top-level ancestor (itself for a top-level window)
bool IsDescendant(HWND Ancestor, HWND Wnd); // Wnd == Ancestor counts
// Screen position of the window's top-left and of its client origin.
QPoint WindowOrigin(const TWindow* W);
QPoint ClientOrigin(const TWindow* W);
QRect ScreenWindowRect(const TWindow* W);
// The part of the window (window coordinates) not cut away by its ancestors' client areas.
QRegion VisibleWindowRegion(const TWindow* W);
// Visible: WS_VISIBLE on the window and every ancestor, not minimised (top-level).
bool IsShown(const TWindow* W);
bool IsEnabledChain(const TWindow* W);
// Non-client geometry from the styles (what DefWindowProc's WM_NCCALCSIZE gives).
struct TFrame {
    int Border = 0;  // frame thickness (each side)
    int Edge = 0;    // client edge / static edge thickness
    int Caption = 0; // caption band height (including its bottom line)
    int Menu = 0;    // menu band height
    bool Sizable = false;
    bool SmallCaption = false;
};
TFrame FrameOf(DWORD Style, DWORD ExStyle, bool Child, bool HasMenu);
// Gives the window an image of what it can show; what comes into the image anew is painted.
void EnsureSurface(TWindow* W);
// After a move or a resize: the window and its descendants that keep part of themselves bring
// their images in step with what they can show.
void FitSurfaces(TWindow* W);
// A hidden window and its descendants give up their images: they are painted whole when next
// needed.
void DropSurfaces(TWindow* W);
// Moves the window to the top of its siblings (owned windows stay above their owners).
void RaiseInSiblings(TWindow* W, HWND InsertAfter, bool MoveOwned = true);
void DestroyGraveyard();
// The window that becomes active when Leaving is hidden or destroyed.
HWND NextToActivate(HWND Leaving);
// The deepest window under a screen point inside the top-level window Top, and its hit code.
HWND HitWindow(HWND Top, POINT P, int* Hit);
// Scroll-bar geometry of a window (window coordinates); empty when it has none.
QRect ScrollBarRect(const TWindow* W, int Bar);

// Where the standard parts of the frame lie, in window coordinates (WinDefProc.cpp).
struct TNcLayout {
    TFrame F;
    QRect Caption, Menu, SysIcon, Close, Max, Min, VScroll, HScroll, SizeBox;
};
TNcLayout NcLayoutOf(const TWindow* W);

// ---- painting (WinPaint.cpp) ----------------------------------------------------------------
void InvalidateWhole(TWindow* W, bool Erase, bool Frame);
bool NeedsPaint(const TWindow* W);
bool IsLocked(const TWindow* W); // inside the window LockWindowUpdate holds
// Composes the window (surface and shown children) into Target with the window's top-left at
// Offset; Clip limits the drawing (target coordinates).
void Compose(TWindow* W, QPainter& P, QPoint Offset, const QRegion& Clip, bool ForCapture);
// Invalidates the window and every descendant (shown again, reparented).
void InvalidateTree(TWindow* W);
// Sends WM_PAINT to every window of the tree that needs it (before a capture).
void PaintTreeNow(HWND Wnd);
// Composes a window into a new image (whole window, or its client area).
QImage RenderWindowImage(HWND Wnd, bool ClientOnly);
struct TCaretState {
    HWND Wnd = nullptr;
    int Width = 1, Height = 1;
    bool Grey = false;
    int HideCount = 1;
    POINT Pos;
    DWORD BlinkStart = 0;
};
const TCaretState& Caret();
// Shows the caret's next phase; the milliseconds until the one after, -1 when it stopped blinking.
int BlinkCaret();
// Asks the host to repaint the window's pixels, all of them or those in Region (window coordinates).
void SurfaceChanged(TWindow* W);
void SurfaceChanged(TWindow* W, const QRegion& Region);
void ForgetWindowDCs(HWND Wnd);
// Re-points the window's open DCs at its new image, which begins Shift further into the window.
void SurfaceReallocated(TWindow* W, QPoint Shift);
void CaretWindowGone(HWND Wnd);
QImage& DesktopOverlay();
// While a desktop DC stays open (the drag loops draw their frames through one), shows what it
// drew so far; the loops call it each time they look at the queue.
void FlushDesktopOverlay();
// The standard frame, caption and scroll bars (DefWindowProc's WM_NCPAINT).
void PaintNonClient(TWindow* W, HRGN Clip);

// ---- queue (WinQueue.cpp) ---------------------------------------------------------------------
// Raw input from Qt, turned into a message when the queue reads it.
struct TRawInput {
    // Activate: the desktop made Host its active window (a click on its frame, Alt+Tab).
    // Close: the desktop asks Host to close (its task list, a key of its own); read in turn with
    // the input before it.
    enum TKind { Mouse, Key, Wheel, Leave, Activate, Close } Kind = Mouse;
    UINT Message = 0;      // WM_MOUSEMOVE, WM_LBUTTONDOWN ..., WM_KEYDOWN / WM_KEYUP
    HWND Host = nullptr;   // the top-level window whose host received it
    HWND Target = nullptr; // set when Qt already knows the window (an attached widget)
    POINT Screen;          // mouse position
    WPARAM Keys = 0;       // MK_* (mouse), the virtual key (keyboard)
    LPARAM KeyData = 0;    // keyboard
    int WheelDelta = 0;
    std::u32string Text; // characters a key press gives
    int Modifiers = -1;  // TModifier bits the desktop reported held with a key; -1: not known
    bool Repeat = false; // a press the keyboard repeats because the key is held down
    DWORD Time = 0;
    DWORD NativeId = 0; // a clone of the Qt event kept for replay to an attached widget
    bool Converted = false;
    bool Discard = false;
    MSG Msg;
};
enum TModifier { ModShift = 1, ModCtrl = 2, ModAlt = 4 };
void QueueInput(TRawInput Input);
// Makes the key state (sync and async) of Shift, Ctrl and Alt what the desktop reports held
// (TModifier bits), leaving ExceptVk (the key an event moves itself) alone. The desktop keeps
// what happens to keys while another window has the keyboard (the Alt of an Alt+Tab).
void TakeModifiers(int Held, int ExceptVk = 0);
// Drops the release of the key Vk when it is the last key input queued and still unread: the
// press that followed showed it was the keyboard repeating the key.
void WithdrawKeyRelease(int Vk);
DWORD ClockNow();
void NoteAsyncKey(int VirtKey, bool Down);
void SetMousePosition(POINT P);
// Windows going away drop their queue entries, timers, capture, focus and activation.
void WindowDestroyed(HWND Wnd);
void WindowHidden(HWND Wnd);
void WindowDisabled(HWND Wnd);
LRESULT SendCore(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent);
void WakeQueue();
// The Qt event behind the message being dispatched, for the replay to an attached widget.
DWORD StoreNativeEvent(HWND Wnd, QObject* Receiver, QEvent* Clone);
DWORD NewInputId();
bool ReplayNativeEvent(HWND Wnd, UINT Msg, WPARAM WParam);
bool ReplayingNative();
// Applies the cursor SetCursor chose to the hosts.
void ApplyCursor();
struct TCursorRec {
    int StandardId = 0; // IDC_ number, 0 for an image cursor
    QImage Image;
    POINT HotSpot;
};
TCursorRec* FindCursor(HCURSOR Cursor);

// ---- Qt side (WinHost.cpp) --------------------------------------------------------------------
void SyncHost(TWindow* W); // create, move, show or hide the host of a top-level window
void DestroyHost(TWindow* W);
void SyncAttachedWidgets(); // geometry, visibility and clipping of every attached widget
// Repaints part of a top-level window (window coordinates); an empty region repaints it all.
void UpdateHost(TWindow* Top, const QRegion& WindowRegion);
// Times the caret's next blink (the host calls BlinkCaret then); -1 stops the blinking.
void ScheduleCaretBlink(int Milliseconds);
void SetHostFocus(TWindow* W);
// Asks the desktop to make the host of an activated top-level window its active window too.
void ActivateHost(TWindow* W);
// The desktop made the host of Wnd its active window: the model follows when the queue reads it,
// if the desktop still has it active then (DesktopStillActive).
void DesktopActivated(HWND Wnd);
bool DesktopStillActive(HWND Wnd);
// The modifiers the desktop reports held now, as TModifier bits.
int DesktopModifierBits();
void ShowDesktopOverlay(bool Any);
QWidget* HostOf(HWND Wnd);

// Keys and attached widgets, for the test input path (platform/testing/WinTesting.cpp).
int VkToQtKey(int Vk); // 0 for a key Qt has no code for
bool IsKeypadVk(int Vk);
HWND AttachedOwner(QObject* O); // the window an attached widget (or a descendant) presents
Qt::KeyboardModifiers CurrentModifiers(); // from the model's key state
// The desktop's modifiers as test input moves them; once it has sent something,
// DesktopModifiers reports these instead of the platform's.
void UseSimulatedDesktop();
void NoteDesktopKey(UINT Message, int VirtKey);
Qt::KeyboardModifiers DesktopModifiers();
bool DesktopOverlayVisible();

// Drops the hooks marked removed, unless a hook is running.
void PurgeHooks();
// A desktop overlay with nothing drawn on it.
QImage BlankOverlay();
// What SPI_GETNONCLIENTMETRICS gives in place of the fixed table (null: the table again).
void SetNonClientMetrics(const NONCLIENTMETRICS* Metrics);
int CursorShowCount(); // ShowCursor's counter (the cursor shows while it is >= 0)
void ProcessQtEvents(bool Wait, int TimeoutMs);

// ---- the window system's state ----------------------------------------------------------------

// The window table: every window by its handle, the registered classes, the z-order.
struct TWindowTable {
    std::unordered_map<HWND, std::unique_ptr<TWindow>> Windows;
    std::map<std::string, std::unique_ptr<TWndClassRec>> Classes;
    // Destroyed windows kept until the message being dispatched is done with them.
    std::vector<std::unique_ptr<TWindow>> Graveyard;
    std::vector<HWND> TopLevels;   // topmost first
    std::vector<HWND> MessageOnly; // HWND_MESSAGE's children
    std::uintptr_t NextHandle = 0x20000;
    int DefaultPlace = 0; // how far the next CW_USEDEFAULT window cascades
};

// The posted queue, the raw input waiting to become messages, and the dispatching.
struct TQueueState {
    std::mutex PostLock; // guards Posted: other threads post too
    std::deque<MSG> Posted;
    std::deque<TRawInput> Input;
    bool Quit = false;
    int QuitCode = 0;
    DWORD LastTime = 0; // GetMessageTime, GetMessagePos
    POINT LastPos{};
    int DispatchDepth = 0;
    int SendDepth = 0;
    std::thread::id GuiThread = std::this_thread::get_id();
};

// Who has the mouse, the keyboard and the activation.
struct TFocusState {
    HWND Capture = nullptr;
    HWND Focus = nullptr;
    HWND Active = nullptr;
    HWND LastActive = nullptr; // active when the program lost the activation
    bool AppActive = true;
};

struct TInputState {
    // The key state as of the key message read last (GetKeyState), and as of the key input
    // turned into a message last: input is converted ahead of the reading (a filtered peek
    // converts what it passes over), and the state a message reports must not run ahead of it.
    BYTE Keys[256] = {};
    BYTE InputKeys[256] = {};
    BYTE Async[256] = {};
    POINT Mouse{512, 384}; // the mouse position, screen coordinates
    bool ClipOn = false;   // ClipCursor
    RECT Clip{};
    HWND Tracked = nullptr; // the window TrackMouseEvent watches for the mouse leaving
};

// The last button press, for double clicks.
struct TClickState {
    UINT LastDownMsg = 0;
    HWND LastDownWnd = nullptr;
    DWORD LastDownTime = 0;
    POINT LastDownPt{};
    UINT DoubleClickTime = 500;
};

struct TTimer {
    HWND Wnd = nullptr;
    UINT_PTR Id = 0;
    UINT Elapse = 0;
    DWORD Due = 0;
    TIMERPROC Proc = nullptr;
};
struct TTimerState {
    std::vector<TTimer> Timers;
    UINT_PTR NextId = 0x7000;
};

struct THook {
    int Id = 0;
    HOOKPROC Proc = nullptr;
    bool Removed = false;
};
struct THookState {
    std::list<std::unique_ptr<THook>> Hooks; // newest first
    int Depth = 0;                           // hooks running
};

// Native events kept for the replay to an attached widget.
struct TNative {
    HWND Wnd = nullptr;
    QPointer<QObject> Receiver;
    std::unique_ptr<QEvent> Event;
};
// The release of a key the desktop reported last, to know the press that repeats it.
struct TKeyRelease {
    int Vk = 0;
    quint64 Time = 0;
};
struct TNativeState {
    std::map<DWORD, TNative> Events;
    std::map<DWORD, std::u32string> KeyText;
    std::set<DWORD> KeyTextIds; // native key presses that typed text (replayed with their WM_CHAR)
    DWORD NextInputId = 0;
    DWORD Current = 0; // the native event behind the message being dispatched
    bool Replaying = false;
    TKeyRelease LastRelease;
};

struct TCursorState {
    std::list<std::unique_ptr<TCursorRec>> Cursors;
    std::map<int, HCURSOR> Standard;
    std::map<std::string, HCURSOR> Resource;
    std::map<HCURSOR, std::unique_ptr<TCursorRec>> Image; // views of the shared icon store
    HCURSOR Current = nullptr;
    int ShowCount = 0;
};

struct TOpenDC {
    HDC DC = nullptr;
    HWND Wnd = nullptr;
    bool Desktop = false;
    // The most the DC can change (window coordinates), and the surface's cache key when it was
    // got: a DC got only to measure leaves the key as it was, and nothing needs showing again.
    QRegion Reach;
    qint64 SurfaceKey = 0;
};
struct TPaintState {
    std::vector<TOpenDC> OpenDCs;
    HWND Locked = nullptr; // LockWindowUpdate's window
    TCaretState Caret;
    UINT BlinkTime = 530;
    std::optional<QImage> Overlay; // what desktop DCs draw, made at the screen's size when needed
};

class TOverlay;
// The Qt side: the hosts, the attached widgets, the desktop.
struct THostState {
    // Set while the layer itself puts a host where its window is: those moves are no desktop's.
    bool Syncing = false;
    std::map<QWidget*, HWND> Attached;
    bool SettingFocus = false;
    QPointer<TOverlay> Overlay;
    QTimer* BlinkTimer = nullptr;
    DWORD BlinkFrom = 0; // the model's time the caret's next turn was timed from
    // The host the model last asked the desktop to activate, and when: until the desktop has
    // done so, its reports of other windows are older than the request and are not followed.
    QPointer<QWidget> Requested;
    DWORD RequestedAt = 0;
    // The modifiers held on the desktop of the test input path, once it has sent something: the
    // offscreen platform only knows the modifiers of the last event it saw, so a key let go
    // inside a loop of another owner would stay held for it.
    std::optional<Qt::KeyboardModifiers> SimDesktopModifiers;
};

// The whole state of the window system. One instance lives as long as the program (WinSys);
// the tests put it back as a fresh program has it between two tests (Reset).
struct TWindowSystem {
    TWindowTable Table;
    TQueueState Queue;
    TFocusState Focus;
    TInputState Input;
    TClickState Click;
    TTimerState Timer;
    THookState Hook;
    TNativeState Native;
    TCursorState Cursor;
    TPaintState Paint;
    THostState Host;

    // Destroys the message-only windows (the tests destroy the others first) and empties the
    // queue, the input, the timers, the hooks and the open DCs. What a program registers once
    // stays: the classes, the cursors, the handle counters.
    void Reset();
};

inline TWindowSystem& WinSys()
{
    static TWindowSystem System;
    return System;
}

} // namespace win
