#pragma once
// The memo of binary diagram operations: a direct-mapped table of {result, first operand,
// second operand, operation} that overwrites on collision. Entries hold no references; before
// the node store reclaims dead nodes it drops every entry that mentions one, so an entry never
// names a node that has been reused.

#include <cstdint>
#include <vector>

namespace cdd {

class NodeStore;

constexpr uint32_t OP_AND = 0;

// Owned by the diagram package next to its node store.
class OperationCache {
public:
  explicit OperationCache(uint32_t size);

  // The entry of (a, b, op) with a <= b as unsigned numbers; true and the result on a hit.
  bool lookup(uint32_t a, uint32_t b, uint32_t op, uint32_t& result) const {
    const Entry& e = entries[indexOf(a, b, op)];
    if (e.a != a || e.b != b || e.op != op) return false;
    result = e.result;
    return true;
  }
  void store(uint32_t a, uint32_t b, uint32_t op, uint32_t result) {
    entries[indexOf(a, b, op)] = Entry{result, a, b, op};
  }
  // Forgets every entry whose operands or result is a dead node.
  void dropDead(const NodeStore& store);

private:
  static constexpr uint32_t NO_OPERATION = 0xffffffff;
  struct Entry {
    uint32_t result;
    uint32_t a;
    uint32_t b;
    uint32_t op;
  };
  uint32_t indexOf(uint32_t a, uint32_t b, uint32_t op) const {
    return ((op + a) * 0xC00005u + b) * 0x40F1F9u % static_cast<uint32_t>(entries.size());
  }
  std::vector<Entry> entries;
};

}  // namespace cdd
