// Defines QUIRVALE_SANITIZER_RUNTIME when a sanitizer runtime is linked in. Such a runtime owns
// pthread_create, malloc and the other C library functions the tests interpose on, so the tests
// that define their own must leave them to it.
#pragma once

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define QUIRVALE_SANITIZER_RUNTIME 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUIRVALE_SANITIZER_RUNTIME 1
#endif
