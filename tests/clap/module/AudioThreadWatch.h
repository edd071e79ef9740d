// Counts what threads that opted in do that an audio thread must not: heap allocations,
// blocking mutex locks, thread starts and stops, message posts, and semaphore waits outside the
// code where the design waits; and, apart from those, the designed hand-overs: semaphore posts
// (waking a worker, lock-free) and semaphore waits in that code (for work handed over). The test
// executable defines malloc & co, pthread_mutex_lock, pthread_create, pthread_join,
// pthread_detach, sem_post and sem_wait, forwarding to the C library; the dlopen'ed plug-in's
// calls resolve to these definitions, so what its audio thread does is seen without LD_PRELOAD.
// Sanitizer runtimes own these functions: there the watch is unavailable.
//
// Each lock is told apart by where it was taken: a lock whose call stack passes through a code
// range given to setLockSites counts as that site's kind (a message post, which takes the message
// queue's lock), any other lock is unexpected. The first call stack of
// each kind of event is kept. Any thread may call these; counts are process-wide atomics.
// setLockSites only while no watched thread runs.
#pragma once

#include <cstdint>
#include <vector>

namespace AudioThreadWatch
{

bool available();

// Whether the calling thread's allocations, and its locks, thread starts, thread stops, message
// posts and semaphore hand-overs, are counted.
void watchCallingThread (bool allocations, bool locks);

enum class LockKind
{
    unexpected,
    messagePost   // taken while posting a message to the message thread's queue
};

// A place where the design takes a lock: the call stack passes through one of the `owners` (the
// code that takes it) and, when `primitives` is not empty, through one of them (the one call
// that may lock there).
struct CodeRange
{
    uintptr_t start = 0, end = 0;   // code addresses [start, end)
};

struct LockSite
{
    std::vector<CodeRange> owners, primitives;
    LockKind kind = LockKind::messagePost;
};

void setLockSites (const std::vector<LockSite>& sites);

// The code in which a semaphore wait is designed: a wait whose call stack passes through none of
// it is unexpected. Only while no watched thread runs.
void setDesignedWaitCode (const std::vector<CodeRange>& code);

// The plug-in's code. Once given, an event counts only when the plug-in makes it: the first
// frame of its call stack that lies in the plug-in or in the test executable (the host) is the
// plug-in's. A host function the plug-in calls may allocate or lock as it likes; that is the
// host's affair.
void setPluginCode (uintptr_t start, uintptr_t end);

struct Counts
{
    long allocations = 0;
    long locks = 0;            // unexpected ones
    long messagePosts = 0;
    long threadStarts = 0;
    long threadJoins = 0;      // waits for a thread's end
    long threadDetaches = 0;
    long handOvers = 0;        // semaphore posts: a worker woken without a lock
    long handOverWaits = 0;    // semaphore waits for work handed over, in the designed code
    long unexpectedWaits = 0;  // any other semaphore waits
};

Counts read();
// Clears the counts and the recorded call stacks.
void reset();

// The first call stack recorded since reset() for each kind of event.
std::vector<void*> firstAllocationStack();
std::vector<void*> firstLockStack (LockKind kind);
std::vector<void*> firstThreadStartStack();
std::vector<void*> firstThreadJoinStack();
std::vector<void*> firstThreadDetachStack();
std::vector<void*> firstHandOverStack();
std::vector<void*> firstUnexpectedWaitStack();

} // namespace AudioThreadWatch
