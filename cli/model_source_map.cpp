/*
 * Scans a document's tags once into a table of elements keyed by parent, sibling count and name,
 * then answers position queries from it. A query first turns a label path given by kind into a
 * counted one, follows it step by step through the table, and walks the element's raw text until
 * the decoded line and column are reached. The offset found becomes a file position through the
 * sorted line starts. The keys view the map's own copy of the text, which must therefore stay
 * unchanged after construction.
 */
#include "cli/model_source_map.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace cli {

namespace {

// The elements the model reader numbers among their siblings.
bool isCounted(std::string_view name) {
  // find() demands an index on these names and refuses one on others, so neither "/nta/template"
  // nor "/nta[1]" finds an element.
  return name == "template" || name == "location" || name == "transition" || name == "label" ||
         name == "nail";
}

bool isNameChar(char c) {
  return c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\n' && c != '\r';
}

// The offset just after the first `marker` at or after `from`, or npos.
size_t after(const std::string& text, size_t from, std::string_view marker) {
  const size_t at = text.find(marker, from);
  return at == std::string::npos ? at : at + marker.size();
}

// The offset just after the ">" that ends the tag beginning at `from`, skipping quoted
// attribute values; npos when the document ends first.
size_t tagEnd(const std::string& text, size_t from) {
  // Holds the open quote character, so that in <a b="x>y"> the first ">" does not end the tag and
  // the other kind of quote is plain text.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string::npos;
}

// The value of attribute `name` in the start tag text `tag` ("<label kind=\"guard\">"), or
// nothing.
std::optional<std::string_view> attributeValue(std::string_view tag, std::string_view name) {
  size_t i = 0;
  while ((i = tag.find(name, i)) != std::string_view::npos) {
    // Without a blank before it, the name is only the tail of a longer one, as "kind" is in
    // "mykind"; the search then resumes after it.
    const bool startsWord = i > 0 && (tag[i - 1] == ' ' || tag[i - 1] == '\t' ||
                                      tag[i - 1] == '\n' || tag[i - 1] == '\r');
    size_t j = i + name.size();
    i = j;
    if (!startsWord) continue;
    while (j < tag.size() &&
           (tag[j] == ' ' || tag[j] == '\t' || tag[j] == '\n' || tag[j] == '\r')) {
      ++j;
    }
    if (j >= tag.size() || tag[j] != '=') continue;
    ++j;
    while (j < tag.size() &&
           (tag[j] == ' ' || tag[j] == '\t' || tag[j] == '\n' || tag[j] == '\r')) {
      ++j;
    }
    if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) continue;
    const size_t close = tag.find(tag[j], j + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(j + 1, close - j - 1);
  }
  return std::nullopt;
}

}  // namespace

size_t ModelSourceMap::ChildKeyHash::operator()(const ChildKey& key) const {
  const size_t h = std::hash<std::string_view>{}(key.name);
  // Collisions cost only time, since key equality compares all three fields.
  return h ^ ((size_t{key.parent} << 20) + key.count) * 0x9e3779b97f4a7c15u;
}

ModelSourceMap::ModelSourceMap(std::string_view text) : document(text) {
  lineStarts.push_back(0);
  for (size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '\n') lineStarts.push_back(i + 1);
  }

  // One level per open element: its index and how many children of each name it had so far
  // (few names, so a list).
  struct Level {
    uint32_t element;
    std::vector<std::pair<std::string_view, uint32_t>> counts;
  };
  // The bottom level stands for the document itself and gives the root element its NO_PARENT key.
  std::vector<Level> open{Level{NO_PARENT, {}}};
  size_t i = 0;
  while ((i = document.find('<', i)) != std::string::npos) {
    const std::string_view rest = std::string_view(document).substr(i);
    size_t next = std::string::npos;
    // Comments and CDATA sections must be tested before the general "<!" case, which would end
    // them at their first ">".
    if (rest.starts_with("<!--")) {
      next = after(document, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      next = after(document, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      next = after(document, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      next = tagEnd(document, i + 2);
    } else if (rest.starts_with("</")) {
      next = tagEnd(document, i + 2);
      // The bottom level is never popped, so surplus end tags cannot leave open.back() without a
      // level.
      if (open.size() > 1) open.pop_back();
    } else {
      size_t nameEnd = i + 1;
      while (nameEnd < document.size() && isNameChar(document[nameEnd])) ++nameEnd;
      const std::string_view name = std::string_view(document).substr(i + 1, nameEnd - i - 1);
      next = tagEnd(document, nameEnd);
      // The scan stops at a broken tag, but the elements recorded before it can still be found.
      if (name.empty() || next == std::string::npos) break;
      Level& parent = open.back();
      auto counted = std::find_if(parent.counts.begin(), parent.counts.end(),
                                  [name](const auto& entry) { return entry.first == name; });
      if (counted == parent.counts.end()) {
        parent.counts.emplace_back(name, 0);
        counted = parent.counts.end() - 1;
      }
      // Counts start at 1 and run separately for each name: label, nail, label gives label 1, nail
      // 1, label 2.
      const uint32_t count = ++counted->second;
      const auto index = static_cast<uint32_t>(elements.size());
      elements.push_back(Element{i, next});
      children.emplace(ChildKey{parent.element, count, name}, index);
      // The character before the closing ">" tells <nail/> from <nail>; the former has no end tag
      // to pop a level, so it opens none.
      const bool empty = document[next - 2] == '/';
      if (!empty) open.push_back(Level{index, {}});
    }
    if (next == std::string::npos) break;
    i = next;
  }
}

// Each step is one lookup under the element reached so far: "/nta/template[2]" looks up
// (NO_PARENT, 1, nta), then (index of nta, 2, template). An empty path gives -1.
int64_t ModelSourceMap::find(std::string_view xpath) const {
  uint32_t at = NO_PARENT;
  while (!xpath.empty()) {
    if (xpath.front() != '/') return -1;
    xpath.remove_prefix(1);
    const size_t end = std::min(xpath.find('/'), xpath.size());
    std::string_view step = xpath.substr(0, end);
    xpath.remove_prefix(end);
    // "name[k]" for the elements numbered among their siblings, a bare name (the first one)
    // for the others.
    uint32_t count = 1;
    const size_t bracket = step.find('[');
    if (bracket != std::string_view::npos) {
      // The size test refuses empty brackets: "label[]" has 7 characters and its bracket at 5, and
      // 7 < 8.
      if (step.back() != ']' || step.size() < bracket + 3) return -1;
      count = 0;
      for (const char c : step.substr(bracket + 1, step.size() - bracket - 2)) {
        // The bound is tested before multiplying, so the count reaches at most 1000000009 and
        // cannot overflow 32 bits.
        if (c < '0' || c > '9' || count > 100000000) return -1;
        count = count * 10 + static_cast<uint32_t>(c - '0');
      }
      step = step.substr(0, bracket);
    }
    if ((bracket != std::string_view::npos) != isCounted(step)) return -1;
    const auto found = children.find(ChildKey{at, count, step});
    if (found == children.end()) return -1;
    at = found->second;
  }
  return at == NO_PARENT ? -1 : int64_t{at};
}

FilePosition ModelSourceMap::positionOf(size_t offset) const {
  const auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - 1;
  return FilePosition{static_cast<int32_t>(line - lineStarts.begin()) + 1,
                      static_cast<int32_t>(offset - *line) + 1};
}

std::string ModelSourceMap::countedLabelPath(const std::string& xpath) const {
  static constexpr std::string_view STEP = "/label[@kind=\"";
  const size_t step = xpath.rfind(STEP);
  if (step == std::string::npos || !xpath.ends_with("\"]")) return xpath;
  const size_t kindStart = step + STEP.size();
  const std::string_view kind =
      std::string_view(xpath).substr(kindStart, xpath.size() - 2 - kindStart);
  const std::string parent = xpath.substr(0, step);
  // Siblings are numbered without gaps, so the first failed lookup means that no label has this
  // kind. The path then goes back unchanged, and locate() finds no element for it because "@" is
  // not a digit.
  for (int32_t k = 1;; ++k) {
    std::string candidate = parent + "/label[" + std::to_string(k) + "]";
    const int64_t found = find(candidate);
    if (found < 0) return xpath;
    const Element& label = elements[static_cast<size_t>(found)];
    const std::string_view tag =
        std::string_view(document).substr(label.tagStart, label.contentStart - label.tagStart);
    if (attributeValue(tag, "kind") == kind) return candidate;
  }
}

FilePosition ModelSourceMap::locate(const std::string& xpath, int32_t line, int32_t column) const {
  const int64_t found = find(countedLabelPath(xpath));
  if (found < 0) return FilePosition{};
  const Element& element = elements[static_cast<size_t>(found)];
  if (line < 1) return positionOf(element.tagStart);

  // Walk the raw text and its decoded form side by side until the decoded position is reached.
  int32_t textLine = 1;
  int32_t textColumn = 1;
  bool inCData = false;
  size_t i = element.contentStart;
  while (i < document.size()) {
    const std::string_view rest = std::string_view(document).substr(i);
    if (!inCData && rest.starts_with("<![CDATA[")) {
      inCData = true;
      i += 9;
      continue;
    }
    if (inCData && rest.starts_with("]]>")) {
      inCData = false;
      i += 3;
      continue;
    }
    // A position beyond the text stops here, at the next tag. Inside a CDATA section "<" is
    // ordinary text.
    if (!inCData && rest.starts_with("<")) break;  // the end of the text
    if (textLine > line || (textLine == line && textColumn >= column)) break;
    size_t width = 1;
    if (!inCData && document[i] == '&') {
      const size_t semicolon = document.find(';', i);
      // An "&" with no ";" after it counts as a single character.
      if (semicolon != std::string::npos) width = semicolon - i + 1;
    } else if (document[i] == '\r' && rest.starts_with("\r\n")) {
      // Both bytes are consumed together, since taken singly they would count as two lines.
      width = 2;  // read as one line end
    }
    if (document[i] == '\n' || document[i] == '\r') {
      ++textLine;
      textColumn = 1;
    } else {
      ++textColumn;
    }
    i += width;
  }
  return positionOf(i);
}

}  // namespace cli
