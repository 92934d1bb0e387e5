// The operator-precedence reader of expressions. Operands and operators wait
// on stacks; an operator reduces the waiting ones that bind at least as
// tightly. Prefix operators and casts wait apart and apply to the operand on
// top, so they bind looser than "." and "[" and tighter than the rest.

#include <cstring>

#include "src/script/compiler/script_parser.h"
#include "src/system/cparser.h"

namespace zrn {

using namespace SyntaxtTree;

// The working state of one ParseExpression call. Operators find their operands by stack order
// alone, so an operand must be pushed before the operator that takes it is reduced. A nested
// parenthesis, index or argument gets a fresh state from its own call, so its operators cannot mix
// with the outer ones.
struct ScriptParser::ExpressionState {
  std::vector<ExpressionNode*> operands;
  std::vector<const CParserToken*> operators;
  std::vector<const CParserToken*> prefixes;
  CastNode* pendingCast = nullptr;
};

ExpressionNode* ScriptParser::MakeOperatorNode(const CParserToken* token,
                                               std::vector<ExpressionNode*>& stack,
                                               bool prefixContext) {
  // An empty stack yields null, which lets the code below report the missing operand.
  const auto pop = [&stack]() -> ExpressionNode* {
    if (stack.empty()) return nullptr;
    ExpressionNode* const top = stack.back();
    stack.pop_back();
    return top;
  };
  if (prefixContext || IsUnaryOnly(token)) {
    auto* const node = Make<UnaryOp>();
    node->op = token;
    node->operand = pop();
    if (node->operand == nullptr) Error("Expression Operator parse error");
    return node;
  }
  auto* const node = Make<BinaryOp>();
  node->op = token;
  // The right operand was pushed last, so it comes off first. For "a *" the right side takes a and
  // the left side finds nothing, which reports the error; the half-filled node is still returned.
  node->right = pop();
  node->left = pop();
  if (node->left == nullptr || node->right == nullptr) Error("Expression Operator parse error");
  return node;
}

void ScriptParser::ApplyPrefixOperators(ExpressionState& state) {
  // The cast goes first and ends up innermost. A cast is recognised just when no operator follows
  // its parenthesis, so prefixes waiting with it were read before it: "-(float)x" becomes a minus
  // over the cast of x.
  if (state.pendingCast != nullptr) {
    if (state.operands.empty()) {
      Error("Broken casting");
      return;
    }
    state.pendingCast->operand = state.operands.back();
    state.operands.back() = state.pendingCast;
    state.pendingCast = nullptr;
  }
  while (!state.prefixes.empty()) {
    // The last prefix read stands nearest the operand: "!-a" applies the minus first and then the
    // not.
    const CParserToken* const token = state.prefixes.back();
    state.prefixes.pop_back();
    ExpressionNode* const node = MakeOperatorNode(token, state.operands, true);
    state.operands.push_back(node);
  }
}

bool ScriptParser::ParseArguments(ExpressionNode*& first) {
  first = nullptr;
  ExpressionNode* last = nullptr;
  if (!ExpectAndAdvance(words_.openParen, true)) return false;
  return ReadSeparatedList(words_.closeParen, [&] { Chain(first, last, ParseExpression(true)); });
}

ListNode* ScriptParser::ParseList() {
  auto* const list = Make<ListNode>();
  ExpressionNode* last = nullptr;
  ExpectAndAdvance(nullptr, true);
  // A list that ends on another token is still the operand, broken.
  ReadSeparatedList(words_.closeBrace,
                    [&] { Chain(list->firstElement, last, ParseExpression(true)); });
  return list;
}

ExpressionNode* ScriptParser::ParseExpression(bool warnMissingSemicolon) {
  NestingGuard guard(*this);
  if (!guard.Entered()) return nullptr;

  ExpressionState state;
  const CParserToken* pendingName = nullptr;
  int lastLevel = -1;
  bool operandExpected = true;

  const auto reduceTop = [&]() {
    const CParserToken* const top = state.operators.back();
    state.operators.pop_back();
    // Waiting prefixes belong to this operator's right operand, unless it binds at level 1 or
    // tighter: in "-a.b" the dot is reduced first and the minus then covers the whole of a.b.
    if (OperatorPrecedence(top) > 1) ApplyPrefixOperators(state);
    ExpressionNode* const node = MakeOperatorNode(top, state.operands, false);
    state.operands.push_back(node);
  };
  const auto push = [&](ExpressionNode* operand) {
    // A nested parse that found nothing adds no operand; an operator left short of operands is
    // reported when it is reduced.
    if (operand != nullptr) state.operands.push_back(operand);
  };

  while (!abandonLine_) {
    const CParserToken* token = Current();
    if (token == nullptr) break;

    // A name is held back for one token, since an opening parenthesis makes it a call and anything
    // else makes it a leaf.
    if (pendingName != nullptr) {
      if (token->text == words_.openParen) {
        auto* const call = Make<CallOp>();
        call->name = pendingName;
        pendingName = nullptr;
        if (!ParseArguments(call->firstArgument)) return nullptr;
        state.operands.push_back(call);
        operandExpected = false;
        if (!StepInLine()) break;
        continue;
      }
      if (state.operators.empty() && !state.operands.empty()) {
        Error("Broken expression (missing ';'?)");
      }
      auto* const leaf = Make<LeafNode>();
      leaf->token = pendingName;
      state.operands.push_back(leaf);
      pendingName = nullptr;
    }

    if (token->text == words_.newWord) {
      auto* const creation = Make<NewOp>();
      ExpectAndAdvance(nullptr, true);
      int depth = 0;
      creation->type = ParseType(depth);
      if (CurrentIs(words_.openParen)) {
        if (!ParseArguments(creation->firstArgument)) return nullptr;
        // Within the line: the expression must not run on into the next.
        StepInLine();
      }
      state.operands.push_back(creation);
      // The created object is an operand: what follows is an operator.
      operandExpected = false;
      token = Current();
      if (token == nullptr || abandonLine_) break;
    }

    const int level = OperatorPrecedence(token);
    if (level != -1 && operandExpected) {
      state.prefixes.push_back(token);
    } else if (level != -1) {
      // An operator of equal level reduces the earlier one, which groups to the left: at the
      // second minus of "a - b - c" the node for a - b is built. In "a + b * c" the star has a
      // lower level than the plus, so the plus waits.
      if (level >= lastLevel && lastLevel >= 0 && !state.operators.empty()) {
        while (!state.operators.empty() && OperatorPrecedence(state.operators.back()) <= level) {
          reduceTop();
        }
      }
      if (level > 1) ApplyPrefixOperators(state);
      state.operators.push_back(token);
      lastLevel = level;
      operandExpected = true;
      if (token->text == words_.openBracket) {
        StepInLine();
        // The index is parsed by its own call, which stops at the closing bracket and leaves it
        // current for the step at the end of the loop. The opening bracket waits as an operator
        // and later joins array and index.
        push(ParseExpression(true));
        if (!CurrentIs(words_.closeBracket)) {
          if (!abandonLine_) {
            Error("Expected '%s', not a '%s'", words_.closeBracket, Describe(Current()));
          }
          break;
        }
        operandExpected = false;
      }
    } else if (token->text == words_.openParen) {
      const CParserLine& line = tokenizer_.LineAt(static_cast<uint32_t>(tokenizer_.CurrentLine()));
      // The cast test looks three tokens ahead within the line: a name, a closing parenthesis,
      // then something that is no operator. So "(int) x" is a cast, while "(a) * b" is a
      // parenthesised operand.
      const uint32_t at = tokenizer_.TokenIndexInLine();
      // Only a name can be a type: "(10);" stays a parenthesised number.
      const bool cast = at + 3 < line.tokenCount &&
                        tokenizer_.TokenAt(line.firstToken + at + 1).type == kTokenString &&
                        tokenizer_.TokenAt(line.firstToken + at + 2).text == words_.closeParen &&
                        OperatorPrecedence(&tokenizer_.TokenAt(line.firstToken + at + 3)) == -1;
      StepInLine();
      if (cast) {
        state.pendingCast = Make<CastNode>();
        int depth = 0;
        state.pendingCast->type = ParseType(depth);
        operandExpected = true;
      } else {
        push(ParseExpression(true));
        operandExpected = false;
      }
    } else if (token->text == words_.openBrace) {
      state.operands.push_back(ParseList());
      operandExpected = false;
    } else if (token->text == words_.semicolon || token->text == words_.colon ||
               token->text == words_.comma || token->text == words_.closeParen ||
               token->text == words_.closeBracket || token->text == words_.closeBrace) {
      // The closing token stays current, so the caller that opened the bracket or parenthesis can
      // check it.
      break;
    } else {
      pendingName = token;
      operandExpected = false;
    }

    if (!StepInLine()) break;
  }
  // A nesting error abandoned the line: nothing more is built or reported.
  if (abandonLine_) return nullptr;

  if (pendingName != nullptr) {
    auto* const leaf = Make<LeafNode>();
    leaf->token = pendingName;
    state.operands.push_back(leaf);
  }
  while (!state.operators.empty()) reduceTop();
  ApplyPrefixOperators(state);
  if (state.operands.size() > 1) Error("Broken expression (missing ';'?)");
  if (warnMissingSemicolon && tokenizer_.AtLineEnd() && std::strcmp(Describe(nullptr), ";") != 0) {
    Warning("Missing ';' at the end of line");
  }
  return state.operands.empty() ? nullptr : state.operands.back();
}

}  // namespace zrn
