#pragma once
// Prints a syntax tree as indented text, one node a line: the field it hangs
// on, its kind, its token texts and its source line ("@line", or
// "@file:line" for a line of another file than the first). A type node that
// a later declarator shares is printed once and then named "shared".

#include <string>

namespace zrn {
class CParser;
namespace SyntaxtTree {
class Node;
}

// The node and the rest of the list it heads.
std::string DumpSyntaxTree(const SyntaxtTree::Node* node, const CParser& tokenizer);
// The node alone, with its children.
std::string DumpSyntaxNode(const SyntaxtTree::Node* node, const CParser& tokenizer);

}  // namespace zrn
