/*
 * Builds and runs the window controls that stand in for HTML form fields in a laid-out document,
 * and gathers their values when a form is sent. A factory picks a control class from the element
 * and its TYPE, SIZE and MULTIPLE attributes; each object makes its window control, parks it out
 * of view on the document's paint panel and joins both the document's list and its form's list.
 * The form walks its controls in the order they were added to reset them, size them to their fonts
 * and collect name=value strings, which it hands to the document's SubmitForm hook. Each control
 * can also draw a still image of itself on a canvas, as for printing. TFormControlList finds a
 * control by text position with a binary search that relies on positions rising through the list.
 */
#include "html-engine/HtmlForms.h"

#include "html-engine/HtmlModel.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdButtons.h"
#include "platform/controls/StdEdit.h"
#include "platform/controls/StdLists.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cstdlib>

namespace {

// SIZE, ROWS and COLS come from the page: a control never grows past this many pixels, so a
// huge value cannot make huge windows.
constexpr std::int64_t MaxControlPixels = 8000;

// Negative products, such as those from a negative SIZE, become 0; for example 10 pixels a letter
// times SIZE 1000 plus 5 is 10005, which becomes 8000.
int CappedPixels(std::int64_t Value)
{
    return static_cast<int>(std::clamp<std::int64_t>(Value, 0, MaxControlPixels));
}

// Characters, not bytes, of UTF-8 text: widths are counted in the widths of letters.
int CharCount(const std::string& S)
{
    // Counts every byte that is not a UTF-8 continuation byte, so a two-byte letter counts once.
    int N = 0;
    for (unsigned char C : S)
        if ((C & 0xC0) != 0x80)
            ++N;
    return N;
}

bool HasAttribute(TAttributeList* Attributes, THtmlSymbol Which, TAttribute*& A)
{
    // A null list yields false without touching A, which keeps whatever it held.
    return Attributes && Attributes->Find(Which, A);
}

TWinControl* PaintPanelOf(TSectionList* Document)
{
    // Null when there is no document or the panel is not a window control; a control then gets no
    // parent.
    return Document ? dynamic_cast<TWinControl*>(Document->PPanel) : nullptr;
}

void SetTextAlignOf(TCanvas* Canvas, UINT Align)
{
    // TextRect's x and y are read through this alignment, so a painter that centres text must set
    // it back afterwards.
    SetTextAlign(Canvas->Handle(), Align);
}

// The sunken box of a control that shows text, with the canvas set for the text: the control's
// font, drawn transparent from the top left.
void DrawTextBox(TCanvas* Canvas, TWinControl* Control, int X, int Y, int W, int H)
{
    DrawControlBox(Canvas, X, Y, false, Y + H, X + W);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->Assign(Control->Font());
    SetTextAlignOf(Canvas, TA_TOP | TA_LEFT);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
}

// The text of the lines of a list or text area, drawn in its box one under the other.
void DrawLines(TCanvas* Canvas, TStrings* Lines, int From, int To, int X, int Y, int W, int H, int LineHeight)
{
    // The clip sits 4 pixels in from the left and top and 8 from the right and bottom, so lines
    // past the box are cut off rather than drawn over the page.
    const TRect Clip = Rect(X + 4, Y + 4, X + W - 8, Y + H - 8);
    for (int I = From; I <= To; ++I)
        Canvas->TextRect(Clip, X + 4, Y + 4 + (I - From) * LineHeight, Lines->Strings(I));
}

} // namespace

// ---- ThtmlForm ----------------------------------------------------------------------------------

ThtmlForm::ThtmlForm(TSectionList* ADocument, TAttributeList* Attributes) : Document(ADocument)
{
    // A repeated METHOD or ACTION keeps the last one; METHOD is cut to its first four characters.
    if (Attributes)
        for (int I = 0; I < Attributes->Count(); ++I) {
            TAttribute* A = Attributes->Attr(I);
            if (A->Which == MethodSy)
                Method = A->Text.substr(0, 4);
            else if (A->Which == ActionSy)
                Action = A->Text;
        }
    if (Document)
        Document->formList.Add(this);
}

void ThtmlForm::AddControl(TFormControlObj* Control)
{
    Controls.Add(Control);
    // Hidden controls are left out of the count, which EditKeyDown reads for the one-field Enter
    // rule.
    if (!Control->IsHidden())
        ++VisibleControlCount;
}

void ThtmlForm::UncheckOtherRadios(TRadioButtonFormControlObj* Radio)
{
    // An unnamed radio belongs to no group, so clicking it clears no other radio.
    if (Radio->Name.empty())
        return;
    for (int I = 0; I < Controls.Count(); ++I) {
        auto* Other = dynamic_cast<TRadioButtonFormControlObj*>(Controls.ItemAs<TFormControlObj>(I));
        // Groups are per form and names match without regard to case, so "Size" and "size" are one
        // group.
        if (Other && Other != Radio && AnsiCompareText(Other->Name, Radio->Name) == 0)
            Other->RadioButton->SetChecked(false);
    }
}

void ThtmlForm::ResetAll()
{
    // Each control goes back to its page value in the order it was added.
    for (int I = 0; I < Controls.Count(); ++I)
        Controls.ItemAs<TFormControlObj>(I)->RestoreInitialValue();
}

void ThtmlForm::FitAllToFont(TCanvas* Canvas)
{
    for (int I = 0; I < Controls.Count(); ++I)
        Controls.ItemAs<TFormControlObj>(I)->FitToFont(Canvas);
}

void ThtmlForm::EditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift)
{
    (void)Shift;
    // Enter submits only from a single-line edit box, and only when the form has exactly one
    // visible control.
    if (Key == VK_RETURN) {
        if (dynamic_cast<TEdit*>(Sender) && VisibleControlCount == 1)
            Submit();
    } else if (Key >= VK_PRIOR && Key <= VK_HOME) {
        // The page keys scroll the document, not the box.
        auto* Viewer = Document ? dynamic_cast<TWinControl*>(Document->TheOwner) : nullptr;
        // The key is posted, so the viewer handles it after this handler returns; the key itself
        // is left unchanged.
        if (Viewer && Viewer->HandleAllocated())
            PostMessage(Viewer->Handle(), WM_KEYDOWN, Key, 0);
    }
}

void ThtmlForm::Submit(const std::string& ButtonSubmission)
{
    // With no document or no hook, nothing is gathered and nothing happens.
    if (!Document || !Document->SubmitForm)
        return;
    auto Results = std::make_unique<TStringList>();
    for (int I = 0; I < Controls.Count(); ++I) {
        auto* Control = Controls.ItemAs<TFormControlObj>(I);
        std::string S;
        // Each control is asked for index 0, 1, 2 and so on until it returns false; a control may
        // return true with an empty string for an item it does not send, and such strings are
        // skipped.
        for (int Index = 0; Control->GetSubmission(Index, S); ++Index)
            if (!S.empty())
                Results->Add(S);
    }
    // The pressed button's own pair comes after all the fields.
    if (!ButtonSubmission.empty())
        Results->Add(ButtonSubmission);
    // The hook may be the view's, which can free this document: copy what it needs first.
    const auto Hook = Document->SubmitForm;
    const std::string A = Action, M = Method;
    // The list of pairs passes to the hook, which owns it from here.
    Hook(A, M, std::move(Results));
}

// ---- TFormControlObj ----------------------------------------------------------------------------

TFormControlObj::TFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                 TAttributeList* Attributes)
    : Pos(Position), Document(ADocument), OwnerForm(Form)
{
    TAttribute* A = nullptr;
    // NAME and VALUE are read here for every kind of control; the destructor undoes the
    // registration made below.
    if (HasAttribute(Attributes, NameSy, A))
        Name = A->Text;
    if (HasAttribute(Attributes, ValueSy, A))
        Value = A->Text;
    if (Document)
        Document->AllFormControls.Add(this);
}

TFormControlObj::~TFormControlObj()
{
    if (Document)
        Document->AllFormControls.Remove(this);
    delete Control; // leaves the paint panel as it goes
}

void TFormControlObj::TakeControl(TWinControl* AControl)
{
    Control = AControl;
    // A new control starts 400 pixels above the panel's top so it cannot be seen where it first
    // lands.
    Control->SetTop(-400);
    if (TWinControl* Panel = PaintPanelOf(Document))
        Control->SetParent(Panel);
}

void TFormControlObj::UsePreFont(TWinControl* AControl)
{
    if (Document)
        AControl->Font()->SetName(Document->PreFontName);
    // The size is 10 whether or not a document supplied the font name.
    AControl->Font()->SetSize(10);
}

TKeyEvent TFormControlObj::FormKeys()
{
    // The handler holds this object's pointer; it lives in Control, which the destructor deletes,
    // so it goes when the object does.
    return [this](TObject* Sender, WORD& Key, TShiftState Shift) {
        if (OwnerForm)
            OwnerForm->EditKeyDown(Sender, Key, Shift);
    };
}

bool TFormControlObj::NameValueSubmission(int Index, bool Submits, std::string& S) const
{
    // Check boxes, radios and hidden fields send at most one pair, at index 0, and only when
    // Submits is true.
    if (Index > 0 || !Submits)
        return false;
    S = Name + "=" + Value;
    return true;
}

void TFormControlObj::PaintOnCanvas(TCanvas*, int, int) {}

void TFormControlObj::RestoreInitialValue() {}

// The base sends nothing, so Submit's loop stops at its first call.
bool TFormControlObj::GetSubmission(int, std::string&)
{
    return false;
}

void TFormControlObj::FitToFont(TCanvas*) {}

int TFormControlObj::Width() const
{
    // With no window control both sizes are 0.
    return Control ? Control->Width() : 0;
}

int TFormControlObj::Height() const
{
    return Control ? Control->Height() : 0;
}

// ---- Edit box -----------------------------------------------------------------------------------

TEditFormControlObj::TEditFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                         TAttributeList* Attributes, const std::string& Type)
    : TFormControlObj(ADocument, Form, Position, Attributes)
{
    TAttribute* A = nullptr;
    // SIZE counts letters; FitToFont turns it into pixels.
    if (HasAttribute(Attributes, SizeSy, A))
        SizeChars = A->Value;
    auto* E = new TEdit(nullptr);
    // A first size only; FitToFont sets the width from SIZE.
    E->SetBounds(0, 0, 120, 20);
    UsePreFont(E);
    E->SetText(Value);
    if (HasAttribute(Attributes, MaxLengthSy, A))
        E->SetMaxLength(std::max(0, A->Value));
    // The factory lowercases TYPE, so "PASSWORD" also hides its text.
    if (Type == "password")
        E->SetPasswordChar('*');
    E->OnKeyDown = FormKeys();
    TakeControl(E);
}

TEdit* TEditFormControlObj::Edit() const
{
    return static_cast<TEdit*>(Control);
}

void TEditFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    const int W = Width(), H = Height();
    DrawTextBox(Canvas, Control, X, Y, W, H);
    std::string Shown = Edit()->Text();
    // A printed password stays as hidden as it is on the screen.
    if (Edit()->PasswordChar())
        Shown = std::string(static_cast<std::size_t>(CharCount(Shown)), Edit()->PasswordChar());
    // The font height can be negative, hence abs; for example a 20-pixel box with height -13 puts
    // the text at Y + 3.
    Canvas->TextRect(Rect(X + 4, Y, X + W - 8, Y + H), X + 4, Y + (H - std::abs(Control->Font()->Height())) / 2,
                     Shown);
}

void TEditFormControlObj::RestoreInitialValue()
{
    Edit()->SetText(Value);
}

bool TEditFormControlObj::GetSubmission(int Index, std::string& S)
{
    if (Index > 0)
        return false;
    // A box always sends one pair, even when empty: a field named q sends "q=".
    S = Name + "=" + Edit()->Text();
    return true;
}

void TEditFormControlObj::FitToFont(TCanvas* Canvas)
{
    Canvas->Font()->Assign(Control->Font());
    // For example, 7 pixels for "A" times SIZE 20 plus 5 gives a width of 145.
    Control->SetWidth(CappedPixels(static_cast<std::int64_t>(Canvas->TextWidth("A")) * SizeChars + 5));
}

// ---- Button -------------------------------------------------------------------------------------

TButtonFormControlObj::TButtonFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                             TAttributeList* Attributes, const std::string& Type)
    : TFormControlObj(ADocument, Form, Position, Attributes)
{
    // Anything but "submit" counts as reset; the factory passes only "submit" or "reset".
    IsReset = Type == "submit" ? 0 : 1;
    TAttribute* A = nullptr;
    // A reset button without VALUE keeps the value the base read, which may be empty.
    if (!IsReset && !HasAttribute(Attributes, ValueSy, A))
        Value = "Submit";
    auto* B = new TButton(nullptr);
    B->SetCaption(Value);
    B->OnClick = [this](TObject* Sender) { ButtonClicked(Sender); };
    TakeControl(B);
}

TButton* TButtonFormControlObj::Button() const
{
    return static_cast<TButton*>(Control);
}

void TButtonFormControlObj::ButtonClicked(TObject*)
{
    if (!OwnerForm)
        return;
    // Reset only restores page values; a named submit button adds its own pair, an unnamed one
    // sends the fields alone.
    if (IsReset)
        OwnerForm->ResetAll();
    else if (!Name.empty())
        OwnerForm->Submit(Name + "=" + Value);
    else
        OwnerForm->Submit();
}

void TButtonFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    const int W = Width(), H = Height();
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->Assign(Control->Font());
    DrawControlBox(Canvas, X, Y, true, Y + H, X + W);
    SetTextAlignOf(Canvas, TA_CENTER | TA_TOP);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    // With centre alignment x is the box's middle; y centres one line of text in the height.
    Canvas->TextRect(Rect(X, Y, X + W, Y + H), X + W / 2, Y + (H - Canvas->TextHeight("A")) / 2, Value);
    // Set back so later text on the same canvas is not centred.
    SetTextAlignOf(Canvas, TA_TOP | TA_LEFT);
}

void TButtonFormControlObj::FitToFont(TCanvas* Canvas)
{
    Canvas->Font()->Assign(Control->Font());
    Control->SetHeight(Canvas->TextHeight("A") + 8);
    // For example, a caption 50 pixels wide gives a button 70 pixels wide, with a height of one
    // line of text plus 8.
    Control->SetWidth(CappedPixels(static_cast<std::int64_t>(Canvas->TextWidth(Value)) + 20));
}

// ---- Check box ----------------------------------------------------------------------------------

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                                 TAttributeList* Attributes)
    : TFormControlObj(ADocument, Form, Position, Attributes)
{
    TAttribute* A = nullptr;
    // Only the presence of CHECKED counts, not its value.
    InitiallyChecked = HasAttribute(Attributes, CheckedSy, A) ? 1 : 0;
    // A check box without VALUE sends "On" when checked.
    if (!HasAttribute(Attributes, ValueSy, A))
        Value = "On";
    AlignValue = 1;
    auto* C = new TCheckBox(nullptr);
    C->SetBounds(0, 0, 13, 13);
    C->SetChecked(InitiallyChecked);
    TakeControl(C);
}

TCheckBox* TCheckBoxFormControlObj::CheckBox() const
{
    return static_cast<TCheckBox*>(Control);
}

void TCheckBoxFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    const int W = Width(), H = Height();
    DrawControlBox(Canvas, X, Y, false, Y + H, X + W);
    if (CheckBox()->Checked()) {
        Canvas->Pen()->SetColor(clBlack);
        Canvas->Pen()->SetWidth(1);
        // The tick is two strokes from mid-height: 2 pixels down-right, then 4 pixels up-right.
        Canvas->MoveTo(X + 3, Y + H / 2);
        Canvas->LineTo(X + 5, Y + H / 2 + 2);
        Canvas->LineTo(X + 9, Y + H / 2 - 2);
    }
}

void TCheckBoxFormControlObj::RestoreInitialValue()
{
    CheckBox()->SetChecked(InitiallyChecked);
}

bool TCheckBoxFormControlObj::GetSubmission(int Index, std::string& S)
{
    // Sends Name=Value only while the box is checked.
    return NameValueSubmission(Index, CheckBox()->Checked(), S);
}

// ---- Radio button -------------------------------------------------------------------------------

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                                       TAttributeList* Attributes, TCell* Cell)
    : TFormControlObj(ADocument, Form, Position, Attributes), HomeCell(Cell)
{
    TAttribute* A = nullptr;
    InitiallyChecked = HasAttribute(Attributes, CheckedSy, A) ? 1 : 0;
    AlignValue = 1;
    // The panel, not the radio, becomes Control; the radio is owned by the panel, so deleting the
    // panel deletes it too.
    auto* Panel = new TPanel(nullptr);
    Panel->SetBounds(0, 0, 13, 14);
    Panel->SetBevelOuter(bvNone);
    Panel->SetBevelInner(bvNone);
    Panel->SetParentColor(false);
    RadioButton = new TRadioButton(Panel);
    RadioButton->SetParent(Panel);
    RadioButton->SetBounds(0, 0, 13, 14);
    RadioButton->SetChecked(InitiallyChecked);
    RadioButton->OnClick = [this](TObject*) {
        // Only a click that leaves this radio checked clears the others of its name.
        if (OwnerForm && RadioButton->Checked())
            OwnerForm->UncheckOtherRadios(this);
    };
    TakeControl(Panel);
}

void TRadioButtonFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    HDC DC = Canvas->Handle();
    // One bit per pixel on one plane means a black-and-white device, so the rims are drawn in
    // black.
    const bool Mono = GetDeviceCaps(DC, BITSPIXEL) == 1 && GetDeviceCaps(DC, PLANES) == 1;
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    const TColor OldPen = Pen->Color(), OldBrush = Brush->Color();
    const int OldWidth = Pen->Width();
    const TPenStyle OldStyle = Pen->Style();
    const TBrushStyle OldBrushStyle = Brush->Style();
    Pen->SetColor(clWhite);
    Brush->SetColor(clWhite);
    Brush->SetStyle(bsSolid);
    // A white disc first, then the upper-left rim in shadow and the lower-right rim in silver,
    // since GDI arcs run counter-clockwise from the start point to the end point.
    Canvas->Ellipse(X, Y, X + 14, Y + 14);
    Pen->SetStyle(psInsideFrame);
    Pen->SetWidth(Mono ? 1 : 2);
    Pen->SetColor(Mono ? clBlack : clBtnShadow);
    Canvas->Arc(X, Y, X + 14, Y + 14, X + 14, Y, X, Y + 14);
    Pen->SetColor(Mono ? clBlack : clSilver);
    Canvas->Arc(X, Y, X + 14, Y + 14, X, Y + 14, X + 14, Y);
    if (RadioButton->Checked()) {
        Pen->SetColor(clBlack);
        Pen->SetWidth(1);
        Brush->SetColor(clBlack);
        Canvas->Ellipse(X + 5, Y + 5, X + 9, Y + 9);
    }
    // Pen and brush are put back as they were, so the caller's canvas keeps its state.
    Pen->SetColor(OldPen);
    Pen->SetWidth(OldWidth);
    Pen->SetStyle(OldStyle);
    Brush->SetColor(OldBrush);
    Brush->SetStyle(OldBrushStyle);
}

void TRadioButtonFormControlObj::RestoreInitialValue()
{
    RadioButton->SetChecked(InitiallyChecked);
}

bool TRadioButtonFormControlObj::GetSubmission(int Index, std::string& S)
{
    return NameValueSubmission(Index, RadioButton->Checked(), S);
}

// ---- Hidden and image inputs --------------------------------------------------------------------

bool THiddenFormControlObj::GetSubmission(int Index, std::string& S)
{
    // A hidden field sends its page value on every submit.
    return NameValueSubmission(Index, true, S);
}

void TImageFormControlObj::SubmitFromImage()
{
    // The last stored mouse position is kept as the click point for the pairs that Submit then
    // gathers.
    ClickX = MouseX;
    ClickY = MouseY;
    if (OwnerForm)
        OwnerForm->Submit();
}

bool TImageFormControlObj::GetSubmission(int Index, std::string& S)
{
    // ClickX below 0 means no click is pending, so nothing is sent.
    if (ClickX < 0 || Index > 1)
        return false;
    const std::string Prefix = Name.empty() ? std::string() : Name + ".";
    if (Index == 0) {
        S = Prefix + "x=" + IntToStr(ClickX);
    } else {
        S = Prefix + "y=" + IntToStr(ClickY);
        // Cleared after the y pair, so a later submit from another button sends no stale point;
        // for example, a click at 12,30 on an image named map sends "map.x=12" and "map.y=30".
        ClickX = -1;
    }
    return true;
}

// ---- List box and combo box ---------------------------------------------------------------------

namespace {

// Puts the options' texts into List (a list box or a drop-down list), replacing what it held.
template <class TList> void FillList(TList* List, const TStringList& Options)
{
    // The update bracket groups all changes to the items into one.
    List->Items()->BeginUpdate();
    List->Clear();
    for (int I = 0; I < Options.Count(); ++I)
        List->Items()->Add(Options[I]);
    List->Items()->EndUpdate();
}

// A list that shows one chosen item has one: the first when none was chosen.
template <class TList> void ChooseFirstWhenNone(TList* List)
{
    // A list left with no chosen item and at least one item gets item 0.
    if (List->ItemIndex() < 0 && List->Items()->Count() > 0)
        List->SetItemIndex(0);
}

} // namespace

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                               TAttributeList* Attributes)
    : TFormControlObj(ADocument, Form, Position, Attributes)
{
    TAttribute* A = nullptr;
    // SIZE here is the number of rows shown.
    if (HasAttribute(Attributes, SizeSy, A))
        VisibleRows = A->Value;
    const bool Multiple = HasAttribute(Attributes, MultipleSy, A);
    auto* L = new TListBox(nullptr);
    UsePreFont(L);
    L->SetMultiSelect(Multiple);
    L->SetExtendedSelect(Multiple);
    TakeControl(L);
}

TListBoxFormControlObj::~TListBoxFormControlObj()
{
    // Each option's TOptionObj is owned by this object and freed here.
    for (int I = 0; I < Options.Count(); ++I)
        delete Options.Objects(I);
}

TListBox* TListBoxFormControlObj::ListBox() const
{
    return static_cast<TListBox*>(Control);
}

void TListBoxFormControlObj::AddOption(const std::string& Text, const std::string& AValue, bool Selected)
{
    Options.AddObject(Text, new TOptionObj(AValue, Selected));
    // The longest text, in letters, sets the width in FitToFont.
    LongestText = std::max(LongestText, CharCount(Text));
}

bool TListBoxFormControlObj::InitiallySelected(int I) const
{
    return static_cast<TOptionObj*>(Options.Objects(I))->InitiallySelected;
}

std::string TListBoxFormControlObj::OptionValueOf(int I) const
{
    const auto* Option = static_cast<TOptionObj*>(Options.Objects(I));
    // An option with no VALUE, or an empty one, sends its shown text.
    return Option && !Option->OptionValue.empty() ? Option->OptionValue : Options[I];
}

void TListBoxFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    const int W = Width(), H = Height();
    DrawTextBox(Canvas, Control, X, Y, W, H);
    TStrings* Items = ListBox()->Items();
    const int Top = ListBox()->TopIndex();
    // For example, 10 items, TopIndex 7 and 4 rows draw items 7 to 9.
    const int Last = std::min(Items->Count() - 1, Top + std::max(VisibleRows, 1) - 1);
    DrawLines(Canvas, Items, Top, Last, X, Y, W, H, std::abs(Control->Font()->Height()));
}

void TListBoxFormControlObj::RestoreInitialValue()
{
    TListBox* L = ListBox();
    FillList(L, Options);
    // The list is rebuilt from Options, so items are never added twice.
    if (L->MultiSelect()) {
        for (int I = 0; I < Options.Count(); ++I)
            L->SetSelected(I, InitiallySelected(I));
    } else {
        for (int I = 0; I < Options.Count(); ++I)
            if (InitiallySelected(I))
                L->SetItemIndex(I);
    }
    ChooseFirstWhenNone(L);
    L->SetTopIndex(0);
}

bool TListBoxFormControlObj::GetSubmission(int Index, std::string& S)
{
    TListBox* L = ListBox();
    if (Index < 0 || Index >= L->Items()->Count())
        return false;
    // Every index up to the item count returns true, so Submit visits every item; an unchosen one
    // gives an empty string, which is skipped, and a multiple list may send several pairs with the
    // same name.
    const bool Chosen = L->MultiSelect() ? L->Selected(Index) : L->ItemIndex() == Index;
    S = Chosen ? Name + "=" + OptionValueOf(Index) : std::string();
    return true;
}

void TListBoxFormControlObj::FitToFont(TCanvas* Canvas)
{
    Canvas->Font()->Assign(Control->Font());
    // -1 becomes the option count held between 1 and 8: 3 options show 3 rows, 20 show 8, none
    // shows 1.
    if (VisibleRows == -1)
        VisibleRows = std::max(1, std::min(8, Options.Count()));
    Control->SetClientHeight(CappedPixels(static_cast<std::int64_t>(Canvas->TextHeight("A")) * VisibleRows));
    Control->SetClientWidth(CappedPixels(static_cast<std::int64_t>(Canvas->TextWidth("A")) * LongestText + 15));
}

TComboFormControlObj::TComboFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                           TAttributeList* Attributes)
    : TListBoxFormControlObj(ADocument, Form, Position, Attributes)
{
    // The list box the base made gives way to a drop-down list.
    delete Control;
    // Cleared before TakeControl sets the new one; Options and the rest of the base stay in use.
    Control = nullptr;
    auto* C = new TComboBox(nullptr);
    UsePreFont(C);
    C->SetStyle(csDropDownList);
    TakeControl(C);
}

TComboBox* TComboFormControlObj::ComboBox() const
{
    return static_cast<TComboBox*>(Control);
}

void TComboFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    const int W = Width(), H = Height();
    DrawTextBox(Canvas, Control, X, Y, W, H);
    const int I = ComboBox()->ItemIndex();
    if (I >= 0 && I < ComboBox()->Items()->Count())
        DrawLines(Canvas, ComboBox()->Items(), I, I, X, Y, W, H, 0);
}

void TComboFormControlObj::RestoreInitialValue()
{
    TComboBox* C = ComboBox();
    FillList(C, Options);
    for (int I = 0; I < Options.Count(); ++I)
        if (InitiallySelected(I))
            C->SetItemIndex(I);
    ChooseFirstWhenNone(C);
}

bool TComboFormControlObj::GetSubmission(int Index, std::string& S)
{
    TComboBox* C = ComboBox();
    if (Index < 0 || Index >= C->Items()->Count())
        return false;
    // Like the list box, every index returns true and only the chosen one gives a pair.
    S = C->ItemIndex() == Index ? Name + "=" + OptionValueOf(Index) : std::string();
    return true;
}

void TComboFormControlObj::FitToFont(TCanvas*)
{
    // Measured with the screen's own font, as the drop-down's button and frame are.
    HDC DC = GetDC(nullptr);
    // The screen's device context is released at once; only the width is set, the height stays the
    // drop-down's own.
    const int A = TextWidthOf(DC, "A", 1);
    ReleaseDC(nullptr, DC);
    Control->SetClientWidth(CappedPixels(static_cast<std::int64_t>(A) * LongestText + 30));
}

// ---- Text area ----------------------------------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* ADocument, ThtmlForm* Form, int Position,
                                                 TAttributeList* Attributes)
    : TFormControlObj(ADocument, Form, Position, Attributes)
{
    TAttribute* A = nullptr;
    // ROWS and COLS count lines and letters; FitToFont turns them into pixels.
    if (HasAttribute(Attributes, RowsSy, A))
        RowCount = A->Value;
    if (HasAttribute(Attributes, ColsSy, A))
        ColCount = A->Value;
    auto* M = new TMemo(nullptr);
    UsePreFont(M);
    M->SetScrollBars(ssBoth);
    M->OnKeyDown = FormKeys();
    TakeControl(M);
}

TMemo* TTextAreaFormControlObj::Memo() const
{
    return static_cast<TMemo*>(Control);
}

void TTextAreaFormControlObj::AddLine(const std::string& Line)
{
    // Lines collect here and reach the box only when RestoreInitialValue copies them in.
    InitialLines.Add(Line);
}

void TTextAreaFormControlObj::PaintOnCanvas(TCanvas* Canvas, int X, int Y)
{
    const int W = Width(), H = Height();
    DrawTextBox(Canvas, Control, X, Y, W, H);
    TStrings* Lines = Memo()->Lines();
    // At most RowCount lines are drawn, from the first, whatever the box is scrolled to.
    const int Last = std::min(Lines->Count(), RowCount) - 1;
    DrawLines(Canvas, Lines, 0, Last, X, Y, W, H, Canvas->TextHeight("A"));
}

void TTextAreaFormControlObj::RestoreInitialValue()
{
    Memo()->Lines()->Assign(&InitialLines);
    // A document that no view shows has no window for a caret.
    if (Memo()->Parent()) {
        Memo()->SetSelStart(0);
        Memo()->SetSelLength(0);
    }
}

bool TTextAreaFormControlObj::GetSubmission(int Index, std::string& S)
{
    TStrings* Lines = Memo()->Lines();
    if (Index < 0 || Index >= Lines->Count())
        return false;
    // Each line is its own pair: lines "a" and "b" in an area named t send "t=a" and "t=b"; an
    // empty area sends nothing.
    S = Name + "=" + Lines->Strings(Index);
    return true;
}

void TTextAreaFormControlObj::FitToFont(TCanvas* Canvas)
{
    Canvas->Font()->Assign(Control->Font());
    // Both sizes are one line or letter times the count plus 5, held to 0 to 8000 pixels.
    Control->SetClientHeight(CappedPixels(static_cast<std::int64_t>(Canvas->TextHeight("A")) * RowCount + 5));
    Control->SetClientWidth(CappedPixels(static_cast<std::int64_t>(Canvas->TextWidth("A")) * ColCount + 5));
}

// ---- Factory ------------------------------------------------------------------------------------

namespace {

TFormControlObj* NewFormControl(THtmlSymbol Which, TSectionList* Document, ThtmlForm* Form, int Position,
                                TAttributeList* Attributes, TCell* Cell)
{
    TAttribute* A = nullptr;
    switch (Which) {
    case SelectSy: {
        const bool Multiple = HasAttribute(Attributes, MultipleSy, A);
        // For example, a SELECT with SIZE 1 and no MULTIPLE becomes a drop-down, one with SIZE 2 a
        // list box.
        const bool Tall = HasAttribute(Attributes, SizeSy, A) && A->Value > 1;
        if (Multiple || Tall)
            return new TListBoxFormControlObj(Document, Form, Position, Attributes);
        return new TComboFormControlObj(Document, Form, Position, Attributes);
    }
    case TextAreaSy:
        return new TTextAreaFormControlObj(Document, Form, Position, Attributes);
    default: {
        std::string Type;
        if (HasAttribute(Attributes, TypeSy, A))
            Type = LowerCase(A->Text.substr(0, 20));
        if (Type == "submit" || Type == "reset")
            return new TButtonFormControlObj(Document, Form, Position, Attributes, Type);
        if (Type == "radio")
            return new TRadioButtonFormControlObj(Document, Form, Position, Attributes, Cell);
        if (Type == "checkbox")
            return new TCheckBoxFormControlObj(Document, Form, Position, Attributes);
        if (Type == "hidden")
            return new THiddenFormControlObj(Document, Form, Position, Attributes);
        if (Type == "image")
            return new TImageFormControlObj(Document, Form, Position, Attributes);
        // Any other TYPE, or none, such as "text" or "password", becomes an edit box.
        return new TEditFormControlObj(Document, Form, Position, Attributes, Type);
    }
    }
}

} // namespace

TFormControlObj* MakeFormControl(THtmlSymbol Which, TSectionList* Document, ThtmlForm* Form, int Position,
                                 TAttributeList* Attributes, TCell* Cell)
{
    // The form counts its visible controls, which only the finished object can say.
    TFormControlObj* Control = NewFormControl(Which, Document, Form, Position, Attributes, Cell);
    // Without a form the control still joins the document's list but is never reset or submitted.
    if (Form)
        Form->AddControl(Control);
    return Control;
}

// ---- TFormControlList ---------------------------------------------------------------------------

TFormControlObj* TFormControlList::Control(int Index) const
{
    // Index out of range throws EListError.
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    return (*FControls)[static_cast<std::size_t>(Index)];
}

void TFormControlList::Add(TFormControlObj* Control)
{
    // The vector is made on the first Add.
    if (!FControls)
        FControls = std::make_unique<std::vector<TFormControlObj*>>();
    FControls->push_back(Control);
}

int TFormControlList::FirstAtOrAfter(int Posn) const
{
    // Controls join the list as the text grows, so their positions increase.
    if (!FControls)
        return 0;
    // The result is the index of the first control whose Pos is at least Posn, or the end of the
    // list when none is.
    const auto It = std::lower_bound(FControls->begin(), FControls->end(), Posn,
                                     [](const TFormControlObj* C, int P) { return C->Pos < P; });
    return static_cast<int>(It - FControls->begin());
}

TFormControlObj* TFormControlList::ControlAt(int Posn) const
{
    const int I = FirstAtOrAfter(Posn);
    // Only a control exactly at Posn counts; otherwise null.
    return I < Count() && Control(I)->Pos == Posn ? Control(I) : nullptr;
}

int TFormControlList::HeightAt(int Posn, int& AlignValue) const
{
    TFormControlObj* C = ControlAt(Posn);
    // -1 means no control at Posn; AlignValue is then left unchanged.
    if (!C)
        return -1;
    AlignValue = C->AlignValue;
    return C->Height();
}

int TFormControlList::WidthAt(int Posn) const
{
    TFormControlObj* C = ControlAt(Posn);
    return C ? C->Width() : -1;
}

int TFormControlList::DistanceToNextControl(int Posn) const
{
    const int I = FirstAtOrAfter(Posn);
    // 9999 stands for no control ahead; for example, controls at 10 and 25 give 13 from position
    // 12, and 0 from 10.
    return I < Count() ? Control(I)->Pos - Posn : 9999;
}
