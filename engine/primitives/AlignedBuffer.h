#pragma once

// Heap arrays on a 64-byte boundary, zero-filled, with a zeroed tail so that
// whole-step kernels (8 doubles or 8 stereo samples per step) may read past the
// last used entry without leaving the allocation.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace lustre::dsp
{
template <typename T>
class AlignedArray
{
    static_assert (std::is_trivially_copyable<T>::value, "AlignedArray holds plain sample values only");

public:
    static constexpr std::size_t alignment = 64;
    // Zeroed entries kept past the rounded-up size.
    static constexpr std::size_t padding = 8;

    AlignedArray() noexcept = default;
    explicit AlignedArray (std::size_t count) { allocate (count); }

    AlignedArray (const AlignedArray& other) { copyFrom (other); }
    AlignedArray (AlignedArray&& other) noexcept { swap (other); }
    ~AlignedArray() { release(); }

    AlignedArray& operator= (const AlignedArray& other)
    {
        if (this != &other)
        {
            AlignedArray copy (other);
            swap (copy);
        }
        return *this;
    }

    AlignedArray& operator= (AlignedArray&& other) noexcept
    {
        AlignedArray moved (std::move (other));
        swap (moved);
        return *this;
    }

    // Frees the previous array and makes `count` zeroed entries (plus the zeroed
    // tail). A count of 0 leaves the array empty.
    void allocate (std::size_t count)
    {
        release();
        if (count == 0)
            return;
        const std::size_t slots = capacityFor (count);
        void* memory = ::operator new (slots * sizeof (T), std::align_val_t (alignment));
        std::memset (memory, 0, slots * sizeof (T));
        elements = static_cast<T*> (memory);
        length = count;
        reserved = slots;
    }

    // Zeroes every entry, the tail included.
    void clear() noexcept
    {
        if (elements != nullptr)
            std::memset (static_cast<void*> (elements), 0, reserved * sizeof (T));
    }

    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }
    std::size_t size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }
    // Entries that may be read, tail included.
    std::size_t capacity() const noexcept { return reserved; }

    T& operator[] (std::size_t index) noexcept { return elements[index]; }
    const T& operator[] (std::size_t index) const noexcept { return elements[index]; }

    void swap (AlignedArray& other) noexcept
    {
        std::swap (elements, other.elements);
        std::swap (length, other.length);
        std::swap (reserved, other.reserved);
    }

    // Size rounded up to a multiple of 8, then the zeroed tail.
    static constexpr std::size_t capacityFor (std::size_t count) noexcept { return ((count + 7) / 8) * 8 + padding; }

private:
    void copyFrom (const AlignedArray& other)
    {
        if (other.length == 0)
            return;
        allocate (other.length);
        std::memcpy (static_cast<void*> (elements), other.elements, other.reserved * sizeof (T));
    }

    void release() noexcept
    {
        if (elements != nullptr)
            ::operator delete (static_cast<void*> (elements), std::align_val_t (alignment));
        elements = nullptr;
        length = 0;
        reserved = 0;
    }

    T* elements = nullptr;
    std::size_t length = 0;
    std::size_t reserved = 0;
};

// The analysis arrays of the Live path are plain doubles.
using AlignedBuffer = AlignedArray<double>;
}   // namespace lustre::dsp
