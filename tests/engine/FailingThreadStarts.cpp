#include "FailingThreadStarts.h"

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
    static const auto real = reinterpret_cast<ThreadCreate> (dlsym (RTLD_NEXT, "pthread_create"));

    if (failingScopes > 0)
        return EAGAIN;

    return real (thread, attributes, run, argument);
}

#else

bool FailingThreadStarts::available() noexcept   { return false; }

#endif
