/*
 * A thread-local count of live FailingThreadStarts objects drives a pthread_create defined in the
 * test executable, which returns EAGAIN while the count is positive and otherwise forwards to the
 * next definition found by dlsym; under a sanitizer runtime no override is defined and available
 * reports false.
 */
#include "FailingThreadStarts.h"

#include "SanitizerRuntime.h"

namespace
{
// Thread-local, so only threads that hold an object see failures; nested objects just raise the
// count.
thread_local int failingScopes = 0;
}

FailingThreadStarts::FailingThreadStarts() noexcept   { ++failingScopes; }
FailingThreadStarts::~FailingThreadStarts()           { --failingScopes; }

#ifndef QUIRVALE_SANITIZER_RUNTIME

#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

bool FailingThreadStarts::available() noexcept   { return true; }

extern "C" int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*run) (void*), void* argument)
{
    using ThreadCreate = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
    // Looked up once, on the first call.
    static const auto real = reinterpret_cast<ThreadCreate> (dlsym (RTLD_NEXT, "pthread_create"));

    if (failingScopes > 0)
        return EAGAIN;

    return real (thread, attributes, run, argument);
}

#else

bool FailingThreadStarts::available() noexcept   { return false; }

#endif
