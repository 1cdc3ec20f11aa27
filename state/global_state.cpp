/*
 * Implements symbolic states as single blocks, so that copying, comparing and packing are mostly
 * block operations on the words after the header. The constructor lays out the block, and
 * tailWords() gives the length the copies rely on; both must change together if the layout does.
 * Blocks come from the pool and return to it through release(). Comparison looks at locations and
 * integers first, then at the zones and finally at an optional cost, while print writes the text
 * form of a state.
 */
#include "state/global_state.h"

#include <ostream>
#include <vector>

#include "base/bit_set.h"
#include "base/errors.h"
#include "dbm/dbm.h"
#include "dbm/minimal_graph.h"
#include "state/model_context.h"
#include "state/state_pool.h"

namespace model {

namespace {

// The zone library answers 1 for "first contains second" and 2 for "first is contained in
// second"; a state relation numbers them the other way round. Map, never cast.
StateRelation fromZoneRelation(int32_t zoneRelation) {
  switch (zoneRelation) {
  case 0: return Different;
  case 1: return Superset;
  case 2: return Subset;
  case 3: return Equal;
  default: throw base::Bug("This should be unreachable");
  }
}

// Inverting the lowest bit turns the raw bound into the wire's: raw 21 (<= 10) is written as 20,
// and raw -6 (< -3) as -5.
void printConstraint(std::ostream& out, uint32_t i, uint32_t j, int32_t raw) {
  out << i << '\n' << j << '\n' << (raw ^ 1) << "\n.\n";
}

}  // namespace

// Each part starts where the previous one ends, so the order of these lines matters, and the
// caller must provide memory for the tail. With 2 processes, 1 integer, 2 meta values and
// dimension 3, words 0 and 1 are locations, 2 the integer count, 3 the integer, 4 the meta count,
// 5 and 6 the meta values, 7 the dimension and 8 to 16 the matrix.
GlobalState::GlobalState(StatePool* pool, uint32_t processCount, uint32_t nInt, uint32_t nMeta,
                         uint32_t dim)
    : processCount(processCount), pool(pool) {
  integers = reinterpret_cast<int32_t*>(getLocationIndices() + processCount);
  integers[0] = static_cast<int32_t>(nInt);
  metaVariables = integers + 1 + nInt;
  metaVariables[0] = static_cast<int32_t>(nMeta);
  zone = ZoneBlock::initialise(reinterpret_cast<uint32_t*>(metaVariables + 1 + nMeta), dim, false);
}

// The 2 stands for the two count words and the 1 for the zone's dimension word. The example at the
// constructor gives 2 + 2 + 1 + 2 + 1 + 9 = 17.
uint32_t GlobalState::tailWords() const {
  return processCount + 2 + getIntegerCount() + getMetaCount() + 1 + getDim() * getDim();
}

bool GlobalState::constrain(const ClockConstraint* constraints, uint32_t n) {
  int32_t* d = getZone();
  const uint32_t dim = getDim();
  if (n == 1) {
    return dbmTighten(d, dim, static_cast<uint32_t>(constraints->i),
                      static_cast<uint32_t>(constraints->j), constraints->b);
  }
  return dbmTightenList(d, dim, constraints, n);
}

void GlobalState::resetClock(uint32_t clock, int32_t value) {
  dbmAssignClock(getZone(), getDim(), clock, value);
}

const ControlState* GlobalState::getLocation(uint32_t process) {
  return locationOf(*this, process);
}

System* GlobalState::getSystem() const { return pool->getOwner(); }

void GlobalState::delay() { dbmDelay(getZone(), getDim()); }

bool GlobalState::isTimeUnbounded() const { return dbmHasNoUpperBounds(getZone(), getDim()); }

GlobalState* GlobalState::clone() const { return pool->createState()->copyFrom(*this); }

GlobalState* GlobalState::cloneDiscrete() const {
  GlobalState* copy = pool->createState();
  // Leaves out the dimension word and the matrix, 17 - 1 - 9 = 7 words in that example. The new
  // block already has its dimension word from its own construction.
  std::memcpy(copy->getLocationIndices(), getLocationIndices(),
              sizeof(uint32_t) * (tailWords() - 1 - getDim() * getDim()));
  copy->searchMark = searchMark;
  copy->traceId = traceId;
  return copy;
}

GlobalState* GlobalState::copyFrom(const GlobalState& other) {
  // memcpy must not be given overlapping blocks, so copying a state onto itself skips it. The
  // header pointers are not copied, since they have to keep pointing into this block.
  if (&other != this) {
    std::memcpy(getLocationIndices(), other.getLocationIndices(),
                sizeof(uint32_t) * other.tailWords());
  }
  traceId = other.traceId;
  searchMark = other.searchMark;
  return this;
}

// The caller provides packedWords() words at `out`.
void GlobalState::pack(int32_t* out) const {
  out[0] = traceId;
  out[1] = searchMark;
  std::memcpy(out + 2, getLocationIndices(), sizeof(uint32_t) * tailWords());
}

void GlobalState::unpack(const int32_t* in) {
  traceId = in[0];
  searchMark = in[1];
  std::memcpy(getLocationIndices(), in + 2, sizeof(uint32_t) * tailWords());
}

namespace {

// Grows the vector given as context by `words` and hands out the new words.
uint32_t* appendWords(uint32_t words, void* context) {
  // The resize may move the vector's storage, so a pointer handed out earlier is invalid after the
  // next call.
  auto& out = *static_cast<std::vector<int32_t>*>(context);
  const size_t at = out.size();
  out.resize(at + words);
  return reinterpret_cast<uint32_t*>(out.data() + at);
}

}  // namespace

void GlobalState::packCompact(std::vector<int32_t>& out) const {
  const uint32_t dim = getDim();
  // Locations, values and the zone's dimension word: everything before the matrix.
  const uint32_t discrete = tailWords() - dim * dim;
  // Remembers the old end because `out` may already hold other packed states.
  const size_t at = out.size();
  out.resize(at + 2 + discrete);
  out[at] = traceId;
  out[at + 1] = searchMark;
  std::memcpy(out.data() + at + 2, getLocationIndices(), sizeof(uint32_t) * discrete);
  // Runs after the discrete words are in place, since the encoding is appended at the current end
  // of `out`.
  encodeZone(getZone(), dim, true, true, &appendWords, &out, 0);
}

uint32_t GlobalState::unpackCompact(const int32_t* in) {
  const uint32_t dim = getDim();
  const uint32_t discrete = tailWords() - dim * dim;
  traceId = in[0];
  searchMark = in[1];
  std::memcpy(getLocationIndices(), in + 2, sizeof(uint32_t) * discrete);
  // The encoding follows the two header words and the discrete part: with 17 tail words and
  // dimension 3 it starts at word 2 + 8 = 10.
  const auto* encoding = reinterpret_cast<const uint32_t*>(in + 2 + discrete);
  // Locations and values have been overwritten by now, so after this exception the state no longer
  // has its former content.
  if (encodedDim(encoding) != dim) throw base::Bug("A packed zone of another dimension");
  decodeZone(getZone(), encoding);
  // Lets a caller step to the next state packed in the same buffer.
  return 2 + discrete + encodedSize(encoding);
}

void GlobalState::release() { pool->releaseState(this); }

const ModelContext& GlobalState::getContext() const { return pool->getContext(); }

int32_t* GlobalState::getStatics() { return pool->getStatics(); }

// Compares the matrices word by word, so two different matrices describing the same zone count as
// unequal.
bool GlobalState::equal(const GlobalState& other) const {
  const uint32_t dim = getDim();
  return discreteEqual(other) && dim == other.getDim() &&
         std::memcmp(getZone(), other.getZone(), sizeof(int32_t) * dim * dim) == 0;
}

// With a cost function, an inclusion holds only if the including state costs at least as much. If
// this zone lies inside the other but costs 5 against 3, the answer is Different. For equal zones
// the cost decides: 5 against 3 gives Superset, 3 against 5 Subset.
StateRelation GlobalState::relation(const GlobalState& other) const {
  if (!discreteEqual(other)) return Different;
  const StateRelation zones =
      fromZoneRelation(static_cast<int32_t>(dbmCompare(getZone(), other.getZone(), getDim())));
  const StateCostFunction stateCostFunction = getContext().costFunction;
  if (stateCostFunction == nullptr) return zones;
  // The cost function takes states that are not const, hence the casts.
  GlobalState* self = const_cast<GlobalState*>(this);
  GlobalState* that = const_cast<GlobalState*>(&other);
  switch (zones) {
  case Subset: return stateCostFunction(that) >= stateCostFunction(self) ? Subset : Different;
  case Superset: return stateCostFunction(self) >= stateCostFunction(that) ? Superset : Different;
  case Equal: {
    const int32_t mine = stateCostFunction(self);
    const int32_t theirs = stateCostFunction(that);
    return mine > theirs ? Superset : mine == theirs ? Equal : Subset;
  }
  case Different: return Different;
  }
  throw base::Bug("Strange result from region::relation");
}

void GlobalState::print(std::ostream& out, bool minimal) const {
  for (uint32_t p = 0; p < processCount; ++p) {
    out << pool->locationNumber(getLocationIndices()[p]) << '\n';
  }
  out << ".\n";

  const uint32_t dim = getDim();
  const int32_t* d = getZone();
  const ModelContext& context = getContext();
  const int32_t hiddenClock = context.hiddenClock;
  const auto hidden = static_cast<uint32_t>(hiddenClock);  // -1 matches no clock
  if (!minimal) {
    for (uint32_t i = 0; i < dim; ++i) {
      if (i == hidden) continue;
      for (uint32_t j = 0; j < dim; ++j) {
        if (j == hidden || d[i * dim + j] >= DBM_INFINITY) continue;
        printConstraint(out, i, j, d[i * dim + j]);
      }
    }
  } else {
    // A copy, because releasing the hidden clock changes the matrix and printing must leave the
    // state alone.
    std::vector<int32_t> copy(d, d + dim * dim);
    // Must precede the choice of constraints. Otherwise a bound between two visible clocks could
    // be dropped as following from bounds on the hidden clock, which are not printed.
    if (hiddenClock >= 0 && hidden < dim) dbmReleaseClock(copy.data(), dim, hidden);
    std::vector<uint32_t> bits(dbmBitMatrixWords(dim));
    minimalConstraints(copy.data(), dim, bits.data());
    for (uint32_t i = 0; i < dim; ++i) {
      if (i == hidden) continue;
      for (uint32_t j = 0; j < dim; ++j) {
        const uint32_t k = i * dim + j;
        if (j == hidden || !base::testBit(bits.data(), k)) continue;
        printConstraint(out, i, j, d[k]);
      }
    }
  }
  out << ".\n";

  const int32_t* ints = integers + 1;
  for (uint32_t v = 0; v < getIntegerCount(); ++v) out << ints[v] << '\n';
  const int32_t* metas = metaVariables + 1;
  const VariableRegistry& metaInfo = context.metas;
  for (uint32_t v = 0; v < getMetaCount(); ++v) {
    // A meta value beyond the registry has no name to test and is printed.
    if (v >= metaInfo.size() || !isHiddenMetaName(metaInfo.entry(v).name)) {
      out << metas[v] << '\n';
    }
  }
  out << ".\n";
}

}  // namespace model
