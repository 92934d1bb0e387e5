// Template classes: an instance named with its type arguments is made once
// and compiled from the template's node with the parameters bound to the
// arguments, in a compile state of its own.

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

const char* TextOf(const CParserToken* token) {
  return token != nullptr && token->text != nullptr ? token->text : "";
}

}  // namespace

void ScriptCompiler::AddTemplate(Class* cls, const Node* node,
                                 std::vector<const char*> parameters) {
  TemplateEntry& entry = templates_.emplace_back();
  entry.cls = cls;
  entry.node = node;
  entry.parameters = std::move(parameters);
}

bool ScriptCompiler::StartInstantiation() {
  instantiating_ = true;
  bool ok = true;
  // Compiling one instance may ask for others; they are compiled at once.
  std::vector<PendingInstance> pending;
  pending.swap(pendingInstances_);
  for (const PendingInstance& instance : pending) ok = CompileInstance(instance) && ok;
  return ok;
}

bool ScriptCompiler::CompileInstance(const PendingInstance& pending) {
  if (instantiator_ == nullptr) return false;
  const TemplateEntry& entry = *pending.entry;
  // The instance may be compiled in the middle of another function: that
  // function's statement state is kept aside meanwhile.
  uint32_t masks[5];
  std::copy(std::begin(temporaryMasks_), std::end(temporaryMasks_), masks);
  std::vector<FunctionRecord*> called;
  called.swap(calledFunctions_);
  std::vector<GotoEntry> gotos;
  gotos.swap(gotos_);
  const char* const lastName = lastName_;
  const int32_t line = tokenizer_ != nullptr ? tokenizer_->CurrentLine() : -1;
  const int32_t errorsBefore = tokenizer_ != nullptr ? tokenizer_->ErrorCount() : 0;

  auto state = std::make_unique<FunctionCompileState>();
  for (size_t i = 0; i < entry.parameters.size() && i < pending.arguments.size(); ++i) {
    state->typeBindings.emplace_back(entry.parameters[i], pending.arguments[i]);
  }
  pending.instance->SetTypeIndex(TypeWordIndex(pending.instance->TypeWord()));
  bool ok = instantiator_(instantiatorUser_, *state, *pending.instance, *entry.node);
  if (!ok || (tokenizer_ != nullptr && tokenizer_->ErrorCount() != errorsBefore)) {
    SetErrorPosition(entry.node);
    Error("...while compiling template class '%s'", pending.instance->Name());
    ok = false;
  }

  std::copy(std::begin(masks), std::end(masks), temporaryMasks_);
  calledFunctions_.swap(called);
  gotos_.swap(gotos);
  lastName_ = lastName;
  if (tokenizer_ != nullptr && line >= 0) tokenizer_->SetLine(static_cast<uint32_t>(line));
  return ok;
}

VarType* ScriptCompiler::ResolveTemplateInstance(FunctionCompileState& state,
                                                 const TypeNode& node) {
  const char* const name = TextOf(node.name);
  VarType* const named = LookupType(state, name);
  const TemplateEntry* entry = nullptr;
  for (const TemplateEntry& candidate : templates_) {
    if (candidate.cls == named) entry = &candidate;
  }
  if (entry == nullptr) {
    // Templates of the built-in containers are instantiated by their
    // descriptors, which this compiler does not reach.
    Error("Template error");
    return nullptr;
  }
  std::vector<VarType*> arguments;
  std::string instanceName = name;
  instanceName += "<";
  for (const TypeNode* argument = node.firstArg; argument != nullptr;
       argument = static_cast<const TypeNode*>(argument->next)) {
    DeclaredType resolved;
    if (ResolveDeclaredType(state, *argument, resolved, nullptr, 0) < 0) return nullptr;
    if (!arguments.empty()) instanceName += ",";
    instanceName += resolved.type->Name();
    arguments.push_back(resolved.type);
  }
  instanceName += ">";
  if (arguments.size() != entry->parameters.size()) {
    Error("Wrong number of parameters");
    return nullptr;
  }
  if (VarType* const existing = LookupType(state, instanceName.c_str())) return existing;
  const char* const canonical = CanonicalName(instanceName.c_str());
  if (canonical == nullptr) return nullptr;
  Class* const root = context_->RootClass();
  auto* const instance =
      new Class(canonical, module_, module_->NextTypeIndex(), root, root->NativeSize());
  instance->AddFlags(kTypeTemplated);
  module_->AddType(instance);
  PendingInstance pending{instance, entry, std::move(arguments)};
  if (!instantiating_) {
    pendingInstances_.push_back(std::move(pending));
    return instance;
  }
  return CompileInstance(pending) ? instance : nullptr;
}

}  // namespace zrn
