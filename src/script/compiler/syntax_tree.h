#pragma once
// The syntax tree of one Quillon module. Nodes point at the tokenizer's token
// and line records instead of copying text, so a tree is only meaningful
// while the tokenizer that produced it lives (and keeps its records where
// they are). Every node is recorded in a node list that owns it; the tree's
// own pointers never free anything.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zrn {

class CParser;
struct CParserLine;
struct CParserToken;

// The text of a token; empty when there is no token or it has no text.
const char* ParserTokenText(const CParserToken* token);

// The part by which a node list records its nodes.
struct SyntaxtTreeNodeBase {
  SyntaxtTreeNodeBase* listNext = nullptr;
};

namespace SyntaxtTree {

enum NodeKind : int32_t {
  kFuncDef = 0,
  kCall = 1,
  kType = 2,
  kClassDef = 3,
  kEnumDef = 4,
  kBlock = 5,
  kVar = 6,
  kLeaf = 7,
  kUnary = 8,
  kBinary = 9,
  kNew = 10,
  kBranch = 11,
  kForLoop = 12,
  kForeachLoop = 13,
  kWhileLoop = 14,
  kSwitch = 15,
  kCase = 16,
  kCast = 17,
  kCommand = 18,
  kTypeDef = 19,
  kList = 20,
};

class Node;
class TypeNode;

// Owns its nodes and destroys them in the order they were added.
class NodeList {
 public:
  NodeList() = default;
  ~NodeList() { Clear(); }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  void Append(Node* node);
  void Clear();
  SyntaxtTreeNodeBase* First() const { return first_; }

 private:
  SyntaxtTreeNodeBase* first_ = nullptr;
  SyntaxtTreeNodeBase* last_ = nullptr;
};

// Where a clone takes its records from: the source arrays' first line and
// token that correspond to the target tokenizer's first line and token.
class CloneContext {
 public:
  CloneContext(CParser& target, NodeList& list, const CParserLine* sourceLineBase,
               const CParserToken* sourceTokenBase);
  CloneContext(const CloneContext&) = delete;
  CloneContext& operator=(const CloneContext&) = delete;

  NodeList& List() { return list_; }
  // The copy of a type node that declarators share: made once, then reused.
  TypeNode* SharedType(const TypeNode* source);
  const CParserLine* Line(const CParserLine* source) const;
  // Has field point at the target's token of the same index once the copy
  // is finished. A token the target does not hold (a name generated after
  // loading) is given to the target as a token of its own.
  void Token(const CParserToken*& field, const CParserToken* source);
  // Adds the tokens the target lacked and sets every token field; called
  // once, after copying. Fields are set last because adding tokens may move
  // the target's token records.
  void Finish();

 private:
  struct TokenField {
    const CParserToken** field;
    int64_t index;  // in the target, -1 until a missing token is added
    const CParserToken* source;
  };
  CParser& target_;
  NodeList& list_;
  const CParserLine* lineBase_;
  const CParserToken* tokenBase_;
  std::vector<TokenField> fields_;
  std::unordered_map<const TypeNode*, TypeNode*> sharedTypes_;
};

class Node : public SyntaxtTreeNodeBase {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // A deep copy of this node, its children and the rest of its list.
  virtual Node* Clone(CloneContext& context) const;
  // A copy of this node and its children, without the rest of its list.
  virtual Node* CloneNode(CloneContext& context) const = 0;

  int32_t kind;
  Node* next = nullptr;
  const CParserLine* line = nullptr;

 protected:
  explicit Node(int32_t kind) : kind(kind) {}
  // Records copy in the target list and rebases its line.
  void CloneCommon(Node& copy, CloneContext& context) const;
};

class ExpressionNode : public Node {
 protected:
  using Node::Node;
};

class TypeNode : public Node {
 public:
  TypeNode() : Node(kType) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* name = nullptr;
  TypeNode* firstArg = nullptr;
  uint8_t isArray = 0;

 protected:
  explicit TypeNode(int32_t kind) : Node(kind) {}
  void CloneTypeFields(TypeNode& copy, CloneContext& context) const;
};

class StatementNode : public Node {
 public:
  StatementNode() : Node(kBlock) {}
  Node* CloneNode(CloneContext& context) const override;

  Node* body = nullptr;

 protected:
  explicit StatementNode(int32_t kind) : Node(kind) {}
};

class BranchNode : public StatementNode {
 public:
  BranchNode() : StatementNode(kBranch) {}
  Node* CloneNode(CloneContext& context) const override;

  ExpressionNode* condition = nullptr;
  StatementNode* thenBlock = nullptr;
  StatementNode* elseBlock = nullptr;
};

class WhileLoopNode : public StatementNode {
 public:
  WhileLoopNode() : StatementNode(kWhileLoop) {}
  Node* CloneNode(CloneContext& context) const override;

  ExpressionNode* condition = nullptr;
};

class SwitchNode : public StatementNode {
 public:
  SwitchNode() : StatementNode(kSwitch) {}
  Node* CloneNode(CloneContext& context) const override;

  ExpressionNode* value = nullptr;
};

class CaseNode : public StatementNode {
 public:
  CaseNode() : StatementNode(kCase) {}
  Node* CloneNode(CloneContext& context) const override;

  ExpressionNode* value = nullptr;
  uint8_t isDefault = 0;
};

class ForLoopNode : public StatementNode {
 public:
  ForLoopNode() : StatementNode(kForLoop) {}
  Node* CloneNode(CloneContext& context) const override;

  StatementNode* init = nullptr;
  ExpressionNode* condition = nullptr;
  ExpressionNode* step = nullptr;
};

class VarNode;

class ForeachLoopNode : public StatementNode {
 public:
  ForeachLoopNode() : StatementNode(kForeachLoop) {}
  Node* CloneNode(CloneContext& context) const override;

  VarNode* keyVar = nullptr;
  VarNode* valueVar = nullptr;
  ExpressionNode* container = nullptr;
};

class LeafNode : public ExpressionNode {
 public:
  LeafNode() : ExpressionNode(kLeaf) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* token = nullptr;
};

class ListNode : public ExpressionNode {
 public:
  ListNode() : ExpressionNode(kList) {}
  Node* CloneNode(CloneContext& context) const override;

  ExpressionNode* firstElement = nullptr;
};

class UnaryOp : public ExpressionNode {
 public:
  UnaryOp() : ExpressionNode(kUnary) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* op = nullptr;
  ExpressionNode* operand = nullptr;
};

class BinaryOp : public ExpressionNode {
 public:
  BinaryOp() : ExpressionNode(kBinary) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* op = nullptr;
  ExpressionNode* left = nullptr;
  ExpressionNode* right = nullptr;
};

class CastNode : public ExpressionNode {
 public:
  CastNode() : ExpressionNode(kCast) {}
  Node* CloneNode(CloneContext& context) const override;

  TypeNode* type = nullptr;
  ExpressionNode* operand = nullptr;
};

class CallOp : public ExpressionNode {
 public:
  CallOp() : ExpressionNode(kCall) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* name = nullptr;
  ExpressionNode* firstArgument = nullptr;
};

class NewOp : public ExpressionNode {
 public:
  NewOp() : ExpressionNode(kNew) {}
  Node* CloneNode(CloneContext& context) const override;

  ExpressionNode* firstArgument = nullptr;
  TypeNode* type = nullptr;
};

class ClassDefNode : public TypeNode {
 public:
  ClassDefNode() : TypeNode(kClassDef) {}
  // Copies this class only, never the declarations after it.
  Node* Clone(CloneContext& context) const override;
  Node* CloneNode(CloneContext& context) const override;

  TypeNode* base = nullptr;
  VarNode* templateParams = nullptr;
  StatementNode* classBody = nullptr;
  ExpressionNode* attributes = nullptr;
  // A modded class of a parent module's class: it keeps the name and
  // derives from the parent's class, which is compiled already.
  bool replacesParentClass = false;
};

class TypeDefNode : public Node {
 public:
  TypeDefNode() : Node(kTypeDef) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* name = nullptr;
  TypeNode* type = nullptr;
};

class VarNode : public Node {
 public:
  VarNode() : Node(kVar) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* name = nullptr;
  const CParserToken* firstModifier = nullptr;
  uint32_t modifierCount = 0;
  // Shared with the declarators written after this one in one statement.
  TypeNode* type = nullptr;
  ExpressionNode* initializer = nullptr;
  ExpressionNode* arraySize = nullptr;
  ExpressionNode* attributes = nullptr;
  uint8_t isArray = 0;
};

class EnumDefNode : public Node {
 public:
  EnumDefNode() : Node(kEnumDef) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* name = nullptr;
  TypeNode* base = nullptr;
  ExpressionNode* firstItem = nullptr;
};

class CommandNode : public Node {
 public:
  CommandNode() : Node(kCommand) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* keyword = nullptr;
  ExpressionNode* argument = nullptr;
};

class FuncDefNode : public Node {
 public:
  FuncDefNode() : Node(kFuncDef) {}
  Node* CloneNode(CloneContext& context) const override;

  const CParserToken* firstModifier = nullptr;
  uint32_t modifierCount = 0;
  const CParserToken* name = nullptr;
  TypeNode* returnType = nullptr;
  VarNode* firstParam = nullptr;
  ExpressionNode* attributes = nullptr;
  StatementNode* funcBody = nullptr;
};

// Clones node (and the rest of its list) into target. The source bases are
// the records that become the target's first line and first token.
Node* CloneTree(const Node* node, CParser& target, NodeList& list,
                const CParserLine* sourceLineBase, const CParserToken* sourceTokenBase);

}  // namespace SyntaxtTree
}  // namespace zrn
