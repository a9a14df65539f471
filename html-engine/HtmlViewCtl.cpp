/*
 * Runs the HTML viewer control: a border box fills the client area, and a paint panel sits one
 * pixel inside it beside the vertical and horizontal scroll bars. Every load goes through
 * LoadWith. It resets the document, parses, records the title and base, lays the document out at
 * the control's width and then places the view. Painting draws only the panel's clip box into an
 * off-screen bitmap and copies it to the screen. After each paint it posts a message that redraws
 * the border. Vertical scrolling keeps the bar position and the document's Y offset equal. Form
 * submissions are queued as numbered records and delivered later by a posted message.
 */
#include "html-engine/HtmlViewCtl.h"

#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlSections.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// Its LParam holds the number of a queued submission, which WMFormSubmit looks up.
constexpr UINT WM_DELIVER_SUBMIT = WM_USER + 100;
// Posted by each panel paint so that the border is drawn again after the panel has covered the
// window.
constexpr UINT WM_REDRAW_FRAME = WM_USER + 101;

// How often a selection drag outside the panel scrolls it.
constexpr unsigned AutoScrollInterval = 100;

// Restores the screen cursor when a load or a switch ends, however it ends.
struct THourGlass {
    TCursor Old;
    THourGlass() : Old(ScreenInstance()->Cursor()) { ScreenInstance()->SetCursor(crHourGlass); }
    ~THourGlass() { ScreenInstance()->SetCursor(Old); }
};

// Processing on for a scope (off again on every way out).
struct TProcessingScope {
    THTMLViewer* Viewer;
    // SetProcessing reports only real changes, so entering a scope while processing is already on
    // sends no event.
    explicit TProcessingScope(THTMLViewer* V) : Viewer(V) { Viewer->SetProcessing(true); }
    ~TProcessingScope() { Viewer->SetProcessing(false); }
};

// Replaces the four characters "&", '"', "<" and ">" with their entity references and copies every
// other character as it is, so a"b becomes a&quot;b.
std::string EscapeAttribute(const std::string& S)
{
    std::string R;
    R.reserve(S.size() + 16);
    for (char C : S) {
        switch (C) {
        case '&':
            R += "&amp;";
            break;
        case '"':
            R += "&quot;";
            break;
        case '<':
            R += "&lt;";
            break;
        case '>':
            R += "&gt;";
            break;
        default:
            R += C;
        }
    }
    return R;
}

} // namespace

// ---- TPaintPanel --------------------------------------------------------------------------------

TPaintPanel::TPaintPanel(TComponent* AOwner, THTMLViewer* Viewer) : TCustomControl(AOwner), FViewer(Viewer)
{
    ControlStyle.Exclude(csSetCaption);
}

// ---- TBorderBox ---------------------------------------------------------------------------------

TBorderBox::TBorderBox(TComponent* AOwner) : TGraphicControl(AOwner) {}

// Paints nothing itself; the viewer sets OnPaint to DrawBorder.
void TBorderBox::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TPaintPanel::Paint()
{
    // NoPaint is set while a layout or a background load is under way, when the section data may
    // be half built.
    if (FViewer->NoPaint() || !FViewer->SectionList())
        return;
    TCanvas* C = Canvas();
    C->SetFont(Font());
    C->Brush()->SetColor(Color());
    HDC DC = C->Handle();
    RECT R{};
    // Only the area needing paint is buffered, so the bitmap is the clip box's size rather than
    // the panel's.
    GetClipBox(DC, &R);
    const int W = R.right - R.left, H = R.bottom - R.top;
    if (W <= 0 || H <= 0)
        return;
    HDC MemDC = CreateCompatibleDC(DC);
    HBITMAP Bitmap = MemDC ? CreateCompatibleBitmap(DC, W, H) : nullptr;
    if (!Bitmap) {
        if (MemDC)
            DeleteDC(MemDC);
        // The DC is freed before the throw, because the cleanup lambda below does not exist yet.
        throw EOutOfResources("Out of Resources");
    }
    HGDIOBJ OldBitmap = SelectObject(MemDC, Bitmap);
    // Moves the bitmap's origin so that panel coordinates can be used unchanged: with a clip box
    // at (50, 100), the panel point (50, 100) lands on bitmap pixel (0, 0).
    SetWindowOrgEx(MemDC, R.left, R.top, nullptr);
    TCanvas Temp;
    Temp.SetHandle(MemDC);
    Temp.SetFont(Font());
    // DrawDocument reads this through Canvas2(). It is non-null only inside this paint, so
    // painting from anywhere else does nothing.
    FCanvas2 = &Temp;
    // The canvas is detached before its DC is deleted, and the old bitmap is selected back before
    // the new one is deleted. The catch below and the normal path both run it exactly once.
    auto Cleanup = [&] {
        FCanvas2 = nullptr;
        Temp.SetHandle(nullptr);
        SelectObject(MemDC, OldBitmap);
        DeleteDC(MemDC);
        DeleteObject(Bitmap);
    };
    try {
        DrawBackground(&Temp);
        if (OnPaint)
            OnPaint(this);
        // Copies the finished buffer to the same clip rectangle on the screen in one step.
        BitBlt(DC, R.left, R.top, W, H, MemDC, R.left, R.top, SRCCOPY);
    } catch (...) {
        Cleanup();
        throw;
    }
    Cleanup();
    // Posted rather than called, so the border is drawn after this paint returns.
    if (FViewer->HandleAllocated())
        PostMessage(FViewer->Handle(), WM_REDRAW_FRAME, 0, 0);
}

void TPaintPanel::DrawBackground(TCanvas* ACanvas)
{
    TRect Clip = ACanvas->ClipRect();
    // clPaletteRelative makes the colour match the nearest palette entry on palette displays.
    ACanvas->Brush()->SetColor(Color() | clPaletteRelative);
    ACanvas->Brush()->SetStyle(bsSolid);
    TSectionList* Doc = FViewer->SectionList();
    TBitmap* Bmp = Doc->ShowImages ? Doc->BackgroundBitmap : nullptr;
    if (Bmp && Bmp->Width() > 0 && Bmp->Height() > 0) {
        try {
            // Tiles sit in document coordinates, so they scroll with the text.
            const int BW = Bmp->Width(), BH = Bmp->Height();
            const int V = FViewer->VScrollPosition(), HP = FViewer->HScrollPosition();
            // This is the first tile row at or above the panel top. With V = 250 and BH = 100 it
            // starts at 200 - 250 = -50, and rows follow at 50, 150 and so on. The loop below
            // skips rows lying wholly above the clip.
            int Y = (V / BH) * BH - V;
            while (Y + BH <= Clip.top)
                Y += BH;
            int X0 = (HP / BW) * BW - HP;
            while (X0 + BW <= Clip.left)
                X0 += BW;
            for (; Y < Clip.bottom; Y += BH)
                for (int X = X0; X < Clip.right; X += BW)
                    ACanvas->Draw(X, Y, Bmp);
            // The tiles cover the whole clip, so the plain fill is skipped.
            return;
        } catch (const Exception&) {
            // A tile that cannot be drawn leaves the plain fill.
        }
    }
    ACanvas->FillRect(Clip);
}

// Windows is always told the background is erased. Only an erase flagged by a width change, where
// the layout is redone, paints the background here; otherwise the buffered Paint covers the area
// alone.
void TPaintPanel::WMEraseBkgnd(TWMEraseBkgnd Message)
{
    if (FErasePending && Message.DC()) {
        TCanvas C;
        C.SetHandle(Message.DC());
        DrawBackground(&C);
        C.SetHandle(nullptr);
        FErasePending = false;
    }
    Message.Result = 1;
}

void TPaintPanel::WMLButtonDblClk(TWMLButtonDblClk Message)
{
    // Passed on, the double click would be a second press and start a new selection over the
    // word; the release still comes here, as after a press.
    if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
    // Only a double click with the left button held selects a word.
    if (Message.Keys() & MK_LBUTTON)
        FViewer->SelectWordAt(Message.XPos(), Message.YPos());
}

void TPaintPanel::CMMouseLeave(TMessage& Message)
{
    // The viewer hears of the pointer leaving before the base handling runs.
    FViewer->PointerLeft();
    TCustomControl::CMMouseLeave(Message);
}

// Routes the erase, double-click and mouse-leave messages to the handlers above.
TW_PUBLISH(TPaintPanel, TCustomControl)
{
    Cls.Message(WM_ERASEBKGND, &TPaintPanel::WMEraseBkgnd);
    Cls.Message(WM_LBUTTONDBLCLK, &TPaintPanel::WMLButtonDblClk);
    Cls.Message(CM_MOUSELEAVE, &TPaintPanel::CMMouseLeave);
}

// ---- T32ScrollBar -------------------------------------------------------------------------------

void T32ScrollBar::SetParams(int APosition, int APage, int AMin, int AMax)
{
    // Nothing has changed, so the control is left alone.
    if (APosition == FPos && APage == FPage && AMin == FMin32 && AMax == FMax32)
        return;
    FPos = APosition;
    FPage = APage;
    FMin32 = AMin;
    FMax32 = AMax;
    SCROLLINFO Info;
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    Info.nMin = AMin;
    Info.nMax = AMax;
    // nPage is unsigned, so a negative page is sent as 0.
    Info.nPage = static_cast<UINT>(std::max(0, APage));
    Info.nPos = APosition;
    // Before the window exists, the information is sent to the control as a message instead of
    // through its handle.
    if (HandleAllocated())
        SetScrollInfo(Handle(), SB_CTL, &Info, TRUE);
    else
        Perform(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&Info));
}

void T32ScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos)
{
    TScrollBar::Scroll(ScrollCode, ScrollPos);
    auto* Viewer = dynamic_cast<THTMLViewer*>(Parent());
    if (!Viewer)
        return;
    // The message carries only 16 bits of the track position; the bar itself has all of it.
    SCROLLINFO Info;
    // SIF_ALL is needed for nTrackPos to be filled.
    Info.fMask = SIF_ALL;
    Perform(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&Info));
    Viewer->VScrollNotify(ScrollCode, Info.nTrackPos);
    // The viewer has placed the bar; the bar's own step must not move it elsewhere.
    ScrollPos = Viewer->VScrollPosition();
}

// ---- THTMLViewer --------------------------------------------------------------------------------

THTMLViewer::THTMLViewer(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption};
    SetCursor(crIBeam);
    SetTabStop(false);

    FBorderPanel = new TBorderBox(this);
    FBorderPanel->SetParent(this);
    FBorderPanel->SetAlign(alClient);
    // The border box fills the client area and draws its one-pixel rectangle. The panel, inset by
    // one pixel, leaves that rectangle visible.
    FBorderPanel->OnPaint = [this](TObject*) { DrawBorder(); };

    FPaintPanel = new TPaintPanel(this, this);
    FPaintPanel->SetParent(this);
    // This is only a starting size; UpdateScrollBars sets the real bounds after each layout.
    FPaintPanel->SetBounds(1, 1, 148, 148);
    FPaintPanel->SetCursor(crIBeam);
    FPaintPanel->OnPaint = [this](TObject* Sender) { DrawDocument(Sender); };
    FPaintPanel->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        ViewerMouseDown(S, B, Sh, X, Y);
    };
    FPaintPanel->OnMouseMove = [this](TObject* S, TShiftState Sh, int X, int Y) {
        ViewerMouseMove(S, Sh, X, Y);
    };
    FPaintPanel->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        ViewerMouseUp(S, B, Sh, X, Y);
    };

    FNameList = new TStringList;
    // Sorted with duplicates ignored, so Find in JumpToAnchor can look names up, and a repeated
    // anchor name keeps its first entry.
    FNameList->SetSorted(true);
    FNameList->Duplicates = dupIgnore;

    FSectionList = new TSectionList(this, FPaintPanel);
    FSectionList->NameList = FNameList;
    FSectionList->OnBackgroundChange = [this](TSectionList* S) { BackgroundChange(S); };
    FSectionList->ShowImages = false;

    FVScrollBar = new T32ScrollBar(this);
    FVScrollBar->SetKind(sbVertical);
    FVScrollBar->SmallChange = 16;
    FVScrollBar->SetVisible(false);
    FVScrollBar->SetTabStop(false);
    FVScrollBar->SetParent(this);
    // The vertical bar's width also serves as the height of the horizontal bar and as the room the
    // layout leaves for the vertical bar.
    FScrollWidth = FVScrollBar->Width();

    FHScrollBar = new TScrollBar(this);
    FHScrollBar->SetKind(sbHorizontal);
    FHScrollBar->SmallChange = 15;
    FHScrollBar->SetVisible(false);
    FHScrollBar->SetTabStop(false);
    FHScrollBar->OnScroll = [this](TObject* S, TScrollCode C, int& P) { HScrollChange(S, C, P); };
    FHScrollBar->SetParent(this);

    FHistory = new TStringList;
    FTitleHistory = new TStringList;
    FPositionHistory = new TFreeList;

    FAutoScrollTimer = new TTimer(this);
    FAutoScrollTimer->SetEnabled(false);
    FAutoScrollTimer->SetInterval(AutoScrollInterval);
    FAutoScrollTimer->OnTimer = [this](TObject* Sender) { AutoScrollTick(Sender); };

    // This sets FBackground before SetDefaults passes it to the document.
    SetDefBackground(clBtnFace);
    FSectionList->SetDefaults(FFontName, FPreFontName, FBackground, FHotSpotColor, FFontColor, FFontSize);
    SetBounds(0, 0, 150, 150);
}

// One pending form submission. Number is what the posted message carries in LParam.
struct THTMLViewer::TSubmission {
    unsigned Number;
    std::string Action, Method;
    std::unique_ptr<TStringList> Results;
};

THTMLViewer::~THTMLViewer()
{
    *FAlive = false;
    // Stopped first so no auto-scroll tick runs during teardown.
    FAutoScrollTimer->SetEnabled(false);
    // The panel outlives the document by a little (children go with the component base): it
    // must not paint from a freed document.
    FNoPaint = true;
    // Detached before the document is deleted, so no background callback reaches the viewer in the
    // meantime.
    FSectionList->OnBackgroundChange = nullptr;
    delete FSectionList;
    FSectionList = nullptr;
    delete FNameList;
    delete FHistory;
    delete FTitleHistory;
    delete FPositionHistory;
}

// OnProcessing fires only when the value actually changes.
void THTMLViewer::SetProcessing(bool Value)
{
    if (FProcessing == Value)
        return;
    FProcessing = Value;
    if (OnProcessing)
        OnProcessing(this, Value);
}

int THTMLViewer::PanelWidth() const
{
    return FPaintPanel->Width();
}

int THTMLViewer::PanelHeight() const
{
    return FPaintPanel->Height();
}

TCanvas* THTMLViewer::LayoutCanvas()
{
    // Text measures the same on any canvas (one fixed resolution), so before the panel can have
    // a window a small bitmap's canvas stands in.
    if (FPaintPanel->HandleAllocated())
        return FPaintPanel->Canvas();
    // Created once and kept for later measuring.
    if (!FMeasureBitmap)
        FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
    return FMeasureBitmap->Canvas();
}

// ---- Loading ----

void THTMLViewer::ResetForLoad(bool ForLoad)
{
    // Counts every reset, including those from Clear.
    ++FLoadSerial;
    FSectionList->Clear();
    // Cached images are aged only for a real load, not for Clear, which passes false.
    if (ForLoad && ImageCache)
        ImageCache->AgeAll();
    FSectionList->SetDefaults(FFontName, FPreFontName, FBackground, FHotSpotColor, FFontColor, FFontSize);
    FNameList->Clear();
    CaretPos = 0;
    // -1 means no selection anchor.
    SelAnchor = -1;
}

// The name is split at its first '#': "page.htm#top" loads "page.htm" and then jumps to "top".
void THTMLViewer::LoadDocument(const std::string& Name, TLoadKind Kind)
{
    THourGlass Cursor;
    std::string FileName = Name, Dest;
    if (auto Hash = Name.find('#'); Hash != std::string::npos) {
        FileName = Name.substr(0, Hash);
        Dest = Name.substr(Hash + 1);
    }
    TProcessingScope Busy(this);
    // A missing file throws before anything is reset, so the current document stays shown.
    // LoadWithHistory relies on this.
    if (!FileExists(FileName))
        throw EInOutError("Can't locate file: " + FileName);
    const std::string OldFile = FCurrentFile;
    auto Parse = [&](THtmlParser& Parser) {
        switch (Kind) {
        case TLoadKind::Html:
            Parser.HtmlParseFile(FSectionList, FNameList, FileName);
            break;
        case TLoadKind::Text:
            Parser.TextParseFile(FSectionList, FNameList, FileName);
            break;
        case TLoadKind::Image: {
            const std::string Page = PicturePageMarkup(FileName);
            Parser.HtmlParseBuffer(FSectionList, FNameList, Page.data(), Page.size());
            break;
        }
        }
    };
    // Runs after layout, so heights are known. An anchor wins; a different file starts at the top
    // left; the same file keeps its scroll position, clamped to the new height.
    auto Place = [&] {
        if (!Dest.empty())
            JumpToAnchor(Dest);
        else if (FCurrentFile != OldFile) {
            ScrollTo(0);
            SetHPosition(0);
        } else
            ScrollTo(VScrollPosition()); // the same file again: stay, within the new height
    };
    // The expanded path becomes the current file and is what Place compares with OldFile, while
    // the parser reads the name as given.
    LoadWith(ExpandFileName(FileName), Kind, Parse, Place);
}

// Clears the document, parses, then shows whatever was parsed before any parse exception is passed
// on. Place therefore runs even for a partial document.
void THTMLViewer::LoadWith(const std::string& File, TLoadKind Kind,
                           const std::function<void(THtmlParser&)>& Parse, const std::function<void()>& Place)
{
    ResetForLoad();
    THtmlParser Parser;
    std::exception_ptr Failure;
    try {
        Parse(Parser);
    } catch (...) {
        Failure = std::current_exception();
    }
    // What was parsed is shown even when the parse stopped with an error.
    FCurrentFile = File;
    FCurrentKind = Kind;
    // This also lays the document out, which Place needs for its scroll limits.
    TakeParseResults(Parser);
    Place();
    FPaintPanel->Invalidate();
    if (Failure)
        std::rethrow_exception(Failure);
}

// Loads with no file name and always starts at the top left.
void THTMLViewer::LoadUnnamed(TLoadKind Kind, const std::function<void(THtmlParser&)>& Parse)
{
    TProcessingScope Busy(this);
    LoadWith(std::string(), Kind, Parse, [this] {
        ScrollTo(0);
        SetHPosition(0);
    });
}

void THTMLViewer::LoadWithHistory(const std::string& Name, TLoadKind Kind)
{
    // Ignored during processing, for example a load requested from an event fired by another load,
    // and for an empty name.
    if (FProcessing || Name.empty())
        return;
    const std::string OldFile = FCurrentFile, OldTitle = FTitle;
    const TLoadKind OldKind = FCurrentKind;
    const TViewPosition OldPos = GetPosition();
    // The previous document goes into history only when the file or the kind changed, so reloading
    // the same file adds no entry.
    auto Step = [&] {
        if (FCurrentFile != OldFile || FCurrentKind != OldKind)
            AddHistoryEntry(OldFile, OldTitle, OldKind, OldPos);
    };
    try {
        LoadDocument(Name, Kind);
    } catch (const EInOutError&) {
        throw; // nothing was loaded
    } catch (...) {
        Step();
        throw;
    }
    Step();
}

void THTMLViewer::LoadFromFile(const std::string& Name)
{
    LoadWithHistory(Name, TLoadKind::Html);
}

void THTMLViewer::LoadPlainTextFile(const std::string& Name)
{
    LoadWithHistory(Name, TLoadKind::Text);
}

void THTMLViewer::LoadPictureFile(const std::string& Name)
{
    LoadWithHistory(Name, TLoadKind::Image);
}

std::string THTMLViewer::PicturePageMarkup(const std::string& FileName)
{
    // The whole name, escaped: quotes, "&" and long paths must reach the image as they are.
    return "<img src=\"" + EscapeAttribute(FileName) + "\">";
}

// Any kind except Text is parsed as HTML, Image included.
void THTMLViewer::LoadStringsAs(TStrings* Strings, TLoadKind Kind)
{
    if (FProcessing || !Strings)
        return;
    const TLoadKind As = Kind == TLoadKind::Text ? TLoadKind::Text : TLoadKind::Html;
    LoadUnnamed(As, [&](THtmlParser& Parser) {
        if (As == TLoadKind::Text)
            Parser.TextParseStrings(FSectionList, FNameList, Strings);
        else
            Parser.HtmlParseStrings(FSectionList, FNameList, Strings);
    });
}

void THTMLViewer::LoadFromMemory(const void* Buffer, std::size_t Size)
{
    if (FProcessing)
        return;
    LoadUnnamed(TLoadKind::Html, [&](THtmlParser& Parser) {
        // A null buffer is parsed as empty whatever Size says.
        Parser.HtmlParseBuffer(FSectionList, FNameList, Buffer, Buffer ? Size : 0);
    });
}

void THTMLViewer::LoadFromStream(TStream* Stream)
{
    if (FProcessing || !Stream)
        return;
    LoadUnnamed(TLoadKind::Html,
                [&](THtmlParser& Parser) { Parser.HtmlParseStream(FSectionList, FNameList, Stream); });
}

void THTMLViewer::TakeParseResults(const THtmlParser& Parser)
{
    FTitle = Parser.State().Title;
    FBase = Parser.State().Base;
    FBaseTarget = Parser.State().BaseTarget;
    // Painting is held off while the background image loads.
    FNoPaint = true;
    FSectionList->LoadBackgroundImage();
    FNoPaint = false;
    LayoutDocument();
}

// ---- Layout ----

void THTMLViewer::LayoutDocument()
{
    FMaxWidth = 0;
    FNoPaint = true;
    // Clears FNoPaint again if DoLogic throws, so the panel does not stay blank.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } Reset{FNoPaint};
    // Leaves 10 pixels of margin on each side, matching the X of 10 that DrawDocument paints at.
    // With a width of 300, a vertical bar allowed and a bar 17 wide, the text gets 263.
    int AWidth = Width() - 20;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        AWidth -= FScrollWidth;
    int Curs = 0;
    // The layout width is at least 1, however narrow the control.
    FDocHeight = FSectionList->DoLogic(LayoutCanvas(), 0, Curs, FMaxWidth, std::max(1, AWidth));
    FNoPaint = false;
    UpdateScrollBars();
}

void THTMLViewer::UpdateScrollBars()
{
    const int BW = FScrollWidth;
    const int W = Width(), H = Height();
    // A is the one-pixel inset taken by the border, 0 when there is no border.
    const int A = FBorderStyle == htNone ? 0 : 1;
    const bool HorzAllowed = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool VertAllowed = FScrollBars == ssVertical || FScrollBars == ssBoth;
    // A vertical bar is needed when the document reaches the window height less 2. It is also
    // needed when a horizontal bar is required and would take BW pixels. With H = 200, BW = 17 and
    // a document 190 high, 190 < 198, but if the content is too wide then 190 >= 181 and the
    // vertical bar is needed.
    const bool NeedVert =
        VertAllowed &&
        (FDocHeight >= H - 2 || (HorzAllowed && FDocHeight >= H - BW - 2 && W - BW < FMaxWidth + 20));
    // Width is tested both with and without the vertical bar, because that bar narrows the room
    // for content.
    const bool NeedHorz = HorzAllowed && (W < FMaxWidth + 20 || (NeedVert && W - BW < FMaxWidth + 20));
    const int AWidth = NeedVert ? W - BW : W;
    const int PW = std::max(0, AWidth - 2 * A);
    const int PH = std::max(0, H - 2 * A - (NeedHorz ? BW : 0));
    FPaintPanel->SetBounds(A, A, PW, PH);

    FHScrollBar->SetVisible(NeedHorz);
    FHScrollBar->LargeChange = std::max(1, AWidth - 20);
    FHScrollBar->SetBounds(A, H - BW - A, std::max(0, AWidth - A), BW);
    // The range is never smaller than the panel, so a narrow document does not scroll.
    FHScrollBar->SetMax(std::max(0, std::max(FMaxWidth + 20, AWidth - 2 * A)));
    FHScrollBar->SetPageSize(AWidth);

    FVScrollBar->SetBounds(W - BW - A, A, BW, PH);
    // A tiny window must still page forward, never backward.
    FVScrollBar->LargeChange = std::max(1, PH - FVScrollBar->SmallChange);
    FVScrollBar->SetVisible(NeedVert);
    // The page is one more than the panel height over the range 0..FDocHeight. The current
    // position is kept and clamped by the bar.
    FVScrollBar->SetParams(FVScrollBar->Position32(), PH + 1, 0, FDocHeight);
}

void THTMLViewer::Reformat()
{
    if (FProcessing)
        return;
    TProcessingScope Busy(this);
    // The position is taken as a section index and an offset, so the view returns to the same
    // content after the section heights change.
    const TViewPosition P = GetPosition();
    LayoutDocument();
    SetPosition(P);
}

void THTMLViewer::SizeChanged()
{
    TWinControl::SizeChanged();
    if (!FPaintPanel || !FSectionList)
        return; // still being built
    // A height change, or a change made during processing, only resizes the bars. A width change
    // flags an erase and lays the document out again.
    if (Width() == FLastWidth || FProcessing)
        UpdateScrollBars();
    else {
        FPaintPanel->FErasePending = true;
        Reformat();
        FLastWidth = Width();
    }
    // A document shorter than the panel goes to the top; otherwise the current Y is clamped again
    // to the new height.
    if (FDocHeight < PanelHeight())
        SetPosition(TViewPosition{});
    else
        ScrollTo(VScrollPosition());
    SetHPosition(std::min(HScrollPosition(), FHScrollBar->Max() - PanelWidth()));
}

// ---- Painting ----

void THTMLViewer::DrawDocument(TObject* Sender)
{
    (void)Sender;
    if (FNoPaint)
        return;
    TCanvas* C = FPaintPanel->Canvas2();
    if (!C)
        return;
    // The document is painted into the off-screen canvas, shifted left by the horizontal scroll
    // and indented by the 10-pixel margin.
    FSectionList->Draw(C, Rect(10, 1, PanelWidth(), PanelHeight()), 0, 10 - HScrollPosition(), 1300);
}

void THTMLViewer::PaintWindow(HDC DC)
{
    (void)DC;
    // All drawing happens in the panel's buffered Paint; this only asks for it.
    FPaintPanel->Invalidate();
}

void THTMLViewer::DrawBorder()
{
    if (!Showing())
        return;
    TCanvas* C = FBorderPanel->Canvas();
    // The line takes the text colour when focused with htFocused, with htSingle, or at design
    // time. Otherwise it uses the panel colour, which hides it.
    const bool Lined = (Focused() && FBorderStyle == htFocused) || FBorderStyle == htSingle ||
                       ComponentState().Contains(csDesigning);
    C->Pen()->SetColor(Lined ? clBtnText : (FPaintPanel->Color() | clPaletteRelative));
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(0, 0, Width(), Height());
}

void THTMLViewer::BackgroundChange(TSectionList* Sender)
{
    // The panel takes the document's background so the buffered fill matches it.
    FPaintPanel->SetColor(Sender->Background | clPaletteRelative);
}

// ---- Scrolling ----

void THTMLViewer::ScrollTo(int Y)
{
    // The position is clamped to 0..FDocHeight - PanelHeight. For a 1000-pixel document in a
    // 300-pixel panel the largest is 700. A document shorter than the panel gives a negative upper
    // limit, which std::max turns into 0.
    Y = std::max(0, std::min(Y, FDocHeight - PanelHeight()));
    FVScrollBar->SetPosition(Y);
    FSectionList->SetYOffset(Y);
    FPaintPanel->Invalidate();
}

void THTMLViewer::SetHPosition(int Value)
{
    // Only the lower limit is applied here; callers clamp the upper one.
    FHScrollBar->SetPosition(std::max(0, Value));
}

void THTMLViewer::HScrollChange(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)
{
    (void)Sender;
    (void)ScrollCode;
    if (CanFocus())
        SetFocus();
    // The position may not pass Max less the panel width, so the last column ends at the panel's
    // right edge.
    ScrollPos = std::max(0, std::min(ScrollPos, FHScrollBar->Max() - PanelWidth()));
    FPaintPanel->Invalidate();
}

void THTMLViewer::MoveVertical(int Y, int SmallChange)
{
    Y = std::max(0, std::min(Y, FDocHeight - PanelHeight()));
    const int Old = VScrollPosition();
    FVScrollBar->SetPosition(Y);
    FSectionList->SetYOffset(Y);
    // A move of exactly one line scrolls the window's pixels. ScrollWindow marks the uncovered
    // strip, and Update paints it at once. Any other real move repaints the whole panel.
    if (std::abs(Old - Y) == SmallChange && FPaintPanel->HandleAllocated()) {
        // One line: move what is shown and paint only the strip that comes in.
        ScrollWindow(FPaintPanel->Handle(), 0, Old - Y, nullptr, nullptr);
        FPaintPanel->Update();
    } else if (Old != Y)
        FPaintPanel->Invalidate();
}

void THTMLViewer::KeyDown(WORD& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    const int Pos = VScrollPosition();
    const int Small = FVScrollBar->SmallChange;
    int Y;
    switch (Key) {
    case VK_PRIOR:
        Y = Pos - FVScrollBar->LargeChange;
        break;
    case VK_NEXT:
        Y = Pos + FVScrollBar->LargeChange;
        break;
    case VK_END:
        // MoveVertical clamps this to the last page.
        Y = FDocHeight;
        break;
    case VK_HOME:
        Y = 0;
        break;
    case VK_UP:
        Y = Pos - Small;
        break;
    case VK_DOWN:
        Y = Pos + Small;
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        int HP = HScrollPosition() + (Key == VK_LEFT ? -FHScrollBar->SmallChange : FHScrollBar->SmallChange);
        HP = std::max(0, std::min(HP, FHScrollBar->Max() - PanelWidth()));
        SetHPosition(HP);
        FPaintPanel->Invalidate();
        return;
    }
    default:
        return;
    }
    MoveVertical(Y, Small);
}

void THTMLViewer::VScrollNotify(TScrollCode Code, int TrackPos)
{
    if (CanFocus())
        SetFocus();
    int Y = VScrollPosition();
    switch (Code) {
    case scTrack:
        // TrackPos is the full 32-bit position read from the bar by T32ScrollBar.
        Y = TrackPos;
        break;
    case scLineUp:
        Y -= FVScrollBar->SmallChange;
        break;
    case scLineDown:
        Y += FVScrollBar->SmallChange;
        break;
    case scPageUp:
        Y -= FVScrollBar->LargeChange;
        break;
    case scPageDown:
        Y += FVScrollBar->LargeChange;
        break;
    case scTop:
        Y = 0;
        break;
    case scBottom:
        Y = FDocHeight - PanelHeight();
        break;
    default:
        break;
    }
    MoveVertical(Y, FVScrollBar->SmallChange);
}

TViewPosition THTMLViewer::GetPosition()
{
    const int Y = VScrollPosition();
    int Top = 0, Index = 0;
    // The view is stored as the section holding the top line and the distance into it. If no
    // section is found, the default position is returned.
    if (FSectionList->FindSectionAtPosition(Y, Top, Index))
        return TViewPosition{Index, Y - Top};
    return {};
}

void THTMLViewer::SetPosition(const TViewPosition& P)
{
    // A stale or default index leaves the view where it is. SatAdd keeps a large offset from
    // overflowing.
    if (P.Index >= 0 && P.Index < FSectionList->Count())
        ScrollTo(SatAdd(FSectionList->SectionTop(P.Index), P.Offset));
}

bool THTMLViewer::JumpToAnchor(const std::string& Name)
{
    std::string N = Name;
    // One leading '#' is dropped, so "#top" and "top" find the same anchor.
    if (!N.empty() && N[0] == '#')
        N.erase(0, 1);
    if (N.empty())
        return false;
    int I;
    // The name is looked up upper-cased. Any entry whose object is not a section counts as not
    // found.
    if (!FNameList->Find(UpperCase(N), I))
        return false;
    auto* Section = dynamic_cast<TSectionBase*>(FNameList->Objects(I));
    if (!Section)
        return false;
    ScrollTo(Section->StartY);
    SetHPosition(0);
    return true;
}

void THTMLViewer::Clear()
{
    if (FProcessing)
        return;
    // false: the image cache keeps its ages.
    ResetForLoad(false);
    FBase.clear();
    FBaseTarget.clear();
    FTitle.clear();
    FCurrentFile.clear();
    FDocHeight = 0;
    FMaxWidth = 0;
    // The range is set to 0..0 and the current page size is kept.
    FVScrollBar->SetParams(0, FVScrollBar->Page(), 0, 0);
    FSectionList->SetYOffset(0);
    FVScrollBar->SetVisible(false);
    FVScrollBar->SetHeight(PanelHeight());
    FHScrollBar->SetVisible(false);
    FHScrollBar->SetPosition(0);
    FPaintPanel->Invalidate();
}

// ---- Properties ----

void THTMLViewer::SetBase(const std::string& Value)
{
    // Takes effect only while no base is set. A base is replaced by the next load, taken from the
    // parsed document, or cleared by Clear.
    if (FBase.empty())
        FBase = Value;
}

int THTMLViewer::SelStart() const
{
    return FSectionList->SelB;
}

void THTMLViewer::SetSelStart(int Value)
{
    // The selection collapses to an empty one at Value, and the caret moves there.
    FSectionList->SelB = FSectionList->SelE = Value;
    CaretPos = Value;
    FPaintPanel->Invalidate();
}

int THTMLViewer::SelLength()
{
    return FSectionList->GetSelLength();
}

std::string THTMLViewer::SelText()
{
    return FSectionList->GetSelText();
}

void THTMLViewer::SetSelLength(int Value)
{
    // Only 0 is acted on: it collapses the selection to its start.
    if (Value != 0)
        return;
    FSectionList->SelE = FSectionList->SelB;
    FPaintPanel->Invalidate();
}

bool THTMLViewer::ViewImages() const
{
    return FSectionList->ShowImages;
}

void THTMLViewer::SetViewImages(bool Value)
{
    if (Value == FSectionList->ShowImages || FProcessing)
        return;
    THourGlass Cursor;
    TProcessingScope Busy(this);
    FSectionList->ShowImages = Value;
    // An empty document needs no layout; the flag takes effect on the next load.
    if (FSectionList->Count() > 0) {
        FSectionList->LoadBackgroundImage();
        const TViewPosition P = GetPosition();
        LayoutDocument();
        SetPosition(P);
        FPaintPanel->Invalidate();
    }
}

void THTMLViewer::SetDefBackground(TColor Value)
{
    if (FProcessing)
        return;
    FBackground = Value;
    FSectionList->SetBackground(Value);
    FPaintPanel->SetColor(Value);
    FPaintPanel->Invalidate();
}

void THTMLViewer::SetBorderStyle(THTMLBorderStyle Value)
{
    FBorderStyle = Value;
    DrawBorder();
}

void THTMLViewer::SetHistoryMaxCount(int Value)
{
    if (Value < 0 || Value == FHistoryMaxCount)
        return;
    // Lowering the limit empties the history entirely; raising it keeps the history.
    if (Value < FHistoryMaxCount)
        ClearHistory();
    FHistoryMaxCount = Value;
}

void THTMLViewer::DefaultFontsChanged(bool Relayout)
{
    FSectionList->UpdateFonts();
    if (Relayout && FSectionList->Count() > 0)
        Reformat();
    FPaintPanel->Invalidate();
}

void THTMLViewer::SetFontName(std::string& Field, std::string& DocumentField, const std::string& Value)
{
    // Names are cut to 31 characters and compared without case, so "ARIAL" after "Arial" changes
    // nothing.
    const std::string V = Value.substr(0, 31);
    if (SameText(V, Field))
        return;
    Field = V;
    DocumentField = V;
    DefaultFontsChanged(true);
}

void THTMLViewer::SetDefFontName(const std::string& Value)
{
    SetFontName(FFontName, FSectionList->FontName, Value);
}

void THTMLViewer::SetDefPreFontName(const std::string& Value)
{
    SetFontName(FPreFontName, FSectionList->PreFontName, Value);
}

void THTMLViewer::SetDefFontSize(int Value)
{
    // Sizes below 6 are raised to 6.
    FFontSize = std::max(6, Value);
    FSectionList->FontSizeBase = FFontSize;
    DefaultFontsChanged(true);
}

void THTMLViewer::SetDefFontColor(TColor Value)
{
    FFontColor = Value;
    FSectionList->FontColor = Value;
    // A colour does not change text metrics, so no relayout is needed.
    DefaultFontsChanged(false);
}

void THTMLViewer::SetDefHotSpotColor(TColor Value)
{
    FHotSpotColor = Value;
    FSectionList->HotSpotColor = Value;
    DefaultFontsChanged(false);
}

void THTMLViewer::SetImageCacheCount(int Value)
{
    // The count is kept within 0..20 before it is compared and stored.
    Value = std::clamp(Value, 0, 20);
    if (Value == FImageCacheCount)
        return;
    FImageCacheCount = Value;
    if (ImageCache)
        ImageCache->SetMaxAge(Value);
}

void THTMLViewer::SetNoSelect(bool Value)
{
    FNoSelect = Value;
    if (Value) {
        FSectionList->SelB = -1;
        FSectionList->SelE = -1;
        FPaintPanel->Invalidate();
    }
}

void THTMLViewer::SetScrollBars(TScrollStyle Value)
{
    if (Value == FScrollBars)
        return;
    FScrollBars = Value;
    // While loading, or before the window exists, the style is only stored; the next layout uses
    // it.
    if (ComponentState().Contains(csLoading) || !HandleAllocated())
        return;
    {
        TProcessingScope Busy(this);
        LayoutDocument();
    }
    FPaintPanel->Invalidate();
}

void THTMLViewer::SetOnFormSubmit(TFormSubmitEvent Value)
{
    FOnFormSubmit = std::move(Value);
    // The document gets a submit callback only while a handler is set, so without one it has none.
    if (FOnFormSubmit)
        FSectionList->SubmitForm = [this](const std::string& Action, const std::string& Method,
                                          std::unique_ptr<TStringList> Results) {
            SubmitForm(Action, Method, std::move(Results));
        };
    else
        FSectionList->SubmitForm = nullptr;
}

void THTMLViewer::SubmitForm(const std::string& Action, const std::string& Method,
                             std::unique_ptr<TStringList> Results)
{
    if (!FOnFormSubmit)
        return;
    // Each submission keeps its own record until its message comes, so a second one before
    // that cannot overwrite the first.
    auto Record = std::make_unique<TSubmission>();
    Record->Number = ++FNextSubmission;
    Record->Action = Action;
    Record->Method = Method;
    // A null result list becomes an empty one, so the handler always gets a list.
    Record->Results = Results ? std::move(Results) : std::make_unique<TStringList>();
    const unsigned Number = Record->Number;
    FSubmissions.push_back(std::move(Record));
    // Only the number travels in the message; the record stays queued until it arrives.
    PostMessage(Handle(), WM_DELIVER_SUBMIT, 0, static_cast<LPARAM>(Number));
}

void THTMLViewer::WMFormSubmit(TMessage& Message)
{
    auto It = std::find_if(FSubmissions.begin(), FSubmissions.end(),
                           [&](const auto& R) { return R->Number == static_cast<unsigned>(Message.LParam); });
    // A number with no queued record is ignored.
    if (It == FSubmissions.end())
        return;
    // Taken out first: the handler may free the view, and the record goes with this call.
    std::unique_ptr<TSubmission> Record = std::move(*It);
    FSubmissions.erase(It);
    if (FOnFormSubmit) {
        // A copy is called, so the handler may reassign FOnFormSubmit without destroying the
        // function that is running.
        const TFormSubmitEvent Handler = FOnFormSubmit;
        Handler(this, Record->Action, Record->Method, Record->Results.get());
    }
}

// ---- Messages ----

void THTMLViewer::DoEnter()
{
    TWinControl::DoEnter();
    DrawBorder();
}

void THTMLViewer::DoExit()
{
    TWinControl::DoExit();
    DrawBorder();
}

void THTMLViewer::WMGetDlgCode(TWMGetDlgCode Message)
{
    // The arrow keys then reach KeyDown instead of moving focus in a dialog.
    Message.Result = DLGC_WANTARROWS;
}

void THTMLViewer::WMRedrawFrame(TMessage& Message)
{
    (void)Message;
    DrawBorder();
}

// Routes the dialog-code message and the two posted viewer messages to their handlers.
TW_PUBLISH(THTMLViewer, TWinControl)
{
    Cls.Message(WM_GETDLGCODE, &THTMLViewer::WMGetDlgCode);
    Cls.Message(WM_DELIVER_SUBMIT, &THTMLViewer::WMFormSubmit);
    Cls.Message(WM_REDRAW_FRAME, &THTMLViewer::WMRedrawFrame);
}
