#pragma once
// Material type names for the physics: the integer constants of the
// engine's script context whose names begin with "MATERIAL_".

#include "src/physics/material_type_names.h"

namespace zrn {

class QuillonScriptContext;

// The constants of the context the function answers, asked each time (the
// engine's context may be made again); none without one.
class ScriptMaterialTypeNames final : public MaterialTypeNames {
 public:
  using ContextSource = QuillonScriptContext* (*)();
  explicit ScriptMaterialTypeNames(ContextSource source) : source_(source) {}

  bool Find(std::string_view name, int32_t& value) const override;
  void ForEachConstant(const std::function<void(const std::string& name, int32_t value)>& visit) const override;

 private:
  ContextSource source_;
};

// The physics resolves material type names through the engine's script
// context from now on.
void InstallMaterialTypeConstants();

}  // namespace zrn
