// Expression trees of the parsed model. An expression_t is a handle to a shared, counted
// node whose operand count is fixed when it is made; handles compare by node identity.
// Every node knows its depth, so builders can refuse trees that recursive walks could not
// follow; releasing a tree does not recurse.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "parser/ast/position.h"
#include "parser/ast/symbols.h"

namespace Quill {

// Expression kinds. Codes below 512 are operators and double as the operator codes of the
// builder callbacks; the quantifier codes 60 to 64 are passed to property callbacks only and
// never stored in nodes.
// clang-format off
enum kind_t : int32_t {
  PLUS = 0, MINUS = 1, MULT = 2, DIV = 3, MOD = 4,
  BIT_AND = 5, BIT_OR = 6, BIT_XOR = 7, BIT_LSHIFT = 8, BIT_RSHIFT = 9,
  AND = 10, OR = 11, MIN = 12, MAX = 13, RATE = 14,
  LT = 20, LE = 21, EQ = 22, NEQ = 23, GE = 24, GT = 25,
  NOT = 30,
  ASSIGN = 40, ASSPLUS = 41, ASSMINUS = 42, ASSDIV = 43, ASSMOD = 44, ASSMULT = 45,
  ASSAND = 46, ASSOR = 47, ASSXOR = 48, ASSLSHIFT = 49, ASSRSHIFT = 50,
  EF = 60, EG = 61, AF = 62, AG = 63, LEADSTO = 64,
  IDENTIFIER = 512, CONST_VALUE = 513, ARRAY_ACCESS = 514,
  POSTINCREMENT = 515, PREINCREMENT = 516, POSTDECREMENT = 517, PREDECREMENT = 518,
  UNARY_MINUS = 519, LIST = 520, DOT = 521, INLINEIF = 522, COMMA = 523,
  SYNC = 525, DEADLOCK = 526, FUNCALL = 527
};
// clang-format on

// `=` and the compound assignments `+=` to `>>=`.
inline bool isAssignmentKind(int32_t kind) { return kind >= ASSIGN && kind <= ASSRSHIFT; }
// The four increment and decrement operators, prefix or postfix.
inline bool isIncrementKind(int32_t kind) { return kind >= POSTINCREMENT && kind <= PREDECREMENT; }

struct ExpressionData;

class expression_t {
public:
  expression_t() = default;

  bool empty() const { return !data; }
  bool operator==(const expression_t& other) const { return data == other.data; }
  bool operator<(const expression_t& other) const { return data < other.data; }

  // Constructors. The position comes first, as in the source it describes.
  static expression_t createConstant(position_t position, int32_t value);
  // Typed with the symbol's type, or UNKNOWN for an empty symbol.
  static expression_t createIdentifier(position_t position, const symbol_t& symbol);
  static expression_t createUnary(position_t position, int32_t kind, const expression_t& operand,
                                  const type_t& type);
  static expression_t createBinary(position_t position, int32_t kind, const expression_t& left,
                                   const expression_t& right, const type_t& type);
  static expression_t createTernary(position_t position, int32_t kind, const expression_t& first,
                                    const expression_t& second, const expression_t& third,
                                    const type_t& type);
  // Kind DOT; the value is the field index (-1 when the field is unknown).
  static expression_t createDot(position_t position, const expression_t& record, int32_t index,
                                const type_t& type);
  // Kind SYNC; direction 1 for "!", 0 for "?".
  static expression_t createSync(position_t position, int32_t direction,
                                 const expression_t& channel);
  // Kinds LIST and FUNCALL; the value is the number of operands.
  static expression_t createNary(position_t position, int32_t kind,
                                 const std::vector<expression_t>& operands, const type_t& type);
  // Kind DEADLOCK. The predicate depends on the zone, so it is typed as a clock constraint:
  // properties negate it and combine it with other constraints ("A[] not deadlock").
  static expression_t createDeadlock(position_t position);

  int32_t getKind() const;
  int32_t getValue() const;
  void setValue(int32_t value);
  position_t getPosition() const;
  type_t getType() const;
  void setType(const type_t& type);
  // The symbol of an IDENTIFIER node as stored; see getSymbol for the l-value symbol.
  symbol_t getIdentifierSymbol() const;
  uint32_t getSize() const;
  expression_t operator[](uint32_t index) const;
  // 1 for a leaf; empty operands count as leaves.
  uint32_t getDepth() const;

  // The symbol the expression denotes as an l-value, or an empty symbol.
  symbol_t getSymbol() const;
  // Same node, or same kind, value, symbol and operands, compared structurally.
  bool equal(const expression_t& other) const;
  // Prints the expression with the fewest parentheses that keep its structure; oldSyntax
  // prints assignments with ":=". An empty expression prints as "null".
  std::string toString(bool oldSyntax = false) const;

private:
  explicit expression_t(std::shared_ptr<ExpressionData> node) : data(std::move(node)) {}
  static expression_t make(position_t position, int32_t kind, int32_t value,
                           std::vector<expression_t> operands, const type_t& type);
  void print(std::string& out, bool oldSyntax) const;
  friend struct ExpressionData;
  friend struct RecordRelease;
  std::shared_ptr<ExpressionData> data;
};

std::ostream& operator<<(std::ostream& out, const expression_t& expression);

// Printing precedence of a kind (110 for leaves, -1 for lists and quantifiers).
int32_t getPrecedence(int32_t kind);

}  // namespace Quill
