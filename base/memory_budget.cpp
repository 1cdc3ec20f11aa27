/*
 * Keeps the charge counter and the limit as two relaxed atomics, and turns page counts or typed
 * text into byte sizes. The default limit is computed from physical memory at start-up and
 * whenever zero is set. Parsing writes its result only on success.
 */
#include "base/memory_budget.h"

#include <unistd.h>

#include <cassert>
#include <cctype>

namespace base {

namespace {

// Dividing first keeps the product from overflowing.
uint64_t defaultLimit() { return physicalMemory() / 5 * 4; }

}  // namespace

namespace detail {
std::atomic<uint64_t> memoryCharged{0};
std::atomic<uint64_t> memoryLimit{defaultLimit()};
}  // namespace detail

void releaseMemory(uint64_t bytes) {
  [[maybe_unused]] const uint64_t before =
      detail::memoryCharged.fetch_sub(bytes, std::memory_order_relaxed);
  assert(bytes <= before && "released more memory than was charged");
}

void setMemoryLimit(uint64_t bytes) {
  detail::memoryLimit.store(bytes == 0 ? defaultLimit() : bytes, std::memory_order_relaxed);
}

uint64_t physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t{1} << 62;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

bool parseMemorySize(const std::string& text, uint64_t& bytes) {
  size_t at = 0;
  uint64_t value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    // Past this guard value * 10 + 9 still fits 64 bits; the exact 2^63 bound is checked last.
    if (value > (uint64_t{1} << 63) / 10) return false;
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    ++at;
  }
  if (at == 0 || value == 0) return false;
  uint32_t shift = 0;
  if (at < text.size()) {
    switch (std::toupper(static_cast<unsigned char>(text[at]))) {
    case 'K': shift = 10; break;
    case 'M': shift = 20; break;
    case 'G': shift = 30; break;
    case 'T': shift = 40; break;
    default: break;
    }
    if (shift != 0) ++at;
  }
  const std::string rest = text.substr(at);
  // An unknown letter is still in rest and fails here; "iB" needs a prefix, so "5KiB" passes and
  // "5iB" does not.
  if (!(rest.empty() || rest == "B" || rest == "b" ||
        (shift != 0 && (rest == "iB" || rest == "ib")))) {
    return false;
  }
  // Shifting the bound down avoids overflow: with G, value may reach 2^33, giving exactly 2^63.
  if (value > (uint64_t{1} << 63) >> shift) return false;
  bytes = value << shift;
  return true;
}

}  // namespace base
