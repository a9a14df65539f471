/*
 * Two spin controls, each painted by hand on its canvas. TSpinButton splits its client area into
 * an upper and a lower arrow half and fires OnUpClick or OnDownClick once per press. TSpinEdit
 * keeps its number as text, which KeyPress, the clipboard keys in EditingKey and SetValue change
 * through SetText; SetTextBuf fires OnChange only on a real difference. The arrow strip at its
 * right, the Up and Down keys and the wheel all go through Step, which clamps by CheckValue.
 * FAllSelected is the only selection state, and the caret always sits after the text.
 */
#include "platform/controls/Spin.h"

#include "platform/classes/TypInfo.h"
#include "platform/qt/TextClipboard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <limits>

namespace {

// An arrow pointing up or down, centred in R.
void DrawArrow(TCanvas* C, const TRect& R, bool Up, bool Enabled)
{
    int Cx = (R.left + R.right) / 2, Cy = (R.top + R.bottom) / 2;
    C->Pen()->SetColor(Enabled ? clBtnText : clGrayText);
    // Draws three rows of 1, 3 and 5 pixels, since LineTo leaves out its end point. Up rows run Cy
    // - 1, Cy, Cy + 1 so the tip points up; down rows run the reverse.
    for (int K = 0; K < 3; ++K) {
        int Y = Up ? Cy - 1 + K : Cy + 1 - K;
        C->MoveTo(Cx - K, Y);
        C->LineTo(Cx + K + 1, Y);
    }
}

void DrawButtonFace(TCanvas* C, const TRect& R, bool Down)
{
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    RECT E = R;
    // A pressed half shows a single sunken line; an unpressed one shows the full raised edge.
    DrawEdge(C->Handle(), &E, Down ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
}

// The width of the arrow strip at the right of TSpinEdit. Paint and MouseDown both use it, so the
// hit area matches what is drawn.
constexpr int SpinButtonWidth = 15;

} // namespace

// ---- TSpinButton ------------------------------------------------------------------------------
TSpinButton::TSpinButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    // csCaptureMouse keeps mouse messages coming after the pointer leaves, so the release is still
    // seen.
    ControlStyle = TControlStyle{csCaptureMouse, csOpaque};
    FColor = clBtnFace;
    FWidth = 20;
    FHeight = 25;
}

void TSpinButton::Paint()
{
    TCanvas* C = Canvas();
    int H = ClientHeight() / 2;
    // The lower half takes the odd pixel: with height 25, up spans 0..12 and down spans 12..25.
    TRect Up{0, 0, ClientWidth(), H}, Down{0, H, ClientWidth(), ClientHeight()};
    DrawButtonFace(C, Up, FPressed == 1);
    DrawButtonFace(C, Down, FPressed == -1);
    DrawArrow(C, Up, true, Enabled());
    DrawArrow(C, Down, false, Enabled());
}

void TSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The second press of a double-click fires nothing.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) {
        FPressed = Y < ClientHeight() / 2 ? 1 : -1;
        Invalidate();
        if (FPressed > 0 && OnUpClick)
            OnUpClick(this);
        else if (FPressed < 0 && OnDownClick)
            OnDownClick(this);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The release of any button clears the press.
    FPressed = 0;
    Invalidate();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---- TSpinEdit --------------------------------------------------------------------------------
TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomControl(AOwner)
{
    ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque, csSetCaption};
    FColor = clWindow;
    FTabStop = true;
    FWidth = 121;
    FHeight = 22;
    FText.assign(1, '0'); // not = "0", where g++ 12 wrongly warns of an overlapping copy
}

void TSpinEdit::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TSpinEdit::CheckValue(int NewValue) const
{
    // Limits given in reverse still work: Min 10 and Max 0 clamp to 0..10. Equal limits leave the
    // value as it is.
    if (FMaxValue != FMinValue)
        return std::clamp(NewValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
    return NewValue;
}

int TSpinEdit::Value() const
{
    int V;
    // Text that is not a number, such as "" or "-", reads as MinValue.
    if (!TryStrToInt(Text(), V))
        return FMinValue;
    return V;
}

void TSpinEdit::SetValue(int NewValue)
{
    SetText(IntToStr(CheckValue(NewValue)));
}

void TSpinEdit::SetMinValue(int Value)
{
    FMinValue = Value;
    // Outside loading, a new limit pulls the current value into range at once; during loading the
    // text is left alone.
    if (!ComponentState().Contains(csLoading) && CheckValue(this->Value()) != this->Value())
        SetValue(this->Value());
}

void TSpinEdit::SetMaxValue(int Value)
{
    FMaxValue = Value;
    if (!ComponentState().Contains(csLoading) && CheckValue(this->Value()) != this->Value())
        SetValue(this->Value());
}

void TSpinEdit::SetTextBuf(const std::string& Value)
{
    // Compared before the base call replaces FText, so OnChange fires only for a real change.
    bool Changed = Value != FText;
    TCustomControl::SetTextBuf(Value);
    Invalidate();
    if (Changed)
        Change();
}

void TSpinEdit::Change()
{
    // No OnChange fires while loading.
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TSpinEdit::Step(int Delta)
{
    // ReadOnly stops every step: the arrow strip, the Up and Down keys and the wheel.
    if (ReadOnly)
        return;
    // Added in 64 bits and clamped to the int range, so it cannot overflow: Value 2147483647 plus
    // 1 stays 2147483647 before CheckValue.
    long long V = static_cast<long long>(Value()) + Delta;
    V = std::clamp<long long>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    SetValue(static_cast<int>(V));
}

void TSpinEdit::Paint()
{
    TCanvas* C = Canvas();
    C->SetFont(FFont);
    TRect Client = ClientRect();
    int BL = Client.right - SpinButtonWidth;
    C->Brush()->SetColor(FColor);
    C->FillRect(TRect{0, 0, BL, Client.bottom});
    C->Font()->SetColor(Enabled() ? FFont->Color() : clGrayText);
    C->Brush()->SetStyle(bsClear);
    std::string T = Text();
    // TY centres one text line vertically.
    int TY = (Client.bottom - C->TextHeight("0")) / 2;
    if (FAllSelected && Focused() && !T.empty()) {
        C->Brush()->SetColor(clHighlight);
        C->Font()->SetColor(clHighlightText);
        // The selection is painted as a highlight box as wide as the text, behind it.
        C->FillRect(TRect{2, TY, 2 + C->TextWidth(T), TY + C->TextHeight("0")});
    }
    // Clipped short of the arrow strip, so long text never covers the buttons.
    C->TextRect(TRect{1, 0, BL - 1, Client.bottom}, 2, TY, T);
    C->Brush()->SetStyle(bsSolid);
    if (Focused()) {
        // The caret after the text.
        int X = 2 + C->TextWidth(T);
        C->Pen()->SetColor(clWindowText);
        C->MoveTo(X, TY);
        C->LineTo(X, TY + C->TextHeight("0"));
    }
    int H = Client.bottom / 2;
    TRect Up{BL, 0, Client.right, H}, Down{BL, H, Client.right, Client.bottom};
    // Both halves of the strip are always drawn raised, since the field tracks no pressed half.
    DrawButtonFace(C, Up, false);
    DrawButtonFace(C, Down, false);
    DrawArrow(C, Up, true, Enabled());
    DrawArrow(C, Down, false, Enabled());
}

void TSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && !Shift.Contains(ssDouble)) {
        if (CanFocus() && !Focused())
            SetFocus();
        // The upper half steps up by Increment and the lower half steps down.
        if (X >= ClientWidth() - SpinButtonWidth)
            Step(Y < ClientHeight() / 2 ? Increment : -Increment);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSpinEdit::SelectAllText(bool Value)
{
    if (FAllSelected == Value)
        return;
    FAllSelected = Value;
    Invalidate();
}

bool TSpinEdit::TakeText(const std::string& T)
{
    // Accepts an optional leading minus, then digits only. "-12" and "" are accepted; "1a" is
    // refused, and so is "123" with MaxLength 2.
    std::size_t Digits = !T.empty() && T[0] == '-' ? 1 : 0;
    if (T.find_first_not_of("0123456789", Digits) != std::string::npos ||
        (MaxLength > 0 && static_cast<int>(T.size()) > MaxLength))
        return false;
    FAllSelected = false;
    SetText(T);
    return true;
}

bool TSpinEdit::EditingKey(WORD Key, TShiftState Shift)
{
    // Alt combinations are never taken here.
    if (Shift.Contains(ssAlt))
        return false;
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
    // The copy keys work on a read-only field; only the keys that change the text need Editable.
    const bool Editable = !ReadOnly && EditorEnabled;
    if ((Ctrl && !ShiftKey && Key == 'A') || (ShiftKey && !Ctrl && Key == VK_HOME)) {
        SelectAllText(true);
    } else if (Ctrl && !ShiftKey && (Key == 'C' || Key == VK_INSERT)) {
        if (FAllSelected)
            SetClipboardPlainText(Text());
    } else if ((Ctrl && !ShiftKey && Key == 'X') || (ShiftKey && !Ctrl && Key == VK_DELETE)) {
        if (FAllSelected)
            SetClipboardPlainText(Text());
        if (FAllSelected && Editable)
            TakeText("");
    } else if ((Ctrl && !ShiftKey && Key == 'V') || (ShiftKey && !Ctrl && Key == VK_INSERT)) {
        // A pasted line replaces the text when all of it is selected and is appended otherwise.
        // TakeText refuses the whole result when it is not a number, as with "12abc".
        if (std::string Line = ClipboardLine(); Editable && !Line.empty())
            TakeText(FAllSelected ? Line : Text() + Line);
    } else if (ShiftKey && !Ctrl && Key == VK_END) {
        SelectAllText(false);                        // the caret is at the end already
    } else if (!(Ctrl && !ShiftKey && Key == 'Z')) { // nothing to undo, yet the key is the field's
        return false;
    }
    // Returns true even when nothing changed (a copy with nothing selected), so KeyDown still
    // swallows the key.
    return true;
}

void TSpinEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    // A Key that the base call cleared to 0 does nothing here.
    TCustomControl::KeyDown(Key, Shift);
    if (Key != 0 && EditingKey(Key, Shift)) {
        Key = 0;
        return;
    }
    // The moving keys drop the selection; the caret itself stays after the text.
    if (Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT)
        SelectAllText(false);
    if (Key == VK_UP) {
        Step(Increment);
        Key = 0;
    } else if (Key == VK_DOWN) {
        Step(-Increment);
        Key = 0;
    }
}

void TSpinEdit::KeyPress(char& Key)
{
    TCustomControl::KeyPress(Key);
    if (Key == 0 || ReadOnly || !EditorEnabled)
        return;
    // With all selected, typing starts from empty text, so the key replaces it.
    std::string T = FAllSelected ? std::string() : Text();
    if (Key == '\b') {
        if (!T.empty())
            T.pop_back();
    } else if ((Key >= '0' && Key <= '9') || (Key == '-' && T.empty())) {
        // At MaxLength the key is dropped: with MaxLength 3 and "123", typing 4 does nothing.
        if (MaxLength > 0 && static_cast<int>(T.size()) >= MaxLength)
            return;
        T += Key;
    } else {
        // Anything but a digit is refused: the field only holds numbers.
        return;
    }
    FAllSelected = false;
    SetText(T);
}

// Example with limits 1 and 10: "25" becomes "10", and an empty field becomes "1".
void TSpinEdit::DoExit()
{
    // Leaving the field brings what was typed within the limits.
    if (CheckValue(Value()) != Value() || Text().empty())
        SetValue(Value());
    TCustomControl::DoExit();
}

void TSpinEdit::WMGetDlgCode(TWMGetDlgCode Message)
{
    // A text field: its editing keys are its own, not the menus' of other windows.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
}

void TSpinEdit::WMSetFocus(TWMSetFocus Message)
{
    // Repainted so the caret appears.
    Invalidate();
    TCustomControl::WMSetFocus(Message);
}

void TSpinEdit::WMKillFocus(TWMKillFocus Message)
{
    FAllSelected = false;
    Invalidate();
    DefaultHandler(Message);
}

void TSpinEdit::WMMouseWheel(TWMMouseWheel Message)
{
    // Steps one Increment per message, whatever the delta's size: a delta of 240 still steps once.
    Step(Message.WheelDelta() > 0 ? Increment : -Increment);
    Message.Result = 0;
}

// ---- Registration -----------------------------------------------------------------------------
TW_PUBLISH(TSpinButton, TCustomControl)
{
    Cls.Color("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace);
    Cls.Event("OnUpClick", &TSpinButton::OnUpClick);
    Cls.Event("OnDownClick", &TSpinButton::OnDownClick);
}

TW_PUBLISH(TSpinEdit, TCustomControl)
{
    Cls.Color("Color", &TControl::Color, &TControl::SetColor).Default(clWindow);
    Cls.Int("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue).Default(0);
    Cls.Int("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue).Default(0);
    // SetValue clamps with whatever limits are set at that moment.
    Cls.Int("Value", &TSpinEdit::Value, &TSpinEdit::SetValue).Default(0);
    Cls.Int("Increment", &TSpinEdit::Increment).Default(1);
    Cls.Bool("EditorEnabled", &TSpinEdit::EditorEnabled).Default(true);
    Cls.Bool("ReadOnly", &TSpinEdit::ReadOnly).Default(false);
    Cls.Int("MaxLength", &TSpinEdit::MaxLength).Default(0);
    Cls.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    Cls.Event("OnChange", &TSpinEdit::OnChange);
    Cls.Message(WM_GETDLGCODE, &TSpinEdit::WMGetDlgCode);
    Cls.Message(WM_SETFOCUS, &TSpinEdit::WMSetFocus);
    Cls.Message(WM_KILLFOCUS, &TSpinEdit::WMKillFocus);
    Cls.Message(WM_MOUSEWHEEL, &TSpinEdit::WMMouseWheel);
}
