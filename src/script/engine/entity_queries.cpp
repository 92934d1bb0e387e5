/*
 * Lets a script function filter the candidates of a line trace, and gathers flagged entities for a
 * sphere query. For a trace, SetUp must come first: it resolves the script's function value to a
 * function record, which Accept then runs for each candidate, turning the result into a yes or no.
 * While no function is resolved, every candidate passes. The sphere iterator shares no state with
 * this; it tests flag words and fills an array its creator supplies.
 */
#include "src/script/engine/entity_queries.h"

#include <cstring>
#include <vector>

#include "src/script/host/script_services.h"
#include "src/script/vm/script_context.h"

namespace zrn {

namespace API {

bool MTraceScriptCallback::SetUp(ScriptContext& context, const ScriptFunctionValue& value) {
  context_ = &context;
  function_ = nullptr;
  instance_ = nullptr;
  owner_ = nullptr;
  number_ = value.function;
  module_ = value.module;
  if (value.module == nullptr || number_ == 0) return false;
  // A null slot pointer means the function is unbound; a slot that holds null means the bound
  // instance is missing, which is the reported error.
  if (value.boundInstance != nullptr) {
    instance_ = *value.boundInstance;
    if (instance_ == nullptr) {
      context.VMError("NullPointerError");
      return false;
    }
    owner_ = instance_->GetClass();
  } else if (value.classIndex != 0) {
    const std::vector<VarType*>& types = value.module->Types();
    const size_t index = value.classIndex - 1u;
    if (index < types.size() && types[index] != nullptr && types[index]->Kind() == kKindClass)
      owner_ = static_cast<Class*>(types[index]);
  }
  const std::vector<FunctionRecord*>& functions =
      owner_ != nullptr ? owner_->Functions() : value.module->Functions();
  // Function numbers start at 1 and index the owner class's list when there is one, else the
  // module's: number 3 is functions[2].
  if (number_ > functions.size()) return false;
  function_ = functions[number_ - 1];
  return function_ != nullptr;
}

bool MTraceScriptCallback::Accept(Entity& entity, const MTrace& trace) {
  if (function_ == nullptr || context_ == nullptr) return true;
  // A deleted entity is still the world's until its safe point; scripts
  // learn of it through the usual report.
  CheckEntityNotDeleted(&entity);
  // The script receives pointers to these copies, so writing to its vector parameters leaves the
  // trace unchanged.
  float start[3];
  float end[3];
  std::memcpy(start, trace.start, sizeof start);
  std::memcpy(end, trace.end, sizeof end);

  // Every parameter gets a record: its own default unless it is one of the
  // three the filter fills.
  const uint32_t count = function_->paramCount;
  if (function_->locals.size() < count) return true;
  std::vector<Variable> records(count);
  std::vector<Variable*> arguments(count);
  for (uint32_t n = 0; n < count; ++n) {
    records[n] = *function_->locals[n];
    arguments[n] = &records[n];
  }
  WeakPtrTracker* counted = nullptr;
  if (count > 0 && records[0].Kind() == kKindClass) {
    if (VarType::IsStrongClassRef(records[0])) {
      WeakPtrTracker::Get(counted, &entity);
      records[0].value.p = counted;
    } else {
      records[0].value.p = static_cast<Instance*>(&entity);
    }
    if (count > 1 && records[1].Kind() == kKindVector) {
      records[1].value.p = start;
      if (count > 2 && records[2].Kind() == kKindVector) records[2].value.p = end;
    }
  }

  ScriptModule* const module = module_;
  ScriptThread* thread = context_->CurrentThread();
  if (module == nullptr) return true;
  const bool ownThread = thread == nullptr;
  if (ownThread) thread = context_->NewThread(true, *module);
  bool accepted = true;
  if (thread != nullptr) {
    Instance* const bound = instance_;
    module->RunFunction(*thread, number_, bound != nullptr ? &bound : nullptr, owner_,
                        count > 0 ? arguments.data() : nullptr);
    // A function that declares no result rejects the entity.
    accepted = function_->result != nullptr && function_->result->value.i != 0;
  }
  if (ownThread && thread != nullptr) {
    context_->EndCurrentThread();
    context_->ThreadEnded(instance_, *thread);
  }
  if (counted != nullptr) counted->Release();
  return accepted;
}

bool SphereEntityIterator::Accept(Entity& entity) {
  // All required bits must be set: required 5 rejects flags 4, and required 0 accepts everything.
  return (entity.Flags() & requiredFlags_) == requiredFlags_;
}

bool SphereEntityIterator::Push(Entity& entity) {
  if (count_ >= capacity_ || output_ == nullptr) return false;
  output_[count_++] = &entity;
  return true;
}

}  // namespace API

}  // namespace zrn
