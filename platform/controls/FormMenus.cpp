// TCustomForm: the main menu drawn as the form's menu bar, and the window menu.

#include "platform/controls/FormsPrivate.h"

#include "platform/controls/Menus.h"

#include <algorithm>

using namespace FormsPrivate;

// Free notification moves from the old menu to the new one. A document form never installs a menu
// on its own window. Realign runs because adding or removing the menu band changes the client
// area.
void TCustomForm::SetMenu(TMainMenu* Value)
{
    if (FMenu == Value)
        return;
    if (FMenu)
        RemoveFreeNotification(FMenu);
    FMenu = Value;
    if (Value)
        FreeNotification(Value);
    if (FHandle && FFormStyle != fsMDIChild) {
        if (Value)
            Value->SetWindowHandle(FHandle);
        ::SetMenu(FHandle, Value ? Value->Handle() : nullptr);
        Realign();
    }
}

// The main menu drawn as a form's menu bar, in the band of the window above its client area:
// where each item sits, the buttons of a frame's maximised document, painting and opening an
// item's drop-down.
class TFormMenuBar {
public:
    // Holds only a reference to the form. The TCustomForm wrappers build a temporary bar for each
    // call, so all positions are read fresh from the window.
    explicit TFormMenuBar(TCustomForm& Form) : FForm(Form) {}
    std::vector<std::pair<TMenuItem*, TRect>> Layout() const;
    std::vector<std::pair<UINT, TRect>> Buttons() const;
    void Paint() const;
    void Track(TMenuItem* Item) const;

private:
    TCustomForm& FForm;
};

// Gives rectangles relative to the window's top-left corner. The band ends at the client area's
// top and is SM_CYMENU high, and items run left to right from the client's left edge. With the
// window at (100,100) and the client origin at (108,150), items start at x=8 and the band ends at
// y=50. Each item is its text width plus 14, which leaves the 7 pixels Paint indents; hidden items
// are skipped.
std::vector<std::pair<TMenuItem*, TRect>> TFormMenuBar::Layout() const
{
    std::vector<std::pair<TMenuItem*, TRect>> Result;
    if (!FForm.FMenu || !FForm.FHandle || FForm.FFormStyle == fsMDIChild)
        return Result;
    RECT WR;
    GetWindowRect(FForm.FHandle, &WR);
    POINT C{0, 0};
    ::ClientToScreen(FForm.FHandle, &C);
    int Bottom = C.y - WR.top;
    int Top = Bottom - GetSystemMetrics(SM_CYMENU);
    int X = C.x - WR.left;
    TBitmap Measure(1, 1);
    TCanvas* Canvas = Measure.Canvas();
    TMenuItem* Root = FForm.FMenu->Items();
    for (int I = 0; I < Root->Count(); ++I) {
        TMenuItem* Item = Root->Items(I);
        if (!Item->Visible())
            continue;
        int W = Canvas->TextWidth(StripHotkey(Item->Caption())) + 14;
        Result.emplace_back(Item, Rect(X, Top, X + W, Bottom));
        X += W;
    }
    return Result;
}

// Buttons exist only on a frame whose active document is maximised. They are placed from the
// client's right edge: close first, a 2-pixel gap, then restore and minimise. Each is inserted at
// the front, so the result runs minimise, restore, close from left to right. With SM_CYMENU 20,
// each button is 16 high and 18 wide.
std::vector<std::pair<UINT, TRect>> TFormMenuBar::Buttons() const
{
    std::vector<std::pair<UINT, TRect>> Result;
    TCustomForm* Child = FForm.FFormStyle == fsMDIForm ? FForm.ActiveMDIChild() : nullptr;
    if (!Child || Child->FWindowState != wsMaximized || !FForm.FMenu || !FForm.FHandle)
        return Result;
    RECT WR;
    GetWindowRect(FForm.FHandle, &WR);
    POINT C{0, 0};
    ::ClientToScreen(FForm.FHandle, &C);
    const int Bottom = C.y - WR.top;
    const int Top = Bottom - GetSystemMetrics(SM_CYMENU) + 2;
    const int H = std::max(4, Bottom - Top - 2), W = H + 2;
    // From the right: close, then restore and minimise side by side a little apart from it.
    int X = C.x - WR.left + FForm.ClientWidth() - 2;
    for (UINT Cmd : {UINT(SC_CLOSE), UINT(SC_RESTORE), UINT(SC_MINIMIZE)}) {
        X -= W;
        Result.insert(Result.begin(), {Cmd, Rect(X, Top, X + W, Top + H)});
        if (Cmd == SC_CLOSE)
            X -= 2;
    }
    return Result;
}

// Draws on the window's device context over the band the default frame painting leaves empty. The
// clear brush keeps that background under the text. The canvas lets go of the DC before the
// buttons are drawn and the DC is released.
void TFormMenuBar::Paint() const
{
    auto Layout = this->Layout();
    if (Layout.empty())
        return;
    HDC DC = GetWindowDC(FForm.FHandle);
    if (!DC)
        return;
    {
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
            // Only the first '&' counts, and "&&" (a literal ampersand) gets no line. For "Fi&le",
            // the line starts after the width of "Fi" and spans the width of "l".
            std::size_t Amp = Cap.find('&');
            if (Amp != std::string::npos && Amp + 1 < Cap.size() && Cap[Amp + 1] != '&') {
                std::string Before = StripHotkey(Cap.substr(0, Amp));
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
    for (auto& [Cmd, R] : Buttons()) {
        RECT Box{R.left, R.top, R.right, R.bottom};
        DrawFrameControl(DC, &Box, DFC_CAPTION,
                         Cmd == SC_CLOSE     ? DFCS_CAPTIONCLOSE
                         : Cmd == SC_RESTORE ? DFCS_CAPTIONRESTORE
                                             : DFCS_CAPTIONMIN);
    }
    ReleaseDC(FForm.FHandle, DC);
}

// An item without subitems is clicked directly. Otherwise its drop-down opens just below its bar
// entry, in screen coordinates. TPM_RETURNCMD makes the popup return the chosen command, which the
// main menu dispatches; 0 means it was dismissed. An item not in the layout, such as a hidden one,
// opens nothing.
void TFormMenuBar::Track(TMenuItem* Item) const
{
    if (!Item || !FForm.FMenu || !Item->Enabled())
        return;
    if (Item->Count() == 0) {
        Item->Click();
        return;
    }
    RECT WR;
    GetWindowRect(FForm.FHandle, &WR);
    for (auto& [I, R] : Layout()) {
        if (I != Item)
            continue;
        // The bar's entry is highlighted while its menu is open: its hint shows until an item
        // of the menu is.
        const std::vector<TMenuEntryInfo> Bar = GetMenuEntries(FForm.FMenu->Handle());
        for (std::size_t Pos = 0; Pos < Bar.size(); ++Pos)
            if (Bar[Pos].SubMenu && Bar[Pos].SubMenu == Item->Handle())
                MenuSelectEntry(FForm.FHandle, FForm.FMenu->Handle(), static_cast<int>(Pos));
        UINT Cmd =
            static_cast<UINT>(TrackPopupMenu(Item->Handle(), TPM_LEFTALIGN | TPM_RETURNCMD, WR.left + R.left,
                                             WR.top + R.bottom, 0, FForm.FHandle, nullptr));
        if (Cmd && FForm.FMenu)
            FForm.FMenu->DispatchCommand(static_cast<WORD>(Cmd));
        return;
    }
}

// Each of these wrappers builds a temporary TFormMenuBar over this form and forwards the call to
// it.
std::vector<std::pair<TMenuItem*, TRect>> TCustomForm::MenuBarLayout()
{
    return TFormMenuBar(*this).Layout();
}

std::vector<std::pair<UINT, TRect>> TCustomForm::MenuBarButtons()
{
    return TFormMenuBar(*this).Buttons();
}

void TCustomForm::PaintMenuBar()
{
    TFormMenuBar(*this).Paint();
}

void TCustomForm::TrackMenuBarItem(TMenuItem* Item)
{
    TFormMenuBar(*this).Track(Item);
}

// The window-list entries are deleted before the switch, so none are left behind in the old menu.
// MergeWindowMenu then builds them again in the new one.
void TCustomForm::SetWindowMenu(TMenuItem* Value)
{
    if (FWindowMenu == Value)
        return;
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
