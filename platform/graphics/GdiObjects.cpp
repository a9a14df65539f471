// Handles and the objects behind them: the live-object table, stock objects, the fixed system
// colour table, surfaces bound to device contexts, object selection, pens and brushes.
#include "platform/graphics/GdiObjectsPrivate.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace gdi {

namespace {

// Holds the address of every registered object; handles are those addresses, and Lookup accepts a
// handle only while it is in this set. The set is function-local, so it exists before the first
// Register.
std::unordered_set<const void*>& Live()
{
    static std::unordered_set<const void*> Set;
    return Set;
}

// The classic default scheme, $00BBGGRR.
const COLORREF SysColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25: unused
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(16, 132, 208),  // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

// One stock solid brush per system colour, filled by InitStock and indexed like SysColors;
// BrushFromHandle and GetSysColorBrush hand these out.
std::array<TBrush*, COLOR_ENDCOLORS + 1> SysBrushes{};
// Stock objects indexed by the stock-object constants. Fonts other than the system font are filled
// on first request, and an index that nothing builds stays null.
std::array<TObject*, DC_PEN + 1> Stock{};
// A 1x1 black monochrome bitmap, returned by StockMonoBitmap and by CreateBitmapFromImage for a
// null image.
TBitmap* StockBitmap = nullptr;

// Builds an unregistered pen; a width of zero or below becomes 1.
TPen* NewPen(int Style, int Width, COLORREF Color)
{
    auto* P = new TPen;
    P->Style = Style;
    P->Width = std::max(1, Width);
    P->Color = Color;
    return P;
}

// Builds an unregistered solid brush; the other brush kinds start from it and change Style
// afterwards.
TBrush* NewSolidBrush(COLORREF Color)
{
    auto* B = new TBrush;
    B->Style = BS_SOLID;
    B->Color = Color;
    return B;
}

// The Stock flag makes DeleteObject a no-op for the object and stops Release from destroying it.
template <class T> T* MakeStock(T* O)
{
    O->Stock = true;
    Register(O);
    return O;
}

// A stock object; the fonts among them are built on first use: each costs a font match and a
// table of glyphs, and most programs never ask for most of them.
TObject* StockFont(int Index)
{
    struct TSpec {
        int Index;
        const char* Face;
        int Height, Weight;
        BYTE Pitch;
    };
    static const TSpec Specs[] = {
        {SYSTEM_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS},
        {DEVICE_DEFAULT_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS},
        {DEFAULT_GUI_FONT, "MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
        {ANSI_VAR_FONT, "MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS},
        {ANSI_FIXED_FONT, "Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN},
        {OEM_FIXED_FONT, "Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN},
        {SYSTEM_FIXED_FONT, "Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN},
    };
    // Serialises the lazy build, so two first requests for the same font build it only once.
    static std::mutex Lock;
    const std::lock_guard<std::mutex> Hold(Lock);
    // An index already built is returned as it is; an empty index with no entry in Specs stays
    // null.
    if (!Stock[Index])
        for (const TSpec& S : Specs)
            if (S.Index == Index) {
                LOGFONT Lf;
                Lf.lfHeight = S.Height;
                Lf.lfWeight = S.Weight;
                Lf.lfPitchAndFamily = S.Pitch;
                Lf.lfCharSet = ANSI_CHARSET;
                std::strncpy(Lf.lfFaceName, S.Face, LF_FACESIZE - 1);
                // The font is marked stock and registered like the other stock objects.
                Stock[Index] = MakeStock(NewFont(Lf));
            }
    return Stock[Index];
}

void InitStock()
{
    Stock[WHITE_BRUSH] = MakeStock(NewSolidBrush(RGB(255, 255, 255)));
    Stock[LTGRAY_BRUSH] = MakeStock(NewSolidBrush(RGB(192, 192, 192)));
    Stock[GRAY_BRUSH] = MakeStock(NewSolidBrush(RGB(128, 128, 128)));
    Stock[DKGRAY_BRUSH] = MakeStock(NewSolidBrush(RGB(64, 64, 64)));
    Stock[BLACK_BRUSH] = MakeStock(NewSolidBrush(RGB(0, 0, 0)));
    // The null brush is built as a solid one and then given BS_NULL.
    auto* Null = NewSolidBrush(0);
    Null->Style = BS_NULL;
    Stock[NULL_BRUSH] = MakeStock(Null);
    Stock[WHITE_PEN] = MakeStock(NewPen(PS_SOLID, 1, RGB(255, 255, 255)));
    Stock[BLACK_PEN] = MakeStock(NewPen(PS_SOLID, 1, RGB(0, 0, 0)));
    Stock[NULL_PEN] = MakeStock(NewPen(PS_NULL, 1, 0));
    auto* DcBrush = NewSolidBrush(RGB(255, 255, 255));
    // DC_BRUSH and DC_PEN are ordinary stock objects, marked by their own flags.
    DcBrush->DcBrush = true;
    Stock[DC_BRUSH] = MakeStock(DcBrush);
    auto* DcPen = NewPen(PS_SOLID, 1, 0);
    DcPen->DcPen = true;
    Stock[DC_PEN] = MakeStock(DcPen);

    // Every DC starts with the system font; the other stock fonts are built when first asked for.
    StockFont(SYSTEM_FONT);

    // The default palette: the 20 static colours.
    auto* Pal = new TPalette;
    PALETTEENTRY E[20];
    // The first ten and the last ten entries of the system palette, read into one 20-entry array.
    GetSystemPaletteEntries(nullptr, 0, 10, E);
    GetSystemPaletteEntries(nullptr, 246, 10, E + 10);
    Pal->Entries.assign(E, E + 20);
    Stock[DEFAULT_PALETTE] = MakeStock(Pal);

    // One brush per entry of SysColors, including the unused slot 25.
    for (int I = 0; I <= COLOR_ENDCOLORS; ++I)
        SysBrushes[I] = MakeStock(NewSolidBrush(SysColors[I]));

    // The stock bitmap stores RGB32 pixels like every other bitmap here, but reports 1 bit per
    // pixel.
    StockBitmap = new TBitmap;
    StockBitmap->Image = QImage(1, 1, QImage::Format_RGB32);
    StockBitmap->Image.fill(0xFF000000u);
    StockBitmap->Mono = true;
    StockBitmap->BitsPixel = 1;
    MakeStock(StockBitmap);
}

} // namespace

void Destroy(TObject* O)
{
    // The object leaves the live set before it is freed, so its handle stops resolving.
    Live().erase(O);
    delete O;
}

TDc* NewDc()
{
    // Stock objects must exist before ResetDCState selects the default pen, brush, font and
    // palette.
    EnsureInit();
    auto* Dc = new TDc;
    Register(Dc);
    ResetDCState(DcHandle(Dc));
    return Dc;
}

// Adds one selection to each object in the state's five slots, skipping empty ones; ReleaseState
// undoes it.
void RetainState(const TDcState& S)
{
    for (TObject* O :
         {static_cast<TObject*>(S.Pen), static_cast<TObject*>(S.Brush), static_cast<TObject*>(S.Font),
          static_cast<TObject*>(S.Bitmap), static_cast<TObject*>(S.Palette)})
        if (O)
            Retain(O);
}
void ReleaseState(const TDcState& S)
{
    for (TObject* O :
         {static_cast<TObject*>(S.Pen), static_cast<TObject*>(S.Brush), static_cast<TObject*>(S.Font),
          static_cast<TObject*>(S.Bitmap), static_cast<TObject*>(S.Palette)})
        if (O)
            Release(O);
}

// Points a memory DC's drawing target at its selected bitmap's image, or at nothing when no bitmap
// is selected. It also records the DC in the bitmap's SelectedIn, so SelectObject can refuse the
// bitmap to a second DC. Other DCs are left alone.
void BindBitmap(TDc* Dc)
{
    if (!Dc->Memory)
        return;
    Dc->Target = Dc->St.Bitmap ? &Dc->St.Bitmap->Image : nullptr;
    if (Dc->St.Bitmap) {
        Dc->St.Bitmap->SelectedIn = Dc;
    }
}

// ---------------------------------------------------------------------------------------------
// Handle table

TObject* Lookup(const void* Handle)
{
    if (!Handle)
        return nullptr;
    // A deleted or never-registered handle gives null instead of being cast.
    return Live().count(Handle) ? static_cast<TObject*>(const_cast<void*>(Handle)) : nullptr;
}

HGDIOBJ Register(TObject* Object)
{
    Live().insert(Object);
    return HandleOf(Object);
}

void Retain(TObject* Object)
{
    // Each Retain is matched by one Release, in SelectObject's Swap and in RetainState and
    // ReleaseState.
    ++Object->SelectCount;
}

void Release(TObject* Object)
{
    // The count is held at zero on an unmatched Release. The object is destroyed only when
    // deletion was requested while it was selected and it is not stock. Example: a pen selected
    // into two DCs and then deleted survives the first deselection (count 1) and is destroyed by
    // the second.
    if (--Object->SelectCount <= 0) {
        Object->SelectCount = 0;
        if (Object->DeletePending && !Object->Stock)
            Destroy(Object);
    }
}

TDc::~TDc() = default;

void EnsureInit()
{
    static bool Done = false;
    // Done is set before the work, so a call reached again from inside initialisation returns at
    // once instead of recursing.
    if (Done)
        return;
    Done = true;
    // Fonts need a GUI application; a tool or benchmark that draws without one gets a headless one.
    if (!QCoreApplication::instance()) {
        // A platform already chosen through the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps argc and argv by reference, so they are static and outlive it.
        static int Argc = 1;
        static char Name[] = "gdi";
        static char* Argv[] = {Name, nullptr};
        new QGuiApplication(Argc, Argv); // lives as long as the process
    }
    // Qt code that names the classic faces directly (wrapped widgets) gets the same fonts as GDI.
    for (const auto& [Face, Family] : FaceSubstitutes())
        QFont::insertSubstitution(Face, Family);
    // And every Qt widget the layer shows (edits, menus, message and file boxes) is coloured from
    // the one fixed scheme, not from the desktop's theme.
    QGuiApplication::setPalette(ClassicPalette());
    InitStock();
}

TObject* StockObject(int Index)
{
    EnsureInit();
    // Every in-range index goes through StockFont, which returns an object already built or builds
    // a missing stock font.
    return Index >= 0 && Index <= DC_PEN ? StockFont(Index) : nullptr;
}

TBitmap* StockMonoBitmap()
{
    EnsureInit();
    return StockBitmap;
}

// ---------------------------------------------------------------------------------------------
// Colours

QRgb SysRgb(int Index)
{
    // An index out of range gives black.
    COLORREF C = Index >= 0 && Index <= COLOR_ENDCOLORS ? SysColors[Index] : 0;
    return qRgb(GetRValue(C), GetGValue(C), GetBValue(C));
}

COLORREF ResolveColor(const TDc* Dc, COLORREF Color)
{
    // A top byte of 1 marks a palette index in the low 16 bits. It is looked up in the DC's
    // palette or, with no DC or palette, in the default one. Example: 0x01000003 gives entry 3;
    // with the 20-entry default palette, 0x01000014 gives black.
    if ((Color >> 24) == 0x01) {
        const TPalette* Pal =
            Dc && Dc->St.Palette ? Dc->St.Palette : static_cast<TPalette*>(StockObject(DEFAULT_PALETTE));
        const unsigned I = Color & 0xFFFF;
        if (Pal && I < Pal->Entries.size()) {
            const PALETTEENTRY& E = Pal->Entries[I];
            return RGB(E.peRed, E.peGreen, E.peBlue);
        }
        return 0;
    }
    // Any other top byte, such as 2, is dropped, and the low 24 bits are read as RGB.
    return Color & 0x00FFFFFF;
}

QRgb PixelOf(const TDc* Dc, COLORREF Color)
{
    const COLORREF C = ResolveColor(Dc, Color);
    const QRgb P = qRgb(GetRValue(C), GetGValue(C), GetBValue(C));
    // On a monochrome DC the colour is reduced with Mono; with no DC it is used as it is.
    return Dc && Dc->Mono() ? Mono(P) : P;
}

QColor ToQColor(COLORREF Color)
{
    // Without a DC, palette indices resolve against the default palette.
    const COLORREF C = ResolveColor(nullptr, Color);
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}
COLORREF FromQColor(const QColor& Color)
{
    return RGB(Color.red(), Color.green(), Color.blue());
}
QRgb ToQRgb(COLORREF Color)
{
    return PixelOf(nullptr, Color);
}

QPalette ClassicPalette()
{
    // Active and Inactive get the same roles; Disabled sets only the roles below and keeps
    // QPalette's defaults for the rest.
    auto C = [](int I) { return QColor::fromRgb(SysRgb(I)); };
    QPalette P;
    for (auto Group : {QPalette::Active, QPalette::Inactive}) {
        P.setColor(Group, QPalette::Window, C(COLOR_BTNFACE));
        P.setColor(Group, QPalette::WindowText, C(COLOR_WINDOWTEXT));
        P.setColor(Group, QPalette::Base, C(COLOR_WINDOW));
        P.setColor(Group, QPalette::AlternateBase, C(COLOR_BTNFACE));
        P.setColor(Group, QPalette::Text, C(COLOR_WINDOWTEXT));
        P.setColor(Group, QPalette::Button, C(COLOR_BTNFACE));
        P.setColor(Group, QPalette::ButtonText, C(COLOR_BTNTEXT));
        P.setColor(Group, QPalette::Light, C(COLOR_BTNHIGHLIGHT));
        P.setColor(Group, QPalette::Midlight, C(COLOR_3DLIGHT));
        P.setColor(Group, QPalette::Mid, C(COLOR_BTNSHADOW));
        P.setColor(Group, QPalette::Dark, C(COLOR_BTNSHADOW));
        P.setColor(Group, QPalette::Shadow, C(COLOR_3DDKSHADOW));
        P.setColor(Group, QPalette::Highlight, C(COLOR_HIGHLIGHT));
        P.setColor(Group, QPalette::HighlightedText, C(COLOR_HIGHLIGHTTEXT));
        P.setColor(Group, QPalette::ToolTipBase, C(COLOR_INFOBK));
        P.setColor(Group, QPalette::ToolTipText, C(COLOR_INFOTEXT));
        P.setColor(Group, QPalette::PlaceholderText, C(COLOR_GRAYTEXT));
        P.setColor(Group, QPalette::BrightText, C(COLOR_HIGHLIGHTTEXT));
        P.setColor(Group, QPalette::Link, QColor(0, 0, 255));
    }
    P.setColor(QPalette::Disabled, QPalette::Window, C(COLOR_BTNFACE));
    P.setColor(QPalette::Disabled, QPalette::Base, C(COLOR_BTNFACE));
    P.setColor(QPalette::Disabled, QPalette::Button, C(COLOR_BTNFACE));
    for (auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        P.setColor(QPalette::Disabled, Role, C(COLOR_GRAYTEXT));
    P.setColor(QPalette::Disabled, QPalette::Light, C(COLOR_BTNHIGHLIGHT));
    P.setColor(QPalette::Disabled, QPalette::Highlight, C(COLOR_HIGHLIGHT));
    P.setColor(QPalette::Disabled, QPalette::HighlightedText, C(COLOR_HIGHLIGHTTEXT));
    return P;
}

// ---------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------
// GdiSurface

// The raster code works on whole 32-bit pixels; any other layout would be misread.
static bool Drawable(const QImage* Image)
{
    return !Image || Image->format() == QImage::Format_RGB32 ||
           Image->format() == QImage::Format_ARGB32_Premultiplied;
}

HDC CreateImageDC(QImage* Image, QPoint Origin, const QRegion& Clip)
{
    // Images in other formats give a null handle and no DC.
    if (!Drawable(Image))
        return nullptr;
    TDc* Dc = NewDc();
    // The DC keeps the pointer, not a copy of the image.
    Dc->Target = Image;
    Dc->Origin = Origin;
    // An empty Clip leaves the system clip unset.
    if (!Clip.isEmpty())
        Dc->SystemClip = Clip;
    return DcHandle(Dc);
}

void SetDCImage(HDC DC, QImage* Image)
{
    // Ignored for a memory DC, whose target follows its selected bitmap, for an unsupported image
    // format and for an unknown handle.
    if (TDc* Dc = DcOf(DC); Dc && !Dc->Memory && Drawable(Image))
        Dc->Target = Image;
}

void SetDCOrigin(HDC DC, QPoint Origin)
{
    if (TDc* Dc = DcOf(DC))
        Dc->Origin = Origin;
}

void SetDCSystemClip(HDC DC, const QRegion& Clip)
{
    if (TDc* Dc = DcOf(DC)) {
        if (Clip.isEmpty())
            Dc->SystemClip.reset();
        else
            Dc->SystemClip = Clip;
    }
}

void SetDCVisibleRegion(HDC DC, const QRegion& Visible)
{
    // Unlike SetDCSystemClip, an empty region is stored rather than clearing the clip.
    if (TDc* Dc = DcOf(DC))
        Dc->SystemClip = Visible;
}

void ResetDCState(HDC DC)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return;
    // The selected bitmap survives the reset. It is retained first so that releasing the old
    // states cannot destroy it even when its deletion is pending. RetainState then holds it for
    // the new state, and the extra hold is dropped. Example: a count of 1 goes to 2, 1, 2 and back
    // to 1.
    TBitmap* Bitmap = Dc->St.Bitmap;
    if (Bitmap)
        Retain(Bitmap);
    // Saved states are released newest first.
    while (!Dc->Saved.empty()) {
        ReleaseState(Dc->Saved.back());
        Dc->Saved.pop_back();
    }
    ReleaseState(Dc->St);
    Dc->St = TDcState();
    Dc->St.Pen = static_cast<TPen*>(StockObject(BLACK_PEN));
    Dc->St.Brush = static_cast<TBrush*>(StockObject(WHITE_BRUSH));
    Dc->St.Font = static_cast<TFont*>(StockObject(SYSTEM_FONT));
    Dc->St.Palette = static_cast<TPalette*>(StockObject(DEFAULT_PALETTE));
    Dc->St.Bitmap = Bitmap;
    RetainState(Dc->St);
    if (Bitmap)
        Release(Bitmap);
}

HDC CreatePainterDC(QPainter* Painter, const TDeviceCaps& Caps)
{
    TDc* Dc = NewDc();
    Dc->Painter = Painter;
    Dc->Caps = Caps;
    // HasCaps marks that Caps holds the painter's device capabilities.
    Dc->HasCaps = true;
    return DcHandle(Dc);
}

QImage* ImageOf(HDC DC)
{
    TDc* Dc = DcOf(DC);
    return Dc ? Dc->Surface() : nullptr;
}
QPainter* PainterOf(HDC DC)
{
    TDc* Dc = DcOf(DC);
    return Dc ? Dc->Painter : nullptr;
}
QPoint OriginOf(HDC DC)
{
    TDc* Dc = DcOf(DC);
    return Dc ? Dc->Origin : QPoint();
}
QRegion VisibleRegionOf(HDC DC)
{
    TDc* Dc = DcOf(DC);
    return Dc ? ClipRegion(Dc) : QRegion();
}

QImage* BitmapImage(HBITMAP Bitmap)
{
    TBitmap* B = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    return B ? &B->Image : nullptr;
}
bool IsMonochromeBitmap(HBITMAP Bitmap)
{
    TBitmap* B = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    return B && B->Mono;
}

HBITMAP CreateBitmapFromImage(const QImage& Image, bool Monochrome)
{
    EnsureInit();
    // A null image gives the stock monochrome bitmap rather than a new object, so deleting that
    // handle does nothing.
    if (Image.isNull())
        return HandleOf(StockMonoBitmap());
    auto* B = new TBitmap;
    // Stored as RGB32 so that Drawable accepts it; BitsPixel reports 24 for colour bitmaps and 1
    // for monochrome ones.
    B->Image = Image.convertToFormat(QImage::Format_RGB32);
    B->Mono = Monochrome;
    B->BitsPixel = Monochrome ? 1 : 24;
    // For monochrome bitmaps, each pixel is reduced with Mono at creation.
    if (Monochrome)
        for (int Y = 0; Y < B->Image.height(); ++Y) {
            auto* Row = reinterpret_cast<QRgb*>(B->Image.scanLine(Y));
            for (int X = 0; X < B->Image.width(); ++X)
                Row[X] = Mono(Row[X]);
        }
    return Register(B);
}

QRegion QRegionOf(HRGN Region)
{
    TRegion* R = LookupAs<TRegion>(Region, TKind::Region);
    // An unknown handle gives an empty region.
    return R ? R->Rgn : QRegion();
}
HRGN CreateRgnFromQRegion(const QRegion& Region)
{
    auto* R = new TRegion;
    R->Rgn = Region;
    return Register(R);
}

TBrush* BrushFromHandle(HBRUSH Brush)
{
    const auto V = reinterpret_cast<std::uintptr_t>(Brush);
    // Handle values 1..COLOR_ENDCOLORS + 1 are system colour indices plus one, so
    // (HBRUSH)(COLOR_WINDOW + 1) gives the stock brush for COLOR_WINDOW. Any other value must be a
    // registered brush.
    if (V >= 1 && V <= std::uintptr_t(COLOR_ENDCOLORS) + 1) {
        EnsureInit();
        return SysBrushes[V - 1];
    }
    return LookupAs<TBrush>(Brush, TKind::Brush);
}

} // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Objects

HGDIOBJ GetStockObject(int Index)
{
    return HandleOf(StockObject(Index));
}

DWORD GetObjectType(HGDIOBJ Object)
{
    // Unknown handles give 0; pens from ExtCreatePen answer OBJ_EXTPEN, and memory DCs answer
    // OBJ_MEMDC.
    TObject* O = Lookup(Object);
    if (!O)
        return 0;
    switch (O->Kind) {
    case TKind::Pen:
        return static_cast<TPen*>(O)->Extended ? OBJ_EXTPEN : OBJ_PEN;
    case TKind::Brush:
        return OBJ_BRUSH;
    case TKind::Font:
        return OBJ_FONT;
    case TKind::Bitmap:
        return OBJ_BITMAP;
    case TKind::Palette:
        return OBJ_PAL;
    case TKind::Region:
        return OBJ_REGION;
    case TKind::DC:
        return static_cast<TDc*>(O)->Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}
DWORD GetObjectType(HDC DC)
{
    return GetObjectType(reinterpret_cast<HGDIOBJ>(DC));
}

int GetObject(HGDIOBJ Object, int Size, void* Buffer)
{
    TObject* O = Lookup(Object);
    if (!O)
        return 0;
    // With a null Buffer the full size is returned; otherwise at most Size bytes are copied and
    // the copied count is returned, which is 0 when Size is zero or negative.
    auto Out = [&](const void* Data, int Bytes) {
        if (!Buffer)
            return Bytes;
        const int N = std::min(Size, Bytes);
        if (N > 0)
            std::memcpy(Buffer, Data, std::size_t(N));
        return std::max(N, 0);
    };
    switch (O->Kind) {
    case TKind::Pen: {
        auto* P = static_cast<TPen*>(O);
        if (P->Extended) {
            EXTLOGPEN E;
            // Style flags kept by ExtCreatePen are ORed back into the style.
            E.elpPenStyle = DWORD(P->Style) | P->Flags;
            E.elpWidth = DWORD(P->Width);
            E.elpBrushStyle = BS_SOLID;
            E.elpColor = P->Color;
            return Out(&E, int(sizeof E));
        }
        LOGPEN L;
        L.lopnStyle = UINT(P->Style);
        L.lopnWidth.x = P->Width;
        L.lopnColor = P->Color;
        return Out(&L, int(sizeof L));
    }
    case TKind::Brush: {
        auto* B = static_cast<TBrush*>(O);
        LOGBRUSH L;
        L.lbStyle = B->Style;
        L.lbColor = B->Color;
        // lbHatch carries the hatch index for hatched brushes and the stored pattern handle for
        // every other style.
        L.lbHatch = B->Style == BS_HATCHED ? std::uintptr_t(B->Hatch) : B->PatternHandle;
        return Out(&L, int(sizeof L));
    }
    case TKind::Font:
        return Out(&static_cast<TFont*>(O)->Log, int(sizeof(LOGFONT)));
    case TKind::Bitmap: {
        auto* B = static_cast<TBitmap*>(O);
        BITMAP Bm;
        Bm.bmWidth = B->Image.width();
        Bm.bmHeight = B->Image.height();
        Bm.bmBitsPixel = WORD(B->BitsPixel);
        // Rows are rounded up to a 2-byte boundary. Example: width 10 at 1 bit gives (10 + 15) /
        // 16 * 2 = 2 bytes; at 24 bits, (240 + 15) / 16 * 2 = 30 bytes.
        Bm.bmWidthBytes = ((Bm.bmWidth * Bm.bmBitsPixel + 15) / 16) * 2;
        Bm.bmPlanes = 1;
        return Out(&Bm, int(sizeof Bm));
    }
    case TKind::Palette: {
        // Palettes return only their entry count, as a WORD.
        const WORD N = WORD(static_cast<TPalette*>(O)->Entries.size());
        return Out(&N, int(sizeof N));
    }
    // Regions and DCs fill nothing and return 0.
    default:
        return 0;
    }
}

BOOL DeleteObject(HGDIOBJ Object)
{
    TObject* O = Lookup(Object);
    // DCs cannot be deleted here; stock objects report success and stay.
    if (!O || O->Kind == TKind::DC)
        return FALSE;
    if (O->Stock)
        return TRUE;
    // A selected object is only marked. Release destroys it when its last selection ends, and
    // SelectObject refuses it from now on.
    if (O->SelectCount > 0) {
        O->DeletePending = true;
        return TRUE;
    }
    Destroy(O);
    return TRUE;
}

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object)
{
    TDc* Dc = DcOf(DC);
    TObject* O = Lookup(Object);
    // Objects awaiting deletion cannot be selected again.
    if (!Dc || !O || O->DeletePending)
        return nullptr;
    // Retain comes before Release, so reselecting the object already in the slot does not let its
    // count reach zero. Returns the handle of the previous object.
    auto Swap = [&](auto*& Slot) -> HGDIOBJ {
        using T = std::remove_reference_t<decltype(*Slot)>;
        T* Old = Slot;
        Slot = static_cast<T*>(O);
        Retain(O);
        HGDIOBJ Result = HandleOf(Old);
        if (Old)
            Release(Old);
        return Result;
    };
    switch (O->Kind) {
    case TKind::Pen:
        return Swap(Dc->St.Pen);
    case TKind::Brush:
        return Swap(Dc->St.Brush);
    case TKind::Font:
        return Swap(Dc->St.Font);
    case TKind::Palette:
        return Swap(Dc->St.Palette);
    case TKind::Bitmap: {
        auto* B = static_cast<TBitmap*>(O);
        // Bitmaps go only into memory DCs, and a non-stock bitmap already bound to another DC is
        // refused.
        if (!Dc->Memory)
            return nullptr;
        if (!B->Stock && B->SelectedIn && B->SelectedIn != Dc)
            return nullptr;
        // The outgoing bitmap forgets this DC only if it was bound here, so a binding to another
        // DC is left intact.
        if (Dc->St.Bitmap && Dc->St.Bitmap != B) {
            if (Dc->St.Bitmap->SelectedIn == Dc)
                Dc->St.Bitmap->SelectedIn = nullptr;
        }
        HGDIOBJ Old = Swap(Dc->St.Bitmap);
        // Rebinding after the swap points the drawing target at the new bitmap.
        BindBitmap(Dc);
        return Old;
    }
    case TKind::Region:
        // Regions are not held: the result of SelectClipRgn is returned cast to a handle.
        return reinterpret_cast<HGDIOBJ>(std::intptr_t(SelectClipRgn(DC, Object)));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC DC, UINT ObjectType)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return nullptr;
    switch (ObjectType) {
    case OBJ_PEN:
    // Both pen types read the same slot.
    case OBJ_EXTPEN:
        return HandleOf(Dc->St.Pen);
    case OBJ_BRUSH:
        return HandleOf(Dc->St.Brush);
    case OBJ_FONT:
        return HandleOf(Dc->St.Font);
    case OBJ_PAL:
        return HandleOf(Dc->St.Palette);
    case OBJ_BITMAP:
        return Dc->St.Bitmap ? HandleOf(Dc->St.Bitmap) : nullptr;
    default:
        return nullptr;
    }
}

BOOL UnrealizeObject(HGDIOBJ Object)
{
    // Only checks that the handle is live.
    return Lookup(Object) ? TRUE : FALSE;
}

// Drawing is never batched, so there is nothing to flush.
BOOL GdiFlush()
{
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int Style, int Width, COLORREF Color)
{
    EnsureInit();
    // Flag bits above the style are dropped; styles past PS_INSIDEFRAME give a null handle.
    const int S = Style & PS_STYLE_MASK;
    if (S > PS_INSIDEFRAME)
        return nullptr;
    return Register(NewPen(S, Width, Color));
}

HPEN CreatePenIndirect(const LOGPEN* LogPen)
{
    if (!LogPen)
        return nullptr;
    // Only the x member of lopnWidth is used.
    return CreatePen(int(LogPen->lopnStyle), LogPen->lopnWidth.x, LogPen->lopnColor);
}

HPEN ExtCreatePen(DWORD Style, DWORD Width, const LOGBRUSH* Brush, DWORD StyleCount,
                  const DWORD* StyleLengths)
{
    EnsureInit();
    // Cosmetic pens get width 1 whatever Width says. Of the brush, only its colour and a BS_NULL
    // style are used, and the colour is black when Brush is null.
    auto* P = NewPen(int(Style & PS_STYLE_MASK), (Style & PS_TYPE_MASK) == PS_GEOMETRIC ? int(Width) : 1,
                     Brush ? Brush->lbColor : 0);
    P->Extended = true;
    // Every bit outside the style mask, such as the pen type, end cap and join, is kept for
    // GetObject.
    P->Flags = Style & ~DWORD(PS_STYLE_MASK);
    if (Brush && Brush->lbStyle == BS_NULL)
        P->Style = PS_NULL;
    if (P->Style == PS_USERSTYLE && StyleLengths)
        P->UserStyle.assign(StyleLengths, StyleLengths + std::min<DWORD>(StyleCount, 16));
    return Register(P);
}

HBRUSH CreateSolidBrush(COLORREF Color)
{
    EnsureInit();
    return Register(NewSolidBrush(Color));
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color)
{
    // Hatch indices outside HS_HORIZONTAL..HS_DIAGCROSS give a null handle.
    if (Hatch < HS_HORIZONTAL || Hatch > HS_DIAGCROSS)
        return nullptr;
    EnsureInit();
    auto* B = NewSolidBrush(Color);
    B->Style = BS_HATCHED;
    B->Hatch = Hatch;
    return Register(B);
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap)
{
    TBitmap* Bm = LookupAs<TBitmap>(Bitmap, TKind::Bitmap);
    if (!Bm)
        return nullptr;
    auto* B = new TBrush;
    B->Style = BS_PATTERN;
    // The image is copied, so later drawing into the bitmap does not change the brush; the bitmap
    // handle is kept for GetObject to report.
    B->Pattern = Bm->Image.copy();
    B->PatternMono = Bm->Mono;
    B->PatternHandle = reinterpret_cast<std::uintptr_t>(Bitmap);
    return Register(B);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* LogBrush)
{
    if (!LogBrush)
        return nullptr;
    switch (LogBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(LogBrush->lbColor);
    case BS_NULL: {
        EnsureInit();
        auto* B = NewSolidBrush(LogBrush->lbColor);
        B->Style = BS_NULL;
        return Register(B);
    }
    case BS_HATCHED:
        return CreateHatchBrush(int(LogBrush->lbHatch), LogBrush->lbColor);
    case BS_PATTERN:
    // For the pattern styles lbHatch carries a bitmap handle, and for the DIB styles a pointer to
    // packed DIB data.
    case BS_PATTERN8X8:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(LogBrush->lbHatch));
    case BS_DIBPATTERNPT:
    case BS_DIBPATTERN8X8:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(LogBrush->lbHatch), DIB_RGB_COLORS);
    default:
        return nullptr;
    }
}

BOOL SetBrushOrgEx(HDC DC, int X, int Y, POINT* Old)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return FALSE;
    if (Old)
        *Old = Dc->St.BrushOrg;
    // Old receives the previous origin when it is non-null.
    Dc->St.BrushOrg = POINT{X, Y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC DC, POINT* Org)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || !Org)
        return FALSE;
    *Org = Dc->St.BrushOrg;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// System colours

DWORD GetSysColor(int Index)
{
    // Out-of-range indices give 0, which is black.
    return Index >= 0 && Index <= COLOR_ENDCOLORS ? SysColors[Index] : 0;
}

HBRUSH GetSysColorBrush(int Index)
{
    EnsureInit();
    // Returns the stock brushes built by InitStock, so DeleteObject on them does nothing.
    return Index >= 0 && Index <= COLOR_ENDCOLORS ? HandleOf(SysBrushes[Index]) : nullptr;
}
