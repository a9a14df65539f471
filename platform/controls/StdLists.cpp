#include "platform/controls/StdLists.h"
#include "platform/controls/StdListsPrivate.h"

#include "platform/classes/TypInfo.h"
#include "platform/qt/TextClipboard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

using namespace ListControls;

// ---- TCustomListBox ---------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TListItems(this))
{
    ControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csOpaque};
    FColor = clWindow;
    FTabStop = true;
    FWidth = 121;
    FHeight = 97;
}

TCustomListBox::~TCustomListBox()
{
    delete FItems;
    FItems = nullptr;
}

void TCustomListBox::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd()
{
    TCustomControl::CreateWnd();
    UpdateScrollBar();
}

int TCustomListBox::ItemHeight() const
{
    if (FStyle == lbStandard)
        return std::max(1, FontLineHeight(FFont));
    return std::max(1, FItemHeight);
}

void TCustomListBox::SetItemHeight(int Value)
{
    if (Value > 0 && Value != FItemHeight) {
        FItemHeight = Value;
        UpdateScrollBar();
        Invalidate();
    }
}

void TCustomListBox::SetStyle(TListBoxStyle Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        UpdateScrollBar();
        Invalidate();
    }
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value)
{
    if (Value != FBorderStyle) {
        FBorderStyle = Value;
        if (HandleAllocated())
            RecreateWnd();
    }
}

void TCustomListBox::SetSorted(bool Value)
{
    if (Value == FItems->Sorted)
        return;
    FItems->Sorted = Value;
    if (Value) {
        auto& V = FItems->Items();
        std::stable_sort(V.begin(), V.end(), [](const TListItems::TItem& A, const TListItems::TItem& B) {
            return AnsiCompareText(A.Text, B.Text) < 0;
        });
        if (!IsLoading(this))
            FItemIndex = -1;
        ItemsChanged(-1, -1);
    }
}

void TCustomListBox::Loaded()
{
    TCustomControl::Loaded();
    SetItemIndex(FItemIndex);
    SetTopIndex(FTopIndex);
}

void TCustomListBox::SetMultiSelect(bool Value)
{
    if (Value == FMultiSelect)
        return;
    FMultiSelect = Value;
    for (auto& It : FItems->Items())
        It.Selected = false;
    if (!Value && FItemIndex >= 0)
        FItems->Items()[FItemIndex].Selected = true;
    Invalidate();
}

void TCustomListBox::SetItemIndex(int Value)
{
    if (IsLoading(this) && Value >= FItems->Count()) {
        FItemIndex = Value; // the items come later in the description; checked in ItemsChanged
        return;
    }
    if (Value < -1 || Value >= FItems->Count())
        Value = -1;
    if (!FMultiSelect) {
        for (auto& It : FItems->Items())
            It.Selected = false;
        if (Value >= 0)
            FItems->Items()[Value].Selected = true;
    }
    FItemIndex = Value;
    FAnchor = Value;
    if (Value >= 0)
        MakeVisible(Value);
    Invalidate();
}

void TCustomListBox::SetTopIndex(int Value)
{
    int Max = std::max(0, FItems->Count() - VisibleRows());
    Value = std::clamp(Value, 0, Max);
    if (Value != FTopIndex) {
        FTopIndex = Value;
        UpdateScrollBar();
        Invalidate();
    }
}

bool TCustomListBox::Selected(int Index) const
{
    if (Index < 0 || Index >= FItems->Count())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FMultiSelect ? FItems->Items()[Index].Selected : Index == FItemIndex;
}

void TCustomListBox::SetSelected(int Index, bool Value)
{
    if (Index < 0 || Index >= FItems->Count())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    if (FMultiSelect) {
        FItems->Items()[Index].Selected = Value;
        Invalidate();
    } else if (Value)
        SetItemIndex(Index);
    else if (Index == FItemIndex)
        SetItemIndex(-1);
}

int TCustomListBox::SelCount() const
{
    if (!FMultiSelect)
        return -1;
    return static_cast<int>(std::count_if(FItems->Items().begin(), FItems->Items().end(),
                                          [](const TListItems::TItem& It) { return It.Selected; }));
}

int TCustomListBox::VisibleRows() const
{
    return std::max(1, ClientHeight() / ItemHeight());
}

TRect TCustomListBox::ItemRect(int Index) const
{
    int H = ItemHeight();
    int Y = (Index - FTopIndex) * H;
    return TRect{0, Y, ClientWidth(), Y + H};
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const
{
    if (Pos.x < 0 || Pos.x >= ClientWidth() || Pos.y < 0 || Pos.y >= ClientHeight())
        return -1;
    int I = FTopIndex + Pos.y / ItemHeight();
    if (I < FItems->Count())
        return I;
    return Existing ? -1 : FItems->Count();
}

void TCustomListBox::ItemsChanged(int InsertedAt, int DeletedAt)
{
    if (!FItems)
        return;
    int N = FItems->Count();
    if (DeletedAt == -2) {
        FItemIndex = IsLoading(this) ? FItemIndex : -1;
        FTopIndex = 0;
        FAnchor = -1;
    } else if (InsertedAt >= 0 && FItemIndex >= InsertedAt && !IsLoading(this)) {
        ++FItemIndex;
    } else if (DeletedAt >= 0) {
        if (FItemIndex == DeletedAt)
            FItemIndex = -1;
        else if (FItemIndex > DeletedAt)
            --FItemIndex;
    }
    if (!IsLoading(this) && FItemIndex >= N)
        FItemIndex = -1;
    // The selection follows the index once the update ends (EndUpdate reports one change of
    // all), so filling a list of thousands of names inside BeginUpdate stays linear.
    if (!FMultiSelect && FItems->UpdateCount() == 0) {
        for (int I = 0; I < N; ++I)
            FItems->Items()[I].Selected = I == FItemIndex;
    }
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, N - 1));
    if (FItems->UpdateCount() == 0) {
        UpdateScrollBar();
        Invalidate();
    }
}

void TCustomListBox::UpdateScrollBar()
{
    if (!HandleAllocated())
        return;
    SCROLLINFO SI;
    SI.fMask = SIF_ALL;
    SI.nMin = 0;
    SI.nMax = std::max(0, FItems->Count() - 1);
    SI.nPage = static_cast<UINT>(VisibleRows());
    SI.nPos = FTopIndex;
    SetScrollInfo(FHandle, SB_VERT, &SI, TRUE);
}

void TCustomListBox::MakeVisible(int Index)
{
    if (Index < 0)
        return;
    int Rows = VisibleRows();
    if (Index < FTopIndex)
        SetTopIndex(Index);
    else if (Index >= FTopIndex + Rows)
        SetTopIndex(Index - Rows + 1);
}

int TCustomListBox::TextIndent(int Index) const
{
    (void)Index;
    return 2;
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    Canvas()->FillRect(Rect);
    if (Index < FItems->Count())
        Canvas()->TextOut(Rect.left + TextIndent(Index), Rect.top, FItems->Strings(Index));
}

void TCustomListBox::Paint()
{
    TCanvas* C = Canvas();
    C->SetFont(FFont);
    C->Brush()->SetColor(FColor);
    TRect Client = ClientRect();
    C->FillRect(Client);
    int N = FItems->Count();
    int H = ItemHeight();
    bool HasFocus = Focused();
    for (int I = FTopIndex; I < N; ++I) {
        TRect R = ItemRect(I);
        if (R.top >= Client.bottom)
            break;
        TOwnerDrawState State;
        bool Sel = FMultiSelect ? FItems->Items()[I].Selected : I == FItemIndex;
        if (Sel)
            State.Include(odSelected);
        if (I == FItemIndex && HasFocus)
            State.Include(odFocused);
        if (!Enabled())
            State.Include(odDisabled);
        C->Brush()->SetColor(Sel ? clHighlight : FColor);
        C->Font()->SetColor(Sel ? clHighlightText : FFont->Color());
        C->Brush()->SetStyle(bsSolid);
        if (FStyle == lbStandard) {
            C->FillRect(R);
            C->TextOut(R.left + TextIndent(I), R.top, FItems->Strings(I));
        } else {
            DrawItem(I, R, State);
        }
        if (State.Contains(odFocused))
            C->DrawFocusRect(R);
        (void)H;
    }
    // A focused empty list still shows where the caret is.
    if (N == 0 && HasFocus)
        C->DrawFocusRect(TRect{0, 0, Client.right, H});
}

void TCustomListBox::SelectionChangedByUser()
{
    Click();
}

void TCustomListBox::SelectByUser(int Index, TShiftState Shift, bool FromKey)
{
    int N = FItems->Count();
    if (N == 0)
        return;
    Index = std::clamp(Index, 0, N - 1);
    auto& V = FItems->Items();
    bool Changed = true;
    if (!FMultiSelect) {
        Changed = Index != FItemIndex;
        FItemIndex = Index;
        for (int I = 0; I < N; ++I)
            V[I].Selected = I == Index;
        FAnchor = Index;
    } else if (!FExtendedSelect) {
        if (!FromKey)
            V[Index].Selected = !V[Index].Selected;
        else
            Changed = false; // keys move the caret; the space bar toggles
        FItemIndex = Index;
    } else {
        bool Ctrl = Shift.Contains(ssCtrl), Sh = Shift.Contains(ssShift);
        if (Sh && FAnchor >= 0) {
            if (!Ctrl)
                for (auto& It : V)
                    It.Selected = false;
            int A = std::min(FAnchor, Index), B = std::max(FAnchor, Index);
            for (int I = A; I <= B; ++I)
                V[I].Selected = true;
        } else if (Ctrl) {
            if (!FromKey)
                V[Index].Selected = !V[Index].Selected;
            else
                Changed = false;
            FAnchor = Index;
        } else {
            for (auto& It : V)
                It.Selected = false;
            V[Index].Selected = true;
            FAnchor = Index;
        }
        FItemIndex = Index;
    }
    MakeVisible(Index);
    Invalidate();
    // A click always reports a selection, as the list box itself does; keys only when it moved.
    if (Changed || !FromKey)
        SelectionChangedByUser();
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        int I = ItemAtPos(TPoint{X, Y}, true);
        if (I >= 0 && !Shift.Contains(ssDouble))
            SelectByUser(I, Shift, false);
        FTracking = !FMultiSelect;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    // Dragging with the button down moves a single selection along.
    if (FTracking && Shift.Contains(ssLeft)) {
        int I = ItemAtPos(TPoint{X, std::clamp(Y, 0, std::max(0, ClientHeight() - 1))}, true);
        if (I >= 0 && I != FItemIndex)
            SelectByUser(I, TShiftState{}, true);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft)
        FTracking = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomListBox::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    int N = FItems->Count();
    if (N == 0 || Key == 0)
        return;
    int Cur = FItemIndex;
    int Rows = VisibleRows();
    int Target;
    switch (Key) {
    case VK_UP:
        Target = Cur < 0 ? 0 : Cur - 1;
        break;
    case VK_DOWN:
        Target = Cur < 0 ? 0 : Cur + 1;
        break;
    case VK_HOME:
        Target = 0;
        break;
    case VK_END:
        Target = N - 1;
        break;
    case VK_PRIOR:
        Target = Cur < 0 ? 0 : Cur - std::max(1, Rows - 1);
        break;
    case VK_NEXT:
        Target = Cur < 0 ? 0 : Cur + std::max(1, Rows - 1);
        break;
    default:
        return;
    }
    SelectByUser(std::clamp(Target, 0, N - 1), Shift, true);
    Key = 0;
}

void TCustomListBox::KeyPress(char& Key)
{
    TCustomControl::KeyPress(Key);
    if (Key == 0)
        return;
    if (Key == ' ' && FMultiSelect && FItemIndex >= 0) {
        auto& It = FItems->Items()[FItemIndex];
        It.Selected = !It.Selected;
        Invalidate();
        SelectionChangedByUser();
        return;
    }
    if (static_cast<unsigned char>(Key) > ' ' && static_cast<unsigned char>(Key) < 0x80) {
        int I = FindItem(FItems, std::string(1, Key), FItemIndex, false);
        if (I >= 0)
            SelectByUser(I, TShiftState{}, true);
    }
}

void TCustomListBox::WMGetDlgCode(TWMGetDlgCode Message)
{
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::WMSetFocus(TWMSetFocus Message)
{
    Invalidate();
    TCustomControl::WMSetFocus(Message);
}

void TCustomListBox::WMKillFocus(TWMKillFocus Message)
{
    Invalidate();
    DefaultHandler(Message);
}

void TCustomListBox::WMSize(TWMSize Message)
{
    DefaultHandler(Message);
    SetTopIndex(FTopIndex);
    UpdateScrollBar();
}

void TCustomListBox::WMVScroll(TWMVScroll Message)
{
    SetTopIndex(ScrolledPos(Message, FTopIndex, VisibleRows(), CountOf(FItems)));
    Message.Result = 0;
}

void TCustomListBox::WMMouseWheel(TWMMouseWheel Message)
{
    SetTopIndex(FTopIndex - Message.WheelDelta() / 120 * 3);
    Message.Result = 0;
}

void TCustomListBox::LBItemMessage(TMessage& Message)
{
    Message.Result = AnswerItemMessage(FItems, Message, LB_ERR);
}

void TCustomListBox::LBResetContent(TMessage& Message)
{
    FItems->Clear();
    Message.Result = 0;
}

void TCustomListBox::LBGetCurSel(TMessage& Message)
{
    Message.Result = FMultiSelect ? LB_ERR : FItemIndex;
}

void TCustomListBox::LBSetCurSel(TMessage& Message)
{
    if (FMultiSelect) {
        Message.Result = LB_ERR;
        return;
    }
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    const bool InRange = Index >= 0 && Index < CountOf(FItems);
    SetItemIndex(InRange ? Index : -1);
    Message.Result = InRange ? Index : LB_ERR;
}

void TCustomListBox::LBGetCaretIndex(TMessage& Message)
{
    Message.Result = FItemIndex;
}

void TCustomListBox::LBSetCaretIndex(TMessage& Message)
{
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    if (Index < 0 || Index >= CountOf(FItems)) {
        Message.Result = LB_ERR;
        return;
    }
    FItemIndex = Index;
    MakeVisible(Index);
    Invalidate();
    Message.Result = 0;
}

void TCustomListBox::LBGetSel(TMessage& Message)
{
    const int I = static_cast<int>(Message.WParam);
    Message.Result = I >= 0 && I < CountOf(FItems) ? (Selected(I) ? 1 : 0) : LB_ERR;
}

void TCustomListBox::LBSetSel(TMessage& Message)
{
    // WParam: select or not; LParam: the item, -1 for all.
    const int N = CountOf(FItems);
    const int I = static_cast<int>(Message.LParam);
    if (!FMultiSelect || (I != -1 && (I < 0 || I >= N))) {
        Message.Result = LB_ERR;
        return;
    }
    for (int K = 0; K < N; ++K)
        if (I == -1 || K == I)
            FItems->Items()[K].Selected = Message.WParam != 0;
    Invalidate();
    Message.Result = 0;
}

void TCustomListBox::LBGetSelCount(TMessage& Message)
{
    Message.Result = FMultiSelect ? SelCount() : LB_ERR;
}

void TCustomListBox::LBGetTopIndex(TMessage& Message)
{
    Message.Result = FTopIndex;
}

void TCustomListBox::LBSetTopIndex(TMessage& Message)
{
    const int N = CountOf(FItems);
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    if ((Index < 0 || Index >= N) && !(N == 0 && Index == 0)) {
        Message.Result = LB_ERR;
        return;
    }
    SetTopIndex(Index);
    Message.Result = 0;
}

void TCustomListBox::LBGetItemHeight(TMessage& Message)
{
    Message.Result = ItemHeight();
}

void TCustomListBox::LBSetItemHeight(TMessage& Message)
{
    SetItemHeight(LOWORD(Message.LParam));
    Message.Result = 0;
}

void TCustomListBox::LBGetItemRect(TMessage& Message)
{
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    if (Index < 0 || Index >= CountOf(FItems) || !Message.LParam) {
        Message.Result = LB_ERR;
        return;
    }
    *reinterpret_cast<RECT*>(Message.LParam) = ItemRect(Index);
    Message.Result = 1;
}

void TCustomListBox::LBItemFromPoint(TMessage& Message)
{
    const int I = ItemAtPos(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, false);
    Message.Result = I < 0 ? MAKELONG(0, 1) : MAKELONG(I, I >= CountOf(FItems) ? 1 : 0);
}

// ---- Registration -----------------------------------------------------------------------------
TW_ENUM(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable");

TW_ENUM(TOwnerDrawStateItem, "odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused",
        "odComboBoxEdit");

[[maybe_unused]] static const bool TwListEvents = (RegisterEventType<TDrawItemEvent>("TDrawItemEvent"), true);

TW_PUBLISH(TCustomListBox, TCustomControl)
{
    Cls.Message(WM_GETDLGCODE, &TCustomListBox::WMGetDlgCode);
    Cls.Message(WM_SETFOCUS, &TCustomListBox::WMSetFocus);
    Cls.Message(WM_KILLFOCUS, &TCustomListBox::WMKillFocus);
    Cls.Message(WM_SIZE, &TCustomListBox::WMSize);
    Cls.Message(WM_VSCROLL, &TCustomListBox::WMVScroll);
    Cls.Message(WM_MOUSEWHEEL, &TCustomListBox::WMMouseWheel);
    Cls.Message({LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN,
                 LB_GETITEMDATA, LB_SETITEMDATA, LB_FINDSTRING, LB_FINDSTRINGEXACT},
                &TCustomListBox::LBItemMessage);
    Cls.Message(LB_RESETCONTENT, &TCustomListBox::LBResetContent);
    Cls.Message(LB_GETCURSEL, &TCustomListBox::LBGetCurSel);
    Cls.Message(LB_SETCURSEL, &TCustomListBox::LBSetCurSel);
    Cls.Message(LB_GETCARETINDEX, &TCustomListBox::LBGetCaretIndex);
    Cls.Message(LB_SETCARETINDEX, &TCustomListBox::LBSetCaretIndex);
    Cls.Message(LB_GETSEL, &TCustomListBox::LBGetSel);
    Cls.Message(LB_SETSEL, &TCustomListBox::LBSetSel);
    Cls.Message(LB_GETSELCOUNT, &TCustomListBox::LBGetSelCount);
    Cls.Message(LB_GETTOPINDEX, &TCustomListBox::LBGetTopIndex);
    Cls.Message(LB_SETTOPINDEX, &TCustomListBox::LBSetTopIndex);
    Cls.Message(LB_GETITEMHEIGHT, &TCustomListBox::LBGetItemHeight);
    Cls.Message(LB_SETITEMHEIGHT, &TCustomListBox::LBSetItemHeight);
    Cls.Message(LB_GETITEMRECT, &TCustomListBox::LBGetItemRect);
    Cls.Message(LB_ITEMFROMPOINT, &TCustomListBox::LBItemFromPoint);
}

TW_PUBLISH(TListBox, TCustomListBox)
{
    Cls.Color("Color", &TControl::Color, &TControl::SetColor).Default(clWindow);
    Cls.Strings("Items", &TCustomListBox::Items);
    Cls.Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
    Cls.Bool("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
        .Default(true);
    Cls.Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
    Cls.Enum("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
    Cls.Int(
           "ItemHeight", [](TCustomListBox* L) { return L->StoredItemHeight(); },
           &TCustomListBox::SetItemHeight)
        .Default(16);
    Cls.Int("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Default(-1);
    Cls.Enum("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
    Cls.Bool("IntegralHeight", &TCustomListBox::IntegralHeight).Default(false);
    Cls.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    Cls.Event("OnDrawItem", &TCustomListBox::OnDrawItem);
}
