// A desktop of its own for one end-to-end test: an X server (Xvfb) with a small window manager
// (openbox), a temporary home, and a client connection that reads what the window manager
// publishes (client list and stacking, transient owners, states, the active window), captures
// the screen and sends synthetic input (XTest). The programs under test run on it as a user
// would start them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using XWindow = unsigned long;

// Polls Condition until it holds or Timeout passes; true when it held.
bool WaitFor(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout);

// Up to this long for anything the desktop or a program is to do: a machine running every test
// at once is slow, and only a failing test waits this long.
constexpr std::chrono::milliseconds kPatience{30000};

struct TRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int Right() const { return X + Width; }
    int Bottom() const { return Y + Height; }
    bool Contains(int Px, int Py) const { return Px >= X && Py >= Y && Px < Right() && Py < Bottom(); }
};

// Screen pixels, 0xRRGGBB, rows top first.
struct TShot {
    TRect Area;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int X, int Y) const
    {
        return Pixels[static_cast<std::size_t>(Y - Area.Y) * static_cast<std::size_t>(Area.Width) +
                      static_cast<std::size_t>(X - Area.X)];
    }
};

class TDesktop {
public:
    TDesktop();
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    const std::string& Home() const { return FHome; }
    const std::string& DisplayName() const { return FDisplayName; }

    // ---- what the window manager shows
    // Managed windows, bottom of the stack first.
    std::vector<XWindow> Stacking();
    std::string Title(XWindow W);
    // The managed, mapped windows titled exactly Title, bottom first.
    std::vector<XWindow> WindowsTitled(const std::string& Title);
    // Waits for exactly one such window and returns it (0 after the patience).
    XWindow WaitForWindow(const std::string& Title);
    bool WaitForNoWindow(const std::string& Title);
    XWindow TransientFor(XWindow W);
    bool HasState(XWindow W, const char* State);
    std::string WindowType(XWindow W);
    XWindow Active();
    bool WaitUntilActive(XWindow W);
    // Waits until W has been the active window for a moment without a change.
    bool WaitUntilSettledOn(XWindow W);
    // Whether A is above B in the window manager's stacking.
    bool IsAbove(XWindow A, XWindow B);
    // The client area on the screen.
    TRect Geometry(XWindow W);
    // Override-redirect windows on the screen (the window manager leaves them alone: menus, the
    // outline of a drag), mapped now, with their areas.
    std::vector<TRect> UnmanagedMapped();

    // ---- input
    // "ctrl+a", "alt+Tab", "Return", "shift+Home": modifiers and one key, pressed and released.
    void Key(const std::string& Combo);
    void KeyDown(const std::string& KeyName);
    void KeyUp(const std::string& KeyName);
    // Types printable ASCII text, shifting where the layout needs it.
    void Type(const std::string& Text);
    // Alt+Tab, at a pace the window manager keeps up with.
    void SwitchWindow();
    void MoveTo(int X, int Y);
    void ButtonDown(int Button = 1);
    void ButtonUp(int Button = 1);
    void Click(int X, int Y);
    // Asks the window manager to close a window, as its close button would.
    void Close(XWindow W);

    // ---- output
    TShot Capture(const TRect& Area);
    TRect Screen();
    // The text of the CLIPBOARD selection, once a program other than this client owns it.
    std::optional<std::string> Clipboard();
    // Whether a program other than this client owns the CLIPBOARD.
    bool ClipboardTaken();
    // Makes this client the CLIPBOARD's owner, so a later copy is seen to take it.
    void ClaimClipboard();

    // A plain window of another program (for Alt+Tab to switch to), mapped and managed.
    XWindow OpenOtherWindow(const std::string& Title);

private:
    void StartServer();
    void StartWindowManager();
    bool CycleListShown(); // the window manager's list of windows to switch to
    unsigned long AtomOf(const char* Name);
    std::vector<unsigned long> Cardinals(XWindow W, const char* Property, unsigned long Type);
    void Sync();

    std::string FHome;
    std::string FDisplayName;
    pid_t FServer = -1;
    pid_t FWindowManager = -1;
    void* FDisplay = nullptr; // Display*
    XWindow FRoot = 0;
    XWindow FHelper = 0; // owns the clipboard when claimed, receives conversions
    std::vector<XWindow> FOwn;
};

// A program of the build started on a desktop, in the desktop's home, with its own settings.
class TProgram {
public:
    TProgram(TDesktop& Desktop, const std::string& Path);
    ~TProgram(); // kills it if still running
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    bool Running();
    // What the program wrote to its standard output and error so far.
    std::string Output() const;
    // Waits for the program to end; its exit status (-1: still running, 128+n: signal n).
    int WaitExit(std::chrono::milliseconds Timeout);

private:
    pid_t FPid = -1;
    int FStatus = -1;
    std::string FLog;
};

// ---- steps both programs' tests take

// Does Step, and again every couple of seconds, until Done holds (false after the patience):
// for a first key a program just started may not take yet.
bool RetryUntil(const std::function<void()>& Step, const std::function<bool()>& Done);
// Waits until Count pop-up menus (windows the window manager leaves alone) are up.
bool WaitForMenus(TDesktop& Desktop, std::size_t Count, std::chrono::milliseconds Timeout = kPatience);
// Opens a menu of the bar with Alt and its letter, then picks Item by its letter.
bool ChooseMenuItem(TDesktop& Desktop, char Menu, char Item);
// The text of the focused document (select all and copy), line breaks as "\n".
std::optional<std::string> DocumentText(TDesktop& Desktop);
// Alt+Tab, and waits for To to be the active window.
bool AltTab(TDesktop& Desktop, XWindow To);
// A click at a point of a window's client area given from its top-left corner.
void ClickIn(TDesktop& Desktop, XWindow W, int X, int Y);
