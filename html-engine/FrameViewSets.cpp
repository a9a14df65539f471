// Framesets: building the tree of frames, loading and unloading its documents, and the top
// frameset's lists of names, frames and views.
#include "html-engine/FrameView.h"
#include "html-engine/FrameViewPrivate.h"

using namespace frames;

// Each nested set takes the master's border width, so every level of the tree draws the same
// borders. Mouse presses, moves and releases on the set go to the edge-dragging handlers.
TSubFrameSet::TSubFrameSet(TComponent* AOwner, TFrameSet* AMasterSet) : TFrameBase(AOwner, AMasterSet)
{
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    if (AMasterSet)
        BorderWidth = AMasterSet->BorderWidth;
    EdgesFitDims();
    OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        EdgeMouseDown(S, B, Sh, X, Y);
    };
    OnMouseMove = [this](TObject* S, TShiftState Sh, int X, int Y) { EdgeMouseMove(S, Sh, X, Y); };
    OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        EdgeMouseUp(S, B, Sh, X, Y);
    };
}

TSubFrameSet::~TSubFrameSet()
{
    // A set that is being freed must not stay the master's drag owner.
    if (MasterSet && MasterSet->DragOwner == this)
        MasterSet->DragOwner = nullptr;
    // The children leave the frame viewer's lists while those still exist.
    for (int I = Children.Count() - 1; I >= 0; --I)
        Children.Delete(I);
}

// The child fills the client area inside the outer bevel on both sides. std::max keeps the size
// from going negative: Width 3 with OuterBevel 2 gives 0, not -1.
void TSubFrameSet::AddChild(TFrameBase* Child)
{
    Children.Add(Child);
    Child->SetBounds(OuterBevel, OuterBevel, std::max(0, Width() - 2 * OuterBevel),
                     std::max(0, Height() - 2 * OuterBevel));
    Child->SetParent(this);
}

void TSubFrameSet::AppendFrame(TAttributeList* Attributes, const std::string& FileName,
                               const std::string& BaseHref)
{
    // The new frame gets the folder of FileName as its path. AppendFrame(nullptr, "") therefore
    // makes a frame with no attributes and an empty path.
    AddChild(new TFrame(this, ExtractFilePath(FileName), BaseHref, MasterSet, Attributes));
}

TSubFrameSet* TSubFrameSet::AppendFrameSet()
{
    auto* Set = new TSubFrameSet(this, MasterSet);
    AddChild(Set);
    return Set;
}

void TSubFrameSet::CloseFrameSet(const std::string& Title, const std::string& ABaseHref,
                                 const std::string& ABaseTarget)
{
    (void)Title;
    // Frames without a dimension take one share each; dimensions without a frame get an empty one.
    if (DimCount < Children.Count())
        DimCount = Children.Count();
    EdgesFitDims();
    // For example, DimCount 4 with two children appends two empty frames. Three children with
    // DimCount 2 first raises DimCount to 3, so nothing is appended.
    while (Children.Count() < DimCount)
        AppendFrame(nullptr, std::string());
    BaseHref = ABaseHref;
    BaseTarget = ABaseTarget;
}

void TSubFrameSet::DropChild(TFrameBase* Child)
{
    // Host is read before Child leaves the list. With a host, freeing is handed to its FreeLater;
    // with no master or no host, the child is deleted at once.
    TFrameViewer* Host = MasterSet ? MasterSet->Host : nullptr;
    Children.Extract(Child);
    if (Host)
        Host->FreeLater(Child);
    else
        delete Child;
}

void TSubFrameSet::ClearChildFrames()
{
    // Dropping from the end keeps the indices of the children still to drop valid.
    for (int I = Children.Count() - 1; I >= 0; --I)
        DropChild(Child(I));
    DimCount = 0;
    Fresh = true;
    IsRows = false;
    Dims.clear();
    Sizes.clear();
    Edges.clear();
    EdgeLocked.clear();
    EdgesFitDims();
    SizeTotal = 0;
    HotEdge = 0;
    BaseHref.clear();
    BaseTarget.clear();
}

void TSubFrameSet::Detach()
{
    if (!MasterSet)
        return;
    if (MasterSet->DragOwner == this)
        MasterSet->DragOwner = nullptr;
    // Children detach while this set still has its master. Once MasterSet is null, a second call
    // returns early.
    for (int I = 0; I < Children.Count(); ++I)
        Child(I)->Detach();
    MasterSet = nullptr;
}

void TSubFrameSet::RemoveNames()
{
    if (!MasterSet)
        return;
    // Every frame in the tree is forgotten by object, including the frames of a set nested inside
    // a frame. Another frame of the same name keeps its entry.
    for (int I = 0; I < Children.Count(); ++I) {
        if (auto* F = dynamic_cast<TFrame*>(Child(I))) {
            ForgetName(MasterSet, F);
            if (F->NestedSet)
                F->NestedSet->RemoveNames();
        } else if (auto* S = dynamic_cast<TSubFrameSet*>(Child(I))) {
            S->RemoveNames();
        }
    }
}

void TSubFrameSet::LoadFromFile(const std::string& Name, const std::string& Dest)
{
    // The set is rebuilt as a single frame showing Name, and that frame is laid out only after its
    // sources are loaded.
    ClearChildFrames();
    AppendFrame(nullptr, std::string());
    auto* F = static_cast<TFrame*>(Child(0));
    F->SourceName = Name;
    F->Anchor = Dest;
    CloseFrameSet(std::string(), BaseHref, BaseTarget);
    F->LoadSources();
    const TRect C = ClientRect();
    SizeChildren(C.left, C.top, C.bottom - C.top, C.right - C.left);
    PlaceChildren();
    // A frameset document loaded into the frame gets its own set, which is sized to the frame's
    // client area. A plain document jumps to Dest instead.
    if (F->NestedSet) {
        const TRect FC = F->ClientRect();
        F->NestedSet->SizeChildren(FC.left, FC.top, FC.bottom - FC.top, FC.right - FC.left);
        F->NestedSet->PlaceChildren();
    } else if (F->Viewer) {
        F->Viewer->JumpToAnchor(Dest);
    }
}

void TSubFrameSet::RegisterFrames()
{
    for (int I = 0; I < Children.Count(); ++I)
        Child(I)->RegisterFrames();
}

void TSubFrameSet::LoadSources()
{
    for (int I = 0; I < Children.Count(); ++I)
        Child(I)->LoadSources();
}

void TSubFrameSet::ReloadSources(std::optional<TViewPosition> Position)
{
    for (int I = 0; I < Children.Count(); ++I)
        Child(I)->ReloadSources(Position);
}

void TSubFrameSet::UnloadSources()
{
    for (int I = 0; I < Children.Count(); ++I)
        Child(I)->UnloadSources();
}

TFrameSet::TFrameSet(TComponent* AOwner, TFrameViewer* AHost) : TSubFrameSet(AOwner, nullptr), Host(AHost)
{
    // The top set is its own master, so the frames it creates register with it.
    MasterSet = this;
    BorderWidth = 2;
    // The list is sorted and accepts duplicates, so two frames may share a name. Entries are
    // removed by object, not by name.
    NamedFrames.SetSorted(true);
    NamedFrames.Duplicates = dupAccept;
}

TFrameSet::~TFrameSet()
{
    for (int I = Children.Count() - 1; I >= 0; --I)
        Children.Delete(I);
    MasterSet = nullptr;
}

void TFrameSet::Detach()
{
    // The whole tree goes with this set; only the frame viewer's list of busy views knows it.
    if (Host)
        for (int I = 0; I < AllViewers.Count(); ++I)
            Host->BusyViewers.Remove(AllViewers.Items(I));
    // A drag in progress had clipped the cursor, so the clip is released.
    if (DragOwner)
        ClipCursor(nullptr);
    DragOwner = nullptr;
}

void TFrameSet::CloseFrameSet(const std::string& ATitle, const std::string& ABaseHref,
                              const std::string& ABaseTarget)
{
    Title = ATitle;
    // The base class fills missing frames first, so the sizes cover every child.
    TSubFrameSet::CloseFrameSet(ATitle, ABaseHref, ABaseTarget);
    const TRect C = ClientRect();
    SizeChildren(C.left, C.top, C.bottom - C.top, C.right - C.left);
}

void TFrameSet::ClearChildFrames()
{
    TSubFrameSet::ClearChildFrames();
    // The master's name, viewer and frame lists are emptied along with the tree, so none of them
    // points at a dropped child.
    NamedFrames.Clear();
    AllViewers.Clear();
    AllFrames.Clear();
    DragOwner = nullptr;
    Title.clear();
    CurrentFile.clear();
    LastWidth = 0;
    LastHeight = 0;
    FocusedViewer = nullptr;
}

void TFrameSet::RegisterFrames()
{
    // The list is rebuilt from scratch on each registration, so frames that left the tree drop out
    // of it.
    AllFrames.Clear();
    TSubFrameSet::RegisterFrames();
}

void TFrameSet::LoadFromFile(const std::string& Name, const std::string& Dest)
{
    ClearChildFrames();
    LoadDepth = 0;
    // Image and .txt names never go to the request handlers. Neither does any name that no handler
    // answers; such a name is expanded to a full file path.
    const bool Image = IsImageName(Name), Text = IsTextName(Name);
    TFrameSource Source;
    bool Requested = false;
    if (!Image && !Text && RequestDocument(Name, Source)) {
        Requested = true;
        CurrentFile = Source.Kind == TSourceKind::File ? Source.FileName : Name;
    } else {
        Source = TFrameSource{};
        Source.FileName = ExpandFileName(Name);
        CurrentFile = Source.FileName;
    }
    // Anything that is not a frameset becomes one frame. Its viewer supplies the set's title, base
    // and base target.
    if (Image || Text || !IsFramesetSource(Source)) {
        AppendFrame(nullptr, std::string());
        auto* F = static_cast<TFrame*>(Child(0));
        // The frame keeps the name a handler answered for, otherwise the expanded path.
        F->SourceName = Requested ? Name : Source.FileName;
        F->Anchor = Dest;
        TSubFrameSet::CloseFrameSet(std::string(), std::string(), std::string());
        const TRect C = ClientRect();
        SizeChildren(C.left, C.top, C.bottom - C.top, C.right - C.left);
        F->LoadSources();
        if (F->Viewer) {
            Title = F->Viewer->GetDocumentTitle();
            BaseHref = F->Viewer->GetBase();
            BaseTarget = F->Viewer->GetBaseTarget();
        }
        LastWidth = LastHeight = -1;
        ResizeTop();
        return;
    }
    THtmlParser Parser;
    // When a handler answered with a file, that file's name is parsed; otherwise the requested
    // name is.
    Parser.FramesetParse(this, Source.Kind, Source.Kind == TSourceKind::File ? Source.FileName : Name,
                         Source.Buffer, Source.Size, Source.Stream, Source.Strings);
    LoadSources();
    LastWidth = LastHeight = -1;
    ResizeTop();
    bool L = false, R = false;
    GetResizeLocks(L, R);
}

bool TFrameSet::UsesRequests() const
{
    // True when any of the four request handlers is assigned.
    return Host &&
           (Host->OnStringsRequest || Host->OnStreamRequest || Host->OnBufferRequest || Host->OnFileRequest);
}

bool TFrameSet::RequestDocument(const std::string& Name, TFrameSource& Source)
{
    Source = TFrameSource{};
    if (!Host)
        return false;
    // Only the first assigned handler, in the order strings, stream, buffer, file, is asked. When
    // it gives nothing, no later handler is tried.
    if (Host->OnStringsRequest) {
        Host->OnStringsRequest(this, Name, Source.Strings);
        Source.Kind = TSourceKind::Strings;
        return Source.Strings != nullptr;
    }
    if (Host->OnStreamRequest) {
        Host->OnStreamRequest(this, Name, Source.Stream);
        Source.Kind = TSourceKind::Stream;
        return Source.Stream != nullptr;
    }
    if (Host->OnBufferRequest) {
        const char* Buffer = nullptr;
        std::int32_t Size = 0;
        Host->OnBufferRequest(this, Name, Buffer, Size);
        Source.Kind = TSourceKind::Buffer;
        Source.Buffer = Buffer;
        // A negative size counts as none: Size -5 stores 0 and the request fails.
        Source.Size = Size > 0 ? static_cast<std::size_t>(Size) : 0;
        return Buffer && Size > 0;
    }
    if (Host->OnFileRequest) {
        Host->OnFileRequest(this, Name, Source.FileName);
        Source.Kind = TSourceKind::File;
        return !Source.FileName.empty();
    }
    return false;
}

THTMLViewer* TFrameSet::CurrentViewer() const
{
    // A lone viewer is current even when it never had focus. With several viewers the focused one
    // is current, which may be null.
    if (AllViewers.Count() == 1)
        return static_cast<THTMLViewer*>(AllViewers.Items(0));
    return FocusedViewer;
}

void TFrameSet::ViewerEntered(TObject* Sender)
{
    // Only viewers listed in AllViewers can take focus, so a viewer from elsewhere leaves
    // FocusedViewer unchanged.
    if (auto* V = dynamic_cast<THTMLViewer*>(Sender); V && AllViewers.IndexOf(V) >= 0)
        FocusedViewer = V;
}

TScriptEvent TFrameSet::ScriptHandler() const
{
    // Without a host the handler is an empty event.
    return Host ? Host->OnScript() : TScriptEvent();
}
