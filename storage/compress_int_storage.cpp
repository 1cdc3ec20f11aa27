#include "storage/compress_int_storage.h"

#include <cassert>
#include <new>

namespace storage {

namespace {

constexpr uint32_t TAG_MASK = 3;
constexpr uint32_t TAG_ENTRY = 0;
constexpr uint32_t TAG_ZEROS = 1;
constexpr uint32_t TAG_PACKED = 2;
constexpr uint32_t SINGLE_FORM = 0xe;       // tag 2, b = 3, count field 0
constexpr int32_t SINGLE_LIMIT = 0x200000;  // single values lie in [-2^21, 2^21)
constexpr uint32_t MAX_IN_HANDLE = 23;

constexpr uint32_t HEADER_LONG = 8;
constexpr uint32_t HEADER_COUNT_SHIFT = 5;
constexpr uint32_t LONGEST_HEADER_COUNT = 0x7ff;

// Bits needed beyond the sign: (v ^ (v >> 31)) < 2^k exactly when v fits k + 1 bits.
uint32_t magnitudeBits(const int32_t* values, uint32_t n) {
  uint32_t m = 0;
  for (uint32_t i = 0; i < n; ++i) m |= static_cast<uint32_t>(values[i] ^ (values[i] >> 31));
  return m;
}

int32_t signExtend(uint32_t field, uint32_t width) {
  const uint32_t shift = 32 - width;
  return static_cast<int32_t>(field << shift) >> shift;
}

uint32_t fieldMask(uint32_t width) { return width == 32 ? ~0u : (1u << width) - 1; }

uint32_t packedHandle(const int32_t* values, uint32_t n, uint32_t b) {
  const uint32_t width = 1u << b;
  uint32_t handle = TAG_PACKED | (b << 2) | (n << 4);
  for (uint32_t i = 0, at = 9 - b; i < n; ++i, at += width) {
    handle |= (static_cast<uint32_t>(values[i]) & fieldMask(width)) << at;
  }
  return handle;
}

// The in-handle form of values, or TAG_ENTRY when the vector needs a table entry.
uint32_t handleForm(const int32_t* values, uint32_t n, uint32_t m) {
  if (n > MAX_IN_HANDLE) return TAG_ENTRY;
  if (n == 1 && m < static_cast<uint32_t>(SINGLE_LIMIT)) {
    return (static_cast<uint32_t>(values[0]) << 6) | SINGLE_FORM;
  }
  if (m >= 128) return TAG_ENTRY;
  bool allZero = true;
  for (uint32_t i = 0; i < n; ++i) allZero = allZero && values[i] == 0;
  if (allZero) return (n << 2) | TAG_ZEROS;
  if (n > 12) return TAG_ENTRY;
  if (m <= 1) return packedHandle(values, n, 1);
  if (n > 6) return TAG_ENTRY;
  if (m <= 7) return packedHandle(values, n, 2);
  if (n > 3) return TAG_ENTRY;
  return packedHandle(values, n, 3);
}

uint32_t widthCode(uint32_t m) {
  if (m <= 1) return 1;
  if (m <= 7) return 2;
  if (m <= 127) return 3;
  if (m < 32768) return 4;
  return 5;
}

uint32_t dataWords(uint32_t n, uint32_t w) {
  return static_cast<uint32_t>(((uint64_t{n} << w) + 31) / 32);
}

// Calls visit(i, value) for every value of an in-handle form (tags 1 and 2).
template <class Visit> void forEachInHandle(uint32_t handle, uint32_t n, Visit visit) {
  if ((handle & TAG_MASK) == TAG_ZEROS) {
    for (uint32_t i = 0; i < n; ++i) visit(i, 0);
    return;
  }
  const uint32_t b = (handle >> 2) & 3;
  if (((handle >> 4) & ((1u << (5 - b)) - 1)) == 0) {
    visit(0, signExtend((handle >> 6) & 0x3fffff, 22));
    return;
  }
  const uint32_t width = 1u << b;
  for (uint32_t i = 0, at = 9 - b; i < n; ++i, at += width) {
    visit(i, signExtend((handle >> at) & fieldMask(width), width));
  }
}

uint32_t countInHandle(uint32_t handle) {
  if ((handle & TAG_MASK) == TAG_ZEROS) return handle >> 2;
  const uint32_t b = (handle >> 2) & 3;
  const uint32_t count = (handle >> 4) & ((1u << (5 - b)) - 1);
  return count == 0 ? 1 : count;
}

uint32_t entryCount(const uint32_t* entry) {
  return (entry[CopyIntStorage::KEY_WORD] & HEADER_LONG)
             ? entry[CopyIntStorage::LONG_COUNT_WORD]
             : (entry[CopyIntStorage::KEY_WORD] >> HEADER_COUNT_SHIFT) & 0x7ff;
}

const uint32_t* entryData(const uint32_t* entry) {
  return entry + ((entry[CopyIntStorage::KEY_WORD] & HEADER_LONG) ? 3 : 2);
}

// Calls visit(i, value) for the n values packed at data with 2^w bits each; stops early and
// returns false as soon as visit does. Word by word, shifting each value down in turn, so that
// no value costs a division by the values per word.
template <class Visit>
bool forEachPacked(const uint32_t* data, uint32_t n, uint32_t w, Visit visit) {
  const uint32_t width = 1u << w;
  const uint32_t perWord = 32 >> w;
  const uint32_t shift = 32 - width;
  for (uint32_t i = 0; i < n; ++data) {
    uint64_t bits = *data;  // 64 bits, so that a shift by a whole 32-bit value stays defined
    const uint32_t end = n - i < perWord ? n : i + perWord;
    for (; i < end; ++i, bits >>= width) {
      const auto field = static_cast<uint32_t>(bits);
      if (!visit(i, static_cast<int32_t>(field << shift) >> shift)) return false;
    }
  }
  return true;
}

bool packedEquals(const uint32_t* data, uint32_t w, const int32_t* values, uint32_t n) {
  if (w == 5) {
    for (uint32_t i = 0; i < n; ++i) {
      if (static_cast<int32_t>(data[i]) != values[i]) return false;
    }
    return true;
  }
  return forEachPacked(data, n, w, [&](uint32_t i, int32_t v) { return v == values[i]; });
}

}  // namespace

CompressIntStorage::CompressIntStorage(base::DataAllocator& allocator, uint8_t loadShift)
    : CopyIntStorage(allocator, loadShift) {}

const uint32_t* CompressIntStorage::entryOf(uint32_t handle) const {
  return wordsOf(allocator, (handle >> 2) - 1);
}

uint32_t CompressIntStorage::store(const int32_t* values, uint32_t n, uint32_t hash) {
  if (n == 0) return 0;
  const uint32_t m = magnitudeBits(values, n);
  const uint32_t inHandle = handleForm(values, n, m);
  if (inHandle != TAG_ENTRY) return inHandle;

  const uint32_t w = widthCode(m);
  const bool isLong = n > LONGEST_HEADER_COUNT;
  const uint32_t header =
      (hash & 0xffff0000) | (isLong ? 0 : n << HEADER_COUNT_SHIFT) | (isLong ? HEADER_LONG : 0) | w;
  for (WordRef ref = table.slotOf(hash); ref != 0;) {
    const uint32_t* entry = wordsOf(allocator, ref);
    if (entry[KEY_WORD] == header && (!isLong || entry[LONG_COUNT_WORD] == n) &&
        packedEquals(entryData(entry), w, values, n)) {
      return (ref + 1) << 2;
    }
    ref = entry[LINK_WORD];
  }

  const uint32_t headerWords = isLong ? 3 : 2;
  const uint32_t size = dataWords(n, w) + headerWords;
  uint32_t* entry = allocator.allocate(size);
  const WordRef ref = refOf(allocator, entry);
  if (ref + 1 >= (1u << 30)) {  // the handle keeps two bits for its tag
    allocator.deallocate(entry, size);
    throw std::bad_alloc();
  }
  entry[KEY_WORD] = header;
  if (isLong) entry[LONG_COUNT_WORD] = n;
  uint32_t* data = entry + headerWords;
  if (w == 5) {
    for (uint32_t i = 0; i < n; ++i) data[i] = static_cast<uint32_t>(values[i]);
  } else {
    const uint32_t width = 1u << w;
    const uint32_t perWord = 32 >> w;
    const uint32_t mask = fieldMask(width);
    for (uint32_t k = 0; k < size - headerWords; ++k) data[k] = 0;
    for (uint32_t i = 0, word = 0; i < n; ++word) {
      const uint32_t end = n - i < perWord ? n : i + perWord;
      for (uint32_t at = 0; i < end; ++i, at += width) {
        data[word] |= (static_cast<uint32_t>(values[i]) & mask) << at;
      }
    }
  }
  table.pushFront(hash, ref, entry);
  countEntry();
  return (ref + 1) << 2;
}

uint32_t CompressIntStorage::read(int32_t* out, uint32_t handle) const {
  if (handle == 0) return 0;
  if ((handle & TAG_MASK) != TAG_ENTRY) {
    assert((handle & TAG_MASK) != 3 && "not a discrete handle");
    const uint32_t n = countInHandle(handle);
    forEachInHandle(handle, n, [&](uint32_t i, int32_t v) { out[i] = v; });
    return n;
  }
  const uint32_t* entry = entryOf(handle);
  const uint32_t n = entryCount(entry);
  const uint32_t w = entry[KEY_WORD] & 7;
  const uint32_t* data = entryData(entry);
  if (w == 5) {
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<int32_t>(data[i]);
  } else {
    forEachPacked(data, n, w, [&](uint32_t i, int32_t v) {
      out[i] = v;
      return true;
    });
  }
  return n;
}

bool CompressIntStorage::equal(const int32_t* values, uint32_t n, uint32_t handle) const {
  if (handle == 0) return n == 0;
  if ((handle & TAG_MASK) != TAG_ENTRY) {
    if (countInHandle(handle) != n) return false;
    bool same = true;
    forEachInHandle(handle, n, [&](uint32_t i, int32_t v) { same = same && v == values[i]; });
    return same;
  }
  const uint32_t* entry = entryOf(handle);
  return entryCount(entry) == n && packedEquals(entryData(entry), entry[KEY_WORD] & 7, values, n);
}

}  // namespace storage
