/*
 * Carries out the program's shell requests: opening files and addresses, starting programs,
 * playing sounds, beeping and showing help. Each entry point (ShellExecute, WinExec, MessageBeep,
 * WinHelp) fills a TSystemCall and passes it to PerformSystemCall. That function gives the call to
 * an installed handler when there is one, and otherwise dispatches on its kind. Results follow the
 * shell's convention: values above 32 mean success, and smaller ones are error codes. Local names
 * go through MapPath. Executable program files are started detached with QProcess, and any other
 * target goes to the desktop's URL opener, with xdg-open as a fallback.
 */
#include "platform/app/ShellApi.h"

#include "platform/app/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/qt/SoundOutput.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cctype>
#include <filesystem>

namespace {

// Both success values are above 32, as the convention requires; DoShellExecute checks
// StartProgram's result against StartedOk.
constexpr int ShellOk = 42;
constexpr int StartedOk = 33;

QString Q(const std::string& S)
{
    return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

bool IsAddress(const std::string& S)
{
    const auto Colon = S.find(':');
    if (Colon != std::string::npos && Colon > 1) {
        // A scheme: letters, digits, "+", "-", "." before the colon (one letter is a drive).
        bool Scheme = true;
        for (std::size_t I = 0; I < Colon; ++I) {
            const char C = S[I];
            if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '+' || C == '-' || C == '.'))
                Scheme = false;
        }
        if (Scheme)
            return true;
    }
    return S.rfind("www.", 0) == 0;
}

// Windows-style names the programs build ("dir\temp.html") become native ones; other
// arguments are left exactly as written.
std::string MapArgument(const std::string& Arg)
{
    // Only arguments that contain a backslash or have a colon as their second character are
    // mapped, so "-v" or "--name=x" pass through untouched.
    if (Arg.find('\\') == std::string::npos && !(Arg.size() >= 2 && Arg[1] == ':'))
        return Arg;
    const std::string Mapped = MapPath(Arg);
    std::error_code Ec;
    const std::filesystem::path P(Mapped);
    // The mapped form is kept when it exists or its parent directory does, so an output file not
    // yet created still maps. Otherwise the argument is returned as written.
    if (std::filesystem::exists(P, Ec) ||
        (P.has_parent_path() && std::filesystem::is_directory(P.parent_path(), Ec)))
        return Mapped;
    return Arg;
}

// The program a command names: a path as given (mapped), else looked up on PATH.
// Returns an error code below 32, or 0 with Program set.
int ResolveProgram(const std::string& Name, QString& Program)
{
    if (Name.empty())
        return ERROR_FILE_NOT_FOUND;
    // A bare name is searched for on PATH. If it is missing there but exists relative to the
    // current directory, the result is SE_ERR_ACCESSDENIED rather than not found.
    if (Name.find('/') == std::string::npos && Name.find('\\') == std::string::npos) {
        Program = QStandardPaths::findExecutable(Q(Name));
        if (Program.isEmpty())
            return QFileInfo::exists(Q(Name)) ? SE_ERR_ACCESSDENIED : ERROR_FILE_NOT_FOUND;
        return 0;
    }
    const QFileInfo Info(Q(MapPath(Name)));
    // A missing file in an existing directory gives ERROR_FILE_NOT_FOUND; a missing directory
    // gives ERROR_PATH_NOT_FOUND.
    if (!Info.exists())
        return Info.dir().exists() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    if (Info.isDir())
        return SE_ERR_ACCESSDENIED;
    if (!Info.isExecutable())
        return SE_ERR_ACCESSDENIED;
    Program = Info.absoluteFilePath();
    return 0;
}

int StartProgram(const std::string& File, const std::vector<std::string>& Args, const std::string& Directory)
{
    QString Program;
    if (int Error = ResolveProgram(File, Program))
        return Error;
    QStringList List;
    for (const std::string& A : Args)
        List << Q(MapArgument(A));
    // An empty Directory leaves Dir empty, so the program starts in the caller's working
    // directory.
    QString Dir;
    if (!Directory.empty())
        Dir = Q(MapPath(Directory));
    // startDetached runs the program by itself (no shell) and never leaves a zombie behind.
    if (!QProcess::startDetached(Program, List, Dir))
        return ERROR_BAD_FORMAT;
    return StartedOk;
}

int OpenWithDesktop(const std::string& Target)
{
    QUrl Url;
    if (IsAddress(Target)) {
        Url = QUrl::fromUserInput(Q(Target));
    } else {
        const std::string Path = MapPath(Target);
        std::error_code Ec;
        if (!std::filesystem::exists(Path, Ec))
            return ERROR_FILE_NOT_FOUND;
        // A local target must exist, and it is opened by its absolute file URL.
        Url = QUrl::fromLocalFile(QFileInfo(Q(Path)).absoluteFilePath());
    }
    if (!Url.isValid())
        return ERROR_FILE_NOT_FOUND;
    if (QDesktopServices::openUrl(Url))
        return ShellOk;
    // A display without the desktop's services (offscreen, a remote screen) still has its opener.
    const QString Opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Starting xdg-open counts as success; whether it then opened anything is not checked.
    if (!Opener.isEmpty() && QProcess::startDetached(Opener, {QString::fromUtf8(Url.toEncoded())}))
        return ShellOk;
    return SE_ERR_NOASSOC;
}

// A local file "open" starts as a program: an executable file whose name says it is one (no
// type the desktop knows from the name, or a program's type). Anything the name makes a document
// (a page, a text) is only ever shown, whatever its permissions say: a file system may mark every
// file executable, and a document must not run what it holds.
bool IsProgramFile(const QFileInfo& Info)
{
    if (!Info.isFile() || !Info.isExecutable())
        return false;
    // MatchExtension judges by the file name alone, without reading the content. A default type
    // means the extension is unknown, so the file counts as a program.
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
    if (Type.isDefault())
        return true;
    for (const char* Program :
         {"application/x-executable", "application/x-shellscript", "application/vnd.appimage"})
        if (Type.inherits(QString::fromLatin1(Program)))
            return true;
    return false;
}

int DoShellExecute(const TSystemCall& Call)
{
    // An empty verb counts as "open", and "explore" is handled the same way. Any other verb fails
    // with SE_ERR_NOASSOC.
    std::string Verb = LowerCase(Call.Operation);
    if (!Verb.empty() && Verb != "open" && Verb != "explore")
        return SE_ERR_NOASSOC;
    if (Call.File.empty())
        return ERROR_FILE_NOT_FOUND;
    // Addresses skip the local checks. When a program fails to start, its specific error is
    // replaced by SE_ERR_NOASSOC.
    if (!IsAddress(Call.File)) {
        const std::string Path = MapPath(Call.File);
        const QFileInfo Info(Q(Path));
        if (!Info.exists())
            return ERROR_FILE_NOT_FOUND;
        // A program is started rather than handed to the desktop, as the shell does.
        if (IsProgramFile(Info))
            return StartProgram(Path, SplitCommandLine(Call.Parameters), Call.Directory) == StartedOk
                       ? ShellOk
                       : SE_ERR_NOASSOC;
    }
    // Documents and addresses both end up here. OpenWithDesktop maps Call.File again by itself.
    return OpenWithDesktop(Call.File);
}

void ReportOpenFailure(HWND Wnd, const std::string& File, int Error)
{
    // Local names are shown as expanded full paths; addresses and empty names are shown as given.
    const std::string Shown = "\"" + (File.empty() || IsAddress(File) ? File : ExpandFileName(File)) + "\"";
    std::string Text;
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
        Text = "Cannot find " + Shown + ".";
    else if (Error == SE_ERR_NOASSOC)
        Text = "No program on this desktop opens " + Shown + ".";
    else
        Text = "Cannot open " + Shown + ".";
    MessageBox(Wnd, Text, Application ? Application->Title() : std::string(), MB_OK | MB_ICONSTOP);
}

} // namespace

int PerformSystemCall(const TSystemCall& Call)
{
    // An installed handler receives every call and its result is returned unchanged, so no real
    // action happens while one is set.
    if (TSystemCallHandler* Handler = SystemCallHandler())
        return Handler->Perform(Call);
    switch (Call.Kind) {
    case TSystemCall::ShellExecute:
        return DoShellExecute(Call);
    case TSystemCall::StartProgram:
        return StartProgram(Call.File, SplitCommandLine(Call.Parameters), Call.Directory);
    case TSystemCall::PlaySound:
        return PlayWaveFile(Call.File);
    case TSystemCall::Help:
        return OpenWithDesktop(Call.File);
    case TSystemCall::MessageBeep:
        QApplication::beep();
        return 1;
    }
    // A kind that none of the cases matches yields 0, which is a failure.
    return 0;
}

BOOL MessageBeep(UINT Type)
{
    TSystemCall Call;
    Call.Kind = TSystemCall::MessageBeep;
    Call.Flags = Type;
    // Without a handler the beep always reports 1, so the result is TRUE.
    return PerformSystemCall(Call) > 0 ? TRUE : FALSE;
}

HINSTANCE ShellExecute(HWND Wnd, const char* Operation, const char* File, const char* Parameters,
                       const char* Directory, int ShowCmd)
{
    TSystemCall Call;
    Call.Kind = TSystemCall::ShellExecute;
    // Null arguments become empty strings, so nothing downstream sees a null.
    Call.Operation = Operation ? Operation : "";
    Call.File = File ? File : "";
    Call.Parameters = Parameters ? Parameters : "";
    Call.Directory = Directory ? Directory : "";
    Call.ShowCmd = ShowCmd;
    // Results of 32 or below are failures. With a window they are reported in a message box;
    // without one, only the code is returned.
    const int Result = PerformSystemCall(Call);
    // As the desktop's shell does, a request from a window that opens nothing says so there
    // rather than failing silently.
    if (Wnd && Result <= 32)
        ReportOpenFailure(Wnd, Call.File, Result);
    // The integer result travels inside the HINSTANCE, and callers compare it with 32.
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(Result));
}

// Splits on spaces and tabs outside quotes. A doubled quote inside quotes is a literal quote, a
// quoted empty "" still yields an empty argument, and an unclosed quote runs to the end. For
// example, run "my file" "say ""hi""" yields run, my file and say "hi".
std::vector<std::string> SplitCommandLine(const std::string& CmdLine)
{
    std::vector<std::string> Args;
    std::string Cur;
    bool InArg = false, Quoted = false;
    for (std::size_t I = 0; I < CmdLine.size(); ++I) {
        const char C = CmdLine[I];
        if (C == '"') {
            InArg = true;
            if (Quoted && I + 1 < CmdLine.size() && CmdLine[I + 1] == '"') {
                Cur += '"';
                ++I;
            } else {
                Quoted = !Quoted;
            }
        } else if ((C == ' ' || C == '\t') && !Quoted) {
            if (InArg) {
                Args.push_back(Cur);
                Cur.clear();
                InArg = false;
            }
        } else {
            Cur += C;
            InArg = true;
        }
    }
    if (InArg)
        Args.push_back(Cur);
    return Args;
}

UINT WinExec(const char* CmdLine, UINT ShowCmd)
{
    std::vector<std::string> Args = SplitCommandLine(CmdLine ? CmdLine : "");
    // An empty or blank line fails before any call is made.
    if (Args.empty())
        return ERROR_FILE_NOT_FOUND;
    TSystemCall Call;
    Call.Kind = TSystemCall::StartProgram;
    Call.File = Args.front();
    // The rest of the line as written, so the recorder sees what the program gets.
    std::string Line = CmdLine;
    // The first word is skipped while honouring quotes, and the rest is kept verbatim. For
    // example, "my app" -x "a b" gives the parameters -x "a b".
    std::size_t I = 0;
    while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t'))
        ++I;
    bool Quoted = false;
    for (; I < Line.size(); ++I) {
        if (Line[I] == '"')
            Quoted = !Quoted;
        else if ((Line[I] == ' ' || Line[I] == '\t') && !Quoted)
            break;
    }
    while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t'))
        ++I;
    Call.Parameters = Line.substr(I);
    Call.ShowCmd = static_cast<int>(ShowCmd);
    const int Result = PerformSystemCall(Call);
    // Negative results become 0.
    return Result < 0 ? 0 : static_cast<UINT>(Result);
}

// ---------------------------------------------------------------------------------------------
// Help

std::string FindHtmlHelpFile(const std::string& HelpFile)
{
    if (HelpFile.empty())
        return {};
    // For "dir\app.hlp", the function looks for app.html in dir, then in the current directory,
    // then in the executable's directory and its data subdirectory. The first match wins and is
    // returned as a full path.
    const std::string Html = ChangeFileExt(ExtractFileName(HelpFile), ".html");
    std::vector<std::string> Places;
    const std::string Own = ExtractFilePath(HelpFile);
    if (!Own.empty())
        Places.push_back(Own);
    Places.push_back(IncludeTrailingPathDelimiter(GetCurrentDir()));
    std::error_code Ec;
    // /proc/self/exe is the running executable on Linux; when it cannot be read, the last two
    // places are skipped.
    const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
    if (!Ec) {
        Places.push_back(Exe.parent_path().string() + "/");
        Places.push_back(Exe.parent_path().string() + "/data/");
    }
    for (const std::string& Dir : Places) {
        const std::string Candidate = MapPath(Dir + Html);
        if (FileExists(Candidate))
            return ExpandFileName(Candidate);
    }
    return {};
}

BOOL WinHelp(HWND Wnd, const char* HelpFile, UINT Command, ULONG_PTR Data)
{
    // HELP_QUIT succeeds without doing anything.
    if (Command == HELP_QUIT)
        return TRUE;
    const std::string Name = HelpFile ? HelpFile : "";
    const std::string Html = FindHtmlHelpFile(Name);
    if (Html.empty()) {
        const std::string Shown =
            Name.empty() ? std::string("(none)") : ChangeFileExt(ExtractFileName(Name), ".html");
        const std::string Caption = Application ? Application->Title() : std::string("Help");
        MessageBox(Wnd, "Cannot find the help file " + Shown + ".", Caption, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    TSystemCall Call;
    Call.Kind = TSystemCall::Help;
    Call.Operation = std::to_string(Command);
    Call.File = Html;
    // For keyword commands, Data points to the keyword text; for all other commands it is a number
    // carried in Flags.
    if (Command == HELP_KEY || Command == HELP_PARTIALKEY) {
        if (Data)
            Call.Parameters = reinterpret_cast<const char*>(Data);
    } else {
        Call.Flags = static_cast<UINT>(Data);
    }
    // Success needs a result above 32, such as ShellOk (42) from OpenWithDesktop.
    return PerformSystemCall(Call) > 32 ? TRUE : FALSE;
}
