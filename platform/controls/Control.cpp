// TControl: a control's place, look, text and mouse input, with or without a window of its own.

#include "platform/controls/ControlsPrivate.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

#include <algorithm>

using namespace ControlsPrivate;

// ---- TControl ---------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    // WindowProc starts out as the control's own WndProc. Perform sends every message through
    // WindowProc, so code that replaces it sees each message before Dispatch does.
    WindowProc = [this](TMessage& Message) { WndProc(Message); };
    // Every new control takes the mouse capture while a button is held and turns presses into
    // Click and DblClick. MouseDownMessage reads these flags.
    ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont = new TFont();
    // Changes to the owned font go to FontChanged, which turns ParentFont off. ParentFontChanged
    // detaches this handler while it copies the parent's font.
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

// Each global record that still points at this control is cleared before the control leaves its
// parent. This way later drag, capture and pointer handling never holds a pointer to it.
TControl::~TControl()
{
    // If this control is the drag source, the whole drag is reset. If it is only the current
    // target, just the target is dropped and the drag goes on.
    if (gDrag.Source == this)
        gDrag = TDragRecord{};
    if (gDrag.Target == this)
        gDrag.Target = nullptr;
    if (gHost)
        gHost->ControlDestroying(this);
    // Capture held by this control is also given up at the system level, not only in the global
    // record.
    if (gCaptureControl == this) {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
    if (gMouseControl == this)
        gMouseControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
    // The handler is detached before the font is deleted, so no change notice from the font
    // reaches this control while it is being destroyed.
    FFont->OnChange = nullptr;
    delete FFont;
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value)
{
    // Only a TWinControl can become the parent. Any other component, or null, is ignored, so this
    // path never clears the parent.
    if (TWinControl* W = dynamic_cast<TWinControl*>(Value))
        SetParent(W);
}

TCustomForm* TControl::ParentForm() const
{
    return GetParentForm(const_cast<TControl*>(this));
}

// The control is removed from the old parent and inserted into the new one. Then the three
// parent-changed messages bring inherited colour, font and hint up to date. Passing null only
// detaches. Only the control itself is rejected as its own parent.
void TControl::SetParent(TWinControl* AParent)
{
    if (FParent == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
        Perform(CM_PARENTFONTCHANGED, 0, 0);
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        // A windowless control draws on its parent's window, so its area there must be repainted
        // after the move. Window controls are left to repaint themselves.
        if (!dynamic_cast<TWinControl*>(this))
            Invalidate();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    bool Resized = AWidth != FWidth || AHeight != FHeight;
    // Invalidating both before and after the fields change repaints the old area and the new one.
    // Resize runs only when the size changed outside loading. For example, moving (0,0,50,20) to
    // (10,0,50,20) repaints both areas but never calls Resize.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    RequestAlign();
    if (Resized && !ComponentState().Contains(csLoading))
        Resize();
}

// Stores the rectangle without invalidating, aligning or calling Resize. For example,
// {10,5,110,45} gives Left 10, Top 5, Width 100, Height 40.
void TControl::UpdateBoundsRect(const TRect& R)
{
    FLeft = R.left;
    FTop = R.top;
    FWidth = R.right - R.left;
    FHeight = R.bottom - R.top;
}

// A windowless control's client area is its whole size at origin (0,0). ClientWidth and
// ClientHeight are derived from ClientRect rather than read from FWidth and FHeight.
TRect TControl::ClientRect() const
{
    return Rect(0, 0, FWidth, FHeight);
}
int TControl::ClientWidth() const
{
    TRect R = ClientRect();
    return R.right - R.left;
}
int TControl::ClientHeight() const
{
    TRect R = ClientRect();
    return R.bottom - R.top;
}
void TControl::SetClientWidth(int Value)
{
    // Keeps the border and adds the requested client width. For example, Width 120 with client
    // width 100 and Value 80 gives SetWidth(100).
    SetWidth(FWidth - ClientWidth() + Value);
}
void TControl::SetClientHeight(int Value)
{
    SetHeight(FHeight - ClientHeight() + Value);
}

// Adds Left and Top to the parent's client origin, recursively. A control with no parent uses its
// own Left and Top. For example, a parent origin of (200,100) with Left 10 and Top 5 gives
// (210,105).
TPoint TControl::ClientOrigin() const
{
    if (!FParent)
        return Point(FLeft, FTop);
    TPoint P = FParent->ClientOrigin();
    return Point(P.x + FLeft, P.y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) const
{
    TPoint O = ClientOrigin();
    return Point(P.x + O.x, P.y + O.y);
}

TPoint TControl::ScreenToClient(const TPoint& P) const
{
    TPoint O = ClientOrigin();
    return Point(P.x - O.x, P.y - O.y);
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    TAlign Old = FAlign;
    FAlign = Value;
    // While loading, alignment is left to Loaded, which aligns once the parent is known.
    if (FParent && !ComponentState().Contains(csLoading) && (Old != alNone || Value != alNone))
        FParent->AlignControl(this);
}

void TControl::RequestAlign()
{
    // The parent is asked to lay the control out when the control is aligned, or when the parent
    // places every child itself.
    if (FParent && (FAlign != alNone || FParent->PlacesEveryChild()) && !ComponentState().Contains(csLoading))
        FParent->AlignControl(this);
}

void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    VisibleChanging();
    // Invalidate skips controls that are not visible outside design time. So the area is
    // invalidated before hiding and after showing, which repaints it in both directions.
    if (!Value)
        Invalidate();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (Value)
        Invalidate();
    // This is the same alignment test as RequestAlign, so a change in visibility lets aligned
    // siblings take up or give back the space.
    if (FParent && (FAlign != alNone || FParent->PlacesEveryChild()) && !ComponentState().Contains(csLoading))
        FParent->AlignControl(this);
}

void TControl::Show()
{
    // The parent's ShowControl runs first, then the control itself becomes visible.
    if (FParent)
        FParent->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide()
{
    SetVisible(false);
}

void TControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetText(const std::string& Value)
{
    // Comparing with GetText means an unchanged text sends no CM_TEXTCHANGED. SetTextBuf only
    // stores FText.
    if (GetText() == Value)
        return;
    SetTextBuf(Value);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetTextBuf(const std::string& Value)
{
    FText = Value;
}

void TControl::SetColor(TColor Value)
{
    // Assigning a colour always turns ParentColor off, even when the value is already current, so
    // an explicit assignment detaches from the parent.
    if (FColor == Value) {
        FParentColor = false;
        return;
    }
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    // Turning ParentColor on copies the parent's colour at once. Turning it off keeps whatever
    // colour is current.
    if (Value && FParent)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(TFont* Value)
{
    // The control keeps its own font and copies Value into it. Any OnChange the copy raises lands
    // in FontChanged and clears ParentFont.
    FFont->Assign(Value);
}

void TControl::FontChanged(TObject*)
{
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value)
{
    if (FParentFont == Value)
        return;
    FParentFont = Value;
    if (Value && FParent)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    // Taking the parent's font is not a change of our own font: ParentFont stays on.
    FFont->OnChange = nullptr;
    FFont->Assign(FParent->Font());
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
    // The handler was off during the copy, so CM_FONTCHANGED is sent here by hand.
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::ParentColorChanged()
{
    if (!FParentColor || !FParent)
        return;
    // FColor is written directly rather than through SetColor, so ParentColor stays on. A message
    // goes out only when the colour really differs.
    if (FColor != FParent->Color()) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TControl::ParentShowHintChanged()
{
    if (!FParentShowHint || !FParent)
        return;
    if (FShowHint != FParent->ShowHint()) {
        FShowHint = FParent->ShowHint();
        Perform(CM_SHOWHINTCHANGED, 0, 0);
    }
}

void TControl::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value)
{
    // ParentShowHint is cleared before the equality test, so setting the current value still
    // detaches from the parent.
    FParentShowHint = false;
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value)
{
    if (FParentShowHint == Value)
        return;
    FParentShowHint = Value;
    // Turning it on copies the parent's ShowHint at once. ParentShowHintChanged returns early when
    // there is no parent.
    if (Value)
        ParentShowHintChanged();
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (FPopupMenu == Value)
        return;
    // FreeNotification makes Notification clear FPopupMenu when the menu is destroyed. The old
    // menu is unregistered first, so it no longer reports here.
    if (FPopupMenu)
        RemoveFreeNotification(FPopupMenu);
    FPopupMenu = Value;
    if (Value)
        FreeNotification(Value);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // The inherited colour, font, hint and alignment that were skipped during loading are applied
    // now that the parent is set.
    if (FParent) {
        if (FParentColor)
            ParentColorChanged();
        if (FParentFont)
            ParentFontChanged();
        if (FParentShowHint)
            ParentShowHintChanged();
        if (FAlign != alNone)
            FParent->AlignControl(this);
    }
}

// The call is synchronous, and the result is 0 unless a handler sets it. An empty WindowProc falls
// back to WndProc.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage M{Msg, WParam, LParam, 0};
    if (WindowProc)
        WindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // While this control is the drag source, mouse messages go to the drag loop first, and a true
    // result consumes them. Escape or WM_CANCELMODE ends the drag without a drop. Escape is
    // consumed, while cancel-mode goes on to Dispatch for its normal handling.
    if (gDrag.Source == this) {
        if (IsMouseMessage(Message.Msg) && DragMouseMessage(Message))
            return;
        if (Message.Msg == WM_CANCELMODE || (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE)) {
            EndDrag(false);
            if (Message.Msg == WM_KEYDOWN)
                return;
        }
    }
    Dispatch(Message);
}

void TControl::SendCancelMode(TControl* Sender)
{
    // A press somewhere ends the modes other controls are in (drop-downs, drags).
    if (TCustomForm* Form = GetParentForm(this))
        Form->SendCancelMode(Sender);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift)
{
    MouseDown(Button, Shift + KeysToShiftState(static_cast<WORD>(Message.WParam)),
              GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button)
{
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(Message.WParam)), GET_X_LPARAM(Message.LParam),
            GET_Y_LPARAM(Message.LParam));
}

bool TControl::DoContextPopup(const TPoint& ScreenPos)
{
    for (TControl* C = this; C; C = C->Parent()) {
        TPopupMenu* Menu = C->PopupMenu();
        if (Menu) {
            if (!Menu->AutoPopup)
                return false;
            Menu->SetPopupComponent(C);
            Menu->Popup(ScreenPos.x, ScreenPos.y);
            return true;
        }
    }
    return false;
}

void TControl::MouseDownMessage(TWMMouse Message, TMouseButton Button, bool Double)
{
    // Other controls leave their modes before this press is handled.
    SendCancelMode(this);
    // A window class handles the press first (an edit puts its caret where the mouse went
    // before OnMouseDown looks at it); the control's own events follow.
    auto* Wrapped = dynamic_cast<TWinControl*>(this);
    // A window control whose default procedure is not DefWindowProc gets DefaultHandler before the
    // control's events. Other window controls get it at the end. Windowless controls never get it
    // here.
    bool ClassFirst =
        Wrapped && Wrapped->FHandle && Wrapped->FDefWndProc && Wrapped->FDefWndProc != &::DefWindowProc;
    if (ClassFirst)
        DefaultHandler(Message);
    // With the capture held, the button-up arrives even when it happens outside the control.
    if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    TShiftState Shift;
    if (Double)
        Shift.Include(ssDouble);
    if (Button == mbLeft) {
        // csClicked marks a pending click, which MouseUpMessage turns into Click. BeginDrag clears
        // it. A double-click press also sets it, so its release fires Click as well.
        if (ControlStyle.Contains(csClickEvents))
            ControlState.Include(csClicked);
        if (Double && ControlStyle.Contains(csDoubleClicks))
            DblClick();
    }
    DoMouseDown(Message, Button, Shift);
    // The drag starts pending rather than immediate, so it becomes active only after the pointer
    // passes the threshold.
    if (Button == mbLeft && !Double && DragMode == dmAutomatic)
        BeginDrag(false);
    if (Wrapped && !ClassFirst)
        DefaultHandler(Message);
}

void TControl::MouseUpMessage(TWMMouse Message, TMouseButton Button)
{
    TPoint P = Message.Pos();
    DoMouseUp(Message, Button);
    if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
    // A left release with a pending click fires Click only inside ClientRect. For example, press
    // at (5,5) and release at (-3,5) gives no Click. The message stops here either way.
    if (Button == mbLeft && ControlState.Contains(csClicked)) {
        ControlState.Exclude(csClicked);
        if (PtIn(ClientRect(), P))
            Click();
        return;
    }
    // A right release inside the control offers the context menu. If a menu opens, the message
    // stops. Otherwise window controls pass it to DefaultHandler.
    if (Button == mbRight && PtIn(ClientRect(), P) && DoContextPopup(ClientToScreen(P)))
        return;
    if (dynamic_cast<TWinControl*>(this))
        DefaultHandler(Message);
}

void TControl::WMLButtonDown(TWMLButtonDown Message)
{
    MouseDownMessage(Message, mbLeft, false);
}

void TControl::WMLButtonDblClk(TWMLButtonDblClk Message)
{
    MouseDownMessage(Message, mbLeft, true);
}

void TControl::WMRButtonDown(TWMRButtonDown Message)
{
    MouseDownMessage(Message, mbRight, false);
}

void TControl::WMRButtonDblClk(TWMRButtonDblClk Message)
{
    MouseDownMessage(Message, mbRight, true);
}

void TControl::WMMButtonDown(TWMMButtonDown Message)
{
    MouseDownMessage(Message, mbMiddle, false);
}

void TControl::WMMButtonDblClk(TWMMButtonDblClk Message)
{
    MouseDownMessage(Message, mbMiddle, true);
}

void TControl::WMLButtonUp(TWMLButtonUp Message)
{
    MouseUpMessage(Message, mbLeft);
}

void TControl::WMRButtonUp(TWMRButtonUp Message)
{
    MouseUpMessage(Message, mbRight);
}

void TControl::WMMButtonUp(TWMMButtonUp Message)
{
    MouseUpMessage(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouseMove Message)
{
    MouseMove(KeysToShiftState(static_cast<WORD>(Message.Keys())), Message.XPos(), Message.YPos());
    if (dynamic_cast<TWinControl*>(this))
        DefaultHandler(Message);
}

void TControl::WMCancelMode(TWMCancelMode Message)
{
    ControlState.Exclude(csClicked);
    // Only the record is dropped here, with no ReleaseCapture, and the pending click is forgotten.
    if (gCaptureControl == this)
        gCaptureControl = nullptr;
    DefaultHandler(Message);
}

// Parents hear of the pointer entering and leaving their children (LParam: the child).
void TControl::CMMouseEnter(TMessage& Message)
{
    // A zero LParam means this control is where the notice began, so it names itself. Ancestors
    // forward the child they received, so every ancestor hears about the same child.
    if (FParent)
        FParent->Perform(Message.Msg, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage& Message)
{
    if (FParent)
        FParent->Perform(Message.Msg, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMHitTest(TMessage& Message)
{
    // A windowless control reports every point as client area. HitTest counts any nonzero result
    // as a hit.
    Message.Result = HTCLIENT;
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage&)
{
    ParentFontChanged();
}

void TControl::CMParentColorChanged(TMessage&)
{
    ParentColorChanged();
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    ParentShowHintChanged();
}

namespace {

// What a control without a window answers about its text.
void DefaultGetText(std::string& Text, TMessage& Message)
{
    TWMGetText M(Message);
    // A null buffer or one with no room yields 0. Otherwise at most TextMax-1 characters are
    // copied plus a terminator. For example, "Hello" with TextMax 4 copies "Hel" and returns 3.
    if (!M.Text() || M.TextMax() <= 0) {
        M.Result = 0;
        return;
    }
    std::size_t N = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(M.TextMax() - 1));
    std::copy_n(Text.data(), N, M.Text());
    M.Text()[N] = '\0';
    M.Result = static_cast<LRESULT>(N);
}

void DefaultGetTextLength(std::string& Text, TMessage& Message)
{
    Message.Result = static_cast<LRESULT>(Text.size());
}

void DefaultSetText(std::string& Text, TMessage& Message)
{
    TWMSetText M(Message);
    // Null text becomes an empty string, and the message always reports success with 1.
    Text = M.Text() ? M.Text() : "";
    M.Result = 1;
}

} // namespace

void TControl::DefaultHandler(TMessage& Message)
{
    using TTextAnswer = void (*)(std::string & Text, TMessage & Message);
    // Only these three messages get an answer. Any other message leaves Result as it was. The
    // table is built once and shared by all controls.
    static const TMessageMap<TTextAnswer> Answers{
        {WM_GETTEXT, &DefaultGetText},
        {WM_GETTEXTLENGTH, &DefaultGetTextLength},
        {WM_SETTEXT, &DefaultSetText},
    };
    if (const TTextAnswer* Answer = Answers.Find(Message.Msg))
        (*Answer)(FText, Message);
}

void TControl::Invalidate()
{
    // The control paints on its parent's window, so BoundsRect, which is in the parent's client
    // coordinates, is invalidated there. The background is erased unless the control is opaque.
    // Nothing happens without a parent window, or while hidden outside design time.
    if (FParent && FParent->HandleAllocated() && (FVisible || ComponentState().Contains(csDesigning))) {
        RECT R = BoundsRect();
        InvalidateRect(FParent->FHandle, &R, !ControlStyle.Contains(csOpaque));
    }
}

void TControl::Update()
{
    // A control draws on its parent, so bringing the parent up to date paints it.
    if (FParent)
        FParent->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (FParent)
        FParent->SetZOrderOf(this, true);
}

void TControl::SendToBack()
{
    if (FParent)
        FParent->SetZOrderOf(this, false);
}

bool TControl::MouseCapture() const
{
    return gCaptureControl == this;
}

void TControl::SetMouseCapture(bool Value)
{
    if (MouseCapture() == Value)
        return;
    if (Value) {
        const TWinControl* Win = dynamic_cast<const TWinControl*>(this);
        // A windowless control takes the capture through its parent's window, while
        // gCaptureControl records the control itself. Without a parent, only the record is set.
        TWinControl* Holder = Win ? const_cast<TWinControl*>(Win) : FParent;
        // SetCapture tells the old holder first (which may clear its own record), then ours.
        if (Holder)
            SetCapture(Holder->Handle());
        gCaptureControl = this;
    } else {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::Changed()
{
    // The control itself travels in LParam, so handlers that forward CM_CHANGED can tell which
    // control changed.
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

bool TControl::HitTest(int X, int Y)
{
    // The point is packed into LParam, and CMHitTest decides.
    return Perform(CM_HITTEST, 0, PointToLParam(X, Y)) != 0;
}

bool TControl::IsVisibleOnParent() const
{
    // This is the same visibility test that Invalidate uses.
    return FVisible || ComponentState().Contains(csDesigning);
}
