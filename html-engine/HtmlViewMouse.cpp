// What the view control does under the mouse: the hand cursor and OnHotSpotCovered over links,
// clicks that follow links, text selection by dragging (scrolling when the pointer leaves the
// panel) and by double-click, the resolution of link names to file names, and the history of
// the documents shown.
#include "html-engine/HtmlViewCtl.h"

#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlSections.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace {

// The screen cursor slot the image start-up fills with the hand shown over links.
constexpr TCursor HandCursor = 1;

// A link or base as a native name: "file:" dropped (with its slashes), "\" a separator, a
// drive letter through the one mapping of DOS names.
std::string NativeLinkName(const std::string& Link)
{
    std::string Name = TrimBlanks(Link);
    if (SameText(Name.substr(0, 5), "file:") && Name.compare(5, 2, "//") != 0)
        Name.erase(0, 5); // "file:page.htm", "file:/dir/page.htm"
    Name = LinkToDosName(Name);
    if (Name.size() >= 2 && std::isalpha(static_cast<unsigned char>(Name[0])) && Name[1] == ':')
        Name = MapPath(Name); // "c:page.htm" has no separator for the link rule to see
    return Name;
}

} // namespace

// ---- Link names ----

bool THTMLViewer::IsWebAddress(const std::string& URL)
{
    const std::string S = TrimBlanks(URL);
    const std::size_t Colon = S.find(':');
    // One letter before the colon is a drive; a scheme has two characters or more.
    if (Colon == std::string::npos || Colon < 2 || !std::isalpha(static_cast<unsigned char>(S[0])))
        return false;
    for (std::size_t I = 1; I < Colon; ++I) {
        const unsigned char C = static_cast<unsigned char>(S[I]);
        if (!std::isalnum(C) && C != '+' && C != '-' && C != '.')
            return false;
    }
    return !SameText(S.substr(0, Colon), "file");
}

std::string THTMLViewer::ResolveFileName(const std::string& URL)
{
    if (IsWebAddress(URL))
        return TrimBlanks(URL);
    const std::string Name = NativeLinkName(URL);
    if (Name.empty() || Name[0] == '/')
        return Name.empty() ? Name : ExpandFileName(Name);
    if (SameText(FBase, "DosPath"))
        return ExpandFileName(Name);
    if (!FBase.empty() && IsWebAddress(FBase)) {
        // A page from the web links relative to its own address.
        const std::string Base = TrimBlanks(FBase);
        return Base.substr(0, Base.find_last_of('/') + 1) + Name;
    }
    const std::string Dir =
        !FBase.empty() ? ExtractFilePath(NativeLinkName(FBase)) : ExtractFilePath(FCurrentFile);
    return ExpandFileName(Dir + Name);
}

// ---- Mouse (the panel's events) ----

int THTMLViewer::CursorAt(int X, int Y, int* LineTop, int* LineHeight)
{
    TCell* Cell = nullptr;
    int Height = 0, Top = 0, CaretX = 0;
    const int Pos =
        FSectionList->FindCursor(LayoutCanvas(), X, SatAdd(Y, FSectionList->YOff), Cell, Height, Top, CaretX);
    if (LineTop)
        *LineTop = Top;
    if (LineHeight)
        *LineHeight = Height;
    return Pos;
}

bool THTMLViewer::LinkAt(int X, int Y, TFormControlObj*& FormControl, TUrlTarget& Link)
{
    FormControl = nullptr;
    Link.Clear();
    if (FNoPaint || FProcessing)
        return false;
    return FSectionList->GetURL(LayoutCanvas(), X, SatAdd(Y, FSectionList->YOff), FormControl, Link);
}

void THTMLViewer::ViewerMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Sender;
    const std::shared_ptr<bool> Alive = FAlive;
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
    if (!*Alive)
        return;
    FFocusedAtClick = Focused();
    if (CanFocus())
        SetFocus();
    FLinkFollowed = false;
    if (Button != mbLeft)
        return;
    FLeftDown = true;
    if (!FFocusedAtClick || FProcessing)
        return; // the first click into the view only gives it the focus
    if (Shift.Contains(ssShift) && SelAnchor >= 0) {
        // Shift extends the selection from where it was started to the click.
        ExtendSelection(X, Y);
        return;
    }
    SelAnchor = CursorAt(X, Y);
    if (SelAnchor < 0)
        return;
    if (FSectionList->SelB != FSectionList->SelE)
        FPaintPanel->Invalidate();
    FSectionList->SelB = FSectionList->SelE = SelAnchor;
    CaretPos = SelAnchor;
}

void THTMLViewer::ViewerMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    (void)Sender;
    const std::shared_ptr<bool> Alive = FAlive;
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    if (!*Alive)
        return;
    TFormControlObj* FormControl = nullptr;
    TUrlTarget Link;
    const bool Over = LinkAt(X, Y, FormControl, Link);
    FPaintPanel->SetCursor(Over ? HandCursor : Cursor());
    if (Link.URL != FURL) {
        FURL = Link.URL;
        FTarget = Link.Target;
        if (OnHotSpotCovered) {
            OnHotSpotCovered(this, FURL);
            if (!*Alive)
                return;
        }
    }
    if (Shift.Contains(ssLeft) && FLeftDown) {
        if (!FAutoScrolling && (Y <= 0 || Y > PanelHeight())) {
            FAutoScrolling = true;
            FAutoScrollTimer->SetEnabled(true);
        }
        if (!FNoSelect)
            ExtendSelection(X, Y);
    }
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void THTMLViewer::ViewerMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    (void)Sender;
    const std::shared_ptr<bool> Alive = FAlive;
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    if (!*Alive || Button != mbLeft)
        return;
    ExtendSelection(X, Y);
    FFocusedAtClick = false;
    StopAutoScroll();
    const bool WasDown = FLeftDown;
    FLeftDown = false;
    if (!WasDown || FSectionList->SelB < FSectionList->SelE)
        return;
    TFormControlObj* FormControl = nullptr;
    TUrlTarget Link;
    if (!LinkAt(X, Y, FormControl, Link))
        return;
    // Both may run handlers that free or reload the view: nothing of it is touched after them.
    if (auto* ImageControl = dynamic_cast<TImageFormControlObj*>(FormControl)) {
        ImageControl->SubmitFromImage();
    } else if (!FormControl && !Link.URL.empty()) {
        FURL = Link.URL;
        FTarget = Link.Target;
        FLinkFollowed = true;
        FollowLink();
    }
}

void THTMLViewer::PointerLeft()
{
    FPaintPanel->SetCursor(Cursor());
    if (FURL.empty() || FLeftDown)
        return;
    FURL.clear();
    FTarget.clear();
    if (OnHotSpotCovered)
        OnHotSpotCovered(this, FURL);
}

void THTMLViewer::ExtendSelection(int X, int Y)
{
    if (!FFocusedAtClick || SelAnchor < 0 || FProcessing)
        return;
    Y = std::clamp(Y, 0, PanelHeight());
    int P = CursorAt(X, Y);
    // Below the last line the drag takes in the rest of the document.
    if (P < 0 && SatAdd(Y, FSectionList->YOff) >= FDocHeight)
        P = FSectionList->StartCurs + FSectionList->Len;
    if (P < 0)
        return;
    if (P != CaretPos && !FNoSelect) {
        FSectionList->SelB = std::min(SelAnchor, P);
        FSectionList->SelE = std::max(SelAnchor, P);
        FPaintPanel->Invalidate();
    }
    CaretPos = P;
}

void THTMLViewer::SelectWordAt(int X, int Y)
{
    if (FNoSelect || FProcessing || FLinkFollowed)
        return;
    int Top = 0, LineHeight = 0;
    const int DocY = SatAdd(Y, FSectionList->YOff);
    const int Pos = CursorAt(X, Y, &Top, &LineHeight);
    if (Pos < 0)
        return;
    CaretPos = Pos;
    // A point past a line's end gives the first position of the next line: no word there.
    int CX = 0, CY = 0;
    if (!FSectionList->CursorToXY(LayoutCanvas(), Pos, CX, CY) || CY > Top || DocY >= SatAdd(Top, LineHeight))
        return;
    auto IsWordChar = [](char Ch) { return std::isalnum(static_cast<unsigned char>(Ch)) != 0; };
    char Ch = 0;
    TObject* Block = nullptr;
    if (!FSectionList->GetChAtPos(Pos, Ch, Block) || !IsWordChar(Ch))
        return;
    // The end of one block is the start of the next: the character must be in the clicked one.
    auto* Section = dynamic_cast<TSectionBase*>(Block);
    if (!Section || DocY < Section->StartY || DocY >= SatAdd(Section->StartY, Section->SectionHeight))
        return;
    // The word stays inside the block of the clicked character.
    auto SameWord = [&](int P) {
        char C = 0;
        TObject* Obj = nullptr;
        return FSectionList->GetChAtPos(P, C, Obj) && Obj == Block && IsWordChar(C);
    };
    int First = Pos, Last = Pos;
    while (First > 0 && SameWord(First - 1))
        --First;
    while (SameWord(Last + 1))
        ++Last;
    FSectionList->SelB = First;
    FSectionList->SelE = Last + 1;
    FPaintPanel->Invalidate();
}

void THTMLViewer::AutoScrollTick(TObject* Sender)
{
    (void)Sender;
    POINT Screen{};
    GetCursorPos(&Screen);
    const TPoint P = FPaintPanel->ScreenToClient(TPoint{Screen.x, Screen.y});
    const int H = PanelHeight();
    // The release may have happened where the panel never heard it.
    if (!FAutoScrolling || (P.y > 0 && P.y <= H) || !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
        StopAutoScroll();
        return;
    }
    const int Small = FVScrollBar->SmallChange;
    const int Step = P.y < -15 ? -8 * Small : P.y <= 0 ? -Small : P.y > H + 15 ? 8 * Small : Small;
    const int Y = std::max(0, std::min(VScrollPosition() + Step, FDocHeight - H));
    FSectionList->SetYOffset(Y);
    FVScrollBar->SetPosition(Y);
    ExtendSelection(P.x, P.y);
    FPaintPanel->Invalidate();
}

void THTMLViewer::StopAutoScroll()
{
    FAutoScrolling = false;
    FAutoScrollTimer->SetEnabled(false);
}

bool THTMLViewer::DoHotSpotClick(const std::string& URL)
{
    bool Handled = false;
    if (OnHotSpotClick)
        OnHotSpotClick(this, URL, Handled);
    return Handled;
}

void THTMLViewer::FollowLink()
{
    const std::shared_ptr<bool> Alive = FAlive;
    const unsigned Serial = FLoadSerial;
    const std::string URL = FURL;
    if (DoHotSpotClick(URL))
        return;
    // A handler that closed the view or put another document into it has taken the click.
    if (!*Alive || FLoadSerial != Serial)
        return;
    const TViewPosition P = GetPosition();
    if (!URL.empty() && URL[0] == '#') {
        if (JumpToAnchor(URL))
            AddHistoryEntry(FCurrentFile, FTitle, FCurrentKind, P);
        return;
    }
    const std::size_t Hash = URL.find('#');
    const std::string Dest = Hash == std::string::npos ? std::string() : URL.substr(Hash);
    std::string Name = URL.substr(0, Hash);
    if (IsWebAddress(Name))
        return; // only the handler knows what to do with it
    Name = ResolveFileName(Name);
    if (IsWebAddress(Name))
        return; // relative to a page from the web
    const std::string Ext = UpperCase(ExtractFileExt(Name)).substr(0, 5);
    if (Ext == ".BMP" || Ext == ".GIF" || Ext == ".JPG" || Ext == ".JPEG" || Ext == ".PNG") {
        LoadPictureFile(Name);
    } else if (Ext == ".HTM" || Ext == ".HTML") {
        if (Name != FCurrentFile)
            LoadFromFile(Name + Dest);
        else if (JumpToAnchor(Dest))
            AddHistoryEntry(FCurrentFile, FTitle, TLoadKind::Html, P);
    }
}

// ---- History ----

void THTMLViewer::AddHistoryEntry(const std::string& OldFile, const std::string& OldTitle, TLoadKind OldKind,
                                  const TViewPosition& OldPos)
{
    if (FHistoryMaxCount < 1 || FCurrentFile.empty())
        return;
    const TViewPosition Now = GetPosition();
    if (OldFile == FCurrentFile && OldKind == FCurrentKind && OldPos == Now)
        return;
    if (FHistory->Count() > 0 && !OldFile.empty()) {
        FHistory->Put(FHistoryIndex, OldFile);
        FTitleHistory->Put(FHistoryIndex, OldTitle);
        auto* P = FPositionHistory->ItemAs<PositionObj>(FHistoryIndex);
        P->Position = OldPos;
        P->Serial = static_cast<int>(OldKind);
        for (int I = 0; I < FHistoryIndex; ++I) {
            FHistory->Delete(0);
            FTitleHistory->Delete(0);
            FPositionHistory->Delete(0);
        }
    }
    FHistoryIndex = 0;
    FHistory->Insert(0, FCurrentFile);
    FTitleHistory->Insert(0, FTitle);
    auto* P = new PositionObj;
    P->Position = Now;
    P->Serial = static_cast<int>(FCurrentKind);
    FPositionHistory->Insert(0, P);
    if (FHistory->Count() > FHistoryMaxCount) {
        FHistory->Delete(FHistoryMaxCount);
        FTitleHistory->Delete(FHistoryMaxCount);
        FPositionHistory->Delete(FHistoryMaxCount);
    }
    if (OnHistoryChange)
        OnHistoryChange(this);
}

void THTMLViewer::ClearHistory()
{
    const bool Had = FHistory->Count() > 0;
    FHistory->Clear();
    FTitleHistory->Clear();
    FPositionHistory->Clear();
    FHistoryIndex = 0;
    if (Had && OnHistoryChange)
        OnHistoryChange(this);
}
