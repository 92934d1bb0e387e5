// The methods of "Material": setting a parameter by name with a value of the
// parameter's kind, and resetting one to its class default. A material that
// is not live, a name its class lacks or a value of another kind changes
// nothing.

#include "src/script/engine/material_manager.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_native_groups.h"

namespace zrn {
namespace {

Material* LiveMaterial(const NativeArguments& args) {
  auto* const material = static_cast<Material*>(args.Word(0));
  const MaterialManager* const manager = GetMaterialManager();
  return material != nullptr && manager != nullptr && manager->IsLive(material) ? material
                                                                                : nullptr;
}

// Four floats of a static float array of at least four elements, else null.
const float* FourFloats(const NativeArguments& args, uint32_t n) {
  const NativeArguments::ArrayArgument array = args.Array(n);
  if (array.storage == nullptr || array.declared->Kind() != kKindFloat || array.count < 4)
    return nullptr;
  return reinterpret_cast<const float*>(array.storage);
}

bool IsPlain(const Variable* declared, uint16_t kind) {
  return declared != nullptr && declared->Kind() == kind && !declared->IsStaticArray();
}

// material, parameter name, value.
void SetParam(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultInt(result, 0);
  Material* const material = LiveMaterial(args);
  int32_t index = 0;
  MaterialParamKind kind = MaterialParamKind::kFloat;
  if (material == nullptr || !material->FindParam(args.Text(1), index, kind)) return;
  const Variable* const value = args.Declared(2);
  bool set = false;
  switch (kind) {
    case MaterialParamKind::kFloat:
      if ((set = IsPlain(value, kKindFloat))) material->SetParamFloat(index, args.Float(2));
      break;
    case MaterialParamKind::kFloat4:
      if (const float* const four = FourFloats(args, 2)) {
        material->SetParamVector(index, four);
        set = true;
      }
      break;
    case MaterialParamKind::kColor:
      if (const float* const four = FourFloats(args, 2)) {
        const float color[4] = {four[0], four[1], four[2], 1.0f};
        material->SetParamVector(index, color);
        set = true;
      }
      break;
    case MaterialParamKind::kInt:
      if ((set = IsPlain(value, kKindInt))) material->SetParamInt(index, args.Int(2));
      break;
  }
  SetResultInt(result, set ? 1 : 0);
}

// material, parameter name.
void ResetParam(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  Material* const material = LiveMaterial(args);
  int32_t index = 0;
  MaterialParamKind kind = MaterialParamKind::kFloat;
  if (material != nullptr && material->FindParam(args.Text(1), index, kind))
    material->ResetParam(index);
}

}  // namespace

void BindMaterialMethods(ScriptContext& context, Class& materialClass) {
  context.RegisterInternalMethod(materialClass, "SetParam", StaticInternalMethod(&SetParam), false);
  context.RegisterInternalMethod(materialClass, "ResetParam", StaticInternalMethod(&ResetParam),
                                 false);
}

}  // namespace zrn
