// torvix::Buffer: an owning array of samples aligned to 32 bytes (so SIMD loads never straddle),
// used for every block and spectrum of the convolvers. Not thread-safe; storage is obtained
// only by resize(), which the owner calls while it is being set up, never on the audio thread.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace torvix
{

template <typename T>
class Buffer
{
public:
    static constexpr std::size_t alignment = 32;

    Buffer() = default;
    virtual ~Buffer() { clear(); }

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    Buffer (Buffer&& other) noexcept   { swap (other); }
    Buffer& operator= (Buffer&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            swap (other);
        }
        return *this;
    }

    /** Makes the buffer hold n zeroed values, reallocating only when the size changes.
        Returns false, leaving the buffer empty, when the memory cannot be obtained. */
    bool resize (std::size_t n)
    {
        if (n != size)
        {
            clear();

            if (n == 0)
                return true;

            // aligned_alloc needs a size that is a multiple of the alignment.
            const auto bytes = ((n * sizeof (T) + alignment - 1) / alignment) * alignment;
            data = static_cast<T*> (std::aligned_alloc (alignment, bytes));

            if (data == nullptr)
                return false;

            size = n;
        }

        setZero();
        return true;
    }

    void setZero() noexcept
    {
        if (size > 0)
            std::memset (data, 0, size * sizeof (T));
    }

    void clear() noexcept
    {
        std::free (data);
        data = nullptr;
        size = 0;
    }

    void swap (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (size, other.size);
    }

    T* getData() noexcept                  { return data; }
    const T* getData() const noexcept      { return data; }
    std::size_t getSize() const noexcept   { return size; }
    T& operator[] (std::size_t i) noexcept              { return data[i]; }
    const T& operator[] (std::size_t i) const noexcept  { return data[i]; }

private:
    T* data = nullptr;
    std::size_t size = 0;
};

template <typename T>
void swap (Buffer<T>& a, Buffer<T>& b) noexcept   { a.swap (b); }

} // namespace torvix
