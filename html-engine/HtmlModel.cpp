/*
 * Implements the document model. Blocks stack top to bottom in a cell, and the document is the
 * outermost cell. Layout (DoLogic) walks the blocks in order with a shared IndentManager, which
 * records floats and list levels as left or right indents. Paint (Draw) walks them again, each
 * block starting where the last ended. A block that throws EProcessError during layout or width
 * measuring is reported, its references are removed from the document's lists, and then it is
 * deleted. The document also owns the background picture, the animation list and a window-less
 * timer, which maps back to the document through a process-wide table.
 */
#include "html-engine/HtmlModel.h"

#include "html-engine/GifImages.h"
#include "html-engine/HtmlForms.h"
#include "html-engine/HtmlImages.h"
#include "html-engine/HtmlViewCtl.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/WinGdi.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// A function-local static gives one handler per process; it stays empty until
// SetProcessErrorHandler fills it.
TProcessErrorHandler& ErrorHandler()
{
    static TProcessErrorHandler Handler;
    return Handler;
}

} // namespace

// Setting an empty handler sends later errors back to the dialog.
void SetProcessErrorHandler(TProcessErrorHandler Handler)
{
    ErrorHandler() = std::move(Handler);
}

// Goes to the installed handler when there is one; otherwise shows an error dialog with a single
// OK button.
void ShowProcessError(const std::string& Message)
{
    if (ErrorHandler())
        ErrorHandler()(Message);
    else
        MessageDlg(Message, mtError, TMsgDlgButtons{mbOK}, 0);
}

// Clamps a 64-bit value into int range, so INT_MAX + 1 gives INT_MAX and INT_MIN - 1 gives
// INT_MIN.
int SatInt(std::int64_t Value)
{
    if (Value > INT_MAX)
        return INT_MAX;
    if (Value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(Value);
}

// The base font size of the document, or 12 when a block has no document yet.
int BaseSizeOf(const TSectionList* Document)
{
    return Document ? Document->FontSizeBase : 12;
}

// A colour counts as light when its low 24 bits are all set and the value is not negative, or when
// it is clWindow and the system window colour is white.
bool IsLightBackground(TColor Color)
{
    if ((Color & 0xFFFFFF) == 0xFFFFFF && Color >= 0)
        return true;
    return Color == clWindow && (GetSysColor(COLOR_WINDOW) & 0xFFFFFF) == 0xFFFFFF;
}

// ---------------------------------------------------------------------------------------------
// Block base

TSectionBase::TSectionBase(TSectionList* AMasterList, const TSectionBase& Source)
    : TObject(), ParentSectionList(AMasterList), SectionHeight(Source.SectionHeight)
{
}

// Copies only the height; layout and paint positions are set again by the next DrawLogic and Draw.
TSectionBase* TSectionBase::Duplicate(TSectionList* MasterList) const
{
    return new TSectionBase(MasterList, *this);
}

void TSectionBase::CopyToClipboard() {}

// A fixed-height block takes no cursor positions (Curs is left as it is), draws exactly its
// SectionHeight and reports the manager's full width as its width.
int TSectionBase::DrawLogic(TCanvas* Canvas, int Y, int& Curs, int& MaxWidth, IndentManager* IMgr)
{
    (void)Canvas;
    (void)Y;
    StartCurs = Curs;
    DrawHeight = SectionHeight;
    MaxWidth = IMgr->Width;
    return SectionHeight;
}

// Remembers where it was painted and returns the Y below it, saturated so a huge height cannot
// wrap.
int TSectionBase::Draw(TCanvas* Canvas, const TRect& ARect, int Y, int X, IndentManager* IMgr)
{
    (void)Canvas;
    (void)ARect;
    (void)X;
    (void)IMgr;
    StartY = Y;
    return SatAdd(Y, SectionHeight);
}

// A block with no text answers every query with false or -1, so the cell's loops simply pass on to
// the next block.
bool TSectionBase::GetURL(TCanvas*, int, int, TFormControlObj*&, TUrlTarget&)
{
    return false;
}

int TSectionBase::FindCursor(TCanvas*, int, int, TCell*&, int&, int&, int&)
{
    return -1;
}

int TSectionBase::FindString(int, const std::string&, bool)
{
    return -1;
}

bool TSectionBase::CursorToXY(TCanvas*, int, int&, int&)
{
    return false;
}

bool TSectionBase::GetChAtPos(int, char&, TObject*&)
{
    return false;
}

// With no fonts of its own, a block only recomputes its spacing, which derived blocks scale from
// the document's base size.
void TSectionBase::UpdateFonts()
{
    UpdateSpacing();
}

void TSectionBase::UpdateSpacing() {}

// Reports zero for both widths, so it never widens the column it sits in.
void TSectionBase::MinMaxWidth(TCanvas*, int& Min, int& Max)
{
    Min = 0;
    Max = 0;
}

// A plain block holds nothing but itself; ForgetBlock relies on this test.
bool TSectionBase::HoldsObject(const TObject* Obj) const
{
    return Obj == this;
}

// ---------------------------------------------------------------------------------------------
// Indent manager

void IndentManager::Clear()
{
    // Drops every record and both side summaries; the floor goes back to INT_MIN, so the next
    // SetFloor always takes effect.
    L.Clear();
    R.Clear();
    FLeft = TSide{};
    FRight = TSide{};
    FOpen.clear();
    FFloor = INT_MIN;
}

// Moves the edges and returns to level 0 but keeps the records, whose X values are relative to the
// edges.
void IndentManager::Reset(int Lf, int Rt)
{
    LfEdge = Lf;
    RtEdge = Rt;
    CurrentLevel = 0;
}

// Marks the side as holding a float and pushes its lowest float bottom down to YB when YB is
// lower.
void IndentManager::NoteFloat(TSide& Summary, int YB)
{
    Summary.AnyFloat = true;
    Summary.FloatBottom = std::max(Summary.FloatBottom, YB);
}

// Every record goes into the side's list and its live list. Level 0 records are floats and count
// toward the side's float bottom. Deeper records are open list levels that wait in FOpen until
// SetLevel closes them.
void IndentManager::AddRec(TFreeList& Side, TSide& Summary, int AX, int AYT, int AYB, int ALev)
{
    auto* IR = new IndentRec;
    IR->X = AX;
    IR->YT = AYT;
    IR->YB = AYB;
    IR->Lev = ALev;
    Side.Add(IR);
    Summary.Live.push_back(IR);
    if (ALev == 0)
        NoteFloat(Summary, AYB);
    else
        FOpen.push_back(IR);
}

// The floor only rises. Records ending strictly above it leave the live lists but stay in L and R:
// with the floor at 100, a record with YB 80 goes, and one with YB 100 stays.
void IndentManager::SetFloor(int Y)
{
    if (Y <= FFloor)
        return;
    FFloor = Y;
    for (TSide* S : {&FLeft, &FRight})
        std::erase_if(S->Live, [Y](const IndentRec* IR) { return IR->YB < Y; });
}

namespace {

// Visits the records of a side: the live ones when the manager gives them, else all.
template <class F> void ForEachRec(const TFreeList& All, const std::vector<IndentRec*>* Live, F Fn)
{
    if (Live)
        for (const IndentRec* IR : *Live)
            Fn(IR);
    else
        for (int I = 0; I < All.Count(); ++I)
            Fn(All.ItemAs<IndentRec>(I));
}

} // namespace

// Takes the largest X among the records covering Y (YT <= Y < YB), or 0 when none does. With
// records at 40 and 75 covering Y and LfEdge 10, this gives 85.
int IndentManager::LeftIndent(int Y) const
{
    int X = 0;
    ForEachRec(L, LiveFor(FLeft, Y), [&](const IndentRec* IR) {
        if (Y >= IR->YT && Y < IR->YB)
            X = std::max(X, IR->X);
    });
    return SatAdd(LfEdge, X);
}

// Right records hold X values of zero or less, so the smallest one is the deepest. With RtEdge 600
// and a record at -120 covering Y, this gives 480.
int IndentManager::RightSide(int Y) const
{
    int X = 0;
    ForEachRec(R, LiveFor(FRight, Y), [&](const IndentRec* IR) {
        if (Y >= IR->YT && Y < IR->YB)
            X = std::min(X, IR->X);
    });
    return SatAdd(RtEdge, X);
}

// Only ALIGN LEFT or RIGHT images take a record, covering Y to Y + ImageHeight. Left: with LfEdge
// 0, a left indent of 20 at Y, width 100 and HSpace 5, Indent is 20 and the record's X is 125.
// Right: with RightSide 600 and RtEdge 600, Indent is 500 and the record's X is -105.
void IndentManager::Update(int Y, TImageObj* Image)
{
    if (!Image || !Image->Floating())
        return;
    const std::int64_t W = static_cast<std::int64_t>(Image->ImageWidth) + Image->HSpace;
    const int YB = SatAdd(Y, Image->ImageHeight);
    if (Image->ImageAlign == TImageAlign::Left) {
        Image->Indent = LeftIndent(Y) - LfEdge;
        AddRec(L, FLeft, SatAdd(Image->Indent, W), Y, YB, 0);
    } else {
        const int RS = RightSide(Y);
        Image->Indent = SatAdd(RS, -static_cast<std::int64_t>(Image->ImageWidth));
        AddRec(R, FRight, SatInt(static_cast<std::int64_t>(RS) - RtEdge - W), Y, YB, 0);
    }
}

// A left or right table becomes a float like an image, but with no HSpace; centred or unaligned
// tables leave no record. With LeftIndent 0, LfEdge 0 and width 300, the left record's X is 300.
void IndentManager::UpdateTable(int Y, int AWidth, TJustify Justify, int Height)
{
    const int YB = SatAdd(Y, Height);
    if (Justify == TJustify::Left)
        AddRec(L, FLeft, SatInt(static_cast<std::int64_t>(LeftIndent(Y)) + AWidth - LfEdge), Y, YB, 0);
    else if (Justify == TJustify::Right)
        AddRec(R, FRight, SatInt(static_cast<std::int64_t>(RightSide(Y)) - RtEdge - AWidth), Y, YB, 0);
}

// The lowest float bottom of either side, never less than 0; it is 0 when no float was noted.
int IndentManager::ImageBottom() const
{
    int B = 0;
    if (FLeft.AnyFloat)
        B = std::max(B, FLeft.FloatBottom);
    if (FRight.AnyFloat)
        B = std::max(B, FRight.FloatBottom);
    return B;
}

// Gives the first Y below the floats of each side (bottom + 1), or 0 for a side without floats.
void IndentManager::GetClearY(int& CL, int& CR) const
{
    CL = FLeft.AnyFloat ? SatAdd(FLeft.FloatBottom, 1) : 0;
    CR = FRight.AnyFloat ? SatAdd(FRight.FloatBottom, 1) : 0;
}

// Returns one past the lowest bottom of the left records that reach further right than the current
// level's X and still extend to FromY, or 1 when no record does.
int IndentManager::GetLevelClear(int FromY) const
{
    // The X of the last record of the current level; above level 0 only open levels qualify.
    int LevelX = 0;
    // Among the open levels, the last one found at the current level wins.
    if (CurrentLevel > 0) {
        for (const IndentRec* IR : FOpen)
            if (IR->Lev == CurrentLevel)
                LevelX = IR->X;
    } else {
        // At level 0, the newest level-0 record in L sets the X; this may be a float or a closed
        // list level.
        for (int I = L.Count() - 1; I >= 0; --I)
            if (LeftRec(I)->Lev == 0) {
                LevelX = LeftRec(I)->X;
                break;
            }
    }
    bool Any = false;
    int B = INT_MIN;
    ForEachRec(L, LiveFor(FLeft, FromY), [&](const IndentRec* IR) {
        if (IR->X > LevelX && IR->YB >= FromY) {
            Any = true;
            B = std::max(B, IR->YB);
        }
    });
    return Any ? SatAdd(B, 1) : 1;
}

// Going deeper opens one record per new level, each 35 beyond the left indent at Y, with a bottom
// of 9999999 that stands until closed. From level 0 to 2, level 1 gets X 35 and level 2 gets X 70,
// because the level-1 record already covers Y. Going shallower closes the deeper records at Y - 1
// and turns them into level-0 floats.
void IndentManager::SetLevel(int Y, int Level)
{
    if (Level > CurrentLevel) {
        for (int C = CurrentLevel + 1; C <= Level; ++C)
            AddRec(L, FLeft, SatAdd(LeftIndent(Y) - LfEdge, 35), Y, 9999999, C);
    } else if (Level < CurrentLevel) {
        std::erase_if(FOpen, [&](IndentRec* IR) {
            if (IR->Lev <= Level)
                return false;
            IR->Lev = 0;
            IR->YB = Y - 1;
            NoteFloat(FLeft, IR->YB);
            // A level left open past the floor (a document taller than its bottom) was let go.
            if (IR->YB >= FFloor && std::find(FLeft.Live.begin(), FLeft.Live.end(), IR) == FLeft.Live.end())
                FLeft.Live.push_back(IR);
            return true;
        });
    }
    CurrentLevel = Level;
}

// ---------------------------------------------------------------------------------------------
// Cell

TCell::TCell(TSectionList* AMasterList) : MasterList(AMasterList), IMgr(std::make_unique<IndentManager>()) {}

// Duplicates every block onto the new document; the copy gets a fresh indent manager, and no
// layout state is copied.
TCell::TCell(TSectionList* AMasterList, const TCell& Source)
    : TFreeList(), MasterList(AMasterList), FontSizeBase(Source.FontSizeBase),
      IMgr(std::make_unique<IndentManager>()), BkGnd(Source.BkGnd), BkColor(Source.BkColor)
{
    for (int I = 0; I < Source.Count(); ++I)
        TFreeList::Add(Source.Block(I)->Duplicate(AMasterList));
}

TCell::~TCell()
{
    IMgr.reset();
    Clear();
}

// A null block is ignored. The block learns its document before AddedToCell and UpdateSpacing, so
// its spacing scales from that document's base size.
void TCell::Add(TSectionBase* Block)
{
    if (!Block)
        return;
    TFreeList::Add(Block);
    Block->ParentSectionList = MasterList;
    Block->AddedToCell();
    Block->UpdateSpacing();
}

int TCell::DoLogic(TCanvas* Canvas, int Y, int& Curs, int& MaxWidth, int AWidth)
{
    IMgr->Clear();
    IMgr->Reset(0, AWidth);
    IMgr->Width = AWidth;
    StartY = Y;
    StartCurs = Curs;
    int H = 0;
    MaxWidth = 0;
    int I = 0;
    while (I < Count()) {
        TSectionBase* B = Block(I);
        IMgr->SetFloor(SatAdd(Y, H));
        try {
            int W = 0;
            H = SatAdd(H, B->DrawLogic(Canvas, SatAdd(Y, H), Curs, W, IMgr.get()));
            MaxWidth = std::max(MaxWidth, W);
            ++I;
        } catch (const EProcessError& E) {
            DropFailedBlock(I, E);
        }
    }
    // Len is the number of cursor positions the cell's blocks took.
    Len = Curs - StartCurs;
    // A float can reach below the stacked blocks. At Y 100 with blocks of heights 30 and 40 and a
    // float ending at 200, the cell is max(70, 100) = 100 tall.
    return std::max(H, IMgr->ImageBottom() - StartY);
}

int TCell::Draw(TCanvas* Canvas, const TRect& ARect, int Y, int X, int AWidth)
{
    // The records of the layout stay: they are relative to the edges, which move to X.
    IMgr->Reset(X, SatAdd(X, IMgr->Width));
    // Blocks paint in order, each from the Y the previous one returned.
    IMgr->ClipWidth = AWidth;
    for (int I = 0; I < Count(); ++I)
        Y = Block(I)->Draw(Canvas, ARect, Y, X, IMgr.get());
    return Y;
}

// The document's lists are cleaned before Delete, because after Delete the block can no longer be
// asked what it holds.
void TCell::DropFailedBlock(int Index, const EProcessError& E)
{
    ShowProcessError(E.Message());
    // Everything that points into the block goes before the block itself.
    if (MasterList)
        MasterList->ForgetBlock(Block(Index));
    Delete(Index);
}

void TCell::MinMaxWidth(TCanvas* Canvas, int& Min, int& Max)
{
    Min = 0;
    Max = 0;
    int I = 0;
    while (I < Count()) {
        int Mn = 0, Mx = 0;
        // A table inside a table cell fails here, before its own layout: only it goes.
        try {
            Block(I)->MinMaxWidth(Canvas, Mn, Mx);
        } catch (const EProcessError& E) {
            DropFailedBlock(I, E);
            continue;
        }
        Min = std::max(Min, Mn);
        Max = std::max(Max, Mx);
        ++I;
    }
}

void TCell::UpdateFonts()
{
    for (int I = 0; I < Count(); ++I)
        Block(I)->UpdateFonts();
}

// Y is relative to the cell's top, and blocks stack by SectionHeight. With heights 20 and 30, Y 25
// gives index 1 with Top 20; Y 50 or more gives null.
TSectionBase* TCell::FindSectionAtPosition(int Y, int& Top, int& Index) const
{
    int T = 0;
    for (int I = 0; I < Count(); ++I) {
        const int H = Block(I)->SectionHeight;
        if (Y >= T && Y < SatAdd(T, H)) {
            Top = T;
            Index = I;
            return Block(I);
        }
        T = SatAdd(T, H);
    }
    return nullptr;
}

// The hit test checks against the block's DrawHeight but steps down by its SectionHeight, and
// passes Y relative to the block's top.
bool TCell::GetURL(TCanvas* Canvas, int X, int Y, TFormControlObj*& FormControl, TUrlTarget& UrlTarget)
{
    int Top = 0;
    for (int I = 0; I < Count(); ++I) {
        TSectionBase* B = Block(I);
        if (Y >= Top && Y < SatAdd(Top, B->DrawHeight) &&
            B->GetURL(Canvas, X, Y - Top, FormControl, UrlTarget))
            return true;
        Top = SatAdd(Top, B->SectionHeight);
    }
    return false;
}

// The block answers in its own coordinates, and its Top is moved into the cell's. When it finds a
// position without naming a cell, this cell is the one.
int TCell::FindCursor(TCanvas* Canvas, int X, int Y, TCell*& Cell, int& LineHeight, int& Top, int& CaretX)
{
    int BlockTop = 0, Index = 0;
    TSectionBase* B = FindSectionAtPosition(Y, BlockTop, Index);
    if (!B)
        return -1;
    const int Result = B->FindCursor(Canvas, X, Y - BlockTop, Cell, LineHeight, Top, CaretX);
    Top = SatAdd(Top, BlockTop);
    if (Result >= 0 && !Cell)
        Cell = this;
    return Result;
}

// Asks the blocks in order and returns the first match; each block receives the same From.
int TCell::FindString(int From, const std::string& ToFind, bool MatchCase)
{
    for (int I = 0; I < Count(); ++I) {
        const int R = Block(I)->FindString(From, ToFind, MatchCase);
        if (R >= 0)
            return R;
    }
    return -1;
}

bool TCell::CursorToXY(TCanvas* Canvas, int Cursor, int& X, int& Y)
{
    for (int I = 0; I < Count(); ++I)
        if (Block(I)->CursorToXY(Canvas, Cursor, X, Y))
            return true;
    return false;
}

// Positions outside StartCurs to StartCurs + Len (both ends included) are refused without asking
// any block.
bool TCell::GetChAtPos(int Pos, char& Ch, TObject*& Obj)
{
    if (Pos < StartCurs || Pos > StartCurs + Len)
        return false;
    for (int I = 0; I < Count(); ++I)
        if (Block(I)->GetChAtPos(Pos, Ch, Obj))
            return true;
    return false;
}

// Only runs when a selection exists. Blocks that end at or before SelB are skipped, and the walk
// stops at the first block that starts at or after SelE, since blocks are in cursor order.
void TCell::CopyToClipboard()
{
    if (!MasterList || MasterList->SelB >= MasterList->SelE)
        return;
    for (int I = 0; I < Count(); ++I) {
        TSectionBase* B = Block(I);
        if (B->StartCurs + B->Len <= MasterList->SelB)
            continue;
        if (B->StartCurs >= MasterList->SelE)
            break;
        B->CopyToClipboard();
    }
}

bool TCell::HoldsObject(const TObject* Obj) const
{
    for (int I = 0; I < Count(); ++I)
        if (Block(I)->HoldsObject(Obj))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Document

namespace {

// The timer is set without a window, so its callback only gets the timer id; this table maps the
// id back to its document.
std::map<std::uintptr_t, TSectionList*>& TimerOwners()
{
    static std::map<std::uintptr_t, TSectionList*> Owners;
    return Owners;
}

// Ids missing from the table, such as a timer already stopped, are ignored.
void AnimationTick(HWND, UINT, std::uintptr_t Id, DWORD)
{
    auto It = TimerOwners().find(Id);
    if (It != TimerOwners().end())
        It->second->AnimateGifs();
}

} // namespace

// A typed front over TList for the document's animations.
int TGIFList::Add(TGIFImage* Image)
{
    return TList::Add(static_cast<TObject*>(Image));
}

TGIFImage* TGIFList::Image(int Index) const
{
    return static_cast<TGIFImage*>(static_cast<TObject*>(Items(Index)));
}

// The document is its own master list; the base cell is built with null, and MasterList is set
// once this object exists.
TSectionList::TSectionList(TObject* Owner, TObject* PaintPanel)
    : TCell(nullptr), TheOwner(Owner), PPanel(PaintPanel)
{
    MasterList = this;
}

// The timer stops first, so no tick can reach a document that is being cleared.
TSectionList::~TSectionList()
{
    SetTimerEnabled(false);
    Clear();
}

// Does nothing when the state is unchanged. Enabling registers the new id only when SetTimer
// returned one; disabling kills the timer, removes it from the table and zeroes the id.
void TSectionList::SetTimerEnabled(bool Value)
{
    if (Value == TimerEnabled())
        return;
    if (Value) {
        FTimerId = SetTimer(nullptr, 0, static_cast<UINT>(TimerInterval), AnimationTick);
        if (FTimerId)
            TimerOwners()[FTimerId] = this;
    } else {
        KillTimer(nullptr, FTimerId);
        TimerOwners().erase(FTimerId);
        FTimerId = 0;
    }
}

// The background is marked as not loaded, so the next LoadBackgroundImage fetches it again.
void TSectionList::Clear()
{
    BackgroundBitmap = nullptr;
    BackgroundHold.Drop();
    BackgroundName.clear();
    BitmapLoaded = false;
    // Blocks first: they may look at nothing of the document while they go, but the form
    // controls they list are freed with the forms.
    AllFormControls.Clear();
    // The image cache keeps the animations it holds, without the pictures made to draw them.
    for (int I = 0; I < GIFList.Count(); ++I)
        GIFList.Image(I)->ReleaseSurfaces();
    GIFList.Clear();
    SelB = SelE = 0;
    MapList.Clear();
    TCell::Clear();
    // The forms go last, after the blocks that listed their controls.
    formList.Clear();
}

// Font names are cut to 33 characters. The background goes through SetBackground so its listener
// hears of it, and then every block's fonts and spacing are updated.
void TSectionList::SetDefaults(const std::string& AFontName, const std::string& APreFontName,
                               TColor ABackground, TColor AHotSpotColor, TColor AFontColor, int FontSize)
{
    FontName = AFontName.substr(0, 33);
    PreFontName = APreFontName.substr(0, 33);
    FontSizeBase = FontSize;
    FontColor = AFontColor;
    HotSpotColor = AHotSpotColor;
    SetBackground(ABackground);
    UpdateFonts();
}

// OnBackgroundChange is called on every set, even when the colour is unchanged.
void TSectionList::SetBackground(TColor Color)
{
    Background = Color;
    if (OnBackgroundChange)
        OnBackgroundChange(this);
}

// Only records the name; the picture is fetched lazily by LoadBackgroundImage.
void TSectionList::SetBackgroundImageName(const std::string& Name)
{
    BackgroundBitmap = nullptr;
    BackgroundHold.Drop();
    BackgroundName = Name;
    BitmapLoaded = false;
}

// The fetch is tried once per name: BitmapLoaded stays true after a failure, so nothing is retried
// until the name is set again or the document is cleared.
TBitmap* TSectionList::LoadBackgroundImage()
{
    if (ShowImages && !BitmapLoaded && !BackgroundName.empty() && !BackgroundBitmap) {
        // Without request events the name must be read as a file, so it is resolved first.
        if (!OnBitmapRequest && !OnImageRequest)
            BackgroundName = ResolveFileName(BackgroundName);
        TTransparency Transparent = TTransparency::None;
        bool FromCache = false;
        TBitmap* Mask = nullptr;
        TObject* Picture = FetchImage(BackgroundName, Transparent, FromCache, Mask, BackgroundHold);
        BackgroundBitmap = dynamic_cast<TBitmap*>(Picture);
        // An animation tiles with its first frame: a background does not animate, but it
        // should not vanish because its file holds more than one image.
        if (auto* Gif = dynamic_cast<TGIFImage*>(Picture))
            BackgroundBitmap = Gif->GetBitmap();
        // A picture that is neither a bitmap nor a GIF leaves no background, and its hold is
        // released.
        if (!BackgroundBitmap)
            BackgroundHold.Drop();
        BitmapLoaded = true;
    }
    return BackgroundBitmap;
}

// Only an owning THTMLViewer resolves names; any other owner gets the name back as it was.
std::string TSectionList::ResolveFileName(const std::string& Name) const
{
    if (auto* Viewer = dynamic_cast<THTMLViewer*>(TheOwner))
        return Viewer->ResolveFileName(Name);
    return Name;
}

// Scrolling marks every form control as not shown; the next Draw hides those that its blocks did
// not mark as shown again.
void TSectionList::SetYOffset(int Y)
{
    if (Y == YOff)
        return;
    YOff = Y;
    YOffChange = true;
    for (int I = 0; I < AllFormControls.Count(); ++I)
        static_cast<TFormControlObj*>(AllFormControls[I])->ShowIt = false;
}

// The timer stops while the layout runs. Forms fit their controls to the canvas font before any
// block measures them.
int TSectionList::DoLogic(TCanvas* Canvas, int Y, int& Curs, int& MaxWidth, int AWidth)
{
    SetTimerEnabled(false);
    for (int I = 0; I < formList.Count(); ++I)
        formList.ItemAs<ThtmlForm>(I)->FitAllToFont(Canvas);
    // LayoutPass holds this layout's number only while the layout runs; the scope guard zeroes it
    // even when a block's exception escapes.
    LayoutPass = ++FLayouts;
    struct TPassScope {
        std::uint64_t& Pass;
        ~TPassScope() { Pass = 0; }
    } Scope{LayoutPass};
    const int Result = TCell::DoLogic(Canvas, Y, Curs, MaxWidth, AWidth);
    // Every layout starts the animations over from their first frame.
    for (int I = 0; I < GIFList.Count(); ++I) {
        TGIFImage* Gif = GIFList.Image(I);
        Gif->SetCurrentFrame(1);
        Gif->SetAnimate(false);
        Gif->SetAnimate(true);
    }
    // The interval goes back to 50 ms, and the timer runs only when the document has animations;
    // the next Draw re-arms it to match what is in view.
    TimerInterval = 50;
    SetTimerEnabled(GIFList.Count() > 0);
    return Result;
}

// Every animation is marked unseen before painting; the blocks mark the ones they draw.
int TSectionList::Draw(TCanvas* Canvas, const TRect& ARect, int Y, int X, int AWidth)
{
    SetTimerEnabled(false);
    // Only what this paint shows is stepped until the next paint.
    for (int I = 0; I < GIFList.Count(); ++I)
        GIFList.Image(I)->Shown = false;
    // Pictures were converted through the shared palette, so they draw through it too.
    HPALETTE OldPalette = nullptr;
    if (SharedPalette) {
        OldPalette = SelectPalette(Canvas->Handle(), SharedPalette, TRUE);
        RealizePalette(Canvas->Handle());
    }
    int Result;
    // The old palette is put back on both the normal path and the exception path before the error
    // is rethrown.
    try {
        Result = TCell::Draw(Canvas, ARect, Y, X, AWidth);
    } catch (...) {
        if (SharedPalette)
            SelectPalette(Canvas->Handle(), OldPalette, TRUE);
        throw;
    }
    if (SharedPalette)
        SelectPalette(Canvas->Handle(), OldPalette, TRUE);
    // Controls scrolled out of view are hidden once per offset change; printing leaves the screen
    // controls alone.
    if (YOffChange && !Printing) {
        for (int I = 0; I < AllFormControls.Count(); ++I) {
            auto* C = static_cast<TFormControlObj*>(AllFormControls[I]);
            if (!C->ShowIt && C->Control)
                C->Control->Hide();
        }
        YOffChange = false;
    }
    // Animations out of view keep no pictures for drawing; they make them again when they show.
    if (!Printing)
        for (int I = 0; I < GIFList.Count(); ++I)
            if (!GIFList.Image(I)->Shown)
                GIFList.Image(I)->ReleaseSurfaces();
    ArmTimer();
    return Result;
}

// Takes the soonest DueIn among animations that are shown, animating and animated, and rounds it
// up to a multiple of 50 ms, never less than 50. Due 0 gives 50 and due 120 gives 150. A running
// timer is restarted only when the interval changes.
void TSectionList::ArmTimer()
{
    // The timer ticks on the 50 ms beat when the next frame in view is due, and not at all while
    // nothing in view moves.
    constexpr int Beat = 50;
    bool Moving = false;
    DWORD Due = 0;
    for (int I = 0; I < GIFList.Count(); ++I) {
        const TGIFImage* Gif = GIFList.Image(I);
        if (Gif->Shown && Gif->Animate() && Gif->IsAnimated()) {
            Due = Moving ? std::min(Due, Gif->DueIn()) : Gif->DueIn();
            Moving = true;
        }
    }
    if (!Moving) {
        SetTimerEnabled(false);
        return;
    }
    const int Interval = int(std::max<DWORD>(1, (Due + Beat - 1) / Beat)) * Beat;
    if (TimerEnabled() && Interval == TimerInterval)
        return;
    SetTimerEnabled(false);
    TimerInterval = Interval;
    SetTimerEnabled(true);
}

// Only animations seen at the last paint advance. The window is null when the panel is not a
// TWinControl or has no handle yet.
void TSectionList::AnimateGifs()
{
    auto* Panel = dynamic_cast<TWinControl*>(PPanel);
    HWND Window = Panel && Panel->HandleAllocated() ? Panel->Handle() : nullptr;
    for (int I = 0; I < GIFList.Count(); ++I) {
        TGIFImage* Gif = GIFList.Image(I);
        if (Gif->Shown)
            Gif->AnimationStep(Window);
    }
    ArmTimer();
}

namespace {

// Lets the blocks copy the selection out into Counter, and takes it back however that ends.
void CopySelectionInto(TSectionList* Doc, SelTextCount& Counter)
{
    Doc->SelCount = &Counter;
    struct TReset {
        TSectionList* Doc;
        ~TReset() { Doc->SelCount = nullptr; }
    } Reset{Doc};
    Doc->CopyToClipboard();
}

} // namespace

// The selection is measured by running the same copy walk into a counter.
int TSectionList::GetSelLength()
{
    if (SelB >= SelE)
        return 0;
    SelTextCount Counter;
    CopySelectionInto(this, Counter);
    return Counter.Terminate();
}

// An empty or reversed selection gives an empty string without walking the blocks.
std::string TSectionList::GetSelText()
{
    if (SelB >= SelE)
        return {};
    SelTextBuf Buffer;
    CopySelectionInto(this, Buffer);
    return Buffer.Text();
}

// Sums the heights of the blocks before Index, counting at most Count() - 1 blocks. With 5 blocks,
// Index 10 sums the first 4. Index 0 or below gives 0.
int TSectionList::SectionTop(int Index) const
{
    const int N = std::min(Index - 1, Count() - 2) + 1;
    int T = 0;
    for (int I = 0; I < N; ++I)
        T = SatAdd(T, Block(I)->SectionHeight);
    return T;
}

// Each list is walked backwards, so deleting an entry does not skip the one after it.
void TSectionList::ForgetBlock(TSectionBase* Block)
{
    if (NameList)
        for (int I = NameList->Count() - 1; I >= 0; --I)
            if (NameList->Objects(I) && Block->HoldsObject(NameList->Objects(I)))
                NameList->Delete(I);
    for (int I = GIFList.Count() - 1; I >= 0; --I)
        if (Block->HoldsObject(GIFList.Image(I)))
            GIFList.Delete(I);
    for (int I = AllFormControls.Count() - 1; I >= 0; --I)
        if (Block->HoldsObject(static_cast<TObject*>(AllFormControls[I])))
            AllFormControls.Delete(I);
    // The controls of the block go with it: their forms own them.
    for (int F = 0; F < formList.Count(); ++F) {
        ThtmlForm* Form = formList.ItemAs<ThtmlForm>(F);
        TFreeList& Controls = Form->Controls;
        for (int I = Controls.Count() - 1; I >= 0; --I)
            if (Block->HoldsObject(Controls.ItemAs<TObject>(I))) {
                // A visible control leaving its form lowers the form's count of visible controls.
                if (!Controls.ItemAs<TFormControlObj>(I)->IsHidden())
                    --Form->VisibleControlCount;
                Controls.Delete(I);
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Small blocks

TParagraphSpace::TParagraphSpace(TSectionList* AMasterList, const TParagraphSpace& Source)
    : TSectionBase(AMasterList, Source)
{
}

// Copies only the height from the base.
TSectionBase* TParagraphSpace::Duplicate(TSectionList* MasterList) const
{
    return new TParagraphSpace(MasterList, *this);
}

// 14/12 of the base size, rounded by MulDiv: base 12 gives 14, and base 16 gives 19.
void TParagraphSpace::UpdateSpacing()
{
    SectionHeight = MulDiv(14, BaseSizeOf(ParentSectionList), 12);
}

// Only contributes to the selection while a copy walk has set SelCount.
void TParagraphSpace::CopyToClipboard()
{
    if (ParentSectionList && ParentSectionList->SelCount)
        ParentSectionList->SelCount->AddTextCR("", 0);
}

THeadingSpace::THeadingSpace(int AHeadingSize) : HeadingSize(AHeadingSize) {}

THeadingSpace::THeadingSpace(TSectionList* AMasterList, const THeadingSpace& Source)
    : TSectionBase(AMasterList, Source), HeadingSize(Source.HeadingSize)
{
}

TSectionBase* THeadingSpace::Duplicate(TSectionList* MasterList) const
{
    return new THeadingSpace(MasterList, *this);
}

// H1 to H6 get 16, 12, 10, 8, 6 and 4, and any other size gets 8, all scaled by base/12: H2 with
// base 18 gives 18.
void THeadingSpace::UpdateSpacing()
{
    static const int Sizes[6] = {16, 12, 10, 8, 6, 4};
    const int S = HeadingSize >= 1 && HeadingSize <= 6 ? Sizes[HeadingSize - 1] : 8;
    SectionHeight = MulDiv(S, BaseSizeOf(ParentSectionList), 12);
}

void THeadingSpace::CopyToClipboard()
{
    if (ParentSectionList && ParentSectionList->SelCount)
        ParentSectionList->SelCount->AddTextCR("", 0);
}

// SIZE is kept only from 1 to 20. A pixel WIDTH takes any positive value, and a percentage is kept
// only up to 100. COLOR is made palette-relative and switches the rule from a bevel to a solid
// fill.
THorzLine::THorzLine(TAttributeList* Attributes)
{
    if (!Attributes)
        return;
    for (int I = 0; I < Attributes->Count(); ++I) {
        TAttribute* A = Attributes->Attr(I);
        switch (A->Which) {
        case SizeSy:
            if (A->Value >= 1 && A->Value <= 20)
                VSize = A->Value;
            break;
        case WidthSy:
            if (A->Value > 0) {
                if (A->Text.find('%') == std::string::npos)
                    HWidth = A->Value;
                else {
                    if (A->Value <= 100)
                        HWidth = A->Value;
                    AsPercent = true;
                }
            }
            break;
        case ColorSy: {
            std::int32_t C = 0;
            if (ColorFromString(A->Text, C)) {
                Color = C | clPaletteRelative;
                UseColor = true;
            }
            break;
        }
        default:
            break;
        }
    }
}

THorzLine::THorzLine(TSectionList* AMasterList, const THorzLine& Source)
    : TSectionBase(AMasterList, Source), VSize(Source.VSize), HWidth(Source.HWidth),
      AsPercent(Source.AsPercent), Color(Source.Color), UseColor(Source.UseColor)
{
}

TSectionBase* THorzLine::Duplicate(TSectionList* MasterList) const
{
    return new THorzLine(MasterList, *this);
}

void THorzLine::UpdateSpacing()
{
    // 20/12 of the base size plus the thickness beyond 2: base 12 and SIZE 2 give 20.
    SectionHeight = MulDiv(20, BaseSizeOf(ParentSectionList), 12) + VSize - 2;
}

void THorzLine::CopyToClipboard()
{
    if (ParentSectionList && ParentSectionList->SelCount)
        ParentSectionList->SelCount->AddTextCR("", 0);
}

// The block's screen rows are its document rows minus YOff; rules entirely outside ARect paint
// nothing.
int THorzLine::Draw(TCanvas* Canvas, const TRect& ARect, int Y, int X, IndentManager* IMgr)
{
    const int Result = TSectionBase::Draw(Canvas, ARect, Y, X, IMgr);
    const int YOff = ParentSectionList ? ParentSectionList->YOff : 0;
    if (SatAdd(Y, static_cast<std::int64_t>(SectionHeight) - YOff) < ARect.top ||
        SatAdd(Y, -YOff) >= ARect.bottom)
        return Result;
    // The line is centred vertically in the block's height.
    const int T = SatInt(static_cast<std::int64_t>(Y) + (SectionHeight - VSize) / 2 - YOff);
    const int L = IMgr->LeftIndent(Y);
    const int R = IMgr->RightSide(Y);
    int Left, Right;
    // Without a WIDTH, the rule spans the indents less 10 on each side. Otherwise it is centred
    // between them: with L 0, R 600 and 50%, W is 300, giving Left 150 and Right 450.
    if (HWidth < 0) {
        Left = L + 10;
        Right = R - 10;
    } else {
        const std::int64_t W = AsPercent ? MulDiv(R - L, HWidth, 100) : HWidth;
        Left = SatInt(L + (static_cast<std::int64_t>(R) - L - W) / 2);
        Right = SatAdd(Left, W);
    }
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    // A coloured rule is a filled rectangle, and the brush is put back afterwards.
    if (UseColor) {
        const TColor OldColor = Brush->Color();
        const TBrushStyle OldStyle = Brush->Style();
        Brush->SetColor(Color);
        Brush->SetStyle(bsSolid);
        Canvas->FillRect(Rect(Left, T, Right, T + VSize));
        Brush->SetColor(OldColor);
        Brush->SetStyle(OldStyle);
    } else {
        const TColor OldPen = Pen->Color();
        const bool Light = IsLightBackground(ParentSectionList ? ParentSectionList->Background : clWhite);
        Pen->SetColor(clBtnShadow);
        Canvas->MoveTo(Left, T + VSize);
        Canvas->LineTo(Left, T);
        Canvas->LineTo(Right, T);
        Pen->SetColor(Light ? clSilver : clBtnHighlight);
        Canvas->LineTo(Right, T + VSize);
        Canvas->LineTo(Left, T + VSize);
        Pen->SetColor(OldPen);
    }
    return Result;
}

// A page break copies only the base's height.
TPage::TPage(TSectionList* AMasterList, const TPage& Source) : TSectionBase(AMasterList, Source) {}

TSectionBase* TPage::Duplicate(TSectionList* MasterList) const
{
    return new TPage(MasterList, *this);
}
