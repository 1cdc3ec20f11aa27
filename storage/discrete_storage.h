#pragma once
// Hash-consed storage of integer vectors (location vectors, integer and meta variables of
// stored states). Storing a vector that is already present returns the existing handle, so
// two vectors are equal exactly when their handles are; a handle stays valid until the storage
// is cleared or destroyed. Handle 0 names the empty vector.

#include <cstdint>
#include <memory>

namespace base {
class DataAllocator;
}

namespace storage {

class DiscreteStorage {
public:
  virtual ~DiscreteStorage() = default;

  // The handle of a vector equal to values[0 .. n-1], creating the entry if needed (0 when n
  // is 0). `hash` is the caller's hash of the vector; equal vectors must come with equal
  // hashes. Throws std::bad_alloc when memory runs out.
  virtual uint32_t store(const int32_t* values, uint32_t n, uint32_t hash) = 0;

  // Writes the vector named by handle to out and returns its length.
  virtual uint32_t read(int32_t* out, uint32_t handle) const = 0;

  // Whether the vector named by handle equals values[0 .. n-1].
  virtual bool equal(const int32_t* values, uint32_t n, uint32_t handle) const = 0;

  // Forgets every entry; their words come back when the owner resets its allocator.
  virtual void clear() = 0;
};

enum DiscreteStorageKind : uint32_t {
  DISCRETE_COPY_INT = 0,
  DISCRETE_COMPRESS_INT = 1,
};

// A new storage of the kind (an unknown kind selects DISCRETE_COPY_INT) whose entries come
// from `allocator`, which the caller owns and must keep alive. The table doubles when its
// entries outnumber its buckets >> loadShift.
std::unique_ptr<DiscreteStorage> createDiscreteStorage(base::DataAllocator& allocator,
                                                       uint8_t loadShift, uint32_t kind);

// "Copy integers" or "Compress integers".
const char* discreteStorageName(uint32_t kind);

}  // namespace storage
