// Checks of declared types (ranges and array sizes must be constant and sensible) and of
// initialisers against the type they initialise. A checked initialiser is rebuilt in the shape
// of its type: one element per array cell, record fields in declaration order.
#include "parser/type_checker.h"

#include <cstring>
#include <vector>

#include "parser/type_rules.h"

namespace Quill {

namespace {

// The designated field name of element i of an initialiser list, or "".
std::string elementName(const expression_t& list, uint32_t i) {
  // The names come from the frame of the list's own type, not from the type being initialised. A
  // list without a record type, or an index past its frame, counts as unnamed.
  const frame_t names = list.getType().getFrame();
  if (!list.getType().is(type_t::RECORD) || static_cast<int32_t>(i) >= names.getSize()) return {};
  return names[static_cast<int32_t>(i)].getName();
}

}  // namespace

InitialiserException::InitialiserException(const expression_t& e, const char* text)
    : expression(e) {
  std::strncpy(message, text, sizeof(message) - 1);
  // strncpy writes no terminator when the text fills the space it is given, so the last byte is
  // set by hand. Longer texts are cut off.
  message[sizeof(message) - 1] = '\0';
}

// inRecord turns true when the walk enters a record and is passed on through arrays, so an array
// inside a record obeys the stricter rule as well.
void TypeChecker::checkType(const type_t& type, bool inRecord) {
  if (type.is(type_t::INT) && hasRange(type)) {
    const auto bounds = type.getRange();
    checkConstantInteger(bounds.first);
    checkConstantInteger(bounds.second);
    try {
      const range_t range = constants().evaluate(bounds);
      // [3,2] is reported on both bounds, while [2,2] is a valid range with one value.
      if (range.upper < range.lower) {
        handleError(bounds.first, "Invalid integer range");
        handleError(bounds.second, "Invalid integer range");
      }
    } catch (const InterpreterException&) {
      // Bounds without a constant value are accepted outside records, where they may depend on
      // template parameters.
      if (inRecord) {
        handleError(bounds.first, "Parameterised types not allowed in records.");
        handleError(bounds.second, "Parameterised types not allowed in records.");
      }
    }
  } else if (type.is(type_t::ARRAY)) {
    const expression_t size = type.getArraySize();
    checkConstantInteger(size);
    // The element type is checked whether or not the size has a constant value.
    checkType(type.getSub(), inRecord);
    try {
      if (constants().evaluate(size) < 1) handleError(size, "Invalid array size");
    } catch (const InterpreterException&) {
      if (inRecord) handleError(size, "Parameterised types not allowed in records.");
    }
  } else if (type.is(type_t::RECORD)) {
    const frame_t fields = type.getFrame();
    for (int32_t i = 0; i < fields.getSize(); ++i) checkType(fields[i].getType(), true);
  }
}

// Most mismatches are thrown as InitialiserException, which abandons the whole initialiser, nested
// levels included; the callers report it at the expression it carries. On success the result
// replaces the original initialiser.
expression_t TypeChecker::checkInitialiser(const type_t& type, const expression_t& init) {
  if (type.is(type_t::ARRAY)) {
    if (init.getKind() != LIST) throw InitialiserException(init, "Invalid array initialiser");
    int32_t size = 0;
    try {
      size = constants().evaluate(type.getArraySize());
    } catch (const InterpreterException&) {
      throw InitialiserException(init, "Arrays with parameterized size cannot have an initialiser");
    }
    // Both sides are compared as signed 64-bit values. In unsigned arithmetic a size of -1 would
    // become a huge limit and no list would be too long.
    if (static_cast<int64_t>(init.getSize()) > size) {
      throw InitialiserException(init, "Excess elements in array initialiser");
    }
    std::vector<expression_t> checked;
    for (uint32_t i = 0; i < init.getSize(); ++i) {
      if (!elementName(init, i).empty()) {
        throw InitialiserException(init[i], "Unknown field specified in initialiser");
      }
      checked.push_back(checkInitialiser(type.getSub(), init[i]));
    }
    // Tested after the elements, so a bad element is reported in preference to a short list.
    if (static_cast<int64_t>(init.getSize()) < size) {
      throw InitialiserException(init, "Missing fields in initialiser");
    }
    return expression_t::createNary(init.getPosition(), LIST, checked, type);
  }
  if (type.is(type_t::BOOL)) {
    if (!isInteger(init)) throw InitialiserException(init, "Invalid initialiser");
    return init;
  }
  if (type.is(type_t::INT)) {
    if (!isInteger(init)) throw InitialiserException(init, "Invalid initialiser");
    if (!hasRange(type)) return init;
    // The verdict is kept in a flag and thrown after the try block, whose handler is meant for
    // values that cannot be evaluated.
    bool outside = false;
    try {
      const int32_t value = constants().evaluate(init);
      outside = !constants().evaluate(type.getRange()).contains(value);
    } catch (const InterpreterException&) {
      // not constant: accepted
    }
    if (outside) throw InitialiserException(init, "Initialiser is out of range");
    return init;
  }
  if (type.is(type_t::RECORD)) {
    const frame_t fields = type.getFrame();
    // A complete record value, such as another variable with the same frame, is taken as it is;
    // otherwise a list is required.
    if (init.getType().is(type_t::RECORD) && init.getType().getFrame() == fields) return init;
    if (init.getKind() != LIST) throw InitialiserException(init, "Invalid initialiser for struct");
    std::vector<expression_t> slots(static_cast<size_t>(fields.getSize()));
    // The cursor is the field the next unnamed element fills, and a name moves it. For fields a,
    // b, c the list {b: 1, 2, a: 3} fills slots 1, 2 and 0, so the result reads 3, 1, 2.
    int32_t cursor = 0;
    for (uint32_t i = 0; i < init.getSize(); ++i) {
      const std::string name = elementName(init, i);
      if (!name.empty()) {
        cursor = fields.getIndexOf(name);
        if (cursor == -1) {
          handleError(init[i], "Unknown field");
          break;
        }
      }
      // An unnamed element after the last field lands here: with three fields, the element after c
      // has cursor 3.
      if (cursor >= fields.getSize()) {
        handleError(init[i], "Excess elements in intialiser");
        break;
      }
      if (!slots[static_cast<size_t>(cursor)].empty()) {
        // The first value is kept and the cursor still advances, so the elements that follow are
        // matched as usual.
        handleError(init[i], "Multiple initialisers for field");
      } else {
        slots[static_cast<size_t>(cursor)] = checkInitialiser(fields[cursor].getType(), init[i]);
      }
      ++cursor;
    }
    for (const expression_t& slot : slots) {
      // This also catches the fields left empty when the loop above stopped early, so such a list
      // gets a second report.
      if (slot.empty()) throw InitialiserException(init, "Incomplete initialiser");
    }
    return expression_t::createNary(init.getPosition(), LIST, slots, type);
  }
  // Types without a rule above get their initialiser back unchanged.
  return init;
}

}  // namespace Quill
