// MyList: the play scene's enemy queue, an array of fixed capacity that never grows. It owns
// the array, not what the elements point to; callers keep the count within the capacity.
#pragma once

#include <cstdint>

template <typename T>
class MyList {
public:
    MyList() = default;
    MyList(const MyList&) = delete;
    MyList& operator=(const MyList&) = delete;
    virtual ~MyList() { delete[] elems; }

    // A fresh, empty array of `capacity`.
    void reset(int32_t capacity = 10) {
        delete[] elems;
        elems = new T[capacity]();
        elemCap = capacity;
        elemCount = 0;
    }
    // False (and nothing stored) when the array is full or missing.
    bool append(T value) {
        if (!elems || elemCount >= elemCap) return false;
        elems[elemCount++] = value;
        return true;
    }
    // Drops the first element; the rest shift down one place.
    void removeFirst() {
        if (elemCount <= 0) return;
        for (int32_t i = 1; i < elemCount; ++i) elems[i - 1] = elems[i];
        elems[--elemCount] = T();
    }
    T at(int32_t index) const { return index >= 0 && index < elemCount ? elems[index] : T(); }
    int32_t count() const { return elemCount; }
    bool empty() const { return elemCount == 0; }

    T* elems = nullptr;
    int32_t elemCap = 0;
    int32_t elemCount = 0;
};
