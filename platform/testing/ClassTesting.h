// Test support of the class library: checks of published properties, a clean design-time library.
#pragma once

#include "platform/classes/TypInfo.h"

#include <string>
#include <vector>

// Names of the properties whose value differs from their declared default, for tests that
// check a constructor against the published defaults.
std::vector<std::string> PropsDifferingFromDefault(TObject* Instance);

// Forgets every property and component editor registration (a test starts from a clean library).
void ClearDesignTimeRegistrations();
