// TCustomForm: the documents of a multiple-document frame.

#include "platform/controls/FormsPrivate.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"

#include <algorithm>
#include <cmath>

using namespace FormsPrivate;

namespace {

// Fixed width of a minimised document's box. ArrangeIcons uses it both to place each box and to
// decide when a row is full.
int MinimizedWidth()
{
    return 160;
}
// Height of a minimised document is its caption plus a frame above and below. Tile keeps this much
// free at the bottom whenever any document is minimised.
int MinimizedHeight()
{
    return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
}

} // namespace

// ---- MDI --------------------------------------------------------------------------------------

int TCustomForm::MDIChildCount() const
{
    return static_cast<int>(FMDIChildren.size());
}

// Index must lie in 0..MDIChildCount()-1, or EListError is thrown with the index in its message.
// The list is kept front to back, so index 0 is the active document.
TCustomForm* TCustomForm::MDIChildren(int Index) const
{
    if (Index < 0 || Index >= MDIChildCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FMDIChildren[Index];
}

// Gives the active document only when its window exists and is visible and enabled. WMSetFocus
// uses a null result to let the frame's own control take the focus instead.
TCustomForm* TCustomForm::ActiveDocumentToFocus() const
{
    TCustomForm* Child = ActiveMDIChild();
    if (!Child || !Child->HandleAllocated() || !IsWindowVisible(Child->Handle()) ||
        !IsWindowEnabled(Child->Handle()))
        return nullptr;
    return Child;
}

// Only a frame form reports an active document: the first one in FMDIChildren, which
// ActivateMDIChild keeps at the front.
TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (FFormStyle != fsMDIForm || FMDIChildren.empty())
        return nullptr;
    return FMDIChildren.front();
}

// A form already in the list is ignored. A new one is appended at the back, so it is not active
// until ActivateMDIChild moves it forward; the window menu, frame title and screen's active form
// are then refreshed.
void TCustomForm::AddMDIChild(TCustomForm* Child)
{
    if (std::find(FMDIChildren.begin(), FMDIChildren.end(), Child) != FMDIChildren.end())
        return;
    FMDIChildren.push_back(Child);
    MDIChildListChanged();
}

// An unknown form is ignored. If the removed form was the front (active) one, it is marked
// inactive. The document now at the front is activated, except while the frame itself is being
// destroyed.
void TCustomForm::RemoveMDIChild(TCustomForm* Child)
{
    auto It = std::find(FMDIChildren.begin(), FMDIChildren.end(), Child);
    if (It == FMDIChildren.end())
        return;
    bool WasActive = It == FMDIChildren.begin();
    FMDIChildren.erase(It);
    if (WasActive) {
        Child->FActive = false;
        if (!FMDIChildren.empty() && !ComponentState().Contains(csDestroying)) {
            TCustomForm* Next = FMDIChildren.front();
            FMDIChildren.erase(FMDIChildren.begin());
            FMDIChildren.insert(FMDIChildren.begin(), Next);
            ActivateMDIChild(Next);
        }
    }
    MDIChildListChanged();
}

// Moves Child to the front of the list and to the top of the z-order without activating its
// window. For example, [A,B,C] with C activated becomes [C,A,B]. A form not in the list is
// ignored.
void TCustomForm::ActivateMDIChild(TCustomForm* Child)
{
    auto It = std::find(FMDIChildren.begin(), FMDIChildren.end(), Child);
    if (It == FMDIChildren.end())
        return;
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
    // Activation messages go out only when the front document changes or Child is not yet flagged
    // active, so activating the active document again sends nothing. The old document is
    // deactivated before the new one is activated.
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
    // Focus is moved only while both the frame and the document are showing.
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
        // If the focus is already on the document's window or one of its descendants, it stays
        // there. Otherwise it goes to the chosen control, or to the document window when no
        // control can take it.
        HWND Focus = GetFocus();
        bool FocusInside =
            Focus && Child->FHandle && (Focus == Child->FHandle || IsChild(Child->FHandle, Focus));
        if (!FocusInside) {
            if (Target && Target->CanFocus())
                ::SetFocus(Target->Handle());
            else if (Child->FHandle)
                ::SetFocus(Child->FHandle);
        }
    }
    MDIChildListChanged();
}

// Runs after every change to the document list. It rebuilds the window menu's entries, recomposes
// the frame title and lets the screen work out the active form again.
void TCustomForm::MDIChildListChanged()
{
    MergeWindowMenu();
    ShowMDIFrameTitle();
    ScreenInstance()->UpdateActiveCustomForm();
}

// The title is the frame's own text, plus the caption of the active document when that document is
// maximised and showing: "Editor" with a maximised "a.txt" gives "Editor - [a.txt]". The text goes
// through DefaultHandler rather than WMSetText, which would store the combined title in FText.
void TCustomForm::ShowMDIFrameTitle()
{
    if (FFormStyle != fsMDIForm || !FHandle)
        return;
    std::string Title = FText;
    if (TCustomForm* Child = ActiveMDIChild(); Child && Child->FShowing && Child->FWindowState == wsMaximized)
        Title += " - [" + Child->Caption() + "]";
    if (GetWindowTextString(FHandle) == Title)
        return;
    TMessage Set{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Title.c_str())};
    DefaultHandler(Set);
    // The caption was drawn again with an empty menu band.
    PaintMenuBar();
}

// Lays out visible, non-minimised documents from back to front, so the active one comes last. Each
// is 3/4 of the client area (at least 100x60) and offset by one caption-and-frame step per place.
// The offset wraps every 8: with a step of 25 the offsets are 0, 25 … 175, then 0 again. Minimised
// documents are arranged afterwards.
void TCustomForm::Cascade()
{
    if (!FClientHandle)
        return;
    RECT R;
    GetClientRect(FClientHandle, &R);
    int Step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    std::vector<TCustomForm*> List;
    for (auto It = FMDIChildren.rbegin(); It != FMDIChildren.rend(); ++It)
        if ((*It)->FShowing && (*It)->FWindowState != wsMinimized)
            List.push_back(*It);
    int W = std::max(100, static_cast<int>(R.right * 3 / 4));
    int H = std::max(60, static_cast<int>(R.bottom * 3 / 4));
    for (std::size_t I = 0; I < List.size(); ++I) {
        TCustomForm* C = List[I];
        // The state is set directly and the saved normal bounds are cleared, so SetBounds places
        // the document as a normal window.
        C->FWindowState = wsNormal;
        C->FNormalBounds = TRect{};
        int K = static_cast<int>(I % 8);
        C->SetBounds(K * Step, K * Step, W, H);
    }
    ArrangeIcons();
}

// Lays out the N visible, non-minimised documents in a grid over the client area. Up to 3
// documents form one row of N columns (vertical mode) or one column of N rows. For larger N, Cols
// = ceil(sqrt N) and Rows = ceil(N/Cols), swapped in horizontal mode. For N=5: 3 columns holding
// 2, 2 and 1.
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
    // When any document is minimised, the height of one minimised row is left free at the bottom
    // for ArrangeIcons' boxes.
    int Height = R.bottom - (AnyMinimized ? MinimizedHeight() : 0);
    int Cols, Rows;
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
            // Cell edges come from integer division of the whole extent, so neighbouring cells
            // share an edge and no pixels are lost. A width of 1000 in 3 columns gives 0–333,
            // 333–666 and 666–1000.
            int X0 = R.right * Col / Cols, X1 = R.right * (Col + 1) / Cols;
            int Y0 = Height * Row / InCol, Y1 = Height * (Row + 1) / InCol;
            C->SetBounds(X0, Y0, X1 - X0, Y1 - Y0);
        }
    }
}

// Places minimised documents in rows from the bottom-left, back to front. When the next box would
// pass the right edge, it goes up one row. The X > 0 test makes sure the first box of a row is
// always placed, even when the client area is narrower than a box.
void TCustomForm::ArrangeIcons()
{
    if (!FClientHandle)
        return;
    RECT R;
    GetClientRect(FClientHandle, &R);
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

// Example: [A,B,C] becomes [B,A,C] when B is activated, then A moves to the back, giving [B,C,A].
// The window menu is rebuilt because the order changed after ActivateMDIChild's own refresh.
void TCustomForm::Next()
{
    if (FMDIChildren.size() < 2)
        return;
    // The active window goes to the back; the one behind it becomes active.
    TCustomForm* Current = FMDIChildren.front();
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

// Activating the back document brings it to the front: [A,B,C] becomes [C,A,B]. Next from there
// restores [A,B,C], so the two commands undo each other.
void TCustomForm::Previous()
{
    if (FMDIChildren.size() < 2)
        return;
    ActivateMDIChild(FMDIChildren.back());
}

// The entries added by the previous call are deleted first, so they never pile up. This also
// removes them when the method returns early without a frame, a window menu or any document.
void TCustomForm::MergeWindowMenu()
{
    for (TMenuItem* Item : std::vector<TMenuItem*>(FWindowMenuItems))
        delete Item;
    FWindowMenuItems.clear();
    if (!FWindowMenu || FFormStyle != fsMDIForm || FMDIChildren.empty() ||
        ComponentState().Contains(csDestroying))
        return;
    // The window list follows the menu's own items: a separator, then one numbered entry per
    // document in the order the documents were opened, the active one checked; past nine, one
    // entry leads to the list of them all.
    std::vector<TCustomForm*> Ordered = DocumentsInOpeningOrder();
    // Each entry is owned by the form and registered for free notification. It is remembered in
    // FWindowMenuItems so the next rebuild or SetWindowMenu can delete it.
    auto Add = [this](const std::string& Caption, bool Checked, TNotifyEvent OnClick) {
        auto* Item = new TMenuItem(this);
        Item->SetCaption(Caption);
        Item->SetChecked(Checked);
        Item->OnClick = std::move(OnClick);
        FWindowMenu->Add(Item);
        FreeNotification(Item);
        FWindowMenuItems.push_back(Item);
    };
    Add("-", false, nullptr);
    // Captions run "&1 name" through "&9 name", so the digits act as accelerators. Each click
    // handler captures the document pointer, which BringDocumentForward checks again.
    for (std::size_t N = 0; N < Ordered.size() && N < 9; ++N) {
        TCustomForm* Child = Ordered[N];
        Add("&" + std::to_string(N + 1) + " " + Child->Caption(), Child == ActiveMDIChild(),
            [this, Child](TObject*) { BringDocumentForward(Child); });
    }
    if (Ordered.size() > 9)
        Add("&More Windows...", false, [this](TObject*) { SelectDocumentFromList(); });
}

// The order follows the screen's form list, filtered to this frame's documents. It is not the
// front-to-back order of FMDIChildren.
std::vector<TCustomForm*> TCustomForm::DocumentsInOpeningOrder() const
{
    std::vector<TCustomForm*> Ordered;
    TScreen* S = ScreenInstance();
    for (int I = 0; I < S->FormCount(); ++I)
        if (std::find(FMDIChildren.begin(), FMDIChildren.end(), S->Forms(I)) != FMDIChildren.end())
            Ordered.push_back(S->Forms(I));
    return Ordered;
}

// Ignores a form that is no longer one of the documents, since a menu entry or a dialog choice may
// outlast it. A minimised document is restored before it is activated.
void TCustomForm::BringDocumentForward(TCustomForm* Child)
{
    if (std::find(FMDIChildren.begin(), FMDIChildren.end(), Child) == FMDIChildren.end())
        return;
    if (Child->FWindowState == wsMinimized)
        Child->SetWindowState(wsNormal);
    ActivateMDIChild(Child);
}

// The dialog lists every document with the active one preselected. A result of 0 or an index
// outside the list leaves everything as it was.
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
        if (Ordered[I] == ActiveMDIChild())
            R.ItemIndex = static_cast<int>(I);
    }
    if (PresentDialog(R) == 0 || R.ItemIndex < 0 || R.ItemIndex >= static_cast<int>(Ordered.size()))
        return;
    BringDocumentForward(Ordered[static_cast<std::size_t>(R.ItemIndex)]);
}
