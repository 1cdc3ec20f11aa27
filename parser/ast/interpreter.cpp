/*
 * Reduces an expression tree to a flat row of 32-bit cells, one for a scalar and several for an
 * array or record, so that indexing and field access become slices of that row. The public
 * evaluate overloads lead to evaluateInto, which recurses over the operands and appends to the
 * caller's vector. An identifier goes through valueOf, which runs prepare over the constants its
 * initialiser names and then compute, where the result enters memo. Memo entries are never
 * cleared, so mappings have to be added before the first evaluation that needs them: a constant
 * that failed for want of one stays failed.
 */
#include "parser/ast/interpreter.h"

#include <algorithm>
#include <set>

#include "parser/ast/system.h"

namespace Quill {

namespace {

// 32-bit arithmetic that wraps instead of overflowing.
int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }

int32_t applyBinary(int32_t kind, int32_t l, int32_t r) {
  const uint32_t ul = static_cast<uint32_t>(l);
  const uint32_t ur = static_cast<uint32_t>(r);
  switch (kind) {
  case PLUS: return wrap(ul + ur);
  case MINUS: return wrap(ul - ur);
  case MULT: return wrap(ul * ur);
  case DIV:
    // The two quotients C++ leaves undefined: a zero divisor, and INT32_MIN / -1, whose result
    // 2147483648 does not fit. They raise the exception instead of wrapping.
    if (r == 0 || (l == INT32_MIN && r == -1)) throw InterpreterException();
    return l / r;
  case MOD:
    if (r == 0 || (l == INT32_MIN && r == -1)) throw InterpreterException();
    return l % r;
  case BIT_AND: return l & r;
  case BIT_OR: return l | r;
  case BIT_XOR: return l ^ r;
  // Only the low five bits of the count are used, which keeps the shift defined: a count of 33
  // shifts by 1, and -1 shifts by 31.
  case BIT_LSHIFT: return wrap(ul << (ur & 31u));
  case BIT_RSHIFT: return l >> (ur & 31u);
  case AND: return (l != 0 && r != 0) ? 1 : 0;
  case OR: return (l != 0 || r != 0) ? 1 : 0;
  case MIN: return std::min(l, r);
  case MAX: return std::max(l, r);
  case LT: return l < r;
  case LE: return l <= r;
  case EQ: return l == r;
  case NEQ: return l != r;
  case GE: return l >= r;
  case GT: return l > r;
  default: throw InterpreterException();
  }
}

// Relies on the operator codes being contiguous from PLUS to MAX and from LT to GT. A code inside
// those spans that applyBinary does not handle still ends in its default branch and throws.
bool isBinaryOperator(int32_t kind) {
  return (kind >= PLUS && kind <= MAX) || (kind >= LT && kind <= GT);
}

}  // namespace

Interpreter::Interpreter(const valuation_t& initial) : valuation(initial) {}

int32_t Interpreter::evaluate(const expression_t& e) {
  std::vector<int32_t> values;
  evaluate(e, values);
  if (values.empty()) throw InterpreterException();
  return values.front();
}

void Interpreter::evaluate(const expression_t& e, std::vector<int32_t>& out) {
  evaluateInto(e, out);
}

// The bounds are not compared, so a declaration such as 5..2 gives an empty range_t rather than an
// exception.
range_t Interpreter::evaluate(const std::pair<expression_t, expression_t>& range) {
  const int32_t lower = evaluate(range.first);
  const int32_t upper = evaluate(range.second);
  return range_t(lower, upper);
}

int32_t Interpreter::sizeOf(const type_t& type) {
  if (type.is(type_t::CHANNEL) || type.is(type_t::CLOCK) || type.is(type_t::INT) ||
      type.is(type_t::BOOL) || type.is(type_t::LOCATION)) {
    return 1;
  }
  if (type.is(type_t::ARRAY)) {
    const int32_t size = evaluateOne(type.getArraySize());
    if (size <= 0) throw InterpreterException();
    // Multiplied in 64 bits because two 32-bit factors can exceed INT32_MAX. Four elements of a
    // three-cell record give 12 cells.
    const int64_t cells = int64_t{size} * sizeOf(type.getSub());
    if (cells > INT32_MAX) throw InterpreterException();
    return static_cast<int32_t>(cells);
  }
  if (type.is(type_t::RECORD) || type.is(type_t::PROCESS)) {
    const frame_t fields = type.getFrame();
    int64_t cells = 0;
    for (int32_t i = 0; i < fields.getSize(); ++i) cells += sizeOf(fields[i].getType());
    if (cells > INT32_MAX) throw InterpreterException();
    return static_cast<int32_t>(cells);
  }
  return 0;
}

// For places that need a scalar: unlike evaluate, which takes the first of several values, this
// rejects a result of two or more cells.
int32_t Interpreter::evaluateOne(const expression_t& e) {
  std::vector<int32_t> values;
  evaluateInto(e, values);
  if (values.size() != 1) throw InterpreterException();
  return values.front();
}

const std::vector<int32_t>& Interpreter::valueOf(const symbol_t& symbol) {
  // Tested before memo is indexed, so that unmapped symbols leave no entries behind.
  if (valuation.find(symbol) == valuation.end()) throw InterpreterException();
  const Memo& entry = memo[symbol];
  // A busy entry means the symbol's own initialiser led back here, as with a = b and b = a;
  // throwing ends the cycle.
  if (entry.failed || entry.busy) throw InterpreterException();
  if (!entry.cells.empty()) return entry.cells;
  prepare(symbol);
  return compute(symbol);
}

void Interpreter::prepare(const symbol_t& root) {
  // Depth first over the symbols that the initialisers name, with an explicit stack; each
  // symbol is computed after the ones its initialiser names, so that computing it nests
  // no further evaluation of symbols, however long a chain of constants is.
  struct Pending {
    symbol_t symbol;
    bool expanded;
  };
  std::vector<Pending> stack{{root, false}};
  // Keeps a symbol from being stacked twice, which also ends the walk when initialisers name each
  // other in a ring.
  std::set<symbol_t> onStack{root};
  std::vector<expression_t> walk;
  while (!stack.empty()) {
    // Second visit: everything pushed above this symbol has been handled, so it can be computed
    // now.
    if (stack.back().expanded) {
      const symbol_t done = stack.back().symbol;
      stack.pop_back();
      onStack.erase(done);
      if (done == root) continue;  // the caller computes it
      try {
        compute(done);
      } catch (const InterpreterException&) {
        // remembered as failed; the symbol that needs it fails in its turn
      }
      continue;
    }
    stack.back().expanded = true;
    // Copied, because the push_back below may reallocate the stack and invalidate references into
    // it.
    const symbol_t current = stack.back().symbol;
    walk.assign(1, valuation.find(current)->second);
    while (!walk.empty()) {
      const expression_t e = std::move(walk.back());
      walk.pop_back();
      if (e.empty()) continue;
      if (e.getKind() == IDENTIFIER) {
        const symbol_t named = e.getIdentifierSymbol();
        if (valuation.count(named) == 0 || onStack.count(named) > 0) continue;
        const Memo& entry = memo[named];
        if (entry.busy || entry.failed || !entry.cells.empty()) continue;
        stack.push_back({named, false});
        onStack.insert(named);
      }
      for (uint32_t i = 0; i < e.getSize(); ++i) walk.push_back(e[i]);
    }
  }
}

const std::vector<int32_t>& Interpreter::compute(const symbol_t& symbol) {
  // Map nodes never move, so the entry stays valid while the evaluation adds others.
  Memo& entry = memo[symbol];
  if (entry.failed || entry.busy) throw InterpreterException();
  if (!entry.cells.empty()) return entry.cells;
  entry.busy = true;
  try {
    evaluateInto(valuation.find(symbol)->second, entry.cells);
  } catch (...) {
    // Partial cells must go, since a non-empty vector is what marks an entry as computed. The
    // failed flag makes later uses throw at once instead of evaluating again.
    entry.busy = false;
    entry.failed = true;
    entry.cells.clear();
    throw;
  }
  entry.busy = false;
  // An initialiser without values, such as an empty LIST, counts as failed, because empty cells
  // would otherwise read as not yet computed.
  if (entry.cells.empty()) {
    entry.failed = true;
    throw InterpreterException();
  }
  return entry.cells;
}

void Interpreter::evaluateInto(const expression_t& e, std::vector<int32_t>& out) {
  if (e.empty()) throw InterpreterException();
  if (depth >= MAX_EVALUATION_DEPTH) throw InterpreterException();
  // The destructor lowers the count on every exit, exceptions included, so a failed evaluation
  // does not use up depth for the next one.
  struct Level {
    uint32_t& depth;
    explicit Level(uint32_t& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(depth);

  const int32_t kind = e.getKind();
  // Both operands are evaluated before the operator is applied, also for AND and OR, so 0 AND 1/0
  // throws. INLINEIF below evaluates just the branch it selects.
  if (isBinaryOperator(kind)) {
    const int32_t l = evaluateOne(e[0]);
    const int32_t r = evaluateOne(e[1]);
    out.push_back(applyBinary(kind, l, r));
    return;
  }
  switch (kind) {
  case CONST_VALUE: out.push_back(e.getValue()); return;
  case IDENTIFIER: {
    const std::vector<int32_t>& cells = valueOf(e.getIdentifierSymbol());
    out.insert(out.end(), cells.begin(), cells.end());
    return;
  }
  case NOT: out.push_back(evaluateOne(e[0]) == 0 ? 1 : 0); return;
  case UNARY_MINUS: out.push_back(wrap(0u - static_cast<uint32_t>(evaluateOne(e[0])))); return;
  case INLINEIF: evaluateInto(evaluateOne(e[0]) != 0 ? e[1] : e[2], out); return;
  case LIST:
    for (uint32_t i = 0; i < e.getSize(); ++i) evaluateInto(e[i], out);
    return;
  case ARRAY_ACCESS: {
    const type_t arrayType = e[0].getType();
    if (!arrayType.is(type_t::ARRAY)) throw InterpreterException();
    const int32_t n = evaluateOne(arrayType.getArraySize());
    const int32_t cells = sizeOf(arrayType.getSub());
    std::vector<int32_t> array;
    evaluateInto(e[0], array);
    // The cell count must match the declared type exactly, or the slice below could run past the
    // end, for instance when an initialiser lists too few elements.
    if (n <= 0 || int64_t{n} * cells != static_cast<int64_t>(array.size())) {
      throw InterpreterException();
    }
    const int32_t index = evaluateOne(e[1]);
    if (index < 0 || index >= n) throw InterpreterException();
    // With 3 elements of 2 cells each, index 1 copies cells 2 and 3.
    const auto first = array.begin() + int64_t{index} * cells;
    out.insert(out.end(), first, first + cells);
    return;
  }
  case DOT: {
    const type_t recordType = e[0].getType();
    const frame_t fields = recordType.getFrame();
    const int32_t field = e.getValue();
    if (!(recordType.is(type_t::RECORD) || recordType.is(type_t::PROCESS)) || field < 0 ||
        field >= fields.getSize()) {
      throw InterpreterException();
    }
    std::vector<int32_t> record;
    evaluateInto(e[0], record);
    if (static_cast<int64_t>(record.size()) != sizeOf(recordType)) throw InterpreterException();
    int64_t offset = 0;
    // The field starts after the cells of the fields before it: with sizes 1, 3 and 1, field 2
    // starts at cell 4. The size check above keeps the slice inside the record.
    for (int32_t i = 0; i < field; ++i) offset += sizeOf(fields[i].getType());
    const int32_t cells = sizeOf(fields[field].getType());
    out.insert(out.end(), record.begin() + offset, record.begin() + offset + cells);
    return;
  }
  default: throw InterpreterException();
  }
}

}  // namespace Quill
