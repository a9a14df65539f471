// TScreen: the forms of the program, the cursors, the fonts and the active form.

#include "platform/controls/FormsPrivate.h"

#include "platform/controls/Menus.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

using namespace FormsPrivate;

// ---- TScreen ----------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen()
{
    // Only the cursors the screen took ownership of in SetCursors are destroyed; cursors from
    // LoadCursor(nullptr, ...) are the system's.
    for (HCURSOR C : FOwnedCursors)
        DestroyCursor(C);
    // The font list exists only if Fonts was called.
    delete FFonts;
}

HCURSOR TScreen::Cursors(int Index) const
{
    // A cursor registered with SetCursors takes precedence over the standard one for the same
    // index.
    auto It = FCursors.find(Index);
    if (It != FCursors.end())
        return It->second;
    const char* Id = IDC_ARROW;
    switch (Index) {
    case crNone:
        // crNone gives no cursor, so SetCursor hides the pointer.
        return nullptr;
    case crCross:
        Id = IDC_CROSS;
        break;
    case crIBeam:
        Id = IDC_IBEAM;
        break;
    case crSizeNESW:
        Id = IDC_SIZENESW;
        break;
    case crSizeNS:
    case crVSplit:
        Id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        Id = IDC_SIZENWSE;
        break;
    case crSizeWE:
    case crHSplit:
        Id = IDC_SIZEWE;
        break;
    case crUpArrow:
        Id = IDC_UPARROW;
        break;
    case crHourGlass:
    case crSQLWait:
        Id = IDC_WAIT;
        break;
    case crNoDrop:
    case crNo:
        Id = IDC_NO;
        break;
    case crAppStart:
        Id = IDC_APPSTARTING;
        break;
    case crHelp:
        Id = IDC_HELP;
        break;
    case crHandPoint:
        Id = IDC_HAND;
        break;
    case crSizeAll:
        Id = IDC_SIZEALL;
        break;
    // crDefault and any index without a case get the arrow.
    default:
        break;
    }
    return LoadCursor(nullptr, Id);
}

void TScreen::SetCursors(int Index, HCURSOR Handle)
{
    auto It = FCursors.find(Index);
    if (It != FCursors.end()) {
        auto Own = std::find(FOwnedCursors.begin(), FOwnedCursors.end(), It->second);
        // An owned cursor is destroyed when another handle replaces it; assigning the same handle
        // again keeps it.
        if (Own != FOwnedCursors.end() && *Own != Handle) {
            DestroyCursor(*Own);
            FOwnedCursors.erase(Own);
        }
    }
    if (!Handle) {
        // A null handle removes the entry, so Cursors falls back to the standard cursor for that
        // index.
        FCursors.erase(Index);
        return;
    }
    FCursors[Index] = Handle;
    // Cursors made from images belong to the screen from now on.
    if (GetStandardCursorId(Handle) == 0 &&
        std::find(FOwnedCursors.begin(), FOwnedCursors.end(), Handle) == FOwnedCursors.end())
        FOwnedCursors.push_back(Handle);
}

void TScreen::SetCursor(TCursor Value)
{
    FCursor = Value;
    if (Value == crDefault) {
        // Let the window under the pointer choose again.
        POINT P;
        GetCursorPos(&P);
        // WM_SETCURSOR with HTCLIENT and a mouse-move code asks the window under the pointer to
        // set its own cursor, as the system does when the pointer moves.
        if (HWND Wnd = WindowFromPoint(P))
            SendMessage(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    } else {
        ::SetCursor(Cursors(Value));
    }
}

TCustomForm* TScreen::Forms(int Index) const
{
    if (Index < 0 || Index >= FormCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FForms[Index];
}

int TScreen::Width() const
{
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const
{
    return GetSystemMetrics(SM_CYSCREEN);
}

TStrings* TScreen::Fonts()
{
    if (!FFonts) {
        FFonts = new TStringList();
        FFonts->SetSorted(true);
        // Qt's font family names, loaded on the first call and kept sorted.
        for (const QString& Family : QFontDatabase::families())
            FFonts->Add(Family.toStdString());
    }
    return FFonts;
}

void TScreen::AddForm(TCustomForm* Form)
{
    // A form already in the list is not added twice.
    if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end())
        FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    bool Changed = false;
    if (FActiveForm == Form) {
        FActiveForm = nullptr;
        Changed = true;
    }
    if (FActiveCustomForm == Form) {
        FActiveCustomForm = nullptr;
        Changed = true;
    }
    if (FActiveControl && GetParentForm(FActiveControl) == Form)
        FActiveControl = nullptr;
    // Picks the active custom form again from what is left; that call fires its own event when its
    // choice changes.
    UpdateActiveCustomForm();
    // Skipped while the screen is being destroyed; the handler runs through SafeCall.
    if (Changed && OnActiveFormChange && !ComponentState().Contains(csDestroying))
        SafeCall(this, [&] { OnActiveFormChange(this); });
}

void TScreen::FormActivated(TCustomForm* Form)
{
    // MDI children never become the active form; their MDI parent does, and UpdateActiveCustomForm
    // picks the child from it.
    if (!Form || Form->FormStyle() == fsMDIChild)
        return;
    if (FActiveForm == Form) {
        // Activation came back to the same form (from a message box or another program).
        UpdateActiveCustomForm();
        return;
    }
    TCustomForm* Old = FActiveForm;
    FActiveForm = Form;
    if (Old)
        Old->Perform(CM_DEACTIVATE, 0, 0);
    // Checked again because handling CM_DEACTIVATE in the old form may have made another form
    // active.
    if (FActiveForm == Form)
        Form->Perform(CM_ACTIVATE, 0, 0);
    TCustomForm* Before = FActiveCustomForm;
    UpdateActiveCustomForm();
    // UpdateActiveCustomForm already fired the event if the custom form changed, so it fires here
    // only when that did not happen. Example: from form A to form B, neither MDI, the custom form
    // goes from A to B and the event comes from UpdateActiveCustomForm alone.
    if (Before == FActiveCustomForm && OnActiveFormChange)
        OnActiveFormChange(this);
}

void TScreen::UpdateActiveCustomForm()
{
    TCustomForm* N = FActiveForm;
    // An MDI parent with an active child yields the child.
    if (N && N->FormStyle() == fsMDIForm && N->ActiveMDIChild())
        N = N->ActiveMDIChild();
    if (N == FActiveCustomForm)
        return;
    FActiveCustomForm = N;
    if (OnActiveFormChange)
        OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control)
{
    if (FActiveControl == Control)
        return;
    FActiveControl = Control;
    if (OnActiveControlChange)
        OnActiveControlChange(this);
}

void TScreen::ControlRemoving(TControl* Control)
{
    if (!FActiveControl)
        return;
    // Removing the active control itself, or a container that holds it, clears it.
    if (FActiveControl == Control)
        FActiveControl = nullptr;
    else if (auto* W = dynamic_cast<TWinControl*>(Control); W && W->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
}

TScreen* ScreenInstance()
{
    // Created on the first call and never freed.
    static TScreen* Instance = new TScreen(nullptr);
    return Instance;
}

// Set through ScreenInstance, so code that calls ScreenInstance earlier in static initialisation
// gets this same object.
TScreen* Screen = ScreenInstance();
