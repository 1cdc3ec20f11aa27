/*
 * Builds statement trees bottom-up from parser callbacks. A finished statement is appended to the
 * innermost open block, and the end callback of a compound statement takes its parts back:
 * sub-statements from the end of that block, expressions from the expression stack of the base
 * class. A stack of open blocks and a stack of frames to return to run side by side; openBody sets
 * both up for a function body and closeBody unwinds them.
 */
#include "parser/statement_builder.h"

#include "parser/ast/exceptions.h"

namespace Quill {

StatementBuilder::StatementBuilder(TimedAutomataSystem& model) : ExpressionBuilder(model) {}

StatementBuilder::~StatementBuilder() = default;

// ---------------------------------------------------------------------------------------
// Frames and blocks

void StatementBuilder::openFrame(const frame_t& child) {
  // Only replaced frames are on the stack, not the current one, so a depth of 0 means that the
  // outermost frame is current.
  frameStack.push_back(frame);
  frame = child;
}

void StatementBuilder::closeFrame() {
  if (frameStack.empty()) return;
  frame = frameStack.back();
  frameStack.pop_back();
}

void StatementBuilder::closeFramesTo(size_t depth) {
  while (frameStack.size() > depth) closeFrame();
}

void StatementBuilder::openBody(const frame_t& scope, BlockStatement* body) {
  // Taken before openFrame, so that closeBody closes the scope of the body as well.
  bodyFrameDepth = frameStack.size();
  openFrame(scope);
  blockStack.clear();
  blockStack.push_back(OpenBlock{body, nullptr});
  iterationFrameDepths.clear();
}

void StatementBuilder::closeBody() {
  blockStack.clear();  // blocks left open by syntax errors are dropped
  iterationFrameDepths.clear();
  closeFramesTo(bodyFrameDepth);
}

BlockStatement* StatementBuilder::currentBlock() const {
  return blockStack.empty() ? nullptr : blockStack.back().block;
}

void StatementBuilder::appendStatement(std::unique_ptr<Statement> statement) {
  if (BlockStatement* block = currentBlock()) block->push(std::move(statement));
}

std::unique_ptr<Statement> StatementBuilder::popStatement() {
  std::unique_ptr<Statement> last;
  if (BlockStatement* block = currentBlock()) last = block->pop();
  // Callers put the result straight into a parent statement, so a missing part becomes an empty
  // statement instead of null.
  if (!last) last = std::make_unique<EmptyStatement>();
  return last;
}

void StatementBuilder::pushBlock(std::unique_ptr<BlockStatement> block) {
  BlockStatement* raw = block.get();
  blockStack.push_back(OpenBlock{raw, std::move(block)});
}

void StatementBuilder::closeBlock() {
  if (blockStack.size() <= 1) return;
  // Ownership is moved out before pop_back destroys the entry; appendStatement then finds the
  // enclosing block on top.
  std::unique_ptr<BlockStatement> block = std::move(blockStack.back().owned);
  blockStack.pop_back();
  appendStatement(std::move(block));
}

// ---------------------------------------------------------------------------------------
// Statements

void StatementBuilder::blockBegin() {
  // The frame comes first, because the new block is made with the child frame and not with the
  // surrounding one.
  openFrame(frame_t::createFrame(frame));
  pushBlock(std::make_unique<BlockStatement>(frame));
}

void StatementBuilder::blockEnd() {
  if (blockStack.size() <= 1) return;  // the body itself is closed by closeBody
  closeFrame();
  closeBlock();
}

void StatementBuilder::emptyStatement() { appendStatement(std::make_unique<EmptyStatement>()); }
void StatementBuilder::breakStatement() { appendStatement(std::make_unique<BreakStatement>()); }
void StatementBuilder::continueStatement() {
  appendStatement(std::make_unique<ContinueStatement>());
}

void StatementBuilder::exprStatement() { appendStatement(std::make_unique<ExprStatement>(pop())); }

void StatementBuilder::returnStatement(bool hasValue) {
  appendStatement(std::make_unique<ReturnStatement>(hasValue ? pop() : expression_t()));
}

void StatementBuilder::forBegin() {}

void StatementBuilder::forEnd() {
  std::unique_ptr<Statement> body = popStatement();
  // The three expressions were pushed in written order, so they come off in reverse, step first.
  const expression_t step = pop();
  const expression_t condition = pop();
  const expression_t initialiser = pop();
  appendStatement(std::make_unique<ForStatement>(initialiser, condition, step, std::move(body)));
}

void StatementBuilder::iterationBegin(const char* name) {
  // The depth before the iterator's frame lets iterationEnd close that frame together with
  // anything left open above it.
  iterationFrameDepths.push_back(frameStack.size());
  const frame_t scope = frame_t::createFrame(frame);
  openFrame(scope);
  const symbol_t variable = declareIterator(name);
  // Appended without a body; iterationEnd fills it in later. The type check follows last, so that
  // a refused iterator still leaves a statement and a frame to close.
  appendStatement(std::make_unique<IterationStatement>(scope, variable));
  const type_t type = variable.getType();
  if (!type.is(type_t::INT) || !hasRange(type)) {
    throw TypeException("Iterator is limited to integer types with a specified range.");
  }
}

void StatementBuilder::iterationEnd(const char*) {
  std::unique_ptr<Statement> body = popStatement();
  BlockStatement* block = currentBlock();
  // With the body taken off, the iteration is expected at the end of the block. If another
  // statement is there, the cast gives null and the body is dropped.
  auto* iteration = block ? dynamic_cast<IterationStatement*>(block->back()) : nullptr;
  if (iteration) iteration->stat = std::move(body);
  if (!iterationFrameDepths.empty()) {
    closeFramesTo(iterationFrameDepths.back());
    iterationFrameDepths.pop_back();
  }
}

void StatementBuilder::whileBegin() {}

void StatementBuilder::whileEnd() {
  std::unique_ptr<Statement> body = popStatement();
  appendStatement(std::make_unique<WhileStatement>(pop(), std::move(body)));
}

void StatementBuilder::doWhileBegin() {}

void StatementBuilder::doWhileEnd() {
  std::unique_ptr<Statement> body = popStatement();
  appendStatement(std::make_unique<DoWhileStatement>(std::move(body), pop()));
}

void StatementBuilder::ifBegin() {}
void StatementBuilder::ifElse() {}

void StatementBuilder::ifEnd(bool hasElse) {
  // The else branch was appended last, so it is taken first. Without one the statement gets a null
  // pointer, not an empty statement.
  std::unique_ptr<Statement> otherwise = hasElse ? popStatement() : nullptr;
  std::unique_ptr<Statement> then = popStatement();
  appendStatement(std::make_unique<IfStatement>(pop(), std::move(then), std::move(otherwise)));
}

void StatementBuilder::switchStatement() {
  // Switches and cases use the current frame and open none, so their end callbacks only close a
  // block, unlike blockEnd.
  pushBlock(std::make_unique<SwitchStatement>(frame, pop()));
}

void StatementBuilder::caseBegin() { pushBlock(std::make_unique<CaseStatement>(frame, pop())); }
void StatementBuilder::defaultBegin() { pushBlock(std::make_unique<DefaultStatement>(frame)); }

void StatementBuilder::switchEnd() { closeBlock(); }
void StatementBuilder::caseEnd() { closeBlock(); }
void StatementBuilder::defaultEnd() { closeBlock(); }

}  // namespace Quill
