// Device contexts: their attributes, creating and deleting them, saving and restoring their
// state, and what they tell of their device.
#include "platform/graphics/GdiObjectsPrivate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi {

namespace {

// The fixed screen of the window model until it learns the real display (SetScreenSize).
int ScreenWidth = 1024;
int ScreenHeight = 768;

} // namespace

void SetScreenSize(int Width, int Height)
{
    // A size with a zero or negative side is ignored, keeping the previous screen.
    if (Width > 0 && Height > 0) {
        ScreenWidth = Width;
        ScreenHeight = Height;
    }
}

int DpiX(const TDc* Dc)
{
    // A context without device capabilities is taken as 96 dots per inch.
    return Dc->HasCaps ? Dc->Caps.DpiX : 96;
}
int DpiY(const TDc* Dc)
{
    return Dc->HasCaps ? Dc->Caps.DpiY : 96;
}

} // namespace gdi

using namespace gdi;

// Generates a Set/Get pair for one field of the context's current state: Set stores the new value
// and answers the old, Get answers the value, and a handle that is not a context answers Fail from
// both and changes nothing. The field lives in St, so SaveDC and RestoreDC carry it.
#define TW_DC_ATTR(Type, Name, Field, Fail)                                                                  \
    Type Set##Name(HDC DC, Type Value)                                                                       \
    {                                                                                                        \
        TDc* Dc = DcOf(DC);                                                                                  \
        if (!Dc)                                                                                             \
            return Fail;                                                                                     \
        Type Old = Dc->St.Field;                                                                             \
        Dc->St.Field = Value;                                                                                \
        return Old;                                                                                          \
    }                                                                                                        \
    Type Get##Name(HDC DC)                                                                                   \
    {                                                                                                        \
        TDc* Dc = DcOf(DC);                                                                                  \
        return Dc ? Type(Dc->St.Field) : Type(Fail);                                                         \
    }

// The four colours answer CLR_INVALID on a bad handle; the character spacing answers
// int(0x80000000), the most negative 32-bit int, since 0 is a valid spacing.
TW_DC_ATTR(COLORREF, DCBrushColor, DcBrushColor, CLR_INVALID)
TW_DC_ATTR(COLORREF, DCPenColor, DcPenColor, CLR_INVALID)
TW_DC_ATTR(COLORREF, BkColor, BkColor, CLR_INVALID)
TW_DC_ATTR(COLORREF, TextColor, TextColor, CLR_INVALID)
TW_DC_ATTR(int, TextCharacterExtra, CharExtra, int(0x80000000))

namespace {

// A drawing mode of the state: a valid one replaces the old, which is answered; 0 for a bad
// context or mode.
int SwapMode(HDC DC, int TDcState::*Field, int Mode, bool Valid)
{
    // Field is a pointer to member, so one function serves every mode held in TDcState.
    TDc* Dc = DcOf(DC);
    if (!Dc || !Valid)
        return 0;
    // The swap stores the new mode and leaves the old one in Mode, which is answered: setting
    // TRANSPARENT over OPAQUE answers OPAQUE.
    std::swap(Dc->St.*Field, Mode);
    return Mode;
}
int ModeOf(HDC DC, int TDcState::*Field)
{
    TDc* Dc = DcOf(DC);
    // A bad handle reads as mode 0.
    return Dc ? Dc->St.*Field : 0;
}

} // namespace

int SetBkMode(HDC DC, int Mode)
{
    return SwapMode(DC, &TDcState::BkMode, Mode, Mode == OPAQUE || Mode == TRANSPARENT);
}
int GetBkMode(HDC DC)
{
    return ModeOf(DC, &TDcState::BkMode);
}
UINT SetTextAlign(HDC DC, UINT Align)
{
    // Unlike the modes, any alignment value is stored; only a bad handle answers GDI_ERROR_ALIGN.
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return GDI_ERROR_ALIGN;
    std::swap(Dc->St.TextAlign, Align);
    return Align;
}
UINT GetTextAlign(HDC DC)
{
    TDc* Dc = DcOf(DC);
    return Dc ? Dc->St.TextAlign : GDI_ERROR_ALIGN;
}
int SetROP2(HDC DC, int Mode)
{
    // Only codes from R2_BLACK through R2_WHITE are taken; anything else answers 0 and keeps the
    // current mode.
    return SwapMode(DC, &TDcState::Rop2, Mode, Mode >= R2_BLACK && Mode <= R2_WHITE);
}
int GetROP2(HDC DC)
{
    return ModeOf(DC, &TDcState::Rop2);
}
int SetStretchBltMode(HDC DC, int Mode)
{
    return SwapMode(DC, &TDcState::StretchMode, Mode, Mode >= BLACKONWHITE && Mode <= HALFTONE);
}
int GetStretchBltMode(HDC DC)
{
    return ModeOf(DC, &TDcState::StretchMode);
}
int SetPolyFillMode(HDC DC, int Mode)
{
    return SwapMode(DC, &TDcState::PolyFillMode, Mode, Mode == ALTERNATE || Mode == WINDING);
}
int GetPolyFillMode(HDC DC)
{
    return ModeOf(DC, &TDcState::PolyFillMode);
}
int SetArcDirection(HDC DC, int Direction)
{
    return SwapMode(DC, &TDcState::ArcDirection, Direction,
                    Direction == AD_CLOCKWISE || Direction == AD_COUNTERCLOCKWISE);
}
int GetArcDirection(HDC DC)
{
    return ModeOf(DC, &TDcState::ArcDirection);
}
BOOL SetTextJustification(HDC DC, int Extra, int Breaks)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return FALSE;
    // With no breaks the extra space is dropped: Extra 10 with Breaks 0 stores 0 and 0, and a
    // negative Breaks is clamped to 0 the same way.
    Dc->St.JustifyExtra = Breaks > 0 ? Extra : 0;
    Dc->St.JustifyBreaks = std::max(Breaks, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Device contexts

HDC CreateCompatibleDC(HDC DC)
{
    // A null DC makes a context based on the screen; a non-null handle that is not a context
    // fails.
    TDc* Src = DC ? DcOf(DC) : nullptr;
    if (DC && !Src)
        return nullptr;
    TDc* Dc = NewDc();
    Dc->Memory = true;
    // Capabilities are copied only from a source that has them, so a memory context made from a
    // printer context answers that device's values in GetDeviceCaps.
    if (Src && Src->HasCaps) {
        Dc->Caps = Src->Caps;
        Dc->HasCaps = true;
    }
    // Each new memory context starts with the stock mono bitmap selected; its state holds a
    // reference to it, which ReleaseState drops when the context is deleted.
    Dc->St.Bitmap = StockMonoBitmap();
    Retain(Dc->St.Bitmap);
    BindBitmap(Dc);
    return DcHandle(Dc);
}

HDC CreateDC(const char* Driver, const char*, const char*, const void*)
{
    // Only the display driver name, compared without case, is accepted; the device, output and
    // initialisation data are ignored, and the context made is for information only.
    if (!Driver || qstricmp(Driver, "DISPLAY") != 0)
        return nullptr;
    TDc* Dc = NewDc();
    Dc->InfoOnly = true;
    return DcHandle(Dc);
}
HDC CreateIC(const char* Driver, const char* Device, const char* Output, const void* InitData)
{
    // Information contexts are made exactly as CreateDC makes them.
    return CreateDC(Driver, Device, Output, InitData);
}

BOOL DeleteDC(HDC DC)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return FALSE;
    // The bitmap forgets this context before it is destroyed, so it is not left pointing at a
    // deleted context.
    if (Dc->St.Bitmap && Dc->St.Bitmap->SelectedIn == Dc)
        Dc->St.Bitmap->SelectedIn = nullptr;
    // Each saved state holds its own references, so all of them are released as well as the
    // current one.
    for (const TDcState& S : Dc->Saved)
        ReleaseState(S);
    ReleaseState(Dc->St);
    Destroy(Dc);
    return TRUE;
}

int SaveDC(HDC DC)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return 0;
    // The saved copy shares the current state's objects, so their references are taken again; the
    // answer is the new depth, 1 for the first save.
    Dc->Saved.push_back(Dc->St);
    RetainState(Dc->St);
    return int(Dc->Saved.size());
}

BOOL RestoreDC(HDC DC, int Level)
{
    TDc* Dc = DcOf(DC);
    if (!Dc || Level == 0)
        return FALSE;
    const int Count = int(Dc->Saved.size());
    // A negative Level counts back from the newest save: with 3 saves, -1 means level 3 and -3
    // level 1. Level 0 and anything outside 1..Count fail with nothing changed.
    const int Target = Level > 0 ? Level : Count + 1 + Level;
    if (Target < 1 || Target > Count)
        return FALSE;
    // Saves newer than the target are dropped with their references.
    while (int(Dc->Saved.size()) > Target) {
        ReleaseState(Dc->Saved.back());
        Dc->Saved.pop_back();
    }
    // The bitmap in use is kept aside so it can be unlinked if the restored state selects another.
    TBitmap* OldBitmap = Dc->St.Bitmap;
    ReleaseState(Dc->St); // the saved copy's references move into the current state
    Dc->St = Dc->Saved.back();
    Dc->Saved.pop_back();
    if (OldBitmap && OldBitmap != Dc->St.Bitmap && OldBitmap->SelectedIn == Dc)
        OldBitmap->SelectedIn = nullptr;
    // BindBitmap runs again as the restored state may name a different bitmap.
    BindBitmap(Dc);
    return TRUE;
}

int GetDeviceCaps(HDC DC, int Index)
{
    EnsureInit();
    TDc* Dc = DC ? DcOf(DC) : nullptr;
    // Printer here means any context carrying device capabilities, including a memory context that
    // copied them; all others describe the screen.
    const bool Printer = Dc && Dc->HasCaps;
    const int Width = Printer ? Dc->Caps.Width : ScreenWidth;
    const int Height = Printer ? Dc->Caps.Height : ScreenHeight;
    const int Dx = Printer ? Dc->Caps.DpiX : 96, Dy = Printer ? Dc->Caps.DpiY : 96;
    // A mono context reports 1 bit whatever its device.
    const int Bits = Dc && Dc->Mono() ? 1 : (Printer ? Dc->Caps.BitsPixel : 24);
    switch (Index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return Printer ? Dc->Caps.Technology : DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres from pixels and dots per inch: the default 1024-pixel screen at 96 dpi gives
        // 1024 * 25.4 / 96 = 270.9, rounded to 271.
        return int(std::lround(Width * 25.4 / Dx));
    case VERTSIZE:
        return int(std::lround(Height * 25.4 / Dy));
    case HORZRES:
        return Width;
    case VERTRES:
        return Height;
    case DESKTOPHORZRES:
        return Printer ? Width : ScreenWidth;
    case DESKTOPVERTRES:
        return Printer ? Height : ScreenHeight;
    case BITSPIXEL:
        return Bits;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case NUMMARKERS:
        return 0;
    case NUMFONTS:
        return 0;
    case NUMCOLORS:
        // Only a 1-bit context gives a colour count, 2; deeper ones answer -1.
        return Bits == 1 ? 2 : -1;
    case PDEVICESIZE:
        return 0;
    case CURVECAPS:
        return 0xFF;
    case LINECAPS:
        return 0xFE;
    case POLYGONALCAPS:
        return 0xFF;
    case TEXTCAPS:
        return 0x7807;
    case CLIPCAPS:
        return 1;
    case RASTERCAPS:
        // Banding is reported only for contexts with device capabilities.
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | (Printer ? RC_BANDING : 0);
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
        return Dx;
    case LOGPIXELSY:
        return Dy;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 20;
    case COLORRES:
        return Bits == 1 ? 1 : 24;
    case PHYSICALWIDTH:
        // A printer with no physical width recorded answers its printable width; the screen
        // answers 0.
        return Printer ? (Dc->Caps.PhysicalWidth ? Dc->Caps.PhysicalWidth : Width) : 0;
    case PHYSICALHEIGHT:
        return Printer ? (Dc->Caps.PhysicalHeight ? Dc->Caps.PhysicalHeight : Height) : 0;
    case PHYSICALOFFSETX:
        return Printer ? Dc->Caps.OffsetX : 0;
    case PHYSICALOFFSETY:
        return Printer ? Dc->Caps.OffsetY : 0;
    case SCALINGFACTORX:
    case SCALINGFACTORY:
        return 0;
    case VREFRESH:
        return Printer ? 0 : 60;
    case BLTALIGNMENT:
        return 0;
    default:
        return 0;
    }
}
