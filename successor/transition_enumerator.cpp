#include "successor/transition_enumerator.h"

#include <algorithm>
#include <cassert>

#include "base/bit_set.h"
#include "state/model_context.h"
#include "state/runtime_error.h"

namespace verifier {

using model::Edge;
using model::GlobalState;

// The scratch memory of one enumeration. Per-channel and per-process entries are reset only
// where the last enumeration at this depth wrote them (`touched`, `groupProcesses`).
// The channels with records are a bit set, which gives them in increasing order without a
// sort; only its words from firstTouched to lastTouched hold bits.
struct TransitionEnumerator::Frame {
  Frame(uint32_t processes, uint32_t channels, uint32_t capacity)
      : recordEdge(capacity), recordNext(capacity), sendHead(channels + 1, -1),
        sendTail(channels + 1, -1), receiveHead(channels + 1, -1), receiveTail(channels + 1, -1),
        touched(base::bitSetWords(uint64_t{channels} + 1), 0), deferredEdge(capacity),
        deferredChannel(capacity), senders(capacity), receivers(capacity), groupSize(processes, 0),
        groupStart(processes, 0), grouped(capacity), position(processes, 0),
        buffer(processes + 1, nullptr) {
    groupProcesses.reserve(processes);
  }

  void touch(uint32_t channel) {
    base::setBit(touched.data(), channel);
    firstTouched = std::min(firstTouched, channel >> 5);
    lastTouched = std::max(lastTouched, channel >> 5);
  }

  // Calls visit(c) for every touched channel c, in increasing order.
  template <class Visit> void forEachTouched(Visit visit) const {
    for (uint32_t w = firstTouched; w <= lastTouched && firstTouched != NONE; ++w) {
      for (uint32_t bits = touched[w]; bits != 0; bits &= bits - 1) {
        visit(w * 32 + static_cast<uint32_t>(__builtin_ctz(bits)));
      }
    }
  }

  // One record per synchronising edge of the state, chained per channel and direction in scan
  // order through recordNext (-1 ends a chain).
  std::vector<const Edge*> recordEdge;
  std::vector<int32_t> recordNext;
  std::vector<int32_t> sendHead, sendTail, receiveHead, receiveTail;  // by channel; -1: empty
  static constexpr uint32_t NONE = UINT32_MAX;
  std::vector<uint32_t> touched;  // bit set of the channels with records
  uint32_t firstTouched = NONE;   // word range of touched that holds bits
  uint32_t lastTouched = 0;
  // The receiving edges of the scan with their channels, in scan order, recorded after it on
  // the channels that have a sender.
  std::vector<const Edge*> deferredEdge;
  std::vector<uint32_t> deferredChannel;
  // One channel's lists, filtered in place.
  std::vector<const Edge*> senders;
  // Both lists have full capacity because all records of a state may fall on one channel in one
  // direction.
  std::vector<const Edge*> receivers;
  // A broadcast channel's receivers grouped by process: the group of process p is
  // grouped[groupStart[p] .. groupStart[p] + groupSize[p]), in receiver-list order.
  std::vector<uint32_t> groupSize;       // by process
  std::vector<uint32_t> groupStart;      // by process
  std::vector<uint32_t> groupProcesses;  // processes with receivers, increasing
  std::vector<const Edge*> grouped;
  // Indexed by the place in groupProcesses, whereas groupSize and groupStart are indexed by
  // process number.
  std::vector<uint32_t> position;   // the odometer: chosen receiver per group
  std::vector<const Edge*> buffer;  // the transition being emitted, null-terminated

  void reset() {
    forEachTouched(
        [this](uint32_t c) { sendHead[c] = sendTail[c] = receiveHead[c] = receiveTail[c] = -1; });
    for (uint32_t w = firstTouched; w <= lastTouched && firstTouched != NONE; ++w) touched[w] = 0;
    firstTouched = NONE;
    lastTouched = 0;
    for (uint32_t p : groupProcesses) groupSize[p] = 0;
    groupProcesses.clear();
  }
};

// Restores the depth on every exit, including an exception thrown by the receiver; otherwise later
// enumerations would keep using deeper frames.
class TransitionEnumerator::DepthGuard {
public:
  explicit DepthGuard(uint32_t& depth) : depth(depth) { ++depth; }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

private:
  uint32_t& depth;
};

namespace {

// Keeps the edges whose integer guard holds: a failing edge is replaced by the last one and its
// position examined again. Returns the new count.
uint32_t filterByGuard(const Edge** edges, uint32_t count, GlobalState& state) {
  // With A and C failing in A, B, C: C moves to slot 0 and fails there, B replaces it, and the
  // count returned is 1. Each guard is evaluated once.
  uint32_t j = 0;
  while (j < count) {
    if (edges[j]->guardHolds(state)) {
      ++j;
    } else {
      edges[j] = edges[--count];
    }
  }
  return count;
}

// Copies a chain of scan records into `out`; returns its length.
uint32_t collect(const std::vector<const Edge*>& recordEdge, const std::vector<int32_t>& recordNext,
                 int32_t head, const Edge** out) {
  // The records themselves stay untouched, so only the copy is reordered by filtering. An empty
  // chain (head -1) gives 0.
  uint32_t n = 0;
  for (int32_t r = head; r >= 0; r = recordNext[static_cast<uint32_t>(r)]) {
    out[n++] = recordEdge[static_cast<uint32_t>(r)];
  }
  return n;
}

void appendRecord(std::vector<int32_t>& head, std::vector<int32_t>& tail,
                  std::vector<int32_t>& recordNext, uint32_t channel, int32_t record) {
  // Head and tail are both -1 or both set. The caller must have set the new record's own link to
  // -1, since it becomes the end of the chain.
  if (tail[channel] < 0) {
    head[channel] = record;
  } else {
    recordNext[static_cast<uint32_t>(tail[channel])] = record;
  }
  tail[channel] = record;
}

}  // namespace

TransitionEnumerator::TransitionEnumerator() = default;
// Defined here because destroying the frames needs the complete Frame type, which the header only
// declares.
TransitionEnumerator::~TransitionEnumerator() = default;

void TransitionEnumerator::initialise(const model::System& system) {
  // Dropping the frames would pull the scratch memory from under a running enumeration.
  assert(depth == 0 && "initialise during an enumeration");
  this->system = &system;
  processCount = system.getProcessCount();
  const model::ChannelRegistry& channels = system.getContext().channels;
  channelCount = channels.size();
  edgeCapacity = 0;
  maxOutDegree = 0;
  for (uint32_t p = 0; p < processCount; ++p) {
    uint32_t largest = 0;
    for (const auto& out : system.getProcess(p)->outgoing) {
      largest = std::max(largest, static_cast<uint32_t>(out.size()));
    }
    // A process is in one location at a time, so its largest location bounds its share. Processes
    // with at most 2 and 1 edges give a capacity of 3.
    edgeCapacity += largest;
    maxOutDegree = std::max(maxOutDegree, largest);
  }
  broadcastChannel.assign(channelCount + 1, 0);
  for (uint32_t c = 1; c <= channelCount; ++c) {
    broadcastChannel[c] = channels.entry(static_cast<int32_t>(c)).broadcast;
  }
  frames.clear();
  frameAt(0);
}

TransitionEnumerator::Frame& TransitionEnumerator::frameAt(uint32_t level) {
  // Growing the vector moves only the pointers, so the frame reference an outer enumeration holds
  // stays valid.
  while (frames.size() <= level) {
    frames.push_back(std::make_unique<Frame>(processCount, channelCount, edgeCapacity));
  }
  return *frames[level];
}

void TransitionEnumerator::enumerate(GlobalState& state, TransitionReceiver& receiver) {
  assert(system != nullptr && "enumerate before initialise");
  assert(state.getProcessCount() == processCount && "state of another system");
  // The frame is taken before the guard raises the depth: the outermost call uses frame 0, and a
  // call from within its callback finds depth 1.
  Frame& f = frameAt(depth);
  DepthGuard guard(depth);
  f.reset();
  const bool committedMode = system->countCommitted(state) > 0;
  // The scan must come first, as it fills the chains and the channel list that the second pass
  // reads.
  scan(f, state, committedMode, receiver);
  synchronise(f, state, committedMode, receiver);
}

void TransitionEnumerator::scan(Frame& f, GlobalState& state, bool committedMode,
                                TransitionReceiver& receiver) {
  int32_t records = 0;
  uint32_t deferred = 0;
  const auto channels = static_cast<int64_t>(channelCount);
  // Edge e as the next record, at the end of channel c's list in head and tail.
  auto record = [&](std::vector<int32_t>& head, std::vector<int32_t>& tail, uint32_t c,
                    const Edge* e) {
    f.recordEdge[static_cast<uint32_t>(records)] = e;
    f.recordNext[static_cast<uint32_t>(records)] = -1;
    appendRecord(head, tail, f.recordNext, c, records);
    ++records;
  };
  for (uint32_t p = 0; p < processCount; ++p) {
    const model::ControlState* location = model::locationOf(state, p);
    for (const model::ControlState::OutEdge& out : location->outEdges) {
      const Edge* e = out.edge;
      int32_t v = out.constantSync;
      if (out.computedSync) {
        try {
          v = e->sync->evaluate(state);
        } catch (const model::CannotEvaluateExpression& failure) {
          state.getContext().reportEvaluationFailure("Cannot evaluate synchronisation: ", failure,
                                                     [e] { return e->describe(); });
          continue;
        }
      }
      if (v == 0) {
        if (committedMode && location->committed == 0) continue;
        if (e->guardHolds(state)) {
          f.buffer[0] = e;
          f.buffer[1] = nullptr;
          receiver.emitTransition(state, f.buffer.data());
        }
        continue;
      }
      // A computed channel index may fall outside the registry: the edge cannot synchronise.
      if (v < -channels || v > channels) {
        state.getContext().reportEvaluationFailure(
            "Cannot evaluate synchronisation: ",
            model::CannotEvaluateExpression("channel %d is outside 1..%u", v < 0 ? -v : v,
                                            channelCount),
            [e] { return e->describe(); });
        continue;
      }
      const auto c = static_cast<uint32_t>(v < 0 ? -v : v);
      if (v < 0) {
        f.deferredEdge[deferred] = e;
        f.deferredChannel[deferred++] = c;
        continue;
      }
      if (f.sendHead[c] < 0) f.touch(c);
      record(f.sendHead, f.sendTail, c, e);
    }
  }
  // A receiver takes part only with a sender on its channel (a broadcast has a sender too):
  // the others are never recorded, and most channels a state can receive on have no sender.
  for (uint32_t k = 0; k < deferred; ++k) {
    const uint32_t c = f.deferredChannel[k];
    if (f.sendHead[c] >= 0) record(f.receiveHead, f.receiveTail, c, f.deferredEdge[k]);
  }
}

void TransitionEnumerator::synchronise(Frame& f, GlobalState& state, bool committedMode,
                                       TransitionReceiver& receiver) {
  f.forEachTouched([&](uint32_t c) {
    if (f.sendHead[c] < 0) return;
    uint32_t receivers = collect(f.recordEdge, f.recordNext, f.receiveHead[c], f.receivers.data());
    receivers = filterByGuard(f.receivers.data(), receivers, state);
    const bool isBroadcast = broadcastChannel[c] != 0;
    if (!isBroadcast && receivers == 0) return;
    uint32_t senders = collect(f.recordEdge, f.recordNext, f.sendHead[c], f.senders.data());
    senders = filterByGuard(f.senders.data(), senders, state);
    if (isBroadcast) {
      broadcast(f, state, committedMode, senders, receivers, receiver);
      return;
    }
    for (uint32_t s = 0; s < senders; ++s) {
      const Edge* e = f.senders[s];
      for (uint32_t r = 0; r < receivers; ++r) {
        const Edge* g = f.receivers[r];
        if (g->process == e->process) continue;
        if (committedMode && e->source->committed == 0 && g->source->committed == 0) continue;
        f.buffer[0] = e;
        f.buffer[1] = g;
        f.buffer[2] = nullptr;
        receiver.emitTransition(state, f.buffer.data());
      }
    }
  });
}

void TransitionEnumerator::broadcast(Frame& f, GlobalState& state, bool committedMode,
                                     uint32_t senders, uint32_t receivers,
                                     TransitionReceiver& receiver) {
  // Group the receivers by process, keeping their list order within a process.
  for (uint32_t r = 0; r < receivers; ++r) {
    const auto p = static_cast<uint32_t>(f.receivers[r]->process);
    // Relies on all group sizes being 0 on entry, so that a process is listed exactly at its first
    // receiver.
    if (f.groupSize[p]++ == 0) f.groupProcesses.push_back(p);
  }
  std::sort(f.groupProcesses.begin(), f.groupProcesses.end());
  uint32_t start = 0;
  // A counting sort by process: receivers 3.0, 1.0, 3.1 give sizes 1 and 2 for processes 1 and 3,
  // starts 0 and 1, and the grouped list 1.0, 3.0, 3.1.
  for (uint32_t p : f.groupProcesses) {
    f.groupStart[p] = start;
    start += f.groupSize[p];
    f.groupSize[p] = 0;  // refilled while scattering
  }
  for (uint32_t r = 0; r < receivers; ++r) {
    const auto p = static_cast<uint32_t>(f.receivers[r]->process);
    // The size doubles as the fill position and has its full count again when the loop ends.
    f.grouped[f.groupStart[p] + f.groupSize[p]++] = f.receivers[r];
  }

  const auto groups = static_cast<uint32_t>(f.groupProcesses.size());
  for (uint32_t s = 0; s < senders; ++s) {
    const Edge* e = f.senders[s];
    const auto own = static_cast<uint32_t>(e->process);
    for (uint32_t g = 0; g < groups; ++g) f.position[g] = 0;
    // The body runs at least once, so a sender without receivers in other processes is still
    // considered, alone.
    for (;;) {
      uint32_t k = 0;
      bool committedTakesPart = e->source->committed != 0;
      f.buffer[k++] = e;
      for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t p = f.groupProcesses[g];
        if (p == own) continue;
        const Edge* chosen = f.grouped[f.groupStart[p] + f.position[g]];
        committedTakesPart = committedTakesPart || chosen->source->committed != 0;
        f.buffer[k++] = chosen;
      }
      f.buffer[k] = nullptr;
      // A rejected combination still advances the odometer, since a later one may include a
      // committed receiver.
      if (!committedMode || committedTakesPart) receiver.emitTransition(state, f.buffer.data());
      // Advance the odometer, the lowest process first.
      uint32_t g = 0;
      for (; g < groups; ++g) {
        const uint32_t p = f.groupProcesses[g];
        if (p == own) continue;
        // With group sizes 2 and 3 the positions run (0,0), (1,0), (0,1), (1,1), (0,2), (1,2). A
        // wheel that wraps returns to 0 and carries to the next.
        if (++f.position[g] < f.groupSize[p]) break;
        f.position[g] = 0;
      }
      // No wheel could advance without wrapping, so all combinations of this sender are done.
      if (g == groups) break;
    }
  }
  // The next broadcast channel of the same enumeration counts from 0 again, and reset does not run
  // between channels.
  for (uint32_t p : f.groupProcesses) f.groupSize[p] = 0;
  f.groupProcesses.clear();
}

}  // namespace verifier
