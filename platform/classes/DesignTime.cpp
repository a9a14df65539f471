/*
 * Keeps the lists of property editors and component editors and chooses one for a given property
 * or component. Registrations are appended to function-local vectors. FindPropertyEditorClass
 * scores each matching registration and falls back to a plain editor for the property's kind.
 * GetComponentProperties walks the first component's published properties, keeps those that every
 * selected component has with the same kind, and hands each new editor to the caller. Component
 * editors are found by walking up the class chain to the nearest exact registration, while
 * RegisterComponents and RegisterNoIcon forward to hooks that the environment has to set
 * beforehand.
 */
#include "platform/classes/DesignTime.h"
#include "platform/classes/DesignTimePrivate.h"

#include <algorithm>

// Both hooks start empty, so RegisterComponents and RegisterNoIcon throw until the design
// environment assigns them.
TRegisterComponentsProc RegisterComponentsProc = nullptr;
TRegisterNoIconProc RegisterNoIconProc = nullptr;

namespace design_time {

// Function-local statics, so a registration made from another unit's static initialiser finds the
// vector already built, whatever order the units initialise in.
std::vector<TPropertyEditorRegistration>& PropertyEditors()
{
    static std::vector<TPropertyEditorRegistration> List;
    return List;
}

std::vector<TComponentEditorRegistration>& ComponentEditors()
{
    static std::vector<TComponentEditorRegistration> List;
    return List;
}

} // namespace design_time

using namespace design_time;

namespace {
// Classes added through RegisterClass, kept apart from the class registry in TypInfo; the list
// holds no duplicates and no nullptr.
std::vector<const TClassInfo*>& RegisteredClasses()
{
    static std::vector<const TClassInfo*> List;
    return List;
}

// Kinds whose value is a class instance; for these, a registration's type name can also match by
// inheritance.
bool IsClassKind(TPropKind Kind)
{
    return Kind == TPropKind::Object || Kind == TPropKind::Strings || Kind == TPropKind::Collection ||
           Kind == TPropKind::Component;
}

// Whether a registration's PropertyType covers Prop, without regard to case.
bool TypeMatches(const std::string& PropertyType, const TPropInfo* Prop)
{
    if (SameText(PropertyType, Prop->TypeName()))
        return true;
    // Non-class kinds match only by exact name. An Ident property reports its map name as
    // TypeName, so a registration for "Integer" never reaches it, while one under the map's name
    // does.
    if (!IsClassKind(Prop->Kind))
        return false;
    // "TComponent" names the component references, "TObject" the sub-objects a class owns;
    // any other class name the properties holding it or a descendant.
    if (SameText(PropertyType, "TComponent"))
        return Prop->Kind == TPropKind::Component;
    if (SameText(PropertyType, "TObject"))
        return Prop->Kind != TPropKind::Component;
    // A name that is no registered class gives nullptr here, and then nothing matches.
    const TClassInfo* Wanted = FindClassInfo(PropertyType);
    const TClassInfo* Held = ClassInfoOf(Prop->Type);
    return Wanted && Held && Held->InheritsFrom(Wanted);
}

// The fallback editor when no registration matches. Kinds not listed here, such as Float, Binary
// or Event, get the plain TPropertyEditor.
TPropertyEditorClass KindEditorClass(TPropKind Kind)
{
    switch (Kind) {
    case TPropKind::Integer:
        return PropertyEditorClass<TIntegerProperty>("TIntegerProperty");
    case TPropKind::Ident:
        return PropertyEditorClass<TIdentProperty>("TIdentProperty");
    case TPropKind::Char:
        return PropertyEditorClass<TCharProperty>("TCharProperty");
    case TPropKind::Enumeration:
    case TPropKind::Set:
    case TPropKind::Boolean:
        return PropertyEditorClass<TOrdinalProperty>("TOrdinalProperty");
    case TPropKind::String:
        return PropertyEditorClass<TStringProperty>("TStringProperty");
    case TPropKind::Component:
        return PropertyEditorClass<TComponentProperty>("TComponentProperty");
    case TPropKind::Object:
    case TPropKind::Strings:
    case TPropKind::Collection:
        return PropertyEditorClass<TClassProperty>("TClassProperty");
    default:
        return PropertyEditorClass<TPropertyEditor>("TPropertyEditor");
    }
}
} // namespace

// ---- TPropertyEditor ---------------------------------------------------------------------------
TPropertyEditor::TPropertyEditor(TFormDesigner* ADesigner, std::vector<TPersistent*> AComponents,
                                 const TPropInfo* AProp)
    : FDesigner(ADesigner), FComponents(std::move(AComponents)), FProp(AProp)
{
}

// Throws EListError for any index outside 0 to PropCount()-1.
TPersistent* TPropertyEditor::GetComponent(int Index) const
{
    if (Index < 0 || Index >= PropCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FComponents[static_cast<std::size_t>(Index)];
}

TPropertyAttributes TPropertyEditor::GetAttributes() const
{
    return {paMultiSelect, paRevertable};
}

void TPropertyEditor::GetValues(const TGetStrProc&) const {}

// Reads only the first component, through the first getter present in the order string, ordinal,
// float; with no property, no components or no getter it gives "".
std::string TPropertyEditor::GetValue() const
{
    if (!FProp || FComponents.empty())
        return std::string();
    TObject* Obj = FComponents.front();
    if (FProp->GetStr)
        return FProp->GetStr(Obj);
    if (FProp->GetOrd)
        return IntToStr(FProp->GetOrd(Obj));
    if (FProp->GetFloat)
        return FloatToStr(FProp->GetFloat(Obj));
    return std::string();
}

// Writes every component through the first setter present in the order string, ordinal, float,
// parsing the text for the numeric ones. A property with no setter is left unchanged.
void TPropertyEditor::SetValue(const std::string& Value)
{
    if (!FProp)
        return;
    for (TPersistent* Obj : FComponents) {
        if (FProp->SetStr)
            FProp->SetStr(Obj, Value);
        else if (FProp->SetOrd)
            FProp->SetOrd(Obj, StrToInt(Value));
        else if (FProp->SetFloat)
            FProp->SetFloat(Obj, StrToFloat(Value));
    }
}

TPropertyAttributes TOrdinalProperty::GetAttributes() const
{
    return TPropertyEditor::GetAttributes();
}

TPropertyAttributes TStringProperty::GetAttributes() const
{
    return TPropertyEditor::GetAttributes();
}

// Read-only with sub-properties: the object is edited through its own properties, not through a
// text value.
TPropertyAttributes TClassProperty::GetAttributes() const
{
    return {paMultiSelect, paSubProperties, paReadOnly};
}

std::string TClassProperty::GetValue() const
{
    return GetPropInfo() ? "(" + GetPropInfo()->TypeName() + ")" : std::string();
}

TPropertyAttributes TComponentProperty::GetAttributes() const
{
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

TPropertyAttributes TIdentProperty::GetAttributes() const
{
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

// An ordinal that has a name in the property's identifier map shows as that name; one with no
// entry shows as its decimal number, so 7 with no entry gives "7".
std::string TIdentProperty::GetValue() const
{
    const TPropInfo* Prop = GetPropInfo();
    if (!Prop || !Prop->GetOrd || PropCount() == 0)
        return std::string();
    const std::int64_t Value = Prop->GetOrd(GetComponent(0));
    std::string Ident;
    return IntToIdent(Prop->IdentMap, Value, Ident) ? Ident : IntToStr(Value);
}

// The text is tried as a name of the map first and parsed as a number only when it is not one. The
// same ordinal goes into every component.
void TIdentProperty::SetValue(const std::string& Value)
{
    const TPropInfo* Prop = GetPropInfo();
    if (!Prop || !Prop->SetOrd)
        return;
    std::int64_t Ord = 0;
    if (!IdentToInt(Prop->IdentMap, Value, Ord))
        Ord = StrToInt(Value);
    for (int I = 0; I < PropCount(); ++I)
        Prop->SetOrd(GetComponent(I), Ord);
}

// Attributes are built from the parent class's set by adding or removing single flags, so a change
// to a base class's set carries through to its descendants.
TPropertyAttributes TColorProperty::GetAttributes() const
{
    return TIdentProperty::GetAttributes() + paDialog;
}

TPropertyAttributes TFontProperty::GetAttributes() const
{
    return TClassProperty::GetAttributes() + paDialog;
}

TPropertyAttributes TCaptionProperty::GetAttributes() const
{
    return TStringProperty::GetAttributes() + paAutoUpdate;
}

TPropertyAttributes TFontNameProperty::GetAttributes() const
{
    return TStringProperty::GetAttributes() + paValueList + paSortList;
}

TPropertyAttributes TComponentNameProperty::GetAttributes() const
{
    return TStringProperty::GetAttributes() - paMultiSelect;
}

TPropertyAttributes TTabOrderProperty::GetAttributes() const
{
    return TIntegerProperty::GetAttributes() - paMultiSelect;
}

// ---- Registrations -----------------------------------------------------------------------------
void RegisterPropertyEditor(const std::string& PropertyType, const TClassInfo* ComponentClass,
                            const std::string& PropertyName, TPropertyEditorClass EditorClass)
{
    // Appended in call order. That order matters, because among equally specific matches the later
    // registration wins.
    PropertyEditors().push_back({PropertyType, ComponentClass, PropertyName, std::move(EditorClass)});
}

const std::vector<TPropertyEditorRegistration>& PropertyEditorRegistrations()
{
    return PropertyEditors();
}

// Scores each registration that fits the type, class and name: 2 for a component class and 1 for a
// property name. For example, ("TColor", nullptr, "") scores 0, ("TColor", nullptr, "Color")
// scores 1 and ("TColor", some class, "") scores 2, so a class outranks a name.
TPropertyEditorClass FindPropertyEditorClass(const TClassInfo* ComponentClass, const TPropInfo* Prop)
{
    const TPropertyEditorRegistration* Best = nullptr;
    int BestScore = -1;
    for (const TPropertyEditorRegistration& R : PropertyEditors()) {
        if (!TypeMatches(R.PropertyType, Prop))
            continue;
        // A registration bound to a class applies only when the asked class is that class or a
        // descendant; a nullptr ComponentClass here matches only registrations without a class.
        if (R.ComponentClass && !(ComponentClass && ComponentClass->InheritsFrom(R.ComponentClass)))
            continue;
        if (!R.PropertyName.empty() && !SameText(R.PropertyName, Prop->Name))
            continue;
        const int Score = (R.ComponentClass ? 2 : 0) + (R.PropertyName.empty() ? 0 : 1);
        // ">=" rather than ">" lets a later registration replace an earlier one of the same score.
        if (Score >= BestScore) {
            Best = &R;
            BestScore = Score;
        }
    }
    return Best ? Best->EditorClass : KindEditorClass(Prop->Kind);
}

// Includes every kind whose value runs from zero up to Event's.
TPropKinds AllPropKinds()
{
    TPropKinds Kinds;
    for (int K = 0; K <= static_cast<int>(TPropKind::Event); ++K)
        Kinds.Include(static_cast<TPropKind>(K));
    return Kinds;
}

void GetComponentProperties(const std::vector<TPersistent*>& Components, TPropKinds Filter,
                            TFormDesigner* Designer,
                            const std::function<void(std::unique_ptr<TPropertyEditor> Editor)>& Proc)
{
    if (Components.empty() || !Proc)
        return;
    // The first component's class decides which properties are offered and which editor class each
    // one gets; the others are only checked for having the property.
    const TClassInfo* First = GetClassInfo(Components.front());
    if (!First)
        return;
    for (const TPropInfo* Prop : First->AllProps()) {
        // Events are skipped even when Filter contains their kind.
        if (Prop->Kind == TPropKind::Event || !Filter.Contains(Prop->Kind))
            continue;
        // A property counts as shared only when each component has one of the same name and kind.
        // A component whose class has no registration in the chain yields nullptr here and removes
        // the property.
        const bool Shared = std::all_of(Components.begin(), Components.end(), [&](TPersistent* C) {
            const TPropInfo* Other = ::GetPropInfo(C, Prop->Name);
            return Other && Other->Kind == Prop->Kind;
        });
        if (!Shared)
            continue;
        TPropertyEditorClass Class = FindPropertyEditorClass(First, Prop);
        // A registration may carry an empty factory, in which case the property is offered to no
        // one.
        if (Class.Create)
            Proc(Class.Create(Designer, Components, Prop));
    }
}

void RegisterComponentEditor(const TClassInfo* ComponentClass, TComponentEditorClass EditorClass)
{
    ComponentEditors().push_back({ComponentClass, std::move(EditorClass)});
}

// Exact class match only, searched from the latest registration, so re-registering a class
// replaces its editor without removing the old entry.
TComponentEditorClass FindComponentEditorClass(const TClassInfo* ComponentClass)
{
    const auto& List = ComponentEditors();
    for (auto It = List.rbegin(); It != List.rend(); ++It)
        if (It->ComponentClass == ComponentClass)
            return It->EditorClass;
    return {};
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, TFormDesigner* Designer)
{
    // Walks from the component's own class up through its parents and uses the first class with a
    // registered factory.
    for (const TClassInfo* C = GetClassInfo(Component); C; C = C->Parent()) {
        TComponentEditorClass Class = FindComponentEditorClass(C);
        if (Class.Create)
            return Class.Create(Component, Designer);
    }
    // No class in the chain has an editor, so the plain editor, which has no verbs, is used.
    return std::make_unique<TComponentEditor>(Component, Designer);
}

void RegisterComponents(const std::string& Page, const TComponentClasses& ComponentClasses)
{
    if (!RegisterComponentsProc)
        throw EComponentError("Invalid component registration");
    RegisterComponentsProc(Page, ComponentClasses);
}

void RegisterNoIcon(const TComponentClasses& ComponentClasses)
{
    if (!RegisterNoIconProc)
        throw EComponentError("Invalid component registration");
    RegisterNoIconProc(ComponentClasses);
}

// Ignores nullptr and classes already present, so registering twice is harmless.
void RegisterClass(const TClassInfo* AClass)
{
    if (AClass && !IsClassRegistered(AClass))
        RegisteredClasses().push_back(AClass);
}

bool IsClassRegistered(const TClassInfo* AClass)
{
    const auto& List = RegisteredClasses();
    return std::find(List.begin(), List.end(), AClass) != List.end();
}
