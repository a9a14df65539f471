/*
 * Tests the functions that start programs, open documents, play sounds, show help, manage tray
 * icons and deliver dropped files. ProgramTest clears the system call handler so that WinExec and
 * ShellExecute start real processes. It uses shell scripts that write their arguments to a file
 * and rename it into place, which WaitForFile polls for. ShellRecordTest builds on TAppTest: its
 * Recorder takes each call and returns Recorder.Result, and its Dialogs checks the message boxes
 * shown. TrayTest and DropTest drive the tray and file drops through SimulateTrayClick and
 * SimulateFileDrop, then read the messages these post.
 */
#include "platform/app/MMSystem.h"
#include "platform/app/ShellApi.h"
#include "platform/controls/Dialogs.h"
#include "platform/testing/AppTesting.h"
#include "platform/testing/CurrentDir.h"
#include "platform/testing/ShellTesting.h"
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace testing_support;

namespace {

TEST(SplitCommandLineTest, QuotesGroupAndAreDropped)
{
    // SplitCommandLine splits on blanks and tabs outside quotes. A quote starts or ends a quoted
    // run that joins with the text around it into one argument, and the quote itself is dropped.
    // Inside quotes a doubled quote gives a literal quote and "" gives an empty argument. An
    // unterminated quote runs to the end of the line, backslashes stay as written, and shell
    // characters are ordinary text.
    struct Case {
        const char* Line;
        std::vector<std::string> Args;
    } Cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"prog \"two words\" x", {"prog", "two words", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
        {"prog c:\\dir\\file.html", {"prog", "c:\\dir\\file.html"}},
        {"prog \"unterminated arg", {"prog", "unterminated arg"}},
        {"prog ;rm -rf x $(id) `id` |cat", {"prog", ";rm", "-rf", "x", "$(id)", "`id`", "|cat"}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(SplitCommandLine(C.Line), C.Args) << C.Line;
}

// Writes an executable script.
void WriteScript(const std::string& Path, const std::string& Body)
{
    // chmod 0755 makes the script executable, so it can be started directly by its path.
    WriteFileBytes(Path, "#!/bin/sh\n" + Body);
    chmod(Path.c_str(), 0755);
}

// Waits for a file a started program writes last (it renames it into place when done).
std::string WaitForFile(const std::string& Path)
{
    // Polls every 10 ms up to 500 times, about five seconds. On timeout it returns a marker
    // string, so the comparison fails with a readable value instead of hanging.
    for (int I = 0; I < 500; ++I) {
        if (FileExists(Path))
            return ReadFileBytes(Path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(timed out)";
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
    {
        // A null handler makes the calls start real processes instead of reaching a recorder.
        SetSystemCallHandler(nullptr);
        Dir = MakeTempDir("programs");
        Out = Dir + "/argv.txt";
        // Prints every argument it gets between brackets, one a line.
        WriteScript(Dir + "/show-args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.tmp\"\n"
                                        "/bin/mv \"$0.tmp\" \"" +
                                            Out + "\"\n");
        // PATH is saved because some tests put Dir in front of it, and the destructor restores it;
        // a missing PATH is saved as empty.
        const char* Path = std::getenv("PATH");
        SavedPath = Path ? Path : "";
    }
    ~ProgramTest() override { setenv("PATH", SavedPath.c_str(), 1); }
    std::string Dir, Out, SavedPath;
};

TEST_F(ProgramTest, WinExecPassesArgumentsExactlyWithoutAShell)
{
    // Every shell character in the line must reach the script as literal argument text. If any
    // shell ran the line, one of the touch commands would create Witness.
    const std::string Witness = Dir + "/injected";
    const std::string Line = Dir + "/show-args \"two words\" ;touch " + Witness + " $(touch " + Witness +
                             ") `touch " + Witness + "` '|' && \"say \"\"hi\"\"\" *";
    const UINT Result = WinExec(Line.c_str(), SW_SHOWNORMAL);
    // Results above 31 mean success; lower values are error codes.
    EXPECT_GT(Result, 31u);
    const std::string Got = WaitForFile(Out);
    // The quoted run with doubled quotes yields say "hi", '|' keeps its single quotes, and * is
    // not expanded.
    EXPECT_EQ(Got, "[two words]\n[;touch]\n[" + Witness + "]\n[$(touch]\n[" + Witness + ")]\n[`touch]\n[" +
                       Witness + "`]\n['|']\n[&&]\n[say \"hi\"]\n[*]\n");
    EXPECT_FALSE(FileExists(Witness));
}

TEST_F(ProgramTest, WinExecFindsProgramsOnPathAndMapsWindowsPaths)
{
    // With Dir first on PATH, the bare name show-args resolves to the script.
    setenv("PATH", (Dir + ":" + SavedPath).c_str(), 1);
    WriteFileBytes(Dir + "/page.html", "<html>");
    // The way the browser preview builds its command line: a native directory, "\" and a name.
    const std::string Line = "show-args " + Dir + "\\page.html plain\\text";
    // The backslash after the native directory becomes a slash, naming the file written above,
    // while plain\text is passed unchanged.
    EXPECT_GT(WinExec(Line.c_str(), SW_SHOWNORMAL), 31u);
    EXPECT_EQ(WaitForFile(Out), "[" + Dir + "/page.html]\n[plain\\text]\n");
}

TEST_F(ProgramTest, WinExecFailuresAreBelow32)
{
    // Each failure gives a code below 32. An empty line, an unconfigured program word, an unknown
    // name or a missing file give ERROR_FILE_NOT_FOUND, and a missing directory gives
    // ERROR_PATH_NOT_FOUND. A file without execute permission, or a directory, gives
    // SE_ERR_ACCESSDENIED.
    WriteFileBytes(Dir + "/not-executable", "data");
    struct Case {
        std::string Line;
        UINT Expected;
    } Cases[] = {
        {"", ERROR_FILE_NOT_FOUND},
        {"ERROR " + Dir + "\\temp.html", ERROR_FILE_NOT_FOUND}, // browser not configured
        {"no-such-program-anywhere-xyz", ERROR_FILE_NOT_FOUND},
        {Dir + "/missing", ERROR_FILE_NOT_FOUND},
        {Dir + "/no-dir/missing", ERROR_PATH_NOT_FOUND},
        {Dir + "/not-executable", SE_ERR_ACCESSDENIED},
        {Dir, SE_ERR_ACCESSDENIED},
    };
    for (const Case& C : Cases) {
        const UINT R = WinExec(C.Line.c_str(), SW_SHOWNORMAL);
        EXPECT_LT(R, 32u) << C.Line;
        EXPECT_EQ(R, C.Expected) << C.Line;
    }
}

TEST_F(ProgramTest, ShellExecuteOfAMissingDocumentFails)
{
    // ShellExecute returns its result as a handle; cast to an integer it carries the same codes
    // WinExec uses, here ERROR_FILE_NOT_FOUND for a missing document.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, "open", (Dir + "/absent.html").c_str(),
                                                           nullptr, nullptr, SW_SHOWNORMAL)),
              ERROR_FILE_NOT_FOUND);
    // The print verb has no association for this file and yields SE_ERR_NOASSOC.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, "print", (Dir + "/show-args").c_str(),
                                                           nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    // A program named as the document is started with the parameters.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, "open", (Dir + "/show-args").c_str(),
                                                           "\"a b\" c", nullptr, SW_SHOWNORMAL)),
              32);
    EXPECT_EQ(WaitForFile(Out), "[a b]\n[c]\n");
}

// "open" on a document hands it to the desktop's opener as an address, even when the document
// is marked executable (as every file on some file systems is) and holds commands: it never runs.
TEST_F(ProgramTest, OpenNeverRunsADocument)
{
    // A stand-in for the desktop's opener that records what it was handed.
    const std::string Opened = Dir + "/opened.txt";
    // The script placed first on PATH writes its arguments to Opened, so the test sees exactly
    // what open handed over.
    WriteScript(Dir + "/xdg-open",
                "printf '%s\\n' \"$@\" > \"$0.tmp\"; /bin/mv \"$0.tmp\" \"" + Opened + "\"\n");
    setenv("PATH", (Dir + ":" + SavedPath).c_str(), 1);
    const std::string Witness = Dir + "/it-ran";
    struct Case {
        const char* Name;
        mode_t Mode;
    } Cases[] = {
        {"temp.html", 0755},
        {"test.html", 0777}, // as a vfat, NTFS or SMB mount shows every file
        {"notes.txt", 0700},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Doc = Dir + "/" + C.Name;
        // Each document is a runnable script that would create Witness if it were executed, with
        // modes up to world-writable 0777.
        WriteScript(Doc, "touch " + Witness + "\n");
        chmod(Doc.c_str(), C.Mode);
        // Removing Opened first keeps WaitForFile from reading the previous case's result.
        std::remove(Opened.c_str());
        EXPECT_GT(reinterpret_cast<std::intptr_t>(
                      ShellExecute(nullptr, "open", Doc.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
                  32);
        EXPECT_EQ(WaitForFile(Opened), "file://" + Doc + "\n");
        EXPECT_FALSE(FileExists(Witness));
    }
}

// A wave file of Millis milliseconds of a quiet tone: 16-bit mono PCM at 22050 samples a second.
std::string WaveFile(int Millis)
{
    // Rate / 1000 is 22 by integer division, so 100 ms gives 2200 samples and 4400 data bytes.
    const std::uint32_t Rate = 22050, Samples = Rate / 1000 * static_cast<std::uint32_t>(Millis),
                        Data = 2 * Samples;
    std::string W;
    // Put appends V in little-endian order, using the given number of bytes.
    auto Put = [&W](std::uint32_t V, int Bytes) {
        for (int I = 0; I < Bytes; ++I)
            W += static_cast<char>((V >> (8 * I)) & 0xFF);
    };
    W += "RIFF";
    // The RIFF size counts everything after this field: the 4-byte WAVE tag, the 24-byte format
    // chunk, the 8-byte data header and the data, hence 36 plus Data.
    Put(36 + Data, 4);
    W += "WAVEfmt ";
    Put(16, 4); // the format chunk's size
    Put(1, 2);  // PCM
    Put(1, 2);  // channels
    Put(Rate, 4);
    Put(2 * Rate, 4); // bytes a second
    Put(2, 2);        // bytes a frame
    Put(16, 2);       // bits a sample
    W += "data";
    Put(Data, 4);
    for (std::uint32_t I = 0; I < Samples; ++I)
        Put(static_cast<std::uint16_t>(I % 50 < 25 ? 500 : -500), 2);
    return W;
}

// Sounds play through the desktop's audio output where it has one, and are silent, at once and
// without an error, where it has none (a headless machine, a session without sound).
TEST_F(ProgramTest, SoundPlaysThroughTheAudioOutputAndIsSilentWithoutOne)
{
    const std::string Wav = Dir + "/ding.wav", Text = Dir + "/notes.wav";
    WriteFileBytes(Wav, WaveFile(100));
    WriteFileBytes(Text, "not a sound");

    // Each of these fails: a missing file, a null or empty name, a file that is not a wave, a
    // directory, and SND_MEMORY, which reads the argument as wave data rather than as a name.
    EXPECT_FALSE(sndPlaySound((Dir + "/missing.wav").c_str(), SND_ASYNC));
    EXPECT_FALSE(sndPlaySound(nullptr, SND_ASYNC));
    EXPECT_FALSE(sndPlaySound("", SND_ASYNC));
    EXPECT_FALSE(sndPlaySound(Text.c_str(), SND_ASYNC));
    EXPECT_FALSE(sndPlaySound(Dir.c_str(), SND_ASYNC));
    EXPECT_FALSE(sndPlaySound(Wav.c_str(), SND_ASYNC | SND_MEMORY));

    // Whether playing succeeds depends only on whether an output device exists, and RecordProperty
    // notes which case ran.
    const bool HasOutput = waveOutGetNumDevs() > 0;
    RecordProperty("AudioOutput", HasOutput ? "yes" : "none");
    // The second sound replaces the first.
    for (int I = 0; I < 2; ++I) {
        EXPECT_EQ(sndPlaySound(Wav.c_str(), SND_ASYNC) != FALSE, HasOutput);
        ProcessMessages();
    }
    // Where it plays, it runs its course and frees itself.
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(HasOutput ? 1000 : 0);
    while (std::chrono::steady_clock::now() < End) {
        ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class ShellRecordTest : public TAppTest, public ::testing::Test {};

TEST_F(ShellRecordTest, CallsReachTheRecorder)
{
    // The first call returns 33 before Result is set; after that each call returns
    // Recorder.Result.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecute(nullptr, "open", "http://example.test/page", nullptr, nullptr, SW_SHOWNORMAL)),
              33);
    Recorder.Result = 40;
    EXPECT_EQ(WinExec("browser \"c:\\my docs\\temp.html\" -x", SW_SHOWNORMAL), 40u);
    EXPECT_TRUE(sndPlaySound("c:\\sounds\\ding.wav", SND_ASYNC));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    // Recorder keeps each call in order with its kind and arguments. WinExec's line is split into
    // File, the first word, and Parameters, the rest as written.
    ASSERT_EQ(Recorder.Calls().size(), 4u);
    const TSystemCall& Open = Recorder.Calls()[0];
    EXPECT_EQ(Open.Kind, TSystemCall::ShellExecute);
    EXPECT_EQ(Open.Operation, "open");
    EXPECT_EQ(Open.File, "http://example.test/page");
    EXPECT_EQ(Open.ShowCmd, SW_SHOWNORMAL);
    const TSystemCall& Exec = Recorder.Calls()[1];
    EXPECT_EQ(Exec.Kind, TSystemCall::StartProgram);
    EXPECT_EQ(Exec.File, "browser");
    EXPECT_EQ(Exec.Parameters, "\"c:\\my docs\\temp.html\" -x");
    const TSystemCall& Sound = Recorder.Calls()[2];
    EXPECT_EQ(Sound.Kind, TSystemCall::PlaySound);
    EXPECT_EQ(Sound.File, "c:\\sounds\\ding.wav");
    EXPECT_EQ(Sound.Flags, SND_ASYNC);
    EXPECT_EQ(Recorder.Calls()[3].Kind, TSystemCall::MessageBeep);
    EXPECT_EQ(Recorder.Calls()[3].Flags, MB_ICONEXCLAMATION);
    // A handler that refuses the beep makes it fail.
    Recorder.Result = 0;
    EXPECT_FALSE(MessageBeep(0xFFFFFFFF));
}

// A request from a window that opens nothing says so, naming the file in full; one without a
// window, or one that worked, shows nothing.
TEST_F(ShellRecordTest, AnOpenThatOpensNothingSaysSo)
{
    // The message names the relative test.html by its full path in Dir, in quotes, and uses the
    // application title as its caption.
    const std::string Dir = MakeTempDir("shown");
    TCurrentDirScope InDir(Dir);
    const std::string Full = "\"" + Dir + "/test.html\"";
    App->SetTitle("Shell Test");
    struct Case {
        int Result;
        std::string Text;
    } Cases[] = {
        {SE_ERR_NOASSOC, "No program on this desktop opens " + Full + "."},
        {ERROR_FILE_NOT_FOUND, "Cannot find " + Full + "."},
        {SE_ERR_ACCESSDENIED, "Cannot open " + Full + "."},
    };
    // For each failing result, a message box with the matching text is expected and must be
    // consumed, while ShellExecute still returns the code.
    for (const Case& C : Cases) {
        Recorder.Result = C.Result;
        Dialogs.ExpectMessageBox(IDOK, C.Text);
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                      ShellExecute(App->Handle(), "open", "test.html", nullptr, nullptr, SW_SHOWNORMAL)),
                  C.Result);
        EXPECT_EQ(Dialogs.Pending(), 0u) << C.Text;
        ASSERT_FALSE(Dialogs.Records().empty());
        EXPECT_EQ(Dialogs.Records().back().Caption, "Shell Test");
    }
    const std::size_t Shown = Dialogs.Records().size();
    // A null window, or a result above 32, shows no further message box.
    ShellExecute(nullptr, "open", "test.html", nullptr, nullptr, SW_SHOWNORMAL);
    Recorder.Result = 42;
    ShellExecute(App->Handle(), "open", "test.html", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(Dialogs.Records().size(), Shown);
}

TEST_F(ShellRecordTest, HelpOpensTheHtmlRenditionOrSaysItIsMissing)
{
    const std::string Dir = MakeTempDir("help");
    WriteFileBytes(Dir + "/Help.html", "<html>help</html>");
    App->SetTitle("Help Test");

    // Through the application object when no help viewer is installed.
    SetHelpViewer(nullptr);
    // HelpCommand maps the .hlp name to the .html file beside it and hands that to the recorder,
    // with the command number as Operation.
    App->HelpFile = Dir + "/Help.hlp";
    EXPECT_TRUE(App->HelpCommand(HELP_CONTENTS, 0));
    ASSERT_EQ(Recorder.Calls().size(), 1u);
    EXPECT_EQ(Recorder.Calls()[0].Kind, TSystemCall::Help);
    EXPECT_EQ(Recorder.Calls()[0].File, Dir + "/Help.html");
    EXPECT_EQ(Recorder.Calls()[0].Operation, std::to_string(HELP_CONTENTS));

    // Found in the current directory when the name has no directory.
    const std::string Saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir));
    // A name without a directory is looked up in the current directory and matched regardless of
    // case, so help.HLP finds Help.html.
    EXPECT_TRUE(WinHelp(nullptr, "help.HLP", HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>("")));
    SetCurrentDir(Saved);
    ASSERT_EQ(Recorder.Calls().size(), 2u);
    EXPECT_EQ(Recorder.Calls()[1].File, Dir + "/Help.html");

    // HELP_QUIT opens nothing and records no call, but still returns true.
    EXPECT_TRUE(WinHelp(nullptr, "Help.hlp", HELP_QUIT, 0));
    EXPECT_EQ(Recorder.Calls().size(), 2u);

    // Without an HTML rendition: a message box, and nothing is opened.
    Dialogs.ExpectMessageBox(IDOK, "Cannot find the help file Other.html");
    // With no HTML rendition beside it, the message names the .html file, HelpCommand returns
    // false and no call is recorded.
    App->HelpFile = Dir + "/Other.hlp";
    EXPECT_FALSE(App->HelpCommand(HELP_CONTENTS, 0));
    EXPECT_EQ(Recorder.Calls().size(), 2u);
    EXPECT_EQ(Dialogs.Pending(), 0u);
    // The recorder is installed as help viewer again for later tests.
    SetHelpViewer(&Recorder);
}

class TrayTest : public ::testing::Test {
protected:
    // Clearing the override restores the offscreen desktop's default of no tray for later tests.
    ~TrayTest() override { SetTrayAvailableOverride(false); }
    TWindowTest Windows;
};

// Fills the fields the tests use. The callback number 0xB040 is what the click test filters on,
// and szTip takes at most its buffer size less one, so a 70-character tip is cut to 63.
NOTIFYICONDATA MakeData(HWND Wnd, const std::string& Tip)
{
    NOTIFYICONDATA D;
    D.hWnd = Wnd;
    D.uID = 0;
    D.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    D.uCallbackMessage = 0xB040;
    std::snprintf(D.szTip, sizeof D.szTip, "%s", Tip.c_str());
    return D;
}

TEST_F(TrayTest, AddFailsWithoutATray)
{
    HWND Wnd = AllocateHWnd([](TMessage&) {});
    NOTIFYICONDATA D = MakeData(Wnd, "tip");
    EXPECT_FALSE(TrayAvailable()); // the offscreen desktop has none
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &D));
    // Even with this override, add, modify and delete all fail and no icon exists.
    SetTrayAvailableOverride(true, false);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &D));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &D));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &D));
    EXPECT_FALSE(TrayIconState(Wnd, 0).Exists);
    DeallocateHWnd(Wnd);
}

TEST_F(TrayTest, IconLifeAndClicks)
{
    SetTrayAvailableOverride(true, true);
    HWND Wnd = AllocateHWnd([](TMessage&) {});
    NOTIFYICONDATA D = MakeData(Wnd, std::string(70, 'x'));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &D));
    // A second NIM_ADD for the same window and id fails.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &D)); // already there
    EXPECT_EQ(TrayIconState(Wnd, 0).Tip, std::string(63, 'x'));
    std::snprintf(D.szTip, sizeof D.szTip, "%s", "new tip");
    // With only NIF_TIP set, modify changes the tip and keeps the callback message.
    D.uFlags = NIF_TIP;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &D));
    EXPECT_EQ(TrayIconState(Wnd, 0).Tip, "new tip");
    EXPECT_EQ(TrayIconState(Wnd, 0).CallbackMessage, 0xB040u);

    // Each simulated action posts the callback message with wParam equal to the icon id 0 and the
    // mouse message in lParam. A click posts its down then its up, a double click posts the double
    // click then the up, and a move posts only the move.
    struct Case {
        UINT Action;
        std::vector<LPARAM> Posted;
    } Cases[] = {
        {WM_LBUTTONUP, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {WM_RBUTTONUP, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {WM_LBUTTONDBLCLK, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {WM_MOUSEMOVE, {WM_MOUSEMOVE}},
    };
    for (const Case& C : Cases) {
        ASSERT_TRUE(SimulateTrayClick(Wnd, 0, C.Action));
        std::vector<LPARAM> Got;
        MSG M;
        // Only messages with the callback number are taken, so other window messages do not
        // disturb the comparison.
        while (PeekMessage(&M, Wnd, 0xB040, 0xB040, PM_REMOVE)) {
            EXPECT_EQ(M.wParam, 0u);
            Got.push_back(M.lParam);
        }
        EXPECT_EQ(Got, C.Posted) << C.Action;
    }

    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &D));
    EXPECT_FALSE(TrayIconState(Wnd, 0).Exists);
    // Once the icon is deleted, both a simulated click and a modify fail.
    EXPECT_FALSE(SimulateTrayClick(Wnd, 0, WM_LBUTTONUP));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &D));
    DeallocateHWnd(Wnd);
}

TEST_F(TrayTest, AnimationThreadMayModifyTheIcon)
{
    SetTrayAvailableOverride(true, true);
    HWND Wnd = AllocateHWnd([](TMessage&) {});
    NOTIFYICONDATA D = MakeData(Wnd, "first");
    D.uID = 7;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &D));
    // The worker modifies icon 7 from another thread; the check follows a join and ProcessMessages
    // on the main thread.
    std::thread Worker([&] {
        NOTIFYICONDATA M = MakeData(Wnd, "from the worker");
        M.uID = 7;
        M.uFlags = NIF_TIP;
        EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &M));
    });
    Worker.join();
    ProcessMessages();
    EXPECT_EQ(TrayIconState(Wnd, 7).Tip, "from the worker");
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &D));
    DeallocateHWnd(Wnd);
}

class DropTest : public ::testing::Test {
protected:
    DropTest()
    {
        // Both windows share one class using DefWindowProc. Top is a visible popup at (100,100),
        // and Child is a visible child at (50,40) inside it.
        WNDCLASS C;
        C.lpfnWndProc = DefWindowProc;
        C.lpszClassName = "ServiceDropTest";
        RegisterClass(&C);
        Top = CreateWindowEx(0, "ServiceDropTest", "drop", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
        Child = CreateWindowEx(0, "ServiceDropTest", "", WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, Top, nullptr,
                               nullptr, nullptr);
    }
    // The WM_DROPFILES posted by the drop, if any.
    bool TakeDrop(MSG& M) { return PeekMessage(&M, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE) != FALSE; }
    TWindowTest Windows;
    HWND Top = nullptr, Child = nullptr;
};

TEST_F(DropTest, DroppedFilesArriveWithFullNamesAndPoint)
{
    // A name over 300 characters checks that names are not cut to a fixed path length.
    const std::string Long = "/tmp/" + std::string(300, 'n') + ".txt";
    const std::vector<std::string> Files = {"/tmp/with blank.html", Long};
    // Before DragAcceptFiles no window takes the drop and no message is posted.
    EXPECT_FALSE(SimulateFileDrop(Top, 10, 10, Files)); // not accepting yet
    MSG M;
    EXPECT_FALSE(TakeDrop(M));

    DragAcceptFiles(Top, TRUE);
    EXPECT_TRUE(GetWindowLong(Top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Dropped on the child, which does not accept files: the parent takes the drop.
    ASSERT_TRUE(SimulateFileDrop(Child, 5, 6, Files));
    ASSERT_TRUE(TakeDrop(M));
    EXPECT_EQ(M.hwnd, Top);
    HDROP Drop = reinterpret_cast<HDROP>(M.wParam);
    // Index 0xFFFFFFFF returns the count, and a null buffer returns a name's length. A short
    // buffer gets as much as fits plus a terminator, with the count copied returned, and an index
    // past the end gives 0.
    ASSERT_EQ(DragQueryFile(Drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char Name[512];
    EXPECT_EQ(DragQueryFile(Drop, 0, Name, sizeof Name), Files[0].size());
    EXPECT_EQ(std::string(Name), Files[0]);
    EXPECT_EQ(DragQueryFile(Drop, 1, nullptr, 0), Long.size());
    EXPECT_EQ(DragQueryFile(Drop, 1, Name, sizeof Name), Long.size());
    EXPECT_EQ(std::string(Name), Long);
    char Small[6];
    EXPECT_EQ(DragQueryFile(Drop, 0, Small, sizeof Small), 5u);
    EXPECT_STREQ(Small, "/tmp/");
    EXPECT_EQ(DragQueryFile(Drop, 2, Name, sizeof Name), 0u);
    POINT P;
    EXPECT_TRUE(DragQueryPoint(Drop, &P));
    EXPECT_EQ(P.x, 55);
    EXPECT_EQ(P.y, 46);
    DragFinish(Drop);
    EXPECT_EQ(DragQueryFile(Drop, 0xFFFFFFFF, nullptr, 0), 0u); // finished: no longer a drop

    // The child accepting itself gets its own drops; withdrawing stops them.
    DragAcceptFiles(Child, TRUE);
    ASSERT_TRUE(SimulateFileDrop(Child, 1, 2, {"/tmp/one"}));
    ASSERT_TRUE(TakeDrop(M));
    EXPECT_EQ(M.hwnd, Child);
    DragFinish(reinterpret_cast<HDROP>(M.wParam));
    DragAcceptFiles(Child, FALSE);
    DragAcceptFiles(Top, FALSE);
    // With acceptance withdrawn on both windows, the drop fails and posts nothing.
    EXPECT_FALSE(SimulateFileDrop(Child, 1, 2, {"/tmp/one"}));
    EXPECT_FALSE(TakeDrop(M));
}

TEST_F(DropTest, WindowShownAfterRegisteringTakesDrops)
{
    // Later is created without WS_VISIBLE, so it starts hidden.
    HWND Later = CreateWindowEx(0, "ServiceDropTest", "later", WS_POPUP, 500, 100, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
    DragAcceptFiles(Later, TRUE);
    EXPECT_FALSE(SimulateFileDrop(Later, 3, 4, {"/tmp/x"})); // not shown: nothing to drop on
    ShowWindow(Later, SW_SHOW);
    ASSERT_TRUE(SimulateFileDrop(Later, 3, 4, {"/tmp/x"}));
    MSG M;
    ASSERT_TRUE(TakeDrop(M));
    EXPECT_EQ(M.hwnd, Later);
    DragFinish(reinterpret_cast<HDROP>(M.wParam));
    DestroyWindow(Later);
}

} // namespace
