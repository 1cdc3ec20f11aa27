// Writes a network as a model document in the XML format the server reads: global
// declarations (clocks, the integers v and w, the channels), one template per process without
// parameters and with its local clock, listed by name on the system line, so that "P1.l2" names
// location 2 of process 1 in properties.
#pragma once

#include <string>

#include "testing/oracle/network.h"

namespace oracle {

std::string toXml(const Network& network);

// The label texts, as they appear in the document (before XML escaping); empty when the edge
// has no such label.
std::string guardText(const Network& network, const Edge& edge);
std::string syncText(const Network& network, const Edge& edge);
std::string updateText(const Network& network, const Edge& edge);

}  // namespace oracle
