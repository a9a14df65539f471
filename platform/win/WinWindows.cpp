// The window table: classes, creation and destruction, window data and properties, and the
// backing images of windows. The tree, positions, showing, object instances and system metrics
// have files of their own (WinTree, WinPositions, WinShow, WinInstances, WinSystem).
#include "platform/win/WinWindowsPrivate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace win {

// Keeps every live window in a handle-keyed table and every registered class in a map keyed by
// lowercased name, and builds the class, creation, destruction, window-long, text and property
// calls on top of them. Z-order is the order of the sibling vectors, with index 0 on top;
// RaiseInSiblings is the one place that reorders them. Creation enters the window in the table and
// its sibling list before sending any message, and looks the window up again after each
// SendMessage because a handler may destroy it. Destruction handles owned windows first, then
// sends WM_DESTROY from the root down and WM_NCDESTROY from the leaves up, then parks the record
// in a graveyard that DestroyGraveyard empties, so TWindow pointers taken earlier stay valid until
// then. Backing images are sized by SurfaceRect and rebuilt by EnsureSurface, which carries old
// pixels over and marks newly covered areas for painting.
std::vector<HWND> gTopLevels;
// Message-only windows are kept apart from the top-level list and are never shown;
// ResetMessageOnlyWindows destroys all of them.
std::vector<HWND> gMessageOnly;
// A fixed handle that never enters gWindows; IsWindow accepts it, and CreateWindowEx treats it as
// no parent.
HWND const gDesktop = reinterpret_cast<HWND>(std::uintptr_t(0x10010));

namespace {

std::unordered_map<HWND, std::unique_ptr<TWindow>> gWindows;
std::map<std::string, std::unique_ptr<TWndClassRec>> gClasses;
// Records of destroyed windows wait here until DestroyGraveyard, so TWindow pointers held across a
// destroying message do not dangle.
std::vector<std::unique_ptr<TWindow>> gGraveyard;
// Handles step by 4, so the first one is 0x20004; they are never reused.
std::uintptr_t gNextHandle = 0x20000;
// Cascade counter for CW_USEDEFAULT positions; ResetMessageOnlyWindows sets it back to 0.
int gDefaultPlace = 0;

HWND NewHandle()
{
    gNextHandle += 4;
    return reinterpret_cast<HWND>(gNextHandle);
}

} // namespace

std::string Lower(const char* S)
{
    // A null string gives an empty result; each char is widened to unsigned char before tolower,
    // so bytes above 127 cause no undefined behaviour.
    std::string R = S ? S : "";
    for (char& C : R)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return R;
}

void RemoveFrom(std::vector<HWND>& List, HWND Wnd)
{
    // Erase-remove drops every occurrence of Wnd, not just the first.
    List.erase(std::remove(List.begin(), List.end(), Wnd), List.end());
}

TWindow* Find(HWND Wnd)
{
    auto It = gWindows.find(Wnd);
    return It == gWindows.end() ? nullptr : It->second.get();
}

bool IsDesktop(HWND Wnd)
{
    return Wnd == gDesktop;
}
std::vector<HWND>& TopLevels()
{
    return gTopLevels;
}

// Returns null when the parent handle is no longer in the table, so callers must check before
// using the list.
std::vector<HWND>* SiblingList(TWindow* W)
{
    if (W->MessageOnly)
        return &gMessageOnly;
    if (W->Parent) {
        TWindow* P = Find(W->Parent);
        return P ? &P->Children : nullptr;
    }
    return &gTopLevels;
}

// Stops at the last ancestor still in the table, and returns null when Wnd itself is unknown.
HWND Root(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    while (W && W->Parent) {
        TWindow* P = Find(W->Parent);
        if (!P)
            break;
        W = P;
    }
    return W ? W->Handle : nullptr;
}

// The walk starts at Wnd itself, so a window counts as its own descendant.
bool IsDescendant(HWND Ancestor, HWND Wnd)
{
    for (TWindow* W = Find(Wnd); W; W = W->Parent ? Find(W->Parent) : nullptr)
        if (W->Handle == Ancestor)
            return true;
    return false;
}

// Window rects are relative to the parent's client area, so recursing through ClientOrigin gives
// screen coordinates: a child at (10,5) in a parent whose client origin is at (100,130) lands at
// (110,135).
QPoint WindowOrigin(const TWindow* W)
{
    QPoint P(W->Window.left, W->Window.top);
    if (W->Parent)
        if (TWindow* Parent = Find(W->Parent))
            P += ClientOrigin(Parent);
    return P;
}

QPoint ClientOrigin(const TWindow* W)
{
    return WindowOrigin(W) + QPoint(W->Client.left, W->Client.top);
}

QRect ScreenWindowRect(const TWindow* W)
{
    return QRect(WindowOrigin(W), QSize(W->Width(), W->Height()));
}

// Clips the window's screen rect to the client area of every ancestor, then shifts the result into
// window coordinates: a window 200 wide at screen x 50, inside a parent whose client spans x
// 0..100, keeps x 0..50.
QRegion VisibleWindowRegion(const TWindow* W)
{
    QRect Screen = ScreenWindowRect(W);
    QRegion R(Screen);
    for (TWindow* P = W->Parent ? Find(W->Parent) : nullptr; P; P = P->Parent ? Find(P->Parent) : nullptr) {
        QPoint CO = ClientOrigin(P);
        R &= QRegion(QRect(CO, QSize(P->ClientWidth(), P->ClientHeight())));
    }
    return R.translated(-Screen.topLeft());
}

// Only the top of the chain is checked for WS_MINIMIZE; a minimised child still counts as shown if
// its ancestors do.
bool IsShown(const TWindow* W)
{
    for (const TWindow* X = W; X; X = X->Parent ? Find(X->Parent) : nullptr) {
        if (!(X->Style & WS_VISIBLE) || X->MessageOnly)
            return false;
        if (!X->Parent && (X->Style & WS_MINIMIZE))
            return false;
    }
    return true;
}

bool IsEnabledChain(const TWindow* W)
{
    for (const TWindow* X = W; X; X = X->Parent ? Find(X->Parent) : nullptr)
        if (X->Style & WS_DISABLED)
            return false;
    return true;
}

// The border comes from the first match among thick, dialog and thin frames; a caption needs every
// WS_CAPTION bit set, and child windows never get a menu bar.
TFrame FrameOf(DWORD Style, DWORD ExStyle, bool Child, bool HasMenu)
{
    TFrame F;
    if (Style & WS_THICKFRAME) {
        F.Border = GetSystemMetrics(SM_CXFRAME);
        F.Sizable = true;
    } else if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME)) {
        F.Border = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (Style & WS_BORDER) {
        F.Border = GetSystemMetrics(SM_CXBORDER);
    }
    if (ExStyle & WS_EX_CLIENTEDGE)
        F.Edge = GetSystemMetrics(SM_CXEDGE);
    else if (ExStyle & WS_EX_STATICEDGE)
        F.Edge = 1;
    if ((Style & WS_CAPTION) == WS_CAPTION) {
        F.SmallCaption = (ExStyle & WS_EX_TOOLWINDOW) != 0;
        F.Caption = GetSystemMetrics(F.SmallCaption ? SM_CYSMCAPTION : SM_CYCAPTION);
    }
    if (HasMenu && !Child)
        F.Menu = GetSystemMetrics(SM_CYMENU);
    return F;
}

namespace {

// A backing image for a window. Large ones sit in memory the kernel may back with huge pages: a
// maximised window's image is several megabytes, and touching that page by page for the first
// fill costs more than everything else the window does before it is shown.
QImage NewSurfaceImage(int Width, int Height)
{
    // Images of 2 MiB or more are allocated on a 2 MiB boundary, at 4 bytes per pixel.
    constexpr std::size_t Huge = std::size_t(2) << 20;
    const std::size_t Bytes = std::size_t(Width) * std::size_t(Height) * 4;
    if (Bytes < Huge)
        return QImage(Width, Height, QImage::Format_RGB32);
    // aligned_alloc needs a size that is a multiple of the alignment: 1920x1080 is 8,294,400
    // bytes, which rounds up to 4 blocks, or 8,388,608 bytes.
    const std::size_t Reserved = (Bytes + Huge - 1) / Huge * Huge;
    void* Pixels = std::aligned_alloc(Huge, Reserved);
    // When the aligned allocation fails, an ordinary QImage is returned instead.
    if (!Pixels)
        return QImage(Width, Height, QImage::Format_RGB32);
    madvise(Pixels, Reserved, MADV_HUGEPAGE); // only advice: without huge pages it is plain memory
    // The cleanup function frees the buffer when the last QImage sharing it goes; the stride is
    // exactly Width*4.
    return QImage(
        static_cast<uchar*>(Pixels), Width, Height, qsizetype(Width) * 4, QImage::Format_RGB32,
        [](void* P) { std::free(P); }, Pixels);
}

// A child window whose whole image would hold more pixels than this keeps only the part of it
// its parents let show: a control many times the size of the view costs what it shows. Smaller
// windows keep their whole image, so moving them never calls for a repaint.
constexpr qint64 LargeSurfacePixels = qint64(1) << 20;

// The part of the window (window coordinates) its image holds.
QRect SurfaceRect(const TWindow* W)
{
    // Each side is at least 1, so a zero-sized window still gets an image.
    const QRect Whole(0, 0, std::max(1, W->Width()), std::max(1, W->Height()));
    // Top-level windows, and children of at most 1,048,576 pixels, keep the whole rect; a
    // 2000x1000 child (2,000,000 pixels) is clipped to what shows.
    if (!W->Parent || qint64(Whole.width()) * Whole.height() <= LargeSurfacePixels)
        return Whole;
    const QRect Seen = VisibleWindowRegion(W).boundingRect() & Whole;
    // A fully hidden large child keeps a 1x1 image at its origin.
    return Seen.isEmpty() ? QRect(0, 0, 1, 1) : Seen;
}

} // namespace

void EnsureSurface(TWindow* W)
{
    // Returns early only when an image exists and already covers exactly the wanted rect.
    const QRect Want = SurfaceRect(W);
    const QRect Had(W->SurfaceAt, W->Surface.size());
    if (!W->Surface.isNull() && Had == Want)
        return;
    // The new image starts as button face, and the old pixels are drawn at their offset so that
    // window coordinates stay lined up.
    QImage New = NewSurfaceImage(Want.width(), Want.height());
    New.fill(gdi::ToQRgb(GetSysColor(COLOR_BTNFACE)));
    if (!W->Surface.isNull()) {
        QPainter P(&New);
        P.drawImage(Had.topLeft() - Want.topLeft(), W->Surface);
    }
    const bool Painted = !W->Surface.isNull(), WasPart = W->SurfacePart;
    // Shift is how far the image origin moved in window coordinates, and is passed to
    // SurfaceReallocated.
    const QPoint Shift = Want.topLeft() - W->SurfaceAt;
    W->Surface = std::move(New);
    W->SurfaceAt = Want.topLeft();
    // SurfacePart is true whenever the image covers less than the whole window.
    W->SurfacePart = Want != QRect(0, 0, W->Width(), W->Height());
    SurfaceReallocated(W, Shift);
    // A first image, or a change from one whole image to another, marks nothing here; only a
    // partial image before or after marks what came newly into view.
    if (!Painted || (!WasPart && !W->SurfacePart))
        return;
    // A window that keeps part of itself paints what comes into its image.
    const QRegion Exposed = QRegion(Want) - QRegion(Had);
    // The exposed area is split: the part inside the client goes into Update, in client
    // coordinates, with erasing; anything outside the client asks for a non-client paint.
    const QRect Client(W->Client.left, W->Client.top, W->ClientWidth(), W->ClientHeight());
    const QRegion InClient = (Exposed & QRegion(Client)).translated(-Client.topLeft());
    if (!InClient.isEmpty()) {
        W->Update += InClient;
        W->Erase = true;
    }
    if (!(Exposed - QRegion(Client)).isEmpty())
        W->NcPaint = true;
}

// Only windows that already hold an image are refitted, but the walk goes into the children of
// windows without one too.
void FitSurfaces(TWindow* W)
{
    if (!W)
        return;
    if (!W->Surface.isNull())
        EnsureSurface(W);
    for (HWND K : W->Children)
        FitSurfaces(Find(K));
}

// Each dropped image is followed by a whole-window invalidation, so the next paint rebuilds it.
void DropSurfaces(TWindow* W)
{
    if (!W)
        return;
    if (!W->Surface.isNull()) {
        W->Surface = QImage();
        W->SurfaceAt = QPoint();
        W->SurfacePart = false;
        SurfaceReallocated(W, QPoint());
        InvalidateWhole(W, true, true);
    }
    for (HWND K : W->Children)
        DropSurfaces(Find(K));
}

// The front of the list is the top. For top-level windows, topmost ones form a band at the front:
// a normal window sent to the top lands just below the band, and a topmost one is kept inside it.
// For example, with [T1,T2,A,B] where T1 and T2 are topmost, raising B gives [T1,T2,B,A].
void RaiseInSiblings(TWindow* W, HWND InsertAfter, bool MoveOwned)
{
    std::vector<HWND>* List = SiblingList(W);
    if (!List)
        return;
    RemoveFrom(*List, W->Handle);
    auto Topmost = [](HWND H) {
        TWindow* X = Find(H);
        return X && (X->ExStyle & WS_EX_TOPMOST);
    };
    bool TopBand = !W->Parent && (W->ExStyle & WS_EX_TOPMOST);
    std::size_t Pos = 0;
    if (InsertAfter == HWND_BOTTOM) {
        // A topmost window sent to the bottom is pulled back to the end of the band by the cap
        // below.
        Pos = List->size();
        if (!W->Parent && !TopBand) {
            // stays in the normal band, below everything
        }
    } else if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST) {
        Pos = 0;
        if (!W->Parent && !TopBand)
            while (Pos < List->size() && Topmost((*List)[Pos]))
                ++Pos;
    } else {
        auto It = std::find(List->begin(), List->end(), InsertAfter);
        // An InsertAfter handle not found among the siblings puts the window at the very top.
        Pos = It == List->end() ? 0 : static_cast<std::size_t>(It - List->begin()) + 1;
    }
    if (!W->Parent && TopBand)
        Pos = std::min(Pos, static_cast<std::size_t>(std::count_if(List->begin(), List->end(), Topmost)));
    List->insert(List->begin() + static_cast<std::ptrdiff_t>(std::min(Pos, List->size())), W->Handle);
    // Windows owned by W, directly or through a chain of owners, are taken out in their current
    // order and put back just in front of W: [A,W,O1] with O1 owned by W becomes [A,O1,W].
    if (!W->Parent && InsertAfter != HWND_BOTTOM && MoveOwned) {
        // Owned windows stay above their owner, in their own order.
        std::vector<HWND> Owned;
        for (HWND H : *List)
            if (H != W->Handle) {
                TWindow* X = Find(H);
                for (TWindow* O = X; O && O->Owner; O = Find(O->Owner))
                    if (O->Owner == W->Handle) {
                        Owned.push_back(H);
                        break;
                    }
            }
        for (HWND H : Owned)
            RemoveFrom(*List, H);
        auto It = std::find(List->begin(), List->end(), W->Handle);
        List->insert(It, Owned.begin(), Owned.end());
    }
}

void DestroyGraveyard()
{
    // Frees every parked record; TWindow pointers to destroyed windows are invalid afterwards.
    gGraveyard.clear();
}

void ResetMessageOnlyWindows()
{
    // Works on a copy, since each DestroyWindow removes its handle from gMessageOnly.
    std::vector<HWND> List = gMessageOnly;
    for (HWND H : List)
        DestroyWindow(H);
    gMessageOnly.clear();
    gDefaultPlace = 0;
    SetNonClientMetrics(nullptr);
}

} // namespace win

using namespace win;

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* WndClass)
{
    // A null or empty class name fails with 0.
    if (!WndClass || !WndClass->lpszClassName || !*WndClass->lpszClassName)
        return 0;
    std::string Key = Lower(WndClass->lpszClassName);
    // A name already registered, in any letter case, fails with 0.
    if (gClasses.count(Key))
        return 0;
    auto Rec = std::make_unique<TWndClassRec>();
    Rec->Class = *WndClass;
    Rec->Name = WndClass->lpszClassName;
    // Integer-resource menu names are not kept, so lpszMenuName ends up null for them.
    if (!IS_INTRESOURCE(WndClass->lpszMenuName) && WndClass->lpszMenuName)
        Rec->MenuName = WndClass->lpszMenuName;
    // The pointers are moved onto the record's own strings, so the caller's buffers need not
    // outlive the call.
    Rec->Class.lpszClassName = Rec->Name.c_str();
    Rec->Class.lpszMenuName = Rec->MenuName.empty() ? nullptr : Rec->MenuName.c_str();
    if (!Rec->Class.lpfnWndProc)
        Rec->Class.lpfnWndProc = DefWindowProc;
    gClasses[Key] = std::move(Rec);
    // Atoms count up from 0xC000 and are not stored in the record; every lookup goes by name.
    static ATOM NextAtom = 0xC000;
    return NextAtom++;
}

// Refusal counts only live windows; records in the graveyard do not keep the class registered.
BOOL UnregisterClass(const char* ClassName, HINSTANCE)
{
    auto It = gClasses.find(Lower(ClassName));
    if (It == gClasses.end())
        return FALSE;
    for (auto& [H, W] : gWindows)
        if (W->Class == It->second.get())
            return FALSE; // still in use
    gClasses.erase(It);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char* ClassName, WNDCLASS* WndClass)
{
    auto It = gClasses.find(Lower(ClassName));
    if (It == gClasses.end())
        return FALSE;
    if (WndClass)
        *WndClass = It->second->Class;
    return TRUE;
}

int GetClassName(HWND Wnd, char* ClassName, int MaxCount)
{
    TWindow* W = Find(Wnd);
    if (!W || !ClassName || MaxCount <= 0)
        return 0;
    // Copies at most MaxCount-1 chars and always terminates: "Button" with MaxCount 4 gives "But"
    // and returns 3.
    int N = std::min<int>(MaxCount - 1, static_cast<int>(W->Class->Name.size()));
    std::memcpy(ClassName, W->Class->Name.data(), static_cast<std::size_t>(N));
    ClassName[N] = 0;
    return N;
}

// An unknown handle or index returns 0, which looks the same as a stored 0.
LONG_PTR GetClassLong(HWND Wnd, int Index)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return 0;
    const WNDCLASS& C = W->Class->Class;
    switch (Index) {
    case GCL_STYLE:
        return C.style;
    case GCL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(C.lpfnWndProc);
    case GCL_HCURSOR:
        return reinterpret_cast<LONG_PTR>(C.hCursor);
    case GCL_HICON:
        return reinterpret_cast<LONG_PTR>(C.hIcon);
    case GCL_HBRBACKGROUND:
        return reinterpret_cast<LONG_PTR>(C.hbrBackground);
    case GCL_CBWNDEXTRA:
        return C.cbWndExtra;
    case GCL_CBCLSEXTRA:
        return C.cbClsExtra;
    default:
        return 0;
    }
}

// Changes the class record shared by all its windows. GCL_WNDPROC does not touch the Proc of
// existing windows, and the extra-byte sizes cannot be changed here: those indexes return 0.
LONG_PTR SetClassLong(HWND Wnd, int Index, LONG_PTR NewLong)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return 0;
    LONG_PTR Old = GetClassLong(Wnd, Index);
    WNDCLASS& C = W->Class->Class;
    switch (Index) {
    case GCL_STYLE:
        C.style = static_cast<UINT>(NewLong);
        break;
    case GCL_WNDPROC:
        C.lpfnWndProc = reinterpret_cast<WNDPROC>(NewLong);
        break;
    case GCL_HCURSOR:
        C.hCursor = reinterpret_cast<HCURSOR>(NewLong);
        break;
    case GCL_HICON:
        C.hIcon = reinterpret_cast<HICON>(NewLong);
        break;
    case GCL_HBRBACKGROUND:
        C.hbrBackground = reinterpret_cast<HBRUSH>(NewLong);
        break;
    default:
        return 0;
    }
    return Old;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExWithProc(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style, int X,
                            int Y, int Width, int Height, HWND Parent, HMENU Menu, HINSTANCE Instance,
                            void* Param, WNDPROC Proc)
{
    auto It = gClasses.find(Lower(ClassName));
    if (It == gClasses.end())
        return nullptr;
    // HWND_MESSAGE and the desktop both mean no parent; message-only status is remembered
    // separately.
    bool MessageOnly = Parent == HWND_MESSAGE;
    if (MessageOnly || IsDesktop(Parent))
        Parent = nullptr;
    if (Parent && !Find(Parent))
        return nullptr;
    // WS_CHILD without a real parent fails, except for message-only windows.
    if ((Style & WS_CHILD) && !Parent && !MessageOnly)
        return nullptr;

    auto Rec = std::make_unique<TWindow>();
    TWindow* W = Rec.get();
    W->Handle = NewHandle();
    W->Class = It->second.get();
    W->Proc = Proc ? Proc : W->Class->Class.lpfnWndProc;
    // Visible, maximised and minimised are stripped here and applied by ShowWindow only after all
    // creation messages.
    W->Style = Style & ~WS_VISIBLE & ~WS_MAXIMIZE & ~WS_MINIMIZE;
    W->ExStyle = ExStyle;
    W->MessageOnly = MessageOnly;
    W->Instance = Instance;
    W->ThreadId = GetCurrentThreadId();
    // One more slot than the whole LONG_PTRs in cbWndExtra: 12 bytes with 8-byte slots gives 2,
    // and a negative size gives 1.
    W->Extra.assign(static_cast<std::size_t>(std::max(0, W->Class->Class.cbWndExtra)) / sizeof(LONG_PTR) + 1,
                    0);
    if ((Style & WS_CHILD) && Parent) {
        W->Parent = Parent;
        W->Menu = Menu;
    } else {
        W->Menu = Menu;
        // A non-child window given a parent is owned by that parent's root, so owners are always
        // top-level.
        if (Parent)
            W->Owner = Root(Parent);
    }
    if (X == CW_USEDEFAULT) {
        // Cascades in steps of 26, wrapping after 8 windows: X and Y run from 26 to 208, and the
        // caller's Y is overridden too.
        int Step = 26 * (gDefaultPlace++ % 8);
        X = 26 + Step;
        Y = 26 + Step;
    }
    // A default width also replaces the given height, giving 600x400.
    if (Width == CW_USEDEFAULT) {
        Width = 600;
        Height = 400;
    }
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    W->Window = Bounds(X, Y, Width, Height);
    // The client is the whole window until WM_NCCALCSIZE narrows it.
    W->Client = Bounds(0, 0, Width, Height);
    W->RestoreRect = W->Window;
    if (Style & WS_HSCROLL)
        W->HScroll.Info.nMax = 100;
    if (Style & WS_VSCROLL)
        W->VScroll.Info.nMax = 100;
    HWND Handle = W->Handle;
    // The window is findable and placed on top of its siblings before any message, so handlers can
    // use its handle.
    gWindows[Handle] = std::move(Rec);
    if (MessageOnly)
        gMessageOnly.insert(gMessageOnly.begin(), Handle);
    else
        RaiseInSiblings(W, HWND_TOP);

    CREATESTRUCT CS;
    CS.lpCreateParams = Param;
    CS.hInstance = Instance;
    CS.hMenu = Menu;
    CS.hwndParent = Parent;
    CS.x = X;
    CS.y = Y;
    CS.cx = Width;
    CS.cy = Height;
    CS.style = static_cast<LONG>(Style);
    CS.lpszName = WindowName;
    CS.lpszClass = ClassName;
    CS.dwExStyle = ExStyle;

    if (!W->Parent && !MessageOnly) {
        MINMAXINFO MMI;
        SendMessage(Handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MMI));
    }
    // A handler may have destroyed the window; each later step looks it up again instead of
    // trusting W.
    if (!Find(Handle))
        return nullptr;
    // A zero result from WM_NCCREATE destroys the window and fails creation.
    if (!SendMessage(Handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&CS))) {
        DestroyWindow(Handle);
        return nullptr;
    }
    if (TWindow* X2 = Find(Handle)) {
        // WM_NCCALCSIZE gets the whole window in window coordinates, and the result is clamped so
        // the client never has a negative size.
        RECT R = Bounds(0, 0, X2->Width(), X2->Height());
        SendMessage(Handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&R));
        if ((X2 = Find(Handle))) {
            R.right = std::max(R.left, R.right);
            R.bottom = std::max(R.top, R.bottom);
            X2->Client = R;
        }
    }
    // A WM_CREATE result of -1 destroys the window and fails creation.
    if (!Find(Handle) || SendMessage(Handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&CS)) == -1) {
        DestroyWindow(Handle);
        return nullptr;
    }
    W = Find(Handle);
    if (!W)
        return nullptr;
    W->Created = true;
    if (W->Parent && !(W->ExStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(W->Parent, WM_PARENTNOTIFY,
                    MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<std::uintptr_t>(Menu))),
                    reinterpret_cast<LPARAM>(Handle));
    if ((W = Find(Handle))) {
        SendMessage(Handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(W->ClientWidth(), W->ClientHeight()));
        if ((W = Find(Handle))) {
            // A child reports its client origin relative to the parent's client area; a top-level
            // window reports it in screen coordinates.
            QPoint CO = W->Parent ? QPoint(W->Window.left + W->Client.left, W->Window.top + W->Client.top)
                                  : ClientOrigin(W);
            SendMessage(Handle, WM_MOVE, 0, PointToLParam(CO.x(), CO.y()));
        }
    }
    if (!Find(Handle))
        return nullptr;
    InvalidateWhole(Find(Handle), true, true);
    // Children and WS_EX_NOACTIVATE windows are shown without activation.
    if (Style & WS_VISIBLE) {
        if (Style & WS_MAXIMIZE)
            ShowWindow(Handle, SW_SHOWMAXIMIZED);
        else if (Style & WS_MINIMIZE)
            ShowWindow(Handle, SW_SHOWMINIMIZED);
        else
            ShowWindow(Handle, (Style & WS_CHILD) || (ExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    }
    // Returns null if a handler destroyed the window while it was being shown.
    return Find(Handle) ? Handle : nullptr;
}

HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param)
{
    return CreateWindowExWithProc(ExStyle, ClassName, WindowName, Style, X, Y, Width, Height, Parent, Menu,
                                  Instance, Param, nullptr);
}

namespace {

void SendDestroy(HWND Wnd)
{
    SendMessage(Wnd, WM_DESTROY, 0, 0);
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    // Copied because handlers may change the child list. Children are marked Destroying first, so
    // a DestroyWindow on them from a handler returns FALSE.
    std::vector<HWND> Kids = W->Children;
    for (HWND K : Kids)
        if (TWindow* KW = Find(K)) {
            KW->Destroying = true;
            SendDestroy(K);
        }
}

// Children are finished before their parent, so WM_NCDESTROY runs from the leaves up, and the
// cleanup hooks run before each window's own WM_NCDESTROY.
void SendNcDestroy(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return;
    std::vector<HWND> Kids = W->Children;
    for (HWND K : Kids)
        SendNcDestroy(K);
    WindowDestroyed(Wnd);
    ForgetWindowDCs(Wnd);
    CaretWindowGone(Wnd);
    SendMessage(Wnd, WM_NCDESTROY, 0, 0);
    W = Find(Wnd);
    if (!W)
        return;
    DestroyHost(W);
    // Leaving the sibling list also removes the window from its parent's Children, which is why
    // the caller iterates over a copy.
    if (std::vector<HWND>* List = SiblingList(W))
        RemoveFrom(*List, Wnd);
    auto It = gWindows.find(Wnd);
    // The record moves to the graveyard rather than being freed, so the TWindow stays valid until
    // DestroyGraveyard.
    gGraveyard.push_back(std::move(It->second));
    gWindows.erase(It);
}

} // namespace

BOOL DestroyWindow(HWND Wnd)
{
    TWindow* W = Find(Wnd);
    // Destroying guards against re-entry: a second call during destruction returns FALSE.
    if (!W || W->Destroying)
        return FALSE;
    W->Destroying = true;
    // Owned windows go first.
    std::vector<HWND> Owned;
    // Only the top-level list is scanned, since only non-child windows get an owner.
    for (HWND H : gTopLevels)
        if (TWindow* X = Find(H); X && X->Owner == Wnd)
            Owned.push_back(H);
    for (HWND H : Owned)
        DestroyWindow(H);
    if (!(W = Find(Wnd)))
        return TRUE;
    // The parent is not notified when it is itself being destroyed.
    if (W->Parent && !(W->ExStyle & WS_EX_NOPARENTNOTIFY) && !Find(W->Parent)->Destroying)
        SendMessage(W->Parent, WM_PARENTNOTIFY,
                    MAKEWPARAM(WM_DESTROY, static_cast<WORD>(reinterpret_cast<std::uintptr_t>(W->Menu))),
                    reinterpret_cast<LPARAM>(Wnd));
    // A visible window is hidden first, without activating anything.
    if ((W = Find(Wnd)) && (W->Style & WS_VISIBLE))
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Find(Wnd))
        return TRUE;
    WindowHidden(Wnd);
    SendDestroy(Wnd);
    SendNcDestroy(Wnd);
    SyncAttachedWidgets();
    return TRUE;
}

BOOL IsWindow(HWND Wnd)
{
    // The desktop handle counts as a window, although it has no record.
    return Find(Wnd) != nullptr || IsDesktop(Wnd);
}

// ---------------------------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLong(HWND Wnd, int Index)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return 0;
    switch (Index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(W->Proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(W->Instance);
    case GWL_HWNDPARENT:
        // Children report their parent, other windows their owner.
        return reinterpret_cast<LONG_PTR>(W->Parent ? W->Parent : W->Owner);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(W->Style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(W->ExStyle);
    case GWL_USERDATA:
        return W->UserData;
    case GWL_ID:
        // The id and the menu share one field.
        return reinterpret_cast<LONG_PTR>(W->Menu);
    default:
        // A non-negative index is a byte offset rounded down to its slot: with 8-byte slots, 8 and
        // 12 both read slot 1.
        if (Index >= 0 && static_cast<std::size_t>(Index) / sizeof(LONG_PTR) < W->Extra.size())
            return W->Extra[static_cast<std::size_t>(Index) / sizeof(LONG_PTR)];
        return 0;
    }
}

LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR NewLong)
{
    TWindow* W = Find(Wnd);
    if (!W)
        return 0;
    // The old value is read first, so every successful branch returns what was stored before.
    LONG_PTR Old = GetWindowLong(Wnd, Index);
    switch (Index) {
    case GWL_WNDPROC:
        W->Proc = reinterpret_cast<WNDPROC>(NewLong);
        break;
    case GWL_HINSTANCE:
        W->Instance = reinterpret_cast<HINSTANCE>(NewLong);
        break;
    case GWL_HWNDPARENT:
        // Only non-child windows take a new owner, always the root of the given handle; a null
        // handle clears the owner.
        if (!W->Parent)
            W->Owner = Root(reinterpret_cast<HWND>(NewLong));
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // Handlers of WM_STYLECHANGING may rewrite styleNew, and the rewritten value is what gets
        // stored.
        STYLESTRUCT SS{static_cast<DWORD>(Old), static_cast<DWORD>(NewLong)};
        SendMessage(Wnd, WM_STYLECHANGING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&SS));
        if (!(W = Find(Wnd)))
            return Old;
        bool WasShown = IsShown(W);
        if (Index == GWL_STYLE)
            W->Style = SS.styleNew;
        else
            W->ExStyle = SS.styleNew;
        SendMessage(Wnd, WM_STYLECHANGED, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&SS));
        if ((W = Find(Wnd))) {
            // Only a change in shown state leads to hiding or a whole invalidation, and only
            // top-level windows sync their host.
            if (WasShown != IsShown(W)) {
                if (!IsShown(W))
                    WindowHidden(Wnd);
                else
                    InvalidateWhole(W, true, true);
                if (!W->Parent)
                    SyncHost(W);
                SyncAttachedWidgets();
            }
            // WindowDisabled runs only when WS_DISABLED is newly set, not when it is cleared.
            if (Index == GWL_STYLE && (SS.styleOld ^ SS.styleNew) & WS_DISABLED &&
                (SS.styleNew & WS_DISABLED))
                WindowDisabled(Wnd);
        }
        break;
    }
    case GWL_USERDATA:
        W->UserData = NewLong;
        break;
    case GWL_ID:
        W->Menu = reinterpret_cast<HMENU>(NewLong);
        break;
    default:
        if (Index >= 0 && static_cast<std::size_t>(Index) / sizeof(LONG_PTR) < W->Extra.size())
            W->Extra[static_cast<std::size_t>(Index) / sizeof(LONG_PTR)] = NewLong;
        else
            return 0;
    }
    return Old;
}

BOOL SetWindowText(HWND Wnd, const char* Text)
{
    if (!Find(Wnd))
        return FALSE;
    // Null text is sent as an empty string; the result is TRUE when the handler returns nonzero.
    return SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text ? Text : "")) != 0;
}

int GetWindowText(HWND Wnd, char* Text, int MaxCount)
{
    if (!Find(Wnd) || !Text || MaxCount <= 0)
        return 0;
    // MaxCount goes to WM_GETTEXT as the buffer size, terminator included.
    return static_cast<int>(
        SendMessage(Wnd, WM_GETTEXT, static_cast<WPARAM>(MaxCount), reinterpret_cast<LPARAM>(Text)));
}

int GetWindowTextLength(HWND Wnd)
{
    if (!Find(Wnd))
        return 0;
    return static_cast<int>(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0));
}

std::string GetWindowTextString(HWND Wnd)
{
    int N = GetWindowTextLength(Wnd);
    if (N <= 0)
        return {};
    // One extra char leaves room for the terminator; the result is then trimmed to what was
    // actually copied, never more than N.
    std::string S(static_cast<std::size_t>(N) + 1, '\0');
    int Got = GetWindowText(Wnd, S.data(), N + 1);
    S.resize(static_cast<std::size_t>(std::max(0, std::min(Got, N))));
    return S;
}

BOOL SetProp(HWND Wnd, const char* Name, HANDLE Data)
{
    TWindow* W = Find(Wnd);
    if (!W || !Name)
        return FALSE;
    // Property names are case-insensitive; integer names become "#" plus their decimal value, so
    // the atom 5 and the string "#5" share one key.
    std::string Key = Lower(
        IS_INTRESOURCE(Name) ? ("#" + std::to_string(reinterpret_cast<std::uintptr_t>(Name))).c_str() : Name);
    // Setting an existing name replaces its value instead of adding a second entry.
    for (auto& P : W->Props)
        if (P.first == Key) {
            P.second = Data;
            return TRUE;
        }
    W->Props.emplace_back(Key, Data);
    return TRUE;
}

HANDLE GetProp(HWND Wnd, const char* Name)
{
    TWindow* W = Find(Wnd);
    if (!W || !Name)
        return nullptr;
    std::string Key = Lower(
        IS_INTRESOURCE(Name) ? ("#" + std::to_string(reinterpret_cast<std::uintptr_t>(Name))).c_str() : Name);
    for (auto& P : W->Props)
        if (P.first == Key)
            return P.second;
    return nullptr;
}

HANDLE RemoveProp(HWND Wnd, const char* Name)
{
    TWindow* W = Find(Wnd);
    if (!W || !Name)
        return nullptr;
    std::string Key = Lower(
        IS_INTRESOURCE(Name) ? ("#" + std::to_string(reinterpret_cast<std::uintptr_t>(Name))).c_str() : Name);
    // Returns the removed handle, or null when no property has that name.
    for (auto It = W->Props.begin(); It != W->Props.end(); ++It)
        if (It->first == Key) {
            HANDLE D = It->second;
            W->Props.erase(It);
            return D;
        }
    return nullptr;
}
