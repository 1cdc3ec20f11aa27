// The compact zone encoding and the diagram operations on zones built from the fuzzer's bytes
// (structure-aware: the bytes are read as a dimension, the encoder's flags and lists of
// constraints, so every input is a set of valid canonical zones). Checked: each zone decodes
// back to itself in every form and is canonical; the encoded comparison agrees with the matrix
// comparison; the diagram of the union covers every zone, and each zone extracted from it is
// canonical, non-empty and inside the union.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/data_allocator.h"
#include "dbm/cdd/cdd.h"
#include "dbm/dbm.h"
#include "dbm/zone_encoding.h"
#include "fuzz/fuzz_input.h"

namespace {

// The diagram package of the zone checks, set up once for the whole run.
CDDPackage testPackage;

constexpr uint32_t MAX_DIM = 8;
constexpr uint32_t MAX_ZONES = 4;

class ByteReader {
public:
  ByteReader(const uint8_t* data, size_t size) : data(data), size(size) {}
  bool empty() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int32_t value() {
    const auto low = byte();
    const auto high = byte();
    return static_cast<int16_t>(low | high << 8);
  }

private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// A zone of dim clocks tightened by the listed constraints; false when it came out empty.
bool readZone(ByteReader& in, uint32_t dim, int32_t* d) {
  dbmMakeUnconstrained(d, dim);
  const uint32_t count = in.byte() % 12;
  for (uint32_t k = 0; k < count && !in.empty(); ++k) {
    const uint32_t i = in.byte() % dim;
    const uint32_t j = in.byte() % dim;
    const uint8_t kind = in.byte();
    int32_t value = in.value();
    if (kind & 2) value *= 32;  // reach large constants and the 16-bit limit of the encoding
    if (value > DBM_MAX_CONSTANT) value = DBM_MAX_CONSTANT;
    if (value < -DBM_MAX_CONSTANT) value = -DBM_MAX_CONSTANT;
    if (i == j) continue;
    if (!dbmTighten(d, dim, i, j, 2 * value + (kind & 1))) return false;
  }
  return true;
}

uint32_t* allocateIntoVector(uint32_t words, void* context) {
  auto* block = static_cast<std::vector<uint32_t>*>(context);
  block->assign(words, 0xdeadbeefu);
  return block->data();
}

void checkEncodings(const int32_t* d, uint32_t dim, const std::vector<int32_t>& other) {
  std::vector<int32_t> decoded(dim * dim);
  std::vector<int32_t> scratch(dim * dim);
  std::vector<uint32_t> block;
  for (int form = 0; form < 4; ++form) {
    const uint32_t reserved = form;  // encodings start anywhere in their block
    const uint32_t* encoding =
        encodeZone(d, dim, form & 1, form & 2, allocateIntoVector, &block, reserved) + reserved;
    if (encodedDim(encoding) != dim || encodedSize(encoding) + reserved != block.size()) {
      fuzz::fail("the encoding's size or dimension is wrong");
    }
    if (decodeZone(decoded.data(), encoding) != dim ||
        std::memcmp(decoded.data(), d, dim * dim * sizeof(int32_t)) != 0) {
      fuzz::fail("a zone does not decode to itself");
    }
    if (!dbmIsCanonical(decoded.data(), dim)) fuzz::fail("a decoded zone is not canonical");
    if (!encodedEquals(d, dim, encoding)) fuzz::fail("a zone differs from its own encoding");
    if (!other.empty() && encodedRelation(other.data(), dim, encoding, scratch.data()) !=
                              dbmCompare(other.data(), d, dim)) {
      fuzz::fail("the encoded relation differs from the matrix relation");
    }
  }
}

bool inside(const int32_t* d, uint32_t dim, cddRef set) {
  return cddReduce(testPackage,
                   cddAnd(testPackage, cddFromDbm(testPackage, d, dim), cddNot(set))) == cddFalse;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (cddInit(testPackage, 64, 4096, 4096) != 0) fuzz::fail("the diagram package does not set up");
  cddAddClocks(testPackage, MAX_DIM);  // the reference clock included
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const uint32_t dim = 1 + in.byte() % MAX_DIM;
  std::vector<std::vector<int32_t>> zones;
  for (uint32_t k = 0; k < MAX_ZONES && !in.empty(); ++k) {
    std::vector<int32_t> d(dim * dim);
    if (!readZone(in, dim, d.data())) continue;
    if (!dbmIsCanonical(d.data(), dim)) fuzz::fail("a tightened zone is not canonical");
    checkEncodings(d.data(), dim, zones.empty() ? std::vector<int32_t>() : zones.back());
    zones.push_back(std::move(d));
  }

  CDDHandle all(testPackage, cddFalse);
  for (const std::vector<int32_t>& d : zones) {
    all = cddNot(
        cddAnd(testPackage, cddNot(all.get()), cddNot(cddFromDbm(testPackage, d.data(), dim))));
  }
  for (const std::vector<int32_t>& d : zones) {
    if (!inside(d.data(), dim, all.get())) fuzz::fail("the union misses one of its zones");
  }
  std::vector<int32_t> piece(dim * dim);
  CDDHandle rest(testPackage, cddReduce(testPackage, all.get()));
  uint32_t extracted = 0;
  // The pieces of a union can far outnumber its zones (366 for four zones of eight clocks), so
  // termination is checked as progress: every extraction must leave a smaller diagram.
  while (rest.get() != cddFalse) {
    ++extracted;
    CDDHandle smaller(testPackage, cddReduce(testPackage, cddExtractDbm(testPackage, rest.get(),
                                                                        piece.data(), dim)));
    if (smaller.get() == rest.get()) fuzz::fail("extraction does not end");
    rest = smaller;
    if (dbmIsMarkedEmpty(piece.data()) || !dbmIsCanonical(piece.data(), dim)) {
      fuzz::fail("an extracted zone is empty or not canonical");
    }
    if (!inside(piece.data(), dim, all.get())) fuzz::fail("an extracted zone leaves the union");
  }
  if (zones.empty() != (extracted == 0)) fuzz::fail("the union's emptiness is wrong");
  return 0;
}
