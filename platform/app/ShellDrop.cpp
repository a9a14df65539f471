// Files dropped from the desktop onto windows that accept them (WM_DROPFILES).
#include "platform/app/ShellApi.h"

#include "platform/qt/ShellPrivate.h"
#include "platform/qt/WinHost.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

namespace {

// One drop as WM_DROPFILES hands it over: the file names, the point in the target's client
// coordinates, and whether that point lay inside the client area.
struct TDropRec {
    std::vector<std::string> Files;
    POINT Point;
    BOOL InClient = TRUE;
};

// Holds every handle from CreateDropHandle not yet passed to DragFinish. It is allocated once and
// never destroyed, so it stays usable while statics are torn down.
std::unordered_set<TDropRec*>& Drops()
{
    static auto* S = new std::unordered_set<TDropRec*>;
    return *S;
}
// An HDROP is the record's address. Only addresses still in Drops() are honoured, so a finished or
// unknown handle gives null and the query functions answer 0 or FALSE.
TDropRec* DropOf(HDROP Drop)
{
    auto* R = reinterpret_cast<TDropRec*>(Drop);
    return Drops().count(R) ? R : nullptr;
}

// Windows that asked for dropped files; their host widgets must accept drops.
std::set<HWND>& Accepting()
{
    static auto* S = new std::set<HWND>;
    return *S;
}

bool AcceptsFiles(HWND Wnd)
{
    return IsWindow(Wnd) && (GetWindowLong(Wnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// The window a drop at a screen point goes to: the window under it, or the nearest parent
// that accepts files.
HWND DropTarget(POINT Screen)
{
    // Walks up from the window under the point through its parents for as long as each is a child;
    // a top-level window ends the walk. For example, a button without WS_EX_ACCEPTFILES on a panel
    // that has it sends the drop to the panel.
    for (HWND W = WindowFromPoint(Screen); W;) {
        if (AcceptsFiles(W))
            return W;
        W = (GetWindowLong(W, GWL_STYLE) & WS_CHILD) ? GetParent(W) : nullptr;
    }
    return nullptr;
}

std::vector<std::string> LocalFiles(const QMimeData* Mime)
{
    std::vector<std::string> Files;
    if (!Mime || !Mime->hasUrls())
        return Files;
    for (const QUrl& Url : Mime->urls())
        if (Url.isLocalFile())
            Files.push_back(Url.toLocalFile().toStdString());
    return Files;
}

// The top-level window whose host (or attached widget) is Widget, and the widget's offset in
// that host.
bool LocateWidget(QWidget* Widget, HWND& Top, QPoint& Offset)
{
    // A widget that belongs to a window is placed by mapping it into the host of its root window.
    // Otherwise it counts only when it is itself the host of some accepting window's root, at
    // offset (0, 0).
    if (HWND Wnd = WinWindowOfWidget(Widget)) {
        Top = DropTopWindow(Wnd);
        QWidget* Host = WinHostWidget(Top);
        if (!Host)
            return false;
        Offset = Widget->mapTo(Host, QPoint(0, 0));
        return true;
    }
    for (HWND Wnd : Accepting()) {
        if (!IsWindow(Wnd))
            continue;
        HWND T = DropTopWindow(Wnd);
        if (WinHostWidget(T) == Widget) {
            Top = T;
            Offset = QPoint(0, 0);
            return true;
        }
    }
    return false;
}

// Does nothing while the root has no host widget; the Show handling in TDropFilter turns drops on
// for hosts that appear later.
void UpdateHostDrops(HWND Wnd)
{
    if (QWidget* Host = WinHostWidget(DropTopWindow(Wnd)))
        Host->setAcceptDrops(true);
}

class TDropFilter : public QObject {
public:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        const QEvent::Type T = E->type();
        // As a top-level widget shows, drops are turned on when it hosts the root of an accepting
        // window; the Show event itself is never consumed.
        if (T == QEvent::Show) {
            auto* W = qobject_cast<QWidget*>(O);
            if (W && W->isWindow())
                for (HWND Wnd : Accepting())
                    if (IsWindow(Wnd) && WinHostWidget(DropTopWindow(Wnd)) == W)
                        W->setAcceptDrops(true);
            return false;
        }
        if (T != QEvent::DragEnter && T != QEvent::DragMove && T != QEvent::Drop)
            return false;
        auto* Widget = qobject_cast<QWidget*>(O);
        auto* D = static_cast<QDropEvent*>(E);
        HWND Top = nullptr;
        QPoint Offset;
        // Anything not traced to a hosted window, or carrying no local file, is left to Qt.
        if (!Widget || !LocateWidget(Widget, Top, Offset))
            return false;
        const std::vector<std::string> Files = LocalFiles(D->mimeData());
        if (Files.empty())
            return false;
        RECT TopRect{};
        GetWindowRect(Top, &TopRect);
        // Screen point = top window origin + widget offset + drop position: with the top at (100,
        // 200), an offset of (10, 30) and the cursor at (5, 5), the point is (115, 235).
        const QPoint Local = D->position().toPoint() + Offset;
        POINT Screen{TopRect.left + Local.x(), TopRect.top + Local.y()};
        HWND Target = DropTarget(Screen);
        if (!Target)
            return false;
        // Accepting the enter and move events as a copy is what lets Qt go on to deliver the drop;
        // only the Drop itself makes a handle.
        D->setDropAction(Qt::CopyAction);
        D->accept();
        if (T == QEvent::Drop) {
            POINT Client = Screen;
            ScreenToClient(Target, &Client);
            RECT R{};
            GetClientRect(Target, &R);
            // From here the receiver owns the handle and must free it with DragFinish. The point
            // is kept even outside the client area, with InClient then FALSE.
            HDROP Drop = CreateDropHandle(Files, Client, PtInRect(&R, Client));
            PostMessage(Target, WM_DROPFILES, reinterpret_cast<WPARAM>(Drop), 0);
        }
        // The event is consumed, so the host widget's own drop handling never sees it.
        return true;
    }
};

} // namespace

HWND DropTopWindow(HWND Wnd)
{
    HWND Root = GetAncestor(Wnd, GA_ROOT);
    return Root ? Root : Wnd;
}

// One filter serves the process, installed on the application so it sees every object's events.
// Before an application exists nothing is installed, and a later call tries again.
void EnsureDropFilter()
{
    static TDropFilter* Filter = nullptr;
    if (Filter || !QCoreApplication::instance())
        return;
    Filter = new TDropFilter;
    QCoreApplication::instance()->installEventFilter(Filter);
}

void DragAcceptFiles(HWND Wnd, BOOL Accept)
{
    if (!IsWindow(Wnd))
        return;
    const LONG_PTR Ex = GetWindowLong(Wnd, GWL_EXSTYLE);
    // Only the accept-files bit changes; the other extended styles are kept.
    const LONG_PTR New = Accept ? (Ex | WS_EX_ACCEPTFILES) : (Ex & ~LONG_PTR(WS_EX_ACCEPTFILES));
    if (New != Ex)
        SetWindowLong(Wnd, GWL_EXSTYLE, New);
    // Forget windows that are gone.
    for (auto It = Accepting().begin(); It != Accepting().end();)
        It = IsWindow(*It) ? std::next(It) : Accepting().erase(It);
    if (Accept) {
        Accepting().insert(Wnd);
        EnsureDropFilter();
        UpdateHostDrops(Wnd);
    } else {
        // The host widget keeps accepting drops, but DropTarget then finds no accepting window for
        // this one and the event is left to Qt.
        Accepting().erase(Wnd);
    }
}

HDROP CreateDropHandle(const std::vector<std::string>& Files, POINT Point, BOOL InClient)
{
    auto* R = new TDropRec;
    R->Files = Files;
    R->Point = Point;
    R->InClient = InClient;
    Drops().insert(R);
    return reinterpret_cast<HDROP>(R);
}

UINT DragQueryFile(HDROP Drop, UINT Index, char* File, UINT Size)
{
    TDropRec* R = DropOf(Drop);
    if (!R)
        return 0;
    // The count request is checked before the index range, so 0xFFFFFFFF is never treated as an
    // index.
    if (Index == 0xFFFFFFFFu)
        return static_cast<UINT>(R->Files.size());
    if (Index >= R->Files.size())
        return 0;
    const std::string& Name = R->Files[Index];
    if (!File)
        return static_cast<UINT>(Name.size());
    if (Size == 0)
        return 0;
    // For "/tmp/a.txt" (10 bytes): a null File gives 10, Size 5 copies "/tmp" plus a NUL and
    // returns 4, and Size 0 copies nothing and returns 0.
    const std::size_t N = std::min<std::size_t>(Name.size(), Size - 1);
    std::memcpy(File, Name.data(), N);
    File[N] = '\0';
    return static_cast<UINT>(N);
}

BOOL DragQueryPoint(HDROP Drop, POINT* Point)
{
    TDropRec* R = DropOf(Drop);
    if (!R || !Point)
        return FALSE;
    *Point = R->Point;
    // The point is written even when the answer is FALSE.
    return R->InClient;
}

void DragFinish(HDROP Drop)
{
    TDropRec* R = DropOf(Drop);
    if (!R)
        return;
    // The record is erased before deletion, so a second DragFinish on the same handle finds
    // nothing and does nothing.
    Drops().erase(R);
    delete R;
}
