#include "world/post_process_slot.h"

#include "core/diagnostics.h"
#include "src/base_world/material.h"
#include "world/turret_post_effects.h"

void PostProcessSlot::SelectVariant(bool scopedView) {
  scoped = scopedView;
  if (resource == nullptr) return;
  if (scoped) {
    if (scopeMaterial != nullptr) resource->Bind(scopeMaterial);
  } else if (loaded && blendMaterial != nullptr) {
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
  zrn::MaterialParamKind kind = zrn::MaterialParamKind::kFloat;
  if (!material.FindParam(parameter.name.c_str(), index, kind)) return;
  switch (kind) {
    case zrn::MaterialParamKind::kFloat:
      material.SetParamFloat(index, parameter.values[0]);
      break;
    case zrn::MaterialParamKind::kFloat4:
    case zrn::MaterialParamKind::kColor:
      material.SetParamVector(index, parameter.values.data());
      break;
    case zrn::MaterialParamKind::kInt:
      material.SetParamInt(index, static_cast<int32_t>(parameter.values[0]));
      break;
  }
}

}  // namespace
}  // namespace post_process_slot

void ApplyPostEffectsToSlots(std::span<PostProcessSlot> slots, std::span<const PersonPostEffect> effects,
                             bool scopedView) {
  for (const PersonPostEffect& effect : effects) {
    const int index = PostProcessSlotOfType(PostEffectTypeByName(effect.type.c_str()));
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
