#pragma once

// A working array of samples on the stack that is not cleared when it is made.
// S_Sample's constructor zeroes, so a plain `S_Sample buffer[128]` costs a 2 KB
// clear on every block; the engine's working arrays are always written before
// they are read, so they skip it. Converts to T* like the plain array it replaces.

#include <new>
#include <type_traits>

namespace lustre::dsp
{
template <typename T, int Size>
class ScratchArray
{
    static_assert (std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                   "scratch arrays hold plain sample values only");

public:
    T* data() noexcept { return std::launder (reinterpret_cast<T*> (storage)); }
    operator T*() noexcept { return data(); }

private:
    alignas (T) unsigned char storage[sizeof (T) * Size];
};
}   // namespace lustre::dsp
