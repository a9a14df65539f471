// Logical palettes and the system palette.
#include "platform/graphics/GdiObjectsPrivate.h"


using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(const LOGPALETTE* LogPalette)
{
    // Rejects a null pointer, an empty palette and more than 1024 entries. ResizePalette enforces
    // the same 1 to 1024 range, so a palette never grows past it.
    if (!LogPalette || LogPalette->palNumEntries == 0 || LogPalette->palNumEntries > 1024)
        return nullptr;
    EnsureInit();
    auto* P = new TPalette;
    P->Entries.assign(LogPalette->palPalEntry, LogPalette->palPalEntry + LogPalette->palNumEntries);
    return Register(P);
}

// The device context is ignored. The palette always gets the 256 entries that
// GetSystemPaletteEntries below generates.
HPALETTE CreateHalftonePalette(HDC)
{
    EnsureInit();
    auto* P = new TPalette;
    P->Entries.resize(256);
    GetSystemPaletteEntries(nullptr, 0, 256, P->Entries.data());
    return Register(P);
}

UINT GetPaletteEntries(HPALETTE Palette, UINT Start, UINT Count, PALETTEENTRY* Entries)
{
    TPalette* P = LookupAs<TPalette>(Palette, TKind::Palette);
    if (!P)
        return 0;
    // A null buffer turns the call into a size query: it returns the palette's entry count and
    // ignores Start and Count.
    if (!Entries)
        return UINT(P->Entries.size());
    // Copying stops at Count or at the palette's end, whichever comes first, and returns the
    // number copied. For example, a 16-entry palette with Start 10 and Count 10 copies 6.
    UINT N = 0;
    for (; N < Count && Start + N < P->Entries.size(); ++N)
        Entries[N] = P->Entries[Start + N];
    return N;
}

UINT SetPaletteEntries(HPALETTE Palette, UINT Start, UINT Count, const PALETTEENTRY* Entries)
{
    TPalette* P = LookupAs<TPalette>(Palette, TKind::Palette);
    // Stock palettes are never written. Like a null buffer or a bad handle, they report 0 entries
    // set.
    if (!P || !Entries || P->Stock)
        return 0;
    UINT N = 0;
    for (; N < Count && Start + N < P->Entries.size(); ++N)
        P->Entries[Start + N] = Entries[N];
    return N;
}

BOOL ResizePalette(HPALETTE Palette, UINT Count)
{
    TPalette* P = LookupAs<TPalette>(Palette, TKind::Palette);
    if (!P || P->Stock || Count == 0 || Count > 1024)
        return FALSE;
    // Growing adds zero-initialised entries at the end, and shrinking drops the tail. Existing
    // indices keep their colours.
    P->Entries.resize(Count);
    return TRUE;
}

BOOL AnimatePalette(HPALETTE Palette, UINT Start, UINT Count, const PALETTEENTRY* Entries)
{
    TPalette* P = LookupAs<TPalette>(Palette, TKind::Palette);
    if (!P || !Entries)
        return FALSE;
    // Only entries whose current flags carry PC_RESERVED are replaced. Entries[N] is read by
    // offset from Start. The call returns TRUE even when no entry was reserved.
    for (UINT N = 0; N < Count && Start + N < P->Entries.size(); ++N)
        if (P->Entries[Start + N].peFlags & PC_RESERVED)
            P->Entries[Start + N] = Entries[N];
    return TRUE;
}

UINT GetSystemPaletteEntries(HDC, UINT Start, UINT Count, PALETTEENTRY* Entries)
{
    static const BYTE Low[10][3] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}};
    static const BYTE High[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                     {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                     {0, 255, 255},   {255, 255, 255}};
    // With no buffer the count is always 256, whatever Start and Count say.
    if (!Entries)
        return 256;
    UINT N = 0;
    for (; N < Count && Start + N < 256; ++N) {
        const UINT I = Start + N;
        PALETTEENTRY E;
        // Indices 0 to 9 come from Low and 246 to 255 from High. 10 to 225 form the colour cube
        // and 226 to 245 are grays.
        if (I < 10) {
            E = PALETTEENTRY{Low[I][0], Low[I][1], Low[I][2], 0};
        } else if (I >= 246) {
            E = PALETTEENTRY{High[I - 246][0], High[I - 246][1], High[I - 246][2], 0};
        } else if (I - 10 < 216) {
            // The middle holds a 6x6x6 colour cube, then grays.
            const UINT C = I - 10;
            // For example, I = 53 gives C = 43. Red is (43 / 36) * 51 = 51, green is ((43 / 6) %
            // 6) * 51 = 51 and blue is (43 % 6) * 51 = 51.
            E = PALETTEENTRY{BYTE((C / 36) * 51), BYTE(((C / 6) % 6) * 51), BYTE((C % 6) * 51), 0};
        } else {
            // The 20 grays step by 12: I = 226 gives 8 and I = 245 gives 236.
            const BYTE G = BYTE((I - 226) * 12 + 8);
            E = PALETTEENTRY{G, G, G, 0};
        }
        Entries[N] = E;
    }
    return N;
}

HPALETTE SelectPalette(HDC DC, HPALETTE Palette, BOOL)
{
    TDc* Dc = DcOf(DC);
    TPalette* P = LookupAs<TPalette>(Palette, TKind::Palette);
    // Both handles are checked first, so a handle of another kind yields null instead of reaching
    // SelectObject. The force-background flag is ignored.
    if (!Dc || !P)
        return nullptr;
    return SelectObject(DC, Palette);
}

UINT RealizePalette(HDC DC)
{
    // Nothing is mapped: a valid DC always reports 0 entries realised, and any other handle
    // reports GDI_ERROR.
    return DcOf(DC) ? 0 : UINT(GDI_ERROR);
}

UINT GetNearestPaletteIndex(HPALETTE Palette, COLORREF Color)
{
    TPalette* P = LookupAs<TPalette>(Palette, TKind::Palette);
    if (!P || P->Entries.empty())
        return CLR_INVALID;
    const COLORREF C = ResolveColor(nullptr, Color);
    UINT Best = 0;
    // -1 marks "no candidate yet", so the first entry always wins. The strict < keeps the lowest
    // index on ties. The largest distance is 3 * 255 * 255 = 195075, which fits a long.
    long BestD = -1;
    for (UINT I = 0; I < P->Entries.size(); ++I) {
        const PALETTEENTRY& E = P->Entries[I];
        const long Dr = long(E.peRed) - GetRValue(C), Dg = long(E.peGreen) - GetGValue(C),
                   Db = long(E.peBlue) - GetBValue(C);
        const long D = Dr * Dr + Dg * Dg + Db * Db;
        if (BestD < 0 || D < BestD) {
            BestD = D;
            Best = I;
        }
    }
    return Best;
}

COLORREF GetNearestColor(HDC DC, COLORREF Color)
{
    TDc* Dc = DcOf(DC);
    if (!Dc)
        return CLR_INVALID;
    // The nearest colour is whatever PixelOf makes of Color for this DC, returned as a COLORREF.
    return RgbToColorRef(PixelOf(Dc, Color));
}

UINT GetSystemPaletteUse(HDC DC)
{
    // A valid DC always reports static use. The setter ignores the requested value and reports the
    // same.
    return DcOf(DC) ? SYSPAL_STATIC : SYSPAL_ERROR;
}
UINT SetSystemPaletteUse(HDC DC, UINT)
{
    return DcOf(DC) ? SYSPAL_STATIC : SYSPAL_ERROR;
}
