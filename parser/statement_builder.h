// The statement layer of the builders: turns the statement callbacks of a function body into
// Statement trees appended to the innermost open block, and keeps the stack of frames that
// blocks, iterations and the declarations above them open. Statements outside a body are
// dropped. Callback sequences cut short by syntax errors leave it usable: an end without its
// begin does nothing, and closeBody drops whatever the body left open.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "parser/ast/statement.h"
#include "parser/expression_builder.h"

namespace Quill {

class StatementBuilder : public ExpressionBuilder {
public:
  // The system is not owned and must outlive the builder.
  explicit StatementBuilder(TimedAutomataSystem& system);
  ~StatementBuilder() override;

  void blockBegin() override;
  void blockEnd() override;
  void emptyStatement() override;
  void forBegin() override;
  void forEnd() override;
  // Declares the iterator through declareIterator in a frame of its own, which iterationEnd
  // closes; an iterator that is not a ranged integer is reported after the statement is built.
  void iterationBegin(const char* name) override;
  void iterationEnd(const char* name) override;
  void whileBegin() override;
  void whileEnd() override;
  void doWhileBegin() override;
  void doWhileEnd() override;
  void ifBegin() override;
  void ifElse() override;
  void ifEnd(bool hasElse) override;
  void breakStatement() override;
  void continueStatement() override;
  void switchStatement() override;
  void switchEnd() override;
  void caseBegin() override;
  void caseEnd() override;
  void defaultBegin() override;
  void defaultEnd() override;
  void exprStatement() override;
  void returnStatement(bool hasValue) override;

protected:
  // Opens `scope` and makes `body` (owned by its function) the block that statements go to.
  void openBody(const frame_t& scope, BlockStatement* body);
  // Drops the blocks the body left open and returns to the frame open before openBody.
  void closeBody();

  // Names are looked up in `frame`; openFrame makes a new frame current and closeFrame goes
  // back to the one before it (nothing happens when none is open).
  void openFrame(const frame_t& child);
  void closeFrame();
  void closeFramesTo(size_t depth);
  size_t frameDepth() const { return frameStack.size(); }

  // Declares the iterator of a for-each statement in the current frame, taking its type from
  // where the declaration callbacks left it, and returns its symbol. The symbol exists even
  // when the declaration is refused, so that the body does not report the name as unknown.
  virtual symbol_t declareIterator(const char* name) = 0;

private:
  // One open block. The body itself is owned by its function; nested blocks, switches and
  // cases are owned here until they are appended below.
  struct OpenBlock {
    BlockStatement* block;
    std::unique_ptr<BlockStatement> owned;
  };

  BlockStatement* currentBlock() const;
  void appendStatement(std::unique_ptr<Statement> statement);
  // Removes the last statement of the current block; an empty statement when there is none.
  std::unique_ptr<Statement> popStatement();
  void pushBlock(std::unique_ptr<BlockStatement> block);
  // Appends the innermost block to the one around it (never the body itself).
  void closeBlock();

  std::vector<OpenBlock> blockStack;
  std::vector<size_t> iterationFrameDepths;
  size_t bodyFrameDepth = 0;
  std::vector<frame_t> frameStack;  // the frames to return to, innermost last
};

}  // namespace Quill
