#include "AudioThreadWatch.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <initializer_list>

#include <execinfo.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define QUIRVALE_SANITIZER_RUNTIME 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUIRVALE_SANITIZER_RUNTIME 1
#endif

namespace
{
using AudioThreadWatch::LockKind;

thread_local bool watchedAllocations = false;
thread_local bool watchedLocks = false;
thread_local bool recording = false;   // inside backtrace(), which may allocate and lock itself
std::atomic<long> allocations { 0 };
std::atomic<long> lockCounts[3] {};     // by LockKind

constexpr int maxFrames = 48;
std::atomic<uintptr_t> pluginStart { 0 }, pluginEnd { 0 };
// The sites flattened into fixed tables, so that the lock hook neither allocates nor locks.
constexpr int maxSites = 8, maxRanges = 1024;
struct SiteRange
{
    uintptr_t start, end;
    int site;
    bool primitive;
};
SiteRange siteRanges[maxRanges];
LockKind siteKinds[maxSites];
bool siteNeedsPrimitive[maxSites];
std::atomic<int> siteCount { 0 }, rangeCount { 0 };

struct CallStack
{
    std::atomic<bool> taken { false };
    void* frames[maxFrames] {};
    std::atomic<int> size { 0 };

    void keep (void* const* source, int count)
    {
        if (taken.exchange (true))
            return;
        for (int i = 0; i < count; ++i)
            frames[i] = source[i];
        size = count;
    }
};
CallStack firstAllocation, firstLocks[3];

extern "C" char __executable_start, etext;   // the test executable's code, from the linker

[[maybe_unused]] bool inHost (uintptr_t address) { return address >= (uintptr_t) &__executable_start && address < (uintptr_t) &etext; }

// Whether the plug-in took the lock rather than host code it called.
[[maybe_unused]] bool takenByPlugin (void* const* frames, int count)
{
    const auto start = pluginStart.load (std::memory_order_acquire), end = pluginEnd.load (std::memory_order_acquire);
    if (start == end)
        return true;
    // Frames 0 and 1 are countLock and pthread_mutex_lock, this watch's own.
    for (int f = 2; f < count; ++f)
    {
        const auto address = (uintptr_t) frames[f];
        if (address >= start && address < end)
            return true;
        if (inHost (address))
            return false;
    }
    return false;
}

[[maybe_unused]] LockKind kindOf (void* const* frames, int count)
{
    const int numSites = siteCount.load (std::memory_order_acquire), numRanges = rangeCount.load (std::memory_order_acquire);
    bool owner[maxSites] = {}, primitive[maxSites] = {};
    for (int f = 0; f < count; ++f)
        for (int r = 0; r < numRanges; ++r)
            if ((uintptr_t) frames[f] >= siteRanges[r].start && (uintptr_t) frames[f] < siteRanges[r].end)
                (siteRanges[r].primitive ? primitive : owner)[siteRanges[r].site] = true;
    for (int s = 0; s < numSites; ++s)
        if (owner[s] && (primitive[s] || ! siteNeedsPrimitive[s]))
            return siteKinds[s];
    return LockKind::unexpected;
}

[[maybe_unused]] inline void countAllocation()
{
    if (! watchedAllocations || recording)
        return;
    allocations.fetch_add (1, std::memory_order_relaxed);
    if (firstAllocation.taken.load (std::memory_order_relaxed))
        return;
    recording = true;
    void* frames[maxFrames];
    const int count = backtrace (frames, maxFrames);
    recording = false;
    firstAllocation.keep (frames, count);
}

[[maybe_unused]] __attribute__ ((noinline)) void countLock()
{
    if (! watchedLocks || recording)
        return;
    recording = true;
    void* frames[maxFrames];
    const int count = backtrace (frames, maxFrames);
    recording = false;
    if (! takenByPlugin (frames, count))
        return;
    const auto kind = kindOf (frames, count);
    lockCounts[(int) kind].fetch_add (1, std::memory_order_relaxed);
    firstLocks[(int) kind].keep (frames, count);
}
} // namespace

#ifndef QUIRVALE_SANITIZER_RUNTIME

#include <dlfcn.h>
#include <pthread.h>

// Visible to the dynamic linker despite the build's hidden default.
#define INTERPOSED __attribute__ ((visibility ("default")))

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

INTERPOSED void* malloc (size_t size)                 { countAllocation(); return __libc_malloc (size); }
INTERPOSED void* calloc (size_t count, size_t size)   { countAllocation(); return __libc_calloc (count, size); }
INTERPOSED void* realloc (void* pointer, size_t size) { countAllocation(); return __libc_realloc (pointer, size); }
INTERPOSED void free (void* pointer)                  { __libc_free (pointer); }
INTERPOSED void* memalign (size_t alignment, size_t size)      { countAllocation(); return __libc_memalign (alignment, size); }
INTERPOSED void* aligned_alloc (size_t alignment, size_t size) { countAllocation(); return __libc_memalign (alignment, size); }

INTERPOSED int posix_memalign (void** result, size_t alignment, size_t size)
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

using MutexLock = int (*) (pthread_mutex_t*);

// Resolved before main, while only one thread runs.
static MutexLock realMutexLock = nullptr;
__attribute__ ((constructor (101))) static void resolveMutexLock()
{
    realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
}

INTERPOSED int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    countLock();
    if (realMutexLock == nullptr)
        resolveMutexLock();
    return realMutexLock (mutex);
}
}

bool AudioThreadWatch::available() { return true; }

#else

bool AudioThreadWatch::available() { return false; }

#endif

void AudioThreadWatch::watchCallingThread (bool shouldWatchAllocations, bool shouldWatchLocks)
{
    watchedAllocations = shouldWatchAllocations;
    watchedLocks = shouldWatchLocks;
}

void AudioThreadWatch::setLockSites (const std::vector<LockSite>& newSites)
{
    int sitesUsed = 0, rangesUsed = 0;
    for (const auto& site : newSites)
    {
        if (sitesUsed == maxSites)
            break;
        siteKinds[sitesUsed] = site.kind;
        siteNeedsPrimitive[sitesUsed] = ! site.primitives.empty();
        for (const auto* ranges : { &site.owners, &site.primitives })
            for (const auto& range : *ranges)
                if (rangesUsed < maxRanges)
                    siteRanges[rangesUsed++] = { range.start, range.end, sitesUsed, ranges == &site.primitives };
        ++sitesUsed;
    }
    siteCount.store (sitesUsed, std::memory_order_release);
    rangeCount.store (rangesUsed, std::memory_order_release);
}

void AudioThreadWatch::setPluginCode (uintptr_t start, uintptr_t end)
{
    pluginStart.store (start, std::memory_order_release);
    pluginEnd.store (end, std::memory_order_release);
}

AudioThreadWatch::Counts AudioThreadWatch::read()
{
    return { allocations.load(), lockCounts[(int) LockKind::unexpected].load(),
             lockCounts[(int) LockKind::designed].load(), lockCounts[(int) LockKind::known].load() };
}

void AudioThreadWatch::reset()
{
    allocations = 0;
    for (auto* stack : { &firstAllocation, &firstLocks[0], &firstLocks[1], &firstLocks[2] })
    {
        stack->size = 0;
        stack->taken = false;
    }
    for (auto& count : lockCounts)
        count = 0;
}

namespace
{
std::vector<void*> framesOf (const CallStack& stack)
{
    if (! stack.taken)
        return {};
    return std::vector<void*> (stack.frames, stack.frames + stack.size.load());
}
} // namespace

std::vector<void*> AudioThreadWatch::firstAllocationStack() { return framesOf (firstAllocation); }
std::vector<void*> AudioThreadWatch::firstLockStack (LockKind kind) { return framesOf (firstLocks[(int) kind]); }
