#include "platform/app/SessionEnd.h"

#include "platform/app/Application.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

namespace {

// The session manager's last word ("die") reaches the program as a quit event to the application:
// the session really ends now, so the program ends as at the end of a logout. Qt's own handling,
// which would close every window through its close query and ask about documents again, is kept
// from it.
class TSessionEndFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != QCoreApplication::instance() || Event->type() != QEvent::Quit || !Application)
            return false;
        Application->EndSession(false);
        return true;
    }
};

} // namespace

void ConnectSessionManager()
{
    static bool Connected = false;
    auto* Gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (Connected || !Gui)
        return;
    Connected = true;
    // The application object of the moment answers, so a program that makes a new one (the
    // tests do) is asked, never a freed one.
    QObject::connect(
        Gui, &QGuiApplication::commitDataRequest, Gui,
        [](QSessionManager& Manager) {
            if (!Application)
                return;
            // The save phase of a logout: questions to the user only once the manager allows
            // them (it may make us wait). The program runs on, since another program may still
            // cancel the logout; it ends only when the session does.
            const bool MayAsk = Manager.allowsInteraction();
            const bool Agrees = Application->QueryEndSession(MayAsk);
            if (MayAsk)
                Manager.release();
            if (!Agrees)
                Manager.cancel();
        },
        Qt::DirectConnection);
    Gui->installEventFilter(new TSessionEndFilter(Gui));
}

