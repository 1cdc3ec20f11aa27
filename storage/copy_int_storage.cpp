/*
 * Stores each distinct non-empty integer vector as an uncompressed table entry and returns its
 * reference plus one as the handle, keeping 0 for the empty vector. store searches the hash chain
 * before it allocates, while read and equal go straight from the handle to the entry.
 */
#include "storage/copy_int_storage.h"

#include "base/words.h"

namespace storage {

namespace {

constexpr uint32_t LONG_COUNT = 0x8000;
constexpr uint32_t LONGEST_SHORT_COUNT = 0x7fff;

const uint32_t* dataOf(const uint32_t* entry) {
  return entry + ((entry[CopyIntStorage::KEY_WORD] & LONG_COUNT) ? 3 : 2);
}

uint32_t countOf(const uint32_t* entry) {
  return (entry[CopyIntStorage::KEY_WORD] & LONG_COUNT)
             ? entry[CopyIntStorage::LONG_COUNT_WORD]
             : (entry[CopyIntStorage::KEY_WORD] & LONGEST_SHORT_COUNT);
}

}  // namespace

CopyIntStorage::CopyIntStorage(base::DataAllocator& allocator, uint8_t loadShift)
    : allocator(allocator), table(loadShift) {}

void CopyIntStorage::countEntry() {
  // Growth needs the upper hash half alone, so the count bits in the low half of the key word do
  // no harm.
  table.countAndGrow(allocator, [](const uint32_t* entry) { return entry[KEY_WORD]; });
}

uint32_t CopyIntStorage::store(const int32_t* values, uint32_t n, uint32_t hash) {
  if (n == 0) return 0;
  const auto* words = reinterpret_cast<const uint32_t*>(values);
  const bool isLong = n > LONGEST_SHORT_COUNT;
  // A count up to 0x7fff sits in the key itself; n = 0x8000 sets the flag and goes into a word of
  // its own, moving the data from word 2 to word 3.
  const uint32_t key = (hash & 0xffff0000) | (isLong ? LONG_COUNT : n);
  for (WordRef ref = table.slotOf(hash); ref != 0;) {
    const uint32_t* entry = wordsOf(allocator, ref);
    // The cheap key test rules out most other vectors before the values are compared.
    if (entry[KEY_WORD] == key && (!isLong || entry[LONG_COUNT_WORD] == n) &&
        base::equalWords(dataOf(entry), words, n)) {
      return ref + 1;
    }
    ref = entry[LINK_WORD];
  }
  const uint32_t header = isLong ? 3 : 2;
  uint32_t* entry = allocator.allocate(n + header);
  const WordRef ref = refOf(allocator, entry);
  entry[KEY_WORD] = key;
  if (isLong) entry[LONG_COUNT_WORD] = n;
  base::copyWords(entry + header, words, n);
  table.pushFront(hash, ref, entry);
  countEntry();
  return ref + 1;
}

uint32_t CopyIntStorage::read(int32_t* out, uint32_t handle) const {
  if (handle == 0) return 0;
  const uint32_t* entry = wordsOf(allocator, handle - 1);
  const uint32_t n = countOf(entry);
  base::copyWords(reinterpret_cast<uint32_t*>(out), dataOf(entry), n);
  return n;
}

bool CopyIntStorage::equal(const int32_t* values, uint32_t n, uint32_t handle) const {
  if (handle == 0) return n == 0;
  const uint32_t* entry = wordsOf(allocator, handle - 1);
  return countOf(entry) == n &&
         base::equalWords(dataOf(entry), reinterpret_cast<const uint32_t*>(values), n);
}

// Resets the buckets and the count; the entries are not deallocated here, and the table keeps its
// grown size.
void CopyIntStorage::clear() { table.clear(); }

}  // namespace storage
