#pragma once
// The Quillon parser: reads the token stream of one module, as the tokenizer
// left it grouped by source line, into a syntax tree. Statements end with
// ";" or with their line; expressions continue on the next line only inside
// argument lists, brace lists and constructor arguments. Every error goes
// through the tokenizer's error report; the parser then abandons the rest of
// that line and goes on with the next one.

#include <cstdint>
#include <functional>
#include <vector>

#include "src/script/compiler/name_maps.h"
#include "src/script/compiler/parser_words.h"
#include "src/script/compiler/syntax_tree.h"

namespace zrn {

class CParser;
struct CParserToken;

class ScriptParser {
 public:
  // Nested statement bodies, brackets, brace lists and type argument lists,
  // counted together; one more is refused with "Formula too complex", so no
  // source can exhaust the native stack.
  static constexpr int kMaxNesting = 256;

  explicit ScriptParser(CParser& tokenizer);
  ~ScriptParser();
  ScriptParser(const ScriptParser&) = delete;
  ScriptParser& operator=(const ScriptParser&) = delete;

  // Parses the module from its first line to its last, modded classes
  // included; never null.
  SyntaxtTree::StatementNode* ParseModule();

  // Tells whether a parent module already holds a class of the name, so a
  // modded class of this module may change it.
  void SetParentClassLookup(std::function<bool(const char*)> lookup) {
    parentHasClass_ = std::move(lookup);
  }

  // Steps over the current token, which must be expected when one is given
  // ("Expected '%s', not a '%s'" otherwise). At the end of the line, moves
  // to the next line when acrossLines is set (true even when there is none),
  // else answers false.
  bool ExpectAndAdvance(const char* expected, bool acrossLines);
  // The token that ends the statement starting at the cursor (null when the
  // line ends first) and the number of tokens before it; the cursor stays.
  const CParserToken* ScanStatementHead(const SyntaxtTree::Node* enclosing, uint32_t& count) const;

  SyntaxtTree::StatementNode* ParseBlock(SyntaxtTree::Node* enclosing);
  SyntaxtTree::ExpressionNode* ParseExpression(bool warnMissingSemicolon);

  // Declarations. depth is shared by nested type arguments, so that one ">>"
  // closes two lists.
  SyntaxtTree::TypeNode* ParseType(int& depth);
  SyntaxtTree::VarNode* ParseVariable(SyntaxtTree::ExpressionNode* attributes,
                                      const SyntaxtTree::VarNode* previous);
  SyntaxtTree::FuncDefNode* ParseFunction(SyntaxtTree::ExpressionNode* attributes);
  SyntaxtTree::ClassDefNode* ParseClass(SyntaxtTree::ExpressionNode* attributes);
  SyntaxtTree::EnumDefNode* ParseEnum();
  SyntaxtTree::TypeDefNode* ParseTypedef();
  // Rewires every modded class to derive from the class it replaces, which
  // takes a generated name "%s@%d#%d". Runs once, after the top-level block.
  void ProcessModdedClasses();

  // 1 binds tightest, 13 loosest (assignments); -1 for a token that is no
  // operator.
  int OperatorPrecedence(const CParserToken* token) const;

  const SyntaxtTree::NodeList& Nodes() const { return nodes_; }
  const StringPointerMap<SyntaxtTree::ClassDefNode>& Classes() const { return classes_; }
  const StringPointerMap<SyntaxtTree::TypeDefNode>& Typedefs() const { return typedefs_; }
  const StringPointerMap<SyntaxtTree::EnumDefNode>& Enums() const { return enums_; }
  const std::vector<SyntaxtTree::ClassDefNode*>& ModdedClasses() const { return modded_; }
  CParser& Tokenizer() const { return tokenizer_; }

 private:
  struct ExpressionState;

  // One level of nesting while it lives; Entered() is false when the limit
  // refused it.
  class NestingGuard {
   public:
    explicit NestingGuard(ScriptParser& parser)
        : parser_(parser), entered_(parser.EnterNesting()) {}
    ~NestingGuard() {
      if (entered_) --parser_.nesting_;
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool Entered() const { return entered_; }

   private:
    ScriptParser& parser_;
    const bool entered_;
  };

  // A new node on the current line, owned by the node list.
  template <typename T>
  T* Make() {
    T* const node = new T;
    Adopt(node);
    return node;
  }
  void Adopt(SyntaxtTree::Node* node);

  // Appends node (when there is one) to the chain first .. last.
  template <typename Chained, typename T>
  static void Chain(Chained*& first, Chained*& last, T* node) {
    if (node == nullptr) return;
    if (last == nullptr) {
      first = node;
    } else {
      last->next = node;
    }
    last = node;
  }

  // Reads items separated by "," (a list may break after one and go on on
  // the next line) up to close, which stays current. False when another
  // token ends an item ("Expected ',' or '%s', not a '%s'").
  template <typename ReadItem>
  bool ReadSeparatedList(const char* close, ReadItem&& readItem) {
    while (!CurrentIs(close)) {
      if (abandonLine_) return false;
      readItem();
      if (CurrentIs(words_.comma)) {
        ExpectAndAdvance(nullptr, true);
        continue;
      }
      if (CurrentIs(close)) break;
      Error("Expected '%s' or '%s', not a '%s'", words_.comma, close, Describe(Current()));
      return false;
    }
    return true;
  }
  // Steps over keyword and "(", reads the expression inside and steps over
  // ")"; false when a step fails.
  bool ParseParenthesised(const char* keyword, SyntaxtTree::ExpressionNode*& inside);
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warning(const char* message);
  // The current token, null at the end of the line.
  const CParserToken* Current() const;
  bool CurrentIs(const char* text) const;
  // The text to name in a message for token: the line's last token when the
  // line has ended.
  const char* Describe(const CParserToken* token) const;
  bool StepInLine();
  bool LineHasError() const;
  // The current token as a name, stepping over it across lines; null, with
  // a message, at the end of the source.
  const CParserToken* TakeName();
  bool EnterNesting();

  SyntaxtTree::BranchNode* ParseIf();
  SyntaxtTree::WhileLoopNode* ParseWhile();
  SyntaxtTree::ForLoopNode* ParseFor();
  SyntaxtTree::ForeachLoopNode* ParseForeach();
  SyntaxtTree::SwitchNode* ParseSwitch();
  SyntaxtTree::CaseNode* ParseCase();
  SyntaxtTree::CommandNode* ParseCommand();
  SyntaxtTree::ExpressionNode* ParseAttributes();
  // Steps over "(" and reads expressions up to the ")" that stays current.
  bool ParseArguments(SyntaxtTree::ExpressionNode*& first);
  SyntaxtTree::ListNode* ParseList();
  bool IsDeclarationHead(uint32_t count) const;
  // Whether token stops a statement head: anywhere, or only as its first
  // token.
  bool StopsHeadAnywhere(const char* text, bool topLevel) const;
  bool StopsHeadFirst(const char* text, bool topLevel) const;

  bool IsUnaryOnly(const CParserToken* token) const;
  SyntaxtTree::ExpressionNode* MakeOperatorNode(const CParserToken* token,
                                                std::vector<SyntaxtTree::ExpressionNode*>& stack,
                                                bool prefixContext);
  void ApplyPrefixOperators(ExpressionState& state);

  const CParserToken* GenerateToken(const char* text);

  CParser& tokenizer_;
  const ParserWords words_;
  SyntaxtTree::NodeList nodes_;
  std::vector<SyntaxtTree::ClassDefNode*> modded_;
  std::function<bool(const char*)> parentHasClass_;
  StringPointerMap<SyntaxtTree::ClassDefNode> classes_;
  StringPointerMap<SyntaxtTree::TypeDefNode> typedefs_;
  StringPointerMap<SyntaxtTree::EnumDefNode> enums_;
  // Lines on which an error was reported; the block loop skips their rest.
  std::vector<uint8_t> lineErrors_;
  // The last head scan: from start on line, the stop found at stop (the
  // line's token count when none). A scan from a later token up to that
  // stop finds the same one, so a line of many statements is scanned once.
  struct HeadScan {
    int32_t line = -1;
    bool topLevel = false;
    uint32_t start = 0;
    uint32_t stop = 0;
  };
  mutable HeadScan lastScan_;
  // Tokens that may still be added without moving the others.
  uint32_t generatedRoom_ = 0;
  int nesting_ = 0;
  // Set by a nesting error: every reader stops until the block loop moves
  // on to the next line.
  bool abandonLine_ = false;
};

}  // namespace zrn
