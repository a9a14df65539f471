// The histories: each frame's list of visited documents, and the frame viewer's list of whole
// pages (a frameset, or one document shown alone).
#include "html-engine/FrameView.h"

#include <algorithm>
#include <vector>

void TFrame::PushVisit(const std::string& NewName, const TViewPosition& NewPos, const TViewPosition& OldPos)
{
    if (!MasterSet)
        return;
    // The current entry's position is updated to OldPos so that going back returns there; the
    // index check keeps the write inside the list.
    if (Visits.Count() > 0 && VisitIndex < VisitPositions.Count())
        VisitPositions.ItemAs<PositionObj>(VisitIndex)->Position = OldPos;
    // A new visit drops the forward history of every frame under the master, not only this one.
    MasterSet->DropForwardVisits();
    PushFirstVisit(NewName, NewPos);
}

void TFrame::PushFirstVisit(const std::string& NewName, const TViewPosition& Position)
{
    // The serial numbers give one order of visits across all frames, so the histories of different
    // frames can be merged by age.
    static int Serial = 0; // one sequence over every frame of the process
    // Entries are kept newest first, so index 0 is both the newest entry and the current one.
    VisitIndex = 0;
    // The entry's object is the nested set, or null when the frame shows a viewer.
    Visits.InsertObject(0, NewName, NestedSet);
    auto* P = new PositionObj;
    P->Position = Position;
    P->Serial = ++Serial;
    VisitPositions.Insert(0, P);
    // MasterSet must be non-null here; registering again brings any frames of a new nested set
    // into AllFrames.
    MasterSet->RegisterFrames();
    if (TFrameViewer* H = Host(); H && H->OnHistoryChange)
        H->OnHistoryChange(H);
}

void TFrameSet::DropForwardVisits()
{
    std::vector<TSubFrameSet*> Candidates;
    for (int I = 0; I < AllFrames.Count(); ++I) {
        auto* F = static_cast<TFrame*>(AllFrames.Items(I));
        // Entries in front of VisitIndex are the forward ones, so VisitIndex 2 deletes the two
        // entries at the front of the list.
        for (int K = 0; K < F->VisitIndex && F->Visits.Count() > 0; ++K) {
            if (auto* Set = dynamic_cast<TSubFrameSet*>(F->Visits.Objects(0));
                Set && std::find(Candidates.begin(), Candidates.end(), Set) == Candidates.end())
                Candidates.push_back(Set);
            F->Visits.Delete(0);
            F->VisitPositions.Delete(0);
        }
        F->VisitIndex = 0;
    }
    // A set is freed only when no frame shows it and no frame's history still lists it.
    for (TSubFrameSet* Set : Candidates) {
        bool Named = false;
        for (int I = 0; I < AllFrames.Count() && !Named; ++I) {
            auto* F = static_cast<TFrame*>(AllFrames.Items(I));
            Named = F->NestedSet == Set || F->Visits.IndexOfObject(Set) >= 0;
        }
        if (Named)
            continue;
        Set->Detach();
        if (Host)
            Host->FreeLater(Set);
        else
            delete Set;
    }
}

void TFrameViewer::DeletePage(int Index)
{
    auto* Set = dynamic_cast<TFrameSet*>(PageNames.Objects(Index));
    PageNames.Delete(Index);
    PageTitles.Delete(Index);
    PagePositions.erase(PagePositions.begin() + Index);
    // The set is released only if it is not shown and no remaining page refers to it.
    ReleaseHistoryFrameSet(Set);
}

void TFrameViewer::PushPage()
{
    // Forward pages in front of PageIndex are dropped before the shown set is inserted at the
    // front.
    for (int I = 0; I < PageIndex && PageNames.Count() > 0; ++I)
        DeletePage(0);
    PageIndex = 0;
    PageNames.InsertObject(0, ShownSet->CurrentFile, ShownSet);
    PageTitles.Insert(0, ShownSet->Title);
    PagePositions.insert(PagePositions.begin(), TViewPosition{});
    // With FHistoryMaxCount 3 and four pages after the insert, the page at index 3, the oldest, is
    // deleted.
    if (PageNames.Count() > FHistoryMaxCount)
        DeletePage(FHistoryMaxCount);
    if (OnHistoryChange)
        OnHistoryChange(this);
}

void TFrameViewer::AddFrameSetHistory(TFrameSet* OldFrameSet, const TViewPosition& OldPos)
{
    // Without a history, or when the shown set has no current file, the old set is freed and no
    // page is recorded.
    if (FHistoryMaxCount <= 0 || ShownSet->CurrentFile.empty()) {
        FreeLater(OldFrameSet);
        return;
    }
    // With no pages yet, no entry refers to the old set, so it is freed before the first page is
    // pushed.
    if (PageNames.Count() == 0) {
        FreeLater(OldFrameSet);
    } else {
        PageNames.SetStrings(PageIndex, OldFrameSet->CurrentFile);
        PageNames.SetObjects(PageIndex, OldFrameSet);
        PageTitles.SetStrings(PageIndex, OldFrameSet->Title);
        PagePositions[static_cast<std::size_t>(PageIndex)] = OldPos;
        // The current entry is overwritten with the old set and its position, and that set's
        // forward visits are dropped.
        OldFrameSet->DropForwardVisits();
    }
    PushPage();
}

void TFrameViewer::AddFrameHistory(const std::string& OldName, const std::string& OldTitle,
                                   const TViewPosition& OldPos)
{
    if (FHistoryMaxCount <= 0 || OldName.empty())
        return;
    // The current page takes the old document's name and title but keeps the shown set as its
    // object.
    if (PageNames.Count() > 0) {
        PageNames.SetStrings(PageIndex, OldName);
        PageNames.SetObjects(PageIndex, ShownSet);
        PageTitles.SetStrings(PageIndex, OldTitle);
        PagePositions[static_cast<std::size_t>(PageIndex)] = OldPos;
    }
    PushPage();
}

void TFrameViewer::AddPositionHistory(const TViewPosition& OldPos)
{
    if (FHistoryMaxCount <= 0 || ShownSet->CurrentFile.empty())
        return;
    if (PageNames.Count() > 0) {
        PageNames.SetStrings(PageIndex, ShownSet->CurrentFile);
        PageNames.SetObjects(PageIndex, ShownSet);
        PageTitles.SetStrings(PageIndex, ShownSet->Title);
        PagePositions[static_cast<std::size_t>(PageIndex)] = OldPos;
    }
    PushPage();
}

void TFrameViewer::ReleaseHistoryFrameSet(TFrameSet* FrameSet)
{
    // A null set, the shown set, or a set still listed by a page is kept.
    if (!FrameSet || FrameSet == ShownSet || PageNames.IndexOfObject(FrameSet) >= 0)
        return;
    FreeLater(FrameSet);
}

void TFrameViewer::ClearHistory()
{
    const bool Had = PageNames.Count() > 0;
    // Pages are deleted from the end, so the indexes of those not yet deleted stay valid.
    for (int I = PageNames.Count() - 1; I >= 0; --I)
        DeletePage(I);
    PageIndex = 0;
    // Listeners are told only if there was a history to clear.
    if (Had && OnHistoryChange)
        OnHistoryChange(this);
}
