/*
 * Makes one forward pass over the XML with libxml's streaming reader and collects positions, names
 * and labels into a ModelDrawing. The read loop keeps a stack of the open elements, from which it
 * derives each element's path, and hands every start tag to element(). That method decides by the
 * names of parent and grandparent where a value belongs and writes it to the last template,
 * location or transition. This works because a start tag comes before those of its children, so
 * the owner is already in place.
 */
#include "parser/model_drawing.h"

#include <libxml/xmlreader.h>

#include <charconv>
#include <map>

namespace Quill {

namespace {

// Elements that come in lists carry their position among the siblings of the same name in the
// path, as the model reader writes it.
bool isCounted(const std::string& name) {
  return name == "template" || name == "location" || name == "transition" || name == "label" ||
         name == "nail";
}

// Libxml's strings, released by the reader or by the caller as the call says.
std::string ownedText(xmlChar* value) {
  // Null stands for no value and must be caught here, as a std::string cannot be built from it.
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string trimmed(const std::string& text) {
  // Text of blanks alone gives an empty string; without the test below, substr would throw on
  // npos. For "  P \n" first and last are both 2, so the length is 2 - 2 + 1 = 1.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

class DrawingReader {
public:
  explicit DrawingReader(xmlTextReaderPtr reader) : reader(reader) {}

  void read(ModelDrawing& drawing);

private:
  // One open element. Levels are pushed at a start tag and popped at its end, so the stack mirrors
  // the nesting at the reader's position.
  struct Level {
    std::string name;
    std::string path;
    // How many children of each name have started so far; it goes away with the level, so
    // numbering restarts in every parent.
    std::map<std::string, int32_t> childCounts;
  };

  std::optional<std::string> attribute(const char* name) {
    xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
    // Tested before ownedText, which would turn a missing attribute into an empty one; callers
    // tell the two apart.
    if (value == nullptr) return std::nullopt;
    return ownedText(value);
  }
  // A point needs both coordinates; if one is missing or unreadable there is none, rather than a
  // half-filled one.
  std::optional<DrawingPoint> point() {
    const std::optional<std::string> x = attribute("x");
    const std::optional<std::string> y = attribute("y");
    if (!x || !y) return std::nullopt;
    DrawingPoint p;
    if (!parseInteger(*x, p.x) || !parseInteger(*y, p.y)) return std::nullopt;
    return p;
  }
  // The whole text must be one number in the int32_t range: " +12" gives 12, while "12.5", "12 ",
  // "" and "3000000000" fail.
  static bool parseInteger(const std::string& text, int32_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ') ++first;
    // from_chars takes neither leading blanks nor a plus sign, so both are stepped over first.
    if (first < last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
  }
  // The element's text content; moves the reader past nothing it needs (the children of
  // labels and names are text only).
  std::string content() { return ownedText(xmlTextReaderReadString(reader)); }

  void element(ModelDrawing& drawing, const std::string& name, const std::string& path);

  xmlTextReaderPtr reader;
  std::vector<Level> levels;
};

void DrawingReader::read(ModelDrawing& drawing) {
  // A nameless root level gives the document element a parent: its path becomes "" + "/" + "nta".
  levels.push_back(Level{"", "", {}});
  // Read returns 0 at the end and -1 on a malformed document; both end the loop and keep what was
  // collected.
  while (xmlTextReaderRead(reader) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_END_ELEMENT) {
      if (levels.size() > 1) levels.pop_back();
      continue;
    }
    if (type != XML_READER_TYPE_ELEMENT) continue;
    const char* raw = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
    const std::string name = raw != nullptr ? raw : "";
    // This reference is good only until the push_back below, which may move the levels, so path
    // and count are settled first.
    Level& parent = levels.back();
    std::string path = parent.path + "/" + name;
    // Incremented before use, so positions start at 1: the second template under nta becomes
    // "/nta/template[2]".
    const int32_t position = ++parent.childCounts[name];
    if (isCounted(name)) path += "[" + std::to_string(position) + "]";
    // A tag such as <urgent/> brings no end-element event, so its level has to be popped at the
    // bottom of the loop.
    const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
    levels.push_back(Level{name, path, {}});
    element(drawing, name, path);
    if (empty) levels.pop_back();
  }
}

void DrawingReader::element(ModelDrawing& drawing, const std::string& name,
                            const std::string& path) {
  // levels.back() is the element itself; its parent and grandparent say where it is.
  const size_t depth = levels.size();
  // For a location in a template the levels are root, nta, template, location: depth is 4, the
  // parent is levels[2] and the grandparent levels[1].
  const std::string parent = depth >= 2 ? levels[depth - 2].name : "";
  const std::string grandparent = depth >= 3 ? levels[depth - 3].name : "";
  if (name == "template" && parent == "nta") {
    drawing.templates.push_back(DrawingTemplate{});
    drawing.templates.back().path = path;
    return;
  }
  // An empty grandparent means the document element or a direct child of it, which holds nothing
  // to draw unless it is a template.
  if (drawing.templates.empty() || grandparent == "") return;
  DrawingTemplate& templ = drawing.templates.back();
  if (parent == "template" && grandparent == "nta") {
    if (name == "name") {
      templ.name = trimmed(content());
    } else if (name == "location") {
      DrawingLocation location;
      location.id = attribute("id").value_or("");
      // The location is kept even without a readable position, so its place in the list still
      // matches the document.
      location.at = point();
      location.path = path;
      templ.locations.push_back(std::move(location));
    } else if (name == "init") {
      templ.initial = attribute("ref").value_or("");
    } else if (name == "transition") {
      templ.transitions.push_back(DrawingTransition{});
      templ.transitions.back().path = path;
    }
    return;
  }
  if (grandparent != "template") return;
  if (parent == "location" && !templ.locations.empty()) {
    DrawingLocation& location = templ.locations.back();
    if (name == "name") {
      location.nameAt = point();
      location.name = trimmed(content());
    } else if (name == "label") {
      // content() leaves the reader on the element, so the attributes stay readable after it.
      const std::optional<DrawingPoint> at = point();
      location.labels.push_back(DrawingLabel{attribute("kind").value_or(""), content(), at});
    } else if (name == "urgent") {
      location.urgent = true;
    } else if (name == "committed") {
      location.committed = true;
    }
  } else if (parent == "transition" && !templ.transitions.empty()) {
    DrawingTransition& transition = templ.transitions.back();
    if (name == "source") {
      transition.source = attribute("ref").value_or("");
    } else if (name == "target") {
      transition.target = attribute("ref").value_or("");
    } else if (name == "label") {
      const std::optional<DrawingPoint> at = point();
      transition.labels.push_back(DrawingLabel{attribute("kind").value_or(""), content(), at});
    } else if (name == "nail") {
      // Nails are stored as plain points, so one without readable coordinates is dropped, whereas
      // a label merely loses its position.
      if (const std::optional<DrawingPoint> at = point()) transition.nails.push_back(*at);
    }
  }
}

}  // namespace

ModelDrawing readModelDrawing(std::string_view document) {
  ModelDrawing drawing;
  // libxml takes the size as an int; a longer document yields an empty drawing.
  if (document.size() > static_cast<size_t>(INT32_MAX)) return drawing;
  // CDATA sections arrive as ordinary text, nothing is fetched over the network, and libxml prints
  // no messages of its own.
  xmlTextReaderPtr reader = xmlReaderForMemory(
      document.data(), static_cast<int>(document.size()), "", nullptr,
      XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (reader == nullptr) return drawing;
  DrawingReader(reader).read(drawing);
  // DrawingReader only borrows the reader, so it is released here, once the walk is over.
  xmlFreeTextReader(reader);
  return drawing;
}

}  // namespace Quill
