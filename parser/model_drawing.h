// The drawing of a model document: where its templates place their locations, labels and edge
// nails. The model reader keeps none of this (the checker has no use for it), so this is a
// second, light pass over the same document for the front ends that draw the automata. It reads
// what it can and stops quietly where the document is not well-formed; reading the model proper
// reports the problems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quill {

struct DrawingPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// A label or name as the document places it: its kind ("invariant", "guard", "synchronisation",
// "assignment", "select", "name", ...), its text and its position when it has one.
struct DrawingLabel {
  std::string kind;
  std::string text;
  std::optional<DrawingPoint> at;
};

// Every element carries its element path, written as the model reader writes it in the
// problems it reports ("/nta/template[2]/location[1]"), so that a problem can be shown on the
// element it belongs to.
struct DrawingLocation {
  std::string id;
  std::string name;  // empty when the location has none
  std::optional<DrawingPoint> at;
  std::optional<DrawingPoint> nameAt;
  std::vector<DrawingLabel> labels;
  bool urgent = false;
  bool committed = false;
  std::string path;
};

struct DrawingTransition {
  std::string source;  // location ids
  std::string target;
  std::vector<DrawingLabel> labels;
  std::vector<DrawingPoint> nails;
  std::string path;
};

// Locations and transitions in document order, which is the order in which the compiled
// model numbers them.
struct DrawingTemplate {
  std::string name;
  std::string initial;  // the id of the initial location; empty when missing
  std::vector<DrawingLocation> locations;
  std::vector<DrawingTransition> transitions;
  std::string path;
};

struct ModelDrawing {
  std::vector<DrawingTemplate> templates;  // in document order
};

// Reads the drawing of the document. Never throws for a bad document: it returns what was read
// before the document stopped making sense. Coordinates that are not integers are left out.
ModelDrawing readModelDrawing(std::string_view document);

}  // namespace Quill
