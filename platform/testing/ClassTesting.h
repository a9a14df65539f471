// Test support of the class library: checks of published properties.
#pragma once

#include "platform/classes/TypInfo.h"

#include <string>
#include <vector>

// Names of the properties whose value differs from their declared default, for tests that
// check a constructor against the published defaults.
std::vector<std::string> PropsDifferingFromDefault(TObject* Instance);
