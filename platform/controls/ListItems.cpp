// The items of the list controls, and the LB_ / CB_ item messages both answer the same way.

#include "platform/controls/StdListsPrivate.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

// The height of one line of Font, read from the screen DC's text metrics; the old object is
// selected back before the DC is released.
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

namespace ListControls {

bool IsLoading(const TComponent* C)
{
    return C->ComponentState().Contains(csLoading);
}

// Items whose text starts with (LB_FINDSTRING) or equals (..EXACT) S, from after Start, wrapping.
int FindItem(const TStrings* Items, const std::string& S, int Start, bool Exact)
{
    // N must not be zero, since the modulo divides by it; FindString and FindStringExact answer
    // Err for an empty list before calling here.
    int N = Items->Count();
    for (int K = 1; K <= N; ++K) {
        // A negative Start searches from item 0. Example with N = 5 and Start = 3: K = 1..5 visits
        // 4, 0, 1, 2, 3, so the start item is tried last.
        int I = ((Start < 0 ? -1 : Start) + K) % N;
        std::string T = Items->Strings(I);
        // Case is ignored through AnsiCompareText. The prefix form compares only the first
        // S.size() characters, so an empty S matches the first item visited.
        if (Exact ? AnsiCompareText(T, S) == 0 : AnsiCompareText(T.substr(0, S.size()), S) == 0)
            return I;
    }
    return -1;
}

int CountOf(const TListItems* Items)
{
    return Items ? Items->Count() : 0;
}

// ---- The item messages both lists answer ----
// LB_ADDSTRING and CB_ADDSTRING, LB_GETTEXT and CB_GETLBTEXT ... do the same to the items of a
// list box and of a combo box; Err is the class's error answer (LB_ERR, CB_ERR).
//
// Writes a string into the buffer of a LB_GETTEXT / CB_GETLBTEXT message.
LRESULT CopyText(const std::string& S, LPARAM Buffer)
{
    // The caller's buffer must hold S.size() + 1 bytes, terminating zero included. The answer is
    // the length without the zero, and a null buffer only gets the length.
    if (Buffer)
        std::memcpy(reinterpret_cast<char*>(Buffer), S.c_str(), S.size() + 1);
    return static_cast<LRESULT>(S.size());
}

using TItemAnswer = LRESULT (*)(const TItemCall& C);

LRESULT AddString(const TItemCall& C)
{
    // Add returns the item's index, which in a sorted list is its sorted place rather than the
    // end.
    return C.Items->Add(C.Text());
}

LRESULT InsertString(const TItemCall& C)
{
    const int N = C.Count();
    int Index = C.Index();
    // -1 appends. With N = 3, -1 becomes 3 and appends, 3 also appends, and 4 or -2 answer Err.
    // Insert does not sort, even in a sorted list.
    if (Index == -1)
        Index = N;
    if (Index < 0 || Index > N)
        return C.Err;
    C.Items->Insert(Index, C.Text());
    return Index;
}

LRESULT DeleteString(const TItemCall& C)
{
    const int N = C.Count();
    if (!C.InRange(C.Index()))
        return C.Err;
    C.Items->Delete(C.Index());
    // The answer is the number of items left.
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
    // The answer is the item's object pointer itself, as SetItemData stored it from LParam.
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
    return C.Count() == 0 ? C.Err : FindItem(C.Items, C.Text(), C.Index(), false);
}

LRESULT FindStringExact(const TItemCall& C)
{
    return C.Count() == 0 ? C.Err : FindItem(C.Items, C.Text(), C.Index(), true);
}

// Answers one of the item messages above for Items.
LRESULT AnswerItemMessage(TListItems* Items, TMessage& Message, LRESULT Err)
{
    // Built once on first call; each list box code and its combo box twin map to the same answer.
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
    // A message not in the table gets Err.
    return Answer ? (*Answer)(TItemCall{Items, Message, Err}) : Err;
}

} // namespace ListControls

// ---- TListItems -------------------------------------------------------------------------------
void TListItems::Check(int Index) const
{
    // Error is given the bad index.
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
    // -1 and -1 pass neither an inserted nor a deleted index, only that the text changed.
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
    // Unlike Put, this makes no Changed call.
    FItems[Index].Object = AObject;
}

void TListItems::Insert(int Index, const std::string& S)
{
    if (Index < 0 || Index > GetCount())
        Error("List index out of bounds (%d)", Index);
    // A new item starts with no object.
    FItems.insert(FItems.begin() + Index, TItem{S, nullptr, false});
    Changed(Index, -1);
}

void TListItems::Delete(int Index)
{
    Check(Index);
    FItems.erase(FItems.begin() + Index);
    Changed(-1, Index);
}

void TListItems::Clear()
{
    FItems.clear();
    // -2 as DeletedAt, unlike -1 or any index, marks a Clear for ItemsChanged.
    Changed(-1, -2);
}

int TListItems::Add(const std::string& S)
{
    return AddObject(S, nullptr);
}

int TListItems::AddObject(const std::string& S, TObject* AObject)
{
    int Index = GetCount();
    if (Sorted) {
        // upper_bound places S after every item that compares equal to it, with case ignored.
        // Example: items "a", "b", "B", "c" and S = "b" give index 3.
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
    // The whole item moves, object included.
    std::swap(FItems[Index1], FItems[Index2]);
    Changed(-1, -1);
}

void TListItems::SetUpdateState(bool Updating)
{
    // Only the end of an update reports, as one full change.
    if (!Updating)
        Changed(-1, -1);
}

void TListItems::Changed(int InsertedAt, int DeletedAt)
{
    // Only list boxes and combo boxes are told; with any other owner, or none, nothing happens.
    if (auto* L = dynamic_cast<TCustomListBox*>(FControl))
        L->ItemsChanged(InsertedAt, DeletedAt);
    else if (auto* C = dynamic_cast<TCustomComboBox*>(FControl))
        C->ItemsChanged(InsertedAt, DeletedAt);
}
