// Test support of the system queries: figures reported in place of the machine's own.
#pragma once

#include "platform/app/SysInfo.h"

#include <optional>

// Figures that the queries of SysInfo.h report in place of the machine's own, each only when
// set (the rest stay the machine's). One override at a time, for the user-interface thread.
struct TSystemQueryOverride {
    std::optional<DWORD> PlatformId;
    std::optional<DWORD> MajorVersion;
    std::optional<DWORD> MinorVersion;
    std::optional<DWORD> ProcessorType;
    std::optional<DWORD> MemoryLoad;
    std::optional<DWORDLONG> AvailPhys;
    std::optional<DWORDLONG> AvailPageFile;
};
// nullptr: the machine's figures again. The override is copied.
void SetSystemQueryOverride(const TSystemQueryOverride* Override);
