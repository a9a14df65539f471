// System metrics and parameters of the desktop, and the modules of the program.
#include "platform/win/WinWindowsPrivate.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>
#include <optional>

using namespace win;

// ---------------------------------------------------------------------------------------------
// System metrics and parameters

namespace {
// Tests run on the offscreen platform against one fixed screen, so every machine lays windows
// out alike; on a real display the model's screen is the primary screen.
struct TScreenGeometry {
    // These are the defaults used offscreen and before the application exists. The work area
    // leaves 28 rows at the bottom of the 768.
    int Width = 1024;
    int Height = 768;
    RECT WorkArea{0, 0, 1024, 740};
};

// The geometry is read from the display once and kept. Before a QGuiApplication exists the
// defaults are returned without caching, so a call after the application starts still reads the
// real screen.
const TScreenGeometry& ScreenGeometry()
{
    static TScreenGeometry Geometry;
    static bool Known = false;
    if (Known)
        return Geometry;
    // Until the application object exists nothing is known of the display: answer the fixed
    // screen without keeping it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Geometry;
    Known = true;
    Geometry = [] {
        TScreenGeometry G;
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            if (QScreen* Screen = QGuiApplication::primaryScreen()) {
                const QRect Full = Screen->geometry();
                const QRect Avail = Screen->availableGeometry();
                if (Full.width() > 0 && Full.height() > 0) {
                    G.Width = Full.width();
                    G.Height = Full.height();
                    // The work area is made relative to the screen's top-left, and QRect's right
                    // and bottom are inclusive, hence the +1. A 1920x1080 screen at 0,0 with
                    // available rows 0 to 1039 gives 0, 0, 1920, 1040.
                    G.WorkArea = RECT{Avail.left() - Full.left(), Avail.top() - Full.top(),
                                      Avail.right() + 1 - Full.left(), Avail.bottom() + 1 - Full.top()};
                }
            }
        }
        // The chosen size, fixed or real, is passed to gdi once, when the geometry is cached.
        gdi::SetScreenSize(G.Width, G.Height);
        return G;
    }();
    return Geometry;
}

// Set by the tests (SetTestNonClientMetrics); otherwise the fixed table.
std::optional<NONCLIENTMETRICS> gMetricsSet;

RECT WorkArea()
{
    return ScreenGeometry().WorkArea;
}

// Zeroes the whole LOGFONT first, so strncpy's limit of LF_FACESIZE - 1 leaves the last byte 0 and
// the name terminated. The negative lfHeight asks for a character height of 11.
void ClassicFont(LOGFONT& F, bool Bold)
{
    F = LOGFONT();
    F.lfHeight = -11;
    F.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
    F.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(F.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
}
} // namespace

// Screen and work-area metrics come from ScreenGeometry and the rest are fixed. Any index not
// listed returns 0.
int GetSystemMetrics(int Index)
{
    switch (Index) {
    case SM_CXSCREEN:
        return ScreenGeometry().Width;
    case SM_CYSCREEN:
        return ScreenGeometry().Height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXFULLSCREEN:
        // Full-screen height is the work area less one caption of 19, e.g. 740 - 19 = 721 with the
        // default geometry.
        return WorkArea().right - WorkArea().left;
    case SM_CYFULLSCREEN:
        return WorkArea().bottom - WorkArea().top - 19;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return 0;
    case SM_DEBUG:
        return 0;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return 13;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMAXTRACK:
        return 1036;
    case SM_CYMAXTRACK:
        return 780;
    case SM_CXMAXIMIZED:
        // Maximised size is the work area plus 8, twice the SM_CXFRAME of 4, e.g. 1024 + 8 = 1032
        // by default.
        return WorkArea().right - WorkArea().left + 8;
    case SM_CYMAXIMIZED:
        return WorkArea().bottom - WorkArea().top + 8;
    case SM_CXMINIMIZED:
        // Minimize sizes minimised windows from these two values.
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMINSPACING:
        return 160;
    case SM_CYMINSPACING:
        return 24;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

void win::SetNonClientMetrics(const NONCLIENTMETRICS* Metrics)
{
    if (Metrics)
        gMetricsSet = *Metrics;
    else
        gMetricsSet.reset();
}

BOOL SystemParametersInfo(UINT Action, UINT UiParam, void* PvParam, UINT)
{
    // The last argument is ignored. Unknown actions and a null PvParam return FALSE.
    switch (Action) {
    case SPI_GETWORKAREA:
        if (!PvParam)
            return FALSE;
        *static_cast<RECT*>(PvParam) = WorkArea();
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* M = static_cast<NONCLIENTMETRICS*>(PvParam);
        // The call is accepted when either UiParam or the structure's cbSize carries the right
        // size. A set copy overwrites everything, then cbSize is put back.
        if (!M || (UiParam != sizeof(NONCLIENTMETRICS) && M->cbSize != sizeof(NONCLIENTMETRICS)))
            return FALSE;
        if (gMetricsSet) {
            *M = *gMetricsSet;
            M->cbSize = sizeof(NONCLIENTMETRICS);
            return TRUE;
        }
        // Only the fields assigned below are filled; any other field keeps what the caller put
        // there.
        M->cbSize = sizeof(NONCLIENTMETRICS);
        M->iBorderWidth = 1;
        M->iScrollWidth = 16;
        M->iScrollHeight = 16;
        M->iCaptionWidth = 18;
        M->iCaptionHeight = 18;
        ClassicFont(M->lfCaptionFont, true);
        M->iSmCaptionWidth = 12;
        M->iSmCaptionHeight = 14;
        ClassicFont(M->lfSmCaptionFont, true);
        M->iMenuWidth = 18;
        M->iMenuHeight = 18;
        ClassicFont(M->lfMenuFont, false);
        ClassicFont(M->lfStatusFont, false);
        ClassicFont(M->lfMessageFont, false);
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        if (!PvParam)
            return FALSE;
        ClassicFont(*static_cast<LOGFONT*>(PvParam), false);
        return TRUE;
    case SPI_GETBORDER:
        if (PvParam)
            *static_cast<int*>(PvParam) = 1;
        return PvParam != nullptr;
    case SPI_GETWHEELSCROLLLINES:
        if (PvParam)
            *static_cast<UINT*>(PvParam) = 3;
        return PvParam != nullptr;
    case SPI_GETDRAGFULLWINDOWS:
        if (PvParam)
            *static_cast<BOOL*>(PvParam) = TRUE;
        return PvParam != nullptr;
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETTOOLTIPANIMATION:
        if (PvParam)
            *static_cast<BOOL*>(PvParam) = FALSE;
        return PvParam != nullptr;
    case SPI_GETKEYBOARDDELAY:
        if (PvParam)
            *static_cast<int*>(PvParam) = 1;
        return PvParam != nullptr;
    case SPI_GETKEYBOARDSPEED:
        if (PvParam)
            *static_cast<DWORD*>(PvParam) = 31;
        return PvParam != nullptr;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------------------------
// Modules

HMODULE GetModuleHandle(const char* ModuleName)
{
    // Each known module's handle is the address of its own static int, so the handles are distinct
    // and stable for the program's life. A null name gives the program's own handle.
    static int Self, User32, Kernel32, Gdi32, Shell32;
    if (!ModuleName)
        return reinterpret_cast<HMODULE>(&Self);
    // Matching ignores case and a trailing .dll, e.g. USER32.DLL becomes user32. A name that is
    // only .dll is not stripped, and unknown names give nullptr.
    std::string N = Lower(ModuleName);
    if (N.size() > 4 && N.compare(N.size() - 4, 4, ".dll") == 0)
        N.resize(N.size() - 4);
    if (N == "user32")
        return reinterpret_cast<HMODULE>(&User32);
    if (N == "kernel32")
        return reinterpret_cast<HMODULE>(&Kernel32);
    if (N == "gdi32")
        return reinterpret_cast<HMODULE>(&Gdi32);
    if (N == "shell32")
        return reinterpret_cast<HMODULE>(&Shell32);
    return nullptr;
}

// No library can be loaded: LoadLibrary gives nullptr, FreeLibrary FALSE and GetProcAddress
// nullptr.
HMODULE LoadLibrary(const char*)
{
    return nullptr;
}
BOOL FreeLibrary(HMODULE)
{
    return FALSE;
}
void* GetProcAddress(HMODULE, const char*)
{
    return nullptr;
}
