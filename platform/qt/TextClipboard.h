// Private: plain text on the desktop's clipboard, for the fields of the class library that keep
// their text themselves (the combo box's edit part, the spin edit).
#pragma once

#include <QClipboard>
#include <QGuiApplication>

#include <string>

// The clipboard's text up to its first line break: what a one-line field takes from it.
inline std::string ClipboardLine()
{
    QClipboard* C = QGuiApplication::clipboard();
    std::string T = C ? C->text().toStdString() : std::string();
    return T.substr(0, T.find_first_of("\r\n"));
}

inline void SetClipboardPlainText(const std::string& Text)
{
    if (QClipboard* C = QGuiApplication::clipboard(); C && !Text.empty())
        C->setText(QString::fromStdString(Text));
}
