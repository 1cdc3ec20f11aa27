#include "server/options.h"

#include "base/errors.h"
#include "server/channel.h"

namespace server {
namespace {

template <class T> bool store(T& slot, T value) {
  if (slot == value) return false;
  slot = value;
  return true;
}

bool storeTruth(uint8_t& slot, const std::string& value) {
  return store<uint8_t>(slot, parseBool(value[0]) ? 1 : 0);
}

bool storeTruth(bool& slot, const std::string& value) { return store(slot, parseBool(value[0])); }

}  // namespace

bool OptionSettings::setOption(const std::string& name, const std::string& value) {
  if (name == "order") {
    const int v = parseInt(value);
    return store(checker.order, v == 1 || v == 2 ? v : 0);
  }
  if (name == "reduction") {
    const int v = parseInt(value);
    if (v == checker.reduction) return false;
    if (v < 0 || v > 2) throw base::ProtocolError("Invalid reduction");
    return store(checker.reduction, v);
  }
  if (name == "representation") {
    // Refused when a checker is prepared, not here.
    return store(checker.representation, parseInt(value));
  }
  if (name == "trace") {
    const int v = parseInt(value);
    if (v < 0 || v > 3) throw base::ProtocolError("Invalid setting for trace option");
    return store(checker.trace, v);
  }
  if (name == "zoneFormat") {
    const int v = parseInt(value);
    if (v == zoneFormat) return false;
    if (v != 0 && v != 1) throw base::ProtocolError("Invalid zone format");
    return store(zoneFormat, v);
  }
  if (name == "seed") {
    const int v = parseInt(value);
    if (seeded && v == seed) return false;
    seeded = true;
    return store(seed, v);
  }
  if (name == "reuse") return storeTruth(checker.reuse, value);
  if (name == "normalise") return storeTruth(normalise, value);
  if (name == "storeFlag") return storeTruth(storeFlag, value);
  return false;
}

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
