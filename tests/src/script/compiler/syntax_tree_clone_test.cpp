/*
 * Checks that cloning a parsed class gives an equal subtree whose tokens and lines belong to
 * another tokenizer. The constructor of ClonedClass does the work: it parses the text, tokenizes
 * the class's own text a second time, carries over token texts that differ and then calls
 * CloneTree. The two token sequences are matched by position, so the second text must yield the
 * same tokens as the class does in the source. The tests compare text dumps of both trees and
 * check tokens and lines by address range.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/script/compiler/syntax_tree.h"
#include "src/system/cparser.h"
#include "tests/src/script/support/parse_source.h"
#include "tests/src/script/support/syntax_tree_dump.h"

namespace zrn::test {
namespace {

using namespace SyntaxtTree;

// A class with a member of every kind, between other declarations.
const char* const kSource =
    "int before;\n"
    "class Every : Base\n"
    "{\n"
    "  [Tag(1)]\n"
    "  static int m_A = 1, m_B[2];\n"
    "  enum Mode { ON, OFF = 2 };\n"
    "  typedef array<int> Ints;\n"
    "  void Every() { m_A = (Shape) m_B; }\n"
    "  void ~Every() {}\n"
    "  int Run(int x, out float y)\n"
    "  {\n"
    "    if (x) x = -x.y; else x = {1, 2};\n"
    "    while (x) x--;\n"
    "    for (int i = 0; i < 2; i++) {}\n"
    "    foreach (int k, int v : m_B) Sleep(1)\n"
    "    switch (x) { case 1: break; default: return new Shape(2) + 1; }\n"
    "    Shape made(3);\n"
    "    return x;\n"
    "  }\n"
    "};\n"
    "int after;\n";

// Returns the first function among the direct members whose name token has this text, or null. The
// kind is tested before the cast, as other members share the list. A destructor is looked up with
// its tilde, as in "~Every".
const FuncDefNode* Method(const ClassDefNode* owner, const char* name) {
  for (const Node* member = owner->classBody->body; member != nullptr; member = member->next) {
    if (member->kind != kFuncDef) continue;
    const auto* function = static_cast<const FuncDefNode*>(member);
    if (std::string(function->name->text) == name) return function;
  }
  return nullptr;
}

// A private tokenizer holding exactly the class's lines (at their own line
// numbers), and the class cloned into it.
struct ClonedClass {
  // Expects the class to be the second statement and "int after;" to follow it, since that string
  // ends the copied range.
  explicit ClonedClass(const std::string& text) : source("every.c", text) {
    original = static_cast<const ClassDefNode*>(source.Statement(1));
    const auto lineIndex = static_cast<uint32_t>(original->line - &source.tokenizer.LineAt(0));
    std::string lines;
    size_t at = 0;
    for (uint32_t line = 1; line < original->line->sourceLine; ++line) {
      lines += "\n";
      at = text.find('\n', at) + 1;
    }
    lines += text.substr(at, text.find("int after;") - at);
    privateTokenizer.AddSource("every.c", lines.c_str(), static_cast<uint32_t>(lines.size()));
    // A copy of the records, texts the parser gave new names included.
    const uint32_t firstToken = source.tokenizer.LineAt(lineIndex).firstToken;
    // Token i pairs with token firstToken + i of the source. Texts are compared by content, and a
    // difference means the parser renamed the token.
    for (uint32_t i = 0; i < privateTokenizer.TokenCount(); ++i) {
      const char* const text = source.tokenizer.TokenAt(firstToken + i).text;
      if (std::string(text) != privateTokenizer.TokenAt(i).text) {
        privateTokenizer.ReplaceTokenText(i, text, static_cast<uint32_t>(std::string(text).size()));
      }
    }
    copy = CloneTree(original, privateTokenizer, privateNodes, &source.tokenizer.LineAt(lineIndex),
                     &source.tokenizer.TokenAt(source.tokenizer.LineAt(lineIndex).firstToken));
  }

  bool InPrivateTokens(const CParserToken* token) const {
    const CParserToken* const first = &privateTokenizer.TokenAt(0);
    return token >= first && token < first + privateTokenizer.TokenCount();
  }

  ParsedSource source;
  const ClassDefNode* original = nullptr;
  CParser privateTokenizer;
  NodeList privateNodes;
  Node* copy = nullptr;
};

TEST(SyntaxTreeClone, ClassCopyKeepsEveryMemberInOrder) {
  const ClonedClass cloned(kSource);
  ASSERT_TRUE(cloned.source.Errors().empty()) << cloned.source.Errors().front();
  ASSERT_NE(cloned.copy, nullptr);
  const std::string originalDump = DumpSyntaxNode(cloned.original, cloned.source.tokenizer);
  EXPECT_EQ(DumpSyntaxNode(cloned.copy, cloned.privateTokenizer), originalDump);
  // Kinds, tokens and lines alike; the dump also shows that the declarators
  // of one statement still share their type.
  EXPECT_NE(originalDump.find("type: shared"), std::string::npos);
}

TEST(SyntaxTreeClone, ClassCopyLeavesTheFollowingDeclarations) {
  const ClonedClass cloned(kSource);
  ASSERT_NE(cloned.original->next, nullptr) << "the source class is followed by a variable";
  // A copied next link would lead from the clone to "int after;" or drag it into the copy.
  EXPECT_EQ(cloned.copy->next, nullptr);
  // Every node made by the clone sits in the private list: one per dumped
  // node line.
  int nodes = 0;
  for (const SyntaxtTreeNodeBase* n = cloned.privateNodes.First(); n != nullptr; n = n->listNext) {
    ++nodes;
  }
  const std::string dump = DumpSyntaxNode(cloned.copy, cloned.privateTokenizer);
  int lines = 0;
  for (const char c : dump) lines += c == '\n' ? 1 : 0;
  // A line marked "shared" repeats a node dumped before, so it adds a line but no node. A name in
  // kSource containing that word could upset the count; none does.
  int shared = 0;
  for (size_t at = dump.find("shared"); at != std::string::npos; at = dump.find("shared", at + 1)) {
    ++shared;
  }
  EXPECT_EQ(nodes, lines - shared);
}

TEST(SyntaxTreeClone, CopiedTokensAndLinesAreThePrivateTokenizers) {
  const ClonedClass cloned(kSource);
  const auto* copy = static_cast<const ClassDefNode*>(cloned.copy);
  EXPECT_TRUE(cloned.InPrivateTokens(copy->name));
  EXPECT_STREQ(copy->name->text, "Every");
  EXPECT_TRUE(cloned.InPrivateTokens(copy->base->name));
  const FuncDefNode* const destructor = Method(copy, "~Every");
  ASSERT_NE(destructor, nullptr);
  EXPECT_TRUE(cloned.InPrivateTokens(destructor->name));
  const CParserLine* const firstLine = &cloned.privateTokenizer.LineAt(0);
  // Walks the list of allocated nodes instead of the tree, so the check does not depend on knowing
  // the child links of each node kind.
  for (const SyntaxtTreeNodeBase* n = cloned.privateNodes.First(); n != nullptr; n = n->listNext) {
    const CParserLine* const line = static_cast<const Node*>(n)->line;
    EXPECT_GE(line, firstLine);
    EXPECT_LT(line, firstLine + cloned.privateTokenizer.LineCount());
  }
}

TEST(SyntaxTreeClone, GeneratedNameOfAReplacedClassIsGivenToThePrivateTokenizer) {
  const ClonedClass cloned(std::string(kSource) + "modded class Every\n{\n};\n");
  ASSERT_TRUE(cloned.source.Errors().empty()) << cloned.source.Errors().front();
  const auto* copy = static_cast<const ClassDefNode*>(cloned.copy);
  EXPECT_STREQ(copy->name->text, "Every@0#22");
  EXPECT_TRUE(cloned.InPrivateTokens(copy->name));
  const FuncDefNode* const constructor = Method(copy, "Every@0#22");
  ASSERT_NE(constructor, nullptr);
  EXPECT_NE(Method(copy, "~Every@0#22"), nullptr);
  EXPECT_EQ(constructor->name, copy->name) << "one token for the name, as in the source";
}

}  // namespace
}  // namespace zrn::test
