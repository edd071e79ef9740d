/*
 * Watches what opted-in threads do by defining the C library's allocation, mutex-lock, thread and
 * semaphore functions as wrappers that call a counting hook and then forward to the real function.
 * Each hook takes a backtrace and drops the event unless the plug-in's code made it
 * (madeByPlugin). It sorts locks by the site tables from setLockSites and waits by the ranges from
 * setDesignedWaitCode, bumps a process-wide atomic counter and keeps the first stack in a
 * CallStack. Configuration is copied into fixed arrays and published with release stores, so the
 * hooks never allocate or lock for it; read, reset and the stack getters report and clear the
 * results.
 */
#include "AudioThreadWatch.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <initializer_list>

#include <execinfo.h>

#include "SanitizerRuntime.h"

namespace
{
using AudioThreadWatch::LockKind;

// Per-thread opt-in flags set by watchCallingThread; a thread that never calls it is never
// counted.
thread_local bool watchedAllocations = false;
thread_local bool watchedLocks = false;
// Set while a hook runs backtrace, so any allocation or lock made inside it re-enters the hooks
// without being counted or recursing.
thread_local bool recording = false;   // inside backtrace(), which may allocate and lock itself
std::atomic<long> allocations { 0 }, threadStarts { 0 }, threadJoins { 0 }, threadDetaches { 0 };
std::atomic<long> handOvers { 0 }, handOverWaits { 0 }, unexpectedWaits { 0 };
// Indexed by the LockKind value: 0 for unexpected, 1 for messagePost.
std::atomic<long> lockCounts[2] {};     // by LockKind

constexpr int maxFrames = 48;
// Both are zero until setPluginCode runs, and madeByPlugin then treats every event as the
// plug-in's.
std::atomic<uintptr_t> pluginStart { 0 }, pluginEnd { 0 };
// The sites flattened into fixed tables, so that the lock hook neither allocates nor locks.
constexpr int maxSites = 8, maxRanges = 1024;
struct SiteRange
{
    uintptr_t start, end;
    int site;
    bool primitive;
};
// Owner and primitive ranges of all sites share one array, each tagged with its site index and
// whether it came from the primitives list.
SiteRange siteRanges[maxRanges];
LockKind siteKinds[maxSites];
bool siteNeedsPrimitive[maxSites];
std::atomic<int> siteCount { 0 }, rangeCount { 0 };
AudioThreadWatch::CodeRange designedWaitCode[maxRanges];
std::atomic<int> designedWaitRangeCount { 0 };

struct CallStack
{
    // Claimed by the first keep, so later events never overwrite the recorded stack until reset
    // clears it.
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
CallStack firstAllocation, firstLocks[2], firstThreadStart, firstThreadJoin, firstThreadDetach, firstHandOver, firstHandOverWait,
    firstUnexpectedWait;

extern "C" char __executable_start, etext;   // the test executable's code, from the linker

// The test executable's code, bounded by the linker-provided start and etext symbols.
[[maybe_unused]] bool inHost (uintptr_t address) { return address >= (uintptr_t) &__executable_start && address < (uintptr_t) &etext; }

// Whether the plug-in made the call rather than host code it called.
// `ownFrames`: the frames at the top of the stack that are this watch's own (the counting
// functions and the interposed one).
[[maybe_unused]] bool madeByPlugin (void* const* frames, int count, int ownFrames)
{
    const auto start = pluginStart.load (std::memory_order_acquire), end = pluginEnd.load (std::memory_order_acquire);
    if (start == end)
        return true;
    // Walks outward from the watch's own frames, and the nearest frame lying in the plug-in or the
    // host decides. Example: the plug-in calls a host function that allocates, giving frames
    // countEvent, countAllocation, malloc, host function, plug-in; the host frame is reached
    // first, so nothing is counted. A stack that touches neither is not counted.
    for (int f = ownFrames; f < count; ++f)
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
    // Marks, per site, whether any frame lies in one of its owner ranges and whether any lies in
    // one of its primitive ranges.
    for (int f = 0; f < count; ++f)
        for (int r = 0; r < numRanges; ++r)
            if ((uintptr_t) frames[f] >= siteRanges[r].start && (uintptr_t) frames[f] < siteRanges[r].end)
                (siteRanges[r].primitive ? primitive : owner)[siteRanges[r].site] = true;
    // The first site in setLockSites order whose owner was hit, and whose primitive was hit when
    // it has primitives, gives the kind; with no such site the lock is unexpected.
    for (int s = 0; s < numSites; ++s)
        if (owner[s] && (primitive[s] || ! siteNeedsPrimitive[s]))
            return siteKinds[s];
    return LockKind::unexpected;
}

// Counts an event of the calling thread when the plug-in made it, keeping its first call stack.
// Its stack: this function, countAllocation or countThreadEvent, the interposed function.
[[maybe_unused]] __attribute__ ((noinline)) void countEvent (std::atomic<long>& counter, CallStack& first)
{
    // backtrace may itself allocate or lock; recording makes those nested hook calls return at
    // once.
    recording = true;
    void* frames[maxFrames];
    const int count = backtrace (frames, maxFrames);
    recording = false;
    // Skipping those three frames makes the decision rest on whoever called the interposed
    // function.
    if (! madeByPlugin (frames, count, 3))
        return;
    counter.fetch_add (1, std::memory_order_relaxed);
    first.keep (frames, count);
}

// The empty statements after the calls keep them from becoming jumps that would leave no frame.
[[maybe_unused]] __attribute__ ((noinline)) void countAllocation()
{
    // Counts only on threads that opted into allocation watching.
    if (watchedAllocations && ! recording)
        countEvent (allocations, firstAllocation);
    asm volatile ("" ::: "memory");
}

[[maybe_unused]] __attribute__ ((noinline)) void countThreadEvent (std::atomic<long>& counter, CallStack& first)
{
    // Thread starts, joins, detaches and semaphore posts follow the lock flag, not the allocation
    // flag.
    if (watchedLocks && ! recording)
        countEvent (counter, first);
    asm volatile ("" ::: "memory");
}

[[maybe_unused]] __attribute__ ((noinline)) void countLock()
{
    if (! watchedLocks || recording)
        return;
    recording = true;
    void* frames[maxFrames];
    const int count = backtrace (frames, maxFrames);
    recording = false;
    // Its stack: this function, pthread_mutex_lock.
    if (! madeByPlugin (frames, count, 2))
        return;
    // A lock the plug-in made is sorted by the site tables, and its first stack is kept per kind.
    const auto kind = kindOf (frames, count);
    lockCounts[(int) kind].fetch_add (1, std::memory_order_relaxed);
    firstLocks[(int) kind].keep (frames, count);
}

[[maybe_unused]] bool inDesignedWaitCode (void* const* frames, int count)
{
    const int numRanges = designedWaitRangeCount.load (std::memory_order_acquire);
    for (int f = 0; f < count; ++f)
        for (int r = 0; r < numRanges; ++r)
            if ((uintptr_t) frames[f] >= designedWaitCode[r].start && (uintptr_t) frames[f] < designedWaitCode[r].end)
                return true;
    return false;
}

// A semaphore wait: a designed hand-over only inside the designed code.
[[maybe_unused]] __attribute__ ((noinline)) void countWait()
{
    if (! watchedLocks || recording)
        return;
    recording = true;
    void* frames[maxFrames];
    const int count = backtrace (frames, maxFrames);
    recording = false;
    // Its stack: this function, sem_wait.
    if (! madeByPlugin (frames, count, 2))
        return;
    // A frame in any designed range, wherever it lies in the stack, makes the wait a hand-over
    // wait.
    const bool designed = inDesignedWaitCode (frames, count);
    (designed ? handOverWaits : unexpectedWaits).fetch_add (1, std::memory_order_relaxed);
    (designed ? firstHandOverWait : firstUnexpectedWait).keep (frames, count);
}
} // namespace

#ifndef QUIRVALE_SANITIZER_RUNTIME

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

// Visible to the dynamic linker despite the build's hidden default.
#define INTERPOSED __attribute__ ((visibility ("default")))

extern "C"
{
// The C library's internal allocator entry points, called directly, so the allocation wrappers
// need no dlsym lookup.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

INTERPOSED void* malloc (size_t size)                 { countAllocation(); return __libc_malloc (size); }
INTERPOSED void* calloc (size_t count, size_t size)   { countAllocation(); return __libc_calloc (count, size); }
INTERPOSED void* realloc (void* pointer, size_t size) { countAllocation(); return __libc_realloc (pointer, size); }
// Freeing is not counted as an event.
INTERPOSED void free (void* pointer)                  { __libc_free (pointer); }
INTERPOSED void* memalign (size_t alignment, size_t size)      { countAllocation(); return __libc_memalign (alignment, size); }
INTERPOSED void* aligned_alloc (size_t alignment, size_t size) { countAllocation(); return __libc_memalign (alignment, size); }

INTERPOSED int posix_memalign (void** result, size_t alignment, size_t size)
{
    // Bad alignments are rejected before counting. For example, 24 fails the power-of-two test (24
    // & 23 = 16), and 4 is below sizeof(void*) on a 64-bit build; both give EINVAL.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countAllocation();
    *result = __libc_memalign (alignment, size);
    // A null result counts as success only for a zero size.
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

using MutexLock = int (*) (pthread_mutex_t*);
using ThreadCreate = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
using ThreadJoin = int (*) (pthread_t, void**);
using ThreadDetach = int (*) (pthread_t);
using SemaphoreCall = int (*) (sem_t*);

// Resolved before main, while only one thread runs.
static MutexLock realMutexLock = nullptr;
static ThreadCreate realThreadCreate = nullptr;
static ThreadJoin realThreadJoin = nullptr;
static ThreadDetach realThreadDetach = nullptr;
static SemaphoreCall realSemaphorePost = nullptr, realSemaphoreWait = nullptr;
// Priority 101 runs this ahead of constructors of default priority. RTLD_NEXT finds the definition
// of each name that follows this executable's in lookup order.
__attribute__ ((constructor (101))) static void resolveThreadFunctions()
{
    realSemaphorePost = reinterpret_cast<SemaphoreCall> (dlsym (RTLD_NEXT, "sem_post"));
    realSemaphoreWait = reinterpret_cast<SemaphoreCall> (dlsym (RTLD_NEXT, "sem_wait"));
    realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    realThreadCreate = reinterpret_cast<ThreadCreate> (dlsym (RTLD_NEXT, "pthread_create"));
    realThreadJoin = reinterpret_cast<ThreadJoin> (dlsym (RTLD_NEXT, "pthread_join"));
    realThreadDetach = reinterpret_cast<ThreadDetach> (dlsym (RTLD_NEXT, "pthread_detach"));
}

INTERPOSED int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    countLock();
    // A call that arrives before the constructor has run resolves the real functions on the spot;
    // every wrapper below does the same.
    if (realMutexLock == nullptr)
        resolveThreadFunctions();
    return realMutexLock (mutex);
}

INTERPOSED int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*run) (void*), void* argument)
{
    countThreadEvent (threadStarts, firstThreadStart);
    if (realThreadCreate == nullptr)
        resolveThreadFunctions();
    return realThreadCreate (thread, attributes, run, argument);
}

INTERPOSED int pthread_join (pthread_t thread, void** result)
{
    countThreadEvent (threadJoins, firstThreadJoin);
    if (realThreadJoin == nullptr)
        resolveThreadFunctions();
    return realThreadJoin (thread, result);
}

INTERPOSED int pthread_detach (pthread_t thread)
{
    countThreadEvent (threadDetaches, firstThreadDetach);
    if (realThreadDetach == nullptr)
        resolveThreadFunctions();
    return realThreadDetach (thread);
}

INTERPOSED int sem_post (sem_t* semaphore)
{
    countThreadEvent (handOvers, firstHandOver);
    if (realSemaphorePost == nullptr)
        resolveThreadFunctions();
    return realSemaphorePost (semaphore);
}

INTERPOSED int sem_wait (sem_t* semaphore)
{
    // Unlike the other thread hooks, this one goes through countWait, which splits waits into
    // designed and unexpected.
    countWait();
    if (realSemaphoreWait == nullptr)
        resolveThreadFunctions();
    return realSemaphoreWait (semaphore);
}
}

// Without a sanitizer runtime the wrappers above are built, so the watch works.
bool AudioThreadWatch::available() { return true; }

#else

// Under a sanitizer runtime none of the wrappers are built, so the counts stay zero.
bool AudioThreadWatch::available() { return false; }

#endif

void AudioThreadWatch::watchCallingThread (bool shouldWatchAllocations, bool shouldWatchLocks)
{
    // Only the calling thread's flags change; every other thread keeps its own.
    watchedAllocations = shouldWatchAllocations;
    watchedLocks = shouldWatchLocks;
}

void AudioThreadWatch::setLockSites (const std::vector<LockSite>& newSites)
{
    int sitesUsed = 0, rangesUsed = 0;
    for (const auto& site : newSites)
    {
        // Sites beyond maxSites (8) are dropped, as are ranges beyond maxRanges (1024).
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
    // The release stores pair with the acquire loads in kindOf. The counts are written after the
    // tables, so a hook that sees a count also sees the entries below it.
    siteCount.store (sitesUsed, std::memory_order_release);
    rangeCount.store (rangesUsed, std::memory_order_release);
}

void AudioThreadWatch::setDesignedWaitCode (const std::vector<CodeRange>& code)
{
    int rangesUsed = 0;
    for (const auto& range : code)
        if (rangesUsed < maxRanges)
            designedWaitCode[rangesUsed++] = range;
    // Ranges beyond maxRanges are dropped; the release store pairs with the acquire load in
    // inDesignedWaitCode.
    designedWaitRangeCount.store (rangesUsed, std::memory_order_release);
}

void AudioThreadWatch::setPluginCode (uintptr_t start, uintptr_t end)
{
    pluginStart.store (start, std::memory_order_release);
    pluginEnd.store (end, std::memory_order_release);
}

AudioThreadWatch::Counts AudioThreadWatch::read()
{
    // Fields follow the order of Counts; locks and messagePosts are read from lockCounts by kind.
    return { allocations.load(), lockCounts[(int) LockKind::unexpected].load(), lockCounts[(int) LockKind::messagePost].load(),
             threadStarts.load(), threadJoins.load(), threadDetaches.load(), handOvers.load(), handOverWaits.load(),
             unexpectedWaits.load() };
}

void AudioThreadWatch::reset()
{
    allocations = threadStarts = threadJoins = threadDetaches = handOvers = handOverWaits = unexpectedWaits = 0;
    // Clears each stack's size and taken flag, so the next event of that kind can claim the stack
    // again.
    for (auto* stack : { &firstAllocation, &firstLocks[0], &firstLocks[1], &firstThreadStart, &firstThreadJoin,
                         &firstThreadDetach, &firstHandOver, &firstHandOverWait, &firstUnexpectedWait })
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
    // Empty until an event of that kind has been kept.
    if (! stack.taken)
        return {};
    return std::vector<void*> (stack.frames, stack.frames + stack.size.load());
}
} // namespace

std::vector<void*> AudioThreadWatch::firstAllocationStack() { return framesOf (firstAllocation); }
// kind selects the entry in firstLocks by its enum value.
std::vector<void*> AudioThreadWatch::firstLockStack (LockKind kind) { return framesOf (firstLocks[(int) kind]); }
std::vector<void*> AudioThreadWatch::firstThreadStartStack() { return framesOf (firstThreadStart); }
std::vector<void*> AudioThreadWatch::firstThreadJoinStack() { return framesOf (firstThreadJoin); }
std::vector<void*> AudioThreadWatch::firstThreadDetachStack() { return framesOf (firstThreadDetach); }
std::vector<void*> AudioThreadWatch::firstHandOverStack() { return framesOf (firstHandOver); }
std::vector<void*> AudioThreadWatch::firstUnexpectedWaitStack() { return framesOf (firstUnexpectedWait); }
