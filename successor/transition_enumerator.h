// Lists the transitions enabled in a state of a compiled system: edges without synchronisation,
// handshakes between a sender and a receiver of two processes, and broadcasts of one sender to
// one receiving edge of every process that can receive, with committed locations restricting
// the choice. Both transition filters run this one algorithm and differ only in what they do
// with each transition.
//
// Scratch memory is one frame per nesting depth: a receiver may push another state into the
// same filter while it is being handed a transition, and the inner enumeration must not disturb
// the outer one. Frames are allocated the first time their depth is reached and kept, so an
// enumeration allocates nothing once warm, costs O(edges of the state) and never uses the call
// stack for per-channel lists: only the channels a state touched are reset afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/system.h"

namespace verifier {

// Receives the transitions of one enumeration, in order. `edges` is a null-terminated array in
// the enumerator's scratch memory, valid only during the call.
class TransitionReceiver {
public:
  virtual void emitTransition(model::GlobalState& state, const model::Edge* const* edges) = 0;

protected:
  ~TransitionReceiver() = default;
};

class TransitionEnumerator {
public:
  TransitionEnumerator();
  ~TransitionEnumerator();
  TransitionEnumerator(const TransitionEnumerator&) = delete;
  TransitionEnumerator& operator=(const TransitionEnumerator&) = delete;

  // Sizes the scratch memory for `system` and the channel registry as they are now, and drops
  // frames sized for an earlier system. The system must be prepared (Process::prepare).
  void initialise(const model::System& system);

  // Emits every enabled transition of `state` in this order: while scanning the processes in
  // order and each current location's outgoing edges in order, every edge without
  // synchronisation whose integer guard holds; then, channel by channel in increasing number,
  // the handshakes (sender by sender, receiver by receiver) or the broadcasts (sender by sender,
  // the receivers' choices as an odometer whose lowest process turns fastest). The receive and
  // send lists of a channel are filtered by the integer guards in place, a failing edge being
  // replaced by the last one, so survivors do not always keep their scan order.
  //
  // In committed mode (some process in a committed location) only transitions in which a
  // process in a committed location takes part are emitted. A synchronisation that cannot be
  // evaluated, or that names a channel outside the registry, disables its edge (reported under
  // diagnostics). The state is neither changed nor released. Requires initialise.
  void enumerate(model::GlobalState& state, TransitionReceiver& receiver);

  uint32_t getProcessCount() const { return processCount; }
  uint32_t getChannelCount() const { return channelCount; }
  // Sum over the processes of their largest number of outgoing edges of one location.
  uint32_t getEdgeCapacity() const { return edgeCapacity; }
  // Largest number of outgoing edges of any location.
  uint32_t getMaxOutDegree() const { return maxOutDegree; }
  // Frames allocated so far: the deepest nesting seen, at least 1 after initialise.
  uint32_t getFrameCount() const { return static_cast<uint32_t>(frames.size()); }

private:
  struct Frame;
  class DepthGuard;

  Frame& frameAt(uint32_t level);
  void scan(Frame& f, model::GlobalState& state, bool committedMode, TransitionReceiver& receiver);
  void synchronise(Frame& f, model::GlobalState& state, bool committedMode,
                   TransitionReceiver& receiver);
  void broadcast(Frame& f, model::GlobalState& state, bool committedMode, uint32_t senders,
                 uint32_t receivers, TransitionReceiver& receiver);

  const model::System* system = nullptr;
  uint32_t processCount = 0;
  uint32_t channelCount = 0;
  uint32_t edgeCapacity = 0;
  uint32_t maxOutDegree = 0;
  uint32_t depth = 0;
  std::vector<uint8_t> broadcastChannel;       // by channel number; entry 0 unused
  std::vector<std::unique_ptr<Frame>> frames;  // by depth; pointers stay put when it grows
};

}  // namespace verifier
