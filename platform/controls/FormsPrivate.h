// What the form units share (Forms.cpp, FormMenus.cpp, FormShowing.cpp, FormMDI.cpp,
// FormMessages.cpp, Screen.cpp).
#pragma once

#include "platform/controls/Forms.h"

namespace FormsPrivate {

// Whether the keyboard given to Control reaches something on screen: a control whose window is
// never shown (the parent a floating tool window hangs under) would swallow every key.
bool FocusableOnScreen(TWinControl* Control);

} // namespace FormsPrivate
