// The system queries' figures replaced for tests. Linked into test programs only.
#include "platform/testing/SysInfoTesting.h"
#include "platform/qt/SysInfoPrivate.h"

#include <algorithm>

namespace {

// The filter that SetSystemQueryOverride installs. Each hook receives the machine's figures
// already filled in and replaces only the fields the held override sets.
class TOverrideFilter : public TSystemQueryFilter {
public:
    // A copy of the last override given. There is one static filter, so a new override replaces
    // the previous one rather than adding to it.
    TSystemQueryOverride O;

    void Version(OSVERSIONINFO& Info) override
    {
        Info.dwPlatformId = O.PlatformId.value_or(Info.dwPlatformId);
        Info.dwMajorVersion = O.MajorVersion.value_or(Info.dwMajorVersion);
        Info.dwMinorVersion = O.MinorVersion.value_or(Info.dwMinorVersion);
    }
    void Processor(SYSTEM_INFO& Info) override
    {
        Info.dwProcessorType = O.ProcessorType.value_or(Info.dwProcessorType);
    }
    void Memory(MEMORYSTATUSEX& S) override
    {
        S.dwMemoryLoad = O.MemoryLoad.value_or(S.dwMemoryLoad);
        // An AvailPhys above the machine's total also raises the total through the max below: 6
        // GiB free on a 4 GiB machine reads as 6 GiB total.
        S.ullAvailPhys = O.AvailPhys.value_or(S.ullAvailPhys);
        S.ullAvailPageFile = O.AvailPageFile.value_or(S.ullAvailPageFile);
        // The totals never read below what is free.
        S.ullTotalPhys = std::max(S.ullTotalPhys, S.ullAvailPhys);
        S.ullTotalPageFile = std::max(S.ullTotalPageFile, S.ullAvailPageFile);
    }
};

} // namespace

void SetSystemQueryOverride(const TSystemQueryOverride* Override)
{
    static TOverrideFilter Filter;
    if (Override) {
        Filter.O = *Override;
        SetSystemQueryFilter(&Filter);
    } else {
        SetSystemQueryFilter(nullptr);
    }
}
