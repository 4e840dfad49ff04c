#pragma once

// Counts the heap allocations made on the calling thread while a counter is alive. The program
// defines malloc and its relatives itself, so every allocation of the process passes through it,
// the plug-in module's included (a module takes those functions from the program that loads it).
// Sanitizer builds bring their own allocator; there nothing is counted.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int count() const { return allocations; }

    static bool isAvailable();

private:
    int allocations = 0;
};
