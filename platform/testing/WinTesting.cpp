// The test input path: synthetic Qt events delivered to the host widgets, draining the queue,
// capturing windows and resetting the model. Linked into test programs only.
#include "platform/testing/WinTesting.h"
#include "platform/qt/WinState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

using namespace win;

namespace {

// Buttons the simulated mouse holds across calls. A press or double click sets its button, a
// release clears it, and ResetWindowModel clears them all.
Qt::MouseButtons gSimButtons;


// Delivers one mouse message to the host widget of the top-level window Top, with Screen in screen
// coordinates. Returns false for an unknown or hidden host, or for a message other than a move or
// a left, right or middle button message.
bool SendMouseTo(HWND Top, QPoint Screen, UINT Message, WPARAM Keys)
{
    TWindow* T = Find(Top);
    if (!T || !T->Host || !T->Host->isVisible())
        return false;
    QWidget* Host = T->Host;
    // The host-local point is the screen point less the top-level window's origin. For example,
    // screen (150, 120) with origin (100, 100) gives (50, 20).
    QPoint Local = Screen - WindowOrigin(T);
    QWidget* Receiver = Host;
    // Only a child that AttachedOwner accepts receives the event, at its own coordinates.
    // Otherwise the host gets it at the host-local point.
    if (QWidget* Child = Host->childAt(Local); Child && AttachedOwner(Child))
        Receiver = Child;
    QPoint RLocal = Receiver == Host ? Local : Receiver->mapFrom(Host, Local);
    UseSimulatedDesktop();
    // Keys only add modifiers: a Shift already held stays in Mods even without MK_SHIFT.
    Qt::KeyboardModifiers Mods = CurrentModifiers();
    if (Keys & MK_SHIFT)
        Mods |= Qt::ShiftModifier;
    if (Keys & MK_CONTROL)
        Mods |= Qt::ControlModifier;
    QEvent::Type Type = QEvent::MouseMove;
    Qt::MouseButton Button = Qt::NoButton;
    switch (Message) {
    case WM_MOUSEMOVE:
        break;
    case WM_LBUTTONDOWN:
        Type = QEvent::MouseButtonPress;
        Button = Qt::LeftButton;
        break;
    case WM_LBUTTONUP:
        Type = QEvent::MouseButtonRelease;
        Button = Qt::LeftButton;
        break;
    case WM_LBUTTONDBLCLK:
        Type = QEvent::MouseButtonDblClick;
        Button = Qt::LeftButton;
        break;
    case WM_RBUTTONDOWN:
        Type = QEvent::MouseButtonPress;
        Button = Qt::RightButton;
        break;
    case WM_RBUTTONUP:
        Type = QEvent::MouseButtonRelease;
        Button = Qt::RightButton;
        break;
    case WM_RBUTTONDBLCLK:
        Type = QEvent::MouseButtonDblClick;
        Button = Qt::RightButton;
        break;
    case WM_MBUTTONDOWN:
        Type = QEvent::MouseButtonPress;
        Button = Qt::MiddleButton;
        break;
    case WM_MBUTTONUP:
        Type = QEvent::MouseButtonRelease;
        Button = Qt::MiddleButton;
        break;
    case WM_MBUTTONDBLCLK:
        Type = QEvent::MouseButtonDblClick;
        Button = Qt::MiddleButton;
        break;
    default:
        return false;
    }
    // The event carries the button state after it, so a press already includes its own button and
    // a release no longer does.
    if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick)
        gSimButtons |= Button;
    else if (Type == QEvent::MouseButtonRelease)
        gSimButtons &= ~Button;
    // Keys given for this event hold for it only: the host notes the event's modifiers as the
    // key state, so the state from before is put back once it is delivered.
    bool ShiftWas = GetAsyncKeyState(VK_SHIFT) < 0, ControlWas = GetAsyncKeyState(VK_CONTROL) < 0;
    QMouseEvent E(Type, QPointF(RLocal), QPointF(Screen), Button, gSimButtons, Mods);
    QCoreApplication::sendEvent(Receiver, &E);
    NoteAsyncKey(VK_SHIFT, ShiftWas);
    NoteAsyncKey(VK_CONTROL, ControlWas);
    return true;
}

} // namespace

// X and Y are in Wnd's client coordinates. The event goes to the host of Wnd's top-level window,
// which works out the receiver itself. Returns false when Wnd is unknown or not shown.
bool SimulateMouse(HWND Wnd, UINT Message, int X, int Y, WPARAM Keys)
{
    TWindow* W = Find(Wnd);
    if (!W || !IsShown(W))
        return false;
    QPoint Screen = ClientOrigin(W) + QPoint(X, Y);
    return SendMouseTo(Root(Wnd), Screen, Message, Keys);
}

// Windows are tried in TopLevels order, and the first visible one whose screen rectangle holds the
// point gets the event. Among overlapping windows, that order decides.
bool SimulateMouseAt(int ScreenX, int ScreenY, UINT Message, WPARAM Keys)
{
    for (HWND T : TopLevels()) {
        TWindow* W = Find(T);
        if (W && W->Host && W->Host->isVisible() && ScreenWindowRect(W).contains(ScreenX, ScreenY))
            return SendMouseTo(T, QPoint(ScreenX, ScreenY), Message, Keys);
    }
    return false;
}

// The release is only sent when the press was delivered.
bool SimulateClick(HWND Wnd, int X, int Y)
{
    return SimulateMouse(Wnd, WM_LBUTTONDOWN, X, Y) && SimulateMouse(Wnd, WM_LBUTTONUP, X, Y);
}

// Builds its receiver and point like SendMouseTo, but sends a wheel event. The event has no pixel
// delta and a purely vertical angle delta, and carries the held simulated buttons and the current
// modifiers.
bool SimulateWheel(HWND Wnd, int X, int Y, int Delta)
{
    TWindow* W = Find(Wnd);
    if (!W || !IsShown(W))
        return false;
    TWindow* T = Find(Root(Wnd));
    if (!T || !T->Host)
        return false;
    QPoint Screen = ClientOrigin(W) + QPoint(X, Y);
    QPoint Local = Screen - WindowOrigin(T);
    QWidget* Receiver = T->Host;
    if (QWidget* Child = T->Host->childAt(Local); Child && AttachedOwner(Child))
        Receiver = Child;
    QPoint RLocal = Receiver == T->Host.data() ? Local : Receiver->mapFrom(T->Host, Local);
    UseSimulatedDesktop();
    QWheelEvent E(QPointF(RLocal), QPointF(Screen), QPoint(), QPoint(0, Delta), gSimButtons,
                  CurrentModifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Receiver, &E);
    return true;
}

namespace {
// Sends a key event to the focus window, or to the active window when nothing has focus. The
// receiver is the focus widget of the window's attached widget, else the attached widget, else the
// host. Returns false when no window or receiver exists, or when VkToQtKey has no Qt key for
// VirtKey.
bool SendKey(UINT Message, int VirtKey, const std::string& Text, bool AutoRepeat, quint64 Time = 0)
{
    HWND Focus = GetFocus() ? GetFocus() : GetActiveWindow();
    TWindow* W = Find(Focus);
    if (!W)
        return false;
    QWidget* Receiver = W->Attached ? W->Attached.data() : HostOf(Focus);
    if (W->Attached)
        if (QWidget* F = W->Attached->focusWidget())
            Receiver = F;
    if (!Receiver)
        return false;
    int Key = VkToQtKey(VirtKey);
    if (!Key)
        return false;
    bool Down = Message == WM_KEYDOWN || Message == WM_SYSKEYDOWN;
    NoteDesktopKey(Message, VirtKey);
    if (Down && VirtKey == VK_SHIFT)
        NoteAsyncKey(VK_SHIFT, true);
    if (Down && VirtKey == VK_CONTROL)
        NoteAsyncKey(VK_CONTROL, true);
    if (Down && VirtKey == VK_MENU)
        NoteAsyncKey(VK_MENU, true);
    Qt::KeyboardModifiers Mods = CurrentModifiers();
    // A released Shift, Control or Alt is taken out of the modifiers that its own release event
    // carries.
    if (!Down && VirtKey == VK_SHIFT)
        Mods &= ~Qt::ShiftModifier;
    if (!Down && VirtKey == VK_CONTROL)
        Mods &= ~Qt::ControlModifier;
    if (!Down && VirtKey == VK_MENU)
        Mods &= ~Qt::AltModifier;
    if (IsKeypadVk(VirtKey))
        Mods |= Qt::KeypadModifier;
    QString QText = QString::fromStdString(Text);
    // Text goes with a press only; a release always carries an empty text.
    QKeyEvent E(Down ? QEvent::KeyPress : QEvent::KeyRelease, Key, Mods, Down ? QText : QString(),
                AutoRepeat);
    // The time is 0 except when SimulateKeyRepeat stamps both events of its pair.
    E.setTimestamp(Time);
    QCoreApplication::sendEvent(Receiver, &E);
    return true;
}
} // namespace

bool SimulateKey(UINT Message, int VirtKey, const std::string& Text)
{
    return SendKey(Message, VirtKey, Text, false);
}

bool SimulateKeyPress(int VirtKey, const std::string& Text)
{
    return SimulateKey(WM_KEYDOWN, VirtKey, Text) && SimulateKey(WM_KEYUP, VirtKey);
}

bool SimulateKeyRepeat(int VirtKey, const std::string& Text, bool Marked)
{
    // A private clock for repeats that moves 40 ms per call. The first pair is stamped 1040, the
    // next 1080, and both events of one pair share a stamp.
    static quint64 Time = 1000;
    Time += 40;
    // The release goes first, then the press, with the same time and AutoRepeat flag. The press is
    // only sent when the release was delivered.
    return SendKey(WM_KEYUP, VirtKey, std::string(), Marked, Time) &&
           SendKey(WM_KEYDOWN, VirtKey, Text, Marked, Time);
}

// Only the desktop's key record hears the key; no event reaches any widget.
void SimulateKeyElsewhere(UINT Message, int VirtKey)
{
    NoteDesktopKey(Message, VirtKey);
}

void SimulateDesktopActivation(HWND Wnd)
{
    DesktopActivated(Root(Wnd));
}

// Peeks before removing, so a WM_QUIT stays queued for the caller's own loop. Guard stops a queue
// that keeps refilling itself after 100000 dispatches.
int ProcessPendingMessages()
{
    int N = 0;
    MSG M;
    for (int Guard = 0; Guard < 100000; ++Guard) {
        if (!PeekMessage(&M, nullptr, 0, 0, PM_NOREMOVE))
            break;
        if (M.message == WM_QUIT)
            break;
        PeekMessage(&M, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&M);
        DispatchMessage(&M);
        ++N;
    }
    return N;
}

namespace {
// Converting to RGB32 first makes every scan line a run of QRgb values whatever the source format.
// Rows are then copied into one packed vector of Width pixels per row, top row first: a 3x2 image
// gives 6 pixels, with row 1 starting at index 3.
TDibImage ToDib(const QImage& Source)
{
    TDibImage D;
    QImage I = Source.convertToFormat(QImage::Format_RGB32);
    D.Width = I.width();
    D.Height = I.height();
    D.BitsPerPixel = 24;
    D.Pixels.resize(static_cast<std::size_t>(D.Width) * static_cast<std::size_t>(D.Height));
    for (int Y = 0; Y < D.Height; ++Y) {
        const QRgb* Row = reinterpret_cast<const QRgb*>(I.constScanLine(Y));
        std::copy(Row, Row + D.Width, D.Pixels.begin() + static_cast<std::ptrdiff_t>(Y) * D.Width);
    }
    return D;
}
} // namespace

TDibImage CaptureWindowImage(HWND Wnd, bool ClientOnly)
{
    QImage I = RenderWindowImage(Wnd, ClientOnly);
    // When RenderWindowImage gives a null image, the result is a default TDibImage.
    return I.isNull() ? TDibImage() : ToDib(I);
}

TDibImage CaptureDesktopOverlay()
{
    return ToDib(DesktopOverlay());
}

bool DesktopOverlayShown()
{
    return DesktopOverlayVisible();
}

// Adds up the surface bytes of each top-level window and, recursively, of all its descendants. The
// lambda receives itself as a parameter so that it can recurse. Handles that Find no longer knows
// add nothing.
std::int64_t WindowImageBytes()
{
    std::int64_t Bytes = 0;
    auto Add = [&Bytes](auto& Self, HWND Wnd) -> void {
        if (TWindow* W = Find(Wnd)) {
            Bytes += W->Surface.sizeInBytes();
            for (HWND K : W->Children)
                Self(Self, K);
        }
    };
    for (HWND T : TopLevels())
        Add(Add, T);
    return Bytes;
}

void SetTestNonClientMetrics(const NONCLIENTMETRICS* Metrics)
{
    SetNonClientMetrics(Metrics);
}

void ResetWindowModel()
{
    // TopLevels is read anew in each round, so a top-level window that appears while others are
    // destroyed goes in a later round, for up to four rounds.
    for (int Round = 0; Round < 4; ++Round) {
        std::vector<HWND> Tops = TopLevels();
        for (HWND T : Tops)
            DestroyWindow(T);
    }
    WinSys().Reset();
    ResetTestClock();
    gSimButtons = Qt::NoButton;
    ShowDesktopOverlay(false);
    // Runs the deleteLater deletions queued during the teardown now, so they do not reach into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
