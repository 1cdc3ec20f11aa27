/* The declaration language in its new, old and property syntaxes. Rules build nothing
 * themselves but call the builder; a hidden start token selects the part of the grammar.
 * Recovery runs through the `error` alternatives, each reporting its own message at the
 * position of the syntax error that started it. */

%require "3.8"
%define api.pure full
%define api.prefix {quill}
%define parse.error custom
%expect 1 /* the "else" after nested "if" statements belongs to the inner one */
%define api.location.type {Quill::position_t}
%locations
%parse-param {Quill::ParseContext* context}
%lex-param {Quill::ParseContext* context}

%code requires {
#include <cstdint>
#include "parser/ast/position.h"
namespace Quill { struct ParseContext; }
}

%code top {
#include <cstdio>
#include <cstring>
#include <string>
}

%code provides {
namespace Quill {
// Runs one parse over the context's lexer; the result of the generated parser.
int runParser(ParseContext* context);
}
}

%code {
#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/expression.h"
#include "parser/lexer.h"
#include "parser/parse_context.h"
#include "parser/parser.h"
#include "parser/parser_builder.h"

// The value and position stacks hold this many entries; a deeper parse stops with
// "parser stack overflow".
#define YYINITDEPTH 200
#define YYMAXDEPTH 200

namespace Quill {
namespace {

position_t span(const position_t& first, const position_t& last) {
  return position_t(first.first_line, first.first_column, last.last_line, last.last_column);
}

} // namespace
} // namespace Quill

using Quill::span;

// A builder call guarded against TypeException, at the given position.
#define CALL(position, call) context->guarded((position), [&] { context->builder->call; })
#define REPORT(message) context->report(message)

static int quilllex(QUILLSTYPE* value, QUILLLTYPE* location, Quill::ParseContext* context) {
  return context->lexer.next(value->number, value->string, *location);
}

static void quillerror(QUILLLTYPE* location, Quill::ParseContext* context, const char* message) {
  if (!context->errors) return;
  context->errors->setCurrentPosition(*location);
  // The generated parser's only message of its own is about its stack.
  if (std::strcmp(message, "memory exhausted") == 0) message = "parser stack overflow";
  context->errors->handleError("%s", message);
}
}

%union {
  int32_t number;
  const char* string;
}

/* Declared in this order so that expected-token lists name them in this order. */
%token T_ASSIGNMENT T_ASSPLUS T_ASSMINUS T_ASSMULT T_ASSDIV T_ASSMOD T_ASSOR T_ASSAND
%token T_ASSXOR T_ASSLSHIFT T_ASSRSHIFT
%token T_EXCLAM T_INCREMENT T_DECREMENT T_PLUS T_MINUS T_MULT T_DIV T_MIN T_MAX T_MOD T_OR
%token T_XOR T_LSHIFT T_RSHIFT T_BOOL_AND T_BOOL_OR T_KW_AND T_KW_OR T_KW_IMPLY T_KW_NOT
%token T_LT T_LEQ T_EQ T_NEQ T_GEQ T_GT
%token T_FOR T_WHILE T_DO T_BREAK T_CONTINUE T_SWITCH T_IF T_ELSE T_CASE T_DEFAULT T_RETURN
%token T_CHAN_PRIORITY T_PROC_PRIORITY
%token T_TYPEDEF T_STRUCT T_CONST T_OLDCONST T_URGENT T_BROADCAST T_TRUE T_FALSE T_META
%token T_SYSTEM T_PROCESS T_STATE T_COMMIT T_INIT T_TRANS T_ARROW
%token T_SELECT T_GUARD T_SYNC T_ASSIGN T_BEFORE T_AFTER T_PROGRESS
%token T_DEADLOCK T_EF T_EG T_AF T_AG T_LEADSTO T_QUIT
%token T_ERROR
%token <string> T_ID T_TYPENAME
%token <number> T_NAT
%token T_NEW T_NEW_DECLARATION T_NEW_LOCAL_DECL T_NEW_INST T_NEW_SYSTEM T_NEW_PARAMETERS
%token T_NEW_INVARIANT T_NEW_GUARD T_NEW_SYNC T_NEW_ASSIGN T_NEW_SELECT
%token T_OLD T_OLD_DECLARATION T_OLD_LOCAL_DECL T_OLD_INST T_OLD_PARAMETERS T_OLD_INVARIANT
%token T_OLD_GUARD T_OLD_ASSIGN
%token T_PROPERTY T_EXPRESSION
%token '?' ':' '&' '(' ')' '[' ']' '.' ';' ',' '{' '}'
%token UOPERATOR '\n' '\''

/* From the loosest to the tightest binding. */
%left T_KW_IMPLY T_KW_OR
%left T_KW_AND
%precedence T_KW_NOT
%right T_ASSIGNMENT T_ASSPLUS T_ASSMINUS T_ASSMULT T_ASSDIV T_ASSMOD T_ASSOR T_ASSAND T_ASSXOR T_ASSLSHIFT T_ASSRSHIFT
%right '?' ':'
%left T_BOOL_OR
%left T_BOOL_AND
%left T_OR
%left T_XOR
%left '&'
%left T_EQ T_NEQ
%left T_LT T_LEQ T_GT T_GEQ
%left T_MIN T_MAX
%left T_LSHIFT T_RSHIFT
%left T_PLUS T_MINUS
%left T_MULT T_DIV T_MOD
%precedence UOPERATOR
%precedence T_INCREMENT T_DECREMENT '[' '.' '\''

%type <number> ArgList ArrayDecl VarInit FieldInitList FieldDeclList FieldDecl FieldDeclIdList
%type <number> TypePrefix Range OptionalParameterList ParameterList UnaryOp AssignOp Quantifier
%type <number> OldProcParams OldProcParamList OldProcParam OldProcConstParam
%type <string> Id

%start Text

%%

Text:
  T_NEW Xta { CALL(@$, done()); }
| T_NEW_DECLARATION Declaration
| T_NEW_LOCAL_DECL ProcLocalDeclList
| T_NEW_INST Inst
| T_NEW_SYSTEM System
| T_NEW_SYSTEM error { REPORT("'system' expected"); }
| T_NEW_PARAMETERS ParameterList { context->parameterCount = $2; }
| T_NEW_INVARIANT Expression
| T_NEW_SELECT SelectList
| T_NEW_GUARD Expression { CALL(@$, procGuard()); }
| T_NEW_SYNC SyncExpr
| T_NEW_ASSIGN ExprList { CALL(@$, procUpdate()); }
| T_OLD OldXta { CALL(@$, done()); }
| T_OLD_DECLARATION OldDeclaration
| T_OLD_LOCAL_DECL OldVarDeclList
| T_OLD_INST Inst
| T_OLD_PARAMETERS OldProcParamList { context->parameterCount = $2; }
| T_OLD_INVARIANT OldInvariant
| T_OLD_GUARD OldGuardList { CALL(@$, procGuard()); }
| T_OLD_ASSIGN ExprList { CALL(@$, procUpdate()); }
| T_PROPERTY PropertyList
| T_EXPRESSION Expression
;

Xta: Declaration Inst System;

/* Instantiations */

Inst:
  %empty
| Inst InstLine
;

InstLine:
  T_ID T_ASSIGNMENT T_ID '(' { CALL(span(@1, @4), instantiationBegin($1, $3)); }
  ArgList ')' ';' { CALL(@$, instantiationEnd($1, $3, $6)); }
| T_ID T_ASSIGNMENT T_ID '(' error ')' ';' { REPORT("argument expression list expected"); }
| T_ID T_ASSIGNMENT T_ID '(' error ';' { REPORT("')' expected"); }
| T_ID T_ASSIGNMENT T_ID error ';' { REPORT("'(' expected"); }
| T_ID error ';' { REPORT("'=' expected"); }
;

/* System part */

System: ChanPriorityDecl ProcPriorityDecl SysDecl Progress;

ChanPriorityDecl:
  %empty
| T_CHAN_PRIORITY PriorityOrder ';'
;

ProcPriorityDecl:
  %empty
| T_PROC_PRIORITY PriorityOrder ';'
;

PriorityOrder:
  T_ID { CALL(@$, firstPriority($1)); }
| PriorityOrder T_EQ T_ID { CALL(@$, samePriority($3)); }
| PriorityOrder T_LT T_ID { CALL(@$, higherPriority($3)); }
| PriorityOrder T_EQ error
| PriorityOrder T_LT error
;

SysDecl:
  T_SYSTEM ProcessList ';'
| T_SYSTEM ProcessList error ';' { REPORT("';' expected"); }
| T_SYSTEM error ';' { REPORT("process identifiers expected"); }
;

ProcessList:
  T_ID { CALL(@$, process($1)); }
| ProcessList ',' T_ID { CALL(@$, process($3)); }
| ProcessList ',' error { REPORT("one more process identifier expected"); }
;

Progress:
  %empty
| T_PROGRESS '{' ProgressMeasureList '}'
;

ProgressMeasureList:
  %empty
| ProgressMeasureList Expression ':' Expression ';' { CALL(span(@2, @5), declProgress(true)); }
| ProgressMeasureList Expression ';' { CALL(span(@2, @3), declProgress(false)); }
;

/* Declarations, new syntax */

Declaration:
  %empty
| Declaration FunctionDecl
| Declaration VariableDecl
| Declaration TypeDecl
| Declaration ProcDecl
| Declaration BeforeUpdateDecl
| Declaration AfterUpdateDecl
| Declaration error ';'
;

BeforeUpdateDecl: T_BEFORE '{' ExprList '}' { CALL(@$, beforeUpdate()); };

AfterUpdateDecl: T_AFTER '{' ExprList '}' { CALL(@$, afterUpdate()); };

FunctionDecl:
  Type Id OptionalParameterList '{' { CALL(span(@1, @4), declFuncBegin($2, $3)); }
  BlockLocalDeclList StatementList '}' { CALL(@$, declFuncEnd()); }
;

OptionalParameterList:
  '(' ')' { $$ = 0; }
| '(' ParameterList ')' { $$ = $2; }
| '(' error ')' { $$ = 0; }
;

ParameterList:
  Parameter { $$ = 1; }
| ParameterList ',' Parameter { $$ = $1 + 1; }
;

Parameter:
  Type '&' T_ID ArrayDecl {
    CALL(@$, declParameter($3, true, $4));
    CALL(@$, declParameterEnd());
  }
| Type T_ID ArrayDecl {
    CALL(@$, declParameter($2, false, $3));
    CALL(@$, declParameterEnd());
  }
| Type error { REPORT("parameter identifier expected"); }
;

VariableDecl: Type DeclIdList ';' { CALL(@$, declVarEnd()); };

DeclIdList:
  DeclId
| DeclIdList ',' DeclId
;

DeclId: Id ArrayDecl VarInit { CALL(@$, declVar($1, $2, $3 != 0)); };

VarInit:
  %empty { $$ = 0; }
| T_ASSIGNMENT Initializer { $$ = 1; }
;

Initializer:
  Expression
| '{' FieldInitList '}' { CALL(@$, declInitialiserList($2)); }
;

FieldInitList:
  FieldInit { $$ = 1; }
| FieldInitList ',' FieldInit { $$ = $1 + 1; }
;

FieldInit:
  Id ':' Initializer { CALL(@$, declFieldInit($1)); }
| Initializer { CALL(@$, declFieldInit("")); }
;

ArrayDecl:
  %empty { $$ = 0; }
| ArrayDecl '[' Expression ']' { $$ = $1 + 1; }
| ArrayDecl '[' error ']' {
    REPORT("constant expression expected");
    CALL(span(@2, @4), exprNat(1));
    $$ = $1 + 1;
  }
;

TypeDecl:
  T_TYPEDEF Type TypeIdList ';' { CALL(@$, declTypeDefEnd()); }
| T_TYPEDEF error ';' { CALL(@$, declTypeDefEnd()); }
;

TypeIdList:
  TypeId
| TypeIdList ',' TypeId
| TypeIdList ',' error { REPORT("one more type identifier expected"); }
;

TypeId: Id ArrayDecl { CALL(@$, declTypeDef($1, $2)); };

Type:
  TypePrefix T_TYPENAME Range {
    if ($1 == 0) @$ = span(@2, @3);
    CALL(@$, typeName($1, $2, $3));
  }
| TypePrefix T_STRUCT '{' FieldDeclList '}' {
    if ($1 == 0) @$ = span(@2, @5);
    CALL(@$, typeStruct($1, $4));
  }
| TypePrefix T_STRUCT '{' error '}' {
    if ($1 == 0) @$ = span(@2, @5);
    REPORT("member declarations expected");
    CALL(@$, typeStruct($1, 0));
  }
;

Id:
  T_ID { $$ = $1; }
| T_TYPENAME { $$ = $1; }
;

FieldDeclList:
  FieldDecl { $$ = $1; }
| FieldDeclList FieldDecl { $$ = $1 + $2; }
| FieldDeclList error { REPORT("member declarations expected"); $$ = $1; }
;

FieldDecl:
  Type FieldDeclIdList ';' { CALL(@$, structFieldEnd()); $$ = $2; }
| Type FieldDeclIdList error ';' {
    REPORT("';' expected");
    CALL(@$, structFieldEnd());
    $$ = $2;
  }
| Type error ';' { REPORT("member identifier expected"); $$ = 0; }
| error ';' { REPORT("member type identifier expected"); $$ = 0; }
;

FieldDeclIdList:
  FieldDeclId { $$ = 1; }
| FieldDeclIdList ',' FieldDeclId { $$ = $1 + 1; }
;

FieldDeclId: Id ArrayDecl { CALL(@$, structField($1, $2)); };

TypePrefix:
  %empty { $$ = Quill::PREFIX_NONE; }
| T_URGENT { $$ = Quill::PREFIX_URGENT; }
| T_BROADCAST { $$ = Quill::PREFIX_BROADCAST; }
| T_URGENT T_BROADCAST { $$ = Quill::PREFIX_URGENT_BROADCAST; }
| T_CONST { $$ = Quill::PREFIX_CONST; }
| T_META { $$ = Quill::PREFIX_META; }
;

Range:
  %empty { $$ = 0; }
| '[' Expression ']' { $$ = 1; }
| '[' Expression ',' Expression ']' { $$ = 2; }
| '[' error ']' { $$ = 0; }
;

/* Templates, new syntax */

ProcDecl:
  T_PROCESS Id OptionalParameterList '{' { CALL(span(@1, @4), procBegin($2, $3)); }
  ProcBody '}' { CALL(@$, procEnd()); }
| T_PROCESS Id '{' {
    context->lastError = span(@1, @3);
    REPORT("'(' expected");
    CALL(span(@1, @3), procBegin($2, 0));
  }
  ProcBody '}' { CALL(@$, procEnd()); }
;

ProcBody: ProcLocalDeclList States LocFlags Init Transitions;

ProcLocalDeclList:
  %empty
| ProcLocalDeclList FunctionDecl
| ProcLocalDeclList VariableDecl
| ProcLocalDeclList TypeDecl
;

States:
  T_STATE StateDeclList ';'
| T_STATE StateDeclList error ';' { REPORT("';' expected"); }
| T_STATE error ';' { REPORT("state declaration expected"); }
| error ';'
;

StateDeclList:
  StateDecl
| StateDeclList ',' StateDecl
| StateDeclList ',' error { REPORT("one more state declaration expected"); }
;

StateDecl:
  T_ID { CALL(@$, procState($1, false)); }
| T_ID '{' Expression '}' { CALL(@$, procState($1, true)); }
| T_ID '{' error '}' {
    REPORT("invariant expression expected");
    CALL(@$, procState($1, false));
  }
;

LocFlags:
  %empty
| Commit
| Urgent
| Commit Urgent
;

Commit:
  T_COMMIT CStateList ';'
| T_COMMIT CStateList error ';' { REPORT("';' expected"); }
| T_COMMIT CStateList error { REPORT("';' expected"); }
| T_COMMIT error ';' { REPORT("state identifier expected"); }
| T_COMMIT error { REPORT("state identifier expected"); }
;

Urgent:
  T_URGENT UStateList ';'
| T_URGENT UStateList error ';' { REPORT("';' expected"); }
| T_URGENT UStateList error { REPORT("';' expected"); }
| T_URGENT error ';' { REPORT("state identifier expected"); }
| T_URGENT error { REPORT("state identifier expected"); }
;

CStateList:
  T_ID { CALL(@$, procStateCommit($1)); }
| CStateList ',' T_ID { CALL(@$, procStateCommit($3)); }
| CStateList ',' error { REPORT("one more state identifier expected"); }
;

UStateList:
  T_ID { CALL(@$, procStateUrgent($1)); }
| UStateList ',' T_ID { CALL(@$, procStateUrgent($3)); }
| UStateList ',' error { REPORT("one more state identifier expected"); }
;

Init:
  T_INIT T_ID ';' { CALL(@$, procStateInit($2)); }
| error ';'
;

Transitions:
  %empty
| T_TRANS TransitionList ';'
| T_TRANS error ';' { REPORT("';' expected"); }
;

TransitionList:
  Transition
| TransitionList ',' TransitionOpt
;

Transition:
  T_ID T_ARROW T_ID '{' { CALL(span(@1, @4), procEdgeBegin($1, $3)); }
  Select Guard Sync Assign '}' {
    context->lastSource = $1;
    CALL(@$, procEdgeEnd($1, $3));
  }
;

TransitionOpt:
  T_ARROW T_ID '{' { CALL(span(@1, @3), procEdgeBegin(context->lastSource.c_str(), $2)); }
  Select Guard Sync Assign '}' { CALL(@$, procEdgeEnd(context->lastSource.c_str(), $2)); }
| Transition
;

Select:
  %empty
| T_SELECT SelectList ';'
;

SelectList:
  Id ':' Type { CALL(@$, procSelect($1)); }
| SelectList ',' Id ':' Type { CALL(span(@3, @5), procSelect($3)); }
;

Guard:
  %empty
| T_GUARD Expression ';' { CALL(@$, procGuard()); }
| T_GUARD Expression error ';' { REPORT("';' expected"); CALL(@$, procGuard()); }
| T_GUARD error ';' { REPORT("guard expression expected"); }
;

Sync:
  %empty
| T_SYNC SyncExpr ';'
| T_SYNC SyncExpr error ';' { REPORT("';' expected"); }
| T_SYNC SyncExpr error { REPORT("';' expected"); }
| T_SYNC error ';' { REPORT("synchronization expression expected"); }
;

SyncExpr:
  Expression T_EXCLAM { CALL(@$, procSync(1)); }
| Expression '?' { CALL(@$, procSync(0)); }
| Expression error T_EXCLAM { REPORT("'!' expected"); CALL(@$, procSync(0)); }
| Expression error '?' { REPORT("'?' expected"); CALL(@$, procSync(0)); }
| Expression error { REPORT("'!' or '?' expected"); CALL(@$, procSync(0)); }
;

Assign:
  %empty
| T_ASSIGN ExprList ';' { CALL(@$, procUpdate()); }
| T_ASSIGN error ';' { REPORT("assignment expression expected"); }
;

/* Statements, new syntax */

Block:
  '{' { CALL(@1, blockBegin()); } BlockLocalDeclList StatementList '}' { CALL(@$, blockEnd()); }
;

BlockLocalDeclList:
  %empty
| BlockLocalDeclList VariableDecl
| BlockLocalDeclList TypeDecl
;

StatementList:
  %empty
| StatementList Statement
| StatementList error ';'
;

Statement:
  Block
| ';' { CALL(@$, emptyStatement()); }
| Expression ';' { CALL(@$, exprStatement()); }
| T_FOR '(' ExprList ';' ExprList ';' ExprList ')' { CALL(span(@1, @8), forBegin()); }
  Statement { CALL(@$, forEnd()); }
| T_FOR '(' Id ':' Type ')' { CALL(span(@1, @6), iterationBegin($3)); }
  Statement { CALL(@$, iterationEnd($3)); }
| T_FOR '(' error ')' Statement
| T_WHILE '(' { CALL(span(@1, @2), whileBegin()); } ExprList ')' Statement { CALL(@$, whileEnd()); }
| T_WHILE '(' error ')' Statement
| T_DO { CALL(@1, doWhileBegin()); } Statement T_WHILE '(' ExprList ')' ';' {
    CALL(@$, doWhileEnd());
  }
| T_IF '(' { CALL(span(@1, @2), ifBegin()); } ExprList ')' Statement ElsePart
| T_BREAK ';' { CALL(@$, breakStatement()); }
| T_CONTINUE ';' { CALL(@$, continueStatement()); }
| T_SWITCH '(' ExprList ')' { CALL(span(@1, @4), switchStatement()); }
  '{' SwitchCaseList '}' { CALL(@$, switchEnd()); }
| T_RETURN Expression ';' { CALL(@$, returnStatement(true)); }
| T_RETURN ';' { CALL(@$, returnStatement(false)); }
;

ElsePart:
  %empty { CALL(@$, ifEnd(false)); }
| T_ELSE ElseBegin Statement { CALL(@$, ifEnd(true)); }
| T_ELSE ElseBegin error { REPORT("';' expected"); CALL(@$, ifEnd(true)); }
;

ElseBegin: %empty { CALL(@0, ifElse()); };

SwitchCaseList:
  SwitchCase
| SwitchCaseList SwitchCase
;

SwitchCase:
  T_CASE Expression ':' { CALL(span(@1, @3), caseBegin()); } StatementList { CALL(@$, caseEnd()); }
| T_CASE error ':' {
    REPORT("expression expected");
    CALL(span(@1, @3), caseBegin());
  }
  StatementList { CALL(@$, caseEnd()); }
| T_DEFAULT ':' { CALL(span(@1, @2), defaultBegin()); } StatementList { CALL(@$, defaultEnd()); }
| T_DEFAULT error ':' {
    REPORT("':' expected");
    CALL(span(@1, @3), defaultBegin());
  }
  StatementList { CALL(@$, defaultEnd()); }
;

/* Expressions */

ExprList:
  Expression
| ExprList ',' Expression { CALL(@$, exprComma()); }
;

Expression:
  T_FALSE { CALL(@$, exprFalse()); }
| T_TRUE { CALL(@$, exprTrue()); }
| T_NAT { CALL(@$, exprNat($1)); }
| T_ID { CALL(@$, exprId($1)); }
| T_DEADLOCK { CALL(@$, exprDeadlock()); }
| T_ID '(' { CALL(span(@1, @2), exprCallBegin($1)); } ArgList ')' { CALL(@$, exprCallEnd($4)); }
| T_ID '(' error ')' {
    CALL(@$, exprCallBegin($1));
    REPORT("argument expression list expected");
    CALL(@$, exprCallEnd(0));
  }
| Expression '[' Expression ']' { CALL(@$, exprArray()); }
| Expression '[' error ']' { REPORT("expression expected"); CALL(@$, exprFalse()); }
| '(' Expression ')'
| '(' error ')' { REPORT("expression expected"); CALL(@$, exprFalse()); }
| Expression T_INCREMENT { CALL(@$, exprPostIncrement()); }
| T_INCREMENT Expression %prec UOPERATOR { CALL(@$, exprPreIncrement()); }
| Expression T_DECREMENT { CALL(@$, exprPostDecrement()); }
| T_DECREMENT Expression %prec UOPERATOR { CALL(@$, exprPreDecrement()); }
| UnaryOp Expression %prec UOPERATOR { CALL(@$, exprUnary($1)); }
| Expression T_LT Expression { CALL(@$, exprBinary(Quill::LT)); }
| Expression T_LEQ Expression { CALL(@$, exprBinary(Quill::LE)); }
| Expression T_EQ Expression { CALL(@$, exprBinary(Quill::EQ)); }
| Expression T_NEQ Expression { CALL(@$, exprBinary(Quill::NEQ)); }
| Expression T_GT Expression { CALL(@$, exprBinary(Quill::GT)); }
| Expression T_GEQ Expression { CALL(@$, exprBinary(Quill::GE)); }
| Expression T_PLUS Expression { CALL(@$, exprBinary(Quill::PLUS)); }
| Expression T_MINUS Expression { CALL(@$, exprBinary(Quill::MINUS)); }
| Expression T_MULT Expression { CALL(@$, exprBinary(Quill::MULT)); }
| Expression T_DIV Expression { CALL(@$, exprBinary(Quill::DIV)); }
| Expression T_MOD Expression { CALL(@$, exprBinary(Quill::MOD)); }
| Expression '&' Expression { CALL(@$, exprBinary(Quill::BIT_AND)); }
| Expression T_OR Expression { CALL(@$, exprBinary(Quill::BIT_OR)); }
| Expression T_XOR Expression { CALL(@$, exprBinary(Quill::BIT_XOR)); }
| Expression T_LSHIFT Expression { CALL(@$, exprBinary(Quill::BIT_LSHIFT)); }
| Expression T_RSHIFT Expression { CALL(@$, exprBinary(Quill::BIT_RSHIFT)); }
| Expression T_BOOL_AND Expression { CALL(@$, exprBinary(Quill::AND)); }
| Expression T_BOOL_OR Expression { CALL(@$, exprBinary(Quill::OR)); }
| Expression '?' Expression ':' Expression { CALL(@$, exprInlineIf()); }
| Expression '.' T_ID { CALL(@$, exprDot($3)); }
| Expression '\'' { CALL(@$, exprUnary(Quill::RATE)); }
| Expression T_MIN Expression { CALL(@$, exprBinary(Quill::MIN)); }
| Expression T_MAX Expression { CALL(@$, exprBinary(Quill::MAX)); }
| Expression T_KW_AND Expression { CALL(@$, exprBinary(Quill::AND)); }
| Expression T_KW_OR Expression { CALL(@$, exprBinary(Quill::OR)); }
| Expression T_KW_IMPLY { CALL(span(@1, @2), exprUnary(Quill::NOT)); } Expression {
    CALL(@$, exprBinary(Quill::OR));
  }
| T_KW_NOT Expression { CALL(@$, exprUnary(Quill::NOT)); }
| Expression AssignOp Expression %prec T_ASSIGNMENT { CALL(@$, exprAssignment($2)); }
;

AssignOp:
  T_ASSIGNMENT { $$ = Quill::ASSIGN; }
| T_ASSPLUS { $$ = Quill::ASSPLUS; }
| T_ASSMINUS { $$ = Quill::ASSMINUS; }
| T_ASSDIV { $$ = Quill::ASSDIV; }
| T_ASSMOD { $$ = Quill::ASSMOD; }
| T_ASSMULT { $$ = Quill::ASSMULT; }
| T_ASSAND { $$ = Quill::ASSAND; }
| T_ASSOR { $$ = Quill::ASSOR; }
| T_ASSXOR { $$ = Quill::ASSXOR; }
| T_ASSLSHIFT { $$ = Quill::ASSLSHIFT; }
| T_ASSRSHIFT { $$ = Quill::ASSRSHIFT; }
;

UnaryOp:
  T_MINUS { $$ = Quill::MINUS; }
| T_PLUS { $$ = Quill::PLUS; }
| T_EXCLAM { $$ = Quill::NOT; }
;

ArgList:
  %empty { $$ = 0; }
| Expression { CALL(@$, exprArg(0)); $$ = 1; }
| ArgList ',' Expression { CALL(span(@3, @3), exprArg($1)); $$ = $1 + 1; }
;

/* Old syntax */

OldXta: OldDeclaration Inst System;

OldDeclaration:
  %empty
| OldDeclaration OldVarDecl
| OldDeclaration OldProcDecl
;

OldVarDecl:
  VariableDecl
| T_OLDCONST { CALL(@1, typeName(Quill::PREFIX_CONST, "int", 0)); }
  OldConstDeclIdList ';' { CALL(@$, declVarEnd()); }
| T_OLDCONST error ';'
;

OldConstDeclIdList:
  OldConstDeclId
| OldConstDeclIdList ',' OldConstDeclId
;

OldConstDeclId: T_ID ArrayDecl Initializer { CALL(@$, declVar($1, $2, true)); };

OldProcDecl:
  T_PROCESS Id OldProcParams '{' { CALL(span(@1, @4), procBegin($2, $3)); }
  OldProcBody '}' { CALL(@$, procEnd()); }
| T_PROCESS Id OldProcParams error '{' {
    REPORT("'{' expected");
    CALL(span(@1, @5), procBegin($2, $3));
  }
  OldProcBody '}' { CALL(@$, procEnd()); }
| T_PROCESS Id error '{' {
    REPORT("'(' or '{' expected");
    CALL(span(@1, @4), procBegin($2, 0));
  }
  OldProcBody '}' { CALL(@$, procEnd()); }
| T_PROCESS error '{' {
    REPORT("process identifiers expected");
    CALL(span(@1, @3), procBegin("_", 0));
  }
  OldProcBody '}' { CALL(@$, procEnd()); }
| T_PROCESS Id '{' { CALL(span(@1, @3), procBegin($2, 0)); }
  OldProcBody '}' { CALL(@$, procEnd()); }
;

OldProcParams:
  '(' ')' { $$ = 0; }
| '(' OldProcParamList ')' { $$ = $2; }
| '(' error ')' { REPORT("parameters expected"); $$ = 0; }
;

OldProcParamList:
  OldProcParam { CALL(@$, declParameterEnd()); $$ = $1; }
| OldProcConstParam { CALL(@$, declParameterEnd()); $$ = $1; }
| OldProcParamList ';' OldProcParam { CALL(@3, declParameterEnd()); $$ = $1 + $3; }
| OldProcParamList ';' OldProcConstParam { CALL(@3, declParameterEnd()); $$ = $1 + $3; }
| OldProcParamList ';' error { REPORT("one more parameter declaration expected"); $$ = $1; }
;

OldProcParam:
  Type T_ID ArrayDecl { CALL(@$, declParameter($2, $3 == 0, $3)); $$ = 1; }
| OldProcParam ',' T_ID ArrayDecl {
    CALL(span(@3, @4), declParameter($3, $4 == 0, $4));
    $$ = $1 + 1;
  }
;

OldProcConstParam:
  T_OLDCONST T_ID ArrayDecl {
    CALL(@$, typeName(Quill::PREFIX_CONST, "int", 0));
    CALL(@$, declParameter($2, false, $3));
    $$ = 1;
  }
| OldProcConstParam ',' T_ID ArrayDecl {
    CALL(span(@3, @4), declParameter($3, false, $4));
    $$ = $1 + 1;
  }
;

OldProcBody: OldVarDeclList OldStates LocFlags Init OldTransitions;

OldVarDeclList:
  %empty
| OldVarDeclList OldVarDecl
;

OldStates:
  T_STATE OldStateDeclList ';'
| error ';'
;

OldStateDeclList:
  OldStateDecl
| OldStateDeclList ',' OldStateDecl
| OldStateDeclList ',' error { REPORT("location declaration expected"); }
;

OldStateDecl:
  T_ID { CALL(@$, procState($1, false)); }
| T_ID '{' OldInvariant '}' { CALL(@$, procState($1, true)); }
;

OldInvariant:
  Expression
| OldInvariant ',' Expression { CALL(@$, exprBinary(Quill::AND)); }
| Expression error ',' { REPORT("invariant expression expected"); }
| error { REPORT("invariant expression expected"); CALL(@$, exprTrue()); }
;

OldTransitions:
  %empty
| T_TRANS OldTransitionList ';'
| T_TRANS OldTransitionList error ';' { REPORT("';' expected"); }
| T_TRANS OldTransitionList error { REPORT("';' expected"); }
| T_TRANS error ';' { REPORT("edge declaration expected"); }
| T_TRANS error { REPORT("edge declaration expected"); }
| error { REPORT("'trans' expected"); }
;

OldTransitionList:
  OldTransition
| OldTransitionList ',' OldTransitionOpt
| OldTransitionList ',' error { REPORT("alternative edge expected"); }
;

OldTransition:
  T_ID T_ARROW T_ID '{' { CALL(span(@1, @4), procEdgeBegin($1, $3)); }
  OldGuard Sync Assign '}' {
    context->lastSource = $1;
    CALL(@$, procEdgeEnd($1, $3));
  }
;

OldTransitionOpt:
  T_ARROW T_ID '{' { CALL(span(@1, @3), procEdgeBegin(context->lastSource.c_str(), $2)); }
  OldGuard Sync Assign '}' { CALL(@$, procEdgeEnd(context->lastSource.c_str(), $2)); }
| OldTransition
;

OldGuard:
  %empty
| T_GUARD OldGuardList ';' { CALL(@$, procGuard()); }
| T_GUARD OldGuardList error ';' { REPORT("';' expected"); CALL(@$, procGuard()); }
| T_GUARD OldGuardList error { REPORT("';' expected"); CALL(@$, procGuard()); }
| T_GUARD error { REPORT("guard expression expected"); }
;

OldGuardList:
  Expression
| OldGuardList ',' Expression { CALL(@$, exprBinary(Quill::AND)); }
| OldGuardList ',' error { REPORT("one more guard expression expected"); }
;

/* Properties */

PropertyList: PropertyList2 Property;

PropertyList2:
  %empty
| PropertyList2 Property '\n'
;

Property:
  %empty
| T_QUIT { context->builder->quit(); }
| Quantifier Expression { context->builder->property($1, @1.first_line); }
| Expression T_LEADSTO Expression { context->builder->property(Quill::LEADSTO, @1.first_line); }
;

Quantifier:
  T_EF { $$ = Quill::EF; }
| T_EG { $$ = Quill::EG; }
| T_AF { $$ = Quill::AF; }
| T_AG { $$ = Quill::AG; }
;

%%

namespace Quill {

namespace {

// Token names as the messages give them.
const char* tokenName(yysymbol_kind_t symbol) {
  if (symbol == YYSYMBOL_YYEOF) return "$end";
  if (symbol == YYSYMBOL_YYUNDEF) return "$undefined";
  const char* name = yysymbol_name(symbol);
  if (std::strcmp(name, "'\\''") == 0) return "'''";
  return name;
}

} // namespace

int runParser(ParseContext* context) { return quillparse(context); }

} // namespace Quill

// "syntax error, unexpected X", followed by ", expecting A or B ..." when fewer than five
// tokens have an action in the current state.
static int yyreport_syntax_error(const yypcontext_t* parse, Quill::ParseContext* context) {
  std::string message = "syntax error";
  const yysymbol_kind_t lookahead = yypcontext_token(parse);
  if (lookahead != YYSYMBOL_YYEMPTY) {
    message += ", unexpected ";
    message += Quill::tokenName(lookahead);
    yysymbol_kind_t expected[4];
    const int count = yypcontext_expected_tokens(parse, expected, 4);
    for (int i = 0; i < count; ++i) {
      message += i == 0 ? ", expecting " : " or ";
      message += Quill::tokenName(expected[i]);
    }
  }
  context->lastError = *yypcontext_location(parse);
  if (context->errors) {
    context->errors->setCurrentPosition(context->lastError);
    context->errors->handleError("%s", message.c_str());
  }
  return 0;
}
