#include "AudioThreadWatch.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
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
thread_local bool watched = false;
thread_local bool recording = false;   // inside backtrace(), which may allocate itself
std::atomic<long> allocations { 0 };
std::atomic<long> locks { 0 };

struct CallStack
{
    std::atomic<bool> taken { false };
    void* frames[32] {};
    int size = 0;

    void record()
    {
        if (recording || taken.exchange (true))
            return;
        recording = true;
        size = backtrace (frames, 32);
        recording = false;
    }
};
CallStack firstAllocation, firstLock;

[[maybe_unused]] inline void countAllocation()
{
    if (watched && ! recording)
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
        firstAllocation.record();
    }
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
    if (watched && ! recording)
    {
        locks.fetch_add (1, std::memory_order_relaxed);
        firstLock.record();
    }
    if (realMutexLock == nullptr)
        resolveMutexLock();
    return realMutexLock (mutex);
}
}

bool AudioThreadWatch::available() { return true; }

#else

bool AudioThreadWatch::available() { return false; }

#endif

void AudioThreadWatch::watchCallingThread (bool shouldWatch) { watched = shouldWatch; }

AudioThreadWatch::Counts AudioThreadWatch::read()
{
    return { allocations.load(), locks.load() };
}

void AudioThreadWatch::reset()
{
    allocations = 0;
    locks = 0;
    firstAllocation.size = firstLock.size = 0;
    firstAllocation.taken = false;
    firstLock.taken = false;
}

void AudioThreadWatch::printFirstCallStacks()
{
    for (auto* stack : { &firstAllocation, &firstLock })
        if (stack->taken && stack->size > 0)
        {
            std::fprintf (stderr, "first %s on the watched thread:\n", stack == &firstLock ? "lock" : "allocation");
            backtrace_symbols_fd (stack->frames, stack->size, 2);
        }
}
