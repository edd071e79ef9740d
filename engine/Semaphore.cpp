#include "Semaphore.h"

#include <cerrno>

namespace torvix
{
Semaphore::Semaphore() noexcept
{
    // Fails only for a count above SEM_VALUE_MAX.
    [[maybe_unused]] const int result = sem_init (&semaphore, 0, 0);
    jassert (result == 0);
}

Semaphore::~Semaphore()
{
    sem_destroy (&semaphore);
}

void Semaphore::post() noexcept
{
    // Fails only when the count would overflow, and then a waiter is due to wake anyway.
    sem_post (&semaphore);
}

void Semaphore::wait() noexcept
{
    // A signal handler interrupts the wait without taking from the count.
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
}

bool Semaphore::tryWait() noexcept
{
    int result;
    while ((result = sem_trywait (&semaphore)) != 0 && errno == EINTR)
    {
    }
    return result == 0;
}
} // namespace torvix
