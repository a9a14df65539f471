/*
 * Runs the editor's frame window, routing each menu and toolbar command to the active document
 * window, a shared helper or a tool window. The frame re-checks whether any document windows exist
 * each time the active form changes, and enables its Close, Save and Window items only while some
 * do. A document's caption doubles as its file path: opening captions a new window with the path
 * before loading into it, and SaveDocument writes to that caption unless it reads Untitled, in
 * which case it falls back to SaveDocumentAs. Leaving the program goes through CloseQuery, which
 * puts the save question to every document before the form's own check. The publishing block at
 * the end maps names to this form's fields and handlers, and hands the same registry to the
 * insertion, preview, UNIT and wizard publishers.
 */
#include "apps/script-editor/Main.h"

#include "apps/script-editor/Childwin.h"
#include "apps/script-editor/Inserts.h"
#include "apps/script-editor/Preview.h"
#include "apps/script-editor/Unit1.h"
#include "apps/script-editor/UnitPalette.h"
#include "apps/script-editor/Wizards.h"
#include "apps/script-editor/about.h"
#include "apps/script-editor/browsercon.h"
#include "apps/script-editor/view.h"
#include "platform/app/Printers.h"
#include "platform/app/ShellApi.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/TextIO.h"

#include <memory>
#include <vector>

TMainForm* MainForm = nullptr;

namespace {
// The caption of a window with no file. SaveDocument compares captions against this exact text to
// decide between writing in place and asking for a name, so a file literally named Untitled in the
// working directory would be treated as unnamed.
const char* const UntitledCaption = "Untitled";
}

// ---- File type registration -----------------------------------------------------------------
void RegisterFileType(std::string Extension, std::string TypeName, const std::string& Description,
                      const std::string& Icon, const std::string& Program)
{
    // Every dot is removed, not only a leading one: ".js" becomes "js" and "a.b" becomes "ab".
    std::erase(Extension, '.');
    if (Extension.empty() || Program.empty())
        return;
    // Exactly one dot is put back, so "js", ".js" and "..js" all register ".js".
    Extension = "." + Extension;
    auto Reg = std::make_unique<TRegIniFile>("");
    // Every key name written below is relative to this root.
    Reg->SetRootKey(HKEY_CLASSES_ROOT);
    if (TypeName.empty())
        TypeName = Extension.substr(1) + "_auto_file";
    // The extension key's default value names the type key, and the values written below all hang
    // off that type key.
    Reg->WriteString(Extension, "", TypeName);
    Reg->WriteString(TypeName, "", Description);
    if (!Icon.empty())
        Reg->WriteString(TypeName + "\\DefaultIcon", "", Icon);
    // %1 is quoted so that a path containing spaces reaches the program as one argument.
    Reg->WriteString(TypeName + "\\shell\\open\\command", "", Program + " \"%1\"");
}

// ---- Documents --------------------------------------------------------------------------------
TMDIChild* TMainForm::ActiveDocument() const
{
    // The active MDI child may be a form of another class; the cast then gives nullptr, which
    // every Edit and Save handler checks for.
    return dynamic_cast<TMDIChild*>(ActiveMDIChild());
}

// The window is owned by Application, and its caption is the only state set here; the text is
// loaded by the caller.
TMDIChild* TMainForm::NewChildWindow(const std::string& Name)
{
    TMDIChild* Child = CreateNewForm<TMDIChild>(Application);
    Child->SetCaption(Name);
    return Child;
}

bool TMainForm::SaveDocument(TMDIChild* Child)
{
    if (!Child)
        return false;
    // Any other caption is taken as the target path and written without a dialog; a write error
    // propagates to the caller.
    if (Child->Caption() != UntitledCaption) {
        Child->ColorMemo1->Lines()->SaveToFile(Child->Caption());
        return true;
    }
    return SaveDocumentAs(Child);
}

bool TMainForm::SaveDocumentAs(TMDIChild* Child)
{
    if (!Child)
        return false;
    // Cleared so that the dialog never proposes the name from an earlier Save As.
    SaveDialog1->FileName.clear();
    if (!SaveDialog1->Execute())
        return false;
    // Written first: a failed write leaves the caption naming the file the text came from.
    Child->ColorMemo1->Lines()->SaveToFile(SaveDialog1->FileName);
    // The caption, and with it the path later Saves write to, changes only when the dialog
    // produced a name.
    if (!SaveDialog1->FileName.empty())
        Child->SetCaption(SaveDialog1->FileName);
    return true;
}

bool TMainForm::CloseQuery()
{
    // Leaving the program would drop every document, so each modified one is asked about as
    // closing its window does (the active one first); one cancel keeps the program running.
    std::vector<TMDIChild*> Documents;
    // The list is copied before the loop, because activating a child inside the loop changes which
    // window is active while the walk is still going on.
    for (int I = 0; I < MDIChildCount(); ++I)
        if (auto* Child = dynamic_cast<TMDIChild*>(MDIChildren(I)))
            Documents.push_back(Child);
    // A cancel leaves every document as it was, Modified flag included, so a document answered
    // No before the cancel is still asked about when it is closed later.
    for (TMDIChild* Child : Documents) {
        // The question names no file: it is about the document in front.
        if (Child->ColorMemo1->Modified())
            ActivateMDIChild(Child);
        // QuerySaveChanges gives false for Cancel; returning at once leaves the remaining
        // documents unasked.
        if (!Child->QuerySaveChanges())
            return false;
    }
    // The form's own check runs only after every document has agreed; if it refuses, the Modified
    // flags are still untouched.
    if (!TForm::CloseQuery())
        return false;
    // Cleared only once closing is certain, so windows closing with the program, whose question
    // depends on this flag, are not asked a second time.
    for (TMDIChild* Child : Documents)
        Child->ColorMemo1->SetModified(false);
    return true;
}

// ---- Form events ------------------------------------------------------------------------------
void TMainForm::FormCreate(TObject*)
{
    // Both hooks capture this form; FormDestroy removes them.
    Application->OnHint = [this](TObject* Sender) { HintToStatusBar(Sender); };
    Screen->OnActiveFormChange = [this](TObject* Sender) { UpdateMenuItems(Sender); };
    // Run once directly so the items start out disabled before any active-form change has
    // happened.
    UpdateMenuItems(this);
}

void TMainForm::FormActivate(TObject*)
{
    // Runs on every activation, so the registration is rewritten and the palette reloaded each
    // time the frame is activated.
    RegisterFileType(".js", "Javascript File", "A JavaScript File", "", Application->ExeName());
    LoadUnitPalette();
}

void TMainForm::FormDestroy(TObject*)
{
    // Both globals are checked because either may already be gone during shutdown; clearing the
    // hooks stops calls into a destroyed form.
    if (Screen)
        Screen->OnActiveFormChange = nullptr;
    if (Application)
        Application->OnHint = nullptr;
}

void TMainForm::HintToStatusBar(TObject*)
{
    if (StatusBar)
        StatusBar->SetSimpleText(Application->Hint());
}

void TMainForm::UpdateMenuItems(TObject*)
{
    // A single open window of any kind is enough to enable all of these; a component the form
    // lacks is skipped.
    bool Any = MDIChildCount() > 0;
    for (TMenuItem* Item : {FileCloseItem, FileSaveItem, FileSaveAsItem})
        if (Item)
            Item->SetEnabled(Any);
    for (TToolbarButton* Button : {Cut, Copy1, Paste, Save})
        if (Button)
            Button->SetEnabled(Any);
    for (TMenuItem* Item : {WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem})
        if (Item)
            Item->SetEnabled(Any);
}

// ---- File -------------------------------------------------------------------------------------
void TMainForm::FileNewItemClick(TObject*)
{
    // New only shows the chooser; the blank document itself comes from ToolbarButton48Click.
    ShowTool(newfile);
}

void TMainForm::FileOpenItemClick(TObject*)
{
    if (!OpenDialog->Execute())
        return;
    std::string FileName = OpenDialog->FileName;
    // The window is created before loading so that its caption already holds the path.
    TMDIChild* Child = NewChildWindow(FileName);
    try {
        Child->ColorMemo1->Lines()->LoadFromFile(FileName);
    } catch (...) {
        // No window may stay behind carrying the name of a file it does not hold: a later Save
        // would write the empty text over the file.
        Child->SetCaption(UntitledCaption);
        // Release rather than immediate destruction, since the window is still inside its own
        // creation path; the exception is rethrown to the application.
        Child->Release();
        throw;
    }
}

void TMainForm::FileCloseItemClick(TObject*)
{
    if (TCustomForm* Child = ActiveMDIChild())
        Child->Close();
}

void TMainForm::FileSaveItemClick(TObject*)
{
    SaveDocument(ActiveDocument());
}

void TMainForm::FileSaveAsItemClick(TObject*)
{
    SaveDocumentAs(ActiveDocument());
}

void TMainForm::Print1Click(TObject*)
{
    // Nothing to print without a document (the item itself stays enabled).
    TMDIChild* Child = ActiveDocument();
    if (!Child || !PrintDialog1->Execute())
        return;
    TextFile PrintText;
    // AssignPrn directs the text file to the printer, and Rewrite starts the print job.
    AssignPrn(PrintText);
    Rewrite(PrintText);
    try {
        // The document's font is copied before any line is written, so the printout uses the
        // editor's font.
        Printer()->Canvas()->Font()->Assign(Child->ColorMemo1->Font());
        TStrings* Lines = Child->ColorMemo1->Lines();
        for (int I = 0; I < Lines->Count(); ++I)
            WriteLn(PrintText, Lines->Strings(I));
    } catch (...) {
        // The job is ended even when a line fails, so the printer is free for the next one.
        try {
            // A failing close is swallowed here so that the original exception is the one
            // rethrown.
            CloseFile(PrintText);
        } catch (...) {
        }
        throw;
    }
    CloseFile(PrintText);
}

void TMainForm::PrintSetup1Click(TObject*)
{
    PrinterSetupDialog1->Execute();
}

void TMainForm::SyntaxWindow1Click(TObject*)
{
    // The syntax window is toggled, not just shown: a second click hides it.
    if (syn)
        syn->SetVisible(!syn->Visible());
}

void TMainForm::FileExitItemClick(TObject*)
{
    Close();
}

// ---- Edit -------------------------------------------------------------------------------------
void TMainForm::CutItemClick(TObject*)
{
    if (TMDIChild* Child = ActiveDocument())
        Child->ColorMemo1->CutToClipboard();
}

void TMainForm::CopyItemClick(TObject*)
{
    if (TMDIChild* Child = ActiveDocument())
        Child->ColorMemo1->CopyToClipboard();
}

void TMainForm::PasteItemClick(TObject*)
{
    if (TMDIChild* Child = ActiveDocument())
        Child->ColorMemo1->PasteFromClipboard();
}

void TMainForm::SelectAll1Click(TObject*)
{
    if (TMDIChild* Child = ActiveDocument())
        Child->ColorMemo1->SelectAll();
}

void TMainForm::ViewClipboard1Click(TObject*)
{
    if (viewclip)
        viewclip->ShowModal();
}

void TMainForm::Browsers1Click(TObject*)
{
    if (browser)
        browser->ShowModal();
}

void TMainForm::UnitPallet1Click(TObject*)
{
    if (unitcon)
        unitcon->ShowModal();
}

// ---- Window -----------------------------------------------------------------------------------
void TMainForm::WindowCascadeItemClick(TObject*)
{
    Cascade();
}

void TMainForm::WindowTileItemClick(TObject*)
{
    Tile();
}

void TMainForm::WindowArrangeItemClick(TObject*)
{
    ArrangeIcons();
}

void TMainForm::WindowMinimizeItemClick(TObject*)
{
    // Every MDI child is minimized, including forms that are not documents.
    for (int I = MDIChildCount() - 1; I >= 0; --I)
        MDIChildren(I)->SetWindowState(wsMinimized);
}

void TMainForm::Close1Click(TObject* Sender)
{
    // Shares the File Close path, so it also closes whichever MDI child is active, document or
    // not.
    FileCloseItemClick(Sender);
}

// ---- Help -------------------------------------------------------------------------------------
void TMainForm::HelpAboutItemClick(TObject*)
{
    if (aboutbox)
        aboutbox->ShowModal();
}

void TMainForm::Contents1Click(TObject*)
{
    // The help requests pass 0 as data; they go through Application's help system.
    Application->HelpCommand(HELP_CONTENTS, 0);
}

void TMainForm::SearchForHelpOn1Click(TObject*)
{
    Application->HelpCommand(HELP_PARTIALKEY, 0);
}

void TMainForm::HowtoUseHelp1Click(TObject*)
{
    Application->HelpCommand(HELP_HELPONHELP, 0);
}

// Fixed addresses handed to OpenWebPage by the Help menu items below.
const char* const TMainForm::NavigatorPage = "http://browsers.example/navigator/";
const char* const TMainForm::ExplorerPage = "http://browsers.example/explorer/";
const char* const TMainForm::ScriptwellPage = "http://www.scriptwell.example/library/";
const char* const TMainForm::TidelinePage = "http://www.tideline.example/scripts/";

void TMainForm::OpenWebPage(const char* Address)
{
    // The desktop opens the address with its default handler, in a normally shown window owned by
    // this form.
    ShellExecute(Handle(), "open", Address, nullptr, nullptr, SW_SHOWNORMAL);
}

void TMainForm::GettheLatestVersionofNetscapeNavigator1Click(TObject*)
{
    OpenWebPage(NavigatorPage);
}

void TMainForm::GettheLatestVersionofInternetExplorer1Click(TObject*)
{
    OpenWebPage(ExplorerPage);
}

void TMainForm::ScriptwellLibrary1Click(TObject*)
{
    OpenWebPage(ScriptwellPage);
}

void TMainForm::TidelineScriptExchange1Click(TObject*)
{
    OpenWebPage(TidelinePage);
}

void TMainForm::WendleHomepage1Click(TObject*)
{
    OpenWebPage(WendleHomePage);
}

// ---- Toolbar buttons --------------------------------------------------------------------------
void TMainForm::ToolbarButton1Click(TObject* Sender)
{
    FileNewItemClick(Sender);
}

void TMainForm::SaveClick(TObject* Sender)
{
    FileSaveItemClick(Sender);
}

void TMainForm::ToolbarButton3Click(TObject* Sender)
{
    FileOpenItemClick(Sender);
}

void TMainForm::CutClick(TObject* Sender)
{
    CutItemClick(Sender);
}

void TMainForm::Copy1Click(TObject* Sender)
{
    CopyItemClick(Sender);
}

void TMainForm::PasteClick(TObject* Sender)
{
    PasteItemClick(Sender);
}

// Does the same as Window, Arrange Icons.
void TMainForm::configClick(TObject*)
{
    ArrangeIcons();
}

void TMainForm::close123Click(TObject* Sender)
{
    // One handler serves the Cascade button and the Close Window button.
    if (Sender == casc)
        Cascade();
    else
        FileCloseItemClick(Sender);
}

void TMainForm::ToolbarButton19Click(TObject*)
{
    Tile();
}

void TMainForm::ToolbarButton20Click(TObject* Sender)
{
    WindowMinimizeItemClick(Sender);
}

void TMainForm::ToolbarButton17Click(TObject* Sender)
{
    Browsers1Click(Sender);
}

// The blank document is captioned Untitled, so its first Save goes through Save As; the chooser is
// then hidden.
void TMainForm::ToolbarButton48Click(TObject*)
{
    NewChildWindow(UntitledCaption);
    HideTool(newfile);
}

void TMainForm::ShowTool(TToolWindow* Window)
{
    if (Window)
        Window->SetVisible(true);
}

void TMainForm::HideTool(TToolWindow* Window)
{
    if (Window)
        Window->SetVisible(false);
}

void TMainForm::ShowWizard(TToolWindow* Wizard, bool HideChooser)
{
    // The wizard is shown first, and only then is the chooser hidden when asked.
    ShowTool(Wizard);
    if (HideChooser)
        HideTool(newfile);
}

void TMainForm::ToolbarButton23Click(TObject*)
{
    ShowWizard(metakey, true);
}

void TMainForm::ToolbarButton45Click(TObject*)
{
    ShowWizard(nmetadesc, true);
}

void TMainForm::ToolbarButton46Click(TObject*)
{
    ShowWizard(bodytag, true);
}

void TMainForm::ToolbarButton47Click(TObject*)
{
    ShowWizard(js, true);
}

void TMainForm::ToolbarButton49Click(TObject*)
{
    // Passes false, so the chooser stays open while the Create New UNIT wizard is showing.
    ShowWizard(createunit, false);
}

void TMainForm::ToolbarButton50Click(TObject*)
{
    ShowWizard(html, true);
}

void TMainForm::UNITHelpAboutFiles1Click(TObject*)
{
    // Passes false as well, so the UNIT help viewer opens beside whatever tool windows are already
    // showing.
    ShowWizard(unitwin, false);
}

// Each string is the name under which a field or handler is published for this form; a renamed
// member needs its string changed to match.
TW_PUBLISH(TMainForm, TForm)
{
    Cls.Field("StatusBar", &TMainForm::StatusBar);
    Cls.Field("MainMenu1", &TMainForm::MainMenu1);
    Cls.Field("FileCloseItem", &TMainForm::FileCloseItem);
    Cls.Field("FileSaveItem", &TMainForm::FileSaveItem);
    Cls.Field("FileSaveAsItem", &TMainForm::FileSaveAsItem);
    Cls.Field("Print1", &TMainForm::Print1);
    Cls.Field("Window1", &TMainForm::Window1);
    Cls.Field("WindowCascadeItem", &TMainForm::WindowCascadeItem);
    Cls.Field("WindowTileItem", &TMainForm::WindowTileItem);
    Cls.Field("WindowArrangeItem", &TMainForm::WindowArrangeItem);
    Cls.Field("WindowMinimizeItem", &TMainForm::WindowMinimizeItem);
    Cls.Field("Cut", &TMainForm::Cut);
    Cls.Field("Copy1", &TMainForm::Copy1);
    Cls.Field("Paste", &TMainForm::Paste);
    Cls.Field("Save", &TMainForm::Save);
    Cls.Field("casc", &TMainForm::casc);
    Cls.Field("syn", &TMainForm::syn);
    Cls.Field("newfile", &TMainForm::newfile);
    Cls.Field("html", &TMainForm::html);
    Cls.Field("nmetadesc", &TMainForm::nmetadesc);
    Cls.Field("metakey", &TMainForm::metakey);
    Cls.Field("js", &TMainForm::js);
    Cls.Field("unitwin", &TMainForm::unitwin);
    Cls.Field("createunit", &TMainForm::createunit);
    Cls.Field("OpenDialog", &TMainForm::OpenDialog);
    Cls.Field("SaveDialog1", &TMainForm::SaveDialog1);
    Cls.Field("PrintDialog1", &TMainForm::PrintDialog1);
    Cls.Field("PrinterSetupDialog1", &TMainForm::PrinterSetupDialog1);

    Cls.Handler("FormCreate", &TMainForm::FormCreate);
    Cls.Handler("FormActivate", &TMainForm::FormActivate);
    Cls.Handler("FormDestroy", &TMainForm::FormDestroy);
    Cls.Handler("FileNewItemClick", &TMainForm::FileNewItemClick);
    Cls.Handler("FileOpenItemClick", &TMainForm::FileOpenItemClick);
    Cls.Handler("FileCloseItemClick", &TMainForm::FileCloseItemClick);
    Cls.Handler("FileSaveItemClick", &TMainForm::FileSaveItemClick);
    Cls.Handler("FileSaveAsItemClick", &TMainForm::FileSaveAsItemClick);
    Cls.Handler("Print1Click", &TMainForm::Print1Click);
    Cls.Handler("PrintSetup1Click", &TMainForm::PrintSetup1Click);
    Cls.Handler("SyntaxWindow1Click", &TMainForm::SyntaxWindow1Click);
    Cls.Handler("FileExitItemClick", &TMainForm::FileExitItemClick);
    Cls.Handler("CutItemClick", &TMainForm::CutItemClick);
    Cls.Handler("CopyItemClick", &TMainForm::CopyItemClick);
    Cls.Handler("PasteItemClick", &TMainForm::PasteItemClick);
    Cls.Handler("SelectAll1Click", &TMainForm::SelectAll1Click);
    Cls.Handler("ViewClipboard1Click", &TMainForm::ViewClipboard1Click);
    Cls.Handler("Browsers1Click", &TMainForm::Browsers1Click);
    Cls.Handler("UnitPallet1Click", &TMainForm::UnitPallet1Click);
    Cls.Handler("WindowCascadeItemClick", &TMainForm::WindowCascadeItemClick);
    Cls.Handler("WindowTileItemClick", &TMainForm::WindowTileItemClick);
    Cls.Handler("WindowArrangeItemClick", &TMainForm::WindowArrangeItemClick);
    Cls.Handler("WindowMinimizeItemClick", &TMainForm::WindowMinimizeItemClick);
    Cls.Handler("Close1Click", &TMainForm::Close1Click);
    Cls.Handler("HelpAboutItemClick", &TMainForm::HelpAboutItemClick);
    Cls.Handler("Contents1Click", &TMainForm::Contents1Click);
    Cls.Handler("SearchForHelpOn1Click", &TMainForm::SearchForHelpOn1Click);
    Cls.Handler("HowtoUseHelp1Click", &TMainForm::HowtoUseHelp1Click);
    Cls.Handler("GettheLatestVersionofNetscapeNavigator1Click",
                &TMainForm::GettheLatestVersionofNetscapeNavigator1Click);
    Cls.Handler("GettheLatestVersionofInternetExplorer1Click",
                &TMainForm::GettheLatestVersionofInternetExplorer1Click);
    Cls.Handler("ScriptwellLibrary1Click", &TMainForm::ScriptwellLibrary1Click);
    Cls.Handler("TidelineScriptExchange1Click", &TMainForm::TidelineScriptExchange1Click);
    Cls.Handler("WendleHomepage1Click", &TMainForm::WendleHomepage1Click);
    Cls.Handler("ToolbarButton1Click", &TMainForm::ToolbarButton1Click);
    Cls.Handler("SaveClick", &TMainForm::SaveClick);
    Cls.Handler("ToolbarButton3Click", &TMainForm::ToolbarButton3Click);
    Cls.Handler("CutClick", &TMainForm::CutClick);
    Cls.Handler("Copy1Click", &TMainForm::Copy1Click);
    Cls.Handler("PasteClick", &TMainForm::PasteClick);
    Cls.Handler("configClick", &TMainForm::configClick);
    Cls.Handler("close123Click", &TMainForm::close123Click);
    Cls.Handler("ToolbarButton19Click", &TMainForm::ToolbarButton19Click);
    Cls.Handler("ToolbarButton20Click", &TMainForm::ToolbarButton20Click);
    Cls.Handler("ToolbarButton17Click", &TMainForm::ToolbarButton17Click);
    Cls.Handler("ToolbarButton48Click", &TMainForm::ToolbarButton48Click);
    Cls.Handler("ToolbarButton23Click", &TMainForm::ToolbarButton23Click);
    Cls.Handler("ToolbarButton45Click", &TMainForm::ToolbarButton45Click);
    Cls.Handler("ToolbarButton46Click", &TMainForm::ToolbarButton46Click);
    Cls.Handler("ToolbarButton47Click", &TMainForm::ToolbarButton47Click);
    Cls.Handler("ToolbarButton49Click", &TMainForm::ToolbarButton49Click);
    Cls.Handler("ToolbarButton50Click", &TMainForm::ToolbarButton50Click);
    Cls.Handler("UNITHelpAboutFiles1Click", &TMainForm::UNITHelpAboutFiles1Click);
    // Members declared for the insertion commands, browser preview, UNIT palette and wizards are
    // published into the same registry.
    PublishInsertionMembers(Cls);
    PublishPreviewMembers(Cls);
    PublishUnitMembers(Cls);
    PublishWizardMembers(Cls);
}
