/*
 * Routes a view's effect requests to material slots. The effect's type name becomes a type number,
 * the number a slot index, and the parameters are written to the slot's material before the
 * resource is bound to it. The view flag picks the same variant for both steps.
 */
#include "world/post_process_slot.h"

#include "core/diagnostics.h"
#include "materials/material.h"
#include "world/turret_post_effects.h"

void PostProcessSlot::SelectVariant(bool scopedView) {
  scoped = scopedView;
  if (resource == nullptr) return;
  if (scoped) {
    if (scopeMaterial != nullptr) resource->Bind(scopeMaterial);
  } else if (loaded && blendMaterial != nullptr) {
    // Until the slot is loaded the resource keeps its earlier binding; the scope material has no
    // such condition.
    resource->Bind(blendMaterial);
  }
}

int PostProcessSlotOfType(int32_t type) {
  switch (type) {
    case 4:
      return 0;
    case 2:
      return 1;
    case 7:
      return 2;
    case 3:
      return 3;
    case 10:
      return 4;
    case 1:
      return 5;
    default:
      return -1;
  }
}

namespace post_process_slot {
namespace {

void SetParameter(zrn::Material& material, const PostEffectParameter& parameter) {
  int32_t index = 0;
  int32_t type = 0;
  // The lookup also yields the material's own type for the parameter, which decides how the four
  // floats are read below.
  if (!zrn::FindMaterialParam(material, parameter.name.c_str(), index, type)) return;
  const auto row = static_cast<uint32_t>(index);
  const auto& v = parameter.values;
  switch (type) {
    case zrn::kTypeFloat:
      material.SetParamFloat(row, v[0]);
      break;
    case zrn::kTypeVector4:
    case zrn::kTypeColor:
      material.SetParamVector(row, {v[0], v[1], v[2], v[3]});
      break;
    case zrn::kTypeInt:
      // The cast drops the fraction, so 2.9 is set as 2.
      material.SetParamInt(row, static_cast<int32_t>(v[0]));
      break;
    default:
      break;
  }
}

}  // namespace
}  // namespace post_process_slot

void ApplyPostEffectsToSlots(std::span<PostProcessSlot> slots, std::span<const PersonPostEffect> effects,
                             bool scopedView) {
  for (const PersonPostEffect& effect : effects) {
    const int index = PostProcessSlotOfType(PostEffectTypeByName(effect.type.c_str()));
    // The sign is tested before the cast, since -1 as size_t would be huge. The span may also hold
    // fewer slots than the mapping knows.
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) {
      LstF("Unrecognized post process type");
      continue;
    }
    PostProcessSlot& slot = slots[static_cast<size_t>(index)];
    const std::shared_ptr<zrn::Material>& material = scopedView ? slot.scopeMaterial : slot.blendMaterial;
    if (material != nullptr) {
      for (const PostEffectParameter& parameter : effect.parameters)
        post_process_slot::SetParameter(*material, parameter);
    }
    slot.SelectVariant(scopedView);
  }
}
