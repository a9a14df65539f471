// The frame viewer: loading a page or a frameset, routing link clicks by their target, and the
// settings it copies into every view of the frame tree.
#include "html-engine/FrameView.h"
#include "html-engine/FrameViewPrivate.h"

#include "platform/classes/TypInfo.h"
#include "platform/win/Windows.h"

using namespace frames;

namespace {

// Frees what the frame viewer collected for a later free.
constexpr UINT WM_FREE_PENDING = WM_USER + 120;

// The position a frameset's only view shows, or the top when it has several.
TViewPosition OnlyViewerPosition(const TFrameSet* Set)
{
    if (Set && Set->AllViewers.Count() == 1)
        return static_cast<THTMLViewer*>(Set->AllViewers.Items(0))->GetPosition();
    return {};
}

} // namespace

TFrameViewer::TFrameViewer(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 150, 150);
    SetTabStop(true);
    TControl::SetCursor(crIBeam);
    // ShownSet exists from construction on, so the getters that use it without a null test have a
    // set to read; it fills the client area inside a two-pixel lowered bevel.
    ShownSet = new TFrameSet(this, this);
    ShownSet->OuterBevel = 2;
    ShownSet->SetBevelOuter(bvLowered);
    ShownSet->SetBevelWidth(2);
    ShownSet->SetAlign(alClient);
    ShownSet->SetParent(this);
}

TFrameViewer::~TFrameViewer()
{
    // With this flag set, FreeLater deletes at once instead of posting, because no message will be
    // handled after destruction begins.
    FDestroying = true;
    // Controls still queued by FreeLater are freed before the framesets they may have come from.
    FreePending();
    // History framesets and the shown one are children of this control and go with it.
    for (int I = PageNames.Count() - 1; I >= 0; --I) {
        // Each entry is removed before its set is considered, so a set listed under several names
        // is deleted only at its last remaining entry. For entries [A, B, A] the walk keeps A at
        // index 2, deletes B at 1, then deletes A at 0.
        auto* Set = dynamic_cast<TFrameSet*>(PageNames.Objects(I));
        PageNames.Delete(I);
        if (Set && Set != ShownSet && PageNames.IndexOfObject(Set) < 0)
            delete Set;
    }
    // The shown set is skipped in the loop above and deleted here exactly once.
    delete ShownSet;
    ShownSet = nullptr;
}

void TFrameViewer::FreeLater(TControl* Control)
{
    if (!Control)
        return;
    // The panel is detached from the frame tree first, whether it is deleted now or later.
    if (auto* Panel = dynamic_cast<TFrameBase*>(Control))
        Panel->Detach();
    if (FDestroying || !HandleAllocated()) {
        // No window of the tree exists, so none of its handlers can be running.
        delete Control;
        return;
    }
    // Otherwise deletion waits for the posted message, by which time the handler that called here
    // has returned. Until then the control is hidden, owned and parented here, so it no longer
    // hangs on its old owner or parent.
    Control->SetVisible(false);
    if (Control->Owner() != this) {
        if (Control->Owner())
            Control->Owner()->RemoveComponent(Control);
        InsertComponent(Control);
    }
    if (Control->Parent() != this)
        Control->SetParent(this);
    FPending.push_back(Control);
    // One message serves a whole batch; WMFreePending clears the flag so later calls post again.
    if (!FFreePosted) {
        FFreePosted = true;
        PostMessage(Handle(), WM_FREE_PENDING, 0, 0);
    }
}

void TFrameViewer::FreePending()
{
    std::vector<TControl*> Pending;
    // Swapping first means a deletion that calls FreeLater adds to a fresh FPending, not to the
    // vector being walked.
    Pending.swap(FPending);
    for (TControl* C : Pending)
        delete C;
}

void TFrameViewer::WMFreePending(TMessage& Message)
{
    (void)Message;
    // The flag is cleared before freeing, so a FreeLater made during these deletions posts a new
    // message.
    FFreePosted = false;
    FreePending();
}

void TFrameViewer::SetProcessingOn(bool On)
{
    // OnProcessing hears every call, even when On is unchanged.
    Loading = On;
    if (OnProcessing)
        OnProcessing(this, On);
}

void TFrameViewer::LoadFromFile(const std::string& Name)
{
    // Loads asked for while processing are dropped silently.
    if (IsProcessing())
        return;
    std::string File, Dest;
    SplitAnchor(Name, File, Dest);
    // Only the part before the anchor must exist; the full name, anchor included, goes on to
    // LoadFrameDocument.
    if (!FileExists(File))
        throw EInOutError("Can't locate file: " + File);
    LoadFrameDocument(Name);
}

void TFrameViewer::LoadFrameDocument(const std::string& Name)
{
    SetProcessingOn(true);
    // The guard turns processing off on every exit, a rethrown load failure included.
    struct TEnd {
        TFrameViewer* V;
        ~TEnd() { V->SetProcessingOn(false); }
    } End{this};
    std::string File, Dest;
    SplitAnchor(Name, File, Dest);
    BusyViewers.Clear();
    ViewersBusy = false;
    // The expanded name is tried only when a file is shown, so an empty CurrentFile matches only
    // an empty File. For example, "a.htm" matches "/home/u/a.htm" when the working folder is
    // /home/u.
    if (SameText(File, ShownSet->CurrentFile) ||
        (!ShownSet->CurrentFile.empty() && SameText(ExpandFileName(File), ShownSet->CurrentFile))) {
        // For the same file, the shown set reloads in place and only the old scroll position goes
        // into the history.
        const TViewPosition OldPos = OnlyViewerPosition(ShownSet);
        ShownSet->LoadFromFile(File, Dest);
        AddPositionHistory(OldPos);
        return;
    }
    TFrameSet* Old = ShownSet;
    auto* New = new TFrameSet(this, this);
    New->SetVisible(false);
    New->SetAlign(alClient);
    New->SetParent(this);
    New->SetBoundsRect(ClientRect());
    // The new set becomes the shown one before it loads; on failure the old one is restored and
    // the new one is queued for freeing, not deleted during the throw.
    ShownSet = New;
    try {
        New->LoadFromFile(File, Dest);
    } catch (...) {
        ShownSet = Old;
        FreeLater(New);
        throw;
    }
    // The old position is read before the old set's sources are unloaded. The new set is shown
    // before the old one is hidden, and the old set then goes into the page history.
    const TViewPosition OldPos = OnlyViewerPosition(Old);
    Old->UnloadSources();
    New->Show();
    New->Repaint();
    Old->Hide();
    AddFrameSetHistory(Old, OldPos);
}

const std::string& TFrameViewer::GetDocumentTitle() const
{
    return ShownSet->Title;
}

THTMLViewer* TFrameViewer::ActiveFrameViewer() const
{
    // May return null; the callers below test for it.
    return ShownSet->CurrentViewer();
}

int TFrameViewer::SelLength() const
{
    THTMLViewer* V = ActiveFrameViewer();
    return V ? V->SelLength() : 0;
}

void TFrameViewer::SetSelLength(int Value)
{
    if (THTMLViewer* V = ActiveFrameViewer())
        V->SetSelLength(Value);
}

bool TFrameViewer::FwdButtonEnabled() const
{
    // Index 0 of the page and visit lists is the newest entry, so any index above 0 has a page to
    // go forward to.
    if (PageIndex > 0)
        return true;
    for (int I = 0; I < ShownSet->AllFrames.Count(); ++I)
        if (static_cast<TFrame*>(ShownSet->AllFrames.Items(I))->VisitIndex > 0)
            return true;
    return false;
}

bool TFrameViewer::BackButtonEnabled() const
{
    // For example, PageIndex 2 of 3 pages fails 2 <= 1, so only a frame with an older visit of its
    // own can enable Back.
    if (PageIndex <= PageNames.Count() - 2)
        return true;
    for (int I = 0; I < ShownSet->AllFrames.Count(); ++I) {
        auto* F = static_cast<TFrame*>(ShownSet->AllFrames.Items(I));
        if (F->VisitIndex <= F->Visits.Count() - 2)
            return true;
    }
    return false;
}

namespace {

// The framesets around a view, innermost first, up to the shown one.
template <class F> std::string FromEnclosingSets(THTMLViewer* V, TFrameSet* Top, F Take)
{
    // The walk starts at the view's parent and stops after checking Top. The first subframeset
    // with a non-empty value wins, and a null view gives an empty string.
    for (TControl* C = V ? V->Parent() : nullptr; C; C = C->Parent()) {
        if (auto* Set = dynamic_cast<TSubFrameSet*>(C); Set && !Take(Set).empty())
            return Take(Set);
        if (C == Top)
            break;
    }
    return std::string();
}

} // namespace

std::string TFrameViewer::GetActiveBase() const
{
    THTMLViewer* V = ActiveFrameViewer();
    if (!V)
        return std::string();
    if (!V->GetBase().empty())
        return V->GetBase();
    // The view's own base comes before any enclosing set's BaseHref.
    return FromEnclosingSets(V, ShownSet, [](TSubFrameSet* S) { return S->BaseHref; });
}

std::string TFrameViewer::GetActiveBaseTarget() const
{
    THTMLViewer* V = ActiveFrameViewer();
    if (!V)
        return std::string();
    // The order is the link's own target, then the view's base target, then the enclosing sets'
    // BaseTarget.
    if (!V->GetLinkTarget().empty())
        return V->GetLinkTarget();
    if (!V->GetBaseTarget().empty())
        return V->GetBaseTarget();
    return FromEnclosingSets(V, ShownSet, [](TSubFrameSet* S) { return S->BaseTarget; });
}

std::string TFrameViewer::ResolveFileName(const std::string& URL)
{
    const std::string Name = LinkToDosName(TrimBlanks(URL));
    // Empty names and web addresses are returned as they are; names starting with "/" are only
    // mapped.
    if (Name.empty() || Name[0] == '/' || THTMLViewer::IsWebAddress(Name))
        return Name.empty() || THTMLViewer::IsWebAddress(Name) ? Name : MapPath(Name);
    const std::string Base = GetActiveBase();
    // The base "DosPath" leaves the relative name unmapped.
    if (SameText(Base, "DosPath"))
        return Name;
    // With a base of "/docs/sub/index.htm", "p.htm" becomes MapPath("/docs/sub/p.htm").
    if (!Base.empty())
        return MapPath(ExtractFilePath(LinkToDosName(Base)) + Name);
    if (THTMLViewer* V = ActiveFrameViewer(); V && !V->GetCurrentFile().empty())
        return V->ResolveFileName(Name);
    // This is the last resort, relative to the folder of the shown set's file.
    return MapPath(ExtractFilePath(ShownSet->CurrentFile) + Name);
}

void TFrameViewer::FrameHotSpotClick(TObject* Sender, const std::string& URL, bool& Handled)
{
    // Clicks while loading or while a view is busy are swallowed as handled.
    if (IsProcessing()) {
        Handled = true;
        return;
    }
    auto* Clicked = dynamic_cast<THTMLViewer*>(Sender);
    // The clicked view becomes the shown set's focused one before LastTarget is worked out.
    if (Clicked && ShownSet->AllViewers.IndexOf(Clicked) >= 0)
        ShownSet->FocusedViewer = Clicked;
    LastUrl = URL;
    LastTarget = GetActiveBaseTarget();
    // The handler sees LastTarget and LastUrl and may take the click by setting Handled; otherwise
    // the click counts as handled from here on, even when no destination is found.
    if (OnHotSpotTargetClick) {
        OnHotSpotTargetClick(this, LastTarget, LastUrl, Handled);
        if (Handled)
            return;
    }
    Handled = true;
    const std::string Target = LastTarget;
    TFrame* ClickFrame = Clicked ? dynamic_cast<TFrame*>(Clicked->Owner()) : nullptr;
    TFrameBase* Destination = nullptr;
    int Found = -1;
    // ClickFrame is null when the sender is not a view owned by a TFrame, so "_self" then goes
    // nowhere.
    if (Target.empty() || SameText(Target, "_self")) {
        Destination = ClickFrame;
    } else if (ShownSet->NamedFrames.Find(UpperCase(Target), Found)) {
        Destination = dynamic_cast<TFrame*>(ShownSet->NamedFrames.Objects(Found));
    } else if (SameText(Target, "_top")) {
        Destination = ShownSet;
    } else if (SameText(Target, "_parent")) {
        // The nearest owner above the clicked frame that is a frame or frameset is taken.
        for (TComponent* C = ClickFrame ? ClickFrame->Owner() : nullptr; C && !Destination; C = C->Owner())
            if (dynamic_cast<TFrame*>(C) || dynamic_cast<TFrameSet*>(C))
                Destination = static_cast<TFrameBase*>(dynamic_cast<TFrameBase*>(C));
    } else {
        // Any other target name goes to OnBlankWindowRequest and nothing is loaded here.
        if (OnBlankWindowRequest)
            OnBlankWindowRequest(this, Target, URL);
        return;
    }
    if (!Destination)
        return;
    std::string Name, Dest;
    SplitAnchor(URL, Name, Dest);
    // A page on the web is for the program's own handlers; the frames show only files.
    if (THTMLViewer::IsWebAddress(Name) && !ShownSet->UsesRequests())
        return;
    // When only files are shown, relative names are resolved against the clicked view.
    if (!Name.empty() && !ShownSet->UsesRequests() && Clicked)
        Name = Clicked->ResolveFileName(Name);
    SetProcessingOn(true);
    struct TEnd {
        TFrameViewer* V;
        ~TEnd() { V->SetProcessingOn(false); }
    } End{this};
    // With a single view and a different file, the whole set loads instead, so the page history
    // records it. For example, a link from "a.htm" to "b.htm#x" becomes
    // LoadFrameDocument("b.htm#x").
    if (dynamic_cast<TFrame*>(Destination) && ShownSet->AllViewers.Count() == 1 && !Name.empty() &&
        !SameText(Name, ShownSet->CurrentFile))
        Destination = ShownSet;
    if (auto* F = dynamic_cast<TFrame*>(Destination)) {
        F->Navigate(Name, Dest, true);
    } else if (Destination == ShownSet) {
        // An anchor-only link reloads the current file at that anchor.
        const std::string File = Name.empty() ? ShownSet->CurrentFile : Name;
        if (!ShownSet->UsesRequests() && !FileExists(File))
            throw EInOutError("Can't locate file: " + File);
        // LoadFrameDocument turns processing on and off itself, so OnProcessing reports off there
        // and again when End here goes.
        LoadFrameDocument(File + Dest);
    } else if (auto* Set = dynamic_cast<TSubFrameSet*>(Destination)) {
        Set->LoadFromFile(Name, Dest);
    }
}

void TFrameViewer::FrameLinkCovered(TObject* Sender, const std::string& URL)
{
    if (!OnHotSpotTargetCovered)
        return;
    auto* V = dynamic_cast<THTMLViewer*>(Sender);
    // Unlike the click path, the covered event passes the sending view, not this viewer. The
    // target is empty when the sender is not a view.
    OnHotSpotTargetCovered(Sender, V ? V->GetLinkTarget() : std::string(), URL);
}

void TFrameViewer::ViewerBusyChanged(TObject* Viewer, bool Busy)
{
    const bool Before = IsProcessing();
    if (Busy) {
        // The list holds each viewer once, so repeated busy reports count once.
        if (BusyViewers.IndexOf(Viewer) < 0)
            BusyViewers.Add(Viewer);
    } else {
        BusyViewers.Remove(Viewer);
    }
    ViewersBusy = BusyViewers.Count() > 0;
    // The event fires only when the combined state flips. With two busy views and one finishing,
    // the count stays 1 and nothing is reported.
    if (IsProcessing() != Before && OnProcessing)
        OnProcessing(this, IsProcessing());
}

// ---- Properties ----

template <class F> void TFrameViewer::ForEachViewer(F Each) const
{
    // Only the shown set's views are reached; framesets kept in the history keep their old
    // settings.
    for (int I = 0; I < ShownSet->AllViewers.Count(); ++I)
        Each(static_cast<THTMLViewer*>(ShownSet->AllViewers.Items(I)));
}

template <class T>
bool TFrameViewer::CopyToViewers(T& Field, const std::type_identity_t<T>& Value, void (THTMLViewer::*Set)(T))
{
    // Returns false and leaves the views alone when the value is unchanged; SetDefBackground
    // relies on this to recolour itself only on a change.
    if (Value == Field)
        return false;
    Field = Value;
    ForEachViewer([&](THTMLViewer* V) { (V->*Set)(Value); });
    return true;
}

void TFrameViewer::SetViewImages(bool Value)
{
    // Changes asked for while processing are dropped, not deferred.
    if (!IsProcessing())
        CopyToViewers(FViewImages, Value, &THTMLViewer::SetViewImages);
}

void TFrameViewer::SetImageCacheCount(int Value)
{
    if (!IsProcessing())
        CopyToViewers(FImageCacheCount, Value, &THTMLViewer::SetImageCacheCount);
}

void TFrameViewer::SetNoSelect(bool Value)
{
    CopyToViewers(FNoSelect, Value, &THTMLViewer::SetNoSelect);
}

void TFrameViewer::SetHistoryMaxCount(int Value)
{
    // Negative and unchanged counts are ignored. Otherwise this viewer's history and every view's
    // history are cleared before the new limit applies.
    if (Value == FHistoryMaxCount || Value < 0)
        return;
    ClearHistory();
    FHistoryMaxCount = Value;
    ForEachViewer([&](THTMLViewer* V) {
        V->ClearHistory();
        V->SetHistoryMaxCount(Value);
    });
}

void TFrameViewer::SetDefBackground(TColor Value)
{
    if (CopyToViewers(FDefBackground, Value, &THTMLViewer::SetDefBackground))
        SetColor(Value);
}

// Font names keep 31 characters and compare without regard to case.
void TFrameViewer::CopyFontNameToViewers(std::string& Field, const std::string& Value,
                                         void (THTMLViewer::*Set)(const std::string&))
{
    // A 40-character name is stored as its first 31 characters. "arial" against a stored "Arial"
    // counts as unchanged and reaches no view.
    const std::string V31 = Value.substr(0, 31);
    if (SameText(V31, Field))
        return;
    Field = V31;
    ForEachViewer([&](THTMLViewer* V) { (V->*Set)(V31); });
}

void TFrameViewer::SetDefFontName(const std::string& Value)
{
    CopyFontNameToViewers(FDefFontName, Value, &THTMLViewer::SetDefFontName);
}

void TFrameViewer::SetDefPreFontName(const std::string& Value)
{
    CopyFontNameToViewers(FDefPreFontName, Value, &THTMLViewer::SetDefPreFontName);
}

void TFrameViewer::SetDefFontSize(int Value)
{
    CopyToViewers(FDefFontSize, Value, &THTMLViewer::SetDefFontSize);
}

void TFrameViewer::SetDefFontColor(TColor Value)
{
    CopyToViewers(FDefFontColor, Value, &THTMLViewer::SetDefFontColor);
}

void TFrameViewer::SetDefHotSpotColor(TColor Value)
{
    CopyToViewers(FDefHotSpotColor, Value, &THTMLViewer::SetDefHotSpotColor);
}

void TFrameViewer::SetCursor(TCursor Value)
{
    if (Value == Cursor())
        return;
    TControl::SetCursor(Value);
    ForEachViewer([&](THTMLViewer* V) { V->SetCursor(Value); });
}

void TFrameViewer::SetMargin(int Index, double Value)
{
    if (Value == FMargins[Index])
        return;
    // Index runs 0 left, 1 right, 2 top, 3 bottom, the order of the array below.
    FMargins[Index] = Value;
    ForEachViewer([&](THTMLViewer* V) {
        double* M[] = {&V->PrintMarginLeft, &V->PrintMarginRight, &V->PrintMarginTop, &V->PrintMarginBottom};
        *M[Index] = Value;
    });
}

void TFrameViewer::SetOnFormSubmit(TFormSubmitEvent Value)
{
    // The handler is stored for views made later and copied to each current one.
    FOnFormSubmit = std::move(Value);
    ForEachViewer([&](THTMLViewer* V) { V->SetOnFormSubmit(FOnFormSubmit); });
}

void TFrameViewer::SetOnBitmapRequest(TGetBitmapEvent Value)
{
    FOnBitmapRequest = std::move(Value);
    ForEachViewer([&](THTMLViewer* V) { V->SetOnBitmapRequest(FOnBitmapRequest); });
}

void TFrameViewer::SetOnImageRequest(TGetImageEvent Value)
{
    FOnImageRequest = std::move(Value);
    ForEachViewer([&](THTMLViewer* V) { V->SetOnImageRequest(FOnImageRequest); });
}

void TFrameViewer::SetOnScript(TScriptEvent Value)
{
    FOnScript = std::move(Value);
    ForEachViewer([&](THTMLViewer* V) { V->SetOnScript(FOnScript); });
}

void TFrameViewer::SetOnPrintHeader(TPagePrinted Value)
{
    FOnPrintHeader = std::move(Value);
    ForEachViewer([&](THTMLViewer* V) { V->OnPrintHeader = FOnPrintHeader; });
}

void TFrameViewer::SetOnPrintFooter(TPagePrinted Value)
{
    FOnPrintFooter = std::move(Value);
    ForEachViewer([&](THTMLViewer* V) { V->OnPrintFooter = FOnPrintFooter; });
}

TW_PUBLISH(TFrameViewer, TWinControl)
{
    // This routes FreeLater's posted message to WMFreePending; without it queued controls would
    // wait for the destructor.
    Cls.Message(WM_FREE_PENDING, &TFrameViewer::WMFreePending);

    Cls.Bool("ViewImages", &TFrameViewer::ViewImages, &TFrameViewer::SetViewImages).Default(true);
    Cls.Int("ImageCacheCount", &TFrameViewer::ImageCacheCount, &TFrameViewer::SetImageCacheCount).Default(5);
    Cls.Bool("NoSelect", &TFrameViewer::NoSelect, &TFrameViewer::SetNoSelect).Default(false);
    Cls.Int("HistoryMaxCount", &TFrameViewer::HistoryMaxCount, &TFrameViewer::SetHistoryMaxCount).Default(0);
    Cls.Color("DefBackground", &TFrameViewer::DefBackground, &TFrameViewer::SetDefBackground)
        .Default(clBtnFace);
    Cls.Str("DefFontName", &TFrameViewer::DefFontName, &TFrameViewer::SetDefFontName);
    Cls.Str("DefPreFontName", &TFrameViewer::DefPreFontName, &TFrameViewer::SetDefPreFontName);
    Cls.Int("DefFontSize", &TFrameViewer::DefFontSize, &TFrameViewer::SetDefFontSize).Default(12);
    Cls.Color("DefFontColor", &TFrameViewer::DefFontColor, &TFrameViewer::SetDefFontColor).Default(clBtnText);
    Cls.Color("DefHotSpotColor", &TFrameViewer::DefHotSpotColor, &TFrameViewer::SetDefHotSpotColor)
        .Default(clBlue);
    Cls.Cursor("Cursor", &TFrameViewer::Cursor, &TFrameViewer::SetCursor).Default(crIBeam);
    Cls.Float("PrintMarginLeft", &TFrameViewer::PrintMarginLeft, &TFrameViewer::SetPrintMarginLeft);
    Cls.Float("PrintMarginRight", &TFrameViewer::PrintMarginRight, &TFrameViewer::SetPrintMarginRight);
    Cls.Float("PrintMarginTop", &TFrameViewer::PrintMarginTop, &TFrameViewer::SetPrintMarginTop);
    Cls.Float("PrintMarginBottom", &TFrameViewer::PrintMarginBottom, &TFrameViewer::SetPrintMarginBottom);
    Cls.Event("OnHotSpotTargetClick", &TFrameViewer::OnHotSpotTargetClick);
    Cls.Event("OnHotSpotTargetCovered", &TFrameViewer::OnHotSpotTargetCovered);
    Cls.Event("OnBlankWindowRequest", &TFrameViewer::OnBlankWindowRequest);
    Cls.Event("OnHistoryChange", &TFrameViewer::OnHistoryChange);
    Cls.Event("OnProcessing", &TFrameViewer::OnProcessing);
    Cls.Event("OnStreamRequest", &TFrameViewer::OnStreamRequest);
    Cls.Event("OnBufferRequest", &TFrameViewer::OnBufferRequest);
    Cls.Event("OnStringsRequest", &TFrameViewer::OnStringsRequest);
    Cls.Event("OnFileRequest", &TFrameViewer::OnFileRequest);
}
