// Inside of the design-time library: the registries of property and component editors.
#pragma once

#include "platform/classes/DesignTime.h"

#include <vector>

namespace design_time {

struct TComponentEditorRegistration {
    const TClassInfo* ComponentClass;
    TComponentEditorClass EditorClass;
};

std::vector<TPropertyEditorRegistration>& PropertyEditors();
std::vector<TComponentEditorRegistration>& ComponentEditors();

} // namespace design_time
