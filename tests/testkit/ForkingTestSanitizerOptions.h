#pragma once

// Included by exactly one file of a test that forks its process while the
// process's other threads keep allocating (a window, a logger, a trade
// connection).
//
// This compiler's address sanitizer takes none of its own locks across
// fork(): a lock another thread held at that moment stays held in the child,
// whose next allocation or free that needs it waits for ever. Two habits
// take them from every thread all the time: the quarantine of freed memory,
// handing blocks back in batches (without it a freed block goes straight
// back to its own thread's cache), and the store of each allocation's and
// free's call stack (a new stack is kept under one lock). Such a test gives
// up the delayed reuse that catches a use after free and the call stacks of
// the blocks in a report; every other check of the sanitizers stays.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "quarantine_size_mb=0:malloc_context_size=0";
}
#endif
