// The yardstick for editing figures: a plain Qt main window holding a plain-text edit, built with
// the same Qt as the programs. It opens files through the same file dialog (File > Open, Ctrl+O),
// shows them in the programs' editing font without wrapping, and does nothing else.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>

int main(int Argc, char** Argv)
{
    QApplication App(Argc, Argv);
    QMainWindow Window;
    Window.setWindowTitle("Bare editor");
    auto* Edit = new QPlainTextEdit(&Window);
    Edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont Font("Courier New");
    Font.setPixelSize(13);
    Font.setBold(true);
    Edit->setFont(Font);
    Window.setCentralWidget(Edit);
    QMenu* File = Window.menuBar()->addMenu("&File");
    File->addAction("&Open...", QKeySequence::Open, [&] {
        QString Name = QFileDialog::getOpenFileName(&Window, "Open");
        if (Name.isEmpty())
            return;
        QFile In(Name);
        if (!In.open(QIODevice::ReadOnly)) {
            Window.statusBar()->showMessage("Cannot open " + Name);
            return;
        }
        Edit->setPlainText(QString::fromUtf8(In.readAll()));
        Window.setWindowTitle(Name);
    });
    File->addSeparator();
    File->addAction("E&xit", &App, &QApplication::quit);
    Window.statusBar();
    Window.resize(1280, 1024);
    Window.showMaximized();
    Edit->setFocus();
    return App.exec();
}
