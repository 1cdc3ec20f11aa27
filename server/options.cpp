/*
 * Converts the text of a client option into a typed setting and reports whether anything changed.
 * Server::setOptions passes in one name and value per line and drops the prepared checker when the
 * answer is true, so a false answer for a changed setting would leave an outdated checker in use.
 * Refused values throw before the store.
 */
#include "server/options.h"

#include "base/errors.h"
#include "server/channel.h"

namespace server {
namespace {

using verifier::Reduction;
using verifier::Representation;
using verifier::SearchOrder;
using verifier::TraceKind;

// The bit of a representation code that asks for the meta variable "#passed mode".
constexpr int PASSED_MODE_BIT = 16;

// Resending the current value returns false and so spares the client a rebuild of the checker.
template <class T> bool store(T& slot, T value) {
  if (slot == value) return false;
  slot = value;
  return true;
}

// Just the first character counts, so "True" is read as "T".
bool storeTruth(bool& slot, const std::string& value) { return store(slot, parseBool(value[0])); }

}  // namespace

bool OptionSettings::setOption(const std::string& name, const std::string& value) {
  if (name == "order") {
    const int v = parseInt(value);
    // Code 0 and unknown codes such as 7 both select breadth first, without an error.
    return store(checker.order,
                 v == 1 || v == 2 ? static_cast<SearchOrder>(v) : SearchOrder::BREADTH_FIRST);
  }
  if (name == "reduction") {
    const int v = parseInt(value);
    // The range check must come before the cast in the return, so that no value outside 0 to 2
    // becomes a Reduction.
    if (v == static_cast<int>(checker.reduction)) return false;
    if (v < 0 || v > 2) throw base::ProtocolError("Invalid reduction");
    return store(checker.reduction, static_cast<Reduction>(v));
  }
  if (name == "representation") {
    // Refused when a check runs, not here.
    const int v = parseInt(value);
    const bool changed =
        store(checker.representation,
              v >= 0 && v <= 3 ? static_cast<Representation>(v) : Representation::UNSUPPORTED);
    // The store stands left of the "||" so that it runs even when the representation has already
    // changed; the other way round, short-circuiting would skip it. Code 16 on default settings
    // stores UNSUPPORTED and turns passed mode on.
    return store(checker.passedMode, (v & PASSED_MODE_BIT) != 0) || changed;
  }
  if (name == "trace") {
    const int v = parseInt(value);
    if (v < 0 || v > 3) throw base::ProtocolError("Invalid setting for trace option");
    return store(checker.trace, static_cast<TraceKind>(v));
  }
  if (name == "zoneFormat") {
    const int v = parseInt(value);
    if (v == zoneFormat) return false;
    if (v != 0 && v != 1) throw base::ProtocolError("Invalid zone format");
    return store(zoneFormat, v);
  }
  if (name == "seed") {
    // A first seed is always a change, 0 included: the prepared checker drew a seed of its own,
    // and only a new checker searches in the order the client asked to repeat.
    const auto v = static_cast<uint32_t>(parseInt(value));
    // Negative seeds wrap to unsigned: -1 is compared and stored as 4294967295.
    if (checker.seed == v) return false;
    checker.seed = v;
    return true;
  }
  if (name == "reuse") return storeTruth(checker.reuse, value);
  if (name == "normalise") return storeTruth(normalise, value);
  if (name == "storeFlag") return storeTruth(storeFlag, value);
  // An unknown name is ignored without an error, and the prepared checker stays.
  return false;
}

// The text is built on the first call and lives until the process ends, so callers may hold the
// reference. The options zoneFormat, seed, normalise and storeFlag are accepted by setOption but
// not announced here.
const std::string& optionsInfoText() {
  static const std::string text =
      "<?xml version='1.0' encoding='UTF-8'?>"
      "<server>"
      "<option name='order' type='choice' default='0' display='Search Order'>"
      "<choice name='0' display='Breadth First'/>"
      "<choice name='1' display='Depth First'/>"
      "<choice name='2' display='Random Depth First'/>"
      "</option>"
      "<option name='reduction' type='choice' default='1' display='State Space Reduction'>"
      "<choice name='0' display='None'/>"
      "<choice name='1' display='Conservative'/>"
      "<choice name='2' display='Aggressive'/>"
      "</option>"
      "<option name='representation' type='choice' default='0' "
      "display='State Space Representation'>"
      "<choice name='0' display='DBM'/>"
      "<choice name='1' display='Compact Data Structure'/>"
      "<choice name='2' display='Under Approximation'/>"
      "<choice name='3' display='Over Approximation'/>"
      "</option>"
      "<option name='trace' type='choice' default='0' display='Diagnostic Trace'>"
      "<choice name='0' display='None'/>"
      "<choice name='1' display='Some'/>"
      "<choice name='2' display='Shortest'/>"
      "<choice name='3' display='Fastest'/>"
      "</option>"
      "<option name='reuse' type='boolean' default='1' display='Reuse'/>"
      "</server>";
  return text;
}

}  // namespace server
