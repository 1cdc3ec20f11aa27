/*
 * Fills in the data derived from a process's locations and edges, and walks them for a visitor.
 * prepare() first wipes the per-location results, then goes once over the edges to file each under
 * its source and target and to sort its channels by urgency, broadcast and direction; last,
 * markLoopEntries() searches the finished outgoing lists. Location numbers index the vectors
 * throughout, so an edge's source and target must have numbers below the slot count. System reads
 * the results when it checks invariants, delay and loop entries.
 */
#include "model/process.h"

#include <cassert>
#include <cstdlib>
#include <utility>

#include "property/tctl_expression_adaptor.h"
#include "state/model_context.h"

namespace model {

namespace {

bool isConstantTrue(const compiler::ExpressionRef& expression) {
  const auto* constant = dynamic_cast<const compiler::Constant*>(expression.get());
  return constant != nullptr && constant->value != 0;
}

// The invariant of a location without one, or the clock guard of an edge without clock
// constraints: an integer adaptor of a non-zero constant.
bool isConstantTrue(const verifier::TCTLExpressionRef& expression) {
  // False only means not known to be true: such an expression is still evaluated for each state.
  const auto* adaptor = dynamic_cast<const verifier::TCTLExpressionAdaptor*>(expression.get());
  return adaptor != nullptr && isConstantTrue(adaptor->expression);
}

}  // namespace

void Process::accept(ModelVisitor& visitor) {
  for (ControlState* location : locationsByNumber) {
    // A slot stays null until setLocation fills it.
    if (location != nullptr) visitor.visitLocation(*location);
  }
  for (const base::Ref<Edge>& edge : edges) visitor.visitEdge(*edge);
  visitor.visitProcess(*this);
}

void Process::prepare(const ModelContext& context) {
  const ChannelRegistry& registry = context.channels;
  const size_t locationCount = locationsByNumber.size();
  for (ControlState* location : locationsByNumber) {
    if (location == nullptr) continue;
    location->channels.resize(registry.size());
    location->urgentChannels.resize(registry.size());
    location->outEdges.clear();
    location->urgentHandshakeEdges.clear();
    location->urgentBroadcastEdges.clear();
    location->loopEntry = 0;
    location->invariantIsTrue = isConstantTrue(location->invariant);
  }
  outgoing.assign(locationCount, {});
  incoming.assign(locationCount, {});

  for (const base::Ref<Edge>& edge : edges) {
    edge->owner = this;
    edge->context = &context;
    const auto* constant = dynamic_cast<const compiler::Constant*>(edge->sync.get());
    // 0 covers both an edge without synchronisation and one whose channel is computed from the
    // state; the last field of the outEdges entry tells them apart.
    edge->constantSync = constant != nullptr ? constant->value : 0;
    edge->guardIsTrue = isConstantTrue(edge->guard);
    edge->clockGuardIsTrue = isConstantTrue(edge->clockGuard);
    edge->updateIsConstant = dynamic_cast<const compiler::Constant*>(edge->update.get()) != nullptr;
    ControlState* source = edge->source;
    outgoing[static_cast<uint32_t>(source->number)].push_back(edge);
    source->outEdges.push_back({edge.get(), edge->constantSync, edge->sync && constant == nullptr});
    incoming[static_cast<uint32_t>(edge->target->number)].push_back(edge);
    bool anyUrgent = false;
    bool anyBroadcast = false;
    for (int32_t signedChannel : edge->syncChannels) {
      // The sign is the direction and the magnitude the channel: 3 sends on channel 3, -3 receives
      // on it.
      const int32_t channel = std::abs(signedChannel);
      assert(channel >= 1 && static_cast<uint32_t>(channel) <= registry.size() &&
             "synchronisation on an unregistered channel");
      const ChannelInfo& info = registry.entry(channel);
      anyUrgent = anyUrgent || info.urgent != 0;
      anyBroadcast = anyBroadcast || info.broadcast != 0;
      // Broadcast channels set no bits, so the sets describe handshakes only. Both flags are
      // updated before this skip because the lists below depend on them.
      if (info.broadcast != 0) continue;
      const bool send = signedChannel >= 0;
      if (info.urgent != 0) source->urgentChannels.add(channel, send);
      source->channels.add(channel, send);
    }
    if (anyUrgent && !anyBroadcast) source->urgentHandshakeEdges.push_back(edge);
    // A broadcast sender can proceed without a partner, so only senders are listed, told by the
    // sign of the first channel.
    if (anyUrgent && anyBroadcast && !edge->syncChannels.empty() &&
        *edge->syncChannels.begin() > 0) {
      source->urgentBroadcastEdges.push_back(edge);
    }
  }
  // Needs the complete `outgoing` lists and the flags already reset to 0.
  markLoopEntries();
}

void Process::markLoopEntries() {
  if (initial == nullptr) return;
  enum Colour : uint8_t { UNVISITED, ON_STACK, FINISHED };
  std::vector<Colour> colour(locationsByNumber.size(), UNVISITED);
  // Each frame is a location number and the position of its next outgoing edge to follow.
  std::vector<std::pair<uint32_t, size_t>> stack;
  const auto start = static_cast<uint32_t>(initial->number);
  colour[start] = ON_STACK;
  stack.emplace_back(start, 0);
  while (!stack.empty()) {
    // Both names refer into the top frame, so advancing `next` also records where to resume once
    // the target's subtree is finished.
    auto& [location, next] = stack.back();
    const std::vector<base::Ref<Edge>>& out = outgoing[location];
    if (next == out.size()) {
      colour[location] = FINISHED;
      stack.pop_back();
      continue;
    }
    ControlState* target = out[next++]->target;
    const auto t = static_cast<uint32_t>(target->number);
    // A target still on the stack closes a cycle, and an edge from a location to itself counts
    // too. A FINISHED target is reached by a second path without a cycle and is left unmarked.
    if (colour[t] == ON_STACK) {
      target->loopEntry = 1;
    } else if (colour[t] == UNVISITED) {
      colour[t] = ON_STACK;
      stack.emplace_back(t, 0);  // invalidates `location` and `next`, which are not used again
    }
  }
}

}  // namespace model
