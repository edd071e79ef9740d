// Counts the heap allocations and blocking mutex locks made by threads that opted in. The test
// executable defines malloc & co and pthread_mutex_lock, forwarding to the C library; the
// dlopen'ed plug-in's calls resolve to these definitions, so what its audio thread does is seen
// without LD_PRELOAD. Sanitizer runtimes own these functions: there the watch is unavailable.
// Any thread may call these; counts are process-wide atomics.
#pragma once

namespace AudioThreadWatch
{

bool available();

// Whether the calling thread's allocations and locks are counted.
void watchCallingThread (bool watched);

struct Counts
{
    long allocations = 0;
    long locks = 0;
};

Counts read();
// Clears the counts and the recorded call stacks.
void reset();

// Prints to stderr where the first counted allocation and lock since reset() came from.
void printFirstCallStacks();

} // namespace AudioThreadWatch
