/*
 * Deep-copies syntax trees so that the copy refers to another tokenizer's line and token records,
 * and keeps the lists that own the nodes. CloneTree sets up one CloneContext, the virtual Clone
 * and CloneNode calls walk down the tree, and each new node enters the target list before its
 * children are copied. Line pointers are translated at once by index, while token pointers are
 * queued and stay null until Finish has added the missing tokens. The context also remembers
 * copied type nodes, so a type shared in the source stays shared in the copy. The target tokenizer
 * and the list must both outlive the copied tree.
 */
#include "src/script/compiler/syntax_tree.h"

#include <cstring>
#include <new>

#include "core/memory/global_allocator.h"
#include "src/system/cparser.h"

namespace zrn {

const char* ParserTokenText(const CParserToken* token) {
  // The returned text is borrowed from the token and not copied. The fallback lets callers such as
  // ResolveTemplateInstance hand the result straight to strcmp.
  return token != nullptr && token->text != nullptr ? token->text : "";
}

}  // namespace zrn

namespace zrn::SyntaxtTree {

namespace {

// Goes through Clone, not CloneNode, so a child that heads a list, such as firstParam or
// firstArgument, brings its followers along. The cast back to T holds because each CloneNode
// creates a node of its own class.
template <typename T>
T* CloneChild(const T* child, CloneContext& context) {
  return child != nullptr ? static_cast<T*>(child->Clone(context)) : nullptr;
}

// The index of record in the array that starts at base, or -1 when it lies
// before it. Addresses are compared as integers: the record may belong to
// another array altogether.
template <typename Record>
int64_t IndexFrom(const Record* base, const Record* record) {
  const auto address = reinterpret_cast<uintptr_t>(record);
  const auto start = reinterpret_cast<uintptr_t>(base);
  // A distance that is not a whole number of records also gives -1: with 24-byte records, 48 bytes
  // past base is index 2, but 50 bytes is no record of this array. There is no upper limit here,
  // so callers compare the index with the target's count.
  if (base == nullptr || address < start || (address - start) % sizeof(Record) != 0) return -1;
  return static_cast<int64_t>((address - start) / sizeof(Record));
}

}  // namespace

// Node list ---------------------------------------------------------------------

void NodeList::Append(Node* node) {
  // A node may be appended once and to one list, because the link lives inside the node and is
  // reset here.
  node->listNext = nullptr;
  if (last_ != nullptr) {
    last_->listNext = node;
  } else {
    first_ = node;
  }
  last_ = node;
}

void NodeList::Clear() {
  SyntaxtTreeNodeBase* entry = first_;
  // The list is emptied before anything is deleted, so it can be filled again afterwards and a
  // second Clear, as from the destructor, finds nothing to do.
  first_ = last_ = nullptr;
  while (entry != nullptr) {
    // The link has to be read before the delete, since it is part of the node being freed.
    SyntaxtTreeNodeBase* const following = entry->listNext;
    // The base struct has no virtual destructor, so the cast to Node is what makes the delete
    // reach the derived destructor and Node's own operator delete.
    delete static_cast<Node*>(entry);
    entry = following;
  }
}

// Clone context ----------------------------------------------------------------------

CloneContext::CloneContext(CParser& target, NodeList& list, const CParserLine* sourceLineBase,
                           const CParserToken* sourceTokenBase)
    : target_(target), list_(list), lineBase_(sourceLineBase), tokenBase_(sourceTokenBase) {}

const CParserLine* CloneContext::Line(const CParserLine* source) const {
  if (source == nullptr || target_.LineCount() == 0) return nullptr;
  const int64_t index = IndexFrom(lineBase_, source);
  // A node made after loading sits on a line the copy does not hold: it
  // takes the copy's first line, the definition's own.
  if (index < 0 || index >= target_.LineCount()) return &target_.LineAt(0);
  return &target_.LineAt(static_cast<uint32_t>(index));
}

// Used for the types of variables and of new expressions. Types reached through CloneChild, such
// as a return type, are not entered in the map and get a copy of their own.
TypeNode* CloneContext::SharedType(const TypeNode* source) {
  if (source == nullptr) return nullptr;
  const auto found = sharedTypes_.find(source);
  if (found != sharedTypes_.end()) return found->second;
  auto* const copy = static_cast<TypeNode*>(source->Clone(*this));
  // Entered after the copy is complete, as cloning the type can itself add entries to the map.
  sharedTypes_.emplace(source, copy);
  return copy;
}

// Stores the address of field, so the node holding it must stay where it is until Finish. The null
// set here is what remains if no token can be supplied.
void CloneContext::Token(const CParserToken*& field, const CParserToken* source) {
  field = nullptr;
  if (source == nullptr) return;
  int64_t index = IndexFrom(tokenBase_, source);
  // An index past the target's end is treated like a token from elsewhere, and Finish will add it.
  if (index >= target_.TokenCount()) index = -1;
  fields_.push_back({&field, index, source});
}

void CloneContext::Finish() {
  uint32_t missing = 0;
  // Counts fields, not distinct tokens, so this is an upper bound: two fields naming one generated
  // token reserve two places but use one.
  for (const TokenField& entry : fields_) missing += entry.index < 0 ? 1 : 0;
  target_.ReserveTokens(missing);
  // One token of the source stays one token of the target.
  std::unordered_map<const CParserToken*, int64_t> added;
  for (TokenField& entry : fields_) {
    if (entry.index >= 0) continue;
    // A later field with the same source token takes the index found for the first, which keeps
    // pointer equality between them.
    const auto found = added.find(entry.source);
    if (found != added.end()) {
      entry.index = found->second;
      continue;
    }
    const char* const text = entry.source->text;
    if (target_.AddDetachedToken(entry.source->type, text,
                                 static_cast<uint32_t>(std::strlen(text))) != nullptr) {
      // The new token is the last one: a target with 10 tokens now has 11, and the index is 10. If
      // adding fails, the index stays -1 and the field stays null.
      entry.index = target_.TokenCount() - 1;
      added.emplace(entry.source, entry.index);
    }
  }
  // Addresses are taken in a separate pass, after the last token was added, since an earlier
  // address could be left dangling by a later addition.
  for (const TokenField& entry : fields_) {
    if (entry.index >= 0) *entry.field = &target_.TokenAt(static_cast<uint32_t>(entry.index));
  }
  fields_.clear();
}

// Nodes ----------------------------------------------------------------------------

void* Node::operator new(size_t size) {
  void* const block = MemAlloc(size);
  // An operator new that may throw must not return null, or the constructor would run on a null
  // block.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Node::operator delete(void* block) {
  MemFree(block);
}

void Node::CloneCommon(Node& copy, CloneContext& context) const {
  // Handing the copy to the list first means it is already owned if allocating one of its children
  // throws.
  context.List().Append(&copy);
  copy.line = context.Line(line);
}

Node* Node::Clone(CloneContext& context) const {
  // The rest of the list is copied in a loop: lists (statements, members)
  // can be long, and recursion over them would deepen the stack with each.
  Node* const first = CloneNode(context);
  Node* last = first;
  for (const Node* source = next; source != nullptr; source = source->next) {
    // CloneNode is used here because Clone would copy the remaining list again from every entry.
    Node* const copy = source->CloneNode(context);
    last->next = copy;
    last = copy;
  }
  return first;
}

// Takes effect when a class is the node Clone is called on, as in AddTemplate. A class further
// along a list is copied by the loop in Node::Clone, which goes on to the nodes after it.
Node* ClassDefNode::Clone(CloneContext& context) const {
  return CloneNode(context);
}

// Shared with ClassDefNode, which is a TypeNode and has the same name, arguments and array flag to
// carry over.
void TypeNode::CloneTypeFields(TypeNode& copy, CloneContext& context) const {
  CloneCommon(copy, context);
  context.Token(copy.name, name);
  copy.firstArg = CloneChild(firstArg, context);
  copy.isArray = isArray;
}

Node* TypeNode::CloneNode(CloneContext& context) const {
  auto* const copy = new TypeNode;
  CloneTypeFields(*copy, context);
  return copy;
}

Node* StatementNode::CloneNode(CloneContext& context) const {
  auto* const copy = new StatementNode;
  CloneCommon(*copy, context);
  copy->body = CloneChild(body, context);
  return copy;
}

Node* BranchNode::CloneNode(CloneContext& context) const {
  auto* const copy = new BranchNode;
  CloneCommon(*copy, context);
  copy->condition = CloneChild(condition, context);
  copy->thenBlock = CloneChild(thenBlock, context);
  copy->elseBlock = CloneChild(elseBlock, context);
  return copy;
}

Node* WhileLoopNode::CloneNode(CloneContext& context) const {
  auto* const copy = new WhileLoopNode;
  CloneCommon(*copy, context);
  copy->condition = CloneChild(condition, context);
  // The body is inherited from StatementNode, but its CloneNode is not called from here, so the
  // loop copies the field itself.
  copy->body = CloneChild(body, context);
  return copy;
}

Node* SwitchNode::CloneNode(CloneContext& context) const {
  auto* const copy = new SwitchNode;
  CloneCommon(*copy, context);
  copy->value = CloneChild(value, context);
  copy->body = CloneChild(body, context);
  return copy;
}

Node* CaseNode::CloneNode(CloneContext& context) const {
  auto* const copy = new CaseNode;
  CloneCommon(*copy, context);
  copy->value = CloneChild(value, context);
  copy->isDefault = isDefault;
  return copy;
}

Node* ForLoopNode::CloneNode(CloneContext& context) const {
  auto* const copy = new ForLoopNode;
  CloneCommon(*copy, context);
  copy->init = CloneChild(init, context);
  copy->condition = CloneChild(condition, context);
  copy->step = CloneChild(step, context);
  copy->body = CloneChild(body, context);
  return copy;
}

Node* ForeachLoopNode::CloneNode(CloneContext& context) const {
  auto* const copy = new ForeachLoopNode;
  CloneCommon(*copy, context);
  copy->keyVar = CloneChild(keyVar, context);
  copy->valueVar = CloneChild(valueVar, context);
  copy->container = CloneChild(container, context);
  copy->body = CloneChild(body, context);
  return copy;
}

Node* LeafNode::CloneNode(CloneContext& context) const {
  auto* const copy = new LeafNode;
  CloneCommon(*copy, context);
  context.Token(copy->token, token);
  return copy;
}

Node* ListNode::CloneNode(CloneContext& context) const {
  auto* const copy = new ListNode;
  CloneCommon(*copy, context);
  copy->firstElement = CloneChild(firstElement, context);
  return copy;
}

Node* UnaryOp::CloneNode(CloneContext& context) const {
  auto* const copy = new UnaryOp;
  CloneCommon(*copy, context);
  context.Token(copy->op, op);
  copy->operand = CloneChild(operand, context);
  return copy;
}

Node* BinaryOp::CloneNode(CloneContext& context) const {
  auto* const copy = new BinaryOp;
  CloneCommon(*copy, context);
  context.Token(copy->op, op);
  copy->left = CloneChild(left, context);
  copy->right = CloneChild(right, context);
  return copy;
}

Node* CastNode::CloneNode(CloneContext& context) const {
  auto* const copy = new CastNode;
  CloneCommon(*copy, context);
  copy->type = CloneChild(type, context);
  copy->operand = CloneChild(operand, context);
  return copy;
}

Node* CallOp::CloneNode(CloneContext& context) const {
  auto* const copy = new CallOp;
  CloneCommon(*copy, context);
  context.Token(copy->name, name);
  copy->firstArgument = CloneChild(firstArgument, context);
  return copy;
}

Node* NewOp::CloneNode(CloneContext& context) const {
  auto* const copy = new NewOp;
  CloneCommon(*copy, context);
  copy->firstArgument = CloneChild(firstArgument, context);
  // Shares the map with VarNode, so a variable and a new expression that point at one type node
  // also do so in the copy.
  copy->type = context.SharedType(type);
  return copy;
}

Node* ClassDefNode::CloneNode(CloneContext& context) const {
  auto* const copy = new ClassDefNode;
  CloneTypeFields(*copy, context);
  copy->base = CloneChild(base, context);
  copy->templateParams = CloneChild(templateParams, context);
  copy->classBody = CloneChild(classBody, context);
  copy->attributes = CloneChild(attributes, context);
  return copy;
}

Node* TypeDefNode::CloneNode(CloneContext& context) const {
  auto* const copy = new TypeDefNode;
  CloneCommon(*copy, context);
  context.Token(copy->name, name);
  copy->type = CloneChild(type, context);
  return copy;
}

Node* VarNode::CloneNode(CloneContext& context) const {
  auto* const copy = new VarNode;
  CloneCommon(*copy, context);
  context.Token(copy->name, name);
  // Just the first modifier is translated and the count is copied as it is, so modifiers read as a
  // run from there must be adjacent in the target too.
  context.Token(copy->firstModifier, firstModifier);
  copy->modifierCount = modifierCount;
  // For two declarators on one type node, the first makes the copy and the second finds it in the
  // map.
  copy->type = context.SharedType(type);
  copy->initializer = CloneChild(initializer, context);
  copy->arraySize = CloneChild(arraySize, context);
  copy->attributes = CloneChild(attributes, context);
  copy->isArray = isArray;
  return copy;
}

Node* EnumDefNode::CloneNode(CloneContext& context) const {
  auto* const copy = new EnumDefNode;
  CloneCommon(*copy, context);
  context.Token(copy->name, name);
  copy->base = CloneChild(base, context);
  copy->firstItem = CloneChild(firstItem, context);
  return copy;
}

Node* CommandNode::CloneNode(CloneContext& context) const {
  auto* const copy = new CommandNode;
  CloneCommon(*copy, context);
  context.Token(copy->keyword, keyword);
  copy->argument = CloneChild(argument, context);
  return copy;
}

Node* FuncDefNode::CloneNode(CloneContext& context) const {
  auto* const copy = new FuncDefNode;
  CloneCommon(*copy, context);
  context.Token(copy->firstModifier, firstModifier);
  copy->modifierCount = modifierCount;
  context.Token(copy->name, name);
  copy->returnType = CloneChild(returnType, context);
  copy->firstParam = CloneChild(firstParam, context);
  copy->attributes = CloneChild(attributes, context);
  // A null body stays null, as CloneChild passes null through.
  copy->funcBody = CloneChild(funcBody, context);
  return copy;
}

Node* CloneTree(const Node* node, CParser& target, NodeList& list,
                const CParserLine* sourceLineBase, const CParserToken* sourceTokenBase) {
  if (node == nullptr) return nullptr;
  // The context lasts for one call, so types are not shared between trees cloned separately.
  CloneContext context(target, list, sourceLineBase, sourceTokenBase);
  Node* const copy = node->Clone(context);
  // Must follow the whole copy: until then the token fields are null, and the context holding
  // their addresses ends with this function.
  context.Finish();
  return copy;
}

}  // namespace zrn::SyntaxtTree
