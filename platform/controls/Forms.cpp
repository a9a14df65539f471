/*
 * Forms built on the window host: their frame styles and placement, showing and hiding, closing
 * and a modal loop, focus and activation bookkeeping, a menu bar the form paints into its own
 * frame, and multiple-document frames with their document lists. Every form joins the single
 * TScreen in its constructor and leaves it in its destructor; WM_ACTIVATE reaches the screen
 * through FormActivated, which tracks the active form and sends CM_ACTIVATE and CM_DEACTIVATE. A
 * frame keeps FMDIChildren with the active document in front and each document keeps FMDIFrame;
 * AddMDIChild, RemoveMDIChild and ActivateMDIChild keep both in step and end in
 * MDIChildListChanged, which rebuilds the window menu, the title and the screen's active custom
 * form. The menu bar is drawn after each default frame paint, and presses on its band are routed
 * to TrackMenuBarItem or to the maximised document's buttons.
 */
#include "platform/controls/Forms.h"

#include "platform/controls/Dialogs.h"

#include "platform/classes/FormReader.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Resources.h"
#include "platform/qt/WinHost.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Class name of the plain client window a frame hosts its documents in; CreateWnd registers it on
// first use.
const char* const MDIClientClass = "TWMDIClient";

// One round of the message loop when no application object is installed (controls alone).
void PumpOneMessage()
{
    // With an application host installed, the host runs the round; the raw GetMessage loop below
    // serves only controls used alone.
    if (TApplicationHost* Host = ApplicationHost()) {
        Host->HandleMessage();
        return;
    }
    MSG Msg;
    if (GetMessage(&Msg, nullptr, 0, 0)) {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
    } else {
        // On WM_QUIT the quit is posted again for an outer loop and EAbort unwinds the caller,
        // whose catch cleans up and rethrows.
        PostQuitMessage(static_cast<int>(Msg.wParam));
        throw EAbort("quit");
    }
}

bool HostTerminated()
{
    TApplicationHost* Host = ApplicationHost();
    return Host && Host->Terminated();
}

// Width of a minimised document's title strip, used when ArrangeIcons lays minimised documents
// out.
int MinimizedWidth()
{
    return 160;
}
int MinimizedHeight()
{
    // A minimised document's height is one caption plus its top and bottom frame.
    return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
}

} // namespace

TCustomForm* GetParentForm(TControl* Control)
{
    if (!Control)
        return nullptr;
    // Walks to the outermost parent; the result is null when that outermost control is not a form.
    while (Control->Parent())
        Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

// ---- TCustomForm ------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    // fsCreating stays set until InitInheritedComponent or ReadDescription clears it after the
    // description is read.
    FormState.Include(fsCreating);
    FVisible = false;
    FColor = clBtnFace;
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
    ControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FCanvas = new TControlCanvas();
    FCanvas->SetControl(this);
    // Every form enters the screen's list here, so the list order is the order forms were
    // constructed; the destructor removes it again.
    ScreenInstance()->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    Destroying();
    // DoDestroy is guarded by FDestroyCalled, so OnDestroy runs once even after BeforeDestruction
    // already ran it on the Release path.
    DoDestroy();
    if (FMDIFrame)
        FMDIFrame->RemoveMDIChild(this);
    // Documents outliving the frame lose their frame pointer first, so their DestroyWnd does not
    // call RemoveMDIChild on this frame while it is iterated and torn down.
    for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren)) {
        Child->FMDIFrame = nullptr;
        Child->DestroyHandle();
    }
    FMDIChildren.clear();
    // RemoveForm also clears the screen's active form, active custom form and active control where
    // they point into this form.
    ScreenInstance()->RemoveForm(this);
    DestroyComponents();
    FCanvas->FreeHandle();
    delete FCanvas;
    FCanvas = nullptr;
    if (FHandle)
        DestroyHandle();
}

void TCustomForm::InitInheritedComponent()
{
    // Nothing runs once DoCreate has, so a second call neither reads the resource again nor fires
    // OnCreate twice.
    if (FCreateCalled)
        return;
    std::string Cls = ClassName();
    // A resource is read only for derived classes that have a form resource under their class
    // name; the plain form classes get none.
    if (!SameText(Cls, "TForm") && !SameText(Cls, "TCustomForm") && ResourceExists(ResourceType::Form, Cls))
        ReadForm(this, LoadResourceForm(Cls), Cls + ".form");
    FormState.Exclude(fsCreating);
    DoCreate();
    // Visible set by the description was not acted on while loading, so the form is shown now.
    if (FVisible)
        UpdateShowing();
}

void TCustomForm::ReadDescription(const std::string& Text)
{
    ReadForm(this, Text, ClassName() + ".form");
    FormState.Exclude(fsCreating);
    // The given description is always read, but OnCreate fires only if DoCreate has not run yet.
    if (!FCreateCalled)
        DoCreate();
    if (FVisible)
        UpdateShowing();
}

void TCustomForm::BeforeDestruction()
{
    // Lets CMRelease fire OnDestroy before deleting; the destructor's own DoDestroy call then
    // finds FDestroyCalled set and does nothing.
    DoDestroy();
}

void TCustomForm::DoCreate()
{
    FCreateCalled = true;
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (FDestroyCalled)
        return;
    FDestroyCalled = true;
    if (OnDestroy)
        SafeCall(this, [&] { OnDestroy(this); });
}

void TCustomForm::Loaded()
{
    TScrollingWinControl::Loaded();
    // Client sizes read from a description wait until loading ends, when border style and menu are
    // known; -1 marks that none is pending.
    if (FPendingClientWidth >= 0)
        SetClientWidth(FPendingClientWidth);
    if (FPendingClientHeight >= 0)
        SetClientHeight(FPendingClientHeight);
    FPendingClientWidth = FPendingClientHeight = -1;
}

void TCustomForm::FrameStyles(DWORD& Style, DWORD& ExStyle) const
{
    // WS_CLIPCHILDREN is always set; the border style adds caption and frame bits and narrows the
    // icons. Example: bsDialog with system menu, minimise and help keeps only system menu and
    // help, so WS_SYSMENU and WS_EX_CONTEXTHELP are set but no minimise box.
    Style = WS_CLIPCHILDREN;
    ExStyle = 0;
    TBorderIcons Icons = FBorderIcons;
    switch (FBorderStyle) {
    case bsNone:
        if (FFormStyle != fsMDIChild)
            Style |= WS_POPUP;
        Icons = TBorderIcons{};
        break;
    case bsSingle:
        Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
        Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Style |= WS_POPUP | WS_CAPTION;
        ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        Icons = Icons * TBorderIcons{biSystemMenu, biHelp};
        break;
    case bsToolWindow:
        Style |= WS_CAPTION;
        ExStyle |= WS_EX_TOOLWINDOW;
        Icons = Icons * TBorderIcons{biSystemMenu};
        break;
    case bsSizeToolWin:
        Style |= WS_CAPTION | WS_THICKFRAME;
        ExStyle |= WS_EX_TOOLWINDOW;
        Icons = Icons * TBorderIcons{biSystemMenu};
        break;
    }
    // The minimise, maximise and help boxes exist only alongside a system menu; help needs the
    // dialog style as well.
    if (Icons.Contains(biSystemMenu)) {
        Style |= WS_SYSMENU;
        if (Icons.Contains(biMinimize))
            Style |= WS_MINIMIZEBOX;
        if (Icons.Contains(biMaximize))
            Style |= WS_MAXIMIZEBOX;
        if (Icons.Contains(biHelp) && FBorderStyle == bsDialog)
            ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (FFormStyle == fsStayOnTop)
        ExStyle |= WS_EX_TOPMOST;
    if (FFormStyle == fsMDIChild) {
        // A document is a child of the frame's client window, so a popup bit set by bsNone or
        // bsDialog is taken out again.
        Style |= WS_CHILD | WS_CLIPSIBLINGS;
        Style &= ~WS_POPUP;
        ExStyle |= WS_EX_MDICHILD;
    }
}

TCustomForm* TCustomForm::FindMDIFrame() const
{
    // A main form that is a frame is preferred; otherwise the first frame in the screen's list,
    // and null when no frame exists.
    if (TApplicationHost* Host = ApplicationHost())
        if (TCustomForm* Main = Host->MainForm(); Main && Main != this && Main->FFormStyle == fsMDIForm)
            return Main;
    TScreen* S = ScreenInstance();
    for (int I = 0; I < S->FormCount(); ++I)
        if (TCustomForm* F = S->Forms(I); F != this && F->FFormStyle == fsMDIForm)
            return F;
    return nullptr;
}

void TCustomForm::CreateParams(TCreateParams& Params)
{
    TScrollingWinControl::CreateParams(Params);
    FrameStyles(Params.Style, Params.ExStyle);
    if (!FEnabled)
        Params.Style |= WS_DISABLED;
    // Forms start without an owner; the cases below give documents their parent and other forms
    // the main form as owner.
    Params.WndParent = nullptr;
    if (FFormStyle == fsMDIChild) {
        TCustomForm* Frame = FindMDIFrame();
        // A document cannot be made without a frame; EInvalidOperation is thrown before any window
        // exists.
        if (!Frame)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        // The frame's window is made first so its client window exists to parent the document.
        Frame->HandleNeeded();
        Params.WndParent = Frame->FClientHandle;
    } else if (TApplicationHost* Host = ApplicationHost()) {
        // Other forms stay above the main form (they are owned by it).
        TCustomForm* Main = Host->MainForm();
        // A main form without a window yet cannot own; UpdateShowing sets the owner once both
        // windows exist.
        if (Main && Main != this && Main->HandleAllocated())
            Params.WndParent = Main->FHandle;
    }
    Params.ClassStyle = CS_DBLCLKS;
    // Documents carry no menu of their own; the frame's menu bar serves them.
    if (FMenu && FFormStyle != fsMDIChild)
        Params.Menu = FMenu->Handle();
    if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
        if (FFormStyle != fsMDIChild) {
            // CW_USEDEFAULT lets the desktop choose the place; documents are placed by PlaceForm's
            // cascading step instead.
            Params.X = CW_USEDEFAULT;
            Params.Y = CW_USEDEFAULT;
        }
    }
}

void TCustomForm::CreateWnd()
{
    // PlaceForm runs once per form before its first window, so a recreated window keeps its
    // position instead of being centred again.
    if (!FPlaced)
        PlaceForm();
    TScrollingWinControl::CreateWnd();
    if (FFormStyle == fsMDIForm && !FClientHandle) {
        WNDCLASS Existing;
        // The client class is registered once per process; later frames reuse it.
        if (!GetClassInfo(nullptr, MDIClientClass, &Existing)) {
            WNDCLASS WC;
            WC.lpfnWndProc = &::DefWindowProc;
            // A class background given as a system colour index plus one paints in that colour.
            WC.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
            WC.hCursor = LoadCursor(nullptr, IDC_ARROW);
            WC.lpszClassName = MDIClientClass;
            RegisterClass(&WC);
        }
        RECT R;
        GetClientRect(FHandle, &R);
        // The client window first covers the frame's whole client area; Realign then shrinks it,
        // through AlignControls, to what aligned controls leave.
        FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, MDIClientClass, "",
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                       R.right, R.bottom, FHandle, nullptr, nullptr, nullptr);
        Realign();
    }
    if (FFormStyle == fsMDIChild) {
        // The document links into its frame only after its own window exists.
        FMDIFrame = FindMDIFrame();
        if (FMDIFrame)
            FMDIFrame->AddMDIChild(this);
    }
    if (FMenu) {
        FMenu->SetWindowHandle(FHandle);
        ::SetMenu(FHandle, FMenu->Handle());
    }
}

void TCustomForm::DestroyWnd()
{
    // The document unlinks from its frame before its window goes, so the frame never activates a
    // document without a window.
    if (FMDIFrame) {
        FMDIFrame->RemoveMDIChild(this);
        FMDIFrame = nullptr;
    }
    // Copied because each document's DestroyWnd removes it from FMDIChildren during the loop.
    for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren))
        Child->DestroyHandle();
    if (FHandle && FMenu)
        ::SetMenu(FHandle, nullptr);
    // The client window is a child of the frame and goes with the frame's window; only the stored
    // handle is cleared.
    FClientHandle = nullptr;
    TScrollingWinControl::DestroyWnd();
}

void TCustomForm::PlaceForm()
{
    FPlaced = true;
    int X = FLeft, Y = FTop;
    switch (FPosition) {
    case poScreenCenter:
        // Example: a 1024 pixel wide screen and a 320 pixel form give X = (1024 - 320) / 2 = 352.
        X = (ScreenInstance()->Width() - FWidth) / 2;
        Y = (ScreenInstance()->Height() - FHeight) / 2;
        break;
    case poMainFormCenter:
        if (TApplicationHost* Host = ApplicationHost();
            Host && Host->MainForm() && Host->MainForm() != this) {
            TCustomForm* Main = Host->MainForm();
            X = Main->Left() + (Main->Width() - FWidth) / 2;
            Y = Main->Top() + (Main->Height() - FHeight) / 2;
        } else {
            X = (ScreenInstance()->Width() - FWidth) / 2;
            Y = (ScreenInstance()->Height() - FHeight) / 2;
        }
        break;
    case poDefault:
    case poDefaultPosOnly:
        if (FFormStyle == fsMDIChild) {
            // Each new document window steps down and right from the last one.
            TCustomForm* Frame = FindMDIFrame();
            // N counts documents already open; with a step of 25 and 9 open, 9 % 8 = 1 puts the
            // new one at (25, 25), so offsets repeat every eight documents.
            int N = Frame ? Frame->MDIChildCount() : 0;
            int Step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            X = (N % 8) * Step;
            Y = (N % 8) * Step;
        }
        break;
    default:
        break;
    }
    if (FPosition == poScreenCenter || FPosition == poMainFormCenter) {
        // A centred form larger than the screen or main form is clamped to 0, so its caption stays
        // reachable.
        X = std::max(0, X);
        Y = std::max(0, Y);
    }
    FLeft = X;
    FTop = Y;
}

TRect TCustomForm::ClientRect() const
{
    // Before a window exists, the client size is derived from the frame the current styles would
    // give.
    if (FHandle)
        return TScrollingWinControl::ClientRect();
    DWORD Style, ExStyle;
    FrameStyles(Style, ExStyle);
    RECT R{0, 0, 0, 0};
    // Example: width 320 with a frame adding 16 pixels across gives client width 304; a form
    // smaller than its frame yields 0, not a negative size.
    AdjustWindowRectEx(&R, Style, FMenu != nullptr, ExStyle);
    int W = FWidth - (R.right - R.left);
    int H = FHeight - (R.bottom - R.top);
    return Rect(0, 0, std::max(0, W), std::max(0, H));
}

void TCustomForm::SetClientWidth(int Value)
{
    if (ComponentState().Contains(csLoading)) {
        // While loading, the value is kept and applied in Loaded, once the border and menu that
        // decide the frame size are known.
        FPendingClientWidth = Value;
        return;
    }
    TScrollingWinControl::SetClientWidth(Value);
}

void TCustomForm::SetClientHeight(int Value)
{
    if (ComponentState().Contains(csLoading)) {
        FPendingClientHeight = Value;
        return;
    }
    TScrollingWinControl::SetClientHeight(Value);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect)
{
    TScrollingWinControl::AlignControls(AControl, Rect);
    // The frame's client window takes the space aligned controls leave and goes to the bottom of
    // the z-order, so toolbars aligned in the frame stay above it.
    if (FClientHandle)
        SetWindowPos(FClientHandle, HWND_BOTTOM, Rect.left, Rect.top,
                     std::max(0, int(Rect.right - Rect.left)), std::max(0, int(Rect.bottom - Rect.top)),
                     SWP_NOACTIVATE);
}

void TCustomForm::SizeChanged()
{
    TScrollingWinControl::SizeChanged();
    // A maximised document window follows the frame's client area.
    for (TCustomForm* Child : FMDIChildren)
        if (Child->FWindowState == wsMaximized)
            Child->ApplyWindowState();
}

void TCustomForm::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // Dialog and tool window styles keep only the system menu and help icons in the stored set.
    if (FBorderStyle == bsDialog || FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        FBorderIcons = FBorderIcons * TBorderIcons{biSystemMenu, biHelp};
    // Frame style bits take effect only on a new window, so the window is made again.
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value)
{
    if (FBorderIcons == Value)
        return;
    FBorderIcons = Value;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    if (FFormStyle == Value)
        return;
    // Switching into or out of a document or frame role changes parent and owner, which a live
    // window cannot take, so the handle is destroyed and UpdateShowing runs under the new style.
    if (FHandle &&
        (Value == fsMDIChild || FFormStyle == fsMDIChild || Value == fsMDIForm || FFormStyle == fsMDIForm)) {
        DestroyHandle();
        FFormStyle = Value;
        UpdateShowing();
        return;
    }
    FFormStyle = Value;
    if (FHandle) {
        // Other changes only move the window into or out of the topmost band, without moving,
        // sizing or activating it.
        SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    if (FWindowState == Value)
        return;
    FWindowState = Value;
    // While hidden or loading the state is only stored; UpdateShowing applies it when the form is
    // shown.
    if (FShowing && !ComponentState().Contains(csLoading))
        ApplyWindowState();
}

void TCustomForm::ApplyWindowState()
{
    if (!FHandle)
        return;
    if (FFormStyle == fsMDIChild && FMDIFrame) {
        // Document windows are laid out inside the frame's client window.
        RECT R;
        GetClientRect(FMDIFrame->FClientHandle, &R);
        if (FWindowState == wsNormal) {
            // Restoring uses the saved bounds when some were saved (a positive width), then
            // forgets them.
            if (FNormalBounds.right > FNormalBounds.left)
                SetBoundsRect(FNormalBounds);
            FNormalBounds = TRect{};
        } else {
            // Bounds are saved only on leaving the normal state, so going from minimised to
            // maximised keeps the original normal bounds.
            if (FNormalBounds.right <= FNormalBounds.left)
                FNormalBounds = BoundsRect();
            if (FWindowState == wsMaximized) {
                // The client area fills the frame's: caption and borders lie outside, clipped.
                RECT WR, CR;
                GetWindowRect(FHandle, &WR);
                GetClientRect(FHandle, &CR);
                POINT C{0, 0};
                ::ClientToScreen(FHandle, &C);
                // Frame thickness per side. Example: window left at 100 and client origin at 104
                // give Left = 4, so the document is placed 4 pixels left of the client window's
                // origin and its client area starts exactly there.
                const int Left = C.x - WR.left, Top = C.y - WR.top;
                const int Right = WR.right - (C.x + CR.right), Bottom = WR.bottom - (C.y + CR.bottom);
                SetBounds(R.left - Left, R.top - Top, R.right - R.left + Left + Right,
                          R.bottom - R.top + Top + Bottom);
            } else {
                // A minimised document joins the icon rows ArrangeIcons lays along the bottom of
                // the client window.
                FMDIFrame->ArrangeIcons();
            }
        }
        // The frame's menu bar shows or drops the document's buttons, its title the caption.
        if (FMDIFrame->FHandle)
            RedrawWindow(FMDIFrame->FHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        FMDIFrame->ShowMDIFrameTitle();
        return;
    }
    // Top-level forms let the desktop change state; the resulting bounds are read back afterwards.
    switch (FWindowState) {
    case wsNormal:
        ShowWindow(FHandle, SW_RESTORE);
        break;
    case wsMinimized:
        ShowWindow(FHandle, SW_MINIMIZE);
        break;
    case wsMaximized:
        ShowWindow(FHandle, SW_MAXIMIZE);
        break;
    }
    UpdateBoundsFromWindow();
}

void TCustomForm::SetMenu(TMainMenu* Value)
{
    if (FMenu == Value)
        return;
    // Free notifications move with the menu, so Notification clears FMenu if the menu component is
    // destroyed.
    if (FMenu)
        RemoveFreeNotification(FMenu);
    FMenu = Value;
    if (Value)
        FreeNotification(Value);
    // A document's menu is not attached to its window; Realign follows because a menu bar changes
    // the client height.
    if (FHandle && FFormStyle != fsMDIChild) {
        if (Value)
            Value->SetWindowHandle(FHandle);
        ::SetMenu(FHandle, Value ? Value->Handle() : nullptr);
        Realign();
    }
}

std::vector<std::pair<TMenuItem*, TRect>> TCustomForm::MenuBarLayout()
{
    std::vector<std::pair<TMenuItem*, TRect>> Result;
    // Empty when there is no menu, no window, or the form is a document.
    if (!FMenu || !FHandle || FFormStyle == fsMDIChild)
        return Result;
    RECT WR;
    GetWindowRect(FHandle, &WR);
    POINT C{0, 0};
    ::ClientToScreen(FHandle, &C);
    // The band is the SM_CYMENU rows just above the client area; coordinates are relative to the
    // window's top-left corner.
    int Bottom = C.y - WR.top;
    int Top = Bottom - GetSystemMetrics(SM_CYMENU);
    int X = C.x - WR.left;
    TBitmap Measure(1, 1);
    TCanvas* Canvas = Measure.Canvas();
    TMenuItem* Root = FMenu->Items();
    for (int I = 0; I < Root->Count(); ++I) {
        TMenuItem* Item = Root->Items(I);
        if (!Item->Visible())
            continue;
        // Each entry is its text width plus 14: 7 pixels on each side, matching the 7 pixel offset
        // PaintMenuBar draws the text at. The text is measured on a 1 by 1 bitmap's canvas.
        int W = Canvas->TextWidth(StripHotkey(Item->Caption())) + 14;
        Result.emplace_back(Item, Rect(X, Top, X + W, Bottom));
        X += W;
    }
    return Result;
}

std::vector<std::pair<UINT, TRect>> TCustomForm::MenuBarButtons()
{
    std::vector<std::pair<UINT, TRect>> Result;
    TCustomForm* Child = FFormStyle == fsMDIForm ? ActiveMDIChild() : nullptr;
    // Buttons exist only on a frame whose active document is maximised and which has a menu and a
    // window.
    if (!Child || Child->FWindowState != wsMaximized || !FMenu || !FHandle)
        return Result;
    RECT WR;
    GetWindowRect(FHandle, &WR);
    POINT C{0, 0};
    ::ClientToScreen(FHandle, &C);
    const int Bottom = C.y - WR.top;
    const int Top = Bottom - GetSystemMetrics(SM_CYMENU) + 2;
    // Example: a 20 pixel band gives Top = Bottom - 18, H = max(4, 16) = 16 and W = 18.
    const int H = std::max(4, Bottom - Top - 2), W = H + 2;
    // From the right: close, then restore and minimise side by side a little apart from it.
    int X = C.x - WR.left + ClientWidth() - 2;
    for (UINT Cmd : {UINT(SC_CLOSE), UINT(SC_RESTORE), UINT(SC_MINIMIZE)}) {
        X -= W;
        // Each button is inserted at the front, so the result runs left to right as minimise,
        // restore, close, with a 2 pixel gap left of close.
        Result.insert(Result.begin(), {Cmd, Rect(X, Top, X + W, Top + H)});
        if (Cmd == SC_CLOSE)
            X -= 2;
    }
    return Result;
}

void TCustomForm::PaintMenuBar()
{
    auto Layout = MenuBarLayout();
    if (Layout.empty())
        return;
    // A window DC reaches the non-client area where the band lies; it is released at the end.
    HDC DC = GetWindowDC(FHandle);
    if (!DC)
        return;
    {
        // The canvas lives in its own scope and is detached from the DC before it is destroyed, so
        // only ReleaseDC releases the DC.
        TCanvas Canvas;
        Canvas.SetHandle(DC);
        Canvas.Brush()->SetStyle(bsClear);
        for (auto& [Item, R] : Layout) {
            std::string Text = StripHotkey(Item->Caption());
            Canvas.Font()->SetColor(Item->Enabled() ? clMenuText : clGrayText);
            int TextY = R.top + (R.bottom - R.top - Canvas.TextHeight("Wg")) / 2;
            Canvas.TextOut(R.left + 7, TextY, Text);
            // The accelerator letter is underlined.
            const std::string& Cap = Item->Caption();
            std::size_t Amp = Cap.find('&');
            // Only the first ampersand is looked at; a doubled one stands for a literal ampersand
            // and draws no underline.
            if (Amp != std::string::npos && Amp + 1 < Cap.size() && Cap[Amp + 1] != '&') {
                std::string Before = StripHotkey(Cap.substr(0, Amp));
                // The underline starts after the width of the text before the ampersand, measured
                // with hotkeys stripped as drawn, and spans the one letter after it.
                int X0 = R.left + 7 + Canvas.TextWidth(Before);
                int X1 = X0 + Canvas.TextWidth(std::string(1, Cap[Amp + 1]));
                int LineY = TextY + Canvas.TextHeight("Wg") - 1;
                Canvas.Pen()->SetColor(Canvas.Font()->Color());
                Canvas.MoveTo(X0, LineY);
                Canvas.LineTo(X1, LineY);
            }
        }
        Canvas.SetHandle(nullptr);
    }
    // The maximised document's own buttons, which its hidden caption would carry.
    for (auto& [Cmd, R] : MenuBarButtons()) {
        RECT Box{R.left, R.top, R.right, R.bottom};
        DrawFrameControl(DC, &Box, DFC_CAPTION,
                         Cmd == SC_CLOSE     ? DFCS_CAPTIONCLOSE
                         : Cmd == SC_RESTORE ? DFCS_CAPTIONRESTORE
                                             : DFCS_CAPTIONMIN);
    }
    ReleaseDC(FHandle, DC);
}

void TCustomForm::TrackMenuBarItem(TMenuItem* Item)
{
    if (!Item || !FMenu || !Item->Enabled())
        return;
    // An entry without a drop-down is clicked at once.
    if (Item->Count() == 0) {
        Item->Click();
        return;
    }
    RECT WR;
    GetWindowRect(FHandle, &WR);
    for (auto& [I, R] : MenuBarLayout()) {
        if (I != Item)
            continue;
        // The bar's entry is highlighted while its menu is open: its hint shows until an item
        // of the menu is.
        const std::vector<TMenuEntryInfo> Bar = GetMenuEntries(FMenu->Handle());
        for (std::size_t Pos = 0; Pos < Bar.size(); ++Pos)
            if (Bar[Pos].SubMenu && Bar[Pos].SubMenu == Item->Handle())
                MenuSelectEntry(FHandle, FMenu->Handle(), static_cast<int>(Pos));
        // TPM_RETURNCMD returns the chosen command instead of posting it; the menu opens below the
        // entry, converted to screen coordinates by adding the window rectangle's corner.
        UINT Cmd =
            static_cast<UINT>(TrackPopupMenu(Item->Handle(), TPM_LEFTALIGN | TPM_RETURNCMD, WR.left + R.left,
                                             WR.top + R.bottom, 0, FHandle, nullptr));
        // Zero means the menu was dismissed; FMenu is tested again because the popup's own message
        // loop may have removed the menu.
        if (Cmd && FMenu)
            FMenu->DispatchCommand(static_cast<WORD>(Cmd));
        return;
    }
}

void TCustomForm::SetWindowMenu(TMenuItem* Value)
{
    if (FWindowMenu == Value)
        return;
    // Items generated for the old window menu are deleted before the new one gets its list.
    for (TMenuItem* Item : std::vector<TMenuItem*>(FWindowMenuItems))
        delete Item;
    FWindowMenuItems.clear();
    if (FWindowMenu)
        RemoveFreeNotification(FWindowMenu);
    FWindowMenu = Value;
    if (Value)
        FreeNotification(Value);
    MergeWindowMenu();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Clears every stored pointer to the removed component; dropping it from FWindowMenuItems
    // keeps MergeWindowMenu from deleting an item that is already gone.
    if (AComponent == FMenu)
        FMenu = nullptr;
    if (AComponent == FWindowMenu)
        FWindowMenu = nullptr;
    FWindowMenuItems.erase(std::remove(FWindowMenuItems.begin(), FWindowMenuItems.end(), AComponent),
                           FWindowMenuItems.end());
    if (AComponent == FActiveControl)
        FActiveControl = nullptr;
    if (AComponent == FFocusedControl)
        FFocusedControl = nullptr;
}

void TCustomForm::SendCancelMode(TControl* Sender)
{
    // The active control is told to end any mode it is in, unless it sent the request; the active
    // document then passes the call on.
    if (FActiveControl && FActiveControl != Sender)
        FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    if (TCustomForm* Child = ActiveMDIChild(); Child && Child != Sender)
        Child->SendCancelMode(Sender);
}

void TCustomForm::ControlRemoving(TControl* Control)
{
    // True when C is the removed control or lies inside it, so pointers to anything under the
    // removed control are cleared too.
    auto Inside = [Control](TWinControl* C) {
        if (!C)
            return false;
        if (C == Control)
            return true;
        TWinControl* W = dynamic_cast<TWinControl*>(Control);
        return W && W->ContainsControl(C);
    };
    if (Inside(FActiveControl))
        FActiveControl = nullptr;
    if (Inside(FFocusedControl))
        FFocusedControl = nullptr;
    ScreenInstance()->ControlRemoving(Control);
}

void TCustomForm::DefocusControl(TWinControl* Control)
{
    // Nothing changes unless the active control is the given control or lies inside it.
    if (!FActiveControl || (FActiveControl != Control && !Control->ContainsControl(FActiveControl)))
        return;
    FActiveControl = nullptr;
    HWND Focus = GetFocus();
    // Keyboard focus is moved only when this form is active and the focus is inside the control's
    // window; SetWindowFocus then finds a new target.
    if (FActive && Control->HandleAllocated() && Focus &&
        (Focus == Control->Handle() || IsChild(Control->Handle(), Focus)))
        SetWindowFocus();
}

void TCustomForm::SetActiveControl(TWinControl* Control)
{
    if (FActiveControl == Control)
        return;
    bool Loading = ComponentState().Contains(csLoading);
    // While loading any control is accepted, since it may not be parented yet; otherwise it must
    // lie on this form and, on a shown form, be focusable, or EInvalidOperation is thrown.
    if (Control && !Loading && (!ContainsControl(Control) || (FShowing && !Control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    // Keyboard focus moves only for an active form; an inactive one keeps the control for
    // SetWindowFocus on activation.
    if (!Loading && FActive && Control && Control->CanFocus())
        ::SetFocus(Control->Handle());
}

void TCustomForm::FocusControl(TWinControl* Control)
{
    // A null control or one on another form is ignored; one on this form that cannot focus throws.
    if (!Control || !ContainsControl(Control))
        return;
    if (!Control->CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    if (FShowing)
        ::SetFocus(Control->Handle());
}

bool TCustomForm::SetFocusedControl(TWinControl* Control)
{
    // A form on its way out records no focus and fires no enter and exit events: the screen
    // would keep a pointer to it, and its derived part is gone.
    if (ComponentState().Contains(csDestroying))
        return false;
    // Focus arriving in a document that is not the active one activates it first.
    if (FFormStyle == fsMDIChild && FMDIFrame && FMDIFrame->ActiveMDIChild() != this)
        FMDIFrame->ActivateMDIChild(this);
    TScreen* S = ScreenInstance();
    // Focus returning to the same control only updates the screen; no exit or enter messages are
    // sent.
    if (FFocusedControl == Control) {
        S->SetActiveControl(Control);
        return true;
    }
    TWinControl* Old = FFocusedControl;
    FFocusedControl = Control;
    // The form itself is never recorded as the active control.
    if (Control != this)
        FActiveControl = Control;
    // Exit the old control and its containers up to the one shared with the new control, then
    // enter the new one's containers from the outside in.
    if (Old && Old != this) {
        // Climbs from the old control, sending CM_EXIT to each container that does not also hold
        // the new control; an exit handler that moves the focus elsewhere ends the change with
        // false.
        for (TWinControl* P = Old; P && P != this; P = P->Parent()) {
            if (P == Control || P->ContainsControl(Control))
                break;
            P->Perform(CM_EXIT, 0, 0);
            if (FFocusedControl != Control)
                return false;
        }
    }
    std::vector<TWinControl*> Chain;
    // Collects the new control and its containers up to one shared with the old control; reversed,
    // they are entered from the outside in. Example: going from Edit1 on Panel1 to Edit2 on Panel2
    // exits Edit1 and Panel1, then enters Panel2 and Edit2.
    for (TWinControl* P = Control; P && P != this; P = P->Parent()) {
        if (Old && (P == Old || P->ContainsControl(Old)))
            break;
        Chain.push_back(P);
    }
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
        (*It)->Perform(CM_ENTER, 0, 0);
    S->SetActiveControl(Control);
    // CM_FOCUSCHANGED goes out last, once the screen already names the new control.
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

namespace {

// Whether the keyboard given to Control reaches something on screen: a control whose window is
// never shown (the parent a floating tool window hangs under) would swallow every key.
bool FocusableOnScreen(TWinControl* Control)
{
    return Control && Control->CanFocus() && Control->HandleAllocated() && IsWindowVisible(Control->Handle());
}

} // namespace

void TCustomForm::SetWindowFocus()
{
    TWinControl* Target = FActiveControl;
    if (!FocusableOnScreen(Target) && ActiveDocumentToFocus()) {
        // A frame without a control of its own to focus hands the focus to its active document,
        // whose own focused control takes it (the frame's WM_SETFOCUS passes it on).
        ::SetFocus(FHandle);
        return;
    }
    if (!Target || !Target->CanFocus()) {
        // Without a usable active control, the one FindNextControl gives from the start is taken
        // and recorded.
        Target = FindNextControl(nullptr, true, true, false);
        if (Target)
            FActiveControl = Target;
    }
    if (Target && Target->CanFocus())
        ::SetFocus(Target->Handle());
    else if (FHandle && GetFocus() != FHandle)
        ::SetFocus(FHandle);
}

bool TCustomForm::ShouldShow() const
{
    // Design time shows the form regardless of Visible, and loading hides it until the description
    // is complete.
    return (FVisible || ComponentState().Contains(csDesigning)) && !ComponentState().Contains(csLoading);
}

namespace {

bool OwnedBy(HWND Wnd, HWND Ancestor)
{
    int Depth = 0;
    // The owner walk gives up after 63 steps, so a looping owner chain cannot hang it.
    for (HWND O = GetWindow(Wnd, GW_OWNER); O && ++Depth < 64; O = GetWindow(O, GW_OWNER))
        if (O == Ancestor)
            return true;
    return false;
}

HWND MainFormHandle()
{
    TApplicationHost* Host = ApplicationHost();
    TCustomForm* Main = Host ? Host->MainForm() : nullptr;
    // Null unless a host, its main form and that form's window all exist.
    return Main && Main->HandleAllocated() ? Main->Handle() : nullptr;
}
} // namespace

void TCustomForm::UpdateShowing()
{
    bool Show = ShouldShow();
    // When the shown state is unchanged, a shown form still refreshes its children; a hidden form
    // does nothing.
    if (Show == FShowing) {
        if (Show)
            for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
                C->UpdateShowing();
        return;
    }
    if (Show) {
        // OnShow runs before the window is made and shown, so its changes are visible from the
        // first paint.
        DoShow();
        HandleNeeded();
        FShowing = true;
        FormState.Include(fsShowing);
        // A copy of the list is walked, since children may add or remove controls while they
        // update.
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        if (FFormStyle == fsMDIChild) {
            // The document appears without taking the activation; the frame's ActivateMDIChild
            // activates and focuses it.
            ShowWindow(FHandle, SW_SHOWNA);
            ApplyWindowState();
            if (FMDIFrame)
                FMDIFrame->ActivateMDIChild(this);
        } else {
            // A form whose window was made before the main form's belongs to the main form too.
            if (HWND Main = MainFormHandle();
                Main && Main != FHandle && !GetWindow(FHandle, GW_OWNER) && !OwnedBy(Main, FHandle))
                SetWindowLongPtr(FHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Main));
            int Cmd = FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                      : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                    : SW_SHOWNORMAL;
            ShowWindow(FHandle, Cmd);
            // Bounds are read back after the show, because a minimised or maximised show differs
            // from the stored bounds.
            UpdateBoundsFromWindow();
            if (FWindowState != wsNormal)
                SizeChanged();
        }
        FormState.Exclude(fsShowing);
    } else {
        // OnHide runs while the window is still visible.
        DoHide();
        FShowing = false;
        if (FHandle) {
            // Tested before hiding, since hiding the active window makes the desktop choose
            // another.
            bool WasActive = GetActiveWindow() == FHandle;
            ShowWindow(FHandle, SW_HIDE);
            if (WasActive || ScreenInstance()->ActiveForm() == this)
                MoveActivationAway();
        }
        for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
            C->UpdateShowing();
        // Hiding the active document with others open activates the next one through Next.
        if (FMDIFrame && FMDIFrame->ActiveMDIChild() == this && FMDIFrame->FMDIChildren.size() > 1)
            FMDIFrame->Next();
        if (FMDIFrame)
            FMDIFrame->ShowMDIFrameTitle();
    }
}

void TCustomForm::MoveActivationAway()
{
    // Documents are not handed on here; their frame manages their activation.
    if (FFormStyle == fsMDIChild)
        return;
    // The owner (or else the main form, or any visible form) takes the activation over; a form
    // disabled under a modal one cannot.
    TCustomForm* Next = nullptr;
    if (TApplicationHost* Host = ApplicationHost())
        if (TCustomForm* Main = Host->MainForm();
            Main && Main != this && Main->FShowing && Main->FHandle && IsWindowEnabled(Main->FHandle))
            Next = Main;
    TScreen* S = ScreenInstance();
    // Forms are searched in the screen's order only when the main form was not chosen; disabled
    // and hidden forms are passed over.
    for (int I = 0; !Next && I < S->FormCount(); ++I) {
        TCustomForm* F = S->Forms(I);
        if (F != this && F->FShowing && F->FFormStyle != fsMDIChild && F->FHandle &&
            IsWindowEnabled(F->FHandle))
            Next = F;
    }
    if (Next && Next->FHandle)
        SetActiveWindow(Next->FHandle);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

void TCustomForm::BringToFront()
{
    // Without a window, or while not shown, nothing is raised.
    if (!FHandle || !FShowing)
        return;
    if (FFormStyle == fsMDIChild) {
        if (FMDIFrame)
            FMDIFrame->ActivateMDIChild(this);
        return;
    }
    // Raised without moving or sizing; a disabled form is raised but not activated.
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (IsWindowEnabled(FHandle))
        SetActiveWindow(FHandle);
}

void TCustomForm::SetFocus()
{
    // Throws EInvalidOperation for a hidden or disabled form; a document is activated through its
    // frame instead.
    if (!FShowing || !FEnabled)
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (FFormStyle == fsMDIChild && FMDIFrame) {
        FMDIFrame->ActivateMDIChild(this);
        return;
    }
    SetActiveWindow(FHandle);
}

bool TCustomForm::CanFocus() const
{
    return FShowing && FEnabled;
}

bool TCustomForm::CloseQuery()
{
    // A frame asks all its documents first, over a copy of the list; one refusal vetoes the frame
    // before its own OnCloseQuery.
    if (FFormStyle == fsMDIForm)
        for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren))
            if (!Child->CloseQuery())
                return false;
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Close()
{
    // Inside ShowModal, Close just sets mrCancel; the modal loop then runs CloseModal.
    if (FormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = caHide;
    if (FFormStyle == fsMDIChild)
        Action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(Action);
    if (Action == caNone)
        return;
    TApplicationHost* Host = ApplicationHost();
    // The main form's close terminates the host instead of hiding or freeing the form.
    if (Host && Host->MainForm() == this) {
        Host->Terminate();
        return;
    }
    switch (Action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release()
{
    HandleNeeded();
    // The deletion is posted, so the form survives the current handler; CMRelease deletes it
    // later.
    PostMessage(FHandle, CM_RELEASE, 0, 0);
}

void TCustomForm::CloseModal()
{
    // Stays caNone when CloseQuery refuses; caNone puts the result back to mrNone, so the loop
    // goes on.
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    switch (Action) {
    case caNone:
        FModalResult = mrNone;
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

namespace {
struct TDisableState {
    HWND Keep;
    std::vector<HWND> Disabled;
};

// A modal form belongs to the window it was asked from (the desktop keeps it above that one and
// hands that one the activation back), else to the main form.
HWND ModalOwner(HWND Active, HWND Own)
{
    // Only a visible top-level window not owned by this form can own the modal form; otherwise the
    // main form is tried.
    if (Active && Active != Own && IsWindowVisible(Active) && GetAncestor(Active, GA_ROOT) == Active &&
        !OwnedBy(Active, Own))
        return Active;
    HWND Main = MainFormHandle();
    // Null when the main form cannot own this form; the owner is then left unchanged.
    return Main != Own && !OwnedBy(Main, Own) ? Main : nullptr;
}
BOOL DisableOtherWindow(HWND Wnd, LPARAM Param)
{
    auto* State = reinterpret_cast<TDisableState*>(Param);
    // Records only windows it actually disables, so Restore does not enable windows that were
    // disabled before.
    if (Wnd != State->Keep && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
        State->Disabled.push_back(Wnd);
        EnableWindow(Wnd, FALSE);
    }
    return TRUE;
}
} // namespace

int TCustomForm::ShowModal()
{
    if (FVisible || !FEnabled || FormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // Any mouse capture is cancelled and released before the loop starts.
    if (HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    // Set before Show, so Close calls during the modal run only set the result.
    FormState.Include(fsModal);
    // The window active before the modal form appears, which Reactivate hands the activation back
    // to.
    HWND Previous = GetActiveWindow();
    HandleNeeded();
    HWND Own = FHandle;
    if (HWND Owner = ModalOwner(Previous, Own); Owner && GetWindow(Own, GW_OWNER) != Owner)
        SetWindowLongPtr(Own, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
    WinSetModal(Own, true);
    TDisableState State{Own, {}};
    // Disables every other top-level window of this thread, keeping the list for Restore.
    EnumThreadWindows(GetCurrentThreadId(), &DisableOtherWindow, reinterpret_cast<LPARAM>(&State));
    auto Restore = [&] {
        for (HWND W : State.Disabled)
            if (IsWindow(W))
                EnableWindow(W, TRUE);
    };
    // The window the user was in takes the activation back, frame drawn active. A form answered
    // while the program was in front keeps the program in front, even when the desktop took its
    // activation away with the closing window.
    auto Reactivate = [&](bool Foreground) {
        if (!Previous || Previous == Own || !IsWindow(Previous))
            return;
        if (Foreground && IsWindowVisible(Previous))
            SetForegroundWindow(Previous);
        else
            SetActiveWindow(Previous);
    };
    int Result = mrCancel;
    try {
        FModalResult = mrNone;
        Show();
        for (;;) {
            PumpOneMessage();
            // A form whose window was destroyed mid-loop ends the loop with mrCancel.
            if (!IsWindow(Own)) {
                FModalResult = mrCancel;
                break;
            }
            // Host termination cancels without CloseQuery; a set result goes through CloseModal,
            // which can reset it to mrNone.
            if (HostTerminated())
                FModalResult = mrCancel;
            else if (FModalResult != mrNone)
                CloseModal();
            if (FModalResult != mrNone)
                break;
        }
        Result = FModalResult;
    } catch (...) {
        // Read before hiding, as hiding the active form can change whether the program is in
        // front.
        bool Foreground = IsApplicationActive();
        Restore();
        FormState.Exclude(fsModal);
        if (FVisible)
            Hide();
        WinSetModal(Own, false);
        Reactivate(Foreground);
        throw;
    }
    // Re-enable the others before hiding, so the activation can go back to them.
    bool Foreground = IsApplicationActive();
    Restore();
    if (FVisible)
        Hide();
    WinSetModal(Own, false);
    Reactivate(Foreground);
    FormState.Exclude(fsModal);
    return Result;
}

// ---- MDI --------------------------------------------------------------------------------------

int TCustomForm::MDIChildCount() const
{
    return static_cast<int>(FMDIChildren.size());
}

TCustomForm* TCustomForm::MDIChildren(int Index) const
{
    // Throws EListError for an index outside the list.
    if (Index < 0 || Index >= MDIChildCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FMDIChildren[Index];
}

TCustomForm* TCustomForm::ActiveDocumentToFocus() const
{
    TCustomForm* Child = ActiveMDIChild();
    // Null unless the active document has a window that is visible and enabled.
    if (!Child || !Child->HandleAllocated() || !IsWindowVisible(Child->Handle()) ||
        !IsWindowEnabled(Child->Handle()))
        return nullptr;
    return Child;
}

TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (FFormStyle != fsMDIForm || FMDIChildren.empty())
        return nullptr;
    // FMDIChildren is kept in activation order: ActivateMDIChild moves a document to the front, so
    // the front is the active one.
    return FMDIChildren.front();
}

void TCustomForm::AddMDIChild(TCustomForm* Child)
{
    // A document already listed is ignored; a new one goes to the back and becomes active only
    // when ActivateMDIChild is called for it.
    if (std::find(FMDIChildren.begin(), FMDIChildren.end(), Child) != FMDIChildren.end())
        return;
    FMDIChildren.push_back(Child);
    MDIChildListChanged();
}

void TCustomForm::RemoveMDIChild(TCustomForm* Child)
{
    auto It = std::find(FMDIChildren.begin(), FMDIChildren.end(), Child);
    if (It == FMDIChildren.end())
        return;
    // Removing the front document removes the active one.
    bool WasActive = It == FMDIChildren.begin();
    FMDIChildren.erase(It);
    if (WasActive) {
        Child->FActive = false;
        // The new front document is activated, except while the frame itself is being destroyed.
        if (!FMDIChildren.empty() && !ComponentState().Contains(csDestroying)) {
            TCustomForm* Next = FMDIChildren.front();
            FMDIChildren.erase(FMDIChildren.begin());
            FMDIChildren.insert(FMDIChildren.begin(), Next);
            ActivateMDIChild(Next);
        }
    }
    MDIChildListChanged();
}

void TCustomForm::ActivateMDIChild(TCustomForm* Child)
{
    auto It = std::find(FMDIChildren.begin(), FMDIChildren.end(), Child);
    if (It == FMDIChildren.end())
        return;
    // Old is read before reordering; the list cannot be empty here, since Child was found in it.
    TCustomForm* Old = FMDIChildren.front();
    FMDIChildren.erase(It);
    FMDIChildren.insert(FMDIChildren.begin(), Child);
    if (Child->FHandle)
        SetWindowPos(Child->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A maximised document hands that state on to the one activated after it.
    if (Old != Child && Old->FWindowState == wsMaximized && !Old->ComponentState().Contains(csDestroying)) {
        Child->SetWindowState(wsMaximized);
        Old->SetWindowState(wsNormal);
    }
    // Activation messages go out only on a real change: the old document's caption is drawn
    // inactive and it gets CM_DEACTIVATE, then the new one is drawn active and gets CM_ACTIVATE.
    if (Old != Child || !Child->FActive) {
        if (Old != Child && Old->FActive) {
            Old->FActive = false;
            if (Old->FHandle)
                SendMessage(Old->FHandle, WM_NCACTIVATE, FALSE, 0);
            Old->Perform(CM_DEACTIVATE, 0, 0);
        }
        Child->FActive = true;
        if (Child->FHandle)
            SendMessage(Child->FHandle, WM_NCACTIVATE, TRUE, 0);
        Child->Perform(CM_ACTIVATE, 0, 0);
    }
    // Keyboard focus moves only when both the document and the frame are shown.
    if (Child->FShowing && FShowing) {
        TWinControl* Target = Child->FActiveControl;
        if (!Target || !Target->CanFocus()) {
            // A document activated without a focused control of its own focuses its first one,
            // so the user can type into a new document at once.
            if (TWinControl* First = Child->FindNextControl(nullptr, true, true, false)) {
                Target = First;
                Child->FActiveControl = First;
            }
        }
        HWND Focus = GetFocus();
        bool FocusInside =
            Focus && Child->FHandle && (Focus == Child->FHandle || IsChild(Child->FHandle, Focus));
        // Focus already inside the document is left where it is.
        if (!FocusInside) {
            if (Target && Target->CanFocus())
                ::SetFocus(Target->Handle());
            else if (Child->FHandle)
                ::SetFocus(Child->FHandle);
        }
    }
    MDIChildListChanged();
}

void TCustomForm::MDIChildListChanged()
{
    // The window menu is rebuilt first, then the title, then the screen's active custom form,
    // which may fire OnActiveFormChange.
    MergeWindowMenu();
    ShowMDIFrameTitle();
    ScreenInstance()->UpdateActiveCustomForm();
}

void TCustomForm::ShowMDIFrameTitle()
{
    if (FFormStyle != fsMDIForm || !FHandle)
        return;
    std::string Title = FText;
    // FText holds the frame's own caption. Example: frame Editor with a maximised document Doc1
    // gets the title Editor - [Doc1].
    if (TCustomForm* Child = ActiveMDIChild(); Child && Child->FShowing && Child->FWindowState == wsMaximized)
        Title += " - [" + Child->Caption() + "]";
    // An unchanged title skips both WM_SETTEXT and the menu bar repaint.
    if (GetWindowTextString(FHandle) == Title)
        return;
    TMessage Set{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Title.c_str())};
    // Goes to DefaultHandler directly, so WMSetText does not store the decorated title in FText.
    DefaultHandler(Set);
    // The caption was drawn again with an empty menu band.
    PaintMenuBar();
}

void TCustomForm::Cascade()
{
    if (!FClientHandle)
        return;
    RECT R;
    GetClientRect(FClientHandle, &R);
    int Step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    std::vector<TCustomForm*> List;
    // Walked from the back, so the most recently active document comes last and gets the largest
    // offset.
    for (auto It = FMDIChildren.rbegin(); It != FMDIChildren.rend(); ++It)
        if ((*It)->FShowing && (*It)->FWindowState != wsMinimized)
            List.push_back(*It);
    // Each window gets three quarters of the client area, at least 100 by 60; offsets repeat every
    // eight windows.
    int W = std::max(100, static_cast<int>(R.right * 3 / 4));
    int H = std::max(60, static_cast<int>(R.bottom * 3 / 4));
    for (std::size_t I = 0; I < List.size(); ++I) {
        TCustomForm* C = List[I];
        // The state is written directly rather than through SetWindowState, so no saved bounds are
        // restored; they are dropped instead.
        C->FWindowState = wsNormal;
        C->FNormalBounds = TRect{};
        int K = static_cast<int>(I % 8);
        C->SetBounds(K * Step, K * Step, W, H);
    }
    // Minimised documents are laid out after the cascade, along the bottom.
    ArrangeIcons();
}

void TCustomForm::Tile()
{
    if (!FClientHandle)
        return;
    RECT R;
    GetClientRect(FClientHandle, &R);
    std::vector<TCustomForm*> List;
    for (TCustomForm* C : FMDIChildren)
        if (C->FShowing && C->FWindowState != wsMinimized)
            List.push_back(C);
    int N = static_cast<int>(List.size());
    if (N == 0)
        return;
    bool AnyMinimized = std::any_of(FMDIChildren.begin(), FMDIChildren.end(),
                                    [](TCustomForm* C) { return C->FWindowState == wsMinimized; });
    // A row for icons is kept free at the bottom when any document is minimised.
    int Height = R.bottom - (AnyMinimized ? MinimizedHeight() : 0);
    int Cols, Rows;
    // Up to three windows sit side by side (tbVertical) or stacked (tbHorizontal). Example: 5
    // windows give Cols = 3, Rows = 2; tbHorizontal swaps them to 2 columns of 3 rows, and the
    // last column takes the remaining 2.
    if (N <= 3) {
        Cols = TileMode == tbVertical ? N : 1;
        Rows = TileMode == tbVertical ? 1 : N;
    } else {
        Cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(N))));
        Rows = (N + Cols - 1) / Cols;
        if (TileMode == tbHorizontal)
            std::swap(Cols, Rows);
    }
    int Index = 0;
    for (int Col = 0; Col < Cols && Index < N; ++Col) {
        // The last column takes what is left, so every window gets a cell.
        int InCol = Col == Cols - 1 ? N - Index : Rows;
        for (int Row = 0; Row < InCol && Index < N; ++Row, ++Index) {
            TCustomForm* C = List[Index];
            C->FWindowState = wsNormal;
            C->FNormalBounds = TRect{};
            // Integer division makes neighbouring cells share edges with no gaps. Example: width
            // 1000 in 3 columns gives 0 to 333, 333 to 666 and 666 to 1000.
            int X0 = R.right * Col / Cols, X1 = R.right * (Col + 1) / Cols;
            int Y0 = Height * Row / InCol, Y1 = Height * (Row + 1) / InCol;
            C->SetBounds(X0, Y0, X1 - X0, Y1 - Y0);
        }
    }
}

void TCustomForm::ArrangeIcons()
{
    if (!FClientHandle)
        return;
    RECT R;
    GetClientRect(FClientHandle, &R);
    // Icons fill rows from the bottom-left, least recently active first; a new row starts above
    // when the next icon would pass the right edge, unless the row is still empty.
    int X = 0, Y = R.bottom - MinimizedHeight();
    for (auto It = FMDIChildren.rbegin(); It != FMDIChildren.rend(); ++It) {
        TCustomForm* C = *It;
        if (C->FWindowState != wsMinimized)
            continue;
        if (X + MinimizedWidth() > R.right && X > 0) {
            X = 0;
            Y -= MinimizedHeight();
        }
        C->SetBounds(X, Y, MinimizedWidth(), MinimizedHeight());
        X += MinimizedWidth();
    }
}

void TCustomForm::Next()
{
    if (FMDIChildren.size() < 2)
        return;
    // The active window goes to the back; the one behind it becomes active.
    TCustomForm* Current = FMDIChildren.front();
    // ActivateMDIChild moves the second document to the front, leaving the old active one second;
    // it is then moved to the back. Example: A, B, C becomes B, C, A.
    ActivateMDIChild(FMDIChildren[1]);
    auto It = std::find(FMDIChildren.begin(), FMDIChildren.end(), Current);
    if (It != FMDIChildren.end()) {
        FMDIChildren.erase(It);
        FMDIChildren.push_back(Current);
    }
    if (Current->FHandle)
        SetWindowPos(Current->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    MergeWindowMenu();
}

void TCustomForm::Previous()
{
    if (FMDIChildren.size() < 2)
        return;
    // The least recently active document becomes active and moves to the front. Example: A, B, C
    // becomes C, A, B.
    ActivateMDIChild(FMDIChildren.back());
}

void TCustomForm::MergeWindowMenu()
{
    for (TMenuItem* Item : std::vector<TMenuItem*>(FWindowMenuItems))
        delete Item;
    FWindowMenuItems.clear();
    // The list is rebuilt from scratch on each change; nothing is added without a window menu or
    // documents, for a form that is not a frame, or while the frame is being destroyed.
    if (!FWindowMenu || FFormStyle != fsMDIForm || FMDIChildren.empty() ||
        ComponentState().Contains(csDestroying))
        return;
    // The window list follows the menu's own items: a separator, then one numbered entry per
    // document in the order the documents were opened, the active one checked; past nine, one
    // entry leads to the list of them all.
    std::vector<TCustomForm*> Ordered = DocumentsInOpeningOrder();
    auto Add = [this](const std::string& Caption, bool Checked, TNotifyEvent OnClick) {
        auto* Item = new TMenuItem(this);
        Item->SetCaption(Caption);
        Item->SetChecked(Checked);
        Item->OnClick = std::move(OnClick);
        FWindowMenu->Add(Item);
        // Items belong to this form; free notification drops an item from FWindowMenuItems if it
        // is destroyed elsewhere, so it is never deleted twice.
        FreeNotification(Item);
        FWindowMenuItems.push_back(Item);
    };
    Add("-", false, nullptr);
    for (std::size_t N = 0; N < Ordered.size() && N < 9; ++N) {
        TCustomForm* Child = Ordered[N];
        // Example: the third document, captioned Report, gets the entry &3 Report, so the digit is
        // its accelerator.
        Add("&" + std::to_string(N + 1) + " " + Child->Caption(), Child == ActiveMDIChild(),
            [this, Child](TObject*) { BringDocumentForward(Child); });
    }
    // Documents from the tenth on are reachable only through the list dialog.
    if (Ordered.size() > 9)
        Add("&More Windows...", false, [this](TObject*) { SelectDocumentFromList(); });
}

std::vector<TCustomForm*> TCustomForm::DocumentsInOpeningOrder() const
{
    std::vector<TCustomForm*> Ordered;
    TScreen* S = ScreenInstance();
    // Opening order is the order of the screen's form list, which forms join at construction.
    for (int I = 0; I < S->FormCount(); ++I)
        if (std::find(FMDIChildren.begin(), FMDIChildren.end(), S->Forms(I)) != FMDIChildren.end())
            Ordered.push_back(S->Forms(I));
    return Ordered;
}

void TCustomForm::BringDocumentForward(TCustomForm* Child)
{
    if (std::find(FMDIChildren.begin(), FMDIChildren.end(), Child) == FMDIChildren.end())
        return;
    // A minimised document is restored before it is activated.
    if (Child->FWindowState == wsMinimized)
        Child->SetWindowState(wsNormal);
    ActivateMDIChild(Child);
}

void TCustomForm::SelectDocumentFromList()
{
    std::vector<TCustomForm*> Ordered = DocumentsInOpeningOrder();
    TDialogRequest R;
    R.Kind = TDialogKind::SelectWindow;
    R.Owner = FHandle;
    R.Caption = "Select Window";
    R.Text = "Select &Window:";
    for (std::size_t I = 0; I < Ordered.size(); ++I) {
        R.Items.push_back(Ordered[I]->Caption());
        // The active document is preselected in the list.
        if (Ordered[I] == ActiveMDIChild())
            R.ItemIndex = static_cast<int>(I);
    }
    // A zero result from the dialog means it was cancelled; an index outside the list is ignored
    // too.
    if (PresentDialog(R) == 0 || R.ItemIndex < 0 || R.ItemIndex >= static_cast<int>(Ordered.size()))
        return;
    BringDocumentForward(Ordered[static_cast<std::size_t>(R.ItemIndex)]);
}

// ---- Messages ---------------------------------------------------------------------------------

bool TCustomForm::IsShortCut(TMessage& Message)
{
    // OnShortCut gets the first look; marking the key handled stops all further checks.
    if (OnShortCut) {
        bool Handled = false;
        OnShortCut(Message, Handled);
        if (Handled)
            return true;
    }
    if (FMenu && FMenu->IsShortCut(Message))
        return true;
    // Ctrl+F6 and Ctrl+Tab go to the next document, with Shift to the one before.
    if (FFormStyle == fsMDIForm && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) &&
        (Message.WParam == VK_F6 || Message.WParam == VK_TAB)) {
        TShiftState Shift = KeyDataToShiftState(Message.LParam);
        // Only Ctrl without Alt switches documents, and only when there is at least one.
        if (Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !FMDIChildren.empty()) {
            if (Shift.Contains(ssShift))
                Previous();
            else
                Next();
            return true;
        }
    }
    // Alt and an accelerator letter open that menu of the bar; a letter alone is no accelerator,
    // even where it comes as a system key (nothing focused).
    const bool AltHeld = (Message.LParam & 0x20000000) != 0;
    if (Message.Msg == WM_SYSKEYDOWN && AltHeld && FMenu && FHandle && FFormStyle != fsMDIChild) {
        TMenuItem* Root = FMenu->Items();
        for (int I = 0; I < Root->Count(); ++I) {
            TMenuItem* Item = Root->Items(I);
            if (Item->Visible() && IsAccel(static_cast<WORD>(Message.WParam), Item->Caption())) {
                TrackMenuBarItem(Item);
                return true;
            }
        }
    }
    // An unhandled key in a document goes on to its frame, so the frame's menu and
    // document-switching keys work from inside a document.
    if (FFormStyle == fsMDIChild && FMDIFrame && FMDIFrame->IsShortCut(Message))
        return true;
    return false;
}

void TCustomForm::Activate()
{
    // fsActivated is set on every activation, before OnActivate runs.
    FormState.Include(fsActivated);
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC)
{
    // OnPaint draws through FCanvas, bound to the paint DC by the scope.
    TCanvasPaintScope Scope(FCanvas, DC);
    Paint();
}

void TCustomForm::ActivateAsMDIChild()
{
    // A press or focus in a background document makes it the active one.
    if (FFormStyle == fsMDIChild && FMDIFrame && FMDIFrame->ActiveMDIChild() != this)
        FMDIFrame->ActivateMDIChild(this);
}

void TCustomForm::WMActivate(TWMActivate Message)
{
    // The default handling runs first; the form's own bookkeeping follows.
    DefaultHandler(Message);
    // A form on its way out (its derived part already gone) takes no part in the activation: the
    // windows it owns going away hand the activation back to it.
    if (ComponentState().Contains(csDestroying)) {
        FActive = false;
        return;
    }
    if (Message.Active() != WA_INACTIVE) {
        FActive = true;
        // The screen records the activation first, then SetWindowFocus puts the keyboard back into
        // the form's active control.
        ScreenInstance()->FormActivated(this);
        SetWindowFocus();
    } else {
        FActive = false;
    }
}

// The window model draws the frame with an empty menu band; the bar's items go on top.
void TCustomForm::WMNCPaint(TWMNCPaint Message)
{
    // The menu bar is drawn over the frame after every default paint, since the default paint
    // leaves the band empty.
    DefaultHandler(Message);
    PaintMenuBar();
}

void TCustomForm::WMNCActivate(TWMNCActivate Message)
{
    DefaultHandler(Message);
    // Redrawing the caption as active or inactive clears the band as well, so the bar is drawn
    // again.
    PaintMenuBar();
}

void TCustomForm::WMParentNotify(TWMParentNotify Message)
{
    // A press inside a document window makes it the active one.
    WORD Event = Message.Event();
    if (FFormStyle == fsMDIForm && FClientHandle &&
        (Event == WM_LBUTTONDOWN || Event == WM_RBUTTONDOWN || Event == WM_MBUTTONDOWN)) {
        // The press position arrives in the frame's client coordinates and is converted to screen
        // coordinates to compare with window rectangles.
        POINT P = LParamToPoint(Message.LParam);
        ::ClientToScreen(FHandle, &P);
        for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren)) {
            RECT R;
            if (!Child->FHandle || !IsWindowVisible(Child->FHandle) || !GetWindowRect(Child->FHandle, &R))
                continue;
            // The first document in activation order whose rectangle holds the point wins; the
            // right and bottom edges lie outside.
            if (P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom) {
                if (Child != ActiveMDIChild())
                    ActivateMDIChild(Child);
                break;
            }
        }
    }
    DefaultHandler(Message);
}

void TCustomForm::WMNCLButtonDown(TWMNCLButtonDown Message)
{
    ActivateAsMDIChild();
    // Hits outside the menu band go to the default handling; on the band, the document buttons are
    // tried first, then the entries by horizontal position only.
    if (Message.HitTest() != HTMENU) {
        DefaultHandler(Message);
        return;
    }
    RECT WR;
    GetWindowRect(FHandle, &WR);
    POINT P = LParamToPoint(Message.LParam);
    for (auto& [Cmd, R] : MenuBarButtons())
        if (P.x - WR.left >= R.left && P.x - WR.left < R.right && P.y - WR.top >= R.top &&
            P.y - WR.top < R.bottom) {
            if (TCustomForm* Child = ActiveMDIChild(); Child && Child->FHandle)
                SendMessage(Child->FHandle, WM_SYSCOMMAND, Cmd, 0);
            return;
        }
    for (auto& [Item, R] : MenuBarLayout())
        if (P.x - WR.left >= R.left && P.x - WR.left < R.right) {
            TrackMenuBarItem(Item);
            return;
        }
}

void TCustomForm::DesktopChanged(TMessage& Message, UINT Notice)
{
    DefaultHandler(Message);
    // The system notice goes on to every control as the matching CM_ message with the same
    // parameters, then the form repaints.
    TMessage M{Notice, Message.WParam, Message.LParam, 0};
    Broadcast(M);
    Invalidate();
}

void TCustomForm::WMSysColorChange(TMessage& Message)
{
    DesktopChanged(Message, CM_SYSCOLORCHANGE);
}

void TCustomForm::WMWinIniChange(TWMWinIniChange Message)
{
    DesktopChanged(Message, CM_WININICHANGE);
}

void TCustomForm::WMFontChange(TMessage& Message)
{
    DesktopChanged(Message, CM_FONTCHANGE);
}

void TCustomForm::WMTimeChange(TMessage& Message)
{
    DesktopChanged(Message, CM_TIMECHANGE);
}

void TCustomForm::WMActivateApp(TWMActivateApp Message)
{
    if (TApplicationHost* Host = ApplicationHost())
        Host->ActivateApp(Message.Active());
    DefaultHandler(Message);
}

void TCustomForm::WMMouseActivate(TWMMouseActivate Message)
{
    ActivateAsMDIChild();
    DefaultHandler(Message);
}

void TCustomForm::WMSetFocus(TWMSetFocus Message)
{
    if (ComponentState().Contains(csDestroying)) {
        DefaultHandler(Message);
        return;
    }
    ActivateAsMDIChild();
    // A frame's own active control keeps the focus when it is on screen; otherwise an active
    // document with a usable window takes it.
    TCustomForm* Child = ActiveDocumentToFocus();
    if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus() &&
        (!Child || FocusableOnScreen(FActiveControl))) {
        ::SetFocus(FActiveControl->Handle());
        return;
    }
    if (Child) {
        ::SetFocus(Child->Handle());
        return;
    }
    // With nothing else to focus, the form records itself as the focused control.
    SetFocusedControl(this);
    DefaultHandler(Message);
}

void TCustomForm::WMClose(TWMClose Message)
{
    // WM_CLOSE goes through Close and never to the default handling, so Close and its handlers
    // decide what happens to the window.
    Close();
    Message.Result = 0;
}

// A logout ends the program as Exit does: the close query decides.
void TCustomForm::WMQueryEndSession(TWMQueryEndSession Message)
{
    // TRUE lets the session end; any form whose CloseQuery refuses holds it up.
    Message.Result = CloseQuery() ? TRUE : FALSE;
}

void TCustomForm::WMSysCommand(TWMSysCommand Message)
{
    WPARAM Cmd = Message.CmdType();
    // A document's minimise, maximise and restore go through SetWindowState and its own layout
    // inside the frame; the default handling is skipped.
    if (FFormStyle == fsMDIChild && (Cmd == SC_MINIMIZE || Cmd == SC_MAXIMIZE || Cmd == SC_RESTORE)) {
        SetWindowState(Cmd == SC_MINIMIZE ? wsMinimized : Cmd == SC_MAXIMIZE ? wsMaximized : wsNormal);
        return;
    }
    DefaultHandler(Message);
    // After the default handling the state is read back from the window, so FWindowState follows
    // what the desktop did.
    if (FHandle && FFormStyle != fsMDIChild) {
        if (IsIconic(FHandle))
            FWindowState = wsMinimized;
        else if (IsZoomed(FHandle))
            FWindowState = wsMaximized;
        else
            FWindowState = wsNormal;
    }
}

void TCustomForm::WMMenuSelect(TWMMenuSelect Message)
{
    // The hint of the highlighted item goes to the application's status line.
    WORD Flags = Message.MenuFlag();
    HMENU Menu = Message.Menu();
    std::string Hint;
    // Flags 0xFFFF with no menu means the menu was closed: the hint is cleared by sending the
    // empty string.
    if (!(Flags == 0xFFFF && !Menu)) {
        TMenuItem* Item = nullptr;
        UINT Id = Message.IDItem();
        auto Find = [&](TMenu* M) -> TMenuItem* {
            if (!M)
                return nullptr;
            // For an entry that opens a submenu, the id is its position, so the item is found by
            // the submenu's handle.
            if (Flags & MF_POPUP) {
                HMENU Sub = GetSubMenu(Menu, static_cast<int>(Id));
                return M->FindItem(reinterpret_cast<std::uintptr_t>(Sub), fkHandle);
            }
            return M->FindItem(Id, fkCommand);
        };
        Item = Find(FMenu);
        if (!Item) {
            // Popup menus of this form's components.
            for (int I = 0; !Item && I < ComponentCount(); ++I)
                if (auto* P = dynamic_cast<TPopupMenu*>(Components(I)))
                    Item = Find(P);
        }
        if (Item)
            Hint = GetLongHint(Item->Hint);
    }
    if (TApplicationHost* Host = ApplicationHost())
        Host->SetHint(Hint);
}

void TCustomForm::WMInitMenuPopup(TWMInitMenuPopup Message)
{
    // The default handling runs only when the main menu did not handle the popup.
    if (!FMenu || !FMenu->DispatchPopup(Message.MenuPopup()))
        DefaultHandler(Message);
}

void TCustomForm::WMCommand(TWMCommand Message)
{
    // An LParam of zero marks a menu command; notifications from controls go to the base class.
    if (Message.LParam == 0 && FMenu && FMenu->DispatchCommand(Message.ItemID()))
        return;
    TScrollingWinControl::WMCommand(Message);
}

void TCustomForm::WMSetText(TWMSetText Message)
{
    if (FFormStyle == fsMDIForm) {
        // A frame keeps its own caption in FText; ShowMDIFrameTitle then sets the real window
        // title, with the maximised document's name if any.
        FText = Message.Text() ? Message.Text() : "";
        Message.Result = TRUE;
        ShowMDIFrameTitle();
        return;
    }
    TScrollingWinControl::WMSetText(Message);
    // The caption redraw clears the menu band, so the bar is drawn again; a document's new title
    // may also change its frame's title.
    PaintMenuBar();
    if (FMDIFrame)
        FMDIFrame->ShowMDIFrameTitle();
}

std::string TCustomForm::GetText() const
{
    // A frame reports its own caption, without the document name shown in its title.
    return FFormStyle == fsMDIForm ? FText : TScrollingWinControl::GetText();
}

void TCustomForm::CMDialogKey(TCMDialogKey Message)
{
    TShiftState Shift = KeyDataToShiftState(Message.KeyData());
    // Tab and Shift+Tab move through the controls; with Ctrl or Alt held the key goes to the base
    // class.
    if (Message.CharCode() == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        SelectNext(FActiveControl, !Shift.Contains(ssShift), true);
        Message.Result = 1;
        return;
    }
    TScrollingWinControl::CMDialogKey(Message);
}

void TCustomForm::CMActivate(TMessage&)
{
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&)
{
    Deactivate();
}

// A form shows and hides its window itself (UpdateShowing).
void TCustomForm::CMShowingChanged(TMessage&) {}

void TCustomForm::CMVisibleChanged(TMessage&)
{
    // Visible changes while loading are acted on by InitInheritedComponent or ReadDescription once
    // loading ends.
    if (!ComponentState().Contains(csLoading))
        UpdateShowing();
}

void TCustomForm::CMTextChanged(TMessage& Message)
{
    TScrollingWinControl::CMTextChanged(Message);
    // The frame's window menu lists document captions, so it is rebuilt on a caption change.
    if (FMDIFrame)
        FMDIFrame->MergeWindowMenu();
}

void TCustomForm::CMRelease(TMessage&)
{
    // Reached through the message Release posts: OnDestroy runs first, then the form deletes
    // itself.
    BeforeDestruction();
    delete this;
}

// ---- TScreen ----------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen()
{
    // Only cursors the screen took over in SetCursors are destroyed.
    for (HCURSOR C : FOwnedCursors)
        DestroyCursor(C);
    delete FFonts;
}

HCURSOR TScreen::Cursors(int Index) const
{
    // Registered cursors come first; a known index maps to a standard cursor, crNone gives null
    // (no cursor), and any other index gives the arrow.
    auto It = FCursors.find(Index);
    if (It != FCursors.end())
        return It->second;
    const char* Id = IDC_ARROW;
    switch (Index) {
    case crNone:
        return nullptr;
    case crCross:
        Id = IDC_CROSS;
        break;
    case crIBeam:
        Id = IDC_IBEAM;
        break;
    case crSizeNESW:
        Id = IDC_SIZENESW;
        break;
    case crSizeNS:
    case crVSplit:
        Id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        Id = IDC_SIZENWSE;
        break;
    case crSizeWE:
    case crHSplit:
        Id = IDC_SIZEWE;
        break;
    case crUpArrow:
        Id = IDC_UPARROW;
        break;
    case crHourGlass:
    case crSQLWait:
        Id = IDC_WAIT;
        break;
    case crNoDrop:
    case crNo:
        Id = IDC_NO;
        break;
    case crAppStart:
        Id = IDC_APPSTARTING;
        break;
    case crHelp:
        Id = IDC_HELP;
        break;
    case crHandPoint:
        Id = IDC_HAND;
        break;
    case crSizeAll:
        Id = IDC_SIZEALL;
        break;
    default:
        break;
    }
    return LoadCursor(nullptr, Id);
}

void TScreen::SetCursors(int Index, HCURSOR Handle)
{
    auto It = FCursors.find(Index);
    if (It != FCursors.end()) {
        auto Own = std::find(FOwnedCursors.begin(), FOwnedCursors.end(), It->second);
        // Replacing an owned cursor destroys the old one, unless the same handle is set again.
        if (Own != FOwnedCursors.end() && *Own != Handle) {
            DestroyCursor(*Own);
            FOwnedCursors.erase(Own);
        }
    }
    // A null handle removes the entry, so the index falls back to the standard cursor.
    if (!Handle) {
        FCursors.erase(Index);
        return;
    }
    FCursors[Index] = Handle;
    // Cursors made from images belong to the screen from now on.
    if (GetStandardCursorId(Handle) == 0 &&
        std::find(FOwnedCursors.begin(), FOwnedCursors.end(), Handle) == FOwnedCursors.end())
        FOwnedCursors.push_back(Handle);
}

void TScreen::SetCursor(TCursor Value)
{
    FCursor = Value;
    // For crDefault, the window under the pointer is sent WM_SETCURSOR as for a mouse move over
    // its client area, so it picks its own cursor again.
    if (Value == crDefault) {
        // Let the window under the pointer choose again.
        POINT P;
        GetCursorPos(&P);
        if (HWND Wnd = WindowFromPoint(P))
            SendMessage(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    } else {
        ::SetCursor(Cursors(Value));
    }
}

TCustomForm* TScreen::Forms(int Index) const
{
    // Throws EListError for an index outside the list.
    if (Index < 0 || Index >= FormCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FForms[Index];
}

int TScreen::Width() const
{
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const
{
    return GetSystemMetrics(SM_CYSCREEN);
}

TStrings* TScreen::Fonts()
{
    // The list is built once on first use, sorted, from the font families Qt knows; the screen's
    // destructor deletes it.
    if (!FFonts) {
        FFonts = new TStringList();
        FFonts->SetSorted(true);
        for (const QString& Family : QFontDatabase::families())
            FFonts->Add(Family.toStdString());
    }
    return FFonts;
}

void TScreen::AddForm(TCustomForm* Form)
{
    // A form already listed is not added twice.
    if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end())
        FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    bool Changed = false;
    if (FActiveForm == Form) {
        FActiveForm = nullptr;
        Changed = true;
    }
    if (FActiveCustomForm == Form) {
        FActiveCustomForm = nullptr;
        Changed = true;
    }
    // The active control is cleared too when it sits on the removed form.
    if (FActiveControl && GetParentForm(FActiveControl) == Form)
        FActiveControl = nullptr;
    UpdateActiveCustomForm();
    // The event fires only when an active pointer actually changed and the screen itself is not
    // being destroyed; UpdateActiveCustomForm may already have fired it once.
    if (Changed && OnActiveFormChange && !ComponentState().Contains(csDestroying))
        SafeCall(this, [&] { OnActiveFormChange(this); });
}

void TScreen::FormActivated(TCustomForm* Form)
{
    // Documents never become the active form; their frame does.
    if (!Form || Form->FormStyle() == fsMDIChild)
        return;
    if (FActiveForm == Form) {
        // Activation came back to the same form (from a message box or another program).
        UpdateActiveCustomForm();
        return;
    }
    TCustomForm* Old = FActiveForm;
    FActiveForm = Form;
    if (Old)
        Old->Perform(CM_DEACTIVATE, 0, 0);
    // Tested again because the old form's CM_DEACTIVATE handlers may have activated yet another
    // form.
    if (FActiveForm == Form)
        Form->Perform(CM_ACTIVATE, 0, 0);
    TCustomForm* Before = FActiveCustomForm;
    UpdateActiveCustomForm();
    // UpdateActiveCustomForm fires the event itself when the active custom form changes, so it is
    // fired here only when it did not, once per activation.
    if (Before == FActiveCustomForm && OnActiveFormChange)
        OnActiveFormChange(this);
}

void TScreen::UpdateActiveCustomForm()
{
    TCustomForm* N = FActiveForm;
    // When the active form is a frame with documents, its active document becomes the active
    // custom form.
    if (N && N->FormStyle() == fsMDIForm && N->ActiveMDIChild())
        N = N->ActiveMDIChild();
    if (N == FActiveCustomForm)
        return;
    FActiveCustomForm = N;
    if (OnActiveFormChange)
        OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control)
{
    if (FActiveControl == Control)
        return;
    FActiveControl = Control;
    if (OnActiveControlChange)
        OnActiveControlChange(this);
}

void TScreen::ControlRemoving(TControl* Control)
{
    if (!FActiveControl)
        return;
    // Cleared when the removed control is the active one or contains it.
    if (FActiveControl == Control)
        FActiveControl = nullptr;
    else if (auto* W = dynamic_cast<TWinControl*>(Control); W && W->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
}

TScreen* ScreenInstance()
{
    // Made on first call and never freed, so forms constructed during static initialisation, and
    // the Screen global below, always find it.
    static TScreen* Instance = new TScreen(nullptr);
    return Instance;
}

TScreen* Screen = ScreenInstance();

// ---- Published properties ---------------------------------------------------------------------

TW_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop");
TW_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp");
TW_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
        "poMainFormCenter");
TW_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized");
TW_ENUM(TTileMode, "tbHorizontal", "tbVertical");

namespace {
// The registration runs during static initialisation through this constant.
const bool ModalIdentsRegistered = [] {
    RegisterIdents("TModalResult", {{"mrNone", mrNone},
                                    {"mrOk", mrOk},
                                    {"mrCancel", mrCancel},
                                    {"mrAbort", mrAbort},
                                    {"mrRetry", mrRetry},
                                    {"mrIgnore", mrIgnore},
                                    {"mrYes", mrYes},
                                    {"mrNo", mrNo},
                                    {"mrAll", mrAll}});
    RegisterEventType<TCloseEvent>("TCloseEvent");
    RegisterEventType<TCloseQueryEvent>("TCloseQueryEvent");
    return true;
}();
} // namespace

TW_PUBLISH(TScrollingWinControl, TWinControl) {}

TW_PUBLISH(TCustomForm, TScrollingWinControl)
{
    // Each window and CM_ message is mapped to its handler for forms and the classes derived from
    // them.
    Cls.Message(WM_ACTIVATE, &TCustomForm::WMActivate);
    Cls.Message(WM_NCPAINT, &TCustomForm::WMNCPaint);
    Cls.Message(WM_NCACTIVATE, &TCustomForm::WMNCActivate);
    Cls.Message(WM_PARENTNOTIFY, &TCustomForm::WMParentNotify);
    Cls.Message(WM_NCLBUTTONDOWN, &TCustomForm::WMNCLButtonDown);
    Cls.Message(WM_SYSCOLORCHANGE, &TCustomForm::WMSysColorChange);
    Cls.Message(WM_WININICHANGE, &TCustomForm::WMWinIniChange);
    Cls.Message(WM_FONTCHANGE, &TCustomForm::WMFontChange);
    Cls.Message(WM_TIMECHANGE, &TCustomForm::WMTimeChange);
    Cls.Message(WM_ACTIVATEAPP, &TCustomForm::WMActivateApp);
    Cls.Message(WM_MOUSEACTIVATE, &TCustomForm::WMMouseActivate);
    Cls.Message(WM_SETFOCUS, &TCustomForm::WMSetFocus);
    Cls.Message(WM_CLOSE, &TCustomForm::WMClose);
    Cls.Message(WM_QUERYENDSESSION, &TCustomForm::WMQueryEndSession);
    Cls.Message(WM_SYSCOMMAND, &TCustomForm::WMSysCommand);
    Cls.Message(WM_MENUSELECT, &TCustomForm::WMMenuSelect);
    Cls.Message(WM_INITMENUPOPUP, &TCustomForm::WMInitMenuPopup);
    Cls.Message(WM_COMMAND, &TCustomForm::WMCommand);
    Cls.Message(WM_SETTEXT, &TCustomForm::WMSetText);
    Cls.Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey);
    Cls.Message(CM_ACTIVATE, &TCustomForm::CMActivate);
    Cls.Message(CM_DEACTIVATE, &TCustomForm::CMDeactivate);
    Cls.Message(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged);
    Cls.Message(CM_VISIBLECHANGED, &TCustomForm::CMVisibleChanged);
    Cls.Message(CM_TEXTCHANGED, &TCustomForm::CMTextChanged);
    Cls.Message(CM_RELEASE, &TCustomForm::CMRelease);

    // Only forms store their client size: a control's client size follows from its bounds, and
    // read back before its border is known it would shrink the control.
    Cls.Int("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth);
    Cls.Int("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight);
    // Default marks the value not written to a description.
    Cls.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    Cls.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons);
    Cls.Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    Cls.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    Cls.Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    Cls.Component("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    Cls.Component("WindowMenu", &TCustomForm::WindowMenu, &TCustomForm::SetWindowMenu);
    Cls.Component("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    Cls.Bool("KeyPreview", &TCustomForm::KeyPreview).Default(false);
    Cls.Enum("TileMode", &TCustomForm::TileMode).Default(tbHorizontal);
    // These properties read back fixed values and discard what is written, so descriptions that
    // carry them still load.
    Cls.Int(
        "PixelsPerInch", [](TCustomForm*) { return 96; }, [](TCustomForm*, int) {});
    Cls.Int(
        "TextHeight", [](TCustomForm*) { return 13; }, [](TCustomForm*, int) {});
    Cls.Bool(
        "Scaled", [](TCustomForm*) { return true; }, [](TCustomForm*, bool) {});
    Cls.Bool(
        "OldCreateOrder", [](TCustomForm*) { return false; }, [](TCustomForm*, bool) {});
    Cls.Event("OnCreate", &TCustomForm::OnCreate);
    Cls.Event("OnDestroy", &TCustomForm::OnDestroy);
    Cls.Event("OnShow", &TCustomForm::OnShow);
    Cls.Event("OnHide", &TCustomForm::OnHide);
    Cls.Event("OnActivate", &TCustomForm::OnActivate);
    Cls.Event("OnDeactivate", &TCustomForm::OnDeactivate);
    Cls.Event("OnPaint", &TCustomForm::OnPaint);
    Cls.Event("OnClose", &TCustomForm::OnClose);
    Cls.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
}

TW_PUBLISH(TForm, TCustomForm) {}
