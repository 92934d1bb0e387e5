// The methods of "Material": setting a parameter by name with a value of the
// parameter's kind, and resetting one to its class default. A material that
// is not live, a name its class lacks or a value of another kind changes
// nothing.

#include "materials/material.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/material_manager.h"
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
  int32_t type = 0;
  if (material == nullptr || !FindMaterialParam(*material, args.Text(1), index, type)) return;
  const auto row = static_cast<uint32_t>(index);
  const Variable* const value = args.Declared(2);
  bool set = false;
  switch (type) {
    case kTypeFloat:
      if ((set = IsPlain(value, kKindFloat))) material->SetParamFloat(row, args.Float(2));
      break;
    case kTypeVector4:
      if (const float* const four = FourFloats(args, 2)) {
        material->SetParamVector(row, {four[0], four[1], four[2], four[3]});
        set = true;
      }
      break;
    case kTypeColor:
      if (const float* const four = FourFloats(args, 2)) {
        material->SetParamVector(row, {four[0], four[1], four[2], 1.0f});
        set = true;
      }
      break;
    case kTypeInt:
      if ((set = IsPlain(value, kKindInt))) material->SetParamInt(row, args.Int(2));
      break;
    default:
      break;
  }
  SetResultInt(result, set ? 1 : 0);
}

// material, parameter name.
void ResetParam(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  Material* const material = LiveMaterial(args);
  int32_t index = 0;
  int32_t type = 0;
  if (material != nullptr && FindMaterialParam(*material, args.Text(1), index, type))
    material->SetParamDefault(static_cast<uint32_t>(index));
}

}  // namespace

void BindMaterialMethods(ScriptContext& context, Class& materialClass) {
  context.RegisterInternalMethod(materialClass, "SetParam", StaticInternalMethod(&SetParam), false);
  context.RegisterInternalMethod(materialClass, "ResetParam", StaticInternalMethod(&ResetParam),
                                 false);
}

}  // namespace zrn
