/*
 * Implements the application object. It owns a hidden window whose messages pass through the hooks
 * and then the message table. It runs the message loop that feeds OnMessage and idle work, and
 * sends exceptions caught in handlers to HandleException. Hints work as a small state machine:
 * HintMouseMessage records the control under the pointer and starts one timer, HintTimerExpired
 * acts on the kind stored with that timer, and DoActivateHint places and shows the hint window.
 * ControlDestroying clears every stored control pointer before that control goes.
 */
#include "platform/app/Application.h"
#include "platform/app/Printers.h"
#include "platform/app/SessionEnd.h"
#include "platform/app/ShellApi.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Registry.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

// Set by the first TApplication constructed and cleared by its destructor; later instances leave
// it alone.
TApplication* Application = nullptr;

namespace {

THelpViewer* gHelpViewer = nullptr;
constexpr UINT_PTR HintTimerId = 1;
constexpr int CursorHeight = 20; // the hint appears below the pointer's shape

// The control whose hint applies at a control: its own, else its parents'.
TControl* HintHolder(TControl* Control)
{
    for (TControl* C = Control; C; C = C->Parent())
        if (!C->Hint().empty())
            return C;
    // Returns nullptr when neither the control nor any parent has a hint, and callers treat that
    // as no hint at all.
    return nullptr;
}

} // namespace

void SetHelpViewer(THelpViewer* Viewer)
{
    gHelpViewer = Viewer;
}

TApplication* ApplicationInstance()
{
    // The result of new is not kept, because the constructor stores itself in Application. The
    // object made here has no owner and is not freed by this function.
    if (!Application)
        new TApplication(nullptr);
    return Application;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    // Only the first instance becomes the global Application. FActive starts from the real
    // activation state, so ActivateApp fires events only on a later change.
    if (!Application)
        Application = this;
    SetApplicationHost(this);
    LinkPrinterToDialogs();
    FActive = IsApplicationActive();
    CreateHandle();
    ConnectSessionManager();
    // A registry file rewritten around lines it could not read says so to the user, once.
    SetRegistryNotice(
        [this](const std::string& Text) { MessageBox(Text, Title(), MB_OK | MB_ICONINFORMATION); });
}

TApplication::~TApplication()
{
    Destroying();
    // CancelHint runs first, so the hint timer is killed and FHintControl dropped before the
    // controls it may point to are destroyed.
    CancelHint();
    // Forms hear OnDestroy while they are still whole, then go with the other components.
    for (int I = ComponentCount() - 1; I >= 0; --I)
        if (auto* Form = dynamic_cast<TCustomForm*>(Components(I)))
            Form->BeforeDestruction();
    DestroyComponents();
    FHintWindow = nullptr;
    if (FHandle)
        DeallocateHWnd(FHandle);
    SetRegistryNotice(nullptr);
    if (ApplicationHost() == this)
        SetApplicationHost(nullptr);
    if (Application == this)
        Application = nullptr;
}

void TApplication::CreateHandle()
{
    if (!FHandle)
        FHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
}

void TApplication::WndProc(TMessage& Message)
{
    try {
        // Hooks run over a reversed copy, newest first, so a hook that hooks or unhooks during the
        // call does not disturb the loop. The first hook to answer true stops the message before
        // Dispatch.
        for (const THook& Hook : std::vector<THook>(FHooks.rbegin(), FHooks.rend()))
            if (Hook.Fn(Message))
                return;
        Dispatch(Message);
    } catch (...) {
        // An exception from a hook or handler is reported here and is not carried into the message
        // loop.
        HandleException(this);
    }
}

bool TApplication::QueryEndSession(bool MayAsk)
{
    // With no main form, or one without a handle yet, nobody is asked and the session may end.
    const HWND Main = FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
    bool Ends = true;
    try {
        // When MayAsk is false the main form is not asked and Ends stays true.
        if (MayAsk && Main)
            Ends = SendMessage(Main, WM_QUERYENDSESSION, 0, 0) != FALSE;
        if (Main && !Ends)
            SendMessage(Main, WM_ENDSESSION, FALSE, 0);
    } catch (...) {
        // A close query that failed (a save that could not be written) keeps the program.
        HandleException(this);
        Ends = false;
    }
    return Ends;
}

bool TApplication::EndSession(bool MayAsk)
{
    if (!QueryEndSession(MayAsk))
        return false;
    const HWND Main = FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
    try {
        if (Main)
            SendMessage(Main, WM_ENDSESSION, TRUE, 0);
    } catch (...) {
        HandleException(this);
    }
    // The application window's own WM_ENDSESSION with TRUE reaches WMEndSession, which calls
    // Terminate. It is sent even when the main form's handler threw.
    SendMessage(FHandle, WM_ENDSESSION, TRUE, 0);
    return true;
}

void TApplication::DefaultHandler(TMessage& Message)
{
    Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::WMTimer(TWMTimer Message)
{
    // Only the hint timer is handled here; any other timer id goes to the default procedure.
    if (Message.TimerID() == HintTimerId)
        HintTimerExpired();
    else
        DefaultHandler(Message);
}

void TApplication::WMActivateApp(TWMActivateApp Message)
{
    ActivateApp(Message.Active());
    DefaultHandler(Message);
}

void TApplication::WMClose(TWMClose)
{
    // WM_CLOSE closes the main form through its normal close path instead of destroying the hidden
    // window.
    if (FMainForm)
        FMainForm->Close();
}

void TApplication::WMEndSession(TMessage& Message)
{
    // A WParam of FALSE means the logout was cancelled, and the program keeps running.
    if (Message.WParam)
        Terminate();
}

int TApplication::HookMainWindow(const TWindowHook& Hook)
{
    // Ids start at 1 and only grow, so an id is never reused. UnhookMainWindow with an unknown id
    // removes nothing.
    int Id = FNextHookId++;
    FHooks.push_back(THook{Id, Hook});
    return Id;
}

void TApplication::UnhookMainWindow(int Id)
{
    FHooks.erase(std::remove_if(FHooks.begin(), FHooks.end(), [Id](const THook& H) { return H.Id == Id; }),
                 FHooks.end());
}

void TApplication::Run()
{
    FRunning = true;
    // Without a main form Run returns at once. The loop ends when FTerminated is set, either by
    // Terminate or by a WM_QUIT that ProcessMessage takes from the queue.
    if (FMainForm) {
        FMainForm->Show();
        while (!FTerminated)
            HandleMessage();
    }
    FRunning = false;
}

void TApplication::Terminate()
{
    // A second call does nothing, so only one quit message is posted.
    if (FTerminated)
        return;
    FTerminated = true;
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage()
{
    MSG Msg;
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    // WM_QUIT is never dispatched; it only marks the loop as terminated. True is still returned
    // because a message was taken.
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    try {
        bool Handled = false;
        // OnMessage can set Handled to keep the message from translation and dispatch.
        if (OnMessage)
            OnMessage(Msg, Handled);
        if (!Handled) {
            TranslateMessage(&Msg);
            DispatchMessage(&Msg);
        }
    } catch (...) {
        HandleException(this);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    // Runs until PeekMessage finds the queue empty; a WM_QUIT on the way sets FTerminated but does
    // not stop the draining.
    while (ProcessMessage()) {
    }
}

void TApplication::HandleMessage()
{
    // Idle work runs only when the queue was empty. WaitMessage is skipped once the program is
    // terminated, so Run's loop can end instead of blocking.
    if (!ProcessMessage()) {
        Idle();
        if (!FTerminated)
            WaitMessage();
    }
}

void TApplication::Idle()
{
    FreeDeviceContexts();
    bool Done = true;
    if (OnIdle) {
        try {
            // Exceptions from OnIdle are reported like those from handlers, so idle work cannot
            // end the loop.
            OnIdle(this, Done);
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::HandleException(TObject* Sender)
{
    // Report shields the caller: an exception thrown by OnException or by the message box is
    // swallowed.
    auto Report = [&](const std::exception& E) {
        try {
            if (OnException)
                OnException(Sender, E);
            else
                ShowException(E);
        } catch (...) {
            // The report itself failed: nothing more can be said.
        }
    };
    try {
        // Must be called from inside a catch block, because the bare throw rethrows the exception
        // being handled so it can be sorted by type.
        throw;
    } catch (const EAbort&) {
        // Abort leaves a handler without a word.
    } catch (const std::bad_alloc&) {
        // The user sees the class library's words, not the C++ library's.
        Report(EOutOfMemory("Out of memory"));
    } catch (const std::exception& E) {
        Report(E);
    } catch (...) {
        // Exceptions not derived from std::exception are reported under a generic message.
        Report(Exception("Unknown exception"));
    }
}

void TApplication::ShowException(const std::exception& E)
{
    std::string Msg = E.what();
    // A message without a final period gets one, so "Disk full" becomes "Disk full."; an empty
    // message stays empty.
    if (!Msg.empty() && Msg.back() != '.')
        Msg += '.';
    MessageBox(Msg, Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags)
{
    HWND Owner = nullptr;
    // The box belongs to the active form when it has a handle, else to the main form, else to no
    // window.
    if (TCustomForm* Active = ScreenInstance()->ActiveForm(); Active && Active->HandleAllocated())
        Owner = Active->Handle();
    else if (FMainForm && FMainForm->HandleAllocated())
        Owner = FMainForm->Handle();
    return ::MessageBox(Owner, Text, Caption, Flags);
}

std::string TApplication::ExeName() const
{
    std::error_code Ec;
    // Reads the path from the /proc/self/exe link; on any error the answer is empty.
    std::filesystem::path P = std::filesystem::read_symlink("/proc/self/exe", Ec);
    return Ec ? std::string() : P.string();
}

std::string TApplication::Title() const
{
    if (!FTitle.empty())
        return FTitle;
    // Without a set title, the executable's file name without folder or extension is used, so
    // /usr/bin/editor gives editor. An empty ExeName gives an empty title.
    return std::filesystem::path(ExeName()).stem().string();
}

bool TApplication::HelpCommand(WORD Command, LPARAM Data)
{
    bool CallHelp = true;
    bool Result = false;
    // OnHelp may clear CallHelp to stop the default help, and its own answer is then the result.
    if (OnHelp)
        Result = OnHelp(Command, Data, CallHelp);
    // The registered help viewer comes before WinHelp. Either runs only with a help file, except
    // for HELP_HELPONHELP, which needs none.
    if (CallHelp && gHelpViewer && (!HelpFile.empty() || Command == HELP_HELPONHELP))
        Result = gHelpViewer->Help(HelpFile, Command, Data);
    else if (CallHelp && (!HelpFile.empty() || Command == HELP_HELPONHELP))
        Result = ::WinHelp(FHandle, HelpFile.c_str(), Command, static_cast<ULONG_PTR>(Data)) != FALSE;
    return Result;
}

bool TApplication::HelpContext(int Context)
{
    return HelpCommand(HELP_CONTEXT, Context);
}

bool TApplication::HelpJump(const std::string& JumpID)
{
    // The LPARAM points into JumpID, so it is valid only for the duration of the call.
    return HelpCommand(HELP_KEY, reinterpret_cast<LPARAM>(JumpID.c_str()));
}

void TApplication::Minimize()
{
    if (FMainForm && FMainForm->HandleAllocated())
        ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore()
{
    if (FMainForm && FMainForm->HandleAllocated())
        ShowWindow(FMainForm->Handle(), SW_RESTORE);
    if (OnRestore)
        OnRestore(this);
}

void TApplication::BringToFront()
{
    // The active form is raised, else the main form; with neither, nothing happens.
    if (TCustomForm* F = ScreenInstance()->ActiveForm() ? ScreenInstance()->ActiveForm() : FMainForm)
        F->BringToFront();
}

void TApplication::ActivateApp(bool Active)
{
    // Repeated notices of the same state are ignored, so events fire only on a change. Losing
    // activation hides any hint.
    if (FActive == Active)
        return;
    FActive = Active;
    if (!Active)
        CancelHint();
    // The hooks on the application window hear of it once Active tells the new state.
    if (FHandle)
        SendMessage(FHandle, CM_APPACTIVATE, Active ? 1 : 0, 0);
    TNotifyEvent& Event = Active ? OnActivate : OnDeactivate;
    if (Event)
        Event(this);
}

// Asked is excluded so that a main form passing a key here is not asked about it again. A main
// form without a handle counts as enabled.
bool TApplication::IsShortCut(TMessage& Message, TCustomForm* Asked)
{
    // A main form disabled by a modal window takes no keys, from whichever window they come.
    return FMainForm && FMainForm != Asked &&
           (!FMainForm->HandleAllocated() || IsWindowEnabled(FMainForm->Handle())) &&
           FMainForm->IsShortCut(Message);
}

void TApplication::ControlDestroying(TControl* Control)
{
    // Every stored pointer that matches the dying control is cleared, so the hint code and
    // MainForm never reach freed memory. A destroyed hint control also stops the timer and hides
    // the hint.
    if (Control == FHintWindow) {
        FHintWindow = nullptr;
        FHintActive = false;
    }
    if (Control == FHintControl) {
        FHintControl = nullptr;
        StopHintTimer();
        HideHint();
    }
    if (Control == FMainForm)
        FMainForm = nullptr;
}

// ---- Hints ------------------------------------------------------------------------------------

void TApplication::SetHint(const std::string& Value)
{
    // OnHint fires only when the text changes.
    if (FHint == Value)
        return;
    FHint = Value;
    if (OnHint)
        OnHint(this);
}

void TApplication::SetShowHint(bool Value)
{
    FShowHint = Value;
    if (!Value)
        CancelHint();
}

void TApplication::SetHintWindowClass(const THintWindowClass& Value)
{
    // The old window is hidden and deleted, and the next DoActivateHint makes one from the new
    // class.
    HideHint();
    delete FHintWindow;
    FHintWindow = nullptr;
    FHintWindowClass = Value;
}

void TApplication::StartHintTimer(int Delay, THintTimer Kind)
{
    // One timer id serves every kind, so starting one replaces whatever was pending. A delay below
    // 1 is raised to 1 millisecond.
    StopHintTimer();
    FHintTimer = Kind;
    SetTimer(FHandle, HintTimerId, static_cast<UINT>(std::max(1, Delay)), nullptr);
}

void TApplication::StopHintTimer()
{
    // Kind None means no timer is set, so KillTimer is skipped.
    if (FHintTimer != THintTimer::None) {
        KillTimer(FHandle, HintTimerId);
        FHintTimer = THintTimer::None;
    }
}

void TApplication::HideHint()
{
    // The window object is kept for reuse; only its handle is released.
    if (FHintWindow && FHintActive)
        FHintWindow->ReleaseHandle();
    FHintActive = false;
}

void TApplication::CancelHint()
{
    StopHintTimer();
    HideHint();
    FHintControl = nullptr;
    FHintRecent = false;
}

void TApplication::HintMouseLeft()
{
    // When a hint was up, FHintRecent stays set for HintPause milliseconds. A control entered in
    // that time shows its hint after HintShortPause instead of the full pause.
    const bool WasActive = FHintActive;
    CancelHint();
    if (WasActive) {
        FHintRecent = true;
        StartHintTimer(HintPause, THintTimer::ForgetRecent);
    }
}

void TApplication::InputHidesHint()
{
    StopHintTimer();
    HideHint();
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message)
{
    (void)Message;
    // Moves within the same control only check whether a shown hint should go; they never restart
    // the pause for a hint not yet shown.
    if (Control == FHintControl) {
        // A shown hint goes away when the pointer leaves the area it was shown for.
        if (FHintActive) {
            POINT P;
            GetCursorPos(&P);
            TPoint C = Control->ScreenToClient(P);
            // The test is half-open, so the right and bottom edges count as outside. After
            // leaving, the hint can come back after HintShortPause.
            bool Inside = C.x >= FHintCursorRect.left && C.x < FHintCursorRect.right &&
                          C.y >= FHintCursorRect.top && C.y < FHintCursorRect.bottom;
            if (!Inside) {
                HideHint();
                StartHintTimer(HintShortPause, THintTimer::Show);
            }
        }
        return;
    }
    // With the defaults, moving from a control whose hint is shown to another waits HintShortPause
    // (50 ms) instead of HintPause (500 ms).
    bool WasActive = FHintActive || FHintRecent;
    FHintRecent = false;
    HideHint();
    StopHintTimer();
    FHintControl = Control;
    TControl* Holder = HintHolder(Control);
    // The status line gets the long hint at once; the hint window waits for the pause.
    SetHint(Holder ? GetLongHint(Holder->Hint()) : std::string());
    // The timer starts only when hints are on globally and on the control and the holder's short
    // hint is not empty; the long hint is published either way.
    if (FShowHint && Holder && Control->ShowHint() && !GetShortHint(Holder->Hint()).empty())
        StartHintTimer(WasActive ? HintShortPause : HintPause, THintTimer::Show);
}

void TApplication::HintTimerExpired()
{
    // The kind is read before StopHintTimer resets it to None. The timer is stopped first because
    // WM_TIMER keeps repeating until it is killed.
    const THintTimer Kind = FHintTimer;
    StopHintTimer();
    switch (Kind) {
    case THintTimer::None:
        break;
    case THintTimer::Show:
        DoActivateHint();
        break;
    case THintTimer::Hide:
        HideHint();
        break;
    case THintTimer::ForgetRecent:
        FHintRecent = false;
        break;
    }
}

void TApplication::ActivateHint(const TPoint& CursorPos)
{
    // The control found at CursorPos replaces the one the pointer messages were tracking.
    FHintControl = FindDragTarget(CursorPos, false);
    DoActivateHint();
}

void TApplication::DoActivateHint()
{
    TControl* Control = FHintControl;
    // Nothing shows while hints are off, or when neither the control nor any parent has a hint.
    if (!Control || !FShowHint)
        return;
    TControl* Holder = HintHolder(Control);
    if (!Holder)
        return;
    POINT P;
    GetCursorPos(&P);
    THintInfo Info;
    Info.HintControl = Control;
    Info.HintStr = GetShortHint(Holder->Hint());
    Info.CursorPos = Control->ScreenToClient(P);
    Info.CursorRect = Control->ClientRect();
    Info.HintPos = Point(P.x, P.y + CursorHeight);
    Info.HintMaxWidth = ScreenInstance()->Width();
    Info.HintColor = HintColor;
    Info.HideTimeout = HintHidePause;
    // The control can refuse the hint by answering CM_HINTSHOW with a nonzero result; OnShowHint
    // is asked only when the control allows it.
    bool CanShow = Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) == 0;
    if (CanShow && OnShowHint)
        OnShowHint(Info.HintStr, CanShow, Info);
    if (!CanShow || Info.HintStr.empty())
        return;
    if (!FHintWindow) {
        FHintWindow = FHintWindowClass ? FHintWindowClass(this) : new THintWindow(this);
        FHintWindow->SetColor(Info.HintColor);
    }
    FHintWindow->SetColor(Info.HintColor);
    // CalcHintRect sizes the text within HintMaxWidth; only its width and height are used.
    TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr);
    int W = R.right - R.left, H = R.bottom - R.top;
    // The hint stays on the screen: pushed left at the right edge, above the pointer at the bottom.
    int X = std::max(0, std::min(static_cast<int>(Info.HintPos.x), ScreenInstance()->Width() - W));
    int Y = Info.HintPos.y;
    if (Y + H > ScreenInstance()->Height())
        Y = std::max(0, static_cast<int>(P.y) - H - 2);
    R = Bounds(X, Y, W, H);
    FHintWindow->ActivateHint(R, Info.HintStr);
    FHintActive = true;
    // By default this is the whole client rect, so HintMouseMessage hides the hint only when the
    // pointer leaves the control, unless CM_HINTSHOW narrowed CursorRect.
    FHintCursorRect = Info.CursorRect;
    // A zero or negative timeout leaves the hint up until something else hides it.
    if (Info.HideTimeout > 0)
        StartHintTimer(Info.HideTimeout, THintTimer::Hide);
}

// The application's window: its messages go through the table like a control's.
TW_PUBLISH(TApplication, TComponent)
{
    // These four messages of the hidden window reach their handlers through Dispatch in WndProc.
    Cls.Message(WM_TIMER, &TApplication::WMTimer);
    Cls.Message(WM_ACTIVATEAPP, &TApplication::WMActivateApp);
    Cls.Message(WM_CLOSE, &TApplication::WMClose);
    Cls.Message(WM_ENDSESSION, &TApplication::WMEndSession);
}
