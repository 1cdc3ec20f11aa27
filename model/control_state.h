// One location of one process. Locations live by value in their System's vector, which never
// reallocates, so plain pointers to them stay valid for the life of the System; states refer
// to them by globalIndex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/object.h"
#include "model/edge.h"
#include "model/model_visitor.h"
#include "property/tctl_expression.h"

namespace model {

// Channels on which a location's edges synchronise: bit c - 1 of `receiving` (`sending`) is set
// when an edge receives (sends) on channel c.
class ChannelSet {
public:
  // Clears both vectors and sizes them for `channels` channels.
  void resize(uint32_t channels);
  void add(int32_t channel, bool send);
  // Asked for every location of every state explored, hence kept rather than computed.
  bool isEmpty() const { return empty; }
  // Some channel is received by one set and sent by the other. Two sets of which neither
  // sends to the other are told apart here, without a call.
  static bool canSynchronise(const ChannelSet& a, const ChannelSet& b) {
    if (!(a.sends && b.receives) && !(a.receives && b.sends)) return false;
    return shareChannel(a, b);
  }

  std::vector<uint32_t> receiving;
  std::vector<uint32_t> sending;

private:
  // The scan of canSynchronise over the channel words.
  static bool shareChannel(const ChannelSet& a, const ChannelSet& b);

  bool empty = true;
  // Whether some channel is sent (received): two sets that only receive, as the locations of
  // most processes waiting for a controller do, are told apart without a scan.
  bool sends = false;
  bool receives = false;
};

class ControlState final : public ModelElement {
public:
  ControlState(int32_t process, int32_t globalIndex, int32_t number, const std::string& name,
               bool committed, bool urgent)
      : process(process), globalIndex(globalIndex), number(number), committed(committed),
        urgent(urgent), name(name) {}

  void accept(ModelVisitor& visitor) override { visitor.visitLocation(*this); }
  void setInvariant(verifier::TCTLExpressionRef expression, const std::string& text) {
    invariant = std::move(expression);
    invariantText = text;
  }

  int32_t process;
  int32_t globalIndex;
  int32_t number;  // within the template; the number written on the wire
  uint8_t committed;
  uint8_t urgent;
  uint8_t loopEntry = 0;  // set by Process::prepare when an edge closes a cycle here
  std::string name;
  ChannelSet channels;
  ChannelSet urgentChannels;  // restricted to urgent handshake channels
  // The outgoing edges in their order with what the transition scan reads of every one, side
  // by side, so that the scan of a location with many edges reads one small array and touches
  // an edge object only where it evaluates something. Set by Process::prepare.
  struct OutEdge {
    const Edge* edge;
    int32_t constantSync;  // Edge::constantSync
    bool computedSync;     // the synchronisation is an expression to evaluate on the state
  };
  std::vector<OutEdge> outEdges;
  std::vector<base::Ref<Edge>> urgentHandshakeEdges;
  std::vector<base::Ref<Edge>> urgentBroadcastEdges;  // edges sending on urgent broadcasts
  verifier::TCTLExpressionRef invariant;
  // Whether the invariant is the constant true that a location without one gets, which the
  // successor generation then need not evaluate. Set by Process::prepare.
  bool invariantIsTrue = false;
  std::string invariantText;
};

}  // namespace model
