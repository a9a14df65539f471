// The combo box: its edit line, its drop-down list and the CB_ messages (declared in StdLists.h).

#include "platform/controls/StdLists.h"
#include "platform/controls/StdListsPrivate.h"

#include "platform/classes/TypInfo.h"
#include "platform/qt/TextClipboard.h"

#include <algorithm>

using namespace ListControls;

namespace {

// Half-open test: the left and top edges are inside, the right and bottom edges are not, so a
// point with x == R.right is outside.
bool PtIn(const TRect& R, const TPoint& P)
{
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

} // namespace

// ---- The drop-down list of a combo box -------------------------------------------------------
// A borderless pop-up list below the box; it holds the mouse while it is shown, so a press
// outside it closes it.
class TComboListPopup : public TCustomListBox {
public:
    // Created with no owner; the combo box deletes it in its destructor. It starts hidden,
    // borderless and out of the tab order until SetDroppedDown shows it.
    TComboListPopup(TCustomComboBox* Combo) : TCustomListBox(nullptr), FCombo(Combo)
    {
        FVisible = false;
        FBorderStyle = bsNone;
        FTabStop = false;
    }
    TCustomComboBox* FCombo;
    // Set by a press inside the list and cleared by SetDroppedDown on each opening; MouseUp uses
    // it to tell a drag that began in the list from the press on the box that opened it.
    bool FPressedInside = false;

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TCustomListBox::CreateParams(Params);
        // A top-level pop-up with no parent window, so it can reach past the form; the no-activate
        // style together with the WM_MOUSEACTIVATE handler leaves activation where it was.
        Params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        Params.WndParent = nullptr;
        Params.WinClassName = "TComboListPopup";
    }
    bool ShouldShow() const override { return FVisible; }
    TW_MESSAGE_HANDLERS(TComboListPopup);
    // The box keeps the focus while its list is used.
    void WMMouseActivate(TWMMouseActivate Message) { Message.Result = MA_NOACTIVATE; }
    int TextIndent(int) const override { return 2; }
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override
    {
        // The combo's drawing code draws on the combo's canvas; lend it our DC for the call and
        // give it back whatever it held before.
        TCanvas* CC = FCombo->Canvas();
        HDC Old = CC->HandleAllocated() ? CC->Handle() : nullptr;
        CC->SetHandle(Canvas()->Handle());
        // Copying the brush and font means the combo's drawing sees this list's colours and font
        // for the item being drawn.
        CC->Brush()->Assign(Canvas()->Brush());
        CC->Font()->Assign(Canvas()->Font());
        FCombo->DrawItem(Index, Rect, State);
        CC->SetHandle(Old);
    }
    // Empty, so moving the highlight inside the list changes nothing in the box; the box's item
    // changes only through CloseUp.
    void SelectionChangedByUser() override {}
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        // The list holds mouse capture while shown, so presses anywhere on screen arrive here; one
        // outside the client area closes the list with no choice.
        if (!PtIn(ClientRect(), TPoint{X, Y})) {
            FCombo->CloseUp(-1);
            return;
        }
        FPressedInside = true;
        // A press only highlights the item under it; the choice is made on release in MouseUp.
        int I = ItemAtPos(TPoint{X, Y}, true);
        if (I >= 0)
            SelectByUser(I, TShiftState{}, true);
        (void)Button;
        (void)Shift;
    }
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        int I = ItemAtPos(TPoint{X, Y}, true);
        // Hovering over another item moves the highlight to it.
        if (I >= 0 && I != FItemIndex)
            SelectByUser(I, TShiftState{}, true);
        (void)Shift;
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        (void)Shift;
        // Only a left-button release can choose or cancel.
        if (Button != mbLeft)
            return;
        if (PtIn(ClientRect(), TPoint{X, Y})) {
            int I = ItemAtPos(TPoint{X, Y}, true);
            // Releasing over an item chooses it; releasing over empty space below the last item
            // keeps the list open.
            if (I >= 0)
                FCombo->CloseUp(I);
        } else if (FPressedInside) {
            // A drag that began inside the list and ended outside it cancels.
            FCombo->CloseUp(-1);
        } else {
            // The press that opened the list: keep it open and keep the mouse.
            SetMouseCapture(true);
        }
    }
};

// ---- TCustomComboBox --------------------------------------------------------------------------
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TListItems(this))
{
    // csFixedHeight together with AdjustHeight ties the height to the item height instead of to
    // what the form stores.
    ControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight, csOpaque};
    FColor = clWindow;
    FTabStop = true;
    FWidth = 145;
    // With a font line height of 13 this sets the height to 21.
    AdjustHeight();
}

TCustomComboBox::~TCustomComboBox()
{
    // The pop-up is made only on the first opening, so it may still be null here.
    if (FPopup) {
        delete FPopup;
        FPopup = nullptr;
    }
    delete FItems;
    FItems = nullptr;
}

void TCustomComboBox::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TCustomComboBox::ItemHeight() const
{
    // Owner-drawn styles use the ItemHeight property, the other styles the font's line height; the
    // result is at least 1, so an FItemHeight of 0 gives 1.
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
        return std::max(1, FItemHeight);
    return std::max(1, FontLineHeight(FFont));
}

void TCustomComboBox::SetItemHeight(int Value)
{
    // Values of zero or below, and the current value, are ignored.
    if (Value > 0 && Value != FItemHeight) {
        FItemHeight = Value;
        AdjustHeight();
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    // A list-only style cannot show free text, so the text is reset to the current item or to
    // empty.
    if (!EditsText())
        SetTextBuf(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string());
    AdjustHeight();
}

void TCustomComboBox::SetSorted(bool Value)
{
    if (Value == FItems->Sorted)
        return;
    FItems->Sorted = Value;
    // Only turning sorting on reorders the items; turning it off keeps the current order.
    // stable_sort keeps texts that compare equal ignoring case in their previous order.
    if (Value) {
        auto& V = FItems->Items();
        std::stable_sort(V.begin(), V.end(), [](const TListItems::TItem& A, const TListItems::TItem& B) {
            return AnsiCompareText(A.Text, B.Text) < 0;
        });
        // Positions have moved, so the old index no longer names the same item and is dropped; the
        // text is left as it was.
        FItemIndex = -1;
        Invalidate();
    }
}

void TCustomComboBox::AdjustHeight()
{
    // The box is as high as one item plus its frame; the form's stored height does not count.
    int H = ItemHeight() + 8;
    // The base SetBounds is called only when the height really changes.
    if (H != FHeight)
        TCustomControl::SetBounds(FLeft, FTop, FWidth, H);
}

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    (void)AHeight;
    // The requested height is always replaced: SetBounds(0, 0, 100, 50) with an item height of 13
    // gives a height of 21.
    TCustomControl::SetBounds(ALeft, ATop, AWidth, ItemHeight() + 8);
}

void TCustomComboBox::Loaded()
{
    TCustomControl::Loaded();
    // During loading SetItemIndex stores the value unchecked, so an index past the loaded items is
    // dropped here.
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
    // The base SetTextBuf shows the item as is; a list-only box with a stored text instead goes
    // through the class's own SetTextBuf, which looks the text up among the items.
    if (FItemIndex >= 0)
        TCustomControl::SetTextBuf(FItems->Strings(FItemIndex));
    else if (!EditsText() && !FText.empty())
        SetTextBuf(FText);
    AdjustHeight();
}

void TCustomComboBox::Clear()
{
    FItems->Clear();
    SetTextBuf("");
}

void TCustomComboBox::SetItemIndex(int Value)
{
    // While loading, the items may not be read yet, so the index is kept unchecked for Loaded to
    // verify.
    if (IsLoading(this)) {
        FItemIndex = Value;
        return;
    }
    // Out-of-range values, for example 5 with three items, become -1 and clear the text.
    if (Value < -1 || Value >= FItems->Count())
        Value = -1;
    FItemIndex = Value;
    TCustomControl::SetTextBuf(Value >= 0 ? FItems->Strings(Value) : std::string());
    Invalidate();
}

std::string TCustomComboBox::SelText() const
{
    std::string T = Text();
    // The start is clamped, and substr trims a length running past the end: "abc" with start 1 and
    // length 10 gives "bc".
    int A = std::clamp(FSelStart, 0, static_cast<int>(T.size()));
    return T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(FSelLength));
}

void TCustomComboBox::SetSelStart(int Value)
{
    // Setting the start collapses the selection and puts the anchor there as well.
    FSelStart = std::clamp(Value, 0, static_cast<int>(Text().size()));
    FSelLength = 0;
    FSelAnchor = FSelStart;
    Invalidate();
}

void TCustomComboBox::SetSelLength(int Value)
{
    // The length is limited to what follows the start: with "hello", start 3 and a value of 9, it
    // becomes 2.
    FSelLength = std::clamp(Value, 0, static_cast<int>(Text().size()) - FSelStart);
    Invalidate();
}

void TCustomComboBox::SelectAll()
{
    // The anchor goes to 0, so a later Shift+arrow moves the end of the selection.
    FSelAnchor = FSelStart = 0;
    FSelLength = static_cast<int>(Text().size());
    Invalidate();
}

// Returns true when it handled Select All, copy, cut or paste (Ctrl or Shift+Insert/Delete forms
// included); keys pressed with Alt, and all other keys, are left to the caller.
bool TCustomComboBox::EditingKey(WORD Key, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
    if (Shift.Contains(ssAlt))
        return false;
    if (Ctrl && !ShiftKey && Key == 'A') {
        SelectAll();
    } else if ((Ctrl && !ShiftKey && Key == 'C') || (Ctrl && !ShiftKey && Key == VK_INSERT)) {
        SetClipboardPlainText(SelText());
    } else if ((Ctrl && !ShiftKey && Key == 'X') || (ShiftKey && !Ctrl && Key == VK_DELETE)) {
        SetClipboardPlainText(SelText());
        // Cut copies even an empty selection but deletes only when something is selected.
        if (FSelLength > 0)
            ReplaceSelection("");
    } else if ((Ctrl && !ShiftKey && Key == 'V') || (ShiftKey && !Ctrl && Key == VK_INSERT)) {
        // An empty clipboard line pastes nothing.
        if (std::string Line = ClipboardLine(); !Line.empty())
            ReplaceSelection(Line);
    } else {
        return false;
    }
    return true;
}

namespace {

// The byte offset of the character boundary before / after Pos in UTF-8 text.
int PrevChar(const std::string& T, int Pos)
{
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to a lead byte: in "aé" (61 C3 A9),
    // position 3 gives 1.
    if (Pos <= 0)
        return 0;
    --Pos;
    while (Pos > 0 && (static_cast<unsigned char>(T[static_cast<std::size_t>(Pos)]) & 0xC0) == 0x80)
        --Pos;
    return Pos;
}

int NextChar(const std::string& T, int Pos)
{
    int N = static_cast<int>(T.size());
    // Steps forward past continuation bytes: in "aé", position 1 gives 3, the end of the text.
    if (Pos >= N)
        return N;
    ++Pos;
    while (Pos < N && (static_cast<unsigned char>(T[static_cast<std::size_t>(Pos)]) & 0xC0) == 0x80)
        ++Pos;
    return Pos;
}

} // namespace

void TCustomComboBox::MoveCaret(int Pos, bool Extend)
{
    // Without Extend the anchor moves with the caret and the selection collapses; with Extend it
    // spans from anchor to Pos, so anchor 5 and Pos 2 give start 2, length 3.
    Pos = std::clamp(Pos, 0, static_cast<int>(Text().size()));
    if (!Extend)
        FSelAnchor = Pos;
    FSelStart = std::min(FSelAnchor, Pos);
    FSelLength = std::abs(Pos - FSelAnchor);
    Invalidate();
}

void TCustomComboBox::ReplaceSelection(const std::string& S)
{
    std::string T = Text();
    int A = std::clamp(FSelStart, 0, static_cast<int>(T.size()));
    int L = std::clamp(FSelLength, 0, static_cast<int>(T.size()) - A);
    std::string New =
        T.substr(0, static_cast<std::size_t>(A)) + S + T.substr(static_cast<std::size_t>(A + L));
    // An edit that would pass MaxLength and also lengthen the text is dropped whole: with
    // MaxLength 5 and "abcd", typing "xy" is refused, while an edit that shortens the text always
    // goes through.
    if (MaxLength > 0 && static_cast<int>(New.size()) > MaxLength && New.size() > T.size())
        return;
    // The base setter is used because the class's own SetTextBuf would put the caret at the end
    // and, in a list-only box, swap the text for an item.
    TCustomControl::SetTextBuf(New);
    // The caret ends right after the inserted text, and every edit fires Change.
    FSelAnchor = FSelStart = A + static_cast<int>(S.size());
    FSelLength = 0;
    Invalidate();
    Change();
}

int TCustomComboBox::CaretFromX(int X)
{
    std::string T = Text();
    TCanvas* C = Canvas();
    C->SetFont(FFont);
    // Tries every character boundary, the end included, and keeps the one whose pixel offset is
    // nearest X; the 3 matches the text being drawn at F.left + 1. On ties the earlier boundary
    // wins.
    int Best = 0, BestDist = 1 << 30;
    for (int P = 0;; P = NextChar(T, P)) {
        int W = 3 + C->TextWidth(T.substr(0, static_cast<std::size_t>(P)));
        if (std::abs(W - X) < BestDist) {
            BestDist = std::abs(W - X);
            Best = P;
        }
        if (P >= static_cast<int>(T.size()))
            break;
    }
    return Best;
}

void TCustomComboBox::SetTextBuf(const std::string& Value)
{
    // Any text set this way puts the caret at its end with nothing selected.
    FSelAnchor = FSelStart = static_cast<int>(Value.size());
    FSelLength = 0;
    // While loading, the text is kept as given; Loaded resolves it against the items.
    if (!EditsText() && !IsLoading(this)) {
        // A list-only box shows an item or nothing.
        int I = FItems->IndexOf(Value);
        FItemIndex = I;
        // Text not found among the items clears both the text and the index.
        TCustomControl::SetTextBuf(I >= 0 ? FItems->Strings(I) : std::string());
    } else {
        TCustomControl::SetTextBuf(Value);
    }
    Invalidate();
}

// Keeps FItemIndex on the same item after a change to the list: with index 3, an insert at 1 gives
// 4, a delete at 1 gives 2, and deleting item 3 gives -1; a DeletedAt of -2 always clears it.
void TCustomComboBox::ItemsChanged(int InsertedAt, int DeletedAt)
{
    if (!FItems || IsLoading(this))
        return;
    if (DeletedAt == -2)
        FItemIndex = -1;
    else if (InsertedAt >= 0 && FItemIndex >= InsertedAt)
        ++FItemIndex;
    else if (DeletedAt >= 0) {
        if (FItemIndex == DeletedAt)
            FItemIndex = -1;
        else if (FItemIndex > DeletedAt)
            --FItemIndex;
    }
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
    // A list-only box's text follows the item; an editable box keeps its text.
    if (!EditsText())
        TCustomControl::SetTextBuf(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string());
    Invalidate();
}

void TCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

TCustomListBox* TCustomComboBox::DropDownList() const
{
    return FPopup && FPopup->Visible() ? FPopup : nullptr;
}

void TCustomComboBox::SetDroppedDown(bool Value)
{
    // Asking for the state the list is already in does nothing.
    if (Value == (DropDownList() != nullptr))
        return;
    if (!Value) {
        CloseUp(-1);
        return;
    }
    // OnDropDown fires before the items are copied, so a handler can still fill or change them and
    // they appear in the list.
    DropDown();
    if (!FPopup)
        FPopup = new TComboListPopup(this);
    FPopup->SetFont(FFont);
    FPopup->SetStyle(FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable ? lbOwnerDrawFixed
                                                                                 : lbStandard);
    FPopup->SetItemHeight(ItemHeight());
    // The items are copied on every opening, so the list shows them as they were at that moment.
    FPopup->Items()->Assign(FItems);
    // Between 1 and DropDownCount rows: 20 items with DropDownCount 8 give 8 rows, no items give
    // 1, and a DropDownCount of 0 counts as 1.
    int Rows = std::clamp(FItems->Count(), 1, std::max(1, DropDownCount));
    TPoint P = ClientToScreen(TPoint{0, 0});
    // The frame of the box (client edge) is 2 pixels; the list lines up with its outer edge.
    int ListHeight = Rows * FPopup->ItemHeight() + 2;
    // With eight rows of 16 pixels the list is 130 pixels high, placed 2 pixels below the box's
    // client area.
    int Y = P.y + ClientHeight() + 2;
    // Near the bottom of the screen the list opens above the box instead.
    if (Y + ListHeight > GetSystemMetrics(SM_CYSCREEN) && P.y - 2 - ListHeight >= 0)
        Y = P.y - 2 - ListHeight;
    // Moving 2 pixels left lines the list up with the outer edge of the frame; it is as wide as
    // the box.
    FPopup->SetBounds(P.x - 2, Y, FWidth, ListHeight);
    FPopup->SetItemIndex(FItemIndex);
    FPopup->FPressedInside = false;
    FPopup->Show();
    // Capture sends every press to the list; the release of the press that opened it arrives with
    // FPressedInside false, and MouseUp takes the capture again.
    FPopup->SetMouseCapture(true);
    Invalidate();
}

void TCustomComboBox::CloseUp(int ChosenIndex)
{
    // Calling this while the list is closed does nothing.
    if (!FPopup || !FPopup->Visible())
        return;
    // The list is hidden before the choice is applied, so Click and Change handlers find it
    // closed.
    FPopup->SetMouseCapture(false);
    FPopup->Hide();
    Invalidate();
    if (ChosenIndex >= 0)
        SelectByUser(ChosenIndex);
}

// Ignores out-of-range indexes; otherwise shows the item, selects its whole text, then fires Click
// and then Change.
void TCustomComboBox::SelectByUser(int Index)
{
    if (Index < 0 || Index >= FItems->Count())
        return;
    FItemIndex = Index;
    TCustomControl::SetTextBuf(FItems->Strings(Index));
    SelectAll();
    Click();
    Change();
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // OnDrawItem is used only in owner-drawn styles; otherwise the plain drawing runs even when a
    // handler is set.
    if (OnDrawItem && (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    Canvas()->FillRect(Rect);
    if (Index >= 0 && Index < FItems->Count())
        Canvas()->TextOut(Rect.left + 2, Rect.top, FItems->Strings(Index));
}

void TCustomComboBox::Paint()
{
    TCanvas* C = Canvas();
    C->SetFont(FFont);
    TRect Client = ClientRect();
    // The arrow button is as wide as a system vertical scroll bar.
    int BW = GetSystemMetrics(SM_CXVSCROLL);
    C->Brush()->SetColor(FColor);
    C->FillRect(TRect{0, 0, Client.right - BW, Client.bottom});
    // The arrow button.
    TRect B{Client.right - BW, 0, Client.right, Client.bottom};
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(B);
    RECT E = B;
    DrawEdge(C->Handle(), &E, DroppedDown() ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    // The raised arrow sits one pixel left of centre. The loop draws four lines of 7, 5, 3 and 1
    // pixels, making a downward triangle.
    int Cx = (B.left + B.right) / 2 - (DroppedDown() ? 0 : 1), Cy = (B.top + B.bottom) / 2 - 1;
    C->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    for (int K = 0; K < 4; ++K) {
        C->MoveTo(Cx - 3 + K, Cy - 1 + K);
        C->LineTo(Cx + 4 - K, Cy - 1 + K);
    }
    // The field: the chosen item (owner-drawn or text), highlighted while the box has the focus.
    TRect F{2, 2, Client.right - BW - 2, Client.bottom - 2};
    // Only a list-only box draws its field as selected while focused; an editable box shows a
    // caret or a text selection instead.
    bool Hot = Focused() && !EditsText();
    C->Brush()->SetColor(Hot ? clHighlight : FColor);
    C->Font()->SetColor(Hot ? clHighlightText : (Enabled() ? FFont->Color() : clGrayText));
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
        TOwnerDrawState State{odComboBoxEdit};
        if (Hot)
            State += TOwnerDrawState{odSelected, odFocused};
        if (FItemIndex >= 0)
            DrawItem(FItemIndex, F, State);
        else
            C->FillRect(F);
    } else {
        C->FillRect(F);
        std::string T = Text();
        // Centres one text line vertically in the field.
        int TY = F.top + (F.bottom - F.top - FontLineHeight(FFont)) / 2;
        C->TextOut(F.left + 1, TY, T);
        if (EditsText() && Focused()) {
            int A = std::clamp(FSelStart, 0, static_cast<int>(T.size()));
            int L = std::clamp(FSelLength, 0, static_cast<int>(T.size()) - A);
            // X0 is the pixel offset of the selection start; a selection is drawn again over the
            // text in highlight colours, while an empty one draws a one-line caret at that offset.
            int X0 = F.left + 1 + C->TextWidth(T.substr(0, static_cast<std::size_t>(A)));
            if (L > 0) {
                std::string Sel = T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(L));
                C->Brush()->SetColor(clHighlight);
                C->Font()->SetColor(clHighlightText);
                C->TextOut(X0, TY, Sel);
            } else {
                C->Pen()->SetColor(FFont->Color());
                C->MoveTo(X0, TY);
                C->LineTo(X0, TY + FontLineHeight(FFont));
            }
        }
    }
    if (Hot)
        C->DrawFocusRect(F);
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        // The box takes the focus first, so keys go to it once the list is open or the caret is
        // placed.
        if (CanFocus() && !Focused())
            SetFocus();
        int BW = GetSystemMetrics(SM_CXVSCROLL);
        // The arrow opens the list; a list-only box opens from anywhere.
        if (!EditsText() || X >= ClientWidth() - BW)
            SetDroppedDown(!DroppedDown());
        else if (!Shift.Contains(ssDouble))
            MoveCaret(CaretFromX(X), Shift.Contains(ssShift));
        else
            SelectAll();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomComboBox::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    // If the base handling has cleared Key, nothing more happens.
    if (Key == 0)
        return;
    bool Alt = Shift.Contains(ssAlt);
    // F4, Alt+Down and Alt+Up each toggle the list.
    if (Key == VK_F4 || (Alt && (Key == VK_DOWN || Key == VK_UP))) {
        SetDroppedDown(!DroppedDown());
        Key = 0;
        return;
    }
    // While the list is open, Enter chooses its highlighted item, Esc cancels and navigation keys
    // go to the list; all other keys stop here untouched.
    if (TCustomListBox* L = DropDownList()) {
        if (Key == VK_RETURN) {
            CloseUp(L->ItemIndex());
            Key = 0;
        } else if (Key == VK_ESCAPE) {
            CloseUp(-1);
            Key = 0;
        } else if (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME ||
                   Key == VK_END) {
            L->Perform(WM_KEYDOWN, Key, 0);
            Key = 0;
        }
        return;
    }
    if (EditsText()) {
        bool Ext = Shift.Contains(ssShift);
        if (EditingKey(Key, Shift)) {
            Key = 0;
            return;
        }
        std::string T = Text();
        // The moving end of the selection is the one away from the anchor.
        int Caret = FSelStart == FSelAnchor ? FSelStart + FSelLength : FSelStart;
        int To = -1;
        switch (Key) {
        case VK_LEFT:
            To = PrevChar(T, Caret);
            break;
        case VK_RIGHT:
            To = NextChar(T, Caret);
            break;
        case VK_HOME:
            To = 0;
            break;
        case VK_END:
            To = static_cast<int>(T.size());
            break;
        case VK_DELETE:
            // Delete with nothing selected removes the next whole UTF-8 character.
            if (FSelLength == 0)
                FSelLength = NextChar(T, FSelStart) - FSelStart;
            if (FSelLength > 0)
                ReplaceSelection("");
            Key = 0;
            return;
        default:
            break;
        }
        if (To >= 0) {
            MoveCaret(To, Ext);
            Key = 0;
            return;
        }
    }
    // Up and Down step through the items in every style; Home and End reach here only in list-only
    // boxes, since editable boxes have already used them for the caret.
    int N = FItems->Count();
    if (N == 0)
        return;
    // -2 means "no navigation key"; -1 cannot serve, because Up at index 0 gives -1, which is then
    // clamped to 0 and so leaves the selection unchanged.
    int Target = -2;
    switch (Key) {
    case VK_UP:
        Target = FItemIndex < 0 ? 0 : FItemIndex - 1;
        break;
    case VK_DOWN:
        Target = FItemIndex < 0 ? 0 : FItemIndex + 1;
        break;
    case VK_HOME:
        if (!EditsText())
            Target = 0;
        break;
    case VK_END:
        if (!EditsText())
            Target = N - 1;
        break;
    default:
        break;
    }
    if (Target == -2)
        return;
    Target = std::clamp(Target, 0, N - 1);
    if (Target != FItemIndex)
        SelectByUser(Target);
    Key = 0;
}

void TCustomComboBox::KeyPress(char& Key)
{
    TCustomControl::KeyPress(Key);
    // Keys already cleared, Enter, Esc and Tab are ignored.
    if (Key == 0 || Key == '\r' || Key == 27 || Key == '\t')
        return;
    if (!EditsText()) {
        // Any printable character searches the items with FindItem from the current index; a match
        // other than the current item is selected.
        if (static_cast<unsigned char>(Key) > ' ' || Key == ' ') {
            int I = FindItem(FItems, std::string(1, Key), FItemIndex, false);
            if (I >= 0 && I != FItemIndex)
                SelectByUser(I);
        }
        return;
    }
    if (Key == '\b') {
        // Backspace with nothing selected removes the whole character before the caret; at the
        // start of the text it does nothing.
        if (FSelLength == 0) {
            std::string T = Text();
            int P = PrevChar(T, FSelStart);
            if (P == FSelStart)
                return;
            FSelLength = FSelStart - P;
            FSelStart = P;
        }
        ReplaceSelection("");
    } else if (static_cast<unsigned char>(Key) >= ' ') {
        ReplaceSelection(std::string(1, Key));
    }
}

void TCustomComboBox::WMGetDlgCode(TWMGetDlgCode Message)
{
    // The edit part keeps its editing keys from the menus of other windows.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (EditsText() ? DLGC_HASSETSEL : 0);
}

void TCustomComboBox::WMSetFocus(TWMSetFocus Message)
{
    // Focusing an editable box selects all of its text.
    if (EditsText())
        SelectAll();
    Invalidate();
    TCustomControl::WMSetFocus(Message);
}

void TCustomComboBox::WMKillFocus(TWMKillFocus Message)
{
    Invalidate();
    // Losing the focus closes the list, except when the focus moves to the list itself.
    if (DropDownList() && Message.FocusedWnd() != FPopup->Handle())
        CloseUp(-1);
    DefaultHandler(Message);
}

void TCustomComboBox::WMCancelMode(TWMCancelMode Message)
{
    Invalidate();
    TCustomControl::WMCancelMode(Message);
}

void TCustomComboBox::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    AdjustHeight();
}

void TCustomComboBox::CBItemMessage(TMessage& Message)
{
    // All ten item messages share this handler; CB_ERR is the result used for errors.
    Message.Result = AnswerItemMessage(FItems, Message, CB_ERR);
}

void TCustomComboBox::CBResetContent(TMessage& Message)
{
    Clear();
    Message.Result = 0;
}

void TCustomComboBox::CBGetCurSel(TMessage& Message)
{
    Message.Result = FItemIndex;
}

void TCustomComboBox::CBSetCurSel(TMessage& Message)
{
    // An index outside the items, -1 included, clears the selection and returns CB_ERR.
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    const bool InRange = Index >= 0 && Index < CountOf(FItems);
    SetItemIndex(InRange ? Index : -1);
    Message.Result = InRange ? Index : CB_ERR;
}

void TCustomComboBox::CBSelectString(TMessage& Message)
{
    const int I = static_cast<int>(FindString(TItemCall{FItems, Message, -1}));
    // A failed search leaves the selection as it was and returns the search result.
    if (I >= 0)
        SetItemIndex(I);
    Message.Result = I;
}

void TCustomComboBox::CBGetItemHeight(TMessage& Message)
{
    Message.Result = ItemHeight();
}

void TCustomComboBox::CBSetItemHeight(TMessage& Message)
{
    // Values of zero or below are ignored by SetItemHeight; the result is 0 in every case.
    SetItemHeight(static_cast<int>(Message.LParam));
    Message.Result = 0;
}

void TCustomComboBox::CBShowDropDown(TMessage& Message)
{
    SetDroppedDown(Message.WParam != 0);
    // Reports 1 whether or not the state changed.
    Message.Result = 1;
}

void TCustomComboBox::CBGetDroppedState(TMessage& Message)
{
    Message.Result = DroppedDown() ? 1 : 0;
}

// ---- Registration -----------------------------------------------------------------------------
TW_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
        "csOwnerDrawVariable");

// The drop-down list: registered for its own handler only (it is never created by name).
TW_PUBLISH(TComboListPopup, TCustomListBox)
{
    Cls.Message(WM_MOUSEACTIVATE, &TComboListPopup::WMMouseActivate);
}

TW_PUBLISH(TCustomComboBox, TCustomControl)
{
    Cls.Message(WM_GETDLGCODE, &TCustomComboBox::WMGetDlgCode);
    Cls.Message(WM_SETFOCUS, &TCustomComboBox::WMSetFocus);
    Cls.Message(WM_KILLFOCUS, &TCustomComboBox::WMKillFocus);
    Cls.Message(WM_CANCELMODE, &TCustomComboBox::WMCancelMode);
    Cls.Message(CM_FONTCHANGED, &TCustomComboBox::CMFontChanged);
    Cls.Message({CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN,
                 CB_GETITEMDATA, CB_SETITEMDATA, CB_FINDSTRING, CB_FINDSTRINGEXACT},
                &TCustomComboBox::CBItemMessage);
    Cls.Message(CB_RESETCONTENT, &TCustomComboBox::CBResetContent);
    Cls.Message(CB_GETCURSEL, &TCustomComboBox::CBGetCurSel);
    Cls.Message(CB_SETCURSEL, &TCustomComboBox::CBSetCurSel);
    Cls.Message(CB_SELECTSTRING, &TCustomComboBox::CBSelectString);
    Cls.Message(CB_GETITEMHEIGHT, &TCustomComboBox::CBGetItemHeight);
    Cls.Message(CB_SETITEMHEIGHT, &TCustomComboBox::CBSetItemHeight);
    Cls.Message(CB_SHOWDROPDOWN, &TCustomComboBox::CBShowDropDown);
    Cls.Message(CB_GETDROPPEDSTATE, &TCustomComboBox::CBGetDroppedState);
}

TW_PUBLISH(TComboBox, TCustomComboBox)
{
    Cls.Color("Color", &TControl::Color, &TControl::SetColor).Default(clWindow);
    Cls.Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
    Cls.Strings("Items", &TCustomComboBox::Items);
    Cls.Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
    // Read back through StoredItemHeight rather than ItemHeight(), so the stored value need not be
    // the height in use.
    Cls.Int(
           "ItemHeight", [](TCustomComboBox* C) { return C->StoredItemHeight(); },
           &TCustomComboBox::SetItemHeight)
        .Default(16);
    // During loading this setter stores the value unchecked; Loaded checks it against the items.
    Cls.Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    Cls.Int("DropDownCount", &TCustomComboBox::DropDownCount).Default(8);
    Cls.Int("MaxLength", &TCustomComboBox::MaxLength).Default(0);
    Cls.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    Cls.Event("OnChange", &TCustomComboBox::OnChange);
    Cls.Event("OnDropDown", &TCustomComboBox::OnDropDown);
    Cls.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
}
