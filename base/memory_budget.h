#pragma once
// The process-wide memory budget of the searches. With overcommit, running out of memory
// rarely shows as a failed allocation: the process is killed instead. So the structures that
// grow with a state space (state pools, storage pools, waiting lists, hash tables, the trace
// store, diagram nodes) charge what they take, one block or chunk at a time, and give it back
// when they free it; a search asks at its safe points (checkMemoryBudget) and stops with
// MemoryBudgetExceeded, which the server answers with its out-of-memory reply. Charging only
// counts and never throws, so no structure is ever left half updated by it.
//
// Between calls, getMemoryCharged() is the sum of what is charged and not yet released. The
// limit defaults to 80% of the physical memory. The budget is the process's: every search in
// it charges the one counter, which is atomic (relaxed: it only counts, it orders nothing), so
// searches on several threads may charge at once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace base {

// Thrown at a safe point of a search once the charged memory exceeds the limit.
class MemoryBudgetExceeded : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "Memory budget exceeded"; }
};

namespace detail {
extern std::atomic<uint64_t> memoryCharged;
extern std::atomic<uint64_t> memoryLimit;
}  // namespace detail

inline void chargeMemory(uint64_t bytes) {
  detail::memoryCharged.fetch_add(bytes, std::memory_order_relaxed);
}
// Gives back bytes charged earlier; more than is charged is a fault of the caller (asserted).
void releaseMemory(uint64_t bytes);
inline uint64_t getMemoryCharged() { return detail::memoryCharged.load(std::memory_order_relaxed); }

// Sets the limit in bytes; 0 restores the default.
void setMemoryLimit(uint64_t bytes);
inline uint64_t getMemoryLimit() { return detail::memoryLimit.load(std::memory_order_relaxed); }
inline bool isOverMemoryBudget() { return getMemoryCharged() > getMemoryLimit(); }

// Throws MemoryBudgetExceeded when the charged memory exceeds the limit. A load and a compare:
// cheap enough for once per explored state.
inline void checkMemoryBudget() {
  if (isOverMemoryBudget()) throw MemoryBudgetExceeded();
}

// The machine's physical memory in bytes (a large constant when the system does not tell).
uint64_t physicalMemory();

// A size as a user writes it: a positive decimal number of bytes, optionally followed by one of
// K, M, G or T (powers of 1024, either case) and an optional "B" or "iB". False for anything
// else, for zero and for sizes beyond 2^63.
bool parseMemorySize(const std::string& text, uint64_t& bytes);

// A standard allocator that charges every block it hands out, for the containers of the search
// structures (a deque of waiting states, a table of buckets): the charge is per block the
// container obtains, not per element.
template <class T> struct BudgetAllocator {
  using value_type = T;
  BudgetAllocator() = default;
  template <class U> BudgetAllocator(const BudgetAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    T* block = std::allocator<T>().allocate(n);
    chargeMemory(n * sizeof(T));
    return block;
  }
  void deallocate(T* block, size_t n) noexcept {
    releaseMemory(n * sizeof(T));
    std::allocator<T>().deallocate(block, n);
  }
  template <class U> bool operator==(const BudgetAllocator<U>&) const noexcept { return true; }
};

}  // namespace base
