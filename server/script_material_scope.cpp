#include "server/script_material_scope.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "materials/material_script_scope.h"
#include "materials/material_source.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

namespace {

// A found variable as the material system reads it; the name is a copy, so
// the record stays readable after its script is unloaded.
struct Found {
  std::string name;
  zrn::ValueSource source;
  zrn::ScriptValueRef ref;
};

bool IsNumeric(uint16_t kind) {
  return kind == zrn::kKindInt || kind == zrn::kKindFloat || kind == zrn::kKindVector;
}

// A vector is stored as a static array of three floats per element; the
// material side counts vectors.
bool IsArray(const zrn::Variable& variable) {
  if (variable.Kind() == zrn::kKindVector) return variable.dim2 > 1;
  return variable.IsStaticArray() && variable.ElementCount() > 1;
}

int32_t Elements(const zrn::Variable& variable) {
  if (variable.Kind() == zrn::kKindVector) return variable.dim2 == 0 ? 1 : variable.dim2;
  return static_cast<int32_t>(variable.ElementCount());
}

uint32_t ValueKindOf(const zrn::Variable& variable) {
  const bool array = IsArray(variable);
  switch (variable.Kind()) {
    case zrn::kKindFloat:
      return array ? zrn::kSourceFloatArray : zrn::kSourceFloat;
    case zrn::kKindVector:
      return array ? zrn::kSourceVectorArray : zrn::kSourceVector;
    default:  // a single int may be a packed colour
      return array ? zrn::kSourceInt : zrn::kSourcePackedInt;
  }
}

class ScriptScope final : public zrn::MaterialScriptScope {
 public:
  bool IsClass(std::string_view name) const override { return FindClass(name) != nullptr; }

  const zrn::ScriptValueRef* FindMember(std::string_view className,
                                        std::string_view member) const override {
    const zrn::Class* const cls = FindClass(className);
    if (cls == nullptr) return nullptr;
    const zrn::MemberVariable* const variable = cls->FindVariable(member);
    if (variable == nullptr || !variable->IsInstanceMember() || !IsNumeric(variable->Kind()))
      return nullptr;
    return Record(variable, [&](zrn::ValueSource& source) {
      source.flags = zrn::ValueSource::kMemberVariable;
      source.variableIndex = variable->memberIndex;
      source.expectedType = variable->type;
      source.dataOffset = 0;
    });
  }

  const zrn::ScriptValueRef* FindGlobal(std::string_view name) const override {
    const zrn::ScriptContext* const context = zrn::ScriptContext::Current();
    if (context == nullptr) return nullptr;
    const zrn::Variable* const variable = context->FindGlobal(name);
    if (variable == nullptr || !IsNumeric(variable->Kind())) return nullptr;
    return Record(variable, [&](zrn::ValueSource& source) {
      source.flags = 0;
      source.storage = variable->IsStaticArray() ? variable->value.p : &variable->value;
      // A read wider than the variable (a matrix of two vectors) stops at
      // its end.
      source.floatCount = variable->ElementCount();
    });
  }

 private:
  static const zrn::Class* FindClass(std::string_view name) {
    const zrn::ScriptContext* const context = zrn::ScriptContext::Current();
    return context != nullptr ? context->FindClass(name, true) : nullptr;
  }

  // The variable's record, made on its first look-up and refreshed on each
  // (a record is keyed by the variable's address, which a later script may
  // reuse).
  template <typename Fill>
  const zrn::ScriptValueRef* Record(const zrn::Variable* variable, Fill fill) const {
    const std::lock_guard<std::mutex> guard(mutex_);
    std::unique_ptr<Found>& slot = found_[variable];
    if (slot == nullptr) slot = std::make_unique<Found>();
    Found& found = *slot;
    found.name = variable->name != nullptr ? variable->name : "";
    found.source = zrn::ValueSource{};
    found.source.kindWord = ValueKindOf(*variable) << 12;
    fill(found.source);
    found.ref.name = found.name.c_str();
    found.ref.baseType = variable->Kind();
    found.ref.isArray = IsArray(*variable);
    found.ref.elements = Elements(*variable);
    found.ref.source = &found.source;
    return &found.ref;
  }

  mutable std::mutex mutex_;
  mutable std::unordered_map<const zrn::Variable*, std::unique_ptr<Found>> found_;
};

}  // namespace

const zrn::MaterialScriptScope& ServerMaterialScriptScope() {
  static const ScriptScope scope;
  return scope;
}
