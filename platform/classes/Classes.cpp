/*
 * Provides the runtime base classes: class-name queries on TObject, the Assign/AssignTo double
 * dispatch of TPersistent, a pointer list with add and delete notifications, the TComponent
 * ownership tree, the TStrings string-list framework with its vector-backed TStringList, and
 * collections of owned items. A TComponent owns and deletes its children. It finds them by name
 * through a list walk, or through an upper-cased map built once 32 children exist and kept in step
 * by insert, remove and rename. Free-notification links are kept on both sides and cleared when
 * either end goes away. TStrings implements text, comma, name=value and file handling on top of
 * virtual Get/Insert/Delete and GetObject/PutObject. Its BeginUpdate/EndUpdate nesting makes
 * Changing fire once at the first begin and Changed once at the last end. Collection items join
 * and leave their collection through SetCollection, which gives each item a new ID.
 */
#include "platform/classes/Classes.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextFiles.h"

#include <algorithm>
#include <typeinfo>

// ---------------------------------------------------------------------------------------------
// TObject, TPersistent

std::string TObject::ClassName() const
{
    // The name comes from the run-time type information of *this, passed through ClassNameOf.
    return ClassNameOf(typeid(*this));
}

bool TObject::ClassNameIs(const std::string& Name) const
{
    return SameText(ClassName(), Name);
}

// Walks the registered class chain from this object up through each Parent, comparing names
// case-insensitively. If there is no registered info or nothing matches, it falls back to
// comparing the object's own class name.
bool TObject::InheritsFrom(const std::string& Name) const
{
    for (const TClassInfo* Info = GetClassInfo(this); Info; Info = Info->Parent())
        if (SameText(Info->Name, Name))
            return true;
    return ClassNameIs(Name);
}

// Double dispatch: the source writes itself into this object. With no source, this object's own
// AssignTo(nullptr) runs, which reports a nil assignment.
void TPersistent::Assign(TPersistent* Source)
{
    if (Source)
        Source->AssignTo(this);
    else
        AssignTo(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest)
{
    // Called on the source, this names the source. With a null Dest, as Assign sends for a null
    // source, the message reads "Cannot assign a nil to a" followed by this object's class, which
    // is then the destination.
    const std::string from = Dest ? ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + (Dest ? Dest->ClassName() : ClassName()));
}

// ---------------------------------------------------------------------------------------------
// TList

TList::~TList()
{
    Clear();
}

void TList::Error(const std::string& Msg, int Data)
{
    throw EListError(Format(Msg, {Data}));
}

void TList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        Error("List index out of bounds (%d)", Index);
}

// Growing pads with null pointers, and nulls are never notified. Shrinking deletes from the end,
// so each non-null item dropped gets lnDeleted: going from 5 to 2 deletes indexes 4, 3 and 2.
void TList::SetCount(int NewCount)
{
    if (NewCount < 0)
        Error("List count out of bounds (%d)", NewCount);
    if (NewCount > Count())
        FList.resize(static_cast<std::size_t>(NewCount), nullptr);
    else
        while (Count() > NewCount)
            Delete(Count() - 1);
}

void TList::SetCapacity(int NewCapacity)
{
    if (NewCapacity < Count())
        Error("List capacity out of bounds (%d)", NewCapacity);
    // reserve never shrinks a vector, so a smaller capacity that is still at least Count releases
    // nothing.
    FList.reserve(static_cast<std::size_t>(NewCapacity));
}

void TList::SetItems(int Index, void* Item)
{
    CheckIndex(Index);
    void*& Slot = FList[static_cast<std::size_t>(Index)];
    // Storing the same pointer again sends no notifications.
    if (Slot == Item)
        return;
    void* Old = Slot;
    Slot = Item;
    // The old item is reported deleted before the new one is reported added.
    if (Old)
        Notify(Old, lnDeleted);
    if (Item)
        Notify(Item, lnAdded);
}

int TList::Add(void* Item)
{
    FList.push_back(Item);
    if (Item)
        Notify(Item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int Index, void* Item)
{
    // Index may equal Count, which appends.
    if (Index < 0 || Index > Count())
        Error("List index out of bounds (%d)", Index);
    FList.insert(FList.begin() + Index, Item);
    if (Item)
        Notify(Item, lnAdded);
}

void TList::Delete(int Index)
{
    CheckIndex(Index);
    void* Item = FList[static_cast<std::size_t>(Index)];
    // The item is erased before Notify, so a handler sees the list without it.
    FList.erase(FList.begin() + Index);
    if (Item)
        Notify(Item, lnDeleted);
}

int TList::Remove(void* Item)
{
    const int Index = IndexOf(Item);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

// Takes the first occurrence out without lnDeleted and sends lnExtracted instead. The result is
// null both when Item is absent and when Item is itself a stored null.
void* TList::Extract(void* Item)
{
    const int Index = IndexOf(Item);
    if (Index < 0)
        return nullptr;
    FList.erase(FList.begin() + Index);
    Notify(Item, lnExtracted);
    return Item;
}

void TList::Clear()
{
    // Deleting from the end gives each item its lnDeleted, then shrink_to_fit gives back the
    // storage.
    while (!FList.empty())
        Delete(Count() - 1);
    FList.shrink_to_fit();
}

int TList::IndexOf(void* Item) const
{
    auto It = std::find(FList.begin(), FList.end(), Item);
    return It == FList.end() ? -1 : static_cast<int>(It - FList.begin());
}

void TList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[static_cast<std::size_t>(Index1)], FList[static_cast<std::size_t>(Index2)]);
}

// Both indexes must be valid. The item is erased first, then inserted at NewIndex in the shortened
// list: for [A,B,C], Move(0,2) gives [B,C] and then [B,C,A].
void TList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    void* Item = FList[static_cast<std::size_t>(CurIndex)];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Pack()
{
    // Drops the null slots. No notification is sent, since nulls were never reported added.
    FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end());
}

void TList::Sort(const std::function<int(void*, void*)>& Compare)
{
    // A stable sort, so items that compare equal keep their order. A negative Compare puts A
    // first.
    std::stable_sort(FList.begin(), FList.end(), [&](void* A, void* B) { return Compare(A, B) < 0; });
}

// No-op in the base class. Add, Insert, Delete, SetItems and Extract call it for each non-null
// item they change.
void TList::Notify(void* Ptr, TListNotification Action)
{
    (void)Ptr;
    (void)Action;
}

// ---------------------------------------------------------------------------------------------
// TComponent

namespace {
// Accepts an ASCII letter or underscore first, then letters, digits and underscores: "Button1"
// passes and "1Button" fails. Empty text is not a valid name.
bool IsValidIdent(const std::string& S)
{
    if (S.empty())
        return false;
    auto Alpha = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
    if (!Alpha(S[0]))
        return false;
    return std::all_of(S.begin(), S.end(), [&](char C) { return Alpha(C) || (C >= '0' && C <= '9'); });
}
} // namespace

TComponent::TComponent(TComponent* AOwner)
{
    // Joining the owner here also validates the name, but an empty name always passes.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Marks the whole owned subtree as destroying before any of it is torn down.
    Destroying();
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        // Popped before calling out, so each pass shortens the list even if the other component
        // drops links itself. The other side is unlinked and then told of the removal.
        FFreeNotifies.pop_back();
        Other->RemoveFreeLink(this);
        Other->Notification(this, opRemove);
    }
    // Children are deleted before this leaves its owner. Removal from the owner then notifies the
    // siblings that are left.
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& NewName)
{
    // This exact compare lets a case-only rename through, which ValidateRename also allows.
    if (FName == NewName)
        return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("'" + NewName + "' is not a valid component name");
    // The owner checks uniqueness before the name changes, so a clash throws and leaves the old
    // name in place.
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    const std::string OldName = FName;
    FName = NewName;
    // Only an index that has been built is updated: the old name's entry is dropped and the new
    // name is filed.
    if (FOwner && FOwner->FNameIndex) {
        FOwner->UnindexName(this, OldName);
        FOwner->IndexName(this);
    }
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName) const
{
    // An empty name or a change of case only never clashes.
    if (NewName.empty() || SameText(CurName, NewName))
        return;
    // This lookup may build the name index as a side effect.
    TComponent* Existing = FindComponent(NewName);
    if (Existing && Existing != AComponent)
        throw EComponentError("A component named " + NewName + " already exists");
}

TComponent* TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    return FComponents[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    auto& L = FOwner->FComponents;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

namespace {
// Below this many, walking the list is as quick as the index and needs no memory.
constexpr std::size_t NameIndexFrom = 32;
} // namespace

// Callers make sure FNameIndex exists. Keys are upper-cased, so lookups ignore case, and emplace
// leaves an existing key untouched.
void TComponent::IndexName(TComponent* AComponent) const
{
    if (!AComponent->FName.empty())
        FNameIndex->emplace(UpperCase(AComponent->FName), AComponent);
}

void TComponent::UnindexName(TComponent* AComponent, const std::string& Name)
{
    if (!FNameIndex || Name.empty())
        return;
    // An entry is erased only when it points at this component, so a stale name cannot remove
    // someone else's entry.
    const auto It = FNameIndex->find(UpperCase(Name));
    if (It == FNameIndex->end() || It->second != AComponent)
        return;
    FNameIndex->erase(It); // names are unique among an owner's components: nobody else had it
}

TComponent* TComponent::FindComponent(const std::string& AName) const
{
    if (AName.empty())
        return nullptr;
    // The index is built on the first lookup once there are 32 children and is not dropped
    // afterwards. From then on Insert, Remove and SetName keep it in step, although this method is
    // const.
    if (!FNameIndex && FComponents.size() >= NameIndexFrom) {
        FNameIndex = std::make_unique<std::unordered_map<std::string, TComponent*>>();
        for (TComponent* C : FComponents)
            IndexName(C);
    }
    if (FNameIndex) {
        const auto It = FNameIndex->find(UpperCase(AName));
        return It == FNameIndex->end() ? nullptr : It->second;
    }
    for (TComponent* C : FComponents)
        if (SameText(C->FName, AName))
            return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    // A null component, or one this component already owns, is left alone.
    if (!AComponent || AComponent->FOwner == this)
        return;
    // The name is checked against the new owner before the component leaves its old one, so a
    // clash leaves it where it was.
    ValidateRename(AComponent, "", AComponent->FName);
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    if (FNameIndex)
        IndexName(AComponent);
    if (FComponentState.Contains(csDesigning))
        AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->FOwner != this)
        return;
    // Siblings are told while the component is still listed. The owner also drops any
    // free-notification link with it.
    Notification(AComponent, opRemove);
    auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (It != FComponents.end())
        FComponents.erase(It);
    UnindexName(AComponent, AComponent->FName);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        UnindexName(Last, Last->FName);
        // A cleared owner keeps the child's destructor from calling RemoveComponent, so the
        // siblings get no removal notice. Children go last first.
        Last->FOwner = nullptr; // freed by its owner: the owner is not told about it
        delete Last;
    }
}

void TComponent::Destroying()
{
    // The flag stops a second descent when a destroying child is reached again.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents)
        C->Destroying();
}

void TComponent::SetDesigning(bool Value, bool SetChildren)
{
    SetComponentStateItem(csDesigning, Value);
    if (SetChildren)
        for (TComponent* C : FComponents)
            C->SetDesigning(Value, true);
}

void TComponent::SetComponentStateItem(TComponentStateItem Item, bool On)
{
    if (On)
        FComponentState.Include(Item);
    else
        FComponentState.Exclude(Item);
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    // Links are kept on both sides with no duplicates. A null component or this component itself
    // is ignored.
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& Theirs = AComponent->FFreeNotifies;
    if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end())
        Theirs.push_back(this);
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    // Each side drops the other, so either end can undo the link.
    RemoveFreeLink(AComponent);
    AComponent->RemoveFreeLink(this);
}

void TComponent::RemoveFreeLink(TComponent* AComponent)
{
    auto It = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (It != FFreeNotifies.end())
        FFreeNotifies.erase(It);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    // Only a removal concerns the owned components, which may hold a reference to clear. Passing
    // on every insert as well would tell each component of a form of every one read after it.
    if (Operation != opRemove)
        return;
    if (AComponent)
        RemoveFreeNotification(AComponent);
    // A handler may free components: walk by index and re-check the bounds each time.
    for (int I = ComponentCount() - 1; I >= 0; --I) {
        // Skips indexes past the end once a handler has shrunk the list.
        if (I >= ComponentCount())
            continue;
        TComponent* C = FComponents[static_cast<std::size_t>(I)];
        if (C != AComponent)
            C->Notification(AComponent, Operation);
    }
}

void TComponent::Loaded()
{
    FComponentState.Exclude(csLoading);
}

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const std::string& Msg, int Data)
{
    // Data is put into Msg by Format, for example the index into "(%d)".
    throw EStringListError(Format(Msg, {Data}));
}

void TStrings::Put(int Index, const std::string& S)
{
    // The object is read before the line is deleted and then reinserted with the new text. The
    // update bracket makes listeners see a single change.
    TObject* Obj = GetObject(Index);
    BeginUpdate();
    Delete(Index);
    InsertObject(Index, S, Obj);
    EndUpdate();
}

// The base class stores no objects: GetObject returns null and PutObject ignores its arguments.
TObject* TStrings::GetObject(int Index) const
{
    (void)Index;
    return nullptr;
}

void TStrings::PutObject(int Index, TObject* AObject)
{
    (void)Index;
    (void)AObject;
}

// Appends by inserting at the current count and returns that index.
int TStrings::Add(const std::string& S)
{
    const int Index = GetCount();
    Insert(Index, S);
    return Index;
}

int TStrings::AddObject(const std::string& S, TObject* AObject)
{
    const int Index = Add(S);
    PutObject(Index, AObject);
    return Index;
}

void TStrings::AddStrings(TStrings* Strings)
{
    if (!Strings)
        return;
    BeginUpdate();
    const int N = Strings->Count(); // stable even when Strings is this list
    // When Strings is this list, its lines are added a second time, so the list doubles.
    for (int I = 0; I < N; ++I)
        AddObject(Strings->Get(I), Strings->GetObject(I));
    EndUpdate();
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

// Swaps by writing text and object into both places through Put and PutObject.
void TStrings::Exchange(int Index1, int Index2)
{
    BeginUpdate();
    const std::string S1 = Get(Index1);
    TObject* O1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, S1);
    PutObject(Index2, O1);
    EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    BeginUpdate();
    // The line is deleted first and reinserted at NewIndex in the shortened list.
    const std::string S = Get(CurIndex);
    TObject* Obj = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, S, Obj);
    EndUpdate();
}

// Compares case-insensitively with a linear walk. TStringList's override follows that list's own
// case setting instead.
int TStrings::IndexOf(const std::string& S) const
{
    for (int I = 0, N = GetCount(); I < N; ++I)
        if (SameText(Get(I), S))
            return I;
    return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const
{
    for (int I = 0, N = GetCount(); I < N; ++I)
        if (GetObject(I) == AObject)
            return I;
    return -1;
}

// A name is the text before the first '='. Lines without '=' never match: in "Key=a=b" the name is
// Key.
int TStrings::IndexOfName(const std::string& Name) const
{
    for (int I = 0, N = GetCount(); I < N; ++I) {
        const std::string S = Get(I);
        const auto Eq = S.find('=');
        if (Eq != std::string::npos && SameText(S.substr(0, Eq), Name))
            return I;
    }
    return -1;
}

std::string TStrings::Names(int Index) const
{
    const std::string S = Get(Index);
    const auto Eq = S.find('=');
    return Eq == std::string::npos ? std::string() : S.substr(0, Eq);
}

std::string TStrings::Values(const std::string& Name) const
{
    const int I = IndexOfName(Name);
    if (I < 0)
        return "";
    const std::string S = Get(I);
    // The value is everything after the first '=': for "Key=a=b" it is "a=b". A missing name also
    // gives "", so it cannot be told from an empty value.
    return S.substr(S.find('=') + 1);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value)
{
    const int I = IndexOfName(Name);
    // An empty value deletes the line. A new name is appended, and an existing line is rewritten
    // with the spelling of Name given here.
    if (Value.empty()) {
        if (I >= 0)
            Delete(I);
    } else if (I < 0) {
        Add(Name + "=" + Value);
    } else {
        Put(I, Name + "=" + Value);
    }
}

std::string TStrings::Text() const
{
    std::string Result;
    // Every line, the last included, ends with CR LF. An empty list gives "".
    for (int I = 0, N = GetCount(); I < N; ++I) {
        Result += Get(I);
        Result += "\r\n";
    }
    return Result;
}

// Splits at CR, LF or CR LF, and counts a CR LF pair as one break. "a\r\nb\n\nc" gives "a", "b",
// "" and "c", while "\n\r" gives two empty lines. A break at the very end adds no empty line.
void TStrings::SetText(const std::string& Value)
{
    BeginUpdate();
    Clear();
    std::size_t Start = 0;
    const std::size_t N = Value.size();
    std::size_t I = 0;
    while (I < N) {
        const char C = Value[I];
        if (C == '\r' || C == '\n') {
            Add(Value.substr(Start, I - Start));
            I += (C == '\r' && I + 1 < N && Value[I + 1] == '\n') ? 2 : 1;
            Start = I;
        } else {
            ++I;
        }
    }
    if (Start < N)
        Add(Value.substr(Start));
    EndUpdate();
}

std::string TStrings::CommaText() const
{
    std::string Result;
    for (int I = 0, N = GetCount(); I < N; ++I) {
        if (I > 0)
            Result += ',';
        const std::string S = Get(I);
        // Items that are empty or contain a space, comma, double quote or tab are quoted, with
        // inner quotes doubled. So the text say "hi" becomes "say ""hi""".
        const bool Quote = S.empty() || S.find_first_of(" ,\"\t") != std::string::npos;
        if (!Quote) {
            Result += S;
            continue;
        }
        Result += '"';
        for (char C : S) {
            if (C == '"')
                Result += '"';
            Result += C;
        }
        Result += '"';
    }
    return Result;
}

// Blanks split unquoted items just as commas do, so "a b" gives two items. A doubled quote inside
// quotes gives one quote, and a missing closing quote runs to the end. A trailing comma adds an
// empty item, so ",," gives three empty items and "" gives none.
void TStrings::SetCommaText(const std::string& Value)
{
    BeginUpdate();
    Clear();
    std::size_t I = 0;
    const std::size_t N = Value.size();
    auto SkipBlanks = [&] {
        while (I < N && (Value[I] == ' ' || Value[I] == '\t'))
            ++I;
    };
    SkipBlanks();
    while (I < N) {
        std::string Item;
        if (Value[I] == '"') {
            ++I;
            while (I < N) {
                if (Value[I] == '"') {
                    if (I + 1 < N && Value[I + 1] == '"') {
                        Item += '"';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Item += Value[I++];
            }
        } else {
            while (I < N && Value[I] != ',' && Value[I] != ' ' && Value[I] != '\t')
                Item += Value[I++];
        }
        Add(Item);
        SkipBlanks();
        if (I < N && Value[I] == ',') {
            ++I;
            SkipBlanks();
            if (I >= N)
                Add("");
        }
    }
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    // Runs before the count goes up, so Changing still sees zero and OnChanging fires once for the
    // whole update.
    if (FUpdateCount == 0)
        SetUpdateState(true); // still outside the update: OnChanging fires
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // Extra EndUpdate calls are ignored. The count drops before SetUpdateState, so Changed sees
    // zero and fires once.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::LoadFromFile(const std::string& FileName)
{
    TTextFormat Format;
    const std::string Text = LoadTextFile(FileName, &Format);
    // Lines end at a NUL byte: such a file (a program, a picture, UTF-16 text) would be cut there
    // and saved back cut, so it is refused whole.
    if (Text.find('\0') != std::string::npos)
        throw EFOpenError("Cannot open file \"" + FileName + "\". It holds NUL bytes, so it is no text to edit.");
    SetText(Text);
    // The format read is kept so that a later save writes the file back the same way.
    FileFormat = Format;
}

std::string TStrings::TextToSave(TTextFormat& Format) const
{
    // Reports the format of the last load along with the text.
    Format = FileFormat;
    return Text();
}

void TStrings::SaveToFile(const std::string& FileName) const
{
    TTextFormat Format;
    const std::string Saved = TextToSave(Format);
    SaveTextFile(FileName, Saved, Format);
}

void TStrings::SaveToScratchFile(const std::string& FileName) const
{
    TTextFormat Format;
    const std::string Saved = TextToSave(Format);
    std::string Why;
    if (!WriteScratchFile(FileName, EncodeText(Saved, Format), &Why))
        throw EFCreateError("Cannot create file \"" + FileName + "\". " + Why);
}

void TStrings::LoadFromStream(TStream* Stream)
{
    TTextFormat Format;
    // A null stream loads empty text and so clears the list. Unlike LoadFromFile, NUL bytes are
    // not checked for here.
    const std::string Text = DecodeText(Stream ? Stream->ReadAll() : std::string(), &Format);
    SetText(Text);
    FileFormat = Format;
}

void TStrings::SaveToStream(TStream* Stream) const
{
    if (!Stream)
        return;
    TTextFormat Format;
    const std::string Saved = TextToSave(Format);
    Stream->WriteString(EncodeText(Saved, Format));
}

void TStrings::Assign(TPersistent* Source)
{
    if (auto* Src = dynamic_cast<TStrings*>(Source)) {
        // Assigning a list to itself does nothing, since clearing first would leave nothing to
        // copy.
        if (Src == this)
            return;
        BeginUpdate();
        Clear();
        AddStrings(Src);
        EndUpdate();
        return;
    }
    // A source that is not a string list goes to the base class, which asks the source to assign
    // itself.
    TPersistent::Assign(Source);
}

void TStrings::AssignTo(TPersistent* Dest)
{
    TPersistent::AssignTo(Dest);
}

bool TStrings::Equals(const TStrings* Strings) const
{
    // Compares text exactly, case included. Objects are not compared, and a null list is never
    // equal.
    if (!Strings || Strings->GetCount() != GetCount())
        return false;
    for (int I = 0, N = GetCount(); I < N; ++I)
        if (Get(I) != Strings->Get(I))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList()
{
    // Nobody is told about the lines of a list that goes away.
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        Error("List index out of bounds (%d)", Index);
}

std::string TStringList::Get(int Index) const
{
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)].S;
}

void TStringList::Put(int Index, const std::string& S)
{
    // A sorted list refuses direct writes, because a new text could break the order.
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(Index);
    Changing();
    FList[static_cast<std::size_t>(Index)].S = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const
{
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index);
    Changing();
    FList[static_cast<std::size_t>(Index)].Object = AObject;
    Changed();
}

void TStringList::Insert(int Index, const std::string& S)
{
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted string list");
    // Index may equal the count, which appends.
    if (Index < 0 || Index > GetCount())
        Error("List index out of bounds (%d)", Index);
    InsertItem(Index, S, nullptr);
}

// No bounds check here: Insert checks first, and AddObject computes an index within range.
void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject)
{
    Changing();
    FList.insert(FList.begin() + Index, TItem{S, AObject});
    Changed();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index);
    Changing();
    FList.erase(FList.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list fires no change events.
    if (FList.empty())
        return;
    Changing();
    FList.clear();
    Changed();
}

int TStringList::Add(const std::string& S)
{
    return AddObject(S, nullptr);
}

int TStringList::AddObject(const std::string& S, TObject* AObject)
{
    int Index = GetCount();
    // Unsorted lists append. In a sorted list Find gives the lower bound, which is the insertion
    // point when the text is new. dupIgnore returns the existing index without adding.
    if (FSorted && Find(S, Index)) {
        if (Duplicates == dupIgnore)
            return Index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
        // Accepted duplicates go after their equals, so equal lines keep the order they came in.
        while (Index < GetCount() && CompareStrings(FList[static_cast<std::size_t>(Index)].S, S) == 0)
            ++Index;
    }
    InsertItem(Index, S, AObject);
    return Index;
}

void TStringList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[static_cast<std::size_t>(Index1)], FList[static_cast<std::size_t>(Index2)]);
    Changed();
}

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const
{
    return FCaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}

int TStringList::IndexOf(const std::string& S) const
{
    if (FSorted) {
        int Index = 0;
        // A sorted list uses the binary search. An unsorted one walks the list using the list's
        // own case setting.
        return Find(S, Index) ? Index : -1;
    }
    for (int I = 0, N = GetCount(); I < N; ++I)
        if (CompareStrings(FList[static_cast<std::size_t>(I)].S, S) == 0)
            return I;
    return -1;
}

bool TStringList::Find(const std::string& S, int& Index) const
{
    // Lower bound, so that among equal lines the first is found.
    int L = 0, H = GetCount();
    while (L < H) {
        const int M = L + (H - L) / 2;
        if (CompareStrings(FList[static_cast<std::size_t>(M)].S, S) < 0)
            L = M + 1;
        else
            H = M;
    }
    // Index is set even when nothing matches: in [a, c] a search for "b" gives 1 and returns
    // false.
    Index = L;
    return L < GetCount() && CompareStrings(FList[static_cast<std::size_t>(L)].S, S) == 0;
}

void TStringList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // The lines are sorted before the flag is set. Turning sorting off keeps the current order.
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    // A new case rule can change the order, so a sorted list is sorted again.
    if (FSorted)
        Sort();
}

void TStringList::Sort()
{
    CustomSort([](TStringList* List, int I1, int I2) {
        return List->CompareStrings(List->FList[static_cast<std::size_t>(I1)].S,
                                    List->FList[static_cast<std::size_t>(I2)].S);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& Compare)
{
    // Fewer than two lines need no sort and fire no events.
    if (GetCount() < 2)
        return;
    Changing();
    // Sort an index permutation, so Compare sees the list as it stands.
    std::vector<int> Order(FList.size());
    for (std::size_t I = 0; I < Order.size(); ++I)
        Order[I] = static_cast<int>(I);
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return Compare(this, A, B) < 0; });
    std::vector<TItem> Sorted;
    Sorted.reserve(FList.size());
    for (int I : Order)
        Sorted.push_back(FList[static_cast<std::size_t>(I)]);
    FList.swap(Sorted);
    Changed();
}

void TStringList::Changed()
{
    // Suppressed while an update is open. EndUpdate reports the whole update once it closes.
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating)
{
    // Maps the update bracket onto the events. BeginUpdate and EndUpdate call this while the count
    // is zero, so the events get past the check above.
    if (Updating)
        Changing();
    else
        Changed();
}

// ---------------------------------------------------------------------------------------------
// TCollectionItem, TCollection

TCollectionItem::TCollectionItem(TCollection* Collection)
{
    // Joining the collection sets the item's collection and gives it a new ID.
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    // Moving between collections first leaves the old one and then joins the new one. Each step
    // fires that collection's Changed.
    if (FCollection == Value)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    auto& L = FCollection->FItems;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    const int Cur = Index();
    // An unattached item or an out-of-range index is ignored without error.
    if (Cur < 0 || Value == Cur || Value < 0 || Value >= FCollection->Count())
        return;
    auto& L = FCollection->FItems;
    L.erase(L.begin() + Cur);
    L.insert(L.begin() + Value, this);
    // Moving an item changes several positions, so the whole collection is updated.
    Changed(true);
}

std::string TCollectionItem::DisplayName() const
{
    return ClassName();
}

void TCollectionItem::Changed(bool AllItems)
{
    // Nothing is sent while the collection is updating. Otherwise AllItems sends Update(nullptr),
    // meaning every item.
    if (FCollection && FCollection->UpdateCount() == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemClass ItemClass, TPersistent* Owner)
    : FItemClass(std::move(ItemClass)), FOwner(Owner)
{
}

TCollection::~TCollection()
{
    FUpdateCount = 1; // no Update while the items go
    // Each deleted item removes itself in its destructor, which is what makes the loop end.
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::Add()
{
    if (!FItemClass)
        throw EInvalidOperation("Collection has no item class");
    TCollectionItem* Item = FItemClass(this);
    // The factory may attach the item itself. If it has not, it is attached here. A null item is
    // returned as it is.
    if (Item && Item->FCollection != this)
        Item->SetCollection(this);
    return Item;
}

TCollectionItem* TCollection::Insert(int Index)
{
    if (Index < 0 || Index > Count())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    // The item is appended and then moved to Index, inside an update so that Changed fires once.
    // On an exception the update is closed before rethrowing.
    BeginUpdate();
    TCollectionItem* Item = nullptr;
    try {
        Item = Add();
        Item->SetIndex(Index);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return Item;
}

void TCollection::Delete(int Index)
{
    // The item's destructor takes it out of the list.
    delete Items(Index);
}

void TCollection::Clear()
{
    // An empty collection fires nothing. Otherwise a single Changed comes at EndUpdate.
    if (FItems.empty())
        return;
    BeginUpdate();
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", {Index}));
    return FItems[static_cast<std::size_t>(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const
{
    // IDs come from a counter that only goes up, so within one collection a deleted item's ID is
    // never given out again.
    for (TCollectionItem* Item : FItems)
        if (Item->FID == ID)
            return Item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    // Extra EndUpdate calls are ignored. Reaching zero sends Update(nullptr).
    if (--FUpdateCount == 0)
        Changed();
}

void TCollection::Assign(TPersistent* Source)
{
    auto* Src = dynamic_cast<TCollection*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    if (Src == this)
        return;
    BeginUpdate();
    try {
        // The collection is cleared, then one new item is made per source item and copied from it
        // with that item's Assign, inside one update.
        Clear();
        for (TCollectionItem* Item : Src->FItems)
            Add()->Assign(Item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// No-op in the base class. Item is null when the whole collection changed.
void TCollection::Update(TCollectionItem* Item)
{
    (void)Item;
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    FItems.push_back(Item);
    Item->FCollection = this;
    // Each insertion takes the next ID, even when an item rejoins this collection.
    Item->FID = FNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It != FItems.end())
        FItems.erase(It);
    // The item is detached even when it was not found in the list.
    Item->FCollection = nullptr;
    Changed();
}
