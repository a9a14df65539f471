/*
 * Emulates the Win32 clipboard calls on top of Qt's desktop clipboard, and builds TClipboard on
 * those calls. All state lives in one process-wide TClipState. Between OpenClipboard and
 * CloseClipboard, writes collect in a pending QMimeData, reads see that pending data first, and
 * CloseClipboard publishes it. Text, bitmap, palette and file formats map to Qt text, an image, a
 * private palette type and local URLs, and registered names map to MIME types in both directions.
 * TClipboard counts nested openings and empties the clipboard once before its first write.
 */
#include "platform/app/Clipbrd.h"

#include "platform/app/Application.h"
#include "platform/app/ShellApi.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Controls.h"
#include "platform/qt/GdiSurface.h"
#include "platform/qt/ShellPrivate.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Registered formats are numbered from here plus their index in Names. With the cap in
// FormatOfName, the last possible number is 0xFFFE.
constexpr UINT FirstRegistered = 0xC000;
// Palette entries travel under this private type as raw entry bytes.
const char* const PaletteMime = "application/x-tw-palette";
// Registered names that are not desktop types travel under this prefix, with the name
// percent-encoded.
const char* const RegisteredPrefix = "application/x-tw-format.";

// Process-wide clipboard state shared by all calls. Open and OpenWnd describe the current opening,
// and Owner is the window that last emptied the clipboard.
struct TClipState {
    bool Open = false;
    HWND OpenWnd = nullptr;
    HWND Owner = nullptr;
    // What this opening changes, handed to the desktop on close.
    std::unique_ptr<QMimeData> Pending;
    // Objects given to SetClipboardData (freed on close) and handles given out by
    // GetClipboardData (freed on close or the next change).
    std::vector<HGLOBAL> OwnedBlocks;
    std::vector<HGDIOBJ> OwnedObjects;
    std::vector<HGLOBAL> HandedBlocks;
    std::vector<HGDIOBJ> HandedObjects;
    // Only one viewer is tracked, and it hears WM_DRAWCLIPBOARD on every change.
    HWND Viewer = nullptr;
    std::vector<std::string> Names; // registered format FirstRegistered + i
    // Connected means dataChanged is hooked. SelfChange marks this program's own publish so it is
    // not read as a takeover.
    bool Connected = false;
    bool SelfChange = false;
};

TClipState& State()
{
    // Allocated once and never freed here, so it stays usable during static destruction.
    static auto* S = new TClipState;
    return *S;
}

QClipboard* SystemClipboard()
{
    // Without a Qt application object there is no desktop clipboard, and callers then see nothing.
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

void FreeHanded()
{
    TClipState& S = State();
    for (HGLOBAL B : S.HandedBlocks)
        GlobalFree(B);
    for (HGDIOBJ O : S.HandedObjects)
        DeleteObject(O);
    S.HandedBlocks.clear();
    S.HandedObjects.clear();
}

void FreeOwned()
{
    TClipState& S = State();
    for (HGLOBAL B : S.OwnedBlocks)
        GlobalFree(B);
    for (HGDIOBJ O : S.OwnedObjects)
        DeleteObject(O);
    S.OwnedBlocks.clear();
    S.OwnedObjects.clear();
}

void ClipboardChanged()
{
    TClipState& S = State();
    // Any change, including this program's own, frees the handles earlier handed out by
    // GetClipboardData.
    FreeHanded();
    // Ownership is lost only when another program changed the clipboard, and the old owner is then
    // told with WM_DESTROYCLIPBOARD.
    if (!S.SelfChange && S.Owner) {
        // Another program took the clipboard over.
        HWND Old = S.Owner;
        S.Owner = nullptr;
        if (IsWindow(Old))
            SendMessage(Old, WM_DESTROYCLIPBOARD, 0, 0);
    }
    if (S.Viewer && IsWindow(S.Viewer))
        SendMessage(S.Viewer, WM_DRAWCLIPBOARD, 0, 0);
}

void EnsureConnected()
{
    TClipState& S = State();
    // The connection is made once, and only after a Qt application exists; earlier calls try again
    // later.
    if (S.Connected)
        return;
    QClipboard* C = SystemClipboard();
    if (!C)
        return;
    S.Connected = true;
    QObject::connect(C, &QClipboard::dataChanged, C, [] { ClipboardChanged(); });
}

std::string ToLower(std::string S)
{
    for (char& C : S)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return S;
}

UINT FormatOfName(const std::string& Name, bool Add)
{
    TClipState& S = State();
    // Names match regardless of ASCII case, so "Foo" and "FOO" get the same number and the first
    // spelling is kept. The first name gets 0xC000, the next 0xC001.
    const std::string Key = ToLower(Name);
    for (std::size_t I = 0; I < S.Names.size(); ++I)
        if (ToLower(S.Names[I]) == Key)
            return FirstRegistered + static_cast<UINT>(I);
    // When Add is false, or the table is full, an unknown name gets 0.
    if (!Add || S.Names.size() >= 0x3FFF)
        return 0;
    S.Names.push_back(Name);
    return FirstRegistered + static_cast<UINT>(S.Names.size() - 1);
}

// A format name that is itself a desktop data type ("application/x-foo") travels under that type,
// so data other programs offer can be read and data of that type reaches them.
bool IsDesktopType(const std::string& Name)
{
    return Name.find('/') != std::string::npos;
}

QString MimeOf(UINT Format)
{
    const TClipState& S = State();
    // Numbers outside the registered range give an empty type, which callers treat as unsupported.
    if (Format < FirstRegistered || Format - FirstRegistered >= S.Names.size())
        return QString();
    const std::string& Name = S.Names[Format - FirstRegistered];
    if (IsDesktopType(Name))
        return QString::fromStdString(Name);
    // For example, "Platform Component" becomes the prefix followed by Platform%20Component.
    return QString::fromLatin1(RegisteredPrefix) +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(Name.c_str())));
}

// Whether a desktop data type on the clipboard is one of the standard formats already (text,
// bitmap, files, palette) or the desktop's own bookkeeping (TARGETS, TIMESTAMP: no "/").
bool CoveredByStandardFormat(const QString& Mime, const QMimeData* M)
{
    // Types with no slash are the desktop's bookkeeping and are never offered as formats.
    if (!Mime.contains(QLatin1Char('/')) || Mime == QLatin1String(PaletteMime) ||
        Mime == QLatin1String("application/x-qt-image"))
        return true;
    if (M->hasText() && Mime.startsWith(QLatin1String("text/plain")))
        return true;
    if (M->hasUrls() && Mime == QLatin1String("text/uri-list"))
        return true;
    return M->hasImage() && Mime.startsWith(QLatin1String("image/"));
}

// The registered format a MIME type carries: the names other copies of the program put, and any
// other type of data another program offers, registered under the type's own name.
UINT FormatOfMime(const QString& Mime, const QMimeData* M)
{
    const QString Prefix = QString::fromLatin1(RegisteredPrefix);
    // A foreign type that no standard format covers is registered on the fly under its own name,
    // so it can be listed and read.
    if (!Mime.startsWith(Prefix))
        return CoveredByStandardFormat(Mime, M) ? 0 : FormatOfName(Mime.toStdString(), true);
    const QString Name = QUrl::fromPercentEncoding(Mime.mid(Prefix.size()).toLatin1());
    // A prefix with no name after it is ignored.
    if (Name.isEmpty())
        return 0;
    return FormatOfName(Name.toStdString(), true);
}

// What the clipboard holds as this program sees it: the opening's own changes first.
const QMimeData* Current()
{
    TClipState& S = State();
    // During an opening that has written something, reads see the pending data instead of the
    // desktop's.
    if (S.Open && S.Pending)
        return S.Pending.get();
    QClipboard* C = SystemClipboard();
    return C ? C->mimeData() : nullptr;
}

std::vector<UINT> FormatsOf(const QMimeData* M)
{
    std::vector<UINT> F;
    if (!M)
        return F;
    // The order matters because EnumClipboardFormats walks this list: text formats first, then
    // bitmap, palette, registered formats without duplicates, and the file list last.
    if (M->hasText()) {
        F.push_back(CF_TEXT);
        F.push_back(CF_OEMTEXT);
        F.push_back(CF_UNICODETEXT);
    }
    if (M->hasImage())
        F.push_back(CF_BITMAP);
    if (M->hasFormat(QString::fromLatin1(PaletteMime)))
        F.push_back(CF_PALETTE);
    for (const QString& Mime : M->formats())
        if (UINT R = FormatOfMime(Mime, M))
            if (std::find(F.begin(), F.end(), R) == F.end())
                F.push_back(R);
    if (M->hasUrls()) {
        // CF_HDROP is listed once when at least one URL is a local file; remote URLs alone do not
        // count.
        for (const QUrl& U : M->urls())
            if (U.isLocalFile()) {
                F.push_back(CF_HDROP);
                break;
            }
    }
    return F;
}

// Lines as the programs see them: every break CR LF.
std::string ToCrLf(const QString& Text)
{
    // For example, "a\nb\r\nc\rd" becomes "a\r\nb\r\nc\r\nd", and an existing CR LF pair is not
    // doubled.
    const std::string In = Text.toStdString();
    std::string Out;
    Out.reserve(In.size() + In.size() / 16);
    for (std::size_t I = 0; I < In.size(); ++I) {
        const char C = In[I];
        if (C == '\r') {
            Out += "\r\n";
            if (I + 1 < In.size() && In[I + 1] == '\n')
                ++I;
        } else if (C == '\n') {
            Out += "\r\n";
        } else {
            Out += C;
        }
    }
    return Out;
}

// ... and as the desktop expects them: LF.
QString ToDesktopText(const std::string& Text)
{
    // For example, "a\r\nb\rc" becomes "a\nb\nc", and a lone LF is kept as it is.
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\r') {
            Out += '\n';
            if (I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
        } else {
            Out += Text[I];
        }
    }
    // The resulting bytes are read as UTF-8.
    return QString::fromUtf8(Out.data(), static_cast<qsizetype>(Out.size()));
}

std::unique_ptr<QMimeData> CopyOf(const QMimeData* M)
{
    auto Copy = std::make_unique<QMimeData>();
    if (!M)
        return Copy;
    for (const QString& F : M->formats()) {
        // Qt's internal image type is skipped, because the image is copied through setImageData
        // instead.
        if (F == QLatin1String("application/x-qt-image"))
            continue;
        Copy->setData(F, M->data(F));
    }
    if (M->hasImage())
        Copy->setImageData(M->imageData());
    return Copy;
}

QMimeData* PendingData()
{
    TClipState& S = State();
    // Pending starts as a copy of the desktop data, so a write without EmptyClipboard adds a
    // format and keeps the others.
    if (!S.Pending)
        S.Pending = CopyOf(SystemClipboard() ? SystemClipboard()->mimeData() : nullptr);
    return S.Pending.get();
}

std::string PaletteBytes(HPALETTE Palette)
{
    WORD Count = 0;
    // GetObject on a palette fills a WORD with its entry count; a missing or empty palette gives
    // no bytes.
    if (!Palette || GetObject(Palette, sizeof Count, &Count) <= 0 || Count == 0)
        return {};
    std::vector<PALETTEENTRY> Entries(Count);
    const UINT Got = GetPaletteEntries(Palette, 0, Count, Entries.data());
    // Only the entries actually read are kept.
    return std::string(reinterpret_cast<const char*>(Entries.data()), Got * sizeof(PALETTEENTRY));
}

HPALETTE PaletteFromBytes(const QByteArray& Bytes)
{
    // At most 256 entries are rebuilt, and a trailing partial entry is dropped, so 10 bytes of
    // 4-byte entries give 2 entries.
    const std::size_t Count = std::min<std::size_t>(std::size_t(Bytes.size()) / sizeof(PALETTEENTRY), 256);
    if (Count == 0)
        return nullptr;
    std::vector<char> Buffer(sizeof(LOGPALETTE) + Count * sizeof(PALETTEENTRY), 0);
    auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = static_cast<WORD>(Count);
    std::memcpy(Log->palPalEntry, Bytes.constData(), Count * sizeof(PALETTEENTRY));
    return CreatePalette(Log);
}

HPALETTE CopyPaletteHandle(HPALETTE Palette)
{
    // Round-trips through bytes, so the result is a separate palette with the same entries.
    const std::string B = PaletteBytes(Palette);
    return PaletteFromBytes(QByteArray(B.data(), static_cast<qsizetype>(B.size())));
}

HBITMAP CopyBitmapHandle(HBITMAP Bitmap)
{
    // A handle with no image behind it gives null.
    QImage* Image = gdi::BitmapImage(Bitmap);
    if (!Image)
        return nullptr;
    return gdi::CreateBitmapFromImage(*Image, gdi::IsMonochromeBitmap(Bitmap));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Win32 calls

BOOL OpenClipboard(HWND NewOwner)
{
    TClipState& S = State();
    EnsureConnected();
    // A second opening fails while one is active, whatever window asks. Pending data left from an
    // earlier opening is dropped.
    if (S.Open)
        return FALSE;
    S.Open = true;
    S.OpenWnd = NewOwner;
    S.Pending.reset();
    return TRUE;
}

BOOL CloseClipboard()
{
    TClipState& S = State();
    if (!S.Open)
        return FALSE;
    S.Open = false;
    S.OpenWnd = nullptr;
    // Handed-out and owned handles are freed before publishing, and nothing is published when no
    // write happened.
    std::unique_ptr<QMimeData> Data = std::move(S.Pending);
    FreeHanded();
    FreeOwned();
    if (Data) {
        if (QClipboard* C = SystemClipboard()) {
            S.SelfChange = true;
            // Ownership of the data passes to the Qt clipboard.
            C->setMimeData(Data.release());
            S.SelfChange = false;
        }
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    TClipState& S = State();
    if (!S.Open)
        return FALSE;
    HWND Old = S.Owner;
    // The window that opened becomes the owner. The previous owner is told with
    // WM_DESTROYCLIPBOARD, even when it is the same window.
    S.Owner = S.OpenWnd;
    if (Old && IsWindow(Old))
        SendMessage(Old, WM_DESTROYCLIPBOARD, 0, 0);
    FreeHanded();
    // An empty pending set means the close replaces everything the desktop held.
    S.Pending = std::make_unique<QMimeData>();
    return TRUE;
}

HANDLE SetClipboardData(UINT Format, HANDLE Data)
{
    TClipState& S = State();
    // Writes need an open clipboard and a non-null handle; a refused handle stays with the caller.
    if (!S.Open || !Data)
        return nullptr;
    QMimeData* M = PendingData();
    switch (Format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
        const std::string Bytes = GlobalBytes(Data);
        // The text ends at its first NUL and is read as UTF-8.
        M->setText(ToDesktopText(std::string(Bytes.c_str())));
        S.OwnedBlocks.push_back(Data);
        return Data;
    }
    case CF_UNICODETEXT: {
        const std::string Bytes = GlobalBytes(Data);
        // The bytes become UTF-16 units, with an odd last byte dropped, and the text is cut at its
        // first NUL.
        std::u16string Text(Bytes.size() / 2, u'\0');
        std::memcpy(Text.data(), Bytes.data(), Text.size() * 2);
        Text = Text.c_str();
        const std::string Utf8 =
            QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())).toStdString();
        M->setText(ToDesktopText(Utf8));
        S.OwnedBlocks.push_back(Data);
        return Data;
    }
    case CF_BITMAP: {
        HBITMAP Bitmap = static_cast<HBITMAP>(Data);
        QImage* Image = gdi::BitmapImage(Bitmap);
        if (!Image)
            return nullptr;
        // The image is copied, so the bitmap itself is kept only to be freed on close.
        M->setImageData(Image->copy());
        S.OwnedObjects.push_back(Bitmap);
        return Data;
    }
    case CF_PALETTE: {
        HPALETTE Palette = static_cast<HPALETTE>(Data);
        const std::string Bytes = PaletteBytes(Palette);
        if (Bytes.empty())
            return nullptr;
        M->setData(QString::fromLatin1(PaletteMime),
                   QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
        S.OwnedObjects.push_back(Palette);
        return Data;
    }
    // Other numbers must be registered; unknown ones are refused, and the handle stays with the
    // caller.
    default: {
        const QString Mime = MimeOf(Format);
        if (Mime.isEmpty())
            return nullptr;
        const std::string Bytes = GlobalBytes(Data);
        M->setData(Mime, QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
        S.OwnedBlocks.push_back(Data);
        return Data;
    }
    }
}

HANDLE GetClipboardData(UINT Format)
{
    TClipState& S = State();
    EnsureConnected();
    const QMimeData* M = Current();
    if (!M)
        return nullptr;
    switch (Format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
        if (!M->hasText())
            return nullptr;
        // Text is handed out with CR LF breaks and a closing NUL, for CF_TEXT and CF_OEMTEXT
        // alike.
        std::string Text = ToCrLf(M->text());
        Text.push_back('\0');
        HGLOBAL B = GlobalAllocBytes(Text);
        S.HandedBlocks.push_back(B);
        return B;
    }
    case CF_UNICODETEXT: {
        if (!M->hasText())
            return nullptr;
        const std::string Text = ToCrLf(M->text());
        const QString Q = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
        // UTF-16 units are copied raw, and two zero bytes end the string.
        std::string Bytes(reinterpret_cast<const char*>(Q.utf16()), std::size_t(Q.size()) * 2);
        Bytes.append(2, '\0');
        HGLOBAL B = GlobalAllocBytes(Bytes);
        S.HandedBlocks.push_back(B);
        return B;
    }
    case CF_BITMAP: {
        if (!M->hasImage())
            return nullptr;
        const QImage Image = qvariant_cast<QImage>(M->imageData());
        if (Image.isNull())
            return nullptr;
        // The bitmap is new and is freed with the other handed-out handles on close or change, so
        // a caller who keeps it must copy it.
        HBITMAP Bitmap = gdi::CreateBitmapFromImage(Image);
        if (Bitmap)
            S.HandedObjects.push_back(Bitmap);
        return Bitmap;
    }
    case CF_PALETTE: {
        const QString Mime = QString::fromLatin1(PaletteMime);
        if (!M->hasFormat(Mime))
            return nullptr;
        HPALETTE P = PaletteFromBytes(M->data(Mime));
        if (P)
            S.HandedObjects.push_back(P);
        return P;
    }
    case CF_HDROP: {
        std::vector<std::string> Files;
        for (const QUrl& U : M->urls())
            if (U.isLocalFile())
                Files.push_back(U.toLocalFile().toStdString());
        if (Files.empty())
            return nullptr;
        // The receiver of a clipboard drop handle does not finish it; it lives with the program.
        return CreateDropHandle(Files, POINT{}, FALSE);
    }
    default: {
        const QString Mime = MimeOf(Format);
        if (Mime.isEmpty() || !M->hasFormat(Mime))
            return nullptr;
        const QByteArray Data = M->data(Mime);
        HGLOBAL B = GlobalAllocBytes(std::string(Data.constData(), std::size_t(Data.size())));
        S.HandedBlocks.push_back(B);
        return B;
    }
    }
}

BOOL IsClipboardFormatAvailable(UINT Format)
{
    EnsureConnected();
    // Numbers come from FormatsOf, so a foreign desktop type met here may get registered along the
    // way.
    const std::vector<UINT> F = FormatsOf(Current());
    return std::find(F.begin(), F.end(), Format) != F.end() ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    EnsureConnected();
    return static_cast<int>(FormatsOf(Current()).size());
}

UINT EnumClipboardFormats(UINT Format)
{
    // Format 0 starts the walk, and a format not listed, or the last one, ends it with 0. The list
    // is rebuilt on each call, so a change between calls can shift the walk.
    const std::vector<UINT> F = FormatsOf(Current());
    if (F.empty())
        return 0;
    if (Format == 0)
        return F.front();
    auto It = std::find(F.begin(), F.end(), Format);
    if (It == F.end() || ++It == F.end())
        return 0;
    return *It;
}

UINT RegisterClipboardFormat(const char* FormatName)
{
    // A null or empty name gives 0.
    if (!FormatName || !*FormatName)
        return 0;
    return FormatOfName(FormatName, true);
}

int GetClipboardFormatName(UINT Format, char* FormatName, int MaxCount)
{
    const TClipState& S = State();
    if (Format < FirstRegistered || Format - FirstRegistered >= S.Names.size() || !FormatName ||
        MaxCount <= 0)
        return 0;
    const std::string& Name = S.Names[Format - FirstRegistered];
    // Copies at most MaxCount - 1 characters and always ends with a NUL, so a 5-character name
    // with MaxCount 4 gives 3 characters and the answer 3.
    const std::size_t N = std::min<std::size_t>(Name.size(), std::size_t(MaxCount - 1));
    std::memcpy(FormatName, Name.data(), N);
    FormatName[N] = '\0';
    return static_cast<int>(N);
}

HWND GetClipboardOwner()
{
    HWND O = State().Owner;
    // An owner window that no longer exists reads as none.
    return IsWindow(O) ? O : nullptr;
}

HWND GetOpenClipboardWindow()
{
    return State().Open ? State().OpenWnd : nullptr;
}

HWND SetClipboardViewer(HWND NewViewer)
{
    TClipState& S = State();
    EnsureConnected();
    if (!IsWindow(NewViewer))
        return nullptr;
    // The new viewer replaces the old one, which is returned for chaining, and hears
    // WM_DRAWCLIPBOARD at once.
    HWND Previous = S.Viewer && IsWindow(S.Viewer) ? S.Viewer : nullptr;
    S.Viewer = NewViewer;
    SendMessage(NewViewer, WM_DRAWCLIPBOARD, 0, 0);
    return Previous;
}

HWND GetClipboardViewer()
{
    HWND V = State().Viewer;
    return IsWindow(V) ? V : nullptr;
}

BOOL ChangeClipboardChain(HWND Remove, HWND Next)
{
    TClipState& S = State();
    if (!Remove)
        return FALSE;
    // Removing the tracked viewer makes Next the viewer; otherwise the viewer hears
    // WM_CHANGECBCHAIN so it can pass the notice along.
    if (S.Viewer == Remove) {
        S.Viewer = Next;
        return TRUE;
    }
    if (S.Viewer && IsWindow(S.Viewer))
        SendMessage(S.Viewer, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(Remove),
                    reinterpret_cast<LPARAM>(Next));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// TClipboard

UINT CF_PICTURE()
{
    // Registered on the first call, and the same number is returned afterwards.
    static const UINT F = RegisterClipboardFormat("Platform Picture");
    return F;
}

UINT CF_COMPONENT()
{
    static const UINT F = RegisterClipboardFormat("Platform Component");
    return F;
}

TClipboard::TClipboard() = default;

TClipboard::~TClipboard()
{
    // An object destroyed while open closes the desktop opening, whatever the nesting count.
    if (FOpenRefCount > 0)
        CloseClipboard();
}

void TClipboard::Open()
{
    // Only the outermost Open opens the clipboard, under the application window when there is one.
    // A failure throws EClipboardException and leaves the count unchanged.
    if (FOpenRefCount == 0) {
        FClipboardWindow = Application ? Application->Handle() : nullptr;
        if (!OpenClipboard(FClipboardWindow))
            throw EClipboardException("Cannot open clipboard");
        FEmptied = false;
    }
    ++FOpenRefCount;
}

void TClipboard::Close()
{
    if (FOpenRefCount == 0)
        return;
    // The clipboard closes when the count returns to zero, and extra Closes are ignored.
    if (--FOpenRefCount == 0) {
        CloseClipboard();
        FEmptied = false;
    }
}

void TClipboard::Clear()
{
    Open();
    EmptyClipboard();
    FEmptied = true;
    Close();
}

void TClipboard::Adding()
{
    // The first write in an opening empties the clipboard once, so several formats written in the
    // same opening, such as a bitmap and its palette, stay together.
    if (FOpenRefCount > 0 && !FEmptied) {
        // Clear nests inside the current opening, so its Close does not close the clipboard.
        Clear();
        FEmptied = true;
    }
}

bool TClipboard::HasFormat(WORD Format)
{
    return IsClipboardFormatAvailable(Format) != FALSE;
}

int TClipboard::FormatCount()
{
    return CountClipboardFormats();
}

WORD TClipboard::Formats(int Index)
{
    if (Index < 0)
        return 0;
    Open();
    UINT F = 0;
    try {
        F = EnumClipboardFormats(0);
        // Walks Index steps from the first format, and an index past the end gives 0.
        for (int I = 0; I < Index && F; ++I)
            F = EnumClipboardFormats(F);
    } catch (...) {
        Close();
        throw;
    }
    Close();
    return static_cast<WORD>(F);
}

void TClipboard::SetBuffer(WORD Format, const std::string& Bytes)
{
    Open();
    try {
        Adding();
        HGLOBAL Data = GlobalAllocBytes(Bytes);
        // A refused block was not taken by the clipboard, so it is freed here.
        if (!SetClipboardData(Format, Data))
            GlobalFree(Data);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

std::string TClipboard::AsText()
{
    Open();
    std::string Text;
    // Reads CF_TEXT, so line breaks come as CR LF, and the text ends at its first NUL.
    HGLOBAL Data = GetClipboardData(CF_TEXT);
    if (Data)
        Text = std::string(GlobalBytes(Data).c_str());
    Close();
    return Text;
}

void TClipboard::SetAsText(const std::string& Value)
{
    std::string Bytes = Value;
    Bytes.push_back('\0');
    SetBuffer(CF_TEXT, Bytes);
}

int TClipboard::GetTextBuf(char* Buffer, int BufSize)
{
    if (!Buffer || BufSize <= 0)
        return 0;
    const std::string Text = AsText();
    // For example, 10 characters into a buffer of 5 copy 4 characters and a NUL, and the answer is
    // 4.
    const std::size_t N = std::min<std::size_t>(Text.size(), std::size_t(BufSize - 1));
    std::memcpy(Buffer, Text.data(), N);
    Buffer[N] = '\0';
    return static_cast<int>(N);
}

void TClipboard::SetTextBuf(const char* Buffer)
{
    SetAsText(Buffer ? Buffer : "");
}

THandle TClipboard::GetAsHandle(WORD Format)
{
    Open();
    HANDLE H = GetClipboardData(Format);
    Close();
    // Handed-out handles are freed when the outermost opening closes, so the caller must keep the
    // clipboard open for as long as it uses the handle.
    return reinterpret_cast<THandle>(H);
}

void TClipboard::SetAsHandle(WORD Format, THandle Value)
{
    Open();
    try {
        Adding();
        SetClipboardData(Format, reinterpret_cast<HANDLE>(Value));
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

std::string TClipboard::GetAsBytes(WORD Format)
{
    Open();
    std::string Bytes;
    if (HGLOBAL Data = GetClipboardData(Format))
        Bytes = GlobalBytes(Data);
    Close();
    return Bytes;
}

void TClipboard::SetAsBytes(WORD Format, const std::string& Bytes)
{
    SetBuffer(Format, Bytes);
}

void TClipboard::Assign(TPersistent* Source)
{
    TGraphic* Graphic = nullptr;
    // A picture gives its graphic; anything else must be a graphic itself.
    if (auto* Picture = dynamic_cast<TPicture*>(Source))
        Graphic = Picture->Graphic();
    else
        Graphic = dynamic_cast<TGraphic*>(Source);
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic)) {
        Open();
        try {
            Adding();
            TBitmap Copy;
            // The source bitmap is copied so it keeps its own handle. The copy's handle goes to
            // the clipboard, which frees it on close, or it is deleted here when refused.
            Copy.Assign(Bitmap);
            HPALETTE Palette = Bitmap->Palette() ? CopyPaletteHandle(Bitmap->Palette()) : nullptr;
            HBITMAP Handle = Copy.ReleaseHandle();
            if (Handle && !SetClipboardData(CF_BITMAP, Handle))
                DeleteObject(Handle);
            if (Palette && !SetClipboardData(CF_PALETTE, Palette))
                DeleteObject(Palette);
        } catch (...) {
            Close();
            throw;
        }
        Close();
        return;
    }
    // Sources that are not bitmaps go to the base class.
    TPersistent::Assign(Source);
}

void TClipboard::AssignTo(TPersistent* Dest)
{
    if (auto* Picture = dynamic_cast<TPicture*>(Dest)) {
        // A bitmap on the clipboard comes first; otherwise the first listed format that TPicture
        // supports is loaded with the clipboard palette, if there is one.
        if (HasFormat(CF_BITMAP)) {
            TBitmap Bitmap;
            AssignTo(&Bitmap);
            Picture->SetGraphic(&Bitmap);
            return;
        }
        Open();
        try {
            for (UINT F = EnumClipboardFormats(0); F; F = EnumClipboardFormats(F)) {
                // Numbers that do not fit a WORD are skipped.
                if (F > 0xFFFF || !TPicture::SupportsClipboardFormat(static_cast<WORD>(F)))
                    continue;
                const std::string Bytes = GlobalBytes(GetClipboardData(F));
                HPALETTE Palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
                Picture->LoadFromClipboardFormat(static_cast<WORD>(F), Bytes, Palette);
                Close();
                return;
            }
        } catch (...) {
            Close();
            throw;
        }
        Close();
    } else if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
        Open();
        try {
            HBITMAP Handle = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
            if (Handle) {
                // The handed-out bitmap and palette are freed on close, so the bitmap receives
                // copies of both.
                Bitmap->SetHandle(CopyBitmapHandle(Handle));
                if (HPALETTE Palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE)))
                    Bitmap->SetPalette(CopyPaletteHandle(Palette));
                Close();
                return;
            }
        } catch (...) {
            Close();
            throw;
        }
        Close();
    }
    // Reached when nothing could be loaded, or when Dest is neither a picture nor a bitmap.
    TPersistent::AssignTo(Dest);
}

void TClipboard::SetComponent(TComponent* Component)
{
    if (!Component)
        return;
    // The component is stored as the text WriteForm produces, under the registered component
    // format.
    SetBuffer(static_cast<WORD>(CF_COMPONENT()), WriteForm(Component));
}

TComponent* TClipboard::GetComponent(TComponent* Owner, TComponent* Parent)
{
    const std::string Text = GetAsBytes(static_cast<WORD>(CF_COMPONENT()));
    if (Text.empty())
        return nullptr;
    // "object Name: TClass" (or "inherited ..."): the class names what to make.
    const auto Colon = Text.find(':');
    const auto LineEnd = Text.find_first_of("\r\n");
    // The colon must be on the first line. For example, "object Button1: TButton" gives the class
    // TButton, and the class name ends at a space, a line break or '['.
    if (Colon == std::string::npos || (LineEnd != std::string::npos && Colon > LineEnd))
        throw EClipboardException("Invalid component data on the clipboard");
    std::size_t B = Colon + 1;
    while (B < Text.size() && Text[B] == ' ')
        ++B;
    std::size_t E = B;
    while (E < Text.size() && Text[E] != ' ' && Text[E] != '\r' && Text[E] != '\n' && Text[E] != '[')
        ++E;
    const std::string ClassName = Text.substr(B, E - B);
    // The component is made with Owner from the named class, and an unknown class throws.
    TComponent* Component = CreateComponent(ClassName, Owner);
    if (!Component)
        throw EClipboardException("Class " + ClassName + " not found");
    try {
        // The parent is set before reading, and only when the component is a control and Parent is
        // a windowed control.
        if (auto* Control = dynamic_cast<TControl*>(Component))
            if (auto* ParentControl = dynamic_cast<TWinControl*>(Parent))
                Control->SetParent(ParentControl);
        ReadForm(Component, Text, ClassName);
    } catch (...) {
        // A failed read frees the half-made component before the exception continues.
        delete Component;
        throw;
    }
    return Component;
}

namespace {
TClipboard* gClipboard = nullptr;
}

TClipboard* Clipboard()
{
    // Made on first use.
    if (!gClipboard)
        gClipboard = new TClipboard;
    return gClipboard;
}

TClipboard* SetClipboard(TClipboard* NewClipboard)
{
    // Returns the previous clipboard without deleting it, and the caller takes it over. A null
    // argument makes Clipboard create a new one on the next call.
    TClipboard* Old = gClipboard;
    gClipboard = NewClipboard;
    return Old;
}
