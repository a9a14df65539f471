// The Qt side of the window model: a frameless host widget per shown top-level window that
// presents the composed window and turns Qt input into queued raw input, attached Qt widgets
// for standard controls, the desktop overlay window, cursors, and the desktop's modifiers that
// the test input path (platform/testing/WinTesting.cpp) drives.
#include "platform/qt/WinHost.h"
#include "platform/qt/WinState.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>

using namespace win;

namespace {

// ---- keys -----------------------------------------------------------------------------------

struct TKeyMap {
    int Qt;
    int Vk;
    bool Extended;
};
const TKeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK, false},
    {Qt::Key_Tab, VK_TAB, false},
    {Qt::Key_Backtab, VK_TAB, false},
    {Qt::Key_Return, VK_RETURN, false},
    {Qt::Key_Enter, VK_RETURN, true},
    {Qt::Key_Shift, VK_SHIFT, false},
    {Qt::Key_Control, VK_CONTROL, false},
    {Qt::Key_Alt, VK_MENU, false},
    {Qt::Key_AltGr, VK_MENU, true},
    {Qt::Key_Pause, VK_PAUSE, false},
    {Qt::Key_CapsLock, VK_CAPITAL, false},
    {Qt::Key_Escape, VK_ESCAPE, false},
    {Qt::Key_Space, VK_SPACE, false},
    {Qt::Key_PageUp, VK_PRIOR, true},
    {Qt::Key_PageDown, VK_NEXT, true},
    {Qt::Key_End, VK_END, true},
    {Qt::Key_Home, VK_HOME, true},
    {Qt::Key_Left, VK_LEFT, true},
    {Qt::Key_Up, VK_UP, true},
    {Qt::Key_Right, VK_RIGHT, true},
    {Qt::Key_Down, VK_DOWN, true},
    {Qt::Key_Print, VK_SNAPSHOT, true},
    {Qt::Key_Insert, VK_INSERT, true},
    {Qt::Key_Delete, VK_DELETE, true},
    {Qt::Key_Help, VK_HELP, false},
    {Qt::Key_Meta, VK_LWIN, true},
    {Qt::Key_Menu, VK_APPS, true},
    {Qt::Key_NumLock, VK_NUMLOCK, true},
    {Qt::Key_ScrollLock, VK_SCROLL, false},
    {Qt::Key_Semicolon, VK_OEM_1, false},
    {Qt::Key_Colon, VK_OEM_1, false},
    {Qt::Key_Equal, VK_OEM_PLUS, false},
    {Qt::Key_Plus, VK_OEM_PLUS, false},
    {Qt::Key_Comma, VK_OEM_COMMA, false},
    {Qt::Key_Less, VK_OEM_COMMA, false},
    {Qt::Key_Minus, VK_OEM_MINUS, false},
    {Qt::Key_Underscore, VK_OEM_MINUS, false},
    {Qt::Key_Period, VK_OEM_PERIOD, false},
    {Qt::Key_Greater, VK_OEM_PERIOD, false},
    {Qt::Key_Slash, VK_OEM_2, false},
    {Qt::Key_Question, VK_OEM_2, false},
    {Qt::Key_QuoteLeft, VK_OEM_3, false},
    {Qt::Key_AsciiTilde, VK_OEM_3, false},
    {Qt::Key_BracketLeft, VK_OEM_4, false},
    {Qt::Key_BraceLeft, VK_OEM_4, false},
    {Qt::Key_Backslash, VK_OEM_5, false},
    {Qt::Key_Bar, VK_OEM_5, false},
    {Qt::Key_BracketRight, VK_OEM_6, false},
    {Qt::Key_BraceRight, VK_OEM_6, false},
    {Qt::Key_Apostrophe, VK_OEM_7, false},
    {Qt::Key_QuoteDbl, VK_OEM_7, false},
    {Qt::Key_Exclam, '1', false},
    {Qt::Key_At, '2', false},
    {Qt::Key_NumberSign, '3', false},
    {Qt::Key_Dollar, '4', false},
    {Qt::Key_Percent, '5', false},
    {Qt::Key_AsciiCircum, '6', false},
    {Qt::Key_Ampersand, '7', false},
    {Qt::Key_Asterisk, '8', false},
    {Qt::Key_ParenLeft, '9', false},
    {Qt::Key_ParenRight, '0', false},
};

int QtKeyToVk(int Key, Qt::KeyboardModifiers Mods, bool* Extended)
{
    *Extended = false;
    if (Mods & Qt::KeypadModifier) {
        if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
            return VK_NUMPAD0 + (Key - Qt::Key_0);
        switch (Key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            *Extended = true;
            return VK_DIVIDE;
        default:
            break;
        }
    }
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return 'A' + (Key - Qt::Key_A);
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return '0' + (Key - Qt::Key_0);
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return VK_F1 + (Key - Qt::Key_F1);
    for (const TKeyMap& M : kKeys)
        if (M.Qt == Key) {
            *Extended = M.Extended;
            return M.Vk;
        }
    return 0;
}

std::u32string ToU32(const QString& S)
{
    std::u32string R;
    for (char32_t C : S.toUcs4())
        if ((C >= 0x20 && C != 0x7F) || C == 27 || (C >= 1 && C <= 26))
            R.push_back(C);
    return R;
}

int ModifierBits(Qt::KeyboardModifiers Mods)
{
    return ((Mods & Qt::ShiftModifier) ? ModShift : 0) | ((Mods & Qt::ControlModifier) ? ModCtrl : 0) |
           ((Mods & Qt::AltModifier) ? ModAlt : 0);
}

void NoteModifiers(Qt::KeyboardModifiers Mods)
{
    NoteAsyncKey(VK_SHIFT, (Mods & Qt::ShiftModifier) != 0);
    NoteAsyncKey(VK_CONTROL, (Mods & Qt::ControlModifier) != 0);
    NoteAsyncKey(VK_MENU, (Mods & Qt::AltModifier) != 0);
}

// The mouse keys of an event: its buttons and the modifiers it carries (a message reports the
// keys as they were when the event happened, not when the queue reads it).
WPARAM ButtonsToKeys(Qt::MouseButtons B, Qt::KeyboardModifiers Mods)
{
    WPARAM K = 0;
    if (Mods & Qt::ShiftModifier)
        K |= MK_SHIFT;
    if (Mods & Qt::ControlModifier)
        K |= MK_CONTROL;
    if (B & Qt::LeftButton)
        K |= MK_LBUTTON;
    if (B & Qt::RightButton)
        K |= MK_RBUTTON;
    if (B & Qt::MiddleButton)
        K |= MK_MBUTTON;
    return K;
}

UINT MouseMessageOf(QEvent::Type T, Qt::MouseButton B)
{
    bool Down = T == QEvent::MouseButtonPress || T == QEvent::MouseButtonDblClick;
    switch (B) {
    case Qt::LeftButton:
        return Down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
        return Down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        return Down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return 0;
    }
}

// The window system repeats a held key as a release and a press each time, both at the same
// moment. The platform's model is one press, its repeats and one release: a repeat's release
// goes nowhere, and its press is a repeat. Qt marks the pair when it sees both at once; a
// release it did not mark is withdrawn when the press that repeats it comes.
bool IsRepeatRelease(const QEvent* E)
{
    return E->type() == QEvent::KeyRelease && static_cast<const QKeyEvent*>(E)->isAutoRepeat();
}

bool RepeatsLastRelease(int Vk, const QKeyEvent* K)
{
    return K->timestamp() != 0 && WinSys().Native.LastRelease.Vk == Vk &&
           WinSys().Native.LastRelease.Time == K->timestamp();
}

// Turns a Qt input event into raw input of the model; Target is set for attached widgets.
// False when the event is not input.
bool QueueQtEvent(QEvent* E, HWND Host, HWND Target, QPoint Screen, DWORD NativeId)
{
    TRawInput R;
    R.Host = Host;
    R.Target = Target;
    R.NativeId = NativeId;
    switch (E->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* M = static_cast<QMouseEvent*>(E);
        NoteModifiers(M->modifiers());
        R.Kind = TRawInput::Mouse;
        R.Message = E->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessageOf(E->type(), M->button());
        if (!R.Message)
            return false;
        R.Keys = ButtonsToKeys(M->buttons(), M->modifiers());
        NoteAsyncKey(VK_LBUTTON, (M->buttons() & Qt::LeftButton) != 0);
        NoteAsyncKey(VK_RBUTTON, (M->buttons() & Qt::RightButton) != 0);
        NoteAsyncKey(VK_MBUTTON, (M->buttons() & Qt::MiddleButton) != 0);
        R.Screen = POINT{Screen.x(), Screen.y()};
        break;
    }
    case QEvent::Wheel: {
        auto* W = static_cast<QWheelEvent*>(E);
        NoteModifiers(W->modifiers());
        R.Kind = TRawInput::Wheel;
        R.Message = WM_MOUSEWHEEL;
        R.Keys = ButtonsToKeys(W->buttons(), W->modifiers());
        int D = W->angleDelta().y() ? W->angleDelta().y() : W->angleDelta().x();
        R.WheelDelta = D;
        R.Screen = POINT{Screen.x(), Screen.y()};
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* K = static_cast<QKeyEvent*>(E);
        bool Ext = false;
        int Vk = QtKeyToVk(K->key(), K->modifiers(), &Ext);
        if (!Vk || IsRepeatRelease(E))
            return false;
        bool Down = E->type() == QEvent::KeyPress;
        R.Repeat = Down && (K->isAutoRepeat() || RepeatsLastRelease(Vk, K));
        if (R.Repeat && !K->isAutoRepeat())
            WithdrawKeyRelease(Vk);
        WinSys().Native.LastRelease = Down ? TKeyRelease{} : TKeyRelease{Vk, K->timestamp()};
        NoteAsyncKey(Vk, Down);
        R.Kind = TRawInput::Key;
        R.Message = Down ? WM_KEYDOWN : WM_KEYUP;
        R.Keys = static_cast<WPARAM>(Vk);
        R.KeyData = static_cast<LPARAM>((K->nativeScanCode() & 0xFF) << 16) | (Ext ? (1 << 24) : 0);
        R.Modifiers = ModifierBits(K->modifiers());
        if (Down)
            R.Text = ToU32(K->text());
        break;
    }
    default:
        return false;
    }
    QueueInput(std::move(R));
    return true;
}

// ---- the host widget ------------------------------------------------------------------------

class THost : public QWidget {
public:
    explicit THost(HWND Wnd, Qt::WindowFlags Flags) : QWidget(nullptr, Flags), FWnd(Wnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    HWND Wnd() const { return FWnd; }

protected:
    void paintEvent(QPaintEvent* E) override
    {
        TWindow* W = Find(FWnd);
        QPainter P(this);
        if (!W) {
            P.fillRect(rect(), Qt::black);
            return;
        }
        Compose(W, P, QPoint(0, 0), E->region(), false);
    }
    bool focusNextPrevChild(bool) override { return false; }
    void mousePressEvent(QMouseEvent* E) override { Queue(E); }
    void mouseReleaseEvent(QMouseEvent* E) override { Queue(E); }
    void mouseDoubleClickEvent(QMouseEvent* E) override { Queue(E); }
    void mouseMoveEvent(QMouseEvent* E) override { Queue(E); }
    void wheelEvent(QWheelEvent* E) override
    {
        TWindow* W = Find(FWnd);
        if (W)
            QueueQtEvent(E, FWnd, nullptr, WindowOrigin(W) + E->position().toPoint(), 0);
    }
    void keyPressEvent(QKeyEvent* E) override { QueueQtEvent(E, FWnd, nullptr, QPoint(), 0); }
    void keyReleaseEvent(QKeyEvent* E) override { QueueQtEvent(E, FWnd, nullptr, QPoint(), 0); }
    void enterEvent(QEnterEvent* E) override
    {
        // The pointer arrives without moving when a window that covered it goes away (a menu,
        // a dialog): the window beneath hears of it by a mouse move at that point, so hot
        // tracking catches up without waiting for the next real move. The move reports the keys
        // as the program knows them: it says nothing new about them.
        QMouseEvent Move(QEvent::MouseMove, E->position(), E->globalPosition(), Qt::NoButton,
                         QGuiApplication::mouseButtons(), CurrentModifiers());
        Queue(&Move);
    }
    void leaveEvent(QEvent*) override
    {
        TRawInput R;
        R.Kind = TRawInput::Leave;
        R.Host = FWnd;
        QueueInput(std::move(R));
    }
    void closeEvent(QCloseEvent* E) override
    {
        E->ignore();
        if (!Find(FWnd))
            return;
        // Keys and clicks that came before the request are the window's first.
        TRawInput R;
        R.Kind = TRawInput::Close;
        R.Host = FWnd;
        QueueInput(std::move(R));
    }
    // The desktop moves and sizes the window itself (maximising, tiling, a keyboard resize): the
    // window takes that rectangle as if its own frame had been dragged, so its content follows
    // and the next sync does not put the old size back.
    void moveEvent(QMoveEvent*) override { FollowDesktop(); }
    void resizeEvent(QResizeEvent*) override { FollowDesktop(); }
    // The desktop minimises and restores the window itself (its task list, a key of its own).
    void changeEvent(QEvent* E) override
    {
        QWidget::changeEvent(E);
        TWindow* W = Find(FWnd);
        if (E->type() != QEvent::WindowStateChange || !W || WinSys().Host.Syncing || !isVisible())
            return;
        const bool Minimised = (W->Style & WS_MINIMIZE) != 0;
        if (isMinimized() != Minimised)
            PostMessage(FWnd, WM_SYSCOMMAND, Minimised ? SC_RESTORE : SC_MINIMIZE, 0);
    }

private:
    void FollowDesktop()
    {
        TWindow* W = Find(FWnd);
        if (!W || WinSys().Host.Syncing || !isVisible())
            return;
        const QRect G = geometry();
        if (G == ScreenWindowRect(W) || G.width() <= 0 || G.height() <= 0)
            return;
        SetWindowPos(FWnd, nullptr, G.x(), G.y(), G.width(), G.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Queue(QMouseEvent* E)
    {
        TWindow* W = Find(FWnd);
        if (W)
            QueueQtEvent(E, FWnd, nullptr, WindowOrigin(W) + E->position().toPoint(), 0);
    }
    HWND FWnd;
};

// ---- attached widgets -----------------------------------------------------------------------

class TAttachFilter : public QObject {
public:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        switch (E->type()) {
        case QEvent::ChildAdded: {
            auto* C = static_cast<QChildEvent*>(E);
            if (C->child() && C->child()->isWidgetType())
                Install(C->child());
            return false;
        }
        case QEvent::ContextMenu:
            return !ReplayingNative();
        case QEvent::FocusIn: {
            HWND Wnd = AttachedOwner(O);
            if (Wnd && !WinSys().Host.SettingFocus && GetFocus() != Wnd) {
                WinSys().Host.SettingFocus = true;
                SetFocus(Wnd);
                WinSys().Host.SettingFocus = false;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (ReplayingNative() || IsRepeatRelease(E))
                return false;
            HWND Wnd = AttachedOwner(O);
            TWindow* W = Find(Wnd);
            auto* Widget = qobject_cast<QWidget*>(O);
            if (!W || !Widget)
                return false;
            QPoint Screen;
            if (E->type() == QEvent::Wheel || E->type() == QEvent::MouseMove ||
                E->type() == QEvent::MouseButtonPress || E->type() == QEvent::MouseButtonRelease ||
                E->type() == QEvent::MouseButtonDblClick) {
                QPointF Local = E->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(E)->position()
                                                           : static_cast<QMouseEvent*>(E)->position();
                TWindow* Top = Find(Root(Wnd));
                QWidget* Host = Top ? Top->Host.data() : nullptr;
                Screen = Host ? Widget->mapTo(Host, Local.toPoint()) + WindowOrigin(Top) : Local.toPoint();
            }
            DWORD Id = StoreNativeEvent(Wnd, O, E->clone());
            if (!QueueQtEvent(E, Root(Wnd), Wnd, Screen, Id))
                return false;
            return true;
        }
        default:
            return false;
        }
    }
    void Install(QObject* O)
    {
        O->installEventFilter(this);
        for (QObject* C : O->children())
            if (C->isWidgetType())
                Install(C);
    }
    void Remove(QObject* O)
    {
        O->removeEventFilter(this);
        for (QObject* C : O->children())
            Remove(C);
    }
};

TAttachFilter& Filter()
{
    static TAttachFilter* F = new TAttachFilter;
    return *F;
}

void Detach(QWidget* Widget)
{
    auto It = WinSys().Host.Attached.find(Widget);
    if (It == WinSys().Host.Attached.end())
        return;
    if (TWindow* W = Find(It->second))
        W->Attached = nullptr;
    WinSys().Host.Attached.erase(It);
    Filter().Remove(Widget);
    Widget->hide();
    Widget->setParent(nullptr);
}

} // namespace

// ---- the desktop overlay --------------------------------------------------------------------

// The window system keeps it (THostState), so it has a name outside this file.
namespace win {

// What is drawn on the desktop (XOR frames of the drag loops), as a window above every other one
// that covers only the drawn pixels. There each shows the screen's pixel beneath XORed with the
// drawing, as drawing on the screen itself would; so it needs no compositing desktop. The
// window manager leaves the window alone: it stacks where it is raised and takes no focus.
class TOverlay : public QWidget {
public:
    TOverlay()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }

    // Shows the overlay's pixels now; hides the window when there are none.
    void Present()
    {
        QRegion Drawn = DrawnRegion(DesktopOverlay());
        if (Drawn.isEmpty()) {
            hide();
            return;
        }
        if (!isVisible()) {
            // The screen as it is before anything covers it: what the drawing inverts.
            QScreen* S = QGuiApplication::primaryScreen();
            FBeneath = S ? S->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
        }
        // The offscreen platform of the tests has neither masks nor stacking.
        const bool Desktop = QGuiApplication::platformName() != QLatin1String("offscreen");
        if (Desktop)
            setMask(Drawn);
        if (!isVisible())
            show();
        if (Desktop)
            raise();
        update(FShown.united(Drawn));
        FShown = Drawn;
    }

protected:
    void paintEvent(QPaintEvent* E) override
    {
        const QImage& O = DesktopOverlay();
        const QRect R = E->region().boundingRect() & QRect(QPoint(0, 0), O.size());
        if (R.isEmpty())
            return;
        QImage Shown(R.size(), QImage::Format_RGB32);
        const bool Beneath = FBeneath.size() == O.size();
        for (int Y = 0; Y < R.height(); ++Y) {
            const QRgb* Drawn = reinterpret_cast<const QRgb*>(O.constScanLine(R.top() + Y)) + R.left();
            const QRgb* Under =
                Beneath ? reinterpret_cast<const QRgb*>(FBeneath.constScanLine(R.top() + Y)) + R.left() : nullptr;
            QRgb* Out = reinterpret_cast<QRgb*>(Shown.scanLine(Y));
            for (int X = 0; X < R.width(); ++X)
                Out[X] = Shade(Drawn[X], Under ? Under[X] : 0u);
        }
        QPainter P(this);
        P.setClipRegion(E->region());
        P.drawImage(R.topLeft(), Shown);
    }

private:
    // A drawn pixel over the screen's one: XORed, except where that leaves it about as light as
    // it was (white on the mid-grey of a workspace), where it turns black or white to stand out.
    static QRgb Shade(QRgb Drawn, QRgb Under)
    {
        if ((Drawn & 0xFFFFFFu) == 0)
            return 0xFF000000u | Under;
        const QRgb X = (Drawn ^ Under) & 0xFFFFFFu;
        const int Was = qGray(Under), Now = qGray(X);
        if (std::abs(Now - Was) < 96)
            return Was >= 128 ? 0xFF000000u : 0xFFFFFFFFu;
        return 0xFF000000u | X;
    }

    // The drawn (non-black) pixels as runs along each row, short gaps bridged (they show the
    // screen unchanged anyway), rows with the same runs joined into bands.
    static QRegion DrawnRegion(const QImage& O)
    {
        constexpr int Gap = 2;
        std::vector<QRect> Rects;
        std::vector<std::pair<int, int>> Band, Row;
        int BandTop = 0;
        auto Flush = [&](int Bottom) {
            for (auto [L, Rt] : Band)
                Rects.emplace_back(QPoint(L, BandTop), QPoint(Rt, Bottom - 1));
        };
        for (int Y = 0; Y < O.height(); ++Y) {
            Row.clear();
            const QRgb* Line = reinterpret_cast<const QRgb*>(O.constScanLine(Y));
            for (int X = 0; X < O.width(); ++X) {
                if ((Line[X] & 0xFFFFFFu) == 0)
                    continue;
                if (!Row.empty() && X - Row.back().second <= Gap + 1)
                    Row.back().second = X;
                else
                    Row.emplace_back(X, X);
            }
            if (Row != Band) {
                Flush(Y);
                Band = Row;
                BandTop = Y;
            }
        }
        Flush(O.height());
        QRegion R;
        R.setRects(Rects.data(), static_cast<int>(Rects.size()));
        return R;
    }

    QImage FBeneath;
    QRegion FShown;
};

} // namespace win

namespace {

// ---- cursors --------------------------------------------------------------------------------

QCursor QtCursorOf(HCURSOR C)
{
    TCursorRec* R = FindCursor(C);
    if (!R)
        return QCursor(Qt::ArrowCursor);
    switch (R->StandardId) {
    case 0:
        return QCursor(QPixmap::fromImage(R->Image), R->HotSpot.x, R->HotSpot.y);
    case 32513:
        return QCursor(Qt::IBeamCursor);
    case 32514:
        return QCursor(Qt::WaitCursor);
    case 32515:
        return QCursor(Qt::CrossCursor);
    case 32516:
        return QCursor(Qt::UpArrowCursor);
    case 32640:
    case 32646:
        return QCursor(Qt::SizeAllCursor);
    case 32642:
        return QCursor(Qt::SizeFDiagCursor);
    case 32643:
        return QCursor(Qt::SizeBDiagCursor);
    case 32644:
        return QCursor(Qt::SizeHorCursor);
    case 32645:
        return QCursor(Qt::SizeVerCursor);
    case 32648:
        return QCursor(Qt::ForbiddenCursor);
    case 32649:
        return QCursor(Qt::PointingHandCursor);
    case 32650:
        return QCursor(Qt::BusyCursor);
    case 32651:
        return QCursor(Qt::WhatsThisCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

constexpr DWORD kRequestPatience = 1000;

// The desktop activating one of the program's windows itself (a click on it, Alt+Tab) makes it
// the model's active window too. The offscreen platform of the tests activates every window it
// shows; there the model alone decides.
void FollowDesktopActivation()
{
    static bool Connected = false;
    if (Connected || !QGuiApplication::instance() ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    Connected = true;
    // A menu of the program left open when another program takes the keyboard ends with it.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState S) {
        if (S == Qt::ApplicationActive)
            return;
        while (QWidget* Popup = QApplication::activePopupWidget()) {
            Popup->close();
            if (QApplication::activePopupWidget() == Popup)
                break;
        }
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* Focus) {
        if (!Focus)
            return;
        for (HWND T : TopLevels()) {
            TWindow* W = Find(T);
            if (!W || !W->Host || W->Host->windowHandle() != Focus)
                continue;
            if (WinSys().Host.Requested && ClockNow() - WinSys().Host.RequestedAt < kRequestPatience &&
                WinSys().Host.Requested != W->Host)
                return;
            WinSys().Host.Requested = nullptr;
            DesktopActivated(T);
            return;
        }
    });
}

void EnsureBlinkTimer()
{
    if (WinSys().Host.BlinkTimer || !QCoreApplication::instance())
        return;
    // The desktop switching to another program deactivates ours (the offscreen platform used by
    // tests has no other programs, and its state changes would only disturb them).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged,
                         [](Qt::ApplicationState S) { SetApplicationActive(S == Qt::ApplicationActive); });
    // It wakes only when the caret turns on or off (never early, or it would find the caret as
    // it was), and then repaints the caret's cell alone.
    WinSys().Host.BlinkTimer = new QTimer;
    WinSys().Host.BlinkTimer->setSingleShot(true);
    WinSys().Host.BlinkTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(WinSys().Host.BlinkTimer, &QTimer::timeout, [] {
        // The caret turns with the model's clock: nothing to show while it has not moved.
        if (ClockNow() == WinSys().Host.BlinkFrom)
            return;
        const int Next = BlinkCaret();
        if (Next >= 0) {
            WinSys().Host.BlinkFrom = ClockNow();
            WinSys().Host.BlinkTimer->start(Next);
        }
    });
}

Qt::KeyboardModifier ModifierOfVk(int VirtKey)
{
    switch (VirtKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return Qt::ShiftModifier;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return Qt::ControlModifier;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

// ---- owners on the desktop ------------------------------------------------------------------

bool Hosted(const TWindow* W)
{
    return W && W->Host && W->Host->isVisible() && IsShown(W);
}

// Whether W's chain of owners reaches Ancestor.
bool OwnedBy(const TWindow* W, HWND Ancestor)
{
    int Depth = 0;
    for (const TWindow* O = W; O && O->Owner && ++Depth < 64; O = Find(O->Owner))
        if (O->Owner == Ancestor)
            return true;
    return false;
}

// Hint windows and drop-down lists (they never take the activation) keep their own stacking.
bool KeepsOwnStacking(const TWindow* W)
{
    return (W->ExStyle & WS_EX_NOACTIVATE) != 0;
}

bool CanOwnOnDesktop(const TWindow* O, HWND Self)
{
    return Hosted(O) && O->Handle != Self && !KeepsOwnStacking(O) && !OwnedBy(O, Self);
}

// The program's main window as the desktop sees it: the frontmost shown window that nothing owns
// and that is no tool window.
TWindow* MainWindowShown(HWND Self)
{
    for (HWND H : TopLevels()) {
        TWindow* X = Find(H);
        if (X && !X->Owner && !(X->ExStyle & WS_EX_TOOLWINDOW) && CanOwnOnDesktop(X, Self))
            return X;
    }
    return nullptr;
}

// The window whose host the host of a window owned by Owner stays above (Self: that window,
// if it exists): the owner itself while the desktop shows it; else the active window, else the
// main window.
TWindow* DesktopOwnerFor(HWND Owner, HWND Self)
{
    if (TWindow* O = Find(Owner ? Root(Owner) : nullptr); O && CanOwnOnDesktop(O, Self))
        return O;
    if (TWindow* A = Find(GetActiveWindow()); A && CanOwnOnDesktop(A, Self))
        return A;
    return MainWindowShown(Self);
}

TWindow* DesktopOwner(const TWindow* W)
{
    if (KeepsOwnStacking(W) || (!W->Owner && !W->Modal))
        return nullptr;
    return DesktopOwnerFor(W->Owner, W->Handle);
}

bool OwnerMinimised(const TWindow* W)
{
    int Depth = 0;
    for (const TWindow* O = Find(W->Owner); O && ++Depth < 64; O = Find(O->Owner))
        if (O->Style & WS_MINIMIZE)
            return true;
    return false;
}

// A modal window is a dialog of the desktop, a tool window a utility window; both, and any other
// window with an owner, stay above that owner. Windows of their own are normal windows.
Qt::WindowFlags HostFlags(const TWindow* W, bool Owned)
{
    Qt::WindowFlags F = Qt::FramelessWindowHint;
    if (W->Modal)
        F |= Qt::Dialog;
    else if (W->ExStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE))
        F |= Qt::Tool;
    else
        F |= Owned ? Qt::Dialog : Qt::Window;
    if (W->ExStyle & WS_EX_TOPMOST)
        F |= Qt::WindowStaysOnTopHint;
    if (W->ExStyle & WS_EX_NOACTIVATE)
        F |= Qt::WindowDoesNotAcceptFocus;
    return F;
}

// Shows a host, first telling the desktop whom it belongs to and whether it is modal (the
// desktop reads both when the window is mapped).
void ShowOwned(TWindow* W, const TWindow* Owner)
{
    QWidget* H = W->Host;
    const Qt::WindowModality Modality = W->Modal ? Qt::WindowModal : Qt::NonModal;
    if (H->windowModality() != Modality)
        H->setWindowModality(Modality);
    H->winId(); // the native window, to set the owner on
    QWindow* Parent = Owner && Owner->Host ? Owner->Host->windowHandle() : nullptr;
    if (QWindow* Own = H->windowHandle()) {
        if (Own->transientParent() != Parent)
            Own->setTransientParent(Parent);
        if (Own->modality() != Modality)
            Own->setModality(Modality);
    }
    H->show();
}

void SyncOwnedHosts(const TWindow* Owner)
{
    static int Depth = 0;
    if (Depth > 16)
        return;
    ++Depth;
    std::vector<HWND> Tops = TopLevels();
    for (HWND T : Tops)
        if (TWindow* X = Find(T); X && X->Owner == Owner->Handle && (X->Host || IsShown(X)))
            SyncHost(X);
    --Depth;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keys, attached widgets and the desktop's modifiers, shared with the test input path

namespace win {

int VkToQtKey(int Vk)
{
    if (Vk >= 'A' && Vk <= 'Z')
        return Qt::Key_A + (Vk - 'A');
    if (Vk >= '0' && Vk <= '9')
        return Qt::Key_0 + (Vk - '0');
    if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD9)
        return Qt::Key_0 + (Vk - VK_NUMPAD0);
    if (Vk >= VK_F1 && Vk <= VK_F1 + 23)
        return Qt::Key_F1 + (Vk - VK_F1);
    switch (Vk) {
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        return Qt::Key_Minus;
    case VK_DECIMAL:
        return Qt::Key_Period;
    case VK_DIVIDE:
        return Qt::Key_Slash;
    default:
        break;
    }
    for (const TKeyMap& M : kKeys)
        if (M.Vk == Vk)
            return M.Qt;
    return 0;
}

bool IsKeypadVk(int Vk)
{
    return (Vk >= VK_NUMPAD0 && Vk <= VK_DIVIDE);
}

HWND AttachedOwner(QObject* O)
{
    for (QObject* X = O; X; X = X->parent())
        if (auto* W = qobject_cast<QWidget*>(X)) {
            auto It = WinSys().Host.Attached.find(W);
            if (It != WinSys().Host.Attached.end())
                return It->second;
        }
    return nullptr;
}

Qt::KeyboardModifiers CurrentModifiers()
{
    Qt::KeyboardModifiers M;
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        M |= Qt::ShiftModifier;
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        M |= Qt::ControlModifier;
    if (GetAsyncKeyState(VK_MENU) < 0)
        M |= Qt::AltModifier;
    return M;
}

void UseSimulatedDesktop()
{
    if (!WinSys().Host.SimDesktopModifiers)
        WinSys().Host.SimDesktopModifiers = Qt::NoModifier;
}

void NoteDesktopKey(UINT Message, int VirtKey)
{
    Qt::KeyboardModifiers Held = WinSys().Host.SimDesktopModifiers.value_or(Qt::NoModifier);
    if (Message == WM_KEYDOWN || Message == WM_SYSKEYDOWN)
        Held |= ModifierOfVk(VirtKey);
    else
        Held &= ~ModifierOfVk(VirtKey);
    WinSys().Host.SimDesktopModifiers = Held;
}

// The modifiers the desktop reports held now, whoever had the keyboard when they moved.
Qt::KeyboardModifiers DesktopModifiers()
{
    return WinSys().Host.SimDesktopModifiers ? *WinSys().Host.SimDesktopModifiers
                                             : QGuiApplication::queryKeyboardModifiers();
}

bool DesktopStillActive(HWND Wnd)
{
    // An activation read late (the desktop has moved on meanwhile) is not followed: the model
    // would take the desktop's activation back. The offscreen platform has no desktop to ask.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    TWindow* W = Find(Wnd);
    return W && W->Host && W->Host->windowHandle() == QGuiApplication::focusWindow();
}

int DesktopModifierBits()
{
    return ModifierBits(DesktopModifiers());
}

bool DesktopOverlayVisible()
{
    return WinSys().Host.Overlay && WinSys().Host.Overlay->isVisible();
}

} // namespace win

// ---------------------------------------------------------------------------------------------
// Internal entry points

namespace win {

void SyncHost(TWindow* W)
{
    if (!W || W->MessageOnly || W->Parent || W->OffDesktop || !QApplication::instance())
        return;
    // A window whose owner is minimised goes with it, and comes back when the owner does.
    const bool Minimised = (W->Style & (WS_VISIBLE | WS_MINIMIZE)) == (WS_VISIBLE | WS_MINIMIZE);
    const bool Show = (IsShown(W) || Minimised) && W->Width() > 0 && W->Height() > 0 && !OwnerMinimised(W);
    if (!Show) {
        if (W->Host)
            W->Host->hide();
        SyncOwnedHosts(W);
        return;
    }
    const TWindow* Owner = DesktopOwner(W);
    const Qt::WindowFlags Flags = HostFlags(W, Owner != nullptr);
    if (!W->Host) {
        auto* H = new THost(W->Handle, Flags);
        // The model activates its windows itself (ActivateHost); a window shown without
        // activation must not take the desktop's focus on its own.
        H->setAttribute(Qt::WA_ShowWithoutActivating);
        H->setWindowTitle(QString::fromStdString(W->Text));
        W->Host = H;
        H->setCursor(QtCursorOf(GetCursor()));
        EnsureBlinkTimer();
        FollowDesktopActivation();
    } else if (W->Host->windowFlags() != Flags &&
               (!W->Host->isVisible() ||
                (W->Host->windowFlags() ^ Flags).testFlag(Qt::WindowStaysOnTopHint))) {
        // A shown window changes its kind only when it is shown again (a change hides it).
        W->Host->setWindowFlags(Flags); // hides it; shown again below
    }
    QString Title = QString::fromStdString(W->Text);
    if (W->Host->windowTitle() != Title)
        W->Host->setWindowTitle(Title);
    QWidget* H = W->Host;
    if (Minimised) {
        if (!H->isVisible())
            ShowOwned(W, Owner);
        if (!H->isMinimized()) {
            WinSys().Host.Syncing = true;
            H->setWindowState(H->windowState() | Qt::WindowMinimized);
            WinSys().Host.Syncing = false;
        }
        SyncOwnedHosts(W);
        return;
    }
    QRect R = ScreenWindowRect(W);
    WinSys().Host.Syncing = true;
    if (H->isMinimized())
        H->setWindowState(H->windowState() & ~Qt::WindowMinimized);
    if (H->geometry() != R)
        H->setGeometry(R);
    WinSys().Host.Syncing = false;
    if (!H->isVisible())
        ShowOwned(W, Owner);
    SyncOwnedHosts(W);
}

void DestroyHost(TWindow* W)
{
    if (!W)
        return;
    std::vector<QWidget*> Mine;
    for (auto& [Widget, Wnd] : WinSys().Host.Attached)
        if (Wnd == W->Handle || (W->Host && Widget->window() == W->Host.data()))
            Mine.push_back(Widget);
    for (QWidget* Widget : Mine) {
        if (WinSys().Host.Attached[Widget] == W->Handle) {
            Detach(Widget);
        } else {
            Widget->hide();
            Widget->setParent(nullptr);
        }
    }
    if (W->Host) {
        W->Host->hide();
        W->Host->deleteLater();
        W->Host = nullptr;
    }
}

void SyncAttachedWidgets()
{
    std::vector<QWidget*> Dead;
    for (auto& [Widget, Wnd] : WinSys().Host.Attached) {
        TWindow* W = Find(Wnd);
        if (!W) {
            Dead.push_back(Widget);
            continue;
        }
        TWindow* Top = Find(Root(Wnd));
        QWidget* Host = Top ? Top->Host.data() : nullptr;
        bool Show = Host && IsShown(W) && W->ClientWidth() > 0 && W->ClientHeight() > 0;
        if (!Show) {
            Widget->hide();
            continue;
        }
        if (Widget->parentWidget() != Host) {
            Widget->setParent(Host);
        }
        QPoint At = ClientOrigin(W) - WindowOrigin(Top);
        QRect G(At, QSize(W->ClientWidth(), W->ClientHeight()));
        if (Widget->geometry() != G)
            Widget->setGeometry(G);
        QRegion Vis = VisibleWindowRegion(W).translated(-QPoint(W->Client.left, W->Client.top)) &
                      QRegion(0, 0, G.width(), G.height());
        if (Vis == QRegion(0, 0, G.width(), G.height()))
            Widget->clearMask();
        else
            Widget->setMask(Vis.isEmpty() ? QRegion(0, 0, 1, 1) : Vis);
        if (!Widget->isVisible())
            Widget->show();
        Widget->raise();
    }
    for (QWidget* D : Dead)
        Detach(D);
}

void UpdateHost(TWindow* Top, const QRegion& WindowRegion)
{
    if (!Top || !Top->Host)
        return;
    if (WindowRegion.isEmpty())
        Top->Host->update();
    else
        Top->Host->update(WindowRegion);
}

void ScheduleCaretBlink(int Milliseconds)
{
    EnsureBlinkTimer();
    if (!WinSys().Host.BlinkTimer)
        return;
    WinSys().Host.BlinkFrom = ClockNow();
    if (Milliseconds < 0)
        WinSys().Host.BlinkTimer->stop();
    else
        WinSys().Host.BlinkTimer->start(Milliseconds);
}

void SetHostFocus(TWindow* W)
{
    if (!W)
        return;
    bool Saved = WinSys().Host.SettingFocus;
    WinSys().Host.SettingFocus = true;
    if (W->Attached) {
        W->Attached->setFocus(Qt::OtherFocusReason);
    } else if (TWindow* Top = Find(Root(W->Handle)); Top && Top->Host) {
        Top->Host->setFocus(Qt::OtherFocusReason);
    }
    WinSys().Host.SettingFocus = Saved;
}

void ActivateHost(TWindow* W)
{
    // The desktop keeps its own active window. When the window that held it closes (a modal
    // form, a message box) and no window manager hands it on, the program would be left without
    // it and report itself deactivated. The offscreen platform used by tests has no desktop.
    if (!W || !W->Host || !QGuiApplication::instance() ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (W->Host->isVisible() && !W->Host->isActiveWindow()) {
        WinSys().Host.Requested = W->Host;
        WinSys().Host.RequestedAt = ClockNow();
        W->Host->activateWindow();
    }
}

void ShowDesktopOverlay(bool Any)
{
    if (!QApplication::instance())
        return;
    if (!Any) {
        if (WinSys().Host.Overlay)
            WinSys().Host.Overlay->hide();
        return;
    }
    if (!WinSys().Host.Overlay)
        WinSys().Host.Overlay = new TOverlay;
    WinSys().Host.Overlay->Present();
}

QWidget* HostOf(HWND Wnd)
{
    TWindow* Top = Find(Root(Wnd));
    return Top ? Top->Host.data() : nullptr;
}

void ProcessQtEvents(bool Wait, int TimeoutMs)
{
    if (!QCoreApplication::instance())
        return;
    if (!Wait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Never early: waking before the timer it waits for is due only means waiting again.
    QTimer Wake;
    Wake.setSingleShot(true);
    Wake.setTimerType(Qt::PreciseTimer);
    if (TimeoutMs >= 0)
        Wake.start(TimeoutMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void ApplyCursor()
{
    QCursor C = CursorShowCount() >= 0 ? QtCursorOf(GetCursor()) : QCursor(Qt::BlankCursor);
    for (HWND T : TopLevels())
        if (TWindow* W = Find(T); W && W->Host)
            W->Host->setCursor(C);
}

} // namespace win

// ---------------------------------------------------------------------------------------------
// Attached widgets

void WinAttachWidget(HWND Wnd, QWidget* Widget)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    if (W->Attached && W->Attached.data() != Widget)
        Detach(W->Attached.data());
    if (!Widget)
        return;
    W->Attached = Widget;
    bool Known = WinSys().Host.Attached.count(Widget) != 0;
    WinSys().Host.Attached[Widget] = Wnd;
    Filter().Install(Widget);
    // The owner may free the widget before the window goes: forget it then.
    if (!Known)
        QObject::connect(Widget, &QObject::destroyed, Widget,
                         [Widget] { WinSys().Host.Attached.erase(Widget); });
    SyncAttachedWidgets();
}

QWidget* WinAttachedWidget(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    return W ? W->Attached.data() : nullptr;
}

HWND WinWindowOfWidget(const QWidget* Widget)
{
    return AttachedOwner(const_cast<QWidget*>(Widget));
}

QWidget* WinHostWidget(HWND Wnd)
{
    return HostOf(Wnd);
}

void WinSetModal(HWND Wnd, bool Modal)
{
    if (TWindow* W = Find(Wnd); W && !W->Parent)
        W->Modal = Modal;
}

void WinKeepOffDesktop(HWND Wnd)
{
    if (TWindow* W = Find(Wnd); W && !W->Parent) {
        W->OffDesktop = true;
        DestroyHost(W);
    }
}

QWidget* WinOwnerHost(HWND Owner)
{
    TWindow* O = DesktopOwnerFor(Owner, nullptr);
    return O ? O->Host.data() : nullptr;
}

TPaintsDuringForeignLoop::TPaintsDuringForeignLoop() : FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(30);
    QObject::connect(FTimer.get(), &QTimer::timeout, [] { DispatchPendingPaints(); });
    FTimer->start();
}

TPaintsDuringForeignLoop::~TPaintsDuringForeignLoop() = default;

void ForgetModifiersReleasedElsewhere()
{
    BYTE State[256];
    if (!GetKeyboardState(State))
        return;
    const Qt::KeyboardModifiers Now = DesktopModifiers();
    const struct {
        Qt::KeyboardModifier Modifier;
        int Keys[3];
    } Modifiers[] = {{Qt::ShiftModifier, {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}},
                     {Qt::ControlModifier, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}},
                     {Qt::AltModifier, {VK_MENU, VK_LMENU, VK_RMENU}}};
    bool Changed = false;
    for (const auto& M : Modifiers) {
        if (Now & M.Modifier)
            continue;
        for (int Vk : M.Keys)
            if (State[Vk] & 0x80) {
                State[Vk] &= static_cast<BYTE>(~0x80);
                Changed = true;
            }
    }
    if (Changed)
        SetKeyboardState(State);
}
