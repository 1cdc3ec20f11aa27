/*
 * Serves states from the free list first, then from the unused tail of the newest chunk, and
 * allocates another chunk only when both are used up. The first carved block freezes the registry
 * sizes into blockBytes, on which the later size and count calculations rest. Released blocks stay
 * constructed and keep their contents, so whoever gets one must write every value it needs.
 */
#include "state/state_pool.h"

#include <cstdlib>
#include <new>

#include "base/memory_budget.h"
#include "state/model_context.h"

namespace model {

namespace {

// States carved from one chunk; large enough that chunk allocation is rare, small enough that a
// tiny model does not reserve much.
constexpr uint32_t STATES_PER_CHUNK = 64;

uint32_t layoutBytes(uint32_t processCount, uint32_t nInt, uint32_t nMeta, uint32_t dim) {
  // The added ones are the count words of the two value vectors and the dimension word of the
  // zone. With 2 processes, 2 integers, 2 metas and 3 clocks: 2 + 3 + 3 + 10 = 18 words after the
  // header.
  const uint32_t words = processCount + (nInt + 1) + (nMeta + 1) + (dim * dim + 1);
  const size_t bytes = sizeof(GlobalState) + sizeof(uint32_t) * words;
  // Keep every block aligned for the header's pointers.
  const size_t align = alignof(GlobalState);
  return static_cast<uint32_t>((bytes + align - 1) / align * align);
}

}  // namespace

StatePool::StatePool(const ModelContext& context, System* owner, uint32_t processCount)
    : context(&context), owner(owner), processCount(processCount) {}

StatePool::~StatePool() {
  // The aligned delete has to match the aligned new in createState. No state destructor runs.
  for (char* chunk : chunks) ::operator delete (chunk, std::align_val_t{alignof(GlobalState)});
  base::releaseMemory(chunks.size() * size_t{blockBytes} * STATES_PER_CHUNK);
}

uint32_t StatePool::staticCount() const {
  return static_cast<uint32_t>(context->staticInitials.size());
}

void StatePool::addStatics() {
  const std::vector<int32_t>& initial = context->staticInitials;
  // Appends only the missing tail, so values already written by running code survive.
  statics.insert(statics.end(), initial.begin() + static_cast<ptrdiff_t>(statics.size()),
                 initial.end());
}

void StatePool::fixLayout() {
  nInt = context->integers.size();
  nMeta = context->metas.size();
  dim = context->clocks.size();
  blockBytes = layoutBytes(processCount, nInt, nMeta, dim);
}

uint32_t StatePool::stateWords() const {
  if (isLayoutFixed()) return blockBytes / 4;
  return layoutBytes(processCount, context->integers.size(), context->metas.size(),
                     context->clocks.size()) /
         4;
}

GlobalState* StatePool::createState() {
  if (!statePool.empty()) {
    GlobalState* state = statePool.back();
    statePool.pop_back();
    return state;
  }
  if (!isLayoutFixed()) fixLayout();
  // Both pointers start null, so the first call also allocates. A chunk is a whole number of
  // blocks, which lets equality detect its end.
  if (chunkNext == chunkEnd) {
    const size_t bytes = size_t{blockBytes} * STATES_PER_CHUNK;
    chunks.reserve(chunks.size() + 1);  // so that recording the chunk cannot throw and leak it
    char* chunk =
        static_cast<char*>(::operator new (bytes, std::align_val_t{alignof(GlobalState)}));
    chunks.push_back(chunk);
    base::chargeMemory(bytes);
    chunkNext = chunk;
    chunkEnd = chunk + bytes;
  }
  void* block = chunkNext;
  chunkNext += blockBytes;
  return new (block) GlobalState(this, processCount, nInt, nMeta, dim);
}

uint32_t StatePool::outstandingStates() const {
  if (!isLayoutFixed()) return 0;
  // Example: 70 carved states need 2 chunks, 128 blocks, of which 58 are untouched; with 10 on the
  // free list, 60 are outstanding.
  const size_t carved =
      chunks.size() * STATES_PER_CHUNK - size_t(chunkEnd - chunkNext) / blockBytes;
  return static_cast<uint32_t>(carved - statePool.size());
}

void StatePool::registerLocation(uint32_t globalIndex, const ControlState* location,
                                 int32_t number) {
  if (globalIndex >= locations.size()) {
    // Indices may arrive in any order; gaps hold null and -1 until registered.
    locations.resize(globalIndex + 1, nullptr);
    locationNumbers.resize(globalIndex + 1, -1);
  }
  locations[globalIndex] = location;
  locationNumbers[globalIndex] = number;
}

}  // namespace model
