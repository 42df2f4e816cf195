// checkedBuffer.h -- arrays whose allocation may fail without ending the process.
//
// The library is built without exceptions, and its operator new ends the process when
// memory runs out (cxxRuntime.cpp). That suits the small allocations of a computation,
// bounded whatever the input, but not the buffers a command sizes by its input (a
// hundred thousand targets, their windows, a year of hours for each): those take their
// memory from malloc here, and a failure is a false return, which the command turns
// into a Tcl error.
//
// Internal to the library; not installed. For trivially copyable element types only:
// elements are moved by realloc and never constructed or destroyed.
#ifndef TOLVAR_CHECKEDBUFFER_H
#define TOLVAR_CHECKEDBUFFER_H

#include <stdint.h>
#include <stdlib.h>

#include <cstddef>
#include <type_traits>
#include <utility>

template <typename T>
class CheckedBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

public:
    CheckedBuffer() = default;
    ~CheckedBuffer() { free(items); }
    CheckedBuffer(const CheckedBuffer&) = delete;
    CheckedBuffer& operator=(const CheckedBuffer&) = delete;

    // Room for at least room elements, those held kept; false (nothing changed) when
    // the memory cannot be had.
    bool reserve(size_t room)
    {
        if (room <= capacity)
            return true;
        if (room > SIZE_MAX / sizeof(T))
            return false;
        void* memory = realloc(items, room * sizeof(T));
        if (memory == nullptr)
            return false;
        items = static_cast<T*>(memory);
        capacity = room;
        return true;
    }

    // count copies of value in place of the elements held; false (nothing changed) when
    // the memory cannot be had.
    bool assign(size_t count, const T& value)
    {
        if (!reserve(count))
            return false;
        for (size_t i = 0; i < count; ++i)
            items[i] = value;
        length = count;
        return true;
    }

    // value added at the end, the room doubled when full; false (nothing changed) when
    // the memory cannot be had.
    bool push(const T& value)
    {
        if (length == capacity && !reserve(capacity < 8 ? 8 : capacity * 2) &&
            !reserve(capacity + 1))
            return false;
        items[length++] = value;
        return true;
    }

    // The elements and the room of two buffers exchanged: a buffer handed over whole.
    void swap(CheckedBuffer& other)
    {
        std::swap(items, other.items);
        std::swap(length, other.length);
        std::swap(capacity, other.capacity);
    }

    size_t size() const { return length; }
    bool empty() const { return length == 0; }
    T* data() { return items; }
    const T* data() const { return items; }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + length; }
    const T* begin() const { return items; }
    const T* end() const { return items + length; }

private:
    T* items = nullptr;
    size_t length = 0;
    size_t capacity = 0;
};

#endif  // TOLVAR_CHECKEDBUFFER_H
