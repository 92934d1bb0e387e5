/*
 * Reads statements, control flow and attributes from the tokenizer's lines into linked tree nodes,
 * using a single cursor that the tokenizer holds. ParseModule starts ParseBlock, whose loop scans
 * ahead to the token that ends a statement's head, picks a reader by that token and the number of
 * tokens before it, and chains the result. Readers for compound statements call ParseBlock again
 * for their bodies, passing their own node as the context. Errors travel through shared state
 * instead of return values: a mark per line and abandonLine_ make readers give up until the loop
 * reaches another line. Keywords are matched by pointer against words_.
 */
#include "src/script/compiler/script_parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "src/script/compiler/declaration_modifiers.h"
#include "src/system/cparser.h"
#include "src/system/parser_keywords.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

// "default" has no entry in ParserWords, so it is compared by content where the other keywords are
// compared by pointer.
bool IsDefaultWord(const char* text) {
  return std::strcmp(text, "default") == 0;
}

// "Wait" and "Sleep" are no keywords of the tokenizer: compared by content.
bool IsWaitOrSleep(const char* text) {
  return std::strcmp(text, "Wait") == 0 || std::strcmp(text, "Sleep") == 0;
}

}  // namespace

// Keeps the pointers that KeywordText returns, so a token is recognised by comparing addresses.
// This works only as long as the tokenizer gives keyword tokens that same pointer as their text.
ParserWords::ParserWords()
    : openParen(KeywordText(Keyword::kOpenParen)),
      closeParen(KeywordText(Keyword::kCloseParen)),
      openBrace(KeywordText(Keyword::kOpenBrace)),
      closeBrace(KeywordText(Keyword::kCloseBrace)),
      openBracket(KeywordText(Keyword::kOpenBracket)),
      closeBracket(KeywordText(Keyword::kCloseBracket)),
      comma(KeywordText(Keyword::kComma)),
      semicolon(KeywordText(Keyword::kSemicolon)),
      colon(KeywordText(Keyword::kColon)),
      scope(KeywordText(Keyword::kScope)),
      dot(KeywordText(Keyword::kDot)),
      assign(KeywordText(Keyword::kAssign)),
      less(KeywordText(Keyword::kLess)),
      greater(KeywordText(Keyword::kGreater)),
      shiftRight(KeywordText(Keyword::kShiftRight)),
      tilde(KeywordText(Keyword::kTilde)),
      increment(KeywordText(Keyword::kIncrement)),
      decrement(KeywordText(Keyword::kDecrement)),
      logicalNot(KeywordText(Keyword::kNot)),
      newWord(KeywordText(Keyword::kNew)),
      classWord(KeywordText(Keyword::kClass)),
      modded(KeywordText(Keyword::kModded)),
      enumWord(KeywordText(Keyword::kEnum)),
      extends(KeywordText(Keyword::kExtends)),
      typedefWord(KeywordText(Keyword::kTypedef)),
      ifWord(KeywordText(Keyword::kIf)),
      elseWord(KeywordText(Keyword::kElse)),
      forWord(KeywordText(Keyword::kFor)),
      foreachWord(KeywordText(Keyword::kForeach)),
      whileWord(KeywordText(Keyword::kWhile)),
      switchWord(KeywordText(Keyword::kSwitch)),
      caseWord(KeywordText(Keyword::kCase)),
      breakWord(KeywordText(Keyword::kBreak)),
      continueWord(KeywordText(Keyword::kContinue)),
      deleteWord(KeywordText(Keyword::kDelete)),
      returnWord(KeywordText(Keyword::kReturn)),
      gotoWord(KeywordText(Keyword::kGoto)),
      debugWord(KeywordText(Keyword::kDebug)),
      threadWord(KeywordText(Keyword::kThread)),
      headStops{},
      headStopCount(0),
      levels{},
      levelCount(0) {
  // Only membership counts here, not order. "," "<" and "[" are absent on purpose of the head
  // scan: "int a[3], b;" is passed over up to ";" and so reads as one head of seven tokens.
  static constexpr Keyword kHeadStops[] = {
      Keyword::kEnum,
      Keyword::kOpenBrace,
      Keyword::kCloseBrace,
      Keyword::kSemicolon,
      Keyword::kScope,
      Keyword::kOpenParen,
      Keyword::kCloseParen,
      Keyword::kDot,
      Keyword::kColon,
      Keyword::kIf,
      Keyword::kElse,
      Keyword::kFor,
      Keyword::kForeach,
      Keyword::kWhile,
      Keyword::kSwitch,
      Keyword::kCase,
      Keyword::kBreak,
      Keyword::kContinue,
      Keyword::kDelete,
      Keyword::kReturn,
      Keyword::kGoto,
      Keyword::kDebug,
      Keyword::kThread,
      Keyword::kTypedef,
      Keyword::kAssign,
      Keyword::kPlusAssign,
      Keyword::kMinusAssign,
      Keyword::kTimesAssign,
      Keyword::kDivideAssign,
      Keyword::kOrAssign,
      Keyword::kAndAssign,
      Keyword::kXorAssign,
      Keyword::kShiftLeftAssign,
      Keyword::kShiftRightAssign,
  };
  // Copied without a bound check, as are the levels below: the arrays in ParserWords must have
  // room for each entry added to these tables.
  for (const Keyword word : kHeadStops) headStops[headStopCount++] = KeywordText(word);

  // A lower level binds tighter: in "a + b * c", "*" has 3 and "+" has 4, so the product is
  // grouped first. A token has one level whether it stands as prefix or between operands.
  static constexpr struct {
    Keyword word;
    int level;
  } kLevels[] = {
      {Keyword::kDot, 1},
      {Keyword::kOpenBracket, 1},
      {Keyword::kIncrement, 2},
      {Keyword::kDecrement, 2},
      {Keyword::kNot, 2},
      {Keyword::kTilde, 2},
      {Keyword::kTimes, 3},
      {Keyword::kDivide, 3},
      {Keyword::kPercent, 3},
      {Keyword::kPlus, 4},
      {Keyword::kMinus, 4},
      {Keyword::kShiftLeft, 5},
      {Keyword::kShiftRight, 5},
      {Keyword::kGreater, 6},
      {Keyword::kGreaterEqual, 6},
      {Keyword::kLess, 6},
      {Keyword::kLessEqual, 6},
      {Keyword::kEqual, 7},
      {Keyword::kNotEqual, 7},
      {Keyword::kBitAnd, 8},
      {Keyword::kBitXor, 9},
      {Keyword::kBitOr, 10},
      {Keyword::kLogicalAnd, 11},
      {Keyword::kLogicalOr, 12},
      {Keyword::kAssign, 13},
      {Keyword::kPlusAssign, 13},
      {Keyword::kMinusAssign, 13},
      {Keyword::kTimesAssign, 13},
      {Keyword::kDivideAssign, 13},
      {Keyword::kOrAssign, 13},
      {Keyword::kAndAssign, 13},
      {Keyword::kShiftLeftAssign, 13},
      {Keyword::kShiftRightAssign, 13},
      {Keyword::kXorAssign, 13},
  };
  for (const auto& entry : kLevels) levels[levelCount++] = {KeywordText(entry.word), entry.level};
}

// Nesting -----------------------------------------------------------------------

bool ScriptParser::EnterNesting() {
  // With a limit of 256, the 256th level still enters and the next is refused. A refused level is
  // not counted, which is why NestingGuard decrements only when it entered.
  if (nesting_ >= kMaxNesting) {
    if (!abandonLine_) {
      // The report has to come before the flag is set, since Error stays silent once abandonLine_
      // is true. The flag also keeps outer levels from repeating the message.
      Error("Formula too complex");
      abandonLine_ = true;
    }
    return false;
  }
  ++nesting_;
  return true;
}

// Basics ------------------------------------------------------------------------

ScriptParser::ScriptParser(CParser& tokenizer)
    : tokenizer_(tokenizer), lineErrors_(tokenizer.LineCount(), 0) {
  // The tree points at token records, and modded classes add tokens after
  // the parse: room for them is made now, while nothing points at a token.
  // Each modded class adds its generated name, and each destructor of a
  // class it replaces one more; every class is replaced at most once, so
  // the "modded" and "~" tokens bound them (counted per line read: the
  // lines of a file included twice are read twice).
  for (uint32_t line = 0; line < tokenizer.LineCount(); ++line) {
    const CParserLine& record = tokenizer.LineAt(line);
    for (uint32_t i = 0; i < record.tokenCount; ++i) {
      const char* const text = tokenizer.TokenAt(record.firstToken + i).text;
      // A "~" used as an operator is counted too, which merely reserves more than needed. One
      // "modded" and two "~" give room for three tokens.
      if (text == words_.modded || text == words_.tilde) ++generatedRoom_;
    }
  }
  tokenizer.ReserveTokens(generatedRoom_);
}

ScriptParser::~ScriptParser() = default;

// Hands the node to the list that owns it and ties it to the cursor's line. ParseBlock later
// compares this line pointer to tell whether a block was opened on the line being abandoned.
// Without a current line, node->line keeps its initial value.
void ScriptParser::Adopt(Node* node) {
  const int32_t line = tokenizer_.CurrentLine();
  if (line >= 0) node->line = &tokenizer_.LineAt(static_cast<uint32_t>(line));
  nodes_.Append(node);
}

// Marks the cursor's line as well as reporting, and the mark is what makes ParseBlock skip the
// rest. A reader that has already moved to the next line therefore marks that one.
void ScriptParser::Error(const char* format, ...) {
  // The line is abandoned after an error already reported on it.
  if (abandonLine_) return;
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const int32_t line = tokenizer_.CurrentLine();
  if (line >= 0 && static_cast<size_t>(line) < lineErrors_.size()) lineErrors_[line] = 1;
  // The finished text goes through "%s" so that a percent sign quoted from the source is not taken
  // as a format. Text beyond 1023 characters is cut off.
  ParserError(tokenizer_, "%s", message);
}

// Leaves the line unmarked, so parsing goes on where it was.
void ScriptParser::Warning(const char* message) {
  ParserWarning(tokenizer_, "%s", message);
}

const CParserToken* ScriptParser::Current() const {
  return tokenizer_.Token();
}

// False at the end of a line. The text must be one of the pointers in words_: an equal string at
// another address does not match.
bool ScriptParser::CurrentIs(const char* text) const {
  const CParserToken* const token = Current();
  return token != nullptr && token->text == text;
}

// Given null, this answers the last token of the current line, or an empty string when there is no
// line or it has no tokens. The result can thus go straight into a message.
const char* ScriptParser::Describe(const CParserToken* token) const {
  if (token != nullptr) return token->text;
  const int32_t line = tokenizer_.CurrentLine();
  if (line < 0) return "";
  const CParserLine& record = tokenizer_.LineAt(static_cast<uint32_t>(line));
  if (record.tokenCount == 0) return "";
  return tokenizer_.TokenAt(record.firstToken + record.tokenCount - 1u).text;
}

bool ScriptParser::StepInLine() {
  if (abandonLine_) return false;
  return tokenizer_.NextToken(false);
}

bool ScriptParser::LineHasError() const {
  const int32_t line = tokenizer_.CurrentLine();
  return line >= 0 && static_cast<size_t>(line) < lineErrors_.size() && lineErrors_[line] != 0;
}

// With expected null, whatever token is current is stepped over. On a mismatch the cursor stays on
// the offending token. The step to another line clears neither that line's error mark nor
// abandonLine_; ParseBlock does this when it moves on itself.
bool ScriptParser::ExpectAndAdvance(const char* expected, bool acrossLines) {
  if (abandonLine_) return false;
  const CParserToken* const token = Current();
  if (expected != nullptr && (token == nullptr || token->text != expected)) {
    Error("Expected '%s', not a '%s'", expected, Describe(token));
    return false;
  }
  if (tokenizer_.NextToken(false)) return true;
  if (!acrossLines) return false;
  // Lines without tokens (a define that expands to nothing) are passed over.
  while (tokenizer_.NextLine(false) && tokenizer_.AtLineEnd()) {
  }
  return true;
}

// The token is fetched before the step, because afterwards the cursor may be on another line. It
// is returned even when nothing follows it.
const CParserToken* ScriptParser::TakeName() {
  const CParserToken* const token = Current();
  if (token == nullptr) {
    Error("Unexpected end of file");
    return nullptr;
  }
  ExpectAndAdvance(nullptr, true);
  return token;
}

int ScriptParser::OperatorPrecedence(const CParserToken* token) const {
  if (token == nullptr) return -1;
  for (int i = 0; i < words_.levelCount; ++i) {
    if (words_.levels[i].text == token->text) return words_.levels[i].level;
  }
  return -1;
}

// Requires a token, unlike OperatorPrecedence, which accepts null. Minus is not listed because it
// also stands between two operands.
bool ScriptParser::IsUnaryOnly(const CParserToken* token) const {
  const char* const text = token->text;
  return text == words_.increment || text == words_.decrement || text == words_.newWord ||
         text == words_.logicalNot || text == words_.tilde;
}

// Statement heads ---------------------------------------------------------------

bool ScriptParser::StopsHeadFirst(const char* text, bool topLevel) const {
  return (topLevel && text == words_.classWord) || text == words_.openBracket;
}

// "~" is kept from stopping the scan so that a destructor head is read whole: "void ~Foo(" stops
// at "(" with a count of 3, which ParseBlock takes for a function.
bool ScriptParser::StopsHeadAnywhere(const char* text, bool topLevel) const {
  if (topLevel && text == words_.modded) return true;
  for (int s = 0; s < words_.headStopCount; ++s) {
    if (words_.headStops[s] == text) return true;
  }
  if (IsDefaultWord(text)) return true;
  return text != words_.tilde && (text == words_.increment || text == words_.decrement ||
                                  text == words_.newWord || text == words_.logicalNot);
}

const CParserToken* ScriptParser::ScanStatementHead(const Node* enclosing, uint32_t& count) const {
  count = 0;
  const int32_t line = tokenizer_.CurrentLine();
  if (line < 0) return nullptr;
  const CParserLine& record = tokenizer_.LineAt(static_cast<uint32_t>(line));
  const bool topLevel = enclosing == nullptr;
  const uint32_t start = tokenizer_.TokenIndexInLine();
  if (start >= record.tokenCount) return nullptr;
  const CParserToken& first = tokenizer_.TokenAt(record.firstToken + start);
  // Answered before lastScan_ is read or written, because this rule depends on the starting
  // position and a cached stop must hold for later starts too.
  if (StopsHeadFirst(first.text, topLevel)) return &first;

  uint32_t stop = start;
  // If a scan from token 2 stopped at token 7, a call from token 5 reuses 7 and answers a count of
  // 2. The level is part of the key because "modded" stops the scan only at the top level.
  if (lastScan_.line == line && lastScan_.topLevel == topLevel && lastScan_.start <= start &&
      start <= lastScan_.stop) {
    // Past the first token the rules do not depend on the position.
    stop = lastScan_.stop;
  } else {
    while (stop < record.tokenCount &&
           !StopsHeadAnywhere(tokenizer_.TokenAt(record.firstToken + stop).text, topLevel)) {
      ++stop;
    }
    lastScan_ = HeadScan{line, topLevel, start, stop};
  }
  // When nothing stops the scan, stop equals the line's token count, so count covers the rest of
  // the line while the result is null.
  count = stop - start;
  return stop < record.tokenCount ? &tokenizer_.TokenAt(record.firstToken + stop) : nullptr;
}

// A declaration needs at least a type and a name, so "x = 1" with a count of 1 fails at once. That
// test also ensures a current token for the lines below. After a modifier nothing more is checked;
// otherwise the second token must be a string token or the "<" of type arguments.
bool ScriptParser::IsDeclarationHead(uint32_t count) const {
  if (count < 2) return false;
  const CParserToken* const token = Current();
  if (IsVariableModifier(token->text)) return true;
  if (token->type != kTokenString && token->type != kTokenSymbol) return false;
  const CParserLine& record = tokenizer_.LineAt(static_cast<uint32_t>(tokenizer_.CurrentLine()));
  const uint32_t following = tokenizer_.TokenIndexInLine() + 1;
  if (following >= record.tokenCount) return false;
  const CParserToken& after = tokenizer_.TokenAt(record.firstToken + following);
  return after.type == kTokenString || after.text == words_.less;
}

// The block loop -----------------------------------------------------------------

StatementNode* ScriptParser::ParseModule() {
  // An empty module has no line to place the cursor on; ParseBlock still returns a block for it.
  if (tokenizer_.LineCount() > 0) tokenizer_.SetCursor(0, 0);
  return ParseBlock(nullptr);
}

// The enclosing node decides what is allowed: null is the module, a class definition its members,
// anything else code. A body is either braced or a single statement ended by ";" or its line. On
// errors the block read so far is returned, and the caller finds the error through the line mark.
StatementNode* ScriptParser::ParseBlock(Node* enclosing) {
  NestingGuard guard(*this);
  auto* const block = Make<StatementNode>();
  if (!guard.Entered()) return block;

  const bool inClass = enclosing != nullptr && enclosing->kind == kClassDef;
  const bool inCode = enclosing != nullptr && !inClass;
  Node* last = nullptr;
  // Counts the braces this block opened itself. Inner braces add no node: "{ a(); { b(); } c(); }"
  // becomes one chain of three statements while depth runs 1, 2, 1, 0.
  int depth = 0;
  // Attributes wait here until the declaration, function or class after them takes them. In a list
  // of variables only the first receives them.
  ExpressionNode* pendingAttributes = nullptr;
  bool returnAtOnce = false;
  // Null is ignored, so readers that fail can be passed in directly. A reader may also return
  // several linked nodes, hence the walk to the tail; stopping at the head would lose the others
  // at the next append.
  const auto append = [&](Node* node) {
    if (node == nullptr) return;
    if (last == nullptr) {
      block->body = node;
    } else {
      last->next = node;
    }
    last = node;
    while (last->next != nullptr) last = last->next;
  };

  for (;;) {
    if (abandonLine_ || LineHasError() || tokenizer_.AtLineEnd()) {
      // An unbraced body that has its statement ends with the line. While it is still empty the
      // loop reads on, so the statement may stand on the line below its "if" or "while".
      if (block->body != nullptr && depth == 0 && enclosing != nullptr) break;
      // Bodies opened on a line abandoned for too deep a nesting close with
      // it, so that the next line is read with room to nest again.
      if (abandonLine_ && enclosing != nullptr && tokenizer_.CurrentLine() >= 0 &&
          block->line == &tokenizer_.LineAt(static_cast<uint32_t>(tokenizer_.CurrentLine()))) {
        break;
      }
      if (!tokenizer_.NextLine(false)) break;
      // Both error states are dropped only after the cursor has moved, so the faulty line's
      // remainder is never read and the new line starts afresh.
      lineErrors_[tokenizer_.CurrentLine()] = 0;
      abandonLine_ = false;
      continue;
    }

    uint32_t count = 0;
    const CParserToken* const stop = ScanStatementHead(enclosing, count);
    // Read below without a null test, relying on the line-end test at the top of the loop.
    const CParserToken* const current = Current();
    const char* const stopText = stop != nullptr ? stop->text : nullptr;

    bool declarationTest = false;
    if (stop == nullptr) {
      if (enclosing != nullptr &&
          (current->text == words_.classWord || current->text == words_.enumWord) &&
          std::strcmp(Describe(nullptr), ";") != 0) {
        Error("Class/Enum definition inside block. (missing '}' ?)");
        break;
      }
      declarationTest = true;
    } else {
      // In code, "Foo f(1);" declares a variable with constructor arguments, so "(" counts as a
      // declaration stop there. In a class or module the same shape is a function and is left to
      // the test further down.
      declarationTest = stopText == words_.semicolon || stopText == words_.assign ||
                        (stopText == words_.openParen && inCode);
    }
    if (declarationTest && IsDeclarationHead(count)) {
      // "int a = 1, b;" stops at "=" with a count of 2. The first call reads a; after the comma
      // the second reads b, with a passed as the previous variable. The comma must be followed by
      // a token on the same line.
      const VarNode* const first = ParseVariable(pendingAttributes, nullptr);
      append(const_cast<VarNode*>(first));
      while (first != nullptr && CurrentIs(words_.comma)) {
        if (!StepInLine()) {
          Error("Unexpected end of line");
          break;
        }
        append(ParseVariable(nullptr, first));
      }
      pendingAttributes = nullptr;
      continue;
    }

    if (stop == nullptr) {
      // At the top level this ends the whole parse, and returnAtOnce also skips the rewiring of
      // modded classes. In a nested block only that block ends, and its caller carries on.
      Error("Unknown code");
      returnAtOnce = true;
      break;
    }
    if (stopText == words_.modded || stopText == words_.classWord) {
      append(ParseClass(pendingAttributes));
      pendingAttributes = nullptr;
      continue;
    }
    if (stopText == words_.enumWord) {
      EnumDefNode* const definition = ParseEnum();
      if (definition != nullptr) {
        StringHashMapInsertB(enums_, definition->name->text, definition);
        append(definition);
      }
      continue;
    }
    if (stopText == words_.openBrace) {
      // A class has a single pair of braces, and the module has none of its own.
      if (enclosing == nullptr || (inClass && depth > 0)) {
        Error("Unexpected scope");
        break;
      }
      // Braces within one block cost no native stack: their depth is left
      // to the compiler's limit on nested scopes.
      StepInLine();
      ++depth;
      continue;
    }
    if (stopText == words_.closeBrace) {
      // A brace this block did not open belongs to an enclosing one, so it is left current for the
      // caller to consume.
      if (depth == 0 && enclosing != nullptr) break;
      StepInLine();
      if (depth == 0) continue;  // a stray brace at the top level
      if (--depth == 0) break;
      continue;
    }
    // Expressions and declarations leave their ";" to be consumed here. At depth 0 it ends the
    // body, even an empty one as in "while (x);". The step comes before the break so that the
    // caller resumes behind the semicolon.
    if (stopText == words_.semicolon && count == 0) {
      StepInLine();
      if (depth > 0 || enclosing == nullptr) continue;
      break;
    }
    // Two tokens before the stop mean a return type and a name. In code "Foo::Bar();" has a count
    // of 1, so it passes this test and is read as an expression.
    if ((stopText == words_.openParen || stopText == words_.scope) && count >= 2) {
      if (inCode) {
        Error("Function definition inside block. (missing '}' ?)");
        break;
      }
      append(ParseFunction(pendingAttributes));
      pendingAttributes = nullptr;
      continue;
    }
    if (stopText == words_.openBracket && count == 0 && pendingAttributes == nullptr) {
      pendingAttributes = ParseAttributes();
      continue;
    }
    if (stopText == words_.typedefWord && count == 0) {
      TypeDefNode* const definition = ParseTypedef();
      append(definition);
      continue;
    }
    // Everything below is valid in code only. Breaking here at module level ends the reading, but
    // ProcessModdedClasses still runs, unlike after "Unknown code".
    if (!inCode) {
      Error("Unexpected statement '%s'", current->text);
      break;
    }
    if ((stopText == words_.caseWord || IsDefaultWord(stopText)) && count == 0) {
      // An unbraced body ends before a label, which stays current for the block that holds the
      // switch's braces.
      if (depth == 0) break;
      append(ParseCase());
      continue;
    }
    if (count == 0) {
      Node* statement = nullptr;
      if (stopText == words_.forWord) {
        statement = ParseFor();
      } else if (stopText == words_.foreachWord) {
        statement = ParseForeach();
      } else if (stopText == words_.whileWord) {
        statement = ParseWhile();
      } else if (stopText == words_.switchWord) {
        statement = ParseSwitch();
      } else if (stopText == words_.ifWord) {
        statement = ParseIf();
      }
      // The readers above always return a node, even for a faulty header, so null just means that
      // the keyword was none of theirs.
      if (statement != nullptr) {
        append(statement);
        continue;
      }
      if (stopText == words_.breakWord || stopText == words_.deleteWord ||
          stopText == words_.returnWord || stopText == words_.gotoWord ||
          stopText == words_.debugWord || stopText == words_.continueWord ||
          stopText == words_.threadWord) {
        append(ParseCommand());
        // Its semicolon is read as any statement's: an unbraced body ends
        // with it, even when more statements follow on the same line.
        if (!CurrentIs(words_.semicolon)) StepInLine();
        continue;
      }
    }
    // "Sleep(10);" stops at "(" with a count of 1; the command then takes the parenthesised
    // expression as its argument.
    if (count == 1 && IsWaitOrSleep(current->text)) {
      append(ParseCommand());
      continue;
    }
    ExpressionNode* const expression = ParseExpression(true);
    // Too deep a nesting abandoned the line: reading goes on with the next.
    if (expression == nullptr && abandonLine_) continue;
    if (expression == nullptr) {
      Error("Invalid statement '%s'", Describe(Current()));
      break;
    }
    append(expression);
  }

  // Runs only when the module's own block is finished, so that the classes read from all its lines
  // are known by then.
  if (enclosing == nullptr && !returnAtOnce) ProcessModdedClasses();
  return block;
}

// Statement forms -----------------------------------------------------------------

bool ScriptParser::ParseParenthesised(const char* keyword, ExpressionNode*& inside) {
  if (!ExpectAndAdvance(keyword, true) || !ExpectAndAdvance(words_.openParen, true)) return false;
  inside = ParseExpression(false);
  return ExpectAndAdvance(words_.closeParen, true);
}

BranchNode* ScriptParser::ParseIf() {
  auto* const node = Make<BranchNode>();
  if (!ParseParenthesised(words_.ifWord, node->condition)) return node;
  node->thenBlock = ParseBlock(node);
  // After an error the cursor stands on a line to be skipped, so no "else" is looked for.
  if (abandonLine_ || LineHasError()) return node;
  if (!CurrentIs(words_.elseWord) && tokenizer_.AtLineEnd()) {
    // An "else" at the start of the next line still belongs to this if.
    const auto next = static_cast<uint32_t>(tokenizer_.CurrentLine() + 1);
    // Only the line directly below is examined, and the cursor moves only if "else" is found. An
    // inner "if" does this before the outer one regains control, so an "else" goes to the nearest.
    if (next < tokenizer_.LineCount()) {
      const CParserLine& record = tokenizer_.LineAt(next);
      if (record.tokenCount > 0 && tokenizer_.TokenAt(record.firstToken).text == words_.elseWord) {
        tokenizer_.SetCursor(next, 0);
      }
    }
  }
  if (CurrentIs(words_.elseWord)) {
    StepInLine();
    node->elseBlock = ParseBlock(node);
  }
  return node;
}

WhileLoopNode* ScriptParser::ParseWhile() {
  auto* const node = Make<WhileLoopNode>();
  // A failed header leaves body as it was, and the block loop skips the marked line.
  if (ParseParenthesised(words_.whileWord, node->condition)) node->body = ParseBlock(node);
  return node;
}

SwitchNode* ScriptParser::ParseSwitch() {
  auto* const node = Make<SwitchNode>();
  if (ParseParenthesised(words_.switchWord, node->value)) node->body = ParseBlock(node);
  return node;
}

// The label node holds only its value. The statements after it become its siblings in the switch
// body's chain, so a case extends to the next label in that chain.
CaseNode* ScriptParser::ParseCase() {
  auto* const node = Make<CaseNode>();
  node->isDefault = IsDefaultWord(Current()->text) ? 1 : 0;
  if (!ExpectAndAdvance(nullptr, true)) return node;
  if (node->isDefault == 0) node->value = ParseExpression(false);
  ExpectAndAdvance(words_.colon, true);
  return node;
}

ForLoopNode* ScriptParser::ParseFor() {
  auto* const node = Make<ForLoopNode>();
  if (!ExpectAndAdvance(words_.forWord, true) || !ExpectAndAdvance(words_.openParen, true)) {
    return node;
  }
  // An unbraced block ends just behind its first ";", which is exactly the first part of the
  // header: for "for (int i = 0; i < 3; ++i)" it reads the declaration and leaves the cursor on
  // the second i. In "for (;;)" it returns an empty block.
  node->init = ParseBlock(node);
  if (abandonLine_ || LineHasError()) return node;
  node->condition = ParseExpression(false);
  if (!ExpectAndAdvance(words_.semicolon, true)) return node;
  node->step = ParseExpression(false);
  if (!ExpectAndAdvance(words_.closeParen, true)) return node;
  node->body = ParseBlock(node);
  return node;
}

ForeachLoopNode* ScriptParser::ParseForeach() {
  auto* const node = Make<ForeachLoopNode>();
  if (!ExpectAndAdvance(words_.foreachWord, true) || !ExpectAndAdvance(words_.openParen, true)) {
    return node;
  }
  uint32_t count = 0;
  // Looks ahead for ":" before reading a variable, so the header up to the colon must lie on one
  // line. For "int k, string v : m" the stop is ":" with a count of 5.
  const CParserToken* const stop = ScanStatementHead(node, count);
  if (stop == nullptr || stop->text != words_.colon) {
    Error("Expected '%s', not a '%s'", words_.colon, Describe(stop != nullptr ? stop : Current()));
    return node;
  }
  node->valueVar = ParseVariable(nullptr, nullptr);
  if (node->valueVar != nullptr && CurrentIs(words_.comma)) {
    ExpectAndAdvance(nullptr, true);
    // Whether the first variable is the key shows only once a comma follows, so it is read as the
    // value and then moved. With a single variable keyVar stays unset.
    node->keyVar = node->valueVar;
    node->valueVar = ParseVariable(nullptr, nullptr);
  }
  if (!ExpectAndAdvance(words_.colon, true)) return node;
  node->container = ParseExpression(false);
  if (!ExpectAndAdvance(words_.closeParen, true)) return node;
  node->body = ParseBlock(node);
  return node;
}

// The argument stays unset for a bare "return;" and for a keyword that ends its line. The ";" is
// left current for ParseBlock, which ends an unbraced body on it.
CommandNode* ScriptParser::ParseCommand() {
  auto* const node = Make<CommandNode>();
  node->keyword = Current();
  if (!StepInLine()) return node;
  if (!CurrentIs(words_.semicolon)) node->argument = ParseExpression(true);
  return node;
}

// The attributes are linked through next in source order, and the list may break after a comma. An
// empty list gives null, and a missing "]" is reported but still returns what was read.
ExpressionNode* ScriptParser::ParseAttributes() {
  ExpressionNode* first = nullptr;
  ExpressionNode* last = nullptr;
  if (!ExpectAndAdvance(words_.openBracket, true)) return nullptr;
  while (!abandonLine_ && Current() != nullptr && !CurrentIs(words_.closeBracket)) {
    Chain(first, last, ParseExpression(false));
    if (!CurrentIs(words_.comma)) break;
    ExpectAndAdvance(nullptr, true);
  }
  ExpectAndAdvance(words_.closeBracket, true);
  return first;
}

}  // namespace zrn
