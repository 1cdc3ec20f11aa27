#include "cli/model_source_map.h"

#include <algorithm>
#include <map>
#include <optional>

namespace cli {

namespace {

// The elements the model reader numbers among their siblings.
bool isCounted(std::string_view name) {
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

ModelSourceMap::ModelSourceMap(std::string_view text) : document(text) {
  lineStarts.push_back(0);
  for (size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '\n') lineStarts.push_back(i + 1);
  }

  // One level per open element: its path and how many children of each name it had so far.
  struct Level {
    std::string path;
    std::map<std::string, int32_t, std::less<>> children;
  };
  std::vector<Level> open(1);
  size_t i = 0;
  while ((i = document.find('<', i)) != std::string::npos) {
    const std::string_view rest = std::string_view(document).substr(i);
    size_t next = std::string::npos;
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
      if (open.size() > 1) open.pop_back();
    } else {
      size_t nameEnd = i + 1;
      while (nameEnd < document.size() && isNameChar(document[nameEnd])) ++nameEnd;
      const std::string name = document.substr(i + 1, nameEnd - i - 1);
      next = tagEnd(document, nameEnd);
      if (name.empty() || next == std::string::npos) break;
      Level& parent = open.back();
      const int32_t count = ++parent.children[name];
      std::string path = parent.path + "/" + name;
      if (isCounted(name)) path += "[" + std::to_string(count) + "]";
      elements.emplace(path, Element{i, next});
      const bool empty = document[next - 2] == '/';
      if (!empty) open.push_back(Level{std::move(path), {}});
    }
    if (next == std::string::npos) break;
    i = next;
  }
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
  for (int32_t k = 1;; ++k) {
    std::string candidate = parent + "/label[" + std::to_string(k) + "]";
    const auto found = elements.find(candidate);
    if (found == elements.end()) return xpath;
    const Element& label = found->second;
    const std::string_view tag =
        std::string_view(document).substr(label.tagStart, label.contentStart - label.tagStart);
    if (attributeValue(tag, "kind") == kind) return candidate;
  }
}

FilePosition ModelSourceMap::locate(const std::string& xpath, int32_t line, int32_t column) const {
  const auto found = elements.find(countedLabelPath(xpath));
  if (found == elements.end()) return FilePosition{};
  const Element& element = found->second;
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
    if (!inCData && rest.starts_with("<")) break;  // the end of the text
    if (textLine > line || (textLine == line && textColumn >= column)) break;
    size_t width = 1;
    if (!inCData && document[i] == '&') {
      const size_t semicolon = document.find(';', i);
      if (semicolon != std::string::npos) width = semicolon - i + 1;
    } else if (document[i] == '\r' && rest.starts_with("\r\n")) {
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
