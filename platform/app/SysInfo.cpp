/*
 * Reports host system figures in the classic Windows record shapes: the kernel release as the
 * version, the processor from the build target and sysconf, and memory from /proc/meminfo. The
 * version, processor and memory reports pass through gFilter last, which may change them;
 * SetSystemQueryFilter swaps it, and null restores the standard filter. GlobalAlloc and its kin
 * keep blocks in a registry of live handles under one mutex, so a stale handle is refused.
 * SetErrorMode only stores a value, and Sleep on the user-interface thread first offers the wait
 * to the program's clock.
 */
#include "platform/app/SysInfo.h"
#include "platform/qt/SysInfoPrivate.h"

#include "platform/qt/WinClock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <QCoreApplication>
#include <QThread>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_set>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The filter of the reported figures

namespace {

TSystemQueryFilter gStandardFilter;
TSystemQueryFilter* gFilter = &gStandardFilter;

} // namespace

// A null filter restores the standard one, so gFilter is never null when a report uses it.
void SetSystemQueryFilter(TSystemQueryFilter* Filter)
{
    gFilter = Filter ? Filter : &gStandardFilter;
}

// ---------------------------------------------------------------------------------------------
// Version

namespace {

struct TKernelRelease {
    // These are reported when uname fails or when the release's major number is below 4.
    DWORD Major = 4, Minor = 0, Build = 0;
    std::string Text;
};

TKernelRelease KernelRelease()
{
    TKernelRelease R;
    utsname U{};
    if (uname(&U) != 0)
        return R;
    unsigned Major = 0, Minor = 0, Patch = 0;
    // "6.5.0-14-generic" gives 6, 5, 0; "6.8" gives 6, 8 and build 0; a release with no leading
    // number keeps the defaults.
    int Got = std::sscanf(U.release, "%u.%u.%u", &Major, &Minor, &Patch);
    if (Got >= 1 && Major >= 4) {
        R.Major = Major;
        R.Minor = Got >= 2 ? Minor : 0;
        R.Build = Got >= 3 ? Patch : 0;
    }
    // The sysname and release are joined by a blank and carried as the service-pack text.
    R.Text = std::string(U.sysname) + " " + U.release;
    return R;
}

} // namespace

BOOL GetVersionEx(OSVERSIONINFO* Info)
{
    // A record whose declared size is smaller than this OSVERSIONINFO is refused before anything
    // is written.
    if (!Info || Info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO))
        return FALSE;
    const TKernelRelease R = KernelRelease();
    Info->dwMajorVersion = R.Major;
    Info->dwMinorVersion = R.Minor;
    Info->dwBuildNumber = R.Build;
    Info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(Info->szCSDVersion, 0, sizeof Info->szCSDVersion);
    // The zeroed buffer and the size - 1 limit keep the text NUL-terminated however long the
    // release is.
    std::strncpy(Info->szCSDVersion, R.Text.c_str(), sizeof Info->szCSDVersion - 1);
    gFilter->Version(*Info);
    return TRUE;
}

DWORD GetVersion()
{
    const TKernelRelease R = KernelRelease();
    // Major goes in the low byte, minor in the next and build in the high word, capped at 0x7FFF:
    // 6.8.12 gives 0x000C0806. No filter is applied here.
    return (std::min<DWORD>(R.Major, 255)) | (std::min<DWORD>(R.Minor, 255) << 8) |
           (std::min<DWORD>(R.Build, 0x7FFF) << 16);
}

// ---------------------------------------------------------------------------------------------
// Processor

void GetSystemInfo(SYSTEM_INFO* Info)
{
    if (!Info)
        return;
    *Info = SYSTEM_INFO{};
#if defined(__x86_64__)
    // The processor type and level are fixed per build target, not read from the machine.
    Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    Info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    Info->wProcessorLevel = 6;
#elif defined(__i386__)
    Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    Info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    Info->wProcessorLevel = 6;
#elif defined(__aarch64__)
    Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
    Info->dwProcessorType = PROCESSOR_ARM;
#elif defined(__arm__)
    Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
    Info->dwProcessorType = PROCESSOR_ARM;
#else
    Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    long Page = sysconf(_SC_PAGESIZE);
    // Falls back to 4096 when sysconf cannot report a page size.
    Info->dwPageSize = Page > 0 ? static_cast<DWORD>(Page) : 4096;
    Info->dwAllocationGranularity = 65536;
    // These are fixed bounds of a classic 32-bit user address space, not this process's real
    // layout.
    Info->lpMinimumApplicationAddress = reinterpret_cast<void*>(std::uintptr_t(0x10000));
    Info->lpMaximumApplicationAddress = reinterpret_cast<void*>(std::uintptr_t(0x7FFEFFFF));
    long Cpus = sysconf(_SC_NPROCESSORS_ONLN);
    Info->dwNumberOfProcessors = Cpus > 0 ? static_cast<DWORD>(Cpus) : 1;
    const unsigned Bits = std::min<unsigned>(Info->dwNumberOfProcessors, sizeof(std::uintptr_t) * 8);
    // There is one bit per online processor: 8 processors give 0xFF. From the word's width up,
    // every bit is set, because shifting by the full width is undefined.
    Info->dwActiveProcessorMask =
        Bits >= sizeof(std::uintptr_t) * 8 ? ~std::uintptr_t(0) : ((std::uintptr_t(1) << Bits) - 1);
    gFilter->Processor(*Info);
}

// ---------------------------------------------------------------------------------------------
// Names

std::string PlatformName(DWORD PlatformId)
{
    static const char* const Names[] = {"Win32s", "Windows 95", "Windows NT"};
    // Ids 0 to 2 index the table; 3 gives "Unknown Platform3".
    if (PlatformId < std::size(Names))
        return Names[PlatformId];
    return "Unknown Platform" + std::to_string(PlatformId);
}

std::string ProcessorName(DWORD ProcessorType)
{
    switch (ProcessorType) {
    case PROCESSOR_INTEL_386:
        return "80386";
    case PROCESSOR_INTEL_486:
        return "80486";
    case PROCESSOR_INTEL_PENTIUM:
        return "Pentium";
    default:
        return "Unknown Processor" + std::to_string(ProcessorType);
    }
}

// ---------------------------------------------------------------------------------------------
// Memory

namespace {

DWORD Clamp32(std::uint64_t V)
{
    // Caps at 0xFFFFFFFF: 16 GiB of memory reports 4294967295.
    return V > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(V);
}

std::uint64_t SaturatedSum(std::uint64_t A, std::uint64_t B)
{
    // Adds without wrapping: a sum past 2^64 - 1 stays at the maximum.
    return A > std::numeric_limits<std::uint64_t>::max() - B ? std::numeric_limits<std::uint64_t>::max()
                                                             : A + B;
}

// Gives the Ex figures with every size capped to 32 bits; the load is copied unchanged.
MEMORYSTATUS Clamped(const MEMORYSTATUSEX& X)
{
    MEMORYSTATUS S;
    S.dwMemoryLoad = X.dwMemoryLoad;
    S.dwTotalPhys = Clamp32(X.ullTotalPhys);
    S.dwAvailPhys = Clamp32(X.ullAvailPhys);
    S.dwTotalPageFile = Clamp32(X.ullTotalPageFile);
    S.dwAvailPageFile = Clamp32(X.ullAvailPageFile);
    S.dwTotalVirtual = Clamp32(X.ullTotalVirtual);
    S.dwAvailVirtual = Clamp32(X.ullAvailVirtual);
    return S;
}

} // namespace

// Depends only on the text, so any meminfo contents can be fed in directly.
MEMORYSTATUSEX MemoryStatusExFromMeminfo(const std::string& Text)
{
    // Values are in kB; anything unparsable counts as 0.
    std::uint64_t Total = 0, Free = 0, Available = 0, Buffers = 0, Cached = 0, SwapTotal = 0, SwapFree = 0;
    bool HaveAvailable = false;
    std::istringstream In(Text);
    std::string Line;
    while (std::getline(In, Line)) {
        const auto Colon = Line.find(':');
        if (Colon == std::string::npos)
            continue;
        const std::string Key = Line.substr(0, Colon);
        std::uint64_t Value = 0;
        std::size_t I = Colon + 1;
        while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t'))
            ++I;
        bool Digits = false;
        for (; I < Line.size() && Line[I] >= '0' && Line[I] <= '9'; ++I) {
            Digits = true;
            // Stops before Value * 10 + 9 could grow past what still multiplies by 1024 without
            // wrapping, and pins the value at the largest such figure.
            if (Value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10 / 1024) {
                Value = std::numeric_limits<std::uint64_t>::max() / 1024;
                break;
            }
            Value = Value * 10 + static_cast<unsigned>(Line[I] - '0');
        }
        if (!Digits)
            continue;
        // Converts kB to bytes: "MemTotal: 16384 kB" gives 16777216.
        const std::uint64_t Bytes = Value * 1024;
        if (Key == "MemTotal")
            Total = Bytes;
        else if (Key == "MemFree")
            Free = Bytes;
        else if (Key == "MemAvailable") {
            Available = Bytes;
            HaveAvailable = true;
        } else if (Key == "Buffers")
            Buffers = Bytes;
        else if (Key == "Cached")
            Cached = Bytes;
        else if (Key == "SwapTotal")
            SwapTotal = Bytes;
        else if (Key == "SwapFree")
            SwapFree = Bytes;
    }
    // Without a MemAvailable line, the estimate is free memory plus buffers plus cache.
    if (!HaveAvailable)
        Available = Free + Buffers + Cached;
    // Available memory and free swap are capped at their totals, so Total - Available below cannot
    // wrap.
    Available = std::min(Available, Total);
    SwapFree = std::min(SwapFree, SwapTotal);

    // The load is the used share in whole percent: a total of 16000000 kB with 4000000 kB
    // available gives 75, and a zero total gives 0.
    MEMORYSTATUSEX S;
    // 128 bits for the product: a (silly) meminfo near 2^64 bytes must not wrap the load.
    S.dwMemoryLoad =
        Total ? static_cast<DWORD>(static_cast<unsigned __int128>(Total - Available) * 100 / Total) : 0;
    S.ullTotalPhys = Total;
    S.ullAvailPhys = Available;
    // The page file is physical memory plus swap, for both the total and the available figure.
    S.ullTotalPageFile = SaturatedSum(Total, SwapTotal);
    S.ullAvailPageFile = SaturatedSum(Available, SwapFree);
    // The classic 2 GB user address space of a 32-bit process.
    S.ullTotalVirtual = 0x7FFE0000u;
    // The whole virtual space is reported as free.
    S.ullAvailVirtual = S.ullTotalVirtual;
    return S;
}

MEMORYSTATUS MemoryStatusFromMeminfo(const std::string& Text)
{
    return Clamped(MemoryStatusExFromMeminfo(Text));
}

namespace {

std::string MeminfoText()
{
    std::ifstream In("/proc/meminfo");
    std::stringstream Text;
    // An unreadable file gives empty text and so all-zero figures.
    if (In)
        Text << In.rdbuf();
    return Text.str();
}

} // namespace

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* Buffer)
{
    // The size must match exactly, so the caller fills in dwLength before the call.
    if (!Buffer || Buffer->dwLength != sizeof(MEMORYSTATUSEX))
        return FALSE;
    *Buffer = MemoryStatusExFromMeminfo(MeminfoText());
    gFilter->Memory(*Buffer);
    return TRUE;
}

// The classic 32-bit form: derived from GlobalMemoryStatusEx and capped by Clamped.
void GlobalMemoryStatus(MEMORYSTATUS* Buffer)
{
    if (!Buffer)
        return;
    MEMORYSTATUSEX X;
    GlobalMemoryStatusEx(&X);
    *Buffer = Clamped(X);
}

// Available physical memory plus available page file, in KiB: 4 GiB + 6 GiB gives 10485760.
std::int64_t AvailableMemoryKB(const MEMORYSTATUSEX& Status)
{
    // Saturated rather than wrapped: an overridden or absurd figure still shows a large number.
    return static_cast<std::int64_t>(SaturatedSum(Status.ullAvailPhys, Status.ullAvailPageFile) / 1024);
}

// ---------------------------------------------------------------------------------------------
// Error mode

namespace {
// Only stored and returned by SetErrorMode.
UINT gErrorMode = 0;
}

UINT SetErrorMode(UINT Mode)
{
    UINT Previous = gErrorMode;
    gErrorMode = Mode;
    return Previous;
}

// ---------------------------------------------------------------------------------------------
// Global memory

namespace {

// A handle is the address of one of these; Locks counts GlobalLock calls not yet matched by
// GlobalUnlock.
struct TGlobalBlock {
    std::vector<char> Bytes;
    int Locks = 0;
};

// Live blocks, so a stale handle is refused. The clipboard may be read from a worker while the
// user-interface thread frees blocks, hence the lock.
std::mutex& BlocksLock()
{
    static std::mutex M;
    return M;
}
std::unordered_set<TGlobalBlock*>& Blocks()
{
    static auto* S = new std::unordered_set<TGlobalBlock*>;
    return *S;
}
// Callers hold BlocksLock; only registered blocks come back, so a freed or foreign handle gives
// null.
TGlobalBlock* BlockOf(HGLOBAL Mem)
{
    auto* B = static_cast<TGlobalBlock*>(Mem);
    return Blocks().count(B) ? B : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t Bytes)
{
    auto* B = new TGlobalBlock;
    // A zero-sized block still has an address to lock.
    B->Bytes.assign(Bytes ? Bytes : 1, 0);
    // The capacity from the one-byte assign survives the shrink back, so even a zero-byte block
    // has a non-null data address.
    B->Bytes.resize(Bytes);
    std::lock_guard<std::mutex> G(BlocksLock());
    Blocks().insert(B);
    return B;
}

HGLOBAL GlobalReAlloc(HGLOBAL Mem, std::size_t Bytes, UINT)
{
    std::lock_guard<std::mutex> G(BlocksLock());
    TGlobalBlock* B = BlockOf(Mem);
    if (!B)
        return nullptr;
    // The handle stays the same and new bytes are zero. The vector may move, so a pointer from an
    // earlier GlobalLock can be stale after this.
    B->Bytes.resize(Bytes, 0);
    return B;
}

void* GlobalLock(HGLOBAL Mem)
{
    std::lock_guard<std::mutex> G(BlocksLock());
    TGlobalBlock* B = BlockOf(Mem);
    if (!B)
        return nullptr;
    ++B->Locks;
    // Keeps data() non-null for a block that never had any capacity.
    if (B->Bytes.capacity() == 0)
        B->Bytes.reserve(1);
    return B->Bytes.data();
}

BOOL GlobalUnlock(HGLOBAL Mem)
{
    std::lock_guard<std::mutex> G(BlocksLock());
    TGlobalBlock* B = BlockOf(Mem);
    if (!B || B->Locks == 0)
        return FALSE;
    --B->Locks;
    // TRUE while locks remain; FALSE once the count reaches 0, and also for an unlocked or unknown
    // block.
    return B->Locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL Mem)
{
    std::lock_guard<std::mutex> G(BlocksLock());
    TGlobalBlock* B = BlockOf(Mem);
    return B ? B->Bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL Mem)
{
    std::lock_guard<std::mutex> G(BlocksLock());
    TGlobalBlock* B = BlockOf(Mem);
    // An unknown handle comes back unchanged as the failure sign, while success returns null; the
    // lock count is not consulted.
    if (!B)
        return Mem;
    Blocks().erase(B);
    delete B;
    return nullptr;
}

// Makes a new block holding a copy of Bytes; an empty string gives a zero-sized block.
HGLOBAL GlobalAllocBytes(const std::string& Bytes)
{
    HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Bytes.size());
    if (void* P = GlobalLock(Mem)) {
        if (!Bytes.empty())
            std::memcpy(P, Bytes.data(), Bytes.size());
        GlobalUnlock(Mem);
    }
    return Mem;
}

// Returns a copy taken under the lock, or an empty string for an unknown handle.
std::string GlobalBytes(HGLOBAL Mem)
{
    std::lock_guard<std::mutex> G(BlocksLock());
    TGlobalBlock* B = BlockOf(Mem);
    return B ? std::string(B->Bytes.begin(), B->Bytes.end()) : std::string();
}

DWORD SleepEx(DWORD Milliseconds, BOOL)
{
    QCoreApplication* App = QCoreApplication::instance();
    // On the user-interface thread the program's clock gets the wait first; when its Pass answers
    // true, the call returns at once without blocking.
    if (App && QThread::currentThread() == App->thread() && win::Clock().Pass(Milliseconds))
        return 0;
    // INFINITE blocks the thread for good.
    if (Milliseconds == INFINITE)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    return 0;
}

// Always non-alertable, and the result is discarded.
void Sleep(DWORD Milliseconds)
{
    SleepEx(Milliseconds, FALSE);
}
