/*
 * Builds, inspects, compares and prints the nodes behind expression_t handles. The create
 * functions pass through make, which computes the depth and fixes the operand list; afterwards
 * callers can set only value and type, and a change shows through each handle to the node. The
 * getters give defaults for an empty handle, while the setters and operator[] assert instead.
 * Printing is split in two: describe lays out one node as pieces, with parentheses chosen by
 * getPrecedence, and print expands the pieces. Comparison, printing and the search for an l-value
 * symbol use loops, not recursion.
 */
#include "parser/ast/expression.h"

#include <cassert>
#include <ostream>
#include <utility>

#include "parser/ast/record_release.h"

namespace Quill {

// The shared node. The meaning of `value` depends on the kind: the number of a constant, the field
// index of a DOT, the direction of a SYNC, the operand count of a LIST or FUNCALL, and 0 at
// creation for the others. `symbol` is set for identifiers only.
struct ExpressionData {
  position_t position;
  int32_t kind = 0;
  int32_t value = 0;
  uint32_t depth = 1;
  symbol_t symbol;
  type_t type;
  std::vector<expression_t> operands;

  // Members that own other records are handed over before they are destroyed in the usual way;
  // letting the vector destroy its operands directly would nest destructor calls for each level of
  // the tree.
  ~ExpressionData() {
    for (expression_t& operand : operands) RecordRelease::defer(operand);
    RecordRelease::defer(symbol);
    RecordRelease::defer(type);
    RecordRelease::drain();
  }
};

namespace {

// Text between (or around) the operands of the operators.
const char* operatorText(int32_t kind, bool oldSyntax) {
  switch (kind) {
  case PLUS: return " + ";
  case MINUS: return " - ";
  case MULT: return " * ";
  case DIV: return " / ";
  case MOD: return " % ";
  case BIT_AND: return " & ";
  case BIT_OR: return " | ";
  case BIT_XOR: return " ^ ";
  case BIT_LSHIFT: return " << ";
  case BIT_RSHIFT: return " >> ";
  case AND: return " && ";
  case OR: return " || ";
  case MIN: return " <? ";
  case MAX: return " >? ";
  case LT: return " < ";
  case LE: return " <= ";
  case EQ: return " == ";
  case NEQ: return " != ";
  case GE: return " >= ";
  case GT: return " > ";
  case ASSIGN: return oldSyntax ? " := " : " = ";
  case ASSPLUS: return " += ";
  case ASSMINUS: return " -= ";
  case ASSDIV: return " /= ";
  case ASSMOD: return " %= ";
  case ASSMULT: return " *= ";
  case ASSAND: return " &= ";
  case ASSOR: return " |= ";
  case ASSXOR: return " ^= ";
  case ASSLSHIFT: return " <<= ";
  case ASSRSHIFT: return " >>= ";
  case COMMA: return ", ";
  default: return nullptr;
  }
}

// An empty operand prints as `null` and ranks with the leaves, so it gets no parentheses.
int32_t precedenceOf(const expression_t& e) { return e.empty() ? 110 : getPrecedence(e.getKind()); }

// Lays out one node as texts and operands, with the parentheses its operands need.
template <typename Text, typename Operand>
void describe(const ExpressionData& node, bool oldSyntax, Text text, Operand operand) {
  const int32_t kind = node.kind;
  const int32_t precedence = getPrecedence(kind);
  // Operands are passed on as elements of this vector, not through operator[], which returns a
  // temporary: print keeps their addresses until they are printed.
  const std::vector<expression_t>& ops = node.operands;
  if (const char* between = operatorText(kind, oldSyntax); between && ops.size() == 2) {
    // At equal precedence only the right operand gets parentheses. With MINUS at 70 on both
    // levels, a - (b - c) keeps them and (a - b) - c prints as `a - b - c`, which groups to the
    // left again.
    operand(ops[0], precedenceOf(ops[0]) < precedence);
    text(between);
    operand(ops[1], precedenceOf(ops[1]) <= precedence);
    return;
  }
  switch (kind) {
  case IDENTIFIER: text(node.symbol.getName()); return;
  case CONST_VALUE: text(std::to_string(node.value)); return;
  case DEADLOCK: text("deadlock"); return;
  case NOT:
  case UNARY_MINUS:
  case PREINCREMENT:
  case PREDECREMENT:
    if (ops.size() != 1) break;
    text(kind == NOT ? "!" : kind == UNARY_MINUS ? "-" : kind == PREINCREMENT ? "++" : "--");
    operand(ops[0], precedenceOf(ops[0]) < precedence);
    return;
  case RATE:
  case POSTINCREMENT:
  case POSTDECREMENT:
    if (ops.size() != 1) break;
    operand(ops[0], precedenceOf(ops[0]) < precedence);
    text(kind == RATE ? "'" : kind == POSTINCREMENT ? "++" : "--");
    return;
  case ARRAY_ACCESS:
    if (ops.size() != 2) break;
    operand(ops[0], precedenceOf(ops[0]) < precedence);
    text("[");
    operand(ops[1], false);
    text("]");
    return;
  case DOT: {
    if (ops.size() != 1) break;
    operand(ops[0], precedenceOf(ops[0]) < precedence);
    std::string field = ".";
    const type_t recordType = ops[0].getType();
    // The frame is read here only for records and processes. With an unknown field, index -1, just
    // the dot is printed after the operand.
    if (recordType.is(type_t::RECORD) || recordType.is(type_t::PROCESS)) {
      const frame_t fields = recordType.getFrame();
      if (node.value >= 0 && node.value < fields.getSize()) field += fields[node.value].getName();
    }
    text(std::move(field));
    return;
  }
  case INLINEIF:
    if (ops.size() != 3) break;
    // A conditional used as the condition needs parentheses, since 15 <= 15; one in a branch does
    // not, so a ? b : (c ? d : e) loses them and still reads the same.
    operand(ops[0], precedenceOf(ops[0]) <= precedence);
    text(" ? ");
    operand(ops[1], precedenceOf(ops[1]) < precedence);
    text(" : ");
    operand(ops[2], precedenceOf(ops[2]) < precedence);
    return;
  case SYNC:
    if (ops.size() != 1) break;
    operand(ops[0], false);
    text(node.value == 1 ? "!" : "?");
    return;
  case LIST:
    for (size_t i = 0; i < ops.size(); ++i) {
      if (i > 0) text(", ");
      operand(ops[i], false);
    }
    return;
  case FUNCALL:
    if (ops.empty()) break;
    operand(ops[0], false);
    text("(");
    for (size_t i = 1; i < ops.size(); ++i) {
      if (i > 1) text(", ");
      operand(ops[i], false);
    }
    text(")");
    return;
  default: break;
  }
  // Codes without a source form, and nodes built with a wrong operand count.
  text("unknown");
}

}  // namespace

// Higher numbers bind tighter, and only their order matters to the printer: with MULT at 80 and
// PLUS at 70, (a + b) * c needs parentheses and a * b + c does not.
int32_t getPrecedence(int32_t kind) {
  switch (kind) {
  case PLUS:
  case MINUS: return 70;
  case MULT:
  case DIV:
  case MOD: return 80;
  case BIT_AND: return 37;
  case BIT_OR: return 30;
  case BIT_XOR: return 35;
  case BIT_LSHIFT:
  case BIT_RSHIFT: return 60;
  case AND: return 25;
  case OR: return 20;
  case MIN:
  case MAX: return 55;
  case RATE: return 100;
  case LT:
  case LE:
  case GE:
  case GT: return 50;
  case EQ:
  case NEQ: return 40;
  case NOT: return 90;
  case EF:
  case EG:
  case AF:
  case AG:
  case LEADSTO: return -1;
  case IDENTIFIER:
  case CONST_VALUE: return 110;
  case ARRAY_ACCESS:
  case POSTINCREMENT:
  case PREINCREMENT:
  case POSTDECREMENT:
  case PREDECREMENT: return 100;
  case UNARY_MINUS: return 90;
  case LIST: return -1;
  case DOT: return 100;
  case INLINEIF: return 15;
  case COMMA: return 5;
  case SYNC: return 0;
  case DEADLOCK:
  case FUNCALL: return 110;
  default: return isAssignmentKind(kind) ? 10 : 0;
  }
}

expression_t expression_t::make(position_t position, int32_t kind, int32_t value,
                                std::vector<expression_t> operands, const type_t& type) {
  auto node = std::make_shared<ExpressionData>();
  node->position = position;
  node->kind = kind;
  node->value = value;
  node->type = type;
  // A leaf gets depth 1 because nothing raises `deepest`; for (a + b) * c the sum has depth 2 and
  // the product 3.
  uint32_t deepest = 0;
  for (const expression_t& operand : operands) {
    if (operand.getDepth() > deepest) deepest = operand.getDepth();
  }
  node->depth = deepest + 1;
  node->operands = std::move(operands);
  return expression_t(std::move(node));
}

expression_t expression_t::createConstant(position_t position, int32_t value) {
  return make(position, CONST_VALUE, value, {}, type_t::INT);
}

expression_t expression_t::createIdentifier(position_t position, const symbol_t& symbol) {
  expression_t e =
      make(position, IDENTIFIER, 0, {}, symbol.empty() ? type_t::UNKNOWN : symbol.getType());
  // make takes no symbol, so it is filled in here, before the handle is returned and can be
  // shared.
  e.data->symbol = symbol;
  return e;
}

expression_t expression_t::createUnary(position_t position, int32_t kind,
                                       const expression_t& operand, const type_t& type) {
  return make(position, kind, 0, {operand}, type);
}

expression_t expression_t::createBinary(position_t position, int32_t kind, const expression_t& left,
                                        const expression_t& right, const type_t& type) {
  return make(position, kind, 0, {left, right}, type);
}

expression_t expression_t::createTernary(position_t position, int32_t kind,
                                         const expression_t& first, const expression_t& second,
                                         const expression_t& third, const type_t& type) {
  return make(position, kind, 0, {first, second, third}, type);
}

expression_t expression_t::createDot(position_t position, const expression_t& record, int32_t index,
                                     const type_t& type) {
  return make(position, DOT, index, {record}, type);
}

expression_t expression_t::createSync(position_t position, int32_t direction,
                                      const expression_t& channel) {
  return make(position, SYNC, direction, {channel}, type_t::UNKNOWN);
}

expression_t expression_t::createNary(position_t position, int32_t kind,
                                      const std::vector<expression_t>& operands,
                                      const type_t& type) {
  assert((kind == LIST || kind == FUNCALL) && "n-ary nodes are lists and calls");
  return make(position, kind, static_cast<int32_t>(operands.size()), operands, type);
}

expression_t expression_t::createDeadlock(position_t position) {
  return make(position, DEADLOCK, 0, {}, type_t::CONSTRAINT);
}

// An empty expression reports kind 0, which is also the code of PLUS, so callers that must tell
// them apart test empty() first.
int32_t expression_t::getKind() const { return data ? data->kind : 0; }
int32_t expression_t::getValue() const { return data ? data->value : 0; }
void expression_t::setValue(int32_t value) {
  assert(data && "setValue on an empty expression");
  data->value = value;
}
position_t expression_t::getPosition() const { return data ? data->position : position_t(); }
type_t expression_t::getType() const { return data ? data->type : type_t(); }
void expression_t::setType(const type_t& type) {
  assert(data && "setType on an empty expression");
  data->type = type;
}
symbol_t expression_t::getIdentifierSymbol() const { return data ? data->symbol : symbol_t(); }
uint32_t expression_t::getSize() const {
  return data ? static_cast<uint32_t>(data->operands.size()) : 0;
}
expression_t expression_t::operator[](uint32_t index) const {
  // The caller must keep the index below getSize(); an empty handle has size 0, so no index is
  // valid for it.
  assert(index < getSize() && "operand index out of range");
  return data->operands[index];
}
uint32_t expression_t::getDepth() const { return data ? data->depth : 1; }

// Follows the operand that carries the l-value until an identifier or a field is reached: a[i][j]
// steps to a[i], then to a, and gives a. A walk that ends elsewhere, such as at a constant or a
// call, gives an empty symbol.
symbol_t expression_t::getSymbol() const {
  expression_t e = *this;
  while (!e.empty()) {
    const int32_t kind = e.getKind();
    if (kind == IDENTIFIER) return e.data->symbol;
    if (kind == ARRAY_ACCESS || kind == PREINCREMENT || kind == PREDECREMENT ||
        isAssignmentKind(kind) || kind == SYNC) {
      e = e.data->operands[0];
    } else if (kind == INLINEIF || kind == COMMA) {
      e = e.data->operands[1];
    } else if (kind == DOT) {
      // The field is a symbol of the record type's frame, so r.f gives f, not r, and the walk ends
      // here.
      const frame_t fields = e.data->operands[0].getType().getFrame();
      const int32_t index = e.getValue();
      if (index < 0 || index >= fields.getSize()) return symbol_t();
      return fields[index];
    } else {
      return symbol_t();
    }
  }
  return symbol_t();
}

// Positions and types are left out, so a + b written at two places compares equal when the symbols
// are the same. Operands are paired by place: a + b differs from b + a.
bool expression_t::equal(const expression_t& other) const {
  // An explicit work list keeps deep trees off the call stack.
  std::vector<std::pair<const ExpressionData*, const ExpressionData*>> work{
      {data.get(), other.data.get()}};
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    // Handles to one node need no descent, and two empty operands also pass here, so the next test
    // sees at most one null.
    if (a == b) continue;
    if (!a || !b) return false;
    if (a->kind != b->kind || a->value != b->value || !(a->symbol == b->symbol) ||
        a->operands.size() != b->operands.size()) {
      return false;
    }
    for (size_t i = 0; i < a->operands.size(); ++i) {
      work.emplace_back(a->operands[i].data.get(), b->operands[i].data.get());
    }
  }
  return true;
}

void expression_t::print(std::string& out, bool oldSyntax) const {
  // The printer works through an explicit stack of pieces, each a text or an expression
  // still to print, so that trees of any depth print without deep recursion.
  struct Piece {
    const expression_t* expression;  // null: append text
    std::string text;
  };
  std::vector<Piece> stack{{this, {}}};
  std::vector<Piece> pieces;  // one node's pieces, in order
  auto text = [&pieces](std::string t) { pieces.push_back({nullptr, std::move(t)}); };
  auto operand = [&pieces](const expression_t& e, bool parenthesise) {
    if (parenthesise) pieces.push_back({nullptr, "("});
    pieces.push_back({&e, {}});
    if (parenthesise) pieces.push_back({nullptr, ")"});
  };
  while (!stack.empty()) {
    Piece piece = std::move(stack.back());
    stack.pop_back();
    if (!piece.expression) {
      out += piece.text;
      continue;
    }
    const ExpressionData* node = piece.expression->data.get();
    if (!node) {
      out += "null";
      continue;
    }
    // The two lambdas append to this buffer, so it must be emptied before the next node is laid
    // out.
    pieces.clear();
    describe(*node, oldSyntax, text, operand);
    // Pushing in reverse puts the first piece on top. For a + b * c the pieces are a, the plus
    // sign and the product; the product is pushed first and a last, so a is printed first.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) stack.push_back(std::move(*it));
  }
}

std::string expression_t::toString(bool oldSyntax) const {
  std::string out;
  print(out, oldSyntax);
  return out;
}

std::ostream& operator<<(std::ostream& out, const expression_t& expression) {
  return out << expression.toString();
}

}  // namespace Quill
