/*
 * Walks a syntax tree depth first and appends a line of text for each node it meets, children
 * indented below their parent. One picks the fields to follow by node kind and hands them to List,
 * which comes back to One for each node of a chain, so the two recurse through the whole tree.
 * Type nodes take their own path, because declarators can share one and the printer has to
 * remember which it has shown. Text and that memory build up in the printer, so each dump uses a
 * new one.
 */
#include "tests/src/script/support/syntax_tree_dump.h"

#include <set>

#include "src/script/compiler/syntax_tree.h"
#include "src/system/cparser.h"

namespace zrn {

namespace {

using namespace SyntaxtTree;

class TreePrinter {
 public:
  explicit TreePrinter(const CParser& tokenizer) : tokenizer_(tokenizer) {}

  // Each node of the chain gets the same label. A null first prints nothing, so callers pass
  // optional children without testing them.
  void List(const char* label, const Node* first, int indent) {
    for (const Node* node = first; node != nullptr; node = node->next) One(label, node, indent);
  }

  // Leaves node->next alone, so the siblings of the node stay out of the text.
  void Single(const Node* node) { One(nullptr, node, 0); }

  std::string Text() const { return out_; }

 private:
  static std::string TokenText(const CParserToken* token) {
    if (token == nullptr) return "<none>";
    // The quotes are put back so that a string "x" can be told from a name x in the dump.
    if (token->type == kTokenQuotedString) return "\"" + std::string(token->text) + "\"";
    return token->text;
  }

  // The modifiers are neighbours in the token array, so the first one and a count describe them
  // all. Two of them print as " [private static]", none as an empty text.
  std::string Modifiers(const CParserToken* first, uint32_t count) const {
    std::string words;
    for (uint32_t i = 0; first != nullptr && i < count; ++i) {
      words += (i == 0 ? " [" : " ") + std::string(first[i].text);
    }
    return count > 0 ? words + "]" : words;
  }

  // Module 0 gives just the line, as in " @12". Other modules put their name in front, as in "
  // @b.c:12", and a node without line information shows " @?".
  std::string Where(const Node* node) const {
    if (node->line == nullptr) return " @?";
    if (node->line->module == 0) return " @" + std::to_string(node->line->sourceLine);
    return " @" + std::string(tokenizer_.ModuleName(node->line->module)) + ":" +
           std::to_string(node->line->sourceLine);
  }

  void Line(const char* label, int indent, const std::string& text, const Node* node) {
    // Two spaces a level, so a node at indent 3 starts after six.
    out_.append(static_cast<size_t>(indent) * 2, ' ');
    if (label != nullptr) out_ += std::string(label) + ": ";
    out_ += text + Where(node) + "\n";
  }

  // The node must not be null, since its kind is read at once. Optional fields go through List or
  // Type or are tested first.
  void One(const char* label, const Node* node, int indent) {
    const int in = indent + 1;
    switch (node->kind) {
      case kBlock: {
        Line(label, indent, "block", node);
        // The statements of a block carry no label, as the block's own line already says what they
        // belong to.
        List(nullptr, static_cast<const StatementNode*>(node)->body, in);
        break;
      }
      case kBranch: {
        const auto* n = static_cast<const BranchNode*>(node);
        Line(label, indent, "if", node);
        List("cond", n->condition, in);
        List("then", n->thenBlock, in);
        List("else", n->elseBlock, in);
        break;
      }
      case kWhileLoop: {
        const auto* n = static_cast<const WhileLoopNode*>(node);
        Line(label, indent, "while", node);
        List("cond", n->condition, in);
        List("body", n->body, in);
        break;
      }
      case kSwitch: {
        const auto* n = static_cast<const SwitchNode*>(node);
        Line(label, indent, "switch", node);
        List("value", n->value, in);
        List("body", n->body, in);
        break;
      }
      case kCase: {
        const auto* n = static_cast<const CaseNode*>(node);
        // A default label has the same node kind as a case and is told apart by its flag.
        Line(label, indent, n->isDefault ? "default" : "case", node);
        List("value", n->value, in);
        break;
      }
      case kForLoop: {
        const auto* n = static_cast<const ForLoopNode*>(node);
        Line(label, indent, "for", node);
        List("init", n->init, in);
        List("cond", n->condition, in);
        List("step", n->step, in);
        List("body", n->body, in);
        break;
      }
      case kForeachLoop: {
        const auto* n = static_cast<const ForeachLoopNode*>(node);
        Line(label, indent, "foreach", node);
        // Printed with One and not List, so only the variable itself appears and not what its next
        // may lead to.
        if (n->keyVar != nullptr) One("key", n->keyVar, in);
        if (n->valueVar != nullptr) One("value", n->valueVar, in);
        List("in", n->container, in);
        List("body", n->body, in);
        break;
      }
      case kLeaf:
        Line(label, indent, "leaf " + TokenText(static_cast<const LeafNode*>(node)->token), node);
        break;
      case kList:
        Line(label, indent, "list", node);
        List("element", static_cast<const ListNode*>(node)->firstElement, in);
        break;
      case kUnary: {
        const auto* n = static_cast<const UnaryOp*>(node);
        Line(label, indent, "unary " + TokenText(n->op), node);
        List("operand", n->operand, in);
        break;
      }
      case kBinary: {
        const auto* n = static_cast<const BinaryOp*>(node);
        Line(label, indent, "binary " + TokenText(n->op), node);
        List("left", n->left, in);
        List("right", n->right, in);
        break;
      }
      case kCast: {
        const auto* n = static_cast<const CastNode*>(node);
        Line(label, indent, "cast", node);
        // Types go through Type and not List, so that one already printed elsewhere in the tree is
        // recognised.
        Type("type", n->type, in);
        List("operand", n->operand, in);
        break;
      }
      case kCall: {
        const auto* n = static_cast<const CallOp*>(node);
        Line(label, indent, "call " + TokenText(n->name), node);
        List("arg", n->firstArgument, in);
        break;
      }
      case kNew: {
        const auto* n = static_cast<const NewOp*>(node);
        Line(label, indent, "new", node);
        Type("type", n->type, in);
        List("arg", n->firstArgument, in);
        break;
      }
      case kType:
        Type(label, static_cast<const TypeNode*>(node), indent);
        break;
      case kClassDef: {
        const auto* n = static_cast<const ClassDefNode*>(node);
        // The suffix tells a class without a body from one whose members follow, which would
        // otherwise look alike when nothing is listed below.
        Line(label, indent, "class " + TokenText(n->name) + (n->classBody ? "" : " (forward)"),
             node);
        List("attribute", n->attributes, in);
        List("param", n->templateParams, in);
        if (n->base != nullptr) Type("base", n->base, in);
        List("body", n->classBody, in);
        break;
      }
      case kTypeDef: {
        const auto* n = static_cast<const TypeDefNode*>(node);
        Line(label, indent, "typedef " + TokenText(n->name), node);
        Type("type", n->type, in);
        break;
      }
      case kVar: {
        const auto* n = static_cast<const VarNode*>(node);
        // A static array variable named a reads "var a[] [static]": the first brackets mark the
        // array and the second hold the modifiers.
        Line(label, indent,
             "var " + TokenText(n->name) + (n->isArray ? "[]" : "") +
                 Modifiers(n->firstModifier, n->modifierCount),
             node);
        List("attribute", n->attributes, in);
        // For "int a, b" with one type node shared by both, a shows the type in full and b shows
        // "type: shared".
        Type("type", n->type, in);
        List("size", n->arraySize, in);
        List("init", n->initializer, in);
        break;
      }
      case kEnumDef: {
        const auto* n = static_cast<const EnumDefNode*>(node);
        Line(label, indent, "enum " + TokenText(n->name), node);
        if (n->base != nullptr) Type("base", n->base, in);
        List("item", n->firstItem, in);
        break;
      }
      case kCommand: {
        const auto* n = static_cast<const CommandNode*>(node);
        Line(label, indent, "command " + TokenText(n->keyword), node);
        List("arg", n->argument, in);
        break;
      }
      case kFuncDef: {
        const auto* n = static_cast<const FuncDefNode*>(node);
        // A static function f without a body reads "function f [static] (prototype)", followed by
        // its line.
        Line(label, indent,
             "function " + TokenText(n->name) + Modifiers(n->firstModifier, n->modifierCount) +
                 (n->funcBody ? "" : " (prototype)"),
             node);
        List("attribute", n->attributes, in);
        Type("return", n->returnType, in);
        List("param", n->firstParam, in);
        List("body", n->funcBody, in);
        break;
      }
      default:
        // A kind without a case still leaves a line with its number, so a new node kind shows up
        // in the dump. Its children are not followed.
        Line(label, indent, "unknown kind " + std::to_string(node->kind), node);
        break;
    }
  }

  void Type(const char* label, const TypeNode* type, int indent) {
    if (type == nullptr) return;
    // The set goes by address and not by content: two separate nodes for the same type are both
    // printed in full. The insert fails only for a node seen before in this dump.
    if (!printedTypes_.insert(type).second) {
      out_.append(static_cast<size_t>(indent) * 2, ' ');
      out_ += std::string(label) + ": shared\n";
      return;
    }
    Line(label, indent, "type " + TokenText(type->name) + (type->isArray ? "[]" : ""), type);
    // Template arguments are types themselves and come back here through One, so a shared argument
    // is recognised at any depth.
    List("arg", type->firstArg, indent + 1);
  }

  const CParser& tokenizer_;
  std::set<const TypeNode*> printedTypes_;
  std::string out_;
};

}  // namespace

std::string DumpSyntaxTree(const SyntaxtTree::Node* node, const CParser& tokenizer) {
  TreePrinter printer(tokenizer);
  // A null node, such as an empty source may give, leaves the text empty.
  printer.List(nullptr, node, 0);
  return printer.Text();
}

}  // namespace zrn

namespace zrn {

std::string DumpSyntaxNode(const SyntaxtTree::Node* node, const CParser& tokenizer) {
  TreePrinter printer(tokenizer);
  // One reads the node without a test, so null is stopped here and gives an empty text.
  if (node != nullptr) printer.Single(node);
  return printer.Text();
}

}  // namespace zrn
