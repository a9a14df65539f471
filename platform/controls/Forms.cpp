#include "platform/controls/FormsPrivate.h"

#include "platform/classes/FormReader.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Resources.h"

#include <algorithm>

namespace {

const char* const MDIClientClass = "TWMDIClient";

} // namespace

TCustomForm* GetParentForm(TControl* Control)
{
    if (!Control)
        return nullptr;
    while (Control->Parent())
        Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

// ---- TCustomForm ------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TCanvasWinControl(AOwner)
{
    FormState.Include(fsCreating);
    FVisible = false;
    FColor = clBtnFace;
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
    ControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    ScreenInstance()->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    Destroying();
    DoDestroy();
    if (FMDIFrame)
        FMDIFrame->RemoveMDIChild(this);
    for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren)) {
        Child->FMDIFrame = nullptr;
        Child->DestroyHandle();
    }
    FMDIChildren.clear();
    ScreenInstance()->RemoveForm(this);
    DestroyComponents();
    FreeCanvasHandle();
    if (FHandle)
        DestroyHandle();
}

void TCustomForm::InitInheritedComponent()
{
    if (FCreateCalled)
        return;
    std::string Cls = ClassName();
    if (!SameText(Cls, "TForm") && !SameText(Cls, "TCustomForm") && ResourceExists(ResourceType::Form, Cls))
        ReadForm(this, LoadResourceForm(Cls), Cls + ".form");
    FormState.Exclude(fsCreating);
    DoCreate();
    if (FVisible)
        UpdateShowing();
}

void TCustomForm::ReadDescription(const std::string& Text)
{
    ReadForm(this, Text, ClassName() + ".form");
    FormState.Exclude(fsCreating);
    if (!FCreateCalled)
        DoCreate();
    if (FVisible)
        UpdateShowing();
}

void TCustomForm::BeforeDestruction()
{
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
    if (FPendingClientWidth >= 0)
        SetClientWidth(FPendingClientWidth);
    if (FPendingClientHeight >= 0)
        SetClientHeight(FPendingClientHeight);
    FPendingClientWidth = FPendingClientHeight = -1;
}

void TCustomForm::FrameStyles(DWORD& Style, DWORD& ExStyle) const
{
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
        Style |= WS_CHILD | WS_CLIPSIBLINGS;
        Style &= ~WS_POPUP;
        ExStyle |= WS_EX_MDICHILD;
    }
}

TCustomForm* TCustomForm::FindMDIFrame() const
{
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
    Params.WndParent = nullptr;
    if (FFormStyle == fsMDIChild) {
        TCustomForm* Frame = FindMDIFrame();
        if (!Frame)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        Frame->HandleNeeded();
        Params.WndParent = Frame->FClientHandle;
    } else if (TApplicationHost* Host = ApplicationHost()) {
        // Other forms stay above the main form (they are owned by it).
        TCustomForm* Main = Host->MainForm();
        if (Main && Main != this && Main->HandleAllocated())
            Params.WndParent = Main->FHandle;
    }
    Params.ClassStyle = CS_DBLCLKS;
    if (FMenu && FFormStyle != fsMDIChild)
        Params.Menu = FMenu->Handle();
    if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
        if (FFormStyle != fsMDIChild) {
            Params.X = CW_USEDEFAULT;
            Params.Y = CW_USEDEFAULT;
        }
    }
}

void TCustomForm::CreateWnd()
{
    if (!FPlaced)
        PlaceForm();
    TScrollingWinControl::CreateWnd();
    if (FFormStyle == fsMDIForm && !FClientHandle) {
        WNDCLASS Existing;
        if (!GetClassInfo(nullptr, MDIClientClass, &Existing)) {
            WNDCLASS WC;
            WC.lpfnWndProc = &::DefWindowProc;
            WC.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
            WC.hCursor = LoadCursor(nullptr, IDC_ARROW);
            WC.lpszClassName = MDIClientClass;
            RegisterClass(&WC);
        }
        RECT R;
        GetClientRect(FHandle, &R);
        FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, MDIClientClass, "",
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                       R.right, R.bottom, FHandle, nullptr, nullptr, nullptr);
        Realign();
    }
    if (FFormStyle == fsMDIChild) {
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
    if (FMDIFrame) {
        FMDIFrame->RemoveMDIChild(this);
        FMDIFrame = nullptr;
    }
    for (TCustomForm* Child : std::vector<TCustomForm*>(FMDIChildren))
        Child->DestroyHandle();
    if (FHandle && FMenu)
        ::SetMenu(FHandle, nullptr);
    FClientHandle = nullptr;
    TScrollingWinControl::DestroyWnd();
}

void TCustomForm::PlaceForm()
{
    FPlaced = true;
    int X = FLeft, Y = FTop;
    switch (FPosition) {
    case poScreenCenter:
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
        X = std::max(0, X);
        Y = std::max(0, Y);
    }
    FLeft = X;
    FTop = Y;
}

TRect TCustomForm::ClientRect() const
{
    if (FHandle)
        return TScrollingWinControl::ClientRect();
    DWORD Style, ExStyle;
    FrameStyles(Style, ExStyle);
    RECT R{0, 0, 0, 0};
    AdjustWindowRectEx(&R, Style, FMenu != nullptr, ExStyle);
    int W = FWidth - (R.right - R.left);
    int H = FHeight - (R.bottom - R.top);
    return Rect(0, 0, std::max(0, W), std::max(0, H));
}

void TCustomForm::SetClientWidth(int Value)
{
    if (ComponentState().Contains(csLoading)) {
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
    if (FBorderStyle == bsDialog || FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        FBorderIcons = FBorderIcons * TBorderIcons{biSystemMenu, biHelp};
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
    if (FHandle &&
        (Value == fsMDIChild || FFormStyle == fsMDIChild || Value == fsMDIForm || FFormStyle == fsMDIForm)) {
        DestroyHandle();
        FFormStyle = Value;
        UpdateShowing();
        return;
    }
    FFormStyle = Value;
    if (FHandle) {
        SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    if (FWindowState == Value)
        return;
    FWindowState = Value;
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
            if (FNormalBounds.right > FNormalBounds.left)
                SetBoundsRect(FNormalBounds);
            FNormalBounds = TRect{};
        } else {
            if (FNormalBounds.right <= FNormalBounds.left)
                FNormalBounds = BoundsRect();
            if (FWindowState == wsMaximized) {
                // The client area fills the frame's: caption and borders lie outside, clipped.
                RECT WR, CR;
                GetWindowRect(FHandle, &WR);
                GetClientRect(FHandle, &CR);
                POINT C{0, 0};
                ::ClientToScreen(FHandle, &C);
                const int Left = C.x - WR.left, Top = C.y - WR.top;
                const int Right = WR.right - (C.x + CR.right), Bottom = WR.bottom - (C.y + CR.bottom);
                SetBounds(R.left - Left, R.top - Top, R.right - R.left + Left + Right,
                          R.bottom - R.top + Top + Bottom);
            } else {
                FMDIFrame->ArrangeIcons();
            }
        }
        // The frame's menu bar shows or drops the document's buttons, its title the caption.
        if (FMDIFrame->FHandle)
            RedrawWindow(FMDIFrame->FHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        FMDIFrame->ShowMDIFrameTitle();
        return;
    }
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

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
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
    if (FActiveControl && FActiveControl != Sender)
        FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    if (TCustomForm* Child = ActiveMDIChild(); Child && Child != Sender)
        Child->SendCancelMode(Sender);
}

void TCustomForm::ControlRemoving(TControl* Control)
{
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
    if (!FActiveControl || (FActiveControl != Control && !Control->ContainsControl(FActiveControl)))
        return;
    FActiveControl = nullptr;
    HWND Focus = GetFocus();
    if (FActive && Control->HandleAllocated() && Focus &&
        (Focus == Control->Handle() || IsChild(Control->Handle(), Focus)))
        SetWindowFocus();
}

void TCustomForm::SetActiveControl(TWinControl* Control)
{
    if (FActiveControl == Control)
        return;
    bool Loading = ComponentState().Contains(csLoading);
    if (Control && !Loading && (!ContainsControl(Control) || (FShowing && !Control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    if (!Loading && FActive && Control && Control->CanFocus())
        ::SetFocus(Control->Handle());
}

void TCustomForm::FocusControl(TWinControl* Control)
{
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
    if (FFormStyle == fsMDIChild && FMDIFrame && FMDIFrame->ActiveMDIChild() != this)
        FMDIFrame->ActivateMDIChild(this);
    TScreen* S = ScreenInstance();
    if (FFocusedControl == Control) {
        S->SetActiveControl(Control);
        return true;
    }
    TWinControl* Old = FFocusedControl;
    FFocusedControl = Control;
    if (Control != this)
        FActiveControl = Control;
    // Exit the old control and its containers up to the one shared with the new control, then
    // enter the new one's containers from the outside in.
    if (Old && Old != this) {
        for (TWinControl* P = Old; P && P != this; P = P->Parent()) {
            if (P == Control || P->ContainsControl(Control))
                break;
            P->Perform(CM_EXIT, 0, 0);
            if (FFocusedControl != Control)
                return false;
        }
    }
    std::vector<TWinControl*> Chain;
    for (TWinControl* P = Control; P && P != this; P = P->Parent()) {
        if (Old && (P == Old || P->ContainsControl(Old)))
            break;
        Chain.push_back(P);
    }
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
        (*It)->Perform(CM_ENTER, 0, 0);
    S->SetActiveControl(Control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

namespace FormsPrivate {

bool FocusableOnScreen(TWinControl* Control)
{
    return Control && Control->CanFocus() && Control->HandleAllocated() && IsWindowVisible(Control->Handle());
}

} // namespace FormsPrivate

using namespace FormsPrivate;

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
        Target = FindNextControl(nullptr, true, true, false);
        if (Target)
            FActiveControl = Target;
    }
    if (Target && Target->CanFocus())
        ::SetFocus(Target->Handle());
    else if (FHandle && GetFocus() != FHandle)
        ::SetFocus(FHandle);
}

// ---- Published properties ---------------------------------------------------------------------

TW_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop");
TW_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp");
TW_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
        "poMainFormCenter");
TW_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized");
TW_ENUM(TTileMode, "tbHorizontal", "tbVertical");

namespace {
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
