/*
 * Packs a canonical zone into a self-describing run of 32-bit words, and decodes, compares or
 * joins it from there. The header selects the layout: a single word for dimensions 0 and 1 and for
 * the unconstrained zone, the matrix without its diagonal, or the minimal constraint set as bounds
 * followed by an index of their positions. Writers work out the size first, call the caller's
 * allocator once and return the start of the block, with the encoding after the reserved words;
 * readers take a pointer to the header itself. Comparisons walk the stored bounds and decode into
 * scratch only when those cannot settle the answer.
 */
#include "dbm/zone_encoding.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "base/version.h"
#include "dbm/scratch_words.h"

namespace {

using base::setBit;
using base::testBit;

// Header bits (see the header of this library's encoding).
constexpr uint32_t DIM_MASK = 0xffff;
constexpr uint32_t SIXTEEN_BIT = 1u << 16;
constexpr uint32_t COUPLE_INDEX = 1u << 17;
constexpr uint32_t MINIMAL_GRAPH = 1u << 18;
constexpr uint32_t WIDTH_SHIFT = 19;
constexpr uint32_t COUNT_IN_NEXT_WORD = 1u << 21;
constexpr uint32_t COUNT_SHIFT = 22;
constexpr uint32_t COUNT_LIMIT = 1024;  // counts from here on take the word after the header
// The unconstrained zone of any dimension: couple index with no constraint.
constexpr uint32_t UNCONSTRAINED = COUPLE_INDEX | MINIMAL_GRAPH;

// A 16-bit bound holds finite raw bounds from -32766 to 32765; 32766 stands for infinity.
constexpr int32_t SHORT_INFINITY = 0x7ffe;

// Scratch bit matrices of up to 64 clocks and clock sets of up to 256 clocks stay on the stack.
using ScratchBitMatrix = ScratchWords<128>;
using ScratchClockSet = ScratchWords<8>;

// Takes bits 16 to 18: 0 and 1 are the matrix form with 32-bit and 16-bit bounds, 4 to 7 the
// minimal graph, where couples add 2 and short bounds add 1. The writers here never set the couple
// flag without the graph flag, so 2 and 3 mean a damaged header.
uint32_t formatOf(uint32_t header) { return (header >> 16) & 7; }

// Ends the process with status 2 and does not return, so callers need no error path and a switch
// case that calls it cannot fall through.
[[noreturn]] void corruptedEncoding(const char* operation) {
  std::fprintf(stderr,
               "\x1b[1;31mZelkova " ZK_VERSION " fatal error: invalid encoded DBM to %s\x1b[0;0m\n",
               operation);
  std::fflush(stderr);
  std::exit(2);
}

// The 16-bit test: every finite raw bound e has |e| small enough, computed as the bitwise or of
// e ^ (e >> 31) (e, or -e - 1 when negative) staying below 32766.
bool fitsSixteenBits(const int32_t* d, uint32_t count) {
  // The or is at least as large as its largest operand, so passing proves that each finite bound
  // fits. It can also refuse bounds that fit one by one, as 32764 | 2 is 32766; such a zone just
  // keeps 32-bit bounds. Infinity is skipped because it has a 16-bit code of its own.
  int32_t any = 0;
  for (uint32_t e = 0; e < count; ++e)
    if (d[e] < DBM_INFINITY) any |= d[e] ^ (d[e] >> 31);
  return any < SHORT_INFINITY;
}

inline uint32_t toShort(int32_t b) {
  // Going through uint16_t keeps only the low half of a negative bound: -6 becomes 0xfffa, with no
  // ones to spill into the neighbouring bound.
  return b == DBM_INFINITY ? uint32_t{SHORT_INFINITY} : static_cast<uint16_t>(b);
}
inline int32_t fromShort(uint32_t half) {
  const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(half));
  return v == SHORT_INFINITY ? DBM_INFINITY : v;
}

// Bound t of a run of 32-bit or 16-bit bounds.
inline int32_t boundAt(const uint32_t* bounds, bool sixteen, uint32_t t) {
  if (!sixteen) return static_cast<int32_t>(bounds[t]);
  return fromShort(bounds[t >> 1] >> ((t & 1) * 16));
}

// Bounds must be stored in ascending t: an even t overwrites the whole word, and an odd t is or-ed
// into the half this cleared. Storing t = 1 before t = 0 would lose bound 1.
inline void storeBound(uint32_t* bounds, bool sixteen, uint32_t t, int32_t b) {
  if (!sixteen) {
    bounds[t] = static_cast<uint32_t>(b);
  } else if ((t & 1) == 0) {
    bounds[t >> 1] = toShort(b);  // also clears the upper half that pads an odd count
  } else {
    bounds[t >> 1] |= toShort(b) << 16;
  }
}

// Indices run to dim - 1, so dim 16 still fits 4 bits and dim 256 still fits 8.
uint32_t coupleWidthCode(uint32_t dim) { return dim <= 16 ? 0 : dim <= 256 ? 1 : 2; }

uint32_t matrixFormSize(uint32_t dim, bool sixteen) {
  const uint32_t entries = dim * (dim - 1);
  return 1 + (sixteen ? (entries + 1) / 2 : entries);
}

// The layout of a minimal-graph encoding, read from or about to be written to its header.
struct GraphLayout {
  uint32_t dim;
  uint32_t count;
  bool sixteen;
  bool couples;
  uint32_t indexBits;  // bits per clock index in a couple: 4, 8 or 16
  uint32_t headerWords;
  uint32_t boundWords;

  static GraphLayout make(uint32_t dim, uint32_t count, bool sixteen, bool couples) {
    const uint32_t w = coupleWidthCode(dim);
    return {dim,
            count,
            sixteen,
            couples,
            4u << w,
            count >= COUNT_LIMIT ? 2u : 1u,
            sixteen ? (count + 1) / 2 : count};
  }

  static GraphLayout read(const uint32_t* encoding) {
    const uint32_t header = encoding[0];
    const uint32_t count = (header & COUNT_IN_NEXT_WORD) != 0 ? encoding[1] : header >> COUNT_SHIFT;
    GraphLayout layout =
        make(header & DIM_MASK, count, (header & SIXTEEN_BIT) != 0, (header & COUPLE_INDEX) != 0);
    // Index width and header length come from the header bits and replace what make derived from
    // dim and count. The unconstrained word has width code 0 whatever its dim; it holds no
    // couples, so its size still comes to 1.
    layout.indexBits = 4u << ((header >> WIDTH_SHIFT) & 3);
    layout.headerWords = (header & COUNT_IN_NEXT_WORD) != 0 ? 2 : 1;
    return layout;
  }

  uint32_t coupleWords() const { return (count * 2 * indexBits + 31) / 32; }
  uint32_t indexWords() const { return couples ? coupleWords() : dbmBitMatrixWords(dim); }
  uint32_t size() const { return headerWords + boundWords + indexWords(); }

  uint32_t header() const {
    uint32_t h = dim | MINIMAL_GRAPH | (sixteen ? SIXTEEN_BIT : 0);
    if (couples) h |= COUPLE_INDEX | (coupleWidthCode(dim) << WIDTH_SHIFT);
    h |= count < COUNT_LIMIT ? count << COUNT_SHIFT : COUNT_IN_NEXT_WORD;
    return h;
  }
};

// Calls visit(i, j, bound) for each stored constraint of a minimal-graph encoding, in stored
// (row-major) order, until visit returns false. Returns false when it was stopped.
template <typename Visit>
bool forEachStored(const uint32_t* encoding, const GraphLayout& layout, Visit visit) {
  const uint32_t* bounds = encoding + layout.headerWords;
  const uint32_t* index = bounds + layout.boundWords;
  const uint32_t dim = layout.dim;
  if (layout.couples) {
    const uint32_t coupleBits = 2 * layout.indexBits;
    // Couples do not straddle words: at 8, 16 or 32 bits, a word holds 4, 2 or 1 of them.
    const uint32_t perWord = 32 / coupleBits;
    const uint32_t indexMask = (1u << layout.indexBits) - 1;
    for (uint32_t t = 0; t < layout.count; ++t) {
      const uint32_t couple = index[t / perWord] >> ((t % perWord) * coupleBits);
      const uint32_t i = couple & indexMask, j = (couple >> layout.indexBits) & indexMask;
      if (!visit(i, j, boundAt(bounds, layout.sixteen, t))) return false;
    }
    return true;
  }
  uint32_t t = 0;
  const uint32_t words = dbmBitMatrixWords(dim);
  for (uint32_t w = 0; w < words; ++w)
    for (uint32_t bits = index[w]; bits != 0; bits &= bits - 1) {
      // bits is not zero here, as __builtin_ctz requires, and the loop step clears the lowest set
      // bit. Position e unfolds by dim: with dim 3, e = 5 is entry (1, 2).
      const uint32_t e = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
      if (!visit(e / dim, e % dim, boundAt(bounds, layout.sixteen, t++))) return false;
    }
  return true;
}

uint32_t* allocateEncoding(uint32_t size, WordAllocator allocate, void* context,
                           uint32_t reserved) {
  uint32_t* block = allocate(reserved + size, context);
  return block;
}

uint32_t* writeMatrixForm(const int32_t* d, uint32_t dim, bool sixteen, WordAllocator allocate,
                          void* context, uint32_t reserved) {
  uint32_t* block = allocateEncoding(matrixFormSize(dim, sixteen), allocate, context, reserved);
  uint32_t* out = block + reserved;
  out[0] = dim | (sixteen ? SIXTEEN_BIT : 0);
  uint32_t t = 0;
  for (uint32_t i = 0; i < dim; ++i)
    for (uint32_t j = 0; j < dim; ++j)
      if (i != j) storeBound(out + 1, sixteen, t++, d[i * dim + j]);
  return block;
}

uint32_t* writeSingleWord(uint32_t word, WordAllocator allocate, void* context, uint32_t reserved) {
  uint32_t* block = allocateEncoding(1, allocate, context, reserved);
  block[reserved] = word;
  return block;
}

uint32_t* writeGraphForm(const int32_t* d, const GraphLayout& layout, const uint32_t* bitMatrix,
                         WordAllocator allocate, void* context, uint32_t reserved) {
  uint32_t* block = allocateEncoding(layout.size(), allocate, context, reserved);
  uint32_t* out = block + reserved;
  out[0] = layout.header();
  if (layout.headerWords == 2) out[1] = layout.count;
  uint32_t* bounds = out + layout.headerWords;
  uint32_t* index = bounds + layout.boundWords;
  const uint32_t dim = layout.dim, words = dbmBitMatrixWords(dim);
  const uint32_t coupleBits = 2 * layout.indexBits, perWord = 32 / coupleBits;
  if (layout.couples) {
    // Couples are or-ed in below, so their words must start at zero; the allocator is not relied
    // on to clear them.
    for (uint32_t w = 0; w < layout.indexWords(); ++w) index[w] = 0;
  } else {
    for (uint32_t w = 0; w < words; ++w) index[w] = bitMatrix[w];
  }
  uint32_t t = 0;
  for (uint32_t w = 0; w < words; ++w)
    for (uint32_t bits = bitMatrix[w]; bits != 0; bits &= bits - 1) {
      const uint32_t e = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
      storeBound(bounds, layout.sixteen, t, d[e]);
      if (layout.couples) {
        const uint32_t couple = (e % dim) << layout.indexBits | e / dim;
        index[t / perWord] |= couple << ((t % perWord) * coupleBits);
      }
      ++t;
    }
  // count determined the size of the block, so it must equal the number of set bits; more bits
  // than that would write past the space laid out for them.
  assert(t == layout.count && "count matches the bit matrix");
  return block;
}

bool isUnconstrained(const int32_t* d, uint32_t dim) {
  for (uint32_t j = 1; j < dim; ++j)
    if (d[j] != DBM_LE_ZERO) return false;
  for (uint32_t i = 1; i < dim; ++i)
    for (uint32_t j = 0; j < dim; ++j)
      if (i != j && d[i * dim + j] != DBM_INFINITY) return false;
  return true;
}

// Encodings of dim < 3, which never use the minimal-graph form.
uint32_t* encodeSmall(const int32_t* d, uint32_t dim, WordAllocator allocate, void* context,
                      uint32_t reserved) {
  // Dimensions 0 and 1 have no off-diagonal entry, so the header is the dimension itself and d is
  // not read. Readers recognise this form by header < 2.
  if (dim < 2) return writeSingleWord(dim, allocate, context, reserved);
  if (d[1] == DBM_LE_ZERO && d[2] == DBM_INFINITY)
    return writeSingleWord(dim | UNCONSTRAINED, allocate, context, reserved);
  const int32_t offDiagonal[2] = {d[1], d[2]};
  return writeMatrixForm(d, dim, fitsSixteenBits(offDiagonal, 2), allocate, context, reserved);
}

// The minimal constraint set computed into a scratch bit matrix.
struct StoredGraph {
  explicit StoredGraph(const int32_t* d, uint32_t dim)
      : bits(dbmBitMatrixWords(dim)), count(minimalStoredConstraints(d, dim, bits.get())) {}
  // Must stay declared before count: members are initialised in declaration order, and computing
  // count writes into bits.
  ScratchBitMatrix bits;
  uint32_t count;
};

// Relation of d to a matrix-without-diagonal encoding: dbmCompare over the stored entries
// (the diagonals agree).
Relation compareWithMatrixForm(const int32_t* d, uint32_t dim, const uint32_t* encoding) {
  const bool sixteen = (encoding[0] & SIXTEEN_BIT) != 0;
  const uint32_t* stored = encoding + 1;
  uint32_t t = 0;
  int state = 0;  // 0 all equal so far, 1 d looser somewhere (superset), 2 d tighter somewhere
  for (uint32_t i = 0; i < dim; ++i)
    for (uint32_t j = 0; j < dim; ++j) {
      if (i == j) continue;
      const int32_t a = d[i * dim + j], b = boundAt(stored, sixteen, t++);
      if (a == b) continue;
      // A larger raw bound is looser: 11 (<= 5) in d against a stored 7 (<= 3) points to a
      // superset. Both matrices are canonical, so differences in both directions mean that neither
      // zone contains the other.
      const int now = a > b ? 1 : 2;
      if (state == 0)
        state = now;
      else if (state != now)
        return RELATION_DIFFERENT;
    }
  return state == 0 ? RELATION_EQUAL : state == 1 ? RELATION_SUPERSET : RELATION_SUBSET;
}

}  // namespace

uint32_t* encodeZone(const int32_t* d, uint32_t dim, bool minimalGraph, bool sixteenBit,
                     WordAllocator allocate, void* context, uint32_t reserved) {
  assert(dim <= DIM_MASK && "dimension fits the header");
  if (dim < 3) return encodeSmall(d, dim, allocate, context, reserved);
  if (!minimalGraph)
    return writeMatrixForm(d, dim, sixteenBit && fitsSixteenBits(d, dim * dim), allocate, context,
                           reserved);
  StoredGraph graph(d, dim);
  return encodeZoneWithGraph(d, dim, graph.bits.get(), graph.count, sixteenBit, allocate, context,
                             reserved);
}

// Serves callers that already hold the stored constraint set of this same d. bitMatrix is not read
// below dim 3 or when count is 0.
uint32_t* encodeZoneWithGraph(const int32_t* d, uint32_t dim, const uint32_t* bitMatrix,
                              uint32_t count, bool sixteenBit, WordAllocator allocate,
                              void* context, uint32_t reserved) {
  if (dim < 3) return encodeSmall(d, dim, allocate, context, reserved);
  if (count == 0) return writeSingleWord(dim | UNCONSTRAINED, allocate, context, reserved);
  const bool sixteen = sixteenBit && fitsSixteenBits(d, dim * dim);
  const uint32_t matrixSize = matrixFormSize(dim, sixteen);
  const GraphLayout bitLayout = GraphLayout::make(dim, count, sixteen, false);
  const GraphLayout coupleLayout = GraphLayout::make(dim, count, sixteen, true);
  const uint32_t bitSize = bitLayout.size(), coupleSize = coupleLayout.size();
  // Picks the smallest form; on a tie the bit matrix beats the couples and the full matrix beats
  // both. With dim 10, 5 constraints and 32-bit bounds the matrix takes 91 words, the bit matrix 1
  // + 5 + 4 = 10 and the couples 1 + 5 + 2 = 8, so couples are written.
  if (bitSize < matrixSize) {
    return writeGraphForm(d, coupleSize < bitSize ? coupleLayout : bitLayout, bitMatrix, allocate,
                          context, reserved);
  }
  if (matrixSize <= coupleSize)
    return writeMatrixForm(d, dim, sixteen, allocate, context, reserved);
  return writeGraphForm(d, coupleLayout, bitMatrix, allocate, context, reserved);
}

// Counts from the header word on, so words reserved in front of it are not included.
uint32_t encodedSize(const uint32_t* encoding) {
  const uint32_t header = encoding[0];
  if (header < 2) return 1;
  const uint32_t dim = header & DIM_MASK;
  switch (formatOf(header)) {
  case 0: return matrixFormSize(dim, false);
  case 1: return matrixFormSize(dim, true);
  case 2:
  case 3: corruptedEncoding("read");
  default: return GraphLayout::read(encoding).size();
  }
}

uint32_t decodeZone(int32_t* d, const uint32_t* encoding) {
  const uint32_t header = encoding[0];
  if (header < 2) {
    if (header == 1) d[0] = DBM_LE_ZERO;
    return header;
  }
  const uint32_t dim = header & DIM_MASK;
  const uint32_t format = formatOf(header);
  if (format == 2 || format == 3) corruptedEncoding("read");
  if (format <= 1) {
    const bool sixteen = format == 1;
    uint32_t t = 0;
    for (uint32_t i = 0; i < dim; ++i)
      for (uint32_t j = 0; j < dim; ++j)
        d[i * dim + j] = i == j ? DBM_LE_ZERO : boundAt(encoding + 1, sixteen, t++);
    return dim;
  }
  // Supplies what the graph form leaves out: the trivial lower bounds in row 0 and infinity
  // elsewhere, which the stored bounds then overwrite.
  dbmMakeUnconstrained(d, dim);
  const GraphLayout layout = GraphLayout::read(encoding);
  if (layout.count == 0) return dim;
  ScratchClockSet marked(dbmClockSetWords(dim));
  uint32_t* set = marked.get();
  forEachStored(encoding, layout, [&](uint32_t i, uint32_t j, int32_t b) {
    d[i * dim + j] = b;
    // A row 0 bound marks nothing by itself. It can become part of a longer path only through a
    // finite entry of another row, and the clocks of such an entry are marked here. A zone with
    // lower bounds alone leaves the set empty.
    if (i != 0) {
      setBit(set, i);
      setBit(set, j);
    }
    return true;
  });
  [[maybe_unused]] const bool nonEmpty = dbmCanonicaliseMarked(d, dim, set);
  assert(nonEmpty && "an encoding describes a non-empty zone");
  return dim;
}

bool encodedEquals(const int32_t* d, uint32_t dim, const uint32_t* encoding) {
  const uint32_t header = encoding[0];
  // These cases are settled without a constraint graph, so none is computed and a null bitMatrix
  // is enough. For dim 2 the encoder uses the graph flag only in the unconstrained word, which is
  // compared entry by entry.
  if (header < 2 || (header & DIM_MASK) != dim || formatOf(header) < 4 || dim < 3)
    return encodedEqualsWithGraph(d, dim, nullptr, 0, encoding);
  StoredGraph graph(d, dim);
  return encodedEqualsWithGraph(d, dim, graph.bits.get(), graph.count, encoding);
}

bool encodedEqualsWithGraph(const int32_t* d, uint32_t dim, const uint32_t* bitMatrix,
                            uint32_t count, const uint32_t* encoding) {
  const uint32_t header = encoding[0];
  if (header < 2) return header == dim && (dim == 0 || d[0] == DBM_LE_ZERO);
  if ((header & DIM_MASK) != dim) return false;
  const uint32_t format = formatOf(header);
  if (format == 2 || format == 3) corruptedEncoding("compare with");
  if (format <= 1) return compareWithMatrixForm(d, dim, encoding) == RELATION_EQUAL;
  const GraphLayout layout = GraphLayout::read(encoding);
  if (layout.count == 0) return isUnconstrained(d, dim);
  // The stored set is computed from the canonical matrix alone, so equal zones have equal sets and
  // a different count already proves inequality.
  if (layout.count != count) return false;
  const uint32_t* index = encoding + layout.headerWords + layout.boundWords;
  if (!layout.couples) {
    for (uint32_t w = 0, words = dbmBitMatrixWords(dim); w < words; ++w)
      if (index[w] != bitMatrix[w]) return false;
  }
  return forEachStored(encoding, layout, [&](uint32_t i, uint32_t j, int32_t b) {
    // Couples are looked up one by one; as the counts agree, finding each of them in bitMatrix
    // makes the two sets the same. A bit index was compared above, which leaves the bounds.
    return (!layout.couples || testBit(bitMatrix, i * dim + j)) && d[i * dim + j] == b;
  });
}

Relation encodedRelation(const int32_t* d, uint32_t dim, const uint32_t* encoding, int32_t* scratch,
                         bool tellEqual, bool* decoded) {
  // Ends up true exactly when scratch holds the decoded zone, so the caller knows whether it can
  // use scratch.
  if (decoded != nullptr) *decoded = false;
  const uint32_t header = encoding[0];
  if (header < 2)
    return header == dim && (dim == 0 || d[0] == DBM_LE_ZERO) ? RELATION_EQUAL : RELATION_DIFFERENT;
  if ((header & DIM_MASK) != dim) return RELATION_DIFFERENT;
  const uint32_t format = formatOf(header);
  if (format == 2 || format == 3) corruptedEncoding("compute relation with");
  if (format <= 1) return compareWithMatrixForm(d, dim, encoding);
  // Each stored constraint is an entry of the encoded zone's canonical matrix, and together
  // they imply the whole zone: d lies inside it exactly when no stored bound is tighter than
  // d's entry, and a d entry strictly tighter than a stored bound rules out EQUAL and SUPERSET.
  bool dTighter = false, storedTighter = false;
  const bool decided =
      !forEachStored(encoding, GraphLayout::read(encoding), [&](uint32_t i, uint32_t j, int32_t b) {
        const int32_t dij = d[i * dim + j];
        if (b < dij) storedTighter = true;
        if (dij < b) dTighter = true;
        return !(dTighter && storedTighter);
      });
  if (decided) return RELATION_DIFFERENT;
  // With no stored bound tighter, d lies inside the encoded zone: d with x<=3 against a stored
  // x<=5 is a SUBSET at once. If no bound differs, the zones may still be equal; unless tellEqual
  // is set, SUBSET covers that case too and saves the decoding.
  if (dTighter || (!storedTighter && !tellEqual)) return RELATION_SUBSET;
  // Entries that were not stored can still be tighter in d, so telling SUPERSET or EQUAL from the
  // rest needs the full matrix.
  decodeZone(scratch, encoding);
  if (decoded != nullptr) *decoded = true;
  return dbmCompare(d, scratch, dim);
}

void encodedHull(int32_t* d, uint32_t dim, const uint32_t* encoding, int32_t* scratch) {
  if (dim < 2) return;
  const uint32_t header = encoding[0];
  assert((header & DIM_MASK) == dim && "encoding of the same dimension");
  const uint32_t format = formatOf(header);
  if (format <= 1) {
    const bool sixteen = format == 1;
    uint32_t t = 0;
    for (uint32_t i = 0; i < dim; ++i)
      for (uint32_t j = 0; j < dim; ++j) {
        if (i == j) continue;
        const int32_t b = boundAt(encoding + 1, sixteen, t++);
        // The looser bound wins, so the result contains both zones. The entrywise maximum of two
        // canonical matrices is canonical again, hence no closure follows, and scratch stays
        // unused in this branch.
        if (b > d[i * dim + j]) d[i * dim + j] = b;
      }
    return;
  }
  if (format >= 4 && GraphLayout::read(encoding).count == 0) {
    dbmMakeUnconstrained(d, dim);
    return;
  }
  // A constraint absent from the graph may be an implied bound rather than no bound, so the
  // maximum cannot be taken over the stored entries alone.
  decodeZone(scratch, encoding);  // exits on formats 2 and 3
  dbmHullWith(d, scratch, dim);
}
