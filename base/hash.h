#pragma once
// The word hash used by every hash table of the system (state storage, passed lists, interned
// edge arrays, diagram unique tables), and the step that doubles a chained table. The hash
// values decide iteration orders that clients can see, so the function is fixed bit for bit.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace base {

// Hash of n 32-bit words, chained through `initial` (hashing a sequence piece by piece passes
// the previous result as `initial`). Zero words hash to `initial` unchanged.
uint32_t hashWords(const uint32_t* words, uint32_t n, uint32_t initial);

// A faster hash of n 32-bit words for tables whose layout nobody can observe: the storages'
// intern tables of zones and discrete vectors, which only hand out handles. Two lanes take a
// 64-bit pair each per step (multiply, rotate), so a 100-word zone costs a fraction of
// hashWords' dependent mixing chain; a final avalanche spreads every input bit over the top
// bits the tables index with.
uint32_t quickHashWords(const uint32_t* words, uint32_t n);

// Doubles a chained hash table whose buckets (a std::vector or base::ZeroedArray, whose
// constructor from a count makes that many empty buckets) hold node references (`NodeRef` is a
// pointer or an index; a default-constructed NodeRef ends a chain). `linkOf(node)` returns a
// reference to the node's chain link and `hashOf(node)` its full hash. With mask m, bucket i's
// nodes move, in chain order, to bucket i when (hash & (m + 1)) == 0 and to bucket i + m + 1
// otherwise, each pushed at the front of its new chain (so moved nodes end up in reverse order). On
// return `buckets` has 2(m + 1) entries and `mask` is 2m + 1.
template <class Buckets, class LinkOf, class HashOf>
void growChained(Buckets& buckets, uint32_t& mask, LinkOf linkOf, HashOf hashOf) {
  using NodeRef = std::remove_reference_t<decltype(buckets[0])>;
  const uint32_t oldCount = mask + 1;
  Buckets grown(size_t{oldCount} * 2);  // every bucket empty
  for (uint32_t i = 0; i < oldCount; ++i) {
    NodeRef node = buckets[i];
    while (node != NodeRef{}) {
      NodeRef following = linkOf(node);
      NodeRef& head = grown[(hashOf(node) & oldCount) == 0 ? i : i + oldCount];
      linkOf(node) = head;
      head = node;
      node = following;
    }
  }
  buckets.swap(grown);
  mask = 2 * mask + 1;
}

// The same for chains whose nodes also keep a back reference: once the nodes have moved,
// `setBack(node, previous, bucket)` is called for every node with the node before it in its
// new chain, or a default-constructed NodeRef when it is first in bucket `bucket`.
template <class Buckets, class LinkOf, class HashOf, class SetBack>
void growChainedDoubly(Buckets& buckets, uint32_t& mask, LinkOf linkOf, HashOf hashOf,
                       SetBack setBack) {
  using NodeRef = std::remove_reference_t<decltype(buckets[0])>;
  growChained(buckets, mask, linkOf, hashOf);
  for (uint32_t bucket = 0; bucket <= mask; ++bucket) {
    NodeRef previous{};
    for (NodeRef node = buckets[bucket]; node != NodeRef{}; node = linkOf(node)) {
      setBack(node, previous, bucket);
      previous = node;
    }
  }
}

}  // namespace base
