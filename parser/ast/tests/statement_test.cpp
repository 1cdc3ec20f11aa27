/*
 * Checks that the base visitor walks nested statements in source order and returns the result of
 * the last one, and that a block gives up its statements from the end. Leaves are expression
 * statements holding a constant, whose value serves as a label.
 */
#include "parser/ast/statement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quill {
namespace {

position_t nowhere;

std::unique_ptr<Statement> leaf(int32_t value) {
  return std::make_unique<ExprStatement>(expression_t::createConstant(nowhere, value));
}

// Numbers the leaves it meets, in order, and returns each leaf's number.
class LeafOrder : public AbstractStatementVisitor {
public:
  // Any other statement that arrives here is noted as "-" and returns -1, which tells it apart
  // from the leaves.
  int32_t visitStatement(Statement* stat) override {
    const auto* e = dynamic_cast<ExprStatement*>(stat);
    order += e ? std::to_string(e->expr.getValue()) : "-";
    return e ? e->expr.getValue() : -1;
  }
  std::string order;
};

TEST(AbstractStatementVisitor, WalksEveryBranchAndReturnsTheLastResult) {
  // { 1; if (c) 2; if (c) 3; else 4; while (c) 5; { } ; return; }
  const frame_t scope = frame_t::createFrame();
  BlockStatement body(scope);
  body.push(leaf(1));
  const expression_t c = expression_t::createConstant(nowhere, 1);
  body.push(std::make_unique<IfStatement>(c, leaf(2), nullptr));
  body.push(std::make_unique<IfStatement>(c, leaf(3), leaf(4)));
  body.push(std::make_unique<WhileStatement>(c, leaf(5)));
  body.push(std::make_unique<BlockStatement>(frame_t::createFrame(scope)));
  body.push(std::make_unique<EmptyStatement>());
  body.push(std::make_unique<ReturnStatement>(expression_t()));
  LeafOrder visitor;
  EXPECT_EQ(body.accept(visitor), -1);
  // The two dashes come from the empty statement and the return; the empty inner block leaves no
  // trace.
  EXPECT_EQ(visitor.order, "12345--");

  LeafOrder ifOnly;
  IfStatement withoutElse(c, leaf(7), nullptr);
  // Without an else branch the result is that of the then branch.
  EXPECT_EQ(withoutElse.accept(ifOnly), 7);
  EXPECT_EQ(ifOnly.order, "7");
  BlockStatement empty(scope);
  // With nothing to visit, the result is 0.
  EXPECT_EQ(empty.accept(ifOnly), 0);
}

TEST(BlockStatement, RemovesTheLastStatement) {
  BlockStatement block(frame_t::createFrame());
  // Popping an empty block gives null rather than failing.
  EXPECT_EQ(block.pop(), nullptr);
  block.push(leaf(1));
  block.push(leaf(2));
  // The statement's ownership passes to the caller, and the block's last statement is then the one
  // pushed first.
  std::unique_ptr<Statement> last = block.pop();
  EXPECT_EQ(dynamic_cast<ExprStatement*>(last.get())->expr.getValue(), 2);
  EXPECT_EQ(dynamic_cast<ExprStatement*>(block.back())->expr.getValue(), 1);
}

}  // namespace
}  // namespace Quill
