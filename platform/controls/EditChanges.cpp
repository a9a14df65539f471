// Changes to the edit window's text: text set from code, typed or pasted text cut to the length
// limit, a deleted selection, and copying to the clipboard.
#include "platform/controls/StdEditPrivate.h"

#include "platform/rtl/SysUtils.h"

#include <QClipboard>
#include <QGuiApplication>

namespace StdEditPrivate {

void TextChanged(TEditState* S, bool ByUser)
{
    // The document told the map of the change already (contentsChange).
    if (ByUser)
        S->Modified = true;
    RefreshEdited(S);
    if (S->Notifying)
        Notify(S, EN_CHANGE);
}

bool InsertText(TEditState* S, QString Text, bool ByUser, bool OwnUndoStep)
{
    const TEditing Editing(S);
    const QTextCursor& C = S->View->Cursor();
    if (!S->Multi()) {
        qsizetype Br = Text.indexOf(QChar('\n'));
        if (Br >= 0)
            Text.truncate(Br);
    }
    DWORD Style = S->Style();
    if (Style & ES_UPPERCASE)
        Text = Text.toUpper();
    else if (Style & ES_LOWERCASE)
        Text = Text.toLower();
    if (S->Limit > 0) {
        int Selected = S->ToByte(C.selectionEnd()) - S->ToByte(C.selectionStart());
        int Room = S->Limit - (S->Length() - Selected);
        // A line break is two bytes in our text, one unit in the editor's.
        int Bytes = 0;
        qsizetype Keep = 0;
        while (Keep < Text.size()) {
            QChar Ch = Text[Keep];
            int Units = Ch.isHighSurrogate() && Keep + 1 < Text.size() ? 2 : 1;
            int Len = Ch == QChar('\n') ? 2 : Utf8Length(Text.mid(Keep, Units), Units);
            if (Bytes + Len > Room)
                break;
            Bytes += Len;
            Keep += Units;
        }
        if (Keep < Text.size()) {
            Text.truncate(Keep);
            Notify(S, EN_MAXTEXT);
            if (Text.isEmpty())
                return false;
        }
    }
    // Typed characters run together into one undo step; a paste or a replaced selection is a
    // step of its own.
    S->View->InsertText(Text, OwnUndoStep);
    TextChanged(S, ByUser);
    return true;
}

std::string SelectedText(TEditState* S)
{
    const QTextCursor& C = S->View->Cursor();
    return S->Range(S->ToByte(C.selectionStart()), S->ToByte(C.selectionEnd()));
}

void SetText(TEditState* S, std::string_view Text)
{
    QString T = EditorText(Text);
    if (!S->Multi()) {
        qsizetype Br = T.indexOf(QChar('\n'));
        if (Br >= 0)
            T.truncate(Br);
    }
    if (S->Style() & ES_UPPERCASE)
        T = T.toUpper();
    else if (S->Style() & ES_LOWERCASE)
        T = T.toLower();
    // As the document's own, without its undo history; the caret at the start.
    S->Doc->setUndoRedoEnabled(false);
    S->Doc->setPlainText(T);
    S->Doc->setUndoRedoEnabled(true);
    S->Doc->setModified(false);
    S->MapFrom(T);
    S->View->SetCursor(0, 0);
    S->Modified = false;
    TextChanged(S, false);
}

void Copy(TEditState* S)
{
    if (S->PasswordChar)
        return;
    QString T = S->View->Cursor().selectedText();
    if (T.isEmpty())
        return;
    T.replace(QChar::ParagraphSeparator, QChar('\n'));
    if (QClipboard* Cb = QGuiApplication::clipboard())
        Cb->setText(T);
}

void DeleteSelection(TEditState* S, bool ByUser)
{
    const TEditing Editing(S);
    if (!S->View->Cursor().hasSelection())
        return;
    S->View->InsertText(QString(), true);
    TextChanged(S, ByUser);
}

void Paste(TEditState* S)
{
    QClipboard* Cb = QGuiApplication::clipboard();
    if (!Cb)
        return;
    QString T = Cb->text();
    if (T.isEmpty())
        return;
    InsertText(S, EditorText(ToUtf8(T)), true, true);
}

} // namespace StdEditPrivate
