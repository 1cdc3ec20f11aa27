#pragma once
// A fixed-size array of zero-initialised plain values, taken from calloc and charged to the
// memory budget: the bucket arrays of hash tables, which start with tens of thousands of empty
// slots and are created with every search. calloc hands out such blocks as fresh zero pages that
// cost nothing until written, where a vector writes every element at creation.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "base/memory_budget.h"

namespace base {

template <class T> class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "all-zero bytes must be a valid value");

public:
  ZeroedArray() = default;
  // `count` zero values. Throws base::MemoryBudgetExceeded beyond the budget and std::bad_alloc
  // when the system has no memory.
  explicit ZeroedArray(size_t count) : count(count) {
    chargeMemory(count * sizeof(T));
    items = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (items == nullptr && count != 0) {
      releaseMemory(count * sizeof(T));
      throw std::bad_alloc();
    }
  }
  ~ZeroedArray() { release(); }
  ZeroedArray(const ZeroedArray&) = delete;
  ZeroedArray& operator=(const ZeroedArray&) = delete;
  ZeroedArray(ZeroedArray&& other) noexcept { swap(other); }
  ZeroedArray& operator=(ZeroedArray&& other) noexcept {
    ZeroedArray taken(std::move(other));
    swap(taken);
    return *this;
  }

  T& operator[](size_t i) { return items[i]; }
  const T& operator[](size_t i) const { return items[i]; }
  size_t size() const { return count; }
  T* begin() { return items; }
  T* end() { return items + count; }

  void swap(ZeroedArray& other) noexcept {
    std::swap(items, other.items);
    std::swap(count, other.count);
  }

private:
  void release() {
    if (items == nullptr) return;
    std::free(items);
    releaseMemory(count * sizeof(T));
    items = nullptr;
    count = 0;
  }

  T* items = nullptr;
  size_t count = 0;
};

}  // namespace base
