/*
 * Turns a vector of ints into one 32-bit handle and back. A short vector of small values is
 * encoded in the handle itself; any other becomes an entry of the shared chained table, packed at
 * the narrowest of five field widths that holds its values. The low two bits of a handle tell the
 * forms apart, and store, read and equal branch on them first. The form and width depend on the
 * values alone, so storing a vector again with the same hash gives the same handle as long as its
 * entry stays in the table. Handle 0 stands for the empty vector.
 */
#include "storage/compress_int_storage.h"

#include <cassert>
#include <new>

#include "base/words.h"

namespace storage {

namespace {

constexpr uint32_t TAG_MASK = 3;
constexpr uint32_t TAG_ENTRY = 0;
constexpr uint32_t TAG_ZEROS = 1;
constexpr uint32_t TAG_PACKED = 2;
constexpr uint32_t SINGLE_FORM = 0xe;       // tag 2, b = 3, count field 0
constexpr int32_t SINGLE_LIMIT = 0x200000;  // single values lie in [-2^21, 2^21)
constexpr uint32_t MAX_IN_HANDLE = 23;

// Low half of an entry's key word: bits 0-2 hold the width code, bit 3 marks a long vector, bits
// 5-15 hold the count. Five values of code 3 give 5 << 5 | 3 = 0xa3. The upper half holds hash
// bits, so a count above 0x7ff would run into them and gets a word of its own.
constexpr uint32_t HEADER_LONG = 8;
constexpr uint32_t HEADER_COUNT_SHIFT = 5;
constexpr uint32_t LONGEST_HEADER_COUNT = 0x7ff;

// Bits needed beyond the sign: (v ^ (v >> 31)) < 2^k exactly when v fits k + 1 bits.
uint32_t magnitudeBits(const int32_t* values, uint32_t n) {
  uint32_t m = 0;
  // Folding maps -8 to 7 and 7 to 7, as both fit 4 bits. OR-ing instead of taking the maximum is
  // enough, because the result is only compared with powers of two.
  for (uint32_t i = 0; i < n; ++i) m |= static_cast<uint32_t>(values[i] ^ (values[i] >> 31));
  return m;
}

int32_t signExtend(uint32_t field, uint32_t width) {
  const uint32_t shift = 32 - width;
  return static_cast<int32_t>(field << shift) >> shift;
}

// Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
uint32_t fieldMask(uint32_t width) { return width == 32 ? ~0u : (1u << width) - 1; }

// The count field has 5 - b bits from bit 4 and the values follow at bit 9 - b, which leaves room
// for 12, 6 or 3 values at b = 1, 2, 3. For {1, -1} with b = 1 the result is 0x26 | 1 << 8 | 3 <<
// 10 = 0xd26.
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
  // A single value takes this form even when it is 0, so the zeros form only arises for two or
  // more values. Sign copies above bit 27 do no harm, since decoding masks 22 bits.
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
  // For example {5, -3, 0, 2} folds to 5 | 2 | 0 | 2 = 7 and is packed in 4-bit fields.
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
  // The product is taken in 64 bits so that a large n cannot overflow; five values of code 3 need
  // 40 bits, hence 2 words.
  return static_cast<uint32_t>(((uint64_t{n} << w) + 31) / 32);
}

// Calls visit(i, value) for every value of an in-handle form (tags 1 and 2).
template <class Visit> void forEachInHandle(uint32_t handle, uint32_t n, Visit visit) {
  if ((handle & TAG_MASK) == TAG_ZEROS) {
    for (uint32_t i = 0; i < n; ++i) visit(i, 0);
    return;
  }
  const uint32_t b = (handle >> 2) & 3;
  // A count field of 0 marks the single form, as packed handles carry a count of at least 2.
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

// The n values packed at data with 2^W bits each, lowest bits first, never across a word. The
// width is a template parameter, so that each word's fields are taken apart with constant
// shifts.
template <uint32_t W> struct PackedWidth {
  static constexpr uint32_t WIDTH = 1u << W;
  static constexpr uint32_t PER_WORD = 32 >> W;
  static constexpr uint32_t SHIFT = 32 - WIDTH;

  // Field k of a word, sign-extended.
  static int32_t field(uint32_t word, uint32_t k) {
    // The left shift brings the field's top bit to bit 31 and the arithmetic right shift spreads
    // it. With 4-bit fields, field 0 shifts left by 28 and field 7 by 0.
    return static_cast<int32_t>(word << (SHIFT - k * WIDTH)) >> SHIFT;
  }

  static void unpack(const uint32_t* data, uint32_t n, int32_t* out) {
    uint32_t i = 0;
    for (; i + PER_WORD <= n; i += PER_WORD, ++data) {
      const uint32_t word = *data;
      for (uint32_t k = 0; k < PER_WORD; ++k) out[i + k] = field(word, k);
    }
    // The last, partly filled word is read only if values remain, so nothing past the data is
    // touched.
    for (uint32_t k = 0; i < n; ++k, ++i) out[i] = field(*data, k);
  }

  // The caller must have matched the count already, since n bounds the reads on both sides.
  static bool equals(const uint32_t* data, uint32_t n, const int32_t* values) {
    uint32_t i = 0;
    for (; i + PER_WORD <= n; i += PER_WORD, ++data) {
      const uint32_t word = *data;
      bool same = true;
      for (uint32_t k = 0; k < PER_WORD; ++k) same &= field(word, k) == values[i + k];
      if (!same) return false;
    }
    for (uint32_t k = 0; i < n; ++k, ++i) {
      if (field(*data, k) != values[i]) return false;
    }
    return true;
  }

  // Writes dataWords(n, W) words; the bits beyond the last value are 0.
  static void pack(const int32_t* values, uint32_t n, uint32_t* data) {
    constexpr uint32_t mask = WIDTH == 32 ? ~0u : (1u << WIDTH) - 1;
    for (uint32_t i = 0; i < n; ++data) {
      uint32_t word = 0;
      const uint32_t end = n - i < PER_WORD ? n : i + PER_WORD;
      for (uint32_t at = 0; i < end; ++i, at += WIDTH) {
        word |= (static_cast<uint32_t>(values[i]) & mask) << at;
      }
      *data = word;
    }
  }
};

// Calls f.template operator()<W>() for the run-time width code w (1 to 5).
template <class F> decltype(auto) withWidth(uint32_t w, F f) {
  switch (w) {
  case 1: return f.template operator()<1>();
  case 2: return f.template operator()<2>();
  case 3: return f.template operator()<3>();
  case 4: return f.template operator()<4>();
  default: return f.template operator()<5>();
  }
}

bool packedEquals(const uint32_t* data, uint32_t w, const int32_t* values, uint32_t n) {
  return withWidth(w, [&]<uint32_t W>() { return PackedWidth<W>::equals(data, n, values); });
}

// Packed forms up to this many words are built before the table is searched, so that each
// candidate entry is compared word by word.
constexpr uint32_t LOCAL_PACKED_WORDS = 64;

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
  // The width code is the smallest that fits, so equal vectors produce equal headers and one
  // comparison rejects most other entries. A long vector has 0 in its count bits, which is why the
  // search also compares the count word.
  const uint32_t header =
      (hash & 0xffff0000) | (isLong ? 0 : n << HEADER_COUNT_SHIFT) | (isLong ? HEADER_LONG : 0) | w;
  const uint32_t words = dataWords(n, w);
  uint32_t localPacked[LOCAL_PACKED_WORDS];
  const uint32_t* packed = nullptr;  // the data words of the vector, when built beforehand
  if (w == 5) {
    // Code 5 means full 32-bit fields, so the values are already their own packed form.
    packed = reinterpret_cast<const uint32_t*>(values);
  } else if (words <= LOCAL_PACKED_WORDS) {
    withWidth(w, [&]<uint32_t W>() { PackedWidth<W>::pack(values, n, localPacked); });
    packed = localPacked;
  }
  for (WordRef ref = table.slotOf(hash); ref != 0;) {
    const uint32_t* entry = wordsOf(allocator, ref);
    // Comparing whole words works because pack zeroes the unused bits of the last word. Vectors
    // too long for the local buffer are compared field by field instead.
    if (entry[KEY_WORD] == header && (!isLong || entry[LONG_COUNT_WORD] == n) &&
        (packed != nullptr ? base::equalWords(entryData(entry), packed, words)
                           : packedEquals(entryData(entry), w, values, n))) {
      return (ref + 1) << 2;
    }
    ref = entry[LINK_WORD];
  }

  const uint32_t headerWords = isLong ? 3 : 2;
  const uint32_t size = words + headerWords;
  uint32_t* entry = allocator.allocate(size);
  const WordRef ref = refOf(allocator, entry);
  if (ref + 1 >= (1u << 30)) {  // the handle keeps two bits for its tag
    // The entry is not linked yet, so it can simply be handed back before throwing.
    allocator.deallocate(entry, size);
    throw std::bad_alloc();
  }
  entry[KEY_WORD] = header;
  if (isLong) entry[LONG_COUNT_WORD] = n;
  uint32_t* data = entry + headerWords;
  if (packed != nullptr) {
    base::copyWords(data, packed, words);
  } else {
    withWidth(w, [&]<uint32_t W>() { PackedWidth<W>::pack(values, n, data); });
  }
  // Linking comes after the header and data are written, so a chain never holds a half-filled
  // entry.
  table.pushFront(hash, ref, entry);
  countEntry();
  return (ref + 1) << 2;
}

// Returns the number of values written; out must have room for all of them.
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
  withWidth(w, [&]<uint32_t W>() { PackedWidth<W>::unpack(data, n, out); });
  return n;
}

bool CompressIntStorage::equal(const int32_t* values, uint32_t n, uint32_t handle) const {
  if (handle == 0) return n == 0;
  if ((handle & TAG_MASK) != TAG_ENTRY) {
    // Checking the count first keeps the visits below from reading past the n given values.
    if (countInHandle(handle) != n) return false;
    bool same = true;
    forEachInHandle(handle, n, [&](uint32_t i, int32_t v) { same = same && v == values[i]; });
    return same;
  }
  const uint32_t* entry = entryOf(handle);
  return entryCount(entry) == n && packedEquals(entryData(entry), entry[KEY_WORD] & 7, values, n);
}

}  // namespace storage
