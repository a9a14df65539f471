// Inside of the system queries (platform/app/SysInfo.cpp): every figure they report passes
// through one filter before the caller sees it. The standard filter leaves the machine's figures
// as they are; the test fixtures (platform/testing/SysInfoTesting.h) put their own in its place.
#pragma once

#include "platform/app/SysInfo.h"

class TSystemQueryFilter {
public:
    virtual ~TSystemQueryFilter() = default;
    virtual void Version(OSVERSIONINFO&) {}
    virtual void Processor(SYSTEM_INFO&) {}
    virtual void Memory(MEMORYSTATUSEX&) {}
};

// nullptr: the standard filter again. Filter is not owned and must outlive its use; for the
// user-interface thread.
void SetSystemQueryFilter(TSystemQueryFilter* Filter);
