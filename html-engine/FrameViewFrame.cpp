// One frame of a frameset: its viewer or nested frameset, loading its document and following a
// link into it.
#include "html-engine/FrameView.h"
#include "html-engine/FrameViewPrivate.h"

using namespace frames;

namespace {

// Frameset documents that load frameset documents stop loading at this depth.
constexpr int MaxLoadDepth = 4;

// A frame's SRC as a file name: resolved against the BASE HREF read so far, else against the
// frameset document's directory, and found through the one path mapping (a name written in
// another case than the file on disk still finds it). Names with a scheme stay as they are.
std::string FrameFileName(const std::string& Src, const std::string& Directory, const std::string& BaseHref)
{
    const std::string Name = LinkToDosName(Src);
    // A name that comes back empty, or that contains a colon anywhere (such as one with a scheme),
    // is returned without resolving or mapping.
    if (Name.empty() || Name.find(':') != std::string::npos)
        return Name;
    // A name starting with '/' is mapped as it stands, with no directory or base put in front of
    // it.
    if (Name[0] == '/')
        return MapPath(Name);
    // Directory is joined to the name directly, so it must already end in its separator: Directory
    // "C:\docs\" and Src "a.htm" give MapPath("C:\docs\a.htm").
    if (BaseHref.empty())
        return MapPath(Directory + Name);
    // The BASE HREF "DosPath", in any case, makes the name expand with ExpandFileName instead of
    // going through the path mapping.
    if (SameText(BaseHref, "DosPath"))
        return ExpandFileName(Name);
    // Any other base gives only its directory part, taken from its file-name form, and the frame's
    // name is appended to that.
    return MapPath(ExtractFilePath(LinkToDosName(BaseHref)) + Name);
}

// Counts a load in progress for as long as it lives.
struct TLoadDepth {
    // A reference to the counter, so the counter must outlive this object.
    int& Depth;
    // The decrement sits in the destructor, so the count also drops when a load leaves by an
    // exception.
    explicit TLoadDepth(int& D) : Depth(D) { ++Depth; }
    ~TLoadDepth() { --Depth; }
};

} // namespace

TFrame::TFrame(TSubFrameSet* AOwner, const std::string& Directory, const std::string& BaseHref,
               TFrameSet* AMasterSet, TAttributeList* Attributes)
    : TFrameBase(AOwner, AMasterSet), ParentSet(AOwner)
{
    SetBevelInner(bvNone);
    // SetFrameBevel reads ParentSet, which the initializer list has already set from AOwner.
    SetFrameBevel();
    SetParentColor(true);
    // With a null attribute list the frame has no name, no source and the default scrolling and
    // resize settings.
    for (int I = 0; Attributes && I < Attributes->Count(); ++I) {
        TAttribute* A = Attributes->Attr(I);
        switch (A->Which) {
        case NameSy:
            FrameName = A->Text;
            break;
        case SrcSy: {
            std::string Name;
            // The anchor part goes to Anchor, which LoadSources later passes to LoadViewer as
            // Dest.
            SplitAnchor(TrimBlanks(A->Text), Name, Anchor);
            // A frame viewer that answers requests itself is asked for the name as written.
            SourceName =
                MasterSet && MasterSet->UsesRequests() ? Name : FrameFileName(Name, Directory, BaseHref);
            break;
        }
        case NoResizeSy:
            ResizeLocked = true;
            break;
        case ScrollingSy:
            // Only the value "NO", in any case, turns scrolling off; any other value leaves it on.
            ScrollingOff = SameText(A->Text, "NO");
            break;
        default:
            break;
        }
    }
    // The frame is filed under its upper-cased name, so a case-insensitive name finds it.
    if (!FrameName.empty() && MasterSet)
        MasterSet->NamedFrames.AddObject(UpperCase(FrameName), this);
    // By default a press, move or release on the frame goes to the edge handlers, which pass it up
    // to the enclosing frameset for divider dragging; UseHostMouseEvents replaces these handlers.
    OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        EdgeMouseDown(S, B, Sh, X, Y);
    };
    OnMouseMove = [this](TObject* S, TShiftState Sh, int X, int Y) { EdgeMouseMove(S, Sh, X, Y); };
    OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        EdgeMouseUp(S, B, Sh, X, Y);
    };
}

TFrame::~TFrame()
{
    // Detach takes this frame and its viewer out of the master set's lists before the children are
    // destroyed.
    Detach();
    // The views and framesets of this frame (shown or in its history) go with it as its
    // children.
}

void TFrame::Detach()
{
    // A second call returns here, because the first one clears MasterSet below.
    if (!MasterSet)
        return;
    ForgetName(MasterSet, this);
    MasterSet->AllFrames.Remove(this);
    if (Viewer) {
        Viewer->OnEnter = nullptr; // the frameset it would report to may go first
        MasterSet->AllViewers.Remove(Viewer);
        if (MasterSet->FocusedViewer == Viewer)
            MasterSet->FocusedViewer = nullptr;
        if (MasterSet->Host)
            MasterSet->Host->BusyViewers.Remove(Viewer);
    }
    // The master is kept aside because MasterSet is cleared first, and nested sets are detached
    // only if they still belong to that same master.
    TFrameSet* Master = MasterSet;
    MasterSet = nullptr;
    // History entries that show a document carry no frameset, so the cast skips them.
    for (int I = 0; I < Visits.Count(); ++I)
        if (auto* Set = dynamic_cast<TSubFrameSet*>(Visits.Objects(I)); Set && Set->MasterSet == Master)
            Set->Detach();
    if (NestedSet && NestedSet->MasterSet == Master)
        NestedSet->Detach();
}

TFrameViewer* TFrame::Host() const
{
    // Returns null once the frame is detached.
    return MasterSet ? MasterSet->Host : nullptr;
}

void TFrame::SetFrameBevel()
{
    // With no parent set, or a border width of zero, the frame has no outer bevel.
    const int Border = ParentSet ? ParentSet->BorderWidth : 0;
    if (Border > 0) {
        SetBevelOuter(bvLowered);
        SetBevelWidth(Border);
    } else {
        SetBevelOuter(bvNone);
    }
}

void TFrame::UseHostMouseEvents()
{
    // Used when the frame loads nothing, so that a press on the empty frame reaches the host
    // instead of the divider logic.
    if (TFrameViewer* H = Host()) {
        OnMouseDown = H->OnMouseDown;
        OnMouseMove = H->OnMouseMove;
        OnMouseUp = H->OnMouseUp;
    }
}

void TFrame::RegisterFrames()
{
    if (!MasterSet)
        return;
    // Also registers each frame of the nested set, recursively, so AllFrames holds frames at every
    // depth.
    MasterSet->AllFrames.Add(this);
    if (NestedSet)
        NestedSet->RegisterFrames();
}

void TFrame::MakeViewer()
{
    // MasterSet must be non-null here, because its BorderWidth and AllViewers are used below.
    TFrameViewer* H = Host();
    Viewer = new THTMLViewer(this);
    Viewer->SetParent(this);
    Viewer->SetAlign(alClient);
    if (MasterSet->BorderWidth == 0)
        Viewer->SetBorderStyle(htNone);
    if (ScrollingOff)
        Viewer->SetScrollBars(ssNone);
    THTMLViewer* V = Viewer;
    // The viewer copies the host's current settings once, at creation; a later change on the host
    // does not reach this viewer.
    if (H) {
        // The link handlers capture the host pointer, so clicks and hovers in every frame are
        // reported to the one host.
        V->OnHotSpotClick = [H](TObject* S, const std::string& URL, bool& Handled) {
            H->FrameHotSpotClick(S, URL, Handled);
        };
        V->OnHotSpotCovered = [H](TObject* S, const std::string& URL) { H->FrameLinkCovered(S, URL); };
        V->SetDefBackground(H->DefBackground());
        V->SetViewImages(H->ViewImages());
        V->SetImageCacheCount(H->ImageCacheCount());
        V->SetNoSelect(H->NoSelect());
        V->SetDefFontColor(H->DefFontColor());
        V->SetDefHotSpotColor(H->DefHotSpotColor());
        V->SetDefFontSize(H->DefFontSize());
        V->SetDefFontName(H->DefFontName());
        V->SetDefPreFontName(H->DefPreFontName());
        V->SetOnFormSubmit(H->OnFormSubmit());
        V->SetOnBitmapRequest(H->OnBitmapRequest());
        V->SetOnImageRequest(H->OnImageRequest());
        V->OnProcessing = [H](TObject* S, bool On) { H->ViewerBusyChanged(S, On); };
        V->OnMouseDown = H->OnMouseDown;
        V->OnMouseMove = H->OnMouseMove;
        V->OnMouseUp = H->OnMouseUp;
        V->OnKeyDown = H->OnKeyDown;
        V->OnKeyPress = H->OnKeyPress;
        V->OnKeyUp = H->OnKeyUp;
        V->SetCursor(H->Cursor());
        V->SetHistoryMaxCount(H->HistoryMaxCount());
        V->SetOnScript(H->OnScript());
        V->PrintMarginLeft = H->PrintMarginLeft();
        V->PrintMarginRight = H->PrintMarginRight();
        V->PrintMarginTop = H->PrintMarginTop();
        V->PrintMarginBottom = H->PrintMarginBottom();
        V->OnPrintHeader = H->OnPrintHeader();
        V->OnPrintFooter = H->OnPrintFooter();
    }
    TFrameSet* Master = MasterSet;
    // OnEnter captures the master pointer; Detach and Navigate clear OnEnter before the viewer can
    // outlive that master.
    V->OnEnter = [Master](TObject* S) { Master->ViewerEntered(S); };
    V->Show();
    V->SetTabStop(true);
    MasterSet->AllViewers.Add(V);
}

void TFrame::ShowErrorPage(const std::string& Name)
{
    if (!Viewer)
        MakeViewer();
    // A nested set left by a failed frameset load is dropped, so the error page is what the frame
    // shows.
    if (NestedSet) {
        TSubFrameSet* Set = NestedSet;
        NestedSet = nullptr;
        Set->Detach();
        delete Set; // built by this load and never shown: no handler of it can be running
    }
    // The picture names no file, so the error picture shows in its place.
    std::string Page = "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load " + Name;
    // The text is cut to 255 characters, so a very long name loses its end.
    Page = Page.substr(0, 255);
    Viewer->LoadFromMemory(Page.data(), Page.size());
}

void TFrame::LoadViewer(const TFrameSource& Source, bool Image, bool Text, const std::string& Dest)
{
    // A picture is loaded by its file name alone and ignores Dest; plain text and file documents
    // get Dest appended to the file name.
    if (Image)
        Viewer->LoadPictureFile(Source.FileName);
    else if (Text)
        Viewer->LoadPlainTextFile(Source.FileName + Dest);
    else if (Source.Kind == TSourceKind::File)
        Viewer->LoadFromFile(Source.FileName + Dest);
    else {
        // In-memory sources carry no file name to hold the anchor, so the viewer jumps to Dest
        // after loading them.
        if (Source.Kind == TSourceKind::Buffer)
            Viewer->LoadFromMemory(Source.Buffer, Source.Size);
        else if (Source.Kind == TSourceKind::Strings)
            Viewer->LoadFromStrings(Source.Strings);
        else
            Viewer->LoadFromStream(Source.Stream);
        Viewer->JumpToAnchor(Dest);
    }
}

void TFrame::BuildNestedSet(const TFrameSource& Source, const std::string& Name)
{
    NestedSet = new TSubFrameSet(this, MasterSet);
    NestedSet->SetAlign(alClient);
    NestedSet->SetParent(this);
    THtmlParser Parser;
    // A file source is parsed under its own file name, and any other source under the name the
    // caller passes.
    Parser.FramesetParse(NestedSet, Source.Kind, Source.Kind == TSourceKind::File ? Source.FileName : Name,
                         Source.Buffer, Source.Size, Source.Stream, Source.Strings);
    // The nested set fills the frame, so the frame drops its own outer bevel.
    SetBevelOuter(bvNone);
}

TFrameSource TFrame::SourceDocument(bool Image, bool Text)
{
    TFrameSource Source;
    // Pictures and plain text always come from files; other documents are first asked of the
    // master set, and a refusal falls back to a file.
    if (Image || Text || !MasterSet->RequestDocument(SourceName, Source)) {
        // The reset drops anything a refused request may have filled in before the file name is
        // set.
        Source = TFrameSource{};
        Source.FileName = Host() ? Host()->ResolveFileName(SourceName) : ExpandFileName(SourceName);
    }
    return Source;
}

void TFrame::LoadSources()
{
    // The depth counter lives on the master set and is shared by every nested set under it. A
    // frame checking at depth 0 raises it to 1, then its nested frames check at 1, and so on.
    // Frames that find 4 load nothing and get the host's mouse events, so four levels of framesets
    // load.
    if (!MasterSet || SourceName.empty() || MasterSet->LoadDepth >= MaxLoadDepth) {
        UseHostMouseEvents();
        return;
    }
    const bool Image = IsImageName(SourceName), Text = IsTextName(SourceName);
    const TFrameSource Source = SourceDocument(Image, Text);
    // The count is raised only after the source is found, and it stays raised across the nested
    // LoadSources, so inner frames see a greater depth.
    TLoadDepth Depth(MasterSet->LoadDepth);
    try {
        if (Image || Text || !IsFramesetSource(Source)) {
            MakeViewer();
            LoadViewer(Source, Image, Text, Anchor);
            // The first history entry takes the position the viewer reached after loading,
            // including any jump to the anchor.
            PushFirstVisit(SourceName, Viewer->GetPosition());
            Viewer->SetBase(MasterSet->BaseHref);
        } else {
            BuildNestedSet(Source, SourceName);
            PushFirstVisit(SourceName, TViewPosition{});
            NestedSet->LoadSources();
            // The lock results are thrown away; the call is made so the nested set marks its
            // locked edges.
            bool L = false, R = false;
            NestedSet->GetResizeLocks(L, R);
        }
    } catch (const std::exception&) {
        // Any std::exception from the load shows the error page instead; the depth counter is
        // still unwound.
        ShowErrorPage(SourceName);
    }
}

void TFrame::ReloadSources(std::optional<TViewPosition> Position)
{
    // A frame that shows a nested set passes the reload down and re-marks its locked edges.
    if (NestedSet) {
        NestedSet->ReloadSources(Position);
        bool L = false, R = false;
        NestedSet->GetResizeLocks(L, R);
        return;
    }
    if (!Viewer || !MasterSet)
        return;
    const bool Image = IsImageName(SourceName), Text = IsTextName(SourceName);
    const TFrameSource Source = SourceDocument(Image, Text);
    try {
        // The anchor is not applied again; the position set below takes its place.
        LoadViewer(Source, Image, Text, std::string());
    } catch (const std::exception&) {
        // A failed picture or plain-text reload leaves the viewer as it is, with no error page.
        if (!Image && !Text)
            ShowErrorPage(SourceName);
    }
    // A position given by the caller wins; otherwise the one that UnloadSources saved is used.
    Viewer->SetPosition(Position ? *Position : SavedPosition);
    Viewer->SetBase(MasterSet->BaseHref);
}

void TFrame::UnloadSources()
{
    if (NestedSet)
        NestedSet->UnloadSources();
    if (Viewer) {
        // The position is saved before clearing, so that ReloadSources can restore it.
        SavedPosition = Viewer->GetPosition();
        Viewer->Clear();
    }
}

void TFrame::Navigate(const std::string& AName, const std::string& Dest, bool Bump)
{
    if (!MasterSet)
        return;
    const std::string OldName = SourceName;
    // An empty name means the current document, so only the anchor moves.
    const std::string Name = AName.empty() ? OldName : AName;
    SourceName = Name;
    // Names are compared without regard to case, so a change of case alone counts as the same
    // document.
    const bool Same = SameText(Name, OldName);
    try {
        const bool Image = IsImageName(Name), Text = IsTextName(Name);
        TFrameSource Source;
        Source.FileName = Name;
        // The master is asked only for a new document that is not a picture or plain text; a
        // refusal leaves a bare file source with the name as given.
        if (!Image && !Text && !Same && !MasterSet->RequestDocument(Name, Source)) {
            Source = TFrameSource{};
            Source.FileName = Name;
        }
        bool IsFrameset = !Viewer;
        if (!Same) {
            IsFrameset = false;
            if (!Image && !Text) {
                try {
                    // A failure while probing the source becomes an EInOutError that names the
                    // document.
                    IsFrameset = IsFramesetSource(Source);
                } catch (const std::exception&) {
                    throw EInOutError("Can't load: " + Name);
                }
            }
        }
        // The frame's contents are replaced when it shows a nested set and no viewer, or when the
        // new document is itself a frameset.
        if (!Same && (!Viewer || IsFrameset)) {
            THTMLViewer* OldViewer = Viewer;
            TSubFrameSet* OldSet = NestedSet;
            const TViewPosition OldPos = OldViewer ? OldViewer->GetPosition() : TViewPosition{};
            // The old set's names are removed before the new contents can register theirs.
            if (OldSet)
                OldSet->RemoveNames();
            Viewer = nullptr;
            NestedSet = nullptr;
            if (!IsFrameset) {
                MakeViewer();
                LoadViewer(Source, Image, Text, Dest);
                PushVisit(Name, Viewer->GetPosition(), TViewPosition{});
            } else {
                // Only the building of the nested frameset is counted as a nested load.
                TLoadDepth Depth(MasterSet->LoadDepth);
                BuildNestedSet(Source, Name);
                NestedSet->LoadSources();
                bool L = false, R = false;
                NestedSet->GetResizeLocks(L, R);
                const TRect C = ClientRect();
                // The new set arrives after the frame has been laid out, so it is sized and placed
                // within the client area at once.
                NestedSet->SizeChildren(C.left, C.top, C.bottom - C.top, C.right - C.left);
                NestedSet->PlaceChildren();
                // The new entry records the old viewer's position as the place to return to.
                PushVisit(Name, TViewPosition{}, OldPos);
            }
            // After a frameset load Viewer is null, so only a new viewer gets the bevel and the
            // jump to the anchor.
            if (Viewer) {
                SetFrameBevel();
                Viewer->JumpToAnchor(Dest);
            }
            // The old viewer is unhooked from the master's lists in the same way Detach does it;
            // with a host it is freed later through FreeLater instead of at once.
            if (OldViewer) {
                OldViewer->OnEnter = nullptr;
                MasterSet->AllViewers.Remove(OldViewer);
                if (MasterSet->FocusedViewer == OldViewer)
                    MasterSet->FocusedViewer = nullptr;
                if (TFrameViewer* H = Host()) {
                    H->BusyViewers.Remove(OldViewer);
                    H->FreeLater(OldViewer);
                } else {
                    delete OldViewer;
                }
            }
            // The old set is not freed, because this frame's Visits still list it; it is only
            // unloaded and hidden.
            if (OldSet) {
                OldSet->UnloadSources();
                OldSet->Hide();
            }
            Invalidate();
        } else if (!Same) {
            const TViewPosition OldPos = Viewer->GetPosition();
            const std::string OldTitle = Viewer->GetDocumentTitle();
            LoadViewer(Source, Image, Text, Dest);
            // With several viewers the history is kept per frame. With a single viewer the frame
            // is the whole page, so the master takes over the viewer's file, title and base, and
            // the old page goes to the host's page history.
            if (MasterSet->AllViewers.Count() > 1 && Bump)
                PushVisit(Name, Viewer->GetPosition(), OldPos);
            Viewer->SetBase(MasterSet->BaseHref);
            if (MasterSet->AllViewers.Count() == 1 && Bump) {
                MasterSet->CurrentFile = Viewer->GetCurrentFile();
                MasterSet->Title = Viewer->GetDocumentTitle();
                MasterSet->BaseHref = Viewer->GetBase();
                MasterSet->BaseTarget = Viewer->GetBaseTarget();
                if (TFrameViewer* H = Host())
                    H->AddFrameHistory(OldName, OldTitle, OldPos);
            }
        } else if (Viewer) {
            // For the same document only the anchor is followed, and a history entry is made only
            // when Bump is set and the position actually moved.
            const TViewPosition OldPos = Viewer->GetPosition();
            Viewer->JumpToAnchor(Dest);
            const TViewPosition NewPos = Viewer->GetPosition();
            if (Bump && !(NewPos == OldPos))
                PushVisit(Name, NewPos, OldPos);
        }
    } catch (...) {
        // Any exception restores the previous SourceName before it is passed on, so a failed
        // navigation leaves the name unchanged.
        SourceName = OldName;
        throw;
    }
}
