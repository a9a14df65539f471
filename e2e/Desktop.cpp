/*
 * Runs the end-to-end desktop. The constructor makes a private temporary home, spawns Xvfb and
 * learns its display number through a pipe, opens a client connection with an unmapped 1x1 helper
 * window, then spawns openbox and waits until it names its check window. Queries read the
 * properties openbox publishes on the root through Cardinals, mostly after Sync, which waits for
 * the server to handle earlier requests and turns down clipboard requests sent to the helper.
 * Input goes through XTest, with a Sync after each event. TProgram spawns a program with the
 * desktop's DISPLAY and home and reaps it by polling waitpid, and the free step functions combine
 * these calls with WaitFor polling.
 */
#include "e2e/Desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

// The process environment, which EnvironmentWith copies for each child.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The header keeps the connection as void* and needs no Xlib include; each call here casts it
// back.
Display* Dpy(void* D)
{
    return static_cast<Display*>(D);
}

// The environment of this process with Changes applied (an empty value removes the variable).
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& Changes)
{
    std::vector<std::string> Env;
    // An entry is dropped when its name, the text before the first '=', is a key of Changes. For
    // example, {HOME: /tmp/x} drops HOME=/home/u and appends HOME=/tmp/x, while {DISPLAY: ""}
    // drops DISPLAY and adds nothing.
    for (char** E = environ; *E; ++E) {
        std::string Entry = *E;
        if (!Changes.count(Entry.substr(0, Entry.find('='))))
            Env.push_back(Entry);
    }
    for (const auto& [Name, Value] : Changes)
        if (!Value.empty())
            Env.push_back(Name + "=" + Value);
    return Env;
}

// Starts Argv[0] (looked up on PATH) with Env, output to LogFile, in Directory; KeepFd stays open
// in the child.
pid_t Spawn(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
            const std::string& LogFile, const std::string& Directory, int KeepFd = -1)
{
    // These char* arrays point into Argv and Env and are built before fork, so the child does no
    // allocation before exec.
    std::vector<char*> A, E;
    for (const std::string& S : Argv)
        A.push_back(const_cast<char*>(S.c_str()));
    A.push_back(nullptr);
    for (const std::string& S : Env)
        E.push_back(const_cast<char*>(S.c_str()));
    E.push_back(nullptr);
    // The parent returns the child's pid, or -1 when fork fails.
    pid_t Pid = fork();
    if (Pid != 0)
        return Pid;
    // The child: only async-signal-safe calls until exec.
    int Log = open(LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (Log >= 0) {
        dup2(Log, 1);
        dup2(Log, 2);
    }
    // Standard input is /dev/null, so a read in the child gets end of file and not the test's
    // input.
    int Null = open("/dev/null", O_RDONLY);
    if (Null >= 0)
        dup2(Null, 0);
    // The pipe was made with O_CLOEXEC; clearing FD_CLOEXEC in the child alone lets this one
    // descriptor survive exec.
    if (KeepFd >= 0)
        fcntl(KeepFd, F_SETFD, 0);
    // A failed chdir shows as exit status 126 and a failed exec as 127.
    if (!Directory.empty() && chdir(Directory.c_str()) != 0)
        _exit(126);
    // The child gets a process group of its own, apart from the test's.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL); // a test killed on its timeout takes its desktop along
    execvpe(A[0], A.data(), E.data());
    _exit(127);
}

// Ends a child: TERM, then KILL when it does not go within Grace.
void Stop(pid_t Pid, std::chrono::milliseconds Grace)
{
    // -1 means the process was never started or fork failed; kill with 0 or -1 would signal whole
    // groups, so such values are skipped.
    if (Pid <= 0)
        return;
    kill(Pid, SIGTERM);
    int WaitStatus = 0;
    const auto End = Clock::now() + Grace;
    // Polls every 10 ms with WNOHANG, and a child reaped in time returns here without a KILL.
    while (Clock::now() < End) {
        if (waitpid(Pid, &WaitStatus, WNOHANG) == Pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The blocking waitpid after KILL reaps the child, so no zombie is left.
    kill(Pid, SIGKILL);
    waitpid(Pid, &WaitStatus, 0);
}

// Maps a waitpid status to a shell-style number: the exit code, 128 plus the signal (SIGKILL gives
// 137), else -1.
int ExitStatus(int WaitStatus)
{
    if (WIFEXITED(WaitStatus))
        return WEXITSTATUS(WaitStatus);
    if (WIFSIGNALED(WaitStatus))
        return 128 + WTERMSIG(WaitStatus);
    return -1;
}

std::string ReadFile(const std::string& Path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// Installed for the whole process in StartServer, so a failing request makes its Xlib call return
// failure and the program goes on.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0; // a window may go between listing it and asking about it
}

} // namespace

// The condition is checked before the deadline, so a zero Timeout still checks it exactly once;
// otherwise it is checked every 20 ms.
bool WaitFor(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout)
{
    const auto End = Clock::now() + Timeout;
    for (;;) {
        if (Condition())
            return true;
        if (Clock::now() >= End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// ---- the desktop ----------------------------------------------------------------------------

TDesktop::TDesktop()
{
    // mkdtemp replaces the six X's in place, so the path is passed as a writable buffer through
    // data().
    std::string Base = std::filesystem::temp_directory_path() / "tw-e2e-XXXXXX";
    if (!mkdtemp(Base.data()))
        throw std::runtime_error("no temporary directory");
    FHome = Base;
    // These become XDG_CONFIG_HOME and XDG_RUNTIME_DIR of the spawned programs; the runtime
    // directory is given mode 0700.
    std::filesystem::create_directories(FHome + "/.config");
    std::filesystem::create_directories(FHome + "/runtime");
    chmod((FHome + "/runtime").c_str(), 0700);
    // The server comes first, because StartWindowManager needs FDisplayName and reads root
    // properties over FDisplay.
    StartServer();
    StartWindowManager();
}

TDesktop::~TDesktop()
{
    if (FDisplay) {
        // Windows from OpenOtherWindow and the helper are destroyed before the connection closes.
        for (XWindow W : FOwn)
            XDestroyWindow(Dpy(FDisplay), W);
        if (FHelper)
            XDestroyWindow(Dpy(FDisplay), FHelper);
        XCloseDisplay(Dpy(FDisplay));
    }
    // The window manager is stopped before the X server it is a client of.
    Stop(FWindowManager, std::chrono::milliseconds(3000));
    Stop(FServer, std::chrono::milliseconds(3000));
    std::error_code Ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(FHome, Ec);
}

void TDesktop::StartServer()
{
    // The server picks a free display itself and writes its number on the pipe, so tests run
    // side by side without agreeing on numbers.
    int Fds[2];
    // O_CLOEXEC keeps both ends out of other children; Spawn makes only the write end inheritable,
    // through KeepFd.
    if (pipe2(Fds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    // -noreset keeps the server from resetting when its last client disconnects, and -nolisten tcp
    // leaves only local connections.
    FServer = Spawn({"Xvfb", "-displayfd", std::to_string(Fds[1]), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"},
                    EnvironmentWith({}), FHome + "/xvfb.log", FHome, Fds[1]);
    // With the parent's write end closed, read returns 0 if Xvfb exits without writing, and the
    // loop stops before the patience runs out.
    close(Fds[1]);
    std::string Number;
    const auto End = Clock::now() + kPatience;
    // Reads until a newline arrives, e.g. "7\n" gives display ":7". Each poll waits at most 100
    // ms, so the deadline is checked between waits.
    while (Clock::now() < End && Number.find('\n') == std::string::npos) {
        pollfd P{Fds[0], POLLIN, 0};
        if (poll(&P, 1, 100) > 0) {
            char Buf[32];
            ssize_t N = read(Fds[0], Buf, sizeof(Buf));
            if (N <= 0)
                break;
            Number.append(Buf, static_cast<std::size_t>(N));
        }
    }
    close(Fds[0]);
    if (Number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + ReadFile(FHome + "/xvfb.log"));
    FDisplayName = ":" + Number.substr(0, Number.find('\n'));
    XSetErrorHandler(&IgnoreErrors);
    // Opening is retried until it succeeds or the patience runs out.
    WaitFor([&] { return (FDisplay = XOpenDisplay(FDisplayName.c_str())) != nullptr; }, kPatience);
    if (!FDisplay)
        throw std::runtime_error("cannot open " + FDisplayName);
    FRoot = DefaultRootWindow(Dpy(FDisplay));
    // The helper is never mapped. It owns CLIPBOARD when claimed, and selection requests and
    // conversions are addressed to it.
    FHelper = XCreateSimpleWindow(Dpy(FDisplay), FRoot, -10, -10, 1, 1, 0, 0, 0);
    int Event, Error, Major, Minor;
    // All input in this file is sent through XTest, so a server without the extension is of no
    // use.
    if (!XTestQueryExtension(Dpy(FDisplay), &Event, &Error, &Major, &Minor))
        throw std::runtime_error("the server has no XTEST");
}

void TDesktop::StartWindowManager()
{
    // HOME and XDG_CONFIG_HOME point into the temporary home, so the window manager reads no
    // configuration of the user running the test.
    FWindowManager =
        Spawn({"openbox", "--sm-disable"},
              EnvironmentWith(
                  {{"DISPLAY", FDisplayName}, {"HOME", FHome}, {"XDG_CONFIG_HOME", FHome + "/.config"}}),
              FHome + "/openbox.log", FHome);
    // The manager is up once it names its check window on the root and that window names it too.
    bool Up = WaitFor(
        [&] {
            std::vector<unsigned long> Check = Cardinals(FRoot, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
            return !Check.empty() && !Cardinals(Check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
        },
        kPatience);
    if (!Up)
        throw std::runtime_error("openbox did not start: " + ReadFile(FHome + "/openbox.log"));
}

unsigned long TDesktop::AtomOf(const char* Name)
{
    // With only_if_exists False the name is interned when new, so an atom comes back even for a
    // property no one has set yet.
    return XInternAtom(Dpy(FDisplay), Name, False);
}

std::vector<unsigned long> TDesktop::Cardinals(XWindow W, const char* Property, unsigned long Type)
{
    std::vector<unsigned long> Out;
    ::Atom ActualType;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    // Reads at most 4096 units of 32 bits, and only data of the requested Type. Xlib returns
    // format-32 items as an array of long, so they are read as unsigned long. A type mismatch or
    // any other format gives an empty vector.
    if (XGetWindowProperty(Dpy(FDisplay), W, AtomOf(Property), 0, 4096, False, Type, &ActualType, &Format,
                           &Count, &After, &Data) == Success &&
        Data) {
        if (Format == 32) {
            const auto* Values = reinterpret_cast<const unsigned long*>(Data);
            Out.assign(Values, Values + Count);
        }
        XFree(Data);
    }
    return Out;
}

void TDesktop::Sync()
{
    Display* D = Dpy(FDisplay);
    // XSync returns once the server has handled every request sent so far, so later queries see
    // the effects of earlier input and changes.
    XSync(D, False);
    // While this client holds the clipboard, programs watching it ask for its contents; an answer
    // that there are none keeps them from waiting for one.
    XEvent E;
    while (XCheckTypedWindowEvent(D, FHelper, SelectionRequest, &E)) {
        XEvent N{};
        N.xselection.type = SelectionNotify;
        N.xselection.requestor = E.xselectionrequest.requestor;
        N.xselection.selection = E.xselectionrequest.selection;
        N.xselection.target = E.xselectionrequest.target;
        N.xselection.property = None;
        N.xselection.time = E.xselectionrequest.time;
        XSendEvent(D, E.xselectionrequest.requestor, False, 0, &N);
        XFlush(D);
    }
    // SelectionClear, sent when another client takes the clipboard, is dropped; ClipboardTaken
    // asks the server for the owner instead.
    while (XCheckTypedWindowEvent(D, FHelper, SelectionClear, &E)) {
    }
}

std::vector<XWindow> TDesktop::Stacking()
{
    Sync();
    return Cardinals(FRoot, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

std::string TDesktop::Title(XWindow W)
{
    ::Atom ActualType;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    std::string T;
    // Reads _NET_WM_NAME as UTF8_STRING first, where Count is a byte count. WM_NAME through
    // XFetchName is the fallback, and with neither the title is an empty string.
    if (XGetWindowProperty(Dpy(FDisplay), W, AtomOf("_NET_WM_NAME"), 0, 1024, False, AtomOf("UTF8_STRING"),
                           &ActualType, &Format, &Count, &After, &Data) == Success &&
        Data) {
        T.assign(reinterpret_cast<const char*>(Data), Count);
        XFree(Data);
        return T;
    }
    char* Name = nullptr;
    if (XFetchName(Dpy(FDisplay), W, &Name) && Name) {
        T = Name;
        XFree(Name);
    }
    return T;
}

std::vector<XWindow> TDesktop::WindowsTitled(const std::string& Title)
{
    std::vector<XWindow> Found;
    for (XWindow W : Stacking()) {
        XWindowAttributes A;
        // A listed window that is not viewable at this moment, such as one being unmapped, is left
        // out.
        if (this->Title(W) == Title && XGetWindowAttributes(Dpy(FDisplay), W, &A) &&
            A.map_state == IsViewable)
            Found.push_back(W);
    }
    return Found;
}

XWindow TDesktop::WaitForWindow(const std::string& Title)
{
    XWindow Found = 0;
    WaitFor(
        [&] {
            std::vector<XWindow> All = WindowsTitled(Title);
            // Two windows with the same title count as none, so the wait goes on until exactly one
            // is left.
            Found = All.size() == 1 ? All[0] : 0;
            return Found != 0;
        },
        kPatience);
    return Found;
}

bool TDesktop::WaitForNoWindow(const std::string& Title)
{
    return WaitFor([&] { return WindowsTitled(Title).empty(); }, kPatience);
}

XWindow TDesktop::TransientFor(XWindow W)
{
    Window Owner = 0;
    Sync();
    // Gives 0 both when W has no WM_TRANSIENT_FOR and when the call fails.
    return XGetTransientForHint(Dpy(FDisplay), W, &Owner) ? Owner : 0;
}

bool TDesktop::HasState(XWindow W, const char* State)
{
    std::vector<unsigned long> States = Cardinals(W, "_NET_WM_STATE", XA_ATOM);
    // AtomOf interns State, so an unknown state name gives false and never an error.
    return std::find(States.begin(), States.end(), AtomOf(State)) != States.end();
}

std::string TDesktop::WindowType(XWindow W)
{
    std::vector<unsigned long> Types = Cardinals(W, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (Types.empty())
        return {};
    // Only the first listed type is reported.
    char* Name = XGetAtomName(Dpy(FDisplay), Types[0]);
    std::string T = Name ? Name : "";
    if (Name)
        XFree(Name);
    return T;
}

XWindow TDesktop::Active()
{
    Sync();
    std::vector<unsigned long> A = Cardinals(FRoot, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // Gives 0 while the root has no _NET_ACTIVE_WINDOW.
    return A.empty() ? 0 : A[0];
}

bool TDesktop::WaitUntilActive(XWindow W)
{
    return WaitFor([&] { return Active() == W; }, kPatience);
}

bool TDesktop::WaitUntilSettledOn(XWindow W)
{
    constexpr auto Settle = std::chrono::milliseconds(300);
    auto Since = Clock::now();
    return WaitFor(
        [&] {
            // Since restarts whenever another window is active, so this holds only after W has
            // stayed active for 300 ms in a row. E.g. Owner active until 40 ms and Modal from then
            // on gives true at the first poll from about 340 ms.
            if (Active() != W)
                Since = Clock::now();
            return Clock::now() - Since >= Settle;
        },
        kPatience);
}

bool TDesktop::IsAbove(XWindow A, XWindow B)
{
    std::vector<XWindow> S = Stacking();
    auto IA = std::find(S.begin(), S.end(), A), IB = std::find(S.begin(), S.end(), B);
    // A larger index in the bottom-first list is higher; if either window is missing, the result
    // is false.
    return IA != S.end() && IB != S.end() && IA > IB;
}

TRect TDesktop::Geometry(XWindow W)
{
    XWindowAttributes A;
    TRect R;
    Window Child;
    // Translating the client's origin to root coordinates gives its screen position even inside
    // the window manager's frame; on failure the rect stays all zero.
    if (XGetWindowAttributes(Dpy(FDisplay), W, &A) &&
        XTranslateCoordinates(Dpy(FDisplay), W, FRoot, 0, 0, &R.X, &R.Y, &Child)) {
        R.Width = A.width;
        R.Height = A.height;
    }
    return R;
}

std::vector<TRect> TDesktop::UnmanagedMapped()
{
    std::vector<TRect> Out;
    Window RootReturn, Parent, *Children = nullptr;
    unsigned Count = 0;
    Sync();
    if (!XQueryTree(Dpy(FDisplay), FRoot, &RootReturn, &Parent, &Children, &Count))
        return Out;
    // Only direct children of the root are scanned, which is where mapped override-redirect
    // windows are found. The size test drops 1x1 windows, and a window counts only if some part of
    // it lies right of and below the screen's top-left corner.
    for (unsigned I = 0; I < Count; ++I) {
        XWindowAttributes A;
        // The window manager's own helpers sit off the screen.
        if (XGetWindowAttributes(Dpy(FDisplay), Children[I], &A) && A.override_redirect &&
            A.map_state == IsViewable && A.width > 1 && A.height > 1 && A.x + A.width > 0 &&
            A.y + A.height > 0)
            Out.push_back(TRect{A.x, A.y, A.width, A.height});
    }
    if (Children)
        XFree(Children);
    return Out;
}

// ---- input ----------------------------------------------------------------------------------

namespace {

unsigned long KeysymOf(const std::string& Name)
{
    // ctrl, alt and shift map to the left modifier keysyms; any other name goes to XStringToKeysym
    // unchanged, so names are case-sensitive ("Tab", "Return", "a").
    static const std::map<std::string, std::string> Modifiers = {
        {"ctrl", "Control_L"}, {"alt", "Alt_L"}, {"shift", "Shift_L"}};
    auto It = Modifiers.find(Name);
    KeySym S = XStringToKeysym(It != Modifiers.end() ? It->second.c_str() : Name.c_str());
    if (S == NoSymbol)
        throw std::runtime_error("no key named " + Name);
    return S;
}

} // namespace

void TDesktop::KeyDown(const std::string& KeyName)
{
    // The Sync after each event has the server handle it before the next step.
    KeyCode C = XKeysymToKeycode(Dpy(FDisplay), KeysymOf(KeyName));
    XTestFakeKeyEvent(Dpy(FDisplay), C, True, CurrentTime);
    Sync();
}

void TDesktop::KeyUp(const std::string& KeyName)
{
    KeyCode C = XKeysymToKeycode(Dpy(FDisplay), KeysymOf(KeyName));
    XTestFakeKeyEvent(Dpy(FDisplay), C, False, CurrentTime);
    Sync();
}

void TDesktop::Key(const std::string& Combo)
{
    std::vector<std::string> Parts;
    std::size_t Start = 0;
    // Splits at each '+' except one at the end. "alt+Tab" gives alt and Tab, and "ctrl++" gives
    // ctrl and "+" because the last '+' is taken as the key.
    for (std::size_t Plus; (Plus = Combo.find('+', Start)) != std::string::npos && Plus + 1 < Combo.size();
         Start = Plus + 1)
        Parts.push_back(Combo.substr(Start, Plus - Start));
    Parts.push_back(Combo.substr(Start));
    for (const std::string& P : Parts)
        KeyDown(P);
    // Keys are released in reverse order, so the modifiers are still down when the key goes up.
    for (auto It = Parts.rbegin(); It != Parts.rend(); ++It)
        KeyUp(*It);
}

void TDesktop::Type(const std::string& Text)
{
    for (char Ch : Text) {
        // Each byte is taken as a Latin-1 keysym, which equals the character code for printable
        // ASCII; a character no key produces throws.
        const KeySym S = static_cast<unsigned char>(Ch);
        const KeyCode C = XKeysymToKeycode(Dpy(FDisplay), S);
        if (!C)
            throw std::runtime_error(std::string("no key types ") + Ch);
        // Shift is needed when the key's unshifted keysym (group 0, level 0) differs. E.g. 'A'
        // maps to the key whose level 0 is 'a', so Shift is held around it.
        const bool Shift = XkbKeycodeToKeysym(Dpy(FDisplay), C, 0, 0) != S;
        if (Shift)
            KeyDown("shift");
        XTestFakeKeyEvent(Dpy(FDisplay), C, True, CurrentTime);
        XTestFakeKeyEvent(Dpy(FDisplay), C, False, CurrentTime);
        if (Shift)
            KeyUp("shift");
        Sync();
    }
}

void TDesktop::SwitchWindow()
{
    // If the list does not show within the patience, Alt is released anyway.
    KeyDown("alt");
    Key("Tab");
    // The window manager takes the keyboard once it has seen Tab, and shows the windows to switch
    // to; Alt let go before that would reach the window in front, and the switch would not end.
    WaitFor([&] { return CycleListShown(); }, kPatience);
    KeyUp("alt");
}

bool TDesktop::CycleListShown()
{
    Window RootReturn, Parent, *Children = nullptr;
    unsigned Count = 0;
    bool Shown = false;
    Sync();
    if (!XQueryTree(Dpy(FDisplay), FRoot, &RootReturn, &Parent, &Children, &Count))
        return false;
    for (unsigned I = 0; I < Count && !Shown; ++I) {
        XClassHint Class{};
        XWindowAttributes A;
        // Compares the WM_CLASS class of each child of the root, and the window must also be
        // viewable; both hint strings are freed after each check.
        if (XGetClassHint(Dpy(FDisplay), Children[I], &Class)) {
            Shown = Class.res_class && std::strcmp(Class.res_class, "OPENBOX_FOCUS_CYCLE_POPUP") == 0 &&
                    XGetWindowAttributes(Dpy(FDisplay), Children[I], &A) && A.map_state == IsViewable;
            XFree(Class.res_name);
            XFree(Class.res_class);
        }
    }
    if (Children)
        XFree(Children);
    return Shown;
}

void TDesktop::MoveTo(int X, int Y)
{
    // Screen -1 makes XTest use the current screen, and X and Y are root coordinates.
    XTestFakeMotionEvent(Dpy(FDisplay), -1, X, Y, CurrentTime);
    Sync();
}

void TDesktop::ButtonDown(int Button)
{
    XTestFakeButtonEvent(Dpy(FDisplay), static_cast<unsigned>(Button), True, CurrentTime);
    Sync();
}

void TDesktop::ButtonUp(int Button)
{
    XTestFakeButtonEvent(Dpy(FDisplay), static_cast<unsigned>(Button), False, CurrentTime);
    Sync();
}

void TDesktop::Click(int X, int Y)
{
    MoveTo(X, Y);
    // Button 1 by default, pressed and released at the pointer's new place.
    ButtonDown();
    ButtonUp();
}

void TDesktop::Close(XWindow W)
{
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = W;
    E.xclient.message_type = AtomOf("_NET_CLOSE_WINDOW");
    E.xclient.format = 32;
    E.xclient.data.l[0] = CurrentTime;
    E.xclient.data.l[1] = 2; // a request of the user's
    // Sent to the root with the substructure masks, so the window manager receives it; W is only
    // named in the message.
    XSendEvent(Dpy(FDisplay), FRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
    Sync();
}

// ---- output ---------------------------------------------------------------------------------

TRect TDesktop::Screen()
{
    // The size of screen 0, which StartServer sets to 1280x1024.
    return TRect{0, 0, DisplayWidth(Dpy(FDisplay), 0), DisplayHeight(Dpy(FDisplay), 0)};
}

TShot TDesktop::Capture(const TRect& Area)
{
    TShot Shot;
    Shot.Area = Area;
    Sync();
    // An Area reaching beyond the screen makes XGetImage fail, and with the error ignored a null
    // image leads to the throw.
    XImage* I = XGetImage(Dpy(FDisplay), FRoot, Area.X, Area.Y, static_cast<unsigned>(Area.Width),
                          static_cast<unsigned>(Area.Height), AllPlanes, ZPixmap);
    if (!I)
        throw std::runtime_error("cannot read the screen");
    Shot.Pixels.resize(static_cast<std::size_t>(Area.Width) * static_cast<std::size_t>(Area.Height));
    for (int Y = 0; Y < Area.Height; ++Y)
        for (int X = 0; X < Area.Width; ++X)
            Shot.Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Area.Width) +
                        static_cast<std::size_t>(X)] =
                static_cast<std::uint32_t>(XGetPixel(I, X, Y) & 0xFFFFFF);
    XDestroyImage(I);
    return Shot;
}

void TDesktop::ClaimClipboard()
{
    XSetSelectionOwner(Dpy(FDisplay), AtomOf("CLIPBOARD"), FHelper, CurrentTime);
    Sync();
}

bool TDesktop::ClipboardTaken()
{
    Sync();
    Window Owner = XGetSelectionOwner(Dpy(FDisplay), AtomOf("CLIPBOARD"));
    // An owner of None and the helper itself both count as not taken.
    return Owner != None && Owner != FHelper;
}

std::optional<std::string> TDesktop::Clipboard()
{
    const ::Atom Selection = AtomOf("CLIPBOARD");
    // Waiting for another owner first keeps a copy that has not happened yet from being read as
    // this client's own claim.
    if (!WaitFor([&] { return ClipboardTaken(); }, kPatience))
        return std::nullopt;
    const ::Atom Property = AtomOf("TW_E2E_CLIPBOARD");
    // The old property is deleted, so data from an earlier read cannot be taken for the new
    // conversion.
    XDeleteProperty(Dpy(FDisplay), FHelper, Property);
    XConvertSelection(Dpy(FDisplay), Selection, AtomOf("UTF8_STRING"), Property, FHelper, CurrentTime);
    Sync();
    XEvent E;
    bool Notified = WaitFor(
        [&] {
            // Sync inside the poll flushes requests and reads new events, so the SelectionNotify
            // is found once the owner has sent it.
            Sync();
            return XCheckTypedWindowEvent(Dpy(FDisplay), FHelper, SelectionNotify, &E);
        },
        kPatience);
    // A property of None means the owner turned the conversion down.
    if (!Notified || E.xselection.property == None)
        return std::nullopt;
    ::Atom ActualType;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    std::string Text;
    // LONG_MAX/4 asks for the whole value, and delete=True removes the property once read; for
    // 8-bit text Count is a byte count.
    if (XGetWindowProperty(Dpy(FDisplay), FHelper, Property, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &ActualType, &Format, &Count, &After, &Data) == Success &&
        Data) {
        Text.assign(reinterpret_cast<const char*>(Data), Count);
        XFree(Data);
    }
    return Text;
}

XWindow TDesktop::OpenOtherWindow(const std::string& Title)
{
    Display* D = Dpy(FDisplay);
    // A white 300x200 window at 900,700. The input hint set to True lets the window manager give
    // it focus when it activates it.
    Window W = XCreateSimpleWindow(D, FRoot, 900, 700, 300, 200, 0, 0, WhitePixel(D, 0));
    XStoreName(D, W, Title.c_str());
    XWMHints Hints{};
    Hints.flags = InputHint;
    Hints.input = True;
    XSetWMHints(D, W, &Hints);
    XMapWindow(D, W);
    // Kept for the destructor to destroy.
    FOwn.push_back(W);
    Sync();
    // W is returned even when it never showed up; callers go on to wait for it to become active.
    WaitFor([&] { return !WindowsTitled(Title).empty(); }, kPatience);
    return W;
}

// ---- programs -------------------------------------------------------------------------------

TProgram::TProgram(TDesktop& Desktop, const std::string& Path)
{
    // The log is named after the program's file name, e.g. "/b/bin/edit" gives Home()/edit.log.
    const std::string Name = std::filesystem::path(Path).filename().string();
    FLog = Desktop.Home() + "/" + Name + ".log";
    // QT_QPA_PLATFORM=xcb makes a Qt program use the X server of DISPLAY.
    FPid = Spawn({Path},
                 EnvironmentWith({{"DISPLAY", Desktop.DisplayName()},
                                  {"HOME", Desktop.Home()},
                                  {"XDG_CONFIG_HOME", Desktop.Home() + "/.config"},
                                  {"XDG_RUNTIME_DIR", Desktop.Home() + "/runtime"},
                                  {"QT_QPA_PLATFORM", "xcb"}}),
                 FLog, Desktop.Home());
}

std::string TProgram::Output() const
{
    return ReadFile(FLog);
}

TProgram::~TProgram()
{
    // Running reaps a program that has already ended, so only a live one gets signalled.
    if (Running())
        Stop(FPid, std::chrono::milliseconds(5000));
}

bool TProgram::Running()
{
    // A zero timeout makes WaitFor check once, so this is a single non-blocking waitpid.
    return WaitExit(std::chrono::milliseconds(0)) == -1;
}

int TProgram::WaitExit(std::chrono::milliseconds Timeout)
{
    // Once reaped, the status is kept, because waitpid cannot report the same pid twice.
    if (FStatus != -1 || FPid <= 0)
        return FStatus;
    WaitFor(
        [&] {
            int WaitStatus = 0;
            if (waitpid(FPid, &WaitStatus, WNOHANG) != FPid)
                return false;
            FStatus = ExitStatus(WaitStatus);
            return true;
        },
        Timeout);
    return FStatus;
}

// ---- steps both programs' tests take ---------------------------------------------------------

bool WaitForMenus(TDesktop& Desktop, std::size_t Count, std::chrono::milliseconds Timeout)
{
    // Uses >=, so menus that were already up count toward Count.
    return WaitFor([&] { return Desktop.UnmanagedMapped().size() >= Count; }, Timeout);
}

bool RetryUntil(const std::function<void()>& Step, const std::function<bool()>& Done)
{
    return WaitFor(
        [&] {
            Step();
            // Each Step gets 2 s for Done before it is repeated, so within the 30 s patience it
            // runs about fifteen times at most.
            return WaitFor(Done, std::chrono::milliseconds(2000));
        },
        kPatience);
}

bool ChooseMenuItem(TDesktop& Desktop, char Menu, char Item)
{
    // Counting before the key means only a menu that opens after it satisfies the wait. The item
    // letter is sent once, without a retry.
    const std::size_t Before = Desktop.UnmanagedMapped().size();
    if (!RetryUntil([&] { Desktop.Key(std::string("alt+") + Menu); },
                    [&] { return Desktop.UnmanagedMapped().size() > Before; }))
        return false;
    Desktop.Key(std::string(1, Item));
    return true;
}

std::optional<std::string> DocumentText(TDesktop& Desktop)
{
    Desktop.ClaimClipboard();
    // Keys pressed the moment a dialog of the toolkit's own closes can go to the closing window,
    // and a program may enable its Copy command only once it has seen the selection (when idle):
    // both keys are pressed again until the copy is made.
    WaitFor(
        [&] {
            Desktop.Key("ctrl+a");
            Desktop.Key("ctrl+c");
            return WaitFor([&] { return Desktop.ClipboardTaken(); }, std::chrono::milliseconds(300));
        },
        kPatience);
    std::optional<std::string> Text = Desktop.Clipboard();
    if (Text)
        Text->erase(std::remove(Text->begin(), Text->end(), '\r'), Text->end());
    return Text;
}

void ClickIn(TDesktop& Desktop, XWindow W, int X, int Y)
{
    const TRect G = Desktop.Geometry(W);
    // G is the client area's screen origin, so X and Y are offsets inside the client area.
    Desktop.Click(G.X + X, G.Y + Y);
}

bool AltTab(TDesktop& Desktop, XWindow To)
{
    Desktop.SwitchWindow();
    // The result is false when To is not active within the patience.
    return Desktop.WaitUntilActive(To);
}
