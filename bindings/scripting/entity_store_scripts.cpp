#include "bindings/scripting/entity_store_scripts.h"

#include <algorithm>
#include <unordered_map>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/value_pack.h"
#include "entities/entity_ai.h"
#include "bindings/scripting/serialization_contexts.h"
#include "src/script/vm/script_types.h"

namespace game {
namespace entity_store_scripts {

// The method indices of one class, -1 for a method it has no body for.
struct StoreMethods {
  uint64_t serial = 0;
  int32_t save = -1;
  int32_t load = -1;
};

int32_t MethodWithBody(const zrn::Class& cls, const char* name) {
  const int32_t index = cls.FindFunctionIndex(name);
  if (index < 0 || static_cast<size_t>(index) >= cls.Functions().size()) return -1;
  const zrn::FunctionRecord* const function = cls.Functions()[static_cast<size_t>(index)];
  return function != nullptr && function->code != nullptr ? index : -1;
}

// Main thread only, as every stored record is written and read there.
const StoreMethods& MethodsOf(const zrn::Class& cls) {
  static std::unordered_map<const zrn::Class*, StoreMethods> known;
  StoreMethods& methods = known[&cls];
  if (methods.serial != cls.Serial() || methods.serial == 0) {
    methods.serial = cls.Serial();
    methods.save = MethodWithBody(cls, "OnStoreSave");
    methods.load = MethodWithBody(cls, "OnStoreLoad");
  }
  return methods;
}

// The entity's method of the kind, with the class it belongs to; -1 for
// none.
int32_t MethodIndex(const EntityAI& entity, bool save) {
  const zrn::Class* const cls = entity.GetClass();
  if (cls == nullptr) return -1;
  const StoreMethods& methods = MethodsOf(*cls);
  return save ? methods.save : methods.load;
}

// Runs the method with the context; a method that answers false says it
// could not read its data.
bool Call(const EntityAI& entity, int32_t index, zrn::Instance& context) {
  // The script methods run on the entity's own instance, which writing
  // does not change from here.
  auto& instance = const_cast<EntityAI&>(entity);
  const zrn::Variable* const answer = instance.CallByIndex(index, {&context});
  const zrn::FunctionRecord* const function = entity.GetClass()->Functions()[static_cast<size_t>(index)];
  if (answer == nullptr || function->result == nullptr ||
      zrn::TypeWordKind(function->result->type) != zrn::kKindInt) {
    return true;
  }
  return answer->value.i != 0;
}

}  // namespace entity_store_scripts

int32_t ScriptEntityStoreMethods::SaveValues(const EntityAI& entity, ValuePackWriter& out) const {
  const int32_t index = entity_store_scripts::MethodIndex(entity, true);
  if (index < 0) return -1;
  ParamsWriteContextBin context(out);
  entity_store_scripts::Call(entity, index, context);
  return context.ValueCount();
}

bool ScriptEntityStoreMethods::LoadValues(EntityAI& entity, ValuePackReader& in) const {
  const int32_t index = entity_store_scripts::MethodIndex(entity, false);
  if (index < 0) return false;
  ParamsReadContextBin context(in);
  return entity_store_scripts::Call(entity, index, context) && !in.Failed();
}

bool ScriptEntityStoreMethods::SaveStream(const EntityAI& entity, ValuePackWriter& out) const {
  const int32_t index = entity_store_scripts::MethodIndex(entity, true);
  if (index < 0) return false;
  QOStrStream bytes;
  {
    ParamsWriteContextQStream context(bytes);
    entity_store_scripts::Call(entity, index, context);
  }
  out.WriteRawBytes(bytes.GetData(), static_cast<size_t>(bytes.GetTotal()));
  return true;
}

bool ScriptEntityStoreMethods::LoadStream(EntityAI& entity, ValuePackReader& in) const {
  const int32_t index = entity_store_scripts::MethodIndex(entity, false);
  if (index < 0) return false;
  // The stream reads what the method asks for from where the record
  // stands; the record goes on behind what it took.
  QIStrStream bytes(in.Here(), static_cast<int32_t>(in.Remaining()));
  bool read = false;
  {
    ParamsReadContextQStream context(bytes);
    read = entity_store_scripts::Call(entity, index, context);
  }
  const uint64_t taken = std::min<uint64_t>(bytes.Tell(), in.Remaining());
  return in.Skip(static_cast<size_t>(taken)) && read && !bytes.IsEof();
}

namespace {

const ScriptEntityStoreMethods kProgramStoreMethods;

}  // namespace

void InstallScriptEntityStoreMethods() { InstallEntityStoreScripts(&kProgramStoreMethods); }

}  // namespace game
