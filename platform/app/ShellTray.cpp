// The notification-area icons over Qt's tray icon.
#include "platform/app/ShellApi.h"

#include "platform/graphics/Graphics.h"
#include "platform/qt/ShellPrivate.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// A table entry holds the icon's registered fields plus its Qt icon, which is created lazily on
// the user-interface thread.
struct TTrayEntry : TTrayIconEntry {
    QPointer<QSystemTrayIcon> Qt; // null where the desktop has no tray (or tests say there is one)
};

using TKey = std::pair<HWND, UINT>;

// The worker thread of an animated icon modifies icons too: the table is locked, and the Qt
// side is only ever touched on the user-interface thread.
std::mutex& TrayLock()
{
    static std::mutex M;
    return M;
}
std::map<TKey, TTrayEntry>& Entries()
{
    // Keyed by (window, ID), so NIM_ADD refuses a second icon for the same pair; the map is never
    // destroyed.
    static auto* M = new std::map<TKey, TTrayEntry>;
    return *M;
}

std::function<bool()>& TrayProbe()
{
    // Starts as the real desktop check until SetTrayAvailableProbe replaces it.
    static auto* Probe = new std::function<bool()>(DesktopTrayAvailable);
    return *Probe;
}

std::string TipText(const char* Tip)
{
    std::size_t N = 0;
    // Takes at most 63 characters before the first NUL, so a tip whose 64 bytes hold no NUL yields
    // only its first 63 characters.
    while (N < 63 && Tip[N])
        ++N;
    return std::string(Tip, N);
}

QIcon ToQIcon(HICON Icon)
{
    // An empty, zero-sized or short image gives an empty QIcon rather than reading past the
    // pixels.
    std::shared_ptr<const TIconImage> Image = IconHandleImage(Icon);
    if (!Image || Image->Image.Width <= 0 || Image->Image.Height <= 0 ||
        Image->Image.Pixels.size() < std::size_t(Image->Image.Width) * std::size_t(Image->Image.Height))
        return QIcon();
    QImage Q(Image->Image.Width, Image->Image.Height, QImage::Format_ARGB32);
    // Copies Width * 4 bytes per row into a 32-bit ARGB image, row by row, because each scan line
    // has its own stride.
    for (int Y = 0; Y < Q.height(); ++Y)
        std::memcpy(Q.scanLine(Y), Image->Image.Pixels.data() + std::size_t(Y) * Image->Image.Width,
                    std::size_t(Image->Image.Width) * 4);
    return QIcon(QPixmap::fromImage(Q));
}

void PostCallback(HWND Wnd, UINT ID, UINT Message, UINT Mouse)
{
    PostMessage(Wnd, Message, static_cast<WPARAM>(ID), static_cast<LPARAM>(Mouse));
}

} // namespace

// The messages the desktop sends for one action on the icon.
void PostTrayAction(const TTrayIconEntry& E, UINT MouseMessage)
{
    // With no callback message registered, actions on the icon post nothing.
    if (!E.CallbackMessage)
        return;
    // Qt reports a whole click as one activation, so the press and release a window expects are
    // posted as a pair. A right click posts WM_RBUTTONDOWN then WM_RBUTTONUP, each with wParam set
    // to the icon's ID.
    switch (MouseMessage) {
    case WM_LBUTTONUP:
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_LBUTTONDOWN);
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_LBUTTONUP);
        break;
    case WM_RBUTTONUP:
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_RBUTTONDOWN);
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_RBUTTONUP);
        break;
    case WM_MBUTTONUP:
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_MBUTTONDOWN);
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_MBUTTONUP);
        break;
    // A double click posts the double-click message followed by a release.
    case WM_LBUTTONDBLCLK:
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_LBUTTONDBLCLK);
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, WM_LBUTTONUP);
        break;
    default:
        PostCallback(E.Wnd, E.ID, E.CallbackMessage, MouseMessage);
        break;
    }
}

namespace {

void Activated(TKey Key, QSystemTrayIcon::ActivationReason Reason)
{
    // The entry is copied under the lock and the messages are posted after the lock is released;
    // an icon already deleted is ignored.
    TTrayEntry Copy;
    {
        std::lock_guard<std::mutex> G(TrayLock());
        auto It = Entries().find(Key);
        if (It == Entries().end())
            return;
        Copy = It->second;
    }
    // The model's cursor is moved to the real one, so a handler that calls GetCursorPos, for
    // example to place a pop-up menu, gets the click's position.
    const QPoint P = QCursor::pos();
    SetCursorPos(P.x(), P.y());
    switch (Reason) {
    case QSystemTrayIcon::Trigger:
        PostTrayAction(Copy, WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::DoubleClick:
        PostTrayAction(Copy, WM_LBUTTONDBLCLK);
        break;
    case QSystemTrayIcon::Context:
        PostTrayAction(Copy, WM_RBUTTONUP);
        break;
    case QSystemTrayIcon::MiddleClick:
        PostTrayAction(Copy, WM_MBUTTONUP);
        break;
    // Other activation reasons post nothing.
    default:
        break;
    }
}

// Brings the Qt icon of Key in line with the table (user-interface thread only).
void SyncQt(TKey Key)
{
    // Looks the key up afresh, so a queued call for an icon deleted in the meantime does nothing.
    std::unique_lock<std::mutex> G(TrayLock());
    auto It = Entries().find(Key);
    if (It == Entries().end())
        return;
    TTrayEntry& E = It->second;
    if (!E.Qt) {
        // Uses the real desktop check, not the probe, so an entry that the probe let in stays
        // without a Qt icon.
        if (!DesktopTrayAvailable())
            return;
        E.Qt = new QSystemTrayIcon(QCoreApplication::instance());
        // Captures the key, not the entry, so an activation reads whatever the table holds at that
        // moment.
        QObject::connect(E.Qt.data(), &QSystemTrayIcon::activated,
                         [Key](QSystemTrayIcon::ActivationReason Reason) { Activated(Key, Reason); });
    }
    QPointer<QSystemTrayIcon> Icon = E.Qt;
    const HICON H = E.Icon;
    const QString Tip = QString::fromUtf8(E.Tip.c_str());
    // Qt is called without the lock, so icon conversion and tray updates do not block
    // Shell_NotifyIcon on another thread.
    G.unlock();
    Icon->setIcon(ToQIcon(H));
    Icon->setToolTip(Tip);
    Icon->show();
}

void DeleteQt(QPointer<QSystemTrayIcon> Icon)
{
    if (Icon) {
        Icon->hide();
        // deleteLater defers the deletion to the application's event loop.
        Icon->deleteLater();
    }
}

bool OnUiThread()
{
    QCoreApplication* App = QCoreApplication::instance();
    return App && QThread::currentThread() == App->thread();
}

// Runs Fn at once on the user-interface thread and otherwise queues it to the application's
// thread; with no application, Fn is dropped.
template <class F> void RunOnUi(F Fn)
{
    if (OnUiThread())
        Fn();
    else if (QCoreApplication* App = QCoreApplication::instance())
        QMetaObject::invokeMethod(App, Fn, Qt::QueuedConnection);
}

} // namespace

bool DesktopTrayAvailable()
{
    return QCoreApplication::instance() && QSystemTrayIcon::isSystemTrayAvailable();
}

// Probe must be callable, because TrayAvailable calls it without a check; only NIM_ADD consults
// it.
void SetTrayAvailableProbe(std::function<bool()> Probe)
{
    TrayProbe() = std::move(Probe);
}

bool TrayAvailable()
{
    return TrayProbe()();
}

BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data)
{
    if (!Data)
        return FALSE;
    // An icon is identified by its window and ID alone; the other fields are read only where
    // uFlags names them.
    const TKey Key{Data->hWnd, Data->uID};
    switch (Message) {
    case NIM_ADD: {
        // With no tray, the call answers FALSE before the table is touched.
        if (!TrayAvailable())
            return FALSE;
        {
            std::lock_guard<std::mutex> G(TrayLock());
            if (Entries().count(Key))
                return FALSE;
            TTrayEntry E;
            E.Wnd = Data->hWnd;
            E.ID = Data->uID;
            // Fields whose flags are clear keep their defaults: no callback message, no icon and
            // an empty tip.
            if (Data->uFlags & NIF_MESSAGE)
                E.CallbackMessage = Data->uCallbackMessage;
            if (Data->uFlags & NIF_ICON)
                E.Icon = Data->hIcon;
            if (Data->uFlags & NIF_TIP)
                E.Tip = TipText(Data->szTip);
            Entries()[Key] = E;
        }
        // The Qt side follows on the user-interface thread, possibly after this call has returned.
        RunOnUi([Key] { SyncQt(Key); });
        return TRUE;
    }
    case NIM_MODIFY: {
        {
            std::lock_guard<std::mutex> G(TrayLock());
            auto It = Entries().find(Key);
            if (It == Entries().end())
                return FALSE;
            // Only the flagged fields change: uFlags = NIF_TIP replaces the tip and keeps the icon
            // and callback.
            if (Data->uFlags & NIF_MESSAGE)
                It->second.CallbackMessage = Data->uCallbackMessage;
            if (Data->uFlags & NIF_ICON)
                It->second.Icon = Data->hIcon;
            if (Data->uFlags & NIF_TIP)
                It->second.Tip = TipText(Data->szTip);
        }
        RunOnUi([Key] { SyncQt(Key); });
        return TRUE;
    }
    case NIM_DELETE: {
        QPointer<QSystemTrayIcon> Icon;
        {
            std::lock_guard<std::mutex> G(TrayLock());
            auto It = Entries().find(Key);
            if (It == Entries().end())
                return FALSE;
            // The Qt icon is taken before the entry is erased, so it can still be hidden and
            // deleted on the user-interface thread.
            Icon = It->second.Qt;
            Entries().erase(It);
        }
        RunOnUi([Icon] { DeleteQt(Icon); });
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Copies the entry under the lock, so the caller holds a snapshot that a worker thread cannot
// change.
bool FindTrayIcon(HWND Wnd, UINT ID, TTrayIconEntry& Entry)
{
    std::lock_guard<std::mutex> G(TrayLock());
    auto It = Entries().find(TKey{Wnd, ID});
    if (It == Entries().end())
        return false;
    Entry = It->second;
    return true;
}
