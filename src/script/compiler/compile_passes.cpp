// The passes over one module's syntax tree: types in dependency order,
// classes and enums defined, globals and functions declared, bodies
// compiled, and the module initialiser run.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sync.h"
#include "src/script/compiler/declaration_modifiers.h"
#include "src/script/compiler/module_line_table.h"
#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/script_parser.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

// Methods the engine registered for natives before any script declared
// them.
bool OnlyForwardMethods(const VarType& type) {
  // An empty table passes, since all_of over no elements is true, so a class without methods
  // counts as having none of its own. A null slot makes the answer false.
  return std::all_of(type.Functions().begin(), type.Functions().end(),
                     [](const FunctionRecord* f) { return f != nullptr && IsForwardMethod(*f); });
}

// A class the scripts may still define: a forward declaration, or a class
// the engine declared by name whose body comes from the scripts.
bool IsOpenDeclaration(const VarType& type) {
  // The forward-declared flag is enough by itself: the members and methods are looked at just for
  // the engine's own declarations below.
  if ((type.Flags() & kTypeForwardDeclared) != 0) return true;
  // The masked comparison asks for two things at once: the engine-declared bit is set and the
  // native-bound bit is clear. A class that carries both bits is closed even when it has no
  // members.
  return (type.Flags() & (kTypeEngineDeclared | kTypeNativeBound)) == kTypeEngineDeclared &&
         type.Members().empty() && OnlyForwardMethods(type);
}

// Whether cls is one of the built-in containers or derives from one.
bool IsBuiltinContainer(const ScriptContext& context, const Class& cls) {
  // The walk starts at cls itself, so a container template counts as well as a class several steps
  // below it. Templates are matched by address against the context's three, not by name, so
  // another class with a similar name does not match.
  for (const Class* c = &cls; c != nullptr; c = c->BaseClass()) {
    if (c == context.ArrayTemplate() || c == context.SetTemplate() || c == context.MapTemplate()) {
      return true;
    }
  }
  return false;
}

// The limit counts the hidden "value" parameter too, because DeclareParameters starts counting
// from the locals the record already has. A method of a value type can therefore write 15
// parameters, a static one or a global function 16.
constexpr uint32_t kMaxParameters = 16;

// Goes by the written word before any type lookup, since "auto" is not a type that
// ResolveDeclaredType could find. A node without a type is not auto; DeclareVariable reports that
// case itself.
bool IsAuto(const VarNode& node) {
  return node.type != nullptr && std::strcmp(ParserTokenText(node.type->name), "auto") == 0;
}

// Runs one function when no other runner has been set. RunFunction wants a position in a function
// table rather than a record, so the record is searched for by address in the class's table, or in
// the module's when cls is null. A function that got no code, or that is not in the table, is
// passed over without an error.
void DefaultRunner(ScriptModule& module, FunctionRecord& function, Class* cls, void*) {
  if (function.code == nullptr) return;
  ScriptContext& context = *module.Context();
  const std::vector<FunctionRecord*>& table =
      cls != nullptr ? cls->Functions() : module.Functions();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] != &function) continue;
    ScriptThread* const thread = context.NewThread(false, module);
    if (thread == nullptr) return;
    // The position goes in counted from one: the record at index 2 is passed as 3.
    module.RunFunction(*thread, static_cast<uint32_t>(i + 1), nullptr, cls, nullptr);
    context.EndCurrentThread();
    return;
  }
}

// One module compile's walk over the tree.
class ModulePasses {
 public:
  // Takes over the compiler's two callbacks for as long as this object lives. The earlier pair is
  // read in the initialiser list, before the body replaces it, so that passes objects can nest:
  // one made for a template instance hands the callbacks back to the outer one when it is
  // destroyed. The three references must outlive the object.
  ModulePasses(ScriptCompiler& compiler, FunctionCompileState& state, CParser& tokenizer)
      : compiler_(compiler),
        state_(state),
        tokenizer_(tokenizer),
        previousDeclarer_(compiler.CurrentLocalDeclarer()),
        previousInstantiator_(compiler.CurrentTemplateInstantiator()) {
    compiler_.SetLocalDeclarer(
        [](void* user, const VarNode& node, Variable* autoValue) {
          // Called for declarations met inside a function body. With state_.function set and
          // parameter false, DeclareVariable takes its route for locals. The state used is the one
          // this object was built with.
          auto& passes = *static_cast<ModulePasses*>(user);
          return passes.DeclareVariable(node, passes.state_.function, nullptr, false, autoValue);
        },
        this);
    compiler_.SetTemplateInstantiator(
        [](void* user, FunctionCompileState& state, Class& instance, const Node& templateNode) {
          // An instance gets a passes object of its own, because the instance's nodes, line
          // positions and compile state differ from those of the module around it. Its constructor
          // and destructor swap the callbacks in and out around the two calls below.
          auto& outer = *static_cast<ModulePasses*>(user);
          // The active tokenizer is the template's own.
          ModulePasses passes(outer.compiler_, state, *outer.compiler_.Tokenizer());
          const auto& node = static_cast<const ClassDefNode&>(templateNode);
          if (node.classBody == nullptr) return true;
          // Both steps must use the same object: DeclareClassMembers fills declared_, and
          // CompileClassBodies finds the records there. If the declarations fail, no body is
          // attempted.
          return passes.DeclareClassMembers(node, instance) &&
                 passes.CompileClassBodies(node, instance);
        },
        this);
  }
  ~ModulePasses() {
    compiler_.SetLocalDeclarer(previousDeclarer_.first, previousDeclarer_.second);
    compiler_.SetTemplateInstantiator(previousInstantiator_.first, previousInstantiator_.second);
  }
  // The compiler holds this object's address as the callbacks' user pointer, so a copy would leave
  // the callbacks pointing at the first object and restore them twice.
  ModulePasses(const ModulePasses&) = delete;
  ModulePasses& operator=(const ModulePasses&) = delete;

  // Must run before CompileBodies and on the same object, since it fills the maps the bodies
  // depend on: declared_, skippedClasses_, sharedParameters_ and the first part of deferred_.
  bool Declare(const StatementNode& tree);
  bool CompileBodies(const StatementNode& tree);
  // Not owned here. CompileModule creates the record and sets this before Declare; with null,
  // CompileInitGlobals does nothing and succeeds.
  FunctionRecord* initGlobals = nullptr;
  // Classes with a "#CreateAttributes" function, in the order declared.
  struct AttributeFunction {
    Class* cls;
    FunctionRecord* function;
  };
  std::vector<AttributeFunction> attributeFunctions;

 private:
  // Positions the error report at node's line.
  void At(const Node* node) {
    // A node without a line leaves the previous position in place, so an error is then reported at
    // the last node that had one.
    if (node == nullptr || node->line == nullptr) return;
    // The line's index comes from subtracting the address of the tokenizer's first line: a pointer
    // twelve entries further on gives 12. A negative difference turns into a very large unsigned
    // number, so the one comparison below rejects both ends of the range.
    const auto index = static_cast<uint32_t>(node->line - &tokenizer_.LineAt(0));
    if (index < tokenizer_.LineCount()) tokenizer_.SetLine(index);
  }
  // The marks are kept by name: 0 or absent means not visited, 1 means its bases are being
  // ordered, 2 means it is in order already. One marks map must serve a whole run over one kind of
  // definition and be cleared before the next kind.
  template <typename Definition>
  bool OrderByBase(const Definition* node,
                   const std::unordered_map<std::string, const Definition*>& nodes,
                   std::vector<const Definition*>& order,
                   std::unordered_map<std::string, int>& marks, const char* what);
  bool DefineEnum(const EnumDefNode& node);
  bool DefineTypedef(const TypeDefNode& node);
  bool DefineClass(const ClassDefNode& node);
  // autoValue gives the type of an "auto" local (its value is moved in
  // unless it has no name: then the caller fills the variable).
  bool DeclareVariable(const VarNode& node, FunctionRecord* function, VarType* cls, bool parameter,
                       Variable* autoValue = nullptr);
  bool CompileClassBodies(const ClassDefNode& node, VarType& cls);
  bool CompileMemberInitializers(const ClassDefNode& node, VarType& cls);
  bool CompileInitGlobals();
  bool DeclareClassMembers(const ClassDefNode& node, VarType& cls);
  bool DefinePseudoClass(const ClassDefNode& node, VarType& type);
  bool CompileAttributes(const ClassDefNode& node, VarType& cls);
  Variable* CompileAttribute(const Node& attribute);
  bool EvalArraySize(const VarNode& node, uint32_t& count);
  bool TakeInitialiser(const VarNode& node, Variable& variable);
  FunctionRecord* DeclareFunction(const FuncDefNode& node, VarType* cls);
  void ShareParameterRecords(FunctionRecord& override, const FunctionRecord& overridden);
  bool DeclareParameters(const FuncDefNode& node, FunctionRecord& function,
                         const FunctionRecord* earlier, VarType* returnType,
                         uint32_t resultFlags = 0);
  bool CompileFunctionBody(const FuncDefNode& node, VarType* cls);
  bool SameSignature(const FunctionRecord& a, const FunctionRecord& b) const;

  ScriptCompiler& compiler_;
  FunctionCompileState& state_;
  CParser& tokenizer_;
  // The class whose method bodies are being compiled.
  const ClassDefNode* bodiesNode_ = nullptr;
  std::pair<ScriptCompiler::LocalDeclarer, void*> previousDeclarer_;
  std::pair<ScriptCompiler::TemplateInstantiator, void*> previousInstantiator_;
  std::unordered_map<std::string, const ClassDefNode*> classNodes_;
  std::unordered_map<std::string, const EnumDefNode*> enumNodes_;
  // Ties a function's syntax node to its record. DeclareFunction writes it and CompileFunctionBody
  // reads it, so an overload's body reaches the right record although several functions share the
  // written name. The record can also be an earlier one that the declaration completed or
  // repeated.
  std::unordered_map<const FuncDefNode*, FunctionRecord*> declared_;
  // Definitions of classes defined already (the engine's root among them):
  // their members are skipped with them, so their bodies are not compiled
  // against the class that stays.
  std::unordered_set<const ClassDefNode*> skippedClasses_;
  // An override's parameter names bound to the records it shares with the
  // function it overrides.
  std::unordered_map<const FunctionRecord*, std::vector<std::pair<const char*, Variable*>>>
      sharedParameters_;
  // Globals and static members whose initialiser runs in "#InitGlobals".
  struct Deferred {
    Variable* variable;
    const VarNode* node;
  };
  // Initialisers are compiled in the order they were added. Declare adds globals and static
  // members; the compiling of bodies adds static locals later, so the list is complete only when
  // all bodies are done.
  std::vector<Deferred> deferred_;
};

// Puts node after its base (looked up among nodes by name) in order; a
// chain back to a node being ordered is a circle.
template <typename Definition>
bool ModulePasses::OrderByBase(const Definition* node,
                               const std::unordered_map<std::string, const Definition*>& nodes,
                               std::vector<const Definition*>& order,
                               std::unordered_map<std::string, int>& marks, const char* what) {
  const std::string name = ParserTokenText(node->name);
  // Reading marks[name] enters a 0 for a new name. For C : B, B : A visited from C, the recursion
  // reaches A first and order becomes A, B, C; later calls for B and A return here at once. For A
  // : B, B : A, the second arrival at A finds mark 1 and reports the circle.
  if (marks[name] == 2) return true;
  if (marks[name] == 1) {
    At(node);
    compiler_.Error("Circle inheritance in %s '%s'", what, name.c_str());
    return false;
  }
  marks[name] = 1;
  if (node->base != nullptr) {
    // A base that is not among the nodes may come from the engine or another module. That is no
    // error here: DefineEnum and DefineClass look the base up and report it if it does not exist.
    const auto base = nodes.find(ParserTokenText(node->base->name));
    // A class changing a parent module's class of its own name has no base here.
    bool ownParentsClass = false;
    // This template is also used for enums, so the class-only field is read in a branch that is
    // compiled for class nodes alone.
    if constexpr (std::is_same_v<Definition, ClassDefNode>) {
      ownParentsClass = node->replacesParentClass;
    }
    // A replacing class names itself as its base, so the lookup finds the very node being ordered.
    // Without the own-node test the recursion would meet mark 1 and report a circle for a legal
    // definition.
    if (base != nodes.end() && !(ownParentsClass && base->second == node) &&
        !OrderByBase(base->second, nodes, order, marks, what))
      return false;
  }
  // The node is marked finished and appended after the recursion has returned, which is what puts
  // its base ahead of it.
  marks[name] = 2;
  order.push_back(node);
  return true;
}

// Builds an enum as a class whose items are static const int members, numbered in order. It needs
// its base enum to be defined already, both to pass the lookup and to know where the numbering
// goes on; Declare provides this by calling it in the order from OrderByBase.
bool ModulePasses::DefineEnum(const EnumDefNode& node) {
  At(&node);
  ScriptModule& module = *compiler_.Module();
  const char* const name = compiler_.CanonicalName(ParserTokenText(node.name));
  if (name == nullptr) return false;
  if (compiler_.LookupType(state_, name) != nullptr) {
    compiler_.Error("Class '%s' already exists", name);
    return false;
  }
  Class* base = nullptr;
  if (node.base != nullptr) {
    VarType* const written = compiler_.LookupType(state_, ParserTokenText(node.base->name));
    // Enums share the class kind, so the kind alone would let an ordinary class through; the enum
    // flag has to be tested as well.
    if (written == nullptr || written->Kind() != kKindClass ||
        (written->Flags() & kTypeEnum) == 0) {
      compiler_.Error("Can't inherit class '%s'", ParserTokenText(node.base->name));
      return false;
    }
    base = static_cast<Class*>(written);
  }
  auto* const cls = new Class(name, &module, module.NextTypeIndex(), base, 16);
  cls->AddFlags(kTypeEnum | kTypeEngineDeclared);
  module.AddType(cls);
  int32_t next = 0;
  if (base != nullptr) {
    // Numbering goes on from the last member of the nearest base that has members, not from the
    // largest value: after a base with A = 10, B = 3 the first item gets 4. A base without items
    // is passed over in favour of its own base, and with no items anywhere the count starts at 0.
    for (const VarType* type = base; type != nullptr; type = type->Base()) {
      if (!type->Members().empty()) {
        next = type->Members().back()->value.i + 1;
        break;
      }
    }
  }
  for (const Node* item = node.firstItem; item != nullptr; item = item->next) {
    const CParserToken* itemName = nullptr;
    const CParserToken* value = nullptr;
    // An item is either a bare name or a binary node with the name on its left and the value on
    // its right. Items of other shapes leave itemName null and are skipped further down.
    if (item->kind == kLeaf) {
      itemName = static_cast<const LeafNode*>(item)->token;
    } else if (item->kind == kBinary) {
      const auto* const assign = static_cast<const BinaryOp*>(item);
      if (assign->left != nullptr && assign->left->kind == kLeaf) {
        itemName = static_cast<const LeafNode*>(assign->left)->token;
      }
      if (assign->right != nullptr && assign->right->kind == kLeaf) {
        value = static_cast<const LeafNode*>(assign->right)->token;
      }
      // A value that is not one number token declares nothing.
      if (value == nullptr) continue;
    }
    if (itemName == nullptr) continue;
    // Base 0 lets the prefix choose the notation: 0x10 gives 16 and 010 gives 8.
    if (value != nullptr)
      next = static_cast<int32_t>(std::strtol(ParserTokenText(value), nullptr, 0));
    Variable* const member =
        compiler_.CreateVariable(state_, ParserTokenText(itemName), *compiler_.Context()->IntType(),
                                 kVarStatic | kVarConst, nullptr, cls, 1);
    if (member == nullptr) return false;
    // The increment applies after a written value as well as after a counted one: A, B = 5, C
    // become 0, 5 and 6.
    member->value.i = next++;
  }
  return true;
}

bool ModulePasses::DefineTypedef(const TypeDefNode& node) {
  At(&node);
  if (node.type == nullptr) {
    compiler_.Error("Syntax error");
    return false;
  }
  DeclaredType target;
  // The target is resolved before the name is declared, so a failure here leaves no half-filled
  // typedef in the module. A target that is an enum arrives as int, since ResolveDeclaredType
  // makes that change for its callers.
  if (compiler_.ResolveDeclaredType(state_, *node.type, target, nullptr, 0) < 0) return false;
  const char* const name = compiler_.CanonicalName(ParserTokenText(node.name));
  if (name == nullptr) return false;
  // Declared in the module, so that modules compiled later see it too.
  TypedefType* const typedefType = compiler_.Module()->DeclareTypedef(name);
  if (typedefType == nullptr) {
    compiler_.Error("Typedef '%s' already exists", name);
    return false;
  }
  typedefType->target = target.type;
  typedefType->variableFlags = target.flags;
  return true;
}

// The size has to be known while declaring, so it is either a number token or the name of a const
// int whose value is read at once. With a const int N = 4, both [N] and [4] give 4, and [0x10]
// gives 16. Expressions, zero and negative sizes are errors. count is written only on success.
bool ModulePasses::EvalArraySize(const VarNode& node, uint32_t& count) {
  if (node.arraySize == nullptr || node.arraySize->kind != kLeaf) {
    compiler_.Error("Wrong array size");
    return false;
  }
  const char* const text = ParserTokenText(static_cast<const LeafNode*>(node.arraySize)->token);
  long size = 0;
  if (text[0] >= '0' && text[0] <= '9') {
    size = std::strtol(text, nullptr, 0);
  } else {
    Variable* const constant = compiler_.LookupVariable(state_, text, nullptr, nullptr, false);
    if (constant == nullptr || constant->Kind() != kKindInt || (constant->flags & kVarConst) == 0) {
      compiler_.Error("Wrong array size");
      return false;
    }
    size = constant->value.i;
  }
  if (size <= 0) {
    compiler_.Error("Wrong array size");
    return false;
  }
  count = static_cast<uint32_t>(size);
  return true;
}

// Stores a literal, or the present value of a known variable, straight into the record without
// emitting code. That is what makes it usable for parameter defaults and for globals that must
// have their value before any script runs. Without an initialiser it succeeds and leaves the
// variable as it was.
bool ModulePasses::TakeInitialiser(const VarNode& node, Variable& variable) {
  if (node.initializer == nullptr) return true;
  if (node.initializer->kind != kLeaf) {
    // Initialisers beyond literals and names need the expression generator.
    compiler_.Error("Syntax error");
    return false;
  }
  const CParserToken* const token = static_cast<const LeafNode*>(node.initializer)->token;
  const char* const text = ParserTokenText(token);
  // Judged by the first two characters: "7", "-5" and ".5" are numbers, while a lone "-" or "." is
  // not.
  const bool number =
      (text[0] >= '0' && text[0] <= '9') || ((text[0] == '-' || text[0] == '.') && text[1] != '\0');
  switch (variable.Kind()) {
    case kKindInt:
      if (number) {
        variable.value.i = static_cast<int32_t>(std::strtol(text, nullptr, 0));
        return true;
      }
      break;
    case kKindFloat:
      // An int literal is accepted for a float: "3" is stored as 3.0.
      if (number) {
        variable.value.f = std::strtof(text, nullptr);
        return true;
      }
      break;
    case kKindString:
      if (token->type == kTokenQuotedString) {
        // The variable keeps a pointer and not a copy of the characters, so the text goes through
        // CanonicalName and the token's own text is not what gets stored.
        const char* const pooled = compiler_.CanonicalName(text);
        if (pooled == nullptr) return false;
        variable.value.text = pooled;
        return true;
      }
      break;
    case kKindVector:
      // A vector literal is a string of its three components.
      if (token->type == kTokenQuotedString && VarType::ParseValue(variable, *token, nullptr, 0)) {
        return true;
      }
      break;
    default:
      break;
  }
  // A name is accepted when the variable behind it has the same kind; an int is not converted for
  // a float here. The value is copied as it stands now, so a later change of the source does not
  // follow.
  if (!number && token->type == kTokenString) {
    Variable* const source = compiler_.LookupVariable(state_, text, nullptr, nullptr, false);
    if (source != nullptr && source->Kind() == variable.Kind()) {
      variable.value = source->value;
      return true;
    }
  }
  compiler_.Error("Incompatible parameter '%s'", variable.name);
  return false;
}

// One routine for four roles. A function with parameter set makes a parameter, a function without
// it a local, a class a member, and neither of them a global. Type, modifiers and name are checked
// before CreateVariable, so a rejected declaration leaves no record; what happens to the
// initialiser afterwards depends on the role.
bool ModulePasses::DeclareVariable(const VarNode& node, FunctionRecord* function, VarType* cls,
                                   bool parameter, Variable* autoValue) {
  At(&node);
  if (node.type == nullptr) {
    compiler_.Error("Syntax error");
    return false;
  }
  const bool local = function != nullptr && !parameter;
  DeclaredType declared;
  Variable* autoSource = nullptr;
  if (IsAuto(node)) {
    uint32_t functionFlags = 0;
    const uint32_t modifiers = ModifierFlags(functionFlags, node.firstModifier, node.modifierCount);
    if ((modifiers & (kVarStatic | kVarConst)) != 0) {
      compiler_.Error("static/const variables can't be auto");
      return false;
    }
    if (!local) {
      compiler_.Error("Unknown type '%s'", "auto");
      return false;
    }
    // Without a value from the caller, the initialiser is compiled first, because its result
    // decides the type; that result is moved into the variable once it exists. When the caller
    // supplies autoValue, only its type and element count are used and no move is emitted here.
    if (autoValue == nullptr) {
      autoSource = compiler_.CompileValue(state_, node.initializer, nullptr);
      if (autoSource == nullptr) return false;
      autoValue = autoSource;
    }
    declared.type = VarType::GetTypeInfo(*autoValue);
    declared.flags = modifiers;
    // A value without a usable type, such as the result of a void call, cannot give the variable
    // one.
    if (declared.type == nullptr || declared.type->Kind() == kKindVoid) {
      compiler_.Error("Incompatible parameter '%s'", ParserTokenText(node.name));
      return false;
    }
  } else if (compiler_.ResolveDeclaredType(state_, *node.type, declared, node.firstModifier,
                                           node.modifierCount) < 0) {
    return false;
  }
  // Only the low 16 bits pass on as variable flags. The static array bit is dropped because it is
  // decided again below, from the element count.
  uint32_t flags = declared.flags & 0xFFFF & ~kVarStaticArray;
  if (!parameter && (flags & (kVarOut | kVarInout | kVarNotnull)) != 0) {
    compiler_.Error("inout/out/notnull can be used only on function parameters");
    return false;
  }
  const char* const name = ParserTokenText(node.name);
  if (node.name == nullptr || node.name->type != kTokenString) {
    compiler_.Error("Expected name, not a keyword '%s'", name);
    return false;
  }
  if (compiler_.LookupType(state_, name) != nullptr) {
    compiler_.Error("Variable name '%s' already used as type name", name);
    return false;
  }
  // A name the module's pool does not know is taken as unused, which saves both scans. Class
  // members do not go through this check, since cls is set for them.
  if (cls == nullptr && compiler_.Module()->Pool().Find(name) != nullptr) {
    const bool taken = [&] {
      if (function != nullptr) {
        // A function's name is compared with its own locals and parameters alone, so a local may
        // hide a global of the same name.
        for (const Variable* variable : function->locals) {
          // A parameter record shared with an overridden function goes by
          // the override's own name.
          const char* known = variable->name;
          // The loop does not stop at the first match, so when a record is bound more than once
          // the newest name counts.
          for (const auto& [bound, value] : state_.valueBindings) {
            if (value == variable) known = bound;
          }
          if (std::strcmp(known, name) == 0) return true;
        }
        return false;
      }
      for (const Variable* global : compiler_.Module()->Globals()) {
        if (std::strcmp(global->name, name) == 0) return true;
      }
      return false;
    }();
    if (taken) {
      compiler_.Error("Multiple declaration of variable '%s'", name);
      return false;
    }
  }
  uint32_t count = 1;
  if (node.isArray) {
    if (node.arraySize == nullptr && node.initializer != nullptr &&
        node.initializer->kind == kList) {
      // An array without a written size takes the length of its list: three elements give 3. An
      // empty list still gives 1, so that the count handed to CreateVariable is never zero.
      count = 0;
      for (const Node* element = static_cast<const ListNode*>(node.initializer)->firstElement;
           element != nullptr; element = element->next) {
        ++count;
      }
      if (count == 0) count = 1;
    } else if (!EvalArraySize(node, count)) {
      return false;
    }
  } else if (autoValue != nullptr && autoValue->IsStaticArray() &&
             autoValue->Kind() != kKindVector) {
    count = autoValue->ElementCount();
  }
  Variable* const variable =
      compiler_.CreateVariable(state_, name, *declared.type, flags, function, cls, count);
  if (variable == nullptr) return false;
  // An array written with one element is flagged as an array as well, since its count of 1 alone
  // would make it look like a single value. A vector with count 1 stays unflagged, even when
  // written as an array.
  if (count > 1 || (node.isArray && declared.type->Kind() != kKindVector)) {
    variable->flags |= kVarStaticArray;
  }
  if (parameter) {
    // A default must be something TakeInitialiser can store now, a literal or a known variable.
    // The defaults list points at the same record as the function's locals, so
    // ShareParameterRecords has to change both places together.
    if (node.initializer != nullptr) {
      if (!TakeInitialiser(node, *variable)) return false;
      function->defaults.push_back(variable);
    }
    return true;
  }
  if (local) {
    if (autoSource != nullptr) {
      return compiler_.EmitMove(state_, variable, nullptr, autoSource, nullptr, true, false) !=
                 nullptr ||
             (compiler_.Error("Incompatible parameter '%s'", name), false);
    }
    if (autoValue != nullptr || node.initializer == nullptr) return true;
    // A static local gets its value once, from "#InitGlobals" when the module starts, and not on
    // each entry to the function. No code is emitted at the place of the declaration.
    if ((flags & kVarStatic) != 0) {
      deferred_.push_back({variable, &node});
      return true;
    }
    // A const local has to accept its first value, so write protection is lifted for this one
    // assignment. The earlier setting is put back whether or not the assignment compiled;
    // otherwise later writes to const variables would pass.
    const bool lift = state_.liftWriteProtection;
    state_.liftWriteProtection = true;
    const bool ok = compiler_.CompileAssignValue(state_, variable, node.initializer);
    state_.liftWriteProtection = lift;
    return ok;
  }
  if (node.initializer == nullptr) return true;
  // A member's initialiser runs in the constructor.
  if (cls != nullptr && (flags & (kVarStatic | kVarConst)) == 0) return true;
  // A literal or an already declared name is stored at once. A name not known yet may be declared
  // further down and waits with calls and other expressions: for string B = A; string A = "x"; B
  // is deferred, A is filled now, and "#InitGlobals" copies "x" into B.
  const bool literal = node.initializer->kind == kLeaf;
  if (literal) {
    const CParserToken* const token = static_cast<const LeafNode*>(node.initializer)->token;
    const bool isName = token != nullptr && token->type == kTokenString;
    if (!isName || compiler_.LookupVariable(state_, ParserTokenText(token), nullptr, nullptr,
                                            false) != nullptr) {
      return TakeInitialiser(node, *variable);
    }
  }
  deferred_.push_back({variable, &node});
  return true;
}

// Compares type, type module and the out/inout direction of each parameter. Names, defaults, other
// modifiers and the result do not count, so functions that differ just in those have the same
// signature. It relies on parameters being the first locals of a record.
bool ModulePasses::SameSignature(const FunctionRecord& a, const FunctionRecord& b) const {
  if (a.paramCount != b.paramCount) return false;
  for (uint32_t i = 0; i < a.paramCount; ++i) {
    const Variable& x = *a.locals[i];
    const Variable& y = *b.locals[i];
    if (x.type != y.type || x.module != y.module ||
        (x.flags & (kVarOut | kVarInout)) != (y.flags & (kVarOut | kVarInout))) {
      return false;
    }
  }
  return true;
}

bool ModulePasses::DeclareParameters(const FuncDefNode& node, FunctionRecord& function,
                                     const FunctionRecord* earlier, VarType* returnType,
                                     uint32_t resultFlags) {
  // A null result is how a function without a return value is recorded; the comparisons below and
  // in DeclareFunction depend on void and a missing type giving the same thing.
  if (returnType == nullptr || returnType->Kind() == kKindVoid) {
    function.result = nullptr;
  } else {
    function.result = compiler_.Module()->NewVariable(returnType, resultFlags, 1, true,
                                                      compiler_.CanonicalName("ret"));
  }
  // Counting starts at the locals that exist already: a value method comes in with its "value"
  // record, so two written parameters end at a paramCount of 3.
  uint32_t count = static_cast<uint32_t>(function.locals.size());
  bool sawDefault = false;
  for (const VarNode* parameter = node.firstParam; parameter != nullptr;
       parameter = static_cast<const VarNode*>(parameter->next)) {
    if (parameter->kind != kVar) {
      compiler_.Error("Syntax error");
      return false;
    }
    if (++count > kMaxParameters) {
      compiler_.Error("Too much parameters for '%s' method", function.name);
      return false;
    }
    if (!DeclareVariable(*parameter, &function, nullptr, true)) return false;
    // Once one parameter has a default, all that follow need one, so a call can leave out
    // arguments from the end alone. For f(int a, int b, int c = 1) this gives requiredCount 2 and
    // paramCount 3.
    if (parameter->initializer != nullptr) {
      sawDefault = true;
    } else if (sawDefault) {
      compiler_.Error("Misplaced non-default parameter %s", ParserTokenText(parameter->name));
      return false;
    } else {
      ++function.requiredCount;
    }
  }
  function.paramCount = static_cast<uint8_t>(count);
  // Both functions must return something or neither may, and results are compared by kind where
  // parameters are compared by exact type. The null tests come first because either result can be
  // null.
  if (earlier != nullptr) {
    const bool resultsMatch =
        (earlier->result == nullptr) == (function.result == nullptr) &&
        (earlier->result == nullptr || earlier->result->Kind() == function.result->Kind());
    if (!resultsMatch || !SameSignature(*earlier, function)) {
      At(&node);
      compiler_.Error("Overloaded function '%s' not compatible", ParserTokenText(node.name));
      return false;
    }
  }
  return true;
}

// A call compiled against the overridden function writes its arguments into
// that function's parameter records and reads out arguments back from them:
// the override must use the same records, under its own parameter names.
void ModulePasses::ShareParameterRecords(FunctionRecord& override,
                                         const FunctionRecord& overridden) {
  // At optimisation level 0 an override keeps its own parameter records and no names are bound for
  // it.
  if (compiler_.OptimisationLevel() == 0) return;
  auto& names = sharedParameters_[&override];
  for (size_t i = 0; i < override.paramCount && i < overridden.locals.size(); ++i) {
    Variable*& own = override.locals[i];
    if (own == overridden.locals[i]) continue;
    names.emplace_back(own->name, overridden.locals[i]);
    // The defaults list is changed before own is overwritten, because the match is made by the
    // address of the old record. Done the other way round, the list would go on pointing at a
    // record the function no longer uses.
    for (Variable*& defaulted : override.defaults) {
      if (defaulted == own) defaulted = overridden.locals[i];
    }
    own = overridden.locals[i];
  }
}

// Builds the new record aside, declares its parameters, and then compares it with any earlier
// function of the same name. The outcome is an error, an engine record completed or reused, an
// override, an overload or a plain new function. On success the node is entered in declared_,
// without which CompileFunctionBody cannot find the function.
FunctionRecord* ModulePasses::DeclareFunction(const FuncDefNode& node, VarType* cls) {
  At(&node);
  uint32_t functionFlags = 0;
  const uint32_t variableFlags =
      ModifierFlags(functionFlags, node.firstModifier, node.modifierCount);
  bool isOverride = false;
  bool isProto = false;
  bool isNative = false;
  for (uint32_t i = 0; i < node.modifierCount; ++i) {
    const char* const word = ParserTokenText(node.firstModifier + i);
    isOverride |= std::strcmp(word, "override") == 0;
    isProto |= std::strcmp(word, "proto") == 0;
    isNative |= std::strcmp(word, "native") == 0;
  }
  if (cls == nullptr && (functionFlags & (kFuncPrivate | kFuncProtected)) != 0) {
    compiler_.Error("Function '%s' cannot be private/protected", ParserTokenText(node.name));
    return nullptr;
  }
  VarType* returnType = nullptr;
  if (node.returnType != nullptr) {
    DeclaredType result;
    if (compiler_.ResolveDeclaredType(state_, *node.returnType, result, nullptr, 0) < 0) {
      return nullptr;
    }
    returnType = result.type;
  }
  // A function belongs to the scripts unless it is marked "proto": then "proto native" gives the
  // native flag and "proto" alone the internal one. CompileFunctionBody refuses a body for both.
  uint32_t flags = functionFlags | kFuncScript;
  if (isProto) flags = (flags & ~kFuncScript) | (isNative ? kFuncNative : kFuncInternal);
  const char* const name = ParserTokenText(node.name);
  // What a native hands back is its own: an instance is not counted, a
  // text is read only (and freed by the caller when declared owned).
  uint32_t resultFlags = 0;
  if (isProto && returnType != nullptr && returnType->Kind() == kKindClass) {
    resultFlags = kVarOwned;
  } else if (isProto && returnType != nullptr && returnType->Kind() == kKindString) {
    resultFlags = kVarConst | (variableFlags & kVarOwned);
  }

  // An earlier function of that name: the class's own or inherited one, or
  // a global.
  FunctionRecord* found = nullptr;
  bool foundInBase = false;
  if (cls != nullptr) {
    // The nearest type wins, so a redeclaration in a middle class hides the one in the root. The
    // test after a match matters because a hit in cls's own table can still be the base's entry
    // copied there.
    for (const VarType* type = cls; type != nullptr && found == nullptr; type = type->Base()) {
      const int32_t index = type->LocalFunctionIndex(name);
      if (index < 0) continue;
      found = type->Functions()[static_cast<size_t>(index)];
      // The class's table starts as a copy of its base's: an entry still
      // equal to the base's at that position is inherited.
      foundInBase = type != cls || compiler_.IsInheritedCopy(found);
    }
    // A base's native that no script declared is neither overridden nor
    // overloaded: the new method takes its place in this class. So does a
    // native of the root class, which every class has whether or not its
    // scripts declare it.
    if (found != nullptr &&
        ((foundInBase && IsForwardMethod(*found)) ||
         (cls != compiler_.Context()->RootClass() &&
          IsRootClassNative(*compiler_.Context(), *found)))) {
      found = nullptr;
      foundInBase = false;
    }
  } else {
    // The module's name index holds the newest global of each name.
    const int32_t index = compiler_.Module()->FindFunctionIndex(name);
    if (index >= 0) found = compiler_.Module()->Functions()[static_cast<size_t>(index)];
  }

  char generated[300];
  std::snprintf(generated, sizeof generated, "%s#%d", name,
                node.line != nullptr ? node.line->sourceLine : 0);
  // The word "override" demands a base function, but it is not required for overriding: a method
  // that matches a base method without the word still becomes an override further down.
  const bool mayOverride = found != nullptr && foundInBase;
  if (isOverride && !mayOverride) {
    compiler_.Error(
        "Function '%s' is marked as override, but there is no function with this name in the "
        "base class",
        name);
    return nullptr;
  }
  // The record is entered only once its parameters decide between an
  // override and an overload.
  auto function = std::make_unique<FunctionRecord>();
  function->flags = flags;
  function->module = compiler_.Module();
  function->name = compiler_.CanonicalName(name);
  if (function->name == nullptr) return nullptr;
  state_.function = function.get();
  state_.scopeDepth = 0;
  compiler_.PushScope(state_, kScopeFunction);
  const FunctionRecord* earlier = nullptr;
  const bool constructor =
      cls != nullptr && cls->Kind() == kKindClass && std::strcmp(name, cls->Name()) == 0;
  if (constructor && cls->Base() != nullptr && cls->Base()->Kind() == kKindClass) {
    // A constructor must take what its base class's constructor takes.
    earlier = static_cast<const Class*>(cls->Base())->Constructor();
  }
  // A method of a value type receives the value it is called on.
  const bool valueMethod =
      cls != nullptr && cls->Kind() != kKindClass && (functionFlags & kFuncStatic) == 0;
  bool ok = true;
  if (valueMethod) {
    // The receiver goes in as the first parameter, named "value" and marked inout, so that a
    // change made by the method gets back to the caller's variable. It counts as a required
    // argument. Static methods have no receiver and skip this.
    function->flags |= kFuncValueMethod;
    ok = compiler_.CreateVariable(state_, "value", *cls, kVarInout, function.get(), nullptr, 1) !=
         nullptr;
    if (ok) ++function->requiredCount;
  }
  ok = ok && DeclareParameters(node, *function, earlier, returnType, resultFlags);
  state_.function = nullptr;
  state_.scopeDepth = 0;
  if (!ok) return nullptr;
  // The new record serves here only as the source for completing the engine's record and is
  // destroyed on return. Callers get the engine's record, so anything already holding its address
  // stays valid.
  if (found != nullptr && IsForwardMethod(*found)) {
    // The engine registered this class's native before the compile: its
    // "proto" completes the record, which keeps the bound handler. Anything
    // else of that name would hide the native.
    if (!isProto) {
      compiler_.Error("Multiple declaration of function '%s'", name);
      return nullptr;
    }
    ScriptModule::CompleteForwardMethod(cls != nullptr ? cls->Name() : nullptr, *found, *function);
    declared_[&node] = found;
    return found;
  }
  if (found != nullptr && isProto && !foundInBase && found->module == compiler_.Context() &&
      (found->flags & kFuncValueMethod) != 0 && SameSignature(*found, *function) &&
      (found->result == nullptr) == (function->result == nullptr) &&
      (found->result == nullptr || found->result->type == function->result->type)) {
    // The scripts may declare again a native the engine declares itself.
    declared_[&node] = found;
    return found;
  }
  if (found != nullptr && isProto && !foundInBase) {
    // A native cannot be told apart from another of its name when bound.
    compiler_.Error("Multiple declaration of function '%s'", name);
    return nullptr;
  }
  // In a class, an equal signature means an override if the earlier function is an inherited
  // script function; if it is the class's own, or native, it is a second declaration and an error.
  // With Base::Run(int), a derived Run(int) overrides and a derived Run(string) becomes an
  // overload.
  if (found != nullptr) {
    if (cls != nullptr && SameSignature(*found, *function)) {
      if (!mayOverride || (found->flags & (kFuncNative | kFuncInternal)) != 0) {
        compiler_.Error("Multiple declaration of function '%s'", name);
        return nullptr;
      }
      // An override keeps the base function's name and result.
      function->result = found->result;
      // The overloaded mark is carried over to the override, since the base name may have further
      // versions that a call must choose between.
      function->flags |= found->flags & kFuncOverloaded;
      ShareParameterRecords(*function, *found);
    } else {
      // The mark goes on the earlier record, even when that belongs to a base class, so that a
      // call finding the plain name knows there are other versions to try.
      found->flags |= kFuncOverloaded;
      function->name = compiler_.CanonicalName(generated);
      if (function->name == nullptr) return nullptr;
    }
  }
  // From here on the function table holds the record, so it must not be freed here any more.
  FunctionRecord* const entered = function.release();
  compiler_.AddFunctionRecord(state_, entered, cls);
  // Code of its own comes only from its body's epilogue.
  entered->code = nullptr;
  declared_[&node] = entered;
  return entered;
}

bool ModulePasses::CompileFunctionBody(const FuncDefNode& node, VarType* cls) {
  At(&node);
  const auto found = declared_.find(&node);
  // A node without a record is one whose declaration failed. That failure has normally been
  // reported, so a message is added only when no error has been counted at all.
  if (found == declared_.end()) {
    if (tokenizer_.ErrorCount() == 0)
      compiler_.Error("Cannot find function '%s'", ParserTokenText(node.name));
    return false;
  }
  FunctionRecord& function = *found->second;
  // A declaration without a body, as natives have, is complete as it stands.
  if (node.funcBody == nullptr) return true;
  if ((function.flags & (kFuncNative | kFuncInternal)) != 0) {
    compiler_.Error("Script function cannot be native '%s'", function.name);
    return false;
  }
  compiler_.BeginFunction(state_, function, &node);
  const auto shared = sharedParameters_.find(&function);
  const size_t outerBindings = state_.valueBindings.size();
  if (shared != sharedParameters_.end()) {
    // The override's own parameter names are bound to the shared records for the length of the
    // body, on top of the bindings already there. The resize after the block removes exactly
    // these; left in place, the names would reach into the functions compiled next.
    state_.valueBindings.insert(state_.valueBindings.end(), shared->second.begin(),
                                shared->second.end());
  }
  bool ok = true;
  // Member initialisers are emitted ahead of the constructor's own block, so the written body sees
  // the members filled and may replace their values.
  if (cls != nullptr && cls->Kind() == kKindClass &&
      static_cast<Class*>(cls)->Constructor() == &function) {
    const auto classNode = classNodes_.find(cls->Name());
    if (classNode != classNodes_.end()) {
      ok = CompileMemberInitializers(*classNode->second, *cls);
    } else if (bodiesNode_ != nullptr) {
      // A template instance is named after its arguments, not its node.
      ok = CompileMemberInitializers(*bodiesNode_, *cls);
    }
  }
  // The block is compiled even when an initialiser failed, and FinishFunction runs in either case.
  // This reports more errors in one go and keeps each BeginFunction paired with its finish.
  ok = compiler_.CompileBlock(state_, node.funcBody->body) && ok;
  state_.valueBindings.resize(outerBindings);
  return compiler_.FinishFunction(state_, function) && ok;
}

// Emits code into whatever function is open, so it must be called between BeginFunction and
// FinishFunction of a constructor.
bool ModulePasses::CompileMemberInitializers(const ClassDefNode& node, VarType& cls) {
  if (node.classBody == nullptr) return true;
  bool ok = true;
  for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
    if (member->kind != kVar) continue;
    const auto& var = static_cast<const VarNode&>(*member);
    if (var.initializer == nullptr) continue;
    MemberVariable* const target = static_cast<Class&>(cls).FindVariable(ParserTokenText(var.name));
    // Static members are left out: DeclareVariable has stored or deferred their values, and
    // repeating them here would reset them for each new instance.
    if (target == nullptr || !target->IsInstanceMember()) continue;
    At(member);
    compiler_.ResetTemps();
    if (compiler_.KeepsDebugInfo()) state_.pendingLine = member->line;
    // The constructor's code is the same for all instances, so the target is addressed through the
    // context's "this" variable and not through a fixed record.
    Variable* const reference =
        compiler_.MakeMemberReference(state_, cls, *target, compiler_.Context()->This());
    ok = reference != nullptr && compiler_.CompileAssignValue(state_, reference, var.initializer) &&
         ok;
  }
  return ok;
}

// Compiles the methods, then a constructor if one has to be made, then the attributes, all with
// the class as context. The two saved contexts are restored in the reverse of the order they were
// set. A failing method does not stop the others, so one run reports the errors of the whole
// class.
bool ModulePasses::CompileClassBodies(const ClassDefNode& node, VarType& cls) {
  ScriptCompiler::SavedClassContext saved;
  compiler_.EnterClassContext(saved, state_, &cls);
  ScriptCompiler::SavedClassContext savedThis;
  compiler_.SetThisSuper(savedThis, state_);
  bool ok = true;
  bool hasConstructor = false;
  bodiesNode_ = &node;
  for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
    if (member->kind != kFuncDef) continue;
    ok = CompileFunctionBody(static_cast<const FuncDefNode&>(*member), &cls) && ok;
  }
  bodiesNode_ = nullptr;
  if (cls.Kind() == kKindClass) {
    hasConstructor = static_cast<Class&>(cls).Constructor() != nullptr;
    bool needsConstructor = false;
    for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
      if (member->kind != kVar || static_cast<const VarNode*>(member)->initializer == nullptr) {
        continue;
      }
      const MemberVariable* const target = static_cast<Class&>(cls).FindVariable(
          ParserTokenText(static_cast<const VarNode*>(member)->name));
      // Just an instance member with an initialiser calls for a constructor. A class with int x =
      // 5 and no constructor gets one that holds this single assignment; with a static x it gets
      // none.
      needsConstructor |= target != nullptr && target->IsInstanceMember();
    }
    if (!hasConstructor && needsConstructor) {
      // Member initialisers need a constructor to run in.
      At(&node);
      FunctionRecord* const constructor =
          compiler_.CreateFunction(state_, cls.Name(), kFuncScript, &cls);
      if (constructor == nullptr) {
        ok = false;
      } else {
        constructor->result = nullptr;
        compiler_.BeginFunction(state_, *constructor, &node);
        ok = CompileMemberInitializers(node, cls) && ok;
        ok = compiler_.FinishFunction(state_, *constructor) && ok;
      }
    }
  }
  ok = CompileAttributes(node, cls) && ok;
  compiler_.RestoreClassContext(savedThis, state_);
  compiler_.RestoreClassContext(saved, state_);
  return ok;
}

// One attribute: a new value of type Class from the attribute expression.
Variable* ModulePasses::CompileAttribute(const Node& attribute) {
  At(&attribute);
  compiler_.ResetTemps();
  if (compiler_.KeepsDebugInfo()) state_.pendingLine = attribute.line;
  char name[32];
  // The number of globals makes the name differ each time: with 12 globals the holder is
  // "#attribute12", and that holder is itself a global, so the next one gets 13.
  std::snprintf(name, sizeof name, "#attribute%zu", compiler_.Module()->Globals().size());
  Variable* const holder = compiler_.CreateVariable(state_, name, *compiler_.Context()->RootClass(),
                                                    0, nullptr, nullptr, 1);
  if (holder == nullptr || !compiler_.CompileAssignValue(state_, holder, &attribute))
    return nullptr;
  return holder;
}

bool ModulePasses::CompileAttributes(const ClassDefNode& node, VarType& cls) {
  FunctionRecord* function = nullptr;
  // The function was created by DeclareClassMembers when it saw an attribute. No entry for this
  // class means there is nothing to compile, which is also the case for value types.
  for (const AttributeFunction& entry : attributeFunctions) {
    if (entry.cls == &cls) function = entry.function;
  }
  if (function == nullptr) return true;
  compiler_.BeginFunction(state_, *function, &node);
  bool ok = true;
  // Each attribute value is kept in a module variable of its own. (Member
  // records live in the module's pool and are never destroyed, so a list
  // of their own would leak its heap storage.)
  for (const Node* attribute = node.attributes; attribute != nullptr; attribute = attribute->next) {
    ok = CompileAttribute(*attribute) != nullptr && ok;
  }
  for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
    if (member->kind == kFuncDef) {
      for (const Node* attribute = static_cast<const FuncDefNode*>(member)->attributes;
           attribute != nullptr; attribute = attribute->next) {
        ok = CompileAttribute(*attribute) != nullptr && ok;
      }
      continue;
    }
    if (member->kind != kVar) continue;
    const auto& var = static_cast<const VarNode&>(*member);
    // Looked up once per variable. Value types have no such records, and for them the loop below
    // compiles the attribute without attaching it.
    MemberVariable* const record =
        cls.Kind() == kKindClass
            ? static_cast<Class&>(cls).FindVariable(ParserTokenText(var.name))
            : nullptr;
    for (const Node* attribute = var.attributes; attribute != nullptr;
         attribute = attribute->next) {
      Variable* const holder = CompileAttribute(*attribute);
      // After a failed attribute the holder is null and may still be added to the list, but ok is
      // false by then and the module does not run.
      ok = holder != nullptr && ok;
      // The member keeps its attributes by name ("NonSerialized" leaves it
      // out of the serializer's walk), the value in the module's variable.
      if (record == nullptr || attribute->kind != kCall) continue;
      const CParserToken* const called = static_cast<const CallOp*>(attribute)->name;
      if (called != nullptr) {
        record->attributes.push_back(
            {compiler_.Context()->CanonicalName(ParserTokenText(called)), holder});
      }
    }
  }
  return compiler_.FinishFunction(state_, *function) && ok;
}

// Has to come after all function bodies, because static locals are added to deferred_ while those
// are compiled. Run earlier, it would leave them without their values.
bool ModulePasses::CompileInitGlobals() {
  if (initGlobals == nullptr) return true;
  compiler_.BeginFunction(state_, *initGlobals, nullptr);
  bool ok = true;
  for (const Deferred& deferred : deferred_) {
    At(deferred.node);
    compiler_.ResetTemps();
    if (compiler_.KeepsDebugInfo()) state_.pendingLine = deferred.node->line;
    // Const globals and static members get their first and only value here, so write protection is
    // off for each assignment and on again before the next step.
    state_.liftWriteProtection = true;
    const int32_t errorsBefore = tokenizer_.ErrorCount();
    const bool assigned =
        compiler_.CompileAssignValue(state_, deferred.variable, deferred.node->initializer);
    state_.liftWriteProtection = false;
    if (!assigned) {
      // A message is added only if the failed assignment left none itself, so that a failure is
      // never silent and rarely reported twice. The loop stops there, yet the function is still
      // finished.
      if (tokenizer_.ErrorCount() == errorsBefore) {
        compiler_.Error("Incompatible parameter '%s'", deferred.variable->name);
      }
      ok = false;
      break;
    }
  }
  return compiler_.FinishFunction(state_, *initGlobals) && ok;
}

// A name that exists already decides the route: a built-in value type gets methods added, an open
// declaration of this module is filled in, a parent's class may be replaced, and anything else is
// skipped with its members. A new name makes a new class. The base must be defined first, which
// the order from OrderByBase provides.
bool ModulePasses::DefineClass(const ClassDefNode& node) {
  At(&node);
  ScriptModule& module = *compiler_.Module();
  ScriptContext& context = *compiler_.Context();
  const char* const name = compiler_.CanonicalName(ParserTokenText(node.name));
  if (name == nullptr) return false;
  if (node.templateParams != nullptr) {
    // A template of that name is kept and the new definition passed over without an error.
    if (compiler_.LookupType(state_, name) != nullptr) return true;
    std::vector<ScriptCompiler::TemplateParameter> parameters;
    for (const Node* parameter = node.templateParams; parameter != nullptr;
         parameter = parameter->next) {
      const auto& var = static_cast<const VarNode&>(*parameter);
      const char* const typeName = var.type != nullptr ? ParserTokenText(var.type->name) : "";
      VarType* const type = compiler_.LookupType(state_, typeName);
      if (type == nullptr) {
        compiler_.Error("Bad type '%s'", typeName);
        return false;
      }
      ScriptCompiler::TemplateParameter& entry = parameters.emplace_back();
      entry.name = compiler_.CanonicalName(ParserTokenText(var.name));
      if (entry.name == nullptr) return false;
      // A class parameter takes a type; any other a value of its type.
      if (type->Kind() != kKindClass) entry.value = type;
    }
    Class* const root = context.RootClass();
    auto* const templated =
        new TemplatedClass(name, &module, module.NextTypeIndex(), root, root->NativeSize());
    templated->AddFlags(kTypeTemplated);
    module.AddType(templated);
    return compiler_.AddTemplate(*templated, node, node.next, std::move(parameters));
  }
  VarType* existing = compiler_.LookupType(state_, name);
  Class* cls = nullptr;
  if (existing != nullptr && existing->Kind() != kKindClass && existing->Kind() != kKindTypedef) {
    return DefinePseudoClass(node, *existing);
  }
  if (existing != nullptr) {
    if (node.replacesParentClass && existing->Module() != &module) {
      existing = nullptr;  // the parent's class becomes the base below
    } else if (existing->Kind() != kKindClass || !IsOpenDeclaration(*existing) ||
               existing->Module() != &module) {
      // Defined already: skipped with its members. The root class is the
      // engine's, and a script's own definition of it (projects carry a
      // copy of the engine's declaration) would otherwise vanish unnoticed.
      if (existing == context.RootClass()) {
        compiler_.Warning(
            "Class '%s' is defined by the engine: this definition and its members are skipped",
            name);
      }
      skippedClasses_.insert(&node);
      return true;
    } else {
      cls = static_cast<Class*>(existing);
    }
  }
  Class* base = context.RootClass();
  if (node.base != nullptr) {
    VarType* written = nullptr;
    if (node.base->firstArg != nullptr) {
      DeclaredType instance;
      if (compiler_.ResolveDeclaredType(state_, *node.base, instance, nullptr, 0) < 0) return false;
      written = instance.type;
    } else {
      written = compiler_.LookupType(state_, ParserTokenText(node.base->name));
    }
    // An enum is of the class kind too, so it has to be ruled out by its flag.
    if (written == nullptr || written->Kind() != kKindClass ||
        (written->Flags() & kTypeEnum) != 0) {
      compiler_.Error("Can't inherit class '%s'", ParserTokenText(node.base->name));
      return false;
    }
    base = static_cast<Class*>(written);
  }
  if (base->FindVariable(name) != nullptr) {
    compiler_.Error("Can't inherit class '%s'", name);
    return false;
  }
  // An open declaration is filled in place only if it already has the base written here. If class
  // B; was entered with the root as base and class B : A {...} follows, the bases differ and a new
  // class object is made and added.
  if (cls == nullptr || cls->Base() != base) {
    if (IsBuiltinContainer(context, *base) || DerivesThroughDescriptor(*base)) {
      // A container's or engine class's descriptor derives the class, so its
      // instances hold the native part; a generic container gives none.
      cls = base->CreateDerivedClass(context, name, 0);
      if (cls == nullptr) {
        compiler_.Error("Can't inherit class '%s'", name);
        return false;
      }
      // The derived class comes from the base's descriptor, so it still has to be given this
      // module and a type index of it before it is added.
      cls->MoveToModule(&module, module.NextTypeIndex());
    } else {
      cls = new Class(name, &module, module.NextTypeIndex(), base, base->NativeSize());
    }
    module.AddType(cls);
  }
  // The base's tables go in before any member of this class is declared. DeclareFunction relies on
  // that: it recognises an inherited method by its entry being the same as the base's. A class
  // that already has entries of its own is left alone, so nothing is copied over them.
  if (cls->Members().empty() && OnlyForwardMethods(*cls)) compiler_.InheritTables(*cls, *base);
  if (node.classBody == nullptr) {
    // The flag keeps the class open, so that a later definition with a body can fill it.
    cls->AddFlags(kTypeForwardDeclared);
    return true;
  }
  return DeclareClassMembers(node, *cls);
}

// A definition named after a built-in value type adds methods to it; a
// written base lends its table when it is a type of the same kind and size.
// It adds no variables: a value has no room for fields, and the type is the
// whole context's, so a record added by this module would outlive it there.
bool ModulePasses::DefinePseudoClass(const ClassDefNode& node, VarType& type) {
  // Variables are refused before anything is added, so a rejected definition leaves the shared
  // type unchanged.
  if (node.classBody != nullptr) {
    for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
      if (member->kind != kVar) continue;
      const auto& variable = static_cast<const VarNode&>(*member);
      At(member);
      compiler_.Error("Can't declare variable '%s' in built-in type '%s'",
                      ParserTokenText(variable.name), type.Name());
      return false;
    }
  }
  if (node.base != nullptr) {
    const char* const baseName = ParserTokenText(node.base->name);
    VarType* const base = compiler_.LookupType(state_, baseName);
    if (base == nullptr) {
      compiler_.Error("Unknown type '%s'", baseName);
      return false;
    }
    if (base->Kind() != type.Kind() || base->ValueSize() != type.ValueSize()) {
      compiler_.Error("Can't inherit class '%s'", baseName);
      return false;
    }
    // A type that already has methods keeps its table, since taking the base's would drop what was
    // added before.
    if (type.Functions().empty()) compiler_.InheritTables(type, *base);
  }
  if (node.classBody == nullptr) return true;
  return DeclareClassMembers(node, type);
}

// Used alike for classes, value types and template instances. Members are declared in source order
// and a failure does not stop the loop. The attribute function is only created here; its code
// comes from CompileAttributes.
bool ModulePasses::DeclareClassMembers(const ClassDefNode& node, VarType& definedClass) {
  VarType* const cls = &definedClass;
  const char* const name = cls->Name();
  ScriptCompiler::SavedClassContext saved;
  compiler_.EnterClassContext(saved, state_, cls);
  bool ok = true;
  for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
    if (member->kind == kVar) {
      ok = DeclareVariable(static_cast<const VarNode&>(*member), nullptr, cls, false) && ok;
    } else if (member->kind == kFuncDef) {
      ok = DeclareFunction(static_cast<const FuncDefNode&>(*member), cls) != nullptr && ok;
    }
  }
  bool hasAttributes = node.attributes != nullptr;
  for (const Node* member = node.classBody->body; member != nullptr; member = member->next) {
    if (member->kind == kVar)
      hasAttributes |= static_cast<const VarNode*>(member)->attributes != nullptr;
    if (member->kind == kFuncDef) {
      hasAttributes |= static_cast<const FuncDefNode*>(member)->attributes != nullptr;
    }
  }
  if (hasAttributes && cls->Kind() == kKindClass) {
    char attributeName[128];
    // The cut at 110 characters makes the name fit exactly: 17 for the prefix, 110 for the class
    // name and one for the end of the string fill the 128 bytes.
    std::snprintf(attributeName, sizeof attributeName, "#CreateAttributes%.110s", name);
    FunctionRecord* const function = compiler_.CreateFunction(
        state_, attributeName, kFuncScript | kFuncPrivate | kFuncStatic, cls);
    if (function == nullptr) {
      ok = false;
    } else {
      function->code = nullptr;
      function->result = nullptr;
      attributeFunctions.push_back({static_cast<Class*>(cls), function});
    }
  }
  compiler_.RestoreClassContext(saved, state_);
  return ok;
}

// Each step needs the ones before it: enums and int constants can appear in class members, classes
// in the types of globals, and all of these in function signatures. Most failures are collected in
// ok so that later steps can still report; a circle of bases or a destructor that may not be
// called ends the pass at once.
bool ModulePasses::Declare(const StatementNode& tree) {
  std::vector<const EnumDefNode*> enums;
  std::vector<const ClassDefNode*> classes;
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kEnumDef) {
      const auto* const e = static_cast<const EnumDefNode*>(node);
      enumNodes_[ParserTokenText(e->name)] = e;
      enums.push_back(e);
    } else if (node->kind == kClassDef) {
      const auto* const c = static_cast<const ClassDefNode*>(node);
      // A definition with a body takes the place of a bodiless declaration, whichever comes first,
      // so class A; next to class A {...} leaves the full node in the map.
      if (c->classBody != nullptr || classNodes_.count(ParserTokenText(c->name)) == 0) {
        classNodes_[ParserTokenText(c->name)] = c;
      }
      classes.push_back(c);
    }
  }
  bool ok = true;
  // Typedefs and enums first, in dependency order. A typedef of a class
  // this module defines waits until the class exists.
  const auto namesModuleClass = [this](const Node* node) {
    const auto* const typedefNode = static_cast<const TypeDefNode*>(node);
    return typedefNode->type != nullptr &&
           classNodes_.count(ParserTokenText(typedefNode->type->name)) != 0;
  };
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kTypeDef && !namesModuleClass(node)) {
      ok = DefineTypedef(static_cast<const TypeDefNode&>(*node)) && ok;
    }
  }
  std::vector<const EnumDefNode*> enumOrder;
  std::unordered_map<std::string, int> marks;
  for (const EnumDefNode* e : enums) {
    if (!OrderByBase(e, enumNodes_, enumOrder, marks, "enum")) return false;
  }
  for (const EnumDefNode* e : enumOrder) ok = DefineEnum(*e) && ok;
  // Int globals first, so that they can size arrays declared before them.
  const auto isInt = [](const Node* node) {
    // Goes by the written word "int", so a global declared through a typedef of int belongs to the
    // later group.
    const auto* const var = static_cast<const VarNode*>(node);
    return var->type != nullptr && std::strcmp(ParserTokenText(var->type->name), "int") == 0;
  };
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kVar && isInt(node)) {
      ok = DeclareVariable(static_cast<const VarNode&>(*node), nullptr, nullptr, false) && ok;
    }
  }
  std::vector<const ClassDefNode*> classOrder;
  marks.clear();
  for (const ClassDefNode* c : classes) {
    // The node comes from the map and not from c: a forward declaration and its definition share
    // one name, so the class is ordered once and with its body.
    if (!OrderByBase(classNodes_[ParserTokenText(c->name)], classNodes_, classOrder, marks,
                     "class")) {
      return false;
    }
  }
  // A class deriving from a script template instance waits until instances
  // can be compiled; the built-in containers need no compiling.
  const auto derivesFromTemplate = [this, &context = *compiler_.Context()](const ClassDefNode* c) {
    if (c->base == nullptr || c->base->firstArg == nullptr || c->templateParams != nullptr) {
      return false;
    }
    const VarType* const generic = compiler_.LookupType(state_, ParserTokenText(c->base->name));
    return generic == nullptr || generic->Kind() != kKindClass ||
           !IsBuiltinContainer(context, *static_cast<const Class*>(generic));
  };
  for (const ClassDefNode* c : classOrder) {
    if (!derivesFromTemplate(c)) ok = DefineClass(*c) && ok;
  }
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kTypeDef && namesModuleClass(node)) {
      ok = DefineTypedef(static_cast<const TypeDefNode&>(*node)) && ok;
    }
  }
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kVar && !isInt(node)) {
      ok = DeclareVariable(static_cast<const VarNode&>(*node), nullptr, nullptr, false) && ok;
    }
  }
  // An owning member needs a destructor it may call.
  for (const ClassDefNode* c : classOrder) {
    // The check runs after all classes have their members, since a destructor may belong to a
    // class defined later than the one that owns it. Skipped definitions have no members of their
    // own to check.
    if (c->classBody == nullptr || skippedClasses_.count(c) != 0) continue;
    for (const Node* member = c->classBody->body; member != nullptr; member = member->next) {
      if (member->kind != kVar) continue;
      const auto* const var = static_cast<const VarNode*>(member);
      uint32_t functionFlags = 0;
      if ((ModifierFlags(functionFlags, var->firstModifier, var->modifierCount) & kVarAutoptr) ==
              0 ||
          var->type == nullptr) {
        continue;
      }
      VarType* const type = compiler_.LookupType(state_, ParserTokenText(var->type->name));
      if (type == nullptr || type->Kind() != kKindClass) continue;
      At(member);
      if (!compiler_.CheckDestructorAccess(*type, true)) return false;
    }
  }
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kFuncDef) {
      ok = DeclareFunction(static_cast<const FuncDefNode&>(*node), nullptr) != nullptr && ok;
    }
  }
  ok = compiler_.StartInstantiation() && ok;
  for (const ClassDefNode* c : classOrder) {
    if (derivesFromTemplate(c)) ok = DefineClass(*c) && ok;
  }
  return ok;
}

// Works in source order, as Declare has entered the records a body can refer to. It stops at the
// first function or class that fails, though CompileClassBodies first goes through the rest of the
// failing class.
bool ModulePasses::CompileBodies(const StatementNode& tree) {
  for (const Node* node = tree.body; node != nullptr; node = node->next) {
    if (node->kind == kFuncDef) {
      if (!CompileFunctionBody(static_cast<const FuncDefNode&>(*node), nullptr)) return false;
    } else if (node->kind == kClassDef) {
      const auto* const c = static_cast<const ClassDefNode*>(node);
      // A template's bodies are compiled per instance.
      if (c->classBody == nullptr || c->templateParams != nullptr) continue;
      if (skippedClasses_.count(c) != 0) continue;
      // Looked up again by name because the definition may have been entered as a class or as
      // methods on a built-in value type.
      VarType* const cls = compiler_.LookupType(state_, ParserTokenText(c->name));
      if (cls == nullptr) continue;
      if (!CompileClassBodies(*c, *cls)) return false;
    }
  }
  // Class tables took copies of their bases' entries during Declare, when no body had been
  // compiled, so this call has to wait until the loop above is done.
  compiler_.SyncInheritedMethods();
  return CompileInitGlobals();
}

}  // namespace

// Turns a written type and its modifiers into a type and variable flags. It gives 1 on success and
// -1 after reporting an error, so callers test for a negative result. Function modifiers found on
// the way are left in state.functionModifiers, and result is cleared first so that nothing of an
// earlier use remains.
int ScriptCompiler::ResolveDeclaredType(FunctionCompileState& state,
                                        const SyntaxtTree::TypeNode& node, DeclaredType& result,
                                        const CParserToken* firstModifier, uint32_t modifierCount) {
  result = DeclaredType{};
  state.functionModifiers = 0;
  uint32_t flags = ModifierFlags(state.functionModifiers, firstModifier, modifierCount);
  const char* const name = ParserTokenText(node.name);
  // Modifiers stored in a typedef are added to the written ones, so the conflict tests below also
  // catch a private typedef used on a protected variable.
  flags |= TypedefModifiers(state, name);
  VarType* const type = LookupType(state, name);
  if (type == nullptr) {
    Error((flags != 0 || state.functionModifiers != 0) ? "Bad type '%s'" : "Unknown type '%s'",
          name);
    return -1;
  }
  VarType* resolvedType = type;
  if (node.firstArg != nullptr) {
    resolvedType = ResolveTemplateInstance(state, node);
    if (resolvedType == nullptr) return -1;
  }
  // Type flags and variable flags are merged in one word, so the bits that describe the type
  // itself have to be masked out; left in, they would be read as modifiers of the variable. The
  // flags come from the written generic type and not from the instance.
  flags |=
      type->Flags() & 0xFFFF &
      ~(kTypeEnum | kTypeEngineDeclared | kTypeManaged | kTypeTemplated | kTypeForwardDeclared);
  if ((flags & (kVarProtected | kVarPrivate)) == (kVarProtected | kVarPrivate)) {
    Error("Private conflicts with protected");
    return -1;
  }
  if (type->Kind() != kKindClass && (flags & kVarAutoptr) != 0) {
    Error("Auto-pointer '%s' must be class-type", type->Name());
    return -1;
  }
  if (type->Kind() != kKindClass && (flags & kVarNotnull) != 0) {
    Error("'notnull' must not be used with '%s' type", type->Name());
    return -1;
  }
  if (node.isArray) flags |= kVarStaticArray;
  // An enum is an int wherever a value of it is declared.
  VarType* const resolved =
      resolvedType->Kind() == kKindClass && (resolvedType->Flags() & kTypeEnum) != 0
          ? context_->IntType()
          : resolvedType;
  result.type = resolved;
  result.flags = flags;
  state.lastDeclaredType = result;
  return 1;
}

// Parses the token stream, declares and compiles the tree, and then runs the initialisers if
// nothing failed. One compile can be active at a time, so a second caller gets an error and does
// not wait. True means that compiling succeeded; what the initialisers do while running does not
// change it.
bool ScriptCompiler::CompileModule(CParser& tokenizer, ScriptContext& context,
                                   ScriptModule& module) {
  CompileGuard guard;
  if (!guard.Acquired()) {
    ParserError(tokenizer, "%s", "Another script compile is running");
    return false;
  }
  // Without tokens there is nothing to bind or run, and success depends only on whether the
  // tokenizer had errors.
  if (tokenizer.TokenCount() == 0) return tokenizer.ErrorCount() == 0;
  Bind(context, module, &tokenizer);
  SetCompileSucceeded(true);
  ResetTemps();
  // Errors of the tokenizer (a missing include, say) fail the module too.
  const int32_t errorsBefore = 0;
  auto state = std::make_unique<FunctionCompileState>();
  if (KeepsDebugInfo() && ModuleLineTable::Of(module, true) == nullptr) {
    Error("Out of memory!");
    return false;
  }
  ScriptParser parser(tokenizer);
  if (ScriptModule* const parent = module.Parent(); parent != nullptr) {
    // Lets the parser ask whether a class name is taken in the parent module; types of other kinds
    // do not count. The parent is captured as a plain pointer, so it must live as long as the
    // parser.
    parser.SetParentClassLookup([parent](const char* name) {
      const VarType* const type = parent->FindType(name);
      return type != nullptr && type->Kind() == kKindClass;
    });
  }
  const StatementNode* const tree = parser.ParseModule();
  bool ok = tokenizer.ErrorCount() == errorsBefore;
  FunctionRecord* initGlobals = nullptr;
  if (ok) {
    initGlobals =
        CreateFunction(*state, "#InitGlobals", kFuncScript | kFuncPrivate | kFuncStatic, nullptr);
    ok = initGlobals != nullptr;
  }
  // Collected outside the block because the passes object is destroyed, and the compiler's
  // callbacks put back, before the functions run.
  std::vector<std::pair<Class*, FunctionRecord*>> attributeRuns;
  if (ok) {
    if (initGlobals != nullptr) initGlobals->code = nullptr;
    ModulePasses passes(*this, *state, tokenizer);
    passes.initGlobals = initGlobals;
    ok = passes.Declare(*tree) && passes.CompileBodies(*tree);
    for (const auto& entry : passes.attributeFunctions) {
      attributeRuns.emplace_back(entry.cls, entry.function);
    }
  }
  if (ModuleLineTable* const table = ModuleLineTable::Of(module, false)) {
    table->codeBytes += CodeBytes();
    table->instructions += EmittedInstructions();
  }
  // Compiling class bodies set the type of "this" to each class in turn, so it is put back to the
  // root class here, after failures too.
  context.This()->type = context.RootClass()->TypeWord();
  context.This()->module = context.RootClass()->Module();
  // The error count is tested again because a step can report an error and still let the passes
  // return true.
  ok = ok && CompileSucceeded() && tokenizer.ErrorCount() == errorsBefore;
  // Initialisers may load modules themselves.
  guard.Release();
  if (!ok) return false;
  ContextLockGuard lock(context.Lock());
  const InitialiserRunner runner = runner_ != nullptr ? runner_ : DefaultRunner;
  // Globals are initialised before the attribute functions run, so attribute expressions can use
  // their values. The attribute functions follow in the order their classes were declared, all
  // under the one context lock.
  runner(module, *initGlobals, nullptr, runnerUser_);
  for (const auto& [cls, function] : attributeRuns) runner(module, *function, cls, runnerUser_);
  return true;
}

}  // namespace zrn
