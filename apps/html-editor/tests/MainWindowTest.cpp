// The whole program as it starts: the windows made in their order, the main window's panes,
// settings, files, printing, preview, the to-do pane, the colouring of the document pane by
// the pixels it shows, and the two ways the program ends.
#include "apps/html-editor/TamselStartup.h"
#include "apps/html-editor/Unit1.h"
#include "apps/html-editor/Unit11.h"
#include "apps/html-editor/Unit14.h"
#include "apps/html-editor/Unit17.h"
#include "apps/html-editor/Unit29.h"
#include "apps/html-editor/Unit7.h"
#include "apps/html-editor/Unit8.h"
#include "platform/app/Clipbrd.h"
#include "platform/app/Printers.h"
#include "platform/app/ShellApi.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/CurrentDir.h"
#include "platform/testing/ShellTesting.h"
#include "platform/testing/TestSupport.h"
#include "platform/testing/WinTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace testing_support;

namespace {

class MainWindow : public testing::Test {
protected:
    // Tests queue each answer with an Expect call before the command that shows the dialog or
    // menu, then read Records() for what was shown and Pending() for answers left unused. Recorder
    // holds the help and shell calls the program made.
    TAppTest Fixture;
    // Fresh temporary directory made in SetUp for each test; Path places file names under it.
    std::string Dir;
    // Counts how often Form14 is shown. The tests on ending the program expect 0 or 1 here,
    // depending on how the program ends.
    int SplashShows = 0;

    void SetUp() override
    {
        // The name "tamsel" is the directory under ConfigDir() where the settings test expects the
        // settings file, so it is set before anything maps a path.
        SetProgramName("tamsel");
        Dir = MakeTempDir("tamsel");
        // The unit start-ups run before CreateTamselForms makes every form; the first test checks
        // the exact order in which those forms are made.
        RunUnitStartups();
        CreateTamselForms();
        // Set only after CreateTamselForms, because Form14 does not exist before it.
        Form14->OnShow = [this](TObject*) { ++SplashShows; };
    }
    // Clears the wait handler so that a lambda holding references to a finished test's locals
    // cannot run in a later test.
    void TearDown() override { SetWaitHandler(nullptr); }

    void ShowMain()
    {
        // Showing alone is not enough: ProcessMessages lets the activation and paint messages run,
        // and settings are applied at activation, so tests act only on a window that is already
        // settled.
        Form1->Show();
        ProcessMessages();
    }
    // Writes to MapPath(SettingsFileName), the mapped location that the program itself reads, not
    // to the bare name.
    void WriteSettings(const std::string& Text) { WriteFileBytes(MapPath(SettingsFileName), Text); }
    std::string Path(const std::string& Name) const { return Dir + "/" + Name; }
    // The items of a menu, depth first, leaves only.
    static void Leaves(TMenuItem* Item, std::vector<TMenuItem*>& Out)
    {
        // A leaf is an item with no children. Separators count as leaves too; the caller skips
        // them by their "-" caption.
        if (Item->Count() == 0) {
            Out.push_back(Item);
            return;
        }
        for (int I = 0; I < Item->Count(); ++I)
            Leaves(Item->Items(I), Out);
    }
    // Gives null both when no component has that name and when it is no menu item, because a
    // dynamic_cast of null or of another type yields null.
    TMenuItem* FindItem(TComponent* Owner, const std::string& Name)
    {
        return dynamic_cast<TMenuItem*>(Owner->FindComponent(Name));
    }
};

TEST_F(MainWindow, StartUpMakesTheWindowsInOrderWithTheMainWindowFirst)
{
    // The main form must be Form1 before the window order below means anything; ASSERT stops the
    // test otherwise.
    ASSERT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Application->Title(), "Tamsel Pro V1");
    EXPECT_EQ(Application->HelpFile, "Help.hlp");
    // Thirty-nine class names. Some numbers are missing and three forms have their own names, so
    // the comparison fixes both which forms exist and the order they are made in.
    const std::vector<std::string> Order = {
        "TForm1",  "Tabout",  "TForm3",  "TForm4",    "TForm5",  "TForm6",  "TForm7",  "TForm8",
        "TForm9",  "TForm10", "TForm11", "TForm12",   "TForm13", "TForm14", "TForm15", "TForm16",
        "TForm17", "TForm18", "TForm19", "Thtmlform", "Tjsref",  "TForm21", "TForm22", "TForm23",
        "TForm24", "TForm25", "TForm26", "TForm28",   "TForm29", "TForm30", "TForm33", "TForm34",
        "TForm35", "TForm36", "TForm37", "TForm38",   "TForm39", "TForm40", "TForm41"};
    std::vector<std::string> Made;
    // Application's components are walked in the order it holds them, and only forms are kept.
    for (int I = 0; I < Application->ComponentCount(); ++I)
        if (auto* F = dynamic_cast<TCustomForm*>(Application->Components(I)))
            Made.push_back(F->ClassName());
    EXPECT_EQ(Made, Order);
    EXPECT_EQ(Form1->Caption(), "Tamsel Pro Version 1");
    EXPECT_EQ(Form1->WindowState(), wsMaximized);
    // The Form14 timer is already running at 5000 ms from start-up. The closing test relies on
    // this when it advances the clock by 3000 before closing.
    EXPECT_EQ(Form14->Timer1->Interval(), 5000u);
    EXPECT_TRUE(Form14->Timer1->Enabled());
    EXPECT_EQ(Form14->BorderStyle(), bsNone);
}

TEST_F(MainWindow, MainWindowHoldsItsPanesGalleryAndStatus)
{
    ShowMain();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "No File Open.");
    EXPECT_TRUE(Form1->StatusBar1->SimplePanel());
    // The five colour rules of the document pane. The to-do pane below has none, so only the
    // document pane is coloured.
    ASSERT_EQ(Form1->main->ColorRules()->Count(), 5);
    // This rule's begin, end and colour are kept together as one semicolon-separated string.
    EXPECT_EQ(Form1->main->ColorRules()->Items(2)->KeyBegEndLst()->Strings(0), "<;>;blue");
    EXPECT_EQ(Form1->main->ColorRules()->Items(4)->Keywords()->Count(), 15);
    EXPECT_EQ(Form1->todo->ColorRules()->Count(), 0);
    EXPECT_EQ(Form1->main->Lines()->Count(), 1);
    EXPECT_FALSE(Form1->main->WordWrap());
    EXPECT_FALSE(Form1->main->HotSpot()->Active);
    // A negative height gives the character height in pixels. CountNear uses its negation, 16, as
    // the row count of a text line.
    EXPECT_EQ(Form1->main->Font()->Height(), -16);
    EXPECT_EQ(Form1->todo->PopupMenu(), Form1->PopupMenu1);
    EXPECT_EQ(Form1->todo->ScrollBars(), ssBoth);
    EXPECT_EQ(Form1->TabbedNotebook1->PageCount(), 5);
    // Zero-based: page 3 of 5 is the fourth tab, named on the next line. The gallery test later
    // selects pages 0 to 4 itself.
    EXPECT_EQ(Form1->TabbedNotebook1->PageIndex(), 3);
    EXPECT_EQ(Form1->TabbedNotebook1->ActivePage(), "Script - Misc");
    EXPECT_EQ(Form1->AdTrayIcon1->PopupMenu(), Form1->PopupMenu2);
    const std::vector<std::pair<TSpeedButton*, std::string>> Hints = {
        {Form1->SpeedButton1, "New File"},
        {Form1->SpeedButton2, "Open File"},
        {Form1->SpeedButton3, "Save"},
        {Form1->SpeedButton4, "Save As"},
        {Form1->SpeedButton5, "Cut"},
        {Form1->SpeedButton6, "Copy"},
        {Form1->SpeedButton7, "Paste"},
        {Form1->SpeedButton8, "Find HTML File"},
        {Form1->SpeedButton9, "Print"},
        {Form1->SpeedButton10, "Test"},
        {Form1->SpeedButton11, "Javascript Scribe"},
        {Form1->SpeedButton12, "Colour Picker"},
        {Form1->SpeedButton13, "JavaScript Ref."}};
    // Each toolbar button must have its hint, a click handler and a non-empty glyph. The hint is
    // streamed into each failure to show which button failed.
    for (const auto& [Button, Hint] : Hints) {
        EXPECT_EQ(Button->Hint(), Hint);
        EXPECT_TRUE(Button->OnClick) << Hint;
        EXPECT_FALSE(Button->Glyph()->Empty()) << Hint;
    }
}

TEST_F(MainWindow, EveryMenuCommandIsBound)
{
    std::vector<TMenuItem*> Items;
    // Eight menus are collected: the main menu, both pop-ups and the five gallery drop-downs.
    for (TMenu* Menu :
         std::vector<TMenu*>{Form1->MainMenu1, Form1->PopupMenu1, Form1->PopupMenu2, Form1->alerts,
                             Form1->buttons, Form1->clock, Form1->misc, Form1->random})
        Leaves(Menu->Items(), Items);
    int Bound = 0;
    for (TMenuItem* Item : Items) {
        if (Item->Caption() == "-")
            continue;
        EXPECT_TRUE(Item->OnClick) << Item->Name();
        ++Bound;
    }
    // The lower bound makes sure the walk really found the menus, so the loop above cannot pass by
    // finding almost nothing.
    EXPECT_GT(Bound, 80);
    // These three items are disabled, yet they are still bound. The window test calls Click() on
    // them directly and still expects their windows to show.
    EXPECT_FALSE(FindItem(Form1, "ClockandDate1")->Enabled());
    EXPECT_FALSE(FindItem(Form1, "RandomStatusBar2")->Enabled());
    EXPECT_FALSE(FindItem(Form1, "RunTwoScriptsonOnLoad1")->Enabled());
}

// ---- Settings ---------------------------------------------------------------------------------

TEST_F(MainWindow, FirstStartWithoutSettingsGivesArialBlackInBothPanes)
{
    // The old Windows name lands in the program's own settings directory.
    EXPECT_EQ(MapPath(SettingsFileName), ConfigDir() + "/tamsel/tqini.ini");
    // Precondition: no settings file exists, so the fonts checked below are the program's own
    // defaults.
    ASSERT_FALSE(std::filesystem::exists(MapPath(SettingsFileName)));
    ShowMain();
    EXPECT_EQ(Form1->main->Font()->Name(), "Arial");
    EXPECT_EQ(Form1->main->Font()->Color(), clBlack);
    EXPECT_EQ(Form1->todo->Font()->Name(), "Arial");
    EXPECT_EQ(Form1->todo->Font()->Color(), clBlack);
}

TEST_F(MainWindow, SettingsKeysChangeTheFontsAtTheNextActivation)
{
    ShowMain();
    // The keys are written after the window is already shown and active, so nothing reads them
    // until the next activation.
    WriteSettings("[Editor]\r\nMainFont=Courier New\r\nMainColour=clNavy\r\nToDoFont=Times New Roman\r\n"
                  "ToDoColour=clRed\r\n");
    EXPECT_EQ(Form1->main->Font()->Name(), "Arial"); // not before the window is active again
    // Activate alone does not count as a new activation; it must follow a Deactivate, as the
    // WM_ACTIVATE steps in the next test show too.
    Form1->Deactivate();
    Form1->Activate();
    EXPECT_EQ(Form1->main->Font()->Name(), "Courier New");
    EXPECT_EQ(Form1->main->Font()->Color(), clNavy);
    EXPECT_EQ(Form1->todo->Font()->Name(), "Times New Roman");
    EXPECT_EQ(Form1->todo->Font()->Color(), clRed);
}

TEST_F(MainWindow, BadColourNameIsReportedOnceAndLeavesTheRestAndTheDocument)
{
    WriteSettings(
        "[Editor]\r\nMainFont=Courier New\r\nMainColour=clNoSuchColour\r\nToDoFont=Times New Roman\r\n");
    // Queued before ShowMain, because the first activation reads the settings and raises the box
    // at once.
    Fixture.Dialogs.ExpectMessageBox(IDOK, "clNoSuchColour");
    ShowMain();
    Form1->main->SetText("<p>kept</p>");
    ProcessMessages();
    ASSERT_EQ(Fixture.Dialogs.Records().size(), 1u);
    // The report says where the bad name stands.
    const std::string& Report = Fixture.Dialogs.Records()[0].Text;
    EXPECT_NE(Report.find("MainColour"), std::string::npos) << Report;
    EXPECT_NE(Report.find(MapPath(SettingsFileName)), std::string::npos) << Report;
    EXPECT_EQ(Form1->main->Font()->Name(), "Courier New");
    EXPECT_EQ(Form1->todo->Font()->Name(), "Arial"); // the key after the bad colour is not applied
    EXPECT_EQ(Form1->main->Text(), "<p>kept</p>");

    // Focus coming back from the box is no new activation: no second box, so no endless chain.
    SendMessage(Form1->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(Form1->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    ProcessMessages();
    EXPECT_EQ(Fixture.Dialogs.Records().size(), 1u);

    // Coming back from another of the program's windows is one: one more report, and only one.
    Fixture.Dialogs.ExpectMessageBox(IDOK, "clNoSuchColour");
    // Runs while Form29's modal loop waits: it posts WM_CLOSE once the form is visible. Returning
    // true keeps the loop waiting until the close arrives.
    SetWaitHandler([&] {
        if (Form29->Visible())
            PostMessage(Form29->Handle(), WM_CLOSE, 0, 0);
        return true;
    });
    // PageUpdated1 shows Form29 modally. Returning from it to Form1 is a real activation, so the
    // settings are read once more.
    Form1->PageUpdated1Click(nullptr);
    SetWaitHandler(nullptr);
    ProcessMessages();
    EXPECT_EQ(Fixture.Dialogs.Records().size(), 2u);
    // Pending 0 shows the second queued box was used, so exactly one new report came.
    EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
    EXPECT_EQ(Form1->main->Text(), "<p>kept</p>");
}

// ---- Files --------------------------------------------------------------------------------------

TEST_F(MainWindow, OpenShowsTheNameAndSaveAfterOpenAsksForAName)
{
    ShowMain();
    WriteFileBytes(Path("page.html"), "<HTML>\r\n<BODY>hello</BODY>\r\n");
    // The open dialog's answer is queued before the toolbar's Open button (SpeedButton2) is
    // clicked at (5, 5).
    Fixture.Dialogs.ExpectOpenFile(Path("page.html"));
    ClickControl(Form1->SpeedButton2, 5, 5);
    EXPECT_EQ(Form1->main->Lines()->Strings(1), "<BODY>hello</BODY>");
    // After opening, the status shows the bare file name without its directory.
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "page.html");

    // Opening does not set a save name, so Save asks with a save dialog. It becomes the second
    // record, after the open dialog.
    Fixture.Dialogs.ExpectSaveFile(Path("copy.html"));
    Form1->Save1Click(nullptr);
    ASSERT_EQ(Fixture.Dialogs.Records().size(), 2u);
    EXPECT_EQ(Fixture.Dialogs.Records()[1].Kind, TDialogKind::SaveFile);
    EXPECT_EQ(ReadFileBytes(Path("copy.html")), "<HTML>\r\n<BODY>hello</BODY>\r\n");
    // After a save the status uses another wording than after an open.
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "File copy.html open.");
    // The name is not kept: the next Save asks again (a cancel then saves nothing).
    Fixture.Dialogs.ExpectSaveFile("");
    Form1->Save1Click(nullptr);
    EXPECT_EQ(Fixture.Dialogs.Records().size(), 3u);
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "File copy.html open.");
}

// File > Open is the toolbar's Open; File > Exit is closing the window, splash and all.
TEST_F(MainWindow, FileMenuOpensAsTheToolbarDoesAndExitsAsClosingTheWindowDoes)
{
    ShowMain();
    WriteFileBytes(Path("page.html"), "<HTML>\r\n<BODY>from the menu</BODY>\r\n");
    // The menu answer is queued first: Alt+F drops the File menu, "Open..." is chosen, and then
    // the open dialog takes the queued file.
    Fixture.MenuChoices.ExpectChoice({"Open..."});
    Fixture.Dialogs.ExpectOpenFile(Path("page.html"));
    PressShortCut('F', TShiftState{ssAlt});
    ASSERT_EQ(Fixture.Dialogs.Pending(), 0u);
    EXPECT_EQ(Fixture.Dialogs.Records().back().Kind, TDialogKind::OpenFile);
    EXPECT_EQ(Form1->main->Lines()->Strings(1), "<BODY>from the menu</BODY>");
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "page.html");

    // Each wait step inside the closing moves the clock on 1000 ms, so the splash's 5000 ms timer
    // ticks after a few steps and the loop ends.
    SetWaitHandler([] {
        AdvanceClock(1000); // the splash's timer closes it
        return true;
    });
    Fixture.MenuChoices.ExpectChoice({"Exit"});
    PressShortCut('F', TShiftState{ssAlt});
    SetWaitHandler(nullptr);
    EXPECT_EQ(Fixture.MenuChoices.Pending(), 0u);
    // Exit from the menu shows the splash exactly once, the same as closing the window does.
    EXPECT_EQ(SplashShows, 1);
    EXPECT_TRUE(Application->Terminated());
    // The only record is the open dialog. The just-loaded, unchanged document raises no save
    // question.
    EXPECT_EQ(Fixture.Dialogs.Records().size(), 1u); // the loaded document was not asked about
}

TEST_F(MainWindow, UnwritableFileIsReportedAndThePaneKeepsItsText)
{
    ShowMain();
    Form1->main->SetText("<P>unsaved</P>");
    // The directory does not exist, so the write fails and the queued error box takes it.
    Fixture.Dialogs.ExpectSaveFile(Path("no-such-dir/page.html"));
    Fixture.Dialogs.ExpectMessageBox(IDOK);
    // SpeedButton3 is Save. With no name yet it asks first, so the save dialog is the first record
    // and the error box the second.
    ClickControl(Form1->SpeedButton3, 5, 5);
    ASSERT_EQ(Fixture.Dialogs.Records().size(), 2u);
    EXPECT_EQ(Fixture.Dialogs.Records()[1].Kind, TDialogKind::MessageBox);
    EXPECT_EQ(Form1->main->Text(), "<P>unsaved</P>");
    // A failed save leaves the status at its start-up text rather than naming the file.
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "No File Open.");
}

// Every file command whose file cannot be read or written: the application's error box, and
// both panes and the status bar as they were.
TEST_F(MainWindow, FileErrorsAreReportedAndThePanesKeepTheirText)
{
    // Each case pairs the queued dialog answers that lead to the failure with the command that
    // meets it. The error box is queued by the loop itself, after the case's own answers.
    struct TCase {
        const char* What;
        std::function<void()> Answer; // queues the dialog answers that lead to the failure
        std::function<void()> Run;    // the command, as the user gives it
    };
    const std::string Missing = Path("missing.html");
    const std::string NoDir = Path("no-such-dir/list.tdo");
    const std::string Gone = Path("gone");
    const std::string Binary = Path("tool.bin");
    // Seven bytes, NUL bytes among them. The length is given explicitly so the string keeps the
    // bytes after the first NUL.
    WriteFileBytes(Binary, std::string("\x7f"
                                       "ELF\0\0\1",
                                       7));
    // The to-do commands come from the pane's own pop-up menu.
    auto Popup = [this](const char* Caption) {
        return [this, Caption] {
            Fixture.MenuChoices.ExpectChoice({Caption});
            ClickControl(Form1->todo, 20, 20, true);
            ProcessMessages();
        };
    };
    const std::vector<TCase> Cases = {
        {"open a missing file", [&] { Fixture.Dialogs.ExpectOpenFile(Missing); },
         [] { ClickControl(Form1->SpeedButton2, 5, 5); }},
        {"open a file holding NUL bytes", [&] { Fixture.Dialogs.ExpectOpenFile(Binary); },
         [] { ClickControl(Form1->SpeedButton2, 5, 5); }},
        {"save as into a missing directory",
         [&] { Fixture.Dialogs.ExpectSaveFile(Path("no-such-dir/a.html")); },
         [] { ClickControl(Form1->SpeedButton4, 5, 5); }},
        {"test where the current directory is gone", [] {}, [] { ClickControl(Form1->SpeedButton10, 5, 5); }},
        {"save the to-do list into a missing directory", [&] { Fixture.Dialogs.ExpectSaveFile(NoDir); },
         Popup("Save ToDo List...")},
        {"open a missing to-do list", [&] { Fixture.Dialogs.ExpectOpenFile(Path("missing.tdo")); },
         Popup("Open Old ToDo List...")},
    };
    ShowMain();
    // Restores the starting directory when the test leaves, even through a failed ASSERT. Without
    // it, later tests would run in a deleted directory.
    struct TBackHome {
        std::string Dir = std::filesystem::current_path().string();
        ~TBackHome() { EXPECT_EQ(chdir(Dir.c_str()), 0); }
    } BackHome;
    // Create, enter, then remove: the process is left in a directory that no longer exists. The
    // other cases use absolute paths, so only the Test case depends on this.
    std::filesystem::create_directory(Gone);
    ASSERT_EQ(chdir(Gone.c_str()), 0);
    std::filesystem::remove(Gone);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Both panes are reset before each case, so the checks after it compare against known
        // text.
        Form1->main->SetText("<P>document</P>");
        Form1->todo->SetText("to do\r\n");
        const std::size_t Before = Fixture.Dialogs.Records().size();
        C.Answer();
        Fixture.Dialogs.ExpectMessageBox(IDOK);
        C.Run();
        ASSERT_EQ(Fixture.Dialogs.Pending(), 0u);
        EXPECT_EQ(Fixture.Dialogs.Records().back().Kind, TDialogKind::MessageBox);
        // The error box must carry the hand (error) icon; only the icon bits are compared.
        EXPECT_EQ(Fixture.Dialogs.Records().back().Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
        EXPECT_GT(Fixture.Dialogs.Records().size(), Before);
        EXPECT_EQ(Form1->main->Text(), "<P>document</P>");
        EXPECT_EQ(Form1->todo->Text(), "to do\r\n");
        EXPECT_EQ(Form1->StatusBar1->SimpleText(), "No File Open.");
    }
    // The Test case failed before writing test.html, so no shell call was made.
    EXPECT_TRUE(Fixture.Recorder.Calls().empty()); // a page that was not written is not shown
}

TEST_F(MainWindow, SaveAsAlwaysAsksAndPrintSetupShowsTheSetupDialog)
{
    ShowMain();
    Form1->main->SetText("<HR>");
    // A name already in the dialog is used by Save without asking, but Save As asks.
    Form1->SaveDialog1->FileName = Path("first.html");
    Form1->Save1Click(nullptr);
    EXPECT_TRUE(Fixture.Dialogs.Records().empty());
    // A new document: its last line ends in CR LF as every line does.
    EXPECT_EQ(ReadFileBytes(Path("first.html")), "<HR>\r\n");
    Form1->SaveDialog1->FileName = Path("first.html");
    Fixture.Dialogs.ExpectSaveFile(Path("second.html"));
    Form1->SaveAs1Click(nullptr);
    ASSERT_EQ(Fixture.Dialogs.Records().size(), 1u);
    EXPECT_EQ(ReadFileBytes(Path("second.html")), "<HR>\r\n");
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "File second.html open.");
    // Save As clears the dialog's name after saving. This is why a later Save asks again, as the
    // open-then-save test saw.
    EXPECT_TRUE(Form1->SaveDialog1->FileName.empty());
    // Cancelled, Save As writes nothing.
    Fixture.Dialogs.ExpectSaveFile("");
    Form1->main->SetText("<BR>");
    Form1->SaveAs1Click(nullptr);
    EXPECT_EQ(ReadFileBytes(Path("second.html")), "<HR>\r\n");

    // The printer setup dialog is answered with false, and no print job is started.
    Fixture.Dialogs.ExpectPrinterSetup(false);
    FindItem(Form1, "PrintSetup1")->Click();
    EXPECT_EQ(Fixture.Dialogs.Records().back().Kind, TDialogKind::PrinterSetup);
    EXPECT_FALSE(Printer()->Printing());
}

TEST_F(MainWindow, TestWritesTestHtmlAndOpensItWithTheShell)
{
    ShowMain();
    // The current directory moves to Dir so that test.html lands there. It is restored right after
    // the read, before any check that could end the test early.
    const std::string Old = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(Dir.c_str()), 0);
    Form1->main->SetText("<HTML><BODY>preview</BODY></HTML>");
    Form1->Test1Click(nullptr);
    const std::string Written = ReadFileBytes(Path("test.html"));
    ASSERT_EQ(chdir(Old.c_str()), 0);
    // The preview file is the pane's text with a final CR LF.
    EXPECT_EQ(Written, "<HTML><BODY>preview</BODY></HTML>\r\n");
    ASSERT_EQ(Fixture.Recorder.Calls().size(), 1u);
    const TSystemCall& Call = Fixture.Recorder.Calls()[0];
    EXPECT_EQ(Call.Kind, TSystemCall::ShellExecute);
    EXPECT_EQ(Call.Operation, "open");
    // Only the file name part of the path handed to the shell is checked.
    EXPECT_EQ(ExtractFileName(Call.File), "test.html");
}

// A test.html that is a link to another file is replaced, never written through.
TEST_F(MainWindow, TestReplacesALinkAtTestHtml)
{
    ShowMain();
    WriteFileBytes(Path("precious.html"), "precious");
    // test.html starts as a symbolic link to precious.html in the same directory.
    ASSERT_EQ(symlink(Path("precious.html").c_str(), Path("test.html").c_str()), 0);
    // From here the current directory is Dir, where Test1Click writes test.html.
    TCurrentDirScope InDir(Dir);
    Form1->main->SetText("<P>preview</P>");
    Form1->Test1Click(nullptr);
    // The link's target keeps its bytes, and test.html becomes a plain file with the preview text.
    EXPECT_EQ(ReadFileBytes(Path("precious.html")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(Path("test.html")));
    EXPECT_EQ(ReadFileBytes(Path("test.html")), "<P>preview</P>\r\n");
}

TEST_F(MainWindow, ToDoListSavesAndOpensAgain)
{
    ShowMain();
    // Four lines: the third is empty and the last has no line ending.
    Form1->todo->SetText("first\r\nsecond line\r\n\r\nlast");
    Fixture.Dialogs.ExpectSaveFile(Path("list.tdo"));
    Form1->SavetodoList1Click(nullptr);
    // Saving adds CR LF after the last line, so the file ends in "last\r\n".
    EXPECT_EQ(ReadFileBytes(Path("list.tdo")), "first\r\nsecond line\r\n\r\nlast\r\n");
    Form1->ClearAll1Click(nullptr);
    EXPECT_EQ(Form1->todo->Text(), "");
    Fixture.Dialogs.ExpectOpenFile(Path("list.tdo"));
    Form1->OpenOldToDoList1Click(nullptr);
    // Reading back gives four lines: the empty third line is kept, and the final CR LF adds no
    // fifth line.
    EXPECT_EQ(Form1->todo->Lines()->Count(), 4);
    EXPECT_EQ(Form1->todo->Lines()->Strings(3), "last");
    EXPECT_EQ(Form1->todo->Lines()->Strings(1), "second line");
}

TEST_F(MainWindow, CancelledToDoDialogsSayNothingWasDone)
{
    struct TCase {
        // Pointers to members, so that the save and the open command share one loop.
        void (TForm1::*Command)(TObject*);
        bool Save;
        std::string Text;
    };
    const std::vector<TCase> Cases = {{&TForm1::SavetodoList1Click, true, "No File Has Been Saved!"},
                                      {&TForm1::OpenOldToDoList1Click, false, "No File Opened"}};
    ShowMain();
    Form1->todo->SetText("stays");
    for (const TCase& C : Cases) {
        // An empty file name is a cancelled dialog, after which each command shows its notice.
        if (C.Save)
            Fixture.Dialogs.ExpectSaveFile("");
        else
            Fixture.Dialogs.ExpectOpenFile("");
        Fixture.Dialogs.ExpectMessageBox(IDOK, C.Text);
        (Form1->*C.Command)(nullptr);
        const TDialogRecord& Box = Fixture.Dialogs.Records().back();
        // Caption and text are the same string, and the box uses the question icon even though it
        // only reports.
        EXPECT_EQ(Box.Caption, C.Text);
        EXPECT_EQ(Box.Text, C.Text);
        EXPECT_EQ(Box.Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    }
    EXPECT_EQ(Form1->todo->Text(), "stays");
}

// ---- Editing ------------------------------------------------------------------------------------

TEST_F(MainWindow, ClipboardCommandsWorkOnTheirOwnPane)
{
    ShowMain();
    Form1->main->SetText("<B>main</B>");
    Form1->todo->SetText("todo text");
    // SelectAll1, Copy1 and Paste1 act on the document pane; SelectAll2 and Cut2 act on the to-do
    // pane.
    Form1->SelectAll1Click(nullptr);
    Form1->Copy1Click(nullptr);
    EXPECT_EQ(Clipboard()->AsText(), "<B>main</B>");
    Form1->SelectAll2Click(nullptr);
    Form1->Cut2Click(nullptr);
    EXPECT_EQ(Clipboard()->AsText(), "todo text");
    EXPECT_EQ(Form1->todo->Text(), "");
    EXPECT_EQ(Form1->main->Text(), "<B>main</B>"); // the other pane is left alone
    // Pastes into the to-do pane, putting back the text just cut.
    Form1->AdSpeedButton7Click(nullptr);           // paste beside the label
    EXPECT_EQ(Form1->todo->Text(), "todo text");
    // With everything selected, the paste replaces the whole document with the clipboard text.
    Form1->main->SelectAll();
    Form1->Paste1Click(nullptr);
    EXPECT_EQ(Form1->main->Text(), "todo text");
}

// The clipboard window follows the clipboard; the options window lists the installed fonts and
// saves the two chosen ones only with Save; hints go through the balloon hint window.
TEST_F(MainWindow, ClipboardOptionsAndHintWindowsUseTheirComponents)
{
    ShowMain();
    Form1->main->SetText("<P>copied</P>");
    Form1->SelectAll1Click(nullptr);
    Form1->Copy1Click(nullptr);
    Form7->Show();
    ProcessMessages();
    // The clipboard viewer shows text through a memo; a null cast would mean some other kind of
    // view.
    auto* Shown = dynamic_cast<TMemo*>(Form7->ClipboardViewer1->View());
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown->Text(), "<P>copied</P>");
    Form7->Hide();

    // Both fonts start as Arial, so a change can only come from the options window's Save.
    WriteSettings("[Editor]\r\nMainFont=Arial\r\nToDoFont=Arial\r\n");
    Form11->Show();
    ProcessMessages();
    EXPECT_GE(Form11->FontComboBox1->Items()->IndexOf("Courier New"), 0);
    EXPECT_EQ(Form11->FontComboBox2->Items()->Count(), Form11->FontComboBox1->Items()->Count());
    // Given in lower case on purpose: the saved value below is "Courier New", the spelling in the
    // list.
    Form11->FontComboBox1->SetFontName("courier new");
    Form11->FontComboBox2->SetFontName("Times New Roman");
    // Button1 closes without writing; the settings still say Arial.
    Form11->Button1Click(nullptr); // OK keeps nothing
    {
        // The braces end this reader before Button2 writes, so the second reader below opens the
        // file fresh.
        TIniFile Ini(SettingsFileName);
        EXPECT_EQ(Ini.ReadString("Editor", "MainFont", ""), "Arial");
    }
    Form11->Button2Click(nullptr);
    // Built with the bare settings name, yet it reads the same file that WriteSettings wrote to
    // the mapped path, as the Arial read above shows.
    TIniFile Ini(SettingsFileName);
    EXPECT_EQ(Ini.ReadString("Editor", "MainFont", ""), "Courier New");
    EXPECT_EQ(Ini.ReadString("Editor", "ToDoFont", ""), "Times New Roman");

    ASSERT_NE(Form1->BalloonHint1, nullptr);
    EXPECT_EQ(FindHintComponent(), Form1->BalloonHint1);
    // Calls the hint window class's factory with no owner. The unique_ptr deletes the window when
    // the test ends.
    std::unique_ptr<THintWindow> Hint(Application->HintWindowClass()(nullptr));
    EXPECT_NE(dynamic_cast<THintWindow95*>(Hint.get()), nullptr);
}

TEST_F(MainWindow, UndoTakesBackTheLastTypingInTheDocumentPane)
{
    ShowMain();
    // The focus must be in the document pane so that the key press types there. ProcessMessages
    // lets the focus change happen first.
    Form1->main->SetFocus();
    ProcessMessages();
    const std::string Before = Form1->main->Text();
    // The caret is at the start of the text, so the typed "x" comes in front of the existing text.
    PressKey('X', "x");
    ASSERT_EQ(Form1->main->Text(), "x" + Before);
    Form1->Undo1Click(nullptr);
    EXPECT_EQ(Form1->main->Text(), Before);
}

// ---- Printing -----------------------------------------------------------------------------------

TEST_F(MainWindow, PrintStartsAJobOnlyAfterOkAndEndsIt)
{
    ShowMain();
    const std::string Pdf = Path("out.pdf");
    // Print output goes to this file, so whether a job ran can be seen on disk.
    SetPrinterOutputFile(Pdf);
    Form1->main->SetText("<HTML>\r\n<BODY>printed</BODY>\r\n</HTML>");
    // Print dialog cancelled: no file is made and no job stays open.
    Fixture.Dialogs.ExpectPrint(false);
    Form1->Print1Click(nullptr);
    EXPECT_FALSE(std::filesystem::exists(Pdf));
    EXPECT_FALSE(Printer()->Printing());

    Fixture.Dialogs.ExpectPrint(true);
    Form1->Print1Click(nullptr);
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_TRUE(std::filesystem::exists(Pdf));
    // The printer's canvas takes the font of the document pane.
    EXPECT_EQ(Printer()->Canvas()->Font()->Name(), Form1->main->Font()->Name());

    // A job that cannot be written is reported and leaves no job open behind it.
    SetPrinterOutputFile(Path("no-such-dir/out.pdf"));
    Fixture.Dialogs.ExpectPrint(true);
    EXPECT_ANY_THROW(Form1->Print1Click(nullptr));
    EXPECT_FALSE(Printer()->Printing());
    // An empty name removes the output file, so later tests print as usual.
    SetPrinterOutputFile("");
}

// A device that takes nothing: every write fails. It counts how often the job is started and
// ended.
struct TFailingPrinter : TTextDevice {
    // Static counters, since the device is made inside the print command and is out of the test's
    // reach afterwards.
    static inline int Opens = 0;
    static inline int Closes = 0;
    void Open(bool) override { ++Opens; }
    // Every write raises a disk-full I/O error, whatever the text.
    void Write(const std::string&) override { RaiseInOutError(ioDiskFull); }
    void Close() override { ++Closes; }
};

TEST_F(MainWindow, PrintEndsItsJobAlsoWhenWritingFails)
{
    // Swapped in before the window is shown; each print job then writes through a new
    // TFailingPrinter.
    AssignPrintDevice = [](TextFile& F) { AssignDevice(F, std::make_unique<TFailingPrinter>()); };
    ShowMain();
    TFailingPrinter::Opens = TFailingPrinter::Closes = 0;
    Fixture.Dialogs.ExpectPrint(false);
    ClickControl(Form1->SpeedButton9, 5, 5);
    // The dialog was cancelled, so no device was opened.
    EXPECT_EQ(TFailingPrinter::Opens, 0); // no job without OK
    // A short document fails as the job ends, a long one while its lines are written.
    for (const std::string& Line : {std::string("<P>short</P>"), std::string(300, 'x')}) {
        SCOPED_TRACE(Line.size());
        Form1->main->Lines()->Clear();
        for (int I = 0; I < 40; ++I)
            Form1->main->Lines()->Add(Line);
        TFailingPrinter::Opens = TFailingPrinter::Closes = 0;
        Fixture.Dialogs.ExpectPrint(true);
        // The failure must raise exactly one error box, which this queued answer takes.
        Fixture.Dialogs.ExpectMessageBox(IDOK);
        ClickControl(Form1->SpeedButton9, 5, 5);
        EXPECT_EQ(Fixture.Dialogs.Pending(), 0u); // the failure was reported
        EXPECT_EQ(TFailingPrinter::Opens, 1);
        // One open and one close per job, even though a write failed in between.
        EXPECT_EQ(TFailingPrinter::Closes, 1);
        EXPECT_EQ(Form1->main->Lines()->Count(), 40);
    }
    // Puts the usual printer device back so later tests print normally.
    AssignPrintDevice = &AssignPrn;
}

// ---- Windows shown by the commands ------------------------------------------------------------

// Every command that shows a window shows its own one modally (closed here from inside its loop),
// through the menu item the stored form binds.
TEST_F(MainWindow, EachWindowCommandShowsItsWindowModally)
{
    struct TCase {
        const char* Item;
        const char* Form;
    };
    // Menu item names paired with form component names. The items ending in 1 and those ending in
    // 2 mostly reach the same forms, and Alert and ButtonClick both reach Form15.
    const std::vector<TCase> Cases = {{"New1", "Form8"},
                                      {"Find1", "Form3"},
                                      {"ViewClipboard1", "Form7"},
                                      {"AfterPagehasLoaded1", "Form19"},
                                      {"ButtonClick1", "Form15"},
                                      {"GoBackinHistory1", "Form12"},
                                      {"LinkAlert1", "Form16"},
                                      {"NewLocation1", "Form18"},
                                      {"Alert1", "Form15"},
                                      {"BackForward1", "Form25"},
                                      {"Link1", "Form24"},
                                      {"Reload1", "Form21"},
                                      {"ViewSource1", "Form26"},
                                      {"ClockandDate1", "Form35"},
                                      {"Clockinabox1", "Form36"},
                                      {"DigitalClockStatusBar1", "Form37"},
                                      {"BreakoutofFrame1", "Form23"},
                                      {"BrowserDiscrimination1", "Form33"},
                                      {"FakeFormatofCDrive1", "Form38"},
                                      {"LinkStatusDescription1", "Form30"},
                                      {"PageReferral1", "Form28"},
                                      {"PageUpdated1", "Form29"},
                                      {"RainbowLettering1", "Form39"},
                                      {"SimplePassword1", "Form10"},
                                      {"TypeWriterStatusScroller1", "Form40"},
                                      {"RandomQuote1", "Form34"},
                                      {"RandomStatusBar1", "Form41"},
                                      {"ColourPicker1", "Form5"},
                                      {"RunTwoScriptsonOnLoad1", "Form6"},
                                      {"Editor1", "Form11"},
                                      {"Scribe1", "Form17"},
                                      {"HTMLTutorial1", "htmlform"},
                                      {"About1", "about"},
                                      {"About2", "about"},
                                      {"AfterPagehasloaded2", "Form19"},
                                      {"ButtonClick2", "Form15"},
                                      {"GoBackinHistory2", "Form12"},
                                      {"LinkAlert2", "Form16"},
                                      {"NewLocation2", "Form18"},
                                      {"Alert2", "Form15"},
                                      {"BackForward2", "Form25"},
                                      {"Link2", "Form24"},
                                      {"Reload2", "Form21"},
                                      {"ViewSource2", "Form26"},
                                      {"ClockandDate2", "Form35"},
                                      {"ClockinaBox2", "Form36"},
                                      {"DigitalClockStatusBar2", "Form37"},
                                      {"BreakoutofFrame2", "Form23"},
                                      {"BrowserDiscrimination2", "Form33"},
                                      {"FakeFormatofCDrive2", "Form38"},
                                      {"LinkStatusDescription2", "Form30"},
                                      {"PageReferral2", "Form28"},
                                      {"PageUpdated2", "Form29"},
                                      {"RainbowLettering2", "Form39"},
                                      {"SimplePassword2", "Form10"},
                                      {"TypeWriterStatusScroller2", "Form40"},
                                      {"RandomQuote2", "Form34"},
                                      {"RandomStatusBar2", "Form41"}};
    ShowMain();
    for (const TCase& C : Cases) {
        TMenuItem* Item = FindItem(Form1, C.Item);
        ASSERT_NE(Item, nullptr) << C.Item;
        // Forms are found by their component Name, which is why "about", "htmlform" and "jsref" do
        // not follow the FormN pattern.
        auto* Target = dynamic_cast<TCustomForm*>(Application->FindComponent(C.Form));
        ASSERT_NE(Target, nullptr) << C.Form;
        bool WasModal = false;
        // Runs inside the modal loop that Click starts. It records whether the form is visible and
        // modal, then posts WM_CLOSE so that the loop ends.
        SetWaitHandler([&] {
            WasModal = Target->Visible() && Target->FormState.Contains(fsModal);
            PostMessage(Target->Handle(), WM_CLOSE, 0, 0);
            return true;
        });
        Item->Click();
        SetWaitHandler(nullptr);
        EXPECT_TRUE(WasModal) << C.Item;
        // After the loop the form must be hidden again, so the next case starts with it closed.
        EXPECT_FALSE(Target->Visible()) << C.Item;
    }
}

// The gallery as the user works it: pick the page's tab, press its button, choose from the
// menu that drops down.
TEST_F(MainWindow, GalleryButtonsDropTheirMenusAndOpenTheChosenWizard)
{
    struct TCase {
        const char* Button;
        TPopupMenu* Menu;
        std::vector<std::string> Captions;
        std::string Choice;
        const char* Form;
    };
    // Each case gives the button, its drop-down, every caption in menu order, the one chosen, and
    // the form that choice opens.
    const std::vector<TCase> Cases = {
        {"AdSpeedButton1",
         Form1->alerts,
         {"After Page has loaded...", "Button Click...", "Go Back in History...", "Link Alert...",
          "New Location..."},
         "Link Alert...",
         "Form16"},
        {"AdSpeedButton2",
         Form1->buttons,
         {"Alert...", "Back / Forward...", "Link...", "Reload...", "View Source..."},
         "Reload...",
         "Form21"},
        {"AdSpeedButton3",
         Form1->clock,
         {"Clock and Date...", "Clock in a Box...", "Digital Clock - Status Bar."},
         "Clock in a Box...",
         "Form36"},
        {"AdSpeedButton4",
         Form1->misc,
         {"Breakout of Frame...", "Browser Discrimination...", "Fake Format of C:\\ Drive...",
          "Link - Status Description.", "Page Referral...", "Page Updated...", "Rainbow Lettering...",
          "Simple Password.", "Type Writer - Status Scroller..."},
         "Simple Password.",
         "Form10"},
        {"AdSpeedButton5",
         Form1->random,
         {"Random Quote...", "Random Status Bar..."},
         "Random Quote...",
         "Form34"},
    };
    ShowMain();
    for (std::size_t Page = 0; Page < Cases.size(); ++Page) {
        const TCase& C = Cases[Page];
        SCOPED_TRACE(C.Button);
        auto* Button = dynamic_cast<TAdSpeedButton*>(Form1->FindComponent(C.Button));
        ASSERT_NE(Button, nullptr);
        // All five gallery buttons share this caption; only their menus differ.
        EXPECT_EQ(Button->Caption(), "After Page Has Loaded...");
        EXPECT_EQ(Button->DropDownMenu(), C.Menu);
        auto* Target = dynamic_cast<TCustomForm*>(Application->FindComponent(C.Form));
        ASSERT_NE(Target, nullptr);
        // Case order matches the notebook's page order, so page Page is the one that holds this
        // button.
        Form1->TabbedNotebook1->SetPageIndex(static_cast<int>(Page));
        ProcessMessages();
        bool WasModal = false;
        SetWaitHandler([&] {
            // The handler also runs while the menu waits, before the form exists on screen, so it
            // acts only once the form is visible. WasModal is ORed so that a later call cannot
            // clear it.
            if (Target->Visible()) {
                WasModal = WasModal || Target->FormState.Contains(fsModal);
                PostMessage(Target->Handle(), WM_CLOSE, 0, 0);
            }
            return true;
        });
        Fixture.MenuChoices.ExpectChoice({C.Choice});
        EXPECT_TRUE(ClickControl(Button, 10, 5));
        ProcessMessages();
        SetWaitHandler(nullptr);
        // Compares every caption offered in the last menu, in order, not only the one chosen.
        EXPECT_EQ(Fixture.MenuChoices.LastCaptions(), C.Captions);
        EXPECT_TRUE(WasModal);
        EXPECT_FALSE(Target->Visible());
    }
}

TEST_F(MainWindow, ReferenceWindowIsShownWithoutBlocking)
{
    ShowMain();
    // The reference window is shown without a modal loop, so it is already visible when the call
    // returns, and it stays on top.
    Form1->Reference1Click(nullptr);
    auto* Ref = dynamic_cast<TCustomForm*>(Application->FindComponent("jsref"));
    ASSERT_NE(Ref, nullptr);
    EXPECT_TRUE(Ref->Visible());
    EXPECT_FALSE(Ref->FormState.Contains(fsModal));
    EXPECT_EQ(Ref->FormStyle(), fsStayOnTop);
}

// ---- Help and the web ---------------------------------------------------------------------------

TEST_F(MainWindow, HelpCommandsGoToTheHelpAndWebEntriesToTheShell)
{
    ShowMain();
    Form1->Contents1Click(nullptr);
    Form1->SearchfroHelpOn1Click(nullptr);
    Form1->HowtoUseHelp1Click(nullptr);
    Form1->TamselontheWeb1Click(nullptr);
    Form1->JavaScriptLanguageReference1Click(nullptr);
    Form1->JavaScriptTutorials1Click(nullptr);
    Form1->ModernJavaScriptGuide1Click(nullptr);
    const auto& Calls = Fixture.Recorder.Calls();
    // Seven calls in the order the commands were given: three help calls, then four shell calls.
    ASSERT_EQ(Calls.size(), 7u);
    // The help command numbers, as strings in the order the three help items were called.
    const std::vector<std::string> Commands = {std::to_string(HELP_CONTENTS), std::to_string(HELP_PARTIALKEY),
                                               std::to_string(HELP_HELPONHELP)};
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Calls[I].Kind, TSystemCall::Help);
        EXPECT_EQ(Calls[I].File, "Help.hlp");
        EXPECT_EQ(Calls[I].Operation, Commands[I]);
    }
    EXPECT_EQ(Calls[3].File, TForm1::TamselSite);
    EXPECT_NE(Calls[3].File.find("example.com"), std::string::npos);
    for (std::size_t I = 3; I < 7; ++I) {
        EXPECT_EQ(Calls[I].Kind, TSystemCall::ShellExecute);
        EXPECT_EQ(Calls[I].Operation, "open");
        EXPECT_EQ(Calls[I].File.rfind("https://", 0), 0u);
    }
}

// ---- Colouring of the document pane -------------------------------------------------------------

class MainPaneColours : public MainWindow {
protected:
    // The pane whose pixels are read; ShowIn sets it before PosOf or CountNear use it.
    TColorMemo* Memo = nullptr;
    LRESULT Send(UINT Msg, WPARAM W = 0, LPARAM L = 0) { return SendMessage(Memo->Handle(), Msg, W, L); }
    TPoint PosOf(int Index)
    {
        const LRESULT R = Send(EM_POSFROMCHAR, static_cast<WPARAM>(Index));
        // EM_POSFROMCHAR packs x into the low word and y into the high word. Each is cast to a
        // signed 16-bit value so that positions above or left of the view stay negative.
        return TPoint{static_cast<SmallInt>(LOWORD(R)), static_cast<SmallInt>(HIWORD(R))};
    }
    // Pixels close to Color inside the boxes of the characters [From, To] of the first line.
    int CountNear(const TDibImage& I, int From, int To, TColor Color)
    {
        const TPoint A = PosOf(From);
        // To + 1 gives the left edge of the next character, which is the right edge of the last
        // one. For From 8 and To 11 the box runs from character 8's x to character 12's x.
        const TPoint B = PosOf(To + 1);
        // With the -16 font height this is 16. The loop below covers 16 + 3 rows from the top of
        // the line.
        const int H = -Memo->Font()->Height();
        // TColor holds red in its low byte, while the captured pixels hold red in bits 16 to 23,
        // so the channels are read differently.
        const int R = Color & 0xFF, G = (Color >> 8) & 0xFF, Bl = (Color >> 16) & 0xFF;
        int N = 0;
        for (int Y = std::max(A.y, 0); Y < std::min(A.y + H + 3, I.Height); ++Y)
            for (int X = std::max(A.x, 0); X < std::min(B.x, I.Width); ++X) {
                const std::uint32_t P = I.Pixels[static_cast<std::size_t>(Y * I.Width + X)];
                const int PR = (P >> 16) & 0xFF, PG = (P >> 8) & 0xFF, PB = P & 0xFF;
                // The sum of the three channel differences must be under 90. For clBlue (0, 0,
                // 255), a pixel (20, 20, 230) gives 20 + 20 + 25 = 65 and counts.
                if (std::abs(PR - R) + std::abs(PG - G) + std::abs(PB - Bl) < 90)
                    ++N;
            }
        return N;
    }
    TDibImage Show(const std::string& Text) { return ShowIn(Form1, Form1->main, Text); }
    // The main window is shown before the other form, so Form17's pane can be measured on top of
    // it. The pane's text is set after showing and painted before the capture.
    TDibImage ShowIn(TCustomForm* Form, TColorMemo* Pane, const std::string& Text)
    {
        ShowMain();
        Form->Show();
        ProcessMessages();
        Memo = Pane;
        Memo->SetText(Text);
        ProcessMessages();
        return CaptureWindowImage(Memo->Handle(), true);
    }
};

TEST_F(MainPaneColours, TagInsideACommentIsBlueOverTheCommentsGray)
{
    //                      0123456789012345678
    TDibImage I = Show("<!-- x <font> y -->");
    // Characters 8 to 11 are "font": they must show the tag's blue and no comment gray.
    EXPECT_GT(CountNear(I, 8, 11, clBlue), 5); // "font"
    EXPECT_EQ(CountNear(I, 8, 11, clGray), 0);
    EXPECT_GT(CountNear(I, 14, 14, clGray), 2); // "y" keeps the comment's gray
    EXPECT_GT(CountNear(I, 16, 18, clGray), 3); // "-->"
}

TEST_F(MainPaneColours, TableIsMaroonInsideTheBlueOfItsTag)
{
    //                      0123456789
    TDibImage I = Show("<TABLE x>");
    // Characters 1 to 5 are "TABLE", in maroon only; character 7, "x", is still inside the tag.
    EXPECT_GT(CountNear(I, 1, 5, clMaroon), 5);
    EXPECT_EQ(CountNear(I, 1, 5, clBlue), 0);
    EXPECT_GT(CountNear(I, 7, 7, clBlue), 2); // the rest of the tag is blue
}

TEST_F(MainPaneColours, AttributeNameIsRed)
{
    //                      0123456789012345
    TDibImage I = Show("<img WIDTH=40 x>");
    // Characters 5 to 9 are "WIDTH", in red and not blue; characters 1 to 3 are "img".
    EXPECT_GT(CountNear(I, 5, 9, clRed), 5);
    EXPECT_EQ(CountNear(I, 5, 9, clBlue), 0);
    EXPECT_GT(CountNear(I, 1, 3, clBlue), 5); // "img" stays the tag's blue
}

TEST_F(MainPaneColours, ScratchPaneColoursAlertRedMathBlueAndFunctionBlack)
{
    //                                                0         1         2
    //                                                012345678901234567890123456
    TDibImage I = ShowIn(Form17, Form17->ColorMemo1, "alert( Math.PI function x");
    EXPECT_GT(CountNear(I, 0, 4, clRed), 5);
    EXPECT_GT(CountNear(I, 7, 13, clBlue), 5);
    EXPECT_EQ(CountNear(I, 16, 23, clRed), 0); // rule 9 wins over rule 6
    EXPECT_GT(CountNear(I, 16, 23, clBlack), 5);
    // The scratch window is hidden again so that it is not left showing.
    Form17->Hide();
}

// ---- The end of the program ---------------------------------------------------------------------

TEST_F(MainWindow, TrayCloseEndsWithoutTheSplash)
{
    ShowMain();
    TMenuItem* Close = FindItem(Form1, "Close1");
    ASSERT_NE(Close, nullptr);
    // Close1 is an item of the tray icon's pop-up, not of the main menu.
    EXPECT_EQ(Close->Parent(), Form1->PopupMenu2->Items());
    Close->Click();
    EXPECT_TRUE(Application->Terminated());
    // Ending from the tray skips the splash altogether.
    EXPECT_EQ(SplashShows, 0);
}

TEST_F(MainWindow, ClosingTheWindowShowsTheSplashUntilItsTimerTicks)
{
    ShowMain();
    // The splash's timer runs from start-up: 3 s of it are gone before the window closes.
    AdvanceClock(3000);
    ProcessMessages();
    DWORD Waited = 0;
    // Each wait step moves the clock on 250 ms and adds the same to Waited.
    SetWaitHandler([&] {
        AdvanceClock(250);
        Waited += 250;
        // Stops after 10000 ms, so a timer that never ticks cannot keep the loop going forever.
        return Waited <= 10000; // keep going while the timer may still tick
    });
    Form1->Close();
    SetWaitHandler(nullptr);
    EXPECT_EQ(SplashShows, 1);
    EXPECT_FALSE(Form14->Visible());
    // The remaining 2000 ms take 8 steps of 250, so Waited is 2000 when the timer ticks. The bound
    // of 2250 allows one step more.
    EXPECT_LE(Waited, 2250u);
    EXPECT_TRUE(Application->Terminated());
}

// ---- A changed document is asked about before it goes ----------------------------------------

// Every way the document pane's text can be dropped: closing the program (four ways) and
// putting another document in its place (three).
enum class TDrop { AltF4, FileExit, TrayClose, Logout, ToolbarOpen, FileOpen, NewFile };

// Runs every test below once for each way of dropping the document. The parameter chooses the
// command that Drop gives.
class DocumentQuestion : public MainWindow, public testing::WithParamInterface<TDrop> {
protected:
    std::string Page;
    // Set just before a new-file command, so the wait handler clicks a template once and then
    // closes Form8.
    bool TemplateToChoose = false;

    void SetUp() override
    {
        // Set before the base SetUp makes the forms, so the tray icon is made with the tray
        // available. TearDown clears it after the base TearDown.
        SetTrayAvailableOverride(true, true);
        MainWindow::SetUp();
        Page = Path("page.html");
        // The file that the open commands load; Drop compares the pane with its bytes.
        WriteFileBytes(Page, "<P>from the file</P>\r\n");
        ShowMain();
        // A modal loop waiting: the splash goes at its timer's tick; the new-file window gets its
        // HTML template chosen once and is closed when it is still up after that.
        SetWaitHandler([this] {
            // The splash gets 1000 ms a step until its timer ticks. Form8 gets one template click,
            // and on any later step it is closed.
            if (Form14->Visible())
                AdvanceClock(1000);
            else if (Form8->Visible() && TemplateToChoose) {
                TemplateToChoose = false;
                ClickControl(Form8->AdSpeedButton3, 20, 20);
            } else if (Form8->Visible())
                PostMessage(Form8->Handle(), WM_CLOSE, 0, 0);
            return true;
        });
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        SetTrayAvailableOverride(false);
    }
    // Relies on the enum's order: AltF4 (0) to Logout (3) end the program, and ToolbarOpen (4)
    // onward replace the document.
    bool Ends() const { return GetParam() <= TDrop::Logout; }
    void Type(const std::string& Text)
    {
        Form1->main->SetFocus();
        for (char C : Text)
            PressKey(std::toupper(static_cast<unsigned char>(C)), std::string(1, C));
    }
    // The dialogs the command shows of its own once it goes on.
    void ExpectCommandDialogs()
    {
        // Only the two open commands show a dialog of their own once they go on: the open dialog,
        // answered with the page.
        if (GetParam() == TDrop::ToolbarOpen || GetParam() == TDrop::FileOpen)
            Fixture.Dialogs.ExpectOpenFile(Page);
    }
    // Gives the command as the user does; true when it went on: the program ended, or the pane
    // holds the other document.
    bool Drop()
    {
        switch (GetParam()) {
        case TDrop::AltF4:
            Form1->main->SetFocus();
            PressShortCut(VK_F4, TShiftState{ssAlt});
            break;
        case TDrop::FileExit:
        case TDrop::FileOpen:
            // One case serves both: the same Alt+F menu, with "Exit" or "Open..." chosen.
            Fixture.MenuChoices.ExpectChoice({GetParam() == TDrop::FileExit ? "Exit" : "Open..."});
            PressShortCut('F', TShiftState{ssAlt});
            break;
        case TDrop::TrayClose:
            Fixture.MenuChoices.ExpectChoice({"Close"});
            // A right-button release on the tray icon's window raises the tray pop-up, where
            // "Close" is chosen.
            SimulateTrayClick(Form1->AdTrayIcon1->WindowHandle(), 0, WM_RBUTTONUP);
            break;
        case TDrop::Logout:
            // Logout returns at once: the session end must both be allowed and terminate the
            // program. The checks below do not run for it.
            return Application->EndSession(true) && Application->Terminated();
        case TDrop::ToolbarOpen:
            ClickControl(Form1->SpeedButton2, 5, 5);
            break;
        case TDrop::NewFile:
            TemplateToChoose = true;
            ClickControl(Form1->SpeedButton1, 5, 5);
            break;
        }
        ProcessMessages();
        EXPECT_EQ(Fixture.MenuChoices.Pending(), 0u);
        // The closing ways are judged by termination alone; the pane's text does not matter then.
        if (Ends())
            return Application->Terminated();
        if (GetParam() == TDrop::NewFile)
            return Form1->main->Lines()->Strings(0) == "<HTML>";
        return Form1->main->Text() == ReadFileBytes(Page);
    }
    std::size_t Questions() const
    {
        std::size_t N = 0;
        for (const TDialogRecord& R : Fixture.Dialogs.Records())
            N += R.Caption == "Save Changes to File?";
        return N;
    }
};

// Cancel, and a Yes whose save does not happen (dialog cancelled, file not writable), leave the
// document and the program as they were; a Yes that saves writes the text and goes on.
TEST_P(DocumentQuestion, ChangedDocumentGoesOnlyOnceSavedOrGivenUp)
{
    // Typing makes the document changed, so every drop below has to ask first.
    Type("edit");
    const std::string Typed = Form1->main->Text();
    ASSERT_NE(Typed.find("edit"), std::string::npos);
    struct TAnswer {
        const char* What;
        int Answer;
        std::function<void()> Then; // the dialogs that follow the answer
    };
    // Three answers that must leave everything as it was: cancel, and a yes whose save never
    // happens, either through a cancelled dialog or through a write error.
    const std::vector<TAnswer> Kept = {
        {"cancel", IDCANCEL, [] {}},
        {"yes, save dialog cancelled", IDYES, [&] { Fixture.Dialogs.ExpectSaveFile(""); }},
        {"yes, file not writable", IDYES,
         [&] {
             Fixture.Dialogs.ExpectSaveFile(Path("no-such-dir/page.html"));
             Fixture.Dialogs.ExpectMessageBox(IDOK); // the write error
         }},
    };
    for (const TAnswer& A : Kept) {
        SCOPED_TRACE(A.What);
        const std::size_t Before = Fixture.Dialogs.Records().size();
        Fixture.Dialogs.ExpectMessageBox(A.Answer, "Do you wish to save the changes made?");
        A.Then();
        EXPECT_FALSE(Drop());
        EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
        ASSERT_GT(Fixture.Dialogs.Records().size(), Before);
        // The first record after Before is the question itself; any save dialog or error box
        // follows it.
        const TDialogRecord& Question = Fixture.Dialogs.Records()[Before];
        EXPECT_EQ(Question.Caption, "Save Changes to File?");
        EXPECT_EQ(Question.Flags & (MB_TYPEMASK | MB_ICONMASK),
                  static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_FALSE(Application->Terminated());
        EXPECT_EQ(Form1->main->Text(), Typed);
        // Still marked modified, so the next drop asks again. Each kept answer adds one question.
        EXPECT_TRUE(Form1->main->Modified());
        EXPECT_EQ(SplashShows, 0);
    }

    // Yes, then a save that succeeds, then the command's own dialogs.
    Fixture.Dialogs.ExpectMessageBox(IDYES);
    Fixture.Dialogs.ExpectSaveFile(Path("saved.html"));
    ExpectCommandDialogs();
    EXPECT_TRUE(Drop());
    EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
    // The saved file holds the typed text exactly.
    EXPECT_EQ(ReadFileBytes(Path("saved.html")), Typed);
    // Three questions from the kept answers plus one from the final Yes make 4.
    EXPECT_EQ(Questions(), 4u);
    // Only the two ways that close the window show the splash; the tray close and the logout skip
    // it, and the document commands never end the program.
    EXPECT_EQ(SplashShows, GetParam() == TDrop::AltF4 || GetParam() == TDrop::FileExit ? 1 : 0);
}

TEST_P(DocumentQuestion, NoDropsTheChangedDocumentUnsaved)
{
    Type("edit");
    // No means neither a save dialog nor a kept document: the command goes on at once.
    Fixture.Dialogs.ExpectMessageBox(IDNO, "Do you wish to save the changes made?");
    ExpectCommandDialogs();
    EXPECT_TRUE(Drop());
    EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
    EXPECT_EQ(Questions(), 1u);
    for (const TDialogRecord& R : Fixture.Dialogs.Records())
        EXPECT_NE(R.Kind, TDialogKind::SaveFile);
}

// A document just loaded, saved or made from a template is not asked about.
TEST_P(DocumentQuestion, UnchangedDocumentGoesWithoutAQuestion)
{
    // Loading the page clears the modified mark.
    Fixture.Dialogs.ExpectOpenFile(Page);
    ClickControl(Form1->SpeedButton2, 5, 5);
    EXPECT_FALSE(Form1->main->Modified());
    Type("x");
    // Typing sets the mark again, and a successful save through the toolbar clears it.
    Fixture.Dialogs.ExpectSaveFile(Path("saved.html"));
    ClickControl(Form1->SpeedButton3, 5, 5);
    EXPECT_FALSE(Form1->main->Modified());
    // A template from the new-file window also leaves the document unchanged.
    TemplateToChoose = true;
    ClickControl(Form1->SpeedButton1, 5, 5);
    EXPECT_EQ(Form1->main->Lines()->Strings(0), "<HTML>");
    EXPECT_FALSE(Form1->main->Modified());

    ExpectCommandDialogs();
    EXPECT_TRUE(Drop());
    EXPECT_EQ(Fixture.Dialogs.Pending(), 0u);
    // The drop raises no question at all, whether it ends the program or replaces the document.
    EXPECT_EQ(Questions(), 0u);
}

std::string DropName(const testing::TestParamInfo<TDrop>& Info)
{
    // Indexed by the enum's value, so these names must stay in the same order as TDrop.
    static const char* const Names[] = {"AltF4",       "FileExit", "TrayClose", "Logout",
                                        "ToolbarOpen", "FileOpen", "NewFile"};
    return Names[static_cast<int>(Info.param)];
}

// Runs the three tests once for each of the seven ways, named through DropName.
INSTANTIATE_TEST_SUITE_P(EveryWay, DocumentQuestion,
                         testing::Values(TDrop::AltF4, TDrop::FileExit, TDrop::TrayClose, TDrop::Logout,
                                         TDrop::ToolbarOpen, TDrop::FileOpen, TDrop::NewFile),
                         DropName);

} // namespace
