/*
 * Lists the properties that declare a default but no longer hold it, and empties the design-time
 * editor registries.
 */
#include "platform/testing/ClassTesting.h"

#include "platform/classes/DesignTimePrivate.h"

std::vector<std::string> PropsDifferingFromDefault(TObject* Instance)
{
    std::vector<std::string> Result;
    const TClassInfo* Info = GetClassInfo(Instance);
    if (!Info)
        return Result;
    for (const TPropInfo* P : Info->AllProps())
        if ((P->DefaultOrd || P->DefaultStr || P->DefaultFloat) && !P->IsDefault(Instance))
            Result.push_back(P->Name);
    return Result;
}

void ClearDesignTimeRegistrations()
{
    design_time::PropertyEditors().clear();
    design_time::ComponentEditors().clear();
}
