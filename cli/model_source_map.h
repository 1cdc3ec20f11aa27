// Where the parts of a model document lie in its file. The model reader reports a problem with
// the element path of the text it was reading ("/nta/template[2]/transition[1]/label[1]") and a
// position inside that text; this map turns the pair into a line and column of the file, so
// that an editor can jump to it. Built once per document by a light scan of its markup: it
// needs a well-formed document only as far as it is read, and gives up (unknown positions)
// where it is not. Each element is recorded with its parent's index, its name and its count
// among the siblings of that name, never with its whole path, so the map takes memory linear in
// the document however deep its elements nest; a path is followed step by step when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli {

// Lines and columns count from 1; a line of -1 means that no position is known.
struct FilePosition {
  int32_t line = -1;
  int32_t column = -1;
};

class ModelSourceMap {
public:
  // Scans `document` (copied). Elements that come in lists carry their 1-based position among
  // the siblings of the same name in their path, as the model reader writes it.
  explicit ModelSourceMap(std::string_view document);

  // The file position of (line, column) within the text of the element at `xpath`; the
  // element's start tag when `line` is -1; unknown when the path names no element of the
  // document. Character references and entities count as one character of the text, a CDATA
  // section's markers as none. The type checker names labels by their kind
  // ("label[@kind=\"guard\"]"): such a path stands for the first label of that kind.
  FilePosition locate(const std::string& xpath, int32_t line, int32_t column) const;

private:
  struct Element {
    size_t tagStart;      // offset of its "<"
    size_t contentStart;  // offset just after its start tag
  };
  // An element among its parent's children: the parent's index (NO_PARENT for the root), its
  // name (a view into the document) and its 1-based count among the siblings of that name.
  struct ChildKey {
    uint32_t parent;
    uint32_t count;
    std::string_view name;
    bool operator==(const ChildKey&) const = default;
  };
  struct ChildKeyHash {
    size_t operator()(const ChildKey& key) const;
  };
  static constexpr uint32_t NO_PARENT = UINT32_MAX;

  FilePosition positionOf(size_t offset) const;
  // The index of the element at `xpath`, or -1.
  int64_t find(std::string_view xpath) const;
  // `xpath` with a last step "label[@kind=\"K\"]" replaced by the counted step of the first
  // label of kind K among its siblings; any other path unchanged.
  std::string countedLabelPath(const std::string& xpath) const;

  std::string document;
  std::vector<size_t> lineStarts;
  std::vector<Element> elements;
  std::unordered_map<ChildKey, uint32_t, ChildKeyHash> children;  // to the element's index
};

}  // namespace cli
