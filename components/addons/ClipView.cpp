/*
 * A clipboard viewer: a scroll box that joins the Windows clipboard viewer chain when its window
 * is created and leaves it when the window is destroyed. Each WM_DRAWCLIPBOARD is first passed
 * down the chain; then the chosen view format is settled, OnChange fires and RefreshView replaces
 * the single child view (FView) with a memo, an image, a palette grid or a control pasted from the
 * clipboard. A private clipboard format for icons is registered here, and icons are read from it.
 * The palette grid copies a clipboard palette and draws up to 256 of its entries as bevelled
 * cells, fitting the columns to its width.
 */
#include "components/addons/ClipView.h"

#include "components/addons/AdHelpersCore.h"
#include "components/addons/AdHelpersVcl.h"

#include "platform/classes/FormReader.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdEdit.h"
#include "platform/rtl/Streams.h"

#include <memory>
#include <vector>

namespace {

// Shown in the memo when the clipboard holds no CF_TEXT: the first when it holds something else,
// the second when it holds nothing.
const char* const UnknownFormatText = "Cannot display. Data in Clipboard is in an unknown format.";
const char* const EmptyClipboardText = "Clipboard is empty";

bool ClipboardHasAnything()
{
    return CountClipboardFormats() > 0;
}

bool Has(UINT Format)
{
    // Zero is what ClipboardFormatOf gives for the pseudo formats, and what the icon format is
    // before registration, so those count as absent without asking the system.
    return Format != 0 && IsClipboardFormatAvailable(Format) != FALSE;
}

// Closes the clipboard when the reading is done, also on failure.
struct TOpenClipboard {
    // Copies are deleted so that one open is never closed twice.
    TOpenClipboard() { Clipboard()->Open(); }
    ~TOpenClipboard() { Clipboard()->Close(); }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
};

} // namespace

// ---- Icons on the clipboard -------------------------------------------------------------------

UINT IconClipboardFormat = 0;

void RegisterIconClipboardFormat()
{
    // Until this runs IconClipboardFormat is 0, so Has rejects it and cvIcon is never available.
    IconClipboardFormat = RegisterClipboardFormat("Corrin Icon");
    TPicture::RegisterClipboardFormat(static_cast<WORD>(IconClipboardFormat),
                                      [] { return std::make_unique<TIcon>(); });
}

void LoadIconFromClipboard(TGraphic* Graphic)
{
    if (!Graphic || !Has(IconClipboardFormat))
        return;
    // Opened only after the format check, and closed by the guard on every return or throw.
    TOpenClipboard Opened;
    HGLOBAL Data = GetClipboardData(IconClipboardFormat);
    if (!Data)
        return;
    // The block is unlocked on both the normal and the exception path; the catch unlocks before
    // rethrowing. The stream receives the whole GlobalSize of the block.
    const void* Bytes = GlobalLock(Data);
    TMemoryStream Stream;
    try {
        Stream.WriteBuffer(Bytes, static_cast<Longint>(GlobalSize(Data)));
        Stream.SetPosition(0);
        Graphic->LoadFromStream(&Stream);
    } catch (...) {
        GlobalUnlock(Data);
        throw;
    }
    GlobalUnlock(Data);
}

TIcon* IconFromClipboard()
{
    if (!Has(IconClipboardFormat))
        return nullptr;
    // The caller owns the returned icon. If loading throws, the unique_ptr frees it.
    auto Icon = std::make_unique<TIcon>();
    LoadIconFromClipboard(Icon.get());
    return Icon.release();
}

// ---- The viewer -------------------------------------------------------------------------------

UINT ClipboardFormatOf(TClipboardViewFormat Format)
{
    // cvDefault, cvEmpty and cvUnknown have no clipboard format and fall to 0.
    switch (Format) {
    case cvText:
        return CF_TEXT;
    case cvBitmap:
        return CF_BITMAP;
    case cvMetafile:
        return CF_METAFILEPICT;
    case cvPalette:
        return CF_PALETTE;
    case cvOemText:
        return CF_OEMTEXT;
    case cvPicture:
        return CF_PICTURE();
    case cvComponent:
        return CF_COMPONENT();
    case cvIcon:
        return IconClipboardFormat;
    default:
        return 0;
    }
}

TCustomClipboardViewer::TCustomClipboardViewer(TComponent* AOwner) : TScrollBox(AOwner)
{
    // These match the published defaults below (Color clWindow, ParentColor false).
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomClipboardViewer::~TCustomClipboardViewer()
{
    // The view is an owned component; the owner's clean-up frees it.
    FView = nullptr;
}

void TCustomClipboardViewer::CreateWnd()
{
    TScrollBox::CreateWnd();
    // The window joins the chain each time its handle is created, and SetClipboardViewer returns
    // the next viewer to forward to. Windows sends the new viewer a WM_DRAWCLIPBOARD, so the first
    // view is built at once.
    FNextViewer = SetClipboardViewer(Handle());
}

void TCustomClipboardViewer::DestroyWnd()
{
    // The window must leave the chain while its handle still exists; otherwise the chain would end
    // at a dead window.
    ChangeClipboardChain(Handle(), FNextViewer);
    FNextViewer = nullptr;
    TScrollBox::DestroyWnd();
}

void TCustomClipboardViewer::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollBox::Notification(AComponent, Operation);
    // Clearing FView when the view is freed elsewhere keeps RefreshView from deleting it a second
    // time.
    if (Operation == opRemove && AComponent == FView)
        FView = nullptr;
}

void TCustomClipboardViewer::ForwardToNext(TMessage& Message)
{
    if (FNextViewer)
        SendMessage(FNextViewer, Message.Msg, Message.WParam, Message.LParam);
}

void TCustomClipboardViewer::RefreshWithAlignDisabled()
{
    DisableAlign();
    try {
        RefreshView();
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TCustomClipboardViewer::WMDrawClipboard(TMessage& Message)
{
    // The message is forwarded first, so the rest of the chain hears of the change even if the
    // refresh below throws.
    ForwardToNext(Message);
    // The field itself: through SetViewFormat, cvEmpty would read back cvDefault and the view
    // would be built twice.
    if (!ClipboardHasAnything())
        FViewFormat = cvEmpty;
    else if (!Has(ClipboardFormatOf(FViewFormat)))
        FViewFormat = cvDefault;
    // Example: the view format was cvBitmap and the clipboard now holds only text. The field
    // becomes cvDefault, and ChooseDisplayFormat then picks cvText from its order.
    Change();
    RefreshWithAlignDisabled();
    DefaultHandler(Message);
}

void TCustomClipboardViewer::WMChangeCBChain(TMessage& Message)
{
    // WParam is the window leaving the chain and LParam is its successor. If the leaving window is
    // our next viewer, we link past it; otherwise the message travels on down the chain.
    if (reinterpret_cast<HWND>(Message.WParam) == FNextViewer)
        FNextViewer = reinterpret_cast<HWND>(Message.LParam);
    else
        ForwardToNext(Message);
    DefaultHandler(Message);
}

void TCustomClipboardViewer::WMDestroyClipboard(TMessage& Message)
{
    // The view resets to cvEmpty and is rebuilt, without the align suspension that
    // WM_DRAWCLIPBOARD uses.
    FViewFormat = cvEmpty;
    Change();
    RefreshView();
    DefaultHandler(Message);
}

void TCustomClipboardViewer::WMSize(TWMSize Message)
{
    DefaultHandler(Message);
    // Keeps a pasted control or an image centred as the box resizes.
    if (FView)
        CentreInParent(FView);
}

void TCustomClipboardViewer::Change()
{
    if (OnChange)
        OnChange(this);
}

bool TCustomClipboardViewer::FormatAvailable(TClipboardViewFormat Format)
{
    // The pseudo formats always count as available, so this check only turns away real formats
    // whose data is absent.
    if (Format == cvDefault || Format == cvEmpty || Format == cvUnknown)
        return true;
    return Has(ClipboardFormatOf(Format));
}

void TCustomClipboardViewer::SetViewFormat(TClipboardViewFormat Value)
{
    if (Value == FViewFormat)
        return;
    const UINT Format = ClipboardFormatOf(Value);
    // Example: setting cvEmpty gives format 0, Has is false, and the field reads back cvDefault.
    // Setting cvBitmap with no CF_BITMAP on the clipboard also gives cvDefault.
    FViewFormat = Has(Format) && FormatAvailable(Value) ? Value : cvDefault;
    RefreshView();
}

TClipboardViewFormat TCustomClipboardViewer::ChooseDisplayFormat()
{
    if (!ClipboardHasAnything())
        return cvEmpty;
    // An explicitly chosen format is kept as it stands. WMDrawClipboard resets it when its data
    // has gone.
    if (FViewFormat != cvDefault)
        return FViewFormat;
    // The table sets the order of preference. A clipboard holding both CF_TEXT and CF_BITMAP shows
    // text. Both metafile kinds map to cvMetafile.
    struct {
        UINT Format;
        TClipboardViewFormat View;
    } const Order[] = {
        {CF_TEXT, cvText},
        {CF_OEMTEXT, cvOemText},
        {CF_BITMAP, cvBitmap},
        {CF_METAFILEPICT, cvMetafile},
        {CF_ENHMETAFILE, cvMetafile},
        {IconClipboardFormat, cvIcon},
        {CF_PICTURE(), cvPicture},
        {CF_COMPONENT(), cvComponent},
        {CF_PALETTE, cvPalette},
    };
    for (const auto& O : Order)
        if (Has(O.Format))
            return O.View;
    // cvUnknown goes to ShowText, which shows the unknown-format message.
    return cvUnknown;
}

void TCustomClipboardViewer::RefreshView()
{
    if (ComponentState().Contains(csDesigning))
        return;
    // The old view always goes first, so the box never holds more than one view.
    delete FView;
    FView = nullptr;
    if (!ClipboardHasAnything())
        return;
    TClipboardViewFormat F = ChooseDisplayFormat();
    if (!FormatAvailable(F))
        F = cvUnknown;
    switch (F) {
    case cvPalette:
        ShowPalette();
        break;
    case cvComponent:
        ShowComponent();
        break;
    case cvBitmap:
    case cvMetafile:
    case cvPicture:
    case cvIcon:
        ShowPicture(F);
        break;
    default:
        // Text, OEM text and the pseudo formats all land in the memo.
        ShowText(F);
        break;
    }
}

void TCustomClipboardViewer::ShowText(TClipboardViewFormat Format)
{
    auto* Memo = new TMemo(this);
    FView = Memo;
    Memo->SetParent(this);
    Memo->SetBorderStyle(bsNone);
    Memo->SetBounds(0, 0, Memo->Width(), Memo->Height());
    Memo->SetScrollBars(ssBoth);
    Memo->SetAlign(alClient);
    // OEM text differs only by the Terminal font; the contents still come from the paste below.
    if (Format == cvOemText) {
        Memo->SetParentFont(false);
        Memo->Font()->SetName("Terminal");
    }
    Memo->SetVisible(true);
    if (Has(CF_TEXT))
        Memo->PasteFromClipboard();
    else
        Memo->Lines()->SetText(ClipboardHasAnything() ? UnknownFormatText : EmptyClipboardText);
    // The memo is made read-only only after it has been filled, because a read-only memo would
    // refuse the paste.
    Memo->SetReadOnly(true);
}

void TCustomClipboardViewer::ShowPalette()
{
    // The unique_ptr frees the grid if setup throws; FView takes it only after the palette is set.
    auto Grid = std::make_unique<TPaletteGrid>(this);
    Grid->SetParent(this);
    Grid->SetBorderStyle(bsNone);
    Grid->Ctl3D = false;
    Grid->SetAlign(alClient);
    {
        TOpenClipboard Opened;
        // The clipboard stays open only while the handle is read. SetPalette builds its own copy
        // of the palette, so the grid never keeps or deletes the clipboard's handle.
        Grid->SetPalette(static_cast<HPALETTE>(GetClipboardData(CF_PALETTE)));
    }
    FView = Grid.release();
}

void TCustomClipboardViewer::ShowComponent()
{
    TComponent* Component = Clipboard()->GetComponent(this, this);
    if (!Component)
        return;
    // A control becomes the view itself, placed at 1,1 and then centred.
    if (auto* Control = dynamic_cast<TControl*>(Component)) {
        FView = Control;
        Control->SetBounds(1, 1, Control->Width(), Control->Height());
        CentreInParent(Control);
        return;
    }
    // Not a control: its stored form as text.
    std::unique_ptr<TComponent> Owned(Component);
    const std::string Text = WriteForm(Component);
    Owned.reset();
    ShowText(cvText);
    auto* Memo = static_cast<TMemo*>(FView);
    Memo->SetReadOnly(false);
    Memo->Lines()->SetText(Text);
    Memo->SetReadOnly(true);
}

void TCustomClipboardViewer::ShowPicture(TClipboardViewFormat Format)
{
    auto* Image = new TImage(this);
    FView = Image;
    Image->SetParent(this);
    // AutoSize makes the image take the picture's size, so centring it below places the picture in
    // the box.
    Image->SetAutoSize(true);
    Image->SetBounds(0, 0, Image->Width(), Image->Height());
    Image->SetVisible(true);
    if (Format == cvIcon) {
        if (Has(IconClipboardFormat)) {
            std::unique_ptr<TIcon> Icon(IconFromClipboard());
            Image->Picture()->Assign(Icon.get());
        }
    } else if ((Format == cvBitmap && Has(CF_BITMAP)) || (Format == cvMetafile && Has(CF_METAFILEPICT)) ||
               Has(CF_ENHMETAFILE) || (Format == cvPicture && Has(CF_PICTURE()))) {
        // Assigning the clipboard lets the picture read the graphic data the clipboard holds.
        Image->Picture()->Assign(Clipboard());
    }
    CentreInParent(Image);
}

// ---- The palette view -------------------------------------------------------------------------

TPaletteGrid::TPaletteGrid(TComponent* AOwner) : TDrawGrid(AOwner)
{
    // Cells are 20-pixel squares with no grid lines or fixed cells. With DefaultDrawing off, every
    // cell is painted by DrawCell.
    SetDefaultColWidth(20);
    SetDefaultRowHeight(20);
    SetOptions(TGridOptions{});
    SetGridLineWidth(0);
    SetFixedCols(0);
    SetFixedRows(0);
    SetColCount(0);
    SetRowCount(0);
    DefaultDrawing = false;
    SetScrollBars(ssVertical);
}

TPaletteGrid::~TPaletteGrid()
{
    // FPalette is the grid's own copy, so the grid deletes it.
    if (FPalette)
        DeleteObject(FPalette);
}

void TPaletteGrid::SetPalette(HPALETTE Palette)
{
    if (FPalette) {
        DeleteObject(FPalette);
        FPalette = nullptr;
    }
    if (Palette) {
        WORD Count = 0;
        // GetObject on a palette yields its entry count. The record is a LOGPALETTE with that many
        // entries after it; for example, 16 entries need sizeof(LOGPALETTE) plus 16 *
        // sizeof(PALETTEENTRY) bytes. 0x300 is the palette version LOGPALETTE expects.
        GetObject(Palette, sizeof Count, &Count);
        std::vector<char> Record(sizeof(LOGPALETTE) + std::size_t(Count) * sizeof(PALETTEENTRY), 0);
        auto* Log = reinterpret_cast<LOGPALETTE*>(Record.data());
        Log->palVersion = 0x300;
        Log->palNumEntries = Count;
        GetPaletteEntries(Palette, 0, Count, Log->palPalEntry);
        FPalette = CreatePalette(Log);
    }
    // The count is capped at 256 to fit FEntries. Unused slots are filled with a fixed grey.
    FCount = FPalette ? SmallerOf(PaletteEntryCount(FPalette), 256) : 0;
    if (FCount > 0)
        GetPaletteEntries(FPalette, 0, static_cast<UINT>(FCount), FEntries.data());
    for (int I = FCount; I < 256; ++I)
        FEntries[std::size_t(I)] = PALETTEENTRY{128, 128, 128, 128};
    UpdateSize();
    // Only while the grid is shown, not loading, and its form is active with a handle, the form is
    // asked to realize the new palette.
    if (Visible() && !ComponentState().Contains(csLoading))
        if (TCustomForm* Form = GetParentForm(this); Form && Form->Active() && Form->HandleAllocated())
            PostMessage(Form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
    Invalidate();
}

void TPaletteGrid::UpdateSize()
{
    // SetClientHeight resizes the grid, and the resulting WM_SIZE calls UpdateSize again; FSizing
    // stops that recursion.
    if (FSizing)
        return;
    FSizing = true;
    try {
        // Example: client width 340 with a 17-pixel scroll bar gives 323 / 20 = 16 columns. 256
        // entries then fill 16 rows, so the client height becomes 320.
        const int Cols = LargerOf(1, (ClientWidth() - GetSystemMetrics(SM_CXVSCROLL)) / DefaultColWidth());
        SetColCount(Cols);
        SetRowCount(LargerOf(1, FCount / Cols + (FCount % Cols > 0 ? 1 : 0)));
        SetClientHeight(DefaultRowHeight() * RowCount());
    } catch (...) {
        FSizing = false;
        throw;
    }
    FSizing = false;
}

void TPaletteGrid::WMSize(TWMSize Message)
{
    TDrawGrid::DefaultHandler(Message);
    UpdateSize();
}

TColor TPaletteGrid::CellColor(int ACol, int ARow) const
{
    // Cells are numbered row by row. A cell past the last entry yields NoTransparentColor, and
    // DrawCell paints such cells in the background colour.
    const int Index = ACol + ARow * ColCount();
    if (Index < 0 || Index >= FCount)
        return NoTransparentColor;
    const PALETTEENTRY& E = FEntries[std::size_t(Index)];
    return RGB(E.peRed, E.peGreen, E.peBlue);
}

void TPaletteGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    TCanvas* C = Canvas();
    const TColor Entry = CellColor(ACol, ARow);
    if (Entry == NoTransparentColor) {
        C->Brush()->SetColor(Color());
        C->FillRect(ARect);
        return;
    }
    TRect R = ARect;
    C->Pen()->SetColor(clBtnFace);
    C->Brush()->SetColor(clBtnFace);
    C->Rectangle(R.left, R.top, R.right, R.bottom);
    InflateRect(&R, -1, -1);
    Frame3D(C, R, clBtnShadow, clBtnHighlight, 2);
    if (AState.Contains(gdFocused)) {
        C->Brush()->SetColor(Color());
        C->Pen()->SetColor(Color());
        C->Rectangle(R.left, R.top, R.right, R.bottom);
        InflateRect(&R, -1, -1);
        C->DrawFocusRect(R);
        InflateRect(&R, -1, -1);
    }
    // The grid's palette is selected and realized in the canvas DC, so PaletteRelativeColor maps
    // to its entry. The old palette is restored in background mode afterwards.
    HPALETTE Old = FPalette ? SelectPalette(C->Handle(), FPalette, FALSE) : nullptr;
    if (FPalette)
        RealizePalette(C->Handle());
    C->Brush()->SetColor(PaletteRelativeColor(Entry));
    C->Pen()->SetColor(PaletteRelativeColor(Entry));
    C->Rectangle(R.left, R.top, R.right, R.bottom);
    if (FPalette)
        SelectPalette(C->Handle(), Old, TRUE);
}

bool TPaletteGrid::SelectCell(int ACol, int ARow)
{
    // Cell 0,0 is always selectable, even for an empty palette, so the grid always has a valid
    // current cell.
    if (ACol == 0 && ARow == 0)
        return true;
    return CellColor(ACol, ARow) != NoTransparentColor;
}

// ---- Published properties ---------------------------------------------------------------------

TW_ENUM(TClipboardViewFormat, "cvDefault", "cvEmpty", "cvUnknown", "cvText", "cvBitmap", "cvMetafile",
        "cvPalette", "cvOemText", "cvPicture", "cvComponent", "cvIcon");

TW_PUBLISH(TCustomClipboardViewer, TScrollBox)
{
    // Routes the four clipboard and size messages to the handlers above.
    Cls.Message(WM_DRAWCLIPBOARD, &TCustomClipboardViewer::WMDrawClipboard);
    Cls.Message(WM_CHANGECBCHAIN, &TCustomClipboardViewer::WMChangeCBChain);
    Cls.Message(WM_DESTROYCLIPBOARD, &TCustomClipboardViewer::WMDestroyClipboard);
    Cls.Message(WM_SIZE, &TCustomClipboardViewer::WMSize);
}

TW_PUBLISH(TClipboardViewer, TCustomClipboardViewer)
{
    Cls.Enum("ViewFormat", &TClipboardViewer::ViewFormat, &TClipboardViewer::SetViewFormat)
        .Default(cvDefault);
    Cls.Event("OnChange", &TClipboardViewer::OnChange);
    Cls.Color("Color", &TControl::Color, &TControl::SetColor).Default(clWindow);
    Cls.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
}

TW_PUBLISH(TPaletteGrid, TDrawGrid)
{
    Cls.Message(WM_SIZE, &TPaletteGrid::WMSize);
}
