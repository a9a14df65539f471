// The desktop's side of the shell for tests: a tray that exists or not, clicks on its icons,
// drops through the host widgets and the session manager's quit. Linked into test programs only.
#include "platform/testing/ShellTesting.h"
#include "platform/qt/ShellPrivate.h"
#include "platform/qt/WinHost.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

void SetTrayAvailableOverride(bool Override, bool Available)
{
    if (Override)
        SetTrayAvailableProbe([Available] { return Available; });
    else
        SetTrayAvailableProbe(DesktopTrayAvailable);
}

TTrayIconState TrayIconState(HWND Wnd, UINT ID)
{
    TTrayIconState S;
    TTrayIconEntry E;
    if (!FindTrayIcon(Wnd, ID, E))
        return S;
    S.Exists = true;
    S.Tip = E.Tip;
    S.Icon = E.Icon;
    S.CallbackMessage = E.CallbackMessage;
    return S;
}

bool SimulateTrayClick(HWND Wnd, UINT ID, UINT MouseMessage)
{
    TTrayIconEntry E;
    if (!FindTrayIcon(Wnd, ID, E))
        return false;
    PostTrayAction(E, MouseMessage);
    return true;
}

bool SimulateFileDrop(HWND Wnd, int X, int Y, const std::vector<std::string>& Files)
{
    if (!IsWindow(Wnd))
        return false;
    const HWND Top = DropTopWindow(Wnd);
    QWidget* Host = WinHostWidget(Top);
    if (!Host)
        return false;
    EnsureDropFilter();
    // Qt offers a drag only to widgets that accept drops.
    if (!Host->acceptDrops())
        return false;
    POINT Screen{X, Y};
    ClientToScreen(Wnd, &Screen);
    RECT TopRect{};
    GetWindowRect(Top, &TopRect);
    const QPointF Pos(Screen.x - TopRect.left, Screen.y - TopRect.top);
    QMimeData Mime;
    QList<QUrl> Urls;
    for (const std::string& F : Files)
        Urls << QUrl::fromLocalFile(QString::fromStdString(F));
    Mime.setUrls(Urls);
    QDragEnterEvent Enter(Pos.toPoint(), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    Enter.setAccepted(false);
    QCoreApplication::sendEvent(Host, &Enter);
    if (!Enter.isAccepted())
        return false;
    QDropEvent Drop(Pos, Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    Drop.setAccepted(false);
    QCoreApplication::sendEvent(Host, &Drop);
    return Drop.isAccepted();
}

void SimulateSessionEnd()
{
    QEvent Quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &Quit);
}
