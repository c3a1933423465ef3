#pragma once

#include <cstddef>

// A block of memory reused from one decoding to the next, backed by huge
// pages when large: a fresh block of a global field's size costs more in
// page faults, on a virtual machine, than decoding the field into it.
class ScratchBuffer
{
public:
    ScratchBuffer() = default;
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer &) = delete;
    ScratchBuffer &operator=(const ScratchBuffer &) = delete;

    // At least bytes of memory (contents undefined when it had to grow); null when none can be had.
    void *reserve(std::size_t bytes);

private:
    void *memory = nullptr;
    std::size_t capacity = 0;
};
