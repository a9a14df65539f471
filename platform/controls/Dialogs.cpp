/*
 * Presents message boxes and the file, color, font, folder, window-choice and print dialogs
 * through a presenter that can be replaced; the default one is built on Qt's dialogs. Every
 * request goes through PresentDialog. It cancels capture and hints and paints what is pending. It
 * then makes an off-screen box window and disables the thread's other visible, enabled windows,
 * and restores all of this after the presenter answers or throws. The dialog components fill a
 * TDialogRequest that points back at them, and the presenter writes its answer straight into their
 * fields. The components then check that answer (a file that must exist, a file to overwrite) or
 * pass printer settings on through a link the program sets.
 */
#include "platform/controls/Dialogs.h"

#include "platform/classes/TypInfo.h"
#include "platform/qt/WinHost.h"
#include "platform/rtl/SysUtils.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Null means DialogPresenter hands out the built-in Qt presenter; SetDialogPresenter stores the
// pointer without taking ownership.
TDialogPresenter* gPresenter = nullptr;
// The host the box being presented stays above on the desktop, found before the box's own
// window of the model takes the activation.
QPointer<QWidget> gBoxParent;

// True when Qt runs with the offscreen platform plugin, where no window can be shown, so Present
// falls back to default answers.
bool Headless()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// The buttons of an MB_ type, in order, as their IDs.
std::vector<int> ButtonsOf(UINT Type)
{
    // Only the type bits of the flags count, and any other type (MB_OK included) gives a lone OK.
    // The list is therefore never empty, which the headless default index and Box's Buttons.back()
    // rely on.
    switch (Type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// Builds Qt's ";;"-joined filter string from FileDialogFilters. FilterIndex counts from 1, so
// FilterIndex 2 puts the second entry in Selected; an index outside the list leaves Selected as it
// was.
QString QtFilter(const TOpenDialog& D, QString* Selected)
{
    QStringList Parts;
    std::vector<std::string> Entries = FileDialogFilters(D);
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        QString Entry = QString::fromStdString(Entries[I]);
        Parts << Entry;
        if (Selected && static_cast<int>(I) + 1 == D.FilterIndex)
            *Selected = Entry;
    }
    return Parts.join(";;");
}

// The interactive presenter: Qt's own dialogs. A headless run has nobody to ask, so it takes
// the default answer (the default button of a box, "cancelled" for the others).

class TQtDialogPresenter : public TDialogPresenter {
public:
    // Returns 0 for no answer. A message box returns the chosen button ID; the other kinds return
    // 1 after writing the result into the component or the request.
    int Present(TDialogRequest& R) override
    {
        if (Headless()) {
            std::fprintf(stderr, "dialog without an answer: %s %s\n", R.Caption.c_str(), R.Text.c_str());
            if (R.Kind != TDialogKind::MessageBox)
                return 0;
            std::vector<int> Buttons = ButtonsOf(R.Flags);
            // The default-button bits shifted down by 8: MB_DEFBUTTON2 gives 1, so MB_YESNO |
            // MB_DEFBUTTON2 answers IDNO here. An index past the buttons falls back to the first
            // one.
            std::size_t Def = (R.Flags & MB_DEFMASK) >> 8;
            return Buttons[Def < Buttons.size() ? Def : 0];
        }
        TPaintsDuringForeignLoop Beneath;
        switch (R.Kind) {
        case TDialogKind::MessageBox:
            return Box(R);
        case TDialogKind::OpenFile:
        case TDialogKind::SaveFile:
            return File(R);
        case TDialogKind::Color: {
            auto* D = static_cast<TColorDialog*>(R.Dialog);
            // The TColor goes through ColorToColorRef before it is split into channels. An invalid
            // QColor means the dialog was cancelled, and Color keeps its value.
            COLORREF C = ColorToColorRef(D->Color);
            QColor Chosen =
                QColorDialog::getColor(QColor(GetRValue(C), GetGValue(C), GetBValue(C)), gBoxParent);
            if (!Chosen.isValid())
                return 0;
            D->Color = static_cast<TColor>(RGB(Chosen.red(), Chosen.green(), Chosen.blue()));
            return 1;
        }
        case TDialogKind::Font: {
            auto* D = static_cast<TFontDialog*>(R.Dialog);
            // Only name, size, bold and italic are preset; underline and strike-out are not passed
            // in, but are read back from the answer.
            QFont Initial(QString::fromStdString(D->Font()->Name()), D->Font()->Size());
            Initial.setBold(D->Font()->Style().Contains(fsBold));
            Initial.setItalic(D->Font()->Style().Contains(fsItalic));
            bool Ok = false;
            QFont Chosen = QFontDialog::getFont(&Ok, Initial, gBoxParent);
            if (!Ok)
                return 0;
            D->Font()->SetName(Chosen.family().toStdString());
            // pointSize() is -1 when Qt's font is sized in pixels; the old size is kept then.
            D->Font()->SetSize(Chosen.pointSize() > 0 ? Chosen.pointSize() : D->Font()->Size());
            // A fresh style set replaces the old one whole, so a style turned off in the dialog is
            // cleared on the font.
            TFontStyles Style;
            if (Chosen.bold())
                Style.Include(fsBold);
            if (Chosen.italic())
                Style.Include(fsItalic);
            if (Chosen.underline())
                Style.Include(fsUnderline);
            if (Chosen.strikeOut())
                Style.Include(fsStrikeOut);
            D->Font()->SetStyle(Style);
            return 1;
        }
        case TDialogKind::BrowseFolder:
            // Our own window: it runs its modal loop over the boxes' disabled windows.
            if (auto* Form = dynamic_cast<TCustomForm*>(FindControl(R.Window))) {
                // PresentDialog disabled this form's window along with the others, so it is
                // enabled again before ShowModal. Only mrOk counts as an answer, and a window that
                // is not a form gives 0.
                EnableWindow(R.Window, TRUE);
                return Form->ShowModal() == mrOk ? 1 : 0;
            }
            return 0;
        case TDialogKind::SelectWindow: {
            // Numbered as the Window menu numbers them: two documents may share a caption.
            QStringList Items;
            // Entries are numbered from 1; a negative ItemIndex preselects the first entry.
            for (std::size_t I = 0; I < R.Items.size(); ++I)
                Items << QString::number(I + 1) + " " + QString::fromStdString(R.Items[I]);
            bool Ok = false;
            QString Chosen = QInputDialog::getItem(gBoxParent, QString::fromStdString(R.Caption),
                                                   QString::fromStdString(R.Text), Items,
                                                   std::max(0, R.ItemIndex), false, &Ok);
            // The chosen text is mapped back to its position; text not in the list counts as
            // cancelled.
            if (!Ok || !Items.contains(Chosen))
                return 0;
            R.ItemIndex = static_cast<int>(Items.indexOf(Chosen));
            return 1;
        }
        case TDialogKind::Print:
        case TDialogKind::PrinterSetup: {
            // The printer is seeded from the settings. A printer index is used only if it lies
            // inside the list, and a non-empty OutputFile switches to PDF output into that file.
            QPrinter Printer;
            TPrinterSettings* S = R.Printer;
            if (S) {
                if (S->PrinterIndex >= 0 && S->PrinterIndex < static_cast<int>(S->Printers.size()))
                    Printer.setPrinterName(QString::fromStdString(S->Printers[S->PrinterIndex]));
                Printer.setCopyCount(S->Copies);
                Printer.setPageOrientation(S->Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
                if (!S->OutputFile.empty()) {
                    Printer.setOutputFormat(QPrinter::PdfFormat);
                    Printer.setOutputFileName(QString::fromStdString(S->OutputFile));
                }
            }
            QPrintDialog Dialog(&Printer, gBoxParent);
            // The component's copy count overrides the one from the settings. A page range is
            // offered only when MaxPage is positive.
            if (auto* P = dynamic_cast<TPrintDialog*>(R.Dialog)) {
                Printer.setCopyCount(P->Copies);
                if (P->MaxPage > 0)
                    Dialog.setMinMax(P->MinPage, P->MaxPage);
            }
            if (Dialog.exec() != QDialog::Accepted)
                return 0;
            if (S) {
                // A printer name not in the settings' list leaves PrinterIndex unchanged.
                auto It =
                    std::find(S->Printers.begin(), S->Printers.end(), Printer.printerName().toStdString());
                if (It != S->Printers.end())
                    S->PrinterIndex = static_cast<int>(It - S->Printers.begin());
                S->Copies = Printer.copyCount();
                S->Landscape = Printer.pageLayout().orientation() == QPageLayout::Landscape;
                // The dialog offers printing to a PDF file, also where there is no printer.
                S->OutputFile = Printer.outputFormat() == QPrinter::PdfFormat
                                    ? Printer.outputFileName().toStdString()
                                    : std::string();
            }
            if (auto* P = dynamic_cast<TPrintDialog*>(R.Dialog)) {
                P->Copies = Printer.copyCount();
                P->FromPage = Printer.fromPage();
                P->ToPage = Printer.toPage();
                // Any range other than a page range or a selection, the current page included,
                // counts as all pages.
                P->PrintRange = Printer.printRange() == QPrinter::PageRange   ? prPageNums
                                : Printer.printRange() == QPrinter::Selection ? prSelection
                                                                              : prAllPages;
            }
            return 1;
        }
        }
        // Reached only for a kind the switch does not handle.
        return 0;
    }

private:
    // Runs a QMessageBox with the icon and buttons the flags ask for, and maps the clicked Qt
    // button back to its ID; flags with no known icon show none.
    int Box(const TDialogRequest& R)
    {
        QMessageBox Box(gBoxParent);
        Box.setWindowTitle(QString::fromStdString(R.Caption));
        Box.setText(QString::fromStdString(R.Text));
        switch (R.Flags & MB_ICONMASK) {
        case MB_ICONHAND:
            Box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            Box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            Box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            Box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        // Pairs each added Qt button with its ID, so the clicked button can be translated back
        // after exec().
        std::vector<std::pair<QAbstractButton*, int>> Map;
        std::vector<int> Buttons = ButtonsOf(R.Flags);
        for (int Id : Buttons) {
            // ButtonsOf yields only these IDs, so the last arm covers IDNO.
            QMessageBox::StandardButton B = Id == IDOK       ? QMessageBox::Ok
                                            : Id == IDCANCEL ? QMessageBox::Cancel
                                            : Id == IDABORT  ? QMessageBox::Abort
                                            : Id == IDRETRY  ? QMessageBox::Retry
                                            : Id == IDIGNORE ? QMessageBox::Ignore
                                            : Id == IDYES    ? QMessageBox::Yes
                                                             : QMessageBox::No;
            Map.emplace_back(Box.addButton(B), Id);
        }
        // Same default-button rule as the headless path.
        std::size_t Def = (R.Flags & MB_DEFMASK) >> 8;
        if (Def < Map.size())
            Box.setDefaultButton(static_cast<QPushButton*>(Map[Def].first));
        Box.exec();
        for (auto& [Button, Id] : Map)
            if (Box.clickedButton() == Button)
                return Id;
        // Closed without a button: Cancel when there is one, else the only button.
        for (int Id : Buttons)
            if (Id == IDCANCEL)
                return IDCANCEL;
        // With no Cancel the last button answers: IDNO for Yes/No, IDIGNORE for
        // Abort/Retry/Ignore, IDOK for a lone OK.
        return Buttons.back();
    }

    // Shows Qt's open or save dialog and writes the names and the chosen filter into the
    // TOpenDialog. Save asks Qt not to confirm an overwrite, because DoExecute asks itself when
    // ofOverwritePrompt is set.
    int File(const TDialogRequest& R)
    {
        auto* D = static_cast<TOpenDialog*>(R.Dialog);
        QString Selected;
        QString Filter = QtFilter(*D, &Selected);
        // InitialPath may already end in a file name, which Qt then preselects.
        QString Dir = QString::fromStdString(D->InitialPath());
        QString Caption = QString::fromStdString(D->Title);
        if (R.Kind == TDialogKind::SaveFile) {
            QString Name = QFileDialog::getSaveFileName(gBoxParent, Caption, Dir, Filter, &Selected,
                                                        QFileDialog::DontConfirmOverwrite);
            if (Name.isEmpty())
                return 0;
            D->FileName = Name.toStdString();
        } else if (D->Options.Contains(ofAllowMultiSelect)) {
            QStringList Names = QFileDialog::getOpenFileNames(gBoxParent, Caption, Dir, Filter, &Selected);
            if (Names.isEmpty())
                return 0;
            // A multiple choice replaces the whole Files list, and FileName takes the first name.
            D->Files()->Clear();
            for (const QString& N : Names)
                D->Files()->Add(N.toStdString());
            D->FileName = Names.front().toStdString();
        } else {
            QString Name = QFileDialog::getOpenFileName(gBoxParent, Caption, Dir, Filter, &Selected);
            if (Name.isEmpty())
                return 0;
            D->FileName = Name.toStdString();
        }
        // Splits the same string Qt was given to find the chosen entry's position; FilterIndex
        // counts from 1, and an entry not found leaves it unchanged.
        QStringList Entries = Filter.split(";;");
        int Index = static_cast<int>(Entries.indexOf(Selected));
        if (Index >= 0)
            D->FilterIndex = Index + 1;
        return 1;
    }
};

// Keep is the box window, never disabled; Disabled records only the windows this call turned off,
// so windows that were already disabled stay that way afterwards.
struct TDisableState {
    HWND Keep;
    std::vector<HWND> Disabled;
};

// EnumThreadWindows callback; returning TRUE keeps the enumeration going over every top-level
// window of the thread.
BOOL DisableWindow(HWND Wnd, LPARAM Param)
{
    auto* State = reinterpret_cast<TDisableState*>(Param);
    if (Wnd != State->Keep && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
        State->Disabled.push_back(Wnd);
        EnableWindow(Wnd, FALSE);
    }
    return TRUE;
}

// Registered on the first request that finds no class of this name, with DefWindowProc as its
// procedure.
const char* const BoxClass = "TWDialogBox";

} // namespace

// Null brings back the Qt presenter. The presenter is not owned and must outlive every request
// made while it is set.
void SetDialogPresenter(TDialogPresenter* Presenter)
{
    gPresenter = Presenter;
}

TDialogPresenter* DialogPresenter()
{
    // Built on the first call and used whenever no presenter has been set.
    static TQtDialogPresenter Interactive;
    return gPresenter ? gPresenter : &Interactive;
}

int PresentDialog(TDialogRequest& Request)
{
    // The box is a window of the model: it takes the activation and the capture from the
    // program's windows, which stay disabled until it is answered.
    if (HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    // The pointer goes to the box: a hint shown or waiting for the control it rested on would
    // outlive the box and stand over whatever lies under the pointer then.
    if (TApplicationHost* Host = ApplicationHost())
        Host->CancelHint();
    // What the program changed before asking shows behind the box, as a modal loop would
    // paint it (the box's own loop does not run the program's paint messages).
    DispatchPendingPaints();
    // Remembered so activation can go back to it once the box is gone.
    HWND Previous = GetActiveWindow();
    // Saved so a request made while another is shown (a box raised from a folder form's modal
    // loop) gives the outer dialog its parent back.
    const QPointer<QWidget> OuterParent = gBoxParent;
    gBoxParent = WinOwnerHost(Request.Owner);
    WNDCLASS Existing;
    if (!GetClassInfo(nullptr, BoxClass, &Existing)) {
        WNDCLASS WC;
        WC.lpfnWndProc = &::DefWindowProc;
        WC.lpszClassName = BoxClass;
        RegisterClass(&WC);
    }
    // Placed far off screen at 1x1 and owned by the request's owner; it only stands in the model
    // for the Qt dialog.
    HWND Box = CreateWindowEx(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW, BoxClass, Request.Caption.c_str(),
                              WS_POPUP, -32000, -32000, 1, 1, Request.Owner, nullptr, nullptr, nullptr);
    WinKeepOffDesktop(Box); // the desktop shows the box itself instead
    TDisableState State{Box, {}};
    // Runs after the box exists, so Keep can spare it from the disabling.
    EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&State));
    // Creation may fail and leave Box null; the dialog is still presented.
    if (Box) {
        ShowWindow(Box, SW_SHOW);
        SetActiveWindow(Box);
    }
    // Runs on both exits. The parent comes back first, then the saved windows are enabled again
    // and the box is destroyed, and only then is Previous activated, so activation lands on an
    // enabled window.
    auto Finish = [&] {
        gBoxParent = OuterParent;
        ForgetModifiersReleasedElsewhere();
        for (HWND W : State.Disabled)
            if (IsWindow(W))
                EnableWindow(W, TRUE);
        if (Box)
            DestroyWindow(Box);
        if (Previous && IsWindow(Previous) && IsWindowVisible(Previous))
            SetActiveWindow(Previous);
    };
    int Result = 0;
    // Catching everything keeps the program's windows from staying disabled when a presenter
    // throws; the exception still goes on.
    try {
        Result = DialogPresenter()->Present(Request);
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return Result;
}

// Win32-shaped wrapper. The answer is the button ID the presenter gives; the Qt presenter never
// returns 0 for a box.
int MessageBox(HWND Wnd, const std::string& Text, const std::string& Caption, UINT Type)
{
    TDialogRequest R;
    R.Kind = TDialogKind::MessageBox;
    R.Owner = Wnd;
    R.Text = Text;
    R.Caption = Caption;
    R.Flags = Type;
    return PresentDialog(R);
}

namespace {
std::string ProgramTitle()
{
    TApplicationHost* Host = ApplicationHost();
    return Host ? Host->Title() : std::string();
}
} // namespace

// Caption and icon follow the dialog type; mtCustom takes the program title and no icon. The
// fourth argument is ignored.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    TDialogRequest R;
    R.Kind = TDialogKind::MessageBox;
    R.Text = Msg;
    R.Buttons = Buttons;
    switch (DlgType) {
    case mtWarning:
        R.Caption = "Warning";
        R.Flags = MB_ICONWARNING;
        break;
    case mtError:
        R.Caption = "Error";
        R.Flags = MB_ICONERROR;
        break;
    case mtInformation:
        R.Caption = "Information";
        R.Flags = MB_ICONINFORMATION;
        break;
    case mtConfirmation:
        R.Caption = "Confirm";
        R.Flags = MB_ICONQUESTION;
        break;
    case mtCustom:
        R.Caption = ProgramTitle();
        break;
    }
    // Larger sets are tested first, so Yes+No+Cancel becomes MB_YESNOCANCEL, not MB_YESNO. Any
    // other set, such as mbOK alone or mbOK with mbHelp, adds no type bits and shows a lone OK.
    auto Has = [&](TMsgDlgBtn B) { return Buttons.Contains(B); };
    if (Has(mbYes) && Has(mbNo) && Has(mbCancel))
        R.Flags |= MB_YESNOCANCEL;
    else if (Has(mbYes) && Has(mbNo))
        R.Flags |= MB_YESNO;
    else if (Has(mbAbort) && Has(mbRetry) && Has(mbIgnore))
        R.Flags |= MB_ABORTRETRYIGNORE;
    else if (Has(mbRetry) && Has(mbCancel))
        R.Flags |= MB_RETRYCANCEL;
    else if (Has(mbOK) && Has(mbCancel))
        R.Flags |= MB_OKCANCEL;
    // The active form's window owns the box when it has one; otherwise Owner stays as the request
    // left it.
    if (TCustomForm* Active = ScreenInstance()->ActiveForm(); Active && Active->HandleAllocated())
        R.Owner = Active->Handle();
    // The box answers are the modal results of the same number.
    return PresentDialog(R);
}

// An OK box with the program title, owned by the active form's window when there is one; the
// answer is dropped.
void ShowMessage(const std::string& Msg)
{
    TDialogRequest R;
    R.Kind = TDialogKind::MessageBox;
    R.Text = Msg;
    R.Caption = ProgramTitle();
    R.Flags = MB_OK;
    R.Buttons = TMsgDlgButtons{mbOK};
    if (TCustomForm* Active = ScreenInstance()->ActiveForm(); Active && Active->HandleAllocated())
        R.Owner = Active->Handle();
    PresentDialog(R);
}

// ---- Common dialogs ---------------------------------------------------------------------------

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

// FFiles is owned here and deleted in the destructor.
TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(new TStringList()) {}

TOpenDialog::~TOpenDialog()
{
    delete FFiles;
}

// Splits Filter at '|' into label and pattern pairs: "Text|*.txt|All|*.*" gives (Text, *.txt) and
// (All, *.*). A label left without patterns gets "*", a trailing '|' gives an empty pattern, and
// an empty Filter gives no pairs.
std::vector<std::pair<std::string, std::string>> TOpenDialog::FilterPairs() const
{
    std::vector<std::pair<std::string, std::string>> Result;
    std::vector<std::string> Parts;
    std::size_t Start = 0;
    while (Start <= Filter.size() && !Filter.empty()) {
        std::size_t Bar = Filter.find('|', Start);
        Parts.push_back(Filter.substr(Start, Bar == std::string::npos ? std::string::npos : Bar - Start));
        if (Bar == std::string::npos)
            break;
        Start = Bar + 1;
    }
    for (std::size_t I = 0; I < Parts.size(); I += 2)
        Result.emplace_back(Parts[I], I + 1 < Parts.size() ? Parts[I + 1] : std::string("*"));
    return Result;
}

std::vector<std::string> FileDialogFilters(const TOpenDialog& Dialog)
{
    std::vector<std::string> Result;
    for (const auto& [Given, Patterns] : Dialog.FilterPairs()) {
        // The dialog shows the patterns after the label itself; a label that already ends with
        // them ("All files (*.*)") would show them twice.
        std::string Label = Given;
        std::string Spaced = Patterns;
        std::replace(Spaced.begin(), Spaced.end(), ';', ' ');
        for (const std::string& Shown : {"(" + Patterns + ")", "(" + Spaced + ")"})
            if (Label.size() >= Shown.size() &&
                Label.compare(Label.size() - Shown.size(), Shown.size(), Shown) == 0) {
                Label.erase(Label.size() - Shown.size());
                break;
            }
        while (!Label.empty() && Label.back() == ' ')
            Label.pop_back();
        // "*.*" means every file; here it would only match names with a dot.
        std::string Native;
        std::size_t Start = 0;
        while (Start <= Patterns.size()) {
            std::size_t End = Patterns.find(';', Start);
            std::string One =
                Trim(Patterns.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
            if (One == "*.*")
                One = "*";
            if (!One.empty())
                Native += (Native.empty() ? "" : " ") + One;
            if (End == std::string::npos)
                break;
            Start = End + 1;
        }
        // A pair whose patterns are all empty still gets "(*)", so the entry matches every file.
        Result.push_back(Label + " (" + (Native.empty() ? std::string("*") : Native) + ")");
    }
    return Result;
}

// Rejects only an empty name; otherwise it may add DefaultExt and always accepts. Only the part
// after the last '/' is checked for a dot, so a dot in a folder name does not count.
bool TOpenDialog::AcceptFileName(std::string& Name)
{
    if (Name.empty())
        return false;
    std::size_t Slash = Name.find_last_of('/');
    std::string Base = Slash == std::string::npos ? Name : Name.substr(Slash + 1);
    // Forms write the extension as a pattern ("*.html") as often as bare (".tdo", "tdo"); a
    // wildcard left after that names no extension at all.
    std::string Ext = DefaultExt;
    // "*.html" and ".html" both become "html", while "*.*" ends as "*" and is cleared by the
    // wildcard test.
    if (!Ext.empty() && Ext[0] == '*')
        Ext.erase(0, 1);
    if (!Ext.empty() && Ext[0] == '.')
        Ext.erase(0, 1);
    if (Ext.find_first_of("*?") != std::string::npos)
        Ext.clear();
    // A file that is there opens as typed ("README", "Makefile"): only a new name is completed.
    if (!Ext.empty() && Base.find('.') == std::string::npos && !FileExists(Name) && !DirectoryExists(Name))
        Name += "." + Ext;
    return true;
}

// A FileName with a separator or a drive prefix ("C:") carries its own folder and wins over
// InitialDir. Otherwise InitialDir "docs" and FileName "a.txt" give MapPath("docs") plus a
// delimiter plus "a.txt", and with no InitialDir the bare FileName comes back.
std::string TOpenDialog::InitialPath() const
{
    const bool OwnDirectory =
        FileName.find_first_of("/\\") != std::string::npos || (FileName.size() >= 2 && FileName[1] == ':');
    if (OwnDirectory)
        return MapPath(FileName);
    if (InitialDir.empty())
        return FileName;
    const std::string Dir = MapPath(InitialDir);
    return FileName.empty() ? Dir : IncludeTrailingPathDelimiter(Dir) + FileName;
}

// Shows the dialog again until the answer passes the checks or is cancelled. A retry opens with
// FileName as the presenter last set it, without the added extension.
bool TOpenDialog::DoExecute(bool Save)
{
    TDialogRequest R;
    R.Kind = Save ? TDialogKind::SaveFile : TDialogKind::OpenFile;
    R.Caption = Title.empty() ? (Save ? "Save As" : "Open") : Title;
    R.Dialog = this;
    // The desktop's file dialog keeps its last folders in a settings file of its own; it goes
    // with the program's settings, not loose in the settings root.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(SettingsDir()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(SettingsDir()));
    if (TCustomForm* Active = ScreenInstance()->ActiveForm(); Active && Active->HandleAllocated())
        R.Owner = Active->Handle();
    for (;;) {
        if (PresentDialog(R) == 0)
            return false;
        std::string Name = FileName;
        if (!AcceptFileName(Name))
            return false;
        // The checks a file dialog makes before it closes.
        if (!Save && Options.Contains(ofFileMustExist) && !FileExists(Name)) {
            MessageBox(R.Owner,
                       Name + "\r\nFile not found.\r\nPlease verify the correct file name was given.",
                       R.Caption, MB_OK | MB_ICONWARNING);
            continue;
        }
        // The file a save would replace is the one named exactly, not one differing in case.
        struct stat Existing {};
        // stat goes through MapWritePath, and a folder of that name is not treated as a file to
        // replace.
        if (Save && Options.Contains(ofOverwritePrompt) && stat(MapWritePath(Name).c_str(), &Existing) == 0 &&
            !S_ISDIR(Existing.st_mode)) {
            if (MessageBox(R.Owner, Name + " already exists.\r\nDo you want to replace it?", R.Caption,
                           MB_YESNO | MB_ICONWARNING) != IDYES)
                continue;
        }
        // The stored name is the completed one, extension included.
        FileName = Name;
        // After a multiple choice Files keeps the list the presenter filled; otherwise it holds
        // just FileName.
        if (FFiles->Count() == 0 || !Options.Contains(ofAllowMultiSelect)) {
            FFiles->Clear();
            FFiles->Add(FileName);
        }
        return true;
    }
}

bool TOpenDialog::Execute()
{
    return DoExecute(false);
}
bool TSaveDialog::Execute()
{
    return DoExecute(true);
}

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), FCustomColors(new TStringList()) {}
TColorDialog::~TColorDialog()
{
    delete FCustomColors;
}

// True when the presenter answered; the presenter has then already written the new Color.
bool TColorDialog::Execute()
{
    TDialogRequest R;
    R.Kind = TDialogKind::Color;
    R.Caption = "Color";
    R.Dialog = this;
    return PresentDialog(R) != 0;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(new TFont()) {}
TFontDialog::~TFontDialog()
{
    delete FFont;
}

// True when the presenter answered; the name, size and styles are then already on Font.
bool TFontDialog::Execute()
{
    TDialogRequest R;
    R.Kind = TDialogKind::Font;
    R.Caption = "Font";
    R.Dialog = this;
    return PresentDialog(R) != 0;
}

namespace {

// Either callable may be empty: the program then gets default settings, and Apply does nothing.
TPrinterLink gPrinterLink;

TPrinterSettings CurrentPrinterSettings()
{
    return gPrinterLink.Current ? gPrinterLink.Current() : TPrinterSettings{};
}

void ApplyPrinterSettings(const TPrinterSettings& Settings)
{
    if (gPrinterLink.Apply)
        gPrinterLink.Apply(Settings);
}

} // namespace

void SetPrinterLink(const TPrinterLink& Link)
{
    gPrinterLink = Link;
}

const TPrinterLink& PrinterLink()
{
    return gPrinterLink;
}

// Copies seeds the settings. After the answer Copies is copied in again, so the applied settings
// carry the component's count even from a presenter that updated only the component.
bool TPrintDialog::Execute()
{
    TPrinterSettings Settings = CurrentPrinterSettings();
    Settings.Copies = Copies;
    TDialogRequest R;
    R.Kind = TDialogKind::Print;
    R.Caption = "Print";
    R.Dialog = this;
    R.Printer = &Settings;
    if (PresentDialog(R) == 0)
        return false;
    Settings.Copies = Copies;
    ApplyPrinterSettings(Settings);
    return true;
}

// The component is no TPrintDialog, so the presenter changes only the settings, which are applied
// as a whole on an answer.
bool TPrinterSetupDialog::Execute()
{
    TPrinterSettings Settings = CurrentPrinterSettings();
    TDialogRequest R;
    R.Kind = TDialogKind::PrinterSetup;
    R.Caption = "Print Setup";
    R.Dialog = this;
    R.Printer = &Settings;
    if (PresentDialog(R) == 0)
        return false;
    ApplyPrinterSettings(Settings);
    return true;
}

// ---- Published properties ---------------------------------------------------------------------

TW_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
        "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist",
        "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton",
        "ofNoLongNames", "ofOldStyleDialog", "ofNoDereferenceLinks");
TW_ENUM(TColorDialogOption, "cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor");
TW_ENUM(TFontDialogOption, "fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly",
        "fdForceFontExist", "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations", "fdNoSizeSel", "fdNoStyleSel",
        "fdNoVectorFonts", "fdShowHelp", "fdWysiwyg", "fdLimitSize", "fdScalableOnly", "fdApplyButton");
TW_ENUM(TFontDialogDevice, "fdScreen", "fdPrinter", "fdBoth");
TW_ENUM(TPrintRange, "prAllPages", "prSelection", "prPageNums");
TW_ENUM(TPrintDialogOption, "poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp",
        "poDisablePrintToFile");

TW_PUBLISH(TCommonDialog, TComponent)
{
    Cls.Int("HelpContext", &TCommonDialog::HelpContext).Default(0);
    Cls.Bool("Ctl3D", &TCommonDialog::Ctl3D).Default(true);
}

TW_PUBLISH(TOpenDialog, TCommonDialog)
{
    Cls.Str("Filter", &TOpenDialog::Filter);
    Cls.Int("FilterIndex", &TOpenDialog::FilterIndex).Default(1);
    Cls.Str("DefaultExt", &TOpenDialog::DefaultExt);
    Cls.Str("FileName", &TOpenDialog::FileName);
    Cls.Str("InitialDir", &TOpenDialog::InitialDir);
    Cls.Str("Title", &TOpenDialog::Title);
    Cls.Set("Options", &TOpenDialog::Options);
}

// Publishes nothing beyond its base class, as TPrinterSetupDialog does below.
TW_PUBLISH(TSaveDialog, TOpenDialog) {}

TW_PUBLISH(TColorDialog, TCommonDialog)
{
    Cls.Color("Color", &TColorDialog::Color);
    Cls.Strings("CustomColors", &TColorDialog::CustomColors);
    Cls.Set("Options", &TColorDialog::Options);
}

TW_PUBLISH(TFontDialog, TCommonDialog)
{
    // Font is published through a getter and SetFont, unlike the plain members around it.
    Cls.Object("Font", &TFontDialog::Font, &TFontDialog::SetFont);
    Cls.Enum("Device", &TFontDialog::Device).Default(fdScreen);
    Cls.Int("MinFontSize", &TFontDialog::MinFontSize).Default(0);
    Cls.Int("MaxFontSize", &TFontDialog::MaxFontSize).Default(0);
    Cls.Set("Options", &TFontDialog::Options);
}

TW_PUBLISH(TPrintDialog, TCommonDialog)
{
    Cls.Bool("Collate", &TPrintDialog::Collate).Default(false);
    Cls.Int("Copies", &TPrintDialog::Copies).Default(1);
    Cls.Int("FromPage", &TPrintDialog::FromPage).Default(0);
    Cls.Int("ToPage", &TPrintDialog::ToPage).Default(0);
    Cls.Int("MinPage", &TPrintDialog::MinPage).Default(0);
    Cls.Int("MaxPage", &TPrintDialog::MaxPage).Default(0);
    Cls.Set("Options", &TPrintDialog::Options);
    Cls.Enum("PrintRange", &TPrintDialog::PrintRange).Default(prAllPages);
    Cls.Bool("PrintToFile", &TPrintDialog::PrintToFile).Default(false);
}

TW_PUBLISH(TPrinterSetupDialog, TCommonDialog) {}
