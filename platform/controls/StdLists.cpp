/*
 * Implements a list box and a combo box that draw and run their own lists of strings, both keeping
 * their items in a TListItems. Every change to the items goes through TListItems::Changed to the
 * owning control's ItemsChanged, which keeps the current index, the selection marks and the scroll
 * position in step with the list. The LB_ and CB_ item messages are answered by one table of
 * shared functions, with each class passing its own error value. A combo box opens its list in a
 * TComboListPopup, a borderless list box that holds the mouse while shown; the popup reports the
 * chosen item back through CloseUp, and the box then takes that item's text and fires Click and
 * Change.
 */
#include "platform/controls/StdLists.h"

#include "platform/classes/TypInfo.h"
#include "platform/qt/TextClipboard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

// Selects Font into a screen device context, reads its text metrics and gives back tmHeight, the
// pixel height of one line; the old object goes back into the context before it is released. Both
// controls take the row height of standard items from this.
int FontLineHeight(TFont* Font)
{
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font->Handle());
    TEXTMETRIC TM;
    GetTextMetrics(DC, &TM);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return TM.tmHeight;
}

namespace {

// Half-open test: a point on the right or bottom edge lies outside, so with a 100-pixel-wide
// client rectangle x = 99 is inside and x = 100 is not.
bool PtIn(const TRect& R, const TPoint& P)
{
    return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// While a form description is being read the setters store values raw, since the items the values
// refer to may not be loaded yet; this is the test they use.
bool IsLoading(const TComponent* C)
{
    return C->ComponentState().Contains(csLoading);
}

// Writes a string into the buffer of a LB_GETTEXT / CB_GETLBTEXT message.
LRESULT CopyText(const std::string& S, LPARAM Buffer)
{
    // The buffer must hold S.size() + 1 bytes, because the terminator is copied too; with a null
    // buffer nothing is written and only the length comes back.
    if (Buffer)
        std::memcpy(reinterpret_cast<char*>(Buffer), S.c_str(), S.size() + 1);
    // The length excludes the terminator, so "abc" answers 3 and writes 4 bytes.
    return static_cast<LRESULT>(S.size());
}

// Items whose text starts with (LB_FINDSTRING) or equals (..EXACT) S, from after Start, wrapping.
int FindItem(const TStrings* Items, const std::string& S, int Start, bool Exact)
{
    // With no items the loop body never runs and -1 comes back, so the modulo below is never taken
    // by zero.
    int N = Items->Count();
    for (int K = 1; K <= N; ++K) {
        // Every item is visited once, starting after Start and wrapping: with 5 items and Start 3
        // the order is 4, 0, 1, 2, 3; a Start of -1 or any lower value begins at 0.
        int I = ((Start < 0 ? -1 : Start) + K) % N;
        std::string T = Items->Strings(I);
        // For a prefix match only the first S.size() bytes of each item are compared, so an empty
        // S matches the first item visited.
        if (Exact ? AnsiCompareText(T, S) == 0 : AnsiCompareText(T.substr(0, S.size()), S) == 0)
            return I;
    }
    return -1;
}

// ---- The item messages both lists answer ----
// LB_ADDSTRING and CB_ADDSTRING, LB_GETTEXT and CB_GETLBTEXT ... do the same to the items of a
// list box and of a combo box; Err is the class's error answer (LB_ERR, CB_ERR).
int CountOf(const TListItems* Items)
{
    // A missing item list counts as empty, so the message answers below report a count of 0 and
    // every index as out of range.
    return Items ? Items->Count() : 0;
}

// Carries one item message together with the class's error value, so each answer function below
// serves both the LB_ and the CB_ form of a message.
struct TItemCall {
    TListItems* Items;
    TMessage& Message;
    LRESULT Err;
    int Count() const { return CountOf(Items); }
    // WParam is narrowed through intptr_t, so a -1 passed in WParam reads back as -1 (used by
    // InsertString to mean "at the end").
    int Index() const { return static_cast<int>(static_cast<std::intptr_t>(Message.WParam)); }
    bool InRange(int I) const { return I >= 0 && I < Count(); }
    // A null LParam reads as an empty string, so adding or searching with no text still has a
    // string to work on.
    const char* Text() const { return Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : ""; }
};
using TItemAnswer = LRESULT (*)(const TItemCall& C);

LRESULT AddString(const TItemCall& C)
{
    // Add answers the index where the item landed, which in a sorted list is its sorted place
    // rather than the end.
    return C.Items->Add(C.Text());
}

LRESULT InsertString(const TItemCall& C)
{
    const int N = C.Count();
    int Index = C.Index();
    // -1 means append; any other index outside 0..Count is refused with Err.
    if (Index == -1)
        Index = N;
    if (Index < 0 || Index > N)
        return C.Err;
    // The item goes in at Index even when the list is sorted, as TListItems::Insert does not look
    // at Sorted.
    C.Items->Insert(Index, C.Text());
    return Index;
}

LRESULT DeleteString(const TItemCall& C)
{
    const int N = C.Count();
    if (!C.InRange(C.Index()))
        return C.Err;
    C.Items->Delete(C.Index());
    // Answers the number of items left, computed from the count taken before the delete.
    return N - 1;
}

LRESULT GetCount(const TItemCall& C)
{
    return C.Count();
}

LRESULT GetText(const TItemCall& C)
{
    return C.InRange(C.Index()) ? CopyText(C.Items->Strings(C.Index()), C.Message.LParam) : C.Err;
}

LRESULT GetTextLen(const TItemCall& C)
{
    return C.InRange(C.Index()) ? static_cast<LRESULT>(C.Items->Strings(C.Index()).size()) : C.Err;
}

LRESULT GetItemData(const TItemCall& C)
{
    // The object pointer stored with the item goes back as the integer result; SetItemData below
    // stores LParam the same way, so the two round-trip any pointer-sized value.
    return C.InRange(C.Index()) ? reinterpret_cast<LRESULT>(C.Items->Objects(C.Index())) : C.Err;
}

LRESULT SetItemData(const TItemCall& C)
{
    if (!C.InRange(C.Index()))
        return C.Err;
    C.Items->SetObjects(C.Index(), reinterpret_cast<TObject*>(C.Message.LParam));
    return 0;
}

LRESULT FindString(const TItemCall& C)
{
    // An empty list answers Err; otherwise the search begins after the index in WParam and wraps,
    // as FindItem does.
    return C.Count() == 0 ? C.Err : FindItem(C.Items, C.Text(), C.Index(), false);
}

LRESULT FindStringExact(const TItemCall& C)
{
    return C.Count() == 0 ? C.Err : FindItem(C.Items, C.Text(), C.Index(), true);
}

// Answers one of the item messages above for Items.
LRESULT AnswerItemMessage(TListItems* Items, TMessage& Message, LRESULT Err)
{
    // The table is built once, on the first call, and both message families map to the same
    // functions.
    static const TMessageMap<TItemAnswer> Answers{
        {LB_ADDSTRING, &AddString},
        {CB_ADDSTRING, &AddString},
        {LB_INSERTSTRING, &InsertString},
        {CB_INSERTSTRING, &InsertString},
        {LB_DELETESTRING, &DeleteString},
        {CB_DELETESTRING, &DeleteString},
        {LB_GETCOUNT, &GetCount},
        {CB_GETCOUNT, &GetCount},
        {LB_GETTEXT, &GetText},
        {CB_GETLBTEXT, &GetText},
        {LB_GETTEXTLEN, &GetTextLen},
        {CB_GETLBTEXTLEN, &GetTextLen},
        {LB_GETITEMDATA, &GetItemData},
        {CB_GETITEMDATA, &GetItemData},
        {LB_SETITEMDATA, &SetItemData},
        {CB_SETITEMDATA, &SetItemData},
        {LB_FINDSTRING, &FindString},
        {CB_FINDSTRING, &FindString},
        {LB_FINDSTRINGEXACT, &FindStringExact},
        {CB_FINDSTRINGEXACT, &FindStringExact},
    };
    const TItemAnswer* Answer = Answers.Find(Message.Msg);
    // A message missing from the table answers the class's error value rather than 0.
    return Answer ? (*Answer)(TItemCall{Items, Message, Err}) : Err;
}

} // namespace

// ---- TListItems -------------------------------------------------------------------------------
void TListItems::Check(int Index) const
{
    // Get, Put, GetObject, PutObject, Delete and Exchange all check their index here; Insert
    // checks its own, as it also accepts Index == Count.
    if (Index < 0 || Index >= GetCount())
        Error("List index out of bounds (%d)", Index);
}

std::string TListItems::Get(int Index) const
{
    Check(Index);
    return FItems[Index].Text;
}

void TListItems::Put(int Index, const std::string& S)
{
    Check(Index);
    FItems[Index].Text = S;
    // A new text leaves every index where it was, so only a general change (-1, -1) is reported.
    Changed(-1, -1);
}

TObject* TListItems::GetObject(int Index) const
{
    Check(Index);
    return FItems[Index].Object;
}

void TListItems::PutObject(int Index, TObject* AObject)
{
    Check(Index);
    FItems[Index].Object = AObject;
}

void TListItems::Insert(int Index, const std::string& S)
{
    if (Index < 0 || Index > GetCount())
        Error("List index out of bounds (%d)", Index);
    // The new item has no object and is not selected.
    FItems.insert(FItems.begin() + Index, TItem{S, nullptr, false});
    // Reporting the insert position lets the control move its current index down when the insert
    // lands at or above it.
    Changed(Index, -1);
}

void TListItems::Delete(int Index)
{
    Check(Index);
    FItems.erase(FItems.begin() + Index);
    // Reporting the deleted position lets the control clear its current index if that item went,
    // or shift it up if it was below.
    Changed(-1, Index);
}

void TListItems::Clear()
{
    FItems.clear();
    // DeletedAt -2 tells the control that everything went, so it resets its index, top row and
    // anchor together.
    Changed(-1, -2);
}

int TListItems::Add(const std::string& S)
{
    return AddObject(S, nullptr);
}

int TListItems::AddObject(const std::string& S, TObject* AObject)
{
    // An unsorted list appends; a sorted one searches for the insert place.
    int Index = GetCount();
    if (Sorted) {
        // upper_bound places the new item after every item that compares equal to it: adding "b"
        // to "a", "b", "c" gives index 2.
        auto It = std::upper_bound(FItems.begin(), FItems.end(), S, [](const std::string& A, const TItem& B) {
            return AnsiCompareText(A, B.Text) < 0;
        });
        Index = static_cast<int>(It - FItems.begin());
    }
    FItems.insert(FItems.begin() + Index, TItem{S, AObject, false});
    Changed(Index, -1);
    return Index;
}

void TListItems::Exchange(int Index1, int Index2)
{
    Check(Index1);
    Check(Index2);
    // The items swap with their objects and selection marks; positions are unchanged, so a general
    // change is reported.
    std::swap(FItems[Index1], FItems[Index2]);
    Changed(-1, -1);
}

void TListItems::SetUpdateState(bool Updating)
{
    // Beginning an update reports nothing; ending one reports a single general change.
    if (!Updating)
        Changed(-1, -1);
}

void TListItems::Changed(int InsertedAt, int DeletedAt)
{
    // The owner is told by its type; a null control or one of another type matches neither cast,
    // so nothing is reported.
    if (auto* L = dynamic_cast<TCustomListBox*>(FControl))
        L->ItemsChanged(InsertedAt, DeletedAt);
    else if (auto* C = dynamic_cast<TCustomComboBox*>(FControl))
        C->ItemsChanged(InsertedAt, DeletedAt);
}

// ---- TCustomListBox ---------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TListItems(this))
{
    // Defaults for a new list box: window-coloured, a tab stop, 121 by 97 pixels.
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
    // A list box always asks for a vertical scroll bar; UpdateScrollBar then sets its range.
    Params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd()
{
    // UpdateScrollBar does nothing without a window, so the range set before the window existed is
    // pushed once it does.
    TCustomControl::CreateWnd();
    UpdateScrollBar();
}

int TCustomListBox::ItemHeight() const
{
    // Standard rows are as high as the font's line, owner-drawn ones as high as ItemHeight; either
    // is at least 1, so the divisions in VisibleRows and ItemAtPos never divide by zero.
    if (FStyle == lbStandard)
        return std::max(1, FontLineHeight(FFont));
    return std::max(1, FItemHeight);
}

void TCustomListBox::SetItemHeight(int Value)
{
    // A zero or negative height is ignored, as is the height already in use.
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
        // The client edge is part of the extended style given when the window is created, so a
        // change needs a new window.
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
        // stable_sort keeps items that compare equal in the order they had.
        std::stable_sort(V.begin(), V.end(), [](const TListItems::TItem& A, const TListItems::TItem& B) {
            return AnsiCompareText(A.Text, B.Text) < 0;
        });
        // While loading, the stored index refers to the finished list and is kept for Loaded to
        // apply; otherwise sorting has moved the items and the index is dropped.
        if (!IsLoading(this))
            FItemIndex = -1;
        // Turning sorting off leaves the order as it is and reports nothing.
        ItemsChanged(-1, -1);
    }
}

void TCustomListBox::Loaded()
{
    TCustomControl::Loaded();
    // Applying the stored index and top row again now that every item is loaded checks them
    // against the real count and scrolls the item into view.
    SetItemIndex(FItemIndex);
    SetTopIndex(FTopIndex);
}

void TCustomListBox::SetMultiSelect(bool Value)
{
    if (Value == FMultiSelect)
        return;
    FMultiSelect = Value;
    // Switching mode drops every selection mark; in single-select mode the current item is then
    // marked again, so the marks agree with FItemIndex.
    for (auto& It : FItems->Items())
        It.Selected = false;
    if (!Value && FItemIndex >= 0)
        FItems->Items()[FItemIndex].Selected = true;
    Invalidate();
}

void TCustomListBox::SetItemIndex(int Value)
{
    // An index past the items read so far is stored as it is, since the items may follow it in the
    // description.
    if (IsLoading(this) && Value >= FItems->Count()) {
        FItemIndex = Value; // the items come later in the description; checked in ItemsChanged
        return;
    }
    // Outside loading, any index outside -1..Count-1 becomes -1, which clears the selection.
    if (Value < -1 || Value >= FItems->Count())
        Value = -1;
    // In single-select mode the marks follow the index; in multi-select mode the index only moves
    // the focus and the marks stay.
    if (!FMultiSelect) {
        for (auto& It : FItems->Items())
            It.Selected = false;
        if (Value >= 0)
            FItems->Items()[Value].Selected = true;
    }
    FItemIndex = Value;
    // The anchor for a later shift-extended selection starts at the item set from code.
    FAnchor = Value;
    if (Value >= 0)
        MakeVisible(Value);
    Invalidate();
}

void TCustomListBox::SetTopIndex(int Value)
{
    // The top row can go no further than leaves a full page of rows: with 20 items and 6 visible
    // rows it ranges over 0..14.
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
    // Out-of-range indexes throw EListError rather than answering false.
    if (Index < 0 || Index >= FItems->Count())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    // In single-select mode only the current item counts as selected, whatever the marks say.
    return FMultiSelect ? FItems->Items()[Index].Selected : Index == FItemIndex;
}

void TCustomListBox::SetSelected(int Index, bool Value)
{
    if (Index < 0 || Index >= FItems->Count())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    // In multi-select mode only the mark changes; in single-select mode selecting moves the index,
    // and deselecting clears it only when Index is the current item.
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
    // -1 in single-select mode, where the count of marks is not used.
    if (!FMultiSelect)
        return -1;
    return static_cast<int>(std::count_if(FItems->Items().begin(), FItems->Items().end(),
                                          [](const TListItems::TItem& It) { return It.Selected; }));
}

int TCustomListBox::VisibleRows() const
{
    // Whole rows only, at least one: a 97-pixel client with 16-pixel rows gives 6.
    return std::max(1, ClientHeight() / ItemHeight());
}

TRect TCustomListBox::ItemRect(int Index) const
{
    int H = ItemHeight();
    // Rows above the top row get negative coordinates; nothing clips them here.
    int Y = (Index - FTopIndex) * H;
    return TRect{0, Y, ClientWidth(), Y + H};
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const
{
    if (Pos.x < 0 || Pos.x >= ClientWidth() || Pos.y < 0 || Pos.y >= ClientHeight())
        return -1;
    // The row under the point counts from the top row: y = 40 with 16-pixel rows and top row 3 is
    // item 5.
    int I = FTopIndex + Pos.y / ItemHeight();
    if (I < FItems->Count())
        return I;
    // Below the last item, Existing asks for -1; otherwise Count is answered, the place a new item
    // would go.
    return Existing ? -1 : FItems->Count();
}

void TCustomListBox::ItemsChanged(int InsertedAt, int DeletedAt)
{
    // ItemsChanged returns at once whenever FItems is null.
    if (!FItems)
        return;
    int N = FItems->Count();
    // Everything was removed: index, top row and anchor reset, but an index stored while loading
    // is kept for Loaded.
    if (DeletedAt == -2) {
        FItemIndex = IsLoading(this) ? FItemIndex : -1;
        FTopIndex = 0;
        FAnchor = -1;
    } else if (InsertedAt >= 0 && FItemIndex >= InsertedAt && !IsLoading(this)) {
        // An insert at or above the current item pushes it down one: inserting at 2 with index 3
        // gives 4; while loading the stored index already counts the finished list, so it is not
        // moved.
        ++FItemIndex;
    } else if (DeletedAt >= 0) {
        // Deleting the current item clears the index; deleting one above it moves it up: delete 1
        // with index 4 gives 3.
        if (FItemIndex == DeletedAt)
            FItemIndex = -1;
        else if (FItemIndex > DeletedAt)
            --FItemIndex;
    }
    // Outside loading an index past the end is dropped.
    if (!IsLoading(this) && FItemIndex >= N)
        FItemIndex = -1;
    // The selection follows the index once the update ends (EndUpdate reports one change of
    // all), so filling a list of thousands of names inside BeginUpdate stays linear.
    if (!FMultiSelect && FItems->UpdateCount() == 0) {
        // Each item's mark is set from the index, so a long list pays one walk per finished update
        // rather than one per insert.
        for (int I = 0; I < N; ++I)
            FItems->Items()[I].Selected = I == FItemIndex;
    }
    // The top row is only kept within the items here; SetTopIndex does the full-page clamp.
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, N - 1));
    // Inside BeginUpdate nothing is repainted or resized; the single change reported at the end
    // does it once.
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
    // The range counts items and the page counts visible rows: 20 items and 6 rows give 0..19 with
    // a page of 6, and the position is the top row.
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
    // Scrolls the least that brings Index in: above the top it becomes the top row; with top 0 and
    // 6 rows, Index 8 sets the top to 3, making it the last visible row.
    if (Index < FTopIndex)
        SetTopIndex(Index);
    else if (Index >= FTopIndex + Rows)
        SetTopIndex(Index - Rows + 1);
}

int TCustomListBox::TextIndent(int Index) const
{
    (void)Index;
    // Horizontal gap before each item's text; the combo's drop-down list overrides it.
    return 2;
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // An OnDrawItem handler replaces the default drawing completely.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    Canvas()->FillRect(Rect);
    // The default drawing fills the row with the canvas brush and writes the text at the row's
    // top.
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
    // Painting starts at the top row and stops at the first row whose top lies below the client
    // area.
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
        // Brush and font colours are set before DrawItem, so an owner-draw handler finds the
        // selection colours already on the canvas.
        C->Brush()->SetColor(Sel ? clHighlight : FColor);
        C->Font()->SetColor(Sel ? clHighlightText : FFont->Color());
        C->Brush()->SetStyle(bsSolid);
        // Standard rows are drawn here; owner-drawn rows go through DrawItem, which the drop-down
        // list routes to its combo box.
        if (FStyle == lbStandard) {
            C->FillRect(R);
            C->TextOut(R.left + TextIndent(I), R.top, FItems->Strings(I));
        } else {
            DrawItem(I, R, State);
        }
        // The focus rectangle is drawn after the item, over whatever the item drew.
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
    // Fires Click; the drop-down list overrides this so that moving its highlight fires nothing.
    Click();
}

void TCustomListBox::SelectByUser(int Index, TShiftState Shift, bool FromKey)
{
    int N = FItems->Count();
    // An empty list ignores the selection request, and Index is clamped into the list.
    if (N == 0)
        return;
    Index = std::clamp(Index, 0, N - 1);
    auto& V = FItems->Items();
    bool Changed = true;
    // Single select: the chosen item becomes the only marked one and the anchor.
    if (!FMultiSelect) {
        Changed = Index != FItemIndex;
        FItemIndex = Index;
        for (int I = 0; I < N; ++I)
            V[I].Selected = I == Index;
        FAnchor = Index;
    } else if (!FExtendedSelect) {
        // Simple multi-select: a click toggles the item's mark; a key only moves the focus, and
        // the space bar in KeyPress does the toggling.
        if (!FromKey)
            V[Index].Selected = !V[Index].Selected;
        else
            Changed = false; // keys move the caret; the space bar toggles
        FItemIndex = Index;
    } else {
        bool Ctrl = Shift.Contains(ssCtrl), Sh = Shift.Contains(ssShift);
        // Shift with an anchor selects the range from the anchor to Index; Ctrl as well keeps what
        // was selected before, without Ctrl the range replaces it.
        if (Sh && FAnchor >= 0) {
            if (!Ctrl)
                for (auto& It : V)
                    It.Selected = false;
            // Anchor 2 and a shift-click on 5 select 2, 3, 4 and 5; a shift-click on 0 selects 0,
            // 1 and 2, and the anchor stays.
            int A = std::min(FAnchor, Index), B = std::max(FAnchor, Index);
            for (int I = A; I <= B; ++I)
                V[I].Selected = true;
        } else if (Ctrl) {
            // Ctrl-click toggles one item and moves the anchor there; Ctrl with a key moves only
            // the focus.
            if (!FromKey)
                V[Index].Selected = !V[Index].Selected;
            else
                Changed = false;
            FAnchor = Index;
        } else {
            // A plain click or key selects the one item and sets the anchor.
            for (auto& It : V)
                It.Selected = false;
            V[Index].Selected = true;
            FAnchor = Index;
        }
        FItemIndex = Index;
    }
    // The chosen item scrolls into view before the repaint and the notice.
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
        // Only an existing item can be chosen by a click; a double-click's second press does not
        // choose again.
        int I = ItemAtPos(TPoint{X, Y}, true);
        if (I >= 0 && !Shift.Contains(ssDouble))
            SelectByUser(I, Shift, false);
        // Dragging a single selection along is followed only in single-select mode.
        FTracking = !FMultiSelect;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    // Dragging with the button down moves a single selection along.
    if (FTracking && Shift.Contains(ssLeft)) {
        // Y is clamped into the client area, so dragging above or below the list still finds the
        // first or last visible row; an X outside it finds no item.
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
    // The base handler runs first and may take the key by setting it to 0.
    TCustomControl::KeyDown(Key, Shift);
    int N = FItems->Count();
    if (N == 0 || Key == 0)
        return;
    int Cur = FItemIndex;
    int Rows = VisibleRows();
    int Target;
    // Only navigation keys move the selection; every other key returns with Key left for others.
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
        // A page moves one row less than fits, so one row stays in view: 6 visible rows move 5;
        // with no current item every key goes to the first item.
        Target = Cur < 0 ? 0 : Cur - std::max(1, Rows - 1);
        break;
    case VK_NEXT:
        Target = Cur < 0 ? 0 : Cur + std::max(1, Rows - 1);
        break;
    default:
        return;
    }
    SelectByUser(std::clamp(Target, 0, N - 1), Shift, true);
    // The key is marked as used so it goes no further.
    Key = 0;
}

void TCustomListBox::KeyPress(char& Key)
{
    TCustomControl::KeyPress(Key);
    if (Key == 0)
        return;
    // In multi-select mode the space bar toggles the focused item's mark and reports a selection
    // change.
    if (Key == ' ' && FMultiSelect && FItemIndex >= 0) {
        auto& It = FItems->Items()[FItemIndex];
        It.Selected = !It.Selected;
        Invalidate();
        SelectionChangedByUser();
        return;
    }
    // A printable ASCII character jumps to the next item starting with it, after the current one
    // and wrapping, so pressing the same letter again steps through the items that start with it.
    if (static_cast<unsigned char>(Key) > ' ' && static_cast<unsigned char>(Key) < 0x80) {
        int I = FindItem(FItems, std::string(1, Key), FItemIndex, false);
        if (I >= 0)
            SelectByUser(I, TShiftState{}, true);
    }
}

void TCustomListBox::WMGetDlgCode(TWMGetDlgCode Message)
{
    // The list asks the dialog for arrow keys and characters, so they reach KeyDown and KeyPress.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::WMSetFocus(TWMSetFocus Message)
{
    // Repainting draws the focus rectangle that Paint shows only while the list has the focus.
    Invalidate();
    TCustomControl::WMSetFocus(Message);
}

void TCustomListBox::WMKillFocus(TWMKillFocus Message)
{
    // Repainting removes the focus rectangle.
    Invalidate();
    DefaultHandler(Message);
}

void TCustomListBox::WMSize(TWMSize Message)
{
    DefaultHandler(Message);
    // A new height changes the visible rows, so the top row is clamped again and the scroll page
    // updated.
    SetTopIndex(FTopIndex);
    UpdateScrollBar();
}

void TCustomListBox::WMVScroll(TWMVScroll Message)
{
    // ScrolledPos gives the new top row from the scroll code; SetTopIndex clamps it.
    SetTopIndex(ScrolledPos(Message, FTopIndex, VisibleRows(), CountOf(FItems)));
    Message.Result = 0;
}

void TCustomListBox::WMMouseWheel(TWMMouseWheel Message)
{
    // Each 120 of wheel delta scrolls three rows, up for a positive delta: +120 moves the top up
    // 3, -240 down 6; integer division makes a delta of 60 scroll nothing.
    SetTopIndex(FTopIndex - Message.WheelDelta() / 120 * 3);
    Message.Result = 0;
}

void TCustomListBox::LBItemMessage(TMessage& Message)
{
    // The item messages are answered from the shared table with LB_ERR as the error value.
    Message.Result = AnswerItemMessage(FItems, Message, LB_ERR);
}

void TCustomListBox::LBResetContent(TMessage& Message)
{
    // Clear reports that every item went, which resets the index, top row and anchor.
    FItems->Clear();
    Message.Result = 0;
}

void TCustomListBox::LBGetCurSel(TMessage& Message)
{
    // A multi-select list has no single current selection and answers LB_ERR.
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
    // An out-of-range index, -1 included, clears the selection and answers LB_ERR.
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
    // Only the focused item moves; the selection marks are left as they are.
    FItemIndex = Index;
    MakeVisible(Index);
    Invalidate();
    Message.Result = 0;
}

void TCustomListBox::LBGetSel(TMessage& Message)
{
    // Selected is only called for an index already known to be in range, so it does not throw
    // here.
    const int I = static_cast<int>(Message.WParam);
    Message.Result = I >= 0 && I < CountOf(FItems) ? (Selected(I) ? 1 : 0) : LB_ERR;
}

void TCustomListBox::LBSetSel(TMessage& Message)
{
    // WParam: select or not; LParam: the item, -1 for all.
    const int N = CountOf(FItems);
    // The item comes from LParam, the new state from WParam; single-select lists refuse with
    // LB_ERR.
    const int I = static_cast<int>(Message.LParam);
    if (!FMultiSelect || (I != -1 && (I < 0 || I >= N))) {
        Message.Result = LB_ERR;
        return;
    }
    // With I = -1 every item gets the same mark.
    for (int K = 0; K < N; ++K)
        if (I == -1 || K == I)
            FItems->Items()[K].Selected = Message.WParam != 0;
    Invalidate();
    Message.Result = 0;
}

void TCustomListBox::LBGetSelCount(TMessage& Message)
{
    // Single-select lists answer LB_ERR rather than SelCount's -1.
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
    // An empty list accepts index 0 so that a reset of the top row succeeds.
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
    // Only the low word of LParam is used as the new height.
    SetItemHeight(LOWORD(Message.LParam));
    Message.Result = 0;
}

void TCustomListBox::LBGetItemRect(TMessage& Message)
{
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    // LParam must point at a RECT to fill; a null one answers LB_ERR.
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
    // The low word is the item, the high word is 1 when the point is on no existing item: outside
    // the client area gives (0, 1), below the last of 5 items gives (5, 1).
    Message.Result = I < 0 ? MAKELONG(0, 1) : MAKELONG(I, I >= CountOf(FItems) ? 1 : 0);
}

// ---- The drop-down list of a combo box -------------------------------------------------------
// A borderless pop-up list below the box; it holds the mouse while it is shown, so a press
// outside it closes it.
class TComboListPopup : public TCustomListBox {
public:
    // The list has no owner and starts hidden; the combo box creates and deletes it.
    TComboListPopup(TCustomComboBox* Combo) : TCustomListBox(nullptr), FCombo(Combo)
    {
        FVisible = false;
        FBorderStyle = bsNone;
        FTabStop = false;
    }
    TCustomComboBox* FCombo;
    bool FPressedInside = false;

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TCustomListBox::CreateParams(Params);
        // A top-most pop-up tool window without a parent and without activation, so it can cover
        // other windows while the box keeps the focus.
        Params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_CLIPSIBLINGS;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        Params.WndParent = nullptr;
        Params.WinClassName = "TComboListPopup";
    }
    // Only FVisible decides whether the window shows.
    bool ShouldShow() const override { return FVisible; }
    TW_MESSAGE_HANDLERS(TComboListPopup);
    // The box keeps the focus while its list is used.
    void WMMouseActivate(TWMMouseActivate Message) { Message.Result = MA_NOACTIVATE; }
    // Items are indented as in the box's own field, where DrawItem also writes at 2.
    int TextIndent(int) const override { return 2; }
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override
    {
        // The combo's drawing code draws on the combo's canvas; lend it our DC for the call and
        // give it back whatever it held before.
        TCanvas* CC = FCombo->Canvas();
        // The combo canvas's device context, if it has one, is kept to be handed back after the
        // call.
        HDC Old = CC->HandleAllocated() ? CC->Handle() : nullptr;
        CC->SetHandle(Canvas()->Handle());
        // The brush and font already set on this canvas for the row are passed on, so the box's
        // drawing uses the list's selection colours.
        CC->Brush()->Assign(Canvas()->Brush());
        CC->Font()->Assign(Canvas()->Font());
        FCombo->DrawItem(Index, Rect, State);
        CC->SetHandle(Old);
    }
    // Moving the highlight reports nothing; only CloseUp with an item makes the box report a
    // choice.
    void SelectionChangedByUser() override {}
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        // With the mouse held, a press outside the list reaches it here and closes the list with
        // no choice.
        if (!PtIn(ClientRect(), TPoint{X, Y})) {
            FCombo->CloseUp(-1);
            return;
        }
        // A press inside is recorded, so a release outside later counts as leaving rather than as
        // the release of the opening press.
        FPressedInside = true;
        int I = ItemAtPos(TPoint{X, Y}, true);
        // The highlight follows the press with a key-like selection, so no Click is fired.
        if (I >= 0)
            SelectByUser(I, TShiftState{}, true);
        (void)Button;
        (void)Shift;
    }
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        // The highlight follows the mouse whether or not a button is down.
        int I = ItemAtPos(TPoint{X, Y}, true);
        if (I >= 0 && I != FItemIndex)
            SelectByUser(I, TShiftState{}, true);
        (void)Shift;
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        (void)Shift;
        if (Button != mbLeft)
            return;
        // A release over an item chooses it; a release over empty rows inside the list does
        // nothing.
        if (PtIn(ClientRect(), TPoint{X, Y})) {
            int I = ItemAtPos(TPoint{X, Y}, true);
            if (I >= 0)
                FCombo->CloseUp(I);
        } else if (FPressedInside) {
            // A press inside followed by a release outside closes the list with no choice.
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
    // csFixedHeight is part of the style: the box's height follows its font, not its stored
    // bounds.
    ControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight, csOpaque};
    FColor = clWindow;
    FTabStop = true;
    FWidth = 145;
    // The height is set from the font's line height at once.
    AdjustHeight();
}

TCustomComboBox::~TCustomComboBox()
{
    // The popup refers back to this box, so it goes first.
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
    // The client edge is always there; DropDown and Paint count on its 2-pixel frame.
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TCustomComboBox::ItemHeight() const
{
    // Owner-drawn styles use ItemHeight, the others the font's line height; either is at least 1.
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
        return std::max(1, FItemHeight);
    return std::max(1, FontLineHeight(FFont));
}

void TCustomComboBox::SetItemHeight(int Value)
{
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
    // On turning into a list-only style the shown text becomes the current item's text, or empty
    // with no item.
    if (!EditsText())
        SetTextBuf(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string());
    AdjustHeight();
}

void TCustomComboBox::SetSorted(bool Value)
{
    if (Value == FItems->Sorted)
        return;
    FItems->Sorted = Value;
    if (Value) {
        auto& V = FItems->Items();
        std::stable_sort(V.begin(), V.end(), [](const TListItems::TItem& A, const TListItems::TItem& B) {
            return AnsiCompareText(A.Text, B.Text) < 0;
        });
        // Sorting moves the items, so the current index is dropped.
        FItemIndex = -1;
        Invalidate();
    }
}

void TCustomComboBox::AdjustHeight()
{
    // The box is as high as one item plus its frame; the form's stored height does not count.
    int H = ItemHeight() + 8;
    // The height is one item plus 8 for frame and margins: 13-pixel lines give a 21-pixel box;
    // bounds are set only when the height differs.
    if (H != FHeight)
        TCustomControl::SetBounds(FLeft, FTop, FWidth, H);
}

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    (void)AHeight;
    // Any height asked for is replaced by one derived from the font, so resizing can change only
    // position and width.
    TCustomControl::SetBounds(ALeft, ATop, AWidth, ItemHeight() + 8);
}

void TCustomComboBox::Loaded()
{
    TCustomControl::Loaded();
    // An index stored while loading that lies past the loaded items is dropped.
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
    // The current item's text goes in directly, bypassing this class's SetTextBuf, so the caret
    // and index stay as they are.
    if (FItemIndex >= 0)
        TCustomControl::SetTextBuf(FItems->Strings(FItemIndex));
    else if (!EditsText() && !FText.empty())
        SetTextBuf(FText);
    AdjustHeight();
}

void TCustomComboBox::Clear()
{
    // Clearing the items resets the index through ItemsChanged, then the text is emptied.
    FItems->Clear();
    SetTextBuf("");
}

void TCustomComboBox::SetItemIndex(int Value)
{
    // While loading only the number is stored; Loaded checks it against the items and shows its
    // text.
    if (IsLoading(this)) {
        FItemIndex = Value;
        return;
    }
    if (Value < -1 || Value >= FItems->Count())
        Value = -1;
    FItemIndex = Value;
    // The base setter is used so the text is taken as it is, with no lookup among the items.
    TCustomControl::SetTextBuf(Value >= 0 ? FItems->Strings(Value) : std::string());
    Invalidate();
}

std::string TCustomComboBox::SelText() const
{
    std::string T = Text();
    // The start is clamped into the text; substr itself cuts a length that reaches past the end.
    int A = std::clamp(FSelStart, 0, static_cast<int>(T.size()));
    return T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(FSelLength));
}

void TCustomComboBox::SetSelStart(int Value)
{
    FSelStart = std::clamp(Value, 0, static_cast<int>(Text().size()));
    FSelLength = 0;
    // Setting the start collapses the selection there and moves the anchor with it.
    FSelAnchor = FSelStart;
    Invalidate();
}

void TCustomComboBox::SetSelLength(int Value)
{
    // The length is clamped to what lies after the start.
    FSelLength = std::clamp(Value, 0, static_cast<int>(Text().size()) - FSelStart);
    Invalidate();
}

void TCustomComboBox::SelectAll()
{
    FSelAnchor = FSelStart = 0;
    FSelLength = static_cast<int>(Text().size());
    Invalidate();
}

bool TCustomComboBox::EditingKey(WORD Key, TShiftState Shift)
{
    const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
    // Any Alt chord is left to others.
    if (Shift.Contains(ssAlt))
        return false;
    // Ctrl+A selects all; Ctrl+C or Ctrl+Insert copies; Ctrl+X or Shift+Delete cuts; Ctrl+V or
    // Shift+Insert pastes.
    if (Ctrl && !ShiftKey && Key == 'A') {
        SelectAll();
    } else if ((Ctrl && !ShiftKey && Key == 'C') || (Ctrl && !ShiftKey && Key == VK_INSERT)) {
        SetClipboardPlainText(SelText());
    } else if ((Ctrl && !ShiftKey && Key == 'X') || (ShiftKey && !Ctrl && Key == VK_DELETE)) {
        SetClipboardPlainText(SelText());
        // A cut puts the selection on the clipboard and removes it only when it is not empty.
        if (FSelLength > 0)
            ReplaceSelection("");
    } else if ((Ctrl && !ShiftKey && Key == 'V') || (ShiftKey && !Ctrl && Key == VK_INSERT)) {
        // Only non-empty text from ClipboardLine replaces the selection.
        if (std::string Line = ClipboardLine(); !Line.empty())
            ReplaceSelection(Line);
    } else {
        // Any other key is not an editing key, and the caller goes on with it.
        return false;
    }
    return true;
}

namespace {

// The byte offset of the character boundary before / after Pos in UTF-8 text.
int PrevChar(const std::string& T, int Pos)
{
    if (Pos <= 0)
        return 0;
    --Pos;
    // UTF-8 continuation bytes (10xxxxxx) are stepped over: in "a" followed by a 2-byte character,
    // the boundary before 3 is 1, not 2.
    while (Pos > 0 && (static_cast<unsigned char>(T[static_cast<std::size_t>(Pos)]) & 0xC0) == 0x80)
        --Pos;
    return Pos;
}

int NextChar(const std::string& T, int Pos)
{
    int N = static_cast<int>(T.size());
    if (Pos >= N)
        return N;
    ++Pos;
    // Steps forward past the lead byte and every continuation byte, never beyond the text's end.
    while (Pos < N && (static_cast<unsigned char>(T[static_cast<std::size_t>(Pos)]) & 0xC0) == 0x80)
        ++Pos;
    return Pos;
}

} // namespace

void TCustomComboBox::MoveCaret(int Pos, bool Extend)
{
    Pos = std::clamp(Pos, 0, static_cast<int>(Text().size()));
    // Without Extend the anchor moves too, so the selection collapses at Pos.
    if (!Extend)
        FSelAnchor = Pos;
    FSelStart = std::min(FSelAnchor, Pos);
    // The selection runs between anchor and caret whichever side the caret is: anchor 5 and caret
    // 2 give start 2, length 3.
    FSelLength = std::abs(Pos - FSelAnchor);
    Invalidate();
}

void TCustomComboBox::ReplaceSelection(const std::string& S)
{
    std::string T = Text();
    int A = std::clamp(FSelStart, 0, static_cast<int>(T.size()));
    // The selection is clamped to the text before it is cut out.
    int L = std::clamp(FSelLength, 0, static_cast<int>(T.size()) - A);
    std::string New =
        T.substr(0, static_cast<std::size_t>(A)) + S + T.substr(static_cast<std::size_t>(A + L));
    // With MaxLength set, a result that is over the limit and longer than before is dropped; a
    // replacement that shortens text already over the limit still goes through.
    if (MaxLength > 0 && static_cast<int>(New.size()) > MaxLength && New.size() > T.size())
        return;
    // The base setter takes the text as it is, without the item lookup of a list-only box.
    TCustomControl::SetTextBuf(New);
    // The caret lands after the inserted text with nothing selected.
    FSelAnchor = FSelStart = A + static_cast<int>(S.size());
    FSelLength = 0;
    Invalidate();
    // Change fires after the new text and caret are in place, so an OnChange handler reads them.
    Change();
}

int TCustomComboBox::CaretFromX(int X)
{
    std::string T = Text();
    TCanvas* C = Canvas();
    C->SetFont(FFont);
    // Returns the character boundary whose x lies nearest X; on a tie the earlier boundary wins.
    int Best = 0, BestDist = 1 << 30;
    for (int P = 0;; P = NextChar(T, P)) {
        // Each boundary's x is the width of the text before it plus the field's 3-pixel inset (2
        // of frame, 1 of margin), so the prefix of every boundary is measured again.
        int W = 3 + C->TextWidth(T.substr(0, static_cast<std::size_t>(P)));
        if (std::abs(W - X) < BestDist) {
            BestDist = std::abs(W - X);
            Best = P;
        }
        // The end of the text is a boundary too, so a click right of the text puts the caret at
        // the end.
        if (P >= static_cast<int>(T.size()))
            break;
    }
    return Best;
}

void TCustomComboBox::SetTextBuf(const std::string& Value)
{
    // Any new text puts the caret after its last byte with nothing selected.
    FSelAnchor = FSelStart = static_cast<int>(Value.size());
    FSelLength = 0;
    if (!EditsText() && !IsLoading(this)) {
        // A list-only box shows an item or nothing.
        int I = FItems->IndexOf(Value);
        // A list-only box takes the item that IndexOf finds as its index; text that matches none
        // gives index -1 and an empty field.
        FItemIndex = I;
        TCustomControl::SetTextBuf(I >= 0 ? FItems->Strings(I) : std::string());
    } else {
        TCustomControl::SetTextBuf(Value);
    }
    Invalidate();
}

void TCustomComboBox::ItemsChanged(int InsertedAt, int DeletedAt)
{
    // Nothing happens while loading; Loaded checks the stored index once every item is in.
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
    // An index past the end after the change is dropped.
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
    // A list-only box shows its current item's text, which may have moved or gone; an editable box
    // keeps what was typed.
    if (!EditsText())
        TCustomControl::SetTextBuf(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : std::string());
    Invalidate();
}

void TCustomComboBox::Change()
{
    // OnChange fires only when a handler is set.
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
    // The popup counts as the drop-down list only while visible.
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
    // OnDropDown fires before the list is filled, so items a handler adds or removes show in the
    // list it opens.
    DropDown();
    // The popup is made on the first opening and kept for later ones.
    if (!FPopup)
        FPopup = new TComboListPopup(this);
    FPopup->SetFont(FFont);
    // Owner-drawn boxes get an owner-drawn list, whose rows TComboListPopup::DrawItem passes to
    // the box.
    FPopup->SetStyle(FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable ? lbOwnerDrawFixed
                                                                                 : lbStandard);
    FPopup->SetItemHeight(ItemHeight());
    // The list is filled afresh from the box's items on each opening.
    FPopup->Items()->Assign(FItems);
    // The list shows as many rows as there are items, between 1 and DropDownCount: 20 items with
    // DropDownCount 8 give 8 rows, an empty box gives 1.
    int Rows = std::clamp(FItems->Count(), 1, std::max(1, DropDownCount));
    TPoint P = ClientToScreen(TPoint{0, 0});
    // The frame of the box (client edge) is 2 pixels; the list lines up with its outer edge.
    int ListHeight = Rows * FPopup->ItemHeight() + 2;
    // Below the box, past its 2-pixel frame; with 8 rows of 16 pixels the list is 8 * 16 + 2 = 130
    // pixels high.
    int Y = P.y + ClientHeight() + 2;
    // Near the bottom of the screen the list opens above the box instead.
    if (Y + ListHeight > GetSystemMetrics(SM_CYSCREEN) && P.y - 2 - ListHeight >= 0)
        Y = P.y - 2 - ListHeight;
    // The list is as wide as the box.
    FPopup->SetBounds(P.x - 2, Y, FWidth, ListHeight);
    // The current item is highlighted and scrolled into view.
    FPopup->SetItemIndex(FItemIndex);
    FPopup->FPressedInside = false;
    FPopup->Show();
    // With the mouse held, presses outside the list reach the popup, which closes the list.
    FPopup->SetMouseCapture(true);
    Invalidate();
}

void TCustomComboBox::CloseUp(int ChosenIndex)
{
    // A closed or never-opened list ignores the call.
    if (!FPopup || !FPopup->Visible())
        return;
    // The mouse is let go before the list hides.
    FPopup->SetMouseCapture(false);
    FPopup->Hide();
    Invalidate();
    // Only a chosen index of 0 or more selects; -1 closes without changing anything.
    if (ChosenIndex >= 0)
        SelectByUser(ChosenIndex);
}

void TCustomComboBox::SelectByUser(int Index)
{
    // An index outside the items is ignored.
    if (Index < 0 || Index >= FItems->Count())
        return;
    FItemIndex = Index;
    TCustomControl::SetTextBuf(FItems->Strings(Index));
    // The chosen item's whole text ends up selected, then Click and Change fire, in that order.
    SelectAll();
    Click();
    Change();
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // OnDrawItem is used only in the owner-drawn styles.
    if (OnDrawItem && (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    Canvas()->FillRect(Rect);
    // The default drawing fills Rect and writes the item's text indented by 2; an index outside
    // the items leaves the fill alone.
    if (Index >= 0 && Index < FItems->Count())
        Canvas()->TextOut(Rect.left + 2, Rect.top, FItems->Strings(Index));
}

void TCustomComboBox::Paint()
{
    TCanvas* C = Canvas();
    C->SetFont(FFont);
    TRect Client = ClientRect();
    // The arrow button is as wide as a vertical scroll bar, on the right of the client area;
    // MouseDown uses the same width.
    int BW = GetSystemMetrics(SM_CXVSCROLL);
    C->Brush()->SetColor(FColor);
    C->FillRect(TRect{0, 0, Client.right - BW, Client.bottom});
    // The arrow button.
    TRect B{Client.right - BW, 0, Client.right, Client.bottom};
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(B);
    RECT E = B;
    // The button is drawn sunken while the list is down and raised otherwise.
    DrawEdge(C->Handle(), &E, DroppedDown() ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    int Cx = (B.left + B.right) / 2 - (DroppedDown() ? 0 : 1), Cy = (B.top + B.bottom) / 2 - 1;
    C->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    // Four lines, each one pixel lower and two pixels shorter than the last, draw a triangle
    // pointing down; while the list is down it shifts one pixel right with the sunken button.
    for (int K = 0; K < 4; ++K) {
        C->MoveTo(Cx - 3 + K, Cy - 1 + K);
        C->LineTo(Cx + 4 - K, Cy - 1 + K);
    }
    // The field: the chosen item (owner-drawn or text), highlighted while the box has the focus.
    TRect F{2, 2, Client.right - BW - 2, Client.bottom - 2};
    // Only a list-only box highlights its field while focused; an editable one shows a caret and
    // selection instead.
    bool Hot = Focused() && !EditsText();
    C->Brush()->SetColor(Hot ? clHighlight : FColor);
    C->Font()->SetColor(Hot ? clHighlightText : (Enabled() ? FFont->Color() : clGrayText));
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
        TOwnerDrawState State{odComboBoxEdit};
        // The focused field is passed to the owner-draw code as selected and focused as well as
        // the edit part.
        if (Hot)
            State += TOwnerDrawState{odSelected, odFocused};
        if (FItemIndex >= 0)
            DrawItem(FItemIndex, F, State);
        else
            C->FillRect(F);
    } else {
        C->FillRect(F);
        std::string T = Text();
        // The text is centred vertically in the field, half of the spare height above it.
        int TY = F.top + (F.bottom - F.top - FontLineHeight(FFont)) / 2;
        C->TextOut(F.left + 1, TY, T);
        if (EditsText() && Focused()) {
            // The selection is clamped into the text before it is drawn.
            int A = std::clamp(FSelStart, 0, static_cast<int>(T.size()));
            int L = std::clamp(FSelLength, 0, static_cast<int>(T.size()) - A);
            // The selection or caret starts after the width of the text before it, 1 pixel in from
            // the field.
            int X0 = F.left + 1 + C->TextWidth(T.substr(0, static_cast<std::size_t>(A)));
            // A selection is written again over the text in highlight colours; without one a
            // one-line-high caret is drawn.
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
        if (CanFocus() && !Focused())
            SetFocus();
        // Clicks on the rightmost SM_CXVSCROLL pixels of the client area hit the arrow button.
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
    if (Key == 0)
        return;
    bool Alt = Shift.Contains(ssAlt);
    // F4, or Alt with Up or Down, toggles the list in every style.
    if (Key == VK_F4 || (Alt && (Key == VK_DOWN || Key == VK_UP))) {
        SetDroppedDown(!DroppedDown());
        Key = 0;
        return;
    }
    // While the list is open it takes the keys: Return chooses its highlighted item, Escape closes
    // without a choice, navigation keys are passed to it, and any other key goes no further here.
    if (TCustomListBox* L = DropDownList()) {
        if (Key == VK_RETURN) {
            CloseUp(L->ItemIndex());
            Key = 0;
        } else if (Key == VK_ESCAPE) {
            CloseUp(-1);
            Key = 0;
        } else if (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME ||
                   Key == VK_END) {
            // The key is passed to the list as WM_KEYDOWN, so its own KeyDown moves the highlight;
            // its SelectionChangedByUser fires nothing.
            L->Perform(WM_KEYDOWN, Key, 0);
            Key = 0;
        }
        return;
    }
    if (EditsText()) {
        bool Ext = Shift.Contains(ssShift);
        // Clipboard and select-all chords come first in an editable box.
        if (EditingKey(Key, Shift)) {
            Key = 0;
            return;
        }
        std::string T = Text();
        // The moving end of the selection is the one away from the anchor.
        int Caret = FSelStart == FSelAnchor ? FSelStart + FSelLength : FSelStart;
        // To stays -1 for keys that do not move the caret.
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
        // Delete with nothing selected first selects the next character; at the end of the text
        // that is nothing, and nothing is removed.
        case VK_DELETE:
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
    // Up and Down step through the items; an editable box used Home and End on its text above, so
    // only a list-only box takes them here.
    int N = FItems->Count();
    if (N == 0)
        return;
    // -2 marks a key that is not a list key; -1 is not used for that, as Up from item 0 computes
    // -1 and is then clamped to 0.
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
    // Only a move to another item selects it and fires Click and Change.
    if (Target != FItemIndex)
        SelectByUser(Target);
    Key = 0;
}

void TCustomComboBox::KeyPress(char& Key)
{
    TCustomControl::KeyPress(Key);
    // Return, Escape and Tab do nothing here.
    if (Key == 0 || Key == '\r' || Key == 27 || Key == '\t')
        return;
    if (!EditsText()) {
        // A list-only box jumps to the next item starting with the typed character, including
        // space and bytes above 0x7F.
        if (static_cast<unsigned char>(Key) > ' ' || Key == ' ') {
            int I = FindItem(FItems, std::string(1, Key), FItemIndex, false);
            if (I >= 0 && I != FItemIndex)
                SelectByUser(I);
        }
        return;
    }
    if (Key == '\b') {
        if (FSelLength == 0) {
            std::string T = Text();
            // Backspace with nothing selected removes the character before the caret; at the start
            // there is none and nothing happens.
            int P = PrevChar(T, FSelStart);
            if (P == FSelStart)
                return;
            FSelLength = FSelStart - P;
            FSelStart = P;
        }
        ReplaceSelection("");
    } else if (static_cast<unsigned char>(Key) >= ' ') {
        // Any other printable byte replaces the selection.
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
    // Focus selects the whole text of an editable box.
    if (EditsText())
        SelectAll();
    Invalidate();
    TCustomControl::WMSetFocus(Message);
}

void TCustomComboBox::WMKillFocus(TWMKillFocus Message)
{
    Invalidate();
    // Losing the focus closes the list, unless the focus went to the list itself.
    if (DropDownList() && Message.FocusedWnd() != FPopup->Handle())
        CloseUp(-1);
    DefaultHandler(Message);
}

void TCustomComboBox::WMCancelMode(TWMCancelMode Message)
{
    // Repaints so the field drops its focus look.
    Invalidate();
    TCustomControl::WMCancelMode(Message);
}

void TCustomComboBox::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    // A new font changes the line height, so the box's height is derived again.
    AdjustHeight();
}

void TCustomComboBox::CBItemMessage(TMessage& Message)
{
    Message.Result = AnswerItemMessage(FItems, Message, CB_ERR);
}

void TCustomComboBox::CBResetContent(TMessage& Message)
{
    // Clear empties the text too, unlike LB_RESETCONTENT.
    Clear();
    Message.Result = 0;
}

void TCustomComboBox::CBGetCurSel(TMessage& Message)
{
    Message.Result = FItemIndex;
}

void TCustomComboBox::CBSetCurSel(TMessage& Message)
{
    const int Index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
    const bool InRange = Index >= 0 && Index < CountOf(FItems);
    // An out-of-range index, -1 included, clears the selection and text and answers CB_ERR.
    SetItemIndex(InRange ? Index : -1);
    Message.Result = InRange ? Index : CB_ERR;
}

void TCustomComboBox::CBSelectString(TMessage& Message)
{
    // The search is the one CB_FINDSTRING does: after WParam, wrapping, by prefix; an empty list
    // answers -1 and the index is left alone when nothing matches.
    const int I = static_cast<int>(FindString(TItemCall{FItems, Message, -1}));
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
    // The whole of LParam is used as the new height.
    SetItemHeight(static_cast<int>(Message.LParam));
    Message.Result = 0;
}

void TCustomComboBox::CBShowDropDown(TMessage& Message)
{
    SetDroppedDown(Message.WParam != 0);
    // Answers 1 whether or not the state changed.
    Message.Result = 1;
}

void TCustomComboBox::CBGetDroppedState(TMessage& Message)
{
    Message.Result = DroppedDown() ? 1 : 0;
}

// ---- Registration -----------------------------------------------------------------------------
TW_ENUM(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable");
TW_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
        "csOwnerDrawVariable");
TW_ENUM(TOwnerDrawStateItem, "odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused",
        "odComboBoxEdit");

// Registers the event type once, as the file's statics are set up, so an OnDrawItem property can
// be read by type name.
[[maybe_unused]] static const bool TwListEvents = (RegisterEventType<TDrawItemEvent>("TDrawItemEvent"), true);

TW_PUBLISH(TCustomListBox, TCustomControl)
{
    Cls.Message(WM_GETDLGCODE, &TCustomListBox::WMGetDlgCode);
    Cls.Message(WM_SETFOCUS, &TCustomListBox::WMSetFocus);
    Cls.Message(WM_KILLFOCUS, &TCustomListBox::WMKillFocus);
    Cls.Message(WM_SIZE, &TCustomListBox::WMSize);
    Cls.Message(WM_VSCROLL, &TCustomListBox::WMVScroll);
    Cls.Message(WM_MOUSEWHEEL, &TCustomListBox::WMMouseWheel);
    // The ten item messages share one handler, which picks the answer from the table in
    // AnswerItemMessage.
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

// The drop-down list: registered for its own handler only (it is never created by name).
TW_PUBLISH(TComboListPopup, TCustomListBox)
{
    // Only WM_MOUSEACTIVATE is added, so clicks on the list do not take the focus from the box.
    Cls.Message(WM_MOUSEACTIVATE, &TComboListPopup::WMMouseActivate);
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
    // ItemHeight is published through StoredItemHeight rather than ItemHeight, which gives the
    // font's height for standard rows.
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
    Cls.Int(
           "ItemHeight", [](TCustomComboBox* C) { return C->StoredItemHeight(); },
           &TCustomComboBox::SetItemHeight)
        .Default(16);
    Cls.Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    // DropDownCount caps the rows the list shows at once; MaxLength 0 sets no limit on typed text.
    Cls.Int("DropDownCount", &TCustomComboBox::DropDownCount).Default(8);
    Cls.Int("MaxLength", &TCustomComboBox::MaxLength).Default(0);
    Cls.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    Cls.Event("OnChange", &TCustomComboBox::OnChange);
    Cls.Event("OnDropDown", &TCustomComboBox::OnDropDown);
    Cls.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
}
